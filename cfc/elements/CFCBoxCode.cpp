// The code of a box: its EN/ENO framing and the calls of programs,
// function blocks and functions. A box whose code cannot be built gives
// nothing; the POU's compile then fails at the box.
#include <cfc/CFCBox.h>

#include <cfc/CCFCPOU.h>
#include <cfc/CFCElements.h>
#include <cfc/CFCLine.h>
#include <cfc/CFCPin.h>

#include <iec/ElementTextInfo.h>
#include <iec/IECDataTypeInfo.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/VpCodes.h>

#include <projdata/CBaseDB.h>
#include <projdata/VarContainers.h>
#include <sharedinfo/CGlobalFunc.h>
#include <xcg/XcgApi.h>

#include "TreeBuild.h"

namespace kind = vp::xcg::kind;
namespace vt = vp::xcg::vt;

namespace {

constexpr int kStringType = 8;

bool isBlockType(int typeId)
{
    return typeId == kStringType || typeId == 9 || typeId == 11 || typeId == 24;
}

void setChild(tagXcgTreeNode* parent, int slot, tagXcgTreeNode* child)
{
    parent->child[slot] = child;
    child->parent = parent;
}

void appendChain(tagXcgTreeNode*& head, tagXcgTreeNode* chain)
{
    if (!chain)
        return;
    if (!head) {
        head = chain;
        return;
    }
    tagXcgTreeNode* last = head;
    while (last->next)
        last = last->next;
    last->next = chain;
    chain->prev = last;
}

// A call of the routine named name; null without its symbol.
tagXcgTreeNode* callNode(CCFCPOU* pou, const QString& name, qint8 valueType, tagXcgTreeNode* arguments)
{
    tagXcgSymbol* symbol = pou->LookupXcgSymbol(name);
    tagXcgTreeNode* call = CIECPOU::NewXcgTreeNode(kind::Call, valueType);
    tagXcgTreeNode* routine = CIECPOU::NewXcgTreeNode(kind::GlobalAddr, vt::Address);
    if (!symbol || !call || !routine || !arguments)
        return nullptr;
    vp::xcg::setValuePointer(routine, symbol);
    setChild(call, 0, arguments);
    setChild(call, 1, routine);
    return call;
}

tagXcgTreeNode* endCell()
{
    return CIECPOU::NewXcgTreeNode(kind::ArgCell, vt::None);
}

}  // namespace

tagXcgTreeNode* CCFCBox::GenerateXcgNode(CCFCPOU* pou)
{
    if (!pou)
        return nullptr;
    tagXcgTreeNode* body = nullptr;
    switch (m_nBoxKind) {
    case Program: body = GetPrgCallTreeNode(pou); break;
    case FunctionBlock: body = GetFBCallTreeNode(pou); break;
    case Function:
        body = GetFunCallTreeNode(pou);
        pou->RemoveLocalSymbol(m_strText);
        break;
    case Operator: body = GetOperatorBoxTreeNode(pou); break;
    default: return nullptr;
    }
    CCFCInputPin* en = GetInputPin(0);
    CCFCOutputPin* eno = GetOutputPin(0);
    if (!body || !en || !eno)
        return nullptr;
    if (!en->IsVisible() && !eno->IsVisible())
        return body;
    if (!m_pEnEnoVar)
        return nullptr;
    const bool enLinked = en->IsVisible() && en->IsLinked();
    tagXcgTreeNode* value = nullptr;
    if (enLinked) {
        value = pou->GetInputRightValueTreeNodeByInputPin(en);
    } else {
        CElementTextInfo always;
        CBaseDB* found = nullptr;
        pou->RecognizeData(QStringLiteral("TRUE"), &always, found);
        value = pou->GetRightValueByTextInfo(&always);
    }
    int type = -1;
    tagXcgTreeNode* target = pou->TempVarLeftValue(m_pEnEnoVar, type);
    tagXcgTreeNode* assign = target && value ? CIECPOU::NewXcgTreeNode(kind::Assign, qint8(type)) : nullptr;
    tagXcgTreeNode* converted = CCFCPOU::ConvertValue(value, type);
    if (!assign || !converted)
        return nullptr;
    setChild(assign, 0, target);
    setChild(assign, 1, converted);
    if (enLinked) {
        body = CCFCPOU::Conditional(pou->TempVarValue(m_pEnEnoVar), body);
        if (!body)
            return nullptr;
    }
    assign->next = body;
    body->prev = assign;
    return assign;
}

