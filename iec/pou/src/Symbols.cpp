// Symbols of a POU's parameters and locals, the parameter list the code
// generator needs, member layout of structured variables, and the hand-over
// of a finished tree to the code generator.
#include <iec/CIECPOU.h>

#include <iec/IECDataTypeInfo.h>

#include "IecSupport.h"

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CStation.h>
#include <projdata/Messages.h>
#include <projdata/ServiceContainers.h>
#include <projdata/VarContainers.h>
#include <sharedinfo/CCFGInfo.h>
#include <sharedinfo/CGlobalFunc.h>
#include <xcg/XcgApi.h>

#include <climits>

using vp::iec::classIs;

namespace {

// Symbols made by newSymbol share this one text. It needs static storage because the symbols
// outlive the call that made them.
const char kSymbolName[] = "pName";



// The memory comes raw from XcgApplyMemory and no constructor runs, so the fields are set one by
// one; a field added to the structure needs its line here too. type may be null, as both
// NewXcgSymbol overloads fill it in afterwards. Null means that memory ran out.
tagXcgSymbol* newSymbol(quint8 kind, quint8 scope, tagXcgType* type, qint32 offset, qint32 word)
{
    auto* symbol = static_cast<tagXcgSymbol*>(XcgApplyMemory(sizeof(tagXcgSymbol)));
    if (!symbol)
        return nullptr;
    symbol->kind = kind;
    symbol->scope = scope;
    symbol->type = type;
    symbol->frameOffset = offset;
    symbol->word = word;
    symbol->name = kSymbolName;
    symbol->owner = nullptr;
    symbol->ownerKind = vp::xcg::owner::None;
    return symbol;
}

// Describes size bytes as one block that carries the value type and name of its element. element
// must not be null, and size must not be negative, because it is stored unsigned.
tagXcgType* blockType(const tagXcgType* element, int size)
{
    auto* type = static_cast<tagXcgType*>(XcgApplyMemory(sizeof(tagXcgType)));
    if (!type)
        return nullptr;
    type->kind = quint8(vp::xcg::vt::Block);
    type->valueType = element->valueType;
    type->size = quint32(size);
    type->name = element->name;
    return type;
}

// The parameter symbol map of a POU, through its father for transitions and actions.
bool lookupParameter(CPOU* pou, const QString& upper, tagXcgSymbol*& symbol, int depth = 0)
{
    // The limit of 64 steps ends the walk should the father links ever form a loop. symbol is
    // written only on a hit, so a caller can preset it to null and read a miss from that.
    if (!pou || depth > 64)
        return false;
    const quint8 type = pou->GetPOUType();
    // The own map of a transition or action is not consulted. That fits GetXcgParameterList, which
    // registers the parameter of a block's action in the father's map.
    if (type == vp::PouType::Transition || type == vp::PouType::Action)
        return lookupParameter(pou->GetFatherPOU(), upper, symbol, depth + 1);
    tagXcgSymbol* found = pou->GetParameterSymbolMap().value(upper, nullptr);
    if (!found)
        return false;
    symbol = found;
    return true;
}

// The project model's type record; a bare "POINTER" (an address of any
// target: instance pointers, parameters passed by address) reads as a
// pointer to bytes, which the model's type texts require.
tagXcgType* lookupType(CPOU* pou, const QString& typeName)
{
    tagXcgType* type = pou->LookupXcgType(typeName);
    if (!type && typeName.trimmed().compare(QLatin1String("POINTER"), Qt::CaseInsensitive) == 0)
        type = pou->LookupXcgType(QStringLiteral("POINTER TO BYTE"));
    return type;
}

}  // namespace

// Makes a symbol of a named type. An unknown type gives null just as missing memory does, so the
// result alone does not tell a caller which of the two happened.
tagXcgSymbol* CIECPOU::NewXcgSymbol(quint8 kind, quint8 scope, const QString& typeName)
{
    tagXcgSymbol* symbol = newSymbol(kind, scope, nullptr, -1, 0);
    if (!symbol)
        return nullptr;
    symbol->type = lookupType(this, typeName);
    return symbol->type ? symbol : nullptr;
}

