// The runtime configuration file: section and key rules, values, the writer
// byte for byte, byte strings and the scrambled password form.
#include "RtsCfg.h"
#include "SimTestSupport.h"
#include "SysFile.h"
#include "SysOs.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using namespace simtest;

namespace {

class CfgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SysInit();
        root = tmp.path() + "/simrun";
        fs::create_directories(root + "/ffx0");
        SysSetSimRoot(root);
    }
    void TearDown() override { SysSetSimRoot(""); }

    void write(const std::string& text) { writeFile(root + "/ffx0/QervRTS.cfg", text); }
    std::string content() { return readFile(root + "/ffx0/QervRTS.cfg"); }

    TempDir tmp;
    std::string root;
    const char* file = "QervRTS.cfg";
};

} // namespace

TEST_F(CfgTest, SectionAndKeyRules)
{
    write("[RS232]\r\n"
          "port=3\r\n"
          "BAUDRATE =9600\r\n"
          ";STOPBITS=2\r\n"
          "PARITY=2 ;even\n"
          "HEX=0x10\tmore\r\n"
          "NEG=  -42xyz\r\n"
          "[PASSWORD]\r\n"
          "LEVEL=1\r\n"
          "[X_WATCHDOG_Y]\r\n"
          "INTERVAL=50\r\n");
    struct Case {
        const char* section;
        const char* key;
        bool found;
        int32_t value;
    } cases[] = {
        {"RS232", "PORT", true, 3},           // key in any case
        {"RS232", "BAUDRATE", false, -1},     // no blank before '='
        {"RS232", "STOPBITS", false, -1},     // comment line
        {"RS232", "PARITY", true, 2},         // value ends at ';'
        {"RS232", "HEX", true, 16},           // hexadecimal, ends at tab
        {"RS232", "NEG", true, -42},          // leading blanks, stops at a non-digit
        {"RS232", "LEVEL", false, -1},        // belongs to the next section
        {"PASSWORD", "LEVEL", true, 1},
        {"WATCHDOG", "INTERVAL", true, 50},   // section name as a substring
        {"rs232", "PORT", false, -1},         // section names keep their case
        {"NONE", "PORT", false, -1},
    };
    for (const Case& c : cases) {
        int32_t v = 0;
        EXPECT_EQ(CfgGetInt(file, c.section, c.key, &v, -1), c.found) << c.section << "/" << c.key;
        EXPECT_EQ(v, c.value) << c.section << "/" << c.key;
    }
    char buf[16];
    uint32_t len = sizeof buf;
    EXPECT_TRUE(CfgGetString(file, "RS232", "hex", buf, &len, nullptr));
    EXPECT_STREQ(buf, "0x10");
    EXPECT_EQ(len, 5u);
    len = 3;
    EXPECT_TRUE(CfgGetString(file, "RS232", "HEX", buf, &len, nullptr));
    EXPECT_STREQ(buf, "0x");
    len = 0;
    EXPECT_TRUE(CfgGetString(file, "RS232", "HEX", nullptr, &len, nullptr));
    EXPECT_EQ(len, 5u);
    len = sizeof buf;
    EXPECT_FALSE(CfgGetString(file, "RS232", "NOPE", buf, &len, "dflt"));
    EXPECT_STREQ(buf, "dflt");
    len = sizeof buf;
    EXPECT_FALSE(CfgGetString(file, "RS232", "NOPE", buf, &len, nullptr));
    EXPECT_EQ(len, 0u);
}

TEST_F(CfgTest, LongLinesAreReadInPiecesAndFFEndsTheFile)
{
    std::string filler(300, 'z');
    write("[A]\n" + filler + "\nK=7\n\xFF" "L=8\n");
    int32_t v = 0;
    EXPECT_TRUE(CfgGetInt(file, "A", "K", &v, 0));
    EXPECT_EQ(v, 7);
    EXPECT_FALSE(CfgGetInt(file, "A", "L", &v, 0));
    CfgFile f;
    ASSERT_TRUE(CfgFileOpen(file, "r", &f));
    char line[CFG_LINE_SIZE];
    bool end = false;
    const char* lineEnd = nullptr;
    EXPECT_EQ(CfgReadLine(&f, line, sizeof line, &end, &lineEnd), 4);
    EXPECT_STREQ(line, "[A]");
    EXPECT_STREQ(lineEnd, "\n");
    EXPECT_EQ(CfgReadLine(&f, line, sizeof line, &end, &lineEnd), 255);
    EXPECT_EQ(std::string(line), std::string(255, 'z'));
    CfgFileClose(&f);
}

TEST_F(CfgTest, WriterAppendsSectionAndKeyToAFileWithoutIt)
{
    write("[RS232]\r\nPORT=1\r\n");
    ASSERT_TRUE(CfgSetInt(file, "PLC", "BootIdTry", 7, 10));
    EXPECT_EQ(content(), "[RS232]\r\nPORT=1\r\n[PLC]\r\nBootIdTry=7\r\n");
}

