// The editing verbs: limits with their messages, and the enabled state of
// the edit menu and the SFC tool bar.

#include "ChartInvariants.h"
#include "SFCTestSupport.h"

#include <sfc/SFCCommands.h>
#include <sfc/SFCMultiSelected.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CEditorMainWinBase.h>
#include <projdata/CTrgCfgInfo.h>
#include <projdata/VpCodes.h>
#include <testsupport/ScriptedUiHost.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMap>
#include <QMimeData>

#include <algorithm>
#include <functional>

using namespace sfctest;

namespace {

// The tests change process-wide settings: the limits, the online flag and the undo depth. The
// fixture saves them before each test and puts them back afterwards, so no test depends on the one
// before it.
class VerbTest : public SfcTest {
protected:
    void SetUp() override
    {
        SfcTest::SetUp();
        // Copies the struct and not the pointer, because the tests write their limits into the
        // live object behind it.
        m_saved = *CAppGlobalFunc::GetSFCConfigInfo();
        m_savedIdle = CAppGlobalFunc::GetOnLineIdleFlag();
        m_savedMax = CAppGlobalFunc::GetMaxRedoUndoNum();
        // A fixed depth keeps the checks on the undo list's size independent of the configured
        // value.
        CAppGlobalFunc::SetMaxRedoUndoNum(100);
        // 1 is the state in which the chart can be edited; several tests switch to 0 to see the
        // verbs go off.
        CAppGlobalFunc::SetOnLineIdleFlag(1);
        tank = sfcPou(*project, QStringLiteral("Tank"));
        tank->OnInitialUpdate();
    }
    void TearDown() override
    {
        *CAppGlobalFunc::GetSFCConfigInfo() = m_saved;
        CAppGlobalFunc::SetOnLineIdleFlag(m_savedIdle);
        CAppGlobalFunc::SetMaxRedoUndoNum(m_savedMax);
        SfcTest::TearDown();
    }

    void select(CSFCPOU* p, const QList<CSFCElement*>& elements) { selectParts(p, elements); }

    // Asks the rule for one id through a throwaway action. The action starts enabled, and an id
    // without a rule is left alone, so true means "not switched off" and does not prove that a
    // rule exists. False is the stronger answer.
    bool enabled(CSFCPOU* p, int id)
    {
        QAction action(nullptr);
        action.setEnabled(true);
        p->OnUpdateToorbarMenuEditState(id, &action);
        return action.isEnabled();
    }

    CSFCPOU* tank = nullptr;
    tagSFC_Config m_saved;
    quint8 m_savedIdle = 1;
    int m_savedMax = 0;
};

// The workbench as the chart editor sees it: the edit menu and the SFC tool
// bar, all enabled until the editor refreshes them; it is the main window
// while it lives.
class SfcMainWin : public CEditorMainWinBase {
public:
    SfcMainWin()
    {
        // Nine edit ids and eight tool ids, in steps of 100. The window is the parent of the
        // actions and deletes them with itself.
        for (int id = 20100; id <= 20900; id += 100)
            m_edit.insert(id, new QAction(QString::number(id), this));
        for (int id = 100100; id <= 100800; id += 100)
            m_tool.insert(id, new QAction(QString::number(id), this));
        CAppGlobalFunc::SetMainFrmHwnd(this);
    }
    // Unregisters the window, so that the global pointer does not outlive this object, which the
    // tests keep on the stack. It sets null regardless of what was registered, so only one such
    // window may live at a time.
    ~SfcMainWin() override { CAppGlobalFunc::SetMainFrmHwnd(nullptr); }
    // The map is returned by value, but the copy holds the same action pointers, so enabling
    // through it changes this window's actions.
    QMap<int, QAction*> GetActionMap() const override { return m_edit; }
    QMap<int, QAction*> GetEditActionMap() const override { return m_edit; }
    QMap<int, QAction*> GetToolBarActionMap(int language) const override
    {
        return language == vp::PouLang::SFC ? m_tool : QMap<int, QAction*>();
    }
    QObject* GetProMgrDock() const override { return nullptr; }
    QMdiArea* GetWorkArea() const override { return nullptr; }
    bool IsEditAllowed() const override { return true; }

