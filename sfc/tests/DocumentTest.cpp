// The SFC POU document: the chart of a new POU, element ids and new names,
// the child POUs and their names, the page, the colours and what the POU
// passes on to its children.
#include "SFCTestSupport.h"

#include <cfc/CCFCPOU.h>
#include <iectextedit/CSTPOU.h>
#include <iec/CPOUDetail.h>
#include <ladder/CLDPOU.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CPOUFactory.h>
#include <projdata/CStation.h>
#include <projdata/CTrgCfgInfo.h>
#include <projdata/MonitorRecords.h>
#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/COptionsInfo.h>

#include <QGraphicsScene>

#include <QDialog>
#include <QSignalSpy>

#include <testsupport/ScriptedUiHost.h>

namespace {

using sfctest::Chart;

// An ST child that notes what its SFC POU passes on to it.
class CSpyChild : public CSTPOU {
    Q_OBJECT
public:
    // Filled in call order, so a test that compares the whole list also checks the order and the
    // number of calls, not just that each one came.
    QStringList calls;
    void ChangeBoxName(const QString& oldName, const QString& newName) override
    {
        // Both names go into one arg() call, which replaces the two places in a single pass, so a
        // percent sign inside oldName can't be taken for a place mark.
        calls << QStringLiteral("ChangeBoxName(%1,%2)").arg(oldName, newName);
    }
    void UpdateBox(const QString& name, const QString& newName, const QString& extra, int mode) override
    {
        // The three texts are placed together first and the mode afterwards as a number, so mode 1
        // ends the entry as ",1)".
        calls << QStringLiteral("UpdateBox(%1,%2,%3,%4)").arg(name, newName, extra).arg(mode);
    }
    void UpdataBoxToFBVar(const QString& name) override { calls << QStringLiteral("UpdataBoxToFBVar(%1)").arg(name); }
    void CollectDirectVar() override { calls << QStringLiteral("CollectDirectVar()"); }
};

// Adds nothing to the base fixture but a suite name of its own. The tests take project and pou
// from that base; pou is the program Main, as the child names "Main.…" show.
class Document : public sfctest::SfcTest {};

}  // namespace

TEST_F(Document, TheClassServesLanguage3)
{
    // The factory hands over a bare pointer through the base class, and the unique_ptr takes it
    // over. The qobject_cast then checks the real class, which the language number alone would not
    // prove.
    std::unique_ptr<CPOU> made(CPOUFactory::Create(vp::PouLang::SFC));
    EXPECT_NE(qobject_cast<CSFCPOU*>(made.get()), nullptr);
    EXPECT_EQ(made->GetPOULanguage(), vp::PouLang::SFC);
}