tagXcgTreeNode* CCFCBox::GetPrgCallTreeNode(CCFCPOU* pou)
{
    return callNode(pou, m_strText, vt::None, endCell());
}

tagXcgTreeNode* CCFCBox::GetFBInputAsgnTreeNode(CCFCPOU* pou, CCFCInputPin* pin)
{
    CBaseDB* instance = m_pBoxVar;
    if (!instance && m_textInfo.GetVariableInfo())
        instance = m_textInfo.GetVariableInfo()->db;
    CBaseDB* member = nullptr;
    if (!instance || !instance->Lookup(pin->GetPinName(), member) || !member)
        return nullptr;
    if (CIECPOU::IsFBInOutMember(member)) {
        // An in-out is passed by reference: the instance gets the address
        // of what feeds the pin.
        CElementTextInfo source;
        pou->GetInputElementTextInfoByInputPin(pin, &source);
        int ignored = -1;
        tagXcgTreeNode* address = pou->GetLeftValueByTextInfo(&source, ignored);
        tagXcgTreeNode* slot = address ? pou->GetFBInOutSlot(m_strInstanceName, member->GetName()) : nullptr;
        tagXcgTreeNode* assign = slot ? CIECPOU::NewXcgTreeNode(kind::Assign, vt::Address) : nullptr;
        if (!assign)
            return nullptr;
        setChild(assign, 0, slot);
        setChild(assign, 1, address);
        return assign;
    }
    if (isBlockType(member->GetTypeID())) {
        CElementTextInfo target, source;
        CBaseDB* found = nullptr;
        pou->IsformulaRecognizeData(m_strInstanceName + QLatin1Char('.') + member->GetName(), &target, found);
        pou->GetInputElementTextInfoByInputPin(pin, &source);
        return pou->GetComplicatedVarAsgnTreeNode(&target, &source);
    }
    const int needed = CIECDataTypeInfo::GetXcgTypeByIECType(member->GetTypeID());
    tagXcgTreeNode* value = CCFCPOU::ConvertValue(pou->GetInputRightValueTreeNodeByInputPin(pin), needed);
    const QString text = m_strInstanceName + QLatin1Char('.') + pin->GetPinName();
    int type = -1;
    tagXcgTreeNode* target = value ? pou->GetLeftValueByVarText(text, type) : nullptr;
    tagXcgTreeNode* assign = target ? CIECPOU::NewXcgTreeNode(kind::Assign, qint8(type)) : nullptr;
    if (!assign)
        return nullptr;
    setChild(assign, 0, target);
    setChild(assign, 1, value);
    return pou->ForceGuarded(text, assign);
}

tagXcgTreeNode* CCFCBox::GetFBInputsAsgnTreeNode(CCFCPOU* pou)
{
    // Hidden and open inputs keep the instance's previous values.
    tagXcgTreeNode* inputs = nullptr;
    for (int i = 1; i < m_inputPins.size(); ++i) {
        CCFCInputPin* pin = m_inputPins.at(i);
        if (pin && pin->IsVisible() && pin->IsLinked())
            appendChain(inputs, GetFBInputAsgnTreeNode(pou, pin));
    }
    return inputs;
}

tagXcgTreeNode* CCFCBox::GetFBInstancePointer(CCFCPOU* pou)
{
    return pou ? pou->GetFBVarPointer(m_strInstanceName) : nullptr;
}

tagXcgTreeNode* CCFCBox::GetFBCallTreeNode(CCFCPOU* pou)
{
    tagXcgTreeNode* inputs = GetFBInputsAsgnTreeNode(pou);
    tagXcgTreeNode* address = GetFBInstancePointer(pou);
    tagXcgTreeNode* cell = address ? CIECPOU::NewXcgTreeNode(kind::ArgCell, vt::Address) : nullptr;
    tagXcgTreeNode* end = cell ? endCell() : nullptr;
    if (!end)
        return nullptr;
    setChild(cell, 0, address);
    setChild(cell, 1, end);
    tagXcgTreeNode* call = callNode(pou, m_strText, vt::None, cell);
    if (!call)
        return nullptr;
    appendChain(inputs, call);
    return inputs;
}

