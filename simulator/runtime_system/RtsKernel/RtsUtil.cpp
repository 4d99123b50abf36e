#include "RtsUtil.h"

#include "RtsLog.h"
#include "SysFile.h"
#include "SysOs.h"

#include <ctlproto/Checksum.h>
#include <ctlproto/Protocol.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <strings.h>

// ---------------------------------------------------------------------------
// Checksums

uint32_t UtlCrc32(uint32_t ulStart, const void* pData, uint32_t ulLength)
{
    return ctlproto::crc32(ulStart, pData, ulLength);
}

uint32_t Calculator_Crc32(uint32_t ulStart, const void* pData, uint32_t ulLength)
{
    return UtlCrc32(ulStart, pData, ulLength);
}

uint32_t UtlCrc32Seed()
{
    return ctlproto::zeroSeed();
}

uint32_t UtlFileChecksum(const char* pszFileName)
{
    SYS_FILE f = SysFileOpen(pszFileName, "r");
    if (!f)
        return 0;
    std::vector<uint8_t> piece(32768);
    uint32_t sum = 0;
    for (;;) {
        uint32_t n = SysFileRead(f, piece.data(), static_cast<uint32_t>(piece.size()));
        for (uint32_t i = 0; i < n; ++i)
            sum += piece[i];
        if (n < piece.size())
            break;
    }
    SysFileClose(f);
    return sum;
}

bool UtlFileExists(const char* pszName)
{
    uint32_t size = 0;
    return SysFileStat(pszName, &size) != 0;
}

void UtlDeleteIfPresent(const char* pszName)
{
    if (UtlFileExists(pszName))
        SysFileDelete(pszName);
}

bool UtlReadFile(const char* pszName, std::vector<uint8_t>& out, uint32_t ulMax)
{
    SYS_FILE f = SysFileOpen(pszName, "r");
    if (!f)
        return false;
    uint32_t size = SysFileGetSizeByHandle(f);
    bool ok = size <= ulMax;
    if (ok) {
        out.assign(size, 0);
        ok = size == 0 || SysFileRead(f, out.data(), size) == size;
    }
    SysFileClose(f);
    return ok;
}

// ---------------------------------------------------------------------------
// Lists

namespace {

uint32_t firstWord(const void* item)
{
    uint32_t w;
    std::memcpy(&w, item, sizeof w);
    return w;
}

bool listUsable(const UtlList* l)
{
    return l && l->byValid;
}

// Removes item idx; the caller holds the list's semaphore.
void removeLocked(UtlList* l, uint32_t idx, bool bFree)
{
    void* item = l->ppItems[idx];
    std::memmove(&l->ppItems[idx], &l->ppItems[idx + 1], (l->ulCount - idx - 1) * sizeof(void*));
    --l->ulCount;
    // The pointer array is kept at its exact size.
    l->ppItems = static_cast<void**>(std::realloc(l->ppItems, (l->ulCount ? l->ulCount : 1) * sizeof(void*)));
    if (bFree)
        std::free(item);
}

} // namespace

UtlList* UtlListCreate(uint32_t ulItemSize)
{
    uint32_t sem = SysSemCreate();
    if (sem == SYS_INVALID_HANDLE)
        return nullptr;
    auto* l = static_cast<UtlList*>(std::calloc(1, sizeof(UtlList)));
    l->ulSem = sem;
    l->ulItemSize = ulItemSize < sizeof(uint32_t) ? sizeof(uint32_t) : ulItemSize;
    l->byValid = 1;
    return l;
}

void UtlListDestroy(UtlList* pList)
{
    if (!listUsable(pList))
        return;
    SysSemEnter(pList->ulSem);
    pList->byValid = 0;
    for (uint32_t i = 0; i < pList->ulCount; ++i)
        std::free(pList->ppItems[i]);
    std::free(pList->ppItems);
    pList->ppItems = nullptr;
    pList->ulCount = 0;
    SysSemLeave(pList->ulSem);
    SysSemDelete(pList->ulSem);
    std::free(pList);
}

bool UtlListAppend(UtlList* pList, void* pItem)
{
    if (!listUsable(pList) || !pItem)
        return false;
    SysSemEnter(pList->ulSem);
    void** grown = static_cast<void**>(std::realloc(pList->ppItems, (pList->ulCount + 1) * sizeof(void*)));
    if (grown) {
        pList->ppItems = grown;
        pList->ppItems[pList->ulCount++] = pItem;
    }
    SysSemLeave(pList->ulSem);
    return grown != nullptr;
}

void* UtlListNewItem(UtlList* pList)
{
    if (!listUsable(pList))
        return nullptr;
    void* item = std::calloc(1, pList->ulItemSize);
    if (!UtlListAppend(pList, item)) {
        std::free(item);
        return nullptr;
    }
    return item;
}

