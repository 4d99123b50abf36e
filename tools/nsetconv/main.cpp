// nsetconv: the converter the OPC UA compile step runs (see AddressSpace.h).
#include "AddressSpace.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString err;
    const int code = vp::nsetconv::run(app.arguments().mid(1), &err);
    if (!err.isEmpty())
        std::fprintf(stderr, "nsetconv: %s\n", err.toLocal8Bit().constData());
    return code;
}
