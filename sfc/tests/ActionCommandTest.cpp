// Commands on what hangs on the chart's elements, through their verbs and
// dialogs (answered by the scripted UI host, each dialog photographed).

#include "ChartInvariants.h"
#include "SFCTestSupport.h"

#include <sfc/SFCCommands.h>
#include <sfc/SFCDialogs.h>
#include <sfc/SFCMultiSelected.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CTrgCfgInfo.h>
#include <testsupport/ScriptedUiHost.h>
#include <testsupport/Screenshot.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolTip>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTextEdit>

using namespace sfctest;

namespace {

// Fixture for commands run on a small chart named Tank: Init, T1, S2, T2 and a jump back to Init.
// SetUp replaces global settings and TearDown puts the old ones back, so a test may change them
// without affecting the next.
class ActionCommandTest : public SfcTest {
protected:
    void SetUp() override
    {
        SfcTest::SetUp();
        // The old values are read before the first change; otherwise TearDown would put back the
        // test's own settings.
        m_savedIdle = CAppGlobalFunc::GetOnLineIdleFlag();
        m_savedMax = CAppGlobalFunc::GetMaxRedoUndoNum();
        m_savedTarget = CAppGlobalFunc::GetTrgCfgInfo();
        // The global pointer now refers to a member of this fixture, so it has to be set back
        // before the fixture is destroyed.
        CAppGlobalFunc::SetTrgCfgInfo(&m_target);
        // This limit and the child limit below lie well above what the tests add, so neither gets
        // in the way unless a test lowers it.
        CAppGlobalFunc::SetMaxRedoUndoNum(100);
        // With 1 the dialogs can be edited; the tests that need them read-only set 0.
        CAppGlobalFunc::SetOnLineIdleFlag(1);
        m_target.m_maxChildPOUs = 100;
        tank = sfcPou(*project, QStringLiteral("Tank"));
        tank->OnInitialUpdate();
        Chart c(tank);
        init = c.initStep("Init");
        s2 = c.step("S2");
        t1 = c.trans("T1");
        // T2 and the jump complete the chain of alternating steps and transitions. They are not
        // kept in members, as no test works on them directly.
        c.root({init, t1, s2, c.trans("T2"), c.jump("Init")});
    }
    void TearDown() override
    {
        CAppGlobalFunc::SetOnLineIdleFlag(m_savedIdle);
        CAppGlobalFunc::SetMaxRedoUndoNum(m_savedMax);
        CAppGlobalFunc::SetTrgCfgInfo(m_savedTarget);
        SfcTest::TearDown();
    }

    // The verbs that work on one element take it from the chart's selection, so a test calls this
    // before such a verb, and again before the next one even for the same element.
    void select(CSFCElement* e) { pressParts(tank, e); }

    CPOU* child(const QString& name)
    {
        CPOU* found = nullptr;
        // Null means there is no such child, which lets a test check both presence and identity by
        // comparing pointers.
        return tank->GetActionPOU(name, found) ? found : nullptr;
    }

    CSFCPOU* tank = nullptr;
    CSFCInitStep* init = nullptr;
    CSFCStep* s2 = nullptr;
    CSFCTransition* t1 = nullptr;
    quint8 m_savedIdle = 1;
    int m_savedMax = 0;
    CTrgCfgInfo m_target;
    CTrgCfgInfo* m_savedTarget = nullptr;
};

// The language dialogs: LD checked, CFC and ST shown but disabled.
int acceptLanguage(QDialog* d, const char* shot)
{
    // Runs in place of the user when the scripted host meets the dialog. A function that returns
    // int cannot use ASSERT, so a failed cast is recorded with EXPECT and then left by hand.
    auto* dialog = qobject_cast<CDlgLanguageBase*>(d);
    EXPECT_NE(dialog, nullptr);
    if (!dialog)
        return QDialog::Rejected;
    EXPECT_TRUE(dialog->ldButton()->isChecked());
    EXPECT_FALSE(dialog->cfcButton()->isEnabled());
    EXPECT_FALSE(dialog->stButton()->isEnabled());
    EXPECT_TRUE(dialog->cfcButton()->isVisible());
    // An empty string from saveScreenshot counts as a failure to save.
    EXPECT_FALSE(vp::test::saveScreenshot(dialog, QString::fromLatin1(shot)).isEmpty());
    // An LD choice leaves type 0 behind, the same 0 that the created child later reports as its
    // POU language.
    dialog->ldButton()->click();
    EXPECT_EQ(dialog->m_nLanguageType, 0);
    return QDialog::Accepted;
}

}  // namespace

