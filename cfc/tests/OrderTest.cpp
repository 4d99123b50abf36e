// The execution order: renumbering on deletion and its undo, the sorted
// order list of the compile, reading-order insertion.
#include "EditTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Checks how execution orders stay gapless from 0 when elements are deleted and restored, how the
// order list is sorted, and how elements are inserted in reading order. The deletion tests go
// through the fixture's remove(), which selects the elements and runs the same Delete() that
// Undo() later reverses. The sorting tests skip that path: they put elements with chosen ids,
// orders or positions straight into the POU or a plain list.
class Order : public cfctest::EditTest {
protected:
    // The elements selected and deleted by the delete verb.
    void remove(const QList<CCFCElement*>& gone)
    {
        pou->RemoveAllSelect();
        for (CCFCElement* e : gone) {
            pou->AddSelectElement(e);
            e->SetSelected(true);
        }
        pou->Delete();
    }
};

}  // namespace

TEST_F(Order, DeletionAndItsUndo)
{
    // For five elements without 1 and 3, the survivors 0, 2 and 4 must close up to 0, 1, 2, and
    // the highest order falls to 5 - 1 - 2 = 2. Deleting all four of the last case leaves a
    // highest order of -1, the value for a chart with nothing to execute.
    const struct {
        int count;
        QList<int> deleted;       // positions in creation order (orders equal positions)
        QList<int> remaining;     // orders of the others afterwards
    } cases[] = {
        {3, {0}, {0, 1}},
        {5, {1, 3}, {0, 1, 2}},
        {5, {4}, {0, 1, 2, 3}},
        {4, {0, 1, 2, 3}, {}},
    };
    for (const auto& c : cases) {
        // One project at a time: the station is process-wide.
        fresh();
        QList<CCFCElement*> all;
        for (int i = 0; i < c.count; ++i)
            all << cfctest::addOutput(pou, QStringLiteral("M"), 300, 40 * i);
        ASSERT_EQ(orders(all), [&] { QList<int> o; for (int i = 0; i < c.count; ++i) o << i; return o; }());
        QList<CCFCElement*> gone, kept;
        for (int i = 0; i < c.count; ++i)
            (c.deleted.contains(i) ? gone : kept) << all[i];
        remove(gone);
        ASSERT_EQ(pou->Elements().size(), kept.size());
        EXPECT_EQ(orders(kept), c.remaining);
        EXPECT_EQ(pou->GetMaxOrder(), c.count - 1 - c.deleted.size());
        pou->Undo();
        QList<int> expected;
        for (int i = 0; i < c.count; ++i)
            expected << i;
        // The pointers from before the deletion are read again, so undo has to bring back the same
        // objects, not copies.
        EXPECT_EQ(orders(all), expected);
        EXPECT_EQ(pou->GetMaxOrder(), c.count - 1);
    }
}

TEST_F(Order, DeletingAnInputChangesNoOrder)
{
    CCFCOutput* first = cfctest::addOutput(pou, QStringLiteral("M"), 300, 0);
    CCFCInput* input = cfctest::addInput(pou, QStringLiteral("N"), 100, 0);
    CCFCOutput* second = cfctest::addOutput(pou, QStringLiteral("B"), 300, 40);
    remove({input});
    // The id is read from the deleted input, so the object must outlive Delete().
    ASSERT_EQ(pou->GetCFCElementByID(input->GetID()), nullptr);
    EXPECT_EQ(first->GetExecuteOrder(), 0);
    EXPECT_EQ(second->GetExecuteOrder(), 1);
    EXPECT_EQ(pou->GetMaxOrder(), 1);
}

TEST_F(Order, TheSortedListOfTheCompile)
{
    // Equal orders are settled by the lower id, so 2 comes before 5 although it was added later;
    // id 4 with order -1 is left out.
    const struct {
        int id, order;
    } elements[] = {{5, 1}, {2, 1}, {9, 0}, {4, -1}};
    for (const auto& e : elements) {
        auto* output = new CCFCOutput;
        output->SetID(quint16(e.id));
        output->SetExecuteOrder(e.order);
        ASSERT_TRUE(pou->AddElementToMap(output, -1));
    }
    QList<CCFCElementIDAndExecuteOrder*> sorted;
    // An entry already in the list must be gone from the result, so the sort starts by discarding
    // what it is handed.
    sorted << new CCFCElementIDAndExecuteOrder(1, 1);
    pou->SortCFCExecute(sorted);
    QStringList pairs;
    for (CCFCElementIDAndExecuteOrder* p : sorted)
        pairs << QStringLiteral("(%1,%2)").arg(p->m_nID).arg(p->m_nOrder);
    qDeleteAll(sorted);
    EXPECT_EQ(pairs.join(QLatin1Char(' ')), QStringLiteral("(9,0) (2,1) (5,1)"));
    EXPECT_EQ(pou->GetCFCElementByExecuteOrder(1)->GetID(), 2);
    EXPECT_EQ(pou->GetCFCElementByExecuteOrder(7), nullptr);

    QList<int> numbers{5, 3, 9, 1, 3};
    CCFCPOU::BubbleSort(numbers);
    EXPECT_EQ(numbers, (QList<int>{1, 3, 3, 5, 9}));

    QList<int> drawn;
    pou->CollectElementsExecuteOrder(drawn);
    EXPECT_FALSE(pou->CheckExecuteOrderChangedFromList(drawn));
    drawn.removeLast();
    EXPECT_TRUE(pou->CheckExecuteOrderChangedFromList(drawn));
}

TEST_F(Order, ReadingOrderInsertion)
{
    QList<CCFCElement*> list;
    const QPoint places[] = {{300, 100}, {100, 100}, {200, 40}, {100, 300}, {200, 100}, {100, 100}};
    QList<CCFCElement*> made;
    for (const QPoint& p : places) {
        auto* e = new CCFCComment;
        e->SetPosition(p);
        made << e;
        CCFCPOU::InsertElementToListAndSort(e, &list);
    }
    QStringList order;
    for (CCFCElement* e : list)
        order << QStringLiteral("%1,%2").arg(e->GetPosition().x()).arg(e->GetPosition().y());
    // Top to bottom, then left to right; an equal place goes in front.
    EXPECT_EQ(order.join(QLatin1Char(' ')), QStringLiteral("200,40 100,100 100,100 200,100 300,100 100,300"));
    // Both elements at 100,100 print the same, so only the pointer shows that the later one went
    // in front.
    EXPECT_EQ(list[1], made[5]);
    // These comments never joined the POU, so the test frees them itself.
    qDeleteAll(made);
    EXPECT_EQ(CCFCPOU::GetSelectElementNumBeforeOrder(3, nullptr), 0);
}
