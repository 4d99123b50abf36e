// A Profibus-DP network end to end: an NX776 with a DP master on its port
// "COM", an NX965, a modular NX709 of two slots and another maker's slave
// placed by the add road; the CommConf image equals the records written
// here from their layouts, stands in the compiled boot file, and comes back
// the same from the project stream. Online on the simulator: a program sets
// an NX965 output and the module's page "通道" shows it.
#include "HwEndToEndSupport.h"

#include <core/Channels.h>
#include <core/CUnknown.h>
#include <core/QHWContainer.h>
#include <core/QHWDataContainer.h>
#include <hwcatalog/CHWLibTreeFileParser.h>
#include <hwcatalog/HWCatalogFunc.h>
#include <hwcatalog/QHWCatalogContainer.h>
#include <hwcatalog/QHwDeviceInfos.h>
#include <modules/DPModels.h>
#include <modules/DPModuleOption.h>
#include <modules/DPSubModule.h>
#include <plcvm/isa/BootFile.h>
#include <ports/DPMaster.h>
#include <ports/SerialPorts.h>
#include <projdata/CDiagnoseCfg.h>
#include <projdata/CPhysicalPointDB.h>
#include <projdata/CTrgCfgInfo.h>
#include <projdata/DiagnoseRecords.h>
#include <testsupport/HwTestWorkbench.h>
#include <testsupport/Screenshot.h>
#include <testsupport/ScriptedUiHost.h>

#include <QDataStream>
#include <QTabWidget>
#include <QTreeView>

#include <memory>

using vp::test::childOf;
using vp::test::LE;

namespace {

struct BE {
    QByteArray b;
    BE& u8(quint8 v) { b.append(char(v)); return *this; }
    BE& u16(quint16 v) { char x[2]; qToBigEndian(v, x); b.append(x, 2); return *this; }
    BE& u32(quint32 v) { char x[4]; qToBigEndian(v, x); b.append(x, 4); return *this; }
    BE& raw(const QByteArray& v) { b.append(v); return *this; }
    BE& zeros(int n) { b.append(QByteArray(n, '\0')); return *this; }
};

// A DP slave's record as its layout gives it: the header, no items, the
// slave parameter set, no change entries, the trailer.
struct SlaveFacts {
    quint16 ident;
    QByteArray user;
    QByteArray config;
    quint8 flags;
    quint8 maxDiag;
    quint8 group;
};

QByteArray slaveRecord(CDPModule* m, const SlaveFacts& f)
{
    const int n = f.user.size(), c = f.config.size();
    const quint8 address = quint8(m->getModuleAddress().toUInt());
    BE data;
    data.u32(0).u32(f.ident).u8(address).u16(quint16(16 + 9 + n + 2 + c + 2)).u8(f.flags).u8(0).u8(f.maxDiag).zeros(6)
        .u8(0).zeros(4).u16(quint16(9 + n)).u8(0x88).u8(1).u8(100).u8(22).u16(f.ident).u8(f.group).raw(f.user)
        .u16(quint16(2 + c)).raw(f.config).u16(2).zeros(16);
    const quint32 length = quint32(47 + 2 + 4 + data.b.size() + 4 + 4);
    const DIAGNOSEMODULE* diag = m->getDiagnose();
    BE r;
    r.u8('M').u32(length).u8('M').u32(m->ObjectID()).u16(0).u16(2).u16(0).u8(0).u32(address).u8(0).u32(0)
        .u32(m->inputDataBits()).u32(0).u32(m->outputDataBits()).u8(diag ? diag->m_byArea : 5)
        .u32(m->GetDiagBitOffset()).u32(m->GetDiagBitSize());
    r.u16(0).u32(quint32(data.b.size())).raw(data.b).u32(0).u16(0).u16(0);
    return r.b;
}

class DPEndToEnd : public vp::test::HwEndToEnd {
protected:
    void prepareCatalog() override
    {
        CAppGlobalFunc::SetAppVersion(4);
        CAppGlobalFunc::SetCpuMode(QStringLiteral("大型PLC系列"));
    }
    void prepareTarget(CTrgCfgInfo& t) override
    {
        HwEndToEnd::prepareTarget(t);
        t.m_areaS = 4096;
    }
    // The NX776 with its DP master on "COM" bound to the task T1.
    CDP_Master* network()
    {
        CAppGlobalFunc::SetMainControlName(QStringLiteral("NX776"));
        QString name;
        EXPECT_EQ(hw->dataContainer()->addAModule(name, 0), 1u);
        root = hw->getObjectByID(1);
        auto* com = childOf<CCOM>(root);
        EXPECT_TRUE(com);
        auto* master = qobject_cast<CDP_Master*>(add(QStringLiteral("CDP_Master"), com));
        EXPECT_TRUE(master);
        master->setIECTaskName(QStringLiteral("T1"));
        return master;
    }
    template <class T>
    T* slave(CDP_Master* master, const QString& className, const QString& address)
    {
        master->setCurDeviceAddress(address);
        return qobject_cast<T*>(add(className, master));
    }
    CUnknown* root = nullptr;
};

const sttest::Project kProject{"VAR_GLOBAL C : DINT; END_VAR", {{"PROGRAM MAIN", "C := C + 1;"}}};

}  // namespace

