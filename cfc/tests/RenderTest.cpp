// The sample chart drawn offline in a scene: open pins pink, order badges,
// junction dots; a screenshot for review.
#include "CFCTestSupport.h"

#include <projdata/CAppGlobalFunc.h>
#include <projdata/MonitorRecords.h>
#include <projdata/VpCodes.h>
#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/COptionsInfo.h>
#include <testsupport/ChartImage.h>
#include <testsupport/Screenshot.h>

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

TEST(CfcRender, TheSampleChartOffline)
{
    auto* options = new COptionsInfo;
    options->SetIECShowComment(false);
    CGlobalFunc::SetOptionsInfo(options);
    auto project = cfctest::buildProject();
    CCFCPOU* pou = cfctest::cfcPou(*project, QStringLiteral("Main"));
    cfctest::buildSample(pou);
    // An open input on the function block: drawn pink.
    CCFCBox* fb = nullptr;
    for (CCFCElement* e : pou->Elements())
        if (e->GetElementText() == QLatin1String("FbIo"))
            fb = qobject_cast<CCFCBox*>(e);
    ASSERT_NE(fb, nullptr);
    ASSERT_FALSE(fb->GetInputPinByName(QStringLiteral("Z"))->HasLine());

    const QImage image = vp::test::renderChart(pou, QRect(0, 0, 560, 600));
    EXPECT_EQ(pou->GetCFCScene(), nullptr);
    for (CCFCElement* e : pou->Elements())
        EXPECT_EQ(e->scene(), nullptr);  // the POU still owns its elements
    EXPECT_FALSE(vp::test::saveImage(image, QStringLiteral("cfc_sample_chart")).isEmpty());

    EXPECT_GT(vp::test::countColour(image, QColor(255, 128, 255)), 5);  // the open pin
    EXPECT_GT(vp::test::countColour(image, QColor(128, 128, 128)), 20);  // order badges
    EXPECT_EQ(vp::test::countColour(image, QColor(255, 0, 0)), 0);       // every line found its route
    const QRectF body = fb->GetBodyRect();
    EXPECT_EQ(image.pixelColor(body.topLeft().toPoint() + QPoint(2, body.height() / 2)),
              COptionsInfo::GetClrElementBground());
    // The same chart through a part of the sheet: scene coordinates move.
    const QImage part = vp::test::renderChart(pou, QRect(100, 300, 300, 200));
    EXPECT_EQ(part.size(), QSize(300, 200));
    EXPECT_EQ(part.pixelColor(body.topLeft().toPoint() + QPoint(2 - 100, body.height() / 2 - 300)),
              COptionsInfo::GetClrElementBground());
    project.reset();
    CGlobalFunc::SetOptionsInfo(nullptr);
}

TEST(CfcRender, FramesOfInputsAndOutputs)
{
    // An input is outlined in black, selected or not; an output is framed
    // in the highlight colour while selected, else in black.
    auto* options = new COptionsInfo;
    CGlobalFunc::SetOptionsInfo(options);
    auto project = cfctest::buildProject();
    CCFCPOU* pou = cfctest::cfcPou(*project, QStringLiteral("Main"));
    ASSERT_NE(pou, nullptr);
    const struct {
        const char* what;
        bool output;
        bool selected;
        QColor frame;
    } cases[] = {
        {"input", false, false, Qt::black},
        {"selected input", false, true, Qt::black},
        {"output", true, false, Qt::black},
        {"selected output", true, true, COptionsInfo::GetClrHighLight()},
    };
    ASSERT_NE(COptionsInfo::GetClrHighLight(), QColor(Qt::black));
    QList<CCFCElement*> elements;
    int y = 40;
    for (const auto& c : cases) {
        CCFCElement* e = c.output ? static_cast<CCFCElement*>(cfctest::addOutput(pou, QStringLiteral("A"), 300, y))
                                  : cfctest::addInput(pou, QStringLiteral("A"), 60, y);
        e->SetSelected(c.selected);
        elements << e;
        y += 100;
    }
    const QImage image = vp::test::renderChart(pou, QRect(0, 0, 600, 500));
    for (int i = 0; i < elements.size(); ++i) {
        const QRectF body = elements[i]->GetBodyRect();
        const QPoint top(int(body.center().x()), int(body.top()));
        EXPECT_EQ(image.pixelColor(top), cases[i].frame) << cases[i].what;
    }
    project.reset();
    CGlobalFunc::SetOptionsInfo(nullptr);
}

