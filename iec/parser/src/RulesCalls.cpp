// Semantic actions of calls written as statements: the callee, the
// parameter list and the three forms of a parameter (input, output,
// positional), checked against the pins of the function block called.
#include "RuleSupport.h"
#include "../../semantic/src/ParseMemo.h"

#include <iec/ElementTextInfo.h>
#include <iec/RecognizeData.h>

#include <corefunc/CoreFunc.h>
#include <projdata/CBaseDB.h>

#include <utility>

namespace err = vp::iec::err;
using namespace vp::iec::rules;

namespace {

// How a parameter is passed, by the class of its pin.
int directionOfPin(int pinClass)
{
    // The two numberings differ, so a pin class must not be stored as a direction: input 0 becomes
    // 1, output 1 becomes 3 and in-out 2 stays 2. A name that is no pin has a negative class and
    // gets 0.
    switch (pinClass) {
    case 0: return 1;
    case 1: return 3;
    case 2: return 2;
    default: return 0;
    }
}

}  // namespace

// Starts the bookkeeping of one call. The three lists grow together, so their last entries belong
// to the innermost open call; ReduceByRule19 counts into those entries. ReduceByRule14 reads the
// depth of m_callNames after this step, so the call has to be opened before its callee is settled.
void CIECParse::OpenCall(const QString& name)
{
    m_curFunName = name;
    m_callNames.append(name);
    m_argCounts.append(0);
    m_paramCounts.append(0);
}

// Types the finished call through GetFunSemItem and keeps the promise that a refusal comes with a
// message. The error count taken beforehand shows whether GetFunSemItem reported something itself;
// the general message is added only if it did not, so one refusal is not reported twice.
bool CIECParse::CloseCall(tagSemanticItem& result, int line)
{
    const int errorsBefore = ErrorCount();
    if (GetFunSemItem(result, line))
        return true;
    // A refusal always says why.
    if (!ErrorRecordedSince(errorsBefore))
        ReportCheckError(err::notCallable(m_curFunName), err::NotCallable, line);
    return false;
}

void CIECParse::ReduceCallStatement(bool withParameters)
{
    // fb_name '(' ')' or fb_name '(' param_assignment_list ')'
    const tagSemanticItem head = Item(0);
    // Index of the closing bracket: the right side is 0 to 2 without a list and 0 to 3 with one.
    // The result starts as a copy of that bracket's item, so CloseCall reports on its line.
    const int close = withParameters ? 3 : 2;
    tagSemanticItem result = Item(close);
    // The call's own checks wait for no error of this statement that asks
    // for recovery; an error of an earlier statement does not stop them. A
    // call without parameters is refused for a read-only instance before it
    // is typed, one with parameters after.
    auto readOnly = [&] {
        if (!RecoveryPending() && !head.isWritable)
            ReportCheckError(err::readOnlyInstance(head.text), err::ReadOnlyInstance, head.line);
    };
    if (!withParameters)
        readOnly();
    // CloseCall leaves an error recorded when it fails, and the flag set here is the other half of
    // what RecoveryPending() asks for. Together they silence the second readOnly() and lead to the
    // recovery below.
    if (!RecoveryPending() && !CloseCall(result, result.line))
        m_bHasError = true;
    if (withParameters)
        readOnly();
    // The callee's state ends here, before the exit for recovery, so that it ends on both paths.
    // Otherwise the next statement would still look up names among this block's pins, and a
    // leftover m_paramName would keep ReduceByRule19 from counting arguments.
    m_pCalleeDB = nullptr;
    m_paramName.clear();
    // No node has been taken from the frame so far, so those of the right side still belong to it
    // and EndRule() deletes what remains.
    if (RecoveryPending()) {
        HandleError();
        return;
    }
    // Symbol 2 is the list only in the longer form; in the shorter one it is the closing bracket.
    // The node's class tells what ReduceByRule14 found: a variable is a block instance, a
    // CExpressionCALL a function, a CStatementCALL a program, and null an unknown name.
    CParameterList* params = withParameters ? TakeParameterList(2) : nullptr;
    CSyntaxElement* node = TakeNode(0);
    auto* instance = qobject_cast<CExpressionVariable*>(node);
    auto* function = qobject_cast<CExpressionCALL*>(node);
    if (instance || function) {
        auto* call = new CStatementCALL;
        call->m_name = head.text;
        call->m_line = head.line;
        if (instance) {
            call->m_callKind = 1;
            call->m_pInstance = instance;
            call->m_pParams = params;
            // The flag may still be set by an error of an earlier statement that is already
            // settled. The node is built even then, but no cross reference is entered.
            if (!m_bHasError)
                AddToCrossTable(instance, head, vp::ReferCall);
        } else {
            call->m_callKind = 2;
            call->m_pCall = function;
            // The parameters hang on the function's own call node, not on the statement around it;
            // for an instance the statement holds them itself.
            function->m_pParams = params;
            // The call keeps its return type even though the value is not
            // used: a STRING result still needs its buffer and the hidden
            // result address the callee expects.
            if (params && !m_bHasError)
                AddFunParameterToCrossTable(m_curFunName, params, Item(2).line);
        }
        node = call;
    } else {
        // A program's call statement takes no parameters (refused when they
        // were read).
        delete params;
    }
    PushNode(node);
    result.dimCount = 0;
    result.isElement = false;
    PushItem(505, std::move(result));
}

