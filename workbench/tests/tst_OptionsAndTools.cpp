// The options dialog (30700), the maintenance tool (40900) and the language
// tool bars over the fixture project in the main window.

#include "CEditorMainWin.h"
#include "CToolBar.h"
#include "TreeCommandsFixture.h"
#include "actions/CommandActions.h"
#include "dialogs/dlgOptionsCfg.h"

#include <base/Paths.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>
#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/COptionsInfo.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

using tctest::Bench;
using tctest::child;

namespace {

// The eleven values the dialog covers, as one text.
QString optionValues()
{
    COptionsInfo* o = CGlobalFunc::GetOptionsInfo();
    if (!o)
        return QString();
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11")
        .arg(o->GetOptionsWatchcycle())
        .arg(o->GetOptionsCommLogType())
        .arg(o->IsAfterDownloadInitMAreaAddVar())
        .arg(COptionsInfo::IsVarAutoDec())
        .arg(o->IsAutoSaveAfterDownload())
        .arg(o->IsDebugReadBack())
        .arg(o->GetOnLineValueSys())
        .arg(o->IsConfirmFullDownload())
        .arg(o->getAutoPushUserProjectEnable())
        .arg(COptionsInfo::GetSameVarImportMode())
        .arg(COptionsInfo::GetVarImportMode());
}

// Values unlike the defaults, so a reset shows.
void setNonDefaults()
{
    COptionsInfo* o = CGlobalFunc::GetOptionsInfo();
    o->SetOptionsWatchcycle(1000);
    o->SetOptionsCommLogType(2);
    o->SetAfterDownloadInitMAreaAddVar(false);
    COptionsInfo::SetVarAutoDec(true);
    o->SetAutoSaveAfterDownloadFlag(false);
    o->SetDebugReadBackFlag(true);
    o->SetOnLineValueSys(1);
    o->SetConfirmFullDownload(true);
    o->setAutoPushUserProjectEnable(false);
    o->SetSameVarImportMode(0);
    o->SetVarImportMode(0);
}

void runOptions(Bench& t, const std::function<int(QDialog*)>& handler)
{
    t.ui.expectDialog(QStringLiteral("dlgOptionsCfg"), handler);
    QAction* a = t.win->GetActionMap().value(30700);
    ASSERT_NE(a, nullptr);
    a->setEnabled(true);
    a->trigger();
    EXPECT_EQ(t.ui.pending(), 0);
}

}  // namespace

TEST(OptionsDialog, NumberBaseAutoSaveAndTheProjectFlags)
{
    Bench t;
    ASSERT_NE(CGlobalFunc::GetOptionsInfo(), nullptr);
    // A base outside 1 and 2 shows hexadecimal; OK stores 3.
    for (const quint8 base : {quint8(0), quint8(7)}) {
        CGlobalFunc::GetOptionsInfo()->SetOnLineValueSys(base);
        runOptions(t, [&](QDialog* d) {
            EXPECT_TRUE(child<QRadioButton>(d, "hex")->isChecked()) << int(base);
            EXPECT_EQ(d->windowTitle(), QStringLiteral("选项"));
            EXPECT_EQ(d->size(), QSize(789, 465));
            tctest::shoot(d, "workbench_OptionsDialog");
            child<QPushButton>(d, "btnOK")->click();
            return QDialog::Accepted;
        });
        EXPECT_EQ(CGlobalFunc::GetOptionsInfo()->GetOnLineValueSys(), 3);
    }

    // Opened with the user-project download on and automatic save off: the
    // save box shows unchecked and grey, and OK keeps it off.
    CGlobalFunc::GetOptionsInfo()->SetAutoSaveAfterDownloadFlag(false);
    CGlobalFunc::GetOptionsInfo()->setAutoPushUserProjectEnable(true);
    runOptions(t, [](QDialog* d) {
        auto* save = child<QCheckBox>(d, "autoSave");
        EXPECT_TRUE(child<QCheckBox>(d, "checkBox_pushUserPrjAfterDownload")->isChecked());
        EXPECT_FALSE(save->isChecked());
        EXPECT_FALSE(save->isEnabled());
        child<QPushButton>(d, "btnOK")->click();
        return QDialog::Accepted;
    });
    EXPECT_FALSE(CGlobalFunc::GetOptionsInfo()->IsAutoSaveAfterDownload());
    EXPECT_TRUE(CGlobalFunc::GetOptionsInfo()->getAutoPushUserProjectEnable());

    // The user-project box forces automatic save on and grey; unchecked, the
    // box is free again and keeps its mark.
    CGlobalFunc::GetOptionsInfo()->SetAutoSaveAfterDownloadFlag(false);
    CGlobalFunc::GetOptionsInfo()->setAutoPushUserProjectEnable(false);
    runOptions(t, [](QDialog* d) {
        auto* push = child<QCheckBox>(d, "checkBox_pushUserPrjAfterDownload");
        auto* save = child<QCheckBox>(d, "autoSave");
        EXPECT_TRUE(save->isEnabled());
        push->click();
        EXPECT_TRUE(save->isChecked());
        EXPECT_FALSE(save->isEnabled());
        push->click();
        EXPECT_TRUE(save->isChecked());
        EXPECT_TRUE(save->isEnabled());
        // "清空" clears and greys the same-name pair.
        child<QRadioButton>(d, "clearRadionBtn")->click();
        EXPECT_FALSE(child<QRadioButton>(d, "coverRadioBtn")->isChecked());
        EXPECT_FALSE(child<QRadioButton>(d, "skipRadioBtn")->isChecked());
        EXPECT_FALSE(child<QRadioButton>(d, "skipRadioBtn")->isEnabled());
        child<QPushButton>(d, "btnOK")->click();
        return QDialog::Accepted;
    });
    EXPECT_TRUE(CGlobalFunc::GetOptionsInfo()->IsAutoSaveAfterDownload());
    EXPECT_EQ(COptionsInfo::GetVarImportMode(), 0);
    EXPECT_EQ(COptionsInfo::GetSameVarImportMode(), 0);

    // Only a changed M-area box marks the project modified and uncompiled.
    for (const bool change : {false, true}) {
        CAppGlobalFunc::SetModifiedProjectFlag(0);
        CAppGlobalFunc::SetCompileProjectFlag(1);
        runOptions(t, [&](QDialog* d) {
            if (change)
                child<QCheckBox>(d, "initMAreaNewVar")->click();
            child<QPushButton>(d, "btnOK")->click();
            return QDialog::Accepted;
        });
        EXPECT_EQ(CAppGlobalFunc::GetModifiedProjectFlag(), change ? 1 : 0);
        EXPECT_EQ(CAppGlobalFunc::GetCompileProjectFlag(), change ? 0 : 1);
    }
    EXPECT_TRUE(t.b.station()->getIsAfterDownloadInitMAreaAddVar());
}

