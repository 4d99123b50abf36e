// Semantic actions of the operands: NOT and the signs (a sign folds into a
// literal), literals, variables, parentheses, calls of functions inside
// expressions, named variables, direct addresses, array elements with their
// subscripts, and members of structures, instances and programs.
#include "RuleSupport.h"

#include <iec/ElementTextInfo.h>

#include "../../semantic/src/ParseMemo.h"

#include <corefunc/CoreFunc.h>
#include <projdata/CBaseDB.h>
#include <sharedinfo/CGlobalFunc.h>

#include <base/Local8.h>

#include <cstdlib>
#include <optional>
#include <utility>

namespace err = vp::iec::err;
using namespace vp::iec::rules;

namespace {

// "-" in front of a literal's text; a second sign takes the first away, so
// that -(-5) reads as 5 and nested signs never grow the text.
QString negated(const QString& text)
{
    return text.startsWith(QLatin1Char('-')) ? text.mid(1) : QLatin1Char('-') + text;
}

// The operand hangs on the left side and lends the node its type. Without an operand the type
// stays as constructed.
CExpressionBasic* unaryNode(int kind, CExpression* operand)
{
    auto* node = new CExpressionBasic;
    node->m_kind = kind;
    node->m_pLeft = operand;
    if (operand)
        node->m_iecType = operand->m_iecType;
    return node;
}

}  // namespace

void CIECParse::ReduceByRule76()
{
    // unary_expression : primary_expression
    ReduceUnit(536);
}

// NOT keeps the operand's type, so NOT of a WORD is a WORD. Bit strings, BOOL and BT_BITMEMBER are
// accepted; an INT, for example, falls into the default case and is reported.
void CIECParse::ReduceByRule77()
{
    // unary_expression : NOT primary_expression
    tagSemanticItem operand = std::move(Item(1));
    if (OperandReported(operand)) {
        // Reported when it was read.
    } else if (wholeArray(operand)) {
        if (operand.isPointer)
            ReportCheckError(err::pointerOperand(), err::PointerOperand, operand.line);
        else
            ReportCheckError(err::arrayInExpression(), err::ArrayInExpression, operand.line);
    } else if (operand.isPointer) {
        ReportCheckError(err::pointerOperand(), err::PointerOperand, operand.line);
    } else {
        switch (operand.typeCode) {
        // The text still reads as the operand, which is no longer the value after NOT, so it is
        // dropped.
        case BT_BOOL: operand.text.clear(); break;
        case BT_BYTE:
            // A byte that passes zeroOrOneByte counts as BOOL from here on. This retypes the item
            // alone; unaryNode copies the type of the operand's node.
            if (zeroOrOneByte(operand))
                operand.typeCode = BT_BOOL;
            break;
        case BT_WORD:
        case BT_DWORD:
        case BT_LWORD:
        case BT_BITMEMBER: break;
        default: ReportCheckError(err::notOperand(), err::NotOperand, operand.line); break;
        }
    }
    if (RecoveryPending()) {
        HandleError();
        return;
    }
    CExpression* operandNode = TakeExpression(1);
    PushNode(unaryNode(ExprKind::Not, operandNode));
    // The reference belongs to the operand, not to the NOT around it, and is made before the item
    // is rewritten into the result. The pointer stays valid because the new node holds the
    // operand.
    AddOperandReference(operandNode, operand);
    operand.dimCount = 0;
    operand.isElement = false;
    operand.operandKind = 8;
    PushItem(536, std::move(operand));
}

