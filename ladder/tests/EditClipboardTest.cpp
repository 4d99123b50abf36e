// The LD clipboard: what a copy carries and what a paste makes, across
// POUs, and the reader against bytes no copy wrote (any process can put
// "LD_Clipboard_V4" data on the clipboard): refused, nothing pasted, the
// store and the saved body as before.

#include "LDTestSupport.h"

#include <projdata/CAppGlobalFunc.h>

#include <QDataStream>
#include <QRandomGenerator>
#include <QSet>

#include <gtest/gtest.h>

namespace {

using ldtest::bytesDiff;

// Copies a selection of one ladder body into a byte array and reads it back into the same or
// another POU, checking the elements made, the texts listed and the rung that results. The tests
// first build a body, then set a selection, since copy and cut take what is selected. A paste puts
// new elements into the target's store and its paste list; they join a network when AddTotal is
// called with a network selected. The undo cap is global, so it is saved when the fixture is
// constructed and put back in TearDown.
struct Clip : ::testing::Test {
    int savedCap = CAppGlobalFunc::GetMaxRedoUndoNum();
    std::unique_ptr<vp::test::ProjectBuilder> project;
    CLDPOU* pou = nullptr;

    void SetUp() override
    {
        CAppGlobalFunc::SetMaxRedoUndoNum(20);
        pou = ldtest::renewProject(project);
        // A failure here skips the test body, but TearDown still runs and restores the cap.
        ASSERT_TRUE(project->ok());
    }
    void TearDown() override
    {
        CAppGlobalFunc::SetMaxRedoUndoNum(savedCap);
        project.reset();
    }
    // A failed ASSERT leaves just this helper: the calling test is marked failed and runs on with
    // whatever body the POU then has.
    void body(CLDPOU* p, const QStringList& lines)
    {
        QString error;
        ASSERT_TRUE(ldtest::buildSyncedBody(p, lines, &error)) << error.toStdString();
    }
    // The old choice is cleared before the new one is set. The first ID becomes the current
    // element; an empty list looks up ID -1 instead.
    void select(CLDPOU* p, const QList<int>& ids)
    {
        p->ClearChosenData(false);
        p->Selection() = ids;
        p->SetCurrentElement(p->GetElement(ids.value(0, -1)));
        p->SetChosenPart(1);
    }
    int network(CLDPOU* p, int n) { return p->Root()->GetChildID(n); }
    // Goes from the network to its first child, the assign node, and on to that node's first
    // child. For "A B C => Y" this is the series node, for a rung with a single box the box
    // itself. Nothing is checked for null, so the network must have a condition.
    int condition(CLDPOU* p, int n) { return p->GetElement(p->GetElement(network(p, n))->GetChildID(0))->GetChildID(0); }
    QByteArray copy(CLDPOU* p, bool* ok = nullptr)
    {
        QByteArray bytes;
        QDataStream s(&bytes, QIODevice::WriteOnly);
        const bool done = p->CopyElement(s);
        if (ok)
            *ok = done;
        return bytes;
    }
    // Each call opens a new stream at the first byte, so the same copy can be pasted repeatedly.
    bool paste(CLDPOU* p, const QByteArray& bytes)
    {
        QDataStream s(bytes);
        return p->ReadClipBoard(s);
    }
    QSet<int> keys(CLDPOU* p)
    {
        QSet<int> out;
        for (auto it = p->Elements().cbegin(); it != p->Elements().cend(); ++it)
            out.insert(it.key());
        return out;
    }
};

TEST_F(Clip, WhatACopyCarriesAndAPasteMakes)
{
    body(pou, {"A B C => Y", "(D | E) => Z"});
    CLDElement* series = pou->GetElement(condition(pou, 0));
    // Two contacts of a series node: one new series node holding two contacts.
    select(pou, {series->GetChildID(0), series->GetChildID(1)});
    QByteArray bytes = copy(pou);
    CLDPOU* other = ldtest::ldPou(*project, QStringLiteral("Fb"));
    // Read before the paste, as the first pasted element is expected to get exactly this number.
    const int firstNew = other->GetNewID();
    ASSERT_TRUE(paste(other, bytes));
    ASSERT_EQ(other->PasteList().size(), 1);
    // The operand texts of the pasted contacts are listed, in record order.
    EXPECT_EQ(other->PasteTexts(), (QStringList{"A", "B"}));
    CLDElement* pasted = other->GetElement(other->PasteList().first());
    EXPECT_EQ(pasted->GetKind(), LDAnd);
    EXPECT_EQ(pasted->GetID(), firstNew) << "the IDs follow the target POU's numbering";
    ASSERT_EQ(pasted->ChildCount(), 2);
    EXPECT_EQ(other->GetElement(pasted->GetChildID(0))->GetText(), QStringLiteral("A"));
    EXPECT_EQ(other->GetElement(pasted->GetChildID(1))->GetText(), QStringLiteral("B"));
    // Inserted into the other POU's empty network.
    select(other, {network(other, 0)});
    // No coil was copied, so the rung ends at "=>". Filling the last network also adds the empty
    // one that follows it.
    ASSERT_TRUE(other->AddTotal(0));
    EXPECT_EQ(ldtest::compact(other), (QStringList{"A B =>", ""}));

    // Two networks: two networks in the paste list and no container left.
    select(pou, {network(pou, 0), network(pou, 1)});
    bytes = copy(pou);
    // Texts of the earlier paste may still be in the list, so its length is taken first and mid()
    // picks out what this paste appended.
    const int texts = other->PasteTexts().size();
    ASSERT_TRUE(paste(other, bytes));
    ASSERT_EQ(other->PasteList().size(), 2);
    // Contacts and coils alike.
    EXPECT_EQ(other->PasteTexts().mid(texts), (QStringList{"A", "B", "C", "Y", "D", "E", "Z"}));
    int roots = 0;
    // Counts over the whole store and not down from the root, so a container left behind without a
    // parent would be found too.
    for (CLDElement* e : other->Elements())
        roots += e->GetKind() == LDRoot ? 1 : 0;
    EXPECT_EQ(roots, 1);
    select(other, {network(other, 0)});
    ASSERT_TRUE(other->AddTotal(0));
    // Side 0 puts both networks before the selected one, in copy order. The last network is still
    // the empty one, so no second tail appears.
    EXPECT_EQ(ldtest::compact(other), (QStringList{"A B C => Y", "(D | E) => Z", "A B =>", ""}));

    // An assign node alone copies nothing.
    select(pou, {pou->GetElement(network(pou, 0))->GetChildID(0)});
    // Starts as true so that the false expected below must come from CopyElement.
    bool ok = true;
    bytes = copy(pou, &ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(bytes.isEmpty());
}

TEST_F(Clip, ABoxKeepsTheElementLinkedIntoItsPin)
{
    body(pou, {"<ADD IN0=<SUB IN0=P IN1=Q> IN1=R | OUT=N> => Y"});
    select(pou, {condition(pou, 0)});
    const QByteArray bytes = copy(pou);
    CLDPOU* other = ldtest::ldPou(*project, QStringLiteral("Fb"));
    ASSERT_TRUE(paste(other, bytes));
    auto* box = qobject_cast<CLDBox*>(other->GetElement(other->PasteList().first()));
    ASSERT_NE(box, nullptr);
    // Input 0 is EN, so IN0 has index 1. The link is an ID looked up in the target's store, which
    // is why the source's number cannot simply be carried over.
    auto* bracket = qobject_cast<CLDBracket*>(other->GetElement(box->GetInPin(1)->GetLinkElementID()));
    ASSERT_NE(bracket, nullptr) << "the pin links the new copy";
    ASSERT_NE(bracket->LinkedBox(other), nullptr);
    EXPECT_EQ(bracket->LinkedBox(other)->GetText(), QStringLiteral("SUB"));
    select(other, {network(other, 0)});
    ASSERT_TRUE(other->AddTotal(0));
    // The box was copied without its coil: the source text is cut at its first " =>", dropping "=>
    // Y", and a bare " =>" is put back.
    EXPECT_EQ(ldtest::compact(other).first(), ldtest::compact(pou).first().section(QStringLiteral(" =>"), 0, 0) +
                                                 QStringLiteral(" =>"));
}

TEST_F(Clip, CutDeletesOnlyAfterACopy)
{
    body(pou, {"A B => Y"});
    const QByteArray before = ldtest::saveBytes(pou);
    select(pou, {pou->GetElement(network(pou, 0))->GetChildID(0)});
    QByteArray bytes;
    {
        QDataStream s(&bytes, QIODevice::WriteOnly);
        EXPECT_FALSE(pou->CutElement(s));
    }
    EXPECT_EQ(bytesDiff(ldtest::saveBytes(pou), before), "");
    CLDElement* series = pou->GetElement(condition(pou, 0));
    select(pou, {series->GetChildID(1)});
    {
        QDataStream s(&bytes, QIODevice::WriteOnly);
        EXPECT_TRUE(pou->CutElement(s));
    }
    // With B gone the series node would hold one contact, so A stands alone as the condition.
    EXPECT_EQ(ldtest::compact(pou), (QStringList{"A => Y"}));
    // B no longer exists in the body, so the bytes must hold the contact itself and not a
    // reference to it.
    ASSERT_TRUE(paste(pou, bytes));
    EXPECT_EQ(pou->GetElement(pou->PasteList().first())->GetText(), QStringLiteral("B"));
}

// Stream bytes written by the test itself.
template <typename F>
QByteArray written(F f)
{
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    // Fixed, because the default stream version follows the Qt library the test is built with.
    s.setVersion(QDataStream::Qt_5_15);
    f(s);
    return bytes;
}

// The pin block that follows the mode byte in the rows of kind 4: two flags and four strings, with
// no link marker behind them.
void outPin(QDataStream& s)
{
    s << true << false << QString() << QStringLiteral("Y") << QString() << QString();
}

TEST_F(Clip, HostileBytesPasteNothing)
{
    body(pou, {"A (B | C) <ADD IN0=<SUB IN0=P IN1=Q> IN1=R | OUT=N> => Y, MOV(D -> E)", "L1: /F => JMP:L1"});
    select(pou, {network(pou, 0), network(pou, 1)});
    const QByteArray valid = copy(pou);
    // If the copy had failed, the loop below would make no truncated rows and the test would pass
    // without trying them.
    ASSERT_GT(valid.size(), 100);

    struct Row {
        QString name;
        QByteArray bytes;
    };
    QList<Row> rows;
    // Takes each proper prefix, from no bytes to one byte short; the full length is left out
    // because it is valid.
    for (int n = 0; n < valid.size(); ++n)
        rows << Row{QStringLiteral("cut at %1").arg(n), valid.left(n)};
    rows << Row{QStringLiteral("kind 12"), written([](QDataStream& s) { s << qint8(12) << QString() << qint32(0); })};
    rows << Row{QStringLiteral("kind -1"), written([](QDataStream& s) { s << qint8(-1) << QString() << qint32(0); })};
    // The parent's head is valid and the fault comes in its child, so nothing may remain of the
    // parent either.
    rows << Row{QStringLiteral("child of kind 12"), written([](QDataStream& s) {
                    s << qint8(2) << QString() << qint32(1) << qint8(12) << QString() << qint32(0);
                })};
    rows << Row{QStringLiteral("count -1"), written([](QDataStream& s) { s << qint8(1) << QString() << qint32(-1); })};
    // No child follows. A reader that reserved room by the count alone would ask for 2,147,483,647
    // entries.
    rows << Row{QStringLiteral("count 2^31-1"),
                written([](QDataStream& s) { s << qint8(1) << QString() << qint32(0x7fffffff); })};
    rows << Row{QStringLiteral("pin count 2^31-1"), written([](QDataStream& s) {
                    s << qint8(3) << QStringLiteral("ADD") << qint32(0) << qint8(3) << QString() << QString()
                      << QString() << qint32(0x7fffffff);
                })};
    // Both counts are present and zero, so the type is the one thing wrong with this record.
    rows << Row{QStringLiteral("box type 9"), written([](QDataStream& s) {
                    s << qint8(3) << QStringLiteral("ADD") << qint32(0) << qint8(9) << QString() << QString()
                      << QString() << qint32(0) << qint32(0);
                })};
    rows << Row{QStringLiteral("mode 1 with a contact instead of its box"), written([](QDataStream& s) {
                    s << qint8(4) << QString() << qint32(0) << qint8(1);
                    outPin(s);
                    s << qint32(0) << qint8(5) << QStringLiteral("A") << qint32(0) << false << QString() << QString()
                      << QString();
                })};
    rows << Row{QStringLiteral("mode 1 without anything behind it"), written([](QDataStream& s) {
                    s << qint8(4) << QString() << qint32(0) << qint8(1);
                    outPin(s);
                    s << qint32(0);
                })};
    rows << Row{QStringLiteral("mode 3"), written([](QDataStream& s) {
                    s << qint8(4) << QString() << qint32(0) << qint8(3);
                    outPin(s);
                    s << qint32(0);
                })};
    rows << Row{QStringLiteral("link marker 2"), written([](QDataStream& s) {
                    s << qint8(4) << QString() << qint32(0) << qint8(2);
                    outPin(s);
                    s << qint32(0) << true << false << QString() << QString() << QString() << QString() << qint8(2);
                })};
    // Marker 1 announces a linked element and a complete contact follows, so the refusal must come
    // from its kind, not from missing data.
    rows << Row{QStringLiteral("a contact linked into a pin"), written([](QDataStream& s) {
                    s << qint8(4) << QString() << qint32(0) << qint8(2);
                    outPin(s);
                    s << qint32(0) << true << false << QString() << QString() << QString() << QString() << qint8(1)
                      << qint8(5) << QStringLiteral("A") << qint32(0) << false << QString() << QString() << QString();
                })};
    // Each record announces one child and a contact closes the chain, so no data is missing. A
    // reader that calls itself for each level would go 10,000 calls deep.
    rows << Row{QStringLiteral("10,000 nested records"), written([](QDataStream& s) {
                    for (int i = 0; i < 10000; ++i)
                        s << qint8(i % 2 ? 2 : 1) << QString() << qint32(1);
                    s << qint8(5) << QStringLiteral("A") << qint32(0) << false << QString() << QString() << QString();
                })};
    rows << Row{QStringLiteral("bytes behind the record"), valid + QByteArray(1, '\0')};
    // The fixed seed gives the same 300 rows on each run, 1 to 299 bytes long, so a failing
    // "random 17" can be repeated.
    QRandomGenerator random(20261217);
    for (int i = 0; i < 300; ++i) {
        QByteArray bytes(int(random.bounded(1, 300)), Qt::Uninitialized);
        for (char& c : bytes)
            c = char(random.bounded(256));
        rows << Row{QStringLiteral("random %1").arg(i), bytes};
    }

    CLDPOU* target = ldtest::ldPou(*project, QStringLiteral("Fb"));
    body(target, {"X => W"});
    const QByteArray before = ldtest::saveBytes(target);
    const QSet<int> store = keys(target);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name.toStdString());
        // Emptied for each row so that the check below speaks of this row alone.
        target->PasteList() = {};
        EXPECT_FALSE(paste(target, row.bytes));
        EXPECT_TRUE(target->PasteList().isEmpty());
        // Finds elements made for a half-read record and left in the store. All rows share one
        // target, so a leftover would also fail the rows after it.
        EXPECT_EQ(keys(target), store);
        EXPECT_EQ(bytesDiff(ldtest::saveBytes(target), before), "");
    }
    // The valid record itself is read, and freed again leaves the store as it was.
    ASSERT_TRUE(paste(target, valid));
    // One entry for each copied network; the elements inside them are not listed.
    EXPECT_EQ(target->PasteList().size(), 2);
    target->ClearPasteElement();
    EXPECT_EQ(bytesDiff(ldtest::saveBytes(target), before), "");
}

}  // namespace
