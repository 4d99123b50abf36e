// The line router at grid width 20, and a property run on generated charts:
// every routed line runs from its output end to its input end in
// axis-parallel segments that pass through no element.
#include "CFCTestSupport.h"

#include <cfc/CFindPathMethod.h>

#include <QVector>

#include <gtest/gtest.h>

#include <random>

namespace {

using Points = QVector<QPoint>;
using cfctest::pointsText;

// A comment whose bounding rectangle is exactly r (an obstacle).
CCFCComment* obstacle(CCFCPOU* pou, const QRectF& r)
{
    auto* e = new CCFCComment;
    e->InitNew(pou);
    e->SetBoundingRect(r);
    EXPECT_TRUE(pou->AddElementToMap(e, -1));
    return e;
}

Points route(CCFCPOU* pou, QPoint s, QPoint e, int pinIndex = 0, bool autoRoute = true, bool* straight = nullptr)
{
    CCFCLine line;
    line.SetInputPinIndex(pinIndex);
    line.SetInputElementID(-1);
    line.SetOutputElementID(-1);
    CFindPathMethod router;
    router.SetAutoRoute(autoRoute);
    router.FindPath(s.x(), s.y(), e.x(), e.y(), &line, pou);
    if (straight)
        *straight = line.IsStraight();
    return line.Polyline();
}

}  // namespace

TEST(CfcRouter, TheTableAtGridWidth20)
{
    auto project = cfctest::buildProject();
    CCFCPOU* pou = cfctest::cfcPou(*project, QStringLiteral("Main"));
    ASSERT_EQ(pou->GetGridWidth(), 20);

    const struct {
        const char* what;
        QPoint s, e;
        int pin;
        bool autoRoute;
        Points expected;
        bool straight;
    } cases[] = {
        {"routing off", {100, 100}, {340, 200}, 0, false, {{100, 100}, {340, 200}}, true},
        {"near ends", {100, 100}, {110, 110}, 0, true, {{100, 100}, {110, 110}}, false},
        {"candidate 5 on one level", {100, 100}, {340, 100}, 0, true,
         {{100, 100}, {220, 100}, {220, 100}, {340, 100}}, false},
        {"pin 2 below: shifted left", {100, 100}, {340, 200}, 2, true,
         {{100, 100}, {212, 100}, {212, 200}, {340, 200}}, false},
        {"pin 2 above: shifted right", {100, 100}, {340, 20}, 2, true,
         {{100, 100}, {228, 100}, {228, 20}, {340, 20}}, false},
        {"close in x: no shift", {100, 100}, {120, 200}, 2, true,
         {{100, 100}, {110, 100}, {110, 200}, {120, 200}}, false},
        {"backwards, other level: vertical candidate", {300, 100}, {100, 220}, 0, true,
         {{300, 100}, {300, 160}, {100, 160}, {100, 220}}, false},
    };
    for (const auto& c : cases) {
        bool straight = false;
        const Points got = route(pou, c.s, c.e, c.pin, c.autoRoute, &straight);
        EXPECT_EQ(pointsText(got), pointsText(c.expected)) << c.what;
        EXPECT_EQ(straight, c.straight) << c.what;
    }
}

TEST(CfcRouter, ObstaclesLanesAndDetours)
{
    auto project = cfctest::buildProject();
    CCFCPOU* pou = cfctest::cfcPou(*project, QStringLiteral("Main"));

    // An element that only touches the segment does not block it.
    obstacle(pou, QRectF(150, 60, 100, 40));
    EXPECT_EQ(pointsText(route(pou, {100, 100}, {340, 100})), QStringLiteral("(100,100) (220,100) (220,100) (340,100)"));

    // Everything blocked: the direct segment, straight.
    obstacle(pou, QRectF(-1000, -1000, 3000, 3000));
    bool straight = false;
    EXPECT_EQ(pointsText(route(pou, {100, 100}, {340, 100}, 0, true, &straight)), QStringLiteral("(100,100) (340,100)"));
    EXPECT_TRUE(straight);
}

TEST(CfcRouter, TheLaneSearchStopsAtTheTopOfTheSheet)
{
    auto project = cfctest::buildProject();
    CCFCPOU* pou = cfctest::cfcPou(*project, QStringLiteral("Main"));
    // S at y 30: the level of S and the level of E are blocked, the lane at
    // y 50 too. 2g = 40 > 30 ends the search before the free lane at y 10.
    obstacle(pou, QRectF(200, 20, 60, 40));
    obstacle(pou, QRectF(150, 120, 100, 20));
    bool straight = false;
    EXPECT_EQ(pointsText(route(pou, {100, 30}, {340, 130}, 0, true, &straight)), QStringLiteral("(100,30) (340,130)"));
    EXPECT_TRUE(straight);

    // Lower down the same layout finds the lane below S.
    auto lower = cfctest::buildProject();
    CCFCPOU* other = cfctest::cfcPou(*lower, QStringLiteral("Main"));
    obstacle(other, QRectF(200, 220, 60, 20));
    obstacle(other, QRectF(150, 320, 100, 20));
    EXPECT_EQ(pointsText(route(other, {100, 230}, {340, 330})), QStringLiteral("(100,230) (100,250) (340,250) (340,330)"));
}

