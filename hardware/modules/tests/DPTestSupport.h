#pragma once
// What the DP suites share: a station over a copy of the sample catalog
// (areas I and Q of 4096 bytes, S 16384) to which a case may add GSD files
// and channel layouts of its own before the catalog is read, a DP master
// under a serial port of a controller, DP slaves made by class name, the
// compile errors with the node they were reported on, and a big-endian
// writer for the expected records.

#include "ModuleTestSupport.h"

#include <core/Channels.h>
#include <core/HWFactory.h>
#include <core/HWHelpers.h>
#include <modules/DPModels.h>
#include <modules/DPModule.h>
#include <modules/DPModuleOption.h>
#include <modules/DPSubModule.h>
#include <ports/DPMaster.h>
#include <ports/SerialPorts.h>

#include <hwcatalog/CHWLibTreeFileParser.h>
#include <hwcatalog/CStringTableSys.h>
#include <hwcatalog/QHwDeviceInfos.h>
#include <projdata/CBaseDB.h>
#include <projdata/CDiagnoseCfg.h>
#include <projdata/CPhysicalPointDB.h>
#include <projdata/ProjectStream.h>
#include <projdata/CStation.h>
#include <projdata/VarContainers.h>

#include <QAbstractItemDelegate>
#include <QComboBox>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTextStream>

