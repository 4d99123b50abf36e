// The benchmark's chart routes: every line of the 500 boxes is laid out once
// and none of them runs through an element. CI runs this once.
#include "CfcBenchChart.h"

#include "CFCTestSupport.h"

#include <gtest/gtest.h>

TEST(CfcBenchSmoke, EveryLineOfTheChartRoutesAroundTheBoxes)
{
    cfcbench::BenchChart chart = cfcbench::buildBenchChart();
    ASSERT_NE(chart.pou, nullptr);
    EXPECT_EQ(chart.pou->Elements().size(), 2 * cfcbench::kBoxes);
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
    for (CCFCElement* e : chart.pou->Elements())
        for (int i = 0; e->GetOutputPin(i); ++i) {
            for (CCFCLine* line : e->GetOutputPin(i)->GetLines())
                straight += line->IsStraight() ? 1 : 0;
            if (!e->inherits("CCFCBox"))
                break;
        }
    EXPECT_EQ(straight, 0);
}
