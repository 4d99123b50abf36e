// The POU's two command lists and its selection state.

#include <sfc/CSFCPOU.h>
#include <sfc/SFCActionBlock.h>
#include <sfc/SFCCommands.h>
#include <sfc/SFCElement.h>
#include <sfc/SFCLogic.h>
#include <sfc/SFCMultiSelected.h>
#include <sfc/SFCStep.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>

#include <QFontMetrics>

#include <utility>

namespace {

// Whether the command is a text change linked to the one above it.
bool isLinkedText(const CSFCRedoUndoCmd* cmd)
{
    // The text command publishes its link as the property "linked".
    return cmd->inherits("CSFCModifyTextCmd") && cmd->property("linked").toBool();
}

// Gives the middle of the element's rectangle, rounded to whole units by toPoint(): a rectangle at
// (10, 10) of 100 by 50 yields (60, 35). RefreshSelect feeds these points to the multiple
// selection.
QPoint centreOf(const CSFCElement* element)
{
    const QRectF r = element->GetRect();
    return QPointF(r.x() + r.width() * 0.5, r.y() + r.height() * 0.5).toPoint();
}

}  // namespace

// Resets the flags and rectangles through their setters. moveCommands calls it after each command
// it moves, because an undone or redone command can take away the element that the selection
// described.
void CSFCPOU::ClearSelection()
{
    SetSelectActionBlockFlag(false);
    SetSelectedFlag(false);
    SetMultiSelectedFlag(false);
    SetSelectedRect(QRectF(0, 0, 0, 0));
    SetMultiSelectedRect(QRectF(0, 0, 0, 0));
}

namespace {

// Moves the last command of `from` to `to` through `apply`, with the run of linked text changes below it; answers
// whether anything was tried and whether the last command moved was an option change (saved, not recompiled).
template <typename Apply>
std::pair<bool, bool> moveCommands(CSFCPOU* pou, QList<CSFCRedoUndoCmd*>& from, QList<CSFCRedoUndoCmd*>& to,
                                   int state, Apply apply)
{
    bool optionsOnly = false;
    bool any = false;
    // The command is only peeked at here and leaves `from` after apply succeeds, so one that fails
    // stays on top of its list and is not lost.
    while (!from.isEmpty()) {
        any = true;
        CSFCRedoUndoCmd* cmd = from.last();
        // `any` is already true at this point, so markChanged still runs after a failure, and
        // clearing optionsOnly sends it down the full-change path.
        if (!apply(cmd)) {
            optionsOnly = false;
            break;
        }
        from.removeLast();
        cmd->SetState(state);
        to.append(cmd);
        pou->ClearSelection();
        optionsOnly = cmd->inherits("CExtrasOptionCmd");
        // The first command moves whatever its kind; further ones follow only while the new last
        // entry is a linked text change. Undoing [A, T1 linked, T2] moves T2, then T1, and stops
        // at A.
        if (from.isEmpty() || !isLinkedText(from.last()))
            break;
    }
    return {any, optionsOnly};
}

// An empty source list leaves the POU and the project untouched. Otherwise the last command moved
// decides whether the change is only to be saved or also makes the compiled result stale.
void markChanged(CSFCPOU* pou, std::pair<bool, bool> moved)
{
    if (!moved.first)
        return;
    if (moved.second)
        pou->SetPOUChangedForSave(true);
    else
        pou->SetPOUChanged(true);
    CAppGlobalFunc::SetModifiedProjectFlag(1);
    CAppGlobalFunc::UpdateFrameTitle();
    pou->UpdatePOU();
}

}  // namespace

void CSFCPOU::Undo()
{
    markChanged(this, moveCommands(this, *m_pUndoList, *m_pRedoList, 2,
                                   [this](CSFCRedoUndoCmd* cmd) { return cmd->Undo(this); }));
}

void CSFCPOU::Redo()
{
    markChanged(this, moveCommands(this, *m_pRedoList, *m_pUndoList, 1,
                                   [this](CSFCRedoUndoCmd* cmd) { return cmd->Redo(this); }));
}

// Drops at most one command, the oldest, which is enough after the single append in
// ApplyNewCommand. With a maximum of 50, the 51st command pushes out the first. With a maximum of
// 0 the command just appended is itself deleted, so the caller must not touch it afterwards.
void CSFCPOU::AdjustUndoList()
{
    const int max = CAppGlobalFunc::GetMaxRedoUndoNum();
    if (m_pUndoList->size() > max && !m_pUndoList->isEmpty())
        delete m_pUndoList->takeFirst();
}