// A signed operand ends in one of three ways: a literal with '-' stays a single constant with a
// new value, any other '-' wraps the operand in a Negate node, and '+' wraps it in a PassThrough
// node.
void CIECParse::ReduceByRule78()
{
    // unary_expression : ('+' | '-') primary_expression
    tagSemanticItem operand = std::move(Item(1));
    const bool minus = Item(0).text != QLatin1String("+");
    if (OperandReported(operand)) {
        // Reported when it was read.
    } else if (wholeArray(operand)) {
        if (operand.isPointer)
            ReportCheckError(err::pointerOperand(), err::PointerOperand, operand.line);
        else
            ReportCheckError(err::wholeArraySubscript(operand.text), err::WholeArraySubscript, operand.line);
    } else if (operand.isPointer) {
        ReportCheckError(err::pointerOperand(), err::PointerOperand, operand.line);
    } else if (operand.typeCode == BT_BOOL || (operand.typeCode >= BT_BYTE && operand.typeCode <= BT_LREAL) ||
               operand.typeCode == BT_ENUM) {
        // The text gets its sign before the literal is typed below, because TypeSignedLiteral
        // reads the signed text. BOOL is left out and keeps its text.
        if (operand.isConst && minus && operand.typeCode != BT_BOOL)
            operand.text = negated(operand.text);
    } else {
        ReportCheckError(err::invalidConstant(operand.text), err::InvalidConstant, operand.line);
    }
    if (RecoveryPending()) {
        HandleError();
        return;
    }
    CExpression* operandNode = TakeExpression(1);
    CExpression* result = nullptr;
    if (operand.isConst && minus) {
        // The Literal kind alone does not prove a constant node. +5 keeps that kind but its node
        // is a PassThrough, so -(+5) fails the cast and gets a Negate node.
        auto* constant = qobject_cast<CExpressionConst*>(operandNode);
        // A literal takes the sign into its value when the signed text
        // reads as a literal; anything else is negated.
        if (constant && operand.operandKind == OperandKind::Literal) {
            // Typing works on a copy, so a text that does not read as a literal leaves the operand
            // as it was. The type is worked out again because the sign can decide what fits: INT
            // holds -32768 but not 32768.
            tagSemanticItem typed = operand;
            if (TypeSignedLiteral(operand.text, typed, false)) {
                operand.typeCode = typed.typeCode;
                AsgnConstValue(constant, GetElemTextInfoAndDel(typed));
                // The replacement token takes its code, line and kind from the old one, so these
                // are read before SetToken overwrites them.
                ScopedToken token(m_memo.get(), constant->m_token.code, operand.text, constant->m_token.line);
                token.token.kind = constant->m_token.kind;
                constant->SetToken(&token.token);
                result = constant;
            }
        }
        if (!result)
            result = unaryNode(ExprKind::Negate, operandNode);
    } else {
        result = unaryNode(minus ? ExprKind::Negate : ExprKind::PassThrough, operandNode);
    }
    m_pendingSign = -1;
    PushNode(result);
    // When the sign was folded in, operandNode is the very constant that was pushed; otherwise it
    // is the child of the new node.
    AddOperandReference(operandNode, operand);
    // A signed enumeration operand is a plain integer from here on.
    if (operand.typeCode == BT_ENUM)
        operand.typeCode = BT_INT;
    // A literal keeps its kind so that a further sign can fold too. In -(-5) the inner step turns
    // 5 into -5, the parentheses pass node and kind through, and the outer step turns it back into
    // 5.
    if (operand.operandKind != OperandKind::Literal)
        operand.operandKind = OperandKind::SignedLiteral;
    operand.dimCount = 0;
    operand.isElement = false;
    PushItem(536, std::move(operand));
}

// Strings become a CExpressionInnerData node with their text and type, other constants a
// CExpressionConst with its value.
void CIECParse::ReduceByRule79()
{
    // primary_expression : CONSTANT
    tagSemanticItem literal = std::move(Item(0));
    if (RecoveryPending()) {
        HandleError();
        return;
    }
    CElementTextInfo* record = GetElemTextInfoAndDel(literal);
    ScopedToken token(m_memo.get(), vp::lex::Constant, literal.text, literal.line);
    if (literal.typeCode == BT_STRING) {
        auto* data = new CExpressionInnerData;
        token.token.kind = vp::lex::String;
        data->SetToken(&token.token);
        // Without a record or its detail, the string node carries its token and no data.
        if (const CTextInfoInnerData* detail = record ? record->GetInnerDataInfo() : nullptr) {
            data->SetDataText(detail->GetData());
            data->SetIECType(detail->GetDataType());
            // The temporary CStringDB exists just to be asked for its type ID.
            data->SetDataType(CStringDB(QString(), 0, QString()).GetLetterTypeID());
        }
        PushNode(data);
    } else {
        auto* constant = new CExpressionConst;
        constant->SetToken(&token.token);
        AsgnConstValue(constant, record);
        PushNode(constant);
    }
    // Rule 78 looks for this kind when it decides whether a sign can go into the value.
    literal.operandKind = OperandKind::Literal;
    PushItem(537, std::move(literal));
}

