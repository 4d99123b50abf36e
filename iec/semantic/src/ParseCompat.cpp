// Operand compatibility of assignments, comparisons and arithmetic, the
// result types of arithmetic and bit-string operators, and the checks of
// divisions and CASE labels.
#include <iec/CIECParse.h>

#include <iec/RecognizeData.h>
#include <iec/SyntaxTree.h>

#include "ParseSupport.h"
#include "ParseMemo.h"

#include <projdata/CAppGlobalFunc.h>

#include <QPair>
#include <QVarLengthArray>

namespace {

// The range test relies on the codes from BT_BYTE to BT_LREAL holding numeric types without a gap
// for others, so a new code placed between them would pass as an operand of arithmetic.
// Enumerations are let in by name.
bool isNumeric(unsigned int code)
{
    return (code >= BT_BYTE && code <= BT_LREAL) || code == BT_ENUM;
}

// A value an operator can take: a scalar or one element of an array.
bool usable(const tagSemanticItem& item)
{
    return item.dimCount == 0 || item.isElement;
}

// Stricter than usable(): an array element passes there but not here. CanAddAndSub asks for it
// when a pointer is involved.
bool plain(const tagSemanticItem& item)
{
    return item.dimCount == 0 && !item.isElement;
}

// Looks at the literal's text, not its value, so a BYTE written as 0 or 1 matches while 01 or 16#1
// does not. Such a literal may stand for a BOOL in CanCompare.
bool isByteZeroOrOne(const tagSemanticItem& item)
{
    return item.typeCode == BT_BYTE && (item.text == QLatin1String("0") || item.text == QLatin1String("1"));
}

bool inCodes(unsigned int code, std::initializer_list<unsigned int> codes)
{
    for (unsigned int c : codes)
        if (c == code)
            return true;
    return false;
}

// Result type of an arithmetic operation: row the right operand's code,
// column the left's; 0 where no type is assigned (the right keeps its own).
const unsigned int kPromotionOrder[] = {BT_BYTE, BT_WORD, BT_DWORD, BT_SINT,  BT_USINT, BT_INT,  BT_UINT, BT_DINT,
                                        BT_UDINT, BT_LINT, BT_ULINT, BT_LWORD, BT_REAL,  BT_LREAL, BT_ENUM};
constexpr int kPromotionSize = sizeof(kPromotionOrder) / sizeof(*kPromotionOrder);

namespace cell {
constexpr unsigned int B = BT_BYTE, W = BT_WORD, DW = BT_DWORD, SI = BT_SINT, USI = BT_USINT, I = BT_INT,
                       UI = BT_UINT, DI = BT_DINT, UDI = BT_UDINT, LI = BT_LINT, ULI = BT_ULINT, LW = BT_LWORD,
                       R = BT_REAL, LR = BT_LREAL;
}  // namespace cell
using namespace cell;
// Rows and columns both follow kPromotionOrder, so a new type needs a row and a column at the same
// position as its entry there. The table is not symmetric: a left LINT with a right REAL gives
// REAL, but a left REAL with a right LINT hits a 0 and stays LINT. ULINT and LWORD mixed take the
// left operand's type.
const unsigned int kPromotion[kPromotionSize][kPromotionSize] = {
    //        BYTE WORD DWORD SINT USINT INT UINT DINT UDINT LINT ULINT LWORD REAL LREAL enum
    /*BYTE */ {B, W, DW, B, B, I, UI, DI, UDI, LI, ULI, LW, R, LR, I},
    /*WORD */ {W, W, DW, W, W, W, W, DI, UDI, LI, ULI, LW, R, LR, W},
    /*DWORD*/ {DW, DW, DW, DW, DW, DW, DW, DW, DW, LI, ULI, LW, R, LR, DW},
    /*SINT */ {B, W, DW, SI, USI, I, UI, DI, UDI, LI, ULI, LW, R, LR, I},
    /*USINT*/ {B, W, DW, USI, USI, I, UI, DI, UDI, LI, ULI, LW, R, LR, I},
    /*INT  */ {I, W, DW, I, I, I, UI, DI, UDI, LI, ULI, LW, R, LR, I},
    /*UINT */ {UI, W, DW, UI, UI, UI, UI, DI, UDI, LI, ULI, LW, R, LR, UI},
    /*DINT */ {DI, DI, DW, DI, DI, DI, DI, DI, UDI, LI, ULI, LW, R, LR, DI},
    /*UDINT*/ {UDI, UDI, DW, UDI, UDI, UDI, UDI, UDI, UDI, LI, ULI, LW, R, LR, UDI},
    /*LINT */ {LI, LI, LI, LI, LI, LI, LI, LI, LI, LI, ULI, LW, 0, 0, LI},
    /*ULINT*/ {ULI, ULI, ULI, ULI, ULI, ULI, ULI, ULI, ULI, ULI, ULI, LW, 0, 0, ULI},
    /*LWORD*/ {LW, LW, LW, LW, LW, LW, LW, LW, LW, LW, ULI, LW, 0, 0, LW},
    /*REAL */ {R, R, R, R, R, R, R, R, R, R, R, R, R, LR, R},
    /*LREAL*/ {LR, LR, LR, LR, LR, LR, LR, LR, LR, LR, LR, LR, LR, LR, LR},
    /*enum */ {I, W, DW, I, I, I, UI, DI, UDI, LI, ULI, LW, R, LR, I},
};

// Gives -1 for a code that takes no part in promotion, such as BT_TIME; the result must be tested
// before it is used as an index.
int promotionIndex(unsigned int code)
{
    for (int i = 0; i < kPromotionSize; ++i)
        if (kPromotionOrder[i] == code)
            return i;
    return -1;
}

// Magnitudes below the smallest normal number count as zero.
constexpr float kSmallestNormalFloat = 1.1754944e-38f;
constexpr double kSmallestNormalDouble = 2.2250738585072014e-308;


}  // namespace

