// Copy and paste through the system clipboard, and records any program may
// have put there.

#include "ChartInvariants.h"
#include "SFCTestSupport.h"

#include <sfc/SFCCommands.h>
#include <sfc/SFCMultiSelected.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CTrgCfgInfo.h>
#include <projdata/VpCodes.h>
#include <testsupport/ScriptedUiHost.h>

#include <QApplication>
#include <QClipboard>
#include <QDataStream>
#include <QMimeData>

#include <functional>

using namespace sfctest;

namespace {

// Checks what copying chart parts writes to the system clipboard and how the paste commands treat
// the records they find there. The fixture swaps in its own process-wide settings, builds a small
// chart in Tank and puts the settings back afterwards. A test typically selects parts, copies,
// selects a target and pastes, then compares block order, undo list or saved bytes. The clipboard
// outlives a test, so it is cleared before and after. Shapes recur as numbers: 0 a step, 1 a
// transition, 3 transition to step, 5 a jump or closed block, 7 transition to a closed end, 4
// nothing to paste.
class ClipboardTest : public SfcTest {
protected:
    void SetUp() override
    {
        SfcTest::SetUp();
        // The configuration is copied by value because tests overwrite its limits in place through
        // the same pointer; TearDown writes the whole copy back.
        m_saved = *CAppGlobalFunc::GetSFCConfigInfo();
        m_savedTarget = CAppGlobalFunc::GetTrgCfgInfo();
        // The global now points into this fixture object, so TearDown must put the old pointer
        // back before the fixture is destroyed.
        CAppGlobalFunc::SetTrgCfgInfo(&m_target);
        m_target.m_maxChildPOUs = 100;
        m_savedMax = CAppGlobalFunc::GetMaxRedoUndoNum();
        // Tests measure pastes by the length of the undo list, so the limit has to leave room for
        // the commands they record.
        CAppGlobalFunc::SetMaxRedoUndoNum(100);
        tank = sfcPou(*project, QStringLiteral("Tank"));
        tank->OnInitialUpdate();
        Chart c(tank);
        init = c.initStep("Init");
        t1 = c.trans("T1");
        s2 = c.step("S2");
        t2 = c.trans("T2");
        s3 = c.step("S3");
        t3 = c.trans("T3");
        // Steps and transitions alternate, and the jump closes the flow. Tests rely on this exact
        // order and on three steps, the initial one included.
        c.root({init, t1, s2, t2, s3, t3, c.jump("Init")});
        QApplication::clipboard()->clear();
    }
    void TearDown() override
    {
        *CAppGlobalFunc::GetSFCConfigInfo() = m_saved;
        CAppGlobalFunc::SetTrgCfgInfo(m_savedTarget);
        CAppGlobalFunc::SetMaxRedoUndoNum(m_savedMax);
        QApplication::clipboard()->clear();
        SfcTest::TearDown();
    }

    void select(CSFCPOU* p, const QList<CSFCElement*>& elements) { sfctest::selectParts(p, elements); }

    // Puts raw bytes under the chart's own clipboard format, so a test can offer a record that no
    // copy command wrote.
    static void putOnClipboard(const QByteArray& bytes)
    {
        auto* data = new QMimeData;
        data->setData(CSFCPOU::GetSFCClipBoard(), bytes);
        // The clipboard takes ownership of the mime data, so it must not be deleted here.
        QApplication::clipboard()->setMimeData(data);
    }

    // Returns an empty array when the clipboard holds no data in the chart format.
    static QByteArray onClipboard()
    {
        return QApplication::clipboard()->mimeData()->data(CSFCPOU::GetSFCClipBoard());
    }

    CSFCPOU* tank = nullptr;
    CSFCInitStep* init = nullptr;
    CSFCTransition *t1 = nullptr, *t2 = nullptr, *t3 = nullptr;
    CSFCStep *s2 = nullptr, *s3 = nullptr;
    // A full copy of the settings, not a pointer: the original object is changed during the tests.
    tagSFC_Config m_saved;
    CTrgCfgInfo m_target;
    CTrgCfgInfo* m_savedTarget = nullptr;
    int m_savedMax = 0;
};

// The initial step is reported through the step branch, and an element that is neither step nor
// transition, such as a jump, reads as an arrow.
QString nameOf(const CSFCElement* e)
{
    if (auto* step = qobject_cast<const CSFCStep*>(e))
        return step->GetStepName();
    if (auto* t = qobject_cast<const CSFCTransition*>(e))
        return t->GetTransText();
    return QStringLiteral("->");
}

// Lists the root level of a flow only. A block without an element of its own is a divergence and
// shrinks to one letter, "A" for kind 1 and "P" otherwise, so its branches stay invisible here;
// structure() below shows them.
std::string order(const CSFCFlow* flow)
{
    QStringList out;
    for (const CSFCLogicBlock* b : *flow->GetBlockList())
        out << (b->GetElement() ? nameOf(b->GetElement()) : QString(b->GetKind() == 1 ? "A" : "P"));
    return out.join(' ').toStdString();
}

}  // namespace

