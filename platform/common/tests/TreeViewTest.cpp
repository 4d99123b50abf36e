/*
 * Drives CTreeView with simulated keys and direct calls and reads the outcome back from its model,
 * current index, editor and tooltip. RecordingView replaces the edit slots with ones that note
 * their name, so a key can be traced to its slot without an edit taking place. ViewFixture fills a
 * small table, partly through the view's own modifyDataValue, and each test starts from a fresh
 * one. The model belongs to the view, so both go away together.
 */
#include <common/CTreeView.h>

#include <testsupport/Screenshot.h>

#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Records which edit slot the key handling reached.
class RecordingView : public CTreeView {
public:
    using CTreeView::CTreeView;
    // One list serves the slots together, so an extra call or a wrong order shows up in a
    // comparison. It grows until a test clears it.
    QStringList calls;
    // state() is protected in QAbstractItemView, so only a subclass can pass it on.
    bool editing() const { return state() == EditingState; }

    void OnDelPin() override { calls << "OnDelPin"; }
    void OnCopyVar() override { calls << "OnCopyVar"; }
    void OnPasteVar() override { calls << "OnPasteVar"; }
    void OnCutVar() override { calls << "OnCutVar"; }
    void OnHelpManager() override { calls << "OnHelpManager"; }
    void OnUndo() override { calls << "OnUndo"; }
    void OnRedo() override { calls << "OnRedo"; }
};

// A watch-list-like table: three columns whose headers carry a column kind
// under Qt::UserRole + 1, and a few rows, one with children.
struct ViewFixture {
    // The order matters: columns first, then the model is handed to the view, then the rows,
    // because modifyDataValue writes through the view and needs a model to be set.
    ViewFixture()
    {
        auto* model = new CTreeModel(&view);
        model->insertColumns(0, 3);
        const char* headers[] = {"序号", "变量名", "类型"};
        const int kinds[] = {0, 1, 5};
        for (int c = 0; c < 3; ++c) {
            model->setHeaderData(c, Qt::Horizontal, QString::fromUtf8(headers[c]));
            // The kind is stored beside the header text under another role. getColumn later finds
            // column 2 by its kind 5.
            model->setHeaderData(c, Qt::Horizontal, kinds[c], Qt::UserRole + 1);
        }
        view.setModel(model);
        const char* names[] = {"MAIN.X", "MAIN.S1", "MAIN.ARR", "GVL.Y"};
        for (int r = 0; r < 4; ++r) {
            model->insertRow(r);
            // Pads to four digits, so row 0 reads "0001" and row 3 "0004".
            view.modifyDataValue(r, 0, QStringLiteral("%1").arg(r + 1, 4, 10, QLatin1Char('0')));
            view.modifyDataValue(r, 1, QString::fromLatin1(names[r]));
            view.modifyDataValue(r, 2, r == 1 ? QStringLiteral("STRUCT1") : QStringLiteral("INT"));
        }
        // Children hang below the column 0 index, and the same index then serves as parent for
        // their cells in column 1.
        const QModelIndex s1 = model->index(1, 0);
        model->insertRows(0, 2, s1);
        view.modifyDataValue(model->index(0, 1, s1), QStringLiteral("A"));
        view.modifyDataValue(model->index(1, 1, s1), QStringLiteral("B"));
        // Comes after the children are inserted, since expanding affects only rows that exist at
        // the time.
        view.expandAll();
        view.resize(420, 220);
        view.show();
    }

    CTreeModel* model() const { return qobject_cast<CTreeModel*>(view.model()); }

    RecordingView view;
};

} // namespace

