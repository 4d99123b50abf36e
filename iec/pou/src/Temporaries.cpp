// Temporaries nobody declared (box outputs, the function result, string
// buffers of expressions), their places in a function's frame and their
// initial values, the frame of a POU's tree and the statements that end it.
#include <iec/CIECPOU.h>

#include <iec/IECDataTypeInfo.h>
#include <iec/RecognizeData.h>

#include "IecSupport.h"
#include "TreeBuild.h"

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CBaseType.h>
#include <projdata/CStation.h>
#include <projdata/Messages.h>
#include <projdata/VarContainers.h>
#include <sharedinfo/CGlobalFunc.h>

#include <cstring>

namespace kind = vp::xcg::kind;
namespace vt = vp::xcg::vt;
using vp::iec::tree::constant;
using vp::iec::tree::make;
using vp::iec::tree::symbolNode;

namespace {

constexpr int kDefaultStringLength = 80;

// The POU whose temporaries a POU uses: a transition or action uses its
// father's; null when it has none.
CPOU* temporaryOwner(CPOU* pou)
{
    // pou must not be null, but the answer can be, so callers test it before they touch a map.
    const quint8 type = pou->GetPOUType();
    if (type == vp::PouType::Transition || type == vp::PouType::Action)
        return pou->GetFatherPOU();
    return pou;
}

// The length of a "STRING(n)" text (80 for a bare "STRING"); -1 when the
// text holds no length that fits.
int stringLength(const QString& typeText)
{
    // STRING(20) gives 20, and blanks inside the parentheses are allowed, as in STRING( 20 ).
    // STRING(0) gives 0, while a negative or unreadable number gives -1.
    const QString upper = typeText.trimmed().toUpper();
    if (upper == QLatin1String("STRING"))
        return kDefaultStringLength;
    const int open = upper.indexOf(QLatin1Char('('));
    if (open < 0 || !upper.endsWith(QLatin1Char(')')))
        return -1;
    bool ok = false;
    const int n = upper.mid(open + 1, upper.size() - open - 2).trimmed().toInt(&ok);
    return ok && n >= 0 ? n : -1;
}

// Compares the exact class name, so an object of a derived class does not count, as it would with
// qobject_cast. Null gives false.
bool isClass(const CBaseDB* var, const char* name)
{
    return var && std::strcmp(var->metaObject()->className(), name) == 0;
}

}  // namespace

// Counts a statement for which no tree could be built and adds an error that names its line. Lines
// below 1 are reported as 1.
void CIECPOU::NoteLostStatement(int line)
{
    // Out of tree memory nothing can be built: the entrance reports that
    // once instead of every statement.
    if (HasTreeMemoryFailure())
        return;
    ++m_lostStatements;
    if (line < 1)
        line = 1;
    auto* error = new CError;
    error->SetErrorIndex(vp::xcg::result::MalformedTree);
    error->SetErrorContent(QStringLiteral("行号%1%2").arg(QString::number(line), QStringLiteral("软件内部错误，请联系厂商！")));
    error->SetErrorPosition(GetModuleTypeOfLanguage(), GetPOUName(), QString(), qint16(qMin(line, 0x7FFF)), 0, 0, 0);
    GetErrorList().append(error);
}

// Makes the begin and end nodes that enclose the POU's code, linked both as neighbours and as
// partners; declarations and initial assignments are later inserted before the end node. The POU's
// own symbol must already be known. Without it, or without memory, the result is null, which
// InvokeXcgEntrance answers with MalformedTree when it is given as the begin node.
tagXcgTreeNode* CIECPOU::CreatePOUFrame()
{
    tagXcgSymbol* symbol = LookupXcgSymbol(GetPOUName());
    if (!symbol)
        return nullptr;
    tagXcgTreeNode* begin = symbolNode(kind::PouBegin, vt::None, symbol);
    tagXcgTreeNode* end = NewXcgTreeNode(kind::PouEnd, vt::None);
    if (!begin || !end)
        return nullptr;
    begin->next = end;
    end->prev = begin;
    begin->partner = end;
    end->partner = begin;
    return begin;
}

