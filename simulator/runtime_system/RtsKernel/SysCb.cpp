#include "SysCb.h"

#include "RtsCm.h"
#include "RtsCtrl.h"
#include "RtsLog.h"
#include "RtsModules.h"
#include "TskMain.h"

#include "plcvm/isa/ByteIo.h"
#include "plcvm/vm/Vm.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <vector>

namespace {

struct EventEntry {
    uint32_t event;
    std::vector<SysCbEntry> callbacks;
};

struct CbState {
    // Changes hold it exclusively; raising only tries to share it, so an
    // event raised while the registry changes is dropped, never blocked.
    std::shared_mutex registryMutex;
    std::unique_ptr<std::vector<EventEntry>> registry;
    std::atomic<bool> inEvent30{false};
    // Program code run by callbacks holds it shared; taking the program away
    // holds it exclusively.
    std::shared_mutex codeMutex;

    std::mutex handlerMutex;
    std::vector<std::pair<uint32_t, CommMsgHandler>> handlers;
};

CbState& cb()
{
    static CbState* s = new CbState();
    return *s;
}

thread_local plc::vm::VmContext* t_context = nullptr;
thread_local int t_codeDepth = 0;

bool sameCallback(const SysCbEntry& a, const SysCbEntry& b)
{
    return a.pfNative == b.pfNative && a.ulFunctionIndex == b.ulFunctionIndex;
}

// Removes the first registration of a callback from the first entry of the
// event; an entry left empty goes with it.
bool removeOne(const SysCbEntry& what, uint32_t ulEvent)
{
    CbState& s = cb();
    std::unique_lock<std::shared_mutex> lock(s.registryMutex);
    if (!s.registry)
        return true;
    auto& reg = *s.registry;
    for (size_t i = 0; i < reg.size(); ++i) {
        if (reg[i].event != ulEvent)
            continue;
        auto& cbs = reg[i].callbacks;
        for (size_t k = 0; k < cbs.size(); ++k) {
            if (sameCallback(cbs[k], what)) {
                cbs.erase(cbs.begin() + static_cast<long>(k));
                if (cbs.empty())
                    reg.erase(reg.begin() + static_cast<long>(i));
                return true;
            }
        }
        return false;
    }
    return false;
}

} // namespace

struct SysCbList {
    uint32_t event;
    std::vector<SysCbEntry> callbacks;
};

void SysCbInit()
{
    CbState& s = cb();
    std::unique_lock<std::shared_mutex> lock(s.registryMutex);
    s.inEvent30 = false;
    s.registry = std::make_unique<std::vector<EventEntry>>();
    s.registry->reserve(8);
}

void SysCbExit()
{
    SysCbRemoveAll(true);
    CbState& s = cb();
    std::unique_lock<std::shared_mutex> lock(s.registryMutex);
    s.registry.reset();
    s.inEvent30 = false;
}

bool SysCbAdd(SysCbNativeFn pfNative, uint32_t ulFunctionIndex, uint32_t ulEvent)
{
    if (ulEvent > SYSCB_EVENT_MAX)
        return false;
    CbState& s = cb();
    std::unique_lock<std::shared_mutex> lock(s.registryMutex);
    if (!s.registry) {
        s.registry = std::make_unique<std::vector<EventEntry>>();
        s.registry->reserve(8);
    }
    auto& reg = *s.registry;
    EventEntry* entry = nullptr;
    for (EventEntry& e : reg) {
        if (e.event == ulEvent) {
            entry = &e;
            break;
        }
    }
    if (!entry) {
        reg.push_back(EventEntry{ulEvent, {}});
        entry = &reg.back();
        entry->callbacks.reserve(8);
    }
    // The first callback of an interrupt event (1000..1255) is where a
    // controller installs its interrupt handler; the simulator has none.
    entry->callbacks.push_back(SysCbEntry{pfNative, ulFunctionIndex});
    return true;
}

bool SysCbRegisterIec(uint32_t ulFunctionIndex, uint32_t ulEvent)
{
    {
        CbState& s = cb();
        std::shared_lock<std::shared_mutex> lock(s.registryMutex);
        if (!s.registry)
            return false;
    }
    if (CtrlGetFunctionPointer(ulFunctionIndex) == 0)
        return false;
    return SysCbAdd(nullptr, ulFunctionIndex, ulEvent);
}

bool SysCbUnregisterIec(uint32_t ulFunctionIndex, uint32_t ulEvent)
{
    {
        CbState& s = cb();
        std::shared_lock<std::shared_mutex> lock(s.registryMutex);
        if (!s.registry)
            return true;
    }
    if (ulEvent > SYSCB_EVENT_MAX || CtrlGetFunctionPointer(ulFunctionIndex) == 0)
        return false;
    return removeOne(SysCbEntry{nullptr, ulFunctionIndex}, ulEvent);
}

