#pragma once
// The transport of one connection: a TCP link (socket in its own thread) or a
// serial link (writer and reader threads), with one set of operations for
// both.

#include <ctllink/ControllerLink.h>

#include <QByteArray>
#include <QObject>
#include <QReadWriteLock>
#include <QString>

#include <memory>

class QThread;

namespace ctllink {

class OnlineCommunicationTcpSocket;
class SerialLink;

class OnlineCommunicate : public QObject
{
    Q_OBJECT
public:
    enum LinkKind { NoLink = -1, TcpLink = 0, SerialLinkKind = 1 };

    OnlineCommunicate();
    ~OnlineCommunicate() override;

    bool SetTcpTarget(const QString& host, quint16 port);
    bool SetComConfig(const tagComConfig& config);
    bool SetLinkKind(int kind);
    void SetFrameType(int type);
    void SetByteOrder(int order) { m_byteOrder = order; }
    void SetWaitTime(int ms) { m_waitTime = ms; }
    // Reply wait of the socket by controller type; the download-done request
    // overrides it once.
    void ChooseReplyWait();
    void OverrideReplyWait(int ms);

    int OpenLink();
    int SendRequest(const char* payload, int length);
    bool WaitReply();
    int ReadReply(char* buffer, int capacity);
    QByteArray ReadReplyBytes(int capacity);
    int CloseLink();
    bool IsConnected() const;
    int LinkKindInUse() const { return m_linkKind; }

signals:
    bool tcp_connect_host_event(QString hostName, ushort port);
    void tcp_disconnect_host_event();
    int tcp_write_event(QByteArray data);
    QByteArray tcp_read_event();

private:
    void setConnected(bool on);

    int m_linkKind = NoLink;
    int m_frameType = 5;
    int m_byteOrder = 1;
    mutable QReadWriteLock m_connectedLock;
    bool m_connected = false;
    int m_waitTime = 3000;
    QString m_host;
    quint16 m_port = 0;
    tagComConfig m_com{};

    OnlineCommunicationTcpSocket* m_socket = nullptr;
    QThread* m_socketThread = nullptr;
    std::unique_ptr<SerialLink> m_serial;
};

} // namespace ctllink
