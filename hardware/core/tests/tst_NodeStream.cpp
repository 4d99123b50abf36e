// The tree's project stream: node fields, diagnosis record by version, base
// tails, children, and the refusal of damaged sections.
#include <testsupport/HwTestNodes.h>

#include <core/HWFactory.h>
#include <core/QHWDataContainer.h>
#include <core/QHWFrameContainer.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>
#include <projdata/DiagnoseRecords.h>
#include <projdata/ProjectStream.h>
#include <projdata/VarContainers.h>

#include <gtest/gtest.h>

#include <cstring>

#include <QDataStream>

using namespace vp::test;

namespace {

// Turns a node and its subtree into text, one line per node, so that two trees can be compared as
// strings. A field that is not printed here can change without the tree comparisons noticing, so a
// new streamed field needs a place in this text. A null node gives "<empty>".
QString dump(CUnknown* node, int depth = 0)
{
    if (!node)
        return QStringLiteral("<empty>");
    QString out = QString(depth * 2, QLatin1Char(' '));
    // Each arg call fills the lowest markers still free, so the calls must keep the order of the
    // markers: the call with five strings fills %3 to %7. Two calls swapped would swap their
    // fields without an error.
    out += QStringLiteral("%1 id=%2 model=%3 name=%4 obj=%5 file=%6 addr=%7 vis=%8 need=%9 diag=%10/%11 group=%12")
               .arg(QString::fromLatin1(node->metaObject()->className()))
               .arg(node->ObjectID())
               .arg(node->getModuleName(), node->DisplayName(), node->objectName(), node->getModuleFileName(),
                    node->getModuleAddress())
               .arg(node->getIsVisable())
               .arg(node->NeedCompile())
               .arg(node->GetDiagBitOffset())
               .arg(node->GetDiagBitSize())
               .arg(node->getDiagVarGroupName());
    for (auto it = node->getModuleParmeter().cbegin(); it != node->getModuleParmeter().cend(); ++it)
        out += QStringLiteral(" %1=%2").arg(it.key(), it.value());
    if (DIAGNOSEMODULE* d = node->getDiagnose()) {
        out += QStringLiteral(" rec[%1 %2 %3 %4 %5 %6 %7]")
                   .arg(d->m_strVersion, d->m_strName)
                   .arg(d->m_byArea)
                   .arg(d->m_iSize)
                   .arg(d->m_iBaseOffset)
                   .arg(d->m_iEndOffset)
                   .arg(d->m_byPartnerFlag);
        for (DIAGNOSEVARIABLE* v : d->m_listVars)
            out += QStringLiteral(" v(%1 %2 %3 %4 %5 %6 %7)")
                       .arg(v->m_strName, v->m_strTypeName, v->m_strComment, v->m_strInitValue, v->m_strAddress)
                       .arg(v->m_iBitSize)
                       .arg(v->m_iStrLen);
    }
    // qobject_cast gives null for a node of another class, so each of these blocks adds text just
    // to the nodes it fits. Kept bytes are printed as hex because they may hold zeros or
    // unprintable values.
    if (auto* m = qobject_cast<CModule*>(node))
        out += QStringLiteral(" kept=%1").arg(QString::fromLatin1(m->keptDownloadBytes().toHex()));
    if (auto* p = qobject_cast<CProcotol*>(node))
        out += QStringLiteral(" kind=%1 task=%2 kept=%3")
                   .arg(p->getProtocolType())
                   .arg(p->getIECTaskName(), QString::fromLatin1(p->keptDownloadBytes().toHex()));
    if (auto* p = qobject_cast<CPort*>(node))
        out += QStringLiteral(" red=%1").arg(p->redundancyState());
    if (auto* io = qobject_cast<CTstIo*>(node))
        out += QStringLiteral(" io=%1/%2").arg(io->inputBytes).arg(io->outputBytes);
    out += QLatin1Char('\n');
    // Children are printed in their stored order, so a load that brings them back in another order
    // gives a different text.
    for (CUnknown* child : node->ChildObjects())
        out += dump(child, depth + 1);
    return out;
}

// Hangs a record with one variable on the node. Both objects are made with new and not freed here.
// The numbers agree with each other: base offset 16 and size 8 end at 16 + 8 - 1 = 23.
void giveDiagnose(CUnknown* node)
{
    auto* d = new DIAGNOSEMODULE;
    d->m_strVersion = QStringLiteral("1.2");
    d->m_strName = QStringLiteral("diag");
    d->m_byArea = 5;
    d->m_iSize = 8;
    d->m_iBaseOffset = 16;
    d->m_iEndOffset = 23;
    d->m_byPartnerFlag = 0;
    auto* v = new DIAGNOSEVARIABLE;
    v->m_strName = QStringLiteral("STATE");
    v->m_strTypeName = QStringLiteral("WORD");
    v->m_strComment = QStringLiteral("状态");
    // No digit follows the percent sign, so the later arg calls in dump do not take this text for
    // a marker.
    v->m_strAddress = QStringLiteral("%SW16");
    // dump does not print this field, so the trees compare equal although the value does not come
    // back from the stream.
    v->m_strOnlineValue = QStringLiteral("not stored");
    v->m_iBitSize = 16;
    d->m_listVars.append(v);
    node->setDiagnose(d);
    // The name is taken from the node itself, so it fits the node's id. With a name made for
    // another id, a load would rename the group, as LoadedUnderANewIdRenamesTheGroup shows.
    node->setDiagVarGroupName(node->expectedDiagVarGroupName());
}

// Borrowed pointers into the tree that buildTree registers in the frame, for a test that wants to
// change single nodes afterwards. They are not for use once a load has replaced that tree.
struct Tree {
    CTstCpu* cpu;
    CTstIo* io1;
    CTstIo* io2;
};

// cpu -> port -> bus -> io1, io2 registered in the frame's data container.
Tree buildTree(QHWFrameContainer& frame)
{
    QHWDataContainer* data = frame.getDataContainer();
    auto* cpu = new CTstCpu;
    auto* port = new CTstPort(cpu);
    auto* bus = new CTstBus(port);
    auto* io1 = new CTstIo(bus);
    auto* io2 = new CTstIo(bus);
    // Parents stand before their children. Each node gets the frame and an entry under its own id;
    // these five entries are the count that the round trip expects from modules().
    for (CUnknown* n : QList<CUnknown*>{cpu, port, bus, io1, io2}) {
        n->setFrameContainer(&frame);
        data->addAModule(n->ObjectID(), n);
    }
    // The larger id goes in first, so the ascending order found in the saved bytes cannot come
    // from the order of insertion.
    cpu->getModuleParmeter().insert(QStringLiteral("10089"), QStringLiteral("1"));
    cpu->getModuleParmeter().insert(QStringLiteral("10005"), QStringLiteral("x"));
    // qstrdup copies up to the first zero byte, so all three bytes must be nonzero for the copy to
    // hold the 3 bytes announced. It returns an array from new[], the same kind of buffer the bus
    // gets below.
    cpu->setDownloadBuffer(qstrdup("\x01\x02\x03"), 3);
    port->setRedundancyState(2);
    bus->setIECTaskName(QStringLiteral("Task1"));
    // 300 does not fit in one byte: it is 0x012C, the pattern by which the damage test finds this
    // length again. memset returns its first argument as void*, hence the cast.
    bus->setDownloadBuffer(static_cast<char*>(std::memset(new char[300], 0x5a, 300)), 300);
    io1->inputBytes = 7;
    io1->setModuleAddress(QStringLiteral("3"));
    io2->setIsVisable(false);
    giveDiagnose(io1);
    return {cpu, io1, io2};
}

// The reader makes nodes from the class names in the stream, so the test classes must be
// registered before a load. SetUp runs before each test, so the registration has to bear being
// repeated.
struct NodeStream : ::testing::Test {
    void SetUp() override { registerTestNodes(); }
};

}  // namespace

