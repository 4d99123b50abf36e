// Deletion of the selection: an action block, a branch, or a run of blocks,
// with the collapses that keep the chart an alternation of steps and
// transitions.

#include "SFCCommandSupport.h"

#include <sfc/CSFCPOU.h>
#include <sfc/SFCActionBlock.h>
#include <sfc/SFCCommands.h>
#include <sfc/SFCLogic.h>
#include <sfc/SFCMultiSelected.h>
#include <sfc/SFCStep.h>

#include <projdata/CPOU.h>

using namespace sfc::cmd;

namespace {

// Takes the selected action block, branch or run of blocks out of a chart and can put it back.
// Execute changes no links: it checks whether the selection may go and stores the pointers,
// positions and counts, with a type number from 1 to 8 for runs. Redo carries out that record on
// the tree, and Undo reverses it from the same numbers, so both need the chart as the step before
// left it. Both refuse to act until Execute has set m_bResult. Detached nodes stay alive in the
// command, and the destructor frees them when m_nState says they are out of the chart.
bool isKind(const CSFCLogicBlock* block, qint32 kind)
{
    // A missing block (nothing open up to the root) is of no kind.
    return block && block->GetKind() == kind;
}

}  // namespace

CDelCmd::~CDelCmd()
{
    // The command owns the nodes in state 1 alone. In other states they may still hang in the
    // chart, and freeing them here would leave the tree with dangling pointers.
    if (m_nState != 1)
        return;
    if (m_bActionMode) {
        delete m_pActionBlock;
        return;
    }
    if (m_bBranchMode) {
        if (!m_bTwoBranches) {
            CSFCFlow::DestroyTree(m_pFlow);
        } else if (m_bOtherSingle) {
            // Redo gave the other branch's element to the block, which stays in the chart, so just
            // the two detached flows are freed.
            CSFCFlow::DestroyTree(m_pFlow);
            CSFCFlow::DestroyTree(m_pOtherBranch);
        } else {
            // The dissolved block with both branches (the other one emptied).
            CSFCLogicBlock* block = m_pFlow->GetParentBlock();
            CSFCLogicBlock::DestroyTree(block);
        }
    } else if (m_nType == 7 || m_nType == 8) {
        for (CSFCLogicBlock* block : qAsConst(m_selected))
            CSFCLogicBlock::DestroyTree(block);
    } else if (m_nType >= 1 && m_nType <= 6) {
        // With a lone element left, the flow stays in the chart, so the selected blocks and the
        // emptied wrapper are freed one by one. Otherwise the flow itself left its parent, still
        // listing the selected and the remaining blocks, and its tree takes them along.
        if (m_bRemainingSingle) {
            for (CSFCLogicBlock* block : qAsConst(m_selected))
                CSFCLogicBlock::DestroyTree(block);
            delete m_pRemaining;
        } else {
            CSFCFlow::DestroyTree(m_pFlow);
        }
    }
    qDeleteAll(m_childPOUs);
}

void CDelCmd::Execute(CSFCPOU* pou)
{
    if (m_bResult || !pou)
        return;
    if (pou->GetSelectActionBlockFlag()) {
        CSFCActionBlock* block = pou->GetSelectActionBlock();
        CSFCStep* step = block ? block->GetParentStep() : nullptr;
        if (!step)
            return;
        m_bActionMode = true;
        m_pActionBlock = block;
        m_pStep = step;
        m_nActionPos = step->GetActionBlockList()->indexOf(block);
        // A block missing from its step's list has index -1, which leaves m_bResult false.
        m_bResult = m_nActionPos >= 0;
        return;
    }
    CSFCMultiSelected* sel = pou->GetMultiSelected();
    if (sel->IsWholeFlow()) {
        CSFCFlow* flow = sel->GetFlow();
        CSFCLogicBlock* block = flow ? flow->GetParentBlock() : nullptr;
        if (!block || !branchMayGo(pou, flow, block))
            return;
        m_bBranchMode = true;
        m_pFlow = flow;
        QList<CSFCFlow*>* branches = block->GetFlowList();
        m_nPosInParent = branches->indexOf(flow);
        // Taking one of two branches would leave a branch block with a single branch, so the block
        // dissolves into the other one. Kind, position and block count are stored here because
        // Redo overwrites the kind and empties the other branch.
        if (branches->size() == 2) {
            m_bTwoBranches = true;
            m_nBlockKind = block->GetKind();
            m_pOtherBranch = m_nPosInParent == 0 ? branches->last() : branches->first();
            m_bOtherSingle = m_pOtherBranch->GetElement() != nullptr;
            if (!m_bOtherSingle)
                m_nOtherCount = m_pOtherBranch->GetBlockList()->size();
            m_nBlockPos = block->GetParentFlow() ? block->GetParentFlow()->GetBlockList()->indexOf(block) : -1;
            if (m_nBlockPos < 0)
                return;
        }
        flow->CollectChildPOUs(pou, m_childPOUs);
        m_bResult = true;
        return;
    }
    executeRange(pou);
}

