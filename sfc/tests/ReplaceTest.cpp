// Replace in the chart through the in-place editor (one hit at a time and all
// at once), showing a find hit, the selected text for the find dialog, an
// error's element, and the replace across the child POUs. Mostly without
// view (the editor is then a window of its own); the view's own steps are
// covered with the chart's real view.
#include "SFCTestSupport.h"

#include <sfc/CSFCModifyTextEdit.h>
#include <sfc/CSFCView.h>
#include <sfc/SFCCommands.h>

#include <iectextedit/CSTPOU.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>
#include <projdata/Messages.h>
#include <testsupport/Screenshot.h>
#include <testsupport/ScriptedUiHost.h>

#include <QApplication>
#include <QDialog>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextEdit>

#include <memory>

namespace {

using sfctest::Chart;

class Replace : public sfctest::SfcTest {
protected:
    void SetUp() override
    {
        sfctest::SfcTest::SetUp();
        if (HasFatalFailure())
            return;
        tank = sfctest::sfcPou(*project, QStringLiteral("Tank"));
        ASSERT_NE(tank, nullptr);
        tank->OnInitialUpdate();
        CAppGlobalFunc::SetOnLineIdleFlag(1);
        station()->ReplaceRestart() = false;
        station()->FindHitCount() = 0;
    }
    void TearDown() override
    {
        CAppGlobalFunc::SetOnLineIdleFlag(1);
        if (tank)
            tank->DestroyEditWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        sfctest::SfcTest::TearDown();
    }
    static CStation* station() { return CAppGlobalFunc::GetStation(); }

    // Data (two rows with times), a transition, a labelled parallel block of
    // the steps A and B, a transition and a jump to Data.
    void buildChart(const QString& name = QStringLiteral("Data"))
    {
        Chart c(tank);
        data = c.initStep(name);
        c.action(data, QStringLiteral("L T#1s"), QStringLiteral("Motor"));
        c.action(data, QStringLiteral("D T#10s"), QStringLiteral("Motor"));
        c.root({data, c.trans(QStringLiteral("Go")),
                c.diverge(SFCBlockKind::Parallel,
                          {c.lone(c.step(QStringLiteral("Sa"))), c.lone(c.step(QStringLiteral("Sb")))},
                          QStringLiteral("Lab")),
                c.trans(QStringLiteral("Stop")), c.jump(name)});
        tank->UpdatePOU();
    }
    bool replace(const QString& find, const QString& with, quint8 mode, bool matchCase = false,
                 bool wholeWord = false)
    {
        return tank->OnReplace(find, with, wholeWord, matchCase, mode, false);
    }
    QString selected() const { return tank->GetSelectStringWhenFindReplace(); }
    // A hit in an element's own text over its first character.
    CFind& hitOn(int id)
    {
        m_hit = CFind();
        m_hit.SetFindPosition(vp::ModuleType::SFCElement, tank->GetPOUName(), QString(), qint16(id), -1, 0, -1);
        m_hit.GetElementPosition().SetTextLength(1);
        return m_hit;
    }
    CFind m_hit;
    int selectionStart() const
    {
        return tank->GetEditCtrl() ? tank->GetEditCtrl()->textCursor().selectionStart() : -1;
    }

