#pragma once
// The transport under the online container: one connection to a controller
// or to the simulator, with login, raw service requests and file transfers.
// The real transport lives in the link layer and is installed by the
// workbench (COnlineContainer::SetLinkFactory); tests install a fake one.
// Every call blocks the calling (GUI) thread until it is done.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

namespace vp::online {

// How a call ended.
enum class LinkResult {
    Ok,        // done; for requests: the reply is in `reply`
    Failed,    // refused or broken; the connection may still stand
    TimedOut,  // no answer within the time-out; the connection is unusable
};

class ILink {
public:
    virtual ~ILink();

    // Connects and logs in. mode: 6 to change, 1 to read only. access: the
    // access level the peer grants (1 read, 2 restricted, 6 read-write).
    virtual LinkResult connect(const QString& host, quint16 port, int mode, int& access, int timeoutMs) = 0;
    // Logs out and closes; harmless when not connected.
    virtual void disconnect() = 0;
    virtual bool isConnected() const = 0;
    // One service: args are the request after the service number; reply is
    // the whole reply payload (it starts with the u16 result code).
    virtual LinkResult request(quint16 service, const QByteArray& args, QByteArray& reply, int timeoutMs) = 0;
    // Writes a local file to the peer under a remote name and ends the
    // transfer (the peer then activates it).
    virtual LinkResult writeFile(const QString& localPath, const QString& remoteName, int timeoutMs) = 0;
    // Reads a remote file into a local one.
    virtual LinkResult readFile(const QString& remoteName, const QString& localPath, int timeoutMs) = 0;
    // Downloads the boot project `file` of `folder` as the peer's boot file,
    // checks it there and ends the download; progress gets 0..100 and may be
    // called from another thread while the call runs.
    virtual LinkResult projectDownload(const QString& folder, const QString& file,
                                       const std::function<void(int percent)>& progress, int timeoutMs) = 0;
};

using LinkFactory = std::function<std::unique_ptr<ILink>()>;

}  // namespace vp::online
