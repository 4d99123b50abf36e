/*
 * Loads library files for the open project, answers lookups in them and copies their types and
 * variable groups into the project's station. A name is reduced to a file name, located in the
 * library folders and read into a CLibRecord, after the libraries it uses. The container owns the
 * records; its other tables refer to them by upper-case key, and the load order decides lookups
 * and installation. Adding libraries ends with a full reinstall, and closing takes the copies out
 * before the records go.
 */
#include <libstore/CLibContainer.h>

#include <libstore/CLibRecord.h>

#include "LibFolders.h"

#include <serialize/ProjectFile.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CBaseType.h>
#include <projdata/CPOU.h>
#include <projdata/CStation.h>
#include <projdata/ProjectStream.h>
#include <projdata/VarContainers.h>

#include <base/FileNoCase.h>

#include <QDataStream>
#include <QFileInfo>

namespace {

// The comparison key for files, types, groups and POUs: " MotorLib.vlk " and "motorlib.VLK" both
// become "MOTORLIB.VLK".
QString key(const QString& name)
{
    return name.trimmed().toUpper();
}

// A copy of a structure or enumeration through its own record.
CBaseType* cloneType(const CBaseType* type)
{
    // Saves the type to memory and loads it into a new object, which the caller owns. A type that
    // is neither an enumeration nor a structure gives null.
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // Writer and reader need the same stream setup, or the bytes would be read back wrongly.
        vp::prepareStream(out);
        type->save(out);
    }
    QDataStream in(bytes);
    vp::prepareStream(in);
    QList<QObject*> records;
    CBaseType* copy = nullptr;
    if (qobject_cast<const CEnumType*>(type)) {
        auto* e = new CEnumType;
        if (e->load(in, records))
            e->PasteRecord(records, -1, false);
        copy = e;
    } else if (qobject_cast<const CStructType*>(type)) {
        auto* s = new CStructType;
        if (s->load(in, records))
            s->PasteRecordEx(records, -1);
        copy = s;
    }
    qDeleteAll(records);
    // A stream error could leave a half-filled type, so the copy is dropped.
    if (copy && in.status() != QDataStream::Ok) {
        delete copy;
        copy = nullptr;
    }
    return copy;
}

// Puts copies of a library's types into a station's library types; the
// names already taken there are returned.
QStringList copyTypesInto(CStation& station, const CLibRecord& library)
{
    // A name is checked against the station's own types and those copied in before, so its first
    // holder keeps it. If two libraries define Point, the second one is skipped and returned as a
    // clash.
    QStringList clashes;
    for (const CBaseType* type : library.Types()) {
        const QString k = key(type->GetName());
        if (station.ProjectTypeMap().contains(k) || station.LibTypeMap().contains(k)) {
            clashes << type->GetName();
            continue;
        }
        if (CBaseType* copy = cloneType(type)) {
            station.LibTypeList().append(copy);
            station.LibTypeMap().insert(k, copy);
        }
    }
    return clashes;
}

tagLibCatalogs& pendingCatalogs()
{
    // Kept for the whole process, so that a catalogue set before a container exists still reaches
    // its constructor.
    static tagLibCatalogs catalogs;
    return catalogs;
}

}  // namespace

CLibContainer::CLibContainer(QObject* parent) : CBaseLibContainer(parent)
{
    m_catalogs = pendingCatalogs();
}

CLibContainer::~CLibContainer()
{
    // The global and station pointers are cleared only where they still name this container; one
    // that has taken its place stays registered.
    Uninstall();
    if (CAppGlobalFunc::GetLibContainer() == this)
        CAppGlobalFunc::SetLibContainer(nullptr);
    if (CStation* station = CAppGlobalFunc::GetStation())
        if (station->GetBaseLibContainer() == this)
            station->SetBaseLibContainer(nullptr);
}

void CLibContainer::Clear()
{
    ClosePrj();
    m_projectType = 0;
}

// Bit 0 of flags asks for references to be added to the station. Failures show only as messages,
// since both result maps are dropped here.
void CLibContainer::InitContainer(int projectType, const QStringList& libraries, int flags)
{
    m_projectType = projectType;
    if (!m_samplesLoaded)
        LoadSamples();
    if (libraries.isEmpty())
        return;
    QMap<QString, QString> loaded, failed;
    AddLib(libraries, loaded, failed, flags & 1, false);
}

