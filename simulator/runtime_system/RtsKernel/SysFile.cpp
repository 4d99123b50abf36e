/*
 * Gives the kernel controller-style file and directory calls on top of the host file system.
 * SysFileMapPathStr is the gate for names: the calls that take a runtime path run it through there
 * first and treat an empty result as a refusal, while calls that take a SYS_FILE work directly on
 * the C stream. The mapping asks for the simulator root each time, so a root set by SysSetSimRoot
 * counts from the next call on. Two pieces of state are shared between threads, each behind its
 * own mutex: the root override and the table that limits how many files IEC tasks hold open. Most
 * failures are logged and answered with 0 or a null stream.
 */
#include "SysFile.h"

#include "RtsLog.h"
#include "SysOs.h"

#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Guards rootOverride(). The function-local static is built on first use, so it is ready even for
// callers that run during static initialisation.
std::mutex& rootMutex()
{
    static std::mutex m;
    return m;
}

// The text is allocated once and never deleted, so threads that still map paths while the process
// ends find it intact. Hold rootMutex() for as long as the reference is used.
std::string& rootOverride()
{
    static std::string* s = new std::string();
    return *s;
}

// Folder of the running executable: "/opt/sim/rts" gives "/opt/sim". When the link cannot be read
// the answer is ".", the current directory.
std::string programDir()
{
    char buf[4096];
    // readlink does not terminate its result, so one byte is kept back for the terminator written
    // below.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return ".";
    buf[n] = '\0';
    std::string p(buf);
    size_t slash = p.rfind('/');
    return slash == std::string::npos ? std::string(".") : p.substr(0, slash);
}

// Components of a path; "." names the folder it is in and is left out, so
// that every spelling of a folder maps to the same host path (the root's
// own, which is never removed, included).
std::vector<std::string> splitComponents(const std::string& p)
{
    std::vector<std::string> out;
    std::string cur;
    auto take = [&] {
        // Empty pieces are dropped, so doubled, leading and trailing separators vanish:
        // "\ffx0\.\custom//x" gives ffx0, custom, x. A ".." is kept, because SysFileMapPathStr has
        // to see it in order to refuse the name.
        if (!cur.empty() && cur != ".")
            out.push_back(cur);
        cur.clear();
    };
    for (char c : p) {
        if (c == '/' || c == '\\')
            take();
        else
            cur += c;
    }
    // The last component has no separator behind it and would be lost without this call.
    take();
    return out;
}

// Names are compared as the controller does, without regard to case: each
// component below the root takes the spelling of an existing entry that
// matches it ignoring case.
std::string resolveBelow(const std::string& root, const std::vector<std::string>& parts)
{
    std::string cur = root;
    // Once a component has no match, nothing below it can exist either, so the rest is appended as
    // written. With a root "/r" that holds "FFX0", the parts ffx0, New, a give "/r/FFX0/New/a" and
    // only the first two are looked up.
    bool searching = true;
    for (const std::string& part : parts) {
        std::string next = cur + "/" + part;
        std::error_code ec;
        // An exact spelling wins over one that differs in case; the folder is scanned only when
        // the exact name is missing.
        if (searching && !fs::exists(fs::path(next), ec)) {
            bool found = false;
            if (DIR* d = opendir(cur.c_str())) {
                while (dirent* e = readdir(d)) {
                    if (strcasecmp(e->d_name, part.c_str()) == 0) {
                        next = cur + "/" + e->d_name;
                        found = true;
                        break;
                    }
                }
                closedir(d);
            }
            if (!found)
                searching = false;
        }
        cur = next;
    }
    return cur;
}

// True for directories too, and stat follows symbolic links.
bool fileExists(const std::string& p)
{
    struct stat st;
    return ::stat(p.c_str(), &st) == 0;
}

// Slots of the files that IEC tasks hold open. A null entry is free, the value 1 marks a slot
// reserved while its fopen runs, and any other value is the open stream. Read and write the
// entries with m held.
struct OpenFileTable {
    std::mutex m;
    SYS_FILE files[SYS_FILE_IEC_MAX] = {};
};

OpenFileTable& openFiles()
{
    static OpenFileTable* t = new OpenFileTable();
    return *t;
}

// False for threads that are not tasks of the pool. Both calls go through the task table of
// SysOs.cpp.
bool callerIsIec()
{
    uint32_t idx = SysTaskGetCurrent();
    return idx != SYS_INVALID_HANDLE && SysTaskIsIec(idx);
}

} // namespace