namespace vp::test {

// Compile errors with the display name of the node they were reported on.
struct DPErrors : QObject {
    DPErrors()
    {
        connect(CDisplayInfoMgr::getInstance(), &CDisplayInfoMgr::send2CompileInfoWindow, this,
                [this](CDisplayInfo& info) {
                    if (CError* e = info.getCError())
                        list.append({e->GetErrorIndex(), e->GetErrorContent(), e->GetAuxilizryInfoStr(),
                                     e->GetElementPosition().GetValue1(), e->GetElementPosition().GetValue4()});
                });
    }
    struct Error {
        int index;
        QString text;
        QString node;
        int a;
        int b;
    };
    QList<Error> list;
    int count(int index) const
    {
        int n = 0;
        for (const Error& e : list)
            n += e.index == index;
        return n;
    }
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

// Find hits as "<description>|<page>:<row>,<column>@<node>": the text, then
// where the hardware work window selects it (the page in the high half of
// the element id, the cell in the position's first two values, the node in
// its fourth); each position's third value is checked to be 4.
struct FindHits : QObject {
    FindHits()
    {
        connect(CDisplayInfoMgr::getInstance(), &CDisplayInfoMgr::sendFindInfoWindow, this, [this](CDisplayInfo& info) {
            CFind* f = info.getCFind();
            if (!f)
                return;
            const CElementPosition& p = f->GetElementPosition();
            short row = 0, column = 0;
            p.GetSTRowNOAndColumnNO(row, column);
            EXPECT_EQ(p.GetValue3(), 4);
            list << f->GetDescription() +
                        QStringLiteral("|%1:%2,%3@%4").arg(p.GetHWPage()).arg(row).arg(column).arg(p.GetValue4());
        });
    }
    QStringList list;
};

// The row of a variable in a node's diagnosis group; -1 when absent.
inline int diagRowOf(const CUnknown* node, const QString& name)
{
    CStation* station = CAppGlobalFunc::GetStation();
    CGlobalVarContainer* group = station ? station->GroupMap().value(node->getDiagVarGroupName().toUpper()) : nullptr;
    const QList<CBaseDB*> vars = group ? group->GetVarList() : QList<CBaseDB*>();
    for (int r = 0; r < vars.size(); ++r)
        if (vars.at(r) && vars.at(r)->GetName() == name)
            return r;
    return -1;
}

// Big-endian record writer for the expected bytes.
struct BE {
    QByteArray b;
    BE& u8(quint8 v) { b.append(char(v)); return *this; }
    BE& u16(quint16 v) { char x[2]; qToBigEndian(v, x); b.append(x, 2); return *this; }
    BE& u32(quint32 v) { char x[4]; qToBigEndian(v, x); b.append(x, 4); return *this; }
    BE& raw(const QByteArray& v) { b.append(v); return *this; }
    BE& zeros(int n) { b.append(QByteArray(n, '\0')); return *this; }
};

// A slave GSD text: the identification, the baud rates (all but those in
// `withoutBaud`, GSD keywords such as "187.5_supp"), the slave features and
// `body` (blocks, parameters, modules).
inline QByteArray slaveGsd(const QString& model, quint16 ident, const QString& body,
                           const QStringList& withoutBaud = {}, const QString& features = QString())
{
    QString t;
    QTextStream out(&t);
    out << "#Profibus_DP\nGSD_Revision=3\nVendor_Name=\"TestVendor\"\nModel_Name=\"" << model << " test\"\n"
        << "Ident_Number=0x" << QString::number(ident, 16) << "\nProtocol_Ident=0\nStation_Type=0\n";
    for (const char* b : {"9.6_supp", "19.2_supp", "31.25_supp", "45.45_supp", "93.75_supp", "187.5_supp",
                          "500_supp", "1.5M_supp", "3M_supp", "6M_supp", "12M_supp"})
        if (!withoutBaud.contains(QLatin1String(b)))
            out << b << "=1\n";
    out << (features.isEmpty() ? QStringLiteral("Freeze_Mode_supp=0\nSync_Mode_supp=0\nModular_Station=1\n"
                                                 "Max_Module=8\nMax_Input_Len=64\nMax_Output_Len=64\n"
                                                 "Max_Diag_Data_Len=8\nSlave_Family=3@DIO\n")
                               : features)
        << body;
    out.flush();
    return t.toLatin1();
}

// The value editor the user-parameter delegate makes for a row of the
// module's open parameter table, and writing an editor back through it: the
// road a double click and a choice in the table take.
inline QWidget* userParamEditor(CDPModule* m, int row)
{
    QAbstractItemDelegate* delegate = m->userParamView()->itemDelegateForColumn(1);
    return delegate->createEditor(m->userParamView()->viewport(), QStyleOptionViewItem(),
                                  m->userParamModel()->index(row, 1));
}
inline void commitUserParam(CDPModule* m, int row, QWidget* editor)
{
    m->userParamView()->itemDelegateForColumn(1)->setModelData(editor, m->userParamModel(),
                                                                m->userParamModel()->index(row, 1));
}

// Chooses a value text of a row in the table's editor and writes it back.
inline void chooseUserParamText(CDPModule* m, int row, const QString& text)
{
    auto* combo = qobject_cast<QComboBox*>(userParamEditor(m, row));
    ASSERT_TRUE(combo) << row;
    const int at = combo->findText(text);
    EXPECT_GE(at, 0) << text.toStdString();
    if (at >= 0) {
        combo->setCurrentIndex(at);
        commitUserParam(m, row, combo);
    }
    delete combo;
}

struct DPStation : ModuleStation {
    void SetUp() override
    {
        ModuleStation::SetUp();
        target.m_areaI = 4096;
        target.m_areaQ = 4096;
        target.m_areaS = 16384;
        target.m_maxByteOffset = 4096;
        hw->HWInitializeMemoryList();
        CAppGlobalFunc::SetMainControlName(QStringLiteral("NX776"));
        CAppGlobalFunc::SetAppVersion(4);
        CAppGlobalFunc::SetCpuMode(QStringLiteral("大型PLC系列"));
        CAppGlobalFunc::SetHWFileDir(QString());
        CDiagnoseCfg::ReleaseInstance();
        CHWLibTreeFileParser::ReleaseInstance();
        CStringTableSys::ReleaseInstance();
        QHwDeviceInfos::ReleaseInstance();
        b.task(QStringLiteral("MainTask"), 0, 10000, {});
    }
    void TearDown() override
    {
        // The tree goes with the container.
        if (CHWLibTreeFileParser::instance)
            delete CHWLibTreeFileParser::instance->GetFileData();
        CHWLibTreeFileParser::ReleaseInstance();
        CDiagnoseCfg::ReleaseInstance();
        CAppGlobalFunc::SetCpuMode(QString());
        ModuleStation::TearDown();
    }
    void writeGsd(const QString& file, const QByteArray& text)
    {
        writeAhc(file, text);
        QHWCatalogContainer::ReleaseInstance();
    }
    // Adds channel-layout groups ("Name=...\n...") to the copy's
    // ModuleChannel.ini; the catalog reads it again on its next use.
    void addChannelGroups(const QStringList& groups)
    {
        const QString path = install.filePath(QStringLiteral("Target/HardWare/ModuleChannel.ini"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QString text = QString::fromLatin1(f.readAll());
        f.close();
        const QRegularExpression countRe(QStringLiteral("Count=(\\d+)"));
        const int count = countRe.match(text).captured(1).toInt();
        text.replace(countRe, QStringLiteral("Count=%1").arg(count + groups.size()));
        for (int i = 0; i < groups.size(); ++i)
            text += QStringLiteral("\n[Mod%1]\n%2\n").arg(count + 1 + i).arg(groups.at(i));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toLatin1());
        f.close();
        QHWCatalogContainer::ReleaseInstance();
    }
    // A channel layout group: children "module:channels", channels
    // "name|type|io|byte|bit".
    static QString group(const QString& model, const QStringList& children, const QStringList& channels)
    {
        QStringList lines{QStringLiteral("Name=") + model, QStringLiteral("GsdName=%1.GSD").arg(model),
                          QStringLiteral("ChannelNum=%1").arg(channels.size()),
                          QStringLiteral("ChildModNum=%1").arg(children.size())};
        for (int j = 0; j < children.size(); ++j) {
            const QStringList parts = children.at(j).split(QLatin1Char(':'));
            lines << QStringLiteral("ChildMod%1=%2").arg(j + 1).arg(parts.at(0))
                  << QStringLiteral("ChildModChNum%1=%2").arg(j + 1).arg(parts.value(1));
        }
        for (int k = 0; k < channels.size(); ++k)
            lines << QStringLiteral("Ch%1=%2").arg(k + 1).arg(channels.at(k));
        return lines.join(QLatin1Char('\n'));
    }

    // The controller NX776 with its ports, the DP master on "COM".
    CDP_Master* master()
    {
        if (m_master)
            return m_master;
        root = qobject_cast<CModule*>(HWCreateObject("CNX776", nullptr));
        enter(root);
        root->AllocInOutMem();
        CPort* com = nullptr;
        for (CUnknown* child : root->ChildObjects())
            if (qstrcmp(child->metaObject()->className(), "CCOM") == 0)
                com = qobject_cast<CPort*>(child);
        m_master = new CDP_Master(com);
        enter(m_master);
        m_master->AllocInOutMem();
        m_master->setIECTaskName(QStringLiteral("MainTask"));
        return m_master;
    }
    // A DP slave of a class (or a CDPModule of that model) placed under the
    // master at an address.
    template <class T = CDPModule>
    T* slave(const char* className, const QString& address, const QString& model = QString())
    {
        CDP_Master* m = master();
        QObject* object = HWCreateObject(className, m);
        auto* node = qobject_cast<CDPModule*>(object);
        if (!node)
            return nullptr;
        if (!model.isEmpty()) {
            node->init(model);
            node->setModuleFileName();
        }
        node->setModuleAddress(address);
        enter(node);
        node->AllocInOutMem();
        return qobject_cast<T*>(node);
    }
    // The node's stream read back into a new object of its class (the
    // catalog as it is then); null when the stream does not read whole.
    template <class T>
    T* reread(CUnknown* node, QObject* parent, int version = SERILIZEVERSION, QByteArray* bytes = nullptr)
    {
        QByteArray data;
        {
            QDataStream s(&data, QIODevice::WriteOnly);
            vp::prepareStream(s);
            node->save(s);
        }
        if (bytes)
            *bytes = data;
        return readBack<T>(data, node->metaObject()->className(), parent, version);
    }
    template <class T>
    T* readBack(const QByteArray& data, const char* className, QObject* parent, int version = SERILIZEVERSION)
    {
        QDataStream s(data);
        vp::prepareStream(s);
        vp::SerializeVersionScope scope(version);
        auto* copy = qobject_cast<T*>(HWCreateObject(className, parent));
        if (!copy)
            return nullptr;
        // Not entered in the id map: the node it was saved from holds the id.
        copy->load(s);
        if (s.status() != QDataStream::Ok || !s.atEnd()) {
            delete copy;
            return nullptr;
        }
        return copy;
    }
    // Deletes a node of the tree as the data container does.
    void drop(CUnknown* node) { hw->dataContainer()->deleteAModule(node->ObjectID()); }
    QByteArray streamOf(CUnknown* node)
    {
        QByteArray data;
        QDataStream s(&data, QIODevice::WriteOnly);
        vp::prepareStream(s);
        node->save(s);
        return data;
    }
    // The normal-download record the node keeps after its own build.
    static QByteArray normalRecord(CUnknown* node)
    {
        node->SetConfigDataLen(0);
        node->CreateDownLoadData(1, true);
        if (auto* module = qobject_cast<CModule*>(node))
            return module->keptDownloadBytes();
        if (auto* protocol = qobject_cast<CProcotol*>(node))
            return protocol->keptDownloadBytes();
        return QByteArray();
    }
    QByteArray incrementalRecord(CUnknown* node)
    {
        node->CreateDownLoadData(1, false);
        const tagHWDevInfo* info = hw->currentDevInfos().value(node->ObjectID(), nullptr);
        return info ? info->data : QByteArray();
    }

    CModule* root = nullptr;
    CDP_Master* m_master = nullptr;
    DPErrors errors;
};

}  // namespace vp::test