// Judges by type codes alone and never reads the source's value or text: a source typed DINT does
// not match an INT target even when its value is 5.
DATATYPEMATCHERROR CIECParse::ConstantCanEvaluate(unsigned int target, tagSemanticItem& source)
{
    const unsigned int s = source.typeCode;
    // The target is tested before the source, so an unresolved target is a mismatch even for a
    // source code that the test further down would let through.
    if (target == BT_NOTFOUND)
        return DATATYPE_MISMATCH;
    if (target == BT_MULTI)
        return s == BT_MULTI ? DATATYPE_MATCH : DATATYPE_MISMATCH;
    // Codes outside the table (a BIT member's 12) and the unassigned ones fit.
    if (s < BT_BOOL || s > BT_NOTFOUND || s == 2001 || s == 2015)
        return DATATYPE_MATCH;

    auto match = [s](std::initializer_list<unsigned int> codes) {
        return inCodes(s, codes) ? DATATYPE_MATCH : DATATYPE_MISMATCH;
    };
    // Integer targets look at width and ignore sign: INT takes UINT and WORD, but not DINT. A
    // narrower source fits a wider target, never the other way round.
    switch (target) {
    case BT_BOOL: return match({BT_BOOL});
    case BT_BYTE:
    case BT_SINT:
    case BT_USINT: return match({BT_BYTE, BT_SINT, BT_USINT});
    case BT_WORD:
    case BT_INT:
    case BT_UINT:
    case BT_ENUM: return match({BT_BYTE, BT_WORD, BT_SINT, BT_USINT, BT_INT, BT_UINT, BT_ENUM});
    case BT_DWORD:
    case BT_DINT:
    case BT_UDINT:
        return match({BT_BYTE, BT_WORD, BT_DWORD, BT_SINT, BT_USINT, BT_INT, BT_UINT, BT_DINT, BT_UDINT, BT_ENUM});
    case BT_LINT:
    case BT_ULINT:
    case BT_LWORD: return (s >= BT_BYTE && s <= BT_LWORD) || s == BT_ENUM ? DATATYPE_MATCH : DATATYPE_MISMATCH;
    case BT_REAL: {
        // On this compile target an LREAL source is a full match for REAL; on others it falls
        // through to the precision-loss list below.
        const bool lrealFits = CAppGlobalFunc::GetCompileTarget() == vp::CompileTarget::PPCNoLReal;
        if (inCodes(s, {BT_BYTE, BT_WORD, BT_SINT, BT_USINT, BT_INT, BT_UINT, BT_REAL, BT_ENUM}) ||
            (s == BT_LREAL && lrealFits))
            return DATATYPE_MATCH;
        // A REAL has 24 significant bits, so 32-bit and 64-bit integers may be rounded: 16777217
        // becomes 16777216. That is reported as a loss, not as a mismatch.
        if (inCodes(s, {BT_DWORD, BT_DINT, BT_UDINT, BT_LINT, BT_ULINT, BT_LWORD, BT_LREAL}))
            return DATATYPE_PRECISION_LOSS;
        return DATATYPE_MISMATCH;
    }
    case BT_LREAL:
        if ((s >= BT_BYTE && s <= BT_UDINT) || inCodes(s, {BT_REAL, BT_LREAL, BT_ENUM}))
            return DATATYPE_MATCH;
        // An LREAL has 53 significant bits, which hold any 32-bit integer exactly but not every
        // 64-bit one.
        if (inCodes(s, {BT_LINT, BT_ULINT, BT_LWORD}))
            return DATATYPE_PRECISION_LOSS;
        return DATATYPE_MISMATCH;
    case BT_STRING:
    case BT_TOD:
    case BT_DT:
    case BT_TIME:
    case BT_DATE: return s == target ? DATATYPE_MATCH : DATATYPE_MISMATCH;
    default: return DATATYPE_MATCH;
    }
}