// Follows one exit action through insert, undo and redo, then goes through the dialogs for the
// entry action, the step action and the transition condition.
TEST_F(ActionCommandTest, EntryActionIsRefusedOnTheInitialStepAndAnExitActionIsAdded)
{
    vp::test::ScriptedUiHost ui;
    // The initial step takes no entry action: the verb must end without a command, and no dialog
    // is scripted for it.
    select(init);
    tank->OnInsertEntryAction();
    EXPECT_TRUE(tank->GetUndoCmdList()->isEmpty());
    EXPECT_FALSE(init->HasEntryAction());

    ui.expectDialog(QStringLiteral("CDlgExitAction"),
                    [](QDialog* d) { return acceptLanguage(d, "sfc_dialog_exit_action"); });
    select(init);
    tank->OnInsertExitAction();
    ASSERT_EQ(tank->GetUndoCmdList()->size(), 1);
    EXPECT_TRUE(init->HasExitAction());
    CPOU* exit = child(init->GetExitActionPOUName(tank));
    ASSERT_NE(exit, nullptr);
    EXPECT_TRUE(exit->inherits("CLDPOU"));
    EXPECT_EQ(exit->GetPOULanguage(), 0);
    EXPECT_TRUE(exit->IsInternalPOU());
    tank->Undo();
    EXPECT_FALSE(init->HasExitAction());
    // The child's name can still be asked for after the undo, as it does not depend on the step's
    // exit flag. That makes the check for its absence possible.
    EXPECT_EQ(child(init->GetExitActionPOUName(tank)), nullptr);
    tank->Redo();
    // Comparing pointers shows that redo puts back the very child the first run made, so that
    // object has to stay alive while the command is undone.
    EXPECT_EQ(child(init->GetExitActionPOUName(tank)), exit);

    // The other language dialogs look alike.
    ui.expectDialog(QStringLiteral("CDlgEntryAction"),
                    [](QDialog* d) { return acceptLanguage(d, "sfc_dialog_entry_action"); });
    select(s2);
    tank->OnInsertEntryAction();
    ui.expectDialog(QStringLiteral("CDlgAddStepAction"),
                    [](QDialog* d) { return acceptLanguage(d, "sfc_dialog_add_step_action"); });
    // This verb chooses its dialog from the selection: a step leads to CDlgAddStepAction, a
    // transition to CDlgAddTrans.
    select(s2);
    tank->OnExtrasAddActionOrTrans();
    ui.expectDialog(QStringLiteral("CDlgAddTrans"), [](QDialog* d) {
        // The transition's name is shown for information and cannot be edited here.
        auto* name = d->findChild<QLineEdit*>();
        EXPECT_EQ(name->text(), QStringLiteral("T1"));
        EXPECT_FALSE(name->isEnabled());
        return acceptLanguage(d, "sfc_dialog_add_transition");
    });
    select(t1);
    tank->OnExtrasAddActionOrTrans();
    EXPECT_TRUE(s2->HasEntryAction());
    EXPECT_TRUE(s2->HasStepAction());
    EXPECT_TRUE(t1->HasTransPOU());
    // The redone exit action, the entry action, the step action and the transition condition make
    // four commands.
    EXPECT_EQ(tank->GetUndoCmdList()->size(), 4);
}

TEST_F(ActionCommandTest, ACancelledDialogLeavesTheListsAndTheChangedMarkAlone)
{
    vp::test::ScriptedUiHost ui;
    ui.expectDialog(QStringLiteral("CDlgEntryAction"), [](QDialog*) { return QDialog::Rejected; });
    // Building the chart may have set the changed mark, so it is cleared first; otherwise the
    // check below could fail for a reason that has nothing to do with the dialog.
    tank->SetPOUChanged(false);
    select(s2);
    tank->OnInsertEntryAction();
    EXPECT_TRUE(tank->GetUndoCmdList()->isEmpty());
    EXPECT_TRUE(tank->GetRedoCmdList()->isEmpty());
    EXPECT_FALSE(tank->IsPOUChanged());
    EXPECT_FALSE(s2->HasEntryAction());
}

TEST_F(ActionCommandTest, AFullChildContainerIsRefusedWithItsMessage)
{
    // The limit is set to the number of children the chart has now, so one more would exceed it.
    // The changed value sits in the fixture's own m_target, which is built anew for the next test,
    // so the low limit does not carry over.
    CAppGlobalFunc::GetTrgCfgInfo()->m_maxChildPOUs = quint16(tank->GetChildPOUMap().Map().size());
    vp::test::ScriptedUiHost ui;
    ui.expectMessage(QStringLiteral("子POU数目超限！"), vp::ui::Ok);
    select(s2);
    tank->OnInsertEntryAction();
    EXPECT_TRUE(tank->GetUndoCmdList()->isEmpty());
}

