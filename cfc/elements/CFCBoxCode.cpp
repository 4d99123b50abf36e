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

// Values of these types are handled by address and copied as a whole, not loaded into one typed
// node. The operator code uses the test twice: to send such inputs and results to a block copy,
// and to refuse operators that cannot give such a result.
bool isBlockType(int typeId)
{
    return typeId == kStringType || typeId == 9 || typeId == 11 || typeId == 24;
}

// Links both directions at once, because a node knows its parent as well as its children. Neither
// pointer is checked, so callers test both first. A node has room for one parent, so a tree needed
// in two places must be built again or copied before it is attached a second time.
void setChild(tagXcgTreeNode* parent, int slot, tagXcgTreeNode* child)
{
    parent->child[slot] = child;
    child->parent = parent;
}

// Statements form a doubly linked list through next and prev. The chain may hold several
// statements and goes behind the last one of head. A null chain changes nothing, and an empty head
// simply becomes the chain, which is why head is passed by reference.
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
    // Null arguments count as a failure, not as an empty list. Thus a parameter list that could
    // not be built fails the call too, and a routine without parameters must be given endCell().
    if (!symbol || !call || !routine || !arguments)
        return nullptr;
    vp::xcg::setValuePointer(routine, symbol);
    // Slot 0 of a call holds the first argument cell and slot 1 the routine's address.
    setChild(call, 0, arguments);
    setChild(call, 1, routine);
    return call;
}

// An argument list is a chain of ArgCell nodes: slot 0 holds the value, slot 1 the next cell. This
// cell of type None has neither and closes the list, so it is also the complete list of a call
// without arguments.
tagXcgTreeNode* endCell()
{
    return CIECPOU::NewXcgTreeNode(kind::ArgCell, vt::None);
}

}  // namespace

// Builds the body for the kind of box first, then frames it if EN or ENO is shown. The result is
// the head of a statement chain: EN's value is stored in m_pEnEnoVar, then the body follows, under
// a condition when EN is wired. Null means the box has no code.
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
        // GetFunCallTreeNode may register a local string buffer under the function's own name, and
        // its parameter list finds the buffer by that name. The name is dropped once the tree is
        // built, so that it does not stay registered for later boxes. This also happens when the
        // build failed.
        pou->RemoveLocalSymbol(m_strText);
        break;
    case Operator: body = GetOperatorBoxTreeNode(pou); break;
    default: return nullptr;
    }
    // Pin 0 on either side is EN and ENO, so the operands and parameters of a box start at pin 1.
    // Both pins must exist even when they are hidden.
    CCFCInputPin* en = GetInputPin(0);
    CCFCOutputPin* eno = GetOutputPin(0);
    if (!body || !en || !eno)
        return nullptr;
    // With both pins hidden nothing reads the enable value, so the body stands alone and
    // m_pEnEnoVar may be null.
    if (!en->IsVisible() && !eno->IsVisible())
        return body;
    if (!m_pEnEnoVar)
        return nullptr;
    const bool enLinked = en->IsVisible() && en->IsLinked();
    tagXcgTreeNode* value = nullptr;
    if (enLinked) {
        value = pou->GetInputRightValueTreeNodeByInputPin(en);
    } else {
        // ENO is shown but EN is hidden or open: the box always runs, and the constant TRUE is
        // stored so that ENO still has a value to deliver.
        CElementTextInfo always;
        CBaseDB* found = nullptr;
        pou->RecognizeData(QStringLiteral("TRUE"), &always, found);
        value = pou->GetRightValueByTextInfo(&always);
    }
    int type = -1;
    // TempVarLeftValue fills in type, which the assignment node and the conversion of the value
    // both need, so it has to come before them.
    tagXcgTreeNode* target = pou->TempVarLeftValue(m_pEnEnoVar, type);
    tagXcgTreeNode* assign = target && value ? CIECPOU::NewXcgTreeNode(kind::Assign, qint8(type)) : nullptr;
    tagXcgTreeNode* converted = CCFCPOU::ConvertValue(value, type);
    if (!assign || !converted)
        return nullptr;
    setChild(assign, 0, target);
    setChild(assign, 1, converted);
    if (enLinked) {
        // The condition reads the stored variable instead of evaluating EN's source a second time,
        // so the body and ENO go by the same value.
        body = CCFCPOU::Conditional(pou->TempVarValue(m_pEnEnoVar), body);
        if (!body)
            return nullptr;
    }
    // The store goes in front of the body, since the condition reads what it writes. The body may
    // be a chain itself; linking to its head keeps the rest in place.
    assign->next = body;
    body->prev = assign;
    return assign;
}

// A program takes no arguments here, so its list is the closing cell alone, and the call is a
// statement without a value.
tagXcgTreeNode* CCFCBox::GetPrgCallTreeNode(CCFCPOU* pou)
{
    return callNode(pou, m_strText, vt::None, endCell());
}

// Builds the store of one input pin into the instance. The declared member decides the form: an
// in-out receives an address, a block type is copied whole, and other types are converted and
// assigned. The pin must bear the name of a member, or there is no code for it.
tagXcgTreeNode* CCFCBox::GetFBInputAsgnTreeNode(CCFCPOU* pou, CCFCInputPin* pin)
{
    // The box's own variable comes first; the declaration recognised from the box's text is the
    // fallback.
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
        // The slot is the place in the instance that keeps the reference. It is the target of the
        // assignment, and the address of the source is the value, so the data itself is not
        // copied.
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
        // Source and target are both described as text infos here, the target by its full name
        // such as "inst.member", because the block copy works from the two descriptions and not
        // from a loaded value.
        pou->IsformulaRecognizeData(m_strInstanceName + QLatin1Char('.') + member->GetName(), &target, found);
        pou->GetInputElementTextInfoByInputPin(pin, &source);
        return pou->GetComplicatedVarAsgnTreeNode(&target, &source);
    }
    const int needed = CIECDataTypeInfo::GetXcgTypeByIECType(member->GetTypeID());
    // The value is converted to the member's declared type before the target is resolved. The
    // assignment node then takes the type reported for the target.
    tagXcgTreeNode* value = CCFCPOU::ConvertValue(pou->GetInputRightValueTreeNodeByInputPin(pin), needed);
    const QString text = m_strInstanceName + QLatin1Char('.') + pin->GetPinName();
    int type = -1;
    tagXcgTreeNode* target = value ? pou->GetLeftValueByVarText(text, type) : nullptr;
    tagXcgTreeNode* assign = target ? CIECPOU::NewXcgTreeNode(kind::Assign, qint8(type)) : nullptr;
    if (!assign)
        return nullptr;
    setChild(assign, 0, target);
    setChild(assign, 1, value);
    // The guard is asked for under the full name "instance.pin", the same text that was resolved
    // as the target.
    return pou->ForceGuarded(text, assign);
}