// Strings and elementary types are tried first, and only what is left goes to the project's type
// classes. -1 means that no reading applied.
int CIECPOU::GetReturnTypeID(const QString& typeText)
{
    const QString text = typeText.trimmed();
    if (CStringDB::IsStringType(text, true))
        return DT_STRING;
    const int id = CIECDataTypeInfo::GetIECType(text);
    if (id >= 0)
        return id;
    // An enumeration or a pointer result keeps a value type.
    const int typeClass = CAppGlobalFunc::GetTypeClass(text);
    if (typeClass == 3)
        return DT_ENUM;
    // A text that begins with POINTER counts as a pointer whatever other type class the project
    // reports for it.
    if (typeClass == 6 || text.toUpper().startsWith(QLatin1String("POINTER")))
        return DT_POINTER;
    return -1;
}

// Case and outer blanks do not matter, and a transition or action searches its father's map. var
// is written only on a hit.
bool CIECPOU::LookupTempVarOfBox(const QString& name, CBaseDB*& var)
{
    CPOU* owner = temporaryOwner(this);
    if (!owner)
        return false;
    const auto it = owner->GetPOUTempVarMap().constFind(name.trimmed().toUpper());
    if (it == owner->GetPOUTempVarMap().constEnd())
        return false;
    var = it.value();
    return true;
}

// Enters var under its upper-case name; a name already taken gives false and leaves the old entry
// alone. Once entered, the object must come from new and must not be deleted elsewhere, because
// DeleteBoxVarFromTempVarMap deletes it.
bool CIECPOU::AddBoxVarToPOUTempVarMap(CBaseDB* var)
{
    CPOU* owner = temporaryOwner(this);
    if (!var || !owner)
        return false;
    const QString key = var->GetName().trimmed().toUpper();
    if (owner->GetPOUTempVarMap().contains(key))
        return false;
    const int id = var->GetTypeID();
    if (CIECDataTypeInfo::IsAnyInt(id))
        var->SetInitValue(QStringLiteral("0"));
    else if (CIECDataTypeInfo::CanBeSetNot(id)) {
        // A start value that is already there is kept in this case, whereas integers and reals are
        // reset to zero regardless.
        if (var->GetInitValue().isEmpty())
            var->SetInitValue(QStringLiteral("false"));
    } else if (CIECDataTypeInfo::IsAnyReal(id)) {
        var->SetInitValue(QStringLiteral("0.0"));
    }
    // An enumeration starts with the name of its first value, the form that
    // GetInitTempSimpleVarAsgnAndRightTreeNode later hands to GetEnumIntValue. This stands after
    // the elementary defaults so that it wins over them. A type entry without an object stops the
    // registration.
    if (CStation* station = CAppGlobalFunc::GetStation()) {
        CBaseType* type = nullptr;
        if (station->UserTypes().LookupUserType(var->GetType(), type)) {
            if (!type)
                return false;
            if (const auto* enumeration = qobject_cast<const CEnumType*>(type))
                var->SetInitValue(enumeration->GetFirstValueName());
        }
    }
    owner->GetPOUTempVarMap().insert(key, var);
    // The map is sorted by name, so only this list keeps the order in which the temporaries were
    // added.
    owner->GetTempVarOrderString().append(key);
    return true;
}

void CIECPOU::DeleteBoxVarFromTempVarMap(const QString& name)
{
    CPOU* owner = temporaryOwner(this);
    if (!owner)
        return;
    const QString key = name.toUpper();
    CBaseDB* var = owner->GetPOUTempVarMap().take(key);
    if (!var)
        return;
    // The name has to leave both containers, or the order list would still name a variable that no
    // longer exists.
    owner->GetTempVarOrderString().removeOne(key);
    delete var;
}