tagXcgTreeNode* CCFCBox::GetFunParameterTreeNode(CCFCPOU* pou)
{
    CPOU* callee = CGlobalFunc::GetPOU(m_strText);
    CLocalVarContainer* vars = callee ? callee->GetLocalVarContainer() : nullptr;
    if (!vars)
        return nullptr;
    QList<tagXcgTreeNode*> cells;
    auto cellOf = [&](qint8 type, tagXcgTreeNode* value) {
        tagXcgTreeNode* cell = value ? CIECPOU::NewXcgTreeNode(kind::ArgCell, type) : nullptr;
        if (cell)
            setChild(cell, 0, value);
        return cell;
    };
    auto addressOf = [&](CCFCInputPin* pin) -> tagXcgTreeNode* {
        CElementTextInfo info;
        pou->GetInputElementTextInfoByInputPin(pin, &info);
        int type = -1;
        return pou->GetLeftValueByTextInfo(&info, type);
    };
    int pinIndex = 1;
    for (CBaseDB* input : qAsConst(vars->m_inputs)) {
        CCFCInputPin* pin = GetInputPin(pinIndex++);
        if (!input || !pin || !vars->m_inputMap.contains(input->GetName().toUpper()))
            return nullptr;
        tagXcgTreeNode* cell = nullptr;
        if (CIECDataTypeInfo::IsSimpleType(input->GetTypeID())) {
            const int type = CIECDataTypeInfo::GetXcgTypeByIECType(input->GetTypeID());
            cell = cellOf(qint8(type), CCFCPOU::ConvertValue(pou->GetInputRightValueTreeNodeByInputPin(pin), type));
        } else {
            cell = cellOf(vt::Address, addressOf(pin));
        }
        if (!cell)
            return nullptr;
        cells << cell;
    }
    for (CBaseDB* inOut : qAsConst(vars->m_inOuts)) {
        CCFCInputPin* pin = GetInputPin(pinIndex++);
        if (!inOut || !pin || !vars->m_inOutMap.contains(inOut->GetName().toUpper()))
            return nullptr;
        tagXcgTreeNode* cell = cellOf(vt::Address, addressOf(pin));
        if (!cell)
            return nullptr;
        cells << cell;
    }
    if (CStringDB::IsStringType(GetFunctionReturnType(), true)) {
        tagXcgSymbol* buffer = nullptr;
        tagXcgTreeNode* address = pou->LookupLocalSymbol(m_strText, buffer) && buffer
                                      ? CIECPOU::NewXcgTreeNode(kind::LocalAddr, vt::Address)
                                      : nullptr;
        if (!address)
            return nullptr;
        vp::xcg::setValuePointer(address, buffer);
        tagXcgTreeNode* cell = cellOf(vt::Address, address);
        if (!cell)
            return nullptr;
        cells << cell;
    }
    tagXcgTreeNode* list = endCell();
    if (!list)
        return nullptr;
    for (int i = cells.size() - 1; i >= 0; --i) {
        setChild(cells[i], 1, list);
        list = cells[i];
    }
    return list;
}

tagXcgTreeNode* CCFCBox::GetFunCallTreeNode(CCFCPOU* pou)
{
    const QString returnType = GetFunctionReturnType();
    const bool isString = CStringDB::IsStringType(returnType, true);
    tagXcgTreeNode* buffer = nullptr;
    if (isString) {
        buffer = pou->CreateStringLocalTreeNode(returnType, m_strText);
        if (!buffer)
            return nullptr;
    }
    if (!m_pBoxVar)
        return nullptr;
    int type = -1;
    tagXcgTreeNode* target = pou->TempVarLeftValue(m_pBoxVar, type);
    tagXcgTreeNode* call = target ? callNode(pou, m_strText, isString ? vt::Address : qint8(type),
                                             GetFunParameterTreeNode(pou))
                                  : nullptr;
    if (!call)
        return nullptr;
    tagXcgTreeNode* statement = nullptr;
    if (isString) {
        auto* text = qobject_cast<CStringDB*>(m_pBoxVar);
        statement = text ? pou->CreateStringAssignTreeNode(target, call, text->GetCapacity()) : nullptr;
    } else {
        statement = CIECPOU::NewXcgTreeNode(kind::Assign, qint8(type));
        if (statement) {
            setChild(statement, 0, target);
            setChild(statement, 1, call);
        }
    }
    statement = statement ? pou->ForceGuarded(m_pBoxVar->GetName(), statement) : nullptr;
    if (!statement)
        return nullptr;
    if (!buffer)
        return statement;
    appendChain(buffer, statement);
    return buffer;
}

