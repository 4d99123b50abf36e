// ST statements compiled into code trees, read as the code generator's dump
// text; the code generator accepts every tree.
#include "CompileTestSupport.h"

#include <iec/SyntaxTree.h>

#include <projdata/CBreakPoint.h>
#include <projdata/Messages.h>
#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/COptionsInfo.h>

using comptest::StCompile;

namespace {

// Switches the division and array protection of the options for a test.
class ProtectionScope {
public:
    ProtectionScope(bool division, bool arrays)
    {
        auto* options = new COptionsInfo;
        options->InitOptionsValue();
        options->SetIECDivProtect(division);
        options->SetIECArryProtect(arrays);
        CGlobalFunc::SetOptionsInfo(options);
    }
    ~ProtectionScope() { CGlobalFunc::SetOptionsInfo(nullptr); }
};

int occurrences(const QString& dump, const char* what)
{
    return dump.count(QLatin1String(what));
}

}  // namespace

TEST_F(StCompile, StatementTrees)
{
    const std::pair<const char*, const char*> rows[] = {
        {"FOR i := 1 TO 10 DO x := x + i; END_FOR",
         "Assign/2(GlobalAddr/7 @MAIN.I ConvFrom8/2(Const/8 1))\n"
         "While/0(Le/3(ConvFrom2/3(SymbolValue/2 @MAIN.I) ConvFrom4/3(Const/4 10)))\n"
         "  Assign/2(GlobalAddr/7 @MAIN.X ConvFrom3/2(Add/3(ConvFrom2/3(SymbolValue/2 @MAIN.X) "
         "ConvFrom2/3(SymbolValue/2 @MAIN.I))))\n"
         "  Assign/2(GlobalAddr/7 @MAIN.I ConvFrom3/2(Add/3(ConvFrom2/3(SymbolValue/2 @MAIN.I) Const/3 1)))\n"
         "Return/0"},
        {"FOR i := 10 TO 1 BY -1 DO x := i; END_FOR",
         "Assign/2(GlobalAddr/7 @MAIN.I ConvFrom4/2(Const/4 10))\n"
         "While/0(Ge/3(ConvFrom2/3(SymbolValue/2 @MAIN.I) ConvFrom8/3(Const/8 1)))\n"
         "  Assign/2(GlobalAddr/7 @MAIN.X SymbolValue/2 @MAIN.I)\n"
         "  Assign/2(GlobalAddr/7 @MAIN.I ConvFrom3/2(Add/3(ConvFrom2/3(SymbolValue/2 @MAIN.I) "
         "ConvFrom1/3(Const/1 -1))))\n"
         "Return/0"},
        // Two subscripts: (i - 1) * 4 + (j - 1) * 1 elements of 2 bytes.
        {"x := a2[i, j];",
         "Assign/2(GlobalAddr/7 @MAIN.X MemRead/2(AddrAdd/7(GlobalAddr/7 @MAIN.A2 Mul/3(Add/3(Mul/3(Sub/3("
         "ConvFrom2/3(SymbolValue/2 @MAIN.I) Const/3 1) Const/3 4) Mul/3(Sub/3(ConvFrom2/3(SymbolValue/2 @MAIN.J) "
         "Const/3 1) Const/3 1)) Const/3 2))))\n"
         "Return/0"},
        // A constant FOR that never loops keeps its first assignment only.
        {"FOR i := 1 TO 10 BY -1 DO x := i; END_FOR",
         "Assign/2(GlobalAddr/7 @MAIN.I ConvFrom8/2(Const/8 1))\nReturn/0"},
        {"FOR i := 1 TO 10 BY 0 DO x := i; END_FOR",
         "Assign/2(GlobalAddr/7 @MAIN.I ConvFrom8/2(Const/8 1))\nReturn/0"},
        // A variable end: the step's sign chooses the test at run time.
        {"FOR i := 1 TO j DO x := i; END_FOR",
         "Assign/2(GlobalAddr/7 @MAIN.I ConvFrom8/2(Const/8 1))\n"
         "While/0(Select/8(Gt/3(Const/3 1 Const/3 0) Le/2(SymbolValue/2 @MAIN.I SymbolValue/2 @MAIN.J) "
         "Ge/2(SymbolValue/2 @MAIN.I SymbolValue/2 @MAIN.J)))\n"
         "  Assign/2(GlobalAddr/7 @MAIN.X SymbolValue/2 @MAIN.I)\n"
         "  Assign/2(GlobalAddr/7 @MAIN.I ConvFrom3/2(Add/3(Const/3 1 ConvFrom2/3(SymbolValue/2 @MAIN.I))))\n"
         "Return/0"},
        // Statements after RETURN in one list get no code.
        {"RETURN; x := 1;", "Return/0\nReturn/0"},
        {"IF b THEN x := 1; END_IF",
         "IfElse/0(SymbolValue/8 @MAIN.B)\n  Assign/2(GlobalAddr/7 @MAIN.X ConvFrom8/2(Const/8 1))\nReturn/0"},
        {"CASE i OF 1, 3..5: x := 1; END_CASE",
         "IfElse/0(Eq/3(ConvFrom2/3(SymbolValue/2 @MAIN.I) ConvFrom8/3(Const/8 1)))\n"
         "  Assign/2(GlobalAddr/7 @MAIN.X ConvFrom8/2(Const/8 1))\n"
         "else\n"
         "  IfElse/0(LogicAnd/8(Ge/3(ConvFrom2/3(SymbolValue/2 @MAIN.I) ConvFrom4/3(Const/4 3)) "
         "Le/3(ConvFrom2/3(SymbolValue/2 @MAIN.I) ConvFrom4/3(Const/4 5))))\n"
         "    Assign/2(GlobalAddr/7 @MAIN.X ConvFrom8/2(Const/8 1))\n"
         "Return/0"},
        // Inputs before the call (the instance's address its only argument),
        // outputs read back after it.
        {"fb1(IN := b, OUT => b);",
         "Assign/8(AddrAdd/7(GlobalAddr/7 @MAIN.FB1 Const/3 30) SymbolValue/8 @MAIN.B)\n"
         "Call/0(ArgCell/7(GlobalAddr/7 @MAIN.FB1 ArgCell/0) GlobalAddr/7 @Tmr)\n"
         "Assign/8(GlobalAddr/7 @MAIN.B MemRead/8(AddrAdd/7(GlobalAddr/7 @MAIN.FB1 Const/3 36)))\n"
         "Return/0"},
        // A STRING(20) result: a buffer of 21 bytes whose address the call
        // passes last and returns; s (STRING(20)) takes 20 characters.
        {"s := fs(1);",
         "LocalDecl/0 @pName\n"
         "Call/0(ArgCell/7(GlobalAddr/7 @MAIN.S ArgCell/7(Call/7(ArgCell/2(ConvFrom8/2(Const/8 1) "
         "ArgCell/7(LocalAddr/7 @pName ArgCell/0)) GlobalAddr/7 @fs) ArgCell/3(Const/3 20 ArgCell/0))) "
         "GlobalAddr/7 @SYSSTRMEMCPY)\n"
         "Return/0"},
        // A function returning STRING without a length: STRING(80).
        {"s := fbare(1);",
         "LocalDecl/0 @pName\n"
         "Call/0(ArgCell/7(GlobalAddr/7 @MAIN.S ArgCell/7(Call/7(ArgCell/2(ConvFrom8/2(Const/8 1) "
         "ArgCell/7(LocalAddr/7 @pName ArgCell/0)) GlobalAddr/7 @fbare) ArgCell/3(Const/3 20 ArgCell/0))) "
         "GlobalAddr/7 @SYSSTRMEMCPY)\n"
         "Return/0"},
        // VAL of a pointer: the pointer, then what it points at.
        {"i := VAL(p);", "Assign/2(GlobalAddr/7 @MAIN.I MemRead/2(MemRead/7(GlobalAddr/7 @MAIN.P)))\nReturn/0"},
        // BIT members and elements are bit addresses.
        // Literals into BIT members and elements.
        {"pt.flag := TRUE; bits[2] := 0;",
         "Assign/9(BitAddr/7(GlobalAddr/7 @MAIN.PT Const/3 32) ConvFrom8/9(Const/8 1))\n"
         "Assign/9(BitAddr/7(GlobalAddr/7 @MAIN.BITS Mul/3(Mul/3(Sub/3(ConvFrom4/3(Const/4 2) Const/3 0) Const/3 1) "
         "Const/3 1)) ConvFrom8/9(Const/8 0))\n"
         "Return/0"},
        // A BIT member compared on either side of a BOOL is read as a BOOL.
        {"b := b = pt.flag;",
         "Assign/8(GlobalAddr/7 @MAIN.B Eq/8(SymbolValue/8 @MAIN.B ConvFrom9/8(MemRead/9(BitAddr/7(GlobalAddr/7 "
         "@MAIN.PT Const/3 32)))))\n"
         "Return/0"},
        // Standard functions where names are looked up as they are read:
        // after ELSIF, the end and the step of FOR, a block's input.
        {"IF b THEN x := 1; ELSIF MIN(i, 3) > 2 THEN x := 2; END_IF",
         "IfElse/0(SymbolValue/8 @MAIN.B)\n"
         "  Assign/2(GlobalAddr/7 @MAIN.X ConvFrom8/2(Const/8 1))\n"
         "else\n"
         "  IfElse/0(Gt/3(Select/3(Lt/3(ConvFrom2/3(SymbolValue/2 @MAIN.I) ConvFrom4/3(Const/4 3)) "
         "ConvFrom2/3(SymbolValue/2 @MAIN.I) ConvFrom4/3(Const/4 3)) ConvFrom4/3(Const/4 2)))\n"
         "    Assign/2(GlobalAddr/7 @MAIN.X ConvFrom4/2(Const/4 2))\n"
         "Return/0"},
        // A variable step: its sign chooses the test at run time.
        {"FOR i := 1 TO MAX(j, 3) BY ABS(j) DO x := i; END_FOR",
         "Assign/2(GlobalAddr/7 @MAIN.I ConvFrom8/2(Const/8 1))\n"
         "While/0(Select/8(Gt/3(ConvFrom5/3(ConvFrom2/5(Select/2(Lt/2(SymbolValue/2 @MAIN.J Const/2 0) "
         "Negate/2(SymbolValue/2 @MAIN.J) SymbolValue/2 @MAIN.J))) Const/3 0) "
         "Le/3(ConvFrom2/3(SymbolValue/2 @MAIN.I) Select/3(Gt/3(ConvFrom2/3(SymbolValue/2 @MAIN.J) "
         "ConvFrom4/3(Const/4 3)) ConvFrom2/3(SymbolValue/2 @MAIN.J) ConvFrom4/3(Const/4 3))) "
         "Ge/3(ConvFrom2/3(SymbolValue/2 @MAIN.I) Select/3(Gt/3(ConvFrom2/3(SymbolValue/2 @MAIN.J) "
         "ConvFrom4/3(Const/4 3)) ConvFrom2/3(SymbolValue/2 @MAIN.J) ConvFrom4/3(Const/4 3)))))\n"
         "  Assign/2(GlobalAddr/7 @MAIN.X SymbolValue/2 @MAIN.I)\n"
         "  Assign/2(GlobalAddr/7 @MAIN.I ConvFrom3/2(Add/3(ConvFrom5/3(ConvFrom2/5(Select/2(Lt/2(SymbolValue/2 "
         "@MAIN.J Const/2 0) Negate/2(SymbolValue/2 @MAIN.J) SymbolValue/2 @MAIN.J))) "
         "ConvFrom2/3(SymbolValue/2 @MAIN.I))))\n"
         "Return/0"},
        {"fb1(IN := MIN(i, 3) > 2, PT := t);",
         "Assign/8(AddrAdd/7(GlobalAddr/7 @MAIN.FB1 Const/3 30) Gt/3(Select/3(Lt/3(ConvFrom2/3(SymbolValue/2 "
         "@MAIN.I) ConvFrom4/3(Const/4 3)) ConvFrom2/3(SymbolValue/2 @MAIN.I) ConvFrom4/3(Const/4 3)) "
         "ConvFrom4/3(Const/4 2)))\n"
         "Assign/6(AddrAdd/7(GlobalAddr/7 @MAIN.FB1 Const/3 32) SymbolValue/6 @MAIN.T)\n"
         "Call/0(ArgCell/7(GlobalAddr/7 @MAIN.FB1 ArgCell/0) GlobalAddr/7 @Tmr)\n"
         "Return/0"},
        {"fb1(IN := f(i) > 2);",
         "Assign/8(AddrAdd/7(GlobalAddr/7 @MAIN.FB1 Const/3 30) Gt/3(ConvFrom2/3(Call/2(ArgCell/2(SymbolValue/2 "
         "@MAIN.I ArgCell/0) GlobalAddr/7 @f)) ConvFrom4/3(Const/4 2)))\n"
         "Call/0(ArgCell/7(GlobalAddr/7 @MAIN.FB1 ArgCell/0) GlobalAddr/7 @Tmr)\n"
         "Return/0"},
        {"pt.flag := b; bits[2] := b;",
         "Assign/9(BitAddr/7(GlobalAddr/7 @MAIN.PT Const/3 32) ConvFrom8/9(SymbolValue/8 @MAIN.B))\n"
         "Assign/9(BitAddr/7(GlobalAddr/7 @MAIN.BITS Mul/3(Mul/3(Sub/3(ConvFrom4/3(Const/4 2) Const/3 0) Const/3 1) "
         "Const/3 1)) ConvFrom8/9(SymbolValue/8 @MAIN.B))\n"
         "Return/0"},
    };
    expectBodies(rows);
}

