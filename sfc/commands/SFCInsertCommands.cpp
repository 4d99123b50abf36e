// Steps, branches, jumps and the parallel label put into the chart.

#include "SFCCommandSupport.h"

#include <sfc/CSFCPOU.h>
#include <sfc/SFCCommands.h>
#include <sfc/SFCJump.h>
#include <sfc/SFCLogic.h>
#include <sfc/SFCMultiSelected.h>
#include <sfc/SFCStep.h>
#include <sfc/SFCTransition.h>

using namespace sfc::cmd;

namespace {

using PT = CSFCMultiSelected::PartType;

// Prepares new steps, branches and jumps for a chart, links them in and takes them out again, and
// sets a label on a parallel block. In the commands that create nodes, Execute checks the
// selection and builds the nodes, already entered in the POU's index, without linking them. Redo
// links them and raises the counts, and Undo unlinks them but keeps them, so that a later Redo
// brings back the same elements with the same ids. ReleasePrepared drops nodes that were built but
// not linked. The destructors go by m_nState to free just what is outside the chart.
CSFCStep* makeStep(CSFCPOU* pou)
{
    return entered(pou, new CSFCStep(pou->GetNewStepName(), QRectF(), QRectF()));
}

CSFCTransition* makeTrans(CSFCPOU* pou)
{
    return entered(pou, new CSFCTransition(QRectF(), pou->GetNewTransName()));
}

CSFCJump* makeJump(CSFCPOU* pou)
{
    return entered(pou, new CSFCJump(QRectF(), QStringLiteral("InitStep")));
}

// inherits also matches classes derived from the named one, and a null element counts as no
// initial step.
bool isInitialStep(const CSFCElement* element)
{
    return element && element->inherits("CSFCInitStep");
}

bool isJump(const CSFCElement* element)
{
    return element && element->inherits("CSFCJump");
}

// Gives -1 for a null flow as well as for a block the flow doesn't list, so callers need one test
// for both. The cast is there because the list holds non-const pointers; nothing is changed.
int indexIn(const CSFCFlow* flow, const CSFCLogicBlock* block)
{
    return flow ? flow->GetBlockList()->indexOf(const_cast<CSFCLogicBlock*>(block)) : -1;
}

// The last block of the selection (a whole flow: the flow's last block).
CSFCLogicBlock* lastSelectedBlock(const CSFCMultiSelected* sel)
{
    if (sel->IsWholeFlow()) {
        const CSFCFlow* flow = sel->GetFlow();
        return flow && !flow->GetBlockList()->isEmpty() ? flow->GetBlockList()->last() : nullptr;
    }
    return sel->GetBlockList().isEmpty() ? nullptr : sel->GetBlockList().last();
}

}  // namespace

// --- step insertion ----------------------------------------------------------------------------

CInsertStepCmdBase::~CInsertStepCmdBase()
{
    // Taken back: the new blocks are out of the chart (the empty block gave
    // its element back to the flow).
    if (m_nState == 2)
        for (CSFCLogicBlock* block : qAsConst(m_newBlocks))
            delete block;
}

// The step's block is always first in m_newBlocks and the transition's last; a wrapper for a lone
// element may sit between them. value gives null while nothing is prepared.
CSFCLogicBlock* CInsertStepCmdBase::stepBlock() const
{
    return m_newBlocks.value(0);
}

CSFCLogicBlock* CInsertStepCmdBase::transBlock() const
{
    return m_newBlocks.isEmpty() ? nullptr : m_newBlocks.last();
}

CSFCElement* CInsertStepCmdBase::newStep() const
{
    return stepBlock() ? stepBlock()->GetElement() : nullptr;
}

CSFCElement* CInsertStepCmdBase::newTrans() const
{
    return transBlock() ? transBlock()->GetElement() : nullptr;
}

