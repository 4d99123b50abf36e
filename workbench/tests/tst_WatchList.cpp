// The watch list offline: order numbers, batch series, name edits, deleting,
// cut, copy and paste (a damaged clipboard payload pastes nothing), F2 on
// cells that stand for no group entry, and the menu states.

#include "CEditorMainWin.h"
#include "DockFixture.h"
#include "OnlineFixture.h"
#include "dialogs/CDlgAddBatchVar.h"
#include "docks/DockWindows.h"

#include <projdata/ProjectStream.h>
#include <testsupport/Screenshot.h>
#include <common/CBaseDockWin.h>
#include <common/CTreeModel.h>
#include <online/COnlineContainer.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CStation.h>
#include <sharedinfo/CHelpManager.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDataStream>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

using wbtest::OnlineBench;

namespace {

const QStringList kTypes = {QStringLiteral("TYPE ST1 : STRUCT X : INT; Y : BOOL; END_STRUCT END_TYPE")};
const QList<QPair<QString, QString>> kPous = {
    {QStringLiteral("PROGRAM MAIN\nVAR N : DINT; S1 : ST1; ARR : ARRAY[0..3] OF INT; END_VAR"),
     QStringLiteral("N := N + 1;\n")}};

struct WatchBench {
    OnlineBench b;
    CWatchView* view = nullptr;

    explicit WatchBench(const char* name)
    {
        b.installSimulator();
        wbtest::openProjectWithTypes(b, QString::fromLatin1(name), kTypes, kPous);
        view = b.win->GetWatchWin()->GetWatchView();
        b.win->resize(1200, 800);
        b.win->show();
        QApplication::setActiveWindow(b.win.get());
        b.win->GetBottomDock(CEditorMainWin::kWatchDockTitle)->show();
        b.win->GetBottomDock(CEditorMainWin::kWatchDockTitle)->raise();
        QApplication::processEvents();
    }
    // Simulation on or off, as the user switches it: the list resolves its
    // names when the workbench goes online and forgets them offline.
    void switchSimulation(bool on)
    {
        b.trigger(50400);
        ASSERT_EQ(COnlineContainer::GetInstance()->GetOnlineState(), on ? 2 : 0)
            << b.outputLines().join(QLatin1Char('|')).toStdString() << OnlineBench::simulatorLog().toStdString();
    }
    QStringList group() const { return view->GroupList() ? *view->GroupList() : QStringList(); }
    QStringList column(int c) const
    {
        QStringList texts;
        for (int r = 0; r < view->Model()->rowCount(); ++r)
            texts << view->Model()->index(r, c).data().toString();
        return texts;
    }
    void add(const QStringList& names)
    {
        QStringList copy = names;
        view->AddVarList(&copy);
    }
    void selectRows(const QList<int>& rows, int column = CWatchView::NameColumn)
    {
        view->selectionModel()->clearSelection();
        for (int r : rows)
            view->selectionModel()->select(view->Model()->index(r, column), QItemSelectionModel::Select);
    }
    // Types a name into the name cell of a top-level row and confirms it.
    void typeName(int row, const QString& text)
    {
        const QModelIndex cell = view->Model()->index(row, CWatchView::NameColumn);
        view->setCurrentIndex(cell);
        view->edit(cell);
        auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(cell));
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    }
};

}  // namespace

TEST(WatchList, OrderNumbers)
{
    const QList<QPair<int, const char*>> numbers = {{1, "0001"},   {9, "0009"},   {10, "0010"},  {99, "0099"},
                                                    {100, "0100"}, {999, "0999"}, {1000, "1000"}, {10000, "10000"}};
    for (const auto& n : numbers)
        EXPECT_EQ(CWatchView::OrderNumber(n.first), QString::fromLatin1(n.second));
    WatchBench w("Order");
    QStringList names;
    for (int i = 0; i < 10000; ++i)
        names << QStringLiteral("V%1").arg(i);
    w.add(names);
    for (const auto& n : numbers)
        EXPECT_EQ(w.view->Model()->index(n.first - 1, CWatchView::OrderColumn).data().toString(),
                  QString::fromLatin1(n.second));
    EXPECT_EQ(w.group().size(), 10000);
}