bool SysCbRemoveNative(SysCbNativeFn pfNative, uint32_t ulEvent)
{
    if (ulEvent > SYSCB_EVENT_MAX)
        return false;
    return removeOne(SysCbEntry{pfNative, 0}, ulEvent);
}

void SysCbRemoveAll(bool bAll)
{
    CbState& s = cb();
    std::unique_lock<std::shared_mutex> lock(s.registryMutex);
    if (!s.registry)
        return;
    auto& reg = *s.registry;
    for (size_t i = reg.size(); i-- > 0;) {
        auto& cbs = reg[i].callbacks;
        for (size_t k = cbs.size(); k-- > 0;) {
            if (bAll || !cbs[k].pfNative)
                cbs.erase(cbs.begin() + static_cast<long>(k));
        }
        if (cbs.empty())
            reg.erase(reg.begin() + static_cast<long>(i));
    }
}

int SysCbRaise(uint32_t ulEvent, uint32_t ulA, uint32_t ulB)
{
    if (ulEvent > SYSCB_EVENT_MAX)
        return 0;
    CbState& s = cb();
    // The callbacks run without the registry lock, so that they may change it.
    thread_local std::vector<SysCbEntry> calls;
    std::vector<SysCbEntry> mine;
    mine.swap(calls); // a callback may raise again on this thread
    mine.clear();
    {
        std::shared_lock<std::shared_mutex> lock(s.registryMutex, std::try_to_lock);
        if (!lock.owns_lock() || !s.registry) {
            mine.swap(calls);
            return 0;
        }
        for (const EventEntry& e : *s.registry) {
            if (e.event == 0 || e.event == ulEvent)
                mine.insert(mine.end(), e.callbacks.begin(), e.callbacks.end());
        }
    }
    const bool mark = ulEvent == EVT_TICK_NOT_RUNNING && !mine.empty();
    if (mark)
        s.inEvent30 = true;
    for (const SysCbEntry& e : mine)
        SysCbCall(e, ulEvent, ulA, ulB);
    if (mark)
        s.inEvent30 = false;
    mine.swap(calls);
    return 1;
}

void SysCbCall(const SysCbEntry& entry, uint32_t ulEvent, uint32_t ulA, uint32_t ulB)
{
    if (entry.pfNative) {
        entry.pfNative(ulEvent, ulA, ulB);
        return;
    }
    CbState& s = cb();
    // A callback raised from inside program code already holds the lock; a
    // second shared lock could wait behind the unloading writer for ever.
    std::shared_lock<std::shared_mutex> code(s.codeMutex, std::defer_lock);
    if (t_codeDepth == 0)
        code.lock();
    if (!RtsKernel().byProgramLoaded)
        return;
    uint32_t fn = CtrlGetFunctionPointer(entry.ulFunctionIndex);
    plc::vm::Vm* vm = CmGetVm();
    if (fn == 0 || !vm)
        return;
    plc::vm::VmContext* ctx = t_context;
    if (!ctx) {
        TskLstNode* n = TskGetCurrentNode();
        ctx = n ? n->pCtx.load() : nullptr;
    }
    std::unique_lock<std::recursive_mutex> service;
    if (!ctx) {
        service = std::unique_lock<std::recursive_mutex>(CmServiceContextMutex());
        ctx = &vm->context(plc::vm::kServiceSlot);
    }
    const uint32_t off = plc::vm::callbackBlockOffset(ctx->slot());
    uint8_t* block = vm->systemPage() + off;
    plc::isa::putU32(block, ulEvent);
    plc::isa::putU32(block + 4, ulA);
    plc::isa::putU32(block + 8, ulB);
    ++t_codeDepth;
    plc::vm::CallResult r = vm->call(*ctx, fn, {vm->memory().base(plc::vm::RegSystem) + off});
    --t_codeDepth;
    if (r.status == plc::vm::CallResult::Fault)
        RtsLogMessage("exception %u in the callback of event %u (function %u)\n", r.code, ulEvent,
                      entry.ulFunctionIndex);
}

void SysCbRaiseInterrupt(uint32_t ulInterrupt)
{
    if (ulInterrupt <= SYSCB_INTERRUPT_LAST - SYSCB_INTERRUPT_FIRST)
        SysCbRaise(SYSCB_INTERRUPT_FIRST + ulInterrupt, 17, 1);
}

