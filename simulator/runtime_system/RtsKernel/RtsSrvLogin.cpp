// Services that identify the controller and open a login: check target id,
// login, logout, read identity, target information; and the lock services.
#include "CommChannel.h"
#include "PswMng.h"
#include "RtsClt.h"
#include "RtsCst.h"
#include "RtsCtrl.h"
#include "RtsIoItf.h"
#include "RtsLog.h"
#include "RtsModules.h"
#include "RtsPack.h"
#include "RtsSrv.h"
#include "RtsSrvVar.h"
#include "RtsUtil.h"

#include <ctlproto/ByteIo.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

namespace target = ctlproto::target;
constexpr uint16_t LOGIN_OPTION_FORCE_MODE = 0x0607;
constexpr uint32_t TARGET_INFO_BLOCK = target::kBlockSize;
constexpr uint32_t TEXT_AREA = target::kTextSize;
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
    const uint32_t values[11] = {SrvRequestCapacity(ch), 4990, CLT_VARLIST_SIZE, ctlproto::login::kForceBufferSize,
                                 CtrlGetEntryPointCount(), 250, 0, 0, 0, 1000, 18193};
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
        block = SrvReplyCapacity(ch) - 8;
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
    for (uint32_t slot = 0; slot < IOItfGetDriverCount(); ++slot) {
        char driver[128] = {};
        if (IOItfGetDriverText(slot, driver, sizeof driver - 1))
            appendLine(area, std::string(driver) + "\n");
        else
            RtsLogMessage("SrvGetTargetInfo IOItfGetDrvierVersion err!\n");
    }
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
    const SrvRequest req = SrvGetRequest(ch);
    ctlproto::ByteReader r = req.reader();
    r.seek(2);
    const uint32_t targetId = r.u32();
    if (!r.ok()) {
        SrvSetResult(ch, SRV_REFUSED);
        return;
    }
    // The second value lies at offset 5 and is read only when it is there.
    uint32_t second = 0;
    if (req.ulLength >= 9)
        second = ctlproto::getU32(req.pbyData + 5);
    // An I/O driver may answer for the controller: identity, sub-identity
    // and the third value of the reply; else the customer layer's values.
    uint32_t values[3] = {0, 0, 0};
    if (IOItfCheckTargetId(targetId, values, second) == 0) {
        values[2] = 0;
        CstGetTargetId(&values[0], &values[1]);
    }
    ctlproto::SpanWriter w = SrvGetReply(ch).writer();
    w.u16(SRV_OK).u32(UtlTargetIdAnswer(targetId, values[0], values[1])).u32(values[2]);
    SrvSetReplyLength(ch, static_cast<uint32_t>(w.size()));
}

void SrvLogin(CommChannel* ch, CltAppl* appl)
{
    CltLoginRequest req;
    bool wellFormed = true;
    size_t consumed = 0;
    RtsLoginText text{};
    const SrvRequest request = SrvGetRequest(ch);
    if (request.ulLength >= 2) {
        consumed = UtlUnpackLoginText(request.pbyData, request.ulLength, &text);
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
    const SrvReply out = SrvGetReply(ch);
    size_t n = UtlPackLoginReply(reply, out.pbyData, out.ulCapacity);
    SrvSetReplyLength(ch, static_cast<uint32_t>(n ? n : 2));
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
    ctlproto::ByteReader r = request.reader();
    r.seek(pos);
    const uint16_t count = r.u16();
    for (uint16_t i = 0; i < count && r.ok(); ++i) {
        const uint16_t tag = r.u16();
        const uint16_t zero = r.u16();
        const uint16_t len = r.u16();
        if (!r.ok() || zero != 0 || !r.has(len))
            break;
        if (tag == LOGIN_OPTION_FORCE_MODE && len > 0)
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
    ctlproto::SpanWriter w = SrvGetReply(ch).writer();
    w.u16(SRV_OK).u32(CtrlGetProgramIdentity());
    // The project information that came with the program, when it has one.
    CtrlProjectInfo info;
    if (CtrlGetProjectInfo(&info)) {
        w.u32(info.ulIdentity);
        for (const std::string& text : info.texts)
            w.cstr(text);
    }
    uint32_t identity = 0;
    uint16_t word = 0;
    if (RtsProcessHook(PH_IDENTITY_WORD, reinterpret_cast<uintptr_t>(&identity)) != 0)
        word = static_cast<uint16_t>(identity);
    w.u16(word);
    if (!w.ok()) {
        SrvSetResult(ch, SRV_TOO_LONG);
        return;
    }
    SrvSetReplyLength(ch, static_cast<uint32_t>(w.size()));
}

void SrvGetTargetInfo(CommChannel* ch, CltAppl*)
{
    RtsLoginReply record = makeLoginRecord(ch, SRV_OK, 0, 0);
    const SrvReply out = SrvGetReply(ch);
    size_t n = UtlPackLoginReply(record, out.pbyData, out.ulCapacity);

    char key[PSW_KEY_TEXT_MAX + 1] = {};
    uint32_t keyLen = PswPickKey(&SrvPswKeySlot(ch), key);
    char serial[32] = {};
    CstReadSerialNumber(serial, sizeof serial);
    std::string area = targetTextArea(serial);

    ctlproto::SpanWriter w(out.pbyData + n, n ? out.ulCapacity - n : 0);
    w.u32(TARGET_INFO_BLOCK);
    w.fixedStr("NX776C", target::kModelSize).u8(PswIsLocked()).u8(static_cast<uint8_t>(keyLen + 1));
    w.fixedStr(key, target::kKeyTextSize);
    w.fixedStr(serial, target::kSerialSize).u32(static_cast<uint32_t>(area.size()));
    w.bytes(area.data(), area.size()).zeros(TEXT_AREA - area.size());
    if (!n || !w.ok()) {
        SrvSetResult(ch, SRV_TOO_LONG);
        return;
    }
    SrvSetReplyLength(ch, static_cast<uint32_t>(n + w.size()));
}

void SrvProcPsw(CommChannel* ch, CltAppl* appl)
{
    if (!appl) {
        RtsLogMessage("[LINE]:%04u [FUN]:%s Warning: pAppl != NULL failed.\n", static_cast<unsigned>(__LINE__),
                      __func__);
        return;
    }
    SrvSetResult(ch, SRV_REFUSED);
    const SrvRequest req = SrvGetRequest(ch);
    const uint8_t* data = req.ulLength > 2 ? req.pbyData + 2 : nullptr;
    uint32_t len = req.ulLength > 2 ? req.ulLength - 2 : 0;
    uint16_t result;
    if (req.usService == ctlproto::service::Lock) {
        result = LockController(SrvPswKeySlot(ch), data, len);
        RtsLogMessage("\n Vp lock Controller! %u \n", result);
    } else {
        result = UnLockController(SrvPswKeySlot(ch), data, len);
        RtsLogMessage("\n Vp unlock Controller! %u \n", result);
    }
    SrvSetResult(ch, result);
    if (result == 0)
        RtsProcessHook(PH_LOCK_DONE, req.usService);
}
