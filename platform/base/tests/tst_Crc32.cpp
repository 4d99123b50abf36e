#include <base/Crc32.h>

#include <gtest/gtest.h>

TEST(Crc32, KnownValuesAndChaining)
{
    EXPECT_EQ(vp::crc32(QByteArray("123456789")), 0xCBF43926u);
    EXPECT_EQ(vp::crc32(QByteArray()), 0u);
    EXPECT_EQ(vp::crc32(QByteArray("The quick brown fox jumps over the lazy dog")), 0x414FA339u);
    const quint32 first = vp::crc32(QByteArray("12345"));
    EXPECT_EQ(vp::crc32(QByteArray("6789"), first), 0xCBF43926u);
    EXPECT_EQ(vp::crc32(nullptr, 10, 7), 7u);
}