// Makes a symbol for a buffer of byteSize bytes instead of a single value.
// CreateStringLocalTreeNode, for example, asks for SINT elements and 21 bytes to hold a
// STRING(20).
tagXcgSymbol* CIECPOU::NewXcgSymbol(quint8 kind, quint8 scope, const QString& elementTypeName, int byteSize)
{
    tagXcgSymbol* symbol = newSymbol(kind, scope, nullptr, 0, -1);
    const tagXcgType* element = symbol ? lookupType(this, elementTypeName) : nullptr;
    if (!element)
        return nullptr;
    symbol->type = blockType(element, byteSize);
    return symbol->type ? symbol : nullptr;
}

// next is cleared because GetXcgParameterList chains the records through it and the last one has
// to end the list. The caller fills in the symbol.
tagXcgParameter* CIECPOU::NewXcgParameter()
{
    auto* p = static_cast<tagXcgParameter*>(XcgApplyMemory(sizeof(tagXcgParameter)));
    if (p) {
        p->symbol = nullptr;
        p->next = nullptr;
    }
    return p;
}

// Makes the symbol for a local variable in the frame. Strings and arrays become a block sized from
// the object: an array of 3 four-byte values reserves 12 bytes. Other variables, structures
// included, use the record of their named type. Null means that the size or type could not be
// determined or that memory ran out.
tagXcgSymbol* CIECPOU::GetFunTempSymbol(CBaseDB* var)
{
    if (!var)
        return nullptr;
    int size = -1;
    QString named;
    if (auto* s = qobject_cast<CStringDB*>(var)) {
        // If the letter size is unknown, size stays -1 and the check further down refuses the
        // string.
        unsigned letter = 0;
        if (CIECDataTypeInfo::GetMemorySizeOfIECType(letter, s->GetLetterTypeID()))
            size = s->GetCapacity() * int(letter);
        named = s->GetLetterType();
    } else if (auto* a = qobject_cast<CArrayDB*>(var)) {
        size = GetArrayTypeSizeAndLeafNodeDBType(a, named);
    } else {
        return NewXcgSymbol(0, vp::xcg::scope::Local, var->GetType());
    }
    if (size < 0)
        return nullptr;
    const tagXcgType* element = lookupType(this, named);
    if (!element)
        return nullptr;
    tagXcgType* type = blockType(element, size);
    return type ? newSymbol(0, vp::xcg::scope::Local, type, -1, 0) : nullptr;
}

// LookupLocalSymbol trims and upper-cases in the same way; change both together or entries are no
// longer found. A second symbol under the same name replaces the first.
void CIECPOU::AddLocalSymbolToRecordMap(const QString& name, tagXcgSymbol* symbol)
{
    GetLocalSymbolMap().insert(name.trimmed().toUpper(), symbol);
}

// On a miss symbol is left untouched. A hit can still deliver null, because
// AddLocalSymbolToRecordMap stores whatever it is given, so callers test the pointer as well as
// the return value.
bool CIECPOU::LookupLocalSymbol(const QString& name, tagXcgSymbol*& symbol)
{
    const auto it = GetLocalSymbolMap().constFind(name.trimmed().toUpper());
    if (it == GetLocalSymbolMap().constEnd())
        return false;
    symbol = it.value();
    return true;
}

// An empty name asks for all locals to be forgotten and succeeds even on an empty map. Only map
// entries go; the memory of the symbols is not released here.
bool CIECPOU::RemoveLocalSymbol(const QString& name)
{
    if (name.isEmpty()) {
        GetLocalSymbolMap().clear();
        return true;
    }
    return GetLocalSymbolMap().remove(name.toUpper()) > 0;
}

// A null symbol is not stored, unlike in the local map, so a parameter whose symbol could not be
// made is later reported as not found.
void CIECPOU::AddParameterSymbolToMap(const QString& name, tagXcgSymbol* symbol)
{
    if (symbol)
        GetParameterSymbolMap().insert(name.toUpper(), symbol);
}

