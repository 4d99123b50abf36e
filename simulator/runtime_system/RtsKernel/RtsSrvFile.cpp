#include "RtsSrvFile.h"

#include "CommChannel.h"
#include "RtsClt.h"
#include "RtsCm.h"
#include "RtsCst.h"
#include "RtsCtrl.h"
#include "RtsIoItf.h"
#include "RtsLog.h"
#include "RtsRetain.h"
#include "RtsSrv.h"
#include "RtsSym.h"
#include "RtsUtil.h"
#include "SysFile.h"

#include <ctlproto/ByteIo.h>
#include <ctlproto/Checksum.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <strings.h>

namespace {

constexpr uint32_t PH_DOWNLOAD_DONE = 97;
constexpr uint32_t READ_HEADER = 8;
constexpr uint32_t CHECK_PIECE = 4096;
constexpr uint32_t CHECKSUM_UNOPENED = 0x11111111u;
constexpr uint32_t CHECKSUM_UNREADABLE = 0x22222222u;
constexpr uint32_t CONFIG_FILE_MAX = 32u << 20;

// A name of n bytes in the request, cut at its terminator.
std::string nameAt(const uint8_t* p, size_t n)
{
    const char* s = reinterpret_cast<const char*>(p);
    return std::string(s, strnlen(s, n));
}

// The name of a request that holds u16 service, u16 length and the name;
// false when the request is shorter than it says.
bool nameRecord(const CommChannel* ch, std::string* name)
{
    const SrvRequest req = SrvGetRequest(ch);
    if (req.ulLength < 4)
        return false;
    uint32_t n = ctlproto::getU16(req.pbyData + 2);
    if (req.ulLength - 4 < n)
        return false;
    *name = nameAt(req.pbyData + 4, n);
    return true;
}

std::string kindPath(uint32_t kind, const std::string& name)
{
    std::string path;
    CstMakePath(kind, path, name.c_str());
    return path;
}

// --- Writing ----------------------------------------------------------------------

void closeWrite(CltAppl* a, bool remove)
{
    if (a->hWriteFile) {
        SysFileClose(a->hWriteFile);
        a->hWriteFile = nullptr;
        if (remove && !a->writePath.empty())
            SysFileDelete(a->writePath.c_str());
    }
    a->writePath.clear();
    a->ulWritten = 0;
    a->ulWriteMore = 0;
}

void writeFailed(CltAppl* a, uint16_t result)
{
    a->usWriteResult = result;
    a->byWriteFailed = 1;
}

// Appends data to the open write file. A short write (or one the file
// system refuses on flushing) removes the partial file: a half file must
// never be taken for a good one.
void appendWrite(CltAppl* a, const uint8_t* data, uint32_t size)
{
    if (!a->hWriteFile) {
        RtsLogMessage("SRV: Cannot open file: \"%s\"\n", a->writePath.c_str());
        writeFailed(a, SRV_FILE_ERROR);
        return;
    }
    if (size == 0)
        return;
    uint32_t n = SysFileWrite(a->hWriteFile, data, size);
    if (n == size && SysFileFlush(a->hWriteFile)) {
        a->ulWritten += n;
        return;
    }
    RtsLogMessage("SRV: Cannot write file: \"%s\"\n", a->writePath.c_str());
    closeWrite(a, true);
    writeFailed(a, SRV_FILE_ERROR);
}

// After the last block of a message that announced no more: closed and kept.
void finishBlock(CommChannel* ch, CltAppl* a)
{
    if (!SrvGetRequest(ch).bLastBlock || a->byWriteFailed || !a->hWriteFile || a->ulWriteMore != 0)
        return;
    SYS_FILE f = a->hWriteFile;
    a->hWriteFile = nullptr;
    if (!SysFileClose(f)) {
        RtsLogMessage("SRV: Cannot write file: \"%s\"\n", a->writePath.c_str());
        SysFileDelete(a->writePath.c_str());
        writeFailed(a, SRV_FILE_ERROR);
    }
    a->writePath.clear();
    a->ulWritten = 0;
}

// --- Reading --------------------------------------------------------------------

void closeRead(CltAppl* a)
{
    if (a->hReadFile)
        SysFileClose(a->hReadFile);
    a->hReadFile = nullptr;
    a->readPath.clear();
    a->ulReadBlockSize = 0;
    a->ulReadFileSize = 0;
    a->ulRead = 0;
}

void readReplyHeader(CommChannel* ch, uint16_t result)
{
    ctlproto::SpanWriter w = SrvGetReply(ch).writer();
    w.u16(result).u16(0).u32(0);
    SrvSetReplyLength(ch, static_cast<uint32_t>(w.size()));
}

void readBlock(CommChannel* ch, CltAppl* a)
{
    const SrvReply reply = SrvGetReply(ch);
    uint32_t room = reply.ulCapacity > READ_HEADER ? reply.ulCapacity - READ_HEADER : 0;
    uint32_t want = std::min(a->ulReadBlockSize, room);
    uint32_t n = want ? SysFileRead(a->hReadFile, reply.pbyData + READ_HEADER, want) : 0;
    a->ulRead += n;
    bool more = !(n < a->ulReadBlockSize || (a->ulReadFileSize != 0 && a->ulRead >= a->ulReadFileSize));
    if (!more)
        closeRead(a);
    ctlproto::SpanWriter w(reply.pbyData, READ_HEADER);
    w.u16(SRV_OK).u16(more ? 1 : 0).u32(n);
    SrvSetReplyLength(ch, READ_HEADER + n);
}

// Blocks after the first of a write message carry only data.
bool laterBlock(CommChannel* ch, CltAppl* a)
{
    const SrvRequest req = SrvGetRequest(ch);
    if (req.bFirstBlock)
        return false;
    if (!a->byWriteFailed)
        appendWrite(a, req.pbyData, req.ulLength);
    finishBlock(ch, a);
    return true;
}

} // namespace