TEST(OptionsDialog, RestoreThenCancelCloseOrEscLeavesTheOptionsAsBefore)
{
    Bench t;
    const char* ends[] = {"cancel", "close", "esc"};
    for (const char* end : ends) {
        setNonDefaults();
        const QString before = optionValues();
        runOptions(t, [&](QDialog* d) {
            child<QPushButton>(d, "btnRestore")->click();
            // The reset is in the options object at once.
            EXPECT_NE(optionValues(), before) << end;
            EXPECT_TRUE(child<QRadioButton>(d, "addRadioBtn")->isChecked());
            EXPECT_TRUE(child<QRadioButton>(d, "coverRadioBtn")->isChecked());
            const QString how = QLatin1String(end);
            if (how == QLatin1String("cancel"))
                child<QPushButton>(d, "btnCancel")->click();
            else if (how == QLatin1String("close"))
                d->close();
            else
                QTest::keyClick(d, Qt::Key_Escape);
            EXPECT_FALSE(d->isVisible()) << end;
            return QDialog::Rejected;
        });
        EXPECT_EQ(optionValues(), before) << end;
    }
}

TEST(ToolCommands, MaintenanceToolStartsWithoutArgumentsOrIsReportedMissing)
{
    Bench t;
    const QString program = vp::paths::toolsProgram();
    QFile::remove(program);
    t.ui.expectMessage(QStringLiteral("辅助工具不存在！"), vp::ui::Ok);
    QAction* a = t.win->GetActionMap().value(40900);
    ASSERT_NE(a, nullptr);
    a->trigger();
    EXPECT_EQ(t.ui.pending(), 0);

    // A stand-in tool notes its arguments.
    const QString marker = t.path(QStringLiteral("tool-started.txt"));
    QDir().mkpath(QFileInfo(program).absolutePath());
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\necho \"args=$#\" > '%1'\n").arg(marker).toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    a->trigger();
    // The tool's line is complete with its line end.
    const auto written = [&marker] {
        QFile f(marker);
        return f.open(QIODevice::ReadOnly) && f.readAll().endsWith('\n');
    };
    ASSERT_TRUE(QTest::qWaitFor(written, 10000));
    QFile result(marker);
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    EXPECT_EQ(result.readAll().trimmed(), QByteArray("args=0"));
    QFile::remove(program);
    // The user-file transfers stay off.
    for (const int id : {40700, 41100})
        if (QAction* off = t.win->GetActionMap().value(id))
            EXPECT_FALSE(off->isEnabled()) << id;
}

