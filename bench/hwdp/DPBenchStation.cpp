/*
 * Builds one fixture: it sets the process-wide target and catalog settings, creates a hardware
 * tree in a container and hands out raw pointers into it. makeStation must come first; the
 * accessors and compileMaster work on its result, and their pointers are good only while the
 * shared_ptr lives. The settings are global, so a second station would overwrite them and
 * destroying either one resets them for both.
 */
#include "DPBenchStation.h"

#include <core/HWFactory.h>
#include <core/QHWContainer.h>
#include <core/QHWDataContainer.h>
#include <core/QHWFrameContainer.h>
#include <modules/DPModuleOption.h>
#include <modules/DPSubModule.h>
#include <ports/DPMaster.h>

#include <hwcatalog/CGsd.h>
#include <hwcatalog/QHWCatalogContainer.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>
#include <projdata/CTrgCfgInfo.h>
#include <testsupport/InstallFixture.h>
#include <testsupport/ProjectBuilder.h>

namespace dpbench {

struct Station {
    vp::test::InstallFixture install;
    vp::test::ProjectBuilder builder;
    CTrgCfgInfo target;
    QHWContainer* hw = nullptr;
    CDP_Master* master = nullptr;
    CMoudelOption* bits = nullptr;
    // The body runs before the members are destroyed, so builder and target still exist while hw
    // is deleted. The project's pointer to hw and the global pointer to target are cleared so that
    // neither outlives its object.
    ~Station()
    {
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

}  // namespace

std::shared_ptr<Station> makeStation()
{
    auto s = std::make_shared<Station>();
    s->install.addSampleCatalog();
    CAppGlobalFunc::SetHWFileDir(QString());
    QHWCatalogContainer::ReleaseInstance();
    s->builder.task(QStringLiteral("T1"), 0, 10000, {});
    s->target.m_areaI = 4096;
    s->target.m_areaQ = 4096;
    s->target.m_areaS = 16384;
    s->target.m_maxByteOffset = 4096;
    CAppGlobalFunc::SetTrgCfgInfo(&s->target);
    CAppGlobalFunc::SetMainControlName(QStringLiteral("NX776"));
    s->hw = new QHWContainer(s->builder.station());
    s->builder.station()->SetBaseDpContainer(s->hw);
    s->hw->HWInitializeMemoryList();

    auto* root = qobject_cast<CUnknown*>(HWCreateObject("CNX776", nullptr));
    enter(s->hw, root);
    root->AllocInOutMem();
    CUnknown* com = nullptr;
    // The class name is compared exactly, so a subclass does not match; with several matches the
    // last one wins.
    for (CUnknown* child : root->ChildObjects())
        if (qstrcmp(child->metaObject()->className(), "CCOM") == 0)
            com = child;
    s->master = new CDP_Master(com);
    enter(s->hw, s->master);
    s->master->AllocInOutMem();
    s->master->setIECTaskName(QStringLiteral("T1"));
    for (int i = 0; i < kSlaves; ++i) {
        auto* slave = qobject_cast<CUnknown*>(HWCreateObject("CNX965", s->master));
        // Addresses run from 2 for i = 0 to 125 for i = 123, so no two slaves share one.
        slave->setModuleAddress(QString::number(2 + i));
        enter(s->hw, slave);
        slave->AllocInOutMem();
    }

    // The bit module stands alone (not under the master, which has all its
    // slaves): 64 slots "DI 16 BIT" of 2 input bytes each.
    s->bits = new CNX784_Master(root);
    enter(s->hw, s->bits);
    s->bits->AllocInOutMem();
    const tagDP_DEVICE_PARAM* gsd = s->bits->gsdData();
    const tagDP_MODULE_CFG* list = s->bits->gsdModuleList();
    int index = -1;
    // Without device data or a module of this name, index stays -1 and the loop below adds
    // nothing.
    for (int m = 0; gsd && m < gsd->ModuleNum; ++m)
        if (QString::fromLatin1(gsd->Modules[m].Name) == QLatin1String("DI 16 BIT"))
            index = m;
    for (int i = 0; index >= 0 && list && i < kBitSubModules; ++i) {
        auto* sub = new QDPModule;
        sub->setName(QStringLiteral("DI 16 BIT"));
        sub->initFromModuleEntry(index, list);
        sub->m_iModuleIndex = index;
        sub->m_iId = 100 + i;
        s->bits->adjustNewSubModule(sub);
        s->bits->subModules().append(sub);
    }
    s->bits->releaseIOMemory();
    // Runs after the loop has appended the sub-modules: 64 × 16 bits and 2 further channels make
    // the 1,026 that the smoke test expects.
    s->bits->rebuildChannels();
    s->bits->createChannelTable(nullptr);
    return s;
}

CDP_Master* master(Station& station)
{
    return station.master;
}

CMoudelOption* bitModule(Station& station)
{
    return station.bits;
}

QHWContainer* container(Station& station)
{
    return station.hw;
}

int compileMaster(Station& station)
{
    // As the project compile starts: no device information, no channel
    // names of an earlier compile.
    qDeleteAll(station.hw->currentDevInfos());
    // qDeleteAll frees the objects but leaves their pointers in the list, so the list must be
    // emptied before the compile.
    station.hw->currentDevInfos().clear();
    station.hw->dataContainer()->compileNames().clear();
    return station.master->compile(1);
}

}  // namespace dpbench
