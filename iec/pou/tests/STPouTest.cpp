// The ST-capable POU: tree and constant helpers, the token text services,
// the breakpoint check of one statement, and the debug layout of function
// frames and function-block instances.
#include <iec/CIEC2STPOU.h>
#include <iec/IECDataTypeInfo.h>
#include <iec/SyntaxTree.h>

#include "TargetScope.h"

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CPOUFactory.h>
#include <projdata/CStation.h>
#include <projdata/VarContainers.h>
#include <testsupport/ProjectBuilder.h>
#include <xcg/XcgApi.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace {

namespace kind = vp::xcg::kind;
namespace vt = vp::xcg::vt;

// Supplies the syntax element stack that the base class reaches through a pointer, so the POU can
// be used without a parser run.
class CTestSTPou : public CIEC2STPOU {
public:
    // The members are constructed before this body runs, so the address of elements is already
    // valid here.
    CTestSTPou() { m_pSyntaxElemStack = &elements; }
    QVector<CSyntaxElement*> elements;
};

class STPou : public ::testing::Test {
protected:
    // The order matters: the arena and the failure flag are reset before anything is allocated,
    // and the factory is registered before the builder creates its POUs. Registered later, the ST
    // POUs would not be CTestSTPou objects.
    void SetUp() override
    {
        vp::xcg::Arena::reset();
        CIECPOU::ClearTreeMemoryFailure();
        CPOUFactory::Register(vp::PouLang::ST, []() -> CPOU* { return new CTestSTPou; });
        project = std::make_unique<vp::test::ProjectBuilder>();
        // FunFit and FunBig are sized to fall just inside and just outside the frame limit, so a
        // change to their array bounds or to the type of B changes what the layout test proves.
        project->type(QStringLiteral("TYPE Point : STRUCT x : INT; y : INT; END_STRUCT END_TYPE"))
            .pou(QStringLiteral("PROGRAM Prg VAR v : INT; END_VAR"), QString(), vp::PouLang::ST)
            .pou(QStringLiteral("FUNCTION FunL : INT VAR_INPUT a : LREAL; b : INT; END_VAR VAR t1 : INT; END_VAR"),
                 QString(), vp::PouLang::ST)
            .pou(QStringLiteral("FUNCTION FunOut : INT VAR_OUTPUT o : INT; END_VAR"), QString(), vp::PouLang::ST)
            .pou(QStringLiteral("FUNCTION FunNone : INT"), QString(), vp::PouLang::ST)
            .pou(QStringLiteral("FUNCTION FunFit : INT VAR_INPUT x : INT; END_VAR "
                                "VAR A : ARRAY[1..4076] OF BYTE; B : DINT; END_VAR"),
                 QString(), vp::PouLang::ST)
            .pou(QStringLiteral("FUNCTION FunBig : INT VAR_INPUT x : INT; END_VAR "
                                "VAR A : ARRAY[1..4080] OF BYTE; B : INT; END_VAR"),
                 QString(), vp::PouLang::ST)
            .pou(QStringLiteral("FUNCTION FunStr : INT VAR_INPUT s : STRING(10); n : INT; END_VAR "
                                "VAR_IN_OUT io : INT; END_VAR VAR_OUTPUT q : DINT; END_VAR"),
                 QString(), vp::PouLang::ST)
            .pou(QStringLiteral("FUNCTION_BLOCK FbD VAR_INPUT i1 : INT; END_VAR VAR_OUTPUT o1 : BOOL; END_VAR "
                                "VAR m : Point; END_VAR"),
                 QString(), vp::PouLang::ST);
        ASSERT_TRUE(project->ok()) << project->errors().join(QLatin1Char('\n')).toStdString();
        vp::NewXcgSymbolGeneration();
    }
    // Undoes the state that outlives a fixture: the debug switch, which several tests turn on, and
    // the arena.
    void TearDown() override
    {
        CAppGlobalFunc::GetStation()->SetIsDebugMode(false);
        // The maps are emptied before the arena is reset, so that no entry is left pointing into
        // memory already given back.
        for (CPOU* p : project->station()->POUs().InOrder())
            p->ClearXcgSymbolMaps();
        vp::xcg::Arena::reset();
    }
    // Gives null both for an unknown name and for a POU that is not a CIEC2STPOU.
    CIEC2STPOU* pou(const char* name) { return dynamic_cast<CIEC2STPOU*>(project->pouNamed(QString::fromLatin1(name))); }
    // Searches the local variables only and returns null when the name is missing.
    CBaseDB* var(CPOU* p, const char* name)
    {
        CBaseDB* v = nullptr;
        p->GetLocalVarContainer()->Lookup(QString::fromLatin1(name), v);
        return v;
    }
    std::string check(CIEC2STPOU* p, quint16 line, int index)
    {
        tagXcgTreeNode* out = nullptr;
        p->GetDebugTreeNode1(p, line, index, out);
        return out ? vp::xcg::DumpTree(out).toStdString() : std::string("<none>");
    }
    std::unique_ptr<vp::test::ProjectBuilder> project;
};

