/*
 * Takes a boot file from disk to a running program and undoes that again on unload, hard reset or
 * a failed load. CtrlLoadBootProject drives the way in: readBootSections spreads the file over
 * code area, task list, I/O and project information, imageAccepted checks the image, and
 * bindBootImage relocates, binds, resolves externals, initialises data and starts the tasks. An
 * Outcome value tells the driver how much to clean up after a failure. Calls into the program go
 * through function-table indices that CtrlUpdateFunctionPointers reads from the entry block, so it
 * has to run after a bind or unbind. These indices, the project information, the parameters and
 * the last two external resolutions share one LoaderState, while program calls are serialised by
 * the service context mutex.
 */
#include "RtsLoader.h"

#include "RtsCm.h"
#include "RtsCst.h"
#include "RtsCtrl.h"
#include "RtsErrLog.h"
#include "RtsIoItf.h"
#include "RtsLog.h"
#include "RtsModules.h"
#include "RtsNatives.h"
#include "RtsRetain.h"
#include "RtsSrvVar.h"
#include "RtsSym.h"
#include "RtsUtil.h"
#include "SysCb.h"
#include "SysFile.h"
#include "TskMain.h"

#include "plcvm/isa/BootFile.h"
#include "plcvm/isa/ByteIo.h"
#include "plcvm/isa/Image.h"
#include "plcvm/isa/TaskList.h"
#include "plcvm/vm/Loader.h"
#include "plcvm/vm/Vm.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>

using plc::vm::RegionId;
namespace isa = plc::isa;
namespace vmns = plc::vm;

namespace {

const char* const SOURCE = "RtsLoader";
// 256 MiB (268435456 bytes). Every read through readFile has this limit, persist.dat and the SDB
// files included.
constexpr uint32_t BOOT_FILE_MAX = 256u << 20;
// The largest 16-bit value, because the entry block stores its indices as 16-bit words.
constexpr uint32_t NO_ENTRY = 0xFFFF;

// One instance for the process, reached through ld(). The mutex is not recursive, so code that
// holds it must not call another function here that locks it.
struct LoaderState {
    std::mutex mutex;
    CtrlProjectInfo info;
    bool haveInfo = false;
    // Replaced as a whole by a boot file with a parameter table or by CtrlUpdateDataUsedLen.
    // Unloading a program leaves the values in place.
    std::vector<uint32_t> parameters;
    vmns::ResolveResult resolved;
    // The region that resolved belongs to; RegNone makes CtrlApplyResolvedPairs refuse.
    RegionId resolvedArea = vmns::RegNone;
    // The resolution before the last one: an online change that cannot be
    // activated goes back to it.
    vmns::ResolveResult previous;
    RegionId previousArea = vmns::RegNone;
    // Function-table indices of the entry points (NO_ENTRY: none).
    uint32_t identity = NO_ENTRY, areaBase = NO_ENTRY, warmComplete = NO_ENTRY, warmPrepare = NO_ENTRY,
             dataInit = NO_ENTRY;
    uint32_t identityValue = 0; // what the identity entry answered at binding
};

// The state is created on first use and deliberately not destroyed, so it stays valid for threads
// and static destructors that run late in process exit.
LoaderState& ld()
{
    static LoaderState* s = new LoaderState();
    return *s;
}

vmns::Vm* theVm()
{
    return CmGetVm();
}

bool fileExists(const char* name)
{
    return UtlFileExists(name);
}

void deleteIfPresent(const char* name)
{
    UtlDeleteIfPresent(name);
}

bool readFile(const char* path, isa::Bytes& out)
{
    return UtlReadFile(path, out, BOOT_FILE_MAX);
}

// A short write counts as failure, and the handle is closed in either case.
bool writeFile(const char* path, const uint8_t* data, size_t size)
{
    SYS_FILE f = SysFileOpen(path, "w");
    if (!f)
        return false;
    bool ok = SysFileWrite(f, data, static_cast<uint32_t>(size)) == size;
    SysFileClose(f);
    return ok;
}

// The whole file passes through memory, so a source above BOOT_FILE_MAX is not copied.
bool copyFile(const std::string& from, const std::string& to)
{
    isa::Bytes data;
    return readFile(from.c_str(), data) && writeFile(to.c_str(), data.data(), data.size());
}

// Working copy of the boot file: the custom directory's file copied to the
// working directory, else the custom file itself.
std::string workingBootFile(bool forParameters)
{
    // forParameters changes only the log lines; the copy is made for both kinds of call.
    std::string custom, work;
    CstMakePath(CST_DIR_CUSTOM3, custom, "DEFAULT.PRG");
    CstMakePath(CST_DIR_DDR, work, "DEFAULT.PRG");
    if (forParameters) {
        RtsLogMessage("INFO: copy %s to %s ...\n", custom.c_str(), work.c_str());
        RtsLogMessage("[%s %s %d]INFO: %s is normal file...\n", SOURCE, __func__, __LINE__, custom.c_str());
    } else {
        RtsLogMessage("INFO: %s is normal file, copy it to %s...\n", custom.c_str(), work.c_str());
    }
    if (copyFile(custom, work)) {
        if (!forParameters)
            RtsLogMessage("[%s %s %d]INFO: ok, open %s ...\n", SOURCE, __func__, __LINE__, work.c_str());
        return work;
    }
    if (!forParameters)
        RtsLogMessage("[%s %s %d]ERROR: copy failed, open %s ...\n", SOURCE, __func__, __LINE__, custom.c_str());
    // The custom path is returned without a check that it exists; the caller finds out when its
    // own read fails.
    return custom;
}

// The entry of a function-table index (NO_ENTRY or outside the table: 0).
uint32_t entryOf(uint32_t index)
{
    return index == NO_ENTRY ? 0 : CtrlGetFunctionPointer(index);
}

// Returns false when the program has no such entry and also when the call ends in a fault. rv is
// written only on success, so callers preset it or test the result first.
bool callEntry(uint32_t index, const std::vector<uint32_t>& args, uint64_t* rv = nullptr)
{
    uint32_t entry = entryOf(index);
    if (!entry)
        return false;
    vmns::CallResult r = CtrlCallProgram(entry, args);
    if (r.status != vmns::CallResult::Ok) {
        RtsLogMessage("program entry %u failed: exception %u\n", index, r.code);
        return false;
    }
    if (rv)
        *rv = r.rv;
    return true;
}

// Clears the entire block, including the five indices from offset 30 on that
// CtrlUpdateFunctionPointers reads. It therefore has to run before the code initialisation call,
// never after it.
void setEntryBlockRuntimeFields(vmns::Vm& vm, const isa::ImageHeader& h)
{
    uint8_t* eb = vm.systemPage() + vmns::kEntryBlockOffset;
    std::memset(eb, 0, vmns::kEntryBlockSize);
    // The header gives both tables as offsets into the data region; adding the data base turns
    // them into VM addresses.
    isa::putU32(eb + 44, vm.memory().dataBase() + h.functionTable);
    isa::putU32(eb + 48, vm.memory().dataBase() + h.sizeTable);
    eb[52] = 1;
    isa::putU32(eb + 56, RtsMsClockNativeId());
}

} // namespace

