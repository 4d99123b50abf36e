// The sections of the project stream: what each holds and how it is read
// back into a fresh station.

#include <projdata/ProjectStream.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseType.h>
#include <projdata/CPOUFactory.h>
#include <projdata/CStation.h>
#include <projdata/ServiceContainers.h>

#include <QBuffer>
#include <QDebug>
#include <QSet>

#include <functional>

namespace vp::ProjectStream {
namespace {

// Length in bytes of both digests in the head; readHead refuses any other length.
constexpr int kDigestSize = 16;

// Runs a writer over a fresh buffer and returns the bytes as a section body. The stream gets the
// same settings as in read, without which the two sides would not agree on the encoding.
QByteArray body(const std::function<void(QDataStream&)>& write)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream s(&buffer);
    prepareStream(s);
    write(s);
    return bytes;
}

// The order and width of the fields are the format: readHead has to take them in exactly this
// order. The versions are cast to qint32 and the flags to quint8, so their size in the stream does
// not depend on the types of the members.
void writeHead(QDataStream& s, const CStation& station, const DocumentInfo& info)
{
    const tagCommDefaults& comm = station.CommDefaults();
    s << info.projectName << info.projectType << info.appVersion << info.platform << info.cpuType
      << info.mainControlName << station.ControllerName() << station.TargetDescription() << info.softwareVersion
      << qint32(info.targetVersion) << qint32(info.hardwareVersion) << info.projectId << info.rwDigest
      << info.roDigest << comm.port << comm.address << comm.link << comm.versionByte << comm.extra
      << quint8(station.GetIsDebugMode() ? 1 : 0)
      << quint8(station.getIsAfterDownloadInitMAreaAddVar() ? 1 : 0)
      << station.DebugTaskName();
}

// Names and digests go straight into the station and info, while the versions, flags and comm
// defaults pass through locals and are set only after the checks. After a failure the station can
// therefore be partly filled.
bool readHead(QDataStream& s, CStation& station, DocumentInfo& info)
{
    tagCommDefaults comm;
    quint8 debug = 0, afterDownload = 0;
    qint32 targetVersion = 0, hardwareVersion = 0;
    s >> info.projectName >> info.projectType >> info.appVersion >> info.platform >> info.cpuType >>
        info.mainControlName >> station.ControllerName() >> station.TargetDescription() >> info.softwareVersion >>
        targetVersion >> hardwareVersion >> info.projectId >> info.rwDigest >> info.roDigest >> comm.port >>
        comm.address >> comm.link >> comm.versionByte >> comm.extra >> debug >> afterDownload >>
        station.DebugTaskName();
    if (s.status() != QDataStream::Ok)
        return false;
    // A damaged head can still decode without a stream error, so the digest lengths are tested as
    // well.
    if (info.rwDigest.size() != kDigestSize || info.roDigest.size() != kDigestSize) {
        s.setStatus(QDataStream::ReadCorruptData);
        return false;
    }
    info.targetVersion = targetVersion;
    info.hardwareVersion = hardwareVersion;
    station.CommDefaults() = comm;
    station.SetIsDebugMode(debug != 0);
    station.setIsAfterDownloadInitMAreaAddVar(afterDownload != 0);
    return true;
}

void writeTypes(QDataStream& s, const CStation& station)
{
    const QList<CBaseType*>& types = station.UserTypes().TypeList();
    s << qint32(types.size());
    for (const CBaseType* t : types) {
        // The kind goes ahead of the data because readTypes must know which class to create before
        // it can call load.
        s << qint8(t->GetKind());
        t->save(s);
    }
}

bool readTypes(QDataStream& s, CStation& station)
{
    qint32 n = 0;
    // 20 is the smallest size assumed for one type. A count of 1000 is refused unless at least
    // 20000 bytes are left, which stops a damaged count before the loop starts.
    if (!readCount(s, n, 20))
        return false;
    for (qint32 i = 0; i < n; ++i) {
        qint8 kind = 0;
        s >> kind;
        QList<QObject*> records;
        CBaseType* type = nullptr;
        // Stays false for a kind that is neither enum nor struct. The type is then null, deleting
        // it does nothing, and the section counts as corrupt.
        bool ok = false;
        if (kind == qint8(UserTypeKind::Enum)) {
            auto* e = new CEnumType;
            ok = e->load(s, records);
            if (ok)
                e->PasteRecord(records, -1, false);
            type = e;
        } else if (kind == qint8(UserTypeKind::Struct)) {
            auto* st = new CStructType;
            ok = st->load(s, records);
            if (ok)
                st->PasteRecordEx(records, -1);
            type = st;
        }
        // load hands the records over in a list and the paste call puts them into the type.
        // Whatever is in the list afterwards is deleted here, also when load failed halfway.
        qDeleteAll(records);
        // Once Add succeeds the type is left to the station. If load or Add fails it still belongs
        // to this function and is deleted.
        if (!ok || !station.UserTypes().Add(type)) {
            delete type;
            s.setStatus(QDataStream::ReadCorruptData);
            return false;
        }
    }
    return true;
}

void writeGroups(QDataStream& s, const CStation& station)
{
    const QList<CGlobalVarContainer*>& groups = station.GetDBContainer().GroupList();
    s << qint32(groups.size());
    for (const CGlobalVarContainer* g : groups)
        g->save(s);
}

bool readGroups(QDataStream& s, CStation& station)
{
    qint32 n = 0;
    if (!readCount(s, n, 13))
        return false;
    for (qint32 i = 0; i < n; ++i) {
        auto* group = new CGlobalVarContainer;
        // load runs first, so AddGroup sees only a group that was read completely. A group that is
        // refused is deleted here, while those added before it stay in the station.
        if (!group->load(s) || !station.GetDBContainer().AddGroup(group)) {
            delete group;
            s.setStatus(QDataStream::ReadCorruptData);
            return false;
        }
    }
    return true;
}

void writePous(QDataStream& s, const CStation& station)
{
    const QList<CPOU*> pous = station.POUs().InOrder();
    s << qint32(pous.size());
    for (const CPOU* pou : pous) {
        // Language and type stand ahead of the POU's own data: the language picks the class to
        // create, and both serve as a cross-check after loading.
        s << qint8(pou->GetPOULanguage()) << qint8(pou->GetPOUType());
        pou->save(s);
    }
}

// Returns a status and not a bool, so that a language without a POU class can be told apart from
// damaged data. The detail text is optional and may be null.
ReadStatus readPous(QDataStream& s, CStation& station, QString* detail)
{
    qint32 n = 0;
    if (!readCount(s, n, 40))
        return ReadStatus::Corrupt;
    for (qint32 i = 0; i < n; ++i) {
        qint8 language = 0, type = 0;
        s >> language >> type;
        if (s.status() != QDataStream::Ok)
            return ReadStatus::Corrupt;
        // The language was written as a signed byte, so it is cast back: 200 is stored as -56 and
        // becomes 200 again.
        CPOU* pou = CPOUFactory::Create(quint8(language));
        if (!pou) {
            if (detail)
                *detail = QStringLiteral("no POU class for language %1").arg(int(quint8(language)));
            return ReadStatus::UnknownPouClass;
        }
        // The order of the tests matters: the POU is added last, after its data has loaded and its
        // language and type match the two bytes read ahead of it. A POU that fails any of them
        // never stays in the station and can be deleted below.
        const bool ok = pou->load(s) && pou->GetPOULanguage() == quint8(language) &&
                        pou->GetPOUType() == quint8(type) && station.POUs().Add(pou);
        if (!ok) {
            delete pou;
            // Keeps a more precise text if one is already there. The number in the message counts
            // from 0.
            if (detail && detail->isEmpty())
                *detail = QStringLiteral("POU %1 does not read back").arg(i);
            return ReadStatus::Corrupt;
        }
    }
    return ReadStatus::Ok;
}

void writeLibraries(QDataStream& s, const CStation& station)
{
    s << qint32(station.LibraryRefs().size());
    for (const tagLibReference& ref : station.LibraryRefs())
        s << ref.fileName << ref.flags;
}

bool readLibraries(QDataStream& s, CStation& station)
{
    qint32 n = 0;
    if (!readCount(s, n, 8))
        return false;
    for (qint32 i = 0; i < n; ++i) {
        tagLibReference ref;
        s >> ref.fileName >> ref.flags;
        if (s.status() != QDataStream::Ok)
            return false;
        // References are appended to what the station already has, so the station should be a
        // fresh one.
        station.LibraryRefs().append(ref);
    }
    return true;
}

void writeWatch(QDataStream& s, const CStation& station)
{
    const QStringList& names = station.WatchGroupNames();
    s << qint32(names.size());
    for (const QString& name : names) {
        // The list of names gives the order and spelling, while the map is keyed by the trimmed
        // upper-case name: " Pumps" is found under "PUMPS". A name without an entry in the map is
        // written with an empty list.
        const QStringList* entries = station.WatchGroupMap().value(name.trimmed().toUpper());
        s << name << (entries ? *entries : QStringList());
    }
}

bool readStringList(QDataStream& s, QStringList& list)
{
    qint32 n = 0;
    // Even an empty string takes 4 bytes in the stream, for its length, so 4 is the least that one
    // item can need.
    if (!readCount(s, n, 4))
        return false;
    for (qint32 i = 0; i < n; ++i) {
        QString text;
        s >> text;
        list.append(text);
    }
    return s.status() == QDataStream::Ok;
}

bool readWatch(QDataStream& s, CStation& station)
{
    station.ClearWatchGroups();
    qint32 n = 0;
    // 8 bytes are the least for one group: 4 for the length of its name and 4 for the count of its
    // entries.
    if (!readCount(s, n, 8))
        return false;
    for (qint32 i = 0; i < n; ++i) {
        QString name;
        s >> name;
        auto* entries = new QStringList;
        const QString k = name.trimmed().toUpper();
        // An empty key or one already present is refused, so "Pumps" and "PUMPS " can't both be
        // groups. A failed read of the name is caught here too, because readStringList finds the
        // stream in its error state.
        if (!readStringList(s, *entries) || k.isEmpty() || station.WatchGroupMap().contains(k)) {
            delete entries;
            s.setStatus(QDataStream::ReadCorruptData);
            return false;
        }
        // Name list and map are filled together, since writeWatch walks the first and looks up in
        // the second. From here on the map holds the entries pointer.
        station.WatchGroupNames().append(name);
        station.WatchGroupMap().insert(k, entries);
    }
    return true;
}

void writeVersions(QDataStream& s, const CStation& station)
{
    // Two counted lists stand one after the other with no mark between them, types first and
    // functions second. readVersions relies on the same order.
    for (const QMap<QString, quint32>* map : {&station.TypeVersionMap(), &station.FunVersionMap()}) {
        s << qint32(map->size());
        for (auto it = map->cbegin(); it != map->cend(); ++it)
            s << it.key() << it.value();
    }
}

bool readVersions(QDataStream& s, CStation& station)
{
    for (QMap<QString, quint32>* map : {&station.TypeVersionMap(), &station.FunVersionMap()}) {
        qint32 n = 0;
        if (!readCount(s, n, 8))
            return false;
        for (qint32 i = 0; i < n; ++i) {
            QString name;
            quint32 version = 0;
            s >> name >> version;
            if (s.status() != QDataStream::Ok)
                return false;
            // Keys are normalised again on reading. If two names become equal that way, the later
            // version replaces the earlier one.
            map->insert(name.trimmed().toUpper(), version);
        }
    }
    return true;
}

// Without a hardware container the bytes kept by read are returned unchanged, so a project that is
// opened and saved that way keeps its hardware section.
QByteArray hardwareBody(const CStation& station)
{
    CBaseDPContainer* dp = station.GetBaseDpContainer();
    if (!dp)
        return station.PendingHardwareSection();
    return body([dp](QDataStream& s) {
        dp->save(s);
        dp->SaveVersionAddCompile(s);
    });
}

// Tells which sections a library stream must not bring in. write makes the same choice with its
// own tests of the library flag, so a new section that is for projects only has to be entered in
// both places.
bool projectOnly(quint32 tag)
{
    return tag == Section::Tasks || tag == Section::Hardware || tag == Section::Watch ||
           tag == Section::BreakPoints || tag == Section::Certificates;
}

}  // namespace