TEST_F(ActionCommandTest, AStepActionTheContainerRefusesIsFreedAndNothingIsPushed)
{
    // A child of that name is there already: the new one cannot be entered.
    ASSERT_TRUE(tank->AddPOU(4, s2->GetStepActionPOUName(tank), 2));
    // Keeping the first child's address shows later that the refusal neither replaced nor removed
    // it.
    CPOU* before = child(s2->GetStepActionPOUName(tank));
    vp::test::ScriptedUiHost ui;
    // The dialog is accepted at once, so that it is the container and not the user who refuses.
    ui.expectDialog(QStringLiteral("CDlgAddStepAction"), [](QDialog*) { return QDialog::Accepted; });
    select(s2);
    tank->OnExtrasAddActionOrTrans();
    // Nothing was changed, so there must be nothing to undo, and the step must not claim an action
    // it did not get.
    EXPECT_TRUE(tank->GetUndoCmdList()->isEmpty());
    EXPECT_FALSE(s2->HasStepAction());
    EXPECT_EQ(child(s2->GetStepActionPOUName(tank)), before);
    // (the refused child is freed: the leak check of the sanitizer build
    // would report it)
}

TEST_F(ActionCommandTest, ClearTakesALoneExitActionWithoutDialogAndAsksWhenThereAreSeveral)
{
    Chart c(tank);
    // The flag and the child are put in directly rather than by a command, so the undo list starts
    // empty and the first Undo below takes back the clearing itself.
    s2->SetExitAction(true);
    ASSERT_TRUE(tank->AddPOU(4, s2->GetExitActionPOUName(tank), 0));
    CPOU* exit = child(s2->GetExitActionPOUName(tank));
    {
        // This host has no script: a lone exit action leaves nothing to choose, so the verb must
        // clear it without asking.
        vp::test::ScriptedUiHost ui;
        select(s2);
        tank->OnExtrasClearActionOrTrans();
        EXPECT_FALSE(s2->HasExitAction());
        EXPECT_EQ(child(s2->GetExitActionPOUName(tank)), nullptr);
        tank->Undo();
        EXPECT_TRUE(s2->HasExitAction());
        EXPECT_EQ(child(s2->GetExitActionPOUName(tank)), exit);
    }
    // Three action blocks beside the exit action leave the user a choice, so the same verb now
    // opens a dialog.
    c.action(s2, QStringLiteral("N"), QStringLiteral("A1"));
    CSFCActionBlock* a2 = c.action(s2, QStringLiteral("S"), QStringLiteral("A2_with_a_rather_long_name"));
    c.action(s2, QStringLiteral("R"), QStringLiteral("A3"));
    tank->UpdatePOU();
    // These bytes are the yardstick for the undo and for the empty OK further down. They cover
    // what the chart stores, not just the few fields the test looks at.
    const QByteArray before = saveBytes(tank);
    vp::test::ScriptedUiHost ui;
    ui.expectDialog(QStringLiteral("CDlgDelAction"), [](QDialog* d) {
        auto* dialog = qobject_cast<CDlgDelAction*>(d);
        // The boxes follow what S2 has: an exit action, but no entry or step action. The three
        // rows are its action blocks.
        EXPECT_FALSE(dialog->entryBox()->isEnabled());
        EXPECT_FALSE(dialog->stepBox()->isEnabled());
        EXPECT_TRUE(dialog->exitBox()->isEnabled());
        EXPECT_EQ(dialog->table()->rowCount(), 3);
        // A row's tool tip is its whole text.
        dialog->showToolTip(dialog->table()->model()->index(1, 0));
        EXPECT_EQ(QToolTip::text(), QStringLiteral("A2_with_a_rather_long_name"));
        // Row 1 is A2, the middle block. Taking that one gives the index check after the undo its
        // meaning: put back at the end, it would be at 2 instead of 1.
        dialog->table()->selectRow(1);
        dialog->exitBox()->click();
        EXPECT_FALSE(vp::test::saveScreenshot(dialog, QStringLiteral("sfc_dialog_delete_actions")).isEmpty());
        // Clicking the button lets the dialog run its own OK handling; the value returned
        // afterwards is the result the host gives for the dialog.
        dialog->findChildren<QPushButton*>().first()->click();
        return QDialog::Accepted;
    });
    select(s2);
    tank->OnExtrasClearActionOrTrans();
    EXPECT_FALSE(s2->HasExitAction());
    // Three blocks less A2 leave two; the exit action is not counted among them.
    EXPECT_EQ(s2->GetActionCount(), 2);
    EXPECT_FALSE(s2->GetActionBlockList()->contains(a2));
    tank->Undo();
    EXPECT_EQ(s2->GetActionBlockList()->indexOf(a2), 1);
    EXPECT_EQ(saveBytes(tank), before);

    // OK with no row chosen and no box checked: nothing to remove, so no
    // command (the undone one stays to be redone).
    ui.expectDialog(QStringLiteral("CDlgDelAction"), [](QDialog* d) {
        auto* dialog = qobject_cast<CDlgDelAction*>(d);
        dialog->findChildren<QPushButton*>().first()->click();
        EXPECT_FALSE(dialog->IsDelEntryAction());
        EXPECT_FALSE(dialog->IsDelExitAction());
        EXPECT_FALSE(dialog->IsDelStepAction());
        return QDialog::Accepted;
    });
    // The size is noted to show that the verb pushes nothing. That pending() is 0 afterwards
    // proves the dialog did open, so the unchanged list does not come from a verb that stopped
    // early.
    const int undo = tank->GetUndoCmdList()->size();
    select(s2);
    tank->OnExtrasClearActionOrTrans();
    EXPECT_EQ(ui.pending(), 0);
    EXPECT_EQ(tank->GetUndoCmdList()->size(), undo);
    EXPECT_EQ(tank->GetRedoCmdList()->size(), 1);
    EXPECT_EQ(saveBytes(tank), before);
}