void SysSetSimRoot(const std::string& hostRoot)
{
    std::lock_guard<std::mutex> lock(rootMutex());
    rootOverride() = hostRoot;
}

std::string SysGetSimRoot()
{
    {
        // The lock covers only the copy of the override; the executable's folder is looked up
        // after it is released.
        std::lock_guard<std::mutex> lock(rootMutex());
        if (!rootOverride().empty())
            return rootOverride();
    }
    return programDir() + "/simrun";
}

const char* SysGetFlashRootName()
{
    return "\\ffx0";
}

// Only kind 3 touches the disk, creating its folder when needed; the other kinds build the path
// without checking that it exists. An unknown kind or a failed creation leaves out empty.
int SysGetRootDir(uint32_t ulKind, std::string& out)
{
    std::string root = SysGetSimRoot();
    switch (ulKind) {
    case 0:
    case 2:
        out = root + "/ffx0";
        return 1;
    case 1:
        out = root + "/sdcard";
        return 1;
    case 3: {
        out = root + "/ddrdir";
        std::error_code ec;
        // create_directories returns false for a folder that is already there, so that case has to
        // be tested first.
        if (fs::is_directory(out, ec) || fs::create_directories(out, ec))
            return 1;
        out.clear();
        return 0;
    }
    case 4:
        out = root + "/ffx0/kernel/NX776C_logmsg.bin";
        return 1;
    default:
        out.clear();
        return 0;
    }
}

// Each output may be null when the caller does not need it, and a null or empty path leaves the
// outputs as they were. "C:\dir\a.txt" splits into drive "C:", directory "\dir\" with both
// separators, and name "a.txt".
void SysSplitPath(const char* pszPath, std::string* pDrive, std::string* pDir, std::string* pName,
                  std::string* pExt)
{
    if (!pszPath || !*pszPath)
        return;
    std::string p(pszPath);
    size_t colon = p.find(':');
    size_t driveEnd = colon == std::string::npos ? 0 : colon + 1;
    size_t last = p.find_last_of("\\/:");
    std::string dir, name;
    // The second test covers "C:x", where the last separator found is the drive's own colon: there
    // is no directory and the name starts right after it.
    if (last == std::string::npos || last < driveEnd) {
        name = p.substr(driveEnd);
    } else {
        dir = p.substr(driveEnd, last + 1 - driveEnd);
        name = p.substr(last + 1);
    }
    if (pDrive)
        *pDrive = p.substr(0, driveEnd);
    if (pDir)
        *pDir = dir;
    if (pName)
        *pName = name;
    if (pExt) {
        size_t dot = p.find('.');
        *pExt = dot == std::string::npos ? std::string() : p.substr(dot);
    }
}

namespace {

// Neither drive nor directory: the path is a file name alone.
bool isBareName(const char* pszPath)
{
    std::string drive, dir;
    SysSplitPath(pszPath, &drive, &dir, nullptr, nullptr);
    return drive.empty() && dir.empty();
}

} // namespace

// Refuses first, then picks one of four readings of the name: a host path already below the root,
// the root itself, a bare file name, or a path taken relative to the root. The result need not
// exist, so that new files can be created through it.
std::string SysFileMapPathStr(const char* pszRuntimePath)
{
    if (!pszRuntimePath || !*pszRuntimePath)
        return std::string();
    std::string path(pszRuntimePath);
    std::vector<std::string> parts = splitComponents(path);
    // A colon anywhere refuses the name, so drive letters never reach the mapping.
    bool refused = path.find(':') != std::string::npos;
    for (const std::string& part : parts)
        refused = refused || part == "..";
    if (refused) {
        RtsLogMessage("[Err]SysFileMapPath refused, Name=%s\r\n", pszRuntimePath);
        return std::string();
    }
    std::string root = SysGetSimRoot();
    std::vector<std::string> rootParts = splitComponents(root);
    std::string mapped;
    // Whole components are compared, so with the root "/r/simrun" the path "/r/simrun/ffx0/a"
    // keeps ffx0, a, while "/r/simrunX/a" does not match and lands below the root like any other
    // name. The size test comes first because std::equal would otherwise read past the end of
    // parts.
    bool hostPath = path[0] == '/' && parts.size() >= rootParts.size() &&
                    std::equal(rootParts.begin(), rootParts.end(), parts.begin());
    if (hostPath) {
        // A path the kernel built from the root itself.
        mapped = resolveBelow(root, std::vector<std::string>(parts.begin() + rootParts.size(), parts.end()));
    } else if (parts.empty()) {
        mapped = root; // "\\", "." and the like
    } else if (isBareName(pszRuntimePath)) {
        // A bare name: the flash root when it is there, else the custom folder.
        mapped = resolveBelow(root, {"ffx0", path});
        // When the name exists in neither folder, the custom path remains, so a new file opened by
        // its bare name is created there.
        if (!fileExists(mapped))
            mapped = resolveBelow(root, {"ffx0", "custom", path});
    } else {
        mapped = resolveBelow(root, parts);
    }
    // Counts the terminator: with SYS_PATH_BUF at 510 the longest accepted path has 509
    // characters. SysFileMapPath relies on this limit.
    if (mapped.size() + 1 > SYS_PATH_BUF) {
        RtsLogMessage("[Err]SysFileMapPath too long, Name=%s\r\n", pszRuntimePath);
        return std::string();
    }
    return mapped;
}

