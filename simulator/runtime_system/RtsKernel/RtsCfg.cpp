/*
 * Reads and changes keys in text files made of [section] headers and key=value lines, and converts
 * binary data to hex text and to an XOR-masked form. A file opened with "r" is loaded into memory;
 * locateKey searches it through CfgFindKey and CfgReadLine and turns a hit into a file offset. The
 * setters end in CfgSetString, which builds the new content around that offset and writes the
 * whole file again. The hex and masking functions work on the caller's buffers and open no file.
 */
#include "RtsCfg.h"

#include <ctlproto/ByteIo.h>

#include <cstdlib>
#include <cstring>

#include <strings.h>

namespace {

// Repeated over the data by CfgScramble and CfgUnscramble. Data stored with one key can be read
// back just with the same key, so a changed byte makes existing data unreadable.
const uint8_t SCRAMBLE_KEY[CFG_SCRAMBLE_KEY_LEN] = {
    0x5B, 0x2E, 0xC1, 0x77, 0x09, 0xA4, 0x3D, 0xE8, 0x61, 0x1F, 0xB2, 0x4C, 0x95, 0x06, 0xDA,
    0x38, 0x7E, 0xC9, 0x13, 0x8A, 0x54, 0xF0, 0x2B, 0x66, 0xAF, 0x01, 0x9C, 0x47, 0xE3, 0x72,
    0x1A, 0xBD, 0x58, 0x0E, 0xC4, 0x93, 0x29, 0x7B, 0xE6, 0x30, 0x85, 0x4F, 0xD1, 0x6A, 0x17,
    0xB8, 0x03, 0x9E, 0x45, 0xFC, 0x21, 0x6D, 0xA9, 0x36, 0xCB, 0x80, 0x5E, 0x12, 0xF7, 0x4A};

// The value of a text or integer read ends at the first tab or ';'.
std::string cutValue(const char* value)
{
    // "115200;baud" gives "115200". Blanks before the cut stay in the value.
    std::string v(value);
    size_t cut = v.find_first_of("\t;");
    if (cut != std::string::npos)
        v.resize(cut);
    return v;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Locates a key: the text of the value on its line (raw, as far as the line
// goes in the file) and where the value starts.
struct KeyHit {
    // found decides which offset counts: valuePos when it is true, insertPos when it is false.
    bool found = false;
    bool section = false;
    int32_t valuePos = 0;  // file offset of the value (found)
    int32_t insertPos = 0; // where a new key goes (not found)
    std::string piece;     // the value within the line piece (found)
    // Points to a string literal, so nothing has to be freed. The default stays when the search
    // reads no line end at all.
    const char* lineEnd = "\r\n";
};

// True means that the file could be read, not that the key exists; callers look at hit.found for
// that. The file stays loaded in f, and the caller closes it.
bool locateKey(const char* pszFile, const char* pszSection, const char* pszKey, CfgFile& f, KeyHit& hit)
{
    if (!pszFile || !pszSection || !pszKey || !CfgFileOpen(pszFile, "r", &f))
        return false;
    char line[CFG_LINE_SIZE];
    int32_t lineLen = 0;
    char* value = CfgFindKey(&f, line, sizeof line, pszSection, pszKey, &lineLen, &hit.lineEnd, &hit.section);
    if (value) {
        hit.found = true;
        // pos stands behind the line just read, so going back by its length gives the line's
        // start. For "Baud=9600" with CR LF at offset 100, pos is 111, the length 11 and the value
        // starts at 5, which gives 105.
        hit.valuePos = f.pos - lineLen + static_cast<int32_t>(value - line);
        hit.piece = value;
    } else {
        // CfgFindKey has stopped at the header of the next section or at the end of the file,
        // which is where a new key belongs.
        hit.insertPos = f.pos;
    }
    return true;
}

// Opening with "w" empties the file, so content must already be complete in memory. A short write
// is reported as false.
bool writeWhole(const char* pszFile, const std::string& content)
{
    CfgFile out;
    if (!CfgFileOpen(pszFile, "w", &out))
        return false;
    int32_t n = CfgFileWrite(&out, content.data(), static_cast<int32_t>(content.size()));
    CfgFileClose(&out);
    return n == static_cast<int32_t>(content.size());
}

} // namespace

// ---------------------------------------------------------------------------
// File helpers

bool CfgFileOpen(const char* pszName, const char* pszMode, CfgFile* pFile)
{
    // The CfgFile is overwritten without being closed, so an open one must be closed first.
    if (!pszName || !pszMode || !pFile)
        return false;
    *pFile = CfgFile();
    SYS_FILE f = SysFileOpen(pszName, pszMode);
    if (!f)
        return false;
    // Any mode other than exactly "r" keeps the stream open for CfgFileWrite; such a file has size
    // 0 and cannot be read here.
    if (std::strcmp(pszMode, "r") != 0) {
        pFile->stream = f;
        return true;
    }
    uint32_t size = SysFileGetSizeByHandle(f);
    // The additional zero byte ends the text even when the file is empty.
    pFile->mem.assign(size + 1, '\0');
    uint32_t n = SysFileRead(f, pFile->mem.data(), size);
    SysFileClose(f);
    // The count actually read is kept as the size, which may be less than the size reported
    // before.
    pFile->size = static_cast<int32_t>(n);
    pFile->inMemory = true;
    return true;
}

void CfgFileClose(CfgFile* pFile)
{
    if (!pFile)
        return;
    // A file loaded into memory has no stream left; for it the assignment below just frees the
    // copy. A second close finds nothing to do.
    if (pFile->stream)
        SysFileClose(pFile->stream);
    *pFile = CfgFile();
}

int32_t CfgFileRead(CfgFile* pFile, void* pBuffer, int32_t lLength)
{
    // Works on the memory copy alone. Near the end it returns fewer bytes than asked for, and 0 at
    // the end.
    if (!pFile || !pFile->inMemory || !pBuffer || lLength <= 0)
        return 0;
    int32_t n = pFile->size - pFile->pos;
    if (n > lLength)
        n = lLength;
    if (n <= 0)
        return 0;
    std::memcpy(pBuffer, pFile->mem.data() + pFile->pos, static_cast<size_t>(n));
    pFile->pos += n;
    return n;
}

int32_t CfgFileWrite(CfgFile* pFile, const void* pBuffer, int32_t lLength)
{
    if (!pFile || !pFile->stream || !pBuffer || lLength <= 0)
        return 0;
    return static_cast<int32_t>(SysFileWrite(pFile->stream, pBuffer, static_cast<uint32_t>(lLength)));
}

bool CfgFileSeek(CfgFile* pFile, int32_t lPos)
{
    // A position equal to the size is allowed and means the end of the file.
    if (!pFile || lPos < 0 || lPos > pFile->size)
        return false;
    pFile->pos = lPos;
    return true;
}

int32_t CfgFileTell(const CfgFile* pFile)
{
    return pFile ? pFile->pos : 0;
}

int32_t CfgFileSize(const CfgFile* pFile)
{
    return pFile ? pFile->size : 0;
}

bool CfgFileEof(const CfgFile* pFile)
{
    return !pFile || pFile->pos >= pFile->size;
}

// ---------------------------------------------------------------------------
// Lines and keys

int32_t CfgReadLine(CfgFile* pFile, char* pszBuffer, int32_t lSize, bool* pbEnd, const char** ppszLineEnd)
{
    *pbEnd = false;
    // Returns the bytes consumed, line end included, while the buffer gets the text without it: an
    // empty line gives 1 or 2, so 0 together with the end flag means that nothing was left. A line
    // longer than the buffer comes in pieces over several calls.
    if (lSize <= 0)
        return 0;
    int32_t used = 0;
    int32_t consumed = 0;
    pszBuffer[0] = '\0';
    while (used < lSize - 1) {
        char c;
        // A byte of 0xFF ends the text just as the end of the file does.
        if (CfgFileRead(pFile, &c, 1) != 1 || static_cast<uint8_t>(c) == 0xFF) {
            *pbEnd = true;
            break;
        }
        ++consumed;
        if (c == '\n') {
            // The CR is taken back out of the text when the LF follows it directly, but it stays
            // in the consumed count, which locateKey needs for its offsets.
            bool cr = used > 0 && pszBuffer[used - 1] == '\r';
            if (cr)
                --used;
            if (ppszLineEnd)
                *ppszLineEnd = cr ? "\r\n" : "\n";
            break;
        }
        pszBuffer[used++] = c;
    }
    pszBuffer[used] = '\0';
    return consumed;
}

// Searches from the start of the file and returns a pointer into pszLine, valid until that buffer
// is used again. On null the file position tells where a missing key can be inserted.
char* CfgFindKey(CfgFile* pFile, char* pszLine, int32_t lSize, const char* pszSection, const char* pszKey,
                 int32_t* plLineLen, const char** ppszLineEnd, bool* pbSection)
{
    if (pbSection)
        *pbSection = false;
    if (!pFile || !pszLine || !pszSection || !pszKey)
        return nullptr;
    pFile->pos = 0;
    size_t keyLen = std::strlen(pszKey);
    bool inSection = false;
    for (;;) {
        int32_t start = pFile->pos;
        bool end = false;
        int32_t n = CfgReadLine(pFile, pszLine, lSize, &end, ppszLineEnd);
        // A last line without a line end has n above 0 and is still examined; the end flag is
        // looked at again below it.
        if (n == 0 && end)
            return nullptr;
        if (!inSection) {
            // A line counts as the header when it has a '[' and contains the section text
            // anywhere.
            if (std::strchr(pszLine, '[') && std::strstr(pszLine, pszSection)) {
                inSection = true;
                if (pbSection)
                    *pbSection = true;
            }
        } else if (std::strchr(pszLine, '[') && std::strchr(pszLine, ']')) {
            // Goes back in front of the next header, so that a new key lands at the end of its own
            // section and not in the following one.
            pFile->pos = start;
            // The key must start the line and '=' must follow it at once; upper and lower case are
            // equal. A line that starts with ';' is a comment.
            return nullptr;
        } else if (pszLine[0] != ';' && strncasecmp(pszLine, pszKey, keyLen) == 0 && pszLine[keyLen] == '=') {
            if (plLineLen)
                *plLineLen = n;
            return pszLine + keyLen + 1;
        }
        if (end)
            return nullptr;
    }
}

// ---------------------------------------------------------------------------
// Values

bool CfgGetInt(const char* pszFile, const char* pszSection, const char* pszKey, int32_t* plValue, int32_t lDefault)
{
    CfgFile f;
    KeyHit hit;
    bool ok = locateKey(pszFile, pszSection, pszKey, f, hit) && hit.found;
    CfgFileClose(&f);
    // With a null plValue the call just tells whether the key exists.
    if (!plValue)
        return ok;
    if (!ok) {
        *plValue = lDefault;
        return false;
    }
    std::string v = cutValue(hit.piece.c_str());
    if (v.size() > 50)
        v.resize(50);
    // "0x1F" gives 31, and "0xFFFFFFFF" gives -1 after the cast. Text that is no number gives 0,
    // still with true, because the key was found.
    if (v.find("0x") != std::string::npos)
        *plValue = static_cast<int32_t>(std::strtoul(v.c_str(), nullptr, 16));
    else
        *plValue = static_cast<int32_t>(std::strtol(v.c_str(), nullptr, 10));
    return true;
}

bool CfgSetInt(const char* pszFile, const char* pszSection, const char* pszKey, int32_t lValue, uint32_t ulRadix)
{
    char text[32];
    // A negative value is written as its 32-bit pattern, which CfgGetInt turns back into the same
    // number. Any radix other than 16 writes decimal.
    if (ulRadix == 16)
        std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(lValue));
    else
        std::snprintf(text, sizeof text, "%d", static_cast<int>(lValue));
    return CfgSetString(pszFile, pszSection, pszKey, text);
}

// *pulLength is the buffer's capacity on entry and the length with the terminating zero on return.
// The result tells whether the key was found, so it is false also when the default was delivered.
bool CfgGetString(const char* pszFile, const char* pszSection, const char* pszKey, char* pszBuffer,
                  uint32_t* pulLength, const char* pszDefault)
{
    if (!pulLength)
        return false;
    CfgFile f;
    KeyHit hit;
    bool found = locateKey(pszFile, pszSection, pszKey, f, hit) && hit.found;
    CfgFileClose(&f);
    std::string v;
    if (found)
        v = cutValue(hit.piece.c_str());
    else if (pszDefault && *pszDefault)
        v = pszDefault;
    else {
        *pulLength = 0;
        return false;
    }
    // A null buffer asks for the size needed.
    if (!pszBuffer) {
        *pulLength = static_cast<uint32_t>(v.size() + 1);
        return found;
    }
    if (*pulLength == 0)
        return found;
    uint32_t n = static_cast<uint32_t>(v.size());
    // A value too long is cut to fit: "115200" with a capacity of 5 gives "1152" and a length of
    // 5.
    if (n > *pulLength - 1)
        n = *pulLength - 1;
    std::memcpy(pszBuffer, v.data(), n);
    pszBuffer[n] = '\0';
    *pulLength = n + 1;
    return found;
}

std::string CfgWriteSection(const char* pszSection, const char* pszLineEnd)
{
    return std::string("[") + pszSection + "]" + pszLineEnd;
}

std::string CfgWriteKey(const char* pszKey, const char* pszText, const char* pszLineEnd)
{
    return std::string(pszKey) + "=" + pszText + pszLineEnd;
}

std::string CfgInsertKey(const std::string& old, size_t at, bool bSection, const char* pszSection,
                         const char* pszKey, const char* pszText, const char* pszLineEnd)
{
    std::string out = old.substr(0, at);
    // If the last line has no line end, it gets one, or the new key would run on in that line.
    // Adding y=2 behind "x=1" at the end of the file thus gives two separate lines.
    if (at == old.size() && !old.empty() && old.back() != '\n')
        out += pszLineEnd;
    if (!bSection)
        out += CfgWriteSection(pszSection, pszLineEnd);
    out += CfgWriteKey(pszKey, pszText, pszLineEnd);
    out += old.substr(at);
    return out;
}

bool CfgSetString(const char* pszFile, const char* pszSection, const char* pszKey, const char* pszText)
{
    if (!pszFile || !pszSection || !pszKey || !pszText)
        return false;
    CfgFile f;
    KeyHit hit;
    // A file that is missing or empty is written new, with just this section and key.
    if (!locateKey(pszFile, pszSection, pszKey, f, hit) || f.size == 0) {
        CfgFileClose(&f);
        return writeWhole(pszFile, CfgWriteSection(pszSection, "\r\n") + CfgWriteKey(pszKey, pszText, "\r\n"));
    }
    // Copied before the close, which frees the file's memory.
    std::string old(f.mem.data(), static_cast<size_t>(f.size));
    CfgFileClose(&f);
    std::string out;
    if (hit.found) {
        // Everything behind the old value's line stays as it was.
        size_t lineEnd = old.find('\n', static_cast<size_t>(hit.valuePos));
        size_t rest = lineEnd == std::string::npos ? old.size() : lineEnd + 1;
        // The whole rest of the old line is replaced, including a comment behind the value, and
        // the line end last read is used again.
        out = old.substr(0, static_cast<size_t>(hit.valuePos)) + pszText + hit.lineEnd + old.substr(rest);
    } else {
        out = CfgInsertKey(old, static_cast<size_t>(hit.insertPos), hit.section, pszSection, pszKey, pszText,
                           hit.lineEnd);
    }
    return writeWhole(pszFile, out);
}

bool CfgGetData(const char* pszFile, const char* pszSection, const char* pszKey, uint8_t* pBuffer,
                uint32_t* pulLength)
{
    if (!pulLength)
        return false;
    // The length stays 0 on each failure and is set just when the data is complete.
    uint32_t capacity = *pulLength;
    *pulLength = 0;
    CfgFile f;
    KeyHit hit;
    if (!locateKey(pszFile, pszSection, pszKey, f, hit) || !hit.found) {
        CfgFileClose(&f);
        return false;
    }
    // The value may run on beyond the line buffer: it is the whole rest of
    // its line in the file.
    const char* text = f.mem.data() + hit.valuePos;
    size_t textLen = 0;
    while (hit.valuePos + static_cast<int32_t>(textLen) < f.size && text[textLen] != '\n' && text[textLen] != '\r' &&
           static_cast<uint8_t>(text[textLen]) != 0xFF)
        ++textLen;
    uint8_t lenBytes[4];
    // The value starts with the data length as 8 hex digits. Four parsed bytes also prove that
    // textLen is at least 8, which the subtraction below relies on.
    bool ok = CfgParseHex(text, textLen, lenBytes, 4) == 4;
    uint32_t length = ok ? ctlproto::getU32(lenBytes) : 0;
    // Without a buffer the stored length is returned and the data behind it is not looked at. With
    // one, the capacity is compared before anything is written, and all bytes must parse: a length
    // of 2 needs 12 digits.
    if (ok && pBuffer) {
        ok = length <= capacity && CfgParseHex(text + 8, textLen - 8, pBuffer, length) == length;
    }
    CfgFileClose(&f);
    if (!ok)
        return false;
    *pulLength = length;
    return true;
}

bool CfgSetData(const char* pszFile, const char* pszSection, const char* pszKey, const uint8_t* pData,
                uint32_t ulLength)
{
    return CfgSetString(pszFile, pszSection, pszKey, CfgWriteHex(pData, ulLength).c_str());
}

// Writes the length as 8 digits and then two digits per byte, so 3 bytes give 14 characters.
// CfgGetData expects this form.
std::string CfgWriteHex(const uint8_t* pData, uint32_t ulLength)
{
    static const char digits[] = "0123456789ABCDEF";
    uint8_t lenBytes[4];
    ctlproto::putU32(lenBytes, ulLength);
    std::string out;
    out.reserve(8 + 2 * ulLength);
    for (uint8_t b : lenBytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    for (uint32_t i = 0; i < ulLength; ++i) {
        out += digits[pData[i] >> 4];
        out += digits[pData[i] & 15];
    }
    return out;
}

// Returns the number of bytes converted and stops at the first pair that is not hex. A single last
// digit is ignored: "0A1" gives one byte.
uint32_t CfgParseHex(const char* pszText, size_t ulTextLen, uint8_t* pOut, uint32_t ulMax)
{
    uint32_t n = 0;
    for (size_t i = 0; n < ulMax && i + 1 < ulTextLen; i += 2) {
        int hi = hexDigit(pszText[i]);
        int lo = hexDigit(pszText[i + 1]);
        if (hi < 0 || lo < 0)
            break;
        pOut[n++] = static_cast<uint8_t>(hi << 4 | lo);
    }
    return n;
}

// A null pBuffer gives the size, so the caller can provide n bytes before the second call. 0
// stands for bad input and for empty data alike.
uint32_t CfgUnscramble(const uint8_t* pStored, uint32_t ulStoredLen, uint8_t* pBuffer)
{
    if (!pStored || ulStoredLen < 4)
        return 0;
    uint32_t n = ctlproto::getU32(pStored);
    // The stored length is checked against what is really there; the test above keeps the
    // subtraction from wrapping.
    if (n > ulStoredLen - 4)
        return 0;
    if (pBuffer) {
        for (uint32_t i = 0; i < n; ++i)
            pBuffer[i] = static_cast<uint8_t>(pStored[4 + i] ^ SCRAMBLE_KEY[i % CFG_SCRAMBLE_KEY_LEN]);
    }
    return n;
}

// Puts the plain length in front and masks the data, so 5 bytes become 9. XOR with the same key
// undoes itself, which is how CfgUnscramble restores the data.
std::vector<uint8_t> CfgScramble(const uint8_t* pData, uint32_t ulLength)
{
    std::vector<uint8_t> out(4 + ulLength);
    ctlproto::putU32(out.data(), ulLength);
    for (uint32_t i = 0; i < ulLength; ++i)
        out[4 + i] = static_cast<uint8_t>(pData[i] ^ SCRAMBLE_KEY[i % CFG_SCRAMBLE_KEY_LEN]);
    return out;
}
