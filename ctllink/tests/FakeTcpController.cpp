#include "FakeTcpController.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <zlib.h>

#include <cerrno>
#include <chrono>
#include <random>
#include <stdexcept>

namespace fake {

namespace {

quint32 frameCheck(const QByteArray& bytes)
{
    static const Bytef zeros[24] = {};
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, zeros, sizeof zeros);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.constData()), static_cast<uInt>(bytes.size()));
    return static_cast<quint32>(crc);
}

bool writeAll(int fd, const QByteArray& bytes)
{
    int done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += static_cast<int>(n);
    }
    return true;
}

// The library takes ports as signed 16-bit values and refuses those above
// 32767, while the system hands out ephemeral ports above that: pick a free
// one below it at random.
int listenOn(quint16& port)
{
    std::random_device seed;
    std::mt19937 pick(seed());
    std::uniform_int_distribution<int> range(20000, 32767);
    for (int attempt = 0; attempt < 500; ++attempt) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const auto candidate = static_cast<quint16>(range(pick));
        addr.sin_port = htons(candidate);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::listen(fd, 32) == 0) {
            port = candidate;
            return fd;
        }
        ::close(fd);
    }
    throw std::runtime_error("fake controller finds no free port");
}

} // namespace

quint16 unusedPort()
{
    quint16 port = 0;
    const int fd = listenOn(port);
    ::close(fd);
    return port;
}

FakeTcpController::FakeTcpController(FakeServices& services, int frameType)
    : m_services(services), m_frameType(frameType)
{
    m_listenFd = listenOn(m_port);
    if (::pipe(m_wakePipe) != 0)
        throw std::runtime_error("pipe");
    m_thread = std::thread([this] { run(); });
}

FakeTcpController::~FakeTcpController()
{
    m_stop = true;
    const char c = 0;
    (void)::write(m_wakePipe[1], &c, 1);
    m_thread.join();
    ::close(m_listenFd);
    ::close(m_wakePipe[0]);
    ::close(m_wakePipe[1]);
}

void FakeTcpController::setRawReply(std::function<bool(quint16, std::vector<QByteArray>&)> hook)
{
    std::lock_guard<std::mutex> lock(m_hookMutex);
    m_rawHook = std::move(hook);
}

void FakeTcpController::dropClients()
{
    m_drop = true;
    const char c = 0;
    (void)::write(m_wakePipe[1], &c, 1);
    while (m_drop.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void FakeTcpController::run()
{
    std::vector<Client> clients;
    while (!m_stop) {
        if (m_drop) {
            for (Client& c : clients)
                ::close(c.fd);
            clients.clear();
            m_drop = false;
        }
        std::vector<pollfd> fds;
        fds.push_back({m_listenFd, POLLIN, 0});
        fds.push_back({m_wakePipe[0], POLLIN, 0});
        for (const Client& c : clients)
            fds.push_back({c.fd, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), 200) <= 0)
            continue;
        if (fds[1].revents & POLLIN) {
            char sink[16];
            (void)::read(m_wakePipe[0], sink, sizeof sink);
        }
        if (fds[0].revents & POLLIN) {
            const int fd = ::accept(m_listenFd, nullptr, nullptr);
            if (fd >= 0) {
                int on = 1;
                ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
                clients.push_back({fd, {}, {}});
                ++m_accepted;
            }
        }
        for (size_t i = 0; i < clients.size();) {
            const pollfd& p = fds[i + 2 < fds.size() ? i + 2 : 0];
            bool keep = true;
            if (i + 2 < fds.size() && p.fd == clients[i].fd && (p.revents & (POLLIN | POLLHUP | POLLERR))) {
                char chunk[65536];
                const ssize_t n = ::recv(clients[i].fd, chunk, sizeof chunk, 0);
                if (n <= 0) {
                    keep = false;
                } else {
                    clients[i].buffer.append(chunk, static_cast<int>(n));
                    keep = serve(clients[i]);
                }
            }
            if (keep) {
                ++i;
            } else {
                ::close(clients[i].fd);
                clients.erase(clients.begin() + static_cast<long>(i));
                fds.erase(fds.begin() + static_cast<long>(i + 2));
            }
        }
    }
    for (Client& c : clients)
        ::close(c.fd);
}

bool FakeTcpController::serve(Client& client)
{
    for (;;) {
        QByteArray& b = client.buffer;
        if (m_frameType == 4) {
            if (b.size() < 12)
                return true;
            if (getU16(b, 0) != 0xBBBB)
                return false;
            const quint16 block = getU16(b, 2);
            const quint32 length = getU32(b, 4);
            const quint32 flags = getU32(b, 8);
            if (static_cast<quint32>(b.size()) < 12 + length)
                return true;
            if (block == 1)
                client.message.clear();
            client.message.append(b.mid(12, static_cast<int>(length)));
            b.remove(0, 12 + static_cast<int>(length));
            if (!(flags & 1)) {
                writeAll(client.fd, u16le(0x5555) + u16le(block) + u32le(0) + u32le(4));
                continue;
            }
        } else {
            if (b.size() < 8)
                return true;
            if (getU16(b, 0) != 0xBBBB)
                return false;
            const quint32 length = getU32(b, 2);
            if (static_cast<quint32>(b.size()) < 8 + length + 4)
                return true;
            const QByteArray framed = b.left(8 + static_cast<int>(length));
            if (frameCheck(framed) != getU32(b, 8 + static_cast<int>(length)))
                return false;
            client.message = b.mid(8, static_cast<int>(length));
            b.remove(0, 12 + static_cast<int>(length));
        }
        const QByteArray request = client.message;
        client.message.clear();
        const QByteArray reply = m_services.handle(request);
        sendReply(client, reply);
        (void)request;
    }
}

void FakeTcpController::sendReply(Client& client, const QByteArray& payload)
{
    std::function<bool(quint16, std::vector<QByteArray>&)> hook;
    {
        std::lock_guard<std::mutex> lock(m_hookMutex);
        hook = m_rawHook;
    }
    std::vector<QByteArray> segments;
    const auto& requests = m_services.requests();
    const quint16 service = requests.empty() ? 0 : getU16(requests.back(), 0);
    if (hook && hook(service, segments)) {
        for (size_t i = 0; i < segments.size(); ++i) {
            if (i > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(150));
            writeAll(client.fd, segments[i]);
        }
        return;
    }
    QByteArray frame;
    if (m_frameType == 4) {
        frame = u16le(0x5555) + u16le(1) + u32le(static_cast<quint32>(payload.size())) + u32le(1) + payload;
    } else {
        frame = u16le(0x5555) + u32le(static_cast<quint32>(payload.size() + 4)) + u16le(0) + payload;
        frame.append(u32le(frameCheck(frame)));
    }
    writeAll(client.fd, frame);
}

} // namespace fake

namespace fake {
QByteArray replyFrame4(const QByteArray& payload, quint32 announced)
{
    return u16le(0x5555) + u16le(1) + u32le(announced) + u32le(1) + payload;
}
} // namespace fake