TEST_F(Document, ANewPOUHoldsTheInitialChart)
{
    const QMap<int, CSFCElement*>& map = pou->GetElementMap();
    // QMap returns its keys in ascending order, so this one comparison proves that the ids are
    // exactly 1 to 3, with no gap and no extra element.
    ASSERT_EQ(map.keys(), (QList<int>{1, 2, 3}));
    auto* init = qobject_cast<CSFCInitStep*>(map.value(1));
    auto* trans = qobject_cast<CSFCTransition*>(map.value(2));
    auto* jump = qobject_cast<CSFCJump*>(map.value(3));
    // Stops the test here if a cast failed, because the pointers are dereferenced from the next
    // line on.
    ASSERT_TRUE(init && trans && jump);
    EXPECT_EQ(init->GetStepName(), QStringLiteral("InitStep"));
    EXPECT_EQ(trans->GetTransText(), QStringLiteral("Trans1"));
    // The jump leads back to the initial step by name, so the new chart is already a closed loop:
    // step, transition, jump.
    EXPECT_EQ(jump->GetTarget(), QStringLiteral("InitStep"));
    EXPECT_EQ(pou->GetStepCount(), 1);
    EXPECT_EQ(pou->GetTransCount(), 1);
    EXPECT_EQ(pou->GetPaperType(), QStringLiteral("A0"));
    EXPECT_EQ(pou->GetXMLPaperSize(), QStringLiteral("A0"));
    EXPECT_TRUE(pou->GetShowStepTime());
    EXPECT_TRUE(pou->GetShowStepComment());
    EXPECT_FALSE(pou->GetInvisibleShow());
    EXPECT_EQ(pou->GetStepTextWidth(), 20);
    EXPECT_EQ(pou->GetStepHeight(), 4);
    EXPECT_EQ(pou->GetStepLength(), 10);
    EXPECT_FLOAT_EQ(pou->GetScaleFactor(), 1.0f);

    // The tree as the new chart builds it, before any layout: three simple
    // blocks in the root, points on the line x = 60.
    CSFCFlow* root = pou->GetSFCFlow();
    // An ASSERT, because the loop below indexes the block list from 0 to 2.
    ASSERT_EQ(root->GetBlockList()->size(), 3);
    EXPECT_EQ(root->GetParentBlock(), nullptr);
    EXPECT_EQ(root->GetTopPoint(), QPoint(60, 0));
    EXPECT_EQ(root->GetBottomPoint(), QPoint(60, 200));
    // The width is still 0 although the elements are up to 130 wide: the root has its height from
    // the last block's bottom at 200, but no width has been worked out yet.
    EXPECT_EQ(root->GetRect(), QRectF(0, 0, 0, 200));
    // Top and bottom point of each block. The step covers y 0 to 70, a gap of 10 leads to the
    // transition at 80 to 110, and a gap of 30 leads to the jump at 140 to 200.
    const QList<QPair<QPoint, QPoint>> points = {
        {QPoint(60, 0), QPoint(60, 70)}, {QPoint(60, 80), QPoint(60, 110)}, {QPoint(60, 140), QPoint(60, 200)}};
    // In the same order as the points above, so that one index serves the block, its element and
    // its two points.
    const QList<CSFCElement*> elements = {init, trans, jump};
    for (int i = 0; i < 3; ++i) {
        CSFCLogicBlock* block = root->GetBlockList()->at(i);
        EXPECT_EQ(block->GetKind(), SFCBlockKind::Single);
        EXPECT_EQ(block->GetElement(), elements.at(i));
        EXPECT_EQ(block->GetParentFlow(), root);
        // A simple block has no margin of its own: its rectangle is that of the one element it
        // holds.
        EXPECT_EQ(block->GetRect(), elements.at(i)->GetRect());
        EXPECT_EQ(block->GetTopPoint(), points.at(i).first) << i;
        EXPECT_EQ(block->GetBottomPoint(), points.at(i).second) << i;
        // Held by its block, as a loaded chart holds it.
        EXPECT_FALSE(elements.at(i)->IsInFlow());
        // The way back from element to tree runs through the block alone. GetFlow() is null here,
        // so code that needs the flow of such an element has to ask the block for its parent flow.
        EXPECT_EQ(elements.at(i)->GetLogicBlock(), block);
        EXPECT_EQ(elements.at(i)->GetFlow(), nullptr);
    }
    EXPECT_EQ(init->GetRect(), QRectF(0, 0, 120, 70));
    // The transition is 130 wide and the step 120, yet both connect at x = 60. That is the middle
    // of the step, not of the transition.
    EXPECT_EQ(trans->GetRect(), QRectF(0, 80, 130, 30));
    EXPECT_EQ(jump->GetRect(), QRectF(0, 140, 120, 60));
    // Made a second time, the chart replaces the first one.
    pou->InitializePOU();
    // The ids start at 1 again. Had the first chart's elements stayed in the map, there would be
    // further keys, and six blocks in the root instead of three.
    EXPECT_EQ(pou->GetElementMap().keys(), (QList<int>{1, 2, 3}));
    EXPECT_EQ(pou->GetSFCFlow()->GetBlockList()->size(), 3);
}

// The search for a new id starts at the number of elements plus one and goes up until an id is
// free. A gap below that start is not filled, so the result can be larger than the smallest free
// id.
TEST_F(Document, NewIdsFillTheFirstGapAboveTheCount)
{
    // Runs one case on a POU of its own: elements are entered with just the given ids, the new id
    // is read while they are still in the map, and then the elements are deleted here.
    auto ids = [this](const QList<int>& used) {
        QList<CSFCJump*> made;
        for (int id : used) {
            auto* j = new CSFCJump;
            j->SetID(id);
            made << j;
        }
        CSFCPOU empty;
        for (CSFCJump* j : made)
            empty.SetElement(j);
        const int id = empty.GetNewID();
        qDeleteAll(made);
        return id;
    };
    // Four elements, so the search starts at 5; that is taken and 6 is the result. The free id 4
    // is passed over.
    EXPECT_EQ(ids({1, 2, 3, 5}), 6);
    // Two elements, so the search starts at 3, which is taken, and ends at 4. Id 1 stays unused.
    EXPECT_EQ(ids({2, 3}), 4);
    EXPECT_EQ(ids({}), 1);
    EXPECT_EQ(ids({1, 2, 3}), 4);
    EXPECT_EQ(pou->GetNewID(), 4);
    // The first call finds the transition and removes it from the map, and the second has nothing
    // left to remove. The return value tells the two apart.
    EXPECT_TRUE(pou->RemoveElement(2));
    EXPECT_FALSE(pou->RemoveElement(2));
    // {1, 3}: the search starts at 3, which is taken.
    EXPECT_EQ(pou->GetNewID(), 4);
    // Builds the map again from the tree. RemoveElement took the transition out of the map only;
    // its block still holds it, so id 2 comes back.
    pou->SetElementMap();
    EXPECT_EQ(pou->GetElementMap().keys(), (QList<int>{1, 2, 3}));
}