bool CIECPOU::LookupParameterSymbol(const QString& name, tagXcgSymbol*& symbol)
{
    return lookupParameter(this, name.toUpper(), symbol);
}

// Temporaries of a function are looked up in the local map, other names in the parameter map. A
// miss leaves the preset null, which is then the result.
tagXcgSymbol* CIECPOU::GetSymbolInFun(const QString& name)
{
    tagXcgSymbol* symbol = nullptr;
    if (IsFunPOUTempVar(name))
        LookupLocalSymbol(name, symbol);
    else
        LookupParameterSymbol(name, symbol);
    return symbol;
}

// Builds the parameter chain and registers each symbol by name, so that LookupParameterSymbol
// finds it later. For a function F with input A, in-out B, output C and a STRING result the chain
// is A, B, C, F. Null can mean no parameters as well as failure; running out of memory is noted
// separately. A repeated call makes new symbols, which replace the earlier ones in the map.
tagXcgParameter* CIECPOU::GetXcgParameterList()
{
    const QString pointer = QStringLiteral("POINTER");
    switch (GetPOUType()) {
    case vp::PouType::Program: return nullptr;
    case vp::PouType::FunctionBlock: {
        tagXcgParameter* p = NewXcgParameter();
        if (!p) {
            NoteTreeMemoryFailure();
            return nullptr;
        }
        // A function block takes a single parameter, the address of its instance, filed under the
        // block's own name.
        p->symbol = NewXcgSymbol(0, vp::xcg::scope::Parameter, pointer);
        AddParameterSymbolToMap(GetPOUName(), p->symbol);
        return p;
    }
    case vp::PouType::Function: break;
    case vp::PouType::Action: {
        // An action of a function block works on the block's instance and therefore takes the
        // father's list. The symbol lands in the father's map, which is where lookupParameter
        // searches on behalf of an action.
        CIECPOU* father = dynamic_cast<CIECPOU*>(GetFatherPOU());
        if (!IsInternalPOU() && father && father->GetPOUType() == vp::PouType::FunctionBlock)
            return father->GetXcgParameterList();
        return nullptr;
    }
    default: return nullptr;
    }

    const CLocalVarContainer* vars = GetLocalVarContainer();
    if (!vars)
        return nullptr;
    tagXcgParameter* head = nullptr;
    tagXcgParameter* last = nullptr;
    bool failed = false;
    // last is null only before the first record, so the first call sets head and later ones extend
    // the chain. A return in here leaves just the lambda, so lack of memory is kept in failed and
    // examined after the loops.
    auto append = [&](const QString& name, tagXcgSymbol* symbol) {
        tagXcgParameter* p = NewXcgParameter();
        if (!p) {
            failed = true;
            return;
        }
        p->symbol = symbol;
        AddParameterSymbolToMap(name, symbol);
        (last ? last->next : head) = p;
        last = p;
    };
    for (CBaseDB* in : vars->m_inputs) {
        if (!in)
            return nullptr;
        const int id = in->GetTypeID();
        QString type = pointer;  // STRING, arrays, structures and instances travel by address
        // An enumeration travels by value, under the type that GetEnumTypeString() names and not
        // under its own type name.
        if (id == DT_ENUM)
            type = GetEnumTypeString();
        else if (CIECDataTypeInfo::IsSimpleType(id))
            type = in->GetType();
        append(in->GetName(), NewXcgSymbol(0, vp::xcg::scope::Parameter, type));
    }
    // In-outs and outputs are passed by address, in this order, as the calls pass them.
    for (const QList<CBaseDB*>* list : {&vars->m_inOuts, &vars->m_outputs}) {
        for (CBaseDB* v : *list) {
            if (!v)
                return nullptr;
            append(v->GetName(), NewXcgSymbol(0, vp::xcg::scope::Parameter, pointer));
        }
    }
    // The result is among the temporaries only after CreateFunPOUReturnVar has run. Called
    // earlier, this would leave out the hidden parameter of a STRING function, and
    // GetDefaultReturnLogic could not find the caller's buffer.
    CBaseDB* result = GetPOUTempVarMap().value(GetPOUName().trimmed().toUpper(), nullptr);
    if (result && result->GetTypeID() == DT_STRING)
        append(result->GetName(), NewXcgSymbol(0, vp::xcg::scope::Parameter, pointer));
    if (failed) {
        // A list without all its records cannot be compiled; the entrance
        // reports the missing memory.
        NoteTreeMemoryFailure();
        return nullptr;
    }
    return head;
}

