// The breakpoint and call-stack docks offline: the tool bar's states and
// commands on the station's user breakpoints, the access refusal, the
// confirmation, the jumps to ST lines, ST actions and library POUs (those
// of a system library stay shut), the alternating tool tips and the
// new-breakpoint dialog.

#include "CEditorMainWin.h"
#include "FakeWorkWins.h"
#include "OnlineFixture.h"
#include "docks/DockWindows.h"

#include <common/CBaseDockWin.h>
#include <iectextedit/CSTEditorWin.h>
#include <iectextedit/CSTPOU.h>
#include <iectextedit/CSTTextEdit.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBreakPoint.h>
#include <projdata/CPOU.h>
#include <projdata/CPOUFactory.h>
#include <projdata/CStation.h>
#include <projdata/CTrgCfgInfo.h>
#include <projdata/ServiceContainers.h>
#include <projdata/VpCodes.h>
#include <sharedinfo/CDlgNewBreakPoint.h>
#include <testsupport/Screenshot.h>
#include <testsupport/StubPou.h>

#include <gtest/gtest.h>

#include <QAction>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <memory>
#include <vector>

using wbtest::OnlineBench;

namespace {

const QList<QPair<QString, QString>> kPous = {
    {QStringLiteral("PROGRAM MAIN\nVAR n : DINT; END_VAR"),
     QStringLiteral("n := n + 1;\n\n(* only a comment *)\nn := n + 3;\nn := n + 2;\n")},
    {QStringLiteral("FUNCTION_BLOCK CNT\nVAR c : DINT; END_VAR"), QStringLiteral("c := c + 1;\nc := c + 2;\n")}};

CBPDebugWin* bpWin(const OnlineBench& b)
{
    return b.win->GetBPDebugWin();
}

// Writes one digit for each tool bar action, 1 for enabled, in the order of the enum from New to
// DisableAll. "1000101" therefore reads: the first, fifth and seventh action are on. A change to
// the enum's order shifts the meaning of the expected strings below.
QString actionStates(const CBPDebugWin* w)
{
    QString s;
    for (int i = CBPDebugWin::New; i <= CBPDebugWin::DisableAll; ++i)
        s += w->Action(CBPDebugWin::ActionIndex(i))->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    return s;
}

// An SFC POU (the test stub) with an ST action "SEQ.ACT1" the tree lists
// and one "SEQ.VP_HIDDEN" it does not.
CSTPOU* addSfcWithActions(CStation* s)
{
    // The stub classes have to be known to the factory before the next line asks it for an SFC
    // POU.
    vp::test::registerStubPouClasses();
    CPOU* sfc = CPOUFactory::Create(vp::PouLang::SFC);
    sfc->SetPOUName(QStringLiteral("SEQ"));
    sfc->SetPOUType(vp::PouType::Program);
    s->POUs().Add(sfc);
    CSTPOU* listed = nullptr;
    for (const char* name : {"ACT1", "VP_HIDDEN"}) {
        auto* action = dynamic_cast<CSTPOU*>(CPOUFactory::Create(vp::PouLang::ST));
        action->SetPOUName(QString::fromLatin1(name));
        action->SetPOUType(vp::PouType::Action);
        action->setSTCode(QStringLiteral("x := 1;\n\ny := 2;\n"));
        sfc->AddChildPOU(action);
        // Keeps the first action, ACT1. The callers get this one; the hidden action is reached by
        // its name.
        if (!listed)
            listed = action;
    }
    return listed;
}

}  // namespace

