// The code of a box: its EN/ENO framing and the calls of programs,
// function blocks and functions. A box whose code cannot be built gives
// nothing; the POU's compile then fails at the box.
#include <cfc/CFCBox.h>

#include <cfc/CCFCPOU.h>
#include <cfc/CFCPin.h>

#include <iec/ElementTextInfo.h>
#include <iec/IECDataTypeInfo.h>

#include <projdata/CBaseDB.h>
#include <projdata/VarContainers.h>
#include <sharedinfo/CGlobalFunc.h>
#include <xcg/XcgApi.h>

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
    default: return nullptr;  // operators are built by the operator code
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

tagXcgTreeNode* CCFCBox::GetFBCallTreeNode(CCFCPOU* pou)
{
    tagXcgTreeNode* inputs = nullptr;
    for (int i = 1; i < m_inputPins.size(); ++i) {
        CCFCInputPin* pin = m_inputPins.at(i);
        if (pin && pin->IsVisible() && pin->IsLinked())
            appendChain(inputs, GetFBInputAsgnTreeNode(pou, pin));
    }
    tagXcgTreeNode* address = pou->GetFBVarPointer(m_strInstanceName);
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
