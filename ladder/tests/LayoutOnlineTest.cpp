// Layout in layout units u, the page of a paper type, the cell counts, the
// online power flow and the drawing of a body offline and online.
//
// The screen scale and the printer resolution are pinned, so sizes are
// stated in u of the pinned font.

#include "LDViewTestSupport.h"
#include "LDTestSupport.h"

#include <ladder/CLDView.h>
#include <ladder/LDHelpers.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CStation.h>
#include <projdata/CTrgCfgInfo.h>
#include <sharedinfo/CGlobalFunc.h>
#include <testsupport/Screenshot.h>

#include <gtest/gtest.h>

#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QGraphicsView>
#include <QTest>

#include <climits>

namespace {

QList<CLDElement*> ofKind(const CLDPOU* pou, int kind)
{
    QList<CLDElement*> found;
    for (CLDElement* e : pou->Elements())
        if (e->GetKind() == kind && !e->IsDetached())
            found << e;
    return found;
}

int networkID(const CLDPOU* pou, int index)
{
    return pou->Root()->GetChildID(index);
}

struct Layout : ::testing::Test {
    QByteArray savedScale = qgetenv("VP_SCREEN_SCALE");
    QByteArray savedDpi = qgetenv("VP_PRINTER_DPI");
    std::unique_ptr<vp::test::ProjectBuilder> project;
    CLDPOU* pou = nullptr;
    int u = 0;