// The expected strings show three rules: the first action is on even with an empty list, the
// second to fourth need a selected row, and the last three depend on how many breakpoints there
// are and how many of them are enabled.
TEST(BPDebugWin, ActionStatesFollowRowsSelectionAndEnabledCount)
{
    OnlineBench b;
    b.openStProject(QStringLiteral("States"), kPous);
    CStation* s = OnlineBench::station();
    CBPDebugWin* w = bpWin(b);
    w->RefreshBreakPointList();
    EXPECT_EQ(actionStates(w), QStringLiteral("1000000"));  // only "新建"
    for (int line : {1, 4, 5})
        ASSERT_TRUE(b.win->AddNewBreakPoint(QStringLiteral("MAIN"), line));
    struct Case {
        const char* enabled;  // per breakpoint
        const char* states;   // without selection
    };
    // With all three enabled there is nothing left to enable, so the sixth digit is 0; with none
    // enabled the seventh is 0; with two of three both are 1. The fifth stays 1 as long as there
    // are rows.
    for (const Case& c : {Case{"111", "1000101"}, Case{"000", "1000110"}, Case{"101", "1000111"}}) {
        SCOPED_TRACE(c.enabled);
        for (int i = 0; i < 3; ++i)
            s->UserBPs().GetAllUserBreakPoint()->at(i)->enabled = c.enabled[i] == '1';
        w->RefreshBreakPointList();
        EXPECT_EQ(w->EnabledCount(), QString::fromLatin1(c.enabled).count(QLatin1Char('1')));
        EXPECT_EQ(actionStates(w), QString::fromLatin1(c.states));
        w->Table()->selectRow(1);
        EXPECT_EQ(actionStates(w).left(4), QStringLiteral("1111"));
        // The next pass compares the states without a selection, so the row must not stay
        // selected.
        w->Table()->clearSelection();
    }
    // Deleting the last enabled breakpoint turns "全部不使能" off.
    for (int i = 0; i < 3; ++i)
        s->UserBPs().GetAllUserBreakPoint()->at(i)->enabled = i == 1;
    w->RefreshBreakPointList();
    EXPECT_TRUE(w->Action(CBPDebugWin::DisableAll)->isEnabled());
    w->Table()->selectRow(1);
    w->Action(CBPDebugWin::Delete)->trigger();
    EXPECT_EQ(w->Table()->rowCount(), 2);
    EXPECT_EQ(w->EnabledCount(), 0);
    EXPECT_EQ(s->UserBPs().Find(QStringLiteral("MAIN"), 4), nullptr);
    EXPECT_FALSE(w->Action(CBPDebugWin::DisableAll)->isEnabled());
    EXPECT_TRUE(w->Action(CBPDebugWin::EnableAll)->isEnabled());
}

TEST(BPDebugWin, SwitchEnableAllDisableAllAndDeleteAll)
{
    OnlineBench b;
    b.openStProject(QStringLiteral("Switch"), kPous);
    CStation* s = OnlineBench::station();
    CBPDebugWin* w = bpWin(b);
    ASSERT_TRUE(b.win->AddNewBreakPoint(QStringLiteral("MAIN"), 1));
    ASSERT_TRUE(b.win->AddNewBreakPoint(QStringLiteral("CNT"), 2));
    w->RefreshBreakPointList();
    // "使能/不使能" flips the enabled state; the breakpoint stays.
    w->Table()->selectRow(0);
    w->Action(CBPDebugWin::Switch)->trigger();
    ASSERT_NE(s->UserBPs().Find(QStringLiteral("MAIN"), 1), nullptr);
    EXPECT_EQ(s->UserBPs().Find(QStringLiteral("MAIN"), 1)->enabled, 0);
    EXPECT_EQ(w->EnabledCount(), 1);
    // The row is not selected again, so the selection has to survive the first switch; without it
    // the action would be off and the trigger would do nothing.
    w->Action(CBPDebugWin::Switch)->trigger();
    EXPECT_EQ(s->UserBPs().Find(QStringLiteral("MAIN"), 1)->enabled, 1);
    EXPECT_EQ(w->EnabledCount(), 2);

    w->Action(CBPDebugWin::DisableAll)->trigger();
    EXPECT_EQ(w->EnabledCount(), 0);
    w->Action(CBPDebugWin::EnableAll)->trigger();
    EXPECT_EQ(w->EnabledCount(), 2);

    // "确定清除所有断点！": no keeps them, yes deletes them all.
    b.ui.expectMessage(QStringLiteral("确定清除所有断点！"), vp::ui::No);
    w->Action(CBPDebugWin::DeleteAll)->trigger();
    EXPECT_EQ(w->Table()->rowCount(), 2);
    b.ui.expectMessage(QStringLiteral("确定清除所有断点！"), vp::ui::Yes);
    w->Action(CBPDebugWin::DeleteAll)->trigger();
    EXPECT_EQ(w->Table()->rowCount(), 0);
    EXPECT_TRUE(s->UserBPs().GetAllUserBreakPoint()->isEmpty());
    // Zero pending answers prove that the question really came up both times.
    EXPECT_EQ(b.ui.pending(), 0);
}

