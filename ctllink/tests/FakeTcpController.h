#pragma once
// A controller on 127.0.0.1 (free port) speaking the TCP block framing:
// type 4 (12-byte headers, acknowledgement of every block but the last) or
// types 0/2 (8-byte headers and a CRC-32 check). Service logic: FakeServices.

#include "FakeServices.h"

#include <QByteArray>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace fake {

class FakeTcpController
{
public:
    explicit FakeTcpController(FakeServices& services, int frameType = 4);
    ~FakeTcpController();
    FakeTcpController(const FakeTcpController&) = delete;
    FakeTcpController& operator=(const FakeTcpController&) = delete;

    quint16 port() const { return m_port; }
    int acceptedConnections() const { return m_accepted.load(); }

    // Replaces the framed reply to a service by raw bytes, written segment by
    // segment with a pause between them. No segment at all: no reply.
    void setRawReply(std::function<bool(quint16 service, std::vector<QByteArray>& segments)> hook);

    // Closes every client connection (the next request finds the link gone).
    void dropClients();

private:
    struct Client
    {
        int fd;
        QByteArray buffer;
        QByteArray message;
    };

    void run();
    bool serve(Client& client);
    void sendReply(Client& client, const QByteArray& payload);

    FakeServices& m_services;
    const int m_frameType;
    int m_listenFd = -1;
    int m_wakePipe[2] = {-1, -1};
    quint16 m_port = 0;
    std::atomic<int> m_accepted{0};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_drop{false};
    std::mutex m_hookMutex;
    std::function<bool(quint16, std::vector<QByteArray>&)> m_rawHook;
    std::thread m_thread;
};

// A port on 127.0.0.1 on which nothing listens (taken and released).
quint16 unusedPort();

} // namespace fake

namespace fake {
// A type-4 reply frame whose header announces `announced` payload bytes.
QByteArray replyFrame4(const QByteArray& payload, quint32 announced);
inline QByteArray replyFrame4(const QByteArray& payload)
{
    return replyFrame4(payload, static_cast<quint32>(payload.size()));
}
} // namespace fake
