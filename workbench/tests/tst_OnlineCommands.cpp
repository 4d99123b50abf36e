// Download (50000) and Online (50300) to the controller at the station's
// address, the menus and status bar online, the access texts, resets and
// their interface lock, and the commands that need a connection.

#include "CEditorMainWin.h"
#include "CStatusBar.h"
#include "OnlineFixture.h"
#include "QRecentMenu.h"
#include "SimTestSupport.h"
#include "actions/CommandActions.h"
#include "docks/DockWindows.h"
#include "projecttree/CProMgrDockWin.h"

#include <iectextedit/CSTEditorWin.h>
#include <iectextedit/CSTTextEdit.h>
#include <online/COnlineContainer.h>
#include <online/Services.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CStation.h>
#include <testsupport/Screenshot.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeView>

#include <climits>

using wbtest::ControllerHost;
using wbtest::OnlineBench;

namespace {

const QList<QPair<QString, QString>> kCounter = {
    {QStringLiteral("PROGRAM Main\nVAR n : DINT; END_VAR"), QStringLiteral("n := n + 1;\n")}};

const QList<int> kOfflineOnly = {10100, 10200, 10400, 10500, 10900, 31300, 31400};
// Every command that stays off while online (those the menus offer).
const QList<int> kOfflineOnlyAll = {10100, 10200, 10400, 10500, 10800, 10900, 30700, 31300, 31400, 31000, 30820};
const QString kAccepted = QStringLiteral("->Accepting CLIENT");

COnlineContainer* online()
{
    return COnlineContainer::GetInstance();
}

QStringList syntaxTexts(CEditorMainWin* win)
{
    QStringList texts;
    CSyntaxCheckWin* syntax = win->GetSyntaxCheckWin();
    for (int i = 0; i < syntax->RowCount(); ++i)
        texts << syntax->RowText(i);
    return texts;
}

// A compiled project whose controller is 127.0.0.1 (outputs in place).
void compiledProject(OnlineBench& b, const QString& name)
{
    const QString file = b.openStProject(name, kCounter);
    OnlineBench::station()->CommDefaults().address = 0x7F000001u;
    b.trigger(30000);
    ASSERT_EQ(CAppGlobalFunc::GetCompileProjectFlag(), 1);
    const QString stem = file.left(file.size() - 4);
    wbtest::writeFile(stem + QStringLiteral(".vp"), vp::test::intactBootFile());
    wbtest::writeFile(stem + QStringLiteral(".iec"), QByteArray("symbols"));
}

}  // namespace

// SoftPlcHost of the build tree serves as the controller at 127.0.0.1 over
// the transport the program installs.
TEST(OnlineCommands, UncompiledDownloadAndOnlineSayWhyAndSendNothing)
{
    ControllerHost controller;
    QString why;
    ASSERT_TRUE(controller.start(why)) << why.toStdString();
    OnlineBench b;
    b.openStProject(QStringLiteral("Raw"), kCounter);
    controller.useForStation();
    ASSERT_EQ(CAppGlobalFunc::GetCompileProjectFlag(), 0);
    const int accepted = controller.count(kAccepted);
    b.trigger(50000);
    EXPECT_TRUE(syntaxTexts(b.win.get()).contains(QStringLiteral("工程编辑结束后未编译,请重新编译!")));
    b.trigger(50300);
    EXPECT_TRUE(syntaxTexts(b.win.get()).contains(QStringLiteral("工程编辑结束后未重新编译,无法直接在线!")));
    EXPECT_EQ(online()->GetOnlineState(), 0);
    // A connection would have been accepted by now.
    QThread::msleep(300);
    EXPECT_EQ(controller.count(kAccepted), accepted) << controller.log().toStdString();
    EXPECT_FALSE(controller.log().contains(QStringLiteral("FILE_WRITE"))) << controller.log().toStdString();
}