    void SetUp() override
    {
        qputenv("VP_SCREEN_SCALE", "1");
        qputenv("VP_PRINTER_DPI", "600");
        CGlobalFunc::ReleasePrinterInstance();
        // A screen of 600 dpi: the page is laid out at it.
        CGlobalFunc::SetSysDPIInfo(600, 600);
        pou = ldtest::renewProject(project);
        ASSERT_TRUE(project->ok()) << project->errors().join('\n').toStdString();
        ASSERT_NE(pou, nullptr);
        u = pou->LDLayoutUnit();
        ASSERT_GE(u, 2);
        ASSERT_EQ(u % 2, 0);
    }
    void TearDown() override
    {
        CAppGlobalFunc::SetOnlineProjectFlag(0);
        project.reset();
        CGlobalFunc::ReleasePrinterInstance();
        CGlobalFunc::SetSysDPIInfo(96, 96);
        restore("VP_SCREEN_SCALE", savedScale);
        restore("VP_PRINTER_DPI", savedDpi);
    }
    static void restore(const char* name, const QByteArray& value)
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    void body(const QStringList& lines)
    {
        QString error;
        ASSERT_TRUE(ldtest::buildBody(pou, lines, &error)) << error.toStdString();
    }
    void layout()
    {
        ASSERT_TRUE(pou->CalcElementSize());
        ASSERT_TRUE(pou->CalcElementPosition(5, 5));
    }
};

TEST_F(Layout, AnEmptyNetworkHoldsTheThirtyUnitAssignNode)
{
    layout();
    const CLDElement* network = pou->GetElement(2);
    const CLDElement* assign = pou->GetElement(3);
    ASSERT_NE(network, nullptr);
    ASSERT_NE(assign, nullptr);
    EXPECT_EQ(assign->GetRect().width(), 30 * u);
    EXPECT_EQ(assign->GetRect().height(), 5 * u);
    EXPECT_EQ(assign->GetAbove(), 3 * u);
    // No label, no comment: the rung starts 6 below the network's top.
    EXPECT_EQ(assign->GetRect().top(), network->GetRect().top() + 6);
    EXPECT_EQ(network->GetRect().height(), 5 * u + u / 3 + 8);
}

TEST_F(Layout, ContactsSeriesAndParallelNodes)
{
    body({"A B => Y", "(A | B) => Z"});
    layout();
    const QList<CLDElement*> contacts = ofKind(pou, LDContact);
    ASSERT_EQ(contacts.size(), 4);
    for (const CLDElement* c : contacts)
        EXPECT_GE(c->GetRect().width(), 5 * u);

    // The series node: the widths add up, the power lines coincide.
    const QList<CLDElement*> series = ofKind(pou, LDAnd);
    ASSERT_FALSE(series.isEmpty());
    const CLDElement* and0 = series.first();
    ASSERT_EQ(and0->ChildCount(), 2);
    const CLDElement* a = pou->GetElement(and0->GetChildID(0));
    const CLDElement* b = pou->GetElement(and0->GetChildID(1));
    EXPECT_EQ(and0->GetRect().width(), a->GetRect().width() + b->GetRect().width());
    EXPECT_EQ(and0->GetRect().height(), and0->GetAbove() + and0->GetBelow());
    EXPECT_EQ(a->PowerLine(), and0->PowerLine());
    EXPECT_EQ(b->PowerLine(), and0->PowerLine());
    EXPECT_EQ(b->GetRect().left(), a->GetRect().right());

    // The parallel node of two equal branches: as wide as one, twice as high.
    const QList<CLDElement*> parallel = ofKind(pou, LDOr);
    ASSERT_EQ(parallel.size(), 1);
    const CLDElement* orNode = parallel.first();
    ASSERT_EQ(orNode->ChildCount(), 2);
    const CLDElement* first = pou->GetElement(orNode->GetChildID(0));
    const CLDElement* second = pou->GetElement(orNode->GetChildID(1));
    const int w = int(first->GetRect().width());
    const int above = first->GetAbove();
    const int below = first->GetBelow();
    ASSERT_EQ(int(second->GetRect().width()), w);
    EXPECT_EQ(orNode->GetRect().width(), w);
    EXPECT_EQ(orNode->GetRect().height(), 2 * (above + below));
    EXPECT_EQ(orNode->GetAbove(), above);
    EXPECT_EQ(orNode->GetBelow(), below + above + below);
    EXPECT_EQ(first->GetRect().left(), orNode->GetRect().left());
    EXPECT_EQ(second->GetRect().left(), orNode->GetRect().left());
    EXPECT_EQ(second->GetRect().top(), orNode->GetRect().top() + above + below);
}

TEST_F(Layout, TheRootStacksItsNetworksEightApart)
{
    body({"A => Y", "START: (A | B | C) => Z", "D => JMP:start"});
    layout();
    const CLDElement* root = pou->Root();
    ASSERT_EQ(root->ChildCount(), 3);
    int expected = 8;
    for (int id : root->Children())
        expected += int(pou->GetElement(id)->GetRect().height()) + 8;
    EXPECT_EQ(root->GetRect().height(), expected);
    // A label makes its network taller than an unlabelled one of the same rung.
    EXPECT_GT(pou->GetElement(networkID(pou, 1))->GetRect().height(),
              pou->GetElement(networkID(pou, 0))->GetRect().height());
}

TEST_F(Layout, ThePageFollowsThePaperTypeAtTheScreenResolution)
{
    pou->SetPagesize(QStringLiteral("A4"));
    EXPECT_EQ(pou->GetPaperType(), QStringLiteral("A4"));
    EXPECT_EQ(pou->GetPaperSize(), QSize(4960, 7015));
    EXPECT_EQ(pou->GetViewSize(), QSize(4960, 7015));
    // Nothing named: nothing changes.
    pou->SetPagesize(QString());
    EXPECT_EQ(pou->GetPaperType(), QStringLiteral("A4"));
    EXPECT_EQ(pou->GetViewSize(), QSize(4960, 7015));
    // Any case names the paper.
    pou->SetPagesize(QStringLiteral("a3"));
    EXPECT_EQ(pou->GetPaperSize(), QSize(int(297 / 25.4 * 600), int(420 / 25.4 * 600)));

    // Whatever the printer, the start-up lays pages out at the screen's
    // resolution: an A4 page at 96 dpi.
    for (const char* printer : {"300", "1200", "96"}) {
        qputenv("VP_PRINTER_DPI", printer);
        CGlobalFunc::ReleasePrinterInstance();
        ASSERT_NE(CGlobalFunc::GetPrinterInstance(), nullptr);
        CGlobalFunc::ApplyScreenDpi();
        pou->SetPagesize(QStringLiteral("A4"));
        EXPECT_EQ(pou->GetPaperSize(), QSize(793, 1122)) << printer;
    }
}

// Every element's rectangle and the title's after a layout pass.
QMap<int, QRectF> layoutRects(const CLDPOU* pou)
{
    QMap<int, QRectF> rects;
    rects.insert(0, pou->GetTitleRect());
    for (auto it = pou->Elements().cbegin(); it != pou->Elements().cend(); ++it)
        if (!it.value()->IsDetached())
            rects.insert(it.key(), it.value()->GetRect());
    return rects;
}

// Measured text sizes are kept between passes: a pass after the screen
// scale or the font changed must measure anew, and kept sizes must equal
// fresh ones (a font changed and set back starts the kept sizes afresh).
TEST_F(Layout, KeptTextSizesFollowTheScreenScaleAndTheFont)
{
    const QFont savedFont = CLDView::m_Font;
    body({"A_RATHER_LONG_OPERAND_NAME B => Y", "LOOP: (C | D) => Z, JMP:loop"});
    layout();
    const QMap<int, QRectF> first = layoutRects(pou);
    const QString text = QStringLiteral("A_RATHER_LONG_OPERAND_NAME");
    const QSize atOne = MeasureTextRect(text, -2, u, 0);

    // The font carries the screen scale (see the next test): measured anew
    // at another scale, the same font gives the same sizes.
    qputenv("VP_SCREEN_SCALE", "2");
    layout();
    EXPECT_EQ(layoutRects(pou), first);
    EXPECT_EQ(MeasureTextRect(text, -2, u, 0), atOne);
    EXPECT_EQ(pou->LDLayoutUnit(), LDFontLayoutUnit());
    EXPECT_EQ(pou->LDLayoutUnit(), u);

    qputenv("VP_SCREEN_SCALE", "1");
    layout();
    EXPECT_EQ(layoutRects(pou), first);
    EXPECT_EQ(MeasureTextRect(text, -2, u, 0), atOne);

    CLDView::m_Font.setPointSize(savedFont.pointSize() * 2);
    layout();
    EXPECT_GT(MeasureTextRect(text, -2, u, 0).width(), atOne.width());
    EXPECT_GT(pou->Root()->GetRect().width(), first.value(pou->Root()->GetID()).width());

    CLDView::m_Font.setPointSize(savedFont.pointSize());
    layout();
    EXPECT_EQ(layoutRects(pou), first);
    EXPECT_EQ(MeasureTextRect(text, -2, u, 0), atOne);
    CLDView::m_Font = savedFont;
}

// The workbench gives the view font at the screen's size (its size times the
// screen scale), so the LD font already carries the scale: a text's
// rectangle holds the text as it is drawn with that font, and the layout
// unit is that font's line height, at every scale. The layout unit grows
// once with the scale, not twice.
TEST_F(Layout, TextRectanglesHoldTheTextAsDrawnAtEveryScreenScale)
{
    const QFont savedFont = CLDView::m_Font;
    const tagFont savedView = CAppGlobalFunc::GetViewFont();
    body({"A_RATHER_LONG_OPERAND_NAME B => Y"});
    const QString text = QStringLiteral("A_RATHER_LONG_OPERAND_NAME");
    QMap<int, int> unitAt;
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        qputenv("VP_SCREEN_SCALE", QByteArray::number(scale));
        tagFont view = savedView;
        view.face = QStringLiteral("Arial");
        view.size = 15 * scale;
        CAppGlobalFunc::SetViewFont(view);
        pou->SetLDOptionInfo();
        pou->SetLayoutUnit(CLDPOU::ComputeLayoutUnit());
        layout();
        const QFontMetricsF drawn(CLDView::m_Font);
        const qreal width = drawn.boundingRect(QRectF(0, 0, 0, 0), Qt::AlignCenter, text).width();
        EXPECT_NEAR(MeasureTextRect(text, -2, pou->LDLayoutUnit(), 0).width() - 4, width, 1);
        const qreal title = drawn.boundingRect(QRectF(0, 0, 0, 0), Qt::AlignCenter, pou->TitleText()).width();
        EXPECT_NEAR(pou->GetTitleRect().width() - 4, title, 1);
        int line = QFontMetrics(CLDView::m_Font).height();
        line += line % 2;
        EXPECT_EQ(pou->LDLayoutUnit(), line);
        unitAt[scale] = pou->LDLayoutUnit();
    }
    EXPECT_NEAR(unitAt[2], 2 * unitAt[1], 4);
    CAppGlobalFunc::SetViewFont(savedView);
    CLDView::m_Font = savedFont;
}