TEST(CTreeView, KeysReachTheEditSlots)
{
    ViewFixture f;
    struct KeyCase {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char* slot;
    };
    // The last entry is Delete on the numeric keypad, which arrives with KeypadModifier and has to
    // count as plain Delete.
    const KeyCase cases[] = {
        {Qt::Key_Delete, Qt::NoModifier, "OnDelPin"},
        {Qt::Key_C, Qt::ControlModifier, "OnCopyVar"},
        {Qt::Key_X, Qt::ControlModifier, "OnCutVar"},
        {Qt::Key_V, Qt::ControlModifier, "OnPasteVar"},
        {Qt::Key_Z, Qt::ControlModifier, "OnUndo"},
        {Qt::Key_Y, Qt::ControlModifier, "OnRedo"},
        {Qt::Key_Delete, Qt::KeypadModifier, "OnDelPin"},
    };
    for (const KeyCase& c : cases) {
        f.view.calls.clear();
        QTest::keyClick(&f.view, c.key, c.mods);
        // Compares the whole list, so a key that reaches no slot, two slots or the wrong one
        // fails.
        EXPECT_EQ(f.view.calls, QStringList{c.slot}) << c.slot;
    }
    // Near misses are not the shortcuts.
    f.view.calls.clear();
    // An added Shift must stop a match, so the modifiers have to be compared exactly and not
    // merely tested for Ctrl.
    QTest::keyClick(&f.view, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(&f.view, Qt::Key_Delete, Qt::ShiftModifier);
    QTest::keyClick(&f.view, Qt::Key_V);
    EXPECT_TRUE(f.view.calls.isEmpty()) << f.view.calls.join(',').toStdString();
}

TEST(CTreeView, OtherKeysGoToTheTreeView)
{
    ViewFixture f;
    f.view.setCurrentIndex(f.model()->index(0, 1));
    QTest::keyClick(&f.view, Qt::Key_Down);
    // The row changes and column 1 stays, which is the usual tree view movement.
    EXPECT_EQ(f.view.currentIndex(), f.model()->index(1, 1));
    EXPECT_TRUE(f.view.calls.isEmpty());
}

TEST(CTreeView, F2EditsTheCurrentCellOnlyWhileEditable)
{
    ViewFixture f;
    f.view.setCurrentIndex(f.model()->index(2, 1));
    // Blocks editing at the view, while the model goes on reporting its cells as editable.
    f.view.setEdited(false);
    QTest::keyClick(&f.view, Qt::Key_F2);
    EXPECT_FALSE(f.view.editing());
    EXPECT_EQ(f.view.editTriggers(), QAbstractItemView::NoEditTriggers);

    f.view.setEdited(true);
    EXPECT_NE(f.view.editTriggers(), QAbstractItemView::NoEditTriggers);
    QTest::keyClick(&f.view, Qt::Key_F2);
    EXPECT_TRUE(f.view.editing());
    // An open editor is a widget inside the view and can be looked up by the index it edits.
    auto* editor = qobject_cast<QLineEdit*>(f.view.indexWidget(f.model()->index(2, 1)));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "MAIN.ARR");
    // F2 goes to the normal editing of the view and is not one of the recorded slots.
    EXPECT_TRUE(f.view.calls.isEmpty());
}

TEST(CTreeView, LevelsColumnsAndCellTexts)
{
    ViewFixture f;
    const QModelIndex s1 = f.model()->index(1, 0);
    // The level is the number of ancestors: 0 for a top-level row, 1 for its child, and -1 when
    // there is no row.
    EXPECT_EQ(f.view.getLevel(QModelIndex()), -1);
    EXPECT_EQ(f.view.getLevel(s1), 0);
    EXPECT_EQ(f.view.getLevel(f.model()->index(1, 1, s1)), 1);

    EXPECT_EQ(f.view.getColumn(0), 0);
    // The argument is the kind stored in the header, not a column number: kinds 0, 1 and 5 sit on
    // columns 0, 1 and 2. An unknown kind gives -1.
    EXPECT_EQ(f.view.getColumn(5), 2);
    EXPECT_EQ(f.view.getColumn(6), -1);

    EXPECT_TRUE(f.view.modifyDataValue(f.model()->index(0, 1, s1), QStringLiteral("AA")));
    // Read through EditRole to show that the new text is also what an editor would start from.
    EXPECT_EQ(f.model()->index(0, 1, s1).data(Qt::EditRole).toString(), "AA");
    EXPECT_TRUE(f.view.modifyDataValue(3, 2, QStringLiteral("BOOL")));
    EXPECT_EQ(f.model()->index(3, 2).data().toString(), "BOOL");
    // The table has four rows and three columns, so row 4 and column 3 are the first ones outside.
    EXPECT_FALSE(f.view.modifyDataValue(4, 0, QStringLiteral("x")));
    EXPECT_FALSE(f.view.modifyDataValue(0, 3, QStringLiteral("x")));
    CTreeModel other;
    other.insertColumns(0, 1);
    other.insertRows(0, 1);
    // The view's own model has a cell at the same position, so this must be refused because the
    // index belongs to another model.
    EXPECT_FALSE(f.view.modifyDataValue(other.index(0, 0), QStringLiteral("x")));
}

