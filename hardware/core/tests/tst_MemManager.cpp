// The process-image memory manager: first fit on 4-byte boundaries, windows,
// fixed places, recycling with merging, scratch copies.
#include <core/QHWMemManager.h>

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QVector>

namespace {

using Blocks = QVector<QPair<quint32, quint32>>;

// Flattens the free list of one area into offset and size pairs, in list order, so that a test
// compares the whole list with a literal and checks the order along with the contents.
Blocks blocks(QHWMemManager& m, quint8 area = 1)
{
    Blocks out;
    for (const tagOffsetMemoryInfo* b : *m.freeList(0, area))
        out.append({b->ulOffset, b->ulSize});
    return out;
}

// With every limit left at kNone the manager picks the place itself. A given offset asks for
// exactly that place, so request(5, 10) means bytes 10 to 14. The two limits bound an automatic
// search, and the upper one is the last byte allowed.
tagOffsetMemoryInfo request(quint32 size, quint32 offset = QHWMemManager::kNone, quint32 low = QHWMemManager::kNone,
                            quint32 high = QHWMemManager::kNone)
{
    tagOffsetMemoryInfo r;
    r.ulSize = size;
    r.ulOffset = offset;
    r.m_uiBaseOffset = low;
    r.maxOffset = high;
    return r;
}

// Gives the three areas different sizes so that a mix-up shows. The tests below find the 100 bytes
// under area code 1, the 50 under code 2 and the 20 under code 5.
QHWMemManager& init(QHWMemManager& m)
{
    m.InitMemory(100, 50, 20, 1);
    return m;
}

}  // namespace

TEST(MemManager, FirstFitOnFourByteBoundaries)
{
    QHWMemManager m;
    init(m);
    auto r = request(3);
    EXPECT_EQ(m.AllocOffset(0, 0, &r, 1), 0);
    // The start is aligned, the size is not rounded up: three bytes at 0 leave a free block that
    // begins at the odd offset 3.
    EXPECT_EQ(blocks(m), (Blocks{{3, 97}}));
    r = request(4);
    // The free block begins at 3, the next boundary is 4. Byte 3 is not lost but stays in the list
    // as a block of one byte, which RecycleMerges later joins again in its first row.
    EXPECT_EQ(m.AllocOffset(0, 0, &r, 1), 4);
    EXPECT_EQ(blocks(m), (Blocks{{3, 1}, {8, 92}}));
    EXPECT_EQ(blocks(m, 2), (Blocks{{0, 50}}));
    EXPECT_EQ(blocks(m, 5), (Blocks{{0, 20}}));
}

TEST(MemManager, Rows)
{
    struct Row {
        const char* what;
        tagOffsetMemoryInfo req;
        int result;
        Blocks after;
    };
    const quint32 N = QHWMemManager::kNone;
    // Limits are inclusive: 8 bytes fill the window 8 to 15, 9 do not fit. A lower limit of 6 is
    // rounded up to 8, so bytes 0 to 7 stay free. The fixed request at 98 would need bytes up to
    // 102 of an area that ends at 99. Requests of size 0 get a place but take nothing from the
    // list.
    const Row rows[] = {
        {"whole block", request(100), 0, {}},
        {"fixed in the middle", request(5, 10), 10, {{0, 10}, {15, 85}}},
        {"fixed at the start", request(5, 0), 0, {{5, 95}}},
        {"fixed at the end", request(5, 95), 95, {{0, 95}}},
        {"fixed beyond the area", request(5, 98), -1, {{0, 100}}},
        {"fixed of size 0", request(0, 40), 40, {{0, 100}}},
        {"window", request(8, N, 8, 15), 8, {{0, 8}, {16, 84}}},
        {"window too small", request(9, N, 8, 15), -1, {{0, 100}}},
        {"window with a gap", request(4, N, 6, N), 8, {{0, 8}, {12, 88}}},
        {"too large", request(101), -1, {{0, 100}}},
        {"automatic of size 0 at the lower limit", request(0, N, 12, N), 12, {{0, 100}}},
    };
    // A new manager for each row keeps the rows independent. The request is copied because
    // AllocOffset takes a pointer to a request it may change, while the rows are const.
    for (const Row& row : rows) {
        QHWMemManager m;
        init(m);
        tagOffsetMemoryInfo req = row.req;
        EXPECT_EQ(m.AllocOffset(0, 0, &req, 1), row.result) << row.what;
        EXPECT_EQ(blocks(m), row.after) << row.what;
    }
}