void CLibContainer::ClosePrj()
{
    // The copies leave the station, then the tables of plain pointers are emptied, and only then
    // are the records behind them destroyed. The signal comes last, so a listener that rebuilds
    // its view finds no libraries.
    Uninstall();
    m_loaded.clear();
    m_order.clear();
    m_dependencies.clear();
    m_records.clear();
    emit libraryListChanged();
}

bool CLibContainer::AddLib(const QStringList& names)
{
    QMap<QString, QString> loaded, failed;
    return AddLib(names, loaded, failed, false, false);
}

// Goes on after a failure and returns false if one of the given names failed. A failed dependency
// is entered in failed but does not by itself change the result. Blank names are skipped.
bool CLibContainer::AddLib(const QStringList& names, QMap<QString, QString>& loaded, QMap<QString, QString>& failed,
                           bool addReference, bool silent)
{
    bool all = true;
    CStation* station = CAppGlobalFunc::GetStation();
    for (const QString& name : names) {
        if (name.trimmed().isEmpty())
            continue;
        // With a fresh set for each name, success here means that the library is in m_loaded,
        // which the dereference below relies on.
        QSet<QString> visiting;
        QString libKey;
        if (!LoadOne(name, loaded, failed, silent, visiting, &libKey)) {
            all = false;
            continue;
        }
        if (addReference && station) {
            const QString fileName = m_loaded.value(libKey)->FileName();
            bool known = false;
            // Compared by key, so adding a library again does not repeat its reference. Libraries
            // pulled in as dependencies get none.
            for (const tagLibReference& ref : station->LibraryRefs())
                known = known || key(ref.fileName) == libKey;
            if (!known)
                station->LibraryRefs().append(tagLibReference{fileName, 0});
        }
    }
    Install();
    emit libraryListChanged();
    return all;
}

// Turns a reference into a bare file name, empty if none is left. A name without a suffix is
// looked up in the catalogue and otherwise gets .vlk: with StdLib listed for Standard.vlk,
// "stdlib" gives "Standard.vlk", while an unlisted "A" gives "A.vlk".
QString CLibContainer::FileNameOf(const QString& name) const
{
    // Only the file name counts: a reference can never lead the search out
    // of the library folders.
    QString file = vp::baseName(vp::normalizePath(name.trimmed())).trimmed();
    if (file.isEmpty() || file == QLatin1String(".") || file == QLatin1String(".."))
        return QString();
    if (QFileInfo(file).suffix().isEmpty()) {
        for (const tagLibCatalog& entry : m_catalogs.entries)
            if (entry.name.trimmed().compare(file, Qt::CaseInsensitive) == 0 && !entry.file.trimmed().isEmpty())
                return vp::baseName(vp::normalizePath(entry.file.trimmed()));
        file += QStringLiteral(".vlk");
    }
    return file;
}

QString CLibContainer::Locate(const QString& fileName) const
{
    // The first folder that has the file wins; a directory of that name does not count.
    for (const QString& dir : vp::libstore::libraryFolders()) {
        const QString path = vp::findPathNoCase(dir, fileName);
        if (QFileInfo(path).isFile())
            return path;
    }
    return QString();
}

