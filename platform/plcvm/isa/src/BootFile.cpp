#include "plcvm/isa/BootFile.h"

#include <algorithm>

namespace plc::isa {

uint32_t bootHeaderLength(uint32_t version)
{
    if (version > 3)
        return 40;
    if (version > 1)
        return 32;
    if (version == 1)
        return 28;
    return 24;
}

Bytes writeBootFile(const BootFile& f, const uint32_t* crcOverride)
{
    const uint32_t h = bootHeaderLength(f.version);
    const uint32_t sectionStart = h + 16;
    uint32_t paramOffset = 0;
    ByteWriter w;
    w.u32(f.version);
    w.u32(static_cast<uint32_t>(f.image.size()));
    w.u32(static_cast<uint32_t>(f.taskConfig.size()));
    w.u32(static_cast<uint32_t>(f.ioConfig.size()));
    w.u32(static_cast<uint32_t>(f.netVars.size()));
    w.u32(0); // CRC, patched below
    if (h > 24)
        w.u32(static_cast<uint32_t>(f.ioDescription.size()));
    if (h > 28)
        w.u32(static_cast<uint32_t>(f.programInfo.size()));
    const bool withParams = h > 32;
    if (withParams) {
        paramOffset = static_cast<uint32_t>(sectionStart + f.image.size() + f.taskConfig.size() + f.ioConfig.size() +
                                            f.netVars.size() + f.ioDescription.size());
        w.u32(paramOffset);
        w.u32(static_cast<uint32_t>(f.parameterTable.size()));
    }
    w.zeros(16);
    w.bytes(f.image);
    w.bytes(f.taskConfig);
    w.bytes(f.ioConfig);
    w.bytes(f.netVars);
    w.bytes(f.ioDescription);
    if (withParams)
        w.bytes(f.parameterTable);
    if (h > 28)
        w.bytes(f.programInfo);
    Bytes out = w.take();
    uint32_t crc = crcOverride ? *crcOverride : bootFileCrc(out.data(), out.size());
    putU32(out.data() + 20, crc);
    return out;
}

bool readBootFile(const uint8_t* data, size_t size, BootFile& out, std::string* error)
{
    auto fail = [&](const char* m) {
        if (error)
            *error = m;
        return false;
    };
    out = BootFile{};
    ByteReader r(data, size);
    out.version = r.u32();
    if (!r.ok() || out.version == 0)
        return fail("boot file version 0 or header missing");
    const uint32_t h = bootHeaderLength(out.version);
    uint32_t imageLen = r.u32(), taskLen = r.u32(), ioLen = r.u32(), netLen = r.u32();
    out.storedCrc = r.u32();
    uint32_t descLen = h > 24 ? r.u32() : 0;
    uint32_t infoLen = h > 28 ? r.u32() : 0;
    uint32_t paramOff = 0, paramLen = 0;
    if (h > 32) {
        paramOff = r.u32();
        paramLen = r.u32();
    }
    if (!r.ok())
        return fail("boot file header truncated");
    r.seek(h + 16);
    out.image = r.bytes(imageLen);
    out.taskConfig = r.bytes(taskLen);
    out.ioConfig = r.bytes(ioLen);
    out.netVars = r.bytes(netLen);
    out.ioDescription = r.bytes(descLen);
    if (!r.ok())
        return fail("boot file section truncated");
    if (paramLen) {
        ByteReader p(data, size);
        p.seek(paramOff);
        out.parameterTable = p.bytes(paramLen);
        if (!p.ok())
            return fail("parameter table outside the file");
        r.seek(size_t(paramOff) + paramLen);
    }
    out.programInfo = r.bytes(infoLen);
    if (!r.ok())
        return fail("program information truncated");
    return true;
}

Bytes writeParameterTable(const std::vector<uint32_t>& values)
{
    ByteWriter w;
    const uint32_t n = static_cast<uint32_t>(values.size());
    w.u32(0);
    w.u32(n);
    for (uint32_t i = 0; i < n; ++i) {
        w.u32(8 + 8 * n + 4 * i);
        w.u32(4);
    }
    for (uint32_t v : values)
        w.u32(v);
    return w.take();
}

bool readParameterTable(const uint8_t* data, size_t size, std::vector<uint32_t>& values)
{
    values.clear();
    ByteReader r(data, size);
    r.u32();
    uint32_t n = r.u32();
    if (!r.ok() || n > r.remaining() / 8)
        return false;
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t off = r.u32(), len = r.u32();
        if (len < 4 || uint64_t(off) + 4 > size)
            return false;
        values.push_back(getU32(data + off));
    }
    return r.ok();
}

Bytes writeProgramInfo(const ProgramInfo& p)
{
    ByteWriter w;
    w.u32(p.identity);
    for (const std::string* s : {&p.projectName, &p.projectFile, &p.compileTime, &p.workbenchVersion,
                                 &p.controllerModel})
        w.cstr(*s);
    return w.take();
}

bool readProgramInfo(const uint8_t* data, size_t size, ProgramInfo& out)
{
    ByteReader r(data, size);
    out.identity = r.u32();
    for (std::string* s : {&out.projectName, &out.projectFile, &out.compileTime, &out.workbenchVersion,
                           &out.controllerModel})
        *s = r.cstr();
    return r.ok();
}

} // namespace plc::isa
