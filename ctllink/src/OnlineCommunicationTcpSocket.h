#pragma once
// The TCP socket of one connection. It lives in a thread of its own; the
// connection's owner reaches it only through blocking queued signals and
// waits for a reply on the object's mutex and wait condition.

#include <QAbstractSocket>
#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QWaitCondition>

#include <atomic>

class QTcpSocket;

namespace ctllink {

class OnlineCommunicationTcpSocket : public QObject
{
    Q_OBJECT
public:
    OnlineCommunicationTcpSocket();
    ~OnlineCommunicationTcpSocket() override;

    // Set by the owner before a link is opened or a request sent.
    void setFrameType(int type) { m_frameType.store(type); }
    int frameType() const { return m_frameType.load(); }
    void setReplyWait(int ms);
    int replyWait();

    // Owner side of a request: mark the reply under way before sending, then
    // wait until it is complete (true) or failed / late (false).
    void beginRequest();
    bool waitReply();

public slots:
    void init();
    bool on_connect_handler(QString hostName, ushort port);
    void on_disconnect_handler();
    int on_write_data_handler(QByteArray data);
    QByteArray on_read_data_handler();
    void on_socket_error_handler(QAbstractSocket::SocketError err);
    void on_data_is_ready_handler();
    void shutdown();

private:
    enum ReplyState { Complete = 0, Error = 1, Pending = 2 };
    void resetAssembly();
    void finish(ReplyState state);

    QTcpSocket* m_socket = nullptr;
    std::atomic<int> m_frameType{5};

    // Touched only in the socket thread.
    QByteArray m_reply;
    bool m_expectHeader = true;
    int m_headerLength = 0;
    qint64 m_expected = 0;
    qint64 m_received = 0;

    QMutex m_waitMutex;
    int m_replyWait = 20000;

    QMutex m_stateMutex;
    QWaitCondition m_stateChanged;
    int m_replyState = Error;
};

} // namespace ctllink