void CIECParse::ReduceByRule12()
{
    // fb_invocation : fb_name '(' ')'
    ReduceCallStatement(false);
}

void CIECParse::ReduceByRule13()
{
    // fb_invocation : fb_name '(' param_assignment_list ')'
    ReduceCallStatement(true);
}

// Builds the node of a function call without its parameters, which ReduceCallStatement attaches
// once the list has been read. The return type is kept both as a type code and as its text.
CExpressionCALL* CIECParse::NewFunctionCall(const QString& name, const QString& returnType)
{
    auto* call = new CExpressionCALL;
    call->m_callKind = 2;
    call->m_name = name;
    call->m_iecType = CIECDataTypeInfo::GetIECType(returnType);
    call->m_typeText = returnType;
    return call;
}

// Opens the call and decides what its name stands for. A program leaves a CStatementCALL, a
// function a CExpressionCALL and an instance a CExpressionVariable; ReduceCallStatement tells them
// apart by class. An unknown name leaves no node, only its item and an error.
void CIECParse::ReduceByRule14()
{
    // fb_name : IDENTIFIER
    tagSemanticItem item = std::move(Item(0));
    // The name is copied before the lookups, which are handed the item to fill; the messages,
    // nodes and invoke list below use this copy.
    const QString name = item.text;
    OpenCall(name);
    CElementTextInfo* record = nullptr;
    ScopedToken token(m_memo.get(), vp::lex::Identifier, name, item.line);

    enum Callee { Program, Function, Instance, NotFound } callee = NotFound;
    QString returnType;
    quint8 type = GetPOUType(name, returnType);
    // Stays set for the lookups of the callee only and is cleared after them, so that names read
    // later, such as those in the parameters, are not looked up as callees.
    m_bCallName = true;
    if (type == vp::PouType::Function && LookUpIdentifier(token.token, item, true, record)) {
        // The kind is asked for once more after the lookup, and this second answer picks the
        // callee. It also fills returnType, which NewFunctionCall needs.
        type = GetPOUType(name, returnType);
        callee = type == vp::PouType::Function ? Function : type == vp::PouType::Program ? Program : NotFound;
    } else {
        const bool found = LookUpIdentifier(token.token, item, true, record);
        if (!found)
            m_bHasError = true;
        if (found && type == vp::PouType::Program) {
            callee = Program;
        } else if (type != vp::PouType::Program && m_pVarDB) {
            // An instance is recognised by the type of the variable found, not by its own name:
            // for a variable b1 of type MyBlock it is MyBlock that must be a function block. A
            // variable of another type stays NotFound.
            QString unused;
            if (GetPOUType(m_pVarDB->GetType(), unused) == vp::PouType::FunctionBlock)
                callee = Instance;
        }
    }
    m_bCallName = false;

    QStringList& invoked = m_pPOU->GetInvokeArray();
    switch (callee) {
    case Program: {
        auto* call = new CStatementCALL;
        call->m_callKind = 0;
        call->m_name = name;
        // No line yet: like RETURN, the statement list gives it its ';' line.
        PushNode(call);
        invoked.append(name);
        break;
    }
    case Function:
        PushNode(NewFunctionCall(name, returnType));
        invoked.append(name);
        break;
    case Instance: {
        // The invoke list gets the block's type here, not the instance's name: calling b1 of type
        // MyBlock enters MyBlock. Programs and functions are entered by their own name.
        invoked.append(m_pVarDB->GetType());
        auto* instance = new CExpressionVariable;
        SetExpressionVariable(instance, record, item, token.token);
        PushNode(instance);
        // From here until ReduceCallStatement clears it, parameter names are looked up among this
        // block's pins. The depth already counts this call, so for an outermost call it is 1; a
        // function opened inside a parameter makes the stack deeper, and ReduceByRule19 then sees
        // that an argument is not the block's own.
        m_pCalleeDB = m_pVarDB;
        m_calleeCallDepth = m_callNames.size();
        m_pVarDB = nullptr;
        break;
    }
    case NotFound: {
        // The name is put in upper case first, so the spelling does not decide which message is
        // given. Operators and conversion functions get a message of their own, because they do
        // exist but cannot stand as a statement.
        const QByteArray bytes = vp::local8::encode(name.toUpper());
        if (CoreFunc::IsOPKeyWord(bytes.constData()) || CoreFunc::IsConvertFunKeyWord(bytes.constData(), bytes.size()))
            ReportCheckError(err::callNeedsValue(name), err::CallNeedsValue, item.line);
        else
            ReportCheckError(err::notCallable(name), err::NotCallable, item.line);
        m_pVarDB = nullptr;
        break;
    }
    }
    item.typeCode = 506;
    PushItem(506, std::move(item));
}

