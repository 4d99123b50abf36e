// VPTools: the controller maintenance tool. One dialog, no arguments of its
// own; the program ends when the dialog is closed.

#include "VPToolsDlg.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication app(argc, argv);
    int result = 0;
    {
        VPToolsDlg dialog(nullptr);
        dialog.show();
        result = app.exec();
    }
    return result;
}
