#include <testsupport/PouBytes.h>

#include <projdata/CPOU.h>
#include <projdata/ProjectStream.h>

#include <QBuffer>
#include <QDataStream>

namespace vp::test {

QByteArray streamBytes(const std::function<void(QDataStream&)>& write)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream s(&buffer);
    vp::prepareStream(s);
    write(s);
    return bytes;
}

QByteArray saveBytes(const CPOU* pou)
{
    return streamBytes([pou](QDataStream& s) { pou->save(s); });
}

bool loadBytes(CPOU* pou, const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QDataStream s(&buffer);
    vp::prepareStream(s);
    return pou->load(s);
}

} // namespace vp::test
