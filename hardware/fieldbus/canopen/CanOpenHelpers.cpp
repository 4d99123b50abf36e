#include "fieldbus/canopen/CanOpenHelpers.h"

#include <base/BoundedRead.h>
#include <base/IniFile.h>

#include <QMetaEnum>

#include <algorithm>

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

// A value as the settings reader gives it: double quotes removed, a list
// (commas outside quotes) trimmed item by item and joined with ",".
QString settingsValue(const QString& raw)
{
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

}  // namespace

QList<IniSection> ReadIniSections(const QString& path)
{
    QByteArray bytes;
    if (vp::readFileBounded(path, kMaxIniBytes, bytes) != vp::BoundedReadStatus::Ok)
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
        for (const QString& key : ini.keys(name))
            section.values.insert(key.toUpper(), settingsValue(ini.valueIn(name, key)));
        sections.append(section);
    }
    return sections;
}