    CSFCPOU* tank = nullptr;
    CSFCInitStep* data = nullptr;
};

TEST_F(Replace, OneAtATimeSelectsFirstThenReplacesAndSelectsTheNext)
{
    Chart c(tank);
    data = c.initStep(QStringLiteral("Data"));
    c.root({data, c.trans(QStringLiteral("Go")), c.jump(QStringLiteral("Data"))});
    tank->UpdatePOU();
    const int undoBefore = tank->GetUndoCmdList()->size();
    // The first call only shows the first hit: "a" of "Data" at 1.
    EXPECT_TRUE(replace(QStringLiteral("a"), QStringLiteral("o"), 1, true));
    EXPECT_EQ(data->GetStepName(), QStringLiteral("Data"));
    EXPECT_EQ(tank->GetEditType(), 1);
    EXPECT_EQ(selected(), QStringLiteral("a"));
    EXPECT_EQ(selectionStart(), 1);
    // Each later call replaces the shown hit and shows the next.
    EXPECT_TRUE(replace(QStringLiteral("a"), QStringLiteral("o"), 1, true));
    EXPECT_EQ(data->GetStepName(), QStringLiteral("Dota"));
    EXPECT_EQ(selectionStart(), 3);
    // Then the jump's "Data" (twice); the call that replaces the last hit
    // answers false and ends the edit.
    EXPECT_TRUE(replace(QStringLiteral("a"), QStringLiteral("o"), 1, true));
    EXPECT_EQ(data->GetStepName(), QStringLiteral("Doto"));
    EXPECT_EQ(tank->GetEditType(), 3) << "the jump's target is shown";
    EXPECT_TRUE(replace(QStringLiteral("a"), QStringLiteral("o"), 1, true));
    EXPECT_FALSE(replace(QStringLiteral("a"), QStringLiteral("o"), 1, true));
    auto* jump = qobject_cast<CSFCJump*>(tank->GetElementMap().last());
    ASSERT_NE(jump, nullptr);
    EXPECT_EQ(jump->GetTarget(), QStringLiteral("Doto"));
    EXPECT_FALSE(tank->GetEditState());
    EXPECT_TRUE(station()->ReplaceRestart()) << "the next call starts over";
    // One text command per replacement; undo takes the last one back.
    EXPECT_EQ(tank->GetUndoCmdList()->size(), undoBefore + 4);
    tank->Undo();
    EXPECT_EQ(jump->GetTarget(), QStringLiteral("Dota"));
    // Starting over collects afresh: the "a" the undo brought back.
    EXPECT_TRUE(replace(QStringLiteral("a"), QStringLiteral("o"), 1, true));
    EXPECT_EQ(tank->GetReplaceHitList()->size(), 1);
    EXPECT_EQ(tank->GetEditType(), 3);
    EXPECT_EQ(selectionStart(), 3);
}

TEST_F(Replace, LongerReplacementMovesTheNextOffsetInTheSameText)
{
    buildChart(QStringLiteral("AxA"));
    EXPECT_TRUE(replace(QStringLiteral("A"), QStringLiteral("AB"), 1, true));
    QList<CFind*>* hits = tank->GetReplaceHitList();
    ASSERT_GE(hits->size(), 2);
    EXPECT_EQ(hits->at(1)->GetElementPosition().GetTextOffset(), 2);
    EXPECT_TRUE(replace(QStringLiteral("A"), QStringLiteral("AB"), 1, true));
    EXPECT_EQ(data->GetStepName(), QStringLiteral("ABxA"));
    EXPECT_EQ(hits->at(1)->GetElementPosition().GetTextOffset(), 3);
    EXPECT_EQ(selected(), QStringLiteral("A"));
    EXPECT_EQ(selectionStart(), 3);
    EXPECT_TRUE(replace(QStringLiteral("A"), QStringLiteral("AB"), 1, true));
    EXPECT_EQ(data->GetStepName(), QStringLiteral("ABxAB"));
}

TEST_F(Replace, FindNextWalksTheHitsAndAChangedOptionCollectsAgain)
{
    buildChart();
    // "a" without match case: Data (2), Sa, the label "Lab", the jump (2).
    EXPECT_TRUE(replace(QStringLiteral("a"), QString(), 0));
    EXPECT_EQ(tank->GetReplaceHitList()->size(), 6);
    EXPECT_EQ(tank->GetNextReplaceIndex(), 1);
    EXPECT_TRUE(replace(QStringLiteral("a"), QString(), 0));
    EXPECT_EQ(tank->GetNextReplaceIndex(), 2);
    // Match case now: collected again from the first hit.
    EXPECT_TRUE(replace(QStringLiteral("a"), QString(), 0, true));
    EXPECT_EQ(tank->GetNextReplaceIndex(), 1);
    // Whole word as well: nothing is the word "a".
    EXPECT_FALSE(replace(QStringLiteral("a"), QString(), 0, true, true));
    // Another find text collects again too.
    EXPECT_TRUE(replace(QStringLiteral("Lab"), QString(), 0, true));
    ASSERT_EQ(tank->GetReplaceHitList()->size(), 1);
    EXPECT_EQ(tank->GetEditType(), 6) << "the label is shown";
    EXPECT_EQ(selected(), QStringLiteral("Lab"));
    // Find next never changes the chart; past the last hit it answers false.
    EXPECT_FALSE(replace(QStringLiteral("Lab"), QString(), 0, true));
    EXPECT_EQ(tank->GetUndoCmdList()->size(), 0);
    EXPECT_EQ(data->GetStepName(), QStringLiteral("Data"));
}

TEST_F(Replace, RefusedWhileOnlineWorkGoesOnAndForNothingToFind)
{
    buildChart();
    CAppGlobalFunc::SetOnLineIdleFlag(0);
    for (quint8 mode : {quint8(0), quint8(1), quint8(2)}) {
        EXPECT_FALSE(replace(QStringLiteral("a"), QStringLiteral("o"), mode)) << int(mode);
        EXPECT_FALSE(tank->GetEditState());
    }
    EXPECT_EQ(tank->CheckReplaceCondition(QStringLiteral("a"), QStringLiteral("o")), -1);
    CAppGlobalFunc::SetOnLineIdleFlag(1);
    EXPECT_EQ(data->GetStepName(), QStringLiteral("Data"));
    EXPECT_EQ(tank->CheckReplaceCondition(QStringLiteral("a"), QStringLiteral("o")), 0);
    EXPECT_EQ(tank->CheckReplaceCondition(QString(), QStringLiteral("o")), -1);
    EXPECT_FALSE(replace(QString(), QStringLiteral("o"), 1));
    EXPECT_FALSE(replace(QStringLiteral("zzz"), QStringLiteral("o"), 1));
    EXPECT_FALSE(replace(QStringLiteral("zzz"), QStringLiteral("o"), 2));
    // A POU without chart has nothing to replace in.
    CSFCPOU* empty = sfctest::sfcPou(*project, QStringLiteral("Seq"));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->CheckReplaceCondition(QStringLiteral("a"), QString()), -1);
}

