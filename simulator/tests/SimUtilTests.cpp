// Runtime utilities, record packers, the report line, the retain memory
// image and the customer layer's identity answers.
#include "CstSram.h"
#include "LogCapture.h"
#include "RtsCst.h"
#include "RtsCtrl.h"
#include "RtsPack.h"
#include "RtsShmRam.h"
#include "RtsUtil.h"
#include "SimTestSupport.h"
#include "SysFile.h"
#include "SysOs.h"

#include <ctlproto/ByteIo.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;
using namespace simtest;

TEST(RtsUtil, Crc32AsZlib)
{
    EXPECT_EQ(UtlCrc32(0, "abc", 3), 0x352441C2u);
    // Continued CRCs equal one CRC over the whole.
    EXPECT_EQ(UtlCrc32(UtlCrc32(0, "ab", 2), "c", 1), 0x352441C2u);
    uint8_t zeros[24] = {};
    EXPECT_EQ(UtlCrc32Seed(), UtlCrc32(0, zeros, 24));
    EXPECT_EQ(Calculator_Crc32(0, "abc", 3), 0x352441C2u);
}

TEST(RtsUtil, FileChecksumIsTheSumOfAllBytes)
{
    SysInit();
    TempDir tmp;
    SysSetSimRoot(tmp.path());
    fs::create_directories(tmp.path() + "/ffx0/custom");
    std::string data(70000, '\0');
    uint32_t sum = 0;
    for (size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<char>(i * 31);
        sum += static_cast<uint8_t>(data[i]);
    }
    writeFile(tmp.path() + "/ffx0/custom/f.bin", data);
    EXPECT_EQ(UtlFileChecksum("f.bin"), sum);
    EXPECT_EQ(UtlFileChecksum("missing.bin"), 0u);
    SysSetSimRoot("");
}

TEST(RtsUtil, CalendarAndDigitHelpers)
{
    CBB_DateInfo d{};
    ASSERT_TRUE(CBB_GetDateInfoBySec(0, &d));
    EXPECT_EQ(d.ulYear, 1970u);
    EXPECT_EQ(d.byMonth, 1);
    EXPECT_EQ(d.byDay, 1);
    ASSERT_TRUE(CBB_GetDateInfoBySec(951782400, &d));
    EXPECT_EQ(d.ulYear, 2000u);
    EXPECT_EQ(d.byMonth, 2);
    EXPECT_EQ(d.byDay, 29);
    ASSERT_TRUE(CBB_GetDateInfoBySec(951868799, &d));
    EXPECT_EQ(d.byMonth, 2);
    ASSERT_TRUE(CBB_GetDateInfoBySec(1704067199, &d)); // 2023-12-31 23:59:59
    EXPECT_EQ(d.ulYear, 2023u);
    EXPECT_EQ(d.byMonth, 12);
    EXPECT_EQ(d.byDay, 31);
    EXPECT_EQ(CBB_GetSecByDate(2000, 3, 1), 951868800u);
    EXPECT_EQ(CBB_GetSecByDate(1970, 1, 0), 0u);
    EXPECT_EQ(CBB_GetSecByDate(2200, 1, 1), 0u); // beyond 32 bits
    EXPECT_EQ(CBB_GetDaysOfMonth(1900, 2), 28u);
    EXPECT_EQ(CBB_GetDaysOfMonth(2000, 2), 29u);
    EXPECT_EQ(CBB_GetDaysOfMonth(2001, 13), 0u);
    EXPECT_EQ(CBB_LeapDaysSince1970(31), 8u); // 1972 ... 2000

    LogCapture log;
    char c7 = '7', c8 = '8', cc = 'c';
    EXPECT_EQ(CBB_StrGetNumCharValue(&c7, 8), 7u);
    EXPECT_EQ(CBB_StrGetNumCharValue(&c8, 8), 0u);
    EXPECT_EQ(CBB_StrGetNumCharValue(&cc, 16), 12u);
    EXPECT_TRUE(CBB_StrIsNumChar(&cc, 16));
    EXPECT_FALSE(CBB_StrIsNumChar(&cc, 10));
    EXPECT_EQ(CBB_StrGetNumCharValue(nullptr, 10), 0u);
    EXPECT_TRUE(log.has("Warning: (NULL != pcChar) failed.\n"));
    char text[] = " \t ab \t";
    EXPECT_STREQ(CBB_StrTrimRight(CBB_StrTrimLeft(text)), "ab");
    char blanks[] = "  ";
    EXPECT_STREQ(CBB_StrTrimRight(blanks), "  ");
    EXPECT_EQ(CBB_ToLower('Q'), 'q');
}

