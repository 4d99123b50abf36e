// The SFC POU in the project stream: the full chart with its children and
// constant actions read back to the same bytes (also through a project
// file), the display flags of old streams, a nested SFC child, an empty
// root, the child count, and damaged records refused with the POU unchanged.
#include "SFCTestSupport.h"

#include <cfc/CCFCPOU.h>
#include <iectextedit/CSTPOU.h>
#include <ladder/CLDPOU.h>
#include <samplebuild/SeqSample.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>
#include <projdata/ProjectStream.h>
#include <serialize/ProjectFile.h>
#include <testsupport/ChartImage.h>
#include <testsupport/ModelDump.h>

#include <QFile>
#include <QGraphicsScene>
#include <QTemporaryDir>
#include <QtEndian>

#include <functional>

namespace {

using sfctest::Chart;

// Fixture with two SFC POUs in one project: pou, which comes from the base class, and tank, which
// is given the full chart here. Tests that damage a record make it from tank and load it into pou,
// so source and target can be checked apart.
class Stream : public sfctest::SfcTest {
protected:
    void SetUp() override
    {
        // The base part has to run first, since the next line already dereferences project.
        sfctest::SfcTest::SetUp();
        tank = sfctest::sfcPou(*project, QStringLiteral("Tank"));
        // A fatal failure in SetUp keeps the test body from running, so the tests can use tank
        // without a null check of their own.
        ASSERT_NE(tank, nullptr);
        sfctest::buildFullChart(tank);
        tank->OnInitialUpdate();
        tank->UpdatePOU();
    }

    // What a refused load must leave as it was.
    static QString snapshot(CSFCPOU* p)
    {
        // The class name goes in beside each child's name, so a child replaced by one of the same
        // name in another language still changes the snapshot.
        QStringList children;
        for (CPOU* child : p->GetChildPOUMap().InOrder())
            children << child->GetPOUName() + QLatin1Char('/') + QString::fromLatin1(child->metaObject()->className());
        // The arg() calls belong to the literal alone, not to the tree text in front of it, so a
        // percent sign in the tree is not taken for a place marker. Each call fills the lowest
        // number still open, so the order of calls must follow the numbers; the call with two
        // strings fills %10 and %11 together. A new field needs the next free number and a call at
        // the matching place.
        return sfctest::describeTree(p->GetSFCFlow()) +
               QStringLiteral("ids %1\ncounts %2 %3 sizes %4 %5 %6 flags %7%8%9 paper %10\nchildren %11 (%12)\nconst %13")
                   .arg(QString::number(p->GetElementMap().size()))
                   .arg(p->GetStepCount())
                   .arg(p->GetTransCount())
                   .arg(p->GetStepLength())
                   .arg(p->GetStepHeight())
                   .arg(p->GetStepTextWidth())
                   .arg(p->GetShowStepTime())
                   .arg(p->GetShowStepComment())
                   .arg(p->GetInvisibleShow())
                   .arg(p->GetPaperType(), children.join(QLatin1Char(',')))
                   .arg(p->GetChildPOUMap().Count())
                   .arg(p->GetConstActionArray()->join(QLatin1Char(',')));
    }

    // Saves the POU after change() and undoes the change with undo().
    static QByteArray savedWith(CSFCPOU* p, const std::function<void()>& change, const std::function<void()>& undo)
    {
        // The change is made on the live POU, so the ordinary save code writes the bad value with
        // the rest of the record intact. undo() must restore exactly what change() touched: the
        // cases share one POU, and a leftover change would spoil each record made after it.
        change();
        const QByteArray bytes = sfctest::saveBytes(p);
        undo();
        return bytes;
    }

    // The array is taken by value, so the caller's good record is not altered. Four bytes replace
    // four bytes, which keeps the length and all other offsets as they were.
    static QByteArray patched(QByteArray bytes, int at, qint32 value)
    {
        QByteArray word(4, '\0');
        // QDataStream writes integers big-endian by default, so the patch must too: 4 becomes 00
        // 00 00 04 and -1 becomes FF FF FF FF.
        qToBigEndian(value, word.data());
        bytes.replace(at, 4, word);
        return bytes;
    }

    CSFCStep* step(const QString& name) { return tank->GetStepElement(name); }
    // Index into the root flow's block list. The tests rely on the order in which the full chart
    // is built: 1 is a simple block, 2 the alternative and 5 the parallel one.
    CSFCLogicBlock* rootBlock(int i) { return tank->GetSFCFlow()->GetBlockList()->at(i); }

    // Belongs to the project's station, so it is written along with every project file made from
    // that station; the fixture does not delete it.
    CSFCPOU* tank = nullptr;
};

}  // namespace