TEST(WatchList, BatchSeriesAreConsecutiveDirectAddresses)
{
    struct Case {
        const char* start;
        const char* count;
        QStringList names;
    };
    const Case cases[] = {
        {"%IX0.14", "4", {"%IX0.14", "%IX0.15", "%IX1.0", "%IX1.1"}},
        {"%mw10", "3", {"%MW10", "%MW11", "%MW12"}},
        {"%QB7", "2", {"%QB7", "%QB8"}},
        {"%MD4", "2", {"%MD4", "%MD5"}},
    };
    WatchBench w("Batch");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        const QStringList before = w.group();
        w.b.ui.expectDialog(QStringLiteral("CDlgAddBatchVar"), [&c](QDialog* d) {
            auto* dlg = static_cast<CDlgAddBatchVar*>(d);
            dlg->AddressEdit()->setText(QString::fromLatin1(c.start));
            dlg->CountEdit()->setText(QString::fromLatin1(c.count));
            dlg->OnOK();
            return d->result();
        });
        w.view->OnAddBatchVar();
        EXPECT_EQ(w.group().mid(before.size()), c.names);
        EXPECT_EQ(w.column(CWatchView::NameColumn).mid(before.size()), c.names);
    }
    // A cancelled dialog adds nothing.
    const QStringList before = w.group();
    w.b.ui.expectDialog(QStringLiteral("CDlgAddBatchVar"), [](QDialog*) { return int(QDialog::Rejected); });
    w.view->OnAddBatchVar();
    EXPECT_EQ(w.group(), before);
}

TEST(WatchList, NameEdits)
{
    WatchBench w("Edits");
    w.add({QStringLiteral("A"), QStringLiteral("abc")});
    struct Case {
        int row;
        const char* typed;
        const char* stored;
        bool modifies;
    };
    const Case cases[] = {
        {0, "%mw10", "%MW10", true},     // a direct address is upper-cased
        {1, "  main.n  ", "main.n", true},  // blanks trimmed, symbols kept as typed
        {1, "main.n", "main.n", false},  // the same text changes nothing
        {1, "MAIN.N", "MAIN.N", true},   // a change of case rebuilds the row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        CAppGlobalFunc::SetModifiedProjectFlag(0);
        w.typeName(c.row, QString::fromLatin1(c.typed));
        EXPECT_EQ(w.group().value(c.row), QString::fromLatin1(c.stored));
        EXPECT_EQ(w.column(CWatchView::NameColumn).value(c.row), QString::fromLatin1(c.stored));
        EXPECT_EQ(CAppGlobalFunc::GetModifiedProjectFlag() != 0, c.modifies);
        EXPECT_EQ(w.column(CWatchView::OrderColumn), (QStringList{QStringLiteral("0001"), QStringLiteral("0002")}));
    }
    // "增加变量" adds an empty row numbered after the last one; left empty
    // it stays an empty entry.
    w.view->OnAddPin();
    EXPECT_EQ(w.group().size(), 3);
    EXPECT_EQ(w.group().last(), QString());
    EXPECT_EQ(w.column(CWatchView::OrderColumn).last(), QStringLiteral("0003"));
}