void CInsertStepCmdBase::Execute(CSFCPOU* pou)
{
    if (m_nResult != 0 || !pou)
        return;
    CSFCMultiSelected* sel = pou->GetMultiSelected();
    int t = PT::None;
    if (m_bPrevious) {
        t = sel->GetFirstType();
    } else {
        t = sel->GetLastType();
        // With no last type reported, the first type stands for the whole selection.
        if (t == PT::None)
            t = sel->GetFirstType();
    }
    // The result names the side the new pair will touch: 1 for a transition or alternative block,
    // 2 for a step, jump or parallel block, 0 for a refusal. An initial step gets 0 when inserting
    // before it, and a jump gets 0 when inserting after it.
    int result = 0;
    if (m_bPrevious) {
        if (t == PT::Transition || t == PT::Alternative)
            result = 1;
        else if (t == PT::Step || t == PT::Jump || t == PT::Parallel)
            result = 2;
    } else {
        if (t == PT::Step || t == PT::InitStep) {
            result = 2;
        } else if (t == PT::Transition) {
            result = 1;
        } else if (t == PT::Parallel || t == PT::Alternative) {
            CSFCLogicBlock* last = lastSelectedBlock(sel);
            // Nothing can follow a branch block whose branches are all closed, so at least one
            // open end is required.
            if (last && last->CountOpenEnds(pou) > 0)
                result = t == PT::Parallel ? 2 : 1;
        }
    }
    if (result == 0)
        return;

    if (sel->IsWholeFlow()) {
        m_pFlow = sel->GetFlow();
        if (!m_pFlow)
            return;
        // A flow with a bare element has no block list to index, so position 0 refers to the
        // wrapper that Redo will put there.
        if (m_pFlow->GetElement()) {
            m_bSingle = true;
            m_nPos = m_nOtherPos = 0;
        } else {
            const int last = m_pFlow->GetBlockList()->size() - 1;
            m_nPos = m_bPrevious ? 0 : last;
            m_nOtherPos = m_bPrevious ? last : 0;
        }
    } else {
        const QList<CSFCLogicBlock*>& blocks = sel->GetBlockList();
        if (blocks.isEmpty())
            return;
        m_pFlow = blocks.first()->GetParentFlow();
        const int first = indexIn(m_pFlow, blocks.first());
        const int last = indexIn(m_pFlow, blocks.last());
        if (first < 0 || last < 0)
            return;
        // The pair goes next to the near edge of the selection: for blocks 2 to 4, position 2 when
        // inserting before and 4 when inserting after.
        m_nPos = m_bPrevious ? first : last;
        m_nOtherPos = m_bPrevious ? last : first;
    }
    // Built after the last refusal, because makeStep and makeTrans already use up ids and change
    // the index.
    m_newBlocks.append(blockOf(makeStep(pou)));
    if (m_bSingle)
        m_newBlocks.append(new CSFCLogicBlock(SFCBlockKind::Single, QRectF()));
    m_newBlocks.append(blockOf(makeTrans(pou)));
    m_nResult = result;
}

bool CInsertStepCmdBase::Redo(CSFCPOU* pou)
{
    if (m_nResult == 0 || !pou || !m_pFlow)
        return false;
    if (m_bSingle) {
        CSFCLogicBlock* empty = m_newBlocks.at(1);
        // The bare element moves into the empty block, which becomes block 0 and gives the pair a
        // neighbour in the list.
        putInBlock(empty, m_pFlow->GetElement());
        m_pFlow->SetElement(nullptr);
        m_pFlow->GetBlockList()->clear();
        insertBlock(m_pFlow, 0, empty);
    }
    const QList<CSFCLogicBlock*> pair{stepBlock(), transBlock()};
    if (m_bPrevious)
        m_pFlow->InsertBlocksBefore(pou, m_nPos, m_nResult == 1, pair);
    else
        m_pFlow->InsertBlocksAfter(pou, m_nPos, m_nResult == 1, pair);
    // Execute entered these elements already, but Undo removes them from the index, so a repeated
    // Redo has to enter them again.
    pou->SetElement(newStep());
    pou->SetElement(newTrans());
    addSteps(pou, 1);
    addTransitions(pou, 1);
    return true;
}

bool CInsertStepCmdBase::Undo(CSFCPOU* pou)
{
    if (m_nResult == 0 || !pou || !m_pFlow)
        return false;
    QList<CSFCLogicBlock*>* list = m_pFlow->GetBlockList();
    if (m_bSingle) {
        // The pair went before or after the wrapper, so the wrapper is now last or first. Its
        // element returns to the flow, and the wrapper must not keep a pointer to it, since the
        // destructor deletes the wrapper.
        CSFCLogicBlock* holder = m_bPrevious ? list->last() : list->first();
        CSFCElement* element = holder->GetElement();
        holder->SetElement(nullptr);
        list->clear();
        putInFlow(m_pFlow, element);
    } else if (m_bPrevious) {
        // Inserted before, the pair occupies m_nPos and the next place, and the higher index goes
        // first so the lower stays valid. Inserted after position 3, it sits at 4 and 5, and both
        // removals happen at 4.
        list->removeAt(m_nPos + 1);
        list->removeAt(m_nPos);
    } else {
        list->removeAt(m_nPos + 1);
        list->removeAt(m_nPos + 1);
    }
    pou->RemoveElement(newStep()->GetID());
    pou->RemoveElement(newTrans()->GetID());
    addSteps(pou, -1);
    addTransitions(pou, -1);
    return true;
}

