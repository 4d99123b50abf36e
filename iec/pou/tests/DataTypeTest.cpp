/*
 * Pins down the type table behind CIECDataTypeInfo: names, sizes, priorities, exchange codes, and
 * the rules for assignment and arithmetic built on them. Most checks are rows of expected results
 * run through one loop, with the failing row printed. The codes passed to the arithmetic test are
 * those of the xcg column in the column test, not type ids, so the two tables must be read
 * together. That arithmetic result also depends on the target, which a TargetScope selects before
 * the rows run.
 */
#include <iec/IECDataTypeInfo.h>

#include "TargetScope.h"
#include "TestPrint.h"

#include <gtest/gtest.h>

namespace {

// Names are matched in any case, but the two directions are not inverse. DT_ENUM gives "INT" and
// DT_BIT gives "BOOL", while the name "ENUM" has no id. A type without a name gives an empty
// string.
TEST(IECDataTypes, NamesAndParsing)
{
    EXPECT_EQ(CIECDataTypeInfo::GetIECType(QStringLiteral("int")), DT_INT);
    EXPECT_EQ(CIECDataTypeInfo::GetIECType(QStringLiteral("Int")), DT_INT);
    EXPECT_EQ(CIECDataTypeInfo::GetIECType(QStringLiteral("ENUM")), -1);
    EXPECT_EQ(CIECDataTypeInfo::GetIECType(QStringLiteral("STRING(10)")), -1);
    EXPECT_EQ(CIECDataTypeInfo::GetIECType(QStringLiteral("BIT")), DT_BIT);
    EXPECT_EQ(CIECDataTypeInfo::GetIECType(QStringLiteral("zo")), DT_ZO);
    EXPECT_EQ(CIECDataTypeInfo::GetIECType(DT_ENUM), QStringLiteral("INT"));
    EXPECT_EQ(CIECDataTypeInfo::GetIECType(DT_INT), QStringLiteral("INT"));
    EXPECT_EQ(CIECDataTypeInfo::GetIECType(DT_BIT), QStringLiteral("BOOL"));
    EXPECT_EQ(CIECDataTypeInfo::GetIECType(DT_ARRAY), QString());
    EXPECT_EQ(CIECDataTypeInfo::GetIECType(DT_TOD), QStringLiteral("TOD"));
    // The name "ENUM" has no id, yet it counts as an integer here, so this overload cannot rest on
    // the id lookup alone.
    EXPECT_TRUE(CIECDataTypeInfo::IsAnyInt(QStringLiteral("enum")));
    EXPECT_FALSE(CIECDataTypeInfo::IsAnyReal(QStringLiteral("ENUM")));
}

TEST(IECDataTypes, WidestOperandByEachCallersTieRule)
{
    using Tie = CIECDataTypeInfo::OperandTie;
    const int user = -1;  // a user type (an enumeration): no priority
    struct Row {
        QVector<int> ids;
        int earlier;       // the winner under Earlier (the chart)
        int laterUntyped;  // the winner under LaterUntyped (LD)
        int priority;      // the winner's priority under LaterUntyped
    };
    // The result is an index into the list, or -1 when nothing wins. INT has priority 7 and DINT
    // 11, so {INT, DINT} gives 1 and the reverse order gives 0. UDINT, TIME and DATE all have 13,
    // so the first of them stays. The rules differ only while no typed operand has been met: an
    // untyped one has priority -1, which LaterUntyped lets win and Earlier does not.
    const Row rows[] = {
        {{}, -1, -1, -1},
        {{DT_INT}, 0, 0, 7},
        {{DT_INT, DT_DINT}, 1, 1, 11},
        {{DT_DINT, DT_INT}, 0, 0, 11},
        {{DT_INT, DT_ENUM}, 0, 0, 7},           // equal priority: the earlier stays
        {{DT_UDINT, DT_TIME, DT_DATE}, 0, 0, 13},
        {{DT_LREAL, DT_POINTER}, 0, 0, 19},
        {{DT_POINTER, DT_DWORD}, 0, 0, 14},     // POINTER counts 14
        {{user}, -1, 0, -1},                    // LD takes the untyped pin, the chart none
        {{user, user}, -1, 1, -1},              // untyped pins replace one another in LD
        {{user, DT_BOOL, user}, 1, 1, 2},       // after a typed pin they no longer do
        {{DT_NONE, user}, 0, 0, 0},             // "no type" has priority 0
        {{DT_ARRAY, DT_SINT}, 1, 1, 4},
    };
    int row = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(row++);
        // A start value that no row expects shows that the priority is written even when the list
        // is empty and the result is -1.
        int priority = 99;
        EXPECT_EQ(CIECDataTypeInfo::WidestOperand(r.ids, Tie::Earlier), r.earlier);
        EXPECT_EQ(CIECDataTypeInfo::WidestOperand(r.ids, Tie::LaterUntyped, &priority), r.laterUntyped);
        EXPECT_EQ(priority, r.priority);
    }
}

