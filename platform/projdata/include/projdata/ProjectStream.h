#pragma once
// The project stream: stream settings, bounded counts, the version scope of
// a read, the sections of a project or library payload, and the document
// identity that travels in the HEAD section.

#include <projdata/VpCodes.h>

#include <QByteArray>
#include <QDataStream>
#include <QList>
#include <QString>

class CStation;

namespace vp {

// Qt_5_15, big-endian, double precision: set on every project and clipboard
// stream, writing and reading.
void prepareStream(QDataStream& s);

// The largest count any list of the project stream may hold.
constexpr qint32 kMaxStreamCount = 1 << 22;

// Reads a qint32 count. False, with the stream's status ReadCorruptData,
// when it is negative, above cap, or more than the rest of the stream can
// hold at minItemBytes bytes per item.
bool readCount(QDataStream& s, qint32& n, int minItemBytes = 1, qint32 cap = kMaxStreamCount);

// While alive, CAppGlobalFunc::GetSerilizeVersion() answers the version of
// the stream being read; outside any scope it answers SERILIZEVERSION, so
// clipboard records (which carry no version) are read with the current
// gates. Scopes nest.
class SerializeVersionScope {
public:
    explicit SerializeVersionScope(int version);
    ~SerializeVersionScope();
    SerializeVersionScope(const SerializeVersionScope&) = delete;
    SerializeVersionScope& operator=(const SerializeVersionScope&) = delete;
};

constexpr quint32 sectionTag(char a, char b, char c, char d)
{
    return (quint32(quint8(a)) << 24) | (quint32(quint8(b)) << 16) | (quint32(quint8(c)) << 8) | quint8(d);
}

namespace Section {
constexpr quint32 Head = sectionTag('H', 'E', 'A', 'D');
constexpr quint32 Type = sectionTag('T', 'Y', 'P', 'E');
constexpr quint32 GlobalVars = sectionTag('G', 'V', 'A', 'R');
constexpr quint32 Pous = sectionTag('P', 'O', 'U', 'S');
constexpr quint32 Tree = sectionTag('T', 'R', 'E', 'E');
constexpr quint32 Tasks = sectionTag('T', 'A', 'S', 'K');
constexpr quint32 Libraries = sectionTag('L', 'I', 'B', 'R');
constexpr quint32 Hardware = sectionTag('H', 'W', 'C', 'F');
constexpr quint32 Watch = sectionTag('W', 'T', 'C', 'H');
constexpr quint32 BreakPoints = sectionTag('B', 'R', 'K', 'P');
constexpr quint32 Certificates = sectionTag('C', 'E', 'R', 'T');
constexpr quint32 TypeVersions = sectionTag('T', 'Y', 'P', 'V');
}  // namespace Section

struct StreamSection {
    quint32 tag = 0;
    QByteArray body;
};

// What a document says about itself beside its model (the HEAD section):
// kept by CAppGlobalFunc while the document is open.
struct DocumentInfo {
    QString projectName;
    quint8 projectType = ProjectType::Project;
    quint8 appVersion = AppVersion::DeviceLibrary;
    quint16 platform = 0;
    quint16 cpuType = 0;
    QString mainControlName;
    QString softwareVersion;
    int targetVersion = 0;
    int hardwareVersion = 0;
    qint32 projectId = -1;
    QByteArray rwDigest = QByteArray(16, '\0');
    QByteArray roDigest = QByteArray(16, '\0');

    bool operator==(const DocumentInfo& o) const;
};

namespace ProjectStream {

enum class ReadStatus {
    Ok,
    Corrupt,          // a section or a record does not read back
    UnknownPouClass,  // a POU of a language without a registered class
    Hardware,         // the hardware container refused its section
};

// The sections of a project (or, with library, of a library) in write order.
QList<StreamSection> write(const CStation& station, const DocumentInfo& info, bool library);

// Reads sections into a station that holds no model yet (a fresh one).
// Unknown tags are skipped; a section whose body is not read to its end is
// reported on the debug stream. The hardware section is kept in the
// station until a hardware container is plugged in (CStation::SetBaseDpContainer).
ReadStatus read(const QList<StreamSection>& sections, CStation& into, DocumentInfo& info, bool library,
                QString* detail = nullptr);

}  // namespace ProjectStream
}  // namespace vp
