// The replace dialog through the Edit menu's replace command: its buttons
// and scope, the order of a page (the table before the body), a pass over the
// project, the refusals, closing, and replace all over a whole project
// through the model (checked names only, saved and read back).

#include "CEditorMainWin.h"
#include "CFCTestSupport.h"
#include "DockFixture.h"
#include "OnlineFixture.h"
#include "actions/CommandActions.h"
#include "docks/CDlgReplace.h"
#include "projecttree/CProMgrDockWin.h"
#include "projecttree/CProMgrTreeView.h"
#include "workwin/CCfcWorkWin.h"
#include "workwin/CStWorkWin.h"

#include <cfc/CCFCEditorWin.h>
#include <cfc/CCFCView.h>
#include <cfc/CFCCommands.h>
#include <cfc/CModifyTextEdit.h>

#include <iectextedit/CSTEditorWin.h>
#include <iectextedit/CSTPOU.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CBaseType.h>
#include <projdata/CPOU.h>
#include <projdata/CStation.h>
#include <projdata/ServiceContainers.h>
#include <projdata/VarContainers.h>
#include <sfc/CSFCPOU.h>
#include <sfc/SFCJump.h>
#include <sfc/SFCStep.h>
#include <testsupport/Screenshot.h>
#include <varmodel/CGlobalVarView.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <functional>

using wbtest::OnlineBench;

