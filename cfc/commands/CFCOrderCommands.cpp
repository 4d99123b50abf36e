// The commands that change the execution order: one element to the head,
// to the tail, one step earlier or later, and the sort by data flow.
#include <cfc/CFCCommands.h>

#include "CFCCommandSupport.h"

#include <cfc/CCFCPOU.h>
#include <cfc/CFCBox.h>
#include <cfc/CFCElements.h>
#include <cfc/CFCLine.h>
#include <cfc/CFCPin.h>

#include <QHash>
#include <QSet>

#include <algorithm>
#include <vector>

using cfc::cmd::inputPinsOf;
using cfc::cmd::isExecuted;
using cfc::cmd::outputPinsOf;

// Renumbers the execution order of chart elements and can put the old numbers back. The
// single-element commands compute every shift, in Redo and Undo alike, from the number SetElement
// stored, so it must run while the element still has its old place. The sort takes groups out of
// m_remaining one at a time, cuts the lines that close cycles, numbers the group along its
// remaining lines, reattaches the cut lines and closes up the numbers. m_nNextFirst and
// m_nLastAllowed carry the current group's range between these steps, and m_numbered records which
// elements the numbering reached.
void COrderMoveCmd::SetElement(CCFCElement* element)
{
    m_pElement = element;
    m_nOrderBefore = element ? element->GetExecuteOrder() : 0;
}

namespace {

// Does nothing when no element holds the number, so the shifting loops tolerate gaps. The lookup
// goes by number, so the moves keep numbers distinct at every step.
void setOrder(CCFCPOU* pou, int from, int to)
{
    if (CCFCElement* e = pou->GetCFCElementByExecuteOrder(from))
        e->SetExecuteOrder(to);
}

}  // namespace

bool CGoAheadExeOrderCmd::Redo(CCFCPOU* pou)
{
    if (!pou || !m_pElement)
        return false;
    const int k = m_nOrderBefore;
    // Parked at -1, the moved element leaves k free and cannot be found by the lookups of the
    // loop.
    m_pElement->SetExecuteOrder(-1);
    // Runs downwards so that n + 1 is already free when n moves up. With k = 3 the steps are 2 to
    // 3, 1 to 2, 0 to 1, and then the element takes 0.
    for (int n = k - 1; n >= 0; --n)
        setOrder(pou, n, n + 1);
    m_pElement->SetExecuteOrder(0);
    pou->SetPOUChanged(true);
    return true;
}

bool CGoAheadExeOrderCmd::Undo(CCFCPOU* pou)
{
    if (!pou || !m_pElement)
        return false;
    const int k = m_nOrderBefore;
    m_pElement->SetExecuteOrder(-1);
    // The mirror of Redo runs upwards, since parking the element has freed 0. With k = 3 the steps
    // are 1 to 0, 2 to 1, 3 to 2, which leaves 3 for the element.
    for (int n = 1; n <= k; ++n)
        setOrder(pou, n, n - 1);
    m_pElement->SetExecuteOrder(k);
    pou->SetPOUChanged(true);
    return true;
}

bool CGoBehindExeOrderCmd::Redo(CCFCPOU* pou)
{
    if (!pou || !m_pElement)
        return false;
    const int k = m_nOrderBefore;
    // Read before the element is parked, because the element may hold the maximum itself. In that
    // case the loop is empty and it gets the same number back.
    const int m = pou->GetMaxOrder();
    m_pElement->SetExecuteOrder(-1);
    // Upwards, into the hole at k. With k = 1 and m = 3, 2 becomes 1 and 3 becomes 2, and the
    // element takes 3.
    for (int n = k + 1; n <= m; ++n)
        setOrder(pou, n, n - 1);
    m_pElement->SetExecuteOrder(m);
    pou->SetPOUChanged(true);
    return true;
}

