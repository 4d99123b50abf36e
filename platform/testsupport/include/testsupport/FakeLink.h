#pragma once
// A scripted stand-in for the online container's transport. The test keeps
// one FakeLink and installs a factory whose links all talk to it:
//
//   auto link = std::make_shared<vp::test::FakeLink>();
//   COnlineContainer::SetLinkFactory(vp::test::FakeLink::factoryFor(link));
//   link->reply(0x0201, vp::test::FakeLink::ok(identityBytes))
//       .timeOutOnce(0x0402);
//
// Replies are looked up per service number: first the queue of one-time
// replies, then the standing reply; a service without either answers
// success (result code 0, no data). Every call is recorded.

#include <online/ILink.h>

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace vp::test {

class FakeLink : public vp::online::ILink {
public:
    using Result = vp::online::LinkResult;

    struct Reply {
        Result result = Result::Ok;
        QByteArray payload;
        int delayMs = 0;  // the call returns after this time, the event loop running
    };
    struct Request {
        quint16 service = 0;
        QByteArray args;
        int timeoutMs = 0;
    };
    struct Connection {
        QString host;
        quint16 port = 0;
        int mode = 0;
        int timeoutMs = 0;
    };

    // A reply payload: result code 0 followed by data, or an error code alone.
    static QByteArray ok(const QByteArray& data = QByteArray());
    static QByteArray error(quint16 code);

    // --- script ---
    FakeLink& reply(quint16 service, const QByteArray& payload);
    FakeLink& replyOnce(quint16 service, const QByteArray& payload, int delayMs = 0);
    FakeLink& failOnce(quint16 service);
    FakeLink& timeOutOnce(quint16 service);
    // Every reply of the service comes after delayMs.
    FakeLink& delay(quint16 service, int delayMs);
    // How connect answers, and the access level it grants.
    Result connectResult = Result::Ok;
    int grantedAccess = 6;
    // How file transfers and project downloads end.
    Result fileResult = Result::Ok;
    Result downloadResult = Result::Ok;
    // Called inside every request, before it returns (to look at the caller's state).
    std::function<void(quint16 service)> onRequest;

    // --- records ---
    QList<Connection> connections;
    int disconnects = 0;
    QList<Request> requests;
    // "write <local> -> <remote>", "read <remote> -> <local>", "download <folder>/<file>".
    QStringList transfers;
    QList<quint16> services() const;
    // The arguments of the last request of a service (empty when none).
    QByteArray lastArgs(quint16 service) const;
    void clearRecords();

    // A factory for COnlineContainer::SetLinkFactory; every link it makes
    // forwards to link.
    static vp::online::LinkFactory factoryFor(const std::shared_ptr<FakeLink>& link);

    // --- ILink ---
    Result connect(const QString& host, quint16 port, int mode, int& access, int timeoutMs) override;
    void disconnect() override;
    bool isConnected() const override { return m_connected; }
    Result request(quint16 service, const QByteArray& args, QByteArray& reply, int timeoutMs) override;
    Result writeFile(const QString& localPath, const QString& remoteName, int timeoutMs) override;
    Result readFile(const QString& remoteName, const QString& localPath, int timeoutMs) override;
    Result projectDownload(const QString& folder, const QString& file,
                           const std::function<void(int)>& progress, int timeoutMs) override;

private:
    static void wait(int ms);

    bool m_connected = false;
    QMap<quint16, QList<Reply>> m_once;
    QMap<quint16, Reply> m_standing;
    QMap<quint16, int> m_delays;
};

// A boot file of `size` bytes (at least 24) whose stored checksum matches
// its bytes: what the online container's download check asks of a .vp, for
// tests whose link never looks inside.
QByteArray intactBootFile(int size = 64);

}  // namespace vp::test