bool SysCbInEvent30()
{
    return cb().inEvent30;
}

uint32_t SysCbCount(uint32_t ulEvent)
{
    CbState& s = cb();
    std::shared_lock<std::shared_mutex> lock(s.registryMutex);
    uint32_t n = 0;
    if (s.registry) {
        for (const EventEntry& e : *s.registry) {
            if (e.event == ulEvent)
                n += static_cast<uint32_t>(e.callbacks.size());
        }
    }
    return n;
}

SysCbList* SysCbCopyEvent(uint32_t ulEvent)
{
    CbState& s = cb();
    std::shared_lock<std::shared_mutex> lock(s.registryMutex);
    if (!s.registry)
        return nullptr;
    auto list = std::make_unique<SysCbList>();
    list->event = ulEvent;
    for (const EventEntry& e : *s.registry) {
        if (e.event == 0 || e.event == ulEvent)
            list->callbacks.insert(list->callbacks.end(), e.callbacks.begin(), e.callbacks.end());
    }
    return list->callbacks.empty() ? nullptr : list.release();
}

void SysCbRegisterList(SysCbList* pList, bool bFree)
{
    if (!pList)
        return;
    for (const SysCbEntry& e : pList->callbacks)
        SysCbAdd(e.pfNative, e.ulFunctionIndex, pList->event);
    if (bFree)
        delete pList;
}

void SysCbUnregisterList(SysCbList* pList)
{
    if (!pList)
        return;
    for (const SysCbEntry& e : pList->callbacks)
        removeOne(e, pList->event);
}

bool SysCbHasEvent(const SysCbList* pList)
{
    if (!pList)
        return false;
    CbState& s = cb();
    std::shared_lock<std::shared_mutex> lock(s.registryMutex);
    if (!s.registry)
        return false;
    for (const EventEntry& e : *s.registry) {
        if (e.event != pList->event)
            continue;
        for (const SysCbEntry& c : e.callbacks) {
            for (const SysCbEntry& mine : pList->callbacks) {
                if (sameCallback(c, mine))
                    return true;
            }
        }
    }
    return false;
}

void SysCbFreeList(SysCbList* pList)
{
    delete pList;
}

void SysCbSetThreadContext(plc::vm::VmContext* pCtx)
{
    t_context = pCtx;
}

void SysCbQuiesceProgram()
{
    SysCbRemoveAll(false);
    CbState& s = cb();
    plc::vm::Vm* vm = CmGetVm();
    if (vm)
        vm->context(plc::vm::kTickSlot).requestAbort();
    {
        std::unique_lock<std::shared_mutex> code(s.codeMutex);
    }
    if (vm)
        vm->context(plc::vm::kTickSlot).clearAbort();
}

bool CommRegisterHandler(uint32_t ulChannel, CommMsgHandler pfHandler)
{
    if (!pfHandler)
        return false;
    CbState& s = cb();
    std::lock_guard<std::mutex> lock(s.handlerMutex);
    s.handlers.emplace_back(ulChannel, pfHandler);
    return true;
}

bool CommUnregisterHandler(CommMsgHandler pfHandler)
{
    CbState& s = cb();
    std::lock_guard<std::mutex> lock(s.handlerMutex);
    for (auto it = s.handlers.begin(); it != s.handlers.end(); ++it) {
        if (it->second == pfHandler) {
            s.handlers.erase(it);
            return true;
        }
    }
    return false;
}

bool CommOfferMessage(uint32_t ulChannel, uint32_t ulSelector, uintptr_t ulArg, const uint8_t* pbyRequest,
                      uint32_t ulLength, uint8_t* pbyReply, uint32_t* pulReplyLen)
{
    std::vector<CommMsgHandler> offered;
    {
        CbState& s = cb();
        std::lock_guard<std::mutex> lock(s.handlerMutex);
        for (const auto& h : s.handlers) {
            if (h.first == ulChannel)
                offered.push_back(h.second);
        }
    }
    const uint32_t room = pulReplyLen ? *pulReplyLen : 0;
    for (CommMsgHandler fn : offered) {
        uint32_t len = room;
        if (fn(ulSelector, ulArg, pbyRequest, ulLength, pbyReply, &len)) {
            if (pulReplyLen)
                *pulReplyLen = len;
            return true;
        }
    }
    return false;
}

CommMsgHandler CommFindHandler(uint32_t ulChannel)
{
    CbState& s = cb();
    std::lock_guard<std::mutex> lock(s.handlerMutex);
    for (const auto& h : s.handlers) {
        if (h.first == ulChannel)
            return h.second;
    }
    return nullptr;
}
