// Which user libraries an auto-update rebuilds, in which order, and which
// libraries depend on each.

#include <libstore/CLibContainer.h>

#include <libstore/CLibRecord.h>

#include <serialize/ProjectFile.h>

#include <projdata/CAppGlobalFunc.h>

#include <base/FileNoCase.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <functional>

namespace {

QString key(const QString& name)
{
    return name.trimmed().toUpper();
}

struct FolderLibrary {
    QString fileName;
    QDateTime written;
    QStringList uses;  // keys of libraries of the folder
};

}  // namespace

bool CLibContainer::CollectAutoUpdateLibName()
{
    QStringList* pending = CAppGlobalFunc::GetNeedUpdateLib();
    QMap<QString, QStringList*>* dependants = CAppGlobalFunc::GetLibDependMap();
    pending->clear();
    qDeleteAll(*dependants);
    dependants->clear();

    QString folder = CAppGlobalFunc::GetPRGRefLibPath();
    if (folder.trimmed().isEmpty())
        folder = CAppGlobalFunc::GetLibRefPath();
    folder = vp::resolvePathNoCase(vp::normalizePath(folder.trimmed()));
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return false;

    // The user libraries of the folder and what each uses.
    QMap<QString, FolderLibrary> libraries;  // key -> library, in name order
    const QFileInfoList files = dir.entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& file : files) {
        if (file.suffix().compare(QLatin1String("vlk"), Qt::CaseInsensitive) != 0 || IsSystemLibrary(file.fileName()))
            continue;
        CLibRecord record;
        const vp::ProjectFile::Result read = vp::ProjectFile::readLibrary(file.filePath(), record);
        if (!read.ok()) {
            Report(QStringLiteral("库自动更新：无法读取库文件%1：%2").arg(file.fileName(), read.message));
            continue;
        }
        FolderLibrary library;
        library.fileName = file.fileName();
        library.written = file.lastModified();
        for (const QString& used : record.Dependencies())
            library.uses << key(vp::baseName(vp::normalizePath(used)));
        libraries.insert(key(file.fileName()), library);
    }
    for (FolderLibrary& library : libraries) {
        QStringList inFolder;
        for (const QString& used : qAsConst(library.uses))
            if (libraries.contains(used) && !inFolder.contains(used))
                inFolder << used;
        library.uses = inFolder;
    }

    // Dependencies first (depth-first, name order); a library met again
    // while it is being visited closes a circle and is not followed.
    QStringList order;
    QSet<QString> visiting, done;
    std::function<void(const QString&)> visit = [&](const QString& k) {
        if (done.contains(k) || visiting.contains(k))
            return;
        visiting.insert(k);
        for (const QString& used : libraries.value(k).uses)
            visit(used);
        visiting.remove(k);
        done.insert(k);
        order << k;
    };
    for (auto it = libraries.cbegin(); it != libraries.cend(); ++it)
        visit(it.key());

    // A library needs an update when a library it uses was written after it
    // or is updated itself; the order makes the used ones known first.
    QSet<QString> needs;
    for (const QString& k : qAsConst(order)) {
        const FolderLibrary& library = libraries[k];
        for (const QString& used : library.uses)
            if (needs.contains(used) || libraries[used].written > library.written)
                needs.insert(k);
    }
    for (const QString& k : qAsConst(order))
        if (needs.contains(k))
            *pending << libraries[k].fileName;

    // Every library that uses k, directly or through others: when k cannot
    // be rebuilt, none of them can.
    for (const QString& k : qAsConst(order)) {
        QStringList users;
        QStringList frontier{k};
        while (!frontier.isEmpty()) {
            const QString current = frontier.takeFirst();
            for (const QString& candidate : qAsConst(order)) {
                if (candidate == k || users.contains(libraries[candidate].fileName))
                    continue;
                if (libraries[candidate].uses.contains(current)) {
                    users << libraries[candidate].fileName;
                    frontier << candidate;
                }
            }
        }
        if (!users.isEmpty())
            dependants->insert(k, new QStringList(users));
    }
    return true;
}
