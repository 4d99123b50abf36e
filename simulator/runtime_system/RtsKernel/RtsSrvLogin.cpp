// Services that identify the controller and open a login: check target id,
// login, logout, read identity, target information; and the lock services.
#include "CommChannel.h"
#include "PswMng.h"
#include "RtsClt.h"
#include "RtsCst.h"
#include "RtsCtrl.h"
#include "RtsLog.h"
#include "RtsModules.h"
#include "RtsPack.h"
#include "RtsSrv.h"
#include "RtsSrvVar.h"
#include "RtsUtil.h"
#include "RtsWire.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr uint32_t TARGET_INFO_BLOCK = 668;
constexpr uint32_t TEXT_AREA = 512;
const char* const DEFAULT_VENDOR = "Tervalis Automation Co.,Ltd"; // 27 characters

uint32_t featureBits()
{
    uint32_t bits = 0x400 | 0x800;
    if (RtsProcessHook(PH_FEATURE_49, 0) == 0)
        bits |= 0x10;
    if (RtsProcessHook(PH_FEATURE_50, 0) == 0)
        bits |= 0x20;
    if (RtsProcessHook(PH_FEATURE_51, 0) == 0)
        bits |= 0x80;
    if (RtsProcessHook(PH_FEATURE_53, 0) != 0)
        bits |= 0x100;
    return bits;
}

// The 216-byte record that opens the login and the target-information reply.
RtsLoginReply makeLoginRecord(const CommChannel* ch, uint16_t result, uint16_t level, uint16_t marker)
{
    const RtsCustomSettings& s = RtsKernel().settings;
    RtsLoginReply r{};
    r.usResult = result;
    r.usAccessLevel = static_cast<uint16_t>(level & 0xFF);
    r.ulOne = 1;
    r.ulZero = 0;
    r.ulFeatures = featureBits();
    const uint32_t values[11] = {ch->ulRequestCap, 4990, CLT_VARLIST_SIZE, 17408, CtrlGetEntryPointCount(), 250, 0,
                                 0, 0, 1000, 18193};
    std::memcpy(r.aulValues, values, sizeof values);
    SysGetOsName(r.szOsName, sizeof r.szOsName);
    SysGetOsVersion(r.szOsVersion, sizeof r.szOsVersion);
    char vendor[32] = {};
    if (RtsProcessHook(PH_VENDOR_TEXT, reinterpret_cast<uintptr_t>(vendor)) == 0 || !vendor[0])
        std::snprintf(vendor, sizeof vendor, "%s", DEFAULT_VENDOR);
    std::memcpy(r.szVendor, vendor, sizeof vendor);
    r.szVendor[31] = '\0';

    RtsTargetBlock& t = r.target;
    t.ulSizeRetain = s.ulSizeRetain;
    t.ulRetainCycleTime = s.ulRetainCycleTime;
    t.sRetainSaveType = s.sRetainSaveType;
    t.ulFileNumberOfBlocks = s.ulFileNumberOfBlocks;
    uint32_t block = s.ulFileBlockSize;
    if (block == 0) {
        block = ch->ulReplyCap - 8;
        if (block > 65535)
            block = 65535;
    }
    t.ulFileBlockSize = block;
    t.ulWatchdogInterval = s.ulWatchdogInterval;
    t.ulWatchdogCycleTime = s.ulWatchdogCycleTime;
    t.sFileSystem = s.sFileSystem;
    t.byIECBasePriority = s.byIECBasePriority;
    t.bBasicIO = static_cast<uint8_t>(s.bBasicIO);
    t.aulSizes[0] = s.ulSizeInput;
    t.aulSizes[1] = s.ulSizeOutput;
    t.aulSizes[2] = s.ulSizeMemory;
    t.aulSizes[3] = s.ulSizeCode;
    t.aulSizes[4] = s.ulSizeData;
    t.usDynamic = s.bCodeAndDataSizeDynamic;
    t.usMarker = marker;
    t.ulDataLength = 0;
    t.pData = nullptr;
    return r;
}

