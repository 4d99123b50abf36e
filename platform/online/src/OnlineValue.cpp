/*
 * Converts between the raw little-endian bytes of a controller variable and the text shown to or
 * typed by the user. The overloads that take a type code do the work; those that take a variable
 * look up its enumeration first and fall back to the type code when there is none. wireSize fixes
 * how many bytes a type of fixed size occupies. Reading covers more types than writing: dates,
 * times of day and pointers can be shown but are refused as input.
 */
#include <online/OnlineValue.h>

#include <base/Bytes.h>
#include <base/Local8.h>
#include <corefunc/CoreFunc.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CBaseType.h>
#include <projdata/VpCodes.h>

#include <QDateTime>

#include <cerrno>
#include <limits>

namespace vp::online {

namespace {

bool isSigned(qint8 t)
{
    return t == TypeId::SInt || t == TypeId::Int || t == TypeId::DInt || t == TypeId::LInt || t == TypeId::Enum;
}

bool isInteger(qint8 t)
{
    switch (t) {
    case TypeId::SInt: case TypeId::USInt: case TypeId::Byte:
    case TypeId::Int: case TypeId::UInt: case TypeId::Word:
    case TypeId::DInt: case TypeId::UDInt: case TypeId::DWord:
    case TypeId::LInt: case TypeId::ULInt: case TypeId::LWord:
    case TypeId::Enum:
        return true;
    default:
        return false;
    }
}

// bits holds the value zero-extended. Binary and hexadecimal show the raw pattern, also for signed
// types: an INT of -1 reads 16#FFFF.
QString formatInteger(quint64 bits, int size, bool signedType, int base)
{
    if (base == NumberBase::Hexadecimal)
        return QStringLiteral("16#") + QString::number(bits, 16).toUpper();
    if (base == NumberBase::Binary)
        return QStringLiteral("2#") + QString::number(bits, 2);
    if (signedType) {
        // For an INT the shift is 48: 0xFFFE moves to the top 16 bits, and the shift back copies
        // the sign bit down, giving -2.
        const int shift = 64 - 8 * size;
        const qint64 value = qint64(bits << shift) >> shift;  // sign-extend
        return QString::number(value);
    }
    return QString::number(bits);
}

QString formatTime(quint32 ms)
{
    return QStringLiteral("T#%1ms").arg(ms);
}

// "16#FF", "2#101", "8#17", "-12", "1_000"; signed types accept a sign.
bool parseInteger(const QString& text, int size, bool signedType, quint64& bits)
{
    QString t = text.trimmed();
    // The first character tells the two meanings of # apart: in 16#FF it is a digit, so the prefix
    // stays for the base step below. INT#16#FF loses INT# here and 16# there.
    const int hash = t.indexOf(QLatin1Char('#'));
    // A typed literal "INT#5" drops its type.
    if (hash > 0 && !t.left(hash).at(0).isDigit()) {
        t = t.mid(hash + 1);
    }
    bool negative = false;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        negative = t.startsWith(QLatin1Char('-'));
        t = t.mid(1);
    }
    int base = 10;
    const int baseHash = t.indexOf(QLatin1Char('#'));
    if (baseHash > 0) {
        bool ok = false;
        base = t.left(baseHash).toInt(&ok);
        if (!ok || (base != 2 && base != 8 && base != 16))
            return false;
        t = t.mid(baseHash + 1);
    }
    if (t.isEmpty())
        return false;
    const QByteArray digits = t.toLatin1();
    // Cleared first because the conversion is judged by errno, and a value left by an earlier call
    // would count as a failure.
    errno = 0;
    const quint64 magnitude = CoreFunc::GetDecimalValue(digits.constData(), base);
    if (errno != 0)
        return false;
    const int bitsWide = 8 * size;
    // A 64-bit shift of a 64-bit value is undefined in C++, so eight-byte types take the full mask
    // directly.
    const quint64 mask = bitsWide >= 64 ? ~quint64(0) : ((quint64(1) << bitsWide) - 1);
    if (signedType && base == 10) {
        // The negative side reaches one further: for SINT the limit is 128, so -128 passes and 128
        // does not. The two's complement of 128, cut by the mask, is 0x80.
        const quint64 limit = quint64(1) << (bitsWide - 1);  // |min|
        if (negative ? magnitude > limit : magnitude >= limit)
            return false;
        bits = (negative ? (~magnitude + 1) : magnitude) & mask;
        return true;
    }
    // Signed types given in another base are taken as bit patterns, so 16#FFFF is accepted for an
    // INT and means -1. Unsigned types come here too: 256 does not fit one byte and is refused.
    if (negative || (magnitude & ~mask) != 0)
        return false;
    bits = magnitude;
    return true;
}

}  // namespace