namespace {

// Together with kPous and kGroups this fixture holds "CNT_" in seven places: CNT_M, CNT_E1,
// CNT_E2, CNT_A in MAIN's table and twice in its body, and CNT_G. The totals below build on that:
// 7 hits as it stands, 8 with CNT_L added, 10 with a step, a jump and an action added. OTHER and
// KEEP lack the text and must come through unchanged. A new name with "CNT_" here shifts all these
// numbers.
const QStringList kTypes = {QStringLiteral("TYPE SCNT : STRUCT CNT_M : INT; OTHER : INT; END_STRUCT END_TYPE"),
                            QStringLiteral("TYPE ECNT : (CNT_E1, CNT_E2); END_TYPE")};
const QList<QPair<QString, QString>> kPous = {
    {QStringLiteral("PROGRAM MAIN\nVAR CNT_A : INT; END_VAR"), QStringLiteral("CNT_A := CNT_A + 1;\n")}};
const QList<QPair<QString, QString>> kGroups = {
    {QStringLiteral("G1"), QStringLiteral("VAR_GLOBAL CNT_G : INT; KEEP : INT; END_VAR")}};

// The %1 takes the find text through arg(), so a test compares the whole sentence with the
// searched name in it.
const QString kEnd = QStringLiteral("VireoplanV4已达当前页面末尾，未找到可替换项'%1'!");
const QString kSame = QStringLiteral("目标内容与源数据一致，无需进行替换！");

CDlgReplace* openReplace(OnlineBench& b)
{
    // The command creates the dialog or resets one that is open. The pointer is then read back
    // from CEditAction and is null when no replace dialog stands. It dies with the dialog, so
    // tests that end the dialog watch it through a QPointer.
    b.trigger(20800);
    QApplication::processEvents();
    return qobject_cast<CDlgReplace*>(CEditAction::ReplaceDialog());
}

void click(QAbstractButton* button)
{
    // A real mouse click is sent, so a disabled button ignores it, unlike a direct call of the
    // slot. The events that the click posts are handled before the caller looks at the result.
    QTest::mouseClick(button, Qt::LeftButton);
    QApplication::processEvents();
}

// Replace all over the project through the dialog: "CNT_" by "NUM_"; the
// summary message.
QString replaceAllCnt(OnlineBench& b, const QString& find = QStringLiteral("CNT_"),
                      const QString& replacement = QStringLiteral("NUM_"))
{
    // Opening through the command puts the scope back to the current page, so the project scope
    // has to be chosen after it and not before.
    CDlgReplace* dlg = openReplace(b);
    click(dlg->AllButton());
    dlg->SetFindString(find);
    dlg->ReplaceEdit()->setText(replacement);
    // The answer must be queued before the click, because the summary message comes up while the
    // click is still being handled.
    b.ui.expectMessage(QStringLiteral("共替换了"), vp::ui::Ok);
    click(dlg->ReplaceAllButton());
    const QStringList messages = b.ui.messageTexts();
    // This counts everything the bench has recorded since its last reset. A caller that has
    // already seen a message must call b.ui.reset() first, as the second replace in the chart test
    // does.
    EXPECT_EQ(messages.size(), 1);
    dlg->close();
    // value(0) gives an empty string when no message came, so the caller's comparison fails
    // instead of indexing an empty list.
    return messages.value(0);
}

QStringList namesOf(const QList<CBaseDB*>& vars)
{
    // The names keep the order of the list, so a comparison with an expected list also checks that
    // a replace did not reorder the declarations.
    QStringList names;
    for (const CBaseDB* v : vars)
        names << v->GetName();
    return names;
}

CGlobalVarContainer* group(const QString& name)
{
    // The map is keyed by the upper-case name, hence toUpper(). An unknown name gives null, which
    // the callers that expect a missing group assert on.
    return OnlineBench::station()->GroupMap().value(name.toUpper(), nullptr);
}

// Looks up a user type of the project by its upper-case name. The result is null both when the
// name is unknown and when the type is of another kind than T, for instance an enumeration asked
// for as a CStructType.
template <class T>
T* userType(const QString& name)
{
    return qobject_cast<T*>(OnlineBench::station()->ProjectTypeMap().value(name.toUpper(), nullptr));
}

// A chart program "CHART" with an input of each text, one under the other,
// opened in its window, which becomes the current one.
CCFCPOU* openChart(OnlineBench& b, const QStringList& texts)
{
    auto* chart = new CCFCPOU;
    chart->SetPOUName(QStringLiteral("CHART"));
    chart->SetPOUType(vp::PouType::Program);
    chart->SetPOULanguage(vp::PouLang::CFC);
    // Until Add accepts it the chart belongs to this function, so a refusal deletes it here.
    // Afterwards the station's list holds it and the returned pointer is just borrowed.
    if (!OnlineBench::station()->POUs().Add(chart)) {
        delete chart;
        ADD_FAILURE() << "the chart is not taken";
        return nullptr;
    }
    // The program gets a variable group of its own name, in the same way as LDP does further down.
    CAppGlobalFunc::NewGlobalVarGroup(QStringLiteral("CHART"), false);
    // The inputs share x = 100 and go down in steps of 80: the first text lies at y = 100, the
    // second at y = 180. Elements() is later read back in the order of the texts.
    int y = 100;
    for (const QString& text : texts) {
        cfctest::addInput(chart, text, 100, y);
        y += 80;
    }
    b.win->doNewWorkWin(QStringLiteral("CHART"), 20, vp::PouLang::CFC);
    QApplication::processEvents();
    return chart;
}

CCFCView* chartView(OnlineBench& b)
{
    // Null when the current work window is not a chart or has no editor yet. The test on ending
    // the dialog uses this to find out whether the chart has to be opened again.
    auto* cfc = qobject_cast<CCfcWorkWin*>(b.win->GetCurWorkWin());
    return cfc && cfc->editor() ? cfc->editor()->getCFCView() : nullptr;
}

// A double click of the left button on the chart at the scene point, as the
// viewport receives it.
void doubleClickChart(CCFCView* view, QPoint scene)
{
    // The application keeps the modifiers of the last key event.
    QKeyEvent plain(QEvent::KeyPress, Qt::Key_O, Qt::NoModifier);
    QApplication::sendEvent(view, &plain);
    QWidget* viewport = view->viewport();
    // Mouse positions are in viewport coordinates, so the scene point goes through the view's
    // present scroll position and zoom.
    const QPoint at = view->mapFromScene(scene);
    // The held buttons are those after the event, as Qt reports them: left on a press or double
    // click, none on a release. The button that caused the event stays the left one throughout.
    const auto send = [&](QEvent::Type type, Qt::MouseButtons held) {
        QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    };
    // Qt delivers a double click as press, release, double click, release. The second press is
    // replaced by the double click event, so there is no second MouseButtonPress here.
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    send(QEvent::MouseButtonDblClick, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
}

// An online container that reports a chosen state.
class StateOnline : public CBaseOnlineContainer {
public:
    // Read afresh at each call, so a test can change the state while the container is installed.
    // The refusal cases use 0 for the rounds that must not be stopped by it and 1 and 2 for those
    // that must.
    int state = 0;
    int GetOnlineState() override { return state; }
};

}  // namespace

TEST(ReplaceDialog, ButtonsFollowTextScopeAndWindow)
{
    OnlineBench b;
    // Nothing is opened in the work area yet, which the first checks below depend on.
    wbtest::openProjectWithTypes(b, QStringLiteral("Buttons"), kTypes, kPous, kGroups);
    b.win->resize(1200, 800);
    b.win->show();
    CDlgReplace* dlg = openReplace(b);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("替换"));
    EXPECT_EQ(dlg->size(), QSize(489, 209));
    // Reads the buttons at the moment of the call, in the order find next, replace, replace all,
    // so the same lambda serves after each change of text, scope or window.
    const auto states = [dlg] {
        return QList<bool>{dlg->FindNextButton()->isEnabled(), dlg->ReplaceButton()->isEnabled(),
                           dlg->ReplaceAllButton()->isEnabled()};
    };
    const QList<bool> off{false, false, false}, on{true, true, true};
    // No work window: the current page gives nothing to replace in.
    dlg->SetFindString(QStringLiteral("CNT"));
    EXPECT_EQ(states(), off);
    // With the same text the project scope needs no window, and going back to the current page
    // switches the buttons off again. So the state follows the scope at once, without the text
    // being typed again.
    click(dlg->AllButton());
    EXPECT_EQ(states(), on);
    click(dlg->CurrentButton());
    EXPECT_EQ(states(), off);
    // A window of the project: the page has something.
    b.win->GetProMgrDockWin()->OpenItemByName(QStringLiteral("MAIN"), 20, 2);
    QApplication::processEvents();
    ASSERT_NE(b.win->GetCurWorkWin(), nullptr);
    // Text with a line break counts up to the break only: "CNT_A\nsecond" is searched as "CNT_A".
    // The replacement field below follows the same rule.
    dlg->FindEdit()->setText(QStringLiteral("CNT_A\nsecond"));
    EXPECT_EQ(dlg->FindText(), QStringLiteral("CNT_A"));
    EXPECT_EQ(states(), on);
    dlg->ReplaceEdit()->setText(QStringLiteral("NUM_A\nsecond"));
    EXPECT_EQ(dlg->ReplaceText(), QStringLiteral("NUM_A"));
    // The other condition by itself: the window is open, but an empty find text leaves nothing to
    // search for.
    dlg->FindEdit()->clear();
    EXPECT_EQ(states(), off);
    dlg->SetFindString(QStringLiteral("CNT_A"));
    // The cursor stands behind the text that was set, and "CNT_A" has 5 characters.
    EXPECT_EQ(dlg->FindEdit()->cursorPosition(), 5);
    EXPECT_FALSE(vp::test::saveScreenshot(dlg, QStringLiteral("workbench_dock_ReplaceDialog")).isEmpty());
    // The dialog follows the work area: no active window, no page to replace in.
    QMdiArea* area = b.win->GetWorkArea();
    ASSERT_NE(area, nullptr);
    // The active window is kept, so that it can be activated again and the buttons be seen to come
    // back.
    QMdiSubWindow* active = area->activeSubWindow();
    ASSERT_NE(active, nullptr);
    area->setActiveSubWindow(nullptr);
    EXPECT_EQ(states(), off);
    area->setActiveSubWindow(active);
    EXPECT_EQ(states(), on);
    // In scope "整个工程" the work area does not matter.
    click(dlg->AllButton());
    area->setActiveSubWindow(nullptr);
    EXPECT_EQ(states(), on);
    click(dlg->CurrentButton());

