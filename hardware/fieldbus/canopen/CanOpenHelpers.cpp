#include "fieldbus/canopen/CanOpenHelpers.h"

#include <base/BoundedRead.h>
#include <base/IniFile.h>

#include <QMetaEnum>

#include <algorithm>
#include <cstring>

int StrToIntAutoHex(const QString& text, int def)
{
    bool ok = false;
    const int value = text.contains(QLatin1String("0x"), Qt::CaseInsensitive) ? text.toInt(&ok, 16) : text.toInt(&ok, 10);
    return ok ? value : def;
}

quint8 GetCANBaudRateCode(const QString& kbits)
{
    bool ok = false;
    const uint rate = kbits.toUInt(&ok, 10);
    if (!ok)
        return 7;
    switch (rate) {
    case 10: return 1;
    case 20: return 2;
    case 50: return 3;
    case 100: return 4;
    case 125: return 5;
    case 250: return 6;
    case 800: return 8;
    case 1000: return 9;
    default: return 7;
    }
}

bool TakeCobIdValidBit(QString& cobId)
{
    // Bit 31 marks a PDO out of use, whatever the bits below it: 0x8...
    // and 0xC... alike (the DS301 profile's TPDO defaults are 0xC...).
    const QString lower = cobId.toLower();
    bool ok = false;
    const int first = lower.size() == 10 && lower.startsWith(QLatin1String("0x")) ? lower.mid(2, 1).toInt(&ok, 16) : 0;
    if (!ok || first < 8)
        return true;
    const QString rest = first == 8 ? QString() : QString::number(first - 8, 16);
    cobId = QStringLiteral("0x") + rest + lower.mid(3);
    return false;
}

QString GetDataTypeBitSizeText(quint16 dataType)
{
    switch (dataType) {
    case 1: return QStringLiteral("1");
    case 2: case 5: return QStringLiteral("8");
    case 3: case 6: return QStringLiteral("16");
    case 4: case 7: case 8: return QStringLiteral("32");
    default: return QString();
    }
}

QString GetDataTypeTextBitSize(const QString& dataType)
{
    if (dataType.isEmpty())
        return QString();
    return GetDataTypeBitSizeText(quint16(StrToIntAutoHex(dataType, 0)));
}

QString GetIecTypeNameOfDataType(const QString& dataType)
{
    static const char* const names[] = {nullptr, "BOOL",  "SINT", "INT",    "DINT",  "LINT", "USINT", "UINT",
                                        "UDINT", "ULINT", "REAL", "LREAL",  "TIME",  "DATE", "TOD",   "DT",
                                        "STRING", "BYTE", "WORD", "DWORD", "LWORD", "WSTRING"};
    bool ok = false;
    const uint number = dataType.trimmed().toUInt(&ok, 16);
    if (!ok || number == 0 || number >= sizeof names / sizeof names[0])
        return QString();
    return QString::fromLatin1(names[number]);
}

int CanOpenHelper::typeClassFromString(const QString& dataType)
{
    const QString name = GetIecTypeNameOfDataType(dataType);
    if (name.isEmpty())
        return -1;
    const QMetaEnum types = QMetaEnum::fromType<TypeClass>();
    bool ok = false;
    const int value = types.keyToValue(name.toLatin1().constData(), &ok);
    return ok ? value : -1;
}

namespace {

constexpr qint64 kMaxIniBytes = qint64(16) << 20;
constexpr int kMaxIniLineBytes = 64 * 1024;
constexpr int kMaxIniSections = 65535;

// A value as the settings reader gives it: a ';' outside quotes starts a
// comment, double quotes are removed, a list (commas outside quotes) is
// trimmed item by item and joined with ",".
QString settingsValue(const QString& raw)
{
    if (!raw.contains(QLatin1Char('"')) && !raw.contains(QLatin1Char(',')) && !raw.contains(QLatin1Char(';')))
        return raw;
    QStringList items;
    QString current;
    bool quoted = false;
    bool hadQuote = false;
    auto finish = [&] {
        items.append(hadQuote ? current : current.trimmed());
        current.clear();
        hadQuote = false;
    };
    for (const QChar c : raw) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            hadQuote = true;
            continue;
        }
        if (!quoted && c == QLatin1Char(';'))
            break;
        if (c == QLatin1Char(',') && !quoted) {
            finish();
            continue;
        }
        current.append(c);
    }
    finish();
    if (items.size() == 1)
        return items.first();
    for (QString& item : items)
        item = item.trimmed();
    return items.join(QLatin1Char(','));
}

// The blanks the reader trims around a line (Latin-1: NEL and NBSP too).
bool isBlank(char c)
{
    const uchar u = uchar(c);
    return u == ' ' || u == '\t' || u == '\v' || u == '\f' || u == 0x85 || u == 0xA0;
}

// Line ends as the settings reader knows them (CR LF, LF, CR alone) become
// LF, and only the lines the reader takes are kept: section headers and key
// lines (blank lines, comments and lines without '=' say nothing, and a
// hostile file of them would only cost memory). False for a file with a line
// above 64 KiB or more than 65535 section headers: such a file is read as
// one without sections, before anything is built from it.
bool normaliseIniBytes(QByteArray& bytes)
{
    if (bytes.contains('\r')) {
        bytes.replace("\r\n", "\n");
        bytes.replace('\r', '\n');
    }
    QByteArray kept;
    kept.reserve(bytes.size());
    int headers = 0;
    const char* const begin = bytes.constData();
    const char* const end = begin + bytes.size();
    for (const char* line = begin; line < end;) {
        const char* eol = static_cast<const char*>(std::memchr(line, '\n', size_t(end - line)));
        if (!eol)
            eol = end;
        if (eol - line > kMaxIniLineBytes)
            return false;
        const char* first = line;
        while (first < eol && isBlank(*first))
            ++first;
        const size_t rest = size_t(eol - first);
        const bool header = rest > 1 && *first == '[' && std::memchr(first + 1, ']', rest - 1);
        const bool entry = rest > 0 && *first != ';' && *first != '#' && std::memchr(first, '=', rest);
        if (header && ++headers > kMaxIniSections)
            return false;
        if (header || entry) {
            kept.append(line, int(eol - line));
            kept.append('\n');
        }
        line = eol + 1;
    }
    bytes.swap(kept);
    return true;
}

}  // namespace

QList<IniSection> ReadIniSections(const QString& path)
{
    QByteArray bytes;
    if (vp::readFileBounded(path, kMaxIniBytes, bytes) != vp::BoundedReadStatus::Ok)
        return {};
    if (!normaliseIniBytes(bytes))
        return {};
    vp::IniFile ini(vp::TextEncoding::Latin1);
    ini.setData(bytes);
    QStringList names = ini.sections();
    std::stable_sort(names.begin(), names.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    QList<IniSection> sections;
    for (const QString& name : names) {
        if (name.isEmpty())
            continue;
        IniSection section;
        section.name = name.toUpper();
        // The reader finds sections by their case-folded name; one folded
        // here once is not folded again on every look-up.
        const QString folded = name.trimmed().toCaseFolded();
        for (const QString& key : ini.keys(folded)) {
            // A key written twice: its first line counts (the spelling
            // that keys() names, compared exactly, which spares a
            // case-folded comparison per line).
            section.values.insert(key.toUpper(), settingsValue(ini.valueExact(folded, key)));
        }
        sections.append(section);
    }
    return sections;
}