bool UtlListRemove(UtlList* pList, uint32_t ulKey, bool bFree)
{
    if (!listUsable(pList))
        return false;
    SysSemEnter(pList->ulSem);
    bool removed = false;
    for (uint32_t i = 0; i < pList->ulCount; ++i) {
        if (firstWord(pList->ppItems[i]) == ulKey) {
            removeLocked(pList, i, bFree);
            removed = true;
            break;
        }
    }
    SysSemLeave(pList->ulSem);
    return removed;
}

bool UtlListRemoveAt(UtlList* pList, uint32_t ulIndex, bool bFree)
{
    if (!listUsable(pList))
        return false;
    SysSemEnter(pList->ulSem);
    bool ok = ulIndex < pList->ulCount;
    if (ok)
        removeLocked(pList, ulIndex, bFree);
    SysSemLeave(pList->ulSem);
    return ok;
}

void* UtlListGet(UtlList* pList, uint32_t ulIndex)
{
    if (!listUsable(pList))
        return nullptr;
    SysSemEnter(pList->ulSem);
    void* item = ulIndex < pList->ulCount ? pList->ppItems[ulIndex] : nullptr;
    SysSemLeave(pList->ulSem);
    return item;
}

int32_t UtlListFind(UtlList* pList, uint32_t ulKey)
{
    if (!listUsable(pList))
        return -1;
    SysSemEnter(pList->ulSem);
    int32_t found = -1;
    for (uint32_t i = 0; i < pList->ulCount && found < 0; ++i) {
        if (firstWord(pList->ppItems[i]) == ulKey)
            found = static_cast<int32_t>(i);
    }
    SysSemLeave(pList->ulSem);
    return found;
}

// ---------------------------------------------------------------------------
// Hash table

UtlHashTable* UtlHashCreate(uint32_t ulBuckets, bool bCopyKeys)
{
    auto* t = static_cast<UtlHashTable*>(std::calloc(1, sizeof(UtlHashTable)));
    t->ulBuckets = ulBuckets;
    t->byCopyKeys = bCopyKeys ? 1 : 0;
    if (ulBuckets)
        t->ppBuckets = static_cast<UtlHashEntry**>(std::calloc(ulBuckets, sizeof(UtlHashEntry*)));
    return t;
}

void UtlHashDestroy(UtlHashTable* pTable)
{
    if (!pTable)
        return;
    for (uint32_t b = 0; b < pTable->ulBuckets; ++b) {
        UtlHashEntry* e = pTable->ppBuckets[b];
        while (e) {
            UtlHashEntry* next = e->pNext;
            if (e->bOwnsKey)
                std::free(e->pszKey);
            std::free(e);
            e = next;
        }
    }
    std::free(pTable->ppBuckets);
    std::free(pTable);
}

int32_t UtlHashIndex(const UtlHashTable* pTable, const char* pszKey)
{
    if (!pTable || !pszKey || pTable->ulBuckets == 0)
        return -1;
    int64_t sum = 0;
    for (const char* p = pszKey; *p; ++p)
        sum += std::toupper(static_cast<unsigned char>(*p));
    int64_t idx = sum % static_cast<int64_t>(pTable->ulBuckets);
    return static_cast<int32_t>(idx < 0 ? -idx : idx);
}

UtlHashEntry* UtlHashFind(UtlHashTable* pTable, const char* pszKey)
{
    int32_t b = UtlHashIndex(pTable, pszKey);
    if (b < 0)
        return nullptr;
    for (UtlHashEntry* e = pTable->ppBuckets[b]; e; e = e->pNext) {
        if (strcasecmp(e->pszKey, pszKey) == 0)
            return e;
    }
    return nullptr;
}

bool UtlHashInsert(UtlHashTable* pTable, const char* pszKey, void* pValue)
{
    int32_t b = UtlHashIndex(pTable, pszKey);
    if (b < 0 || UtlHashFind(pTable, pszKey))
        return false;
    auto* e = static_cast<UtlHashEntry*>(std::calloc(1, sizeof(UtlHashEntry)));
    if (pTable->byCopyKeys) {
        e->pszKey = strdup(pszKey);
        e->bOwnsKey = true;
    } else {
        e->pszKey = const_cast<char*>(pszKey);
    }
    e->pValue = pValue;
    e->pNext = pTable->ppBuckets[b];
    pTable->ppBuckets[b] = e;
    return true;
}

// ---------------------------------------------------------------------------
// Target identity

