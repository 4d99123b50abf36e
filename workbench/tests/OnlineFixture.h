#pragma once
// The main window in a temporary installation with the shipped
// configuration (workbench configuration file, the controller File/New
// offers and its target file), fake work windows, and the commands of
// File/New, compile, download, online, simulation and debugging.

#include "FakeWorkWins.h"
#include "WorkbenchTestSupport.h"

#include <testsupport/FakeLink.h>
#include <testsupport/InstallFixture.h>
#include <testsupport/ScriptedUiHost.h>

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class CEditorMainWin;
class CStation;
class QAction;

namespace wbtest {

struct OnlineBench {
    std::unique_ptr<vp::test::InstallFixture> install;
    vp::test::ScriptedUiHost ui;
    QTemporaryDir work;
    FakeWorkWinFactory factory;
    std::unique_ptr<CEditorMainWin> win;
    std::shared_ptr<vp::test::FakeLink> link;

    // prepare runs on the installation before the window is built.
    explicit OnlineBench(const std::function<void(vp::test::InstallFixture&)>& prepare = {});
    ~OnlineBench();

    QAction* action(int id) const;
    QString path(const QString& relative) const;
    static CStation* station();
    // Triggers a command as a click does.
    void trigger(int id);

    // File/New through the new project dialog: a project for the shipped
    // controller, or a user library, in the work folder.
    void newDocument(const QString& name, bool library = false);
    // A project with the ST POUs given (declaration, body), a task "Task1"
    // running the first one, written and opened.
    QString openStProject(const QString& name, const QList<QPair<QString, QString>>& pous);

    // The transport of the online container becomes the fake link.
    void useFakeLink();
    // Puts the simulator of the build tree (or, with a script, that
    // script) where the installation's simulation command starts it.
    void installSimulator();
    void installSimulatorScript(const QByteArray& script);

    // The general output window's text, line by line.
    QStringList outputLines() const;
};

// Waits with the event loop running until done() holds or ms pass.
bool waitFor(const std::function<bool()>& done, int ms = 10000);

}  // namespace wbtest