// --- operators ------------------------------------------------------------------------

namespace {

// op over two operands of value type t.
tagXcgTreeNode* binary(quint8 k, int t, tagXcgTreeNode* left, tagXcgTreeNode* right)
{
    tagXcgTreeNode* node = left && right ? CIECPOU::NewXcgTreeNode(k, qint8(t)) : nullptr;
    if (!node)
        return nullptr;
    setChild(node, 0, left);
    setChild(node, 1, right);
    return node;
}

tagXcgTreeNode* select3(int t, tagXcgTreeNode* condition, tagXcgTreeNode* whenTrue, tagXcgTreeNode* whenFalse)
{
    tagXcgTreeNode* node = condition && whenTrue && whenFalse ? CIECPOU::NewXcgTreeNode(kind::Select, qint8(t))
                                                              : nullptr;
    if (!node)
        return nullptr;
    setChild(node, 0, condition);
    setChild(node, 1, whenTrue);
    setChild(node, 2, whenFalse);
    return node;
}

bool logical(int t)
{
    return t == vt::Bool || t == vt::Bit;
}

}  // namespace

tagXcgTreeNode* CCFCBox::GetBoxVarAsgnTreeNode(tagXcgTreeNode* target, int t, tagXcgTreeNode* value, CCFCPOU* pou)
{
    tagXcgTreeNode* converted = CCFCPOU::ConvertValue(value, t);
    tagXcgTreeNode* assign = target && converted ? CIECPOU::NewXcgTreeNode(kind::Assign, qint8(t)) : nullptr;
    if (!assign || !m_pBoxVar)
        return nullptr;
    setChild(assign, 0, target);
    setChild(assign, 1, converted);
    return pou->ForceGuarded(m_pBoxVar->GetName(), assign);
}

