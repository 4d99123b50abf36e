// The POU document: ids, the element limit, the map and the drawing list,
// the grid, the colours and the edit guard.
#include "CFCTestSupport.h"

#include <projdata/CAppGlobalFunc.h>
#include <sharedinfo/COptionsInfo.h>
#include <testsupport/ScriptedUiHost.h>

#include <gtest/gtest.h>

namespace {

using Document = cfctest::ChartTest;

}  // namespace

TEST_F(Document, ANewPouAndItsFirstIds)
{
    // A new sheet reports A0 but starts at 1123 by 794; the A0 size itself, 4493 by 3178 at 96
    // dpi, is what SetPagesize sets.
    EXPECT_EQ(pou->GetPaperType(), QStringLiteral("A0"));
    EXPECT_EQ(pou->GetViewWidth(), 1123);
    EXPECT_EQ(pou->GetViewHeight(), 794);
    EXPECT_FLOAT_EQ(pou->GetCFCViewCurrentRatio(), 1.0f);
    EXPECT_EQ(pou->GetMaxOrder(), -1);
    EXPECT_EQ(pou->GetLastID(), 0);
    EXPECT_EQ(pou->GetGridWidth(), 20);
    EXPECT_EQ(pou->GetClipboardFormat(), QStringLiteral("CFC_Clipboard_V4"));
    EXPECT_EQ(pou->GetElementID(), 1);

    // `last` is the id the search starts after, `used` the ids already taken in the map,
    // `expected` the id handed out next.
    struct Case {
        qint16 last;
        QList<int> used;
        int expected;
    };
    // With last 32765 and 32766, 0 and 1 taken, the search tries 32766, wraps to 0, passes 1 and
    // ends at 2.
    const Case cases[] = {
        {32766, {}, 0},       // ids wrap after 32766; 32767 is never handed out
        {32765, {}, 32766},
        {0, {1, 2}, 3},       // ids in use are skipped
        {32765, {32766, 0, 1}, 2},
        {5, {}, 6},
    };
    for (const Case& c : cases) {
        // Each row gets its own POU, as ids taken in one row would shift the results of the next.
        auto fresh = std::make_unique<CCFCPOU>();
        for (int id : c.used) {
            auto* e = new CCFCComment;
            e->SetID(quint16(id));
            ASSERT_TRUE(fresh->AddElementToMap(e, -1));
        }
        // Set after the elements are in, so that nothing done while adding them can move the start
        // of the search.
        fresh->SetLastID(c.last);
        EXPECT_EQ(fresh->GetElementID(), c.expected) << "last " << c.last;
    }
}

TEST_F(Document, The2001stElementIsRefusedWithAMessage)
{
    vp::test::ScriptedUiHost ui;
    // Expected before the filling loop, yet the single record checked at the end shows that the
    // elements up to the limit raise no message.
    ui.expectMessage(QStringLiteral("元件数目已达上限！"), vp::ui::Ok);
    for (int i = 0; i < CCFCPOU::kMaxElements; ++i) {
        auto* e = new CCFCComment;
        e->InitNew(pou);
        ASSERT_TRUE(pou->AddElementToMap(e, -1)) << i;
    }
    // The box verb and a press on a free place: the insertion is refused,
    // and the insert mode ends with it.
    pou->OnInsertBox();
    ASSERT_EQ(pou->GetInsertModel(), 3);
    pou->OnLButtonDown(QPoint(600, 600));
    EXPECT_EQ(pou->GetInsertModel(), 0);
    pou->OnLButtonUp(QPoint(600, 600));
    EXPECT_EQ(pou->Elements().size(), CCFCPOU::kMaxElements);
    // Neither the direct calls of AddElementToMap nor the refused insertion leaves a command to
    // undo.
    EXPECT_TRUE(pou->GetUndoCmdList()->isEmpty());
    ASSERT_EQ(ui.records().size(), 1);
    EXPECT_EQ(ui.records().first().title, QStringLiteral("CFC提示"));
    EXPECT_EQ(ui.records().first().text, QStringLiteral("元件数目已达上限！"));
}

// An id already in the map is refused: the stored element is neither
// replaced nor lost; the edit guard refuses silently.
TEST_F(Document, AddingIsGuarded)
{
    CCFCComment* first = cfctest::addComment(pou, QStringLiteral("one"), 0, 0);
    ASSERT_NE(first, nullptr);
    auto* twin = new CCFCComment;
    twin->SetID(first->GetID());
    EXPECT_FALSE(pou->AddElementToMap(twin, -1));
    // A refused element stays with the caller, who has to free it; the map holds only what it
    // accepted.
    delete twin;
    EXPECT_EQ(pou->GetCFCElementByID(first->GetID()), first);
    EXPECT_EQ(pou->DrawList().size(), 1);

    auto* other = new CCFCComment;
    other->InitNew(pou);
    // The same element is offered under each guard and accepted once both are lifted, which shows
    // that the state of the POU refused it and not the element.
    pou->SetPOUReadOnlyOrRW(1);
    EXPECT_FALSE(pou->AddElementToMap(other, -1));
    pou->SetPOUReadOnlyOrRW(0);
    CAppGlobalFunc::SetOnLineIdleFlag(0);
    EXPECT_FALSE(pou->AddElementToMap(other, -1));
    // The flag is global and outlives this POU: left at 0 it would refuse the edits of later tests
    // too.
    CAppGlobalFunc::SetOnLineIdleFlag(1);
    EXPECT_TRUE(pou->AddElementToMap(other, -1));
}