void CIECParse::ReduceByRule80()
{
    // primary_expression : variable
    tagSemanticItem variable = std::move(Item(0));
    if (m_firstOperandState == 0) {
        // The CASE selector's first variable: its labels are judged by its type.
        m_firstOperand = tagSemanticItem();
        // An enumeration selector is noted as INT, so its labels are judged as integers.
        m_firstOperand.typeCode = variable.typeCode == BT_ENUM ? BT_INT : variable.typeCode;
        // Leaving state 0 keeps later variables from replacing the first one: for CASE a + b OF
        // the type of a is the one noted.
        m_firstOperandState = 1;
    }
    variable.operandKind = OperandKind::Variable;
    PushNode(TakeNode(0));
    PushItem(537, std::move(variable));
}

// Parentheses add no node; the inner node moves up unchanged. The operand kind is kept as well, so
// WHILE (a + b) DO is refused as a condition just as it is without the parentheses.
void CIECParse::ReduceByRule81()
{
    // primary_expression : '(' expression ')'
    tagSemanticItem inner = std::move(Item(1));
    inner.dimCount = 0;
    inner.isElement = false;
    PushNode(TakeNode(1));
    PushItem(537, std::move(inner));
}

// A call without arguments. CloseCall ends what OpenCall began in rule 88, and is not run once a
// recovery is pending.
void CIECParse::ReduceByRule82()
{
    // primary_expression : function_name '(' ')'
    tagSemanticItem name = Item(0);
    if (!RecoveryPending() && !CloseCall(name, name.line))
        m_bHasError = true;
    if (RecoveryPending()) {
        HandleError();
        return;
    }
    CSyntaxElement* node = TakeNode(0);
    // Rule 88 leaves a variable node for a function block and a call node for the rest. The
    // block's variable is wrapped in a call here, with call kind 1; a call node goes on as it is.
    if (auto* instance = qobject_cast<CExpressionVariable*>(node)) {
        auto* call = new CExpressionCALL;
        call->m_callKind = 1;
        call->m_pInstance = instance;
        call->m_typeText = name.text;
        node = call;
    }
    PushNode(node);
    if (name.typeCode == BT_MULTI)
        name.isFBCall = true;
    name.dimCount = 0;
    name.isElement = false;
    PushItem(537, std::move(name));
}

// A call with arguments. The result starts as a copy of the closing parenthesis's item and goes
// through CloseCall before its type fields are read below.
void CIECParse::ReduceByRule83()
{
    // primary_expression : function_name '(' param_assignment_list ')'
    const tagSemanticItem name = Item(0);
    const tagSemanticItem listItem = Item(2);
    tagSemanticItem result = Item(3);
    if (!RecoveryPending() && !CloseCall(result, result.line))
        m_bHasError = true;
    // The node is looked at in place and not taken, so on the way to HandleError it is still in
    // the frame.
    if (!RecoveryPending() && qobject_cast<CExpressionVariable*>(m_frame.nodes[0])) {
        // A function block's name: a block is called as a statement, with
        // its parameters assigned by name, never inside an expression.
        ReportCheckError(err::notCallable(name.text), err::NotCallable, name.line);
    }
    if (RecoveryPending()) {
        m_bNoError = false;
        HandleError();
        return;
    }
    CParameterList* params = TakeParameterList(2);
    CSyntaxElement* node = TakeNode(0);
    if (auto* call = qobject_cast<CExpressionCALL*>(node)) {
        call->m_pParams = params;
        // Kind 3 marks the calls from the default branch of rule 88, whose type is worked out from
        // the arguments and so has to wait for the finished list. Other functions got their return
        // type when the node was created.
        if (call->m_callKind == 3) {
            call->m_iecType = GetIECType(call->m_name, params);
            switch (call->m_iecType) {
            case DT_STRING:
            case DT_ENUM:
            case DT_STRUCT:
            // A type ID alone does not say which structure, block or enumeration is meant, so the
            // name goes along. An array needs its full type text, and a pointer the type it points
            // to.
            case DT_FB: call->m_typeText = result.typeName; break;
            case DT_ARRAY: call->m_typeText = result.fullTypeText; break;
            case DT_POINTER: call->m_targetIecType = GetIECType(result.typeCode); break;
            default: break;
            }
        }
        if (!m_bHasError)
            AddFunParameterToCrossTable(m_curFunName, params, listItem.line);
    } else {
        // No call node took the list over, so it is released here.
        delete params;
    }
    PushNode(node);
    PushItem(537, std::move(result));
}

