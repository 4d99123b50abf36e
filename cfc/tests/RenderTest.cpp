// The sample chart drawn offline in a scene: open pins pink, order badges,
// junction dots; a screenshot for review.
#include "CFCTestSupport.h"

#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/COptionsInfo.h>
#include <testsupport/ChartImage.h>
#include <testsupport/Screenshot.h>

#include <QImage>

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