TEST_F(NodeStream, RoundTripIsExactAndSorted)
{
    QHWFrameContainer frame;
    buildTree(frame);
    const QString before = dump(frame.getDataContainer()->root());
    const QByteArray bytes = frame.getDataContainer()->saveBytes();
    // Taken before the load, which may raise the id counter but must not lower it; otherwise a new
    // node could get an id already in use.
    const uint counter = CUnknown::GetGlobalID();

    QHWFrameContainer other;
    ASSERT_EQ(other.getDataContainer()->loadBytes(bytes), 0);
    EXPECT_EQ(dump(other.getDataContainer()->root()), before);
    EXPECT_EQ(other.getDataContainer()->modules().size(), 5);
    // Comparing the bytes as well catches a streamed field that dump does not print.
    EXPECT_EQ(other.getDataContainer()->saveBytes(), bytes);
    EXPECT_GE(CUnknown::GetGlobalID(), counter);
    // Parameter ids come out in ascending order of their text.
    const QByteArray p1 = QByteArray::fromRawData(reinterpret_cast<const char*>(u"10005"), 10);
    const QByteArray p2 = QByteArray::fromRawData(reinterpret_cast<const char*>(u"10089"), 10);
    QByteArray be1, be2;
    // Swaps the two bytes of each UTF-16 unit: the literal lies in memory low byte first, while
    // the section holds text high byte first. '1' goes from 31 00 to 00 31, and five characters
    // make ten bytes.
    for (int i = 0; i < 10; i += 2) {
        be1 += p1[i + 1];
        be1 += p1[i];
        be2 += p2[i + 1];
        be2 += p2[i];
    }
    EXPECT_LT(bytes.indexOf(be1), bytes.indexOf(be2));
}

