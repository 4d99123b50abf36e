#pragma once
// The ports of a controller or coupler besides Ethernet: the Profibus-DP
// interface "COM", the serial ports "COM1" to "COM3", the expansion-I/O
// link "EIO", the CAN port "CAN" and the private PCIE port "PCIE". They add
// their names, port numbers and pages to CPort; the PCIE port keeps the
// hidden private protocol that receives the devices added on it.
//
// Their parameters, parameter page, project stream and serial-port entries
// are CPort's. None of them can be deleted by the user except through the
// CPort rule of the PCIE port; only "COM" answers true to iFDelete.

#include "core/CPort.h"
#include "ports/PrivateProtocol.h"

#include <QPointer>

class QMenu;
class QTabWidget;

// The page "信息" every port and the private protocol show: a form of seven
// rows "名称", "供应商" ("Tervalis"), "组" ("-"), "类型", "ID" ("-"),
// "模块号" ("-") and "说明", vertical spacing 10, horizontal 50.
void HWAddNodeInfoTab(QTabWidget* tabs, const QString& name, const QString& type, const QString& description);

// The menu of these ports: "打开" with the project tree dock, "添加" too when
// editing is allowed; nothing without the dock.
void HWAddPortOpenAddMenu(QMenu* menu);

// What the fixed ports share: a name and port number, the module file name
// taken from the module name, no deletion by the user, the menu "打开"/"添加",
// the page "信息" and, by kind, the parameter page.
class CFixedPort : public CPort {
    Q_OBJECT
public:
    void createContextMenu(QMenu* menu) override { HWAddPortOpenAddMenu(menu); }
    void setModuleFileName() override { m_strModuleFileName = m_strModuleName; }
    bool isCanDelete() const override { return false; }
    void createDeviceInfoPage(QTabWidget* tabs, const QString& name) override;
public slots:
    // The parameter page (not on "CAN"), the page "信息", the edit state;
    // the view is shown after it ("COM2": before it; "CAN": not at all).
    bool onOpenModule(QTabWidget* tabs, QString pageName = QString(), int pageIndex = -1) override;

protected:
    enum class View { ParamsShownAfter, ParamsShownBefore, InfoOnly };
    struct Info {
        const char* name;  // the page's "名称"
        const char* type;  // "类型"
        const char* description;  // "说明"
    };
    CFixedPort(QObject* parent, const QString& model, uint portNo, Info info, View view);

private:
    Info m_info;
    View m_view;
};

// The Profibus-DP interface, port 1; shown "Profibus" when the project's
// main controller is a BW-656 (any case) at construction. The only one the
// tree's Delete key may take.
class CCOM : public CFixedPort {
    Q_OBJECT
public:
    explicit CCOM(QObject* parent = nullptr);
    bool iFDelete() const override { return true; }
};

// Serial ports 101 to 103 (COM3 is RS232).
class CCOM1 : public CFixedPort {
    Q_OBJECT
public:
    explicit CCOM1(QObject* parent = nullptr);
};
class CCOM2 : public CFixedPort {
    Q_OBJECT
public:
    explicit CCOM2(QObject* parent = nullptr);
};
class CCOM3 : public CFixedPort {
    Q_OBJECT
public:
    explicit CCOM3(QObject* parent = nullptr);
};

// The internal expansion-I/O link, port 105; its module file name stays
// empty until setModuleFileName.
class CEIO : public CFixedPort {
    Q_OBJECT
public:
    explicit CEIO(QObject* parent = nullptr);
};

// The CAN port, 106: the information page only.
class CCanOpenPort : public CFixedPort {
    Q_OBJECT
public:
    explicit CCanOpenPort(QObject* parent = nullptr);
};

// The private PCIE port (port number 0). The first add request creates its
// private protocol, hidden; every add request goes to that protocol, so the
// devices land below it. Loading finds it again among the children.
class CPCIE : public CPort {
    Q_OBJECT
public:
    explicit CPCIE(QObject* parent = nullptr);
    ~CPCIE() override;
    int load(QDataStream& s) override;
    bool addSubObject(QString& name, CUnknown*& parent) override;
    void setModuleFileName() override { m_strModuleFileName = m_strModuleName; }
    void createDeviceInfoPage(QTabWidget* tabs, const QString& name) override;
    CPrivate_Protocol* privateProtocol() const { return m_privateProtocol; }

private:
    QPointer<CPrivate_Protocol> m_privateProtocol;
};