// Stores raw bits without converting them, so the caller must pass the pattern that belongs to the
// type: a REAL of 0.5 is 0x3F000000, not 0.5.
std::unique_ptr<CExpressionConst> constant(int type, quint64 bits)
{
    auto c = std::make_unique<CExpressionConst>();
    c->m_iecType = type;
    c->m_value.u64 = bits;
    return c;
}

// The function answers whether a is greater than or equal to b, with a missing constant counting
// as 0: null against 5 is false, null against null is true.
TEST_F(STPou, ComparesConstantsByTheirOwnTypes)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    quint64 nanBits = 0;
    // Copies the bit pattern of the NaN. A cast to an integer would convert the value and not keep
    // its bits.
    std::memcpy(&nanBits, &nan, sizeof nan);
    // Only the top bit is set. Read as a signed number this would be the smallest LINT and the
    // comparison with -1 would turn around.
    const auto ulintHigh = constant(DT_ULINT, quint64(1) << 63);
    const auto lintMinus1 = constant(DT_LINT, ~quint64(0));
    const auto dint5 = constant(DT_DINT, 5);
    const auto dintMinus = constant(DT_DINT, 0xFFFFFFFFu);  // -1
    // The same bits as dintMinus, but 4294967295 when read as unsigned. The two rows using them
    // come out differently only if each side is read by its own type.
    const auto udintMax = constant(DT_UDINT, 0xFFFFFFFFu);
    const auto realHalf = constant(DT_REAL, 0x3F000000u);   // 0.5
    const auto lrealNan = constant(DT_LREAL, nanBits);
    const auto text = constant(DT_STRING, 7);
    struct Case {
        const CExpressionConst* a;
        const CExpressionConst* b;
        bool expected;
    };
    // The NaN rows are false in both directions, so a false result does not prove that a is the
    // smaller value.
    const Case cases[] = {
        {ulintHigh.get(), lintMinus1.get(), true},  // the unsigned value is not negative
        {lintMinus1.get(), ulintHigh.get(), false},
        {nullptr, dint5.get(), false},
        {nullptr, nullptr, true},
        {dintMinus.get(), nullptr, false},
        {udintMax.get(), dint5.get(), true},
        {realHalf.get(), nullptr, true},
        {dint5.get(), realHalf.get(), true},
        {lrealNan.get(), dint5.get(), false},
        {dint5.get(), lrealNan.get(), false},
        {text.get(), nullptr, true},  // no value: 0
    };
    for (const Case& c : cases)
        EXPECT_EQ(CIEC2STPOU::CompareExpressionConst(c.a, c.b), c.expected);
}