void UtlSplitBytes(uint32_t ulValue, uint8_t abyOut[4])
{
    abyOut[0] = static_cast<uint8_t>(ulValue >> 24);
    abyOut[1] = static_cast<uint8_t>(ulValue >> 16);
    abyOut[2] = static_cast<uint8_t>(ulValue >> 8);
    abyOut[3] = static_cast<uint8_t>(ulValue);
}

uint32_t UtlPackBytes(const uint8_t abyIn[4])
{
    return (static_cast<uint32_t>(abyIn[0]) << 24) | (static_cast<uint32_t>(abyIn[1]) << 16) |
           (static_cast<uint32_t>(abyIn[2]) << 8) | abyIn[3];
}

uint32_t UtlTargetIdAnswer(uint32_t ulRequest, uint32_t ulTargetId, uint32_t ulSubId)
{
    return ctlproto::target::targetIdAnswer(ulRequest, ulTargetId, ulSubId);
}

// ---------------------------------------------------------------------------
// Customer library helpers

char* CBB_StrTrimLeft(char* psz)
{
    if (!psz) {
        RTS_CHECK_WARN((NULL != psz));
        return nullptr;
    }
    while (*psz == ' ' || *psz == '\t')
        ++psz;
    return psz;
}

char* CBB_StrTrimRight(char* psz)
{
    if (!psz) {
        RTS_CHECK_WARN((NULL != psz));
        return nullptr;
    }
    size_t len = std::strlen(psz);
    size_t end = len;
    while (end > 0 && (psz[end - 1] == ' ' || psz[end - 1] == '\t'))
        --end;
    if (end > 0)
        psz[end] = '\0';
    return psz;
}

bool CBB_StrIsNumChar(const char* pcChar, uint32_t ulBase)
{
    if (!pcChar) {
        RTS_CHECK_WARN((NULL != pcChar));
        return false;
    }
    char c = *pcChar;
    if (ulBase == 16)
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
    return c >= '0' && c <= '9';
}

uint32_t CBB_StrGetNumCharValue(const char* pcChar, uint32_t ulBase)
{
    if (!pcChar) {
        RTS_CHECK_WARN((NULL != pcChar));
        return 0;
    }
    char c = *pcChar;
    if (ulBase == 16) {
        if (c >= '0' && c <= '9')
            return static_cast<uint32_t>(c - '0');
        if (c >= 'A' && c <= 'F')
            return static_cast<uint32_t>(c - 'A' + 10);
        if (c >= 'a' && c <= 'f')
            return static_cast<uint32_t>(c - 'a' + 10);
        return 0;
    }
    if (c >= '0' && c <= '9' && static_cast<uint32_t>(c - '0') < ulBase)
        return static_cast<uint32_t>(c - '0');
    return 0;
}

char CBB_ToLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool CBB_IsLeapYear(uint32_t ulYear)
{
    return (ulYear % 4 == 0 && ulYear % 100 != 0) || ulYear % 400 == 0;
}

uint32_t CBB_GetDaysOfMonth(uint32_t ulYear, uint32_t ulMonth)
{
    static const uint32_t days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (ulMonth == 0 || ulMonth > 12)
        return 0;
    if (ulMonth == 2 && CBB_IsLeapYear(ulYear))
        return 29;
    return days[ulMonth - 1];
}

uint32_t CBB_LeapDaysSince1970(uint32_t ulYears)
{
    uint32_t n = 0;
    for (uint32_t y = 1970; y < 1970 + ulYears; ++y)
        n += CBB_IsLeapYear(y) ? 1 : 0;
    return n;
}

bool CBB_GetDateInfoBySec(uint32_t ulSeconds, CBB_DateInfo* pDateInfo)
{
    if (!pDateInfo) {
        RTS_CHECK_WARN((NULL != pDateInfo));
        return false;
    }
    uint32_t days = ulSeconds / 86400u;
    uint32_t years = days / 365u;
    // Years of 365 days first, then back by the leap days in between.
    while (years > 0 && days < 365u * years + CBB_LeapDaysSince1970(years))
        --years;
    uint32_t dayOfYear = days - (365u * years + CBB_LeapDaysSince1970(years));
    uint32_t year = 1970 + years;
    uint32_t month = 1;
    uint32_t cumulative = 0;
    while (month < 12 && cumulative + CBB_GetDaysOfMonth(year, month) <= dayOfYear) {
        cumulative += CBB_GetDaysOfMonth(year, month);
        ++month;
    }
    pDateInfo->ulYear = year;
    pDateInfo->byMonth = static_cast<uint8_t>(month);
    pDateInfo->byDay = static_cast<uint8_t>(dayOfYear - cumulative + 1);
    return true;
}

