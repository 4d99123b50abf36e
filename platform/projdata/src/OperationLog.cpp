/*
 * Keeps a text log of operations: append writes one tab-separated line per entry, and startGroup
 * writes a marker line. Both go through writeLine, which opens the file for that one line and
 * creates its directory if needed. readGroups reads the whole file back and starts a new group at
 * each marker.
 */
#include <projdata/OperationLog.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vp {
namespace {

constexpr qint64 kMaxLogBytes = 64ll << 20;

bool writeLine(const QString& path, const QString& line)
{
    if (path.isEmpty())
        return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray bytes = line.toUtf8() + '\n';
    return file.write(bytes) == bytes.size();
}

QString oneLine(QString text)
{
    // A tab would add a field to the record and a line break would end it early.
    for (QChar& c : text)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    return text;
}

}  // namespace

bool OperationLog::append(const QString& path, const QString& text, int code, int sub, int level)
{
    // The text is filled in last, so that a "%1" inside it is not taken for a place marker by a
    // later arg call.
    return writeLine(path, QStringLiteral("%1\t%2\t%3\t%4\t%5")
                               .arg(QDateTime::currentMSecsSinceEpoch())
                               .arg(code)
                               .arg(sub)
                               .arg(level)
                               .arg(oneLine(text)));
}

bool OperationLog::startGroup(const QString& path)
{
    return writeLine(path, QStringLiteral("#GROUP %1").arg(QDateTime::currentMSecsSinceEpoch()));
}

bool OperationLog::readGroups(const QString& path, QList<tagLogGroup>& groups, int& total)
{
    groups.clear();
    total = 0;
    QFile file(path);
    // The results are already emptied here, so a failed read leaves no old groups behind.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly) || file.size() > kMaxLogBytes)
        return false;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray& raw : lines) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1String("#GROUP"))) {
            groups.append(tagLogGroup());
            continue;
        }
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() < 5)
            continue;
        bool ok = false;
        const qint64 ms = fields.at(0).toLongLong(&ok);
        if (!ok)
            continue;
        // Entries ahead of the first marker get a group of their own.
        if (groups.isEmpty())
            groups.append(tagLogGroup());
        groups.last().entries.append({ms, fields.mid(4).join(QLatin1Char(' '))});
        groups.last().count = groups.last().entries.size();
    }
    total = groups.size();
    return true;
}

}  // namespace vp