TEST_F(DPEndToEnd, AMasterWithThreeSlavesDownToTheImage)
{
    ASSERT_NO_FATAL_FAILURE(define(kProject));
    CDP_Master* master = network();
    ASSERT_TRUE(master);
    auto* io = slave<CNX965>(master, QStringLiteral("CNX965"), QStringLiteral("2"));
    auto* modular = slave<CNX709>(master, QStringLiteral("CNX709"), QStringLiteral("3"));
    auto* other = slave<COtherDpModle>(master, QStringLiteral("CBFDP32"), QStringLiteral("4"));
    ASSERT_TRUE(io && modular && other);
    ASSERT_EQ(modular->subModules().size(), 2);
    // The other maker's slave gets its slot on its I/O page.
    vp::test::TstMainWin win;
    QTabWidget tabs;
    ASSERT_TRUE(other->onOpenModule(&tabs));
    QTreeView* tree = other->optionalTree();
    const QModelIndexList hit = tree->model()->match(tree->model()->index(0, 0), Qt::DisplayRole,
                                                     QStringLiteral("16 DI"), 1, Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_FALSE(hit.isEmpty());
    tree->setCurrentIndex(hit.first());
    other->onAddSubModule();
    ASSERT_EQ(other->subModules().size(), 1);
    EXPECT_TRUE(other->getDiagnose());

    ASSERT_TRUE(compile()) << errors.join('\n').toStdString();
    // The slaves' records from their layouts.
    const QByteArray ioRec = slaveRecord(io, {0x0964, QByteArray::fromHex("00000001"), QByteArray::fromHex("1231"), 0x80, 16, 0});
    const QByteArray modRec =
        slaveRecord(modular, {0x0709, QByteArray::fromHex("00000001"), QByteArray::fromHex("1160"), 0x80, 16, 0});
    const QByteArray otherRec =
        slaveRecord(other, {0x4B32, QByteArray::fromHex("c00001"), QByteArray::fromHex("11"), 0xA8, 12, 4});
    EXPECT_EQ(io->keptDownloadBytes().toHex(), ioRec.toHex());
    EXPECT_EQ(modular->keptDownloadBytes().toHex(), modRec.toHex());
    EXPECT_EQ(other->keptDownloadBytes().toHex(), otherRec.toHex());
    // The master's: all inputs of its slaves, then all outputs.
    struct Area { quint8 code; quint32 start; quint32 length; };
    const QList<QDPModule*>& a = io->subModules();
    const QList<QDPModule*>& b = modular->subModules();
    const QList<Area> inputs = {{0, a.at(0)->m_uiInputOffset, 3},
                                {0, a.at(1)->m_uiInputOffset, 2},
                                {1, b.at(0)->m_uiInputOffset, 2},
                                {1, other->subModules().at(0)->m_uiInputOffset, 2}};
    const QList<Area> outputs = {{0, a.at(1)->m_uiOutputOffset, 2}, {2, b.at(1)->m_uiOutputOffset, 2}};
    BE entries;
    for (int dir = 1; dir <= 2; ++dir) {
        quint32 running = 0;
        for (const Area& e : dir == 1 ? inputs : outputs) {
            entries.u8(quint8(dir)).u8(e.code).u32(e.start).u32(running).u32(e.length);
            running += e.length;
        }
    }
    const DPBusParams& p = master->busParams();
    BE bus;
    bus.u16(67).u8(1).u8(4).u16(p.tsl).u16(p.minTsdr).u16(p.maxTsdr).u8(p.tqui).u8(p.tset).u32(p.ttr).u8(p.gapFactor)
        .u8(4).u8(p.maxRetryLimit).u8(0).u16(p.minSlaveInterval).u16(p.maxMasterRequestTime).u16(p.busStatusTime)
        .zeros(6).u16(1).zeros(32).u8(0);
    BE data;
    data.u32(0).u8(2).u8(1).u32(14 * 6 + 8).u32(4).u32(2).raw(entries.b).u8(1).raw(bus.b).u8(1).u8(3).zeros(32);
    BE item;
    item.u16(1).u32(10002).u16(1).u8(0).u16(8).u32(3).raw(QByteArray("T1", 3));
    BE changes;
    changes.u32(3);
    for (CUnknown* s : {static_cast<CUnknown*>(io), static_cast<CUnknown*>(modular), static_cast<CUnknown*>(other)})
        changes.u32(s->ObjectID()).u8(1);
    const quint32 own = quint32(47 + item.b.size() + 4 + data.b.size() + changes.b.size() + 4);
    const quint32 subtree = own + quint32(ioRec.size() + modRec.size() + otherRec.size());
    const DIAGNOSEMODULE* diag = master->getDiagnose();
    ASSERT_TRUE(diag);
    BE masterRec;
    masterRec.u8('M').u32(subtree).u8('P').u32(master->ObjectID()).u8(1).u8(0).u16(1).u16(101).u8(0).u32(255).u8(0)
        .u32(0).u32(40 + 16 + 16).u32(0).u32(16 + 16).u8(diag->m_byArea).u32(master->GetDiagBitOffset())
        .u32(master->GetDiagBitSize());
    masterRec.raw(item.b).u32(quint32(data.b.size())).raw(data.b).raw(changes.b).u16(0).u16(3);
    EXPECT_EQ(master->keptDownloadBytes().toHex(), masterRec.b.toHex());

    // The image: the controller's record, then the master and its slaves.
    const QByteArray controller = qobject_cast<CModule*>(root)->keptDownloadBytes();
    ASSERT_FALSE(controller.isEmpty());
    const quint32 total = qFromLittleEndian<quint32>(controller.constData() + 1);
    EXPECT_EQ(total, quint32(controller.size() + masterRec.b.size() + ioRec.size() + modRec.size() + otherRec.size()));
    const QByteArray expected = commConf(controller + masterRec.b + ioRec + modRec + otherRec);
    EXPECT_EQ(image().toHex(), expected.toHex());
    EXPECT_EQ(bootIoConfig().toHex(), expected.toHex());

    // Saved and opened again: the same stream and the same image.
    const QByteArray stream = saved();
    ASSERT_TRUE(reopen(stream));
    EXPECT_EQ(saved(), stream);
    ASSERT_TRUE(compile()) << errors.join('\n').toStdString();
    EXPECT_EQ(image().toHex(), expected.toHex());
    EXPECT_EQ(bootIoConfig().toHex(), expected.toHex());
}

TEST_F(DPEndToEnd, AProgramSetsAnOutputAndThePageShowsIt)
{
    CDP_Master* master = network();
    auto* io = slave<CNX965>(master, QStringLiteral("CNX965"), QStringLiteral("2"));
    ASSERT_TRUE(io);
    QDPChannel* out = io->channelMap().value(41);
    ASSERT_TRUE(out && out->direction == 2);
    const std::string body = QStringLiteral("C := C + 1;\n%1 := TRUE;").arg(out->name).toStdString();
    ASSERT_NO_FATAL_FAILURE(define({"VAR_GLOBAL C : DINT; END_VAR", {{"PROGRAM MAIN", body.c_str()}}}));
    ASSERT_TRUE(compile()) << errors.join('\n').toStdString();
    ASSERT_NO_FATAL_FAILURE(simulateMemoryDownload());
    ASSERT_TRUE(c->RunController());

    // The module's window online: the page "通道" registers its channels.
    vp::test::TstMainWin win;
    win.editAllowed = false;
    ASSERT_TRUE(io->onOpenModule());
    auto* tabs = qobject_cast<QTabWidget*>(io->channelView()->parentWidget()->parentWidget());
    ASSERT_TRUE(tabs);
    tabs->setCurrentIndex(1);
    ASSERT_EQ(io->getActiveTabSheet(), QStringLiteral("通道"));
    io->addChannleVar();
    ASSERT_EQ(io->registeredChannelVars(), 56);
    CPhysicalPointDB* point = hw->GetPhyVars()->value(out->name.toUpper());
    ASSERT_TRUE(point);
    EXPECT_TRUE(sttest::waitFor([&] {
        c->RefreshOnlineValues();
        return point->GetOnlineValue() == QStringLiteral("TRUE");
    })) << point->GetOnlineValue().toStdString() << sim.process.log();
    io->refreshChannleVar();
    QStandardItem* row = io->channelModel()->item(1)->child(16, 4);
    ASSERT_TRUE(row);
    EXPECT_EQ(io->channelModel()->item(1)->child(16, 1)->text(), out->name);
    EXPECT_EQ(row->text(), QStringLiteral("TRUE"));
    vp::test::saveScreenshot(tabs, QStringLiteral("dp_channels_simulator"));
    ASSERT_TRUE(c->StopController());
    c->GoOffline();
}
