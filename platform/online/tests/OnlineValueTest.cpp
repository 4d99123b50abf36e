// Online values: decoding by type and number base, encoding typed texts.

#include <online/OnlineValue.h>

#include <base/Bytes.h>
#include <base/Local8.h>
#include <projdata/VpCodes.h>

#include <QList>

#include <gtest/gtest.h>

using namespace vp::online;

namespace {

// Gives the low n bytes of v with the least significant first, so le(0xFB2E, 2) is 2E FB. A
// negative value cast to quint64 can be cut to the width of its type this way.
QByteArray le(quint64 v, int n)
{
    QByteArray b;
    for (int i = 0; i < n; ++i)
        b.append(char(quint8(v >> (8 * i))));
    return b;
}

}  // namespace

// The Int rows fix the meaning of base: 1 gives 2#, 2 gives plain decimal and 3 gives 16#. Real
// keeps its decimal text even under base 3.
TEST(OnlineValue, DecodesByTypeAndBase)
{
    struct Case {
        qint8 type;
        QByteArray bytes;
        int base;
        QString text;
    };
    vp::ByteWriter real;
    real.f32le(3.5f);
    vp::ByteWriter lreal;
    lreal.f64le(-0.125);
    // Signed types read the top bit as the sign: 0xFB2E is 64302, and 64302 - 65536 = -1234. The
    // Tod row counts milliseconds: 3600000 + 2 * 60000 + 3004 = 3723004.
    const QList<Case> cases = {
        {vp::TypeId::Bool, le(1, 1), 2, "TRUE"},
        {vp::TypeId::Bool, le(0, 1), 2, "FALSE"},
        {vp::TypeId::Bit, le(2, 1), 2, "TRUE"},
        {vp::TypeId::Int, le(0xFB2E, 2), 2, "-1234"},
        {vp::TypeId::Int, le(0xFFFF, 2), 3, "16#FFFF"},
        {vp::TypeId::Int, le(5, 2), 1, "2#101"},
        {vp::TypeId::UInt, le(0xFFFF, 2), 2, "65535"},
        {vp::TypeId::SInt, le(0x80, 1), 2, "-128"},
        {vp::TypeId::DInt, le(0xFFFFFFFF, 4), 2, "-1"},
        {vp::TypeId::DWord, le(0xDEADBEEF, 4), 3, "16#DEADBEEF"},
        {vp::TypeId::LInt, le(quint64(-5), 8), 2, "-5"},
        {vp::TypeId::Real, real.data(), 3, "3.5"},
        {vp::TypeId::LReal, lreal.data(), 2, "-0.125"},
        {vp::TypeId::Time, le(1500, 4), 2, "T#1500ms"},
        {vp::TypeId::Tod, le(3723004, 4), 2, "TOD#01:02:03.004"},
        {vp::TypeId::String, vp::local8::encode(QStringLiteral("温度ok")) + QByteArray(4, '\0'), 2, "温度ok"},
        {vp::TypeId::Int, le(1, 1), 2, ""},  // too short
    };
    for (const Case& c : cases) {
        // The checks don't stop the loop, so the trace tells which row failed.
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(decodeValue(c.type, c.bytes, c.base), c.text);
    }
}

TEST(OnlineValue, EncodesTypedTexts)
{
    // The size is the variable's size in bytes, which a String text must fit together with its
    // NUL.
    struct Case {
        qint8 type;
        int size;
        QString text;
        bool ok;
        QByteArray bytes;
    };
    vp::ByteWriter real;
    real.f32le(-2.5f);
    // Int takes 16#FFFF as a bit pattern but refuses 32768, which is above its decimal range. 1e40
    // is too large for a 32-bit float.
    const QList<Case> cases = {
        {vp::TypeId::Bool, 1, "true", true, le(1, 1)},
        {vp::TypeId::Bool, 1, "0", true, le(0, 1)},
        {vp::TypeId::Bool, 1, "yes", false, {}},
        {vp::TypeId::Int, 2, "-32768", true, le(0x8000, 2)},
        {vp::TypeId::Int, 2, "32768", false, {}},
        {vp::TypeId::Int, 2, "16#FFFF", true, le(0xFFFF, 2)},
        {vp::TypeId::UInt, 2, "-1", false, {}},
        {vp::TypeId::Byte, 1, "2#1010_1010", true, le(0xAA, 1)},
        {vp::TypeId::Byte, 1, "256", false, {}},
        {vp::TypeId::DInt, 4, "DINT#-7", true, le(quint32(-7), 4)},
        {vp::TypeId::Real, 4, "-2.5", true, real.data()},
        {vp::TypeId::Real, 4, "1e40", false, {}},
        {vp::TypeId::Time, 4, "T#1s500ms", true, le(1500, 4)},
        {vp::TypeId::String, 6, "'温度'", true, vp::local8::encode(QStringLiteral("温度")) + QByteArray(2, '\0')},
        {vp::TypeId::String, 4, "温度", false, {}},  // 4 GBK bytes and the NUL do not fit
        {vp::TypeId::Struct, 8, "1", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Fresh for each row, so an error text left by an earlier row can't satisfy the check
        // below.
        QByteArray out;
        QString error;
        EXPECT_EQ(encodeValue(c.type, c.size, c.text, out, &error), c.ok);
        // A refused text must leave a reason; what out then holds is not checked.
        if (c.ok)
            EXPECT_EQ(out, c.bytes);
        else
            EXPECT_FALSE(error.isEmpty());
    }
}
