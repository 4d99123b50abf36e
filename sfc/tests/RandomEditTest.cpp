// Seeded runs of random edits: every verb, copy, paste and delete, with undo
// and redo in between. After each step the chart must be sound and its
// index, counts and labelled blocks must match it; taking everything back
// gives the first bytes again.

#include "ChartInvariants.h"
#include "SFCTestSupport.h"

#include <sfc/SFCCommands.h>
#include <sfc/SFCMultiSelected.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CTrgCfgInfo.h>
#include <testsupport/ScriptedUiHost.h>

#include <QApplication>
#include <QClipboard>

#include <random>

using namespace sfctest;

namespace {

// Undo depth, target configuration and idle flag are global to the program, so SetUp saves each
// one before changing it and TearDown puts it back for the tests that follow.
class RandomEditTest : public SfcTest {
protected:
    void SetUp() override
    {
        SfcTest::SetUp();
        m_savedMax = CAppGlobalFunc::GetMaxRedoUndoNum();
        // Far more than the 200 steps of a run should need: if old commands were dropped, undoing
        // could not get back to the first bytes.
        CAppGlobalFunc::SetMaxRedoUndoNum(100000);
        m_savedTarget = CAppGlobalFunc::GetTrgCfgInfo();
        // The global now points into this fixture, so TearDown must put the old pointer back
        // before the fixture is destroyed.
        CAppGlobalFunc::SetTrgCfgInfo(&m_target);
        m_target.m_maxChildPOUs = 1000;
        m_savedIdle = CAppGlobalFunc::GetOnLineIdleFlag();
        CAppGlobalFunc::SetOnLineIdleFlag(1);
    }
    void TearDown() override
    {
        CAppGlobalFunc::SetMaxRedoUndoNum(m_savedMax);
        CAppGlobalFunc::SetTrgCfgInfo(m_savedTarget);
        CAppGlobalFunc::SetOnLineIdleFlag(m_savedIdle);
        QApplication::clipboard()->clear();
        SfcTest::TearDown();
    }

    int m_savedMax = 0;
    quint8 m_savedIdle = 1;
    CTrgCfgInfo m_target;
    CTrgCfgInfo* m_savedTarget = nullptr;
};

// Selects the element's block (or its whole one-element flow), extended by
// up to `extra` following blocks of the same flow.
void selectAround(CSFCPOU* pou, CSFCElement* e, int extra)
{
    CSFCMultiSelected* sel = pou->GetMultiSelected();
    sel->Clear();
    pou->ClearSelection();
    if (e->IsInFlow()) {
        // An element held directly by a flow has no block to start from, so the whole flow is
        // taken and `extra` is not used.
        sel->SelectWholeFlow(e->GetFlow());
    } else {
        CSFCLogicBlock* block = e->GetLogicBlock();
        CSFCFlow* flow = block->GetParentFlow();
        const int at = flow->GetBlockList()->indexOf(block);
        // The end is clamped to the flow's last block: from block 3 of 5 with extra 2, min(5, 4) =
        // 4 selects blocks 3 and 4.
        for (int i = at; i <= qMin(at + extra, flow->GetBlockList()->size() - 1); ++i)
            sel->AppendBlock(flow, flow->GetBlockList()->at(i));
    }
    pou->SetFirstSelected(e);
    pou->SetLastSelected(e);
    pou->SetSelectedFlag(true);
}

}  // namespace

TEST_F(RandomEditTest, SeededRunsKeepTheChartSoundAndUndoToTheFirstBytes)
{
    vp::test::ScriptedUiHost ui;
    ui.alwaysMessage(QString(), vp::ui::Ok);
    // The seeds share one chart and clipboard: each run starts from what the previous one undid,
    // and its first paste may insert parts copied in an earlier run.
    for (unsigned seed : {1u, 7u, 42u, 2024u, 99u, 31337u}) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        // n is the divisor and must be above 0; pick(16) gives 0 to 15, one for each case below.
        auto pick = [&](int n) { return int(random() % unsigned(n)); };
        pou->UpdatePOU();
        const QByteArray first = saveBytes(pou);
        for (int step = 0; step < 200; ++step) {
            // Read afresh in each step, because the verbs add and delete elements and an older
            // list could hold dead pointers.
            const QList<CSFCElement*> elements = pou->GetElementMap().values();
            selectAround(pou, elements.at(pick(elements.size())), pick(3));
            const int verb = pick(16);
            // Shape, clipboard type and tree are taken before the verb runs, so that a failure can
            // show the state it started from.
            const int shape = pou->GetMultiSelected()->GetShape();
            const int clip = pou->GetClipboardLogiclistType();
            const std::string tree = describeTree(pou->GetSFCFlow()).toStdString();
            switch (verb) {
            case 0: pou->OnInsertNextStep(); break;
            case 1: pou->OnInsertPreviousStep(); break;
            case 2: pou->OnInsertLeftAlterNative(); break;
            case 3: pou->OnInsertRightAlterNative(); break;
            case 4: pou->OnInsertLeftParallel(); break;
            case 5: pou->OnInsertRightParallel(); break;
            case 6: pou->OnInsertSFCJump(); break;
            case 7: pou->OnInsertTransJump(); break;
            case 8: pou->OnExtrasAddLabel(); break;
            case 9: pou->OnEditDel(); break;
            case 10: pou->OnEditCopy(); break;
            case 11: pou->OnEditPaste(); break;
            case 12: pou->OnEditCut(); break;
            case 13: pou->OnExtrasAssociateAction(); break;
            case 14: pou->Undo(); break;
            case 15: pou->Redo(); break;
            }
            const QString fault = chartFault(pou);
            ASSERT_TRUE(fault.isEmpty()) << "step " << step << " verb " << verb << ": " << fault.toStdString() << " shape " << shape
                                         << " clipboard " << clip << "\n" << tree << "\n"
                                         << describeTree(pou->GetSFCFlow()).toStdString();
        }
        // The guard ends the loop should an undo leave the list unshortened; the checks below then
        // judge the chart as it stands.
        int guard = 0;
        while (!pou->GetUndoCmdList()->isEmpty() && guard++ < 100000)
            pou->Undo();
        ASSERT_TRUE(chartFault(pou).isEmpty()) << chartFault(pou).toStdString();
        EXPECT_EQ(saveBytes(pou), first);
        // Undoing everything fills the redo list; left there, a Redo in the next run could replay
        // this run's edits.
        pou->FlushRedoCmdList();
    }
}
