// The initial and the full chart drawn offline (and the full chart online)
// through the root flow, the scene's one item; screenshots for review.
#include "SFCTestSupport.h"

#include <projdata/CAppGlobalFunc.h>
#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/COptionsInfo.h>
#include <testsupport/ChartImage.h>
#include <testsupport/Screenshot.h>

#include <QGraphicsScene>
#include <QImage>

namespace {

class Render : public sfctest::SfcTest {
protected:

    static QRect chartArea(CSFCPOU* p)
    {
        p->UpdatePOU();
        return p->GetSFCFlow()->GetRect().toAlignedRect().adjusted(-10, -30, 20, 20);
    }
};

}  // namespace

TEST_F(Render, TheInitialChart)
{
    const QImage image = sfctest::render(pou, chartArea(pou));
    EXPECT_FALSE(vp::test::saveImage(image, QStringLiteral("sfc_initial_chart")).isEmpty());
    // The step's box in the element background colour, the chart in black.
    EXPECT_GT(vp::test::countColour(image, COptionsInfo::GetClrElementBground()), 2000);
    EXPECT_GT(vp::test::countColour(image, QColor(0, 0, 0)), 300);
    // Drawing changed nothing of the document.
    EXPECT_EQ(pou->GetElementMap().size(), 3);
    EXPECT_EQ(pou->GetSFCFlow()->scene(), nullptr);
}

TEST_F(Render, TheFullChart)
{
    CSFCPOU* tank = sfctest::sfcPou(*project, QStringLiteral("Tank"));
    sfctest::buildFullChart(tank);
    tank->OnInitialUpdate();
    const QRect area = chartArea(tank);
    const QByteArray before = sfctest::saveBytes(tank);
    const QImage offline = sfctest::render(tank, area);
    EXPECT_FALSE(vp::test::saveImage(offline, QStringLiteral("sfc_full_chart")).isEmpty());
    EXPECT_GT(vp::test::countColour(offline, COptionsInfo::GetClrElementBground()), 20000);
    // The untimed rows' time columns.
    EXPECT_GT(vp::test::countColour(offline, COptionsInfo::GetClrInValid()), 1000);
    // Painting lays the chart out and changes nothing else.
    EXPECT_EQ(sfctest::saveBytes(tank), before);

    // Online, with the step Fill active and its rows' controls unknown.
    CAppGlobalFunc::SetOnlineProjectFlag(1);
    tank->SetPOUChanged(false);
    const QImage online = sfctest::render(tank, area);
    EXPECT_FALSE(vp::test::saveImage(online, QStringLiteral("sfc_full_chart_online")).isEmpty());
    EXPECT_EQ(vp::test::countColour(online, COptionsInfo::GetClrEnergyStream()), 0);
    CAppGlobalFunc::SetOnlineProjectFlag(0);
}

// A selection is drawn as a red dashed frame around its parts; without one
// nothing of that red shows.
TEST_F(Render, TheSelectionIsFramedInRedDashes)
{
    const QRect area = chartArea(pou);
    const QColor red(255, 0, 0);
    const int before = vp::test::countColour(sfctest::render(pou, area), red);
    CSFCElement* step = pou->GetElementMap().value(1);
    CSFCElement* transition = pou->GetElementMap().value(2);
    sfctest::selectParts(pou, {step, transition});
    const QImage selected = sfctest::render(pou, area);
    EXPECT_FALSE(vp::test::saveImage(selected, QStringLiteral("sfc_selection_frame")).isEmpty());
    EXPECT_GT(vp::test::countColour(selected, red), before + 100);
    // The frame's left edge runs down the parts' rectangle, dashed.
    const QRect frame = pou->GetMultiSelectedRect().toRect();
    ASSERT_FALSE(frame.isEmpty());
    int red_ = 0, other = 0;
    for (int y = frame.top() + 1; y < frame.bottom(); ++y)
        (selected.pixelColor(frame.left() - area.left(), y - area.top()) == red ? red_ : other)++;
    EXPECT_GT(red_, 10);
    EXPECT_GT(other, 5) << "dashed, not solid";
}
