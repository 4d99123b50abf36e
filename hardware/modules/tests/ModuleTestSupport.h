#pragma once
// What the module suites share: a copy of the sample catalog with the
// suite's own ".AHC" descriptions, a station with a hardware container whose
// I/O areas are set up, the compile errors and find results reported, and
// little-endian field writers for the records written from the description
// of the format.

#include <core/CUnknown.h>
#include <core/QHWContainer.h>
#include <core/QHWDataContainer.h>
#include <core/QHWFrameContainer.h>

#include <hwcatalog/QHWCatalogContainer.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CDisplayInfo.h>
#include <projdata/Messages.h>
#include <projdata/CStation.h>
#include <projdata/CTrgCfgInfo.h>
#include <projdata/DiagnoseRecords.h>
#include <testsupport/CompileErrors.h>
#include <testsupport/InstallFixture.h>
#include <testsupport/ProjectBuilder.h>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QtEndian>

namespace vp::test {

struct Reported : QObject {
    Reported()
    {
        connect(CDisplayInfoMgr::getInstance(), &CDisplayInfoMgr::send2CompileInfoWindow, this,
                [this](CDisplayInfo& info) {
                    if (CError* e = info.getCError())
                        errors.append({e->GetErrorIndex(), e->GetErrorContent()});
                });
        connect(CDisplayInfoMgr::getInstance(), &CDisplayInfoMgr::sendFindInfoWindow, this,
                [this](CDisplayInfo& info) {
                    if (CFind* f = info.getCFind()) {
                        finds.append(f->GetDescription());
                        const CElementPosition& at = f->GetElementPosition();
                        hits.append({f->GetDescription(), at.GetValue1(), at.GetValue2(), int(at.GetHWPage()),
                                     at.GetViewCode(), int(at.GetHWNodeID()), f->GetFindContent()});
                    }
                });
    }
    struct Error { int index; QString text; };
    // Where a find hit leads: the cell (row, column), the page, the view
    // code and the node; the text the hit names.
    struct Hit { QString description; int row; int column; int page; int viewCode; int node; QString content; };
    QList<Error> errors;
    QStringList finds;
    QList<Hit> hits;
    bool has(int index) const
    {
        for (const Error& e : errors)
            if (e.index == index)
                return true;
        return false;
    }
};

// Little-endian record writer for the expected bytes.
struct LE {
    QByteArray b;
    LE& u8(quint8 v) { b.append(char(v)); return *this; }
    LE& u16(quint16 v) { char x[2]; qToLittleEndian(v, x); b.append(x, 2); return *this; }
    LE& u32(quint32 v) { char x[4]; qToLittleEndian(v, x); b.append(x, 4); return *this; }
    LE& raw(const QByteArray& v) { b.append(v); return *this; }
    LE& zeros(int n) { b.append(QByteArray(n, '\0')); return *this; }
};

// The diagnosis fields of a record header: area (5 without a record),
// offset and size.
inline LE diagnosisFields(const CUnknown* node)
{
    return LE().u8(node->getDiagnose() ? node->getDiagnose()->m_byArea : 5).u32(node->GetDiagBitOffset())
        .u32(node->GetDiagBitSize());
}

// The first child of that class.
template <typename T>
T* childOf(CUnknown* node)
{
    for (CUnknown* child : node->ChildObjects())
        if (auto* t = qobject_cast<T*>(child))
            return t;
    return nullptr;
}

// The controller of that model made as a new project makes it: the root
// of the container's tree (id 1).
inline CUnknown* addRootController(QHWContainer* hw, const QString& model)
{
    CAppGlobalFunc::SetMainControlName(model);
    QString name;
    const uint id = hw->dataContainer()->addAModule(name, 0);
    EXPECT_EQ(id, 1u);
    return hw->getObjectByID(id);
}

// The root's own stream: the tree without the container's counter.
inline QByteArray rootStream(QHWContainer* hw)
{
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    if (CUnknown* root = hw->getObjectByID(1))
        root->save(s);
    return bytes;
}

// A station with a hardware container over a copy of the sample catalog;
// areas I, Q and S of 64 bytes each.
// Bytes as hex pairs with a blank between them.
inline QString hex(const QByteArray& b)
{
    return QString::fromLatin1(b.toHex(' '));
}

struct ModuleStation : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(install.addSampleCatalog());
        QHWCatalogContainer::ReleaseInstance();
        CAppGlobalFunc::SetAppVersion(0);
        hw = new QHWContainer(b.station());
        b.station()->SetBaseDpContainer(hw);
        CAppGlobalFunc::SetTrgCfgInfo(&target);
        target.m_areaI = 64;
        target.m_areaQ = 64;
        target.m_areaS = 64;
        hw->HWInitializeMemoryList();
        CAppGlobalFunc::SetUiBusy(false);
    }
    void TearDown() override
    {
        b.station()->SetBaseDpContainer(nullptr);
        delete hw;
        CAppGlobalFunc::SetMainControlName(QString());
        CAppGlobalFunc::SetTrgCfgInfo(nullptr);
        CAppGlobalFunc::SetAppVersion(0);
        QHWCatalogContainer::ReleaseInstance();
    }
    // Writes a description file into the catalog copy's module folder.
    void writeAhc(const QString& name, const QByteArray& text)
    {
        const QString path = install.filePath(QStringLiteral("Target/HardWare/PCBasedIO/") + name);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    // Enters a node (and its frame container) into the id map.
    void enter(CUnknown* n)
    {
        n->setFrameContainer(hw->frameContainer());
        hw->dataContainer()->addAModule(n->ObjectID(), n);
    }
    int compile(char type)
    {
        uint errors = 0, warnings = 0;
        return hw->HWCompile(type, errors, warnings);
    }

    InstallFixture install;
    ProjectBuilder b;
    CTrgCfgInfo target;
    QHWContainer* hw = nullptr;
};

inline quint32 le32(const QByteArray& b, int at) { return qFromLittleEndian<quint32>(b.constData() + at); }

}  // namespace vp::test
