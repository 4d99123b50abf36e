// Semantic actions of the binary operators: OR, XOR, AND, the comparisons,
// addition and subtraction with pointer arithmetic, multiplication,
// division and MOD with a constant divisor of zero and the nesting of "/"
// and MOD, and the operator marks.
#include "RuleSupport.h"

#include <utility>

namespace err = vp::iec::err;
using namespace vp::iec::rules;

// Shared by OR, XOR and AND. Items 0 and 2 are the operands. The right operand's item is rewritten
// into the item of the result, so whatever type code it holds after the check is the type that the
// enclosing rule sees.
void CIECParse::ReduceLogical(int kind, int symbol, int form)
{
    const tagSemanticItem left = std::move(Item(0));
    tagSemanticItem right = std::move(Item(2));
    // An operand that was already reported skips the check, so one mistake does not produce a
    // second message here.
    if (!OperandReported(left) && !OperandReported(right))
        CheckLogicalOperatorParameter(left, right);
    // No node has been taken from the frame yet, so this exit has nothing to delete.
    if (RecoveryPending()) {
        HandleError();
        return;
    }
    auto* node = new CExpressionBasic;
    node->m_kind = kind;
    node->m_pRight = TakeExpression(2);
    node->m_pLeft = TakeExpression(0);
    // Either operand may have no node. The result then keeps the type its constructor gave it, and
    // the tree is still built.
    if (node->m_pLeft && node->m_pRight)
        node->m_iecType = GetInstructionIECType(node->m_pLeft->m_iecType, node->m_pRight->m_iecType);
    PushNode(node);
    if (!m_bHasError)
        AddVarToCrossTableInOperator(node, left, right);
    // The form tells later rules which operator came last: 0 to 2 for OR, XOR and AND, 3 to 5 for
    // comparisons, 6 for a sum, 7 for a product. IsLoopCondition refuses 6 and 7.
    right.operandKind = form;
    right.dimCount = 0;
    right.isElement = false;
    PushItem(symbol, std::move(right));
}

void CIECParse::ReduceByRule51()
{
    // expression : expression OR xor_expression
    ReduceLogical(ExprKind::Or, 526, 0);
}

void CIECParse::ReduceByRule52()
{
    // expression : xor_expression
    ReduceChain(526, 0);
}

void CIECParse::ReduceByRule53()
{
    // xor_expression : xor_expression XOR and_expression
    ReduceLogical(ExprKind::Xor, 527, 1);
}

void CIECParse::ReduceByRule55()
{
    // and_expression : and_expression AND comparison | and_expression '&' comparison
    ReduceLogical(ExprKind::And, 528, 2);
}

// Serves '=', '<>' and the ordering operators. With withMark the operator comes from the mark node
// at position 1, otherwise from form: 4 is '=', and the other value passed, 5, is '<>'. With
// recoverAlways a pending recovery ends the reduction even if these operands were not refused.
void CIECParse::ReduceComparison(int symbol, int form, bool withMark, bool recoverAlways)
{
    const tagSemanticItem left = std::move(Item(0));
    const tagSemanticItem& op = Item(1);
    tagSemanticItem right = std::move(Item(2));
    // CanCompare runs when neither side has been reported, so refused stays false for an operand
    // that already has its message. Such a comparison still gets its node unless recoverAlways
    // applies.
    const bool refused = !OperandReported(left) && !OperandReported(right) && !CanCompare(left, right);
    if (refused) {
        const tagSemanticItem* const sides[] = {&left, &right};
        // Both sides are looked at, so two undefined names in one comparison give two messages.
        for (const tagSemanticItem* side : sides)
            if (side->typeCode == 0 && side->isProgramName)
                ReportCheckError(err::undefined(side->text), err::Undefined, side->line);
        auto cannot = [&](const tagSemanticItem& side) {
            ReportCheckError(err::cannotTakePart(GetTypeInString(side), op.text), err::TypeError, side.line);
        };
        // At most one message comes from this chain. Pointers go before BT_MULTI, and that before
        // arrays, with the right side first each time: an array compared with a pointer on its
        // right reports the pointer. The general mismatch comes last and is left out when an
        // undefined name was reported above.
        if (right.isPointer)
            cannot(right);
        else if (left.isPointer)
            cannot(left);
        else if (right.typeCode == BT_MULTI)
            cannot(right);
        else if (left.typeCode == BT_MULTI)
            cannot(left);
        else if (right.dimCount != 0)
            cannot(right);
        else if (left.dimCount != 0)
            cannot(left);
        else if (!(left.typeCode == 0 && left.isProgramName) && !(right.typeCode == 0 && right.isProgramName))
            ReportCheckError(err::cannotCompare(GetTypeInString(right), GetTypeInString(left)), err::TypeError,
                             right.line);
        m_bNoError = false;
        m_bHasError = true;
    }
    if (refused || (recoverAlways && RecoveryPending())) {
        HandleError();
        return;
    }
    auto* node = new CExpressionBasic;
    node->m_pRight = TakeExpression(2);
    if (withMark) {
        // The mark was pushed by ReduceOperatorMark and does not become part of the tree, so it is
        // deleted once the node has its operator.
        auto* mark = TakeNodeAs<CSyntaxMark>(1);
        SetExpressionType(node, mark);
        delete mark;
    } else {
        node->m_kind = form == 4 ? ExprKind::Eq : ExprKind::Ne;
    }
    node->m_pLeft = TakeExpression(0);
    node->m_iecType = DT_BOOL;
    PushNode(node);
    // Must stay ahead of the lines below, which turn right from the operand's item into the BOOL
    // result.
    if (!m_bHasError)
        AddVarToCrossTableInOperator(node, left, right);
    right.typeCode = BT_BOOL;
    right.operandKind = form;
    right.dimCount = 0;
    right.isElement = false;
    PushItem(symbol, std::move(right));
}