TEST(IECDataTypes, ColumnsOfTheTypeTable)
{
    struct Row {
        int id;
        int size;  // -1: none
        int xcg;
        int prio;
    };
    // Several types share one xcg code, for example 6 for DWORD, UDINT and the time types, so a
    // code cannot be turned back into one type. Priority is not size: BYTE, SINT and USINT all
    // take one byte but rank 5, 4 and 6. The id 21 belongs to no type and gets -1 in every column.
    const Row rows[] = {
        {DT_BOOL, 1, 8, 2},      {DT_INT, 2, 2, 7},     {DT_BYTE, 1, 4, 5},    {DT_WORD, 2, 5, 8},
        {DT_DINT, 4, 3, 11},     {DT_DWORD, 4, 6, 12},  {DT_REAL, 4, 10, 18},  {DT_TIME, 4, 6, 13},
        {DT_STRING, -1, 14, -1}, {DT_ARRAY, -1, 14, -1}, {DT_ENUM, 2, 2, 7},   {DT_STRUCT, -1, 14, -1},
        {DT_BIT, 1, 9, 2},       {DT_POINTER, 4, 7, 14}, {DT_SINT, 1, 1, 4},   {DT_USINT, 1, 4, 6},
        {DT_UINT, 2, 5, 9},      {DT_UDINT, 4, 6, 13},  {DT_DATE, 4, 6, 13},   {DT_TOD, 4, 6, 13},
        {DT_DT, 4, 6, 13},       {DT_LREAL, 8, 11, 19}, {DT_REF, -1, -1, -1},  {DT_FB, -1, 14, -1},
        {DT_ZO, 1, 8, 1},        {DT_LINT, 8, 12, 15},  {DT_ULINT, 8, 13, 17}, {DT_LWORD, 8, 13, 16},
        {DT_NONE, -1, -1, 0},    {21, -1, -1, -1},
    };
    for (const Row& r : rows) {
        // For a type without a size the call returns false and must leave the variable alone,
        // which the 777 makes visible.
        unsigned size = 777;
        EXPECT_EQ(CIECDataTypeInfo::GetMemorySizeOfIECType(size, r.id), r.size >= 0) << r.id;
        EXPECT_EQ(size, r.size >= 0 ? unsigned(r.size) : 777u) << r.id;
        EXPECT_EQ(CIECDataTypeInfo::GetXcgTypeByIECType(r.id), r.xcg) << r.id;
        EXPECT_EQ(CIECDataTypeInfo::GetDataTypePriority(r.id), r.prio) << r.id;
    }
}