// persist.dat from the image's persistent-variable list: the block is
// written as it stands once its entries parse, else the file goes. A list
// whose identity is the one written last leaves the file as it is.
void CtrlWritePersistentList(const uint8_t* image, uint32_t size)
{
    isa::ImageHeader h;
    if (!isa::readImageHeader(image, size, h) || !h.hasPersistent) {
        deleteIfPresent("persist.dat");
        return;
    }
    // List layout: total length, entry count, then for each entry a zero-terminated name, padding
    // to four bytes and 12 bytes of description. An identity word may follow in the last four
    // bytes of the total.
    isa::ByteReader r(image, size);
    r.seek(h.persistentOffset);
    uint32_t total = r.u32();
    uint32_t count = r.u32();
    // total includes its own word and the count, so 8 is the smallest list. The sum is made in 64
    // bits because two 32-bit values could wrap and pass the size check.
    bool ok = r.ok() && total >= 8 && uint64_t(h.persistentOffset) + total <= size;
    for (uint32_t i = 0; ok && i < count; ++i) {
        std::string name = r.cstr();
        // Padding is counted from the first entry, not from the image start. A name of 5
        // characters plus its zero uses 6 bytes, so 2 are skipped; the 12 bytes after it end at
        // 20, aligned again for the next name.
        size_t used = r.pos() - h.persistentOffset - 8;
        r.skip((4 - used % 4) % 4);
        r.skip(12);
        ok = r.ok() && r.pos() - h.persistentOffset <= total;
    }
    if (!ok) {
        RtsLogMessage("persistent variable list cannot be read, persist.dat deleted\n");
        deleteIfPresent("persist.dat");
        return;
    }
    isa::Bytes old;
    // The identity word exists only if four bytes are left after the last entry; otherwise 0
    // stands for no identity and the file is written anew.
    uint32_t listId = total >= r.pos() - h.persistentOffset + 4 ? isa::getU32(image + h.persistentOffset + total - 4) : 0;
    // The file is kept only if the list consists of exactly the entries plus the identity word and
    // the stored file has the same length and identity. During a boot persist.dat has already been
    // deleted, so the read fails and the list is written.
    if (total == r.pos() - h.persistentOffset + 4 && listId != 0 && readFile("persist.dat", old) && old.size() == total &&
        isa::getU32(old.data() + total - 4) == listId)
        return;
    if (!writeFile("persist.dat", image + h.persistentOffset, total))
        RtsLogMessage("persist.dat cannot be written\n");
}

namespace {

void logNotEnough(const char* what)
{
    char text[80];
    std::snprintf(text, sizeof text, "Not enough %s memory for boot project", what);
    CtrlLogError(1, 0, text, RTS_NO_TASK);
    RtsLogMessage("**** ERROR: %s ****\n", text);
}

// The first byte of the section names the service and the task list follows it. Nothing is handed
// to the task module unless the whole list and every single descriptor could be read.
bool loadTaskConfig(const uint8_t* data, uint32_t size)
{
    bool parsed = false;
    // The size test comes first so that data[0] is not read from an empty section.
    if (size == 0 || data[0] != isa::kTaskConfigService) {
        RtsLogMessage("\n[File = %s, Line = %u]Loading Task configuration error,Service(%x) is not  "
                      "SERVICE_EXTENDEDVARSERVICES\n",
                      SOURCE, static_cast<unsigned>(__LINE__), size ? data[0] : 0u);
        CtrlLogError(1, 0, "Parse Task Config error!", RTS_NO_TASK);
    } else {
        isa::TaskListResult list = isa::readTaskList(data + 1, size - 1);
        for (const std::string& line : list.log)
            RtsLogMessage("%s\n", line.c_str());
        std::vector<TaskDesc> descs;
        parsed = list.ok;
        // Each task is written out in its full byte form and read back by the task module, which
        // fills the runtime descriptor itself. One failure keeps parsed false for the rest of the
        // loop, and the && then skips TskNewTaskList.
        for (const isa::TaskDesc& t : list.tasks) {
            isa::Bytes full = isa::writeTaskDescFull(t);
            TaskDesc d{};
            parsed = parsed && TskReadTaskDesc(full.data(), full.size(), &d);
            descs.push_back(d);
        }
        parsed = parsed && TskNewTaskList(descs.data(), static_cast<uint32_t>(descs.size()));
    }
    if (!parsed)
        CtrlLogError(1, 0, "Parse Task ConfigEx error!", RTS_NO_TASK);
    return parsed;
}

// Must run after loadTaskConfig, because the lists are filled up to the current task count. An
// empty section is accepted and leaves the existing lists untouched.
bool loadIoDescription(const uint8_t* data, uint32_t size)
{
    if (size == 0)
        return true;
    std::vector<isa::TaskIo> tasks;
    if (!isa::readIoDescription(data, size, tasks))
        return false;
    std::vector<std::vector<TskIoEntry>> in, out;
    for (const isa::TaskIo& t : tasks) {
        in.emplace_back();
        out.emplace_back();
        for (const isa::IoEntry& e : t.inputs)
            in.back().push_back(TskIoEntry{e.offset, e.size});
        for (const isa::IoEntry& e : t.outputs)
            out.back().push_back(TskIoEntry{e.offset, e.size});
    }
    // Tasks the description does not mention get empty lists. With three tasks and one described,
    // two empty pairs are added, so list index and task index stay in step.
    while (in.size() < TskGetCount()) {
        in.emplace_back();
        out.emplace_back();
    }
    return TskSetIoLists(in, out);
}

// An empty section is accepted and leaves the project information as it was. The text positions
// set here are what readers of CtrlProjectInfo index by.
bool loadProgramInfo(const uint8_t* data, uint32_t size)
{
    if (size == 0)
        return true;
    isa::ProgramInfo p;
    if (!isa::readProgramInfo(data, size, p))
        return false;
    CtrlProjectInfo info;
    info.ulIdentity = p.identity;
    info.texts[0] = p.projectName;
    info.texts[1] = p.projectFile;
    info.texts[2] = p.compileTime;
    info.texts[3] = p.workbenchVersion;
    info.texts[4] = p.controllerModel;
    CtrlSetProjectInfo(info);
    return true;
}

// Sections of a boot file as they lie in the file (offsets checked by the caller).
struct Section {
    uint32_t offset = 0, length = 0;
    // The sum is 64-bit so that a large offset cannot wrap. An empty section must still begin
    // within the file or at its end: in a file of 1000 bytes, offset 1000 with length 0 is
    // present, offset 1001 is not.
    bool present(size_t fileSize) const { return uint64_t(offset) + length <= fileSize; }
};

// Failed unloads but leaves the boot file for another try; NotLoaded goes through notLoaded(),
// which can delete the boot file together with the retain data.
enum class Outcome { Loaded, Failed, NotLoaded };

} // namespace