TEST_F(Replace, ReplaceAllChangesEveryHitAndCounts)
{
    buildChart();
    EXPECT_TRUE(replace(QStringLiteral("a"), QStringLiteral("Q"), 2));
    EXPECT_EQ(data->GetStepName(), QStringLiteral("DQtQ"));
    auto* jump = qobject_cast<CSFCJump*>(tank->GetElementMap().last());
    EXPECT_EQ(jump->GetTarget(), QStringLiteral("DQtQ"));
    EXPECT_EQ(tank->GetLogicBlockList().first()->GetLabel(), QStringLiteral("LQb"));
    EXPECT_EQ(tank->GetReplaceCount(), 6);
    EXPECT_EQ(station()->FindHitCount(), 6);
    EXPECT_FALSE(tank->GetEditState());
    EXPECT_TRUE(station()->ReplaceRestart());
    // Times of action rows are replaced in place as well.
    EXPECT_TRUE(replace(QStringLiteral("T#1"), QStringLiteral("T#2"), 2, true));
    EXPECT_EQ(data->GetActionBlockList()->at(0)->GetTime(), QStringLiteral("T#2s"));
    EXPECT_EQ(data->GetActionBlockList()->at(1)->GetTime(), QStringLiteral("T#20s"));
    EXPECT_EQ(data->GetActionBlockList()->at(0)->GetQualifierText(), QStringLiteral("L T#2s"));
}

TEST_F(Replace, DirectReplaceAllWithoutEditor)
{
    buildChart();
    tank->SetPOUChanged(false);
    tank->SFCDoReplaceAll(QStringLiteral("a"), QStringLiteral("e"), false, true);
    EXPECT_EQ(data->GetStepName(), QStringLiteral("Dete"));
    EXPECT_EQ(tank->GetLogicBlockList().first()->GetLabel(), QStringLiteral("Leb"));
    EXPECT_EQ(station()->FindHitCount(), 6);
    EXPECT_TRUE(tank->IsPOUChanged());
}