TEST_F(StCompile, ListsEndAtExitAndAnInternalPousReturnIsGuarded)
{
    // Statements after EXIT in one list get no code.
    EXPECT_EQ(body("WHILE b DO EXIT; x := 1; END_WHILE"),
              QStringLiteral("While/0(SymbolValue/8 @MAIN.B)\n  Exit/0\nReturn/0"));
    // An internal POU returns under a condition that always holds.
    pou->SetInternalPOU(true);
    EXPECT_EQ(body("RETURN; x := 1;"), QStringLiteral("If/0(Const/8 1)\n  Return/0\nReturn/0"));
    pou->SetInternalPOU(false);
}

TEST_F(StCompile, OperatorsAndCallsGoToTheirBuilders)
{
    const std::pair<const char*, const char*> rows[] = {
        // A comparison in the operands' common type.
        {"b := i >= j;", "Assign/8(GlobalAddr/7 @MAIN.B Ge/2(SymbolValue/2 @MAIN.I SymbolValue/2 @MAIN.J))\nReturn/0"},
        // ADD in the promotion of the expression's type (UDINT), MOD in that
        // of both operands (INT and UDINT: DINT).
        {"d := i + ud;",
         "Assign/3(GlobalAddr/7 @MAIN.D ConvFrom6/3(Add/6(ConvFrom2/6(SymbolValue/2 @MAIN.I) SymbolValue/6 @MAIN.UD)))\n"
         "Return/0"},
        {"d := i MOD ud;",
         "Assign/3(GlobalAddr/7 @MAIN.D Mod/3(ConvFrom2/3(SymbolValue/2 @MAIN.I) ConvFrom6/3(SymbolValue/6 @MAIN.UD)))\n"
         "Return/0"},
        // A shift of a 0/1 literal shifts a BYTE.
        {"x := SHL(1, 2);",
         "Assign/2(GlobalAddr/7 @MAIN.X ConvFrom4/2(Shl/4(ConvFrom8/4(Const/8 1) ConvFrom4/3(Const/4 2))))\nReturn/0"},
        {"p := adr(x);", "Assign/7(GlobalAddr/7 @MAIN.P GlobalAddr/7 @MAIN.X)\nReturn/0"},
        {"p := ADR(x);", "Assign/7(GlobalAddr/7 @MAIN.P GlobalAddr/7 @MAIN.X)\nReturn/0"},
        // User functions returning an enumeration or a pointer are called
        // with the value type of what they return (an enumeration is held
        // as an INT).
        {"fcolor(1);", "Call/2(ArgCell/2(ConvFrom8/2(Const/8 1) ArgCell/0) GlobalAddr/7 @fcolor)\nReturn/0"},
        {"fptr(1);", "Call/7(ArgCell/2(ConvFrom8/2(Const/8 1) ArgCell/0) GlobalAddr/7 @fptr)\nReturn/0"},
    };
    expectBodies(rows);
    // ADR of two operands and a standard call with a named operand give no tree.
    CExpression* address = operand(QStringLiteral("ADR(x)"), QStringLiteral("p"));
    auto* adr = qobject_cast<CExpressionCALL*>(address);
    ASSERT_NE(adr, nullptr);
    adr->m_pParams->m_pItems->append(new CExpressionConst);
    EXPECT_EQ(adr->CompileCall(pou, nullptr), nullptr);
    auto* abs = qobject_cast<CExpressionCALL*>(operand(QStringLiteral("ABS(i)")));
    ASSERT_NE(abs, nullptr);
    delete abs->m_pParams->m_pItems->takeFirst();
    abs->m_pParams->m_pItems->append(new CStatementParamASGN);
    EXPECT_EQ(abs->CompileCall(pou, nullptr), nullptr);
}