// Triggers each action except GoTo with restricted access and checks after every one that the
// message appeared and that the one breakpoint is still there and still enabled.
TEST(BPDebugWin, RestrictedAccessRefusesEveryEdit)
{
    OnlineBench b;
    b.openStProject(QStringLiteral("Access"), kPous);
    CStation* s = OnlineBench::station();
    CBPDebugWin* w = bpWin(b);
    ASSERT_TRUE(b.win->AddNewBreakPoint(QStringLiteral("MAIN"), 1));
    w->RefreshBreakPointList();
    // The right is a setting of the whole application; the last line of the test sets it back to 0
    // for the tests that follow.
    CAppGlobalFunc::setOnlineAccess(1);
    for (int i = CBPDebugWin::New; i <= CBPDebugWin::DisableAll; ++i) {
        if (i == CBPDebugWin::GoTo)
            continue;
        SCOPED_TRACE(i);
        w->Table()->selectRow(0);
        b.ui.expectMessage(QStringLiteral("权限不足！"), vp::ui::Ok);
        QAction* a = w->Action(CBPDebugWin::ActionIndex(i));
        // A disabled QAction ignores trigger(). With one enabled breakpoint, for example,
        // EnableAll is off, so each action is forced on to make sure that the refusal comes from
        // the access check.
        a->setEnabled(true);
        a->trigger();
        EXPECT_EQ(b.ui.pending(), 0);
        ASSERT_NE(s->UserBPs().Find(QStringLiteral("MAIN"), 1), nullptr);
        EXPECT_EQ(s->UserBPs().Find(QStringLiteral("MAIN"), 1)->enabled, 1);
    }
    // Going to a breakpoint needs no right.
    w->Table()->selectRow(0);
    w->Action(CBPDebugWin::GoTo)->trigger();
    EXPECT_EQ(b.ui.pending(), 0);
    CAppGlobalFunc::setOnlineAccess(0);
}

