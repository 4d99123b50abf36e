// The write dialog and the ST editor's double click against the real
// SoftPlcHost on 127.0.0.1: a project of ST POUs compiled, downloaded and
// online through the online container over the real link; values written
// and forced through CDlgWriteVar are read back from the simulator.

#include "StOnlineFixture.h"

#include <iectextedit/CSTEditorWin.h>
#include <iectextedit/CSTTextEdit.h>

#include <sharedinfo/CDlgWriteVar.h>
#include <testsupport/ScriptedUiHost.h>
#include <testsupport/Screenshot.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>

namespace {

using namespace sttest;
using vp::test::ScriptedUiHost;

// N is left to the user, F is set by the program every cycle (a write is
// overwritten at once, a force holds), C counts.
const Project kProject{"VAR_GLOBAL N : INT; F : INT; B : BOOL; C : DINT; END_VAR",
                       {{"PROGRAM MAIN", "F := 5;\nC := C + 1;\nIF B THEN\n    N := N;\nEND_IF;"}}};

// Runs the dialog of a variable as a user does: value entered, one button.
void runDialog(CBaseDB* var, const QString& value, int button)
{
    ScriptedUiHost ui;
    ui.expectDialog(QStringLiteral("CDlgWriteVar"), [&](QDialog* d) {
        auto* w = static_cast<CDlgWriteVar*>(d);
        w->setValue(value);
        QPushButton* buttons[] = {w->writeButton(), w->forceButton(), w->releaseButton()};
        buttons[button]->click();
        EXPECT_FALSE(w->isVisible()) << "the request was refused";
        return int(QDialog::Rejected);
    });
    CDlgWriteVar dialog(var);
    EXPECT_EQ(vp::ui::host().exec(&dialog), int(QDialog::Accepted));
    EXPECT_EQ(ui.pending(), 0);
}

class OnlineWrite : public StOnline {};

TEST_F(OnlineWrite, WriteAndForceThroughTheDialogReadBackFromTheSimulator)
{
    ASSERT_NO_FATAL_FAILURE(define(kProject));
    // Marked forcible: the compile guards F's assignment with its force mark.
    var(QStringLiteral("F"))->SetNeedForce(true);
    ASSERT_TRUE(compile()) << errors.join('\n').toStdString();
    watch({QStringLiteral("N"), QStringLiteral("F"), QStringLiteral("B"), QStringLiteral("C")});
    ASSERT_NO_FATAL_FAILURE(simulateMemoryDownload());
    ASSERT_TRUE(c->RunController());
    ASSERT_TRUE(waitFor([&] { return value(QStringLiteral("F")) == QLatin1String("5"); }, 3000));

    // Written once: N and B keep what was written.
    runDialog(var(QStringLiteral("N")), QStringLiteral("42"), 0);
    runDialog(var(QStringLiteral("B")), QStringLiteral("TRUE"), 0);
    EXPECT_TRUE(waitFor([&] { return value(QStringLiteral("N")) == QLatin1String("42"); }, 3000))
        << value(QStringLiteral("N")).toStdString();
    EXPECT_EQ(value(QStringLiteral("B")), QStringLiteral("TRUE"));

    // Forced: F holds 77 although the program sets 5 every cycle ...
    runDialog(var(QStringLiteral("F")), QStringLiteral("77"), 1);
    EXPECT_TRUE(waitFor([&] { return value(QStringLiteral("F")) == QLatin1String("77"); }, 3000));
    const qint64 before = number(QStringLiteral("C"));
    EXPECT_TRUE(waitFor([&] { return number(QStringLiteral("C")) > before + 5; }, 3000));
    EXPECT_EQ(value(QStringLiteral("F")), QStringLiteral("77"));
    EXPECT_TRUE(c->ForcedVarNames().join(QLatin1Char(',')).contains(QLatin1String("F"), Qt::CaseInsensitive));
    // ... until it is released.
    runDialog(var(QStringLiteral("F")), QString(), 2);
    EXPECT_TRUE(waitFor([&] { return value(QStringLiteral("F")) == QLatin1String("5"); }, 3000));

    // A read-only login writes nothing.
    CAppGlobalFunc::setOnlineAccess(1);
    {
        ScriptedUiHost ui;
        ui.expectDialog(QStringLiteral("CDlgWriteVar"), [](QDialog* d) {
            auto* w = static_cast<CDlgWriteVar*>(d);
            w->setValue(QStringLiteral("-1"));
            w->writeButton()->click();
            w->closeButton()->click();
            return int(QDialog::Rejected);
        });
        ui.expectMessage(QStringLiteral("权限不足！"), vp::ui::Ok);
        CDlgWriteVar dialog(var(QStringLiteral("N")));
        EXPECT_EQ(vp::ui::host().exec(&dialog), int(QDialog::Rejected));
    }
    CAppGlobalFunc::setOnlineAccess(6);
    EXPECT_EQ(value(QStringLiteral("N")), QStringLiteral("42"));
}

// The ST editor online: a double click on N in the text opens the write
// dialog for N; the value written is read back and shown at the line's end.
TEST_F(OnlineWrite, DoubleClickInTheStEditorWritesTheVariable)
{
    ASSERT_NO_FATAL_FAILURE(build(kProject));
    watch({QStringLiteral("N")});
    ASSERT_NO_FATAL_FAILURE(simulateMemoryDownload());
    ASSERT_TRUE(c->RunController());
    CPOU* main = st()->POUs().Lookup(QStringLiteral("MAIN"));
    ASSERT_NE(main, nullptr);
    CSTEditorWin win(main);
    win.resize(760, 420);
    win.show();
    win.refreshMenuState();
    win.showRTValueField(true);
    CSTTextEdit* edit = win.getSTWin();
    QApplication::processEvents();
    ASSERT_TRUE(edit->isReadOnly());

    // "    N := N;" is line 4: the N at index 4.
    const long pos = edit->positionFromLineIndex(3, 4);
    const QPoint at(int(edit->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, pos)) + 3,
                    int(edit->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0, pos)) +
                        int(edit->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 3)) / 2);
    ScriptedUiHost ui;
    ui.expectDialog(QStringLiteral("CDlgWriteVar"), [](QDialog* d) {
        auto* w = static_cast<CDlgWriteVar*>(d);
        EXPECT_EQ(w->fullName(), QStringLiteral("N"));
        w->setValue(QStringLiteral("1234"));
        EXPECT_FALSE(vp::test::saveScreenshot(d, QStringLiteral("iectextedit_CDlgWriteVar_online")).isEmpty());
        w->writeButton()->click();
        return int(QDialog::Rejected);
    });
    QTest::mouseDClick(edit->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(ui.pending(), 0);
    EXPECT_TRUE(waitFor([&] { return value(QStringLiteral("N")) == QLatin1String("1234"); }, 3000));
    // The editor shows the value read back at the end of the line.
    ASSERT_TRUE(waitFor(
        [&] {
            c->RefreshOnlineValues();
            win.refreshRTValue();
            return edit->lineValues().value(4).contains(QLatin1String("N=1234"));
        },
        3000))
        << edit->lineValues().value(4).toStdString();
    EXPECT_FALSE(vp::test::saveScreenshot(&win, QStringLiteral("iectextedit_CSTEditorWin_online")).isEmpty());
    win.showRTValueField(false);
}

}  // namespace
