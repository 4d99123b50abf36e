// Service dispatcher: every complete block of a message arrives here. It
// finds the caller's application, applies the refusal rules (customer hook,
// key switch, login, controller lock, access level), collects multi-block
// services and runs the handler. All services of all connections run one at
// a time under the dispatcher semaphore.
#pragma once

#include <ctlproto/ByteIo.h>
#include <ctlproto/Protocol.h>

#include <cstdint>

struct CommChannel;
struct CltAppl;

// Reply codes (the protocol's result codes under the runtime's names).
namespace srvres = ctlproto::result;
enum SrvResult : uint16_t {
    SRV_OK = srvres::Ok,
    SRV_TASK_NOT_RUNNING = srvres::TaskNotRunning,
    SRV_BP_NOT_FOUND = srvres::BreakpointNotFound, // breakpoint not found, call stack not readable
    SRV_TASK_NOT_FOUND = srvres::TaskNotFound,
    SRV_REFUSED = srvres::Refused, // refused by hook 65, or malformed request
    SRV_UNKNOWN = srvres::Unknown, // unknown service, or not possible now
    SRV_VARLIST_UNDEFINED = srvres::VarListUndefined,
    SRV_TOO_LONG = srvres::TooLong,
    SRV_RELOCATE = srvres::Relocate,
    SRV_CODE_TOO_SMALL = srvres::CodeAreaTooSmall,
    SRV_DATA_TOO_SMALL = srvres::DataAreaTooSmall,
    SRV_RETAIN_RELOCATE = srvres::RetainRelocate,
    SRV_OC_DISABLED = srvres::OnlineChangeDisabled,
    SRV_UNRESOLVED = srvres::Unresolved,
    SRV_CHECKSUM = srvres::Checksum,
    SRV_OC_IMPOSSIBLE = srvres::OnlineChangeImpossible,
    SRV_OC_PENDING = srvres::OnlineChangePending,
    SRV_ACCESS_DENIED = srvres::AccessDenied,
    SRV_VAR_INVALID = srvres::VarInvalid,
    SRV_NO_PROGRAM = srvres::NoProgram,
    SRV_PROGRAM_CHANGED = srvres::ProgramChanged,
    SRV_PASSWORD_MISSING = srvres::PasswordMissing,
    SRV_PASSWORD_WRONG = srvres::PasswordWrong,
    SRV_FILE_ERROR = srvres::FileError,
    SRV_CLOCK_ERROR = srvres::ClockError,
    SRV_FILE_MISSING = srvres::FileMissing,
    SRV_VARLIST_TOO_LONG = srvres::VarListTooLong,
    SRV_LOCKED = srvres::Locked,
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
// The dispatcher without the transports (SrvInit starts those as well):
// its semaphore, held closed, and its state.
void SrvInitDispatcher();
void SrvExitDispatcher();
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

// What a handler reads: the bytes of the one block the request buffer holds
// (a table handler runs on the last block of its message, a block handler
// on each block as it comes), never more. Handlers read their request only
// through this.
struct SrvRequest {
    const uint8_t* pbyData = nullptr;
    uint32_t ulLength = 0;        // bytes at pbyData
    uint32_t ulMessageLength = 0; // all blocks of the message, for limits only
    uint16_t usService = 0;       // the service number of the message's first block
    bool bFirstBlock = false;
    bool bLastBlock = false;
    ctlproto::ByteReader reader() const { return ctlproto::ByteReader(pbyData, ulLength); }
};
SrvRequest SrvGetRequest(const CommChannel* pChannel);

// Where a handler writes its reply, and how much room there is.
struct SrvReply {
    uint8_t* pbyData = nullptr;
    uint32_t ulCapacity = 0;
    ctlproto::SpanWriter writer() const { return ctlproto::SpanWriter(pbyData, ulCapacity); }
};
SrvReply SrvGetReply(CommChannel* pChannel);
void SrvSetReplyLength(CommChannel* pChannel, uint32_t ulLength);
// A bare result as the whole reply.
void SrvSetResult(CommChannel* pChannel, uint16_t usResult);
// The connection's request and reply capacities as it started (the login
// record reports them).
uint32_t SrvRequestCapacity(const CommChannel* pChannel);
uint32_t SrvReplyCapacity(const CommChannel* pChannel);
// The lock key slot the connection's last target-information reply chose.
uint8_t& SrvPswKeySlot(CommChannel* pChannel);

// Login option 0x0607: the global force mode. Task threads read it every
// cycle while the dispatcher changes it.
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
