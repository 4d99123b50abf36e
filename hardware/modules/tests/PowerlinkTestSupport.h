#pragma once
// What the POWERLINK suites share: description records filled in code (the
// managing node NX796C, the coupler NX780C with modules of chosen process-
// data objects), their registration with the adapter with the object
// defaults the checks read and a concise configuration, and a station with
// an NX776 controller, an NX796C bus head with its Ethernet port, a
// POWERLINK master bound to "MainTask" and couplers under it.

#include "DPTestSupport.h"

#include <core/Channels.h>
#include <fieldbus/powerlink_adapter/CPowerLinkApapter.h>
#include <fieldbus/powerlink_adapter/DeviceDescRecord.h>
#include <modules/BusHeads.h>
#include <modules/PWModule.h>
#include <modules/PowerlinkCoupler.h>
#include <ports/EthernetPorts.h>
#include <ports/PowerlinkMaster.h>

#include <core/AddDeviceDialog.h>
#include <testsupport/HwTestWorkbench.h>
#include <testsupport/ScriptedUiHost.h>

#include <QFile>
#include <QTreeView>

#include <functional>

namespace vp::test {

inline DeviceParamDef numericParam(const QString& name, int number, const QString& value, const QString& low,
                                   const QString& high, quint8 fixed = 0)
{
    DeviceParamDef d;
    d.key = ParamKeyPath(name, number);
    d.name = name;
    d.description = low + QStringLiteral("~") + high;
    d.value = value;
    d.lowLimit = low;
    d.highLimit = high;
    d.fixedFlag = fixed;
    return d;
}

inline DeviceParamDef choiceParam(const QString& name, int number, const QList<QPair<int, QString>>& choices,
                                  int selected = 0)
{
    DeviceParamDef d;
    d.key = ParamKeyPath(name, number);
    d.name = name;
    d.kind = DeviceParamDef::Enumerated;
    for (const auto& c : choices)
        d.table.addChoice(c.first, c.second);
    d.table.selected = selected;
    return d;
}

// A process-data object "<name>" with key (name, n).
inline DeviceChannelRecord pdo(const QString& name, int n, int direction, int type, int bits, int fixedBit = -1,
                               quint8 selected = 1)
{
    DeviceChannelRecord c;
    c.key = ParamKeyPath(name, n);
    c.name = name;
    c.direction = direction;
    c.typeCode = type;
    c.bitSize = quint16(bits);
    c.fixedBit = fixedBit;
    c.selected = selected;
    return c;
}

inline DeviceModuleRecord moduleRecord(const QString& name, const QList<DeviceChannelRecord>& objects,
                                       quint8 variableSize = 0)
{
    DeviceModuleRecord m;
    m.key = ParamKeyPath(name, 1);
    m.name = name;
    m.description = name + QStringLiteral(" module");
    for (const DeviceChannelRecord& o : objects) {
        m.channels.add() = o;
        (o.direction == 1 ? m.inputPresent : m.outputPresent) = 1;
    }
    m.variableSize = variableSize;
    return m;
}

inline ParamKeyPath modelKey(const QString& model)
{
    ParamKeyPath key;
    key.append(model, model);
    return key;
}

// The managing node: the cycle (600-50000, 1000) and a parameter with two
// sub-parameters.
inline DeviceDescRecord mnRecord()
{
    DeviceDescRecord r;
    r.key = modelKey(QStringLiteral("NX796C"));
    r.nodeKind = DeviceDescRecord::ManagingNode;
    r.groups.add().name = QStringLiteral("设备参数");
    r.params.add() = numericParam(QStringLiteral("轮询周期(us)"), 4102, QStringLiteral("1000"), QStringLiteral("600"),
                                  QStringLiteral("50000"));
    DeviceParamDef& sync = r.params.add();
    sync = numericParam(QStringLiteral("同步窗口"), 4353, QStringLiteral("20"), QStringLiteral("0"),
                        QStringLiteral("100"));
    sync.children.add() = numericParam(QStringLiteral("前沿"), 1, QStringLiteral("5"), QStringLiteral("0"),
                                       QStringLiteral("10"), 1);
    sync.children.add() = numericParam(QStringLiteral("后沿"), 2, QStringLiteral("7"), QStringLiteral("0"),
                                       QStringLiteral("10"));
    return r;
}

// The coupler: response time, communication mode, fault mode and its modules.
inline DeviceDescRecord cnRecord(const QList<DeviceModuleRecord>& modules, const QString& model = QStringLiteral("NX780C"))
{
    DeviceDescRecord r;
    r.key = modelKey(model);
    r.groups.add().name = QStringLiteral("设备参数");
    r.groups.add().name = QStringLiteral("用户参数");
    r.params.add() = numericParam(QStringLiteral("响应时间(us)"), 8082, QStringLiteral("500"), QStringLiteral("300"),
                                  QStringLiteral("1000"));
    r.params.add() = choiceParam(QStringLiteral("通信模式"), 8065, {{7, QStringLiteral("Preq/Pres")}});
    r.params.add() = choiceParam(QStringLiteral("通讯故障模式"), 8217, {{0, QStringLiteral("复位")}, {1, QStringLiteral("保持")}});
    r.pdoGroups.add().name = QStringLiteral("PDO信息");
    for (const DeviceModuleRecord& m : modules)
        r.modules.add() = m;
    return r;
}

// The modules the suites place unless a case says otherwise: 3 BOOL and a
// WORD in, a BYTE out.
inline QList<DeviceModuleRecord> standardModules()
{
    return {moduleRecord(QStringLiteral("DIO"), {pdo(QStringLiteral("DI1"), 1, 1, 12, 1), pdo(QStringLiteral("DI2"), 2, 1, 12, 1),
                                                  pdo(QStringLiteral("DI3"), 3, 1, 12, 1), pdo(QStringLiteral("AI1"), 4, 1, 3, 16),
                                                  pdo(QStringLiteral("DO1"), 5, 2, 2, 8)})};
}

// Registers the two models, the objects the checks ask (the managing node's
// cycle, its tables of the couplers' modes and response times for nodes
// 1-16) and a concise configuration.
inline void registerPowerlink(const QList<DeviceModuleRecord>& modules = standardModules(),
                              const QByteArray& cdc = QByteArray::fromHex("a1b2c3"))
{
    CPowerLinkApapter::clearRegistrations();
    CPowerLinkApapter::registerDescription(mnRecord());
    CPowerLinkApapter::registerDescription(cnRecord(modules));
    CPowerLinkApapter::registerObjectDefault(QStringLiteral("NX796C"), QStringLiteral("1006"), QStringLiteral("00"),
                                             QStringLiteral("1000"));
    for (int node = 1; node <= 16; ++node) {
        CPowerLinkApapter::registerObjectDefault(QStringLiteral("NX796C"), QStringLiteral("1F81"),
                                                 CPowerLinkApapter::nodeIdHex(node), QStringLiteral("0"));
        CPowerLinkApapter::registerObjectDefault(QStringLiteral("NX796C"), QStringLiteral("1F92"),
                                                 CPowerLinkApapter::nodeIdHex(node), QStringLiteral("25000"));
    }
    CPowerLinkApapter::setConciseConfiguration(cdc);
}

struct PLStation : DPStation {
    void SetUp() override
    {
        DPStation::SetUp();
        registerPowerlink();
    }
    void TearDown() override
    {
        // The container deletes the tree.
        DPStation::TearDown();
        CPowerLinkApapter::clearRegistrations();
    }
    // The shipped description files of the two models leave the
    // installation: the models are then described nowhere.
    void removeDescriptionFiles()
    {
        for (const char* model : {"NX796C", "NX780C"})
            QFile::remove(install.filePath(QStringLiteral("Target/HardWare/PCBasedIO/%1.XDD").arg(QLatin1String(model))));
    }
    // The controller with the bus head NX796C and its Ethernet port.
    CEthernet* ethernet()
    {
        if (m_eth)
            return m_eth;
        plRoot = qobject_cast<CModule*>(HWCreateObject("CNX776", nullptr));
        enter(plRoot);
        plRoot->AllocInOutMem();
        head = qobject_cast<CNX796C*>(HWCreateObject("CNX796C", plRoot));
        head->setModuleAddress(QStringLiteral("2"));
        enter(head);
        m_eth = qobject_cast<CEthernet*>(HWCreateObject("CEthernet", head));
        m_eth->setIsVisable(false);
        enter(m_eth);
        return m_eth;
    }
    CPOWERLINK_Master* plMaster()
    {
        if (m_plMaster)
            return m_plMaster;
        m_plMaster = qobject_cast<CPOWERLINK_Master*>(HWCreateObject("CPOWERLINK_Master", ethernet()));
        enter(m_plMaster);
        m_plMaster->AllocInOutMem();
        m_plMaster->setIECTaskName(QStringLiteral("MainTask"));
        return m_plMaster;
    }
    // A coupler of the class (renamed to `model` when given) at an address.
    template <class T = CNX780C>
    T* coupler(const QString& address, const char* className = "CNX780C", const QString& model = QString())
    {
        auto* node = qobject_cast<T*>(HWCreateObject(className, plMaster()));
        if (!node)
            return nullptr;
        if (!model.isEmpty()) {
            node->init(model);
            node->setModuleFileName();
        }
        node->setModuleAddress(address);
        enter(node);
        node->AllocInOutMem();
        return node;
    }

