// The builders of the POU base on their own: operator and function code,
// variable access, force marks, structured copies and temporaries.
#include "CompileTestSupport.h"

#include <iec/ElementTextInfo.h>
#include <iec/SyntaxTree.h>

#include <projdata/CTrgCfgInfo.h>
#include <projdata/VarContainers.h>
#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/COptionsInfo.h>

using comptest::StCompile;

namespace {

// The target configuration for a test: compile target and force support.
class TargetConfig {
public:
    explicit TargetConfig(quint8 compileTarget, quint16 supportForce = 0)
        : m_previous(CAppGlobalFunc::GetTrgCfgInfo())
    {
        m_trg.Target().compileTarget = compileTarget;
        m_trg.m_support64Bit = true;
        m_trg.m_supportString = true;
        m_trg.m_supportLReal = true;
        m_trg.m_supportForce = supportForce;
        CAppGlobalFunc::SetTrgCfgInfo(&m_trg);
    }
    ~TargetConfig() { CAppGlobalFunc::SetTrgCfgInfo(m_previous); }
    TargetConfig(const TargetConfig&) = delete;
    TargetConfig& operator=(const TargetConfig&) = delete;

private:
    CTrgCfgInfo m_trg;
    CTrgCfgInfo* m_previous;
};

class DivisionProtection {
public:
    DivisionProtection()
    {
        auto* options = new COptionsInfo;
        options->InitOptionsValue();
        options->SetIECDivProtect(true);
        CGlobalFunc::SetOptionsInfo(options);
    }
    ~DivisionProtection() { CGlobalFunc::SetOptionsInfo(nullptr); }
};

CBaseDB* variableOf(CPOU* pou, const char* name)
{
    CBaseDB* v = nullptr;
    if (!pou->LookupLocalVar(QLatin1String(name), v))
        pou->LookupGlobalVar(QLatin1String(name), v);
    return v;
}

}  // namespace

TEST_F(StCompile, OperatorCode)
{
    const std::pair<const char*, const char*> rows[] = {
        // Dates count seconds, times milliseconds.
        {"t := DATE_TO_TIME(dt1);", "Assign/6(GlobalAddr/7 @MAIN.T Mul/6(SymbolValue/6 @MAIN.DT1 Const/6 1000))\nReturn/0"},
        {"dt1 := TIME_TO_DATE(t);", "Assign/6(GlobalAddr/7 @MAIN.DT1 Div/6(SymbolValue/6 @MAIN.T Const/6 1000))\nReturn/0"},
        // The value as UDINT, the type id 1 and the buffer's address; the
        // buffer declared before the statement.
        {"s := INT_TO_STRING(i);",
         "LocalDecl/0 @pName\nLocalDecl/0 @pName\n"
         "Call/0(ArgCell/7(GlobalAddr/7 @MAIN.S ArgCell/7(Call/7(ArgCell/6(ConvFrom2/6(SymbolValue/2 @MAIN.I) "
         "ArgCell/5(Const/5 1 ArgCell/7(LocalAddr/7 @pName ArgCell/0))) GlobalAddr/7 @SIMPLE_TO_STRING) "
         "ArgCell/3(Const/3 20 ArgCell/0))) GlobalAddr/7 @SYSSTRMEMCPY)\nReturn/0"},
        {"b := s = s2;",
         "Assign/8(GlobalAddr/7 @MAIN.B Eq/2(Call/2(ArgCell/7(GlobalAddr/7 @MAIN.S ArgCell/7(GlobalAddr/7 @MAIN.S2 "
         "ArgCell/0)) GlobalAddr/7 @SYSSTRCMP) Const/2 0))\nReturn/0"},
        // MN < MX is false: always MX.
        {"x := LIMIT(5, x, 3);",
         "Assign/2(GlobalAddr/7 @MAIN.X ConvFrom3/2(Select/3(Lt/3(ConvFrom4/3(Const/4 5) ConvFrom4/3(Const/4 3)) "
         "Select/3(Lt/3(ConvFrom2/3(SymbolValue/2 @MAIN.X) ConvFrom4/3(Const/4 5)) ConvFrom4/3(Const/4 5) "
         "Select/3(Lt/3(ConvFrom2/3(SymbolValue/2 @MAIN.X) ConvFrom4/3(Const/4 3)) ConvFrom2/3(SymbolValue/2 @MAIN.X) "
         "ConvFrom4/3(Const/4 3))) ConvFrom4/3(Const/4 3))))\nReturn/0"},
        // The minus of a UDINT negates in DINT.
        {"d := -ud;", "Assign/3(GlobalAddr/7 @MAIN.D Negate/3(ConvFrom6/3(SymbolValue/6 @MAIN.UD)))\nReturn/0"},
        {"x := i / j;",
         "Assign/2(GlobalAddr/7 @MAIN.X ConvFrom3/2(Div/3(ConvFrom2/3(SymbolValue/2 @MAIN.I) "
         "ConvFrom2/3(SymbolValue/2 @MAIN.J))))\nReturn/0"},
        // ABS is built inline.
        {"x := ABS(i);",
         "Assign/2(GlobalAddr/7 @MAIN.X ConvFrom5/2(ConvFrom2/5(Select/2(Lt/2(SymbolValue/2 @MAIN.I Const/2 0) "
         "Negate/2(SymbolValue/2 @MAIN.I) SymbolValue/2 @MAIN.I))))\nReturn/0"},
    };
    expectBodies(rows);
    // With the protection a divisor of 0 gives the dividend plus Divide_By_0().
    DivisionProtection protect;
    EXPECT_EQ(body("x := i / j;"),
              QStringLiteral("Assign/2(GlobalAddr/7 @MAIN.X ConvFrom3/2(Select/3(Eq/2(SymbolValue/2 @MAIN.J Const/2 0) "
                             "Add/3(ConvFrom2/3(SymbolValue/2 @MAIN.I) ConvFrom4/3(Call/4(ArgCell/0 GlobalAddr/7 "
                             "@Divide_By_0))) Div/3(ConvFrom2/3(SymbolValue/2 @MAIN.I) ConvFrom2/3(SymbolValue/2 @MAIN.J)))))\n"
                             "Return/0"));
}