TEST_F(ActionCommandTest, QualifierLThenNAndUndoGivesBackTheTime)
{
    Chart c(tank);
    CSFCActionBlock* block = c.action(s2, QStringLiteral("N"), QStringLiteral("A1"));
    // The last argument of Init tells what the text is for: true for the qualifier, false, as
    // further down, for the action name.
    auto choose = [&](const QString& q) {
        auto* cmd = new CQualifierCmd;
        EXPECT_TRUE(cmd->Init(tank, block, q, true));
        EXPECT_TRUE(tank->ApplyNewCommand(cmd));
    };
    choose(QStringLiteral("L"));
    // L is a qualifier with a duration, so choosing it on a block without one fills in T#1s. Going
    // back to N drops the time again.
    EXPECT_EQ(block->GetTime(), QStringLiteral("T#1s"));
    EXPECT_EQ(block->GetQualifierText(), QStringLiteral("L T#1s"));
    choose(QStringLiteral("N"));
    EXPECT_EQ(block->GetQualifierText(), QStringLiteral("N"));
    EXPECT_TRUE(block->GetTime().isEmpty());
    tank->Undo();
    // While N is set the block holds no time, so the command itself has to keep the old one for
    // the undo to bring back "L T#1s" whole.
    EXPECT_EQ(block->GetQualifierText(), QStringLiteral("L T#1s"));
    EXPECT_EQ(block->GetQualifier(), QStringLiteral("L"));
    // The same qualifier again prepares nothing.
    CQualifierCmd same;
    // This command can live on the stack because it is not applied; those that are applied are
    // made with new and handed to the POU.
    EXPECT_FALSE(same.Init(tank, block, QStringLiteral("L"), true));
    // Action names from the list.
    auto* name = new CQualifierCmd;
    ASSERT_TRUE(name->Init(tank, block, QStringLiteral("Other"), false));
    ASSERT_TRUE(tank->ApplyNewCommand(name));
    EXPECT_EQ(block->GetActionName(), QStringLiteral("Other"));
    tank->Undo();
    EXPECT_EQ(block->GetActionName(), QStringLiteral("A1"));
}

