// The sample chart drawn offline in a scene: open pins pink, order badges,
// junction dots; a screenshot for review.
#include "CFCTestSupport.h"

#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/COptionsInfo.h>
#include <testsupport/Screenshot.h>

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>

#include <gtest/gtest.h>

namespace {

int countColour(const QImage& image, const QColor& colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour)
                ++n;
    return n;
}

}  // namespace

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

    QGraphicsScene scene(0, 0, 560, 600);
    scene.setBackgroundBrush(Qt::white);
    pou->SetCFCScene(&scene);
    for (CCFCElement* e : pou->Elements())
        pou->AddCFCEleItemToScene(e);
    QGraphicsView view(&scene);
    view.setRenderHint(QPainter::Antialiasing, false);
    view.resize(600, 640);
    view.show();
    const QString shot = vp::test::saveScreenshot(&view, QStringLiteral("cfc_sample_chart"));
    EXPECT_FALSE(shot.isEmpty());

    QImage image(560, 600, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        scene.render(&painter, QRectF(0, 0, 560, 600), QRectF(0, 0, 560, 600));
    }
    EXPECT_GT(countColour(image, QColor(255, 128, 255)), 5);  // the open pin
    EXPECT_GT(countColour(image, QColor(128, 128, 128)), 20);  // order badges
    EXPECT_EQ(countColour(image, QColor(255, 0, 0)), 0);       // every line found its route
    const QRectF body = fb->GetBodyRect();
    EXPECT_EQ(image.pixelColor(body.topLeft().toPoint() + QPoint(2, body.height() / 2)),
              COptionsInfo::GetClrElementBground());
    pou->SetCFCScene(nullptr);
    for (QGraphicsItem* item : scene.items())
        scene.removeItem(item);
    CGlobalFunc::SetOptionsInfo(nullptr);
}