TEST_F(StCompile, OperatorCodeOfEveryFamily)
{
    const std::pair<const char*, const char*> rows[] = {
        // Dates count seconds, times of day milliseconds: DT to TOD multiplies,
        // TOD to DT divides; TIME to TOD is a plain conversion.
        {"tod1 := DT_TO_TOD(dtv);", "Assign/6(GlobalAddr/7 @MAIN.TOD1 Mul/6(SymbolValue/6 @MAIN.DTV Const/6 1000))\nReturn/0"},
        {"dtv := TOD_TO_DT(tod1);", "Assign/6(GlobalAddr/7 @MAIN.DTV Div/6(SymbolValue/6 @MAIN.TOD1 Const/6 1000))\nReturn/0"},
        {"tod1 := TIME_TO_TOD(t);", "Assign/6(GlobalAddr/7 @MAIN.TOD1 SymbolValue/6 @MAIN.T)\nReturn/0"},
        // STRING_TO_LREAL reads LREAL where the target has it; the type id 22 passed.
        {"lr := STRING_TO_LREAL(s);",
         "Assign/11(GlobalAddr/7 @MAIN.LR Call/11(ArgCell/7(GlobalAddr/7 @MAIN.S ArgCell/5(Const/5 22 ArgCell/0)) "
         "GlobalAddr/7 @STRING_TO_REAL))\nReturn/0"},
        // SIZEOF: a pointer 4, an LREAL 8, a STRING(20) its 21 bytes.
        {"x := SIZEOF(p);", "Assign/2(GlobalAddr/7 @MAIN.X ConvFrom3/2(Const/3 4))\nReturn/0"},
        {"x := SIZEOF(lr);", "Assign/2(GlobalAddr/7 @MAIN.X ConvFrom3/2(Const/3 8))\nReturn/0"},
        {"x := SIZEOF(s);", "Assign/2(GlobalAddr/7 @MAIN.X ConvFrom3/2(Const/3 21))\nReturn/0"},
        {"w := w AND w;", "Assign/5(GlobalAddr/7 @MAIN.W BitAnd/5(SymbolValue/5 @MAIN.W SymbolValue/5 @MAIN.W))\nReturn/0"},
        // Pointer arithmetic: the address first, a BOOL widened to USINT,
        // two pointers subtracted in DINT.
        {"p := d + p;", "Assign/7(GlobalAddr/7 @MAIN.P AddrAdd/7(SymbolValue/7 @MAIN.P SymbolValue/3 @MAIN.D))\nReturn/0"},
        {"p := p + b;",
         "Assign/7(GlobalAddr/7 @MAIN.P AddrAdd/7(SymbolValue/7 @MAIN.P ConvFrom8/4(SymbolValue/8 @MAIN.B)))\nReturn/0"},
        {"d := p - p2;",
         "Assign/3(GlobalAddr/7 @MAIN.D Sub/3(ConvFrom7/3(SymbolValue/7 @MAIN.P) ConvFrom7/3(SymbolValue/7 @MAIN.P2)))\n"
         "Return/0"},
        // A shift count is a DINT.
        {"x := SHL(x, li);", "Assign/2(GlobalAddr/7 @MAIN.X Shl/2(SymbolValue/2 @MAIN.X ConvFrom12/3(SymbolValue/12 @MAIN.LI)))\nReturn/0"},
    };
    expectBodies(rows);
    {
        TargetConfig target(2);
        EXPECT_EQ(body("lr := STRING_TO_LREAL(s);"),
                  QStringLiteral("Assign/11(GlobalAddr/7 @MAIN.LR ConvFrom10/11(Call/10(ArgCell/7(GlobalAddr/7 @MAIN.S "
                                 "ArgCell/5(Const/5 22 ArgCell/0)) GlobalAddr/7 @STRING_TO_REAL)))\nReturn/0"));
    }
    // TRUNC of an LREAL: the argument converted to REAL, the call DINT.
    CExpression* real = operand(QStringLiteral("lr"), QStringLiteral("lr"));
    ASSERT_NE(real, nullptr);
    EXPECT_EQ(dump(pou->GetTypeConversionLogicTreeNode(QStringLiteral("TRUNC"), 3, {real}, nullptr)),
              QStringLiteral("Call/3(ArgCell/10(ConvFrom11/10(SymbolValue/11 @MAIN.LR) ArgCell/0) GlobalAddr/7 @TRUNC)"));
}