// A zoom gives the LD font the view font's size times the zoom, rounded to
// the nearest point with halves away from zero, from the zoom it is given
// (the options' ratio stays as it is).
TEST_F(Layout, AZoomRoundsThePointSizeOfItsOwnRatio)
{
    const QFont savedFont = CLDView::m_Font;
    const tagFont savedView = CAppGlobalFunc::GetViewFont();
    const struct {
        int size;
        float zoom;
        int points;
    } rows[] = {
        {9, 1.1f, 10}, {10, 1.25f, 13}, {-9, 1.1f, 10}, {9, 1.0f, 9}, {9, 0.95f, 9}, {10, 0.85f, 9}, {15, 0.2f, 3},
    };
    for (const auto& r : rows) {
        tagFont font = savedView;
        font.size = r.size;
        CAppGlobalFunc::SetViewFont(font);
        pou->LDViewZoom(r.zoom);
        EXPECT_EQ(CLDView::m_Font.pointSize(), r.points) << r.size << " x " << r.zoom;
    }
    CAppGlobalFunc::SetViewFont(savedView);
    CLDView::m_Font = savedFont;
}

// Online a text that shrinks by less than a layout unit keeps its place, so
// changing values do not make the drawing jump; a zoom re-layout measures it
// anew.
TEST_F(Layout, OnlineSteadinessIsLeftOutOfAZoomRelayout)
{
    const QString text = QStringLiteral("VALUE");
    const QSize measured = MeasureTextRect(text, -2, u, 0);
    const QRectF wider(0, 0, measured.width() + u / 2, measured.height() + 3);
    CAppGlobalFunc::SetOnlineProjectFlag(1);
    QRectF r = wider;
    pou->RectForText(r, text, -2, u, 0, true);
    EXPECT_EQ(r, wider);
    pou->SetZoomRelayout(true);
    r = wider;
    pou->RectForText(r, text, -2, u, 0, true);
    pou->SetZoomRelayout(false);
    EXPECT_EQ(r, QRectF(0, 0, measured.width(), measured.height()));
}