TEST_F(ActionCommandTest, TextsAreNormalisedAndARenamedStepRetitlesItsChildren)
{
    // A direct address and a hexadecimal literal go to upper case, while a plain name keeps its
    // spelling.
    const QList<QPair<QString, QString>> rows{
        {QStringLiteral("%ix0.1"), QStringLiteral("%IX0.1")},
        {QStringLiteral("16#ff"), QStringLiteral("16#FF")},
        {QStringLiteral("Start"), QStringLiteral("Start")},
    };
    for (const auto& row : rows) {
        QString text = row.first;
        // The text is rewritten in place, which is why the loop hands over a copy of the row's
        // first string.
        CSFCModifyTextCmd::NormalizeText(tank, text);
        EXPECT_EQ(text, row.second) << row.first.toStdString();
    }
    // The entry action gives the rename a child whose window title has to follow the step's name.
    s2->SetEntryAction(true);
    ASSERT_TRUE(tank->AddPOU(4, s2->GetEntryActionPOUName(tank), 0));
    QSignalSpy spy(tank, SIGNAL(sendUpdateWorkWinTitle(QString, QString)));
    // The first argument is 1 for a step's name and 2, further down, for a transition's text.
    ASSERT_TRUE(tank->ApplyNewCommand(new CSFCModifyTextCmd(1, s2, QStringLiteral("S2"), QStringLiteral("Fill"))));
    EXPECT_EQ(s2->GetStepName(), QStringLiteral("Fill"));
    ASSERT_GE(spy.count(), 1);
    // The rename may send more than one signal, so the last is examined. Its second argument has
    // to contain the new step name.
    EXPECT_TRUE(spy.last().at(1).toString().contains(QStringLiteral("Fill")));
    // A second, linked change goes back with the first in one undo.
    auto* linked = new CSFCModifyTextCmd(2, t1, QStringLiteral("T1"), QStringLiteral("Start"));
    ASSERT_TRUE(tank->ApplyNewCommand(linked));
    linked->SetLinked(false);
    // With the linked mark set, a single Undo takes back both commands, as the two restored texts
    // and the empty undo list show.
    tank->GetUndoCmdList()->first()->setProperty("linked", true);
    tank->Undo();
    EXPECT_EQ(t1->GetTransText(), QStringLiteral("T1"));
    EXPECT_EQ(s2->GetStepName(), QStringLiteral("S2"));
    EXPECT_TRUE(tank->GetUndoCmdList()->isEmpty());
}

TEST_F(ActionCommandTest, StepPropertiesCarryTheMaximumTimeThroughAndAreReadOnlyOffline)
{
    // The maximum time and the comment are filled in so that a dialog that loses the fields it was
    // not asked to change would be noticed; the minimum is the one value edited below.
    s2->SetMaxTime(QStringLiteral("T#10s"));
    s2->SetMinTime(QStringLiteral("T#1s"));
    s2->SetComment(QStringLiteral("fill"));
    vp::test::ScriptedUiHost ui;
    ui.expectDialog(QStringLiteral("CStepOptionDialog"), [](QDialog* d) {
        auto* dialog = qobject_cast<CStepOptionDialog*>(d);
        EXPECT_TRUE(dialog->minTimeEdit()->isEnabled());
        EXPECT_EQ(dialog->minTimeEdit()->text(), QStringLiteral("T#1s"));
        dialog->minTimeEdit()->setText(QStringLiteral("T#2s"));
        EXPECT_FALSE(vp::test::saveScreenshot(dialog, QStringLiteral("sfc_dialog_step_properties")).isEmpty());
        dialog->doAccept();
        return QDialog::Accepted;
    });
    select(s2);
    tank->OnExtrasStepOption();
    EXPECT_EQ(s2->GetMinTime(), QStringLiteral("T#2s"));
    EXPECT_EQ(s2->GetMaxTime(), QStringLiteral("T#10s"));
    EXPECT_EQ(s2->GetComment(), QStringLiteral("fill"));
    // This also empties the undo list, which is why the count at the end of the test is 0.
    tank->Undo();
    EXPECT_EQ(s2->GetMinTime(), QStringLiteral("T#1s"));

    // Read-only while online: shown, not editable; OK changes nothing.
    CAppGlobalFunc::SetOnLineIdleFlag(0);
    ui.expectDialog(QStringLiteral("CStepOptionDialog"), [](QDialog* d) {
        auto* dialog = qobject_cast<CStepOptionDialog*>(d);
        EXPECT_FALSE(dialog->minTimeEdit()->isEnabled());
        EXPECT_FALSE(dialog->commentEdit()->isEnabled());
        EXPECT_EQ(dialog->commentEdit()->toPlainText(), QStringLiteral("fill"));
        EXPECT_FALSE(vp::test::saveScreenshot(dialog, QStringLiteral("sfc_dialog_step_properties_read_only")).isEmpty());
        dialog->doAccept();
        return QDialog::Accepted;
    });
    select(s2);
    tank->OnExtrasStepOption();
    EXPECT_EQ(tank->GetUndoCmdList()->size(), 0);
}

