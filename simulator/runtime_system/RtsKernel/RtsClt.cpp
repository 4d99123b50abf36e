#include "RtsClt.h"

#include "CommChannel.h"
#include "RtsCfg.h"
#include "RtsCtrl.h"
#include "RtsLog.h"
#include "SysOs.h"

#include <ctlproto/ByteIo.h>

#include <algorithm>
#include <cstring>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace {

constexpr uint32_t PWD_ITERATIONS = 10000;
const uint8_t PWD_MAGIC[4] = {'V', 'P', 'H', '1'};

// A password kept only as salt and digest.
struct PasswordDigest {
    bool configured = false;
    uint32_t iterations = PWD_ITERATIONS;
    uint8_t salt[16] = {};
    uint8_t digest[32] = {};
};

struct CltState {
    PasswordDigest password;
    PasswordDigest super;
    int32_t level = 0;
    uint32_t type4Activity = 0;
    uint32_t loginSem = SYS_INVALID_HANDLE;
};

CltState& state()
{
    static CltState* s = new CltState();
    return *s;
}

bool derive(const std::string& text, const uint8_t* salt, uint32_t iterations, uint8_t out[32])
{
    return PKCS5_PBKDF2_HMAC(text.data(), static_cast<int>(text.size()), salt, 16, static_cast<int>(iterations),
                             EVP_sha256(), 32, out) == 1;
}

bool makeDigest(const std::string& text, PasswordDigest& d)
{
    d.iterations = PWD_ITERATIONS;
    if (RAND_bytes(d.salt, sizeof d.salt) != 1 || !derive(text, d.salt, d.iterations, d.digest))
        return false;
    d.configured = true;
    return true;
}

bool matches(const PasswordDigest& d, const std::string& text)
{
    if (!d.configured)
        return false;
    uint8_t got[32];
    bool ok = derive(text, d.salt, d.iterations, got) && CRYPTO_memcmp(got, d.digest, sizeof got) == 0;
    OPENSSL_cleanse(got, sizeof got);
    return ok;
}

void encodeRecord(const PasswordDigest& d, uint8_t record[CLT_PWD_RECORD_SIZE])
{
    std::memcpy(record, PWD_MAGIC, 4);
    ctlproto::putU32(record + 4, d.iterations);
    std::memcpy(record + 8, d.salt, 16);
    std::memcpy(record + 24, d.digest, 32);
}

bool decodeRecord(const uint8_t* data, uint32_t len, PasswordDigest& d)
{
    if (len != CLT_PWD_RECORD_SIZE || std::memcmp(data, PWD_MAGIC, 4) != 0)
        return false;
    d.iterations = ctlproto::getU32(data + 4);
    if (d.iterations == 0 || d.iterations > 10000000)
        return false;
    std::memcpy(d.salt, data + 8, 16);
    std::memcpy(d.digest, data + 24, 32);
    d.configured = true;
    return true;
}

// Applications of other channels and this one, visited under the pool lock.
template <class Fn>
void forEachAppl(Fn fn)
{
    CommChannelForEach([&](CommChannel* ch) {
        std::lock_guard<std::mutex> lock(ch->applMutex);
        for (CltAppl* a : ch->appls)
            fn(ch, a);
    });
}

// Idle for more than 5 s with a login left: logged out by the next
// accepted login.
bool isIdle(const CltAppl* a, uint32_t now)
{
    return a->ulApplications > 0 && now - a->ulLastActivity > CLT_IDLE_MS;
}

// Another record that keeps its login through the login at `now`.
bool liveOther(const CltAppl* self, const CltAppl* a, uint32_t now)
{
    return a != self && a->byLoggedIn && !isIdle(a, now);
}

bool anyOtherLevelAbove1(const CltAppl* self, uint32_t now)
{
    bool found = false;
    forEachAppl([&](CommChannel*, CltAppl* a) {
        if (liveOther(self, a, now) && a->ulAccessLevel > 1)
            found = true;
    });
    return found;
}

bool anyOtherType4(const CltAppl* self, uint32_t now)
{
    bool found = false;
    forEachAppl([&](CommChannel*, CltAppl* a) {
        if (liveOther(self, a, now) && a->dwType == 4)
            found = true;
    });
    return found;
}

void freeAppl(CltAppl* a)
{
    if (a->hReadFile)
        SysFileClose(a->hReadFile);
    if (a->hWriteFile)
        SysFileClose(a->hWriteFile);
    delete a;
}

