#pragma once
// The scan protocol: UDP datagrams to port 4000 that find controllers and
// their communication cards, flash a device's LED and rename a device. Every
// datagram begins with the same 34-byte header; multi-byte numbers are
// little-endian, IPv4 numbers have the first octet in the most significant
// byte.

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>

#include <cstdint>

class QUdpSocket;

constexpr std::uint8_t kScanFind = 21;
constexpr std::uint8_t kScanSetStationName = 22;
constexpr std::uint8_t kScanLed = 23;
constexpr std::uint8_t kLedStart = 2;
constexpr std::uint8_t kLedStop = 0;
constexpr int kStationNameSize = 20;
constexpr int kMacSize = 6;

#pragma pack(push, 1)

struct IpScanPortEntry
{
    std::uint8_t mac[kMacSize];
    std::uint32_t ip;
    std::uint32_t mask;
    std::uint8_t extra[4];  // sent back unchanged when the station name is set
};

struct IpScanFrame
{
    char magic[6];                          // "TVSCAN"
    char stationName[kStationNameSize];     // zero-padded, no terminator at 20
    std::uint32_t seconds;                  // seconds part of the local time
    std::uint16_t length;                   // length of the whole frame
    std::uint8_t command;
    std::uint8_t status;                    // 0 from the tool, 1 from a device

    // The header for a command: magic, no name, the seconds, length 0.
    static IpScanFrame Init(std::uint8_t command, std::uint8_t status);
    // The 41-byte LED request: the port's MAC, the action, the station name.
    static QByteArray InitLedCommand(const std::uint8_t* mac, std::uint8_t action, const char* stationName);
    // The 52-byte station-name request: the port entry as the device sent
    // it, the new name.
    static QByteArray InitStationNameCommand(const IpScanPortEntry& entry, const char* stationName);
};

struct IpScanLedFrame
{
    IpScanFrame header;
    std::uint8_t mac[kMacSize];
    std::uint8_t action;
};

struct IpScanStationNameFrame
{
    IpScanFrame header;
    IpScanPortEntry entry;
};

#pragma pack(pop)

static_assert(sizeof(IpScanPortEntry) == 18, "IpScanPortEntry");
static_assert(sizeof(IpScanFrame) == 34, "IpScanFrame");
static_assert(sizeof(IpScanLedFrame) == 41, "IpScanLedFrame");
static_assert(sizeof(IpScanStationNameFrame) == 52, "IpScanStationNameFrame");

constexpr int kFindAnswerSize = 34 + 2 * 18 + kMacSize;   // the only find answer taken
constexpr int kCommandAnswerSize = 41;

// The bytes of a find request (34 bytes).
QByteArray findRequestBytes();
// A station name as it travels: its Latin-1 bytes in 20 zero bytes.
QByteArray stationNameField(const QString& name);

// One checked datagram.
struct ScanDatagram
{
    enum Kind { Ignored, FindAnswer, CommandAnswer };
    Kind kind = Ignored;
    const char* why = "";  // why an ignored datagram was dropped
    std::uint8_t command = 0;
    // Find answer: the two port entries (18 bytes each), the parent MAC and
    // the station name.
    QByteArray entries[2];
    QByteArray parentMac;
    QString stationName;
    // Answer to 22 or 23: the answering port's MAC and the result (0 done).
    QByteArray mac;
    std::uint8_t result = 0;
};

// The checks every datagram passes, in order: the header's length and magic,
// the tool's own broadcast (from the bound address, status not 1), the
// command, and the length of what is read from it (a find answer with two
// port entries in at least 76 bytes, a command answer of at least 41).
ScanDatagram checkDatagram(const QByteArray& data, const QHostAddress& sender, const QHostAddress& bound);
// A find answer's port entries, parent MAC and station name; true when it
// holds exactly two entries.
bool ParseFindAnswer(const QByteArray& data, QByteArray (&entries)[2], QByteArray& parentMac, QString& stationName);

// The fields of an 18-byte port entry.
IpScanPortEntry portEntry(const QByteArray& bytes);
QString macText(const QByteArray& mac);

// The socket worker: lives in a thread of its own, binds, sends and reads.
// It also listens on the any-address at the same port: a socket bound to one
// address gets no broadcasts here, and devices answer by broadcast.
class IpScanUdpSocket : public QObject
{
    Q_OBJECT
public:
    IpScanUdpSocket() = default;
    ~IpScanUdpSocket() override;

    // Written only inside the blocking bind; the page reads it for the
    // own-echo check.
    QHostAddress boundAddress() const { return m_boundAddress; }
    quint16 boundPort() const { return m_boundPort; }

public slots:
    void OnThreadStarted();
    bool BindLocal(const QHostAddress& address, ushort port);
    void SendDatagram(const QByteArray& data, const QHostAddress& address, ushort port);
    void CloseSocket();
    void ReadDatagrams();

signals:
    void data_ready_event(const QByteArray& dataBlock, const QHostAddress& addr, ushort port);
    void socket_error_event(int error);

private:
    void readFrom(QUdpSocket* socket);

    QUdpSocket* m_socket = nullptr;
    QUdpSocket* m_anySocket = nullptr;
    QHostAddress m_boundAddress;
    quint16 m_boundPort = 0;
};