    QMap<int, QAction*> m_edit;
    QMap<int, QAction*> m_tool;
};

// What the editor window does while its view has the focus: every action of
// the main window in ascending id order, then the SFC tool bar. Answers the
// ids left enabled.
QList<int> refreshThroughMainWindow(CSFCPOU* pou)
{
    // Without a main window the answer is an empty list. The expected lists below always hold the
    // find and replace ids, so a missing window cannot pass for "nothing enabled".
    CEditorMainWinBase* main = CAppGlobalFunc::GetMainWin();
    if (!main)
        return {};
    QList<int> on;
    const QMap<int, QAction*> actions = main->GetActionMap();
    const QMap<int, QAction*> tools = main->GetToolBarActionMap(vp::PouLang::SFC);
    // Everything is switched on before each refresh. The handler leaves ids without a rule
    // untouched, and a state left from an earlier refresh would otherwise show up in the result.
    for (QAction* a : actions)
        a->setEnabled(true);
    for (QAction* a : tools)
        a->setEnabled(true);
    for (auto it = actions.cbegin(); it != actions.cend(); ++it)
        pou->OnUpdateToorbarMenuEditState(it.key(), it.value());
    for (auto it = tools.cbegin(); it != tools.cend(); ++it)
        pou->OnUpdateToorbarMenuEditState(it.key(), it.value());
    // QMap iterates in ascending key order and the edit ids are all below the tool ids, so the
    // combined list comes out sorted.
    for (auto it = actions.cbegin(); it != actions.cend(); ++it)
        if (it.value()->isEnabled())
            on << it.key();
    for (auto it = tools.cbegin(); it != tools.cend(); ++it)
        if (it.value()->isEnabled())
            on << it.key();
    return on;
}

}  // namespace

