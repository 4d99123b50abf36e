// The controller lock in-process: decryption with the key slots, the lock
// record with salt and digest, its CRC, and the answers of lock and unlock.
#include "PswMng.h"
#include "RtsUtil.h"
#include "SimTestSupport.h"
#include "SysFile.h"
#include "SysOs.h"

#include <ctlproto/ByteIo.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;
using namespace simtest;

namespace {

class PswTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SysInit();
        root = tmp.path() + "/simrun";
        fs::create_directories(root + "/ffx0/runtimesystem");
        SysSetSimRoot(root);
        PswResetState();
    }
    void TearDown() override { SysSetSimRoot(""); }

    // Lock data for the code, encrypted with the public key of the slot.
    Bytes data(uint8_t slot, const std::string& code, uint32_t word = 1)
    {
        std::string cipher = encryptLockCode(code, publicKeyOf(slot));
        Bytes b;
        putU32(b, word);
        b.insert(b.end(), cipher.begin(), cipher.end());
        b.push_back(0);
        return b;
    }
    // The public texts that the target information hands out, slot by slot.
    static std::string publicKeyOf(uint8_t slot)
    {
        static const char* const pubs[PSW_KEY_SLOTS] = {
            "54247 801719", "29639 494449", "58341 531313", "40357 178723", "49249 374183",
            "21035 698167", "14065 175871", "10435 260033", "62507 639077", "38563 290753"};
        return pubs[slot];
    }
    std::string recordPath() { return root + "/ffx0/runtimesystem/psw.ini"; }

    TempDir tmp;
    std::string root;
};

} // namespace

TEST_F(PswTest, KeySlotsPairUp)
{
    uint8_t slot = 99;
    char pub[PSW_KEY_TEXT_MAX + 1];
    uint32_t n = PswPickKey(&slot, pub);
    ASSERT_LT(slot, PSW_KEY_SLOTS);
    EXPECT_EQ(n, std::strlen(pub));
    EXPECT_EQ(std::string(pub), publicKeyOf(slot));
    char prv[PSW_KEY_TEXT_MAX + 1];
    for (uint8_t s = 0; s < PSW_KEY_SLOTS; ++s) {
        ASSERT_GT(PswGetPrivateKey(s, prv), 0u);
        std::string p(prv), q = publicKeyOf(s);
        EXPECT_EQ(p.substr(p.find(' ')), q.substr(q.find(' '))) << int(s); // same modulus
        PswCode code;
        Bytes d = data(s, "Abc~123");
        ASSERT_EQ(PswDecode(s, d.data(), static_cast<uint32_t>(d.size()), &code), 1) << int(s);
        EXPECT_STREQ(code.szCode, "Abc~123") << int(s);
    }
}

TEST_F(PswTest, RecordHoldsSaltAndDigestNotTheCode)
{
    Bytes d = data(3, "Secret-Code");
    ASSERT_EQ(LockController(3, d.data(), static_cast<uint32_t>(d.size())), PSW_OK);
    std::string raw = readFile(recordPath());
    ASSERT_EQ(raw.size(), 24u);
    Bytes rec(raw.begin(), raw.end());
    EXPECT_EQ(getU32(rec, 4), 16u);
    EXPECT_EQ(raw.find("Secret"), std::string::npos);
    Bytes zeroed = rec;
    zeroed[0] = zeroed[1] = zeroed[2] = zeroed[3] = 0;
    EXPECT_EQ(getU32(rec, 0), UtlCrc32(UtlCrc32Seed(), zeroed.data(), 24));
    EXPECT_EQ(PswIsLocked(), 1);

    // The same code locked again gets another salt.
    PswRecord first{};
    ASSERT_EQ(GetLocalPsw(&first), 1);
    Bytes u = data(3, "Secret-Code");
    ASSERT_EQ(UnLockController(3, u.data(), static_cast<uint32_t>(u.size())), PSW_OK);
    ASSERT_EQ(LockController(3, d.data(), static_cast<uint32_t>(d.size())), PSW_OK);
    PswRecord second{};
    ASSERT_EQ(GetLocalPsw(&second), 1);
    EXPECT_NE(std::memcmp(first.abyData, second.abyData, PSW_SALT_LEN), 0);
}

TEST_F(PswTest, LockAndUnlockAnswers)
{
    struct Step {
        bool lock;
        std::string code;
        uint16_t expected;
    } steps[] = {
        {false, "whatever1", PSW_NOT_LOCKED}, {true, "12345", PSW_BAD_LENGTH},
        {true, std::string(17, 'x'), PSW_BAD_LENGTH}, {true, "0123456789abcdef", PSW_OK},
        {true, "another-one", PSW_ALREADY_LOCKED},
    };
    EXPECT_EQ(LockController(0, nullptr, 0), PSW_DECRYPT_FAILED);
    uint8_t short3[3] = {1, 0, 0};
    EXPECT_EQ(LockController(0, short3, 3), PSW_DECRYPT_FAILED);
    for (const Step& s : steps) {
        Bytes d = data(0, s.code);
        uint16_t r = s.lock ? LockController(0, d.data(), static_cast<uint32_t>(d.size()))
                            : UnLockController(0, d.data(), static_cast<uint32_t>(d.size()));
        EXPECT_EQ(r, s.expected) << s.code;
    }
    // A lock without data is checked like any other lock: locked first.
    EXPECT_EQ(LockController(0, nullptr, 0), PSW_ALREADY_LOCKED);
    EXPECT_EQ(UnLockController(0, nullptr, 0), PSW_MISSING_DATA);
    uint8_t three[3] = {1, 0, 0};
    EXPECT_EQ(UnLockController(0, three, 3), PSW_MISSING_DATA);
    Bytes zeroWord = data(0, "0123456789abcdef", 0);
    EXPECT_EQ(PswCheck(0, zeroWord.data(), static_cast<uint32_t>(zeroWord.size())), 255);
    // Decrypted with another slot's key the code is wrong.
    Bytes otherSlot = data(0, "0123456789abcdef");
    EXPECT_EQ(PswCheck(1, otherSlot.data(), static_cast<uint32_t>(otherSlot.size())), 255);
    EXPECT_EQ(PswCheck(0, otherSlot.data(), static_cast<uint32_t>(otherSlot.size())), 1);
}

