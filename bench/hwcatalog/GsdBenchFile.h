#pragma once
// A large modular slave description for the GSD reader's benchmark: value
// texts, parameter descriptions of every width, device-level constants and
// references, and modules that each carry their own parameter bytes with a
// constant and references.

#include <QByteArray>
#include <QString>

namespace gsdbench {

constexpr int kModules = 1000;

// The file's text.
QByteArray buildGsdText(int modules = kModules);

// Writes the text into the import folder of the current installation
// (Target/HardWare/VP_Import/Other_GSDfiles/<name>); true when written.
bool writeGsdFile(const QString& name, const QByteArray& text);

}  // namespace gsdbench