bool CGoBehindExeOrderCmd::Undo(CCFCPOU* pou)
{
    if (!pou || !m_pElement)
        return false;
    const int k = m_nOrderBefore;
    // The element holds the highest number after Redo, so the maximum has to be taken before it is
    // parked.
    const int m = pou->GetMaxOrder();
    m_pElement->SetExecuteOrder(-1);
    // Downwards from m - 1, into the place the element has just left, until k is free again.
    for (int n = m - 1; n >= k; --n)
        setOrder(pou, n, n + 1);
    m_pElement->SetExecuteOrder(k);
    pou->SetPOUChanged(true);
    return true;
}

bool COneForwardOrderCmd::Redo(CCFCPOU* pou)
{
    if (!pou || !m_pElement)
        return false;
    const int k = m_nOrderBefore;
    // Without an element at k - 1 no number changes, yet the command still marks the POU as
    // changed and reports success.
    if (CCFCElement* other = pou->GetCFCElementByExecuteOrder(k - 1)) {
        other->SetExecuteOrder(k);
        m_pElement->SetExecuteOrder(k - 1);
    }
    pou->SetPOUChanged(true);
    return true;
}

bool COneForwardOrderCmd::Undo(CCFCPOU* pou)
{
    if (!pou || !m_pElement)
        return false;
    const int k = m_nOrderBefore;
    // The element itself holds k - 1 now; the one to give back holds k.
    m_pElement->SetExecuteOrder(-1);
    setOrder(pou, k, k - 1);
    m_pElement->SetExecuteOrder(k);
    pou->SetPOUChanged(true);
    return true;
}

bool COneBackwardOrderCmd::Redo(CCFCPOU* pou)
{
    if (!pou || !m_pElement)
        return false;
    const int k = m_nOrderBefore;
    // Parked first, so that the follower can take k without two elements sharing it.
    m_pElement->SetExecuteOrder(-1);
    setOrder(pou, k + 1, k);
    m_pElement->SetExecuteOrder(k + 1);
    pou->SetPOUChanged(true);
    return true;
}

bool COneBackwardOrderCmd::Undo(CCFCPOU* pou)
{
    if (!pou || !m_pElement)
        return false;
    const int k = m_nOrderBefore;
    m_pElement->SetExecuteOrder(-1);
    // After Redo the former follower holds k and the element k + 1. Parking the element frees k +
    // 1 for the follower to return to.
    setOrder(pou, k, k + 1);
    m_pElement->SetExecuteOrder(k);
    pou->SetPOUChanged(true);
    return true;
}

// --- CSortByDataFlowCmd ----------------------------------------------------------------------

void CSortByDataFlowCmd::ResetCmd()
{
    // RecordOrders adds to this container without emptying it, so a reused command has to be reset
    // before it records again.
    m_ordersBefore.clear();
    m_remaining.clear();
    m_group.clear();
    m_nLastAllowed = 0;
    m_nNextFirst = 0;
}

// Has to run before Redo, because Undo knows the old numbers only from here. It also leaves
// m_remaining filled, and the first Redo sorts exactly that list.
void CSortByDataFlowCmd::RecordOrders(CCFCPOU* pou)
{
    if (!pou)
        return;
    m_remaining.clear();
    pou->FillElementWithOrderList(m_remaining);
    for (CCFCElement* e : qAsConst(m_remaining))
        if (!e->inherits("CCFCInput"))
            m_ordersBefore.insert(e->GetExecuteOrder(), e->GetID());
}

int CSortByDataFlowCmd::CountExecuted(const QList<CCFCElement*>& list)
{
    int n = 0;
    for (const CCFCElement* e : list)
        if (isExecuted(e))
            ++n;
    return n;
}

// Sorts the direct successors into three lists by kind, through the element's own method. Elements
// that are neither box nor input add nothing.
void CSortByDataFlowCmd::CollectSuccessors(CCFCPOU* pou, CCFCElement* element, QList<CCFCElement*>* outputs,
                                           QList<CCFCElement*>* jumps, QList<CCFCElement*>* boxes)
{
    if (auto* box = qobject_cast<CCFCBox*>(element))
        box->CollectSuccessors(pou, outputs, jumps, boxes);
    else if (auto* input = qobject_cast<CCFCInput*>(element))
        input->CollectSuccessors(pou, outputs, jumps, boxes);
}