    // The command again resets the open dialog; closing the project closes it.
    click(dlg->AllButton());
    EXPECT_EQ(openReplace(b), dlg);
    EXPECT_FALSE(dlg->AllProject());
    EXPECT_TRUE(dlg->CurrentButton()->isChecked());
    // The guard turns null when the dialog is really deleted. Comparing dlg itself would tell
    // nothing, as a plain pointer keeps its value.
    QPointer<CDlgReplace> guard(dlg);
    b.trigger(10300);
    ASSERT_EQ(CAppGlobalFunc::GetStation(), nullptr);
    // Deferred deletes wait for control to return to an event loop, which does not happen inside a
    // test body. They are therefore delivered by hand before the guard is checked.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(CEditAction::ReplaceDialog(), nullptr);
}

TEST(ReplaceDialog, ProgramWindowSearchesTheTableBeforeTheBody)
{
    OnlineBench b;
    // N is declared first so that CNT_A lies in row 1. A table that merely stands on its first row
    // can then not pass for a hit.
    const QList<QPair<QString, QString>> pous = {
        {QStringLiteral("PROGRAM MAIN\nVAR N : INT; CNT_A : INT; END_VAR"), QStringLiteral("CNT_A := CNT_A + 1;\n")}};
    wbtest::openProjectWithTypes(b, QStringLiteral("Order"), {}, pous, kGroups);
    b.win->resize(1200, 800);
    b.win->show();
    b.win->GetProMgrDockWin()->OpenItemByName(QStringLiteral("MAIN"), 20, 2);
    QApplication::processEvents();
    // One window holds both the variable table and the text editor. The test needs the two
    // separately to tell which of them a click has reached.
    auto* st = qobject_cast<CStWorkWin*>(b.win->GetCurWorkWin());
    ASSERT_NE(st, nullptr);
    auto* table = qobject_cast<CGlobalVarView*>(st->getVarView());
    ASSERT_NE(table, nullptr);
    CSTEditorWin* editor = b.stEditorOf(st->getPou());
    ASSERT_NE(editor, nullptr);
    CDlgReplace* dlg = openReplace(b);
    dlg->SetFindString(QStringLiteral("CNT_A"));
    // First the name cell in the table, then the two places in the body.
    click(dlg->FindNextButton());
    EXPECT_EQ(table->currentIndex().row(), table->rowOfVar(QStringLiteral("CNT_A")));
    EXPECT_EQ(table->currentIndex().column(), 0);
    EXPECT_TRUE(editor->selectedText().isEmpty());
    EXPECT_TRUE(b.ui.messageTexts().isEmpty()) << b.ui.messageTexts().join('|').toStdString();
    // cursorPosition() fills both through references. Just the column matters, as the body is a
    // single line.
    int line = 0, column = 0;
    click(dlg->FindNextButton());
    EXPECT_EQ(editor->selectedText(), QStringLiteral("CNT_A"));
    EXPECT_TRUE(b.ui.messageTexts().isEmpty()) << b.ui.messageTexts().join('|').toStdString();
    editor->cursorPosition(line, column);
    // The cursor ends behind the selection. In "CNT_A := CNT_A + 1;" the first name covers columns
    // 0 to 4, so the cursor is at 5. The second starts at 9, after the 4 characters of " := ", and
    // ends at 14.
    EXPECT_EQ(column, 5);  // the first occurrence
    click(dlg->FindNextButton());
    EXPECT_EQ(editor->selectedText(), QStringLiteral("CNT_A"));
    editor->cursorPosition(line, column);
    EXPECT_EQ(column, 14);  // the second
    // Find next changed nothing.
    EXPECT_EQ(qobject_cast<CSTPOU*>(st->getPou())->getSTCode(), QStringLiteral("CNT_A := CNT_A + 1;\n"));
    // Nothing more: the end of the page, and the next click starts again.
    b.ui.expectMessage(kEnd.arg(QStringLiteral("CNT_A")), vp::ui::Ok);
    click(dlg->FindNextButton());
    // Nothing pending means that the expected end message really came and was answered.
    EXPECT_EQ(b.ui.pending(), 0);
    // Replace all on the page: the name in the table and both places in the body.
    dlg->ReplaceEdit()->setText(QStringLiteral("NUM_A"));
    b.ui.reset();
    b.ui.expectMessage(QStringLiteral("共替换了"), vp::ui::Ok);
    click(dlg->ReplaceAllButton());
    // One name in the table and two in the body make 3. The trailing blanks belong to the message
    // and are compared too.
    EXPECT_EQ(b.ui.messageTexts(), QStringList{QStringLiteral("共替换了3处     ")});
    EXPECT_EQ(qobject_cast<CSTPOU*>(st->getPou())->getSTCode(), QStringLiteral("NUM_A := NUM_A + 1;\n"));
    // The variable keeps its place: CNT_A was in row 1 and NUM_A is found there.
    EXPECT_EQ(table->rowOfVar(QStringLiteral("NUM_A")), 1);
    dlg->close();
}