bool CIECParse::CanCompare(const tagSemanticItem& left, const tagSemanticItem& right)
{
    if (left.isPointer || right.isPointer)
        return false;
    if (!usable(left) || !usable(right))
        return false;
    // A bit operand (a BIT member or element) compares as a BOOL on either
    // side: b = pt.flag as well as pt.flag = b.
    const unsigned int l = left.typeCode == BT_BITMEMBER ? BT_BOOL : left.typeCode;
    const unsigned int r = right.typeCode == BT_BITMEMBER ? BT_BOOL : right.typeCode;
    // An array element with a non-zero dimCount passes usable() and still fails this test. The
    // branches that demand scalars therefore refuse it, while BOOL, enumeration and same-type
    // comparisons do not.
    const bool scalars = left.dimCount == 0 && right.dimCount == 0;
    // Must come before the numeric rules, because a BYTE literal 0 or 1 can be read as a BOOL or
    // as a number. With a BOOL opposite it, flag = 1 and 1 = flag pass and flag = 2 fails; without
    // a BOOL, 1 = count is an ordinary numeric comparison.
    if (l == BT_BOOL || r == BT_BOOL || isByteZeroOrOne(left) || isByteZeroOrOne(right)) {
        if (l == BT_BOOL)
            return r == BT_BOOL || isByteZeroOrOne(right);
        if (r != BT_BOOL)
            return ((l == BT_BYTE && isNumeric(r)) || (r == BT_BYTE && isNumeric(l))) && scalars;
        return isByteZeroOrOne(left);
    }
    if (l == BT_ENUM)
        return r == BT_ENUM || (r >= BT_BYTE && r <= BT_LREAL && scalars);
    if (l >= BT_BYTE && l <= BT_LREAL)
        return ((r >= BT_BYTE && r <= BT_LREAL) || r == BT_ENUM) && scalars;
    // These types compare only with their own kind; a TIME against a DT is refused.
    if (inCodes(l, {BT_STRING, BT_TOD, BT_DT, BT_TIME, BT_DATE}))
        return r == l;
    return false;
}

