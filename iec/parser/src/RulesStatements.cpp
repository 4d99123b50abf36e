// Semantic actions of the statement list, the empty statement, the
// assignment with its checks, and RETURN.
#include "RuleSupport.h"
#include "../../semantic/src/ParseMemo.h"

#include <iec/RecognizeData.h>

#include <utility>

namespace err = vp::iec::err;
using namespace vp::iec::rules;

namespace {

// A statement's line. A REPEAT and a CASE end with their END keyword but
// count from their first one; a statement without a line yet (RETURN, a
// program call) takes its last token's.
void fixStatementLine(CStatement* statement, const tagSemanticItem& last, int repeatLine, int caseLine)
{
    if (vp::iec::semantic::equalsIgnoringCase(last.text, QLatin1String("END_REPEAT")))
        statement->m_line = repeatLine;
    else if (vp::iec::semantic::equalsIgnoringCase(last.text, QLatin1String("END_CASE")))
        statement->m_line = caseLine;
    else if (statement->m_line < 0)
        statement->m_line = last.line;
}

}  // namespace

void CIECParse::ReduceByRule01()
{
    ReduceChain(ParseSymbol::Body, ParseSymbol::Body);
}

void CIECParse::ReduceStatementList(bool toList)
{
    // [statement_list] statement
    const int last = toList ? 1 : 0;
    tagSemanticItem statementItem = std::move(Item(last));
    auto* list = toList ? TakeNodeAs<CStatementList>(0) : new CStatementList;
    if (!list) {
        // No list to add to: the list's element stays what it was.
        PushNode(TakeNode(0));
    } else {
        if (auto* statement = TakeNodeAs<CStatement>(last)) {
            fixStatementLine(statement, statementItem, m_repeatLine, m_caseLine);
            list->m_items.append(statement);
        }
        PushNode(list);
    }
    statementItem.typeCode = ParseSymbol::StatementList;
    PushItem(ParseSymbol::StatementList, std::move(statementItem));
}

void CIECParse::ReduceByRule02()
{
    // statement_list : statement_list statement
    ReduceStatementList(true);
}

void CIECParse::ReduceByRule03()
{
    // statement_list : statement
    ReduceStatementList(false);
}

void CIECParse::ReduceByRule04()
{
    // statement : ';'
    PushNode(new CStatementNOP);
    tagSemanticItem item = std::move(Item(0));
    item.typeCode = 502;
    PushItem(502, std::move(item));
}

void CIECParse::ReduceByRule05()
{
    // statement : assignment_statement ';'
    // The statement is over: an error in it no longer asks for recovery.
    SettleErrors();
    PushNode(TakeNode(0));
    PushItem(502, Item(1));
}

void CIECParse::ReduceByRule06()
{
    // statement : subprogram_control_statement ';'
    SettleErrors();
    PushNode(TakeNode(0));
    PushItem(502, Item(1));
}

void CIECParse::ReduceByRule07()
{
    // statement : selection_statement | iteration_statement
    SettleErrors();
    ReduceChain(502, 502);
}

void CIECParse::ReduceByRule09()
{
    // assignment_statement : variable ':=' expression
    const tagSemanticItem& target = Item(0);
    tagSemanticItem value = std::move(Item(2));
    CExpression* valueNode = TakeExpression(2);
    CheckAssignment(target, value, valueNode);

    auto* statement = new CStatementASGN;
    statement->m_pLeft = TakeExpression(0);
    statement->m_pRight = valueNode;
    statement->m_line = target.line;
    if (!m_bHasError) {
        CExpression* left = statement->m_pLeft;
        if (syntax_cast<const CExpressionVariable*>(left) || syntax_cast<const CExpressionDirectAddress*>(left))
            AddToCrossTable(left, target, vp::ReferWrite);
        if (syntax_cast<const CExpressionVariable*>(valueNode)) {
            if (!value.isConst)
                AddToCrossTable(valueNode, value, vp::ReferRead);
        } else if (syntax_cast<const CExpressionEnumConst*>(valueNode)) {
            AddToCrossTable(valueNode, value, vp::ReferEnumConst);
        } else if (syntax_cast<const CExpressionDirectAddress*>(valueNode)) {
            AddToCrossTable(valueNode, value, vp::ReferRead);
        }
    }
    PushNode(statement);
    value.typeCode = 503;
    value.dimCount = 0;
    value.isElement = false;
    PushItem(503, std::move(value));
}