TEST_F(Stream, TheFullChartReadsBackToTheSameBytes)
{
    // Reference for the whole test: the copy, and later the POU read from a project file, must
    // both save to exactly these bytes.
    const QByteArray first = sfctest::saveBytes(tank);
    CSFCPOU copy;
    ASSERT_TRUE(sfctest::loadBytes(&copy, first)) << copy.LastLoadError().toStdString();
    EXPECT_EQ(sfctest::saveBytes(&copy), first);
    // Equal bytes show only that what is written survives. The snapshot and the id keys also
    // compare the state the loader has to rebuild, such as the element map and the counts.
    EXPECT_EQ(snapshot(&copy), snapshot(tank));
    EXPECT_EQ(copy.GetElementMap().keys(), tank->GetElementMap().keys());
    EXPECT_EQ(copy.GetLogicBlockList().size(), 1);
    // The label must lead to the block object in the copy's own list, so the pointers are compared
    // and not just the label text.
    EXPECT_EQ(copy.FindJumpTargetBlock(QStringLiteral("PAR")), copy.GetLogicBlockList().first());

    // Children of every language, their bodies, shown names and marks.
    const QList<QPair<const char*, const char*>> classes = {
        {"Tank.FillTank", "CSTPOU"}, {"Tank.Drain", "CLDPOU"},      {"Tank.Mix", "CCFCPOU"},
        {"Tank.VP_4_Entry", "CSTPOU"}, {"Tank.VP_4_Exit", "CCFCPOU"}, {"Tank.VP_4", "CLDPOU"},
        {"Tank.VP_3", "CSTPOU"}};
    for (const auto& c : classes) {
        CPOU* child = nullptr;
        ASSERT_TRUE(copy.GetActionPOU(QLatin1String(c.first), child)) << c.first;
        // className() returns a C string, so the texts are compared; EXPECT_EQ would compare the
        // two addresses.
        EXPECT_STREQ(child->metaObject()->className(), c.second);
        // The links are not plain data in the record: a loaded child must point to the copy as its
        // father and share the copy's local variables, not those of tank.
        EXPECT_EQ(child->GetFatherPOU(), &copy);
        EXPECT_EQ(child->GetLocalVarContainer(), copy.GetLocalVarContainer());
    }
    CPOU* entry = nullptr;
    copy.GetActionPOU(QStringLiteral("Tank.VP_4_Entry"), entry);
    EXPECT_EQ(qobject_cast<CSTPOU*>(entry)->getSTCode(), QStringLiteral("Done := FALSE;"));
    // A child has two names. It is looked up by the stored one, Tank.VP_4_Entry, while the shown
    // one carries the step's name, Tank.Fill_Entry. Both have to survive.
    EXPECT_EQ(entry->GetPOUShowName(), QStringLiteral("Tank.Fill_Entry"));
    EXPECT_TRUE(entry->IsInternalPOU());
    CPOU* condition = nullptr;
    copy.GetActionPOU(QStringLiteral("Tank.VP_3"), condition);
    EXPECT_EQ(condition->GetPOUShowName(), QStringLiteral("Tank.TankFull"));
    EXPECT_EQ(condition->GetPOUType(), vp::PouType::Transition);
    EXPECT_EQ(*copy.GetConstActionArray(), (QStringList{"Motor", "Pump"}));

    // Every element kind with its own fields.
    auto* fill = copy.GetStepElement(QStringLiteral("Fill"));
    ASSERT_NE(fill, nullptr);
    EXPECT_TRUE(fill->HasEntryAction() && fill->HasExitAction() && fill->HasStepAction());
    EXPECT_EQ(fill->GetMinTime(), QStringLiteral("T#1s"));
    EXPECT_EQ(fill->GetActionCount(), 3);
    QStringList rows;
    // Between them these four steps use eleven qualifiers, each once. The rows are gathered over
    // all four and sorted, so the check depends on neither the order of the steps nor that of
    // their rows.
    for (const CSFCStep* s : {copy.GetStepElement(QStringLiteral("Init")), fill, copy.GetStepElement(QStringLiteral("Drain")),
                              copy.GetStepElement(QStringLiteral("Mix"))})
        for (const CSFCActionBlock* b : *s->GetActionBlockList()) {
            rows << b->GetQualifier();
            // The back pointer must lead to the step in the copy that holds the row.
            EXPECT_EQ(b->GetParentStep(), s);
        }
    rows.sort();
    EXPECT_EQ(rows, (QStringList{"D", "DS", "L", "N", "P", "P0", "P1", "R", "S", "SD", "SL"}));
    auto* init = copy.GetStepElement(QStringLiteral("Init"));
    // The text mixes Chinese and Latin characters, so a conversion to an 8-bit Latin encoding on
    // the way would show up here.
    EXPECT_EQ(init->GetComment(), QStringLiteral("开始: wait for start"));
    EXPECT_EQ(init->GetMaxTime(), QStringLiteral("T#10s"));

    // Once more through a project file.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sfc.vpk"));
    ASSERT_TRUE(vp::ProjectFile::write(path, *project->station()).ok());
    CStation target;
    const vp::ProjectFile::Result read = vp::ProjectFile::read(path, target);
    ASSERT_TRUE(read.ok()) << read.detail.toStdString();
    auto* loaded = qobject_cast<CSFCPOU*>(target.POUs().Lookup(QStringLiteral("Tank")));
    ASSERT_NE(loaded, nullptr);
    // The project file must carry the POU without changing it, so the chart taken out of the
    // station saves to the same bytes as the direct save above.
    EXPECT_EQ(sfctest::saveBytes(loaded), first);
    const QString again = dir.filePath(QStringLiteral("again.vpk"));
    ASSERT_TRUE(vp::ProjectFile::write(again, target).ok());
    QFile a(path), b(again);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    // The file written from the loaded station must match the first one byte for byte. Anything in
    // the format that varies from one write to the next, such as a time stamp, would break this.
    EXPECT_EQ(b.readAll(), a.readAll());
}