// The operator is not passed in, so addition and subtraction follow the same rules.
bool CIECParse::CanAddAndSub(const tagSemanticItem& left, const tagSemanticItem& right)
{
    const bool leftTime = left.typeCode == BT_TIME;
    const bool rightTime = right.typeCode == BT_TIME;
    if (leftTime && rightTime)
        return !left.isPointer && usable(left) && usable(right);
    // A TIME combines only with another TIME here; T#1s + 5 is refused before the numeric test.
    if (leftTime != rightTime)
        return false;
    if (!left.isPointer && !right.isPointer)
        return usable(left) && usable(right) && isNumeric(left.typeCode) && isNumeric(right.typeCode);
    if (left.isPointer != right.isPointer)
        return left.isPointer ? plain(right) : plain(left);
    return plain(left) || plain(right);
}

bool CIECParse::CanMulAndDiv(const tagSemanticItem& left, const tagSemanticItem& right, bool isMul)
{
    if (left.isPointer || right.isPointer || !usable(left) || !usable(right))
        return false;
    if (isNumeric(left.typeCode) && isNumeric(right.typeCode))
        return true;
    // A TIME times an integer; a TIME cannot be divided.
    return isMul && left.typeCode == BT_TIME &&
           ((right.typeCode >= BT_BYTE && right.typeCode <= BT_UDINT) || right.typeCode == BT_ENUM);
}

// The result is written into right, which then stands for the whole operation; left stays
// unchanged. The operands are not checked here, so the matching Can... method has to accept them
// first.
void CIECParse::GetResultBaseType(const tagSemanticItem& left, tagSemanticItem& right)
{
    if (left.isPointer || right.isPointer) {
        if (left.typeCode == BT_MULTI || left.typeCode == BT_ENUM)
            right.typeName = left.typeName;
        return;
    }
    const int column = promotionIndex(left.typeCode);
    const int row = promotionIndex(right.typeCode);
    // Types outside the table leave right as it is, so TIME + TIME stays TIME.
    if (row < 0 || column < 0)
        return;
    if (const unsigned int result = kPromotion[row][column])
        right.typeCode = result;
}

// Returns -1 where the pair has no common type. DT_ZO adapts to the other operand: with DT_WORD it
// gives DT_WORD, and two of them give DT_BOOL.
int CIECParse::GetInstructionIECType(int left, int right)
{
    auto in = [right](std::initializer_list<int> types) {
        for (int t : types)
            if (t == right)
                return true;
        return false;
    };
    // Bit strings rank BOOL and BIT < BYTE < WORD < DWORD < LWORD; a pair
    // the operand check accepts gives the wider one.
    switch (left) {
    case DT_BOOL:
        if (in({DT_BOOL, DT_BIT, DT_ZO}))
            return DT_BOOL;
        return right == DT_LWORD ? DT_LWORD : -1;
    case DT_BYTE:
        if (in({DT_BYTE, DT_ZO, DT_BIT}))
            return DT_BYTE;
        return in({DT_WORD, DT_DWORD, DT_LWORD}) ? right : -1;
    case DT_WORD:
        if (in({DT_BYTE, DT_WORD, DT_ZO, DT_BIT}))
            return DT_WORD;
        return in({DT_DWORD, DT_LWORD}) ? right : -1;
    case DT_DWORD:
        if (in({DT_BYTE, DT_WORD, DT_DWORD, DT_ZO, DT_BIT}))
            return DT_DWORD;
        return right == DT_LWORD ? DT_LWORD : -1;
    // The right operand is not looked at, here or for a left DT_ZO, where it is passed back
    // unchanged. An unsuitable type would come through as a result if the operand check had not
    // been made before.
    case DT_LWORD: return DT_LWORD;
    case DT_BIT:
        if (in({DT_BOOL, DT_ZO}))
            return DT_BOOL;
        if (right == DT_BIT)
            return DT_BIT;
        return in({DT_BYTE, DT_WORD, DT_DWORD, DT_LWORD}) ? right : -1;
    case DT_ZO: return right == DT_ZO ? DT_BOOL : right;
    default: return right == DT_ZO ? left : -1;
    }
}

