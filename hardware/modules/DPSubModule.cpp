/*
 * Keeps one slot's configuration and parameter bytes in buffers it owns, and moves the slot to and
 * from the project stream. Each byte block is streamed as a count followed by a block with its own
 * count, and loading accepts it only when the two agree. Loading reports trouble through the
 * stream's status and stops at the first bad block, so later fields then keep their earlier
 * values. The byte counts are members apart from the buffers, and callers must keep both in step.
 */
#include "modules/DPSubModule.h"

#include <hwcatalog/CGsd.h>
#include <projdata/CAppGlobalFunc.h>

#include <QDataStream>
#include <QIODevice>

#include <cstring>

namespace {

// A counted byte array of exactly `expected` bytes into a new[] buffer of
// `expected + extra` zeroed bytes; false (stream refused) when the count
// differs or the bytes are not there.
bool readCounted(QDataStream& s, quint32 expected, int extra, quint8*& out)
{
    quint32 length = 0;
    s >> length;
    if (s.status() != QDataStream::Ok)
        return false;
    const QIODevice* device = s.device();
    // Checked before allocating, so a damaged count cannot ask for more memory than the device has
    // bytes left.
    if (length != expected || (device && qint64(length) > device->bytesAvailable())) {
        s.setStatus(QDataStream::ReadCorruptData);
        return false;
    }
    // The caller's pointer is set before the bytes are read, so after a short read the buffer
    // still belongs to the object and its destructor frees it.
    out = new quint8[length + quint32(extra)]();
    if (s.readRawData(reinterpret_cast<char*>(out), int(length)) != int(length)) {
        s.setStatus(QDataStream::ReadPastEnd);
        return false;
    }
    return true;
}

}  // namespace

QDPModule::QDPModule(QObject* parent) : QObject(parent) {}

QDPModule::~QDPModule()
{
    delete[] m_pCfgData;
    delete[] m_pPrmData;
}

// The old buffer is freed first, so the source must not point into it.
void QDPModule::setConfigData(const quint8* bytes, quint16 length)
{
    delete[] m_pCfgData;
    m_pCfgData = nullptr;
    if (!bytes || length == 0)
        return;
    m_pCfgData = new quint8[length];
    std::memcpy(m_pCfgData, bytes, length);
}

void QDPModule::setUserParamData(const quint8* bytes, quint16 length)
{
    delete[] m_pPrmData;
    m_pPrmData = nullptr;
    if (!bytes || length == 0)
        return;
    // The extra byte stays zero behind the data: three bytes give a buffer of four.
    m_pPrmData = new quint8[length + 1u]();
    std::memcpy(m_pPrmData, bytes, length);
}

// Leaves the byte buffers, their counts, the offsets and the start channel alone; those are set
// separately.
bool QDPModule::initFromModuleEntry(int index, const tagDP_MODULE_CFG* list)
{
    if (!list || !list->CfgInfos || index < 0 || index >= int(list->ModuleNum))
        return false;
    const tagModuleCfgInfo& entry = list->CfgInfos[index];
    m_cKind = qint8(entry.IoKind);
    m_usInputLength = entry.InLen;
    m_usOutputLength = entry.OutLen;
    m_usChannelCount = entry.UnitNum;
    m_iInputDataType = entry.InUnit;
    m_iOutputDataType = entry.OutUnit;
    // Borrowed from the list, which must outlive this use.
    m_pCfgItems = entry.Items;
    return true;
}

// Results map to themselves, so applying it twice does no harm.
int QDPModule::NormalizeDPChannelType(int code)
{
    switch (code) {
    case 0: case 12: return 12;
    case 4: case 5: return 5;
    case 1: return 1;
    case 2: return 2;
    case 3: return 3;
    case 6: return 6;
    default: return code;
    }
}

// Stream order: module index, id (from version 52), configuration count and
// counted bytes, parameter count and counted bytes, input and output
// offsets, input and output lengths, kind, start channel, channel count,
// name, input and output data types, the two flags.
int QDPModule::save(QDataStream& s)
{
    s << m_iModuleIndex << m_iId;
    s << m_usCfgLen;
    // writeBytes puts its own 32-bit count before the bytes, the second count that load compares.
    if (m_usCfgLen != 0)
        s.writeBytes(reinterpret_cast<const char*>(m_pCfgData), m_pCfgData ? m_usCfgLen : 0);
    // A count without a buffer is saved as 0, so load expects no block.
    const qint32 prmLen = m_pPrmData ? m_iPrmLen : 0;
    s << prmLen;
    if (prmLen != 0)
        s.writeBytes(reinterpret_cast<const char*>(m_pPrmData), uint(prmLen));
    s << m_uiInputOffset << m_uiOutputOffset << m_usInputLength << m_usOutputLength << m_cKind;
    s << m_usStartChannel << m_usChannelCount << m_strName;
    s << m_iInputDataType << m_iOutputDataType << m_bFlagA << m_bFlagB;
    return 0;
}

int QDPModule::load(QDataStream& s)
{
    s >> m_iModuleIndex;
    // The id is read only where the format has it; reading it from an older stream would shift
    // every field after it.
    if (CAppGlobalFunc::GetSerilizeVersion() >= 52)
        s >> m_iId;
    else
        m_iId = 0;
    // Cleared before reading, because readCounted overwrites the pointer without freeing it and an
    // early return must not leave old bytes behind.
    delete[] m_pCfgData;
    m_pCfgData = nullptr;
    delete[] m_pPrmData;
    m_pPrmData = nullptr;
    s >> m_usCfgLen;
    if (s.status() != QDataStream::Ok)
        return 0;
    if (m_usCfgLen != 0 && !readCounted(s, m_usCfgLen, 0, m_pCfgData))
        return 0;
    s >> m_iPrmLen;
    if (s.status() != QDataStream::Ok)
        return 0;
    // Refused before the conversion to unsigned, which would turn -1 into 4294967295.
    if (m_iPrmLen < 0) {
        s.setStatus(QDataStream::ReadCorruptData);
        return 0;
    }
    if (m_iPrmLen != 0 && !readCounted(s, quint32(m_iPrmLen), 1, m_pPrmData))
        return 0;
    s >> m_uiInputOffset >> m_uiOutputOffset >> m_usInputLength >> m_usOutputLength >> m_cKind;
    s >> m_usStartChannel >> m_usChannelCount >> m_strName;
    s >> m_iInputDataType >> m_iOutputDataType >> m_bFlagA >> m_bFlagB;
    return 0;
}
