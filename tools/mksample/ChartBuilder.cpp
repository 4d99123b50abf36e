/*
 * Builds an SFC chart in a POU from nested calls. Steps, transitions and jumps are made first,
 * then combined into flows and branch blocks, and root() finally puts the top-level parts into the
 * POU's own flow. Elements and their containers point at each other, so both sides are set
 * together.
 */
#include <samplebuild/ChartBuilder.h>

namespace chartbuild {

namespace {

// Gives the element a new ID from the POU before handing it over.
template <class E>
E* enter(CSFCPOU* pou, E* element)
{
    element->SetID(pou->GetNewID());
    pou->SetElement(element);
    return element;
}

}  // namespace

CSFCStep* Chart::step(const QString& name)
{
    return enter(m_pou, new CSFCStep(name, QRectF(), QRectF()));
}

CSFCInitStep* Chart::initStep(const QString& name)
{
    return enter(m_pou, new CSFCInitStep(name, QRectF(), QRectF()));
}

CSFCTransition* Chart::trans(const QString& text)
{
    return enter(m_pou, new CSFCTransition(QRectF(), text));
}

CSFCJump* Chart::jump(const QString& target)
{
    return enter(m_pou, new CSFCJump(QRectF(), target));
}

CSFCActionBlock* Chart::action(CSFCStep* step, const QString& qualifierText, const QString& name)
{
    auto* block = new CSFCActionBlock(QRectF(), qualifierText, 0);
    // The block was built with the raw qualifier text, which is parsed here before the name is
    // set.
    block->ParseQualifierText();
    block->SetActionName(name);
    block->SetParentStep(step);
    step->GetActionBlockList()->append(block);
    step->SetActionCount(step->GetActionBlockList()->size());
    return block;
}

CSFCLogicBlock* Chart::block(CSFCElement* element)
{
    auto* b = new CSFCLogicBlock(SFCBlockKind::Single, QRectF());
    b->SetElement(element);
    // An element sits either in a block or directly in a flow; this clears the flow side, and
    // lone() does the reverse.
    element->SetInFlow(false);
    element->SetFlow(nullptr);
    element->SetLogicBlock(b);
    return b;
}

CSFCFlow* Chart::lone(CSFCElement* element)
{
    auto* flow = new CSFCFlow;
    flow->SetElement(element);
    element->SetInFlow(true);
    element->SetFlow(flow);
    element->SetLogicBlock(nullptr);
    return flow;
}

CSFCLogicBlock* Chart::asBlock(QObject* part)
{
    // Blocks, such as those from diverge(), pass through and bare elements get a block of their
    // own, so a part must be one or the other.
    if (auto* b = qobject_cast<CSFCLogicBlock*>(part))
        return b;
    return block(qobject_cast<CSFCElement*>(part));
}

CSFCFlow* Chart::seq(const QList<QObject*>& parts)
{
    auto* flow = new CSFCFlow;
    for (QObject* part : parts) {
        CSFCLogicBlock* b = asBlock(part);
        b->SetParentFlow(flow);
        flow->AddBlock(b);
    }
    return flow;
}

CSFCLogicBlock* Chart::diverge(qint32 kind, const QList<CSFCFlow*>& branches, const QString& label)
{
    auto* b = new CSFCLogicBlock(kind, QRectF());
    b->SetLabel(label);
    // Each branch becomes one entry of the block's flow list, in the order given.
    for (CSFCFlow* flow : branches) {
        flow->SetParentBlock(b);
        b->GetFlowList()->append(flow);
    }
    return b;
}

void Chart::root(const QList<QObject*>& parts)
{
    CSFCFlow* flow = m_pou->GetSFCFlow();
    for (QObject* part : parts) {
        CSFCLogicBlock* b = asBlock(part);
        b->SetParentFlow(flow);
        flow->AddBlock(b);
    }
    // Counted only after the parts are in, so blocks added to the flow later would be missing from
    // the POU's step and transition counts.
    int transitions = 0, steps = 0;
    flow->CountElements(transitions, steps);
    m_pou->SetStepCount(steps);
    m_pou->SetTransCount(transitions);
    flow->RegisterLabelBlocks(m_pou);
}

}  // namespace chartbuild