// Places the function's result among its temporaries under the function's name.
// GetXcgParameterList, DealWithTempVariable and GetDefaultReturnLogic rely on finding it there, so
// this has to run before them. Other sorts of POU are left alone.
void CIECPOU::CreateFunPOUReturnVar()
{
    if (GetPOUType() != vp::PouType::Function)
        return;
    const QString typeText = GetReturnTypeString().trimmed();
    const QString name = GetPOUName().toUpper();
    CBaseDB* result = nullptr;
    if (CStringDB::IsStringType(typeText, true)) {
        // STRING(n) holds n characters and the NUL; a STRING without a
        // length (or one that does not read) is STRING(80).
        int length = stringLength(typeText);
        // Both the 0 of STRING(0) and the -1 of an unreadable length become 80 here.
        if (length <= 0)
            length = kDefaultStringLength;
        auto* string = new CStringDB(name, length, QString());
        // The type text is reduced to the bare STRING; from here on the length is known only to
        // the string object.
        string->SetType(QStringLiteral("STRING"));
        string->SetTypeID(DT_STRING);
        result = string;
    } else {
        result = new CBaseDB(name, typeText, qint8(GetReturnTypeID(typeText)));
    }
    result->SetAccess(false);
    result->SetDefaultInitValue();
    result->SetNeedForce(false);
    // On a repeated call the variable already in the map stays, so pointers to it remain valid.
    if (GetPOUTempVarMap().contains(name))
        delete result;
    else
        GetPOUTempVarMap().insert(name, result);
}

// Makes a named string buffer with one byte more than the length, for the closing NUL: STRING(20)
// takes 21 bytes and a bare STRING 81. The symbol is registered at once, but the declaration node
// is only returned, and the caller has to insert it. Null means no STRING type, an unreadable
// length or no memory.
tagXcgTreeNode* CIECPOU::CreateStringLocalTreeNode(const QString& typeText, const QString& name)
{
    const QString upper = typeText.trimmed().toUpper();
    if (!upper.contains(QLatin1String("STRING(")) && upper != QLatin1String("STRING"))
        return nullptr;
    const int length = stringLength(upper);
    if (length < 0)
        return nullptr;
    tagXcgSymbol* symbol = NewXcgSymbol(0, vp::xcg::scope::Local, QStringLiteral("SINT"), length + 1);
    if (!symbol)
        return nullptr;
    AddLocalSymbolToRecordMap(name.toUpper(), symbol);
    return symbolNode(kind::LocalDecl, vt::None, symbol);
}

// Declares internals first and temporaries second, each followed by its initialisation, all ahead
// of pouEnd. The work ends at the first variable that cannot be declared; what was inserted before
// it stays in the tree.
void CIECPOU::DealWithTempVariable(tagXcgTreeNode* pouEnd)
{
    CLocalVarContainer* vars = GetLocalVarContainer();
    if (!pouEnd)
        return;
    QMap<QString, CBaseDB*>& temps = GetPOUTempVarMap();
    if (vars && GetPOULanguage() != vp::PouLang::ST) {
        // A STRING input arrives by address; the function works on a copy.
        for (CBaseDB* input : qAsConst(vars->m_inputs)) {
            if (!input || input->GetTypeID() != DT_STRING)
                continue;
            const QString key = input->GetName().toUpper();
            // insert would overwrite the old pointer and leak its object, so that is deleted
            // first; deleting null does nothing. The map then holds a copy of its own, apart from
            // the declared input.
            delete temps.value(key, nullptr);
            temps.insert(key, input->Copy());
        }
    }
    // The symbol has to be registered before InitTempVariable runs, because the initialisation of
    // a string input looks its local up by name. The declaration goes in first, since the
    // assignments are also inserted directly before pouEnd and so follow it.
    auto declare = [&](CBaseDB* var, const QString& key) {
        tagXcgSymbol* symbol = GetFunTempSymbol(var);
        tagXcgTreeNode* declaration = symbol ? symbolNode(kind::LocalDecl, vt::None, symbol) : nullptr;
        if (!declaration)
            return false;
        AddLocalSymbolToRecordMap(key, symbol);
        vp::iec::tree::insertBefore(pouEnd, declaration);
        InitTempVariable(pouEnd, var, nullptr);
        return true;
    };
    if (vars) {
        for (auto it = vars->m_internalMap.constBegin(); it != vars->m_internalMap.constEnd(); ++it)
            if (!it.value() || !declare(it.value(), it.value()->GetName()))
                return;
    }
    for (auto it = temps.constBegin(); it != temps.constEnd(); ++it)
        if (!it.value() || !declare(it.value(), it.key().trimmed().toUpper()))
            return;
}

