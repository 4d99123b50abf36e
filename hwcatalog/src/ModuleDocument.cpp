#include "ModuleDocument.h"

// Narrow characters only: the document stores the file's UTF-8 bytes as they are.
#define SI_NO_CONVERSION
// The packaged header keeps its template bodies behind this switch; this is
// the one file that uses them.
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <QFile>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace hwcat {

struct ModuleDocument::Impl {
    // UTF-8 storage, a key may occur more than once, values may span lines.
    CSimpleIniA ini{true, true, true};
};

ModuleDocument& ModuleDocument::instance()
{
    static ModuleDocument document;
    return document;
}

ModuleDocument::ModuleDocument() : d(new Impl) {}

ModuleDocument::~ModuleDocument()
{
    delete d;
}

void ModuleDocument::reset()
{
    d->ini.Reset();
}

bool ModuleDocument::load(const QString& file)
{
    d->ini.Reset();
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    return d->ini.LoadData(bytes.constData(), size_t(bytes.size())) >= 0;
}

QString ModuleDocument::text(const QString& section, const QString& key) const
{
    const QByteArray s = section.toUtf8();
    const QByteArray k = key.toUtf8();
    return QString::fromUtf8(d->ini.GetValue(s.constData(), k.constData(), ""));
}

int ModuleDocument::number(const QString& section, const QString& key) const
{
    const QByteArray value = text(section, key).toUtf8();
    if (value.isEmpty())
        return -1;
    const char* start = value.constData();
    int base = 10;
    if (value.size() >= 2 && value.at(0) == '0' && (value.at(1) == 'x' || value.at(1) == 'X')) {
        start += 2;
        base = 16;
    }
    errno = 0;
    // A long of 32 bits, as the files were written for: out-of-range values
    // stop at its limits.
    const long n = std::strtol(start, nullptr, base);
    return int(qBound<long>(INT_MIN, n, INT_MAX));
}

QStringList ModuleDocument::keys(const QString& section) const
{
    QStringList result;
    CSimpleIniA::TNamesDepend names;
    const QByteArray s = section.toUtf8();
    d->ini.GetAllKeys(s.constData(), names);
    names.sort(CSimpleIniA::Entry::LoadOrder());
    for (const auto& entry : names)
        result.append(QString::fromUtf8(entry.pItem));
    return result;
}

}  // namespace hwcat
