// The watch list, breakpoints and call stack against the simulator the
// workbench starts (SoftPlcHost of the build tree on 127.0.0.1).

#include "CEditorMainWin.h"
#include "DockFixture.h"
#include "OnlineFixture.h"
#include "docks/DockWindows.h"
#include "projecttree/CProMgrDockWin.h"

#include <common/CBaseDockWin.h>
#include <common/CTreeModel.h>
#include <iectextedit/CSTEditorWin.h>
#include <iectextedit/CSTPOU.h>
#include <iectextedit/CSTTextEdit.h>
#include <online/COnlineContainer.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CBreakPoint.h>
#include <projdata/CStation.h>
#include <sharedinfo/CDlgNewBreakPoint.h>
#include <sharedinfo/CDlgWriteVar.h>
#include <testsupport/Screenshot.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>

#include <climits>

using wbtest::OnlineBench;

namespace {

COnlineContainer* online()
{
    return COnlineContainer::GetInstance();
}

const QStringList kTypes = {QStringLiteral("TYPE ST1 : STRUCT X : DINT; Y : BOOL; END_STRUCT END_TYPE"),
                            QStringLiteral("TYPE ST2 : STRUCT A : ARRAY[0..1] OF DINT; K : DINT; END_STRUCT END_TYPE")};

const QList<QPair<QString, QString>> kPous = {
    {QStringLiteral("FUNCTION_BLOCK CNT\nVAR_INPUT IN1 : DINT; END_VAR\nVAR_OUTPUT Q : DINT; END_VAR\nVAR C : DINT; END_VAR"),
     QStringLiteral("C := C + 1;\nQ := IN1 + C;\n")},
    {QStringLiteral("PROGRAM MAIN\nVAR N : DINT; S1 : ST1; ARR : ARRAY[0..3] OF INT; FB1 : CNT; "
                    "BIG : ARRAY[0..1000] OF INT; S2 : ST2; END_VAR"),
     QStringLiteral("N := N + 1;\nFB1(IN1 := N);\nS1.X := S1.X + 2;\nARR[2] := 7;\nS2.A[1] := 5;\n")}};

qint64 cellNumber(CWatchView* view, const QModelIndex& row)
{
    bool ok = false;
    const qint64 v = row.sibling(row.row(), CWatchView::ValueColumn).data().toString().toLongLong(&ok);
    return ok ? v : LLONG_MIN;
}

QModelIndex topRow(CWatchView* view, int row)
{
    return view->Model()->index(row, CWatchView::NameColumn);
}

void mouseAt(QWidget* viewport, QEvent::Type type, QPoint at)
{
    QMouseEvent e(type, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &e);
}

// A press and a release on the expand mark of a row, as the user opens it.
void clickExpandMark(CWatchView* view, const QModelIndex& row)
{
    view->scrollTo(row);
    QApplication::processEvents();
    const QRect cell = view->visualRect(row.sibling(row.row(), 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(cell.left() - 8, cell.center().y()));
}

// A click on a cell, as the user selects it (the click gives the list the
// keyboard focus).
void clickCell(CWatchView* view, const QModelIndex& cell)
{
    view->scrollTo(cell);
    QApplication::processEvents();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(cell).center());
}

// The project open with the simulator at hand, the main window active and
// the watch dock in front; its watch list.
CWatchView* openWatch(OnlineBench& b, const QString& project)
{
    b.installSimulator();
    wbtest::openProjectWithTypes(b, project, kTypes, kPous);
    CAppGlobalFunc::SetArrayShowNum(1000);
    b.win->resize(1200, 800);
    b.win->show();
    QApplication::setActiveWindow(b.win.get());
    CBaseDockWin* dock = b.win->GetBottomDock(CEditorMainWin::kWatchDockTitle);
    dock->show();
    dock->raise();
    return b.win->GetWatchWin()->GetWatchView();
}

bool startSimulation(OnlineBench& b)
{
    b.trigger(50400);
    if (online()->GetOnlineState() != 2) {
        ADD_FAILURE() << b.outputLines().join(QLatin1Char('|')).toStdString() << "\n"
                      << OnlineBench::simulatorLog().toStdString();
        return false;
    }
    b.trigger(51200);
    return true;
}

}  // namespace

