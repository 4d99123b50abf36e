// The benchmark's chart routes: every line of the 500 boxes is laid out once
// and none of them runs through an element; the compile benchmark's chart
// checks and compiles without a finding. CI runs this once.
#include "CfcBenchChart.h"

#include "CFCTestSupport.h"

#include <projdata/Messages.h>
#include <sharedinfo/CGlobalFunc.h>
#include <xcg/XcgApi.h>

#include <cfc/CFCCommands.h>

#include <gtest/gtest.h>

#include <algorithm>

TEST(CfcBenchSmoke, EveryLineOfTheChartRoutesAroundTheBoxes)
{
    cfcbench::BenchChart chart = cfcbench::buildBenchChart();
    ASSERT_NE(chart.pou, nullptr);
    // One input element goes with each box, so 500 boxes make 1,000 elements.
    EXPECT_EQ(chart.pou->Elements().size(), 2 * cfcbench::kBoxes);
    // The chart has one line per input element plus one into pin 2 of nearly every box, so 999 or
    // 1,000 when all links are made. The feedback count is one per row of 25, which is 20 for 500
    // boxes, while the backward count hangs on the random draws and gets a loose lower bound.
    EXPECT_GE(chart.lines, 950);
    EXPECT_GE(chart.feedbackLines, 20);
    EXPECT_GE(chart.backwardLines, 50);

    chart.pou->ResetAllElementLineShape();
    int routed = 0, total = 0;
    const QStringList faults = cfctest::routingFaults(chart.pou, &routed, &total);
    EXPECT_EQ(faults.size(), 0) << faults.mid(0, 10).join('\n').toStdString();
    EXPECT_EQ(total, chart.lines);
    // The lines from the input elements are one cell long; the others are routed.
    EXPECT_GE(routed, chart.lines - cfcbench::kBoxes - 1);
    int straight = 0;
    // Boxes are walked until GetOutputPin gives null. For other elements pin 0 alone is read and
    // the loop then stops, whatever a higher index would return. The lines of the input elements
    // are counted too, so even the one-cell lines must not report IsStraight.
    for (CCFCElement* e : chart.pou->Elements())
        for (int i = 0; e->GetOutputPin(i); ++i) {
            for (CCFCLine* line : e->GetOutputPin(i)->GetLines())
                straight += line->IsStraight() ? 1 : 0;
            if (!e->inherits("CCFCBox"))
                break;
        }
    EXPECT_EQ(straight, 0);
}

TEST(CfcBenchSmoke, TheCompileChartChecksAndCompilesWithoutFindings)
{
    cfctest::useQuietOptions();
    cfcbench::CompileChart chart = cfcbench::buildCompileChart();
    ASSERT_NE(chart.pou, nullptr);
    EXPECT_EQ(chart.pou->Elements().size(), cfcbench::kChains * cfcbench::kChainElements);
    EXPECT_EQ(chart.boxes, 500);
    for (int round = 0; round < 2; ++round) {
        // Twice, as the benchmark repeats it: the second compile starts from scratch too.
        cfcbench::forgetCompile(chart.pou);
        EXPECT_TRUE(cfcbench::checkAndCompile(chart.pou)) << XcgLastError().toStdString();
        // The findings are checked apart from the return value, so that one which does not fail
        // the check or the compile still fails the test.
        QStringList findings;
        for (const CError* e : chart.pou->GetErrorList())
            findings << QStringLiteral("%1 %2").arg(e->GetErrorIndex()).arg(e->GetErrorContent());
        EXPECT_TRUE(findings.isEmpty()) << findings.mid(0, 10).join('\n').toStdString();
        EXPECT_TRUE(chart.pou->IsPOUCompiled());
        // Every output element wrote its variable: one assignment per output.
        const QString dump = vp::xcg::LastEntrance().dump;
        // Q599 is the last of the 600 names Q0 to Q599. No longer name starts with it, so counting
        // the substring counts that variable alone.
        EXPECT_EQ(dump.count(QStringLiteral("Q599")), 1) << dump.left(2000).toStdString();
    }
    chart.pou->ClearXcgSymbolMaps();
    vp::xcg::Arena::reset();
    CGlobalFunc::SetOptionsInfo(nullptr);
}

TEST(CfcBenchSmoke, TheOrderChartsSortDenseAndInDataFlowOrder)
{
    // A loop of two boxes cannot be ordered without one line running backwards, the one from B to
    // A. With 2,000 / 4 = 500 loops that makes 500, whereas the other two shapes have no cycle and
    // must reach 0.
    const struct {
        const char* name;
        cfcbench::OrderShape shape;
        int backwards;  // lines whose target runs before their source afterwards
    } shapes[] = {
        {"chains", cfcbench::OrderShape::Chains, 0},
        {"feedback loops", cfcbench::OrderShape::FeedbackLoops, 500},
        {"lattice", cfcbench::OrderShape::Lattice, 0},
    };
    for (const auto& s : shapes) {
        SCOPED_TRACE(s.name);
        cfcbench::OrderChart chart = cfcbench::buildOrderChart(s.shape);
        ASSERT_NE(chart.pou, nullptr);
        EXPECT_EQ(chart.pou->Elements().size(), cfcbench::kOrderElements);
        CSortByDataFlowCmd cmd;
        cmd.ResetCmd();
        cmd.RecordOrders(chart.pou);
        ASSERT_TRUE(cmd.Redo(chart.pou));
        QList<int> orders;
        int backwards = 0, lines = 0;
        for (CCFCElement* e : chart.pou->Elements()) {
            // Input elements get no order from scrambleOrders and are left out here. That leaves
            // 1,600 orders for the chains, 1,500 for the loops and 1,999 for the lattice.
            if (!e->inherits("CCFCInput"))
                orders << e->GetExecuteOrder();
            auto* box = qobject_cast<CCFCBox*>(e);
            if (!box)
                continue;
            for (CCFCOutputPin* pin : box->OutputPins())
                for (CCFCLine* line : pin->GetLines()) {
                    ++lines;
                    // The element at the line's input end is the one that receives the value, so
                    // it should run after the box.
                    CCFCElement* target = chart.pou->GetCFCElementByID(line->GetInputElementID());
                    if (target && target->GetExecuteOrder() < box->GetExecuteOrder())
                        ++backwards;
                }
        }
        // Comparing the sorted orders with 0, 1, 2 and so on finds gaps and duplicates alike.
        std::sort(orders.begin(), orders.end());
        QList<int> dense;
        for (int i = 0; i < orders.size(); ++i)
            dense << i;
        EXPECT_EQ(orders, dense);
        EXPECT_EQ(chart.pou->GetMaxOrder(), orders.size() - 1);
        EXPECT_EQ(backwards, s.backwards) << lines;
    }
}
