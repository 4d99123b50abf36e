// A POWERLINK network end to end, placed by the add road: an NX776 whose
// hidden PCIE port carries the private protocol with an NX796C, on the bus
// head's hidden Ethernet port a POWERLINK master, under it two NX780C
// couplers. The CommConf image holds the bus head's, the master's and the
// couplers' records as their layouts give them; saved and reopened, the
// hardware section and the image come back byte for byte.
#include "PowerlinkTestSupport.h"

#include <core/AddDeviceDialog.h>
#include <testsupport/ScriptedUiHost.h>

#include <projdata/CPhysicalPointDB.h>

#include <QDataStream>
#include <QTreeView>

#include <memory>

using namespace vp::test;

namespace {

struct PLEndToEnd : PLStation {
    ScriptedUiHost ui;

    // The add road: the container asks the node for the child (its add
    // request and dialog) and adds it where the request says.
    CUnknown* addBelow(CUnknown* node, const QString& item)
    {
        ui.expectDialog(QStringLiteral("CAddObjectDialog"), pickInAddDialog(item));
        QString name;
        const uint id = hw->dataContainer()->addAModule(name, node->ObjectID());
        EXPECT_NE(id, 0u) << item.toStdString() << " " << ui.messageTexts().join(' ').toStdString();
        return id ? hw->getObjectByID(id) : nullptr;
    }
    QByteArray image()
    {
        uint length = 0;
        std::unique_ptr<char[]> data(hw->HWGetDownloadData(length));
        return data ? QByteArray(data.get(), int(length)) : QByteArray();
    }
    QByteArray saved()
    {
        QByteArray bytes;
        QDataStream s(&bytes, QIODevice::WriteOnly);
        hw->save(s);
        return bytes;
    }
    bool reopen(const QByteArray& bytes)
    {
        b.station()->SetBaseDpContainer(nullptr);
        delete hw;
        CUnknown::SetGlobalID(0);
        hw = new QHWContainer(b.station());
        b.station()->SetBaseDpContainer(hw);
        hw->HWInitializeMemoryList();
        QDataStream s(bytes);
        return hw->load(s) != 0;
    }
    bool compiled()
    {
        errors.clear();
        uint e = 0, w = 0;
        return hw->HWCompile(1, e, w) == 0;
    }
    static QByteArray commConf(const QByteArray& records)
    {
        return LE().raw(QByteArray("CommConf", 9)).u8('I').u32(quint32(records.size() + 18)).u32(100).raw(records).b;
    }
    static LE header(CUnknown* n, quint32 length, char kind, quint16 port, quint16 type, quint16 k1, quint32 address)
    {
        LE h;
        h.u8('I').u32(length).u8(quint8(kind)).u32(n->ObjectID()).u16(port).u16(type).u16(k1).u8(0).u32(address).u8(0);
        return h;
    }
    static LE diagnosis(CUnknown* n)
    {
        LE d;
        d.u8(n->getDiagnose() ? n->getDiagnose()->m_byArea : 5).u32(n->GetDiagBitOffset()).u32(n->GetDiagBitSize());
        return d;
    }
};

}  // namespace