TEST(LanguageToolBars, ButtonsByTableAndTheBarOfTheActiveLanguage)
{
    struct Bar {
        int language;
        const char* title;
        QList<ToolButtonSpec> specs;
    };
    const Bar bars[] = {
        {2, "ST工具栏", CSTToolBar::Specs()},
        {0, "LD工具栏", CLDToolBar::Specs()},
        {1, "CFC工具栏", CCFCToolBar::Specs()},
        {3, "SFC工具栏", CSFCToolBar::Specs()},
    };
    Bench t;
    for (const Bar& bar : bars) {
        const QMap<int, QAction*> map = t.win->GetToolBarActionMap(bar.language);
        ASSERT_EQ(map.size(), bar.specs.size()) << bar.title;
        auto* tb = t.win->findChild<CLanguageToolBar*>(QString::fromUtf8(bar.title));
        ASSERT_NE(tb, nullptr) << bar.title;
        EXPECT_EQ(tb->windowTitle(), QString::fromUtf8(bar.title));
        EXPECT_EQ(tb->actions().size(), bar.specs.size());
        for (int i = 0; i < bar.specs.size(); ++i) {
            const ToolButtonSpec& s = bar.specs.at(i);
            QAction* a = map.value(s.id, nullptr);
            ASSERT_NE(a, nullptr) << s.id;
            EXPECT_EQ(tb->actions().at(i), a) << s.id;
            EXPECT_EQ(a->text(), QString::fromUtf8(s.text)) << s.id;
            EXPECT_EQ(a->toolTip(), QString::fromUtf8(s.toolTip)) << s.id;
            EXPECT_FALSE(a->icon().isNull()) << s.icon;
            EXPECT_TRUE(QFile::exists(QLatin1String(s.icon))) << s.icon;
        }
        EXPECT_FALSE(tb->isVisible());
    }
    // Id ranges and a few fixed rows.
    EXPECT_EQ(CLDToolBar::Specs().size(), 13);
    EXPECT_EQ(CCFCToolBar::Specs().size(), 11);
    EXPECT_EQ(CSFCToolBar::Specs().size(), 8);
    EXPECT_EQ(QString::fromUtf8(CLDToolBar::Specs().at(7).toolTip), QStringLiteral("复位线圈(Ctrl+Alt+R)"));
    EXPECT_EQ(QString::fromUtf8(CSFCToolBar::Specs().last().icon), QStringLiteral(":/sfc/sfc/transJump.png"));

    // The active POU window's language shows its bar, enabled offline.
    t.win->show();
    CAppGlobalFunc::SetOnlineProjectFlag(0);
    auto* ld = t.win->findChild<CLDToolBar*>();
    auto* cfc = t.win->findChild<CCFCToolBar*>();
    auto* st = t.win->findChild<CSTToolBar*>();
    t.win->doNewWorkWin(QStringLiteral("FB2"), 20, 0);
    QApplication::processEvents();
    EXPECT_TRUE(ld->isVisible());
    EXPECT_TRUE(ld->isEnabled());
    EXPECT_FALSE(cfc->isVisible());
    EXPECT_NE(ld->TargetPou(), nullptr);
    EXPECT_EQ(cfc->TargetPou(), nullptr);
    tctest::shoot(t.win.get(), "workbench_MainWindowLdToolBar");

    // A CFC window: the LD buttons find no target; read-only neither.
    t.win->doNewWorkWin(QStringLiteral("FB1"), 20, 1);
    QApplication::processEvents();
    EXPECT_TRUE(cfc->isVisible());
    EXPECT_FALSE(ld->isVisible());
    EXPECT_EQ(ld->TargetPou(), nullptr);
    EXPECT_NE(cfc->TargetPou(), nullptr);
    wbtest::journal().clear();
    for (QAction* a : ld->ButtonMap)
        a->trigger();
    EXPECT_TRUE(wbtest::journal().isEmpty()) << wbtest::journal().join(QLatin1Char(',')).toStdString();
    t.win->GetCurWorkWin()->setEdited(false);
    EXPECT_EQ(cfc->TargetPou(), nullptr);
    t.win->GetCurWorkWin()->setEdited(true);

    // "注释" and "取消注释" reach the current window.
    t.win->doNewWorkWin(QStringLiteral("MAIN"), 20, 2);
    QApplication::processEvents();
    EXPECT_TRUE(st->isVisible());
    wbtest::journal().clear();
    st->ButtonMap.value(110100)->trigger();
    st->ButtonMap.value(110200)->trigger();
    EXPECT_EQ(wbtest::journal(), (QStringList{QStringLiteral("MAIN:comment"), QStringLiteral("MAIN:uncomment")}));

    // Off with editing.
    t.win->SetEditorToolBarsEnabled(false);
    EXPECT_FALSE(st->isEnabled());
    t.win->SetEditorToolBarsEnabled(true);
    EXPECT_TRUE(st->isEnabled());
}