// ---------------------------------------------------------------------------
// Project information

void CtrlClearProjectInfo()
{
    LoaderState& s = ld();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.info = CtrlProjectInfo{};
    s.haveInfo = false;
}

void CtrlReleaseProjectInfo()
{
    CtrlClearProjectInfo();
}

bool CtrlHasProjectInfo()
{
    LoaderState& s = ld();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.haveInfo;
}

void CtrlSetProjectInfo(const CtrlProjectInfo& info)
{
    LoaderState& s = ld();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.info = info;
    s.haveInfo = true;
}

// Hands out a copy made under the lock. With no information set or a null pointer it returns false
// and writes nothing.
bool CtrlGetProjectInfo(CtrlProjectInfo* pInfo)
{
    LoaderState& s = ld();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.haveInfo || !pInfo)
        return false;
    *pInfo = s.info;
    return true;
}

// ---------------------------------------------------------------------------
// Program code

vmns::CallResult CtrlCallProgram(uint32_t ulEntry, const std::vector<uint32_t>& args)
{
    vmns::Vm* vm = theVm();
    // Without a VM the caller gets an ordinary fault result, so it needs no separate test.
    if (!vm) {
        vmns::CallResult r;
        r.status = vmns::CallResult::Fault;
        r.code = vmns::FaultIllegalInstruction;
        return r;
    }
    // All calls made here share the one service context, so they must not overlap. The mutex is
    // recursive because CtrlBindProgram already holds it when it calls in.
    std::lock_guard<std::recursive_mutex> lock(CmServiceContextMutex());
    return vm->call(vm->context(vmns::kServiceSlot), ulEntry, args);
}

// 0 means that there is no function, whether for lack of a VM, an active image or a table, or
// because the index is too high. Entries are 32-bit words: index 3 is read from bytes 12 to 15.
uint32_t CtrlGetFunctionPointer(uint32_t ulIndex)
{
    vmns::Vm* vm = theVm();
    const vmns::Vm::ActiveImage* img = vm ? vm->activeImage() : nullptr;
    if (!img || !img->ftHost || ulIndex >= img->count)
        return 0;
    return isa::getU32(img->ftHost + 4 * ulIndex);
}

// Gives the value cached at binding, so asking for it does not run program code.
uint32_t CtrlGetProgramIdentity()
{
    if (!RtsKernel().byProgramLoaded)
        return 0;
    std::lock_guard<std::mutex> lock(ld().mutex);
    return ld().identityValue;
}

// The program itself is asked for the address. 0 stands for an unknown area as well as for a
// failed call, and callers treat it as no area.
uint32_t CtrlGetAreaBase(uint32_t ulArea)
{
    uint64_t rv = 0;
    return callEntry(ld().areaBase, {ulArea}, &rv) ? static_cast<uint32_t>(rv) : 0;
}

// Works out the size of each area from the distance between neighbouring bases, unless the I/O
// layer states a size. It calls into the program, so an image has to be bound and its entry
// indices read beforehand.
void CtrlRecordAreas()
{
    // One base more than there are areas is fetched, so that the last area has an end to subtract
    // from.
    uint32_t base[CM_AREA_COUNT + 1] = {};
    for (uint32_t a = 0; a <= CM_AREA_COUNT; ++a)
        base[a] = CtrlGetAreaBase(a);
    const uint32_t dataLow = CmGetDataArea(), dataHigh = dataLow + CmGetDataAreaSize();
    // Area 3 may lie inside the data region or in memory of its own. In the second case its base
    // says nothing about where area 2 ends.
    const bool area3InData = base[3] >= dataLow && base[3] < dataHigh;
    for (uint32_t a = 0; a < CM_AREA_COUNT; ++a) {
        uint32_t size = 0;
        // An answer of 0 means the I/O layer gives no size. Example: bases 0x2000, 0x3000 and
        // 0x3800 for areas 2, 3 and 4, with area 3 in the data region, give sizes 0x1000 and
        // 0x800. With area 3 elsewhere, area 2 reaches to area 4 and gets 0x1800, and area 3 takes
        // the configured retain size.
        if (IOItfGetAreaSize(a, &size) == 0) {
            if (a <= 1)
                size = base[a + 1] - base[a];
            else if (a == 2)
                size = area3InData ? base[3] - base[2] : base[4] - base[2];
            else if (a == 3)
                size = area3InData ? base[4] - base[3] : RtsKernel().settings.ulSizeRetain;
            else
                size = (base[a] == 0 || base[a + 1] == 0) ? 4096 : base[a + 1] - base[a];
        }
        // An area without a base is recorded with size 0, whatever size was found above.
        if (base[a] == 0 || base[a] + uint64_t(size) < base[a])
            size = 0;
        CmSetAreaInfo(a, base[a], size);
    }
}

// Returns 0 on success, the relocation's own code if that fails, and 60 if there is no VM or the
// verification fails. The list offset is written only on success and is what CtrlResolveReferences
// needs next.
int CtrlRelocate(RegionId area, uint32_t ulImageSize, uint32_t* pulListOffset, bool* pbRetainError)
{
    vmns::Vm* vm = theVm();
    if (pbRetainError)
        *pbRetainError = false;
    if (!vm)
        return 60;
    const RtsCustomSettings& cfg = RtsKernel().settings;
    vmns::RelocateParams params;
    vmns::VmMemory& mem = vm->memory();
    // Without a retain region of its own the base is passed as 0.
    params.retainBase = mem.size(vmns::RegRetain) ? mem.base(vmns::RegRetain) : 0;
    params.retainSize = cfg.ulSizeRetain;
    params.retainSaveType = cfg.sRetainSaveType;
    // The callback receives kind before target, while IOItfRelocate takes them the other way
    // round.
    params.driver = [](uint32_t kind, uint32_t target) { return IOItfRelocate(target, kind) != 0; };
    vmns::RelocateResult rel = vmns::relocateImage(mem, area, ulImageSize, params);
    for (const std::string& line : rel.log)
        RtsLogMessage("%s", line.c_str());
    // Reported before the code is tested, because the boot path needs it after a failed relocation
    // to decide whether the boot file may stay.
    if (pbRetainError)
        *pbRetainError = rel.retainError;
    if (rel.code != 0)
        return rel.code;
    // Verification comes after relocation, so it sees the image in the state in which it will be
    // executed.
    isa::VerifyResult ver = vmns::verifyLoadedImage(mem, area, ulImageSize);
    if (!ver.ok) {
        RtsLogMessage("%s\n", ver.logLine().c_str());
        return 60;
    }
    if (pulListOffset)
        *pulListOffset = rel.externalListOffset;
    return 0;
}

