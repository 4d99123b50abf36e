#pragma once
// Installation root and program folder, and every folder derived from them.
// Code never composes installation paths by hand: it asks here, so that tests
// (and relocated installations) can point the whole tree elsewhere.
//
// Precedence: a value set with setInstallRoot()/setProgramDir(), then the
// environment (VP_INSTALL_ROOT, VP_PROGRAM_DIR), then the defaults (the
// program's folder, and its parent as the root). No result ends with '/'.

#include <QString>

namespace vp::paths {

QString installRoot();
QString programDir();

// An empty text removes the override.
void setInstallRoot(const QString& dir);
void setProgramDir(const QString& dir);

QString configDir();         // <root>/config
QString hardwareDir();       // <root>/Target/HardWare
QString opcuaCertDir();      // <root>/Target/HardWare/OPCUA/Certificate
QString nsetconvDir();       // <root>/nsetconv
QString simulatorProgram();  // <root>/Simulation/SoftPlcHost
QString toolsProgram();      // <root>/Tools/VPTools
QString libraryDir();        // <root>/Library
QString helpIndex(const QString& folder);  // <root>/Help/Chinese/<folder>/index.htm
QString dumpDir();           // <program>/DMP

// A file the program keeps for its user (settings, the recent list) that
// lives in the program folder: there while that folder is writable; else in
// the user's configuration folder (QStandardPaths::AppConfigLocation, made
// when missing), which takes a copy of the program folder's file the first
// time, so that an installation's defaults are kept.
QString userFile(const QString& name);

}  // namespace vp::paths
