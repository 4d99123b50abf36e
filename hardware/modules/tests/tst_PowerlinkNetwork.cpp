// A POWERLINK network described by the shipped files only (od.xml,
// NX796C.XDD, NX780C.XDD, PwParamInfo.ini): the master 240 with two
// couplers, compiled as the master's compile runs it; the managing node's
// concise configuration equals the hand-derived fixtures (derive_3node.py
// beside them), in the generated files and in the master's record; saved, reopened and compiled again: the same bytes.
// Also the adapter's records from the files, its checks and its
// download steps, and a network placed by the add road whose generated
// configuration reaches the download image.
#include "PowerlinkTestSupport.h"

#include <fieldbus/powerlink/PwlModel.h>
#include <fieldbus/powerlink/PwlNodeOps.h>
#include <hwcatalog/HWCatalogFunc.h>
#include <testsupport/ScriptedUiHost.h>
#include <testsupport/Screenshot.h>

#include <QDataStream>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QTabWidget>

#include <memory>

using namespace vp::test;

namespace {

QByteArray fixture(const char* name)
{
    QFile f(QStringLiteral(PL_FIXTURES "/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const ParamKeyPath kMode(QStringLiteral("通信模式"), 8065);
const ParamKeyPath kResponse(QStringLiteral("响应时间(us)"), 8082);
const ParamKeyPath kFault(QStringLiteral("通讯故障模式"), 8217);

struct PLNetwork : PLStation {
    void SetUp() override
    {
        PLStation::SetUp();
        // Only what the installation ships describes the models.
        CPowerLinkApapter::clearRegistrations();
        pwl::setClock(QDateTime(QDate(2026, 12, 19), QTime(10, 20, 30)));
    }
    void TearDown() override
    {
        pwl::setClock(QDateTime());
        PLStation::TearDown();
    }
    // A second coupler model: the shipped coupler description under
    // another name, with its own PwParamInfo group.
    void addSecondModel()
    {
        ASSERT_TRUE(QFile::copy(install.filePath(QStringLiteral("Target/HardWare/PCBasedIO/NX780C.XDD")),
                                install.filePath(QStringLiteral("Target/HardWare/PCBasedIO/NX780D.XDD"))));
        QFile ini(install.filePath(QStringLiteral("Target/HardWare/PwParamInfo.ini")));
        ASSERT_TRUE(ini.open(QIODevice::Append));
        ini.write("\n[NX780D]\nCount=1\nIndex_0=1F92\nValue_0=600\n");
    }
    // The model's module carries `in` input and `out` output bytes.
    void giveProcessData(CNX780C* c, int in, int out)
    {
        DeviceDescRecord* r = c->adapter()->records().value(c->nodeRecord()->key);
        ASSERT_TRUE(r);
        DeviceModuleRecord& m = r->modules.at(0);
        m.channels = PwlArray<DeviceChannelRecord>();
        for (int i = 0; i < in + out; ++i) {
            DeviceChannelRecord& ch = m.channels.add();
            ch.key = ParamKeyPath(QStringLiteral("B%1").arg(i + 1), i + 1);
            ch.name = QStringLiteral("B%1").arg(i + 1);
            ch.direction = i < in ? 1 : 2;
            ch.typeCode = 2;
            ch.bitSize = 8;
        }
        m.inputPresent = in > 0;
        m.outputPresent = out > 0;
        ASSERT_TRUE(c->AllocInOutMem());
    }
    bool compiled()
    {
        errors.clear();
        uint e = 0, w = 0;
        return hw->HWCompile(1, e, w) == 0;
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
    // The add road: the container asks the node for the child and adds it.
    CUnknown* addBelow(CUnknown* node, const QString& item)
    {
        ui.expectDialog(QStringLiteral("CAddObjectDialog"), pickInAddDialog(item));
        QString name;
        const uint id = hw->dataContainer()->addAModule(name, node->ObjectID());
        return id ? hw->getObjectByID(id) : nullptr;
    }
    QByteArray image()
    {
        uint length = 0;
        std::unique_ptr<char[]> data(hw->HWGetDownloadData(length));
        return data ? QByteArray(data.get(), int(length)) : QByteArray();
    }
    ScriptedUiHost ui;
    QString firstError() const { return errors.list.isEmpty() ? QString() : errors.list.first().text; }
};

QByteArray withLength(const QByteArray& cdc)
{
    QByteArray out(4, '\0');
    qToLittleEndian<quint32>(quint32(cdc.size()), out.data());
    return out + cdc;
}

}  // namespace

TEST_F(PLNetwork, ThreeNodesByteExactThroughTheMastersCompile)
{
    addSecondModel();
    CPOWERLINK_Master* m = plMaster();
    ASSERT_TRUE(m->managingNodeRecord());
    EXPECT_EQ(m->GetParamValue(ParamKeyPath(QStringLiteral("轮询周期(us)"), 4102)), QStringLiteral("1000"));
    CNX780C* c1 = coupler(QStringLiteral("1"));
    CNX780C* c2 = coupler(QStringLiteral("2"), "CNX780C", QStringLiteral("NX780D"));
    ASSERT_TRUE(c1 && c2 && c1->nodeRecord() && c2->nodeRecord());
    giveProcessData(c1, 16, 8);
    giveProcessData(c2, 120, 4);
    EXPECT_EQ(GetTreeInputBitSize(c1), 128u);
    EXPECT_EQ(GetTreeOutputBitSize(c2), 32u);
    EXPECT_EQ(c1->GetParamValue(kMode), QStringLiteral("7"));
    EXPECT_EQ(c1->GetParamValue(kResponse), QStringLiteral("500"));
    EXPECT_EQ(c2->GetParamValue(kResponse), QStringLiteral("600"));
    c2->paramValues()[kMode] = QStringLiteral("8");
    c2->paramValues()[kFault] = QStringLiteral("1");

    ASSERT_TRUE(compiled()) << firstError().toStdString();
    const QByteArray cdc = fixture("3node_mnobd.cdc");
    const QByteArray txt = fixture("3node_mnobd.txt");
    ASSERT_EQ(cdc.size(), 616);
    const QString data = GetHWFileDir() + QStringLiteral("data/");
    EXPECT_EQ(hex(readFile(data + QStringLiteral("mnobd.cdc"))), hex(cdc));
    EXPECT_EQ(QString::fromLatin1(readFile(data + QStringLiteral("mnobd.txt"))), QString::fromLatin1(txt));
    // The master's record carries the bytes after their length.
    EXPECT_TRUE(m->keptDownloadBytes().contains(withLength(cdc)));

    // Saved, reopened, compiled again: the same configuration.
    const QByteArray stream = saved();
    const uint masterId = m->ObjectID();
    ASSERT_TRUE(reopen(stream));
    QFile::remove(data + QStringLiteral("mnobd.cdc"));
    ASSERT_TRUE(compiled()) << firstError().toStdString();
    EXPECT_EQ(hex(readFile(data + QStringLiteral("mnobd.cdc"))), hex(cdc));
    auto* again = qobject_cast<CPOWERLINK_Master*>(hw->getObjectByID(masterId));
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->keptDownloadBytes().contains(withLength(cdc)));
}

TEST_F(PLNetwork, RecordsAndChecksFromTheFiles)
{
    CPOWERLINK_Master* m = plMaster();
    const DeviceDescRecord* mn = m->managingNodeRecord();
    ASSERT_TRUE(mn);
    EXPECT_EQ(mn->nodeKind, DeviceDescRecord::ManagingNode);
    EXPECT_EQ(mn->deviceName, QStringLiteral("NX796C"));
    EXPECT_EQ(mn->softwareVersion, QStringLiteral("V1.00"));
    ASSERT_EQ(mn->params.count, 1u);
    EXPECT_EQ(mn->params.at(0).description, QStringLiteral("600~50000"));
    EXPECT_EQ(mn->params.at(0).value, QStringLiteral("1000"));
    CNX780C* a = coupler(QStringLiteral("3"));
    CNX780C* b2 = coupler(QStringLiteral("4"));
    ASSERT_TRUE(a && b2);
    // Couplers of one model share one record.
    EXPECT_EQ(a->nodeRecord(), b2->nodeRecord());
    const DeviceDescRecord* cn = a->nodeRecord();
    EXPECT_EQ(cn->nodeKind, DeviceDescRecord::ControlledNode);
    EXPECT_EQ(cn->deviceName, QStringLiteral("NX780C"));
    ASSERT_EQ(cn->params.count, 3u);
    EXPECT_EQ(cn->params.at(0).value, QStringLiteral("500"));
    EXPECT_EQ(cn->params.at(0).description, QStringLiteral("300~1000"));
    EXPECT_EQ(cn->params.at(2).table.count(), 2u);
    EXPECT_EQ(cn->pdoGroups.count, 1u);
    ASSERT_EQ(cn->modules.count, 1u);
    EXPECT_EQ(cn->modules.at(0).name, QStringLiteral("2 Channels AI"));
    CPowerLinkApapter* ad = m->adapter();
    EXPECT_TRUE(ad->hasNode(3) && ad->hasNode(4) && ad->hasNode(240));
    // The MN's tables from the XDD: the coupler's entries exist, defaults
    // differ from the coupler's values, so the checks pass.
    QString v;
    EXPECT_TRUE(ad->objectDefault(240, QStringLiteral("1f92"), QStringLiteral("03"), v));
    EXPECT_EQ(v, QStringLiteral("25000"));
    errors.clear();
    EXPECT_TRUE(ad->checkCNIOLimits(a)) << firstError().toStdString();
    EXPECT_TRUE(ad->checkMasterReady(m));
    // A response time equal to the MN's default: 3686.
    a->paramValues()[kResponse] = QStringLiteral("25000");
    EXPECT_FALSE(ad->checkCNIOLimits(a));
    EXPECT_EQ(errors.texts(3686), QStringList{QStringLiteral("响应时间(us)")});
    a->paramValues()[kResponse] = QStringLiteral("500");
    // A coupler beyond the MN's table: 3683 saying which entry is missing.
    CNX780C* far = coupler(QStringLiteral("30"));
    ASSERT_TRUE(far);
    errors.clear();
    EXPECT_FALSE(ad->checkCNIOLimits(far));
    EXPECT_EQ(errors.texts(3683), QStringList{QStringLiteral("通信模式: 找不到主站对象1F81的子索引1E")});
    // I/O limits: 1490 bytes pass, 1491 fail.
    giveProcessData(a, 1490, 1490);
    errors.clear();
    EXPECT_TRUE(ad->checkCouplerIOSize(a));
    giveProcessData(a, 1491, 2);
    EXPECT_FALSE(ad->checkCouplerIOSize(a));
    EXPECT_EQ(errors.count(3669), 1);
    EXPECT_EQ(errors.count(3670), 0);
}

TEST_F(PLNetwork, ChunksOfTheDownloadPreparation)
{
    CPOWERLINK_Master* m = plMaster();
    CNX780C* c = coupler(QStringLiteral("5"));
    ASSERT_TRUE(c);
    CPowerLinkApapter* a = m->adapter();
    a->network();
    // Whole chunks, each mapped with 800 bits; the shipped coupler offers
    // two TPDO-mappable objects and two RPDO ones.
    const struct { uint bits; uint chunks; bool ok; } cases[] = {
        {0, 0, true}, {1, 1, true}, {7, 1, true}, {800, 1, true}, {801, 2, true}, {808, 2, true}, {1600, 2, true},
        {2000, 3, false}};
    for (const auto& t : cases) {
        EXPECT_EQ(CPowerLinkApapter::chunkCount(t.bits), t.chunks) << t.bits;
        pwl::PwlNode* n = pwl::nodeOf(5, 1);
        ASSERT_TRUE(n);
        pwl::SubIndex* zero = pwl::subObjectOf(n, "1A00", "00");
        zero->actualValue = std::string("unchanged");
        EXPECT_EQ(a->mapChunks(5, t.bits, true), t.ok) << t.bits;
        if (!t.ok) {
            EXPECT_EQ(*zero->actualValue, "unchanged");
            EXPECT_EQ(a->lastErrorCode(), 25);
            continue;
        }
        if (t.chunks == 0)
            continue;
        EXPECT_EQ(*zero->actualValue, t.chunks == 1 ? "0x01" : "0x02") << t.bits;
        EXPECT_EQ(*pwl::subObjectOf(n, "1A00", "01")->actualValue, "0x0320000000016000");
        if (t.chunks == 2)
            EXPECT_EQ(*pwl::subObjectOf(n, "1A00", "02")->actualValue, "0x0320032000026000");
    }
    // Too few mappable objects: the download fails with 3675 and the core's reason.
    giveProcessData(c, 250, 1);
    m->setIECTaskName(QStringLiteral("MainTask"));
    errors.clear();
    EXPECT_FALSE(compiled());
    ASSERT_GE(errors.count(3675), 1);
    EXPECT_TRUE(errors.texts(3675).at(0).contains(QStringLiteral("(代码25)"))) << firstError().toStdString();
}

// A coupler description that writes its transmit mapping object in lower
// case ("1a00") maps as the core reads it (ids without regard to case); with
// a third TPDO-mappable object 2000 input bits take three chunks, the third
// at offset 0640.
TEST_F(PLNetwork, ALowerCaseMappingObjectAndAThirdChunk)
{
    const QString path = install.filePath(QStringLiteral("Target/HardWare/PCBasedIO/NX780C.XDD"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray xdd = file.readAll();
    file.close();
    const QByteArray mapping3 = R"(<SubObject subIndex="03" name="ObjectMapping3" objectType="7" dataType="001B" accessType="rw" defaultValue="0x0000000000000000"/>)";
    const QByteArray block3 = R"(<SubObject subIndex="03" name="Block3" objectType="7" dataType="000A" accessType="ro" PDOmapping="TPDO"/>)";
    const int tx = xdd.indexOf(R"(<Object index="1A00")");
    ASSERT_GE(tx, 0);
    xdd.insert(xdd.indexOf("</Object>", tx), mapping3);
    const int in = xdd.indexOf(R"(<Object index="6000")");
    ASSERT_GE(in, 0);
    xdd.insert(xdd.indexOf("</Object>", in), block3);
    xdd.replace(R"(index="1A00")", R"(index="1a00")");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(xdd);
    file.close();

    CPOWERLINK_Master* m = plMaster();
    CNX780C* c = coupler(QStringLiteral("5"));
    ASSERT_TRUE(c);
    CPowerLinkApapter* a = m->adapter();
    a->network();
    pwl::PwlNode* n = pwl::nodeOf(5, 1);
    ASSERT_TRUE(n);
    ASSERT_TRUE(pwl::objectOf(n, "1A00"));
    EXPECT_EQ(pwl::objectOf(n, "1A00")->idText(), "1a00");
    const struct {
        uint bits;
        const char* count;
        QList<const char*> entries;
    } cases[] = {
        {128, "0x01", {"0x0320000000016000"}},
        {2000, "0x03", {"0x0320000000016000", "0x0320032000026000", "0x0320064000036000"}},
    };
    for (const auto& t : cases) {
        EXPECT_TRUE(a->mapChunks(5, t.bits, true)) << t.bits << " " << a->lastErrorCode();
        EXPECT_EQ(*pwl::subObjectOf(n, "1A00", "00")->actualValue, t.count) << t.bits;
        for (int k = 0; k < t.entries.size(); ++k)
            EXPECT_EQ(*pwl::subObjectOf(n, "1A00", pwl::padLeft(std::to_string(k + 1), '0', 2))->actualValue,
                      t.entries.at(k))
                << t.bits << " " << k;
    }
}

TEST_F(PLNetwork, MissingInstallationData)
{
    // A coupler whose model has no PwParamInfo value: its response time has
    // no value and no limits, its range text stays.
    {
        CPOWERLINK_Master* m = plMaster();
        ASSERT_TRUE(m->managingNodeRecord());
        QFile::remove(install.filePath(QStringLiteral("Target/HardWare/PwParamInfo.ini")));
        CNX780C* c = coupler(QStringLiteral("6"));
        ASSERT_TRUE(c && c->nodeRecord());
        const DeviceParamDef& response = c->nodeRecord()->params.at(0);
        EXPECT_EQ(response.key, kResponse);
        EXPECT_EQ(response.description, QStringLiteral("300~1000"));
        EXPECT_TRUE(response.value.isEmpty() && response.lowLimit.isEmpty() && response.highLimit.isEmpty())
            << response.value.toStdString() << " " << response.lowLimit.toStdString() << " "
            << response.highLimit.toStdString();
    }
    // No PwParamInfo.ini: the managing node's record cannot be built.
    QFile::remove(install.filePath(QStringLiteral("Target/HardWare/PwParamInfo.ini")));
    CPOWERLINK_Master bare(ethernet());
    EXPECT_FALSE(bare.AllocInOutMem());
    EXPECT_FALSE(bare.managingNodeRecord());
    EXPECT_EQ(CPowerLinkApapter::paramInfoValue(QStringLiteral("NX796C"), QStringLiteral("1006")), QString());
}

TEST_F(PLNetwork, UnreadableStandardDictionary)
{
    // Without od.xml the MN is made but the master does not compile: 3675.
    QFile::remove(install.filePath(QStringLiteral("bin/od.xml")));
    pwl::releaseStandardDictionary();
    CPOWERLINK_Master* m = plMaster();
    ASSERT_TRUE(m->managingNodeRecord());
    errors.clear();
    EXPECT_FALSE(m->adapter()->checkMasterReady(m));
    EXPECT_EQ(errors.texts(3675), QStringList{QStringLiteral("无法读取标准对象字典od.xml")});
    pwl::releaseStandardDictionary();
}

TEST_F(PLNetwork, PagesFilledFromTheRecords)
{
    CPOWERLINK_Master* m = plMaster();
    CNX780C* c = coupler(QStringLiteral("6"));
    ASSERT_TRUE(c);
    QTabWidget tabs;
    tabs.resize(800, 600);
    ASSERT_TRUE(m->onOpenModule(&tabs));
    tabs.show();
    saveScreenshot(&tabs, QStringLiteral("powerlink_master_pages"));
    QTabWidget ctabs;
    ctabs.resize(800, 600);
    ASSERT_TRUE(c->onOpenModule(&ctabs));
    ctabs.show();
    saveScreenshot(&ctabs, QStringLiteral("powerlink_coupler_pages"));
    EXPECT_GT(ctabs.count(), 1);
}

TEST_F(PLNetwork, AnotherMastersEndKeepsTheStandardDictionary)
{
    CPOWERLINK_Master* m = plMaster();
    ASSERT_TRUE(m->managingNodeRecord());
    {
        CPOWERLINK_Master other(ethernet());
        ASSERT_TRUE(other.AllocInOutMem());
    }
    // The other master's end released the dictionary; this one reads it again.
    errors.clear();
    EXPECT_TRUE(m->adapter()->checkMasterReady(m)) << firstError().toStdString();
    EXPECT_TRUE(pwl::standardDictionaryReadable());
}

TEST_F(PLNetwork, TheGeneratedConfigurationReachesTheDownloadImage)
{
    CAppGlobalFunc::SetMainControlName(QStringLiteral("NX776"));
    QString rootName;
    ASSERT_EQ(hw->dataContainer()->addAModule(rootName, 0), 1u);
    CUnknown* root = hw->getObjectByID(1);
    auto* head = qobject_cast<CNX796C*>(addBelow(root, QStringLiteral("NX796C")));
    ASSERT_TRUE(head);
    auto* master = qobject_cast<CPOWERLINK_Master*>(addBelow(head, QStringLiteral("POWERLINK_Master")));
    ASSERT_TRUE(master && master->managingNodeRecord());
    master->setIECTaskName(QStringLiteral("MainTask"));
    auto* c1 = qobject_cast<CNX780C*>(addBelow(master, QStringLiteral("NX780C")));
    auto* c2 = qobject_cast<CNX780C*>(addBelow(master, QStringLiteral("NX780C")));
    ASSERT_TRUE(c1 && c2 && c1->nodeRecord());
    c2->paramValues()[kMode] = QStringLiteral("8");
    c2->paramValues()[kResponse] = QStringLiteral("700");
    ASSERT_TRUE(compiled()) << firstError().toStdString();
    const QByteArray cdc = readFile(GetHWFileDir() + QStringLiteral("data/mnobd.cdc"));
    ASSERT_GT(cdc.size(), 100);
    // The sample module has no outputs: no receive mapping, so the second
    // node's other mode leaves it a normal station (reassignment 80000007).
    EXPECT_TRUE(cdc.contains(QByteArray::fromHex("811f020400000007000080")));
    EXPECT_FALSE(cdc.contains(QByteArray::fromHex("811f020400000007400080")));
    EXPECT_TRUE(master->keptDownloadBytes().contains(withLength(cdc)));
    EXPECT_TRUE(image().contains(withLength(cdc)));
}
