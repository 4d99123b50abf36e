// The code trees of boxes and assignment elements as the code generator's
// dump text.

#include "LDBoxTestSupport.h"
#include "../../iec/pou/tests/TargetScope.h"

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>
#include <projdata/Messages.h>
#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/COptionsInfo.h>
#include <xcg/XcgApi.h>

#include <gtest/gtest.h>

namespace {

struct BoxCode : ::testing::Test {
    std::unique_ptr<ldtest::BoxProject> project;
    CLDPOU* pou = nullptr;

    void SetUp() override { renew(); }
    void TearDown() override
    {
        clearSymbols();
        project.reset();
        vp::xcg::Arena::reset();
    }
    void clearSymbols()
    {
        if (project)
            for (CPOU* p : project->builder().station()->POUs().InOrder())
                p->ClearXcgSymbolMaps();
    }
    void renew()
    {
        clearSymbols();
        project.reset();
        vp::xcg::Arena::reset();
        project = std::make_unique<ldtest::BoxProject>();
        ASSERT_TRUE(project->ok()) << project->errors().toStdString();
        vp::NewXcgSymbolGeneration();
        pou = project->main();
    }
    // The statements between PouBegin and PouEnd of a clean compile.
    QString compiled(const QStringList& body)
    {
        QString error;
        EXPECT_TRUE(ldtest::buildBody(pou, body, &error)) << error.toStdString();
        QString problems;
        const QString dump = ldtest::compileDump(pou, &problems);
        EXPECT_TRUE(problems.isEmpty()) << problems.toStdString();
        return dump;
    }
};

TEST_F(BoxCode, TreesOfBoxesAndAssignmentElements)
{
    struct Row {
        const char* rung;
        const char* dump;
    };
    const Row rows[] = {
        // A function block with EN shown: the enable, then IF (EN) holding the
        // input assignments, the call with the instance's address and the
        // output assignments; ENO carries the power on.
        {"A <TON:TON1 IN=B PT=T#100ms | ET=T1> => Y",
         "Assign/8(GlobalAddr/7 @MAIN.VP_MAIN_5_EN LogicAnd/8(Const/8 1 SymbolValue/8 @MAIN.A))\n"
         "If/0(SymbolValue/8 @MAIN.VP_MAIN_5_EN)\n"
         "  Assign/8(AddrAdd/7(GlobalAddr/7 @MAIN.TON1 Const/3 8) SymbolValue/8 @MAIN.B)\n"
         "  Assign/6(AddrAdd/7(GlobalAddr/7 @MAIN.TON1 Const/3 12) Const/6 100)\n"
         "  Call/0(ArgCell/7(GlobalAddr/7 @MAIN.TON1 ArgCell/0) GlobalAddr/7 @TON)\n"
         "  Assign/6(GlobalAddr/7 @MAIN.T1 MemRead/6(AddrAdd/7(GlobalAddr/7 @MAIN.TON1 Const/3 20)))\n"
         "Assign/8(GlobalAddr/7 @MAIN.Y SymbolValue/8 @MAIN.VP_MAIN_5_EN)"},
        // EN and ENO hidden: IN carries the power, Q hands it on.
        {"A <TON:TON1 ~EN IN PT=T#100ms | ~ENO Q ET=T1> => Y",
         "Assign/8(AddrAdd/7(GlobalAddr/7 @MAIN.TON1 Const/3 8) LogicAnd/8(Const/8 1 SymbolValue/8 @MAIN.A))\n"
         "Assign/6(AddrAdd/7(GlobalAddr/7 @MAIN.TON1 Const/3 12) Const/6 100)\n"
         "Call/0(ArgCell/7(GlobalAddr/7 @MAIN.TON1 ArgCell/0) GlobalAddr/7 @TON)\n"
         "Assign/6(GlobalAddr/7 @MAIN.T1 MemRead/6(AddrAdd/7(GlobalAddr/7 @MAIN.TON1 Const/3 20)))\n"
         "Assign/8(GlobalAddr/7 @MAIN.Y MemRead/8(AddrAdd/7(GlobalAddr/7 @MAIN.TON1 Const/3 16)))"},
        // MUX: one IF per input, K <= 0, K = i, K >= last.
        {"<MUX K=K1 IN0=I1 IN1=I2 IN2=I3 | OUT=I3> => Y",
         "Assign/8(GlobalAddr/7 @MAIN.VP_MAIN_4_EN Const/8 1)\n"
         "If/0(SymbolValue/8 @MAIN.VP_MAIN_4_EN)\n"
         "  If/0(Le/2(SymbolValue/2 @MAIN.K1 ConvFrom3/2(Const/3 0)))\n"
         "    Assign/3(GlobalAddr/7 @MAIN.VP_MAIN_4 ConvFrom2/3(SymbolValue/2 @MAIN.I1))\n"
         "  If/0(Eq/2(SymbolValue/2 @MAIN.K1 ConvFrom3/2(Const/3 1)))\n"
         "    Assign/3(GlobalAddr/7 @MAIN.VP_MAIN_4 ConvFrom2/3(SymbolValue/2 @MAIN.I2))\n"
         "  If/0(Ge/2(SymbolValue/2 @MAIN.K1 ConvFrom3/2(Const/3 2)))\n"
         "    Assign/3(GlobalAddr/7 @MAIN.VP_MAIN_4 ConvFrom2/3(SymbolValue/2 @MAIN.I3))\n"
         "  Assign/2(GlobalAddr/7 @MAIN.I3 ConvFrom3/2(SymbolValue/3 @MAIN.VP_MAIN_4))\n"
         "Assign/8(GlobalAddr/7 @MAIN.Y SymbolValue/8 @MAIN.VP_MAIN_4_EN)"},
        // A comparison with EN shown outputs FALSE while disabled.
        {"A <GT IN0=I1 IN1=I2 | OUT=B> => Y",
         "Assign/8(GlobalAddr/7 @MAIN.VP_MAIN_5_EN LogicAnd/8(Const/8 1 SymbolValue/8 @MAIN.A))\n"
         "IfElse/0(SymbolValue/8 @MAIN.VP_MAIN_5_EN)\n"
         "  Assign/8(GlobalAddr/7 @MAIN.VP_MAIN_5 ConvFrom9/8(ConvFrom8/9(Gt/2(SymbolValue/2 @MAIN.I1 SymbolValue/2 @MAIN.I2))))\n"
         "  Assign/8(GlobalAddr/7 @MAIN.B SymbolValue/8 @MAIN.VP_MAIN_5)\n"
         "else\n"
         "  Assign/8(GlobalAddr/7 @MAIN.VP_MAIN_5 Const/8 0)\n"
         "Assign/8(GlobalAddr/7 @MAIN.Y SymbolValue/8 @MAIN.VP_MAIN_5_EN)"},
        // DIV with divide-by-zero protection: the dividend and Divide_By_0.
        {"<DIV IN0=I1 IN1=I2 | OUT=I3> => Y",
         "Assign/8(GlobalAddr/7 @MAIN.VP_MAIN_4_EN Const/8 1)\n"
         "If/0(SymbolValue/8 @MAIN.VP_MAIN_4_EN)\n"
         "  IfElse/0(LogicNot/8(Eq/2(SymbolValue/2 @MAIN.I2 ConvFrom3/2(Const/3 0))))\n"
         "    Assign/3(GlobalAddr/7 @MAIN.VP_MAIN_4 Div/3(ConvFrom2/3(SymbolValue/2 @MAIN.I1) ConvFrom2/3(SymbolValue/2 @MAIN.I2)))\n"
         "  else\n"
         "    Assign/3(GlobalAddr/7 @MAIN.VP_MAIN_4 ConvFrom2/3(SymbolValue/2 @MAIN.I1))\n"
         "    Call/4(ArgCell/0 GlobalAddr/7 @DIVIDE_BY_0)\n"
         "  Assign/2(GlobalAddr/7 @MAIN.I3 ConvFrom3/2(SymbolValue/3 @MAIN.VP_MAIN_4))\n"
         "Assign/8(GlobalAddr/7 @MAIN.Y SymbolValue/8 @MAIN.VP_MAIN_4_EN)"},
        // A number to STRING: an 81-byte buffer in a block of its own.
        {"<INT_TO_STRING IN=I1 | OUT=S1> => Y",
         "Assign/8(GlobalAddr/7 @MAIN.VP_MAIN_4_EN Const/8 1)\n"
         "If/0(SymbolValue/8 @MAIN.VP_MAIN_4_EN)\n"
         "  BlockBegin/0\n"
         "  LocalDecl/0 @pName\n"
         "  Call/0(ArgCell/7(GlobalAddr/7 @MAIN.VP_MAIN_4 ArgCell/7(Call/7(ArgCell/6(ConvFrom2/6(SymbolValue/2 @MAIN.I1) ArgCell/5(Const/5 1 ArgCell/7(LocalAddr/7 @pName ArgCell/0))) GlobalAddr/7 @SIMPLE_TO_STRING) ArgCell/3(Const/3 80 ArgCell/0))) GlobalAddr/7 @SYSSTRMEMCPY)\n"
         "  BlockEnd/0\n"
         "  Call/0(ArgCell/7(GlobalAddr/7 @MAIN.S1 ArgCell/7(GlobalAddr/7 @MAIN.VP_MAIN_4 ArgCell/3(Const/3 80 ArgCell/0))) GlobalAddr/7 @SYSSTRMEMCPY)\n"
         "Assign/8(GlobalAddr/7 @MAIN.Y SymbolValue/8 @MAIN.VP_MAIN_4_EN)"},
        // A function returning STRING: a buffer for its result.
        {"<FStr A=I1 | FStr=S1> => Y",
         "Assign/8(GlobalAddr/7 @MAIN.VP_MAIN_4_EN Const/8 1)\n"
         "If/0(SymbolValue/8 @MAIN.VP_MAIN_4_EN)\n"
         "  BlockBegin/0\n"
         "  LocalDecl/0 @pName\n"
         "  Call/0(ArgCell/7(GlobalAddr/7 @MAIN.VP_MAIN_4 ArgCell/7(Call/7(ArgCell/2(SymbolValue/2 @MAIN.I1 ArgCell/7(LocalAddr/7 @pName ArgCell/0)) GlobalAddr/7 @FStr) ArgCell/3(Const/3 80 ArgCell/0))) GlobalAddr/7 @SYSSTRMEMCPY)\n"
         "  BlockEnd/0\n"
         "  Call/0(ArgCell/7(GlobalAddr/7 @MAIN.S1 ArgCell/7(GlobalAddr/7 @MAIN.VP_MAIN_4 ArgCell/3(Const/3 80 ArgCell/0))) GlobalAddr/7 @SYSSTRMEMCPY)\n"
         "Assign/8(GlobalAddr/7 @MAIN.Y SymbolValue/8 @MAIN.VP_MAIN_4_EN)"},
        // A box nested through an assignment element is computed first,
        // inside the outer box's IF.
        {"<ADD IN0=I1 IN1=<MUL IN0=I2 IN1=3 | OUT=> | OUT=I3> => Y",
         "Assign/8(GlobalAddr/7 @MAIN.VP_MAIN_4_EN Const/8 1)\n"
         "If/0(SymbolValue/8 @MAIN.VP_MAIN_4_EN)\n"
         "  Assign/3(GlobalAddr/7 @MAIN.VP_MAIN_5 Mul/3(ConvFrom2/3(SymbolValue/2 @MAIN.I2) ConvFrom4/3(Const/4 3)))\n"
         "  Assign/3(GlobalAddr/7 @MAIN.VP_MAIN_4 Add/3(ConvFrom2/3(SymbolValue/2 @MAIN.I1) SymbolValue/3 @MAIN.VP_MAIN_5))\n"
         "  Assign/2(GlobalAddr/7 @MAIN.I3 ConvFrom3/2(SymbolValue/3 @MAIN.VP_MAIN_4))\n"
         "Assign/8(GlobalAddr/7 @MAIN.Y SymbolValue/8 @MAIN.VP_MAIN_4_EN)"},
        // A nested box whose enable comes from a box linked into its EN pin:
        // the linked box first, then the enable it gives, then the IF.
        {"<ADD IN0=I1 IN1=<MUL EN=<GT IN0=I1 IN1=I2 | OUT=> IN0=I2 IN1=3 | OUT=> | OUT=I3> => Y",
         "Assign/8(GlobalAddr/7 @MAIN.VP_MAIN_4_EN Const/8 1)\n"
         "If/0(SymbolValue/8 @MAIN.VP_MAIN_4_EN)\n"
         "  Assign/8(GlobalAddr/7 @MAIN.VP_MAIN_6 ConvFrom9/8(ConvFrom8/9(Gt/2(SymbolValue/2 @MAIN.I1 SymbolValue/2 @MAIN.I2))))\n"
         "  Assign/8(GlobalAddr/7 @MAIN.VP_MAIN_5_EN SymbolValue/8 @MAIN.VP_MAIN_6)\n"
         "  If/0(SymbolValue/8 @MAIN.VP_MAIN_5_EN)\n"
         "    Assign/3(GlobalAddr/7 @MAIN.VP_MAIN_5 Mul/3(ConvFrom2/3(SymbolValue/2 @MAIN.I2) ConvFrom4/3(Const/4 3)))\n"
         "  Assign/3(GlobalAddr/7 @MAIN.VP_MAIN_4 Add/3(ConvFrom2/3(SymbolValue/2 @MAIN.I1) SymbolValue/3 @MAIN.VP_MAIN_5))\n"
         "  Assign/2(GlobalAddr/7 @MAIN.I3 ConvFrom3/2(SymbolValue/3 @MAIN.VP_MAIN_4))\n"
         "Assign/8(GlobalAddr/7 @MAIN.Y SymbolValue/8 @MAIN.VP_MAIN_4_EN)"},
        // An assignment element as a later output runs only while the rung is
        // powered.
        {"A => MOV(I1 -> I2), Y",
         "If/0(SymbolValue/8 @MAIN.A)\n"
         "  Assign/2(GlobalAddr/7 @MAIN.VP_MAIN_5 SymbolValue/2 @MAIN.I1)\n"
         "  Assign/2(GlobalAddr/7 @MAIN.I2 SymbolValue/2 @MAIN.VP_MAIN_5)\n"
         "Assign/8(GlobalAddr/7 @MAIN.Y SymbolValue/8 @MAIN.A)"},
        // VAL of a pointer to an array: the array it points to, element by
        // element into an array temporary, and from there into the output.
        {"<VAL IN=PA | OUT=AR> => Y",
         "Assign/8(GlobalAddr/7 @MAIN.VP_MAIN_4_EN Const/8 1)\n"
         "If/0(SymbolValue/8 @MAIN.VP_MAIN_4_EN)\n"
         "  BlockBegin/0\n"
         "  LocalDecl/0 @a\n"
         "  Assign/6(LocalAddr/7 @a Const/6 0)\n"
         "  While/0(Lt/6(SymbolValue/6 @a Const/6 4))\n"
         "    Assign/2(AddrAdd/7(GlobalAddr/7 @MAIN.VP_MAIN_4 Mul/6(SymbolValue/6 @a Const/6 2)) "
         "MemRead/2(AddrAdd/7(SymbolValue/7 @MAIN.PA Mul/6(SymbolValue/6 @a Const/6 2))))\n"
         "    Assign/6(LocalAddr/7 @a Add/6(SymbolValue/6 @a Const/6 1))\n"
         "  BlockEnd/0\n"
         "  BlockBegin/0\n"
         "  LocalDecl/0 @a\n"
         "  Assign/6(LocalAddr/7 @a Const/6 0)\n"
         "  While/0(Lt/6(SymbolValue/6 @a Const/6 4))\n"
         "    Assign/2(AddrAdd/7(GlobalAddr/7 @MAIN.AR Mul/6(SymbolValue/6 @a Const/6 2)) "
         "MemRead/2(AddrAdd/7(GlobalAddr/7 @MAIN.VP_MAIN_4 Mul/6(SymbolValue/6 @a Const/6 2))))\n"
         "    Assign/6(LocalAddr/7 @a Add/6(SymbolValue/6 @a Const/6 1))\n"
         "  BlockEnd/0\n"
         "Assign/8(GlobalAddr/7 @MAIN.Y SymbolValue/8 @MAIN.VP_MAIN_4_EN)"},
        // ADR of a function block box's value: the address of the member the
        // value is read from.
        {"<ADR IN=<TON:TON1 IN=A PT=T#1s | Q=> | OUT=P1> => Y",
         "Assign/8(GlobalAddr/7 @MAIN.VP_MAIN_4_EN Const/8 1)\n"
         "If/0(SymbolValue/8 @MAIN.VP_MAIN_4_EN)\n"
         "  Assign/8(AddrAdd/7(GlobalAddr/7 @MAIN.TON1 Const/3 8) SymbolValue/8 @MAIN.A)\n"
         "  Assign/6(AddrAdd/7(GlobalAddr/7 @MAIN.TON1 Const/3 12) Const/6 1000)\n"
         "  Call/0(ArgCell/7(GlobalAddr/7 @MAIN.TON1 ArgCell/0) GlobalAddr/7 @TON)\n"
         "  Assign/7(GlobalAddr/7 @MAIN.VP_MAIN_4 AddrAdd/7(GlobalAddr/7 @MAIN.TON1 Const/3 16))\n"
         "  Assign/7(GlobalAddr/7 @MAIN.P1 SymbolValue/7 @MAIN.VP_MAIN_4)\n"
         "Assign/8(GlobalAddr/7 @MAIN.Y SymbolValue/8 @MAIN.VP_MAIN_4_EN)"},
        // ADR of an instance: a pointer temporary holding its address.
        {"<ADR IN=TON1 | OUT=P1> => Y",
         "Assign/8(GlobalAddr/7 @MAIN.VP_MAIN_4_EN Const/8 1)\n"
         "If/0(SymbolValue/8 @MAIN.VP_MAIN_4_EN)\n"
         "  Assign/7(GlobalAddr/7 @MAIN.VP_MAIN_4 GlobalAddr/7 @MAIN.TON1)\n"
         "  Assign/7(GlobalAddr/7 @MAIN.P1 SymbolValue/7 @MAIN.VP_MAIN_4)\n"
         "Assign/8(GlobalAddr/7 @MAIN.Y SymbolValue/8 @MAIN.VP_MAIN_4_EN)"},
        // As the input side its statements come first; its value is the power.
        {"MOV(I1 -> I2) => Y",
         "Assign/2(GlobalAddr/7 @MAIN.VP_MAIN_4 SymbolValue/2 @MAIN.I1)\n"
         "Assign/2(GlobalAddr/7 @MAIN.I2 SymbolValue/2 @MAIN.VP_MAIN_4)\n"
         "Assign/8(GlobalAddr/7 @MAIN.Y ConvFrom2/8(SymbolValue/2 @MAIN.VP_MAIN_4))"},
    };
    auto* options = new COptionsInfo;
    options->InitOptionsValue();
    options->SetIECDivProtect(true);
    CGlobalFunc::SetOptionsInfo(options);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.rung);
        renew();
        EXPECT_EQ(compiled({QString::fromUtf8(r.rung)}).toStdString(), std::string(r.dump));
    }
    CGlobalFunc::SetOptionsInfo(nullptr);
}