uint32_t SrvBootFileChecksum(const char* pszName, uint32_t* pulStored)
{
    *pulStored = CHECKSUM_UNREADABLE;
    SYS_FILE f = SysFileOpen(pszName, "r");
    if (!f)
        return CHECKSUM_UNOPENED;
    uint32_t size = SysFileGetSizeByHandle(f);
    RtsLogMessage("\tcheck filesize=0x%08x(%lu)\n", size, static_cast<unsigned long>(size));
    RtsLogMessage("\tcheck file open sexy!!\n");
    // The stored checksum itself counts as zero.
    ctlproto::BootFileCrc crc;
    std::vector<uint8_t> piece(CHECK_PIECE);
    for (;;) {
        uint32_t n = SysFileRead(f, piece.data(), CHECK_PIECE);
        crc.update(piece.data(), n);
        if (n < CHECK_PIECE)
            break;
    }
    SysFileClose(f);
    if (crc.hasStored())
        *pulStored = crc.stored();
    return crc.value();
}

// ---------------------------------------------------------------------------
// Writing

void SrvFileWriteStart(CommChannel* pChannel, CltAppl* pAppl)
{
    const SrvRequest request = SrvGetRequest(pChannel);
    const uint8_t* req = request.pbyData;
    const uint32_t len = request.ulLength;
    if (laterBlock(pChannel, pAppl))
        return;
    pAppl->usWriteResult = SRV_OK;
    pAppl->byWriteFailed = 0;
    if (len < 14 || len - 14 < ctlproto::getU16(req + 12)) {
        closeWrite(pAppl, true);
        writeFailed(pAppl, SRV_REFUSED);
        return;
    }
    const uint8_t more = req[2];
    const uint8_t kind = req[3];
    const uint32_t total = ctlproto::getU32(req + 4);
    const uint32_t count = ctlproto::getU32(req + 8);
    const uint32_t n = ctlproto::getU16(req + 12);
    std::string name = nameAt(req + 14, n);
    RtsLogMessage("SRV: SERVICE_FILE_WRITE_START: \"%s\" %u %lu %u(totalsize:%lu)\n", name.c_str(), more,
                  static_cast<unsigned long>(count), kind, static_cast<unsigned long>(total));
    RtsProcessHook(PH_FILE_WRITE_START, reinterpret_cast<uintptr_t>(name.c_str()));
    closeWrite(pAppl, true);
    // The boot file and the symbol file wait under another name until the
    // download is done (or the boot file is checked).
    if (name == "DEFAULT.PRG")
        pAppl->writePath = "DEFAULT.BAK";
    else if (name == "DOWNLOAD.SDB")
        pAppl->writePath = "DOWNLOAD.BAK";
    else
        pAppl->writePath = kindPath(kind, name);
    pAppl->hWriteFile = SysFileOpen(pAppl->writePath.c_str(), "w");
    pAppl->ulWritten = 0;
    pAppl->ulWriteMore = more;
    uint32_t data = len - 14 - n;
    appendWrite(pAppl, req + 14 + n, std::min(count, data));
    finishBlock(pChannel, pAppl);
}

