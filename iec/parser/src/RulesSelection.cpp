// Semantic actions of IF with its ELSIF and ELSE parts and of CASE with its
// labels: BOOL conditions, an integer or enumeration selector, labels that
// fit the selector's type and are not used twice in one CASE.
#include "RuleSupport.h"

#include <iec/ElementTextInfo.h>

#include <utility>

namespace err = vp::iec::err;
using namespace vp::iec::rules;

// Tries the accepted shapes one after the other, the first match wins: array element, plain BOOL,
// literal, bit member. The elsif flag matters for the spelling of BOOL literals alone.
bool CIECParse::IsIfCondition(const tagSemanticItem& c, bool elsif)
{
    // A nonzero dimCount needs isElement beside it. A whole ARRAY OF BOOL fails here, fails the
    // next test on dimCount == 0, and ends as refused.
    if (c.dimCount != 0 && c.isElement && c.typeCode == BT_BOOL)
        return true;
    // Literals are held back here because their spelling is judged below. A pointer does not count
    // as the BOOL it may point to.
    if (c.typeCode == BT_BOOL && c.dimCount == 0 && !c.isPointer && c.operandKind != OperandKind::Literal)
        return true;
    if (c.operandKind == OperandKind::Literal && zeroOrOneByte(c))
        return true;
    if (c.typeCode == BT_BOOL && c.operandKind == OperandKind::Literal) {
        static const char* const kIf[] = {"true", "false", "BOOL#false", "BOOL#TRUE", "BOOL#0", "BOOL#1"};
        // The order of the table matters: ELSIF compares with its first two entries, IF with all
        // six. BOOL#1 thus matches here for IF but not for ELSIF, while TRUE matches for both,
        // since case is ignored.
        const int accepted = elsif ? 2 : 6;
        for (int i = 0; i < accepted; ++i)
            if (c.text.compare(QLatin1String(kIf[i]), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }
    return c.typeCode == BT_BITMEMBER;
}

void CIECParse::ReduceByRule20()
{
    // selection_statement : if_statement | case_statement
    ReduceChain(509, 509);
}

// Builds the node shared by IF and ELSIF from a condition and its statements. The arguments are
// positions on the rule's right side, counted from 0: 1, 3, 0 for IF, and 2, 4, 1 for an ELSIF
// that follows a list. Both subtrees pass from the parser to the branch.
CIForElseIFItem* CIECParse::NewBranch(int condition, int statements, int keyword)
{
    auto* branch = new CIForElseIFItem;
    branch->m_pStatements = TakeNodeAs<CStatementList>(statements);
    branch->m_pCondition = TakeExpression(condition);
    branch->m_line = Item(keyword).line;
    // Taking the expression leaves the item in place, so its type and text can still be read for
    // the reference.
    AddOperandReference(branch->m_pCondition, Item(condition));
    return branch;
}

// Common body of the two IF rules, which differ in the else part at position 4. That part moves
// END_IF from position 4 to 5.
void CIECParse::ReduceIf(bool withElse)
{
    // IF expression THEN statement_list [else_part] END_IF
    const tagSemanticItem& condition = Item(1);
    const bool refused = !IsIfCondition(condition, false);
    if (refused) {
        // Like every error it clears the flag of no error yet, so that the
        // body's end does not take the text for one without statements.
        ReportCheckError(err::ifCondition(), err::IfCondition, condition.line);
    }
    // Without ELSE parts only the IF's own refusal asks for recovery.
    if (refused || (withElse && RecoveryPending())) {
        // Nothing has been taken or pushed at this point, so the error handling finds the rule's
        // nodes and items as they were.
        HandleError();
        return;
    }
    auto* statement = new CStatementIF;
    statement->m_pFirstItem = NewBranch(1, 3, 0);
    if (withElse)
        statement->m_pElsePart = TakeNodeAs<CElseIForElseItem>(4);
    statement->m_line = Item(0).line;
    PushNode(statement);
    // The result's item is a copy of END_IF's, while the statement node keeps the line of IF. The
    // array marks are reset so that the statement can't pass for an array or an element.
    tagSemanticItem item = Item(withElse ? 5 : 4);
    item.typeCode = 510;
    item.dimCount = 0;
    item.isElement = false;
    PushItem(510, std::move(item));
}

void CIECParse::ReduceByRule22()
{
    // if_statement : IF expression THEN statement_list END_IF
    ReduceIf(false);
}

void CIECParse::ReduceByRule23()
{
    // if_statement : IF expression THEN statement_list else_part END_IF
    ReduceIf(true);
}

// An index of -1 says that the part is absent and leaves a null pointer in the node. With ELSIF
// branches but no ELSE, keyword is 0 and the line comes from the list's item.
void CIECParse::ReduceElsePart(int elsifList, int elseStatements, int keyword)
{
    auto* part = new CElseIForElseItem;
    part->m_pElseStatements = elseStatements >= 0 ? TakeNodeAs<CStatementList>(elseStatements) : nullptr;
    part->m_pElsifItems = elsifList >= 0 ? TakeNodeAs<CIForElseIFItemList>(elsifList) : nullptr;
    part->m_line = Item(keyword).line;
    // The last symbol of the rule supplies the item: position 1, 0 or 2 for the three callers.
    PushResult(part, 511, Item(m_frame.length - 1));
}

void CIECParse::ReduceByRule24()
{
    // else_part : ELSE statement_list
    ReduceElsePart(-1, 1, 0);
}

void CIECParse::ReduceByRule25()
{
    // else_part : elsif_list
    ReduceElsePart(0, -1, 0);
}

void CIECParse::ReduceByRule26()
{
    // else_part : elsif_list ELSE statement_list
    ReduceElsePart(0, 2, 1);
}

// With a list in front, all positions shift by one: ELSIF, condition and statements stand at 1, 2
// and 4 instead of 0, 1 and 3.
void CIECParse::ReduceElsif(bool toList)
{
    // [elsif_list] ELSIF expression THEN statement_list
    const int first = toList ? 1 : 0;
    const tagSemanticItem& condition = Item(first + 1);
    if (!IsIfCondition(condition, true))
        ReportCheckError(err::elsifCondition(), err::ElsifCondition, condition.line);
    // Unlike an IF without ELSE parts, a recovery already pending from an earlier error stops the
    // rule too, not just a refused condition.
    if (RecoveryPending()) {
        HandleError();
        return;
    }
    CIForElseIFItem* branch = NewBranch(first + 1, first + 3, first);
    auto* list = toList ? TakeNodeAs<CIForElseIFItemList>(0) : nullptr;
    // Covers both the first ELSIF, which has no list yet, and a list position that yields no node.
    if (!list)
        list = new CIForElseIFItemList;
    // Appending keeps the branches in source order, in which the conditions have to be tested.
    list->m_items.append(branch);
    PushResult(list, 512, Item(first + 3));
}

void CIECParse::ReduceByRule27()
{
    // elsif_list : elsif_list ELSIF expression THEN statement_list
    ReduceElsif(true);
}

void CIECParse::ReduceByRule28()
{
    // elsif_list : ELSIF expression THEN statement_list
    ReduceElsif(false);
}

namespace {

// An element of an integer array is a valid selector, the whole array and a pointer are not.
bool acceptedSelector(const tagSemanticItem& s)
{
    return integerOrEnumCode(s.typeCode) && (s.dimCount == 0 || s.isElement) && !s.isPointer;
}

}  // namespace

void CIECParse::ReduceByRule29()
{
    // case_statement : CASE expression OF case_element_list END_CASE
    const tagSemanticItem& selector = Item(1);
    const bool refused = !acceptedSelector(selector);
    if (refused)
        ReportCheckError(err::caseSelector(), err::CaseSelector, selector.line);
    // m_firstOperand is what the label rules check their types against. The labels have been
    // reduced by now, so it is cleared, and this happens before the error exit so that a refused
    // CASE leaves nothing behind.
    m_firstOperand = tagSemanticItem();
    m_firstOperandState = -1;
    if (refused) {
        HandleError();
        return;
    }
    auto* statement = new CStatementCASE;
    statement->m_pCaseList = TakeNodeAs<CCaseList>(3);
    statement->m_pSelector = TakeExpression(1);
    // Just a selector that is a plain variable is entered here as read, and not once an error has
    // been found.
    if (!m_bHasError && syntax_cast<const CExpressionVariable*>(statement->m_pSelector))
        AddToCrossTable(statement->m_pSelector, selector, vp::ReferRead);
    m_caseLine = quint16(Item(0).line);
    PushResult(statement, 513, Item(4));
}

// Same course as the form without ELSE, but any pending recovery ends it, not the selector's
// refusal alone.
void CIECParse::ReduceByRule30()
{
    // case_statement : CASE expression OF case_element_list ELSE statement_list END_CASE
    const tagSemanticItem& selector = Item(1);
    if (!acceptedSelector(selector))
        ReportCheckError(err::caseSelector(), err::CaseSelector, selector.line);
    m_firstOperand = tagSemanticItem();
    m_firstOperandState = -1;
    if (RecoveryPending()) {
        HandleError();
        return;
    }
    auto* statement = new CStatementCASE;
    statement->m_pElseStatements = TakeNodeAs<CStatementList>(5);
    statement->m_pCaseList = TakeNodeAs<CCaseList>(3);
    statement->m_pSelector = TakeExpression(1);
    statement->m_line = Item(0).line;
    if (!m_bHasError && syntax_cast<const CExpressionVariable*>(statement->m_pSelector))
        AddToCrossTable(statement->m_pSelector, selector, vp::ReferRead);
    m_caseLine = quint16(Item(0).line);
    PushResult(statement, 513, Item(6));
}

void CIECParse::ReduceByRule31()
{
    // case_element_list : case_element_list case_element
    auto* list = TakeNodeAs<CCaseList>(0);
    if (!list)
        list = new CCaseList;
    // An element without a node is skipped, so the list holds no null pointers.
    if (auto* element = TakeNodeAs<CCaseElement>(1))
        list->m_items.append(element);
    PushResult(list, 514, Item(1));
}

void CIECParse::ReduceByRule32()
{
    // case_element_list : case_element
    auto* list = new CCaseList;
    if (auto* element = TakeNodeAs<CCaseElement>(0))
        list->m_items.append(element);
    PushResult(list, 514, Item(0));
}

void CIECParse::ReduceByRule33()
{
    // case_element : case_list ':' statement_list
    auto* element = new CCaseElement;
    element->m_pStatements = TakeNodeAs<CStatementList>(2);
    element->m_pLabels = TakeNodeAs<CCaseElementList>(0);
    PushResult(element, 515, Item(2));
}

// Gives a label's value as one signed number, so that labels written differently can be compared.
// Names of enumeration constants are tried first, then the text is read as a number.
qint64 CIECParse::CaseLabelValue(const QString& text)
{
    int enumValue = 0;
    if (m_pPOU->IsEnumConst(text, enumValue))
        return enumValue;
    // -1 stands for "no integer found". A text that leaves all the start values alone gives -1
    // through realValue, and a label of -1 gives the same result as long as realValue keeps its
    // start value.
    int intValue = -1;
    double realValue = -1.0;
    quint64 longValue = 0;
    bool is64 = false;
    GetValueFromConstString(text, true, intValue, realValue, longValue, is64);
    if (is64)
        return qint64(longValue);
    if (intValue != -1)
        return intValue;
    return qint64(realValue);
}

// Compares by value, not by text: 16 and 16#10 in one CASE count as the same label, and so does an
// enumeration constant with the value 16. The last argument, false, marks a single value, for
// which the pair of bounds is unused filler.
void CIECParse::CheckCaseLabelRepeat(const tagSemanticItem& label)
{
    // A range's item has no text: ranges are tested where they are read.
    if (label.text.isEmpty())
        return;
    if (IsSameCaseListElementValue({0, 0}, quint64(CaseLabelValue(label.text)), false))
        ReportCheckError(err::caseLabelRepeated(label.text), err::CaseLabelRepeated, label.line);
}

// The item is moved out first and serves as the result's item at the end. The expression node is
// fetched separately by its position, so it is still there after the move.
void CIECParse::ReduceByRule34()
{
    // case_list : case_list ',' case_list_element
    tagSemanticItem label = std::move(Item(2));
    CheckCaseLabelRepeat(label);
    auto* list = TakeNodeAs<CCaseElementList>(0);
    if (!list)
        list = new CCaseElementList;
    if (CExpression* value = TakeExpression(2))
        list->m_items.append(value);
    PushNode(list);
    // The list's item keeps the text and line of its latest label; just the type code changes to
    // that of the list.
    label.typeCode = 516;
    PushItem(516, std::move(label));
}

void CIECParse::ReduceByRule35()
{
    // case_list : case_list_element
    tagSemanticItem label = std::move(Item(0));
    CheckCaseLabelRepeat(label);
    auto* list = new CCaseElementList;
    if (CExpression* value = TakeExpression(0))
        list->m_items.append(value);
    PushNode(list);
    label.typeCode = 516;
    PushItem(516, std::move(label));
}

void CIECParse::ReduceByRule36()
{
    // case_list_element : subrange
    ReduceChain(517, 517);
}

// The tests form one chain, so a constant gets one error at most: first its type, then whether it
// fits the selector's type in m_firstOperand.
void CIECParse::ReduceByRule37()
{
    // case_list_element : CONSTANT
    tagSemanticItem label = std::move(Item(0));
    bool reported = true;
    if (!integerCode(label.typeCode) || label.dimCount != 0)
        ReportCheckError(err::caseLabel(), err::CaseLabel, label.line);
    else if (!IsValidateCaseRange(m_firstOperand.typeCode, label))
        ReportCheckError(err::caseLabelRange(label.text, GetTypeInString(m_firstOperand)), err::CaseLabelRange,
                         label.line);
    else
        reported = false;
    if (reported) {
        HandleError();
        return;
    }
    // The node is built while the label still has the type code of its constant; 517 replaces it
    // right after.
    PushNode(NewConstNode(label));
    label.typeCode = 517;
    PushItem(517, std::move(label));
}

// A name is valid as a label if it is an enumeration constant. A label that already has BT_ENUM
// skips the lookup.
void CIECParse::ReduceByRule38()
{
    // case_list_element : IDENTIFIER
    tagSemanticItem label = std::move(Item(0));
    bool found = true;
    if (label.typeCode != BT_ENUM) {
        ScopedToken token(m_memo.get(), vp::lex::Identifier, label.text, label.line);
        CElementTextInfo* record = nullptr;
        m_bCallName = true;
        found = LookUpIdentifier(token.token, label, true, record);
        // A failed lookup sets the error flag itself, and the label error below is left out
        // because it asks for found.
        if (!found)
            m_bHasError = true;
    }
    // The decision between a label and a statement leaves the lookup raised.
    m_bCallName = false;
    // isEnumVar tells a variable of an enumeration type from a constant; the variable is refused,
    // as is an array.
    if (found && !(label.typeCode == BT_ENUM && label.dimCount == 0 && !label.isEnumVar))
        ReportCheckError(err::caseLabel(), err::CaseLabel, label.line);
    // An enumeration label is tested as an INT, matching the DT_INT of its node below, so the
    // selector's type has to take INT. The test also runs after a failed one above, so one name
    // can bring two errors.
    tagSemanticItem asInt;
    asInt.typeCode = BT_INT;
    if (!IsValidateCaseRange(m_firstOperand.typeCode, asInt))
        ReportCheckError(err::caseLabelRange(label.text, GetTypeInString(m_firstOperand)), err::CaseLabelRange,
                         label.line);
    if (RecoveryPending()) {
        HandleError();
        return;
    }
    auto* constant = new CExpressionEnumConst;
    ScopedToken token(m_memo.get(), vp::lex::Identifier, label.text, label.line);
    constant->SetToken(&token.token);
    // Type name and value come from members of the parser, not from the label, so they must still
    // be those of this name when the node is filled.
    constant->m_enumTypeName = m_enumTypeName;
    constant->m_enumValue = m_enumValue;
    constant->m_iecType = DT_INT;
    if (!m_bHasError)
        AddToCrossTable(constant, label, vp::ReferEnumConst);
    PushNode(constant);
    label.typeCode = 517;
    PushItem(517, std::move(label));
}

// Turns two constants into one CaseRange node with the bounds as its left and right side. Several
// errors can be reported for one range before recovery is decided at the end.
void CIECParse::ReduceByRule39()
{
    // subrange : CONSTANT '..' CONSTANT
    const tagSemanticItem& lower = Item(0);
    tagSemanticItem upper = std::move(Item(2));
    bool integers = true;
    // Both bounds are tested even if the first one fails, the upper before the lower. The value
    // tests need two integers and are skipped otherwise.
    const tagSemanticItem* const bounds[] = {&upper, &lower};
    for (const tagSemanticItem* bound : bounds) {
        if (!integerCode(bound->typeCode) || bound->dimCount != 0) {
            ReportCheckError(err::rangeBound(), err::RangeBound, bound->line);
            integers = false;
        }
    }
    if (integers) {
        // The bounds by the values of their constants, whatever their base
        // (16#10..16#1F is 16..31).
        const qint64 lo = CaseLabelValue(lower.text);
        const qint64 hi = CaseLabelValue(upper.text);
        // 10..5 is refused, 5..5 is allowed. A range in the wrong order is not compared with the
        // earlier labels.
        if (lo > hi)
            ReportCheckError(err::rangeOrder(), err::RangeOrder, upper.line);
        else if (IsSameCaseListElementValue({lo, hi}, 0, true))
            ReportCheckError(err::caseRangeRepeated(lower.text, upper.text), err::CaseLabelRepeated, lower.line);
        const QString selector = GetTypeInString(m_firstOperand);
        if (!IsValidateCaseRange(m_firstOperand.typeCode, lower))
            ReportCheckError(err::caseLabelRange(lower.text, selector), err::CaseLabelRange, lower.line);
        if (!IsValidateCaseRange(m_firstOperand.typeCode, upper))
            ReportCheckError(err::caseLabelRangeQuoted(upper.text, selector), err::CaseLabelRange, upper.line);
    }
    if (RecoveryPending()) {
        HandleError();
        return;
    }
    auto* range = new CExpressionBasic;
    range->m_kind = ExprKind::CaseRange;
    range->m_pLeft = NewConstNode(lower);
    range->m_pRight = NewConstNode(upper);
    PushNode(range);
    upper.typeCode = 518;
    // The empty text is the mark by which CheckCaseLabelRepeat passes over ranges. It must be
    // cleared after the node of the upper bound is built, which needs the text.
    upper.text.clear();
    PushItem(518, std::move(upper));
}