// SIZEOF gives the bytes its operand takes: arrays by their declaration,
// structures and instances by their type's layout, STRING its capacity.
TEST_F(BoxCode, SizeofCountsTheBytesOfItsOperand)
{
    const struct {
        const char* operand;
        int size;
    } rows[] = {
        {"AR", 8},    // ARRAY[0..3] OF INT
        {"MS1", 4},   // STRUCT x : INT; y : INT
        {"TON1", 24}, // the standard library's TON
        {"S1", 81},   // STRING
        {"L1", 8},    // LINT
        {"B", 1},     // BOOL
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.operand);
        renew();
        EXPECT_EQ(compiled({QStringLiteral("<SIZEOF IN=%1 | OUT=I3> => Y").arg(QLatin1String(r.operand))}),
                  QStringLiteral("Assign/8(GlobalAddr/7 @MAIN.VP_MAIN_4_EN Const/8 1)\n"
                                 "If/0(SymbolValue/8 @MAIN.VP_MAIN_4_EN)\n"
                                 "  Assign/5(GlobalAddr/7 @MAIN.VP_MAIN_4 Const/5 %1)\n"
                                 "  Assign/2(GlobalAddr/7 @MAIN.I3 ConvFrom5/2(SymbolValue/5 @MAIN.VP_MAIN_4))\n"
                                 "Assign/8(GlobalAddr/7 @MAIN.Y SymbolValue/8 @MAIN.VP_MAIN_4_EN)")
                      .arg(r.size));
    }
}

