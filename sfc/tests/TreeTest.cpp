// The chart tree: the element base's helpers and record, the walks over
// flows and blocks, open ends, labels and the edit primitives.
#include "SFCTestSupport.h"

#include <projdata/Messages.h>
#include <testsupport/PouBytes.h>

#include <QDataStream>
#include <QPointer>

#include <memory>

namespace {

using sfctest::Chart;

// Fixture for the tests that build their own charts. The pointer comes out of the project by name,
// so a test that uses it must not delete it.
class Tree : public sfctest::SfcTest {
protected:
    void SetUp() override
    {
        // The base has to set up first, because the lookup after it dereferences the project.
        sfctest::SfcTest::SetUp();
        tank = sfctest::sfcPou(*project, QStringLiteral("Tank"));
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests use the
        // pointer without checking it again.
        ASSERT_NE(tank, nullptr);
    }
    CSFCPOU* tank = nullptr;
};

// Turns a block list into one comparable string. A block that has no element of its own, such as a
// diverging one, gives "-" and so keeps its place: two elements, a diverging block and a third
// element could read "1 2 - 4".
QString ids(const QList<CSFCLogicBlock*>& blocks)
{
    QStringList out;
    for (const CSFCLogicBlock* b : blocks)
        out << (b->GetElement() ? QString::number(b->GetElement()->GetID()) : QStringLiteral("-"));
    return out.join(QLatin1Char(' '));
}

}  // namespace

TEST(SfcElement, TokenCharacters)
{
    for (char c : QByteArray("09azAZ._#-+:%@'$")) {
        EXPECT_TRUE(CSFCElement::IsTokenChar(c, 0)) << c;
        EXPECT_TRUE(CSFCElement::IsTokenChar(c, 1)) << c;
    }
    // The brackets and the comma depend on the second argument, which is more than an on/off flag:
    // 1 admits them, while both 0 and 2 refuse them.
    for (char c : QByteArray("[],")) {
        EXPECT_FALSE(CSFCElement::IsTokenChar(c, 0)) << c;
        EXPECT_TRUE(CSFCElement::IsTokenChar(c, 1)) << c;
        EXPECT_FALSE(CSFCElement::IsTokenChar(c, 2)) << c;
    }
    for (char c : QByteArray(" ();*\t\"!=<>/&")) {
        EXPECT_FALSE(CSFCElement::IsTokenChar(c, 1)) << c;
    }
    // This character lies beyond 7-bit ASCII and is a negative value where char is signed. It must
    // be refused and not taken for a letter.
    EXPECT_FALSE(CSFCElement::IsTokenChar(char(0xC4), 0));
}

