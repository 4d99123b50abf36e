#include "PswMng.h"

#include "RtsCtrl.h"
#include "RtsLog.h"
#include "RtsUtil.h"
#include "SysFile.h"
#include "SysOs.h"

#include <ctlproto/ByteIo.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include <openssl/bn.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace {

const char* const PSW_FILE = "ffx0\\runtimesystem\\psw.ini";

// Default key pairs, slot by slot: public "e n" and private "d n". A key
// pair may be replaced in the configuration file (section "PSWKEY", keys
// "PUB<slot>" and "PRV<slot>").
const char* const DEFAULT_KEYS[PSW_KEY_SLOTS][2] = {
    {"54247 801719", "219463 801719"}, {"29639 494449", "6287 494449"},   {"58341 531313", "168445 531313"},
    {"40357 178723", "77293 178723"},  {"49249 374183", "343009 374183"}, {"21035 698167", "553091 698167"},
    {"14065 175871", "21865 175871"},  {"10435 260033", "94891 260033"},  {"62507 639077", "394883 639077"},
    {"38563 290753", "90379 290753"},
};

// Wrong unlock codes in a row wait 0.5 s, 1 s, 2 s ... (at most 30 s) before
// the next code is even tried.
constexpr uint32_t THROTTLE_BASE_MS = 500;
constexpr uint32_t THROTTLE_MAX_MS = 30000;

struct PswState {
    std::mutex m;
    uint8_t lockState = 255; // not yet read
    uint32_t failures = 0;
    uint32_t notBefore = 0;
};

PswState& state()
{
    static PswState* s = new PswState();
    return *s;
}

// Key text of a slot: the configured pair when both halves are set.
std::string keyText(uint8_t slot, bool priv)
{
    if (slot >= PSW_KEY_SLOTS)
        slot = 0;
    char pub[32] = {}, prv[32] = {};
    char keyPub[8], keyPrv[8];
    std::snprintf(keyPub, sizeof keyPub, "PUB%u", slot);
    std::snprintf(keyPrv, sizeof keyPrv, "PRV%u", slot);
    if (RtsGetConfigString("PSWKEY", keyPub, pub, sizeof pub) && RtsGetConfigString("PSWKEY", keyPrv, prv, sizeof prv) &&
        pub[0] && prv[0])
        return std::string(priv ? prv : pub).substr(0, PSW_KEY_TEXT_MAX);
    return DEFAULT_KEYS[slot][priv ? 1 : 0];
}

uint32_t copyKey(const std::string& text, char* out)
{
    if (!out)
        return 0;
    size_t n = strnlen(text.c_str(), PSW_KEY_TEXT_MAX);
    std::memcpy(out, text.c_str(), n);
    out[n] = '\0';
    return static_cast<uint32_t>(n);
}

struct BnFree {
    void operator()(BIGNUM* b) const { BN_clear_free(b); }
};
using Bn = std::unique_ptr<BIGNUM, BnFree>;

Bn decimal(const std::string& digits)
{
    BIGNUM* b = nullptr;
    if (digits.empty() || BN_dec2bn(&b, digits.c_str()) != static_cast<int>(digits.size()))
        return Bn();
    return Bn(b);
}

// "d n": exponent before the blank, modulus after it.
bool PswParseKey(const std::string& text, Bn& exponent, Bn& modulus)
{
    size_t blank = text.find(' ');
    if (blank == std::string::npos)
        return false;
    exponent = decimal(text.substr(0, blank));
    modulus = decimal(text.substr(blank + 1));
    return exponent && modulus && !BN_is_zero(modulus.get());
}

struct CipherBlock {
    char sign;
    std::string digits; // most significant first
};

// Blocks of sign, two digits k, k digits least significant first. An
// incomplete last block is ignored; a malformed one fails the whole text.
bool BigNumParseList(const char* text, size_t len, std::vector<CipherBlock>& out)
{
    size_t i = 0;
    while (i + 3 <= len) {
        char sign = text[i];
        if (!std::isdigit(static_cast<unsigned char>(text[i + 1])) ||
            !std::isdigit(static_cast<unsigned char>(text[i + 2])))
            return false;
        size_t k = static_cast<size_t>((text[i + 1] - '0') * 10 + (text[i + 2] - '0'));
        if (k == 0 || k > 18)
            return false;
        if (i + 3 + k > len)
            break;
        std::string digits;
        for (size_t d = 0; d < k; ++d) {
            char c = text[i + 3 + k - 1 - d];
            if (!std::isdigit(static_cast<unsigned char>(c)))
                return false;
            digits += c;
        }
        out.push_back(CipherBlock{sign, digits});
        i += 3 + k;
    }
    return true;
}

