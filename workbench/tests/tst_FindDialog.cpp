// The find dialog through the Edit menu's find command: OK only with a
// text, the first line of a pasted text, the scope, the search handed to
// the main window, the results dock in front, one dialog at a time.

#include "CEditorMainWin.h"
#include "DockFixture.h"
#include "OnlineFixture.h"
#include "actions/CommandActions.h"
#include "docks/CDlgFind.h"
#include "docks/DockWindows.h"
#include "projecttree/CProMgrDockWin.h"
#include "projecttree/CProMgrTreeView.h"
#include "workwin/CStWorkWin.h"

#include <common/CBaseDockWin.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>
#include <testsupport/Screenshot.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using wbtest::OnlineBench;

namespace {

// C is a variable of its own only in CNT. CC in MAIN merely contains it, so the two programs tell
// a whole-word search from a plain one.
const QList<QPair<QString, QString>> kPous = {
    {QStringLiteral("FUNCTION_BLOCK CNT\nVAR C : DINT; END_VAR"), QStringLiteral("C := C + 1;\n")},
    {QStringLiteral("PROGRAM MAIN\nVAR N : DINT; CC : DINT; END_VAR"), QStringLiteral("N := N + 1;\nCC := 2;\n")}};
// C_MAX adds a place outside the POUs where C is only part of a longer name.
const QList<QPair<QString, QString>> kGroups = {
    {QStringLiteral("G1"), QStringLiteral("VAR_GLOBAL C_MAX : INT; END_VAR")}};

// Sends the find command, lets the pending events run, then asks CEditAction for the dialog that
// is open now. qobject_cast turns a missing dialog or one of another class into null, so callers
// can test a single pointer.
CDlgFind* openFind(OnlineBench& b)
{
    b.trigger(20700);
    QApplication::processEvents();
    return qobject_cast<CDlgFind*>(CEditAction::FindDialog());
}

}  // namespace

// One dialog is carried through the whole test, from the empty field through typing, pasting and a
// second command to the closing of the project. Each step starts from the state the step before
// left, so their order matters.
TEST(FindDialog, OkNeedsATextAndPastedLinesKeepTheFirst)
{
    OnlineBench b;
    wbtest::openProjectWithTypes(b, QStringLiteral("Ok"), {}, kPous, kGroups);
    b.win->show();
    CDlgFind* dlg = openFind(b);
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("查找"));
    EXPECT_EQ(dlg->size(), QSize(489, 209));
    EXPECT_TRUE(dlg->FindEdit()->text().isEmpty());
    EXPECT_FALSE(dlg->OkButton()->isEnabled());
    // A key event goes the way of a user's typing. Taking the single letter away again must
    // disable OK, so the button has to follow each change of the text and not just the first.
    QTest::keyClick(dlg->FindEdit(), Qt::Key_N);
    EXPECT_TRUE(dlg->OkButton()->isEnabled());
    QTest::keyClick(dlg->FindEdit(), Qt::Key_Backspace);
    EXPECT_FALSE(dlg->OkButton()->isEnabled());
    // The scope is no substitute for a text: with the field empty, choosing either button leaves
    // OK disabled.
    for (QRadioButton* scope : {dlg->AllButton(), dlg->CurrentButton()}) {
        QTest::mouseClick(scope, Qt::LeftButton);
        EXPECT_FALSE(dlg->OkButton()->isEnabled());
    }
    struct Case {
        const char* pasted;
        const char* kept;
    };
    // The text is cut at the first line feed and nothing else is trimmed. From "one\r\ntwo\nthree"
    // the part "one\r" stays, carriage return included, and "\nafter" leaves an empty text.
    for (const Case& c : {Case{"C\nsecond", "C"}, Case{"one\r\ntwo\nthree", "one\r"}, Case{"\nafter", ""}}) {
        dlg->FindEdit()->clear();
        QApplication::clipboard()->setText(QString::fromUtf8(c.pasted));
        dlg->FindEdit()->paste();
        // setText replaces the whole content, so the three checks below read the result of this
        // call, whatever the paste left in the field.
        dlg->FindEdit()->setText(QString::fromUtf8(c.pasted));  // as a drop or a setter would
        EXPECT_EQ(dlg->FindEdit()->text(), QString::fromUtf8(c.kept)) << c.pasted;
        EXPECT_EQ(dlg->FindText(), QString::fromUtf8(c.kept)) << c.pasted;
        // An empty C string starts with its terminating zero, so OK is expected to be enabled
        // exactly when some text was kept.
        EXPECT_EQ(dlg->OkButton()->isEnabled(), *c.kept != 0) << c.pasted;
    }
    dlg->SetFindString(QStringLiteral("CC"));
    // The cursor stands behind the last character, at 2 for "CC", and nothing is selected, so
    // further typing appends to the text and does not replace it.
    EXPECT_EQ(dlg->FindEdit()->cursorPosition(), 2);
    EXPECT_FALSE(dlg->FindEdit()->hasSelectedText());
    EXPECT_TRUE(dlg->OkButton()->isEnabled());
    EXPECT_FALSE(vp::test::saveScreenshot(dlg, QStringLiteral("workbench_dock_FindDialog")).isEmpty());

    // The command again resets the open dialog: options off, current page.
    QTest::mouseClick(dlg->WordBox(), Qt::LeftButton);
    QTest::mouseClick(dlg->AllButton(), Qt::LeftButton);
    EXPECT_TRUE(dlg->WholeWord());
    EXPECT_TRUE(dlg->AllProject());
    // The same pointer must come back: the command reuses the open dialog and makes no second one.
    // The two options clicked above give the reset something to undo.
    EXPECT_EQ(openFind(b), dlg);
    EXPECT_FALSE(dlg->WholeWord());
    EXPECT_FALSE(dlg->AllProject());
    EXPECT_TRUE(dlg->CurrentButton()->isChecked());
    EXPECT_FALSE(dlg->WordBox()->isChecked());
    // Closing the project closes it.
    QPointer<CDlgFind> guard(dlg);
    // From here on dlg may point to a destroyed dialog, so only the guard, which turns null by
    // itself, may be asked.
    b.trigger(10300);
    ASSERT_EQ(CAppGlobalFunc::GetStation(), nullptr);
    // Qt holds back objects given to deleteLater until control returns to the event loop. The test
    // does not return there, so it delivers these deletions itself; the null receiver means all
    // objects.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(CEditAction::FindDialog(), nullptr);
}

