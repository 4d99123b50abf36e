// The benchmark's chart: 500 steps with two rows each, laid out without
// overlaps along its sequences, painted, and read back from its record to
// the same bytes. CI runs this once.
#include "SfcBenchChart.h"

#include "SFCTestSupport.h"

#include <sfc/CSFCEditorWin.h>
#include <sfc/CSFCScene.h>
#include <sfc/CSFCView.h>

#include <projdata/CAppGlobalFunc.h>
#include <testsupport/ChartImage.h>

#include <gtest/gtest.h>

TEST(SfcBenchSmoke, TheChartLaysOutPaintsAndReadsBack)
{
    sfcbench::BenchChart chart = sfcbench::buildBenchChart();
    ASSERT_NE(chart.pou, nullptr);
    CSFCPOU* pou = chart.pou;
    EXPECT_EQ(chart.steps, sfcbench::kSteps);
    EXPECT_EQ(chart.rows, 2 * sfcbench::kSteps);
    EXPECT_GE(chart.branchBlocks, 140);
    // The map is expected to hold one element more than the steps and transitions together: 500
    // and 600 would make 1101.
    EXPECT_EQ(pou->GetElementMap().size(), chart.steps + chart.transitions + 1);

    ASSERT_TRUE(pou->UpdatePOU());
    // Along the root sequence every item stands below the one before it,
    // on the same centre line.
    const QList<CSFCLogicBlock*>& blocks = *pou->GetSFCFlow()->GetBlockList();
    // Starts at 1 because each block is compared with its predecessor: one that ends at 300 needs
    // the next to start at 320 or lower down.
    for (int i = 1; i < blocks.size(); ++i) {
        EXPECT_GE(blocks.at(i)->GetRect().top(), blocks.at(i - 1)->GetRect().bottom() + 20) << i;
        EXPECT_EQ(blocks.at(i)->GetTopPoint().x(), 70) << i;
    }
    const QRectF whole = pou->GetSFCFlow()->GetRect();
    EXPECT_GT(whole.height(), 500 * 100);

    QImage image;
    sfcbench::paintChart(pou, image, sfcbench::viewArea());
    EXPECT_EQ(image.size(), sfcbench::viewArea().size());
    // paintChart fills the image white first, so black pixels can only come from the chart.
    EXPECT_GT(vp::test::countColour(image, QColor(0, 0, 0)), 2000);
    // The chart's end, far below.
    const QRect end(0, int(whole.bottom()) - 900, 1200, 900);
    sfcbench::paintChart(pou, image, end);
    EXPECT_GT(vp::test::countColour(image, QColor(0, 0, 0)), 2000);
    // Painting changed nothing of the chart.
    const QByteArray before = sfctest::saveBytes(pou);
    sfcbench::paintChart(pou, image, sfcbench::viewArea());
    EXPECT_EQ(sfctest::saveBytes(pou), before);

    const QByteArray bytes = sfctest::saveBytes(pou);
    CSFCPOU copy;
    ASSERT_TRUE(sfctest::loadBytes(&copy, bytes)) << copy.LastLoadError().toStdString();
    EXPECT_EQ(sfctest::saveBytes(&copy), bytes);
    // Reverse order of the build, which pins the environment before it creates the project.
    chart.project.reset();
    sfctest::releaseEnvironment();
}

TEST(SfcBenchSmoke, TheMeasuredEditsApplyAndUndoToTheSameBytes)
{
    sfcbench::BenchChart chart = sfcbench::buildBenchChart();
    ASSERT_NE(chart.pou, nullptr);
    CSFCPOU* pou = chart.pou;
    // The limit is global to the process, so the old value is kept and put back on the last line.
    const int savedMax = CAppGlobalFunc::GetMaxRedoUndoNum();
    CAppGlobalFunc::SetMaxRedoUndoNum(100);
    // Laid out before the snapshot, so that the layout done with an edit or its undo does not
    // count as a difference.
    pou->UpdatePOU();
    const QByteArray before = sfctest::saveBytes(pou);
    for (sfcbench::Edit edit : {sfcbench::Edit::InsertStep, sfcbench::Edit::DeleteRun, sfcbench::Edit::Paste20}) {
        SCOPED_TRACE(int(edit));
        ASSERT_TRUE(sfcbench::prepareEdit(pou, edit));
        ASSERT_TRUE(sfcbench::runEdit(pou, edit));
        // Without this check an edit that did nothing would pass the undo comparison below.
        EXPECT_NE(sfctest::saveBytes(pou), before);
        pou->Undo();
        // Also the precondition of the next round, since the three edits run one after another on
        // the same chart.
        EXPECT_EQ(sfctest::saveBytes(pou), before);
    }
    pou->FlushRedoCmdList();
    CAppGlobalFunc::SetMaxRedoUndoNum(savedMax);
}

TEST(SfcBenchSmoke, TheEditorOpensOnTheChartAndPaintsIt)
{
    sfcbench::BenchChart chart = sfcbench::buildBenchChart();
    ASSERT_NE(chart.pou, nullptr);
    {
        // The inner scope destroys the window before the check below that the POU no longer refers
        // to a view.
        CSFCEditorWin win(chart.pou);
        win.resize(1200, 1100);
        win.show();
        CSFCView* view = win.getSFCView();
        ASSERT_NE(view, nullptr);
        // One item is enough, because the root flow draws the whole chart itself.
        EXPECT_EQ(view->getScene()->items().size(), 1);
        EXPECT_GT(view->getScene()->sceneRect().height(), 500 * 100) << "the scene holds the whole chart";
        const QImage image = view->viewport()->grab().toImage();
        EXPECT_GT(vp::test::countColour(image, QColor(0, 0, 0)), 2000);
    }
    EXPECT_EQ(chart.pou->GetView(), nullptr);
    chart.project.reset();
    sfctest::releaseEnvironment();
}