// The hit the find output hands back: element texts, an action time and a
// label open the editor with the match selected; a deleted element and an
// action name open nothing.
TEST_F(Replace, FindResultsOpenTheEditorOnTheHit)
{
    buildChart();
    auto* jump = qobject_cast<CSFCJump*>(tank->GetElementMap().last());
    ASSERT_NE(jump, nullptr);
    const QString name = tank->GetPOUName();
    struct Row {
        const char* what;
        QString partText;
        int id, part, index, offset, length;
        int editType;  // -1: no editor
        QString selection;
    } rows[] = {
        {"step name", QString(), data->GetID(), -1, -1, 1, 2, 1, QStringLiteral("at")},
        {"jump target", QString(), jump->GetID(), -1, -1, 0, 4, 3, QStringLiteral("Data")},
        {"action time", QStringLiteral("T#10s"), data->GetID(), 0, 1, 2, 2, 4, QStringLiteral("10")},
        {"label", QStringLiteral("Lab"), -2, -1, 0, 1, 2, 6, QStringLiteral("ab")},
        {"action name", QStringLiteral("Motor"), data->GetID(), 1, 0, 0, 1, -1, QString()},
        {"negative row", QStringLiteral("T#1s"), data->GetID(), 0, -1, 0, 1, -1, QString()},
        {"deleted element", QString(), 999, -1, -1, 0, 1, -1, QString()},
        {"label gone", QStringLiteral("X"), -2, -1, 7, 0, 1, -1, QString()},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        CFind hit;
        hit.SetFindPosition(vp::ModuleType::SFCElement, name, r.partText, qint16(r.id), qint16(r.part), 0, r.index);
        hit.GetElementPosition().SetTextOffset(r.offset);
        hit.GetElementPosition().SetTextLength(r.length);
        ASSERT_TRUE(QMetaObject::invokeMethod(tank, "FixElementPositionWhenSFCFind", Qt::DirectConnection,
                                              Q_ARG(CElementPosition*, &hit.GetElementPosition())));
        if (r.editType < 0) {
            EXPECT_FALSE(tank->GetEditState());
            EXPECT_TRUE(!tank->GetEditCtrl() || !tank->GetEditCtrl()->isVisible());
            EXPECT_TRUE(selected().isEmpty());
            continue;
        }
        EXPECT_TRUE(tank->GetEditState());
        EXPECT_EQ(tank->GetEditType(), r.editType);
        EXPECT_EQ(selected(), r.selection);
        EXPECT_FALSE(tank->GetEditCtrl()->isReadOnly());
    }
    // A null position ends the edit and does nothing else; so does a search.
    tank->FixElementPositionWhenSFCFind(nullptr);
    EXPECT_FALSE(tank->GetEditState());
    tank->FixElementPositionWhenSFCFind(&hitOn(data->GetID()).GetElementPosition());
    EXPECT_TRUE(tank->GetEditState());
    tank->OnSearch(QStringLiteral("a"), false, false);
    EXPECT_FALSE(tank->GetEditState());
    // While online work goes on the editor only shows.
    CFind hit;
    hit.SetFindPosition(vp::ModuleType::SFCElement, name, QString(), qint16(data->GetID()), -1, 0, -1);
    hit.GetElementPosition().SetTextLength(1);
    CAppGlobalFunc::SetOnLineIdleFlag(0);
    tank->FixElementPositionWhenSFCFind(&hit.GetElementPosition());
    ASSERT_NE(tank->GetEditCtrl(), nullptr);
    EXPECT_TRUE(tank->GetEditCtrl()->isReadOnly());
    tank->GetEditCtrl()->setPlainText(QStringLiteral("Other"));
    tank->DestroyEditWindow();
    EXPECT_EQ(data->GetStepName(), QStringLiteral("Data")) << "a read-only edit commits nothing";
}

TEST_F(Replace, EndingAnEditCommitsOneUndoableCommand)
{
    buildChart();
    CFind hit;
    hit.SetFindPosition(vp::ModuleType::SFCElement, tank->GetPOUName(), QString(), qint16(data->GetID()), -1, 0, -1);
    tank->FixElementPositionWhenSFCFind(&hit.GetElementPosition());
    ASSERT_NE(tank->GetEditCtrl(), nullptr);
    // Unchanged (blanks around it do not count): no command.
    tank->GetEditCtrl()->setPlainText(QStringLiteral("  Data "));
    tank->DestroyEditWindow();
    EXPECT_EQ(tank->GetUndoCmdList()->size(), 0);
    tank->FixElementPositionWhenSFCFind(&hit.GetElementPosition());
    tank->GetEditCtrl()->setPlainText(QStringLiteral(" Fill "));
    tank->DestroyEditWindow();
    EXPECT_EQ(data->GetStepName(), QStringLiteral("Fill"));
    ASSERT_EQ(tank->GetUndoCmdList()->size(), 1);
    EXPECT_TRUE(tank->GetUndoCmdList()->last()->inherits("CSFCModifyTextCmd"));
    tank->Undo();
    EXPECT_EQ(data->GetStepName(), QStringLiteral("Data"));
}

TEST_F(Replace, ErrorRowSelectsTheElementAndMinusOneNothing)
{
    buildChart();
    CElementPosition position;
    position.SetModuleType(vp::ModuleType::SFCElement);
    position.SetModuleName(tank->GetPOUName());
    position.SetSFCElementID(-1);
    EXPECT_FALSE(tank->FindErrorElementPosition(&position));
    EXPECT_FALSE(tank->GetSelectedFlag());
    EXPECT_FALSE(tank->FindErrorElementPosition(nullptr));
    position.SetSFCElementID(qint16(data->GetID()));
    EXPECT_TRUE(tank->FindErrorElementPosition(&position));
    EXPECT_TRUE(tank->GetSelectedFlag());
    EXPECT_FALSE(tank->GetMultiSelectedFlag());
    EXPECT_EQ(tank->GetFirstSelected(), data);
    EXPECT_EQ(tank->GetLastSelected(), data);
}

