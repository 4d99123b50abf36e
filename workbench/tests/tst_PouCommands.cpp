// New and deleted POUs, SFC actions and folders through the tree's
// commands, answered like a user would: what the model, the tree, the
// windows and the type registry hold afterwards, and what the POU classes
// were asked to do.

#include "CEditorMainWin.h"
#include "TreeCommandsFixture.h"
#include "projecttree/CProMgrDockWin.h"
#include "projecttree/CProMgrTreeView.h"
#include "projecttree/ProTreeItems.h"

#include <cfc/CCFCPOU.h>
#include <common/UiHost.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseType.h>
#include <projdata/CPOU.h>
#include <projdata/CPOUFactory.h>
#include <projdata/CStation.h>
#include <projdata/CTrgCfgInfo.h>
#include <serialize/CDlgPassword.h>
#include <sfc/CSFCPOU.h>
#include <sfc/SFCActionBlock.h>
#include <sfc/SFCJump.h>
#include <sfc/SFCStep.h>
#include <testsupport/PouBytes.h>
#include <testsupport/StubPou.h>

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>

using tctest::Bench;
using tctest::child;

namespace {

const QString kConfirm = QStringLiteral("删除之后不可恢复");

// Answers the new-POU dialog: checks the preset type, types the name,
// picks the language.
vp::test::ScriptedUiHost::DialogHandler newPou(const QString& name, const char* language, const char* presetType)
{
    return [=](QDialog* d) {
        EXPECT_TRUE(child<QRadioButton>(d, presetType)->isChecked()) << presetType;
        pttest::typeInto(child<QLineEdit>(d, "pouName"), name);
        child<QRadioButton>(d, language)->click();
        auto* ok = child<QPushButton>(d, "okBtn");
        EXPECT_TRUE(ok->isEnabled()) << name.toStdString();
        ok->click();
        return QDialog::Accepted;
    };
}

// The password dialog of a protected POU: the password typed, or cancelled.
vp::test::ScriptedUiHost::DialogHandler password(const QString& text)
{
    return [=](QDialog* d) {
        auto* dialog = qobject_cast<CDlgPassword*>(d);
        if (text.isEmpty() || !dialog)
            return int(QDialog::Rejected);
        dialog->passwordEdit()->setText(text);
        dialog->okButton()->click();
        return int(dialog->result());
    };
}

}  // namespace

