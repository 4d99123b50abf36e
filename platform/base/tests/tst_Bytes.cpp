#include <base/Bytes.h>

#include <gtest/gtest.h>

#include <functional>

using namespace vp;

TEST(ByteWriter, WritesEveryFieldByteExact)
{
    ByteWriter w;
    w.u8(0xAB)
        .i8(-2)
        .u16le(0x1234)
        .i16le(-2)
        .u32le(0xDEADBEEF)
        .i32le(-1)
        .u64le(0x0102030405060708ULL)
        .u16be(0x1234)
        .u32be(0xDEADBEEF)
        .f32le(1.0f)
        .f64le(-2.0)
        .bytes(QByteArray("xy"))
        .zeros(3);
    const QByteArray expected = QByteArray::fromHex(
        "ab"
        "fe"
        "3412"
        "feff"
        "efbeadde"
        "ffffffff"
        "0807060504030201"
        "1234"
        "deadbeef"
        "0000803f"
        "00000000000000c0"
        "7879"
        "000000");
    EXPECT_EQ(w.data().toHex(), expected.toHex());
}

TEST(ByteWriter, FixedTextCutsBetweenCharactersAndPads)
{
    struct Case {
        const char* text;
        int width;
        TextEncoding encoding;
        bool nul;
        const char* hex;
    };
    const Case cases[] = {
        {"中文", 4, TextEncoding::Gbk, true, "d6d00000"},
        {"中文", 4, TextEncoding::Gbk, false, "d6d0cec4"},
        {"中文", 3, TextEncoding::Gbk, false, "d6d000"},
        {"ab", 5, TextEncoding::Latin1, true, "6162000000"},
        {"中", 3, TextEncoding::Utf8, true, "000000"},
        {"中", 4, TextEncoding::Utf8, true, "e4b8ad00"},
        {"abc", 0, TextEncoding::Gbk, true, ""},
    };
    for (const Case& c : cases) {
        ByteWriter w;
        w.fixedText(QString::fromUtf8(c.text), c.width, c.encoding, c.nul);
        EXPECT_EQ(w.data().toHex(), QByteArray(c.hex)) << c.text << " / " << c.width;
    }
}

TEST(ByteWriter, PatchChecksBounds)
{
    ByteWriter w;
    w.u32le(0).u16le(0);
    EXPECT_TRUE(w.patchU32le(0, 0x11223344));
    EXPECT_TRUE(w.patchU16le(4, 0xAABB));
    EXPECT_FALSE(w.patchU32le(3, 1));   // would reach past the end
    EXPECT_FALSE(w.patchU32le(-1, 1));
    EXPECT_FALSE(w.patchU8(6, 1));
    EXPECT_EQ(w.data().toHex(), QByteArray("44332211bbaa"));
}

TEST(ByteReader, ReadsBackWhatWasWritten)
{
    ByteWriter w;
    w.u8(7).i16le(-300).u32le(0xCAFEBABE).i64le(-5).u16be(0xBEEF).u64be(42).f32le(3.5f).f64le(1e300);
    w.fixedText(QString::fromUtf8("电机"), 8);
    ByteReader r(w.data());
    EXPECT_EQ(r.u8(), 7);
    EXPECT_EQ(r.i16le(), -300);
    EXPECT_EQ(r.u32le(), 0xCAFEBABEu);
    EXPECT_EQ(r.i64le(), -5);
    EXPECT_EQ(r.u16be(), 0xBEEF);
    EXPECT_EQ(r.u64be(), 42u);
    EXPECT_EQ(r.f32le(), 3.5f);
    EXPECT_EQ(r.f64le(), 1e300);
    EXPECT_EQ(r.fixedText(8), QString::fromUtf8("电机"));
    EXPECT_TRUE(r.ok());
    EXPECT_TRUE(r.atEnd());
}

TEST(ByteReader, ShortReadsFailAndStayFailed)
{
    using Read = std::function<quint64(ByteReader&)>;
    const struct {
        const char* name;
        int width;
        Read read;
    } reads[] = {
        {"u8", 1, [](ByteReader& r) { return quint64(r.u8()); }},
        {"u16le", 2, [](ByteReader& r) { return quint64(r.u16le()); }},
        {"u16be", 2, [](ByteReader& r) { return quint64(r.u16be()); }},
        {"u32le", 4, [](ByteReader& r) { return quint64(r.u32le()); }},
        {"u32be", 4, [](ByteReader& r) { return quint64(r.u32be()); }},
        {"u64le", 8, [](ByteReader& r) { return r.u64le(); }},
        {"u64be", 8, [](ByteReader& r) { return r.u64be(); }},
        {"bytes", 5, [](ByteReader& r) { return quint64(r.bytes(5).size()); }},
        {"text", 6, [](ByteReader& r) { return quint64(r.fixedText(6).size()); }},
    };
    for (const auto& read : reads) {
        // One byte short of what the field needs.
        const QByteArray data(read.width - 1, '\x7f');
        ByteReader r(data);
        EXPECT_EQ(read.read(r), 0u) << read.name;
        EXPECT_FALSE(r.ok()) << read.name;
        EXPECT_EQ(r.pos(), 0) << read.name << ": a failed read must not consume";
        // Sticky: a read that would fit still gives 0 once the reader failed.
        if (read.width > 1) {
            EXPECT_EQ(r.u8(), 0) << read.name;
            EXPECT_FALSE(r.ok()) << read.name;
        }
    }
}

TEST(ByteReader, BadCountsAndSeeks)
{
    const QByteArray data = QByteArray::fromHex("0102030405");
    {
        ByteReader r(data);
        EXPECT_TRUE(r.bytes(-1).isEmpty());
        EXPECT_FALSE(r.ok());
    }
    {
        ByteReader r(data);
        EXPECT_TRUE(r.seek(5));
        EXPECT_TRUE(r.atEnd());
        EXPECT_FALSE(r.seek(6));
        EXPECT_FALSE(r.ok());
    }
    {
        ByteReader r(data);
        EXPECT_TRUE(r.skip(3));
        EXPECT_EQ(r.u16le(), 0x0504);
        EXPECT_FALSE(r.skip(1));
        EXPECT_FALSE(r.ok());
    }
}
