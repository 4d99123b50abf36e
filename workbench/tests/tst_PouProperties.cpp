// Program order in tasks, new folders, POU properties and passwords (the
// POU's and the project's) through the tree and the password dialog.

#include "CEditorMainWin.h"
#include "TreeCommandsFixture.h"
#include "dialogs/DlgSetEncrypt.h"
#include "projecttree/CProMgrDockWin.h"
#include "projecttree/CProMgrTreeView.h"
#include "projecttree/ProTreeItems.h"

#include <base/Local8.h>
#include <corefunc/CoreFunc.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CPOU.h>
#include <projdata/CStation.h>

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

using tctest::Bench;
using tctest::child;

namespace {

// Runs the password through the same CoreFunc hash that the tests expect the application to store,
// so stored digests can be compared byte for byte and no plain text needs to be kept anywhere.
QByteArray digestOf(const QString& password)
{
    unsigned char out[16] = {};
    // The hash works on local 8-bit bytes, not on QChars, so a Chinese character counts as more
    // than one unit here, as it does for the length rule of the dialog.
    const QByteArray bytes = vp::local8::encode(password);
    CoreFunc::GetPassword128(bytes.constData(), bytes.size(), out);
    // The explicit length copies all 16 bytes; without it the QByteArray would end at the first
    // zero byte the digest happens to contain.
    return QByteArray(reinterpret_cast<const char*>(out), 16);
}

// Types the three fields of the password dialog and presses OK.
vp::test::ScriptedUiHost::DialogHandler passwords(const QString& old, const QString& fresh, const QString& confirm)
{
    // Captures by value, because the handler usually runs later, when a command opens the dialog,
    // and the argument strings of passwords() are gone by then.
    return [=](QDialog* d) {
        auto* dialog = qobject_cast<DlgSetEncrypt*>(d);
        // The old field is enabled only while a password is set, so callers setting a first
        // password can pass an empty old value and the field is left alone.
        if (dialog->OldEdit()->isEnabled())
            dialog->OldEdit()->setText(old);
        dialog->NewEdit()->setText(fresh);
        dialog->ConfirmEdit()->setText(confirm);
        dialog->OkButton()->click();
        // Hands back the dialog's own result rather than a fixed Accepted: if the OK click was
        // refused the dialog never finished, and the result stays Rejected.
        return dialog->result();
    };
}

QString iconOf(const QModelIndex& index)
{
    return index.data(vp::ItemRole::TreeIconPath).toString();
}

}  // namespace