// Emits the assignments that give var its start value, for functions only, and descends through
// structures and arrays. path lists the enclosing variables, outermost first. It is null for a
// variable that stands alone; an empty list is refused.
void CIECPOU::InitTempVariable(tagXcgTreeNode* pouEnd, CBaseDB* var, QList<CBaseDB*>* path)
{
    if (!pouEnd || !var || GetPOUType() != vp::PouType::Function)
        return;
    if (path && path->isEmpty())
        return;
    // Working on a copy keeps the caller's path unchanged when var is appended, as the caller goes
    // on to use it for the siblings of var.
    QList<CBaseDB*> working = path ? *path : QList<CBaseDB*>();
    QList<CBaseDB*>* given = path ? &working : nullptr;
    auto addressOf = [&](CBaseDB* target) {
        tagXcgTreeNode* address = nullptr;
        CreateTempVarLeftValueTreeNode(given, address, target);
        return address;
    };
    // Nothing is assigned to a structure as a whole: each member gets its own assignments, with
    // var added to the path.
    if (isClass(var, "CStructDB") || isClass(var, "CFunctionBlockDB")) {
        working.append(var);
        QList<CBaseDB*> members;
        if (auto* st = qobject_cast<CStructDB*>(var))
            members = st->GetMembers();
        else if (auto* fb = qobject_cast<CFunctionBlockDB*>(var))
            members << fb->GetInputs() << fb->GetOutputs() << fb->GetInOuts() << fb->GetInternals();
        for (CBaseDB* member : qAsConst(members))
            InitTempVariable(pouEnd, member, &working);
        return;
    }
    if (auto* array = qobject_cast<CArrayDB*>(var)) {
        tagXcgTreeNode* address = addressOf(var);
        CBaseDB* first = array->GetChild(0);
        // The size of element 0 is the step between all elements. A null first element gives -1
        // here and is caught by the test that follows.
        const int size = GetBaseDBSize(first);
        if (!address || !first || size < 0)
            return;
        const bool bits = array->GetMemberTypeID() == DT_BIT;
        // The array's initial value lists its elements' values.
        const QStringList values = vp::iec::arrayInitialValues(array->GetInitValue(), array->GetMemberCount());
        for (int i = 0; i < array->GetMemberCount(); ++i) {
            CBaseDB* element = array->GetChild(i);
            if (!element)
                continue;
            // An element with members takes no text from the list, because its members bring their
            // own values. Elements past the end of the list keep the value they have.
            if (i < values.size() && !vp::iec::hasMembers(element))
                element->SetInitValue(values.at(i));
            QList<CBaseDB*> inner = working;
            inner.append(var);
            tagXcgTreeNode* at = address;
            // Element 0 uses the array's address node itself, later ones a copy plus a distance.
            // With 2-byte elements, element 5 lies 5 * 2 = 10 bytes on; in a BIT array the
            // distance is 5 bits.
            if (i > 0) {
                // A BIT array holds element i in bit i.
                at = make(bits ? kind::BitAddr : kind::AddrAdd, vt::Address,
                          {CopyXcgNode(address), constant(vt::Int32, quint64(bits ? i : i * size))});
            }
            // A structured element is addressed through its path, so the address worked out above
            // serves only strings and simple values.
            if (vp::iec::hasMembers(element)) {
                InitTempVariable(pouEnd, element, &inner);
            } else if (auto* string = qobject_cast<CStringDB*>(element)) {
                tagXcgTreeNode *current = nullptr, *assign = nullptr, *value = nullptr;
                InitStringTempVarible(string, 1, at, current, assign, value, pouEnd, !working.isEmpty());
            } else {
                InsertInitialValue(pouEnd, at, element);
            }
        }
        return;
    }
    if (auto* string = qobject_cast<CStringDB*>(var)) {
        unsigned letter = 1;
        CIECDataTypeInfo::GetMemorySizeOfIECType(letter, string->GetLetterTypeID());
        tagXcgTreeNode *current = nullptr, *assign = nullptr, *value = nullptr;
        InitStringTempVarible(string, int(letter), addressOf(var), current, assign, value, pouEnd,
                              !working.isEmpty());
        return;
    }
    InsertInitialValue(pouEnd, addressOf(var), var);
}

