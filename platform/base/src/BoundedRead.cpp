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
    if (file.size() > cap)
        return BoundedReadStatus::TooLarge;
    bytes = file.read(cap + 1);
    if (bytes.size() > cap) {
        bytes.clear();
        return BoundedReadStatus::TooLarge;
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
