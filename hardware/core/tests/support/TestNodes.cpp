#include "support/TestNodes.h"

#include <core/HWFactory.h>
#include <core/QHWContainer.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>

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
    s << inputBytes << outputBytes << inputBitOffset << outputBitOffset;
    return 0;
}

int CTstIo::load(QDataStream& s)
{
    CModule::load(s);
    s >> inputBytes >> outputBytes >> inputBitOffset >> outputBitOffset;
    return 0;
}

bool CTstIo::AllocInOutMem()
{
    CStation* station = CAppGlobalFunc::GetStation();
    auto* hw = station ? qobject_cast<QHWContainer*>(station->GetBaseDpContainer()) : nullptr;
    if (!hw)
        return true;
    const struct { quint16 bytes; uint* bitOffset; quint8 area; } areas[] = {
        {inputBytes, &inputBitOffset, 1}, {outputBytes, &outputBitOffset, 2}};
    for (const auto& a : areas) {
        if (!a.bytes)
            continue;
        tagOffsetMemoryInfo r;
        r.ulSize = a.bytes;
        const int at = hw->AllocOffset(0, 0, &r, a.area);
        if (at < 0)
            throw QStringLiteral("no place");
        *a.bitOffset = uint(at) * 8;
    }
    return true;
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
