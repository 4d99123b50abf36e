// Files, directories, sockets and shared memory of the operating-system
// layer, with the simulator root in a temporary folder.
#include "LogCapture.h"
#include "SimTestSupport.h"
#include "SysFile.h"
#include "SysOs.h"
#include "SysShm.h"
#include "SysSock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;
using namespace simtest;

namespace {

class SysFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SysInit();
        root = tmp.path() + "/simrun";
        fs::create_directories(root + "/ffx0/custom");
        fs::create_directories(root + "/ffx0/user");
        SysSetSimRoot(root);
    }
    void TearDown() override { SysSetSimRoot(""); }

    TempDir tmp;
    std::string root;
    LogCapture log;
};

} // namespace

TEST_F(SysFileTest, RootComesFromTheProgramFolder)
{
    SysSetSimRoot("");
    std::string programRoot = SysGetSimRoot();
    EXPECT_EQ(programRoot.substr(programRoot.size() - 7), "/simrun");
    EXPECT_EQ(programRoot.find("/simrun"), programRoot.size() - 7);
    SysSetSimRoot(root);
    std::string dir;
    ASSERT_TRUE(SysGetRootDir(0, dir));
    EXPECT_EQ(dir, root + "/ffx0");
    ASSERT_TRUE(SysGetRootDir(4, dir));
    EXPECT_EQ(dir, root + "/ffx0/kernel/NX776C_logmsg.bin");
    ASSERT_TRUE(SysGetRootDir(3, dir));
    EXPECT_TRUE(fs::is_directory(root + "/ddrdir"));
    EXPECT_FALSE(SysGetRootDir(9, dir));
}

