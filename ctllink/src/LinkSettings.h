#pragma once
// Sizes, time-outs and the one setting of the library, kept together: the
// sizes are what the controller side speaks, the login identity is
// deployment data.

#include <ctlproto/Protocol.h>

#include <QByteArray>

namespace ctllink {

// Buffers of one connection.
constexpr int kRequestBufferSize = 64488;
constexpr int kReplyBufferSize = 64488;
constexpr int kBlockAccessChunk = 63488;      // value bytes of one block access (0xF800)

// Login and target information.
constexpr int kLoginIdentityLength = 13;      // 12 characters and a NUL
constexpr int kLoginReplyCapacity = 220;
constexpr int kLoginRecordSize = static_cast<int>(ctlproto::login::kRecordSize);
constexpr int kLoginReplyType02Size = 370;
constexpr int kLoginReplyType13Size = 206;
constexpr int kTargetInfoCapacity = 0x2000000;
constexpr int kTargetInfoType02Capacity = 652;
constexpr int kTargetBlockOffset = static_cast<int>(ctlproto::target::kBlockOffset); // plus the trailing length
constexpr int kVersionTextMax = static_cast<int>(ctlproto::target::kTextSize);
constexpr int kVersionLineSize = 100;
constexpr int kVersionInfoLines = 20;
constexpr int kSerialTextSize = static_cast<int>(ctlproto::target::kSerialSize);
constexpr int kModelTextSize = static_cast<int>(ctlproto::target::kModelSize);
constexpr int kKeyTextSize = static_cast<int>(ctlproto::target::kKeyTextSize);

// Lock.
constexpr int kLockCodeBuffer = 32;
constexpr int kLockRequestSize = 410;
constexpr int kUnlockRequestSize = 206;

// Files.
constexpr int kNameBuffer = 128;
constexpr int kDeleteRequestSize = 70;
constexpr int kDeletePathMax = 63;
constexpr int kFileInfoNameMax = 89;
constexpr int kTransferDoneNameMax = 97;
constexpr int kFileReadCapacity = 66000;
constexpr const char* kBootFileName = "DEFAULT.PRG";

// Sessions.
constexpr int kMaxConnectionsPerAddress = 4;
constexpr int kConnectWaitMs = 500;
constexpr int kDownloadDoneWaitMs = 40000;

// Serial line.
constexpr int kSerialBlockData = static_cast<int>(ctlproto::serial::kMaxData);
constexpr int kSerialMaxRequest = 26214400;
constexpr int kSerialReadBufferSize = 102400;

// The identity text a type-4 login carries as its password: 12 characters and
// a NUL, always 13 bytes. Taken from the environment variable
// VP_CTLLINK_IDENTITY, else from "ControllerLink.ini" beside the library
// (section [Login], key Identity). There is no built-in value: without one the
// 13 bytes are zero.
QByteArray loginIdentity();

// The reply wait chosen with QervSetReplyWait (0: the controller type's).
void setConfiguredReplyWait(int ms);
int configuredReplyWait();
// The reply wait of a controller type's default: the configured one when set.
int replyWaitFor(int typeDefaultMs);

// Time-outs, shortened by the test seam (CtlLinkTestSeam.h) when set.
int effectiveReplyWait(int ms);
int effectiveExchangeTimeout(int ms);
// The largest file a transfer moves (kQervMaxTransferBytes unless the test
// seam sets a smaller one).
long long transferCap();

} // namespace ctllink
