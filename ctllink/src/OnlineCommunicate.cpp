#include "OnlineCommunicate.h"

#include "LinkSettings.h"
#include "OnlineCommunicationTcpSocket.h"
#include "SerialLink.h"

#include <QThread>

#include <cstring>

namespace ctllink {

OnlineCommunicate::OnlineCommunicate()
    : m_socket(new OnlineCommunicationTcpSocket), m_socketThread(new QThread)
{
    m_socketThread->setObjectName(QStringLiteral("CtlLinkSocket"));
    m_socket->moveToThread(m_socketThread);
    connect(m_socketThread, &QThread::started, m_socket, &OnlineCommunicationTcpSocket::init);
    m_socketThread->start();
    connect(this, &OnlineCommunicate::tcp_connect_host_event, m_socket,
            &OnlineCommunicationTcpSocket::on_connect_handler, Qt::BlockingQueuedConnection);
    connect(this, &OnlineCommunicate::tcp_disconnect_host_event, m_socket,
            &OnlineCommunicationTcpSocket::on_disconnect_handler, Qt::BlockingQueuedConnection);
    connect(this, &OnlineCommunicate::tcp_write_event, m_socket,
            &OnlineCommunicationTcpSocket::on_write_data_handler, Qt::BlockingQueuedConnection);
    connect(this, &OnlineCommunicate::tcp_read_event, m_socket,
            &OnlineCommunicationTcpSocket::on_read_data_handler, Qt::BlockingQueuedConnection);
    m_serial = std::make_unique<SerialLink>();
}

OnlineCommunicate::~OnlineCommunicate()
{
    setConnected(false);
    m_serial.reset();
    if (m_socketThread->isRunning()) {
        // The socket belongs to its thread: let it go there.
        QMetaObject::invokeMethod(m_socket, &OnlineCommunicationTcpSocket::shutdown,
                                  Qt::BlockingQueuedConnection);
        m_socketThread->quit();
        m_socketThread->wait();
    }
    delete m_socket;
    delete m_socketThread;
}

void OnlineCommunicate::setConnected(bool on)
{
    QWriteLocker lock(&m_connectedLock);
    m_connected = on;
}

bool OnlineCommunicate::IsConnected() const
{
    QReadLocker lock(&m_connectedLock);
    return m_connected;
}

bool OnlineCommunicate::SetTcpTarget(const QString& host, quint16 port)
{
    if (m_linkKind != NoLink)
        CloseLink();
    m_linkKind = NoLink;
    m_host = host;
    m_port = port;
    m_waitTime = 3000;
    return true;
}

bool OnlineCommunicate::SetComConfig(const tagComConfig& config)
{
    if (m_linkKind != NoLink)
        CloseLink();
    m_linkKind = NoLink;
    m_com = config;
    m_waitTime = 3000;
    return true;
}

bool OnlineCommunicate::SetLinkKind(int kind)
{
    if (kind != TcpLink && kind != SerialLinkKind)
        return false;
    m_linkKind = kind;
    return true;
}

void OnlineCommunicate::SetFrameType(int type)
{
    m_frameType = (type < 0 || type > 4) ? 5 : type;
}

void OnlineCommunicate::ChooseReplyWait()
{
    int ms = 20000;
    switch (m_socket->frameType()) {
    case 0:
    case 2:
        ms = 10000;
        break;
    case 3:
        ms = 5000;
        break;
    default:
        break;
    }
    m_socket->setReplyWait(replyWaitFor(ms));
}

void OnlineCommunicate::OverrideReplyWait(int ms)
{
    m_socket->setReplyWait(ms);
}

int OnlineCommunicate::OpenLink()
{
    if (m_linkKind == TcpLink) {
        m_socket->setFrameType(m_frameType);
        ChooseReplyWait();
        m_socketThread->start();
        const bool connected = emit tcp_connect_host_event(m_host, m_port);
        setConnected(connected);
        return connected ? 1 : -1;
    }
    if (m_linkKind == SerialLinkKind) {
        m_serial->setConfig(m_com);
        const int result = m_serial->open();
        setConnected(result == 1);
        return result;
    }
    return 0;
}

int OnlineCommunicate::SendRequest(const char* payload, int length)
{
    if (!payload || length < 1)
        return -1;
    if (m_linkKind == TcpLink) {
        if (!IsConnected())
            return -1;
        m_socket->setFrameType(m_frameType);
        m_socket->beginRequest();
        return emit tcp_write_event(QByteArray(payload, length));
    }
    if (m_linkKind == SerialLinkKind) {
        m_serial->setWaitTime(effectiveReplyWait(replyWaitFor(m_waitTime)));
        return m_serial->sendRequest(payload, length);
    }
    return -1;
}

bool OnlineCommunicate::WaitReply()
{
    if (m_linkKind == TcpLink)
        return m_socket->waitReply();
    if (m_linkKind == SerialLinkKind)
        return m_serial->waitReply(effectiveReplyWait(replyWaitFor(m_waitTime)));
    return false;
}

int OnlineCommunicate::ReadReply(char* buffer, int capacity)
{
    if (!buffer || capacity < 1)
        return -1;
    if (m_linkKind == TcpLink) {
        const QByteArray reply = emit tcp_read_event();
        const int n = qMin(capacity, reply.size());
        if (n > 0)
            std::memcpy(buffer, reply.constData(), static_cast<size_t>(n));
        return n;
    }
    if (m_linkKind == SerialLinkKind)
        return m_serial->readReply(buffer, capacity);
    return -1;
}

QByteArray OnlineCommunicate::ReadReplyBytes(int capacity)
{
    if (capacity < 1)
        return QByteArray();
    if (m_linkKind == TcpLink) {
        const QByteArray reply = emit tcp_read_event();
        return reply.left(capacity);
    }
    if (m_linkKind == SerialLinkKind)
        return m_serial->readReplyBytes(capacity);
    return QByteArray();
}

int OnlineCommunicate::CloseLink()
{
    int result = 1;
    if (m_linkKind == TcpLink) {
        if (m_socketThread->isRunning()) {
            emit tcp_disconnect_host_event();
        }
        setConnected(false);
        m_socketThread->quit();
        m_socketThread->wait();
    } else if (m_linkKind == SerialLinkKind) {
        result = m_serial->close();
        setConnected(false);
        QThread::msleep(5);
    }
    m_linkKind = NoLink;
    return result;
}

} // namespace ctllink