void CIECParse::ReduceByRule84()
{
    // variable : symbolic_variable | direct_variable
    ReduceChain(538, 0);
}

void CIECParse::ReduceByRule86()
{
    // symbolic_variable : variable_name | multi_element_variable
    ReduceChain(539, 0);
}

// Decides what the name before '(' stands for, and leaves a node whose class tells rules 82 and 83
// the answer: a CExpressionVariable for a function block, a CExpressionCALL for a function, a
// conversion or another known name. OpenCall has to come first, since those rules close the call.
void CIECParse::ReduceByRule88()
{
    // function_name : IDENTIFIER
    tagSemanticItem item = std::move(Item(0));
    const QString name = item.text;
    OpenCall(name);
    if (RecoveryPending()) {
        PushItem(540, std::move(item));
        return;
    }
    ScopedToken token(m_memo.get(), vp::lex::Identifier, name, item.line);
    QString returnType;
    switch (GetPOUType(name, returnType)) {
    case vp::PouType::FunctionBlock: {
        // Blocks and functions are entered in the POU's list of invoked names; names handled by
        // the default branch are not.
        m_pPOU->GetInvokeArray().append(name);
        CElementTextInfo* record = nullptr;
        if (!LookUpIdentifier(token.token, item, true, record)) {
            m_bHasError = true;
            break;
        }
        auto* instance = new CExpressionVariable;
        if (const CTextInfoVariable* variable = record->GetVariableInfo()) {
            instance->m_scope = quint8(variable->isGlobal);
            instance->m_access = quint8(variable->accessKind);
            instance->m_pDB = variable->db;
            if (variable->db) {
                instance->m_iecType = variable->db->GetTypeID();
                instance->m_typeText = variable->db->GetType();
            }
        }
        instance->SetToken(&token.token);
        PushNode(instance);
        break;
    }
    case vp::PouType::Function:
        m_pPOU->GetInvokeArray().append(name);
        PushNode(NewFunctionCall(name, returnType));
        break;
    default: {
        CElementTextInfo* record = nullptr;
        m_bCallName = true;
        // A conversion name is accepted without an identifier lookup. The m_bCallName flag is
        // raised just around this test and lowered before the result is looked at, so the error
        // exit does not leave it set.
        const bool known = IsConversionName(name) || LookUpIdentifier(token.token, item, true, record);
        m_bCallName = false;
        if (!known) {
            m_bNoError = false;
            m_bHasError = true;
            HandleError();
            return;
        }
        auto* call = new CExpressionCALL;
        call->m_callKind = 3;
        call->m_name = name;
        PushNode(call);
        break;
    }
    }
    PushItem(540, std::move(item));
}

// Builds the node from what the lookup found. The scope and access come from the variable's
// record, the types from its declaration; where one is missing, the fields it would fill keep
// their constructed values.
CExpressionVariable* CIECParse::NewNamedVariable(CElementTextInfo* record, const tagSemanticItem& item,
                                                 const tagLexicalToken& token)
{
    auto* node = new CExpressionVariable;
    const CTextInfoVariable* variable = record->GetVariableInfo();
    CBaseDB* declaration = variable ? variable->db : nullptr;
    if (variable) {
        node->m_scope = quint8(variable->isGlobal);
        node->m_access = quint8(variable->accessKind);
    }
    if (declaration) {
        if (declaration->GetTypeID() == DT_ARRAY) {
            const auto* array = qobject_cast<const CArrayDB*>(declaration);
            const QString element = array ? array->GetMemberType() : QString();
            // The same array declaration serves two kinds of access. For an ARRAY OF INT, an
            // ArrayElement access gets the type INT, while a Root access gets DT_ARRAY and notes
            // INT as its element type.
            if (variable->accessKind == AccessKind::ArrayElement) {
                node->m_iecType = GetIECType(element);
            } else if (variable->accessKind == AccessKind::Root) {
                node->m_iecType = DT_ARRAY;
                node->m_elementTypeText = element;
            }
        } else if (isClass<CPointerDB>(declaration)) {
            node->m_iecType = DT_POINTER;
            // For a pointer the item's type code is that of the target, so it goes into the target
            // type and not into the node's own.
            node->m_targetIecType = GetIECType(item.typeCode);
            node->m_isPointer = true;
        } else {
            node->m_iecType = declaration->GetTypeID();
        }
        node->m_typeText = declaration->GetType();
    }
    node->SetToken(&token);
    node->m_pDB = declaration;
    return node;
}

