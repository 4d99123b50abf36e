// The editor window on a function block shown online through an instance:
// the active step drawn in the energy colour in the view, the value
// refresh and scrolling collecting the visible variables between the two
// monitor marks, leaving online display, and the double click that offers
// the transition's variable for writing.
#include "SFCTestSupport.h"

#include <sfc/CSFCEditorWin.h>
#include <sfc/CSFCScene.h>
#include <sfc/CSFCView.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/COptionsInfo.h>
#include <testsupport/ChartImage.h>
#include <testsupport/Screenshot.h>
#include <testsupport/ScriptedUiHost.h>

#include <QApplication>
#include <QDialog>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>

#include <memory>

namespace {

// The tests count pixels of exactly this colour, so it must not appear in an idle chart; each of
// them checks for 0 such pixels before anything is lit.
const QColor kEnergy(0, 200, 200);

// Shows the block Seq online through the global instance inst. No controller is involved: the
// tests store online values in the instance's members and look at what the view draws.
class EditorOnline : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes first, because the colour set next and everything built later depend on the
        // environment it prepares.
        sfctest::pinEnvironment();
        CGlobalFunc::GetOptionsInfo()->SetColour(vp::options::ClrEnergyStream, kEnergy);
        // The flag is global and is put back in TearDown, so that other suites find it as it was.
        m_savedIdle = CAppGlobalFunc::GetOnLineIdleFlag();
        project = sfctest::buildProject();
        // The member names are those the chart looks for: the step's name InitStep, and
        // VP_Seq_ACTIONCONTROL_LampAct for the action LampAct of Seq. With another name the lookup
        // would find no variable.
        project->type(QStringLiteral("TYPE StepT : STRUCT x : BOOL; _x : BOOL; t : TIME; _t : TIME; END_STRUCT "
                                     "END_TYPE"))
            .type(QStringLiteral("TYPE ControlT : STRUCT Q : BOOL; END_STRUCT END_TYPE"))
            .type(QStringLiteral("TYPE SeqT : STRUCT Go : BOOL; InitStep : StepT; VP_Seq_ACTIONCONTROL_LampAct : "
                                 "ControlT; END_STRUCT END_TYPE"))
            .group(QStringLiteral("G"), QStringLiteral("VAR_GLOBAL inst : SeqT; END_VAR"));
        ASSERT_TRUE(project->ok()) << project->errors().join('\n').toStdString();
        seq = sfctest::sfcPou(*project, QStringLiteral("Seq"));
        ASSERT_NE(seq, nullptr);
        seq->InitializePOU();
        seq->LookupGlobalVar(QStringLiteral("inst"), instance);
        ASSERT_NE(instance, nullptr);
        // Made before the window, so that a dialog is answered by the script from the start and
        // can't block the test.
        ui = std::make_unique<vp::test::ScriptedUiHost>();
        win = std::make_unique<CSFCEditorWin>(seq);
        win->resize(700, 500);
        win->show();
        // Lets the window get its real size before a test converts scene positions to pixels.
        QApplication::processEvents();
        CAppGlobalFunc::SetOnlineProjectFlag(1);
        CAppGlobalFunc::SetOnLineIdleFlag(0);
        win->setInactiveView(true);
        // The value fields switched on (a block's chart leaves its old
        // instance there), then the instance it is shown through.
        win->showRTValueField(true);
        seq->SetFBOnlineFather(instance);
        seq->SetFBInstanceName(QStringLiteral("inst"));
        // A changed chart is never online: this one is as compiled.
        seq->SetPOUChanged(false);
    }
    void TearDown() override
    {
        // The window goes first, because it works on seq, which belongs to the project released
        // further down.
        win.reset();
        ui.reset();
        CAppGlobalFunc::SetOnlineProjectFlag(0);
        CAppGlobalFunc::SetOnLineIdleFlag(m_savedIdle);
        project.reset();
        sfctest::releaseEnvironment();
    }
    // Follows a dotted path from the instance, as "InitStep._x" to the step and then to its _x. A
    // part that isn't found gives null, and the remaining parts are skipped.
    CBaseDB* member(const QString& path)
    {
        CBaseDB* v = instance;
        for (const QString& part : path.split(QLatin1Char('.')))
            v = v ? v->GetPin(part) : nullptr;
        return v;
    }
    CSFCView* view() const { return win->getSFCView(); }
    // A stored value is not seen until the view has refreshed and the paint events have run, so
    // both happen before the picture is taken.
    QImage shot()
    {
        win->refreshRtValue();
        QApplication::processEvents();
        return view()->viewport()->grab().toImage();
    }
    // Depends on the current scroll position and size of the view, so it has to be worked out
    // again after either changes.
    QRect onScreen(const QRectF& scene) const { return view()->mapFromScene(scene).boundingRect(); }

    std::unique_ptr<vp::test::ProjectBuilder> project;
    std::unique_ptr<vp::test::ScriptedUiHost> ui;
    std::unique_ptr<CSFCEditorWin> win;
    CSFCPOU* seq = nullptr;
    CBaseDB* instance = nullptr;
    quint8 m_savedIdle = 1;
};

}  // namespace