// A new name is the prefix with the lowest number that no existing name uses in any mix of upper
// and lower case.
TEST_F(Document, NewStepAndTransitionNamesIgnoreCase)
{
    CSFCPOU* tank = sfctest::sfcPou(*project, QStringLiteral("Tank"));
    Chart c(tank);
    // The ids follow the order of this list: initial step 1, transition 2, step 3, transition 4,
    // jump 5. The lookup by name further down relies on "step2" having id 3.
    c.root({c.initStep(QStringLiteral("Step1")), c.trans(QStringLiteral("trans1")), c.step(QStringLiteral("step2")),
            c.trans(QStringLiteral("TRANS3")), c.jump(QStringLiteral("Step1"))});
    // Step1 and step2 are taken, the second only if case is ignored; an exact comparison would
    // give Step2 here.
    EXPECT_EQ(tank->GetNewStepName(), QStringLiteral("Step3"));
    // trans1 and TRANS3 leave number 2 free between them, so for names, unlike ids, the gap is
    // filled.
    EXPECT_EQ(tank->GetNewTransName(), QStringLiteral("Trans2"));
    // The initial step is called InitStep, which uses up no number, so the first step added to a
    // new chart is Step1.
    EXPECT_EQ(pou->GetNewStepName(), QStringLiteral("Step1"));
    EXPECT_EQ(pou->GetNewTransName(), QStringLiteral("Trans2"));

    // Every number up to the configured limit taken: the first free one above it.
    tagSFC_Config* config = CAppGlobalFunc::GetSFCConfigInfo();
    // The configuration is shared through a global pointer, so a copy is kept and written back
    // below. Otherwise the small limits would reach later tests.
    const tagSFC_Config saved = *config;
    config->maxSteps = 2;
    config->maxTransitions = 1;
    EXPECT_EQ(tank->GetNewStepName(), QStringLiteral("Step3"));
    EXPECT_EQ(pou->GetNewTransName(), QStringLiteral("Trans2"));
    // Even a limit of 0 gives a usable name: the limit doesn't refuse a name, and the numbers 1
    // and 2 are still recognised as taken.
    config->maxSteps = 0;
    EXPECT_EQ(tank->GetNewStepName(), QStringLiteral("Step3"));
    *config = saved;

    EXPECT_EQ(tank->GetStepElement(QStringLiteral("STEP2")), tank->GetElementMap().value(3));
    EXPECT_EQ(tank->GetStepElement(QStringLiteral("Step9")), nullptr);
}