// A comparison compares in the type MIN, MAX and LIMIT would: DWORD in the
// target's widest real except on the 16-bit target, WORD there in DINT.
TEST_F(BoxCode, ComparisonsTakeTheTargetsCommonType)
{
    const struct {
        quint8 target;
        const char* left;
        const char* right;
        const char* compare;
    } rows[] = {
        {0, "DW1", "DW2", "Gt/11(ConvFrom6/11(SymbolValue/6 @MAIN.DW1) ConvFrom6/11(SymbolValue/6 @MAIN.DW2))"},
        {0, "DW1", "I1", "Gt/11(ConvFrom6/11(SymbolValue/6 @MAIN.DW1) ConvFrom2/11(SymbolValue/2 @MAIN.I1))"},
        {2, "DW1", "DW2", "Gt/6(SymbolValue/6 @MAIN.DW1 SymbolValue/6 @MAIN.DW2)"},
        {2, "W1", "W2", "Gt/3(ConvFrom5/3(SymbolValue/5 @MAIN.W1) ConvFrom5/3(SymbolValue/5 @MAIN.W2))"},
        {0, "W1", "W2", "Gt/5(SymbolValue/5 @MAIN.W1 SymbolValue/5 @MAIN.W2)"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.left) + " " + r.right + " on " + std::to_string(r.target));
        renew();
        iectest::TargetScope target(r.target);
        const QString dump =
            compiled({QStringLiteral("<GT IN0=%1 IN1=%2 | OUT=B> => Y").arg(QLatin1String(r.left), QLatin1String(r.right))});
        EXPECT_EQ(dump, QStringLiteral("Assign/8(GlobalAddr/7 @MAIN.VP_MAIN_4_EN Const/8 1)\n"
                                       "IfElse/0(SymbolValue/8 @MAIN.VP_MAIN_4_EN)\n"
                                       "  Assign/8(GlobalAddr/7 @MAIN.VP_MAIN_4 ConvFrom9/8(ConvFrom8/9(%1)))\n"
                                       "  Assign/8(GlobalAddr/7 @MAIN.B SymbolValue/8 @MAIN.VP_MAIN_4)\n"
                                       "else\n"
                                       "  Assign/8(GlobalAddr/7 @MAIN.VP_MAIN_4 Const/8 0)\n"
                                       "Assign/8(GlobalAddr/7 @MAIN.Y SymbolValue/8 @MAIN.VP_MAIN_4_EN)")
                            .arg(QLatin1String(r.compare)));
    }
}

