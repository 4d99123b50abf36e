// The system table of functions that program code calls by name: program
// control, files, clock, shared memory, ports, memory, strings, sockets,
// time, events, semaphores, tasks, callbacks, directories and project
// information.
//
// Every address program code passes is a VM address and reaches memory only
// through the VM's checked translation (a range outside the program's memory
// ends the call with an access violation). Handles given to program code are
// pool indices of the OS layer, checked there; the heap and shared memory
// are blocks of the VM's heap region.
#include "RtsNatives.h"

#include "RtsCm.h"
#include "RtsCtrl.h"
#include "RtsErrLog.h"
#include "RtsLoader.h"
#include "RtsLog.h"
#include "RtsRetain.h"
#include "SysCb.h"
#include "SysFile.h"
#include "SysOs.h"
#include "SysSock.h"
#include "TskMain.h"

#include "plcvm/isa/ByteIo.h"
#include "plcvm/vm/Vm.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using plc::vm::NativeCall;
using plc::isa::getU32;
using plc::isa::putU32;

namespace {

// How long SAVERETAINS and RESTORERETAINS wait for the running cycles.
constexpr uint32_t RETAIN_CYCLE_WAIT_MS = 1000;

// Turns a condition into the numeric answer program code expects: 1 for success, 0 for failure.
uint64_t ok(bool b)
{
    return b ? 1 : 0;
}

// A VM range for the call; a zero length needs no memory.
uint8_t* range(NativeCall& c, uint32_t addr, uint32_t len, plc::vm::Access access)
{
    // A zero-length request gets this placeholder byte, so a null result is left to mean that the
    // range check failed. Callers must still test the length before they touch the pointer,
    // because the byte is shared by all tasks.
    static uint8_t none = 0;
    if (len == 0)
        return &none;
    return c.bytes(addr, len, access);
}

// ---------------------------------------------------------------------------
// Fixed answers

uint64_t answer0(NativeCall&)
{
    return 0;
}

uint64_t answer1(NativeCall&)
{
    return 1;
}

// The cast sets all 64 bits, so the answer reads as -1 at whatever integer width the caller takes
// it.
uint64_t answerMinus1(NativeCall&)
{
    return static_cast<uint64_t>(-1);
}

// ---------------------------------------------------------------------------
// Heap: first fit over the VM heap region, which grows in place.

struct Heap {
    // Covers both maps and top. RtsEndProgramObjects holds it while shrinking the region as well,
    // so no allocation can run against a half-reset heap.
    std::mutex mutex;
    // Together used and free cover the region from its base up to top without overlap. Sizes are
    // the rounded ones, multiples of 16, not the sizes the program asked for.
    std::map<uint32_t, uint32_t> used; // VM address -> size
    // Neighbouring free blocks are always merged by RtsHeapFree, so no two entries here touch each
    // other.
    std::map<uint32_t, uint32_t> free;
    // Grows only when no free block fits and falls back to 0 only in RtsEndProgramObjects. Freeing
    // the last block leaves it unchanged; that block goes into the free map instead.
    uint32_t top = 0; // bytes of the region handed out so far
};

Heap& heap()
{
    // Allocated once and never deleted, so the heap object stays valid for threads that still run
    // while static objects are being destroyed.
    static Heap* h = new Heap();
    return *h;
}

// ---------------------------------------------------------------------------
// Shared memory: named blocks of the heap.

struct ShmBlock {
    std::string name;
    uint32_t address;
    uint32_t size;
};

// Guards g_shm. shmClose takes the heap lock while holding this one, so code that holds the heap
// lock must not ask for this mutex, or the two could deadlock.
std::mutex g_shmMutex;
std::vector<ShmBlock> g_shm;

// ---------------------------------------------------------------------------
// Tasks created by program code: each runs one function of the program on a
// task context of its own until it returns or is ended.

struct ProgramTask {
    // Atomic because taskCreate stores it only after the OS task exists, when the new thread may
    // already be reading it.
    std::atomic<uint32_t> osIndex{SYS_INVALID_HANDLE};
    uint32_t entry = 0;
    uint32_t arg = 0;
    // Borrowed from the VM: taken in taskCreate and given back by programTaskBody, or by
    // taskCreate itself when the OS task cannot be created.
    plc::vm::VmContext* ctx = nullptr;
    // Guards ended only, and pairs with cv for the wait in RtsEndProgramObjects. The registry has
    // its own lock, g_taskMutex.
    std::mutex m;
    std::condition_variable cv;
    bool ended = false;
};

// Guards g_tasks. taskCreate also holds it across the creation of the OS task, so that a new task
// cannot look for itself in the list before it has been entered.
std::mutex g_taskMutex;
std::vector<std::shared_ptr<ProgramTask>> g_tasks;

// Thread function of a program task. It runs the entry function to its end, returns the VM
// context, leaves the registry and only then reports itself ended. A waiter that sees ended can
// therefore rely on the context having been released already.
void programTaskBody(void* pArg)
{
    // The argument is a heap-allocated shared_ptr made by taskCreate, whose ownership passes to
    // this thread. The copy t keeps the task object alive after the registry entry is gone.
    std::unique_ptr<std::shared_ptr<ProgramTask>> holder(static_cast<std::shared_ptr<ProgramTask>*>(pArg));
    std::shared_ptr<ProgramTask> t = *holder;
    plc::vm::Vm* vm = CmGetVm();
    if (vm) {
        plc::vm::CallResult r = vm->call(*t->ctx, t->entry, {t->arg});
        // A fault ends this task and is logged; the clean-up below is the same as after a normal
        // return.
        if (r.status == plc::vm::CallResult::Fault)
            RtsLogMessage("exception %u in program task %u\n", r.code, t->osIndex.load());
        vm->releaseTaskContext(t->ctx);
    }
    {
        std::lock_guard<std::mutex> lock(g_taskMutex);
        g_tasks.erase(std::remove(g_tasks.begin(), g_tasks.end(), t), g_tasks.end());
    }
    {
        std::lock_guard<std::mutex> lock(t->m);
        t->ended = true;
    }
    t->cv.notify_all();
    // Freed by hand so that its release does not depend on SysTaskEndSelf coming back to run the
    // destructors.
    holder.reset();
    SysTaskEndSelf();
}

// Finds a task created by program code by its OS index; null means the index belongs to something
// else, such as a scheduler task, or that the task has already left the registry. The returned
// reference keeps the object alive once the lock is dropped.
std::shared_ptr<ProgramTask> programTask(uint32_t osIndex)
{
    std::lock_guard<std::mutex> lock(g_taskMutex);
    for (auto& t : g_tasks) {
        if (t->osIndex == osIndex)
            return t;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Memory

uint64_t memCopy(NativeCall& c)
{
    uint32_t n = c.u32(2);
    const uint8_t* src = range(c, c.addr(1), n, plc::vm::AccRead);
    uint8_t* dst = src ? range(c, c.addr(0), n, plc::vm::AccWrite) : nullptr;
    if (dst && n)
        std::memmove(dst, src, n);
    return c.addr(0);
}

uint64_t memSet(NativeCall& c)
{
    uint32_t n = c.u32(2);
    uint8_t* dst = range(c, c.addr(0), n, plc::vm::AccWrite);
    // Only the low byte of the value is used, so 0x1FF fills with 0xFF.
    if (dst && n)
        std::memset(dst, static_cast<int>(c.u32(1) & 0xFF), n);
    return c.addr(0);
}

uint64_t memCmp(NativeCall& c)
{
    uint32_t n = c.u32(2);
    const uint8_t* a = range(c, c.addr(0), n, plc::vm::AccRead);
    const uint8_t* b = a ? range(c, c.addr(1), n, plc::vm::AccRead) : nullptr;
    if (!b)
        return 0;
    for (uint32_t i = 0; i < n; ++i) {
        // Bytes compare as unsigned and the first difference decides: 01 80 against 01 7F gives 1,
        // because 0x80 is greater than 0x7F. The signed cast keeps -1 negative in the 64-bit
        // answer.
        if (a[i] != b[i])
            return static_cast<uint64_t>(static_cast<int64_t>(a[i] < b[i] ? -1 : 1));
    }
    return 0;
}

uint64_t memSwap(NativeCall& c)
{
    uint32_t size = c.u32(1);
    return ok(size == 2 || size == 4 || size == 6 || size == 8);
}

uint64_t memAlloc(NativeCall& c)
{
    return RtsHeapAlloc(c.u32(0));
}

uint64_t memFree(NativeCall& c)
{
    return ok(RtsHeapFree(c.addr(0)));
}

// Ports: a port number is an address of the program's memory.
template <typename T>
uint64_t portIn(NativeCall& c)
{
    const uint8_t* p = c.bytes(c.addr(0), sizeof(T), plc::vm::AccRead);
    // Zero-initialised, so a failed range check answers 0. The memcpy below allows any address,
    // aligned or not.
    T v{};
    if (p)
        std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename T>
uint64_t portOut(NativeCall& c)
{
    uint8_t* p = c.bytes(c.addr(0), sizeof(T), plc::vm::AccWrite);
    if (!p)
        return 0;
    // The value is cut to the port width: PORTOUT with 0x1234 writes the single byte 0x34.
    T v = static_cast<T>(c.u32(1));
    std::memcpy(p, &v, sizeof v);
    return 1;
}

// ---------------------------------------------------------------------------
// Program control, retain data

uint64_t getPlcLoad(NativeCall&)
{
    return TskGetLoad();
}

uint64_t wdgEnable(NativeCall& c)
{
    int32_t id = -1;
    // A task name in argument 2 takes precedence; the number in argument 1 counts only when no
    // name is given.
    if (c.text(2))
        id = TskGetTaskIdByName(c.text(2));
    else
        id = TskGetTaskId(c.u32(1));
    // The sign is tested before the cast, since -1 marks an unknown task and would otherwise
    // become a huge unsigned id.
    if (id < 0 || !TskGetNodeById(static_cast<uint32_t>(id)))
        return 0;
    TskArmWatchdog(static_cast<uint32_t>(id), c.u32(0) != 0);
    return 1;
}

// Retain data are area 3 of the program, saved whole with a trailer that
// names the program they belong to.
bool retainArea(uint8_t** host, uint32_t* size)
{
    // A base of 0 means the program has no retain area. The size is filled in even then, so
    // callers must go by the returned flag and not by the size.
    uint32_t base = CmGetAreaBase(3);
    *size = CmGetAreaSize(3);
    *host = base ? CmHostRange(base, *size, true) : nullptr;
    return *host != nullptr;
}

const char* retainFile(NativeCall& c)
{
    const char* name = c.text(0);
    // A missing and an empty name both select the default. Saving and restoring share this
    // function, so a save without a name is found again by a restore without one.
    return name && *name ? name : "retain.bin";
}

// While area 3 is copied the other tasks rest at the end of their cycles
// (waited for up to RETAIN_CYCLE_WAIT_MS; a task that does not get there in
// time, one halted at a breakpoint say, is not waited for longer). Task code
// runs again afterwards unless it was held already when the copy began.
class RetainHold {
public:
    // The release state is read before the wait starts, because the wait itself holds task code
    // back and would hide what the state was.
    RetainHold() : m_wasEnabled(TskCodeEnabled()) { TskWaitAllCycleDone(RETAIN_CYCLE_WAIT_MS); }
    ~RetainHold()
    {
        // If task code was already held when the copy began, it stays held; releasing it here
        // would override whoever stopped it.
        if (m_wasEnabled)
            TskEnableRelease();
    }
    // Not copyable, so that one hold releases the tasks exactly once.
    RetainHold(const RetainHold&) = delete;
    RetainHold& operator=(const RetainHold&) = delete;

private:
    bool m_wasEnabled;
};

// Answers 1 when the whole file was written, 0 when no program is loaded or it has no retain area,
// and -1 when the file cannot be opened or is written short.
uint64_t saveRetains(NativeCall& c)
{
    uint8_t* data;
    uint32_t size;
    if (!RtsKernel().byProgramLoaded || !retainArea(&data, &size))
        return 0;
    // Filled inside the inner block only, so the other tasks are held just for the memory copy and
    // run again before the slower file access begins.
    std::vector<uint8_t> out;
    {
        RetainHold hold;
        out.assign(data, data + size);
    }
    // The trailer follows directly behind the data: with an area of 100 bytes it starts at offset
    // 100 of the file.
    out.resize(size + RTS_RETAIN_TRAILER);
    CtrlRetainMakeTrailer(out.data() + size, CtrlGetProgramIdentity());
    SYS_FILE f = SysFileOpen(retainFile(c), "w");
    if (!f)
        return static_cast<uint64_t>(-1);
    bool written = SysFileWrite(f, out.data(), static_cast<uint32_t>(out.size())) == out.size();
    SysFileClose(f);
    return written ? 1 : static_cast<uint64_t>(-1);
}

// Answers 1 on success, 0 when there is no retain area or the trailer does not fit the program, -1
// when the file cannot be opened or read, and -2 when it is too large. The retain area is left
// untouched until all checks have passed.
uint64_t restoreRetains(NativeCall& c)
{
    uint8_t* data;
    uint32_t size;
    if (!RtsKernel().byProgramLoaded || !retainArea(&data, &size))
        return 0;
    SYS_FILE f = SysFileOpen(retainFile(c), "r");
    if (!f)
        return static_cast<uint64_t>(-1);
    uint32_t fileSize = SysFileGetSizeByHandle(f);
    // Checked before the buffer is allocated, so its size is bounded by the program's own retain
    // area plus one trailer.
    if (fileSize > size + RTS_RETAIN_TRAILER) {
        SysFileClose(f);
        return static_cast<uint64_t>(-2);
    }
    std::vector<uint8_t> in(fileSize);
    bool read = SysFileRead(f, in.data(), fileSize) == fileSize;
    SysFileClose(f);
    if (!read)
        return static_cast<uint64_t>(-1);
    uint32_t dataLen = fileSize;
    uint32_t id = 0;
    bool mirrored = false;
    // The length test comes first because a file shorter than a trailer would make the pointer run
    // in front of the buffer. A file without a marked trailer is accepted and treated as data
    // only.
    if (fileSize >= RTS_RETAIN_TRAILER &&
        CtrlRetainTrailerMarked(in.data() + fileSize - RTS_RETAIN_TRAILER, &id, &mirrored)) {
        // A marked trailer has to pass the mirror check and name the loaded program. An id of 0 is
        // exempt from the comparison and matches any program.
        if (!mirrored || (id != 0 && id != CtrlGetProgramIdentity())) {
            RtsLogMessage("[file = %s, line = %u], RetainRestor checkId error!\n", "RtsExtLib",
                          static_cast<unsigned>(__LINE__));
            return 0;
        }
        dataLen = fileSize - RTS_RETAIN_TRAILER;
    }
    RetainHold hold;
    // A file shorter than the area restores only the beginning and leaves the remaining bytes as
    // they are. The minimum also covers an unmarked file that is longer than the area by up to a
    // trailer.
    std::memcpy(data, in.data(), std::min(dataLen, size));
    return 1;
}

// ---------------------------------------------------------------------------
// Files: FILEOPEN hands out no handle in the simulator, so no file handle
// that program code holds is valid; the handle functions answer failure.

uint64_t fileDelete(NativeCall& c)
{
    return ok(c.text(0) && SysFileDelete(c.text(0)));
}

uint64_t fileRename(NativeCall& c)
{
    return ok(c.text(0) && c.text(1) && SysFileRename(c.text(0), c.text(1)));
}

uint64_t fileGetSize(NativeCall& c)
{
    return c.text(0) ? SysFileGetSize(c.text(0)) : 0;
}

uint64_t fileGetTime(NativeCall& c)
{
    SysFileTime t{};
    if (!c.text(0) || !c.ptr(1) || !SysFileGetTime(c.text(0), &t))
        return 0;
    // The record is three 32-bit values at offsets 0, 4 and 8, in the order change, access,
    // modify.
    putU32(c.ptr(1), t.ulChange);
    putU32(c.ptr(1) + 4, t.ulAccess);
    putU32(c.ptr(1) + 8, t.ulModify);
    return 1;
}

// Argument 0 is the destination and argument 1 the source. The answer is the number of bytes
// written, so 0 stands for a file that could not be opened as well as for an empty source.
uint64_t fileCopy(NativeCall& c)
{
    if (!c.text(0) || !c.text(1))
        return 0;
    SYS_FILE in = SysFileOpen(c.text(1), "r");
    if (!in)
        return 0;
    SYS_FILE out = SysFileOpen(c.text(0), "w");
    if (!out) {
        SysFileClose(in);
        return 0;
    }
    uint8_t buf[1024];
    uint64_t total = 0;
    for (;;) {
        uint32_t n = SysFileRead(in, buf, sizeof buf);
        if (n == 0)
            break;
        uint32_t w = SysFileWrite(out, buf, n);
        total += w;
        // A short write ends the copy, and the answer then holds the partial count. A source of
        // 2500 bytes normally goes through in blocks of 1024, 1024 and 452.
        if (w != n)
            break;
    }
    SysFileClose(in);
    SysFileClose(out);
    return static_cast<uint32_t>(total);
}

// Record initialisers: clear the record when given, answer the value.
uint64_t recordInit(NativeCall& c)
{
    // The size comes from the signature of the called function, which is why one handler can serve
    // every record initialiser in the table, whatever the record.
    if (c.ptr(0))
        std::memset(c.ptr(0), 0, c.sig.args[0].size);
    return c.u32(1);
}

// ---------------------------------------------------------------------------
// Clock and time

uint64_t rtcGetTime(NativeCall&)
{
    return SysRtcGetTime();
}

uint64_t rtcCheckBattery(NativeCall&)
{
    return SysRtcCheckBattery();
}

uint64_t delayMs(NativeCall& c)
{
    c.ctx.sleepMs(c.u32(0));
    return 0;
}

uint64_t timeGetMs(NativeCall&)
{
    return SysTimeGetMs();
}

uint64_t timeGetUs(NativeCall&)
{
    return SysTimeGetUs();
}

uint64_t timeGetTickCount(NativeCall&)
{
    return SysTimeGetTickCount();
}

// ---------------------------------------------------------------------------
// Shared memory

uint64_t shmOpen(NativeCall& c)
{
    uint8_t* sizeP = c.addr(2) ? c.bytes(c.addr(2), 4, plc::vm::AccReadWrite) : nullptr;
    if (!c.text(0) || !sizeP || getU32(sizeP) == 0)
        return 0;
    if (c.u32(1) != 0) {
        RtsLogMessage("\t do not support phy convert to virl, tid=0x%x\r\n", SysGetCurrentThreadId());
        return 0;
    }
    uint32_t size = getU32(sizeP);
    uint32_t addr = RtsHeapAlloc(size);
    if (!addr)
        return 0;
    // Taken only after the allocation, so the table is not blocked while the heap grows.
    std::lock_guard<std::mutex> lock(g_shmMutex);
    g_shm.push_back(ShmBlock{c.text(0), addr, size});
    return addr;
}

uint64_t shmClose(NativeCall& c)
{
    std::lock_guard<std::mutex> lock(g_shmMutex);
    for (auto it = g_shm.begin(); it != g_shm.end(); ++it) {
        // Only the exact start address that shmOpen returned closes a block; an address inside it
        // answers 0.
        if (it->address == c.addr(0)) {
            RtsHeapFree(it->address);
            g_shm.erase(it);
            return 1;
        }
    }
    return 0;
}

// Common part of SHMREAD and SHMWRITE. The block must be given by its start address and the offset
// separately, and the answer is the number of bytes copied: either the full length or 0, never a
// part.
uint64_t shmCopy(NativeCall& c, bool write)
{
    uint32_t block = c.addr(0), off = c.u32(1), len = c.u32(3);
    uint32_t size = 0;
    {
        std::lock_guard<std::mutex> lock(g_shmMutex);
        for (const ShmBlock& b : g_shm) {
            if (b.address == block)
                size = b.size;
        }
    }
    // The sum is formed in 64 bits because it could wrap in 32: offset 0xFFFFFFF0 plus length 0x20
    // would become 0x10 and pass. In a block of 100 bytes, offset 90 allows length 10 but not 11.
    if (size == 0 || len == 0 || uint64_t(off) + len > size || !c.addr(2))
        return 0;
    uint8_t* shm = c.bytes(block + off, len, plc::vm::AccReadWrite);
    uint8_t* other = shm ? c.bytes(c.addr(2), len, write ? plc::vm::AccRead : plc::vm::AccWrite) : nullptr;
    if (!other)
        return 0;
    if (write)
        std::memmove(shm, other, len);
    else
        std::memmove(other, shm, len);
    return len;
}

uint64_t shmRead(NativeCall& c)
{
    return shmCopy(c, false);
}

uint64_t shmWrite(NativeCall& c)
{
    return shmCopy(c, true);
}

// ---------------------------------------------------------------------------
// Sockets

SysSockAddr readAddr(const uint8_t* p)
{
    SysSockAddr a{};
    if (p) {
        std::memcpy(&a.usFamily, p, 2);
        std::memcpy(&a.usPort, p + 2, 2);
        std::memcpy(&a.ulAddr, p + 4, 4);
    }
    return a;
}

void writeAddr(uint8_t* p, const SysSockAddr& a)
{
    if (!p)
        return;
    std::memcpy(p, &a.usFamily, 2);
    std::memcpy(p + 2, &a.usPort, 2);
    std::memcpy(p + 4, &a.ulAddr, 4);
    // The last 8 bytes of the record carry nothing and are cleared, so the program finds no stale
    // data there.
    std::memset(p + 8, 0, 8);
}

uint64_t sockCreate(NativeCall& c)
{
    // The detour over int64_t extends the sign, so a negative result is still negative in the
    // 64-bit answer.
    return static_cast<uint64_t>(static_cast<int64_t>(SysSockCreate(c.i32(0), c.i32(1), c.i32(2))));
}

uint64_t sockClose(NativeCall& c)
{
    return ok(SysSockClose(c.i32(0)));
}

uint64_t sockSetOption(NativeCall& c)
{
    uint32_t len = c.u32(4);
    const uint8_t* v = c.addr(3) ? c.bytes(c.addr(3), len, plc::vm::AccRead) : nullptr;
    if (c.addr(3) && !v)
        return 0;
    return ok(SysSockSetOption(c.i32(0), c.i32(1), c.i32(2), v, len));
}

uint64_t sockGetOption(NativeCall& c)
{
    // The length is used both ways: it says how large the value buffer is and afterwards receives
    // the length from the socket layer. The buffer is checked against the length the program
    // passed in.
    uint8_t* lenP = c.addr(4) ? c.bytes(c.addr(4), 4, plc::vm::AccReadWrite) : nullptr;
    if (!lenP)
        return 0;
    uint32_t len = getU32(lenP);
    uint8_t* v = c.bytes(c.addr(3), len, plc::vm::AccWrite);
    if (!v)
        return 0;
    int r = SysSockGetOption(c.i32(0), c.i32(1), c.i32(2), v, &len);
    putU32(lenP, len);
    return ok(r);
}

uint64_t sockBindConnect(NativeCall& c, bool connect)
{
    if (!c.ptr(1))
        return 0;
    SysSockAddr a = readAddr(c.ptr(1));
    int r = connect ? SysSockConnect(c.i32(0), &a) : SysSockBind(c.i32(0), &a);
    // The record is written back whether or not the call succeeded, so the program sees any change
    // the socket layer made to the address.
    writeAddr(c.ptr(1), a);
    return ok(r);
}

uint64_t sockBind(NativeCall& c)
{
    return sockBindConnect(c, false);
}

uint64_t sockConnect(NativeCall& c)
{
    return sockBindConnect(c, true);
}

uint64_t sockGetHostName(NativeCall& c)
{
    uint32_t size = c.u32(1);
    uint8_t* buf = size ? c.bytes(c.addr(0), size, plc::vm::AccWrite) : nullptr;
    return ok(buf && SysSockGetHostName(reinterpret_cast<char*>(buf), size));
}

uint64_t sockGetHostByName(NativeCall& c)
{
    return c.text(0) ? SysSockGetHostByName(c.text(0)) : 0;
}

uint64_t sockInetNtoa(NativeCall& c)
{
    uint32_t size = c.u32(2);
    uint8_t* buf = size ? c.bytes(c.addr(1), size, plc::vm::AccWrite) : nullptr;
    return ok(buf && SysSockInetNtoa(c.u32(0), reinterpret_cast<char*>(buf), size));
}

uint64_t sockInetAddr(NativeCall& c)
{
    return c.text(0) ? SysSockInetAddr(c.text(0)) : 0;
}

// Also bound to SOCKNTOHS: converting between host and network order is its own inverse, so one
// function serves both directions. The same holds for sockHtonl.
uint64_t sockHtons(NativeCall& c)
{
    return SysSockHtons(static_cast<uint16_t>(c.u32(0)));
}

uint64_t sockHtonl(NativeCall& c)
{
    return SysSockHtonl(c.u32(0));
}

uint64_t sockListen(NativeCall& c)
{
    return ok(SysSockListen(c.i32(0), c.i32(1)));
}

uint64_t sockAccept(NativeCall& c)
{
    // The length is optional and output only, so its old content is not read. A given but invalid
    // address fails before a connection is accepted, and none is lost that way.
    uint8_t* lenP = c.addr(2) ? c.bytes(c.addr(2), 4, plc::vm::AccWrite) : nullptr;
    if (c.addr(2) && !lenP)
        return static_cast<uint64_t>(-1);
    SysSockAddr a{};
    uint32_t len = 16;
    int32_t id = SysSockAccept(c.i32(0), &a, &len);
    writeAddr(c.ptr(1), a);
    if (lenP)
        putU32(lenP, len);
    return static_cast<uint64_t>(static_cast<int64_t>(id));
}

// Socket sets of program code: u32 count and up to 64 pool ids; after the
// wait a set holds the ids that are ready.
bool readSet(NativeCall& c, uint32_t addr, SysSockFdSet& set, uint8_t*& host)
{
    host = nullptr;
    if (!addr)
        return true;
    uint8_t* countP = c.bytes(addr, 4, plc::vm::AccReadWrite);
    if (!countP)
        return false;
    // The count comes from program memory and is cut to 64 before it is used for a length or an
    // index. The range is then checked a second time with the real size; 3 ids need 4 + 12 = 16
    // bytes.
    uint32_t n = std::min<uint32_t>(getU32(countP), 64);
    host = c.bytes(addr, 4 + 4 * n, plc::vm::AccReadWrite);
    if (!host)
        return false;
    set = SysSockFdSet{};
    set.ulCount = n;
    for (uint32_t i = 0; i < n; ++i)
        set.aulIds[i] = getU32(host + 4 + 4 * i);
    return true;
}

uint64_t sockSelect(NativeCall& c)
{
    SysSockFdSet sets[3];
    uint8_t* hosts[3];
    for (int k = 0; k < 3; ++k) {
        if (!readSet(c, c.addr(1 + k), sets[k], hosts[k]))
            return static_cast<uint64_t>(-1);
    }
    SysSockTimeval tv{};
    // Address 0 is passed on as a null timeout, which stays distinct from a given time of zero.
    if (c.addr(4)) {
        const uint8_t* t = c.bytes(c.addr(4), 8, plc::vm::AccRead);
        if (!t)
            return static_cast<uint64_t>(-1);
        tv.ulSec = getU32(t);
        tv.ulUsec = getU32(t + 4);
    }
    int32_t r = SysSockSelect(0, hosts[0] ? &sets[0] : nullptr, hosts[1] ? &sets[1] : nullptr,
                              hosts[2] ? &sets[2] : nullptr, c.addr(4) ? &tv : nullptr);
    // Each set of the program gets the ids whose sockets the wait found ready.
    for (int k = 0; k < 3; ++k) {
        if (!hosts[k])
            continue;
        uint32_t ready = 0;
        for (uint32_t i = 0; i < sets[k].ulCount; ++i) {
            // The wait reports platform descriptors while the program knows only pool ids, so each
            // id is translated and looked up among the ready descriptors.
            const int fd = SysSockGetPlatform(static_cast<int32_t>(sets[k].aulIds[i]));
            const uint32_t* begin = sets[k].aulPlatform;
            const uint32_t* end = begin + sets[k].ulPlatformCount;
            bool duplicate = false;
            for (uint32_t j = 0; j < i; ++j)
                duplicate = duplicate || sets[k].aulIds[j] == sets[k].aulIds[i];
            // Ready ids are packed to the front and repeated ones dropped: from 5, 7, 5, 9 with 5
            // and 9 ready, the program gets count 2 and the ids 5, 9. Reading from the copy in
            // sets lets the program's list be overwritten on the way. Slots behind the new count
            // keep their old content.
            if (fd >= 0 && !duplicate && std::find(begin, end, static_cast<uint32_t>(fd)) != end)
                putU32(hosts[k] + 4 + 4 * ready++, sets[k].aulIds[i]);
        }
        putU32(hosts[k], ready);
    }
    return static_cast<uint64_t>(static_cast<int64_t>(r));
}

uint64_t sockShutdown(NativeCall& c)
{
    return ok(SysSockShutdown(c.i32(0), c.i32(1)));
}

uint64_t sockIoctl(NativeCall& c)
{
    uint8_t* argP = c.addr(2) ? c.bytes(c.addr(2), 4, plc::vm::AccReadWrite) : nullptr;
    if (c.addr(2) && !argP)
        return 0;
    // The socket layer always gets a valid argument, 0 when the program gives none; the result is
    // written back only if there is a place for it.
    uint32_t arg = argP ? getU32(argP) : 0;
    int r = SysSockIoctl(c.i32(0), c.u32(1), &arg);
    if (argP)
        putU32(argP, arg);
    return ok(r);
}

// Common part of the four send and receive functions. Sending needs read access to the buffer and
// receiving needs write access. A length of 0 is passed through to the socket layer, while a
// buffer that fails the check answers 0.
uint64_t sockTransfer(NativeCall& c, bool send, bool withAddr)
{
    uint32_t len = c.u32(2);
    uint8_t* buf = range(c, c.addr(1), len, send ? plc::vm::AccRead : plc::vm::AccWrite);
    if (!buf)
        return 0;
    int32_t r;
    if (withAddr) {
        SysSockAddr a = readAddr(c.ptr(4));
        r = send ? SysSockSendTo(c.i32(0), buf, len, c.i32(3), &a) : SysSockRecvFrom(c.i32(0), buf, len, c.i32(3), &a);
        // On receiving, this hands the sender's address to the program. On sending, it writes back
        // the address that was used.
        writeAddr(c.ptr(4), a);
    } else {
        r = send ? SysSockSend(c.i32(0), buf, len, c.i32(3)) : SysSockRecv(c.i32(0), buf, len, c.i32(3));
    }
    return static_cast<uint64_t>(static_cast<int64_t>(r));
}

uint64_t sockRecv(NativeCall& c)
{
    return sockTransfer(c, false, false);
}

uint64_t sockSend(NativeCall& c)
{
    return sockTransfer(c, true, false);
}

uint64_t sockRecvFrom(NativeCall& c)
{
    return sockTransfer(c, false, true);
}

uint64_t sockSendTo(NativeCall& c)
{
    return sockTransfer(c, true, true);
}

// ---------------------------------------------------------------------------
// Events and semaphores

uint64_t eventCreate(NativeCall& c)
{
    return SysEventCreate(c.text(0) ? c.text(0) : "");
}

uint64_t eventDelete(NativeCall& c)
{
    return ok(SysEventDelete(c.u32(0)));
}

uint64_t eventSet(NativeCall& c)
{
    return ok(SysEventSet(c.u32(0)));
}

// Waits in slices, so that an ended task does not stay in the wait.
uint64_t eventWait(NativeCall& c)
{
    uint32_t timeout = c.u32(1);
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout);
    for (;;) {
        // Tested before each slice, so a task that is told to end leaves the wait after about 10
        // ms, even when it waits forever.
        if (c.ctx.abortRequested())
            return 0;
        uint32_t slice = 10;
        if (timeout != SYS_WAIT_FOREVER) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            // Once the time is up the event is polled one last time, so a signal that arrived at
            // the end still counts. This also makes a timeout of 0 a plain poll. A timeout of 25
            // ms gives slices of at most 10, 10 and 5 ms first.
            if (left.count() <= 0)
                return ok(SysEventWait(c.u32(0), 0));
            slice = static_cast<uint32_t>(std::min<int64_t>(left.count(), 10));
        }
        // A handle outside the pool is asked once without waiting; otherwise the loop would repeat
        // until the timeout, or without end for a wait forever.
        if (c.u32(0) >= SYS_EVENT_MAX)
            return ok(SysEventWait(c.u32(0), 0));
        if (SysEventWait(c.u32(0), slice))
            return 1;
    }
}

uint64_t semCreate(NativeCall&)
{
    return SysSemCreate();
}

uint64_t semDelete(NativeCall& c)
{
    return ok(SysSemDelete(c.u32(0)));
}

uint64_t semEnter(NativeCall& c)
{
    return ok(SysSemEnter(c.u32(0)));
}

uint64_t semLeave(NativeCall& c)
{
    return ok(SysSemLeave(c.u32(0)));
}

// ---------------------------------------------------------------------------
// Tasks

uint64_t taskCreate(NativeCall& c)
{
    plc::vm::Vm& vm = c.ctx.vm();
    uint32_t entry = c.u32(1);
    // The entry must be the start of a function of the program; any other number is refused before
    // resources are taken.
    if (!c.text(0) || !vm.isFunctionStart(entry))
        return SYS_INVALID_HANDLE;
    plc::vm::VmContext* ctx = vm.acquireTaskContext();
    if (!ctx) {
        RtsLogMessage("task %s: no VM context\n", c.text(0));
        return SYS_INVALID_HANDLE;
    }
    // taskDestroy and RtsEndProgramObjects leave an abort request on contexts that are released
    // afterwards, so a request from earlier use has to go before the new task runs.
    ctx->clearAbort();
    auto t = std::make_shared<ProgramTask>();
    t->entry = entry;
    t->arg = c.u32(5);
    t->ctx = ctx;
    // A separate shared_ptr on the heap carries one reference through the untyped thread argument.
    // programTaskBody frees it; if the OS task is not created, it is deleted here.
    auto* arg = new std::shared_ptr<ProgramTask>(t);
    // Held until the task is in the list. A very short task waits at this lock in programTaskBody,
    // so it cannot remove itself before it has been added and leave a dead entry behind.
    std::lock_guard<std::mutex> lock(g_taskMutex);
    uint32_t id = SysTaskCreate(c.text(0), c.u32(2), 1, c.u32(3), c.u32(4), programTaskBody, arg);
    if (id == SYS_INVALID_HANDLE) {
        delete arg;
        vm.releaseTaskContext(ctx);
        return SYS_INVALID_HANDLE;
    }
    t->osIndex = id;
    g_tasks.push_back(t);
    return id;
}

// Tasks of program code are asked to stop through their context, scheduler tasks are killed
// through the task manager. For a program task the answer 1 means that the request was made, not
// that the task has already ended.
uint64_t taskDestroy(NativeCall& c)
{
    uint32_t id = c.u32(0);
    if (std::shared_ptr<ProgramTask> t = programTask(id)) {
        t->ctx->requestAbort();
        return 1;
    }
    if (!TskGetNodeById(id))
        return 0;
    TskKillTask(id);
    return 1;
}

uint64_t taskSuspend(NativeCall& c)
{
    return ok(SysTaskSuspend(c.u32(0)));
}

uint64_t taskResume(NativeCall& c)
{
    return ok(SysTaskResume(c.u32(0)));
}

// The calling task ends: its code returns at the next poll point.
uint64_t taskEnd(NativeCall& c)
{
    // A scheduler task is looked for first, then a task made by TASKCREATE. A caller that is
    // neither gets 0 and runs on.
    if (TskLstNode* n = TskGetCurrentNode()) {
        TskKillTask(static_cast<uint32_t>(n->lTaskId.load()));
        return 1;
    }
    if (programTask(SysTaskGetCurrent())) {
        c.ctx.requestAbort();
        return 1;
    }
    return 0;
}

uint64_t taskGetCurrent(NativeCall&)
{
    return SysTaskGetCurrent();
}

uint64_t taskSetPriority(NativeCall& c)
{
    return ok(SysTaskSetPriority(c.u32(0), c.u32(1)));
}

uint64_t taskGetPriority(NativeCall& c)
{
    return SysTaskGetPriority(c.u32(0));
}

uint64_t taskGetInfo(NativeCall& c)
{
    SysTaskRecord rec{};
    if (!c.ptr(1) || !SysTaskGetInfo(c.u32(0), &rec) || !rec.byInUse)
        return 0;
    uint8_t* p = c.ptr(1);
    // The record is cleared to its declared size first, so the bytes behind a short name are zero.
    std::memset(p, 0, c.sig.args[1].size);
    putU32(p, rec.ulThreadId);
    putU32(p + 4, rec.ulIndex);
    putU32(p + 8, static_cast<uint32_t>(rec.lReserved));
    plc::isa::putU16(p + 12, static_cast<uint16_t>(rec.sReserved));
    // The length is bounded by the field, since a name that fills it need not have a terminating
    // zero. At most 80 characters are copied, to offset 14 behind the 16-bit value at 12.
    size_t n = strnlen(rec.szName, SYS_TASK_NAME_LEN);
    std::memcpy(p + 14, rec.szName, std::min<size_t>(n, 80));
    return 1;
}

// ---------------------------------------------------------------------------
// Callbacks and function pointers

uint64_t callbackRegister(NativeCall& c)
{
    return ok(SysCbRegisterIec(c.u32(0), c.u32(1)));
}

uint64_t callbackUnregister(NativeCall& c)
{
    return ok(SysCbUnregisterIec(c.u32(0), c.u32(1)));
}

uint64_t getFctPointer(NativeCall& c)
{
    return CtrlGetFunctionPointer(c.u32(0));
}

// ---------------------------------------------------------------------------
// Directories and project information

uint64_t dirOpen(NativeCall& c)
{
    return c.text(0) ? SysDirOpen(c.text(0)) : 0;
}

uint64_t dirRead(NativeCall&)
{
    return 0; // directories are never open in the simulator
}

uint64_t dirCreate(NativeCall& c)
{
    return ok(c.text(0) && SysDirCreate(c.text(0)));
}

uint64_t dirRemove(NativeCall& c)
{
    return ok(c.text(0) && SysDirRemove(c.text(0)));
}

uint64_t dirRename(NativeCall& c)
{
    return ok(c.text(0) && c.text(1) && SysDirRename(c.text(0), c.text(1)));
}

uint64_t getProjectInfo(NativeCall& c)
{
    uint8_t* p = c.ptr(0);
    if (!p)
        return 0;
    // Cleared before the query, so the program gets an empty record rather than old data when
    // there is no project information.
    std::memset(p, 0, c.sig.args[0].size);
    CtrlProjectInfo info;
    if (!CtrlGetProjectInfo(&info))
        return 0;
    putU32(p, info.ulIdentity);
    for (int i = 0; i < 5; ++i) {
        // Each text has a field of 256 bytes, and cutting it to 255 keeps the last byte zero as
        // terminator. The fields start at offset 4, so text 2 lies at 4 + 512 = 516 and the record
        // takes 1284 bytes in all.
        size_t n = std::min<size_t>(info.texts[i].size(), 255);
        std::memcpy(p + 4 + 256 * i, info.texts[i].data(), n);
    }
    return 1;
}

// Maps each name that program code can call to its handler. Functions without a counterpart in the
// simulator still need a row and get one of the fixed answers; names with the same behaviour share
// a handler.
const RtsNativeBinding SYSTEM_NATIVES[] = {
    {"STARTPLCPROGRAM", answer0},
    {"STOPPLCPROGRAM", answer0},
    {"RESETPLCPROGRAM", answer0},
    {"SHUTDOWNPLC", answer0},
    {"SAVERETAINS", saveRetains},
    {"RESTORERETAINS", restoreRetains},
    {"GETPLCLOAD", getPlcLoad},
    {"ENABLESCHEDULING", answer0},
    {"WDGENABLE", wdgEnable},
    {"FILEOPEN", answer0},
    {"FILECLOSE", answer0},
    {"FILEREAD", answer0},
    {"FILEWRITE", answer0},
    {"FILEDELETE", fileDelete},
    {"FILEDELETBYHANDLE", answer1},
    {"FILERENAME", fileRename},
    {"FILESETPOS", answer0},
    {"FILEGETPOS", answer0},
    {"FILEGETSIZE", fileGetSize},
    {"FILEGETSIZEBYHANDLE", answer0},
    {"FILEGETTIME", fileGetTime},
    {"FILETIMEINIT", recordInit},
    {"FILEEOF", answer0},
    {"FILECOPY", fileCopy},
    {"FILEFLUSH", answer0},
    {"FILEGETNAME", answer1},
    {"FILEGETPATH", answer1},
    {"FILEGETSTATUS", answer1},
    {"FILETRUNCATE", answer0},
    {"COMOPEN", answerMinus1},
    {"COMSETSETTINGS", answer0},
    {"COMCLOSE", answer1},
    {"COMREAD", answerMinus1},
    {"COMWRITE", answerMinus1},
    {"COMSETTINGSINIT", recordInit},
    {"COMSETTINGSEXinit", recordInit},
    {"COMSETSETTINGSEX", answer1},
    {"RTCGETTIME", rtcGetTime},
    {"RTCSETTIME", answer1},
    {"RTCCHECKBATTERY", rtcCheckBattery},
    {"RTCGETHOURMODE", answer0},
    {"SHMOPEN", shmOpen},
    {"SHMCLOSE", shmClose},
    {"SHMREAD", shmRead},
    {"SHMWRITE", shmWrite},
    {"PORTIN", portIn<uint8_t>},
    {"PORTINW", portIn<uint16_t>},
    {"PORTIND", portIn<uint32_t>},
    {"PORTOUT", portOut<uint8_t>},
    {"PORTOUTW", portOut<uint16_t>},
    {"PORTOUTD", portOut<uint32_t>},
    {"MEMALLOC", memAlloc},
    {"MEMFREE", memFree},
    {"MEMCPY", memCopy},
    {"MEMMOVE", memCopy},
    {"MEMCMP", memCmp},
    {"MEMSET", memSet},
    {"MEMSWAP", memSwap},
    {"SYSDATACOPYTOQ", memCopy},
    {"SYSDATACOPYFROMI", memCopy},
    {"SOCKCREATE", sockCreate},
    {"SOCKCLOSE", sockClose},
    {"SOCKSETOPTION", sockSetOption},
    {"SOCKGETOPTION", sockGetOption},
    {"SOCKBIND", sockBind},
    {"SOCKGETHOSTNAME", sockGetHostName},
    {"SOCKGETHOSTBYNAME", sockGetHostByName},
    {"SOCKINETNTOA", sockInetNtoa},
    {"SOCKINETADDR", sockInetAddr},
    {"SOCKHTONS", sockHtons},
    {"SOCKHTONL", sockHtonl},
    {"SOCKNTOHS", sockHtons},
    {"SOCKNTOHL", sockHtonl},
    {"SOCKLISTEN", sockListen},
    {"SOCKACCEPT", sockAccept},
    {"SOCKSETIPADDRESS", answer0},
    {"SOCKCONNECT", sockConnect},
    {"SOCKSELECT", sockSelect},
    {"SOCKSHUTDOWN", sockShutdown},
    {"SOCKIOCTL", sockIoctl},
    {"SOCKRECV", sockRecv},
    {"SOCKSEND", sockSend},
    {"SOCKRECVFROM", sockRecvFrom},
    {"SOCKSENDTO", sockSendTo},
    {"INADDRINIT", recordInit},
    {"SOCKADDRESSINIT", recordInit},
    {"SOCKET_LINGERINIT", recordInit},
    {"SOCKET_FD_SETINIT", recordInit},
    {"SOCKET_TIMEVALINIT", recordInit},
    {"TIMEDELAYMS", delayMs},
    {"TIMEDELAYUS", answer0},
    {"TIMEDELAYNS", answer0},
    {"TIMEGETMS", timeGetMs},
    {"TIMEGETUS", timeGetUs},
    {"TIMEGETNS", answer0},
    {"TIMEGETTICKCNT", timeGetTickCount},
    {"SYSEVENTCREATE", eventCreate},
    {"SYSEVENTDELETE", eventDelete},
    {"SYSEVENTSET", eventSet},
    {"SYSEVENTWAIT", eventWait},
    {"SEMCREATE", semCreate},
    {"SEMDELETE", semDelete},
    {"SEMTRY", answer0},
    {"SEMENTER", semEnter},
    {"SEMLEAVE", semLeave},
    {"RWLCREATE", answer0},
    {"RWLDELETE", answer0},
    {"RWLREADLOCK", answer0},
    {"RWLREADLOCKTRY", answer0},
    {"RWLWRITELOCK", answer0},
    {"RWLWRITELOCKTRY", answer0},
    {"RWLUNLOCK", answer0},
    {"TASKCREATE", taskCreate},
    {"TASKDESTROY", taskDestroy},
    {"TASKSUSPEND", taskSuspend},
    {"TASKRESUME", taskResume},
    {"TASKEND", taskEnd},
    {"TASKSLEEP", delayMs},
    {"TASKCPULOCK", answer0},
    {"TASKCPUUNLOCK", answer0},
    {"TASKGETCURRENT", taskGetCurrent},
    {"TASKSETPRIORITY", taskSetPriority},
    {"TASKGETPRIORITY", taskGetPriority},
    {"TASKGETINFO", taskGetInfo},
    {"TASKINFOINIT", recordInit},
    {"SYSCALLBACKREGISTER", callbackRegister},
    {"SYSCALLBACKUNREGISTER", callbackUnregister},
    {"SYSINSTALLINTHANDLER", answer1},
    {"SYSREMOVEINTHANDLER", answer1},
    {"SYSIECGETFCTPOINTER", getFctPointer},
    {"DIRECTORY_INFOinit", recordInit},
    {"SYSDIROPEN", dirOpen},
    {"SYSDIRREAD", dirRead},
    {"SYSDIRCREATE", dirCreate},
    {"SYSDIRREMOVE", dirRemove},
    {"SYSDIRRENAME", dirRename},
    {"SYSGETPROJECTINFO", getProjectInfo},
    {"PROJECT_INFOINIT", recordInit},
    {"SYSEXECUTECOMMAND", answer0},
    {"SYSCREATEPROCESS", answer0},
};

} // namespace

void RtsBindSystemNatives(plc::vm::Vm& vm)
{
    // The row count is computed from the array, so a new function needs only its row in the table.
    RtsBindTable(vm, SYSTEM_NATIVES, sizeof SYSTEM_NATIVES / sizeof SYSTEM_NATIVES[0]);
}

// Returns the VM address of a zeroed block, or 0 when there is no VM, the size is 0 or the region
// cannot grow far enough. The lowest free block that is large enough is used before the region is
// extended.
uint32_t RtsHeapAlloc(uint32_t ulSize)
{
    plc::vm::Vm* vm = CmGetVm();
    if (!vm || ulSize == 0)
        return 0;
    plc::vm::VmMemory& m = vm->memory();
    // Rounds up to a multiple of 16, so 20 becomes 32. Done in 64 bits because a size near the
    // 32-bit limit would wrap to 0; as it is, the size stays larger than any free block.
    uint64_t size = (uint64_t(ulSize) + 15) & ~uint64_t(15);
    Heap& h = heap();
    std::lock_guard<std::mutex> lock(h.mutex);
    uint32_t addr = 0;
    for (auto it = h.free.begin(); it != h.free.end(); ++it) {
        if (it->second >= size) {
            addr = it->first;
            uint32_t rest = it->second - static_cast<uint32_t>(size);
            h.free.erase(it);
            // The block is cut from the front and the remainder stays free: taking 32 bytes from a
            // free block of 64 leaves 32 bytes at the address plus 32. Its right neighbour cannot
            // be free, so no merging is needed.
            if (rest)
                h.free[addr + static_cast<uint32_t>(size)] = rest;
            break;
        }
    }
    if (!addr) {
        uint64_t newTop = h.top + size;
        // The region is resized only when the new top lies beyond its present size. On failure
        // nothing has been entered yet, so the heap stays as it was.
        if (newTop > m.maxSize(plc::vm::RegHeap) || (newTop > m.size(plc::vm::RegHeap) &&
                                                      !m.resize(plc::vm::RegHeap, static_cast<uint32_t>(newTop))))
            return 0;
        addr = m.base(plc::vm::RegHeap) + h.top;
        h.top = static_cast<uint32_t>(newTop);
    }
    h.used[addr] = static_cast<uint32_t>(size);
    // Reused blocks still hold the data of their previous owner, so every block is cleared, over
    // its full rounded size.
    uint8_t* p = m.translate(addr, static_cast<uint32_t>(size), plc::vm::AccWrite);
    if (p)
        std::memset(p, 0, static_cast<size_t>(size));
    return addr;
}

// Accepts only the exact start address of a block in use; anything else, including a second free
// of the same block, answers false and changes nothing.
bool RtsHeapFree(uint32_t ulAddress)
{
    Heap& h = heap();
    std::lock_guard<std::mutex> lock(h.mutex);
    auto it = h.used.find(ulAddress);
    if (it == h.used.end())
        return false;
    uint32_t addr = it->first, size = it->second;
    h.used.erase(it);
    // Merges with the free block behind first, then with the one in front. With three blocks of 32
    // bytes of which the outer two are free, freeing the middle one first gives 64 and then a
    // single block of 96 at the lowest address.
    auto next = h.free.find(addr + size);
    if (next != h.free.end()) {
        size += next->second;
        h.free.erase(next);
    }
    // The entry just before this position is the nearest free block below the freed one; it is
    // merged only if it ends exactly where the freed block begins.
    auto prev = h.free.lower_bound(addr);
    if (prev != h.free.begin()) {
        --prev;
        if (prev->first + prev->second == addr) {
            prev->second += size;
            return true;
        }
    }
    h.free[addr] = size;
    return true;
}

// Clears away what a program created at run time. The order matters: the tasks are stopped first
// because they may still use shared memory and heap, which are dropped afterwards.
void RtsEndProgramObjects()
{
    std::vector<std::shared_ptr<ProgramTask>> tasks;
    {
        std::lock_guard<std::mutex> lock(g_taskMutex);
        // Works on a copy because each ending task needs g_taskMutex to remove itself; waiting
        // with the lock held would block the very tasks waited for.
        tasks = g_tasks;
    }
    // All tasks are asked to stop before the first wait, so they wind down side by side. Each wait
    // is limited to one second; a task that exceeds it is logged and the clean-up goes on.
    for (auto& t : tasks)
        t->ctx->requestAbort();
    for (auto& t : tasks) {
        std::unique_lock<std::mutex> lock(t->m);
        if (!t->cv.wait_for(lock, std::chrono::seconds(1), [&] { return t->ended; }))
            RtsLogMessage("program task %u did not stop\n", t->osIndex.load());
    }
    {
        std::lock_guard<std::mutex> lock(g_shmMutex);
        // The blocks are not freed one by one, since the whole heap they come from is reset next.
        g_shm.clear();
    }
    Heap& h = heap();
    std::lock_guard<std::mutex> lock(h.mutex);
    h.used.clear();
    h.free.clear();
    h.top = 0;
    // Shrinking the region to 0 makes the next allocation grow it again from its base, in step
    // with top being 0.
    if (plc::vm::Vm* vm = CmGetVm())
        vm->memory().resize(plc::vm::RegHeap, 0);
}
