// Assignments, the statement list, RETURN and calls written as statements,
// through yyparse on a project that declares every type form: the records
// each text leaves (index, text, line) and the trees of accepted texts.
#include "ActionTestSupport.h"

#include <projdata/CStation.h>

namespace {

using acttest::Record;
using acttest::Row;
using acttest::Shape;
using acttest::typeError;

class Statements : public acttest::ActionTest {};

TEST_F(Statements, AssignmentChecksInTheirOrder)
{
    const Row rows[] = {
        // A DINT may lose digits in a REAL: a warning, and the statement stands.
        {"r := d;", {{2502, typeError("类型 'DINT' 转换为类型 'REAL'，精度可能丢失！"), 1, true}}},
        {"d := r;", {{2502, typeError("不能将 'REAL' 类型转换为 'DINT' 类型"), 1}}},
        // A negation is refused for unsigned targets by its form alone.
        {"w := -i;", {{2660, "不能把一个负数赋值给 'WORD' 类型", 1}}},
        {"ui := -x;", {{2660, "不能把一个负数赋值给 'UINT' 类型", 1}}},
        {"i := -i;", {}},
        // The literals 0 and 1 are BOOL values; any other byte literal is not.
        {"b := 1;", {}},
        {"b := 0;", {}},
        {"b := 2;", {{2502, typeError("不能将 'BYTE' 类型转换为 'BOOL' 类型"), 1}}},
        {"i := 100000;", {{2502, typeError("不能将 'DWORD' 类型转换为 'INT' 类型"), 1}}},
        {"d := 100000;", {}},
        {"i := 40000;", {{2502, typeError("常量超出类型 'INT' 取值范围"), 1}}},
        {"si := 127;", {}},
        {"si := 128;", {{2502, typeError("常量超出类型 'SINT' 取值范围"), 1}}},
        {"si := -128;", {}},
        {"bt := -1;", {{2502, typeError("常量超出类型 'BYTE' 取值范围"), 1}}},
        // Read-only targets are refused on the target's line; a pointer
        // mismatch is reported before.
        {"ro :=\n1;", {{2672, "只读变量 'ro' 不能被赋值", 1}}},
        {"ro :=\np;", {{2502, typeError("不能将 'POINTER TO INT' 类型转换为 'INT' 类型"), 2}}},
        {"x := ro;", {}},
        // A program's name is no value; a function's name no target.
        {"i := PRG1;", {{2501, "标识符 'PRG1' 未定义", 1}}},
        {"f := 1;", {{2501, "标识符 'f' 未定义", 1}}},
        // Whole arrays, structures and enumerations go to their own checks.
        {"a := a2;", {{2502, typeError("不能将'ARRAY[1..3,1..4] OF INT'类型转换为'ARRAY[0..10] OF INT'类型"), 1}}},
        {"pt := fb1;", {{2502, typeError("不能将'TMR'类型转换为'POINT'类型"), 1}}},
        {"e := Green;", {}},
        {"e := r;", {{2502, typeError("不能将'REAL'类型转换为'COLOR'类型"), 1}}},
        {"s1 := 'abc';", {}},
        {"s1 := t;", {{2502, typeError("不能将 'TIME' 类型转换为 'STRING(10)' 类型"), 1}}},
        // A BIT member takes the literals a bit holds; a message names its type.
        {"pt.flag := TRUE;", {}},
        {"pt.flag := FALSE;", {}},
        {"pt.flag := 1;", {}},
        {"pt.flag := 2;", {{2502, typeError("常量超出类型 'BIT' 取值范围"), 1}}},
    };
    expectRecords(rows);
}

TEST_F(Statements, AValueWhoseErrorWasReportedIsNotJudgedAgain)
{
    // The operator's refusal is the statement's only one; the target's
    // writability is still judged.
    const Row rows[] = {
        {"t := t / 3;", {{2663, "乘除运算: 类型不匹配", 1}}},
        {"ro := t / 3;", {{2663, "乘除运算: 类型不匹配", 1}, {2672, "只读变量 'ro' 不能被赋值", 1}}},
        {"i := nosuch;", {{2501, "标识符 'nosuch' 未定义", 1}}},
    };
    expectRecords(rows);
}

TEST_F(Statements, LaterStatementsAreCheckedAfterAnError)
{
    EXPECT_EQ(recordsOf("i := nosuch + 1;\nj := 2 / 0;\nro := 1;"),
              (std::vector<Record>{{2501, "标识符 'nosuch' 未定义", 1},
                                   {2508, "除数不能为0", 2},
                                   {2672, "只读变量 'ro' 不能被赋值", 3}}));
    // So are the nodes they build: the last one is still looked at.
    EXPECT_EQ(recordsOf("b := 2;\ni := x / (0);"),
              (std::vector<Record>{{2502, typeError("不能将 'BYTE' 类型转换为 'BOOL' 类型"), 1}, {2508, "除数不能为0", 2}}));
}

TEST_F(Statements, TreesAndLines)
{
    const Shape shapes[] = {
        {";", "CStatementNOP 100 @1"},
        {"RETURN;", "CStatementRETURN 104 @1"},
        {"i :=\n  j;",
         "CStatementASGN 105 @1\n"
         "  CExpressionVariable 4 INT i access 0\n"
         "  CExpressionVariable 4 INT j access 0"},
        // REPEAT and CASE carry their first keyword's line, the condition
        // of REPEAT that of UNTIL.
        {"REPEAT\n  x := 2;\nUNTIL b\nEND_REPEAT",
         "CStatementREPEAT 101 @1\n"
         "  CStatementList 111\n"
         "    CStatementASGN 105 @2\n"
         "      CExpressionVariable 4 INT x access 0\n"
         "      CExpressionConst 0 BYTE 2\n"
         "  CExpressionVariable 4 BOOL b access 0 @3"},
        {"CASE i\nOF 1: ;\nEND_CASE",
         "CStatementCASE 107 @1\n"
         "  CExpressionVariable 4 INT i access 0\n"
         "  CCaseList -1\n"
         "    CCaseElement -1\n"
         "      CCaseElementList -1\n"
         "        CExpressionConst 0 ZO 1\n"
         "      CStatementList 111\n"
         "        CStatementNOP 100 @2"},
    };
    expectShapes(shapes);
    // One list holds the statements in order, each with its line.
    EXPECT_TRUE(parseText(QStringLiteral("x := 1;\n;\nRETURN;")));
    EXPECT_EQ(acttest::treeText(pou->elements),
              QStringLiteral("CStatementList 111\n"
                             "  CStatementASGN 105 @1\n"
                             "    CExpressionVariable 4 INT x access 0\n"
                             "    CExpressionConst 0 ZO 1\n"
                             "  CStatementNOP 100 @2\n"
                             "  CStatementRETURN 104 @3"));
}

TEST_F(Statements, CallsOfBlocksProgramsAndFunctions)
{
    const Shape shapes[] = {
        {"fb1(IN := b, OUT => q);",
         "CStatementCALL 103 call 1 fb1 @1\n"
         "  CExpressionVariable 4 24 fb1 access 0\n"
         "  CParameterList\n"
         "    CStatementParamASGN 106 pass 1\n"
         "      CExpressionVariable 4 BOOL IN access 0\n"
         "      CExpressionVariable 4 BOOL b access 0\n"
         "    CStatementParamASGN 106 pass 3\n"
         "      CExpressionVariable 4 BOOL OUT access 0\n"
         "      CExpressionVariable 4 BOOL q access 0"},
        {"fb1();",
         "CStatementCALL 103 call 1 fb1 @1\n"
         "  CExpressionVariable 4 24 fb1 access 0"},
        {"PRG1();", "CStatementCALL 103 call 0 PRG1 @1"},
        // A program's call counts from its ';', a block's from its name.
        {"PRG1()\n;", "CStatementCALL 103 call 0 PRG1 @2"},
        {"fb1()\n;",
         "CStatementCALL 103 call 1 fb1 @1\n"
         "  CExpressionVariable 4 24 fb1 access 0"},
        // A function's value is not used, but its call keeps the return type
        // whatever its first argument is (a STRING result still needs its
        // buffer and hidden address).
        {"f(1);",
         "CStatementCALL 103 call 2 f @1\n"
         "  CExpressionCALL 5 INT call 2 f\n"
         "    CParameterList\n"
         "      CExpressionConst 0 ZO 1"},
    };
    expectShapes(shapes);
    const QStringList invoked = pou->GetInvokeArray();
    EXPECT_TRUE(invoked.contains(QStringLiteral("Tmr")) && invoked.contains(QStringLiteral("PRG1")) &&
                invoked.contains(QStringLiteral("f")))
        << invoked.join(QLatin1Char(',')).toStdString();
}

TEST_F(Statements, CallRefusals)
{
    const Row rows[] = {
        // Positional parameters of a block: once per call.
        {"fb1(5, 6);", {{2693, "功能块不支持此种参数形式的调用", 1}}},
        {"fb1(IN := b, 5);", {{2693, "功能块不支持此种参数形式的调用", 1}}},
        // A function called in a block's value takes its arguments by
        // position; after ',' and ':=' its name is no undefined one.
        {"fb1(IN := MIN(i, 3) > 2, PT := INT_TO_TIME(i));", {}},
        {"fb1(IN := f(i) > 2);", {}},
        {"fb1(OUT := b);", {{2672, "输出引脚应使用'=>'进行赋值", 1}}},
        {"fb1(IN => q);", {{2672, "非输出引脚不能使用 '=>' 进行赋值", 1}}},
        {"fb1(OUT => 5);", {{2684, "功能块的输出引脚 'OUT' 只能被赋于可写属性的变量", 1}}},
        {"fb1(OUT => ro);", {{2672, "功能块的输出引脚 'OUT' 只能被赋于可写属性的变量", 1}}},
        {"fb1(IN := i);", {{2502, typeError("不能将 'INT' 类型转换为 'BOOL' 类型"), 1}}},
        {"fb1(PT := t, ET => t1);", {}},
        // Only a formal parameter's name is looked up among the block's
        // pins: a pin's name inside a value is no variable of the caller.
        {"fb1(IN := ET > t);", {{2501, "标识符 'ET' 未定义", 1}}},
        {"fb1(PT := t + ET);", {{2501, "标识符 'ET' 未定义", 1}}},
        {"fb1(PT := ET);", {{2501, "标识符 'ET' 未定义", 1}}},
        {"fb1(IN := (ET > t));", {{2501, "标识符 'ET' 未定义", 1}}},
        {"fb1(IN := NOT IN);", {{2501, "标识符 'IN' 未定义", 1}}},
        {"fb1(PT := ABS(ET));", {{2501, "标识符 'ET' 未定义", 1}}},
        {"fb1(nopin := x);", {{2501, "标识符 'nopin' 未定义", 1}, {2690, "标识符 'nopin' 不是一个功能块的引脚", 1}}},
        // A literal after an error of its statement starts the recovery.
        {"fb1(nopin := 1);", {{2501, "标识符 'nopin' 未定义", 1}}},
        // Operators are written as operators; a standard function's value
        // must be used.
        {"ADD(i, j);", {{2669, "函数ADD需要返回值", 1}}},
        {"i := ADD(i, j);", {{2645, "ST语言中不支持该操作", 1}}},
        // A name that is no POU or instance.
        {"nosuch(1);",
         {{2501, "标识符 'nosuch' 未定义", 1}, {2691, "标识符 'nosuch' 既不是函数名称也不是PRG或功能块实例名称", 1}}},
        {"x(1);", {{2691, "标识符 'x' 既不是函数名称也不是PRG或功能块实例名称", 1}}},
        {"i := nosuch(1);", {{2501, "标识符 'nosuch' 未定义", 1}}},
        // A program takes no parameters, positional or formal.
        {"PRG1(1);", {{2665, "PRG或功能块调用不需要参数", 1}}},
        {"PRG1(x := 1);", {{2690, "标识符 'x' 不是一个功能块的引脚", 1}}},
        // Read-only instances are not called.
        {"rofb();", {{2520, "只读功能块实例 'rofb' 不能被调用", 1}}},
        {"rofb(IN := b);", {{2520, "只读功能块实例 'rofb' 不能被调用", 1}}},
        // The user function's arguments are matched when the call closes.
        {"f();", {{2655, "在函数 'f' 中参数个数少于其所定义的参数个数", 1}}},
    };
    expectRecords(rows);
    // A block's in-out is passed by its address: only a variable that may
    // be written has one to give.
    use(QStringLiteral("Main"));
    const Row inOut[] = {
        {"fb1(io := i);", {}},
        {"fb1(io := 5);", {{2502, typeError("函数'in_out'参数不能为只读数据"), 1}}},
        {"fb1(io := i + 1);", {{2502, typeError("函数'in_out'参数不能为只读数据"), 1}}},
    };
    expectRecords(inOut);
}

TEST_F(Statements, BlocksInsideExpressions)
{
    // An instance called inside an expression has no value; called with
    // arguments it is refused. An instance named like its block's type
    // (called through rule 82 as a block) likewise, and with arguments it
    // is no callable name at all.
    const Row rows[] = {
        {"i := fb1();", {{2681, "功能块 'fb1' 调用时没有返回值", 1}}},
        {"i := fb1(1);", {{2665, "PRG或功能块调用不需要参数", 1}}},
    };
    expectRecords(rows);
    use(QStringLiteral("Inst"));
    const Row named[] = {
        {"q := Tmr();", {{2681, "功能块 'Tmr' 调用时没有返回值", 1}}},
        {"q := Tmr(1);", {{2691, "标识符 'Tmr' 既不是函数名称也不是PRG或功能块实例名称", 1}}},
        {"Tmr(IN := q);", {}},
    };
    expectRecords(named);
}

TEST_F(Statements, CrossReferencesOfWhatTheStatementsUse)
{
    // name, how it is used (0 read, 1 written, 3 called, 4 enumeration value)
    auto recorded = [this] {
        std::vector<std::pair<QString, int>> out;
        for (CCrossRecord* r : pou->GetLocalCrossRecords())
            out.emplace_back(r->GetVarName(), r->GetReferType());
        if (QList<CCrossRecord*>* list =
                project->station()->GetCrossTable().ByPOU().value(pou->GetPOUName().toUpper()))
            for (CCrossRecord* r : *list)
                out.emplace_back(r->GetVarName().isEmpty() ? r->GetEnumConstType() : r->GetVarName(),
                                 r->GetReferType());
        return out;
    };
    ASSERT_TRUE(parseText(QStringLiteral("i := j + x;\nfb1(IN := b);\ne := Green;")));
    const std::vector<std::pair<QString, int>> expected = {
        {"Sem.J", 0}, {"Sem.X", 0}, {"Sem.I", 1}, {"Sem.B", 0}, {"Sem.FB1", 3}, {"Sem.E", 1}, {"COLOR", 4}};
    EXPECT_EQ(recorded(), expected);
}

}  // namespace