void CIECParse::ReduceByRule89()
{
    // variable_name : IDENTIFIER
    tagSemanticItem item = std::move(Item(0));
    QString name = item.text;
    // The result of a transition is the variable named after it: VP_ and
    // the transition's name with its first '.' as '_'.
    if (m_pPOU->GetPOUType() == vp::PouType::Transition &&
        name.compare(QLatin1String("TRANS"), Qt::CaseInsensitive) == 0) {
        QString transition = m_pPOU->GetPOUName();
        const int dot = transition.indexOf(QLatin1Char('.'));
        if (dot >= 0)
            transition[dot] = QLatin1Char('_');
        // In the transition Main.T1, TRANS becomes VP_Main_T1. The item keeps the written text, so
        // name and item.text now differ, and a record found earlier under the written name is not
        // reused below.
        name = QLatin1String("VP_") + transition;
    }
    // The name's text in the local code page, for the lookup and the node
    // (which copies it).
    QByteArray ownBytes;
    // The token below holds a bare pointer into these bytes. The buffer is declared at function
    // level so that it outlives the lookup and the moment the node copies the text.
    if (!m_memo)
        ownBytes = vp::local8::encode(name);
    const QByteArray& bytes = m_memo ? m_memo->bytes(name) : ownBytes;
    const tagLexicalToken token{const_cast<char*>(bytes.constData()), vp::lex::Identifier, 0, item.line};
    // A name looked up when it was read is not looked up again: nothing was
    // looked up in between (the next token only decided this reduction).
    // Otherwise the lookup's record serves this reduction only.
    CElementTextInfo* record = item.lookupInfo && name == item.text ? item.lookupInfo : nullptr;
    std::optional<CElementTextInfo> local;
    // The record is the memo's scratch record or the local one. The local one ends with this
    // function, so no pointer to it may be kept.
    CElementTextInfo* own = m_memo ? &m_memo->scratchRecord() : &local.emplace();
    // The identifier has left the symbol stack and the token list stands at
    // the token after it.
    const bool pin = vp::iec::semantic::formalParameterPosition(
        m_symbolStack.isEmpty() ? 0 : m_symbolStack.last(), m_pTokenNode);
    if (record || LookUpIdentifier(token, item, pin, record, own, &name)) {
        // An enumeration value, as opposed to a variable of that type, becomes a constant of type
        // INT. Its value and type name are read from parser members and not from the item, so they
        // must still belong to this name; another lookup before this point would break that.
        if (item.typeCode == BT_ENUM && !item.isEnumVar && item.dimCount == 0) {
            auto* constant = new CExpressionEnumConst;
            constant->m_enumValue = m_enumValue;
            constant->m_enumTypeName = m_enumTypeName;
            constant->SetToken(&token);
            constant->m_iecType = DT_INT;
            PushNode(constant);
        } else {
            PushNode(NewNamedVariable(record, item, token));
        }
    } else {
        // An unknown name gets no node, but its item is still pushed below.
        m_bHasError = true;
    }
    PushItem(541, std::move(item));
}

// A direct address has no declaration; area, offset, bit and type are copied from the record that
// GetDirectVarType was given.
void CIECParse::ReduceByRule90()
{
    // direct_variable : DIRECT_ADDRESS
    tagSemanticItem item = std::move(Item(0));
    CElementTextInfo* record = NewRecord();
    ScopedToken token(m_memo.get(), vp::lex::DirectAddress, item.text, item.line);
    if (GetDirectVarType(token.token, item, record)) {
        auto* address = new CExpressionDirectAddress;
        if (const CTextInfoDirectAddress* detail = record->GetDirectAddressInfo()) {
            address->m_area = detail->area;
            address->m_address = detail->offset;
            address->m_bit = detail->bit;
            address->m_iecType = detail->type;
        }
        address->SetToken(&token.token);
        PushNode(address);
    } else {
        m_bHasError = true;
    }
    PushItem(542, std::move(item));
}