TEST_F(ClipboardTest, ACopiedRunWritesHeaderChildrenExitFirstAndBlocks)
{
    // The two children get different languages, 2 for the exit action and 0 for the step action,
    // so the first language byte in the record tells which child was written first.
    s2->SetExitAction(true);
    s2->SetStepAction(true);
    ASSERT_TRUE(tank->AddPOU(4, s2->GetExitActionPOUName(tank), 2));
    ASSERT_TRUE(tank->AddPOU(4, s2->GetStepActionPOUName(tank), 0));
    select(tank, {t1, s2});
    ASSERT_TRUE(tank->OnEditCopy());
    QDataStream s(onClipboard());
    qint32 transitions = 0, steps = 0, parts = 0, shape = 0, n = 0;
    QString source;
    // The reads must follow the order of writing: four 32-bit counts and codes, the source chart's
    // name, then the number of children. The stream then stands at the first child's language
    // byte.
    s >> transitions >> steps >> parts >> shape >> source >> n;
    EXPECT_EQ(transitions, 1);
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(parts, 2);
    EXPECT_EQ(shape, 3);
    EXPECT_EQ(source, QStringLiteral("Tank"));
    ASSERT_EQ(n, 2);
    qint8 language = -1;
    s >> language;
    EXPECT_EQ(language, 2);  // the exit action first
    EXPECT_EQ(tank->GetClipboardLogiclistType(), 3);

    // The initial step leading: nothing is copied.
    QApplication::clipboard()->clear();
    select(tank, {init, t1});
    EXPECT_FALSE(tank->OnEditCopy());
    EXPECT_EQ(tank->GetClipboardLogiclistType(), 4);
}

TEST_F(ClipboardTest, PasteAfterRightAndNothingByTheShapes)
{
    // T->S copied, pasted after an S->S run.
    select(tank, {t1, s2});
    ASSERT_TRUE(tank->OnEditCopy());
    // The run ends in a step, so T1 S2 can follow S3 and steps and transitions still alternate: S3
    // T1 S2 T3.
    select(tank, {s2, t2, s3});
    tank->OnEditPaste();
    EXPECT_EQ(order(tank->GetSFCFlow()), "Init T1 S2 T2 S3 T1 S2 T3 ->");
    EXPECT_TRUE(chartFault(tank).isEmpty()) << chartFault(tank).toStdString();
    // The map holds element pointers by id. Comparing it after undo and redo shows that redo
    // brings back the same objects under the same ids, not fresh copies.
    const QMap<int, CSFCElement*> ids = tank->GetElementMap();
    tank->Undo();
    EXPECT_EQ(order(tank->GetSFCFlow()), "Init T1 S2 T2 S3 T3 ->");
    EXPECT_TRUE(chartFault(tank).isEmpty()) << chartFault(tank).toStdString();
    tank->Redo();
    EXPECT_EQ(tank->GetElementMap(), ids);  // no renumbering

    // T->T selected: nothing.
    const int before = tank->GetUndoCmdList()->size();
    // Placing a run that starts with a transition after one that ends in a transition would put
    // two transitions in a row, so the undo list must not grow.
    select(tank, {t1, s2, t2});
    tank->OnEditPaste();
    EXPECT_EQ(tank->GetUndoCmdList()->size(), before);

    // A single step, pasted right of a single step: a new parallel block.
    select(tank, {s3});
    ASSERT_TRUE(tank->OnEditCopy());
    EXPECT_EQ(tank->GetClipboardLogiclistType(), 0);
    // The chart now holds two steps named S2, as the redo left the pasted one in place. This
    // selects the original, which is why the P shows up between T1 and T2.
    select(tank, {s2});
    tank->OnEditPaste();
    EXPECT_EQ(order(tank->GetSFCFlow()), "Init T1 P T2 S3 T1 S2 T3 ->");
    EXPECT_TRUE(chartFault(tank).isEmpty()) << chartFault(tank).toStdString();
    tank->Undo();
    EXPECT_TRUE(chartFault(tank).isEmpty()) << chartFault(tank).toStdString();
    tank->Redo();
    EXPECT_TRUE(chartFault(tank).isEmpty()) << chartFault(tank).toStdString();
}

