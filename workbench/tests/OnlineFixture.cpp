#include "OnlineFixture.h"

#include "CEditorMainWin.h"
#include "actions/CommandActions.h"
#include "dialogs/CDlgNewProject.h"
#include "views/OutputWindows.h"

#include <base/Paths.h>
#include <common/UiHost.h>
#include <iectextedit/CSTPOU.h>
#include <online/COnlineContainer.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>
#include <projdata/VpCodes.h>
#include <serialize/ProjectFile.h>
#include <testsupport/ProjectBuilder.h>
#include <xcg/XcgApi.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QToolBox>
#include <QTreeWidget>

namespace wbtest {

namespace {

void copyShipped(const vp::test::InstallFixture& install, const QString& relative)
{
    const QString to = install.filePath(relative);
    QDir().mkpath(QFileInfo(to).absolutePath());
    QFile::remove(to);
    EXPECT_TRUE(QFile::copy(QStringLiteral(VP_BINARY_DIR "/") + relative, to)) << relative.toStdString();
}

}  // namespace

OnlineBench::OnlineBench(const std::function<void(vp::test::InstallFixture&)>& prepare) : install(makeInstall())
{
    for (const char* file : {"bin/VP_PLC_CombineLib.ini", "Target/Config/V3.1.6B1/XC-200.ini",
                             "Target/HardWare/NXLibTree.xml"})
        copyShipped(*install, QLatin1String(file));
    if (prepare)
        prepare(*install);
    CAppGlobalFunc::ResetDocumentFlags();
    vp::ui::setLockKeysOverride(vp::ui::LockKeys{});
    win = std::make_unique<CEditorMainWin>();
    CAppGlobalFunc::SetMainFrmHwnd(win.get());
    win->show();
    QApplication::processEvents();
}

OnlineBench::~OnlineBench()
{
    if (CStation* s = station())
        if (auto* online = qobject_cast<COnlineContainer*>(s->GetBaseOnlineContainer()))
            online->GoOffline();
    win.reset();
    COnlineContainer::ReleaseInstance();
    // The compiler's trees of the last compile live until the next one.
    vp::xcg::Arena::reset();
    COnlineContainer::SetLinkFactory({});
    vp::frame::setSimulationClock({});
    while (CAppGlobalFunc::IsUILocked())
        CAppGlobalFunc::UIUnLock();
    CAppGlobalFunc::ResetDocumentFlags();
    vp::ui::setLockKeysOverride(std::nullopt);
}

QAction* OnlineBench::action(int id) const
{
    return win->GetActionMap().value(id, nullptr);
}

QString OnlineBench::path(const QString& relative) const
{
    return QDir(work.path()).filePath(relative);
}

CStation* OnlineBench::station()
{
    return CAppGlobalFunc::GetStation();
}

void OnlineBench::trigger(int id)
{
    QAction* a = action(id);
    ASSERT_NE(a, nullptr) << id;
    a->trigger();
}

void OnlineBench::newDocument(const QString& name, bool library)
{
    const QString location = work.path();
    ui.expectDialog(QStringLiteral("CDlgNewProject"), [=](QDialog* d) {
        auto* dlg = qobject_cast<CDlgNewProject*>(d);
        if (library) {
            dlg->ToolBox()->setCurrentIndex(1);
        } else {
            QTreeWidget* tree = dlg->PlatformTree();
            const QList<QTreeWidgetItem*> hits = tree->findItems(QStringLiteral("XC-200"),
                                                                 Qt::MatchExactly | Qt::MatchRecursive);
            EXPECT_FALSE(hits.isEmpty());
            if (hits.isEmpty())
                return int(QDialog::Rejected);
            tree->setCurrentItem(hits.first());
            emit tree->itemClicked(hits.first(), 0);
        }
        dlg->NameEdit()->setText(name);
        dlg->LocationEdit()->setText(location);
        EXPECT_TRUE(dlg->OkButton()->isEnabled());
        dlg->OkButton()->click();
        return dlg->result();
    });
    trigger(10100);
}

QString OnlineBench::openStProject(const QString& name, const QList<QPair<QString, QString>>& pous)
{
    const QString folder = path(name);
    QDir().mkpath(folder);
    const QString file = folder + QLatin1Char('/') + name + QStringLiteral(".vpk");
    {
        vp::test::ProjectBuilder b;
        b.project(name, vp::ProjectType::Project);
        for (const auto& pou : pous) {
            b.pou(pou.first, pou.second, vp::PouLang::ST);
            const QString pouName = pou.first.section(QLatin1Char('\n'), 0, 0).section(QLatin1Char(' '), 1, 1);
            auto* st = dynamic_cast<CSTPOU*>(b.pouNamed(pouName));
            EXPECT_NE(st, nullptr) << pouName.toStdString();
            if (st)
                st->setSTCode(pou.second);
        }
        if (!pous.isEmpty()) {
            const QString first = pous.first().first.section(QLatin1Char(' '), 1, 1).section(QLatin1Char('\n'), 0, 0);
            b.task(QStringLiteral("Task1"), 0, 10000, {first});
        }
        EXPECT_TRUE(b.ok()) << b.errors().join(QLatin1Char('\n')).toStdString();
        const vp::ProjectFile::Result written = vp::ProjectFile::write(file, *b.station(), false);
        EXPECT_TRUE(written.ok()) << written.message.toStdString();
    }
    EXPECT_TRUE(win->OpenProjectFile(file));
    return file;
}

void OnlineBench::useFakeLink()
{
    link = std::make_shared<vp::test::FakeLink>();
    COnlineContainer::SetLinkFactory(vp::test::FakeLink::factoryFor(link));
}

void OnlineBench::installSimulator()
{
    const QString to = vp::paths::simulatorProgram();
    QDir().mkpath(QFileInfo(to).absolutePath());
    ASSERT_TRUE(QFile::copy(QStringLiteral(VP_BINARY_DIR "/Simulation/SoftPlcHost"), to));
    QFile::setPermissions(to, QFile::permissions(to) | QFileDevice::ExeOwner);
}

void OnlineBench::installSimulatorScript(const QByteArray& script)
{
    const QString to = vp::paths::simulatorProgram();
    ASSERT_TRUE(writeFile(to, script));
    QFile::setPermissions(to, QFile::permissions(to) | QFileDevice::ExeOwner | QFileDevice::ReadOwner);
}

QStringList OnlineBench::outputLines() const
{
    CComInfoWin* output = win->GetOutputWin();
    return output ? output->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts) : QStringList();
}

bool waitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

}  // namespace wbtest