TEST(RtsUtil, ListsFindItemsByTheirFirstWord)
{
    SysInit();
    UtlList* list = UtlListCreate(8);
    ASSERT_NE(list, nullptr);
    for (uint32_t key : {10u, 20u, 30u}) {
        auto* item = static_cast<uint32_t*>(UtlListNewItem(list));
        ASSERT_NE(item, nullptr);
        item[0] = key;
    }
    EXPECT_EQ(UtlListFind(list, 20), 1);
    EXPECT_FALSE(UtlListRemove(list, 99, true));
    EXPECT_EQ(list->ulCount, 3u);
    EXPECT_TRUE(UtlListRemove(list, 20, true));
    EXPECT_EQ(UtlListFind(list, 30), 1);
    EXPECT_EQ(UtlListGet(list, 2), nullptr);
    EXPECT_FALSE(UtlListRemoveAt(list, 2, true));
    EXPECT_TRUE(UtlListRemoveAt(list, 0, true));
    EXPECT_EQ(*static_cast<uint32_t*>(UtlListGet(list, 0)), 30u);
    UtlListDestroy(list);
}

TEST(RtsUtil, HashTableIgnoresCase)
{
    UtlHashTable* t = UtlHashCreate(7, true);
    int a = 1, b = 2;
    std::string key = "Motor1";
    EXPECT_TRUE(UtlHashInsert(t, key.c_str(), &a));
    key = "changed";
    EXPECT_FALSE(UtlHashInsert(t, "MOTOR1", &b));
    EXPECT_TRUE(UtlHashInsert(t, "Pump", &b));
    ASSERT_NE(UtlHashFind(t, "motor1"), nullptr);
    EXPECT_EQ(UtlHashFind(t, "motor1")->pValue, &a);
    EXPECT_EQ(UtlHashFind(t, "valve"), nullptr);
    EXPECT_EQ(UtlHashIndex(t, "ab"), ('A' + 'B') % 7);
    UtlHashTable* empty = UtlHashCreate(0, false);
    EXPECT_FALSE(UtlHashInsert(empty, "x", &a));
    UtlHashDestroy(empty);
    UtlHashDestroy(t);
}

TEST(RtsUtil, SystemAreaElements)
{
    ASSERT_NE(ShmGetRam(), nullptr);
    EXPECT_EQ(ShmGetTotalSize(), 37888u);
    uint32_t sizes[3];
    ShmGetBlockSizes(sizes);
    EXPECT_EQ(sizes[1], 16384u);
    EXPECT_EQ(ctlproto::getU32(ShmGetRam() + 48), 5120u); // offset of block 1
    uint32_t v = 1;
    EXPECT_EQ(ShmReadElement(1, 4095, &v), 4u);
    EXPECT_EQ(v, 0u);
    EXPECT_EQ(ShmReadElement(1, 4096, &v), 0u);
    EXPECT_EQ(ShmWriteElement(1, 1193, 7), 4u);
    EXPECT_EQ(ShmReadElement(1, 1193, &v), 4u);
    EXPECT_EQ(v, 7u);
    EXPECT_EQ(ctlproto::getU32(ShmGetRam() + 5120 + 4 * 1193), 7u);
    EXPECT_EQ(CstProcessHook(PH_POWER_ON, 0), 0u);
    ShmWriteElement(1, 1193, 0);
    EXPECT_EQ(CstProcessHook(PH_POWER_ON, 0), 1u);
}

TEST(RtsUtil, TargetIdAnswerMixesEveryInput)
{
    uint32_t base = UtlTargetIdAnswer(0x12345678, 50, 0);
    EXPECT_EQ(base, UtlTargetIdAnswer(0x12345678, 50, 0));
    EXPECT_NE(base, UtlTargetIdAnswer(0x12345679, 50, 0));
    EXPECT_NE(base, UtlTargetIdAnswer(0x12345678, 51, 0));
    EXPECT_NE(base, UtlTargetIdAnswer(0x12345678, 50, 1));
    uint8_t bytes[4];
    UtlSplitBytes(0x01020304, bytes);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(UtlPackBytes(bytes), 0x01020304u);
}

TEST(RtsUtil, LoginPackers)
{
    Bytes req = loginRequest(4, 6);
    RtsLoginText t{};
    EXPECT_EQ(UtlUnpackLoginText(req.data(), req.size(), &t), 16u);
    EXPECT_EQ(t.ulType, 4u);
    std::string pwd = "abc";
    req = loginRequest(1, 1, &pwd);
    EXPECT_EQ(UtlUnpackLoginText(req.data(), req.size(), &t), 20u);
    EXPECT_EQ(t.text, "abc");
    EXPECT_EQ(UtlUnpackLoginText(req.data(), 15, &t), 0u);
    EXPECT_EQ(UtlUnpackLoginText(req.data(), 18, &t), 0u); // password cut short

    RtsLoginReply r{};
    r.usResult = 1000;
    r.target.usMarker = 1;
    uint8_t out[216];
    ASSERT_EQ(UtlPackLoginReply(r, out, sizeof out), 216u);
    EXPECT_EQ(ctlproto::getU16(out), 1000);
    EXPECT_EQ(ctlproto::getU16(out + 210), 1);
    EXPECT_EQ(UtlPackLoginReply(r, out, 215), 0u);
}