TEST(WatchOnline, ValuesMembersReferencesLimitsAndWrites)
{
    OnlineBench b;
    CWatchView* view = openWatch(b, QStringLiteral("Watch"));
    CBaseDockWin* dock = b.win->GetBottomDock(CEditorMainWin::kWatchDockTitle);
    QStringList names = {QStringLiteral("MAIN.N"),    QStringLiteral("MAIN.S1"),  QStringLiteral("MAIN.ARR"),
                         QStringLiteral("MAIN.FB1"),  QStringLiteral("MAIN.N"),   QStringLiteral("MAIN.BIG"),
                         QStringLiteral("MAIN.S1.Y"), QStringLiteral("MAIN.FB1.Q")};
    view->AddVarList(&names);
    QApplication::processEvents();
    ASSERT_TRUE(startSimulation(b));

    // Every name resolved, with its type and members under full names.
    EXPECT_EQ(topRow(view, 0).sibling(0, CWatchView::TypeColumn).data().toString(), QStringLiteral("DINT"));
    for (const char* full : {"MAIN.N", "MAIN.S1", "MAIN.S1.X", "MAIN.S1.Y", "MAIN.ARR", "MAIN.ARR[0]", "MAIN.ARR[2]",
                             "MAIN.ARR[3]", "MAIN.FB1", "MAIN.FB1.IN1", "MAIN.FB1.Q", "MAIN.FB1.C", "MAIN.BIG",
                             "MAIN.BIG[0]"})
        EXPECT_TRUE(view->NameMap().contains(QString::fromLatin1(full))) << full;
    EXPECT_FALSE(view->NameMap().contains(QStringLiteral("MAIN.BIG[1]")));  // above the limit: the first only
    const QModelIndex s1 = topRow(view, 1).sibling(1, 0);
    ASSERT_EQ(view->Model()->rowCount(s1), 2);
    EXPECT_EQ(view->GetFullVarName(view->Model()->index(0, CWatchView::NameColumn, s1)), QStringLiteral("MAIN.S1.X"));
    const QModelIndex arr = topRow(view, 2).sibling(2, 0);
    EXPECT_EQ(view->GetFullVarName(view->Model()->index(2, CWatchView::NameColumn, arr)), QStringLiteral("MAIN.ARR[2]"));
    EXPECT_EQ(view->Model()->index(0, CWatchView::OrderColumn).data(Qt::BackgroundRole).value<QColor>(),
              QColor(234, 234, 234));
    EXPECT_EQ(view->Model()->index(1, CWatchView::OrderColumn).data(Qt::BackgroundRole).value<QColor>(),
              QColor(178, 178, 163));

    // The running counter rises between refreshes; one variable in two
    // rows is counted once.
    CBaseDB* n = view->NameMap().value(QStringLiteral("MAIN.N"));
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->GetOnlineRefNum(), 1);
    // The online layer's cycle reads the values and the window shows them.
    ASSERT_TRUE(wbtest::waitFor([&] { return cellNumber(view, topRow(view, 0)) != LLONG_MIN; }));
    const qint64 first = cellNumber(view, topRow(view, 0));
    EXPECT_TRUE(wbtest::waitFor([&] { return cellNumber(view, topRow(view, 0)) > first; })) << first;
    EXPECT_EQ(cellNumber(view, topRow(view, 4)), cellNumber(view, topRow(view, 0)));

    // Expanding a structure registers its members at once.
    CBaseDB* x = view->NameMap().value(QStringLiteral("MAIN.S1.X"));
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->GetOnlineRefNum(), 0);
    view->expand(s1);
    QApplication::processEvents();
    EXPECT_EQ(x->GetOnlineRefNum(), 1);
    EXPECT_TRUE(wbtest::waitFor([&] { return cellNumber(view, view->Model()->index(0, 0, s1)) > 0; }));
    EXPECT_FALSE(vp::test::saveScreenshot(dock, QStringLiteral("workbench_dock_WatchOnline")).isEmpty());

    // Scrolling registers what comes into view and releases what leaves it;
    // scrolling back restores the counts.
    view->collapse(s1);
    view->setFixedHeight(view->header()->height() + 3 * view->sizeHintForRow(0) + 2 * view->frameWidth());
    QApplication::processEvents();
    CBaseDB* q = view->NameMap().value(QStringLiteral("MAIN.FB1.Q"));
    CBaseDB* y = view->NameMap().value(QStringLiteral("MAIN.S1.Y"));
    ASSERT_TRUE(q && y);
    const int qBefore = q->GetOnlineRefNum();
    EXPECT_EQ(n->GetOnlineRefNum(), 1);
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    QApplication::processEvents();
    EXPECT_EQ(n->GetOnlineRefNum(), 0);
    EXPECT_EQ(y->GetOnlineRefNum(), 1);
    EXPECT_EQ(q->GetOnlineRefNum(), qBefore + 1);
    view->verticalScrollBar()->setValue(0);
    QApplication::processEvents();
    EXPECT_EQ(n->GetOnlineRefNum(), 1);
    EXPECT_EQ(y->GetOnlineRefNum(), 0);
    EXPECT_EQ(q->GetOnlineRefNum(), qBefore);
    view->setMinimumHeight(0);
    view->setMaximumHeight(QWIDGETSIZE_MAX);
    QApplication::processEvents();

    // An array one above the show limit does not expand; one within does.
    const QModelIndex big = topRow(view, 5);
    view->scrollTo(big);
    QApplication::processEvents();
    const QRect bigCell = view->visualRect(big.sibling(big.row(), 0));
    b.ui.expectMessage(QStringLiteral("超大数组不支持展开!"), vp::ui::Ok);
    mouseAt(view->viewport(), QEvent::MouseButtonPress, QPoint(bigCell.left() - 8, bigCell.center().y()));
    mouseAt(view->viewport(), QEvent::MouseButtonRelease, QPoint(bigCell.left() - 8, bigCell.center().y()));
    EXPECT_EQ(b.ui.pending(), 0);
    EXPECT_FALSE(view->isExpanded(big.sibling(big.row(), 0)));
    view->scrollTo(arr);
    QApplication::processEvents();
    const QRect arrCell = view->visualRect(arr);
    mouseAt(view->viewport(), QEvent::MouseButtonPress, QPoint(arrCell.left() - 8, arrCell.center().y()));
    mouseAt(view->viewport(), QEvent::MouseButtonRelease, QPoint(arrCell.left() - 8, arrCell.center().y()));
    EXPECT_TRUE(view->isExpanded(arr));

    // A value written in the write dialog reads back.
    view->scrollToTop();
    QApplication::processEvents();
    const QRect value = view->visualRect(topRow(view, 0).sibling(0, CWatchView::ValueColumn));
    QString asked;
    b.ui.expectDialog(QStringLiteral("CDlgWriteVar"), [&](QDialog* d) {
        auto* dlg = static_cast<CDlgWriteVar*>(d);
        asked = dlg->fullName();
        dlg->setValue(QStringLiteral("1000000"));
        EXPECT_FALSE(vp::test::saveScreenshot(d, QStringLiteral("workbench_dock_WriteVarDialog")).isEmpty());
        EXPECT_TRUE(dlg->Write());
        return d->result();
    });
    mouseAt(view->viewport(), QEvent::MouseButtonDblClick, value.center());
    EXPECT_EQ(asked, QStringLiteral("MAIN.N"));
    EXPECT_TRUE(wbtest::waitFor([&] { return cellNumber(view, topRow(view, 0)) >= 1000000; }))
        << cellNumber(view, topRow(view, 0));

    // Going offline gives back every reference the list held.
    QList<CBaseDB*> shown = view->NameMap().values();
    b.trigger(50400);
    EXPECT_EQ(online()->GetOnlineState(), 0);
    for (CBaseDB* var : shown)
        EXPECT_EQ(var->GetOnlineRefNum(), 0) << var->GetName().toStdString();
    EXPECT_TRUE(view->Registered().empty());
    EXPECT_TRUE(topRow(view, 0).sibling(0, CWatchView::TypeColumn).data().toString().isEmpty());
}