// Works depth first: loading C, which uses B, which uses A, fills m_order with A, B, C. A library
// already loaded or still being loaded counts as success, which also ends cycles; keyOut receives
// its key.
bool CLibContainer::LoadOne(const QString& name, QMap<QString, QString>& loaded, QMap<QString, QString>& failed,
                            bool silent, QSet<QString>& visiting, QString* keyOut)
{
    auto fail = [&](const QString& why) {
        // Stored under the name as the caller wrote it, also in silent mode, where only the
        // message is left out.
        failed.insert(name, why);
        if (!silent)
            Report(QStringLiteral("加载库文件%1失败：%2").arg(name.trimmed(), why));
        return false;
    };
    const QString fileName = FileNameOf(name);
    if (fileName.isEmpty())
        return fail(QStringLiteral("库文件名无效！"));
    const QString wanted = key(fileName);
    if (m_loaded.contains(wanted) || visiting.contains(wanted)) {
        if (keyOut)
            *keyOut = wanted;
        return true;
    }
    const QString path = Locate(fileName);
    if (path.isEmpty())
        return fail(vp::ProjectFile::messageMissing());

    auto record = std::make_unique<CLibRecord>();
    // Must come before readLibrary, which hands this container to the new station before reading
    // into it.
    record->SetLookupContainer(this);
    const vp::ProjectFile::Result result = vp::ProjectFile::readLibrary(path, *record);
    if (!result.ok())
        return fail(result.message);
    const QString libKey = record->Key();
    if (m_loaded.contains(libKey)) {
        if (keyOut)
            *keyOut = libKey;
        return true;
    }
    visiting.insert(wanted);
    visiting.insert(libKey);

    // The libraries this one uses come first, so that its own variables of
    // their types and function blocks can be made.
    QStringList dependencies;
    for (const QString& dependency : record->Dependencies()) {
        QString depKey;
        // A dependency that fails to load is left out of the list, and this library is loaded
        // without it.
        if (LoadOne(dependency, loaded, failed, silent, visiting, &depKey) && !depKey.isEmpty() &&
            depKey != libKey && !dependencies.contains(depKey))
            dependencies << depKey;
    }
    m_dependencies.insert(libKey, dependencies);
    if (!dependencies.isEmpty()) {
        CStation* own = record->Station();
        for (const QString& dep : qAsConst(dependencies))
            if (const CLibRecord* used = m_loaded.value(dep))
                copyTypesInto(*own, *used);
        own->RebindAllVariables();
    }

    CLibRecord* raw = record.get();
    // m_records owns the object, while m_loaded and m_order let it be found, so all three gain the
    // key together.
    m_records[libKey] = std::move(record);
    m_loaded.insert(libKey, raw);
    m_order.append(libKey);
    loaded.insert(libKey, raw->FilePath());
    if (keyOut)
        *keyOut = libKey;
    return true;
}

void CLibContainer::Install()
{
    // Starting from a clean station lets this run after each change of the list without doubling
    // types or groups.
    Uninstall();
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station || m_order.isEmpty())
        return;
    vp::StationScope scope(station);
    // The types of all libraries go in before the first group, since a group's variables may be
    // declared with them.
    for (const QString& libKey : qAsConst(m_order)) {
        const CLibRecord* library = m_loaded.value(libKey);
        for (const QString& clash : copyTypesInto(*station, *library))
            Report(QStringLiteral("库%1中的数据类型%2与已有名称冲突，未加载。").arg(library->FileName(), clash));
    }
    for (const QString& libKey : qAsConst(m_order)) {
        const CLibRecord* library = m_loaded.value(libKey);
        for (const CGlobalVarContainer* group : library->ExportedGroups()) {
            if (station->GroupMap().contains(key(group->GetGroupName()))) {
                Report(QStringLiteral("库%1中的变量组%2与已有变量组重名，未加载。")
                           .arg(library->FileName(), group->GetGroupName()));
                continue;
            }
            auto* copy = new CGlobalVarContainer(group->GetGroupName(), vp::GroupFlag::Library);
            copy->SetComment(group->GetComment());
            for (const CBaseDB* var : group->GetVarList())
                copy->AddCommonVar(vp::makeDeclaration(var->ToRecord()));
            station->GetDBContainer().AddGroup(copy);
            m_installedGroups << group->GetGroupName();
        }
    }
    m_installedIn = station;
    // Declarations of the document that name library types are made again.
    station->RebindAllVariables();
    station->GetDBContainer().UpdateAddrMap();
}

