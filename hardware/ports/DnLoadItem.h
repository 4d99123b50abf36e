#pragma once
// The 14-byte download data item of the protocol data parts (Modbus
// masters and slaves, the expansion-bus master, the CANopen master): two
// bytes and three 32-bit words, in this order. Each data part says what
// the fields hold; the masters carry none.

#include <QtGlobal>

#pragma pack(push, 1)
struct tagDnLoadItem {
    quint8 byte1 = 0;
    quint8 byte2 = 0;
    qint32 word1 = 0;
    qint32 word2 = 0;
    qint32 word3 = 0;
};
#pragma pack(pop)
static_assert(sizeof(tagDnLoadItem) == 14, "a download data item is 14 bytes");

// Writes one item in field order, the words big-endian when asked, else
// little-endian: 14, or 0 (nothing written) for a null destination.
int WriteDnLoadItem(const tagDnLoadItem& item, bool bigEndian, char* dst);

// The common head of a protocol data part: int32 0, the format byte, the
// port or link byte and, in a normal record (withItemBlock), the item
// block: int32 8 + the item count, two int32 zeros, then the items. The
// bytes written (6, + 12 + 14 per item with the block); 0 for a null
// destination.
int WriteProtocolDataHead(char* dst, bool bigEndian, quint8 format, quint8 link, bool withItemBlock,
                          const tagDnLoadItem* items = nullptr, int itemCount = 0);
