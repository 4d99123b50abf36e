#pragma once
// What the Modbus suites share: a station over a copy of the sample catalog
// with the test controller's areas (%I and %Q 6,000 bytes, %M 125,072, %S
// 16,384), an NX776C with its ports, Modbus masters on them, devices added
// through the data container as the add road does, commands added through
// the command table, the compile errors with their nodes, and readers of
// the records.

#include "ModbusCommands.h"
#include "ModuleTestSupport.h"

#include <core/CCModule.h>
#include <core/CIPInputWidget.h>
#include <core/HWFactory.h>
#include <core/HWHelpers.h>
#include <core/ModbusOrder.h>
#include <modules/BusHeads.h>
#include <modules/ControllerModules.h>
#include <modules/ModbusSlave.h>
#include <ports/EthernetPorts.h>
#include <ports/ModbusMaster.h>
#include <ports/SerialPorts.h>

#include <hwcatalog/CHWLibTreeFileParser.h>
#include <hwcatalog/CPortCfg.h>
#include <hwcatalog/CStringTableSys.h>
#include <hwcatalog/QHwCommonCFG.h>
#include <hwcatalog/QHwDeviceInfos.h>
#include <projdata/CDiagnoseCfg.h>
#include <projdata/CPhysicalPointDB.h>
#include <projdata/ProjectStream.h>
#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/COptionsInfo.h>
#include <testsupport/ScriptedUiHost.h>

#include <QDataStream>
#include <QStandardItemModel>

#include <memory>

namespace vp::test {

// A child of exactly that class.
inline CUnknown* childOfClass(CUnknown* node, const char* cls)
{
    for (CUnknown* child : node->ChildObjects())
        if (qstrcmp(child->metaObject()->className(), cls) == 0)
            return child;
    return nullptr;
}

// Compile errors with the node they name.
struct ModbusErrors : QObject {
    ModbusErrors()
    {
        connect(CDisplayInfoMgr::getInstance(), &CDisplayInfoMgr::send2CompileInfoWindow, this,
                [this](CDisplayInfo& info) {
                    if (CError* e = info.getCError())
                        list.append({e->GetErrorIndex(), e->GetErrorContent(), e->GetElementPosition().GetValue1()});
                });
    }
    struct Error {
        int index;
        QString text;
        int tab;
    };
    QList<Error> list;
    QStringList texts(int index) const
    {
        QStringList t;
        for (const Error& e : list)
            if (e.index == index)
                t << e.text;
        return t;
    }
    void clear() { list.clear(); }
};

struct ModbusStation : ModuleStation {
    void SetUp() override
    {
        ModuleStation::SetUp();
        target.m_areaI = 6000;
        target.m_areaQ = 6000;
        target.m_areaM = 125072;
        target.m_areaS = 16384;
        target.m_maxByteOffset = 6000;
        CAppGlobalFunc::SetMainControlName(QStringLiteral("NX776C"));
        CAppGlobalFunc::SetAppVersion(4);
        CAppGlobalFunc::SetCpuMode(QStringLiteral("大型PLC系列"));
        CAppGlobalFunc::SetHWFileDir(QString());
        releaseCatalog();
        hw->HWInitializeMemoryList();
        b.task(QStringLiteral("MainTask"), 0, 10000, {});
        ui = std::make_unique<ScriptedUiHost>();
    }
    void TearDown() override
    {
        ui.reset();
        ModuleStation::TearDown();
        // The device library's model belongs to whoever shows it.
        if (CHWLibTreeFileParser::instance)
            delete CHWLibTreeFileParser::instance->GetFileData();
        CHWLibTreeFileParser::ReleaseInstance();
        CAppGlobalFunc::SetCpuMode(QString());
        releaseCatalog();
    }
    static void releaseCatalog()
    {
        QHWCatalogContainer::ReleaseInstance();
        CDiagnoseCfg::ReleaseInstance();
        CStringTableSys::ReleaseInstance();
        CPortCfg::ReleaseInstance();
        QHwCommonCFG::ReleaseInstance();
        QHwDeviceInfos::ReleaseInstance();
    }
    // Writes a catalog file of the copy (path below Target/HardWare).
    void writeCatalogFile(const QString& path, const QByteArray& text)
    {
        const QString file = install.filePath(QStringLiteral("Target/HardWare/") + path);
        QDir().mkpath(QFileInfo(file).path());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();
        releaseCatalog();
    }

