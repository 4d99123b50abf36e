// Customer layer: adapts the generic kernel to the controller model that the
// simulator presents (NX776C). It answers the settings hook, fills the
// settings record, lays out the controller directories and supplies the
// identity texts.
#pragma once

#include "RtsCtrl.h"

#include <cstdint>
#include <functional>
#include <string>

struct CltAppl;

constexpr uint32_t CST_TARGET_ID = 50;
constexpr uint32_t CST_TARGET_SUBID = 0;

// Directory kinds of CstMakePath.
enum CstDirKind : uint32_t {
    CST_DIR_DDR = 1,
    CST_DIR_CUSTOM = 2,
    CST_DIR_CUSTOM2 = 3,
    CST_DIR_KERNEL_LOG = 4,
    CST_DIR_USER = 5,
    CST_DIR_TERVALIS = 12,
    CST_DIR_CUSTOM3 = 13,
    CST_DIR_RUNTIMESYSTEM = 14,
    CST_DIR_KERNEL = 15,
};

// Elements of the system area that the customer layer reads.
constexpr uint32_t CST_ELEM_KEY_SWITCH = 1027;
constexpr uint32_t CST_ELEM_POWER_ON = 1193;

struct CstSerialPortCfg {
    uint8_t byOn;
    uint32_t ulBaudRate;
    uint8_t bySetting1;
    uint8_t bySetting2;
    uint32_t ulRxCapacity;
    uint32_t ulTxCapacity;
    uint32_t ulPeriodMs;
};

int CstInit(RtsCustomSettings* pSettings);
// First answer to a task exception: stops the program without ending the
// task threads; 2 when stopped, 1 while a task is still inside its cycle.
uint32_t CstExceptionHandler(uint32_t ulTaskHandle, uint32_t ulException);

// Another controller model answers some hooks and exceptions otherwise; the
// kernel must cope with every answer. These replace an answer of this layer
// (tests use them); CstClearAnswers goes back to the model's own answers.
void CstSetHookAnswer(uint32_t ulHook, uint32_t ulAnswer);
void CstSetExceptionAnswer(std::function<uint32_t(uint32_t ulTaskHandle, uint32_t ulException)> answer);
void CstClearAnswers();
int RtsCstInit();
uint32_t CstProcessHook(uint32_t ulHook, uintptr_t ulArg);
int CstMakePath(uint32_t ulKind, std::string& buffer, const char* pszName);
int CstExit();
// Hooks 5 and 6 around a reset of the given kind.
void CstResetSaveArea(uint32_t ulKind);
void CstResetRestoreArea(uint32_t ulKind);
int CstIOExit();

// Serial port and TCP settings.
uint32_t CstGetSerialPort();
void CstGetSerialConfig(CstSerialPortCfg* pPorts, uint32_t ulCount);
void CstSetTcpPort(uint16_t usPort);
uint16_t CstGetTcpSettings();

// Identity.
void CstGetTargetId(uint32_t* pulTargetId, uint32_t* pulSubId);
int CstReadSerialNumber(char* pszBuffer, uint32_t ulSize);
int CstWriteSerialNumber(const char* pszText);
int MacToStr(const uint8_t* pbyMac, char* pszBuffer); // buffer of 18 bytes
int CstGetRtsVersion(char* pszBuffer, uint32_t ulSize);
int SysGetBootVer(char* pszBuffer, uint32_t ulSize);
int SysGetBoardHardWareVer(char* pszBuffer, uint32_t ulSize);
int SysGetOsName(char* pszBuffer, uint32_t ulSize);
int SysGetOsVersion(char* pszBuffer, uint32_t ulSize);
int SysGetMacAddr(uint32_t ulPort, uint8_t* pbyMac);

// Firmware candidate named by the last file write.
void CstSetFirmwareName(const char* pszName);
std::string CstGetFirmwareName();
// The upgrade task's work: "mcs.conf" in the ddrdir folder names a release
// candidate (true when the whole text was written).
void CstUpgradeFirmware();
bool CstWriteVersionFile(const std::string& candidate);

// Collects the decimal groups between separators (a last group without
// separator counts too) into bytes, at most ulMax of them; the count of
// groups found goes to *pulCount.
void CstSplitNumbers(const char* pszText, char cSeparator, uint8_t* pbyOut, uint32_t* pulCount, uint32_t ulMax);

// Service filter on the key switch and the session's rights: true refuses.
bool CstServiceFilter(uint16_t usService, const CltAppl* pAppl);
void CstServiceDone(uint16_t usService, const CltAppl* pAppl);
