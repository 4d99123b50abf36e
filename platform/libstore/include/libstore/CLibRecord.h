#pragma once
// One loaded library (.vlk): its file, its identity and its own model. The
// library's POUs, types and groups live in a station of their own that the
// record owns; the open document sees them through the library container
// (POU lookups) and through the copies the container puts into the
// document's station (library types, library groups of flag 2).

#include <projdata/ProjectStream.h>

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class CBaseLibContainer;
class CBaseType;
class CGlobalVarContainer;
class CPOU;
class CStation;

namespace vp {
class ProjectFile;
}

class CLibRecord {
public:
    CLibRecord();
    ~CLibRecord();
    CLibRecord(const CLibRecord&) = delete;
    CLibRecord& operator=(const CLibRecord&) = delete;

    // The file name as found on disk ("IEC SFC Functions.vlk") and its key,
    // the upper-cased file name ("IEC SFC FUNCTIONS.VLK").
    QString FileName() const { return m_fileName; }
    QString Key() const { return m_fileName.trimmed().toUpper(); }
    QString FilePath() const { return m_path; }
    // The library's identity (HEAD section) and stream version.
    const vp::DocumentInfo& Info() const { return m_info; }
    int SerializeVersion() const { return m_version; }
    // The libraries this one refers to, as written in the file.
    QStringList Dependencies() const;

    // The library's model (owned; null before a successful read).
    CStation* Station() const { return m_station.get(); }
    QList<CPOU*> POUs() const;
    CPOU* LookupPOU(const QString& name) const;
    // Structures and enumerations, in file order.
    QList<CBaseType*> Types() const;
    // The groups the library exports: its common groups (flag 1).
    QList<CGlobalVarContainer*> ExportedGroups() const;

    // Where the library's own lookups of other libraries go while it is read
    // and rebound (its dependencies' POUs); not owned.
    void SetLookupContainer(CBaseLibContainer* container) { m_lookup = container; }
    CBaseLibContainer* LookupContainer() const { return m_lookup; }

private:
    friend class vp::ProjectFile;

    QString m_fileName;
    QString m_path;
    vp::DocumentInfo m_info;
    int m_version = 0;
    std::unique_ptr<CStation> m_station;
    CBaseLibContainer* m_lookup = nullptr;
};
