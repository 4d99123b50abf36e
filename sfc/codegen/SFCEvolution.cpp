// The evolution of a chart: a walk over its flows and blocks that gives each
// transition the block before it and the block after it and takes, per
// transition, the statements that compute its value and fire it. An
// alternative divergence becomes a priority chain (leftmost TRUE branch
// wins, at most one branch per cycle); a parallel divergence activates the
// first step of every branch together; a parallel convergence fires only
// when the last step of every branch is active and leaves them together.
// Every builder returns the first statement of its chain, or null.
#include <sfc/SFCLogic.h>

#include <sfc/CSFCPOU.h>
#include <sfc/SFCJump.h>
#include <sfc/SFCStep.h>
#include <sfc/SFCTransition.h>

#include "SFCCodeTree.h"

namespace kind = vp::xcg::kind;
namespace vt = vp::xcg::vt;
using sfc::code::append;
using sfc::code::binary;

namespace {

QList<CSFCLogicBlock*> blocksOf(const CSFCFlow* flow)
{
    return flow && flow->GetBlockList() ? *flow->GetBlockList() : QList<CSFCLogicBlock*>();
}

CSFCTransition* transitionOf(CSFCElement* element)
{
    return qobject_cast<CSFCTransition*>(element);
}

// An alternative block, or a simple block holding a transition.
bool isTransitionLike(const CSFCLogicBlock* block)
{
    return block && (block->GetKind() == SFCBlockKind::Alternative ||
                     (block->GetKind() == SFCBlockKind::Single && transitionOf(block->GetElement())));
}

tagXcgTreeNode* valueOf(CSFCPOU* pou, CSFCTransition* t)
{
    return pou->GetRightValueByVarText(t->MakeValueVarName(pou));
}

// A step as a predecessor: S.x, and its minimum time passed when it has one.
tagXcgTreeNode* stepActivity(CSFCPOU* pou, CSFCStep* step)
{
    tagXcgTreeNode* x = pou->GetRightValueByVarText(step->GetStepName() + QStringLiteral(".x"));
    if (!x || step->GetMinTime().trimmed().isEmpty())
        return x;
    return binary(kind::LogicAnd, vt::Bool, x, step->GetMinTimeTree(pou));
}

// The activity of a lone element as a predecessor: a step's, TRUE otherwise.
tagXcgTreeNode* loneActivity(CSFCPOU* pou, CSFCElement* element)
{
    if (auto* step = qobject_cast<CSFCStep*>(element))
        return stepActivity(pou, step);
    return pou->GetRightValueByVarText(QStringLiteral("TRUE"));
}

// A step's flag set (its start time taken) or cleared (its time reset);
// null when either statement cannot be built.
tagXcgTreeNode* stepSwitch(CSFCPOU* pou, CSFCStep* step, bool on)
{
    tagXcgTreeNode* flag = step->GetActiveFlagTree(pou, on);
    tagXcgTreeNode* time = on ? step->GetStartTimeTree(pou) : step->GetResetTimeTree(pou);
    if (!flag || !time)
        return nullptr;
    CIECPOU::AddNodeToTree(flag, time, 2);
    return flag;
}

tagXcgTreeNode* loneActivation(CSFCPOU* pou, CSFCElement* element)
{
    if (auto* step = qobject_cast<CSFCStep*>(element))
        return stepSwitch(pou, step, true);
    if (auto* jump = qobject_cast<CSFCJump*>(element))
        return jump->GetXcgTree(pou);
    return nullptr;
}

// The branch's first transition: a lone one or the element of a simple
// first block (that block in *block).
CSFCTransition* firstTransition(CSFCFlow* branch, CSFCLogicBlock** block = nullptr)
{
    if (block)
        *block = nullptr;
    if (branch->GetElement())
        return transitionOf(branch->GetElement());
    const QList<CSFCLogicBlock*> blocks = blocksOf(branch);
    if (blocks.isEmpty() || blocks.first()->GetKind() != SFCBlockKind::Single)
        return nullptr;
    if (block)
        *block = blocks.first();
    return transitionOf(blocks.first()->GetElement());
}

CSFCLogicBlock* firstAlternative(CSFCFlow* branch)
{
    const QList<CSFCLogicBlock*> blocks = blocksOf(branch);
    if (branch->GetElement() || blocks.isEmpty() || blocks.first()->GetKind() != SFCBlockKind::Alternative)
        return nullptr;
    return blocks.first();
}

}  // namespace

// --- neighbours ----------------------------------------------------------------------------------

CSFCLogicBlock* CSFCFlow::GetPrevLogicBlock(CSFCLogicBlock* block, CSFCLogicBlock* fallback) const
{
    const int i = m_pBlocks->indexOf(block);
    return isTransitionLike(block) && i > 0 ? m_pBlocks->at(i - 1) : fallback;
}