TEST_F(ClipboardTest, ChildrenAreRecreatedUnderTheNewNames)
{
    s2->SetExitAction(true);
    ASSERT_TRUE(tank->AddPOU(4, s2->GetExitActionPOUName(tank), 0));
    select(tank, {t1, s2});
    ASSERT_TRUE(tank->OnEditCopy());
    // Into "Main" (the initial chart), after its initial step.
    select(pou, {pou->GetElementMap().value(1)});
    pou->OnExtrasPasteAfter();
    ASSERT_EQ(pou->GetUndoCmdList()->size(), 1);
    CSFCStep* copied = nullptr;
    // Main had no step with an exit action before the paste, so the step found here is the pasted
    // copy.
    for (CSFCElement* e : pou->GetElementMap())
        if (auto* st = qobject_cast<CSFCStep*>(e))
            if (st->HasExitAction())
                copied = st;
    ASSERT_NE(copied, nullptr);
    CPOU* child = nullptr;
    EXPECT_TRUE(pou->GetActionPOU(copied->GetExitActionPOUName(pou), child));
    // The child's name is built from the receiving chart and the new element id, so a paste into
    // another chart cannot keep the child's old name.
    EXPECT_EQ(copied->GetExitActionPOUName(pou),
              QStringLiteral("Main.VP_%1_Exit").arg(copied->GetID()));
    EXPECT_TRUE(chartFault(pou).isEmpty()) << chartFault(pou).toStdString();
    pou->Undo();
    // Undo has to remove the child POU along with the step. The pointer to the undone step is
    // still read here, so this check depends on the step outliving its removal from the chart.
    EXPECT_FALSE(pou->GetActionPOU(copied->GetExitActionPOUName(pou), child));
}

TEST_F(ClipboardTest, ThePasteLimitsCountWhatTheClipboardHolds)
{
    select(tank, {t1, s2, t2, s3});  // 2 steps
    ASSERT_TRUE(tank->OnEditCopy());
    select(tank, {s2});
    // Tank has 3 steps and the clipboard brings 2. A maximum of 4 is one short of the needed 5, so
    // the paste must be refused with a message before a command is recorded.
    CAppGlobalFunc::GetSFCConfigInfo()->maxSteps = quint32(tank->GetStepCount()) + 1;
    {
        vp::test::ScriptedUiHost ui;
        ui.expectMessage(QStringLiteral("步元件或者转换元件个数超出最大限制！"), vp::ui::Ok);
        tank->OnExtrasPasteAfter();
    }
    EXPECT_TRUE(tank->GetUndoCmdList()->isEmpty());
    // Now the maximum is 5, exactly what the chart holds after the paste: reaching the limit is
    // allowed, exceeding it is not.
    CAppGlobalFunc::GetSFCConfigInfo()->maxSteps = quint32(tank->GetStepCount()) + 2;
    tank->OnExtrasPasteAfter();
    EXPECT_EQ(tank->GetUndoCmdList()->size(), 1);
    EXPECT_TRUE(chartFault(tank).isEmpty()) << chartFault(tank).toStdString();
}

TEST_F(ClipboardTest, ACopiedRunIsTheHeaderTheChildrenExitFirstAndTheBlocksByteForByte)
{
    // The step action enters the POU before the exit action: the record
    // still puts the exit action first.
    s2->SetStepAction(true);
    s2->SetExitAction(true);
    ASSERT_TRUE(tank->AddPOU(4, s2->GetStepActionPOUName(tank), vp::PouLang::LD));
    ASSERT_TRUE(tank->AddPOU(4, s2->GetExitActionPOUName(tank), vp::PouLang::ST));
    CPOU* exitChild = nullptr;
    CPOU* stepChild = nullptr;
    ASSERT_TRUE(tank->GetActionPOU(s2->GetExitActionPOUName(tank), exitChild));
    ASSERT_TRUE(tank->GetActionPOU(s2->GetStepActionPOUName(tank), stepChild));
    select(tank, {t1, s2});
    ASSERT_TRUE(tank->OnEditCopy());
    const QByteArray bytes = onClipboard();

    // Transitions 1, steps 1, parts 2, shape 3 (T->S), source "Tank", two
    // children, the first of language 2.
    const QByteArray header = QByteArray::fromHex("00000001"
                                                  "00000001"
                                                  "00000002"
                                                  "00000003"
                                                  "00000008"
                                                  "00540061006e006b"
                                                  "00000002"
                                                  "02");
    // Comparing hex text makes a mismatch readable in the test output. The header is checked
    // separately so that a format change there is not buried in the full comparison below.
    EXPECT_EQ(bytes.left(header.size()).toHex(), header.toHex());

    QByteArray expected;
    {
        QDataStream out(&expected, QIODevice::WriteOnly);
        out << qint32(1) << qint32(1) << qint32(2) << qint32(3) << QStringLiteral("Tank") << qint32(2);
        const quint8 savedType = CAppGlobalFunc::GetProjectType();
        // The expected bytes come from saving the children under project type 1, while the blocks
        // are saved after the previous type is back. Moving either call can change the expected
        // bytes, since a save may depend on this global setting.
        CAppGlobalFunc::SetProjectType(1);
        out << qint8(2);
        exitChild->save(out);
        out << qint8(0);
        stepChild->save(out);
        CAppGlobalFunc::SetProjectType(savedType);
        // Blocks follow the children in chart order, with no count or separator of their own;
        // their number is the parts field of the header.
        t1->GetLogicBlock()->save(out);
        s2->GetLogicBlock()->save(out);
    }
    EXPECT_EQ(bytes.size(), expected.size());
    EXPECT_TRUE(bytes == expected);
}

