#include "OnlineCommunicationTcpSocket.h"

#include "LinkSettings.h"
#include "TcpFrames.h"

#include <QDeadlineTimer>
#include <QTcpSocket>
#include <QtDebug>

namespace ctllink {

OnlineCommunicationTcpSocket::OnlineCommunicationTcpSocket()
{
    qRegisterMetaType<QAbstractSocket::SocketError>("QAbstractSocket::SocketError");
}

OnlineCommunicationTcpSocket::~OnlineCommunicationTcpSocket() = default;

void OnlineCommunicationTcpSocket::setReplyWait(int ms)
{
    QMutexLocker lock(&m_waitMutex);
    m_replyWait = ms;
}

int OnlineCommunicationTcpSocket::replyWait()
{
    QMutexLocker lock(&m_waitMutex);
    return m_replyWait;
}

void OnlineCommunicationTcpSocket::beginRequest()
{
    QMutexLocker lock(&m_stateMutex);
    m_replyState = Pending;
}

bool OnlineCommunicationTcpSocket::waitReply()
{
    const QDeadlineTimer deadline(effectiveReplyWait(replyWait()));
    QMutexLocker lock(&m_stateMutex);
    while (m_replyState == Pending) {
        if (!m_stateChanged.wait(&m_stateMutex, deadline))
            break;
    }
    return m_replyState == Complete;
}

void OnlineCommunicationTcpSocket::finish(ReplyState state)
{
    QMutexLocker lock(&m_stateMutex);
    // A socket error after the reply was complete (the peer closing, say)
    // must not turn a delivered reply into a failure.
    if (state == Error && m_replyState == Complete)
        return;
    m_replyState = state;
    m_stateChanged.wakeAll();
}

void OnlineCommunicationTcpSocket::resetAssembly()
{
    m_reply.clear();
    m_expectHeader = true;
    m_headerLength = 0;
    m_expected = 0;
    m_received = 0;
}

void OnlineCommunicationTcpSocket::init()
{
    delete m_socket;
    m_socket = new QTcpSocket(this);
    connect(m_socket, &QAbstractSocket::errorOccurred, this,
            &OnlineCommunicationTcpSocket::on_socket_error_handler);
    connect(m_socket, &QIODevice::readyRead, this, &OnlineCommunicationTcpSocket::on_data_is_ready_handler);
}

bool OnlineCommunicationTcpSocket::on_connect_handler(QString hostName, ushort port)
{
    resetAssembly();
    if (!m_socket)
        init();
    m_socket->abort();
    m_socket->connectToHost(hostName, port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    return m_socket->waitForConnected(kConnectWaitMs);
}

void OnlineCommunicationTcpSocket::on_disconnect_handler()
{
    if (m_socket)
        m_socket->close();
    resetAssembly();
}

int OnlineCommunicationTcpSocket::on_write_data_handler(QByteArray data)
{
    if (!m_socket)
        return -1;
    const QByteArray frame = buildTcpRequestFrame(m_frameType.load(), data);
    if (frame.isEmpty())
        return data.size();  // types without frames write nothing
    const qint64 written = m_socket->write(frame);
    if (written > 0)
        m_socket->flush();
    return static_cast<int>(written);
}

QByteArray OnlineCommunicationTcpSocket::on_read_data_handler()
{
    return m_reply.mid(m_headerLength);
}

void OnlineCommunicationTcpSocket::on_socket_error_handler(QAbstractSocket::SocketError)
{
    qDebug() << "ControllerLink socket:" << (m_socket ? m_socket->errorString() : QString());
    resetAssembly();
    finish(Error);
}

void OnlineCommunicationTcpSocket::on_data_is_ready_handler()
{
    if (!m_socket) {
        finish(Error);
        return;
    }
    const QByteArray chunk = m_socket->readAll();
    const int type = m_frameType.load();
    if (m_expectHeader) {
        m_reply.clear();
        const TcpReplyHeader h = parseTcpReplyHeader(type, chunk);
        if (h.verdict == TcpReplyHeader::Drop)
            return;  // the request then ends by its reply wait
        if (h.verdict == TcpReplyHeader::Unsupported) {
            finish(Error);
            return;
        }
        m_headerLength = h.headerLength;
        m_expected = h.payloadLength;
        m_expectHeader = false;
    }
    m_reply.append(chunk);
    m_received = m_reply.size() - m_headerLength;
    if (m_received == m_expected) {
        m_expectHeader = true;
        if ((type == 0 || type == 2) && !tcpReplyCheckMatches(m_reply)) {
            m_expected = m_received = 0;
            finish(Error);
            return;
        }
        finish(Complete);
    } else if (m_received > m_expected) {
        m_expected = m_received = 0;
        m_expectHeader = true;
        finish(Error);
    }
}

void OnlineCommunicationTcpSocket::shutdown()
{
    if (m_socket) {
        m_socket->abort();
        delete m_socket;
        m_socket = nullptr;
    }
    resetAssembly();
}

} // namespace ctllink
