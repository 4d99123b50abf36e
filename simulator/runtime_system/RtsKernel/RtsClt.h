// Applications (one per logged-in client of a connection), login, logout,
// the password configuration and the access levels of the services.
#pragma once

#include "SysFile.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

struct CommChannel;

constexpr uint32_t CLT_TYPE_COUNT = 5;
constexpr uint32_t CLT_VARLIST_SIZE = 30720;
constexpr uint32_t CLT_IDLE_MS = 5000;

// Login results.
constexpr uint16_t CLT_LOGIN_OK = 1000;
constexpr uint16_t CLT_LOGIN_REFUSED = 67;
constexpr uint16_t CLT_LOGIN_PASSWORD_MISSING = 73;
constexpr uint16_t CLT_LOGIN_PASSWORD_WRONG = 74;
constexpr uint16_t CLT_LOGIN_BAD_TYPE = 300;

struct CltAppl {
    uint8_t byInUse = 1;
    uint32_t ulApplId = 0;
    uint32_t ulLastActivity = 0;
    uint8_t byLoggedIn = 0;
    uint32_t dwType = 0;
    uint32_t ulLoginMode = 0;
    uint32_t ulAccessLevel = 0;

    // File transfers in progress.
    SYS_FILE hWriteFile = nullptr;
    std::string writePath;
    uint32_t ulWritten = 0;
    uint32_t ulWriteMore = 0;
    SYS_FILE hReadFile = nullptr;
    std::string readPath;
    uint32_t ulReadBlockSize = 0;
    uint32_t ulReadFileSize = 0;
    uint32_t ulRead = 0;

    uint32_t ulApplications = 0;
    uint32_t aulLogins[CLT_TYPE_COUNT] = {};
    std::mutex m;

    // Variable list of the variable services.
    std::vector<uint8_t> varList;
    uint32_t ulVarListLen = 0; // bytes of the definition in varList
    uint8_t byVarListDefined = 0;
    // Result of the file write blocks of the message being collected.
    uint16_t usWriteResult = 0;
    uint8_t byWriteFailed = 0;
};

struct CltLoginRequest {
    uint32_t dwApplicationType = 0;
    uint32_t ulMode = 6;
    bool bHasPassword = false;
    std::string password;
};

void CltInit();
void CltExit();
// Loads the password configuration: the "PWD" digest and "LEVEL" of section
// "PASSWORD" and the super password of hook 47. A password stored in the old
// scrambled form is replaced in the file by its salted digest.
void CltReadPasswordConfig();
bool CltPasswordConfigured();

// The application record of that id on the channel, created when missing.
CltAppl* CltFindAppl(CommChannel* pChannel, uint32_t ulApplId);
uint16_t CltLogin(CltAppl* pAppl, const CltLoginRequest& request);
void CltLogout(CltAppl* pAppl);
// Removes and frees the record when it has no login left.
void CltReleaseIfIdle(CommChannel* pChannel, CltAppl* pAppl);
// End of a connection: every application is logged out and freed.
void CltChannelClosed(CommChannel* pChannel);
// True when an application of the channel is logged in (call it under the
// dispatcher lock: logins change there).
bool CltChannelLoggedIn(CommChannel* pChannel);

// Minimum access level of a service; 0 for services open to every login.
uint32_t CltServiceMinLevel(uint16_t usService);
bool CltCheckAccessRights(uint16_t usService, CltAppl* pAppl);
// The login semaphore guards the channel pool and the login counting.
uint32_t CltLoginSemaphore();

// Stored form of a password: "VPH1", u32 iterations, 16 bytes salt, 32 bytes
// PBKDF2-HMAC-SHA256. Used to write "PWD" (after scrambling) and in tests.
constexpr uint32_t CLT_PWD_RECORD_SIZE = 56;
bool CltMakePasswordRecord(const std::string& password, uint8_t record[CLT_PWD_RECORD_SIZE]);