TEST(ReplaceDialog, ProjectPassVisitsEachObjectOnceThenStartsAgain)
{
    OnlineBench b;
    wbtest::openProjectWithTypes(b, QStringLiteral("Pass"), kTypes, kPous, kGroups);
    b.win->resize(1200, 800);
    b.win->show();
    CDlgReplace* dlg = openReplace(b);
    click(dlg->AllButton());
    dlg->SetFindString(QStringLiteral("NOWHERE"));
    const QString end = kEnd.arg(QStringLiteral("NOWHERE"));
    QStringList opened;
    // The factory calls the hook with the name of each object it opens, which makes the otherwise
    // silent walk over the project visible.
    b.factory.hook = [&opened](int, const QString& name) { opened << name; };
    // The second round shows that the end message leaves the dialog ready for a full new pass, and
    // not in a finished state where the next click would find nothing to do.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        b.ui.expectMessage(end, vp::ui::Ok);
        click(dlg->FindNextButton());
        EXPECT_EQ(b.ui.pending(), 0);
        // The finished lists are empty again: the next click starts anew.
        EXPECT_TRUE(dlg->DoneList().isEmpty());
        EXPECT_FALSE(dlg->PassDone());
        // The names are checked after the first pass alone, because the list keeps growing through
        // the second one.
        if (pass == 0) {
            // The POU, the common group and both types, each opened once.
            for (const char* name : {"MAIN", "G1", "SCNT", "ECNT"})
                EXPECT_EQ(opened.count(QString::fromLatin1(name)), 1) << name;
            EXPECT_EQ(opened.removeDuplicates(), 0);
        }
    }
    // The hook refers to the local list, which is destroyed before the bench. It has to be gone
    // before the bench shuts down.
    b.factory.hook = nullptr;

    // With hits: one click per hit, object after object (MAIN's table, its
    // body twice, G1, the enumeration's two values, the structure's member),
    // every table from its first cell, then the end.
    dlg->SetFindString(QStringLiteral("CNT_"));
    b.ui.reset();
    // The hits add up to 1 + 2 + 1 + 2 + 1 = 7. The message list is not reset in between, so an
    // end message that came too early would fail its own round and those after it.
    for (int hit = 0; hit < 7; ++hit) {
        click(dlg->FindNextButton());
        EXPECT_TRUE(b.ui.messageTexts().isEmpty()) << "hit " << hit;
    }
    b.ui.expectMessage(kEnd.arg(QStringLiteral("CNT_")), vp::ui::Ok);
    click(dlg->FindNextButton());
    EXPECT_EQ(b.ui.pending(), 0);
    dlg->close();
}

TEST(ReplaceDialog, RefusalsAndEqualTexts)
{
    OnlineBench b;
    wbtest::openProjectWithTypes(b, QStringLiteral("Refuse"), kTypes, kPous, kGroups);
    b.win->resize(1200, 800);
    b.win->show();
    b.win->GetProMgrDockWin()->OpenItemByName(QStringLiteral("MAIN"), 20, 2);
    QApplication::processEvents();
    CDlgReplace* dlg = openReplace(b);
    dlg->SetFindString(QStringLiteral("CNT_A"));
    struct Case {
        const char* name;
        const char* replacement;
        bool allProject;
        bool readOnly;
        int online;
        // The button is a pointer to the dialog's getter, so the table can name it before the
        // click; the loop calls it as (dlg->*c.button)().
        QPushButton* (CDlgReplace::*button)() const;
        QString message;  // the one message the click gives
    };
    const QString readOnlyText = QStringLiteral("当前POU以只读方式打开，不可替换！");
    const QString onlineText = QStringLiteral("监视状态下不能进行此操作！");
    // The find text stays "CNT_A" in all rows, so a replacement of "CNT_A" makes the two equal and
    // "NUM_A" does not. Each of the other rows has just one reason to refuse, either read-only or
    // online, which ties the message to that reason.
    const QList<Case> cases = {
        {"same, replace all", "CNT_A", false, false, 0, &CDlgReplace::ReplaceAllButton, kSame},
        {"same, project", "CNT_A", true, false, 0, &CDlgReplace::ReplaceAllButton, kSame},
        {"same, replace", "CNT_A", false, false, 0, &CDlgReplace::ReplaceButton, kSame},
        {"read-only, replace all", "NUM_A", false, true, 0, &CDlgReplace::ReplaceAllButton, readOnlyText},
        {"read-only, replace", "NUM_A", false, true, 0, &CDlgReplace::ReplaceButton, readOnlyText},
        {"online, find next", "NUM_A", false, false, 2, &CDlgReplace::FindNextButton, onlineText},
        {"online, replace all", "NUM_A", true, false, 1, &CDlgReplace::ReplaceAllButton, onlineText},
    };
    CStation* station = OnlineBench::station();
    CPOU* main = station->POUs().Lookup(QStringLiteral("MAIN"));
    ASSERT_NE(main, nullptr);
    CBaseOnlineContainer* realOnline = station->GetBaseOnlineContainer();
    StateOnline online;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Scope, replacement text and read-only mark are set again in each round, so no row
        // inherits the setting of the row before.
        click(c.allProject ? dlg->AllButton() : dlg->CurrentButton());
        dlg->ReplaceEdit()->setText(QString::fromUtf8(c.replacement));
        main->SetPOUReadOnlyOrRW(c.readOnly ? 1 : 0);
        online.state = c.online;
        // The chosen state is in place just for the click and is taken back right after it, before
        // a check can fail.
        station->SetBaseOnlineContainer(&online);
        b.ui.reset();
        b.ui.expectMessage(c.message, vp::ui::Ok);
        click((dlg->*c.button)());
        station->SetBaseOnlineContainer(realOnline);
        EXPECT_EQ(b.ui.messageTexts(), QStringList{c.message});
    }
    main->SetPOUReadOnlyOrRW(0);
    // Equal texts release only the lock replace all took, never another one.
    CAppGlobalFunc::UILock();
    dlg->ReplaceEdit()->setText(QStringLiteral("CNT_A"));
    // The slots are called directly rather than through the buttons. What is tested is their own
    // treatment of a lock that someone else holds, whether or not a button would take a click at
    // that time.
    for (void (CDlgReplace::*slot)() : {&CDlgReplace::OnReplace, &CDlgReplace::OnReplaceALL}) {
        b.ui.reset();
        b.ui.expectMessage(kSame, vp::ui::Ok);
        (dlg->*slot)();
        EXPECT_EQ(b.ui.messageTexts(), QStringList{kSame});
        // Still locked after both slots, and the single unlock below is enough to free it. So
        // replace all neither drops the foreign lock nor leaves one of its own behind.
        EXPECT_TRUE(CAppGlobalFunc::IsUILocked());
    }
    CAppGlobalFunc::UIUnLock();
    EXPECT_FALSE(CAppGlobalFunc::IsUILocked());
    // Nothing was replaced anywhere.
    EXPECT_EQ(namesOf(group(QStringLiteral("MAIN"))->GetVarList()), QStringList{QStringLiteral("CNT_A")});
    // The body is compared as well as the table, since a refusal that came too late could have
    // changed one and not the other.
    EXPECT_EQ(qobject_cast<CSTPOU*>(main)->getSTCode(), QStringLiteral("CNT_A := CNT_A + 1;\n"));
    dlg->close();
}