TEST_F(StCompile, CallStatements)
{
    const std::pair<const char*, const char*> rows[] = {
        {"Prog2();", "Call/0(ArgCell/0 GlobalAddr/7 @Prog2)\nReturn/0"},
        // A pointer input takes the pointer the actual holds.
        {"pfb(pin := p);",
         "Assign/7(AddrAdd/7(GlobalAddr/7 @MAIN.PFB Const/3 0) MemRead/7(GlobalAddr/7 @MAIN.P))\n"
         "Call/0(ArgCell/7(GlobalAddr/7 @MAIN.PFB ArgCell/0) GlobalAddr/7 @PtrFb)\nReturn/0"},
    };
    expectBodies(rows);
    // A program without a symbol has no call.
    CStatementCALL nowhere;
    nowhere.m_callKind = 0;
    nowhere.m_name = QStringLiteral("Nowhere");
    EXPECT_EQ(nowhere.CompileSyntaxElement(pou), nullptr);
    // A positional parameter of a block call has no pin to go to.
    ASSERT_TRUE(parse(QStringLiteral("fb1(IN := b);")));
    auto* list = qobject_cast<CStatementList*>(pou->elements.first());
    auto* call = qobject_cast<CStatementCALL*>(list->m_items.first());
    ASSERT_NE(call, nullptr);
    call->m_pParams->m_pItems->prepend(new CExpressionConst);
    EXPECT_EQ(dump(call->CompileSyntaxElement(pou)),
              QStringLiteral("Assign/8(AddrAdd/7(GlobalAddr/7 @MAIN.FB1 Const/3 30) SymbolValue/8 @MAIN.B)\n"
                             "Call/0(ArgCell/7(GlobalAddr/7 @MAIN.FB1 ArgCell/0) GlobalAddr/7 @Tmr)"));
}

