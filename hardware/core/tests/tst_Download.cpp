// The change flags of the incremental download against what was really
// downloaded: a station of the test family compiled by the project compile
// for the simulator and downloaded to the real SoftPlcHost on 127.0.0.1 by
// the online container, as the simulation command does it. What a download
// records is the state the next compile compares against.

// The compile fixture first: it names the code writer's emit before Qt does.
#include "StOnlineFixture.h"

#include <testsupport/HwTestNodes.h>

#include <core/QHWContainer.h>
#include <core/QHWDataContainer.h>
#include <core/QHWFrameContainer.h>

#include <projdata/CTrgCfgInfo.h>

#include <QList>
#include <QMap>

using namespace vp::test;

namespace {

const sttest::Project kProject{"VAR_GLOBAL C : DINT; END_VAR", {{"PROGRAM MAIN", "C := C + 1;"}}};

// A controller, a port, a bus with the task T1 and one I/O module below it.
class HardwareDownload : public sttest::StOnline {
protected:
    void SetUp() override
    {
        sttest::StOnline::SetUp();
        if (HasFatalFailure())
            return;
        registerTestNodes();
        previousTarget = CAppGlobalFunc::GetTrgCfgInfo();
        if (previousTarget)
            target = *previousTarget;
        target.m_areaI = 64;
        target.m_areaQ = 64;
        target.m_areaS = 64;
        target.m_areaM = qMax<quint32>(target.m_areaM, 1024);
        CAppGlobalFunc::SetTrgCfgInfo(&target);
        hw = new QHWContainer(st());
        st()->SetBaseDpContainer(hw);
        cpu = new CTstCpu;
        cpu->SetObjectID(1);
        port = new CTstPort(cpu);
        bus = new CTstBus(port);
        bus->setIECTaskName(QStringLiteral("T1"));
        io = new CTstIo(bus);
        for (CUnknown* n : QList<CUnknown*>{cpu, port, bus, io})
            enter(n);
        ASSERT_NO_FATAL_FAILURE(define(kProject));
    }
    void TearDown() override
    {
        st()->SetBaseDpContainer(nullptr);
        delete hw;
        CAppGlobalFunc::SetTrgCfgInfo(previousTarget);
        sttest::StOnline::TearDown();
    }
    void enter(CUnknown* n)
    {
        n->setFrameContainer(hw->frameContainer());
        hw->dataContainer()->addAModule(n->ObjectID(), n);
    }
    // The simulation command's download: connected, downloaded, online;
    // then offline again, ready for the next change.
    void download()
    {
        ASSERT_NO_FATAL_FAILURE(simulate([&] { return c->DownloadProject(); }));
        c->GoOffline();
    }

    CTrgCfgInfo target;
    CTrgCfgInfo* previousTarget = nullptr;
    QHWContainer* hw = nullptr;
    CTstCpu* cpu = nullptr;
    CTstPort* port = nullptr;
    CTstBus* bus = nullptr;
    CTstIo* io = nullptr;
};

}  // namespace

