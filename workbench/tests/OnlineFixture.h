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

class CBaseDB;
class CEditorMainWin;
class CPOU;
class CSTEditorWin;
class CStation;
class QAction;

namespace wbtest {

struct OnlineBench {
    // The controller newDocument picks: the default one of the shipped
    // configuration.
    static inline const QString kController = QStringLiteral("NX776C");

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
    // controller: the model to pick (empty: kController).
    void newDocument(const QString& name, bool library = false, const QString& controller = QString());
    // The controllers the new project dialog offers (the models of its
    // platform tree's leaves), read with the dialog cancelled.
    QStringList offeredControllers();
    // A project with the ST POUs given (declaration, body), a task "Task1"
    // running the first one, written and opened.
    // decorate runs on the built station before it is written.
    QString openStProject(const QString& name, const QList<QPair<QString, QString>>& pous,
                          const std::function<void(CStation*)>& decorate = {});

    // The project tree's New POU on "程序块" (expanded and selected): the
    // name typed, the language's radio button (by object name, "sfcRBtn")
    // clicked, OK.
    void newProgramFromTree(const QString& name, const QString& languageButton);

    // The transport of the online container becomes the fake link.
    void useFakeLink();
    // Puts the simulator of the build tree (or, with a script, that
    // script) where the installation's simulation command starts it.
    void installSimulator();
    void installSimulatorScript(const QByteArray& script);

    // The ST editor of the open work window that shows the POU (where the
    // jumps of the docks land), or null while none does.
    CSTEditorWin* stEditorOf(CPOU* pou) const;

    // The general output window's text, line by line.
    QStringList outputLines() const;
    // The syntax-check window's texts.
    QStringList syntaxLines() const;

    // The sample project of the build tree, with the standard library of
    // the build in the installation as it ships, opened from the work
    // folder.
    QString openSample();
    // Registers a variable of a POU of the open project for monitoring.
    CBaseDB* watch(const QString& pou, const QString& name);
    // Waits, with the event loop running, for the online layer's next
    // watch cycle to read the watched values (false when none comes in ms).
    static bool nextCycle(int ms = 20000);
    // The value of var the next watch cycle brings, as a number (LLONG_MIN
    // when no cycle comes or the value is none).
    static qint64 nextValue(CBaseDB* var);
    // The value of var the last watch cycle brought, as a number (LLONG_MIN
    // when there is none).
    static qint64 valueOf(const CBaseDB* var);
    // What the simulator the simulation command started has printed.
    static QString simulatorLog();
};

// SoftPlcHost of the build tree in a folder of its own on a free port of
// 127.0.0.1, serving as the station's controller.
struct ControllerHost {
    ControllerHost();
    ~ControllerHost();
    ControllerHost(const ControllerHost&) = delete;
    ControllerHost& operator=(const ControllerHost&) = delete;
    // Started and logged in to once; false with the log in `why`.
    bool start(QString& why);
    // The open project's communication address and port become this one.
    void useForStation() const;
    QString log() const;
    bool waitForLog(const QString& text, int ms = 10000) const;
    int count(const QString& text) const;
    quint16 port() const;

private:
    struct Process;
    std::unique_ptr<Process> m_process;
};

// Waits with the event loop running until done() holds or ms pass.
bool waitFor(const std::function<bool()>& done, int ms = 10000);

}  // namespace wbtest