TEST_F(Stream, DisplayFlagsAndTheirOlderForm)
{
    // The three flags are set to the opposite of their defaults, so a flag that is not read cannot
    // pass by luck. 16, 16 and 4 lie on the edge of what the loader takes: 17, 17 and 3 are among
    // the refused cases of DamagedRecordsAreRefusedWhole.
    pou->SetShowStepTime(false);
    pou->SetShowStepComment(false);
    pou->SetInvisibleShow(true);
    pou->SetStepLength(16);
    pou->SetStepHeight(16);
    pou->SetStepTextWidth(4);
    const QByteArray bytes = sfctest::saveBytes(pou);
    CSFCPOU copy;
    ASSERT_TRUE(sfctest::loadBytes(&copy, bytes));
    EXPECT_FALSE(copy.GetShowStepTime());
    EXPECT_FALSE(copy.GetShowStepComment());
    EXPECT_TRUE(copy.GetInvisibleShow());
    EXPECT_EQ(copy.GetStepLength(), 16);
    EXPECT_EQ(copy.GetStepHeight(), 16);
    EXPECT_EQ(copy.GetStepTextWidth(), 4);

    // Below version 30 one bool stands where the three are: it is read and
    // the three keep their defaults.
    const int flags = sfctest::saveBytes(pou).indexOf(vp::test::streamBytes([](QDataStream& s) {
        // Search pattern for the place of the flags: five 4-byte integers, then three bools of one
        // byte each. The integers make the pattern long enough to find; the flags start 20 bytes
        // into it.
        s << qint32(1) << qint32(1) << qint32(16) << qint32(16) << qint32(4) << false << false << true;
    }));
    // indexOf() gives -1 if the pattern is not there, for instance after a change to the field
    // order. Stopping here keeps the replacement below from cutting at a wrong place.
    ASSERT_GT(flags, 0);
    QByteArray old = bytes;
    // Three one-byte flags give way to a single zero byte, so the old form is two bytes shorter
    // than the current one.
    old.replace(flags + 20, 3, QByteArray(1, '\0'));
    CSFCPOU older;
    {
        // Only the load may run as version 29. The inner block ends the scope before the save
        // further down, which has to write the current form.
        vp::SerializeVersionScope version(29);
        ASSERT_TRUE(sfctest::loadBytes(&older, old)) << older.LastLoadError().toStdString();
    }
    // The old bool was put in as 0, so the two true values cannot have come from it; they are the
    // defaults.
    EXPECT_TRUE(older.GetShowStepTime());
    EXPECT_TRUE(older.GetShowStepComment());
    EXPECT_FALSE(older.GetInvisibleShow());
    EXPECT_EQ(sfctest::describeTree(older.GetSFCFlow()), sfctest::describeTree(pou->GetSFCFlow()));
    // Written again, the current form with its three flags.
    older.SetShowStepTime(false);
    // With the three flags set as in pou, the bytes can match only if the sizes and everything
    // after the flags were read from the old form correctly.
    older.SetShowStepComment(false);
    older.SetInvisibleShow(true);
    EXPECT_EQ(sfctest::saveBytes(&older), bytes);
    // The old form read with the current gates is damaged.
    CSFCPOU current;
    // Read as current, the old record is two bytes short at the flags. The loader takes the next
    // two bytes for flags, and every later field is shifted.
    EXPECT_FALSE(sfctest::loadBytes(&current, old));
}