void CInsertStepCmdBase::ReleasePrepared(CSFCPOU* pou)
{
    if (m_nResult == 0 || !pou)
        return;
    // The ids are read from the elements, so the index is cleared before the blocks are deleted. A
    // result of 0 then makes Redo and Undo refuse.
    pou->RemoveElement(newStep()->GetID());
    pou->RemoveElement(newTrans()->GetID());
    qDeleteAll(m_newBlocks);
    m_newBlocks.clear();
    m_nResult = 0;
}

// --- branch insertion --------------------------------------------------------------------------

CInsertBranchCmdBase::~CInsertBranchCmdBase()
{
    if (m_nState == 1) {
        // The replaced block gave its element to the receiving flow.
        delete m_pReplacedBlock;
    } else if (m_nState == 2) {
        // The new block's tree includes the new branch and the receiving flow. Undo has emptied
        // the latter, so no chart node is destroyed with it. Without a new block, the branch
        // stands alone.
        if (m_pNewBlock)
            CSFCLogicBlock::DestroyTree(m_pNewBlock);
        else
            CSFCFlow::DestroyTree(m_pNewBranch);
    }
}

CSFCElement* CInsertBranchCmdBase::newElement() const
{
    return m_pNewBranch ? m_pNewBranch->GetElement() : nullptr;
}

void CInsertBranchCmdBase::countNew(CSFCPOU* pou, int delta) const
{
    // A new alternative branch starts as one transition and a parallel one as one step, so just
    // that count changes.
    if (m_nKind == SFCBlockKind::Alternative)
        addTransitions(pou, delta);
    else
        addSteps(pou, delta);
}

// Settles on one of four forms: a branch beside a selected one, a lone element replaced by a
// two-branch block, another branch for an existing block of the same kind, or a run wrapped as one
// branch of a new block.
void CInsertBranchCmdBase::Execute(CSFCPOU* pou)
{
    if (m_bResult || !pou)
        return;
    CSFCMultiSelected* sel = pou->GetMultiSelected();
    const bool parallel = m_nKind == SFCBlockKind::Parallel;
    if (sel->IsWholeFlow()) {
        CSFCFlow* flow = sel->GetFlow();
        CSFCLogicBlock* block = flow ? flow->GetParentBlock() : nullptr;
        // A branch can join just a block of its own kind; a parallel branch is not put into an
        // alternative block.
        if (!block || block->GetKind() != m_nKind)
            return;
        m_bBranchMode = true;
        m_pBlock = block;
        m_nBranchPos = block->GetFlowList()->indexOf(flow);
    } else {
        if (sel->GetShape() != (parallel ? 0 : 1))
            return;
        const QList<CSFCLogicBlock*>& blocks = sel->GetBlockList();
        if (blocks.isEmpty())
            return;
        m_pFlow = blocks.first()->GetParentFlow();
        m_nFirst = indexIn(m_pFlow, blocks.first());
        m_nLast = indexIn(m_pFlow, blocks.last());
        if (m_nFirst < 0 || m_nLast < m_nFirst)
            return;
        CSFCLogicBlock* first = m_pFlow->GetBlockList()->at(m_nFirst);
        if (m_nFirst == m_nLast) {
            if (first->GetElement()) {
                // The initial step may not end up inside a parallel branch, whether selected alone
                // or at the head of a run.
                if (parallel && isInitialStep(first->GetElement()))
                    return;
                m_pReplacedBlock = first;
            } else if (first->GetKind() != m_nKind) {
                // A branch block of the other kind cannot take this branch.
                return;
            }
        } else if (parallel && isInitialStep(first->GetElement())) {
            return;
        }
    }
    m_pNewBranch = new CSFCFlow;
    putInFlow(m_pNewBranch, parallel ? static_cast<CSFCElement*>(makeStep(pou)) : makeTrans(pou));
    // A new block is needed unless a branch block exists to take the branch. Inside a flow, equal
    // positions without a replaced block mean the selected block is itself that branch block.
    if (!m_bBranchMode && !(m_nFirst == m_nLast && !m_pReplacedBlock)) {
        m_pReceiving = new CSFCFlow;
        m_pNewBlock = new CSFCLogicBlock(m_nKind, QRectF());
        // The receiving flow is still empty; Redo fills it with the selected content. m_bLeft
        // decides which of the two comes first.
        insertBranch(m_pNewBlock, 0, m_bLeft ? m_pNewBranch : m_pReceiving);
        insertBranch(m_pNewBlock, 1, m_bLeft ? m_pReceiving : m_pNewBranch);
    }
    m_bResult = true;
}

