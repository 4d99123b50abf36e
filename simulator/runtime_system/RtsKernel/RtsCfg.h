// Reader and writer of the runtime configuration file, a small INI-style
// text file ("QervRTS.cfg" unless the customer layer names another).
//
// Syntax as the controller's reader understands it: lines end with LF (a CR
// before it is dropped), 0xFF ends the file, lines are read in pieces of at
// most 255 bytes. A section starts at any line holding '[' and the section
// name as a substring (exact case) and ends at the next line holding '[' and
// ']'. A key line starts with the key (any case) immediately followed by '='.
// ';' at the start of a line makes a comment; text and integer values end at
// the first tab or ';'. Integer values holding "0x" are hexadecimal.
// Byte strings are hex digits: eight for the little-endian u32 length L, then
// L bytes.
#pragma once

#include "SysFile.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t CFG_LINE_SIZE = 256;
constexpr uint32_t CFG_SCRAMBLE_KEY_LEN = 60;

struct CfgFile {
    SYS_FILE stream = nullptr;  // open for writing
    int32_t size = 0;
    int32_t pos = 0;
    std::vector<char> mem;      // whole file after an open for reading
    bool inMemory = false;
};

// Mode "r" loads the whole file into memory and closes it; other modes keep
// a stream for writing.
bool CfgFileOpen(const char* pszName, const char* pszMode, CfgFile* pFile);
void CfgFileClose(CfgFile* pFile);
int32_t CfgFileRead(CfgFile* pFile, void* pBuffer, int32_t lLength);
int32_t CfgFileWrite(CfgFile* pFile, const void* pBuffer, int32_t lLength);
bool CfgFileSeek(CfgFile* pFile, int32_t lPos);
int32_t CfgFileTell(const CfgFile* pFile);
int32_t CfgFileSize(const CfgFile* pFile);
bool CfgFileEof(const CfgFile* pFile);

// Reads one line (or one piece of a long line) into the buffer; the LF and a
// CR before it become terminators. Returns the bytes consumed; *pbEnd is set
// when the input ended; *ppszLineEnd receives "\r\n" or "\n" when a line end
// was seen.
int32_t CfgReadLine(CfgFile* pFile, char* pszBuffer, int32_t lSize, bool* pbEnd, const char** ppszLineEnd);

// Searches the key from the start of the file. Found: the value inside the
// line buffer, the file position behind that line piece. Not found: null, the
// position at the start of the next section header when the section exists
// (*pbSection true), else at the end of the file.
char* CfgFindKey(CfgFile* pFile, char* pszLine, int32_t lSize, const char* pszSection, const char* pszKey,
                 int32_t* plLineLen, const char** ppszLineEnd, bool* pbSection = nullptr);

bool CfgGetInt(const char* pszFile, const char* pszSection, const char* pszKey, int32_t* plValue,
               int32_t lDefault);
bool CfgSetInt(const char* pszFile, const char* pszSection, const char* pszKey, int32_t lValue, uint32_t ulRadix);
// *pulLength: in the buffer's size, out the bytes copied with the terminator
// (without a buffer: the whole value's length with its terminator).
bool CfgGetString(const char* pszFile, const char* pszSection, const char* pszKey, char* pszBuffer,
                  uint32_t* pulLength, const char* pszDefault);
bool CfgSetString(const char* pszFile, const char* pszSection, const char* pszKey, const char* pszText);
// The pieces a write is made of: a section header line, a key line, and the
// old text with the key line (and the header when the section is missing)
// put in at `at` (a line end first when the text does not end with one).
std::string CfgWriteSection(const char* pszSection, const char* pszLineEnd);
std::string CfgWriteKey(const char* pszKey, const char* pszText, const char* pszLineEnd);
std::string CfgInsertKey(const std::string& old, size_t at, bool bSection, const char* pszSection,
                         const char* pszKey, const char* pszText, const char* pszLineEnd);
// Byte strings. *pulLength: in the buffer's capacity (ignored without a
// buffer), out the stored length L. A value longer than the buffer is refused.
bool CfgGetData(const char* pszFile, const char* pszSection, const char* pszKey, uint8_t* pBuffer,
                uint32_t* pulLength);
bool CfgSetData(const char* pszFile, const char* pszSection, const char* pszKey, const uint8_t* pData,
                uint32_t ulLength);

// Hex text of a byte string with its length word, and back.
std::string CfgWriteHex(const uint8_t* pData, uint32_t ulLength);
// Decodes pairs of hex digits; returns the bytes decoded (stops at a non-hex pair).
uint32_t CfgParseHex(const char* pszText, size_t ulTextLen, uint8_t* pOut, uint32_t ulMax);

// Scrambled values {u32 n, n bytes}: each byte XOR byte (i mod 60) of the
// program's key. Returns n (0 when the stored value is shorter than it says);
// without a buffer only n.
uint32_t CfgUnscramble(const uint8_t* pStored, uint32_t ulStoredLen, uint8_t* pBuffer);
std::vector<uint8_t> CfgScramble(const uint8_t* pData, uint32_t ulLength);
