#pragma once
// The download record of a hardware node as the controller receives it: a
// 47-byte header, parameter items, a data part of the node kind, the change
// entries of the incremental download and a trailer with the number of
// records of the node's subtree that follow it. The record's byte order is
// big-endian for the kinds the catalog names (GetProcoByteOrder), else
// little-endian; the header's first byte tells which ("M" or "I").
//
// In memory the values are in host order; the writers convert each
// multi-byte field when asked for big-endian and copy them as they lie
// otherwise. Every writer returns the bytes it wrote, 0 for a null
// destination.

#include <hwcatalog/CCParam.h>

#include <QByteArray>
#include <QtEndian>
#include <QtGlobal>

#pragma pack(push, 1)

// The 47 header bytes, in the same packed layout as on the wire.
struct _tagCCRecordHeader {
    quint8 byByteOrder;     // 'M' big-endian, 'I' little-endian
    quint32 ulLength;       // record length (normal download: with its subtree)
    quint8 byRecordKind;    // 'M' module or device, 'P' protocol
    quint32 ulObjectId;
    quint16 usPortCode;     // 200, 201 Ethernet ports; 0 bus devices
    quint16 usModuleType;   // GetCCModuleType
    quint16 usKind1;        // kind-specific
    quint8 byKind2;         // kind-specific
    quint32 ulAddress;      // device address or kind-specific
    quint8 byKind3;         // kind-specific
    quint32 ulKind4;        // kind-specific
    quint32 ulInputBits;
    quint32 ulKind5;        // kind-specific
    quint32 ulOutputBits;
    quint8 byDiagArea;      // 5 when the node has no diagnosis record
    quint32 ulDiagBitOffset;
    quint32 ulDiagBitSize;
};
static_assert(sizeof(_tagCCRecordHeader) == 47, "record header is 47 bytes");

// One change entry of the incremental download.
struct _tagCCAddDnEntry {
    quint32 ulObjectId;
    quint8 byFlag;  // 0 unchanged, 1 new, 2 changed, 3 removed
};
static_assert(sizeof(_tagCCAddDnEntry) == 5, "change entry is 5 bytes");

// CANopen records of the CANopen slave device.
struct _tagCCSdo {
    quint16 usIndex;
    quint16 usSubIndex;
    quint16 usDataType;
    quint8 bySize;
    quint32 Value;
};
static_assert(sizeof(_tagCCSdo) == 11, "SDO record is 11 bytes");

struct _tagCCPdoIOChannel {
    quint8 byBitOffsetInPDO;
    quint16 usRefId;
    quint16 usIOType;
    quint32 ulBitOffset;
    quint8 byLength;
};
static_assert(sizeof(_tagCCPdoIOChannel) == 10, "PDO channel record is 10 bytes");

// The head of a PDO record; its channels follow it.
struct _tagCCPdo {
    quint8 byDirection;  // 1 a receive PDO of the slave, 2 a transmit PDO
    quint32 ulCOBID;
    quint8 byCMS;
    quint16 usInhibitTime;
    quint8 byTransType;
    quint8 byNumberOfChannels;
};
static_assert(sizeof(_tagCCPdo) == 10, "PDO record head is 10 bytes");

#pragma pack(pop)

// An embedded sub-record: 19 bytes on the wire followed by its items,
// which it owns (freed with it, so releasing a record's sub-records frees
// their items too).
struct _tagCCSubRecord {
    _tagCCSubRecord() = default;
    ~_tagCCSubRecord() { delete[] pItems; }
    _tagCCSubRecord(const _tagCCSubRecord&) = delete;
    _tagCCSubRecord& operator=(const _tagCCSubRecord&) = delete;

    quint8 by1 = 0;
    quint32 ul2 = 0;
    quint16 us3 = 0;
    quint32 ul4 = 0;
    quint16 us5 = 0;
    quint32 ul6 = 0;
    quint16 usItemCount = 0;
    _tagCCParam* pItems = nullptr;  // owned (new[])
};