tagXcgTreeNode* CCFCBox::GetFBInputsAsgnTreeNode(CCFCPOU* pou)
{
    // Hidden and open inputs keep the instance's previous values.
    tagXcgTreeNode* inputs = nullptr;
    // Starts at 1 because pin 0 is EN, which GenerateXcgNode deals with.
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

// A function block call is a chain: first the stores into the instance's inputs, then the call
// with the instance's address as its single argument. The stores must come first because the block
// reads its inputs from the instance.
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
    // Without a wired input the list is still null, and the call becomes the head of the chain.
    appendChain(inputs, call);
    return inputs;
}

// Builds the argument cells in the order inputs, in-outs, outputs, then the buffer of a STRING
// result, then the closing cell. Any argument that cannot be built makes the whole list null. The
// scratch variables for outputs need declarations, which are returned through declarations for the
// caller to place before the call.
tagXcgTreeNode* CCFCBox::GetFunParameterTreeNode(CCFCPOU* pou, tagXcgTreeNode** declarations)
{
    CPOU* callee = CGlobalFunc::GetPOU(m_strText);
    CLocalVarContainer* vars = callee ? callee->GetLocalVarContainer() : nullptr;
    if (!vars)
        return nullptr;
    QList<tagXcgTreeNode*> cells;
    // The cell is left without a successor here; slot 1 is filled when the list is joined at the
    // end. A null value gives a null cell, so one check per argument covers both.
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
    // The index runs on from the inputs into the in-outs, so the pins must stand in the order of
    // the declarations. With two inputs and one in-out, pins 1 and 2 feed the inputs and pin 3 the
    // in-out.
    int pinIndex = 1;
    for (CBaseDB* input : qAsConst(vars->m_inputs)) {
        CCFCInputPin* pin = GetInputPin(pinIndex++);
        // The list gives the order and the map is keyed by upper-case name. A parameter that is in
        // the list but not in the map fails the call.
        if (!input || !pin || !vars->m_inputMap.contains(input->GetName().toUpper()))
            return nullptr;
        tagXcgTreeNode* cell = nullptr;
        if (CIECDataTypeInfo::IsSimpleType(input->GetTypeID())) {
            const int type = CIECDataTypeInfo::GetXcgTypeByIECType(input->GetTypeID());
            // Simple inputs go by value in their declared type; the others go by address, as an
            // in-out does.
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
    // The function writes its outputs through their addresses; the box
    // shows none of them, so each gets a scratch variable of its own.
    for (CBaseDB* output : qAsConst(vars->m_outputs)) {
        tagXcgSymbol* scratch = output ? pou->GetFunTempSymbol(output) : nullptr;
        tagXcgTreeNode* declaration = scratch ? CIECPOU::NewXcgTreeNode(kind::LocalDecl, vt::None) : nullptr;
        tagXcgTreeNode* address = declaration ? CIECPOU::NewXcgTreeNode(kind::LocalAddr, vt::Address) : nullptr;
        tagXcgTreeNode* cell = address ? cellOf(vt::Address, address) : nullptr;
        if (!cell)
            return nullptr;
        // Declaration and address must name the same symbol: the first makes the variable exist,
        // the second tells the function where to write.
        vp::xcg::setValuePointer(declaration, scratch);
        vp::xcg::setValuePointer(address, scratch);
        if (declarations)
            appendChain(*declarations, declaration);
        cells << cell;
    }
    if (CStringDB::IsStringType(GetFunctionReturnType(), true)) {
        tagXcgSymbol* buffer = nullptr;
        // The buffer is found under the function's name, where GetFunCallTreeNode registered it
        // before asking for the parameters. In the other order the lookup would find no buffer and
        // the call would fail.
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
    // Joined from the back, so that each cell can point to a finished rest. Cells A and B give B
    // followed by the closing cell, then A followed by B, and A is returned.
    for (int i = cells.size() - 1; i >= 0; --i) {
        setChild(cells[i], 1, list);
        list = cells[i];
    }
    return list;
}

// Builds the call and the store of its result in the box's variable. A STRING function gets a
// local buffer as an extra argument and the call yields an address, from which the text is copied;
// other results are assigned directly. The declarations come first in the returned chain.
tagXcgTreeNode* CCFCBox::GetFunCallTreeNode(CCFCPOU* pou)
{
    const QString returnType = GetFunctionReturnType();
    const bool isString = CStringDB::IsStringType(returnType, true);
    tagXcgTreeNode* buffer = nullptr;
    if (isString) {
        // Must run before GetFunParameterTreeNode, which looks this buffer up by name.
        buffer = pou->CreateStringLocalTreeNode(returnType, m_strText);
        if (!buffer)
            return nullptr;
    }
    if (!m_pBoxVar)
        return nullptr;
    int type = -1;
    tagXcgTreeNode* target = pou->TempVarLeftValue(m_pBoxVar, type);
    tagXcgTreeNode* scratch = nullptr;
    // scratch is filled while the parameter list is built, so it may be read only after this
    // statement.
    tagXcgTreeNode* call = target ? callNode(pou, m_strText, isString ? vt::Address : qint8(type),
                                             GetFunParameterTreeNode(pou, &scratch))
                                  : nullptr;
    if (!call)
        return nullptr;
    tagXcgTreeNode* statement = nullptr;
    if (isString) {
        auto* text = qobject_cast<CStringDB*>(m_pBoxVar);
        // The capacity of the receiving variable is passed along, not that of the function's
        // buffer, since the two may be declared with different lengths.
        statement = text ? pou->CreateStringAssignTreeNode(target, call, text->GetCapacity()) : nullptr;
    } else {
        statement = CIECPOU::NewXcgTreeNode(kind::Assign, qint8(type));
        if (statement) {
            setChild(statement, 0, target);
            setChild(statement, 1, call);
        }
    }
    // The guard is given the storing statement alone. The declarations are added afterwards and
    // stay outside it.
    statement = statement ? pou->ForceGuarded(m_pBoxVar->GetName(), statement) : nullptr;
    if (!statement)
        return nullptr;
    // The buffer and the scratch outputs are declared before the call.
    tagXcgTreeNode* chain = buffer;
    appendChain(chain, scratch);
    appendChain(chain, statement);
    return chain;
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

// IF condition THEN whenTrue ELSE whenFalse (no else part when it is null).
tagXcgTreeNode* ifElse(tagXcgTreeNode* condition, tagXcgTreeNode* whenTrue, tagXcgTreeNode* whenFalse)
{
    tagXcgTreeNode* node = condition && whenTrue ? CIECPOU::NewXcgTreeNode(kind::IfElse, vt::None) : nullptr;
    if (!node)
        return nullptr;
    setChild(node, 0, condition);
    setChild(node, 1, whenTrue);
    if (whenFalse)
        setChild(node, 2, whenFalse);
    return node;
}

// The node kind of the operator named like the box (any case); 0 for none.
quint8 kindNamed(const QString& text, std::initializer_list<std::pair<const char*, quint8>> table)
{
    const QString op = text.trimmed();
    for (const auto& entry : table)
        if (op.compare(QLatin1String(entry.first), Qt::CaseInsensitive) == 0)
            return entry.second;
    return 0;
}

// These types take the logical node kinds; the others take the bitwise ones. NOT of a BOOL is a
// truth value, while NOT of a WORD flips each of its 16 bits.
bool logical(int t)
{
    return t == vt::Bool || t == vt::Bit;
}

}  // namespace

// Gives the place where the box's result is stored and sets t to its value type. A type of 0 or
// below counts as a failure. Code that stores in several branches calls this once per branch,
// because a node can hang under one parent only.
tagXcgTreeNode* CCFCBox::ResultLeftValue(CCFCPOU* pou, int& t)
{
    t = -1;
    tagXcgTreeNode* target = pou && m_pBoxVar ? pou->TempVarLeftValue(m_pBoxVar, t) : nullptr;
    return target && t > 0 ? target : nullptr;
}

// Reads what feeds the given pin, counted from 1 for the first operand. Callers that need an
// operand twice either call this again or copy the tree.
tagXcgTreeNode* CCFCBox::Operand(CCFCPOU* pou, int pin)
{
    return pou->GetInputRightValueTreeNodeByInputPin(GetInputPin(pin));
}

// Chooses the builder by the operator's name, in any case and with surrounding blanks ignored. An
// operator that belongs to no group gives null.
tagXcgTreeNode* CCFCBox::GetOperatorBoxTreeNode(CCFCPOU* pou)
{
    if (!pou || !m_pBoxVar)
        return nullptr;
    const QString op = m_strText.trimmed().toUpper();
    // Conversions, MOVE, SIZEOF, ADR and VAL are tested before the check for block results, since
    // a conversion to STRING, a MOVE or a VAL may rightly have one.
    if (CIECPOU::IsTypeConversionOperator(op))
        return GetTypeConversionTreeNode(pou);
    if (op == QLatin1String("MOVE"))
        return GetMoveTreeNode(pou);
    if (op == QLatin1String("SIZEOF"))
        return GetSizeOfTreeNode(pou);
    if (op == QLatin1String("ADR"))
        return GetAdrTreeNode(pou);
    if (op == QLatin1String("VAL"))
        return GetValTreeNode(pou);
    // No other operator gives a block (STRING, array, structure).
    if (isBlockType(m_pBoxVar->GetTypeID()))
        return nullptr;
    if (CIECPOU::IsArithmeticOperators(op))
        return GetArithmeticTreeNode(pou);
    if (CIECPOU::IsLogicOperators(op))
        return GetLogicTreeNode(pou);
    if (CIECPOU::IsBitShiftOperators(op))
        return GetBitShiftTreeNode(pou);
    if (CIECPOU::IsComparisionOperators(op))
        return GetComparisonTreeNode(pou);
    if (CIECPOU::IsSelectionOperators(op))
        return GetSelectionTreeNode(pou);
    if (CIECPOU::IsBasicMathOperators(op))
        return GetBasicMathTreeNode(pou);
    return nullptr;
}

tagXcgTreeNode* CCFCBox::GetArithmeticTreeNode(CCFCPOU* pou)
{
    const QString op = m_strText.trimmed().toUpper();
    if (op == QLatin1String("ADD") || op == QLatin1String("SUB") || op == QLatin1String("MUL"))
        return GetAddSubMulTreeNode(pou);
    if (op == QLatin1String("DIV") || op == QLatin1String("MOD"))
        return GetDivModTreeNode(pou);
    return nullptr;
}

// There are three forms: a POINTER plus integers, a POINTER minus a number, and plain arithmetic
// in the result's type. Inputs beyond the second are folded from the left, so SUB of 10, 3 and 2
// is (10 - 3) - 2 = 5.
tagXcgTreeNode* CCFCBox::GetAddSubMulTreeNode(CCFCPOU* pou)
{
    int t = -1;
    tagXcgTreeNode* target = ResultLeftValue(pou, t);
    if (!target)
        return nullptr;
    const QString op = m_strText.trimmed().toUpper();
    const int last = m_inputPins.size() - 1;
    const int pointerKind = GetPointerArithmeticKind(pou);
    tagXcgTreeNode* value = nullptr;
    if (pointerKind == PointerPlusNumbers) {
        // The POINTER moved by the integers, in bytes; a BOOL counts as a byte.
        int pointerPin = -1;
        // The POINTER may be on any pin; the first operand of address type is taken as the base
        // and the others are offsets.
        for (int i = 1; i <= last && pointerPin < 0; ++i) {
            tagXcgTreeNode* o = Operand(pou, i);
            if (o && o->valueType == vt::Address)
                pointerPin = i;
        }
        tagXcgTreeNode* top = pointerPin > 0 ? CIECPOU::NewXcgTreeNode(kind::AddrAdd, vt::Address) : nullptr;
        tagXcgTreeNode* pointer = top ? Operand(pou, pointerPin) : nullptr;
        if (!pointer)
            return nullptr;
        setChild(top, 0, pointer);
        for (int i = 1; i <= last; ++i) {
            if (i == pointerPin)
                continue;
            tagXcgTreeNode* o = Operand(pou, i);
            if (o && o->valueType == vt::Bool)
                o = CCFCPOU::ConvertValue(o, vt::UInt8);
            if (!o)
                return nullptr;
            // The first integer fills the free slot of the base node, and each further one wraps
            // what exists in a new node. ADD of 4, p and 2 becomes (p + 4) + 2, with the pointer
            // innermost on the left.
            if (top->child[1]) {
                tagXcgTreeNode* above = CIECPOU::NewXcgTreeNode(kind::AddrAdd, vt::Address);
                if (!above)
                    return nullptr;
                setChild(above, 0, top);
                top = above;
            }
            setChild(top, 1, o);
        }
        return GetBoxVarAsgnTreeNode(target, vt::Address, top, pou);
    }
    tagXcgTreeNode* first = Operand(pou, 1);
    tagXcgTreeNode* left = CCFCPOU::ConvertValue(first, t);
    tagXcgTreeNode* right = Operand(pou, 2);
    if (pointerKind == PointerMinusNumber) {
        // The integer moves the POINTER as it is; a BOOL counts as a byte.
        if (right && right->valueType == vt::Bool)
            right = CCFCPOU::ConvertValue(right, vt::UInt8);
    } else {
        // Plain operands are brought to the result's type before the operation, so the calculation
        // itself runs in that type.
        right = CCFCPOU::ConvertValue(right, t);
    }
    quint8 k = kind::Mul;
    if (op == QLatin1String("ADD"))
        k = kind::Add;
    else if (op == QLatin1String("SUB"))
        k = t == vt::Address && first && first->valueType == vt::Address ? kind::AddrSub : kind::Sub;
    value = binary(k, t, left, right);
    for (int i = 3; value && i <= last; ++i)
        value = binary(k, t, value, CCFCPOU::ConvertValue(Operand(pou, i), t));
    return value ? GetBoxVarAsgnTreeNode(target, t, value, pou) : nullptr;
}

// Builds the division and, if divide-by-zero protection is on, places it in the else part of a
// test of the divisor. The unprotected form is the plain assignment.
tagXcgTreeNode* CCFCBox::GetDivModTreeNode(CCFCPOU* pou)
{
    int t = -1;
    tagXcgTreeNode* target = ResultLeftValue(pou, t);
    if (!target)
        return nullptr;
    const quint8 k = m_strText.trimmed().compare(QLatin1String("DIV"), Qt::CaseInsensitive) == 0 ? kind::Div : kind::Mod;
    tagXcgTreeNode* left = CCFCPOU::ConvertValue(Operand(pou, 1), t);
    tagXcgTreeNode* divisor = Operand(pou, 2);
    tagXcgTreeNode* quotient = binary(k, t, left, CCFCPOU::ConvertValue(divisor, t));
    tagXcgTreeNode* assign = quotient ? CIECPOU::NewXcgTreeNode(kind::Assign, qint8(t)) : nullptr;
    if (!assign)
        return nullptr;
    setChild(assign, 0, target);
    setChild(assign, 1, quotient);
    if (!CIECPOU::NeedProtectDivideZero())
        return pou->ForceGuarded(m_pBoxVar->GetName(), assign);
    // A zero divisor stores the left operand plus the routine's value
    // instead of dividing; the divisor is tested as it is read.
    tagXcgTreeNode* zero = CIECPOU::GetEqual0LogicTreeNode(CIECPOU::GetTreeNodeCopy(divisor));
    // With protection on, the routine's symbol must exist; otherwise the box gives no code at all.
    tagXcgSymbol* fault = pou->LookupXcgSymbol(QStringLiteral("Divide_By_0"));
    tagXcgTreeNode* call = zero && fault ? CIECPOU::NewXcgTreeNode(kind::Call, vt::UInt8) : nullptr;
    tagXcgTreeNode* routine = call ? CIECPOU::NewXcgTreeNode(kind::GlobalAddr, vt::Address) : nullptr;
    tagXcgTreeNode* args = routine ? endCell() : nullptr;
    if (!args)
        return nullptr;
    vp::xcg::setValuePointer(routine, fault);
    setChild(call, 0, args);
    setChild(call, 1, routine);
    // The left operand is copied for the same reason: the original belongs to the quotient. With a
    // left operand of 10 and a routine that returns 0, the result is 10.
    tagXcgTreeNode* sum = binary(kind::Add, t, CIECPOU::GetTreeNodeCopy(left), CCFCPOU::ConvertValue(call, t));
    tagXcgTreeNode* instead = sum ? CIECPOU::NewXcgTreeNode(kind::Assign, qint8(t)) : nullptr;
    tagXcgTreeNode* to = instead ? CIECPOU::GetTreeNodeCopy(target) : nullptr;
    if (!to)
        return nullptr;
    setChild(instead, 0, to);
    setChild(instead, 1, sum);
    tagXcgTreeNode* whenZero = pou->ForceGuarded(m_pBoxVar->GetName(), instead);
    // Each branch is guarded by itself, so that the test of the divisor stays outside the guards.
    // The plain assignment serves as the pattern for the copy used here.
    tagXcgTreeNode* otherwise = pou->ForceGuarded(m_pBoxVar->GetName(), CIECPOU::GetTreeNodeCopy(assign));
    return whenZero && otherwise ? ifElse(zero, whenZero, otherwise) : nullptr;
}

tagXcgTreeNode* CCFCBox::GetLogicTreeNode(CCFCPOU* pou)
{
    int t = -1;
    tagXcgTreeNode* target = ResultLeftValue(pou, t);
    if (!target)
        return nullptr;
    const QString op = m_strText.trimmed().toUpper();
    const int last = m_inputPins.size() - 1;
    tagXcgTreeNode* x = CCFCPOU::ConvertValue(Operand(pou, 1), t);
    tagXcgTreeNode* value = nullptr;
    if (op == QLatin1String("NOT")) {
        value = x ? CIECPOU::NewXcgTreeNode(logical(t) ? kind::LogicNot : kind::BitNot, qint8(t)) : nullptr;
        if (value)
            setChild(value, 0, x);
    } else if (op == QLatin1String("AND") || op == QLatin1String("OR") || op == QLatin1String("XOR")) {
        const int index = op == QLatin1String("AND") ? 0 : op == QLatin1String("OR") ? 1 : 2;
        // Relies on AND, OR and XOR having consecutive node kinds in this order, in the logical
        // group as well as in the bitwise one. Changing the order of those constants would
        // silently choose another operator.
        const quint8 k = quint8((logical(t) ? kind::LogicAnd : kind::BitAnd) + index);
        value = binary(k, t, x, CCFCPOU::ConvertValue(Operand(pou, 2), t));
        // Further inputs are folded from the left, each converted to the result's type first.
        for (int i = 3; value && i <= last; ++i)
            value = binary(k, t, value, CCFCPOU::ConvertValue(Operand(pou, i), t));
    }
    return value ? GetBoxVarAsgnTreeNode(target, t, value, pou) : nullptr;
}

tagXcgTreeNode* CCFCBox::GetBitShiftTreeNode(CCFCPOU* pou)
{
    int t = -1;
    tagXcgTreeNode* target = ResultLeftValue(pou, t);
    if (!target)
        return nullptr;
    const quint8 k = kindNamed(m_strText,
                               {{"SHL", kind::Shl}, {"SHR", kind::Shr}, {"ROL", kind::Rol}, {"ROR", kind::Ror}});
    if (!k)
        return nullptr;
    // The value is shifted in the result's type, whereas the count is always a 32-bit integer,
    // whatever type feeds the second pin.
    tagXcgTreeNode* value = binary(k, t, CCFCPOU::ConvertValue(Operand(pou, 1), t),
                                   CCFCPOU::ConvertValue(Operand(pou, 2), vt::Int32));
    return value ? GetBoxVarAsgnTreeNode(target, t, value, pou) : nullptr;
}

tagXcgTreeNode* CCFCBox::GetComparisonTreeNode(CCFCPOU* pou)
{
    const quint8 k = kindNamed(m_strText, {{"GT", kind::Gt}, {"LT", kind::Lt}, {"GE", kind::Ge}, {"LE", kind::Le},
                                           {"EQ", kind::Eq}, {"NE", kind::Ne}});
    if (!k)
        return nullptr;
    int t = -1;
    tagXcgTreeNode* target = ResultLeftValue(pou, t);
    tagXcgTreeNode* a = target ? Operand(pou, 1) : nullptr;
    tagXcgTreeNode* b = a ? Operand(pou, 2) : nullptr;
    if (!b)
        return nullptr;
    // The operands decide the type of the comparison, not the box's result, which is just the
    // truth value. A negative answer means that the two have no common numeric type.
    int c = CIECDataTypeInfo::GetMaxPriorityXcgTypeBetweenTwoXcgTypes(a->valueType, b->valueType);
    tagXcgTreeNode* compare = nullptr;
    if (c < 0) {
        // STRING values travel as their addresses: compared by the
        // run-time routine, whose sign says the order.
        if (a->valueType != vt::Address || b->valueType != vt::Address)
            return nullptr;
        // The routine's result is compared with 0 by the box's own operator: GT holds when the
        // result is above 0, EQ when it is 0. All six operators therefore share one routine.
        compare = binary(k, vt::Int16,
                         vp::iec::tree::systemCall(pou, "sysStrCmp", vt::Int16, {{vt::Address, a}, {vt::Address, b}}),
                         vp::iec::tree::constant(vt::Int16, 0));
    } else {
        // The target decides which unsigned type is widened: 32-bit values go to the basic-math
        // type on targets with LREAL, 16-bit values to a signed 32-bit integer on the one without.
        const bool target2 = CAppGlobalFunc::GetCompileTarget() == vp::CompileTarget::PPCNoLReal;
        if (c == vt::UInt32 && !target2)
            c = CIECDataTypeInfo::GetXcgTypeByIECType(CIECPOU::GetBasicMathReturnType());
        else if (c == vt::UInt16 && target2)
            c = vt::Int32;
        compare = binary(k, c, CCFCPOU::ConvertValue(a, c), CCFCPOU::ConvertValue(b, c));
    }
    // The compare node carries the type of its operands, not that of a truth value. It is assigned
    // as it stands, without the conversion that GetBoxVarAsgnTreeNode would apply.
    tagXcgTreeNode* assign = compare ? CIECPOU::NewXcgTreeNode(kind::Assign, qint8(t)) : nullptr;
    if (!assign)
        return nullptr;
    setChild(assign, 0, target);
    setChild(assign, 1, compare);
    return pou->ForceGuarded(m_pBoxVar->GetName(), assign);
}

// ABS is built as a node of its own. The other functions become calls of the routine named like
// the box, with arguments and result in the basic-math type; the result is converted when it is
// stored.
tagXcgTreeNode* CCFCBox::GetBasicMathTreeNode(CCFCPOU* pou)
{
    tagXcgTreeNode* x = Operand(pou, 1);
    int t = -1;
    tagXcgTreeNode* target = ResultLeftValue(pou, t);
    if (!target || !x)
        return nullptr;
    if (m_strText.trimmed().compare(QLatin1String("ABS"), Qt::CaseInsensitive) == 0)
        return GetBoxVarAsgnTreeNode(target, t, CIECPOU::GetABSTreeNode(x), pou);
    // The run-time routine of that name in the basic-math type.
    const int m = CIECDataTypeInfo::GetXcgTypeByIECType(CIECPOU::GetBasicMathReturnType());
    if (m <= 0)
        return nullptr;
    const bool expt = m_strText.trimmed().compare(QLatin1String("EXPT"), Qt::CaseInsensitive) == 0;
    tagXcgTreeNode* args = endCell();
    // Built from the last argument to the first, so that the list reads in pin order. For EXPT the
    // cell of pin 2 is made first, then the cell of pin 1 is put before it. The other functions
    // take one argument.
    for (int i = expt ? 2 : 1; args && i >= 1; --i) {
        tagXcgTreeNode* value = CCFCPOU::ConvertValue(i == 1 ? x : Operand(pou, i), m);
        tagXcgTreeNode* cell = value ? CIECPOU::NewXcgTreeNode(kind::ArgCell, qint8(m)) : nullptr;
        if (!cell)
            return nullptr;
        setChild(cell, 0, value);
        setChild(cell, 1, args);
        args = cell;
    }
    tagXcgTreeNode* call = callNode(pou, m_strText, qint8(m), args);
    return call ? GetBoxVarAsgnTreeNode(target, t, call, pou) : nullptr;
}

// The common end of most operators: converts the value to t, stores it in target and applies the
// guard for the box's variable. t is the type of the store and need not be the result's own, which
// ADR uses to store an address.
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

// --- selection and data movement ------------------------------------------------------

int CCFCBox::SelectionCompareType(int normal) const
{
    // Unsigned 32-bit values compare in the basic-math type, WORDs on the
    // target without LREAL in DINT.
    const int id = m_pBoxVar ? m_pBoxVar->GetTypeID() : -1;
    const bool target2 = CAppGlobalFunc::GetCompileTarget() == vp::CompileTarget::PPCNoLReal;
    if ((id == 5 || id == 17) && !target2)
        return vt::Real64;
    if ((id == 3 || id == 16) && target2)
        return vt::Int32;
    return normal;
}

tagXcgTreeNode* CCFCBox::GetSelectionTreeNode(CCFCPOU* pou)
{
    const QString op = m_strText.trimmed().toUpper();
    if (op == QLatin1String("SEL"))
        return GetSelTreeNode(pou);
    if (op == QLatin1String("MAX"))
        return GetMaxTreeNode(pou);
    if (op == QLatin1String("MIN"))
        return GetMinTreeNode(pou);
    if (op == QLatin1String("LIMIT"))
        return GetLimitTreeNode(pou);
    if (op == QLatin1String("MUX"))
        return GetMuxTreeNode(pou);
    return nullptr;
}

tagXcgTreeNode* CCFCBox::GetSelTreeNode(CCFCPOU* pou)
{
    // G ? IN1 : IN0, G as it is read.
    int t = -1;
    tagXcgTreeNode* target0 = ResultLeftValue(pou, t);
    tagXcgTreeNode* g = target0 ? Operand(pou, 1) : nullptr;
    tagXcgTreeNode* in0 = g ? GetBoxVarAsgnTreeNode(target0, t, Operand(pou, 2), pou) : nullptr;
    // The second target is a separate tree for the other branch. Its type t1 is not used, since
    // both branches store into the same variable with type t.
    int t1 = -1;
    tagXcgTreeNode* target1 = in0 ? ResultLeftValue(pou, t1) : nullptr;
    tagXcgTreeNode* in1 = target1 ? GetBoxVarAsgnTreeNode(target1, t, Operand(pou, 3), pou) : nullptr;
    // A true G runs the store of pin 3, a false G the store of pin 2. Just the chosen input is
    // evaluated, since each read sits inside its own branch.
    return in1 ? ifElse(g, in1, in0) : nullptr;
}

tagXcgTreeNode* CCFCBox::GetMaxTreeNode(CCFCPOU* pou)
{
    return MaxMinTreeNode(pou, kind::Gt);
}

tagXcgTreeNode* CCFCBox::GetMinTreeNode(CCFCPOU* pou)
{
    return MaxMinTreeNode(pou, kind::Lt);
}

// MAX and MIN differ only in the comparison passed in. The result variable itself holds the best
// value so far, so the statements must run in pin order. For MAX of 3, 7 and 5, 3 is stored, 7 > 3
// replaces it, and 5 > 7 leaves 7.
tagXcgTreeNode* CCFCBox::MaxMinTreeNode(CCFCPOU* pou, quint8 compare)
{
    // The first input, then each further one that beats the result so far.
    int t = -1;
    tagXcgTreeNode* target = ResultLeftValue(pou, t);
    if (!target)
        return nullptr;
    const int ct = SelectionCompareType(t);
    const int last = m_inputPins.size() - 1;
    tagXcgTreeNode* chain = GetBoxVarAsgnTreeNode(target, t, Operand(pou, 1), pou);
    if (!chain)
        return nullptr;
    for (int i = 2; i <= last; ++i) {
        int ignored = -1;
        tagXcgTreeNode* to = ResultLeftValue(pou, ignored);
        tagXcgTreeNode* assign = to ? GetBoxVarAsgnTreeNode(to, t, Operand(pou, i), pou) : nullptr;
        tagXcgTreeNode* from = assign ? ResultLeftValue(pou, ignored) : nullptr;
        // The left value is an address, so a read node is needed to compare with the stored
        // result. The comparison is strict: an equal input does not store again.
        tagXcgTreeNode* read = from ? CIECPOU::NewXcgTreeNode(kind::MemRead, qint8(t)) : nullptr;
        if (!read)
            return nullptr;
        setChild(read, 0, from);
        tagXcgTreeNode* test = binary(compare, ct, CCFCPOU::ConvertValue(Operand(pou, i), ct),
                                      CCFCPOU::ConvertValue(read, ct));
        tagXcgTreeNode* conditional = CCFCPOU::Conditional(test, assign);
        if (!conditional)
            return nullptr;
        appendChain(chain, conditional);
    }
    return chain;
}

// Both limits and the input are compared in one common type, then one of three prepared stores is
// chosen. With MN 10, MX 5 and IN 7, IN is below MN, MN is not below MX, and the result is 5.
tagXcgTreeNode* CCFCBox::GetLimitTreeNode(CCFCPOU* pou)
{
    // IN < MN ? (MN < MX ? MN : MX) : (IN < MX ? IN : MX): MN above MX gives MX.
    int t = -1;
    // Called just to learn t and to fail early; each store fetches a target of its own.
    if (!ResultLeftValue(pou, t))
        return nullptr;
    tagXcgTreeNode* in = Operand(pou, 2);
    tagXcgTreeNode* mn = in ? Operand(pou, 1) : nullptr;
    tagXcgTreeNode* mx = mn ? Operand(pou, 3) : nullptr;
    if (!mx)
        return nullptr;
    // d is the common type of the limits, the input and the result, in which the values are taken
    // over. c may be wider and serves the comparisons alone.
    int d = CIECDataTypeInfo::GetMaxPriorityXcgTypeBetweenTwoXcgTypes(mn->valueType, mx->valueType);
    d = CIECDataTypeInfo::GetMaxPriorityXcgTypeBetweenTwoXcgTypes(d, in->valueType);
    d = CIECDataTypeInfo::GetMaxPriorityXcgTypeBetweenTwoXcgTypes(d, t);
    if (d < 0)
        return nullptr;
    const int c = SelectionCompareType(d);
    auto stored = [&](int pin) -> tagXcgTreeNode* {
        int ignored = -1;
        tagXcgTreeNode* to = ResultLeftValue(pou, ignored);
        return to ? GetBoxVarAsgnTreeNode(to, t, CCFCPOU::ConvertValue(Operand(pou, pin), d), pou) : nullptr;
    };
    auto copy = [](tagXcgTreeNode* n) { return CIECPOU::GetTreeNodeCopy(n); };
    in = CCFCPOU::ConvertValue(in, c);
    mn = CCFCPOU::ConvertValue(mn, c);
    mx = CCFCPOU::ConvertValue(mx, c);
    tagXcgTreeNode* storeMn = stored(1);
    tagXcgTreeNode* storeIn = stored(2);
    tagXcgTreeNode* storeMx = stored(3);
    if (!in || !mn || !mx || !storeMn || !storeIn || !storeMx)
        return nullptr;
    // The tests inside the branches use copies of the operands, because the outer test takes the
    // originals of IN and MN. The store of MX occurs in both branches and is therefore copied as
    // well.
    tagXcgTreeNode* low = ifElse(binary(kind::Lt, c, copy(mn), copy(mx)), storeMn, storeMx);
    tagXcgTreeNode* again = copy(storeMx);
    tagXcgTreeNode* inside = again ? ifElse(binary(kind::Lt, c, copy(in), copy(mx)), storeIn, again) : nullptr;
    return low && inside ? ifElse(binary(kind::Lt, c, in, mn), low, inside) : nullptr;
}

// Builds a chain of IF and ELSE IF statements, one for each selectable input. With three inputs, K
// <= 0 takes pin 2, K = 1 takes pin 3 and K >= 2 takes pin 4.
tagXcgTreeNode* CCFCBox::GetMuxTreeNode(CCFCPOU* pou)
{
    // K <= 0 takes IN0, K >= the last index the last input, K = k input k.
    int t = -1;
    if (!ResultLeftValue(pou, t))
        return nullptr;
    // Pin 0 is EN and pin 1 is K, so the selectable inputs begin at pin 2 and number two fewer
    // than the pins.
    const int m = m_inputPins.size() - 2;
    if (m < 1)
        return nullptr;
    tagXcgTreeNode* first = nullptr;
    tagXcgTreeNode* holder = nullptr;
    for (int k = 0; k < m; ++k) {
        int ignored = -1;
        tagXcgTreeNode* target = ResultLeftValue(pou, ignored);
        tagXcgTreeNode* assign = target ? GetBoxVarAsgnTreeNode(target, t, Operand(pou, k + 2), pou) : nullptr;
        tagXcgTreeNode* selector = Operand(pou, 1);
        tagXcgTreeNode* index = CIECPOU::NewXcgTreeNode(kind::Const, vt::Int32);
        if (!assign || !selector || !index)
            return nullptr;
        index->value = quint64(quint32(k));
        // The index is converted to the selector's type and not the reverse, so K is compared just
        // as it is read.
        const int v = selector->valueType;
        const quint8 compare = k == 0 ? kind::Le : (k == m - 1 ? kind::Ge : kind::Eq);
        tagXcgTreeNode* node = ifElse(binary(compare, v, selector, CCFCPOU::ConvertValue(index, v)), assign, nullptr);
        if (!node)
            return nullptr;
        // The next test becomes the false part of the one before it, so that at most one input is
        // evaluated and stored.
        if (holder)
            setChild(holder, 2, node);
        else
            first = node;
        holder = node;
    }
    return first;
}

tagXcgTreeNode* CCFCBox::GetMoveTreeNode(CCFCPOU* pou)
{
    int t = -1;
    tagXcgTreeNode* target = GetInputPin(1) ? ResultLeftValue(pou, t) : nullptr;
    if (!target)
        return nullptr;
    // A block input is fetched as an address, which is what the copy takes as its source; a simple
    // input is loaded as a value.
    if (isBlockType(m_pBoxVar->GetTypeID()))
        return BlockCopyInto(pou, target, pou->GetInputLeftValueTreeNodeByInputPin(GetInputPin(1)));
    const int xt = CIECDataTypeInfo::GetXcgTypeByIECType(m_pBoxVar->GetTypeID());
    // The value goes to the declared type of the result first, and GetBoxVarAsgnTreeNode then
    // brings it to the type of the store. If the declared type has no value type, the first step
    // uses t as well.
    tagXcgTreeNode* value = CCFCPOU::ConvertValue(Operand(pou, 1), xt > 0 ? xt : t);
    return value ? GetBoxVarAsgnTreeNode(target, t, value, pou) : nullptr;
}

// The size is worked out while the code is generated and stored as a constant; the input is not
// evaluated at run time. A size of 0 is accepted, and a negative one means unknown and gives no
// code.
tagXcgTreeNode* CCFCBox::GetSizeOfTreeNode(CCFCPOU* pou)
{
    int t = -1;
    tagXcgTreeNode* target = ResultLeftValue(pou, t);
    const int size = target ? SizeOfInput(pou) : -1;
    tagXcgTreeNode* constant = size >= 0 ? CIECPOU::NewXcgTreeNode(kind::Const, vt::Int32) : nullptr;
    if (!constant)
        return nullptr;
    constant->value = quint64(quint32(size));
    return GetBoxVarAsgnTreeNode(target, t, constant, pou);
}

tagXcgTreeNode* CCFCBox::GetAdrTreeNode(CCFCPOU* pou)
{
    // The address is assigned as an address whatever the result's type.
    int t = -1;
    tagXcgTreeNode* target = GetInputPin(1) ? ResultLeftValue(pou, t) : nullptr;
    tagXcgTreeNode* address = target ? pou->GetInputLeftValueTreeNodeByInputPin(GetInputPin(1)) : nullptr;
    return address ? GetBoxVarAsgnTreeNode(target, vt::Address, address, pou) : nullptr;
}

tagXcgTreeNode* CCFCBox::GetValTreeNode(CCFCPOU* pou)
{
    // The data the pointer designates, copied whole into the result.
    int t = -1;
    tagXcgTreeNode* target = GetInputPin(1) ? ResultLeftValue(pou, t) : nullptr;
    // The value read from the pin is itself the address of the source. MOVE differs here: it takes
    // the address of its input.
    return target ? BlockCopyInto(pou, target, Operand(pou, 1)) : nullptr;
}

tagXcgTreeNode* CCFCBox::BlockCopyInto(CCFCPOU* pou, tagXcgTreeNode* target, tagXcgTreeNode* from)
{
    // A copy that cannot be built is an empty statement, so that the EN/ENO
    // framing still applies.
    if (!from)
        return nullptr;
    tagXcgTreeNode* copy =
        pou->CreateComplicatedVarAsgnTreeNode(m_pBoxVar, from, target, pou->CanBeForced(m_pBoxVar->GetName()));
    return copy ? copy : CIECPOU::NewXcgTreeNode(kind::Empty, vt::None);
}

// Splits the operator's name into source and target type and chooses one of four ways: number to
// text, text to number, TRUNC, or a plain conversion with rescaling between times and dates. Both
// names must be known types.
tagXcgTreeNode* CCFCBox::GetTypeConversionTreeNode(CCFCPOU* pou)
{
    int t = -1;
    tagXcgTreeNode* target = ResultLeftValue(pou, t);
    if (!target)
        return nullptr;
    const bool trunc = m_strText.trimmed().compare(QLatin1String("TRUNC"), Qt::CaseInsensitive) == 0;
    QString from, to;
    // TRUNC does not name its types, so REAL to DINT is set here.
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
    tagXcgTreeNode* v = Operand(pou, 1);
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
        // The routine returns the widest form of its group and the result is then narrowed to the
        // target type. The id passed here is the target's, because that is what the text has to be
        // read as.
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

// Follows the line at pin 1 back to its source, an input element or another box, and gets the size
// from the type found there. Returns -1 if nothing is connected or the size cannot be told.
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
        // A literal has no declaration to ask, so its own data is counted. 'ABC' holds four
        // entries with the terminator and gives 3.
        if (typeId == kStringType && info->GetTextType() == TextType::StringConst && info->GetInnerDataInfo())
            return info->GetInnerDataInfo()->GetDataCount() - 1;  // without its terminating zero
        var = input->GetVar();
        // An element picked by subscripts has no declaration of its own: every
        // element is declared like the array's first.
        const CTextInfoVariable* detail = info->GetVariableInfo();
        if (!var && detail && detail->accessKind == AccessKind::ArrayElement)
            if (auto* array = qobject_cast<CArrayDB*>(detail->container))
                var = array->GetChild(0);
    } else if (auto* box = qobject_cast<CCFCBox*>(source)) {
        // A box may have several outputs, so the pin index kept in the line tells which variable
        // is meant.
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
    // This type is measured from its declaration, so a variable is required, whereas the two types
    // below need just their type name.
    if (typeId == 9)
        return var ? CIECPOU::GetBaseDBSize(var) : -1;
    if (typeId == 11 || typeId == 24)
        return CGlobalFunc::GetTypeSize(typeName);
    unsigned size = 0;
    // The remaining types have a fixed memory size, which is written to size; an id without one
    // gives -1.
    return CIECDataTypeInfo::GetMemorySizeOfIECType(size, typeId) ? int(size) : -1;
}