bool CInsertBranchCmdBase::Redo(CSFCPOU* pou)
{
    if (!m_bResult || !pou)
        return false;
    if (m_bBranchMode) {
        // With the selected branch at 1, a left insertion takes place 1 and pushes it to 2, while
        // a right one goes in at 2.
        insertBranch(m_pBlock, m_bLeft ? m_nBranchPos : m_nBranchPos + 1, m_pNewBranch);
    } else if (m_nFirst == m_nLast && m_pReplacedBlock) {
        putInFlow(m_pReceiving, m_pReplacedBlock->GetElement());
        // The new block goes in behind the old one and slides into its place when that is removed.
        // The old block is kept without its element as a shell for Undo.
        insertBlock(m_pFlow, m_nFirst + 1, m_pNewBlock);
        m_pFlow->GetBlockList()->removeAt(m_nFirst);
        m_pReplacedBlock->SetElement(nullptr);
    } else if (m_nFirst == m_nLast) {
        CSFCLogicBlock* block = m_pFlow->GetBlockList()->at(m_nFirst);
        insertBranch(block, m_bLeft ? 0 : block->GetFlowList()->size(), m_pNewBranch);
    } else {
        QList<CSFCLogicBlock*>* list = m_pFlow->GetBlockList();
        // insertBlock points each block at the receiving flow while the outer list still holds it,
        // so the indexes stay valid until the second loop. Wrapping 1 to 3 of five blocks leaves
        // three: the old 0, the new block and the old 4.
        for (int i = m_nFirst; i <= m_nLast; ++i)
            insertBlock(m_pReceiving, m_pReceiving->GetBlockList()->size(), list->at(i));
        for (int i = m_nFirst; i <= m_nLast; ++i)
            list->removeAt(m_nFirst);
        insertBlock(m_pFlow, m_nFirst, m_pNewBlock);
    }
    pou->SetElement(newElement());
    countNew(pou, 1);
    return true;
}

bool CInsertBranchCmdBase::Undo(CSFCPOU* pou)
{
    if (!m_bResult || !pou)
        return false;
    if (m_bBranchMode) {
        m_pBlock->GetFlowList()->removeAt(m_bLeft ? m_nBranchPos : m_nBranchPos + 1);
    } else if (m_nFirst == m_nLast && m_pReplacedBlock) {
        // The shell gets its element back and returns to m_nFirst, which pushes the new block one
        // place on, where it is removed.
        putInBlock(m_pReplacedBlock, m_pReceiving->GetElement());
        m_pReceiving->SetElement(nullptr);
        insertBlock(m_pFlow, m_nFirst, m_pReplacedBlock);
        m_pFlow->GetBlockList()->removeAt(m_nFirst + 1);
    } else if (m_nFirst == m_nLast) {
        QList<CSFCFlow*>* branches = m_pFlow->GetBlockList()->at(m_nFirst)->GetFlowList();
        if (m_bLeft)
            branches->removeFirst();
        else
            branches->removeLast();
    } else {
        QList<CSFCLogicBlock*>* moved = m_pReceiving->GetBlockList();
        // Blocks go back behind the new block, and its removal then closes the gap: with m_nFirst
        // 1 and 3 blocks, they land at 2, 3 and 4 and end at 1, 2 and 3.
        for (int i = 0; i < moved->size(); ++i)
            insertBlock(m_pFlow, m_nFirst + 1 + i, moved->at(i));
        // Emptied so that destroying the new block later doesn't reach blocks that are back in the
        // chart.
        moved->clear();
        m_pFlow->GetBlockList()->removeAt(m_nFirst);
    }
    pou->RemoveElement(newElement()->GetID());
    countNew(pou, -1);
    return true;
}