// Makes the image the active one, fills the entry block, runs the program's code initialisation
// and reads the entry indices, in that order. The image must be relocated already. On failure the
// caller has to unload, since the binding is not taken back here.
bool CtrlBindProgram(uint8_t, RegionId area, uint32_t ulImageSize, uint32_t* pulFault)
{
    vmns::Vm* vm = theVm();
    if (pulFault)
        *pulFault = 0;
    isa::ImageHeader h;
    std::string error;
    if (!vm || !isa::readImageHeader(vm->memory().host(area), ulImageSize, h) ||
        !vmns::bindLoadedImage(*vm, area, ulImageSize, &error)) {
        RtsLogMessage("program image cannot be bound: %s\n", error.c_str());
        if (pulFault)
            *pulFault = vmns::FaultIllegalInstruction;
        return false;
    }
    {
        // Held over both steps so that no other service call runs between the clearing of the
        // entry block and the end of the code initialisation.
        std::lock_guard<std::recursive_mutex> lock(CmServiceContextMutex());
        setEntryBlockRuntimeFields(*vm, h);
        const uint32_t base = vm->memory().base(area);
        // codeInit is an offset in the image, hence the added region base. The program receives
        // the addresses of the system region and of its own image.
        vmns::CallResult r = CtrlCallProgram(base + h.codeInit, {vm->memory().base(vmns::RegSystem), base});
        if (r.status != vmns::CallResult::Ok) {
            // A call that ended in some way other than a fault has no fault code, so illegal
            // instruction is reported and the caller still sees a non-zero value.
            if (pulFault)
                *pulFault = r.status == vmns::CallResult::Fault ? r.code : vmns::FaultIllegalInstruction;
            return false;
        }
    }
    CtrlUpdateFunctionPointers();
    return true;
}

// Also the way to forget a program: without an active image all five indices become NO_ENTRY and
// the identity becomes 0.
void CtrlUpdateFunctionPointers()
{
    LoaderState& s = ld();
    vmns::Vm* vm = theVm();
    uint32_t idx[5] = {NO_ENTRY, NO_ENTRY, NO_ENTRY, NO_ENTRY, NO_ENTRY};
    const vmns::Vm::ActiveImage* img = vm ? vm->activeImage() : nullptr;
    if (img) {
        const uint8_t* eb = vm->systemPage() + vmns::kEntryBlockOffset;
        // Five consecutive 16-bit words; index 4, the data initialisation, is read from offset 38.
        // The order must match the assignments below.
        for (int i = 0; i < 5; ++i) {
            uint32_t v = isa::getU16(eb + 30 + 2 * i);
            // An index at or beyond the function count binds nothing.
            idx[i] = v < img->count ? v : NO_ENTRY;
        }
    }
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.identity = idx[0];
        s.areaBase = idx[1];
        s.warmComplete = idx[2];
        s.warmPrepare = idx[3];
        s.dataInit = idx[4];
    }
    // The identity entry runs program code, so the lock is released before the call and taken
    // again to store the answer.
    uint64_t identity = 0;
    if (!img || !callEntry(idx[0], {}, &identity))
        identity = 0;
    std::lock_guard<std::mutex> lock(s.mutex);
    s.identityValue = static_cast<uint32_t>(identity);
}

// Empties only the current resolution; the previous one and both area ids stay as they are.
void CtrlAllocExternalRefs()
{
    LoaderState& s = ld();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.resolved = vmns::ResolveResult{};
    s.resolved.pairs.reserve(CTRL_RESOLVED_PAIRS_MAX);
}

// Returns 0 when everything was resolved, 65 without a VM, else the resolver's code. pulNamesLen
// carries the size of the name buffer in and the number of bytes used out, terminating zeros
// included.
int CtrlResolveReferences(RegionId area, uint32_t ulImageSize, uint32_t ulListOffset, char* pszNames,
                          uint32_t* pulNamesLen)
{
    vmns::Vm* vm = theVm();
    if (!vm)
        return 65;
    vmns::ResolveResult r = vmns::resolveExternals(*vm, area, ulImageSize, ulListOffset);
    for (const std::string& line : r.log) {
        // rfind with position 0 tests for a prefix only; the two known prefixes get a file and
        // line mark in front.
        if (line.rfind("Extlib parse  error", 0) == 0)
            RtsLogMessage("\n[file = %s, line =%u]%s\n", SOURCE, static_cast<unsigned>(__LINE__), line.c_str());
        else if (line.rfind("Extlib index=", 0) == 0)
            RtsLogMessage("[file=%s, line=%u] %s\n", SOURCE, static_cast<unsigned>(__LINE__), line.c_str());
        else
            RtsLogMessage("%s\n", line.c_str());
    }
    uint32_t room = pulNamesLen ? *pulNamesLen : 0;
    uint32_t used = 0;
    if (pszNames && room) {
        for (const std::string& name : r.unresolved) {
            if (used >= room)
                break;
            // Names are packed one after another, each with its zero, and the last is cut to fit.
            // In a buffer of 10 bytes, Alpha takes 6 and Gamma is cut to Gam plus its zero.
            uint32_t n = static_cast<uint32_t>(name.size()) + 1;
            if (n > room - used)
                n = room - used;
            std::memcpy(pszNames + used, name.c_str(), n - 1);
            pszNames[used + n - 1] = '\0';
            used += n;
        }
    }
    if (pulNamesLen)
        *pulNamesLen = used;
    LoaderState& s = ld();
    std::lock_guard<std::mutex> lock(s.mutex);
    // A failed resolution also takes the current place and pushes the old one back, so a caller
    // that gives up has to call CtrlRestorePreviousResolution. Only one step back is kept.
    s.previous = std::move(s.resolved);
    s.previousArea = s.resolvedArea;
    s.resolvedArea = area;
    // Read before r is moved from.
    int code = r.code;
    s.resolved = std::move(r);
    return code;
}

// Needs a CtrlResolveReferences since the last unload, which resets the area to RegNone; otherwise
// it returns false.
bool CtrlApplyResolvedPairs()
{
    vmns::Vm* vm = theVm();
    LoaderState& s = ld();
    std::lock_guard<std::mutex> lock(s.mutex);
    return vm && s.resolvedArea != vmns::RegNone && vmns::applyResolvedPairs(*vm, s.resolvedArea, s.resolved);
}

// Exchanges the two records, so a second call would undo the first. It does not apply the pairs;
// that remains the job of CtrlApplyResolvedPairs.
void CtrlRestorePreviousResolution()
{
    LoaderState& s = ld();
    std::lock_guard<std::mutex> lock(s.mutex);
    std::swap(s.resolved, s.previous);
    std::swap(s.resolvedArea, s.previousArea);
}

