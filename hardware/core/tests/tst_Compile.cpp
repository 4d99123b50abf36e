// Compile of the hardware tree: download records, change flags of the
// incremental download, compile errors and the CommConf image.
#include <testsupport/HwTestNodes.h>

#include <core/CCModule.h>
#include <core/HWHelpers.h>
#include <core/QHWContainer.h>
#include <core/QHWDataContainer.h>
#include <core/QHWFrameContainer.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CDisplayInfo.h>
#include <projdata/CStation.h>
#include <projdata/CTask.h>
#include <testsupport/ProjectBuilder.h>

#include <gtest/gtest.h>

#include <QtEndian>
#include <memory>

#include <QStringList>

using namespace vp::test;

namespace {

// Compiles a small controller tree and compares the records, counts, errors and download image
// that come out. Each node keeps the bytes of its own record, and the container joins them into
// the image. Test nodes carry knobs that make one step of the compile fail on demand. This
// collector listens to the message signal and copies out each error's number, text and node, so it
// has to exist before the compile whose errors are wanted. It is the receiver of its connection,
// which therefore ends with it.
struct Errors : QObject {
    Errors()
    {
        connect(CDisplayInfoMgr::getInstance(), &CDisplayInfoMgr::send2CompileInfoWindow, this,
                [this](CDisplayInfo& info) {
                    if (CError* e = info.getCError())
                        list.append({e->GetErrorIndex(), e->GetErrorContent(), e->GetElementPosition().GetHWNodeID()});
                });
    }
    struct E { int index; QString text; quint16 node; };
    QList<E> list;
};

// A controller, a port, a bus with Task1 and one I/O module below it.
struct Compile : ::testing::Test {
    void SetUp() override
    {
        registerTestNodes();
        b.task(QStringLiteral("Task1"), 0, 10000, {});
        hw = new QHWContainer(b.station());
        b.station()->SetBaseDpContainer(hw);
        cpu = new CTstCpu;
        cpu->SetObjectID(1);
        port = new CTstPort(cpu);
        bus = new CTstBus(port);
        bus->setIECTaskName(QStringLiteral("Task1"));
        io = new CTstIo(bus);
        // Ids have to be settled by now, because enter files each node under its id.
        for (CUnknown* n : QList<CUnknown*>{cpu, port, bus, io})
            enter(n);
    }
    void TearDown() override
    {
        b.station()->SetBaseDpContainer(nullptr);
        delete hw;
    }
    void enter(CUnknown* n)
    {
        n->setFrameContainer(hw->frameContainer());
        hw->dataContainer()->addAModule(n->ObjectID(), n);
    }
    // The totals start at 0 on every call, so errorsOut gives the errors of this compile alone.
    // Warnings are counted but not handed on.
    int compile(char type, uint* errorsOut = nullptr)
    {
        uint errors = 0, warnings = 0;
        const int r = hw->HWCompile(type, errors, warnings);
        if (errorsOut)
            *errorsOut = errors;
        return r;
    }
    // The container returns an array the caller must free, hence the unique_ptr of an array type.
    // A null result becomes an empty array, which the tests read as "no valid image".
    QByteArray image()
    {
        uint len = 0;
        std::unique_ptr<char[]> data(hw->HWGetDownloadData(len));
        return data ? QByteArray(data.get(), int(len)) : QByteArray();
    }

    ProjectBuilder b;
    QHWContainer* hw = nullptr;
    CTstCpu* cpu = nullptr;
    CTstPort* port = nullptr;
    CTstBus* bus = nullptr;
    CTstIo* io = nullptr;
};

// Does not check the length, so callers make sure that four bytes are there.
quint32 le32(const QByteArray& b, int at) { return qFromLittleEndian<quint32>(b.constData() + at); }

}  // namespace

