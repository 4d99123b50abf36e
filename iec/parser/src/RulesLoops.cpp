// Semantic actions of FOR, WHILE, REPEAT and EXIT: an integer control
// variable that may be written, integer start, end and step values, BOOL
// conditions, and EXIT only inside a loop body.
#include "RuleSupport.h"

#include <iec/ElementTextInfo.h>

#include <utility>

namespace err = vp::iec::err;
using namespace vp::iec::rules;

namespace {

// A start, end or step value of FOR.
bool forValue(const tagSemanticItem& e)
{
    return !e.isPointer && integerOrEnumCode(e.typeCode) && (e.dimCount == 0 || e.isElement);
}

}  // namespace

bool CIECParse::IsLoopCondition(const tagSemanticItem& c)
{
    if (c.isPointer)
        return false;
    if (c.typeCode != BT_BOOL && c.typeCode != BT_BITMEMBER && !zeroOrOneByte(c))
        return false;
    if (wholeArray(c))
        return false;
    // A sum or product is no condition, whatever its type.
    return c.operandKind != 6 && c.operandKind != 7;
}

void CIECParse::ReduceByRule40()
{
    // iteration_statement : for_statement | while_statement | repeat_statement | exit_statement
    ReduceChain(519, 519);
}

void CIECParse::ReduceByRule44()
{
    // for_statement : FOR control_variable ':=' for_list DO statement_list END_FOR
    const tagSemanticItem& control = Item(1);
    auto* statement = new CStatementFOR;
    statement->m_pBody = TakeNodeAs<CStatementList>(5);
    statement->m_pForList = TakeNodeAs<CFORList>(3);
    statement->m_pControlVar = TakeExpression(1);
    statement->m_line = Item(0).line;
    if (!m_bHasError && statement->m_pControlVar)
        AddToCrossTable(statement->m_pControlVar, control, vp::ReferWrite);
    PushResult(statement, 520, Item(6));
}

void CIECParse::ReduceByRule45()
{
    // control_variable : IDENTIFIER
    tagSemanticItem variable = std::move(Item(0));
    CElementTextInfo* record = nullptr;
    ScopedToken token(m_memo.get(), vp::lex::Identifier, variable.text, variable.line);
    m_bCallName = true;
    const bool found = LookUpIdentifier(token.token, variable, true, record);
    m_bCallName = false;
    if (!found) {
        m_bHasError = true;
    } else {
        // An enumeration value is no variable.
        const bool enumConstant = variable.typeCode == BT_ENUM && !variable.isEnumVar;
        if (!integerOrEnumCode(variable.typeCode) || variable.dimCount != 0 || variable.isPointer || enumConstant)
            ReportCheckError(err::forVariable(), err::ForVariable, variable.line);
        else if (!variable.isWritable)
            // The loop writes its control variable.
            ReportCheckError(err::readOnly(variable.text), err::ReadOnly, variable.line);
    }
    if (RecoveryPending()) {
        HandleError();
        return;
    }
    auto* node = new CExpressionVariable;
    SetExpressionVariable(node, record, variable, token.token);
    PushNode(node);
    PushItem(521, std::move(variable));
}

void CIECParse::ReduceForList(bool withStep)
{
    // Every value that is no integer is reported.
    const tagSemanticItem& start = Item(0);
    const tagSemanticItem& end = Item(2);
    if (!forValue(start))
        ReportCheckError(err::forStart(), err::ForStart, start.line);
    if (!forValue(end))
        ReportCheckError(err::forEnd(), err::ForEnd, end.line);
    if (withStep && !forValue(Item(4)))
        ReportCheckError(err::forStep(), err::ForStep, Item(4).line);
    if (RecoveryPending()) {
        HandleError();
        return;
    }
    auto* list = new CFORList;
    list->m_pStart = TakeExpression(0);
    list->m_pEnd = TakeExpression(2);
    AddOperandReference(list->m_pStart, start);
    AddOperandReference(list->m_pEnd, end);
    if (withStep) {
        list->m_pStep = TakeExpression(4);
        AddOperandReference(list->m_pStep, Item(4));
    }
    PushResult(list, 522, Item(withStep ? 4 : 2));
}

void CIECParse::ReduceByRule46()
{
    // for_list : expression TO expression
    ReduceForList(false);
}

void CIECParse::ReduceByRule47()
{
    // for_list : expression TO expression BY expression
    ReduceForList(true);
}

void CIECParse::ReduceByRule48()
{
    // while_statement : WHILE expression DO statement_list END_WHILE
    const tagSemanticItem& condition = Item(1);
    if (!IsLoopCondition(condition)) {
        ReportCheckError(err::whileCondition(), err::WhileCondition, condition.line);
        HandleError();
        return;
    }
    auto* statement = new CStatementWHILE;
    statement->m_pBody = TakeNodeAs<CStatementList>(3);
    statement->m_pCondition = TakeExpression(1);
    statement->m_line = Item(0).line;
    AddOperandReference(statement->m_pCondition, condition);
    PushResult(statement, 523, Item(4));
}

void CIECParse::ReduceByRule49()
{
    // repeat_statement : REPEAT statement_list UNTIL expression END_REPEAT
    const tagSemanticItem& condition = Item(3);
    if (!IsLoopCondition(condition))
        ReportCheckError(err::repeatCondition(), err::RepeatCondition, condition.line);
    if (RecoveryPending()) {
        HandleError();
        return;
    }
    auto* statement = new CStatementREPEAT;
    statement->m_pCondition = TakeExpression(3);
    if (statement->m_pCondition)
        statement->m_pCondition->m_line = Item(2).line;
    statement->m_pBody = TakeNodeAs<CStatementList>(1);
    statement->m_line = Item(2).line;
    AddOperandReference(statement->m_pCondition, condition);
    // The statement list gives the statement its REPEAT keyword's line.
    m_repeatLine = quint16(Item(0).line);
    PushResult(statement, 524, Item(4));
}

void CIECParse::ReduceByRule50()
{
    // exit_statement : EXIT
    tagSemanticItem item = std::move(Item(0));
    if (m_loopDepth < 1)
        ReportCheckError(err::exitOutsideLoop(), err::ExitOutsideLoop, item.line);
    if (RecoveryPending()) {
        HandleError();
        return;
    }
    auto* statement = new CStatementEXIT;
    statement->m_line = item.line;
    PushNode(statement);
    item.typeCode = 525;
    PushItem(525, std::move(item));
}
