#include "CFCCounts.h"

#include <projdata/ProjectStream.h>

#include <QIODevice>
#include <QtEndian>

namespace cfc {

bool readCountOrNone(QDataStream& s, qint32& n, int minItemBytes, qint32 cap)
{
    n = 0;
    QIODevice* device = s.device();
    if (device && s.status() == QDataStream::Ok && s.byteOrder() == QDataStream::BigEndian) {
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

}  // namespace cfc