TEST_F(Compile, RecordsOfTheTree)
{
    ASSERT_EQ(compile(1), 0);
    // A leaf: header, no items, no data, an empty change map, the trailer.
    const QByteArray leaf = io->keptDownloadBytes();
    // 47 header bytes, 2 for the item count, 4 for the data length, 4 for the change count and 4
    // for the trailer: 61, the length the header itself states.
    ASSERT_EQ(leaf.size(), 47 + 2 + 4 + 4 + 4);
    EXPECT_EQ(leaf.at(0), 'I');
    EXPECT_EQ(le32(leaf, 1), 61u);
    EXPECT_EQ(leaf.at(5), 'M');
    EXPECT_EQ(le32(leaf, 6), io->ObjectID());
    EXPECT_EQ(le32(leaf, 26), 32u);  // 4 input bytes
    EXPECT_EQ(le32(leaf, 34), 16u);
    EXPECT_EQ(leaf.mid(49, 8), QByteArray(8, '\0'));  // data length 0, change count 0
    // The bus: the task item, and its subtree's length in its header.
    const QByteArray rec = bus->keptDownloadBytes();
    EXPECT_EQ(rec.at(5), 'P');
    EXPECT_EQ(rec.mid(47, 2), QByteArray::fromHex("0100"));
    // 13 bytes stand before the value, as many as an item without a value takes. The name Task1
    // with its closing NUL adds 6, which makes 19.
    EXPECT_EQ(rec.mid(49, 19), QByteArray::fromHex("1227000001000008000600000054617" "36B3100"));
    // The length in a header covers the node's own record and everything below it, so a change in
    // the leaf also changes the bytes of the bus.
    EXPECT_EQ(le32(rec, 1), uint(rec.size() + leaf.size()));
    EXPECT_EQ(bus->GetConfigDataLen(), uint(rec.size() + leaf.size()));
    EXPECT_EQ(bus->GetSubRecordCount(), 1u);
    EXPECT_EQ(cpu->GetSubRecordCount(), 1u);  // the protocols on its ports
    // An empty task name is a single NUL.
    bus->setIECTaskName(QString());
    ASSERT_EQ(compile(1), 0);
    // The 13 fixed bytes and one NUL: an empty name still has a value of length 1.
    EXPECT_EQ(bus->keptDownloadBytes().mid(49, 14), QByteArray::fromHex("1227000001000008000100000000"));
}

TEST_F(Compile, BigEndianRecordAndWriters)
{
    io->knobs.orderKind = 2;  // a DP module's order
    ASSERT_EQ(compile(1), 0);
    const QByteArray leaf = io->keptDownloadBytes();
    EXPECT_EQ(leaf.at(0), 'M');
    // The same length of 61 as in the little-endian leaf, now with its high byte first.
    EXPECT_EQ(leaf.mid(1, 4), QByteArray::fromHex("0000003D"));
    // The explicit length is needed because the literal consists of NUL bytes. The id is appended
    // as a single byte, so the comparison holds for ids below 256.
    EXPECT_EQ(leaf.mid(6, 4), QByteArray::fromRawData("\0\0\0", 3) + char(io->ObjectID()));

    _tagCCParam empty;
    char buf[32] = {};
    // The writers return the number of bytes written; an item without a value takes 13.
    EXPECT_EQ(WriteCCParamItem(empty, false, buf), 13);
    // A stated length without value bytes must not make the writer read from nowhere, so the
    // result stays 13.
    empty.ValueLength = 5;  // no value bytes behind it
    EXPECT_EQ(WriteCCParamItem(empty, false, buf), 13);
    EXPECT_EQ(WriteCCParamItem(empty, false, nullptr), 0);
    _tagCCModule r;
    ResetCCModule(r);
    EXPECT_EQ(WriteCCModuleRecord(r, false, nullptr, true), 0);
    // An entry takes five bytes, four for the id and one for the flag.
    EXPECT_EQ(WriteCCAddDnEntry({7, 2}, true, buf), 5);
    EXPECT_EQ(QByteArray(buf, 5), QByteArray::fromHex("0000000702"));
}

TEST_F(Compile, RecordCountsOverPorts)
{
    auto* port2 = new CTstPort(cpu);
    enter(port2);
    for (int i = 0; i < 2; ++i)
        enter(new CTstBus(port2));
    ASSERT_EQ(compile(1), 0);
    // Ports do not count themselves: one bus on the first port and two on the second make 3 for
    // the controller.
    EXPECT_EQ(cpu->GetSubRecordCount(), 3u);
    EXPECT_EQ(port2->GetSubRecordCount(), 2u);
}