TEST(ProgramOrder, ProgramsMoveUpAndDownInTheirTaskAndTheTree)
{
    // HIDDEN1 stands first in the task's list but gets no row in the tree, so row and list
    // positions differ by one: MAIN is row 0 but list entry 1. A move that used the row number as
    // list index would swap the wrong programs.
    Bench t([](vp::test::ProjectBuilder& b) {
        b.pou(QStringLiteral("PROGRAM P3"), QString(), vp::PouLang::ST)
            .task(QStringLiteral("T3"), 0, 10000,
                  {QStringLiteral("HIDDEN1"), QStringLiteral("MAIN"), QStringLiteral("SEQ"), QStringLiteral("P3")});
    });
    CTask* t3 = t.b.station()->Tasks().GetCurrentTask(QStringLiteral("T3"));
    QSignalSpy modified(t.dock, &CProMgrDockWin::sendProjectModified);
    // Joins the model's list and the tree's rows into one string around '|', so a single
    // comparison catches a move that reached one of the two but not the other.
    auto order = [&] { return t3->GetPouList().join(QLatin1Char(',')) + QLatin1Char('|') + t.rows(QStringLiteral("T3")).join(QLatin1Char(',')); };
    ASSERT_EQ(order(), QStringLiteral("HIDDEN1,MAIN,SEQ,P3|MAIN(PRG),SEQ(PRG),P3(PRG)"));

    // The cases run one after another on the same bench, so "after" is the running state, not the
    // result of the step on the starting order. Inserting or reordering cases changes what the
    // later ones must expect.
    struct Case {
        const char* item;
        int step;
        bool idle;
        const char* after;
    };
    // MAIN must not move up although HIDDEN1 precedes it in the list. The fourth case swaps SEQ
    // with P3, giving HIDDEN1,MAIN,P3,SEQ; the fifth starts from there and takes P3 over MAIN,
    // giving HIDDEN1,P3,MAIN,SEQ.
    const Case cases[] = {
        {"T3/MAIN", -1, true, "HIDDEN1,MAIN,SEQ,P3|MAIN(PRG),SEQ(PRG),P3(PRG)"},  // first up: nothing
        {"T3/P3", +1, true, "HIDDEN1,MAIN,SEQ,P3|MAIN(PRG),SEQ(PRG),P3(PRG)"},    // last down: nothing
        {"T3/SEQ", +1, false, "HIDDEN1,MAIN,SEQ,P3|MAIN(PRG),SEQ(PRG),P3(PRG)"},  // online busy: nothing
        {"T3/SEQ", +1, true, "HIDDEN1,MAIN,P3,SEQ|MAIN(PRG),P3(PRG),SEQ(PRG)"},
        {"T3/P3", -1, true, "HIDDEN1,P3,MAIN,SEQ|P3(PRG),MAIN(PRG),SEQ(PRG)"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(t.select(QLatin1String(c.item))) << c.item;
        CAppGlobalFunc::SetOnLineIdleFlag(c.idle ? 1 : 0);
        if (c.step < 0)
            t.dock->doUpPou();
        else
            t.dock->doDownPou();
        // The idle flag is global, so it goes back to 1 right after the move; otherwise the busy
        // case would block the moves of the cases and tests after it.
        CAppGlobalFunc::SetOnLineIdleFlag(1);
        EXPECT_EQ(order(), QLatin1String(c.after)) << c.item << c.step;
    }
    // Two of the five cases move something, so two signals are due; a blocked move must not mark
    // the project as modified.
    EXPECT_EQ(modified.size(), 2);
    // The SFC program's action moved with its entry.
    EXPECT_EQ(t.rows(QStringLiteral("T3/SEQ")), QStringList{QStringLiteral("Act1(ACTION)")});

    EXPECT_EQ(t.savedDifference(), QString());
}

TEST(NewFolder, FoldersGetTheirPathAndAreFoundByIt)
{
    Bench t;
    CStation* s = t.b.station();
    // The separator inside a path is the two characters backslash and slash, as the C++ escapes
    // spell it. A built-in branch is found by its bare name, while a folder is found by its whole
    // path in upper case.
    struct Case {
        const char* where;
        const char* name;
        const char* path;
        const char* father;  // the key of the father node
    };
    for (const Case c : {Case{"功能块", "Valves", "\\/功能块\\/Valves", "功能块"},
                         Case{"Motors", "Inner", "\\/功能块\\/Motors\\/Inner", "\\/功能块\\/MOTORS"},
                         Case{"程序块", "Lines", "\\/程序块\\/Lines", "程序块"}}) {
        ASSERT_TRUE(t.select(QString::fromUtf8(c.where)));
        // Cleared in each round, so the check for 1 at the end proves that creating this folder
        // set it, not the one before.
        CAppGlobalFunc::SetModifiedProjectFlag(0);
        // Capturing c by reference is sound here because the handler runs inside doNewFolder(),
        // within the same round of the loop. It must be registered before the command, which does
        // not return until the dialog has been answered.
        t.ui.expectDialog(QStringLiteral("CDlgNewFolder"), [&c](QDialog* d) {
            auto* name = child<QLineEdit>(d, "folderName");
            // A name used below the place is refused.
            pttest::typeInto(name, QStringLiteral("pumps"));
            // Takes the first push button found below the dialog, so this relies on OK being
            // created before the other buttons.
            auto* ok = d->findChildren<QPushButton*>().value(0);
            EXPECT_FALSE(ok->isEnabled());
            pttest::typeInto(name, QLatin1String(c.name));
            EXPECT_TRUE(ok->isEnabled());
            ok->click();
            return QDialog::Accepted;
        });
        t.dock->doNewFolder();
        const QString path = QString::fromUtf8(c.path);
        // Lookup goes by the upper-case path, but the node keeps the path as it was typed: Valves
        // is found under VALVES and still reports Valves.
        CPOUTreeNode* node = s->FindPouTreeNode(path.toUpper());
        ASSERT_NE(node, nullptr) << c.name;
        EXPECT_EQ(node->GetType(), vp::TreeNodeType::Folder);
        EXPECT_EQ(node->GetNodePath(), path);
        EXPECT_EQ(node->GetFather(), s->FindPouTreeNode(QString::fromUtf8(c.father)));
        EXPECT_TRUE(s->FolderPathList().contains(path));
        // The new folder must also be the current item of the view, with its name as text and its
        // full path as data.
        EXPECT_EQ(t.view->currentIndex().data(Qt::DisplayRole).toString(), QLatin1String(c.name));
        EXPECT_EQ(t.view->currentIndex().data(vp::tree::DataRole).toString(), path);
        EXPECT_EQ(CAppGlobalFunc::GetModifiedProjectFlag(), 1);
    }
    EXPECT_EQ(t.savedDifference(), QString());
}

TEST(PouProperties, OnlyWhatTheProjectKindAllowsChanges)
{
    // Each case gets a bench of its own, so unlike the move cases these do not build on one
    // another.
    struct Case {
        bool library;
        const char* item;
        const char* returnType;  // null: as it was
        const char* alias;
        const char* comment;
        bool changed;
    };
    // F1 returns INT, so "int" is no change, while "DINT" is one even in a plain project. Alias
    // and comment count in a library alone: the same input for FB2 appears twice, once refused and
    // once taken.
    const Case cases[] = {
        {false, "F1", nullptr, "", "new comment", false},  // a function's comment: not in a project
        {false, "F1", "int", "", "", false},                // the same type in other letters
        {false, "F1", "DINT", "", "", true},
        {false, "MAIN", nullptr, "", "note", false},        // a program never
        {false, "FB2", nullptr, "Pump", "note", false},     // a function block's texts: not in a project
        {true, "FB2", nullptr, "Pump", "note", true},
        {true, "F1", nullptr, "Scale", "", true},
    };
    for (const Case& c : cases) {
        // The project type is global and a library case leaves it on Library, so it is set before
        // the bench is built. A library case then switches it over and rebuilds the tree for the
        // new kind.
        CAppGlobalFunc::SetProjectType(vp::ProjectType::Project);
        Bench t;
        if (c.library) {
            CAppGlobalFunc::SetProjectType(vp::ProjectType::Library);
            t.rebuild();
        }
        CPOU* pou = t.pou(QLatin1String(c.item));
        const QString returnBefore = pou->GetReturnTypeString();
        const quint32 version = pou->GetPOUTypeVersion();
        ASSERT_TRUE(t.select(QLatin1String(c.item)));
        // Both change marks are cleared after the selection and before the command, so whatever is
        // set afterwards comes from the property dialog.
        pou->SetPOUChanged(false);
        CAppGlobalFunc::SetModifiedProjectFlag(0);
        t.ui.expectDialog(QStringLiteral("CNewPouDlg"), [&c](QDialog* d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("程序单元属性"));
            // A null return type leaves the field as the dialog filled it. Alias and comment are
            // written in every case, so an empty string there clears the field.
            if (c.returnType)
                child<QLineEdit>(d, "returnType")->setText(QLatin1String(c.returnType));
            child<QLineEdit>(d, "aliseLine")->setText(QLatin1String(c.alias));
            child<QLineEdit>(d, "commentLine")->setText(QLatin1String(c.comment));
            child<QPushButton>(d, "okBtn")->click();
            return QDialog::Accepted;
        });
        t.dock->doShowPouProperty();
        EXPECT_EQ(pou->IsPOUChanged(), c.changed) << c.item << c.library;
        EXPECT_EQ(CAppGlobalFunc::GetModifiedProjectFlag(), c.changed ? 1 : 0) << c.item;
        EXPECT_EQ(t.cpl.compileFlags.contains(QLatin1String(c.item)), c.changed) << c.item;
        // An ignored change must leave the old values in place. The comment is compared only if
        // one was typed, because an empty one could equal the description the POU already has.
        if (!c.changed) {
            EXPECT_EQ(pou->GetReturnTypeString(), returnBefore);
            if (*c.comment)
                EXPECT_NE(pou->GetPOUDesc(), QLatin1String(c.comment)) << c.item;
            continue;
        }
        if (c.returnType)
            EXPECT_EQ(pou->GetReturnTypeString(), QLatin1String(c.returnType));
        if (c.library) {
            EXPECT_EQ(pou->GetPOUByName(), QLatin1String(c.alias));
            EXPECT_EQ(pou->GetPOUDesc(), QLatin1String(c.comment));
        }
        // A changed function must get a higher type version, here for the DINT case and the
        // library alias case. FB2 is left out, as it is no function.
        if (pou->GetPOUType() == vp::PouType::Function)
            EXPECT_GT(pou->GetPOUTypeVersion(), version);
    }
    // Puts the global project type back, since the last case leaves it on Library for the tests
    // that follow.
    CAppGlobalFunc::SetProjectType(vp::ProjectType::Project);
}