void SrvFileWriteCont(CommChannel* pChannel, CltAppl* pAppl)
{
    const SrvRequest request = SrvGetRequest(pChannel);
    const uint8_t* req = request.pbyData;
    const uint32_t len = request.ulLength;
    RtsLogMessage("SRV: SERVICE_FILE_WRITE_CONT\n");
    if (laterBlock(pChannel, pAppl))
        return;
    pAppl->usWriteResult = SRV_OK;
    pAppl->byWriteFailed = 0;
    if (len < 7) {
        closeWrite(pAppl, true);
        writeFailed(pAppl, SRV_REFUSED);
        return;
    }
    pAppl->ulWriteMore = req[2];
    appendWrite(pAppl, req + 7, std::min(ctlproto::getU32(req + 3), len - 7));
    finishBlock(pChannel, pAppl);
}

void SrvFileWriteDone(CommChannel* pChannel, CltAppl* pAppl)
{
    SrvSetResult(pChannel, pAppl->usWriteResult);
    pAppl->usWriteResult = SRV_OK;
    pAppl->byWriteFailed = 0;
}

// ---------------------------------------------------------------------------
// Names

void SrvFileDir(CommChannel* pChannel, CltAppl*)
{
    RtsLogMessage("SRV: FILE_DIR\n");
    std::string name;
    if (!nameRecord(pChannel, &name)) {
        SrvSetResult(pChannel, SRV_REFUSED);
        return;
    }
    if (name.empty())
        name = ".";
    const SrvReply reply = SrvGetReply(pChannel);
    ctlproto::SpanWriter w = reply.writer();
    uintptr_t dir = SysDirOpen(name.c_str());
    if (!dir) {
        w.u16(SRV_FILE_ERROR).u16(0);
        SrvSetReplyLength(pChannel, static_cast<uint32_t>(w.size()));
        return;
    }
    // Entries as far as they fit; the one that does not ends the list.
    uint16_t result = SRV_OK, count = 0;
    uint32_t at = 4;
    char entry[SYS_PATH_BUF] = {};
    SysDirInfo info{};
    while (SysDirRead(dir, entry, &info) && entry[0]) {
        size_t n = strnlen(entry, sizeof entry - 1);
        if (uint64_t(at) + 1 + n + 1 > reply.ulCapacity) {
            result = SRV_FILE_ERROR;
            break;
        }
        reply.pbyData[at] = info.byDirectory;
        std::memcpy(reply.pbyData + at + 1, entry, n);
        reply.pbyData[at + 1 + n] = 0;
        at += static_cast<uint32_t>(n + 2);
        ++count;
    }
    ctlproto::putU16(reply.pbyData, result);
    ctlproto::putU16(reply.pbyData + 2, count);
    SrvSetReplyLength(pChannel, at);
}

void SrvFileDelete(CommChannel* pChannel, CltAppl*)
{
    RtsLogMessage("SRV: SERVICE_FILE_DELETE\n");
    std::string name;
    bool ok = nameRecord(pChannel, &name) && !name.empty() && SysFileDelete(name.c_str());
    SrvSetResult(pChannel, ok ? SRV_OK : SRV_FILE_ERROR);
}

void SrvFileTransferDone(CommChannel* pChannel, CltAppl*)
{
    const SrvRequest req = SrvGetRequest(pChannel);
    if (req.ulLength <= 1) {
        SrvSetResult(pChannel, SRV_OK);
        return;
    }
    std::string name = req.ulLength > 2 ? nameAt(req.pbyData + 2, req.ulLength - 2) : std::string();
    if (strcasecmp(name.c_str(), "DOWNLOAD.SDB") == 0) {
        SysFileRename("DOWNLOAD.BAK", "DOWNLOAD.SDB");
        SymInit(true);
    } else if (strcasecmp(name.c_str(), "config.dat") == 0) {
        std::vector<uint8_t> data;
        bool ok = UtlReadFile("config.dat", data, CONFIG_FILE_MAX) && !data.empty() &&
                  CfgLoad(1, data.data(), static_cast<uint32_t>(data.size()));
        if (ok) {
            IOItfConfigAll();
            RtsProcessHook(PH_IO_CONFIG_REPLACED, 0);
        }
        SrvSetResult(pChannel, ok ? SRV_OK : SRV_UNKNOWN);
        return;
    } else if (name == "DEFAULT.PRG") {
        CstProcessHook(PH_DOWNLOAD_DONE, 0);
    }
    if (name.empty())
        RtsLogMessage("SRV: LZS_FILE_TRANSFER_DONE\n");
    else
        RtsLogMessage("SRV: LZS_FILE_TRANSFER_DONE, File=%s\n", name.c_str());
    SrvSetResult(pChannel, SRV_OK);
}