// A header checksum of 0 is accepted without computing one. A null image or an unreadable header
// gives false.
bool CtrlImageChecksumOk(const uint8_t* pbyImage, uint32_t ulLength)
{
    isa::ImageHeader h;
    if (!pbyImage || !isa::readImageHeader(pbyImage, ulLength, h))
        return false;
    return h.checksum == 0 || h.checksum == isa::imageChecksum(pbyImage, ulLength);
}

// ---------------------------------------------------------------------------
// Data initialisation and resets

bool CtrlInitData(uint8_t byWarm, uint32_t* pulWarmComplete)
{
    // A copy of area 2 from before the reset must not come back over the
    // fresh data when the PLC is started again; so basic I/O gives area 2
    // the clearing of a stop, but no new copy.
    CtrlDropStopCopy();
    if (RtsKernel().settings.bBasicIO)
        CtrlArea2StopHandling(false);
    uint64_t rv = 0;
    // The entry takes 1 for a warm and 0 for a cold initialisation.
    bool ok = callEntry(ld().dataInit, {byWarm ? 1u : 0u}, &rv);
    // The upper 32 bits of the result are the value to pass to CtrlWarmRestartComplete: a result
    // of 0x0000001200000000 yields 0x12. After a failed call it is 0.
    if (pulWarmComplete)
        *pulWarmComplete = ok ? static_cast<uint32_t>(rv >> 32) : 0;
    return ok;
}

bool CtrlWarmRestartPrepare()
{
    return callEntry(ld().warmPrepare, {});
}

bool CtrlWarmRestartComplete(uint32_t ulValue)
{
    return callEntry(ld().warmComplete, {ulValue});
}

namespace {

// Holds an absolute VM address, which stays right only while the same program remains bound
// between saving and restoring.
struct PersistentValue {
    uint32_t address;
    std::vector<uint8_t> bytes;
};

// The values of the variables persist.dat lists, read before a cold reset.
std::vector<PersistentValue> savePersistentValues()
{
    std::vector<PersistentValue> out;
    isa::Bytes file;
    // Without an area 3, or without a usable persist.dat, nothing is kept and a cold reset clears
    // everything.
    if (CmGetAreaSize(3) == 0 || !readFile("persist.dat", file) || file.size() < 8)
        return out;
    isa::ByteReader r(file);
    uint32_t total = r.u32(), count = r.u32();
    if (total > file.size())
        return out;
    for (uint32_t i = 0; i < count && r.ok(); ++i) {
        r.cstr();
        // Same padding rule as in CtrlWritePersistentList. The 12 bytes after it are a word that
        // is not used here, the area, the offset and the length.
        size_t used = r.pos() - 8;
        r.skip((4 - used % 4) % 4);
        r.u16();
        uint32_t area = r.u16(), offset = r.u32(), length = r.u32();
        uint32_t base = CmGetAreaBase(area);
        // An entry that does not fit its area ends the reading, but the values collected before it
        // are still returned.
        if (!r.ok() || r.pos() > total || !base || uint64_t(offset) + length > CmGetAreaSize(area))
            break;
        const uint8_t* p = CmHostRange(base + offset, length, false);
        // The bytes are copied, because the data initialisation that follows writes over the
        // originals.
        if (p)
            out.push_back({base + offset, std::vector<uint8_t>(p, p + length)});
    }
    return out;
}

// An address that no longer maps to host memory is left out; the others are still written.
void restorePersistentValues(const std::vector<PersistentValue>& values)
{
    for (const PersistentValue& v : values) {
        if (uint8_t* p = CmHostRange(v.address, static_cast<uint32_t>(v.bytes.size()), true))
            std::memcpy(p, v.bytes.data(), v.bytes.size());
    }
}

} // namespace

// Kinds: 0 warm with the program's prepare and complete entries, 1 cold, 2 hard, 3 hot without
// data initialisation; other values give a warm reset without those two entries. Returns 0 if no
// program is loaded, else 1, even if an initialisation call failed.
uint32_t CtrlReset(uint32_t ulKind)
{
    // Remembered because the steps below may change the PLC state; it is put back just before the
    // after-reset event.
    uint8_t state = CtrlGetPlcState();
    CtrlLogError(0, 0, "", RTS_NO_TASK);
    if (!RtsKernel().byProgramLoaded)
        return 0;
    TskStopAllTasks();
    SysCbRaise(EVT_BEFORE_RESET, 0, 2);
    RtsProcessHook(PH_BEFORE_RESET, ulKind);
    // Copied before all callbacks are removed, so that the handlers for the end of the reset can
    // still be called.
    SysCbList* afterReset = SysCbCopyEvent(EVT_AFTER_RESET);
    SysCbRemoveAll(false);
    bool hard = false;
    switch (ulKind) {
    case 1: {
        TskStartAllTasks();
        // The values must be read before CtrlInitData and written back after it, since a cold
        // initialisation overwrites them.
        std::vector<PersistentValue> kept = savePersistentValues();
        CtrlInitData(0);
        SrvReleaseGlobalForces();
        restorePersistentValues(kept);
        RtsLogMessage("[File = %s, Line = %u]Cold reset performed\n", SOURCE, static_cast<unsigned>(__LINE__));
        break;
    }
    case 2:
        hard = true;
        // Data initialisation calls into the program, so it has to come before the unload. The
        // tasks are not started again in this case.
        CtrlInitData(0);
        CtrlUnloadProgram();
        CtrlReleaseProjectInfo();
        CtrlLogError(0, 0, "", RTS_NO_TASK);
        for (const char* f : {"DEFAULT.PRG", "DEFAULT.CHK", "DEFAULT.STS", "persist.dat", "retain.bin", "source.dat",
                              "DOWNLOAD.SDB", "BOOT.SDB", "visual.bin"})
            deleteIfPresent(f);
        RtsLogMessage("[File = %s, Line = %u]Hard reset performed\n", SOURCE, static_cast<unsigned>(__LINE__));
        break;
    case 3:
        TskStartAllTasks();
        RtsLogMessage("[File = %s, Line = %u]HOT reset performed\n", SOURCE, static_cast<unsigned>(__LINE__));
        break;
    case 0: {
        TskStartAllTasks();
        CtrlWarmRestartPrepare();
        // The initialisation yields this value and the complete entry takes it, which fixes the
        // order prepare, initialise, complete.
        uint32_t complete = 0;
        CtrlInitData(1, &complete);
        CtrlWarmRestartComplete(complete);
        RtsLogMessage("[File = %s, Line = %u]Warm reset performed\n", SOURCE, static_cast<unsigned>(__LINE__));
        break;
    }
    default:
        TskStartAllTasks();
        CtrlInitData(1);
        RtsLogMessage("Warm reset performed\n");
        break;
    }
    // The set-aside callbacks stand in for the program's registrations for
    // this one event: a program whose data were initialised again registers
    // its own once it runs, and a copy kept beside them would call each
    // function once more after every reset. A hot reset keeps the data, and
    // with them the program's knowledge that it has registered: there the
    // copy stays, as the program's registrations.
    bool standIn = false;
    // Only if nobody has registered for the event since the removal; otherwise handlers would be
    // called twice. After a hard reset there is no program whose functions could be called.
    if (!hard && !SysCbHasEvent(afterReset)) {
        SysCbRegisterList(afterReset, false);
        standIn = ulKind != 3;
    }
    CtrlSetPlcStateRaw(state);
    SysCbRaise(EVT_AFTER_RESET, 0, 2);
    if (standIn)
        SysCbUnregisterList(afterReset);
    // Freed only now, because unregistering above still needs the list to know what to take out.
    SysCbFreeList(afterReset);
    RtsProcessHook(PH_AFTER_RESET, ulKind);
    return 1;
}