// An input receives the caller's text in one copy, any other string one assignment per letter. A
// capacity below 1 or a missing address emits nothing.
void CIECPOU::InitStringTempVarible(CStringDB* var, int letterSize, tagXcgTreeNode* address, tagXcgTreeNode*& current,
                                    tagXcgTreeNode*& assign, tagXcgTreeNode*& value, tagXcgTreeNode* pouEnd,
                                    bool insideStructure)
{
    if (!var || var->GetCapacity() < 1 || !address || !pouEnd)
        return;
    const CLocalVarContainer* vars = GetLocalVarContainer();
    // A structure member can bear the same name as an input; insideStructure keeps it from being
    // filled with the caller's text.
    const bool input = !insideStructure && vars && vars->m_inputMap.contains(var->GetName().trimmed().toUpper());
    if (input) {
        // The function's copy of a STRING input takes the caller's text.
        tagXcgSymbol* local = nullptr;
        tagXcgSymbol* parameter = nullptr;
        if (!LookupLocalSymbol(var->GetName(), local) || !LookupParameterSymbol(var->GetName(), parameter) ||
            !local || !parameter)
            return;
        current = address;
        // The target is the address of the local buffer. The source is the value of the parameter,
        // because the parameter itself already holds an address.
        assign = CreateStringAssignTreeNode(symbolNode(kind::LocalAddr, vt::Address, local),
                                            symbolNode(kind::SymbolValue, vt::Address, parameter),
                                            var->GetCapacity());
        vp::iec::tree::insertBefore(pouEnd, assign);
        return;
    }
    for (int i = 0; i < var->GetCapacity(); ++i) {
        CBaseDB* letter = var->GetLetter(i);
        // Letter 0 takes the given address node itself and the others a copy with an offset: with
        // 2-byte letters, letter 3 lies 6 bytes on. A letter whose text does not convert is passed
        // over by InsertInitialValue.
        current = i == 0 ? address
                         : make(kind::AddrAdd, vt::Address,
                                {CopyXcgNode(address), constant(vt::Int32, quint64(quint32(letterSize * i)))});
        if (letter && current)
            InsertInitialValue(pouEnd, current, letter);
    }
}

namespace {

// The value of a constant text in a Const's value word (its bytes, low
// first); false when the converter refuses the text.
template <typename T>
bool readAs(bool (*convert)(const QString&, T&), const QString& text, quint64& bits)
{
    T value{};
    if (!convert(text, value))
        return false;
    // T may be narrower than the word, so the bytes that memcpy leaves out must be zero
    // beforehand. A 16-bit -1 becomes 0xFFFF, that is 65535, and is not sign-extended. T must not
    // exceed 8 bytes, or the copy would run past bits.
    bits = 0;
    std::memcpy(&bits, &value, sizeof value);
    return true;
}

}  // namespace

// Prepares the assignment node and the constant for a start value without joining them. A type
// that has no case gives null for both. A text that does not convert gives a zero constant but no
// assignment, which InsertInitialValue takes as nothing to insert.
void CIECPOU::GetInitTempSimpleVarAsgnAndRightTreeNode(CBaseDB* var, tagXcgTreeNode*& assign, tagXcgTreeNode*& value)
{
    assign = nullptr;
    value = nullptr;
    if (!var)
        return;
    const QString text = var->GetInitValue();
    const int id = var->GetTypeID();
    quint64 bits = 0;
    bool converted = false;
    const int type = vp::iec::valueTypeOf(id);
    switch (id) {
    case DT_BOOL:
    case DT_BIT: converted = readAs(&CRecognizeData::BitConstStringToUCHAR, text, bits); break;
    case DT_INT: converted = readAs(&CRecognizeData::IntConstStringToSINT, text, bits); break;
    case DT_BYTE:
    case DT_USINT: converted = readAs(&CRecognizeData::ByteConstStringToUCHAR, text, bits); break;
    case DT_WORD:
    case DT_UINT: converted = readAs(&CRecognizeData::UintConstStringToUSINT, text, bits); break;
    case DT_DINT: converted = readAs(&CRecognizeData::DintConstStringToINT, text, bits); break;
    case DT_DWORD:
    case DT_UDINT: converted = readAs(&CRecognizeData::DwordConstStringToUINT, text, bits); break;
    case DT_REAL: converted = readAs(&CRecognizeData::RealConstStringToFLOAT, text, bits); break;
    case DT_TIME: converted = readAs(&CRecognizeData::TimeConstStringToDWORD, text, bits); break;
    case DT_DATE: converted = readAs(&CRecognizeData::DateConstStringToDWORD, text, bits); break;
    case DT_TOD: converted = readAs(&CRecognizeData::TODConstStringToDWORD, text, bits); break;
    case DT_DT: converted = readAs(&CRecognizeData::DTConstStringToDWORD, text, bits); break;
    case DT_ENUM: {
        const int v = CGlobalFunc::GetEnumIntValue(var->GetType(), text);
        // -1 from GetEnumIntValue counts as a name without a value.
        converted = v != -1;
        bits = quint16(v);
        break;
    }
    case DT_POINTER: converted = true; break;  // a pointer starts as null
    case DT_SINT: converted = readAs(&CRecognizeData::SintConstStringToCHAR, text, bits); break;
    case DT_LREAL: converted = readAs(&CRecognizeData::LRealConstStringToDOUBLE, text, bits); break;
    case DT_LINT: converted = readAs(&CRecognizeData::LintConstStringToLINT, text, bits); break;
    case DT_ULINT:
    case DT_LWORD: converted = readAs(&CRecognizeData::ULintConstStringToULINT, text, bits); break;
    default: return;
    }
    value = constant(qint8(type), converted ? bits : 0);
    if (converted)
        assign = NewXcgTreeNode(kind::Assign, qint8(type));
}

