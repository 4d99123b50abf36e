#pragma once
// The network page: IP settings (address, mask, gateway) and route tables of
// the two Ethernet ports of the controller (slot 1, "本机") or of one of its
// communication boards (slots 2 to 31). The page keeps the last values it
// read or set per slot, so that the user can switch slots without reading
// again.

#include <ctllink/ControllerLink.h>

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

class IpAddrEdit;
class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QModelIndex;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

namespace vptools {
struct VersionQuery;
}

constexpr int kMaxRoutesPerPort = ctlproto::kMaxStaticRoutes;

// The page's memory of one slot.
struct SlotRecord
{
    std::uint32_t addr1 = 0, mask1 = 0, gateway1 = 0;
    std::uint32_t addr2 = 0, mask2 = 0, gateway2 = 0;
    std::uint32_t routeCount1 = 0;
    tagRouteEntry routes1[kMaxRoutesPerPort] = {};
    std::uint32_t routeCount2 = 0;
    tagRouteEntry routes2[kMaxRoutesPerPort] = {};
    bool ipFlag1 = false, ipFlag2 = false, routeFlag1 = false, routeFlag2 = false;
};

class IpConfig : public QWidget
{
    Q_OBJECT
public:
    explicit IpConfig(QWidget* parent = nullptr);
    ~IpConfig() override;

    bool ensureSlotRecord();
    void showSlotRecord();
    void clearView();
    void showResultCode(unsigned code);
    const SlotRecord* slotRecord(int slot) const;
    std::uint8_t slotNumber() const { return m_slot; }
    QTableWidget* routeTarget() const { return m_routeTarget; }
    QAction* insertAction() const { return m_actionInsert; }
    QAction* removeAction() const { return m_actionRemove; }

    // The text of a result code of the IP, route and slot services; empty
    // for a code outside the table.
    static QString resultCodeText(unsigned code);

public slots:
    void on_IPCheckBox1_stateChanged(int state);
    void on_IPCheckBox2_stateChanged(int state);
    void on_IPCheckBox1_clicked(bool checked);
    void on_IPCheckBox2_clicked(bool checked);
    void on_cbSlotID_currentTextChanged(const QString& text);
    void on_btnFindSlotID_clicked();
    void on_ReadIPBtn_clicked();
    void on_SetIPBtn_clicked();

    void on_RouCheckBox1_stateChanged(int state);
    void on_RouCheckBox2_stateChanged(int state);
    void on_RouCheckBox1_clicked(bool checked);
    void on_RouCheckBox2_clicked(bool checked);
    void on_tableWidget1_customContextMenuRequested(const QPoint& pos);
    void on_tableWidget2_customContextMenuRequested(const QPoint& pos);
    void slotActionInsert();
    void slotActionRemove();
    void on_tableWidget1_cellDoubleClicked(int row, int column);
    void on_tableWidget2_cellDoubleClicked(int row, int column);
    void onItemSelectionChanged();
    void onItemSelectionChanged2();
    void showToolTip(const QModelIndex& index);
    void on_ReadRouteBtn_clicked();
    void on_SetRouteBtn_clicked();

private:
    void buildForm();
    void setUpRouteTables();
    // Steps 1 to 3 of the operation sequence; shows the message of a failed
    // step (the model mismatch under `mismatchTitle`).
    bool passSequence(vptools::VersionQuery& version, const QString& mismatchTitle);
    // The ten input rules for one port; the text of the first that fails.
    QString checkPort(int port, const vptools::VersionQuery& version);
    void storeReadIp(const tagQueryIPInfo& info);
    void storeSetIp(const tagSetIPInfo& info);
    void storeReadRoutes(const tagQueryRouteInfo& info);
    void storeSetRoutes(const tagSetRouteInfo& info);
    void fillTable(QTableWidget* table, std::uint32_t count, const tagRouteEntry* routes);
    std::uint32_t readTable(QTableWidget* table, tagRouteEntry* routes) const;
    void editRoute(QTableWidget* table, int row);
    void setStatus(const QString& text);
    // One service call on a connection of the operation's own: the connect,
    // the access a change needs, then `call` (true: done; `code` the
    // record's result code); the outcome's text goes to the status line and
    // the message box.
    struct ServiceTexts
    {
        QString done;
        QString failed;
        QString refused;
    };
    void runService(unsigned mode, const ServiceTexts& texts,
                    const std::function<bool(unsigned handle, unsigned& code)>& call);

    QComboBox* m_cbSlotID = nullptr;
    QPushButton* m_btnFindSlotID = nullptr;
    QCheckBox* m_ipCheck[2] = {};
    IpAddrEdit* m_ipAddr[2] = {};
    IpAddrEdit* m_mask[2] = {};
    IpAddrEdit* m_gateway[2] = {};
    QCheckBox* m_routeCheck[2] = {};
    QTableWidget* m_table[2] = {};
    QLineEdit* m_msg = nullptr;

    QTableWidget* m_routeTarget = nullptr;
    QMenu* m_menu[2] = {};
    std::uint8_t m_slot = 0;
    std::unique_ptr<SlotRecord> m_records[32];
    QAction* m_actionInsert = nullptr;
    QAction* m_actionRemove = nullptr;
};

QTableWidgetItem* newCenteredItem(const QString& text);
void clearTable(QTableWidget* table);
