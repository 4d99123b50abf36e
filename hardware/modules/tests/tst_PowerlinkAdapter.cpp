// The POWERLINK adapter's pieces: parameter key paths (order, equality,
// child keys, stream form, damaged streams), value tables, the IEC type bit
// sizes, the display text of a definition, and the adapter itself (nodes and
// records, the coupler and master checks, the concise configuration).
#include "PowerlinkTestSupport.h"

#include <projdata/ProjectStream.h>
#include <testsupport/ScriptedUiHost.h>

#include <QDataStream>

using namespace vp::test;

namespace {

ParamKeyPath path(const QList<QPair<QString, QString>>& entries)
{
    ParamKeyPath p;
    for (const auto& e : entries)
        p.append(e.first, e.second);
    return p;
}

template <class T>
QByteArray bytesOf(const T& value)
{
    QByteArray data;
    QDataStream s(&data, QIODevice::WriteOnly);
    value.save(s);
    return data;
}

struct Adapter : PLStation {
    ScriptedUiHost ui;
};

}  // namespace

TEST(ParamKeyPath, OrderAndEquality)
{
    const ParamKeyPath empty;
    const ParamKeyPath a = path({{"a", "1"}, {"b", "2"}});
    const ParamKeyPath z = path({{"z", "1"}, {"y", "3"}});
    EXPECT_TRUE(empty < a);
    EXPECT_FALSE(a < empty);
    EXPECT_TRUE(empty == ParamKeyPath());
    EXPECT_FALSE(empty < ParamKeyPath());
    EXPECT_TRUE(a < z);
    EXPECT_FALSE(z < a);
    // Names never count; index texts equal ignoring case are one key.
    const ParamKeyPath upper = path({{"a", "NX796C"}});
    const ParamKeyPath lower = path({{"b", "nx796c"}});
    EXPECT_FALSE(upper < lower);
    EXPECT_FALSE(lower < upper);
    EXPECT_FALSE(upper == lower);
    EXPECT_TRUE(upper == path({{"other", "NX796C"}}));
    // Two entries are more than one, whatever the texts.
    EXPECT_TRUE(path({{"x", "zzz"}}) < path({{"a", "0"}, {"a", "0"}}));
    QMap<ParamKeyPath, int> map;
    map.insert(upper, 1);
    map.insert(lower, 2);
    EXPECT_EQ(map.size(), 1);
    EXPECT_EQ(map.value(upper), 2);
    // A strict weak ordering for mixed-case texts: "A"~"a" and "A"<"B"
    // give "a"<"B", so keys read in any order land once and are found.
    const ParamKeyPath A = path({{"n", "A"}}), a1 = path({{"n", "a"}}), B = path({{"n", "B"}}), b1 = path({{"n", "b"}});
    EXPECT_TRUE(A < B);
    EXPECT_TRUE(a1 < B);
    EXPECT_FALSE(B < a1);
    EXPECT_TRUE(A < b1);
    QMap<ParamKeyPath, int> mixed;
    for (const ParamKeyPath* k : {&B, &a1, &b1, &A, &B})
        mixed.insert(*k, 1);
    EXPECT_EQ(mixed.size(), 2);
    EXPECT_TRUE(mixed.contains(path({{"q", "a"}})) && mixed.contains(path({{"q", "B"}})));
    // Digits and upper-case model names keep their order.
    EXPECT_TRUE(path({{"n", "1006"}}) < path({{"n", "1F92"}}));
    EXPECT_TRUE(path({{"n", "NX780C"}}) < path({{"n", "NX796C"}}));
    // A parameter's key: the name and the number as "%d".
    const ParamKeyPath param(QStringLiteral("通讯故障模式"), 8217);
    EXPECT_EQ(param.count(), 1u);
    EXPECT_EQ(param.nameAt(0), QStringLiteral("通讯故障模式"));
    EXPECT_EQ(param.indexAt(0), QStringLiteral("8217"));
    EXPECT_EQ(ParamKeyPath(QStringLiteral("n"), -3).indexAt(0), QStringLiteral("-3"));
}

