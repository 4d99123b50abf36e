// CRC-32, the zero-seeded CRC, the boot-file checksum fed in chunks and the
// serial block sum.
#include <ctlproto/Checksum.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ctlproto;

TEST(Checksum, Crc32KnownValuesAndChaining)
{
    const std::string check = "123456789";
    EXPECT_EQ(ctlproto::crc32(0, check.data(), check.size()), 0xCBF43926u);
    EXPECT_EQ(ctlproto::crc32(0, check.data(), 0), 0u);
    EXPECT_EQ(ctlproto::crc32(7, nullptr, 10), 7u);
    EXPECT_EQ(ctlproto::crc32(ctlproto::crc32(0, "12345", 5), "6789", 4), 0xCBF43926u);
    const std::vector<uint8_t> zeros(24, 0);
    EXPECT_EQ(zeroSeed(), ctlproto::crc32(0, zeros.data(), zeros.size()));
    std::vector<uint8_t> prefixed = zeros;
    prefixed.insert(prefixed.end(), check.begin(), check.end());
    EXPECT_EQ(zeroSeededCrc32(check.data(), check.size()), ctlproto::crc32(0, prefixed.data(), prefixed.size()));
}

TEST(Checksum, BootFileCrcCountsItsStoredFieldAsZeroInAnyChunks)
{
    std::vector<uint8_t> file(100);
    for (size_t i = 0; i < file.size(); ++i)
        file[i] = static_cast<uint8_t>(i * 7 + 3);
    std::vector<uint8_t> zeroed = file;
    for (size_t i = 20; i < 24; ++i)
        zeroed[i] = 0;
    const uint32_t expected = zeroSeededCrc32(zeroed.data(), zeroed.size());
    EXPECT_EQ(bootFileCrc(file.data(), file.size()), expected);
    for (size_t chunk : {1u, 3u, 4u, 19u, 21u, 22u, 64u}) {
        BootFileCrc c;
        for (size_t at = 0; at < file.size(); at += chunk)
            c.update(file.data() + at, std::min(chunk, file.size() - at));
        EXPECT_EQ(c.value(), expected) << "chunks of " << chunk;
        ASSERT_TRUE(c.hasStored());
        EXPECT_EQ(c.stored(), 0xA49D968Fu) << "bytes 20..23 as they were";
    }
    // Files that end inside the field or before it.
    for (size_t size : {0u, 10u, 20u, 22u, 24u}) {
        std::vector<uint8_t> cut(zeroed.begin(), zeroed.begin() + static_cast<long>(size));
        BootFileCrc c;
        c.update(file.data(), size);
        EXPECT_EQ(c.value(), zeroSeededCrc32(cut.data(), cut.size())) << size;
        EXPECT_EQ(c.hasStored(), size >= 24) << size;
    }
}

TEST(Checksum, SerialBlockSumLeavesOutItsOwnByte)
{
    std::vector<uint8_t> block = {0xAA, 0xAA, 3, 0, 1, 0, 0x77, 1, 0x10, 0x20, 0x30};
    EXPECT_EQ(serialBlockSum(block.data(), block.size()), static_cast<uint8_t>(0xAA + 0xAA + 3 + 1 + 1 + 0x60));
    block[6] = 0;
    EXPECT_EQ(serialBlockSum(block.data(), block.size()), static_cast<uint8_t>(0xAA + 0xAA + 3 + 1 + 1 + 0x60));
}