// A child must be an action or a transition and be written in ST, LD or CFC. A refused call has to
// leave no trace: no child, no signal and no modified flag.
TEST_F(Document, ChildrenAreMadeByTypeAndLanguage)
{
    const QString p = QStringLiteral("Main.");
    const struct {
        quint8 type;
        quint8 language;
        const char* cls;  // null: refused
    } cases[] = {
        {vp::PouType::Action, vp::PouLang::ST, "CSTPOU"},
        {vp::PouType::Action, vp::PouLang::LD, "CLDPOU"},
        {vp::PouType::Transition, vp::PouLang::CFC, "CCFCPOU"},
        {vp::PouType::Transition, vp::PouLang::ST, "CSTPOU"},
        {vp::PouType::Program, vp::PouLang::ST, nullptr},
        {vp::PouType::FunctionBlock, vp::PouLang::LD, nullptr},
        {vp::PouType::Function, vp::PouLang::CFC, nullptr},
        {vp::PouType::Action, vp::PouLang::SFC, nullptr},
        {vp::PouType::Action, vp::PouLang::IL, nullptr},
        {vp::PouType::Action, 9, nullptr},
    };
    int made = 0;
    for (const auto& c : cases) {
        // Type and language are both part of the name, so no two cases collide and a refusal can't
        // come from a name already in use.
        const QString name = p + QStringLiteral("A%1_%2").arg(c.type).arg(c.language);
        // A new spy for each case, so the counts below belong to this one AddPOU call.
        QSignalSpy opened(pou, &CSFCPOU::sendOpenSubView);
        // Both flags start at the opposite of what success leaves: modified goes from 0 to 1, and
        // compiled from 1 to 0. A call that doesn't touch them is therefore noticed.
        CAppGlobalFunc::SetModifiedProjectFlag(0);
        CAppGlobalFunc::SetCompileProjectFlag(1);
        const bool ok = pou->AddPOU(c.type, name, c.language);
        EXPECT_EQ(ok, c.cls != nullptr) << name.toStdString();
        CPOU* child = nullptr;
        if (!c.cls) {
            EXPECT_FALSE(pou->GetActionPOU(name, child));
            EXPECT_EQ(opened.count(), 0);
            EXPECT_EQ(CAppGlobalFunc::GetModifiedProjectFlag(), 0);
            continue;
        }
        ++made;
        // Looked up in lower case, while the child keeps its name as it was given; the name check
        // after it shows that the spelling is not changed.
        ASSERT_TRUE(pou->GetActionPOU(name.toLower(), child)) << name.toStdString();
        EXPECT_STREQ(child->metaObject()->className(), c.cls);
        EXPECT_EQ(child->GetPOUName(), name);
        EXPECT_EQ(child->GetPOUType(), c.type);
        EXPECT_EQ(child->GetPOULanguage(), c.language);
        EXPECT_EQ(child->GetFatherPOU(), pou);
        // The child shares the father's container of local variables, the same object and not a
        // copy, so a variable declared in Main is known in its actions and transitions.
        EXPECT_EQ(child->GetLocalVarContainer(), pou->GetLocalVarContainer());
        EXPECT_TRUE(child->IsPOUChanged());
        // An ST child is text and is left out of the paper check. The graphical children have A0,
        // the same size as their father's.
        if (c.language != vp::PouLang::ST) {
            EXPECT_EQ(child->GetXMLPaperSize(), QStringLiteral("A0"));
        }
        ASSERT_EQ(opened.count(), 1);
        // The signal carries the very object that was entered, so a receiver can open its window
        // without looking the name up again.
        EXPECT_EQ(opened.at(0).at(0).value<CPOU*>(), child);
        EXPECT_EQ(CAppGlobalFunc::GetModifiedProjectFlag(), 1);
        EXPECT_EQ(CAppGlobalFunc::GetCompileProjectFlag(), 0);
    }
    EXPECT_EQ(pou->GetChildPOUMap().Count(), made);
    // A name in use makes nothing.
    EXPECT_FALSE(pou->AddPOU(vp::PouType::Action, QStringLiteral("main.a4_2"), vp::PouLang::ST));
    // The refused name differs from an entered one only in case, and the count shows that the
    // existing child was neither replaced nor entered twice.
    EXPECT_EQ(pou->GetChildPOUMap().Count(), made);
}

// DelPOU takes a child out of the map but doesn't destroy it. The pointer stays valid, so
// RecoverPOU can enter the same object again, and whoever holds a removed child has to delete it.
TEST_F(Document, DeletedChildrenAreKeptForUndo)
{
    ASSERT_TRUE(pou->AddPOU(vp::PouType::Action, QStringLiteral("Main.Fill"), vp::PouLang::ST));
    CPOU* fill = nullptr;
    ASSERT_TRUE(pou->GetActionPOU(QStringLiteral("MAIN.FILL"), fill));

    QSignalSpy closed(pou, &CSFCPOU::sendCloseSubWorkWin);
    EXPECT_FALSE(pou->DelPOU(QStringLiteral("Main.Nothing")));
    EXPECT_EQ(closed.count(), 0);
    CSTPOU stranger;
    stranger.SetPOUName(QStringLiteral("Main.Fill"));
    // Deleting by pointer compares the object and not just the name; otherwise this call would
    // remove the real Main.Fill.
    EXPECT_FALSE(pou->DelPOU(&stranger));  // same name, another object
    EXPECT_EQ(closed.count(), 0);

    EXPECT_TRUE(pou->DelPOU(QStringLiteral("main.fill")));
    ASSERT_EQ(closed.count(), 1);
    // The signal gives the name as the child holds it, not the lower-case text passed to DelPOU,
    // so a window can be found by the exact name.
    EXPECT_EQ(closed.at(0).at(0).toString(), QStringLiteral("Main.Fill"));
    CPOU* none = nullptr;
    EXPECT_FALSE(pou->GetActionPOU(QStringLiteral("Main.Fill"), none));
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(pou->GetChildPOUMap().Count(), 0);
    // The name list has to shrink together with the map; a name left behind would still be shown
    // or be held for taken.
    EXPECT_TRUE(pou->GetChildPOUMap().NameList().isEmpty());

    // The child object lives on and comes back.
    EXPECT_TRUE(pou->RecoverPOU(fill));
    CPOU* back = nullptr;
    EXPECT_TRUE(pou->GetActionPOU(QStringLiteral("Main.Fill"), back));
    EXPECT_EQ(back, fill);
    // Taken out first and deleted afterwards. In the other order the POU would still list an
    // object that no longer exists.
    EXPECT_TRUE(pou->DelPOU(fill));
    delete fill;

    // An existing child entered by pointer: types 3 and 4 only.
    auto* entered = new CSTPOU;
    entered->SetPOUName(QStringLiteral("Main.Entered"));
    // The type argument decides, whatever type the object itself has. After a refusal the object
    // is untouched and can be offered again, as two lines below.
    EXPECT_FALSE(pou->AddPOU(vp::PouType::Program, entered));
    EXPECT_FALSE(pou->AddPOU(vp::PouType::Action, nullptr));
    EXPECT_TRUE(pou->AddPOU(vp::PouType::Action, entered));
    EXPECT_EQ(pou->GetChildPOUMap().Count(), 1);
}