bool PswRsaDecrypt(const std::string& key, const char* cipher, size_t len, PswCode* code)
{
    Bn d, n;
    if (!PswParseKey(key, d, n))
        return false;
    std::vector<CipherBlock> blocks;
    if (!BigNumParseList(cipher, len, blocks))
        return false;
    std::unique_ptr<BN_CTX, decltype(&BN_CTX_free)> ctx(BN_CTX_new(), BN_CTX_free);
    Bn m(BN_new());
    if (!ctx || !m)
        return false;
    size_t out = 0;
    for (const CipherBlock& b : blocks) {
        if (out + 1 >= sizeof code->szCode)
            break;
        Bn c = decimal(b.digits);
        if (!c || !BN_mod_exp(m.get(), c.get(), d.get(), n.get(), ctx.get()))
            return false;
        BN_ULONG low = BN_mod_word(m.get(), 1000);
        if (low == static_cast<BN_ULONG>(-1))
            return false;
        long value = static_cast<long>(low);
        if (b.sign == '0')
            value = -value;
        code->szCode[out++] = static_cast<char>(static_cast<uint8_t>(value));
    }
    code->szCode[out] = '\0';
    code->ulLength = static_cast<uint32_t>(std::strlen(code->szCode));
    return true;
}

bool deriveDigest(const PswCode& code, const uint8_t* salt, uint8_t out[PSW_DIGEST_LEN])
{
    return PKCS5_PBKDF2_HMAC(code.szCode, static_cast<int>(code.ulLength), salt, PSW_SALT_LEN,
                             PSW_PBKDF2_ITERATIONS, EVP_sha256(), PSW_DIGEST_LEN, out) == 1;
}

void encodeRecord(const PswRecord& r, uint8_t out[8 + PSW_SALT_LEN + PSW_DIGEST_LEN])
{
    ctlproto::putU32(out, r.uiCrc);
    ctlproto::putU32(out + 4, r.uiPswLen);
    std::memcpy(out + 8, r.abyData, sizeof r.abyData);
}

uint32_t recordCrc(const PswRecord& r)
{
    PswRecord copy = r;
    copy.uiCrc = 0;
    uint8_t raw[8 + sizeof copy.abyData];
    encodeRecord(copy, raw);
    uint32_t len = 8 + (copy.uiPswLen <= sizeof copy.abyData ? copy.uiPswLen : 0);
    // The state left by 24 zero bytes, continued over the record.
    return UtlCrc32(UtlCrc32Seed(), raw, len);
}

// Lock data: the u32 word and the cipher text behind it.
bool splitLockData(const uint8_t* data, uint32_t len, uint32_t* word, const char** cipher, size_t* cipherLen)
{
    if (!data || len < 4)
        return false;
    *word = ctlproto::getU32(data);
    *cipher = reinterpret_cast<const char*>(data + 4);
    *cipherLen = strnlen(*cipher, len - 4);
    return true;
}

} // namespace

uint32_t PswPickKey(uint8_t* pbySlot, char* pszBuffer)
{
    std::minstd_rand gen(static_cast<uint32_t>(std::time(nullptr)));
    uint8_t slot = static_cast<uint8_t>(gen() % PSW_KEY_SLOTS);
    if (pbySlot)
        *pbySlot = slot;
    return copyKey(keyText(slot, false), pszBuffer);
}

uint32_t PswGetPrivateKey(uint8_t bySlot, char* pszBuffer)
{
    return copyKey(keyText(bySlot, true), pszBuffer);
}

uint8_t PswDecode(uint8_t bySlot, const uint8_t* pData, uint32_t ulLength, PswCode* pCode)
{
    char key[PSW_KEY_TEXT_MAX + 1];
    if (!pCode || PswGetPrivateKey(bySlot, key) == 0)
        return 255;
    uint32_t word;
    const char* cipher;
    size_t cipherLen;
    std::memset(pCode, 0, sizeof *pCode);
    if (!splitLockData(pData, ulLength, &word, &cipher, &cipherLen))
        return 255;
    return PswRsaDecrypt(key, cipher, cipherLen, pCode) ? 1 : 255;
}

uint8_t CheckLocalPswCRC(const PswRecord* pRecord)
{
    if (pRecord->uiPswLen == 0) {
        RTS_CHECK_WARN((pPswSaveData->DataHeader.uiPswLen > 0U));
        return 255;
    }
    uint32_t crc = recordCrc(*pRecord);
    if (crc != pRecord->uiCrc) {
        RtsLogMessage("OldCRC:%lu, CalcCRC:%lu", static_cast<unsigned long>(pRecord->uiCrc),
                      static_cast<unsigned long>(crc));
        return 255;
    }
    return 1;
}

uint8_t SaveLocalPsw(PswRecord* pRecord)
{
    pRecord->uiCrc = 0;
    pRecord->uiCrc = recordCrc(*pRecord);
    RtsLogMessage("SaveCRC:%lu", static_cast<unsigned long>(pRecord->uiCrc));
    uint8_t raw[8 + sizeof pRecord->abyData];
    encodeRecord(*pRecord, raw);
    uint32_t len = 8 + pRecord->uiPswLen;
    SYS_FILE f = SysFileOpen(PSW_FILE, "w");
    if (!f)
        return 255;
    uint32_t written = SysFileWrite(f, raw, len);
    SysFileClose(f);
    RtsLogMessage("SaveLocalPsw:%lu \n", static_cast<unsigned long>(written));
    return written == len ? 1 : 255;
}

