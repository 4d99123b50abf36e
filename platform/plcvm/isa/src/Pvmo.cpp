#include "plcvm/isa/Pvmo.h"

#include <map>

namespace plc::isa {

bool PvmoObject::operator==(const PvmoObject& o) const
{
    return version == o.version && flags == o.flags && isa == o.isa && layoutStamp == o.layoutStamp &&
           pouType == o.pouType && pouCode == o.pouCode && name == o.name && code == o.code &&
           fixups == o.fixups && symbols == o.symbols && literals == o.literals && frame == o.frame &&
           debug == o.debug;
}

namespace {

struct Strings {
    ByteWriter w;
    std::map<std::string, uint32_t> index;
    uint32_t add(const std::string& s)
    {
        auto it = index.find(s);
        if (it != index.end())
            return it->second;
        uint32_t off = static_cast<uint32_t>(w.size());
        w.cstr(s);
        index.emplace(s, off);
        return off;
    }
};

} // namespace

Bytes writePvmo(const PvmoObject& obj)
{
    Strings strs;
    uint32_t nameOff = strs.add(obj.name);

    ByteWriter fix;
    for (const PvmoFixup& f : obj.fixups) {
        fix.u32(f.offset);
        fix.u16(f.kind);
        fix.u16(0);
        fix.u32(f.reference);
        fix.i32(f.addend);
    }
    ByteWriter syms;
    for (const PvmoSymbol& s : obj.symbols) {
        syms.u8(s.kind);
        syms.u8(s.vt);
        syms.u16(0);
        syms.u32(strs.add(s.name));
    }
    ByteWriter lits;
    lits.u32(static_cast<uint32_t>(obj.literals.size()));
    for (const Bytes& l : obj.literals) {
        lits.u32(static_cast<uint32_t>(l.size()));
        lits.bytes(l);
        lits.alignTo(4);
    }
    ByteWriter frame;
    frame.u32(obj.frame.paramBytes);
    frame.u32(obj.frame.localsSize);
    frame.u32(obj.frame.outgoingBytes);
    frame.u16(obj.frame.nregs);
    frame.u16(static_cast<uint16_t>(obj.frame.params.size()));
    frame.u16(static_cast<uint16_t>(obj.frame.locals.size()));
    frame.u16(0);
    for (const auto* list : {&obj.frame.params, &obj.frame.locals}) {
        for (const PvmoFrameVar& v : *list) {
            frame.u32(strs.add(v.name));
            frame.i32(v.frameOffset);
            frame.u32(v.size);
            frame.u8(v.vt);
            frame.zeros(3);
        }
    }
    ByteWriter dbg;
    for (const PvmoDebug& d : obj.debug) {
        dbg.u32(d.codeOffset);
        dbg.u16(static_cast<uint16_t>(d.position));
        dbg.u16(d.kind);
    }

    const std::pair<uint32_t, const Bytes*> sections[] = {
        {SecCode, &obj.code},       {SecFixup, &fix.data()}, {SecSyms, &syms.data()}, {SecLits, &lits.data()},
        {SecFrame, &frame.data()}, {SecDebug, &dbg.data()}, {SecStrs, &strs.w.data()},
    };
    const uint32_t n = 7;
    ByteWriter w;
    w.u32(kPvmoMagic);
    w.u16(obj.version);
    w.u16(obj.flags);
    w.u32(obj.isa);
    w.u32(obj.layoutStamp);
    w.u8(obj.pouType);
    w.u8(0);
    w.u16(obj.pouCode);
    w.u32(nameOff);
    w.u32(n);
    size_t dirAt = w.size();
    w.zeros(12 * n);
    for (uint32_t i = 0; i < n; ++i) {
        w.alignTo(4);
        uint32_t off = static_cast<uint32_t>(w.size());
        w.bytes(*sections[i].second);
        w.patchU32(dirAt + 12 * i, sections[i].first);
        w.patchU32(dirAt + 12 * i + 4, off);
        w.patchU32(dirAt + 12 * i + 8, static_cast<uint32_t>(sections[i].second->size()));
    }
    return w.take();
}

bool readPvmo(const uint8_t* data, size_t size, PvmoObject& out, std::string* error)
{
    auto fail = [&](const char* m) {
        if (error)
            *error = m;
        return false;
    };
    out = PvmoObject{};
    ByteReader r(data, size);
    if (r.u32() != kPvmoMagic)
        return fail("not a PVMO object");
    out.version = r.u16();
    out.flags = r.u16();
    out.isa = r.u32();
    out.layoutStamp = r.u32();
    out.pouType = r.u8();
    r.u8();
    out.pouCode = r.u16();
    uint32_t nameOff = r.u32();
    uint32_t n = r.u32();
    if (!r.ok())
        return fail("object header truncated");
    if (out.version != kPvmoVersion)
        return fail("unsupported object version");
    if (n > 64 || n > r.remaining() / 12)
        return fail("section directory truncated");
    std::map<uint32_t, std::pair<const uint8_t*, size_t>> sec;
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t id = r.u32(), off = r.u32(), len = r.u32();
        if (uint64_t(off) + len > size)
            return fail("section outside the object");
        sec[id] = {data + off, len};
    }
    auto section = [&](uint32_t id) {
        auto it = sec.find(id);
        return it == sec.end() ? ByteReader(nullptr, 0) : ByteReader(it->second.first, it->second.second);
    };
    ByteReader strs = section(SecStrs);
    auto str = [&](uint32_t off, std::string& s) {
        if (off >= strs.size())
            return false;
        ByteReader sr(strs.here() + off, strs.size() - off);
        s = sr.cstr();
        return sr.ok();
    };
    if (!str(nameOff, out.name))
        return fail("bad name offset");