// Two ends of the range: a POU whose root flow has no blocks, and a POU with a chart inside its
// child.
TEST_F(Stream, ANestedSfcChildAndAnEmptyRoot)
{
    // The project builder makes POUs without a chart: an empty root reads back.
    CSFCPOU* empty = sfctest::sfcPou(*project, QStringLiteral("Seq"));
    // The rest of this part is pointless if the new POU already has blocks, so that is checked
    // first.
    ASSERT_TRUE(empty->GetSFCFlow()->GetBlockList()->isEmpty());
    const QByteArray none = sfctest::saveBytes(empty);
    CSFCPOU copy;
    ASSERT_TRUE(sfctest::loadBytes(&copy, none)) << copy.LastLoadError().toStdString();
    EXPECT_TRUE(copy.GetElementMap().isEmpty());
    EXPECT_EQ(copy.GetChildPOUMap().Count(), 0);
    EXPECT_EQ(sfctest::saveBytes(&copy), none);

    // An SFC-coded child with a chart and a child of its own.
    auto* nested = new CSFCPOU;
    nested->SetPOUName(QStringLiteral("Main.Sub"));
    nested->SetPOUType(vp::PouType::Action);
    // Gives the nested POU a chart; its three elements are counted again after the load.
    nested->InitializePOU();
    ASSERT_TRUE(nested->AddPOU(vp::PouType::Action, QStringLiteral("Main.Sub.Inner"), vp::PouLang::ST));
    // This overload takes a child that is already built, so the nested POU comes with its own
    // chart and its own child Main.Sub.Inner.
    ASSERT_TRUE(pou->AddPOU(vp::PouType::Action, nested));
    const QByteArray bytes = sfctest::saveBytes(pou);
    CSFCPOU back;
    ASSERT_TRUE(sfctest::loadBytes(&back, bytes)) << back.LastLoadError().toStdString();
    CPOU* child = nullptr;
    ASSERT_TRUE(back.GetActionPOU(QStringLiteral("Main.Sub"), child));
    auto* sub = qobject_cast<CSFCPOU*>(child);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->GetPOULanguage(), vp::PouLang::SFC);
    EXPECT_EQ(sub->GetFatherPOU(), &back);
    EXPECT_EQ(sub->GetElementMap().size(), 3);
    CPOU* inner = nullptr;
    // The lower-case spelling finds Main.Sub.Inner, so the child map of a loaded nested POU must
    // ignore case as well.
    EXPECT_TRUE(sub->GetActionPOU(QStringLiteral("main.sub.inner"), inner));
    EXPECT_EQ(sfctest::saveBytes(&back), bytes);
}

TEST_F(Stream, TheChildCountIsTheNumberOfRecords)
{
    // A name without a child and the same child twice in a row write no
    // record of their own: the stream still reads back.
    CPOUContainer& children = tank->GetChildPOUMap();
    // A copy, taken before the list is edited. It is used to put the list back and as the expected
    // result.
    const QStringList names = children.NameList();
    children.NameList().insert(1, QStringLiteral("Tank.Ghost"));
    // The first insert has moved the second name to index 2, so index 3 is right behind it. With
    // names A, B, C the list is now A, Ghost, B, B, C: five entries for three children.
    children.NameList().insert(3, names.at(1));
    const QByteArray bytes = sfctest::saveBytes(tank);
    // Put back before the comparisons, since tank is saved again at the end of the test.
    children.NameList() = names;
    CSFCPOU copy;
    ASSERT_TRUE(sfctest::loadBytes(&copy, bytes)) << copy.LastLoadError().toStdString();
    // The loader reads as many child records as the count says. Had the two extra names been
    // counted, it would take the bytes behind the last child for further children.
    EXPECT_EQ(copy.GetChildPOUMap().Count(), names.size());
    EXPECT_EQ(copy.GetChildPOUMap().NameList(), names);
    EXPECT_EQ(sfctest::saveBytes(&copy), sfctest::saveBytes(tank));
}