TEST(WatchList, DeleteCutCopyAndPaste)
{
    WatchBench w("Rows");
    w.add({"R1", "R2", "R3", "R4", "R5", "R6"});
    w.selectRows({1, 4});
    w.view->OnDelPin();
    EXPECT_EQ(w.group(), (QStringList{"R1", "R3", "R4", "R6"}));
    EXPECT_EQ(w.column(CWatchView::NameColumn), w.group());
    EXPECT_EQ(w.column(CWatchView::OrderColumn), (QStringList{"0001", "0002", "0003", "0004"}));

    // Cut and paste moves the rows to the end.
    w.selectRows({0, 2});
    w.view->OnCutVar();
    EXPECT_EQ(w.group(), (QStringList{"R3", "R6"}));
    EXPECT_TRUE(CWatchView::HasWatchClipboardData());
    w.view->OnPasteVar();
    EXPECT_EQ(w.group(), (QStringList{"R3", "R6", "R1", "R4"}));
    // Copy and paste duplicates them at the end.
    w.selectRows({1});
    w.view->OnCopyVar();
    w.view->OnPasteVar();
    EXPECT_EQ(w.group(), (QStringList{"R3", "R6", "R1", "R4", "R6"}));
    EXPECT_EQ(w.column(CWatchView::NameColumn), w.group());
    EXPECT_EQ(w.column(CWatchView::OrderColumn).last(), QStringLiteral("0005"));
}