void CIECParse::ReduceByRule58()
{
    // comparison : comparison '=' equ_expression
    ReduceComparison(529, 4, false, false);
}

void CIECParse::ReduceByRule59()
{
    // comparison : comparison '<>' equ_expression
    ReduceComparison(529, 5, false, true);
}

void CIECParse::ReduceByRule60()
{
    // comparison : equ_expression
    ReduceChain(529, 0);
}

void CIECParse::ReduceByRule61()
{
    // equ_expression : equ_expression comparison_operator add_expression
    ReduceComparison(530, 3, true, false);
}

// Leaves a mark node for the rule that builds the expression, and an item that keeps the
// operator's text and line. Rules 67 and 71 read that text to tell the operators apart, and
// ReduceComparison quotes it in messages; the item's type code becomes the grammar symbol.
void CIECParse::ReduceOperatorMark(int symbol, int markCode)
{
    auto* mark = new CSyntaxMark;
    mark->m_markCode = markCode;
    PushNode(mark);
    tagSemanticItem item = std::move(Item(0));
    item.typeCode = unsigned(symbol);
    PushItem(symbol, std::move(item));
}

void CIECParse::ReduceByRule63()
{
    // comparison_operator : '<'
    ReduceOperatorMark(531, '<');
}

void CIECParse::ReduceByRule64()
{
    // comparison_operator : '>'
    ReduceOperatorMark(531, '>');
}

void CIECParse::ReduceByRule65()
{
    // comparison_operator : '<='
    ReduceOperatorMark(531, 17);
}

void CIECParse::ReduceByRule66()
{
    // comparison_operator : '>='
    ReduceOperatorMark(531, 16);
}

// Addition and subtraction, including pointer arithmetic. The result is built up in right, and the
// node's type is derived from right.typeCode, so the pointer cases have to be settled before the
// node is typed.
void CIECParse::ReduceByRule67()
{
    // add_expression : add_expression add_operator term
    const tagSemanticItem left = std::move(Item(0));
    tagSemanticItem right = std::move(Item(2));
    if (OperandReported(left) || OperandReported(right)) {
        // Nothing more to say about an operand already reported.
    } else if (CanAddAndSub(left, right)) {
        GetResultBaseType(left, right);
    } else {
        ReportCheckError(err::addOperands(), err::AddOperands, right.line);
        HandleError();
        return;
    }
    auto* node = new CExpressionBasic;
    node->m_pRight = TakeExpression(2);
    auto* mark = TakeNodeAs<CSyntaxMark>(1);
    const bool plus = Item(1).text != QLatin1String("-");
    bool pointerResult = false;
    // With p and q pointing to INT: p + 2 and 2 + p are pointers to INT, p - q is a DINT, and p +
    // q and 2 - p are reported. A reported case does not return; its node is built too.
    if (left.isPointer || right.isPointer) {
        auto isReal = [](unsigned int code) { return code == BT_REAL || code == BT_LREAL; };
        // The node is built all the same.
        if ((right.isPointer && !left.isPointer && isReal(left.typeCode)) ||
            (left.isPointer && !right.isPointer && isReal(right.typeCode)))
            ReportCheckError(err::addOperands(), err::AddOperands, right.line);
        pointerResult = true;
        if (left.isPointer && right.isPointer) {
            if (plus) {
                ReportCheckError(err::pointerPlus(), err::PointerOperand, right.line);
            } else {
                // The distance of two pointers.
                right.typeCode = BT_DINT;
                right.isPointer = false;
                pointerResult = false;
            }
        } else if (left.isPointer) {
            // The pointer is on the left but the result lives in right, so right takes over the
            // target's description. For 2 + p it already has it.
            right.typeCode = left.typeCode;
            right.fullTypeText = left.fullTypeText;
            right.dimCount = left.dimCount;
        } else if (!plus) {
            ReportCheckError(err::pointerMinus(), err::PointerOperand, right.line);
        }
    }
    SetExpressionType(node, mark);
    delete mark;
    node->m_pLeft = TakeExpression(0);
    node->m_iecType = GetIECType(right.typeCode);
    node->m_isPointer = false;
    // For p - q the flag of right was cleared above, so this branch is entered as well;
    // pointerResult is false then and keeps the node a DINT.
    if (left.isPointer != right.isPointer) {
        node->m_targetIecType = GetIECType(right.typeCode);
        if (pointerResult) {
            right.isPointer = true;
            node->m_iecType = DT_POINTER;
        }
    }
    PushNode(node);
    if (!m_bHasError)
        AddVarToCrossTableInOperator(node, left, right);
    // A pointer result keeps the dimensions of what it points to; a plain number has none.
    if (!pointerResult)
        right.dimCount = 0;
    right.isElement = false;
    right.operandKind = 6;
    right.typeName = left.typeName;
    PushItem(532, std::move(right));
}

