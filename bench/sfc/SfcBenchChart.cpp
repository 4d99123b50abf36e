/*
 * Builds the large chart, paints it into an image and applies edits to it. An edit takes two
 * calls: prepareEdit sets the selection, and for a paste the copied blocks, then runEdit fires the
 * verb that works on that state. They are separate so that a caller can time the verb without the
 * search for its place. Blocks are addressed by their index in the root flow's list.
 */
#include "SfcBenchChart.h"

#include <sfc/SFCCommands.h>
#include <sfc/SFCMultiSelected.h>

#include "SfcChartShape.h"

#include <QGraphicsScene>
#include <QPainter>

namespace sfcbench {

BenchChart buildBenchChart(int steps)
{
    BenchChart chart;
    sfctest::pinEnvironment();
    chart.project = sfctest::buildProject();
    CSFCPOU* pou = sfctest::sfcPou(*chart.project, QStringLiteral("Tank"));
    if (!chart.project->ok() || !pou)
        return chart;
    pou->OnInitialUpdate();
    sfctest::Chart c(pou);
    auto rows = [&](CSFCStep* s, int) {
        c.action(s, QStringLiteral("N"), QStringLiteral("Motor"));
        c.action(s, QStringLiteral("L T#1s"), QStringLiteral("Done"));
        chart.rows += 2;
    };
    // Counts across all calls of trans, so the conditions differ: the first ends in T1, the second
    // in T2.
    int t = 0;
    auto trans = [&]() { return c.trans(QStringLiteral("Start AND NOT Stop OR T%1").arg(++t)); };

    const ChartShape shape = chartShape(c, steps, rows, trans);
    c.root(shape.parts);
    chart.branchBlocks = shape.branchBlocks;
    chart.steps = pou->GetStepCount();
    chart.transitions = pou->GetTransCount();
    pou->SetPOUChanged(false);
    // Set last: callers take a null pou as the sign that the build failed.
    chart.pou = pou;
    return chart;
}

void paintChart(CSFCPOU* pou, QImage& image, const QRect& area)
{
    QGraphicsScene scene;
    pou->SetSFCScene(&scene);
    pou->AddSFCFlowToScene();
    // An image of the right size is reused, so repeated paints do not allocate a new one.
    if (image.size() != area.size())
        image = QImage(area.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        // Source and target have the same size, so the area is drawn unscaled with its top left
        // corner at 0,0.
        scene.render(&painter, QRectF(QPointF(0, 0), QSizeF(area.size())), QRectF(area));
    }
    // A QGraphicsScene deletes the items it still holds, so the POU's flow must be taken out
    // before the local scene ends.
    scene.removeItem(pou->GetSFCFlow());
    pou->SetSFCScene(nullptr);
}

}  // namespace sfcbench

// --- edits ---------------------------------------------------------------------------------------

namespace sfcbench {

namespace {

// The index of the first simple block of the root at or after `from`
// holding an element of that class.
int rootIndexOf(CSFCPOU* pou, int from, const char* className)
{
    const QList<CSFCLogicBlock*>& blocks = *pou->GetSFCFlow()->GetBlockList();
    // Blocks without an element of their own are passed over.
    for (int i = qMax(0, from); i < blocks.size(); ++i)
        if (blocks.at(i)->GetElement() && blocks.at(i)->GetElement()->inherits(className))
            return i;
    return -1;
}

// Selects the blocks first to last, both included. The two end blocks must have an element; those
// between may have none.
void selectRoot(CSFCPOU* pou, int first, int last)
{
    const QList<CSFCLogicBlock*>& blocks = *pou->GetSFCFlow()->GetBlockList();
    CSFCMultiSelected* sel = pou->GetMultiSelected();
    sel->Clear();
    for (int i = first; i <= last; ++i)
        sel->AppendBlock(pou->GetSFCFlow(), blocks.at(i));
    pou->SetFirstSelected(blocks.at(first)->GetElement());
    pou->SetLastSelected(blocks.at(last)->GetElement());
    pou->SetSelectedFlag(true);
}

}  // namespace

bool prepareEdit(CSFCPOU* pou, Edit edit)
{
    const int middle = pou->GetSFCFlow()->GetBlockList()->size() / 2;
    switch (edit) {
    case Edit::InsertStep: {
        const int at = rootIndexOf(pou, middle, "CSFCStep");
        if (at < 0)
            return false;
        selectRoot(pou, at, at);
        return true;
    }
    case Edit::DeleteRun: {
        // A transition and the step after it (shape 3).
        const int at = rootIndexOf(pou, middle, "CSFCTransition");
        // A transition at the very end has no following step to delete with it.
        if (at < 0 || at + 1 >= pou->GetSFCFlow()->GetBlockList()->size())
            return false;
        selectRoot(pou, at, at + 1);
        return pou->GetMultiSelected()->GetShape() == 3;
    }
    case Edit::Paste20: {
        const int from = rootIndexOf(pou, 2, "CSFCTransition");
        if (from < 0)
            return false;
        // With from = 3 the run starts as 3 to 22, which is 20 blocks, and then grows until it
        // ends on a step.
        int to = from + 19;
        const QList<CSFCLogicBlock*>& blocks = *pou->GetSFCFlow()->GetBlockList();
        while (to < blocks.size() && !(blocks.at(to)->GetElement() && blocks.at(to)->GetElement()->inherits("CSFCStep")))
            ++to;
        if (to >= blocks.size())
            return false;
        selectRoot(pou, from, to);
        // Copies the run while it is selected; the selection below replaces it with the step to
        // paste after.
        if (!pou->OnEditCopy())
            return false;
        const int at = rootIndexOf(pou, middle, "CSFCStep");
        if (at < 0)
            return false;
        selectRoot(pou, at, at);
        return true;
    }
    }
    return false;
}

bool runEdit(CSFCPOU* pou, Edit edit)
{
    // Success is read from the undo list: if it held 0 commands before and 1 after, the edit was
    // applied. The list must have room to grow, so callers raise its limit first.
    const int before = pou->GetUndoCmdList()->size();
    switch (edit) {
    case Edit::InsertStep: pou->OnInsertNextStep(); break;
    case Edit::DeleteRun: pou->OnEditDel(); break;
    case Edit::Paste20: pou->OnExtrasPasteAfter(); break;
    }
    return pou->GetUndoCmdList()->size() > before;
}

}  // namespace sfcbench