// Tells whether the chart can spare the branch. A closed branch, one that ends in a jump or in a
// block with no open ends, takes no way out with it and may go. An open one may go while others
// stay open: of 3 open ends 2 remain, but with 1 the whole block would close, so CanInsertJump2
// decides.
bool CDelCmd::branchMayGo(CSFCPOU* pou, CSFCFlow* branch, CSFCLogicBlock* block) const
{
    bool closed = false;
    if (branch->GetElement())
        closed = branch->GetElement()->inherits("CSFCJump");
    else if (!branch->GetBlockList()->isEmpty())
        closed = branch->GetBlockList()->last()->CountOpenEnds(pou) == 0;
    if (closed)
        return true;
    // The last open branch of the block may only go where the block's own
    // end could be closed.
    if (block->CountOpenEnds(pou) == 1)
        return pou->CanInsertJump2(block);
    return true;
}

void CDelCmd::executeRange(CSFCPOU* pou)
{
    CSFCMultiSelected* sel = pou->GetMultiSelected();
    const QList<CSFCLogicBlock*> blocks = sel->GetBlockList();
    if (blocks.isEmpty())
        return;
    CSFCFlow* flow = blocks.first()->GetParentFlow();
    if (!flow)
        return;
    const bool root = flow == pou->GetSFCFlow();
    CSFCLogicBlock* parent = flow->GetParentBlock();
    QList<CSFCLogicBlock*>* list = flow->GetBlockList();
    // True when one block outlives the run, for example 2 selected out of 3. A branch then holds a
    // lone block and has to collapse.
    const bool oneLeft = list->size() - blocks.size() == 1;
    const int shape = sel->GetShape();
    // Types 7 and 8 cut out the run and leave the flow as it is; types 1 to 6 collapse the flow
    // around the remaining block. Types 1 and 4 keep the last block and types 2, 3, 5 and 6 the
    // first, and Undo depends on that split to rebuild the order.
    int type = 0;
    CSFCLogicBlock* remaining = nullptr;
    switch (shape) {
    case 2:
        // A run that begins with the root flow's initial step is refused, so that step stays in
        // the chart.
        if (root && blocks.first()->GetElement() && blocks.first()->GetElement()->inherits("CSFCInitStep"))
            return;
        if (oneLeft) {
            if (isKind(parent, SFCBlockKind::Parallel)) {
                type = 4;
                remaining = list->last();
            } else if (isKind(parent, SFCBlockKind::Alternative)) {
                type = 2;
                remaining = list->first();
            }
        } else {
            type = 8;
        }
        break;
    case 3:
        if (oneLeft) {
            if (isKind(parent, SFCBlockKind::Parallel)) {
                type = 3;
                remaining = list->first();
            } else if (isKind(parent, SFCBlockKind::Alternative)) {
                type = 1;
                remaining = list->last();
            }
        } else {
            type = 7;
        }
        break;
    case 5:
    case 6: {
        if (!isKind(parent, SFCBlockKind::Alternative))
            return;
        CSFCFlow* outer = parent->GetParentFlow();
        const bool parentLast = outer && !outer->GetBlockList()->isEmpty() && outer->GetBlockList()->last() == parent;
        // This matters just when the parent block ends its outer flow. If FindOpenBlock yields no
        // block, isKind answers false and the deletion goes on.
        if (parentLast && isKind(blocks.last()->FindOpenBlock(pou), SFCBlockKind::Parallel))
            return;
        type = oneLeft ? 6 : 8;
        if (oneLeft)
            remaining = list->first();
        break;
    }
    case 7: {
        if (!isKind(parent, SFCBlockKind::Parallel))
            return;
        CSFCFlow* outer = parent->GetParentFlow();
        const bool parentLast = outer && !outer->GetBlockList()->isEmpty() && outer->GetBlockList()->last() == parent;
        if (parentLast && isKind(blocks.last()->FindOpenBlock(pou), SFCBlockKind::Alternative))
            return;
        type = oneLeft ? 5 : 7;
        if (oneLeft)
            remaining = list->first();
        break;
    }
    default:
        return;
    }
    m_nType = type;
    m_pFlow = flow;
    m_selected = blocks;
    m_pRemaining = remaining;
    // Redo empties the remaining block's branch list, so Undo needs this count to know how many of
    // the parent's branches to take back.
    m_nRemainingBranches = remaining && !remaining->GetElement() ? remaining->GetFlowList()->size() : 0;
    m_bRemainingSingle = remaining && remaining->GetElement();
    if (parent)
        m_nPosInParent = parent->GetFlowList()->indexOf(flow);
    m_nFirst = list->indexOf(blocks.first());
    m_nLast = list->indexOf(blocks.last());
    if (m_nFirst < 0 || m_nLast < m_nFirst)
        return;
    for (CSFCLogicBlock* block : blocks)
        block->CollectChildPOUs(pou, m_childPOUs);
    m_bResult = true;
}