// With a view: the element of an error far down the chart is scrolled into
// sight; a hit's editor lies in the view over its text.
TEST_F(Replace, WithAViewTheElementIsScrolledIntoSight)
{
    Chart c(tank);
    data = c.initStep(QStringLiteral("Data"));
    QList<QObject*> parts{data};
    CSFCStep* last = nullptr;
    for (int i = 0; i < 40; ++i) {
        parts << c.trans(QStringLiteral("Start"));
        parts << (last = c.step(QStringLiteral("S%1").arg(i)));
    }
    parts << c.trans(QStringLiteral("Stop")) << c.jump(QStringLiteral("Data"));
    c.root(parts);
    // The chart's own view (it makes the scene the chart is drawn in).
    auto view = std::make_unique<CSFCView>(tank);
    tank->AddSFCFlowToScene();
    struct Detach {
        std::unique_ptr<CSFCView>& view;
        ~Detach()
        {
            if (CSFCPOU* pou = view ? view->GetPOU() : nullptr)
                pou->DestroyEditWindow();
            view.reset();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    } detach{view};
    tank->UpdatePOU();
    view->resize(300, 200);
    view->show();
    QApplication::processEvents();
    CElementPosition position;
    position.SetSFCElementID(qint16(last->GetID()));
    ASSERT_TRUE(tank->FindErrorElementPosition(&position));
    const QRectF visible = view->visibleRect();
    EXPECT_GT(view->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(visible.intersects(last->GetRect())) << "the step is in sight";

    CFind hit;
    hit.SetFindPosition(vp::ModuleType::SFCElement, tank->GetPOUName(), QString(), qint16(data->GetID()), -1, 0, -1);
    hit.GetElementPosition().SetTextLength(4);
    tank->FixElementPositionWhenSFCFind(&hit.GetElementPosition());
    ASSERT_NE(tank->GetEditCtrl(), nullptr);
    EXPECT_EQ(tank->GetEditCtrl()->parentWidget(), view.get());
    EXPECT_TRUE(tank->GetEditCtrl()->isVisible());
    const QRectF shown = view->visibleRect();
    EXPECT_TRUE(shown.contains(data->GetNameRect().topLeft())) << "scrolled back up to the name";
    QApplication::processEvents();
    vp::test::saveScreenshot(view.get(), QStringLiteral("sfc_FindHitEditorOverStepName"));
}

// The project-wide replace: the chart, then each child through its own class.
TEST_F(Replace, ProjectReplaceReachesTheChildren)
{
    buildChart();
    ASSERT_TRUE(tank->AddPOU(vp::PouType::Action, QStringLiteral("Tank.DoIt"), vp::PouLang::ST));
    CPOU* child = nullptr;
    ASSERT_TRUE(tank->GetActionPOU(QStringLiteral("TANK.DOIT"), child));
    auto* st = qobject_cast<CSTPOU*>(child);
    ASSERT_NE(st, nullptr);
    st->setSTCode(QStringLiteral("Data := Data;"));
    quint8 mode = 2;
    EXPECT_TRUE(tank->OnReplaceAllProject(QStringLiteral("Data"), QStringLiteral("Info"), true, true, mode, true));
    EXPECT_EQ(data->GetStepName(), QStringLiteral("Info"));
    EXPECT_EQ(st->getSTCode(), QStringLiteral("Info := Info;"));
    EXPECT_EQ(mode, 2) << "a child's answer does not change the mode";
    // Without children only the chart.
    st->setSTCode(QStringLiteral("Info;"));
    EXPECT_TRUE(tank->OnReplaceAllProject(QStringLiteral("Info"), QStringLiteral("Data"), true, true, mode, false));
    EXPECT_EQ(st->getSTCode(), QStringLiteral("Info;"));
}

}  // namespace

// A replace that writes a condition offers none of its names for
// declaration, neither one at a time nor all at once.
TEST_F(Replace, AReplacedConditionOffersNoDeclarations)
{
    vp::test::ScriptedUiHost ui;
    int offered = 0;
    ui.alwaysDialog(QStringLiteral("CDlgAutoVarDeclare"), [&offered](QDialog*) {
        ++offered;
        return int(QDialog::Rejected);
    });
    buildChart();
    replace(QStringLiteral("Go"), QStringLiteral("Foo AND Bar"), 2);
    tank->DestroyEditWindow();
    QStringList texts;
    for (CSFCElement* e : tank->GetElementMap())
        if (auto* t = qobject_cast<CSFCTransition*>(e))
            texts << t->GetTransText();
    EXPECT_TRUE(texts.contains(QStringLiteral("Foo AND Bar"))) << texts.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(offered, 0);
}