    // The NX776C with its ports (COM1, COM2, Ethernet) as the root.
    CModule* controller(const char* cls = "CNX776C")
    {
        if (root)
            return root;
        QString name;
        const uint id = hw->dataContainer()->addAModule(name, 0);
        root = qobject_cast<CModule*>(hw->getObjectByID(id));
        if (!root) {
            root = qobject_cast<CModule*>(HWCreateObject(cls, nullptr));
            enter(root);
            root->AllocInOutMem();
        }
        return root;
    }
    // A node of the class added below a parent by the data container.
    CUnknown* add(const QString& className, CUnknown* parent)
    {
        QString name = className;
        const uint id = hw->dataContainer()->addAModule(name, parent->ObjectID());
        return id ? hw->getObjectByID(id) : nullptr;
    }
    CModbusTCP_Master* tcpMaster(CUnknown* port = nullptr)
    {
        if (!port)
            port = childOfClass(controller(), "CEthernet");
        auto* master = qobject_cast<CModbusTCP_Master*>(add(QStringLiteral("CModbusTCP_Master"), port));
        if (master)
            master->setIECTaskName(QStringLiteral("MainTask"));
        return master;
    }
    CModbusRTU_Master* rtuMaster(const char* portClass = "CCOM1")
    {
        CUnknown* port = childOfClass(controller(), portClass);
        auto* master = port ? qobject_cast<CModbusRTU_Master*>(add(QStringLiteral("CModbusRTU_Master"), port)) : nullptr;
        if (master)
            master->setIECTaskName(QStringLiteral("MainTask"));
        return master;
    }
    template <class T = CModbusSlave_TCP>
    T* device(CProcotol* master, const QString& address)
    {
        master->setCurDeviceAddress(address);
        return qobject_cast<T*>(add(QLatin1String(T::staticMetaObject.className()), master));
    }
    // A coupler NX791C (its two Ethernet ports made) below the controller.
    CNX791C* coupler()
    {
        auto* c = qobject_cast<CNX791C*>(HWCreateObject("CNX791C", controller()));
        enter(c);
        c->AllocInOutMem();
        c->setModuleAddress(QStringLiteral("3"));
        return c;
    }
    // The device's table as its page makes it.
    std::unique_ptr<CSlaveConfigWidget> table(CModbusSlave_TCP* d)
    {
        return std::make_unique<CSlaveConfigWidget>(d->catalogDescription(), &d->orders(), d, nullptr);
    }
    QByteArray streamOf(CUnknown* node)
    {
        QByteArray data;
        QDataStream s(&data, QIODevice::WriteOnly);
        vp::prepareStream(s);
        node->save(s);
        return data;
    }
    static QByteArray normalRecord(CUnknown* node)
    {
        node->SetConfigDataLen(0);
        if (node->CreateDownLoadData(1, true) != 0)
            return QByteArray();
        if (auto* module = qobject_cast<CModule*>(node))
            return module->keptDownloadBytes();
        if (auto* protocol = qobject_cast<CProcotol*>(node))
            return protocol->keptDownloadBytes();
        return QByteArray();
    }
    QByteArray compareRecord(CUnknown* node)
    {
        if (node->CreateDownLoadData(1, false) != 0)
            return QByteArray();
        const tagHWDevInfo* info = hw->currentDevInfos().value(node->ObjectID(), nullptr);
        return info ? info->data : QByteArray();
    }
    QStringList pointNames() const { return hw->GetPhyVars()->keys(); }

    CModule* root = nullptr;
    ModbusErrors errors;
    std::unique_ptr<ScriptedUiHost> ui;
};

// One diagnosis item per command (name %1, comment %1), as the edge case of
// the record's layout has it; `extra` adds more items.
inline QByteArray diagnoseCfg(int base, const QByteArray& items, int size = 1)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DiagnoseCfg>\n"
           "  <Module key=\"ModbusSlave_TCP\" name=\"ModbusSlave_TCP\" version=\"1.0\" area=\"5\" size=\"" +
           QByteArray::number(size) + "\" base=\"" + QByteArray::number(base) +
           "\" end=\"16384\" partner=\"0\">\n" + items + "  </Module>\n</DiagnoseCfg>\n";
}

const QByteArray kStatus = "    <Var name=\"STAT_%1\" type=\"BYTE\" comment=\"命令%1\" init=\"0\" bits=\"8\"/>\n";

// The station with the options the views read (colours of forced and debug
// values) and a device with two commands.
struct ModbusViewStation : ModbusStation {
    void SetUp() override
    {
        ModbusStation::SetUp();
        options = new COptionsInfo;
        options->InitOptionsValue();
        CGlobalFunc::SetOptionsInfo(options);
    }
    void TearDown() override
    {
        CGlobalFunc::SetOptionsInfo(nullptr);
        ModbusStation::TearDown();
    }
    // A device of node id 5 with two read commands, its diagnosis made.
    CModbusSlave_TCP* deviceFive()
    {
        CUnknown::SetGlobalID(4);
        auto* d = qobject_cast<CModbusSlave_TCP*>(HWCreateObject("CModbusSlave_TCP", nullptr));
        d->setParent(tcpMaster());
        enter(d);
        d->AllocInOutMem();
        auto t = table(d);
        addCommand(*t, d, {3, 0, 2});
        addCommand(*t, d, {1, 0, 9});
        d->CreateDiagnoseInfor();
        return d;
    }
    COptionsInfo* options = nullptr;
};

}  // namespace vp::test
