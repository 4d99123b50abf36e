// Standard and user function calls in expressions through yyparse: the
// checks of each family in their order, the names their messages quote (as
// written, or the family's fixed name), and the types the calls give.
#include "ActionTestSupport.h"

#include <projdata/CBaseDB.h>

namespace {

using acttest::Record;
using acttest::Row;
using acttest::typeError;

class CallActions : public acttest::ActionTest {
protected:
    void SetUp() override
    {
        acttest::ActionTest::SetUp();
        project->pou(QStringLiteral("FUNCTION FunIO : INT VAR_INPUT a : INT; b : INT; END_VAR "
                                    "VAR_IN_OUT c : INT; END_VAR"),
                     QString(), vp::PouLang::ST)
            .pou(QStringLiteral("FUNCTION FunSi : INT VAR_INPUT a : SINT; END_VAR"), QString(), vp::PouLang::ST)
            .pou(QStringLiteral("FUNCTION FunRe : INT VAR_INPUT a : REAL; END_VAR"), QString(), vp::PouLang::ST)
            .pou(QStringLiteral("FUNCTION FunPt : Point VAR_INPUT a : INT; END_VAR"), QString(), vp::PouLang::ST)
            .pou(QStringLiteral("PROGRAM Cl VAR i : INT; x : INT; y : INT; k : INT; d : DINT; r : REAL; lr : LREAL; "
                                "b : BOOL; g : BOOL; t : TIME; t1 : TIME; s : STRING(10); p : POINTER TO INT; "
                                "w : WORD; dw : DWORD; arr : ARRAY[1..3] OF INT; ta : ARRAY[1..3] OF TIME; "
                                "ro : INT; pt : Point; sa : ARRAY[1..2] OF STRING(10); END_VAR"),
                 QString(), vp::PouLang::ST);
        ASSERT_TRUE(project->ok()) << project->errors().join(QLatin1Char('\n')).toStdString();
        use(QStringLiteral("Cl"));
        CBaseDB* ro = nullptr;
        if (pou->LookupLocalVar(QStringLiteral("ro"), ro) || pou->LookupGlobalVar(QStringLiteral("ro"), ro))
            ro->SetAccess(true);
    }
    semtest::TargetScope target{vp::CompileTarget::X86};
};

TEST_F(CallActions, SelectionAndLimits)
{
    const Row rows[] = {
        // MAX and MIN: the second argument is examined before the first.
        {"r := MAX(x, r);", {}},
        {"t := MIN(t, t1);", {}},
        {"t := MAX(t, 5);", {{2667, "在 'MAX' 中参数类型不匹配", 1}}},
        {"b := max(b, TRUE);", {{2667, "在 'max' 中参数类型不匹配", 1}}},
        {"x := MAX(s, 1);", {{2502, typeError("'STRING(10)'类型不能参与'MAX'运算"), 1}}},
        {"x := MAX(p, 1);", {{2692, "函数 'MAX' 的参数类型不能为指针", 1}}},
        {"x := MAX(p, s);", {{2502, typeError("'STRING(10)'类型不能参与'MAX'运算"), 1}}},
        {"x := min(x);", {{2666, "在 'min' 中需要2个参数", 1}}},
        // MUX: the selector and each input; the fixed name or the call's.
        {"x := mux(k);", {{2661, "在 'MUX' 中至少需要2个参数", 1}}},
        {"x := MUX(k, x);", {}},
        {"x := MUX(3, x, y);", {{2667, "在 'MUX' 中参数类型不匹配", 1}}},
        {"x := mux(r, x, y);", {{2667, "在 'MUX' 中参数类型不匹配", 1}}},
        {"t := mux(k, t, 5);", {{2667, "在 'mux' 中参数类型不匹配", 1}}},
        // SEL: a BOOL selector or the literals 0 and 1.
        {"x := SEL(g, x, y);", {}},
        {"x := SEL(0, x, y);", {}},
        {"x := SEL(1, x, y);", {}},
        {"x := sel(2, x, y);", {{2667, "在 'SEL' 中参数类型不匹配", 1}}},
        {"x := SEL(g, TRUE, 5);", {{2667, "在 'SEL' 中参数类型不匹配", 1}}},
        // The time test is made between scalars only.
        {"dw := SEL(g, ta[1], 5);", {}},
        // LIMIT: array elements must be numeric.
        {"x := LIMIT(0, x, 100);", {}},
        {"t := limit(t1, t, 5);", {{2667, "在 'LIMIT' 中参数类型不匹配", 1}}},
        {"x := LIMIT(0, ta[i], 10);", {{2667, "在 'LIMIT' 中参数类型不匹配", 1}}},
        {"t := LIMIT(t1, ta[1], t);", {{2667, "在 'LIMIT' 中参数类型不匹配", 1}}},
        {"t := LIMIT(t1, t, t);", {}},
        // A MUX input that is an element is checked as the value it is.
        {"x := MUX(k, sa[1], x);", {{2502, typeError("'STRING(10)'类型不能参与'MUX'运算"), 1}}},
    };
    expectRecords(rows);
}

TEST_F(CallActions, Conversions)
{
    const Row rows[] = {
        {"r := DINT_TO_REAL(i);", {}},
        // The argument is tested against the source type the name gives.
        {"r := INT_TO_REAL(d);", {{2502, typeError("不能将'DINT'类型转换为'INT'类型"), 1}}},
        {"x := REAL_TO_INT(d);", {{2502, typeError("类型'DINT'转换为类型'REAL'，精度可能丢失！"), 1, true}}},
        {"x := BOOL_TO_INT(1);", {}},
        {"x := BOOL_TO_INT(2);", {{2502, typeError("不能将'BYTE'类型转换为'BOOL'类型"), 1}}},
        {"s := INT_TO_STRING(i);", {}},
        {"r := int_to_real(x, y);", {{2666, "在 'int_to_real' 中需要1个参数", 1}}},
        {"d := TRUNC(r);", {}},
        {"r := INT_TO_REAL(arr);", {{2502, typeError("不能将'ARRAY[1..3] OF INT'类型转换为'INT'类型"), 1}}},
        {"r := INT_TO_REAL(arr[1]);", {}},
        {"r := INT_TO_REAL(p);", {{2692, "函数 'INT_TO_REAL' 的参数类型不能为指针", 1}}},
    };
    expectRecords(rows);
    // Without 64-bit integers their conversions are refused by name.
    const semtest::TargetScope narrow(vp::CompileTarget::X86, false);
    const Row refused[] = {
        {"d := lint_to_dint(d);", {{2507, "不支持指令lint_to_dint", 1}}},
    };
    expectRecords(refused);
}

TEST_F(CallActions, ArithmeticSizeMathAndShifts)
{
    const Row rows[] = {
        {"x := ABS(i);", {}},
        {"x := ABS(b);", {{2667, "在 'ABS' 中参数类型不匹配", 1}}},
        {"t := Abs(t);", {{2667, "在 'Abs' 中参数类型不匹配", 1}}},
        {"x := ABS(s);", {{2667, "在 'ABS' 中参数类型不匹配", 1}}},
        {"x := ABS(arr);", {{2667, "在 'ABS' 中参数类型不匹配", 1}}},
        {"x := ABS(arr[1]);", {}},
        // ABS counts its arguments under its own name, the math functions
        // under the call's.
        {"x := abs(x, y);", {{2666, "在 'ABS' 中需要1个参数", 1}}},
        {"r := sqrt(x, y);", {{2666, "在 'sqrt' 中需要1个参数", 1}}},
        {"x := abs(p);", {{2692, "函数 'abs' 的参数类型不能为指针", 1}}},
        {"w := SIZEOF(pt);", {}},
        {"w := SIZEOF(arr);", {}},
        {"w := SIZEOF(p);", {}},
        {"w := SIZEOF(5);", {}},
        {"w := sizeof(x, y);", {{2666, "在 'SIZEOF' 中需要1个参数", 1}}},
        {"lr := SQRT(i);", {}},
        {"lr := SQRT(b);", {{2667, "在 'SQRT' 中参数类型不匹配", 1}}},
        {"lr := EXPT(r, 2);", {}},
        {"lr := expt(arr[1], s);", {{2667, "在 'EXPT' 中参数类型不匹配", 1}}},
        {"lr := EXPT(s, arr[1]);", {{2667, "在 'EXPT' 中参数类型不匹配", 1}}},
        {"w := SHL(w, 2);", {}},
        {"x := ROL(i, 1);", {}},
        {"r := shr(r, 1);", {{2667, "在 'shr' 中参数类型不匹配", 1}}},
        {"x := SHL(arr, 1);", {{2664, "需要使用数组 'arr' 的具体成员", 1}}},
        {"w := SHL(w, arr[1]);", {}},
        {"w := SHL(w, r);", {{2667, "在 'SHL' 中参数类型不匹配", 1}}},
        // Operators are not called as functions, in any letter case.
        {"x := add(x, y);", {{2645, "ST语言中不支持该操作", 1}}},
        // An inner call is typed first and takes its argument away.
        {"x := MAX(ABS(x), y);", {}},
    };
    expectRecords(rows);
}

TEST_F(CallActions, UserFunctions)
{
    const Row rows[] = {
        {"x := FunIO(x, y, i);", {}},
        {"x := FunIO(x, y);", {{2655, "在函数 'FunIO' 中参数个数少于其所定义的参数个数", 1}}},
        {"x := FunIO(x, y, i, i);", {{2656, "在函数 'FunIO' 中参数个数多于其所定义的参数个数", 1}}},
        // Only a block takes arguments by name.
        {"x := FunIO(x, b := y);", {{2690, "标识符 'b' 不是一个功能块的引脚", 1}}},
        {"x := FunSi(200);", {{2502, typeError("常量超出类型'SINT'取值范围"), 1}}},
        {"x := FunRe(d);", {{2502, typeError("类型'DINT'转换为类型'REAL'，精度可能丢失！"), 1, true}}},
        {"x := FunIO(s, y, i);", {{2603, "参数类型不匹配", 1}}},
        {"x := FunIO(x, y, 5);", {{2502, typeError("函数'in_out'参数不能为只读数据"), 1}}},
        {"x := FunIO(x, y, ro);", {{2502, typeError("函数'in_out'参数不能为只读数据"), 1}}},
    };
    expectRecords(rows);
}

}  // namespace