uint32_t CBB_GetSecByDate(uint32_t ulYear, uint32_t ulMonth, uint32_t ulDay)
{
    if (ulYear < 1970 || ulMonth == 0 || ulMonth > 12)
        return 0;
    uint64_t days = 365ull * (ulYear - 1970) + CBB_LeapDaysSince1970(ulYear - 1970);
    for (uint32_t m = 1; m < ulMonth; ++m)
        days += CBB_GetDaysOfMonth(ulYear, m);
    days += ulDay == 0 ? 0 : ulDay - 1;
    uint64_t seconds = days * 86400ull;
    return seconds > 0xFFFFFFFFull ? 0 : static_cast<uint32_t>(seconds);
}

// ---------------------------------------------------------------------------
// Call helpers

uint32_t SysCallFunctionArg(uint32_t (*pf)(uintptr_t), uintptr_t a)
{
    return pf ? pf(a) : 0;
}

uint32_t SysCallFunctionArg2(uint32_t (*pf)(uintptr_t, uintptr_t), uintptr_t a, uintptr_t b)
{
    return pf ? pf(a, b) : 0;
}

uint32_t SysCallFunctionArg3(uint32_t (*pf)(uintptr_t, uintptr_t, uintptr_t), uintptr_t a, uintptr_t b,
                             uintptr_t c)
{
    return pf ? pf(a, b, c) : 0;
}

namespace {
void doNothing() {}
} // namespace

void SysDummyCall()
{
    void (*volatile pf)() = doNothing;
    pf();
    pf();
}

// ---------------------------------------------------------------------------
// Memory checker

namespace {

struct CheckEntry {
    uint32_t ulFreed;
    uint32_t ulSize;
    void* pMem;
};

struct GcState {
    std::vector<CheckEntry>* table = nullptr;
    uint32_t sem = SYS_INVALID_HANDLE;
    uint32_t wrong = 0;
};

GcState& gc()
{
    static GcState* s = new GcState();
    return *s;
}

} // namespace

void UtlGarbageCollector(uint32_t ulMode, void* pMemory, uint32_t ulSize)
{
    GcState& s = gc();
    switch (ulMode) {
    case UTL_GC_INIT:
        if (!s.table) {
            s.table = new std::vector<CheckEntry>();
            s.table->reserve(1000);
            s.sem = SysSemCreate();
        }
        return;
    case UTL_GC_ALLOC:
        if (!s.table)
            return;
        SysSemEnter(s.sem);
        for (auto& e : *s.table) {
            if (e.ulFreed) {
                e = CheckEntry{0, ulSize, pMemory};
                SysSemLeave(s.sem);
                return;
            }
        }
        // The table grows by 1000 entries at a time.
        if (s.table->size() == s.table->capacity())
            s.table->reserve(s.table->capacity() + 1000);
        s.table->push_back(CheckEntry{0, ulSize, pMemory});
        SysSemLeave(s.sem);
        return;
    case UTL_GC_FREE: {
        if (!s.table)
            return;
        SysSemEnter(s.sem);
        bool found = false;
        for (size_t i = 0; i < s.table->size(); ++i) {
            CheckEntry& e = (*s.table)[i];
            if (!e.ulFreed && e.pMem == pMemory) {
                if (e.ulSize != ulSize)
                    RtsLogMessage("**** free [%ld]: ulSize=%ld, s_pCheckMem[i].ulSize=%ld doesn't match ****\n",
                                  static_cast<long>(i), static_cast<long>(ulSize), static_cast<long>(e.ulSize));
                e.ulFreed = 1;
                found = true;
                break;
            }
        }
        if (!found) {
            RtsLogMessage("**** Free: Memory point32_ter invalid: %p, ulSize=%ld ****\n", pMemory,
                          static_cast<long>(ulSize));
            ++s.wrong;
        }
        SysSemLeave(s.sem);
        return;
    }
    case UTL_GC_EXIT: {
        if (!s.table)
            return;
        long garbage = 0;
        for (size_t i = 0; i < s.table->size(); ++i) {
            CheckEntry& e = (*s.table)[i];
            if (e.ulFreed)
                continue;
            RtsLogMessage("**** Garbage memory: Entry=%ld, pMem=%p, ulSize=%ld ****\n", static_cast<long>(i), e.pMem,
                          static_cast<long>(e.ulSize));
            std::free(e.pMem);
            ++garbage;
        }
        if (garbage == 0)
            RtsLogMessage("#### No garbage memory detected. Congratulations! ####\n");
        else
            RtsLogMessage("#### Garbage memory: %ld ####\n", garbage);
        RtsLogMessage("#### Wrong point32_ters: %ld ####\n", static_cast<long>(s.wrong));
        delete s.table;
        s.table = nullptr;
        SysSemDelete(s.sem);
        s.sem = SYS_INVALID_HANDLE;
        s.wrong = 0;
        return;
    }
    default:
        return;
    }
}