// One-character operators arrive as their character code, the others as small numbers. An unknown
// mark leaves m_kind as it was.
void CIECParse::SetExpressionType(CExpressionBasic* node, CSyntaxMark* mark)
{
    if (!node || !mark)
        return;
    switch (mark->m_markCode) {
    case '>': node->m_kind = ExprKind::Gt; break;
    case '<': node->m_kind = ExprKind::Lt; break;
    case 16: node->m_kind = ExprKind::Ge; break;
    case 17: node->m_kind = ExprKind::Le; break;
    case '+': node->m_kind = ExprKind::Add; break;
    case '-': node->m_kind = ExprKind::Sub; break;
    case '*': node->m_kind = ExprKind::Mul; break;
    case '/': node->m_kind = ExprKind::Div; break;
    case 22: node->m_kind = ExprKind::Mod; break;
    default: break;
    }
}

// Sees only a literal divisor; for a variable or an operator expression such as 1 - 1 the answer
// is false.
bool CIECParse::IsZeroOfDivisor(CExpression* expression)
{
    const auto* literal = qobject_cast<const CExpressionConst*>(expression);
    if (!literal)
        return false;
    const CTextInfoConst::Value& v = literal->m_value;
    // The type decides which member of the value is read and which threshold holds: 1e-40 counts
    // as zero for a REAL but not for an LREAL.
    switch (literal->m_iecType) {
    case DT_REAL: return v.f32 > -kSmallestNormalFloat && v.f32 < kSmallestNormalFloat;
    case DT_LREAL: return v.f64 > -kSmallestNormalDouble && v.f64 < kSmallestNormalDouble;
    default: break;
    }
    // Zero has the same bits signed or unsigned, so the unsigned member of the right width serves
    // both. A type with another width is never reported as zero.
    switch (vp::iec::semantic::constValueWidth(literal->m_iecType)) {
    case 1: return v.u8 == 0;
    case 2: return v.u16 == 0;
    case 4: return v.u32 == 0;
    case 8: return v.u64 == 0;
    default: return false;
    }
}

namespace {

using Runs = CExpressionBasic::DivisionRuns;

// The runs of one operator read on its own.
Runs runsOfOperator(int kind)
{
    // lead counts the divisions before the first operator that restarts the count, tail those
    // after the last one. "*" sets neither a count nor reset, so a run passes straight through it.
    Runs r;
    r.known = true;
    if (kind == ExprKind::Div || kind == ExprKind::Mod) {
        r.lead = 1;
        r.tail = 1;
    } else if (kind != ExprKind::Mul) {
        r.reset = true;
    }
    return r;
}

// The runs of a read after b: a run that goes on over the border counts whole.
Runs followedBy(const Runs& a, const Runs& b)
{
    const int limit = vp::iec::semantic::kDivisionNestingLimit;
    Runs r;
    r.known = true;
    // Without a reset in a, the run is still open to the left, so its length is not judged yet. It
    // stays in lead, to be tested when something is put before it or at the root.
    if (!a.reset) {
        r.reset = b.reset;
        r.lead = a.lead + b.lead;
        r.tail = b.reset ? b.tail : r.lead;
        r.tooLong = b.tooLong;
    } else {
        // The run across the border is closed on its left by a's reset, so its full length is
        // known and is tested at once; later joins cannot see it once another reset follows.
        const int border = a.tail + b.lead;
        r.reset = true;
        r.lead = a.lead;
        r.tail = b.reset ? b.tail : border;
        r.tooLong = a.tooLong || b.tooLong || border > limit;
    }
    return r;
}

Runs runsOf(const CExpression* e)
{
    const auto* node = qobject_cast<const CExpressionBasic*>(e);
    if (node && node->m_divisionRuns.known)
        return node->m_divisionRuns;
    Runs none;  // an operand that is no operator neither counts nor resets
    none.known = true;
    return none;
}

}  // namespace

