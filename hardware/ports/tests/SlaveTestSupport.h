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
#include <projdata/DiagnoseRecords.h>

#include <QDataStream>
#include <QtEndian>

#include <memory>

namespace vp::test {

// What a protocol record carries besides its data part, as the layouts of
// the slaves and the bus master give it.
struct ProtocolRecord {
    const CUnknown* node = nullptr;
    quint16 port = 200;        // bytes 10-11
    quint16 type = 0;          // 12-13
    quint16 serial = 0;        // 14-15
    quint32 address = 0;       // 17-20
    quint32 inputBits = 0;     // 26-29
    quint32 outputBits = 0;    // 34-37
    QByteArray data;           // the data part
    bool normal = true;        // with the change entries
    QByteArray changeEntries = QByteArray(4, '\0');  // count and entries
    quint16 children = 0;
    quint32 extraLength = 0;   // the subtree's records the length field covers

    // The header, the task item (10002), the data part, the change entries
    // (normal download) and the trailer.
    QByteArray bytes() const
    {
        const QByteArray task = node->getIECTaskName().toLatin1() + '\0';
        LE body;
        body.u16(1).u32(10002).u16(1).u8(0).u16(8).u32(quint32(task.size())).raw(task);
        body.u32(quint32(data.size())).raw(data);
        if (normal)
            body.raw(changeEntries);
        body.u16(0).u16(children);
        const quint32 length = quint32(47 + body.b.size()) + extraLength;
        LE head;
        head.u8('I').u32(length).u8('P').u32(node->ObjectID()).u16(port).u16(type).u16(serial).u8(0).u32(address);
        head.u8(0).u32(0).u32(inputBits).u32(0).u32(outputBits).raw(diagnosisFields(node).b);
        return head.b + body.b;
    }
};

// The change entries of a record: count, then node id and flag per entry.
inline QByteArray changeEntries(const QList<QPair<quint32, quint8>>& entries)
{
    LE e;
    e.u32(quint32(entries.size()));
    for (const auto& entry : entries)
        e.u32(entry.first).u8(entry.second);
    return e.b;
}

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
    CUnknown* addController(const QString& model) { return addRootController(hw, model); }
    // A node of that class made below the parent by the add road.
    template <typename T>
    T* add(const char* className, CUnknown* parent)
    {
        QString name = QString::fromLatin1(className);
        const uint id = hw->dataContainer()->addAModule(name, parent->ObjectID());
        return qobject_cast<T*>(hw->getObjectByID(id));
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
    QByteArray treeBytes() { return rootStream(hw); }
    QStringList menuOf(CUnknown* node) { return menuTexts(node, win ? win->tree : nullptr); }

    InstallFixture install;
    ProjectBuilder b;
    CTrgCfgInfo target;
    QHWContainer* hw = nullptr;
    ScriptedUiHost ui;
    std::unique_ptr<TstMainWin> win;
};

}  // namespace vp::test