// 0 means no fixed size: strings and the types not listed. decodeValue handles strings before
// asking and returns an empty text for the others.
int wireSize(qint8 t)
{
    switch (t) {
    case TypeId::Bool: case TypeId::Bit: case TypeId::SInt: case TypeId::USInt: case TypeId::Byte: case TypeId::ZO:
        return 1;
    case TypeId::Int: case TypeId::UInt: case TypeId::Word: case TypeId::Enum:
        return 2;
    case TypeId::DInt: case TypeId::UDInt: case TypeId::DWord: case TypeId::Real: case TypeId::Time:
    case TypeId::Date: case TypeId::Tod: case TypeId::Dt: case TypeId::Pointer:
        return 4;
    case TypeId::LInt: case TypeId::ULInt: case TypeId::LWord: case TypeId::LReal:
        return 8;
    default:
        return 0;
    }
}

QString decodeValue(qint8 t, const QByteArray& bytes, int base)
{
    if (t == TypeId::String)
        return local8::decode(bytes.constData(), bytes.size());
    const int size = wireSize(t);
    if (size == 0 || bytes.size() < size)
        return QString();
    ByteReader r(bytes);
    switch (t) {
    case TypeId::Bool:
    case TypeId::Bit:
    case TypeId::ZO:
        return r.u8() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case TypeId::Real:
        return QString::number(double(r.f32le()), 'g', 7);
    case TypeId::LReal:
        return QString::number(r.f64le(), 'g', 15);
    case TypeId::Time:
        return formatTime(r.u32le());
    // Counted in seconds since 1970 and shown in UTC, so the local time zone cannot shift the day:
    // 86400 gives D#1970-01-02.
    case TypeId::Date:
        return QStringLiteral("D#") + QDateTime::fromSecsSinceEpoch(r.u32le(), Qt::UTC).toString(QStringLiteral("yyyy-MM-dd"));
    case TypeId::Dt:
        return QStringLiteral("DT#")
               + QDateTime::fromSecsSinceEpoch(r.u32le(), Qt::UTC).toString(QStringLiteral("yyyy-MM-dd-hh:mm:ss"));
    case TypeId::Tod: {
        // Milliseconds since midnight: 3661001 gives TOD#01:01:01.001. The hour wraps at 24.
        const quint32 ms = r.u32le();
        return QStringLiteral("TOD#%1:%2:%3.%4")
            .arg(ms / 3600000 % 24, 2, 10, QLatin1Char('0'))
            .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
            .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
            .arg(ms % 1000, 3, 10, QLatin1Char('0'));
    }
    case TypeId::Pointer:
        return QStringLiteral("16#") + QString::number(r.u32le(), 16).toUpper();
    default:
        break;
    }
    quint64 bits = 0;
    for (int i = 0; i < size; ++i)
        bits |= quint64(quint8(bytes.at(i))) << (8 * i);
    return formatInteger(bits, size, isSigned(t), base);
}