void CDelCmd::relabel(CSFCPOU* pou) const
{
    sfc::cmd::relabel(pou);
}

void CDelCmd::clearSelection(CSFCPOU* pou) const
{
    pou->SetSelectedFlag(false);
    pou->SetMultiSelectedFlag(false);
    pou->SetSelectedRect(QRectF(0, 0, 0, 0));
    pou->SetMultiSelectedRect(QRectF(0, 0, 0, 0));
}

bool CDelCmd::Redo(CSFCPOU* pou)
{
    if (!m_bResult || !pou)
        return false;
    if (m_bActionMode) {
        m_pStep->GetActionBlockList()->removeOne(m_pActionBlock);
        m_pActionBlock->SetParentStep(nullptr);
        m_pActionBlock->SetSelected(false);
        m_pStep->SetActionCount(m_pStep->GetActionCount() - 1);
        pou->SetSelectActionBlockFlag(false);
        pou->SetSelectActionBlock(nullptr);
        return true;
    }
    if (m_bBranchMode) {
        CSFCLogicBlock* block = m_pFlow->GetParentBlock();
        if (!m_bTwoBranches) {
            // The list drops the branch, but the branch keeps its parent block pointer, through
            // which Undo finds the way back.
            block->GetFlowList()->removeOne(m_pFlow);
        } else if (m_bOtherSingle) {
            putInBlock(block, m_pOtherBranch->GetElement());
            block->GetFlowList()->clear();
            m_pOtherBranch->SetElement(nullptr);
            block->SetKind(SFCBlockKind::Single);
        } else {
            CSFCFlow* outer = block->GetParentFlow();
            QList<CSFCLogicBlock*>* moved = m_pOtherBranch->GetBlockList();
            // The other branch's blocks go in behind the block before it is removed, so they end
            // up in its place. With the block at 2 and 3 blocks to move, they land at 3, 4 and 5
            // and slide to 2, 3 and 4.
            for (int i = 0; i < moved->size(); ++i)
                insertBlock(outer, m_nBlockPos + 1 + i, moved->at(i));
            outer->GetBlockList()->removeAt(m_nBlockPos);
            // Emptied so that the moved blocks are listed once, in the outer flow. Otherwise
            // destroying the dissolved block would also destroy them.
            moved->clear();
        }
        m_pFlow->RemoveElements(pou);
    } else {
        QList<CSFCLogicBlock*>* list = m_pFlow->GetBlockList();
        if (m_nType == 7 || m_nType == 8) {
            // Each removal shifts the rest down, so the index stays at m_nFirst: a run from 2 to 4
            // is three removals at 2.
            for (int i = m_nFirst; i <= m_nLast; ++i)
                list->removeAt(m_nFirst);
        } else if (m_nType >= 1 && m_nType <= 6) {
            if (!m_bRemainingSingle) {
                CSFCLogicBlock* parent = m_pFlow->GetParentBlock();
                QList<CSFCFlow*>* joined = m_pRemaining->GetFlowList();
                // The remaining branch block gives its branches to the parent, in the place of the
                // flow that held it. For branches A, B, C with B collapsing into X and Y, the list
                // becomes A, B, X, Y, C and then A, X, Y, C.
                for (int i = 0; i < joined->size(); ++i)
                    insertBranch(parent, m_nPosInParent + 1 + i, joined->at(i));
                parent->GetFlowList()->removeAt(m_nPosInParent);
                joined->clear();
            } else {
                CSFCElement* element = m_pRemaining->GetElement();
                // A flow holds either an element or a list of blocks, so the list is emptied
                // before the element moves in. The blocks live on in m_selected and m_pRemaining.
                list->clear();
                putInFlow(m_pFlow, element);
                m_pRemaining->SetElement(nullptr);
            }
        } else {
            return false;
        }
        for (CSFCLogicBlock* block : qAsConst(m_selected))
            block->RemoveElements(pou);
    }
    for (CPOU* child : qAsConst(m_childPOUs))
        if (!pou->DelPOU(child))
            return false;
    // Has to follow the relinking, since the labelled blocks are collected from the chart as it
    // now stands.
    relabel(pou);
    clearSelection(pou);
    return true;
}