TEST_F(StCompile, OperatorBuildersOnTheirOwn)
{
    CExpression* flag = operand(QStringLiteral("b"), QStringLiteral("b"));
    ASSERT_NE(flag, nullptr);
    // AND over three BOOL operands: a left-deep chain.
    EXPECT_EQ(dump(pou->GetLogicOperatorsLogicTreeNode(QStringLiteral("AND"), 8, {flag, flag, flag}, nullptr)),
              QStringLiteral("LogicAnd/8(LogicAnd/8(SymbolValue/8 @MAIN.B SymbolValue/8 @MAIN.B) SymbolValue/8 @MAIN.B)"));
    // The minus of a BOOL is its negation.
    EXPECT_EQ(dump(pou->GetNegativeExpressionRightValue(flag)), QStringLiteral("LogicNot/8(SymbolValue/8 @MAIN.B)"));
    CExpression* number = operand(QStringLiteral("i"));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(dump(pou->GetLogicOperatorsLogicTreeNode(QStringLiteral("NOT"), 2, {number}, nullptr)),
              QStringLiteral("BitNot/2(SymbolValue/2 @MAIN.I)"));
    // The sign test: an INT compared in DINT, a UDINT in its own type; Add is no comparison.
    EXPECT_EQ(dump(pou->GetIntCompareWith0(number, 61)), QStringLiteral("Gt/3(ConvFrom2/3(SymbolValue/2 @MAIN.I) Const/3 0)"));
    EXPECT_EQ(pou->GetIntCompareWith0(number, 42), nullptr);
    CExpression* unsignedNumber = operand(QStringLiteral("ud"), QStringLiteral("ud"));
    ASSERT_NE(unsignedNumber, nullptr);
    EXPECT_EQ(dump(pou->GetIntCompareWith0(unsignedNumber, 61)), QStringLiteral("Gt/6(SymbolValue/6 @MAIN.UD Const/6 0)"));
}