tagXcgTreeNode* CCFCBox::GetOperatorBoxTreeNode(CCFCPOU* pou)
{
    if (!pou || !m_pBoxVar)
        return nullptr;
    const QString op = m_strText.trimmed().toUpper();
    int t = -1;
    tagXcgTreeNode* target = pou->TempVarLeftValue(m_pBoxVar, t);
    if (!target || t <= 0)
        return nullptr;
    auto operand = [&](int pin) { return pou->GetInputRightValueTreeNodeByInputPin(GetInputPin(pin)); };
    auto operandAs = [&](int pin, int type) { return CCFCPOU::ConvertValue(operand(pin), type); };
    const int last = m_inputPins.size() - 1;
    tagXcgTreeNode* value = nullptr;
    const bool block = isBlockType(m_pBoxVar->GetTypeID());
    // A block result (STRING, array, structure) is copied whole from the
    // address of its source; a copy that cannot be built is an empty
    // statement, so that the EN/ENO framing still applies.
    auto copyInto = [&](tagXcgTreeNode* from) -> tagXcgTreeNode* {
        if (!from)
            return nullptr;
        tagXcgTreeNode* copy = pou->CreateComplicatedVarAsgnTreeNode(m_pBoxVar, from, target,
                                                                     pou->CanBeForced(m_pBoxVar->GetName()));
        return copy ? copy : CIECPOU::NewXcgTreeNode(kind::Empty, vt::None);
    };

    if (CIECPOU::IsTypeConversionOperator(op)) {
        return GetTypeConversionTreeNode(pou, target, t);
    } else if (op == QLatin1String("MOVE")) {
        if (block)
            return copyInto(pou->GetInputLeftValueTreeNodeByInputPin(GetInputPin(1)));
        value = operand(1);
    } else if (op == QLatin1String("ADR")) {
        tagXcgTreeNode* address = pou->GetInputLeftValueTreeNodeByInputPin(GetInputPin(1));
        return address ? GetBoxVarAsgnTreeNode(target, vt::Address, address, pou) : nullptr;
    } else if (op == QLatin1String("VAL")) {
        return copyInto(operand(1));
    } else if (block) {
        return nullptr;  // no other operator gives a block
    } else if ((op == QLatin1String("ADD") || op == QLatin1String("SUB")) && t == vt::Address) {
        // Pointer arithmetic: the pointer operand moved by the others, in
        // bytes; a BOOL operand counts as a byte.
        int pointerPin = -1;
        for (int i = 1; i <= last && pointerPin < 0; ++i) {
            tagXcgTreeNode* o = operand(i);
            if (o && o->valueType == vt::Address)
                pointerPin = i;
        }
        if (pointerPin < 0 || (op == QLatin1String("SUB") && pointerPin != 1))
            return nullptr;
        const quint8 k = op == QLatin1String("ADD") ? kind::AddrAdd : kind::AddrSub;
        value = operand(pointerPin);
        for (int i = 1; value && i <= last; ++i) {
            if (i == pointerPin)
                continue;
            tagXcgTreeNode* o = operand(i);
            if (o && o->valueType == vt::Bool)
                o = CCFCPOU::ConvertValue(o, vt::UInt8);
            value = binary(k, vt::Address, value, o);
        }
    } else if (op == QLatin1String("ADD") || op == QLatin1String("SUB") || op == QLatin1String("MUL")) {
        const quint8 k = op == QLatin1String("ADD") ? kind::Add : op == QLatin1String("SUB") ? kind::Sub : kind::Mul;
        value = binary(k, t, operandAs(1, t), operandAs(2, t));
        for (int i = 3; value && i <= last; ++i)
            value = binary(k, t, value, operandAs(i, t));
    } else if (op == QLatin1String("DIV") || op == QLatin1String("MOD")) {
        const quint8 k = op == QLatin1String("DIV") ? kind::Div : kind::Mod;
        tagXcgTreeNode* divisor = operand(2);
        value = binary(k, t, operandAs(1, t), CCFCPOU::ConvertValue(divisor, t));
        if (value && CIECPOU::NeedProtectDivideZero()) {
            // divisor = 0 ? left + Divide_By_0() : left op right
            tagXcgTreeNode* zero = CIECPOU::GetEqual0LogicTreeNode(CIECPOU::CopyXcgNode(divisor));
            tagXcgSymbol* fault = pou->LookupXcgSymbol(QStringLiteral("Divide_By_0"));
            tagXcgTreeNode* call = fault ? CIECPOU::NewXcgTreeNode(kind::Call, vt::UInt8) : nullptr;
            tagXcgTreeNode* routine = call ? CIECPOU::NewXcgTreeNode(kind::GlobalAddr, vt::Address) : nullptr;
            tagXcgTreeNode* args = routine ? endCell() : nullptr;
            if (!args || !zero)
                return nullptr;
            vp::xcg::setValuePointer(routine, fault);
            setChild(call, 0, args);
            setChild(call, 1, routine);
            value = select3(t, zero, binary(kind::Add, t, operandAs(1, t), CCFCPOU::ConvertValue(call, t)), value);
        }
    } else if (CIECPOU::IsLogicOperators(op)) {
        if (op == QLatin1String("NOT")) {
            tagXcgTreeNode* x = operandAs(1, t);
            value = x ? CIECPOU::NewXcgTreeNode(logical(t) ? kind::LogicNot : kind::BitNot, qint8(t)) : nullptr;
            if (value)
                setChild(value, 0, x);
        } else {
            const int index = op == QLatin1String("AND") ? 0 : op == QLatin1String("OR") ? 1 : 2;
            const quint8 k = quint8((logical(t) ? kind::LogicAnd : kind::BitAnd) + index);
            value = binary(k, t, operandAs(1, t), operandAs(2, t));
            for (int i = 3; value && i <= last; ++i)
                value = binary(k, t, value, operandAs(i, t));
        }
    } else if (CIECPOU::IsBitShiftOperators(op)) {
        const quint8 k = op == QLatin1String("SHL")   ? kind::Shl
                         : op == QLatin1String("SHR") ? kind::Shr
                         : op == QLatin1String("ROL") ? kind::Rol
                                                      : kind::Ror;
        value = binary(k, t, operandAs(1, t), operandAs(2, vt::Int32));
    } else if (CIECPOU::IsComparisionOperators(op)) {
        const quint8 k = op == QLatin1String("GT")   ? kind::Gt
                         : op == QLatin1String("LT") ? kind::Lt
                         : op == QLatin1String("GE") ? kind::Ge
                         : op == QLatin1String("LE") ? kind::Le
                         : op == QLatin1String("EQ") ? kind::Eq
                                                     : kind::Ne;
        tagXcgTreeNode* a = operand(1);
        tagXcgTreeNode* b = operand(2);
        if (!a || !b)
            return nullptr;
        int c = CIECDataTypeInfo::GetMaxPriorityXcgTypeBetweenTwoXcgTypes(a->valueType, b->valueType);
        tagXcgTreeNode* compare = nullptr;
        if (c < 0) {
            // STRING values travel as their addresses: compared by the
            // run-time routine, whose sign says the order.
            if (a->valueType != vt::Address || b->valueType != vt::Address)
                return nullptr;
            compare = binary(k, vt::Int16,
                             vp::iec::tree::systemCall(pou, "sysStrCmp", vt::Int16, {{vt::Address, a}, {vt::Address, b}}),
                             vp::iec::tree::constant(vt::Int16, 0));
        } else {
            const bool target2 = CAppGlobalFunc::GetCompileTarget() == vp::CompileTarget::PPCNoLReal;
            if (c == vt::UInt32 && !target2)
                c = CIECDataTypeInfo::GetXcgTypeByIECType(CIECPOU::GetBasicMathReturnType());
            else if (c == vt::UInt16 && target2)
                c = vt::Int32;
            compare = binary(k, c, CCFCPOU::ConvertValue(a, c), CCFCPOU::ConvertValue(b, c));
        }
        tagXcgTreeNode* assign = compare ? CIECPOU::NewXcgTreeNode(kind::Assign, qint8(t)) : nullptr;
        if (!assign)
            return nullptr;
        setChild(assign, 0, target);
        setChild(assign, 1, compare);
        return pou->ForceGuarded(m_pBoxVar->GetName(), assign);
    } else if (op == QLatin1String("SEL")) {
        // G ? IN1 : IN0
        value = select3(t, operandAs(1, vt::Bool), operandAs(3, t), operandAs(2, t));
    } else if (op == QLatin1String("MAX") || op == QLatin1String("MIN")) {
        const quint8 k = op == QLatin1String("MAX") ? kind::Gt : kind::Lt;
        value = operandAs(1, t);
        for (int i = 2; value && i <= last; ++i) {
            tagXcgTreeNode* next = operandAs(i, t);
            if (!next)
                return nullptr;
            tagXcgTreeNode* test = binary(k, t, CIECPOU::CopyXcgNode(value), CIECPOU::CopyXcgNode(next));
            value = select3(t, test, value, next);
        }
    } else if (op == QLatin1String("LIMIT")) {
        // IN < MN ? (MN < MX ? MN : MX) : (IN < MX ? IN : MX): MN above MX gives MX.
        tagXcgTreeNode* mn = operandAs(1, t);
        tagXcgTreeNode* in = operandAs(2, t);
        tagXcgTreeNode* mx = operandAs(3, t);
        if (!mn || !in || !mx)
            return nullptr;
        auto copy = [](tagXcgTreeNode* n) { return CIECPOU::CopyXcgNode(n); };
        tagXcgTreeNode* low = select3(t, binary(kind::Lt, t, copy(mn), copy(mx)), copy(mn), copy(mx));
        tagXcgTreeNode* inside = select3(t, binary(kind::Lt, t, copy(in), copy(mx)), copy(in), copy(mx));
        value = select3(t, binary(kind::Lt, t, in, mn), low, inside);
    } else if (op == QLatin1String("MUX")) {
        return GetMuxTreeNode(pou, t);
    } else if (op == QLatin1String("SIZEOF")) {
        const int size = SizeOfInput(pou);
        tagXcgTreeNode* constant = size >= 0 ? CIECPOU::NewXcgTreeNode(kind::Const, vt::Int32) : nullptr;
        if (!constant)
            return nullptr;
        constant->value = quint64(quint32(size));
        value = constant;
    } else if (op == QLatin1String("ABS")) {
        value = CIECPOU::GetABSTreeNode(operand(1));
    } else if (CIECPOU::IsBasicMathOperators(op)) {
        // The run-time routine of that name in the basic-math type.
        const int m = CIECDataTypeInfo::GetXcgTypeByIECType(CIECPOU::GetBasicMathReturnType());
        if (m <= 0)
            return nullptr;
        tagXcgTreeNode* args = endCell();
        for (int i = op == QLatin1String("EXPT") ? 2 : 1; args && i >= 1; --i) {
            tagXcgTreeNode* x = operandAs(i, m);
            tagXcgTreeNode* cell = x ? CIECPOU::NewXcgTreeNode(kind::ArgCell, qint8(m)) : nullptr;
            if (!cell)
                return nullptr;
            setChild(cell, 0, x);
            setChild(cell, 1, args);
            args = cell;
        }
        value = callNode(pou, m_strText, qint8(m), args);
    }
    return value ? GetBoxVarAsgnTreeNode(target, t, value, pou) : nullptr;
}

