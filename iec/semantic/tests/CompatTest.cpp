// Operand compatibility, result types, and the division and CASE label checks.
#include "SemanticTestSupport.h"

#include <QMap>
#include <QStringList>

namespace {

using semtest::TargetScope;

// Pairs type names with the codes of the 2000 series and doubles as the list of source types,
// since the assignment test walks every entry. The map is a function static built on the first
// call, so the returned reference stays valid for the whole run. No name has 2001 or 2015; the
// tests use these two gaps as unassigned codes.
const QMap<QString, unsigned int>& codes()
{
    static const QMap<QString, unsigned int> map{
        {"BOOL", 2000},  {"BYTE", 2002},  {"WORD", 2003}, {"DWORD", 2004}, {"SINT", 2005},  {"USINT", 2006},
        {"INT", 2007},   {"UINT", 2008},  {"DINT", 2009}, {"UDINT", 2010}, {"LINT", 2011},  {"ULINT", 2012},
        {"LWORD", 2013}, {"REAL", 2014},  {"LREAL", 2016}, {"STRING", 2017}, {"TOD", 2018}, {"DT", 2019},
        {"TIME", 2020},  {"DATE", 2021},  {"MULTI", 2022}, {"ENUM", 2023},  {"NOTFOUND", 2024},
    };
    return map;
}

unsigned int code(const QString& name)
{
    // A name that is not in the map gives 0 and no error, so a misspelt name in a test table goes
    // on as type code 0 instead of stopping the test.
    return codes().value(name);
}

// Sets just the fields that the checks tell apart. The dimension count stays set for an array
// element, and only the element flag separates it from a whole array: item(2007, "", 1) is an INT
// array, item(2007, "", 1, true) one element of such an array.
tagSemanticItem item(unsigned int typeCode, const QString& text = QString(), int dims = 0, bool element = false,
                     bool pointer = false)
{
    tagSemanticItem i;
    i.typeCode = typeCode;
    i.text = text;
    i.dimCount = dims;
    i.isElement = element;
    i.isPointer = pointer;
    return i;
}

using Compat = semtest::AnalyserTest;

// Two operands and whether the operator takes them.
struct PairCase {
    tagSemanticItem left;
    tagSemanticItem right;
    bool expected;
    // Names the case in the failure message; the checks run in a loop, so the source line alone
    // would not tell which row failed.
    const char* what;
};

// For each target: the sources that match and those that lose precision;
// every other source from 2000 to 2024 is a mismatch.
TEST_F(Compat, AssignmentCompatibilityPerTarget)
{
    struct Row {
        QStringList targets;
        // Type names separated by blanks. They are split before the lookup so that whole names are
        // compared; a search in the raw text would find INT inside UINT.
        const char* match;
        const char* loss;
        // Handed to TargetScope for the row. Only REAL is listed under several values: an LREAL
        // source loses precision under 0 and 1 but matches under 2.
        quint8 compileTarget;
    };
    const Row rows[] = {
        {{"BOOL"}, "BOOL", "", 0},
        {{"BYTE", "SINT", "USINT"}, "BYTE SINT USINT", "", 0},
        {{"WORD", "INT", "UINT", "ENUM"}, "BYTE WORD SINT USINT INT UINT ENUM", "", 0},
        {{"DWORD", "DINT", "UDINT"}, "BYTE WORD DWORD SINT USINT INT UINT DINT UDINT ENUM", "", 0},
        {{"LINT", "ULINT", "LWORD"}, "BYTE WORD DWORD SINT USINT INT UINT DINT UDINT LINT ULINT LWORD ENUM", "", 0},
        {{"REAL"}, "BYTE WORD SINT USINT INT UINT REAL ENUM", "DWORD DINT UDINT LINT ULINT LWORD LREAL", 0},
        {{"REAL"}, "BYTE WORD SINT USINT INT UINT REAL ENUM", "DWORD DINT UDINT LINT ULINT LWORD LREAL", 1},
        {{"REAL"}, "BYTE WORD SINT USINT INT UINT REAL ENUM LREAL", "DWORD DINT UDINT LINT ULINT LWORD", 2},
        {{"LREAL"}, "BYTE WORD DWORD SINT USINT INT UINT DINT UDINT REAL LREAL ENUM", "LINT ULINT LWORD", 0},
        {{"STRING"}, "STRING", "", 0},
        {{"TOD"}, "TOD", "", 0},
        {{"DT"}, "DT", "", 0},
        {{"TIME"}, "TIME", "", 0},
        {{"DATE"}, "DATE", "", 0},
        {{"MULTI"}, "MULTI", "", 0},
        {{"NOTFOUND"}, "", "", 0},
    };
    for (const Row& row : rows) {
        // Declared inside the loop, so it lives through this row's checks and is gone before the
        // next row makes its own.
        TargetScope target(row.compileTarget);
        const QStringList match = QString::fromLatin1(row.match).split(' ', Qt::SkipEmptyParts);
        const QStringList loss = QString::fromLatin1(row.loss).split(' ', Qt::SkipEmptyParts);
        for (const QString& t : row.targets) {
            for (auto it = codes().cbegin(); it != codes().cend(); ++it) {
                // The match list is asked first, then the loss list, and a source in neither must
                // be a mismatch. A new entry in codes() is therefore expected to mismatch
                // everywhere until it is added to the rows. Example: DINT into REAL is only in the
                // loss list, so precision loss is expected; DINT into LREAL is in the match list.
                const DATATYPEMATCHERROR expected = match.contains(it.key())  ? DATATYPE_MATCH
                                                    : loss.contains(it.key()) ? DATATYPE_PRECISION_LOSS
                                                                              : DATATYPE_MISMATCH;
                EXPECT_EQ(access->canEvaluate(code(t), item(it.value())), expected)
                    << t.toStdString() << " <- " << it.key().toStdString() << " (target " << int(row.compileTarget)
                    << ")";
            }
            // A BIT member, the unassigned codes and codes outside the table
            // fit every target but structures and the missing type.
            const bool structured = t == QLatin1String("MULTI") || t == QLatin1String("NOTFOUND");
            // 12 is the code of a BIT, 2001 and 2015 are the gaps in codes(), and 0 is no type
            // code at all. So BOOL accepts a source of 2015, while MULTI refuses it.
            for (unsigned int odd : {12u, 2001u, 2015u, 0u})
                EXPECT_EQ(access->canEvaluate(code(t), item(odd)), structured ? DATATYPE_MISMATCH : DATATYPE_MATCH)
                    << t.toStdString() << " <- " << odd;
        }
    }
    // A target outside the table takes everything.
    for (unsigned int target : {2001u, 12u})
        for (unsigned int source : {2000u, 2017u, 2022u, 2024u})
            EXPECT_EQ(access->canEvaluate(target, item(source)), DATATYPE_MATCH) << target << " <- " << source;
}

// A BOOL compares with a number only when the number is a literal written exactly 0 or 1. The text
// decides and not the value, which is why 01 is refused. Enumerations compare like numbers, TIME
// and STRING only with their own kind in these rows, and pointers, whole arrays and structures are
// refused even against an equal type code.
TEST_F(Compat, Comparisons)
{
    const PairCase cases[] = {
        {item(2000), item(2002, "1"), true, "BOOL = 1"},
        {item(2000), item(2002, "0"), true, "BOOL = 0"},
        {item(2000), item(2002, "2"), false, "BOOL = 2"},
        {item(2000), item(2002, "01"), false, "BOOL = 01"},
        {item(2002, "1"), item(2000), true, "1 = BOOL"},
        {item(2000), item(2007, "x"), false, "BOOL = INT"},
        {item(2000), item(2000), true, "BOOL = BOOL"},
        {item(12), item(2000), true, "BIT = BOOL"},
        {item(12), item(2002, "1"), true, "BIT = 1"},
        // A bit operand compares as a BOOL on either side.
        {item(2000), item(12), true, "BOOL = BIT"},
        {item(12), item(12), true, "BIT = BIT"},
        {item(2002, "1"), item(12), true, "1 = BIT"},
        {item(2007, "x"), item(12), false, "INT = BIT"},
        {item(12), item(2007, "x"), false, "BIT = INT"},
        {item(2002, "1"), item(2009), true, "1 = DINT"},
        {item(2002, "1"), item(2009, "", 1, true), false, "1 = array element (dimension kept)"},
        {item(2017), item(2017), true, "STRING = STRING"},
        {item(2017), item(2020), false, "STRING = TIME"},
        {item(2020), item(2020), true, "TIME = TIME"},
        {item(2018), item(2019), false, "TOD = DT"},
        {item(2009), item(2016), true, "DINT = LREAL"},
        {item(2023), item(2023), true, "enum = enum"},
        {item(2023), item(2014), true, "enum = REAL"},
        {item(2014), item(2023), true, "REAL = enum"},
        {item(2007, "", 0, false, true), item(2007), false, "pointer = INT"},
        {item(2007), item(2007, "", 0, false, true), false, "INT = pointer"},
        {item(2007, "", 1), item(2007), false, "whole array = INT"},
        {item(2022), item(2022), false, "structures"},
    };
    for (const PairCase& c : cases)
        EXPECT_EQ(access->canCompare(c.left, c.right), c.expected) << c.what;
}

// The left operand steers the check, so swapping the operands can change the answer. A TIME on the
// left needs a TIME on the right, and a pointer on the left is judged by the right operand's
// dimensions: pointer plus STRING passes with a count of 0, while an array element fails because
// its count is still 1.
TEST_F(Compat, AdditionsAndSubtractions)
{
    const PairCase cases[] = {
        {item(2020), item(2020), true, "TIME + TIME"},
        {item(2020), item(2009), false, "TIME + DINT"},
        {item(2009), item(2020), false, "DINT + TIME"},
        {item(2020, "", 0, false, true), item(2020), false, "TIME pointer + TIME"},
        {item(2020), item(2020, "", 0, false, true), true, "TIME + TIME pointer (only the left is asked)"},
        {item(2007, "", 0, false, true), item(2017), true, "pointer + STRING variable"},
        {item(2007, "", 0, false, true), item(2007, "", 1), false, "pointer + whole array"},
        {item(2007, "", 0, false, true), item(2007, "", 1, true), false, "pointer + array element"},
        {item(2007, "", 0, false, true), item(2007, "", 0, false, true), true, "pointer + pointer"},
        {item(2007), item(2014), true, "INT + REAL"},
        {item(2023), item(2007), true, "enum + INT"},
        {item(2000), item(2000), false, "BOOL + BOOL"},
        {item(2017), item(2017), false, "STRING + STRING"},
        {item(2007, "", 2), item(2007), false, "whole array + INT"},
    };
    for (const PairCase& c : cases)
        EXPECT_EQ(access->canAddAndSub(c.left, c.right), c.expected) << c.what;
}

// The last argument is true for a multiplication and false for a division. A TIME may only be the
// left operand of a multiplication, and its factor may be a UINT or an enumeration but not a LINT.
TEST_F(Compat, MultiplicationsAndDivisions)
{
    EXPECT_TRUE(access->canMulAndDiv(item(2020), item(2008), true));   // TIME * UINT
    EXPECT_FALSE(access->canMulAndDiv(item(2020), item(2008), false));  // TIME / UINT
    EXPECT_FALSE(access->canMulAndDiv(item(2020), item(2011), true));   // TIME * LINT
    EXPECT_TRUE(access->canMulAndDiv(item(2020), item(2023), true));    // TIME * enum
    EXPECT_FALSE(access->canMulAndDiv(item(2008), item(2020), true));   // UINT * TIME
    // LREAL divided by SINT: plain numbers of different width and kind may be mixed.
    EXPECT_TRUE(access->canMulAndDiv(item(2016), item(2005), false));
    EXPECT_FALSE(access->canMulAndDiv(item(2007, "", 0, false, true), item(2007), true));
    EXPECT_FALSE(access->canMulAndDiv(item(2007, "", 1), item(2007), true));
    // Same dimension count as the refused whole array one line up; the element flag alone makes
    // the difference. Addition is stricter here, as a pointer plus an array element is refused.
    EXPECT_TRUE(access->canMulAndDiv(item(2007, "", 1, true), item(2007), true));
    EXPECT_FALSE(access->canMulAndDiv(item(2000), item(2007), true));
}

// The whole table: row the right operand, column the left; "-" where no type
// is assigned and the right keeps its own.
TEST_F(Compat, ResultTypeTable)
{
    // The cells of each row are matched to these names by position, so the order here and the
    // order in the rows must change together.
    const QStringList columns = {"BYTE", "WORD", "DWORD", "SINT", "USINT", "INT", "UINT", "DINT",
                                 "UDINT", "LINT", "ULINT", "LWORD", "REAL", "LREAL", "ENUM"};
    // To read a cell, take the row DINT and its third entry: the column is DWORD and the cell
    // DWORD. A DWORD on the left and a DINT on the right thus turn the right operand's code from
    // 2009 into 2004.
    const std::pair<const char*, const char*> rows[] = {
        {"BYTE", "BYTE WORD DWORD BYTE BYTE INT UINT DINT UDINT LINT ULINT LWORD REAL LREAL INT"},
        {"WORD", "WORD WORD DWORD WORD WORD WORD WORD DINT UDINT LINT ULINT LWORD REAL LREAL WORD"},
        {"DWORD", "DWORD DWORD DWORD DWORD DWORD DWORD DWORD DWORD DWORD LINT ULINT LWORD REAL LREAL DWORD"},
        {"SINT", "BYTE WORD DWORD SINT USINT INT UINT DINT UDINT LINT ULINT LWORD REAL LREAL INT"},
        {"USINT", "BYTE WORD DWORD USINT USINT INT UINT DINT UDINT LINT ULINT LWORD REAL LREAL INT"},
        {"INT", "INT WORD DWORD INT INT INT UINT DINT UDINT LINT ULINT LWORD REAL LREAL INT"},
        {"UINT", "UINT WORD DWORD UINT UINT UINT UINT DINT UDINT LINT ULINT LWORD REAL LREAL UINT"},
        {"DINT", "DINT DINT DWORD DINT DINT DINT DINT DINT UDINT LINT ULINT LWORD REAL LREAL DINT"},
        {"UDINT", "UDINT UDINT DWORD UDINT UDINT UDINT UDINT UDINT UDINT LINT ULINT LWORD REAL LREAL UDINT"},
        {"LINT", "LINT LINT LINT LINT LINT LINT LINT LINT LINT LINT ULINT LWORD - - LINT"},
        {"ULINT", "ULINT ULINT ULINT ULINT ULINT ULINT ULINT ULINT ULINT ULINT ULINT LWORD - - ULINT"},
        {"LWORD", "LWORD LWORD LWORD LWORD LWORD LWORD LWORD LWORD LWORD LWORD ULINT LWORD - - LWORD"},
        {"REAL", "REAL REAL REAL REAL REAL REAL REAL REAL REAL REAL REAL REAL REAL LREAL REAL"},
        {"LREAL", "LREAL LREAL LREAL LREAL LREAL LREAL LREAL LREAL LREAL LREAL LREAL LREAL LREAL LREAL LREAL"},
        {"ENUM", "INT WORD DWORD INT INT INT UINT DINT UDINT LINT ULINT LWORD REAL LREAL INT"},
    };
    for (const auto& row : rows) {
        const QString rightName = QString::fromLatin1(row.first);
        const QStringList cells = QString::fromLatin1(row.second).split(' ');
        // Stops the test at a row of the wrong length, because the loop below indexes the cells by
        // column and would read past the end of a short one.
        ASSERT_EQ(cells.size(), columns.size());
        for (int c = 0; c < columns.size(); ++c) {
            // The right operand is input and output at once: resultBaseType overwrites its code
            // with the result. Each cell therefore needs a fresh item, or the result of one column
            // would be the right operand of the next.
            tagSemanticItem right = item(code(rightName));
            access->resultBaseType(item(code(columns[c])), right);
            // For a dash the right operand must come back unchanged: REAL on the left and LINT on
            // the right still gives 2011 afterwards.
            const unsigned int expected = cells[c] == QLatin1String("-") ? code(rightName) : code(cells[c]);
            EXPECT_EQ(right.typeCode, expected) << columns[c].toStdString() << " op " << row.first;
        }
    }
    // Every filled pair gives one type in either order, except ULINT with
    // LWORD, which takes the left operand's type.
    for (const QString& a : columns)
        for (const QString& b : columns) {
            // Holds the result of a op b, and ba below that of b op a. In both calls the second
            // argument receives the result, so each order starts from its own new item.
            tagSemanticItem ab = item(code(b));
            access->resultBaseType(item(code(a)), ab);
            tagSemanticItem ba = item(code(a));
            access->resultBaseType(item(code(b)), ba);
            const QStringList reals{"REAL", "LREAL"};
            const QStringList wide{"LINT", "ULINT", "LWORD"};
            const QStringList pair{"ULINT", "LWORD"};
            // These pairs are left out because a dash stands in one order only. REAL op LINT keeps
            // LINT, but LINT op REAL gives REAL, so the two results differ by design of the table.
            const bool open = (reals.contains(a) && wide.contains(b)) || (reals.contains(b) && wide.contains(a));
            // Equal names are not excluded, since ULINT with ULINT has one result whichever way it
            // is read.
            const bool asymmetric = pair.contains(a) && pair.contains(b) && a != b;
            if (!open && !asymmetric) {
                EXPECT_EQ(ab.typeCode, ba.typeCode) << a.toStdString() << " / " << b.toStdString();
            }
        }
    tagSemanticItem lword = item(2013);
    access->resultBaseType(item(2012), lword);
    EXPECT_EQ(lword.typeCode, 2012u);  // ULINT left, LWORD right: ULINT
    tagSemanticItem ulint = item(2012);
    access->resultBaseType(item(2013), ulint);
    EXPECT_EQ(ulint.typeCode, 2013u);  // LWORD left, ULINT right: LWORD
}

TEST_F(Compat, ResultTypeOutsideTheTable)
{
    // Time types, STRING and structures keep the right's code.
    for (unsigned int right : {2018u, 2019u, 2020u, 2021u, 2017u, 2022u}) {
        // The left operand is an INT, which is a column of the table, so it is the right operand's
        // type that keeps the result from changing.
        tagSemanticItem r = item(right);
        access->resultBaseType(item(2007), r);
        EXPECT_EQ(r.typeCode, right);
    }
    tagSemanticItem r = item(2007);
    access->resultBaseType(item(2020), r);  // a left code that is no column
    EXPECT_EQ(r.typeCode, 2007u);
    // With a pointer the right keeps its code; a structured left passes its name.
    tagSemanticItem right = item(2009);
    // One item is both pointer and structure, so a single call covers both halves of the rule: the
    // right operand's code stays 2009 while its type name becomes POINT.
    tagSemanticItem left = item(2022, "", 0, false, true);
    left.typeName = QStringLiteral("POINT");
    access->resultBaseType(left, right);
    EXPECT_EQ(right.typeCode, 2009u);
    EXPECT_EQ(right.typeName, QStringLiteral("POINT"));
}

// The operands here are plain numbers instead of items, and -1 means that the pair has no result
// type. Most pairs of bit strings take the wider one, but BOOL with BYTE gives -1 in either order.
// LWORD on the left accepts even an INT, which WORD refuses.
TEST_F(Compat, BitStringOperatorTypes)
{
    // A second numbering, apart from codes(): INT is 1 here and not 2007, BYTE 2 and not 2002. The
    // two must not be mixed in one call. The values also do not grow with the width, as DINT is 4
    // and DWORD 5.
    const int BOOL = 0, BYTE = 2, WORD = 3, DWORD = 5, BIT = 12, ZO = 25, LWORD = 29, INT = 1, DINT = 4;
    struct Case {
        int left, right, expected;
    };
    const Case cases[] = {
        {BOOL, BOOL, BOOL},    {BOOL, BIT, BOOL},      {BOOL, ZO, BOOL},      {BOOL, BYTE, -1},
        {BOOL, LWORD, LWORD},  {BYTE, BYTE, BYTE},     {BYTE, ZO, BYTE},      {BYTE, WORD, WORD},
        {BYTE, DWORD, DWORD},  {BYTE, LWORD, LWORD},   {BYTE, BOOL, -1},      {WORD, BYTE, WORD},
        {WORD, ZO, WORD},      {WORD, DWORD, DWORD},   {WORD, LWORD, LWORD},  {WORD, INT, -1},
        {DWORD, WORD, DWORD},  {DWORD, ZO, DWORD},     {DWORD, LWORD, LWORD}, {DWORD, BOOL, -1},
        {LWORD, BOOL, LWORD},  {LWORD, INT, LWORD},    {BIT, BOOL, BOOL},     {BIT, ZO, BOOL},
        {BIT, BIT, BIT},       {BIT, BYTE, BYTE},      {ZO, ZO, BOOL},        {ZO, INT, INT},
        {ZO, WORD, WORD},      {INT, ZO, INT},         {INT, INT, -1},        {DINT, BYTE, -1},
        // Pairs the operand check accepts take the wider bit string.
        {BYTE, BIT, BYTE},     {DWORD, BIT, DWORD},    {BIT, LWORD, LWORD},   {BIT, WORD, WORD},
    };
    for (const Case& c : cases)
        EXPECT_EQ(access->instructionIECType(c.left, c.right), c.expected) << c.left << " , " << c.right;
}

TEST_F(Compat, OperatorCodeFromTheMark)
{
    // Mark code first, expected node kind second. Operators of one character arrive as that
    // character, while 16, 17 and 22 are already the kind and pass through unchanged.
    const std::pair<int, int> cases[] = {{'>', 14}, {'<', 15}, {16, 16}, {17, 17}, {'+', 18},
                                         {'-', 19}, {'*', 20}, {'/', 21}, {22, 22}};
    for (const auto& c : cases) {
        CExpressionBasic node;
        CSyntaxMark mark;
        mark.m_markCode = c.first;
        access->setExpressionType(&node, &mark);
        EXPECT_EQ(node.m_kind, c.second) << c.first;
    }
    CExpressionBasic node;
    // A kind set beforehand shows that a mark outside the table leaves the node alone; on an
    // untouched node, keeping the kind and resetting it could look the same.
    node.m_kind = 11;
    CSyntaxMark other;
    other.m_markCode = '=';
    access->setExpressionType(&node, &other);
    EXPECT_EQ(node.m_kind, 11);
}

TEST_F(Compat, ZeroDivisors)
{
    // Sets the type and nothing else. The TIME case below is tested before any value is stored, so
    // it relies on a new constant holding 0.
    auto constant = [](int type) {
        auto* c = new CExpressionConst;
        c->m_iecType = type;
        return std::unique_ptr<CExpressionConst>(c);
    };
    auto real = constant(DT_REAL);
    // The smallest normal float is about 1.18e-38. This value lies below it and counts as zero;
    // 1.2e-38 lies just above and does not.
    real->m_value.f32 = 1.0e-39f;
    EXPECT_TRUE(access->isZeroOfDivisor(real.get()));
    real->m_value.f32 = 1.2e-38f;
    EXPECT_FALSE(access->isZeroOfDivisor(real.get()));
    auto lreal = constant(DT_LREAL);
    // The number that was zero as a REAL is an ordinary one as an LREAL, whose smallest normal
    // value is about 2.2e-308. Only the subnormal -1.0e-310 below counts as zero, and its sign
    // does not save it.
    lreal->m_value.f64 = 1.0e-39;
    EXPECT_FALSE(access->isZeroOfDivisor(lreal.get()));
    lreal->m_value.f64 = -1.0e-310;
    EXPECT_TRUE(access->isZeroOfDivisor(lreal.get()));
    auto time = constant(DT_TIME);
    EXPECT_TRUE(access->isZeroOfDivisor(time.get()));  // T#0s
    time->m_value.u32 = 1;
    EXPECT_FALSE(access->isZeroOfDivisor(time.get()));
    // Only the type's own width counts: a byte literal with stray upper bits is 0.
    auto byte = constant(DT_BYTE);
    // 0x100 is 256, and its low eight bits are all 0.
    byte->m_value.u32 = 0x100;
    EXPECT_TRUE(access->isZeroOfDivisor(byte.get()));
    auto lint = constant(DT_LINT);
    // Bit 40 lies above the low 32 bits, which are all 0 here, so a test of only 32 bits would
    // take this divisor for zero.
    lint->m_value.u64 = quint64(1) << 40;
    EXPECT_FALSE(access->isZeroOfDivisor(lint.get()));
    auto string = constant(DT_STRING);
    EXPECT_FALSE(access->isZeroOfDivisor(string.get()));
    EXPECT_FALSE(access->isZeroOfDivisor(nullptr));
    // A variable is no constant, so it is not reported as a zero divisor.
    CExpressionVariable variable;
    EXPECT_FALSE(access->isZeroOfDivisor(&variable));
}

// ((a / b) / c) ... with n divisions; mul or add optionally in the middle.
std::unique_ptr<CExpression> chain(int n, int middle = -1)
{
    CExpression* e = new CExpressionVariable;
    for (int i = 0; i < n; ++i) {
        auto* op = new CExpressionBasic;
        op->m_kind = (middle >= 0 && i == n / 2) ? middle : ExprKind::Div;
        op->m_pLeft = e;
        op->m_pRight = new CExpressionConst;
        e = op;
    }
    return std::unique_ptr<CExpression>(e);
}

// Eight nested divisions are still accepted and nine are too many. The count lives in the analyser
// and outlasts the call: a false answer leaves it standing, while a true answer sets it back to 0.
TEST_F(Compat, NestingOfDivisions)
{
    EXPECT_FALSE(access->isComplexExpression(chain(8).get()));
    EXPECT_EQ(access->complexCount(), 8);  // left for the caller to reset
    // The next chain has to be counted from 0, not from the 8 left over here.
    access->complexCount() = 0;
    EXPECT_TRUE(access->isComplexExpression(chain(9).get()));
    EXPECT_EQ(access->complexCount(), 0);
    // A multiplication between divisions does not reset the count, an addition does.
    EXPECT_TRUE(access->isComplexExpression(chain(10, ExprKind::Mul).get()));
    access->complexCount() = 0;
    // The addition splits the ten operations into runs of five and four divisions, and neither
    // reaches nine. With the multiplication above, the two runs count together as nine.
    EXPECT_FALSE(access->isComplexExpression(chain(10, ExprKind::Add).get()));
    access->complexCount() = 0;
    EXPECT_FALSE(access->isComplexExpression(nullptr));
    CExpressionVariable plain;
    EXPECT_FALSE(access->isComplexExpression(&plain));
}

TEST_F(Compat, CaseLabelRanges)
{
    tagSemanticItem fromEnum = item(2023);
    // The value of an enumeration label travels in the analyser and not in the item, so it must be
    // set before each check. 200 is above the SINT maximum of 127 but within the 0 to 255 of a
    // BYTE.
    access->enumValue() = 200;
    EXPECT_FALSE(access->isValidateCaseRange(2005, fromEnum));  // SINT
    EXPECT_TRUE(access->isValidateCaseRange(2009, fromEnum));   // DINT
    EXPECT_TRUE(access->isValidateCaseRange(2002, fromEnum));   // BYTE
    access->enumValue() = -1;
    EXPECT_FALSE(access->isValidateCaseRange(2008, fromEnum));  // UINT
    EXPECT_TRUE(access->isValidateCaseRange(2016, fromEnum));   // no limit
    // An enumeration variable and an array count as 0.
    tagSemanticItem variable = item(2023);
    // The stored value is still -1, which a UINT has just refused. That the same selector type
    // accepts this item shows that the stored value is not used for a variable.
    variable.isEnumVar = true;
    EXPECT_TRUE(access->isValidateCaseRange(2008, variable));

    // A literal's value is taken from its text. The item's own type BYTE does not limit it: 300
    // fails only against a BYTE selector, fits an INT, and passes for type code 0, which has no
    // range.
    tagSemanticItem literal = item(2002, "300");
    literal.isConst = true;
    EXPECT_TRUE(access->isValidateCaseRange(0, literal));
    EXPECT_FALSE(access->isValidateCaseRange(2002, literal));
    EXPECT_TRUE(access->isValidateCaseRange(2007, literal));
}

}  // namespace