TEST(ReplaceDialog, TitleBarCloseClearsAllCheckedMarksCancelDoesNot)
{
    OnlineBench b;
    wbtest::openProjectWithTypes(b, QStringLiteral("Close"), {}, kPous, kGroups);
    b.win->show();
    CStation* station = OnlineBench::station();
    CPOU* main = station->POUs().Lookup(QStringLiteral("MAIN"));
    ASSERT_NE(main, nullptr);
    struct Case {
        const char* name;
        bool titleBar;
        bool markAfter;
    };
    // The mark must survive the cancel button (true) and be gone after a close through the title
    // bar (false).
    for (const Case& c : {Case{"cancel", false, true}, Case{"title bar", true, false}}) {
        SCOPED_TRACE(c.name);
        // Set again at the start of each round, so the second one does not depend on what the
        // first left.
        main->SetPOUIsAllChecked(true);
        CDlgReplace* dlg = openReplace(b);
        ASSERT_NE(dlg, nullptr);
        // The station's flag lives as long as the dialog: set while it is open, and cleared by
        // either way of ending it, unlike the mark on the POU.
        EXPECT_TRUE(station->ReplaceActive());
        QPointer<CDlgReplace> guard(dlg);
        if (c.titleBar)
            dlg->close();
        else
            click(dlg->CancelButton());
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(guard.isNull());
        EXPECT_FALSE(station->ReplaceActive());
        EXPECT_EQ(main->IsPOUAllChecked(), c.markAfter);
    }
}

TEST(ReplaceDialog, ReplaceAllOverTheProjectChangesEverythingAndSurvivesSaving)
{
    OnlineBench b;
    // The path is kept to open the same project again after saving.
    const QString file = wbtest::openProjectWithTypes(b, QStringLiteral("All"), kTypes, kPous, kGroups);
    b.win->show();
    CStation* station = OnlineBench::station();
    // An LD program with its own group beside the ST one.
    CPOU* ld = wbtest::addPou(vp::PouLang::LD, QStringLiteral("LDP"), vp::PouType::Program);
    ASSERT_NE(ld, nullptr);
    CGlobalVarContainer* ldGroup = CAppGlobalFunc::NewGlobalVarGroup(QStringLiteral("LDP"), false);
    ASSERT_NE(ldGroup, nullptr);
    vp::VarRecord r;
    r.name = QStringLiteral("CNT_L");
    r.typeText = QStringLiteral("BOOL");
    r.kind = vp::VarKind::Global;
    ASSERT_TRUE(ldGroup->InsertVar(vp::makeDeclaration(r), 0));
    // The journal's length before the pass. The same length afterwards shows that replace all
    // worked on the model without opening windows.
    const int windows = wbtest::journal().size();

    // The editors see the station's replace-all flag for the whole pass.
    QStringList flagged;
    // Each notification is logged as the name with "+" when the flag is set at that moment and "-"
    // when it is not, for example "MAIN+". Identifiers hold no hyphen, so filtering for "-" finds
    // just the notifications sent without the flag.
    const QMetaObject::Connection spy = QObject::connect(
        station, &CStation::notifyUpdateOneView,
        [&flagged, station](const QString& name) { flagged << name + (station->ReplaceAll() ? "+" : "-"); });
    // MAIN's table and body (3), LDP's table, G1, the member, two values.
    EXPECT_EQ(replaceAllCnt(b), QStringLiteral("共替换了8处     "));
    // Cut here so that notifications from the later saving and reopening, which lie outside the
    // pass, do not reach the list.
    QObject::disconnect(spy);
    EXPECT_FALSE(flagged.isEmpty());
    EXPECT_TRUE(flagged.filter(QStringLiteral("-")).isEmpty()) << flagged.join(' ').toStdString();
    EXPECT_FALSE(station->ReplaceAll());
    EXPECT_EQ(wbtest::journal().size(), windows);  // no window opened

    // Looks everything up by name at each call, because closing and reopening the project replaces
    // the objects and older pointers would dangle. A failed ASSERT inside leaves this lambda and
    // not the whole test.
    const auto check = [](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(namesOf(group(QStringLiteral("MAIN"))->GetVarList()), QStringList{QStringLiteral("NUM_A")});
        ASSERT_NE(group(QStringLiteral("LDP")), nullptr);
        EXPECT_EQ(namesOf(group(QStringLiteral("LDP"))->GetVarList()), QStringList{QStringLiteral("NUM_L")});
        EXPECT_EQ(namesOf(group(QStringLiteral("G1"))->GetVarList()),
                  (QStringList{QStringLiteral("NUM_G"), QStringLiteral("KEEP")}));
        ASSERT_NE(userType<CStructType>(QStringLiteral("SCNT")), nullptr);
        EXPECT_EQ(namesOf(userType<CStructType>(QStringLiteral("SCNT"))->GetMembers()),
                  (QStringList{QStringLiteral("NUM_M"), QStringLiteral("OTHER")}));
        ASSERT_NE(userType<CEnumType>(QStringLiteral("ECNT")), nullptr);
        EXPECT_EQ(namesOf(userType<CEnumType>(QStringLiteral("ECNT"))->GetValues()),
                  (QStringList{QStringLiteral("NUM_E1"), QStringLiteral("NUM_E2")}));
        auto* main = qobject_cast<CSTPOU*>(OnlineBench::station()->POUs().Lookup(QStringLiteral("MAIN")));
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(main->getSTCode(), QStringLiteral("NUM_A := NUM_A + 1;\n"));
    };
    check("after replace all");
    EXPECT_EQ(CAppGlobalFunc::GetModifiedProjectFlag(), 1);
    ASSERT_TRUE(b.win->SaveProject());
    // The project is closed completely first, so the second check reads what was written to the
    // file and not what is still in memory.
    ASSERT_EQ(b.win->CloseProject(false), 0);
    ASSERT_TRUE(b.win->OpenProjectFile(file));
    check("read back");
}