tagXcgTreeNode* CCFCBox::GetTypeConversionTreeNode(CCFCPOU* pou, tagXcgTreeNode* target, int t)
{
    const bool trunc = m_strText.trimmed().compare(QLatin1String("TRUNC"), Qt::CaseInsensitive) == 0;
    QString from, to;
    if (trunc) {
        from = QStringLiteral("REAL");
        to = QStringLiteral("DINT");
    } else {
        SplitConversionTypes(from, to);
        from = from.toUpper();
        to = to.toUpper();
    }
    const int s = CIECDataTypeInfo::GetIECType(from);
    const int d = CIECDataTypeInfo::GetIECType(to);
    if (s < 0 || d < 0)
        return nullptr;
    const int xs = CIECDataTypeInfo::GetXcgTypeByIECType(s);
    const int xd = CIECDataTypeInfo::GetXcgTypeByIECType(d);
    tagXcgTreeNode* v = pou->GetInputRightValueTreeNodeByInputPin(GetInputPin(1));
    if (!v)
        return nullptr;
    auto isReal = [](const QString& n) { return n == QLatin1String("REAL") || n == QLatin1String("LREAL"); };
    auto is64 = [](const QString& n) {
        return n == QLatin1String("LINT") || n == QLatin1String("ULINT") || n == QLatin1String("LWORD");
    };
    const QLatin1String text("STRING");
    using vp::iec::tree::constant;
    using vp::iec::tree::systemCall;
    if (to == text && from != text) {
        // The routine writes the text into the result's buffer itself: the
        // call is the statement.
        const qint8 r = isReal(from) ? vt::Real64 : is64(from) ? vt::UInt64 : vt::UInt32;
        const char* routine = isReal(from) ? "real_to_string" : is64(from) ? "simple_to_string_64" : "simple_to_string";
        return systemCall(pou, routine, vt::Address,
                          {{r, CCFCPOU::ConvertValue(v, r)}, {vt::UInt16, constant(vt::UInt16, quint16(s))},
                           {vt::Address, target}});
    }
    tagXcgTreeNode* value = nullptr;
    if (from == text) {
        const qint8 r = isReal(to) ? vt::Real64 : is64(to) ? vt::UInt64 : vt::UInt32;
        const char* routine = isReal(to) ? "string_to_real" : is64(to) ? "string_to_simple_64" : "string_to_simple";
        value = CCFCPOU::ConvertValue(
            systemCall(pou, routine, r, {{vt::Address, v}, {vt::UInt16, constant(vt::UInt16, quint16(d))}}), xd);
    } else if (trunc) {
        value = systemCall(pou, "TRUNC", vt::Int32, {{vt::Real32, CCFCPOU::ConvertValue(v, xs)}});
    } else {
        value = CCFCPOU::ConvertValue(v, xd);
        const bool timeToDate = (from == QLatin1String("TIME") || from == QLatin1String("TOD"))
                                && (to == QLatin1String("DATE") || to == QLatin1String("DT"));
        const bool dateToTime = (from == QLatin1String("DATE") || from == QLatin1String("DT"))
                                && (to == QLatin1String("TIME") || to == QLatin1String("TOD"));
        // Dates count seconds, times milliseconds.
        if (value && (timeToDate || dateToTime))
            value = binary(dateToTime ? kind::Mul : kind::Div, value->valueType, value,
                           constant(vt::UInt32, 1000));
    }
    tagXcgTreeNode* assign = value ? CIECPOU::NewXcgTreeNode(kind::Assign, qint8(t)) : nullptr;
    if (!assign)
        return nullptr;
    setChild(assign, 0, target);
    setChild(assign, 1, value);
    return pou->ForceGuarded(m_pBoxVar->GetName(), assign);
}