TEST(RtsCtrl, ReportLineAndPort)
{
    char line[256];
    CtrlFormatReportLine("SysInit", true, line, sizeof line);
    EXPECT_EQ(std::string(line), "SysInit:" + std::string(56, ' ') + "[  OK  ]\n");
    CtrlFormatReportLine("CmInit", false, line, sizeof line);
    EXPECT_EQ(std::string(line), "*** CmInit ***:" + std::string(49, ' ') + "[FAILED]\n");
    CtrlFormatReportLine("Step\n", true, line, sizeof line);
    EXPECT_EQ(std::string(line).substr(0, 5), "Step:");
    std::string longName(70, 's');
    CtrlFormatReportLine(longName.c_str(), true, line, sizeof line);
    EXPECT_EQ(std::string(line), longName + ":[  OK  ]\n");

    struct Case {
        std::vector<const char*> args;
        uint16_t port;
    } cases[] = {
        {{"SoftPlcHost"}, 1200},          {{"SoftPlcHost", "70000"}, 4464}, {{"SoftPlcHost", "abc"}, 0},
        {{"SoftPlcHost", " 2345x"}, 2345}, {{"SoftPlcHost", "-1"}, 65535},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RtsParsePort(static_cast<int>(c.args.size()), c.args.data()), c.port) << c.args.back();
}