// The lead-in wire of a jump or return runs to its symbol; negated, it
// stops max(u/3, 2) short and the circle drawn from its end fills the gap.
TEST_F(Layout, ANegatedJumpOrReturnEndsItsWireShortOfTheSymbol)
{
    const struct {
        const char* rung;
        int kind;
        bool negated;
    } rows[] = {
        {"A => JMP:L1", LDJump, false},
        {"A => /JMP:L1", LDJump, true},
        {"A => RET", LDReturn, false},
        {"A => /RET", LDReturn, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.rung);
        pou = ldtest::renewProject(project);
        body({row.rung, "L1: B => Y"});
        layout();
        CLDElement* e = nullptr;
        for (CLDElement* c : pou->Elements())
            if (c->GetKind() == row.kind && !c->IsDetached())
                e = c;
        ASSERT_NE(e, nullptr);
        const int x = int(e->GetRect().left());
        const int gap = row.negated ? qMax(u / 3, 2) : 0;
        const LDLineSegment& wire = e->Lines().first();
        EXPECT_EQ(int(wire.link), 0);
        EXPECT_EQ(wire.x1, x);
        EXPECT_EQ(wire.x2, x + u - gap);
        // The symbol begins at x + u: the back of the jump's arrow, the tip
        // of the return's left arrow head.
        int symbolLeft = INT_MAX;
        for (const LDLineSegment& l : e->Lines())
            if (l.link == -1)
                symbolLeft = qMin(symbolLeft, qMin(l.x1, l.x2));
        EXPECT_EQ(symbolLeft, x + u);
        // The circle's box from the wire's end is 2 * (k/2) wide (k the gap).
        if (row.negated)
            EXPECT_LE(symbolLeft - (wire.x2 + 2 * (gap / 2)), 1);
    }
}

