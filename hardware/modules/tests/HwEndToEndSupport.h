#pragma once
// What the hardware end-to-end suites share: a project compiled for the
// simulator (StOnline) whose station gets a hardware container over the
// source tree's sample catalog, the target's areas set by the suite, the
// controller made as a new project makes it, and the CommConf image, the
// boot file's I/O section and the project stream of the hardware.

// The compile fixture first: it names the code writer's emit before Qt does.
#include "StOnlineFixture.h"
#include "ModuleTestSupport.h"

#include <core/CUnknown.h>
#include <core/QHWContainer.h>
#include <core/QHWDataContainer.h>
#include <hwcatalog/CHWLibTreeFileParser.h>
#include <hwcatalog/CPortCfg.h>
#include <hwcatalog/CProtocolInfo.h>
#include <hwcatalog/QHWCatalogContainer.h>
#include <hwcatalog/QHwCommonCFG.h>
#include <hwcatalog/QHwDeviceInfos.h>
#include <online/SimulatorLauncher.h>
#include <plcvm/isa/BootFile.h>
#include <projdata/CDiagnoseCfg.h>
#include <projdata/CTrgCfgInfo.h>
#include <testsupport/ScriptedUiHost.h>

#include <QDataStream>
#include <QStandardItemModel>

#include <memory>

namespace vp::test {

class HwEndToEnd : public sttest::StOnline {
protected:
    void SetUp() override
    {
        sttest::StOnline::SetUp();
        if (HasFatalFailure())
            return;
        CAppGlobalFunc::SetHWFileDir(QStringLiteral(VP_SOURCE_DIR "/hwcatalog/deploy/"));
        previousAppVersion = CAppGlobalFunc::GetAppVersion();
        previousCpuMode = CAppGlobalFunc::GetCpuMode();
        prepareCatalog();
        releaseCatalog();
        previousTarget = CAppGlobalFunc::GetTrgCfgInfo();
        if (previousTarget)
            target = *previousTarget;
        prepareTarget(target);
        CAppGlobalFunc::SetTrgCfgInfo(&target);
        // Boxes go to the scripted host.
        ui = std::make_unique<ScriptedUiHost>();
        plug();
    }
    void TearDown() override
    {
        unplug();
        ui.reset();
        CAppGlobalFunc::SetTrgCfgInfo(previousTarget);
        CAppGlobalFunc::SetMainControlName(QString());
        CAppGlobalFunc::SetCpuMode(previousCpuMode);
        CAppGlobalFunc::SetAppVersion(previousAppVersion);
        releaseCatalog();
        sttest::StOnline::TearDown();
    }
    // The suite's application version and controller series (none here).
    virtual void prepareCatalog() {}
    // The controller's areas: I, Q and S of 1024 bytes, M at least that.
    virtual void prepareTarget(CTrgCfgInfo& t)
    {
        t.m_areaI = 1024;
        t.m_areaQ = 1024;
        t.m_areaS = 1024;
        t.m_areaM = qMax<quint32>(t.m_areaM, 1024);
    }
    static void releaseCatalog()
    {
        QHWCatalogContainer::ReleaseInstance();
        CDiagnoseCfg::ReleaseInstance();
        QHwDeviceInfos::ReleaseInstance();
        CPortCfg::ReleaseInstance();
        CProtocolInfo::ReleaseInstance();
        QHwCommonCFG::ReleaseInstance();
        if (CHWLibTreeFileParser::instance)
            delete CHWLibTreeFileParser::instance->GetFileData();
        CHWLibTreeFileParser::ReleaseInstance();
    }
    void plug()
    {
        CUnknown::SetGlobalID(0);
        hw = new QHWContainer(st());
        st()->SetBaseDpContainer(hw);
        hw->HWInitializeMemoryList();
    }
    void unplug()
    {
        st()->SetBaseDpContainer(nullptr);
        delete hw;
        hw = nullptr;
    }
    CUnknown* addController(const QString& model) { return addRootController(hw, model); }
    // Adds a node by class name below a parent through the data container.
    CUnknown* add(const QString& className, CUnknown* parent)
    {
        QString name = className;
        const uint id = hw->dataContainer()->addAModule(name, parent->ObjectID());
        EXPECT_NE(id, 0u) << className.toStdString();
        return hw->getObjectByID(id);
    }
    QByteArray image()
    {
        uint length = 0;
        std::unique_ptr<char[]> data(hw->HWGetDownloadData(length));
        return data ? QByteArray(data.get(), int(length)) : QByteArray();
    }
    QByteArray bootIoConfig()
    {
        plc::isa::BootFile boot;
        const QByteArray file = cpl.LastBootFile();
        std::string why;
        EXPECT_TRUE(plc::isa::readBootFile(reinterpret_cast<const uint8_t*>(file.constData()), size_t(file.size()),
                                           boot, &why))
            << why;
        return QByteArray(reinterpret_cast<const char*>(boot.ioConfig.data()), int(boot.ioConfig.size()));
    }
    QByteArray saved()
    {
        QByteArray bytes;
        QDataStream s(&bytes, QIODevice::WriteOnly);
        hw->save(s);
        return bytes;
    }
    QByteArray treeBytes() { return rootStream(hw); }
    // Closes the hardware and opens it again from the stream.
    bool reopen(const QByteArray& bytes)
    {
        unplug();
        plug();
        QDataStream s(bytes);
        return hw->load(s);
    }
    // The memory download to a simulator of its own, as the workbench starts
    // one (vp::online::PrivateSimulator): accepted, online with the compiled
    // program, and the simulator took the I/O configuration along.
    void downloadToPrivateSimulator()
    {
        vp::online::PrivateSimulator own;
        ASSERT_TRUE(own.start(QStringLiteral(SOFTPLCHOST_PATH))) << own.error().toStdString();
        st()->SimulationPort() = own.port();
        st()->CommDefaults().address = 0x7F000001;
        st()->CommDefaults().port = quint16(own.port());
        c->SetSimulatorConnecting(true);
        ASSERT_TRUE(c->ConnectSimulator(3000)) << own.log().toStdString();
        c->SetSimulationTarget(true);
        ASSERT_TRUE(c->DownloadProjectToMemory()) << own.log().toStdString();
        ASSERT_EQ(c->GoOnline(), 1);
        EXPECT_FALSE(c->IsProgramChanged());
        EXPECT_TRUE(linktest::waitFor([&] { return own.log().contains("SRV: Download IO Config"); }))
            << own.log().toStdString();
        c->GoOffline();
        useSimulatorPort();
    }
    static QByteArray commConf(const QByteArray& records)
    {
        return LE().raw(QByteArray("CommConf", 9)).u8('I').u32(quint32(records.size() + 18)).u32(100).raw(records).b;
    }

    QHWContainer* hw = nullptr;
    CTrgCfgInfo target;
    CTrgCfgInfo* previousTarget = nullptr;
    quint8 previousAppVersion = 0;
    QString previousCpuMode;
    std::unique_ptr<ScriptedUiHost> ui;
};

}  // namespace vp::test
