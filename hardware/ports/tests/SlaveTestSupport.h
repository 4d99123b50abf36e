#pragma once
// A station for the Modbus slave protocols and the expansion-bus master: a
// copy of the sample catalog, a hardware container and the main
// controller made as a new project makes it (with its fixed ports), the
// target's areas as the test controller's target file gives them.

#include "ModuleTestSupport.h"
#include "PortTestSupport.h"

#include <testsupport/CompileErrors.h>
#include <testsupport/HwTestWorkbench.h>
#include <testsupport/InstallFixture.h>
#include <testsupport/ProjectBuilder.h>
#include <testsupport/ScriptedUiHost.h>

#include <core/CUnknown.h>
#include <core/QHWContainer.h>
#include <core/QHWDataContainer.h>
#include <core/QHWFrameContainer.h>

#include <hwcatalog/QHWCatalogContainer.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>
#include <projdata/CTrgCfgInfo.h>

#include <QDataStream>
#include <QtEndian>

#include <memory>

namespace vp::test {

struct SlaveStation : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(install.addSampleCatalog());
        releaseCatalog();
        QHWCatalogContainer::ReleaseInstance();
        CUnknown::SetGlobalID(0);
        CAppGlobalFunc::SetAppVersion(4);
        CAppGlobalFunc::SetCpuMode(QStringLiteral("小型PLC系列"));
        target.m_areaM = 131072;
        target.m_areaI = 8192;
        target.m_areaQ = 8192;
        target.m_areaS = 16384;
        CAppGlobalFunc::SetTrgCfgInfo(&target);
        hw = new QHWContainer(b.station());
        b.station()->SetBaseDpContainer(hw);
        hw->HWInitializeMemoryList();
        CAppGlobalFunc::SetUiBusy(false);
    }
    void TearDown() override
    {
        b.station()->SetBaseDpContainer(nullptr);
        delete hw;
        CAppGlobalFunc::SetMainControlName(QString());
        CAppGlobalFunc::SetCpuMode(QString());
        CAppGlobalFunc::SetTrgCfgInfo(nullptr);
        CAppGlobalFunc::SetAppVersion(0);
        QHWCatalogContainer::ReleaseInstance();
        releaseCatalog();
    }
    // The controller of that model as the project's root (id 1).
    CUnknown* addController(const QString& model)
    {
        CAppGlobalFunc::SetMainControlName(model);
        QString name;
        const uint id = hw->dataContainer()->addAModule(name, 0);
        EXPECT_EQ(id, 1u);
        return hw->getObjectByID(id);
    }
    // A node of that class made below the parent by the add road.
    template <typename T>
    T* add(const char* className, CUnknown* parent)
    {
        QString name = QString::fromLatin1(className);
        const uint id = hw->dataContainer()->addAModule(name, parent->ObjectID());
        return qobject_cast<T*>(hw->getObjectByID(id));
    }
    template <typename T>
    static T* childOf(CUnknown* node)
    {
        for (CUnknown* child : node->ChildObjects())
            if (auto* t = qobject_cast<T*>(child))
                return t;
        return nullptr;
    }
    // Enters a node made by hand (and its frame container) into the id map.
    void enter(CUnknown* n)
    {
        n->setFrameContainer(hw->frameContainer());
        hw->dataContainer()->addAModule(n->ObjectID(), n);
    }
    int compile()
    {
        uint errors = 0, warnings = 0;
        return hw->HWCompile(1, errors, warnings);
    }
    // The root's own stream: the tree without the container's counter.
    QByteArray treeBytes()
    {
        QByteArray bytes;
        QDataStream s(&bytes, QIODevice::WriteOnly);
        if (CUnknown* root = hw->getObjectByID(1))
            root->save(s);
        return bytes;
    }
    QStringList menuOf(CUnknown* node) { return menuTexts(node, win ? win->tree : nullptr); }

    InstallFixture install;
    ProjectBuilder b;
    CTrgCfgInfo target;
    QHWContainer* hw = nullptr;
    ScriptedUiHost ui;
    std::unique_ptr<TstMainWin> win;
};

}  // namespace vp::test