// read handles the sections in the order of this list, so types come ahead of the global variables
// and POUs that can refer to them. A library gets the same list without the sections named in
// projectOnly.
QList<StreamSection> write(const CStation& station, const DocumentInfo& info, bool library)
{
    QList<StreamSection> sections;
    sections.append({Section::Head, body([&](QDataStream& s) { writeHead(s, station, info); })});
    sections.append({Section::Type, body([&](QDataStream& s) { writeTypes(s, station); })});
    sections.append({Section::GlobalVars, body([&](QDataStream& s) { writeGroups(s, station); })});
    sections.append({Section::Pous, body([&](QDataStream& s) { writePous(s, station); })});
    sections.append({Section::Tree, body([&](QDataStream& s) { station.PouFolders().save(s); })});
    if (!library)
        sections.append({Section::Tasks, body([&](QDataStream& s) { station.Tasks().save(s); })});
    sections.append({Section::Libraries, body([&](QDataStream& s) { writeLibraries(s, station); })});
    if (!library) {
        const QByteArray hardware = hardwareBody(station);
        // An empty body means that there is no hardware to store, and the section is left out.
        if (!hardware.isEmpty())
            sections.append({Section::Hardware, hardware});
        sections.append({Section::Watch, body([&](QDataStream& s) { writeWatch(s, station); })});
        sections.append({Section::BreakPoints, body([&](QDataStream& s) { station.UserBPs().save(s); })});
        // Only a project with certificates has the section, so that every
        // other project is written as before.
        if (!station.GetCertContainer().isEmpty())
            sections.append(
                {Section::Certificates, body([&](QDataStream& s) { station.GetCertContainer().save(s); })});
    }
    sections.append({Section::TypeVersions, body([&](QDataStream& s) { writeVersions(s, station); })});
    return sections;
}