TEST(OnlineCommands, DownloadOnlineAndLeave)
{
    ControllerHost controller;
    QString why;
    ASSERT_TRUE(controller.start(why)) << why.toStdString();
    OnlineBench b;
    b.openStProject(QStringLiteral("Ctl"), kCounter);
    controller.useForStation();
    b.trigger(30000);
    ASSERT_EQ(CAppGlobalFunc::GetCompileProjectFlag(), 1) << syntaxTexts(b.win.get()).join(QLatin1Char('|')).toStdString();
    CBaseDB* n = b.watch(QStringLiteral("Main"), QStringLiteral("n"));
    b.trigger(50000);
    EXPECT_EQ(CAppGlobalFunc::GetDownloadProjectFlag(), 1)
        << b.outputLines().join(QLatin1Char('|')).toStdString() << controller.log().toStdString();
    EXPECT_TRUE(controller.waitForLog(QStringLiteral("File=DOWNLOAD.SDB"))) << controller.log().toStdString();
    EXPECT_EQ(online()->GetOnlineState(), 0);
    EXPECT_TRUE(b.action(50300)->isEnabled());
    EXPECT_TRUE(b.action(50000)->isEnabled());

    b.trigger(50300);
    ASSERT_EQ(online()->GetOnlineState(), 4) << b.outputLines().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(online()->IsProgramChanged()) << b.outputLines().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(b.win->GetStatusBar()->onlineField()->text(), QStringLiteral("在线"));
    EXPECT_EQ(b.win->GetStatusBar()->controllerIpField()->text(), QStringLiteral("当前控制器IP：127.0.0.1"));
    EXPECT_EQ(b.win->GetStatusBar()->accessField()->text(), QStringLiteral("读写"));
    EXPECT_EQ(b.action(50300)->text(), QStringLiteral("退出在线(&O)"));
    EXPECT_EQ(b.action(50300)->toolTip(), QStringLiteral("退出在线(Ctrl+F8)"));
    int offered = 0;
    for (const int id : kOfflineOnlyAll)
        if (QAction* a = b.action(id)) {
            ++offered;
            EXPECT_FALSE(a->isEnabled()) << id;
        }
    EXPECT_GE(offered, kOfflineOnly.size());
    EXPECT_FALSE(b.win->GetRecentMenu()->menuAction()->isEnabled());
    // The downloaded program runs on the controller.
    b.trigger(51200);
    EXPECT_EQ(b.win->GetStatusBar()->runStateField()->text(), QStringLiteral("运行"));
    // The online layer's watch cycle brings the values.
    const qint64 first = OnlineBench::nextValue(n);
    ASSERT_NE(first, LLONG_MIN);
    EXPECT_TRUE(wbtest::waitFor([&] { return OnlineBench::valueOf(n) > first; }, 20000)) << controller.log().toStdString();
    // A warm reset: the controller's answer unlocks the interface.
    b.trigger(51400);
    EXPECT_TRUE(controller.waitForLog(QStringLiteral("SERVICE_RESET"))) << controller.log().toStdString();
    EXPECT_FALSE(CAppGlobalFunc::IsUILocked());
    EXPECT_TRUE(b.win->isEnabled());
    EXPECT_FALSE(static_cast<COnlineAction*>(b.action(51400))->UnlockTimer()->isActive());
    EXPECT_EQ(online()->GetOnlineState(), 4);
    // Compile changes nothing while online.
    b.win->GetSyntaxCheckWin()->ClearInfo();
    b.trigger(30000);
    EXPECT_EQ(b.win->GetSyntaxCheckWin()->RowCount(), 0);

    // Online again leaves.
    b.trigger(50300);
    EXPECT_EQ(online()->GetOnlineState(), 0);
    EXPECT_EQ(b.win->GetStatusBar()->onlineField()->text(), QStringLiteral("离线"));
    EXPECT_EQ(b.win->GetStatusBar()->controllerIpField()->text(), QString());
    EXPECT_EQ(b.action(50300)->text(), QStringLiteral("在线(&O)"));
    for (const int id : kOfflineOnlyAll) {
        if (QAction* a = b.action(id)) {
            EXPECT_TRUE(a->isEnabled()) << id;
        }
    }
    EXPECT_TRUE(b.win->GetRecentMenu()->menuAction()->isEnabled());

    // The access the controller grants: read-only on request, restricted
    // while another programming client is logged in read-only.
    struct Access {
        const char* what;
        int loginMode;
        bool otherReader;
        QString text;
    };
    const Access accesses[] = {{"read-only login", 1, false, QStringLiteral("只读")},
                               {"beside a reader", 6, true, QStringLiteral("受限")},
                               {"alone", 6, false, QStringLiteral("读写")}};
    for (const Access& a : accesses) {
        SCOPED_TRACE(a.what);
        simtest::SimClient reader;
        if (a.otherReader) {
            ASSERT_TRUE(reader.connect(controller.port()));
            // Logged in (1000) read-only (1).
            ASSERT_EQ(reader.login(4, 1), std::make_pair(1000, 1));
        }
        online()->SetLoginMode(a.loginMode);
        b.trigger(50300);
        ASSERT_EQ(online()->GetOnlineState(), 4) << b.outputLines().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(b.win->GetStatusBar()->accessField()->text(), a.text);
        b.trigger(50300);
        EXPECT_EQ(online()->GetOnlineState(), 0);
        // Offline nothing is granted.
        EXPECT_EQ(b.win->GetStatusBar()->accessField()->text(), QString());
    }
}

