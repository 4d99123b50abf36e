// The writers of the OPC UA server's parameter block.
#include "ports/OpcUaBlock.h"

#include <base/Bytes.h>
#include <corefunc/CoreFunc.h>

#include <cstring>

namespace {

void putInt(vp::ByteWriter& w, quint32 value, bool bigEndian)
{
    if (bigEndian)
        w.u32be(value);
    else
        w.u32le(value);
}

void appendBlock(vp::ByteWriter& w, const tagOpcuaDownloadBlock& block, bool bigEndian)
{
    putInt(w, quint32(block.type), bigEndian);
    putInt(w, quint32(block.payloadLength), bigEndian);
    putInt(w, block.crc, bigEndian);
    const int length = qMax(0, block.payloadLength);
    if (block.payload)
        w.bytes(block.payload, length);
    else
        w.zeros(length);
}

unsigned copyOut(const vp::ByteWriter& w, char* dst)
{
    std::memcpy(dst, w.data().constData(), size_t(w.size()));
    return unsigned(w.size());
}

}  // namespace

unsigned WriteOpcuaDownloadBlock(const tagOpcuaDownloadBlock& block, bool bigEndian, char* dst)
{
    if (!dst)
        return 0;
    vp::ByteWriter w;
    appendBlock(w, block, bigEndian);
    return copyOut(w, dst);
}

unsigned WriteOpcuaServerParamBlock(const tagOpcuaServerParam& param, bool bigEndian, char* dst)
{
    if (!dst)
        return 0;
    vp::ByteWriter w;
    putInt(w, quint32(param.reserved), bigEndian);
    w.u8(param.format).u8(param.port);
    putInt(w, quint32(param.itemBlockLength), bigEndian);
    putInt(w, quint32(param.itemBlockWord1), bigEndian);
    putInt(w, quint32(param.itemBlockWord2), bigEndian);
    for (qint32 setting : param.settings)
        putInt(w, quint32(setting), bigEndian);
    putInt(w, quint32(param.blockCount), bigEndian);
    w.bytes(param.applicationName, int(sizeof param.applicationName));
    w.bytes(param.reserved2, int(sizeof param.reserved2));
    for (qint32 i = 0; param.blocks && i < param.blockCount; ++i)
        appendBlock(w, param.blocks[i], bigEndian);
    return copyOut(w, dst);
}

unsigned OpcuaServerParamBlockSize(const tagOpcuaServerParam& param)
{
    unsigned size = tagOpcuaServerParam::kFixedSize;
    for (qint32 i = 0; param.blocks && i < param.blockCount; ++i)
        size += 12 + unsigned(qMax(0, param.blocks[i].payloadLength));
    return size;
}

tagOpcuaDownloadBlock MakeOpcuaDownloadBlock(qint32 type, const QByteArray& payload)
{
    tagOpcuaDownloadBlock block;
    block.type = type;
    block.payloadLength = payload.size();
    block.crc = CoreFunc::CreateCRC32Checksum(reinterpret_cast<const unsigned char*>(payload.constData()),
                                              quint32(payload.size()));
    block.payload = payload.constData();
    return block;
}

void SetOpcuaApplicationName(tagOpcuaServerParam& param, const QString& name)
{
    vp::ByteWriter w;
    w.fixedText(name, tagOpcuaServerParam::kNameSize, vp::TextEncoding::Utf8, true);
    copyOut(w, param.applicationName);
}
