// Boot file (DEFAULT.PRG), parameter table and program information.
#pragma once

#include "plcvm/isa/ByteIo.h"

#include <cstdint>
#include <string>
#include <vector>

namespace plc::isa {

constexpr uint8_t kTaskConfigService = 0x50; // first byte of the task configuration section

struct BootFile {
    uint32_t version = 4;
    uint32_t storedCrc = 0;  // as read (the writer computes it)
    Bytes image;
    Bytes taskConfig;        // 0x50, then the task list
    Bytes ioConfig;
    Bytes netVars;
    Bytes ioDescription;
    Bytes programInfo;
    Bytes parameterTable;
};

// Length of the header fields present for a section version.
uint32_t bootHeaderLength(uint32_t version);
// Writes version, lengths and sections; crcOverride replaces the computed CRC.
Bytes writeBootFile(const BootFile& f, const uint32_t* crcOverride = nullptr);
// Every length is checked against the file; the CRC is not (see bootFileCrc).
bool readBootFile(const uint8_t* data, size_t size, BootFile& out, std::string* error = nullptr);
inline bool readBootFile(const Bytes& b, BootFile& out, std::string* error = nullptr)
{
    return readBootFile(b.data(), b.size(), out, error);
}
// CRC-32 over 24 zero bytes followed by the file, bytes 20-23 counted as zero.
using ctlproto::bootFileCrc;

// Parameter table: u32 0, u32 n, n {u32 offset from the table start, u32 length}, values.
Bytes writeParameterTable(const std::vector<uint32_t>& values);
bool readParameterTable(const uint8_t* data, size_t size, std::vector<uint32_t>& values);

struct ProgramInfo {
    uint32_t identity = 0;
    std::string projectName, projectFile, compileTime, workbenchVersion, controllerModel;
    bool operator==(const ProgramInfo& o) const
    {
        return identity == o.identity && projectName == o.projectName && projectFile == o.projectFile &&
               compileTime == o.compileTime && workbenchVersion == o.workbenchVersion &&
               controllerModel == o.controllerModel;
    }
};
Bytes writeProgramInfo(const ProgramInfo& p);
bool readProgramInfo(const uint8_t* data, size_t size, ProgramInfo& out);

} // namespace plc::isa