// An action is shown in the tree if its name has a father part before the dot and the part after
// the dot doesn't begin with "VP_" in any case. "P.VPFill" lacks the underscore and is shown;
// ".Action" has an empty father part and is not.
TEST_F(Document, ActionsInTheProjectTree)
{
    const struct {
        const char* name;
        quint8 type;
        bool inTree;
    } cases[] = {
        {"P.Action_1", vp::PouType::Action, true},
        {"P.VP_3", vp::PouType::Action, false},
        {"P.vp_3_Entry", vp::PouType::Action, false},
        {"P.Vp_Fill", vp::PouType::Action, false},
        {"P.VPFill", vp::PouType::Action, true},
        {"Action", vp::PouType::Action, false},
        {".Action", vp::PouType::Action, false},
        {"P.Cond", vp::PouType::Transition, false},
        {"P.Cond", vp::PouType::Program, false},
    };
    // A new child for each case, since the answer depends only on the name and the type set here
    // and the child is not entered in pou.
    for (const auto& c : cases) {
        CSTPOU child;
        child.SetPOUName(QString::fromLatin1(c.name));
        child.SetPOUType(c.type);
        EXPECT_EQ(pou->IsActionPOUInProManagerTree(&child), c.inTree) << c.name << " " << int(c.type);
    }
    EXPECT_FALSE(pou->IsActionPOUInProManagerTree(nullptr));
}

TEST_F(Document, ChildrenAreCopiedInTheirOwnLanguage)
{
    ASSERT_TRUE(pou->AddPOU(vp::PouType::Action, QStringLiteral("Main.Fill"), vp::PouLang::ST));
    CPOU* fill = nullptr;
    pou->GetActionPOU(QStringLiteral("Main.Fill"), fill);
    // Gives the source some content, so the copy can be told from a newly made, empty ST child.
    qobject_cast<CSTPOU*>(fill)->setSTCode(QStringLiteral("Count := 1;"));

    QList<CPOU*> created;
    pou->CreatePOU(vp::PouType::Action, QStringLiteral("Main.Copy"), QStringLiteral("Main.Copy"), created, fill);
    // The second name is the one shown to the user. Here it differs from the real name Main.VP_7,
    // and the copy is reported as internal; for Main.Copy both are the same and it is not.
    pou->CreatePOU(vp::PouType::Action, QStringLiteral("Main.VP_7"), QStringLiteral("Main.Step7"), created, fill);
    // An SFC-coded child (a stream may carry one) is copied like the others.
    CSFCPOU nested;
    nested.SetPOUName(QStringLiteral("Main.Nested"));
    nested.SetPOUType(vp::PouType::Action);
    nested.InitializePOU();
    pou->CreatePOU(vp::PouType::Action, QStringLiteral("Main.NestedCopy"), QStringLiteral("Main.NestedCopy"), created,
                   &nested);
    pou->CreatePOU(vp::PouType::Action, QStringLiteral("Main.None"), QString(), created, nullptr);
    // Four calls but three copies: the call without a source adds nothing to the list, not even a
    // null pointer.
    ASSERT_EQ(created.size(), 3);

    auto* copy = qobject_cast<CSTPOU*>(created.at(0));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getSTCode(), QStringLiteral("Count := 1;"));
    EXPECT_EQ(copy->GetPOUName(), QStringLiteral("Main.Copy"));
    EXPECT_EQ(copy->GetFatherPOU(), pou);
    EXPECT_FALSE(copy->IsInternalPOU());
    EXPECT_TRUE(created.at(1)->IsInternalPOU());
    EXPECT_EQ(created.at(1)->GetPOUShowName(), QStringLiteral("Main.Step7"));
    auto* nestedCopy = qobject_cast<CSFCPOU*>(created.at(2));
    ASSERT_NE(nestedCopy, nullptr);
    EXPECT_EQ(nestedCopy->GetPOULanguage(), vp::PouLang::SFC);
    EXPECT_EQ(nestedCopy->GetElementMap().size(), 3);
    // Compares the described trees, because the copy has objects of its own and pointers could not
    // be equal.
    EXPECT_EQ(sfctest::describeTree(nestedCopy->GetSFCFlow()), sfctest::describeTree(nested.GetSFCFlow()));
    // Not entered: the caller (a paste) enters them.
    CPOU* entered = nullptr;
    EXPECT_FALSE(pou->GetActionPOU(QStringLiteral("Main.Copy"), entered));
    // The copies belong to whoever passed the list. None was entered in pou, so they are deleted
    // here.
    qDeleteAll(created);
}

