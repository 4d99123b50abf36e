#include "RtsSym.h"

#include "RtsCm.h"
#include "RtsCtrl.h"
#include "RtsLoader.h"
#include "RtsLog.h"
#include "RtsUtil.h"
#include "SysFile.h"
#include "SysOs.h"

#include "plcvm/isa/SymbolFile.h"

#include <cctype>
#include <cstring>
#include <mutex>
#include <strings.h>

namespace isa = plc::isa;

namespace {

constexpr uint32_t PH_SYMBOLS_OFF = 45;
constexpr uint32_t PH_SYMBOLS_LOADED = 7;
constexpr uint32_t SYM_FILE_MAX = 64u << 20;

struct SymState {
    std::mutex m;
    bool on = false;
    bool loaded = false;
    std::vector<SymVarDesc> table;
    UtlHashTable* index = nullptr;
};

SymState& sym()
{
    static SymState* s = new SymState();
    return *s;
}

void dropLocked(SymState& s)
{
    s.loaded = false;
    s.table.clear();
    if (s.index) {
        UtlHashDestroy(s.index);
        s.index = nullptr;
    }
}

bool readWhole(const char* name, std::vector<uint8_t>& out)
{
    SYS_FILE f = SysFileOpen(name, "r");
    if (!f)
        return false;
    uint32_t size = SysFileGetSizeByHandle(f);
    bool ok = size <= SYM_FILE_MAX;
    if (ok) {
        out.assign(size, 0);
        ok = SysFileRead(f, out.data(), size) == size;
    }
    SysFileClose(f);
    return ok;
}

bool loadLocked(SymState& s)
{
    dropLocked(s);
    std::vector<uint8_t> bytes;
    if (!readWhole("Symbols.sdb", bytes) && !readWhole("DOWNLOAD.SDB", bytes))
        return false;
    isa::SymbolFile file;
    std::string error;
    if (!isa::readSymbolFile(bytes, file, &error)) {
        RtsLogMessage("symbol file refused: %s\n", error.c_str());
        return false;
    }
    if (file.identity != CtrlGetProgramIdentity() || file.variables.empty())
        return false;
    s.table.reserve(file.variables.size());
    for (const isa::SdbVariable& v : file.variables) {
        SymVarDesc d;
        if (v.type == 0xFFFFFFFFu) {
            // A skipped entry keeps its place without a name or rights.
            d.ulClass = isa::SdbNone;
            d.typeName = "NONE";
            d.access[0] = 'n';
            s.table.push_back(d);
            continue;
        }
        d.name = v.name;
        d.sArea = static_cast<int16_t>(v.area);
        d.ulOffset = v.offset;
        for (size_t i = 0; i < 2 && i < v.access.size(); ++i)
            d.access[i] = v.access[i];
        if (v.type < file.types.size()) {
            const isa::SdbType& t = file.types[v.type];
            d.ulClass = t.typeClass;
            d.ulSize = t.valueSize;
            bool structured = t.typeClass == isa::SdbStruct;
            if (t.typeClass == isa::SdbArray && t.elementType < file.types.size()) {
                uint32_t ec = file.types[t.elementType].typeClass;
                structured = ec == isa::SdbStruct || ec == isa::SdbArray;
            }
            d.typeName = structured ? "DATA" : t.name;
        }
        s.table.push_back(std::move(d));
    }
    s.index = UtlHashCreate(static_cast<uint32_t>(s.table.size()), true);
    for (size_t i = 0; i < s.table.size(); ++i) {
        // The first variable of a name is the one found.
        if (!s.table[i].name.empty() && !UtlHashFind(s.index, s.table[i].name.c_str()))
            UtlHashInsert(s.index, s.table[i].name.c_str(), reinterpret_cast<void*>(i));
    }
    s.loaded = true;
    RtsProcessHook(PH_SYMBOLS_LOADED, 0);
    return true;
}

bool readyLocked(SymState& s)
{
    if (!s.on)
        return false;
    return s.loaded || loadLocked(s);
}

bool accessAllows(const SymVarDesc& d, bool write)
{
    if (d.access[0] == 'n' && d.access[1] == 0)
        return false;
    if (write && d.access[0] == 'r' && d.access[1] == 0)
        return false;
    return true;
}

bool transfer(const SymVarDesc& d, SymValue* v, bool write)
{
    if (!v || !accessAllows(d, write))
        return false;
    uint32_t addr = SymGetAddress(d);
    if (!addr)
        return false;
    if (d.ulSize == 0) {
        if (v->ulSize != 1 || v->data.empty())
            return false;
        uint8_t* p = CmHostRange(addr, 1, write);
        if (!p)
            return false;
        uint8_t mask = static_cast<uint8_t>(1u << (d.ulOffset % 8));
        if (write)
            *p = v->data[0] ? (*p | mask) : (*p & ~mask);
        else
            v->data[0] = (*p & mask) ? 1 : 0;
    } else {
        uint32_t n = std::min<uint32_t>(d.ulSize, v->ulSize);
        if (n == 0 || v->data.size() < n)
            return false;
        uint8_t* p = CmHostRange(addr, n, write);
        if (!p)
            return false;
        if (write)
            std::memcpy(p, v->data.data(), n);
        else
            std::memcpy(v->data.data(), p, n);
    }
    v->ulTime = SysTimeGetMs();
    return true;
}

bool matches(const std::string& name, const char* pattern)
{
    const char* first = std::strchr(pattern, '*');
    if (!first)
        return strcasecmp(name.c_str(), pattern) == 0;
    if (std::strchr(first + 1, '*'))
        return false;
    if (first == pattern) {
        size_t n = std::strlen(pattern + 1);
        return name.size() >= n && strcasecmp(name.c_str() + name.size() - n, pattern + 1) == 0;
    }
    size_t n = static_cast<size_t>(first - pattern);
    return name.size() >= n && strncasecmp(name.c_str(), pattern, n) == 0;
}

} // namespace

