// Event and callback registry: runtime parts raise system events by number
// (start, stop, resets, exceptions, task phases, ticks, downloads), and
// native functions of the runtime or functions of the downloaded program
// (by function-table index) are called for the events they registered.
// Raising an event calls the callbacks of that number and those of number 0.
//
// Program functions run on the virtual CPU in the context of the thread that
// raises the event: a task thread's own context, context 30 in the tick
// thread, context 31 (one caller at a time) elsewhere. They get the VM
// address of the context's callback block {u32 event, u32 a, u32 b}.
//
// The registry also keeps the channel message handlers of the dispatcher.
#pragma once

#include <cstdint>

namespace plc::vm {
class VmContext;
}

constexpr uint32_t SYSCB_EVENT_MAX = 2000;
constexpr uint32_t SYSCB_INTERRUPT_FIRST = 1000;
constexpr uint32_t SYSCB_INTERRUPT_LAST = 1255;

// System event numbers.
enum SysCbEvent : uint32_t {
    EVT_ALL = 0,
    EVT_START = 1,
    EVT_STOP = 2,
    EVT_BEFORE_RESET = 3,
    EVT_AFTER_RESET = 4,
    EVT_SHUTDOWN = 5,
    EVT_TASK_BEFORE_CODE = 28,
    EVT_TASK_AFTER_CODE = 29,
    EVT_TICK_NOT_RUNNING = 30,
    EVT_TICK = 32,
    EVT_DOWNLOAD_ACCEPTED = 33,
    EVT_DOWNLOAD_STARTED = 34,
    EVT_TASK_STOPPED = 35,
};

typedef void (*SysCbNativeFn)(uint32_t ulEvent, uint32_t ulA, uint32_t ulB);

// One callback: a native function, or (native 0) a function index of the
// downloaded program.
struct SysCbEntry {
    SysCbNativeFn pfNative;
    uint32_t ulFunctionIndex;
};

// Callbacks set aside by SysCbCopyEvent.
struct SysCbList;

void SysCbInit();
void SysCbExit();

// false for event numbers above 2000; the registry is created when missing.
bool SysCbAdd(SysCbNativeFn pfNative, uint32_t ulFunctionIndex, uint32_t ulEvent);
// The program's registration: false without registry or when the index has
// no function in the active function table.
bool SysCbRegisterIec(uint32_t ulFunctionIndex, uint32_t ulEvent);
// Removes one registration of that index from the first entry of the event.
bool SysCbUnregisterIec(uint32_t ulFunctionIndex, uint32_t ulEvent);
bool SysCbRemoveNative(SysCbNativeFn pfNative, uint32_t ulEvent);
// Every callback (bAll) or only the program's.
void SysCbRemoveAll(bool bAll);

// 1 when the callbacks ran, 0 when the event was dropped (no registry, number
// above 2000, or the registry is being changed).
int SysCbRaise(uint32_t ulEvent, uint32_t ulA, uint32_t ulB);
void SysCbCall(const SysCbEntry& entry, uint32_t ulEvent, uint32_t ulA, uint32_t ulB);
void SysCbRaiseInterrupt(uint32_t ulInterrupt);
// True while the callbacks of event 30 run.
bool SysCbInEvent30();
// Number of callbacks registered for exactly this event number.
uint32_t SysCbCount(uint32_t ulEvent);

// Callbacks of one event set aside around a reset: null when there are none.
SysCbList* SysCbCopyEvent(uint32_t ulEvent);
void SysCbRegisterList(SysCbList* pList, bool bFree);
void SysCbUnregisterList(SysCbList* pList);
bool SysCbHasEvent(const SysCbList* pList);
void SysCbFreeList(SysCbList* pList);

// The VM context that callbacks raised by the calling thread run in (the
// tick thread sets context 30); null: found from the task record, else 31.
void SysCbSetThreadContext(plc::vm::VmContext* pCtx);
// Before the program goes: its callbacks are removed and callbacks still
// running its code are ended and waited for.
void SysCbQuiesceProgram();

// Channel message handlers: the handler answers whether it took the message.
// CommProcessMessage (DrvTcp.h) offers a message of kind k to the handlers of
// channel k, with its selector and application id as the first two arguments.
typedef bool (*CommMsgHandler)(uint32_t ulChannel, uintptr_t ulArg, const uint8_t* pbyRequest, uint32_t ulLength,
                               uint8_t* pbyReply, uint32_t* pulReplyLen);
bool CommRegisterHandler(uint32_t ulChannel, CommMsgHandler pfHandler);
bool CommUnregisterHandler(CommMsgHandler pfHandler);
CommMsgHandler CommFindHandler(uint32_t ulChannel);
// Offers a message to the handlers registered for the channel, in their
// order, until one takes it; *pulReplyLen holds the reply room and becomes
// the reply length. False when none took it.
bool CommOfferMessage(uint32_t ulChannel, uint32_t ulSelector, uintptr_t ulArg, const uint8_t* pbyRequest,
                      uint32_t ulLength, uint8_t* pbyReply, uint32_t* pulReplyLen);