TEST_F(PswTest, MalformedCipherTextIsNotDecrypted)
{
    struct Case {
        std::string cipher;
        uint16_t lockResult;
    } cases[] = {
        {"+9912345", PSW_DECRYPT_FAILED},               // more digits than a number holds
        {"+03ab1", PSW_DECRYPT_FAILED},                 // not digits
        {"+x5", PSW_DECRYPT_FAILED},                    // no count
        {"", PSW_BAD_LENGTH},                           // nothing: an empty code
        {encryptLockCode("abcdef", publicKeyOf(0)) + "+0512", PSW_OK}, // incomplete last block ignored
    };
    for (const Case& c : cases) {
        PswResetState();
        fs::remove(recordPath());
        Bytes d;
        putU32(d, 1);
        d.insert(d.end(), c.cipher.begin(), c.cipher.end());
        d.push_back(0);
        EXPECT_EQ(LockController(0, d.data(), static_cast<uint32_t>(d.size())), c.lockResult) << c.cipher;
    }
}

TEST_F(PswTest, DamagedRecordCountsAsUnlocked)
{
    Bytes d = data(2, "tamper-me");
    ASSERT_EQ(LockController(2, d.data(), static_cast<uint32_t>(d.size())), PSW_OK);
    std::string raw = readFile(recordPath());
    struct Case {
        std::string content;
        uint8_t locked;
    } cases[] = {
        {raw, 1},
        {raw.substr(0, 23), 0},
        {raw + "x", 0},
        {std::string(raw).replace(10, 1, 1, static_cast<char>(raw[10] ^ 0x40)), 0},
        {std::string(), 0},
    };
    for (const Case& c : cases) {
        writeFile(recordPath(), c.content);
        PswResetState();
        EXPECT_EQ(PswIsLocked(), c.locked) << c.content.size();
    }
    // A record of the old clear form (length 6..16 with the code) is not valid.
    Bytes old;
    putU32(old, 0);
    putU32(old, 6);
    for (char ch : std::string("abcdef"))
        old.push_back(static_cast<uint8_t>(ch));
    uint32_t crc = UtlCrc32(UtlCrc32Seed(), old.data(), static_cast<uint32_t>(old.size()));
    ctlproto::putU32(old.data(), crc);
    writeFile(recordPath(), std::string(old.begin(), old.end()));
    PswResetState();
    EXPECT_EQ(PswIsLocked(), 0);
}

TEST_F(PswTest, WrongCodesSlowDownTheNextTries)
{
    Bytes d = data(4, "right-code");
    ASSERT_EQ(LockController(4, d.data(), static_cast<uint32_t>(d.size())), PSW_OK);
    Bytes wrong = data(4, "wrong-code");
    EXPECT_EQ(UnLockController(4, wrong.data(), static_cast<uint32_t>(wrong.size())), PSW_WRONG_CODE);
    EXPECT_EQ(UnLockController(4, d.data(), static_cast<uint32_t>(d.size())), PSW_WRONG_CODE);
    EXPECT_TRUE(fs::exists(recordPath()));
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_EQ(UnLockController(4, wrong.data(), static_cast<uint32_t>(wrong.size())), PSW_WRONG_CODE);
    EXPECT_EQ(UnLockController(4, d.data(), static_cast<uint32_t>(d.size())), PSW_WRONG_CODE); // waits 1 s now
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    EXPECT_EQ(UnLockController(4, d.data(), static_cast<uint32_t>(d.size())), PSW_OK);
    EXPECT_FALSE(fs::exists(recordPath()));
    EXPECT_EQ(PswIsLocked(), 0);
}

TEST_F(PswTest, KeyPairsCanComeFromTheConfiguration)
{
    fs::create_directories(root + "/ffx0/custom");
    writeFile(root + "/ffx0/QervRTS.cfg", "[PSWKEY]\r\nPUB5=17 3233\r\nPRV5=2753 3233\r\nPUB6=17 3233\r\n");
    char text[PSW_KEY_TEXT_MAX + 1];
    PswGetPrivateKey(5, text);
    EXPECT_STREQ(text, "2753 3233");
    PswGetPrivateKey(6, text); // only half a pair: the default stays
    EXPECT_STREQ(text, "21865 175871");
    std::string cipher = encryptLockCode("config", "17 3233");
    Bytes d;
    putU32(d, 1);
    d.insert(d.end(), cipher.begin(), cipher.end());
    d.push_back(0);
    PswCode code;
    ASSERT_EQ(PswDecode(5, d.data(), static_cast<uint32_t>(d.size()), &code), 1);
    EXPECT_STREQ(code.szCode, "config");
}