// qDeleteAll frees the commands but leaves their pointers in the list, so the clear() has to
// follow.
void CSFCPOU::FlushRedoCmdList()
{
    qDeleteAll(*m_pRedoList);
    m_pRedoList->clear();
}

// Takes ownership of cmd in either outcome: it ends up in the undo list or is deleted. The first
// execution runs through Redo, so a command needs no separate code for being done and being
// redone.
bool CSFCPOU::ApplyNewCommand(CSFCRedoUndoCmd* cmd, bool forSaveOnly)
{
    if (!cmd)
        return false;
    if (!cmd->Redo(this)) {
        // Insert commands give back what they had prepared for the chart before they are deleted;
        // after the delete there is no object left to ask.
        if (auto* step = qobject_cast<CInsertStepCmdBase*>(cmd))
            step->ReleasePrepared(this);
        else if (auto* branch = qobject_cast<CInsertBranchCmdBase*>(cmd))
            branch->ReleasePrepared(this);
        else if (auto* jump = qobject_cast<CInsertJumpCmdBase*>(cmd))
            jump->ReleasePrepared(this);
        delete cmd;
        return false;
    }
    m_pUndoList->append(cmd);
    cmd->SetState(1);
    AdjustUndoList();
    // The undone commands belong to a course of edits that the new command has just replaced, so
    // they can no longer be replayed.
    FlushRedoCmdList();
    if (forSaveOnly)
        SetPOUChangedForSave(true);
    else
        SetPOUChanged(true);
    // A change of the chart is a change of the project: the title shows it,
    // Save writes it and Close asks about it.
    CAppGlobalFunc::SetModifiedProjectFlag(1);
    CAppGlobalFunc::UpdateFrameTitle();
    return true;
}

// --- selection ---------------------------------------------------------------------------------

void CSFCPOU::RefreshSelect()
{
    // A missing end of the selection keeps its former coordinates, and the search below then runs
    // with those.
    if (m_pFirstSelected) {
        const QPoint p = centreOf(m_pFirstSelected);
        m_nSelStartX = p.x();
        m_nSelStartY = p.y();
    }
    if (m_pLastSelected) {
        const QPoint p = centreOf(m_pLastSelected);
        m_nSelEndX = p.x();
        m_nSelEndY = p.y();
        m_selectedRect = m_pLastSelected->GetRect();
    }
    if (m_pFlow)
        m_multiSelectedRect = m_pFlow->SelectInRect(m_nSelStartX, m_nSelStartY, m_nSelEndX, m_nSelEndY,
                                                    m_pMultiSelected);
}

CSFCElement* CSFCPOU::FindElementAction() const
{
    if (!m_bActionBlockSelected || !m_pSelectedActionBlock)
        return nullptr;
    return m_pSelectedActionBlock->GetParentStep();
}

QString CSFCPOU::FindActionName() const
{
    if (!m_bActionBlockSelected || !m_pSelectedActionBlock)
        return QString();
    return m_pSelectedActionBlock->GetActionName();
}

// Looks only at the blocks directly in the root flow. QRectF::intersects does not count a shared
// edge, so a block ending at x = 110 leaves a rectangle starting at 110 free.
bool CSFCPOU::IsRectHasElement(const QRectF& rect) const
{
    for (const CSFCLogicBlock* block : qAsConst(*m_pFlow->GetBlockList()))
        if (block->GetRect().intersects(rect))
            return true;
    return false;
}

// Climbs from the block towards the root flow. At each level the block must be the last in its
// flow; the root flow, or a flow without a parent block, ends the climb with false.
bool CSFCPOU::CanInsertJump2(CSFCLogicBlock* block)
{
    while (block) {
        CSFCFlow* flow = block->GetParentFlow();
        if (!flow || flow->GetBlockList()->isEmpty() || flow->GetBlockList()->last() != block)
            return false;
        if (flow == m_pFlow || !flow->GetParentBlock())
            return false;
        CSFCLogicBlock* parent = flow->GetParentBlock();
        // A parent with exactly one open end passes the question up to its own flow; any other
        // count settles it with true.
        if (parent->CountOpenEnds(this) != 1)
            return true;
        block = parent;
    }
    return false;
}

CPOUTreeNode* CSFCPOU::GetSelectedNode(const QString& name) const
{
    CStation* station = CAppGlobalFunc::GetStation();
    return station ? station->PouTreeMap().value(name.toUpper(), nullptr) : nullptr;
}

int CSFCPOU::GetStringWidth(const QString& text) const
{
    return QFontMetrics(m_font).boundingRect(text).width() + 2;
}

void CSFCPOU::OnHelp()
{
    // The chart has no help page of its own.
    CAppGlobalFunc::SetHelpURL(QString(), 255);
}
