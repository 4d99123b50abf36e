#include "RtsPack.h"

#include "RtsWire.h"

#include <cstring>

size_t UtlUnpackLoginText(const uint8_t* pData, size_t size, RtsLoginText* pOut)
{
    if (!pData || !pOut)
        return 0;
    WireReader r(pData, size);
    RtsLoginText t{};
    if (!r.u8(t.byService) || !r.bytes(t.abyReserved, 3) || !r.u32(t.ulType) || !r.u32(t.ulMode) ||
        !r.u32(t.ulLength))
        return 0;
    if (t.ulLength > r.remaining())
        return 0;
    const char* text = reinterpret_cast<const char*>(r.here());
    t.text.assign(text, strnlen(text, t.ulLength));
    r.skip(t.ulLength);
    if (t.ulLength > 0)
        r.skip(1); // the terminating zero, when it was sent
    *pOut = t;
    return r.pos();
}

size_t UtlPackTargetBlock(const RtsTargetBlock& b, uint8_t* pOut, size_t capacity)
{
    WireWriter w(pOut, capacity);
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
    WireWriter w(pOut, capacity);
    w.u16(r.usResult).u16(r.usAccessLevel).u32(r.ulOne).u32(r.ulZero).u32(r.ulFeatures);
    for (uint32_t v : r.aulValues)
        w.u32(v);
    w.text(r.szOsName, 32).text(r.szOsVersion, 32).text(r.szVendor, 32);
    if (!w.ok())
        return 0;
    size_t block = UtlPackTargetBlock(r.target, pOut + w.size(), capacity - w.size());
    return block ? w.size() + block : 0;
}