// A structure member that is an array shows its elements under it by their
// full names, with their values; a member cell of an expanded structure
// stands for the structure's row, so deleting it removes that whole row.
TEST(WatchOnline, ArrayMembersShowTheirElementsAndMemberCellsDeleteTheirTopRow)
{
    OnlineBench b;
    CWatchView* view = openWatch(b, QStringLiteral("WatchMembers"));
    CBaseDockWin* dock = b.win->GetBottomDock(CEditorMainWin::kWatchDockTitle);
    QStringList names = {QStringLiteral("MAIN.N"), QStringLiteral("MAIN.S2"), QStringLiteral("MAIN.S1"),
                         QStringLiteral("MAIN.ARR")};
    view->AddVarList(&names);
    QApplication::processEvents();
    ASSERT_TRUE(startSimulation(b));

    // MAIN.S2 -> A -> A[0], A[1].
    const QModelIndex s2 = topRow(view, 1).sibling(1, 0);
    ASSERT_EQ(view->Model()->rowCount(s2), 2);
    const QModelIndex a = view->Model()->index(0, 0, s2);
    EXPECT_EQ(a.sibling(a.row(), CWatchView::NameColumn).data().toString(), QStringLiteral("A"));
    ASSERT_EQ(view->Model()->rowCount(a), 2);
    const QModelIndex a1 = view->Model()->index(1, CWatchView::NameColumn, a);
    EXPECT_EQ(a1.data().toString(), QStringLiteral("A[1]"));
    EXPECT_EQ(view->GetFullVarName(a1), QStringLiteral("MAIN.S2.A[1]"));
    for (const char* full : {"MAIN.S2.A", "MAIN.S2.A[0]", "MAIN.S2.A[1]", "MAIN.S2.K"})
        EXPECT_TRUE(view->NameMap().contains(QString::fromLatin1(full))) << full;
    // Opened as the user opens them, the element shows the program's value.
    clickExpandMark(view, s2);
    ASSERT_TRUE(view->isExpanded(s2));
    clickExpandMark(view, a);
    ASSERT_TRUE(view->isExpanded(a));
    EXPECT_TRUE(wbtest::waitFor([&] { return cellNumber(view, a1) == 5; })) << cellNumber(view, a1);
    EXPECT_FALSE(vp::test::saveScreenshot(dock, QStringLiteral("workbench_dock_WatchArrayMember")).isEmpty());

    // A click on the member Y of the opened MAIN.S1, then Edit > Delete.
    const QModelIndex s1 = topRow(view, 2).sibling(2, 0);
    clickExpandMark(view, s1);
    ASSERT_TRUE(view->isExpanded(s1));
    const QModelIndex y = view->Model()->index(1, CWatchView::NameColumn, s1);
    ASSERT_EQ(y.data().toString(), QStringLiteral("Y"));
    clickCell(view, y);
    ASSERT_TRUE(b.win->GetWatchWin()->HasFocus());
    ASSERT_EQ(view->currentIndex(), y);
    ASSERT_TRUE(wbtest::waitFor([&] { return b.action(20600)->isEnabled(); }));
    b.trigger(20600);
    const QStringList kept = {QStringLiteral("MAIN.N"), QStringLiteral("MAIN.S2"), QStringLiteral("MAIN.ARR")};
    EXPECT_EQ(*view->GroupList(), kept);
    QStringList shown;
    QStringList numbers;
    for (int r = 0; r < view->Model()->rowCount(); ++r) {
        shown << view->Model()->index(r, CWatchView::NameColumn).data().toString();
        numbers << view->Model()->index(r, CWatchView::OrderColumn).data().toString();
    }
    EXPECT_EQ(shown, kept);
    EXPECT_EQ(numbers, (QStringList{QStringLiteral("0001"), QStringLiteral("0002"), QStringLiteral("0003")}));
    b.trigger(50400);
    EXPECT_EQ(online()->GetOnlineState(), 0);
}

