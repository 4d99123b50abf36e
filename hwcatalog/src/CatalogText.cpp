#include "CatalogText.h"

#include <hwcatalog/CStringTableSys.h>
#include <hwcatalog/HWCatalogFunc.h>

#include <base/FileNoCase.h>
#include <base/Local8.h>

#include <cstring>

namespace hwcat {

void CopyTextToField(const QString& text, char* field, unsigned width)
{
    vp::local8::toField(field, int(width), text);
}

char* NewLocal8Text(const QString& text, quint32& length)
{
    const QByteArray bytes = vp::local8::encode(text);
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

QString CatalogFile(const QString& relative)
{
    return vp::resolvePathNoCase(GetHWFileDir() + relative);
}

int ScanDecimal(const QString& text, bool* ok)
{
    int i = 0;
    const int n = text.size();
    while (i < n && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        negative = text.at(i++) == QLatin1Char('-');
    const int start = i;
    qint64 value = 0;
    while (i < n && text.at(i).unicode() >= '0' && text.at(i).unicode() <= '9') {
        if (value < 0x100000000LL)
            value = value * 10 + (text.at(i).unicode() - '0');
        ++i;
    }
    if (ok)
        *ok = i > start;
    if (i == start)
        return 0;
    return int(negative ? -value : value);
}

}  // namespace hwcat