bool CIECParse::IsComplexExpression(CExpression* expression)
{
    // Reads the tree left subtree first, then the operator, then the right
    // subtree: "/" and MOD count, "*" keeps the count, any other operator
    // starts it again; more than the limit in one run is too complex. The
    // runs of each subtree are worked out once, bottom up, without recursion.
    auto* root = qobject_cast<CExpressionBasic*>(expression);
    if (!root)
        return false;
    // On the stack for the usual depth: every operator of a body asks.
    QVarLengthArray<QPair<CExpressionBasic*, bool>, 32> pending;
    pending.append({root, false});
    while (!pending.isEmpty()) {
        const QPair<CExpressionBasic*, bool> top = pending.last();
        pending.removeLast();
        CExpressionBasic* node = top.first;
        // Results stay on the node, so a larger expression built over finished operands only works
        // out its new nodes. A subtree must not change after it has been asked about, or the
        // stored runs no longer fit it.
        if (node->m_divisionRuns.known)
            continue;
        // The first visit puts the node back with the flag set and its operands above it, so they
        // are finished before the second visit combines them.
        if (!top.second) {
            pending.append({node, true});
            for (CExpression* child : {node->m_pRight, node->m_pLeft})
                if (auto* operand = qobject_cast<CExpressionBasic*>(child))
                    pending.append({operand, false});
            continue;
        }
        node->m_divisionRuns =
            followedBy(followedBy(runsOf(node->m_pLeft), runsOfOperator(node->m_kind)), runsOf(node->m_pRight));
    }
    const Runs& r = root->m_divisionRuns;
    const int limit = vp::iec::semantic::kDivisionNestingLimit;
    // The count carried in continues the first run.
    const bool tooComplex = m_complexCount + r.lead > limit || r.tooLong;
    // The count goes on into the next call: with 2 carried in and a lead of 1 it becomes 3, or the
    // tail if something restarted it. After a positive answer it begins at 0 again. Asking twice
    // about the same root adds its runs twice.
    m_complexCount = tooComplex ? 0 : r.reset ? r.tail : m_complexCount + r.lead;
    return tooComplex;
}

bool CIECParse::IsValidateCaseRange(unsigned int selector, const tagSemanticItem& label)
{
    if (label.isConst) {
        if (selector == 0)
            return true;
        return vp::iec::semantic::constFits(m_memo.get(), label.text, GetIECType(selector));
    }
    // For a label that is not a constant the value comes from m_enumValue, which has to be set for
    // this label before the call. Arrays and enumeration variables use 0, which lies in every
    // range below.
    const qint64 x = label.dimCount != 0 || label.isEnumVar ? 0 : m_enumValue;
    switch (selector) {
    case BT_BYTE:
    case BT_USINT: return x >= 0 && x <= 255;
    case BT_WORD:
    case BT_UINT: return x >= 0 && x <= 65535;
    case BT_DWORD:
    case BT_UDINT: return x >= 0 && x <= 4294967295LL;
    case BT_SINT: return x >= -128 && x <= 127;
    case BT_INT: return x >= -32768 && x <= 32767;
    case BT_DINT: return x >= -2147483648LL && x <= 2147483647LL;
    default: return true;
    }
}

// Tests and records in one step: a label that repeats nothing is stored for the labels that
// follow, a repeated one is not. isRange selects whether range or value is used; the other is
// ignored.
bool CIECParse::IsSameCaseListElementValue(tagSubRange range, quint64 value, bool isRange)
{
    if (m_caseValueSets.isEmpty())
        return false;
    // Only the last set is searched, so labels in the other sets do not count as repeats.
    tagCaseValueSet* set = m_caseValueSets.last();
    const qint64 lo = range.lower;
    const qint64 hi = range.upper;
    // Compared as signed, so that -1, a huge number as quint64, is found in a stored -5..0.
    const qint64 v = qint64(value);
    for (const tagSubRange& stored : qAsConst(set->ranges)) {
        // Two ranges clash when they share at least one value: with 3..7 stored, 7..9 repeats and
        // 8..9 does not.
        const bool repeats = isRange ? stored.lower <= hi && stored.upper >= lo
                                     : qint64(stored.lower) <= v && v <= qint64(stored.upper);
        if (repeats)
            return true;
    }
    for (quint64 storedValue : qAsConst(set->values)) {
        const qint64 w = qint64(storedValue);
        if (isRange ? lo <= w && w <= hi : v == w)
            return true;
    }
    if (isRange)
        set->ranges.append(range);
    else
        set->values.append(value);
    return false;
}
