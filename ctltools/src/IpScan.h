#pragma once
// The scan page: finds controllers and their communication cards on the
// segment of one network adapter, shows them in a tree, flashes a device's
// LED and gives it a new station name. It speaks the scan protocol
// (IpScanProtocol.h) through a socket worker in a thread of its own, not the
// communication library.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <cstdint>

class IpScanUdpSocket;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QMessageBox;
class QProgressBar;
class QPushButton;
class QStandardItemModel;
class QThread;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

class IpScan : public QWidget
{
    Q_OBJECT
public:
    explicit IpScan(QWidget* parent = nullptr);
    ~IpScan() override;

    int scanState() const { return m_scanState; }
    IpScanUdpSocket* socketWorker() const { return m_worker; }
    QTimer* countdownTimer() const { return m_countdownTimer; }
    QTimer* searchTimer() const { return m_searchTimer; }

    static bool IsPortItem(const QTreeWidgetItem* item);

    // The devices one search lists at most: anyone on the network may
    // answer, and every answer is compared with every device listed.
    // Answers of further devices are ignored.
    static constexpr int kMaxDevices = 1024;

signals:
    bool bind_local_addr_event(const QHostAddress& addr, ushort port);
    void send_data_event(const QByteArray& data, const QHostAddress& addr, ushort port);
    void close_socket_event();

public slots:
    void OnAdapterChanged(int index);
    void SendFindRequest();
    void OnItemClicked(QTreeWidgetItem* item);
    void OnCurrentItemChanged(QTreeWidgetItem* current);
    void SendLedCommand();
    void SendStationName();
    void OnCancelEdit();
    void OnCountdownTick();
    void OnScanTimeout();
    void OnDatagram(const QByteArray& data, const QHostAddress& addr, ushort port);
    void OnSocketError(int error);

private:
    void buildForm();
    void InitPage();
    void FillAdapterList();
    void ConnectSignals();
    void StartSocketThread();
    QList<QHostAddress> LocalAddresses() const;
    bool IsAdapterConnected(unsigned index) const;
    bool bindFirst(const QList<QHostAddress>& addresses);
    void sendCommand(const QByteArray& frame);
    void StopScan();
    // What the end of a search and a failed bind both give back.
    void unlockAfterSearch();
    void resetProgress();
    void AddDeviceItem(const QByteArray (&entries)[2], const QByteArray& parentMac, const QString& name);
    void RenameCurrentDevice();
    void onCommandAnswer(std::uint8_t command, std::uint8_t result);
    void clearFields();

    QString m_defaultProgressStyle;
    int m_scanState = 0;
    IpScanUdpSocket* m_worker = nullptr;
    QThread* m_thread = nullptr;
    QTimer* m_countdownTimer = nullptr;
    int m_countdown = 30;
    std::uint8_t m_pendingCommand = 0;
    std::uint8_t m_ledAction = 255;
    std::uint8_t m_answered = 0;
    QPointer<QMessageBox> m_openLedMessage;
    QTimer* m_searchTimer = nullptr;
    QList<QList<QByteArray>> m_knownDevices;
    QString m_savedStationName;
    QByteArray m_lastAnsweringMac;

    QComboBox* m_adapters = nullptr;
    QStandardItemModel* m_adapterModel = nullptr;
    QTreeWidget* m_tree = nullptr;
    QPushButton* m_findBtn = nullptr;
    QPushButton* m_addBtn = nullptr;
    QPushButton* m_editCpuBtn = nullptr;
    QPushButton* m_deleteBtn = nullptr;
    QGroupBox* m_stationGroup = nullptr;
    QLineEdit* m_mac = nullptr;
    QLineEdit* m_ip = nullptr;
    QLineEdit* m_mask = nullptr;
    QLineEdit* m_stationName = nullptr;
    QPushButton* m_ledBtn = nullptr;
    QPushButton* m_editBtn = nullptr;
    QPushButton* m_cancelBtn = nullptr;
    QProgressBar* m_progress = nullptr;
};
