// The selection of the chart: what it holds, its kinds and shape, the
// selected parts as blocks, and the rubber band that fills it.
#include <sfc/SFCMultiSelected.h>

#include <sfc/SFCElement.h>
#include <sfc/SFCJump.h>
#include <sfc/SFCLogic.h>
#include <sfc/SFCStep.h>
#include <sfc/SFCTransition.h>

#include <QPointF>

CSFCMultiSelected::CSFCMultiSelected() : m_pBlocks(new QList<CSFCLogicBlock*>) {}

CSFCMultiSelected::~CSFCMultiSelected()
{
    // Wrappers have to let go of their elements before they are deleted. Below, only the list is
    // freed; the blocks in it belong to the chart.
    DeleteWrapper();
    delete m_pBlocks;
}

void CSFCMultiSelected::Clear()
{
    // Wrappers are left alone here; they last until the next WrapElement or the destructor.
    m_pBlocks->clear();
    m_bWholeFlow = false;
    m_pFlow = nullptr;
    m_pParentBlock = nullptr;
}

void CSFCMultiSelected::AppendBlock(CSFCFlow* flow, CSFCLogicBlock* block)
{
    // The selected blocks all come from one flow. A block of another flow, or one that follows a
    // whole-flow selection, starts a new selection.
    if (m_bWholeFlow || m_pFlow != flow)
        Clear();
    m_pBlocks->append(block);
    m_pFlow = flow;
    m_pParentBlock = nullptr;
    m_bWholeFlow = false;
}

void CSFCMultiSelected::SelectWholeFlow(CSFCFlow* flow)
{
    Clear();
    if (!flow)
        return;
    // The block list stays empty in this mode. Parts reads the flow's own list instead, so blocks
    // added to the flow later count as selected too.
    m_pFlow = flow;
    m_pParentBlock = flow->GetParentBlock();
    m_bWholeFlow = true;
}

// --- what is selected --------------------------------------------------------------------------

int CSFCMultiSelected::PartTypeOf(const CSFCElement* element)
{
    // The initial step is tested before the plain one, so an element that casts to both counts as
    // InitStep.
    if (qobject_cast<const CSFCInitStep*>(element))
        return InitStep;
    if (qobject_cast<const CSFCStep*>(element))
        return Step;
    if (qobject_cast<const CSFCTransition*>(element))
        return Transition;
    if (qobject_cast<const CSFCJump*>(element))
        return Jump;
    return None;
}

int CSFCMultiSelected::PartTypeOf(const CSFCLogicBlock* block)
{
    if (!block)
        return None;
    switch (block->GetKind()) {
    case SFCBlockKind::Single: return PartTypeOf(block->GetElement());
    case SFCBlockKind::Alternative: return Alternative;
    case SFCBlockKind::Parallel: return Parallel;
    default: return None;
    }
}

bool CSFCMultiSelected::IsWholeOneElementFlow() const
{
    // Such a flow has an element but no block to hand out, so the methods below treat it apart
    // from Parts.
    return m_bWholeFlow && m_pFlow && m_pFlow->GetElement() && m_pFlow->GetBlockList()->isEmpty();
}

QList<CSFCLogicBlock*> CSFCMultiSelected::Parts() const
{
    if (!m_bWholeFlow)
        return *m_pBlocks;
    if (!m_pFlow || IsWholeOneElementFlow())
        return {};
    return *m_pFlow->GetBlockList();
}

int CSFCMultiSelected::GetCount() const
{
    if (IsWholeOneElementFlow())
        return 1;
    return Parts().size();
}

int CSFCMultiSelected::GetFirstType() const
{
    if (IsWholeOneElementFlow())
        return PartTypeOf(m_pFlow->GetElement());
    const QList<CSFCLogicBlock*> parts = Parts();
    return parts.isEmpty() ? None : PartTypeOf(parts.first());
}

// None stands for "no second part", so a single selected block is reported by GetFirstType alone.
int CSFCMultiSelected::GetLastType() const
{
    if (IsWholeOneElementFlow())
        return None;
    const QList<CSFCLogicBlock*> parts = Parts();
    return parts.size() < 2 ? None : PartTypeOf(parts.last());
}

