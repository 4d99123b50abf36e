#pragma once
// One connection: per-type parameters, the step engine that runs a request
// kind as a sequence of services, the request builders and reply parsers.

#include "OnlineCommunicate.h"

#include <rsakit/RsaKit.h>

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <vector>

namespace ctllink {

// Block counters of the transfer under way. Another thread (a progress timer)
// reads them while the owner transfers, and may outlive the connection.
struct TransferProgress
{
    std::atomic<int> blocksSent{0};
    std::atomic<int> blockSize{0};   // data bytes per block of the current transfer
};

// What a file read collects before the local file is written, and whether
// the last read reply announced more. It grows as QByteArray does (by
// doubling), so a large file is not copied again for every kilobyte.
class ReplyBuffer
{
public:
    // False when the buffer cannot grow; it is then empty.
    bool Append(const char* data, int length);
    void Clear();
    const QByteArray& Data() const { return m_data; }
    qint64 Size() const { return m_data.size(); }
    bool IsEmpty() const { return m_data.isEmpty(); }
    bool More() const { return m_more; }
    void SetMore(bool more) { m_more = more; }

private:
    QByteArray m_data;
    bool m_more = false;
};

class OnlineOutPutContainer : public QObject
{
    Q_OBJECT
public:
    OnlineOutPutContainer();
    ~OnlineOutPutContainer() override;

    // Parameters and identity.
    void SetControllerType(int type);
    int ControllerType() const { return m_type; }
    int SetTypeParameters();
    void SetConnectionMode(int mode) { m_mode = mode; }
    int AccessLevel() const { return m_access; }
    bool Locked() const { return m_locked; }
    const QList<QByteArray>& VersionLines() const { return m_versionLines; }
    QByteArray SerialText() const { return m_serialText; }
    QByteArray ModelText() const { return m_modelText; }
    std::shared_ptr<TransferProgress> Progress() const { return m_progress; }
    OnlineCommunicate& Transport() { return m_comm; }

    // Sessions.
    int ConnectAndLogin(const QString& address, int port);
    int ComConnectAndLogin(const tagComConfig& config);
    int LogoutAndClose();
    int GetTargetInfo(const QString& address, int port);
    int ComGetTargetInfo(const tagComConfig& config);
    int LockController(bool lock, const char* code, const QString& address, int port);

    // Controller memory: item sizes by data type; a block (26) takes its length.
    int WriteVar(int area, quint32 offset, int dataType, const void* value, int blockLength = 0);
    int ReadVar(int area, quint32 offset, int dataType, void* value, int blockLength = 0);

    // Single exchanges.
    int StartController(quint8 value);
    int StopController(quint8 value);
    int ClearController(quint8 kind);
    int SetControllerTime(quint32 seconds, int zone);
    int QueryStatus(tagControllerStatusInfo* info);
    int ClearStatus(const tagClearControllerInfo* info);
    int QueryIP(quint8 slot, tagQueryIPInfo* info);
    int SetIP(const tagSetIPInfo* info, tagSetIPResult* result);
    int QueryRoute(quint8 slot, tagQueryRouteInfo* info);
    int SetRoute(const tagSetRouteInfo* info, tagSetRouteResult* result);
    int QuerySlotPosition(CommBoardQueryInfo* info);
    int UpgradeStart();
    int UpgradeDone();
    int RawExchange(const void* request, unsigned length, void* reply, unsigned& replyLength);

    // Transfers.
    void SetFileKind(quint8 kind) { m_fileKind = kind; }
    int WriteFile(const QByteArray& local, const QByteArray& remote);
    int ReadFile(const QByteArray& remote, const QByteArray& local);
    int GetFileInfo(const QByteArray& local, const QByteArray& remote);
    int DeleteFile(const QByteArray& remote);
    int SendCheckBootFile();
    int DownloadDone();

    static bool CheckAddress(const QString& address, int port);

private:
    enum Kind {
        KindLogin = 0, KindLogout = 1, KindFileWrite = 2, KindMemWrite = 3, KindMemRead = 4,
        KindFileInfo = 5, KindDelete = 6, KindDownloadDone = 13, KindFileRead = 14,
        KindTargetInfo = 15, KindLock = 16,
    };

    quint16 Service(quint16 onTypes0to3, quint16 onType4) const { return m_type == 4 ? onType4 : onTypes0to3; }
    void StartStepClock();
    int DoService(int kind);
    int RunSteps();
    int RunOneStep();
    int SendStep();
    int Transmit(const QByteArray& request);
    int ParseStepReply();
    int OpenTcp(const QString& address, int port);
    int OpenSerial(const tagComConfig& config);
    int Login();
    int TakeNames(const QByteArray& local, const QByteArray& remote, int remoteMax);

    int Exchange(const QByteArray& request, int capacity, QByteArray& reply);
    int ExchangePlain(const QByteArray& request);
    int ExchangeRecord(const QByteArray& request, int recordSize, void* record);

    int BuildLogin(QByteArray& request) const;
    int ParseLogin(const QByteArray& reply);
    int ReadTargetInfo(const QByteArray& reply);
    void LoadKey(int keyLength, const char* keyText);
    int SendPswLock();
    bool SetVarSize(int dataType, int blockLength);
    bool CheckVarAlign(quint32 offset) const;
    int MemoryAccess(bool write, int area, quint32 offset, int dataType, const void* value, int blockLength);
    int ParseMemoryRead(const QByteArray& reply);

    // Each builds the request of its step and hands it to the link.
    int SendFileWriteStart();
    int SendFileWriteCont();
    int SendFileTransferDone();
    int SendFileReadStart();
    int SendFileReadCont();
    int SendFileHeader();
    int SendFileDelete();
    int SendDownloadDone();
    int ParseFileWriteStart(const QByteArray& reply);
    int ParseFileWriteCont(const QByteArray& reply);
    int ParseFileRead(const QByteArray& reply);

    OnlineCommunicate m_comm;

    // Per-type parameters.
    bool m_paramsSet = false;
    int m_type = 5;
    int m_countWidth = 0, m_areaWidth = 0, m_offsetWidth = 0, m_sizeWidth = 0;
    int m_exchangeTimeout = 0;

    // Login.
    qint64 m_negotiatedBlockSize = 0;   // from the login reply; never changed by a transfer
    int m_mode = 6;
    int m_access = 0;

    // Step engine.
    std::vector<int> m_steps;
    int m_stepIndex = 0;
    int m_currentService = 0;
    qint64 m_stepClock = 0;
    QByteArray m_request;      // a memory request built before its steps run

    // Memory item.
    qint64 m_itemOffset = -1;
    int m_itemArea = -1;
    int m_itemSize = -1;
    int m_valueLength = 0;
    QByteArray m_readValue;

    // Lock and identity.
    bool m_lockDirection = true;
    char m_lockCode[32] = {};
    bool m_locked = false;
    bool m_keyLoaded = false;
    std::int32_t m_keyA[rsakit::kKeyWords] = {};
    std::int32_t m_keyB[rsakit::kKeyWords] = {};
    QList<QByteArray> m_versionLines;
    QByteArray m_serialText;
    QByteArray m_modelText;

    // Transfers.
    QByteArray m_localName;
    QByteArray m_remoteName;
    qint64 m_fileSize = 0;
    QByteArray m_image;
    int m_blockCount = 0;
    quint8 m_fileKind = 0;
    bool m_deleteIsFile = true;
    ReplyBuffer m_readBuffer;
    std::shared_ptr<TransferProgress> m_progress = std::make_shared<TransferProgress>();
};

} // namespace ctllink
