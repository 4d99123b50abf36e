#include <base/Local8.h>

#include <gtest/gtest.h>

#include <QTextCodec>

#include <array>
#include <cstring>

using namespace vp;
using vp::local8::gbk;

namespace {

struct RoundTrip {
    const char* utf8;
    const char* gbkHex;
};

const RoundTrip kRoundTrips[] = {
    {"", ""},
    {"abc", "616263"},
    {"中文", "d6d0cec4"},
    {"电机1_启动", "b5e7bbfa315fc6f4b6af"},
    {"Motor电机ON", "4d6f746f72b5e7bbfa4f4e"},
    {"密码abc", "c3dcc2eb616263"},
    {"提示：请使用6～12位长度的密码。",
     "cce1cabea3bac7ebcab9d3c336a1ab3132cebbb3a4b6c8b5c4c3dcc2eba1a3"},
};

}  // namespace

TEST(Local8, RoundTripsMixedText)
{
    for (const RoundTrip& c : kRoundTrips) {
        const QString text = QString::fromUtf8(c.utf8);
        const QByteArray bytes = local8::encode(text);
        EXPECT_EQ(bytes.toHex(), QByteArray(c.gbkHex)) << c.utf8;
        EXPECT_EQ(local8::decode(bytes), text) << c.utf8;
        EXPECT_EQ(local8::byteLength(text), bytes.size()) << c.utf8;
        EXPECT_EQ(local8::decode(bytes.constData()), text) << c.utf8;
    }
}

TEST(Local8, AsciiTextsConvertAsTheCodecDoes)
{
    // ASCII takes a path of its own; a byte array keeps what follows a NUL,
    // as the codec's conversion does.
    const QByteArray withNul("ab\0cd", 5);
    EXPECT_EQ(local8::decode(withNul), gbk()->toUnicode(withNul));
    EXPECT_EQ(local8::decode(withNul).size(), 5);
    for (const char* text : {"", "x", "IF a THEN b := 16#FF; END_IF", "~\x7f\x01"}) {
        const QString s = QString::fromLatin1(text);
        EXPECT_EQ(local8::encode(s), gbk()->fromUnicode(s)) << text;
        EXPECT_EQ(local8::decode(QByteArray(text)), gbk()->toUnicode(QByteArray(text))) << text;
        EXPECT_EQ(local8::decode(text), gbk()->toUnicode(text)) << text;
        EXPECT_EQ(local8::byteLength(s), int(std::strlen(text))) << text;
    }
}

TEST(Local8, DecodeStopsAtNulOrLimit)
{
    const char raw[] = "\xd6\xd0\xce\xc4xyz\0tail";
    EXPECT_EQ(local8::decode(raw), QString::fromUtf8("中文xyz"));
    EXPECT_EQ(local8::decode(raw, 4), QString::fromUtf8("中文"));
    EXPECT_EQ(local8::decode(raw, 0), QString());
    EXPECT_EQ(local8::decode(nullptr), QString());
    // The limit may lie beyond the NUL: reading still stops there.
    EXPECT_EQ(local8::decode(raw, int(sizeof raw)), QString::fromUtf8("中文xyz"));
}

TEST(Local8, TruncateNeverSplitsACharacter)
{
    struct Case {
        const char* text;
        int maxBytes;
        const char* expected;
    };
    const Case cases[] = {
        {"中文abc", 0, ""},
        {"中文abc", 1, ""},
        {"中文abc", 2, "中"},
        {"中文abc", 3, "中"},
        {"中文abc", 4, "中文"},
        {"中文abc", 5, "中文a"},
        {"中文abc", 100, "中文abc"},
        {"a中b", 2, "a"},
        {"a中b", 3, "a中"},
        // A character GBK cannot hold counts as the one byte it becomes.
        {"a😀中", 2, "a😀"},
        {"a😀中", 3, "a😀"},
        {"a😀中", 4, "a😀中"},
    };
    for (const Case& c : cases) {
        const QString cut = local8::truncateBytes(QString::fromUtf8(c.text), c.maxBytes);
        EXPECT_EQ(cut, QString::fromUtf8(c.expected)) << c.text << " / " << c.maxBytes;
        EXPECT_LE(local8::byteLength(cut), qMax(c.maxBytes, 0));
    }
}

TEST(Local8, PasswordLimitCountsBytes)
{
    // Seven Chinese characters are fourteen bytes: above a 12-byte limit.
    EXPECT_EQ(local8::byteLength(QString::fromUtf8("一二三四五六七")), 14);
    EXPECT_EQ(local8::byteLength(QStringLiteral("abcdef")), 6);
}

TEST(Local8, ToFieldAndFromField)
{
    struct Case {
        const char* text;
        int width;
        const char* storedHex;  // the whole field
    };
    const Case cases[] = {
        {"ab", 6, "616200000000"},
        {"中文", 6, "d6d0cec40000"},
        {"中文", 5, "d6d0cec400"},
        {"中文", 4, "d6d0000000"},  // 3 bytes of room: only one character fits
        {"a中文", 5, "61d6d00000"},
        {"", 3, "000000"},
        {"x", 1, "00"},
    };
    for (const Case& c : cases) {
        std::array<char, 16> field;
        field.fill('\x55');
        local8::toField(field.data(), c.width, QString::fromUtf8(c.text));
        const QByteArray stored(field.data(), c.width);
        const QByteArray expected = QByteArray::fromHex(c.storedHex).left(c.width);
        EXPECT_EQ(stored.toHex(), expected.toHex()) << c.text << " / " << c.width;
        EXPECT_EQ(field[size_t(c.width)], '\x55') << "wrote past the field";
        const QString back = local8::fromField(field.data(), c.width);
        EXPECT_EQ(back, local8::decode(expected.constData()));
    }
}

TEST(Local8, FromFieldWithoutNulStopsAtWidth)
{
    const char field[4] = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(local8::fromField(field, 4), QStringLiteral("abcd"));
    EXPECT_EQ(local8::fromField(field, 2), QStringLiteral("ab"));
}

TEST(Local8, Latin1Strict)
{
    bool ok = false;
    EXPECT_EQ(local8::latin1Strict(QString::fromUtf8("Grüße"), &ok), QByteArray("Gr\xfc\xdf" "e"));
    EXPECT_TRUE(ok);
    EXPECT_TRUE(local8::latin1Strict(QString::fromUtf8("任务1"), &ok).isEmpty());
    EXPECT_FALSE(ok);
}

TEST(Local8, OtherEncodingsCutBetweenCharacters)
{
    const QString text = QString::fromUtf8("ä中b");
    EXPECT_EQ(truncateEncoded(text, 4, TextEncoding::Utf8), QString::fromUtf8("ä"));
    EXPECT_EQ(truncateEncoded(text, 5, TextEncoding::Utf8), QString::fromUtf8("ä中"));
    EXPECT_EQ(truncateEncoded(text, 2, TextEncoding::Latin1), QString::fromUtf8("ä中"));
    EXPECT_EQ(encodeText(text, TextEncoding::Latin1), QByteArray("\xe4?b"));
}