void CInsertBranchCmdBase::ReleasePrepared(CSFCPOU* pou)
{
    if (!m_bResult || !pou)
        return;
    pou->RemoveElement(newElement()->GetID());
    // Never linked into the chart: the prepared nodes go with the command.
    if (m_pNewBlock)
        CSFCLogicBlock::DestroyTree(m_pNewBlock);
    else
        CSFCFlow::DestroyTree(m_pNewBranch);
    // The pointers are dropped so the destructor cannot free the nodes a second time. The replaced
    // block was never detached and still belongs to the chart, so it is just forgotten.
    m_pNewBlock = nullptr;
    m_pNewBranch = nullptr;
    m_pReceiving = nullptr;
    m_pReplacedBlock = nullptr;
    m_bResult = false;
}

// --- jump insertion ----------------------------------------------------------------------------

CInsertJumpCmdBase::~CInsertJumpCmdBase()
{
    if (m_nState == 2)
        qDeleteAll(m_newBlocks);
}

// Finds the branch by its position in the block, so the block's branches must stand as they did in
// Execute. A position out of range gives null, and Redo and Undo then return false.
CSFCFlow* CInsertJumpCmdBase::targetBranch() const
{
    return m_pBlock ? m_pBlock->GetFlowList()->value(m_nBranchPos) : nullptr;
}

// The blocks that go at the end of the branch: the transition, if there is one, and then the jump.
// The wrapper is left out because its element was in the chart before. Without a wrapper,
// removeOne finds nothing to remove.
QList<CSFCLogicBlock*> CInsertJumpCmdBase::appended() const
{
    QList<CSFCLogicBlock*> out = m_newBlocks;
    out.removeOne(m_pEmptyBlock);
    return out;
}

void CInsertJumpCmdBase::Execute(CSFCPOU* pou)
{
    if (m_bResult || !pou)
        return;
    // The transition goes with parallel blocks, whose branches end in a step and need one before
    // the jump. An alternative branch already ends in a transition and takes the jump directly.
    const qint32 kind = m_bWithTrans ? SFCBlockKind::Parallel : SFCBlockKind::Alternative;
    CSFCMultiSelected* sel = pou->GetMultiSelected();
    CSFCFlow* flow = nullptr;
    bool single = false;
    if (sel->IsWholeFlow()) {
        flow = sel->GetFlow();
        single = flow && flow->GetElement();
    } else {
        if (sel->GetBlockList().isEmpty())
            return;
        flow = sel->GetBlockList().first()->GetParentFlow();
        if (flow == pou->GetSFCFlow())
            return;
    }
    CSFCLogicBlock* block = flow ? flow->GetParentBlock() : nullptr;
    if (!block || block->GetKind() != kind)
        return;
    // The target branch must still be open.
    if (flow->GetElement()) {
        // A jump already closes this branch, so a second one could not be reached.
        if (isJump(flow->GetElement()))
            return;
    } else {
        if (flow->GetBlockList()->isEmpty() || flow->GetBlockList()->last()->CountOpenEnds(pou) < 1)
            return;
    }
    // If this is the block's last open end, the jump closes the whole block, and CanInsertJump2
    // has to agree. With 2 or more open ends, another way out remains.
    if (block->CountOpenEnds(pou) == 1 && !pou->CanInsertJump2(block))
        return;
    m_pBlock = block;
    m_nBranchPos = block->GetFlowList()->indexOf(flow);
    m_bSingle = single;
    if (m_bWithTrans)
        m_newBlocks.append(blockOf(makeTrans(pou)));
    if (m_bSingle) {
        m_pEmptyBlock = new CSFCLogicBlock(SFCBlockKind::Single, QRectF());
        // The wrapper comes after the transition in this list but first in the branch: the list
        // reads transition, wrapper, jump, and the branch reads wrapper, transition, jump.
        m_newBlocks.append(m_pEmptyBlock);
    }
    m_newBlocks.append(blockOf(makeJump(pou)));
    m_bResult = true;
}