// Children of steps and transitions are named by element id, which stays when the user renames the
// element. What the user sees is a second name, made from the step or transition name, and it has
// to be brought up to date after a rename.
TEST_F(Document, ShownNamesFollowStepsAndTransitions)
{
    CSFCTransition* trans = qobject_cast<CSFCTransition*>(pou->GetElementMap().value(2));
    CSFCStep* init = qobject_cast<CSFCStep*>(pou->GetElementMap().value(1));
    init->SetStepAction(true);
    init->SetExitAction(true);
    trans->SetTransPOU(true);
    // The step has id 1, so its child is VP_1, with the ending _Entry or _Exit for the other two
    // actions. The transition with id 2 gives VP_2.
    pou->AddPOU(vp::PouType::Action, init->GetStepActionPOUName(pou), vp::PouLang::ST);
    pou->AddPOU(vp::PouType::Action, init->GetExitActionPOUName(pou), vp::PouLang::LD);
    pou->AddPOU(vp::PouType::Transition, trans->GetTransPOUName(pou), vp::PouLang::ST);
    EXPECT_EQ(init->GetStepActionPOUName(pou), QStringLiteral("Main.VP_1"));
    EXPECT_EQ(init->GetEntryActionPOUName(pou), QStringLiteral("Main.VP_1_Entry"));
    EXPECT_EQ(init->GetExitActionPOUName(pou), QStringLiteral("Main.VP_1_Exit"));
    EXPECT_EQ(trans->GetTransPOUName(pou), QStringLiteral("Main.VP_2"));
    // The variable's name is "VP_" followed by the child's full name with the dot turned into an
    // underscore: Main.VP_2 becomes VP_Main_VP_2, which is a valid identifier.
    EXPECT_EQ(trans->MakeValueVarName(pou), QStringLiteral("VP_Main_VP_2"));

    pou->UpdateChildPOUShowName();
    // Returns the shown name with " internal" added if the child is marked so, or "none" if no
    // child has the name, so one text comparison covers all three.
    auto shown = [this](const QString& name) {
        CPOU* child = nullptr;
        pou->GetActionPOU(name, child);
        return child ? child->GetPOUShowName() + (child->IsInternalPOU() ? QStringLiteral(" internal") : QString())
                     : QStringLiteral("none");
    };
    EXPECT_EQ(shown(QStringLiteral("Main.VP_1")), QStringLiteral("Main.InitStep internal"));
    EXPECT_EQ(shown(QStringLiteral("Main.VP_1_Exit")), QStringLiteral("Main.InitStep_Exit internal"));
    EXPECT_EQ(shown(QStringLiteral("Main.VP_2")), QStringLiteral("Main.Trans1 internal"));

    init->SetStepName(QStringLiteral("Begin"));
    init->SetEntryAction(true);  // flag set, child missing: skipped
    QSignalSpy titled(pou, &CSFCPOU::sendUpdateWorkWinTitle);
    pou->UpdateChildPOUShowNameAndDocTitle(init);
    // Three action flags are set but only two children exist, so there are two signals: first the
    // step's own action, then the exit action.
    ASSERT_EQ(titled.count(), 2);
    EXPECT_EQ(titled.at(0).at(0).toString(), QStringLiteral("Main.VP_1"));
    // The title is the shown name, the kind in brackets and the language. The real name goes along
    // as the first argument, because that is what identifies the window after the rename.
    EXPECT_EQ(titled.at(0).at(1).toString(), QStringLiteral("Main.Begin(ACTION)ST"));
    EXPECT_EQ(titled.at(1).at(1).toString(), QStringLiteral("Main.Begin_Exit(ACTION)LD"));
    // The child is still found as VP_1 after the step became Begin; only the shown name has
    // changed.
    EXPECT_EQ(shown(QStringLiteral("Main.VP_1")), QStringLiteral("Main.Begin internal"));
}

