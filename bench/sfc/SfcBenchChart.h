#pragma once
// The chart the SFC benchmarks lay out, paint, save and load: 500 steps,
// each with two action rows (N and L T#1s), in a root sequence that repeats
// a step, an alternative divergence of two branches (transition, step,
// transition each), a step, a transition, a parallel divergence of two
// branches (step, transition, step and a lone step) and a transition, and
// ends in a jump to the initial step. Built with the SFC tests' builders in
// their test project (program "Tank").

#include <sfc/CSFCPOU.h>

#include <testsupport/ProjectBuilder.h>

#include <QImage>
#include <QRect>

#include <memory>

namespace sfcbench {

constexpr int kSteps = 500;

struct BenchChart {
    std::unique_ptr<vp::test::ProjectBuilder> project;
    CSFCPOU* pou = nullptr;
    int steps = 0;
    int transitions = 0;
    int rows = 0;
    int branchBlocks = 0;
};

// Pins the environment (options, printer, view font) and builds the chart;
// pou is null when the project could not be made.
BenchChart buildBenchChart(int steps = kSteps);

// The chart painted once as the editor's scene paints its one item for a
// view showing area (scene coordinates): the root flow lays out and draws
// the whole chart, clipped to the image of area's size.
void paintChart(CSFCPOU* pou, QImage& image, const QRect& area);

// The three edits measured on the chart, each one verb of the POU through
// its command (layout included); `undo` takes it back. Selections are made
// in the middle of the root sequence; the paste copies 20 blocks (from a
// transition to a step) first.
enum class Edit { InsertStep, DeleteRun, Paste20 };
// Prepares the edit's selection (and, for the paste, the clipboard); false
// when the chart offers no place for it.
bool prepareEdit(CSFCPOU* pou, Edit edit);
// Runs the prepared edit's verb; true when a command was pushed.
bool runEdit(CSFCPOU* pou, Edit edit);

// The window of a view over the chart's top: 1200 x 900.
inline QRect viewArea()
{
    return QRect(0, 0, 1200, 900);
}

}  // namespace sfcbench
