/*
 * Turns a station into one framed file and back. Writing encodes the model into tagged sections,
 * puts a 32-byte header with a CRC in front and hands the bytes to commitFile(). Reading goes the
 * other way and checks each layer before it opens the next: header, length, CRC, inflation,
 * sections, model. The model is built in a fresh station that is swapped into the caller's at the
 * end, after the last step that can refuse the file. The document's identity travels beside the
 * station through CAppGlobalFunc, so both directions depend on that process-wide state.
 */
#include <serialize/ProjectFile.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>
#include <projdata/ServiceContainers.h>

#include <base/Bytes.h>
#include <base/Crc32.h>
#include <base/FileNoCase.h>

#include <QDataStream>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace vp {
namespace {

const QByteArray kProjectMagic("VPKF");
const QByteArray kLibraryMagic("VLKF");

// Picks the user's message from the status, so callers supply only the technical detail, which is
// also logged here. A new Status value needs its own case, or its message stays empty.
ProjectFile::Result fail(ProjectFile::Status status, const QString& detail)
{
    ProjectFile::Result r;
    r.status = status;
    r.detail = detail;
    switch (status) {
    case ProjectFile::Status::Missing:
        r.message = ProjectFile::messageMissing();
        break;
    case ProjectFile::Status::Corrupted:
        r.message = ProjectFile::messageCorrupted();
        break;
    case ProjectFile::Status::TooNew:
        r.message = ProjectFile::messageTooNew();
        break;
    case ProjectFile::Status::WriteFailed:
        r.message = ProjectFile::messageWriteFailed();
        break;
    case ProjectFile::Status::Ok:
        break;
    }
    if (status != ProjectFile::Status::Ok)
        qWarning().noquote() << "project file:" << detail;
    return r;
}

// Inflates a zlib stream into exactly `size` bytes; false when the stream is
// broken or unpacks to any other size (a file cannot make us allocate more
// than it declares).
bool inflateExactly(const QByteArray& packed, quint32 size, QByteArray& out)
{
    // The cast to int holds because readPayload() refuses sizes above 512 MiB before calling this.
    out = QByteArray(int(size), Qt::Uninitialized);
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return false;
    // zlib's next_in is not const by default; inflate only reads through it, so the cast does not
    // lead to a write into packed.
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.constData()));
    z.avail_in = uInt(packed.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(size);
    int rc = inflate(&z, Z_FINISH);
    // The output can be full before zlib has read the end of the stream. One spare byte settles
    // it: if 10 bytes are declared and the stream holds 11, the eleventh lands in probe, avail_out
    // drops to 0 and the stream is refused.
    if (rc == Z_BUF_ERROR && z.avail_out == 0) {
        // Output full: the stream must end right here.
        Bytef probe = 0;
        z.next_out = &probe;
        z.avail_out = 1;
        rc = inflate(&z, Z_FINISH);
        if (z.avail_out == 0)
            rc = Z_DATA_ERROR;
    }
    // All three must hold: the stream ended with its checksum verified, it gave exactly the
    // declared size, and no packed bytes are left over behind it.
    const bool ok = rc == Z_STREAM_END && z.total_out == size && z.avail_in == 0;
    inflateEnd(&z);
    if (!ok)
        out.clear();
    return ok;
}

}  // namespace

QString ProjectFile::messageMissing()
{
    return QStringLiteral("文件不存在！");
}

QString ProjectFile::messageCorrupted()
{
    return QStringLiteral("文件已损坏，无法打开！");
}

QString ProjectFile::messageTooNew()
{
    return QStringLiteral("文件版本高于当前软件版本，无法打开！");
}

QString ProjectFile::messageWriteFailed()
{
    return QStringLiteral("文件保存失败！");
}

QByteArray ProjectFile::encodeSections(const QList<StreamSection>& sections)
{
    QByteArray payload;
    QDataStream s(&payload, QIODevice::WriteOnly);
    // decodeSections() has to prepare its stream the same way, or the two sides would disagree on
    // how values are laid out.
    prepareStream(s);
    for (const StreamSection& section : sections)
        s << section.tag << section.body;
    return payload;
}

bool ProjectFile::decodeSections(const QByteArray& payload, QList<StreamSection>& sections)
{
    sections.clear();
    QDataStream s(payload);
    prepareStream(s);
    // QDataStream stores each body with its length, so sections follow one another without a count
    // and the loop runs to the end of the payload. A body cut short sets the status and fails the
    // whole call; an empty payload gives an empty list and true.
    while (!s.atEnd()) {
        StreamSection section;
        s >> section.tag >> section.body;
        if (s.status() != QDataStream::Ok)
            return false;
        sections.append(section);
    }
    return true;
}