TEST_F(EditorOnline, TheActiveStepIsFilledWithTheEnergyColour)
{
    ASSERT_TRUE(seq->IsShownOnline());
    auto* init = qobject_cast<CSFCStep*>(seq->GetElementMap().value(1));
    ASSERT_NE(init, nullptr);
    init->LookupOnLineVar(seq);
    // Ties the drawing to the right member: _x of the step's variable decides whether the step is
    // active, not x.
    ASSERT_EQ(init->GetActiveVar(seq), member(QStringLiteral("InitStep._x")));
    // Four pixels inside the step on each side, which keeps its frame out of the count.
    const QRect box = onScreen(init->GetStepRect()).adjusted(4, 4, -4, -4);
    const QImage idle = shot();
    EXPECT_EQ(vp::test::countColour(idle.copy(box), kEnergy), 0);
    member(QStringLiteral("InitStep._x"))->SetOnlineValue(QStringLiteral("TRUE"));
    member(QStringLiteral("InitStep.t"))->SetOnlineValue(QStringLiteral("T#1s"));
    const QImage active = shot();
    vp::test::saveImage(active, QStringLiteral("sfc_editor_online_active_step"));
    // Half the area is enough, because the step's name is written over the filling.
    EXPECT_GT(vp::test::countColour(active.copy(box), kEnergy), box.width() * box.height() / 2);
}