// out is emptied first and set only on success, so a refused text leaves it empty. size matters
// for strings only; the other types have a fixed width.
bool encodeValue(qint8 t, int size, const QString& text, QByteArray& out, QString* error)
{
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    out.clear();
    const QString s = text.trimmed();
    ByteWriter w;
    switch (t) {
    case TypeId::Bool:
    case TypeId::Bit:
    case TypeId::ZO: {
        const QString u = s.toUpper();
        if (u == QLatin1String("TRUE") || u == QLatin1String("1"))
            w.u8(1);
        else if (u == QLatin1String("FALSE") || u == QLatin1String("0"))
            w.u8(0);
        else
            return fail(QStringLiteral("布尔值只能是TRUE或FALSE"));
        break;
    }
    case TypeId::Real:
    case TypeId::LReal: {
        bool ok = false;
        const double v = s.toDouble(&ok);
        if (!ok)
            return fail(QStringLiteral("不是实数"));
        if (t == TypeId::Real) {
            if (qAbs(v) > double(std::numeric_limits<float>::max()))
                return fail(QStringLiteral("超出REAL的范围"));
            w.f32le(float(v));
        } else {
            w.f64le(v);
        }
        break;
    }
    case TypeId::Time: {
        quint32 ms = 0;
        const QByteArray raw = s.toLatin1();
        if (!CoreFunc::IsTime(raw.constData(), ms))
            return fail(QStringLiteral("不是时间常量"));
        w.u32le(ms);
        break;
    }
    case TypeId::String: {
        QString v = s;
        if (v.size() >= 2 && v.startsWith(QLatin1Char('\'')) && v.endsWith(QLatin1Char('\'')))
            v = v.mid(1, v.size() - 2);
        // The limit counts encoded bytes, not characters, and size includes the terminating zero.
        // With size 5 at most 4 bytes of text fit, and abc becomes three bytes and two zeros, so
        // nothing of a longer old string remains.
        const QByteArray gbk = local8::encode(v);
        if (size <= 0 || gbk.size() > size - 1)
            return fail(QStringLiteral("字符串过长"));
        w.bytes(gbk).zeros(size - gbk.size());
        break;
    }
    default: {
        if (!isInteger(t))
            return fail(QStringLiteral("该类型的变量不能写入"));
        const int n = wireSize(t);
        quint64 bits = 0;
        if (!parseInteger(s, n, isSigned(t), bits))
            return fail(QStringLiteral("不是该类型的整数值"));
        for (int i = 0; i < n; ++i)
            w.u8(quint8(bits >> (8 * i)));
        break;
    }
    }
    out = w.take();
    return true;
}

QString decodeValue(const CBaseDB& var, const QByteArray& bytes, int numberBase)
{
    const qint8 t = var.GetTypeID();
    const CEnumType* type = t == TypeId::Enum ? CAppGlobalFunc::LookupEnumType(var.GetType()) : nullptr;
    // A known enumeration is shown by name whatever the number base. Data that are too short go to
    // the other overload, which returns an empty text.
    if (!type || bytes.size() < wireSize(t))
        return decodeValue(t, bytes, numberBase);
    ByteReader r(bytes);
    const int value = r.i16le();
    QString name;
    return type->LookupName(value, name) ? name : QString::number(value);
}

bool encodeValue(const CBaseDB& var, int size, const QString& text, QByteArray& out, QString* error)
{
    const qint8 t = var.GetTypeID();
    const CEnumType* type = t == TypeId::Enum ? CAppGlobalFunc::LookupEnumType(var.GetType()) : nullptr;
    if (!type)
        return encodeValue(t, size, text, out, error);
    out.clear();
    QString s = text.trimmed();
    const int hash = s.indexOf(QLatin1Char('#'));
    // For an enumeration named Color, both Color#Red and color#Red become Red; a different prefix
    // is left in the text.
    if (hash > 0 && s.left(hash).trimmed().compare(type->GetName(), Qt::CaseInsensitive) == 0)
        s = s.mid(hash + 1).trimmed();
    int value = 0;
    QString name;
    if (!type->LookupValue(s, value)) {
        // A number counts when the enumeration has a value of it.
        QByteArray number;
        // The encoded bytes are read back before the lookup, so 2 and 16#2 count as the same
        // value. The inner reason is not asked for: the user gets one message that names the type.
        if (!encodeValue(TypeId::Enum, size, s, number) || !type->LookupName(ByteReader(number).i16le(), name)) {
            if (error)
                *error = QStringLiteral("不是%1类型的值").arg(type->GetName());
            return false;
        }
        out = number;
        return true;
    }
    out = ByteWriter().i16le(qint16(value)).take();
    return true;
}

}  // namespace vp::online
