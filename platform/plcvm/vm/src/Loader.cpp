#include "plcvm/vm/Loader.h"

#include "plcvm/isa/ByteIo.h"
#include "plcvm/isa/Verifier.h"

#include <cstdio>

namespace plc::vm {

using namespace plc::isa;

namespace {

std::string format(const char* fmt, long a, long b, long c)
{
    char buf[256];
    std::snprintf(buf, sizeof buf, fmt, a, b, c);
    return buf;
}

uint8_t* functionTable(Vm& vm, const ImageHeader& h)
{
    if (!h.functionCount)
        return nullptr;
    return vm.memory().translate(vm.memory().dataBase() + h.functionTable, 4 * h.functionCount, AccReadWrite);
}

} // namespace

RelocateResult relocateImage(VmMemory& mem, RegionId area, uint32_t imageSize, const RelocateParams& params)
{
    RelocateResult res;
    uint8_t* image = mem.host(area);
    const uint32_t areaSize = mem.size(area);
    const uint32_t base = mem.base(area);
    ImageHeader h;
    if (imageSize > areaSize || !readImageHeader(image, imageSize, h) || h.relocTable > imageSize) {
        res.code = 60;
        res.log.push_back("*** Reloc table outside the image ***\n");
        return res;
    }
    std::vector<Relocation> relocs;
    size_t end = 0;
    if (!readRelocationTable(image, imageSize, h.relocTable, relocs, end)) {
        res.code = 60;
        res.log.push_back("*** Reloc table truncated ***\n");
        return res;
    }
    for (const Relocation& r : relocs) {
        const uint32_t width = r.kind == 2 ? 8 : 4;
        if (uint64_t(r.offset) + width > areaSize) {
            res.code = 60;
            res.log.push_back(format(r.kind == 1 ? "*** Reloc variable failed ***\nAddress %ld, Program range from %ld - %ld\n"
                                                 : "*** Reloc retain variable failed ***\nAddress=%ld, Program range %ld - %ld\n",
                                     long(base) + r.offset, long(base), long(base) + areaSize));
            return res;
        }
        uint8_t* t = image + r.offset;
        if (r.kind == 1) {
            putU32(t, getU32(t) + mem.dataBase());
        } else if (r.kind == 2) {
            if (h.retainSize > params.retainSize) {
                res.code = 63;
                res.retainError = true;
                char buf[160];
                std::snprintf(buf, sizeof buf,
                              "*** Reloc retain variable failed, retain size exceeded ***\nOffset=%ld, Retain-Size=%ld\n",
                              long(h.retainSize), long(params.retainSize));
                res.log.push_back(buf);
                return res;
            }
            if (h.retainSize == 0 && params.retainSaveType == 0)
                continue;
            if (params.retainBase == 0) {
                res.code = 63;
                res.retainError = true;
                res.log.push_back("*** Reloc retain variable failed: no retain memory ***\n");
                return res;
            }
            uint32_t hi = getU32(t), lo = getU32(t + 4);
            uint32_t a = ((hi & 0xFFFF) << 16 | (lo & 0xFFFF)) + params.retainBase;
            putU32(t, (hi & 0xFFFF0000u) | (a >> 16));
            putU32(t + 4, (lo & 0xFFFF0000u) | (a & 0xFFFF));
        } else {
            if (!params.driver || !params.driver(r.kind, base + r.offset)) {
                res.code = 60;
                res.log.push_back(format("*** Reloc retain variable failed ***\nAddress=%ld, Program range %ld - %ld\n",
                                         long(base) + r.offset, long(base), long(base) + areaSize));
                return res;
            }
        }
    }
    res.externalListOffset = static_cast<uint32_t>(end);
    return res;
}

VerifyResult verifyLoadedImage(VmMemory& mem, RegionId area, uint32_t imageSize, std::vector<DirEntry>* directory)
{
    VerifyResult res;
    const uint8_t* image = mem.host(area);
    if (imageSize > mem.size(area)) {
        res.ok = false;
        res.message = "image larger than its code area";
        return res;
    }
    ImageHeader h;
    if (readImageHeader(image, imageSize, h) && h.dataNeeded > mem.size(RegData)) {
        res.ok = false;
        res.message = "image needs more data memory than the data area has";
        return res;
    }
    res = verifyImage(image, imageSize, mem.dataBase());
    if (res.ok && directory)
        readDirectory(image, imageSize, h.relocTable, *directory);
    return res;
}

bool bindLoadedImage(Vm& vm, RegionId area, uint32_t imageSize, std::string* error)
{
    const uint8_t* image = vm.memory().host(area);
    ImageHeader h;
    ImageBinding b;
    if (!readImageHeader(image, imageSize, h) || !readDirectory(image, imageSize, h.relocTable, b.directory, error))
        return false;
    b.area = area;
    b.imageSize = imageSize;
    b.functionTable = vm.memory().dataBase() + h.functionTable;
    b.functionCount = h.functionCount;
    return vm.bindImage(b, error);
}

ResolveResult resolveExternals(Vm& vm, RegionId area, uint32_t imageSize, uint32_t listOffset)
{
    ResolveResult res;
    const uint8_t* image = vm.memory().host(area);
    ImageHeader h;
    std::vector<ExternalRef> refs;
    size_t end = 0;
    if (!readImageHeader(image, imageSize, h) || !readExternalList(image, imageSize, listOffset, refs, end)) {
        res.code = 65;
        res.log.push_back("external reference list truncated");
        return res;
    }
    uint8_t* ft = functionTable(vm, h);
    char line[256];
    for (const ExternalRef& e : refs) {
        // Only slots inside the table are touched.
        if (e.slot < h.functionCount && ft && getU32(ft + 4 * e.slot) == 0)
            putU32(ft + 4 * e.slot, kNativeNothing);
        int row = findNative(e.name);
        if (row >= 0 && vm.isBound(row)) {
            res.pairs.emplace_back(e.slot, Vm::nativeId(row));
            if (res.pairs.size() > kMaxResolvedPairs || e.slot >= h.functionCount) {
                std::snprintf(line, sizeof line, "Extlib parse  error, extlib func overflow %lu %u %lu",
                              static_cast<unsigned long>(res.pairs.size()), e.slot,
                              static_cast<unsigned long>(h.functionCount));
                res.log.push_back(line);
                res.code = 65;
                return res;
            }
        } else {
            std::snprintf(line, sizeof line, "Extlib index=%u  Extlib-name=%s parse error", e.slot, e.name.c_str());
            res.log.push_back(line);
            res.log.push_back("**** Unresolved reference: " + e.name + " ****");
            res.unresolved.push_back(e.name);
        }
    }
    res.code = res.unresolved.empty() ? 0 : 65;
    return res;
}

bool applyResolvedPairs(Vm& vm, RegionId area, const ResolveResult& r)
{
    ImageHeader h;
    if (!readImageHeader(vm.memory().host(area), vm.memory().size(area), h))
        return false;
    uint8_t* ft = functionTable(vm, h);
    for (auto [slot, id] : r.pairs) {
        if (slot >= h.functionCount || !ft)
            return false;
        putU32(ft + 4 * slot, id);
    }
    return true;
}

} // namespace plc::vm