TEST_F(StCompile, AByteConditionIsAlwaysConverted)
{
    // The analyser types a WHILE condition BOOL; a condition typed BYTE is
    // converted to BOOL.
    ASSERT_TRUE(parse(QStringLiteral("WHILE b DO x := 1; END_WHILE")));
    auto* list = qobject_cast<CStatementList*>(pou->elements.first());
    auto* loop = qobject_cast<CStatementWHILE*>(list->m_items.first());
    ASSERT_NE(loop, nullptr);
    loop->m_pCondition->m_iecType = DT_BYTE;
    tagXcgTreeNode* begin = pou->BuildSTPouTree(list, params);
    ASSERT_NE(begin, nullptr);
    EXPECT_EQ(dump(begin->next),
              QStringLiteral("While/0(ConvFrom4/8(SymbolValue/4 @MAIN.B))\n"
                             "  Assign/2(GlobalAddr/7 @MAIN.X ConvFrom8/2(Const/8 1))\n"
                             "Return/0\n"
                             "PouEnd/0"));
}

TEST_F(StCompile, CallsInRepeatedOperandsRunOnce)
{
    // The operand that holds the call is evaluated into a scratch local:
    // the call appears once, the local wherever the operand is used.
    const struct {
        const char* text;
        int calls;
    } rows[] = {
        {"x := MAX(f(i), 0);", 1},
        {"x := MIN(f(i), f(j));", 2},
        {"x := LIMIT(0, f(x), 9);", 1},
        {"x := MUX(f(i), 1, 2, 3);", 1},
        {"CASE f(i) OF 1: x := 1; 2: x := 2; 3: x := 3; END_CASE", 1},
    };
    for (const auto& row : rows) {
        const QString tree = body(row.text);
        EXPECT_EQ(occurrences(tree, "@f)"), row.calls) << row.text << "\n" << tree.toStdString();
        EXPECT_EQ(occurrences(tree, "LocalDecl/0"), row.calls) << row.text;
    }
    // A protected divisor is tested and divided by; unprotected it is used once.
    {
        ProtectionScope protect(true, false);
        const QString tree = body("x := i / f(j);");
        EXPECT_EQ(occurrences(tree, "@f)"), 1) << tree.toStdString();
        EXPECT_TRUE(tree.contains(QLatin1String("@Divide_By_0"))) << tree.toStdString();
    }
    // Call-free operands keep their copies.
    EXPECT_EQ(occurrences(body("x := MAX(i, j);"), "@MAIN.I"), 2);
}