TEST(DebugDocksOnline, NewBreakpointHaltsCallStackShowsTheChainContinueResumes)
{
    OnlineBench b;
    b.installSimulator();
    wbtest::openProjectWithTypes(b, QStringLiteral("Halt"), kTypes, kPous);
    CStation* s = OnlineBench::station();
    b.win->resize(1200, 800);
    b.win->show();
    // A new project is saved in debug mode: the menu refresh shows the
    // command on and checked.
    ASSERT_TRUE(wbtest::waitFor([&] { return b.action(50500)->isEnabled() && b.action(50500)->isChecked(); }, 20000));
    ASSERT_TRUE(s->GetIsDebugMode());
    auto* cnt = dynamic_cast<CSTPOU*>(s->POUs().Lookup(QStringLiteral("CNT")));
    ASSERT_NE(cnt, nullptr);
    CBaseDB* n = b.watch(QStringLiteral("MAIN"), QStringLiteral("N"));
    ASSERT_TRUE(startSimulation(b));
    // The online layer's watch cycle brings the values.
    const qint64 running = OnlineBench::nextValue(n);
    ASSERT_TRUE(wbtest::waitFor([&] { return OnlineBench::valueOf(n) > running + 2; }, 20000));

    // "新建": CNT, line 2.
    CBPDebugWin* bp = b.win->GetBPDebugWin();
    // Compiled and in debug mode: the workbench opens the window to edits.
    ASSERT_TRUE(wbtest::waitFor([&] { return bp->isEnabled(); }, 20000));
    b.ui.expectDialog(QStringLiteral("CDlgNewBreakPoint"), [](QDialog* d) {
        auto* dlg = static_cast<CDlgNewBreakPoint*>(d);
        const QList<QListWidgetItem*> cntItems = dlg->PouList()->findItems(QStringLiteral("CNT"), Qt::MatchExactly);
        EXPECT_EQ(cntItems.size(), 1);
        if (cntItems.isEmpty())
            return int(QDialog::Rejected);
        dlg->PouList()->setCurrentItem(cntItems.first());
        dlg->PositionList()->setCurrentRow(1);
        dlg->OkButton()->click();
        return d->result();
    });
    bp->Action(CBPDebugWin::New)->trigger();
    ASSERT_EQ(bp->Table()->rowCount(), 1);
    EXPECT_EQ(bp->Table()->item(0, 1)->text(), QStringLiteral("CNT"));
    EXPECT_EQ(bp->Table()->item(0, 2)->text(), QStringLiteral("2"));

    // The task halts there: the counter stops.
    const auto stoppedAt = [&](int line) {
        return wbtest::waitFor(
            [&] {
                const CBreakPoint* stop = s->GetCurrentExeBP();
                return stop && stop->GetLineNum() == line;
            },
            20000);
    };
    ASSERT_TRUE(stoppedAt(2)) << OnlineBench::simulatorLog().toStdString();
    // Two watch cycles apart, the halted counter has the same value.
    const qint64 atHalt = OnlineBench::nextValue(n);
    EXPECT_EQ(OnlineBench::nextValue(n), atHalt);

    // The call stack: MAIN at the call line, then CNT at the breakpoint
    // with its instance.
    // The halt itself fills the window.
    CCallStackWin* stack = b.win->GetCallStackWin();
    ASSERT_TRUE(wbtest::waitFor([&] { return stack->Table()->rowCount() >= 2; }));
    QStringList rows;
    for (int r = 0; r < stack->Table()->rowCount(); ++r)
        rows << QStringLiteral("%1 %2 %3 %4")
                    .arg(stack->Table()->item(r, 0)->text(), stack->Table()->item(r, 1)->text(),
                         stack->Table()->item(r, 2)->text(), stack->Table()->item(r, 3)->text())
                    .trimmed();
    EXPECT_TRUE(rows.contains(QStringLiteral("1 MAIN 2")) || rows.contains(QStringLiteral("2 MAIN 2")))
        << rows.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(rows.contains(QStringLiteral("1 CNT 2 MAIN.FB1")) || rows.contains(QStringLiteral("2 CNT 2 MAIN.FB1")))
        << rows.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(stack->TaskLabel()->text().startsWith(QStringLiteral("任务名称:")));
    CBaseDockWin* stackDock = b.win->GetBottomDock(CEditorMainWin::kCallStackDockTitle);
    stackDock->show();
    stackDock->raise();
    QApplication::processEvents();
    EXPECT_FALSE(vp::test::saveScreenshot(stackDock, QStringLiteral("workbench_dock_CallStackAtHalt")).isEmpty());

    // A double click on the executing row marks the current line in CNT's
    // window, moved elsewhere before.
    ASSERT_TRUE(b.win->GetProMgrDockWin()->OpenPou(cnt));
    CSTEditorWin* cntEditor = b.stEditorOf(cnt);
    ASSERT_NE(cntEditor, nullptr);
    cntEditor->getSTWin()->setExecutionLine(0);
    cntEditor->GoToLine(1);
    const int cntRow = rows.indexOf(QRegularExpression(QStringLiteral("\\d CNT .*")));
    ASSERT_GE(cntRow, 0);
    stack->Table()->setCurrentCell(cntRow, 1);
    const QRect cell = stack->Table()->visualItemRect(stack->Table()->item(cntRow, 1));
    mouseAt(stack->Table()->viewport(), QEvent::MouseButtonDblClick, cell.center());
    ASSERT_EQ(b.stEditorOf(cnt), cntEditor);
    EXPECT_EQ(cntEditor->getSTWin()->executionLine(), 2);
    int line = 0;
    int column = 0;
    cntEditor->cursorPosition(line, column);
    EXPECT_EQ(line, 2);

    // Continue: one more cycle, halted at the breakpoint again.
    b.trigger(51100);
    EXPECT_TRUE(wbtest::waitFor([&] { return OnlineBench::valueOf(n) > atHalt && s->GetCurrentExeBP(); }, 20000))
        << OnlineBench::simulatorLog().toStdString();
    // Without the breakpoint the task runs on.
    bp->Table()->selectRow(0);
    bp->Action(CBPDebugWin::Delete)->trigger();
    EXPECT_EQ(bp->Table()->rowCount(), 0);
    b.trigger(51100);
    const qint64 released = OnlineBench::nextValue(n);
    EXPECT_TRUE(wbtest::waitFor([&] { return OnlineBench::valueOf(n) >= released + 20; }, 20000));
    b.trigger(50400);
    EXPECT_EQ(online()->GetOnlineState(), 0);
}