TEST_F(ActionCommandTest, TimeOverviewReturnsOnlyChangedRowsTrimmedAndIsUndoable)
{
    // The overview shows one row per step, so this test builds its own chart with four: Init in
    // row 0, S2 in row 1, S3 in row 2 and the long name in row 3.
    CSFCPOU* seq = sfcPou(*project, QStringLiteral("Seq"));
    seq->OnInitialUpdate();
    Chart c(seq);
    const QString longName = QStringLiteral("Fill_the_second_tank_until_the_upper_level_switch_reports_full");
    // This s2 hides the fixture's member of the same name, so the checks further down look at Seq
    // and not at Tank.
    auto* s2 = c.step("S2");
    auto* s3 = c.step("S3");
    auto* s4 = c.step(longName);
    s2->SetMinTime(QStringLiteral("T#1s"));
    s3->SetMinTime(QStringLiteral("T#1s"));
    // S3 gets a maximum as well, to see that the overview, whose maximum field is hidden, hands it
    // back unchanged.
    s3->SetMaxTime(QStringLiteral("T#9s"));
    c.root({c.initStep("Init"), c.trans("T1"), s2, c.trans("T2"), s3, c.trans("T3"), s4, c.trans("T4"),
            c.jump("Init")});
    seq->SetPOUChanged(false);

    vp::test::ScriptedUiHost ui;
    ui.expectDialog(QStringLiteral("TimeOverview"), [&](QDialog* d) {
        auto* dialog = qobject_cast<TimeOverview*>(d);
        QTableWidget* table = dialog->table();
        EXPECT_EQ(d->windowTitle(), QStringLiteral("时间总览"));
        EXPECT_EQ(table->rowCount(), 4);
        EXPECT_EQ(table->currentRow(), 0);
        EXPECT_EQ(table->item(3, 0)->text(), longName);
        EXPECT_FALSE(d->findChild<QLineEdit*>(QStringLiteral("MaxTimeEdit"))->isVisibleTo(d));
        // Row 2 (S3) gets a new minimum typed with blanks.
        table->setCurrentCell(2, 0);
        EXPECT_EQ(dialog->minTimeEdit()->text(), QStringLiteral("T#1s"));
        dialog->minTimeEdit()->setText(QStringLiteral("  T#2s "));
        // Typed text reaches the table when the edit is left, so a change is followed by
        // leaveField. The blanks are gone by the time the cell is filled.
        leaveField(dialog->minTimeEdit(), dialog->table());
        EXPECT_EQ(table->item(2, 1)->text(), QStringLiteral("T#2s"));
        // Row 1 (S2) is changed and typed back: not in the result.
        table->setCurrentCell(1, 0);
        dialog->minTimeEdit()->setText(QStringLiteral("T#5s"));
        leaveField(dialog->minTimeEdit(), dialog->table());
        dialog->minTimeEdit()->setText(QStringLiteral("T#1s"));
        leaveField(dialog->minTimeEdit(), dialog->table());
        table->setCurrentCell(0, 0);
        // The long name is cut, the tool tip holds it whole.
        table->setCurrentCell(3, 0);
        EXPECT_TRUE(dialog->stepNameLabel()->text().endsWith(QStringLiteral("...")));
        EXPECT_LT(dialog->stepNameLabel()->text().size(), longName.size());
        EXPECT_EQ(dialog->stepNameLabel()->toolTip(), longName);
        // A cell's tool tip is its whole text.
        dialog->showToolTip(table->model()->index(3, 0));
        EXPECT_EQ(QToolTip::text(), longName);
        dialog->showToolTip(table->model()->index(2, 1));
        EXPECT_EQ(QToolTip::text(), QStringLiteral("T#2s"));
        // Coming back to the row has to show the time from the table, not the T#1s that the step
        // itself still holds while the dialog is open.
        table->setCurrentCell(2, 0);
        EXPECT_EQ(dialog->minTimeEdit()->text(), QStringLiteral("T#2s"));
        EXPECT_FALSE(vp::test::saveScreenshot(dialog, QStringLiteral("sfc_dialog_time_overview")).isEmpty());
        table->setCurrentCell(3, 0);
        EXPECT_FALSE(vp::test::saveScreenshot(dialog, QStringLiteral("sfc_dialog_time_overview_long_name")).isEmpty());
        d->findChild<QPushButton*>(QStringLiteral("OKButton"))->click();
        // OK itself leaves only the row that differs (S2, typed back, and the
        // rows merely visited are gone), with the step's own maximum time.
        EXPECT_EQ(*dialog->GetMinTimeList(), QStringList{QStringLiteral("T#2s")});
        // The two lists run in parallel: entry 0 of both belongs to S3, with T#2s as typed and
        // T#9s from the step.
        EXPECT_EQ(*dialog->GetMaxTimeList(), QStringList{QStringLiteral("T#9s")});
        return QDialog::Accepted;
    });
    seq->OnExtrasTimeOverview();
    EXPECT_EQ(s3->GetMinTime(), QStringLiteral("T#2s"));
    EXPECT_EQ(s3->GetMaxTime(), QStringLiteral("T#9s"));
    EXPECT_EQ(s2->GetMinTime(), QStringLiteral("T#1s"));
    EXPECT_TRUE(s4->GetMinTime().isEmpty());
    // The dialog's result goes in as one command that covers minimum and maximum, so one Undo
    // restores the step.
    ASSERT_EQ(seq->GetUndoCmdList()->size(), 1);
    EXPECT_TRUE(seq->IsPOUChanged());
    seq->Undo();
    EXPECT_EQ(s3->GetMinTime(), QStringLiteral("T#1s"));
    EXPECT_EQ(s3->GetMaxTime(), QStringLiteral("T#9s"));
    seq->Redo();
    EXPECT_EQ(s3->GetMinTime(), QStringLiteral("T#2s"));

    // OK without typing, Cancel after typing, and OK while online (read only,
    // yet browsable): no command.
    ui.expectDialog(QStringLiteral("TimeOverview"), [](QDialog* d) {
        auto* dialog = qobject_cast<TimeOverview*>(d);
        dialog->table()->setCurrentCell(1, 0);
        d->findChild<QPushButton*>(QStringLiteral("OKButton"))->click();
        EXPECT_TRUE(dialog->GetMinTimeList()->isEmpty());
        EXPECT_TRUE(dialog->GetMaxTimeList()->isEmpty());
        return QDialog::Accepted;
    });
    seq->OnExtrasTimeOverview();
    ui.expectDialog(QStringLiteral("TimeOverview"), [](QDialog* d) {
        auto* dialog = qobject_cast<TimeOverview*>(d);
        // The dialog opens on row 0, so this gives Init a minimum. Leaving the field carries it
        // into the dialog, and Cancel must still keep it from the chart.
        dialog->minTimeEdit()->setText(QStringLiteral("T#3s"));
        leaveField(dialog->minTimeEdit(), dialog->table());
        d->findChild<QPushButton*>(QStringLiteral("CancelButton"))->click();
        return QDialog::Rejected;
    });
    seq->OnExtrasTimeOverview();
    CAppGlobalFunc::SetOnLineIdleFlag(0);
    ui.expectDialog(QStringLiteral("TimeOverview"), [](QDialog* d) {
        auto* dialog = qobject_cast<TimeOverview*>(d);
        EXPECT_FALSE(dialog->minTimeEdit()->isEnabled());
        dialog->table()->setCurrentCell(2, 0);
        EXPECT_EQ(dialog->minTimeEdit()->text(), QStringLiteral("T#2s"));
        EXPECT_EQ(dialog->stepNameLabel()->text(), QStringLiteral("S3"));
        EXPECT_FALSE(vp::test::saveScreenshot(dialog, QStringLiteral("sfc_dialog_time_overview_read_only")).isEmpty());
        d->findChild<QPushButton*>(QStringLiteral("OKButton"))->click();
        return QDialog::Accepted;
    });
    seq->OnExtrasTimeOverview();
    // The one command is the change redone above; none of the three dialogs since then added
    // another.
    EXPECT_EQ(seq->GetUndoCmdList()->size(), 1);
    EXPECT_EQ(s2->GetMinTime(), QStringLiteral("T#1s"));
    EXPECT_EQ(s3->GetMinTime(), QStringLiteral("T#2s"));
    EXPECT_EQ(ui.pending(), 0);
}