TEST_F(ClipboardTest, NinetyStepsTakeTenMoreAtAMaximumOfAHundredButNotEleven)
{
    struct Row {
        int copied;
        bool pasted;
    };
    // The chart starts at 90 steps with a maximum of 100. Eleven more would make 101 and is
    // refused, ten more make exactly 100 and are accepted.
    for (const Row& row : {Row{11, false}, Row{10, true}}) {
        SCOPED_TRACE(row.copied);
        // The old project goes first: it puts back the station it found.
        project.reset();
        project = buildProject();
        CSFCPOU* seq = sfcPou(*project, QStringLiteral("Seq"));
        seq->OnInitialUpdate();
        Chart c(seq);
        QList<QObject*> parts{c.initStep("Init")};
        QList<CSFCTransition*> transitions;
        QList<CSFCStep*> steps;
        // The initial step counts too: S2 to S90 are 89 steps, which with Init gives the 90
        // asserted below.
        for (int i = 2; i <= 90; ++i) {
            transitions << c.trans(QStringLiteral("T%1").arg(i));
            steps << c.step(QStringLiteral("S%1").arg(i));
            parts << transitions.last() << steps.last();
        }
        parts << c.trans(QStringLiteral("T91")) << c.jump("Init");
        c.root(parts);
        ASSERT_EQ(seq->GetStepCount(), 90);
        CAppGlobalFunc::GetSFCConfigInfo()->maxSteps = 100;
        // Set far above the roughly one hundred transitions that can arise here, so that the step
        // count alone decides the outcome.
        CAppGlobalFunc::GetSFCConfigInfo()->maxTransitions = 1000;
        // A T->S run of the wanted number of steps.
        QList<CSFCElement*> run;
        // Index 10 is T12 and S12, because the lists start at number 2. For 10 steps the run is
        // T12 to S21, for 11 it ends at S22.
        for (int i = 0; i < row.copied; ++i)
            run << transitions.at(10 + i) << steps.at(10 + i);
        select(seq, run);
        ASSERT_TRUE(seq->OnEditCopy());
        EXPECT_EQ(seq->GetClipboardLogiclistType(), 3);
        select(seq, {steps.at(3)});
        // UpdatePOU runs before both snapshots, so the two byte arrays are taken in the same state
        // and can be compared.
        seq->UpdatePOU();
        const QByteArray before = saveBytes(seq);
        {
            vp::test::ScriptedUiHost ui;
            if (!row.pasted)
                ui.expectMessage(QStringLiteral("步元件或者转换元件个数超出最大限制！\n步元件最多100个，转换元件最多1000个。"),
                                 vp::ui::Ok);
            seq->OnExtrasPasteAfter();
            // In the refused case this proves that the announced message really appeared; in the
            // accepted case nothing was announced.
            EXPECT_EQ(ui.pending(), 0);
        }
        EXPECT_TRUE(chartFault(seq).isEmpty()) << chartFault(seq).toStdString();
        if (row.pasted) {
            EXPECT_EQ(seq->GetStepCount(), 100);
            EXPECT_EQ(seq->GetUndoCmdList()->size(), 1);
            seq->Undo();
            EXPECT_EQ(seq->GetStepCount(), 90);
        } else {
            EXPECT_EQ(seq->GetStepCount(), 90);
            EXPECT_TRUE(seq->GetUndoCmdList()->isEmpty());
        }
        seq->UpdatePOU();
        // Holds for both rows: the refused paste changed nothing, and the accepted one was undone
        // just before.
        EXPECT_EQ(saveBytes(seq), before);
    }
}