// Chooses the topmost element, and the leftmost among those at equal height: (20, 10) wins over
// (50, 10), and (90, 5) over both. At equal positions the earlier in the list stays; an empty list
// gives null.
CCFCElement* CSortByDataFlowCmd::PickStartElement() const
{
    CCFCElement* best = nullptr;
    for (CCFCElement* e : m_remaining) {
        if (!best) {
            best = e;
            continue;
        }
        const QPoint p = e->GetPosition(), b = best->GetPosition();
        if (p.y() < b.y() || (p.y() == b.y() && p.x() < b.x()))
            best = e;
    }
    return best;
}

// Returns how many executed elements really left m_remaining, not the size of the group. Redo
// subtracts this from its count, so an element that was already gone must not count twice.
int CSortByDataFlowCmd::RemoveGroup(const QList<CCFCElement*>& group)
{
    const QSet<CCFCElement*> gone(group.begin(), group.end());
    QList<CCFCElement*> kept;
    kept.reserve(m_remaining.size());
    int executed = 0;
    for (CCFCElement* e : qAsConst(m_remaining)) {
        if (!gone.contains(e))
            kept.append(e);
        else if (isExecuted(e))
            ++executed;
    }
    m_remaining = kept;
    return executed;
}

// Joins each line to the pins at both ends again, finding them through the IDs and indexes stored
// in the line. The position among the other lines of an output pin is not kept here; Redo restores
// that at its end.
void CSortByDataFlowCmd::Reattach(CCFCPOU* pou, const QList<CCFCLine*>& lines)
{
    for (CCFCLine* line : lines) {
        if (CCFCInputPin* in = pou->GetInputPinByIDAndIndex(line->GetInputElementID(), line->GetInputPinIndex()))
            in->SetLine(line);
        if (CCFCOutputPin* out = pou->GetOutputPinByIDAndIndex(line->GetOutputElementID(), line->GetOutputPinIndex()))
            out->AddLine(line);
    }
}

// Sorts the groups from the top of the chart down, each getting the number range after the
// previous one. It ends with m_remaining empty, so a later Redo fills it afresh from the POU.
bool CSortByDataFlowCmd::Redo(CCFCPOU* pou)
{
    if (!pou)
        return false;
    m_nLastAllowed = 0;
    m_nNextFirst = 0;
    QList<int> before;
    pou->CollectElementsExecuteOrder(before);
    if (m_remaining.isEmpty())
        pou->FillElementWithOrderList(m_remaining);
    // Lines are taken off and given back while the sort works; their order
    // on every output pin comes back with them.
    CFCLineOrder order;
    // Must be recorded before the first group is sorted, as the cuts and AddLine would already
    // have changed the order. Only boxes are asked for a pin position; other elements use 0.
    for (CCFCElement* e : pou->Elements())
        for (CCFCOutputPin* pin : outputPinsOf(e))
            if (pin->HasLine())
                order.Record(pou, e->GetID(), e->inherits("CCFCBox") ? static_cast<CCFCBox*>(e)->GetOutputPinPosition(pin) : 0);
    // The executed elements still to sort, counted down group by group.
    int executedLeft = CountExecuted(m_remaining);
    while (!m_remaining.isEmpty()) {
        CCFCElement* start = PickStartElement();
        // Seeded with the start element, so each pass removes at least one element and the loop
        // ends.
        QList<CCFCElement*> group{start};
        start->CollectDownstream(pou, &group);
        m_group = group;
        SortGroup(pou, group);
        executedLeft -= RemoveGroup(group);
        // The elements still to sort get the highest numbers: with a maximum of 4 and two executed
        // elements left, the next group begins at 3.
        m_nNextFirst = pou->GetMaxOrder() - executedLeft + 1;
    }
    m_group.clear();
    order.Restore(pou);
    // Compared with the numbers at entry, so sorting a chart that is already in order does not
    // mark it as changed.
    if (pou->CheckExecuteOrderChangedFromList(before))
        pou->SetPOUChanged(true);
    return true;
}