TEST_F(StCompile, RepeatedOperandsAreEvaluatedAgainWhereTheConditionIs)
{
    const std::pair<const char*, const char*> rows[] = {
        // Before the loop and before every further test.
        {"WHILE MAX(f(i), 0) > 2 DO x := 1; END_WHILE",
         "LocalDecl/0 @pName\n"
         "Assign/2(LocalAddr/7 @pName Call/2(ArgCell/2(SymbolValue/2 @MAIN.I ArgCell/0) GlobalAddr/7 @f))\n"
         "While/0(Gt/3(Select/3(Gt/3(ConvFrom2/3(SymbolValue/2 @pName) ConvFrom8/3(Const/8 0)) "
         "ConvFrom2/3(SymbolValue/2 @pName) ConvFrom8/3(Const/8 0)) ConvFrom4/3(Const/4 2)))\n"
         "  Assign/2(GlobalAddr/7 @MAIN.X ConvFrom8/2(Const/8 1))\n"
         "  Assign/2(LocalAddr/7 @pName Call/2(ArgCell/2(SymbolValue/2 @MAIN.I ArgCell/0) GlobalAddr/7 @f))\n"
         "Return/0"},
        // UNTIL is tested after the body: its evaluation ends the body.
        {"REPEAT x := 1; UNTIL MAX(f(x), 0) > 2 END_REPEAT",
         "LocalDecl/0 @pName\n"
         "Repeat/0(LogicNot/8(Gt/3(Select/3(Gt/3(ConvFrom2/3(SymbolValue/2 @pName) ConvFrom8/3(Const/8 0)) "
         "ConvFrom2/3(SymbolValue/2 @pName) ConvFrom8/3(Const/8 0)) ConvFrom4/3(Const/4 2))))\n"
         "  Assign/2(GlobalAddr/7 @MAIN.X ConvFrom8/2(Const/8 1))\n"
         "  Assign/2(LocalAddr/7 @pName Call/2(ArgCell/2(SymbolValue/2 @MAIN.X ArgCell/0) GlobalAddr/7 @f))\n"
         "Return/0"},
        // An ELSIF condition's evaluation runs only when it is tested.
        {"IF b THEN x := 1; ELSIF 2 < MAX(f(i), 3) THEN x := 2; END_IF",
         "IfElse/0(SymbolValue/8 @MAIN.B)\n"
         "  Assign/2(GlobalAddr/7 @MAIN.X ConvFrom8/2(Const/8 1))\n"
         "else\n"
         "  LocalDecl/0 @pName\n"
         "  Assign/2(LocalAddr/7 @pName Call/2(ArgCell/2(SymbolValue/2 @MAIN.I ArgCell/0) GlobalAddr/7 @f))\n"
         "  IfElse/0(Lt/3(ConvFrom4/3(Const/4 2) Select/3(Gt/3(ConvFrom2/3(SymbolValue/2 @pName) "
         "ConvFrom4/3(Const/4 3)) ConvFrom2/3(SymbolValue/2 @pName) ConvFrom4/3(Const/4 3))))\n"
         "    Assign/2(GlobalAddr/7 @MAIN.X ConvFrom4/2(Const/4 2))\n"
         "Return/0"},
    };
    expectBodies(rows);
}

