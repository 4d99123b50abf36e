/*
 * Holds one library file as a station of its own and reads that station from disk. readLibrary
 * checks the file step by step and fills the record only at the end; the accessors then select
 * what other code may use. Before a successful read there is no station, and the accessors return
 * empty lists or null.
 */
#include <libstore/CLibRecord.h>

#include <serialize/ProjectFile.h>

#include <projdata/CBaseType.h>
#include <projdata/CPOU.h>
#include <projdata/CStation.h>
#include <projdata/VarContainers.h>

#include <base/FileNoCase.h>

#include <QDebug>
#include <QFileInfo>

CLibRecord::CLibRecord() = default;

CLibRecord::~CLibRecord() = default;

QStringList CLibRecord::Dependencies() const
{
    QStringList names;
    if (m_station)
        for (const tagLibReference& ref : m_station->LibraryRefs())
            names << ref.fileName;
    return names;
}

QList<CPOU*> CLibRecord::POUs() const
{
    return m_station ? m_station->POUs().InOrder() : QList<CPOU*>();
}

CPOU* CLibRecord::LookupPOU(const QString& name) const
{
    CPOU* pou = nullptr;
    return m_station && m_station->POUs().Lookup(name.trimmed().toUpper(), pou) ? pou : nullptr;
}

QList<CBaseType*> CLibRecord::Types() const
{
    // Only the library's own types are returned. Types that the container copied in from
    // dependencies sit in the station's library types, so they are not passed on a second time.
    return m_station ? m_station->ProjectTypeList() : QList<CBaseType*>();
}

QList<CGlobalVarContainer*> CLibRecord::ExportedGroups() const
{
    QList<CGlobalVarContainer*> groups;
    if (m_station)
        for (CGlobalVarContainer* g : m_station->GroupList())
            if (g->GetGroupFlag() == vp::GroupFlag::Common)
                groups << g;
    return groups;
}

namespace vp {

ProjectFile::Result ProjectFile::readLibrary(const QString& path, CLibRecord& record)
{
    auto failed = [&path](Status status, const QString& detail) {
        Result r;
        r.status = status;
        r.message = status == Status::Missing ? messageMissing()
                    : status == Status::TooNew ? messageTooNew()
                                               : messageCorrupted();
        r.detail = QStringLiteral("%1: %2").arg(path, detail);
        qWarning().noquote() << "library file:" << r.detail;
        return r;
    };

    Header header;
    QByteArray payload;
    Result result = readPayload(path, header, payload);
    if (!result.ok())
        return result;
    // A failure in readPayload was returned as it came; from here on refusals also go to the log
    // with the path.
    if (header.magic != QByteArray("VLKF"))
        return failed(Status::Corrupted, QStringLiteral("not a library file"));
    QList<StreamSection> sections;
    if (!decodeSections(payload, sections))
        return failed(Status::Corrupted, QStringLiteral("sections do not read back"));

    auto station = std::make_unique<CStation>();
    // Set before the sections are read, so the container is already in place for declarations that
    // name library content.
    station->SetBaseLibContainer(record.LookupContainer());
    DocumentInfo info;
    QString detail;
    {
        // The file's own version applies just while its sections are decoded.
        SerializeVersionScope version(int(header.serializeVersion));
        if (ProjectStream::read(sections, *station, info, true, &detail) != ProjectStream::ReadStatus::Ok)
            return failed(Status::Corrupted, detail);
    }
    if (info.projectType == ProjectType::Project)
        return failed(Status::Corrupted, QStringLiteral("the document is a project"));

    // The spelling on disk is kept: a request for "motorlib.VLK" gives the name "MotorLib.vlk".
    // Nothing in the record changes before this point, so a failed read leaves it as it was.
    const QString actual = resolvePathNoCase(path);
    record.m_fileName = QFileInfo(actual).fileName();
    record.m_path = actual;
    record.m_info = info;
    record.m_version = int(header.serializeVersion);
    record.m_station = std::move(station);
    return Result();
}

}  // namespace vp