// ---------------------------------------------------------------------------
// Unloading

void CtrlUnloadProgram()
{
    // Serves normal unloading and also clears up after a load that broke off half way, so it must
    // cope with no program being bound. Project information and parameters are kept.
    SymInit(false);
    TskFreeTaskList();
    RtsEndProgramObjects();
    CtrlSetProgramLoaded(0);
    SysCbQuiesceProgram();
    vmns::Vm* vm = theVm();
    if (vm)
        vm->unbindImage();
    // With the image unbound this clears the entry indices, so later calls fail cleanly and do not
    // enter code that is gone.
    CtrlUpdateFunctionPointers();
    CmUnbindCode();
    CmClearAreaInfo();
    LoaderState& s = ld();
    // Locked only here, because CtrlUpdateFunctionPointers takes the same mutex. Both resolutions
    // refer to the image just removed and are dropped with it.
    std::lock_guard<std::mutex> lock(s.mutex);
    s.resolved = vmns::ResolveResult{};
    s.resolvedArea = vmns::RegNone;
    s.previous = vmns::ResolveResult{};
    s.previousArea = vmns::RegNone;
}

// ---------------------------------------------------------------------------
// Boot project

namespace {

// The steps from the image in the active code area to a running program.
Outcome bindBootImage(uint32_t imageSize, bool& retainError)
{
    vmns::Vm* vm = theVm();
    RegionId area = CmGetCodeRegion(CM_CODE_ACTIVE);
    uint8_t* image = vm->memory().host(area);
    isa::ImageHeader h;
    // The result is not looked at: readBootSections has ensured the minimum size and imageAccepted
    // the format, so both must have run.
    isa::readImageHeader(image, imageSize, h);

    uint32_t listOffset = 0;
    int rel = CtrlRelocate(area, imageSize, &listOffset, &retainError);
    if (rel != 0) {
        CtrlLogError(24, 0, "relocate of default.prg error!", RTS_NO_TASK);
        return Outcome::NotLoaded;
    }
    CmSetFunctionCount(h.functionCount);
    // CtrlReset and CtrlGetProgramIdentity give up without the loaded flag, so it is set before
    // the remaining steps. If one of them fails, notLoaded unloads and takes it back.
    CtrlSetProgramLoaded(1);
    CmSetCodeUsed(imageSize);
    RtsKernel().ulProgramRetainSize = h.retainSize;
    RtsProcessHook(PH_PROGRAM_BOUND, 0);

    uint32_t fault = 0;
    if (!CtrlBindProgram(0, area, imageSize, &fault)) {
        char text[80];
        std::snprintf(text, sizeof text, "code initialisation failed, exception %u", fault);
        CtrlLogError(24, fault, text, RTS_NO_TASK);
        RtsLogMessage("**** ERROR: %s ****\n", text);
        return Outcome::NotLoaded;
    }
    CmBindCode();
    // No name buffer is passed; unresolved names appear only in the lines the resolver logs.
    if (CtrlResolveReferences(area, imageSize, listOffset, nullptr, nullptr) != 0) {
        CtrlLogError(24, 0, "Unresolved external references at loading bootproject!", RTS_NO_TASK);
        RtsLogMessage("**** ERROR: Unresolved external references by loading bootproject\n");
        return Outcome::NotLoaded;
    }
    CtrlApplyResolvedPairs();
    // Asks the program for its area bases, which works only once it is bound and its entries are
    // known.
    CtrlRecordAreas();
    TskBindCode();
    CtrlWritePersistentList(image, imageSize);

    const RtsCustomSettings& cfg = RtsKernel().settings;
    // A restore is wanted if a save type is set without the no-restore flag, or if the hook asks
    // for it.
    bool restoreAsked = (cfg.sRetainSaveType != 0 && !(cfg.sRetainSaveType & RTS_RETAIN_NO_RESTORE)) ||
                        RtsProcessHook(PH_RESTORE_RETAIN, 0) != 0;
    bool restored = restoreAsked && CtrlRetainRestore();
    uint32_t kind = RtsProcessHook(PH_BOOT_RESET, 0);
    if (kind < 3) {
        CtrlReset(kind);
    } else {
        uint32_t complete = 0;
        // Cold only if a restore was wanted and did not succeed, since there are no retained
        // values to keep then. With restored values, or with no restore wanted, the initialisation
        // is warm.
        if (!CtrlInitData(restoreAsked && !restored ? 0 : 1, &complete)) {
            CtrlLogError(24, 0, "data initialisation of default.prg failed!", RTS_NO_TASK);
            return Outcome::NotLoaded;
        }
        CtrlWarmRestartComplete(complete);
    }
    RtsProcessHook(PH_DATA_INITIALISED, 0);
    if (IoCfgIsDefined()) {
        IOItfConfigAll();
        IOItfSwitchConfiguration();
    }
    TskStartAllTasks();
    RtsProcessHook(PH_TASKS_CREATED, 0);

    isa::Bytes boot, download;
    // The files are compared only if the hook asks for it. In all other cases DOWNLOAD.SDB is
    // replaced by a copy of BOOT.SDB, or just removed if there is none.
    bool same = RtsProcessHook(PH_COMPARE_SDB, 0) != 0 && readFile("BOOT.SDB", boot) &&
                readFile("DOWNLOAD.SDB", download) && boot == download;
    if (same) {
        RtsLogMessage("...Boot SDB and download SDB identical\n");
    } else {
        deleteIfPresent("DOWNLOAD.SDB");
        if (readFile("BOOT.SDB", boot))
            writeFile("DOWNLOAD.SDB", boot.data(), boot.size());
    }
    // Set after the tasks have been started and the files are in order, so that the flag stands
    // for a completed load.
    CtrlSetProgramLoadFinished(1);
    SymInit(true);
    RtsLogMessage("...Boot project loaded\n");
    return Outcome::Loaded;
}

// Reads the sections of the boot file into the runtime (task list, I/O
// configuration and description, program information, parameters).
Outcome readBootSections(const isa::Bytes& file, uint32_t version, uint32_t& imageSize)
{
    isa::ByteReader r(file);
    // The header has grown with the versions: the description length ends at byte 28, the
    // information length at 32 and the parameter offset and length at 40. A field that the version
    // lacks counts as length 0.
    const uint32_t h = isa::bootHeaderLength(version);
    r.seek(4);
    imageSize = r.u32();
    Section task, io, net, desc, info, param;
    task.length = r.u32();
    io.length = r.u32();
    net.length = r.u32();
    r.u32(); // CRC
    desc.length = h > 24 ? r.u32() : 0;
    info.length = h > 28 ? r.u32() : 0;
    if (h > 32) {
        param.offset = r.u32();
        param.length = r.u32();
    }
    if (!r.ok())
        return Outcome::NotLoaded;
    // The 16 bytes after the header carry nothing.
    const uint64_t imageAt = h + 16;
    // Sections follow each other without gaps. With a 40-byte header, a 1000-byte image and a
    // 50-byte task list, the image starts at 56, the tasks at 1056 and the I/O configuration at
    // 1106. A sum beyond 32 bits is held at UINT32_MAX, which then fails present() and cannot wrap
    // to a valid offset.
    task.offset = static_cast<uint32_t>(std::min<uint64_t>(imageAt + imageSize, UINT32_MAX));
    io.offset = static_cast<uint32_t>(std::min<uint64_t>(uint64_t(task.offset) + task.length, UINT32_MAX));
    net.offset = static_cast<uint32_t>(std::min<uint64_t>(uint64_t(io.offset) + io.length, UINT32_MAX));
    desc.offset = static_cast<uint32_t>(std::min<uint64_t>(uint64_t(net.offset) + net.length, UINT32_MAX));
    // The parameter table has an explicit offset; if there is one, the program information follows
    // it and not the I/O description.
    uint64_t infoAt = param.length ? uint64_t(param.offset) + param.length : uint64_t(desc.offset) + desc.length;
    info.offset = static_cast<uint32_t>(std::min<uint64_t>(infoAt, UINT32_MAX));

    // The image into the active code area.
    RtsProcessHook(PH_CODE_SIZE_NEEDED, imageSize);
    // The code area may grow only if dynamic sizes are enabled; both code areas are then enlarged
    // together.
    if (imageSize > CmGetCodeAreaSize(CM_CODE_ACTIVE) &&
        (!RtsKernel().settings.bCodeAndDataSizeDynamic || !CmReallocCodeArea(CM_CODE_BOTH, imageSize))) {
        logNotEnough("code");
        return Outcome::Failed;
    }
    // Guards the copy below against reading past the file, and makes sure that a complete image
    // header can be read from the copy.
    if (imageAt + imageSize > file.size() || imageSize < isa::kImageHeaderSize) {
        RtsLogMessage("**** ERROR: Loading program ****\n");
        return Outcome::NotLoaded;
    }
    vmns::Vm* vm = theVm();
    // Region and host address are fetched after the possible reallocation, because that can move
    // the memory.
    RegionId area = CmGetCodeRegion(CM_CODE_ACTIVE);
    std::memcpy(vm->memory().host(area), file.data() + imageAt, imageSize);

    if (!task.present(file.size())) {
        RtsLogMessage("**** ERROR: Loading task config ****\n");
        return Outcome::Failed;
    }
    // The task list comes before the I/O description, which is matched to the number of tasks.
    if (!loadTaskConfig(file.data() + task.offset, task.length))
        return Outcome::Failed;
    if (io.length) {
        if (!io.present(file.size()) || !CfgLoad(1, file.data() + io.offset, io.length)) {
            RtsLogMessage("**** ERROR: [File = %s, Line = %u]Loading IO configuration ****\n", SOURCE,
                          static_cast<unsigned>(__LINE__));
            CtrlLogError(1, 0, "Parse HardWare Config error!", RTS_NO_TASK);
            return Outcome::Failed;
        }
        IoCfgSetDefined(true);
    }
    // The section is only checked to lie within the file; its contents are not read here.
    if (!net.present(file.size())) {
        RtsLogMessage("**** ERROR: [File = %s, Line = %u]Loading NetVal configration ****\n", SOURCE,
                      static_cast<unsigned>(__LINE__));
        CtrlLogError(1, 0, "Parse NetVar error!", RTS_NO_TASK);
        return Outcome::Failed;
    }
    if (!desc.present(file.size()) || !loadIoDescription(file.data() + desc.offset, desc.length)) {
        RtsLogMessage("**** ERROR: Loading IO description ****\n");
        return Outcome::Failed;
    }
    if (!info.present(file.size()) || !loadProgramInfo(file.data() + info.offset, info.length)) {
        RtsLogMessage("**** ERROR: Loading program info ****\n");
        return Outcome::Failed;
    }
    // A file without a parameter table leaves the parameters of an earlier load in force.
    if (param.length) {
        std::vector<uint32_t> values;
        if (!param.present(file.size()) ||
            !isa::readParameterTable(file.data() + param.offset, param.length, values)) {
            RtsLogMessage("**** ERROR: Loading parameter manager info ****\n");
            CtrlLogError(1, 0, "Parse para manage error!", RTS_NO_TASK);
            return Outcome::Failed;
        }
        std::lock_guard<std::mutex> lock(ld().mutex);
        ld().parameters = values;
    }
    return Outcome::Loaded;
}

// Step of the checksum: a mismatch or an image this CPU cannot run is
// exception 19; the load goes on only when a handler takes it.
bool imageAccepted(const uint8_t* image, uint32_t size)
{
    isa::ImageHeader h;
    isa::readImageHeader(image, size, h);
    bool formatOk = h.magic == isa::kImageMagic && isa::isaSupported(h.isa);
    if (!formatOk)
        RtsLogMessage("**** ERROR: program image format 0x%08x/0x%08x not supported ****\n", h.magic, h.isa);
    if (formatOk && CtrlImageChecksumOk(image, size))
        return true;
    // An image of another format is never run, whatever the handler says.
    if (RtsException(RTS_NO_TASK, 19, nullptr) == 1 && formatOk)
        return true;
    TskFreeTaskList();
    CtrlLogError(1, 0, "checksum of program area error!", RTS_NO_TASK);
    return false;
}

// Always returns false so that callers can return it directly. The boot file, retain data and
// state file are deleted, so the next start finds no boot project, unless the failure came from
// the retain size and the hook asks to keep them.
bool notLoaded(bool retainError)
{
    CtrlUnloadProgram();
    if (retainError) {
        // Exception 26 reports the retain error first; if the hook does not keep the project,
        // exception 27 follows as for any other failure.
        RtsException(RTS_NO_TASK, 26, nullptr);
        if (RtsProcessHook(PH_KEEP_FAILED_BOOT, 0) != 0) {
            TskFreeTaskList();
            return false;
        }
    }
    RtsException(RTS_NO_TASK, 27, nullptr);
    for (const char* f : {"DEFAULT.PRG", "retain.bin", "DEFAULT.STS"})
        deleteIfPresent(f);
    CtrlUpdateFunctionPointers();
    CtrlStopPlc();
    RtsLogMessage("**** No boot project loaded ****\n");
    return false;
}

// For failures that leave the boot file in place: too little memory, or a section that cannot be
// read.
bool failed()
{
    CtrlUnloadProgram();
    return false;
}

} // namespace