TEST(NewPou, EachBlockMakesItsKindInTheChosenLanguage)
{
    struct Case {
        const char* where;
        const char* name;
        const char* button;
        int language;
        int pouType;
        const char* preset;
        QStringList calls;
    };
    const Case cases[] = {
        {"程序块", "Main1", "stRBtn", vp::PouLang::ST, vp::PouType::Program, "prgRBtn", {}},
        {"程序块", "Chart", "sfcRBtn", vp::PouLang::SFC, vp::PouType::Program, "prgRBtn",
         {QStringLiteral("InitializePOU() name=<Chart> rw=0 model=0")}},
        {"Pumps", "Valve", "cfcRBtn", vp::PouLang::CFC, vp::PouType::FunctionBlock, "FBRBtn",
         {QStringLiteral("CFCViewZoom() name=<Valve> rw=1 model=0")}},
        {"函数", "Scale", "ldRBtn", vp::PouLang::LD, vp::PouType::Function, "funcRBtn",
         {QStringLiteral("SetPagesize(A0) name=<> rw=0 model=0"),
          QStringLiteral("SetLDOptionInfo() name=<Scale> rw=1 model=1")}},
    };
    for (const Case& c : cases) {
        Bench t;
        CStation* s = t.b.station();
        QSignalSpy windows(t.dock, &CProMgrDockWin::sendNewWorkWin);
        QSignalSpy publicModified(t.dock, &CProMgrDockWin::sendPublicModified);
        QSignalSpy types(s, &CStation::notifyTypeChanged);
        const int count = s->POUs().Count();
        const QString where = QString::fromUtf8(c.where);
        const QString name = QLatin1String(c.name);
        ASSERT_TRUE(t.select(where));
        CAppGlobalFunc::SetModifiedProjectFlag(0);
        CAppGlobalFunc::SetCompileProjectFlag(1);
        t.ui.expectDialog(QStringLiteral("CNewPouDlg"), newPou(name, c.button, c.preset));
        t.dock->doNewPou();

        CPOU* pou = t.pou(name);
        ASSERT_NE(pou, nullptr) << c.name;
        EXPECT_EQ(int(pou->GetPOUType()), c.pouType);
        EXPECT_EQ(int(pou->GetPOULanguage()), c.language);
        EXPECT_EQ(pou->GetRWOpenCount(), 1);
        EXPECT_TRUE(pou->IsPOUChanged());
        EXPECT_EQ(pou->GetLocalVarContainer()->GetOwnerPOU(), pou);
        // Titles and lists (the cross-reference's POU column) show it by
        // its name.
        EXPECT_EQ(pou->GetPOUShowName(), name);
        EXPECT_EQ(t.stub(name)->Calls(), c.calls) << c.name;
        EXPECT_EQ(s->POUs().Count(), count + 1);
        const QModelIndex place = t.at(where);
        const QString key = place.data(vp::tree::NodeTypeRole).toInt() == vp::NodeType::PouFolder
                                ? place.data(vp::tree::DataRole).toString()
                                : where;
        EXPECT_EQ(s->FindPouTreeNode(name)->GetFather(), s->FindPouTreeNode(key));
        // The item: below where it was made, current, named with its suffix.
        const QString title = name + vp::tree::PouTypeSuffix(c.pouType);
        EXPECT_TRUE(t.rows(where).contains(title)) << c.name;
        EXPECT_EQ(t.view->currentIndex().data(Qt::DisplayRole).toString(), title);
        EXPECT_EQ(t.view->currentIndex().data(vp::tree::DataRole).toInt(), c.language);
        // The main window was asked for the window.
        ASSERT_EQ(windows.size(), 1);
        EXPECT_EQ(windows.at(0), (QList<QVariant>{name, 20, c.language}));
        EXPECT_TRUE(t.win->HasWorkWin(name));
        EXPECT_EQ(publicModified.size(), 1);
        EXPECT_EQ(CAppGlobalFunc::GetModifiedProjectFlag(), 1);
        EXPECT_EQ(CAppGlobalFunc::GetCompileProjectFlag(), 0);
        // A program has its own group; a function block is a type; a
        // function has a version.
        const CGlobalVarContainer* group = s->GroupMap().value(name.toUpper());
        EXPECT_EQ(group != nullptr, c.pouType == vp::PouType::Program) << c.name;
        if (group)
            EXPECT_EQ(group->GetGroupFlag(), vp::GroupFlag::Program);
        EXPECT_EQ(s->FBTypeMap().contains(name.toUpper()), c.pouType == vp::PouType::FunctionBlock);
        EXPECT_EQ(types.size(), c.pouType == vp::PouType::FunctionBlock ? 1 : 0) << c.name;
        EXPECT_EQ(s->FunVersionMap().value(name.toUpper()),
                  c.pouType == vp::PouType::Function ? pou->GetPOUTypeVersion() : 0u);

        // What was made is what is saved.
        EXPECT_EQ(t.savedDifference(), QString()) << c.name;

        // Renamed, it shows its new name.
        t.dock->ApplyPouRename(name, name + QStringLiteral("X"));
        EXPECT_EQ(pou->GetPOUShowName(), name + QStringLiteral("X"));
    }
}

// The chart library's POU class is registered for CFC as the workbench
// loads, before any test puts stub classes in its place.
const bool kCfcClassAtLoad = CPOUFactory::IsRegistered(vp::PouLang::CFC);

TEST(NewPou, ACfcPouIsAChartOfTheChartLibrary)
{
    EXPECT_TRUE(kCfcClassAtLoad);
    Bench t;
    CPOUFactory::Register(vp::PouLang::CFC, []() -> CPOU* { return new CCFCPOU; });
    ASSERT_TRUE(t.select(QStringLiteral("Pumps")));
    t.ui.expectDialog(QStringLiteral("CNewPouDlg"), newPou(QStringLiteral("Valve"), "cfcRBtn", "FBRBtn"));
    t.dock->doNewPou();
    auto* chart = qobject_cast<CCFCPOU*>(t.pou(QStringLiteral("Valve")));
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->GetPOULanguage(), vp::PouLang::CFC);
    EXPECT_EQ(chart->GetPOUType(), vp::PouType::FunctionBlock);
    EXPECT_TRUE(chart->Elements().isEmpty());
    EXPECT_EQ(chart->GetGridWidth(), 20);
    EXPECT_TRUE(t.win->HasWorkWin(QStringLiteral("Valve")));
    // Its record is a chart's: a new chart reads it and writes it again.
    const QByteArray bytes = vp::test::saveBytes(chart);
    CCFCPOU copy;
    EXPECT_TRUE(vp::test::loadBytes(&copy, bytes)) << copy.LastLoadError().toStdString();
    EXPECT_EQ(vp::test::saveBytes(&copy), bytes);
    vp::test::registerStubPouClasses(true);
}