// Gives back numbers only. The lines need nothing, since Redo reattached them itself.
bool CSortByDataFlowCmd::Undo(CCFCPOU* pou)
{
    if (!pou)
        return false;
    QList<int> current;
    pou->CollectElementsExecuteOrder(current);
    for (auto it = m_ordersBefore.cbegin(); it != m_ordersBefore.cend(); ++it)
        if (CCFCElement* e = pou->GetCFCElementByID(it.value()))
            e->SetExecuteOrder(it.key());
    if (pou->CheckExecuteOrderChangedFromList(current))
        pou->SetPOUChanged(true);
    return true;
}

// Gives the executed elements of one group the numbers from m_nNextFirst to m_nLastAllowed. The
// cuts must precede the numbering, which relies on lines without cycles, and the cut lines return
// right after it.
void CSortByDataFlowCmd::SortGroup(CCFCPOU* pou, QList<CCFCElement*> group)
{
    // Both ends are inclusive: two executed elements starting at 3 give a last number of 4.
    m_nLastAllowed = CountExecuted(group) + m_nNextFirst - 1;
    QHash<CCFCElement*, int> previous;
    // Taken before any renumbering, as the old numbers decide the sequence of the elements that
    // the numbering misses.
    for (CCFCElement* e : qAsConst(group))
        previous.insert(e, e->GetExecuteOrder());
    QList<CCFCLine*> cut;
    CutSelfLoops(pou, group, cut);
    BreakCycles(pou, group, cut);
    m_numbered.clear();
    // OrderGroup empties the list it is given, and the whole group is still needed below.
    QList<CCFCElement*> work = group;
    OrderGroup(pou, work);
    Reattach(pou, cut);

    // The numbering above can leave gaps and give a number twice (a box
    // picked as most upstream is numbered outside the group's range, and
    // elements it never reached keep their old orders). The group's
    // executed elements end with the numbers first .. last allowed, each
    // once: those numbered once inside the range keep their relative
    // order, the others follow in their previous relative order.
    const int first = m_nNextFirst;
    QHash<int, int> uses;
    for (CCFCElement* e : qAsConst(group))
        if (isExecuted(e))
            ++uses[e->GetExecuteOrder()];
    QList<CCFCElement*> kept, rest;
    for (CCFCElement* e : qAsConst(group)) {
        if (!isExecuted(e))
            continue;
        const int o = e->GetExecuteOrder();
        // An element the numbering never reached may hold an old number inside the range by
        // chance, so the range test alone is not enough.
        if (m_numbered.contains(e) && o >= first && o <= m_nLastAllowed && uses.value(o) == 1)
            kept.append(e);
        else
            rest.append(e);
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [](CCFCElement* a, CCFCElement* b) { return a->GetExecuteOrder() < b->GetExecuteOrder(); });
    std::stable_sort(rest.begin(), rest.end(),
                     [&previous](CCFCElement* a, CCFCElement* b) { return previous.value(a) < previous.value(b); });
    // Kept and rest together hold every executed element of the group once, so n stops right after
    // the last allowed number. With the range 3 to 5 and the numbers 3, 4, 4, the first keeps 3
    // and the other two get 4 and 5 by their previous order.
    int n = first;
    for (CCFCElement* e : qAsConst(kept))
        e->SetExecuteOrder(n++);
    for (CCFCElement* e : qAsConst(rest))
        e->SetExecuteOrder(n++);
}

