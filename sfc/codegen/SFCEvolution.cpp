#include "SFCEvolution.h"

#include <sfc/CSFCPOU.h>
#include <sfc/SFCJump.h>
#include <sfc/SFCLogic.h>
#include <sfc/SFCStep.h>
#include <sfc/SFCTransition.h>

#include <iec/CIECParse.h>
#include <iec/SyntaxTree.h>

#include <base/Local8.h>
#include <xcg/XcgApi.h>

namespace kind = vp::xcg::kind;
namespace vt = vp::xcg::vt;

namespace sfc::codegen {

namespace {

tagXcgTreeNode* firstOf(tagXcgTreeNode* chain)
{
    while (chain && chain->prev)
        chain = chain->prev;
    return chain;
}

void append(tagXcgTreeNode*& head, tagXcgTreeNode* chain)
{
    chain = firstOf(chain);
    if (!chain)
        return;
    if (!head)
        head = chain;
    else
        CSFCPOU::LinkTwoXcgTree(head, chain);
}

tagXcgTreeNode* logicAnd(tagXcgTreeNode* a, tagXcgTreeNode* b)
{
    if (!a || !b)
        return nullptr;
    tagXcgTreeNode* n = CIECPOU::NewXcgTreeNode(kind::LogicAnd, vt::Bool);
    if (!n)
        return nullptr;
    n->child[0] = a;
    a->parent = n;
    n->child[1] = b;
    b->parent = n;
    return n;
}

tagXcgTreeNode* logicOr(tagXcgTreeNode* a, tagXcgTreeNode* b)
{
    tagXcgTreeNode* n = a && b ? CIECPOU::NewXcgTreeNode(kind::LogicOr, vt::Bool) : nullptr;
    if (!n)
        return nullptr;
    n->child[0] = a;
    a->parent = n;
    n->child[1] = b;
    b->parent = n;
    return n;
}

QList<CSFCLogicBlock*> blocksOf(CSFCFlow* flow)
{
    return flow && flow->GetBlockList() ? *flow->GetBlockList() : QList<CSFCLogicBlock*>();
}

// The element of a lone flow or of a kind-0 block.
CSFCTransition* transitionOf(CSFCElement* element)
{
    return qobject_cast<CSFCTransition*>(element);
}

bool isTransitionLike(const CSFCLogicBlock* block)
{
    return block->GetKind() == SFCBlockKind::Alternative ||
           (block->GetKind() == SFCBlockKind::Single && transitionOf(block->GetElement()));
}

tagXcgTreeNode* valueOf(CSFCPOU* pou, CSFCTransition* t)
{
    return pou->GetRightValueByVarText(t->MakeValueVarName(pou));
}

// The activity of a lone element as a predecessor: a step's, TRUE otherwise.
tagXcgTreeNode* loneActivity(CSFCPOU* pou, CSFCElement* element)
{
    if (auto* step = qobject_cast<CSFCStep*>(element))
        return GetStepActivity(pou, step);
    return pou->GetRightValueByVarText(QStringLiteral("TRUE"));
}

// A step's active flag set or cleared, followed by its time started or reset.
tagXcgTreeNode* stepSwitch(CSFCPOU* pou, CSFCStep* step, bool on)
{
    tagXcgTreeNode* a = GetActiveFlagTree(pou, step, on);
    tagXcgTreeNode* b = on ? GetStartTimeTree(pou, step) : GetResetTimeTree(pou, step);
    if (!a || !b)
        return nullptr;
    append(a, b);
    return a;
}

tagXcgTreeNode* stepDeactivation(CSFCPOU* pou, CSFCStep* step) { return stepSwitch(pou, step, false); }

tagXcgTreeNode* stepActivation(CSFCPOU* pou, CSFCStep* step) { return stepSwitch(pou, step, true); }

tagXcgTreeNode* loneActivation(CSFCPOU* pou, CSFCElement* element)
{
    if (auto* step = qobject_cast<CSFCStep*>(element))
        return stepActivation(pou, step);
    if (auto* jump = qobject_cast<CSFCJump*>(element))
        return GetJumpTree(pou, jump);
    return nullptr;
}

// The branch's first transition: a lone one or the element of a kind-0 first block.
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

// The parallel block a jump names by its label, searched from the root.
CSFCLogicBlock* labelledBlock(CSFCPOU* pou, const QString& target)
{
    return pou->GetSFCFlow() ? pou->GetSFCFlow()->FindLabelBlock(target) : nullptr;
}

}  // namespace

// --- element pieces ----------------------------------------------------------------------------

tagXcgTreeNode* GetActiveFlagTree(CSFCPOU* pou, CSFCStep* step, bool active)
{
    return pou->CreateAssgnNode(step->GetStepName() + QStringLiteral("._x"),
                                active ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
}

tagXcgTreeNode* GetStartTimeTree(CSFCPOU* pou, CSFCStep* step)
{
    return pou->CreateAssgnNode(step->GetStepName() + QStringLiteral("._t"), CSFCPOU::GetTempVarNameForControllerTime());
}

tagXcgTreeNode* GetResetTimeTree(CSFCPOU* pou, CSFCStep* step)
{
    return pou->CreateAssgnNode(step->GetStepName() + QStringLiteral(".t"), QStringLiteral("T#0ms"));
}

tagXcgTreeNode* GetMinTimeTree(CSFCPOU* pou, CSFCStep* step)
{
    const QString min = step->GetMinTime().trimmed();
    if (min.isEmpty())
        return nullptr;
    tagXcgTreeNode* limit = pou->GetRightValueByVarText(min);
    tagXcgTreeNode* time = pou->GetRightValueByVarText(step->GetStepName() + QStringLiteral(".t"));
    tagXcgTreeNode* n = limit && time ? CIECPOU::NewXcgTreeNode(kind::Le, vt::UInt32) : nullptr;
    if (!n)
        return nullptr;
    n->child[0] = limit;
    limit->parent = n;
    n->child[1] = time;
    time->parent = n;
    return n;
}

tagXcgTreeNode* GetStepActivity(CSFCPOU* pou, CSFCStep* step)
{
    tagXcgTreeNode* x = pou->GetRightValueByVarText(step->GetStepName() + QStringLiteral(".x"));
    if (!x || step->GetMinTime().trimmed().isEmpty())
        return x;
    return logicAnd(x, GetMinTimeTree(pou, step));
}

tagXcgTreeNode* GetJumpTree(CSFCPOU* pou, CSFCJump* jump)
{
    const QString target = jump->GetNormalizedTarget();
    if (CSFCStep* step = pou->GetStepElement(target))
        return stepActivation(pou, step);
    if (CSFCLogicBlock* block = labelledBlock(pou, target))
        return GetActivation(pou, block);
    return nullptr;
}

tagXcgTreeNode* GetConditionTree(CSFCPOU* pou, CSFCTransition* t)
{
    const QString value = t->MakeValueVarName(pou);
    const QString text = t->HasTransPOU() ? value + QStringLiteral(":=FALSE;")
                                          : value + QStringLiteral(":=") + t->GetTransText() + QStringLiteral(";");
    QByteArray bytes = vp::local8::encode(text);
    pou->ClearSyntaxElementStack();
    {
        CIECParse parse(pou);
        parse.yyparse(bytes.data());
    }
    tagXcgTreeNode* chain = nullptr;
    bool complete = !pou->GetSyntaxElementStack().isEmpty();
    for (CSyntaxElement* element : pou->GetSyntaxElementStack()) {
        tagXcgTreeNode* tree = element->CompileSyntaxElement(pou);
        if (!tree)
            complete = false;
        append(chain, tree);
    }
    pou->ClearSyntaxElementStack();
    if (!chain || !complete) {
        pou->NoteCodeGap(t->GetID(), t->GetTransText());
        return nullptr;
    }
    if (t->HasTransPOU())
        append(chain, pou->InlineChildTree(t->GetTransPOUName(pou)));
    return chain;
}

tagXcgTreeNode* GetFireTree(CSFCPOU* pou, CSFCTransition* t, CSFCLogicBlock* prev, CSFCLogicBlock* next)
{
    tagXcgTreeNode* condition = logicAnd(GetPredecessorCondition(pou, prev), valueOf(pou, t));
    tagXcgTreeNode* body = GetDeactivation(pou, prev);
    if (!condition || !body) {
        pou->NoteCodeGap(t->GetID(), t->GetTransText());
        return nullptr;
    }
    append(body, GetActivation(pou, next));
    tagXcgTreeNode* fire = pou->CreateIFNode(condition, body, nullptr);
    if (!fire)
        pou->NoteCodeGap(t->GetID(), t->GetTransText());
    return fire;
}

tagXcgTreeNode* GetTransitionTree(CSFCPOU* pou, CSFCTransition* t, CSFCLogicBlock* prev, CSFCLogicBlock* next)
{
    tagXcgTreeNode* chain = GetConditionTree(pou, t);
    append(chain, GetFireTree(pou, t, prev, next));
    return chain;
}

// --- neighbours ----------------------------------------------------------------------------------

CSFCLogicBlock* GetPrevLogicBlock(CSFCFlow* flow, CSFCLogicBlock* block, CSFCLogicBlock* fallback)
{
    const QList<CSFCLogicBlock*> blocks = blocksOf(flow);
    const int i = blocks.indexOf(block);
    return isTransitionLike(block) && i > 0 ? blocks.at(i - 1) : fallback;
}

CSFCLogicBlock* GetNextLogicBlock(CSFCFlow* flow, CSFCLogicBlock* block, CSFCLogicBlock* fallback)
{
    const QList<CSFCLogicBlock*> blocks = blocksOf(flow);
    const int i = blocks.indexOf(block);
    return isTransitionLike(block) && i >= 0 && i + 1 < blocks.size() ? blocks.at(i + 1) : fallback;
}

tagXcgTreeNode* GetPredecessorCondition(CSFCPOU* pou, CSFCLogicBlock* block)
{
    if (!block)
        return nullptr;
    switch (block->GetKind()) {
    case SFCBlockKind::Single: return loneActivity(pou, block->GetElement());
    case SFCBlockKind::Parallel: {
        QList<tagXcgTreeNode*> parts;
        for (CSFCFlow* branch : *block->GetFlowList()) {
            tagXcgTreeNode* p = branch->GetElement() ? loneActivity(pou, branch->GetElement())
                                                     : GetPredecessorCondition(pou, blocksOf(branch).value(
                                                                                         blocksOf(branch).size() - 1));
            if (!p)
                return nullptr;
            parts << p;
        }
        // AND(p1, AND(p2, ... AND(pn-1, pn)))
        tagXcgTreeNode* result = parts.isEmpty() ? nullptr : parts.takeLast();
        while (result && !parts.isEmpty())
            result = logicAnd(parts.takeLast(), result);
        return result;
    }
    case SFCBlockKind::Alternative: return pou->GetRightValueByVarText(QStringLiteral("TRUE"));
    default: return nullptr;
    }
}

tagXcgTreeNode* GetDeactivation(CSFCPOU* pou, CSFCLogicBlock* block)
{
    if (!block)
        return nullptr;
    if (block->GetKind() == SFCBlockKind::Single) {
        auto* step = qobject_cast<CSFCStep*>(block->GetElement());
        return step ? stepDeactivation(pou, step) : nullptr;
    }
    if (block->GetKind() != SFCBlockKind::Parallel)
        return nullptr;
    tagXcgTreeNode* chain = nullptr;
    for (CSFCFlow* branch : *block->GetFlowList()) {
        if (branch->GetElement()) {
            if (auto* step = qobject_cast<CSFCStep*>(branch->GetElement())) {
                tagXcgTreeNode* piece = stepDeactivation(pou, step);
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

tagXcgTreeNode* GetActivation(CSFCPOU* pou, CSFCLogicBlock* block)
{
    if (!block)
        return nullptr;
    if (block->GetKind() == SFCBlockKind::Single)
        return loneActivation(pou, block->GetElement());
    if (block->GetKind() != SFCBlockKind::Parallel)
        return nullptr;
    tagXcgTreeNode* chain = nullptr;
    for (CSFCFlow* branch : *block->GetFlowList()) {
        tagXcgTreeNode* piece = branch->GetElement() ? loneActivation(pou, branch->GetElement())
                                                     : GetActivation(pou, blocksOf(branch).value(0));
        if (!piece && branch->GetElement() && qobject_cast<CSFCStep*>(branch->GetElement()))
            return nullptr;
        append(chain, piece);
    }
    return chain;
}

// --- sequences and blocks ------------------------------------------------------------------------

tagXcgTreeNode* GetEvolution(CSFCPOU* pou, CSFCFlow* flow, CSFCLogicBlock* prev, CSFCLogicBlock* next)
{
    if (!flow)
        return nullptr;
    if (flow->GetElement()) {
        if (CSFCTransition* t = transitionOf(flow->GetElement()))
            return GetFireTree(pou, t, prev, next);
        return nullptr;
    }
    tagXcgTreeNode* chain = nullptr;
    for (CSFCLogicBlock* block : blocksOf(flow))
        append(chain, GetEvolution(pou, block, flow, GetPrevLogicBlock(flow, block, prev),
                                   GetNextLogicBlock(flow, block, next)));
    return chain;
}

tagXcgTreeNode* GetEvolution(CSFCPOU* pou, CSFCLogicBlock* block, CSFCFlow* flow, CSFCLogicBlock* prev,
                             CSFCLogicBlock* next)
{
    Q_UNUSED(flow);
    switch (block->GetKind()) {
    case SFCBlockKind::Alternative: {
        tagXcgTreeNode* c = GetAlternativeIF(pou, block, prev, next);
        if (!c)
            return nullptr;
        tagXcgTreeNode* chain = GetAlternativePrologue(pou, block);
        append(chain, c);
        append(chain, GetAlternativeEvolution(pou, block, prev, next));
        return chain;
    }
    case SFCBlockKind::Parallel: {
        tagXcgTreeNode* chain = nullptr;
        for (CSFCFlow* branch : *block->GetFlowList())
            append(chain, GetEvolution(pou, branch, prev, next));
        return chain;
    }
    default:
        if (CSFCTransition* t = transitionOf(block->GetElement()))
            return GetTransitionTree(pou, t, prev, next);
        return nullptr;
    }
}

tagXcgTreeNode* GetAlternativePrologue(CSFCPOU* pou, CSFCLogicBlock* block)
{
    tagXcgTreeNode* chain = nullptr;
    for (CSFCFlow* branch : *block->GetFlowList()) {
        if (CSFCTransition* t = firstTransition(branch))
            append(chain, GetConditionTree(pou, t));
        else if (CSFCLogicBlock* nested = firstAlternative(branch))
            append(chain, GetAlternativePrologue(pou, nested));
    }
    return chain;
}

tagXcgTreeNode* GetAlternativeCondition(CSFCPOU* pou, CSFCLogicBlock* block)
{
    if (block->GetKind() == SFCBlockKind::Single) {
        CSFCTransition* t = transitionOf(block->GetElement());
        return t ? valueOf(pou, t) : nullptr;
    }
    if (block->GetKind() != SFCBlockKind::Alternative)
        return nullptr;
    QList<tagXcgTreeNode*> parts;
    for (CSFCFlow* branch : *block->GetFlowList()) {
        tagXcgTreeNode* b = nullptr;
        if (CSFCTransition* t = firstTransition(branch))
            b = valueOf(pou, t);
        else if (CSFCLogicBlock* nested = firstAlternative(branch))
            b = GetAlternativeCondition(pou, nested);
        if (!b)
            return nullptr;
        parts << b;
    }
    tagXcgTreeNode* result = parts.isEmpty() ? nullptr : parts.takeLast();
    while (result && !parts.isEmpty())
        result = logicOr(parts.takeLast(), result);
    return result;
}

tagXcgTreeNode* GetAlternativeIF(CSFCPOU* pou, CSFCLogicBlock* block, CSFCLogicBlock* prev, CSFCLogicBlock* next)
{
    const QList<CSFCFlow*> branches = *block->GetFlowList();
    QList<tagXcgTreeNode*> conditions, thens;
    for (CSFCFlow* branch : branches) {
        tagXcgTreeNode* c = nullptr;
        tagXcgTreeNode* t = nullptr;
        CSFCLogicBlock* holder = nullptr;
        if (CSFCTransition* tr = firstTransition(branch, &holder)) {
            c = valueOf(pou, tr);
            t = GetFireTree(pou, tr, prev, holder ? GetNextLogicBlock(branch, holder, next) : next);
        } else if (CSFCLogicBlock* nested = firstAlternative(branch)) {
            c = GetAlternativeCondition(pou, nested);
            t = GetAlternativeIF(pou, nested, prev, GetNextLogicBlock(branch, nested, next));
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

tagXcgTreeNode* GetAlternativeEvolution(CSFCPOU* pou, CSFCLogicBlock* block, CSFCLogicBlock* prev,
                                        CSFCLogicBlock* next)
{
    tagXcgTreeNode* chain = nullptr;
    for (CSFCFlow* branch : *block->GetFlowList())
        append(chain, GetBranchEvolution(pou, branch, prev, next));
    return chain;
}

tagXcgTreeNode* GetBranchEvolution(CSFCPOU* pou, CSFCFlow* branch, CSFCLogicBlock* prev, CSFCLogicBlock* next)
{
    if (branch->GetElement())
        return nullptr;
    const QList<CSFCLogicBlock*> blocks = blocksOf(branch);
    if (blocks.isEmpty())
        return nullptr;
    tagXcgTreeNode* chain = nullptr;
    if (blocks.first()->GetKind() == SFCBlockKind::Alternative)
        append(chain, GetAlternativeEvolution(pou, blocks.first(), prev, blocks.size() == 1 ? next : blocks.at(1)));
    // The first block's transition is already in the priority chain: a
    // one-block branch has nothing more (firing it again here would let it
    // fire outside the chain).
    for (int i = 1; i < blocks.size(); ++i)
        append(chain, GetEvolution(pou, blocks.at(i), branch, GetPrevLogicBlock(branch, blocks.at(i), prev),
                                   GetNextLogicBlock(branch, blocks.at(i), next)));
    return chain;
}

}  // namespace sfc::codegen