// The chart library's SFC POU class is registered as the workbench loads.
const bool kSfcClassAtLoad = CPOUFactory::IsRegistered(vp::PouLang::SFC);

TEST(NewPou, AnSfcPouHoldsTheInitialChartAndItsRowsFollowTheTree)
{
    EXPECT_TRUE(kSfcClassAtLoad);
    Bench t;
    CPOUFactory::Register(vp::PouLang::SFC, []() -> CPOU* { return new CSFCPOU; });
    CStation* s = t.b.station();
    ASSERT_TRUE(t.select(QStringLiteral("程序块")));
    t.ui.expectDialog(QStringLiteral("CNewPouDlg"), newPou(QStringLiteral("Chart"), "sfcRBtn", "prgRBtn"));
    t.dock->doNewPou();
    auto* chart = qobject_cast<CSFCPOU*>(t.pou(QStringLiteral("Chart")));
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->GetPOULanguage(), vp::PouLang::SFC);
    EXPECT_EQ(chart->GetElementMap().keys(), (QList<int>{1, 2, 3}));
    auto* init = qobject_cast<CSFCStep*>(chart->GetElementMap().value(1));
    ASSERT_NE(init, nullptr);
    EXPECT_EQ(init->GetStepName(), QStringLiteral("InitStep"));
    EXPECT_EQ(qobject_cast<CSFCJump*>(chart->GetElementMap().value(3))->GetTarget(), QStringLiteral("InitStep"));
    EXPECT_TRUE(t.win->HasWorkWin(QStringLiteral("Chart")));

    // Two actions, the step's own action body, and rows naming the actions
    // and something else.
    ASSERT_TRUE(chart->AddPOU(vp::PouType::Action, QStringLiteral("Chart.Fill"), vp::PouLang::ST));
    ASSERT_TRUE(chart->AddPOU(vp::PouType::Action, QStringLiteral("Chart.Drain"), vp::PouLang::ST));
    ASSERT_TRUE(chart->AddPOU(vp::PouType::Action, init->GetStepActionPOUName(chart), vp::PouLang::ST));
    init->SetStepAction(true);
    chart->UpdateChildPOUShowName();
    // As the action command makes them: shown under their own name, with a
    // node below the POU's.
    for (const char* action : {"Chart.Fill", "Chart.Drain"}) {
        CPOU* made = nullptr;
        ASSERT_TRUE(chart->GetActionPOU(QLatin1String(action), made));
        made->SetPOUShowName(QLatin1String(action));
        s->AddPouTreeNode(QLatin1String(action), s->FindPouTreeNode(QStringLiteral("Chart")));
    }
    QStringList names = {QStringLiteral("Fill"), QStringLiteral("Drain"), QStringLiteral("Motor")};
    for (const QString& name : names) {
        auto* row = new CSFCActionBlock(QRectF(), QStringLiteral("N"), 0);
        row->SetActionName(name);
        row->SetParentStep(init);
        init->GetActionBlockList()->append(row);
    }
    init->SetActionCount(3);
    t.rebuild();
    auto rowNames = [init]() {
        QStringList out;
        for (const CSFCActionBlock* row : *init->GetActionBlockList())
            out << row->GetActionName();
        return out;
    };
    auto rename = [](const QString& name) {
        return [=](QDialog* d) {
            pttest::typeInto(child<QLineEdit>(d, "LENew"), name);
            child<QDialogButtonBox>(d, "buttonBox")->button(QDialogButtonBox::Ok)->click();
            return int(QDialog::Accepted);
        };
    };

    // A renamed action: the rows naming it follow.
    ASSERT_TRUE(t.select(QStringLiteral("Chart/Fill")));
    t.ui.expectDialog(QStringLiteral("CDlgRenamePOU"), rename(QStringLiteral("Filling")));
    t.dock->doReName();
    EXPECT_EQ(rowNames(), (QStringList{"FILLING", "Drain", "Motor"}));

    // A renamed POU: its children follow, the rows still name them.
    ASSERT_TRUE(t.select(QStringLiteral("Chart")));
    t.ui.expectDialog(QStringLiteral("CDlgRenamePOU"), rename(QStringLiteral("Plant")));
    t.dock->doReName();
    ASSERT_EQ(t.pou(QStringLiteral("Plant")), chart);
    CPOU* found = nullptr;
    EXPECT_TRUE(chart->GetActionPOU(QStringLiteral("Plant.FILLING"), found));
    EXPECT_TRUE(chart->GetActionPOU(QStringLiteral("Plant.VP_1"), found));
    EXPECT_EQ(found->GetPOUShowName(), QStringLiteral("Plant.InitStep"));
    EXPECT_EQ(rowNames(), (QStringList{"FILLING", "Drain", "Motor"}));

    // A deleted action: only the rows naming it are emptied.
    ASSERT_TRUE(t.select(QStringLiteral("Plant/Drain")));
    t.ui.expectMessage(kConfirm, vp::ui::Yes);
    t.dock->doDelPou();
    EXPECT_FALSE(chart->GetActionPOU(QStringLiteral("Plant.Drain"), found));
    EXPECT_EQ(rowNames(), (QStringList{"FILLING", QString(), "Motor"}));
    EXPECT_TRUE(chart->IsPOUChanged());

    // The chart with its children and rows reads back from its record.
    CSFCPOU copy;
    ASSERT_TRUE(vp::test::loadBytes(&copy, vp::test::saveBytes(chart))) << copy.LastLoadError().toStdString();
    auto* copied = qobject_cast<CSFCStep*>(copy.GetElementMap().value(1));
    ASSERT_NE(copied, nullptr);
    ASSERT_EQ(copied->GetActionBlockList()->size(), 3);
    EXPECT_EQ(copied->GetActionBlockList()->at(0)->GetActionName(), QStringLiteral("FILLING"));
    EXPECT_TRUE(copied->GetActionBlockList()->at(1)->GetActionName().isEmpty());
    EXPECT_EQ(copied->GetActionBlockList()->at(2)->GetActionName(), QStringLiteral("Motor"));
    EXPECT_TRUE(copy.GetActionPOU(QStringLiteral("Plant.Filling"), found));
    vp::test::registerStubPouClasses(true);
}