void CIECParse::ReduceByRule91()
{
    // multi_element_variable : array_variable | structured_variable
    ReduceChain(543, 0);
}

// Checks the subscripts against the declaration of the base, then turns the array's item into the
// item of the element, so that a further '[' or '.' can follow. The nodes are taken before the
// checks, because GetArraySemItem needs the base's declaration.
void CIECParse::ReduceByRule93()
{
    // array_variable : subscripted_variable '[' subscript_list ']'
    tagSemanticItem array = std::move(Item(0));
    const tagSemanticItem& list = Item(2);
    auto* element = new CExpressionVariable;
    element->m_pSubscripts = TakeNodeAs<CArraySubscriptList>(2);
    CExpression* base = TakeExpression(0);
    const auto* baseVariable = qobject_cast<CExpressionVariable*>(base);
    bool checked = false;
    if (OperandReported(array)) {
        // Reported when it was read.
    } else if (array.dimCount == 0) {
        ReportCheckError(err::notArray(array.text), err::NotArray, array.line);
    } else if (base) {
        // From here on GetArraySemItem answers for this access's entries on the subscript stacks,
        // whether it succeeds or not. The loop further down clears them just when it was not
        // called.
        checked = true;
        if (!GetArraySemItem(array, baseVariable ? baseVariable->m_pDB : nullptr, Item(3).line)) {
            m_bHasError = true;
        } else {
            const QVector<CExpression*> subscripts =
                element->m_pSubscripts ? element->m_pSubscripts->m_subscripts : QVector<CExpression*>();
            for (CExpression* subscript : subscripts) {
                // A subscript that is itself a variable, as in a[i], marks the POU.
                if (!m_pPOU->GetPOUHasArr() && subscript && subscript->m_kind == ExprKind::Variable)
                    m_pPOU->SetPOUHasArr(true);
                QString function;
                if (CheckUserDefinedFunExpression(subscript, function)) {
                    // One message per access is enough, so the search stops at the first user
                    // function.
                    ReportCheckError(err::userFunctionInSubscript(function), err::NotSupportedInST, list.line);
                    break;
                }
            }
        }
    }
    if (!checked) {
        // The access's subscripts leave their stacks all the same.
        const int count = m_subscriptCounts.isEmpty() ? 0 : m_subscriptCounts.takeLast();
        for (int k = 0; k < count && !m_subscriptItems.isEmpty(); ++k)
            m_subscriptItems.removeLast();
    }
    // The base is attached to the element further down, so on this exit the two are still separate
    // and are deleted one by one.
    if (RecoveryPending()) {
        delete element;
        delete base;
        HandleError();
        return;
    }
    element->m_pBase = base;
    element->m_access = AccessKind::ArrayElement;
    element->m_scope = baseVariable ? baseVariable->m_scope : 0;
    // The class test makes the static_cast valid. A base that is no named variable, or whose
    // declaration is no CArrayDB, gives a null declaration, and the type details below are
    // skipped.
    auto* declaration = baseVariable && isClass<CArrayDB>(baseVariable->m_pDB)
                            ? static_cast<CArrayDB*>(baseVariable->m_pDB)
                            : nullptr;
    CBaseDB* prototype = declaration ? declaration->GetChild(0) : nullptr;
    if (declaration) {
        element->m_iecType = declaration->GetMemberTypeID();
        array.fullTypeText = declaration->GetMemberType();
        // The element starts out as a scalar; the branch for nested arrays puts dimensions back.
        array.dimCount = 0;
        array.dim1Size = 0;
        array.dim2Size = 0;
        if (element->m_iecType == DT_POINTER)
            array.isPointer = true;
        if (auto* inner = qobject_cast<CArrayDB*>(prototype)) {
            // An array of arrays: the element is an array itself.
            element->m_elementTypeText = inner->GetMemberType();
            // With the inner array's dimensions in the item, m[2] of an array of arrays is still
            // an array, and m[2][3] can pass through this rule a second time.
            array.dimCount = inner->GetDimension();
            array.dim1Size = inner->GetDimNum(1);
            array.dim2Size = array.dimCount >= 2 ? inner->GetDimNum(2) : 0;
        } else if (prototype && (prototype->inherits("CStructDB") || prototype->inherits("CFunctionBlockDB"))) {
            // The element is a structure or block, as in items[2].count. The shared m_pVarDB is
            // pointed at its declaration, and the item gets the type name, before a member can be
            // selected.
            m_pVarDB = prototype;
            array.typeName = prototype->GetType();
            element->m_typeText = prototype->GetType();
        } else if (prototype) {
            element->m_typeText = prototype->GetType();
        }
    }
    switch (element->m_iecType) {
    case DT_STRING:
    case DT_ARRAY:
    case DT_STRUCT:
    // These types need their declaration for details beyond the type ID. A pointer needs its
    // target type instead, which is again in the item's type code.
    case DT_FB: element->m_pDB = prototype; break;
    case DT_POINTER:
        element->m_targetIecType = GetIECType(array.typeCode);
        element->m_isPointer = true;
        break;
    default: break;
    }
    PushNode(element);
    // The text is rebuilt from the parts, so a[i,2] reads as "a[i, 2]", with the separator that
    // rule 95 puts in.
    array.text = m_memo ? m_memo->joined(array.text, "[", list.text, "]")
                        : array.text + QLatin1Char('[') + list.text + QLatin1Char(']');
    PushItem(544, std::move(array));
}

