/*
 * Holds the rules shared by the project's binary streams: one fixed encoding for writer and
 * reader, and a check of item counts before anything is read or allocated by them. DocumentInfo is
 * compared field by field.
 */
#include <projdata/ProjectStream.h>

#include <QIODevice>

namespace vp {

void prepareStream(QDataStream& s)
{
    s.setVersion(QDataStream::Qt_5_15);
    s.setByteOrder(QDataStream::BigEndian);
    s.setFloatingPointPrecision(QDataStream::DoublePrecision);
}

bool readCount(QDataStream& s, qint32& n, int minItemBytes, qint32 cap)
{
    n = 0;
    qint32 value = 0;
    s >> value;
    if (s.status() != QDataStream::Ok)
        return false;
    // A count must fit the bytes that are left: 10 items of at least 20 bytes need 200. The
    // product is taken in 64 bits, so that it can't wrap.
    const qint64 available = s.device() ? s.device()->bytesAvailable() : 0;
    if (value < 0 || value > cap || qint64(value) * qMax(1, minItemBytes) > available) {
        s.setStatus(QDataStream::ReadCorruptData);
        return false;
    }
    n = value;
    return true;
}

bool DocumentInfo::operator==(const DocumentInfo& o) const
{
    return projectName == o.projectName && projectType == o.projectType && appVersion == o.appVersion &&
           platform == o.platform && cpuType == o.cpuType && mainControlName == o.mainControlName &&
           softwareVersion == o.softwareVersion && targetVersion == o.targetVersion &&
           hardwareVersion == o.hardwareVersion && projectId == o.projectId && rwDigest == o.rwDigest &&
           roDigest == o.roDigest;
}

}  // namespace vp
