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
