#include "plcvm/isa/Image.h"

#include "plcvm/isa/Opcodes.h"

#include <algorithm>
#include <map>

namespace plc::isa {

bool readImageHeader(const uint8_t* image, size_t size, ImageHeader& h)
{
    ByteReader r(image, size);
    h.magic = r.u32();
    h.isa = r.u32();
    h.codeInit = r.u32();
    h.functionTable = r.u32();
    h.sizeTable = r.u32();
    h.relocTable = r.u32();
    h.dataNeeded = r.u32();
    h.retainSize = r.u32();
    h.checksum = r.u32();
    h.functionCount = r.u32();
    h.hasPersistent = r.u32();
    h.persistentOffset = r.u32();
    return r.ok();
}

void writeImageHeader(uint8_t* p, const ImageHeader& h)
{
    const uint32_t words[12] = {h.magic, h.isa, h.codeInit, h.functionTable, h.sizeTable, h.relocTable,
                                h.dataNeeded, h.retainSize, h.checksum, h.functionCount, h.hasPersistent,
                                h.persistentOffset};
    for (int i = 0; i < 12; ++i)
        putU32(p + 4 * i, words[i]);
}

bool isaSupported(uint32_t isa) { return (isa >> 16) == (kIsaVersion >> 16) && (isa & 0xFFFF) <= (kIsaVersion & 0xFFFF); }

void writeDirectory(ByteWriter& w, const std::vector<DirEntry>& entries)
{
    w.u32(kDirectoryMagic);
    w.u32(static_cast<uint32_t>(entries.size()));
    for (const DirEntry& e : entries) {
        w.u32(e.offset);
        w.u32(e.size);
        w.u16(e.pouCode);
        w.u16(e.kind);
        w.u32(e.slot);
    }
}

bool readDirectory(const uint8_t* image, size_t size, uint32_t codeLimit, std::vector<DirEntry>& out,
                   std::string* error)
{
    auto fail = [&](const char* msg) {
        if (error)
            *error = msg;
        return false;
    };
    out.clear();
    ByteReader r(image, size);
    r.seek(kDirectoryOffset);
    if (r.u32() != kDirectoryMagic)
        return fail("code directory missing");
    uint32_t n = r.u32();
    if (!r.ok() || n > (size - r.pos()) / 16)
        return fail("code directory truncated");
    uint64_t dirEnd = kDirectoryOffset + directorySize(n);
    if (codeLimit > size)
        return fail("relocation table offset beyond the image");
    for (uint32_t i = 0; i < n; ++i) {
        DirEntry e;
        e.offset = r.u32();
        e.size = r.u32();
        e.pouCode = r.u16();
        e.kind = r.u16();
        e.slot = r.u32();
        if (e.offset % 4 || e.size % 4 || e.size < 16)
            return fail("function not aligned or too small");
        if (e.offset < dirEnd || uint64_t(e.offset) + e.size > codeLimit)
            return fail("function outside the code");
        out.push_back(e);
    }
    std::vector<DirEntry> sorted = out;
    std::sort(sorted.begin(), sorted.end(), [](const DirEntry& a, const DirEntry& b) { return a.offset < b.offset; });
    for (size_t i = 1; i < sorted.size(); ++i)
        if (sorted[i - 1].offset + sorted[i - 1].size > sorted[i].offset)
            return fail("functions overlap");
    return r.ok() || fail("code directory truncated");
}

uint32_t imageChecksum(const uint8_t* image, size_t size)
{
    uint32_t sum = 0;
    for (size_t i = 0; i < size; ++i) {
        if (i < 4 || (i >= 32 && i < 36))
            continue;
        sum += image[i];
    }
    return sum;
}

Bytes writeRelocationTable(std::vector<Relocation> relocs)
{
    std::sort(relocs.begin(), relocs.end(), [](const Relocation& a, const Relocation& b) {
        return a.kind != b.kind ? a.kind < b.kind : a.offset < b.offset;
    });
    relocs.erase(std::unique(relocs.begin(), relocs.end()), relocs.end());
    ByteWriter w;
    uint32_t kind = 1;
    size_t i = 0;
    while (i < relocs.size()) {
        while (kind < relocs[i].kind) {
            w.u16(0xFFFE);
            ++kind;
        }
        // Groups of one kind, one per high half.
        while (i < relocs.size() && relocs[i].kind == kind) {
            uint16_t high = static_cast<uint16_t>(relocs[i].offset >> 16);
            size_t j = i;
            while (j < relocs.size() && relocs[j].kind == kind && (relocs[j].offset >> 16) == high && j - i < 0xFFFF)
                ++j;
            w.u16(high);
            w.u16(static_cast<uint16_t>(j - i));
            for (size_t k = i; k < j; ++k)
                w.u16(static_cast<uint16_t>(relocs[k].offset));
            i = j;
        }
    }
    w.u16(0xFFFF);
    return w.take();
}

bool readRelocationTable(const uint8_t* image, size_t size, size_t start, std::vector<Relocation>& out, size_t& end)
{
    out.clear();
    ByteReader r(image, size);
    r.seek(start);
    uint32_t kind = 1;
    for (;;) {
        uint16_t w = r.u16();
        if (!r.ok())
            return false;
        if (w == 0xFFFF)
            break;
        if (w == 0xFFFE) {
            ++kind;
            continue;
        }
        uint16_t count = r.u16();
        for (uint16_t k = 0; k < count; ++k) {
            uint16_t low = r.u16();
            if (!r.ok())
                return false;
            out.push_back({kind, (uint32_t(w) << 16) | low});
        }
    }
    end = r.pos();
    return true;
}

Bytes writeExternalList(const std::vector<ExternalRef>& refs)
{
    ByteWriter w;
    for (const ExternalRef& e : refs) {
        w.cstr(e.name);
        w.u16(e.slot);
    }
    w.u16(0xFFFF);
    return w.take();
}

bool readExternalList(const uint8_t* image, size_t size, size_t start, std::vector<ExternalRef>& out, size_t& end)
{
    out.clear();
    ByteReader r(image, size);
    r.seek(start);
    for (;;) {
        if (!r.has(2))
            return false;
        if (getU16(r.here()) == 0xFFFF) {
            r.skip(2);
            break;
        }
        ExternalRef e;
        e.name = r.cstr();
        e.slot = r.u16();
        if (!r.ok())
            return false;
        out.push_back(std::move(e));
    }
    end = r.pos();
    return true;
}

} // namespace plc::isa
