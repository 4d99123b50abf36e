#include "IpScanProtocol.h"

#include <QDataStream>
#include <QTime>
#include <QUdpSocket>
#include <QtEndian>

#include <cstring>

namespace {

const char kMagic[6] = {'T', 'V', 'S', 'C', 'A', 'N'};
constexpr int kHeaderSize = 34;
constexpr int kEntrySize = 18;
constexpr int kLengthAt = 30;
constexpr int kCommandAt = 32;
constexpr int kStatusAt = 33;
constexpr int kAnswerMacAt = 34;
constexpr int kAnswerResultAt = 40;
constexpr std::uint8_t kDeviceStatus = 1;

template <typename Frame>
QByteArray rawBytes(const Frame& frame)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.writeRawData(reinterpret_cast<const char*>(&frame), static_cast<int>(sizeof frame));
    return bytes;
}

void setLength(IpScanFrame& header, std::uint16_t length)
{
    const std::uint16_t wire = qToLittleEndian(length);
    std::memcpy(&header.length, &wire, sizeof wire);
}

} // namespace

IpScanFrame IpScanFrame::Init(std::uint8_t command, std::uint8_t status)
{
    IpScanFrame f;
    std::memcpy(f.magic, kMagic, sizeof f.magic);
    std::memset(f.stationName, 0, sizeof f.stationName);
    const std::uint32_t seconds = qToLittleEndian(static_cast<std::uint32_t>(QTime::currentTime().second()));
    std::memcpy(&f.seconds, &seconds, sizeof seconds);
    f.length = 0;
    f.command = command;
    f.status = status;
    return f;
}

QByteArray IpScanFrame::InitLedCommand(const std::uint8_t* mac, std::uint8_t action, const char* stationName)
{
    IpScanLedFrame frame;
    frame.header = Init(kScanLed, 0);
    std::memcpy(frame.mac, mac, sizeof frame.mac);
    frame.action = action;
    std::memcpy(frame.header.stationName, stationName, kStationNameSize);
    setLength(frame.header, sizeof frame);
    return rawBytes(frame);
}

QByteArray IpScanFrame::InitStationNameCommand(const IpScanPortEntry& entry, const char* stationName)
{
    IpScanStationNameFrame frame;
    frame.header = Init(kScanSetStationName, 0);
    frame.entry = entry;
    std::memcpy(frame.header.stationName, stationName, kStationNameSize);
    setLength(frame.header, sizeof frame);
    return rawBytes(frame);
}

QByteArray findRequestBytes()
{
    IpScanFrame frame = IpScanFrame::Init(kScanFind, 0);
    setLength(frame, sizeof frame);
    return rawBytes(frame);
}

QByteArray stationNameField(const QString& name)
{
    QByteArray field(kStationNameSize, '\0');
    const QByteArray latin = name.toLatin1().left(kStationNameSize);
    std::memcpy(field.data(), latin.constData(), static_cast<size_t>(latin.size()));
    return field;
}

bool ParseFindAnswer(const QByteArray& data, QByteArray (&entries)[2], QByteArray& parentMac, QString& stationName)
{
    if (data.size() < kHeaderSize)
        return false;
    const int length = qFromLittleEndian<std::uint16_t>(data.constData() + kLengthAt);
    if (length < kHeaderSize || (length - kHeaderSize) / kEntrySize != 2)
        return false;
    // The length field may promise more than came: nothing is read past the
    // datagram.
    if (data.size() < kFindAnswerSize)
        return false;
    entries[0] = data.mid(kHeaderSize, kEntrySize);
    entries[1] = data.mid(kHeaderSize + kEntrySize, kEntrySize);
    parentMac = data.mid(kHeaderSize + 2 * kEntrySize, kMacSize);
    const QByteArray name = data.mid(6, kStationNameSize);
    const int zero = name.indexOf('\0');
    stationName = QString::fromUtf8(zero < 0 ? name : name.left(zero));
    return true;
}