// A selected coil keeps its kind letters in the inverse of the highlight
// colour; a negated jump keeps its circle in black, a negated return in the
// inverse of the highlight colour.
TEST_F(Layout, HighlightsKeepLettersAndNegationCircles)
{
    body({"A => S:Y", "B => /JMP:L1", "A => /RET", "L1: A => Y"});
    layout();
    const QColor yellow(255, 255, 0);
    const QRectF root = pou->Root()->GetRect();
    auto highlight = [&](CLDElement* e) {
        QImage image(int(root.right()) + 10, int(root.bottom()) + 10, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        EXPECT_TRUE(e->PaintHighlight(&painter, pou, yellow));
        return image;
    };
    // Pixels in r that are neither white nor the highlight colour and that
    // match the test.
    auto count = [](const QImage& image, const QRect& r, auto test) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (image.rect().contains(x, y) && test(QColor(image.pixel(x, y))))
                    ++n;
        return n;
    };
    auto bluish = [](const QColor& c) { return c.blue() > 160 && c.red() < 100 && c.green() < 100; };
    auto dark = [](const QColor& c) { return c.red() < 100 && c.green() < 100 && c.blue() < 100; };

    auto* coil = qobject_cast<CLDOutput*>(ldtest::findElement(pou, LDOutput, QStringLiteral("Y")));
    ASSERT_NE(coil, nullptr);
    const QImage coilImage = highlight(coil);
    EXPECT_GT(count(coilImage, coil->GetSymbolRect().toAlignedRect(), bluish), 0);

    // The circle sits right of the lead-in wire's end, above and below it.
    auto circleRows = [&](CLDElement* e) {
        const int k = qMax(u / 3, 2);
        for (const LDLineSegment& l : e->Lines())
            if (l.link == 0)
                return QRect(l.x2 + 1, l.y2 - k / 2 - 1, qMax(k - 2, 1), qMax(k / 2 - 1, 1));
        return QRect();
    };
    CLDElement* jump = nullptr;
    CLDElement* ret = nullptr;
    for (CLDElement* e : pou->Elements()) {
        if (e->GetKind() == LDJump)
            jump = e;
        if (e->GetKind() == LDReturn)
            ret = e;
    }
    ASSERT_NE(jump, nullptr);
    ASSERT_NE(ret, nullptr);
    ASSERT_FALSE(circleRows(jump).isEmpty());
    EXPECT_GT(count(highlight(jump), circleRows(jump), dark), 0);
    EXPECT_GT(count(highlight(ret), circleRows(ret), bluish), 0);
}

// A pass reads the screen scale once; a scale pinned during it counts from
// the next pass on.
TEST_F(Layout, APassHoldsTheScreenScaleItStartedWith)
{
    {
        const LDLayoutPass pass;
        EXPECT_EQ(LDScreenScale(), 1.0);
        qputenv("VP_SCREEN_SCALE", "2");
        {
            const LDLayoutPass inner;
            EXPECT_EQ(LDScreenScale(), 1.0);
        }
        EXPECT_EQ(LDScreenScale(), 1.0);
    }
    EXPECT_EQ(LDScreenScale(), 2.0);
}

TEST_F(Layout, CellCountsAcrossAndDown)
{
    struct Row {
        QString rung;
        int across;
        int down;
    };
    const QList<Row> rows = {
        {QStringLiteral("A B C D E => Y"), 6, 1},
        {QStringLiteral("((A | B) C | D | E) => Y"), 3, 4},
        {QStringLiteral("A => Y, Z"), 3, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rung.toStdString());
        pou = ldtest::renewProject(project);
        body({row.rung});
        layout();
        const int network = networkID(pou, 0);
        EXPECT_EQ(pou->GetMaxHCount(network), row.across);
        EXPECT_EQ(pou->GetMaxVCount(network), row.down);
    }
}

