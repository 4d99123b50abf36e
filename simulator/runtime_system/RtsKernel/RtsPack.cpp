#include "RtsPack.h"

#include <ctlproto/ByteIo.h>

#include <cstring>

size_t UtlUnpackLoginText(const uint8_t* pData, size_t size, RtsLoginText* pOut)
{
    if (!pData || !pOut)
        return 0;
    ctlproto::ByteReader r(pData, size);
    RtsLoginText t{};
    t.byService = r.u8();
    r.bytes(t.abyReserved, 3);
    t.ulType = r.u32();
    t.ulMode = r.u32();
    t.ulLength = r.u32();
    const uint8_t* text = r.ok() ? r.take(t.ulLength) : nullptr;
    if (!text)
        return 0;
    t.text.assign(reinterpret_cast<const char*>(text), strnlen(reinterpret_cast<const char*>(text), t.ulLength));
    if (t.ulLength > 0 && r.has(1))
        r.skip(1); // the terminating zero, when it was sent
    *pOut = t;
    return r.pos();
}

size_t UtlPackTargetBlock(const RtsTargetBlock& b, uint8_t* pOut, size_t capacity)
{
    ctlproto::SpanWriter w(pOut, capacity);
    w.u32(b.ulSizeRetain).u32(b.ulRetainCycleTime).u16(b.sRetainSaveType).zeros(2);
    w.u32(b.ulFileNumberOfBlocks).u32(b.ulFileBlockSize).u32(b.ulWatchdogInterval).u32(b.ulWatchdogCycleTime);
    w.u16(b.sFileSystem).u8(b.byIECBasePriority).u8(b.bBasicIO);
    for (uint32_t v : b.aulSizes)
        w.u32(v);
    w.u16(b.usDynamic).u16(b.usMarker).u32(b.ulDataLength);
    if (b.ulDataLength)
        w.bytes(b.pData, b.ulDataLength);
    return w.ok() ? w.size() : 0;
}

size_t UtlPackLoginReply(const RtsLoginReply& r, uint8_t* pOut, size_t capacity)
{
    ctlproto::SpanWriter w(pOut, capacity);
    w.u16(r.usResult).u16(r.usAccessLevel).u32(r.ulOne).u32(r.ulZero).u32(r.ulFeatures);
    for (uint32_t v : r.aulValues)
        w.u32(v);
    w.fixedStr(r.szOsName, 32).fixedStr(r.szOsVersion, 32).fixedStr(r.szVendor, 32);
    if (!w.ok())
        return 0;
    size_t block = UtlPackTargetBlock(r.target, pOut + w.size(), capacity - w.size());
    return block ? w.size() + block : 0;
}