// The symbol of a name for the elements' code trees: a function's locals,
// then its parameters; a function block's parameters, also from its
// actions; nothing for a program.
TEST_F(BoxCode, LocalSymbolsByPouKind)
{
    auto* fun = qobject_cast<CLDPOU*>(project->builder().pouNamed(QStringLiteral("F")));
    auto* block = qobject_cast<CLDPOU*>(project->builder().pouNamed(QStringLiteral("FbIO")));
    ASSERT_NE(fun, nullptr);
    ASSERT_NE(block, nullptr);
    ASSERT_NE(fun->GetXcgParameterList(), nullptr);
    ASSERT_NE(block->GetXcgParameterList(), nullptr);
    tagXcgSymbol* local = fun->NewXcgSymbol(0, vp::xcg::scope::Local, QStringLiteral("INT"));
    ASSERT_NE(local, nullptr);
    fun->AddLocalSymbolToRecordMap(QStringLiteral("TMP"), local);
    tagXcgSymbol* param = nullptr;
    ASSERT_TRUE(fun->LookupParameterSymbol(QStringLiteral("A"), param));

    tagXcgSymbol* s = nullptr;
    EXPECT_TRUE(fun->GetLocalSymbol(QStringLiteral("tmp"), s));
    EXPECT_EQ(s, local);
    EXPECT_TRUE(fun->GetLocalSymbol(QStringLiteral("a"), s));
    EXPECT_EQ(s, param);
    EXPECT_FALSE(fun->GetLocalSymbol(QStringLiteral("NOPE"), s));
    EXPECT_EQ(s, nullptr);

    tagXcgSymbol* instance = nullptr;
    ASSERT_TRUE(block->LookupParameterSymbol(QStringLiteral("FbIO"), instance));
    EXPECT_TRUE(block->GetLocalSymbol(QStringLiteral("FBIO"), s));
    EXPECT_EQ(s, instance);

    // A program has no call frame: false even for a name its map holds.
    pou->AddParameterSymbolToMap(QStringLiteral("P"), local);
    s = local;
    EXPECT_FALSE(pou->GetLocalSymbol(QStringLiteral("P"), s));
    EXPECT_EQ(s, nullptr);
}

}  // namespace
