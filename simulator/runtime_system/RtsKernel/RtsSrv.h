// Service dispatcher: every complete block of a message arrives here. It
// finds the caller's application, applies the refusal rules (customer hook,
// key switch, login, controller lock, access level), collects multi-block
// services and runs the handler. All services of all connections run one at
// a time under the dispatcher semaphore.
#pragma once

#include <cstdint>

struct CommChannel;
struct CltAppl;

// Reply codes.
enum SrvResult : uint16_t {
    SRV_OK = 0,
    SRV_TASK_NOT_RUNNING = 12,
    SRV_BP_NOT_FOUND = 18, // breakpoint not found, call stack not readable
    SRV_TASK_NOT_FOUND = 20,
    SRV_REFUSED = 40, // refused by hook 65, or malformed request
    SRV_UNKNOWN = 50, // unknown service, or not possible now
    SRV_VARLIST_UNDEFINED = 51,
    SRV_TOO_LONG = 53,
    SRV_RELOCATE = 60,
    SRV_CODE_TOO_SMALL = 61,
    SRV_DATA_TOO_SMALL = 62,
    SRV_RETAIN_RELOCATE = 63,
    SRV_OC_DISABLED = 64,
    SRV_UNRESOLVED = 65,
    SRV_CHECKSUM = 66,
    SRV_OC_IMPOSSIBLE = 68,
    SRV_OC_PENDING = 69,
    SRV_ACCESS_DENIED = 67,
    SRV_VAR_INVALID = 70,
    SRV_NO_PROGRAM = 71,
    SRV_PROGRAM_CHANGED = 72,
    SRV_PASSWORD_MISSING = 73,
    SRV_PASSWORD_WRONG = 74,
    SRV_FILE_ERROR = 80,
    SRV_CLOCK_ERROR = 114,
    SRV_FILE_MISSING = 122,
    SRV_VARLIST_TOO_LONG = 126,
    SRV_LOCKED = 202,
};

typedef void (*SrvHandler)(CommChannel* pChannel, CltAppl* pAppl);

struct SrvServiceEntry {
    uint16_t usService;
    uint16_t usReserved;
    SrvHandler pfHandler;      // null: not offered yet, answered as unknown
    SrvHandler pfBlockHandler; // multi-block services: runs for every block
};

// Passed to the hooks around every service.
struct SrvServiceCall {
    CommChannel* pChannel;
    uint16_t usService;
    CltAppl* pAppl;
};

void SrvInit();
void SrvExit();
// Opens the dispatcher once the start-up has read the login configuration;
// until then a client that connects early waits.
void SrvOpenDispatcher();

void SrvDispatch(CommChannel* pChannel, uint32_t ulApplId);
// 0: the message is complete and the handler shall run; 1: more blocks follow.
int SrvCollectBlocks(CommChannel* pChannel, CltAppl* pAppl);
const SrvServiceEntry* SrvFindService(uint16_t usService);
const SrvServiceEntry* CstFindCustomService(uint16_t usService);

// Serialises a piece of work with the services (used at connection end).
void SrvLockDispatcher();
void SrvUnlockDispatcher();

// Reply helpers: a bare result, or the writer's size as the reply length.
void SrvSetResult(CommChannel* pChannel, uint16_t usResult);
// Bytes of the message that the request buffer holds: a service of several
// blocks (other than the collecting ones) sees only its last block.
uint32_t SrvMessageLength(const CommChannel* pChannel);

// Login option 0x0607: the global force mode.
uint8_t SrvGetGlobalForceMode();
void SrvSetGlobalForceMode(uint8_t byMode);

// Service handlers of this block.
void SrvCheckTargetId(CommChannel* pChannel, CltAppl* pAppl);
void SrvLogin(CommChannel* pChannel, CltAppl* pAppl);
void SrvLogout(CommChannel* pChannel, CltAppl* pAppl);
void SrvReadIdentity(CommChannel* pChannel, CltAppl* pAppl);
void SrvGetTargetInfo(CommChannel* pChannel, CltAppl* pAppl);
void SrvProcPsw(CommChannel* pChannel, CltAppl* pAppl);
void SrvDummy(CommChannel* pChannel, CltAppl* pAppl);