QByteArray ProjectFile::buildFile(const QByteArray& magic, quint32 serializeVersion, const QByteArray& payload,
                                  bool compress)
{
    // Level 9 is zlib's strongest compression. qCompress puts the unpacked length in front as four
    // big-endian bytes, which readPayload() takes off again.
    const QByteArray stored = compress ? qCompress(payload, 9) : payload;
    // The fields must add up to kHeaderSize: 4 + 2 + 2 + 4 + 4 + 8 + 4 + 4 = 32. Length and CRC
    // cover the stored bytes, after compression, so a reader can check them before unpacking
    // anything.
    ByteWriter w;
    w.bytes(magic.left(4));
    w.u16le(kContainerVersion);
    w.u16le(kHeaderSize);
    w.u32le(serializeVersion);
    w.u32le(compress ? kFlagDeflated : 0);
    w.u64le(quint64(stored.size()));
    w.u32le(crc32(stored));
    w.u32le(0);
    w.bytes(stored);
    return w.take();
}

ProjectFile::Result ProjectFile::readPayload(const QString& path, Header& header, QByteArray& payload)
{
    payload.clear();
    const QString actual = resolvePathNoCase(path);
    const QFileInfo info(actual);
    if (path.isEmpty() || !info.exists() || !info.isFile())
        return fail(Status::Missing, QStringLiteral("%1: no such file").arg(path));
    if (info.size() > kMaxFileBytes)
        return fail(Status::Corrupted, QStringLiteral("%1: too large").arg(path));
    QFile file(actual);
    // A file that exists but cannot be opened gets the same status and message as one that is not
    // there; only the detail tells them apart.
    if (!file.open(QIODevice::ReadOnly))
        return fail(Status::Missing, QStringLiteral("%1: cannot be read").arg(path));
    const QByteArray bytes = file.readAll();
    // With at least 32 bytes present, the header reads below cannot run past the end.
    if (bytes.size() < kHeaderSize)
        return fail(Status::Corrupted, QStringLiteral("%1: truncated header").arg(path));

    ByteReader r(bytes);
    header.magic = r.bytes(4);
    header.containerVersion = r.u16le();
    header.headerSize = r.u16le();
    header.serializeVersion = r.u32le();
    header.flags = r.u32le();
    header.storedLength = r.u64le();
    header.crc = r.u32le();
    r.u32le();
    if (header.magic != kProjectMagic && header.magic != kLibraryMagic)
        return fail(Status::Corrupted, QStringLiteral("%1: not a project or library file").arg(path));
    // Both version checks come before the header check, so a newer file with another header size
    // or unknown flags is reported as too new and not as corrupted.
    if (header.containerVersion > kContainerVersion)
        return fail(Status::TooNew, QStringLiteral("%1: container version %2").arg(path).arg(header.containerVersion));
    if (header.serializeVersion > quint32(SERILIZEVERSION))
        return fail(Status::TooNew, QStringLiteral("%1: stream version %2").arg(path).arg(header.serializeVersion));
    // Any flag bit besides bit 0 is refused: flags of 3 would mean a payload feature this reader
    // does not handle.
    if (header.containerVersion == 0 || header.headerSize != kHeaderSize || (header.flags & ~kFlagDeflated))
        return fail(Status::Corrupted, QStringLiteral("%1: bad header").arg(path));
    // The length must match exactly, so a cut file and one with bytes appended are both refused: a
    // file of 1000 bytes has to declare 968.
    if (header.storedLength != quint64(bytes.size() - kHeaderSize))
        return fail(Status::Corrupted, QStringLiteral("%1: payload length %2, file holds %3")
                                           .arg(path)
                                           .arg(header.storedLength)
                                           .arg(bytes.size() - kHeaderSize));
    const QByteArray stored = bytes.mid(kHeaderSize);
    if (crc32(stored) != header.crc)
        return fail(Status::Corrupted, QStringLiteral("%1: CRC mismatch").arg(path));
    if (header.flags & kFlagDeflated) {
        // qCompress framing: big-endian unpacked length, then the zlib stream.
        ByteReader lengthReader(stored);
        // The bytes 00 00 01 00 mean 256 unpacked bytes. The limit is checked before
        // inflateExactly() allocates that much, and a non-zero length needs at least one byte of
        // stream behind it.
        const quint32 unpacked = lengthReader.u32be();
        if (!lengthReader.ok() || unpacked > quint64(kMaxFileBytes) ||
            (unpacked > 0 && stored.size() <= 4))
            return fail(Status::Corrupted, QStringLiteral("%1: bad packed length").arg(path));
        if (!inflateExactly(stored.mid(4), unpacked, payload))
            return fail(Status::Corrupted, QStringLiteral("%1: payload does not unpack").arg(path));
    } else {
        payload = stored;
    }
    return Result();
}