TEST(ParamKeyPath, ChildKeys)
{
    const ParamKeyPath parent = path({{"A", "NX796C"}, {"B", "8217"}});
    ParamKeyPath key = path({{"x", "1"}});
    parent.makeChildKey(key);
    ASSERT_EQ(key.count(), 3u);
    EXPECT_EQ(key.nameAt(0), QStringLiteral("A"));
    EXPECT_EQ(key.indexAt(1), QStringLiteral("8217"));
    EXPECT_EQ(key.nameAt(2), QStringLiteral("ChildIndex"));
    EXPECT_EQ(key.indexAt(2), QStringLiteral("1"));
    // The empty parent; keys of no entry or two entries stay.
    ParamKeyPath seven = path({{"x", "7"}});
    ParamKeyPath().makeChildKey(seven);
    EXPECT_TRUE(seven == path({{"ChildIndex", "7"}}));
    EXPECT_EQ(seven.nameAt(0), QStringLiteral("ChildIndex"));
    ParamKeyPath none;
    parent.makeChildKey(none);
    EXPECT_TRUE(none.isEmpty());
    ParamKeyPath two = path({{"x", "1"}, {"y", "2"}});
    parent.makeChildKey(two);
    EXPECT_TRUE(two == path({{"x", "1"}, {"y", "2"}}));
}

TEST(ParamKeyPath, StreamForm)
{
    EXPECT_EQ(bytesOf(path({{"A", "5"}})).toHex(), QByteArray("00000001000000020041000000020035"));
    // An empty name is a zero-length string, never a null one.
    EXPECT_EQ(bytesOf(path({{"", "5"}})).toHex(), QByteArray("0000000100000000000000020035"));
    // Round trips, also of texts cut to their fields.
    const QString longName(100, QLatin1Char('n'));
    for (const ParamKeyPath& p : {ParamKeyPath(), path({{"响应时间(us)", "8082"}, {"ChildIndex", "1"}}),
                                  path({{longName, QString(300, QLatin1Char('9'))}})}) {
        const QByteArray data = bytesOf(p);
        ParamKeyPath back;
        QDataStream s(data);
        back.load(s);
        EXPECT_EQ(s.status(), QDataStream::Ok);
        EXPECT_TRUE(back == p);
        EXPECT_EQ(bytesOf(back), data);
    }
    ParamKeyPath cut = path({{longName, "1"}});
    EXPECT_EQ(cut.nameAt(0).size(), 64);
    // A null string reads as an empty text.
    QByteArray nullName;
    {
        QDataStream s(&nullName, QIODevice::WriteOnly);
        s << qint32(1) << QString() << QStringLiteral("9");
    }
    ParamKeyPath fromNull;
    QDataStream in(nullName);
    fromNull.load(in);
    EXPECT_EQ(fromNull.count(), 1u);
    EXPECT_EQ(fromNull.nameAt(0), QString());
    EXPECT_EQ(bytesOf(fromNull).toHex(), QByteArray("000000010000000000000002") + QByteArray("0039"));
}

TEST(ParamKeyPath, DamagedStreamsNeverCrash)
{
    const QByteArray good = bytesOf(path({{"a", "1"}, {"b", "22"}}));
    struct Case {
        const char* what;
        QByteArray data;
    };
    QList<Case> cases = {{"empty", QByteArray()},
                         {"negative count", QByteArray::fromHex("ffffffff")},
                         {"count beyond the bytes", QByteArray::fromHex("7fffffff00000000")},
                         {"string beyond the bytes", QByteArray::fromHex("0000000100001000")}};
    for (int cut = 1; cut < good.size(); ++cut)
        cases.append({"cut", good.left(cut)});
    for (const Case& c : cases) {
        ParamKeyPath p = path({{"old", "x"}});
        QDataStream s(c.data);
        EXPECT_EQ(p.load(s), 0);
        EXPECT_NE(s.status(), QDataStream::Ok) << c.what;
        // The path is consistent: no entry half read.
        EXPECT_TRUE(p.isEmpty() || p.count() == 2u) << c.what;
        ParamValueTable t;
        QDataStream ts(c.data);
        t.load(ts);
        EXPECT_LE(t.count(), 2u);
    }
}

TEST(ParamValueTable, StreamForm)
{
    ParamValueTable empty;
    empty.selected = 3;
    EXPECT_EQ(bytesOf(empty).toHex(), QByteArray("0000000300000000"));
    ParamValueTable back;
    {
        QDataStream s(bytesOf(empty));
        back.load(s);
    }
    EXPECT_EQ(back.selected, 3);
    EXPECT_EQ(back.count(), 0u);
    ParamValueTable t;
    t.selected = 1;
    t.addChoice(0, QStringLiteral("复位"));
    t.addChoice(1, QStringLiteral("保持"), QStringLiteral("v"));
    const QByteArray data = bytesOf(t);
    QDataStream s(data);
    back.load(s);
    EXPECT_EQ(back.count(), 2u);
    EXPECT_EQ(back.nameAt(1), QStringLiteral("保持"));
    EXPECT_EQ(back.valueAt(1), QStringLiteral("v"));
    EXPECT_EQ(back.choices()[1].id, 1);
    EXPECT_EQ(bytesOf(back), data);
}

