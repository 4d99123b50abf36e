/*
 * Implements the value types that nodes are built from, plus the counter of platform starts.
 * UaString keeps UTF-8 and UaUniString UTF-16, and conversions between the two go through QString.
 * Node ids and qualified names render without a prefix in namespace 0, and status codes render as
 * hexadecimal. A variant's built-in type is not stored: it follows from which alternative of the
 * std::variant is active, so the type table and that list of alternatives have to stay in step.
 */
#include <uasdk/UaNodeId.h>
#include <uasdk/UaPlatformLayer.h>
#include <uasdk/UaStatus.h>
#include <uasdk/UaString.h>
#include <uasdk/UaVariant.h>

#include <QTextCodec>

#include <atomic>
#include <cmath>

namespace {
std::atomic<int> g_initCount{0};
}

int UaPlatformLayer::init()
{
    ++g_initCount;
    return 0;
}

void UaPlatformLayer::cleanup()
{
    // A failed exchange reloads count with the current value, so the test for zero runs again
    // before each attempt. With two threads and a count of 1, one takes it to 0 and the other then
    // leaves the loop; an unmatched call never drives the count to -1.
    int count = g_initCount.load();
    while (count > 0 && !g_initCount.compare_exchange_weak(count, count - 1)) {
    }
}

int UaPlatformLayer::initCount()
{
    return g_initCount.load();
}

// ---------------------------------------------------------------------------------------------

UaString::UaString(const char* utf8) : m_utf8(utf8 ? utf8 : "") {}

UaString::UaString(const QString& text) : m_utf8(text.toUtf8()) {}

UaString UaString::fromLocal8Bit(const char* text)
{
    if (!text)
        return UaString();
    // The bytes are decoded as GBK whatever the system locale is, then stored as UTF-8 through the
    // QString constructor. Without this codec the process ends below instead of going on with
    // garbled text.
    QTextCodec* codec = QTextCodec::codecForName("GBK");
    if (!codec)
        qFatal("UaString: the GBK text codec is missing");
    return UaString(codec->toUnicode(text));
}

const char* UaString::toUtf8() const
{
    return m_utf8.constData();
}

QString UaString::toQString() const
{
    return QString::fromUtf8(m_utf8);
}

// Counts UTF-8 bytes, not characters: "é" gives 2.
int UaString::size() const
{
    return m_utf8.size();
}

bool UaString::isEmpty() const
{
    return m_utf8.isEmpty();
}

bool UaString::operator==(const UaString& other) const
{
    return m_utf8 == other.m_utf8;
}

bool UaString::operator!=(const UaString& other) const
{
    return m_utf8 != other.m_utf8;
}

UaUniString::UaUniString(const char* utf8) : UaUniString(QString::fromUtf8(utf8 ? utf8 : "")) {}

UaUniString::UaUniString(const UaString& text) : UaUniString(text.toQString()) {}

UaUniString::UaUniString(const QString& text) : m_text(text.toStdU16String()) {}

const char16_t* UaUniString::toUtf16() const
{
    return m_text.c_str();
}

// Counts UTF-16 code units, so a character outside the Basic Multilingual Plane counts as 2.
int UaUniString::length() const
{
    return static_cast<int>(m_text.size());
}

QString UaUniString::toQString() const
{
    return QString::fromStdU16String(m_text);
}

UaQualifiedName::UaQualifiedName(const UaString& name, quint16 namespaceIndex)
    : m_name(name.toQString()), m_namespaceIndex(namespaceIndex)
{
}

QString UaQualifiedName::toXmlString() const
{
    if (m_namespaceIndex == 0)
        return m_name;
    return QString::number(m_namespaceIndex) + QLatin1Char(':') + m_name;
}

bool UaQualifiedName::operator==(const UaQualifiedName& other) const
{
    return m_name == other.m_name && m_namespaceIndex == other.m_namespaceIndex;
}

// ---------------------------------------------------------------------------------------------

UaNodeId::UaNodeId(quint32 numeric, quint16 namespaceIndex) : m_numeric(numeric), m_namespaceIndex(namespaceIndex)
{
}

QString UaNodeId::toXmlString() const
{
    const QString id = QStringLiteral("i=") + QString::number(m_numeric);
    if (m_namespaceIndex == 0)
        return id;
    return QStringLiteral("ns=") + QString::number(m_namespaceIndex) + QLatin1Char(';') + id;
}

QString UaStatus::toString() const
{
    // Padding to eight digits keeps leading zeros, so Good reads 0x00000000. Only the digits are
    // upper-cased, since the prefix is joined afterwards.
    return QStringLiteral("0x") + QString::number(m_code, 16).toUpper().rightJustified(8, QLatin1Char('0'));
}

// ---------------------------------------------------------------------------------------------

UaBuiltInType UaVariant::type() const
{
    // Same order as the alternatives of m_value.
    static const UaBuiltInType kTypes[] = {
        UaBuiltInType::Null,   UaBuiltInType::Boolean, UaBuiltInType::SByte,  UaBuiltInType::Byte,
        UaBuiltInType::Int16,  UaBuiltInType::UInt16,  UaBuiltInType::Int32,  UaBuiltInType::UInt32,
        UaBuiltInType::Int64,  UaBuiltInType::UInt64,  UaBuiltInType::Float,  UaBuiltInType::Double,
        UaBuiltInType::String, UaBuiltInType::NodeId,  UaBuiltInType::QualifiedName,
        UaBuiltInType::LocalizedText,
    };
    // This catches a differing number of entries only; two entries swapped in the table would
    // still compile and report wrong types.
    static_assert(sizeof(kTypes) / sizeof(kTypes[0]) == std::variant_size_v<decltype(m_value)>);
    return kTypes[m_value.index()];
}

namespace {

// XML Schema spells the special values NaN, INF and -INF, which QString::number does not produce,
// so they are handled first. The 'g' format drops trailing zeros: 1.5 stays "1.5" at either
// precision, while the double 0.1 becomes "0.10000000000000001" at 17 digits.
QString floatingText(double v, int precision)
{
    if (std::isnan(v))
        return QStringLiteral("NaN");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    return QString::number(v, 'g', precision);
}

} // namespace

QString UaVariant::toXmlText() const
{
    struct Visitor
    {
        QString operator()(std::monostate) const { return QString(); }
        QString operator()(bool v) const { return v ? QStringLiteral("true") : QStringLiteral("false"); }
        // The 8-bit integers promote to int here, so they print as numbers, not as characters.
        QString operator()(qint8 v) const { return QString::number(v); }
        QString operator()(quint8 v) const { return QString::number(v); }
        QString operator()(qint16 v) const { return QString::number(v); }
        QString operator()(quint16 v) const { return QString::number(v); }
        QString operator()(qint32 v) const { return QString::number(v); }
        QString operator()(quint32 v) const { return QString::number(v); }
        QString operator()(qint64 v) const { return QString::number(v); }
        QString operator()(quint64 v) const { return QString::number(v); }
        // Enough digits that the text reads back to the same value.
        QString operator()(float v) const { return floatingText(v, 9); }
        QString operator()(double v) const { return floatingText(v, 17); }
        QString operator()(const QString& v) const { return v; }
        QString operator()(const UaNodeId&) const { return QString(); }
        QString operator()(const UaQualifiedName&) const { return QString(); }
        QString operator()(const UaLocalizedText&) const { return QString(); }
    };
    return std::visit(Visitor(), m_value);
}
