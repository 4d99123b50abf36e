/*
 * Exercises XcgApplyMemory and the Arena behind it, which share one process-wide pool: the static
 * reset() empties it and bytesInUse() reports it. Requests go through the C function and are then
 * judged by the pointer, the bytes behind it and the running total. Because that state outlives a
 * test, the fixture resets it before and after, and the totals expected below count from zero.
 */
#include <xcg/XcgApi.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

using vp::xcg::Arena;

namespace {

class ArenaTest : public testing::Test {
protected:
    void SetUp() override { Arena::reset(); }
    void TearDown() override { Arena::reset(); }
};

}  // namespace

TEST_F(ArenaTest, MemoryIsZeroedAlignedAndDistinct)
{
    const unsigned sizes[] = {0, 1, 7, 16, sizeof(tagXcgTreeNode), sizeof(tagXcgSymbol), 3000};
    unsigned char* previous = nullptr;
    // Memory is charged in whole 16-byte units: 0, 1, 7 and 16 bytes cost 16 each, and 3000 costs
    // 3008. A request for nothing still gets a pointer of its own.
    for (unsigned size : sizes) {
        auto* p = static_cast<unsigned char*>(XcgApplyMemory(size));
        ASSERT_NE(p, nullptr) << size;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u) << size;
        for (unsigned i = 0; i < size; ++i)
            ASSERT_EQ(p[i], 0) << size;
        EXPECT_NE(p, previous);
        previous = p;
    }
    EXPECT_EQ(Arena::bytesInUse(), 16u + 16 + 16 + 16 + ((sizeof(tagXcgTreeNode) + 15) / 16 * 16) +
                                       ((sizeof(tagXcgSymbol) + 15) / 16 * 16) + 3008);
}

TEST_F(ArenaTest, CapGivesNullInsteadOfAborting)
{
    constexpr unsigned kHalf = unsigned(Arena::kCapBytes / 2);
    ASSERT_NE(XcgApplyMemory(kHalf), nullptr);
    // kHalf + (kHalf - 16) + 16 comes to kCapBytes exactly, so the cap itself is still allowed.
    ASSERT_NE(XcgApplyMemory(kHalf - 16), nullptr);
    ASSERT_NE(XcgApplyMemory(16), nullptr);  // exactly at the cap
    EXPECT_EQ(Arena::bytesInUse(), Arena::kCapBytes);
    EXPECT_EQ(XcgApplyMemory(1), nullptr);
    EXPECT_EQ(XcgApplyMemory(sizeof(tagXcgTreeNode)), nullptr);
    EXPECT_EQ(Arena::bytesInUse(), Arena::kCapBytes);  // failures take nothing

    Arena::reset();
    EXPECT_EQ(Arena::bytesInUse(), 0u);
    auto* node = static_cast<tagXcgTreeNode*>(XcgApplyMemory(sizeof(tagXcgTreeNode)));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->kind, 0);
    EXPECT_EQ(node->next, nullptr);
}

TEST_F(ArenaTest, OversizedRequestsFail)
{
    EXPECT_EQ(XcgApplyMemory(unsigned(Arena::kCapBytes + 1)), nullptr);
    // In 32 bits, 0xFFFFFFFF + 15 is 14, which rounds down to 0 and would pass as a tiny request.
    EXPECT_EQ(XcgApplyMemory(0xFFFFFFFFu), nullptr);  // rounding must not wrap around
    EXPECT_EQ(Arena::bytesInUse(), 0u);
}

TEST_F(ArenaTest, ResetFreesEveryChunk)
{
    // Many small records across several chunks; after a reset the accounting
    // starts again and the sanitizer sees no leak at exit.
    for (int i = 0; i < 50000; ++i)
        ASSERT_NE(XcgApplyMemory(sizeof(tagXcgTreeNode)), nullptr);
    // At 16 bytes a record the sum would be only 800000; from 32 bytes on it is at least 1600000,
    // past 1048576.
    EXPECT_GT(Arena::bytesInUse(), quint64(1) << 20);
    Arena::reset();
    EXPECT_EQ(Arena::bytesInUse(), 0u);
}

TEST_F(ArenaTest, MemoryKeptByAResetComesBackZeroed)
{
    // A reset keeps chunks for the next compile: what was written into them
    // is gone when they are handed out again.
    constexpr unsigned kRecord = 4096;
    // 768 records; 4096 is a multiple of 16, so rounding adds nothing and the total is 3145728.
    constexpr int kRecords = 3 * (1 << 20) / kRecord;  // three chunks
    for (int i = 0; i < kRecords; ++i) {
        auto* p = static_cast<unsigned char*>(XcgApplyMemory(kRecord));
        ASSERT_NE(p, nullptr);
        std::memset(p, 0xA5, kRecord);
    }
    Arena::reset();
    EXPECT_EQ(Arena::bytesInUse(), 0u);
    for (int i = 0; i < kRecords; ++i) {
        auto* p = static_cast<unsigned char*>(XcgApplyMemory(kRecord));
        ASSERT_NE(p, nullptr);
        for (unsigned j = 0; j < kRecord; ++j)
            ASSERT_EQ(p[j], 0) << "record " << i << " byte " << j;
    }
    EXPECT_EQ(Arena::bytesInUse(), quint64(kRecords) * kRecord);
}
