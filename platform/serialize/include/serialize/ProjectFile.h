#pragma once
// The project (.vpk) and library (.vlk) file container.
//
//   offset  field (little-endian)
//   0       magic "VPKF" (project) or "VLKF" (library)
//   4       u16 container version (1)
//   6       u16 header size (32)
//   8       u32 serialize version of the payload
//   12      u32 flags: bit 0 payload deflated (qCompress framing)
//   16      u64 stored payload length
//   24      u32 CRC-32 of the stored payload
//   28      u32 reserved 0
//   32      payload: QDataStream of sections {quint32 tag, QByteArray body}
//
// Reading is all or nothing: the file is read into a fresh station, which is
// swapped into the given one only when every check passed and every section
// read back; a refused file leaves the open model as it was. Writing goes to
// a temporary file in the target's folder that replaces the target only
// after a complete write, so a failed save loses neither the old file nor
// the model.

#include <projdata/ProjectStream.h>

#include <QByteArray>
#include <QList>
#include <QString>

class CLibRecord;
class CStation;

namespace vp {

struct ProjectFileWriteOptions {
    bool compress = true;
};

class ProjectFile {
public:
    using WriteOptions = ProjectFileWriteOptions;

    enum class Status { Ok, Missing, Corrupted, TooNew, WriteFailed };

    struct Result {
        Status status = Status::Ok;
        QString message;  // the text the open and save commands show
        QString detail;   // for the debug stream
        bool ok() const { return status == Status::Ok; }
    };

    struct Header {
        QByteArray magic;
        quint16 containerVersion = 0;
        quint16 headerSize = 0;
        quint32 serializeVersion = 0;
        quint32 flags = 0;
        quint64 storedLength = 0;
        quint32 crc = 0;
    };


    static constexpr quint16 kContainerVersion = 1;
    static constexpr quint16 kHeaderSize = 32;
    static constexpr quint32 kFlagDeflated = 0x1;
    // Files and unpacked payloads above this size are refused.
    static constexpr qint64 kMaxFileBytes = qint64(512) << 20;

    static QString messageMissing();     // "文件不存在！"
    static QString messageCorrupted();   // "文件已损坏，无法打开！"
    static QString messageTooNew();      // "文件版本高于当前软件版本，无法打开！"
    static QString messageWriteFailed();

    // Writes the station with the open document's identity
    // (CAppGlobalFunc::GetDocumentInfo) as a project or, with library, a
    // library file.
    static Result write(const QString& path, const CStation& station, bool library,
                        const WriteOptions& options = WriteOptions());
    // The kind follows CAppGlobalFunc::GetProjectType().
    static Result write(const QString& path, const CStation& station);

    // Reads a project or library into station (its service containers stay)
    // and makes the file's identity the open document's. The serialize
    // version of the file is the document's version afterwards.
    static Result read(const QString& path, CStation& station);

    // Writes bytes to a temporary file in path's folder and renames it over
    // path only after the whole content was written, flushed and synced; on
    // failure path is untouched and why (when given) says what went wrong.
    static bool commitFile(const QString& path, const QByteArray& bytes, QString* why = nullptr);

    // Reads a library file into the record's own model (never the open
    // document's station and identity). A project file is refused as
    // Corrupted. Defined by the library store (vp_libstore), which owns
    // CLibRecord: callers link vp_libstore.
    static Result readLibrary(const QString& path, CLibRecord& record);

    // The container without the model: header checks, CRC, inflation.
    static Result readPayload(const QString& path, Header& header, QByteArray& payload);
    static QByteArray buildFile(const QByteArray& magic, quint32 serializeVersion, const QByteArray& payload,
                                bool compress);
    static QByteArray encodeSections(const QList<StreamSection>& sections);
    static bool decodeSections(const QByteArray& payload, QList<StreamSection>& sections);
};

}  // namespace vp
