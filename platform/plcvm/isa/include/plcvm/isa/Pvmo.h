// POU object file (PVMO): one compiled POU with its fixups, symbols,
// literals, frame and debug positions.
#pragma once

#include "plcvm/isa/ByteIo.h"

#include <cstdint>
#include <string>
#include <vector>

namespace plc::isa {

constexpr uint32_t kPvmoMagic = 0x4F4D5650; // "PVMO"
constexpr uint16_t kPvmoVersion = 1;

enum PvmoSection : uint32_t { SecCode = 1, SecFixup = 2, SecSyms = 3, SecLits = 4, SecFrame = 5, SecDebug = 6, SecStrs = 7 };
enum PvmoFlags : uint16_t { PvmoFlagDebug = 1, PvmoFlagInstanceCache = 2, PvmoFlagExitChecks = 4 };
enum FixupKind : uint16_t { FixData = 1, FixFmark = 2, FixLit = 3, FixDabs = 4, FixCall = 5, FixSlot = 6 };
enum SymKind : uint8_t { SymData = 1, SymForceMark = 2, SymPou = 3, SymExternal = 4 };

struct PvmoFixup {
    uint32_t offset = 0;    // code offset of the 32-bit operand word
    uint16_t kind = 0;      // FixupKind
    uint32_t reference = 0; // symbol or literal index
    int32_t addend = 0;
    bool operator==(const PvmoFixup& o) const
    {
        return offset == o.offset && kind == o.kind && reference == o.reference && addend == o.addend;
    }
};

struct PvmoSymbol {
    uint8_t kind = 0; // SymKind
    uint8_t vt = 0;
    std::string name;
    bool operator==(const PvmoSymbol& o) const { return kind == o.kind && vt == o.vt && name == o.name; }
};

struct PvmoFrameVar {
    std::string name;
    int32_t frameOffset = 0;
    uint32_t size = 0;
    uint8_t vt = 0;
    bool operator==(const PvmoFrameVar& o) const
    {
        return name == o.name && frameOffset == o.frameOffset && size == o.size && vt == o.vt;
    }
};

struct PvmoFrame {
    uint32_t paramBytes = 0;
    uint32_t localsSize = 0;
    uint32_t outgoingBytes = 0;
    uint16_t nregs = 0;
    std::vector<PvmoFrameVar> params;
    std::vector<PvmoFrameVar> locals;
    bool operator==(const PvmoFrame& o) const
    {
        return paramBytes == o.paramBytes && localsSize == o.localsSize && outgoingBytes == o.outgoingBytes &&
               nregs == o.nregs && params == o.params && locals == o.locals;
    }
};

struct PvmoDebug {
    uint32_t codeOffset = 0;
    int16_t position = 0;
    uint16_t kind = 0; // 1 breakpoint check, 2 exit check, 3 return point of a POU call
    bool operator==(const PvmoDebug& o) const
    {
        return codeOffset == o.codeOffset && position == o.position && kind == o.kind;
    }
};

struct PvmoObject {
    uint16_t version = kPvmoVersion;
    uint16_t flags = 0;
    uint32_t isa = 0x00010000;
    uint32_t layoutStamp = 0;
    uint8_t pouType = 0;
    uint16_t pouCode = 0;
    std::string name;
    Bytes code;
    std::vector<PvmoFixup> fixups;
    std::vector<PvmoSymbol> symbols;
    std::vector<Bytes> literals; // bytes including the NUL
    PvmoFrame frame;
    std::vector<PvmoDebug> debug;
    bool operator==(const PvmoObject& o) const;
};

Bytes writePvmo(const PvmoObject& obj);
// Parses an object; every section, string offset and count is checked.
bool readPvmo(const uint8_t* data, size_t size, PvmoObject& out, std::string* error = nullptr);
inline bool readPvmo(const Bytes& b, PvmoObject& out, std::string* error = nullptr)
{
    return readPvmo(b.data(), b.size(), out, error);
}

} // namespace plc::isa