// Whatever the clipboard holds under the watch format, a paste never
// crashes and adds only a whole, readable list.
TEST(WatchList, DamagedClipboardPayloadsPasteNothing)
{
    WatchBench w("Clip");
    w.add({QStringLiteral("A")});
    const auto listBytes = [](qint32 count, const QStringList& items) {
        QByteArray bytes;
        QDataStream s(&bytes, QIODevice::WriteOnly);
        vp::prepareStream(s);
        s << count;
        for (const QString& item : items)
            s << item;
        return bytes;
    };
    struct Case {
        const char* what;
        QByteArray payload;
        QStringList added;
    };
    QByteArray cut = listBytes(2, {QStringLiteral("X1"), QStringLiteral("X2")});
    cut.chop(3);
    const Case cases[] = {
        {"empty", QByteArray(), {}},
        {"short count", QByteArray("\x00\x01", 2), {}},
        {"more items announced than held", listBytes(3, {QStringLiteral("X1")}), {}},
        {"negative count", listBytes(-1, {}), {}},
        {"huge count", listBytes(0x7FFFFFFF, {QStringLiteral("X1")}), {}},
        {"cut inside an item", cut, {}},
        {"garbage", QByteArray(64, '\xFF'), {}},
        {"no items", listBytes(0, {}), {}},
        {"whole", listBytes(2, {QStringLiteral("X1"), QStringLiteral("X2")}), {"X1", "X2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* mime = new QMimeData;
        mime->setData(QString::fromLatin1(vp::MimeFormat::WatchView), c.payload);
        QApplication::clipboard()->setMimeData(mime);
        const QStringList before = w.group();
        w.view->OnPasteVar();
        EXPECT_EQ(w.group().mid(before.size()), c.added);
        EXPECT_EQ(w.column(CWatchView::NameColumn), w.group());
    }
}

// "输入助手" while a name is edited: the assistant starts with the name as
// it was and its choice becomes the entry; a cancel leaves the entry, and
// outside an edit the command opens nothing.
TEST(WatchList, InputAssistantChoosesTheEditedName)
{
    WatchBench w("Assist");
    w.add({QStringLiteral(" n "), QStringLiteral("B")});
    struct Case {
        int row;
        const char* choice;  // typed into the assistant's name field; null: Cancel
        const char* offered;  // the assistant's starting text
        const char* stored;
        bool modifies;
    };
    const Case cases[] = {
        {0, "MAIN.N", "n", "MAIN.N", true},
        {1, nullptr, "B", "B", false},
        {1, "B", "B", "B", false},  // the same name changes nothing
        {1, "%mw4", "B", "%MW4", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice ? c.choice : "cancel");
        CAppGlobalFunc::SetModifiedProjectFlag(0);
        const QModelIndex cell = w.view->Model()->index(c.row, CWatchView::NameColumn);
        w.view->setCurrentIndex(cell);
        w.view->edit(cell);
        auto* editor = qobject_cast<QLineEdit*>(w.view->indexWidget(cell));
        ASSERT_NE(editor, nullptr);
        editor->setFocus();
        editor->setText(QStringLiteral("typed"));  // what the assistant replaces
        QString offered;
        w.b.ui.expectDialog(QStringLiteral("CHelpManager"), [&](QDialog* d) {
            auto* help = static_cast<CHelpManager*>(d);
            offered = help->GetText();
            if (!c.choice) {
                help->cancelButton()->click();
                return d->result();
            }
            help->nameEdit()->setText(QString::fromLatin1(c.choice));
            if (c.row == 0)
                EXPECT_FALSE(vp::test::saveScreenshot(d, QStringLiteral("workbench_dock_WatchInputAssistant")).isEmpty());
            help->okButton()->click();
            return d->result();
        });
        ASSERT_TRUE(w.b.action(20900)->isEnabled());
        w.b.trigger(20900);
        QApplication::processEvents();
        EXPECT_EQ(w.b.ui.pending(), 0);
        EXPECT_EQ(offered, QString::fromLatin1(c.offered));
        // An editor still open ends with what the assistant left in it.
        if (auto* open = qobject_cast<QLineEdit*>(w.view->indexWidget(w.view->Model()->index(c.row, CWatchView::NameColumn))))
            QTest::keyClick(open, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(w.group().value(c.row), QString::fromLatin1(c.stored));
        EXPECT_EQ(w.column(CWatchView::NameColumn).value(c.row), QString::fromLatin1(c.stored));
        EXPECT_EQ(CAppGlobalFunc::GetModifiedProjectFlag() != 0, c.modifies);
        EXPECT_EQ(w.group().size(), 2);
    }
    // Not editing: no assistant.
    w.view->setFocus();
    w.view->OnHelpManager();
    EXPECT_EQ(w.b.ui.pending(), 0);
    EXPECT_EQ(w.group(), (QStringList{QStringLiteral("MAIN.N"), QStringLiteral("%MW4")}));
}

// A member or type cell stands for no group entry: F2 or a typed key there
// opens no editor, and the input assistant, which writes into the cell being
// edited, is not offered, so no entry changes.
TEST(WatchList, F2OnMemberOrTypeCellChangesNothing)
{
    WatchBench w("F2");
    w.add({QStringLiteral("MAIN.S1"), QStringLiteral("MAIN.N")});
    ASSERT_NO_FATAL_FAILURE(w.switchSimulation(true));  // resolved rows with members
    const QModelIndex s1 = w.view->Model()->index(0, CWatchView::NameColumn);
    ASSERT_EQ(w.view->Model()->rowCount(s1.sibling(0, 0)), 2);
    const QModelIndex member = w.view->Model()->index(1, CWatchView::NameColumn, s1.sibling(0, 0));
    const QModelIndex memberType = member.sibling(member.row(), CWatchView::TypeColumn);
    const QModelIndex topType = w.view->Model()->index(1, CWatchView::TypeColumn);
    const QStringList group = w.group();
    for (const QModelIndex& cell : {member, memberType, topType}) {
        w.view->setCurrentIndex(cell);
        w.view->setFocus();
        QTest::keyClick(w.view, Qt::Key_F2);
        QApplication::processEvents();
        EXPECT_EQ(w.view->indexWidget(cell), nullptr);
        EXPECT_FALSE(w.view->IsEditing());
        QTest::keyClick(w.view, Qt::Key_Q);
        QApplication::processEvents();
        EXPECT_EQ(w.view->indexWidget(cell), nullptr);
        EXPECT_FALSE(w.view->IsEditing());
        EXPECT_FALSE(w.b.action(20900)->isEnabled());
        w.b.trigger(20900);
        EXPECT_EQ(w.group(), group);
    }
    EXPECT_EQ(w.view->GetFullVarName(member), QStringLiteral("MAIN.S1.Y"));
    ASSERT_NO_FATAL_FAILURE(w.switchSimulation(false));
}

TEST(WatchList, ContextAndEditMenuStates)
{
    WatchBench w("Menus");
    w.add({QStringLiteral("A"), QStringLiteral("B")});
    QApplication::clipboard()->clear();
    const auto entries = [&w] {
        std::unique_ptr<QMenu> menu(w.view->MakeContextMenu(nullptr));
        QString s;
        for (QAction* a : menu->actions())
            if (!a->isSeparator())
                s += a->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    };
    // 增加变量 删除变量 批量监视 剪切 复制 粘贴
    w.view->selectionModel()->clearSelection();
    EXPECT_EQ(entries(), QStringLiteral("101000"));
    w.selectRows({0});
    EXPECT_EQ(entries(), QStringLiteral("111110"));
    w.view->OnCopyVar();
    EXPECT_EQ(entries(), QStringLiteral("111111"));

    // Edit menu, in the order undo redo cut copy paste delete find replace
    // input-assist.
    const QList<int> ids = {20100, 20200, 20300, 20400, 20500, 20600, 20700, 20800, 20900};
    const auto states = [&] {
        QString s;
        for (int id : ids) {
            QAction action(nullptr);
            action.setEnabled(true);
            w.b.win->GetWatchWin()->UpdateMenuState(id, &action);
            s += action.isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        }
        return s;
    };
    w.view->setCurrentIndex(QModelIndex());
    EXPECT_EQ(states(), QStringLiteral("000010100"));  // paste: watch rows on the clipboard
    w.view->setCurrentIndex(w.view->Model()->index(0, CWatchView::NameColumn));
    EXPECT_EQ(states(), QStringLiteral("001111100"));
    QApplication::clipboard()->setText(QStringLiteral("text"));
    EXPECT_EQ(states(), QStringLiteral("001101100"));  // no watch rows to paste
    // Editing a name: cut, copy and delete need selected text; paste any text.
    const QModelIndex cell = w.view->Model()->index(0, CWatchView::NameColumn);
    w.view->edit(cell);
    auto* editor = qobject_cast<QLineEdit*>(w.view->indexWidget(cell));
    ASSERT_NE(editor, nullptr);
    editor->deselect();
    EXPECT_EQ(states(), QStringLiteral("000010101"));
    editor->selectAll();
    EXPECT_EQ(states(), QStringLiteral("001111101"));
    w.view->onCopy();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("A"));
    EXPECT_FALSE(vp::test::saveScreenshot(w.b.win->GetBottomDock(CEditorMainWin::kWatchDockTitle),
                                          QStringLiteral("workbench_dock_WatchOfflineEditing"))
                     .isEmpty());
}

// A direct address the project does not declare gets one record of its own
// among the station's online direct variables, shared by every row of it.
TEST(WatchList, DirectAddressesResolveToOneRecordEach)
{
    WatchBench w("Direct");
    w.add({QStringLiteral("%MW10"), QStringLiteral("%MX1.3"), QStringLiteral("%MW10"), QStringLiteral("%ZZ9")});
    ASSERT_NO_FATAL_FAILURE(w.switchSimulation(true));
    CStation* s = OnlineBench::station();
    EXPECT_EQ(s->GetDirectVarMap().size(), 2);
    const QStringList types = w.column(CWatchView::TypeColumn);
    EXPECT_EQ(types, (QStringList{QStringLiteral("WORD"), QStringLiteral("BIT"), QStringLiteral("WORD"), QString()}));
    CBaseDB* mw10 = s->LookupOnLineDirectVar(QStringLiteral("%MW10"));
    ASSERT_NE(mw10, nullptr);
    EXPECT_EQ(w.view->NameMap().value(QStringLiteral("%MW10")), mw10);
    // Online again after going offline: the same records are found again.
    ASSERT_NO_FATAL_FAILURE(w.switchSimulation(false));
    ASSERT_NO_FATAL_FAILURE(w.switchSimulation(true));
    EXPECT_EQ(s->GetDirectVarMap().size(), 2);
    EXPECT_EQ(w.view->NameMap().value(QStringLiteral("%MW10")), mw10);
    ASSERT_NO_FATAL_FAILURE(w.switchSimulation(false));
}