TEST(ParamKeyPath, IECTypeBitSizes)
{
    const struct {
        quint32 type;
        qint32 bits;
    } rows[] = {{0, 1}, {12, 1}, {2, 8}, {14, 8}, {1, 16}, {3, 16}, {4, 32}, {5, 32}, {6, 32}, {22, 64},
                {7, 0}, {10, 0}, {15, 0}, {16, 0}, {17, 0}, {27, 0}, {28, 0}, {29, 0}, {99, 0}};
    for (const auto& r : rows)
        EXPECT_EQ(GetIECTypeBitSize(r.type), r.bits) << r.type;
}

TEST(DeviceDescRecord, DisplayTextsAndMaps)
{
    EXPECT_EQ(GetParamDisplayText(nullptr), QString());
    DeviceParamDef mode = choiceParam(QStringLiteral("通讯故障模式"), 8217, {{0, "a"}, {7, "b"}}, 1);
    EXPECT_EQ(GetParamDisplayText(&mode), QStringLiteral("7"));
    mode.table.selected = 2;
    EXPECT_EQ(GetParamDisplayText(&mode), QString());
    mode.table.selected = 0;
    mode.hasTable = false;
    EXPECT_EQ(GetParamDisplayText(&mode), QString());
    const DeviceParamDef cycle = numericParam(QStringLiteral("c"), 1, QStringLiteral("abc"), "0", "9");
    EXPECT_EQ(GetParamDisplayText(&cycle), QStringLiteral("abc"));

    const DeviceDescRecord mn = mnRecord();
    ParamValueMap values;
    ParamFlagMap flags;
    ASSERT_TRUE(FillParamValueMap(mn.params, values));
    ASSERT_TRUE(FillParamEditableMap(mn.params, flags));
    ParamKeyPath front = ParamKeyPath(QStringLiteral("x"), 1);
    mn.params.at(1).key.makeChildKey(front);
    EXPECT_EQ(values.size(), 4);
    EXPECT_EQ(values.value(front), QStringLiteral("5"));
    EXPECT_FALSE(flags.value(front));
    EXPECT_TRUE(flags.value(mn.params.at(0).key));
    // Counts without their arrays.
    DeviceDescRecord broken = mn;
    broken.params.count = 5;
    EXPECT_FALSE(FillParamEditableMap(broken.params, flags));
    broken = mn;
    broken.params.at(1).children.count = 3;
    EXPECT_FALSE(FillParamValueMap(broken.params, values));
}

TEST_F(Adapter, NodesAndRecords)
{
    CPowerLinkApapter a;
    // A controlled node before the managing node has no network to join.
    EXPECT_EQ(a.addNodeByName(QStringLiteral("NX780C"), 3), nullptr);
    DeviceDescRecord* mn = a.addNodeByName(QStringLiteral("NX796C"), 240);
    ASSERT_TRUE(mn);
    EXPECT_EQ(mn->key.indexAt(0), QStringLiteral("NX796C"));
    EXPECT_TRUE(a.hasNode(240));
    DeviceDescRecord* first = a.addNodeByName(QStringLiteral("NX780C"), 3);
    DeviceDescRecord* second = a.addNodeByName(QStringLiteral("NX780C"), 4);
    ASSERT_TRUE(first);
    EXPECT_EQ(first, second);  // one record per model
    EXPECT_EQ(a.currentNodeId(), 4);
    EXPECT_EQ(a.records().size(), 2);
    for (int id : {0, 240 + 1, -1, 1000})
        EXPECT_EQ(a.addNodeByName(QStringLiteral("NX780C"), id), nullptr) << id;
    EXPECT_TRUE(a.addNodeByName(QStringLiteral("NX780C"), 1));
    EXPECT_TRUE(a.addNodeByName(QStringLiteral("NX780C"), 239));
    EXPECT_EQ(a.addNodeByName(QStringLiteral("NX999"), 5), nullptr);
    EXPECT_EQ(a.addNodeByName(QString(), 5), nullptr);
    ParamKeyPath key;
    EXPECT_FALSE(a.makeNodeKey(QString(), key));
    EXPECT_TRUE(a.makeNodeKey(QStringLiteral("nx780c"), key));
    EXPECT_EQ(key.nameAt(0), QStringLiteral("NX780C"));
    EXPECT_EQ(key.indexAt(0), QStringLiteral("NX780C"));
    EXPECT_EQ(a.minCNNodeId(), 1);
    EXPECT_EQ(a.maxCNNodeId(), 239);
    EXPECT_EQ(CPowerLinkApapter::nodeIdHex(10), QStringLiteral("0A"));
    EXPECT_EQ(CPowerLinkApapter::nodeIdHex(200), QStringLiteral("C8"));
    // No configuration without a master.
    char* cdc = nullptr;
    uint length = 0;
    EXPECT_FALSE(a.generateCDC(nullptr, cdc, length));
    CPowerLinkApapter::clearRegistrations();
    EXPECT_FALSE(a.generateCDC(nullptr, cdc, length));
    EXPECT_EQ(cdc, nullptr);
    EXPECT_EQ(length, 0u);
    // Records already handed out stay.
    EXPECT_EQ(first->params.count, 3u);
}