void CIECParse::CheckAssignment(const tagSemanticItem& target, const tagSemanticItem& value,
                                const CExpression* valueNode)
{
    const int line = value.line;
    auto refuse = [&](const QString& text) { ReportCheckError(text, err::TypeError, line); };
    auto convert = [&] { refuse(err::cannotConvertQuoted(GetTypeInString(value), GetTypeInString(target))); };

    if ((target.typeCode == 0 || value.typeCode == 0) && !target.isProgramName && !value.isProgramName) {
        // The operand without a type was reported when it was read; one
        // that was not is refused here, so that the refusal says why.
        if (!RecoveryPending())
            return convert();
        m_bNoError = false;
        m_bHasError = true;
        return;
    }
    // An operand whose error was reported in this statement is not judged
    // again by its type; whether the target may be written still is.
    const bool reported = RecoveryPending();
    if (target.isPointer != value.isPointer && !reported)
        return convert();
    if (!target.isWritable)
        return ReportCheckError(err::readOnly(target.text), err::ReadOnly, target.line);
    if (value.isProgramName || target.isProgramName || target.isFunctionName)
        return ReportCheckError(err::undefined(value.isProgramName ? value.text : target.text), err::Undefined, line);
    if (reported)
        return;
    if (target.dimCount != 0 || value.dimCount != 0)
        return CheckArrayAsgn(target, value);
    if ((target.typeCode == BT_MULTI && !target.isPointer) || (value.typeCode == BT_MULTI && !value.isPointer))
        return CheckFBOrStructAsgn(target, value);
    if ((target.typeCode == BT_ENUM && !target.isPointer) || (value.typeCode == BT_ENUM && !value.isPointer))
        return CheckEnumAsgn(target, value);
    if (valueNode && valueNode->m_kind == ExprKind::Negate && unsignedCode(target.typeCode))
        return ReportCheckError(err::negativeToUnsigned(GetTypeInString(target)), err::NegativeToUnsigned, line);
    if (valueNode && valueNode->m_kind == ExprKind::Const && value.typeCode == BT_BYTE &&
        target.typeCode == BT_BOOL) {
        if (!zeroOrOneByte(value))
            convert();
        return;
    }
    tagSemanticItem source = value;
    const DATATYPEMATCHERROR fit = ConstantCanEvaluate(target.typeCode, source);
    const bool pointers = target.isPointer || value.isPointer;
    if (fit == DATATYPE_MISMATCH && !pointers)
        return convert();
    if (fit == DATATYPE_PRECISION_LOSS && !pointers) {
        SetErrorInfo(err::precisionLossQuoted(GetTypeInString(value), GetTypeInString(target)), err::TypeError, line,
                     true);
        return;
    }
    if ((value.operandKind == OperandKind::Literal || value.operandKind == OperandKind::SignedLiteral) &&
        value.isConst && value.typeCode != BT_STRING && !target.isConst &&
        !vp::iec::semantic::constFits(m_memo.get(), value.text, GetOperandIECType(target.typeCode)))
        refuse(err::constantOutOfRangeQuoted(GetTypeInString(target)));
}

void CIECParse::ReduceByRule10()
{
    // subprogram_control_statement : fb_invocation
    ReduceChain(504, 0);
}

void CIECParse::ReduceByRule11()
{
    // subprogram_control_statement : RETURN
    PushNode(new CStatementRETURN);
    tagSemanticItem item = std::move(Item(0));
    item.typeCode = 504;
    PushItem(504, std::move(item));
}