// The comparison answers true for "changed". Differing bytes or a differing length count as a
// change, two empty records do not.
TEST_F(Compile, RecordComparisonAndCopiedEntries)
{
    tagHWDevInfo a, b2;
    a.data = QByteArray::fromHex("010203");
    b2.data = QByteArray::fromHex("010204");
    EXPECT_TRUE(io->CompareAddDnloadData(&a, &b2));
    b2.data = a.data;
    EXPECT_FALSE(io->CompareAddDnloadData(&a, &b2));
    tagHWDevInfo none1, none2;
    EXPECT_FALSE(io->CompareAddDnloadData(&none1, &none2));
    b2.data.append('\0');
    EXPECT_TRUE(io->CompareAddDnloadData(&a, &b2));
    // The two records still differ here, but a port never reports that as a change.
    EXPECT_FALSE(port->CompareAddDnloadData(&a, &b2));

    _tagCCModule r;
    ResetCCModule(r);
    char buf[64] = {};
    // An uneven start shows that writing begins at the position passed in. The count is written
    // even without entries, so the position moves from 3 to 7.
    uint pos = 3;
    CUnknown::SaveCompileAddDnData(false, pos, r, buf);
    EXPECT_EQ(pos, 7u);
    r.ulAddDnCount = 2;
    r.pAddDnEntries = new _tagCCAddDnEntry[2]{{1, 1}, {2, 3}};
    pos = 0;
    CUnknown::SaveCompileAddDnData(true, pos, r, buf);
    // Four bytes of count and two entries of five bytes: 4 + 2 * 5 = 14.
    EXPECT_EQ(pos, 14u);
    EXPECT_EQ(QByteArray(buf, 4), QByteArray::fromHex("00000002"));
    ReleaseCCModule(r);
}

// Each section switches one cause on and the previous one off, and empties the list, so every
// message can be tied to a single cause.
TEST_F(Compile, ErrorsOfTheCompile)
{
    Errors errors;
    // A node without its configuration: 3673, its children not compiled.
    bus->knobs.sourceOk = false;
    uint count = 0;
    EXPECT_EQ(compile(1, &count), -1);
    EXPECT_EQ(count, 1u);
    ASSERT_EQ(errors.list.size(), 1);
    EXPECT_EQ(errors.list[0].index, 3673);
    EXPECT_EQ(errors.list[0].text, QStringLiteral("设备%1缺少配置信息！").arg(bus->DisplayName()));
    EXPECT_EQ(errors.list[0].node, bus->ObjectID());
    // Nothing was compiled before this, so empty bytes prove that the leaf was skipped.
    EXPECT_TRUE(io->keptDownloadBytes().isEmpty());
    EXPECT_TRUE(image().isEmpty());
    EXPECT_EQ(hw->m_errorCount, 0u);  // handed to the caller's total

    // A record that cannot be built: 3675 with the model name.
    bus->knobs.sourceOk = true;
    bus->knobs.recordOk = false;
    errors.list.clear();
    EXPECT_EQ(compile(1), -1);
    ASSERT_EQ(errors.list.size(), 1);
    EXPECT_EQ(errors.list[0].index, 3675);
    EXPECT_EQ(errors.list[0].text, QStringLiteral("TSTBUS 生成下装信息出错"));

    // A module record beyond the 16 bits a module keeps: 3675 too.
    bus->knobs.recordOk = true;
    // 70000 is more than 65535, the largest length that fits into 16 bits.
    io->knobs.data = QByteArray(70000, 'x');
    errors.list.clear();
    EXPECT_EQ(compile(1), -1);
    ASSERT_EQ(errors.list.size(), 1);
    EXPECT_EQ(errors.list[0].index, 3675);
    EXPECT_EQ(errors.list[0].node, io->ObjectID());
    EXPECT_TRUE(image().isEmpty());

    // No controller: 3685, its text starting with a blank.
    io->knobs.data.clear();
    // The node stays in the tree, but without the controller category the container no longer
    // finds a controller to start from.
    cpu->setModuleCategory(CModule::Device);
    errors.list.clear();
    EXPECT_EQ(compile(1), -1);
    ASSERT_EQ(errors.list.size(), 1);
    EXPECT_EQ(errors.list[0].index, 3685);
    EXPECT_EQ(errors.list[0].text, QStringLiteral(" 缺失控制器!"));
    cpu->setModuleCategory(CModule::Controller);

    // Diagnosis of another version: 3702, the controller still compiled.
    io->knobs.diagVersionOk = false;
    b.task(QStringLiteral("T1"), 0, 10000, {});
    CTask* task = b.station()->Tasks().GetTaskList().last();
    task->createDiagVars();
    // The list is valid until its last entry is removed, so the mismatch comes from that step
    // alone.
    EXPECT_TRUE(task->checkDiagnoseVersion(false));
    task->GetDiagVarList().removeLast();  // a list of an earlier version
    errors.list.clear();
    count = 0;
    // The result is 0 although two errors are counted, so the return value alone does not tell
    // whether there were errors. Task1 from SetUp adds none, even though its diagnosis variables
    // were never created.
    EXPECT_EQ(compile(1, &count), 0);
    ASSERT_EQ(errors.list.size(), 2);
    EXPECT_EQ(errors.list[0].index, 3702);
    EXPECT_EQ(errors.list[0].text, QStringLiteral("T1诊断信息的版本与当前VP版本不一致，请删除后重新添加！"));
    EXPECT_EQ(errors.list[1].text, io->DisplayName() + QStringLiteral("诊断信息的版本与当前VP版本不一致，请删除后重新添加！"));
    EXPECT_EQ(count, 2u);
    EXPECT_FALSE(task->checkDiagnoseVersion(false));  // asking remakes nothing

}