// Turns the kinds at both ends of the selection into a code from 0 to 7, with 4 for an empty or
// unlisted combination. The two type members are refreshed on the way, so they are current only
// after this call.
int CSFCMultiSelected::GetShape()
{
    m_nFirstType = GetFirstType();
    m_nLastType = GetLastType();
    const int count = GetCount();
    if (count == 0)
        return 4;
    // Whether the last selected block has a branch end no jump closes.
    const QList<CSFCLogicBlock*> parts = Parts();
    // For a one-element flow the parts are empty and this is false, which does no harm, as the
    // cases for plain elements do not read it.
    const bool open = !parts.isEmpty() && parts.last()->CountOpenEnds(nullptr) > 0;
    if (count == 1) {
        switch (m_nFirstType) {
        case Step:
        case InitStep: return 0;
        case Transition: return 1;
        case Jump: return 5;
        case Parallel: return open ? 0 : 5;
        case Alternative: return open ? 1 : 7;
        default: return 4;
        }
    }
    const bool stepLike = m_nFirstType == Step || m_nFirstType == InitStep || m_nFirstType == Parallel;
    const bool transitionLike = m_nFirstType == Transition || m_nFirstType == Alternative;
    // A last block with no open end counts like a jump. Step to open Alternative gives 2, but with
    // each of its branches closed it gives 6, the same as Step to Jump.
    if (stepLike) {
        switch (m_nLastType) {
        case Step: return 0;
        case Transition: return 2;
        case Jump: return 6;
        case Parallel: return open ? 0 : 6;
        case Alternative: return open ? 2 : 6;
        default: return 4;
        }
    }
    if (transitionLike) {
        switch (m_nLastType) {
        case Step: return 3;
        case Transition: return 1;
        case Jump: return 7;
        case Parallel: return open ? 3 : 7;
        case Alternative: return open ? 1 : 7;
        default: return 4;
        }
    }
    return 4;
}

CSFCElement* CSFCMultiSelected::GetSingleElement() const
{
    if (IsWholeOneElementFlow())
        return m_pFlow->GetElement();
    const QList<CSFCLogicBlock*> parts = Parts();
    if (parts.size() == 1 && parts.first()->GetKind() == SFCBlockKind::Single)
        return parts.first()->GetElement();
    return nullptr;
}

// The counters are not zeroed here, so the caller sets their starting values.
void CSFCMultiSelected::CountElements(int& transitions, int& steps) const
{
    if (m_bWholeFlow) {
        if (m_pFlow)
            m_pFlow->CountElements(transitions, steps);
        return;
    }
    for (const CSFCLogicBlock* block : qAsConst(*m_pBlocks))
        block->CountElements(transitions, steps);
}

// --- the selected parts as blocks ------------------------------------------------------------

void CSFCMultiSelected::DeleteWrapper()
{
    for (CSFCLogicBlock* wrapper : qAsConst(m_wrappers)) {
        // The element belongs to the chart.
        wrapper->SetElement(nullptr);
        delete wrapper;
    }
    m_wrappers.clear();
}

void CSFCMultiSelected::WrapElement()
{
    // The previous wrapper goes first, so there is at most one at a time, and none when the
    // selection is of another shape.
    DeleteWrapper();
    if (!IsWholeOneElementFlow())
        return;
    auto* wrapper = new CSFCLogicBlock(SFCBlockKind::Single, QRectF());
    wrapper->SetElement(m_pFlow->GetElement());
    m_wrappers.append(wrapper);
}

// Has to run before GetNextPart when a one-element flow is selected, since that method finds its
// part only in m_wrappers. The result is -1 for an empty selection and otherwise 0.
int CSFCMultiSelected::Prepare()
{
    if (GetCount() == 0)
        return -1;
    if (IsWholeOneElementFlow())
        WrapElement();
    return 0;
}