bool CInsertJumpCmdBase::Redo(CSFCPOU* pou)
{
    CSFCFlow* branch = targetBranch();
    if (!m_bResult || !pou || !branch)
        return false;
    if (m_bSingle) {
        // The lone element has to become a block before others can follow it in the same flow.
        putInBlock(m_pEmptyBlock, branch->GetElement());
        branch->SetElement(nullptr);
        branch->GetBlockList()->clear();
        insertBlock(branch, 0, m_pEmptyBlock);
    }
    for (CSFCLogicBlock* block : appended()) {
        insertBlock(branch, branch->GetBlockList()->size(), block);
        pou->SetElement(block->GetElement());
    }
    if (m_bWithTrans)
        addTransitions(pou, 1);
    return true;
}

bool CInsertJumpCmdBase::Undo(CSFCPOU* pou)
{
    CSFCFlow* branch = targetBranch();
    if (!m_bResult || !pou || !branch)
        return false;
    QList<CSFCLogicBlock*>* list = branch->GetBlockList();
    if (m_bSingle) {
        // Redo put the wrapper at the front, so the first block holds the original element. It
        // goes back to the branch, and the wrapper lets go of it before the command can delete it.
        CSFCElement* element = list->first()->GetElement();
        list->first()->SetElement(nullptr);
        list->clear();
        putInFlow(branch, element);
    } else {
        // The new blocks are the last in the branch, so their number is enough: two removals with
        // a transition, one without.
        for (int i = 0; i < appended().size(); ++i)
            list->removeLast();
    }
    for (CSFCLogicBlock* block : appended())
        pou->RemoveElement(block->GetElement()->GetID());
    if (m_bWithTrans)
        addTransitions(pou, -1);
    return true;
}

void CInsertJumpCmdBase::ReleasePrepared(CSFCPOU* pou)
{
    if (!m_bResult || !pou)
        return;
    // Done before the deletion, as the ids come from the blocks' elements. The wrapper is still
    // empty and has no id to remove.
    for (CSFCLogicBlock* block : appended())
        pou->RemoveElement(block->GetElement()->GetID());
    qDeleteAll(m_newBlocks);
    m_newBlocks.clear();
    m_pEmptyBlock = nullptr;
    m_bResult = false;
}

// --- the parallel label ------------------------------------------------------------------------

void CExtrasAddLebelCmd::Execute(CSFCPOU* pou)
{
    if (m_nResult != 0 || !pou)
        return;
    CSFCMultiSelected* sel = pou->GetMultiSelected();
    if (sel->IsWholeFlow() || sel->GetBlockList().size() != 1)
        return;
    CSFCLogicBlock* block = sel->GetBlockList().first();
    CSFCFlow* flow = block->GetParentFlow();
    const int k = indexIn(flow, block);
    if (k < 0)
        return;
    // Accepts a lone transition or an alternative block, since a parallel block can follow either
    // one.
    const bool transitionLike = block->GetKind() == SFCBlockKind::Alternative ||
                                (block->GetKind() == SFCBlockKind::Single && block->GetElement() &&
                                 block->GetElement()->inherits("CSFCTransition"));
    if (!transitionLike || k + 1 >= flow->GetBlockList()->size())
        return;
    CSFCLogicBlock* next = flow->GetBlockList()->at(k + 1);
    // The label goes on the block after the selected one, and that must be a parallel block
    // without a label. Undo can therefore restore the old state by setting an empty label.
    if (next->GetKind() != SFCBlockKind::Parallel || !next->GetLabel().isEmpty())
        return;
    m_pBlock = next;
    m_nResult = 1;
}

bool CExtrasAddLebelCmd::Redo(CSFCPOU* pou)
{
    if (m_nResult == 0 || !pou)
        return false;
    m_pBlock->SetLabel(QStringLiteral("LOOP"));
    // Adds this one block to the POU's list directly, and Undo removes it the same way, so the
    // chart need not be searched again.
    pou->AddLogicBlock(m_pBlock);
    pou->SetSelectedFlag(false);
    pou->SetMultiSelectedFlag(false);
    pou->SetSelectedRect(QRectF(0, 0, 0, 0));
    pou->SetMultiSelectedRect(QRectF(0, 0, 0, 0));
    return true;
}

bool CExtrasAddLebelCmd::Undo(CSFCPOU* pou)
{
    if (m_nResult == 0 || !pou)
        return false;
    m_pBlock->SetLabel(QString());
    pou->RemoveLogicBlock(m_pBlock);
    return true;
}