TEST_F(ClipboardTest, AHostileRecordPastesNothing)
{
    s2->SetExitAction(true);
    ASSERT_TRUE(tank->AddPOU(4, s2->GetExitActionPOUName(tank), 2));
    select(tank, {t1, s2});
    ASSERT_TRUE(tank->OnEditCopy());
    const QByteArray good = onClipboard();
    // Builds a header with chosen counts in front of which nothing else is needed, so each bad
    // record can differ from the good one in a single field.
    auto header = [](qint32 t, qint32 s, qint32 parts, qint32 shape, qint32 n) {
        QByteArray b;
        QDataStream out(&b, QIODevice::WriteOnly);
        out << t << s << parts << shape << QStringLiteral("Tank") << n;
        return b;
    };
    // The good record's tail after its header (children and blocks).
    const int headerSize = header(1, 1, 2, 3, 1).size();
    const QByteArray tail = good.mid(headerSize);
    QByteArray langFive = header(1, 1, 2, 3, 1);
    langFive.append(char(5));
    // The first byte of the tail is the real language, 2. Skipping it puts 5 in its place and
    // leaves the length of the record unchanged.
    langFive.append(tail.mid(1));
    QByteArray typeSeven = good;
    // The first block's element type code follows its geometry and label;
    // find the code 2 (transition) of the first block and make it 7.
    const int codeAt = good.lastIndexOf(QByteArray::fromHex("0000000100000002"));
    ASSERT_GT(codeAt, 0);
    // Offset 7 is the lowest byte of the second big-endian integer, so 00000002 becomes 00000007.
    typeSeven[codeAt + 7] = 7;
    // Two children announced, the record cut after the first one: the second
    // language is read past the end.
    const QByteArray firstBlock = vp::test::streamBytes([&](QDataStream& s) { t1->GetLogicBlock()->save(s); });
    // Saving the first block again gives the bytes that mark where the children end and the blocks
    // begin. The search starts behind the header because the child's data lies in between.
    const int blocksAt = good.indexOf(firstBlock, headerSize);
    ASSERT_GT(blocksAt, headerSize);
    const QByteArray cutBeforeLanguage = header(1, 1, 2, 3, 2) + good.mid(headerSize, blocksAt - headerSize);
    struct Row {
        const char* name;
        QByteArray bytes;
    };
    // The rows vary truncation, codes out of range, negative and huge counts, counts that disagree
    // with the blocks, and surplus bytes. Even a complete record followed by five extra bytes has
    // to be refused.
    const QList<Row> rows{
        {"empty", QByteArray()},
        {"cut record", good.left(good.size() / 2)},
        {"cut header", good.left(6)},
        {"shape 9", header(1, 1, 2, 9, 1) + tail},
        {"type code 7", typeSeven},
        {"language 5", langFive},
        {"cut before a child's language", cutBeforeLanguage},
        {"cut after a child's language", header(1, 1, 2, 3, 2) + good.mid(headerSize, blocksAt - headerSize + 1)},
        {"parts -1", header(1, 1, -1, 3, 1) + tail},
        {"parts 2^31-1", header(1, 1, 0x7fffffff, 3, 1) + tail},
        {"children -1", header(1, 1, 2, 3, -1) + tail},
        {"children 2^31-1", header(1, 1, 2, 3, 0x7fffffff) + tail},
        {"lying step count", header(1, 0, 2, 3, 1) + tail},
        {"lying transition count", header(5, 1, 2, 3, 1) + tail},
        {"trailing noise", good + QByteArray("noise")},
        {"noise", QByteArray("\x01\x02\x03\x04 this is not a chart at all", 32)},
    };
    // A transition-to-step record can be pasted at S3, as the last lines of this test confirm, so
    // a refusal in the loop comes from the record and not from the selection.
    select(tank, {s3});
    tank->UpdatePOU();
    const QByteArray before = saveBytes(tank);
    const QMap<int, CSFCElement*> ids = tank->GetElementMap();
    const int children = tank->GetChildPOUMap().Map().size();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        putOnClipboard(row.bytes);
        EXPECT_EQ(tank->GetClipboardLogiclistType(), 4);
        // The 99 is a marker: with an unusable record the transition count must stay as the caller
        // set it, not turn into a partly read value.
        quint32 t = 99, s = 99, c = 99;
        tank->GetClipboardTransAndStepAndChildPOUAccount(t, s, c);
        EXPECT_EQ(t, 99u);
        QList<CSFCLogicBlock*> blocks;
        QList<CPOU*> pous;
        // On failure both lists must come back empty, so the caller is left with no half-read
        // blocks or children to deal with.
        EXPECT_FALSE(tank->CreakClipboardLogiclist(blocks, pous));
        EXPECT_TRUE(blocks.isEmpty());
        EXPECT_TRUE(pous.isEmpty());
        select(tank, {s3});
        // Each paste command is called directly, so each must refuse the record by itself and not
        // rely on a disabled menu entry.
        tank->OnEditPaste();
        tank->OnExtrasPasteAfter();
        tank->OnExtrasPasteRight();
        EXPECT_TRUE(tank->GetUndoCmdList()->isEmpty());
        tank->UpdatePOU();
        EXPECT_EQ(saveBytes(tank), before);
        EXPECT_EQ(tank->GetElementMap(), ids);
        EXPECT_EQ(tank->GetChildPOUMap().Map().size(), children);
    }
    // The good record still pastes.
    putOnClipboard(good);
    select(tank, {s3});
    tank->OnEditPaste();
    EXPECT_EQ(tank->GetUndoCmdList()->size(), 1);
    // One more child than before: the exit action of S2 is recreated for the pasted step.
    EXPECT_EQ(tank->GetChildPOUMap().Map().size(), children + 1);
}