TEST_F(Compile, CommConfImage)
{
    char head[18];
    char* cursor = head;
    QHWDataContainer::FillCCHeaderInfo(cursor, false, 48);
    // The cursor is passed by reference and ends behind the 18 bytes just written.
    EXPECT_EQ(cursor, head + 18);
    EXPECT_EQ(QByteArray(head, 18), QByteArray::fromHex("436F6D6D436F6E66004930000000" "64000000"));
    // Without this reset the second header would be written past the end of head.
    cursor = head;
    QHWDataContainer::FillCCHeaderInfo(cursor, true, 48);
    EXPECT_EQ(QByteArray(head + 14, 4), QByteArray::fromHex("00000064"));

    // Nothing before a compile.
    EXPECT_TRUE(image().isEmpty());
    ASSERT_EQ(compile(1), 0);
    const QByteArray img = image();
    ASSERT_FALSE(img.isEmpty());
    // The length is given explicitly, because the text contains a NUL that would otherwise end it.
    EXPECT_EQ(img.left(10), QByteArray("CommConf\0I", 10));
    EXPECT_EQ(le32(img, 10), uint(img.size()));
    // The total is the 18 header bytes plus the controller's length, which already includes its
    // subtree.
    EXPECT_EQ(uint(img.size()), 18 + cpu->GetConfigDataLen());
    // Records follow one another from parent to child, and the port contributes none.
    EXPECT_EQ(img.mid(18), cpu->keptDownloadBytes() + bus->keptDownloadBytes() + io->keptDownloadBytes());

    // A change after the compile: the image is stale until compiled again.
    io->onProjectCompile(true);
    EXPECT_TRUE(image().isEmpty());
    ASSERT_EQ(compile(1), 0);
    // Compiling an unchanged tree again has to give exactly the same bytes.
    EXPECT_EQ(image(), img);
    hw->removeObject(io->ObjectID());
    EXPECT_TRUE(image().isEmpty());
}

// A child's id is added only to an entry that already exists for its parent. Without one the call
// does nothing and does not create it.
TEST_F(Compile, FillChildListNeedsAnEntry)
{
    hw->currentDevInfos().clear();
    bus->FillChildList(io);
    EXPECT_TRUE(hw->currentDevInfos().isEmpty());
    auto* info = new tagHWDevInfo;
    hw->currentDevInfos().insert(bus->ObjectID(), info);
    bus->FillChildList(io);
    EXPECT_EQ(info->values, QList<qint32>{qint32(io->ObjectID())});
}