TEST(NewPou, LimitCancelAndLanguagesWithoutClass)
{
    Bench t;
    CStation* s = t.b.station();
    CTrgCfgInfo* target = CAppGlobalFunc::GetTrgCfgInfo();
    ASSERT_NE(target, nullptr);
    const quint16 limit = target->m_maxPOUs;
    ASSERT_TRUE(t.select(QStringLiteral("程序块")));

    // At the limit: the message, never the dialog.
    target->m_maxPOUs = quint16(s->POUs().Count());
    t.ui.expectMessage(QStringLiteral("POU数目超过上限!"), vp::ui::Ok);
    const QString before = t.model();
    t.dock->doNewPou();
    EXPECT_EQ(t.model(), before);
    for (const auto& r : t.ui.records())
        EXPECT_NE(r.kind, vp::test::ScriptedUiHost::Kind::Dialog);

    // One below: the POU is made and the count reaches the limit.
    target->m_maxPOUs = quint16(s->POUs().Count() + 1);
    t.ui.expectDialog(QStringLiteral("CNewPouDlg"), newPou(QStringLiteral("Last"), "stRBtn", "prgRBtn"));
    t.dock->doNewPou();
    EXPECT_EQ(s->POUs().Count(), target->m_maxPOUs);
    target->m_maxPOUs = limit;

    // Cancelled: nothing changes.
    const QString tree = t.tree();
    const QString model = t.model();
    t.ui.expectDialog(QStringLiteral("CNewPouDlg"), [](QDialog* d) {
        pttest::typeInto(child<QLineEdit>(d, "pouName"), QStringLiteral("Gone"));
        return QDialog::Rejected;
    });
    t.dock->doNewPou();
    EXPECT_EQ(t.tree(), tree);
    EXPECT_EQ(t.model(), model);

    // A language whose POU class is not there cannot be chosen; without LD
    // the next language with a class is proposed.
    CPOUFactory::Unregister(vp::PouLang::LD);
    CPOUFactory::Unregister(vp::PouLang::CFC);
    t.ui.expectDialog(QStringLiteral("CNewPouDlg"), [](QDialog* d) {
        EXPECT_FALSE(child<QRadioButton>(d, "ldRBtn")->isEnabled());
        EXPECT_FALSE(child<QRadioButton>(d, "cfcRBtn")->isEnabled());
        EXPECT_TRUE(child<QRadioButton>(d, "stRBtn")->isEnabled());
        EXPECT_TRUE(child<QRadioButton>(d, "stRBtn")->isChecked());
        return QDialog::Rejected;
    });
    t.dock->doNewPou();
    vp::test::registerStubPouClasses();
}