TEST(CTreeView, SelectedRowsAreSortedAndUnique)
{
    ViewFixture f;
    // Starts with a stray value to show that the list is emptied even when nothing is selected.
    QList<int> rows{99};
    EXPECT_FALSE(f.view.getSelectedRows(rows));
    EXPECT_TRUE(rows.isEmpty());

    f.view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    f.view.setSelectionBehavior(QAbstractItemView::SelectRows);
    QItemSelectionModel* sel = f.view.selectionModel();
    // Row 3 is selected before row 0, and through another column, so the result must be sorted.
    // Each selected row has three selected cells but may appear only once.
    sel->select(f.model()->index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    sel->select(f.model()->index(0, 2), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ASSERT_TRUE(f.view.getSelectedRows(rows));
    EXPECT_EQ(rows, (QList<int>{0, 3}));

    sel->clearSelection();
    EXPECT_FALSE(f.view.getSelectedRows(rows));
}

TEST(CTreeView, MoveRowsTakesAnInclusiveRange)
{
    ViewFixture f;
    // Reads the names column afresh at each call, so it reflects the order after the latest move.
    const auto names = [&f] {
        QStringList out;
        for (int r = 0; r < f.model()->rowCount(); ++r)
            out << f.model()->index(r, 1).data().toString();
        return out;
    };
    f.view.setCurrentIndex(f.model()->index(2, 1));
    // A program one place up: (row, row, row - 1).
    ASSERT_TRUE(f.view.moveRows(QModelIndex(), 2, 2, QModelIndex(), 1));
    EXPECT_EQ(names(), (QStringList{"MAIN.X", "MAIN.ARR", "MAIN.S1", "GVL.Y"}));
    EXPECT_EQ(f.view.currentIndex(), f.model()->index(1, 1));   // the current row goes along
    // The second number is the last row, not a count as in the model's moveRows. Rows 0 to 1 are
    // two rows, moved to the end at 4.
    ASSERT_TRUE(f.view.moveRows(QModelIndex(), 0, 1, QModelIndex(), 4));
    EXPECT_EQ(names(), (QStringList{"MAIN.S1", "GVL.Y", "MAIN.X", "MAIN.ARR"}));
    // A last row before the first one is an empty range and is refused. So is the next call, which
    // would put row 0 in front of row 1, where it already is.
    EXPECT_FALSE(f.view.moveRows(QModelIndex(), 2, 1, QModelIndex(), 0));
    EXPECT_FALSE(f.view.moveRows(QModelIndex(), 0, 0, QModelIndex(), 1));
}

TEST(CTreeView, LocateCellMakesTheCellCurrent)
{
    ViewFixture f;
    ASSERT_TRUE(f.view.LocateCell(3, 2));
    EXPECT_EQ(f.view.currentIndex(), f.model()->index(3, 2));
    EXPECT_FALSE(f.view.LocateCell(4, 0));
    EXPECT_FALSE(f.view.LocateCell(0, 3));
    // The failed calls must leave the current cell where the successful one put it.
    EXPECT_EQ(f.view.currentIndex(), f.model()->index(3, 2));
}

TEST(CTreeView, TipFollowsTheCurrentCellWhileConnected)
{
    ViewFixture f;
    // A tooltip stored in the cell takes precedence over its text. Cells without one show their
    // text as the tip.
    f.model()->setData(f.model()->index(0, 2), QStringLiteral("整数"), Qt::ToolTipRole);
    f.view.setCurrentIndex(f.model()->index(2, 1));
    EXPECT_EQ(f.view.viewport()->toolTip(), "MAIN.ARR");
    f.view.setCurrentIndex(f.model()->index(0, 2));
    EXPECT_EQ(f.view.viewport()->toolTip(), QStringLiteral("整数"));

    f.view.SetTipConnectState(false);
    EXPECT_FALSE(f.view.tipConnectState());
    f.view.setCurrentIndex(f.model()->index(3, 1));
    // Disconnecting freezes the tip at its last text; it is not cleared.
    EXPECT_EQ(f.view.viewport()->toolTip(), QStringLiteral("整数"));
    f.view.SetTipConnectState(true);
    f.view.setCurrentIndex(f.model()->index(1, 1));
    EXPECT_EQ(f.view.viewport()->toolTip(), "MAIN.S1");

    // A new model brings a new selection model; the tip follows that one.
    CTreeModel second;
    second.insertColumns(0, 1);
    second.insertRows(0, 1);
    second.setData(second.index(0, 0), QStringLiteral("second"));
    f.view.setModel(&second);
    f.view.setCurrentIndex(second.index(0, 0));
    EXPECT_EQ(f.view.viewport()->toolTip(), "second");
    // The second model is declared after the fixture and so destroyed before it. Unsetting it here
    // makes the view let go of it first.
    f.view.setModel(nullptr);
}

TEST(CTreeView, Screenshot)
{
    ViewFixture f;
    f.view.header()->resizeSections(QHeaderView::ResizeToContents);
    f.view.setCurrentIndex(f.model()->index(2, 1));
    // An empty result means that no picture was saved.
    EXPECT_FALSE(vp::test::saveScreenshot(&f.view, QStringLiteral("common_CTreeView")).isEmpty());
}