// One list object collects the parameters of the whole call: it is taken from the frame, extended
// and pushed again. For three parameters ReduceByRule16 creates it and this action runs twice. If
// the list is missing, the new parameter stays in the frame and is deleted by EndRule().
void CIECParse::ReduceByRule15()
{
    // param_assignment_list : param_assignment_list ',' param_assignment
    tagSemanticItem item = std::move(Item(2));
    CParameterList* list = TakeParameterList(0);
    if (list) {
        if (CSyntaxElement* parameter = TakeNode(2))
            list->m_pItems->append(parameter);
        PushNode(list);
    }
    item.typeCode = 507;
    item.dimCount = 0;
    item.isElement = false;
    PushItem(507, std::move(item));
}

void CIECParse::ReduceByRule16()
{
    // param_assignment_list : param_assignment
    tagSemanticItem item = std::move(Item(0));
    // The list is created even if the parameter left no node, so that later parameters still find
    // one to join.
    auto* list = new CParameterList;
    if (CSyntaxElement* parameter = TakeNode(0))
        list->m_pItems->append(parameter);
    PushNode(list);
    item.typeCode = 507;
    PushItem(507, std::move(item));
}

// Tells whether the value's name exists for the caller and not only as a pin of the called block.
// In b1(IN := IN) the second IN counts as declared only if the caller has a local or global
// variable IN. A name that is no pin passes, as does every name when no block is called.
bool CIECParse::IsDeclaredForCall(const QString& text)
{
    // While a block is called, a name that only its pins know was found as
    // a pin: the caller has no such variable.
    auto* block = qobject_cast<CFunctionBlockDB*>(m_pCalleeDB);
    CBaseDB* found = nullptr;
    if (!block || !block->Lookup(text, found) || !found)
        return true;
    return m_pPOU->LookupLocalVar(text, found) || m_pPOU->LookupGlobalVar(text, found);
}