// Follows a breakpoint from the dialog into the table, then a cancelled dialog, then the
// breakpoints of the SFC POU's actions, and last the look of the dock when it is usable and when
// it is not.
TEST(BPDebugWin, NewBreakpointThroughTheDialog)
{
    OnlineBench b;
    b.openStProject(QStringLiteral("New"), kPous);
    // Added before the dialog opens, because the list of POUs is read while it is open.
    CSTPOU* act = addSfcWithActions(OnlineBench::station());
    ASSERT_NE(act, nullptr);
    CBPDebugWin* w = bpWin(b);
    w->RefreshBreakPointList();
    QStringList pous;
    QStringList lines;
    // The handler runs while the dialog is open and collects the texts in the two lists outside,
    // which are compared after the trigger has returned. Its return value stands for the dialog's
    // result.
    b.ui.expectDialog(QStringLiteral("CDlgNewBreakPoint"), [&](QDialog* d) {
        auto* dlg = static_cast<CDlgNewBreakPoint*>(d);
        for (int i = 0; i < dlg->PouList()->count(); ++i)
            pous << dlg->PouList()->item(i)->text();
        EXPECT_FALSE(dlg->OkButton()->isEnabled());
        dlg->PouList()->setCurrentRow(0);
        for (int i = 0; i < dlg->PositionList()->count(); ++i)
            lines << dlg->PositionList()->item(i)->text();
        EXPECT_FALSE(dlg->OkButton()->isEnabled());  // no line yet
        dlg->PositionList()->setCurrentRow(2);
        EXPECT_TRUE(dlg->OkButton()->isEnabled());
        d->resize(420, 300);
        EXPECT_FALSE(vp::test::saveScreenshot(d, QStringLiteral("workbench_dock_NewBreakPointDialog")).isEmpty());
        dlg->OkButton()->click();
        return d->result();
    });
    w->Action(CBPDebugWin::New)->trigger();
    // The action appears under its parent's name. Neither SEQ itself nor its hidden action is
    // offered.
    EXPECT_EQ(pous, (QStringList{QStringLiteral("MAIN"), QStringLiteral("CNT"), QStringLiteral("SEQ.ACT1")}));
    // Blank and comment-only lines hold no code.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("行 1"), QStringLiteral("行 4"), QStringLiteral("行 5")}));
    ASSERT_EQ(w->Table()->rowCount(), 1);
    EXPECT_EQ(w->Table()->item(0, 1)->text(), QStringLiteral("MAIN"));
    EXPECT_EQ(w->Table()->item(0, 2)->text(), QStringLiteral("5"));

    // A rejected dialog adds nothing.
    b.ui.expectDialog(QStringLiteral("CDlgNewBreakPoint"), [](QDialog*) { return int(QDialog::Rejected); });
    w->Action(CBPDebugWin::New)->trigger();
    EXPECT_EQ(w->Table()->rowCount(), 1);

    // The ST action of the SFC POU takes a breakpoint under "SEQ.ACT1"; one
    // the tree does not show takes none.
    EXPECT_TRUE(b.win->AddNewBreakPoint(QStringLiteral("SEQ.ACT1"), 3));
    EXPECT_FALSE(b.win->AddNewBreakPoint(QStringLiteral("SEQ.VP_HIDDEN"), 3));
    EXPECT_EQ(OnlineBench::station()->UserBPs().Find(QStringLiteral("SEQ.VP_HIDDEN"), 3), nullptr);
    w->RefreshBreakPointList();
    EXPECT_EQ(w->Table()->item(1, 1)->text(), QStringLiteral("SEQ.ACT1"));

    // Enabled and disabled rows, and the red notice while not usable.
    b.win->resize(1200, 800);
    // isVisible() is true only when all parents are shown too, so the window and the dock have to
    // be on screen before the notice is checked.
    b.win->show();
    CBaseDockWin* dock = b.win->GetBottomDock(CEditorMainWin::kBreakPointDockTitle);
    dock->show();
    dock->raise();
    w->SetDebugEnable(true);
    // Row 1 is switched off and row 0 stays on, so the picture shows both kinds of row.
    w->Table()->selectRow(1);
    w->Action(CBPDebugWin::Switch)->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(w->Notice()->isVisible());
    EXPECT_FALSE(vp::test::saveScreenshot(dock, QStringLiteral("workbench_dock_BreakPoints")).isEmpty());
    w->SetDebugEnable(false);
    QApplication::processEvents();
    EXPECT_TRUE(w->Notice()->isVisible());
    // The notice has to be visible although the dock's content is disabled.
    EXPECT_FALSE(w->isEnabled());
    EXPECT_FALSE(vp::test::saveScreenshot(dock, QStringLiteral("workbench_dock_BreakPointsNotice")).isEmpty());
}

