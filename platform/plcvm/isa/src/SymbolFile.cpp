#include "plcvm/isa/SymbolFile.h"

namespace plc::isa {

Bytes writeSymbolFile(const SymbolFile& f)
{
    ByteWriter w;
    w.u32(1);
    w.u32(16);
    w.u32(f.version);
    w.u32(f.identity);

    size_t blockAt = w.size();
    w.u32(2);
    w.u32(0);
    w.u32(0);
    w.u32(static_cast<uint32_t>(f.types.size()));
    for (const SdbType& t : f.types) {
        size_t at = w.size();
        w.u32(4);
        w.u32(0);
        w.u32(t.typeClass);
        w.u32(t.valueSize);
        w.u16(static_cast<uint16_t>(t.name.size() + 1));
        w.cstr(t.name);
        if (t.typeClass == SdbArray) {
            w.u32(t.elementType);
            w.u32(static_cast<uint32_t>(t.bounds.size()));
            for (const SdbBound& b : t.bounds) {
                w.i32(b.lower);
                w.i32(b.upper);
            }
        } else if (t.typeClass == SdbStruct || t.typeClass == SdbPointer || t.typeClass == 23) {
            w.u32(t.extra);
        }
        w.patchU32(at + 4, static_cast<uint32_t>(w.size() - at));
    }
    w.patchU32(blockAt + 4, static_cast<uint32_t>(w.size() - blockAt));

    blockAt = w.size();
    w.u32(3);
    w.u32(0);
    w.u32(0);
    w.u32(static_cast<uint32_t>(f.variables.size()));
    for (const SdbVariable& v : f.variables) {
        size_t at = w.size();
        w.u32(5);
        w.u32(0);
        w.u32(v.type);
        w.u32(0);
        w.u8(v.access.size() > 0 ? static_cast<uint8_t>(v.access[0]) : 0);
        w.u8(v.access.size() > 1 ? static_cast<uint8_t>(v.access[1]) : 0);
        w.u16(v.area);
        w.u32(v.offset);
        w.u16(static_cast<uint16_t>(v.name.size() + 1));
        w.cstr(v.name);
        w.patchU32(at + 4, static_cast<uint32_t>(w.size() - at));
    }
    w.patchU32(blockAt + 4, static_cast<uint32_t>(w.size() - blockAt));
    return w.take();
}

namespace {

// Finds the block with the tag from pos on, skipping other blocks by their size.
bool findBlock(ByteReader& r, uint32_t tag, uint32_t& count)
{
    while (r.ok() && r.remaining() >= 16) {
        size_t start = r.pos();
        uint32_t t = r.u32(), size = r.u32();
        r.u32();
        uint32_t n = r.u32();
        if (t == tag) {
            count = n;
            return r.ok();
        }
        if (size < 16)
            return false;
        r.seek(start + size);
    }
    return false;
}

std::string readName(ByteReader& r)
{
    uint16_t len = r.u16();
    std::string s = r.fixedStr(len);
    return s;
}

} // namespace

bool readSymbolFile(const uint8_t* data, size_t size, SymbolFile& out, std::string* error)
{
    auto fail = [&](const char* m) {
        if (error)
            *error = m;
        return false;
    };
    out = SymbolFile{};
    ByteReader r(data, size);
    uint32_t tag = r.u32(), hsize = r.u32();
    out.version = r.u32();
    out.identity = r.u32();
    if (!r.ok() || tag != 1 || out.version >= 2 || hsize < 16)
        return fail("symbol file header");
    r.seek(hsize);
    uint32_t count = 0;
    if (!findBlock(r, 2, count))
        return fail("type block missing");
    if (count > r.remaining() / 18)
        return fail("type count too large");
    for (uint32_t i = 0; i < count; ++i) {
        size_t at = r.pos();
        SdbType t;
        uint32_t kind = r.u32(), esize = r.u32();
        if (!r.ok() || esize < 18 || at + esize > size)
            return fail("type entry truncated");
        if (kind != 4) {
            // Skipped entries stand in the table as class "none".
            t.typeClass = SdbNone;
            r.seek(at + 18 + esize);
            out.types.push_back(t);
            continue;
        }
        t.typeClass = r.u32();
        t.valueSize = r.u32();
        t.name = readName(r);
        if (t.typeClass == SdbArray) {
            t.elementType = r.u32();
            uint32_t dims = r.u32();
            if (dims > r.remaining() / 8)
                return fail("array bounds truncated");
            for (uint32_t d = 0; d < dims; ++d) {
                SdbBound b;
                b.lower = r.i32();
                b.upper = r.i32();
                t.bounds.push_back(b);
            }
        } else if (t.typeClass == SdbStruct || t.typeClass == SdbPointer || t.typeClass == 23) {
            t.extra = r.u32();
        }
        if (!r.ok())
            return fail("type entry truncated");
        r.seek(at + esize);
        out.types.push_back(std::move(t));
    }
    if (!findBlock(r, 3, count))
        return fail("variable block missing");
    if (count > r.remaining() / 26)
        return fail("variable count too large");
    for (uint32_t i = 0; i < count; ++i) {
        size_t at = r.pos();
        SdbVariable v;
        uint32_t kind = r.u32(), esize = r.u32();
        if (!r.ok() || esize < 8 || at + esize > size)
            return fail("variable entry truncated");
        if (kind != 5) {
            v.access = "n";
            v.type = 0xFFFFFFFFu;
            r.seek(at + esize);
            out.variables.push_back(v);
            continue;
        }
        v.type = r.u32();
        r.u32();
        char acc[2];
        acc[0] = static_cast<char>(r.u8());
        acc[1] = static_cast<char>(r.u8());
        v.access.assign(acc, acc[0] == 0 ? 0 : (acc[1] == 0 ? 1 : 2));
        v.area = r.u16();
        v.offset = r.u32();
        v.name = readName(r);
        if (!r.ok())
            return fail("variable entry truncated");
        r.seek(at + esize);
        out.variables.push_back(std::move(v));
    }
    return r.ok() || fail("symbol file truncated");
}

} // namespace plc::isa