TEST(DeletePou, PousGoWithTheirNodesTypesGroupsWindowsAndBreakpoints)
{
    Bench t([](vp::test::ProjectBuilder& b) { b.breakpoint(QStringLiteral("MAIN"), 1); });
    CStation* s = t.b.station();
    s->SetIsDebugMode(false);
    QSignalSpy closed(t.dock, &CProMgrDockWin::sendDelPou);
    QSignalSpy groups(s, &CStation::notifyGlobalVarGroupChanged);
    t.win->doNewWorkWin(QStringLiteral("FB2"), 20, 0);

    // Answer No: nothing.
    const QString tree = t.tree();
    const QString model = t.model();
    ASSERT_TRUE(t.select(QStringLiteral("FB2")));
    t.ui.expectMessage(kConfirm, vp::ui::No);
    t.dock->doDelPou();
    EXPECT_EQ(t.tree(), tree);
    EXPECT_EQ(t.model(), model);

    // A function block: its type goes, tasks and groups stay.
    t.ui.expectMessage(kConfirm, vp::ui::Yes);
    t.dock->doDelPou();
    EXPECT_EQ(t.pou(QStringLiteral("FB2")), nullptr);
    EXPECT_FALSE(t.at(QStringLiteral("FB2")).isValid());
    EXPECT_EQ(s->FindPouTreeNode(QStringLiteral("FB2")), nullptr);
    EXPECT_FALSE(s->FBTypeMap().contains(QStringLiteral("FB2")));
    EXPECT_EQ(closed.takeFirst().at(0).toString(), QStringLiteral("FB2"));
    EXPECT_FALSE(t.win->HasWorkWin(QStringLiteral("FB2")));
    EXPECT_EQ(groups.takeLast().at(0).value<QList<QString>>(), QList<QString>{QStringLiteral("FB2")});
    EXPECT_TRUE(t.cpl.compileFlags.contains(QStringLiteral("FB2")));

    // A program: its group, its task entries (app version 4) and its
    // breakpoints go, also outside debug mode.
    ASSERT_TRUE(t.select(QStringLiteral("MAIN")));
    t.ui.expectMessage(kConfirm, vp::ui::Yes);
    t.dock->doDelPou();
    EXPECT_EQ(s->GroupMap().value(QStringLiteral("MAIN")), nullptr);
    EXPECT_FALSE(s->Tasks().GetCurrentTask(QStringLiteral("T1"))->GetPouList().contains(QStringLiteral("MAIN")));
    EXPECT_EQ(t.rows(QStringLiteral("T1")), QStringList{QStringLiteral("SEQ(PRG)")});
    EXPECT_TRUE(s->UserBPs().GetAllUserBreakPoint()->isEmpty());
    EXPECT_EQ(s->POUs().Count(), s->POUs().NameList().size());

    EXPECT_EQ(t.savedDifference(), QString());
}