void SymInit(bool bOn)
{
    SymState& s = sym();
    std::lock_guard<std::mutex> lock(s.m);
    s.on = bOn;
    if (bOn) {
        loadLocked(s);
    } else {
        RtsProcessHook(PH_SYMBOLS_OFF, 0);
        dropLocked(s);
    }
}

void SymExit()
{
    SymState& s = sym();
    std::lock_guard<std::mutex> lock(s.m);
    s.on = false;
    dropLocked(s);
}

bool SymLoad()
{
    SymState& s = sym();
    std::lock_guard<std::mutex> lock(s.m);
    return s.on && loadLocked(s);
}

bool SymIsReady()
{
    SymState& s = sym();
    std::lock_guard<std::mutex> lock(s.m);
    return readyLocked(s);
}

bool SymGetVarTable(std::vector<SymVarDesc>* pTable)
{
    SymState& s = sym();
    std::lock_guard<std::mutex> lock(s.m);
    if (!pTable)
        return false;
    if (!readyLocked(s)) {
        pTable->clear();
        return false;
    }
    *pTable = s.table;
    return true;
}

bool SymParseDirectAddress(const char* pszName, SymVarDesc* pDesc)
{
    if (!pszName || pszName[0] != '%')
        return false;
    SymVarDesc d;
    switch (std::toupper(static_cast<unsigned char>(pszName[1]))) {
    case 'I': d.sArea = 1; break;
    case 'M': d.sArea = 0; break;
    case 'Q': d.sArea = 2; break;
    default: return false;
    }
    char sizeLetter = static_cast<char>(std::toupper(static_cast<unsigned char>(pszName[2])));
    uint32_t unit = sizeLetter == 'B' ? 1 : sizeLetter == 'W' ? 2 : sizeLetter == 'D' ? 4 : sizeLetter == 'X' ? 0 : 99;
    if (unit == 99)
        return false;
    const char* p = pszName + 3;
    if (!std::isdigit(static_cast<unsigned char>(*p)))
        return false;
    uint64_t number = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        number = number * 10 + static_cast<uint64_t>(*p++ - '0');
        if (number > 0x0FFFFFFF)
            return false;
    }
    if (unit) {
        if (*p)
            return false;
        d.ulOffset = static_cast<uint32_t>(number * unit);
        d.ulSize = unit;
    } else {
        if (*p++ != '.' || !std::isdigit(static_cast<unsigned char>(*p)))
            return false;
        uint32_t bit = 0;
        while (std::isdigit(static_cast<unsigned char>(*p))) {
            bit = bit * 10 + static_cast<uint32_t>(*p++ - '0');
            if (bit >= 16)
                return false;
        }
        if (*p)
            return false;
        // Bits count in 16-bit words.
        d.ulOffset = static_cast<uint32_t>(number * 16 + bit);
        d.ulSize = 0;
    }
    d.name = pszName;
    d.access[0] = 'r';
    d.access[1] = 'w';
    if (pDesc)
        *pDesc = d;
    return true;
}