TEST_F(StCompile, ComparisonTypeDependsOnTheTarget)
{
    // Two UDINTs compare in LREAL on target 0, as UDINT on target 2; two
    // UINTs in DINT on target 2.
    const struct {
        quint8 target;
        const char* left;
        const char* right;
        const char* tree;
    } rows[] = {
        {0, "ud", "ud", "Gt/11(ConvFrom6/11(SymbolValue/6 @MAIN.UD) ConvFrom6/11(SymbolValue/6 @MAIN.UD))"},
        {2, "ud", "ud", "Gt/6(SymbolValue/6 @MAIN.UD SymbolValue/6 @MAIN.UD)"},
        {2, "ui", "ui", "Gt/3(ConvFrom5/3(SymbolValue/5 @MAIN.UI) ConvFrom5/3(SymbolValue/5 @MAIN.UI))"},
        {0, "ui", "ui", "Gt/5(SymbolValue/5 @MAIN.UI SymbolValue/5 @MAIN.UI)"},
    };
    for (const auto& row : rows) {
        TargetConfig target(row.target);
        CExpression* left = operand(QString::fromLatin1(row.left), QString::fromLatin1(row.left));
        ASSERT_NE(left, nullptr);
        tagXcgTreeNode* tree =
            pou->GetComparisionOperatorsLogicTreeNode(QStringLiteral("GT"), 8, {left, left}, nullptr);
        EXPECT_EQ(dump(tree), QString::fromLatin1(row.tree)) << int(row.target) << row.left;
    }
}

TEST_F(StCompile, MuxWithABoolSelector)
{
    // The selector is read as USINT: K <= 0 selects IN0, K >= 1 IN1, else IN0.
    ASSERT_TRUE(parse(QStringLiteral("x := MUX(i, i, j);")));
    auto* list = qobject_cast<CStatementList*>(pou->elements.first());
    auto* call = qobject_cast<CExpressionCALL*>(qobject_cast<CStatementASGN*>(list->m_items.first())->m_pRight);
    QList<CExpression*> operands;
    ASSERT_TRUE(call->CollectOperands(operands));
    auto* selector = qobject_cast<CExpressionVariable*>(operands.first());
    ASSERT_NE(selector, nullptr);
    // The selector made a BOOL variable.
    selector->m_iecType = DT_BOOL;
    selector->m_pDB = variableOf(pou, "b");
    tagXcgTreeNode* tree = pou->GetMUXOperatorLogicTreeNode(QStringLiteral("MUX"), 3, operands);
    EXPECT_EQ(dump(tree),
              QStringLiteral("Select/3(Le/4(SymbolValue/4 @MAIN.B ConvFrom3/4(Const/3 0)) ConvFrom2/3(SymbolValue/2 @MAIN.I) "
                             "Select/3(Ge/4(SymbolValue/4 @MAIN.B ConvFrom3/4(Const/3 1)) ConvFrom2/3(SymbolValue/2 @MAIN.J) "
                             "ConvFrom2/3(SymbolValue/2 @MAIN.I)))"));
}

TEST_F(StCompile, ForceMarkGuards)
{
    variableOf(pou, "x")->SetNeedForce(true);
    {
        // Forcing not supported: no guard, whatever the variable's flag.
        TargetConfig target(0, 0);
        EXPECT_EQ(body("x := 1;"), QStringLiteral("Assign/2(GlobalAddr/7 @MAIN.X ConvFrom8/2(Const/8 1))\nReturn/0"));
    }
    TargetConfig target(0, 1);
    // A program variable's mark through its force-mark symbol.
    EXPECT_EQ(body("x := 1;"), QStringLiteral("If/0(LogicNot/8(SymbolValue/8 @MAIN.X))\n"
                                              "  Assign/2(GlobalAddr/7 @MAIN.X ConvFrom8/2(Const/8 1))\n"
                                              "Return/0"));
    EXPECT_EQ(body("y := 1;"), QStringLiteral("Assign/2(GlobalAddr/7 @MAIN.Y ConvFrom8/2(Const/8 1))\nReturn/0"));
    // A function block's BIT: its mark is a bit at the member's bit offset
    // beyond the data area, read as BIT.
    use("Tmr");
    variableOf(pou, "b1")->SetNeedForce(true);
    const QString total = QString::number(CGlobalFunc::GetDataAreaTotalSize());
    EXPECT_EQ(body("b1 := IN;"),
              QStringLiteral("If/0(LogicNot/9(MemRead/9(AddrAdd/7(BitAddr/7(SymbolValue/7 @pName Const/3 16) Const/6 %1))))\n"
                             "  Assign/9(BitAddr/7(SymbolValue/7 @pName Const/3 16) ConvFrom8/9(MemRead/8(AddrAdd/7("
                             "SymbolValue/7 @pName Const/3 30))))\n"
                             "Return/0")
                  .arg(total));
}