TEST(OnlineCommands, AccessTexts)
{
    // The access the controller grants at the login.
    OnlineBench b;
    b.useFakeLink();
    compiledProject(b, QStringLiteral("Acc"));
    b.trigger(50000);
    const QList<QPair<int, QString>> cases = {
        {1, QStringLiteral("只读")}, {2, QStringLiteral("受限")}, {6, QStringLiteral("读写")}, {3, QString()}};
    for (const auto& c : cases) {
        b.link->grantedAccess = c.first;
        b.trigger(50300);
        ASSERT_EQ(online()->GetOnlineState(), 4) << c.first;
        EXPECT_EQ(b.win->GetStatusBar()->accessField()->text(), c.second) << c.first;
        b.trigger(50300);
        ASSERT_EQ(online()->GetOnlineState(), 0) << c.first;
    }
}

TEST(OnlineCommands, ResetLocksUntilTheSignalOrTheTimeOut)
{
    OnlineBench b;
    b.useFakeLink();
    compiledProject(b, QStringLiteral("Rst"));
    b.trigger(50000);
    b.trigger(50300);
    ASSERT_EQ(online()->GetOnlineState(), 4);

    // The container's signal unlocks.
    bool lockedDuringReset = false;
    b.link->onRequest = [&](quint16 service) {
        if (service == vp::online::Service::WarmReset)
            lockedDuringReset = CAppGlobalFunc::IsUILocked() && !b.win->isEnabled();
    };
    b.trigger(51400);
    EXPECT_TRUE(lockedDuringReset);
    EXPECT_FALSE(CAppGlobalFunc::IsUILocked());
    EXPECT_TRUE(b.win->isEnabled());
    EXPECT_FALSE(static_cast<COnlineAction*>(b.action(51400))->UnlockTimer()->isActive());

    // A reset whose end never comes in time: the time-out unlocks.
    online()->SetConnectTimeOut(300);
    bool unlockedByTimeOut = false;
    b.link->onRequest = [&](quint16 service) {
        if (service == vp::online::Service::ColdReset)
            unlockedByTimeOut = wbtest::waitFor([] { return !CAppGlobalFunc::IsUILocked(); }, 5000);
    };
    b.trigger(51500);
    EXPECT_TRUE(unlockedByTimeOut);
    EXPECT_FALSE(CAppGlobalFunc::IsUILocked());
    EXPECT_TRUE(b.win->isEnabled());
}

