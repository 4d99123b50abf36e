// Symbol interface: the symbol file that comes with a program (names,
// types, areas, offsets and access rights of its variables) loaded into a
// table indexed by name. Variables are found by name, by direct address
// (%IX3.9, %QB4, %MW10, %ID2) or by area and offset, and read or written
// singly or as lists.
//
// The table is only used when the file belongs to the loaded program: its
// program identity must be the identity the program's code answers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One variable of the table, or one built for a direct address.
struct SymVarDesc {
    std::string name;
    std::string typeName;  // "DATA" for structures and arrays of them
    uint32_t ulClass = 0;  // type class of the symbol file
    int16_t sArea = 0;
    uint32_t ulOffset = 0; // bytes; bits when ulSize is 0
    uint32_t ulSize = 0;   // bytes; 0 = one bit
    char access[2] = {0, 0}; // "n" none, "r" read only, else read and write
};

// {time stamp, size, data} of one transfer.
struct SymValue {
    uint32_t ulTime = 0;
    uint32_t ulSize = 1;
    std::vector<uint8_t> data;
};

struct SymVarList {
    std::vector<SymVarDesc> vars;
    std::vector<SymValue> values;
};

// On: switched on and loaded now. Off: hook 45, table dropped.
void SymInit(bool bOn);
void SymExit();
// Loads the table (only while on): "Symbols.sdb", else "DOWNLOAD.SDB".
bool SymLoad();
// True when on and loaded; while on but not loaded every call tries again.
bool SymIsReady();
bool SymGetVarTable(std::vector<SymVarDesc>* pTable);

bool SymFindVar(const char* pszName, SymVarDesc* pDesc);
bool SymFindByAddress(int16_t sArea, uint32_t ulOffset, SymVarDesc* pDesc);
// "%" I|M|Q, B|W|D|X, a number (X: '.' and a bit below 16).
bool SymParseDirectAddress(const char* pszName, SymVarDesc* pDesc);
// VM address of a variable (area base + offset, bits: + offset / 8); 0 none.
uint32_t SymGetAddress(const SymVarDesc& desc);
uint32_t SymGetVarAddress(const char* pszName);

SymValue SymCreateVarValueByDesc(const SymVarDesc& desc);
bool SymCreateVarValue(const char* pszName, SymValue* pValue);
bool SymReadVarByDesc(const SymVarDesc& desc, SymValue* pValue);
bool SymWriteVarByDesc(const SymVarDesc& desc, const SymValue* pValue);
bool SymReadVar(const char* pszName, SymValue* pValue);
bool SymWriteVar(const char* pszName, const SymValue* pValue);

// A list of the named variables; false when any name is not found.
bool SymDefineVarList(const std::vector<std::string>& names, SymVarList* pList);
SymVarList SymDefineVarListByDesc(const std::vector<SymVarDesc>& descs);
// Pattern "*X" (ends with X), "X*" (starts with X) or a name; null pattern,
// area -1 or class -1 match everything.
SymVarList SymFindVars(const char* pszPattern, int32_t lArea, int64_t llClass);
// 1 when every variable was transferred; 0 at the first failure (the ones
// before it were transferred).
int SymReadVarList(SymVarList* pList);
int SymWriteVarList(SymVarList* pList);