TEST_F(NodeStream, EmptyTreeIsAnEmptyName)
{
    QHWFrameContainer frame;
    const QByteArray bytes = frame.getDataContainer()->saveBytes();
    EXPECT_EQ(bytes, QByteArray::fromHex("ffffffff"));  // a null QString
    // Gives the load a tree to remove. The null root afterwards shows that an empty section
    // replaces the old tree and does not leave it standing.
    buildTree(frame);
    ASSERT_EQ(frame.getDataContainer()->loadBytes(bytes), 0);
    EXPECT_EQ(frame.getDataContainer()->root(), nullptr);
}

namespace {

// One test I/O module written in the form of an older serialize version.
QByteArray oldIoStream(int version, quint32 id, bool withDiag)
{
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    vp::prepareStream(s);
    // The class name opens the section and tells the reader which node to make. The fields after
    // it carry no tags, so their order and widths must stay those of the reader: one field too
    // many or too few shifts everything behind it.
    s << QString::fromLatin1(CTstIo::staticMetaObject.className());
    s << qint32(id) << QStringLiteral("TST-IO") << QStringLiteral("IO") << QStringLiteral("f.gsd")
      << QStringLiteral("TST-IO_%1").arg(id) << qint16(22) << true << false << QStringLiteral("2") << qint32(0)
      << true << qint32(128) << qint32(16);
    if (withDiag) {
        s << QStringLiteral("VP_D_TST-IO_3");
        // Each field is written from the version that has it: 51 has neither the record version
        // nor the partner flag, 52 has the first, 53 has both.
        if (version >= 52)
            s << QStringLiteral("2.0");
        // The area goes out as a 32-bit -1 and is kept as one byte, so it reads back as 255. Size
        // 2 at base offset 16 ends at 17.
        s << QStringLiteral("d") << qint32(qint8(-1)) << qint32(2) << qint32(16) << qint32(17);
        if (version >= 53)
            s << qint8(2);
        s << qint32(0);
    } else {
        // An empty group name stands for "no diagnosis": no record fields follow it, and the next
        // value is the parameter count.
        s << QString();
    }
    s << qint32(1) << QStringLiteral("10001") << QStringLiteral("v");
    // The length stands in the stream twice, here in 16 bits and again in the 32-bit count that
    // writeBytes puts before the data. The two must agree, or the section is refused.
    s << qint16(2);                  // kept bytes of the module
    s.writeBytes("\xAA\xBB", 2);
    s << quint16(5) << quint16(6) << quint32(0xFFFFFFFFu) << quint32(0xFFFFFFFFu);  // the test module's own
    // The id counter closes the section in 8 bytes. CounterNeverEndsBelowALoadedId cuts off
    // exactly these to put in another value.
    s << qint64(id);
    return bytes;
}

}  // namespace