ScanDatagram checkDatagram(const QByteArray& data, const QHostAddress& sender, const QHostAddress& bound)
{
    ScanDatagram d;
    if (data.size() < kHeaderSize) {
        d.why = "shorter than the header";
        return d;
    }
    if (std::memcmp(data.constData(), kMagic, sizeof kMagic) != 0) {
        d.why = "no magic";
        return d;
    }
    const auto status = static_cast<std::uint8_t>(data[kStatusAt]);
    if (sender == bound && status != kDeviceStatus) {
        d.why = "own request";
        return d;
    }
    d.command = static_cast<std::uint8_t>(data[kCommandAt]);
    if (d.command == kScanFind) {
        if (ParseFindAnswer(data, d.entries, d.parentMac, d.stationName))
            d.kind = ScanDatagram::FindAnswer;
        else
            d.why = "not two port entries in the datagram";
    } else if (d.command == kScanSetStationName || d.command == kScanLed) {
        if (data.size() >= kCommandAnswerSize) {
            d.kind = ScanDatagram::CommandAnswer;
            d.mac = data.mid(kAnswerMacAt, kMacSize);
            d.result = static_cast<std::uint8_t>(data[kAnswerResultAt]);
        } else {
            d.why = "answer shorter than 41 bytes";
        }
    } else {
        d.why = "unknown command";
    }
    return d;
}

IpScanPortEntry portEntry(const QByteArray& bytes)
{
    IpScanPortEntry entry{};
    if (bytes.size() >= static_cast<int>(sizeof entry)) {
        std::memcpy(entry.mac, bytes.constData(), sizeof entry.mac);
        entry.ip = qFromLittleEndian<std::uint32_t>(bytes.constData() + 6);
        entry.mask = qFromLittleEndian<std::uint32_t>(bytes.constData() + 10);
        std::memcpy(entry.extra, bytes.constData() + 14, sizeof entry.extra);
    }
    return entry;
}

QString macText(const QByteArray& mac)
{
    QStringList parts;
    for (const char byte : mac)
        parts.append(QStringLiteral("%1").arg(static_cast<std::uint8_t>(byte), 2, 16, QLatin1Char('0')).toUpper());
    return parts.join(QLatin1Char(':'));
}

// ---------------------------------------------------------------------------

IpScanUdpSocket::~IpScanUdpSocket()
{
    for (QUdpSocket* socket : {m_socket, m_anySocket}) {
        if (socket) {
            socket->abort();
            delete socket;
        }
    }
}

void IpScanUdpSocket::OnThreadStarted()
{
    m_socket = new QUdpSocket(this);
    m_anySocket = new QUdpSocket(this);
    connect(m_socket, &QUdpSocket::readyRead, this, &IpScanUdpSocket::ReadDatagrams);
    connect(m_anySocket, &QUdpSocket::readyRead, this, &IpScanUdpSocket::ReadDatagrams);
    connect(m_socket, &QAbstractSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError error) { emit socket_error_event(static_cast<int>(error)); });
}

bool IpScanUdpSocket::BindLocal(const QHostAddress& address, ushort port)
{
    if (!m_socket)
        return false;
    m_boundAddress = address;
    m_boundPort = port;
    m_socket->close();
    m_anySocket->close();
    const bool bound = m_socket->bind(address, port, QAbstractSocket::ShareAddress);
    if (bound && address != QHostAddress(QHostAddress::AnyIPv4))
        m_anySocket->bind(QHostAddress(QHostAddress::AnyIPv4), port, QAbstractSocket::ShareAddress);
    return bound;
}

void IpScanUdpSocket::SendDatagram(const QByteArray& data, const QHostAddress& address, ushort port)
{
    if (m_socket)
        m_socket->writeDatagram(data, address, port);
}

void IpScanUdpSocket::CloseSocket()
{
    if (m_socket)
        m_socket->close();
    if (m_anySocket)
        m_anySocket->close();
}

void IpScanUdpSocket::ReadDatagrams()
{
    readFrom(m_socket);
    readFrom(m_anySocket);
}

void IpScanUdpSocket::readFrom(QUdpSocket* socket)
{
    while (socket && socket->hasPendingDatagrams()) {
        QByteArray datagram;
        datagram.resize(static_cast<int>(qMax<qint64>(socket->pendingDatagramSize(), 0)));
        QHostAddress sender;
        quint16 senderPort = 0;
        const qint64 read = socket->readDatagram(datagram.data(), datagram.size(), &sender, &senderPort);
        if (read < 0)
            break;
        datagram.resize(static_cast<int>(read));
        emit data_ready_event(datagram, sender, senderPort);
    }
}
