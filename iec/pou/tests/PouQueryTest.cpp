/*
 * Tests the questions a POU answers about names: pins and kinds of POUs, temporaries, groups of
 * variables, tool tips, jump targets and comments. Most tests share a fixture that builds the
 * common test project anew and looks from the program Main, with other POUs fetched where the
 * answer depends on who asks. The static methods look POUs and types up by name, so they also need
 * that project to be built. The compile flags and the cross table are global or station state that
 * the reference test sets itself.
 */
#include <iec/CIECPOU.h>
#include <iec/ElementTextInfo.h>
#include <iec/IECDataTypeInfo.h>

#include "TestPou.h"
#include "TestPrint.h"

#include <projdata/CAppGlobalFunc.h>
#include <projdata/Messages.h>

#include <gtest/gtest.h>

namespace {

class PouQueries : public ::testing::Test {
protected:
    void SetUp() override
    {
        project = iectest::buildProject();
        ASSERT_TRUE(project->ok()) << project->errors().join(QLatin1Char('\n')).toStdString();
        main = iectest::iecPou(*project, QStringLiteral("Main"));
        ASSERT_NE(main, nullptr);
    }
    std::unique_ptr<vp::test::ProjectBuilder> project;
    CIECPOU* main = nullptr;
};

TEST_F(PouQueries, PinKindsOfAFunction)
{
    // Indexed by the pin number, which counts from 1: Fun4 has four pins, and both 0 and 5 give
    // -1. The name is found with blanks around it and in any case.
    const int expected[] = {-1, 0, 0, 2, 1, -1};
    for (int pin = 0; pin <= 5; ++pin)
        EXPECT_EQ(CIECPOU::GetPinTypeOfPOU(pin, QStringLiteral(" fun4 ")), expected[pin]) << pin;
    EXPECT_EQ(CIECPOU::GetPinTypeOfPOU(1, QString()), -1);
    EXPECT_EQ(CIECPOU::GetPinTypeOfPOU(1, QStringLiteral("NoSuchPou")), -1);
    EXPECT_TRUE(CIECPOU::IsPinInOutOfFunPOU(QStringLiteral(" c "), QStringLiteral("Fun4")));
    EXPECT_FALSE(CIECPOU::IsPinInOutOfFunPOU(QStringLiteral("a"), QStringLiteral("Fun4")));
    // The block MyFB has a pin io as well, but the question is answered for functions only.
    EXPECT_FALSE(CIECPOU::IsPinInOutOfFunPOU(QStringLiteral("io"), QStringLiteral("MyFB")));

    CPOUInfo info;
    ASSERT_TRUE(CIECPOU::GetPOUInfo(QStringLiteral("fun4"), info));
    EXPECT_EQ(info.name, QStringLiteral("Fun4"));
    EXPECT_EQ(info.pouType, char(vp::PouType::Function));
    EXPECT_EQ(info.returnType.toUpper(), QStringLiteral("STRING(20)"));
    CPOUInfo copy(info);
    // The copy carries the list of variables along with the plain fields.
    EXPECT_EQ(copy.vars, info.vars);
    EXPECT_FALSE(CIECPOU::GetPOUInfo(QStringLiteral("none"), info));
}

TEST_F(PouQueries, NamesOfPous)
{
    CIECPOU* fun = iectest::iecPou(*project, QStringLiteral("Fun4"));
    ASSERT_NE(fun, nullptr);
    EXPECT_TRUE(fun->IsFunPOUName(QStringLiteral(" FUN4 ")));
    EXPECT_FALSE(main->IsFunPOUName(QStringLiteral("Main")));
    EXPECT_TRUE(CIECPOU::IsPrgPOUName(QStringLiteral("p1")));
    EXPECT_FALSE(CIECPOU::IsPrgPOUName(QStringLiteral("MyFB")));
    EXPECT_EQ(main->GetFunReturnTypeString(QStringLiteral("Fun4")).toUpper(), QStringLiteral("STRING(20)"));
    // A program has no return type, so the answer is an empty text and not an error.
    EXPECT_EQ(main->GetFunReturnTypeString(QStringLiteral("P1")), QString());
    EXPECT_TRUE(fun->IsFunPOUTempVar(QStringLiteral("tmp")));
    EXPECT_FALSE(fun->IsFunPOUTempVar(QStringLiteral("a")));
    EXPECT_TRUE(fun->IsFunPOUInOutVar(QStringLiteral("C")));
    EXPECT_TRUE(iectest::iecPou(*project, QStringLiteral("FbLd"))->IsFBPOUTempVar(QStringLiteral("own")));
    CPOU* action = nullptr;
    // A dotted name that is no action gives false and leaves the pointer null.
    EXPECT_FALSE(main->GetActionPOU(QStringLiteral("MAIN.X"), action));
    EXPECT_EQ(action, nullptr);
}

TEST_F(PouQueries, SfcTemporariesAndTransitionResult)
{
    CIECPOU* transition = iectest::iecPou(*project, QStringLiteral("SEQ.T1"));
    ASSERT_NE(transition, nullptr);
    // Inside the transition its result is called trans. From its program SEQ the same kind of
    // result goes by VP_, the program name and the transition name, here VP_SEQ_T1, in any case.
    EXPECT_TRUE(transition->IsSFCTempVar(QStringLiteral("trans")));
    CIECPOU* seq = iectest::iecPou(*project, QStringLiteral("SEQ"));
    EXPECT_TRUE(seq->IsSFCTempVar(QStringLiteral("vp_seq_t1")));
    EXPECT_FALSE(seq->IsSFCTempVar(QStringLiteral("x")));
    // SEQ.VP_SEQ_T1 from another POU: a temporary of an SFC program.
    EXPECT_TRUE(main->IsSFCTempVar(QStringLiteral("SEQ.VP_SEQ_T1")));
    EXPECT_FALSE(main->IsSFCTempVar(QStringLiteral("P1.t")));
    // A dot alone does not make a program path: pt is a structure variable and x its member.
    EXPECT_FALSE(main->IsSFCTempVar(QStringLiteral("pt.x")));
}

TEST_F(PouQueries, GroupsOfVariables)
{
    // Only the leading name decides, so members, subscripts and blanks around the text do not
    // matter.
    EXPECT_TRUE(main->VarIsLib(QStringLiteral("LIBVAR.MEMBER[3]")));
    EXPECT_TRUE(main->VarIsLib(QStringLiteral(" libvar[2] ")));
    EXPECT_FALSE(main->VarIsLib(QStringLiteral("g")));
    QString group;
    // A variable of the program itself is grouped under the program's name, a global one under the
    // name of its group.
    EXPECT_TRUE(main->GetClassForPRG(QStringLiteral("i"), group));
    EXPECT_EQ(group, QStringLiteral("Main"));
    EXPECT_TRUE(main->GetClassForPRG(QStringLiteral("g"), group));
    EXPECT_EQ(group, QStringLiteral("G1"));
    // On failure the caller's text stays as it was, so the returned flag has to be checked before
    // the group is used.
    group = QStringLiteral("kept");
    EXPECT_FALSE(main->GetClassForPRG(QStringLiteral("nothing"), group));
    EXPECT_EQ(group, QStringLiteral("kept"));
    // The same global variable g gives no group when a function block asks, as the query works for
    // programs only.
    EXPECT_FALSE(iectest::iecPou(*project, QStringLiteral("FbLd"))->GetClassForPRG(QStringLiteral("g"), group));

    EXPECT_TRUE(main->VarIsSystemVar(QStringLiteral("axis1")));
    EXPECT_TRUE(iectest::iecPou(*project, QStringLiteral("FbLd"))->VarIsSystemVar(QStringLiteral("axis1")));
    EXPECT_FALSE(main->VarIsSystemVar(QStringLiteral("g")));
    EXPECT_TRUE(main->VarIsComVar(QStringLiteral("g")));
    EXPECT_FALSE(main->VarIsComVar(QStringLiteral("axis1")));
}

TEST_F(PouQueries, UniqueInstanceNames)
{
    // The number depends on the names in the project: TON gets 1 while MYFB already gets 2. An
    // empty type name gives an empty result instead of a bare number.
    EXPECT_EQ(main->GetUniqueFBName(QString(), QStringLiteral("MYFB")), QStringLiteral("MYFB2"));
    EXPECT_EQ(main->GetUniqueFBName(QString(), QStringLiteral("TON")), QStringLiteral("TON1"));
    EXPECT_EQ(main->GetUniqueFBName(QString(), QString()), QString());
}

TEST_F(PouQueries, LogText)
{
    EXPECT_EQ(main->GetPOUShowInfoToWriteLog(), QStringLiteral("Main(PRG)(0)"));
    EXPECT_EQ(iectest::iecPou(*project, QStringLiteral("MyFB"))->GetPOUShowInfoToWriteLog(),
              QStringLiteral("MyFB(FB)(0)"));
}

TEST(ReplaceString, Steps)
{
    struct Case {
        const char* find;
        const char* replace;
        bool whole, matchCase;
        const char* text;
        bool result;
        const char* after;
        int count;
    };
    // "Whole" means that the complete text has to match, so "a" is not replaced in "xAxAxA" but
    // "abc" is in "ABC". Inserted text is not searched again: "aa" to "a" turns "aaaa" into "aa"
    // with two replacements, not into "a". An empty search text finds nothing.
    const Case cases[] = {
        {"a", "bb", false, false, "xAxAxA", true, "xbbxbbxbb", 3},
        {"a", "bb", true, false, "xAxAxA", false, "xAxAxA", 0},
        {"Ab", "X", false, true, "Ab-Ab", true, "X-X", 2},
        {"ab", "X", false, true, "Ab-Ab", false, "Ab-Ab", 0},
        {"ab", "", false, false, "AbAbx", true, "x", 2},
        {"aa", "a", false, false, "aaaa", true, "aa", 2},
        {"abc", "Y", true, false, "ABC", true, "Y", 1},
        {"", "Y", false, false, "ABC", false, "ABC", 0},
        // A letter whose capital is longer (ß, ﬁ) does not move the places found.
        {"b", "X", false, false, "aßb-ﬁb", true, "aßX-ﬁX", 2},
    };
    for (const Case& c : cases) {
        QString text = QString::fromUtf8(c.text);
        // Starts at -1 to show that the count is written in every case, as 0 when nothing was
        // replaced.
        int count = -1;
        EXPECT_EQ(CIECPOU::__ReplaceString(QString::fromUtf8(c.find), QString::fromUtf8(c.replace), c.whole,
                                           c.matchCase, text, count),
                  c.result)
            << c.find << " in " << c.text;
        EXPECT_EQ(text, QString::fromUtf8(c.after)) << c.find << " in " << c.text;
        EXPECT_EQ(count, c.count) << c.find << " in " << c.text;
    }
}

TEST_F(PouQueries, ReferencesAndToolTips)
{
    QString tip = QStringLiteral("kept");
    EXPECT_FALSE(main->GetToolTipShowType(QStringLiteral("   "), tip));
    EXPECT_EQ(tip, QStringLiteral("kept"));
    struct Case {
        const char* text;
        const char* tip;
    };
    // The tip is the trimmed text, a colon and the type. A subscript or member gives the type of
    // the element, so a1[2] shows INT and not the array.
    const Case cases[] = {
        {" i ", "i:INT"},          {"%MW10", "%MW10:WORD"}, {"Red", "Red:Color"},
        {"a1[2]", "a1[2]:INT"},    {"fb1", "fb1:MyFB"},     {"pt.x", "pt.x:INT"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(main->GetToolTipShowType(QString::fromUtf8(c.text), tip)) << c.text;
        EXPECT_EQ(tip, QString::fromUtf8(c.tip));
    }
    // A constant and an unknown name have no tip.
    EXPECT_FALSE(main->GetToolTipShowType(QStringLiteral("5"), tip));
    EXPECT_FALSE(main->GetToolTipShowType(QStringLiteral("nothere"), tip));

    // The jump goes to the declared variable, so the member x is cut off, and the result is in
    // capitals. A variable of the POU gets the POU's name in front, a global one does not, and a
    // constant has no target.
    EXPECT_EQ(main->GetJumpVarName(QStringLiteral("pt.x")), QStringLiteral("MAIN.PT"));
    EXPECT_EQ(main->GetJumpVarName(QStringLiteral("g")), QStringLiteral("G"));
    EXPECT_EQ(main->GetJumpVarName(QStringLiteral("P1.v")), QStringLiteral("P1.V"));
    EXPECT_EQ(main->GetJumpVarName(QStringLiteral("%mw10")), QStringLiteral("%MW10"));
    EXPECT_EQ(main->GetJumpVarName(QStringLiteral("5")), QString());
    CIECPOU* action = iectest::iecPou(*project, QStringLiteral("P1.ACT"));
    // An action has no variables of its own here: v is found in the father, and the target names
    // P1 and not P1.ACT.
    EXPECT_EQ(action->GetJumpVarName(QStringLiteral("v")), QStringLiteral("P1.V"));

    // Nothing can be found before the project was compiled.
    CAppGlobalFunc::SetCompileProjectFlag(0);
    CAppGlobalFunc::SetSimuCompileProjectFlag(0);
    auto* record = new CCrossRecord;
    // The name is stored in capitals, the form in which the table is asked. The lookups below use
    // small letters.
    record->SetVarName(QStringLiteral("G"));
    project->station()->GetCrossTable().AddRecord(QStringLiteral("Main"), record);
    // Makes sure that the record is in the table, so the refusal that follows can only come from
    // the flags.
    ASSERT_TRUE(project->station()->GetCrossTable().ByVariable().contains(QStringLiteral("G")));
    EXPECT_FALSE(main->IsAbleToFindRef(QStringLiteral("g")));
    CAppGlobalFunc::SetCompileProjectFlag(1);
    EXPECT_TRUE(main->IsAbleToFindRef(QStringLiteral("g")));
    // The variable i exists in Main but has no record, so there is nothing to find even after a
    // compile.
    EXPECT_FALSE(main->IsAbleToFindRef(QStringLiteral("i")));
    // The flag is global, so it is put back for the tests that follow.
    CAppGlobalFunc::SetCompileProjectFlag(0);
}

TEST_F(PouQueries, PlantCodeCommentAndRegion)
{
    CBaseDB* kks = nullptr;
    ASSERT_TRUE(main->LookupGlobalVar(QStringLiteral("kks1"), kks));
    // Two texts that differ from each other, so a mix-up of plant code and comment would show.
    kks->SetRefName(QStringLiteral("10LAB01"));
    kks->SetComment(QStringLiteral("feed pump"));
    CElementTextInfo r;
    CBaseDB* found = nullptr;
    main->RecognizeData(QStringLiteral("kks1"), &r, found);
    EXPECT_EQ(CIECPOU::GetKKSByTextInfo(&r), QStringLiteral("10LAB01"));
    EXPECT_EQ(CIECPOU::GetCommentByTextInfo(&r), QStringLiteral("feed pump"));
    // The record is used again without a reset, and nothing of kks1 may remain: a constant has no
    // plant code.
    main->RecognizeData(QStringLiteral("5"), &r, found);
    EXPECT_EQ(CIECPOU::GetKKSByTextInfo(&r), QString());
    EXPECT_EQ(CIECPOU::GetKKSByTextInfo(nullptr), QString());

    CIECPOU* fb = iectest::iecPou(*project, QStringLiteral("FbLd"));
    CBaseDB* shared = nullptr;
    CBaseDB* own = nullptr;
    CBaseDB* inPt = nullptr;
    ASSERT_TRUE(fb->LookupLocalVar(QStringLiteral("shared"), shared));
    ASSERT_TRUE(fb->LookupLocalVar(QStringLiteral("own"), own));
    ASSERT_TRUE(fb->LookupLocalVar(QStringLiteral("inPt"), inPt));
    CBaseDB* member = nullptr;
    ASSERT_TRUE(inPt->Lookup(QStringLiteral("y"), member));
    // The region depends on the POU that is asked: shared has region 0 for its own block FbLd but
    // 1 for Main. A member such as inPt.y has region 0 in FbLd too, while the temporary own has 1.
    EXPECT_EQ(fb->GetBaseRegion(shared), 0);
    EXPECT_EQ(fb->GetBaseRegion(member), 0);
    EXPECT_EQ(fb->GetBaseRegion(own), 1);
    EXPECT_EQ(main->GetBaseRegion(shared), 1);
    // The search goes into the variable given first, so y is found in inPt, and the unrelated own
    // is not.
    EXPECT_TRUE(CIECPOU::FindVarFromFB(inPt, member));
    EXPECT_FALSE(CIECPOU::FindVarFromFB(inPt, own));
}

// Runs without the fixture and therefore without a project, so these are the answers a caller gets
// when no options are there to read.
TEST(PouOptions, CodeGenerationSwitchesWithoutOptions)
{
    EXPECT_FALSE(CIECPOU::NeedProtectDivideZero());
    EXPECT_FALSE(CIECPOU::NeedProtectArrayIndexOverFlow());
    EXPECT_TRUE(CIECPOU::PrintInSinglePage());
    EXPECT_FALSE(CIECPOU::NeedAutoHideVar());
    EXPECT_EQ(CIECPOU::GetEnumTypeID(), 3);
    EXPECT_EQ(CIECPOU::GetEnumTypeString(), QStringLiteral("WORD"));
}

}  // namespace

// Stands after the unnamed namespace but can still use the fixture, because names from an unnamed
// namespace stay visible in the rest of the same source file.
TEST_F(PouQueries, UserTypeKindsForOperators)
{
    struct Row {
        const char* name;
        int kind;       // blockPous false (LD's rule)
        int blockKind;  // blockPous true (the chart's rule)
    };
    const Row rows[] = {
        {"Point", DT_STRUCT, DT_STRUCT},
        {"Color", DT_ENUM, DT_ENUM},
        {"MyFB", -1, DT_FB},  // a block POU is no user type: a kind by the chart's rule only
        {"FbLd", -1, DT_FB},
        {"Fun4", -1, -1},  // a function is no type
        {"P1", -1, -1},
        {"INT", -1, -1},
        {"NoSuchType", -1, -1},
        {"", -1, -1},
    };
    for (const Row& r : rows) {
        // The flag matters only for function blocks: MyFB gives -1 without it and DT_FB with it. A
        // function, a program, an elementary type, an unknown name and an empty one give -1 both
        // ways.
        EXPECT_EQ(CIECPOU::GetUserTypeKind(QString::fromLatin1(r.name), false), r.kind) << r.name;
        EXPECT_EQ(CIECPOU::GetUserTypeKind(QString::fromLatin1(r.name), true), r.blockKind) << r.name;
    }
}
