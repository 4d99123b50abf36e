#pragma once
// The bytes of a "GenerVarCopyData_v4.1" clipboard payload as the tables
// write it (a count, then the records), with a count and a tail of the
// test's choosing, so damaged payloads can be built.

#include <projdata/CBaseDB.h>
#include <projdata/ProjectStream.h>

#include <QByteArray>
#include <QDataStream>
#include <QList>

namespace vp::test {

inline QByteArray varPayload(qint32 count, const QList<vp::VarRecord>& records, const QByteArray& tail = QByteArray())
{
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    vp::prepareStream(s);
    s << count;
    for (const vp::VarRecord& r : records)
        r.save(s);
    return bytes + tail;
}

}  // namespace vp::test
