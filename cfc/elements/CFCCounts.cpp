/*
 * Validates counts, coordinates and pin numbers while chart records are read. A failed read or
 * require check leaves the stream marked corrupt, so later status tests fail too.
 */
#include "CFCCounts.h"

#include <cfc/CFCPin.h>

#include <projdata/ProjectStream.h>

#include <QIODevice>
#include <QtEndian>

#include <cmath>

namespace cfc {

bool readCountOrNone(QDataStream& s, qint32& n, int minItemBytes, qint32 cap)
{
    n = 0;
    QIODevice* device = s.device();
    if (device && s.status() == QDataStream::Ok && s.byteOrder() == QDataStream::BigEndian) {
        // Peeking leaves the four bytes in place, so vp::readCount still reads a non-negative
        // count from its start. The decoding assumes big-endian data, hence the byte order test.
        const QByteArray head = device->peek(4);
        if (head.size() == 4 && qFromBigEndian<qint32>(head.constData()) < 0) {
            qint32 negative = 0;
            s >> negative;
            return true;
        }
    }
    if (!vp::readCount(s, n, minItemBytes, cap)) {
        n = 0;
        return false;
    }
    return true;
}

bool onSheet(const QPoint& p)
{
    // Widened first, since negating the smallest int would overflow.
    return qAbs(qint64(p.x())) <= kSheetLimit && qAbs(qint64(p.y())) <= kSheetLimit;
}

bool onSheet(const QRectF& r)
{
    // A NaN would pass both comparisons, so finiteness is tested first.
    for (const qreal v : {r.left(), r.top(), r.right(), r.bottom()})
        if (!std::isfinite(v) || v < -kSheetLimit || v > kSheetLimit)
            return false;
    return true;
}

bool requirePinIndex(QDataStream& s, const CCFCPin* pin, int place)
{
    if (pin && pin->GetPinIndex() == place)
        return true;
    s.setStatus(QDataStream::ReadCorruptData);
    return false;
}

bool requireOnSheet(QDataStream& s, std::initializer_list<QPoint> points, std::initializer_list<QRectF> rects)
{
    bool ok = true;
    for (const QPoint& p : points)
        ok = ok && onSheet(p);
    for (const QRectF& r : rects)
        ok = ok && onSheet(r);
    if (!ok)
        s.setStatus(QDataStream::ReadCorruptData);
    return ok;
}

}  // namespace cfc