    CModule* plRoot = nullptr;
    CNX796C* head = nullptr;
    CEthernet* m_eth = nullptr;
    CPOWERLINK_Master* m_plMaster = nullptr;
};

// The station with the workbench's main window and a scripted UI host.
struct PLPages : PLStation {
    ScriptedUiHost ui;
    TstMainWin* win = nullptr;
    void SetUp() override
    {
        PLStation::SetUp();
        win = new TstMainWin;
    }
    void TearDown() override
    {
        delete win;
        PLStation::TearDown();
    }
};

// Answers the add dialog: `look` sees it first, then the item of that text
// is chosen and confirmed (rejected when the dialog has none).
inline ScriptedUiHost::DialogHandler pickInAddDialog(const QString& item,
                                                     std::function<void(CAddObjectDialog*)> look = {})
{
    return [item, look](QDialog* d) {
        auto* dialog = static_cast<CAddObjectDialog*>(d);
        if (look)
            look(dialog);
        QAbstractItemModel* model = dialog->treeView()->model();
        const QModelIndexList hits =
            model->match(model->index(0, 0), Qt::DisplayRole, item, 1, Qt::MatchExactly | Qt::MatchRecursive);
        if (hits.isEmpty())
            return int(QDialog::Rejected);
        dialog->treeView()->setCurrentIndex(hits.first());
        dialog->SlotOkBtn();
        return dialog->result();
    };
}

}  // namespace vp::test