void appendLine(std::string& area, const std::string& line)
{
    if (area.size() + line.size() <= TEXT_AREA)
        area += line;
}

// Version, serial-number and MAC lines of the target-information block.
std::string targetTextArea(const char* serial)
{
    std::string area;
    char text[64];
    if (SysGetBoardHardWareVer(text, sizeof text))
        appendLine(area, std::string(text) + "\n");
    else
        RtsLogMessage("SrvGetTargetInfo SysGetBoardHardWareVer err!\n");
    if (SysGetBootVer(text, sizeof text))
        appendLine(area, std::string(text) + "\n");
    else
        RtsLogMessage("SrvGetTargetInfo SysGetBootVer err!\n");
    if (CstGetRtsVersion(text, sizeof text))
        appendLine(area, std::string(text) + "\n");
    // No I/O driver is registered, so there are no driver version lines.
    appendLine(area, std::string("SN: ") + serial + "\n");
    for (uint32_t port = 1; port <= 2; ++port) {
        uint8_t mac[6];
        char macText[18];
        if (SysGetMacAddr(port, mac) && MacToStr(mac, macText)) {
            std::snprintf(text, sizeof text, "ETH%u MAC: %s\n", port, macText);
            RtsLogMessage("%s", text);
            appendLine(area, text);
        }
    }
    return area;
}

} // namespace

void SrvDummy(CommChannel*, CltAppl*)
{
    // No action; the dispatcher's preset reply stands.
}

void SrvCheckTargetId(CommChannel* ch, CltAppl*)
{
    WireReader r(ch->pbyRequest, ch->ulRequestLen);
    uint32_t targetId = 0;
    uint32_t second = 0;
    if (!r.seek(2) || !r.u32(targetId)) {
        SrvSetResult(ch, SRV_REFUSED);
        return;
    }
    // The second value lies at offset 5 and is read only when it is there.
    if (ch->ulRequestLen >= 9)
        second = WireGetU32(ch->pbyRequest + 5);
    (void)second; // offered to I/O drivers; none is registered
    uint32_t id = 0;
    uint32_t sub = 0;
    CstGetTargetId(&id, &sub);
    WireWriter w(ch->pbyReply, ch->ulReplyCap);
    w.u16(SRV_OK).u32(UtlTargetIdAnswer(targetId, id, sub)).u32(0);
    ch->ulReplyLen = static_cast<uint32_t>(w.size());
}

void SrvLogin(CommChannel* ch, CltAppl* appl)
{
    CltLoginRequest req;
    bool wellFormed = true;
    size_t consumed = 0;
    RtsLoginText text{};
    if (ch->ulRequestLen >= 2) {
        consumed = UtlUnpackLoginText(ch->pbyRequest, ch->ulRequestLen, &text);
        wellFormed = consumed != 0;
        req.dwApplicationType = text.ulType;
        req.ulMode = text.ulMode;
        req.bHasPassword = text.ulLength > 0;
        req.password = text.text;
    }
    appl->ulLoginMode = req.ulMode;
    uint16_t result = wellFormed ? CltLogin(appl, req) : static_cast<uint16_t>(SRV_REFUSED);
    if (!req.password.empty())
        std::fill(req.password.begin(), req.password.end(), '\0');
    if (!text.text.empty())
        std::fill(text.text.begin(), text.text.end(), '\0');

    RtsLoginReply reply = makeLoginRecord(ch, result, static_cast<uint16_t>(appl->ulAccessLevel), 1);
    size_t n = UtlPackLoginReply(reply, ch->pbyReply, ch->ulReplyCap);
    ch->ulReplyLen = static_cast<uint32_t>(n ? n : 2);
    if (!n)
        SrvSetResult(ch, SRV_TOO_LONG);
    if (result != CLT_LOGIN_OK)
        return; // a refused login changes nothing on the controller

    if (CtrlGetPlcState() == RTS_PLC_HALTED)
        CtrlSetPlcStateRaw(RTS_PLC_RUNNING);
    if (appl->dwType == 4)
        SrvClearForceListRead();

    // Login options: u16 count, then entries of u16 tag, u16 0, u16 length
    // and the value; the list starts on an even offset.
    size_t pos = 16 + text.ulLength + 1 + 2;
    if (pos & 1)
        ++pos;
    WireReader r(ch->pbyRequest, ch->ulRequestLen);
    uint16_t count = 0;
    if (!r.seek(pos) || !r.u16(count))
        return;
    for (uint16_t i = 0; i < count; ++i) {
        uint16_t tag, zero, len;
        if (!r.u16(tag) || !r.u16(zero) || zero != 0 || !r.u16(len) || !r.has(len))
            break;
        if (tag == 0x0607 && len > 0)
            SrvSetGlobalForceMode(*r.here());
        r.skip(len);
    }
}