TEST_F(NodeStream, DiagnoseRecordByVersion)
{
    // What a load makes of each form. Without a stored record version (51) it becomes "0.0";
    // without a stored partner flag (51 and 52) the record gets 1. From 53 on both come from the
    // stream.
    struct Row { int version; const char* recVersion; int partner; };
    for (const Row& r : {Row{51, "0.0", 1}, Row{52, "2.0", 1}, Row{53, "2.0", 2}, Row{55, "2.0", 2}}) {
        // The bytes do not say which version they have, so the reader learns it from this scope.
        // It must name the version that oldIoStream was given, or the fields are read out of step.
        vp::SerializeVersionScope scope(r.version);
        QHWFrameContainer frame;
        ASSERT_EQ(frame.getDataContainer()->loadBytes(oldIoStream(r.version, 3, true)), 0) << r.version;
        CUnknown* io = frame.getDataContainer()->root();
        ASSERT_NE(io, nullptr);
        ASSERT_NE(io->getDiagnose(), nullptr);
        EXPECT_EQ(io->getDiagnose()->m_strVersion, QString::fromLatin1(r.recVersion)) << r.version;
        EXPECT_EQ(int(io->getDiagnose()->m_byPartnerFlag), r.partner) << r.version;
        // The node takes the stream's flag; an older stream leaves it as it was.
        EXPECT_EQ(int(io->getPartnerFlag()), r.version >= 53 ? 2 : 0) << r.version;
        EXPECT_EQ(io->getDiagnose()->m_byArea, 255);
        EXPECT_EQ(io->getDiagVarGroupName(), QStringLiteral("VP_D_TST-IO_3"));
        EXPECT_EQ(io->getModuleParmeter().value(QStringLiteral("10001")), QStringLiteral("v"));
        EXPECT_EQ(qobject_cast<CModule*>(io)->keptDownloadBytes(), QByteArray("\xAA\xBB", 2));
    }
    // No diagnosis: the parameter count follows the group name.
    QHWFrameContainer frame;
    ASSERT_EQ(frame.getDataContainer()->loadBytes(oldIoStream(55, 4, false)), 0);
    EXPECT_EQ(frame.getDataContainer()->root()->getDiagnose(), nullptr);
}

TEST_F(NodeStream, LoadedUnderANewIdRenamesTheGroup)
{
    CStation station;
    vp::StationScope scope(&station);
    auto* group = new CGlobalVarContainer(QStringLiteral("VP_D_TST-IO_3"), 1);
    station.GroupList().append(group);
    // The map holds the name a second time, as its key. A rename therefore has to move the map
    // entry as well as change the group, and the checks below look at both.
    station.GroupMap().insert(QStringLiteral("VP_D_TST-IO_3"), group);
    // Cleared first, so that the 1 found at the end can only come from the load.
    CAppGlobalFunc::SetModifiedProjectFlag(0);

    QHWFrameContainer frame;
    // The node has id 9 while its stored group name ends in 3, which is what sets off the rename.
    // In DiagnoseRecordByVersion the id is 3, and the name stays as stored.
    ASSERT_EQ(frame.getDataContainer()->loadBytes(oldIoStream(60, 9, true)), 0);
    CUnknown* io = frame.getDataContainer()->root();
    EXPECT_EQ(io->getDiagVarGroupName(), QStringLiteral("VP_D_TST-IO_9"));
    EXPECT_EQ(group->GetGroupName(), QStringLiteral("VP_D_TST-IO_9"));
    EXPECT_FALSE(station.GroupMap().contains(QStringLiteral("VP_D_TST-IO_3")));
    EXPECT_EQ(station.GroupMap().value(QStringLiteral("VP_D_TST-IO_9")), group);
    EXPECT_EQ(CAppGlobalFunc::GetModifiedProjectFlag(), 1);
}

TEST_F(NodeStream, ProtocolKeptLengthByVersion)
{
    // The two sides of the change: 54 keeps the protocol's length in 16 bits, 55 in 32. Read in
    // the wrong width, the byte block would begin two bytes off.
    for (int version : {54, 55}) {
        QByteArray bytes;
        QDataStream s(&bytes, QIODevice::WriteOnly);
        vp::prepareStream(s);
        s << QString::fromLatin1(CTstBus::staticMetaObject.className());
        s << qint32(5) << QStringLiteral("TSTBUS") << QStringLiteral("B") << QString() << QStringLiteral("B_5")
          << qint16(24) << true << true << QStringLiteral("0") << qint32(0) << true << qint32(-1) << qint32(0)
          << QString() << qint32(0);
        s << qint16(11) << QStringLiteral("Task1");
        if (version < 55)
            s << qint16(3);
        else
            s << qint32(3);
        s.writeBytes("abc", 3);
        s << qint32(0) << qint64(5);  // no children; the counter
        vp::SerializeVersionScope scope(version);
        QHWFrameContainer frame;
        ASSERT_EQ(frame.getDataContainer()->loadBytes(bytes), 0) << version;
        auto* bus = qobject_cast<CProcotol*>(frame.getDataContainer()->root());
        ASSERT_NE(bus, nullptr);
        EXPECT_EQ(bus->keptDownloadBytes(), QByteArray("abc"));
        EXPECT_EQ(bus->getIECTaskName(), QStringLiteral("Task1"));
    }
}

