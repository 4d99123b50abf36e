#pragma once
// The tab "参数配置" of a controller's own Ethernet port: whether the port's
// address is fixed by the configuration, its address, mask and default
// gateway, and its static routes (at most the route maximum). The page
// keeps no data: every accepted edit goes straight into the port's first
// address record or its check-box state and marks the project for compile.
// Routes are entered in the dialog "添加路由" (AddRoute).

#include <QPointer>
#include <QWidget>

class CEthernet_PLC;
class CIPInputWidget;
class QCheckBox;
class QGroupBox;
class QMenu;
class QTabWidget;
class QTableWidget;
class QTableWidgetItem;
struct StaticRoute;

// The widgets of the form "CIpConfig" (owned by the page).
struct CIpConfigForm {
    QCheckBox* EnableCheckBox = nullptr;
    QGroupBox* groupBox = nullptr;    // " Ethernet1"
    QGroupBox* groupBox_2 = nullptr;  // " Ethernet2", never shown
    QGroupBox* groupBox_3 = nullptr;  // "路由信息" of port 1
    QGroupBox* groupBox_5 = nullptr;  // "路由信息" of port 2
    CIPInputWidget* IpAddr1 = nullptr;
    CIPInputWidget* Mask1 = nullptr;
    CIPInputWidget* Gate1 = nullptr;
    CIPInputWidget* IpAddr2 = nullptr;
    CIPInputWidget* Mask2 = nullptr;
    CIPInputWidget* Gate2 = nullptr;
    QTableWidget* tableWidget1 = nullptr;
    QTableWidget* tableWidget2 = nullptr;
    void setupUi(QWidget* page);
};

class CIpConfigSignal : public QWidget {
    Q_OBJECT
public:
    explicit CIpConfigSignal(QTabWidget* parent = nullptr);
    ~CIpConfigSignal() override;

    void setPort(CEthernet_PLC* port);
    // Shows the port's data, then connects the edit signals (loading
    // changes nothing on the port).
    void loadFromPort();

    const CIpConfigForm& form() const { return *m_form; }
    QMenu* routeMenu() const { return m_routeMenu; }

public slots:
    void slotActionRemove();
    void slotActionInsert();
    void onEnableCheckBox_clicked(int checked);
    void OnLineEditFinished();
    void on_tableWidget1_customContextMenuRequested(QPoint pos);
    void on_tableWidget1_itemDoubleClicked(QTableWidgetItem* item);

private:
    void fillRouteTable(QTableWidget* table, const QList<StaticRoute*>& routes);
    // Stores the entry's text when it is a dotted IPv4 address; otherwise
    // the entry shows the stored value again.
    void storeIpField(CIPInputWidget* field, quint32& target);
    void markCompile();

    CIpConfigForm* m_form = nullptr;
    QTableWidget* m_currentTable = nullptr;
    QMenu* m_routeMenu = nullptr;
    QPointer<CEthernet_PLC> m_port;
};