TEST(TimeOverviewDialog, AnEmptyStepListLeavesNoCurrentRowAndEditingDoesNothing)
{
    // The stale 7 shows that the constructor empties the list it is given. Both lists are declared
    // before the dialog, so they outlive it.
    QList<int> rows{7};
    QList<CSFCStep*> steps;
    TimeOverview dialog(&rows, &steps, false);
    EXPECT_TRUE(rows.isEmpty());
    dialog.InitTable();
    EXPECT_EQ(dialog.table()->rowCount(), 0);
    // The dialog is shown so that the edit can take and lose the focus as it does for a user.
    dialog.show();
    dialog.minTimeEdit()->setText(QStringLiteral("T#1s"));
    leaveField(dialog.minTimeEdit(), dialog.table());
    // Without a current row there is no step to store the text for, so leaving the field and
    // pressing OK must both come through with empty results.
    dialog.on_OKButton_clicked();
    EXPECT_TRUE(rows.isEmpty());
    EXPECT_TRUE(dialog.GetMinTimeList()->isEmpty());
}

TEST_F(ActionCommandTest, OptionsDialogRangesDefaultsAndSaveOnlyMark)
{
    vp::test::ScriptedUiHost ui;
    // Defaults then cancel: nothing.
    ui.expectDialog(QStringLiteral("dlgoption"), [](QDialog* d) {
        auto* height = d->findChild<QLineEdit*>(QStringLiteral("editHeight"));
        EXPECT_EQ(height->text(), QStringLiteral("4"));
        EXPECT_EQ(d->findChild<QLineEdit*>(QStringLiteral("editLength"))->text(), QStringLiteral("12"));
        EXPECT_EQ(d->findChild<QLineEdit*>(QStringLiteral("editTime"))->text(), QStringLiteral("20"));
        auto* hide = d->findChild<QCheckBox*>(QStringLiteral("checkHide"));
        // Once this box is clicked, the choices for time and comment no longer apply, so their
        // boxes are disabled.
        hide->click();
        EXPECT_FALSE(d->findChild<QCheckBox*>(QStringLiteral("checkTime"))->isEnabled());
        EXPECT_FALSE(d->findChild<QCheckBox*>(QStringLiteral("checkComment"))->isEnabled());
        EXPECT_FALSE(vp::test::saveScreenshot(d, QStringLiteral("sfc_dialog_options")).isEmpty());
        d->findChild<QPushButton*>(QStringLiteral("resetButton"))->click();
        d->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
        return QDialog::Rejected;
    });
    // The handler above runs when OnExtrasOption opens the dialog, so the length of 12 and the
    // cleared marks are in place by then.
    tank->SetStepLength(12);
    tank->SetPOUChanged(false);
    tank->SetPOUChangedForSave(false);
    tank->OnExtrasOption();
    EXPECT_EQ(tank->GetStepLength(), 12);
    EXPECT_TRUE(tank->GetUndoCmdList()->isEmpty());

    // OK without a change: no command.
    ui.expectDialog(QStringLiteral("dlgoption"), [](QDialog* d) {
        d->findChild<QPushButton*>(QStringLiteral("okButton"))->click();
        return QDialog::Accepted;
    });
    tank->OnExtrasOption();
    EXPECT_TRUE(tank->GetUndoCmdList()->isEmpty());

    // "3" is refused below the range and "17" above it.
    ui.expectDialog(QStringLiteral("dlgoption"), [](QDialog* d) {
        auto* height = d->findChild<QLineEdit*>(QStringLiteral("editHeight"));
        // validate() takes its text and cursor position by non-const reference, so both need
        // variables of their own.
        QString seventeen = QStringLiteral("17");
        int pos = 2;
        EXPECT_EQ(height->validator()->validate(seventeen, pos), QValidator::Invalid);
        // setText is not held back by the validator, so the 3 gets as far as the OK button, which
        // puts back 4. The second click, with a valid height, can then carry the new time through.
        height->setText(QStringLiteral("3"));
        d->findChild<QPushButton*>(QStringLiteral("okButton"))->click();
        EXPECT_EQ(height->text(), QStringLiteral("4"));
        d->findChild<QLineEdit*>(QStringLiteral("editTime"))->setText(QStringLiteral("15"));
        d->findChild<QPushButton*>(QStringLiteral("okButton"))->click();
        return QDialog::Accepted;
    });
    tank->OnExtrasOption();
    // The field editTime feeds the step's text width, here 15 in place of 20. The height of 4
    // shows that the refused 3 left no trace.
    EXPECT_EQ(tank->GetStepTextWidth(), 15);
    EXPECT_EQ(tank->GetStepHeight(), 4);
    EXPECT_EQ(tank->GetUndoCmdList()->size(), 1);
    // An option change marks the POU as needing to be saved but not as changed, and the undo below
    // must not set the changed mark either.
    EXPECT_TRUE(tank->IsPOUChangedForSave());
    EXPECT_FALSE(tank->IsPOUChanged());
    tank->Undo();
    EXPECT_EQ(tank->GetStepTextWidth(), 20);
    EXPECT_FALSE(tank->IsPOUChanged());
}