TEST_F(StCompile, BreakpointChecksInADebugCompile)
{
    CStation* station = CAppGlobalFunc::GetStation();
    station->SetIsDebugMode(true);
    const QString tree = body("x := 1;\nRETURN;");
    // IF IsActiveBreakPoint(index, 1) THEN DebugMonitor(null, 0), then x := 1;
    // RETURN has no check.
    EXPECT_EQ(tree,
              QStringLiteral("If/0(ConvFrom1/8(Call/1(ArgCell/5(Const/5 0 ArgCell/5(Const/5 1 ArgCell/0)) "
                             "GlobalAddr/7 @IsActiveBreakPoint)))\n"
                             "  Call/1(ArgCell/7(ConvFrom2/7(Const/2 0) ArgCell/6(Const/6 0 ArgCell/0)) "
                             "GlobalAddr/7 @DebugMonitor)\n"
                             "Assign/2(GlobalAddr/7 @MAIN.X ConvFrom8/2(Const/8 1))\n"
                             "Return/0\n"
                             "Return/0"));
    const CBreakPoint* bp = station->SourceBPs().Lookup(QStringLiteral("Main"), 1);
    ASSERT_NE(bp, nullptr);
    EXPECT_EQ(bp->GetBPType(), 6);
    EXPECT_EQ(station->SourceBPs().Lookup(QStringLiteral("Main"), 2), nullptr);
    // The container refuses a second record of the line; the statement keeps its check.
    const QString again = body("x := 1;");
    EXPECT_EQ(occurrences(again, "@IsActiveBreakPoint"), 1);
    EXPECT_EQ(station->SourceBPs().Count(), 1);
}

