// IF, CASE, FOR, WHILE, REPEAT and EXIT through yyparse: conditions,
// selectors, labels and their repeats, loop values and EXIT, and the trees.
#include "ActionTestSupport.h"

namespace {

using acttest::Record;
using acttest::Row;
using acttest::Shape;
using acttest::typeError;

// Adds no SetUp of its own, so the texts are parsed in the POU the shared fixture selects, and a
// variable named in a row must be declared there. An empty record list in a row means that the
// text must parse without a message, and the last number of a record is the text line it is
// reported on.
class Control : public acttest::ActionTest {};

// Goes with code 2600 in the rows below. ELSIF has a code and a message of its own, 2683, so those
// rows spell the text out instead of sharing this constant.
const QString kIfCondition = QStringLiteral("IF语句中的判断条件需要BOOL类型的表达式");

// The two kinds of condition are not checked alike: BOOL#1 passes after IF and is refused after
// ELSIF, while TRUE passes after both. A change that merges the two checks would therefore break
// rows here. Of the plain integer literals after IF, 1 counts as a BOOL and 2 does not.
TEST_F(Control, IfAndElsifConditions)
{
    const Row rows[] = {
        {"IF TRUE THEN ; END_IF", {}},
        {"IF BOOL#1 THEN ; END_IF", {}},
        {"IF 1 THEN ; END_IF", {}},
        {"IF b AND i > 2 THEN ; END_IF", {}},
        {"IF b THEN ; ELSIF TRUE THEN ; END_IF", {}},
        {"IF b THEN ; ELSIF BOOL#1 THEN ; END_IF", {{2683, "ELSIF语句中的判断条件需要BOOL类型的表达式", 1}}},
        {"IF b THEN ; ELSIF i THEN ; ELSE ; END_IF", {{2683, "ELSIF语句中的判断条件需要BOOL类型的表达式", 1}}},
        // The refusal is the text's only record: the body's end does not
        // take the text for one without statements.
        {"IF pb THEN ; END_IF", {{2600, kIfCondition, 1}}},
        {"IF ba THEN ; END_IF", {{2600, kIfCondition, 1}}},
        {"IF i THEN ; END_IF", {{2600, kIfCondition, 1}}},
        {"IF 2 THEN ; END_IF", {{2600, kIfCondition, 1}}},
        {"i := 1;\nIF\ni THEN ; END_IF", {{2600, kIfCondition, 3}}},
        // After ELSIF a name is looked up as it is read: a standard function
        // or a conversion called there is no undefined name.
        {"IF b THEN ; ELSIF MIN(i, 3) > 2 THEN ; END_IF", {}},
        {"IF b THEN ; ELSIF b THEN ; ELSIF ABS(i) > 2 THEN ; END_IF", {}},
        {"IF b THEN ; ELSIF INT_TO_BOOL(i) THEN ; END_IF", {}},
        // Not called, a function's name is still no variable; an unknown
        // name stays unknown.
        {"IF b THEN ; ELSIF MIN > 2 THEN ; END_IF", {{2501, "标识符 'MIN' 未定义", 1}}},
        {"IF b THEN ; ELSIF nosuch(i) > 2 THEN ; END_IF", {{2501, "标识符 'nosuch' 未定义", 1}}},
        // A BIT member compares as a BOOL on either side.
        {"IF b = pt.flag THEN ; END_IF", {}},
        {"IF TRUE = pt.flag THEN ; ELSIF 1 = pt.flag THEN ; END_IF", {}},
        {"IF pt.flag <> pt.flag THEN ; END_IF", {}},
        {"IF i = pt.flag THEN ; END_IF", {{2502, typeError("不能把 'BIT' 类型转换成 'INT' 类型"), 1}}},
    };
    expectRecords(rows);
}

TEST_F(Control, IfTrees)
{
    const Shape shapes[] = {
        {"IF b THEN\n  i := 1;\nELSIF q THEN\n  ;\nELSE\n  RETURN;\nEND_IF",
         "CStatementIF 108 @1\n"
         "  CIForElseIFItem -1 @1\n"
         "    CExpressionVariable 4 BOOL b access 0\n"
         "    CStatementList 111\n"
         "      CStatementASGN 105 @2\n"
         "        CExpressionVariable 4 INT i access 0\n"
         "        CExpressionConst 0 ZO 1\n"
         "  CElseIForElseItem -1 @5\n"
         "    CIForElseIFItemList -1\n"
         "      CIForElseIFItem -1 @3\n"
         "        CExpressionVariable 4 BOOL q access 0\n"
         "        CStatementList 111\n"
         "          CStatementNOP 100 @4\n"
         "    CStatementList 111\n"
         "      CStatementRETURN 104 @6"},
    };
    expectShapes(shapes);
}

// Repeats are found by value and not by spelling, against single labels and ranges alike:
// 16#10..16#1F covers 16 to 31, so 16#15, which is 21, repeats it and 16#20, which is 32, does
// not. The fit to the selector is tested on each bound: SINT ends at 127, so in 16#70..16#90 the
// bound 112 passes and 144 is refused. A range of one value such as 3..3 is allowed, and one that
// runs downwards is not.
TEST_F(Control, CaseSelectorsAndLabels)
{
    // The message quotes a single label as it was written, so 16#15 and Red appear unconverted. A
    // range is named without quotes, which is why the row with 0..1 spells its message out instead
    // of filling in this pattern. The fit messages differ in the same area: a lone label such as
    // 300 is unquoted there, a range bound is quoted.
    const QString repeated = QStringLiteral("CASE表元素 '%1' 的值与前面CASE表元素的值相同");
    const Row rows[] = {
        {"CASE i OF 1, 1: ; END_CASE", {{2694, repeated.arg(QStringLiteral("1")), 1}}},
        {"CASE i OF 1..3: ; 2: ; END_CASE", {{2694, repeated.arg(QStringLiteral("2")), 1}}},
        {"CASE i OF 1: ; 0..1: ; END_CASE", {{2694, "CASE表元素 0..1 的值与前面CASE表元素的值相同", 1}}},
        {"CASE i OF -3..-1: ; -2: ; END_CASE", {{2694, repeated.arg(QStringLiteral("-2")), 1}}},
        {"CASE e OF Red: ; Red: ; END_CASE", {{2694, repeated.arg(QStringLiteral("Red")), 1}}},
        // Values repeat within one CASE only.
        {"CASE i OF 1: CASE j OF 1: ; END_CASE; 2: ; END_CASE", {}},
        // Range bounds are the constants' values, whatever their base.
        {"CASE i OF 16#10..16#1F: ; 16#15: ; END_CASE", {{2694, repeated.arg(QStringLiteral("16#15")), 1}}},
        {"CASE i OF 16#10..16#1F: ; 16#20: ; END_CASE", {}},
        {"CASE i OF 16#1F..16#10: ; END_CASE", {{2671, "子范围的下限大于其上限", 1}}},
        {"CASE i OF 5..3: ; END_CASE", {{2671, "子范围的下限大于其上限", 1}}},
        {"CASE i OF 3..3: ; END_CASE", {}},
        {"CASE i OF 1..r: ; END_CASE", {{2637, "在 'r' 前需要 '常量'", 1}}},
        {"CASE i OF 1..2.5: ; END_CASE", {{2610, "需要是整型常量", 1}}},
        // Labels fit the selector's type.
        {"CASE si OF 300: ; END_CASE", {{2670, "不能把 300 转换成 SINT 类型", 1}}},
        {"CASE si OF 100..300: ; END_CASE", {{2670, "不能把 '300' 转换成 'SINT' 类型", 1}}},
        {"CASE si OF 16#70..16#90: ; END_CASE", {{2670, "不能把 '16#90' 转换成 'SINT' 类型", 1}}},
        {"CASE i OF 2.5: ; END_CASE", {{2611, "CASE表元素需要是子范围,整型常量或枚举常量", 1}}},
        {"CASE i OF e: ; END_CASE", {{2611, "CASE表元素需要是子范围,整型常量或枚举常量", 1}}},
        {"CASE i OF Red, Green: ; END_CASE", {}},
        // The selector is an integer or an enumeration.
        {"CASE r OF 1: ; END_CASE", {{2601, "CASE语句中的选择条件需要是ANY_INT或者枚举类型的表达式", 1}}},
        {"CASE p OF 1: ; END_CASE", {{2601, "CASE语句中的选择条件需要是ANY_INT或者枚举类型的表达式", 1}}},
        {"CASE e OF Red: ; Green, Blue: ; ELSE ; END_CASE", {}},
        // A nested CASE ends the selector's type for the labels of the outer
        // one that follow it; their repeats are still found.
        {"CASE si OF 1: CASE i OF 2: ; END_CASE; 300: ; 1: ; END_CASE", {{2694, repeated.arg(QStringLiteral("1")), 1}}},
    };
    expectRecords(rows);
}

// After a statement's semicolon a name may open another assignment or the next label, and what the
// name stands for decides. Red is an enumeration value and starts a new element. The variable x is
// taken as the target of an assignment, so the colon after it is refused where := was expected.
TEST_F(Control, AfterACasesStatementsAnEnumerationValueStartsTheNextLabel)
{
    // The two CCaseElement nodes show the split, each with its own label list and statement list.
    // If Red had been read as part of the first body, there would be one element only.
    EXPECT_EQ(shapeOf("CASE i OF 1: j := 1; Red: j := 2; END_CASE"),
              QStringLiteral("CStatementCASE 107 @1\n"
                             "  CExpressionVariable 4 INT i access 0\n"
                             "  CCaseList -1\n"
                             "    CCaseElement -1\n"
                             "      CCaseElementList -1\n"
                             "        CExpressionConst 0 ZO 1\n"
                             "      CStatementList 111\n"
                             "        CStatementASGN 105 @1\n"
                             "          CExpressionVariable 4 INT j access 0\n"
                             "          CExpressionConst 0 ZO 1\n"
                             "    CCaseElement -1\n"
                             "      CCaseElementList -1\n"
                             "        CExpressionEnumConst 1 INT Red\n"
                             "      CStatementList 111\n"
                             "        CStatementASGN 105 @1\n"
                             "          CExpressionVariable 4 INT j access 0\n"
                             "          CExpressionConst 0 BYTE 2"));
    // A variable there continues the statements.
    EXPECT_EQ(recordsOf("CASE i OF 1: j := 1; x: j := 2; END_CASE"),
              (std::vector<Record>{{2615, "在':'前需要 ':='", 1}}));
}

TEST_F(Control, CaseTrees)
{
    // Single labels and ranges stand side by side in one label list, in text order. The sign of -1
    // is already folded into a SINT constant, and a range is an operator node with its lower bound
    // first. The ELSE statements hang directly under the CASE statement after the case list, not
    // in an element of their own, so code that walks only the case list misses them.
    EXPECT_EQ(shapeOf("CASE i OF\n-1, 2..4: ;\nELSE\nx := 0;\nEND_CASE"),
              QStringLiteral("CStatementCASE 107 @1\n"
                             "  CExpressionVariable 4 INT i access 0\n"
                             "  CCaseList -1\n"
                             "    CCaseElement -1\n"
                             "      CCaseElementList -1\n"
                             "        CExpressionConst 0 SINT -1\n"
                             "        CExpressionBasic 23 37\n"
                             "          CExpressionConst 0 BYTE 2\n"
                             "          CExpressionConst 0 BYTE 4\n"
                             "      CStatementList 111\n"
                             "        CStatementNOP 100 @2\n"
                             "  CStatementList 111\n"
                             "    CStatementASGN 105 @4\n"
                             "      CExpressionVariable 4 INT x access 0\n"
                             "      CExpressionConst 0 ZO 0"));
}

// EXIT needs a loop somewhere around it, not directly around it: an IF or a CASE in between does
// no harm. The permission ends with the loop, as the EXIT on the line after END_WHILE shows.
TEST_F(Control, Loops)
{
    // Start, end and step of a FOR are tested separately, each with its own code, so one text can
    // give several records: r as start and step gives 2698 and then 2696. A start may be an array
    // element and a step may be negative. The control variable is stricter and must be a plain
    // variable of an integer or enumeration type. As with IF, the literal 1 passes as a WHILE
    // condition, while the BYTE variable bt does not.
    const Row rows[] = {
        {"EXIT;", {{2602, "EXIT语句只能使用在迭代语句中", 1}}},
        {"WHILE b DO IF b THEN EXIT; END_IF; END_WHILE;", {}},
        {"REPEAT EXIT; UNTIL b END_REPEAT", {}},
        {"FOR i := 1 TO 2 DO CASE i OF 1: EXIT; END_CASE; END_FOR", {}},
        {"WHILE b DO ; END_WHILE;\nEXIT;", {{2602, "EXIT语句只能使用在迭代语句中", 2}}},
        {"FOR r := 1 TO 2 DO ; END_FOR", {{2609, "For语句中的控制变量需要是单一标识符的整型变量", 1}}},
        {"FOR a := 1 TO 2 DO ; END_FOR", {{2609, "For语句中的控制变量需要是单一标识符的整型变量", 1}}},
        {"FOR p := 1 TO 2 DO ; END_FOR", {{2609, "For语句中的控制变量需要是单一标识符的整型变量", 1}}},
        {"FOR e := Red TO Blue DO ; END_FOR", {}},
        // The loop writes its control variable: an enumeration value or a
        // read-only variable cannot be one.
        {"FOR Red := 1 TO 2 DO ; END_FOR", {{2609, "For语句中的控制变量需要是单一标识符的整型变量", 1}}},
        {"FOR ro := 1 TO 2 DO ; END_FOR", {{2672, "只读变量 'ro' 不能被赋值", 1}}},
        {"FOR i := r TO 2 BY r DO ; END_FOR",
         {{2698, "FOR语句中控制变量的初始值类型必须为整型", 1}, {2696, "FOR语句的步长类型必须为整型", 1}}},
        {"FOR i := 1 TO r DO ; END_FOR", {{2697, "FOR语句的结束条件类型必须为整型", 1}}},
        {"FOR i := a[1] TO x BY -1 DO ; END_FOR", {}},
        {"WHILE bt DO ; END_WHILE", {{2607, "While语句中的判断条件需要BOOL类型的表达式", 1}}},
        {"WHILE 1 DO EXIT; END_WHILE", {}},
        // Standard functions in the states that look names up as they are
        // read: the end and the step of FOR, a statement after the first.
        {"FOR i := 1 TO MAX(j, 3) BY ABS(j) DO ; END_FOR", {}},
        {"WHILE b DO ; MIN(i, 3); END_WHILE", {{2669, "函数MIN需要返回值", 1}}},
        {"REPEAT ; UNTIL i + 1 END_REPEAT", {{2606, "Repeat语句中的判断条件需要BOOL类型的表达式", 1}}},
        {"REPEAT ; UNTIL pb END_REPEAT", {{2606, "Repeat语句中的判断条件需要BOOL类型的表达式", 1}}},
    };
    expectRecords(rows);
}

TEST_F(Control, LoopTrees)
{
    const Shape shapes[] = {
        {"FOR i := 1 TO x BY 2 DO\n  EXIT;\nEND_FOR",
         "CStatementFOR 110 @1\n"
         "  CExpressionVariable 4 INT i access 0\n"
         "  CFORList -1\n"
         "    CExpressionConst 0 ZO 1\n"
         "    CExpressionVariable 4 INT x access 0\n"
         "    CExpressionConst 0 BYTE 2\n"
         "  CStatementList 111\n"
         "    CStatementEXIT 109 @2\n"
         "    CStatementNOP 100 @2"},
        {"WHILE\ni > 0 DO i := i - 1; END_WHILE",
         "CStatementWHILE 102 @1\n"
         "  CExpressionBasic 14 BOOL\n"
         "    CExpressionVariable 4 INT i access 0\n"
         "    CExpressionConst 0 ZO 0\n"
         "  CStatementList 111\n"
         "    CStatementASGN 105 @2\n"
         "      CExpressionVariable 4 INT i access 0\n"
         "      CExpressionBasic 19 INT\n"
         "        CExpressionVariable 4 INT i access 0\n"
         "        CExpressionConst 0 ZO 1"},
    };
    expectShapes(shapes);
}

}  // namespace
