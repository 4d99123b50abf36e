// The one byte reader and writer: field widths and byte orders, bounds that
// hold whatever the input, and the fixed-capacity writer.
#include <ctlproto/ByteIo.h>

#include <gtest/gtest.h>

using namespace ctlproto;

TEST(ByteIo, FieldsRoundTripInBothByteOrders)
{
    ByteWriter w;
    w.u8(0x01).i8(-2).u16(0x0302).i16(-3).u32(0x07060504).i32(-4).u64(0x0F0E0D0C0B0A0908ull);
    w.u16be(0x1011).u32be(0x12131415).u64be(0x161718191A1B1C1Dull);
    w.cstr("ab").fixedStr("xyz", 5).fixedStr("toolong", 4).zeros(3);
    const Bytes expected = {0x01, 0xFE, 0x02, 0x03, 0xFD, 0xFF, 0x04, 0x05, 0x06, 0x07, 0xFC, 0xFF, 0xFF, 0xFF,
                            0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15,
                            0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 'a',  'b',  0,    'x',  'y',  'z',
                            0,    0,    't',  'o',  'o',  0,    0,    0,    0};
    ASSERT_EQ(w.data(), expected);

    ByteReader r(w.data());
    EXPECT_EQ(r.u8(), 0x01);
    EXPECT_EQ(r.i8(), -2);
    EXPECT_EQ(r.u16(), 0x0302);
    EXPECT_EQ(r.i16(), -3);
    EXPECT_EQ(r.u32(), 0x07060504u);
    EXPECT_EQ(r.i32(), -4);
    EXPECT_EQ(r.u64(), 0x0F0E0D0C0B0A0908ull);
    EXPECT_EQ(r.u16be(), 0x1011);
    EXPECT_EQ(r.u32be(), 0x12131415u);
    EXPECT_EQ(r.u64be(), 0x161718191A1B1C1Dull);
    EXPECT_EQ(r.cstr(), "ab");
    EXPECT_EQ(r.fixedStr(5), "xyz");
    EXPECT_EQ(r.fixedStr(4), "too");
    EXPECT_EQ(r.remaining(), 3u);
    EXPECT_TRUE(r.ok());
}

TEST(ByteIo, EveryReadPastTheEndFailsReadsZeroAndConsumesNothing)
{
    const Bytes data = {1, 2, 3};
    struct Case {
        const char* what;
        void (*read)(ByteReader&);
    } cases[] = {
        {"u32", [](ByteReader& r) { EXPECT_EQ(r.u32(), 0u); }},
        {"u64be", [](ByteReader& r) { EXPECT_EQ(r.u64be(), 0u); }},
        {"bytes", [](ByteReader& r) { EXPECT_TRUE(r.bytes(4).empty()); }},
        {"skip", [](ByteReader& r) { EXPECT_FALSE(r.skip(4)); }},
        {"seek", [](ByteReader& r) { EXPECT_FALSE(r.seek(4)); }},
        {"cstr without NUL", [](ByteReader& r) { EXPECT_EQ(r.cstr(), ""); }},
        {"fixedStr", [](ByteReader& r) { EXPECT_EQ(r.fixedStr(4), ""); }},
        {"take of a huge count", [](ByteReader& r) { EXPECT_EQ(r.take(SIZE_MAX), nullptr); }},
        {"field at an offset", [](ByteReader& r) { EXPECT_EQ(r.u16At(2), 0); }},
        {"field at a huge offset", [](ByteReader& r) { EXPECT_EQ(r.u32At(SIZE_MAX - 1), 0u); }},
    };
    for (const Case& c : cases) {
        ByteReader r(data);
        ASSERT_EQ(r.u8(), 1) << c.what;
        c.read(r);
        EXPECT_FALSE(r.ok()) << c.what;
        EXPECT_EQ(r.pos(), 1u) << c.what;
        EXPECT_EQ(r.u8(), 0) << c.what << ": failed for good";
        EXPECT_EQ(r.remaining(), 0u) << c.what;
    }
    ByteReader none(nullptr, 100);
    EXPECT_EQ(none.size(), 0u) << "no data holds no bytes";
    EXPECT_EQ(none.u8(), 0);
    EXPECT_FALSE(none.ok());
}

TEST(ByteIo, FieldsAtOffsetsLeaveThePositionAndCopyZerosWhenShort)
{
    const Bytes data = {0x10, 0x20, 0x30, 0x40, 0x50};
    ByteReader r(data);
    EXPECT_EQ(r.u16At(1), 0x3020);
    EXPECT_EQ(r.u32At(1), 0x50403020u);
    EXPECT_EQ(r.u8At(4), 0x50);
    EXPECT_EQ(r.pos(), 0u);
    EXPECT_TRUE(r.holds(5, 0));
    EXPECT_FALSE(r.holds(6, 0));
    uint8_t out[3] = {9, 9, 9};
    EXPECT_TRUE(r.copyAt(3, 2, out));
    EXPECT_EQ(out[0], 0x40);
    EXPECT_FALSE(r.copyAt(3, 3, out));
    EXPECT_EQ(out[0] | out[1] | out[2], 0) << "a short copy leaves zeros";
    EXPECT_FALSE(r.ok());
}

TEST(ByteIo, SpanWriterStopsAtItsCapacityAndWritesNothingMore)
{
    uint8_t buf[8];
    std::memset(buf, 0xEE, sizeof buf);
    SpanWriter w(buf, 6);
    w.u32(0x04030201).u32(0x08070605);
    EXPECT_FALSE(w.ok());
    EXPECT_EQ(w.size(), 4u) << "the field that did not fit is not written in part";
    w.u8(9);
    EXPECT_EQ(w.size(), 4u);
    EXPECT_EQ(buf[4], 0xEE);
    EXPECT_EQ(buf[6], 0xEE) << "nothing beyond the capacity";

    uint8_t text[6];
    SpanWriter t(text, sizeof text);
    t.fixedStr("abcdefgh", 6);
    EXPECT_TRUE(t.ok());
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text)), "abcde");
    SpanWriter none(nullptr, 10);
    none.u8(1);
    EXPECT_FALSE(none.ok());
}

TEST(ByteIo, PatchesAndAlignmentOfTheGrowingWriter)
{
    ByteWriter w;
    w.u8(1).alignTo(4).u16(0);
    EXPECT_EQ(w.size(), 6u);
    EXPECT_TRUE(w.patchU16(4, 0xBEEF));
    EXPECT_TRUE(w.patchU8(1, 7));
    EXPECT_FALSE(w.patchU32(4, 1)) << "a patch must lie inside the data";
    EXPECT_FALSE(w.patchU16(SIZE_MAX, 1));
    EXPECT_EQ(w.data(), (Bytes{1, 7, 0, 0, 0xEF, 0xBE}));
    Bytes taken = w.take();
    EXPECT_EQ(taken.size(), 6u);
}