TEST_F(StCompile, BreakpointChecksOfElsifBranches)
{
    CStation* station = CAppGlobalFunc::GetStation();
    station->SetIsDebugMode(true);
    // The IF's own line holds the IF's breakpoint, so the first branch gets
    // no second one; the ELSIF's line gets a record of its own (type 1) and
    // its branch the check in front of it, as does every later branch.
    const QString tree = body("IF b THEN\n  x := 1;\nELSIF x > 2 THEN\n  x := 2;\nELSIF x > 3 THEN\n  x := 3;\nEND_IF");
    const CBreakPoint* own = station->SourceBPs().Lookup(QStringLiteral("Main"), 1);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->GetBPType(), 3);
    for (const quint16 line : {3, 5}) {
        const CBreakPoint* branch = station->SourceBPs().Lookup(QStringLiteral("Main"), line);
        ASSERT_NE(branch, nullptr) << line;
        EXPECT_EQ(branch->GetBPType(), 1) << line;
        EXPECT_TRUE(branch->GetBPEnable());
    }
    EXPECT_EQ(station->SourceBPs().Count(), 6);
    // The IF's check, one per assignment, one in front of each ELSIF.
    EXPECT_EQ(occurrences(tree, "@IsActiveBreakPoint"), 6) << tree.toStdString();
    // An ELSIF branch begins with its check: the IF over the test call.
    EXPECT_TRUE(tree.contains(QStringLiteral("else\n  If/0(ConvFrom1/8(Call/1(ArgCell/5(Const/5 0 ArgCell/5(Const/5 3 "
                                             "ArgCell/0)) GlobalAddr/7 @IsActiveBreakPoint)))")))
        << tree.toStdString();
}

TEST_F(StCompile, BreakpointChecksOnlyInADebugCompileOfAProjectSTPou)
{
    CStation* station = CAppGlobalFunc::GetStation();
    station->SetIsDebugMode(true);
    // A list nested as a statement has no breakpoint; its statements have.
    ASSERT_TRUE(parse(QStringLiteral("x := 1;")));
    auto* inner = qobject_cast<CStatementList*>(pou->elements.takeFirst());
    ASSERT_NE(inner, nullptr);
    CStatementList outer;
    outer.m_items << inner;
    EXPECT_EQ(occurrences(dump(outer.CompileSyntaxElement(pou)), "@IsActiveBreakPoint"), 1);
    EXPECT_EQ(station->SourceBPs().Count(), 1);
    // An internal POU, a POU of another language, a POU the project does not
    // hold: no record and no check.
    const std::function<void(bool)> switches[] = {
        [this](bool on) { pou->SetInternalPOU(on); },
        [this](bool on) { pou->SetPOULanguage(on ? vp::PouLang::LD : vp::PouLang::ST); },
        [this](bool on) { pou->SetPOUName(on ? QStringLiteral("Elsewhere") : QStringLiteral("Main")); },
    };
    for (const auto& change : switches) {
        station->SourceBPs().Clear();
        ASSERT_TRUE(parse(QStringLiteral("x := 1;\ny := 2;")));
        change(true);
        const QString tree = dump(pou->elements.first()->CompileSyntaxElement(pou));
        change(false);
        EXPECT_EQ(occurrences(tree, "@IsActiveBreakPoint"), 0) << tree.toStdString();
        EXPECT_EQ(station->SourceBPs().Count(), 0);
    }
}

