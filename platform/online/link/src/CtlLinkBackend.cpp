#include <online/link/CtlLinkBackend.h>

#include <online/Services.h>

#include <base/Bytes.h>
#include <ctllink/ControllerLink.h>
#include <ctlproto/Protocol.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <chrono>
#include <climits>
#include <thread>

namespace vp::online {

namespace {

// The target's file read reply header.
constexpr int kReadHeader = 8;  // u16 result, u16 more, u32 bytes

void setReplyWait(int timeoutMs)
{
    QervSetReplyWait(unsigned(timeoutMs > 0 ? timeoutMs : 1));
}

// ControllerLink answers 5 when a reply did not come in time (it has then
// closed the link) or the request could not be written to a closed link:
// either way the connection is gone.
LinkResult resultOf(tagEmDelQervErr code)
{
    if (code == QervErr_Done)
        return LinkResult::Ok;
    if (code == QervErr_Failed || code == QervErr_LinkFailed || code == QervErr_StepTooLate)
        return LinkResult::TimedOut;
    return LinkResult::Failed;
}

QByteArray localName(const QString& path)
{
    return QFile::encodeName(QDir::toNativeSeparators(path));
}

}  // namespace

CtlLinkBackend::CtlLinkBackend() = default;

CtlLinkBackend::~CtlLinkBackend()
{
    disconnect();
}

LinkResult CtlLinkBackend::connect(const QString& host, quint16 port, int mode, int& access, int timeoutMs)
{
    disconnect();
    access = 0;
    if (port > 0x7FFF)
        return LinkResult::Failed;  // ControllerLink carries ports as signed 16-bit values
    setReplyWait(timeoutMs);
    QervInitVPOnlienModule();
    enOnlineAccess granted = QervAccessNone;
    unsigned int handle = 0;
    const QByteArray address = host.toLatin1();
    const tagEmDelQervErr code =
        QervConnectController(handle, address.constData(), short(port), granted, unsigned(mode), QervCtlType4);
    if (code != QervErr_Done) {
        if (handle != 0)
            QervDisConnectController(handle);
        // A peer that does not answer the login is a time-out; anything else
        // (nothing listening, refused login) a failure.
        return code == QervErr_Failed ? LinkResult::TimedOut : LinkResult::Failed;
    }
    m_handle = handle;
    m_connected = true;
    access = int(granted);
    return LinkResult::Ok;
}

void CtlLinkBackend::disconnect()
{
    if (m_handle == 0)
        return;
    // The logout must not keep a closing workbench waiting for a dead peer.
    setReplyWait(1000);
    QervDisConnectController(m_handle);
    m_handle = 0;
    m_connected = false;
}

bool CtlLinkBackend::isConnected() const
{
    return m_connected;
}

LinkResult CtlLinkBackend::exchange(const QByteArray& payload, QByteArray& reply, int timeoutMs)
{
    reply.clear();
    if (!m_connected)
        return LinkResult::Failed;
    if (m_reply.empty())
        m_reply.resize(kReplyCapacity);
    setReplyWait(timeoutMs);
    unsigned int length = unsigned(m_reply.size());
    QByteArray request = payload;
    const tagEmDelQervErr code =
        QervWriteReadData(m_handle, unsigned(request.size()), request.data(), length, m_reply.data());
    const LinkResult result = resultOf(code);
    if (result == LinkResult::TimedOut)
        m_connected = false;
    if (result == LinkResult::Ok)
        reply = QByteArray(m_reply.data(), int(qMin<unsigned>(length, unsigned(m_reply.size()))));
    return result;
}

LinkResult CtlLinkBackend::request(quint16 service, const QByteArray& args, QByteArray& reply, int timeoutMs)
{
    vp::ByteWriter w;
    w.u16le(service).bytes(args);
    return exchange(w.data(), reply, timeoutMs);
}

LinkResult CtlLinkBackend::writeFile(const QString& localPath, const QString& remoteName, int timeoutMs)
{
    if (!m_connected)
        return LinkResult::Failed;
    if (!QFileInfo(localPath).isFile())
        return LinkResult::Failed;
    setReplyWait(timeoutMs);
    const QByteArray local = localName(localPath);
    const QByteArray remote = remoteName.toLatin1();
    const LinkResult result =
        resultOf(QervTransFile(m_handle, local.constData(), remote.constData(), QervFileKindProject));
    if (result == LinkResult::TimedOut)
        m_connected = false;
    return result;
}

LinkResult CtlLinkBackend::readFile(const QString& remoteName, const QString& localPath, int timeoutMs)
{
    // ControllerLink's own read lays its request out otherwise than the
    // target reads it; the target's layout goes through the raw exchange:
    // {u8 directory kind, u16 name length, name}, then continuations.
    const QByteArray name = remoteName.toLatin1() + '\0';
    if (name.size() > 0xFFFF)
        return LinkResult::Failed;
    vp::ByteWriter w;
    w.u8(QervFileKindProject).u16le(quint16(name.size())).bytes(name);
    QByteArray reply;
    LinkResult result = request(ctlproto::service::FileReadStart, w.data(), reply, timeoutMs);
    QFile out(localPath + QStringLiteral(".part"));
    bool opened = false;
    while (result == LinkResult::Ok) {
        vp::ByteReader r(reply);
        const quint16 code = r.u16le();
        const quint16 more = r.u16le();
        const quint32 count = r.u32le();
        // A missing file (122) or any refusal ends the read.
        if (!r.ok() || code != 0 || count > quint32(reply.size() - kReadHeader)) {
            result = LinkResult::Failed;
            break;
        }
        if (!opened && !(opened = out.open(QIODevice::WriteOnly | QIODevice::Truncate))) {
            result = LinkResult::Failed;
            break;
        }
        if (out.write(reply.constData() + kReadHeader, qint64(count)) != qint64(count)) {
            result = LinkResult::Failed;
            break;
        }
        if (more == 0)
            break;
        result = request(ctlproto::service::FileReadCont, QByteArray(), reply, timeoutMs);
    }
    if (opened)
        out.close();
    if (result != LinkResult::Ok) {
        out.remove();
        return result;
    }
    // The local file is replaced only by a complete copy.
    QFile::remove(localPath);
    if (!QFile::rename(out.fileName(), localPath)) {
        out.remove();
        return LinkResult::Failed;
    }
    return LinkResult::Ok;
}

LinkResult CtlLinkBackend::projectDownload(const QString& folder, const QString& file,
                                           const std::function<void(int percent)>& progress, int timeoutMs)
{
    if (!m_connected)
        return LinkResult::Failed;
    setReplyWait(timeoutMs);
    QString dir = QDir::toNativeSeparators(folder);
    if (!dir.isEmpty() && !dir.endsWith(QDir::separator()))
        dir += QDir::separator();
    const QByteArray folderName = QFile::encodeName(dir);
    const QByteArray fileName = QFile::encodeName(file);
    QervResetTransInfo();
    // The download blocks this thread; its progress is polled beside it.
    std::atomic<bool> done{false};
    const unsigned int handle = m_handle;
    std::thread poll([&]() {
        while (!done.load()) {
            unsigned int percent = 0;
            if (progress && QervGetTransferProcess(handle, &percent) == QervErr_Done)
                progress(int(qMin(percent, 100u)));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    const tagEmDelQervErr code = QervProjectDownload(m_handle, folderName.constData(), fileName.constData());
    done.store(true);
    poll.join();
    const LinkResult result = resultOf(code);
    if (result == LinkResult::TimedOut)
        m_connected = false;
    if (result == LinkResult::Ok && progress)
        progress(100);
    return result;
}

LinkFactory ctlLinkFactory()
{
    return []() { return std::make_unique<CtlLinkBackend>(); };
}

}  // namespace vp::online