// A box that feeds itself always has a linked input and a linked output, so peeling could never
// remove it.
void CSortByDataFlowCmd::CutSelfLoops(CCFCPOU* pou, const QList<CCFCElement*>& group, QList<CCFCLine*>& cut)
{
    for (CCFCElement* e : group)
        if (auto* box = qobject_cast<CCFCBox*>(e))
            box->DetachSelfLoopLines(pou, cut);
}

// Alternates between peeling away what lies on no cycle and cutting one inner input line of the
// first box left. Peeled lines are only off for the search and come back at the end; the lines in
// cut stay off for the numbering.
void CSortByDataFlowCmd::BreakCycles(CCFCPOU* pou, const QList<CCFCElement*>& group, QList<CCFCLine*>& cut)
{
    QList<CCFCElement*> work;
    for (CCFCElement* e : group)
        if (e)
            work.append(e);
    QList<CCFCLine*> peeled;
    PeelBoundary(pou, work, peeled);
    while (!work.isEmpty()) {
        // Each failed cast sets this back to null, so it is null after the loop when no box
        // remains.
        CCFCBox* box = nullptr;
        for (CCFCElement* e : qAsConst(work))
            if ((box = qobject_cast<CCFCBox*>(e)))
                break;
        if (!box)
            break;
        const int before = cut.size();
        box->DetachFirstInnerInputLine(pou, &work, cut);
        // Every pass has to cut a line or drop a box; otherwise the outer loop would not end.
        if (cut.size() == before) {
            // Nothing left to cut at this box: it cannot hold the cycle.
            work.removeOne(box);
        }
        PeelBoundary(pou, work, peeled);
    }
    Reattach(pou, peeled);
}

// Removes elements from work until only boxes with both a linked input and a linked output remain.
// Taking off the lines of a removed element is what exposes its neighbours.
void CSortByDataFlowCmd::PeelBoundary(CCFCPOU* pou, QList<CCFCElement*>& work, QList<CCFCLine*>& peeled)
{
    for (int i = 0; i < work.size();) {
        CCFCElement* e = work[i];
        bool remove = true;
        if (e->inherits("CCFCInput")) {
            if (CCFCOutputPin* out = e->GetOutputPin(0)) {
                // A copy, because RemoveLine changes the pin's own list during the loop.
                const QList<CCFCLine*> lines = out->GetLines();
                for (CCFCLine* line : lines) {
                    peeled.append(line);
                    if (CCFCInputPin* target =
                            pou->GetInputPinByIDAndIndex(line->GetInputElementID(), line->GetInputPinIndex())) {
                        // Clears the input only if it still points to this line, so another line
                        // there survives.
                        if (target->GetLine() == line)
                            target->SetLine(nullptr);
                        out->RemoveLine(line);
                    }
                }
            }
        } else if (auto* box = qobject_cast<CCFCBox*>(e)) {
            if (box->HasNoLinkedInput())
                box->DetachOutputLines(pou, peeled);
            else if (box->HasNoLinkedOutput())
                box->DetachInputLines(pou, peeled);
            else
                remove = false;
        } else if (e->inherits("CCFCSingleInputElement")) {
            CCFCInputPin* in = e->GetInputPin(0);
            if (in && in->GetLine()) {
                CCFCLine* line = in->GetLine();
                peeled.append(line);
                if (CCFCOutputPin* source =
                        pou->GetOutputPinByIDAndIndex(line->GetOutputElementID(), line->GetOutputPinIndex())) {
                    source->RemoveLine(line);
                    in->SetLine(nullptr);
                }
            }
        }
        if (remove) {
            work.removeAt(i);
            // Starts over, since a removal can free an element already passed. With A to B to C
            // listed as B, A, C, B stays at first, A goes, and then B has no linked input and goes
            // too.
            i = 0;
        } else {
            ++i;
        }
    }
}

