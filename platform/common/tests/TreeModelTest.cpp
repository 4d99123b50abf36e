/*
 * Checks CTreeModel through the standard Qt model interface, and CTreeItem directly in the last
 * test. A model test builds a Fixture, attaches signal spies, makes a change and then compares the
 * signals with the row texts that result. The spies are created after the fixture has filled the
 * model, so their counts start at zero. Meanwhile the fixture's tester stops the run if a change
 * breaks Qt's model rules, so even a test that looks only at texts also covers consistency.
 */
#include <common/CTreeModel.h>

#include <QAbstractItemModelTester>
#include <QColor>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A model of `columns` columns whose top-level rows read "r0", "r1", ...
// with a QAbstractItemModelTester watching every change.
struct Fixture {
    // Columns go in before rows so that column 0 exists when the texts are written. The tester
    // attaches last and therefore checks the changes a test makes, not this filling. Fixture(2, 3)
    // gives two rows of three cells, with text in column 0 only.
    explicit Fixture(int rows, int columns = 1)
    {
        model.insertColumns(0, columns);
        model.insertRows(0, rows);
        for (int r = 0; r < rows; ++r)
            model.setData(model.index(r, 0), QStringLiteral("r%1").arg(r));
        tester = std::make_unique<QAbstractItemModelTester>(
            &model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    // Reads column 0 of one level without descending. An invalid parent means the top level, and a
    // cell without data shows up as an empty string.
    QStringList texts(const QModelIndex& parent = QModelIndex()) const
    {
        QStringList out;
        for (int r = 0; r < model.rowCount(parent); ++r)
            out << model.index(r, 0, parent).data().toString();
        return out;
    }

    // Inserts in front of children already there, in the order of the names. The returned index is
    // a plain one, so it must be fetched again once a change shifts the parent row.
    QModelIndex addChildren(int row, const QStringList& names)
    {
        const QModelIndex parent = model.index(row, 0);
        model.insertRows(0, names.size(), parent);
        for (int i = 0; i < names.size(); ++i)
            model.setData(model.index(i, 0, parent), names[i]);
        return parent;
    }

    CTreeModel model;
    // Declared after the model so that it is destroyed first, while the model it watches still
    // exists.
    std::unique_ptr<QAbstractItemModelTester> tester;
};

} // namespace

TEST(CTreeModel, InsertRowsAnnouncesTheRowsWithoutAReset)
{
    Fixture f(2, 3);
    QSignalSpy about(&f.model, &QAbstractItemModel::rowsAboutToBeInserted);
    QSignalSpy inserted(&f.model, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(&f.model, &QAbstractItemModel::modelReset);

    ASSERT_TRUE(f.model.insertRow(1));
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(about.count(), 1);
    // The signal carries parent, first row and last row. An invalid parent means the top level,
    // and a single row at 1 has first and last both 1.
    EXPECT_FALSE(inserted[0][0].value<QModelIndex>().isValid());
    EXPECT_EQ(inserted[0][1].toInt(), 1);
    EXPECT_EQ(inserted[0][2].toInt(), 1);
    EXPECT_EQ(f.texts(), (QStringList{"r0", "", "r1"}));
    // A new row gets as many cells as the model has columns, so all three can be written at once.
    EXPECT_EQ(f.model.getItem(f.model.index(1, 0))->columnCount(), 3);

    // Below a row: announced under that row's column-0 index, whatever
    // column the caller passes.
    const QModelIndex parentCell = f.model.index(2, 2);
    // The first insert pushed "r1" down to row 2, so the children go below "r1".
    ASSERT_TRUE(f.model.insertRows(0, 2, parentCell));
    ASSERT_EQ(inserted.count(), 2);
    EXPECT_EQ(inserted[1][0].value<QModelIndex>(), f.model.index(2, 0));
    // The last row is inclusive: two rows inserted at 0 are announced as 0 to 1.
    EXPECT_EQ(inserted[1][2].toInt(), 1);
    EXPECT_EQ(f.model.rowCount(f.model.index(2, 0)), 2);
    // A reset would cost attached views their selection and expansion, so inserts have to be
    // announced row by row.
    EXPECT_EQ(reset.count(), 0);
}

TEST(CTreeModel, RowChangesOutOfRangeAreRefusedSilently)
{
    Fixture f(2);
    // Both spies watch the signals sent before a change. A count of zero shows that the arguments
    // are checked before anything is announced.
    QSignalSpy any(&f.model, &QAbstractItemModel::rowsAboutToBeInserted);
    QSignalSpy removing(&f.model, &QAbstractItemModel::rowsAboutToBeRemoved);
    // With two rows the insert positions are 0 to 2, where 2 appends; 3 would leave a gap.
    EXPECT_FALSE(f.model.insertRows(3, 1));
    EXPECT_FALSE(f.model.insertRows(-1, 1));
    // A count of zero is reported as a failure, not as a success that did nothing.
    EXPECT_FALSE(f.model.insertRows(0, 0));
    // Rows 1 and 2 are asked for but only row 1 exists. The request is refused whole and not cut
    // down to the row that is there.
    EXPECT_FALSE(f.model.removeRows(1, 2));
    EXPECT_FALSE(f.model.removeRows(-1, 1));
    EXPECT_EQ(any.count(), 0);
    EXPECT_EQ(removing.count(), 0);
    EXPECT_EQ(f.texts(), (QStringList{"r0", "r1"}));
}

TEST(CTreeModel, RemoveRowsAnnouncesTheRemovedRange)
{
    Fixture f(4);
    f.addChildren(1, {"a", "b"});
    QSignalSpy removed(&f.model, &QAbstractItemModel::rowsRemoved);
    ASSERT_TRUE(f.model.removeRows(1, 2));
    // Row 1 takes its two children with it, yet there is one signal: the removal of a parent
    // covers its subtree.
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed[0][1].toInt(), 1);
    // Two rows from row 1 end at row 1 + 2 - 1 = 2.
    EXPECT_EQ(removed[0][2].toInt(), 2);
    EXPECT_EQ(f.texts(), (QStringList{"r0", "r3"}));
}

TEST(CTreeModel, GetItemOfAnInvalidOrForeignIndexIsTheRoot)
{
    Fixture f(1);
    CTreeModel other;
    other.insertColumns(0, 1);
    other.insertRows(0, 1);
    EXPECT_EQ(f.model.getItem(QModelIndex()), f.model.rootItem());
    // This index is valid and has the same row and column as the first cell of f.model, so its
    // position alone does not show that it belongs to another model.
    EXPECT_EQ(f.model.getItem(other.index(0, 0)), f.model.rootItem());
    CTreeItem* item = f.model.getItem(f.model.index(0, 0));
    ASSERT_NE(item, f.model.rootItem());
    EXPECT_EQ(item->data(0).toString(), "r0");
    EXPECT_EQ(f.model.indexForItem(item), f.model.index(0, 0));
    // The root has no row of its own. Its index is the invalid one, which mirrors
    // getItem(QModelIndex()) above.
    EXPECT_FALSE(f.model.indexForItem(f.model.rootItem()).isValid());
}

TEST(CTreeModel, RemoveAllKeepsColumnsAndHeaders)
{
    Fixture f(3, 2);
    f.addChildren(0, {"a"});
    f.model.setHeaderData(1, Qt::Horizontal, QStringLiteral("变量名"));
    QSignalSpy removed(&f.model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&f.model, &QAbstractItemModel::modelReset);

    f.model.removeAll();
    EXPECT_EQ(f.model.rowCount(), 0);
    EXPECT_EQ(f.model.columnCount(), 2);
    EXPECT_EQ(f.model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("变量名"));
    // The three top-level rows go in one signal as a single range, and the child below row 0 is
    // not announced separately.
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(reset.count(), 0);

    f.model.removeAll();   // nothing left: no signal
    EXPECT_EQ(removed.count(), 1);
    ASSERT_TRUE(f.model.insertRows(0, 1));
    // Rows added after the clearing still get two cells, because the column count outlives the
    // rows.
    EXPECT_EQ(f.model.getItem(f.model.index(0, 0))->columnCount(), 2);
}

TEST(CTreeModel, SetDataKeepsEveryRoleAndSharesDisplayWithEdit)
{
    Fixture f(1, 2);
    const QModelIndex cell = f.model.index(0, 1);
    // Created after the fixture's own setData calls, so entries 0 to 3 match the four writes below
    // in order.
    QSignalSpy changed(&f.model, &QAbstractItemModel::dataChanged);

    ASSERT_TRUE(f.model.setData(cell, QColor(234, 234, 234), Qt::BackgroundRole));
    ASSERT_TRUE(f.model.setData(cell, 42, Qt::UserRole));
    ASSERT_TRUE(f.model.setData(cell, 20, Qt::UserRole + 1));
    ASSERT_TRUE(f.model.setData(cell, QStringLiteral("MAIN"), Qt::EditRole));
    EXPECT_EQ(cell.data(Qt::BackgroundRole).value<QColor>(), QColor(234, 234, 234));
    EXPECT_EQ(cell.data(Qt::UserRole).toInt(), 42);
    EXPECT_EQ(cell.data(Qt::UserRole + 1).toInt(), 20);
    // The text was written under EditRole and is read under DisplayRole: the two roles share one
    // value.
    EXPECT_EQ(cell.data(Qt::DisplayRole).toString(), "MAIN");
    // A role that was never written gives an invalid QVariant, not an empty string.
    EXPECT_FALSE(cell.data(Qt::ToolTipRole).isValid());
    EXPECT_EQ(f.model.index(0, 0).data().toString(), "r0");   // other column untouched

    ASSERT_EQ(changed.count(), 4);
    // The third argument of dataChanged lists the roles touched, so a view can ignore changes it
    // does not draw.
    EXPECT_EQ(changed[0][2].value<QVector<int>>(), QVector<int>{Qt::BackgroundRole});
    // The EditRole write names both roles since both now read differently. The comparison depends
    // on order, DisplayRole first.
    EXPECT_EQ(changed[3][2].value<QVector<int>>(), (QVector<int>{Qt::DisplayRole, Qt::EditRole}));

    // Writing the same value again changes nothing and says nothing.
    EXPECT_TRUE(f.model.setData(cell, 42, Qt::UserRole));
    // setData still returned true: the result says that the cell holds the value, not that a
    // signal went out.
    EXPECT_EQ(changed.count(), 4);
    EXPECT_FALSE(f.model.setData(QModelIndex(), 1, Qt::UserRole));
    EXPECT_TRUE(f.model.flags(cell) & Qt::ItemIsEditable);
}

// One call of moveRows on four rows and what is expected of it. The destination is the row the
// block lands in front of, counted before the move, so with four rows 4 means the end.
struct MoveCase {
    const char* name;
    int sourceRow;
    int count;
    int destination;
    bool moved;
    QStringList after;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const MoveCase& c, std::ostream* os)
{
    *os << c.name;
}

class CTreeModelMoveWithin : public testing::TestWithParam<MoveCase> {};

TEST_P(CTreeModelMoveWithin, MovesRowsAndKeepsTheirSubtrees)
{
    const MoveCase& c = GetParam();
    Fixture f(4);
    f.addChildren(1, {"c"});
    QSignalSpy moved(&f.model, &QAbstractItemModel::rowsMoved);
    // Taken before the move, so it stays right only if the model updates persistent indexes while
    // moving. It is checked after refused moves too, where it must not change.
    const QPersistentModelIndex r1 = f.model.index(1, 0);

    EXPECT_EQ(f.model.moveRows(QModelIndex(), c.sourceRow, c.count, QModelIndex(), c.destination),
              c.moved);
    EXPECT_EQ(f.texts(), c.after);
    // A refused move must send no signal at all, since a view would otherwise rearrange rows that
    // stayed put.
    EXPECT_EQ(moved.count(), c.moved ? 1 : 0);
    // The moved row keeps its child, and persistent indexes follow it.
    ASSERT_TRUE(r1.isValid());
    EXPECT_EQ(r1.data().toString(), "r1");
    EXPECT_EQ(f.texts(r1), QStringList{"c"});
}

// Destinations 1 and 2 both leave row 1 where it is, and Qt's beginMoveRows refuses such moves, so
// the result is false. "TooMany" asks for rows 3 and 4 of which only 3 exists, and "PastTheEnd"
// aims at 5 where 4 is the highest. The lambda turns the names into test names, so they must be
// unique and consist of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, CTreeModelMoveWithin,
    testing::Values(
        // Up one place, as a task's program order moves: (row, row - 1).
        MoveCase{"Up", 2, 1, 1, true, {"r0", "r2", "r1", "r3"}},
        // Down one place is the next row moved above: (row + 1, row).
        MoveCase{"Down", 1, 1, 0, true, {"r1", "r0", "r2", "r3"}},
        MoveCase{"ToEnd", 0, 1, 4, true, {"r1", "r2", "r3", "r0"}},
        MoveCase{"TwoRowsToFront", 2, 2, 0, true, {"r2", "r3", "r0", "r1"}},
        MoveCase{"OntoItself", 1, 1, 1, false, {"r0", "r1", "r2", "r3"}},
        MoveCase{"JustBelowItself", 1, 1, 2, false, {"r0", "r1", "r2", "r3"}},
        MoveCase{"PastTheEnd", 0, 1, 5, false, {"r0", "r1", "r2", "r3"}},
        MoveCase{"TooMany", 3, 2, 0, false, {"r0", "r1", "r2", "r3"}}),
    [](const testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

TEST(CTreeModel, MoveRowsAcrossParents)
{
    Fixture f(3);
    const QModelIndex task1 = f.addChildren(0, {"P1", "P2"});
    const QModelIndex task2 = f.addChildren(2, {"Q1"});
    QSignalSpy moved(&f.model, &QAbstractItemModel::rowsMoved);

    // P2 is row 1 below task1 and lands in front of Q1. Neither top-level row shifts, so both
    // parent indexes can still be used afterwards.
    ASSERT_TRUE(f.model.moveRows(task1, 1, 1, task2, 0));
    EXPECT_EQ(f.texts(task1), QStringList{"P1"});
    EXPECT_EQ(f.texts(task2), (QStringList{"P2", "Q1"}));
    EXPECT_EQ(moved.count(), 1);
    EXPECT_EQ(f.model.parent(f.model.index(0, 0, task2)), task2);

    // A top-level row into another one's children, then back out.
    ASSERT_TRUE(f.model.moveRows(QModelIndex(), 1, 1, task2, 2));
    EXPECT_EQ(f.texts(), (QStringList{"r0", "r2"}));
    // With "r1" gone from the top level, "r2" moved up from row 2 to row 1. The old task2 index
    // still says row 2 and has to be replaced.
    const QModelIndex task2Now = f.model.index(1, 0);
    EXPECT_EQ(f.texts(task2Now), (QStringList{"P2", "Q1", "r1"}));
    ASSERT_TRUE(f.model.moveRows(task2Now, 2, 1, QModelIndex(), 0));
    EXPECT_EQ(f.texts(), (QStringList{"r1", "r0", "r2"}));
}

TEST(CTreeModel, MoveRowsRefusesToMoveARowIntoItsOwnSubtree)
{
    Fixture f(2);
    const QModelIndex parent = f.addChildren(0, {"child"});
    const QModelIndex child = f.model.index(0, 0, parent);
    EXPECT_FALSE(f.model.moveRows(QModelIndex(), 0, 1, parent, 0));
    // The target here is a child of the moved row, not the row itself, so comparing only the
    // target with the moved row is not enough; its ancestors count as well. Either move would cut
    // the subtree off from the root.
    EXPECT_FALSE(f.model.moveRows(QModelIndex(), 0, 1, child, 0));
    EXPECT_EQ(f.texts(), (QStringList{"r0", "r1"}));
    EXPECT_EQ(f.texts(parent), QStringList{"child"});
}

TEST(CTreeModel, InsertItemAdoptsADeepCopyAsOneAnnouncedRow)
{
    Fixture f(2, 2);
    f.addChildren(0, {"action"});
    f.model.setData(f.model.index(0, 0), 20, Qt::UserRole + 1);
    QSignalSpy inserted(&f.model, &QAbstractItemModel::rowsInserted);

    auto* copy = new CTreeItem;
    copy->deepCopyFrom(*f.model.getItem(f.model.index(0, 0)));
    // Changed on the copy before it enters the model, so no dataChanged is involved and the source
    // must keep its 20.
    copy->setData(0, Qt::UserRole + 1, 17);
    const QModelIndex task = f.model.index(1, 0);
    // Position -1 appends. On success the model takes over the item, which is why the test does
    // not delete it.
    ASSERT_TRUE(f.model.insertItem(-1, copy, task));

    // The item arrives with its child already attached, so a subtree of two items is announced as
    // one row.
    EXPECT_EQ(inserted.count(), 1);
    const QModelIndex entry = f.model.index(0, 0, task);
    EXPECT_EQ(entry.data().toString(), "r0");
    EXPECT_EQ(entry.data(Qt::UserRole + 1).toInt(), 17);
    EXPECT_EQ(f.model.index(0, 0).data(Qt::UserRole + 1).toInt(), 20);  // source unchanged
    EXPECT_EQ(f.texts(entry), QStringList{"action"});
    // The child's parent is the very pointer passed in, which shows that insertItem keeps the item
    // and does not copy it again.
    EXPECT_EQ(f.model.getItem(f.model.index(0, 0, entry))->parent(), copy);

    auto* tooFar = new CTreeItem(2);
    // The task has one child by now, so 5 lies beyond the end. A refused item stays with the
    // caller, hence the delete below.
    EXPECT_FALSE(f.model.insertItem(5, tooFar, task));
    delete tooFar;
}

TEST(CTreeItem, DeepCopyFromOwnChildAndColumnGrowth)
{
    CTreeItem root(1);
    root.insertChildren(0, 1, 1);
    CTreeItem* child = root.child(0);
    child->setData(0, Qt::DisplayRole, QStringLiteral("child"));
    child->insertChildren(0, 1, 1);
    child->child(0)->setData(0, Qt::DisplayRole, QStringLiteral("grandchild"));

    // The source is one of the children the copy replaces.
    root.deepCopyFrom(*child);
    // The child pointer must not be used from here on, because the copy has replaced the children
    // of root.
    EXPECT_EQ(root.data(0).toString(), "child");
    ASSERT_EQ(root.childCount(), 1);
    EXPECT_EQ(root.child(0)->data(0).toString(), "grandchild");
    // The copied grandchild must point to its new parent, not to the item it was copied from.
    EXPECT_EQ(root.child(0)->parent(), &root);

    EXPECT_TRUE(root.insertColumns(1, 2));
    // Column growth reaches the children as well: one column plus two gives three on each level.
    EXPECT_EQ(root.child(0)->columnCount(), 3);
    // Columns are now 0 to 2. Writing to 3 is refused and does not widen the item, and reading
    // outside the range gives an invalid value.
    EXPECT_FALSE(root.setData(3, Qt::DisplayRole, 1));
    EXPECT_FALSE(root.data(7).isValid());
    // With one child the valid insert positions are 0 and 1.
    EXPECT_FALSE(root.insertChildren(2, 1, 1));
    EXPECT_EQ(root.child(5), nullptr);
}