    ByteReader code = section(SecCode);
    out.code = code.bytes(code.size());

    ByteReader fix = section(SecFixup);
    if (fix.size() % 16)
        return fail("fixup section size");
    while (fix.remaining()) {
        PvmoFixup f;
        f.offset = fix.u32();
        f.kind = fix.u16();
        fix.u16();
        f.reference = fix.u32();
        f.addend = fix.i32();
        if (uint64_t(f.offset) + 4 > out.code.size())
            return fail("fixup outside the code");
        out.fixups.push_back(f);
    }
    ByteReader syms = section(SecSyms);
    if (syms.size() % 8)
        return fail("symbol section size");
    while (syms.remaining()) {
        PvmoSymbol s;
        s.kind = syms.u8();
        s.vt = syms.u8();
        syms.u16();
        if (!str(syms.u32(), s.name))
            return fail("bad symbol name offset");
        out.symbols.push_back(std::move(s));
    }
    ByteReader lits = section(SecLits);
    if (lits.size()) {
        uint32_t count = lits.u32();
        for (uint32_t i = 0; i < count && lits.ok(); ++i) {
            uint32_t len = lits.u32();
            if (!lits.has(len))
                return fail("literal truncated");
            out.literals.push_back(lits.bytes(len));
            lits.skip((4 - len % 4) % 4);
        }
        if (!lits.ok())
            return fail("literal section truncated");
    }
    for (const PvmoFixup& f : out.fixups) {
        bool ok = true;
        if (f.kind == FixLit)
            ok = f.reference < out.literals.size();
        else if (f.kind == FixData || f.kind == FixFmark || f.kind == FixCall || f.kind == FixSlot)
            ok = f.reference < out.symbols.size();
        else if (f.kind != FixDabs)
            return fail("unknown fixup kind");
        if (!ok)
            return fail("fixup reference out of range");
    }
    ByteReader fr = section(SecFrame);
    if (fr.size()) {
        out.frame.paramBytes = fr.u32();
        out.frame.localsSize = fr.u32();
        out.frame.outgoingBytes = fr.u32();
        out.frame.nregs = fr.u16();
        uint16_t np = fr.u16(), nl = fr.u16();
        fr.u16();
        for (uint32_t i = 0; i < uint32_t(np) + nl; ++i) {
            PvmoFrameVar v;
            uint32_t nm = fr.u32();
            v.frameOffset = fr.i32();
            v.size = fr.u32();
            v.vt = fr.u8();
            fr.skip(3);
            if (!fr.ok() || !str(nm, v.name))
                return fail("frame section truncated");
            (i < np ? out.frame.params : out.frame.locals).push_back(std::move(v));
        }
    }
    ByteReader dbg = section(SecDebug);
    if (dbg.size() % 8)
        return fail("debug section size");
    while (dbg.remaining()) {
        PvmoDebug d;
        d.codeOffset = dbg.u32();
        d.position = dbg.i16();
        d.kind = dbg.u16();
        out.debug.push_back(d);
    }
    return true;
}

} // namespace plc::isa
