#include "TestSupport.h"

#include "../src/CtlLinkTestSeam.h"

#include <QFile>

namespace testsupport {

TargetInfo::TargetInfo(const ControllerPeer& peer, tagEmQervControllerType type)
{
    const QByteArray host = peer.host();
    result = QervGetVersion(host.constData(), peer.port(), &info, &locked, serial, model, type);
}

void FakeLinkTest::TearDown()
{
    ctllink::testseam::setReplyWaitOverride(0);
    QervSetReplyWait(0);
    ctllink::testseam::setExchangeTimeoutOverride(0);
    ctllink::testseam::setTransferCapOverride(0);
}

QByteArray patterned(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return bytes;
}

QByteArray writeFile(const QTemporaryDir& dir, const QString& name, int size)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(patterned(size));
    return path.toLocal8Bit();
}

QByteArray readFile(const QByteArray& path)
{
    QFile file(QString::fromLocal8Bit(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace testsupport