TEST_F(Adapter, TheCouplersChecks)
{
    CNX780C* c = coupler(QStringLiteral("10"));
    ASSERT_TRUE(c && c->nodeRecord());
    CPowerLinkApapter* a = c->adapter();
    ASSERT_TRUE(a);
    errors.clear();
    EXPECT_TRUE(a->checkCNIOLimits(c));
    EXPECT_TRUE(errors.list.isEmpty());
    // Sub-index 0A of the managing node's tables; ids in any case.
    const ParamKeyPath mode(QStringLiteral("通信模式"), 8065);
    const ParamKeyPath response(QStringLiteral("响应时间(us)"), 8082);
    CPowerLinkApapter::registerObjectDefault(QStringLiteral("nx796c"), QStringLiteral("1f81"), QStringLiteral("0a"),
                                             QStringLiteral("7"));
    EXPECT_FALSE(a->checkCNIOLimits(c));
    EXPECT_EQ(errors.texts(3683), QStringList{QStringLiteral("通信模式")});
    c->paramValues()[mode] = QStringLiteral("8");
    errors.clear();
    CPowerLinkApapter::registerObjectDefault(QStringLiteral("NX796C"), QStringLiteral("1F92"), QStringLiteral("0A"),
                                             QStringLiteral("500"));
    EXPECT_FALSE(a->checkCNIOLimits(c));
    EXPECT_EQ(errors.texts(3686), QStringList{QStringLiteral("响应时间(us)")});
    c->paramValues()[response] = QStringLiteral("600");
    errors.clear();
    EXPECT_TRUE(a->checkCNIOLimits(c));
    // An empty default never matches; a missing sub-index is said.
    CPowerLinkApapter::registerObjectDefault(QStringLiteral("NX796C"), QStringLiteral("1F92"), QStringLiteral("0A"),
                                             QString());
    EXPECT_TRUE(a->checkResponseNotDefault(c));
    CNX780C* far = coupler(QStringLiteral("30"));
    ASSERT_TRUE(far);
    errors.clear();
    EXPECT_FALSE(a->checkCNIOLimits(far));
    EXPECT_EQ(errors.texts(3683), QStringList{QStringLiteral("通信模式: 找不到主站对象1F81的子索引1E")});
}

TEST_F(Adapter, ParametersEqualToTheDescriptionsDefault)
{
    // A parameter from the third on whose key names an object and a
    // sub-index of the coupler's own description.
    DeviceDescRecord cn = cnRecord(standardModules());
    DeviceParamDef& extra = cn.params.add();
    extra = numericParam(QStringLiteral("滤波"), 0, QStringLiteral("3"), "0", "9");
    extra.key = path({{"滤波", "2001"}, {"sub", "01"}});
    CPowerLinkApapter::registerDescription(cn);
    CPowerLinkApapter::registerObjectDefault(QStringLiteral("NX780C"), QStringLiteral("2001"), QStringLiteral("01"),
                                             QStringLiteral("3"));
    CNX780C* c = coupler(QStringLiteral("5"));
    ASSERT_TRUE(c && c->nodeRecord());
    errors.clear();
    EXPECT_FALSE(c->adapter()->checkCNIOLimits(c));
    EXPECT_EQ(errors.texts(3679), QStringList{QStringLiteral("滤波 不能设置为XDD文件中的默认值!")});
    c->paramValues()[extra.key] = QStringLiteral("4");
    EXPECT_TRUE(c->adapter()->checkCNIOLimits(c));
}