TEST_F(Document, DrawListPositionsAndRemoval)
{
    QList<CCFCElement*> added;
    for (int i = 0; i < 5; ++i)
        added << cfctest::addComment(pou, QString::number(i), 0, 40 * i);
    // List indexes count from 1, unlike positions in the drawing list, which count from 0.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(added[i]->GetListIndex(), i + 1);

    auto* front = new CCFCComment;
    front->InitNew(pou);
    ASSERT_TRUE(pou->AddElementToMap(front, 0));
    EXPECT_EQ(pou->DrawList().first(), front);
    auto* lost = new CCFCComment;
    lost->InitNew(pou);
    // A place beyond the end still succeeds: the element is in the map but not in the drawing
    // list, so its index is -1 until FillDrawElementList appends it.
    ASSERT_TRUE(pou->AddElementToMap(lost, 99));
    EXPECT_EQ(pou->GetIndexOfCFCElementInDrawList(lost), -1);
    pou->FillDrawElementList();
    EXPECT_EQ(pou->GetIndexOfCFCElementInDrawList(lost), pou->DrawList().size() - 1);

    // Removing the element with list index 3 closes the gap.
    EXPECT_EQ(pou->RemoveElementFromMap(added[2]), added[2]);
    QList<int> indexes;
    for (CCFCElement* e : pou->DrawList())
        indexes << e->GetListIndex();
    // Seven elements less one leave the numbers 1 to 6; they are sorted because the check is for
    // gaps, not for the order of drawing.
    std::sort(indexes.begin(), indexes.end());
    EXPECT_EQ(indexes, (QList<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(pou->GetCFCElementByID(added[2]->GetID()), nullptr);
    // A selected element leaves the selection with the map.
    added[3]->SelectByClick(added[3]->GetBodyRect().center().x(), added[3]->GetBodyRect().center().y(), pou);
    ASSERT_EQ(pou->GetSingleSelectElement(), added[3]);
    pou->RemoveElementFromMap(added[3]);
    EXPECT_EQ(pou->GetSingleSelectElement(), nullptr);
    // RemoveElementFromMap hands the element back without freeing it, so both are deleted here,
    // after the last checks that read them.
    delete added[2];
    delete added[3];
    pou->RemoveAllSelect();
}

TEST_F(Document, GridWidthAndGridPoints)
{
    // Rounded to the nearest whole number, a half upwards: 20.5 gives 21, and 19.999 gives 20
    // where cutting off would give 19.
    const struct {
        double computed;
        int grid;
    } widths[] = {{20.0, 20}, {20.49, 20}, {20.5, 21}, {40.0, 40}, {19.999, 20}};
    for (const auto& w : widths)
        EXPECT_EQ(CCFCPOU::GridWidthOf(w.computed), w.grid) << w.computed;

    pou->SetCFCViewCurrentRatio(2.0f);
    pou->SetGridWidth();
    EXPECT_EQ(pou->GetGridWidth(), 40);
    // SetGridWidth takes the width from the current ratio, so the ratio is set first; the points
    // below rely on the width being 20 again.
    pou->SetCFCViewCurrentRatio(1.0f);
    pou->SetGridWidth();
    EXPECT_EQ(pou->GetGridWidth(), 20);
    EXPECT_EQ(pou->GetPinLineOffset(), 1);

    // Coordinates are cut towards zero, not downwards: 45 becomes 40, but -25 becomes -20 and -5
    // becomes 0.
    const struct {
        QPoint in, out;
    } points[] = {{{45, 67}, {40, 60}}, {{-5, 7}, {0, 0}}, {{20, 40}, {20, 40}}, {{-25, -41}, {-20, -40}}};
    for (const auto& p : points)
        EXPECT_EQ(pou->CalcGridTopLeftPoint(p.in), p.out) << p.in.x() << "," << p.in.y();
}

TEST_F(Document, PaperAndTheSheetOnTheGrid)
{
    // The dpi is global; it is kept here and put back at the end, since the sizes below hold for
    // 96 only.
    const double dpi = CAppGlobalFunc::GetOSDpi();
    CAppGlobalFunc::SetOSDpi(96);
    const struct {
        const char* paper;
        // Landscape sizes with the fraction cut off: A4 is 297 mm wide, 297 / 25.4 * 96 = 1122.5,
        // so 1122.
        int width, height;
    } papers[] = {{"a4", 1122, 793}, {"A3", 1587, 1122}, {"B5", 971, 687}, {"A0", 4493, 3178}};
    for (const auto& p : papers) {
        pou->SetPagesize(QString::fromLatin1(p.paper));
        EXPECT_EQ(pou->GetViewWidth(), p.width) << p.paper;
        EXPECT_EQ(pou->GetViewHeight(), p.height) << p.paper;
        // The sheet is cut to whole grid cells of 20: 1122 by 793 becomes 1120 by 780.
        EXPECT_EQ(pou->GetViewSizeOnlyWithGrid(), QSize(p.width - p.width % 20, p.height - p.height % 20));
        // The name comes back in the letter case it was given, although the size is found for "a4"
        // as well as for "A3".
        EXPECT_EQ(pou->GetXMLPaperSize(), QString::fromLatin1(p.paper));
    }
    // An unknown paper leaves the sheet as it was.
    pou->AdjustCFCViewToPage(QStringLiteral("Letter"));
    // This is the width of A0, the last row above; another last row would change the number.
    EXPECT_EQ(pou->GetViewWidth(), 4493);
    CAppGlobalFunc::SetOSDpi(dpi);
}

TEST_F(Document, ColourRoles)
{
    // Roles may share a colour, as 1 and 7 do; 0, 18 and 255 give opaque black.
    const struct {
        int role;
        QColor colour;
    } fixed[] = {{1, QColor(0, 200, 200)},   {7, QColor(0, 200, 200)},     {2, QColor(100, 100, 100)},
                 {3, QColor(0, 255, 255)},   {8, QColor(255, 100, 255)},   {9, QColor(128, 128, 128)},
                 {13, QColor(255, 255, 255)}, {14, QColor(4, 108, 31)},    {16, QColor(127, 127, 127)},
                 {0, QColor(0, 0, 0)},       {18, QColor(0, 0, 0)},        {255, QColor(0, 0, 0)}};
    for (const auto& f : fixed) {
        EXPECT_EQ(pou->GetCFCColor(quint8(f.role)), f.colour) << f.role;
        EXPECT_EQ(pou->GetCFCColor(quint8(f.role)).alpha(), 255);
    }
    // These four roles follow the user's options, so they are compared with the options and not
    // with fixed values.
    EXPECT_EQ(pou->GetCFCColor(4), COptionsInfo::GetClrKeyWord());
    EXPECT_EQ(pou->GetCFCColor(5), COptionsInfo::GetClrElementBground());
    EXPECT_EQ(pou->GetCFCColor(6), COptionsInfo::GetClrHighLight());
    EXPECT_EQ(pou->GetCFCColor(12), COptionsInfo::GetClrEnergyStream());
}

TEST_F(Document, SelectionStates)
{
    CCFCComment* a = cfctest::addComment(pou, QStringLiteral("a"), 0, 0);
    CCFCComment* b = cfctest::addComment(pou, QStringLiteral("b"), 0, 40);
    CCFCInput* in = cfctest::addInput(pou, QStringLiteral("A"), 100, 100);
    EXPECT_EQ(pou->GetSelectState(), 0);
    ASSERT_TRUE(a->SelectByClick(a->GetBodyRect().center().x(), a->GetBodyRect().center().y(), pou));
    EXPECT_EQ(pou->GetSelectState(), 1);
    EXPECT_EQ(pou->GetSingleSelectElement(), a);
    EXPECT_EQ(a->zValue(), 10);
    // A second click adds to the selection instead of replacing it: the state becomes 2 and there
    // is no single selected element any more.
    ASSERT_TRUE(b->SelectByClick(b->GetBodyRect().center().x(), b->GetBodyRect().center().y(), pou));
    EXPECT_EQ(pou->GetSelectState(), 2);
    EXPECT_EQ(pou->GetSingleSelectElement(), nullptr);
    pou->RemoveCFCElementFromSelectMap(a);
    pou->RemoveCFCElementFromSelectMap(b);
    // Emptied one element at a time, the selection ends at -1, while RemoveAllSelect gives 0; a
    // test for an empty selection has to allow for both.
    EXPECT_EQ(pou->GetSelectState(), -1);
    EXPECT_EQ(a->zValue(), 0);
    const QPointF pin = in->GetOutputPin(0)->GetPinRect().center();
    // A hit on the pin selects the pin and not its element, which is state 3.
    ASSERT_TRUE(in->SelectByClick(pin.x(), pin.y(), pou));
    EXPECT_EQ(pou->GetSelectState(), 3);
    EXPECT_TRUE(in->GetOutputPin(0)->IsSelected());
    pou->RemoveAllSelect();
    EXPECT_EQ(pou->GetSelectState(), 0);
    // The pin carries its own selected flag, which RemoveAllSelect has to clear along with the
    // state.
    EXPECT_FALSE(in->GetOutputPin(0)->IsSelected());
}
