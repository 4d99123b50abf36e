// The element store, the body stream's round trips and the refusal of
// damaged bodies.

#include "LDTestSupport.h"

#include <projdata/CStation.h>
#include <projdata/ProjectStream.h>
#include <serialize/ProjectFile.h>
#include <testsupport/ModelDump.h>

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A POU outside any project (the stream needs a name).
struct NamedPou : CLDPOU {
    NamedPou() { SetPOUName(QStringLiteral("T")); }
};

// The project is built by the member's initializer, before SetUp runs, so SetUp only checks the
// result and looks the POU up. The pointer leads into the project and must not outlive it. Each
// test gets a new fixture, so edits to the body never reach another test.
struct Store : ::testing::Test {
    std::unique_ptr<vp::test::ProjectBuilder> project = ldtest::buildProject();
    CLDPOU* pou = nullptr;
    void SetUp() override
    {
        ASSERT_TRUE(project->ok()) << project->errors().join('\n').toStdString();
        pou = ldtest::ldPou(*project, QStringLiteral("Main"));
        ASSERT_NE(pou, nullptr);
    }
    // Loads bytes into a fresh POU of the same project.
    std::unique_ptr<CLDPOU> reload(const QByteArray& bytes, bool* ok = nullptr)
    {
        auto fresh = std::make_unique<NamedPou>();
        QDataStream s(bytes);
        // The reader has to set its stream up with prepareStream exactly as the writer did, and
        // before the first read, or the two would disagree on the encoding.
        vp::prepareStream(s);
        const bool loaded = fresh->load(s);
        if (ok)
            *ok = loaded;
        // The POU is returned after a failed load too, so that a caller can still ask it for
        // LastLoadError; whether the load worked is told only through ok.
        return fresh;
    }
};

TEST_F(Store, NewPouHasRootNetworkAndAssignNode)
{
    CLDPOU fresh;
    ASSERT_EQ(fresh.Elements().keys(), (QList<int>{1, 2, 3}));
    const CLDElement* root = fresh.GetElement(1);
    const CLDElement* network = fresh.GetElement(2);
    const CLDElement* assign = fresh.GetElement(3);
    EXPECT_EQ(root->GetKind(), LDRoot);
    EXPECT_EQ(root->GetDepth(), 1);
    EXPECT_EQ(network->GetKind(), LDNetwork);
    EXPECT_EQ(network->GetParentID(), 1);
    EXPECT_EQ(network->GetNetworkID(), 2);
    EXPECT_EQ(assign->GetKind(), LDAssign);
    EXPECT_EQ(assign->GetParentID(), 2);
    EXPECT_EQ(assign->GetNetworkID(), 2);
    EXPECT_EQ(fresh.GetNetWorkNumber(2), QStringLiteral("0001"));
    EXPECT_EQ(fresh.GetNetWorkNumber(3), QStringLiteral("0001")) << "an element gives its network's number";
    int last = 0;
    // With its one network empty the call returns false, yet it still fills in that network's ID,
    // 2. A caller must therefore test the result and not the ID.
    EXPECT_FALSE(fresh.GetLastNonEmptyNetworkID(last));
    EXPECT_EQ(last, 2);
}

TEST_F(Store, NewIdsProbeUpwardFromTheCount)
{
    struct Row {
        QList<int> ids;
        int expected;
    };
    // The probe starts at the count plus one and goes up while the ID is taken. {1, 2, 4} has
    // three entries, so 4 is tried, found taken, and 5 is given; {1, 3} starts at 3 and gives 4.
    // The free 2 is not filled.
    for (const Row& row : {Row{{1, 2, 3}, 4}, Row{{1, 2, 4}, 5}, Row{{1, 3}, 4}, Row{{1, 2, 3, 5}, 6}}) {
        NamedPou p;
        // A new POU already holds the elements 1 to 3, which would falsify the count. keys() is a
        // separate list, so deleting while walking it is sound.
        for (int id : p.Elements().keys())
            p.DelElementClear(id);
        for (int id : row.ids) {
            // The static factory knows no store and so assigns no place in one; the ID of the row
            // can be set before SetElement files the element under it.
            CLDElement* e = CLDPOU::SerializeLDElement(LDContact);
            e->SetID(id);
            p.SetElement(e);
        }
        EXPECT_EQ(p.GetNewID(), row.expected);
    }
}