CSFCLogicBlock* CSFCFlow::GetNextLogicBlock(CSFCLogicBlock* block, CSFCLogicBlock* fallback) const
{
    const int i = m_pBlocks->indexOf(block);
    return isTransitionLike(block) && i >= 0 && i + 1 < m_pBlocks->size() ? m_pBlocks->at(i + 1) : fallback;
}

tagXcgTreeNode* CSFCLogicBlock::GetPredecessorCondition(CSFCPOU* pou, CSFCLogicBlock* block)
{
    if (!pou || !block)
        return nullptr;
    switch (block->GetKind()) {
    case SFCBlockKind::Single: return loneActivity(pou, block->GetElement());
    case SFCBlockKind::Parallel: {
        QList<tagXcgTreeNode*> parts;
        for (CSFCFlow* branch : qAsConst(block->m_flows)) {
            const QList<CSFCLogicBlock*> blocks = blocksOf(branch);
            tagXcgTreeNode* p = branch->GetElement() ? loneActivity(pou, branch->GetElement())
                                                     : GetPredecessorCondition(pou, blocks.value(blocks.size() - 1));
            if (!p)
                return nullptr;
            parts << p;
        }
        // AND(p1, AND(p2, ... AND(pn-1, pn)))
        tagXcgTreeNode* result = parts.isEmpty() ? nullptr : parts.takeLast();
        while (result && !parts.isEmpty())
            result = binary(kind::LogicAnd, vt::Bool, parts.takeLast(), result);
        return result;
    }
    case SFCBlockKind::Alternative: return pou->GetRightValueByVarText(QStringLiteral("TRUE"));
    default: return nullptr;
    }
}

tagXcgTreeNode* CSFCLogicBlock::GetDeactivation(CSFCPOU* pou, CSFCLogicBlock* block)
{
    if (!pou || !block)
        return nullptr;
    if (block->GetKind() == SFCBlockKind::Single) {
        auto* step = qobject_cast<CSFCStep*>(block->GetElement());
        return step ? stepSwitch(pou, step, false) : nullptr;
    }
    if (block->GetKind() != SFCBlockKind::Parallel)
        return nullptr;
    tagXcgTreeNode* chain = nullptr;
    for (CSFCFlow* branch : qAsConst(block->m_flows)) {
        if (branch->GetElement()) {
            if (auto* step = qobject_cast<CSFCStep*>(branch->GetElement())) {
                tagXcgTreeNode* piece = stepSwitch(pou, step, false);
                if (!piece)
                    return nullptr;
                append(chain, piece);
            }
        } else if (!blocksOf(branch).isEmpty()) {
            append(chain, GetDeactivation(pou, blocksOf(branch).last()));
        }
    }
    return chain;
}

tagXcgTreeNode* CSFCLogicBlock::GetActivation(CSFCPOU* pou, CSFCLogicBlock* block)
{
    if (!pou || !block)
        return nullptr;
    if (block->GetKind() == SFCBlockKind::Single)
        return loneActivation(pou, block->GetElement());
    if (block->GetKind() != SFCBlockKind::Parallel)
        return nullptr;
    tagXcgTreeNode* chain = nullptr;
    for (CSFCFlow* branch : qAsConst(block->m_flows)) {
        tagXcgTreeNode* piece = branch->GetElement() ? loneActivation(pou, branch->GetElement())
                                                     : GetActivation(pou, blocksOf(branch).value(0));
        if (!piece && qobject_cast<CSFCStep*>(branch->GetElement()))
            return nullptr;
        append(chain, piece);
    }
    return chain;
}

// --- sequences and blocks ------------------------------------------------------------------------

tagXcgTreeNode* CSFCFlow::GetEvolution(CSFCPOU* pou, CSFCLogicBlock* prev, CSFCLogicBlock* next)
{
    if (!pou)
        return nullptr;
    if (m_pElement) {
        // A lone step has no code of its own; a lone jump is reached through
        // the activation of the transition before it.
        if (CSFCTransition* t = transitionOf(m_pElement))
            return t->GetFireTree(pou, prev, next);
        return nullptr;
    }
    tagXcgTreeNode* chain = nullptr;
    for (CSFCLogicBlock* block : blocksOf(this))
        append(chain, block->GetEvolution(pou, this, GetPrevLogicBlock(block, prev), GetNextLogicBlock(block, next)));
    return chain;
}

tagXcgTreeNode* CSFCLogicBlock::GetEvolution(CSFCPOU* pou, CSFCFlow*, CSFCLogicBlock* prev, CSFCLogicBlock* next)
{
    if (!pou)
        return nullptr;
    switch (m_nKind) {
    case SFCBlockKind::Alternative: {
        tagXcgTreeNode* c = GetAlternativeIF(pou, prev, next);
        if (!c)
            return nullptr;
        tagXcgTreeNode* chain = GetAlternativePrologue(pou);
        append(chain, c);
        append(chain, GetAlternativeEvolution(pou, prev, next));
        return chain;
    }
    case SFCBlockKind::Parallel: {
        tagXcgTreeNode* chain = nullptr;
        for (CSFCFlow* branch : qAsConst(m_flows))
            append(chain, branch->GetEvolution(pou, prev, next));
        return chain;
    }
    default:
        // A step's own code is empty (the element base's); a jump has none here.
        if (CSFCTransition* t = transitionOf(m_pElement))
            return t->GetTransitionTree(pou, prev, next);
        return nullptr;
    }
}

