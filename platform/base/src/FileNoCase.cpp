/*
 * Finds files on a case-sensitive file system from paths written in another letter case or with
 * backslashes. A path is normalized to single forward slashes, then looked up part by part, each
 * against the directory found so far. Parts that match nothing are kept as given, so the result
 * can also name a file that is yet to be created.
 */
#include <base/FileNoCase.h>

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace vp {

namespace {

QString joinPath(const QString& dir, const QString& name)
{
    if (dir.isEmpty())
        return name;
    if (dir.endsWith(QLatin1Char('/')))
        return dir + name;
    return dir + QLatin1Char('/') + name;
}

// The name on disk of the entry of dir that matches name ignoring case, or
// an empty string.
QString matchInDir(const QString& dir, const QString& name)
{
    // An empty dir is searched as the current directory, while the callers still join with the
    // empty dir, so a relative path stays relative.
    const QString probeDir = dir.isEmpty() ? QStringLiteral(".") : dir;
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return name;
    // The exact spelling wins, so "a.txt" and "A.txt" in one directory each resolve to themselves,
    // and no listing is read.
    if (QFileInfo::exists(joinPath(probeDir, name)))
        return name;
    // Sorted by name, so the choice between entries that differ only in case does not depend on
    // the directory's own order.
    const QStringList entries =
        QDir(probeDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                 QDir::Name);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return QString();
}

}  // namespace

QString normalizePath(const QString& path)
{
    QString out;
    out.reserve(path.size());
    for (const QChar c : path) {
        const QChar sep = (c == QLatin1Char('\\')) ? QLatin1Char('/') : c;
        // Runs of separators shrink to one, in either style: "a\\b//c" becomes "a/b/c".
        if (sep == QLatin1Char('/') && out.endsWith(QLatin1Char('/')))
            continue;
        out.append(sep);
    }
    return out;
}

QString baseName(const QString& path)
{
    // With no separator both searches give -1, so the cut starts at 0 and the whole path is the
    // name.
    const int cut = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

QString findPathNoCase(const QString& dir, const QString& name)
{
    const QString found = matchInDir(dir, name);
    return joinPath(dir, found.isEmpty() ? name : found);
}

QString resolvePathNoCase(const QString& path)
{
    const QString normal = normalizePath(path);
    if (normal.isEmpty())
        return normal;
    const bool absolute = normal.startsWith(QLatin1Char('/'));
    const QStringList parts = normal.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current = absolute ? QStringLiteral("/") : QString();
    bool resolving = true;
    for (const QString& part : parts) {
        QString name = part;
        if (resolving) {
            const QString found = matchInDir(current, part);
            if (found.isEmpty())
                resolving = false;  // the rest does not exist: keep it as given
            else
                name = found;
        }
        current = joinPath(current, name);
    }
    // The split dropped a trailing slash, so it is put back; the second test keeps a bare "/" from
    // becoming "//".
    if (normal.endsWith(QLatin1Char('/')) && !current.endsWith(QLatin1Char('/')))
        current += QLatin1Char('/');
    return current;
}

}  // namespace vp
