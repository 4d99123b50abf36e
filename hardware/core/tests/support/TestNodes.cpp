#include "support/TestNodes.h"

#include <core/HWFactory.h>

#include <QDataStream>

namespace vp::test {

CTstCpu::CTstCpu(QObject* parent) : CModule(parent)
{
    init(QStringLiteral("TST-CPU"));
    setModuleCategory(Controller);
    setModuleKind(20);
}

int CTstCpu::save(QDataStream& s)
{
    CModule::save(s);
    return SaveSonsData(s);
}

int CTstCpu::load(QDataStream& s)
{
    CModule::load(s);
    if (s.status() == QDataStream::Ok)
        LoadSonsData(s);
    return 0;
}

CTstPort::CTstPort(QObject* parent) : CPort(parent)
{
    init(QStringLiteral("TSTPORT"));
}

CTstBus::CTstBus(QObject* parent) : CProcotol(parent)
{
    init(QStringLiteral("TSTBUS"));
    setProtocolType(11);
}

int CTstBus::save(QDataStream& s)
{
    CProcotol::save(s);
    return SaveSonsData(s);
}

int CTstBus::load(QDataStream& s)
{
    CProcotol::load(s);
    if (s.status() == QDataStream::Ok)
        LoadSonsData(s);
    return 0;
}

CTstIo::CTstIo(QObject* parent) : CModule(parent)
{
    init(QStringLiteral("TST-IO"));
    setModuleCategory(Device);
    setModuleKind(11);
}

int CTstIo::save(QDataStream& s)
{
    CModule::save(s);
    s << inputBytes << outputBytes;
    return 0;
}

int CTstIo::load(QDataStream& s)
{
    CModule::load(s);
    s >> inputBytes >> outputBytes;
    return 0;
}

namespace {
void registerAll()
{
    HWRegisterClass<CTstCpu>();
    HWRegisterClass<CTstPort>();
    HWRegisterClass<CTstBus>();
    HWRegisterClass<CTstIo>();
}
}  // namespace

void registerTestNodes()
{
    HWAddRegistrar(&registerAll);
    registerAll();
}

}  // namespace vp::test