// A compile error of the hardware: without a node it has no auxiliary text
// and no node position, and still counts; with one it names and finds it.
TEST_F(Compile, HardwareErrorsWithAndWithoutANode)
{
    QList<CError> seen;
    // Declared after seen and so destroyed before it, which ends the connection while the list it
    // writes to is still alive.
    QObject sink;
    QObject::connect(CDisplayInfoMgr::getInstance(), &CDisplayInfoMgr::send2CompileInfoWindow, &sink,
                     [&](CDisplayInfo& info) {
                         if (CError* e = info.getCError())
                             seen.append(*e);
                     });
    OutputHWCompileError(3673, 0, QStringLiteral("no node"), nullptr, -1, -1);
    OutputHWCompileError(3675, 0, QStringLiteral("with node"), io, 0, 2);
    // Both errors stay in the container's counter, since no compile runs here to hand them to a
    // caller's total.
    EXPECT_EQ(hw->m_errorCount, 2u);
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0].GetErrorIndex(), 3673);
    EXPECT_FALSE(seen[0].IsWarning());
    EXPECT_TRUE(seen[0].GetAuxilizryInfoStr().isEmpty());
    EXPECT_EQ(seen[0].GetElementPosition().GetHWNodeID(), 0);
    EXPECT_EQ(seen[0].GetElementPosition().GetValue4(), -1);
    EXPECT_EQ(seen[1].GetAuxilizryInfoStr(), io->DisplayName());
    EXPECT_EQ(seen[1].GetElementPosition().GetHWNodeID(), quint16(io->ObjectID()));
    // The last argument of the call arrives as the page of the position.
    EXPECT_EQ(seen[1].GetElementPosition().GetHWPage(), 2);
    EXPECT_EQ(seen[1].GetElementPosition().GetModuleType(), vp::ModuleType::Hardware);
}

// Sub-records own their items: releasing the record frees them (the
// sanitizer's leak check sees any that stay).
TEST(CCRecord, ReleaseFreesTheSubRecordsItems)
{
    _tagCCModule r;
    ResetCCModule(r);
    // The count has to match the array, because a plain pointer does not carry its length. Both
    // sub-records and the record itself get an item, so each level has something to free.
    r.usSubRecordCount = 2;
    r.pSubRecords = new _tagCCSubRecord[2];
    for (int i = 0; i < 2; ++i) {
        r.pSubRecords[i].usItemCount = 1;
        r.pSubRecords[i].pItems = new _tagCCParam[1];
        r.pSubRecords[i].pItems[0].setValue("ab", 2);
    }
    r.usItemCount = 1;
    r.pItems = new _tagCCParam[1];
    r.pItems[0].setValue("x", 1);
    ReleaseCCModule(r);
    // The release also clears the pointers, so the record does not keep addresses of freed memory.
    EXPECT_EQ(r.pSubRecords, nullptr);
    EXPECT_EQ(r.pItems, nullptr);
}

namespace {
// A Qt message handler is a plain function without a context argument, so the lines have to be
// collected in a global.
QStringList g_debugLines;
void keepDebugLine(QtMsgType, const QMessageLogContext&, const QString& text)
{
    g_debugLines << text;
}
}  // namespace

// The debug dumps of the CANopen records: a title line, then per field its
// name, tabs and the value; index, sub-index and value in hexadecimal.
TEST(CCRecord, DumpsOfTheCANopenRecords)
{
    g_debugLines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepDebugLine);
    DumpCCSdo(_tagCCSdo{0x1018, 0x11, 7, 4, 0xABCD});
    DumpCCPdoIOChannel(_tagCCPdoIOChannel{3, 0x1A, 2, 96, 16});
    // The former handler is back before the first check, so later messages take their usual way
    // and are not collected.
    qInstallMessageHandler(previous);
    QList<QPair<QString, QString>> fields;
    for (const QString& line : qAsConst(g_debugLines)) {
        const int tab = line.indexOf(QLatin1Char('\t'));
        // Splits at the first tab and drops the remaining ones, so the number of tabs is not
        // checked. A title has no tab and gets an empty value.
        fields.append({tab < 0 ? line : line.left(tab), tab < 0 ? QString() : line.mid(tab).remove(QLatin1Char('\t'))});
    }
    using F = QPair<QString, QString>;
    // The first record shows hexadecimal digits for index, sub-index and value, while the second
    // prints decimal: 0x1A appears as 26.
    const QList<F> expected = {
        F{"*********_tagCCSdo*********", ""}, F{"usIndex", "1018"}, F{"usSubIndex", "11"}, F{"usDataType", "7"},
        F{"bySize", "4"}, F{"Value", "abcd"}, F{"*********_tagCCPdoIOChannel*********", ""},
        F{"byBitOffsetInPDO", "3"}, F{"usRefId", "26"}, F{"usIOType", "2"}, F{"ulBitOffset", "96"}, F{"byLength", "16"}};
    // Stops the test on a mismatch, because the loop below indexes fields by the expected count.
    ASSERT_EQ(fields.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(fields[i].first, expected[i].first) << i;
        EXPECT_EQ(fields[i].second.toLower(), expected[i].second) << i;
    }
}
