/*
 * Reads a file into memory under a size cap and measures how deep XML text nests. An import first
 * passes through the capped read, which leaves the buffer empty when the file is too large. The
 * nesting check runs separately on decoded text, so a caller does it before building a DOM.
 */
#include <base/BoundedRead.h>

#include <QFile>
#include <QXmlStreamReader>

namespace vp {

BoundedReadStatus readFileBounded(const QString& path, qint64 cap, QByteArray& bytes)
{
    bytes.clear();
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return BoundedReadStatus::CannotOpen;
    const qint64 size = file.size();
    // A size already over the cap is refused before any byte is read; the check in the loop covers
    // files that report too little.
    if (size > cap)
        return BoundedReadStatus::TooLarge;
    // In pieces: QIODevice::read(n) would take n bytes of memory at once,
    // and the size a device reports (0) says nothing about its end.
    bytes.reserve(int(qMin<qint64>(size, kMaxImportFileBytes)));
    char piece[64 * 1024];
    for (;;) {
        const qint64 n = file.read(piece, sizeof piece);
        if (n <= 0)
            break;
        // Tested before appending, so the buffer never exceeds the cap; a file of exactly cap
        // bytes still passes.
        if (bytes.size() + n > cap) {
            bytes.clear();
            return BoundedReadStatus::TooLarge;
        }
        bytes.append(piece, int(n));
    }
    return BoundedReadStatus::Ok;
}

QString fileTooLargeMessage(const QString& path, qint64 cap)
{
    return QStringLiteral("文件%1超过%2MB，无法读取！").arg(path).arg(cap >> 20);
}

bool readImportFile(const QString& path, QByteArray& bytes, QString* tooLarge)
{
    const BoundedReadStatus status = readFileBounded(path, kMaxImportFileBytes, bytes);
    if (tooLarge)
        *tooLarge = status == BoundedReadStatus::TooLarge ? fileTooLargeMessage(path, kMaxImportFileBytes) : QString();
    return status == BoundedReadStatus::Ok;
}

bool xmlNestingWithin(const QString& text, int maxDepth)
{
    QXmlStreamReader xml(text);
    int depth = 0;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            // With maxDepth 1, the text <a><b/></a> reaches depth 2 at b and gives false without
            // reading further.
            if (++depth > maxDepth)
                return false;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    return true;
}

}  // namespace vp
