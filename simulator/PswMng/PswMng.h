// Controller lock. A client locks the controller with a lock code of 6 to 16
// characters, encrypted character by character with the public key text
// that the target-information reply of its connection handed out. The lock
// record "psw.ini" keeps its framing and CRC but stores no code: only a
// random salt and a PBKDF2 digest of it.
#pragma once

#include <cstdint>

constexpr uint32_t PSW_KEY_SLOTS = 10;
constexpr uint32_t PSW_KEY_TEXT_MAX = 14;   // key texts: "<exponent> <modulus>"
constexpr uint32_t PSW_CODE_MIN = 6;
constexpr uint32_t PSW_CODE_MAX = 16;
constexpr uint32_t PSW_SALT_LEN = 8;
constexpr uint32_t PSW_DIGEST_LEN = 8;
constexpr uint32_t PSW_PBKDF2_ITERATIONS = 10000;

// Results of lock and unlock.
enum PswResult : uint16_t {
    PSW_OK = 0,
    PSW_ALREADY_LOCKED = 22,
    PSW_NOT_LOCKED = 23,
    PSW_DECRYPT_FAILED = 24,
    PSW_BAD_LENGTH = 25,
    PSW_WRITE_FAILED = 26,
    PSW_WRONG_CODE = 27,
    PSW_MISSING_DATA = 40,
};

// Record of "psw.ini": u32 CRC, u32 length (16), salt, digest.
struct PswRecord {
    uint32_t uiCrc;
    uint32_t uiPswLen;
    uint8_t abyData[PSW_SALT_LEN + PSW_DIGEST_LEN];
};

struct PswCode {
    char szCode[64];
    uint32_t ulLength;
};

// Chooses a key slot at random (seeded with the time in seconds), stores it
// in *pbySlot and copies its public key text (buffer of 15 bytes).
uint32_t PswPickKey(uint8_t* pbySlot, char* pszBuffer);
uint32_t PswGetPrivateKey(uint8_t bySlot, char* pszBuffer);

// 1 locked, 0 unlocked; the lock record is read at the first question.
uint8_t PswIsLocked();
// Lock data: u32 word (non-zero), then the cipher text up to a zero byte.
uint16_t LockController(uint8_t bySlot, const uint8_t* pData, uint32_t ulLength);
uint16_t UnLockController(uint8_t bySlot, const uint8_t* pData, uint32_t ulLength);

uint8_t PswDecode(uint8_t bySlot, const uint8_t* pData, uint32_t ulLength, PswCode* pCode);
uint8_t PswCheck(uint8_t bySlot, const uint8_t* pData, uint32_t ulLength);
uint8_t SaveLocalPsw(PswRecord* pRecord);
uint8_t GetLocalPsw(PswRecord* pRecord);
uint8_t CheckLocalPswCRC(const PswRecord* pRecord);

// Forgets the lock state and the unlock throttle (a new start of the runtime).
void PswResetState();