TEST_F(CfgTest, WriterChangesOnlyTheValue)
{
    write("; head\r\n[PLC]\r\nBootIdOk=1\r\nBootIdTry=3 ; tries\r\nOther=x\r\n[NEXT]\r\nA=1\r\n");
    ASSERT_TRUE(CfgSetInt(file, "PLC", "BootIdTry", 12, 10));
    EXPECT_EQ(content(), "; head\r\n[PLC]\r\nBootIdOk=1\r\nBootIdTry=12\r\nOther=x\r\n[NEXT]\r\nA=1\r\n");
}

TEST_F(CfgTest, WriterPutsANewKeyAtTheEndOfItsSection)
{
    write("[PLC]\nBootIdOk=1\n[NEXT]\nA=1");
    ASSERT_TRUE(CfgSetString(file, "PLC", "BootIdTry", "2"));
    EXPECT_EQ(content(), "[PLC]\nBootIdOk=1\nBootIdTry=2\n[NEXT]\nA=1");
    ASSERT_TRUE(CfgSetString(file, "NEXT", "B", "5"));
    EXPECT_EQ(content(), "[PLC]\nBootIdOk=1\nBootIdTry=2\n[NEXT]\nA=1\nB=5\n");
    ASSERT_TRUE(CfgSetInt(file, "NEXT", "H", 255, 16));
    int32_t v = 0;
    EXPECT_TRUE(CfgGetInt(file, "NEXT", "H", &v, 0));
    EXPECT_EQ(v, 255);
}

TEST_F(CfgTest, WriterCreatesAMissingFileInTheCustomFolder)
{
    // A bare name without a file in the flash root means the custom folder.
    EXPECT_FALSE(CfgSetString(file, "TCPSERVER", "KEEPALIVE", "1500")); // no such folder yet
    fs::create_directories(root + "/ffx0/custom");
    ASSERT_TRUE(CfgSetString(file, "TCPSERVER", "KEEPALIVE", "1500"));
    EXPECT_EQ(readFile(root + "/ffx0/custom/QervRTS.cfg"), "[TCPSERVER]\r\nKEEPALIVE=1500\r\n");
    EXPECT_FALSE(fs::exists(root + "/ffx0/QervRTS.cfg"));
}

TEST_F(CfgTest, ByteStringsRoundTripAcrossLongLines)
{
    std::vector<uint8_t> data(300);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 7);
    write("[X]\r\nFIRST=1\r\n");
    ASSERT_TRUE(CfgSetData(file, "X", "BLOB", data.data(), static_cast<uint32_t>(data.size())));
    ASSERT_TRUE(CfgSetInt(file, "X", "AFTER", 9, 10));
    std::string text = content();
    EXPECT_NE(text.find("BLOB=2C010000" "00070E15"), std::string::npos);

    uint32_t len = 0;
    ASSERT_TRUE(CfgGetData(file, "X", "BLOB", nullptr, &len));
    EXPECT_EQ(len, 300u);
    std::vector<uint8_t> back(300);
    len = 300;
    ASSERT_TRUE(CfgGetData(file, "X", "BLOB", back.data(), &len));
    EXPECT_EQ(back, data);
    std::vector<uint8_t> small(10);
    len = 10;
    EXPECT_FALSE(CfgGetData(file, "X", "BLOB", small.data(), &len)); // longer than the buffer
    EXPECT_EQ(len, 0u);
    int32_t v = 0;
    EXPECT_TRUE(CfgGetInt(file, "X", "AFTER", &v, 0));
    EXPECT_EQ(v, 9);

    // Changing the long value keeps what follows it.
    uint8_t two[2] = {0xAB, 0xCD};
    ASSERT_TRUE(CfgSetData(file, "X", "BLOB", two, 2));
    EXPECT_EQ(content(), "[X]\r\nFIRST=1\r\nBLOB=02000000ABCD\r\nAFTER=9\r\n");
}

TEST_F(CfgTest, ScrambledValues)
{
    const uint8_t pwd[] = {'p', 'a', 's', 's'};
    std::vector<uint8_t> stored = CfgScramble(pwd, sizeof pwd);
    ASSERT_EQ(stored.size(), 8u);
    EXPECT_NE(std::vector<uint8_t>(stored.begin() + 4, stored.end()), std::vector<uint8_t>(pwd, pwd + 4));
    EXPECT_EQ(CfgUnscramble(stored.data(), 8, nullptr), 4u);
    uint8_t back[4];
    EXPECT_EQ(CfgUnscramble(stored.data(), 8, back), 4u);
    EXPECT_EQ(std::vector<uint8_t>(back, back + 4), std::vector<uint8_t>(pwd, pwd + 4));
    EXPECT_EQ(CfgUnscramble(stored.data(), 7, back), 0u); // shorter than it says

    std::vector<uint8_t> longPwd(130, 'q');
    std::vector<uint8_t> longStored = CfgScramble(longPwd.data(), 130);
    EXPECT_EQ(longStored[4] ^ longStored[4 + 60], 0); // the key repeats every 60 bytes
}
