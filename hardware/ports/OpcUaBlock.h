#pragma once
// The OPC UA server's parameter block: the data part of the server's
// download record. A fixed run of server settings (150 bytes) followed by
// the server's download blocks (address space, certificates, security
// settings, user file), each with its type, length and CRC-32. The server
// node fills the in-memory record; the writers turn it into bytes.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// One download block; the payload is the caller's and must outlive the
// write.
struct tagOpcuaDownloadBlock {
    qint32 type = 0;
    qint32 payloadLength = 0;
    quint32 crc = 0;  // CRC-32 of the payload
    const char* payload = nullptr;
};

// The server settings in record order. The settings are the server node's
// parameters 10102, 10103, 10104, the constant 20000, 10105, 10106, 10108,
// 10107, 10109, then two zeros.
struct tagOpcuaServerParam {
    static constexpr int kSettings = 11;
    static constexpr int kNameSize = 64;
    static constexpr int kReservedSize = 20;
    // Bytes of the fixed part on the wire.
    static constexpr unsigned kFixedSize = 150;

    qint32 reserved = 0;
    quint8 format = 2;
    quint8 port = 0;  // the low byte of the server's port code: 200 or 201
    qint32 itemBlockLength = 8;
    qint32 itemBlockWord1 = 0;
    qint32 itemBlockWord2 = 0;
    qint32 settings[kSettings] = {};
    qint32 blockCount = 0;
    char applicationName[kNameSize] = {};  // UTF-8, zero-padded
    char reserved2[kReservedSize] = {};
    const tagOpcuaDownloadBlock* blocks = nullptr;  // blockCount entries, the caller's
};

// Writes the block into dst: 150 bytes, then each download block; the bytes
// written, 0 for a null dst. The int32 fields are big-endian when asked,
// else little-endian; the name and reserved bytes are copied as they are.
unsigned WriteOpcuaServerParamBlock(const tagOpcuaServerParam& param, bool bigEndian, char* dst);
// Writes one download block (type, length, CRC, payload): 12 + payload
// length, 0 for a null dst.
unsigned WriteOpcuaDownloadBlock(const tagOpcuaDownloadBlock& block, bool bigEndian, char* dst);
// The bytes WriteOpcuaServerParamBlock writes for the record.
unsigned OpcuaServerParamBlockSize(const tagOpcuaServerParam& param);

// A block over the payload with its length and CRC-32.
tagOpcuaDownloadBlock MakeOpcuaDownloadBlock(qint32 type, const QByteArray& payload);
// Puts the application name into the record: UTF-8, at most 63 bytes cut
// between characters, the rest of the 64 bytes zero.
void SetOpcuaApplicationName(tagOpcuaServerParam& param, const QString& name);