TEST_F(StCompile, WhatCanBeForcedAndWhereItsMarkLies)
{
    TargetConfig target(0, 1);
    const QString total = QString::number(CGlobalFunc::GetDataAreaTotalSize());
    variableOf(pou, "gb")->SetNeedForce(true);
    variableOf(pou, "a")->SetNeedForce(true);
    // A global BOOL: ST reads its mark symbol, a graphical element the mark
    // beyond the data area at the variable's address.
    EXPECT_EQ(body("gb := TRUE;"),
              QStringLiteral("If/0(LogicNot/8(SymbolValue/8 @GB))\n  Assign/8(GlobalAddr/7 @GB Const/8 1)\nReturn/0"));
    EXPECT_EQ(dump(pou->GetForceMarkRightValueByVarText(QStringLiteral("gb"))),
              QStringLiteral("MemRead/8(AddrAdd/7(GlobalAddr/7 @GB Const/6 %1))").arg(total));
    // An element is forceable when its array is.
    EXPECT_TRUE(pou->CanBeForced(QStringLiteral("a[1]")));
    const QString element = QStringLiteral("AddrAdd/7(GlobalAddr/7 @MAIN.A Mul/3(Mul/3(Sub/3(ConvFrom8/3(Const/8 1) "
                                           "Const/3 0) Const/3 1) Const/3 2))");
    EXPECT_EQ(body("a[1] := 1;"), QStringLiteral("If/0(LogicNot/8(MemRead/8(%1)))\n  Assign/2(%1 ConvFrom8/2(Const/8 1))\n"
                                                 "Return/0")
                                      .arg(element));
    // A BIT direct address: its mark is a bit; forceable by the target's
    // direct-address flag alone.
    const QString bitMark = dump(pou->GetForceMarkRightValueByVarText(QStringLiteral("%QX0.1")));
    EXPECT_TRUE(bitMark.startsWith(QLatin1String("MemRead/9(BitAddr/7(Const/7 ")) &&
                bitMark.endsWith(QLatin1String(" Const/3 1))")))
        << bitMark.toStdString();
    {
        TargetConfig noForce(0, 0);
        CAppGlobalFunc::GetTrgCfgInfo()->m_supportDirectForce = true;
        EXPECT_TRUE(pou->CanBeForced(QStringLiteral("%QX0.1")));
        CAppGlobalFunc::GetTrgCfgInfo()->m_supportDirectForce = false;
        EXPECT_FALSE(pou->CanBeForced(QStringLiteral("%QX0.1")));
    }
    // A function block's INT: the mark at the instance, the member's offset
    // and the data area's size in one addition.
    use("Tmr");
    variableOf(pou, "cnt")->SetNeedForce(true);
    EXPECT_EQ(body("cnt := 1;"),
              QStringLiteral("If/0(LogicNot/8(MemRead/8(AddrAdd/7(AddrAdd/7(SymbolValue/7 @pName Const/3 0) Const/6 %1))))\n"
                             "  Assign/2(AddrAdd/7(SymbolValue/7 @pName Const/3 0) ConvFrom8/2(Const/8 1))\nReturn/0")
                  .arg(total));
    // In a function only the in-outs are: by the name before the first
    // bracket or dot.
    use("fio");
    variableOf(pou, "n")->SetNeedForce(true);
    variableOf(pou, "arr")->SetNeedForce(true);
    EXPECT_FALSE(pou->CanBeForced(QStringLiteral("n")));
    EXPECT_TRUE(pou->CanBeForced(QStringLiteral("arr[3]")));
    // A member counts by its own declaration.
    EXPECT_FALSE(pou->CanBeForced(QStringLiteral("arr[3].x")));
    // An in-out's mark lies beyond the data area at the address it holds.
    use("fo");
    variableOf(pou, "io")->SetNeedForce(true);
    variableOf(pou, "a")->SetNeedForce(true);
    EXPECT_FALSE(pou->CanBeForced(QStringLiteral("a")));
    EXPECT_TRUE(body("io := 1;").contains(QStringLiteral("If/0(LogicNot/8(MemRead/8(AddrAdd/7(SymbolValue/7 @pName Const/6 %1))))\n"
                                                         "  Assign/2(SymbolValue/7 @pName ConvFrom8/2(Const/8 1))")
                                               .arg(total)))
        << body("io := 1;").toStdString();
}