// Each round opens a new dialog, searches for C and reads the rows. A finished search has a
// heading in row 0, the hits after it and a summary in the last row, so two rows mean no hit.
TEST(FindDialog, ScopeDecidesTheSearchAndTheResultsComeToTheFront)
{
    OnlineBench b;
    wbtest::openProjectWithTypes(b, QStringLiteral("Scope"), {}, kPous, kGroups);
    b.win->resize(1200, 800);
    b.win->show();
    CFindInfoWin* results = b.win->GetFindInfoWin();
    CBaseDockWin* dock = b.win->GetBottomDock(CEditorMainWin::kFindDockTitle);
    // whole picks the entire project instead of the current page, and wordOnly ticks the
    // whole-word box. With both set fewer hits are demanded, since CC and C_MAX no longer count.
    struct Case {
        bool whole;
        bool wordOnly;
        int minHits;  // rows besides the first and the summary line
    };
    for (const Case& c : {Case{true, false, 4}, Case{true, true, 1}, Case{false, false, 0}}) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.whole).arg(c.wordOnly).toStdString());
        // Puts another dock in front before each search. Without this the results would still be
        // in front from the round before, and the visibility checks would prove nothing.
        b.win->GetBottomDock(CEditorMainWin::kOutputDockTitle)->raise();
        CDlgFind* dlg = openFind(b);
        ASSERT_NE(dlg, nullptr);
        QPointer<CDlgFind> guard(dlg);
        dlg->SetFindString(QStringLiteral("C"));
        if (c.whole)
            QTest::mouseClick(dlg->AllButton(), Qt::LeftButton);
        if (c.wordOnly)
            QTest::mouseClick(dlg->WordBox(), Qt::LeftButton);
        QTest::mouseClick(dlg->OkButton(), Qt::LeftButton);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        EXPECT_TRUE(guard.isNull());
        // This has to stop the test when it fails, because the checks below read row 0 and row
        // RowCount() - 1.
        ASSERT_GE(results->RowCount(), 2);
        EXPECT_EQ(results->RowText(0), QStringLiteral("查找\"C\"..."));
        // Taking off the heading and the summary leaves the hits: the first case asks for at least
        // 4, so at least 6 rows.
        EXPECT_GE(results->RowCount() - 2, c.minHits);
        if (!c.whole)
            EXPECT_EQ(results->RowCount(), 2);  // no current page to search
        EXPECT_TRUE(results->RowText(results->RowCount() - 1).startsWith(QStringLiteral("查找到")));
        EXPECT_TRUE(dock->isVisible());
        // A shown widget can still be covered by others. Its visible region is empty then, so this
        // checks that the list can really be seen.
        EXPECT_FALSE(results->visibleRegion().isEmpty());
    }
    // Without a project OK searches nothing and closes.
    CDlgFind* dlg = openFind(b);
    QPointer<CDlgFind> guard(dlg);
    dlg->SetFindString(QStringLiteral("C"));
    CStation* station = CAppGlobalFunc::GetStation();
    // Removes the rows of the last round, so that a count of 0 at the end shows that OK wrote not
    // even a heading.
    CAppGlobalFunc::OutputClearAll(2);
    // The dialog is already open when the station is taken away. The pointer was kept above and is
    // put back right after OnOK, so the project is missing only during that one call.
    CAppGlobalFunc::SetStation(nullptr);
    dlg->OnOK();
    CAppGlobalFunc::SetStation(station);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(results->RowCount(), 0);
}