TEST_F(VerbTest, TheMainWindowsEditMenuAndSfcToolBarFollowSelectionClipboardAndState)
{
    // Must exist before the first refresh, since its constructor registers it as the main window.
    SfcMainWin mainWin;
    ASSERT_EQ(CAppGlobalFunc::GetMainWin(), &mainWin);
    Chart c(tank);
    auto* init = c.initStep("Init");
    auto* t1 = c.trans("T1");
    auto* s2 = c.step("S2");
    auto* s4 = c.step("S4");
    auto* t5 = c.trans("T5");
    auto* sb = c.lone(c.trans("Tb"));
    auto* pb = c.lone(c.step("Pb"));
    // Steps and transitions alternate along the root flow, with an alternative block (1) after S2
    // and a parallel block (2) after T5. Tb and Pb are whole branches made of one element, which
    // makes them usable as open ends.
    c.root({init, t1, s2, c.diverge(1, {c.seq({c.trans("T2"), c.step("S3"), c.trans("T3")}), sb}), s4, t5,
            c.diverge(2, {c.lone(c.step("Pa")), pb}), c.trans("T6"), c.jump("Init")});
    ASSERT_TRUE(chartFault(tank).isEmpty()) << chartFault(tank).toStdString();

    // The clipboard shapes: copied from the chart itself, or foreign bytes.
    auto copyOf = [&](const QList<CSFCElement*>& elements) {
        // The elements are captured by value because the returned function runs long after this
        // call has ended. The lambda returns nothing, as a fatal check inside it requires.
        return [this, elements] {
            select(tank, elements);
            ASSERT_TRUE(tank->OnEditCopy());
        };
    };
    const std::function<void()> empty = [] { QApplication::clipboard()->clear(); };
    const std::function<void()> noise = [] {
        // The clipboard takes ownership of the data object, so it is not deleted here.
        auto* data = new QMimeData;
        // The format name is right but the content is not a chart. Paste must stay off, so the
        // rule has to look at the content and not just at the format.
        data->setData(CSFCPOU::GetSFCClipBoard(), QByteArray("not a chart"));
        QApplication::clipboard()->setMimeData(data);
    };
    const std::function<void()> transToStep = copyOf({t1, s2});
    const std::function<void()> stepToTrans = copyOf({s4, t5});
    const std::function<void()> oneStep = copyOf({s2});

    struct Row {
        const char* name;
        std::function<void()> clipboard;
        std::function<void()> select;
        QList<int> enabled;  // edit ids 20100-20900 and tool ids left on
    };
    // Find and replace are the in-place editor's; without it they are left
    // as they were (on here).
    auto with = [](QList<int> ids) {
        // The two ids are added to each expectation, which is then sorted to match the ascending
        // order of the refresh.
        ids << 20700 << 20800;
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    auto pick = [this](const QList<CSFCElement*>& elements) { return [this, elements] { select(tank, elements); }; };
    auto whole = [this](CSFCFlow* flow) { return [this, flow] { selectFlow(tank, flow); }; };
    // Paste (20500) follows from the alternation of steps and transitions. T1 S2 copied fits after
    // step S2, giving S2 T1 S2 ahead of the next transition; after a transition it would put two
    // transitions in a row. Cut and delete (20300, 20600) need a balanced run or a whole branch,
    // so a single step or transition leaves them off.
    const QList<Row> rows{
        {"initial step, empty clipboard", empty, pick({init}), {100200}},
        {"a step, empty clipboard", empty, pick({s2}), {20400, 100100, 100200, 100500, 100600}},
        {"a step, one step copied: paste right", oneStep, pick({s2}),
         {20400, 20500, 100100, 100200, 100500, 100600}},
        {"a step, a T->S run copied: paste after", transToStep, pick({s2}),
         {20400, 20500, 100100, 100200, 100500, 100600}},
        {"a step, foreign bytes on the clipboard", noise, pick({s2}), {20400, 100100, 100200, 100500, 100600}},
        {"a step, an S->T run copied", stepToTrans, pick({s2}), {20400, 100100, 100200, 100500, 100600}},
        {"a transition, one step copied", oneStep, pick({t1}), {20400, 20900, 100100, 100200, 100300, 100400}},
        {"a transition, an S->T run copied: paste after", stepToTrans, pick({t1}),
         {20400, 20500, 20900, 100100, 100200, 100300, 100400}},
        {"a T->S run: cut and delete", empty, pick({t1, s2}), {20300, 20400, 20600, 100100, 100200}},
        {"the open end of an alternative branch", empty, whole(sb),
         {20300, 20400, 20600, 20900, 100100, 100200, 100300, 100400, 100700}},
        {"the open end of a parallel branch", empty, whole(pb),
         {20300, 20400, 20600, 100100, 100200, 100500, 100600, 100800}},
        {"nothing selected", transToStep, [this] { pressAside(tank, kAside); }, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The clipboard comes first, because copying from the chart changes the selection that the
        // next call then sets.
        row.clipboard();
        row.select();
        // In the last row even a pastable run on the clipboard enables nothing, since there is no
        // selection to paste after.
        EXPECT_EQ(refreshThroughMainWindow(tank), with(row.enabled));
    }

    // Online or read-only: of what the chart sets only copy stays; the tool bar is off.
    transToStep();
    // The copy left T1 and S2 selected, so the step is selected afresh. With this clipboard it
    // would offer paste, so whatever is missing below is missing because of the state.
    select(tank, {s2});
    CAppGlobalFunc::SetOnLineIdleFlag(0);
    EXPECT_EQ(refreshThroughMainWindow(tank), with({20400}));
    CAppGlobalFunc::SetOnLineIdleFlag(1);
    // The online flag is back at 1 here, so this checks the read-only state alone.
    tank->SetPOUReadOnlyOrRW(1);
    EXPECT_EQ(refreshThroughMainWindow(tank), with({20400}));
    tank->SetPOUReadOnlyOrRW(0);
    // The clipboard belongs to the application and outlives the test, so the copied part is
    // removed.
    QApplication::clipboard()->clear();
}

TEST_F(VerbTest, FiveStepsAtAMaximumOfFiveRefuseAStepButNotAnAlternativeBranch)
{
    Chart c(tank);
    auto* t1 = c.trans("T1");
    c.root({c.initStep("Init"), t1, c.step("S2"), c.trans("T2"), c.step("S3"), c.trans("T3"), c.step("S4"),
            c.trans("T4"), c.step("S5"), c.trans("T5"), c.jump("Init")});
    ASSERT_EQ(tank->GetStepCount(), 5);
    CAppGlobalFunc::GetSFCConfigInfo()->maxSteps = 5;
    // Five transitions are in use, which leaves room for two more, while the steps are at their
    // limit. Only verbs that need a step are refused.
    CAppGlobalFunc::GetSFCConfigInfo()->maxTransitions = 7;
    select(tank, {t1});
    // The saved bytes are the measure that a refused verb has changed nothing at all in the chart.
    const QByteArray before = saveBytes(tank);
    {
        vp::test::ScriptedUiHost ui;
        // The expected message is announced before the verb runs, because the verb shows it during
        // the call.
        ui.expectMessage(QStringLiteral("步元件或者转换元件个数超出最大限制！\n步元件最多5个，转换元件最多7个。"),
                         vp::ui::Ok);
        tank->OnInsertNextStep();
        ui.expectMessage(QStringLiteral("步元件最多5个，转换元件最多7个。"), vp::ui::Ok);
        tank->OnInsertPreviousStep();
        ui.expectMessage(QStringLiteral("步元件个数超出最大限制！\n步元件最多5个。"), vp::ui::Ok);
        tank->OnInsertLeftParallel();
        // Fatal, because reading the first record needs a list that is not empty.
        ASSERT_EQ(ui.records().size(), 3);
        EXPECT_EQ(ui.records().first().title, QStringLiteral("提示"));
    }
    EXPECT_EQ(saveBytes(tank), before);
    // A refused verb must not leave a command behind either, or the next undo would appear to do
    // nothing.
    EXPECT_TRUE(tank->GetUndoCmdList()->isEmpty());
    // An alternative branch here adds one transition and no step: transitions go from 5 to 6,
    // within the limit of 7, and the steps stay at 5.
    tank->OnInsertLeftAlterNative();
    EXPECT_EQ(tank->GetUndoCmdList()->size(), 1);
    EXPECT_EQ(tank->GetTransCount(), 6);
    EXPECT_TRUE(chartFault(tank).isEmpty()) << chartFault(tank).toStdString();
    EXPECT_TRUE(tank->IsPOUChanged());
}

TEST_F(VerbTest, AssociatingAnActionStopsAtTheMaximumPerStep)
{
    Chart c(tank);
    auto* s2 = c.step("S2");
    auto* t2 = c.trans("T2");
    c.action(s2, QStringLiteral("N"), QStringLiteral("A1"));
    c.action(s2, QStringLiteral("N"), QStringLiteral("A2"));
    c.root({c.initStep("Init"), c.trans("T1"), s2, t2, c.jump("Init")});
    // Two rows exist already, so exactly one more fits before the limit stops the verb.
    CAppGlobalFunc::GetSFCConfigInfo()->maxActionsPerStep = 3;
    select(tank, {s2});
    tank->OnExtrasAssociateAction();
    ASSERT_EQ(s2->GetActionCount(), 3);
    // The refresh selected the same step again.
    EXPECT_EQ(SingleSelectedStep(tank), s2);
    // The new row is appended at the end and starts with the qualifier N.
    EXPECT_EQ(s2->GetActionBlockList()->last()->GetQualifier(), QStringLiteral("N"));
    {
        vp::test::ScriptedUiHost ui;
        ui.expectMessage(QStringLiteral("动作个数超出最大限制！\n步元件最多可关联3个动作。"), vp::ui::Ok);
        tank->OnExtrasAssociateAction();
    }
    EXPECT_EQ(s2->GetActionCount(), 3);
    // Two blocks selected: nothing at all.
    select(tank, {s2, t2});
    tank->OnExtrasAssociateAction();
    // One command in all: neither the refused call at the limit nor the call with two blocks
    // selected has added any.
    EXPECT_EQ(tank->GetUndoCmdList()->size(), 1);
    tank->Undo();
    // Undo takes out the row from the single successful call and leaves the two original ones.
    EXPECT_EQ(s2->GetActionCount(), 2);
}

TEST_F(VerbTest, EnableRulesFollowTheSelection)
{
    Chart c(tank);
    auto* init = c.initStep("Init");
    auto* t1 = c.trans("T1");
    auto* s2 = c.step("S2");
    auto* t2 = c.trans("T2");
    auto* sb = c.lone(c.trans("Tb"));
    auto* pa = c.lone(c.step("Pa"));
    auto* pb = c.lone(c.step("Pb"));
    auto* s4 = c.step("S4");
    auto* t5 = c.trans("T5");
    c.root({init, t1, s2, c.diverge(1, {c.seq({t2, c.step("S3"), c.trans("T3")}), sb}), s4, t5,
            c.diverge(2, {pa, pb}), c.trans("T6"), c.jump("Init")});
    ASSERT_TRUE(chartFault(tank).isEmpty()) << chartFault(tank).toStdString();

    select(tank, {init});
    // The initial step leads the chart, so 100100 is off for it while 100200 stays on.
    EXPECT_FALSE(enabled(tank, 100100));
    EXPECT_TRUE(enabled(tank, 100200));
    EXPECT_FALSE(enabled(tank, 20400));  // copy: the initial step leads
    EXPECT_FALSE(enabled(tank, 100500));
    EXPECT_FALSE(enabled(tank, 12));  // no entry action on the initial step
    EXPECT_TRUE(enabled(tank, 13));

    select(tank, {t1});
    EXPECT_TRUE(enabled(tank, 100100));
    EXPECT_TRUE(enabled(tank, 100300));
    EXPECT_TRUE(enabled(tank, 100400));
    EXPECT_FALSE(enabled(tank, 100500));
    EXPECT_TRUE(enabled(tank, 20400));

    select(tank, {s2});
    EXPECT_FALSE(enabled(tank, 100300));
    EXPECT_FALSE(enabled(tank, 100400));
    EXPECT_TRUE(enabled(tank, 100500));
    EXPECT_TRUE(enabled(tank, 100600));
    EXPECT_TRUE(enabled(tank, 19));
    EXPECT_TRUE(enabled(tank, 18));
    // S2 is no end of a branch, so the id for an open alternative end stays off although an
    // alternative block follows directly.
    EXPECT_FALSE(enabled(tank, 100700));

    // Open ends of an alternative and of a parallel branch.
    selectFlow(tank, sb);
    // Each of the two ids answers only to its own kind of block, and the second pair below shows
    // the reverse.
    EXPECT_TRUE(enabled(tank, 100700));
    EXPECT_FALSE(enabled(tank, 100800));
    selectFlow(tank, pb);
    EXPECT_FALSE(enabled(tank, 100700));
    EXPECT_TRUE(enabled(tank, 100800));

    // A run of blocks from an ordinary step to a step: both parallel branches.
    select(tank, {s2, s4});
    // The run S2, alternative block, S4 starts and ends with a step, which is shape 0. The two
    // parallel verbs accept such a run as they accept a single step.
    ASSERT_EQ(tank->GetMultiSelected()->GetShape(), 0);
    EXPECT_TRUE(enabled(tank, 100500));
    EXPECT_TRUE(enabled(tank, 100600));
    EXPECT_FALSE(enabled(tank, 19)) << "step properties need one step";

    // Paste after (15) by the clipboard's shape: a transition-to-step part
    // after a step, a step-to-transition part after a transition.
    struct PasteRow {
        const char* what;
        QList<CSFCElement*> copied;
        QList<CSFCElement*> selected;
        bool after;
    };
    const QList<PasteRow> pastes{
        {"shape 3 after a step", {t1, s2}, {s2}, true},
        {"shape 3 after a transition", {t1, s2}, {t1}, false},
        {"shape 2 after a transition", {s4, t5}, {t1}, true},
        {"shape 2 after a step", {s4, t5}, {s2}, false},
    };
    for (const PasteRow& row : pastes) {
        SCOPED_TRACE(row.what);
        select(tank, row.copied);
        ASSERT_TRUE(tank->OnEditCopy());
        // Copying needed its own selection, so the target of the paste has to be selected again
        // before the rule is asked.
        select(tank, row.selected);
        EXPECT_EQ(enabled(tank, 15), row.after);
    }
    QApplication::clipboard()->clear();

    // Read-only or busy: every modifying id is off; step properties stay
    // for a single step.
    const QList<int> modifying{12, 13, 16, 17, 18, 24, 20300, 20600, 100100, 100200, 100300, 100400,
                               100500, 100600, 100700, 100800};
    // With S2 selected several of these ids are on, as shown earlier, so the results below come
    // from the flag and not from the selection.
    select(tank, {s2});
    CAppGlobalFunc::SetOnLineIdleFlag(0);
    for (int id : modifying)
        EXPECT_FALSE(enabled(tank, id)) << id;
    // Step properties change nothing by being opened, so this id depends on the selection and not
    // on the online flag.
    EXPECT_TRUE(enabled(tank, 19));
    CAppGlobalFunc::SetOnLineIdleFlag(1);
    tank->SetPOUReadOnlyOrRW(1);
    for (int id : modifying)
        EXPECT_FALSE(enabled(tank, id)) << id;
    tank->SetPOUReadOnlyOrRW(0);
    pressAside(tank, kAside);
    // Fatal, because the loop below means something only when the press beside the chart has
    // really cleared the selection.
    ASSERT_FALSE(tank->GetSelectedFlag());
    for (int id : modifying)
        EXPECT_FALSE(enabled(tank, id)) << id;
    // Ids no rule names are left alone.
    EXPECT_TRUE(enabled(tank, 4711));
    // Both ids come back as they were preset by the helper, which shows that the handler does not
    // switch off what it does not know.
    EXPECT_TRUE(enabled(tank, 2));
}

TEST_F(VerbTest, DeleteAndItsEnableRuleAgreeOnAClosedBranch)
{
    Chart c(tank);
    // This branch ends in a jump and does not flow back into the chart; the other one ends in a
    // transition and is the only way on to S9.
    auto* closed = c.seq({c.trans("Tb"), c.jump("Init")});
    auto* open = c.seq({c.trans("Ta"), c.step("Sa"), c.trans("Ta2")});
    c.root({c.initStep("Init"), c.diverge(1, {open, closed}), c.step("S9"), c.trans("T9"), c.jump("Init")});
    // The last open branch cannot go: its block is not at the end.
    selectFlow(tank, open);
    EXPECT_FALSE(enabled(tank, 20600));
    // The verb must refuse by itself and not rely on a disabled menu entry, so rule and verb are
    // checked as a pair.
    EXPECT_FALSE(tank->OnEditDel());
    selectFlow(tank, closed);
    EXPECT_TRUE(enabled(tank, 20600));
    // The closed branch can go because the open one still leads on to S9. The chart must satisfy
    // its invariants afterwards as well.
    EXPECT_TRUE(tank->OnEditDel());
    EXPECT_TRUE(chartFault(tank).isEmpty()) << chartFault(tank).toStdString();
}

// The lookups the verbs share: the selected action row's step and name,
// and whether a rectangle meets a block of the root flow.
TEST_F(VerbTest, SelectionLookupsFollowThePresses)
{
    Chart c(tank);
    auto* t1 = c.trans("T1");
    auto* s2 = c.step("S2");
    CSFCActionBlock* row = c.action(s2, QStringLiteral("N"), QStringLiteral("Fill"));
    c.root({c.initStep("Init"), t1, s2, c.trans("T2"), c.jump("Init")});
    // The rectangles used for the presses and the hit checks below are read after this update.
    tank->UpdatePOU();

    pressAside(tank, kAside);
    EXPECT_TRUE(tank->FindActionName().isEmpty());
    EXPECT_EQ(tank->FindElementAction(), nullptr);
    // Online the press on the row's qualifier selects the row and opens no list.
    CAppGlobalFunc::SetOnLineIdleFlag(0);
    pressAside(tank, row->GetQualifierRect().center().toPoint());
    CAppGlobalFunc::SetOnLineIdleFlag(1);
    // The selection of a row and that of chart parts are separate flags. Pressing a row sets the
    // first and leaves the second off.
    ASSERT_TRUE(tank->GetSelectActionBlockFlag());
    EXPECT_FALSE(tank->GetSelectedFlag());
    EXPECT_FALSE(tank->GetListBoxState());
    EXPECT_EQ(tank->FindActionName(), QStringLiteral("Fill"));
    // The lookup leads from the selected row back to the step that holds it.
    EXPECT_EQ(tank->FindElementAction(), s2);
    // A press on a chart part takes the row's selection away.
    select(tank, {t1});
    EXPECT_FALSE(tank->GetSelectActionBlockFlag());
    EXPECT_TRUE(tank->FindActionName().isEmpty());
    EXPECT_EQ(tank->FindElementAction(), nullptr);

    // A 2 by 2 rectangle inside the step is enough: it has to meet the block, not enclose it.
    EXPECT_TRUE(tank->IsRectHasElement(QRectF(s2->GetStepRect().center(), QSizeF(2, 2))));
    EXPECT_TRUE(tank->IsRectHasElement(t1->GetRect()));
    EXPECT_FALSE(tank->IsRectHasElement(QRectF(QPointF(kAside), QSizeF(10, 10))));
    // A chart without parts has no block to meet.
    CSFCPOU* bare = sfcPou(*project, QStringLiteral("Seq"));
    ASSERT_NE(bare, nullptr);
    ASSERT_TRUE(bare->GetSFCFlow()->GetBlockList()->isEmpty());
    // However large the rectangle is, an empty root flow answers false.
    EXPECT_FALSE(bare->IsRectHasElement(QRectF(0, 0, 1000, 1000)));
}
