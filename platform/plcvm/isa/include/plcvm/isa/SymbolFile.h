// Symbol file (DOWNLOAD.SDB): type and variable tables of a program.
#pragma once

#include "plcvm/isa/ByteIo.h"

#include <cstdint>
#include <string>
#include <vector>

namespace plc::isa {

// Type classes used beside the elementary IEC type ids.
enum SdbClass : uint32_t { SdbString = 8, SdbArray = 9, SdbStruct = 11, SdbPointer = 13, SdbNone = 29 };

struct SdbBound {
    int32_t lower = 0, upper = 0;
    bool operator==(const SdbBound& o) const { return lower == o.lower && upper == o.upper; }
};

struct SdbType {
    uint32_t typeClass = 0;
    uint32_t valueSize = 0; // 0 = one bit
    std::string name;
    // class 9
    uint32_t elementType = 0;
    std::vector<SdbBound> bounds;
    // classes 11 (0 structure, 1 FB), 13 (pointed type) and 23
    uint32_t extra = 0;
    bool operator==(const SdbType& o) const
    {
        return typeClass == o.typeClass && valueSize == o.valueSize && name == o.name &&
               elementType == o.elementType && bounds == o.bounds && extra == o.extra;
    }
};

struct SdbVariable {
    uint32_t type = 0;      // index in the type table
    std::string access = "rw"; // "rw", "r" or "n"
    uint16_t area = 0;
    uint32_t offset = 0;    // bytes; bits for a BIT
    std::string name;
    bool operator==(const SdbVariable& o) const
    {
        return type == o.type && access == o.access && area == o.area && offset == o.offset && name == o.name;
    }
};

struct SymbolFile {
    uint32_t version = 1;
    uint32_t identity = 0;
    std::vector<SdbType> types;
    std::vector<SdbVariable> variables;
};

Bytes writeSymbolFile(const SymbolFile& f);
bool readSymbolFile(const uint8_t* data, size_t size, SymbolFile& out, std::string* error = nullptr);
inline bool readSymbolFile(const Bytes& b, SymbolFile& out, std::string* error = nullptr)
{
    return readSymbolFile(b.data(), b.size(), out, error);
}

} // namespace plc::isa