TEST_F(StCompile, WholeArrayCopyIsACountedLoop)
{
    const QString tree = body("arr3 := arr3;");
    EXPECT_EQ(tree, QStringLiteral("BlockBegin/0\n"
                                   "LocalDecl/0 @a\n"
                                   "Assign/6(LocalAddr/7 @a Const/6 0)\n"
                                   "While/0(Lt/6(SymbolValue/6 @a Const/6 3))\n"
                                   "  Assign/2(AddrAdd/7(GlobalAddr/7 @MAIN.ARR3 Mul/6(SymbolValue/6 @a Const/6 2)) "
                                   "MemRead/2(AddrAdd/7(GlobalAddr/7 @MAIN.ARR3 Mul/6(SymbolValue/6 @a Const/6 2))))\n"
                                   "  Assign/6(LocalAddr/7 @a Add/6(SymbolValue/6 @a Const/6 1))\n"
                                   "BlockEnd/0\n"
                                   "Return/0"));
    // Every element of every dimension.
    EXPECT_TRUE(body("a2 := a2;").contains(QLatin1String("Const/6 12)"))) << body("a2 := a2;").toStdString();
}

TEST_F(StCompile, FunctionTemporariesAndResult)
{
    // The internal array starts as [1, 2, 3]: three assignments at the
    // array's address plus 0, 2 and 4; the STRING(20) result is returned
    // into the caller's buffer with its 20 characters.
    use("finit");
    const QString tree = body("RETURN;");
    EXPECT_TRUE(tree.contains(QLatin1String("Assign/2(LocalAddr/7 @pName Const/2 1)"))) << tree.toStdString();
    EXPECT_TRUE(tree.contains(QLatin1String("Assign/2(AddrAdd/7(LocalAddr/7 @pName Const/3 2) Const/2 2)")))
        << tree.toStdString();
    EXPECT_TRUE(tree.contains(QLatin1String("Assign/2(AddrAdd/7(LocalAddr/7 @pName Const/3 4) Const/2 3)")))
        << tree.toStdString();
    EXPECT_TRUE(tree.endsWith(QLatin1String("Call/0(ArgCell/7(SymbolValue/7 @pName ArgCell/7(LocalAddr/7 @pName "
                                            "ArgCell/3(Const/3 20 ArgCell/0))) GlobalAddr/7 @SYSSTRMEMCPY)\n"
                                            "Return/7(SymbolValue/7 @pName)")))
        << tree.toStdString();
    CBaseDB* result = pou->GetPOUTempVarMap().value(QStringLiteral("FINIT"));
    ASSERT_NE(qobject_cast<CStringDB*>(result), nullptr);
    EXPECT_EQ(qobject_cast<CStringDB*>(result)->GetCapacity(), 21);
}

