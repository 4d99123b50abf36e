#include "core/CCModule.h"

#include "core/CUnknown.h"

#include <projdata/DiagnoseRecords.h>

#include <QDebug>
#include <QtEndian>

#include <cstring>

namespace {

// Writes one field in the record's order and advances the cursor.
template <typename T>
void put(char*& p, T v, bool bigEndian)
{
    CCPutField(p, v, bigEndian);
}

void putBytes(char*& p, const void* bytes, quint32 n)
{
    if (n && bytes)
        std::memcpy(p, bytes, n);
    p += n;
}

}  // namespace

void ResetCCModule(_tagCCModule& record)
{
    std::memset(&record, 0, sizeof record);
}

void StartCCRecord(_tagCCModule& record, CUnknown* node, bool bigEndian, char kind)
{
    ResetCCModule(record);
    _tagCCRecordHeader& h = record.header;
    h.byByteOrder = bigEndian ? 'M' : 'I';
    h.ulLength = kCCHeaderSize;
    h.byRecordKind = quint8(kind);
    if (!node)
        return;
    h.ulObjectId = node->ObjectID();
    h.byDiagArea = node->getDiagnose() ? node->getDiagnose()->m_byArea : 5;
    h.ulDiagBitOffset = node->GetDiagBitOffset();
    h.ulDiagBitSize = node->GetDiagBitSize();
}

void ReleaseCCModule(_tagCCModule& record)
{
    delete[] record.pAddDnEntries;
    record.pAddDnEntries = nullptr;
    delete[] record.pItems;
    record.pItems = nullptr;
    delete[] record.pSubRecords;
    record.pSubRecords = nullptr;
}

int WriteCCRecordHeader(const _tagCCRecordHeader& h, bool bigEndian, char* dest)
{
    if (!dest)
        return 0;
    char* p = dest;
    put(p, h.byByteOrder, bigEndian);
    put(p, h.ulLength, bigEndian);
    put(p, h.byRecordKind, bigEndian);
    put(p, h.ulObjectId, bigEndian);
    put(p, h.usPortCode, bigEndian);
    put(p, h.usModuleType, bigEndian);
    put(p, h.usKind1, bigEndian);
    put(p, h.byKind2, bigEndian);
    put(p, h.ulAddress, bigEndian);
    put(p, h.byKind3, bigEndian);
    put(p, h.ulKind4, bigEndian);
    put(p, h.ulInputBits, bigEndian);
    put(p, h.ulKind5, bigEndian);
    put(p, h.ulOutputBits, bigEndian);
    put(p, h.byDiagArea, bigEndian);
    put(p, h.ulDiagBitOffset, bigEndian);
    put(p, h.ulDiagBitSize, bigEndian);
    return int(p - dest);
}

int WriteCCParamItem(const _tagCCParam& item, bool bigEndian, char* dest)
{
    if (!dest)
        return 0;
    char* p = dest;
    put(p, item.ParamId, bigEndian);
    put(p, item.ItemNo, bigEndian);
    put(p, item.Flag, bigEndian);
    put(p, item.DataType, bigEndian);
    put(p, item.ValueLength, bigEndian);
    if (item.ValueLength && item.Value)
        putBytes(p, item.Value, item.ValueLength);
    return int(p - dest);
}

int WriteCCAddDnEntry(const _tagCCAddDnEntry& entry, bool bigEndian, char* dest)
{
    if (!dest)
        return 0;
    char* p = dest;
    put(p, entry.ulObjectId, bigEndian);
    put(p, entry.byFlag, bigEndian);
    return int(p - dest);
}

int WriteCCSubRecord(const _tagCCSubRecord& sub, bool bigEndian, char* dest)
{
    if (!dest)
        return 0;
    char* p = dest;
    put(p, sub.by1, bigEndian);
    put(p, sub.ul2, bigEndian);
    put(p, sub.us3, bigEndian);
    put(p, sub.ul4, bigEndian);
    put(p, sub.us5, bigEndian);
    put(p, sub.ul6, bigEndian);
    put(p, sub.usItemCount, bigEndian);
    for (quint16 i = 0; sub.pItems && i < sub.usItemCount; ++i)
        p += WriteCCParamItem(sub.pItems[i], bigEndian, p);
    return int(p - dest);
}