TEST(OnlineCommands, CommandsThatNeedOrRefuseAConnection)
{
    OnlineBench b;
    b.useFakeLink();
    compiledProject(b, QStringLiteral("Cmd"));
    // Offline: write, force, release all and the forced list send nothing.
    for (const int id : {51800, 51900, 52000, 52100, 51200, 51300})
        b.trigger(id);
    EXPECT_TRUE(b.link->requests.isEmpty());
    // Clear controller works offline over a short connection.
    b.ui.alwaysMessage(QString(), vp::ui::Yes);
    b.trigger(51700);
    EXPECT_TRUE(b.link->services().contains(vp::online::Service::ClearController));
    b.trigger(50000);
    b.trigger(50300);
    ASSERT_EQ(online()->GetOnlineState(), 4);
    b.link->clearRecords();
    b.trigger(51700);
    EXPECT_FALSE(b.link->services().contains(vp::online::Service::ClearController));
    b.trigger(52000);
    EXPECT_TRUE(b.link->services().contains(vp::online::Service::ReleaseVariables));
    // SOE: nothing online; offline a failure is reported.
    b.trigger(53100);
    b.trigger(50300);
    b.trigger(53100);
    EXPECT_TRUE(b.outputLines().contains(QStringLiteral("SOE信息读取失败"))) << b.outputLines().join(QLatin1Char('|')).toStdString();
    // Pause keeps no click.
    ASSERT_NE(b.action(53000), nullptr);
    b.link->clearRecords();
    b.action(53000)->setEnabled(true);
    b.trigger(53000);
    EXPECT_TRUE(b.link->requests.isEmpty());

    // Simulation while online with the controller leaves online and starts
    // no simulator.
    b.trigger(50300);
    ASSERT_EQ(online()->GetOnlineState(), 4);
    b.action(50400)->setEnabled(true);
    b.trigger(50400);
    EXPECT_EQ(online()->GetOnlineState(), 0);
    EXPECT_EQ(online()->SimProcess, nullptr);
    EXPECT_EQ(b.action(50400)->text(), QStringLiteral("仿真(&U)"));
}

// A project compiled and downloaded in one session is recognised in the
// next: the controller's program is the one on disk, so Online shows its
// values without another download.
TEST(OnlineCommands, ADownloadOfAnEarlierSessionIsRecognised)
{
    ControllerHost controller;
    QString why;
    ASSERT_TRUE(controller.start(why)) << why.toStdString();
    QString file;
    QTemporaryDir keep;
    {
        OnlineBench b;
        file = b.openStProject(QStringLiteral("Again"), kCounter);
        controller.useForStation();
        b.trigger(30000);
        ASSERT_EQ(CAppGlobalFunc::GetCompileProjectFlag(), 1);
        b.trigger(50000);
        ASSERT_EQ(CAppGlobalFunc::GetDownloadProjectFlag(), 1) << b.outputLines().join(QLatin1Char('|')).toStdString();
        b.trigger(50300);
        ASSERT_EQ(online()->GetOnlineState(), 4);
        b.trigger(51200);
        b.trigger(50300);
        // The project folder outlives the session's work folder.
        const QString folder = QFileInfo(file).absolutePath();
        for (const QString& name : QDir(folder).entryList(QDir::Files))
            if (name != QLatin1String("vp.co"))  // the session's lock
                QFile::copy(QDir(folder).filePath(name), keep.filePath(name));
        file = keep.filePath(QFileInfo(file).fileName());
    }
    OnlineBench b;
    ASSERT_TRUE(b.win->OpenProjectFile(file));
    controller.useForStation();
    CBaseDB* n = b.watch(QStringLiteral("Main"), QStringLiteral("n"));
    // The compile of an unchanged model gives the same program.
    b.trigger(30000);
    ASSERT_EQ(CAppGlobalFunc::GetCompileProjectFlag(), 1);
    const int downloads = controller.count(QStringLiteral("File=DEFAULT.PRG"));
    b.trigger(50300);
    ASSERT_EQ(online()->GetOnlineState(), 4) << b.outputLines().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(online()->IsProgramChanged()) << b.outputLines().join(QLatin1Char('|')).toStdString();
    const qint64 first = OnlineBench::nextValue(n);
    ASSERT_NE(first, LLONG_MIN);
    EXPECT_TRUE(wbtest::waitFor([&] { return OnlineBench::valueOf(n) > first; }, 20000));
    EXPECT_EQ(controller.count(QStringLiteral("File=DEFAULT.PRG")), downloads) << "nothing downloaded again";
    b.trigger(50300);
}