void CLibContainer::Uninstall()
{
    // Works on the station that received the copies, which need not be the current one. The flag
    // check spares a group that has the same name but is not a library group.
    if (CStation* station = m_installedIn.data()) {
        for (const QString& name : qAsConst(m_installedGroups)) {
            CGlobalVarContainer* group = station->GroupMap().value(key(name));
            if (group && group->GetGroupFlag() == vp::GroupFlag::Library)
                station->GetDBContainer().RemoveGroup(name, true);
        }
        // Asked before ClearLibTypes empties the list. Rebinding then returns variables of the
        // removed types to an unresolved state.
        const bool hadTypes = !station->LibTypeList().isEmpty();
        station->ClearLibTypes();
        if (hadTypes) {
            vp::StationScope scope(station);
            station->RebindAllVariables();
        }
    }
    m_installedGroups.clear();
    m_installedIn = nullptr;
}

void CLibContainer::Report(const QString& text) const
{
    CAppGlobalFunc::OutputInformation(text, vp::OutputWindow::General, true, true);
}

// --- lookups -----------------------------------------------------------------------------

bool CLibContainer::GetPOUAndLibName(const QString& name, QString& libFile, CPOU*& pou)
{
    // The first match in load order wins. On failure pou is null and libFile keeps its old value.
    pou = nullptr;
    const QString k = key(name);
    for (const QString& libKey : qAsConst(m_order)) {
        const CLibRecord* library = m_loaded.value(libKey);
        if (CPOU* found = library->LookupPOU(k)) {
            libFile = library->FileName();
            pou = found;
            return true;
        }
    }
    return false;
}

bool CLibContainer::IsLibPOU(const QString& upperName)
{
    QString libFile;
    CPOU* pou = nullptr;
    return GetPOUAndLibName(upperName, libFile, pou);
}

QMap<QString, CLibRecord*>& CLibContainer::LoadedLibraries()
{
    return m_loaded;
}

QStringList CLibContainer::LibraryNames()
{
    return m_order;
}

QStringList CLibContainer::LibraryPOUNames()
{
    QStringList names;
    for (const QString& lib : qAsConst(m_order))
        if (const CLibRecord* record = m_loaded.value(lib))
            for (const CPOU* pou : record->POUs())
                if (pou)
                    names << pou->GetPOUName();
    return names;
}

CPOU* CLibContainer::FindPOUFromLib(const QString& name)
{
    QString libFile;
    CPOU* pou = nullptr;
    return GetPOUAndLibName(name, libFile, pou) ? pou : nullptr;
}

CLibRecord* CLibContainer::FindLibrary(const QString& fileName) const
{
    return m_loaded.value(key(FileNameOf(fileName)));
}

QStringList CLibContainer::GetDependencies(const QString& lib) const
{
    return m_dependencies.value(key(FileNameOf(lib)));
}

QStringList CLibContainer::GetDependants(const QString& lib, bool transitive) const
{
    // Walks the dependency lists backwards, breadth first. If B and D use A, and C uses B, then A
    // gives B, D directly and B, D, C with transitive set. Skipping names already found also ends
    // cycles.
    const QString target = key(FileNameOf(lib));
    QStringList result;
    QStringList frontier{target};
    while (!frontier.isEmpty()) {
        const QString current = frontier.takeFirst();
        for (const QString& candidate : m_order) {
            if (candidate == target || result.contains(candidate))
                continue;
            if (m_dependencies.value(candidate).contains(current)) {
                result << candidate;
                if (transitive)
                    frontier << candidate;
            }
        }
    }
    return result;
}

void CLibContainer::SetLibConfig(const tagLibCatalogs* catalogs)
{
    m_catalogs = catalogs ? *catalogs : tagLibCatalogs();
}

bool CLibContainer::IsSystemLibrary(const QString& fileName) const
{
    const QString file = FileNameOf(fileName);
    for (const tagLibCatalog& entry : m_catalogs.entries)
        if (vp::baseName(vp::normalizePath(entry.file)).compare(file, Qt::CaseInsensitive) == 0)
            return true;
    return CAppGlobalFunc::IsSysLibFile(file);
}

void CLibContainer::NotifyCloseProject()
{
    emit libCloseProject();
}

// Stores the catalogue for containers created later and passes it to the one in use. Null stands
// for an empty catalogue.
void SetLibConfig(tagLibCatalogs* catalogs)
{
    pendingCatalogs() = catalogs ? *catalogs : tagLibCatalogs();
    if (CLibContainer* container = CAppGlobalFunc::GetLibContainer())
        container->SetLibConfig(catalogs);
}