bool SymFindVar(const char* pszName, SymVarDesc* pDesc)
{
    if (!pszName)
        return false;
    {
        SymState& s = sym();
        std::lock_guard<std::mutex> lock(s.m);
        if (readyLocked(s)) {
            if (UtlHashEntry* e = UtlHashFind(s.index, pszName)) {
                if (pDesc)
                    *pDesc = s.table[reinterpret_cast<size_t>(e->pValue)];
                return true;
            }
        }
    }
    return SymParseDirectAddress(pszName, pDesc);
}

bool SymFindByAddress(int16_t sArea, uint32_t ulOffset, SymVarDesc* pDesc)
{
    SymState& s = sym();
    std::lock_guard<std::mutex> lock(s.m);
    if (!readyLocked(s))
        return false;
    for (const SymVarDesc& d : s.table) {
        if (!d.name.empty() && d.sArea == sArea && d.ulOffset == ulOffset) {
            if (pDesc)
                *pDesc = d;
            return true;
        }
    }
    return false;
}

uint32_t SymGetAddress(const SymVarDesc& desc)
{
    if (desc.sArea < 0)
        return 0;
    uint32_t base = CmGetAreaBase(static_cast<uint32_t>(desc.sArea));
    if (!base)
        return 0;
    return base + (desc.ulSize == 0 ? desc.ulOffset / 8 : desc.ulOffset);
}

uint32_t SymGetVarAddress(const char* pszName)
{
    SymVarDesc d;
    return SymFindVar(pszName, &d) ? SymGetAddress(d) : 0;
}

SymValue SymCreateVarValueByDesc(const SymVarDesc& desc)
{
    SymValue v;
    v.ulSize = desc.ulSize ? desc.ulSize : 1;
    v.data.assign(v.ulSize, 0);
    return v;
}

bool SymCreateVarValue(const char* pszName, SymValue* pValue)
{
    SymVarDesc d;
    if (!pValue || !SymFindVar(pszName, &d))
        return false;
    *pValue = SymCreateVarValueByDesc(d);
    return true;
}

bool SymReadVarByDesc(const SymVarDesc& desc, SymValue* pValue)
{
    return transfer(desc, pValue, false);
}

bool SymWriteVarByDesc(const SymVarDesc& desc, const SymValue* pValue)
{
    if (!pValue)
        return false;
    SymValue copy = *pValue;
    return transfer(desc, &copy, true);
}

bool SymReadVar(const char* pszName, SymValue* pValue)
{
    SymVarDesc d;
    return SymFindVar(pszName, &d) && SymReadVarByDesc(d, pValue);
}

bool SymWriteVar(const char* pszName, const SymValue* pValue)
{
    SymVarDesc d;
    return SymFindVar(pszName, &d) && SymWriteVarByDesc(d, pValue);
}

bool SymDefineVarList(const std::vector<std::string>& names, SymVarList* pList)
{
    if (!pList)
        return false;
    std::vector<SymVarDesc> descs;
    for (const std::string& n : names) {
        SymVarDesc d;
        if (!SymFindVar(n.c_str(), &d))
            return false;
        descs.push_back(d);
    }
    *pList = SymDefineVarListByDesc(descs);
    return true;
}

SymVarList SymDefineVarListByDesc(const std::vector<SymVarDesc>& descs)
{
    SymVarList l;
    l.vars = descs;
    for (const SymVarDesc& d : descs)
        l.values.push_back(SymCreateVarValueByDesc(d));
    return l;
}

SymVarList SymFindVars(const char* pszPattern, int32_t lArea, int64_t llClass)
{
    std::vector<SymVarDesc> found;
    {
        SymState& s = sym();
        std::lock_guard<std::mutex> lock(s.m);
        if (readyLocked(s)) {
            for (const SymVarDesc& d : s.table) {
                if (pszPattern && !matches(d.name, pszPattern))
                    continue;
                if (lArea >= 0 && d.sArea != lArea)
                    continue;
                if (llClass >= 0 && d.ulClass != static_cast<uint64_t>(llClass))
                    continue;
                found.push_back(d);
            }
        }
    }
    return SymDefineVarListByDesc(found);
}

int SymReadVarList(SymVarList* pList)
{
    if (!pList)
        return 0;
    for (size_t i = 0; i < pList->vars.size(); ++i) {
        if (!SymReadVarByDesc(pList->vars[i], &pList->values[i]))
            return 0;
    }
    return 1;
}

int SymWriteVarList(SymVarList* pList)
{
    if (!pList)
        return 0;
    for (size_t i = 0; i < pList->vars.size(); ++i) {
        if (!SymWriteVarByDesc(pList->vars[i], &pList->values[i]))
            return 0;
    }
    return 1;
}
