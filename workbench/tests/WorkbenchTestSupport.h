#pragma once
// Helpers of the workbench suites: a temporary installation with the
// deployed menu definition, and the main window built in it.

#include <testsupport/InstallFixture.h>
#include <testsupport/ScriptedUiHost.h>

#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <ostream>

// Readable texts in test failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

class CEditorMainWin;
class QAction;
class QMenu;

namespace wbtest {

// The menu definition file as the build deploys it.
QString deployedMenuDefinition();

// A temporary installation (the test support's tree) with the deployed
// menudef.xml in its config folder unless `withMenu` is false.
std::unique_ptr<vp::test::InstallFixture> makeInstall(bool withMenu = true);

// Writes text to a file below the installation, creating folders.
bool writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);

// The main window built in a temporary installation with the deployed
// menus, under a scripted UI host, with a temporary work folder and the
// document flags of a fresh process.
struct Workbench {
    std::unique_ptr<vp::test::InstallFixture> install;
    vp::test::ScriptedUiHost ui;
    QTemporaryDir work;
    std::unique_ptr<CEditorMainWin> win;

    Workbench();
    ~Workbench();
    QAction* action(int id) const;
    // A path below the work folder.
    QString path(const QString& relative) const;
    // A project <work>/<name>/<name>.vpk that exists only in memory, with
    // the containers and flags of a new document and its project tree.
    void newProjectInMemory(const QString& name);
    // The Window menu's entries below its separator, as texts.
    QStringList windowMenuTexts() const;
};

// Writes made while it lives fail once a file passes 64 bytes (the process
// ignores SIGXFSZ meanwhile, so the write reports the error).
class FileSizeLimit {
public:
    FileSizeLimit();
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    unsigned long long m_soft = 0;
    void (*m_handler)(int) = nullptr;
};

// The texts of a menu's actions (separators left out).
QStringList menuTexts(const QMenu* menu);

}  // namespace wbtest
