// The assignment and operator checks: bitwise operators with their result
// types, MOD, enumerations, structures and function-block calls as values,
// arrays; each case with every record it leaves and the flags it sets.
#include "SemanticTestSupport.h"

namespace {

using semtest::literalItem;
using semtest::variableItem;
using semtest::Record;

const QString kType = QStringLiteral("类型错误：");

// An array operand: the whole array, or one element of it.
tagSemanticItem array(unsigned int code, const QString& text, const QString& type, bool element, int line = 1)
{
    tagSemanticItem item = variableItem(code, text, line);
    // A whole array and one of its elements both carry a dimension count of 1, so isElement is
    // what tells them apart. For an element the type text is that of the element, such as BOOL.
    item.dimCount = 1;
    item.fullTypeText = type;
    item.isElement = element;
    return item;
}

// The type code stays that of the type pointed to, and the flag alone makes the operand a pointer.
// No type name is set, so a message may end in 'POINTER TO ' with nothing after it.
tagSemanticItem pointer(unsigned int code, const QString& text, int line = 1)
{
    tagSemanticItem item = variableItem(code, text, line);
    item.isPointer = true;
    return item;
}

class Checks : public semtest::AnalyserTest {
protected:
    std::vector<Record> records() { return semtest::recordsOf(pou); }
    // The two flags are separate state and are both restored with the list. Without this, an error
    // from one case would still show in the flags checked for the next.
    void reset()
    {
        pou->ClearAllError();
        access->hasError() = false;
        access->noError() = true;
    }
};

TEST_F(Checks, BitwiseOperators)
{
    const QString boolArray = QStringLiteral("ARRAY[1..4] OF BOOL");
    struct Case {
        tagSemanticItem left;
        tagSemanticItem right;
        unsigned int result;  // the right item's code afterwards
        std::vector<Record> records;
    };
    // WORD with DWORD gives the wider DWORD in either position. A literal 0 or 1 passes as a BOOL,
    // but 2 does not. After an error the right item keeps its own code, as BOOL with INT leaves
    // BT_INT. When neither side is a bit type, as with INT and REAL, both are reported, left one
    // first, each with its own line.
    const Case cases[] = {
        {variableItem(BT_WORD, "w"), variableItem(BT_DWORD, "dw"), BT_DWORD, {}},
        {variableItem(BT_DWORD, "dw"), variableItem(BT_BYTE, "b"), BT_DWORD, {}},
        {variableItem(BT_BYTE, "b"), variableItem(BT_BYTE, "b2"), BT_BYTE, {}},
        // LWORD or BIT with BYTE, WORD or DWORD: the right operand's type stays.
        {variableItem(BT_LWORD, "lw"), variableItem(BT_BYTE, "b"), BT_BYTE, {}},
        {variableItem(BT_BITMEMBER, "pt.flag"), variableItem(BT_WORD, "w"), BT_WORD, {}},
        {variableItem(BT_BOOL, "bl"), variableItem(BT_BOOL, "bl2"), BT_BOOL, {}},
        {variableItem(BT_BOOL, "bl"), literalItem(BT_BYTE, "1"), BT_BOOL, {}},
        {literalItem(BT_BYTE, "0"), variableItem(BT_BOOL, "bl"), BT_BOOL, {}},
        {variableItem(BT_BOOL, "bl"), variableItem(BT_LWORD, "lw"), BT_LWORD, {}},
        {variableItem(BT_BOOL, "bl"), literalItem(BT_BYTE, "2", 3), BT_BYTE, {{2502, kType + "不能将'2'类型转换为'BOOL'类型", 3}}},
        {variableItem(BT_BOOL, "bl"), variableItem(BT_INT, "i", 2), BT_INT, {{2502, kType + "不能将'INT'类型转换为'BOOL'类型", 2}}},
        {variableItem(BT_BOOL, "bl"), variableItem(BT_WORD, "w"), BT_WORD, {{2502, kType + "不能将'WORD'类型转换为'BOOL'类型", 1}}},
        {variableItem(BT_INT, "i", 4), variableItem(BT_BOOL, "bl"), BT_BOOL,
         {{2502, kType + "不能将'INT'类型转换为'BOOL'类型", 4}}},
        {variableItem(BT_INT, "i", 1), variableItem(BT_REAL, "r", 2), BT_REAL,
         {{2502, kType + "不能将'INT'类型转换为'ANY_BIT'类型", 1}, {2502, kType + "不能将'REAL'类型转换为'ANY_BIT'类型", 2}}},
        {array(BT_BOOL, "ba", boolArray, false), variableItem(BT_BOOL, "bl"), BT_BOOL,
         {{2502, kType + "不能将'ARRAY[1..4] OF BOOL'类型转换为'BOOL'类型", 1}}},
        // A whole array beside one element of an array is no bit-string operand.
        {array(BT_BOOL, "ba[1]", "BOOL", true), array(BT_BOOL, "ba", boolArray, false, 2), BT_BOOL,
         {{2502, kType + "不能将'ARRAY[1..4] OF BOOL'类型转换为'ANY_BIT'类型", 2}}},
        {array(BT_BOOL, "ba", boolArray, false), array(BT_BOOL, "ba[1]", "BOOL", true, 2), BT_BOOL,
         {{2502, kType + "不能将'ARRAY[1..4] OF BOOL'类型转换为'ANY_BIT'类型", 1}}},
        {variableItem(BT_BOOL, "bl"), array(BT_LWORD, "la", "ARRAY[1..2] OF LWORD", false), BT_LWORD,
         {{2502, kType + "不能将'ARRAY[1..2] OF LWORD'类型转换为'ANY_BIT'类型", 1}}},
        {pointer(BT_INT, "p", 5), variableItem(BT_BOOL, "bl"), BT_BOOL, {{2688, "指针类型不能参与此类运算", 5}}},
    };
    for (const Case& c : cases) {
        reset();
        // checkLogical() writes the result type into its right operand, so it works on a copy and
        // the table stays unchanged for the messages below.
        tagSemanticItem right = c.right;
        access->checkLogical(c.left, right);
        EXPECT_EQ(right.typeCode, c.result) << c.left.text.toStdString() << " " << c.right.text.toStdString();
        EXPECT_EQ(records(), c.records) << c.left.text.toStdString() << " " << c.right.text.toStdString();
        // No case in this table expects a mere warning, so having a record and having an error
        // amount to the same thing here, and the two flags must be opposites.
        EXPECT_EQ(access->hasError(), !c.records.empty());
        EXPECT_EQ(access->noError(), c.records.empty());
    }
}

TEST_F(Checks, Modulo)
{
    struct Case {
        // The right operand comes first, in the order in which checkMOD() takes its parameters.
        // The failure text turns the pair round again to read as it would in ST.
        tagSemanticItem right;
        tagSemanticItem left;
        std::vector<Record> records;
    };
    const Case cases[] = {
        {literalItem(BT_BYTE, "2"), variableItem(BT_INT, "i"), {}},
        {variableItem(BT_INT, "i"), variableItem(BT_ENUM, "c"), {}},
        {literalItem(BT_REAL, "2.5", 2), variableItem(BT_INT, "x"),
         {{2687, "参数类型不匹配，'REAL' 类型不能参与取模运算", 2}}},
        {variableItem(BT_REAL, "r", 2), variableItem(BT_STRING, "s"),
         {{2687, "参数类型不匹配，'' 类型不能参与取模运算", 1}, {2687, "参数类型不匹配，'REAL' 类型不能参与取模运算", 2}}},
        {variableItem(BT_INT, "i"), pointer(BT_INT, "p", 3), {{2688, "指针类型不能参与此类运算", 3}}},
        {array(BT_INT, "a10", "ARRAY[1..10] OF INT", false, 4), variableItem(BT_INT, "i"),
         {{2502, kType + "参数类型不匹配，'ARRAY[1..10] OF INT' 类型不能参与取模运算", 4}}},
    };
    for (const Case& c : cases) {
        reset();
        access->checkMOD(c.right, c.left);
        EXPECT_EQ(records(), c.records) << c.left.text.toStdString() << " MOD " << c.right.text.toStdString();
        EXPECT_EQ(access->hasError(), !c.records.empty());
    }
}

TEST_F(Checks, EnumerationAssignments)
{
    tagSemanticItem c = variableItem(BT_ENUM, "c", 1);
    c.typeName = QStringLiteral("COLOR");
    // This flag makes c a variable of the enumeration. Red and High have the same type code
    // without the flag, so they count as constants, which can be assigned from but not to.
    c.isEnumVar = true;
    tagSemanticItem red = variableItem(BT_ENUM, "Red", 2);
    red.typeName = QStringLiteral("COLOR");
    tagSemanticItem high = variableItem(BT_ENUM, "High", 2);
    high.typeName = QStringLiteral("LEVEL");
    struct Case {
        const char* what;
        tagSemanticItem target;
        tagSemanticItem source;
        std::vector<Record> records;
    };
    const Case cases[] = {
        {"to a constant", red, variableItem(BT_INT, "i", 3), {{2653, "不能赋值给常量 'Red'", 2}}},
        {"DWORD passes", c, variableItem(BT_DWORD, "dw", 2), {}},
        {"a constant", c, red, {}},
        {"DINT", c, variableItem(BT_DINT, "d", 2), {{2502, kType + "不能将'DINT'类型转换为'COLOR'类型", 2}}},
        {"out of range", c, literalItem(BT_DWORD, "70000", 2), {{2502, kType + "常量超出类型COLOR取值范围", 1}}},
        {"to INT", variableItem(BT_INT, "i"), red, {}},
        {"to STRING", variableItem(BT_STRING, "s"), red, {{2502, kType + "不能将'COLOR'类型转换为''类型", 2}}},
        {"pointer", pointer(BT_ENUM, "pc"), red, {{2502, kType + "不能将'COLOR'类型转换为'POINTER TO '类型", 2}}},
    };
    for (const Case& k : cases) {
        reset();
        access->checkEnumAsgn(k.target, k.source);
        EXPECT_EQ(records(), k.records) << k.what;
    }

    // Through the array check: a constant of another enumeration.
    reset();
    // Both items have the code BT_ENUM, so the type names decide: LEVEL does not go into COLOR.
    // Neither is an array, which shows that checkArrayAsgn() also handles plain operands.
    access->checkArrayAsgn(c, high);
    EXPECT_EQ(records(), (std::vector<Record>{{2502, kType + "不能将'LEVEL'类型转换为'COLOR'类型", 2}}));
}

TEST_F(Checks, StructuresAndFunctionBlockCalls)
{
    tagSemanticItem call = variableItem(BT_MULTI, "fb1", 2);
    call.typeName = QStringLiteral("MYFB");
    // The flag separates the call fb1() from an instance used as a value, since both would have
    // the code BT_MULTI. The call is refused because it returns nothing, and the record names the
    // instance and not its type MYFB.
    call.isFBCall = true;
    tagSemanticItem point = variableItem(BT_MULTI, "pt");
    point.typeName = QStringLiteral("POINT");
    tagSemanticItem other = variableItem(BT_MULTI, "ot", 3);
    other.typeName = QStringLiteral("OTHER");
    struct Case {
        tagSemanticItem target;
        tagSemanticItem source;
        std::vector<Record> records;
    };
    // Two structures match by type name, as their codes are the same: POINT goes into POINT, but
    // OTHER does not. A structure and an INT are refused in both directions, and the line reported
    // is that of the source.
    const Case cases[] = {
        {variableItem(BT_INT, "i"), call, {{2681, "功能块 'fb1' 调用时没有返回值", 2}}},
        {point, point, {}},
        {point, other, {{2502, kType + "不能将'OTHER'类型转换为'POINT'类型", 3}}},
        {variableItem(BT_INT, "i"), other, {{2502, kType + "不能将'OTHER'类型转换为'INT'类型", 3}}},
        {point, variableItem(BT_INT, "i", 4), {{2502, kType + "不能将'INT'类型转换为'POINT'类型", 4}}},
    };
    for (const Case& c : cases) {
        reset();
        access->checkFBOrStructAsgn(c.target, c.source);
        EXPECT_EQ(records(), c.records) << c.source.text.toStdString();
    }
}

TEST_F(Checks, ArrayAssignments)
{
    const QString ints = QStringLiteral("ARRAY[1..10] OF INT");
    struct Case {
        tagSemanticItem target;
        tagSemanticItem source;
        std::vector<Record> records;
    };
    // Whole arrays are compared by their full type, so a10 and b10 match while bounds of 0..3
    // against 1..10 do not. Elements follow the rules of their own type. The literal 40000 is a
    // WORD above the INT limit of 32767 and gets the range message, but 70000 is already a DWORD
    // and fails on its type.
    const Case cases[] = {
        {variableItem(BT_BOOL, "bl"), array(BT_INT, "a10", ints, false, 2),
         {{2502, kType + "不能将'ARRAY[1..10] OF INT'类型转换为'BOOL'类型", 2}}},
        {array(BT_INT, "a10", ints, false), array(BT_INT, "b10", ints, false), {}},
        {array(BT_INT, "a10", ints, false), array(BT_INT, "a0", "ARRAY[0..3] OF INT", false, 3),
         {{2502, kType + "不能将'ARRAY[0..3] OF INT'类型转换为'ARRAY[1..10] OF INT'类型", 3}}},
        {array(BT_BOOL, "ba[1]", "BOOL", true), literalItem(BT_BYTE, "1"), {}},
        {array(BT_BOOL, "ba[1]", "BOOL", true), literalItem(BT_BYTE, "2", 2),
         {{2502, kType + "不能将'2'类型转换为'BOOL'类型", 2}}},
        // The precision warning is no error.
        {array(BT_REAL, "ra[1]", "REAL", true), variableItem(BT_DINT, "d", 2),
         {{2502, kType + "类型'DINT'转换为类型'REAL'，精度可能丢失！", 2, true}}},
        {array(BT_INT, "a10[1]", "INT", true), literalItem(BT_DWORD, "70000", 2),
         {{2502, kType + "不能将'DWORD'类型转换为'INT'类型", 2}}},
        {array(BT_INT, "a10[1]", "INT", true), literalItem(BT_WORD, "40000", 2),
         {{2502, kType + "常量超出类型INT取值范围", 2}}},
    };
    for (const Case& c : cases) {
        reset();
        access->checkArrayAsgn(c.target, c.source);
        EXPECT_EQ(records(), c.records) << c.target.text.toStdString() << " := " << c.source.text.toStdString();
        // The empty test must come first, because front() needs at least one record. No case
        // expects more than one, so the first record decides whether an error or just a warning is
        // due.
        const bool error = !c.records.empty() && !c.records.front().warning;
        EXPECT_EQ(access->hasError(), error) << c.source.text.toStdString();
    }
}

}  // namespace