int SysFileMapPath(char* pszBuffer, uint32_t, const char* pszRuntimePath)
{
    if (!pszBuffer)
        return 0;
    std::string mapped = SysFileMapPathStr(pszRuntimePath);
    if (mapped.empty()) {
        pszBuffer[0] = '\0';
        return 0;
    }
    // The copy is bounded by the length check in SysFileMapPathStr and not by the size argument,
    // so the buffer must really have SYS_PATH_BUF bytes.
    std::memcpy(pszBuffer, mapped.c_str(), mapped.size() + 1);
    return 1;
}

SYS_FILE SysFileOpen(const char* pszPath, const char* pszMode)
{
    if (!pszPath || !pszMode)
        return nullptr;
    std::string mapped = SysFileMapPathStr(pszPath);
    if (mapped.empty())
        return nullptr;
    const char* mode = pszMode;
    // "rw" and "wr" become "rb+", which needs an existing file and keeps its content. Modes not
    // listed here go to fopen unchanged.
    if (!std::strcmp(pszMode, "rw") || !std::strcmp(pszMode, "wr"))
        mode = "rb+";
    else if (!std::strcmp(pszMode, "w"))
        mode = "wb";
    else if (!std::strcmp(pszMode, "r"))
        mode = "rb";
    else if (!std::strcmp(pszMode, "a"))
        mode = "ab";
    // Only IEC tasks use up a slot. It is reserved before the file is opened, so that two tasks
    // cannot both take the last one, and the lock is not held during fopen.
    int slot = -1;
    if (callerIsIec()) {
        OpenFileTable& t = openFiles();
        std::lock_guard<std::mutex> lock(t.m);
        for (uint32_t i = 0; i < SYS_FILE_IEC_MAX; ++i) {
            if (!t.files[i]) {
                slot = static_cast<int>(i);
                t.files[i] = reinterpret_cast<SYS_FILE>(1); // reserved until opened
                break;
            }
        }
        if (slot < 0)
            return nullptr;
    }
    SYS_FILE f = std::fopen(mapped.c_str(), mode);
    // A failed open stores null here, which gives the reserved slot back.
    if (slot >= 0) {
        std::lock_guard<std::mutex> lock(openFiles().m);
        openFiles().files[slot] = f;
    }
    if (!f)
        RtsLogMessage("[Err]SysFileOpen-fopen failed, Name=%s, Mode=%s\r\n", mapped.c_str(), pszMode);
    return f;
}

int SysFileClose(SYS_FILE hFile)
{
    if (!hFile) {
        RtsLogMessage("[Err]SysFileClose invalid parameters\r\n");
        return 0;
    }
    {
        OpenFileTable& t = openFiles();
        std::lock_guard<std::mutex> lock(t.m);
        // The entry is cleared before fclose. Afterwards another thread's fopen could get the same
        // pointer, and clearing then would drop that file's slot. Streams opened by other threads
        // than IEC tasks simply match nothing.
        for (auto& f : t.files) {
            if (f == hFile)
                f = nullptr;
        }
    }
    if (std::fclose(hFile) != 0) {
        RtsLogMessage("[Err]SysFileClose-fclose failed\r\n");
        return 0;
    }
    return 1;
}

uint32_t SysFileRead(SYS_FILE hFile, void* pBuffer, uint32_t ulLen)
{
    if (!hFile || !pBuffer) {
        RtsLogMessage("[Err]SysFileRead invalid parameters\r\n");
        return 0;
    }
    // The size of an item is 1, so the result counts bytes. A short count means end of file or an
    // error; SysFileEOF tells the first case.
    return static_cast<uint32_t>(std::fread(pBuffer, 1, ulLen, hFile));
}