TEST(CfcRender, AJumpShowsItsArrowHeadOnlineToo)
{
    // The arrow head between pin and body belongs to the jump's drawing
    // offline and online alike; online the painter's pen and brush are
    // given back afterwards.
    auto* options = new COptionsInfo;
    CGlobalFunc::SetOptionsInfo(options);
    auto project = cfctest::buildProject();
    CCFCPOU* pou = cfctest::cfcPou(*project, QStringLiteral("Main"));
    CCFCJump* jump = cfctest::addJump(pou, QStringLiteral("L1"), 100, 100);
    ASSERT_NE(jump, nullptr);
    const int t = pou->GetGridWidth();
    const QPoint arrow(100 + t, 100 + 3);  // on the head's back edge, above the pin's stroke
    for (bool online : {false, true}) {
        QImage image(400, 300, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        const QPen pen(QColor(10, 20, 30), 3);
        const QBrush brush(QColor(40, 50, 60));
        painter.setPen(pen);
        painter.setBrush(brush);
        if (online)
            jump->DrawOnLine(&painter, pou);
        else
            jump->DrawOffLine(&painter, pou);
        EXPECT_EQ(painter.pen(), pen) << online;
        EXPECT_EQ(painter.brush(), brush) << online;
        painter.end();
        EXPECT_EQ(image.pixelColor(arrow), QColor(Qt::black)) << online;
    }
    project.reset();
    CGlobalFunc::SetOptionsInfo(nullptr);
}

TEST(CfcRender, OnlineTruthOfAnArrayElementAndTheTextsOfAFunction)
{
    // Online, an input or output whose text is an array element without a
    // variable of its own counts as TRUE by its array monitor record: the
    // input's body is filled, the output framed in the energy colour. In a
    // function (nothing of it is monitored) an input naming a variable
    // shows no text.
    auto* options = new COptionsInfo;
    CGlobalFunc::SetOptionsInfo(options);
    vp::test::ProjectBuilder project;
    project.pou(QStringLiteral("PROGRAM P VAR ARR : ARRAY[0..3] OF BOOL; I : INT; END_VAR"), QString(), vp::PouLang::CFC)
        .pou(QStringLiteral("FUNCTION F : INT VAR_INPUT XYZ : INT; END_VAR"), QString(), vp::PouLang::CFC);
    ASSERT_TRUE(project.ok()) << project.errors().join('\n').toStdString();
    CCFCPOU* p = cfctest::cfcPou(project, QStringLiteral("P"));
    CCFCPOU* f = cfctest::cfcPou(project, QStringLiteral("F"));
    CCFCInput* in = cfctest::addInput(p, QStringLiteral("ARR[I]"), 200, 60);
    CCFCOutput* out = cfctest::addOutput(p, QStringLiteral("ARR[I]"), 300, 160);
    in->RecognizeElementText(p);
    out->RecognizeElementText(p);
    ASSERT_EQ(in->GetOnLineVar(p), nullptr);
    p->AddArrayMonitorInfo(in->GetElementText(), nullptr, in->GetTextInfo());
    CArrayMonitorInfo* record = in->GetArrayMonitorInfo(p);
    ASSERT_NE(record, nullptr);
    record->SetOnlineValue(QStringLiteral("TRUE"));
    const QColor energy = p->GetCFCColor(12);
    ASSERT_NE(energy, COptionsInfo::GetClrElementBground());

    CCFCInput* x = cfctest::addInput(f, QStringLiteral("XYZ"), 200, 60);
    x->RecognizeElementText(f);
    ASSERT_NE(x->GetOnLineVar(f), nullptr);

    QImage image(500, 300, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QImage function(500, 300, QImage::Format_ARGB32);
    function.fill(Qt::white);
    {
        QPainter painter(&image);
        for (CCFCElement* e : {static_cast<CCFCElement*>(in), static_cast<CCFCElement*>(out)}) {
            e->LayoutOnLine(p);
            e->DrawOnLine(&painter, p);
        }
        QPainter inFunction(&function);
        x->LayoutOnLine(f);
        x->DrawOnLine(&inFunction, f);
    }
    const QRectF inBody = in->GetBodyRect();
    EXPECT_EQ(image.pixelColor(inBody.topLeft().toPoint() + QPoint(3, 3)), energy);
    const QRectF outBody = out->GetBodyRect();
    EXPECT_EQ(image.pixelColor(QPoint(int(outBody.center().x()), int(outBody.top()))), energy);
    // Inside the frame only: the text rectangle may reach past the body,
    // over the output pin's stroke, where the face is wider.
    const QRect text = x->GetTextRect().toRect().intersected(x->GetBodyRect().toRect()).adjusted(1, 1, -1, -1);
    ASSERT_FALSE(text.isEmpty());
    int dark = 0;
    for (int py = text.top(); py <= text.bottom(); ++py)
        for (int px = text.left(); px <= text.right(); ++px)
            dark += function.pixelColor(px, py).lightness() < 160 ? 1 : 0;
    EXPECT_EQ(dark, 0);
    p->DestroyInvisibleList();
    p->ResetOnlineRefVar();
    CGlobalFunc::SetOptionsInfo(nullptr);
}


namespace {

// A program P with `vars` in a project of its own, drawn with options of
// its own; offline again and without the options when it goes.
struct ProgramChart {
    explicit ProgramChart(const char* vars) : options(new COptionsInfo)
    {
        CGlobalFunc::SetOptionsInfo(options);
        project.pou(QStringLiteral("PROGRAM P VAR %1 END_VAR").arg(QLatin1String(vars)), QString(), vp::PouLang::CFC);
        pou = cfctest::cfcPou(project, QStringLiteral("P"));
    }
    ~ProgramChart()
    {
        CAppGlobalFunc::SetOnlineProjectFlag(false);
        CGlobalFunc::SetOptionsInfo(nullptr);
    }
    // Online as the online layer leaves a compiled, saved chart.
    void goOnline(bool online)
    {
        pou->SetPOUChanged(false);
        CAppGlobalFunc::SetOnlineProjectFlag(online);
    }
    COptionsInfo* options;
    vp::test::ProjectBuilder project;
    CCFCPOU* pou = nullptr;
};

}  // namespace

TEST(CfcRender, ATruthConstantLightsTheTruthValueItFeedsOnline)
{
    // Online, the constant 1 (a ZO) fed into an AND is TRUE at that input,
    // repaint after repaint; with its pin negated it is FALSE, and stays so.
    ProgramChart chart("Y : BOOL;");
    ASSERT_TRUE(chart.project.ok()) << chart.project.errors().join('\n').toStdString();
    CCFCPOU* p = chart.pou;
    CCFCInput* one = cfctest::addInput(p, QStringLiteral("1"), 160, 60);
    CCFCInput* truth = cfctest::addInput(p, QStringLiteral("TRUE"), 160, 140);
    CCFCBox* box = cfctest::addBox(p, QStringLiteral("AND"), 260, 40);
    CCFCOutput* y = cfctest::addOutput(p, QStringLiteral("Y"), 420, 60);
    CCFCLine* line = cfctest::link(p, one->GetOutputPin(0), box->GetInputPin(1));
    cfctest::link(p, truth->GetOutputPin(0), box->GetInputPin(2));
    cfctest::link(p, box->GetOutputPin(1), y->GetInputPin(0));
    ASSERT_TRUE(p->CheckPOUErrors());
    ASSERT_TRUE(p->CompilePOU());
    chart.goOnline(true);
    ASSERT_TRUE(p->IsOnLine());
    for (bool negated : {false, true}) {
        one->GetOutputPin(0)->SetNegate(negated);
        for (int paint = 1; paint <= 2; ++paint) {
            const QImage image = vp::test::renderChart(p, QRect(0, 0, 560, 240));
            EXPECT_EQ(line->IsOnlineTrue(), !negated) << negated << " paint " << paint;
            EXPECT_EQ(box->GetInputPin(1)->IsOnlineTrue(), !negated) << negated << " paint " << paint;
            if (paint == 1 && !negated)
                EXPECT_FALSE(vp::test::saveImage(image, QStringLiteral("cfc_online_truth_constant")).isEmpty());
        }
    }
}

TEST(CfcRender, SetAndResetMarkersOnlineAsOffline)
{
    // The marker cell of a set and of a reset output holds its letter
    // online as offline; the two letters differ.
    ProgramChart chart("A : BOOL; B : BOOL;");
    ASSERT_TRUE(chart.project.ok()) << chart.project.errors().join('\n').toStdString();
    chart.options->SetIECShowComment(false);
    CCFCPOU* p = chart.pou;
    CCFCOutput* set = cfctest::addOutput(p, QStringLiteral("A"), 300, 60);
    CCFCOutput* reset = cfctest::addOutput(p, QStringLiteral("B"), 300, 160);
    set->SetOutputMode(1);
    reset->SetOutputMode(2);
    for (CCFCOutput* out : {set, reset}) {
        out->RecognizeElementText(p);
        cfctest::link(p, cfctest::addInput(p, QStringLiteral("TRUE"), 200, out->GetPosition().y())->GetOutputPin(0),
                      out->GetInputPin(0));
    }
    ASSERT_TRUE(p->CheckPOUErrors());
    const int t = p->GetGridWidth();
    // The letter's pixels inside the cell's frame, row by row.
    auto letter = [&](const QImage& image, CCFCOutput* out) {
        const QRect cell = QRect(out->GetPosition().x() + t, out->GetPosition().y() + 1, t, t - 1).adjusted(1, 1, -1, -1);
        QList<QPoint> dark;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                if (image.pixelColor(x, y).lightness() < 128)
                    dark << QPoint(x, y) - cell.topLeft();
        return dark;
    };
    for (bool online : {false, true}) {
        chart.goOnline(online);
        ASSERT_EQ(p->IsOnLine(), online);
        const QImage image = vp::test::renderChart(p, QRect(0, 0, 500, 260));
        const QList<QPoint> s = letter(image, set), r = letter(image, reset);
        EXPECT_GT(s.size(), 4) << online;
        EXPECT_GT(r.size(), 4) << online;
        EXPECT_NE(s, r) << online;
        if (online)
            EXPECT_FALSE(vp::test::saveImage(image, QStringLiteral("cfc_set_reset_online")).isEmpty());
    }
}

TEST(CfcRender, LinesPartTheTextAliasAndCommentCells)
{
    // An input's comment beside ends in a line at its right edge; an
    // output's alias is parted from its text, its comment beside from its
    // alias.
    ProgramChart chart("A : BOOL;");
    ASSERT_TRUE(chart.project.ok()) << chart.project.errors().join('\n').toStdString();
    chart.options->SetIECShowByName(true);
    chart.options->SetIECShowComment(true);
    chart.options->SetIECDIRMode(1);
    CCFCPOU* p = chart.pou;
    CCFCInput* in = cfctest::addInput(p, QStringLiteral("A"), 300, 60);
    CCFCOutput* out = cfctest::addOutput(p, QStringLiteral("A"), 360, 160);
    cfctest::link(p, in->GetOutputPin(0), out->GetInputPin(0));
    const QImage image = vp::test::renderChart(p, QRect(0, 0, 700, 260));
    EXPECT_FALSE(vp::test::saveImage(image, QStringLiteral("cfc_cells_parted")).isEmpty());
    const struct {
        const char* what;
        CCFCElement* element;
        qreal x;
    } cases[] = {
        {"input: the comment's right edge", in, in->GetCommentRect().right()},
        {"output: between text and alias", out, out->GetAliasRect().left()},
        {"output: between alias and comment", out, out->GetCommentRect().left()},
    };
    for (const auto& c : cases) {
        const QRectF body = c.element->GetBodyRect();
        ASSERT_GT(c.x, body.left() + 1) << c.what;
        ASSERT_LT(c.x, body.right() - 1) << c.what;
        int black = 0, rows = 0;
        for (int y = int(body.top()) + 1; y < int(body.bottom()); ++y, ++rows)
            black += image.pixelColor(int(c.x), y) == QColor(Qt::black) ? 1 : 0;
        EXPECT_GT(rows, 5) << c.what;
        EXPECT_EQ(black, rows) << c.what;
    }
}