TEST_F(NodeStream, DamagedSectionsAreRefusedWhole)
{
    QHWFrameContainer source;
    Tree t = buildTree(source);
    // Saved before the ids are made to clash further down, so the rows patched or cut from these
    // bytes have just the one damage they name.
    const QByteArray good = source.getDataContainer()->saveBytes();

    // Gives ASCII text the form it has in the section, two bytes per character with the high byte
    // first, but without the length before it.
    auto utf16 = [](const QByteArray& latin) {
        QByteArray out;
        for (char c : latin) {
            out += '\0';
            out += c;
        }
        return out;
    };
    const QByteArray ioName = utf16(CTstIo::staticMetaObject.className());
    const QByteArray portName = utf16(CTstPort::staticMetaObject.className());

    QList<QPair<QString, QByteArray>> rows;
    QByteArray unknown = good;
    // This is the low byte of the name's last character. Changing it leaves the length and all
    // later bytes in place, so the class name is the one thing wrong.
    unknown.replace(unknown.indexOf(ioName) + ioName.size() - 1, 1, "x");
    rows.append({QStringLiteral("unknown class"), unknown});
    QByteArray huge = good;
    const int countAt = huge.indexOf(portName) - 8;  // the children count before the name's length
    huge.replace(countAt, 4, QByteArray::fromHex("7fffffff"));
    rows.append({QStringLiteral("count 0x7FFFFFFF"), huge});
    rows.append({QStringLiteral("trailing bytes"), good + QByteArray(1, '\0')});
    // Counts and lengths that the bytes after them cannot hold.
    auto patched = [&good](const QByteArray& anchor, int back, const QByteArray& with) {
        // Overwrites as many bytes as "with" has, starting "back" bytes before the first match of
        // the anchor. The size stays the same, so the rest of the section keeps its place. With
        // back 8 before a class name, the 4-byte children count is hit and the 4-byte text length
        // is left alone.
        QByteArray bytes = good;
        const int at = bytes.indexOf(anchor);
        EXPECT_GE(at, back) << anchor.toHex().constData();
        bytes.replace(at - back, with.size(), with);
        return bytes;
    };
    rows.append({QStringLiteral("negative children count"), patched(portName, 8, QByteArray::fromHex("ffffffff"))});
    // The parameter count comes before the first id's length.
    const QByteArray firstId = QByteArray::fromHex("0000000a") + utf16("10005");
    rows.append({QStringLiteral("parameter count 0x00100000"), patched(firstId, 4, QByteArray::fromHex("00100000"))});
    rows.append({QStringLiteral("negative parameter count"), patched(firstId, 4, QByteArray::fromHex("80000000"))});
    // The diagnosis variable count comes before the first name's length.
    const QByteArray firstVar = QByteArray::fromHex("0000000a") + utf16("STATE");
    rows.append({QStringLiteral("diagnosis variables 0x7FFFFFFF"), patched(firstVar, 4, QByteArray::fromHex("7fffffff"))});
    // A kept length that its byte block does not repeat.
    rows.append({QStringLiteral("module kept length 4 for 3 bytes"),
                 patched(QByteArray::fromHex("000300000003010203"), 0, QByteArray::fromHex("0004"))});
    rows.append({QStringLiteral("protocol kept length 301 for 300 bytes"),
                 patched(QByteArray::fromHex("0000012c0000012c5a5a"), 0, QByteArray::fromHex("0000012d"))});
    // Both copies of the length get the same value, so they agree; what is wrong is that
    // 0x7FFFFF00 bytes are announced and far fewer follow.
    rows.append({QStringLiteral("protocol kept block beyond the end"),
                 patched(QByteArray::fromHex("0000012c0000012c5a5a"), 0, QByteArray::fromHex("7fffff007fffff00"))});
    // A text length counts bytes, two for each character, so 0x11 = 17 cannot be the length of a
    // text.
    rows.append({QStringLiteral("odd text length"), patched(portName, 4, QByteArray::fromHex("00000011"))});
    t.io2->SetObjectID(t.io1->ObjectID());
    rows.append({QStringLiteral("duplicate id"), source.getDataContainer()->saveBytes()});
    // Cuts at every byte up to 200 and at every seventh after that. As 7 is odd, the later cuts
    // still fall on even and odd positions in turn.
    for (int cut = 1; cut < good.size(); cut += (cut < 200 ? 1 : 7))
        rows.append({QStringLiteral("cut at %1").arg(cut), good.left(cut)});

    QHWFrameContainer target;
    buildTree(target);
    const QString before = dump(target.getDataContainer()->root());
    const int mapBefore = target.getDataContainer()->modules().size();
    for (const auto& row : rows) {
        // All rows run against the same target without rebuilding it, so something left behind by
        // one refused load would also show in the rows after it.
        const uint counter = CUnknown::GetGlobalID();
        EXPECT_EQ(target.getDataContainer()->loadBytes(row.second), -1) << row.first.toStdString();
        EXPECT_EQ(dump(target.getDataContainer()->root()), before) << row.first.toStdString();
        // Checked apart from the tree text: nodes of a half-read section could stay registered by
        // id without hanging in the tree that dump walks.
        EXPECT_EQ(target.getDataContainer()->modules().size(), mapBefore);
        EXPECT_GE(CUnknown::GetGlobalID(), counter);
    }
    // The good section still reads.
    EXPECT_EQ(target.getDataContainer()->loadBytes(good), 0);
}