TEST_F(Stream, DamagedRecordsAreRefusedWhole)
{
    // Every bad record below differs from this one in a single respect. The offsets are found by
    // saving a part alone and searching for its bytes in here, so they follow changes in front of
    // that part.
    const QByteArray good = sfctest::saveBytes(tank);
    const QByteArray chart = vp::test::streamBytes([&](QDataStream& s) { tank->GetSFCFlow()->save(s); });
    const int chartAt = good.indexOf(chart);
    ASSERT_GT(chartAt, 0);
    // The first element's type code: after the root's 53 bytes and the first
    // block's points, rect, label, kind and single.
    const int firstCode = chartAt + 53 + 8 + 8 + 32 + 4 + 4 + 1;
    // The sum comes to chartAt + 110. Checking for the expected code 0 there shows that the offset
    // still fits the layout; if a field is added, the sum needs correcting and the test stops
    // here.
    ASSERT_EQ(good.mid(firstCode, 4), QByteArray::fromHex("00000000"));
    // The Stir branch: a lone step whose record ends with n = 0.
    CSFCFlow* stir = rootBlock(5)->GetFlowList()->at(1);
    // The last four bytes of this part are the branch's block count. Setting them to 1 gives a
    // branch that has an element and claims blocks too.
    const QByteArray stirBytes = vp::test::streamBytes([&](QDataStream& s) { stir->save(s); });
    const int stirAt = good.indexOf(stirBytes);
    ASSERT_GT(stirAt, 0);
    // The child count directly follows the chart.
    const int childCountAt = chartAt + chart.size();
    const int constCountAt = good.size() - (4 + 4 + 2 * 5 + 4 + 2 * 4);
    // The constant actions end the record, so their count is found from the back: 4 bytes for the
    // count, 4 + 10 for Motor and 4 + 8 for Pump, as a string is a 4-byte length plus 2 bytes per
    // character. That is 30 bytes before the end.
    ASSERT_EQ(good.mid(constCountAt, 4), QByteArray::fromHex("00000002"));
    // The block count of Init's action rows: after its base part, name,
    // name rect, box, flags, times, comment and step-action flag.
    CSFCStep* init = step(QStringLiteral("Init"));
    const QByteArray initBytes = vp::test::streamBytes([&](QDataStream& s) { init->save(s); });
    const int initAt = good.indexOf(initBytes);
    const int rowCountAt = initAt + vp::test::streamBytes([&](QDataStream& s) {
                                        s << init->GetRect() << QString() << qint32(0) << init->GetStepName()
                                          << QRectF() << QRectF() << false << false << init->GetMaxTime()
                                          << init->GetMinTime() << init->GetComment() << false;
                                    }).size();
    // Init has two action rows, so a 2 here confirms that the prefix above has the right length.
    ASSERT_EQ(good.mid(rowCountAt, 4), QByteArray::fromHex("00000002"));

    // In the good chart these blocks have the kinds 1, 2 and 0 in this order. The undo steps below
    // write those numbers back.
    CSFCLogicBlock* alternative = rootBlock(2);
    CSFCLogicBlock* parallel = rootBlock(5);
    CSFCLogicBlock* simple = rootBlock(1);
    CSFCPOU* t = tank;
    CPOU* drain = nullptr;
    CPOU* mix = nullptr;
    tank->GetActionPOU(QStringLiteral("Tank.Drain"), drain);
    tank->GetActionPOU(QStringLiteral("Tank.Mix"), mix);
    // Holds an element, or in branch a flow, while it is detached from the chart. The lambdas
    // capture by reference, and savedWith() runs both before it returns, so the two cases that use
    // taken do not disturb each other.
    CSFCElement* taken = nullptr;
    CSFCFlow* branch = nullptr;
    // Read before any case changes it, as the undo step needs the real id.
    const int mixId = step(QStringLiteral("Mix"))->GetID();

    // Three ways to damage the record: a patched number, a save with a bad value set in the POU,
    // and a cut. The size cases come in pairs just outside the limits: step length 7 and 17 around
    // 8 to 16, height 3 and 17 around 4 to 16, text width 3 and 21 around 4 to 20. Language 255 is
    // stored in one signed byte and so reads as -1. The root block count is at chartAt + 49, the
    // last four of the root's 53 bytes.
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"element type code 4", patched(good, firstCode, 4)},
        {"element type code -1", patched(good, firstCode, -1)},
        {"block kind 3", savedWith(t, [&] { alternative->SetKind(3); }, [&] { alternative->SetKind(1); })},
        {"block kind -1", savedWith(t, [&] { alternative->SetKind(-1); }, [&] { alternative->SetKind(1); })},
        {"simple block without element",
         savedWith(t, [&] { taken = simple->GetElement(); simple->SetElement(nullptr); },
                   [&] { simple->SetElement(taken); })},
        {"simple block with branches", savedWith(t, [&] { alternative->SetKind(0); }, [&] { alternative->SetKind(1); })},
        {"branch block with an element", savedWith(t, [&] { simple->SetKind(2); }, [&] { simple->SetKind(0); })},
        {"parallel block with one branch",
         savedWith(t, [&] { branch = parallel->GetFlowList()->takeLast(); },
                   [&] { parallel->GetFlowList()->append(branch); })},
        {"empty branch",
         savedWith(t, [&] { taken = stir->GetElement(); stir->SetElement(nullptr); }, [&] { stir->SetElement(taken); })},
        {"branch with an element and blocks", patched(good, stirAt + stirBytes.size() - 4, 1)},
        {"element id twice",
         savedWith(t, [&] { step(QStringLiteral("Mix"))->SetID(1); }, [&] { step(QStringLiteral("Mix"))->SetID(mixId); })},
        {"step length 7", savedWith(t, [&] { t->SetStepLength(7); }, [&] { t->SetStepLength(10); })},
        {"step length 17", savedWith(t, [&] { t->SetStepLength(17); }, [&] { t->SetStepLength(10); })},
        {"step height 3", savedWith(t, [&] { t->SetStepHeight(3); }, [&] { t->SetStepHeight(4); })},
        {"step height 17", savedWith(t, [&] { t->SetStepHeight(17); }, [&] { t->SetStepHeight(4); })},
        {"text width 3", savedWith(t, [&] { t->SetStepTextWidth(3); }, [&] { t->SetStepTextWidth(20); })},
        {"text width 21", savedWith(t, [&] { t->SetStepTextWidth(21); }, [&] { t->SetStepTextWidth(20); })},
        {"child language 4", savedWith(t, [&] { drain->SetPOULanguage(4); }, [&] { drain->SetPOULanguage(0); })},
        {"child language -1", savedWith(t, [&] { drain->SetPOULanguage(255); }, [&] { drain->SetPOULanguage(0); })},
        {"child type 0", savedWith(t, [&] { drain->SetPOUType(0); }, [&] { drain->SetPOUType(4); })},
        {"child type 2", savedWith(t, [&] { mix->SetPOUType(2); }, [&] { mix->SetPOUType(4); })},
        {"child name twice",
         savedWith(t, [&] { mix->SetPOUName(QStringLiteral("Tank.Drain")); },
                   [&] { mix->SetPOUName(QStringLiteral("Tank.Mix")); })},
        {"child without name",
         savedWith(t, [&] { mix->SetPOUName(QString()); }, [&] { mix->SetPOUName(QStringLiteral("Tank.Mix")); })},
        {"root block count beyond the stream", patched(good, chartAt + 49, 100000)},
        {"negative root block count", patched(good, chartAt + 49, -1)},
        {"action-row count beyond the stream", patched(good, rowCountAt, 0x7fffffff)},
        {"child count beyond the stream", patched(good, childCountAt, 1000000)},
        {"negative child count", patched(good, childCountAt, -3)},
        {"constant-action count beyond the stream", patched(good, constCountAt, 1000)},
        {"cut in the options", good.left(chartAt - 10)},
        {"cut in the chart", good.left(chartAt + chart.size() / 2)},
        {"cut in the children", good.left(childCountAt + 40)},
        {"cut in the constant actions", good.left(good.size() - 3)},
    };
    const QString before = snapshot(pou);
    for (const auto& c : cases) {
        // Guards the case itself: a change that never reached the stream would leave a good
        // record.
        EXPECT_NE(c.bytes, good) << c.what;
        EXPECT_FALSE(sfctest::loadBytes(pou, c.bytes)) << c.what;
        EXPECT_FALSE(pou->LastLoadError().isEmpty()) << c.what;
        // The loader may not put anything into the POU before the whole record has passed. One
        // target serves for all cases, so a part left behind by one of them would show here.
        EXPECT_EQ(snapshot(pou), before) << c.what;
    }
    // Shows that each undo step did its work, and so that each record above had only its own
    // damage.
    EXPECT_EQ(sfctest::saveBytes(tank), good);
    // Cut anywhere, the record is refused.
    for (int cut = 0; cut < good.size(); cut += 37) {
        // The cuts fall at 0, 37, 74 and so on, always short of the full size, and begin with an
        // empty record. A new POU each time keeps the cuts independent.
        CSFCPOU fresh;
        EXPECT_FALSE(sfctest::loadBytes(&fresh, good.left(cut))) << cut;
    }
    // The record itself still reads.
    CSFCPOU fresh;
    ASSERT_TRUE(sfctest::loadBytes(&fresh, good)) << fresh.LastLoadError().toStdString();
}