TEST_F(HardwareDownload, ChangeFlagsOfTheIncrementalDownload)
{
    // Compiled before any download: everything is new.
    ASSERT_TRUE(compile()) << errors.join('\n').toStdString();
    for (CUnknown* n : QList<CUnknown*>{cpu, port, bus, io}) {
        EXPECT_EQ(n->ChgFlgAddDnLoad(), 1) << n->DisplayName().toStdString();
        EXPECT_EQ(n->ChgFlgSelf(), 1);
    }
    // The controller's record carries the bus (the port stands aside).
    EXPECT_EQ(cpu->getArrangedChgFlgMap(), (QMap<uint, uchar>{{bus->ObjectID(), 1}}));

    // Downloaded: an unchanged compile gives 0 everywhere.
    ASSERT_NO_FATAL_FAILURE(download());
    ASSERT_TRUE(compile()) << errors.join('\n').toStdString();
    for (CUnknown* n : QList<CUnknown*>{cpu, port, bus, io}) {
        EXPECT_EQ(n->ChgFlgAddDnLoad(), 0) << n->DisplayName().toStdString();
        EXPECT_EQ(n->ChgFlgSelf(), 0);
    }
    EXPECT_EQ(cpu->getArrangedChgFlgMap(), (QMap<uint, uchar>{{bus->ObjectID(), 0}}));
    EXPECT_FALSE(cpu->hasAnyFlagSet());

    // A new module: its flags 1, its parent changed below only.
    auto* io2 = new CTstIo(bus);
    io2->setModuleAddress(QStringLiteral("1"));
    enter(io2);
    ASSERT_TRUE(compile()) << errors.join('\n').toStdString();
    EXPECT_EQ(io2->ChgFlgAddDnLoad(), 1);
    EXPECT_EQ(io2->ChgFlgSelf(), 1);
    EXPECT_EQ(io->ChgFlgAddDnLoad(), 0);
    EXPECT_EQ(bus->ChgFlgAddDnLoad(), 2);
    EXPECT_EQ(bus->getArrangedChgFlgMap().value(io2->ObjectID()), 1);
    EXPECT_EQ(port->ChgFlgAddDnLoad(), 2);
    EXPECT_EQ(cpu->getArrangedChgFlgMap().value(bus->ObjectID()), 2);
    EXPECT_TRUE(cpu->hasAnyFlagSet());

    // Downloaded again; then the bus's parameter changes.
    ASSERT_NO_FATAL_FAILURE(download());
    bus->setIECTaskName(QStringLiteral("Task2"));
    ASSERT_TRUE(compile()) << errors.join('\n').toStdString();
    EXPECT_EQ(bus->ChgFlgSelf(), 2);
    EXPECT_EQ(bus->ChgFlgAddDnLoad(), 2);
    EXPECT_EQ(port->ChgFlgSelf(), 0);  // a port has no record of its own
    EXPECT_EQ(cpu->getArrangedChgFlgMap(), (QMap<uint, uchar>{{bus->ObjectID(), 2}}));
    // The controller's own record did not change, only below it.
    EXPECT_EQ(cpu->ChgFlgSelf(), 0);
    EXPECT_EQ(cpu->ChgFlgAddDnLoad(), 2);

    // A module deleted since the download: removed (3) in its parent's map.
    ASSERT_NO_FATAL_FAILURE(download());
    const uint gone = io2->ObjectID();
    hw->removeObject(gone);
    ASSERT_TRUE(compile()) << errors.join('\n').toStdString();
    EXPECT_EQ(bus->getChgFlgMap().value(gone, 9), 3);
    EXPECT_EQ(bus->ChgFlgAddDnLoad(), 2);
    EXPECT_EQ(bus->ChgFlgSelf(), 2);  // its record counts one child less
    EXPECT_EQ(cpu->getArrangedChgFlgMap().value(bus->ObjectID()), 2);
}

// The compile of a node's own view is a full one: after an unchanged
// incremental compile every node it compiles is new again.
TEST_F(HardwareDownload, TheViewsCompileIsAFullOne)
{
    ASSERT_TRUE(compile()) << errors.join('\n').toStdString();
    ASSERT_NO_FATAL_FAILURE(download());
    ASSERT_TRUE(compile()) << errors.join('\n').toStdString();
    ASSERT_EQ(bus->ChgFlgAddDnLoad(), 0);
    bus->onCompile();
    for (CUnknown* n : QList<CUnknown*>{bus, io}) {
        EXPECT_EQ(n->ChgFlgAddDnLoad(), 1) << n->DisplayName().toStdString();
        EXPECT_EQ(n->ChgFlgSelf(), 1) << n->DisplayName().toStdString();
    }
    EXPECT_EQ(bus->getArrangedChgFlgMap(), (QMap<uint, uchar>{{io->ObjectID(), 1}}));
    EXPECT_EQ(cpu->ChgFlgAddDnLoad(), 0);  // above the node nothing is compiled
}