tagXcgTreeNode* CCFCBox::GetMuxTreeNode(CCFCPOU* pou, int t)
{
    // K <= 0 takes IN0, K >= the last index the last input, K = k input k.
    const int m = m_inputPins.size() - 2;
    if (m < 1)
        return nullptr;
    tagXcgTreeNode* first = nullptr;
    tagXcgTreeNode* holder = nullptr;
    for (int k = 0; k < m; ++k) {
        int type = -1;
        tagXcgTreeNode* target = pou->TempVarLeftValue(m_pBoxVar, type);
        tagXcgTreeNode* assign =
            GetBoxVarAsgnTreeNode(target, t, pou->GetInputRightValueTreeNodeByInputPin(GetInputPin(k + 2)), pou);
        tagXcgTreeNode* selector = pou->GetInputRightValueTreeNodeByInputPin(GetInputPin(1));
        tagXcgTreeNode* index = CIECPOU::NewXcgTreeNode(kind::Const, vt::Int32);
        if (!assign || !selector || !index)
            return nullptr;
        index->value = quint64(quint32(k));
        const int v = selector->valueType;
        const quint8 compare = k == 0 ? kind::Le : (k == m - 1 ? kind::Ge : kind::Eq);
        tagXcgTreeNode* test = binary(compare, v, selector, CCFCPOU::ConvertValue(index, v));
        const bool last = k == m - 1;
        tagXcgTreeNode* node = test ? CIECPOU::NewXcgTreeNode(last ? kind::If : kind::IfElse, vt::None) : nullptr;
        if (!node)
            return nullptr;
        setChild(node, 0, test);
        setChild(node, 1, assign);
        if (holder)
            setChild(holder, 2, node);
        else
            first = node;
        holder = node;
    }
    return first;
}