// The sample, whose LD action has contacts without an address, downloaded to
// the controller: the save that follows the download leaves the compiled
// outputs the project's, so online the controller runs the compiled program.
TEST(OnlineCommands, TheDownloadedSampleIsTheCompiledProgramOnline)
{
    ControllerHost controller;
    QString why;
    ASSERT_TRUE(controller.start(why)) << why.toStdString();
    OnlineBench b;
    b.openSample();
    // The controller's address goes in by the communication settings,
    // which leave the project to be saved.
    b.ui.expectDialog(QStringLiteral("CDlgCommSetting"), [&controller](QDialog* dialog) {
        dialog->findChild<QLineEdit*>(QStringLiteral("address"))->setText(QStringLiteral("127.0.0.1"));
        dialog->findChild<QSpinBox*>(QStringLiteral("port"))->setValue(controller.port());
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("确定"))
                button->click();
        return dialog->result();
    });
    b.trigger(52400);
    b.trigger(30000);
    ASSERT_EQ(CAppGlobalFunc::GetCompileProjectFlag(), 1) << syntaxTexts(b.win.get()).join(QLatin1Char('|')).toStdString();
    b.trigger(50000);
    ASSERT_EQ(CAppGlobalFunc::GetDownloadProjectFlag(), 1) << b.outputLines().join(QLatin1Char('|')).toStdString();
    b.trigger(50300);
    ASSERT_EQ(online()->GetOnlineState(), 4) << b.outputLines().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(online()->IsProgramChanged()) << b.outputLines().join(QLatin1Char('|')).toStdString();
    b.trigger(50300);
}

