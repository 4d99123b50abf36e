// Small services shared by the kernel, the customer layer and the run-time
// library: CRC-32 and file checksum, lists, a hash table, the target-identity
// answer, calendar and digit helpers, call helpers and the memory checker.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// --- Checksums --------------------------------------------------------------

// Standard CRC-32 (as zlib), continued from ulStart (0 for a fresh CRC).
uint32_t UtlCrc32(uint32_t ulStart, const void* pData, uint32_t ulLength);
uint32_t Calculator_Crc32(uint32_t ulStart, const void* pData, uint32_t ulLength);
// CRC-32 of 24 zero bytes: the start value of the lock record CRC.
uint32_t UtlCrc32Seed();
// 32-bit sum of all bytes of the (runtime-named) file; 0 when it cannot be opened.
uint32_t UtlFileChecksum(const char* pszFileName);

// --- Files (runtime names) ------------------------------------------------------

bool UtlFileExists(const char* pszName);
void UtlDeleteIfPresent(const char* pszName);
// The whole file; false when it cannot be read or is larger than ulMax.
bool UtlReadFile(const char* pszName, std::vector<uint8_t>& out, uint32_t ulMax);

// --- Lists --------------------------------------------------------------------

// Items are found by their first 32-bit word.
struct UtlList {
    uint32_t ulCount;
    uint32_t ulSem;
    uint32_t ulItemSize;
    void** ppItems;
    uint8_t byValid;
};

UtlList* UtlListCreate(uint32_t ulItemSize);
void UtlListDestroy(UtlList* pList);
void* UtlListNewItem(UtlList* pList);
bool UtlListAppend(UtlList* pList, void* pItem);
bool UtlListRemove(UtlList* pList, uint32_t ulKey, bool bFree);
bool UtlListRemoveAt(UtlList* pList, uint32_t ulIndex, bool bFree);
void* UtlListGet(UtlList* pList, uint32_t ulIndex);
int32_t UtlListFind(UtlList* pList, uint32_t ulKey);

// --- Hash table -----------------------------------------------------------------

struct UtlHashEntry {
    char* pszKey;
    void* pValue;
    UtlHashEntry* pNext;
    bool bOwnsKey;
};

struct UtlHashTable {
    uint32_t ulBuckets;
    uint8_t byCopyKeys;
    UtlHashEntry** ppBuckets;
};

UtlHashTable* UtlHashCreate(uint32_t ulBuckets, bool bCopyKeys);
void UtlHashDestroy(UtlHashTable* pTable);
bool UtlHashInsert(UtlHashTable* pTable, const char* pszKey, void* pValue);
UtlHashEntry* UtlHashFind(UtlHashTable* pTable, const char* pszKey);
int32_t UtlHashIndex(const UtlHashTable* pTable, const char* pszKey);

// --- Target identity -----------------------------------------------------------

void UtlSplitBytes(uint32_t ulValue, uint8_t abyOut[4]); // highest byte first
uint32_t UtlPackBytes(const uint8_t abyIn[4]);            // first byte highest
// Answer to the target-identity check: proves to a peer that it talks to this
// runtime. The byte selection and constants are shared with the clients.
uint32_t UtlTargetIdAnswer(uint32_t ulRequest, uint32_t ulTargetId, uint32_t ulSubId);

// --- Customer library helpers ----------------------------------------------------

char* CBB_StrTrimLeft(char* psz);
char* CBB_StrTrimRight(char* psz);
bool CBB_StrIsNumChar(const char* pcChar, uint32_t ulBase);
uint32_t CBB_StrGetNumCharValue(const char* pcChar, uint32_t ulBase);
char CBB_ToLower(char c);
bool CBB_IsLeapYear(uint32_t ulYear);
uint32_t CBB_GetDaysOfMonth(uint32_t ulYear, uint32_t ulMonth);
uint32_t CBB_LeapDaysSince1970(uint32_t ulYears);

struct CBB_DateInfo {
    uint32_t ulYear;
    uint8_t byMonth;
    uint8_t byDay;
};

bool CBB_GetDateInfoBySec(uint32_t ulSeconds, CBB_DateInfo* pDateInfo);
uint32_t CBB_GetSecByDate(uint32_t ulYear, uint32_t ulMonth, uint32_t ulDay);

// --- Call helpers -------------------------------------------------------------------

uint32_t SysCallFunctionArg(uint32_t (*pf)(uintptr_t), uintptr_t a);
uint32_t SysCallFunctionArg2(uint32_t (*pf)(uintptr_t, uintptr_t), uintptr_t a, uintptr_t b);
uint32_t SysCallFunctionArg3(uint32_t (*pf)(uintptr_t, uintptr_t, uintptr_t), uintptr_t a, uintptr_t b,
                             uintptr_t c);
void SysDummyCall();

// --- Memory checker ---------------------------------------------------------------------

enum UtlGcMode : uint32_t { UTL_GC_INIT = 0, UTL_GC_ALLOC = 1, UTL_GC_FREE = 2, UTL_GC_EXIT = 3 };
void UtlGarbageCollector(uint32_t ulMode, void* pMemory, uint32_t ulSize);
