// Operating-system layer: the simulator root, controller path mapping, files
// and directories.
//
// The kernel names its files as a controller does ("\ffx0\custom\x", bare
// names such as "DEFAULT.PRG"); they all land below "simrun" beside the
// program file. Names that come from outside (clients, PLC code) can never
// leave that root: a name with ':' or a ".." component is refused, and any
// other absolute name is placed below the root.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

constexpr uint32_t SYS_PATH_BUF = 510;     // result buffer of the mapping, terminator included
constexpr uint32_t SYS_FILE_IEC_MAX = 70;  // files an IEC task may hold open

typedef FILE* SYS_FILE;

struct SysFileTime {
    uint32_t ulChange;
    uint32_t ulAccess;
    uint32_t ulModify;
};

struct SysDirInfo {
    uint32_t ulChange;
    uint32_t ulAccess;
    uint32_t ulModify;
    uint32_t ulSize;
    uint8_t byDirectory;
};

// Root of the simulator's files: the program's folder + "/simrun". Tests
// that run the kernel in-process point it elsewhere; an empty text goes back
// to the program's folder.
void SysSetSimRoot(const std::string& hostRoot);
std::string SysGetSimRoot();
const char* SysGetFlashRootName();

// Host directory (or file, kind 4) of a root kind; false when there is none.
int SysGetRootDir(uint32_t ulKind, std::string& out);

void SysSplitPath(const char* pszPath, std::string* pDrive, std::string* pDir, std::string* pName,
                  std::string* pExt);

// Maps a runtime path to its host path (buffer of SYS_PATH_BUF bytes).
// 0 when the name is refused or does not fit.
int SysFileMapPath(char* pszBuffer, uint32_t ulIgnored, const char* pszRuntimePath);
// The same as a string; empty when refused.
std::string SysFileMapPathStr(const char* pszRuntimePath);

SYS_FILE SysFileOpen(const char* pszPath, const char* pszMode);
int SysFileClose(SYS_FILE hFile);
uint32_t SysFileRead(SYS_FILE hFile, void* pBuffer, uint32_t ulLen);
uint32_t SysFileWrite(SYS_FILE hFile, const void* pBuffer, uint32_t ulLen);
int SysFileSetPos(SYS_FILE hFile, uint32_t ulOffset);
uint32_t SysFileGetPos(SYS_FILE hFile);
int SysFileEOF(SYS_FILE hFile);
int SysFileFlush(SYS_FILE hFile);
int SysFileDelete(const char* pszPath);
int SysFileRename(const char* pszOld, const char* pszNew);
int SysFileAccess(const char* pszPath, int iMode);
uint32_t SysFileGetSize(const char* pszPath);
int SysFileStat(const char* pszPath, uint32_t* pulSize);
int SysFileGetTime(const char* pszPath, SysFileTime* pTime);
uint32_t SysFileGetSizeByHandle(SYS_FILE hFile);

int SysDirCreate(const char* pszPath);
int SysDirRemove(const char* pszPath);
int SysDirRename(const char* pszOld, const char* pszNew);
uintptr_t SysDirOpen(const char* pszPattern);
int SysDirRead(uintptr_t hDir, char* pszName, SysDirInfo* pInfo);
int SysDirRemoveTree(const char* pszPath);
int SysDirCopy(const char* pszSource, const char* pszDest);
