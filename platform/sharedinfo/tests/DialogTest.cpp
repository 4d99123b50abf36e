// The small shared dialogs, run offscreen through the scripted UI host.

#include <sharedinfo/CDlgSeconDaryConfirm.h>
#include <sharedinfo/CTransFileDlg.h>

#include <testsupport/ScriptedUiHost.h>
#include <testsupport/Screenshot.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

using vp::test::ScriptedUiHost;

// Runs the confirmation dialog and the file transfer dialog to their end without a person at the
// screen. The scripted host gets its expected dialogs, messages and file choices first; exec then
// calls the matching handler, which checks the open dialog and clicks its buttons. The click sets
// the outcome, not the value the handler returns.
TEST(CDlgSeconDaryConfirm, ConfirmAndCancel)
{
    struct Case {
        bool confirm;
        int result;
    };
    for (const Case& c : {Case{true, QDialog::Accepted}, Case{false, QDialog::Rejected}}) {
        ScriptedUiHost ui;
        CDlgSeconDaryConfirm dlg;
        dlg.SetDlgTitle(QStringLiteral("全编译确认"));
        dlg.SetTipInfo(QStringLiteral("工程将进行全编译，全编译将引起初始化下装，请慎重！"));
        dlg.OnInitDialog();
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("全编译确认"));
        EXPECT_EQ(dlg.tipText(), QStringLiteral("工程将进行全编译，全编译将引起初始化下装，请慎重！"));
        // The tip reads on one line, not broken in two.
        auto* tip = dlg.findChild<QLabel*>(QStringLiteral("tip"));
        ASSERT_NE(tip, nullptr);
        dlg.show();
        QApplication::processEvents();
        // The height the label needs at its present width is below two line spacings only if the
        // text does not wrap. The width is real only after the dialog was shown and its events
        // processed.
        EXPECT_LT(tip->heightForWidth(tip->width()), 2 * tip->fontMetrics().lineSpacing()) << tip->width();
        dlg.hide();
        // Return alone must not confirm.
        EXPECT_TRUE(dlg.cancelButton()->isDefault());
        EXPECT_FALSE(dlg.okButton()->isDefault());
        ui.expectDialog(QStringLiteral("CDlgSeconDaryConfirm"), [&c](QDialog* d) {
            auto* confirm = static_cast<CDlgSeconDaryConfirm*>(d);
            if (c.confirm) {
                EXPECT_FALSE(vp::test::saveScreenshot(d, QStringLiteral("sharedinfo_CDlgSeconDaryConfirm")).isEmpty());
            }
            (c.confirm ? confirm->okButton() : confirm->cancelButton())->click();
            return int(QDialog::Rejected);  // the click decides
        });
        EXPECT_EQ(vp::ui::host().exec(&dlg), c.result);
        // Qt defines Rejected as 0 and Accepted as 1, so a non-zero result stands for the
        // confirmation.
        EXPECT_EQ(dlg.result() != 0, c.confirm);
    }
}

TEST(CTransFileDlg, BrowseRefuseMissingAcceptExisting)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("配方.csv"));
    {
        // The block ends the life of the QFile, which closes it, so the content is on disk before
        // the dialog looks for the file.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("a;b\n");
    }

    ScriptedUiHost ui;
    CTransFileDlg dlg;
    ui.expectDialog(QStringLiteral("CTransFileDlg"), [&](QDialog* d) {
        auto* t = static_cast<CTransFileDlg*>(d);
        // A folder or a missing file is refused with a message; the dialog stays.
        t->pathEdit()->setText(dir.path());
        t->okButton()->click();
        t->pathEdit()->setText(dir.filePath(QStringLiteral("nowhere.csv")));
        t->okButton()->click();
        EXPECT_TRUE(t->isVisible());
        // Browsing fills the path.
        t->browseButton()->click();
        EXPECT_EQ(t->pathEdit()->text(), file);
        t->overwriteBox()->setChecked(true);
        EXPECT_FALSE(vp::test::saveScreenshot(d, QStringLiteral("sharedinfo_CTransFileDlg")).isEmpty());
        t->okButton()->click();
        return int(QDialog::Rejected);
    });
    // Queued after the handler but before exec, because the answers are used up while the handler
    // clicks: one message for the folder, one for the missing file, then the file for the browse
    // button.
    ui.expectMessage(QStringLiteral("文件不存在！"), vp::ui::Ok)
        .expectMessage(QStringLiteral("文件不存在！"), vp::ui::Ok)
        .expectFile(QStringLiteral("选择用户文件"), {file});

    EXPECT_EQ(vp::ui::host().exec(&dlg), int(QDialog::Accepted));
    EXPECT_EQ(dlg.GetFilePath(), QFileInfo(file).absoluteFilePath());
    EXPECT_EQ(dlg.GetTransOption(), CTransFileDlg::kOverwrite);
    // Nothing left over means that both refusals and the file choice really took place.
    EXPECT_EQ(ui.pending(), 0);
}