TEST_F(StCompile, GraphicalAccessOfElementTexts)
{
    const std::pair<const char*, const char*> rows[] = {
        {"pt.x", "MemRead/2(AddrAdd/7(GlobalAddr/7 @MAIN.PT Const/3 0))"},
        {"a[2]",
         "MemRead/2(AddrAdd/7(GlobalAddr/7 @MAIN.A Mul/3(Add/3(Const/3 0 Mul/3(Const/3 1 Sub/3(ConvFrom4/3(Const/4 2) "
         "Const/3 0))) Const/3 2)))"},
        {"bits[3]",
         "MemRead/9(BitAddr/7(GlobalAddr/7 @MAIN.BITS Mul/3(Add/3(Const/3 0 Mul/3(Const/3 1 Sub/3(ConvFrom4/3(Const/4 3) "
         "Const/3 0))) Const/3 1)))"},
        // Two subscripts: (2 - 1) * 4 + (3 - 1) * 1 elements of 2 bytes.
        {"a2[2,3]",
         "MemRead/2(AddrAdd/7(GlobalAddr/7 @MAIN.A2 Mul/3(Add/3(Add/3(Const/3 0 Mul/3(Const/3 4 Sub/3(ConvFrom4/3(Const/4 2) "
         "Const/3 1))) Mul/3(Const/3 1 Sub/3(ConvFrom4/3(Const/4 3) Const/3 1))) Const/3 2)))"},
        {"s", "GlobalAddr/7 @MAIN.S"},
        {"'abc'", "Data/7 \"abc\""},
        {"a[1", "(null)"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(dump(pou->GetRightValueByVarText(QString::fromLatin1(row.first))), QString::fromUtf8(row.second))
            << row.first;
    // An instance member by a chain of names, letter case ignored: FBO in
    // the holder, INNER among FBO's members, then OUT among INNER's.
    CBaseDB* holder = variableOf(pou, "h");
    ASSERT_NE(holder, nullptr);
    CBaseDB* fbo = nullptr;
    CIECPOU::GetFBInstanceSubVar(holder, fbo, nullptr, QStringLiteral("FBO"));
    ASSERT_NE(fbo, nullptr);
    CBaseDB* inner = nullptr;
    CIECPOU::GetFBInstanceSubVar(fbo, inner, nullptr, QStringLiteral("Inner"));
    ASSERT_NE(inner, nullptr);
    auto* root = new CTextInfoVariable;
    root->db = fbo;
    CTextInfoVariable link;
    link.parent = root;
    link.db = inner;
    CBaseDB* out = nullptr;
    CIECPOU::GetFBInstanceSubVar(holder, out, &link, QStringLiteral("out"));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->GetName(), QStringLiteral("OUT"));
    // A link that is not there: nothing found, the result untouched.
    CBaseDB missing(QStringLiteral("nothere"), QStringLiteral("Tmr"), DT_FB);
    link.db = &missing;
    CBaseDB* none = nullptr;
    CIECPOU::GetFBInstanceSubVar(holder, none, &link, QStringLiteral("OUT"));
    EXPECT_EQ(none, nullptr);
}

TEST_F(StCompile, StructureCopyMemberByMember)
{
    // A BIT member lies at a bit offset in both structures: source and
    // target are bit addresses, never a byte address plus a bit count.
    EXPECT_EQ(body("pt := pt2;"),
              QStringLiteral("Assign/2(AddrAdd/7(GlobalAddr/7 @MAIN.PT Const/6 0) MemRead/2(AddrAdd/7(GlobalAddr/7 @MAIN.PT2 Const/6 0)))\n"
                             "Assign/2(AddrAdd/7(GlobalAddr/7 @MAIN.PT Const/6 2) MemRead/2(AddrAdd/7(GlobalAddr/7 @MAIN.PT2 Const/6 2)))\n"
                             "Assign/9(BitAddr/7(GlobalAddr/7 @MAIN.PT Const/6 32) MemRead/9(BitAddr/7(GlobalAddr/7 @MAIN.PT2 Const/6 32)))\n"
                             "Call/0(ArgCell/7(AddrAdd/7(GlobalAddr/7 @MAIN.PT Const/6 5) ArgCell/7(AddrAdd/7(GlobalAddr/7 @MAIN.PT2 "
                             "Const/6 5) ArgCell/3(Const/3 12 ArgCell/0))) GlobalAddr/7 @SYSSTRMEMCPY)\n"
                             "Return/0"));
}