TEST_F(STPou, ConstantsInTreeNodesAndTreeHelpers)
{
    tagXcgTreeNode* node = CIECPOU::NewXcgTreeNode(kind::Const, vt::Int64);
    CIEC2STPOU::SetCNSTTreeNodeConstValue(node, constant(DT_LINT, 0x1122334455667788ULL).get());
    EXPECT_EQ(node->value, 0x1122334455667788ULL);
    // An INT constant passes on only its low 16 bits: of 0xABCD1234 the node receives 0x1234.
    CIEC2STPOU::SetCNSTTreeNodeConstValue(node, constant(DT_INT, 0xABCD1234u).get());
    EXPECT_EQ(node->value, 0x1234u);
    // A STRING constant leaves the node as it was, so the 0x1234 of the step before must still be
    // there. The null constant after it is held to the same rule.
    CIEC2STPOU::SetCNSTTreeNodeConstValue(node, constant(DT_STRING, 99).get());
    EXPECT_EQ(node->value, 0x1234u);
    CIEC2STPOU::SetCNSTTreeNodeConstValue(node, static_cast<const CExpressionConst*>(nullptr));
    EXPECT_EQ(node->value, 0x1234u);

    // The node is created with the type of its operands, but a comparison yields a truth value, so
    // Bool is reported in place of Real64. The sum has no such exception and stays Int16.
    tagXcgTreeNode* compare = CIECPOU::NewXcgTreeNode(kind::Lt, vt::Real64);
    tagXcgTreeNode* sum = CIECPOU::NewXcgTreeNode(kind::Add, vt::Int16);
    EXPECT_EQ(CIEC2STPOU::GetXcgTreeNodeType(compare), vt::Bool);
    EXPECT_EQ(CIEC2STPOU::GetXcgTreeNodeType(sum), vt::Int16);
    // The conversion is chosen by the type a node yields and not by the one stored in it, so the
    // comparison converts from Bool.
    EXPECT_EQ(CIEC2STPOU::GetXcgTypeTransferType(sum), kind::convFrom(vt::Int16));
    EXPECT_EQ(CIEC2STPOU::GetXcgTypeTransferType(compare), kind::convFrom(vt::Bool));
    EXPECT_TRUE(pou("Prg")->getSTLineCode(3).isEmpty());
}

TEST_F(STPou, TokenTextIsAllocatedByItsEncodedLength)
{
    // The text starts out null, so the first SetTokenContent has no old text to free.
    tagLexicalToken token{nullptr, 256, 0, 1};
    CIEC2STPOU::SetTokenContent(token, QStringLiteral("a"));
    CIEC2STPOU::SetTokenContent(token, QStringLiteral("中文x"));  // replaces and frees the old text
    ASSERT_NE(token.text, nullptr);
    // The two Chinese characters take two bytes each in the GBK encoding and the letter one, which
    // makes 5. Allocating by the character count of 3 would be too short.
    EXPECT_EQ(std::strlen(token.text), 5u);
    // The x may follow \xC4 directly because it is no hexadecimal digit. A letter from a to f
    // would be read as part of the escape.
    EXPECT_EQ(QByteArray(token.text), QByteArray("\xD6\xD0\xCE\xC4x"));
    CIEC2STPOU::ReleaseTokenContent(token);
    EXPECT_EQ(token.text, nullptr);
    // The first release has set the text to null, which is what allows a second one.
    CIEC2STPOU::ReleaseTokenContent(token);
}

TEST_F(STPou, BreakpointCheckOfAProgramPassesNoFrame)
{
    // The index keeps only its low 16 bits, so 0x10003 appears as 3, ahead of the line number 12.
    // A program has no frame to show, so the monitor call gets a zero address and a zero size.
    EXPECT_EQ(check(pou("Prg"), 12, 0x10003),
              "If/0(ConvFrom1/8(Call/1(ArgCell/5(Const/5 3 ArgCell/5(Const/5 12 ArgCell/0)) "
              "GlobalAddr/7 @IsActiveBreakPoint)))\n"
              "  Call/1(ArgCell/7(ConvFrom2/7(Const/2 0) ArgCell/6(Const/6 0 ArgCell/0)) GlobalAddr/7 @DebugMonitor)");
}