TEST(ReplaceDialog, ModelReplaceSkipsInvalidAndClashingNames)
{
    OnlineBench b;
    // The names are laid out for the clashes below: B1 shares a group with A1, C1 lies in another
    // common group, and W1 belongs to another enumeration than V1.
    const QList<QPair<QString, QString>> groups = {
        {QStringLiteral("G1"), QStringLiteral("VAR_GLOBAL A1 : INT; B1 : INT; T1 : INT; END_VAR")},
        {QStringLiteral("G2"), QStringLiteral("VAR_GLOBAL C1 : INT; END_VAR")}};
    const QStringList types = {QStringLiteral("TYPE S1 : STRUCT M1 : INT; M2 : INT; END_STRUCT END_TYPE"),
                               QStringLiteral("TYPE E1 : (V1, V2); END_TYPE"),
                               QStringLiteral("TYPE E2 : (W1, W2); END_TYPE")};
    wbtest::openProjectWithTypes(b, QStringLiteral("Skip"), types, kPous, groups);
    CStation* station = OnlineBench::station();
    struct Case {
        const char* what;
        const char* find;
        const char* replace;
        bool wholeWord;
        QStringList after;  // names of the object after the replace
        int hits;
    };
    // Clears the hit counter through the reference it returns, then calls the replace with mode 2,
    // replace all. The mode is passed by reference, so each call gets a fresh variable. The
    // returned bool must agree with the counter: true exactly when something was replaced.
    const auto run = [station](const Case& c, const std::function<bool(quint8&)>& call) {
        station->FindHitCount() = 0;
        quint8 mode = 2;
        const bool any = call(mode);
        EXPECT_EQ(station->FindHitCount(), c.hits) << c.what;
        EXPECT_EQ(any, c.hits > 0) << c.what;
    };
    // The rows run one after another on the same group, so the row that changes it must stay last.
    // "A" by "1" would turn A1 into "11", which is no identifier and is skipped. "1" by "2"
    // without whole words makes A2, B2 and T2, 3 hits.
    const QList<Case> groupCases = {
        {"invalid identifier", "A", "1", false, {"A1", "B1", "T1"}, 0},
        {"clash in the group", "A1", "B1", true, {"A1", "B1", "T1"}, 0},
        {"clash with another common group", "T1", "C1", true, {"A1", "B1", "T1"}, 0},
        {"type MakeVars cannot make", "INT", "NOSUCHTYPE", true, {"A1", "B1", "T1"}, 0},
        {"one valid, one clashing", "1", "2", false, {"A2", "B2", "T2"}, 3},
    };
    for (const Case& c : groupCases) {
        CGlobalVarContainer* g1 = group(QStringLiteral("G1"));
        run(c, [&](quint8& mode) {
            return g1->OnReplace(QString::fromUtf8(c.find), QString::fromUtf8(c.replace), c.wholeWord, false, mode,
                                 true, QStringLiteral("G1"));
        });
        EXPECT_EQ(namesOf(g1->GetVarList()), c.after) << c.what;
        // The declared types are looked at too, as replacing "INT" matches them and not the names.
        // A refused type must leave INT in place.
        for (const CBaseDB* v : g1->GetVarList())
            EXPECT_EQ(v->GetDisplayType(), QStringLiteral("INT")) << c.what;
    }
    // "M" by "9" would give "91" and "92", which are no identifiers. "INT" by "S1" would make the
    // structure contain itself. The successful rename comes last, because the rows before it
    // expect M1.
    const QList<Case> structCases = {
        {"member clash", "M1", "M2", true, {"M1", "M2"}, 0},
        {"member invalid", "M", "9", false, {"M1", "M2"}, 0},
        {"member recursive type", "INT", "S1", true, {"M1", "M2"}, 0},
        {"member renamed", "M1", "X1", true, {"X1", "M2"}, 1},
    };
    for (const Case& c : structCases) {
        auto* s = userType<CStructType>(QStringLiteral("S1"));
        ASSERT_NE(s, nullptr);
        run(c, [&](quint8& mode) {
            return s->OnReplace(QString::fromUtf8(c.find), QString::fromUtf8(c.replace), c.wholeWord, false, mode,
                                true, QStringLiteral("S1"));
        });
        EXPECT_EQ(namesOf(s->GetMembers()), c.after) << c.what;
    }
    // "V" by "-" would give "-1" and "-2", no identifiers. W1 is refused although it is a value of
    // E2 and not of E1. The last row renames both values, V1 to U1 and V2 to U2, for 2 hits.
    const QList<Case> enumCases = {
        {"value clash in the type", "V1", "V2", true, {"V1", "V2"}, 0},
        {"value clash with another enumeration", "V1", "W1", true, {"V1", "V2"}, 0},
        {"value invalid", "V", "-", false, {"V1", "V2"}, 0},
        {"value renamed", "V", "U", false, {"U1", "U2"}, 2},
    };
    for (const Case& c : enumCases) {
        auto* e = userType<CEnumType>(QStringLiteral("E1"));
        ASSERT_NE(e, nullptr);
        run(c, [&](quint8& mode) {
            return e->OnReplace(QString::fromUtf8(c.find), QString::fromUtf8(c.replace), c.wholeWord, false, mode,
                                true, QStringLiteral("E1"));
        });
        EXPECT_EQ(namesOf(e->GetValues()), c.after) << c.what;
    }
    // Only replace all changes the model; the interactive modes need a table.
    quint8 mode = 1;
    EXPECT_FALSE(group(QStringLiteral("G2"))->OnReplace(QStringLiteral("C1"), QStringLiteral("D1"), true, false,
                                                        mode, true, QStringLiteral("G2")));
    EXPECT_EQ(namesOf(group(QStringLiteral("G2"))->GetVarList()), QStringList{QStringLiteral("C1")});
    // Skipped names are passed over silently: none of the refusals above brought up a message.
    EXPECT_TRUE(b.ui.messageTexts().isEmpty());
}

