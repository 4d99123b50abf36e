// The controller service protocol as both of its sides speak it: service
// numbers, result codes, the TCP block header and acknowledge, the serial
// block, and the offsets and sizes of the login and target-information
// records. What each side does with a message stays with that side; this
// header only names the bytes. Every number on the wire is little-endian.
#pragma once

#include "ctlproto/ByteIo.h"
#include "ctlproto/Checksum.h"

#include <cstddef>
#include <cstdint>

namespace ctlproto {

// --- Service numbers (the first u16 of a request) ---------------------------------

namespace service {
constexpr uint16_t CheckTargetId = 0x0001;
constexpr uint16_t Login = 0x0002;
constexpr uint16_t Logout = 0x0101;
constexpr uint16_t ReadIdentity = 0x0201;
constexpr uint16_t Download = 0x0202;
constexpr uint16_t OnlineChange = 0x0203;
constexpr uint16_t DownloadTaskConfig = 0x0204;
constexpr uint16_t DownloadIoDescription = 0x0205;
constexpr uint16_t DownloadNetVars = 0x0206;
constexpr uint16_t DownloadProjectInfo = 0x0207;
constexpr uint16_t DefineIoConfig = 0x0208;
constexpr uint16_t DownloadDone = 0x0209;
constexpr uint16_t FileDir = 0x0301;
constexpr uint16_t FileInfo = 0x0302;
constexpr uint16_t FileDelete = 0x0303;
constexpr uint16_t DirDelete = 0x0304;
constexpr uint16_t FileWriteStart = 0x0305;
constexpr uint16_t FileWriteCont = 0x0306;
constexpr uint16_t FileTransferDone = 0x0307;
constexpr uint16_t CheckBootFile = 0x0308;
constexpr uint16_t FileReadStart = 0x0309;
constexpr uint16_t FileReadCont = 0x030A;
constexpr uint16_t FileReadInfo = 0x0310;
constexpr uint16_t DefineVarList = 0x0401;
constexpr uint16_t ReadVarList = 0x0402;
constexpr uint16_t WriteVar = 0x0403;
constexpr uint16_t ReadForceList = 0x0404;
constexpr uint16_t ForceVariables = 0x0405;
constexpr uint16_t ReleaseVariables = 0x0406;
constexpr uint16_t Start = 0x0407;
constexpr uint16_t Stop = 0x0408;
constexpr uint16_t Suspend = 0x0409;
constexpr uint16_t WarmReset = 0x040A;
constexpr uint16_t ColdReset = 0x040B;
constexpr uint16_t HotReset = 0x040C;
constexpr uint16_t NoAction = 0x040D;
constexpr uint16_t SetBreakpoints = 0x040E;
constexpr uint16_t DeleteBreakpoints = 0x040F;
constexpr uint16_t ResetBreakpoints = 0x0410;
constexpr uint16_t EnableBreakpoints = 0x0411;
constexpr uint16_t DebugOn = 0x0412;
constexpr uint16_t DebugOff = 0x0413;
constexpr uint16_t CallStack = 0x0414;
constexpr uint16_t StepIn = 0x0415;
constexpr uint16_t StepOut = 0x0416;
constexpr uint16_t StepOver = 0x0417;
constexpr uint16_t Continue = 0x0418;
constexpr uint16_t UpgradeStart = 0x0701;   // types 0 to 3; type 4: CustomUpgradeStart
constexpr uint16_t UpgradeDone = 0x0702;    // types 0 to 3; type 4: CustomUpgradeDone
constexpr uint16_t ClearController = 0x0801;
constexpr uint16_t QueryStatus = 0x0802;    // types 0 to 3
constexpr uint16_t ClearStatus = 0x0803;    // types 0 to 3
constexpr uint16_t TargetInfo = 0x0804;
constexpr uint16_t Lock = 0x0805;
constexpr uint16_t Unlock = 0x0806;
constexpr uint16_t QueryIp = 0x0807;        // types 0 to 3
constexpr uint16_t SetIp = 0x0808;          // types 0 to 3
constexpr uint16_t QueryRoute = 0x0809;     // types 0 to 3
constexpr uint16_t SetRoute = 0x080A;       // types 0 to 3
constexpr uint16_t SetClock = 0x080B;
constexpr uint16_t QuerySlot = 0x080C;      // types 0 to 3
// The customer services of a type-4 controller.
constexpr uint16_t CustomQueryStatus = 0xFF01;
constexpr uint16_t CustomClearStatus = 0xFF02;
constexpr uint16_t CustomQueryIp = 0xFF03;
constexpr uint16_t CustomSetIp = 0xFF04;
constexpr uint16_t CustomQueryRoute = 0xFF05;
constexpr uint16_t CustomSetRoute = 0xFF06;
constexpr uint16_t CustomUpgradeStart = 0xFF07;
constexpr uint16_t CustomUpgradeDone = 0xFF08;
constexpr uint16_t CustomQuerySlot = 0xFF09;
constexpr uint16_t CustomCycleStep = 0xFF10;
} // namespace service

// The most static routes one Ethernet port of a controller holds: the route
// records of the route services carry this many entries per port, and the
// configuration refuses a route beyond it.
constexpr int kMaxStaticRoutes = 128;

// --- Result codes (the first u16 of a reply) ----------------------------------------

namespace result {
constexpr uint16_t Ok = 0;
constexpr uint16_t TaskNotRunning = 12;
constexpr uint16_t BreakpointNotFound = 18;
constexpr uint16_t TaskNotFound = 20;
constexpr uint16_t Refused = 40;           // refused by the customer layer, or malformed
constexpr uint16_t Unknown = 50;           // unknown service, or not possible now
constexpr uint16_t VarListUndefined = 51;
constexpr uint16_t TooLong = 53;
constexpr uint16_t Relocate = 60;
constexpr uint16_t CodeAreaTooSmall = 61;
constexpr uint16_t DataAreaTooSmall = 62;
constexpr uint16_t RetainRelocate = 63;
constexpr uint16_t OnlineChangeDisabled = 64;
constexpr uint16_t Unresolved = 65;
constexpr uint16_t Checksum = 66;
constexpr uint16_t AccessDenied = 67;
constexpr uint16_t OnlineChangeImpossible = 68;
constexpr uint16_t OnlineChangePending = 69;
constexpr uint16_t VarInvalid = 70;
constexpr uint16_t NoProgram = 71;
constexpr uint16_t ProgramChanged = 72;
constexpr uint16_t PasswordMissing = 73;
constexpr uint16_t PasswordWrong = 74;
constexpr uint16_t FileError = 80;
constexpr uint16_t ClockError = 114;
constexpr uint16_t FileMissing = 122;
constexpr uint16_t VarListTooLong = 126;
constexpr uint16_t Locked = 202;
constexpr uint16_t BadApplicationType = 300;
constexpr uint16_t LoginAccepted = 1000;   // the login reply only
} // namespace result

// --- Task status records ------------------------------------------------------------------

// The first INT of the 24-byte status record the runtime writes for every task
// that has one (the task's diagnosis variables read it).
namespace taskstatus {
constexpr int16_t Running = 0;
constexpr int16_t Stopped = 1;
constexpr int16_t Halted = 2;
constexpr int16_t Watchdog = 6;   // its watchdog expired
constexpr int16_t Exception = 7;  // its code faulted
} // namespace taskstatus

// --- TCP blocks -------------------------------------------------------------------------

namespace tcp {
constexpr uint16_t kRequestId = 0xBBBB;
constexpr uint16_t kReplyId = 0x5555;
constexpr size_t kHeaderSize = 12;
constexpr uint32_t kFlagLast = 1;      // flags: last block of the message
constexpr uint32_t kAckAccepted = 4;   // acknowledge of a block that is not the last
constexpr uint16_t kFirstBlock = 1;    // a block number 1 starts a new message
// The receive and reply capacity a connection starts with.
constexpr uint32_t kDefaultCapacity = 32768;

// The 12-byte header of every block, request or reply: u16 identity, u16
// block number, u32 payload length, u32 flags (requests) or code (acknowledge).
struct BlockHeader {
    uint16_t ident = 0;
    uint16_t block = 0;
    uint32_t length = 0;
    uint32_t flags = 0;
};

inline BlockHeader readHeader(const uint8_t* p)
{
    return BlockHeader{getU16(p), getU16(p + 2), getU32(p + 4), getU32(p + 8)};
}

inline void writeHeader(uint8_t* p, const BlockHeader& h)
{
    putU16(p, h.ident);
    putU16(p + 2, h.block);
    putU32(p + 4, h.length);
    putU32(p + 8, h.flags);
}

// Header of the one-block request of a payload, and of a reply.
inline BlockHeader requestHeader(uint32_t length) { return BlockHeader{kRequestId, kFirstBlock, length, kFlagLast}; }
inline BlockHeader replyHeader(uint32_t length) { return BlockHeader{kReplyId, 1, length, 1}; }
inline BlockHeader ackHeader(uint16_t block) { return BlockHeader{kReplyId, block, 0, kAckAccepted}; }
} // namespace tcp

// The frame check of the older controller types (0 and 2) on TCP: the
// zero-seeded CRC-32 of the frame before it.
inline uint32_t frameCheck(const void* frame, size_t size) { return zeroSeededCrc32(frame, size); }

// --- Serial blocks ------------------------------------------------------------------------

namespace serial {
constexpr uint16_t kDataId = 0xAAAA;
constexpr uint16_t kAckId = 0x5555;
constexpr uint16_t kAckGoOn = 10;     // block accepted
constexpr uint16_t kAckRepeat = 20;   // send the block again
constexpr size_t kHeaderSize = 8;     // u16 id, u16 length, u16 block number, u8 sum, u8 last
constexpr size_t kMaxData = 128;
constexpr size_t kMaxBlock = kHeaderSize + kMaxData;
constexpr size_t kAckSize = 6;        // u16 id, u16 code, u16 block number
constexpr size_t kSumOffset = 6;
constexpr size_t kLastOffset = 7;

// A data block of up to kMaxData bytes with its sum; the bytes written.
inline size_t buildBlock(uint8_t* out, uint16_t number, bool last, const uint8_t* data, uint16_t length)
{
    putU16(out, kDataId);
    putU16(out + 2, length);
    putU16(out + 4, number);
    out[kSumOffset] = 0;
    out[kLastOffset] = last ? 1 : 0;
    if (length)
        std::memcpy(out + kHeaderSize, data, length);
    out[kSumOffset] = serialBlockSum(out, kHeaderSize + length);
    return kHeaderSize + length;
}

inline void buildAck(uint8_t* out, uint16_t code, uint16_t number)
{
    putU16(out, kAckId);
    putU16(out + 2, code);
    putU16(out + 4, number);
}
} // namespace serial

// --- Login ---------------------------------------------------------------------------------

namespace login {
// Request: u32 service word (low half 0x0002), u32 application type, u32
// mode, u32 password length n, n bytes of password, then its NUL.
constexpr size_t kTypeOffset = 4;
constexpr size_t kModeOffset = 8;
constexpr size_t kPasswordLengthOffset = 12;
constexpr size_t kPasswordOffset = 16;
constexpr uint32_t kTypeWorkbench = 4;     // the application type of the workbench's library
constexpr uint32_t kModeRead = 1;
constexpr uint32_t kModeChange = 6;

// Reply record (216 bytes), also the start of the target-information reply.
constexpr size_t kRecordSize = 216;
constexpr size_t kResultOffset = 0;
constexpr size_t kAccessLevelOffset = 2;   // u16, the level in the low byte
constexpr size_t kFeatureBitsOffset = 12;
constexpr size_t kRequestCapacityOffset = 16;
constexpr size_t kVarListMaxOffset = 24;
constexpr size_t kForceBufferOffset = 28;
constexpr size_t kEntryPointsOffset = 32;
constexpr size_t kOsNameOffset = 60;
constexpr size_t kOsVersionOffset = 92;
constexpr size_t kVendorOffset = 124;
constexpr size_t kTextFieldSize = 32;
constexpr size_t kTargetBlockOffset = 156;  // the settings part of the record
constexpr size_t kFileBlockSizeOffset = 172;
constexpr size_t kMarkerOffset = 210;
constexpr size_t kTrailingLengthOffset = 212;  // u32 length of data after the record
constexpr uint32_t kVarListMax = 30720;
constexpr uint32_t kForceBufferSize = 17408;
} // namespace login

// --- Target information --------------------------------------------------------------------

namespace target {
// Reply: the login record (result 0, marker 0), u32 kBlockSize, the block.
constexpr size_t kBlockSize = 668;
constexpr size_t kBlockLengthOffset = login::kRecordSize;   // plus the record's trailing length
constexpr size_t kBlockOffset = login::kRecordSize + 4;     // plus the record's trailing length
constexpr size_t kReplySize = kBlockOffset + kBlockSize;    // 888
// Offsets inside the block.
constexpr size_t kModelOffset = 0;
constexpr size_t kModelSize = 18;
constexpr size_t kLockedOffset = 18;
constexpr size_t kKeyLengthOffset = 19;     // key text length, its NUL included
constexpr size_t kKeyTextOffset = 20;
constexpr size_t kKeyTextSize = 100;
constexpr size_t kSerialOffset = 120;
constexpr size_t kSerialSize = 32;
constexpr size_t kTextLengthOffset = 152;
constexpr size_t kTextOffset = 156;
constexpr size_t kTextSize = 512;

// The answer of the target-id check (0x0001): a peer proves with it that it
// is a genuine runtime. Request value r, identity t and sub-identity s, each
// split highest byte first into bytes 0..3; the answer's bytes, highest first.
inline uint32_t targetIdAnswer(uint32_t request, uint32_t id, uint32_t sub)
{
    auto b = [](uint32_t v, int i) { return static_cast<uint32_t>((v >> (8 * (3 - i))) & 0xFF); };
    const uint32_t a0 = b(request, 3) ^ b(id, 0) ^ b(sub, 2) ^ 0x5Au;
    const uint32_t a1 = b(request, 0) ^ b(id, 3) ^ b(sub, 1) ^ 0xC3u;
    const uint32_t a2 = b(request, 2) ^ b(id, 1) ^ b(sub, 0) ^ 0x96u;
    const uint32_t a3 = b(request, 1) ^ b(id, 2) ^ b(sub, 3) ^ 0x3Cu;
    return (a0 << 24) | (a1 << 16) | (a2 << 8) | a3;
}
} // namespace target

} // namespace ctlproto