TEST_F(Store, KindsOutsideTheTableGiveNothing)
{
    // The keys are compared afterwards because a refused kind must neither leave an entry behind
    // nor change the existing ones. Valid kinds run from 0 to LDKindCount - 1.
    const auto before = pou->Elements().keys();
    EXPECT_EQ(pou->CreateElement(12), nullptr);
    EXPECT_EQ(pou->CreateElement(-1), nullptr);
    EXPECT_EQ(CLDPOU::SerializeLDElement(12), nullptr);
    EXPECT_EQ(pou->Elements().keys(), before);
    for (int kind = 0; kind < LDKindCount; ++kind) {
        CLDElement* e = pou->CreateElement(kind);
        ASSERT_NE(e, nullptr) << kind;
        EXPECT_EQ(e->GetKind(), kind);
    }
}

TEST_F(Store, AssignmentSkipsADetachedNetwork)
{
    ASSERT_TRUE(ldtest::buildBody(pou, {QStringLiteral("A => Y"), QStringLiteral("B => Z")}));
    // The ID is read first, since the root no longer lists the network once RemoveChild has run.
    const int second = pou->Root()->GetChildID(1);
    pou->Root()->RemoveChild(second);
    // Removal with its children only marks the network as detached; the object stays in the store.
    // That is why copying and saving each have to leave it out themselves.
    pou->RemoveElement(pou->GetElement(second), true);
    pou->CalcRelation();
    CLDPOU copy;
    copy = *pou;
    EXPECT_EQ(copy.GetElement(second), nullptr);
    EXPECT_NE(copy.GetElement(pou->Root()->GetChildID(0)), nullptr);
    // The removed network is not saved either.
    bool ok = false;
    auto loaded = reload(ldtest::saveBytes(pou), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(loaded->GetElement(second), nullptr);
    EXPECT_EQ(ldtest::describe(loaded.get()), ldtest::describe(pou));
}

TEST_F(Store, BodiesSurviveSaveAndLoad)
{
    const QList<QStringList> bodies = {
        {},
        {QStringLiteral("A B (C | D E) => Y")},
        {QStringLiteral("/A => /Y")},
        {QStringLiteral("A => S:Y"), QStringLiteral("B => R:Y"), QStringLiteral("C => I:Z")},
        {QStringLiteral("A => JMP:loop"), QStringLiteral("LOOP: B => Y")},
        {QStringLiteral("A => /RET"), QStringLiteral("=> RET")},
        {QStringLiteral("A => [B => Y ; C => Z]")},
    };
    for (const QStringList& body : bodies) {
        NamedPou p;
        QString error;
        ASSERT_TRUE(ldtest::buildBody(&p, body, &error)) << error.toStdString();
        const QByteArray bytes = ldtest::saveBytes(&p);
        bool ok = false;
        auto loaded = reload(bytes, &ok);
        ASSERT_TRUE(ok) << body.join(" / ").toStdString() << loaded->LastLoadError().toStdString();
        EXPECT_EQ(ldtest::describe(loaded.get()), ldtest::describe(&p));
        // Saving the loaded body again must give the same bytes, which also covers stored fields
        // that the textual description may not print.
        EXPECT_EQ(ldtest::saveBytes(loaded.get()), bytes) << body.join(" / ").toStdString();
    }
}

TEST_F(Store, ChineseCommentsAndGapsInIdsSurvive)
{
    NamedPou p;
    ASSERT_TRUE(ldtest::buildBody(&p, {QStringLiteral("A => Y"), QStringLiteral("B => Z")}));
    auto* network = qobject_cast<CLDNetwork*>(p.GetElement(p.Root()->GetChildID(1)));
    network->SetComment(QStringLiteral("启动电机"));
    p.SetComment(QStringLiteral("主程序"));
    // A gap: an element freed between two others.
    CLDElement* extra = p.CreateElement(LDContact);
    const int gap = extra->GetID();
    p.DelElementClear(gap);
    CLDElement* after = p.CreateElement(LDContact);
    after->SetText(QStringLiteral("E"));
    static_cast<CLDElement*>(p.GetElement(p.GetElement(network->GetChildID(0))->GetChildID(0)));
    p.CalcRelation();
    bool ok = false;
    auto loaded = reload(ldtest::saveBytes(&p), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(loaded->GetComment(), QStringLiteral("主程序"));
    // IDs are kept by the stream, so the original network's ID finds its counterpart in the loaded
    // body.
    EXPECT_EQ(qobject_cast<CLDNetwork*>(loaded->GetElement(network->GetID()))->GetComment(), QStringLiteral("启动电机"));
    EXPECT_EQ(ldtest::saveBytes(loaded.get()), ldtest::saveBytes(&p));
}

// A body written by hand: root 1 → network 7 → assign 9 → contact 4, coil 12.
QByteArray handBody(const std::function<void(QDataStream&)>& afterRecords = nullptr, qint32 count = 5,
                    QList<qint32> rootChildren = {7}, qint32 coilKind = LDOutput)
{
    NamedPou header;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream s(&buffer);
    vp::prepareStream(s);
    // The qualified call writes only the base class part of the POU and bypasses the ladder body,
    // which is then written by hand behind it.
    header.CIECPOU::save(s);
    // Writes the part common to all kinds: kind, ID, three texts, the number of children and their
    // IDs. Fields that belong to one kind must follow directly after the call. The integers are
    // qint32 throughout because QDataStream writes a value in the width of its type.
    auto record = [&](qint32 kind, qint32 id, const QString& text, const QList<qint32>& children) {
        s << kind << id << text << QString() << QString() << qint32(children.size());
        for (qint32 c : children)
            s << c;
    };
    // The count is written as given and not derived from the records, so a caller can announce six
    // records, or -1, while five follow.
    s << count;
    record(LDRoot, 1, QString(), rootChildren);
    // Records stand in order of ID, not of depth: contact 4 comes before its parent 9. Links can
    // therefore be checked only when all records have been read.
    record(LDContact, 4, QStringLiteral("A"), {});
    s << true << QString();  // negated, address
    record(LDNetwork, 7, QString(), {9});
    s << QStringLiteral("c") << QStringLiteral("L1");
    record(LDAssign, 9, QString(), {4, 12});
    // The fields after this record stay those of a coil even when coilKind says otherwise; an
    // unknown kind has to be refused before they matter.
    record(coilKind, 12, QStringLiteral("Y"), {});
    s << false << qint8(1) << true << QString();  // negated, set, immediate, address
    if (afterRecords)
        afterRecords(s);
    s << QStringLiteral("comment") << QStringLiteral("A4");
    return bytes;
}

TEST_F(Store, AHandWrittenBodyLoadsToTheExpectedTree)
{
    bool ok = false;
    auto loaded = reload(handBody(), &ok);
    ASSERT_TRUE(ok) << loaded->LastLoadError().toStdString();
    // The contact's true flag shows as the slash, the coil's 1 as S: and its immediate flag as I:.
    // The network prints its label first, although the stream holds the comment "c" before the
    // label "L1".
    EXPECT_EQ(ldtest::describe(loaded.get()), QStringLiteral("root{net<L1|c>{assign{/A coil(S:I:Y)}}}"));
    EXPECT_EQ(loaded->GetPaperType(), QStringLiteral("A4"));
    EXPECT_EQ(loaded->GetElement(12)->GetNetworkID(), 7);
    // Depth counts from 1 at the root: network 7 is at 2, assign node 9 at 3, and the contact at
    // 4.
    EXPECT_EQ(loaded->GetElement(4)->GetDepth(), 4);
}

TEST_F(Store, AVersionZeroStreamReadsCoilsWithoutTheImmediateFlag)
{
    NamedPou p;
    ASSERT_TRUE(ldtest::buildBody(&p, {QStringLiteral("A => I:Y")}));
    QByteArray bytes;
    {
        // The version holds as long as the scope object lives, so the inner block limits it to the
        // save. The load below needs a scope of its own with the same version, or it would expect
        // a flag the bytes lack.
        vp::SerializeVersionScope scope(0);
        bytes = ldtest::saveBytes(&p);
    }
    auto fresh = std::make_unique<NamedPou>();
    QDataStream s(bytes);
    vp::prepareStream(s);
    vp::SerializeVersionScope scope(0);
    ASSERT_TRUE(fresh->load(s));
    // The coil was built as I:Y and comes back as plain Y, because version 0 has no room for the
    // flag.
    EXPECT_EQ(ldtest::describe(fresh.get()), QStringLiteral("root{net<|>{assign{A coil(Y)}}}"));
}

TEST_F(Store, DamagedBodiesAreRefusedAndTheStoreKeepsItsBody)
{
    struct Row {
        const char* what;
        QByteArray bytes;
        const char* reason;
    };
    QByteArray good = handBody();
    // The third member is a piece of the load error, so each row proves that its own check refused
    // the body. With six records announced, the reader takes the closing texts for a sixth record,
    // which it reports by its zero-based index, 5. The closing texts fill 26 bytes: cutting 3 ends
    // inside the paper type, while cutting 40 reaches back into the coil's record.
    const QList<Row> rows = {
        {"unknown kind", handBody(nullptr, 5, {7}, 12), "unknown kind"},
        {"kind -1", handBody(nullptr, 5, {7}, -1), "unknown kind"},
        {"missing child", handBody(nullptr, 5, {7, 99}), "no record carries"},
        {"count too large", handBody(nullptr, 6), "record 5"},
        {"negative count", handBody(nullptr, -1), "count"},
        {"child of two parents", handBody([](QDataStream& s) {}, 5, {7, 4}), "two parents"},
        {"root as a child", handBody(nullptr, 5, {7, 1}), "two parents"},
        {"short stream", good.left(good.size() - 3), "comment"},
        {"cut in a record", good.left(good.size() - 40), ""},
    };
    ASSERT_TRUE(ldtest::buildBody(pou, {QStringLiteral("A => Y")}));
    // One POU serves all rows, so every failed load must leave this body untouched, for the next
    // row as well as for the comparison.
    const QString before = ldtest::describe(pou);
    for (const Row& row : rows) {
        QDataStream s(row.bytes);
        vp::prepareStream(s);
        EXPECT_FALSE(pou->load(s)) << row.what;
        EXPECT_TRUE(pou->LastLoadError().contains(QLatin1String(row.reason)))
            << row.what << ": " << pou->LastLoadError().toStdString();
        EXPECT_EQ(ldtest::describe(pou), before) << row.what;
    }
    // An ID twice and a cycle, written by appending records.
    auto extra = [](qint32 kind, qint32 id, QList<qint32> children) {
        // The captures are copies because handBody calls the function later, when the parameters
        // of extra are gone.
        return [=](QDataStream& s) {
            s << kind << id << QString() << QString() << QString() << qint32(children.size());
            for (qint32 c : children)
                s << c;
            if (kind == LDContact)
                s << false << QString();
        };
    };
    // Record 20 names child 21, which has no record, so it is refused for the absent child. A real
    // cycle takes two records that name each other and is written separately below.
    const QList<Row> more = {
        {"ID twice", handBody(extra(LDContact, 4, {}), 6), "twice"},
        {"cycle", handBody(extra(LDAnd, 20, {21}), 6), "no record"},
    };
    for (const Row& row : more) {
        QDataStream s(row.bytes);
        vp::prepareStream(s);
        EXPECT_FALSE(pou->load(s)) << row.what;
        EXPECT_TRUE(pou->LastLoadError().contains(QLatin1String(row.reason)))
            << row.what << ": " << pou->LastLoadError().toStdString();
    }
    QByteArray cycle;
    {
        QBuffer buffer(&cycle);
        buffer.open(QIODevice::WriteOnly);
        QDataStream s(&buffer);
        vp::prepareStream(s);
        NamedPou header;
        header.CIECPOU::save(s);
        s << qint32(3);
        // Elements 20 and 21 are each other's child, and a 0 stands for no child. Each has exactly
        // one parent and each child has a record, so neither of those checks catches them; only a
        // search for cycles does.
        for (auto [id, child] : {std::pair<int, int>{1, 0}, {20, 21}, {21, 20}}) {
            s << qint32(id == 1 ? LDRoot : LDAnd) << qint32(id) << QString() << QString() << QString();
            if (child)
                s << qint32(1) << qint32(child);
            else
                s << qint32(0);
        }
        s << QString() << QString();
    }
    QDataStream s(cycle);
    vp::prepareStream(s);
    EXPECT_FALSE(pou->load(s));
    EXPECT_TRUE(pou->LastLoadError().contains(QLatin1String("cycle"))) << pou->LastLoadError().toStdString();
    EXPECT_EQ(ldtest::describe(pou), before);
    // Every prefix and every byte flipped: never a crash; a refusal says why.
    for (int cut = 0; cut < good.size(); cut += 7) {
        // A new POU for each pass keeps an error text from an earlier load from passing as this
        // one's. The cuts advance by 7 bytes.
        NamedPou p;
        QDataStream t(good.left(cut));
        vp::prepareStream(t);
        if (!p.load(t))
            EXPECT_FALSE(p.LastLoadError().isEmpty()) << cut;
    }
    for (int at = 0; at < good.size(); ++at) {
        QByteArray mutated = good;
        // XOR with a value other than zero always changes the byte, and each pass starts from the
        // good bytes, so exactly one byte differs. Loading may still succeed, for instance when
        // the byte belongs to a text.
        mutated[at] = char(mutated[at] ^ 0x5A);
        NamedPou p;
        QDataStream t(mutated);
        vp::prepareStream(t);
        if (!p.load(t))
            EXPECT_FALSE(p.LastLoadError().isEmpty()) << at;
    }
}

}  // namespace

namespace {

// A file that cannot be opened gives the same empty array as an empty file, so callers have to
// assert that the write succeeded first.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// The LD bodies of a project file: written, read into another station,
// written again: the same model, the same bodies and the same bytes.
TEST_F(Store, BodiesSurviveTheProjectFile)
{
    ASSERT_TRUE(ldtest::buildBody(pou, {QStringLiteral("START: A B (C | D E) => Y, S:L"),
                                        QStringLiteral("/A => [B => R:L ; C => I:Z]"),
                                        QStringLiteral("D => JMP:start"), QStringLiteral("E => /RET")}));
    pou->SetComment(QStringLiteral("主程序 梯形图"));
    CLDPOU* fb = ldtest::ldPou(*project, QStringLiteral("Fb"));
    ASSERT_TRUE(ldtest::buildBody(fb, {QStringLiteral("IN1 => Q")}));
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("a.vpk"));
    const QString second = dir.filePath(QStringLiteral("b.vpk"));
    // The dump is taken before the write and is the measure for the station read back.
    const QString expected = vp::test::ModelDump::dump(*project->station());
    ASSERT_TRUE(vp::ProjectFile::write(first, *project->station()).ok());

    CStation target;
    const vp::ProjectFile::Result read = vp::ProjectFile::read(first, target);
    ASSERT_TRUE(read.ok()) << read.detail.toStdString();
    EXPECT_EQ(vp::test::ModelDump::firstDifference(vp::test::ModelDump::dump(target), expected).toStdString(), "");
    auto* loaded = qobject_cast<CLDPOU*>(target.POUs().Lookup(QStringLiteral("Main")));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(ldtest::describe(loaded), ldtest::describe(pou));
    EXPECT_EQ(loaded->GetComment(), pou->GetComment());
    EXPECT_EQ(ldtest::saveBytes(loaded), ldtest::saveBytes(pou));
    ASSERT_TRUE(vp::ProjectFile::write(second, target).ok());
    // Equal bytes mean that nothing in the file may depend on the time of writing or on its path.
    EXPECT_EQ(fileBytes(second), fileBytes(first));
}

// A project whose LD body is damaged is refused as corrupted; the station
// it was to be read into keeps what it had.
TEST_F(Store, AProjectWithADamagedBodyIsRefused)
{
    ASSERT_TRUE(ldtest::buildBody(pou, {QStringLiteral("A => Y")}));
    // A child ID that no record carries.
    CLDElement* assign = nullptr;
    for (CLDElement* e : pou->Elements())
        if (e->GetKind() == LDAssign)
            assign = e;
    ASSERT_NE(assign, nullptr);
    // Only the ID is linked; no element 999 exists. Writing does not object to it, so the damage
    // reaches the file and is left for the reader to find.
    assign->AddChild(999, false);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("damaged.vpk"));
    ASSERT_TRUE(vp::ProjectFile::write(path, *project->station()).ok());
    // The link is needed only in the file, so the model in memory is put right again once it is
    // written.
    assign->RemoveChild(999);

    auto open = ldtest::buildProject();
    // The receiving project gets a different body from the one in the file, so that a partial
    // takeover would show in the comparisons.
    ASSERT_TRUE(ldtest::buildBody(ldtest::ldPou(*open, QStringLiteral("Main")), {QStringLiteral("B C => Z")}));
    const QString before = vp::test::ModelDump::dump(*open->station());
    const QString body = ldtest::describe(ldtest::ldPou(*open, QStringLiteral("Main")));
    const vp::ProjectFile::Result read = vp::ProjectFile::read(path, *open->station());
    EXPECT_EQ(read.status, vp::ProjectFile::Status::Corrupted);
    EXPECT_EQ(read.message, vp::ProjectFile::messageCorrupted());
    EXPECT_EQ(vp::test::ModelDump::firstDifference(vp::test::ModelDump::dump(*open->station()), before).toStdString(),
              "");
    // The POU is looked up again by name instead of through a pointer kept from before the read,
    // which would dangle if reading had replaced the station's POUs.
    EXPECT_EQ(ldtest::describe(ldtest::ldPou(*open, QStringLiteral("Main"))), body);
}