TEST_F(SysFileTest, ControllerNamesMapBelowTheRoot)
{
    struct Case {
        const char* name;
        std::string expected; // empty: refused
    } cases[] = {
        {"DEFAULT.PRG", root + "/ffx0/custom/DEFAULT.PRG"},
        {"\\ffx0\\user\\a.txt", root + "/ffx0/user/a.txt"},
        {"/ffx0/user/a.txt", root + "/ffx0/user/a.txt"},
        {"ffx0\\runtimesystem\\psw.ini", root + "/ffx0/runtimesystem/psw.ini"},
        {"/sdcard/QervRTS_SD.cfg", root + "/sdcard/QervRTS_SD.cfg"},
        {"/etc/passwd", root + "/etc/passwd"},
        {"\\FFX0\\USER\\b.txt", root + "/ffx0/user/b.txt"}, // existing folders by any case
        {"..\\..\\etc\\passwd", ""},
        {"\\ffx0\\..\\..\\x", ""},
        {"/ffx0/user/../../../x", ""},
        {"C:\\Windows\\win.ini", ""},
        {"ffx0:stream", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SysFileMapPathStr(c.name), c.expected) << c.name;
    EXPECT_TRUE(log.has("[Err]SysFileMapPath refused, Name=..\\..\\etc\\passwd\r\n"));
    // A path the kernel built from the root stays as it is.
    EXPECT_EQ(SysFileMapPathStr((root + "/ffx0/kernel/SerialNum.lic").c_str()), root + "/ffx0/kernel/SerialNum.lic");
    char buffer[SYS_PATH_BUF];
    EXPECT_EQ(SysFileMapPath(buffer, 0, "C:\\boot.ini"), 0);
    EXPECT_STREQ(buffer, "");
    std::string tooLong(600, 'a');
    EXPECT_EQ(SysFileMapPath(buffer, 0, ("\\ffx0\\" + tooLong).c_str()), 0);
}

TEST_F(SysFileTest, BareNameGoesToTheFlashRootOnceItIsThere)
{
    EXPECT_EQ(SysFileMapPathStr("DEFAULT.PRG"), root + "/ffx0/custom/DEFAULT.PRG");
    writeFile(root + "/ffx0/DEFAULT.PRG", "x");
    EXPECT_EQ(SysFileMapPathStr("DEFAULT.PRG"), root + "/ffx0/DEFAULT.PRG");
    EXPECT_EQ(SysFileMapPathStr("default.prg"), root + "/ffx0/DEFAULT.PRG");
}

TEST_F(SysFileTest, RefusedNamesNeverReachTheHost)
{
    std::string outside = tmp.path() + "/outside.txt";
    writeFile(outside, "secret");
    EXPECT_EQ(SysFileOpen("..\\outside.txt", "r"), nullptr);
    EXPECT_EQ(SysFileOpen("/ffx0/../../outside.txt", "w"), nullptr);
    EXPECT_EQ(SysFileDelete("..\\outside.txt"), 0);
    EXPECT_EQ(SysFileRename("..\\outside.txt", "x.txt"), 0);
    EXPECT_EQ(SysDirCreate("..\\made"), 0);
    EXPECT_EQ(SysDirRemoveTree("\\ffx0\\..\\.."), 1);
    EXPECT_EQ(SysDirRemoveTree("\\"), 1); // never the root itself
    for (const char* self : {".", "\\.", "/./", "ffx0/.."})
        EXPECT_EQ(SysDirRemoveTree(self), 1) << self; // nor the root by another spelling
    EXPECT_EQ(readFile(outside), "secret");
    EXPECT_TRUE(fs::exists(root + "/ffx0/custom"));
    EXPECT_FALSE(fs::exists(tmp.path() + "/made"));
}

TEST_F(SysFileTest, FilesReadWriteAndModes)
{
    SYS_FILE f = SysFileOpen("\\ffx0\\user\\data.bin", "w");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(SysFileWrite(f, "hello", 5), 5u);
    EXPECT_EQ(SysFileClose(f), 1);
    EXPECT_EQ(SysFileGetSize("\\ffx0\\user\\data.bin"), 5u);
    uint32_t size = 0;
    EXPECT_EQ(SysFileStat("\\ffx0\\user\\data.bin", &size), 1);
    EXPECT_EQ(size, 5u);
    SysFileTime times{};
    EXPECT_EQ(SysFileGetTime("\\ffx0\\user\\data.bin", &times), 1);
    EXPECT_GT(times.ulModify, 0u);

    f = SysFileOpen("\\ffx0\\user\\data.bin", "rw");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(SysFileSetPos(f, 4), 1);
    EXPECT_EQ(SysFileWrite(f, "O", 1), 1u);
    EXPECT_EQ(SysFileGetPos(f), 5u);
    EXPECT_EQ(SysFileGetSizeByHandle(f), 5u);
    SysFileClose(f);
    EXPECT_EQ(readFile(root + "/ffx0/user/data.bin"), "hellO");

    EXPECT_EQ(SysFileOpen("\\ffx0\\user\\missing.bin", "rw"), nullptr);
    EXPECT_TRUE(log.has("[Err]SysFileOpen-fopen failed, Name=" + root + "/ffx0/user/missing.bin, Mode=rw\r\n"));
    EXPECT_EQ(SysFileRead(nullptr, nullptr, 1), 0u);
    EXPECT_TRUE(log.has("[Err]SysFileRead invalid parameters\r\n"));
    EXPECT_EQ(SysFileRename("\\ffx0\\user\\data.bin", "\\ffx0\\user\\moved.bin"), 1);
    EXPECT_EQ(SysFileDelete("\\ffx0\\user\\moved.bin"), 1);
    EXPECT_EQ(SysFileGetSize("\\ffx0\\user\\moved.bin"), 0u);
    EXPECT_TRUE(log.has("[Err]SysFileGetSize-stat failed\r\n"));
}

TEST_F(SysFileTest, IecTaskHoldsAtMostSeventyFiles)
{
    static std::atomic<int> opened{-1};
    static std::atomic<bool> done{false};
    SysTaskCreate(
        "iecfiles", 40, 1, 0x7FFF, 0,
        [](void*) {
            std::vector<SYS_FILE> files;
            for (int i = 0; i < 71; ++i) {
                SYS_FILE f = SysFileOpen(("\\ffx0\\user\\f" + std::to_string(i)).c_str(), "w");
                if (!f)
                    break;
                files.push_back(f);
            }
            opened = static_cast<int>(files.size());
            SysFileClose(files.back());
            files.pop_back();
            SYS_FILE again = SysFileOpen("\\ffx0\\user\\again", "w");
            if (again)
                files.push_back(again);
            opened = opened * 1000 + static_cast<int>(files.size());
            for (SYS_FILE f : files)
                SysFileClose(f);
            done = true;
        },
        nullptr);
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(done);
    EXPECT_EQ(opened.load(), 70 * 1000 + 70);
    // A system task is not limited.
    std::vector<SYS_FILE> files;
    for (int i = 0; i < 75; ++i) {
        SYS_FILE f = SysFileOpen(("\\ffx0\\user\\s" + std::to_string(i)).c_str(), "w");
        ASSERT_NE(f, nullptr);
        files.push_back(f);
    }
    for (SYS_FILE f : files)
        SysFileClose(f);
}

TEST_F(SysFileTest, DirectoriesAndCopies)
{
    EXPECT_EQ(SysDirOpen("*.txt"), 0u);
    EXPECT_TRUE(log.has("dir open name * err\r\n"));
    EXPECT_EQ(SysDirOpen("a?.txt"), 0u);
    EXPECT_TRUE(log.has("dir open name ? err\r\n"));
    char name[32];
    EXPECT_EQ(SysDirRead(0, name, nullptr), 0);

    EXPECT_EQ(SysDirCreate("\\ffx0\\user\\sub"), 1);
    writeFile(root + "/ffx0/user/sub/a.txt", "A");
    EXPECT_EQ(SysDirCopy("\\ffx0\\user\\sub", "\\ffx0\\user\\copy"), 1);
    EXPECT_EQ(readFile(root + "/ffx0/user/copy/a.txt"), "A");
    EXPECT_EQ(SysDirCopy("\\ffx0\\user\\sub\\a.txt", "\\ffx0\\user\\b.txt"), 1);
    EXPECT_EQ(readFile(root + "/ffx0/user/b.txt"), "A");
    EXPECT_EQ(SysDirRemoveTree("\\ffx0\\user\\copy"), 1);
    EXPECT_FALSE(fs::exists(root + "/ffx0/user/copy"));
    EXPECT_EQ(SysDirRemove("\\ffx0\\user\\sub"), 0); // not empty
    EXPECT_TRUE(log.has("[Err]SysDirRemove-rmdir failed\r\n"));

    std::string drive, dir, file, ext;
    SysSplitPath("C:\\a\\b.c\\d.txt", &drive, &dir, &file, &ext);
    EXPECT_EQ(drive, "C:");
    EXPECT_EQ(dir, "\\a\\b.c\\");
    EXPECT_EQ(file, "d.txt");
    EXPECT_EQ(ext, ".c\\d.txt");
}

TEST_F(SysFileTest, SocketPoolAndHelpers)
{
    EXPECT_EQ(SysSockClose(1024), 0);
    EXPECT_TRUE(log.has("[Err]SysSockClose Err 1024!\n"));
    EXPECT_EQ(SysSockRecv(5, nullptr, 0, 0), 0);
    EXPECT_TRUE(log.has("[Err]SysSockRecv Err 5!\n"));
    int32_t s = SysSockCreate(2, 1, 0);
    ASSERT_GE(s, 0);
    uint32_t arg = 0;
    EXPECT_EQ(SysSockIoctl(s, 5, &arg), 1);
    EXPECT_EQ(arg, 0u);
    SysSockLinger linger{1, 3};
    EXPECT_EQ(SysSockSetOption(s, SYS_SOL_SOCKET, SYS_SO_LINGER, &linger, sizeof linger), 1);
    int32_t rcv = 65536;
    EXPECT_EQ(SysSockSetOption(s, SYS_SOL_SOCKET, SYS_SO_RCVBUF, &rcv, sizeof rcv), 1);
    EXPECT_EQ(SysSockClose(s), 1);
    EXPECT_EQ(SysSockClose(s), 0);

    char text[8];
    EXPECT_EQ(SysSockInetNtoa(SysSockInetAddr("192.168.0.1"), text, sizeof text), 1);
    EXPECT_STREQ(text, "192.168");
    EXPECT_EQ(SysSockHtons(0x1234), 0x3412);
    EXPECT_EQ(SysFreeSocketBuf(1024), 0);
    EXPECT_TRUE(log.has("[Err]SysFreeSocketBuf: ulIndex = 1024\r\n"));
}

// After the wait the platform sets hold the ready sockets only.
TEST_F(SysFileTest, SelectLeavesTheReadySocketsInThePlatformSet)
{
    ReadySocketPair pair;
    ASSERT_TRUE(pair.ok());
    const int32_t quiet = pair.quiet, busy = pair.busy;
    SysSockFdSet read{};
    read.ulCount = 3;
    read.aulIds[0] = static_cast<uint32_t>(quiet);
    read.aulIds[1] = static_cast<uint32_t>(busy);
    read.aulIds[2] = static_cast<uint32_t>(busy);
    SysSockTimeval wait{5, 0};
    EXPECT_EQ(SysSockSelect(0, &read, nullptr, nullptr, &wait), 1);
    ASSERT_EQ(read.ulPlatformCount, 1u);
    EXPECT_EQ(read.aulPlatform[0], static_cast<uint32_t>(SysSockGetPlatform(busy)));

    char got = 0;
    EXPECT_EQ(SysSockRecv(busy, &got, 1, 0), 1);
    SysSockTimeval none{0, 0};
    EXPECT_EQ(SysSockSelect(0, &read, nullptr, nullptr, &none), 0);
    EXPECT_EQ(read.ulPlatformCount, 0u) << "nothing is ready any more";
}

TEST_F(SysFileTest, SharedMemoryBlocks)
{
    uint32_t size = 16;
    void* a = SysShmOpen("blk", 0, &size);
    void* b = SysShmOpen("blk", 0, &size);
    void* c = SysShmOpen("other", 0, &size);
    ASSERT_TRUE(a && b && c);
    EXPECT_NE(a, b);
    uint32_t none = 0;
    EXPECT_EQ(SysShmOpen("zero", 0, &none), nullptr);
    EXPECT_EQ(SysShmOpen("phys", 0x1000, &size), nullptr);
    EXPECT_TRUE(log.has("do not support phy convert to virl"));
    EXPECT_EQ(SysShmWrite(a, 12, "abcd", 4), 4u);
    EXPECT_EQ(SysShmWrite(a, 13, "abcd", 4), 0u);
    EXPECT_EQ(SysShmWrite(c, 0, "zz", 2), 2u);
    EXPECT_EQ(SysShmClose(b), 1); // the middle one
    char out[4];
    EXPECT_EQ(SysShmRead(a, 12, out, 4), 4u);
    EXPECT_EQ(std::string(out, 4), "abcd");
    EXPECT_EQ(SysShmRead(c, 0, out, 2), 2u);
    EXPECT_EQ(SysShmRead(b, 0, out, 2), 0u);
    EXPECT_EQ(SysShmClose(b), 0);
    SysShmClose(a);
    SysShmClose(c);

    int onStack = 5;
    EXPECT_EQ(SysMemIsReadable(&onStack, sizeof onStack), 1);
    EXPECT_EQ(SysMemIsReadable(reinterpret_cast<void*>(16), 4), 0);
}