// Find and Replace are opened from an editor that has the keyboard; when
// the dialog goes, the keyboard goes back to that editor, wherever the
// focus went meanwhile.
TEST(FindDialog, ClosingFindOrReplaceGivesTheKeyboardBackToTheEditor)
{
    OnlineBench b;
    wbtest::openProjectWithTypes(b, QStringLiteral("Focus"), {}, kPous, kGroups);
    b.win->resize(1200, 800);
    b.win->show();
    b.win->GetProMgrDockWin()->OpenItemByName(QStringLiteral("MAIN"), 20, 2);
    QApplication::processEvents();
    // The cast gives null for any page other than a CStWorkWin, so the assert also proves that
    // MAIN's page is the current one.
    auto* st = qobject_cast<CStWorkWin*>(b.win->GetCurWorkWin());
    ASSERT_NE(st, nullptr);
    struct Case {
        int command;
        bool replace;
    };
    // The same round runs for both commands; the flag only selects which getter of CEditAction
    // returns the dialog.
    for (const Case c : {Case{20700, false}, Case{20800, true}}) {
        // Qt gives the keyboard only to a widget in the active window, so the main window must be
        // activated before the editor asks for the focus.
        QApplication::setActiveWindow(b.win.get());
        st->setFocusInEditor();
        QApplication::processEvents();
        ASSERT_TRUE(st->hasFocusInEditor()) << c.command;
        b.trigger(c.command);
        QApplication::processEvents();
        // QDialog is the common base that lets one guard hold either dialog.
        QPointer<QDialog> dlg(c.replace ? CEditAction::ReplaceDialog() : CEditAction::FindDialog());
        ASSERT_FALSE(dlg.isNull()) << c.command;
        // The user works elsewhere in the main window, then closes the dialog.
        QApplication::setActiveWindow(b.win.get());
        b.win->GetProMgrDockWin()->GetTreeView()->setFocus();
        QApplication::processEvents();
        // Makes sure the focus has really left the editor. Otherwise the last check of the round
        // would pass even if closing the dialog gave nothing back.
        ASSERT_FALSE(st->hasFocusInEditor()) << c.command;
        dlg->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(dlg.isNull()) << c.command;
        // The closed dialog may leave no window active, and the editor can report the focus only
        // in an active one.
        QApplication::setActiveWindow(b.win.get());
        QApplication::processEvents();
        EXPECT_TRUE(st->hasFocusInEditor()) << c.command;
    }
}

// Closing the project takes the open find and replace dialogs with it.
TEST(FindDialog, ClosingTheProjectClosesFindAndReplace)
{
    OnlineBench b;
    wbtest::openProjectWithTypes(b, QStringLiteral("Gone"), {}, kPous, kGroups);
    b.win->show();
    b.win->GetProMgrDockWin()->OpenItemByName(QStringLiteral("MAIN"), 20, 2);
    QApplication::processEvents();
    b.trigger(20700);
    // The second command must leave the first dialog open, as both guards are checked before the
    // project is closed.
    b.trigger(20800);
    QApplication::processEvents();
    QPointer<QDialog> find(CEditAction::FindDialog());
    QPointer<QDialog> replace(CEditAction::ReplaceDialog());
    ASSERT_FALSE(find.isNull());
    ASSERT_FALSE(replace.isNull());
    // Closing the project may ask whether to save. The answer is set beforehand, so the question
    // cannot hold up the test.
    b.ui.alwaysMessage(QStringLiteral("是否保存"), vp::ui::No);
    b.trigger(10300);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(OnlineBench::station(), nullptr);
    EXPECT_TRUE(find.isNull());
    EXPECT_TRUE(replace.isNull());
    // The getters are checked besides the guards: a destroyed dialog must also be forgotten by
    // CEditAction, or the next command would work with a dead pointer.
    EXPECT_EQ(CEditAction::FindDialog(), nullptr);
    EXPECT_EQ(CEditAction::ReplaceDialog(), nullptr);
}