// A whole record in memory; zero it with ResetCCModule before filling, free
// its parts with ReleaseCCModule (the data part belongs to the builder).
struct _tagCCModule {
    _tagCCRecordHeader header;
    quint16 usItemCount;
    _tagCCParam* pItems;  // owned (new[])
    quint32 ulDataLength;
    char* pData;  // the builder's
    quint32 ulAddDnCount;
    _tagCCAddDnEntry* pAddDnEntries;  // owned (new[])
    quint16 usSubRecordCount;
    quint16 usChildRecordCount;
    _tagCCSubRecord* pSubRecords;  // owned (new[])
};

// Bytes of the fixed parts on the wire.
constexpr int kCCHeaderSize = 47;
constexpr int kCCItemHeadSize = 13;
constexpr int kCCSubRecordHeadSize = 19;

// Writes one field of a record in its byte order (big-endian when asked,
// else little-endian) and advances the cursor.
template <typename T>
inline void CCPutField(char*& cursor, T value, bool bigEndian)
{
    if (bigEndian)
        qToBigEndian(value, cursor);
    else
        qToLittleEndian(value, cursor);
    cursor += sizeof(T);
}

// The fields of a record part written one after the other from `start`
// in the part's byte order: w.put<quint16>(value) ...; written() bytes.
struct CCFieldWriter {
    char* start;
    bool bigEndian;
    char* cursor = start;
    int written() const { return int(cursor - start); }
    template <typename T>
    void put(T value)
    {
        CCPutField(cursor, value, bigEndian);
    }
};

void ResetCCModule(_tagCCModule& record);
// A reset record headed for a node: the byte-order mark, the header's own
// length, the record kind ('M' or 'P'), the node id and its diagnosis area
// (5 without a record), offset and size; the kind's fields stay zero.
class CUnknown;
void StartCCRecord(_tagCCModule& record, CUnknown* node, bool bigEndian, char kind);
// Frees the change entries, the items (each frees its value) and the
// sub-records with their items and nulls the pointers; the data part stays
// the builder's.
void ReleaseCCModule(_tagCCModule& record);

int WriteCCRecordHeader(const _tagCCRecordHeader& header, bool bigEndian, char* dest);
int WriteCCParamItem(const _tagCCParam& item, bool bigEndian, char* dest);
int WriteCCAddDnEntry(const _tagCCAddDnEntry& entry, bool bigEndian, char* dest);
int WriteCCSubRecord(const _tagCCSubRecord& sub, bool bigEndian, char* dest);
// The whole record in wire order; the change entries only when asked.
int WriteCCModuleRecord(const _tagCCModule& record, bool bigEndian, char* dest, bool withChangeEntries);
// Bytes WriteCCModuleRecord writes for the record (no writing).
quint32 CCModuleRecordSize(const _tagCCModule& record, bool withChangeEntries);
// A new zero-filled array of length bytes holding the written record (the
// caller's, delete[]); null for a length of 0 or a record that does not
// write exactly that length.
char* NewCCModuleRecordBuffer(const _tagCCModule& record, bool bigEndian, quint32 length, bool withChangeEntries);

// Appends the fields of a kind's data part in the record's byte order
// (single bytes as they are).
struct CCOrderedWriter {
    QByteArray& out;
    bool bigEndian;
    void u8(quint8 v) { out.append(char(v)); }
    void u16(quint16 v)
    {
        char b[2];
        bigEndian ? qToBigEndian(v, b) : qToLittleEndian(v, b);
        out.append(b, 2);
    }
    void u32(quint32 v)
    {
        char b[4];
        bigEndian ? qToBigEndian(v, b) : qToLittleEndian(v, b);
        out.append(b, 4);
    }
    void zeros(int n) { out.append(QByteArray(n, '\0')); }
};

// Debug dumps: a title line, then one line per field (name, tabs, value).
void DumpCCSdo(const _tagCCSdo& sdo);
void DumpCCPdoIOChannel(const _tagCCPdoIOChannel& channel);
void DumpCCPdo(const _tagCCPdo& pdo);