// Gives -1 for null and for a type without a known size. Strings and arrays are measured on the
// object itself, structures and function blocks by their type name.
int CIECPOU::GetBaseDBSize(CBaseDB* var)
{
    if (!var)
        return -1;
    if (auto* s = qobject_cast<CStringDB*>(var))
        return s->GetCapacity();
    if (auto* a = qobject_cast<CArrayDB*>(var)) {
        QString leaf;
        return GetArrayTypeSizeAndLeafNodeDBType(a, leaf);
    }
    if (var->inherits("CStructDB") || var->inherits("CFunctionBlockDB"))
        return CGlobalFunc::GetTypeSize(var->GetType());
    unsigned size = 0;
    return CIECDataTypeInfo::GetMemorySizeOfIECType(size, var->GetTypeID()) ? int(size) : -1;
}

// Multiplies the member counts of nested arrays by the size of one leaf. For 3 arrays of 4
// two-byte values, the loop takes 3 into factor and stops at the inner array, and the total is 4 *
// 3 * 2 = 24. leafType receives the leaf's type, which for strings is the type of a letter. An
// array without a first element gives -1.
int CIECPOU::GetArrayTypeSizeAndLeafNodeDBType(CArrayDB* array, QString& leafType)
{
    if (!array)
        return -1;
    qint64 factor = 1;
    CArrayDB* level = array;
    // Child 0 stands for its siblings, so the inner arrays of one level must be alike. The bound
    // keeps the descent finite.
    for (int depth = 0; depth < 64; ++depth) {
        auto* inner = qobject_cast<CArrayDB*>(level->GetChild(0));
        if (!inner)
            break;
        factor *= level->GetMemberCount();
        level = inner;
    }
    CBaseDB* first = level->GetChild(0);
    if (!first)
        return -1;
    qint64 elementSize;
    if (auto* s = qobject_cast<CStringDB*>(first)) {
        leafType = s->GetLetterType();
        elementSize = s->GetCapacity();
    } else if (first->GetTypeID() == DT_POINTER) {
        leafType = first->GetType();
        // A pointer counts 4 bytes here, without asking GetTypeSize.
        elementSize = 4;
    } else {
        leafType = level->GetMemberType();
        elementSize = CGlobalFunc::GetTypeSize(first->GetType());
        if (elementSize < 0)
            return -1;
    }
    // The 64-bit product lets a total above INT_MAX be noticed and refused: 70000 * 70000 one-byte
    // elements would not fit an int.
    const qint64 total = qint64(level->GetMemberCount()) * factor * elementSize;
    return total > INT_MAX ? -1 : int(total);
}

