#pragma once
// The controller side of the service protocol, as a small fake for the tests:
// login, target information, lock, memory items, files, run control and the
// controller's own services. Thread-safe: the fake's transport thread calls
// handle(), the test reads the recorded requests.

#include <QByteArray>
#include <QMap>

#include <functional>
#include <mutex>
#include <vector>

namespace fake {

// Test key pair; the public text is what the target information hands out.
constexpr const char* kPublicKey = "7 988027";
constexpr const char* kPrivateKey = "140863 988027";

struct FileBlock
{
    quint16 service;
    int more;
    int dataLength;
};

class FakeServices
{
public:
    FakeServices();

    QByteArray handle(const QByteArray& request);

    // --- configuration (set before the client acts) ---
    int layout = 4;                    // 4, or 0/2 for the older login and target layouts
    quint16 accessLevel = 6;
    quint32 blockSizeField = 1038;     // login reply u32 at 172: (1038 - 14) / 2 = 512
    QByteArray model = "NX776C";
    QByteArray serial = "VP-SN-0001";
    QByteArray versionText = "HW: V1.2\nBOOT: V2.0\nRTS: V1.0.9\n";
    QByteArray publicKey = kPublicKey;
    QByteArray privateKey = kPrivateKey;
    quint16 writeStartStatus = 0;
    quint16 writeEndStatus = 0;
    quint16 downloadDoneStatus = 0;
    quint16 upgradeDoneStatus = 0;
    quint8 fileInfoVerdict = 0;
    quint16 deleteStatus = 0;
    int readChunk = 100;
    QMap<QByteArray, QByteArray> files;          // controller files by name
    // Answers a request in place of the normal handling when it returns true.
    std::function<bool(const QByteArray& request, QByteArray& reply)> hook;
    // Told every service number as the request arrives, before it is handled.
    std::function<void(quint16 service)> onRequest;

    // --- what happened ---
    std::vector<QByteArray> requests();
    std::vector<quint16> services();
    std::vector<FileBlock> fileBlocks();
    QByteArray lastRequest(quint16 service);
    QByteArray memory(int area, int offset, int length);
    void setMemory(int area, int offset, const QByteArray& bytes);
    bool locked();
    void setLocked(bool on, const QByteArray& code);
    QByteArray lastDecodedCode();
    void clearLog();

private:
    QByteArray login(const QByteArray& req);
    QByteArray targetInfo();
    QByteArray lockService(const QByteArray& req, bool lockIt);
    QByteArray readItem();
    QByteArray writeItem(const QByteArray& req);
    QByteArray readChunkReply();
    QByteArray& area(int number);

    std::recursive_mutex m_mutex;
    std::vector<QByteArray> m_requests;
    std::vector<FileBlock> m_blocks;
    QMap<int, QByteArray> m_areas;
    QByteArray m_definedItem;
    QByteArray m_writeName;
    QByteArray m_writeData;
    QByteArray m_readData;
    int m_readPos = 0;
    bool m_locked = false;
    QByteArray m_lockCode;
    QByteArray m_lastDecoded;
};

// The controller's decoding of a lock cipher text with a private key "d n".
QByteArray decodeLockText(const QByteArray& cipher, const QByteArray& privateKey);

QByteArray u16le(quint16 v);
QByteArray u32le(quint32 v);
quint16 getU16(const QByteArray& b, int off);
quint32 getU32(const QByteArray& b, int off);

} // namespace fake