TEST_F(NodeStream, CounterNeverEndsBelowALoadedId)
{
    QByteArray bytes = oldIoStream(60, 40, false);
    bytes.chop(8);
    QDataStream s(&bytes, QIODevice::Append);
    vp::prepareStream(s);
    s << qint64(2);  // a counter below the loaded id
    QHWFrameContainer frame;
    ASSERT_EQ(frame.getDataContainer()->loadBytes(bytes), 0);
    EXPECT_GE(CUnknown::GetGlobalID(), 40u);
    // A new node draws its id from the counter. Had the load taken over the stored 2, later nodes
    // could reach 40 and clash with the loaded one.
    CTstIo next;
    EXPECT_GT(next.ObjectID(), 40u);
}

namespace {
// Takes the place of Qt's message output while the many damaged sections are read, so that
// warnings do not flood the test log.
void dropMessage(QtMsgType, const QMessageLogContext&, const QString&) {}
}  // namespace

// Any byte of a section turned over: reading never crashes; it either
// refuses the section whole (the tree as it was) or reads a tree that saves
// and reads back the same.
TEST_F(NodeStream, TurnedBytesNeverBreakTheReader)
{
    QHWFrameContainer source;
    buildTree(source);
    const QByteArray good = source.getDataContainer()->saveBytes();
    QHWFrameContainer target;
    // The target is filled by a load and not by buildTree, so it can be brought back to this same
    // state later by loading the good bytes again.
    ASSERT_EQ(target.getDataContainer()->loadBytes(good), 0);
    const QString before = dump(target.getDataContainer()->root());
    const QtMessageHandler previous = qInstallMessageHandler(dropMessage);
    int refused = 0;
    for (int at = 0; at < good.size(); ++at) {
        // The masks turn all bits, the lowest bit and the highest bit: 0x03 becomes 0xFC, 0x02 and
        // 0x83. This gives wild values, near misses and changed signs.
        for (char mask : {char(0xFF), char(0x01), char(0x80)}) {
            QByteArray bytes = good;
            bytes[at] = char(bytes[at] ^ mask);
            // Both outcomes are allowed, since a turned byte inside a text or a kept buffer can
            // still give a readable section. What counts is that a refusal leaves the old tree as
            // it was.
            if (target.getDataContainer()->loadBytes(bytes) != 0) {
                ++refused;
                ASSERT_EQ(dump(target.getDataContainer()->root()), before) << at;
                continue;
            }
            // Read: what was read saves and reads back the same.
            const QByteArray again = target.getDataContainer()->saveBytes();
            ASSERT_EQ(target.getDataContainer()->loadBytes(again), 0) << at;
            ASSERT_EQ(target.getDataContainer()->saveBytes(), again) << at;
            // Puts the good tree back, so that the next turned byte starts from the state in
            // "before" and not from the altered tree just read.
            ASSERT_EQ(target.getDataContainer()->loadBytes(good), 0) << at;
            ASSERT_EQ(dump(target.getDataContainer()->root()), before) << at;
        }
    }
    qInstallMessageHandler(previous);
    // Shows that the refusing branch was reached at all; a reader that took everything would
    // otherwise pass the loop without that check.
    EXPECT_GT(refused, 0);
}