// The download's question when the controller runs the program the compile
// was made against: a changed statement may go in online (the values kept,
// the program running on from them with the new statement); a retyped variable only in
// full, and the question says why. The first download, to a controller that
// runs nothing, and a cancelled one ask nothing more and send nothing.
TEST(OnlineCommands, DownloadOffersOnlineChangeWhenTheControllerRunsTheProgram)
{
    ControllerHost controller;
    QString why;
    ASSERT_TRUE(controller.start(why)) << why.toStdString();
    OnlineBench b;
    b.openStProject(QStringLiteral("Change"),
                    {{QStringLiteral("PROGRAM Main\nVAR n : DINT; m : DINT; END_VAR"),
                      QStringLiteral("n := n + 1;\nm := m + 1;\n")}});
    controller.useForStation();
    b.trigger(30000);
    ASSERT_EQ(CAppGlobalFunc::GetCompileProjectFlag(), 1) << syntaxTexts(b.win.get()).join(QLatin1Char('|')).toStdString();
    CBaseDB* n = b.watch(QStringLiteral("Main"), QStringLiteral("n"));
    const auto log = [&] { return (b.outputLines().join(QLatin1Char('|')) + QLatin1Char('\n') + controller.log()).toStdString(); };
    b.trigger(50000);
    ASSERT_EQ(CAppGlobalFunc::GetDownloadProjectFlag(), 1) << log();
    b.trigger(50300);
    ASSERT_EQ(online()->GetOnlineState(), 4) << log();
    b.trigger(51200);
    ASSERT_TRUE(wbtest::waitFor([&] { return OnlineBench::nextValue(n) >= 5; }, 20000)) << log();
    const qint64 before = OnlineBench::valueOf(n);
    b.trigger(50300);
    ASSERT_EQ(online()->GetOnlineState(), 0);

    // One statement changed in Main's text: n counts by 1000.
    CPOU* main = OnlineBench::station()->POUs().Lookup(QStringLiteral("MAIN"));
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(b.win->GetProMgrDockWin()->OpenPou(main));
    CSTEditorWin* editor = b.stEditorOf(main);
    ASSERT_NE(editor, nullptr);
    CSTTextEdit* text = editor->getSTWin();
    const int at = text->text().indexOf(QStringLiteral("n + 1;"));
    ASSERT_GE(at, 0) << text->text().toStdString();
    int line = 0;
    int index = 0;
    text->lineIndexFromPosition(at + 5, &line, &index);
    text->setCursorPosition(line, index);
    text->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(text, QStringLiteral("000"));
    ASSERT_TRUE(text->text().contains(QStringLiteral("n := n + 1000;"))) << text->text().toStdString();
    b.trigger(30000);
    ASSERT_EQ(CAppGlobalFunc::GetCompileProjectFlag(), 1) << syntaxTexts(b.win.get()).join(QLatin1Char('|')).toStdString();

    // Each question shown: its buttons and text, the answer clicked.
    struct Asked {
        QStringList buttons;
        QString text;
    };
    QList<Asked> asked;
    const auto answer = [&](const QString& button, const QString& shot) {
        b.ui.expectDialog(QStringLiteral("QMessageBox"), [&asked, button, shot](QDialog* dialog) {
            auto* box = qobject_cast<QMessageBox*>(dialog);
            Asked a;
            a.text = box->text();
            QAbstractButton* chosen = nullptr;
            for (QAbstractButton* b : box->buttons()) {
                a.buttons << b->text();
                if (b->text() == button)
                    chosen = b;
            }
            asked << a;
            EXPECT_FALSE(vp::test::saveScreenshot(box, shot).isEmpty());
            if (chosen)
                chosen->click();
            return 0;
        });
    };
    answer(QStringLiteral("在线修改"), QStringLiteral("workbench_DownloadOnlineChangeOffered"));
    b.trigger(50000);
    ASSERT_EQ(asked.size(), 1);
    asked.last().buttons.sort();
    EXPECT_EQ(asked.last().buttons,
              QStringList({QStringLiteral("取消"), QStringLiteral("在线修改"), QStringLiteral("完整下载")}));
    EXPECT_TRUE(asked.last().text.contains(QStringLiteral("变量保持当前值"))) << asked.last().text.toStdString();
    EXPECT_EQ(CAppGlobalFunc::GetDownloadProjectFlag(), 1) << log();
    EXPECT_TRUE(controller.waitForLog(QStringLiteral("SRV: 515"))) << "the image went as an online change" << log();
    b.trigger(50300);
    ASSERT_EQ(online()->GetOnlineState(), 4) << log();
    EXPECT_FALSE(online()->IsProgramChanged()) << log();
    const qint64 kept = OnlineBench::nextValue(n);
    EXPECT_GE(kept, before) << "the values are kept";
    // The controller stops the program at the end of every download; Run
    // goes on from the kept values.
    EXPECT_EQ(b.win->GetStatusBar()->runStateField()->text(), QStringLiteral("停止"));
    b.trigger(51200);
    ASSERT_TRUE(wbtest::waitFor([&] { return OnlineBench::nextValue(n) >= kept + 2000; }, 20000))
        << kept << " " << OnlineBench::valueOf(n) << " " << b.win->GetStatusBar()->runStateField()->text().toStdString() << log();
    EXPECT_EQ((OnlineBench::valueOf(n) - kept) % 1000, 0) << "the changed statement runs";
    CBaseDB* shownM = nullptr;
    const auto& groups = OnlineBench::station()->GroupMap();
    for (auto it = groups.cbegin(); it != groups.cend(); ++it)
        if (it.key().compare(QStringLiteral("Main"), Qt::CaseInsensitive) == 0 && it.value())
            shownM = it.value()->FindVarByName(QStringLiteral("m"));
    ASSERT_NE(shownM, nullptr);
    ASSERT_GT(shownM->GetOnlineRefNum(), 0) << "Main's text shows m online";
    b.trigger(50300);
    ASSERT_EQ(online()->GetOnlineState(), 0);
    // Leaving online ends the editor's registrations: the edit below
    // replaces m, and no registration may name the old one.
    EXPECT_EQ(shownM->GetOnlineRefNum(), 0);

    // m becomes an INT in Main's variable table: it cannot keep its place.
    QTreeView* table = nullptr;
    int typeColumn = -1;
    int row = -1;
    for (QTreeView* view : editor->findChildren<QTreeView*>())
        for (int r = 0; view->inherits("CVarBaseView") && r < view->model()->rowCount(); ++r)
            if (view->model()->index(r, 0).data().toString() == QStringLiteral("m")) {
                table = view;
                row = r;
            }
    ASSERT_NE(table, nullptr);
    QAbstractItemModel* model = table->model();
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal).toString() == QStringLiteral("类型"))
            typeColumn = c;
    ASSERT_GE(typeColumn, 0);
    // A double click on the cell, the new type typed, Enter.
    const QModelIndex type = model->index(row, typeColumn);
    b.win->show();
    table->scrollTo(type);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, table->visualRect(type).center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, table->visualRect(type).center());
    QLineEdit* cell = nullptr;
    ASSERT_TRUE(wbtest::waitFor([&] {
        for (QLineEdit* e : table->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible())
                cell = e;
        return cell != nullptr;
    })) << "the type cell opens for editing";
    cell->selectAll();
    QTest::keyClicks(cell, QStringLiteral("INT"));
    QTest::keyClick(cell, Qt::Key_Return);
    // The delegate commits on the next turn of the event loop.
    ASSERT_TRUE(wbtest::waitFor([&] { return model->index(row, typeColumn).data().toString() == QStringLiteral("INT"); }))
        << b.ui.messageTexts().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(CAppGlobalFunc::GetCompileProjectFlag(), 0) << "the edit leaves the project to be compiled";
    b.trigger(30000);
    ASSERT_EQ(CAppGlobalFunc::GetCompileProjectFlag(), 1) << syntaxTexts(b.win.get()).join(QLatin1Char('|')).toStdString();

    // Cancelled: nothing goes to the controller, the old program goes on.
    const int changes = controller.count(QStringLiteral("SRV: 515"));
    const int files = controller.count(QStringLiteral("FILE"));
    answer(QStringLiteral("取消"), QStringLiteral("workbench_DownloadFullOnly"));
    b.trigger(50000);
    ASSERT_EQ(asked.size(), 2);
    asked.last().buttons.sort();
    EXPECT_EQ(asked.last().buttons, QStringList({QStringLiteral("取消"), QStringLiteral("完整下载")}));
    EXPECT_TRUE(asked.last().text.contains(QStringLiteral("不能在线修改：变量MAIN.M的位置或类型改变")))
        << asked.last().text.toStdString();
    EXPECT_EQ(controller.count(QStringLiteral("FILE")), files) << log();
    EXPECT_EQ(controller.count(QStringLiteral("SRV: 515")), changes);
    EXPECT_EQ(online()->GetOnlineState(), 0);

    // In full: every value starts anew, the program stopped.
    answer(QStringLiteral("完整下载"), QStringLiteral("workbench_DownloadFullOnly"));
    b.trigger(50000);
    ASSERT_EQ(asked.size(), 3);
    EXPECT_TRUE(controller.waitForLog(QStringLiteral("File=DOWNLOAD.SDB"))) << log();
    EXPECT_EQ(controller.count(QStringLiteral("SRV: 515")), changes) << log();
    b.trigger(50300);
    ASSERT_EQ(online()->GetOnlineState(), 4) << log();
    EXPECT_FALSE(online()->IsProgramChanged()) << log();
    EXPECT_EQ(OnlineBench::nextValue(n), 0) << log();
    b.trigger(50300);
}