TEST(PouPasswords, TheLockShowsAtOnceAndAnActionGetsItsOwnPassword)
{
    Bench t;
    CPOU* fb2 = t.pou(QStringLiteral("FB2"));
    ASSERT_TRUE(t.select(QStringLiteral("FB2")));
    EXPECT_FALSE(iconOf(t.at(QStringLiteral("FB2"))).contains(QLatin1String("lock")));
    t.ui.expectDialog(QStringLiteral("DlgSetEncrypt"), [](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("POU权限设置"));
        EXPECT_FALSE(child<QLineEdit>(d, "line_edit_old_value")->isEnabled());
        tctest::shoot(d, "workbench_PouPasswordDialog");
        // passwords() only builds a handler; calling it at once with d lets this lambda check the
        // dialog first and then fill it in the usual way.
        return passwords(QString(), QStringLiteral("abc123"), QStringLiteral("abc123"))(d);
    });
    // The message box opens while doPouAuthSetting() is still running, so its answer has to be
    // scripted beforehand, like that of the dialog.
    t.ui.expectMessage(QStringLiteral("密码已更新！"), vp::ui::Ok);
    t.dock->doPouAuthSetting();
    EXPECT_EQ(fb2->GetPOURWEncrypt128(), digestOf(QStringLiteral("abc123")));
    EXPECT_TRUE(iconOf(t.at(QStringLiteral("FB2"))).contains(QLatin1String("lock")));

    // Cleared with the right old password and no new one.
    t.ui.expectDialog(QStringLiteral("DlgSetEncrypt"), passwords(QStringLiteral("abc123"), QString(), QString()));
    t.ui.expectMessage(QStringLiteral("密码已更新！"), vp::ui::Ok);
    t.dock->doPouAuthSetting();
    EXPECT_FALSE(fb2->hasRreadWritePasswd());
    EXPECT_FALSE(iconOf(t.at(QStringLiteral("FB2"))).contains(QLatin1String("lock")));

    // An action item: the action's own POU, not the SFC POU.
    CPOU* seq = t.pou(QStringLiteral("SEQ"));
    ASSERT_TRUE(t.select(QStringLiteral("SEQ/Act1")));
    t.ui.expectDialog(QStringLiteral("DlgSetEncrypt"), passwords(QString(), QStringLiteral("act123"), QStringLiteral("act123")));
    t.ui.expectMessage(QStringLiteral("密码已更新！"), vp::ui::Ok);
    t.dock->doPouAuthSetting();
    // Children are looked up by their full name in upper case. The chart itself must stay without
    // a password, or the command would have taken the parent of the selected item.
    EXPECT_TRUE(seq->GetChildPOUMap().Lookup(QStringLiteral("SEQ.ACT1"))->hasRreadWritePasswd());
    EXPECT_FALSE(seq->hasRreadWritePasswd());

    EXPECT_EQ(t.savedDifference(), QString());
}

