// probe_setbody <project> <POU> <body-file>: replaces the text of an ST POU
// of a project file and saves it. mkvlk writes only projects whose POUs
// check, so a case that expects the compile to fail gets its body here.

#include "Adapters.h"

#include <iectextedit/CSTPOU.h>

#include <QApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fputs("usage: probe_setbody <project> <POU> <body-file>\n", stderr);
        return 2;
    }
    QFile body(args.at(3));
    probe::POUClasses::regPOUCreate();
    int result = 0;
    if (!body.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s: cannot read\n", qPrintable(args.at(3)));
        result = 1;
    } else if (!probe::CEXInterface().load(args.at(1))) {
        std::fprintf(stderr, "%s: cannot load\n", qPrintable(args.at(1)));
        result = 1;
    } else if (auto* pou = qobject_cast<CSTPOU*>(probe::CPOUFinder(args.at(2)).getPOUObject())) {
        pou->setSTCode(QString::fromUtf8(body.readAll()));
        if (!probe::CEXInterface().save(args.at(1))) {
            std::fprintf(stderr, "%s: cannot save\n", qPrintable(args.at(1)));
            result = 1;
        }
    } else {
        std::fprintf(stderr, "%s: no ST POU %s\n", qPrintable(args.at(1)), qPrintable(args.at(2)));
        result = 1;
    }
    probe::CDeviceMgr::destroyInstance();
    probe::CBaseOnlineSynchro::destroyInstance();
    probe::CDisplayInfoMgr::freeInstance();
    return result;
}