int CCFCBox::SizeOfInput(CCFCPOU* pou)
{
    CCFCInputPin* pin = GetInputPin(1);
    CCFCLine* line = pin ? pin->GetLine() : nullptr;
    CCFCElement* source = line ? pou->GetCFCElementByID(line->GetOutputElementID()) : nullptr;
    int typeId = -1;
    QString typeName;
    CBaseDB* var = nullptr;
    if (auto* input = qobject_cast<CCFCInput*>(source)) {
        const CElementTextInfo* info = input->GetTextInfo();
        info->GetDataType(typeId, typeName);
        if (typeId == kStringType && info->GetTextType() == TextType::StringConst && info->GetInnerDataInfo())
            return info->GetInnerDataInfo()->GetDataCount() - 1;  // without its terminating zero
        var = input->GetVar();
    } else if (auto* box = qobject_cast<CCFCBox*>(source)) {
        var = box->GetVarOfOutputPin(line->GetOutputPinIndex());
        if (!var)
            return -1;
        typeId = var->GetTypeID();
        typeName = var->GetType();
    } else {
        return -1;
    }
    if (typeId == kStringType) {
        auto* text = qobject_cast<CStringDB*>(var);
        return text ? text->GetCapacity() - 1 : -1;  // the declared length
    }
    if (typeId == 9)
        return var ? CIECPOU::GetBaseDBSize(var) : -1;
    if (typeId == 11 || typeId == 24)
        return CGlobalFunc::GetTypeSize(typeName);
    unsigned size = 0;
    return CIECDataTypeInfo::GetMemorySizeOfIECType(size, typeId) ? int(size) : -1;
}