TEST_F(StCompile, AStatementThatCannotBeBuiltFailsWithItsLine)
{
    // A value that cannot be built (its expression taken away) and a copy
    // that cannot be built (its target without declaration).
    const struct {
        const char* text;
        int line;
        std::function<void(CStatementList*)> spoil;
    } rows[] = {
        {"x := 1;\ny := 2;", 2,
         [](CStatementList* list) {
             auto* second = qobject_cast<CStatementASGN*>(list->m_items.at(1));
             delete second->m_pRight;
             second->m_pRight = nullptr;
         }},
        {"x := 1;\n\npt := pt2;", 3,
         [](CStatementList* list) {
             auto* copy = qobject_cast<CStatementASGN*>(list->m_items.at(1));
             qobject_cast<CExpressionVariable*>(copy->m_pLeft)->m_pDB = nullptr;
         }},
    };
    for (const auto& row : rows) {
        ASSERT_TRUE(parse(QString::fromUtf8(row.text)));
        auto* list = qobject_cast<CStatementList*>(pou->elements.first());
        row.spoil(list);
        EXPECT_EQ(pou->BuildSTPouTree(list, params), nullptr) << row.text;
        ASSERT_EQ(pou->GetErrorList().size(), 1) << row.text;
        const CError* error = pou->GetErrorList().first();
        EXPECT_EQ(error->GetErrorIndex(), 3300);
        EXPECT_EQ(error->GetErrorContent(),
                  QStringLiteral("行号%1软件内部错误，请联系厂商！").arg(row.line));
        EXPECT_EQ(error->GetElementPosition().GetModuleName(), QStringLiteral("Main"));
        EXPECT_EQ(error->GetElementPosition().GetValue1(), row.line);
    }
}

TEST_F(StCompile, FunctionBlockAndFunctionVariables)
{
    // A function block's own variable: the instance pointer plus its offset.
    use("Tmr");
    const QString fb = body("cnt := 1; b1 := IN;");
    EXPECT_TRUE(fb.startsWith(QLatin1String("Assign/2(AddrAdd/7(SymbolValue/7 @pName Const/3 0) "))) << fb.toStdString();
    EXPECT_TRUE(fb.contains(QLatin1String("Assign/9(BitAddr/7(SymbolValue/7 @pName Const/3 16) "))) << fb.toStdString();
    // In a function: a temporary is a frame slot, an in-out and an output
    // an address passed in, an INT input its parameter slot.
    use("fo");
    const QString fun = body("t := a; io := t; o := io;");
    EXPECT_TRUE(fun.contains(QLatin1String("Assign/2(LocalAddr/7 @pName MemRead/2(ParamAddr/7 @pName))")))
        << fun.toStdString();
    EXPECT_TRUE(fun.contains(QLatin1String("Assign/2(SymbolValue/7 @pName MemRead/2(LocalAddr/7 @pName))")))
        << fun.toStdString();
    EXPECT_TRUE(fun.contains(QLatin1String("Assign/2(SymbolValue/7 @pName MemRead/2(SymbolValue/7 @pName))")))
        << fun.toStdString();
    // The parameters in the order the calls pass them: a, io, o.
    int count = 0;
    for (const tagXcgParameter* p = params; p; p = p->next)
        ++count;
    EXPECT_EQ(count, 3);
}

TEST_F(StCompile, ProtectedArrayIndex)
{
    ProtectionScope protect(false, true);
    // i below 0 reads element 0, above 10 element 10.
    EXPECT_EQ(body("x := a[i];"),
              QStringLiteral("Assign/2(GlobalAddr/7 @MAIN.X MemRead/2(AddrAdd/7(GlobalAddr/7 @MAIN.A "
                             "Mul/3(Mul/3(Sub/3(Select/3(Lt/3(ConvFrom2/3(SymbolValue/2 @MAIN.I) Const/3 0) Const/3 0 "
                             "Select/3(Lt/3(ConvFrom2/3(SymbolValue/2 @MAIN.I) Const/3 10) "
                             "ConvFrom2/3(SymbolValue/2 @MAIN.I) Const/3 10)) Const/3 0) Const/3 1) Const/3 2))))\n"
                             "Return/0"));
}