TEST_F(Adapter, TheCouplersIOSizeLimit)
{
    // 1490 bytes pass, 1491 raise 3669 (inputs) and 3670 (outputs).
    const struct {
        int inBytes;
        int outBytes;
        QList<int> errors;
    } rows[] = {{1490, 1490, {}}, {1491, 0, {3669}}, {0, 1491, {3670}}, {1491, 1491, {3669, 3670}}};
    target.m_areaI = target.m_areaQ = 8192;
    hw->HWInitializeMemoryList();
    int row = 0;
    for (const auto& r : rows) {
        // A model of its own per row: the adapter keeps the record of a model.
        const QString model = QStringLiteral("BIG%1").arg(++row);
        CPowerLinkApapter::registerDescription(
            cnRecord({moduleRecord(QStringLiteral("BIG"), {pdo(QStringLiteral("I"), 1, 1, 2, 8 * r.inBytes),
                                                           pdo(QStringLiteral("O"), 2, 2, 2, 8 * r.outBytes)})},
                     model));
        CNX780C* c = coupler(QStringLiteral("7"), "CNX780C", model);
        ASSERT_TRUE(c);
        errors.clear();
        EXPECT_EQ(c->adapter()->checkCouplerIOSize(c), r.errors.isEmpty());
        QList<int> seen;
        for (const DPErrors::Error& e : errors.list)
            seen << e.index;
        EXPECT_EQ(seen, r.errors) << r.inBytes << " " << r.outBytes;
        if (r.inBytes > 1490) {
            EXPECT_EQ(errors.texts(3669).value(0),
                      QStringLiteral("%1 及其下添加的模块输入区总和为1491字节，超过了最大限制1490字节，请检查！")
                          .arg(c->objectName()));
        }
        drop(c);
    }
}

TEST_F(Adapter, TheMastersReadiness)
{
    CPOWERLINK_Master* m = plMaster();
    CPowerLinkApapter* a = m->adapter();
    EXPECT_TRUE(a->checkMasterReady(m));
    EXPECT_TRUE(a->checkMasterCycle(m));
    // Without the managing node's cycle object the network is not ready.
    CPowerLinkApapter::clearRegistrations();
    CPowerLinkApapter::registerDescription(mnRecord());
    CPOWERLINK_Master fresh(ethernet());
    ASSERT_TRUE(fresh.AllocInOutMem());
    EXPECT_FALSE(fresh.adapter()->checkMasterReady(&fresh));
    // A record without parameters needs nothing more.
    DeviceDescRecord bare = mnRecord();
    bare.params = PwlArray<DeviceParamDef>();
    CPowerLinkApapter::registerDescription(bare);
    CPOWERLINK_Master plain(ethernet());
    ASSERT_TRUE(plain.AllocInOutMem());
    EXPECT_TRUE(plain.adapter()->checkMasterReady(&plain));
    EXPECT_FALSE(a->checkMasterReady(nullptr));
}

TEST_F(Adapter, AddressChangesOfCouplers)
{
    CNX780C* c = coupler(QStringLiteral("3"));
    CPowerLinkApapter* a = c->adapter();
    EXPECT_TRUE(a->hasNode(3));
    EXPECT_TRUE(c->acceptAddressChange(QStringLiteral("12")));
    EXPECT_TRUE(a->hasNode(12));
    EXPECT_FALSE(a->hasNode(3));
    c->setModuleAddress(QStringLiteral("12"));
    for (const char* refused : {"0", "240", "abc"})
        EXPECT_FALSE(c->acceptAddressChange(QString::fromLatin1(refused))) << refused;
    EXPECT_FALSE(a->importCNDescription(5, QStringLiteral("NX780C"), nullptr));
    // The node of another coupler is not taken over: the core refuses the id.
    CNX780C* other = coupler(QStringLiteral("4"));
    ASSERT_TRUE(other && a->hasNode(4));
    EXPECT_FALSE(a->importCNDescription(4, QStringLiteral("NX780C"), c));
    EXPECT_EQ(a->lastErrorCode(), 17);
    EXPECT_TRUE(a->hasNode(4));
    EXPECT_TRUE(a->importCNDescription(12, QStringLiteral("NX780C"), c));
    EXPECT_TRUE(a->hasNode(12));
    // Outside a POWERLINK master the address is refused.
    CNX780C loose;
    EXPECT_FALSE(loose.acceptAddressChange(QStringLiteral("4")));
    // The coupler that goes leaves the network.
    drop(c);
    EXPECT_FALSE(a->hasNode(12));
    EXPECT_TRUE(a->hasNode(240));
}