TEST(DeletePou, AnSfcProgramLeavesTheTasksUnderAppVersionsTwoAndFourOnly)
{
    struct Case {
        quint8 appVersion;
        bool tasksCleaned;
    };
    for (const Case c : {Case{vp::AppVersion::Motion, true}, Case{vp::AppVersion::SkipGroups, false},
                         Case{vp::AppVersion::DeviceLibrary, true}}) {
        Bench t;
        CAppGlobalFunc::SetAppVersion(c.appVersion);
        CStation* s = t.b.station();
        QSignalSpy closed(t.dock, &CProMgrDockWin::sendDelPou);
        ASSERT_TRUE(t.select(QStringLiteral("SEQ")));
        t.ui.expectMessage(kConfirm, vp::ui::Yes);
        t.dock->doDelPou();
        QStringList names;
        for (const QList<QVariant>& call : qAsConst(closed))
            names << call.at(0).toString();
        // Every child's window, then the POU's.
        EXPECT_EQ(names, QStringList({QStringLiteral("SEQ.Act1"), QStringLiteral("SEQ.VP_Init"),
                                      QStringLiteral("SEQ.Trans1"), QStringLiteral("SEQ")}));
        EXPECT_EQ(s->FindPouTreeNode(QStringLiteral("SEQ.Act1")), nullptr);
        EXPECT_EQ(s->GroupMap().value(QStringLiteral("SEQ")), nullptr);
        const bool listed = s->Tasks().GetCurrentTask(QStringLiteral("T1"))->GetPouList().contains(QStringLiteral("SEQ"));
        EXPECT_EQ(listed, !c.tasksCleaned) << int(c.appVersion);
        EXPECT_EQ(t.rows(QStringLiteral("T1")).contains(QStringLiteral("SEQ(PRG)")), !c.tasksCleaned);
    }
}

TEST(DeletePou, AnActionOfAProtectedSfcPouAsksItsPasswordWhileItsWindowIsClosed)
{
    Bench t([](vp::test::ProjectBuilder& b) { b.protect(QStringLiteral("SEQ"), QStringLiteral("secret2")); });
    CStation* s = t.b.station();
    CPOU* seq = t.pou(QStringLiteral("SEQ"));
    QSignalSpy closed(t.dock, &CProMgrDockWin::sendDelPou);

    // Window closed, password cancelled: nothing, not even the question.
    ASSERT_TRUE(t.select(QStringLiteral("SEQ/Act1")));
    t.ui.expectDialog(QStringLiteral("CDlgPassword"), password(QString()));
    t.dock->doDelPou();
    EXPECT_NE(seq->GetChildPOUMap().Lookup(QStringLiteral("SEQ.ACT1")), nullptr);
    EXPECT_TRUE(closed.isEmpty());

    // The password, then the question.
    t.ui.expectDialog(QStringLiteral("CDlgPassword"), password(QStringLiteral("secret2")));
    t.ui.expectMessage(kConfirm, vp::ui::Yes);
    t.dock->doDelPou();
    EXPECT_EQ(seq->GetChildPOUMap().Lookup(QStringLiteral("SEQ.ACT1")), nullptr);
    EXPECT_EQ(s->FindPouTreeNode(QStringLiteral("SEQ.Act1")), nullptr);
    EXPECT_EQ(closed.takeFirst().at(0).toString(), QStringLiteral("SEQ.Act1"));
    EXPECT_TRUE(t.rows(QStringLiteral("SEQ")).isEmpty());
    // The program's entries below the tasks follow; its item is current.
    EXPECT_TRUE(t.rows(QStringLiteral("T1/SEQ")).isEmpty());
    EXPECT_EQ(t.view->currentIndex(), t.at(QStringLiteral("SEQ")));
    EXPECT_TRUE(t.rows(QStringLiteral("程序块")).contains(QStringLiteral("SEQ(PRG)")));
    EXPECT_TRUE(seq->IsPOUChanged());

    EXPECT_EQ(t.savedDifference(), QString());
}

TEST(DeletePou, AnActionWhoseSfcWindowIsOpenAsksNoPassword)
{
    Bench t([](vp::test::ProjectBuilder& b) { b.protect(QStringLiteral("SEQ"), QStringLiteral("secret2")); });
    t.win->doNewWorkWin(QStringLiteral("SEQ"), 20, 3);
    ASSERT_TRUE(t.select(QStringLiteral("SEQ/Act1")));
    t.ui.expectMessage(kConfirm, vp::ui::Yes);
    t.dock->doDelPou();
    EXPECT_EQ(t.pou(QStringLiteral("SEQ"))->GetChildPOUMap().Lookup(QStringLiteral("SEQ.ACT1")), nullptr);
    // A protected POU itself asks only the question.
    ASSERT_TRUE(t.select(QStringLiteral("F1")));
    t.ui.expectMessage(kConfirm, vp::ui::Yes);
    t.dock->doDelPou();
    EXPECT_EQ(t.pou(QStringLiteral("F1")), nullptr);
}

