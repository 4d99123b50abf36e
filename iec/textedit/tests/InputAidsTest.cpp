// The input aids in the ST editor with real key and mouse events: the
// member list after ".", the input help on F2, and online the double click
// that writes a variable (refused for a read-only login).
#include "TextEditTestSupport.h"

#include <iectextedit/CSTEditorWin.h>
#include <iectextedit/CSTTextEdit.h>

#include <sharedinfo/CDlgWriteVar.h>
#include <varmodel/CDlgVarDetail.h>
#include <sharedinfo/CHelpManager.h>
#include <sharedinfo/CInputAssistant.h>
#include <testsupport/ScriptedUiHost.h>
#include <testsupport/Screenshot.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using vp::test::ScriptedUiHost;

namespace {

// The point of a character (line from 1, index from 0) in the text area.
QPoint charPoint(CSTTextEdit* edit, int line, int index)
{
    const long pos = edit->positionFromLineIndex(line - 1, index);
    const int x = int(edit->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, pos));
    const int y = int(edit->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0, pos));
    const int h = int(edit->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, line - 1));
    return QPoint(x + 3, y + h / 2);
}

}  // namespace

TEST(NamePathAt, TakesTheWholePathAroundTheCharacter)
{
    struct Case {
        const char* line;
        int index;
        const char* path;
    };
    const Case cases[] = {
        {"x := pt.y + 1;", 7, "pt.y"},   {"x := pt.y + 1;", 0, "x"},     {"IF fb1.OUT THEN", 4, "fb1.OUT"},
        {"a := arr[2].x;", 10, "arr[2].x"}, {"y := MAIN.x;", 6, "MAIN.x"}, {"x := 1 + 2;", 5, ""},
        {"pt.", 2, "pt"},                 {"", 0, ""},                   {"x := pt.y", 99, "pt.y"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CSTEditorWin::NamePathAt(QString::fromUtf8(c.line), c.index), QString::fromUtf8(c.path))
            << c.line << " @" << c.index;
}

// Typing "pt." opens the members of the structure; Down and Return write
// the second member after the "."; a letter typed into the list goes on in
// the text.
TEST_F(TextEditTest, DotOpensTheMemberListAndAChoiceIsWritten)
{
    main->setSTCode(QString());
    CSTEditorWin win(main);
    win.resize(700, 420);
    win.show();
    QApplication::setActiveWindow(&win);
    CSTTextEdit* edit = win.getSTWin();
    edit->setFocus();
    QApplication::processEvents();

    QTest::keyClicks(edit, QStringLiteral("x := pt."));
    CInputAssistant* assistant = win.inputAssistant();
    ASSERT_TRUE(assistant->isListVisible());
    EXPECT_EQ(assistant->offeredNames(), (QStringList{QStringLiteral("x"), QStringLiteral("y")}));
    EXPECT_FALSE(vp::test::saveScreenshot(&win, QStringLiteral("iectextedit_CSTEditorWin_memberList")).isEmpty());
    CMemberListCtrl* list = assistant->GetMemberList();
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_FALSE(assistant->isListVisible());
    EXPECT_EQ(edit->text(), QStringLiteral("x := pt.y"));
    EXPECT_EQ(main->getSTCode(), QStringLiteral("x := pt.y"));

    // The members of a block instance; typing on hands the letter back.
    QTest::keyClicks(edit, QStringLiteral(";"));
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClicks(edit, QStringLiteral("fb1."));
    ASSERT_TRUE(assistant->isListVisible());
    EXPECT_EQ(assistant->offeredNames(), (QStringList{QStringLiteral("IN"), QStringLiteral("OUT")}));
    QTest::keyClicks(assistant->GetMemberList(), QStringLiteral("I"));
    EXPECT_FALSE(assistant->isListVisible());
    EXPECT_EQ(edit->text(), QStringLiteral("x := pt.y;\nfb1.I"));
    // Nothing to offer after a variable without members.
    QTest::keyClicks(edit, QStringLiteral("N := x."));
    EXPECT_FALSE(assistant->isListVisible());
    // No list in a read-only editor.
    win.setEdited(false);
    EXPECT_FALSE(win.OpenMemberList());
}

// F2 offers the names of the POU for the name at the cursor; the chosen
// one replaces it, a cancel changes nothing.
TEST_F(TextEditTest, F2ReplacesTheNameAtTheCursorByTheChosenOne)
{
    main->setSTCode(QStringLiteral("x := pt.x + 1;"));
    CSTEditorWin win(main);
    win.resize(700, 420);
    win.show();
    CSTEditorWin* w = &win;
    CSTTextEdit* edit = win.getSTWin();
    edit->setFocus();
    edit->setCursorPosition(0, 6);
    ScriptedUiHost ui;
    ui.expectDialog(QStringLiteral("CHelpManager"), [](QDialog* d) {
        auto* help = static_cast<CHelpManager*>(d);
        EXPECT_EQ(help->nameEdit()->text(), QStringLiteral("pt.x"));
        EXPECT_FALSE(vp::test::saveScreenshot(d, QStringLiteral("iectextedit_CHelpManager")).isEmpty());
        help->nameEdit()->setText(QStringLiteral("Other.a"));
        help->okButton()->click();
        return int(QDialog::Rejected);
    });
    QTest::keyClick(edit, Qt::Key_F2);
    EXPECT_EQ(edit->text(), QStringLiteral("x := Other.a + 1;"));
    ui.expectDialog(QStringLiteral("CHelpManager"), [](QDialog* d) {
        static_cast<CHelpManager*>(d)->cancelButton()->click();
        return int(QDialog::Rejected);
    });
    edit->setCursorPosition(0, 0);
    QTest::keyClick(edit, Qt::Key_F2);
    EXPECT_EQ(edit->text(), QStringLiteral("x := Other.a + 1;"));
    EXPECT_EQ(ui.pending(), 0);

    // The input-assist command (20900) follows the editor's writability.
    QAction assist(nullptr);
    for (const bool edited : {true, false}) {
        w->setEdited(edited);
        w->updateEditMenuByActionId(vp::EditAction::InputAssist, &assist);
        EXPECT_EQ(assist.isEnabled(), edited);
    }
}

// Online, a double click on a variable opens the write dialog; with a
// read-only login it says "权限不足！" and opens nothing.
TEST_F(TextEditTest, OnlineDoubleClickOpensTheWriteDialogUnlessReadOnly)
{
    main->setSTCode(QStringLiteral("x := y + 1;\npt.x := x;\nfb1(IN := y);"));
    CSTEditorWin win(main);
    win.resize(700, 420);
    win.show();
    ASSERT_NO_FATAL_FAILURE(goOnline());
    CAppGlobalFunc::SetOnlineProjectFlag(1);
    win.refreshMenuState();
    CSTTextEdit* edit = win.getSTWin();
    QApplication::processEvents();
    struct Case {
        int access;
        int line, index;
        const char* name;  // the dialog's variable, "" for the refusal
    };
    for (const Case& c : {Case{1, 1, 0, ""}, Case{6, 1, 0, "x"}, Case{6, 2, 3, "pt.x"}}) {
        SCOPED_TRACE(c.name);
        CAppGlobalFunc::setOnlineAccess(c.access);
        ScriptedUiHost ui;
        if (*c.name) {
            ui.expectDialog(QStringLiteral("CDlgWriteVar"), [&](QDialog* d) {
                auto* dialog = static_cast<CDlgWriteVar*>(d);
                EXPECT_EQ(dialog->fullName(), QString::fromUtf8(c.name));
                dialog->closeButton()->click();
                return int(QDialog::Rejected);
            });
        } else {
            ui.expectMessage(QStringLiteral("权限不足！"), vp::ui::Ok);
        }
        QTest::mouseDClick(edit->viewport(), Qt::LeftButton, Qt::NoModifier, charPoint(edit, c.line, c.index));
        EXPECT_EQ(ui.pending(), 0);
    }
    // A block instance opens its detail view (no dialog of the seam).
    ScriptedUiHost ui;
    QTest::mouseDClick(edit->viewport(), Qt::LeftButton, Qt::NoModifier, charPoint(edit, 3, 1));
    ASSERT_EQ(CDlgVarDetail::OpenDialogs().size(), 1);
    EXPECT_EQ(CDlgVarDetail::OpenDialogs().first()->GetWndName(), QStringLiteral("Main.fb1"));
    CDlgVarDetail::OpenDialogs().first()->close();
    QApplication::processEvents();
    // A function's own variable: nothing to write (no prompt at all).
    fun->setSTCode(QStringLiteral("f := v + 1;"));
    CSTEditorWin funWin(fun);
    funWin.show();
    funWin.WriteVariable(QStringLiteral("v"));
    EXPECT_TRUE(ui.records().isEmpty());
    CAppGlobalFunc::setOnlineAccess(0);
}
