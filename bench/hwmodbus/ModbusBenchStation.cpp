/*
 * Builds a fixture with two parts in one container: a master whose devices are filled with
 * commands and compiled, and a separate device whose command table stays open for deleting and
 * appending. makeStation sets process-wide target and catalog settings before it creates nodes,
 * and the Station's destructor resets them, so two stations at once would disturb each other.
 * Calls of deleteFirst and addBack belong in pairs, which keeps the table at 125 commands.
 */
#include "ModbusBenchStation.h"

#include "ModbusCommands.h"

#include <core/HWFactory.h>
#include <core/QHWContainer.h>
#include <core/QHWDataContainer.h>
#include <core/QHWFrameContainer.h>
#include <modules/ModbusSlave.h>
#include <ports/ModbusCommandTable.h>
#include <ports/ModbusMaster.h>

#include <hwcatalog/QHWCatalogContainer.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>
#include <projdata/CTrgCfgInfo.h>
#include <testsupport/InstallFixture.h>
#include <testsupport/ProjectBuilder.h>

#include <QStandardItemModel>

namespace mbbench {

struct Station {
    vp::test::InstallFixture install;
    vp::test::ProjectBuilder builder;
    CTrgCfgInfo target;
    QHWContainer* hw = nullptr;
    CModbusTCP_Master* master = nullptr;
    CModbusSlave_TCP* tableDevice = nullptr;
    std::unique_ptr<CSlaveConfigWidget> table;
    ~Station()
    {
        // The table was given the device and the address of its order list, so it goes first,
        // while the container still exists.
        table.reset();
        builder.station()->SetBaseDpContainer(nullptr);
        delete hw;
        CAppGlobalFunc::SetTrgCfgInfo(nullptr);
        QHWCatalogContainer::ReleaseInstance();
    }
};

namespace {

void enter(QHWContainer* hw, CUnknown* node)
{
    node->setFrameContainer(hw->frameContainer());
    hw->dataContainer()->addAModule(node->ObjectID(), node);
}

// n sets the last octet to 10 + n: the master's devices 0 to 7 get 10 to 17, and the table's
// device, made with n = 8, gets 18. The parameter map and the module address hold the same value,
// so a change must touch both.
CModbusSlave_TCP* makeDevice(Station& s, CUnknown* parent, int n)
{
    auto* d = qobject_cast<CModbusSlave_TCP*>(HWCreateObject("CModbusSlave_TCP", parent));
    enter(s.hw, d);
    d->AllocInOutMem();
    d->getModuleParmeter()[QStringLiteral("10081")] = QStringLiteral("192.168.1.%1").arg(10 + n);
    d->setModuleAddress(QStringLiteral("192.168.1.%1").arg(10 + n));
    return d;
}

}  // namespace

std::shared_ptr<Station> makeStation()
{
    auto s = std::make_shared<Station>();
    s->install.addSampleCatalog();
    CAppGlobalFunc::SetHWFileDir(QString());
    QHWCatalogContainer::ReleaseInstance();
    s->builder.task(QStringLiteral("T1"), 0, 10000, {});
    s->target.m_areaI = 65536;
    s->target.m_areaQ = 6000;
    s->target.m_areaS = 16384;
    s->target.m_maxByteOffset = 65536;
    CAppGlobalFunc::SetTrgCfgInfo(&s->target);
    CAppGlobalFunc::SetMainControlName(QStringLiteral("NX776C"));
    s->hw = new QHWContainer(s->builder.station());
    s->builder.station()->SetBaseDpContainer(s->hw);
    s->hw->HWInitializeMemoryList();

    auto* root = qobject_cast<CUnknown*>(HWCreateObject("CNX776C", nullptr));
    enter(s->hw, root);
    root->AllocInOutMem();
    CUnknown* eth = nullptr;
    for (CUnknown* child : root->ChildObjects())
        if (qstrcmp(child->metaObject()->className(), "CEthernet") == 0)
            eth = child;
    s->master = qobject_cast<CModbusTCP_Master*>(HWCreateObject("CModbusTCP_Master", eth));
    enter(s->hw, s->master);
    s->master->setIECTaskName(QStringLiteral("T1"));
    const vp::test::CommandSpec spec{3, 0, kChannels};
    for (int i = 0; i < kDevices; ++i) {
        CModbusSlave_TCP* d = makeDevice(*s, s->master, i);
        // This table serves only to add the commands; it is destroyed at the end of each round,
        // while the commands stay in the device's orders.
        CSlaveConfigWidget t(d->catalogDescription(), &d->orders(), d, nullptr);
        for (int k = 0; k < kCommands; ++k)
            vp::test::addCommand(t, d, spec);
        d->CreateDiagnoseInfor();
    }
    // The table's device stands beside the master (not compiled with it).
    s->tableDevice = makeDevice(*s, root, kDevices);
    s->table = std::make_unique<CSlaveConfigWidget>(s->tableDevice->catalogDescription(), &s->tableDevice->orders(),
                                                    s->tableDevice, nullptr);
    for (int k = 0; k < kCommands; ++k)
        vp::test::addCommand(*s->table, s->tableDevice, spec);
    return s;
}

CModbusTCP_Master* master(Station& station)
{
    return station.master;
}

QHWContainer* container(Station& station)
{
    return station.hw;
}

CModbusSlave_TCP* tableDevice(Station& station)
{
    return station.tableDevice;
}

CSlaveConfigWidget* table(Station& station)
{
    return station.table.get();
}

int compileMaster(Station& station)
{
    qDeleteAll(station.hw->currentDevInfos());
    station.hw->currentDevInfos().clear();
    // The same channels are checked on each run, so names kept from the previous one must go
    // first; the smoke test compiles twice and expects 0 both times.
    station.hw->dataContainer()->compileNames().clear();
    return station.master->compile(1);
}

void deleteFirst(Station& station)
{
    // The deletion acts on the current row, so row 0 is selected first. The table must not be
    // empty, since index(0, 0) would then be invalid.
    station.table->setCurrentIndex(station.table->tableModel()->index(0, 0));
    station.table->deleteCurrentOrder();
}

void addBack(Station& station)
{
    // The command goes to the end, not back to the front, with the same values as in makeStation,
    // so the next deletion again has 1,240 channels behind it.
    vp::test::addCommand(*station.table, station.tableDevice, {3, 0, kChannels});
}

}  // namespace mbbench