// Checks a value passed with ':='. The order matters: the pin must exist and take input before
// types are compared, and arrays come before structures, structures before enumerations, since an
// array of structures would fit two of these branches. Each branch reports at most one type error
// and ends the check.
void CIECParse::CheckInputParameter(const tagSemanticItem& pinName, const tagSemanticItem& pin,
                                    const tagSemanticItem& value, const CExpression* valueNode, bool declared)
{
    const int line = value.line;
    auto convert = [&](const QString& from, const QString& to) {
        ReportCheckError(err::cannotConvertQuoted(from, to), err::TypeError, line);
    };
    if (pin.pinClass < 0) {
        ReportCheckError(err::notAPin(pinName.text), err::NotAPin, pinName.line);
        if (!declared)
            ReportCheckError(err::undefined(value.text), err::Undefined, line);
        return;
    }
    if (!declared)
        return ReportCheckError(err::undefined(value.text), err::Undefined, line);
    if (pin.pinClass == 1)
        return ReportCheckError(err::outputPinNeedsArrow(), err::ReadOnly, pinName.line);
    // A value whose error was reported in this statement is not judged again.
    if (RecoveryPending())
        return;
    if (pin.pinClass == 2) {
        // An in-out is passed by reference: it needs a variable that can be
        // written, not a literal or the value of an expression.
        const bool enumConstant = value.typeCode == BT_ENUM && value.dimCount == 0 && !value.isEnumVar;
        if (value.operandKind != OperandKind::Variable || value.isConst || !value.isWritable || enumConstant)
            return ReportCheckError(err::inOutReadOnly(), err::TypeError, line);
    }
    if ((pin.dimCount != 0 || value.dimCount != 0) && !pin.isPointer && !value.isPointer)
        return CheckArrayAsgn(pin, value);
    if ((pin.typeCode == BT_MULTI && !pin.isPointer) || (value.typeCode == BT_MULTI && !value.isPointer))
        return CheckFBOrStructAsgn(pin, value);
    if (pin.typeCode == BT_ENUM || value.typeCode == BT_ENUM)
        return CheckEnumAsgn(pin, value);
    // Looks at the node, because the item's type alone does not show the minus sign: -x passed to
    // a UINT pin is refused here, whatever the type of x.
    if (valueNode && valueNode->m_kind == ExprKind::Negate && unsignedCode(pin.typeCode))
        return ReportCheckError(err::negativeToUnsigned(GetTypeInString(pin)), err::NegativeToUnsigned, pinName.line);
    // The literals 0 and 1 are typed BYTE, yet they must be accepted for a BOOL pin: 1 passes,
    // while a BYTE variable is reported. A pointer to BYTE also passes for a pointer to BOOL. The
    // pair is settled here and does not reach the general comparison.
    if (value.typeCode == BT_BYTE && pin.typeCode == BT_BOOL) {
        if (!(pin.isPointer == value.isPointer && (zeroOrOneByte(value) || value.isPointer)))
            convert(GetTypeInString(value), GetTypeInString(pin));
        return;
    }
    if (pin.isPointer != value.isPointer)
        return convert(GetTypeInString(value), GetTypeInString(pin));
    tagSemanticItem source = value;
    const DATATYPEMATCHERROR fit = ConstantCanEvaluate(pin.typeCode, source);
    const bool pointers = pin.isPointer || value.isPointer;
    if (fit == DATATYPE_MISMATCH && !pointers)
        return convert(GetTypeInString(value), GetTypeInString(pin));
    if (fit == DATATYPE_PRECISION_LOSS && !pointers) {
        SetErrorInfo(err::precisionLossQuoted(GetTypeInString(value), GetTypeInString(pin)), err::TypeError, line,
                     true);
        return;
    }
    if (value.isProgramName || pin.isProgramName)
        return convert(value.isProgramName ? value.text : GetTypeInString(value),
                       pin.isProgramName ? pin.text : GetTypeInString(pin));
    // Types that match do not prove that a written number fits the pin, so the text of a literal,
    // signed or not, is checked against the pin's range. Named constants and computed values are
    // not judged here.
    if (value.isConst && fit == DATATYPE_MATCH &&
        (value.operandKind == OperandKind::Literal || value.operandKind == OperandKind::SignedLiteral) &&
        !pinName.isConst && pinName.pinClass >= 0 &&
        !vp::iec::semantic::constFits(m_memo.get(), value.text, GetOperandIECType(pin.typeCode)))
        ReportCheckError(err::constantOutOfRangeQuoted(GetTypeInString(pin)), err::TypeError, line);
}

