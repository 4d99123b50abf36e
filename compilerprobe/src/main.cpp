// CompilerProbe target <testcase-file>: checks the compiler against one
// test-case script; exit code 0 passed, 1 failed, 2 a fatal scanner error.

#include "Harness.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // The graphical POU classes are graphics items: they need a GUI
    // application, which needs no display on the offscreen platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return probe::runMain(app.arguments());
}
