#pragma once
// What the OPC UA suites share: an installation copy with the sample
// catalog (and, when asked, the converter), a station with task "Task1"
// and a hardware container holding a controller of the test family with a
// first and a second Ethernet port, OPC UA servers made by the factory,
// certificates in the certificate folder and the output and compile
// messages.

#include "ModuleTestSupport.h"  // the little-endian writer LE, le32

#include <testsupport/CompileErrors.h>
#include <testsupport/HwTestNodes.h>
#include <testsupport/CompileErrors.h>
#include <testsupport/InstallFixture.h>
#include <testsupport/ProjectBuilder.h>
#include <testsupport/ScriptedUiHost.h>

#include <core/HWFactory.h>
#include <core/QHWContainer.h>
#include <core/QHWDataContainer.h>
#include <core/QHWFrameContainer.h>
#include <opcua/COPCUASecurityData.h>
#include <opcua/COPCUA_Server.h>
#include <ports/EthernetPorts.h>

#include <base/Paths.h>
#include <hwcatalog/CPortCfg.h>
#include <hwcatalog/CProtocolInfo.h>
#include <hwcatalog/QHWCatalogContainer.h>
#include <hwcatalog/QHwCommonCFG.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CDisplayInfo.h>
#include <projdata/CStation.h>
#include <projdata/VarContainers.h>
#include <tlshelper/TlsHelper.h>

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QtEndian>

namespace vp::test {

// The texts of the general output window, in order ("<clear>" for a clear).
struct OutputLines : QObject {
    OutputLines()
    {
        connect(CDisplayInfoMgr::getInstance(), &CDisplayInfoMgr::send2GeneralOutputInfoWindow, this,
                [this](CDisplayInfo& info) {
                    lines << (info.getDisplayMode() == vp::DisplayMode::Clear ? QStringLiteral("<clear>")
                                                                               : info.getDispalyMsg());
                });
    }
    QStringList lines;
};

inline QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A self-signed certificate (and its key unless left out) under that file
// name in the folder, last modified `age` seconds ago; its description.
inline CertInfo makeCertificate(const QString& folder, const QString& fileName, const QString& subject, int age = 0,
                                bool withKey = true)
{
    CertInfo info;
    info.subjectName = subject;
    const QDateTime now = QDateTime::currentDateTime();
    info.validFrom = now.toString(QString::fromLatin1(CTlsHelper::kDateFormat));
    info.validTo = now.addYears(10).toString(QString::fromLatin1(CTlsHelper::kDateFormat));
    QDir().mkpath(folder);
    info.filePath = folder + QLatin1Char('/') + fileName;
    CTlsHelper helper;
    helper.SetCertInfo(info);
    EXPECT_EQ(helper.ffd(), 0) << subject.toStdString();
    if (!withKey)
        QFile::remove(CTlsHelper::keyPathOf(info.filePath));
    const QDateTime when = now.addSecs(-age);
    for (const QString& path : {info.filePath, CTlsHelper::keyPathOf(info.filePath)}) {
        QFile f(path);
        // Opening a missing file for writing would make an empty one.
        if (f.exists() && f.open(QIODevice::ReadWrite))
            f.setFileTime(when, QFileDevice::FileModificationTime);
    }
    CertInfo read;
    EXPECT_TRUE(CTlsHelper().ReadCertInfo(info.filePath, read));
    return read;
}

// A station with controller (id 1), the ports and a catalog copy.
struct OpcuaStation : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(install.addSampleCatalog());
        releaseCatalog();
        registerTestNodes();
        CAppGlobalFunc::SetMainControlName(QStringLiteral("NX776C"));
        CUnknown::SetGlobalID(0);
        b.task(QStringLiteral("Task1"), vp::TaskType::Cyclic, 10000, {});
        hw = new QHWContainer(b.station());
        b.station()->SetBaseDpContainer(hw);
        cpu = new CTstCpu;
        cpu->SetObjectID(1);
        cpu->setModuleName(QStringLiteral("NX776C"));
        enter(cpu);
        eth1 = make<CEthernet1>(cpu);
        eth2 = make<CEthernet2>(cpu);
    }
    void TearDown() override
    {
        COPCUASecurityData::setSaltSource(nullptr);
        COPCUA_Server::setConverterTimings(COPCUA_Server::ConverterTimings());
        COPCUA_Server::setOsSupportProbe(nullptr);
        b.station()->SetBaseDpContainer(nullptr);
        delete hw;
        CAppGlobalFunc::SetMainControlName(QString());
        CAppGlobalFunc::SetCompileProjectFlag(0);
        CAppGlobalFunc::SetModifiedProjectFlag(0);
        releaseCatalog();
    }
    static void releaseCatalog()
    {
        CPortCfg::ReleaseInstance();
        CProtocolInfo::ReleaseInstance();
        QHwCommonCFG::ReleaseInstance();
        QHWCatalogContainer::ReleaseInstance();
    }
    void enter(CUnknown* n)
    {
        n->setFrameContainer(hw->frameContainer());
        hw->dataContainer()->addAModule(n->ObjectID(), n);
    }
    template <class T>
    T* make(CUnknown* parent)
    {
        auto* node = qobject_cast<T*>(HWCreateObject(T::staticMetaObject.className(), parent));
        EXPECT_NE(node, nullptr) << T::staticMetaObject.className();
        if (node)
            enter(node);
        return node;
    }
    // A server by the factory on the port, bound to "Task1".
    COPCUA_Server* server(CUnknown* port)
    {
        auto* s = make<COPCUA_Server>(port);
        if (s)
            s->setIECTaskName(QStringLiteral("Task1"));
        return s;
    }
    QString certFolder() const { return vp::paths::opcuaCertDir(); }
    // The converter and its node sets, as the build installs them, in the
    // installation copy.
    bool addConverter()
    {
        const QDir built(QStringLiteral(VP_NSETCONV_DIR));
        const QString target = install.filePath(QStringLiteral("nsetconv"));
        QDir().mkpath(target);
        for (const QString& name : {QStringLiteral("nsetconv"), QStringLiteral("Opc.Ua.NodeSet2.xml"),
                                    QStringLiteral("Tervalis.Plc.NodeSet2.xml")}) {
            QFile::remove(target + QLatin1Char('/') + name);
            if (!QFile::copy(built.filePath(name), target + QLatin1Char('/') + name))
                return false;
        }
        return true;
    }
    CBaseDB* var(const QString& group, const QString& name)
    {
        CGlobalVarContainer* g = b.station()->GroupMap().value(group.toUpper(), nullptr);
        CBaseDB* v = nullptr;
        return g && g->LookUp(name, v) ? v : nullptr;
    }

    InstallFixture install;
    ProjectBuilder b;
    ScriptedUiHost ui;
    QHWContainer* hw = nullptr;
    CTstCpu* cpu = nullptr;
    CEthernet1* eth1 = nullptr;
    CEthernet2* eth2 = nullptr;
};

}  // namespace vp::test
