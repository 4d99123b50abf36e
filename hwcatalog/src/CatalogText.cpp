/*
 * Converts texts to local 8-bit buffers, finds and loads catalog files, and reads numbers by the
 * rules of the C library. ScanDecimal() and ScanHex() share scanNumber(), which works in 64 bits,
 * and then keep the low 32. TableText() depends on the CStringTableSys singleton and creates it on
 * first use.
 */
#include "CatalogText.h"

#include <hwcatalog/CStringTableSys.h>
#include <hwcatalog/HWCatalogFunc.h>

#include <base/BoundedRead.h>
#include <base/FileNoCase.h>
#include <base/Local8.h>

#include <QDebug>
#include <QDir>
#include <QDomDocument>
#include <QFile>

#include <cstring>
#include <limits>

namespace hwcat {

void CopyTextToField(const QString& text, char* field, unsigned width)
{
    vp::local8::toField(field, int(width), text);
}

char* NewLocal8Text(const QString& text, quint32& length)
{
    const QByteArray bytes = vp::local8::encode(text);
    // The length counts bytes, not characters, and leaves out the terminating zero. It is set
    // before the empty case returns, so it is valid with a null result too. The caller owns the
    // buffer and frees it with delete[].
    length = quint32(bytes.size());
    if (bytes.isEmpty())
        return nullptr;
    char* copy = new char[bytes.size() + 1];
    std::memcpy(copy, bytes.constData(), size_t(bytes.size()));
    copy[bytes.size()] = '\0';
    return copy;
}

QString TableText(const QString& text)
{
    return CStringTableSys::getInstance()->GetStringTableValue(text);
}

bool LoadCatalogXml(const QString& path, QDomDocument& document, const char* reader)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    // The depth check has to run before setContent() builds the tree. The UTF-8 decoding serves
    // this check alone; the parser gets the raw bytes and can follow the encoding the file
    // declares.
    if (!vp::xmlNestingWithin(QString::fromUtf8(bytes))) {
        qDebug().noquote() << QStringLiteral("%1: %2 is nested deeper than %3 levels")
                                  .arg(QLatin1String(reader), path)
                                  .arg(vp::kMaxXmlDepth);
        return false;
    }
    return document.setContent(bytes);
}

QStringList ReadableFiles(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Readable, QDir::Name);
}

QString CatalogFile(const QString& relative)
{
    return vp::resolvePathNoCase(GetHWFileDir() + relative);
}

namespace {

// The C library's conversion of "%d" and "%x": a 64-bit value that
// saturates, negated for a '-' sign.
quint64 scanNumber(const QString& text, int base, bool* ok)
{
    int i = 0;
    const int n = text.size();
    while (i < n && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        negative = text.at(i++) == QLatin1Char('-');
    bool digits = false;
    if (base == 16 && i + 1 < n && text.at(i) == QLatin1Char('0') &&
        (text.at(i + 1) == QLatin1Char('x') || text.at(i + 1) == QLatin1Char('X'))) {
        i += 2;
        digits = true;  // the '0' of the prefix is a digit of its own
    }
    // A negative decimal may reach 2^63, one more than the positive bound.
    const quint64 limit = base == 16 ? ~quint64(0) : quint64(std::numeric_limits<qint64>::max()) + (negative ? 1 : 0);
    quint64 value = 0;
    bool saturated = false;
    for (; i < n; ++i) {
        const ushort c = text.at(i).unicode();
        int d = -1;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        if (d < 0)
            break;
        digits = true;
        // The test comes before the multiplication so that value cannot wrap. At
        // 922337203685477580 a positive decimal still accepts the digit 7 but saturates on 8.
        if (!saturated && (value > (limit - quint64(d)) / quint64(base)))
            saturated = true;
        if (!saturated)
            value = value * quint64(base) + quint64(d);
    }
    if (ok)
        *ok = digits;
    if (!digits)
        return 0;
    if (saturated)  // strtoul answers its maximum whatever the sign, strtol its bound of the sign
        return base == 16 || !negative ? limit : quint64(0) - limit;
    return negative ? quint64(0) - value : value;
}

}  // namespace

int ScanDecimal(const QString& text, bool* ok)
{
    // Only the low 32 bits survive: "4294967297" gives 1, and a positive value that saturated
    // gives -1.
    return int(quint32(scanNumber(text, 10, ok)));
}

unsigned ScanHex(const QString& text, bool* ok)
{
    // A sign is accepted and wraps, so "-1" gives 0xFFFFFFFF.
    return unsigned(quint32(scanNumber(text, 16, ok)));
}

}  // namespace hwcat
