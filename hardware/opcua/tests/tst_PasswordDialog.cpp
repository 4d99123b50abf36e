// The user password dialog: its rows and titles per mode, the checks in
// their order, the password rule (Unicode properties), the empty export
// password, cancelling, and a screenshot per mode.
#include "DialogTestSupport.h"

#include <testsupport/Screenshot.h>

#include <QLabel>
#include <QTest>

using namespace vp::test;

namespace {

// Runs CCreateUserPasswordDlg in modes 23, 11, 66 and 96 against a scripted host that takes the
// user's place. A test queues on ui what should happen, then calls exec(), during which the queued
// handler fills fields or presses a button. Afterwards it reads the result, the dialog's getters
// and the host's records. A pending count of 0 shows that the expected dialogs and boxes really
// appeared. The last test calls the static password rule directly and needs no dialog.
struct PasswordDialog : ::testing::Test {
    ScriptedUiHost ui;
};

// A refused row normally breaks one check and passes the others, so its warning tells which check
// fired. The exception is abc against abd: both would also fail the rule, and the mismatch text
// proves that the comparison runs first.
TEST_F(PasswordDialog, ChecksInTheirOrder)
{
    const QString good = QStringLiteral("Ab1!xy");
    struct Row {
        const char* what;
        // Selects the checks: 23 looks at the name and the password, 11 leaves the name alone, 66
        // wants a matching non-empty password but applies no rule, and 96 takes even an empty one
        // and ignores the confirmation.
        int mode;
        QString name, password, confirmation;
        QString warning;  // empty: accepted
    } rows[] = {
        {"duplicate in another case", 23, QStringLiteral("admin"), good, good, QStringLiteral("用户名重复！")},
        {"not a duplicate", 23, QStringLiteral("Admin2"), good, good, {}},
        {"empty name", 23, QString(), good, good, QStringLiteral("用户名不能为空！")},
        {"blank name", 23, QStringLiteral("   "), good, good, QStringLiteral("用户名不能为空！")},
        {"mismatch", 23, QStringLiteral("u1"), good, QStringLiteral("Ab1!xz"), QStringLiteral("两次输入的密码不一致！")},
        {"mismatch before the rule", 23, QStringLiteral("u1"), QStringLiteral("abc"), QStringLiteral("abd"),
         QStringLiteral("两次输入的密码不一致！")},
        {"six with all four kinds", 23, QStringLiteral("u1"), QStringLiteral("aB3-zz"), QStringLiteral("aB3-zz"), {}},
        {"no upper case", 23, QStringLiteral("u1"), QStringLiteral("ab1!xy"), QStringLiteral("ab1!xy"),
         QStringLiteral("密码复杂度不够！")},
        {"no lower case", 23, QStringLiteral("u1"), QStringLiteral("AB1!XY"), QStringLiteral("AB1!XY"),
         QStringLiteral("密码复杂度不够！")},
        {"no digit", 23, QStringLiteral("u1"), QStringLiteral("Abc!xy"), QStringLiteral("Abc!xy"),
         QStringLiteral("密码复杂度不够！")},
        {"no other character", 23, QStringLiteral("u1"), QStringLiteral("Ab1xyz"), QStringLiteral("Ab1xyz"),
         QStringLiteral("密码复杂度不够！")},
        {"five characters", 23, QStringLiteral("u1"), QStringLiteral("Ab1!x"), QStringLiteral("Ab1!x"),
         QStringLiteral("密码复杂度不够！")},
        {"a Chinese character as the fourth kind", 23, QStringLiteral("u1"), QStringLiteral("Ab1中xy"),
         QStringLiteral("Ab1中xy"), {}},
        {"change password", 11, QString(), good, good, {}},
        {"change password, weak", 11, QString(), QStringLiteral("abcdef"), QStringLiteral("abcdef"),
         QStringLiteral("密码复杂度不够！")},
        {"export: empty password refused", 66, QString(), QString(), QString(), QStringLiteral("密码不能为空！")},
        {"export: mismatch", 66, QString(), QStringLiteral("a"), QStringLiteral("b"),
         QStringLiteral("两次输入的密码不一致！")},
        {"export: no rule", 66, QString(), QStringLiteral("x"), QStringLiteral("x"), {}},
        {"import: empty password", 96, QString(), QString(), QString(), {}},
        {"import: any password", 96, QString(), QStringLiteral("weak"), QString(), {}},
    };
    for (const Row& row : rows) {
        // Clears the script and the records of the previous row, so that the counts and the index
        // used below belong to this row alone.
        ui.reset();
        CCreateUserPasswordDlg dialog(nullptr, row.mode);
        // The comparison ignores case: admin collides with ADMIN, while Admin2 passes. In mode 11
        // the name Op1 equals the entry OP1 apart from case and is still accepted.
        dialog.setUserList({QStringLiteral("ADMIN"), QStringLiteral("OP1")});
        if (row.mode == 11)
            dialog.setUserName(QStringLiteral("Op1"));
        // Must be queued before exec(), which does not return until the dialog has ended.
        answerPassword(ui, row.name, row.password, row.confirmation);
        if (!row.warning.isEmpty())
            ui.expectMessage(row.warning, vp::ui::Ok);
        const int result = dialog.exec();
        EXPECT_EQ(ui.pending(), 0) << row.what;
        // An accepted row hands out exactly what was typed. A refused one returns 0 and leaves the
        // password getter empty, so a caller cannot pick up a rejected password.
        if (row.warning.isEmpty()) {
            EXPECT_EQ(result, 1) << row.what;
            EXPECT_EQ(dialog.password(), row.password) << row.what;
            if (row.mode == 23)
                EXPECT_EQ(dialog.userName(), row.name) << row.what;
            if (row.mode == 11)
                EXPECT_EQ(dialog.userName(), QStringLiteral("Op1")) << row.what;
        } else {
            EXPECT_EQ(result, 0) << row.what;
            EXPECT_TRUE(dialog.password().isEmpty()) << row.what;
            // Guards the at(1) below: the first record is the dialog itself, the second its
            // warning box.
            ASSERT_GE(ui.records().size(), 2) << row.what;
            EXPECT_EQ(ui.records().at(1).title, QStringLiteral("警告")) << row.what;
        }
    }
}

TEST_F(PasswordDialog, RowsAndTitlesByMode)
{
    struct Row {
        int mode;
        QString title;
        bool name, confirmation, rule;
        // Old y minus new y, so a positive number means up: in mode 66 the row moves by 20 because
        // the name row above it is hidden.
        int passwordShift;  // pixels the password row moved up
        const char* shot;
    } rows[] = {
        {23, QStringLiteral("添加用户"), true, true, true, 0, "password_dialog_23_add_user"},
        {11, QStringLiteral("修改密码"), true, true, true, 0, "password_dialog_11_change"},
        {66, QStringLiteral("设置密码"), false, true, false, 20, "password_dialog_66_export"},
        {96, QStringLiteral("输入密码"), false, false, false, 0, "password_dialog_96_import"},
    };
    for (const Row& row : rows) {
        CCreateUserPasswordDlg dialog(nullptr, row.mode);
        dialog.setUserName(QStringLiteral("Op1"));
        // Taken before exec(), since the shift is measured between the constructed dialog and the
        // one on show.
        const int before = dialog.passwordEdit()->y();
        const int labelBefore = dialog.passwordLabel()->y();
        // Capturing by reference is fine here, because the handler runs inside exec() below, while
        // row, before and labelBefore still exist.
        ui.expectDialog(QStringLiteral("CCreateUserPasswordDlg"), [&](QDialog* d) {
            auto* dlg = static_cast<CCreateUserPasswordDlg*>(d);
            EXPECT_EQ(dlg->windowTitle(), row.title);
            // isHidden() reports only the widget's own hidden flag. isVisible() would also depend
            // on whether the parent window is shown.
            EXPECT_EQ(!dlg->userNameEdit()->isHidden(), row.name) << row.mode;
            EXPECT_EQ(!dlg->userNameLabel()->isHidden(), row.name) << row.mode;
            EXPECT_EQ(!dlg->confirmEdit()->isHidden(), row.confirmation) << row.mode;
            EXPECT_EQ(!dlg->ruleLabel()->isHidden(), row.rule) << row.mode;
            EXPECT_EQ(before - dlg->passwordEdit()->y(), row.passwordShift) << row.mode;
            EXPECT_EQ(labelBefore - dlg->passwordLabel()->y(), row.passwordShift) << row.mode;
            // Changing a password shows whose it is but does not let the name be edited, so in
            // mode 11 the field is visible and disabled.
            EXPECT_EQ(dlg->userNameEdit()->isEnabled(), row.mode != 11) << row.mode;
            EXPECT_EQ(dlg->passwordEdit()->echoMode(), QLineEdit::Password);
            EXPECT_EQ(dlg->confirmEdit()->echoMode(), QLineEdit::Password);
            // Gives the screenshot some text to mask.
            dlg->passwordEdit()->setText(QStringLiteral("Ab1!xy"));
            EXPECT_FALSE(saveScreenshot(dlg, QString::fromLatin1(row.shot)).isEmpty());
            return int(QDialog::Rejected);
        });
        EXPECT_EQ(dialog.exec(), 0);
        if (row.mode == 11)
            EXPECT_EQ(dialog.userNameEdit()->text(), QStringLiteral("Op1"));
    }
    EXPECT_EQ(ui.pending(), 0);
}

TEST_F(PasswordDialog, FieldsTakeWhatTheyShould)
{
    CCreateUserPasswordDlg dialog(nullptr, 23);
    EXPECT_EQ(dialog.size(), QSize(291, 183));
    EXPECT_EQ(dialog.ruleLabel()->text(), QStringLiteral("密码规则：长度6~32字符，必须包含大小写字母、数字和特殊字符。"));
    EXPECT_EQ(dialog.ruleLabel()->font().family(), QStringLiteral("Arial"));
    // The limit of 32 matches the upper bound in the rule text. Input methods are switched off, so
    // no composed text reaches these fields.
    for (QLineEdit* edit : {dialog.userNameEdit(), dialog.passwordEdit(), dialog.confirmEdit()}) {
        EXPECT_EQ(edit->maxLength(), 32);
        EXPECT_FALSE(edit->testAttribute(Qt::WA_InputMethodEnabled));
    }
    // Typed: the name is an identifier, at most 32 characters.
    QTest::keyClicks(dialog.userNameEdit(), QStringLiteral("1a b-c_2"));
    // Key events pass through the field's input filter one by one: the leading 1, the blank and
    // the hyphen are dropped, while the 2 at the end stays because digits are allowed after the
    // first character.
    EXPECT_EQ(dialog.userNameEdit()->text(), QStringLiteral("abc_2"));
    dialog.userNameEdit()->clear();
    // Types 40 characters to see the field stop at 32.
    QTest::keyClicks(dialog.userNameEdit(), QString(40, QLatin1Char('x')));
    EXPECT_EQ(dialog.userNameEdit()->text().size(), 32);
    // Tab order: name, password, confirmation, OK, Cancel.
    const auto next = [](QWidget* w) {
        // The focus chain is circular and also holds widgets that Tab skips, such as labels, so
        // the loop walks on until one accepts tab focus.
        do
            w = w->nextInFocusChain();
        while (!(w->focusPolicy() & Qt::TabFocus));
        return w;
    };
    EXPECT_EQ(next(dialog.userNameEdit()), dialog.passwordEdit());
    EXPECT_EQ(next(dialog.passwordEdit()), dialog.confirmEdit());
    EXPECT_EQ(next(dialog.confirmEdit()), dialog.okButton());
    EXPECT_EQ(next(dialog.okButton()), dialog.cancelButton());
}

TEST_F(PasswordDialog, CancelAndCloseAnswerNothing)
{
    {
        CCreateUserPasswordDlg dialog(nullptr, 23);
        // The three fields hold values that OK would accept, so only the Cancel click can be the
        // reason for the empty getters.
        ui.expectDialog(QStringLiteral("CCreateUserPasswordDlg"), [](QDialog* d) {
            auto* dlg = static_cast<CCreateUserPasswordDlg*>(d);
            dlg->userNameEdit()->setText(QStringLiteral("u1"));
            dlg->passwordEdit()->setText(QStringLiteral("Ab1!xy"));
            dlg->confirmEdit()->setText(QStringLiteral("Ab1!xy"));
            dlg->cancelButton()->click();
            // Deliberately the opposite of what the test expects: the dialog's own rejection must
            // win over the handler's return value.
            return int(QDialog::Accepted);
        });
        EXPECT_EQ(dialog.exec(), 0);
        EXPECT_TRUE(dialog.userName().isEmpty());
        EXPECT_TRUE(dialog.password().isEmpty());
    }
    {
        CCreateUserPasswordDlg dialog(nullptr, 96);
        ui.expectDialog(QStringLiteral("CCreateUserPasswordDlg"), [](QDialog* d) {
            // In mode 96 any password is accepted, so closing the window is the only thing that
            // can discard this one.
            static_cast<CCreateUserPasswordDlg*>(d)->passwordEdit()->setText(QStringLiteral("x"));
            d->close();
            return int(QDialog::Accepted);
        });
        EXPECT_EQ(dialog.exec(), 0);
        EXPECT_TRUE(dialog.password().isEmpty());
    }
    EXPECT_EQ(ui.pending(), 0);
}

// The rule needs at least six characters with an upper-case letter, a lower-case letter, a digit
// and something that is none of these, each judged by Unicode category instead of ASCII range.
TEST(PasswordRule, UnicodeKinds)
{
    EXPECT_TRUE(CCreateUserPasswordDlg::passesRule(QStringLiteral("Ab1!xy")));
    EXPECT_TRUE(CCreateUserPasswordDlg::passesRule(QStringLiteral("Ab1中xy")));
    EXPECT_TRUE(CCreateUserPasswordDlg::passesRule(QStringLiteral("Ab١ #xy")));  // an Arabic-Indic digit
    // Six characters, but Ä counts as the upper-case letter and not as the special character, so
    // the fourth kind is missing.
    EXPECT_FALSE(CCreateUserPasswordDlg::passesRule(QStringLiteral("Äb1xyz")));  // letters and a digit only
    // Ä is the only upper-case letter here and the blank the only special character, so both must
    // count for the text to pass.
    EXPECT_TRUE(CCreateUserPasswordDlg::passesRule(QStringLiteral("Äö1 xy")));
    EXPECT_FALSE(CCreateUserPasswordDlg::passesRule(QString()));
}

}  // namespace