namespace {

// The chart's structure by names: blocks in order, a divergence as
// "A[...|...]" or "P[...|...]".
QString structure(const CSFCFlow* flow);

// Calls itself through the flow overload, so nested divergences are written out at any depth, for
// example "P[S2|A[T3|T4]]".
QString structure(const CSFCLogicBlock* block)
{
    if (block->GetElement())
        return nameOf(block->GetElement());
    QStringList branches;
    for (const CSFCFlow* f : *block->GetFlowList())
        branches << structure(f);
    return QString(block->GetKind() == 1 ? "A[" : "P[") + branches.join(QLatin1Char('|')) + QLatin1Char(']');
}

QString structure(const CSFCFlow* flow)
{
    // A branch may hold one element directly, without a block around it. That case has to be
    // handled before the block list is read.
    if (flow->GetElement())
        return nameOf(flow->GetElement());
    QStringList parts;
    for (const CSFCLogicBlock* b : *flow->GetBlockList())
        parts << structure(b);
    return parts.join(QLatin1Char(' '));
}

}  // namespace

// Whole branches and the blocks that close them, pasted right of and after
// them: the enable rules (paste right, paste after, paste) agree with what
// the paste does, the nearest open block decides the closed ones, and an
// enabled paste leaves a sound chart that undo restores exactly.
TEST_F(ClipboardTest, WholeBranchesAndClosedBlocksFollowTheNearestOpenBlock)
{
    CSFCPOU* seq = sfcPou(*project, QStringLiteral("Seq"));
    seq->OnInitialUpdate();
    const ClosedBranches k0 = buildClosedBranches(seq);
    auto [t1, t4, t5, t6, t14, t17, s4, s6, s15, j5, j14, a1, p2, q1, b2, r1, c1, c2, a, pBlock2] = k0;
    ASSERT_TRUE(chartFault(seq).isEmpty()) << chartFault(seq).toStdString();
    seq->UpdatePOU();
    const QString original = structure(seq->GetSFCFlow());

    enum Sel { Flow, Run, Block };
    struct Source {
        const char* what;
        QList<CSFCElement*> run;
        int shape;
        CSFCFlow* flow;  // a whole branch copied instead of a run
    };
    // Cases refer to these entries by index, so a new source belongs at the end; inserting one
    // earlier would silently shift the cases. The shape is asserted after each copy.
    const QList<Source> sources = {
        {"a step", {s6}, 0, nullptr},
        {"a transition", {t1}, 1, nullptr},
        {"a transition to a step", {t6, s6}, 3, nullptr},
        {"a transition to a jump", {t4, s4, t5, j5}, 7, nullptr},
        {"a jump", {j14}, 5, nullptr},
        {"a whole branch of one transition", {}, 1, b2},
        {"a whole branch from a transition to a jump", {}, 7, a1},
    };
    struct Case {
        const char* what;
        Sel sel;
        CSFCFlow* flow;           // Flow: the whole branch
        QList<CSFCElement*> run;  // Run: its elements
        CSFCLogicBlock* block;    // Block: a divergence alone
        int source;               // index into sources
        bool right;
        bool after;
    };
    // In the names, c is the shape on the clipboard, not the source index: "c=5" goes with source
    // 4, the lone jump. The two flags at the end are the expected answers for paste right and
    // paste after.
    const QList<Case> cases = {
        // A branch of an alternative that all jumps, inside a parallel
        // branch: its nearest open block is the parallel one.
        {"alternative branch closed, c=7", Flow, a1, {}, nullptr, 3, true, false},
        {"alternative branch closed, c=1", Flow, a1, {}, nullptr, 1, false, false},
        {"alternative branch open, c=1", Flow, b2, {}, nullptr, 1, true, false},
        {"alternative branch open, c=7", Flow, b2, {}, nullptr, 3, true, false},
        // After a lone transition, a run ending in a jump only where closing
        // the branch leaves another way on.
        {"alternative branch, two open ends, after c=5", Flow, b2, {}, nullptr, 4, false, true},
        {"alternative branch, one open end, after c=5", Flow, c2, {}, nullptr, 4, false, false},
        // A branch of a parallel block that all jumps, inside an alternative
        // branch: its nearest open block is the alternative one.
        {"parallel branch closed, c=0", Flow, q1, {}, nullptr, 0, false, false},
        {"parallel branch closed, c=5", Flow, q1, {}, nullptr, 4, true, false},
        {"parallel branch open, c=0", Flow, p2, {}, nullptr, 0, true, false},
        {"parallel branch open, after c=3", Flow, p2, {}, nullptr, 2, false, true},
        {"parallel branch, one open end, after c=7", Flow, p2, {}, nullptr, 3, false, false},
        {"parallel branch, two open ends, after c=7", Flow, r1, {}, nullptr, 3, false, true},
        // Runs that end closed, not in the root flow.
        {"run to a jump, nearest open parallel, c=1", Run, nullptr, {t4, s4, t5, j5}, nullptr, 1, false, false},
        {"run to a jump, nearest open parallel, c=7", Run, nullptr, {t4, s4, t5, j5}, nullptr, 3, true, false},
        {"run to a jump, nearest open alternative, c=1", Run, nullptr, {t14, s15, t17, j14}, nullptr, 1, true,
         false},
        {"closed parallel block, nearest open alternative, c=0", Block, nullptr, {}, pBlock2, 0, false, false},
        {"closed parallel block, nearest open alternative, c=5", Block, nullptr, {}, pBlock2, 4, true, false},
        // Whole branches copied: one element goes as a block of its own.
        {"a copied lone branch right of a transition", Run, nullptr, {t1}, nullptr, 5, true, false},
        {"a copied closing branch beside an open alternative branch", Flow, b2, {}, nullptr, 6, true, false},
        {"a copied closing branch beside a closed one", Flow, a1, {}, nullptr, 6, true, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Every case needs the untouched chart, because the flows and elements in the table point
        // into it. The undo at the end of each paste provides that.
        ASSERT_EQ(structure(seq->GetSFCFlow()), original);
        const Source& src = sources.at(k.source);
        if (src.flow) {
            sfctest::selectFlow(seq, src.flow);
        } else {
            select(seq, src.run);
        }
        ASSERT_TRUE(seq->OnEditCopy());
        ASSERT_EQ(seq->GetClipboardLogiclistType(), src.shape) << src.what;
        if (src.flow == b2) {
            // The lone transition is wrapped into one block of its own.
            QDataStream header(onClipboard());
            qint32 transitions = 0, steps = 0, parts = 0;
            header >> transitions >> steps >> parts;
            // One transition, no steps, one block: the branch held its element directly, yet the
            // record has to carry it as a block.
            EXPECT_EQ(QList<qint32>({transitions, steps, parts}), QList<qint32>({1, 0, 1}));
            EXPECT_EQ(structure(seq->GetSFCFlow()), original) << "the copy leaves the branch as it was";
        }
        // Copying leaves the source selected, so the target must be selected again before the
        // enable rules are asked and before each paste.
        auto reselect = [&] {
            if (k.sel == Flow)
                sfctest::selectFlow(seq, k.flow);
            else if (k.sel == Run)
                select(seq, k.run);
            else
                sfctest::selectBlocks(seq, {k.block});
        };
        reselect();
        EXPECT_EQ(seq->PasteEnabled(14), k.right);
        EXPECT_EQ(seq->PasteEnabled(15), k.after);
        // The general paste has no rule of its own: it must be enabled exactly when one of the two
        // specific pastes is.
        EXPECT_EQ(seq->PasteEnabled(20500), k.right || k.after);
        // Each enabled paste runs and is taken back exactly.
        for (int verb : {14, 15}) {
            if (!(verb == 14 ? k.right : k.after))
                continue;
            reselect();
            const int undo = seq->GetUndoCmdList()->size();
            if (verb == 14)
                seq->OnExtrasPasteRight();
            else
                seq->OnExtrasPasteAfter();
            // The whole paste, however many blocks it brings, must be a single command, so that
            // one undo takes it back.
            ASSERT_EQ(seq->GetUndoCmdList()->size(), undo + 1) << verb;
            EXPECT_NE(structure(seq->GetSFCFlow()), original) << verb;
            EXPECT_TRUE(chartFault(seq).isEmpty()) << verb << ": " << chartFault(seq).toStdString();
            const QString pasted = structure(seq->GetSFCFlow());
            seq->Undo();
            EXPECT_EQ(structure(seq->GetSFCFlow()), original) << verb;
            EXPECT_TRUE(chartFault(seq).isEmpty()) << verb << ": " << chartFault(seq).toStdString();
            seq->Redo();
            EXPECT_EQ(structure(seq->GetSFCFlow()), pasted) << verb;
            // Redo put the paste back, so a second undo is needed before the next verb or case
            // starts.
            seq->Undo();
        }
        // A disabled paste changes nothing.
        if (!k.right && !k.after) {
            reselect();
            const int undo = seq->GetUndoCmdList()->size();
            // The commands are run although they are disabled, which shows that they refuse on
            // their own and agree with the enable rules.
            seq->OnEditPaste();
            seq->OnExtrasPasteRight();
            seq->OnExtrasPasteAfter();
            EXPECT_EQ(seq->GetUndoCmdList()->size(), undo);
            EXPECT_EQ(structure(seq->GetSFCFlow()), original);
        }
    }
}

// At the closed end of the root flow paste right is offered only for a run
// from a step to a step beside the closing block alone; a lone jump there
// takes nothing, as the command refuses it.
TEST_F(ClipboardTest, TheClosedEndOfTheRootFlowIsOfferedLittle)
{
    CSFCPOU* fun = sfcPou(*project, QStringLiteral("SeqFun"));
    fun->OnInitialUpdate();
    Chart c(fun);
    auto* t1 = c.trans("T1");
    auto* s2 = c.step("S2");
    auto* t2 = c.trans("T2");
    // Both branches end in a jump, so nothing can continue behind this block and it closes the
    // root flow.
    CSFCLogicBlock* closing = c.diverge(2, {c.seq({c.step("S3"), c.trans("T3"), c.jump(QStringLiteral("Init"))}),
                                            c.seq({c.step("S4"), c.trans("T4"), c.jump(QStringLiteral("Init"))})});
    c.root({c.initStep("Init"), t1, s2, t2, closing});
    ASSERT_TRUE(chartFault(fun).isEmpty()) << chartFault(fun).toStdString();
    fun->UpdatePOU();
    auto selectClosing = [&] { sfctest::selectBlocks(fun, {closing}); };
    // Clipboards of shapes 0, 1, 5 and 7.
    QMap<int, QByteArray> clipboards;
    // The map is keyed by the shape the chart reports for each copy: S2 gives 0 and T1 gives 1.
    // The closing block alone then gives 5, and T2 with it gives 7.
    for (const QList<CSFCElement*>& run : QList<QList<CSFCElement*>>{{s2}, {t1}}) {
        select(fun, run);
        ASSERT_TRUE(fun->OnEditCopy());
        clipboards.insert(fun->GetClipboardLogiclistType(), onClipboard());
    }
    selectClosing();
    ASSERT_TRUE(fun->OnEditCopy());
    clipboards.insert(fun->GetClipboardLogiclistType(), onClipboard());
    sfctest::selectBlocks(fun, {t2->GetLogicBlock(), closing});
    ASSERT_TRUE(fun->OnEditCopy());
    clipboards.insert(fun->GetClipboardLogiclistType(), onClipboard());
    // The keys come back sorted. Two copies with the same shape would overwrite each other and
    // fail here.
    ASSERT_EQ(clipboards.keys(), (QList<int>{0, 1, 5, 7}));

    struct Row {
        const char* what;
        std::function<void()> selectIt;
        int shape;
        QList<int> offered;  // clipboard shapes paste right is offered for
    };
    const QList<Row> rows = {
        {"step to the closing block", [&] { sfctest::selectBlocks(fun, {s2->GetLogicBlock(), closing}); }, 6, {}},
        {"transition to the closing block", [&] { sfctest::selectBlocks(fun, {t2->GetLogicBlock(), closing}); }, 7, {}},
        {"the closing block", selectClosing, 5, {0}},
    };
    for (const Row& row : rows) {
        // Three selections against four clipboards give twelve combinations, of which just one is
        // offered: a step beside the closing block alone.
        for (auto it = clipboards.cbegin(); it != clipboards.cend(); ++it) {
            putOnClipboard(it.value());
            row.selectIt();
            // Guards the table itself: if the selection had another shape, the enable check below
            // would be testing something else.
            ASSERT_EQ(fun->GetMultiSelected()->GetShape(), row.shape) << row.what;
            EXPECT_EQ(fun->PasteEnabled(14), row.offered.contains(it.key())) << row.what << " c=" << it.key();
        }
    }
    // Offered, it pastes: a new parallel block beside the closing one.
    putOnClipboard(clipboards.value(0));
    selectClosing();
    fun->OnEditPaste();
    EXPECT_EQ(order(fun->GetSFCFlow()), "Init T1 S2 T2 P");
    EXPECT_TRUE(chartFault(fun).isEmpty()) << chartFault(fun).toStdString();

    // A lone jump closing the root flow takes nothing.
    putOnClipboard(clipboards.value(0));
    // The last block of Tank holds the jump to Init. Its shape is 5, like the closing block above,
    // but the answer for the same clipboard differs, so the shape alone does not decide.
    select(tank, {tank->GetSFCFlow()->GetBlockList()->last()->GetElement()});
    ASSERT_EQ(tank->GetMultiSelected()->GetShape(), 5);
    EXPECT_FALSE(tank->PasteEnabled(14));
    EXPECT_FALSE(tank->PasteEnabled(20500));
    const int undo = tank->GetUndoCmdList()->size();
    tank->OnEditPaste();
    EXPECT_EQ(tank->GetUndoCmdList()->size(), undo);
}