void CIECParse::ReduceByRule69()
{
    // add_operator : '+'
    ReduceOperatorMark(533, '+');
}

void CIECParse::ReduceByRule70()
{
    // add_operator : '-'
    ReduceOperatorMark(533, '-');
}

// Multiplication, division and MOD. Unlike in rule 67, a refused operand pair does not end the
// reduction: the message is given and the node is built all the same.
void CIECParse::ReduceByRule71()
{
    // term : term multiply_operator unary_expression
    const tagSemanticItem left = std::move(Item(0));
    const QString op = Item(1).text;
    tagSemanticItem right = std::move(Item(2));
    const bool isMod = op.compare(QLatin1String("MOD"), Qt::CaseInsensitive) == 0;
    const bool isMul = op == QLatin1String("*");
    CExpression* rightNode = TakeExpression(2);
    if (OperandReported(left) || OperandReported(right)) {
        // Nothing more to say about an operand already reported.
    } else if (isMod) {
        CheckMOD(right, left);  // the result has the divisor's type
    } else if (CanMulAndDiv(left, right, isMul)) {
        // TIME times a number stays TIME, so the type is set directly instead of being worked out
        // from both operands.
        if (isMul && left.typeCode == BT_TIME)
            right.typeCode = BT_TIME;
        else
            GetResultBaseType(left, right);
    } else if (isMul && right.typeCode == BT_TIME) {
        ReportCheckError(err::timeTimes(), err::MulOperands, right.line);
    } else if (right.isPointer) {
        ReportCheckError(err::pointerOperand(), err::PointerOperand, right.line);
    } else if (left.isPointer) {
        ReportCheckError(err::pointerOperand(), err::PointerOperand, left.line);
    } else {
        ReportCheckError(err::mulOperands(), err::MulOperands, right.line);
    }
    // Covers '/' and MOD, and looks at the divisor when its node is a constant: a / 0 is reported,
    // while a / n is not examined.
    if (!isMul && syntax_cast<const CExpressionConst*>(rightNode) && IsZeroOfDivisor(rightNode))
        ReportCheckError(err::divisorZero(), err::DivisorZero, right.line);

    auto* node = new CExpressionBasic;
    node->m_pRight = rightNode;
    auto* mark = TakeNodeAs<CSyntaxMark>(1);
    SetExpressionType(node, mark);
    delete mark;
    node->m_pLeft = TakeExpression(0);
    node->m_iecType = GetIECType(right.typeCode);
    PushNode(node);
    // A run of divisions that is too long is reported once.
    m_complexCount = 0;
    // The nesting is judged on the finished node, so both operands have to be attached before this
    // call.
    if (!RecoveryPending() && IsComplexExpression(node))
        ReportCheckError(err::divisionNesting(vp::iec::semantic::kDivisionNestingLimit), err::DivisionNesting,
                         right.line);
    m_complexCount = 0;
    if (!m_bHasError)
        AddVarToCrossTableInOperator(node, left, right);
    right.operandKind = 7;
    PushItem(534, std::move(right));
}

void CIECParse::ReduceByRule73()
{
    // multiply_operator : '*'
    ReduceOperatorMark(535, '*');
}

void CIECParse::ReduceByRule74()
{
    // multiply_operator : '/'
    ReduceOperatorMark(535, '/');
}

void CIECParse::ReduceByRule75()
{
    // multiply_operator : MOD
    ReduceOperatorMark(535, 22);
}