ProjectFile::Result ProjectFile::read(const QString& path, CStation& station)
{
    Header header;
    QByteArray payload;
    Result result = readPayload(path, header, payload);
    if (!result.ok())
        return result;
    QList<StreamSection> sections;
    if (!decodeSections(payload, sections))
        return fail(Status::Corrupted, QStringLiteral("%1: sections do not read back").arg(path));

    // The magic decides the kind; the file name plays no part.
    const bool library = header.magic == kLibraryMagic;
    CStation fresh;
    DocumentInfo info;
    QString detail;
    {
        // The file's own version applies while its sections are read; the scope closes before the
        // swap.
        SerializeVersionScope version(int(header.serializeVersion));
        const ProjectStream::ReadStatus status = ProjectStream::read(sections, fresh, info, library, &detail);
        if (status != ProjectStream::ReadStatus::Ok)
            return fail(Status::Corrupted, QStringLiteral("%1: %2").arg(path, detail));
        // The inequality of the two tests catches both mismatches: a library magic around a
        // project, and a project magic around anything else.
        if ((info.projectType != ProjectType::Project) != library)
            return fail(Status::Corrupted, QStringLiteral("%1: document kind differs from the file kind").arg(path));
        // A plugged hardware container takes its section now, before anything
        // of the open model changes.
        // Its reads act on the opened station (diagnosis groups renamed), and
        // a refused section puts the container's own state back.
        if (CBaseDPContainer* dp = station.GetBaseDpContainer()) {
            if (!fresh.PendingHardwareSection().isEmpty()) {
                // Snapshot of the container's state, taken before load() changes it. It is written
                // in the order the loads read it: save, then SaveVersionAddCompile.
                QByteArray before;
                {
                    QDataStream out(&before, QIODevice::WriteOnly);
                    prepareStream(out);
                    dp->save(out);
                    dp->SaveVersionAddCompile(out);
                }
                StationScope scope(&fresh);
                QDataStream s(fresh.PendingHardwareSection());
                prepareStream(s);
                // atEnd() refuses a section with bytes left over, even when both loads reported
                // success.
                if (!dp->load(s) || !dp->LoadVersionAddCompile(s) || s.status() != QDataStream::Ok || !s.atEnd()) {
                    QDataStream back(before);
                    prepareStream(back);
                    dp->load(back);
                    dp->LoadVersionAddCompile(back);
                    return fail(Status::Corrupted, QStringLiteral("%1: hardware section refused").arg(path));
                }
                // The container has taken the section, so it must not stay pending in the model
                // that is swapped in.
                fresh.PendingHardwareSection().clear();
            }
        }
    }
    // Nothing after this point can refuse the file, so model, identity and version change
    // together. The previous model goes away with fresh on return.
    station.SwapModel(fresh);
    CAppGlobalFunc::SetDocumentInfo(info);
    CAppGlobalFunc::SetSerilizeVersion(int(header.serializeVersion));
    return Result();
}

ProjectFile::Result ProjectFile::write(const QString& path, const CStation& station, bool library,
                                       const WriteOptions& options)
{
    // The identity comes from the open document, not from the station passed in, so the two have
    // to belong together.
    const QList<StreamSection> sections =
        ProjectStream::write(station, CAppGlobalFunc::GetDocumentInfo(), library);
    const QByteArray file = buildFile(library ? kLibraryMagic : kProjectMagic, quint32(SERILIZEVERSION),
                                      encodeSections(sections), options.compress);
    QString why;
    if (!commitFile(path, file, &why))
        return fail(Status::WriteFailed, QStringLiteral("%1: %2").arg(path, why));
    return Result();
}

bool ProjectFile::commitFile(const QString& path, const QByteArray& bytes, QString* why)
{
    // Returns false so that each failure can fill the optional text and leave in one statement.
    const auto failed = [why](const QString& text) {
        if (why)
            *why = text;
        return false;
    };
    QSaveFile out(path);
    if (path.isEmpty() || !out.open(QIODevice::WriteOnly))
        return failed(QStringLiteral("cannot be created (%1)").arg(out.errorString()));
    // QSaveFile buffers; a write cut short by a full disk or a size limit
    // shows only in the flush, and commit() would still rename the short
    // file over the old one. So the temporary file is flushed, synced and
    // measured before it may replace anything.
    bool complete = out.write(bytes) == bytes.size() && out.flush();
    if (complete) {
        struct stat st {};
        // The size on disk is compared with the bytes asked for, and fsync comes before the rename
        // so that a crash cannot leave the new name on content that never reached the disk.
        complete = ::fstat(out.handle(), &st) == 0 && qint64(st.st_size) == qint64(bytes.size()) &&
                   ::fsync(out.handle()) == 0;
    }
    if (!complete) {
        // Taken before the cleanup below, which may change the error text. After cancelWriting(),
        // commit() only discards the temporary file, and the target stays as it was.
        const QString error = out.errorString();
        out.cancelWriting();
        out.commit();
        return failed(QStringLiteral("write failed (%1)").arg(error));
    }
    if (!out.commit())
        return failed(QStringLiteral("not replaced (%1)").arg(out.errorString()));
    return true;
}

// Every kind other than Project is written as a library, the same rule read() checks against the
// magic.
ProjectFile::Result ProjectFile::write(const QString& path, const CStation& station)
{
    return write(path, station, CAppGlobalFunc::GetProjectType() != ProjectType::Project);
}

}  // namespace vp