// Opens a new counter, one per access, so that nested accesses keep their subscripts apart. In
// a[b[1],2] the counters go 0, then 0 0 at b, then 0 1 after the inner subscript; once b's access
// has dropped its counter, b[1] and 2 raise the outer one to 2.
void CIECParse::ReduceByRule94()
{
    // subscripted_variable : symbolic_variable
    m_subscriptCounts.append(0);  // the access's subscripts are counted
    ReduceChain(545, 0);
}

// Appends to the list node already built and pushes it back, so the subscripts stay in source
// order. The item of the newest subscript carries the joined text on, which rule 93 puts between
// the brackets.
void CIECParse::ReduceByRule95()
{
    // subscript_list : subscript_list ',' subscript
    tagSemanticItem subscript = std::move(Item(2));
    auto* list = TakeNodeAs<CArraySubscriptList>(0);
    // The list node may be absent; the remaining subscripts then start a new one.
    if (!list)
        list = new CArraySubscriptList;
    CExpression* node = TakeExpression(2);
    list->m_subscripts.append(node);
    AddOperandReference(node, subscript);
    PushNode(list);
    subscript.typeCode = 546;
    subscript.text = m_memo ? m_memo->joined(Item(0).text, ", ", subscript.text)
                            : Item(0).text + QStringLiteral(", ") + subscript.text;
    PushItem(546, std::move(subscript));
}

void CIECParse::ReduceByRule96()
{
    // subscript_list : subscript
    tagSemanticItem subscript = std::move(Item(0));
    auto* list = new CArraySubscriptList;
    CExpression* node = TakeExpression(0);
    list->m_subscripts.append(node);
    AddOperandReference(node, subscript);
    PushNode(list);
    subscript.typeCode = 546;
    PushItem(546, std::move(subscript));
}

// The type check has to happen here: the type code is replaced by the symbol number before the
// item is stored, so whoever reads m_subscriptItems later cannot see the subscript's type.
void CIECParse::ReduceByRule97()
{
    // subscript : expression
    tagSemanticItem subscript = std::move(Item(0));
    if (OperandReported(subscript)) {
        // Reported when it was read.
    } else if (wholeArray(subscript)) {
        ReportCheckError(err::wholeArraySubscript(subscript.text), err::WholeArraySubscript, subscript.line);
    } else if (!integerOrEnumCode(subscript.typeCode) || subscript.isPointer) {
        ReportCheckError(err::subscriptType(), err::SubscriptType, subscript.line);
    }
    subscript.typeCode = 547;
    m_subscriptItems.append(subscript);
    // Counted even when the subscript was reported, so that the counter matches the number of
    // stored items and rule 93 removes the right number.
    if (!m_subscriptCounts.isEmpty())
        ++m_subscriptCounts.last();
    PushNode(TakeNode(0));
    PushItem(547, std::move(subscript));
}