TEST_F(Stream, NestingDeeperThanAnyChartIsRefused)
{
    // Alternative blocks nested in their first branch, deeper than the bound.
    auto deep = [this](CSFCPOU* p, int levels) {
        // Builds a chart with the given number of alternatives around one transition, between an
        // initial step and a jump back to it.
        Chart c(p);
        CSFCLogicBlock* innermost = c.block(c.trans(QStringLiteral("t")));
        CSFCLogicBlock* current = innermost;
        // Each pass wraps what is there so far as the first branch of a new alternative; the
        // second branch is a lone transition. Two levels give an alternative holding an
        // alternative holding t.
        for (int i = 0; i < levels; ++i)
            current = c.diverge(SFCBlockKind::Alternative, {c.seq({current}), c.lone(c.trans(QStringLiteral("u")))});
        c.root({c.initStep(QStringLiteral("S")), current, c.jump(QStringLiteral("S"))});
    };
    CSFCPOU shallow, tooDeep;
    shallow.SetPOUName(QStringLiteral("A"));
    tooDeep.SetPOUName(QStringLiteral("B"));
    // One chart exactly at the bound and one a single level over it, so a bound that is off by one
    // in either direction fails the test.
    deep(&shallow, SFCChartReader::kMaxDepth);
    deep(&tooDeep, SFCChartReader::kMaxDepth + 1);
    CSFCPOU a, b;
    EXPECT_TRUE(sfctest::loadBytes(&a, sfctest::saveBytes(&shallow))) << a.LastLoadError().toStdString();
    // Saving does not check the depth, so the record that is too deep can be made with the
    // ordinary save code; the refusal comes from the reader.
    EXPECT_FALSE(sfctest::loadBytes(&b, sfctest::saveBytes(&tooDeep)));
    // The message is checked so that a refusal for some other reason does not pass as the depth
    // check.
    EXPECT_TRUE(b.LastLoadError().contains(QStringLiteral("nested"))) << b.LastLoadError().toStdString();

    // SFC children inside SFC children.
    auto chain = [](int levels) {
        // Makes a line of POUs, each the child of the one before. Two levels give P, P.C and
        // P.C.C; the topmost is not counted as a level.
        auto* top = new CSFCPOU;
        top->SetPOUName(QStringLiteral("P"));
        CSFCPOU* current = top;
        for (int i = 0; i < levels; ++i) {
            auto* child = new CSFCPOU;
            child->SetPOUName(current->GetPOUName() + QStringLiteral(".C"));
            child->SetPOUType(vp::PouType::Action);
            current->AddPOU(vp::PouType::Action, child);
            current = child;
        }
        return std::unique_ptr<CSFCPOU>(top);
    };
    CSFCPOU c1, c2;
    // The temporary returned by chain() lives until the end of the full expression, so get() stays
    // valid while the bytes are saved.
    EXPECT_TRUE(sfctest::loadBytes(&c1, sfctest::saveBytes(chain(CSFCPOU::kMaxNestedCharts).get())))
        << c1.LastLoadError().toStdString();
    EXPECT_FALSE(sfctest::loadBytes(&c2, sfctest::saveBytes(chain(CSFCPOU::kMaxNestedCharts + 1).get())));
}