// A line from a box's output back to an input of a box further left goes
// around above the boxes (above preferred at equal distance).
TEST(CfcRouter, BackwardsBetweenTwoBoxes)
{
    auto project = cfctest::buildProject();
    CCFCPOU* pou = cfctest::cfcPou(*project, QStringLiteral("Main"));
    CCFCBox* left = cfctest::addBox(pou, QStringLiteral("ADD"), 100, 200);
    CCFCBox* right = cfctest::addBox(pou, QStringLiteral("ADD"), 300, 200);
    CCFCLine* line = cfctest::link(pou, right->GetOutputPin(1), left->GetInputPin(1));
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->IsStraight());
    const Points& p = line->Polyline();
    ASSERT_EQ(p.size(), 4) << pointsText(p).toStdString();
    EXPECT_EQ(p.first(), right->GetOutputPin(1)->GetLinkPoint());
    EXPECT_EQ(p.last(), left->GetInputPin(1)->GetLinkPoint());
    EXPECT_EQ(p[1].x(), p[0].x());
    EXPECT_EQ(p[2].x(), p[3].x());
    EXPECT_EQ(p[1].y(), p[2].y());
    EXPECT_LT(p[1].y(), p[0].y());
    EXPECT_EQ((p[0].y() - p[1].y()) % 20, 0);
    EXPECT_LE(p[1].y(), int(qMin(left->GetBoundingRect().top(), right->GetBoundingRect().top())));
}

// Generated charts: boxes on a grid, inputs feeding them, outputs fed by
// them, lines forwards and backwards. Every line routed between ends more
// than a grid apart runs from S to E in axis-parallel segments, none of
// which (ends excluded) passes through an element by the strict test.
TEST(CfcRouter, NoRoutedLinePassesThroughAnElement)
{
    std::mt19937 random(20261217);
    int routed = 0, checked = 0;
    for (int chart = 0; chart < 6; ++chart) {
        auto project = cfctest::buildProject();
        CCFCPOU* pou = cfctest::cfcPou(*project, QStringLiteral("Main"));
        QList<CCFCBox*> boxes;
        const int columns = 4, rows = 4;
        for (int c = 0; c < columns; ++c)
            for (int r = 0; r < rows; ++r)
                if (random() % 4 != 0)
                    boxes << cfctest::addBox(pou, QStringLiteral("ADD"), 200 + c * 200 + int(random() % 3) * 20,
                                             100 + r * 140 + int(random() % 2) * 20);
        for (CCFCBox* box : qAsConst(boxes)) {
            CCFCInput* in = cfctest::addInput(pou, QStringLiteral("N"), box->GetPosition().x() - 40,
                                              box->GetPosition().y() + 20);
            cfctest::link(pou, in->GetOutputPin(0), box->GetInputPin(1));
        }
        for (int i = 0; i < boxes.size(); ++i) {
            CCFCBox* from = boxes[i];
            CCFCBox* to = boxes[int(random() % boxes.size())];
            if (to != from && !to->GetInputPin(2)->HasLine())
                cfctest::link(pou, from->GetOutputPin(1), to->GetInputPin(2));
        }
        pou->ResetAllElementLineShape();
        int routedHere = 0, linesHere = 0;
        EXPECT_EQ(cfctest::routingFaults(pou, &routedHere, &linesHere), QStringList()) << "chart " << chart;
        routed += routedHere;
        checked += linesHere;
    }
    EXPECT_GT(routed, checked / 2);
}

// Laying the whole chart out again keeps every line on the same two pins;
// an output pin's re-routing leaves a line back to its own element alone.
TEST(CfcRouter, ReroutingKeepsTheConnections)
{
    auto project = cfctest::buildProject();
    CCFCPOU* pou = cfctest::cfcPou(*project, QStringLiteral("Main"));
    cfctest::buildSample(pou);
    auto connections = [pou]() {
        QStringList out;
        for (CCFCElement* e : pou->Elements()) {
            QList<CCFCLine*> lines;
            e->CollectLines(lines);
            for (CCFCLine* l : lines) {
                CCFCInputPin* in = pou->GetInputPinByIDAndIndex(l->GetInputElementID(), l->GetInputPinIndex());
                CCFCOutputPin* from = pou->GetOutputPinByIDAndIndex(l->GetOutputElementID(), l->GetOutputPinIndex());
                out << QStringLiteral("%1.%2->%3.%4 %5 %6")
                           .arg(l->GetOutputElementID())
                           .arg(l->GetOutputPinIndex())
                           .arg(l->GetInputElementID())
                           .arg(l->GetInputPinIndex())
                           .arg(in && in->GetLine() == l)
                           .arg(from && from->GetLines().contains(l));
            }
        }
        out.sort();
        return out;
    };
    const QStringList before = connections();
    pou->ResetCFCElementShapeforCopy();
    EXPECT_EQ(connections(), before);

    CCFCBox* fb = nullptr;
    for (CCFCElement* e : pou->Elements())
        if (e->GetElementText() == QLatin1String("FbIo"))
            fb = qobject_cast<CCFCBox*>(e);
    ASSERT_NE(fb, nullptr);
    CCFCLine* feedback = fb->GetInputPin(1)->GetLine();
    ASSERT_NE(feedback, nullptr);
    feedback->Polyline() = {QPoint(1, 2), QPoint(3, 4)};
    pou->ReSetOutputPinLineShape(fb->GetOutputPin(1));
    EXPECT_EQ(pointsText(feedback->Polyline()), QStringLiteral("(1,2) (3,4)"));
    EXPECT_EQ(fb->GetInputPin(1)->GetLine(), feedback);
}