// Selects a member of a structure, a block instance or a program. GetStructSemItem turns the
// owner's item into that of the member, so the fields of owner read after it describe the member.
void CIECParse::ReduceByRule98()
{
    // structured_variable : record_variable '.' field_selector
    tagSemanticItem owner = std::move(Item(0));
    const tagSemanticItem& member = Item(2);
    // Kept aside because owner is rewritten below, while the program name and the joined text
    // still need the original.
    const QString ownerText = owner.text;
    const CPOU* pou = FindPOU(ownerText);
    const bool program = pou && pou->GetPOUType() == vp::PouType::Program;
    if (program)
        owner.typeCode = BT_MULTI;
    if (!OperandReported(owner) && !GetStructSemItem(owner, member.text, Item(1).line))
        m_bHasError = true;
    if (RecoveryPending()) {
        HandleError();
        return;
    }
    auto* node = new CExpressionVariable;
    // The mark from rule 100 brings the member's name as a token. SetToken reads that token, so
    // the mark is deleted after it.
    if (auto* mark = TakeNodeAs<CSyntaxMark>(2)) {
        node->SetToken(&mark->m_token);
        delete mark;
    }
    CExpression* ownerNode = TakeExpression(0);
    if (!program) {
        // A member of a variable hangs on its owner's node and shares its scope.
        node->m_pBase = ownerNode;
        node->m_access = AccessKind::Member;
        const auto* ownerVariable = qobject_cast<CExpressionVariable*>(ownerNode);
        node->m_scope = ownerVariable ? ownerVariable->m_scope : 0;
    } else {
        // For a program the owner's node has no place in the tree. In Main.x the node keeps the
        // token x and the program name Main, and the owner's node is deleted.
        node->m_scope = 1;
        node->m_access = AccessKind::ProgramVar;
        delete ownerNode;
        node->m_programName = ownerText;
    }
    // The pointer test comes first because a pointer's type code is that of its target: a pointer
    // to INT would otherwise be taken for an INT. An array's type code likewise gives way to
    // DT_ARRAY.
    if (owner.isPointer) {
        node->m_iecType = DT_POINTER;
        node->m_targetIecType = GetIECType(owner.typeCode);
        node->m_typeText = QStringLiteral("POINTER");
        node->m_isPointer = true;
    } else if (owner.dimCount != 0) {
        node->m_iecType = DT_ARRAY;
    } else {
        node->m_iecType = GetOperandIECType(owner.typeCode);
    }
    // m_pMemberDB is shared parser state and must still describe the member just resolved, so no
    // other member may be looked up in between.
    node->m_pDB = m_pMemberDB;
    if (isClass<CFunctionBlockDB>(m_pMemberDB) || isClass<CStructDB>(m_pMemberDB)) {
        node->m_typeText = m_pMemberDB->GetType();
        // The item carries the type name in upper case, while the node keeps the spelling of the
        // declaration.
        owner.typeName = m_pMemberDB->GetType().toUpper();
    } else if (isClass<CArrayDB>(m_pMemberDB)) {
        const QString element = static_cast<CArrayDB*>(m_pMemberDB)->GetMemberType();
        node->m_typeText = m_pMemberDB->GetType();
        node->m_elementTypeText = element;
        owner.typeName = element.toUpper();
    }
    PushNode(node);
    // The flag is cleared and never set here, so a freely accessible member does not make a
    // read-only owner writable.
    if (m_pMemberDB && m_pMemberDB->GetAccess())
        owner.isWritable = false;
    owner.text = m_memo ? m_memo->joined(ownerText, ".", member.text) : ownerText + QLatin1Char('.') + member.text;
    // The item now stands for a variable. With the flag left on, ReduceComparison could take it
    // for an undefined name.
    owner.isProgramName = false;
    PushItem(548, std::move(owner));
}

void CIECParse::ReduceByRule99()
{
    // record_variable : symbolic_variable
    ReduceChain(549, 0);
}

// The name is not looked up here, since its meaning depends on the owner. The mark just carries
// its token to rule 98.
void CIECParse::ReduceByRule100()
{
    // field_selector : IDENTIFIER
    tagSemanticItem item = std::move(Item(0));
    auto* mark = new CSyntaxMark;
    ScopedToken token(m_memo.get(), vp::lex::Identifier, item.text, item.line);
    mark->SetToken(&token.token);
    PushNode(mark);
    item.typeCode = 550;
    PushItem(550, std::move(item));
}