TEST(MemManager, FullAreaAndOverlaps)
{
    QHWMemManager m;
    init(m);
    auto r = request(100);
    ASSERT_EQ(m.AllocOffset(0, 0, &r, 1), 0);
    r = request(1);
    EXPECT_EQ(m.AllocOffset(0, 0, &r, 1), -1);
    // A module without outputs still gets a place in a full area.
    r = request(0);
    EXPECT_EQ(m.AllocOffset(0, 0, &r, 1), 0);
    EXPECT_TRUE(blocks(m).isEmpty());
    // Recycling into a full area puts the block back.
    auto back = request(10, 20);
    // Recycling answers 0 when the block is accepted and 1 when it is refused, unlike AllocOffset,
    // whose failure is -1 because 0 is a valid offset.
    EXPECT_EQ(m.RecycleOffset(0, back, 1), 0);
    EXPECT_EQ(blocks(m), (Blocks{{20, 10}}));
    // A fixed request over an allocated range fails.
    r = request(4, 28);
    // Bytes 28 to 31 are wanted, but the free block covers 20 to 29. A place that is free in part
    // is refused as a whole.
    EXPECT_EQ(m.AllocOffset(0, 0, &r, 1), -1);
    // Unknown area codes touch no list.
    r = request(4);
    EXPECT_EQ(m.AllocOffset(0, 0, &r, 3), -1);
    auto never = request(4);
    // This request was never placed, so its offset is still kNone and there is nothing to give
    // back.
    EXPECT_EQ(m.RecycleOffset(0, never, 1), 1);
    auto empty = request(0, 4);
    EXPECT_EQ(m.RecycleOffset(0, empty, 1), 1);
    EXPECT_EQ(m.RecycleMemory(back, nullptr), 1);
}

TEST(MemManager, RecycleMerges)
{
    struct Row { const char* what; Blocks before; QPair<quint32, quint32> block; Blocks after; };
    const Row rows[] = {
        {"fills the gap", {{0, 3}, {4, 96}}, {3, 1}, {{0, 100}}},
        {"before the first", {{10, 5}}, {2, 3}, {{2, 3}, {10, 5}}},
        {"joins the first", {{10, 5}}, {7, 3}, {{7, 8}}},
        {"behind the last", {{0, 5}}, {9, 3}, {{0, 5}, {9, 3}}},
        {"joins the last", {{0, 5}}, {5, 3}, {{0, 8}}},
        {"joins the previous", {{0, 5}, {20, 5}}, {5, 3}, {{0, 8}, {20, 5}}},
        {"joins the next", {{0, 5}, {20, 5}}, {17, 3}, {{0, 5}, {17, 8}}},
        {"between", {{0, 5}, {20, 5}}, {8, 3}, {{0, 5}, {8, 3}, {20, 5}}},
        {"overlaps", {{0, 5}, {20, 5}}, {3, 4}, {{0, 5}, {20, 5}}},
        {"overlaps the first", {{10, 5}}, {8, 4}, {{10, 5}}},
    };
    for (const Row& row : rows) {
        QHWMemManager m;
        m.InitMemory(100, 0, 0, 1);
        // Taking the whole area first leaves an empty list. The wanted starting list is then built
        // by recycling its blocks one by one, so the assertion below must hold before the row's
        // own block means anything.
        auto all = request(100);
        m.AllocOffset(0, 0, &all, 1);
        for (auto b : row.before) {
            auto rb = request(b.second, b.first);
            m.RecycleOffset(0, rb, 1);
        }
        ASSERT_EQ(blocks(m), row.before) << row.what;
        auto block = request(row.block.second, row.block.first);
        // Rows that overlap a free block expect 0 as well: bytes 3 to 6 meet the free bytes 0 to
        // 4, the call still answers 0, and the list stays as it was.
        EXPECT_EQ(m.RecycleOffset(0, block, 1), 0) << row.what;
        EXPECT_EQ(blocks(m), row.after) << row.what;
    }
}

TEST(MemManager, ScratchCopyLeavesTheLiveManager)
{
    QHWMemManager live;
    init(live);
    auto r = request(8);
    live.AllocOffset(0, 0, &r, 2);
    QHWMemManager scratch;
    scratch = live;
    auto t = request(40);
    // The copy inherits the 8 bytes already taken in area 2, so 40 bytes land at 8 and leave 2 of
    // 50. If the two managers shared a list, the live one would show the same change.
    EXPECT_EQ(scratch.AllocOffset(0, 0, &t, 2), 8);
    EXPECT_EQ(blocks(live, 2), (Blocks{{8, 42}}));
    EXPECT_EQ(blocks(scratch, 2), (Blocks{{48, 2}}));
}