// The mirror image of CheckInputParameter: the value flows from the pin to the receiver. The
// receiver therefore takes the target's place, the first argument, in the shared assignment
// checks; swapping the two would judge the conversion in the wrong direction.
void CIECParse::CheckOutputParameter(const tagSemanticItem& pin, const tagSemanticItem& receiver, bool declared)
{
    const int line = receiver.line;
    auto convert = [&](const QString& from, const QString& to) {
        ReportCheckError(err::cannotConvertQuoted(from, to), err::TypeError, line);
    };
    if (pin.pinClass < 0) {
        ReportCheckError(err::notAPin(pin.text), err::NotAPin, pin.line);
        if (!declared)
            ReportCheckError(err::undefined(receiver.text), err::Undefined, line);
        return;
    }
    if (!declared)
        return ReportCheckError(err::undefined(receiver.text), err::Undefined, line);
    if (pin.isPointer != receiver.isPointer)
        return convert(GetTypeInString(pin), GetTypeInString(receiver));
    if (!receiver.isWritable)
        return ReportCheckError(err::outputNeedsWritable(pin.text), err::ReadOnly, pin.line);
    // Catches '=>' written for an input or in-out pin; the opposite mistake, ':=' for an output,
    // is caught in CheckInputParameter.
    if (pin.pinClass != 1)
        return ReportCheckError(err::arrowOnlyForOutputs(), err::ReadOnly, pin.line);
    const bool enumConstant = receiver.typeCode == BT_ENUM && receiver.dimCount == 0 && !receiver.isEnumVar;
    if (receiver.operandKind != OperandKind::Variable || enumConstant)
        return ReportCheckError(err::outputNeedsWritable(pin.text), err::OutputTarget, pin.line);
    const bool pointers = pin.isPointer || receiver.isPointer;
    if ((pin.dimCount != 0 || receiver.dimCount != 0) && !pointers)
        return CheckArrayAsgn(receiver, pin);
    if (pin.typeCode == BT_MULTI || receiver.typeCode == BT_MULTI)
        return CheckFBOrStructAsgn(receiver, pin);
    if (pin.typeCode == BT_ENUM || receiver.typeCode == BT_ENUM)
        return CheckEnumAsgn(receiver, pin);
    tagSemanticItem source = pin;
    const DATATYPEMATCHERROR fit = ConstantCanEvaluate(receiver.typeCode, source);
    if (fit == DATATYPE_MISMATCH && !pointers)
        return convert(GetTypeInString(pin), GetTypeInString(receiver));
    if (fit == DATATYPE_PRECISION_LOSS && !pointers) {
        SetErrorInfo(err::precisionLossQuoted(GetTypeInString(pin), GetTypeInString(receiver)), err::TypeError, line,
                     true);
        return;
    }
    if (receiver.isProgramName || pin.isProgramName)
        convert(pin.isProgramName ? pin.text : GetTypeInString(pin),
                receiver.isProgramName ? receiver.text : GetTypeInString(receiver));
}