void SrvLogout(CommChannel* ch, CltAppl* appl)
{
    CltLogout(appl);
    CltReleaseIfIdle(ch, appl);
    SrvSetResult(ch, SRV_OK);
}

void SrvReadIdentity(CommChannel* ch, CltAppl*)
{
    WireWriter w(ch->pbyReply, ch->ulReplyCap);
    w.u16(SRV_OK).u32(CtrlGetProgramIdentity());
    uint32_t identity = 0;
    uint16_t word = 0;
    if (RtsProcessHook(PH_IDENTITY_WORD, reinterpret_cast<uintptr_t>(&identity)) != 0)
        word = static_cast<uint16_t>(identity);
    w.u16(word);
    ch->ulReplyLen = w.ok() ? static_cast<uint32_t>(w.size()) : 2;
}

void SrvGetTargetInfo(CommChannel* ch, CltAppl*)
{
    RtsLoginReply record = makeLoginRecord(ch, SRV_OK, 0, 0);
    size_t n = UtlPackLoginReply(record, ch->pbyReply, ch->ulReplyCap);

    char key[PSW_KEY_TEXT_MAX + 1] = {};
    uint32_t keyLen = PswPickKey(&ch->byPswKeySlot, key);
    char serial[32] = {};
    CstReadSerialNumber(serial, sizeof serial);
    std::string area = targetTextArea(serial);

    WireWriter w(ch->pbyReply + n, n ? ch->ulReplyCap - n : 0);
    w.u32(TARGET_INFO_BLOCK);
    w.text("NX776C", 18).u8(PswIsLocked()).u8(static_cast<uint8_t>(keyLen + 1)).text(key, 100);
    w.text(serial, 32).u32(static_cast<uint32_t>(area.size()));
    w.bytes(area.data(), area.size()).zeros(TEXT_AREA - area.size());
    if (!n || !w.ok()) {
        SrvSetResult(ch, SRV_TOO_LONG);
        return;
    }
    ch->ulReplyLen = static_cast<uint32_t>(n + w.size());
}

void SrvProcPsw(CommChannel* ch, CltAppl* appl)
{
    if (!appl) {
        RtsLogMessage("[LINE]:%04u [FUN]:%s Warning: pAppl != NULL failed.\n", static_cast<unsigned>(__LINE__),
                      __func__);
        return;
    }
    SrvSetResult(ch, SRV_REFUSED);
    const uint8_t* data = ch->ulRequestLen > 2 ? ch->pbyRequest + 2 : nullptr;
    uint32_t len = ch->ulRequestLen > 2 ? ch->ulRequestLen - 2 : 0;
    uint16_t result;
    if (ch->usService == 0x0805) {
        result = LockController(ch->byPswKeySlot, data, len);
        RtsLogMessage("\n Vp lock Controller! %u \n", result);
    } else {
        result = UnLockController(ch->byPswKeySlot, data, len);
        RtsLogMessage("\n Vp unlock Controller! %u \n", result);
    }
    SrvSetResult(ch, result);
    if (result == 0)
        RtsProcessHook(PH_LOCK_DONE, ch->usService);
}
