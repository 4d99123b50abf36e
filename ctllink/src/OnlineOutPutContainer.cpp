#include "OnlineOutPutContainer.h"

#include "LinkSettings.h"
#include "Wire.h"

#include <QDateTime>
#include <QRegularExpression>

#include <cstring>

namespace ctllink {

using namespace wire;
namespace svc = ctlproto::service;
namespace login = ctlproto::login;
namespace target = ctlproto::target;

namespace {

constexpr quint16 kLoginAccepted = ctlproto::result::LoginAccepted;
// The login service of controller types 0 to 3.
constexpr quint16 kOlderTypesLogin = 0x0402;

qint64 nowMs() { return QDateTime::currentMSecsSinceEpoch(); }

void putField(QByteArray& b, int width, quint32 value)
{
    switch (width) {
    case 1: putU8(b, static_cast<quint8>(value)); break;
    case 2: putU16(b, static_cast<quint16>(value)); break;
    case 4: putU32(b, value); break;
    default: break;
    }
}

QByteArray serviceOnly(quint16 service)
{
    QByteArray b;
    putU16(b, service);
    return b;
}

} // namespace

OnlineOutPutContainer::OnlineOutPutContainer() = default;

OnlineOutPutContainer::~OnlineOutPutContainer()
{
    m_comm.CloseLink();
}

void OnlineOutPutContainer::SetControllerType(int type)
{
    m_type = (type < 0 || type > 4) ? 5 : type;
    m_comm.SetFrameType(m_type);
}

int OnlineOutPutContainer::SetTypeParameters()
{
    m_paramsSet = true;
    m_comm.SetByteOrder(1);
    switch (m_type) {
    case 4:
        m_countWidth = 4; m_areaWidth = 2; m_offsetWidth = 4; m_sizeWidth = 4;
        m_exchangeTimeout = effectiveExchangeTimeout(20000);
        return 0;
    case 0:
    case 2:
        m_countWidth = 2; m_areaWidth = 2; m_offsetWidth = 4; m_sizeWidth = 2;
        m_exchangeTimeout = effectiveExchangeTimeout(10000);
        return 0;
    case 3:
        m_countWidth = 2; m_areaWidth = 2; m_offsetWidth = 4; m_sizeWidth = 2;
        m_exchangeTimeout = effectiveExchangeTimeout(5000);
        return 0;
    default:
        m_countWidth = m_areaWidth = m_offsetWidth = m_sizeWidth = 0;
        m_exchangeTimeout = 0;
        return QervErr_Failed;
    }
}

bool OnlineOutPutContainer::CheckAddress(const QString& address, int port)
{
    static const QRegularExpression ipv4(QRegularExpression::anchoredPattern(
        QStringLiteral("((2[0-4]\\d|25[0-5]|[01]?\\d\\d?)\\.){3}(2[0-4]\\d|25[0-5]|[01]?\\d\\d?)")));
    // The port arrives as a signed 16-bit value widened with its sign, so
    // anything above 32767 shows up here as a huge number.
    return ipv4.match(address).hasMatch() && static_cast<quint32>(port) <= 0xFFFF;
}

void OnlineOutPutContainer::StartStepClock() { m_stepClock = nowMs(); }

// ---------------------------------------------------------------- step engine

int OnlineOutPutContainer::DoService(int kind)
{
    m_steps.clear();
    m_stepIndex = 0;
    switch (kind) {
    case KindLogin: m_steps = {svc::Login}; break;
    case KindLogout: m_steps = {svc::Logout}; break;
    case KindFileWrite: m_steps = {svc::FileWriteStart, svc::FileWriteCont, svc::FileTransferDone}; break;
    case KindMemWrite: m_steps = {svc::WriteVar}; break;
    case KindMemRead: m_steps = {svc::DefineVarList, svc::ReadVarList}; break;
    case KindFileInfo: m_steps = {svc::FileInfo}; break;
    case KindDelete: m_steps = {m_deleteIsFile ? svc::FileDelete : svc::DirDelete}; break;
    case KindDownloadDone: m_steps = {svc::DownloadDone}; break;
    case KindFileRead: m_steps = {svc::FileReadStart, svc::FileReadCont}; break;
    case KindTargetInfo: m_steps = {svc::TargetInfo}; break;
    case KindLock: m_steps = {svc::Login, svc::TargetInfo, svc::Lock, svc::Logout}; break;
    default: return QervErr_Failed;
    }
    return QervErr_Done;
}

int OnlineOutPutContainer::SendStep()
{
    const qint64 now = nowMs();
    if (now - m_stepClock > m_exchangeTimeout)
        return QervErr_StepTooLate;
    m_stepClock = now;
    m_comm.SetWaitTime(m_exchangeTimeout);
    m_comm.ChooseReplyWait();
    m_currentService = m_steps[static_cast<size_t>(m_stepIndex)];

    const auto service = static_cast<quint16>(m_currentService);
    switch (service) {
    case svc::Login: {
        QByteArray request;
        BuildLogin(request);
        return Transmit(request);
    }
    case svc::Logout:
    case svc::TargetInfo:
    case svc::ReadVarList:
        return Transmit(serviceOnly(service));
    case svc::DefineVarList:
    case svc::WriteVar:
        return Transmit(m_request);  // built by the memory access before its steps
    case svc::Lock:
        return SendPswLock();
    case svc::FileWriteStart:
        return SendFileWriteStart();
    case svc::FileWriteCont:
        return SendFileWriteCont();
    case svc::FileTransferDone:
        return SendFileTransferDone();
    case svc::FileReadStart:
        return SendFileReadStart();
    case svc::FileReadCont:
        return SendFileReadCont();
    case svc::FileInfo:
        return SendFileHeader();
    case svc::FileDelete:
    case svc::DirDelete:
        return SendFileDelete();
    case svc::DownloadDone:
        return SendDownloadDone();
    default:
        return QervErr_Failed;
    }
}

// A step request the link refuses (result below 1) fails the step with 9.
int OnlineOutPutContainer::Transmit(const QByteArray& request)
{
    return m_comm.SendRequest(request.constData(), request.size()) < 1 ? int(QervErr_LinkFailed)
                                                                       : int(QervErr_Done);
}

int OnlineOutPutContainer::RunOneStep()
{
    const int sent = SendStep();
    if (sent != QervErr_Done)
        return sent;
    if (!m_comm.WaitReply()) {
        m_comm.CloseLink();
        return QervErr_Failed;
    }
    return ParseStepReply();
}

int OnlineOutPutContainer::RunSteps()
{
    while (m_stepIndex < static_cast<int>(m_steps.size())) {
        const int result = RunOneStep();
        if (result != QervErr_Done)
            return result;
        ++m_stepIndex;
    }
    return QervErr_Done;
}

int OnlineOutPutContainer::ParseStepReply()
{
    switch (m_currentService) {
    case svc::Login:
        return ParseLogin(m_comm.ReadReplyBytes(m_type == 4 ? kLoginReplyCapacity
                                                : (m_type == 0 || m_type == 2) ? kLoginReplyType02Size
                                                                               : kLoginReplyType13Size));
    case svc::Logout: {
        Reader r(m_comm.ReadReplyBytes(2));
        if (r.size() != 2 || r.u16(0) != 0)
            return QervErr_BadReply;
        m_access = 0;
        m_currentService = 0;
        return QervErr_Done;
    }
    case svc::TargetInfo:
        return ReadTargetInfo(m_comm.ReadReplyBytes(m_type == 4 ? kTargetInfoCapacity : kTargetInfoType02Capacity));
    case svc::Lock: {
        const QByteArray reply = m_comm.ReadReplyBytes(2);
        Reader r(reply);
        if (r.size() != 2 || r.u16(0) != 0)
            return QervErr_BadReply;
        m_locked = !m_locked;
        return QervErr_Done;
    }
    case svc::DefineVarList:
    case svc::WriteVar: {
        Reader r(m_comm.ReadReplyBytes(2));
        return (r.size() == 2 && r.u16(0) == 0) ? QervErr_Done : QervErr_BadReply;
    }
    case svc::ReadVarList:
        return ParseMemoryRead(m_comm.ReadReplyBytes(m_itemSize + ((m_type == 0 || m_type == 4) ? 40 : 46)));
    case svc::FileWriteStart:
        return ParseFileWriteStart(m_comm.ReadReplyBytes(2));
    case svc::FileWriteCont:
        return ParseFileWriteCont(m_comm.ReadReplyBytes(2));
    case svc::FileTransferDone: {
        Reader r(m_comm.ReadReplyBytes(2));
        if (r.size() != 2)
            return QervErr_BadReply;
        switch (r.u16(0)) {
        case 0: return QervErr_Done;
        case 80: return QervErr_FileEnd80;
        case 81: return QervErr_FileEnd81;
        case 82: return QervErr_FileEnd82;
        case 83: return QervErr_FileEnd83;
        default: return QervErr_BadReply;
        }
    }
    case svc::FileReadStart:
    case svc::FileReadCont:
        return ParseFileRead(m_comm.ReadReplyBytes(kFileReadCapacity));
    case svc::FileInfo: {
        Reader r(m_comm.ReadReplyBytes(3));
        if (r.size() != 3 || r.u16(0) != 0)
            return QervErr_BadReply;
        const quint8 verdict = r.u8(2);
        return verdict <= 3 ? QervErr_FileVerdict0 + verdict : QervErr_BadReply;
    }
    case svc::FileDelete:
    case svc::DirDelete: {
        // Any other reply than a 2-byte status, as any other status: failed
        // (one byte more is asked for, to see a longer one).
        Reader r(m_comm.ReadReplyBytes(3));
        if (r.size() != 2)
            return QervErr_Failed;
        const quint16 status = r.u16(0);
        return status == 0 ? QervErr_Done : status == 84 ? QervErr_DeleteRefused : QervErr_Failed;
    }
    case svc::DownloadDone: {
        Reader r(m_comm.ReadReplyBytes(2));
        if (r.size() != 2)
            return QervErr_BadReply;
        return r.u16(0) & 0xFF;
    }
    default:
        return QervErr_Failed;
    }
}

// ------------------------------------------------------------------- sessions

int OnlineOutPutContainer::OpenTcp(const QString& address, int port)
{
    if (address.isEmpty() || !CheckAddress(address, port))
        return QervErr_BadAddress;
    m_comm.SetTcpTarget(address, static_cast<quint16>(port));
    m_comm.SetLinkKind(OnlineCommunicate::TcpLink);
    if (m_comm.OpenLink() != 1) {
        m_comm.CloseLink();
        return QervErr_LinkFailed;
    }
    return QervErr_Done;
}

int OnlineOutPutContainer::OpenSerial(const tagComConfig& config)
{
    m_comm.SetComConfig(config);
    m_comm.SetLinkKind(OnlineCommunicate::SerialLinkKind);
    if (m_comm.OpenLink() != 1) {
        m_comm.CloseLink();
        return QervErr_LinkFailed;
    }
    return QervErr_Done;
}

int OnlineOutPutContainer::Login()
{
    if (DoService(KindLogin) != QervErr_Done) {
        m_comm.CloseLink();
        return QervErr_Failed;
    }
    StartStepClock();
    const int result = RunSteps();
    if (result != QervErr_Done)
        m_comm.CloseLink();
    return result;
}

int OnlineOutPutContainer::ConnectAndLogin(const QString& address, int port)
{
    if (!m_paramsSet)
        return QervErr_NoParameters;
    const int opened = OpenTcp(address, port);
    return opened != QervErr_Done ? opened : Login();
}

int OnlineOutPutContainer::ComConnectAndLogin(const tagComConfig& config)
{
    if (!m_paramsSet)
        return QervErr_NoParameters;
    const int opened = OpenSerial(config);
    return opened != QervErr_Done ? opened : Login();
}

int OnlineOutPutContainer::LogoutAndClose()
{
    if (!m_paramsSet)
        return QervErr_NoParameters;
    if (!m_comm.IsConnected())
        return QervErr_Done;
    DoService(KindLogout);
    const int result = RunSteps();
    m_comm.CloseLink();
    return result;
}

int OnlineOutPutContainer::BuildLogin(QByteArray& request) const
{
    if (m_type == 4) {
        const QByteArray identity = loginIdentity();
        putU16(request, svc::Login);
        putU16(request, 0);
        putU32(request, login::kTypeWorkbench);
        putU32(request, static_cast<quint32>(m_mode));
        putU32(request, static_cast<quint32>(identity.size()));
        request.append(identity);
    } else {
        putU16(request, kOlderTypesLogin);
        putU32(request, 6);
        putU32(request, 0);
        putU32(request, 0);
    }
    return QervErr_Done;
}

int OnlineOutPutContainer::ParseLogin(const QByteArray& reply)
{
    Reader r(reply);
    if (m_type == 4) {
        if (!r.holds(0, kLoginRecordSize) || r.u16(0) != kLoginAccepted)
            return QervErr_BadReply;
        if (static_cast<qint64>(r.size()) != kLoginRecordSize + static_cast<qint64>(r.u32(login::kTrailingLengthOffset)))
            return QervErr_BadReply;
        m_access = r.u16(login::kAccessLevelOffset);
        m_negotiatedBlockSize = (static_cast<qint64>(r.u32(login::kFileBlockSizeOffset)) - 14) / 2;
        return QervErr_Done;
    }
    const int expected = (m_type == 0 || m_type == 2) ? kLoginReplyType02Size : kLoginReplyType13Size;
    if (r.size() != expected || r.u16(0) != kLoginAccepted)
        return QervErr_BadReply;
    if (m_type == 0 || m_type == 2)
        m_negotiatedBlockSize = static_cast<qint64>(r.u32(332)) - 14;
    else
        m_negotiatedBlockSize = m_type == 1 ? 8192 : 236;
    return QervErr_Done;
}

// --------------------------------------------------------- target information

void OnlineOutPutContainer::LoadKey(int keyLength, const char* keyText)
{
    char text[kKeyTextSize + 1] = {};
    std::memcpy(text, keyText, kKeyTextSize);
    RsaSetPswBufLen(static_cast<std::uint16_t>(keyLength));
    std::memset(m_keyA, 0, sizeof m_keyA);
    std::memset(m_keyB, 0, sizeof m_keyB);
    m_keyLoaded = RsaLoadKey(text, m_keyA, m_keyB) == 0;
}

int OnlineOutPutContainer::ReadTargetInfo(const QByteArray& reply)
{
    m_locked = false;
    Reader r(reply);
    qint64 textOffset = 0;
    quint32 textLength = 0;
    if (m_type == 4) {
        if (r.size() < 2 || r.u16(0) != 0 || !r.holds(0, kTargetBlockOffset))
            return QervErr_BadReply;
        const qint64 block = kTargetBlockOffset + static_cast<qint64>(r.u32(login::kTrailingLengthOffset));
        if (!r.holds(block, target::kTextOffset))
            return QervErr_BadReply;
        textLength = r.u32(block + target::kTextLengthOffset);
        textOffset = block + target::kTextOffset;
        if (textLength > static_cast<quint32>(kVersionTextMax) || !r.holds(textOffset, textLength))
            return QervErr_BadReply;
        m_locked = r.u8(block + target::kLockedOffset) != 0;
        LoadKey(r.u8(block + target::kKeyLengthOffset), reply.constData() + block + target::kKeyTextOffset);
        m_serialText = reply.mid(static_cast<int>(block + target::kSerialOffset), kSerialTextSize);
        m_modelText = reply.mid(static_cast<int>(block + target::kModelOffset), kModelTextSize);
    } else if (m_type == 0 || m_type == 2) {
        if (r.size() < kTargetInfoType02Capacity || r.u16(0) != 0)
            return QervErr_BadReply;
        const quint8 keyLength = r.u8(551);
        if (keyLength == 0)
            return QervErr_BadReply;
        textLength = r.u32(34);
        textOffset = 38;
        if (textLength > static_cast<quint32>(kVersionTextMax))
            return QervErr_BadReply;
        m_locked = r.u8(550) != 0;
        LoadKey(keyLength, reply.constData() + 552);
        m_serialText = reply.mid(2, kSerialTextSize);
        m_modelText.clear();  // this layout has none: no other controller's model may show
    } else {
        m_versionLines.clear();
        m_serialText.clear();
        m_modelText.clear();
        return QervErr_Done;
    }

    // Lines end with a line feed; the character right after a line feed goes
    // into the next line unexamined; what follows the last line feed is dropped.
    m_versionLines.clear();
    const char* text = reply.constData() + textOffset;
    int start = 0;
    int i = 0;
    while (i < static_cast<int>(textLength)) {
        if (text[i] == '\n') {
            QByteArray line(kVersionLineSize, '\0');
            std::memcpy(line.data(), text + start, static_cast<size_t>(qMin(i - start, kVersionLineSize - 1)));
            m_versionLines.append(line);
            start = i + 1;
            i += 2;
        } else {
            ++i;
        }
    }
    return QervErr_Done;
}

int OnlineOutPutContainer::GetTargetInfo(const QString& address, int port)
{
    if (!m_paramsSet)
        return QervErr_NoParameters;
    const int opened = OpenTcp(address, port);
    if (opened != QervErr_Done)
        return opened;
    int result;
    if (m_type == 4) {
        DoService(KindTargetInfo);
        StartStepClock();
        result = RunSteps();
        if (result == QervErr_LinkFailed)
            result = QervErr_Failed;
    } else {
        QByteArray reply;
        result = Exchange(serviceOnly(svc::TargetInfo), kTargetInfoType02Capacity, reply);
        if (result == QervErr_Done)
            result = ReadTargetInfo(reply);
    }
    m_comm.CloseLink();
    return result;
}

int OnlineOutPutContainer::ComGetTargetInfo(const tagComConfig& config)
{
    if (!m_paramsSet)
        return QervErr_NoParameters;
    const int opened = OpenSerial(config);
    if (opened != QervErr_Done)
        return opened;
    QByteArray reply;
    int result = Exchange(serviceOnly(svc::TargetInfo), m_type == 4 ? kTargetInfoCapacity : kTargetInfoType02Capacity, reply);
    if (result == QervErr_Done)
        result = ReadTargetInfo(reply);
    m_comm.CloseLink();
    return result;
}

// ----------------------------------------------------------------------- lock

int OnlineOutPutContainer::SendPswLock()
{
    if (m_lockDirection == m_locked)
        return QervErr_Failed;  // lock a locked controller, or unlock an unlocked one
    char cipher[rsakit::kCipherTextMax] = {};
    const int length = m_keyLoaded ? RsaEncrypt(m_lockCode, m_keyA, m_keyB, cipher) : -1;
    if (length < 0)
        return QervErr_Failed;
    QByteArray request;
    putU16(request, m_lockDirection ? svc::Lock : svc::Unlock);
    putU32(request, static_cast<quint32>(length));
    request.append(cipher, length);
    putZeros(request, (m_lockDirection ? kLockRequestSize : kUnlockRequestSize) - request.size());
    return Transmit(request);
}

int OnlineOutPutContainer::LockController(bool lock, const char* code, const QString& address, int port)
{
    if (!m_paramsSet)
        return QervErr_NoParameters;
    const int opened = OpenTcp(address, port);
    if (opened != QervErr_Done)
        return opened;
    if (m_type != 4) {
        m_comm.CloseLink();
        return QervErr_Failed;
    }
    m_lockDirection = lock;
    std::memset(m_lockCode, 0, sizeof m_lockCode);
    if (code)
        std::strncpy(m_lockCode, code, sizeof m_lockCode - 1);
    StartStepClock();
    DoService(KindLock);
    int result = QervErr_Done;
    while (m_stepIndex < static_cast<int>(m_steps.size())) {
        result = RunOneStep();
        if (result == QervErr_LinkFailed)
            result = QervErr_Failed;
        if (result != QervErr_Done)
            break;
        if (m_steps[static_cast<size_t>(m_stepIndex)] == svc::Login && m_access != QervAccessFull) {
            result = QervErr_NotOwner;
            break;
        }
        ++m_stepIndex;
    }
    std::memset(m_lockCode, 0, sizeof m_lockCode);
    m_comm.CloseLink();
    return result;
}

// --------------------------------------------------------------------- memory

// The item size of a data type (a bit has none: one value byte; a block its
// length); false for a type without one.
bool OnlineOutPutContainer::SetVarSize(int dataType, int blockLength)
{
    switch (dataType) {
    case 0: case 2: case 14: case 15: m_itemSize = 1; return true;
    case 1: case 3: case 10: case 16: m_itemSize = 2; return true;
    case 4: case 5: case 6: case 7: case 13: case 17: case 18: case 19: case 20: m_itemSize = 4; return true;
    case 22: case 27: case 28: case 29: m_itemSize = 8; return true;
    case 12: m_itemSize = 0; return true;
    case 26: m_itemSize = blockLength; return blockLength > 0;
    default: m_itemSize = -1; return false;
    }
}

// The offset suits the item size: 8-byte items need 8 on types 0 and 2, 4 on
// the others; bits and blocks go anywhere.
bool OnlineOutPutContainer::CheckVarAlign(quint32 offset) const
{
    switch (m_itemSize) {
    case 2: return offset % 2 == 0;
    case 4: return offset % 4 == 0;
    case 8: return offset % ((m_type == 0 || m_type == 2) ? 8u : 4u) == 0;
    default: return true;
    }
}

int OnlineOutPutContainer::MemoryAccess(bool write, int area, quint32 offset, int dataType, const void* value,
                                        int blockLength)
{
    if (!m_paramsSet)
        return QervErr_NoParameters;
    m_itemSize = -1;
    m_itemArea = -1;
    m_itemOffset = -1;
    if (!SetVarSize(dataType, blockLength) || (dataType != 26 && !CheckVarAlign(offset))) {
        m_itemSize = -1;
        return QervErr_BadDataType;
    }
    const int size = m_itemSize;
    m_itemArea = area;
    m_itemOffset = offset;
    m_valueLength = size == 0 ? 1 : size;
    if (!value)
        return QervErr_RequestNotBuilt;

    m_request.clear();
    putU16(m_request, write ? svc::WriteVar : svc::DefineVarList);
    putField(m_request, m_countWidth, 1);
    putField(m_request, m_areaWidth, static_cast<quint32>(area));
    putField(m_request, m_offsetWidth, offset);
    putField(m_request, m_sizeWidth, static_cast<quint32>(size));
    if (write)
        m_request.append(static_cast<const char*>(value), m_valueLength);

    DoService(write ? KindMemWrite : KindMemRead);
    const int result = RunSteps();
    m_request.clear();
    return result;
}

int OnlineOutPutContainer::ParseMemoryRead(const QByteArray& reply)
{
    Reader r(reply);
    const bool wide = m_type == 0 || m_type == 4;
    const int flagAt = wide ? 14 : 16;
    if (r.size() < 2 || r.u16(0) != 0 || !r.holds(flagAt + 1, m_valueLength))
        return QervErr_BadReply;
    if (wide && r.u16(10) == 0)
        return QervErr_BadReply;
    if (r.u8(flagAt) != 1)
        return QervErr_BadReply;
    m_readValue = reply.mid(flagAt + 1, m_valueLength);
    return QervErr_Done;
}

int OnlineOutPutContainer::WriteVar(int area, quint32 offset, int dataType, const void* value, int blockLength)
{
    return MemoryAccess(true, area, offset, dataType, value, blockLength);
}

int OnlineOutPutContainer::ReadVar(int area, quint32 offset, int dataType, void* value, int blockLength)
{
    const int result = MemoryAccess(false, area, offset, dataType, value, blockLength);
    if (result == QervErr_Done)
        std::memcpy(value, m_readValue.constData(), static_cast<size_t>(m_readValue.size()));
    m_readValue.clear();
    return result;
}

// ----------------------------------------------------------- single exchanges

int OnlineOutPutContainer::Exchange(const QByteArray& request, int capacity, QByteArray& reply)
{
    if (!m_paramsSet)
        return QervErr_NoParameters;
    m_comm.SetWaitTime(m_exchangeTimeout);
    m_comm.ChooseReplyWait();
    if (m_comm.SendRequest(request.constData(), request.size()) < 1)
        return QervErr_Failed;
    if (!m_comm.WaitReply()) {
        m_comm.CloseLink();
        return QervErr_Failed;
    }
    reply = m_comm.ReadReplyBytes(capacity);
    return QervErr_Done;
}

int OnlineOutPutContainer::ExchangePlain(const QByteArray& request)
{
    QByteArray reply;
    const int result = Exchange(request, 2, reply);
    if (result != QervErr_Done)
        return result;
    Reader r(reply);
    return (r.size() == 2 && r.u16(0) == 0) ? QervErr_Done : QervErr_BadReply;
}

int OnlineOutPutContainer::ExchangeRecord(const QByteArray& request, int recordSize, void* record)
{
    QByteArray reply;
    const int result = Exchange(request, recordSize + 2, reply);
    if (result != QervErr_Done)
        return result;
    Reader r(reply);
    if (r.size() != recordSize + 2 || r.u16(0) != 0)
        return QervErr_BadReply;
    r.copy(2, recordSize, record);
    return QervErr_Done;
}

int OnlineOutPutContainer::StartController(quint8 value)
{
    QByteArray request = serviceOnly(svc::Start);
    putU16(request, value);
    return ExchangePlain(request);
}

int OnlineOutPutContainer::StopController(quint8 value)
{
    QByteArray request = serviceOnly(svc::Stop);
    putU16(request, value);
    return ExchangePlain(request);
}

int OnlineOutPutContainer::ClearController(quint8 kind)
{
    QByteArray request = serviceOnly(svc::ClearController);
    putU8(request, kind);
    return ExchangePlain(request);
}

int OnlineOutPutContainer::SetControllerTime(quint32 seconds, int zone)
{
    QByteArray request = serviceOnly(svc::SetClock);
    putU32(request, static_cast<quint32>(zone * 60 + 1000));
    putU32(request, seconds);
    putU32(request, 0);
    return ExchangePlain(request);
}

int OnlineOutPutContainer::QueryStatus(tagControllerStatusInfo* info)
{
    return ExchangeRecord(serviceOnly(Service(svc::QueryStatus, svc::CustomQueryStatus)), sizeof *info, info);
}

int OnlineOutPutContainer::ClearStatus(const tagClearControllerInfo* info)
{
    QByteArray request = serviceOnly(Service(svc::ClearStatus, svc::CustomClearStatus));
    request.append(reinterpret_cast<const char*>(info), sizeof *info);
    return ExchangePlain(request);
}

int OnlineOutPutContainer::QueryIP(quint8 slot, tagQueryIPInfo* info)
{
    QByteArray request = serviceOnly(Service(svc::QueryIp, svc::CustomQueryIp));
    putU32(request, slot);
    return ExchangeRecord(request, sizeof *info, info);
}

int OnlineOutPutContainer::SetIP(const tagSetIPInfo* info, tagSetIPResult* result)
{
    QByteArray request = serviceOnly(Service(svc::SetIp, svc::CustomSetIp));
    request.append(reinterpret_cast<const char*>(info), sizeof *info);
    return ExchangeRecord(request, sizeof *result, result);
}

int OnlineOutPutContainer::QueryRoute(quint8 slot, tagQueryRouteInfo* info)
{
    QByteArray request = serviceOnly(Service(svc::QueryRoute, svc::CustomQueryRoute));
    putU32(request, slot);
    return ExchangeRecord(request, sizeof *info, info);
}

int OnlineOutPutContainer::SetRoute(const tagSetRouteInfo* info, tagSetRouteResult* result)
{
    QByteArray request = serviceOnly(Service(svc::SetRoute, svc::CustomSetRoute));
    request.append(reinterpret_cast<const char*>(info), sizeof *info);
    return ExchangeRecord(request, sizeof *result, result);
}

int OnlineOutPutContainer::QuerySlotPosition(CommBoardQueryInfo* info)
{
    return ExchangeRecord(serviceOnly(Service(svc::QuerySlot, svc::CustomQuerySlot)), sizeof *info, info);
}

int OnlineOutPutContainer::UpgradeStart()
{
    return ExchangePlain(serviceOnly(Service(svc::UpgradeStart, svc::CustomUpgradeStart)));
}

int OnlineOutPutContainer::UpgradeDone()
{
    QByteArray reply;
    const int result = Exchange(serviceOnly(Service(svc::UpgradeDone, svc::CustomUpgradeDone)), 2, reply);
    if (result != QervErr_Done)
        return result;
    Reader r(reply);
    if (r.size() < 2)
        return QervErr_BadReply;
    return r.u16(0) & 0xFF;
}

int OnlineOutPutContainer::RawExchange(const void* request, unsigned length, void* reply, unsigned& replyLength)
{
    if (!m_paramsSet)
        return QervErr_NoParameters;
    m_comm.SetWaitTime(m_exchangeTimeout);
    m_comm.ChooseReplyWait();
    if (length > static_cast<unsigned>(INT_MAX)
        || m_comm.SendRequest(static_cast<const char*>(request), static_cast<int>(length)) < 1)
        return QervErr_Failed;
    if (!m_comm.WaitReply()) {
        m_comm.CloseLink();
        return QervErr_Failed;
    }
    const int capacity = replyLength > static_cast<unsigned>(INT_MAX) ? INT_MAX : static_cast<int>(replyLength);
    const QByteArray bytes = m_comm.ReadReplyBytes(capacity);
    if (bytes.isEmpty()) {
        replyLength = 0;
        return QervErr_BadReply;
    }
    std::memcpy(reply, bytes.constData(), static_cast<size_t>(bytes.size()));
    replyLength = static_cast<unsigned>(bytes.size());
    return QervErr_Done;
}

} // namespace ctllink