TEST(MemManager, KeptPlacementIsTakenAgain)
{
    QHWMemManager m;
    init(m);
    auto* kept = new tagKeptMemoryInfo;
    kept->input = request(8, 40);
    m.keptMap(0).insert(7, kept);
    auto r = request(8);
    EXPECT_EQ(m.AllocOffset(0, 0, &r, 1), 0);  // the first block is not the kept one
    EXPECT_EQ(blocks(m), (Blocks{{8, 92}}));
    auto fixed = request(32, 8);
    m.AllocOffset(0, 0, &fixed, 1);  // now the free block starts at 40
    r = request(8);
    // The first argument is the key of the kept placement. Bytes 0 to 39 are taken by now, so the
    // one free block begins at 40, just where key 7 has its kept place.
    EXPECT_EQ(m.AllocOffset(7, 0, &r, 1), 40);
    // Without the key the kept block is passed over.
    QHWMemManager other;
    init(other);
    // The second manager gets a kept record of its own on the heap, not the pointer the first one
    // already holds.
    other.keptMap(0).insert(7, new tagKeptMemoryInfo(*kept));
    auto fix2 = request(40, 0);
    other.AllocOffset(0, 0, &fix2, 1);
    r = request(8);
    // Bytes 40 to 99 are free and 8 would fit, but the block begins at the place kept for key 7. A
    // request with key 0 skips that block entirely and finds no other.
    EXPECT_EQ(other.AllocOffset(0, 0, &r, 1), -1);
}

TEST(MemManager, SeededRunNeverOverlaps)
{
    // The fixed seed repeats the same sequence of steps, so a failure can be reproduced.
    QRandomGenerator rng(56);
    QHWMemManager m;
    m.InitMemory(4096, 0, 0, 1);
    QVector<tagOffsetMemoryInfo> placed;
    for (int step = 0; step < 800; ++step) {
        // Two steps in three allocate on average, so the area fills up and later requests meet a
        // fragmented list.
        if (placed.isEmpty() || rng.bounded(3) != 0) {
            auto r = request(1 + rng.bounded(64));
            if (rng.bounded(4) == 0) {
                r.m_uiBaseOffset = rng.bounded(2048);
                r.maxOffset = r.m_uiBaseOffset + 256;
            }
            const int at = m.AllocOffset(0, 0, &r, 1);
            // A request may fail once the area or its window is full. Nothing was placed then, so
            // there is nothing to check or record.
            if (at < 0)
                continue;
            ASSERT_EQ(at % 4, 0);
            if (r.m_uiBaseOffset != QHWMemManager::kNone) {
                ASSERT_GE(quint32(at), r.m_uiBaseOffset);
                ASSERT_LE(quint32(at) + r.ulSize - 1, r.maxOffset);
            }
            // The place is written into the request because RecycleOffset and the overlap checks
            // read it from there.
            r.ulOffset = quint32(at);
            for (const auto& p : placed)
                ASSERT_TRUE(r.ulOffset + r.ulSize <= p.ulOffset || p.ulOffset + p.ulSize <= r.ulOffset);
            placed.append(r);
        } else {
            const int i = rng.bounded(placed.size());
            m.RecycleOffset(0, placed[i], 1);
            placed.remove(i);
        }
        // Free blocks stay ordered, apart, non-empty and clear of placements.
        const Blocks free = blocks(m);
        quint64 used = 0;
        for (int i = 0; i < free.size(); ++i) {
            ASSERT_GT(free[i].second, 0u);
            if (i)
                ASSERT_LT(free[i - 1].first + free[i - 1].second, free[i].first + 1);
            used += free[i].second;
            for (const auto& p : placed)
                ASSERT_TRUE(free[i].first + free[i].second <= p.ulOffset || p.ulOffset + p.ulSize <= free[i].first);
        }
        quint64 taken = 0;
        for (const auto& p : placed)
            taken += p.ulSize;
        ASSERT_LE(used + taken, 4096u);
    }
    // Everything back: one block again.
    for (auto& p : placed)
        m.RecycleOffset(0, p, 1);
    // The blocks return in the order they were placed, not by offset, so reaching one block needs
    // merging on both sides. A lost byte or a missed merge would leave a different list.
    EXPECT_EQ(blocks(m), (Blocks{{0, 4096}}));
}