// True means that an assignment was inserted before pouEnd. On false the tree is unchanged.
bool CIECPOU::InsertInitialValue(tagXcgTreeNode* pouEnd, tagXcgTreeNode* address, CBaseDB* var)
{
    tagXcgTreeNode *assign = nullptr, *value = nullptr;
    GetInitTempSimpleVarAsgnAndRightTreeNode(var, assign, value);
    if (!address || !assign || !value)
        return false;
    // The target is attached first and the value second; the order of these two calls settles the
    // roles of the operands.
    AddNodeToTree(assign, address, 1);
    AddNodeToTree(assign, value, 1);
    vp::iec::tree::insertBefore(pouEnd, assign);
    return true;
}

// Builds the return that ends a POU. For a STRING function the result is the first of two linked
// nodes, so the caller must insert the whole chain. A function needs its result variable from
// CreateFunPOUReturnVar and the local symbol from DealWithTempVariable; without either the answer
// is null.
tagXcgTreeNode* CIECPOU::GetDefaultReturnLogic()
{
    switch (GetPOUType()) {
    case vp::PouType::Program:
    case vp::PouType::FunctionBlock:
    case vp::PouType::Transition:
    case vp::PouType::Action: return NewXcgTreeNode(kind::Return, vt::None);
    case vp::PouType::Function: break;
    default: return nullptr;
    }
    const QString name = GetPOUName().toUpper();
    CBaseDB* result = GetPOUTempVarMap().value(name, nullptr);
    tagXcgSymbol* local = nullptr;
    if (!result || !LookupLocalSymbol(name, local) || !local)
        return nullptr;
    if (auto* string = qobject_cast<CStringDB*>(result)) {
        // The result goes into the caller's buffer, whose address is the
        // hidden last parameter; the function returns that address.
        tagXcgSymbol* hidden = nullptr;
        // The function's name serves twice: in the local map it finds the result in the frame, in
        // the parameter map the caller's buffer that GetXcgParameterList registered.
        if (!LookupParameterSymbol(name, hidden) || !hidden)
            return nullptr;
        tagXcgTreeNode* copy = CreateStringAssignTreeNode(symbolNode(kind::SymbolValue, vt::Address, hidden),
                                                          symbolNode(kind::LocalAddr, vt::Address, local),
                                                          string->GetCapacity());
        // The hidden address gets a second node because the first one already belongs to the copy.
        tagXcgTreeNode* ret =
            make(kind::Return, vt::Address, {symbolNode(kind::SymbolValue, vt::Address, hidden)});
        if (!copy || !ret)
            return nullptr;
        // The copy has to stand before the return, or the caller's buffer would never be filled.
        copy->next = ret;
        ret->prev = copy;
        return copy;
    }
    const qint8 type = qint8(CIECDataTypeInfo::GetXcgTypeByIECType(result->GetTypeID()));
    // A result whose type has no counterpart in the code generator gets no return statement, and
    // the caller receives null.
    if (type == vt::Invalid)
        return nullptr;
    return make(kind::Return, type, {symbolNode(kind::SymbolValue, type, local)});
}
