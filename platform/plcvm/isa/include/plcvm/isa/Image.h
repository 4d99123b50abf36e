// Program image: header, code directory, relocation table, external list.
#pragma once

#include "plcvm/isa/ByteIo.h"

#include <cstdint>
#include <string>
#include <vector>

namespace plc::isa {

constexpr uint32_t kImageMagic = 0x4D564C50;     // "PLVM"
constexpr uint32_t kDirectoryMagic = 0x444D5650; // "PVMD"
constexpr uint32_t kImageHeaderSize = 48;
constexpr uint32_t kDirectoryOffset = 48;
constexpr uint32_t kNativeIdBase = 0xF0000000u;  // native function ids 0xF000_0000..0xF000_FFFF

struct ImageHeader {
    uint32_t magic = kImageMagic;
    uint32_t isa = 0x00010000;
    uint32_t codeInit = 0;        // image offset of code-init
    uint32_t functionTable = 0;   // data offset
    uint32_t sizeTable = 0;       // data offset
    uint32_t relocTable = 0;      // image offset = length of the code proper
    uint32_t dataNeeded = 0;      // bytes of data memory
    uint32_t retainSize = 0;
    uint32_t checksum = 0;
    uint32_t functionCount = 0;
    uint32_t hasPersistent = 0;
    uint32_t persistentOffset = 0;
};

bool readImageHeader(const uint8_t* image, size_t size, ImageHeader& out);
// Writes the 48 header bytes at image[0].
void writeImageHeader(uint8_t* image, const ImageHeader& h);
// Same major version, minor not above ours.
bool isaSupported(uint32_t isa);

enum class FuncKind : uint16_t {
    Pou = 0, CodeInit = 1, Identity = 2, AreaBase = 3, DataInit = 4,
    WarmPrepare = 5, WarmComplete = 6, TaskEntry = 7,
};
constexpr uint32_t kNoSlot = 0xFFFFFFFFu;
constexpr uint16_t kGeneratedPou = 0xFFFF;

struct DirEntry {
    uint32_t offset = 0; // image offset of the ENTER
    uint32_t size = 0;
    uint16_t pouCode = kGeneratedPou;
    uint16_t kind = 0;
    uint32_t slot = kNoSlot;
    bool operator==(const DirEntry& o) const
    {
        return offset == o.offset && size == o.size && pouCode == o.pouCode && kind == o.kind && slot == o.slot;
    }
};

constexpr uint32_t directorySize(uint32_t n) { return 8 + 16 * n; }
void writeDirectory(ByteWriter& w, const std::vector<DirEntry>& entries);
// Reads the directory at image offset 48. Checks that every function lies
// 4-aligned inside the code proper (limit = header word 20), after the
// directory, without overlap.
bool readDirectory(const uint8_t* image, size_t size, uint32_t codeLimit, std::vector<DirEntry>& out,
                   std::string* error = nullptr);

// Sum of all image bytes modulo 2^32, bytes 0-3 and 32-35 counted as 0.
uint32_t imageChecksum(const uint8_t* image, size_t size);

struct Relocation {
    uint32_t kind = 1;
    uint32_t offset = 0; // image offset of the target
    bool operator==(const Relocation& o) const { return kind == o.kind && offset == o.offset; }
};
// Groups sorted by kind and offset; 0xFFFE moves on to the next kind.
Bytes writeRelocationTable(std::vector<Relocation> relocs);
// Reads the table at image offset start; end receives the offset after the 0xFFFF.
bool readRelocationTable(const uint8_t* image, size_t size, size_t start, std::vector<Relocation>& out,
                         size_t& end);

struct ExternalRef {
    std::string name;
    uint16_t slot = 0;
    bool operator==(const ExternalRef& o) const { return name == o.name && slot == o.slot; }
};
Bytes writeExternalList(const std::vector<ExternalRef>& refs);
bool readExternalList(const uint8_t* image, size_t size, size_t start, std::vector<ExternalRef>& out,
                      size_t& end);

} // namespace plc::isa