TEST_F(STPou, BreakpointCheckOfFunctions)
{
    CIEC2STPOU* fun = pou("FunL");
    // This call also creates the parameter symbols that the check refers to, so it must come
    // before it.
    ASSERT_NE(fun->GetXcgParameterList(), nullptr);  // the parameter symbols
    // Set by hand because no frame layout runs in this test. The size of 32 expected below depends
    // on it.
    var(fun, "t1")->SetOffset(-20);
    // The first input is an LREAL: its parameter address plus 8; the frame
    // reaches to the last local.
    EXPECT_EQ(check(fun, 4, 2),
              "If/0(ConvFrom1/8(Call/1(ArgCell/5(Const/5 2 ArgCell/5(Const/5 4 ArgCell/0)) "
              "GlobalAddr/7 @IsActiveBreakPoint)))\n"
              "  Call/1(ArgCell/7(AddrAdd/7(ParamAddr/7 @pName Const/6 8) ArgCell/6(Const/6 32 ArgCell/0)) "
              "GlobalAddr/7 @DebugMonitor)");
    // The dump prints the parameter only as pName, which does not say which one it is. The tree is
    // therefore built a second time to compare the symbol itself.
    tagXcgTreeNode* out = nullptr;
    fun->GetDebugTreeNode1(fun, 4, 2, out);
    tagXcgSymbol* first = nullptr;
    ASSERT_TRUE(fun->LookupParameterSymbol(QStringLiteral("a"), first));
    // Follows the dump from the outside in: the monitor call, its first argument cell, the address
    // sum, and then the parameter address.
    const tagXcgTreeNode* address = out->child[1]->child[0]->child[0]->child[0];
    EXPECT_EQ(vp::xcg::valuePointer<tagXcgSymbol>(address), first);

    // Without any variable: no address and no size, as for a program.
    EXPECT_EQ(check(pou("FunNone"), 1, 2),
              "If/0(ConvFrom1/8(Call/1(ArgCell/5(Const/5 2 ArgCell/5(Const/5 1 ArgCell/0)) "
              "GlobalAddr/7 @IsActiveBreakPoint)))\n"
              "  Call/1(ArgCell/7(ConvFrom2/7(Const/2 0) ArgCell/6(Const/6 0 ArgCell/0)) GlobalAddr/7 @DebugMonitor)");
}

TEST_F(STPou, BreakpointCheckOfAFunctionBlockWithItsInstanceRecord)
{
    CIEC2STPOU* fb = pou("FbD");
    CAppGlobalFunc::GetStation()->SetIsDebugMode(true);
    // The instance record has to exist before the check is built, and debug mode must be on for it
    // to be made. The size of 4 in the dump comes with it.
    ASSERT_TRUE(fb->GetThisVarOffsetForDebug());
    const std::string dump = check(fb, 9, 1);
    // Only the arguments of the monitor call are compared. The step past the first parameter is 4
    // here, where the LREAL of FunL needs 8.
    EXPECT_NE(dump.find("ArgCell/7(AddrAdd/7(ParamAddr/7 @pName Const/6 4) ArgCell/6(Const/6 4 ArgCell/0))"),
              std::string::npos)
        << dump;
}

TEST_F(STPou, DebugSwitchesOff)
{
    CAppGlobalFunc::GetStation()->SetIsDebugMode(false);
    CIEC2STPOU* fun = pou("FunStr");
    // The STRING inputs are copied whatever the switches say.
    EXPECT_FALSE(fun->GetLocalVarOffsetForDebug());
    EXPECT_TRUE(fun->GetPOUTempVarMap().contains(QStringLiteral("S")));
    EXPECT_FALSE(pou("FbD")->GetThisVarOffsetForDebug());
    EXPECT_EQ(pou("FbD")->GetThisDebugDB(), nullptr);
}