// A task whose code faults stops the simulated program: the output window
// names the task and why (its status record), the status bar's run state
// shows the error. A stop the user asks for reports no fault.
TEST(OnlineCommands, AFaultingTaskIsReportedWhenTheProgramStops)
{
    OnlineBench b;
    b.installSimulator();
    b.openStProject(QStringLiteral("Fault"),
                    {{QStringLiteral("PROGRAM Main\nVAR n : DINT; d : DINT; q : DINT; arm : BOOL; END_VAR"),
                      QStringLiteral("n := n + 1;\nIF arm THEN\nq := 100 / d;\nEND_IF;\n")}});
    b.trigger(30000);
    ASSERT_EQ(CAppGlobalFunc::GetCompileProjectFlag(), 1) << syntaxTexts(b.win.get()).join(QLatin1Char('|')).toStdString();
    CBaseDB* n = b.watch(QStringLiteral("Main"), QStringLiteral("n"));
    CBaseDB* arm = b.watch(QStringLiteral("Main"), QStringLiteral("arm"));
    ASSERT_TRUE(n && arm);
    b.trigger(50400);
    ASSERT_EQ(online()->GetOnlineState(), 2) << b.outputLines().join(QLatin1Char('|')).toStdString() << "\n"
                                             << OnlineBench::simulatorLog().toStdString();
    auto runState = [&] { return b.win->GetStatusBar()->runStateField()->text(); };
    const QString fault = QStringLiteral("任务'Task1'异常停止：程序执行异常（状态7）");

    // Running, then stopped by the user: no fault.
    b.trigger(51200);
    const qint64 first = OnlineBench::nextValue(n);
    ASSERT_NE(first, LLONG_MIN);
    EXPECT_TRUE(wbtest::waitFor([&] { return OnlineBench::valueOf(n) > first; }, 20000));
    b.trigger(51300);
    EXPECT_TRUE(wbtest::waitFor([&] { return runState() == QStringLiteral("停止"); }));
    EXPECT_FALSE(b.outputLines().join(QLatin1Char('|')).contains(QStringLiteral("异常停止")))
        << b.outputLines().join(QLatin1Char('|')).toStdString();

    // Running again, then the division by zero: the task's fault is said once.
    b.trigger(51200);
    EXPECT_TRUE(wbtest::waitFor([&] { return runState() == QStringLiteral("运行"); }));
    ASSERT_TRUE(online()->PrepareWriteValue(arm, QStringLiteral("TRUE")));
    ASSERT_TRUE(online()->WriteVars(true, false));
    EXPECT_TRUE(wbtest::waitFor([&] { return b.outputLines().contains(fault); }, 30000))
        << b.outputLines().join(QLatin1Char('|')).toStdString() << "\n" << OnlineBench::simulatorLog().toStdString();
    EXPECT_EQ(b.outputLines().count(fault), 1) << b.outputLines().join(QLatin1Char('|')).toStdString();
    // The run state: the error, not a plain stop.
    EXPECT_TRUE(wbtest::waitFor([&] { return runState() == QStringLiteral("错误"); })) << runState().toStdString();
    EXPECT_TRUE(OnlineBench::simulatorLog().contains(QStringLiteral("exception 258 in POU")))
        << OnlineBench::simulatorLog().toStdString();
    QApplication::processEvents();
    EXPECT_FALSE(vp::test::saveScreenshot(b.win.get(), QStringLiteral("workbench_online_TaskFault")).isEmpty());
}