TEST_F(EditorOnline, RefreshAndScrollingCollectBetweenTheMarks)
{
    // Set back to 0 before each action. Otherwise the 2 left by the previous collection would pass
    // the next check without anything having happened.
    seq->SetMonitorVarChange(0);
    win->refreshRtValue();
    EXPECT_EQ(seq->GetMonitorVarChange(), 2) << "the refresh collected the visible variables";
    seq->SetMonitorVarChange(0);
    view()->verticalScrollBar()->setValue(view()->verticalScrollBar()->value() + 40);
    EXPECT_EQ(seq->GetMonitorVarChange(), 2) << "scrolling collected again";
    seq->SetMonitorVarChange(0);
    // An angle of -120 is one notch of the wheel downwards. The event goes straight to the
    // viewport and is handled before sendEvent returns, so the mark can be read at once.
    QWheelEvent wheel(QPointF(50, 50), view()->viewport()->mapToGlobal(QPoint(50, 50)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view()->viewport(), &wheel);
    EXPECT_EQ(seq->GetMonitorVarChange(), 2) << "the wheel collected again";
    seq->SetMonitorVarChange(0);
    win->resize(720, 520);
    // A resize reaches the view through the event loop, unlike the scroll bar and the wheel above.
    QApplication::processEvents();
    EXPECT_EQ(seq->GetMonitorVarChange(), 2) << "resizing collected again";
    // The view's set-up of a chart shown online collects.
    seq->SetMonitorVarChange(0);
    seq->OnInitialUpdate();
    EXPECT_EQ(seq->GetMonitorVarChange(), 2) << "set up online";
    // Offline display: the block's instance goes, the lists are dropped.
    win->showRTValueField(false);
    EXPECT_EQ(seq->GetFBOnlineFather(), nullptr);
    EXPECT_TRUE(seq->GetFBInstanceName().isEmpty());
    EXPECT_FALSE(view()->isShow());
    // Offline its set-up collects nothing.
    CAppGlobalFunc::SetOnlineProjectFlag(0);
    // Here the mark must stay 0, the reverse of the same call made online further up.
    seq->SetMonitorVarChange(0);
    seq->OnInitialUpdate();
    EXPECT_EQ(seq->GetMonitorVarChange(), 0) << "set up offline";
}

TEST_F(EditorOnline, ADoubleClickOnTheTransitionOffersItsVariable)
{
    auto* trans = qobject_cast<CSFCTransition*>(seq->GetElementMap().value(2));
    ASSERT_NE(trans, nullptr);
    trans->SetTransText(QStringLiteral("Go"));
    // Finds the variable for the new condition text. It has to follow SetTransText, since the
    // lookup works from the text.
    trans->LookupOnLineVar(seq);
    ASSERT_EQ(trans->GetOnLineCondVar(seq), member(QStringLiteral("Go")));
    const QPoint at = view()->mapFromScene(trans->GetRect().center());
    // A single click selects the transition first; the check after the double click is only worth
    // something if there was a selection to lose.
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_TRUE(seq->GetSelectedFlag());
    // Registered before the double click, because the dialog runs inside it. The answer is a
    // refusal, so the variable Go is not written.
    ui->expectDialog(QStringLiteral("CDlgWriteVar"), [](QDialog* d) {
        vp::test::saveScreenshot(d, QStringLiteral("sfc_editor_online_write_dialog"));
        return int(QDialog::Rejected);
    });
    QTest::mouseDClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QApplication::processEvents();
    // No expected dialog is left waiting, which proves that it really was opened; an expectation
    // that is never met would raise no error by itself here.
    EXPECT_EQ(ui->pending(), 0) << "the write dialog was offered";
    EXPECT_FALSE(seq->GetSelectedFlag());
    // Online nothing opens an in-place editor.
    EXPECT_FALSE(seq->GetEditState());
}

TEST_F(EditorOnline, ActionRowForcedConditionAndRunTimeInTheView)
{
    // Differs from the energy colour, so a lit row and a forced variable can't be mistaken for
    // each other in the pixel counts.
    const QColor manual(200, 0, 200);
    CGlobalFunc::GetOptionsInfo()->SetColour(vp::options::ClrManualVar, manual);
    auto* init = qobject_cast<CSFCStep*>(seq->GetElementMap().value(1));
    auto* trans = qobject_cast<CSFCTransition*>(seq->GetElementMap().value(2));
    ASSERT_TRUE(init && trans);
    ASSERT_TRUE(seq->AddPOU(vp::PouType::Action, QStringLiteral("Seq.LampAct"), vp::PouLang::ST));
    sfctest::Chart c(seq);
    CSFCActionBlock* lamp = c.action(init, QStringLiteral("N"), QStringLiteral("LampAct"));
    trans->SetTransText(QStringLiteral("Go"));
    // Adding the action POU and the action block changed the chart, and a changed chart isn't
    // shown online, so it is marked unchanged again.
    seq->SetPOUChanged(false);
    // Lays the chart out with the new action block before its rectangle is read for the pixel
    // count.
    seq->UpdatePOU();
    init->LookupOnLineVar(seq);
    trans->LookupOnLineVar(seq);
    ASSERT_EQ(lamp->GetActionControlOutput(seq), member(QStringLiteral("VP_Seq_ACTIONCONTROL_LampAct.Q")));

    // The action's row lights while its control block's Q is stored TRUE.
    const QRect row = onScreen(lamp->GetActionNameRect());
    EXPECT_EQ(vp::test::countColour(shot().copy(row), kEnergy), 0);
    member(QStringLiteral("VP_Seq_ACTIONCONTROL_LampAct.Q"))->SetOnlineValue(QStringLiteral("TRUE"));
    const QImage lit = shot();
    vp::test::saveImage(lit, QStringLiteral("sfc_editor_online_action_lit"));
    // Asks for a third of the row only, as the action's name covers part of it.
    EXPECT_GT(vp::test::countColour(lit.copy(row), kEnergy), row.width() * row.height() / 3);
    member(QStringLiteral("VP_Seq_ACTIONCONTROL_LampAct.Q"))->SetOnlineValue(QStringLiteral("FALSE"));
    EXPECT_EQ(vp::test::countColour(shot().copy(row), kEnergy), 0) << "dark again when Q falls";

    // A forced condition variable is written in the manual colour, TRUE or not.
    const QRect text = onScreen(trans->GetTextRect());
    EXPECT_EQ(vp::test::countColour(shot().copy(text), manual), 0);
    member(QStringLiteral("Go"))->SetManu(true);
    // FALSE is the case that matters: the forced colour must not depend on the condition being
    // met.
    for (const char* value : {"FALSE", "TRUE"}) {
        member(QStringLiteral("Go"))->SetOnlineValue(QString::fromLatin1(value));
        const QImage forced = shot();
        if (QByteArray(value) == "TRUE")
            vp::test::saveImage(forced, QStringLiteral("sfc_editor_online_forced_condition"));
        // Only the letters are drawn in this colour, so a single pixel is enough, unlike the
        // filled areas above.
        EXPECT_GT(vp::test::countColour(forced.copy(text), manual), 0) << value;
    }
    member(QStringLiteral("Go"))->SetManu(false);

    // The step's tip carries its running time.
    member(QStringLiteral("InitStep.t"))->SetOnlineValue(QStringLiteral("T#2s500ms"));
    shot();
    QRectF body = init->GetStepRect();
    // Three units inside the lower left corner, away from the name; the next line makes sure of
    // that.
    const QPoint inBody = view()->mapFromScene(QPointF(body.left() + 3, body.bottom() - 3));
    ASSERT_FALSE(init->GetNameRect().contains(view()->mapToScene(inBody)));
    // Clears a tip left from before, whose text could otherwise satisfy the check.
    QToolTip::hideText();
    QHelpEvent help(QEvent::ToolTip, inBody, view()->viewport()->mapToGlobal(inBody));
    QApplication::sendEvent(view()->viewport(), &help);
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("RunTime:T#2s500ms\r\n"))) << QToolTip::text().toStdString();
    QToolTip::hideText();
}