TEST(CstIdentity, TextsAndSerialNumber)
{
    SysInit();
    TempDir tmp;
    SysSetSimRoot(tmp.path());
    fs::create_directories(tmp.path() + "/ffx0/kernel");
    LogCapture log;
    char buf[32] = {};
    EXPECT_EQ(CstReadSerialNumber(buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "0000000000");
    EXPECT_TRUE(log.has("[file = RtsCstComm, line = "));
    writeFile(tmp.path() + "/ffx0/kernel/SerialNum.lic", "ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(CstReadSerialNumber(buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "ABCDEFGHIJKL");
    writeFile(tmp.path() + "/ffx0/kernel/SerialNum.lic", "");
    EXPECT_EQ(CstReadSerialNumber(buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "0000000000");
    EXPECT_EQ(CstWriteSerialNumber("SN42"), 1);
    EXPECT_EQ(readFile(tmp.path() + "/ffx0/kernel/SerialNum.lic"), std::string("SN42", 5));
    EXPECT_EQ(CstReadSerialNumber(buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "SN42");

    uint8_t mac[6];
    char macText[18];
    ASSERT_EQ(SysGetMacAddr(1, mac), 1);
    ASSERT_EQ(MacToStr(mac, macText), 1);
    EXPECT_STREQ(macText, "00:55:7b:b5:7d:f7");
    EXPECT_EQ(SysGetBoardHardWareVer(buf, sizeof buf), 1);
    EXPECT_EQ(std::string(buf), std::string("HW:NX776C-") + '\x01');
    EXPECT_EQ(SysGetBootVer(buf, sizeof buf), 0);

    std::string path = "x";
    CstMakePath(CST_DIR_RUNTIMESYSTEM, path, "psw.ini");
    EXPECT_EQ(path, tmp.path() + "/ffx0/runtimesystem/psw.ini");
    path = "pre/";
    CstMakePath(77, path, "tail");
    EXPECT_EQ(path, "pre/tail");

    // Hooks that look for files.
    fs::create_directories(tmp.path() + "/ffx0/custom");
    EXPECT_EQ(CstProcessHook(PH_NO_BOOT_PROJECT, 0), 0u);
    writeFile(tmp.path() + "/ffx0/nobootproject", "");
    EXPECT_EQ(CstProcessHook(PH_NO_BOOT_PROJECT, 0), 1u);
    char name[260] = {};
    EXPECT_EQ(CstProcessHook(PH_CONFIG_FILE_NAME, reinterpret_cast<uintptr_t>(name)), 0u);
    fs::create_directories(tmp.path() + "/ffx0/tervalis");
    fs::create_directories(tmp.path() + "/sdcard");
    writeFile(tmp.path() + "/ffx0/tervalis/QervRTS_Flash.cfg", "");
    EXPECT_EQ(CstProcessHook(PH_CONFIG_FILE_NAME, reinterpret_cast<uintptr_t>(name)), 1u);
    EXPECT_STREQ(name, "\\ffx0\\tervalis\\QervRTS_Flash.cfg");
    writeFile(tmp.path() + "/sdcard/QervRTS_SD.cfg", "");
    EXPECT_EQ(CstProcessHook(PH_CONFIG_FILE_NAME, reinterpret_cast<uintptr_t>(name)), 1u);
    EXPECT_STREQ(name, "/sdcard/QervRTS_SD.cfg");
    SysSetSimRoot("");
}

TEST(CstSram, FormattedAtStart)
{
    SysInit();
    LogCapture log;
    ASSERT_EQ(SramInit(), 0);
    EXPECT_TRUE(log.has("SRAM init to zero!\n"));
    EXPECT_TRUE(log.has(" pHeader->usHeader = 0\n"));
    uint8_t* img = SramImage();
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(ctlproto::getU16(img), 0xEEAE);
    EXPECT_EQ(ctlproto::getU16(img + 2), 7);
    // Descriptor of area 2 and its CRC over its first 12 bytes.
    const uint8_t* d2 = img + 4 + 16 * 2;
    EXPECT_EQ(ctlproto::getU32(d2 + 4), 17528u);
    EXPECT_EQ(ctlproto::getU32(d2 + 8), 0x20000u);
    EXPECT_EQ(ctlproto::getU32(d2 + 12), UtlCrc32(0, d2, 12));
    // Area 3 holds 10 at offset 16 and its CRC slot matches the area.
    EXPECT_EQ(ctlproto::getU32(img + 148600 + 16), 10u);
    EXPECT_EQ(ctlproto::getU32(img + 157848 + 4 * 3), UtlCrc32(0, img + 148600, 1024));

    uint8_t buf[64] = {};
    EXPECT_EQ(SramAreaRead(SRAM_RETAIN, buf, 4, 0), -1);
    EXPECT_TRUE(log.has("[Err]SRAM_AREA_HEADER != OK area:2 offset:0 value:0\n"));
    uint8_t forty[40];
    std::memset(forty, 0x5A, sizeof forty);
    EXPECT_EQ(SramAreaWrite(SRAM_PROJECTID, forty, 40, 0), 4);
    EXPECT_EQ(img[116 + 4], 0); // nothing beyond the 4-byte area
    EXPECT_EQ(SramAreaWrite(SRAM_TIMEZONE, forty, 4, 40), -1);
    EXPECT_TRUE(log.has("[Err]SRAM_ACCESS_OVERFLOW!\n"));
    EXPECT_EQ(SramAreaWrite(7, forty, 4, 0), -1);

    const uint8_t retain[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    EXPECT_EQ(SramSaveRetain(0, retain, sizeof retain), 0);
    EXPECT_EQ(SramRestoreRetain(0, buf, sizeof retain), 12);
    EXPECT_EQ(std::memcmp(buf, retain, sizeof retain), 0);
    // An image one byte longer than the area is refused whole: the one
    // saved before stays; one of the area's length fits.
    std::vector<uint8_t> image(0x20000 + 1, 0xA5);
    EXPECT_EQ(SramSaveRetain(0, image.data(), static_cast<uint32_t>(image.size())), -1);
    EXPECT_EQ(SramRestoreRetain(0, buf, sizeof retain), 12);
    EXPECT_EQ(std::memcmp(buf, retain, sizeof retain), 0);
    image.pop_back();
    EXPECT_EQ(SramSaveRetain(0, image.data(), static_cast<uint32_t>(image.size())), 0);
    EXPECT_EQ(img[17528 + 0x20000 - 1], 0xA5);
    EXPECT_EQ(img[17528 + 0x20000], 0) << "nothing past the area";
    EXPECT_EQ(SramSaveMArea(retain, 4, 100), 4);
    EXPECT_EQ(SramRestoreMArea(buf, 4, 100), 4);
    EXPECT_EQ(SramAreaRead(SRAM_M_AREA, buf, 4, 9000), -1);
    uint32_t len = 0;
    uint8_t sign = 0;
    EXPECT_EQ(SramAreaGetHeader(SRAM_RETAIN, &len, &sign), 0);
    EXPECT_EQ(sign, 'U');
    EXPECT_EQ(SramAreaGetHeader(9, &len, &sign), -1);
    EXPECT_EQ(SramGetOffsetofArea(6), 157848);
    EXPECT_EQ(SramGetOffsetofArea(7), -1);

    // A new start formats the image again.
    ASSERT_EQ(SramInit(), 0);
    EXPECT_EQ(SramAreaRead(SRAM_RETAIN, buf, 4, 0), -1);
}