TEST(DeletePou, AFolderGoesWithItsPousFirstThenItsFoldersInnermostFirst)
{
    Bench t([](vp::test::ProjectBuilder& b) {
        b.pou(QStringLiteral("FUNCTION_BLOCK FB3"), QString(), vp::PouLang::ST, QStringLiteral("Motors"))
            .pou(QStringLiteral("FUNCTION_BLOCK FB4"), QString(), vp::PouLang::ST, QStringLiteral("Motors"));
    });
    CStation* s = t.b.station();
    const QString motors = QStringLiteral("\\/功能块\\/MOTORS");
    const QString pumps = motors + QStringLiteral("\\/PUMPS");
    // At each POU's removal: which POU, and whether both folders are still
    // there.
    QStringList seen;
    QObject::connect(t.dock, &CProMgrDockWin::sendDelPou, [&](const QString& name) {
        seen << QStringLiteral("%1 %2%3").arg(name).arg(s->PouTreeMap().contains(pumps)).arg(s->PouTreeMap().contains(motors));
    });
    ASSERT_TRUE(t.select(QStringLiteral("Motors")));
    t.ui.expectMessage(kConfirm, vp::ui::No);
    t.dock->doDelFolder();
    EXPECT_TRUE(seen.isEmpty());
    t.ui.expectMessage(kConfirm, vp::ui::Yes);
    t.dock->doDelFolder();
    EXPECT_EQ(seen, QStringList({QStringLiteral("FB1 11"), QStringLiteral("FB3 11"), QStringLiteral("FB4 11")}));
    EXPECT_FALSE(s->PouTreeMap().contains(pumps));
    EXPECT_FALSE(s->PouTreeMap().contains(motors));
    EXPECT_TRUE(s->FolderPathList().filter(QStringLiteral("MOTORS"), Qt::CaseInsensitive).isEmpty());
    for (const char* name : {"FB1", "FB3", "FB4"})
        EXPECT_EQ(t.pou(QLatin1String(name)), nullptr) << name;
    EXPECT_EQ(t.rows(QStringLiteral("功能块")), QStringList{QStringLiteral("FB2(FB)")});

    EXPECT_EQ(t.savedDifference(), QString());
}

TEST(DeletePou, RemoveProgramItemTakesTheProgramAndItsItem)
{
    Bench t;
    t.dock->RemoveProgramItem(QStringLiteral("MAIN"));
    EXPECT_EQ(t.pou(QStringLiteral("MAIN")), nullptr);
    EXPECT_FALSE(t.rows(QStringLiteral("程序块")).contains(QStringLiteral("MAIN(PRG)")));
    // A name that is no program changes nothing.
    const QString model = t.model();
    t.dock->RemoveProgramItem(QStringLiteral("NOPE"));
    EXPECT_EQ(t.model(), model);
}

TEST(DeletePou, AHostAnsweringForTheUserDeletesNothing)
{
    // Every deletion question proposes "否": whoever answers without a user
    // (the console host answers the default) keeps the project as it is.
    Bench t;
    vp::ui::ConsoleHost console;
    vp::ui::Host* scripted = &vp::ui::host();
    vp::ui::setHost(&console);
    const QString model = t.model();
    const QString tree = t.tree();
    ASSERT_EQ(CAppGlobalFunc::GetOnLineIdleFlag(), 1);
    // The task's deletion announces a possible change also after "否": the
    // question was asked.
    QSignalSpy asked(t.dock, &CProMgrDockWin::sendProjectModified);
    for (const char* item : {"FB2", "Motors", "T1", "Grp1", "SEQ/Act1"}) {
        ASSERT_TRUE(t.select(QLatin1String(item)));
        t.view->DeleteCurrentItem();
    }
    vp::ui::setHost(scripted);
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(t.model(), model);
    EXPECT_EQ(t.tree(), tree);
}