// --- online power ---------------------------------------------------------------------------------

struct Online : Layout {
    CBaseDB* var(const QString& name)
    {
        CBaseDB* db = nullptr;
        if (!pou->LookupLocalVar(name, db))
            pou->LookupGlobalVar(name, db);
        return db;
    }
    std::unique_ptr<ldtest::OnlineView> online;
    void TearDown() override
    {
        online.reset();
        Layout::TearDown();
    }
    // A project of its own for a row: the view of the last one goes first.
    void renew()
    {
        online.reset();
        pou = ldtest::renewProject(project);
    }
    // The variables valued as the controller reports them, the body shown
    // online and refreshed by the view's online cycle.
    void goOnline(const QMap<QString, QString>& values)
    {
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            CBaseDB* db = var(it.key());
            ASSERT_NE(db, nullptr) << it.key().toStdString();
            db->SetOnlineValue(it.value());
        }
        if (!online)
            online = std::make_unique<ldtest::OnlineView>(pou);
        online->refresh();
    }
    CLDElement* coil(const QString& name)
    {
        for (CLDElement* e : ofKind(pou, LDOutput))
            if (e->GetText() == name)
                return e;
        return nullptr;
    }
};

TEST_F(Online, ContactsPassPowerByTheirOperandsValue)
{
    struct Row {
        QString rung;
        QString value;  // of A; "" no value
        bool contactOut;
    };
    const QList<Row> rows = {
        {QStringLiteral("A => Y"), QStringLiteral("TRUE"), true},
        {QStringLiteral("A => Y"), QStringLiteral("FALSE"), false},
        {QStringLiteral("A => Y"), QString(), false},
        {QStringLiteral("/A => Y"), QStringLiteral("TRUE"), false},
        {QStringLiteral("/A => Y"), QStringLiteral("FALSE"), true},
        // Without a value there is no state to negate.
        {QStringLiteral("/A => Y"), QString(), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE((row.rung + QStringLiteral(" A=") + row.value).toStdString());
        renew();
        body({row.rung});
        goOnline({{QStringLiteral("A"), row.value}});
        const QList<CLDElement*> contacts = ofKind(pou, LDContact);
        ASSERT_EQ(contacts.size(), 1);
        EXPECT_TRUE(contacts.first()->IsPowerIn());
        EXPECT_EQ(contacts.first()->IsPowerOut(), row.contactOut);
        CLDElement* y = coil(QStringLiteral("Y"));
        ASSERT_NE(y, nullptr);
        // A coil passes on what reaches it.
        EXPECT_EQ(y->IsPowerIn(), row.contactOut);
        EXPECT_EQ(y->IsPowerOut(), row.contactOut);
    }
}

TEST_F(Online, CoilsShowTheirVariablesValue)
{
    struct Row {
        QString value;
        bool energised;
    };
    for (const Row& row : {Row{QStringLiteral("TRUE"), true}, Row{QStringLiteral("FALSE"), false},
                           Row{QString(), false}, Row{QStringLiteral("true"), true}}) {
        SCOPED_TRACE(row.value.toStdString());
        renew();
        body({"A => Y", "A => /Z"});
        goOnline({{QStringLiteral("A"), QStringLiteral("TRUE")}, {QStringLiteral("Y"), row.value},
                  {QStringLiteral("Z"), row.value}});
        auto* y = qobject_cast<CLDOutput*>(coil(QStringLiteral("Y")));
        auto* z = qobject_cast<CLDOutput*>(coil(QStringLiteral("Z")));
        ASSERT_TRUE(y && z);
        EXPECT_EQ(y->IsEnergised(pou), row.energised);
        // The negated coil shows its variable as it is.
        EXPECT_EQ(z->IsEnergised(pou), row.energised);
        EXPECT_TRUE(z->IsPowerIn());
    }
}

TEST_F(Online, SeriesAndParallelCombineThePower)
{
    struct Row {
        QString rung;
        QString a, b;
        bool y;
    };
    const QString T = QStringLiteral("TRUE"), F = QStringLiteral("FALSE");
    const QList<Row> rows = {
        {QStringLiteral("A B => Y"), T, T, true},
        {QStringLiteral("A B => Y"), T, F, false},
        {QStringLiteral("A B => Y"), F, T, false},
        {QStringLiteral("(A | B) => Y"), F, T, true},
        {QStringLiteral("(A | B) => Y"), F, F, false},
        {QStringLiteral("(A | B) => Y"), T, QString(), true},
        {QStringLiteral("(A | /B) C => Y"), F, F, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE((row.rung + QStringLiteral(" A=%1 B=%2").arg(row.a, row.b)).toStdString());
        renew();
        body({row.rung});
        goOnline({{QStringLiteral("A"), row.a}, {QStringLiteral("B"), row.b}, {QStringLiteral("C"), F}});
        CLDElement* y = coil(QStringLiteral("Y"));
        ASSERT_NE(y, nullptr);
        EXPECT_EQ(y->IsPowerIn(), row.y);
    }
}

TEST_F(Online, ABodyIsDrawnOfflineAndOnline)
{
    pou->SetComment(QStringLiteral("梯形图示例"));
    body({"START: A (B | /C) => Y, S:L", "(D | E) => [A => R:L ; B => I:%QX0.0]", "/A => JMP:start", "B => RET"});
    {
        CLDView view(pou);
        view.resize(1600, 1200);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        EXPECT_FALSE(vp::test::saveScreenshot(&view, QStringLiteral("ld_body_offline")).isEmpty());
    }

    goOnline({{QStringLiteral("A"), QStringLiteral("TRUE")}, {QStringLiteral("B"), QStringLiteral("FALSE")},
              {QStringLiteral("C"), QStringLiteral("FALSE")}, {QStringLiteral("Y"), QStringLiteral("TRUE")},
              {QStringLiteral("D"), QStringLiteral("TRUE")}});
    ASSERT_TRUE(pou->IsOnLine());
    EXPECT_FALSE(vp::test::saveScreenshot(online->view(), QStringLiteral("ld_body_online")).isEmpty());

    // The power-flow colour appears only online.
    const QImage shown = online->grab();
    online->offline();
    const QImage offline = online->grab();
    const QRgb flow = GetLDColor(12).rgb();
    auto count = [&](const QImage& image) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += (image.pixel(x, y) & 0xFFFFFF) == (flow & 0xFFFFFF);
        return n;
    };
    EXPECT_GT(count(shown), 0);
    EXPECT_EQ(count(offline), 0);
}

}  // namespace