void CIECParse::ReduceParameterAssignment(bool output)
{
    // variable_name ':=' expression or variable_name '=>' expression
    const tagSemanticItem pinName = std::move(Item(0));
    tagSemanticItem value = std::move(Item(2));
    CExpression* valueNode = TakeExpression(2);
    // The record belongs to m_ownedTextInfos from the start, so nothing has to free it here when
    // no pin is looked up.
    CElementTextInfo* record = NewRecord();
    ScopedToken token(m_memo.get(), vp::lex::Identifier, pinName.text, pinName.line);

    // A name that was read as a variable of the caller may still be a pin.
    tagSemanticItem pin = pinName;
    bool lookedUp = false;
    auto* block = qobject_cast<CFunctionBlockDB*>(m_pCalleeDB);
    CBaseDB* pinDecl = nullptr;
    // If caller and block both have a name IN, the left side may have been read as the caller's
    // variable, which has a negative pin class. The block's own declaration then replaces it in
    // the copy; pinName keeps what was read.
    if (pinName.pinClass < 0 && block && block->Lookup(pinName.text, pinDecl) && pinDecl) {
        GetPinTypeAndElementTextInfo(token.token, pinDecl, pin, record);
        lookedUp = true;
    }
    // A pin's name inside the value was reported by its lookup already.
    const bool declared = RecoveryPending() || IsDeclaredForCall(value.text);
    if (output)
        CheckOutputParameter(pin, value, declared);
    else
        CheckInputParameter(pinName, pin, value, valueNode, declared);

    // The node is built even if the check reported an error, so the list keeps its place for this
    // parameter. It takes over the value's node.
    auto* parameter = new CStatementParamASGN;
    parameter->m_direction = directionOfPin(pin.pinClass);
    parameter->m_pActual = valueNode;
    // After a lookup the formal side needs a node for the pin. The node first read for the name
    // stays in the frame and goes with EndRule(); otherwise that node is itself the formal side.
    if (lookedUp) {
        auto* formal = new CExpressionVariable;
        SetExpressionVariable(formal, record, pin, token.token);
        parameter->m_pFormal = formal;
    } else {
        parameter->m_pFormal = TakeExpression(0);
    }
    if (!value.isConst)
        AddOperandReference(valueNode, value);
    PushNode(parameter);
    value.typeCode = 508;
    value.dimCount = 0;
    value.isElement = false;
    PushItem(508, std::move(value));
}

void CIECParse::ReduceByRule17()
{
    // param_assignment : variable_name ':=' expression
    ReduceParameterAssignment(false);
}

void CIECParse::ReduceByRule18()
{
    // param_assignment : variable_name '=>' expression
    ReduceParameterAssignment(true);
}

// Handles a parameter without a name. Functions collect such arguments by position, while a block
// refuses them.
void CIECParse::ReduceByRule19()
{
    // param_assignment : expression
    tagSemanticItem parameter = std::move(Item(0));
    CBaseDB* instance = m_pCalleeDB;
    // Only the block's own parameters: a function called in one of its
    // values takes its arguments by position.
    const bool blockParameter = instance && m_callNames.size() == m_calleeCallDepth;
    if (blockParameter && instance->GetTypeID() == DT_FB && m_paramName != instance->GetName()) {
        // Once per call, however many positional parameters follow.
        ReportCheckError(err::positionalToBlock(), err::PositionalParameter, parameter.line);
        // Serves as the mark that the message was given and, by no longer being empty, keeps the
        // arguments from being collected below. For b1(1, 2) the first value reports and sets the
        // mark, the second is silent, and neither is counted.
        m_paramName = instance->GetName();
    } else if ((parameter.isFunctionName && m_lookaheadText != QLatin1String("(")) || parameter.isProgramName) {
        ReportCheckError(err::unknownParameterType(), err::PositionalParameter, parameter.line);
    }
    if (m_paramName.isEmpty()) {
        m_paramStack.append(parameter);
        // The counts go to the innermost open call: f(a, b) raises them from the 0 set by OpenCall
        // to 2. The lists are tested first because last() needs an entry.
        if (!m_argCounts.isEmpty())
            ++m_argCounts.last();
        if (!m_paramCounts.isEmpty())
            ++m_paramCounts.last();
    }
    // The expression is passed on as it is, without a CStatementParamASGN around it, so a
    // parameter list can hold both kinds of nodes.
    PushNode(TakeNode(0));
    parameter.typeCode = 508;
    PushItem(508, std::move(parameter));
}