// The father passes box changes on to every child, whether action or transition, and cuts the
// bracketed kind off the name for two of the calls.
TEST_F(Document, BoxNamesReachEveryChild)
{
    auto* a = new CSpyChild;
    a->SetPOUName(QStringLiteral("Main.A"));
    auto* b = new CSpyChild;
    b->SetPOUName(QStringLiteral("Main.B"));
    ASSERT_TRUE(pou->AddPOU(vp::PouType::Action, b));
    ASSERT_TRUE(pou->AddPOU(vp::PouType::Transition, a));
    pou->ChangeBoxName(QStringLiteral("FB1(FB)"), QStringLiteral("FB2"));
    pou->UpdateBox(QStringLiteral("Fun(FUN)"), QStringLiteral("X"), QStringLiteral("e"), 1);
    pou->UpdataBoxToFBVar(QStringLiteral("Inst(FB)"));
    pou->UpdataBoxType(QStringLiteral("FB1"), QStringLiteral("FB"));
    // "FB1(FB)" and "Fun(FUN)" arrive without the bracket, while "Inst(FB)" arrives unchanged. The
    // spy doesn't note UpdataBoxType, so four calls leave three entries.
    const QStringList expected = {QStringLiteral("ChangeBoxName(FB1,FB2)"), QStringLiteral("UpdateBox(Fun,X,e,1)"),
                                  QStringLiteral("UpdataBoxToFBVar(Inst(FB))")};
    EXPECT_EQ(a->calls, expected);
    EXPECT_EQ(b->calls, expected);
}

TEST_F(Document, PaperSizesComeFromTheScreen)
{
    // 96 dpi: millimetres / 25.4 * 96, truncated.
    EXPECT_EQ(pou->GetPageWidth(), 3178);
    // A0 is 841 by 1189 mm: 1189 / 25.4 * 96 = 4493.9, which is cut to 4493. Rounding would give
    // 4494.
    EXPECT_EQ(pou->GetPageHeight(), 4493);
    // The size is recognised in lower case too, and the text is kept as it was given. A4 is 210 mm
    // wide: 210 / 25.4 * 96 = 793.7, cut to 793.
    pou->SetPagesize(QStringLiteral("a4"));
    EXPECT_EQ(pou->GetPaperType(), QStringLiteral("a4"));
    EXPECT_EQ(pou->GetXMLPaperSize(), QStringLiteral("a4"));
    EXPECT_EQ(pou->GetPageWidth(), 793);
    EXPECT_EQ(pou->GetPageHeight(), 1122);
    const QRectF region = pou->GetPOUDetail()->GetPOUDetailWholeRegion();
    // A size that isn't known changes the name alone. The page and the detail region keep the A4
    // values set before.
    pou->SetPagesize(QStringLiteral("Letter"));
    EXPECT_EQ(pou->GetPaperType(), QStringLiteral("Letter"));
    EXPECT_EQ(pou->GetPageWidth(), 793);
    EXPECT_EQ(pou->GetPageHeight(), 1122);
    EXPECT_EQ(pou->GetPOUDetail()->GetPOUDetailWholeRegion(), region);
    // An empty size is ignored altogether, so even the name stays.
    pou->SetPagesize(QString());
    EXPECT_EQ(pou->GetPaperType(), QStringLiteral("Letter"));
    pou->SetPagesize(QStringLiteral("B5"));
    EXPECT_EQ(pou->GetPageWidth(), 687);
    EXPECT_EQ(pou->GetPageHeight(), 971);
    // The page follows the screen, not the printer the start-up finds.
    for (const char* printer : {"300", "1200"}) {
        qputenv("VP_PRINTER_DPI", printer);
        // The printer object is kept between calls, so it has to be released for the new
        // resolution to count. At 300 dpi the A4 width would be 2480 instead of 793.
        CGlobalFunc::ReleasePrinterInstance();
        ASSERT_NE(CGlobalFunc::GetPrinterInstance(), nullptr);
        CGlobalFunc::ApplyScreenDpi();
        pou->SetPagesize(QStringLiteral("A4"));
        EXPECT_EQ(pou->GetPageWidth(), 793) << printer;
        EXPECT_EQ(pou->GetPageHeight(), 1122) << printer;
    }
    // Leaves 96 in the environment and no printer object made with 1200, so that tests run later
    // in this process start from the screen's resolution.
    qputenv("VP_PRINTER_DPI", "96");
    CGlobalFunc::ReleasePrinterInstance();
    pou->SetPagesize(QStringLiteral("B5"));

    // With a scene the page (or the larger chart) is the scene's size.
    QGraphicsScene scene;
    pou->SetSFCScene(&scene);
    EXPECT_TRUE(pou->UpdatePOU());
    // The chart is smaller than the B5 page here, so the page decides the size.
    EXPECT_EQ(scene.sceneRect(), QRectF(0, 0, 687, 971));
    // A new page lays the chart out again, and a selection follows its parts.
    CSFCElement* step = pou->GetElementMap().value(1);
    CSFCElement* transition = pou->GetElementMap().value(2);
    sfctest::selectParts(pou, {step, transition});
    pou->RefreshSelect();
    pou->SetStepLength(16);
    pou->SetPagesize(QStringLiteral("A3"));
    EXPECT_EQ(transition->GetRect().width(), 220);
    // The last part selected is the transition, and its rectangle is the selected one; the
    // multiple selection is the union of both. Both are compared with the rectangles after the new
    // layout, so values kept from before would show.
    EXPECT_EQ(pou->GetSelectedRect(), transition->GetRect());
    EXPECT_EQ(pou->GetMultiSelectedRect(), step->GetRect().united(transition->GetRect()));
    // The scene is a local object and ends with this test, while pou lives on in the fixture, so
    // the link is cut first.
    pou->SetSFCScene(nullptr);
}