TEST_F(Stream, AProjectWithADamagedChartIsRefused)
{
    QTemporaryDir dir;
    // Far above the limit of 16. Writing does not check the value, so the project file is sound
    // except for this one chart.
    tank->SetStepHeight(99);
    const QString damaged = dir.filePath(QStringLiteral("damaged.vpk"));
    ASSERT_TRUE(vp::ProjectFile::write(damaged, *project->station()).ok());
    // The file has been written, so the fixture's POU can have its normal height again.
    tank->SetStepHeight(4);

    // Stands for a project that is already open when the damaged file is read into it. Main gets a
    // chart first, so that there is something to lose.
    auto open = sfctest::buildProject();
    CSFCPOU* main = sfctest::sfcPou(*open, QStringLiteral("Main"));
    main->InitializePOU();
    const QString beforeModel = vp::test::ModelDump::dump(*open->station());
    const QByteArray beforeChart = sfctest::saveBytes(main);
    const vp::ProjectFile::Result refused = vp::ProjectFile::read(damaged, *open->station());
    EXPECT_EQ(refused.status, vp::ProjectFile::Status::Corrupted);
    EXPECT_EQ(refused.message, vp::ProjectFile::messageCorrupted());
    // firstDifference() gives an empty text for equal dumps; otherwise the failure message shows
    // where the model changed.
    EXPECT_EQ(vp::test::ModelDump::firstDifference(vp::test::ModelDump::dump(*open->station()), beforeModel)
                  .toStdString(),
              "");
    // Main is looked up again, so the check is made on the POU that the station holds after the
    // refused read.
    EXPECT_EQ(sfctest::saveBytes(sfctest::sfcPou(*open, QStringLiteral("Main"))), beforeChart);
}

TEST_F(Stream, ABoolVariableNamedByAnActionRowSurvives)
{
    CSFCActionBlock* motor = step(QStringLiteral("Init"))->GetActionBlockList()->at(1);
    // Makes sure that row 1 is the one naming Motor, since the later checks find it by that index
    // in the loaded POUs.
    ASSERT_EQ(motor->GetActionName(), QStringLiteral("Motor"));
    // Painted offline and online, saved, read back and read from a project file.
    vp::test::renderScene(
        [this](QGraphicsScene* scene) {
            tank->SetSFCScene(scene);
            tank->AddSFCFlowToScene();
        },
        QRect(0, 0, 900, 1200), [this]() { tank->SetSFCScene(nullptr); });
    // The flag is global, so it has to be reset after the painting or later tests would run as
    // online. No ASSERT stands between the two calls, as a fatal failure would skip the reset.
    CAppGlobalFunc::SetOnlineProjectFlag(1);
    // Cleared after the offline painting, so the check below shows whether painting online marks
    // the POU as changed.
    tank->SetPOUChanged(false);
    vp::test::renderScene(
        [this](QGraphicsScene* scene) {
            tank->SetSFCScene(scene);
            tank->AddSFCFlowToScene();
        },
        QRect(0, 0, 900, 1200), [this]() { tank->SetSFCScene(nullptr); });
    CAppGlobalFunc::SetOnlineProjectFlag(0);
    EXPECT_EQ(motor->GetActionName(), QStringLiteral("Motor"));
    EXPECT_FALSE(tank->IsPOUChanged());

    CSFCPOU copy;
    ASSERT_TRUE(sfctest::loadBytes(&copy, sfctest::saveBytes(tank)));
    EXPECT_EQ(copy.GetStepElement(QStringLiteral("Init"))->GetActionBlockList()->at(1)->GetActionName(),
              QStringLiteral("Motor"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("motor.vpk"));
    ASSERT_TRUE(vp::ProjectFile::write(path, *project->station()).ok());
    CStation target;
    ASSERT_TRUE(vp::ProjectFile::read(path, target).ok());
    auto* loaded = qobject_cast<CSFCPOU*>(target.POUs().Lookup(QStringLiteral("Tank")));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetStepElement(QStringLiteral("Init"))->GetActionBlockList()->at(1)->GetActionName(),
              QStringLiteral("Motor"));
}

