// The execution order of the executed elements (outputs, boxes, jumps,
// returns, labels): dense 0 .. max order.
#include <cfc/CCFCPOU.h>

#include <cfc/CFCElement.h>

namespace {

bool isUnordered(const CCFCElement* e)
{
    return e->inherits("CCFCInput") || e->inherits("CCFCComment");
}

}  // namespace

// Returns null if no element has the order. Inputs and comments are passed over, so a value stored
// in them cannot match, not even when -1 is asked for.
CCFCElement* CCFCPOU::GetCFCElementByExecuteOrder(int order) const
{
    for (CCFCElement* e : m_elements)
        if (!isUnordered(e) && e->GetExecuteOrder() == order)
            return e;
    return nullptr;
}

// The list owns its entries: the ones passed in are deleted here, and the new ones are heap
// objects that the caller has to release or pass in again.
void CCFCPOU::SortCFCExecute(QList<CCFCElementIDAndExecuteOrder*>& list) const
{
    qDeleteAll(list);
    list.clear();
    for (const CCFCElement* e : m_elements)
        if (e->GetExecuteOrder() != -1)
            list.append(new CCFCElementIDAndExecuteOrder(e->GetID(), e->GetExecuteOrder()));
    // Stable: equal orders keep ascending ids.
    for (int p = list.size(); p >= 2; --p)
        for (int j = 1; j <= p - 1; ++j)
            if (list[j]->m_nOrder < list[j - 1]->m_nOrder)
                list.swapItemsAt(j, j - 1);
}

// Sorts in place, ascending: 3, 1, 2 becomes 1, 3, 2 and then 1, 2, 3 in the first pass. Lists of
// zero or one entry never enter the loop.
void CCFCPOU::BubbleSort(QList<int>& list)
{
    for (int i = list.size() - 1; i >= 1; --i)
        for (int j = 0; j <= i - 1; ++j)
            if (list[j + 1] < list[j])
                list.swapItemsAt(j, j + 1);
}

void CCFCPOU::FillElementWithOrderList(QList<CCFCElement*>& list) const
{
    for (CCFCElement* e : m_elements)
        if (!e->inherits("CCFCComment"))
            list.append(e);
}

void CCFCPOU::CollectElementsExecuteOrder(QList<int>& list) const
{
    for (const CCFCElement* e : m_drawList)
        if (!isUnordered(e))
            list.append(e->GetExecuteOrder());
}

// Compares by position with what CollectElementsExecuteOrder recorded, so both must walk the draw
// list with the same filter. An ordered element beyond the end of the list counts as a change.
bool CCFCPOU::CheckExecuteOrderChangedFromList(const QList<int>& list) const
{
    int i = 0;
    for (const CCFCElement* e : m_drawList) {
        if (isUnordered(e))
            continue;
        if (i >= list.size() || list[i] != e->GetExecuteOrder())
            return true;
        ++i;
    }
    return false;
}

int CCFCPOU::GetSelectElementNumBeforeOrder(int order, const QList<CCFCElement*>* list)
{
    if (!list)
        return 0;
    int n = 0;
    for (const CCFCElement* e : *list)
        if (e && e->GetExecuteOrder() < order)
            ++n;
    return n;
}

// With orders 0 to 4 and the elements 1 and 3 deleted, 2 becomes 1 and 4 becomes 2. The deleted
// elements keep their numbers, which the count for each remaining element relies on.
void CCFCPOU::ReSetExecuteOrderWhenDeleteElement(const QList<CCFCElement*>& deleted, QList<CCFCElement*>& affected)
{
    for (CCFCElement* e : qAsConst(m_elements)) {
        if (deleted.contains(e) || e->GetExecuteOrder() == -1)
            continue;
        const int a = GetSelectElementNumBeforeOrder(e->GetExecuteOrder(), &deleted);
        if (a > 0) {
            e->SetOrderBeforeDelete(a);
            affected.append(e);
            e->SetExecuteOrder(e->GetExecuteOrder() - a);
        }
    }
}

void CCFCPOU::ReSetExecuteOrderWhenUndoDeleteElement(const QList<CCFCElement*>* deleted,
                                                      const QList<CCFCElement*>* affected)
{
    if (!deleted || !affected)
        return;
    for (CCFCElement* e : qAsConst(m_elements)) {
        if (deleted->contains(e))
            continue;
        // GetOrderBeforeDelete holds the shift, not an order: the element moved from 4 to 2 gets
        // its 2 added back. Affected entries are compared by pointer alone.
        for (const CCFCElement* a : *affected)
            if (a == e)
                e->SetExecuteOrder(e->GetExecuteOrder() + e->GetOrderBeforeDelete());
    }
}

// Expects a list already sorted top to bottom, then left to right. An element at the same position
// as an existing one goes in front of it.
void CCFCPOU::InsertElementToListAndSort(CCFCElement* element, QList<CCFCElement*>* list)
{
    if (!element || !list)
        return;
    const QPoint p = element->GetPosition();
    for (int i = 0; i < list->size(); ++i) {
        const QPoint q = list->at(i)->GetPosition();
        if (q.y() > p.y() || (q.y() == p.y() && q.x() >= p.x())) {
            list->insert(i, element);
            return;
        }
    }
    list->append(element);
}