// Returns the length of the list, not the count of numbers given, and the caller advances by that
// length. With first 3, last allowed 4 and three executed elements, it gives 3 and 4, leaves the
// third without a new number and returns 3. The third is still taken out of group but not entered
// in m_numbered, so SortGroup places it later.
int CSortByDataFlowCmd::NumberList(int first, QList<CCFCElement*>& group, const QList<CCFCElement*>& list)
{
    int counter = first;
    for (CCFCElement* e : list) {
        group.removeOne(e);
        if (m_nLastAllowed >= counter && !e->inherits("CCFCInput")) {
            e->SetExecuteOrder(counter++);
            m_numbered.insert(e);
        }
    }
    return list.size();
}

// Reachability through boxes along output lines while the sort's cut lines
// are off (the group's lines then form no cycle). Built once per group in
// reverse topological order: what a box reaches is its targets and what its
// target boxes reach, one bit per element of the group, so every answer is a
// look-up and no shared path is walked twice. A box the order could not
// place (a cycle left, which the cuts prevent) is answered by a walk.
class CFCUpstreamIndex {
public:
    CFCUpstreamIndex(CCFCPOU* pou, const QList<CCFCElement*>& group) : m_pou(pou)
    {
        // Gives each element a dense bit position and skips duplicates, which would leave unused
        // bits.
        for (CCFCElement* e : group)
            if (!m_index.contains(e))
                m_index.insert(e, m_index.size());
        // Rounded up to whole words of 64 bits: 64 elements need one word, 65 need two.
        m_words = (m_index.size() + 63) / 64;
        QHash<CCFCElement*, int> pending;
        QList<CCFCElement*> order;
        for (auto it = m_index.cbegin(); it != m_index.cend(); ++it) {
            CCFCElement* e = it.key();
            int n = 0;
            // Counts lines and not source elements. Two lines from one source count twice, which
            // matches targetsOf, where that target is then listed twice.
            for (CCFCInputPin* pin : inputPinsOf(e))
                if (CCFCLine* line = pin->GetLine())
                    if (m_index.contains(pou->GetCFCElementByID(line->GetOutputElementID())))
                        ++n;
            pending.insert(e, n);
            if (n == 0)
                order.append(e);
        }
        // The list grows while it is walked, so the size is read anew on each step. An element
        // enters once its last incoming line is counted off.
        for (int i = 0; i < order.size(); ++i)
            for (CCFCElement* t : targetsOf(order[i]))
                if (--pending[t] == 0)
                    order.append(t);
        // Backwards, so the sets of all targets are complete before a box merges them.
        for (int i = order.size() - 1; i >= 0; --i) {
            auto* box = qobject_cast<CCFCBox*>(order[i]);
            if (!box)
                continue;
            std::vector<quint64> reach(size_t(m_words), 0);
            for (CCFCElement* t : targetsOf(box)) {
                const int k = m_index.value(t);
                // Position 70, for example, is bit 6 of word 1.
                reach[size_t(k / 64)] |= quint64(1) << (k % 64);
                const auto below = m_reach.constFind(t);
                // Elements other than boxes have no set; they count as reached, but nothing is
                // reached through them.
                if (below != m_reach.cend())
                    for (int w = 0; w < m_words; ++w)
                        reach[size_t(w)] |= below.value()[size_t(w)];
            }
            m_reach.insert(box, std::move(reach));
        }
    }

    bool IsUpstreamOf(const CCFCBox* box, CCFCElement* target) const
    {
        if (!box || !target)
            return false;
        const auto it = m_reach.constFind(box);
        // -1 marks a target outside the group, which has no bit and is left to the walk.
        const int k = m_index.value(target, -1);
        if (it != m_reach.cend() && k >= 0)
            return (it.value()[size_t(k / 64)] >> (k % 64)) & 1;
        return box->IsUpstreamOf(m_pou, target);
    }

private:
    // The group's elements at the input ends of the element's output lines.
    QList<CCFCElement*> targetsOf(CCFCElement* e) const
    {
        QList<CCFCElement*> targets;
        for (CCFCOutputPin* pin : outputPinsOf(e))
            for (CCFCLine* line : pin->GetLines()) {
                CCFCElement* t = m_pou->GetCFCElementByID(line->GetInputElementID());
                if (m_index.contains(t))
                    targets.append(t);
            }
        return targets;
    }