bool CtrlLoadBootProject(uint8_t byNoBootProject)
{
    if (byNoBootProject)
        return false;
    vmns::Vm* vm = theVm();
    const bool present = fileExists("DEFAULT.PRG");
    RtsProcessHook(PH_RUN_STATE, present ? 2 : 0);
    CtrlSetPlcStateRaw(RTS_PLC_STOPPED);
    // The old program has to go before its code area, task list and persist.dat are replaced.
    if (RtsKernel().byProgramLoaded)
        CtrlUnloadProgram();
    if (!vm)
        return false;

    // bindBootImage writes it anew from the new image; if the load fails before that, no list of
    // another program is left behind.
    deleteIfPresent("persist.dat");
    isa::Bytes stored;
    uint32_t crc = 0;
    // The stored CRC is at bytes 20 to 23, so a shorter file has none to compare. It is passed on
    // with crc 0, and the later header checks deal with it.
    if (present && readFile("DEFAULT.PRG", stored) && stored.size() >= 24) {
        crc = isa::bootFileCrc(stored.data(), stored.size());
        uint32_t inFile = isa::getU32(stored.data() + 20);
        if (crc != inFile) {
            // A damaged file is set aside under another name so that the next start does not take
            // it. The retain data and state file belong to it and are removed.
            SysFileRename("DEFAULT.PRG", "CORRUPT.PRG");
            deleteIfPresent("retain.bin");
            deleteIfPresent("DEFAULT.STS");
            RtsLogMessage("**** ERROR: Checksum of bootproject failed ****\n");
            RtsLogMessage("**** CRC in file:0x%x, CRC calculated:0x%x ****\n", inFile, crc);
            CtrlLogError(19, 0, "CalCrc of DEFAULT.PRG failed (could be corrupt)!", RTS_NO_TASK);
            return false;
        }
    }
    // Guards against a project that brings the start down every time. The CRC is noted in
    // BootIdTry before loading and in BootIdOk after success. If loading CRC 0x1234 breaks off,
    // BootIdTry is 0x1234 and BootIdOk still has the old value, so the next start refuses.
    if (RtsProcessHook(PH_BOOT_ID, 0) != 0) {
        int32_t tried = 0, ok = 0;
        RtsGetConfigInt("PLC", "BootIdTry", &tried);
        RtsGetConfigInt("PLC", "BootIdOk", &ok);
        if (tried != 0 && tried != ok) {
            CtrlLogError(30, 0, "Bootproject could be corrupt!", RTS_NO_TASK);
            return false;
        }
        // A project that has already loaded once needs no new note, which saves a write to the
        // configuration.
        if (static_cast<int32_t>(crc) != ok)
            RtsSetConfigInt("PLC", "BootIdTry", static_cast<int32_t>(crc));
    }

    isa::Bytes file;
    std::string path = workingBootFile(false);
    if (!readFile(path.c_str(), file)) {
        CtrlLogError(1, 0, "Bootproject <DEFAULT.PRG> could not be opened!", RTS_NO_TASK);
        return notLoaded(false);
    }
    RtsLogMessage("Loading boot project...\n");
    uint32_t version = file.size() >= 4 ? isa::getU32(file.data()) : 0;
    // Version 0 covers a file too short to hold one. The length test lets readBootSections rely on
    // a complete header.
    if (version == 0 || file.size() < isa::bootHeaderLength(version))
        return notLoaded(false);

    uint32_t imageSize = 0;
    Outcome sections = readBootSections(file, version, imageSize);
    if (sections == Outcome::Failed)
        return failed();
    if (sections == Outcome::NotLoaded)
        return notLoaded(false);

    // Taken only after readBootSections, which may have reallocated the code area.
    const uint8_t* image = vm->memory().host(CmGetCodeRegion(CM_CODE_ACTIVE));
    if (!imageAccepted(image, imageSize))
        return notLoaded(false);

    isa::ImageHeader h;
    isa::readImageHeader(image, imageSize, h);
    RtsProcessHook(PH_DATA_SIZE_NEEDED, h.dataNeeded);
    // Like the code area, the data area grows only with dynamic sizes enabled. This must happen
    // before relocation, which works with the region addresses.
    if (h.dataNeeded > CmGetDataAreaSize() &&
        (!RtsKernel().settings.bCodeAndDataSizeDynamic || !CmReallocDataArea(h.dataNeeded))) {
        logNotEnough("data");
        return failed();
    }
    bool retainError = false;
    if (bindBootImage(imageSize, retainError) != Outcome::Loaded)
        return notLoaded(retainError);
    if (RtsProcessHook(PH_BOOT_ID, 0) != 0)
        RtsSetConfigInt("PLC", "BootIdOk", static_cast<int32_t>(crc));
    return true;
}