TEST(PouPasswords, TheProjectPasswordComesFromTheProjectMenu)
{
    Bench t;
    QAction* command = t.action(31300);
    ASSERT_NE(command, nullptr);
    // Enabled by hand, so the trigger below does not depend on the state in which the bench left
    // the action.
    command->setEnabled(true);
    t.ui.expectDialog(QStringLiteral("DlgSetEncrypt"), [](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("工程权限设置"));
        EXPECT_EQ(d->size(), QSize(408, 194));
        return passwords(QString(), QStringLiteral("proj123"), QStringLiteral("proj123"))(d);
    });
    t.ui.expectMessage(QStringLiteral("密码已更新！"), vp::ui::Ok);
    command->trigger();
    // The project's digest is held globally by CAppGlobalFunc and not by a POU, which is why this
    // test needs no selection in the tree.
    EXPECT_EQ(CAppGlobalFunc::GetEncrypt128(), digestOf(QStringLiteral("proj123")));
    EXPECT_EQ(CAppGlobalFunc::GetModifiedProjectFlag(), 1);
    // Saved with the project.
    EXPECT_EQ(t.roundTrip(nullptr), QString());
    const QByteArray none(16, '\0');
    // The digest outlives the bench, so it is overwritten here; otherwise proj123 would still be
    // set for later tests.
    CAppGlobalFunc::SetEncrypt128(reinterpret_cast<const uchar*>(none.constData()), 16);
}