void SrvCheckBootFile(CommChannel* pChannel, CltAppl*)
{
    RtsLogMessage("SRV: SERVICE_CHECK_BOOT_FILE\n");
    ctlproto::SpanWriter w = SrvGetReply(pChannel).writer();
    std::string name;
    if (!nameRecord(pChannel, &name)) {
        w.u16(SRV_REFUSED).u32(0);
        SrvSetReplyLength(pChannel, static_cast<uint32_t>(w.size()));
        return;
    }
    if (name != "DEFAULT.PRG") {
        RtsLogMessage("pszFileName:%s \n", name.c_str());
        w.u16(SRV_OK).u32(0);
        SrvSetReplyLength(pChannel, static_cast<uint32_t>(w.size()));
        return;
    }
    uint32_t stored = 0;
    uint32_t sum = SrvBootFileChecksum("DEFAULT.BAK", &stored);
    RtsLogMessage("ulCheckSum:%lu ulCheckSumFile:%lu \n", static_cast<unsigned long>(sum),
                  static_cast<unsigned long>(stored));
    if (sum == stored) {
        std::string work = kindPath(CST_DIR_DDR, "DEFAULT.PRG");
        if (UtlFileExists(work.c_str()) && !SysFileDelete(work.c_str())) {
            RtsLogMessage("Error: Delete %s file failed!\n", work.c_str());
            SysFileRename(work.c_str(), (work + "BAK").c_str());
        }
        UtlDeleteIfPresent("BOOT.SDB");
        RtsProcessHook(PH_CODE_SIZE_NEEDED,
                       std::max(CmGetCodeAreaSize(CM_CODE_ACTIVE), CmGetCodeAreaSize(CM_CODE_STANDBY)));
        RtsProcessHook(PH_DATA_SIZE_NEEDED, CmGetDataAreaSize());
        CtrlRetainWriteTrailer();
        w.u16(SRV_OK).u32(sum);
    } else {
        w.u16(SRV_FILE_ERROR).u32(0);
    }
    UtlDeleteIfPresent("CORRUPT.PRG");
    SrvSetReplyLength(pChannel, static_cast<uint32_t>(w.size()));
}

// ---------------------------------------------------------------------------
// Reading

void SrvFileReadStart(CommChannel* pChannel, CltAppl* pAppl)
{
    RtsLogMessage("SRV: SERVICE_FILE_READ_START\n");
    closeRead(pAppl);
    const SrvRequest request = SrvGetRequest(pChannel);
    const uint32_t len = request.ulLength;
    const uint8_t* req = request.pbyData;
    if (len < 5 || len - 5 < ctlproto::getU16(req + 3)) {
        readReplyHeader(pChannel, SRV_REFUSED);
        return;
    }
    std::string path = kindPath(req[2], nameAt(req + 5, ctlproto::getU16(req + 3)));
    uint32_t size = 0;
    if (!SysFileStat(path.c_str(), &size)) {
        readReplyHeader(pChannel, SRV_FILE_MISSING);
        return;
    }
    pAppl->hReadFile = SysFileOpen(path.c_str(), "r");
    if (!pAppl->hReadFile) {
        readReplyHeader(pChannel, SRV_FILE_ERROR);
        return;
    }
    pAppl->readPath = path;
    pAppl->ulReadFileSize = size;
    uint32_t block = RtsKernel().settings.ulFileBlockSize;
    const uint32_t cap = SrvGetReply(pChannel).ulCapacity;
    uint32_t room = cap > READ_HEADER ? cap - READ_HEADER : 0;
    if (block == 0)
        block = std::min<uint32_t>(room, 65535);
    pAppl->ulReadBlockSize = std::min(block, room);
    readBlock(pChannel, pAppl);
}

void SrvFileReadCont(CommChannel* pChannel, CltAppl* pAppl)
{
    RtsLogMessage("SRV: SERVICE_FILE_READ_CONT\n");
    if (!pAppl->hReadFile) {
        readReplyHeader(pChannel, SRV_FILE_ERROR);
        return;
    }
    readBlock(pChannel, pAppl);
}

void SrvFileReadInfo(CommChannel* pChannel, CltAppl*)
{
    RtsLogMessage("SRV: SERVICE_FILE_READ_INFO\n");
    std::string name;
    uint32_t size = 0;
    SysFileTime time{};
    ctlproto::SpanWriter w = SrvGetReply(pChannel).writer();
    if (!nameRecord(pChannel, &name) || !SysFileStat(name.c_str(), &size) || size == 0 ||
        !SysFileGetTime(name.c_str(), &time)) {
        w.u16(SRV_FILE_ERROR).zeros(20);
    } else {
        w.u16(SRV_OK).u32(size).u32(UtlFileChecksum(name.c_str()));
        w.u32(time.ulChange).u32(time.ulAccess).u32(time.ulModify);
    }
    SrvSetReplyLength(pChannel, static_cast<uint32_t>(w.size()));
}
