/*
 * Sets up a temporary installation with a shown main window, and offers file helpers, menu texts
 * and a limit that makes file writes fail. Document flags, lock keys, signal handling and the size
 * limit belong to the whole process, so the destructors here reset them for the next test.
 */
#include "WorkbenchTestSupport.h"

#include "CEditorMainWin.h"
#include "projecttree/CProMgrDockWin.h"

#include <common/UiHost.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/VpCodes.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>

#include <csignal>
#include <sys/resource.h>

namespace wbtest {

QString deployedMenuDefinition()
{
    return QStringLiteral(VP_BINARY_DIR "/config/menudef.xml");
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // A short write counts as a failure; an empty array succeeds, as 0 equals 0.
    return f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

Workbench::Workbench() : install(makeInstall())
{
    CAppGlobalFunc::ResetDocumentFlags();
    vp::ui::setLockKeysOverride(vp::ui::LockKeys{});
    win = std::make_unique<CEditorMainWin>();
    CAppGlobalFunc::SetMainFrmHwnd(win.get());
    win->show();
    QApplication::processEvents();
}

Workbench::~Workbench()
{
    // The window goes first, while the flags and the lock key override it ran with are still in
    // place.
    win.reset();
    CAppGlobalFunc::ResetDocumentFlags();
    vp::ui::setLockKeysOverride(std::nullopt);
}

QAction* Workbench::action(int id) const
{
    return win->GetActionMap().value(id, nullptr);
}

QString Workbench::path(const QString& relative) const
{
    return QDir(work.path()).filePath(relative);
}

// The names and paths are set before the station and its tree are made. For "Demo" the file path
// ends in Demo/Demo.vpk; nothing is written here.
void Workbench::newProjectInMemory(const QString& name)
{
    win->InitialContainer();
    CAppGlobalFunc::SetProjectType(vp::ProjectType::Project);
    CAppGlobalFunc::SetProjectName(name);
    CAppGlobalFunc::SetProjectFileDir(path(name));
    CAppGlobalFunc::SetProjectFilePath(path(name + QLatin1Char('/') + name + QStringLiteral(".vpk")));
    win->CreateNewProjectStation();
    win->GetProMgrDockWin()->InitTreeModel(false);
}

FileSizeLimit::FileSizeLimit()
{
    // By default this signal ends the process; ignored, it lets the write fail with an error
    // instead.
    m_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    m_soft = limit.rlim_cur;
    // Only the soft limit drops, to 64 bytes, so it can be raised again without privileges.
    limit.rlim_cur = 64;
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit()
{
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    // The limit is lifted before the old handler returns, so no write in between can raise the
    // signal.
    limit.rlim_cur = rlim_t(m_soft);
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, m_handler);
}

QStringList menuTexts(const QMenu* menu)
{
    QStringList texts;
    if (menu)
        for (QAction* a : menu->actions())
            if (!a->isSeparator())
                texts << a->text();
    return texts;
}

QStringList Workbench::windowMenuTexts() const
{
    QStringList texts;
    bool below = false;
    for (QAction* a : win->GetWindowMenu()->actions()) {
        // Collecting starts after the first separator and later ones are skipped: A, separator, B,
        // separator, C gives B and C.
        if (a->isSeparator()) {
            below = true;
            continue;
        }
        if (below)
            texts << a->text();
    }
    return texts;
}

std::unique_ptr<vp::test::InstallFixture> makeInstall(bool withMenu)
{
    auto install = std::make_unique<vp::test::InstallFixture>();
    if (withMenu) {
        QFile menu(deployedMenuDefinition());
        if (menu.open(QIODevice::ReadOnly))
            writeFile(install->filePath(QStringLiteral("config/menudef.xml")), menu.readAll());
    }
    return install;
}

}  // namespace wbtest