bool CDelCmd::Undo(CSFCPOU* pou)
{
    if (!m_bResult || !pou)
        return false;
    if (m_bActionMode) {
        m_pStep->GetActionBlockList()->insert(qBound(0, m_nActionPos, m_pStep->GetActionBlockList()->size()),
                                             m_pActionBlock);
        m_pActionBlock->SetParentStep(m_pStep);
        m_pStep->SetActionCount(m_pStep->GetActionCount() + 1);
        return true;
    }
    if (m_bBranchMode) {
        CSFCLogicBlock* block = m_pFlow->GetParentBlock();
        if (!m_bTwoBranches) {
            insertBranch(block, m_nPosInParent, m_pFlow);
        } else if (m_bOtherSingle) {
            // The element goes back to its branch before the block lets go of it, and the old kind
            // returns once both branches are listed again in their former order.
            putInFlow(m_pOtherBranch, block->GetElement());
            block->SetElement(nullptr);
            block->GetFlowList()->clear();
            insertBranch(block, 0, m_nPosInParent == 0 ? m_pFlow : m_pOtherBranch);
            insertBranch(block, 1, m_nPosInParent == 0 ? m_pOtherBranch : m_pFlow);
            block->SetKind(m_nBlockKind);
        } else {
            CSFCFlow* outer = block->GetParentFlow();
            QList<CSFCLogicBlock*>* list = outer->GetBlockList();
            // All blocks are first read at their present places and then removed, so the indexes
            // hold during the first loop. With position 2 and count 3 it reads 2, 3 and 4, then
            // removes three times at 2.
            for (int i = 0; i < m_nOtherCount; ++i)
                insertBlock(m_pOtherBranch, i, list->at(m_nBlockPos + i));
            for (int i = 0; i < m_nOtherCount; ++i)
                list->removeAt(m_nBlockPos);
            insertBlock(outer, m_nBlockPos, block);
        }
        // Runs after the branch is linked in again, the reverse of RemoveElements in Redo.
        m_pFlow->AddElementsToPOU(pou, true);
    } else {
        QList<CSFCLogicBlock*>* list = m_pFlow->GetBlockList();
        if (m_nType == 7 || m_nType == 8) {
            for (int i = 0; i < m_selected.size(); ++i)
                insertBlock(m_pFlow, m_nFirst + i, m_selected.at(i));
        } else if (m_nType >= 1 && m_nType <= 6) {
            if (!m_bRemainingSingle) {
                CSFCLogicBlock* parent = m_pFlow->GetParentBlock();
                QList<CSFCFlow*>* branches = parent->GetFlowList();
                // Undoes the join: the branches go back to the remaining block, are dropped from
                // the parent's list, and the flow takes their place. insertBranch also resets each
                // one's parent block.
                for (int i = 0; i < m_nRemainingBranches; ++i)
                    insertBranch(m_pRemaining, i, branches->at(m_nPosInParent + i));
                for (int i = 0; i < m_nRemainingBranches; ++i)
                    branches->removeAt(m_nPosInParent);
                insertBranch(parent, m_nPosInParent, m_pFlow);
            } else {
                putInBlock(m_pRemaining, m_pFlow->GetElement());
                m_pFlow->SetElement(nullptr);
                QList<CSFCLogicBlock*> order = m_selected;
                // Types 1 and 4 kept the last block, so it follows the selected ones; for the
                // other types it comes first.
                if (m_nType == 1 || m_nType == 4)
                    order.append(m_pRemaining);
                else
                    order.prepend(m_pRemaining);
                list->clear();
                for (CSFCLogicBlock* block : qAsConst(order))
                    insertBlock(m_pFlow, list->size(), block);
            }
        } else {
            return false;
        }
        for (CSFCLogicBlock* block : qAsConst(m_selected))
            block->AddElementsToPOU(pou, true);
    }
    for (CPOU* child : qAsConst(m_childPOUs))
        if (!pou->RecoverPOU(child))
            return false;
    relabel(pou);
    return true;
}