TEST_F(PLEndToEnd, AnNX796CWithAMasterAndTwoCouplersDownToTheImage)
{
    CAppGlobalFunc::SetMainControlName(QStringLiteral("NX776"));
    QString rootName;
    ASSERT_EQ(hw->dataContainer()->addAModule(rootName, 0), 1u);
    CUnknown* root = hw->getObjectByID(1);
    auto* head = qobject_cast<CNX796C*>(addBelow(root, QStringLiteral("NX796C")));
    ASSERT_TRUE(head);
    EXPECT_EQ(head->getModuleAddress(), QStringLiteral("2"));
    auto* master = qobject_cast<CPOWERLINK_Master*>(addBelow(head, QStringLiteral("POWERLINK_Master")));
    ASSERT_TRUE(master);
    ASSERT_TRUE(head->hiddenPort());
    EXPECT_EQ(master->parent(), head->hiddenPort());
    master->setIECTaskName(QStringLiteral("MainTask"));
    auto* c1 = qobject_cast<CNX780C*>(addBelow(master, QStringLiteral("NX780C")));
    auto* c2 = qobject_cast<CNX780C*>(addBelow(master, QStringLiteral("NX780C")));
    ASSERT_TRUE(c1 && c2);
    EXPECT_EQ(c1->getModuleAddress(), QStringLiteral("1"));
    EXPECT_EQ(c2->getModuleAddress(), QStringLiteral("2"));
    EXPECT_TRUE(c1->getDiagnose());
    ASSERT_TRUE(compiled()) << (errors.list.isEmpty() ? std::string() : errors.list.first().text.toStdString());

    // The couplers: 4 input bytes (3 BOOL, a WORD), 1 output byte each.
    auto couplerRecord = [](CNX780C* c) {
        LE data;
        data.u32(0).u32(0).u8(quint8(c->getModuleAddress().toUInt())).zeros(16);
        LE r = header(c, 86, 'M', 0, 6, 0, c->getModuleAddress().toUInt());
        r.u32(c->GetInputBitOffset()).u32(32).u32(c->GetOutputBitOffset()).u32(8).raw(diagnosis(c).b);
        r.u16(0).u32(25).raw(data.b).u32(0).u16(0).u16(0);
        return r.b;
    };
    const QByteArray c1Rec = couplerRecord(c1);
    const QByteArray c2Rec = couplerRecord(c2);
    EXPECT_EQ(hex(c1->keptDownloadBytes()), hex(c1Rec));
    EXPECT_EQ(hex(c2->keptDownloadBytes()), hex(c2Rec));
    // Distinct channels in distinct bytes.
    EXPECT_NE(c1->channels().first()->address, c2->channels().first()->address);
    EXPECT_EQ(c1->channels().at(3)->address, QStringLiteral("%IW%1").arg(c1->GetInputBitOffset() / 8 + 2));

    // The master: the couplers' areas, then the concise configuration.
    LE entries;
    entries.u8(1).u8(1).u32(c1->GetInputBitOffset() / 8).u32(0).u32(4);
    entries.u8(1).u8(1).u32(c2->GetInputBitOffset() / 8).u32(4).u32(4);
    entries.u8(2).u8(1).u32(c1->GetOutputBitOffset() / 8).u32(0).u32(1);
    entries.u8(2).u8(1).u32(c2->GetOutputBitOffset() / 8).u32(1).u32(1);
    LE data;
    data.u32(0).u8(2).u8(0).u32(64).u32(2).u32(2).raw(entries.b).u16(2).u32(3).raw(QByteArray::fromHex("a1b2c3")).zeros(16);
    LE item;
    item.u16(1).u32(10002).u16(1).u8(0).u16(8).u32(9).raw(QByteArray("MainTask", 9));
    LE changes;
    changes.u32(2).u32(c1->ObjectID()).u8(1).u32(c2->ObjectID()).u8(1);
    const quint32 masterOwn = quint32(47 + item.b.size() + 4 + data.b.size() + changes.b.size() + 4);
    LE m = header(master, masterOwn + quint32(c1Rec.size() + c2Rec.size()), 'P', 200, 5, 1, 240);
    m.u32(0).u32(64).u32(0).u32(16).raw(diagnosis(master).b);
    m.raw(item.b).u32(quint32(data.b.size())).raw(data.b).raw(changes.b).u16(0).u16(2);
    EXPECT_EQ(hex(master->keptDownloadBytes()), hex(m.b));

    // The bus head: its record with the master's change entry.
    LE headData;
    headData.u32(0).u32(4).u8(2).zeros(16);
    const quint32 headOwn = 47 + 2 + 4 + 25 + 9 + 4;
    LE h = header(head, headOwn + quint32(m.b.size() + c1Rec.size() + c2Rec.size()), 'M', 1, 21, 0xFFFF, 0xFFFFFFFFu);
    h.zeros(16).raw(diagnosis(head).b);
    h.u16(0).u32(25).raw(headData.b).u32(1).u32(master->ObjectID()).u8(1).u16(0).u16(1);
    EXPECT_EQ(hex(head->keptDownloadBytes()), hex(h.b));

    // The image: the controller's record, the private protocol's, then the
    // bus head, the master and the couplers.
    auto* controller = qobject_cast<CModule*>(root);
    CProcotol* privateProtocol = qobject_cast<CProcotol*>(head->parent());
    ASSERT_TRUE(privateProtocol);
    const QByteArray expected = commConf(controller->keptDownloadBytes() + privateProtocol->keptDownloadBytes() + h.b +
                                         m.b + c1Rec + c2Rec);
    EXPECT_EQ(hex(image()), hex(expected));

    // Saved and opened again: the same section, the same image.
    const QByteArray stream = saved();
    const uint secondId = c2->ObjectID();
    ASSERT_TRUE(reopen(stream));
    EXPECT_EQ(saved().toHex(), stream.toHex());
    auto* again = qobject_cast<CNX780C*>(hw->getObjectByID(secondId));
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->nodeRecord());
    ASSERT_EQ(again->modules().size(), 1);
    EXPECT_EQ(again->channels().size(), 5);
    EXPECT_TRUE(hw->GetPhyVars()->value(again->channels().at(3)->name.toUpper()));
    ASSERT_TRUE(compiled()) << (errors.list.isEmpty() ? std::string() : errors.list.first().text.toStdString());
    EXPECT_EQ(hex(image()), hex(expected));
    EXPECT_EQ(saved().toHex(), stream.toHex());
}