TEST_F(Document, ColoursComeFromTheOptions)
{
    // Code 13 is a fixed colour and not an option. Codes without a colour, here 0, 3, 11 and 15,
    // give opaque black instead of an invalid colour.
    const QList<QPair<char, QColor>> codes = {
        {1, COptionsInfo::GetClrVarNameBack()},   {2, COptionsInfo::GetClrElementBground()},
        {4, COptionsInfo::GetClrKeyWord()},       {5, COptionsInfo::GetClrConst()},
        {6, COptionsInfo::GetClrInValid()},       {7, COptionsInfo::GetClrUnDeclareVar()},
        {8, COptionsInfo::GetClrVarNameFont()},   {9, COptionsInfo::GetClrHighLight()},
        {10, COptionsInfo::GetClrEnergyStream()}, {12, COptionsInfo::GetClrManualVar()},
        {13, QColor(0, 192, 192)},                {14, COptionsInfo::GetClrAddressName()},
        {0, QColor(0, 0, 0, 255)},                {3, QColor(0, 0, 0, 255)},
        {11, QColor(0, 0, 0, 255)},               {15, QColor(0, 0, 0, 255)},
    };
    for (const auto& c : codes)
        EXPECT_EQ(pou->GetSFCColor(c.first), c.second) << int(c.first);
    // Changed after the table has been checked: the colour is read from the options at each call,
    // so a change takes effect without telling the POU.
    CGlobalFunc::GetOptionsInfo()->SetColour(vp::options::ClrEnergyStream, QColor(1, 2, 3));
    EXPECT_EQ(pou->GetSFCColor(10), QColor(1, 2, 3));
}

TEST_F(Document, DirectAddressesOfConditionsAndChildrenAreCollected)
{
    auto* trans = qobject_cast<CSFCTransition*>(pou->GetElementMap().value(2));
    trans->SetTransText(QStringLiteral("%IX0.3 AND Start"));
    auto* spy = new CSpyChild;
    spy->SetPOUName(QStringLiteral("Main.Spy"));
    pou->AddPOU(vp::PouType::Action, spy);
    CStation* station = CAppGlobalFunc::GetStation();
    // The station's list is shared by the whole project, so the test counts the increase and
    // doesn't expect an empty list.
    const int before = station->DirectAddressInfos().size();
    pou->CollectDirectVar();
    ASSERT_EQ(station->DirectAddressInfos().size(), before + 1);
    const tagImmediateVar* cell = station->DirectAddressInfos().last();
    // %IX0.3 is bit 3 of byte 0, so the offset counted in bits is 0 * 8 + 3 = 3. The symbol Start
    // in the same condition adds no entry.
    EXPECT_EQ(cell->offset, 3);
    EXPECT_EQ(cell->size, 0);
    // Checked before the second collection, which would reach the child again and add another call
    // to its list.
    EXPECT_EQ(spy->calls, QStringList{QStringLiteral("CollectDirectVar()")});
    // A condition in a child POU is the child's.
    trans->SetTransPOU(true);
    pou->CollectDirectVar();
    EXPECT_EQ(station->DirectAddressInfos().size(), before + 1);
}

TEST_F(Document, UndeclaredNamesOfEditedConditionsAreOffered)
{
    vp::test::ScriptedUiHost ui;
    QStringList offered;
    // Answers each declaration dialog with a refusal and counts it. As nothing gets declared,
    // Speed is still unknown for the last check, where the silence must then come from the POU's
    // type.
    ui.alwaysDialog(QStringLiteral("CDlgAutoVarDeclare"), [&](QDialog*) {
        offered << QStringLiteral("dialog");
        return int(QDialog::Rejected);
    });
    pou->AutoVarDeclear(QStringLiteral("Speed"));
    EXPECT_EQ(offered.size(), 1);
    // Declared already: nothing to offer.
    pou->AutoVarDeclear(QStringLiteral("Start"));
    EXPECT_EQ(offered.size(), 1);
    // An SFC-coded action or transition declares nothing itself.
    CSFCPOU nested;
    nested.SetPOUName(QStringLiteral("Main.Sub"));
    // The type is what matters here: the same name offered a dialog for the program above, but
    // doesn't for an action.
    nested.SetPOUType(vp::PouType::Action);
    nested.AutoVarDeclear(QStringLiteral("Speed"));
    EXPECT_EQ(offered.size(), 1);
}

#include "DocumentTest.moc"
