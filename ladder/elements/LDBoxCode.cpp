// The code trees of boxes, their pins and assignment elements. A box in a
// rung puts its statements in front of the POU's body end; a box nested
// through an assignment element hands them back as a chain. The power flow
// leaves a box through its first shown output.

#include <ladder/LDElements.h>

#include <ladder/CLDPOU.h>
#include <ladder/LDHelpers.h>

#include "LDTree.h"

#include <iec/CIECPOU.h>
#include <iec/IECDataTypeInfo.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CPOU.h>
#include <projdata/VarContainers.h>
#include <projdata/VpCodes.h>
#include <sharedinfo/CGlobalFunc.h>

namespace {

using ldtree::constant;
using ldtree::make;
namespace kind = vp::xcg::kind;
namespace vt = vp::xcg::vt;
namespace tree = vp::iec::tree;

// Names of boxes and types are compared without regard to case, as IEC 61131-3 identifiers are, so
// "adr" and "ADR" select the same operator.
bool same(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A null value passes through as null, so conversions can be nested around an operand that failed
// to build and the failure still reaches the caller.
tagXcgTreeNode* convert(tagXcgTreeNode* value, int t)
{
    return value ? CIEC2STPOU::ConvertTo(value, t) : nullptr;
}

// A missing node counts as vt::None, which lets the type of an operand be asked for before its
// presence has been checked.
int valueType(const tagXcgTreeNode* n)
{
    return n ? n->valueType : vt::None;
}

// A temporary of a box: its declaration, value type and the two accesses.
// A program's temporaries are the code generator's program variables, which
// the recogniser does not see: they are reached by their qualified symbol.
struct Temp {
    CLDPOU* pou = nullptr;
    QString name;
    CBaseDB* var = nullptr;
    CElementTextInfo info;
    // Decides the access path in read(), address() and assign(): true goes through the text info,
    // false through the symbol below.
    bool recognised = false;
    tagXcgSymbol* symbol = nullptr;
    // Chooses between a frame address and a global address when the temporary is reached by its
    // symbol. It has no influence when the recogniser knew the name.
    bool local = false;
    int t = vt::None;

    // Resolves the temporary in a fixed order: the recogniser first, then the qualified symbol of
    // a program, then a local symbol of the other POU types. If none succeeds, recognised stays
    // false and symbol null, which ok() reports. Callers test ok() before they build on the
    // temporary.
    Temp(CLDPOU* p, int id, bool en) : pou(p), name(MakeTempVarName(p->GetPOUName(), id, en))
    {
        QString error;
        recognised = RecognizeElementText(name, pou, &info, error);
        // The declaration is looked up whatever the recogniser said, because the symbol paths have
        // no text info to take it from. When there is a text info with a declaration of its own,
        // that one replaces it.
        pou->LookupTempVarOfBox(name, var);
        if (recognised) {
            if (const CTextInfoVariable* v = info.GetVariableInfo())
                var = v->db ? v->db : var;
        } else if (pou->GetPOUType() == vp::PouType::Program) {
            symbol = pou->LookupXcgSymbol(name, pou->GetPOUName());
        } else if (pou->LookupLocalSymbol(name.toUpper(), symbol) && symbol) {
            local = true;  // a frame local of the function block's code
        }
        if (var)
            t = CIECDataTypeInfo::GetXcgTypeByIECType(var->GetTypeID());
    }
    // Says that the temporary can be reached, not that its declaration was found: var may still be
    // null and t still vt::None. Code that needs the declaration tests var separately.
    bool ok() const { return recognised || symbol; }
    bool block() const { return var && t == vt::Block; }
    tagXcgTreeNode* read() const
    {
        // A STRING, array, structure or instance is read as its address:
        // an assignment copies from it.
        if (block())
            return address();
        if (recognised)
            return pou->GetRightValueByTextInfo(const_cast<CElementTextInfo*>(&info));
        return symbol ? tree::symbolNode(kind::SymbolValue, qint8(t), symbol) : nullptr;
    }
    tagXcgTreeNode* address() const
    {
        // The call demands an output argument whose result has no use here.
        int ignored = -1;
        if (recognised)
            return pou->GetLeftValueByTextInfo(const_cast<CElementTextInfo*>(&info), ignored);
        return symbol ? tree::symbolNode(local ? kind::LocalAddr : kind::GlobalAddr, vt::Address, symbol) : nullptr;
    }
    // Builds temporary := value along one of three paths. A block type is copied from memory, so
    // value must then be an address, which is what read() delivers for such types. Otherwise a
    // recognised name goes through the text info, and a plain symbol gets an Assign node with the
    // value converted to t. A null value gives a null statement, so a failed operand is visible in
    // the result.
    tagXcgTreeNode* assign(tagXcgTreeNode* value) const
    {
        if (!value)
            return nullptr;
        if (block())
            return pou->CreateComplicatedVarAsgnTreeNode(var, value, address(), false);
        if (recognised)
            return ldtree::assignStatement(pou, const_cast<CElementTextInfo*>(&info), value);
        tagXcgTreeNode* target = address();
        return target ? make(kind::Assign, qint8(t), {target, convert(value, t)}) : nullptr;
    }
};

// target := value for a recognised operand text (a temporary of the POU
// when the recogniser does not know it).
tagXcgTreeNode* assignText(CLDPOU* pou, const QString& text, tagXcgTreeNode* value)
{
    CElementTextInfo info;
    if (!RecognizeTempOrText(text, pou, &info))
        return nullptr;
    return ldtree::assignStatement(pou, &info, value);
}

// A variable of a called program, reached by its qualified symbol: its
// address (or value) and value type; null when the program lacks it.
tagXcgTreeNode* programVariable(CLDPOU* pou, const QString& program, const QString& name, bool address)
{
    CPOU* called = FindPOUByName(program.toUpper());
    CBaseDB* var = nullptr;
    if (!called || !called->LookupLocalVar(name, var) || !var)
        return nullptr;
    // The symbol is qualified with the name the called POU itself carries, not with the text typed
    // on the box, which may differ in case.
    tagXcgSymbol* symbol = pou->LookupXcgSymbol(name, called->GetPOUName());
    if (!symbol)
        return nullptr;
    const int t = CIECDataTypeInfo::GetXcgTypeByIECType(var->GetTypeID());
    return address ? tree::symbolNode(kind::GlobalAddr, vt::Address, symbol)
                   : tree::symbolNode(kind::SymbolValue, qint8(t), symbol);
}

// The value of a recognised operand. A variable of a STRING, array,
// structure or instance type is read as its address: what takes such a
// value (a block copy, a call) works on its memory.
tagXcgTreeNode* rightValue(CLDPOU* pou, CElementTextInfo* info)
{
    // The type test comes first because a block type cannot travel as a value in a node.
    // Elementary operands fall through to the ordinary read below.
    if (info && info->GetTextType() == TextType::Variable &&
        CIECDataTypeInfo::GetXcgTypeByIECType(info->GetIECType()) == vt::Block) {
        int ignored = -1;
        return pou->GetLeftValueByTextInfo(info, ignored);
    }
    return pou->GetRightValueByTextInfo(info);
}

// Where statements go: the POU's body (in front of its end), the body of
// an IF, or a chain handed back to the caller.
struct Sink {
    CLDPOU* pou = nullptr;
    // Takes precedence over list when both are set; with neither, the statement goes to the POU's
    // body.
    tagXcgTreeNode* ifNode = nullptr;
    tagXcgTreeNode** list = nullptr;
    // Statements land in the order of the calls, so callers must add them in execution order. Null
    // is ignored, which lets callers pass on whatever a pin returned without testing it.
    void add(tagXcgTreeNode* statement) const
    {
        if (!statement)
            return;
        if (ifNode)
            ldtree::addToIf(ifNode, statement);
        else if (list)
            tree::append(*list, statement);
        else
            pou->AddPreBodyStatement(statement);
    }
};

}  // namespace

// ---------------------------------------------------------------------------
// Pins
// ---------------------------------------------------------------------------

bool CLDInPin::GenerateXCGTree(tagXcgTreeNode*& statement, tagXcgTreeNode*& value, int boxType, CLDPOU* pou)
{
    // A pin whose owner is not a box contributes nothing, and that counts as success.
    auto* box = qobject_cast<CLDBox*>(pou->GetElement(m_nOwnerID));
    if (!box)
        return true;
    // The statement parameter works in both directions. It arrives holding the value that reaches
    // the pin, either the rung's power or the value of a linked element, and leaves holding the
    // statement the pin produced. It is saved here because it is cleared straight afterwards.
    tagXcgTreeNode* incoming = statement;
    statement = nullptr;
    value = nullptr;
    const bool inRung = box->IsParentNotBracket(pou);
    const bool linked = LinkedElement(pou) != nullptr;
    if (m_nPinIndex == 0) {
        // The enable temporary is needed as soon as either end of the enable path is shown. With
        // EN hidden and ENO shown, the code below stores TRUE, so that ENO has something to read.
        const CLDOutPin* eno = box->GetOutPin(0);
        if (!m_bShown && !(eno && eno->m_bShown))
            return true;
        Temp en(pou, box->GetID(), true);
        if (!en.ok())
            return false;
        tagXcgTreeNode* v = nullptr;
        // The power that reaches the box in a rung is its enable, whatever
        // text the flow pin shows.
        const bool flow = m_bShown && (linked || (inRung && box->IsFlowPin(2, 0, pou)));
        // Arriving power wins over the pin's text. It is copied because the incoming tree belongs
        // to the caller, who may still hand it to other pins of the same box.
        if (flow && incoming)
            v = ldtree::copy(incoming);
        else if (m_bShown && !m_strText.isEmpty() && m_strText != QLatin1String("???"))
            v = rightValue(pou, &m_textInfo);
        // Negation comes before the default below on purpose: a pin without any source enables the
        // box even if it is marked as negated, since the TRUE put in afterwards is not inverted.
        if (v && m_bNegated)
            v = ldtree::logicNot(v);
        if (!v)
            v = ldtree::boolConst(true);
        // The enable is stored once and then read back. The IF around the box and the ENO output
        // both read this temporary, so they agree even if the box changes a variable that the
        // enable expression was computed from.
        statement = en.assign(v);
        value = en.read();
        return statement && value;
    }
    const bool flow = box->IsFlowPin(2, m_nPinIndex, pou);
    // The flow pin takes the arriving value in a rung. A nested box has no rung power, so there an
    // unlinked pin falls back to its own text; a linked pin uses the arriving value in both
    // places.
    const bool fromIncoming = ((flow && inRung) || linked) && incoming;
    // A pin that is not active has no source at all. For function blocks, programs and functions
    // it is skipped successfully, leaving the parameter untouched.
    const bool active = (m_bShown && !m_strText.isEmpty()) || flow || linked;
    auto source = [&]() -> tagXcgTreeNode* {
        return fromIncoming ? ldtree::copy(incoming) : rightValue(pou, &m_textInfo);
    };
    switch (boxType) {
    case LDBoxFB:
    case LDBoxProgram: {
        if (!active)
            return true;
        if (boxType == LDBoxFB && IsInOutPin(box->GetText())) {
            // An in-out is passed by reference: the instance gets the
            // address of the operand (the check allows nothing else here).
            int ignored = -1;
            // A value that arrives over a link or the flow has no address to pass on, so it leaves
            // the address null and the pin fails. The instance's slot is asked for once the
            // operand's address exists.
            tagXcgTreeNode* address = fromIncoming ? nullptr : pou->GetLeftValueByTextInfo(&m_textInfo, ignored);
            tagXcgTreeNode* slot = address ? pou->GetFBInOutSlot(box->GetInstanceName(), m_strPinName) : nullptr;
            statement = slot ? make(kind::Assign, vt::Address, {slot, address}) : nullptr;
            return statement != nullptr;
        }
        value = source();
        if (value && m_bNegated)
            value = ldtree::logicNot(value);
        if (boxType == LDBoxProgram) {
            tagXcgTreeNode* target = programVariable(pou, box->GetText(), m_strPinName, true);
            // Built for its value type alone: the target is an address node and does not tell
            // which type the input has. The value is then converted to that type before the store.
            tagXcgTreeNode* read = programVariable(pou, box->GetText(), m_strPinName, false);
            const int t = valueType(read);
            statement = target && value ? make(kind::Assign, qint8(t), {target, convert(value, t)}) : nullptr;
            return statement != nullptr;
        }
        // The input is written straight into the instance's member, for example T1.PT for pin PT
        // of instance T1. The call itself passes just the instance, so this statement has to run
        // before it.
        statement = assignText(pou, box->GetInstanceName() + QLatin1Char('.') + m_strPinName, value);
        return statement != nullptr;
    }
    case LDBoxFunction: {
        if (!active)
            return true;
        // A typed operand is converted here to the declared type of the parameter with the pin's
        // name, and a name the function does not declare fails the pin. A value from the flow or a
        // link takes the path further down and keeps the type it came with.
        if (!flow && !linked) {
            if (IsInOutPin(box->GetText())) {
                int ignored = -1;
                value = pou->GetLeftValueByTextInfo(&m_textInfo, ignored);
                return value != nullptr;
            }
            value = rightValue(pou, &m_textInfo);
            if (m_bNegated) {
                value = ldtree::logicNot(value);
            } else {
                CPOU* f = FindPOUByName(box->GetText().toUpper());
                CBaseDB* param = nullptr;
                if (!f || !f->LookupLocalVar(m_strPinName, param) || !param)
                    return false;
                value = convert(value, CIECDataTypeInfo::GetXcgTypeByIECType(param->GetTypeID()));
            }
            return value != nullptr;
        }
        value = source();
        if (value && m_bNegated)
            value = ldtree::logicNot(value);
        return value != nullptr;
    }
    default: {
        // Operators deliver their operands unconverted, because the common type depends on the
        // operator and is settled in BuildOperatorTree. ADR is the exception in kind: it needs the
        // address of its operand and returns before negation could apply.
        const bool adr = same(box->GetText(), QStringLiteral("ADR"));
        if (fromIncoming) {
            value = ldtree::copy(incoming);
        } else if (adr) {
            int ignored = -1;
            value = pou->GetLeftValueByTextInfo(&m_textInfo, ignored);
            return value != nullptr;
        } else {
            value = rightValue(pou, &m_textInfo);
        }
        if (value && m_bNegated)
            value = ldtree::logicNot(value);
        return value != nullptr;
    }
    }
}

bool CLDOutPin::GenerateXCGTree(tagXcgTreeNode*& statement, tagXcgTreeNode*& value, int boxType, CLDPOU* pou)
{
    // For an assignment element the value parameter is an input, the value to store. For a box it
    // is the output the caller receives, and statement holds the assignment to the pin's operand
    // if there is one.
    statement = nullptr;
    CLDElement* owner = pou->GetElement(m_nOwnerID);
    if (owner && owner->GetKind() == LDBracket) {
        // The element offers the same value to each of its outputs, so each takes a copy, and
        // negating one output does not affect the next.
        tagXcgTreeNode* v = value ? ldtree::copy(value) : nullptr;
        if (v && m_bNegated)
            v = ldtree::logicNot(v);
        statement = assignText(pou, m_strText, v);
        return statement != nullptr || !v;
    }
    auto* box = qobject_cast<CLDBox*>(owner);
    if (!box)
        return true;
    // 255 stands for "no flow pin" and remains in place if the box has none, so comparing a pin
    // index with it then fails.
    quint8 in = 255, out = 255;
    box->GetFlowPinIndices(in, out);
    const bool F = box->IsFlowPin(3, m_nPinIndex, pou);
    const bool P = m_nPinIndex == out;
    if (m_nPinIndex == 0) {
        if (!m_bShown)
            return true;
        // ENO reads the temporary that the EN pin filled. The input pins must therefore be
        // generated first, which CLDBox::GenerateXCGTree does.
        Temp en(pou, box->GetID(), true);
        if (!en.ok())
            return false;
        value = en.read();
        if (value && m_bNegated)
            value = ldtree::logicNot(value);
        return value != nullptr;
    }
    const bool hasText = m_bShown && !m_strText.isEmpty() && m_strText != QLatin1String("???");
    if (boxType == LDBoxFB || boxType == LDBoxProgram) {
        // An output that nobody reads produces neither value nor statement, and this is a success.
        // The caller has to cope with a null value after a true return.
        if (!hasText && !F && !P)
            return true;
        if (boxType == LDBoxProgram) {
            value = programVariable(pou, box->GetText(), m_strPinName, false);
        } else {
            CElementTextInfo info;
            if (!RecognizeTempOrText(box->GetInstanceName() + QLatin1Char('.') + m_strPinName, pou, &info))
                return false;
            value = rightValue(pou, &info);
        }
    } else if (CBaseDB* output = box->FunctionOutputOf(this)) {
        // One of the function's own outputs: what the call wrote into its
        // scratch variable.
        tagXcgSymbol* scratch = box->FunctionOutputScratch(this);
        // The scratch variables are registered while the box builds its call, so output pins can
        // be generated only after that.
        if (!scratch)
            return false;
        // Elementary types, enumerations and pointers fit in a node and are read by value.
        // Anything else is represented by the address of its scratch variable, as in Temp::read().
        const int id = output->GetTypeID();
        value = CIECDataTypeInfo::IsSimpleType(id) || id == DT_ENUM || id == DT_POINTER
                    ? tree::symbolNode(kind::SymbolValue, qint8(CIECDataTypeInfo::GetXcgTypeByIECType(id)), scratch)
                    : tree::symbolNode(kind::LocalAddr, vt::Address, scratch);
    } else {
        Temp temp(pou, box->GetID(), false);
        if (!temp.ok())
            return false;
        value = temp.read();
    }
    if (value && m_bNegated)
        value = ldtree::logicNot(value);
    // A flow output hands its value to the box, which passes it on to the next element, and makes
    // no assignment here. An output without text has nothing to assign to either.
    if (F || P || !hasText)
        return value != nullptr;
    CElementTextInfo target;
    RecognizeTempOrText(m_strText, pou, &target);
    const CTextInfoVariable* v = target.GetVariableInfo();
    if (v && v->db && !CIECDataTypeInfo::IsSimpleType(v->db->GetTypeID()) && box->FunctionOutputOf(this)) {
        // A STRING or structured output is copied from its scratch variable.
        int ignored = -1;
        statement = pou->CreateComplicatedVarAsgnTreeNode(
            v->db, tree::symbolNode(kind::LocalAddr, vt::Address, box->FunctionOutputScratch(this)),
            pou->GetLeftValueByTextInfo(&target, ignored), pou->CanBeForced(&target));
    } else if (v && v->db && !CIECDataTypeInfo::IsSimpleType(v->db->GetTypeID()) &&
               (boxType == LDBoxFunction || boxType == LDBoxOperator)) {
        // A STRING or structured result is copied from the temporary.
        Temp temp(pou, box->GetID(), false);
        int ignored = -1;
        statement = pou->CreateComplicatedVarAsgnTreeNode(v->db, temp.address(),
                                                          pou->GetLeftValueByTextInfo(&target, ignored), false);
    } else {
        // The value is copied because it also goes back to the caller, and one node cannot hang in
        // two trees.
        statement = assignText(pou, m_strText, value ? ldtree::copy(value) : nullptr);
    }
    return value != nullptr;
}

// ---------------------------------------------------------------------------
// Operators
// ---------------------------------------------------------------------------

tagXcgTreeNode* CLDBox::BuildOperatorTree(const QVector<tagXcgTreeNode*>& op, CLDPOU* pou)
{
    // The result of each operator is stored in the box's temporary, which the output pins read
    // later. A null return means the statement could not be built; the caller checks the temporary
    // again to tell why.
    Temp temp(pou, m_nID, false);
    if (!temp.ok())
        return nullptr;
    const int T = temp.t;
    const QString name = m_strText.toUpper();
    // An index outside the operand list yields null instead of reading past the end, so a box with
    // too few pins ends in a failed node.
    auto at = [&](int i) -> tagXcgTreeNode* { return i >= 0 && i < op.size() ? op.at(i) : nullptr; };
    // For operands that occur more than once in the result. Nodes carry a parent pointer, so each
    // place in the tree needs a node of its own.
    auto copyAt = [&](int i) { return ldtree::copy(at(i)); };
    // The common type of MIN, MAX, LIMIT and the comparisons: the widest,
    // with DWORD and WORD taken by the target's rules.
    auto widest = [&](int count) {
        // The first operand sets the type and each further one can widen it. Starting from
        // vt::None avoids comparing against a type that no operand has.
        int w = vt::None;
        for (int i = 0; i < count && i < op.size(); ++i)
            w = w == vt::None ? valueType(op.at(i))
                              : CIECDataTypeInfo::GetMaxPriorityXcgTypeBetweenTwoXcgTypes(w, valueType(op.at(i)));
        return CIECPOU::GetCompareXcgType(w);
    };
    if (name == QLatin1String("ADR"))
        return temp.assign(convert(at(0), T));
    // The operand is an address, and the memory behind it is copied into the temporary. The copy
    // is driven by the declaration, hence the test of var.
    if (name == QLatin1String("VAL"))
        return temp.var ? pou->CreateComplicatedVarAsgnTreeNode(temp.var, at(0), temp.address(), false) : nullptr;
    if (CIECPOU::IsLogicOperators(name)) {
        // The declared result type decides between logical and bitwise operators. AND on BOOL
        // becomes LogicAnd, on a WORD it becomes BitAnd in the type of the temporary.
        const bool boolean = temp.var && temp.var->GetTypeID() == DT_BOOL;
        if (name == QLatin1String("NOT")) {
            if (boolean)
                return temp.assign(ldtree::logicNot(convert(at(0), vt::Bool)));
            tagXcgTreeNode* v = at(0);
            // A Bool operand is relabelled as a byte, without a conversion node, so that BitNot
            // works on an integer type.
            if (v && v->valueType == vt::Bool)
                v->valueType = vt::UInt8;
            return temp.assign(v ? make(kind::BitNot, v->valueType, {v}) : nullptr);
        }
        const quint8 k = boolean ? (name == QLatin1String("AND") ? kind::LogicAnd
                                    : name == QLatin1String("OR") ? kind::LogicOr
                                                                  : kind::LogicXor)
                                 : (name == QLatin1String("AND") ? kind::BitAnd
                                    : name == QLatin1String("OR") ? kind::BitOr
                                                                  : kind::BitXor);
        const int t = boolean ? vt::Bool : T;
        // Folds the operands from the left: a AND b AND c becomes (a AND b) AND c. With a single
        // operand the loop does not run and the converted operand is stored as it is.
        tagXcgTreeNode* chain = convert(at(0), t);
        for (int i = 1; i < op.size(); ++i)
            chain = make(k, qint8(t), {convert(chain, t), convert(op.at(i), t)});
        return temp.assign(chain);
    }
    if (CIECPOU::IsBitShiftOperators(name)) {
        const quint8 k = name == QLatin1String("SHL")   ? kind::Shl
                         : name == QLatin1String("SHR") ? kind::Shr
                         : name == QLatin1String("ROL") ? kind::Rol
                                                        : kind::Ror;
        // The value is brought to the result type before shifting, so the width of the temporary
        // determines which bits drop out or rotate round. The shift count is taken as a 16-bit
        // unsigned number.
        tagXcgTreeNode* v = convert(at(0), T);
        return temp.assign(v ? make(k, v->valueType, {v, convert(at(1), vt::UInt16)}) : nullptr);
    }
    if (CIECPOU::IsTypeConversionOperator(name)) {
        QString source, target;
        SplitConversionName(source, target);
        tagXcgTreeNode* v = at(0);
        static const char* const toDate[] = {"TOD_TO_DATE", "TOD_TO_DT", "TIME_TO_DATE", "TIME_TO_DT"};
        static const char* const toTime[] = {"DATE_TO_TOD", "DATE_TO_TIME", "DT_TO_TOD", "DT_TO_TIME"};
        // These conversions change the unit as well as the type. The division is an integer one
        // and drops the remainder: 5999 becomes 5.
        for (const char* n : toDate)
            if (name == QLatin1String(n))
                v = make(kind::Div, vt::UInt32, {v, constant(vt::UInt32, 1000)});
        // The reverse direction multiplies by the same factor, so 5 becomes 5000. A name stands in
        // at most one of the two tables, so a value is scaled once at most.
        for (const char* n : toTime)
            if (name == QLatin1String(n))
                v = make(kind::Mul, vt::UInt32, {v, constant(vt::UInt32, 1000)});
        auto isReal = [](const QString& t) { return t == QLatin1String("REAL") || t == QLatin1String("LREAL"); };
        auto is64 = [](const QString& t) {
            return t == QLatin1String("LINT") || t == QLatin1String("ULINT") || t == QLatin1String("LWORD");
        };
        if (source == QLatin1String("STRING")) {
            // One system function serves a whole family of target types, which is why the IEC type
            // is passed along as the second argument. The first argument is the address of the
            // text.
            const char* function = isReal(target) ? "STRING_TO_REAL" : is64(target) ? "STRING_TO_SIMPLE_64"
                                                                                    : "STRING_TO_SIMPLE";
            const int r = CIECDataTypeInfo::GetXcgTypeByIECType(CIECDataTypeInfo::GetIECType(target));
            return temp.assign(tree::systemCall(
                pou, function, qint8(r),
                {{vt::Address, v}, {vt::UInt16, constant(vt::UInt16, quint16(CIECDataTypeInfo::GetIECType(target)))}}));
        }
        if (target == QLatin1String("STRING")) {
            const char* function = isReal(source) ? "REAL_TO_STRING" : is64(source) ? "SIMPLE_TO_STRING_64"
                                                                                    : "SIMPLE_TO_STRING";
            // The source is widened to the one type its system function accepts: REAL and LREAL to
            // Real64, the 64-bit integers to UInt64, everything else to UInt32. The IEC type
            // passed with it tells the function what the value originally was.
            const qint8 r = isReal(source) ? vt::Real64 : is64(source) ? vt::UInt64 : vt::UInt32;
            // An 81-byte buffer in a block of its own receives the text.
            tagXcgSymbol* buffer = pou->NewXcgSymbol(0, vp::xcg::scope::Local, QStringLiteral("SINT"), 81);
            if (!buffer)
                return nullptr;
            tagXcgTreeNode* decl = tree::symbolNode(kind::LocalDecl, vt::None, buffer);
            tagXcgTreeNode* call = tree::systemCall(
                pou, function, vt::Address,
                {{r, convert(v, r)},
                 {vt::UInt16, constant(vt::UInt16, quint16(CIECDataTypeInfo::GetIECType(source)))},
                 {vt::Address, tree::symbolNode(kind::LocalAddr, vt::Address, buffer)}});
            tagXcgTreeNode* begin = make(kind::BlockBegin, vt::None);
            tagXcgTreeNode* end = make(kind::BlockEnd, vt::None);
            // The call yields an address, and this assignment copies the text from there into the
            // temporary. It has to stand inside the block, because the buffer is local to it.
            tagXcgTreeNode* assign = temp.assign(call);
            if (!begin || !end || !decl || !assign)
                return nullptr;
            // The two ends of a block refer to each other, and both links are set before the block
            // is chained together.
            begin->partner = end;
            end->partner = begin;
            tagXcgTreeNode* chain = begin;
            tree::append(chain, decl);
            tree::append(chain, assign);
            tree::append(chain, end);
            return chain;
        }
        if (name == QLatin1String("TRUNC"))
            return temp.assign(tree::systemCall(pou, "TRUNC", qint8(T), {{vt::Real32, convert(v, vt::Real32)}}));
        // Conversions between the remaining types need no function: storing the value in the
        // temporary brings it to the target type.
        return temp.assign(v);
    }
    if (CIECPOU::IsArithmeticOperators(name) || name == QLatin1String("MOVE") || name == QLatin1String("SIZEOF")) {
        if (name == QLatin1String("ADD") && m_bPointerArith) {
            // The pointer's pin comes with the box from its file: one that
            // names no operand fails the compile.
            if (m_nPointerOperand < 1 || m_nPointerOperand > op.size()) {
                pou->NoteCodeGap();
                return nullptr;
            }
            // m_nPointerOperand counts from 1, so 2 means op[1]. The chain starts with the pointer
            // wherever it stands, and the other operands are added as offsets in their order: with
            // the pointer second of three, the result is (op2 + op1) + op3.
            tagXcgTreeNode* chain = at(m_nPointerOperand - 1);
            for (int i = 0; i < op.size(); ++i) {
                if (i == m_nPointerOperand - 1)
                    continue;
                tagXcgTreeNode* o = op.at(i);
                // A Bool is turned into a byte first so that it can serve as a numeric offset.
                if (o && o->valueType == vt::Bool)
                    o = convert(o, vt::UInt8);
                chain = make(kind::AddrAdd, qint8(T), {chain, o});
            }
            return temp.assign(chain);
        }
        if (name == QLatin1String("ADD") || name == QLatin1String("MUL")) {
            const quint8 k = name == QLatin1String("ADD") ? kind::Add : kind::Mul;
            tagXcgTreeNode* chain = convert(at(0), T);
            for (int i = 1; i < op.size(); ++i)
                chain = make(k, qint8(T), {chain, convert(op.at(i), T)});
            return temp.assign(chain);
        }
        if (name == QLatin1String("SUB")) {
            if (!m_bPointerArith)
                return temp.assign(make(kind::Sub, qint8(T), {convert(at(0), T), convert(at(1), T)}));
            // With the pointer as first operand, the second is an offset and the result is again
            // an address. In the remaining pointer case both operands are addresses; they are
            // converted to Int32 and subtracted, which gives their distance as a number.
            if (m_nPointerOperand == 1) {
                tagXcgTreeNode* o = at(1);
                if (o && o->valueType == vt::Bool)
                    o = convert(o, vt::UInt8);
                return temp.assign(make(kind::AddrSub, qint8(T), {at(0), o}));
            }
            return temp.assign(make(kind::Sub, qint8(T),
                                    {make(kind::convFrom(vt::Address), vt::Int32, {at(0)}),
                                     make(kind::convFrom(vt::Address), vt::Int32, {at(1)})}));
        }
        if (name == QLatin1String("DIV") || name == QLatin1String("MOD")) {
            const quint8 k = name == QLatin1String("DIV") ? kind::Div : kind::Mod;
            // The divisor goes in as a copy because the guard below needs it again for the
            // comparison with zero.
            tagXcgTreeNode* R = temp.assign(make(k, qint8(T), {convert(at(0), T), convert(copyAt(1), T)}));
            if (!CIECPOU::NeedProtectDivideZero() || !R)
                return R;
            // A zero divisor leaves the dividend and reports the fault.
            tagXcgTreeNode* divisor = copyAt(1);
            // The zero takes the divisor's own type, so both sides of the comparison match, for
            // REAL divisors too.
            tagXcgTreeNode* zero = convert(constant(vt::Int32, 0), valueType(divisor));
            // Builds IF NOT (divisor = 0) THEN divide ELSE store the dividend and call
            // Divide_By_0. For 7 DIV 0 the temporary holds 7; for 7 DIV 2 the first branch runs
            // and stores the quotient. MOD is guarded the same way.
            tagXcgTreeNode* guard = make(kind::IfElse, vt::None,
                                         {ldtree::logicNot(make(kind::Eq, qint8(valueType(divisor)), {divisor, zero}))});
            tagXcgTreeNode* otherwise = temp.assign(convert(copyAt(0), T));
            tagXcgTreeNode* fault = tree::systemCall(pou, "Divide_By_0", vt::UInt8, {});
            if (!guard || !otherwise || !fault)
                return nullptr;
            tree::append(otherwise, fault);
            // Slot 0 of an IfElse holds the condition, slot 1 the THEN branch and slot 2 the ELSE
            // branch. The same layout is used for SEL, MUX, LIMIT and comparisons.
            tree::setSlot(guard, 1, R);
            tree::setSlot(guard, 2, otherwise);
            return guard;
        }
        if (name == QLatin1String("MOVE")) {
            // For a STRING, array, structure or instance the operand is an address and the
            // contents are copied. Elementary types go through an ordinary assignment.
            if (temp.var && !CIECDataTypeInfo::IsSimpleType(temp.var->GetTypeID()))
                return pou->CreateComplicatedVarAsgnTreeNode(temp.var, at(0), temp.address(), false);
            return temp.assign(convert(at(0), T));
        }
        if (name == QLatin1String("SIZEOF")) {
            // The size is worked out now, from the pin's text info, and stored as a constant; the
            // operand's tree is not used. 1 is the fallback when the operand gives no better
            // answer.
            unsigned size = 1;
            // Pin 0 is EN, so pin 1 is the first real operand.
            if (const CLDInPin* pin = GetInPin(1)) {
                int id = -1;
                QString typeName;
                pin->m_textInfo.GetDataType(id, typeName);
                const CTextInfoVariable* v = pin->m_textInfo.GetVariableInfo();
                if (pin->m_textInfo.GetTextType() == TextType::Variable && v && v->db) {
                    // Arrays, structures and instances have no elementary size:
                    // theirs comes from their declaration and type.
                    if (auto* s = qobject_cast<CStringDB*>(v->db)) {
                        size = unsigned(s->GetCapacity());
                    } else if (qobject_cast<CArrayDB*>(v->db)) {
                        const int bytes = CIECPOU::GetBaseDBSize(v->db);
                        size = bytes > 0 ? unsigned(bytes) : 1;
                    } else if (id == DT_BIT) {
                        size = 1;
                    } else if (id == DT_POINTER) {
                        CIECDataTypeInfo::GetMemorySizeOfIECType(size, id);
                    } else {
                        // The recognised type name is preferred because the operand may be part of
                        // the declared variable, such as a member. Only when the name is empty is
                        // the type of the whole declaration used. A result of 0 or less means the
                        // type is not known by name, and the elementary size is taken.
                        const int bytes = CGlobalFunc::GetTypeSize(typeName.isEmpty() ? v->db->GetType() : typeName);
                        if (bytes > 0)
                            size = unsigned(bytes);
                        else
                            CIECDataTypeInfo::GetMemorySizeOfIECType(size, id);
                    }
                } else if (const CTextInfoInnerData* d = pin->m_textInfo.GetInnerDataInfo()) {
                    size = unsigned(d->GetDataCount());
                } else {
                    CIECDataTypeInfo::GetMemorySizeOfIECType(size, id);
                }
            }
            return temp.assign(convert(constant(vt::UInt16, size), T));
        }
        return nullptr;
    }
    if (CIECPOU::IsComparisionOperators(name)) {
        const quint8 k = name == QLatin1String("GT")   ? kind::Gt
                         : name == QLatin1String("LT") ? kind::Lt
                         : name == QLatin1String("GE") ? kind::Ge
                         : name == QLatin1String("LE") ? kind::Le
                         : name == QLatin1String("EQ") ? kind::Eq
                                                       : kind::Ne;
        tagXcgTreeNode* left = at(0);
        tagXcgTreeNode* right = at(1);
        const CLDInPin* in1 = GetInPin(1);
        // Strings cannot be compared by a node. SYSSTRCMP compares them through their addresses,
        // and its result is then set against 0 with the same operator: a LT b becomes SYSSTRCMP(a,
        // b) < 0. The first operand decides whether this path is taken.
        if (in1 && in1->m_textInfo.GetIECType() == DT_STRING) {
            left = tree::systemCall(pou, "SYSSTRCMP", vt::Int16, {{vt::Address, at(0)}, {vt::Address, at(1)}});
            right = constant(vt::Int16, 0);
        }
        // Taken after the string case has replaced both sides, so for strings the types compared
        // are those of the call's result and of the zero. If an operand is missing, the type is
        // vt::None.
        const int w = left && right ? CIECPOU::GetCompareXcgType(CIECDataTypeInfo::GetMaxPriorityXcgTypeBetweenTwoXcgTypes(
                                          left->valueType, right->valueType))
                                    : vt::None;
        tagXcgTreeNode* compare = make(k, qint8(w), {convert(left, w), convert(right, w)});
        return temp.assign(make(kind::convFrom(vt::Bool), vt::Bit, {compare}));
    }
    if (CIECPOU::IsSelectionOperators(name)) {
        if (name == QLatin1String("SEL")) {
            // The first operand selects: TRUE takes the third operand, FALSE the second.
            // SEL(FALSE, a, b) therefore yields a. Each branch stores into the same temporary.
            tagXcgTreeNode* node = make(kind::IfElse, vt::None, {at(0)});
            tagXcgTreeNode* then = temp.assign(convert(at(2), T));
            tagXcgTreeNode* otherwise = temp.assign(convert(at(1), T));
            if (!node || !then || !otherwise)
                return nullptr;
            tree::setSlot(node, 1, then);
            tree::setSlot(node, 2, otherwise);
            return node;
        }
        if (name == QLatin1String("MUX")) {
            // Produces a sequence of separate IF statements, one per input, each with its own copy
            // of the selector. The conditions exclude each other when there are at least two
            // inputs, so exactly one store takes place.
            tagXcgTreeNode* chain = nullptr;
            const int last = op.size() - 1;
            for (int i = 1; i <= last; ++i) {
                tagXcgTreeNode* K = copyAt(0);
                if (K && K->valueType == vt::Bool)
                    K->valueType = vt::UInt8;
                tagXcgTreeNode* index = convert(constant(vt::Int32, quint64(i - 1)), valueType(K));
                // The first and last tests are open-ended, which clamps the selector to the inputs
                // there are. With three inputs the tests are K <= 0, K = 1 and K >= 2, so K = -1
                // picks the first and K = 9 the last.
                const quint8 k = i == 1 ? kind::Le : i == last ? kind::Ge : kind::Eq;
                tagXcgTreeNode* test = ldtree::ifNode(make(k, qint8(valueType(K)), {K, index}));
                tagXcgTreeNode* assign = temp.assign(convert(op.at(i), T));
                if (!test || !assign)
                    return nullptr;
                tree::setSlot(test, 1, assign);
                tree::append(chain, test);
            }
            return chain;
        }
        const bool limit = name == QLatin1String("LIMIT");
        const int w = widest(limit ? 3 : 2);
        // Each use gets a fresh copy in the common type, because an operand appears in a condition
        // and again in a branch.
        auto opW = [&](int i) { return convert(copyAt(i), w); };
        // Builds IF a <op> b THEN temporary := thenOp ELSE temporary := elseOp, with the numbers
        // indexing the operand list. The node is returned only when all three parts exist.
        auto choose = [&](quint8 k, int a, int b, int thenOp, int elseOp) -> tagXcgTreeNode* {
            tagXcgTreeNode* node = make(kind::IfElse, vt::None, {make(k, qint8(w), {opW(a), opW(b)})});
            tagXcgTreeNode* then = temp.assign(opW(thenOp));
            tagXcgTreeNode* otherwise = temp.assign(opW(elseOp));
            if (!node || !then || !otherwise)
                return nullptr;
            tree::setSlot(node, 1, then);
            tree::setSlot(node, 2, otherwise);
            return node;
        };
        // MIN is IF a < b THEN a ELSE b, and MAX the same with >. Equal operands take the second
        // one, which has the same value.
        if (!limit)
            return choose(name == QLatin1String("MIN") ? kind::Lt : kind::Gt, 0, 1, 0, 1);
        // The operands are the lower bound, the input and the upper bound. LIMIT(0, 15, 10): 0 <
        // 15 holds, 15 < 10 does not, so the inner branch stores 10. LIMIT(0, -3, 10): 0 < -3
        // fails, and the outer choice between 0 and 10 stores 0.
        tagXcgTreeNode* node = make(kind::IfElse, vt::None, {make(kind::Lt, qint8(w), {opW(0), opW(1)})});
        tagXcgTreeNode* inner = choose(kind::Lt, 1, 2, 1, 2);
        tagXcgTreeNode* outer = choose(kind::Lt, 0, 2, 0, 2);
        if (!node || !inner || !outer)
            return nullptr;
        tree::setSlot(node, 1, inner);
        tree::setSlot(node, 2, outer);
        return node;
    }
    if (CIECPOU::IsBasicMathOperators(name)) {
        if (name == QLatin1String("ABS"))
            return temp.assign(CIECPOU::GetABSTreeNode(at(0)));
        // The arguments and the result all use this one type, which is why each operand is
        // converted to it before the call.
        const int m = CIECDataTypeInfo::GetXcgTypeByIECType(CIECPOU::GetBasicMathReturnType());
        std::vector<tree::Argument> arguments;
        for (tagXcgTreeNode* o : op)
            arguments.push_back({qint8(m), convert(o, m)});
        return temp.assign(tree::systemCall(pou, name.toLatin1().constData(), qint8(m), arguments));
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Box
// ---------------------------------------------------------------------------

void CLDBox::GenerateXCGTree(tagXcgTreeNode** chain, tagXcgTreeNode** result, QString& logic, CLDPOU* pou)
{
    m_strInLogic = logic;
    // Entries of an earlier generation would point to symbols of that run, so the map is emptied
    // before the call fills it again.
    m_outputScratch.clear();
    quint8 flowIn = 255, flowOut = 255;
    GetFlowPinIndices(flowIn, flowOut);
    const bool inRung = IsParentNotBracket(pou);
    // In a rung this is the power arriving at the box. The same parameter carries the answer back:
    // the outgoing power in a rung, the list of statements when the box is nested.
    tagXcgTreeNode* entry = chain ? *chain : nullptr;
    tagXcgTreeNode* list = nullptr;
    Sink rung{pou, nullptr, nullptr};
    Sink own{pou, nullptr, &list};
    const Sink& outer = inRung ? rung : own;
    // Starts out identical to the outer sink and is redirected into the IF once a shown EN has
    // been handled. What goes to outer runs regardless of the enable; what goes to body depends on
    // it.
    Sink body = outer;
    bool failed = false;

    // Elements linked into pins first: their statements, then their values.
    QList<tagXcgTreeNode*> values;
    tagXcgTreeNode* pending = nullptr;
    // Pins in front of the flow input are not searched for links. Without a flow input (255) the
    // search begins at pin 0.
    for (int j = flowIn == 255 ? 0 : flowIn; j < m_inPins.size(); ++j) {
        CLDInPin* pin = m_inPins.at(j);
        CLDElement* linked = pin->m_bShown ? pin->LinkedElement(pou) : nullptr;
        if (!linked)
            continue;
        tagXcgTreeNode* sub = nullptr;
        tagXcgTreeNode* value = nullptr;
        // Each linked element gets its own copy of the logic name, so what it writes there does
        // not reach this box.
        QString subLogic = logic;
        linked->GenerateXCGTree(&sub, &value, subLogic, pou);
        // ADR of a function block box's value takes the address the value is
        // read from (the instance's member), not the value.
        if (same(m_strText, QStringLiteral("ADR")) && value && value->kind == vp::xcg::kind::MemRead &&
            value->child[0]) {
            const auto* bracket = qobject_cast<const CLDBracket*>(linked);
            const CLDBox* inner = bracket && bracket->GetMode() == 1 ? bracket->LinkedBox(pou) : nullptr;
            if (inner && inner->GetBoxType() == LDBoxFB) {
                // The address is detached from the read before it takes its place. Both the child
                // slot and the parent pointer are cleared, so the node belongs to a single tree
                // when it is inserted as an operand.
                tagXcgTreeNode* address = value->child[0];
                value->child[0] = nullptr;
                address->parent = nullptr;
                value = address;
            }
        }
        // A null value is queued as well. The pin loop below takes one entry for each linked pin,
        // in pin order, and a skipped entry would shift all later values by one pin.
        values << value;
        if (sub)
            tree::append(pending, sub);
    }
    bool hasEN = false;
    tagXcgTreeNode* ifNode = nullptr;
    QVector<tagXcgTreeNode*> operands;
    for (int j = 0; j < m_inPins.size() && !failed; ++j) {
        CLDInPin* pin = m_inPins.at(j);
        const CLDOutPin* eno = GetOutPin(0);
        // With neither EN nor ENO shown the box runs unconditionally: no temporary and no IF, and
        // the statements of linked elements go out directly.
        if (j == 0 && !pin->m_bShown && !(eno && eno->m_bShown)) {
            outer.add(pending);
            pending = nullptr;
            continue;
        }
        if (j > 0 && !pin->m_bShown)
            continue;
        // Before the call, cur is the value offered to the pin; after it, cur holds the pin's
        // statement. Linked pins take their own value from the queue, the others are offered the
        // power entering the box, which they use only if they are the flow pin.
        tagXcgTreeNode* cur = pin->LinkedElement(pou) && !values.isEmpty() ? values.takeFirst() : entry;
        tagXcgTreeNode* value = nullptr;
        if (!pin->GenerateXCGTree(cur, value, m_nBoxType, pou)) {
            // Stops the pin loop but not the method. The call and the outputs are still attempted,
            // and the gap is recorded at the end.
            failed = true;
            break;
        }
        if (j == 0 && pin->m_bShown) {
            hasEN = true;
            // Nested, the linked elements run first: an element linked into
            // EN computes the enable that the EN statement reads. In a rung
            // they run inside the IF (EN takes the power there).
            if (!inRung) {
                outer.add(pending);
                pending = nullptr;
            }
            // The enable must be stored before the IF, whose condition reads it.
            outer.add(cur);
            const bool comparison = CIECPOU::IsComparisionOperators(m_strText);
            // A comparison gets an IF with an ELSE branch, which is filled in after the call;
            // other boxes do nothing when disabled.
            ifNode = comparison ? make(kind::IfElse, vt::None, {value}) : ldtree::ifNode(value);
            // The IF is placed while still empty. Its body is filled through the node pointer
            // afterwards, so its position among the statements is fixed at this point.
            outer.add(ifNode);
            body = Sink{pou, ifNode, nullptr};
            body.add(pending);
            pending = nullptr;
            continue;
        }
        // EN is hidden but ENO is shown. The pin has stored TRUE for ENO to read, and since the
        // box cannot be disabled there is no IF and body stays the outer sink.
        if (j == 0) {
            if (inRung) {
                outer.add(cur);
                outer.add(pending);
            } else {
                outer.add(pending);
                outer.add(cur);
            }
            pending = nullptr;
            continue;
        }
        switch (m_nBoxType) {
        case LDBoxFunction:
        case LDBoxOperator: operands << value; break;
        default:
            // Pins without a text make no statement (the pin gave none).
            body.add(cur);
            break;
        }
    }
    // Takes what no pin has placed, for example when the box has no input pins or the loop stopped
    // early. Otherwise pending is already null.
    body.add(pending);
    tagXcgTreeNode* P = nullptr;
    switch (m_nBoxType) {
    case LDBoxFB: {
        tagXcgSymbol* callee = pou->LookupXcgSymbol(m_strText);
        // The instance's address is the only argument, since the input statements have already
        // written the members.
        tagXcgTreeNode* instance = pou->GetFBVarPointer(m_strInstance);
        P = callee && instance ? tree::call(vt::None, callee, {{vt::Address, instance}}) : nullptr;
        break;
    }
    case LDBoxOperator:
        P = BuildOperatorTree(operands, pou);
        if (!P) {
            // Without its temporary the operator could not be built: that
            // fails the compile instead of leaving the box without effect.
            if (!Temp(pou, m_nID, false).ok())
                pou->NoteCodeGap();
            // An Empty node keeps P non-null, so the general check after the switch does not
            // record a gap a second time.
            P = make(kind::Empty, vt::None);
        }
        break;
    case LDBoxFunction: {
        Temp temp(pou, m_nID, false);
        tagXcgSymbol* callee = pou->LookupXcgSymbol(m_strText);
        // The order of this list is the calling convention: operands in pin order, then the
        // addresses of the function's own outputs, and for a STRING result the address of its
        // buffer last.
        std::vector<tree::Argument> arguments;
        for (tagXcgTreeNode* o : operands)
            arguments.push_back({qint8(valueType(o)), o});
        // The function writes its own outputs through their addresses, after
        // the inputs and in-outs: each gets a scratch variable, declared
        // before the call, which the output pins read after it.
        tagXcgTreeNode* scratch = nullptr;
        bool scratchMade = true;
        CPOU* called = FindPOUByName(m_strText.toUpper());
        const CLocalVarContainer* vars = called ? called->GetLocalVarContainer() : nullptr;
        // Every declared output is passed, including those without a shown pin, because the callee
        // expects an address for each. A single one that cannot be created abandons the whole
        // call.
        for (CBaseDB* output : vars ? vars->m_outputs : QList<CBaseDB*>()) {
            tagXcgSymbol* symbol = output ? pou->GetFunTempSymbol(output) : nullptr;
            tagXcgTreeNode* declaration = symbol ? tree::symbolNode(kind::LocalDecl, vt::None, symbol) : nullptr;
            if (!declaration) {
                scratchMade = false;
                break;
            }
            tree::append(scratch, declaration);
            arguments.push_back({vt::Address, tree::symbolNode(kind::LocalAddr, vt::Address, symbol)});
            // Records which scratch variable each pin reads, so that the output pins can find it
            // after the call.
            for (const CLDOutPin* pin : qAsConst(m_outPins))
                if (FunctionOutputOf(pin) == output)
                    m_outputScratch.insert(pin, symbol);
        }
        if (!scratchMade) {
            P = nullptr;
        } else if (temp.var && temp.var->GetTypeID() == DT_STRING) {
            // A STRING result is written into a buffer of the temporary's
            // capacity, in a block of its own.
            auto* s = qobject_cast<CStringDB*>(temp.var);
            // The buffer uses the capacity of the temporary, so the text written there fits when
            // it is copied; 81 is used when the declaration is not a string object.
            tagXcgSymbol* buffer =
                pou->NewXcgSymbol(0, vp::xcg::scope::Local, QStringLiteral("SINT"), s ? s->GetCapacity() : 81);
            tagXcgTreeNode* decl = buffer ? tree::symbolNode(kind::LocalDecl, vt::None, buffer) : nullptr;
            arguments.push_back({vt::Address, tree::symbolNode(kind::LocalAddr, vt::Address, buffer)});
            // The function returns the address of its text, from which the temporary is filled.
            // The copy stays inside the block that declares the buffer.
            tagXcgTreeNode* assign = callee ? temp.assign(tree::call(vt::Address, callee, arguments)) : nullptr;
            tagXcgTreeNode* begin = make(kind::BlockBegin, vt::None);
            tagXcgTreeNode* end = make(kind::BlockEnd, vt::None);
            if (decl && assign && begin && end) {
                begin->partner = end;
                end->partner = begin;
                P = begin;
                tree::append(P, decl);
                tree::append(P, assign);
                tree::append(P, end);
            }
        } else if (callee && temp.ok()) {
            P = temp.assign(tree::call(qint8(temp.t), callee, arguments));
        }
        // The declarations must precede the call that takes their addresses. They stay outside the
        // STRING block so that the output pins can still read the variables after it ends.
        if (P && scratch) {
            tree::append(scratch, P);
            P = scratch;
        }
        break;
    }
    default: {
        // A program is called without arguments: its inputs were stored in its variables
        // beforehand, and its outputs are read from there afterwards.
        tagXcgSymbol* callee = pou->LookupXcgSymbol(m_strText);
        P = callee ? tree::call(vt::None, callee, {}) : nullptr;
        break;
    }
    }
    // A call whose callee, instance or temporary could not be resolved ends up here, so the
    // compile learns that this box has no code.
    if (!P)
        pou->NoteCodeGap();
    body.add(P);
    // A comparison whose enable is off outputs FALSE.
    if (hasEN && ifNode && ifNode->kind == kind::IfElse && P) {
        tagXcgTreeNode* otherwise = nullptr;
        Temp temp(pou, m_nID, false);
        otherwise = temp.assign(ldtree::boolConst(false));
        if (otherwise)
            tree::setSlot(ifNode, 2, otherwise);
    }
    // Outputs: the flow output's value leaves the box; the others assign.
    const CLDElement* parent = pou->GetElement(m_nParentID);
    const bool structural = parent && (parent->GetKind() == LDAnd || parent->GetKind() == LDOr ||
                                       parent->GetKind() == LDAssign);
    bool flowSeen = false;
    for (int k = 0; k < m_outPins.size(); ++k) {
        CLDOutPin* pin = m_outPins.at(k);
        const bool flow = (k == flowOut && structural) || pin->m_nPinIndex == flowOut;
        tagXcgTreeNode* statement = nullptr;
        // The other outputs are assigned in the body. Under a shown EN that is inside the IF, so
        // their operands keep their old values while the box is disabled.
        if (!flow) {
            tagXcgTreeNode* value = nullptr;
            if (pin->m_bShown && pin->GenerateXCGTree(statement, value, m_nBoxType, pou))
                body.add(statement);
            continue;
        }
        tagXcgTreeNode* value = nullptr;
        // A flow output without a value leaves flowSeen false, and the logic name remains as it
        // came in.
        if (!pin->GenerateXCGTree(statement, value, m_nBoxType, pou))
            continue;
        flowSeen = true;
        if (result)
            *result = value;
        // The logic name says where the outgoing value can be read. For box 7 in POU Main it is
        // VP_MAIN_7_EN when ENO carries the flow and VP_MAIN_7 for an operator or function; output
        // Q of instance T1 gives T1.Q.
        if (k == 0)
            logic = QStringLiteral("VP_%1_%2_EN").arg(pou->GetPOUName()).arg(m_nID).toUpper();
        else if (m_nBoxType == LDBoxFB)
            logic = (m_strInstance + QLatin1Char('.') + pin->GetPinName()).toUpper();
        else if (m_nBoxType == LDBoxProgram)
            logic = pin->GetPinName().toUpper();
        else
            logic = QStringLiteral("VP_%1_%2").arg(pou->GetPOUName()).arg(m_nID).toUpper();
    }
    // In a rung the statements are already in the POU's body, so the chain carries the power on to
    // the next element. Nested, it returns the statements and the value travels through result. A
    // box in a rung without a flow output leaves the chain as it was.
    if (flowSeen && chain)
        *chain = inRung ? (result ? *result : nullptr) : list;
    else if (!inRung && chain)
        *chain = list;
    if (failed)
        pou->NoteCodeGap();
    m_strOutLogic = logic;
}

// ---------------------------------------------------------------------------
// Assignment element
// ---------------------------------------------------------------------------

void CLDBracket::GenerateXCGTree(tagXcgTreeNode** chain, tagXcgTreeNode** result, QString& logic, CLDPOU* pou)
{
    tagXcgTreeNode* statements = nullptr;
    tagXcgTreeNode* value = nullptr;
    if (m_nMode == 1) {
        if (CLDBox* box = LinkedBox(pou)) {
            tagXcgTreeNode* sub = nullptr;
            // sub starts as null, so the box sees no arriving power. On return it holds the box's
            // statements, because a box inside this element does not write to the rung.
            box->GenerateXCGTree(&sub, &value, logic, pou);
            statements = sub;
        }
    } else if (m_pInPin) {
        // Assignment elements can feed one another. The inner element's statements come first, and
        // its value is passed on without another temporary.
        if (CLDElement* linked = m_pInPin->LinkedElement(pou)) {
            tagXcgTreeNode* sub = nullptr;
            linked->GenerateXCGTree(&sub, &value, logic, pou);
            statements = sub;
        } else {
            // The operand is held in the element's temporary, which the
            // outputs (and an outer box) read.
            Temp temp(pou, m_nID, false);
            tagXcgTreeNode* source = rightValue(pou, &m_pInPin->m_textInfo);
            tagXcgTreeNode* store = temp.ok() ? temp.assign(source) : nullptr;
            if (!store)
                pou->NoteCodeGap();
            statements = store;
            // The value is read from the temporary, not from the operand, so all outputs receive
            // the same value even if one of them writes to the operand.
            value = temp.read();
        }
        // Applied to the value on its way out; the temporary itself keeps the operand as it was.
        if (value && m_pInPin->m_bNegated)
            value = ldtree::logicNot(value);
        for (CLDOutPin* pin : m_outPins) {
            tagXcgTreeNode* statement = nullptr;
            // The pin takes its value by reference, so it works on a separate pointer and the loop
            // keeps the original for the next output.
            tagXcgTreeNode* v = value;
            pin->GenerateXCGTree(statement, v, 5, pou);
            // Appending keeps the outputs behind the store they read from, in the order of the
            // pins.
            tree::append(statements, statement);
        }
    }
    // Either result can be left out by passing null.
    if (chain)
        *chain = statements;
    if (result)
        *result = value;
}