namespace {

// A network whose size pass fails.
class UnsizableNetwork : public CLDNetwork {
public:
    bool CalcSize(CLDPOU*) override { return false; }
};

}  // namespace

// The root's size pass stops at the first network that fails: the networks
// after it keep the size they had (none, here).
TEST_F(Layout, TheRootsSizePassStopsAtAFailingNetwork)
{
    QString error;
    ASSERT_TRUE(ldtest::buildBody(pou, {QStringLiteral("A => Y")}, &error)) << error.toStdString();
    auto* failing = new UnsizableNetwork;
    failing->SetID(pou->GetNewID());
    pou->SetElement(failing);
    pou->Root()->AddChild(failing->GetID(), false);
    ASSERT_TRUE(ldtest::buildBody(pou, {QStringLiteral("B => Z")}, &error)) << error.toStdString();
    pou->CalcRelation();
    ASSERT_EQ(pou->Root()->ChildCount(), 3);
    CLDElement* first = pou->GetElement(networkID(pou, 0));
    CLDElement* last = pou->GetElement(networkID(pou, 2));
    last->SetRect(QRectF());
    EXPECT_FALSE(pou->Root()->CalcSize(pou));
    EXPECT_FALSE(first->GetRect().isEmpty());
    EXPECT_TRUE(last->GetRect().isEmpty());
}