// Replace all over a project with a chart: the chart's texts through the SFC
// POU's own replace, its ST action once through its class, the rest as
// before.
TEST(ReplaceDialog, ReplaceAllReachesAChartAndItsAction)
{
    OnlineBench b;
    wbtest::openProjectWithTypes(b, QStringLiteral("Chart"), kTypes, kPous, kGroups);
    b.win->show();
    // The chart is made here; the classes registered stay as they are.
    auto* seq = new CSFCPOU;
    seq->SetPOUName(QStringLiteral("SEQ"));
    seq->SetPOUType(vp::PouType::Program);
    seq->SetPOULanguage(vp::PouLang::SFC);
    ASSERT_TRUE(OnlineBench::station()->POUs().Add(seq));
    seq->InitializePOU();
    // InitializePOU has filled the element map; the step is expected under key 1 and the jump
    // under key 3. The casts give null for anything else, so a different starting chart stops the
    // test here.
    auto* step = qobject_cast<CSFCStep*>(seq->GetElementMap().value(1));
    auto* jump = qobject_cast<CSFCJump*>(seq->GetElementMap().value(3));
    ASSERT_TRUE(step && jump);
    step->SetStepName(QStringLiteral("CNT_S"));
    // The jump names its target by the step's name. Both must be replaced, or the jump would point
    // to a step that no longer exists.
    jump->SetTarget(QStringLiteral("CNT_S"));
    // NewChildPOU makes the action, and AddPOU then enters it in the chart. Its text is set
    // afterwards and holds one hit.
    CPOU* act = seq->NewChildPOU(vp::PouType::Action, QStringLiteral("SEQ.Act"), QStringLiteral("SEQ.Act"),
                                 vp::PouLang::ST);
    ASSERT_NE(act, nullptr);
    ASSERT_TRUE(seq->AddPOU(vp::PouType::Action, act));
    auto* st = qobject_cast<CSTPOU*>(act);
    ASSERT_NE(st, nullptr);
    st->setSTCode(QStringLiteral("CNT_A := 1;"));

    // MAIN's table and body (3), G1, the member, two values; the step and the
    // jump; the action's one.
    EXPECT_EQ(replaceAllCnt(b), QStringLiteral("共替换了10处     "));
    EXPECT_EQ(step->GetStepName(), QStringLiteral("NUM_S"));
    EXPECT_EQ(jump->GetTarget(), QStringLiteral("NUM_S"));
    EXPECT_EQ(st->getSTCode(), QStringLiteral("NUM_A := 1;"));

    // The chart and its action are visited once each: a replacement that
    // holds the find text again would grow twice otherwise.
    b.ui.reset();
    EXPECT_EQ(replaceAllCnt(b, QStringLiteral("NUM_"), QStringLiteral("NUM_X_")),
              QStringLiteral("共替换了10处     "));
    EXPECT_EQ(step->GetStepName(), QStringLiteral("NUM_X_S"));
    EXPECT_EQ(jump->GetTarget(), QStringLiteral("NUM_X_S"));
    // A single visit turns NUM_A into NUM_X_A. A second one would find "NUM_" again and make
    // NUM_X_X_A, with a higher count in the message.
    EXPECT_EQ(st->getSTCode(), QStringLiteral("NUM_X_A := 1;"));
}