// Sets offsets and sizes throughout a structured variable, in mutual recursion with
// SetFBVarOffsetAndSize. With absolute 1 the owner's offset is added; otherwise the first level
// counts from the owner's start. Nested levels are visited with 1 because their owner's offset has
// just been set, so the distances add up from the outermost level. A simple variable is left as it
// is and gives true.
bool CIECPOU::FBmemberSize(CBaseDB* structured, quint8 absolute)
{
    if (!structured)
        return false;
    const QString typeName = structured->GetType().toUpper();
    if (auto* fb = qobject_cast<CFunctionBlockDB*>(structured)) {
        for (const QList<CBaseDB*>* list : {&fb->GetInputs(), &fb->GetOutputs(), &fb->GetInOuts(), &fb->GetInternals()})
            for (CBaseDB* m : *list)
                SetFBVarOffsetAndSize(typeName, m, absolute, structured);
    } else if (auto* st = qobject_cast<CStructDB*>(structured)) {
        for (CBaseDB* m : st->GetMembers())
            SetFBVarOffsetAndSize(typeName, m, absolute, structured);
    } else if (auto* array = qobject_cast<CArrayDB*>(structured)) {
        for (int i = 0; i < array->GetMemberCount(); ++i) {
            CBaseDB* e = array->GetChild(i);
            if (!e)
                continue;
            const int size = GetBaseDBSize(e);
            e->SetSize(size);
            // With 4-byte elements in an array at offset 16, element 2 goes to 4 * 2 + 16 = 24, or
            // to 8 when absolute is not 1. This has to precede the descent below, which adds the
            // element's offset to those of its members.
            e->SetOffset(size * i + (absolute == 1 ? array->GetOffset() : 0));
            StoreFUNLocalVarOffsetForDebug(e);
            if (vp::iec::hasMembers(e))
                FBmemberSize(e, 1);
        }
    }
    return true;
}

void CIECPOU::SetFBVarOffsetAndSize(const QString& upperTypeName, CBaseDB* member, quint8 absolute, CBaseDB* owner)
{
    if (!member)
        return;
    CStation* station = CAppGlobalFunc::GetStation();
    CBaseCplContainer* cpl = station ? station->GetBaseCplContainer() : nullptr;
    // The layout is found by the owner's type name, not the member's. Without a layout of kind
    // Struct the member keeps its offset and size, but its own members are still visited.
    const CStructInfo* layout = cpl ? cpl->LookupStructInfo(upperTypeName) : nullptr;
    if (layout && layout->kind == vp::UserTypeKind::Struct) {
        int offset = layout->GetMemOffset(member->GetName());
        // With the owner at byte 6, a BIT member at layout offset 3 ends at 6 * 8 + 3 = 51, while
        // another member at layout offset 4 ends at 10.
        if (absolute == 1 && owner) {
            // BIT members are placed in bits from the start of the owner.
            offset += member->GetTypeID() == DT_BIT ? owner->GetOffset() * 8 : owner->GetOffset();
        }
        member->SetOffset(offset);
        StoreFUNLocalVarOffsetForDebug(member);
        member->SetSize(GetBaseDBSize(member));
    }
    if (vp::iec::hasMembers(member))
        FBmemberSize(member, 1);
}

