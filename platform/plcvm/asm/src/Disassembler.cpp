#include "plcvm/asm/Disassembler.h"

#include "plcvm/isa/BootFile.h"
#include "plcvm/isa/Image.h"
#include "plcvm/isa/Pvmo.h"

#include <cstdio>
#include <sstream>

namespace plc::pasm {

using namespace plc::isa;

namespace {

std::string hex(uint32_t v)
{
    char b[16];
    std::snprintf(b, sizeof b, "0x%x", v);
    return b;
}

std::string r(uint8_t n) { return "r" + std::to_string(n); }

std::string sgn(int32_t v) { return v < 0 ? std::to_string(v) : "+" + std::to_string(v); }

std::string addrWord(uint32_t w)
{
    return tagOf(w) ? hex(untag(w)) + "." + std::to_string(tagOf(w)) : hex(w);
}

std::string tgt(uint32_t at, uint32_t rel) { return hex(at + rel); }

} // namespace

std::string formatInsn(const Insn& in, uint32_t at)
{
    const OpInfo& info = opInfo(in.op);
    if (!info.name)
        return "?? " + hex(in.op);
    std::string s = info.name;
    auto i32 = [](uint32_t w) { return std::to_string(static_cast<int32_t>(w)); };
    switch (info.fmt) {
    case Fmt::Invalid:
    case Fmt::None: break;
    case Fmt::Imm: s += " " + std::to_string(in.w[0]); break;
    case Fmt::A: s += " " + r(in.a); break;
    case Fmt::AB: s += " " + r(in.a) + ", " + r(in.b); break;
    case Fmt::ABC: s += " " + r(in.a) + ", " + r(in.b) + ", " + r(in.c); break;
    case Fmt::AImm:
        s += " " + r(in.a) + ", " + (in.op == op::LDI ? i32(in.w[0]) : hex(in.w[0]));
        break;
    case Fmt::AImm64:
        s += " " + r(in.a) + ", " + std::to_string(static_cast<int64_t>(uint64_t(in.w[0]) | uint64_t(in.w[1]) << 32));
        break;
    case Fmt::AFrame: s += " " + r(in.a) + ", [fp" + sgn(static_cast<int32_t>(in.w[0])) + "]"; break;
    case Fmt::AOut: s += " " + r(in.a) + ", " + std::to_string(in.w[0]); break;
    case Fmt::AInst: s += " " + r(in.a) + ", [this+" + addrWord(in.w[0]) + "]"; break;
    case Fmt::ABImm: s += " " + r(in.a) + ", " + r(in.b) + ", " + i32(in.w[0]); break;
    case Fmt::ABCR: s += " " + r(in.a) + ", " + r(in.b) + ", " + r(in.c) + ", " + r(uint8_t(in.w[0])); break;
    case Fmt::ABFm: s += " " + r(in.a) + ", " + r(in.b) + ", " + hex(in.w[0]) + ", " + hex(in.w[1]); break;
    case Fmt::Mem:
        s += " " + r(in.a) + ", ";
        switch (info.mode) {
        case ModeG: s += "[" + addrWord(in.w[0]) + "]"; break;
        case ModeL: s += "[fp" + sgn(static_cast<int32_t>(in.w[0])) + "]"; break;
        case ModeR: s += "[" + r(in.b) + sgn(static_cast<int32_t>(in.w[0])) + "]"; break;
        case ModeM: s += "[this+" + addrWord(in.w[0]) + "]"; break;
        case ModeX:
            s += "[" + addrWord(in.w[0]) + " + " + r(in.b) + "*" + i32(in.w[1]) + " - " + i32(in.w[2]) + " ; " +
                 std::to_string(in.w[3]) + "]";
            break;
        }
        break;
    case Fmt::IncG: s += " [" + hex(in.w[0]) + "], " + i32(in.w[1]); break;
    case Fmt::IncL: s += " [fp" + sgn(static_cast<int32_t>(in.w[0])) + "], " + i32(in.w[1]); break;
    case Fmt::Jmp: s += " " + tgt(at, in.w[0]); break;
    case Fmt::AJmp: s += " " + r(in.a) + ", " + tgt(at, in.w[0]); break;
    case Fmt::ABJmp: s += " " + r(in.a) + ", " + r(in.b) + ", " + tgt(at, in.w[0]); break;
    case Fmt::AImmJmp: s += " " + r(in.a) + ", " + i32(in.w[0]) + ", " + tgt(at, in.w[1]); break;
    case Fmt::GImmJmp: s += " [" + hex(in.w[0]) + "], " + i32(in.w[1]) + ", " + tgt(at, in.w[2]); break;
    case Fmt::Enter:
        s += " " + std::to_string(in.a) + ", " + std::to_string(in.w[0]) + ", " + std::to_string(in.w[1]) + ", " +
             std::to_string(in.w[2]);
        break;
    case Fmt::ICache: s += " " + r(in.a) + ", " + std::to_string(in.w[0]); break;
    case Fmt::Call: s += " " + r(in.a) + ", " + tgt(at, in.w[0]); break;
    case Fmt::CallT: s += " " + r(in.a) + ", slot " + std::to_string(in.w[0]); break;
    }
    return s;
}

namespace {

void listCode(std::ostringstream& o, const uint8_t* code, size_t size, uint32_t from, uint32_t to)
{
    uint32_t off = from;
    while (off < to) {
        Insn in;
        char pos[16];
        std::snprintf(pos, sizeof pos, "  %06x  ", off);
        DecodeStatus st = decode(code, to, off, in);
        if (st != DecodeStatus::Ok) {
            o << pos << ".word " << hex(getU32(code + off)) << (st == DecodeStatus::InvalidOpcode ? "  ; invalid opcode" : "  ; truncated") << "\n";
            off += 4;
            continue;
        }
        o << pos << formatInsn(in, off) << "\n";
        off += static_cast<uint32_t>(in.length());
    }
    (void)size;
}

} // namespace

std::string disassembleImage(const Bytes& image)
{
    std::ostringstream o;
    ImageHeader h;
    if (!readImageHeader(image.data(), image.size(), h))
        return "image header truncated\n";
    o << "header magic=" << hex(h.magic) << " isa=" << hex(h.isa) << " codeinit=" << hex(h.codeInit)
      << " ft=" << hex(h.functionTable) << " st=" << hex(h.sizeTable) << " reloc=" << hex(h.relocTable)
      << " data=" << hex(h.dataNeeded) << " retain=" << h.retainSize << " checksum=" << hex(h.checksum)
      << " functions=" << h.functionCount << " persistent=" << h.hasPersistent << "/" << hex(h.persistentOffset)
      << "\n";
    std::vector<DirEntry> dir;
    std::string err;
    if (!readDirectory(image.data(), image.size(), h.relocTable, dir, &err)) {
        o << "directory: " << err << "\n";
        return o.str();
    }
    static const char* const kinds[] = {"pou", "codeinit", "identity", "areabase", "datainit", "warmprepare",
                                        "warmcomplete", "task"};
    for (size_t i = 0; i < dir.size(); ++i) {
        const DirEntry& e = dir[i];
        o << "function " << i << " " << (e.kind < 8 ? kinds[e.kind] : "?") << " pou=" << hex(e.pouCode)
          << " slot=" << (e.slot == kNoSlot ? std::string("none") : std::to_string(e.slot)) << " at " << hex(e.offset)
          << " size " << hex(e.size) << "\n";
        listCode(o, image.data(), image.size(), e.offset, e.offset + e.size);
    }
    std::vector<Relocation> relocs;
    size_t end = 0;
    if (readRelocationTable(image.data(), image.size(), h.relocTable, relocs, end)) {
        o << "relocations " << relocs.size() << "\n";
        for (const Relocation& r : relocs)
            o << "  kind " << r.kind << " at " << hex(r.offset) << "\n";
        std::vector<ExternalRef> ext;
        size_t e2 = 0;
        if (readExternalList(image.data(), image.size(), end, ext, e2)) {
            o << "externals " << ext.size() << "\n";
            for (const ExternalRef& x : ext)
                o << "  " << x.name << " slot " << x.slot << "\n";
        } else {
            o << "externals: truncated\n";
        }
    } else {
        o << "relocations: truncated\n";
    }
    return o.str();
}

std::string disassembleObject(const Bytes& object)
{
    PvmoObject obj;
    std::string err;
    if (!readPvmo(object, obj, &err))
        return "object: " + err + "\n";
    std::ostringstream o;
    o << "object " << obj.name << " version=" << obj.version << " flags=" << hex(obj.flags) << " isa=" << hex(obj.isa)
      << " stamp=" << hex(obj.layoutStamp) << " type=" << int(obj.pouType) << " pou=" << hex(obj.pouCode) << "\n";
    o << "frame params=" << obj.frame.paramBytes << " locals=" << obj.frame.localsSize
      << " out=" << obj.frame.outgoingBytes << " regs=" << obj.frame.nregs << "\n";
    listCode(o, obj.code.data(), obj.code.size(), 0, static_cast<uint32_t>(obj.code.size() & ~size_t(3)));
    static const char* const fk[] = {"?", "DATA", "FMARK", "LIT", "DABS", "CALL", "SLOT"};
    o << "fixups " << obj.fixups.size() << "\n";
    for (const PvmoFixup& f : obj.fixups) {
        o << "  " << hex(f.offset) << " " << (f.kind < 7 ? fk[f.kind] : "?") << " ";
        if (f.kind == FixLit)
            o << "literal " << f.reference;
        else if (f.kind != FixDabs && f.reference < obj.symbols.size())
            o << obj.symbols[f.reference].name;
        o << " " << sgn(f.addend) << "\n";
    }
    o << "symbols " << obj.symbols.size() << "\n";
    for (const PvmoSymbol& s : obj.symbols)
        o << "  " << int(s.kind) << " vt=" << int(s.vt) << " " << s.name << "\n";
    o << "literals " << obj.literals.size() << "\n";
    o << "debug " << obj.debug.size() << "\n";
    for (const PvmoDebug& d : obj.debug)
        o << "  " << hex(d.codeOffset) << " pos " << d.position << " kind " << d.kind << "\n";
    return o.str();
}

std::string disassemble(const Bytes& data, std::string* error)
{
    if (data.size() >= 4) {
        uint32_t magic = getU32(data.data());
        if (magic == kPvmoMagic)
            return disassembleObject(data);
        if (magic != kImageMagic) {
            BootFile bf;
            if (readBootFile(data, bf) && bf.image.size() >= 4 && getU32(bf.image.data()) == kImageMagic)
                return disassembleImage(bf.image);
        }
        return disassembleImage(data);
    }
    if (error)
        *error = "not an image, boot file or object";
    return {};
}

} // namespace plc::pasm
