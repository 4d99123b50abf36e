/*
 * Plays the controller's end of a link: it records each connect, request and transfer and answers
 * from what the test scripted. The code under test gets its links from factoryFor(); each is a
 * thin forwarder with its own open state, and all of them share one fake, which the test keeps
 * hold of. A request takes its answer from the service's one-time queue, then from the standing
 * reply, then a plain ok. It fails whatever the script says while the fake is not connected.
 */
#include <testsupport/FakeLink.h>

#include <base/Bytes.h>
#include <ctlproto/Checksum.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

namespace vp::test {

namespace {

// What the container holds: a link of its own that talks to the shared fake.
class ForwardingLink : public vp::online::ILink {
public:
    explicit ForwardingLink(std::shared_ptr<FakeLink> target) : m_target(std::move(target)) {}
    ~ForwardingLink() override
    {
        // Only a link that is still open disconnects the fake, so destroying a closed one neither
        // adds to the disconnect count nor cuts a connection made through another link.
        if (m_open)
            m_target->disconnect();
    }

    vp::online::LinkResult connect(const QString& host, quint16 port, int mode, int& access, int timeoutMs) override
    {
        const auto result = m_target->connect(host, port, mode, access, timeoutMs);
        // A failed connect leaves this link closed, and a later disconnect() then does not reach
        // the fake.
        m_open = result == vp::online::LinkResult::Ok;
        return result;
    }
    void disconnect() override
    {
        if (m_open)
            m_target->disconnect();
        m_open = false;
    }
    // Both must hold, since another link or the test may have disconnected the shared fake in the
    // meantime.
    bool isConnected() const override { return m_open && m_target->isConnected(); }
    vp::online::LinkResult request(quint16 service, const QByteArray& args, QByteArray& reply, int timeoutMs) override
    {
        return m_target->request(service, args, reply, timeoutMs);
    }
    vp::online::LinkResult writeFile(const QString& local, const QString& remote, int timeoutMs) override
    {
        return m_target->writeFile(local, remote, timeoutMs);
    }
    vp::online::LinkResult readFile(const QString& remote, const QString& local, int timeoutMs) override
    {
        return m_target->readFile(remote, local, timeoutMs);
    }
    vp::online::LinkResult projectDownload(const QString& folder, const QString& file,
                                           const std::function<void(int)>& progress, int timeoutMs) override
    {
        return m_target->projectDownload(folder, file, progress, timeoutMs);
    }

private:
    std::shared_ptr<FakeLink> m_target;
    bool m_open = false;
};

}  // namespace

// A reply starts with a 16-bit status, low byte first, and 0 means success: ok("AB") gives 00 00
// 41 42.
QByteArray FakeLink::ok(const QByteArray& data)
{
    vp::ByteWriter w;
    w.u16le(0).bytes(data);
    return w.take();
}

QByteArray FakeLink::error(quint16 code)
{
    vp::ByteWriter w;
    w.u16le(code);
    return w.take();
}

FakeLink& FakeLink::reply(quint16 service, const QByteArray& payload)
{
    Reply r;
    r.payload = payload;
    m_standing.insert(service, r);
    return *this;
}

// One-time replies of a service queue up together with its scripted failures and timeouts, and are
// used in the order they were added. Once the queue is empty, the standing reply applies again.
FakeLink& FakeLink::replyOnce(quint16 service, const QByteArray& payload, int delayMs)
{
    Reply r;
    r.payload = payload;
    r.delayMs = delayMs;
    m_once[service].append(r);
    return *this;
}

FakeLink& FakeLink::failOnce(quint16 service)
{
    Reply r;
    r.result = Result::Failed;
    m_once[service].append(r);
    return *this;
}

FakeLink& FakeLink::timeOutOnce(quint16 service)
{
    Reply r;
    r.result = Result::TimedOut;
    m_once[service].append(r);
    return *this;
}

// Holds for every later request of the service. With a reply's own delay the longer one counts,
// not the sum: 20 and 50 ms wait 50 ms.
FakeLink& FakeLink::delay(quint16 service, int delayMs)
{
    m_delays.insert(service, delayMs);
    return *this;
}

QList<quint16> FakeLink::services() const
{
    QList<quint16> list;
    for (const Request& r : requests)
        list << r.service;
    return list;
}

QByteArray FakeLink::lastArgs(quint16 service) const
{
    // Searched from the end, so the latest request wins. An empty result can also mean a request
    // without arguments.
    for (int i = requests.size() - 1; i >= 0; --i)
        if (requests.at(i).service == service)
            return requests.at(i).args;
    return QByteArray();
}

// Clears only what was recorded; scripted replies, delays and the connection state stay.
void FakeLink::clearRecords()
{
    connections.clear();
    disconnects = 0;
    requests.clear();
    transfers.clear();
}

vp::online::LinkFactory FakeLink::factoryFor(const std::shared_ptr<FakeLink>& link)
{
    // The factory and each link it makes share ownership, so the fake lives as long as any of them
    // does.
    return [link]() -> std::unique_ptr<vp::online::ILink> { return std::make_unique<ForwardingLink>(link); };
}

void FakeLink::wait(int ms)
{
    if (ms <= 0)
        return;
    QElapsedTimer timer;
    timer.start();
    // Events are handled while waiting, so timers and queued calls of the code under test run
    // during a slow request as they would with a real event loop.
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}

FakeLink::Result FakeLink::connect(const QString& host, quint16 port, int mode, int& access, int timeoutMs)
{
    // Recorded before the result is decided, so refused attempts are listed too. Access stays 0
    // unless the connect succeeds.
    connections.append({host, port, mode, timeoutMs});
    access = 0;
    if (connectResult != Result::Ok)
        return connectResult;
    m_connected = true;
    access = grantedAccess;
    return Result::Ok;
}

void FakeLink::disconnect()
{
    ++disconnects;
    m_connected = false;
}

FakeLink::Result FakeLink::request(quint16 service, const QByteArray& args, QByteArray& reply, int timeoutMs)
{
    requests.append({service, args, timeoutMs});
    Reply r;
    r.payload = ok();
    QList<Reply>& queue = m_once[service];
    // The reply is copied out of the queue before the wait, because events handled there may send
    // another request or change the script.
    if (!queue.isEmpty())
        r = queue.takeFirst();
    else if (m_standing.contains(service))
        r = m_standing.value(service);
    wait(qMax(r.delayMs, m_delays.value(service)));
    // Runs after the wait but before the connection is checked, so a handler that disconnects the
    // fake turns this very request into a failure.
    if (onRequest)
        onRequest(service);
    reply = r.result == Result::Ok ? r.payload : QByteArray();
    return m_connected ? r.result : Result::Failed;
}

FakeLink::Result FakeLink::writeFile(const QString& localPath, const QString& remoteName, int)
{
    transfers << QStringLiteral("write %1 -> %2").arg(localPath, remoteName);
    return fileResult;
}

FakeLink::Result FakeLink::readFile(const QString& remoteName, const QString& localPath, int)
{
    transfers << QStringLiteral("read %1 -> %2").arg(remoteName, localPath);
    // A successful read leaves a real local file for the caller to open; reading "a.txt" writes
    // "fake a.txt". A failing one creates nothing.
    if (fileResult == Result::Ok) {
        QFile file(localPath);
        if (file.open(QIODevice::WriteOnly))
            file.write("fake " + remoteName.toUtf8());
    }
    return fileResult;
}

FakeLink::Result FakeLink::projectDownload(const QString& folder, const QString& file,
                                           const std::function<void(int)>& progress, int)
{
    // Folder and file are joined without a separator, so the record shows whether the caller's
    // folder ended in a slash.
    transfers << QStringLiteral("download %1%2").arg(folder, file);
    // Progress runs through to 100 even when downloadResult is a failure.
    if (progress)
        for (int p : {0, 50, 100})
            progress(p);
    return downloadResult;
}

QByteArray intactBootFile(int size)
{
    const size_t field = ctlproto::BootFileCrc::kFieldOffset;
    // The size is raised when needed so that the checksum field always fits.
    QByteArray boot(qMax(size, int(field + ctlproto::BootFileCrc::kFieldSize)), '\x5A');
    // The field must be zero before the sum is taken, as the sum covers the whole buffer including
    // the field. It is then stored there low byte first.
    for (size_t i = 0; i < ctlproto::BootFileCrc::kFieldSize; ++i)
        boot[int(field + i)] = 0;
    const quint32 crc = ctlproto::bootFileCrc(boot.constData(), size_t(boot.size()));
    for (size_t i = 0; i < ctlproto::BootFileCrc::kFieldSize; ++i)
        boot[int(field + i)] = char((crc >> (8 * i)) & 0xFF);
    return boot;
}

}  // namespace vp::test