int WriteCCModuleRecord(const _tagCCModule& r, bool bigEndian, char* dest, bool withChangeEntries)
{
    if (!dest)
        return 0;
    char* p = dest;
    p += WriteCCRecordHeader(r.header, bigEndian, p);
    put(p, r.usItemCount, bigEndian);
    for (quint16 i = 0; r.pItems && i < r.usItemCount; ++i)
        p += WriteCCParamItem(r.pItems[i], bigEndian, p);
    put(p, r.ulDataLength, bigEndian);
    if (r.pData)
        putBytes(p, r.pData, r.ulDataLength);
    if (withChangeEntries) {
        put(p, r.ulAddDnCount, bigEndian);
        for (quint32 i = 0; r.pAddDnEntries && i < r.ulAddDnCount; ++i)
            p += WriteCCAddDnEntry(r.pAddDnEntries[i], bigEndian, p);
    }
    put(p, r.usSubRecordCount, bigEndian);
    put(p, r.usChildRecordCount, bigEndian);
    for (quint16 i = 0; r.pSubRecords && i < r.usSubRecordCount; ++i)
        p += WriteCCSubRecord(r.pSubRecords[i], bigEndian, p);
    return int(p - dest);
}

quint32 CCModuleRecordSize(const _tagCCModule& r, bool withChangeEntries)
{
    auto itemsSize = [](const _tagCCParam* items, quint16 n) {
        quint32 size = 0;
        for (quint16 i = 0; items && i < n; ++i)
            size += kCCItemHeadSize + (items[i].Value ? items[i].ValueLength : 0);
        return size;
    };
    quint32 size = kCCHeaderSize + 2 + itemsSize(r.pItems, r.usItemCount) + 4 + (r.pData ? r.ulDataLength : 0);
    if (withChangeEntries)
        size += 4 + (r.pAddDnEntries ? 5 * r.ulAddDnCount : 0);
    size += 4;
    for (quint16 i = 0; r.pSubRecords && i < r.usSubRecordCount; ++i)
        size += kCCSubRecordHeadSize + itemsSize(r.pSubRecords[i].pItems, r.pSubRecords[i].usItemCount);
    return size;
}

void DumpCCSdo(const _tagCCSdo& sdo)
{
    qDebug().noquote() << "*********_tagCCSdo*********";
    qDebug().noquote() << QStringLiteral("usIndex\t\t%1").arg(sdo.usIndex, 0, 16);
    qDebug().noquote() << QStringLiteral("usSubIndex\t\t%1").arg(sdo.usSubIndex, 0, 16);
    qDebug().noquote() << QStringLiteral("usDataType\t\t%1").arg(sdo.usDataType);
    qDebug().noquote() << QStringLiteral("bySize\t\t%1").arg(sdo.bySize);
    qDebug().noquote() << QStringLiteral("Value\t\t%1").arg(sdo.Value, 0, 16);
}

void DumpCCPdoIOChannel(const _tagCCPdoIOChannel& c)
{
    qDebug().noquote() << "*********_tagCCPdoIOChannel*********";
    qDebug().noquote() << QStringLiteral("byBitOffsetInPDO\t%1").arg(c.byBitOffsetInPDO);
    qDebug().noquote() << QStringLiteral("usRefId\t\t%1").arg(c.usRefId);
    qDebug().noquote() << QStringLiteral("usIOType\t\t%1").arg(c.usIOType);
    qDebug().noquote() << QStringLiteral("ulBitOffset\t\t%1").arg(c.ulBitOffset);
    qDebug().noquote() << QStringLiteral("byLength\t\t%1").arg(c.byLength);
}

char* NewCCModuleRecordBuffer(const _tagCCModule& record, bool bigEndian, quint32 length, bool withChangeEntries)
{
    if (length == 0 || CCModuleRecordSize(record, withChangeEntries) != length)
        return nullptr;
    auto* buffer = new char[length]();
    if (WriteCCModuleRecord(record, bigEndian, buffer, withChangeEntries) != int(length)) {
        delete[] buffer;
        return nullptr;
    }
    return buffer;
}

void DumpCCPdo(const _tagCCPdo& pdo)
{
    qDebug().noquote() << "*********_tagCCPdo*********";
    qDebug().noquote() << QStringLiteral("byDirection\t\t%1").arg(pdo.byDirection);
    qDebug().noquote() << QStringLiteral("ulCOBID\t\t%1").arg(pdo.ulCOBID, 0, 16);
    qDebug().noquote() << QStringLiteral("byCMS\t\t%1").arg(pdo.byCMS);
    qDebug().noquote() << QStringLiteral("usInhibitTime\t%1").arg(pdo.usInhibitTime);
    qDebug().noquote() << QStringLiteral("byTransType\t\t%1").arg(pdo.byTransType);
    qDebug().noquote() << QStringLiteral("byNumberOfChannels\t%1").arg(pdo.byNumberOfChannels);
}