tagXcgTreeNode* CSFCLogicBlock::GetAlternativePrologue(CSFCPOU* pou)
{
    tagXcgTreeNode* chain = nullptr;
    for (CSFCFlow* branch : qAsConst(m_flows)) {
        if (CSFCTransition* t = firstTransition(branch))
            append(chain, t->GetConditionTree(pou));
        else if (CSFCLogicBlock* nested = firstAlternative(branch))
            append(chain, nested->GetAlternativePrologue(pou));
    }
    return chain;
}

tagXcgTreeNode* CSFCLogicBlock::GetAlternativeCondition(CSFCPOU* pou)
{
    if (m_nKind == SFCBlockKind::Single) {
        CSFCTransition* t = transitionOf(m_pElement);
        return t ? valueOf(pou, t) : nullptr;
    }
    if (m_nKind != SFCBlockKind::Alternative)
        return nullptr;
    QList<tagXcgTreeNode*> parts;
    for (CSFCFlow* branch : qAsConst(m_flows)) {
        tagXcgTreeNode* b = nullptr;
        if (CSFCTransition* t = firstTransition(branch))
            b = valueOf(pou, t);
        else if (CSFCLogicBlock* nested = firstAlternative(branch))
            b = nested->GetAlternativeCondition(pou);
        if (!b)
            return nullptr;
        parts << b;
    }
    // OR(b1, OR(b2, ... OR(bn-1, bn)))
    tagXcgTreeNode* result = parts.isEmpty() ? nullptr : parts.takeLast();
    while (result && !parts.isEmpty())
        result = binary(kind::LogicOr, vt::Bool, parts.takeLast(), result);
    return result;
}

tagXcgTreeNode* CSFCLogicBlock::GetAlternativeIF(CSFCPOU* pou, CSFCLogicBlock* prev, CSFCLogicBlock* next)
{
    QList<tagXcgTreeNode*> conditions, thens;
    for (CSFCFlow* branch : qAsConst(m_flows)) {
        tagXcgTreeNode* c = nullptr;
        tagXcgTreeNode* t = nullptr;
        CSFCLogicBlock* holder = nullptr;
        if (CSFCTransition* tr = firstTransition(branch, &holder)) {
            c = valueOf(pou, tr);
            t = tr->GetFireTree(pou, prev, holder ? branch->GetNextLogicBlock(holder, next) : next);
        } else if (CSFCLogicBlock* nested = firstAlternative(branch)) {
            c = nested->GetAlternativeCondition(pou);
            t = nested->GetAlternativeIF(pou, prev, branch->GetNextLogicBlock(nested, next));
        }
        if (!c || !t)
            return nullptr;
        conditions << c;
        thens << t;
    }
    if (thens.size() < 2)
        return nullptr;
    // IF c1 THEN t1 ELSE IF c2 THEN t2 ... ELSE tn
    tagXcgTreeNode* chain = thens.last();
    for (int i = thens.size() - 2; i >= 0; --i) {
        chain = pou->CreateIFNode(conditions.at(i), thens.at(i), chain);
        if (!chain)
            return nullptr;
    }
    return chain;
}

tagXcgTreeNode* CSFCLogicBlock::GetAlternativeEvolution(CSFCPOU* pou, CSFCLogicBlock* prev, CSFCLogicBlock* next)
{
    tagXcgTreeNode* chain = nullptr;
    for (CSFCFlow* branch : qAsConst(m_flows))
        append(chain, branch->GetBranchEvolution(pou, prev, next));
    return chain;
}

tagXcgTreeNode* CSFCFlow::GetBranchEvolution(CSFCPOU* pou, CSFCLogicBlock* prev, CSFCLogicBlock* next)
{
    if (m_pElement)
        return nullptr;
    const QList<CSFCLogicBlock*> blocks = blocksOf(this);
    if (blocks.isEmpty())
        return nullptr;
    tagXcgTreeNode* chain = nullptr;
    if (blocks.first()->GetKind() == SFCBlockKind::Alternative)
        append(chain, blocks.first()->GetAlternativeEvolution(pou, prev, blocks.size() == 1 ? next : blocks.at(1)));
    // The first block's transition is already in the priority chain: a
    // one-block branch has nothing more (firing it again here would let it
    // fire outside the chain, beside the branch the chain chose).
    for (int i = 1; i < blocks.size(); ++i)
        append(chain, blocks.at(i)->GetEvolution(pou, this, GetPrevLogicBlock(blocks.at(i), prev),
                                                 GetNextLogicBlock(blocks.at(i), next)));
    return chain;
}