uint8_t GetLocalPsw(PswRecord* pRecord)
{
    uint32_t size = 0;
    if (!SysFileStat(PSW_FILE, &size) || size == 0)
        return 255;
    uint8_t raw[sizeof(PswRecord)];
    if (size > sizeof raw)
        return 255;
    SYS_FILE f = SysFileOpen(PSW_FILE, "rb");
    if (!f) {
        RtsLogMessage("ExpectReadLen:%lu, FileSize:%lu", static_cast<unsigned long>(sizeof raw),
                      static_cast<unsigned long>(size));
        return 255;
    }
    uint32_t got = SysFileRead(f, raw, size);
    SysFileClose(f);
    if (got < 8)
        return 255;
    pRecord->uiCrc = ctlproto::getU32(raw);
    pRecord->uiPswLen = ctlproto::getU32(raw + 4);
    // Only the salted form is a valid record.
    if (pRecord->uiPswLen != sizeof pRecord->abyData || got != 8 + pRecord->uiPswLen)
        return 255;
    std::memcpy(pRecord->abyData, raw + 8, sizeof pRecord->abyData);
    return CheckLocalPswCRC(pRecord);
}

uint8_t PswIsLocked()
{
    PswState& s = state();
    std::lock_guard<std::mutex> lock(s.m);
    if (s.lockState == 255) {
        PswRecord r{};
        s.lockState = GetLocalPsw(&r) == 1 ? 1 : 0;
    }
    return s.lockState;
}

uint8_t PswCheck(uint8_t bySlot, const uint8_t* pData, uint32_t ulLength)
{
    uint32_t word;
    const char* cipher;
    size_t cipherLen;
    if (!splitLockData(pData, ulLength, &word, &cipher, &cipherLen) || word == 0)
        return 255;
    PswCode code;
    PswRecord stored{};
    if (PswDecode(bySlot, pData, ulLength, &code) != 1 || GetLocalPsw(&stored) != 1)
        return 255;
    uint8_t digest[PSW_DIGEST_LEN];
    bool ok = deriveDigest(code, stored.abyData, digest) &&
              CRYPTO_memcmp(digest, stored.abyData + PSW_SALT_LEN, PSW_DIGEST_LEN) == 0;
    OPENSSL_cleanse(&code, sizeof code);
    return ok ? 1 : 255;
}

uint16_t LockController(uint8_t bySlot, const uint8_t* pData, uint32_t ulLength)
{
    if (PswIsLocked() == 1)
        return PSW_ALREADY_LOCKED;
    // Without data there is nothing to decrypt.
    PswCode code;
    if (!pData || ulLength < 4 || PswDecode(bySlot, pData, ulLength, &code) != 1)
        return PSW_DECRYPT_FAILED;
    if (code.ulLength < PSW_CODE_MIN || code.ulLength > PSW_CODE_MAX) {
        OPENSSL_cleanse(&code, sizeof code);
        return PSW_BAD_LENGTH;
    }
    PswRecord r{};
    r.uiPswLen = PSW_SALT_LEN + PSW_DIGEST_LEN;
    bool ok = RAND_bytes(r.abyData, PSW_SALT_LEN) == 1 && deriveDigest(code, r.abyData, r.abyData + PSW_SALT_LEN);
    OPENSSL_cleanse(&code, sizeof code);
    if (!ok || SaveLocalPsw(&r) != 1)
        return PSW_WRITE_FAILED;
    std::lock_guard<std::mutex> lock(state().m);
    state().lockState = 1;
    return PSW_OK;
}

uint16_t UnLockController(uint8_t bySlot, const uint8_t* pData, uint32_t ulLength)
{
    if (!pData || ulLength < 4) {
        RTS_CHECK_WARN((pPswData != NULL));
        return PSW_MISSING_DATA;
    }
    if (PswIsLocked() != 1)
        return PSW_NOT_LOCKED;
    PswState& s = state();
    uint32_t now = SysTimeGetMs();
    {
        std::lock_guard<std::mutex> lock(s.m);
        if (s.failures > 0 && static_cast<int32_t>(s.notBefore - now) > 0) {
            RtsLogMessage("UnLockController: wrong codes before, next try in %lu ms\n",
                          static_cast<unsigned long>(s.notBefore - now));
            return PSW_WRONG_CODE;
        }
    }
    if (PswCheck(bySlot, pData, ulLength) != 1) {
        std::lock_guard<std::mutex> lock(s.m);
        uint32_t shift = s.failures < 6 ? s.failures : 6;
        uint32_t wait = THROTTLE_BASE_MS << shift;
        s.notBefore = now + (wait < THROTTLE_MAX_MS ? wait : THROTTLE_MAX_MS);
        ++s.failures;
        return PSW_WRONG_CODE;
    }
    SysFileDelete(PSW_FILE);
    {
        std::lock_guard<std::mutex> lock(s.m);
        s.lockState = 0;
        s.failures = 0;
    }
    RtsLogMessage("UnLockController \n");
    return PSW_OK;
}

void PswResetState()
{
    std::lock_guard<std::mutex> lock(state().m);
    state().lockState = 255;
    state().failures = 0;
    state().notBefore = 0;
}