// Reads only the parameter table again from the boot file; the program stays as it is. If the file
// or table cannot be read, the old parameters remain.
void CtrlUpdateDataUsedLen()
{
    std::string path = workingBootFile(true);
    isa::Bytes file;
    std::vector<uint32_t> values;
    // Only versions above 3 are taken, and 40 bytes are needed because the table's offset and
    // length are at bytes 32 and 36.
    bool ok = readFile(path.c_str(), file) && file.size() >= 40 && isa::getU32(file.data()) > 3;
    if (ok) {
        uint32_t off = isa::getU32(file.data() + 32), len = isa::getU32(file.data() + 36);
        ok = uint64_t(off) + len <= file.size() && isa::readParameterTable(file.data() + off, len, values);
    }
    if (!ok) {
        RtsLogMessage("**** ERROR: Loading parameter manager info ****\n");
        return;
    }
    {
        // The block ends the lock before CtrlRecordAreas, which runs program code.
        std::lock_guard<std::mutex> lock(ld().mutex);
        ld().parameters = values;
    }
    if (RtsKernel().byProgramLoaded)
        CtrlRecordAreas();
}

// Returns a copy made under the lock, so a later reload does not change the values in the caller's
// hands.
std::vector<uint32_t> CtrlGetParameters()
{
    std::lock_guard<std::mutex> lock(ld().mutex);
    return ld().parameters;
}