// index is the caller's cursor and starts at 0. Three blocks come back for 0, 1 and 2, and at 3
// the result is null. The lone wrapper sets it to -1 instead, so the second call ends the walk.
CSFCLogicBlock* CSFCMultiSelected::GetNextPart(int& index)
{
    if (IsWholeOneElementFlow()) {
        if (index < 0 || m_wrappers.isEmpty())
            return nullptr;
        index = -1;
        return m_wrappers.first();
    }
    const QList<CSFCLogicBlock*> parts = Parts();
    if (index < 0 || index >= parts.size())
        return nullptr;
    return parts.at(index++);
}

// --- rubber band -------------------------------------------------------------------------------

namespace {

bool holds(const QRectF& rect, int x, int y)
{
    // Points on the edge count as inside.
    return rect.contains(QPointF(x, y));
}

}  // namespace

QRectF CSFCFlow::SelectInRect(int x1, int y1, int x2, int y2, CSFCMultiSelected* selection)
{
    if (!selection)
        return QRectF();
    // Both coordinates are swapped together, so the two points remain the band's real corners.
    // Afterwards y1 is the upper one, while x1 may still be right of x2.
    if (y2 < y1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    selection->Clear();
    QRectF result;
    if (m_pElement && m_pBlocks->isEmpty()) {
        const QRectF r = m_pElement->GetRect();
        if (holds(r, x1, y1) || holds(r, x2, y2)) {
            selection->SelectWholeFlow(this);
            return r;
        }
        return QRectF();
    }
    for (CSFCLogicBlock* block : qAsConst(*m_pBlocks)) {
        const QRectF r = block->GetRect();
        // Blocks are ordered top to bottom, so none after this one can reach the band.
        if (r.y() > y2)
            break;
        if (r.y() + r.height() < y1)
            continue;
        const bool first = holds(r, x1, y1);
        const bool second = holds(r, x2, y2);
        // Coverage looks at the height only; a narrow band drawn past a block from above to below
        // takes it, wherever it lies across.
        const bool covered = y1 <= r.y() && r.y() + r.height() <= y2;
        // For a block from y 100 to 180, a band from 50 to 150 whose lower corner is inside
        // selects it, and so does one from 90 to 200. With both corners inside, the search goes
        // down into the block.
        if (first != second || covered) {
            selection->AppendBlock(this, block);
            result = result.isNull() ? r : result.united(r);
            continue;
        }
        // The band lies inside this block: the block chooses.
        return block->SelectInRect(x1, y1, x2, y2, selection);
    }
    // Every block of a branch: the whole branch.
    const QList<CSFCLogicBlock*>& chosen = selection->GetBlockList();
    // Blocks are appended in flow order, so the two ends are compared. The root flow has no parent
    // block and stays a selection of blocks.
    if (m_pParentBlock && !selection->IsWholeFlow() && selection->GetFlow() == this && !chosen.isEmpty() &&
        chosen.first() == m_pBlocks->first() && chosen.last() == m_pBlocks->last())
        selection->SelectWholeFlow(this);
    return result;
}

QRectF CSFCLogicBlock::SelectInRect(int x1, int y1, int x2, int y2, CSFCMultiSelected* selection)
{
    if (!selection)
        return QRectF();
    selection->Clear();
    if (m_nKind == SFCBlockKind::Single) {
        if (!m_pElement)
            return QRectF();
        const QRectF r = m_pElement->GetRect();
        // Unlike in the flow's walk, a corner of the band must lie on the element itself.
        if (!holds(r, x1, y1) && !holds(r, x2, y2))
            return QRectF();
        selection->AppendBlock(m_pParentFlow, this);
        return m_rect;
    }
    const int left = qMin(x1, x2);
    const int right = qMax(x1, x2);
    for (CSFCFlow* flow : qAsConst(m_flows)) {
        const QRectF f = flow->GetRect();
        if (f.x() > right || f.x() + f.width() < left)
            continue;
        // A band within one branch is passed down to it. One that leaves the branch it touches
        // selects the entire block, as part of the parent flow.
        if (holds(f, x1, y1) && holds(f, x2, y2))
            return flow->SelectInRect(x1, y1, x2, y2, selection);
        selection->AppendBlock(m_pParentFlow, this);
        return m_rect;
    }
    // No branch lies across the band, so the selection stays cleared.
    return QRectF();
}
