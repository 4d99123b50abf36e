#include "TestSupport.h"

#include "../src/CtlLinkTestSeam.h"

#include <QCoreApplication>
#include <QFile>

namespace testsupport {

namespace {

// The library's socket threads run Qt event loops: one application object per
// test process.
class AppEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { m_app = new QCoreApplication(m_argc, m_argv); }
    void TearDown() override
    {
        delete m_app;
        m_app = nullptr;
    }

private:
    int m_argc = 1;
    char m_name[16] = "ctllink_tests";
    char* m_argv[2] = {m_name, nullptr};
    QCoreApplication* m_app = nullptr;
};

const ::testing::Environment* const g_app = ::testing::AddGlobalTestEnvironment(new AppEnvironment);

} // namespace

TargetInfo::TargetInfo(const ControllerPeer& peer, tagEmQervControllerType type)
{
    const QByteArray host = peer.host();
    result = QervGetVersion(host.constData(), peer.port(), &info, &locked, serial, model, type);
}

void FakeLinkTest::TearDown()
{
    ctllink::testseam::setReplyWaitOverride(0);
    ctllink::testseam::setExchangeTimeoutOverride(0);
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