TEST(PasswordDialog, ChecksAndStoresAsTheRulesSay)
{
    // No bench is needed: the dialog works on a bare CPOU, and this host answers the message boxes
    // it raises.
    vp::test::ScriptedUiHost ui;
    const QString updated = QStringLiteral("密码已更新！");
    const QString wrongOld = QStringLiteral("读写旧密码输入错误！");
    const QString needOld = QStringLiteral("请输入工程现有读写密码！");
    const QString differ = QStringLiteral("两次输入的读写新密码不一致，请重新输入！");
    const QString length = QStringLiteral("输入的读写新密码长度必须在6--12位之间！");
    struct Case {
        QString before;  // the password set before; empty: none
        QString old;
        QString fresh;
        QString confirm;
        QString message;  // empty: none
        bool accepted;
        QString after;  // the password afterwards
    };
    // The limit of 6 to 12 counts encoded bytes, not characters: seven characters make 14 bytes
    // and are refused, six make 12 and just pass.
    const QString seven = QStringLiteral("七个中文字符串");  // 14 bytes
    const QString six = QStringLiteral("六个中文字符");      // 12 bytes
    // The rows also pin which check speaks first: an empty new password with "x" as confirmation
    // reports the difference, not the length. With all three fields empty OK closes the dialog
    // silently and keeps secret1, while the right old password with no new one removes it.
    const QList<Case> cases = {
        {QString(), QString(), QStringLiteral("abc123"), QStringLiteral("abc123"), updated, true, QStringLiteral("abc123")},
        {QString(), QString(), QStringLiteral("abc12"), QStringLiteral("abc12"), length, false, QString()},
        {QString(), QString(), seven, seven, length, false, QString()},
        {QString(), QString(), six, six, updated, true, six},
        {QString(), QString(), QStringLiteral("Abc123"), QStringLiteral("abc123"), differ, false, QString()},
        {QString(), QString(), QString(), QString(), QString(), true, QString()},
        {QStringLiteral("secret1"), QStringLiteral("wrong1"), QString(), QString(), wrongOld, false, QStringLiteral("secret1")},
        {QStringLiteral("secret1"), QString(), QStringLiteral("abcdef"), QStringLiteral("abcdef"), needOld, false,
         QStringLiteral("secret1")},
        {QStringLiteral("secret1"), QStringLiteral("secret1"), QString(), QString(), updated, true, QString()},
        {QStringLiteral("secret1"), QStringLiteral("secret1"), QStringLiteral("newpass1"), QStringLiteral("newpass1"), updated,
         true, QStringLiteral("newpass1")},
        {QStringLiteral("secret1"), QStringLiteral("secret1"), QString(), QStringLiteral("x"), differ, false,
         QStringLiteral("secret1")},
        {QStringLiteral("secret1"), QString(), QString(), QString(), QString(), true, QStringLiteral("secret1")},
    };
    for (const Case& c : cases) {
        CPOU pou;
        const QByteArray start = digestOf(c.before);
        pou.SetPOURWEncrypt128(reinterpret_cast<const uchar*>(start.constData()), 16);
        CAppGlobalFunc::SetModifiedProjectFlag(0);
        DlgSetEncrypt dialog(&pou, nullptr);
        EXPECT_EQ(dialog.OldEdit()->isEnabled(), !c.before.isEmpty());
        // Scripted only when a message is due; the pending check at the end of the round then
        // shows that it really appeared.
        if (!c.message.isEmpty())
            ui.expectMessage(c.message, vp::ui::Ok);
        dialog.OldEdit()->setText(c.old);
        dialog.NewEdit()->setText(c.fresh);
        dialog.ConfirmEdit()->setText(c.confirm);
        dialog.OkButton()->click();
        const QString what = c.before + QLatin1Char('/') + c.old + QLatin1Char('/') + c.fresh;
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted) << what.toStdString();
        EXPECT_EQ(pou.GetPOURWEncrypt128(), digestOf(c.after)) << what.toStdString();
        // Accepted alone does not mean stored: the rows with empty fields and no message close the
        // dialog with OK and must leave the project unmodified.
        const bool stored = c.accepted && !c.message.isEmpty();
        EXPECT_EQ(CAppGlobalFunc::GetModifiedProjectFlag(), stored ? 1 : 0) << what.toStdString();
        // A refusal keeps what was typed; an end wipes the fields.
        EXPECT_EQ(dialog.NewEdit()->text(), c.accepted ? QString() : c.fresh) << what.toStdString();
        EXPECT_TRUE(ui.pending() == 0) << what.toStdString();
    }
}