// Puts six breakpoints into the list, each with a different kind of POU behind it, and goes to
// each in turn. A case passes when the right window, or none, is asked for, and where an editor is
// at hand, when its cursor stands on the line.
TEST(BPDebugWin, GoesToStLinesAndListedStActions)
{
    OnlineBench b;
    b.openStProject(QStringLiteral("GoTo"), kPous);
    CStation* s = OnlineBench::station();
    CSTPOU* act = addSfcWithActions(s);
    auto* main = dynamic_cast<CSTPOU*>(s->POUs().Lookup(QStringLiteral("MAIN")));
    ASSERT_NE(main, nullptr);
    QStringList opened;
    b.factory.hook = [&opened](int type, const QString& name) { opened << QStringLiteral("%1 %2").arg(type).arg(name); };
    ASSERT_TRUE(b.win->AddNewBreakPoint(QStringLiteral("MAIN"), 4));
    ASSERT_TRUE(b.win->AddNewBreakPoint(QStringLiteral("SEQ.ACT1"), 3));
    // A breakpoint of an action the tree does not list, and of a POU that
    // is gone, stand in the list as the project file may hold them.
    s->UserBPs().AddUserBreakPoint(QStringLiteral("SEQ.VP_HIDDEN"), 1);
    s->UserBPs().AddUserBreakPoint(QStringLiteral("GONE"), 1);
    // ST POUs of a user library and of a system library: only the first opens.
    FakeLibs libs;
    // Owns the library POUs, while the fake container holds bare pointers to them. They have to
    // live as long as the station can reach that container.
    std::vector<std::unique_ptr<CPOU>> libPous;
    CTrgCfgInfo* target = CAppGlobalFunc::GetTrgCfgInfo();
    ASSERT_NE(target, nullptr);
    // Puts the list of system libraries back when the test ends, also when a failed ASSERT leaves
    // it early. The target information is shared by the application, so a changed list would reach
    // the following tests.
    struct SystemLibs {
        CTrgCfgInfo* target;
        QStringList own;
        ~SystemLibs() { target->m_defaultLibraries = own; }
    } restoreSystemLibs{target, target->m_defaultLibraries};
    const QString systemLib = QStringLiteral("Sys.vlk");
    target->m_defaultLibraries = QStringList{systemLib};
    // USERST comes from Mine.vlk and SYSST from Sys.vlk, the one file named as a system library
    // above. The two POUs are otherwise alike, so the library alone decides which of them opens.
    for (const auto& [name, file] : {qMakePair(QStringLiteral("USERST"), QStringLiteral("Mine.vlk")),
                                     qMakePair(QStringLiteral("SYSST"), systemLib)}) {
        libPous.emplace_back(CPOUFactory::Create(vp::PouLang::ST));
        libPous.back()->SetPOUName(name);
        libPous.back()->SetPOUType(vp::PouType::Program);
        libs.pous.insert(name, {file, libPous.back().get()});
        s->UserBPs().AddUserBreakPoint(name, 1);
    }
    // Declared after the container and its POUs and therefore destroyed before them: the station
    // has its own container back before the fake one goes.
    struct LibsInStation {
        CStation* s;
        CBaseLibContainer* own;
        ~LibsInStation() { s->SetBaseLibContainer(own); }
    } restore{s, s->GetBaseLibContainer()};
    s->SetBaseLibContainer(&libs);
    CBPDebugWin* w = bpWin(b);
    w->RefreshBreakPointList();
    struct Case {
        int row;
        const char* opens;  // the first window asked for
        CSTPOU* pou;        // whose window's editor shows the line
        int line;
    };
    // The row numbers follow the order in which the breakpoints were added: MAIN, SEQ.ACT1, the
    // hidden action, GONE, USERST and SYSST. USERST has no pou here, so for it the window request
    // is checked but not the cursor.
    const Case cases[] = {{0, "20 MAIN", main, 4}, {1, "20 SEQ.ACT1", act, 3}, {2, "", nullptr, 0},
                          {3, "", nullptr, 0},          {4, "20 USERST", nullptr, 0},     {5, "", nullptr, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        opened.clear();
        w->Table()->selectRow(c.row);
        w->Action(CBPDebugWin::GoTo)->trigger();
        // value(0) yields an empty string when no window was asked for, which matches the empty
        // cases. Anything from the first "(" on is cut off, so the comparison covers the type and
        // the name before it.
        EXPECT_EQ(opened.value(0).section(QLatin1Char('('), 0, 0), QString::fromUtf8(c.opens))
            << opened.join(QLatin1Char('|')).toStdString();
        if (c.pou) {
            CSTEditorWin* editor = b.stEditorOf(c.pou);
            ASSERT_NE(editor, nullptr);
            int line = 0;
            int column = 0;
            editor->cursorPosition(line, column);
            EXPECT_EQ(line, c.line);
        }
    }
}

// Both rows name MAIN, so the two tips would have the same text. The table tells them apart by
// putting a space and the DEL character around the name in changing order.
TEST(BPDebugWin, ToolTipsAlternateSoEqualTextsShowAnew)
{
    OnlineBench b;
    b.openStProject(QStringLiteral("Tips"), kPous);
    ASSERT_TRUE(b.win->AddNewBreakPoint(QStringLiteral("MAIN"), 1));
    ASSERT_TRUE(b.win->AddNewBreakPoint(QStringLiteral("MAIN"), 4));
    CBPDebugWin* w = bpWin(b);
    w->RefreshBreakPointList();
    const QChar del(0x7F);
    w->Table()->doShowToolTip(0, 1);
    const QString first = CBPTableWidget::LastToolTip();
    w->Table()->doShowToolTip(1, 1);
    const QString second = CBPTableWidget::LastToolTip();
    EXPECT_NE(first, second);
    // Either form may come first, since the alternation can already have been moved on by an
    // earlier tip. The test therefore accepts both orders, but not the same form twice.
    EXPECT_TRUE((first == QLatin1Char(' ') + QStringLiteral("MAIN") + del && second == del + QStringLiteral("MAIN ")) ||
                (second == QLatin1Char(' ') + QStringLiteral("MAIN") + del && first == del + QStringLiteral("MAIN ")))
        << first.toStdString() << "|" << second.toStdString();
    w->Table()->doShowToolTip(0, 0);  // the icon cell has no text
    EXPECT_TRUE(CBPTableWidget::LastToolTip().isEmpty());
}

// Covers the call stack dock on its own: the table built from the station's list, the jumps from a
// row to the code, and the tips.
TEST(CallStackWin, RowsLabelJumpsAndTips)
{
    OnlineBench b;
    b.openStProject(QStringLiteral("Stack"), kPous);
    CStation* s = OnlineBench::station();
    CSTPOU* act = addSfcWithActions(s);
    const quint16 mainCode = s->GetBaseCplContainer()->GetPOUIndex(QStringLiteral("MAIN"));
    const quint16 cntCode = s->GetBaseCplContainer()->GetPOUIndex(QStringLiteral("CNT"));
    ASSERT_GE(mainCode, 4);
    s->DebugTaskName() = QStringLiteral("Task1");
    CCallStackWin* w = b.win->GetCallStackWin();

    s->CallStackList().clear();
    w->RefreshCallStack();
    EXPECT_EQ(w->Table()->rowCount(), 0);
    EXPECT_EQ(w->TaskLabel()->text(), QStringLiteral("任务名称:Task1"));

    s->CallStackList() = {tagCallStackRec{quint32(mainCode) | (4u << 16), 0, 0, 0},
                          tagCallStackRec{quint32(cntCode) | (2u << 16), 0, 0, 0}};
    w->RefreshCallStack();
    ASSERT_EQ(w->Table()->rowCount(), 2);
    const QStringList headers = {QStringLiteral("序号"), QStringLiteral("POU名称"), QStringLiteral("行号"),
                                 QStringLiteral("实例名称")};
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(w->Table()->horizontalHeaderItem(c)->text(), headers.at(c));
    const QStringList rows[] = {{QStringLiteral("1"), QStringLiteral("MAIN"), QStringLiteral("4"), QString()},
                                {QStringLiteral("2"), QStringLiteral("CNT"), QStringLiteral("2"), QString()}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(w->Table()->item(r, c)->text(), rows[r].at(c)) << r << "," << c;
    // Code 4 is POU index 0.
    s->CallStackList() = {tagCallStackRec{4u | (1u << 16), 0, 0, 0}};
    w->RefreshCallStack();
    EXPECT_EQ(w->Table()->item(0, 1)->text(), CAppGlobalFunc::GetPouNameByPouIndex(0).toUpper());
    EXPECT_EQ(w->ClearCallStack(), 1);
    EXPECT_EQ(w->Table()->rowCount(), 0);

    // Jumps: an ST POU at its line, a listed ST action of an SFC POU, and
    // nothing for others. The task stands in MAIN: its row also marks the
    // execution line, the other rows only show theirs.
    auto* main = dynamic_cast<CSTPOU*>(s->POUs().Lookup(QStringLiteral("MAIN")));
    auto* cnt = dynamic_cast<CSTPOU*>(s->POUs().Lookup(QStringLiteral("CNT")));
    auto* stop = new CBreakPoint(mainCode, 4);
    stop->SetPouName(QStringLiteral("MAIN"));
    s->SetCurrentExeBP(stop);
    QStringList opened;
    b.factory.hook = [&opened](int type, const QString& name) { opened << QStringLiteral("%1 %2").arg(type).arg(name); };
    struct Jump {
        const char* name;
        int line;
        bool opens;
        const char* first;
        CSTPOU* pou;  // whose window's editor shows the line
        int executionLine;
    };
    const Jump jumps[] = {{"MAIN", 5, true, "20 MAIN", main, 4},
                          {"CNT", 2, true, "20 CNT", cnt, 0},
                          {"SEQ.ACT1", 3, true, "20 SEQ", act, 0},
                          {"SEQ.VP_HIDDEN", 1, false, "", nullptr, 0},
                          {"NOPE", 1, false, "", nullptr, 0}};
    for (const Jump& j : jumps) {
        SCOPED_TRACE(j.name);
        opened.clear();
        // The return value tells whether there was a place to go to; it is false for the hidden
        // action and for a name that is not in the project.
        EXPECT_EQ(w->Table()->GoToCallPosition(QString::fromUtf8(j.name), j.line), j.opens);
        EXPECT_EQ(opened.value(0), QString::fromUtf8(j.first)) << opened.join(QLatin1Char('|')).toStdString();
        if (j.pou) {
            CSTEditorWin* editor = b.stEditorOf(j.pou);
            ASSERT_NE(editor, nullptr);
            int line = 0;
            int column = 0;
            editor->cursorPosition(line, column);
            EXPECT_EQ(line, j.line);
            ASSERT_NE(editor->getSTWin(), nullptr);
            // Read from the text window inside the editor, apart from the cursor: for MAIN the
            // cursor is at 5 and the mark at 4.
            EXPECT_EQ(editor->getSTWin()->executionLine(), j.executionLine);
        }
    }
    s->SetCurrentExeBP(nullptr);
    // Tool tips only for the POU names, alternating.
    s->CallStackList() = {tagCallStackRec{quint32(mainCode) | (4u << 16), 0, 0, 0}};
    w->RefreshCallStack();
    w->Table()->doShowPouNameTip(0, 1);
    const QString tip = CCallStackTable::LastToolTip();
    // The same cell is asked twice, and the tip still has to differ the second time, as in the
    // breakpoint table.
    w->Table()->doShowPouNameTip(0, 1);
    EXPECT_NE(CCallStackTable::LastToolTip(), tip);
    EXPECT_TRUE(CCallStackTable::LastToolTip().contains(QStringLiteral("MAIN")));
    // Column 2 holds the line number. Asking for its tip has to clear the last text, not leave the
    // name of the POU standing.
    w->Table()->doShowPouNameTip(0, 2);
    EXPECT_TRUE(CCallStackTable::LastToolTip().isEmpty());
}