// Logs out applications idle for more than 5 s; those of other records
// without a login left are removed from their channel.
void expireIdle(CltAppl* caller, uint32_t now)
{
    std::vector<std::pair<CommChannel*, CltAppl*>> idle;
    forEachAppl([&](CommChannel* ch, CltAppl* a) {
        if (isIdle(a, now))
            idle.emplace_back(ch, a);
    });
    for (auto& [ch, a] : idle) {
        CltLogout(a);
        if (a != caller)
            CltReleaseIfIdle(ch, a);
    }
}

// With a password configured every login that would grant more than
// reading must present it.
bool passwordRequired(const CltAppl* a, const CltLoginRequest& req)
{
    const CltState& s = state();
    if (!s.password.configured)
        return false;
    if (s.level == 1)
        return true;
    uint32_t type = req.dwApplicationType;
    return (type >= 1 && type <= 4) || (a->ulApplications > 0 && req.ulMode > 1);
}

// Level of a first login of that type and mode.
uint32_t firstLoginLevel(const CltAppl* a, const CltLoginRequest& req, uint32_t now)
{
    switch (req.dwApplicationType) {
    case 1:
    case 2:
        return 2;
    case 3:
        return 5;
    case 4:
        if (req.ulMode == 1)
            return 1;
        if (!anyOtherLevelAbove1(a, now) && !anyOtherType4(a, now))
            return 6;
        return anyOtherLevelAbove1(a, now) ? 1 : 2;
    default:
        return 0;
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Access levels of the services, in one place: services not listed need a
// login only. Read services need 1, writing and forcing variables and the
// warm and cold resets 2, everything that changes the program, its files or
// the controller 3.
namespace {

struct AccessEntry {
    uint16_t first;
    uint16_t last;
    uint8_t level;
};

const AccessEntry ACCESS_TABLE[] = {
    {0x0050, 0x0050, 1}, {0x0201, 0x0201, 1}, {0x0301, 0x0301, 1}, {0x0309, 0x030A, 1},
    {0x0310, 0x0310, 1}, {0x0401, 0x0402, 1}, {0x0404, 0x0404, 1}, {0x0414, 0x0414, 1},
    {0x0403, 0x0403, 2}, {0x0405, 0x0406, 2}, {0x040A, 0x040C, 2},
    // breakpoints, stepping, debug mode
    {0x040E, 0x0413, 2}, {0x0415, 0x0418, 2},
    // program download and its parts, download done
    {0x0202, 0x0209, 3},
    // file delete, write, transfer done, boot-file check
    {0x0303, 0x0308, 3},
    // start, stop, suspend
    {0x0407, 0x0409, 3},
    // clear controller, lock, unlock, clock, 0x0808
    {0x0801, 0x0801, 3}, {0x0805, 0x0806, 3}, {0x0808, 0x0808, 3}, {0x080B, 0x080B, 3},
    // controller status clearing and firmware upgrade
    {0xFF02, 0xFF02, 3}, {0xFF07, 0xFF08, 3},
    // cycle stepping of a stopped program
    {0xFF10, 0xFF10, 2},
};

} // namespace

uint32_t CltServiceMinLevel(uint16_t usService)
{
    for (const AccessEntry& e : ACCESS_TABLE) {
        if (usService >= e.first && usService <= e.last)
            return e.level;
    }
    return 0;
}

bool CltCheckAccessRights(uint16_t usService, CltAppl* pAppl)
{
    if (!pAppl)
        return false;
    if (usService == 0x0402 && pAppl->dwType == 4)
        state().type4Activity = SysTimeGetMs();
    return pAppl->ulAccessLevel >= CltServiceMinLevel(usService);
}

// ---------------------------------------------------------------------------

void CltInit()
{
    CltState& s = state();
    if (s.loginSem == SYS_INVALID_HANDLE)
        s.loginSem = SysSemCreate();
    s.type4Activity = 0;
    CltReadPasswordConfig();
}

void CltExit()
{
    CltState& s = state();
    s.password = PasswordDigest();
    s.super = PasswordDigest();
    s.level = 0;
    if (s.loginSem != SYS_INVALID_HANDLE) {
        SysSemDelete(s.loginSem);
        s.loginSem = SYS_INVALID_HANDLE;
    }
}

uint32_t CltLoginSemaphore()
{
    return state().loginSem;
}

bool CltMakePasswordRecord(const std::string& password, uint8_t record[CLT_PWD_RECORD_SIZE])
{
    PasswordDigest d;
    if (!makeDigest(password, d))
        return false;
    encodeRecord(d, record);
    return true;
}

void CltReadPasswordConfig()
{
    CltState& s = state();
    s.password = PasswordDigest();
    s.super = PasswordDigest();
    s.level = 0;

    uint32_t len = 0;
    if (RtsGetConfigData("PASSWORD", "PWD", nullptr, &len) && len >= 4 && len <= 4096) {
        std::vector<uint8_t> stored(len);
        uint32_t got = len;
        if (RtsGetConfigData("PASSWORD", "PWD", stored.data(), &got)) {
            uint32_t n = CfgUnscramble(stored.data(), got, nullptr);
            std::vector<uint8_t> clear(n);
            CfgUnscramble(stored.data(), got, clear.data());
            if (!decodeRecord(clear.data(), n, s.password)) {
                // Old form: the scrambled password itself. Keep only its digest,
                // in memory and in the file.
                std::string text(reinterpret_cast<const char*>(clear.data()),
                                 strnlen(reinterpret_cast<const char*>(clear.data()), n));
                if (makeDigest(text, s.password)) {
                    uint8_t record[CLT_PWD_RECORD_SIZE];
                    encodeRecord(s.password, record);
                    std::vector<uint8_t> scrambled = CfgScramble(record, sizeof record);
                    if (RtsSetConfigData("PASSWORD", "PWD", scrambled.data(),
                                         static_cast<uint32_t>(scrambled.size())))
                        RtsLogMessage("SRV: password setting replaced by its salted digest\n");
                    else
                        RtsLogMessage("SRV: password setting could not be rewritten as a digest\n");
                }
                OPENSSL_cleanse(&text[0], text.size());
            }
            OPENSSL_cleanse(clear.data(), clear.size());
        }
        int32_t level = 0;
        RtsGetConfigInt("PASSWORD", "LEVEL", &level);
        s.level = level;
    }

    char super[64] = {};
    RtsProcessHook(PH_SUPER_PASSWORD, reinterpret_cast<uintptr_t>(super));
    super[sizeof super - 1] = '\0';
    if (super[0])
        makeDigest(super, s.super);
    OPENSSL_cleanse(super, sizeof super);
}

bool CltPasswordConfigured()
{
    return state().password.configured;
}

CltAppl* CltFindAppl(CommChannel* pChannel, uint32_t ulApplId)
{
    std::lock_guard<std::mutex> lock(pChannel->applMutex);
    for (CltAppl* a : pChannel->appls) {
        if (a->ulApplId == ulApplId)
            return a;
    }
    auto* a = new CltAppl();
    a->ulApplId = ulApplId;
    a->ulLastActivity = SysTimeGetMs();
    pChannel->appls.push_back(a);
    return a;
}

void CltReleaseIfIdle(CommChannel* pChannel, CltAppl* pAppl)
{
    if (pAppl->ulApplications > 0)
        return;
    {
        std::lock_guard<std::mutex> lock(pChannel->applMutex);
        auto it = std::find(pChannel->appls.begin(), pChannel->appls.end(), pAppl);
        if (it == pChannel->appls.end())
            return;
        pChannel->appls.erase(it);
    }
    freeAppl(pAppl);
}

void CltChannelClosed(CommChannel* pChannel)
{
    std::vector<CltAppl*> appls;
    {
        std::lock_guard<std::mutex> lock(pChannel->applMutex);
        appls.swap(pChannel->appls);
    }
    for (CltAppl* a : appls) {
        while (a->ulApplications > 0)
            CltLogout(a);
        freeAppl(a);
    }
}

bool CltChannelLoggedIn(CommChannel* pChannel)
{
    std::lock_guard<std::mutex> lock(pChannel->applMutex);
    for (const CltAppl* a : pChannel->appls) {
        if (a->byLoggedIn)
            return true;
    }
    return false;
}

void CltLogout(CltAppl* pAppl)
{
    if (!pAppl)
        return;
    std::lock_guard<std::mutex> lock(pAppl->m);
    if (pAppl->ulApplications == 0)
        return;
    if (pAppl->dwType == 4) {
        RtsProcessHook(PH_TYPE4_LOGOUT, 0);
        state().type4Activity = 0;
    }
    --pAppl->ulApplications;
    if (pAppl->dwType < CLT_TYPE_COUNT && pAppl->aulLogins[pAppl->dwType] > 0)
        --pAppl->aulLogins[pAppl->dwType];
    if (pAppl->ulApplications == 0) {
        pAppl->byLoggedIn = 0;
        pAppl->ulAccessLevel = 0;
    }
    if (pAppl->hReadFile) {
        SysFileClose(pAppl->hReadFile);
        pAppl->hReadFile = nullptr;
    }
    if (pAppl->hWriteFile) {
        // A half-written file is not kept.
        SysFileClose(pAppl->hWriteFile);
        pAppl->hWriteFile = nullptr;
        if (!pAppl->writePath.empty())
            SysFileDelete(pAppl->writePath.c_str());
    }
    RtsLogMessage("SRV: Application logged out\n");
}

uint16_t CltLogin(CltAppl* pAppl, const CltLoginRequest& req)
{
    CltState& s = state();
    RtsLogMessage("SRV: Login: pAppl=0x%lx, pAppl->ulApplId=%ld\n",
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(pAppl)), static_cast<long>(pAppl->ulApplId));
    RtsLogMessage("pAppl->dwType=%ld pAppl->ulApplications:%ld plt->dwApplicationType:%ld\n",
                  static_cast<long>(pAppl->dwType), static_cast<long>(pAppl->ulApplications),
                  static_cast<long>(req.dwApplicationType));
    uint32_t now = SysTimeGetMs();

    // Other idle applications are logged out only by a login that is
    // accepted (below): a refused one, from anybody who reaches the port,
    // must not end their sessions or delete their write transfers. The
    // checks already see them as gone; the caller's own idle login ends now.
    if (isIdle(pAppl, now))
        CltLogout(pAppl);
    if (pAppl->ulApplications > 0 && req.dwApplicationType > 3 && s.type4Activity != 0 &&
        now - s.type4Activity > CLT_IDLE_MS) {
        CltLogout(pAppl);
        s.type4Activity = 0;
    }

    if (passwordRequired(pAppl, req)) {
        if (!req.bHasPassword || req.password.empty()) {
            CltLogout(pAppl);
            return CLT_LOGIN_PASSWORD_MISSING;
        }
        if (!matches(s.password, req.password) && !matches(s.super, req.password)) {
            CltLogout(pAppl);
            return CLT_LOGIN_PASSWORD_WRONG;
        }
    }

    if (req.dwApplicationType >= CLT_TYPE_COUNT)
        return CLT_LOGIN_BAD_TYPE;

    // The new type and level are worked out first and kept only when the
    // login is accepted, so that a refused login changes no rights.
    uint32_t type = req.dwApplicationType;
    uint32_t level;
    bool hadLogins = pAppl->ulApplications > 0;
    if (hadLogins) {
        if (type == 4 && anyOtherLevelAbove1(pAppl, now)) {
            CltLogout(pAppl);
            return CLT_LOGIN_REFUSED;
        }
        level = type == 4 ? 6 : pAppl->ulAccessLevel;
        uint32_t mode = std::min<uint32_t>(req.ulMode, 6);
        if (mode > level)
            level = mode;
    } else {
        level = firstLoginLevel(pAppl, req, now);
        if (level == 0)
            return CLT_LOGIN_REFUSED;
    }

    expireIdle(pAppl, now);

    {
        std::lock_guard<std::mutex> lock(pAppl->m);
        if (hadLogins && type != pAppl->dwType && pAppl->dwType < CLT_TYPE_COUNT &&
            pAppl->aulLogins[pAppl->dwType] > 0)
            --pAppl->aulLogins[pAppl->dwType];
        pAppl->dwType = type;
        pAppl->ulAccessLevel = level;
        if (pAppl->varList.empty())
            pAppl->varList.assign(CLT_VARLIST_SIZE, 0);
    }
    if (type == 4)
        s.type4Activity = now;

    SysSemEnter(s.loginSem);
    pAppl->byLoggedIn = 1;
    ++pAppl->aulLogins[type];
    ++pAppl->ulApplications;
    SysSemLeave(s.loginSem);
    RtsLogMessage("SRV: Application logged in\n");
    return CLT_LOGIN_OK;
}
