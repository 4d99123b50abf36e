// The chart of a function block shown online through an instance: the
// step's activity and time, the action rows' control outputs and the
// transition's variable are the instance's members.
#include "SFCTestSupport.h"

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CStation.h>
#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/COptionsInfo.h>
#include <testsupport/ChartImage.h>
#include <testsupport/Screenshot.h>

#include <QImage>

namespace {

using sfctest::Chart;

const QColor kEnergy(0, 200, 200);

class Online : public ::testing::Test {
protected:
    void SetUp() override
    {
        sfctest::pinEnvironment();
        CGlobalFunc::GetOptionsInfo()->SetColour(vp::options::ClrEnergyStream, kEnergy);
        project = sfctest::buildProject();
        // What the check makes of the block's temporaries, as members of an
        // instance: the step's structure, an action's control block.
        project->type(QStringLiteral("TYPE StepT : STRUCT x : BOOL; _x : BOOL; t : TIME; _t : TIME; END_STRUCT "
                                     "END_TYPE"))
            .type(QStringLiteral("TYPE ControlT : STRUCT Q : BOOL; END_STRUCT END_TYPE"))
            .type(QStringLiteral("TYPE SeqT : STRUCT Go : BOOL; InitStep : StepT; VP_Seq_ACTIONCONTROL_0 : ControlT; "
                                 "VP_Seq_ACTIONCONTROL_Fill : ControlT; END_STRUCT END_TYPE"))
            .group(QStringLiteral("G"), QStringLiteral("VAR_GLOBAL inst : SeqT; END_VAR"));
        ASSERT_TRUE(project->ok()) << project->errors().join('\n').toStdString();
        seq = sfctest::sfcPou(*project, QStringLiteral("Seq"));
        ASSERT_NE(seq, nullptr);
        seq->InitializePOU();
        seq->OnInitialUpdate();
        ASSERT_TRUE(seq->GetLocalVarContainer());
        instance = nullptr;
        seq->LookupGlobalVar(QStringLiteral("inst"), instance);
        ASSERT_NE(instance, nullptr);
        seq->SetFBOnlineFather(instance);
        seq->SetFBInstanceName(QStringLiteral("inst"));
        CAppGlobalFunc::SetOnlineProjectFlag(1);
        seq->SetPOUChanged(false);
    }
    void TearDown() override
    {
        project.reset();
        sfctest::releaseEnvironment();
    }

    CBaseDB* member(const QString& path)
    {
        CBaseDB* v = instance;
        for (const QString& part : path.split(QLatin1Char('.')))
            v = v ? v->GetPin(part) : nullptr;
        return v;
    }

    std::unique_ptr<vp::test::ProjectBuilder> project;
    CSFCPOU* seq = nullptr;
    CBaseDB* instance = nullptr;
};

}  // namespace

TEST_F(Online, TheInstanceHoldsTheStepsActionsAndConditions)
{
    auto* init = qobject_cast<CSFCStep*>(seq->GetElementMap().value(1));
    auto* trans = qobject_cast<CSFCTransition*>(seq->GetElementMap().value(2));
    ASSERT_TRUE(init && trans);
    ASSERT_NE(member(QStringLiteral("InitStep._x")), nullptr);
    EXPECT_EQ(init->GetActiveVar(seq), member(QStringLiteral("InitStep._x")));
    EXPECT_EQ(init->GetTimeVar(seq), member(QStringLiteral("InitStep.t")));

    // A constant action (by its place in the array) and a child action (by
    // its name) are run through their control blocks.
    seq->GetConstActionArray()->append(QStringLiteral("Lamp"));
    ASSERT_TRUE(seq->AddPOU(vp::PouType::Action, QStringLiteral("Seq.Fill"), vp::PouLang::ST));
    Chart c(seq);
    CSFCActionBlock* lamp = c.action(init, QStringLiteral("N"), QStringLiteral("lamp"));
    CSFCActionBlock* fill = c.action(init, QStringLiteral("N"), QStringLiteral("Fill"));
    CSFCActionBlock* none = c.action(init, QStringLiteral("N"), QStringLiteral("Nothing"));
    EXPECT_EQ(lamp->GetActionControlOutput(seq), member(QStringLiteral("VP_Seq_ACTIONCONTROL_0.Q")));
    EXPECT_EQ(fill->GetActionControlOutput(seq), member(QStringLiteral("VP_Seq_ACTIONCONTROL_Fill.Q")));
    EXPECT_EQ(none->GetActionControlOutput(seq), nullptr);

    // The transition's local variable is the instance's.
    trans->SetTransText(QStringLiteral("Go"));
    trans->LookupOnLineVar(seq);
    EXPECT_EQ(trans->GetOnLineCondVar(seq), member(QStringLiteral("Go")));

    // Active step and action, elapsed time: drawn in the energy colour, the
    // time beside the step.
    seq->SetPOUChanged(false);
    init->SetMinTime(QStringLiteral("T#5s"));
    member(QStringLiteral("InitStep.t"))->SetOnlineValue(QStringLiteral("T#1s200ms"));
    const QImage idle = sfctest::render(seq, QRect(0, 0, 500, 260));
    const int idleEnergy = vp::test::countColour(idle, kEnergy);
    member(QStringLiteral("InitStep._x"))->SetOnlineValue(QStringLiteral("TRUE"));
    member(QStringLiteral("VP_Seq_ACTIONCONTROL_0.Q"))->SetOnlineValue(QStringLiteral("TRUE"));
    member(QStringLiteral("Go"))->SetOnlineValue(QStringLiteral("TRUE"));
    const QImage active = sfctest::render(seq, QRect(0, 0, 500, 260));
    EXPECT_FALSE(vp::test::saveImage(active, QStringLiteral("sfc_online_fb_instance")).isEmpty());
    const QRect box = init->GetStepRect().toRect().adjusted(4, 4, -4, -4);
    const QRect row = lamp->GetActionNameRect().toRect();
    EXPECT_EQ(vp::test::countColour(idle.copy(box), kEnergy), 0);
    EXPECT_GT(vp::test::countColour(active.copy(box), kEnergy), box.width() * box.height() / 2);
    EXPECT_GT(vp::test::countColour(active.copy(row), kEnergy), row.width() * row.height() / 3);
    EXPECT_EQ(vp::test::countColour(active.copy(fill->GetActionNameRect().toRect()), kEnergy), 0);
    EXPECT_GT(vp::test::countColour(active, kEnergy), idleEnergy);
    // The annotation grew by the online time.
    EXPECT_GE(init->GetTextRect().width(), CGlobalFunc::GetStringWidth(QStringLiteral("T#1s200ms")) + 2);
}