// However the dialog ends (cancel, the title bar, the project closing it),
// an in-place edit on a chart commits when it loses the focus: the flag that
// keeps a shown hit open while the dialog stands ends with the dialog.
TEST(ReplaceDialog, AChartEditCommitsOnFocusLossOnceTheDialogIsGone)
{
    OnlineBench b;
    wbtest::openProjectWithTypes(b, QStringLiteral("Ends"), {}, kPous, kGroups);
    b.win->resize(1200, 800);
    b.win->show();
    CCFCPOU* chart = openChart(b, {QStringLiteral("CNT_G")});
    ASSERT_NE(chart, nullptr);
    CCFCElement* input = chart->Elements().isEmpty() ? nullptr : chart->Elements().first();
    ASSERT_NE(input, nullptr);
    struct Case {
        const char* way;
        std::function<void(CDlgReplace*)> end;
        const char* typed;
    };
    // The texts alternate because the input starts as CNT_G: KEEP, then CNT_G, then KEEP again.
    // Each round thus really changes the text, and a commit shows up as one new command.
    const Case cases[] = {
        {"cancel", [](CDlgReplace* dlg) { click(dlg->CancelButton()); }, "KEEP"},
        {"title bar", [](CDlgReplace* dlg) { dlg->close(); }, "CNT_G"},
        {"project closed", [&b](CDlgReplace*) { b.win->CloseProjectWindows(); }, "KEEP"},
    };
    bool shotTaken = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        QApplication::setActiveWindow(b.win.get());
        QPointer<CDlgReplace> dlg(openReplace(b));
        ASSERT_FALSE(dlg.isNull());
        // After this call the dialog may already be on its way out, so it is reached through the
        // guarded pointer from here on.
        c.end(dlg);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(dlg.isNull());
        // The third way closes the chart's window along with the dialog. The chart itself stays in
        // the project, so it is simply opened again.
        if (!chartView(b)) {
            b.win->doNewWorkWin(QStringLiteral("CHART"), 20, vp::PouLang::CFC);
            QApplication::processEvents();
        }
        CCFCView* view = chartView(b);
        ASSERT_NE(view, nullptr);
        // Focus moves take effect in the active window, and the dialog that has just gone may have
        // been that one. The main window is activated again before the edit starts.
        QApplication::setActiveWindow(b.win.get());
        chart->RemoveAllSelect();
        doubleClickChart(view, input->GetTextRect().center().toPoint());
        CModifyTextEdit* edit = chart->GetEditCtrl();
        ASSERT_NE(edit, nullptr);
        // Selecting everything first makes the insertion replace the old text instead of adding to
        // it.
        edit->selectAll();
        edit->insertPlainText(QString::fromLatin1(c.typed));
        if (!shotTaken) {
            shotTaken = true;
            EXPECT_FALSE(vp::test::saveScreenshot(b.win.get(), QStringLiteral("workbench_dock_ReplaceChartEdit")).isEmpty());
        }
        // Counted after the typing and before the focus leaves, so the one extra command at the
        // end comes from the commit.
        const int commands = chart->GetUndoCmdList()->size();
        // The user goes on in the project tree.
        b.win->GetProMgrDockWin()->GetTreeView()->setFocus();
        // The edit control may go a little after the focus does, so the test waits for it to
        // disappear before it reads the element's text.
        EXPECT_TRUE(wbtest::waitFor([chart] { return chart->GetEditCtrl() == nullptr; }));
        EXPECT_EQ(input->GetElementText(), QString::fromLatin1(c.typed));
        ASSERT_EQ(chart->GetUndoCmdList()->size(), commands + 1);
        EXPECT_TRUE(chart->GetUndoCmdList()->last()->inherits("CModifyTextCmd"));
    }
}

// Replace all through the dialog reaches every hit of a chart: on its page,
// past a replacement that changes the letter case only, and over the project
// with the chart's window closed (nothing is opened).
TEST(ReplaceDialog, ReplaceAllReachesEveryHitOfAChart)
{
    struct Case {
        const char* scope;
        bool allProject;
    };
    for (const Case& c : {Case{"page", false}, Case{"project", true}}) {
        SCOPED_TRACE(c.scope);
        // A new bench and project for each scope, so the second round starts with the original
        // texts and an empty undo list.
        OnlineBench b;
        wbtest::openProjectWithTypes(b, QStringLiteral("Hits"), {}, kPous, kGroups);
        b.win->resize(1200, 800);
        b.win->show();
        CCFCPOU* chart = openChart(b, {QStringLiteral("Motor1"), QStringLiteral("motor2")});
        ASSERT_NE(chart, nullptr);
        ASSERT_NE(chartView(b), nullptr);
        if (c.allProject) {
            // With the windows closed the chart has no view, so the replace has to work on the
            // chart's elements without one.
            b.win->CloseAllWorkWins();
            QApplication::processEvents();
            ASSERT_EQ(chart->GetView(), nullptr);
        }
        CDlgReplace* dlg = openReplace(b);
        if (c.allProject)
            click(dlg->AllButton());
        dlg->SetFindString(QStringLiteral("motor"));
        dlg->ReplaceEdit()->setText(QStringLiteral("Motor"));
        b.ui.expectMessage(QStringLiteral("共替换了"), vp::ui::Ok);
        click(dlg->ReplaceAllButton());
        // "motor" matches both texts without regard to case, so the count is 2, although Motor1
        // reads the same afterwards.
        EXPECT_EQ(b.ui.messageTexts(), QStringList{QStringLiteral("共替换了2处     ")});
        QStringList texts;
        for (const CCFCElement* e : chart->Elements())
            texts << e->GetElementText();
        // An unchanged first hit must not end the pass: motor2 comes after it and still has to
        // become Motor2.
        EXPECT_EQ(texts, (QStringList{QStringLiteral("Motor1"), QStringLiteral("Motor2")}));
        // One command: the first text read so already.
        EXPECT_EQ(chart->GetUndoCmdList()->size(), 1);
        dlg->close();
    }
}
