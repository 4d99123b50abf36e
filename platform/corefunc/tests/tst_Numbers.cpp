/*
 * Checks CoreFunc's number parsing, byte swapping, checksums, random identifiers and path
 * clean-up, mostly against fixed results. Random output is checked by its form and by its spread
 * over repeated calls.
 */
#include <corefunc/CoreFunc.h>

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <cerrno>

TEST(GetDecimalValue, BasesUnderscoresAndErrors)
{
    struct Case {
        const char* text;
        int base;
        quint64 value;
        int err;  // errno afterwards (0: untouched)
    };
    // Too large a number gives the 64-bit maximum, which is also a valid result, so errno alone
    // tells the two apart. In base 16, a 1 followed by sixteen zeros is 2^64, the first value that
    // doesn't fit.
    const Case cases[] = {
        {"123", 10, 123, 0},
        {"1_000", 10, 1000, 0},
        {"FF", 16, 255, 0},
        {"ff_ff", 16, 65535, 0},
        {"1010", 2, 10, 0},
        {"17", 8, 15, 0},
        {"18446744073709551615", 10, 18446744073709551615ULL, 0},
        {"FFFFFFFFFFFFFFFF", 16, 18446744073709551615ULL, 0},
        {"18446744073709551616", 10, 18446744073709551615ULL, ERANGE},
        {"1_0000_0000_0000_0000", 16, 18446744073709551615ULL, ERANGE},
        {"12", 2, 0, EINVAL},
        {"8", 8, 0, EINVAL},
        {"1G", 16, 0, EINVAL},
        {"-1", 10, 0, EINVAL},
        {"", 10, 0, EINVAL},
        {"___", 10, 0, EINVAL},
        {"10", 7, 0, EINVAL},
    };
    for (const Case& c : cases) {
        // A successful call leaves errno as it was, so it has to be cleared before each case or an
        // earlier error would show up in the next one.
        errno = 0;
        EXPECT_EQ(CoreFunc::GetDecimalValue(c.text, c.base), c.value) << c.text;
        EXPECT_EQ(errno, c.err) << c.text;
    }
}

TEST(ByteOrder, Reversal)
{
    EXPECT_EQ(CoreFunc::TransEndian16(0x1234), 0x3412);
    EXPECT_EQ(CoreFunc::TransEndian16Signed(qint16(0xFF7F)), qint16(0x7FFF));
    EXPECT_EQ(CoreFunc::TransEndian16Signed(0x0180), qint16(0x8001));  // sign comes from the swapped bytes
    EXPECT_EQ(CoreFunc::TransEndian32(0x12345678u), 0x78563412u);
    EXPECT_EQ(CoreFunc::TransEndian32(CoreFunc::TransEndian32(0xDEADBEEFu)), 0xDEADBEEFu);
}

TEST(Checksums, Crc32AndSha256)
{
    const unsigned char check[] = "123456789";
    // The array also holds the closing NUL; length 9 keeps it out of the checksum.
    EXPECT_EQ(CoreFunc::CreateCRC32Checksum(check, 9), 0xCBF43926u);
    EXPECT_EQ(CoreFunc::CreateCRC32Checksum(check, 0), 0u);
    EXPECT_EQ(CoreFunc::Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(CoreFunc::Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(Identity, UuidAndSalt)
{
    // The fixed 4 and the [89ab] are the version and variant digits of a random UUID.
    const QRegularExpression uuid("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    EXPECT_TRUE(uuid.match(CoreFunc::GetUuid()).hasMatch()) << qPrintable(CoreFunc::GetUuid());
    EXPECT_NE(CoreFunc::GetUuid(), CoreFunc::GetUuid());

    const QRegularExpression salt("^[A-Za-z0-9]{32}$");
    QSet<QString> salts;
    QSet<QChar> used;
    for (int i = 0; i < 200; ++i) {
        const QString s = CoreFunc::RandomSalt32();
        ASSERT_TRUE(salt.match(s).hasMatch()) << qPrintable(s);
        salts.insert(s);
        for (QChar c : s)
            used.insert(c);
    }
    EXPECT_EQ(salts.size(), 200);
    // The alphabet is 26 + 26 + 10 = 62 characters, so an even draw gives each about 103 times.
    EXPECT_EQ(used.size(), 62);  // 6400 draws reach every character of the alphabet
}

TEST(FileNames, Format)
{
    // "." vanishes, ".." takes cert with it, and backslashes become slashes.
    EXPECT_EQ(CoreFunc::FormatFileName("C:\\vp\\.\\cert\\..\\own.der"), "C:/vp/own.der");
    EXPECT_EQ(CoreFunc::FormatFileName("a//b/"), "a/b");
}