TEST(SfcElement, HexLiteralsUpperCased)
{
    // Upper-casing starts at the first "16#" and runs to the end of the text, not just over the
    // digits. In "a 16#f or 16#e" the leading "a" stays as it is, while the "or" between the
    // literals becomes "OR". Without "16#" nothing changes, hence the "16Xff" case.
    const QList<QPair<QString, QString>> cases = {
        {QStringLiteral("x+16#ff"), QStringLiteral("x+16#FF")},
        {QStringLiteral("16#aB"), QStringLiteral("16#AB")},
        {QStringLiteral("abc"), QStringLiteral("abc")},
        {QStringLiteral("a 16#f or 16#e"), QStringLiteral("a 16#F OR 16#E")},
        {QStringLiteral("x+16Xff"), QStringLiteral("x+16Xff")},
        {QString(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CSFCElement::NormalizeHexLiteral(c.first), c.second) << c.first.toStdString();
}

TEST(SfcElement, BlanksTrimmedOnlyWhereABlankStartsOrEnds)
{
    // The outermost character decides. With a space outside, the tabs behind it go as well, so "
    // \tstop\t " gives "stop"; with a tab outside, nothing is removed, not even the spaces behind
    // it.
    const QList<QPair<QString, QString>> cases = {
        {QStringLiteral(" stop "), QStringLiteral("stop")},
        {QStringLiteral(" \tstop\t "), QStringLiteral("stop")},
        {QStringLiteral("\tstop\t"), QStringLiteral("\tstop\t")},
        {QStringLiteral("\t stop \t"), QStringLiteral("\t stop \t")},
        {QStringLiteral("a b"), QStringLiteral("a b")},
        {QStringLiteral("   "), QString()},
        {QString(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sfc::TrimBlanks(c.first), c.second) << c.first.toStdString();
}

TEST(SfcElement, BaseRecordKeepsRectTextAndId)
{
    // One third and 60.0000001 do not fit a float exactly. The equality checks below therefore
    // hold only if the coordinates are written and read as full doubles.
    CSFCJump jump(QRectF(0.1, 1.0 / 3, 140.25, 60.0000001), QStringLiteral("S1"));
    jump.SetID(77);
    const QByteArray bytes = vp::test::streamBytes([&](QDataStream& s) { jump.save(s); });
    CSFCJump back;
    QDataStream in(bytes);
    // The stream's settings govern how Qt decodes numbers and strings, so they are applied before
    // the first read.
    vp::prepareStream(in);
    ASSERT_TRUE(back.load(in));
    EXPECT_EQ(back.GetRect(), jump.GetRect());
    EXPECT_EQ(back.GetRect().y(), 1.0 / 3);
    EXPECT_EQ(back.GetID(), 77);
    EXPECT_EQ(back.GetTarget(), QStringLiteral("S1"));
    EXPECT_TRUE(back.GetText().isEmpty());
    // The record: rect, the empty text, id, then the kind's fields.
    EXPECT_EQ(bytes.size(), 32 + 4 + 4 + (4 + 2 * 2) + 32);
    // QDataStream writes a null QString as length ffffffff and an empty, non-null one as length 0,
    // so this pins the null form. The size above adds up to 80 bytes: four doubles for the rect, 4
    // for the text, 4 for the id, 8 for "S1" (a length and two UTF-16 units) and 32 for the second
    // rect.
    EXPECT_EQ(bytes.mid(32, 4), QByteArray::fromHex("ffffffff"));
    // A record whose base text is not empty reads back with it.
    QByteArray withText = vp::test::streamBytes([&](QDataStream& s) {
        // Written by hand in the record's field order. Any change to the order or width of the
        // fields in save and load must be repeated here.
        s << jump.GetRect() << QStringLiteral("kept") << qint32(5) << QStringLiteral("S2") << QRectF();
    });
    QDataStream in2(withText);
    vp::prepareStream(in2);
    // The same object is loaded a second time, so load has to replace the earlier text and the id
    // 77 instead of keeping them.
    ASSERT_TRUE(back.load(in2));
    EXPECT_EQ(back.GetText(), QStringLiteral("kept"));
    EXPECT_EQ(back.GetID(), 5);
    // A cut record is refused.
    QDataStream cut(bytes.left(20));
    // Twenty bytes are two and a half doubles, so the data ends inside the first rect and load
    // must report the failed stream.
    vp::prepareStream(cut);
    EXPECT_FALSE(back.load(cut));
}

TEST_F(Tree, AStepDeletesTheRowsItStillHolds)
{
    // The step is never placed in a flow, so the test itself owns it and may delete it directly.
    auto* step = new CSFCStep(QStringLiteral("S"), QRectF(), QRectF());
    Chart c(tank);
    // A QPointer turns null when its object is destroyed. That lets the test see which rows the
    // step's destructor took along without touching freed memory.
    QPointer<CSFCActionBlock> held = c.action(step, QStringLiteral("N"), QStringLiteral("A"));
    QPointer<CSFCActionBlock> taken = c.action(step, QStringLiteral("S"), QStringLiteral("B"));
    // A command that takes a row out owns it from then on.
    step->GetActionBlockList()->removeOne(taken.data());
    // The destructor deletes what is in the row list at this moment: "A" is still there and goes,
    // "B" has been taken out and must survive.
    delete step;
    EXPECT_TRUE(held.isNull());
    // This has to be a fatal check, since the next line dereferences the pointer.
    ASSERT_FALSE(taken.isNull());
    EXPECT_EQ(taken->GetActionName(), QStringLiteral("B"));
    delete taken.data();
}

TEST_F(Tree, ErrorsPointAtTheElement)
{
    // The map is keyed by element id, so the 3 used here is the same 3 that the error's position
    // must report below. The test relies on the base fixture's chart holding that id.
    CSFCElement* jump = pou->GetElementMap().value(3);
    // The caller owns the returned error, hence the unique_ptr.
    std::unique_ptr<CError> error(jump->CreateSFCError(pou, 2504, QStringLiteral("跳转位置不存在"),
                                                       QStringLiteral("跳转 Nowhere")));
    EXPECT_EQ(error->GetErrorIndex(), 2504);
    EXPECT_EQ(error->GetErrorContent(), QStringLiteral("跳转位置不存在"));
    EXPECT_EQ(error->GetAuxilizryInfoStr(), QStringLiteral("跳转 Nowhere"));
    const CElementPosition& at = error->GetElementPosition();
    EXPECT_EQ(at.GetModuleType(), 5);
    EXPECT_EQ(at.GetModuleName(), QStringLiteral("Main"));
    EXPECT_TRUE(at.GetSubName().isEmpty());
    EXPECT_EQ(at.GetSFCElementID(), 3);
    EXPECT_EQ(at.GetValue2(), 0);
    EXPECT_EQ(at.GetValue3(), 0);
    EXPECT_EQ(at.GetValue4(), 0);
}

TEST_F(Tree, WalksVisitInTreeOrder)
{
    sfctest::buildFullChart(tank);
    CSFCFlow* root = tank->GetSFCFlow();
    QStringList names;
    root->CollectStepNames(names);
    // The walk goes depth first: steps inside a block are listed where the block stands in its
    // flow, branch after branch. Stir, alone in the second branch of the parallel block, therefore
    // comes last.
    EXPECT_EQ(names, (QStringList{"Init", "Fill", "Drain", "Mix", "Heat", "Hold", "Stir"}));
    QList<CSFCStep*> steps;
    root->CollectSteps(steps);
    ASSERT_EQ(steps.size(), 7);
    EXPECT_NE(qobject_cast<CSFCInitStep*>(steps.first()), nullptr);
    QStringList labels;
    tank->GetParallelLabelArray(&labels);
    EXPECT_EQ(labels, QStringList{QStringLiteral("Par")});
    int transitions = 0, stepCount = 0;
    // Transitions come first and steps second. Both are plain int references, so swapped arguments
    // would compile; the differing totals 9 and 7 reveal a swap.
    root->CountElements(transitions, stepCount);
    EXPECT_EQ(stepCount, 7);
    EXPECT_EQ(transitions, 9);
    // The counters kept by the POU must agree with the fresh walk over the tree just made.
    EXPECT_EQ(tank->GetStepCount(), 7);
    EXPECT_EQ(tank->GetTransCount(), 9);
    // The chart also has an alternative block, but this list holds only the labelled parallel one.
    ASSERT_EQ(tank->GetLogicBlockList().size(), 1);
    EXPECT_EQ(tank->GetLogicBlockList().first()->GetLabel(), QStringLiteral("Par"));

    // The map rebuilt from the tree holds every element once.
    const QList<int> before = tank->GetElementMap().keys();
    // Rebuilding must give the same ids as the map that grew while the chart was built. Comparing
    // the key lists catches both lost and left-over entries.
    tank->SetElementMap();
    EXPECT_EQ(tank->GetElementMap().keys(), before);
    // Seven steps, nine transitions and three elements that are neither make 19 entries; blocks
    // and flows have no entry of their own.
    EXPECT_EQ(before.size(), 7 + 9 + 3);
}

TEST_F(Tree, LabelsAreFoundUpperCasedAndTrimmed)
{
    Chart c(tank);
    // The label keeps its surrounding spaces in the block. Only the comparison works on the
    // trimmed, upper-cased form, so " stop " is found as "STOP".
    CSFCLogicBlock* par =
        c.diverge(SFCBlockKind::Parallel, {c.lone(c.step(QStringLiteral("A"))), c.lone(c.step(QStringLiteral("B")))},
                  QStringLiteral(" stop "));
    // A decoy: its label matches the search text exactly, yet it is no parallel block and must
    // never be the answer.
    CSFCLogicBlock* alt = c.diverge(SFCBlockKind::Alternative,
                                    {c.lone(c.trans(QStringLiteral("x"))), c.lone(c.trans(QStringLiteral("y")))},
                                    QStringLiteral("STOP"));
    c.root({c.initStep(QStringLiteral("S0")), c.trans(QStringLiteral("t")), par, c.trans(QStringLiteral("u")), alt,
            c.jump(QStringLiteral("S0"))});
    CSFCFlow* root = tank->GetSFCFlow();
    EXPECT_EQ(root->FindLabelBlock(QStringLiteral("STOP")), par);
    // The search text itself is not normalized. A caller must pass it trimmed and in upper case,
    // otherwise even an existing label is missed.
    EXPECT_EQ(root->FindLabelBlock(QStringLiteral("stop")), nullptr);
    EXPECT_EQ(root->FindLabelBlock(QStringLiteral(" STOP ")), nullptr);
    EXPECT_EQ(tank->FindJumpTargetBlock(QStringLiteral("STOP")), par);
    // Only parallel blocks carry labels.
    QStringList labels;
    root->CollectLabels(labels);
    // Collecting returns the label as stored, spaces included, not the form used for comparing.
    EXPECT_EQ(labels, QStringList{QStringLiteral(" stop ")});
    // Unlike the search through the flow, this check ignores the argument's case. It does not trim
    // the argument, though, so " Stop" fails on the next line.
    EXPECT_TRUE(par->IsLabelOf(QStringLiteral("Stop")));
    EXPECT_FALSE(par->IsLabelOf(QStringLiteral(" Stop")));
    EXPECT_FALSE(alt->IsLabelOf(QStringLiteral("STOP")));
    // A flow answers only for itself and does not look down into its blocks, although this one
    // contains the matching parallel block.
    EXPECT_FALSE(root->IsLabelOf(QStringLiteral("STOP")));
}

TEST_F(Tree, ALoneJumpMayNotTargetItsOwnParallelBlock)
{
    Chart c(tank);
    // Lower case on purpose: the checks below pass the normalized target, so "par" has to meet the
    // block labelled "Par".
    CSFCJump* lone = c.jump(QStringLiteral("par"));
    CSFCJump* last = c.jump(QStringLiteral("Par"));
    CSFCJump* inner = c.jump(QStringLiteral("Par"));
    // The inner parallel block is the first block of a branch of "Par": a
    // lone jump in it still targets the enclosing block.
    CSFCLogicBlock* innerPar =
        c.diverge(SFCBlockKind::Parallel, {c.lone(inner), c.lone(c.step(QStringLiteral("C")))}, QStringLiteral("In"));
    CSFCLogicBlock* par = c.diverge(
        SFCBlockKind::Parallel,
        {c.lone(lone), c.seq({c.step(QStringLiteral("A")), c.trans(QStringLiteral("t")), last}), c.seq({innerPar})},
        QStringLiteral("Par"));
    c.root({c.initStep(QStringLiteral("S0")), c.trans(QStringLiteral("go")), par});
    EXPECT_TRUE(tank->IsJumpToSelfLogicBlock(lone, lone->GetNormalizedTarget()));
    // This jump ends a branch that already holds a step and a transition. It is not alone there,
    // so it may target the enclosing block.
    EXPECT_FALSE(tank->IsJumpToSelfLogicBlock(last, last->GetNormalizedTarget()));
    // The check climbs: the jump is alone in its branch of "In", and "In" is in turn the first
    // block of its branch of "Par", so both labels count as its own.
    EXPECT_TRUE(tank->IsJumpToSelfLogicBlock(inner, inner->GetNormalizedTarget()));
    EXPECT_TRUE(tank->IsJumpToSelfLogicBlock(inner, QStringLiteral("IN")));
    EXPECT_FALSE(tank->IsJumpToSelfLogicBlock(lone, QStringLiteral("S0")));
    // A null jump is accepted and answers false, even for a label that exists.
    EXPECT_FALSE(tank->IsJumpToSelfLogicBlock(nullptr, QStringLiteral("PAR")));
}

TEST_F(Tree, OpenEndsAndTheClimbToAnOpenBlock)
{
    Chart c(tank);
    CSFCJump* closing = c.jump(QStringLiteral("S0"));
    CSFCLogicBlock* closingBlock = c.block(closing);
    // Three branches ending in a step, a jump and a transition.
    CSFCLogicBlock* alt = c.diverge(
        SFCBlockKind::Alternative,
        {c.seq({c.trans(QStringLiteral("a")), c.step(QStringLiteral("A"))}),
         c.seq({c.trans(QStringLiteral("b")), closingBlock}), c.lone(c.trans(QStringLiteral("c")))});
    // A parallel block whose only open branch is closed off inside.
    CSFCLogicBlock* inner = c.block(c.jump(QStringLiteral("S0")));
    CSFCLogicBlock* par = c.diverge(SFCBlockKind::Parallel,
                                    {c.seq({c.step(QStringLiteral("P")), c.trans(QStringLiteral("p")), inner}),
                                     c.lone(c.jump(QStringLiteral("S0")))});
    CSFCLogicBlock* last = c.block(c.jump(QStringLiteral("S0")));
    c.root({c.initStep(QStringLiteral("S0")), c.trans(QStringLiteral("t")), alt, c.step(QStringLiteral("M")),
            c.trans(QStringLiteral("u")), par, c.trans(QStringLiteral("v")), last});
    // The branches ending in step A and in transition c are open, the one ending in a jump is
    // closed: two of three.
    EXPECT_EQ(alt->CountOpenEnds(tank), 2);
    EXPECT_EQ(par->CountOpenEnds(tank), 0);
    EXPECT_EQ(closingBlock->CountOpenEnds(tank), 0);
    EXPECT_TRUE(alt->GetFlowList()->at(2)->IsOpenEnd(tank));
    EXPECT_FALSE(alt->GetFlowList()->at(1)->IsOpenEnd(tank));
    // The root flow ends in a jump and is therefore closed, although a block in its middle still
    // has open ends.
    EXPECT_FALSE(tank->GetSFCFlow()->IsOpenEnd(tank));
    // From the closing jump of a branch up to its enclosing block.
    EXPECT_EQ(closingBlock->FindOpenBlock(tank), alt);
    // A closed block in the root flow: nothing open above it.
    EXPECT_EQ(inner->FindOpenBlock(tank), nullptr);
    EXPECT_EQ(last->FindOpenBlock(tank), nullptr);
    // The climb begins with the block itself: one with open ends is its own answer.
    EXPECT_EQ(alt->FindOpenBlock(tank), alt);
}

TEST_F(Tree, InsertedPairsLandInTheirOrder)
{
    auto make = [this]() {
        auto* flow = new CSFCFlow;
        Chart c(tank);
        for (int i = 0; i < 3; ++i) {
            CSFCLogicBlock* b = c.block(c.step(QStringLiteral("S%1").arg(i)));
            // The flow is put together by hand, outside the chart's tree, so the parent link is
            // set here explicitly. The loop further down checks that inserted blocks receive it
            // too.
            b->SetParentFlow(flow);
            flow->AddBlock(b);
        }
        return flow;
    };
    auto pair = [this](QList<CSFCLogicBlock*>& out) {
        Chart c(tank);
        out = {c.block(c.trans(QStringLiteral("first"))), c.block(c.trans(QStringLiteral("last")))};
        return out;
    };
    // The flag works in opposite senses for the two methods. Before an index, false keeps the pair
    // as F L and true gives L F; after an index, true keeps F L and false turns it round. An index
    // out of range lands at the nearer end: 9 appends the pair, -5 puts it at the front.
    const struct {
        bool before;
        int index;
        bool inOrder;
        const char* order;
    } cases[] = {
        {true, 0, false, "F L 0 1 2"},  {true, 0, true, "L F 0 1 2"}, {true, 2, false, "0 1 F L 2"},
        {false, 0, true, "0 F L 1 2"},  {false, 0, false, "0 L F 1 2"}, {false, 2, true, "0 1 2 F L"},
        {true, 9, false, "0 1 2 F L"},  {false, -5, true, "F L 0 1 2"},
    };
    for (const auto& c : cases) {
        // Rebuilds the map from the chart's own tree, so that it cannot keep elements of the flow
        // destroyed at the end of the previous round.
        tank->SetElementMap();
        // The deleter frees the flow with its whole tree, including the pair once it has been
        // inserted.
        std::unique_ptr<CSFCFlow, void (*)(CSFCFlow*)> flow(make(), &CSFCFlow::DestroyTree);
        // A copy, because the insertion changes the live list. The positions in the copy name the
        // old blocks 0, 1 and 2.
        const QList<CSFCLogicBlock*> original = *flow->GetBlockList();
        QList<CSFCLogicBlock*> p;
        pair(p);
        if (c.before)
            flow->InsertBlocksBefore(tank, c.index, c.inOrder, p);
        else
            flow->InsertBlocksAfter(tank, c.index, c.inOrder, p);
        QStringList order;
        for (CSFCLogicBlock* b : *flow->GetBlockList()) {
            EXPECT_EQ(b->GetParentFlow(), flow.get());
            if (b == p.at(0))
                order << QStringLiteral("F");
            else if (b == p.at(1))
                order << QStringLiteral("L");
            else
                order << QString::number(original.indexOf(b));
        }
        EXPECT_EQ(order.join(QLatin1Char(' ')), QString::fromLatin1(c.order))
            << c.before << " " << c.index << " " << c.inOrder;
    }
    CSFCFlow flow;
    EXPECT_FALSE(flow.AddBlock(nullptr));
    EXPECT_TRUE(flow.GetBlockList()->isEmpty());
    // Clears the map of the last round's elements in the same way, before the fixture goes on to
    // tear down.
    tank->SetElementMap();
}

TEST_F(Tree, ASubtreeTakenOutAndPutBackKeepsTheCounts)
{
    sfctest::buildFullChart(tank);
    CSFCFlow* root = tank->GetSFCFlow();
    CSFCLogicBlock* alternative = root->GetBlockList()->at(2);
    ASSERT_EQ(alternative->GetKind(), SFCBlockKind::Alternative);
    const int steps = tank->GetStepCount(), transitions = tank->GetTransCount();
    const QList<int> ids = tank->GetElementMap().keys();

    // Taking a subtree out needs both steps: the list removal unlinks the block from the tree, and
    // RemoveElements takes its elements out of the map and the counters. The block itself stays
    // alive, held by the local pointer.
    root->GetBlockList()->removeAt(2);
    alternative->RemoveElements(tank);
    EXPECT_EQ(tank->GetStepCount(), steps - 2);
    EXPECT_EQ(tank->GetTransCount(), transitions - 5);
    // Nine entries go: two steps, five transitions and two other elements.
    EXPECT_EQ(tank->GetElementMap().size(), ids.size() - 9);

    root->GetBlockList()->insert(2, alternative);
    // With true the counters rise again along with the map, which exactly undoes the removal.
    alternative->AddElementsToPOU(tank, true);
    EXPECT_EQ(tank->GetStepCount(), steps);
    EXPECT_EQ(tank->GetTransCount(), transitions);
    EXPECT_EQ(tank->GetElementMap().keys(), ids);
    // Without counting only the map follows.
    alternative->RemoveElements(tank);
    alternative->AddElementsToPOU(tank, false);
    // Removal always lowers the counters, but adding with false does not raise them. The map is
    // complete again while the step count stays two short.
    EXPECT_EQ(tank->GetStepCount(), steps - 2);
    EXPECT_EQ(tank->GetElementMap().keys(), ids);
}

TEST_F(Tree, TheTreeReadsBackAsWritten)
{
    sfctest::buildFullChart(tank);
    tank->UpdatePOU();
    CSFCFlow* root = tank->GetSFCFlow();
    const QByteArray bytes = vp::test::streamBytes([&](QDataStream& s) { root->save(s); });
    // The deleter frees the loaded tree even when a fatal check leaves the test early.
    std::unique_ptr<CSFCFlow, void (*)(CSFCFlow*)> owner(new CSFCFlow, &CSFCFlow::DestroyTree);
    CSFCFlow& back = *owner;
    QDataStream in(bytes);
    vp::prepareStream(in);
    QString why;
    ASSERT_TRUE(back.LoadChart(in, &why)) << why.toStdString();
    EXPECT_EQ(sfctest::describeTree(&back), sfctest::describeTree(root));
    // An initial step is written with code 0 and comes back as one.
    ASSERT_EQ(back.GetBlockList()->size(), root->GetBlockList()->size());
    EXPECT_NE(qobject_cast<CSFCInitStep*>(back.GetBlockList()->first()->GetElement()), nullptr);
    // The holder links are those of the tree.
    CSFCLogicBlock* par = back.GetBlockList()->at(5);
    CSFCFlow* stir = par->GetFlowList()->at(1);
    // This branch is a single step held directly by the flow, with no block in between. Its holder
    // link must therefore lead to the flow, whereas the elements checked in the loop below link to
    // their block.
    ASSERT_NE(stir->GetElement(), nullptr);
    EXPECT_TRUE(stir->GetElement()->IsInFlow());
    EXPECT_EQ(stir->GetElement()->GetFlow(), stir);
    EXPECT_EQ(stir->GetParentBlock(), par);
    EXPECT_EQ(par->GetParentFlow(), &back);
    for (CSFCLogicBlock* b : *back.GetBlockList()) {
        if (b->GetElement()) {
            EXPECT_EQ(b->GetElement()->GetLogicBlock(), b);
        }
    }
    EXPECT_EQ(ids(*back.GetBlockList()), ids(*root->GetBlockList()));
    // A one-element flow writes single, the type code, the element and n = 0.
    const QByteArray lone = vp::test::streamBytes([&](QDataStream& s) { stir->save(s); });
    // The flag is the single byte at offset 48, right behind the flow's leading fields, so the
    // integer after it starts at 49. QDataStream writes it big-endian, which puts the 1 in the
    // last byte.
    EXPECT_EQ(lone.at(48), '\1');
    EXPECT_EQ(lone.mid(49, 4), QByteArray::fromHex("00000001"));
    EXPECT_EQ(lone.right(4), QByteArray(4, '\0'));
    // A flow of blocks writes single = false and no type code.
    const QByteArray seq = vp::test::streamBytes([&](QDataStream& s) { par->GetFlowList()->at(0)->save(s); });
    EXPECT_EQ(seq.at(48), '\0');
    // With no type code in between, the four bytes after the flag are already the number of
    // blocks, three in this branch.
    EXPECT_EQ(seq.mid(49, 4), QByteArray::fromHex("00000003"));
}