    CCFCPOU* m_pou;
    QHash<CCFCElement*, int> m_index;
    QHash<const CCFCElement*, std::vector<quint64>> m_reach;
    int m_words = 0;
};

// One pass is enough because being upstream is transitive: a box passed over earlier cannot be
// upstream of a later candidate, or it would have been upstream of the one before. For A to B to C
// listed as C, B, A, the candidate goes from C to B to A. Unrelated boxes leave the earlier one in
// place.
CCFCElement* CSortByDataFlowCmd::PickUpstreamBox(CCFCPOU* pou, const QList<CCFCElement*>& boxes) const
{
    if (boxes.isEmpty())
        return nullptr;
    CCFCElement* candidate = boxes.first();
    for (int i = 1; i < boxes.size(); ++i) {
        auto* box = qobject_cast<CCFCBox*>(boxes[i]);
        if (box && (m_pIndex ? m_pIndex->IsUpstreamOf(box, candidate) : box->IsUpstreamOf(pou, candidate)))
            candidate = boxes[i];
    }
    return candidate;
}

// Numbers boxes without linked inputs first, then the outputs and jumps that they and the inputs
// feed, then the other boxes from upstream to downstream. Elements it does not reach keep their
// old numbers and stay out of m_numbered.
void CSortByDataFlowCmd::OrderGroup(CCFCPOU* pou, QList<CCFCElement*>& group)
{
    CFCUpstreamIndex index(pou, group);
    // Points to a local object, so it has to be null again before the method returns.
    m_pIndex = &index;
    int a = m_nNextFirst;
    QList<CCFCElement*> starts, outputs, jumps, ready;
    // A copy to iterate over, since group shrinks as elements are numbered.
    const QList<CCFCElement*> initial = group;
    for (CCFCElement* e : initial) {
        auto* box = qobject_cast<CCFCBox*>(e);
        if (box && box->HasNoLinkedInput()) {
            CCFCPOU::InsertElementToListAndSort(e, &starts);
            CollectSuccessors(pou, e, &outputs, &jumps, &ready);
        }
    }
    a += NumberList(a, group, starts);
    for (CCFCElement* e : initial)
        if (e->inherits("CCFCInput")) {
            group.removeOne(e);
            CollectSuccessors(pou, e, &outputs, &jumps, &ready);
        }
    a += NumberList(a, group, outputs);
    outputs.clear();
    a += NumberList(a, group, jumps);
    jumps.clear();
    while (!group.isEmpty()) {
        if (!ready.isEmpty()) {
            CCFCElement* b = PickUpstreamBox(pou, ready);
            // Unlike NumberList, this does not check the last allowed number; SortGroup brings a
            // number beyond the range back into it.
            b->SetExecuteOrder(a++);
            m_numbered.insert(b);
            group.removeOne(b);
            ready.removeOne(b);
            CollectSuccessors(pou, b, &outputs, &jumps, &ready);
        }
        if (!outputs.isEmpty()) {
            // The outputs and jumps of a box follow it directly, before the next box is picked.
            a += NumberList(a, group, outputs);
            outputs.clear();
        }
        if (!jumps.isEmpty()) {
            a += NumberList(a, group, jumps);
            jumps.clear();
        }
        // Nothing leads any further. A single element left over still gets the next number;
        // several are left to SortGroup, and clearing the list ends the loop.
        if (ready.isEmpty() && outputs.isEmpty() && jumps.isEmpty()) {
            if (group.size() == 1 && !group.first()->inherits("CCFCInput")) {
                group.first()->SetExecuteOrder(a);
                m_numbered.insert(group.first());
            }
            group.clear();
        }
    }
    m_pIndex = nullptr;
}
