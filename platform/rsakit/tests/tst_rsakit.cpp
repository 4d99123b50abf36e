#include <rsakit/RsaKit.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <thread>

namespace {

// A key pair whose texts fit the controller's 14-byte key slots.
constexpr const char* kPublicKey = "7 988027";
constexpr const char* kPrivateKey = "140863 988027";

struct Key {
    std::int32_t a[rsakit::kKeyWords];
    std::int32_t b[rsakit::kKeyWords];
};

std::uint64_t modPow(std::uint64_t base, std::uint64_t exp, std::uint64_t mod)
{
    unsigned __int128 result = 1, b = base % mod;
    while (exp) {
        if (exp & 1)
            result = result * b % mod;
        b = b * b % mod;
        exp >>= 1;
    }
    return static_cast<std::uint64_t>(result);
}

// The controller's side: every complete block is sign, two count digits and
// that many digits least significant first; the character is m mod 1000,
// negated for the sign '0'.
std::string decode(const std::string& cipher, const std::string& privateKey)
{
    const auto blank = privateKey.find(' ');
    const std::uint64_t d = std::stoull(privateKey.substr(0, blank));
    const std::uint64_t n = std::stoull(privateKey.substr(blank + 1));
    std::string code;
    size_t pos = 0;
    while (pos + 3 <= cipher.size()) {
        const char sign = cipher[pos];
        const int k = (cipher[pos + 1] - '0') * 10 + (cipher[pos + 2] - '0');
        if (pos + 3 + k > cipher.size())
            break;
        std::uint64_t c = 0;
        for (int i = k - 1; i >= 0; --i)
            c = c * 10 + static_cast<std::uint64_t>(cipher[pos + 3 + i] - '0');
        int m = static_cast<int>(modPow(c, d, n) % 1000);
        if (sign == '0')
            m = -m;
        code.push_back(static_cast<char>(m));
        pos += 3 + k;
    }
    return code;
}

std::string encrypt(const char* keyText, const char* code, int* result = nullptr)
{
    Key key;
    RsaSetPswBufLen(0);
    EXPECT_EQ(RsaLoadKey(keyText, key.a, key.b), 0) << keyText;
    char out[rsakit::kCipherTextMax];
    std::memset(out, 'x', sizeof out);
    const int len = RsaEncrypt(code, key.a, key.b, out);
    if (result)
        *result = len;
    return len < 0 ? std::string("<fail:") + out + ">" : std::string(out);
}

TEST(RsaKit, LoadKeyStoresDigitsLeastSignificantFirst)
{
    Key key;
    RsaSetPswBufLen(0);
    ASSERT_EQ(RsaLoadKey(kPublicKey, key.a, key.b), 0);
    EXPECT_EQ(key.a[0], 7);
    EXPECT_EQ(key.a[rsakit::kKeyCountSlot], 1);
    EXPECT_EQ(key.a[rsakit::kKeySignSlot], '+');
    const std::int32_t n[] = {7, 2, 0, 8, 8, 9};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(key.b[i], n[i]) << i;
    EXPECT_EQ(key.b[6], 0);
    EXPECT_EQ(key.b[rsakit::kKeyCountSlot], 6);
}

TEST(RsaKit, LoadKeyRefusesTextsThatAreNoKey)
{
    const char* bad[] = {"", "7", "7988027", "7  988027", "a 5", "7 1", "0 5", "7 -5", " 7 5", "7 5x"};
    for (const char* text : bad) {
        Key key;
        std::memset(key.a, 0x55, sizeof key.a);
        RsaSetPswBufLen(0);
        EXPECT_EQ(RsaLoadKey(text, key.a, key.b), -1) << '"' << text << '"';
        EXPECT_EQ(key.a[rsakit::kKeyCountSlot], 0) << text;
        EXPECT_EQ(key.b[rsakit::kKeyCountSlot], 0) << text;
    }
    Key key;
    EXPECT_EQ(RsaLoadKey(nullptr, key.a, key.b), -1);
}

TEST(RsaKit, KeyLengthBoundsTheKeyTextAndIsPerThread)
{
    Key key;
    EXPECT_EQ(RsaSetPswBufLen(4), 4);
    ASSERT_EQ(RsaLoadKey(kPublicKey, key.a, key.b), 0);  // reads "7 98"
    EXPECT_EQ(key.b[rsakit::kKeyCountSlot], 2);

    int otherThread = 0;
    std::thread([&] { otherThread = RsaSetPswBufLen(500); }).join();
    EXPECT_EQ(otherThread, rsakit::kKeyTextMax);
    ASSERT_EQ(RsaLoadKey(kPublicKey, key.a, key.b), 0);  // still 4 here
    EXPECT_EQ(key.b[rsakit::kKeyCountSlot], 2);
    EXPECT_EQ(RsaSetPswBufLen(9), 9);  // the length reported by the controller, NUL included
    ASSERT_EQ(RsaLoadKey(kPublicKey, key.a, key.b), 0);
    EXPECT_EQ(key.b[rsakit::kKeyCountSlot], 6);
}

TEST(RsaKit, CipherBlocksHaveSignCountAndReversedDigits)
{
    // 65^7 mod 988027 = 522534, 49^7 mod 988027 = 830942
    EXPECT_EQ(encrypt(kPublicKey, "A1"), "+06435225+06249038");
    EXPECT_EQ(encrypt(kPublicKey, ""), "");
}

TEST(RsaKit, TheControllerDecodesWhatWasEncrypted)
{
    const char* codes[] = {"123456", "abcdefghijklmnop", "Lock-Code 2024", "\x7f\x80\xff~!"};
    for (const char* code : codes) {
        int len = 0;
        const std::string cipher = encrypt(kPublicKey, code, &len);
        EXPECT_EQ(decode(cipher, kPrivateKey), code);
        EXPECT_EQ(len, static_cast<int>(cipher.size()));
        EXPECT_LT(len, rsakit::kCipherTextMax);
    }
}

TEST(RsaKit, RefusesWhatItCannotEncryptFaithfully)
{
    struct Case { const char* key; const char* code; };
    const Case cases[] = {
        {"3 100", "z"},                                   // 122 is not below n
        {"3 255", "\xff"},
        {"65537 123456789012345678901234567890", "abcdefghijklmnop"},  // ~16 x 33 chars > 199
    };
    for (const Case& c : cases) {
        int len = 0;
        const std::string out = encrypt(c.key, c.code, &len);
        EXPECT_EQ(len, -1) << c.key;
        EXPECT_EQ(out, "<fail:>") << c.key;
    }
    Key empty = {};
    char out[rsakit::kCipherTextMax];
    EXPECT_EQ(RsaEncrypt("123456", empty.a, empty.b, out), -1);
    EXPECT_EQ(RsaEncrypt("123456", nullptr, nullptr, out), -1);
}

} // namespace