TEST(IECDataTypes, AssignmentById)
{
    struct Case {
        int source, target, verdict;
    };
    // A verdict of 0 refuses and 1 accepts. 2 stands where digits can be lost: a DINT has 32 bits
    // but a REAL keeps 24 significant ones, and an LWORD has 64 against the 53 of an LREAL.
    // Direction matters, as ZO goes into BOOL but BOOL does not go into ZO. Equal size is not
    // enough either: TIME into UDINT is refused.
    const Case cases[] = {
        {DT_DINT, DT_INT, 0},   {DT_INT, DT_DINT, 1},    {DT_DINT, DT_REAL, 2},   {DT_LREAL, DT_REAL, 2},
        {DT_REAL, DT_LREAL, 1}, {DT_ZO, DT_BOOL, 1},     {DT_BOOL, DT_ZO, 0},     {DT_TIME, DT_UDINT, 0},
        {DT_STRING, DT_STRING, 1}, {DT_STRUCT, DT_STRUCT, 1}, {-1, -1, 0},      {DT_BIT, DT_BOOL, 1},
        {DT_WORD, DT_INT, 1},   {DT_UDINT, DT_WORD, 0},  {DT_ZO, DT_LREAL, 1},    {DT_LWORD, DT_LREAL, 2},
        {DT_LINT, DT_DINT, 0},  {DT_ENUM, DT_UINT, 1},   {DT_SINT, DT_BYTE, 1},   {DT_INT, DT_BYTE, 0},
        {DT_LWORD, DT_LINT, 1}, {DT_INT, DT_TIME, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CIECDataTypeInfo::CanFormerBeAssignedToLatter(c.source, c.target), c.verdict)
            << c.source << " -> " << c.target;
}

TEST(IECDataTypes, AssignmentByName)
{
    // Equal names are accepted for a user type such as Point, but not for the bare word ARRAY or
    // for two empty names. Elementary names are matched in any case and give the same verdicts as
    // their ids.
    EXPECT_EQ(CIECDataTypeInfo::CanFormerBeAssignedToLatter(QStringLiteral("ARRAY"), QStringLiteral("ARRAY")), 0);
    EXPECT_EQ(CIECDataTypeInfo::CanFormerBeAssignedToLatter(QStringLiteral("Point"), QStringLiteral("Point")), 1);
    EXPECT_EQ(CIECDataTypeInfo::CanFormerBeAssignedToLatter(QStringLiteral("Point"), QStringLiteral("INT")), 0);
    EXPECT_EQ(CIECDataTypeInfo::CanFormerBeAssignedToLatter(QString(), QString()), 0);
    EXPECT_EQ(CIECDataTypeInfo::CanFormerBeAssignedToLatter(QStringLiteral("int"), QStringLiteral("DINT")), 1);
    EXPECT_EQ(CIECDataTypeInfo::CanFormerBeAssignedToLatter(QStringLiteral("DINT"), QStringLiteral("real")), 2);
}

TEST(IECDataTypes, ArithmeticValueTypeByTarget)
{
    struct Case {
        int a, b, other, target2;
    };
    // Each row holds two codes, then the result on target 0 and on target 2. Codes 2 and 4 are INT
    // and BYTE: target 0 widens them to 3, DINT, while target 2 stays at 2, INT. A pointer (7), a
    // string or array (14) and the unknown code 0 have no arithmetic type and give -1.
    const Case cases[] = {
        {2, 4, 3, 2}, {5, 2, 3, 5}, {8, 2, 3, 2}, {9, 9, 9, 9}, {7, 3, -1, -1}, {9, 8, 8, 8},
        {13, 12, 13, 13}, {12, 3, 12, 12}, {10, 11, 11, 11}, {6, 1, 6, 6}, {0, 2, -1, -1}, {14, 14, -1, -1},
    };
    {
        // The braces end this scope before target 2 is selected for the same rows.
        iectest::TargetScope target(0);
        for (const Case& c : cases)
            EXPECT_EQ(CIECDataTypeInfo::GetMaxPriorityXcgTypeBetweenTwoXcgTypes(c.a, c.b), c.other) << c.a << c.b;
    }
    iectest::TargetScope target(2);
    for (const Case& c : cases)
        EXPECT_EQ(CIECDataTypeInfo::GetMaxPriorityXcgTypeBetweenTwoXcgTypes(c.a, c.b), c.target2) << c.a << c.b;
}

TEST(IECDataTypes, FamiliesAndHelpers)
{
    // The operator name is matched in any case. TIME may be added but not multiplied, MOD takes no
    // REAL, and MOVE takes a BOOL but no STRING.
    EXPECT_TRUE(CIECDataTypeInfo::CheckArithmeticInpinType(DT_TIME, QStringLiteral("add")));
    EXPECT_FALSE(CIECDataTypeInfo::CheckArithmeticInpinType(DT_TIME, QStringLiteral("MUL")));
    EXPECT_FALSE(CIECDataTypeInfo::CheckArithmeticInpinType(DT_REAL, QStringLiteral("MOD")));
    EXPECT_TRUE(CIECDataTypeInfo::CheckArithmeticInpinType(DT_BOOL, QStringLiteral("MOVE")));
    EXPECT_FALSE(CIECDataTypeInfo::CheckArithmeticInpinType(DT_STRING, QStringLiteral("MOVE")));
    EXPECT_FALSE(CIECDataTypeInfo::CheckArithmeticInpinType(DT_INT, QStringLiteral("XOR")));

    // ZO belongs to the Boolean and bit-shift families, yet it is neither a positive integer nor a
    // valid select index.
    EXPECT_TRUE(CIECDataTypeInfo::IsAnyBool(DT_ZO));
    EXPECT_FALSE(CIECDataTypeInfo::IsAnyInt(DT_BIT));
    EXPECT_TRUE(CIECDataTypeInfo::IsAnyBitString(DT_LWORD));
    EXPECT_FALSE(CIECDataTypeInfo::IsSimpleType(DT_STRING));
    EXPECT_TRUE(CIECDataTypeInfo::IsSimpleType(DT_POINTER));
    EXPECT_TRUE(CIECDataTypeInfo::IsPositiveInt(DT_ULINT));
    EXPECT_FALSE(CIECDataTypeInfo::IsPositiveInt(DT_ZO));
    EXPECT_TRUE(CIECDataTypeInfo::IsBitShiftType(DT_ZO));
    EXPECT_FALSE(CIECDataTypeInfo::CanBeSelectOperatorIndex(QString()));
    EXPECT_FALSE(CIECDataTypeInfo::CanBeSelectOperatorIndex(QStringLiteral("ZO")));
    EXPECT_TRUE(CIECDataTypeInfo::CanBeSelectOperatorIndex(QStringLiteral("udint")));

    // The absolute value goes into the unsigned type of the same size, since -32768 has no
    // positive INT counterpart but 32768 fits a UINT. TIME has no such type and gives -1.
    EXPECT_EQ(CIECDataTypeInfo::GetABSTempVarType(DT_INT), DT_UINT);
    EXPECT_EQ(CIECDataTypeInfo::GetABSTempVarType(DT_ZO), DT_USINT);
    EXPECT_EQ(CIECDataTypeInfo::GetABSTempVarType(DT_LWORD), DT_ULINT);
    EXPECT_EQ(CIECDataTypeInfo::GetABSTempVarType(DT_TIME), -1);
    // An offset is held in at least two bytes here, so SINT becomes UINT and not USINT. DINT
    // becomes UDINT, and TOD stays as it is.
    EXPECT_EQ(CIECDataTypeInfo::GetTempVarTypeForDispatchingOffset(DT_SINT), DT_UINT);
    EXPECT_EQ(CIECDataTypeInfo::GetTempVarTypeForDispatchingOffset(DT_DINT), DT_UDINT);
    EXPECT_EQ(CIECDataTypeInfo::GetTempVarTypeForDispatchingOffset(DT_TOD), DT_TOD);
    EXPECT_EQ(CIECDataTypeInfo::GetTempVarTypeForDispatchingOffset(QString()), -1);
    EXPECT_EQ(CIECDataTypeInfo::GetTempVarTypeForDispatchingOffset(QStringLiteral("bit")), DT_BOOL);
}

}  // namespace
