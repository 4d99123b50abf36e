#pragma once
// The online container's transport to a controller or the simulator over
// ControllerLink: a type-4 connection with the login mode, raw services
// through QervWriteReadData, files through QervTransFile and the target's
// own read layout, the boot project through QervProjectDownload with its
// progress. Used from the thread that connected (the GUI thread), as
// ControllerLink's owner rule demands. Every call waits at most its
// time-out for each reply: the backend sets ControllerLink's reply wait to
// it before each call.

#include <online/COnlineContainer.h>
#include <online/ILink.h>

#include <QByteArray>
#include <QString>

#include <vector>

namespace vp::online {

class CtlLinkBackend : public ILink {
public:
    CtlLinkBackend();
    ~CtlLinkBackend() override;
    CtlLinkBackend(const CtlLinkBackend&) = delete;
    CtlLinkBackend& operator=(const CtlLinkBackend&) = delete;

    LinkResult connect(const QString& host, quint16 port, int mode, int& access, int timeoutMs) override;
    void disconnect() override;
    bool isConnected() const override;
    LinkResult request(quint16 service, const QByteArray& args, QByteArray& reply, int timeoutMs) override;
    LinkResult writeFile(const QString& localPath, const QString& remoteName, int timeoutMs) override;
    LinkResult readFile(const QString& remoteName, const QString& localPath, int timeoutMs) override;
    LinkResult projectDownload(const QString& folder, const QString& file,
                               const std::function<void(int percent)>& progress, int timeoutMs) override;

    // The largest reply a request takes (bytes).
    static constexpr int kReplyCapacity = 4 * 1024 * 1024;

private:
    LinkResult exchange(const QByteArray& payload, QByteArray& reply, int timeoutMs);

    unsigned int m_handle = 0;
    bool m_connected = false;
    std::vector<char> m_reply;
};

// The factory the workbench installs with COnlineContainer::SetLinkFactory.
LinkFactory ctlLinkFactory();

}  // namespace vp::online