// Each child of the sample chart SEQ is filed under an entry (name, type,
// language) and its own record repeats them. A record that says otherwise
// would overwrite the checked entry and be saved into it: refused, the POU
// as it was; the sample itself still reads back.
TEST_F(Stream, AChildWhoseRecordDisagreesWithItsEntryIsRefused)
{
    project->pou(QString::fromUtf8(samplebuild::kSeqDeclaration), QString(), vp::PouLang::SFC);
    // The line above creates the POU from its declaration; this one gets it as an SFC POU, still
    // to be filled by the sample builder.
    CSFCPOU* seq = sfctest::sfcPou(*project, QStringLiteral("SEQ"));
    ASSERT_NE(seq, nullptr);
    QString why;
    ASSERT_TRUE(samplebuild::buildSeqSample(seq, &why)) << why.toStdString();
    const QByteArray good = sfctest::saveBytes(seq);
    CPOU* fill = nullptr;
    CPOU* lamp = nullptr;
    // The child is named SEQ.FillAct; the lookup ignores case. Two of the cases below depend on
    // the exact spelling that is stored.
    ASSERT_TRUE(seq->GetActionPOU(QStringLiteral("SEQ.FILLACT"), fill));
    ASSERT_TRUE(seq->GetActionPOU(QStringLiteral("SEQ.LAMPACT"), lamp));

    // The bytes that the child's entry and its own record have in common: the name, then type and
    // language in one signed byte each.
    auto entry = [](const CPOU* child) {
        return vp::test::streamBytes([child](QDataStream& s) {
            s << child->GetPOUName() << qint8(child->GetPOUType()) << qint8(child->GetPOULanguage());
        });
    };
    // The chart saved with the child's record changed, its entry put back.
    auto crafted = [&](CPOU* child, const std::function<void()>& change, const std::function<void()>& undo) {
        // Taken before the change, as these bytes have to go back into the entry afterwards.
        const QByteArray kept = entry(child);
        change();
        const QByteArray changed = entry(child);
        QByteArray bytes = sfctest::saveBytes(seq);
        undo();
        // After the change both places hold the new values. The entry is written before the
        // record, so the first match is the entry; with the old bytes put back there, only the
        // record differs.
        const int at = bytes.indexOf(changed);
        // An EXPECT because the lambda returns a value; the ASSERT macros can only be used where
        // the function returns void.
        EXPECT_GT(at, 0);
        return bytes.replace(at, changed.size(), kept);
    };
    // Language, type and name are each made to disagree. The last case differs only in upper and
    // lower case: such a name would find the same child, yet the record has to repeat the entry's
    // spelling exactly.
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"an ST action whose record says language 47",
         crafted(fill, [&] { fill->SetPOULanguage(47); }, [&] { fill->SetPOULanguage(vp::PouLang::ST); })},
        {"an LD action whose record says ST",
         crafted(lamp, [&] { lamp->SetPOULanguage(vp::PouLang::ST); }, [&] { lamp->SetPOULanguage(vp::PouLang::LD); })},
        {"an action whose record says transition",
         crafted(fill, [&] { fill->SetPOUType(vp::PouType::Transition); }, [&] { fill->SetPOUType(vp::PouType::Action); })},
        {"an action whose record says function block",
         crafted(lamp, [&] { lamp->SetPOUType(vp::PouType::FunctionBlock); }, [&] { lamp->SetPOUType(vp::PouType::Action); })},
        {"an action whose record names another action",
         crafted(fill, [&] { fill->SetPOUName(QStringLiteral("SEQ.DrainAct")); },
                 [&] { fill->SetPOUName(QStringLiteral("SEQ.FillAct")); })},
        {"an action whose record writes its name otherwise",
         crafted(fill, [&] { fill->SetPOUName(QStringLiteral("SEQ.FILLACT")); },
                 [&] { fill->SetPOUName(QStringLiteral("SEQ.FillAct")); })},
    };
    // All undo steps have run by now, so the sample must save as it did at first.
    ASSERT_EQ(sfctest::saveBytes(seq), good);
    const QString before = snapshot(pou);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NE(c.bytes, good);
        EXPECT_FALSE(sfctest::loadBytes(pou, c.bytes));
        // Some of the changed values are valid in themselves, such as ST for an action. The
        // message shows that the comparison with the entry refused them.
        EXPECT_TRUE(pou->LastLoadError().contains(QStringLiteral("its record says"))) << pou->LastLoadError().toStdString();
        EXPECT_EQ(snapshot(pou), before);
    }
    CSFCPOU copy;
    ASSERT_TRUE(sfctest::loadBytes(&copy, good)) << copy.LastLoadError().toStdString();
    EXPECT_EQ(sfctest::saveBytes(&copy), good);
}
