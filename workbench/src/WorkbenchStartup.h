#pragma once
// Start-up of the workbench program: scaling, crash handler, application
// object, menu definition check, main window, stored options, the project
// of the command line and the event loop.

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

namespace vp::frame {

// The whole program; returns its exit code (-1 without a menu definition
// file).
int RunWorkbench(int argc, char** argv);

// Gives the online container its transport (ControllerLink, for the
// controller and the simulator alike), the identity of the compiled
// program, read from the outputs on disk so a project compiled in an
// earlier session is recognised online, and the memory image of the last
// link. Called before the main window.
void InstallOnlineServices();

// Arms the crash handler: a fatal signal writes a dump below the program's
// DMP folder, tidies the open project and ends the process with a failure
// code.
bool ArmCrashHandler();

// What the crash path tidies for the open document: a project's lock file
// when this process holds it, and the temporary operation log of a project
// that was never saved, moved into the project folder. Nothing for a
// library or without a document.
void CrashTidyLists(QStringList& remove, QVector<QPair<QString, QString>>& moves);

}  // namespace vp::frame