uint32_t SysFileWrite(SYS_FILE hFile, const void* pBuffer, uint32_t ulLen)
{
    if (!hFile || !pBuffer) {
        RtsLogMessage("[Err]SysFileWrite invalid parameters\r\n");
        return 0;
    }
    // The bytes may still sit in the stream's buffer after this; SysFileFlush hands them to the
    // system.
    return static_cast<uint32_t>(std::fwrite(pBuffer, 1, ulLen, hFile));
}

int SysFileSetPos(SYS_FILE hFile, uint32_t ulOffset)
{
    if (!hFile) {
        RtsLogMessage("[Err]SysFileSetPos invalid parameters\r\n");
        return 0;
    }
    if (std::fseek(hFile, static_cast<long>(ulOffset), SEEK_SET) != 0) {
        RtsLogMessage("[Err]SysFileSetPos-fseek failed\r\n");
        return 0;
    }
    return 1;
}

uint32_t SysFileGetPos(SYS_FILE hFile)
{
    if (!hFile) {
        RtsLogMessage("[Err]SysFileGetPos invalid parameters\r\n");
        return 0;
    }
    // A result of 0 stands both for the start of the file and for a failure; only the log tells
    // them apart.
    long pos = std::ftell(hFile);
    if (pos < 0) {
        RtsLogMessage("[Err]SysFileGetPos-ftell failed\r\n");
        return 0;
    }
    return static_cast<uint32_t>(pos);
}

int SysFileEOF(SYS_FILE hFile)
{
    if (!hFile) {
        RtsLogMessage("[Err]SysFileEOF invalid parameters\r\n");
        return 0;
    }
    // The flag is set by a read that hits the end, not by the position: after reading exactly 10
    // bytes of a 10-byte file this is still 0, and the next read sets it.
    return std::feof(hFile) ? 1 : 0;
}

int SysFileFlush(SYS_FILE hFile)
{
    if (!hFile) {
        RtsLogMessage("[Err]SysFileFlush invalid parameters\r\n");
        return 0;
    }
    if (std::fflush(hFile) != 0) {
        RtsLogMessage("[Err]SysFileFlush-fflush failed\r\n");
        return 0;
    }
    return 1;
}

int SysFileDelete(const char* pszPath)
{
    if (!pszPath) {
        RtsLogMessage("[Err]SysFileDelete invalid parameters\r\n");
        return 0;
    }
    std::string mapped = SysFileMapPathStr(pszPath);
    // remove also deletes an empty directory. For a refused name the log line shows an empty text,
    // since the mapped path is printed.
    if (mapped.empty() || std::remove(mapped.c_str()) != 0) {
        RtsLogMessage("[Err]SysFileDelete-remove failed, Name=%s\r\n", mapped.c_str());
        return 0;
    }
    return 1;
}

int SysFileRename(const char* pszOld, const char* pszNew)
{
    if (!pszOld || !pszNew) {
        RtsLogMessage("[Err]SysFileRename invalid parameters\r\n");
        return 0;
    }
    std::string from = SysFileMapPathStr(pszOld);
    std::string to = SysFileMapPathStr(pszNew);
    // An existing target file is replaced, as rename does on POSIX. SysDirRename shares this path.
    if (from.empty() || to.empty() || std::rename(from.c_str(), to.c_str()) != 0) {
        RtsLogMessage("[Err]SysFileRename-rename failed, Old=%s, New=%s\r\n", from.c_str(), to.c_str());
        return 0;
    }
    return 1;
}

int SysFileAccess(const char* pszPath, int iMode)
{
    if (!pszPath) {
        RtsLogMessage("[Err]SysFileAccess invalid parameters\r\n");
        return 0;
    }
    std::string mapped = SysFileMapPathStr(pszPath);
    // access answers 0 for success; the result here is turned round to 1 for yes.
    return !mapped.empty() && ::access(mapped.c_str(), iMode) == 0 ? 1 : 0;
}

// An empty file and a failure both give 0. SysFileStat keeps the two apart through its return
// value.
uint32_t SysFileGetSize(const char* pszPath)
{
    if (!pszPath) {
        RtsLogMessage("[Err]SysFileGetSize invalid parameters\r\n");
        return 0;
    }
    std::string mapped = SysFileMapPathStr(pszPath);
    struct stat st;
    if (mapped.empty() || ::stat(mapped.c_str(), &st) != 0) {
        RtsLogMessage("[Err]SysFileGetSize-stat failed\r\n");
        return 0;
    }
    return static_cast<uint32_t>(st.st_size);
}

