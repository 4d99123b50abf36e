#pragma once
// Helpers of the workbench suites: a temporary installation with the
// deployed menu definition, and the main window built in it.

#include <testsupport/InstallFixture.h>

#include <QString>

#include <memory>

class CEditorMainWin;

namespace wbtest {

// The menu definition file as the build deploys it.
QString deployedMenuDefinition();

// A temporary installation (the test support's tree) with the deployed
// menudef.xml in its config folder unless `withMenu` is false.
std::unique_ptr<vp::test::InstallFixture> makeInstall(bool withMenu = true);

// Writes text to a file below the installation, creating folders.
bool writeFile(const QString& path, const QByteArray& bytes);

}  // namespace wbtest