// Reads into a station that should be fresh, because several sections add to what is there. On a
// failure it stops at once and leaves what it has read so far in the station, without the rebuild
// steps at the end.
ReadStatus read(const QList<StreamSection>& sections, CStation& into, DocumentInfo& info, bool library,
                QString* detail)
{
    // Every lookup while reading (types of variables, FB types) goes to the
    // station being read.
    StationScope scope(&into);
    QSet<quint32> seen;
    bool haveHead = false;
    for (const StreamSection& section : sections) {
        if (seen.contains(section.tag)) {
            if (detail)
                *detail = QStringLiteral("section %1 twice").arg(section.tag, 8, 16, QLatin1Char('0'));
            return ReadStatus::Corrupt;
        }
        // Tags are noted before they are looked at, so a repeated section is refused even if its
        // tag is unknown or skipped for a library.
        seen.insert(section.tag);
        if (library && projectOnly(section.tag)) {
            qWarning() << "library stream: project section skipped" << Qt::hex << section.tag;
            continue;
        }
        // Each section is decoded from its own bytes, so one that is read short can't shift the
        // start of the next.
        QDataStream s(section.body);
        prepareStream(s);
        bool ok = true;
        ReadStatus status = ReadStatus::Ok;
        switch (section.tag) {
        case Section::Head:
            ok = readHead(s, into, info);
            haveHead = ok;
            break;
        case Section::Type:
            ok = readTypes(s, into);
            break;
        case Section::GlobalVars:
            ok = readGroups(s, into);
            break;
        case Section::Pous:
            // The POU reader gives its own status, which is passed on below; for the other
            // sections a failure becomes Corrupt.
            status = readPous(s, into, detail);
            ok = status == ReadStatus::Ok;
            break;
        case Section::Tree:
            ok = into.PouFolders().load(s);
            break;
        case Section::Tasks:
            ok = into.Tasks().load(s);
            break;
        case Section::Libraries:
            ok = readLibraries(s, into);
            break;
        case Section::Hardware:
            // The bytes are kept undecoded for hardwareBody. Skipping them brings the stream to
            // its end, which avoids the warning about unread data below.
            into.PendingHardwareSection() = section.body;
            s.skipRawData(section.body.size());
            break;
        case Section::Watch:
            ok = readWatch(s, into);
            break;
        case Section::BreakPoints:
            ok = into.UserBPs().load(s);
            break;
        case Section::TypeVersions:
            ok = readVersions(s, into);
            break;
        case Section::Certificates:
            ok = into.GetCertContainer().load(s);
            break;
        default:
            // A section of a later version of this program: not ours to read.
            continue;
        }
        if (!ok || s.status() != QDataStream::Ok) {
            if (detail && detail->isEmpty())
                *detail = QStringLiteral("section %1 does not read back").arg(section.tag, 8, 16, QLatin1Char('0'));
            return status == ReadStatus::Ok ? ReadStatus::Corrupt : status;
        }
        // Bytes left over are reported but accepted; only a failed read rejects the section.
        if (!s.atEnd())
            qWarning() << "project stream: section not read to its end" << Qt::hex << section.tag;
    }
    // The head may stand anywhere in the list, but it must be there: without it info would hold
    // only what the caller passed in.
    if (!haveHead) {
        if (detail)
            *detail = QStringLiteral("no HEAD section");
        return ReadStatus::Corrupt;
    }
    // Diagnosis variables saved with an earlier list become the record's.
    for (CTask* task : into.Tasks().GetTaskList())
        task->checkDiagnoseVersion();
    // These steps need the whole station, so they run after the loop, when types, variables, POUs
    // and tasks have all been read.
    into.RebuildFBTypes();
    into.RebindAllVariables();
    into.GetDBContainer().UpdateAddrMap();
    // Not stored: what the tasks run and what that calls, as far as known
    // before a check.
    into.MarkCalledPOUs();
    return ReadStatus::Ok;
}

}  // namespace vp::ProjectStream