int SysFileStat(const char* pszPath, uint32_t* pulSize)
{
    if (!pszPath || !pulSize) {
        RtsLogMessage("[Err]SysFileStat invalid parameters\r\n");
        return 0;
    }
    std::string mapped = SysFileMapPathStr(pszPath);
    struct stat st;
    if (mapped.empty() || ::stat(mapped.c_str(), &st) != 0)
        return 0;
    *pulSize = static_cast<uint32_t>(st.st_size);
    return 1;
}

int SysFileGetTime(const char* pszPath, SysFileTime* pTime)
{
    if (!pszPath || !pTime) {
        RtsLogMessage("[Err]SysFileGetTime invalid parameters\r\n");
        return 0;
    }
    std::string mapped = SysFileMapPathStr(pszPath);
    struct stat st;
    if (mapped.empty() || ::stat(mapped.c_str(), &st) != 0) {
        RtsLogMessage("[Err]SysFileGetTime-stat failed\r\n");
        return 0;
    }
    // st_ctime is the last change of the inode, such as a rename or new permissions, and not the
    // creation time.
    pTime->ulChange = static_cast<uint32_t>(st.st_ctime);
    pTime->ulAccess = static_cast<uint32_t>(st.st_atime);
    pTime->ulModify = static_cast<uint32_t>(st.st_mtime);
    return 1;
}

uint32_t SysFileGetSizeByHandle(SYS_FILE hFile)
{
    if (!hFile) {
        RtsLogMessage("[Err]SysFileGetSizeByHandle invalid parameters\r\n");
        return 0;
    }
    struct stat st;
    // Asks the descriptor, so bytes still in the stream's buffer are not counted until they are
    // flushed.
    if (::fstat(fileno(hFile), &st) != 0) {
        RtsLogMessage("[Err]SysFileGetSizeByHandle-stat failed\r\n");
        return 0;
    }
    return static_cast<uint32_t>(st.st_size);
}

// Directory names go through the same mapping as file names, so that they
// stay below the simulator root too.
int SysDirCreate(const char* pszPath)
{
    std::string mapped = SysFileMapPathStr(pszPath);
    // Creates one level only; the parent must exist. A null path maps to an empty one and fails
    // here as well.
    if (mapped.empty() || ::mkdir(mapped.c_str(), 0777) != 0) {
        RtsLogMessage("[Err]SysDirCreate-mkdir failed\r\n");
        return 0;
    }
    return 1;
}

int SysDirRemove(const char* pszPath)
{
    std::string mapped = SysFileMapPathStr(pszPath);
    if (mapped.empty() || ::rmdir(mapped.c_str()) != 0) {
        RtsLogMessage("[Err]SysDirRemove-rmdir failed\r\n");
        return 0;
    }
    return 1;
}

int SysDirRename(const char* pszOld, const char* pszNew)
{
    return SysFileRename(pszOld, pszNew);
}

uintptr_t SysDirOpen(const char* pszPattern)
{
    std::string name = pszPattern ? pszPattern : "";
    if (name.find('*') != std::string::npos)
        RtsLogMessage("dir open name * err\r\n");
    else if (name.find('?') != std::string::npos)
        RtsLogMessage("dir open name ? err\r\n");
    // Directory listing is not offered by the simulator.
    return 0;
}

int SysDirRead(uintptr_t hDir, char* pszName, SysDirInfo* pInfo)
{
    if (!hDir || !pszName)
        return 0;
    // No directory handle is ever given out (SysDirOpen), so nothing can be read.
    pszName[0] = '\0';
    if (pInfo)
        std::memset(pInfo, 0, sizeof *pInfo);
    return 1;
}

int SysDirRemoveTree(const char* pszPath)
{
    std::string mapped = SysFileMapPathStr(pszPath);
    // The root itself is never removed, whatever the spelling.
    std::error_code ec;
    // The text comparison catches the plain case, and equivalent catches other routes to the same
    // folder, such as a symbolic link. The answer is 1 whether or not something was removed.
    if (!mapped.empty() && mapped != SysGetSimRoot() && !fs::equivalent(mapped, SysGetSimRoot(), ec))
        fs::remove_all(mapped, ec);
    return 1;
}

int SysDirCopy(const char* pszSource, const char* pszDest)
{
    std::string from = SysFileMapPathStr(pszSource);
    std::string to = SysFileMapPathStr(pszDest);
    // Also catches a null source, so that strchr below never receives one.
    if (from.empty() || to.empty())
        return 1;
    std::error_code ec;
    // A '.' in the source names a file; otherwise the source is a directory.
    if (std::strchr(pszSource, '.'))
        fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    else
        fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    return 1;
}
