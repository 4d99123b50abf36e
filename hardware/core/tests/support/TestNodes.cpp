#include "support/TestNodes.h"

#include <core/CCModule.h>
#include <core/HWFactory.h>
#include <core/HWHelpers.h>
#include <hwcatalog/HWCatalogFunc.h>
#include <core/QHWContainer.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>

#include <QDataStream>

namespace vp::test {

class TstRecordBuilder {
public:
    // kind 'M' or 'P'; kept: where a normal record goes.
    template <typename Node>
    static int build(Node* n, char cplType, bool isNormalDn, quint8 kind, uint inBits, uint outBits,
                     QByteArray* kept, int maxKept)
    {
        if (!n->knobs.recordOk)
            return -1;
        const bool big = GetProcoByteOrder(n->knobs.orderKind);
        _tagCCModule r;
        ResetCCModule(r);
        _tagCCRecordHeader& h = r.header;
        h.byByteOrder = big ? 'M' : 'I';
        h.ulLength = kCCHeaderSize;
        h.byRecordKind = kind;
        h.ulObjectId = n->ObjectID();
        h.usModuleType = GetCCModuleType(n);
        h.ulAddress = n->getModuleAddress().toUInt();
        h.ulInputBits = inBits;
        h.ulOutputBits = outBits;
        h.byDiagArea = 5;
        h.ulDiagBitOffset = n->GetDiagBitOffset();
        h.ulDiagBitSize = n->GetDiagBitSize();
        n->FillParamPart(n, cplType, big, r);
        r.header.ulLength += 2;  // the item count: none of the family counts it in FillParamPart
        r.ulDataLength = quint32(n->knobs.data.size());
        r.pData = n->knobs.data.data();
        r.header.ulLength += 4 + r.ulDataLength;
        const int result = n->FinishDownLoadRecord(cplType, isNormalDn, big, r, kept, maxKept);
        ReleaseCCModule(r);
        return result;
    }
};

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

int CTstCpu::CreateDownLoadData(char cplType, bool isNormalDn)
{
    return TstRecordBuilder::build(this, cplType, isNormalDn, 'M', 0, 0, &m_baDownload, 0xFFFF);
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

int CTstBus::CreateDownLoadData(char cplType, bool isNormalDn)
{
    return TstRecordBuilder::build(this, cplType, isNormalDn, 'P', 0, 0, &m_baDownload, 0x7FFFFFFF);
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

int CTstIo::CreateDownLoadData(char cplType, bool isNormalDn)
{
    return TstRecordBuilder::build(this, cplType, isNormalDn, 'M', inputBytes * 8u, outputBytes * 8u, &m_baDownload,
                                   0xFFFF);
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
