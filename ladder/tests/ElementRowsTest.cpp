// The element base and the shared helpers row by row: child lists, network
// numbers, the root's size, text measuring and cutting, find matching,
// temporaries and their names, the colours by role; the series node's own
// corners (no children, a point between children) and the logic texts that
// the code pass leaves in series and parallel nodes.

#include "LDBoxTestSupport.h"
#include "LDViewTestSupport.h"

#include <ladder/LDHelpers.h>

#include <iec/ElementTextInfo.h>
#include <projdata/CBaseDB.h>
#include <projdata/CStation.h>
#include <xcg/XcgApi.h>

#include <gtest/gtest.h>

namespace {

struct ElementRows : ::testing::Test {
    ldtest::PinnedScreenScale scale;
    std::unique_ptr<vp::test::ProjectBuilder> project = ldtest::buildProject();
    CLDPOU* pou = nullptr;
    void SetUp() override
    {
        ASSERT_TRUE(project->ok()) << project->errors().join('\n').toStdString();
        pou = ldtest::ldPou(*project, QStringLiteral("Main"));
        ASSERT_NE(pou, nullptr);
    }
    void layout()
    {
        pou->CalcElementSize();
        pou->CalcElementPosition(5, 5);
    }
};

TEST_F(ElementRows, ChildListsGiveMinusOneBeyondTheirEndAndRemoveTheFirstOccurrence)
{
    CLDElement node;
    EXPECT_EQ(node.GetChildID(0), -1) << "an empty list";
    node.AddChild(5, false);
    node.AddChild(6, false);
    node.AddChild(5, false);
    EXPECT_EQ(node.GetChildID(2), 5);
    EXPECT_EQ(node.GetChildID(3), -1) << "the index of the count";
    EXPECT_EQ(node.GetChildID(-1), -1);
    EXPECT_TRUE(node.RemoveChild(5));
    EXPECT_EQ(node.Children(), (QVector<int>{6, 5}));
    EXPECT_FALSE(node.RemoveChild(9));
    EXPECT_EQ(node.Children(), (QVector<int>{6, 5}));
}

TEST_F(ElementRows, NetworkNumbersAreFourDigits)
{
    CLDElement* root = pou->Root();
    ASSERT_NE(root, nullptr);
    while (root->ChildCount() < 123) {
        CLDElement* network = pou->CreateElement(LDNetwork);
        ASSERT_NE(network, nullptr);
        root->AddChild(network->GetID(), false);
    }
    pou->CalcRelation();
    const struct {
        int nth;
        const char* text;
    } rows[] = {{1, "0001"}, {10, "0010"}, {123, "0123"}};
    for (const auto& row : rows) {
        CLDElement* network = pou->GetElement(root->GetChildID(row.nth - 1));
        ASSERT_NE(network, nullptr);
        EXPECT_EQ(network->GetNetworkNumberText(pou), QLatin1String(row.text)) << row.nth;
    }
    // An element gives the number of the network that holds it.
    CLDElement* assign = pou->GetElement(pou->GetElement(root->GetChildID(0))->GetChildID(0));
    ASSERT_NE(assign, nullptr);
    EXPECT_EQ(assign->GetNetworkNumberText(pou), QStringLiteral("0001"));
}

TEST_F(ElementRows, ARootWithoutNetworksHasNoSize)
{
    CLDElement* root = pou->Root();
    ASSERT_NE(root, nullptr);
    const QVector<int> networks = root->Children();
    for (int id : networks)
        root->RemoveChild(id);
    pou->CalcRelation();
    EXPECT_TRUE(root->CalcSize(pou));
    EXPECT_EQ(root->GetRect().size(), QSizeF(0, 0));
}

TEST_F(ElementRows, TextLinesSizesAndCuts)
{
    EXPECT_EQ(CountTextLines(QString(), 100), 1);
    EXPECT_EQ(CountTextLines(QStringLiteral("ab\n"), 1000), 2) << "the empty last line counts";
    const int u = LDFontLayoutUnit();
    const QSize empty = MeasureTextRect(QString(), -1, u, 40);
    EXPECT_EQ(empty.width(), 40);
    EXPECT_EQ(empty.height(), MeasureTextRect(QStringLiteral("test"), -2, u, 0).height());

    // Labels are cut to 32 bytes of the local code page (GBK): plain letters
    // one byte each, a Chinese character two, never split.
    struct Cut {
        QString text;
        int keep;
    };
    const QString letters = QString(40, QLatin1Char('a'));
    const QString chinese = QString(20, QChar(0x4E2D));  // 中
    const QList<Cut> cuts = {
        {letters, 32},
        {chinese, 16},
        {QStringLiteral("a") + chinese, 16},  // 中 would start at byte 31 and end behind 32
        {QString(32, QLatin1Char('b')), 32},
        {QString(), 0},
    };
    for (const Cut& c : cuts) {
        QString t = c.text;
        TruncateLocal8Bit(t, 32);
        EXPECT_EQ(t, c.text.left(c.keep)) << c.text.toStdString();
    }
}

TEST_F(ElementRows, FindMatching)
{
    struct Row {
        const char* pattern;
        const char* text;
        bool matchCase, wholeWord;
        int from;
        bool found;
        int at;
    };
    const Row rows[] = {
        {"ABC", "ABCD", false, true, 0, false, 0},
        {"ABC", "ABC", false, true, 0, true, 0},
        {"ABC", "ABCABC", false, false, 3, true, 3},
        {"abc", "xABC", false, false, 0, true, 1},
        {"abc", "xABC", true, false, 0, false, 0},
        {"ABC", "ABCABC", false, false, 4, false, 0},
    };
    for (const Row& r : rows) {
        int position = r.from;
        EXPECT_EQ(MatchFindText(QLatin1String(r.pattern), QLatin1String(r.text), r.matchCase, r.wholeWord, position),
                  r.found)
            << r.pattern << " in " << r.text;
        if (r.found)
            EXPECT_EQ(position, r.at) << r.pattern << " in " << r.text;
    }
}

TEST_F(ElementRows, TemporariesAndTheirNames)
{
    EXPECT_EQ(MakeTempVarName(QStringLiteral("main"), 7, true), QStringLiteral("VP_MAIN_7_EN"));
    EXPECT_EQ(MakeTempVarName(QStringLiteral("main"), 7), QStringLiteral("VP_MAIN_7"));
    // A dot stays unless the part before it is a chart (language 3): the
    // names of a chart's actions and transitions.
    EXPECT_EQ(MakeTempVarName(QStringLiteral("Fb.Act"), 3), QStringLiteral("VP_FB.ACT_3"));
    EXPECT_EQ(MakeTempVarName(QStringLiteral("Nobody.Act"), 3), QStringLiteral("VP_NOBODY.ACT_3"));
    CPOU* fb = project->pouNamed(QStringLiteral("Fb"));
    ASSERT_NE(fb, nullptr);
    const quint8 language = fb->GetPOULanguage();
    fb->SetPOULanguage(3);
    EXPECT_EQ(MakeTempVarName(QStringLiteral("Fb.Act"), 3), QStringLiteral("VP_FB_ACT_3"));
    fb->SetPOULanguage(language);

    // Arrays, structures and pointers are not declared by type id.
    CBaseDB* var = nullptr;
    for (int id : {9, 11, 13, -1, 38}) {
        EXPECT_FALSE(DeclareIntermediateVar(id, 5, false, pou, QString())) << id;
        EXPECT_FALSE(pou->LookupTempVarOfBox(QStringLiteral("VP_MAIN_5"), var)) << id;
    }
    ASSERT_TRUE(DeclareIntermediateVar(8, 6, false, pou, QStringLiteral("STRING(80)")));
    ASSERT_TRUE(pou->LookupTempVarOfBox(QStringLiteral("VP_MAIN_6"), var) && var);
    EXPECT_EQ(var->GetType(), QStringLiteral("STRING"));
    EXPECT_EQ(var->GetTypeID(), 8);
    ASSERT_TRUE(DeclareIntermediateVar(0, 7, true, pou, QString()));
    EXPECT_TRUE(pou->LookupTempVarOfBox(QStringLiteral("VP_MAIN_7_EN"), var) && var);
    pou->ClearTempVars();
}

TEST_F(ElementRows, PointsOnTheEdgesAndColoursByRole)
{
    const QRectF r(0, 0, 10, 10);
    EXPECT_TRUE(IsPointInRect(0, 0, r));
    EXPECT_TRUE(IsPointInRect(10, 10, r));
    EXPECT_TRUE(IsPointInRect(10, 0, r));
    EXPECT_FALSE(IsPointInRect(11, 5, r));
    EXPECT_FALSE(IsPointInRect(5, -1, r));
    for (int role : {0, 6, 7, 13, 19})
        EXPECT_FALSE(GetLDColor(role).isValid()) << role;
    EXPECT_EQ(InvertColor(QColor(10, 20, 30, 40)), QColor(245, 235, 225, 255));
}

// A series node without children, as a stored body may hold one for the
// condition of a rung: shown, it has no size; online it passes no power to
// the coil after it; compiled, it builds no node, and its out-logic text is
// its in-logic and an empty pair of parentheses.
TEST_F(ElementRows, AnEmptySeriesNode)
{
    QString error;
    ASSERT_TRUE(ldtest::buildBody(pou, {QStringLiteral("A B => Y")}, &error)) << error.toStdString();
    CLDElement* series = ldtest::findElement(pou, LDAnd, QString());
    ASSERT_NE(series, nullptr);
    const QVector<int> children = series->Children();
    for (int id : children) {
        pou->RemoveElement(pou->GetElement(id), true);
        series->RemoveChild(id);
    }
    pou->CalcRelation();
    ASSERT_EQ(series->ChildCount(), 0);
    CLDElement* y = ldtest::findElement(pou, LDOutput, QStringLiteral("Y"));
    ASSERT_NE(y, nullptr);
    {
        ldtest::OnlineView online(pou);
        online.refresh();
        EXPECT_EQ(series->GetRect().size(), QSizeF(0, 0));
        EXPECT_TRUE(series->IsPowerIn());
        EXPECT_FALSE(series->IsPowerOut());
        EXPECT_FALSE(y->IsPowerIn());
    }
    // Compiled, it builds no node: the rung has no condition to build its
    // statement on, and the compile fails rather than leave the rung out.
    ASSERT_TRUE(pou->CheckPOUErrors()) << ldtest::recordTexts(pou).join('\n').toStdString();
    EXPECT_FALSE(pou->CompilePOU());
    EXPECT_EQ(ldtest::recordTexts(pou), QStringList{QString::fromUtf8("3300 软件内部错误，请联系厂商！")});
    EXPECT_EQ(series->GetInLogic(), QStringLiteral("true"));
    EXPECT_EQ(series->GetOutLogic(), QStringLiteral("true&& ()"));
}

// Inside a series node but between two of its children (the unit a box
// leaves behind itself) nothing is hit.
TEST_F(ElementRows, APointBetweenTheChildrenOfASeriesNodeHitsNothing)
{
    QString error;
    ASSERT_TRUE(ldtest::buildBody(pou, {QStringLiteral("A <ADD IN0=N IN1=N | OUT=N> B => Y")}, &error))
        << error.toStdString();
    layout();
    CLDElement* series = ldtest::findElement(pou, LDAnd, QString());
    CLDElement* box = ldtest::findElement(pou, LDBox, QStringLiteral("ADD"));
    ASSERT_TRUE(series && box);
    const int x = int(box->GetRect().right()) + pou->LDLayoutUnit() / 2;
    const int y = int(series->GetRect().top()) + series->GetAbove();
    ASSERT_TRUE(IsPointInRect(x, y, series->GetRect()));
    char part = 0, pin = char(255);
    int id = -1;
    EXPECT_FALSE(series->HitTest(x, y, part, id, pin, pou));
    EXPECT_EQ(id, -1);
}

TEST_F(ElementRows, AParallelNodeWithoutBranchesTakesNoDropState)
{
    CLDOr node;
    node.SetDropState(6);
    EXPECT_EQ(node.GetDropState(), 0);
}

}  // namespace