// Compares the types of the listed variables themselves, ignoring case; it does not look inside
// structures or arrays.
bool CIECPOU::HasMemberOfType(const QString& typeName, const QMap<QString, CBaseDB*>* vars)
{
    if (!vars || typeName.isEmpty())
        return false;
    for (const CBaseDB* v : *vars)
        if (v && v->GetType().compare(typeName, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool CIECPOU::HasMemberOfType(const QString& typeName)
{
    if (HasMemberOfType(typeName, &GetPOUTempVarMap()))
        return true;
    const CLocalVarContainer* vars = GetLocalVarContainer();
    return vars && (HasMemberOfType(typeName, &vars->m_internalMap) || HasMemberOfType(typeName, &vars->m_inputMap) ||
                    HasMemberOfType(typeName, &vars->m_outputMap) || HasMemberOfType(typeName, &vars->m_inOutMap));
}

// Runs the code generator for the current target. A failure noted while the tree was built is
// answered before any object file is touched, and the note is cleared so that it does not carry
// over into the next compile of this POU. AddXcgEntranceError turns the result into a message.
int CIECPOU::InvokeXcgEntrance(tagXcgParameter* params, tagXcgTreeNode* pouBegin)
{
    CAppGlobalFunc::OutPutTime(QStringLiteral("XCG begins:"));
    if (HasTreeMemoryFailure() || !pouBegin) {
        // The tree could not be built completely: an internal error of this
        // POU, never a crash of the workbench.
        ClearTreeMemoryFailure();
        CAppGlobalFunc::OutPutTime(QStringLiteral("XCG end:"));
        return vp::xcg::result::MalformedTree;
    }
    const quint8 target = CAppGlobalFunc::GetCompileTarget();
    const bool simulator = CAppGlobalFunc::GetSimuCompileFlag() != 0;
    // Only PPCNoLReal outside simulation is told which sort of POU it gets; otherwise 4 is passed
    // whatever the POU is.
    quint8 kind = 4;
    if (!simulator && target == vp::CompileTarget::PPCNoLReal) {
        switch (GetPOUType()) {
        case vp::PouType::Program: kind = 1; break;
        case vp::PouType::FunctionBlock: kind = 2; break;
        case vp::PouType::Function: kind = 3; break;
        default: kind = 4; break;
        }
    }
    CObjMemFile* file = nullptr;
    // Simulation is tested ahead of the target, because it takes the X86 object file whatever
    // target is chosen. In each branch the previous object file is released before the new one is
    // requested.
    if (simulator || target == vp::CompileTarget::X86) {
        ReleaseX86ObjMemFile();
        file = GetX86ObjMemFile();
    } else if (target == vp::CompileTarget::PPC || target == vp::CompileTarget::PPCNoLReal) {
        ReleasePPCObjMemFile();
        file = GetPPCObjMemFile();
    } else if (target == vp::CompileTarget::MIPSL) {
        ReleaseMIPSLObjMemFile();
        file = GetMIPSLObjMemFile();
    } else {
        if (!CCFGInfo::GetSupportLReal())
            return -1;
        if (target != vp::CompileTarget::PPCLReal) {
            // No code generator for this target: the POU stays uncompiled.
            CAppGlobalFunc::OutPutTime(QStringLiteral("XCG end:"));
            return kTargetNotSupported;
        }
        ReleasePPCObjMemFile();
        file = GetPPCObjMemFile();
    }
    const int result = XcgEntrance(params, pouBegin, file, kind);
    CAppGlobalFunc::OutPutTime(QStringLiteral("XCG end:"));
    return result;
}

// Adds one error to the POU's list, or none for result 0. Excess code size and frame size use the
// result itself as error index; the other failures share 3300.
void CIECPOU::AddXcgEntranceError(int result)
{
    if (result == 0)
        return;
    auto* error = new CError;
    int index = 3300;
    QString text;
    const quint8 target = CAppGlobalFunc::GetCompileTarget();
    switch (result) {
    case vp::xcg::result::CodeTooLarge: {
        index = result;
        QString limit;
        if (target == vp::CompileTarget::X86 || target == vp::CompileTarget::PPC ||
            target == vp::CompileTarget::PPCLReal)
            limit = QStringLiteral("512");
        else if (target == vp::CompileTarget::PPCNoLReal)
            limit = QStringLiteral("64");
        else if (target == vp::CompileTarget::MIPSL)
            limit = QStringLiteral("128");
        text = QStringLiteral("POU编译生成机器码超过限制 %1 k").arg(limit);
        break;
    }
    case vp::xcg::result::FrameTooLarge:
        index = result;
        text = QStringLiteral("栈溢出");
        break;
    case vp::xcg::result::TooComplex:
        text = QStringLiteral("在编译'%1'时，发生一个软件内部错误，请试着简化'%2'中的复杂语句后再次编译；如果该问题仍然存在，请联系厂商解决！")
                   .arg(GetPOUName(), GetPOUName());
        break;
    default: text = QStringLiteral("软件内部错误，请联系厂商！"); break;
    }
    error->SetErrorIndex(index);
    error->SetErrorContent(text);
    // Indexed by GetPOULanguage(), so the order must follow the language numbers. The size test
    // gives None for a language beyond the table.
    static const char kModule[] = {vp::ModuleType::LDElement, vp::ModuleType::CFCElement, vp::ModuleType::STText,
                                   vp::ModuleType::SFCElement, vp::ModuleType::ILText};
    const char module = GetPOULanguage() < sizeof(kModule) ? kModule[GetPOULanguage()] : vp::ModuleType::None;
    error->GetElementPosition().SetPOUPosition(module, GetPOUName(), GetPOUType(), GetPOULanguage());
    GetErrorList().append(error);
}