TEST_F(STPou, FunctionFrameLayoutForTheDebugger)
{
    CAppGlobalFunc::GetStation()->SetIsDebugMode(true);
    // 4088 bytes below the frame's base pass (4088 + 8 = 4096), 4090 do not.
    CIEC2STPOU* fit = pou("FunFit");
    EXPECT_TRUE(fit->GetLocalVarOffsetForDebug());
    // The locals grow downwards from 8 bytes below the base: A takes 4076 bytes and lands at
    // -4084, then the 4 bytes of B bring it to -4088.
    EXPECT_EQ(var(fit, "B")->GetOffset(), -4088);
    EXPECT_EQ(var(fit, "A")->GetSize(), 4076);
    // The debugger's record holds the new offset and the new size.
    const CPOU::DebugVarPlace place = fit->GetFUNLocalVarOffsetsForDebug().value(QStringLiteral("A"));
    EXPECT_EQ(place.offset, -4084);
    EXPECT_EQ(place.size, 4076);
    CIEC2STPOU* big = pou("FunBig");
    // A reaches down to -4088 and the INT takes it to -4090. With the extra 8 that is 4098, over
    // the limit of 4096. The offsets have been written all the same, so a refused layout does not
    // leave the variables unchanged.
    EXPECT_FALSE(big->GetLocalVarOffsetForDebug());
    EXPECT_EQ(var(big, "B")->GetOffset(), -4090);

    // Inputs, in-outs and outputs get their parameter slots; a STRING input
    // is passed by address and its copy is a local.
    CIEC2STPOU* fun = pou("FunStr");
    EXPECT_TRUE(fun->GetLocalVarOffsetForDebug());
    // Each parameter here takes a slot of 4 bytes, even the INT input n, so the offsets run 0, 4,
    // 8, 12 in the order inputs, in-outs, outputs.
    EXPECT_EQ(var(fun, "s")->GetOffset(), 0);
    EXPECT_EQ(var(fun, "n")->GetOffset(), 4);
    EXPECT_EQ(var(fun, "io")->GetOffset(), 8);
    EXPECT_EQ(var(fun, "q")->GetOffset(), 12);
    // STRING(10) needs 11 bytes with its terminator. Counted down from -8 that gives -19, which is
    // rounded to -20.
    EXPECT_EQ(fun->GetPOUTempVarMap().value(QStringLiteral("S"))->GetOffset(), -20);
    // A second layout replaces the STRING copy (the leak checker sees the first go).
    EXPECT_TRUE(fun->GetLocalVarOffsetForDebug());
    EXPECT_EQ(fun->GetPOUTempVarMap().size(), 1);

    EXPECT_TRUE(pou("FbD")->GetLocalVarOffsetForDebug());  // not a function: nothing more
}

TEST_F(STPou, FunctionBlockInstanceRecord)
{
    CAppGlobalFunc::GetStation()->SetIsDebugMode(true);
    CIEC2STPOU* fb = pou("FbD");
    ASSERT_TRUE(fb->GetThisVarOffsetForDebug());
    CFunctionBlockDB* record = fb->GetThisDebugDB();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetName(), QStringLiteral("FbD"));
    // The type name is upper-cased while the record's name keeps the spelling of the declaration.
    EXPECT_EQ(record->GetType(), QStringLiteral("FBD"));
    EXPECT_EQ(record->GetTypeID(), DT_FB);
    EXPECT_EQ(record->GetRefID(), 240);
    EXPECT_TRUE(record->GetInputs().isEmpty());  // it owns none of the POU's variables
    ASSERT_TRUE(fb->GetThisVarOffsetForDebug());  // a new record replaces the old one
    // The record has to be fetched again here, because the pointer obtained before the second call
    // belongs to the replaced one.
    EXPECT_NE(fb->GetThisDebugDB(), nullptr);
    // A program has no instance, so the answer is false even though debug mode is on.
    EXPECT_FALSE(pou("Prg")->GetThisVarOffsetForDebug());
    EXPECT_EQ(CIECPOU::GetOnLineDebugColor(), QColor(0, 192, 192, 255));
}

}  // namespace
