// The check of an SFC POU with the shipped SFC library loaded: the library
// test, step names and labels, steps, qualifiers and actions, transitions,
// jumps, the temporaries the check makes and the cross references of a
// passed check.
#include "SFCTestSupport.h"

#include <base/Local8.h>
#include <iectextedit/CSTPOU.h>
#include <libstore/CLibContainer.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CStation.h>
#include <projdata/CTask.h>
#include <projdata/Messages.h>
#include <projdata/VarContainers.h>
#include <sharedinfo/CDlgAutoVarDeclare.h>
#include <testsupport/ScriptedUiHost.h>
#include <testsupport/Screenshot.h>

#include <QComboBox>
#include <QPushButton>


namespace {

using sfctest::Chart;

// Gives every case its own library container, installed in the station, and the POU Tank to build
// charts in. Cases that need the ready-made chart use the inherited pou instead.
class Checks : public sfctest::SfcTest {
protected:
    void SetUp() override
    {
        sfctest::SfcTest::SetUp();
        libs = std::make_unique<CLibContainer>();
        CAppGlobalFunc::GetStation()->SetBaseLibContainer(libs.get());
        libs->InitContainer(0, {}, 0);
        // A fatal failure here skips the test body, but TearDown still runs, so TearDown must cope
        // with a half-made fixture.
        ASSERT_TRUE(libs->AddLib({QStringLiteral("Standard.vlk"), CSFCPOU::SFCLibraryFileName()}));
        tank = sfctest::sfcPou(*project, QStringLiteral("Tank"));
        ASSERT_NE(tank, nullptr);
    }
    void TearDown() override
    {
        // The station holds a plain pointer to the container, so it is cleared before libs frees
        // the object. The base class is torn down in between, while the container still exists.
        if (CStation* station = CAppGlobalFunc::GetStation())
            station->SetBaseLibContainer(nullptr);
        sfctest::SfcTest::TearDown();
        libs.reset();
    }

    // "<index> <content>" of every error of the POU.
    static QStringList errors(CPOU* p)
    {
        // The index comes first in the text, so a case can test number and wording together, as
        // with the prefix "2501 " or "2504 ".
        QStringList out;
        for (const CError* e : p->GetErrorList())
            out << QStringLiteral("%1 %2").arg(e->GetErrorIndex()).arg(e->GetErrorContent());
        return out;
    }
    // Counts list entries, not occurrences: an error that contains the part twice still adds one.
    static int count(const QStringList& list, const QString& part)
    {
        int n = 0;
        for (const QString& s : list)
            n += s.contains(part) ? 1 : 0;
        return n;
    }
    // The initial step S0 and a transition before the parts, so that a
    // chart is sound around what a case checks.
    void chart(Chart& c, const QList<QObject*>& parts)
    {
        // The parts follow a transition, so they should begin with a step or a parallel block
        // where alternation matters.
        QList<QObject*> all{c.initStep(QStringLiteral("S0")), c.trans(QStringLiteral("Start"))};
        all += parts;
        c.root(all);
    }

    // An element made for a case alone (no block holds it) leaves the POU.
    static void drop(CSFCPOU* p, CSFCElement* element)
    {
        // RemoveElement takes the element out of the POU and the delete ends its life. The order
        // matters, since the ID is read from the element and the POU must not keep a pointer to a
        // freed one.
        p->RemoveElement(element->GetID());
        delete element;
    }

    // Owned here; the station is only lent the raw pointer between SetUp and TearDown.
    std::unique_ptr<CLibContainer> libs;
    CSFCPOU* tank = nullptr;
};

TEST_F(Checks, WithoutTheLibraryNothingElseIsChecked)
{
    // SetUp has loaded the libraries, so emptying the container is what creates the situation
    // under test.
    libs->Clear();
    Chart c(tank);
    // The chart carries two more faults on purpose, a reserved word as step name and a jump to a
    // target that does not exist. Neither may show up beside the library error.
    chart(c, {c.step(QStringLiteral("IF")), c.jump(QStringLiteral("nowhere"))});
    EXPECT_FALSE(tank->CheckPOUErrors());
    ASSERT_EQ(tank->GetErrorList().size(), 1) << errors(tank).join('\n').toStdString();
    const CError* e = tank->GetErrorList().first();
    EXPECT_EQ(e->GetErrorIndex(), 0);
    EXPECT_TRUE(e->GetErrorContent().startsWith(QStringLiteral("库文件'IEC SFC FUNCTIONS.VLK'未加载 ")))
        << e->GetErrorContent().toStdString();
    // No temporaries means that the check stopped before it reached the stage that makes them.
    EXPECT_TRUE(tank->GetPOUTempVarMap().isEmpty());
}

TEST_F(Checks, TheInitialChartPassesAndMakesItsTemporaries)
{
    // Its transition "Trans1" names nothing yet.
    EXPECT_FALSE(pou->CheckPOUErrors());
    EXPECT_EQ(count(errors(pou), QStringLiteral("需要一个布尔表达式")), 1) << errors(pou).join('\n').toStdString();
    // The errors are heap objects behind plain pointers: qDeleteAll frees them and clear then
    // drops the dangling pointers. Both are needed before the next check, so that its result is
    // read from a fresh list.
    qDeleteAll(pou->GetErrorList());
    pou->GetErrorList().clear();
    // In the ready-made chart the element with ID 1 is the initial step and the one with ID 2 the
    // transition after it. Start is a declared BOOL, so the condition becomes valid.
    qobject_cast<CSFCTransition*>(pou->GetElementMap().value(2))->SetTransText(QStringLiteral("Start"));
    EXPECT_TRUE(pou->CheckPOUErrors()) << errors(pou).join('\n').toStdString();
    const QMap<QString, CBaseDB*>& temps = pou->GetPOUTempVarMap();
    for (const char* name : {"INITSTEP", "VP_MAIN_VP_2", "VP__TIME", "VP_MAIN", "VP_MAIN_PRESTATE", "VP_MAIN_CURSTATE"})
        EXPECT_TRUE(temps.contains(QString::fromLatin1(name))) << name;
    // The step's variable is stored under the upper-case step name. Its member _x starts as TRUE
    // because this is the initial step, which has to be active when the chart begins.
    CBaseDB* init = temps.value(QStringLiteral("INITSTEP"));
    ASSERT_NE(init, nullptr);
    ASSERT_NE(init->GetPin(QStringLiteral("_x")), nullptr);
    EXPECT_EQ(init->GetPin(QStringLiteral("_x"))->GetInitValue(), QStringLiteral("TRUE"));
    // The value variable is built from the POU name and the element ID: Main and ID 2 give
    // VP_MAIN_VP_2.
    auto* t = qobject_cast<CSFCTransition*>(pou->GetElementMap().value(2));
    EXPECT_EQ(t->GetValueVarName(), QStringLiteral("VP_MAIN_VP_2"));
    EXPECT_TRUE(pou->GetInvokeArray().contains(QStringLiteral("SFCActionControlBlock")));

    // A compiled POU is not examined again: its errors are cleared.
    pou->GetErrorList().append(new CError);
    // The error appended above is a marker. The check must return true and empty the list although
    // nothing in the chart has changed.
    pou->SetPOUCompiled(true);
    EXPECT_TRUE(pou->CheckPOUErrors());
    EXPECT_TRUE(pou->GetErrorList().isEmpty());
}

TEST_F(Checks, StepNamesAndLabels)
{
    Chart c(tank);
    // Step1 and STEP1 clash because names are compared without regard to case. The labels " L1"
    // and "L1 " both become L1 once trimmed, and so clash with the step l1.
    chart(c, {c.step(QStringLiteral("Step1")), c.trans(QStringLiteral("Stop")), c.step(QStringLiteral("STEP1")),
              c.trans(QStringLiteral("Stop")), c.step(QStringLiteral("l1")), c.trans(QStringLiteral("Stop")),
              c.diverge(SFCBlockKind::Parallel, {c.lone(c.step(QStringLiteral("A"))), c.lone(c.step(QStringLiteral("B")))},
                        QStringLiteral(" L1")),
              c.trans(QStringLiteral("Stop")),
              c.diverge(SFCBlockKind::Parallel, {c.lone(c.step(QStringLiteral("C"))), c.lone(c.step(QStringLiteral("D")))},
                        QStringLiteral("L1 ")),
              c.trans(QStringLiteral("Stop")), c.jump(QStringLiteral("S0"))});
    EXPECT_FALSE(tank->CheckPOUErrors());
    const QStringList all = errors(tank);
    // A pair of equal step names gives one error, and it names the later step, STEP1. The next
    // count makes sure that Step1 does not get a second one.
    EXPECT_EQ(count(all, QStringLiteral("步元件'STEP1'重名")), 1) << all.join('\n').toStdString();
    EXPECT_EQ(count(all, QStringLiteral("重名")), 1);
    // One message for each of the two labels. They also equal each other, yet the clash with the
    // step name is reported in place of a redefinition.
    EXPECT_EQ(count(all, QStringLiteral("与步名重复")), 2);
    EXPECT_EQ(count(all, QStringLiteral("重定义")), 0);
    // Errors with this index carry -1 as element ID, so they lead to no single element in the
    // chart.
    for (const CError* e : tank->GetErrorList())
        if (e->GetErrorIndex() == 2514)
            EXPECT_EQ(e->GetElementPosition().GetSFCElementID(), -1);
}

TEST_F(Checks, ThreeEqualLabelsGiveThreeRedefinitions)
{
    Chart c(tank);
    QList<QObject*> parts;
    // Each string supplies the names of the two steps in one parallel block: "AB" gives the
    // branches A and B. Different step names keep duplicate-step errors out of the result.
    for (const char* names : {"AB", "CD", "EF"}) {
        parts << c.diverge(SFCBlockKind::Parallel,
                           {c.lone(c.step(QString(QLatin1Char(names[0])))), c.lone(c.step(QString(QLatin1Char(names[1]))))},
                           QStringLiteral("Lab"))
              << c.trans(QStringLiteral("Stop"));
    }
    parts << c.jump(QStringLiteral("S0"));
    chart(c, parts);
    EXPECT_FALSE(tank->CheckPOUErrors());
    // Every block that bears the label is reported, the first one included, so three equal labels
    // give three messages and not two.
    EXPECT_EQ(count(errors(tank), QStringLiteral("并行分支标号'Lab'重定义")), 3) << errors(tank).join('\n').toStdString();
}

TEST_F(Checks, ErrorTextsAreComposedFromAuxiliaryTypeAndContent)
{
    // The content is rewritten when the error is added: auxiliary text, a space, the text for the
    // index, then the old content. With A and C this gives "A " + type text + "C".
    auto* e = new CError;
    e->SetErrorIndex(2501);
    e->SetAuxiliaryInfo(QStringLiteral("A"));
    e->SetErrorContent(QStringLiteral("C"));
    tank->AddSFCError(e);
    EXPECT_EQ(e->GetErrorContent(), QStringLiteral("A ") + CError::GetErrorTypeStringByIndex(2501) + QStringLiteral("C"));
    // A null error is ignored, so the list still holds the one entry from before.
    tank->AddSFCError(nullptr);
    EXPECT_EQ(tank->GetErrorList().size(), 1);
}

TEST_F(Checks, StepNamesAndTimes)
{
    // Tasks whose names differ in case only (as a project file may hold
    // them), and child actions of Tank and of the function block Seq.
    project->task(QStringLiteral("Fill"), 0, 10000, {}).task(QStringLiteral("Fill2"), 0, 10000, {});
    project->task(QStringLiteral("Heat"), 0, 10000, {}).task(QStringLiteral("Heat2"), 0, 10000, {});
    // The four tasks just added end the list as Fill, Fill2, Heat, Heat2. Position size - 3 is
    // therefore Fill2, renamed FILL, and the last is Heat2, renamed HEAT. Renaming afterwards
    // gives pairs that differ in case only.
    QList<CTask*>& tasks = project->station()->Tasks().GetTaskList();
    tasks.at(tasks.size() - 3)->SetName(QStringLiteral("FILL"));
    tasks.last()->SetName(QStringLiteral("HEAT"));
    CSFCPOU* seq = sfctest::sfcPou(*project, QStringLiteral("Seq"));
    ASSERT_NE(seq, nullptr);
    // Tank and Seq both get an action called Heat, so the same step name can be compared in a
    // program, where tasks count too, and in a function block, where they do not.
    ASSERT_TRUE(tank->AddPOU(vp::PouType::Action, QStringLiteral("Tank.Cool"), vp::PouLang::ST));
    ASSERT_TRUE(tank->AddPOU(vp::PouType::Action, QStringLiteral("Tank.Heat"), vp::PouLang::ST));
    ASSERT_TRUE(seq->AddPOU(vp::PouType::Action, QStringLiteral("Seq.Heat"), vp::PouLang::ST));
    // A message that is expected twice is listed twice, because the loop below compares how often
    // each part occurs.
    struct Case {
        const char* pou;
        const char* name;
        QStringList messages;  // a part of each message, in any order
    } cases[] = {
        {"Tank", "Start", {QStringLiteral("步名'Start'与变量名重复")}},
        {"Tank", "Fine", {}},
        {"Tank", "vp_x", {QStringLiteral("步名不是合法的标识符：'vp_x'")}},
        {"Tank", "IF", {QStringLiteral("程序保留字")}},
        {"Tank", "Main", {QStringLiteral("步名'Main'与POU名重复")}},
        {"Tank", "Cool", {QStringLiteral("步名'Cool'与动作POU名重复")}},
        // A task's name gives the step its structure variable like any other.
        {"Tank", "fill", {}},
        // A name without structure variable (a child action's) is compared
        // with every task: one message per task of that name.
        {"Tank", "heat",
         {QStringLiteral("步名'heat'与任务名重复"), QStringLiteral("步名'heat'与任务名重复"),
          QStringLiteral("步名'heat'与动作POU名重复")}},
        // A function block compares its step names with no task and no POU.
        {"Seq", "Heat", {QStringLiteral("步名'Heat'与动作POU名重复")}},
        {"Seq", "Main", {QStringLiteral("步名不是合法的标识符：'Main'")}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.pou) + " " + k.name);
        CSFCPOU* p = sfctest::sfcPou(*project, QString::fromLatin1(k.pou));
        ASSERT_NE(p, nullptr);
        p->GetErrorList().clear();
        Chart c(p);
        CSFCStep* s = c.step(QString::fromUtf8(k.name));
        // The order matters: the temporaries give the step its structure variable, the lookup then
        // binds the name, and the check reads what was bound. Whether a structure variable exists
        // decides if the name is compared with the tasks.
        p->CreateTempForCheck();
        s->LookupOnLineVar(p);
        const bool ok = s->CheckErrors(p);
        const QStringList all = errors(p);
        // The return value must agree with the list: true exactly when no message is expected.
        EXPECT_EQ(ok, k.messages.isEmpty()) << all.join('\n').toStdString();
        EXPECT_EQ(all.size(), k.messages.size()) << all.join('\n').toStdString();
        // For "heat" the task message stands twice in the list, so count must find two entries,
        // one for Heat and one for HEAT. The total size above rules out messages that are not
        // listed.
        for (const QString& part : k.messages)
            EXPECT_EQ(count(all, part), k.messages.count(part)) << part.toStdString() << "\n"
                                                               << all.join('\n').toStdString();
        // The step leaves the POU before the next round, or its name would still be there when the
        // following case is checked in the same POU.
        p->RemoveElement(s->GetID());
        delete s;
        qDeleteAll(p->GetErrorList());
        p->GetErrorList().clear();
    }

    Chart c(tank);
    CSFCStep* s = c.step(QStringLiteral("Timed"));
    // The padding is deliberate. The check writes the trimmed text back into the step, so " T#5s "
    // reads as "T#5s" afterwards.
    s->SetMaxTime(QStringLiteral(" T#5s "));
    s->SetMinTime(QStringLiteral("  T#1s"));
    tank->CreateTempForCheck();
    s->LookupOnLineVar(tank);
    EXPECT_TRUE(s->CheckErrors(tank)) << errors(tank).join('\n').toStdString();
    EXPECT_EQ(s->GetMaxTime(), QStringLiteral("T#5s"));
    EXPECT_EQ(s->GetMinTime(), QStringLiteral("T#1s"));
    // A bare number is no TIME value. The valid minimum time stays in place, so the one error
    // comes from the maximum.
    s->SetMaxTime(QStringLiteral("5"));
    EXPECT_FALSE(s->CheckErrors(tank));
    EXPECT_EQ(count(errors(tank), QStringLiteral("时间限制错误")), 1);
    qDeleteAll(tank->GetErrorList());
    tank->GetErrorList().clear();
    // Now both times are wrong, the maximum still being "5", and yet there is a single message:
    // one error covers the pair.
    s->SetMinTime(QStringLiteral("x"));
    EXPECT_FALSE(s->CheckErrors(tank));
    EXPECT_EQ(errors(tank).size(), 1) << errors(tank).join('\n').toStdString();
    drop(tank, s);
}

TEST_F(Checks, QualifierTexts)
{
    // Letters match in either case and blanks around the parts do not matter. N takes no time
    // constant, while L and D need one, and SL and DS pass with theirs. The messages quote the
    // text as it was written, hence 'd' and not 'D'.
    struct Case {
        const char* text;
        const char* expected;  // the message; empty: none
    } cases[] = {
        {"s", ""},
        {"N T#1s", "无效限定符'N T#1s'"},
        {"N   ", ""},
        {"L", "限定符'L'后需要一个时间常量"},
        {"d xyz", "限定符'd'后需要一个时间常量"},
        {"SL T#1s", ""},
        {"DS    T#2s", ""},
        {"", "无效限定符''"},
        {"Q", "无效限定符'Q'"},
    };
    Chart c(tank);
    CSFCStep* s = c.step(QStringLiteral("Q1"));
    for (const Case& k : cases) {
        // One text per call, so that an error can be traced to its row. The step serves as the
        // place where the error is reported.
        CSFCActionBlock::CheckQualifiers({QString::fromUtf8(k.text)}, tank, s);
        const QStringList all = errors(tank);
        if (*k.expected) {
            ASSERT_EQ(all.size(), 1) << k.text;
            // The end of the message is compared because the prefix and the type text stand before
            // it; the next line tests the start on its own.
            EXPECT_TRUE(all.first().endsWith(QString::fromUtf8(k.expected))) << all.first().toStdString();
            EXPECT_TRUE(all.first().startsWith(QStringLiteral("2501 限定符 "))) << all.first().toStdString();
        } else {
            EXPECT_TRUE(all.isEmpty()) << k.text << all.join('\n').toStdString();
        }
        // Each round expects none or exactly one error, so the list must be empty before the next
        // text.
        qDeleteAll(tank->GetErrorList());
        tank->GetErrorList().clear();
    }
    // Each text alone: S and R on one action pass.
    CSFCActionBlock::CheckQualifiers({QStringLiteral("S"), QStringLiteral("R")}, tank, s);
    EXPECT_TRUE(tank->GetErrorList().isEmpty());
    drop(tank, s);
}

TEST_F(Checks, ActionNames)
{
    // Makes "Fill" a child action of Tank, one of the two kinds of target an action may name; the
    // other is a writable BOOL.
    ASSERT_TRUE(tank->AddPOU(vp::PouType::Action, QStringLiteral("Tank.Fill"), vp::PouLang::ST));
    // A constant can be read but not assigned, which makes RoFlag a BOOL of the right type that
    // still has to be refused.
    project->group(QStringLiteral("GRO"), QStringLiteral("VAR_GLOBAL CONSTANT RoFlag : BOOL; END_VAR"));
    // The index tells the reasons apart: 2502 for a variable of the wrong type, 2509 for one that
    // cannot be written, 2501 for names that are no possible target at all. An output bit such as
    // %QX0.1 passes, while the input bit %IX0.0 is treated like the constant.
    struct Case {
        const char* name;
        int index;  // 0: no error
        const char* expected;
    } cases[] = {
        {"Fill", 0, ""},
        {"Motor", 0, ""},
        {"%QX0.1", 0, ""},
        {"Count", 2502, "变量类型期望为BOOL型"},
        {"RoFlag", 2509, "动作关联的变量为只读属性"},
        {"%IX0.0", 2509, "动作关联的变量为只读属性"},
        {"'text'", 2501, "期待关联BOOL型变量或者动作POU"},
        {"5", 2501, "期待关联BOOL型变量或者动作POU"},
        {"IF", 2501, "程序保留字"},
        {"Nothing", 2501, ""},
    };
    Chart c(tank);
    CSFCStep* s = c.step(QStringLiteral("Act"));
    for (const Case& k : cases) {
        CSFCActionBlock* block = c.action(s, QStringLiteral("N"), QString::fromUtf8(k.name));
        // Checks this block alone, so blocks added to the step in earlier rounds do not add their
        // errors again.
        block->CheckAction(s, tank);
        const QStringList all = errors(tank);
        if (k.index == 0) {
            EXPECT_TRUE(all.isEmpty()) << k.name << all.join('\n').toStdString();
        } else {
            ASSERT_FALSE(all.isEmpty()) << k.name;
            // Only the first error is examined; a name may lead to more than one.
            EXPECT_EQ(tank->GetErrorList().first()->GetErrorIndex(), k.index) << k.name;
            EXPECT_TRUE(all.first().contains(QStringLiteral("动作 ") + QString::fromUtf8(k.name))) << k.name;
            EXPECT_TRUE(all.first().endsWith(QString::fromUtf8(k.expected))) << all.first().toStdString();
        }
        qDeleteAll(tank->GetErrorList());
        tank->GetErrorList().clear();
    }
    drop(tank, s);
}

TEST_F(Checks, TransitionTexts)
{
    // The rows fail for different reasons: a semicolon is not allowed in a condition, IF is
    // reserved, and "Start AND" lacks its right operand. The literal true passes in lower case.
    struct Case {
        const char* text;
        const char* expected;  // one message; empty: passes
    } cases[] = {
        {"a;b", "文本不符合定义"},
        {"IF", "程序保留字"},
        {"true", ""},
        {"Start AND NOT Stop", ""},
        {"Start AND", "需要一个布尔表达式"},
    };
    for (const Case& k : cases) {
        Chart c(tank);
        CSFCTransition* t = c.trans(QString::fromUtf8(k.text));
        // The value variable has to exist before the check, because the condition is checked as
        // the value assigned to it.
        tank->CreateTempVarForSFCTansition(t);
        const bool ok = t->CheckErrors(tank);
        const QStringList all = errors(tank);
        if (*k.expected) {
            EXPECT_FALSE(ok) << k.text;
            ASSERT_EQ(all.size(), 1) << k.text << all.join('\n').toStdString();
            EXPECT_TRUE(all.first().contains(QString::fromUtf8(k.expected))) << all.first().toStdString();
            // The error carries the transition's ID, which lets an editor lead the user to the
            // faulty element.
            EXPECT_EQ(tank->GetErrorList().first()->GetElementPosition().GetSFCElementID(), t->GetID());
        } else {
            EXPECT_TRUE(ok) << k.text << all.join('\n').toStdString();
            EXPECT_TRUE(all.isEmpty()) << k.text << all.join('\n').toStdString();
        }
        qDeleteAll(tank->GetErrorList());
        tank->GetErrorList().clear();
        // The transition goes before the next round, so each text is checked with no other
        // transition of this loop in the POU.
        tank->RemoveElement(t->GetID());
        delete t;
    }
    // A condition POU that is gone.
    Chart c(tank);
    CSFCTransition* t = c.trans(QStringLiteral("Cond"));
    // The flag says that the condition lives in a POU of its own. None was added for "Cond", so
    // the check fails with the message for the condition POU and not with one about the
    // expression.
    t->SetTransPOU(true);
    EXPECT_FALSE(t->CheckErrors(tank));
    EXPECT_EQ(count(errors(tank), QStringLiteral("转换POU内部语法错误")), 1);
    drop(tank, t);
}

TEST_F(Checks, JumpTargets)
{
    Chart c(tank);
    // The jumps are made before the chart so that the table below can refer to them after they
    // have been placed in their branches.
    CSFCJump* blank = c.jump(QStringLiteral("   "));
    // Targets are trimmed and compared ignoring case, so " step3 " finds Step3.
    CSFCJump* padded = c.jump(QStringLiteral(" step3 "));
    CSFCJump* label = c.jump(QStringLiteral("Par"));
    CSFCJump* missing = c.jump(QStringLiteral("Gone"));
    // This jump and the next name the same label, Par, from inside that block. It stands alone in
    // its branch and would lead straight back to the block, so it is refused. The other comes
    // after step B and a transition and is accepted.
    CSFCJump* self = c.jump(QStringLiteral("Par"));
    CSFCJump* ending = c.jump(QStringLiteral("Par"));
    chart(c, {c.step(QStringLiteral("Step3")), c.trans(QStringLiteral("Stop")),
              c.diverge(SFCBlockKind::Parallel,
                        {c.lone(self), c.seq({c.step(QStringLiteral("B")), c.trans(QStringLiteral("Stop")), ending})},
                        QStringLiteral("Par")),
              c.trans(QStringLiteral("Stop")),
              c.diverge(SFCBlockKind::Alternative,
                        {c.seq({c.trans(QStringLiteral("Stop")), blank}), c.seq({c.trans(QStringLiteral("Stop")), padded}),
                         c.seq({c.trans(QStringLiteral("Stop")), label}), c.seq({c.trans(QStringLiteral("Stop")), missing})})});
    struct Case {
        CSFCJump* jump;
        const char* expected;
    } cases[] = {
        {blank, "跳转位置为空"}, {padded, ""}, {label, ""}, {missing, "跳转位置不存在"}, {self, "跳转位置不合理"}, {ending, ""},
    };
    for (const Case& k : cases) {
        // Each jump is checked by itself and not through the whole POU, so the message of one does
        // not mix with those of the others.
        const bool ok = k.jump->CheckErrors(tank);
        const QStringList all = errors(tank);
        if (*k.expected) {
            EXPECT_FALSE(ok) << k.expected;
            ASSERT_EQ(all.size(), 1) << k.expected;
            // The expected prefix uses GetTarget after the check, so it matches the text the jump
            // holds by then.
            EXPECT_TRUE(all.first().startsWith(QStringLiteral("2504 跳转 ") + k.jump->GetTarget()))
                << all.first().toStdString();
            EXPECT_TRUE(all.first().endsWith(QString::fromUtf8(k.expected))) << all.first().toStdString();
        } else {
            EXPECT_TRUE(ok) << k.jump->GetTarget().toStdString() << all.join('\n').toStdString();
        }
        qDeleteAll(tank->GetErrorList());
        tank->GetErrorList().clear();
    }
}

TEST_F(Checks, TemporariesOfActionsTransitionsAndSteps)
{
    ASSERT_TRUE(pou->AddPOU(vp::PouType::Action, QStringLiteral("Main.Fill"), vp::PouLang::ST));
    // ID 1 is the initial step of the ready-made chart; the actions hang on it so that no further
    // step is needed.
    auto* init = qobject_cast<CSFCStep*>(pou->GetElementMap().value(1));
    Chart c(pou);
    // The pairs Fill and fill, Motor and MOTOR differ in case and qualifier only. Each pair must
    // share one control instance, since both blocks act on the same target.
    c.action(init, QStringLiteral("N"), QStringLiteral("Fill"));
    c.action(init, QStringLiteral("S"), QStringLiteral("fill"));
    c.action(init, QStringLiteral("N"), QStringLiteral("Motor"));
    c.action(init, QStringLiteral("R"), QStringLiteral("MOTOR"));
    // Neither a child action nor a BOOL: an INT variable, a name declared
    // nowhere.
    c.action(init, QStringLiteral("N"), QStringLiteral("Count"));
    c.action(init, QStringLiteral("N"), QStringLiteral("Nowhere"));
    pou->CreateTempForCheck();
    // Held by reference, so that the entry made further down for VP_7 can be seen through it as
    // well.
    const QMap<QString, CBaseDB*>& temps = pou->GetPOUTempVarMap();
    // An action POU gets its instance by name, here FILL in upper case, whereas a Boolean action
    // is numbered by its place in the constant list.
    EXPECT_TRUE(temps.contains(QStringLiteral("VP_MAIN_ACTIONCONTROL_FILL")));
    // The child POU is listed once as invoked although two blocks call it.
    EXPECT_EQ(pou->GetInvokeArray().count(QStringLiteral("Main.Fill")), 1) << pou->GetInvokeArray().join(',').toStdString();
    // A Boolean action: one constant entry, its instance by index.
    EXPECT_EQ(*pou->GetConstActionArray(), QStringList{QStringLiteral("Motor")});
    // Motor is entry 0 of the constant list, hence the suffix _0. MOTOR added no entry, which is
    // why the suffix _1 must be absent below.
    EXPECT_TRUE(temps.contains(QStringLiteral("VP_MAIN_ACTIONCONTROL_0")));
    // The other two get no instance, by name or by index.
    for (const char* none : {"VP_MAIN_ACTIONCONTROL_COUNT", "VP_MAIN_ACTIONCONTROL_NOWHERE", "VP_MAIN_ACTIONCONTROL_1"})
        EXPECT_FALSE(temps.contains(QString::fromLatin1(none))) << none;

    // The transition POU's return value is the transition's value.
    pou->CreateTempVarForTransReturnValue(QStringLiteral("MAIN.VP_7"));
    // The dot of the qualified name turns into an underscore and VP_ goes in front: MAIN.VP_7
    // becomes VP_MAIN_VP_7.
    EXPECT_TRUE(temps.contains(QStringLiteral("VP_MAIN_VP_7")));

    // A step whose name cannot name a structure gets none, nor do its
    // blocks get instances; it is still bound.
    Chart d(tank);
    // Start is already a variable of Tank, so the step cannot have a structure variable of that
    // name.
    CSFCStep* bad = d.step(QStringLiteral("Start"));
    d.action(bad, QStringLiteral("N"), QStringLiteral("Motor"));
    tank->CreateTempForCheck();
    EXPECT_FALSE(tank->GetPOUTempVarMap().contains(QStringLiteral("START")));
    // Motor would be a valid Boolean action. The missing instance shows that the blocks are passed
    // over because of their step, not because of their own name.
    EXPECT_FALSE(tank->GetPOUTempVarMap().contains(QStringLiteral("VP_TANK_ACTIONCONTROL_0")));
    // The name is bound to the existing variable Start, so the step's text is classed as a
    // variable.
    EXPECT_EQ(bad->GetTextInfo()->GetTextType(), TextType::Variable);
    drop(tank, bad);
}

// A step variable is filled from the step structure type after its own
// properties are set: the initial values the type declares for its members
// stay (the initial step's _x is TRUE on top of them), and it lies in the
// temporaries' area.
TEST_F(Checks, StepVariablesKeepTheInitialValuesTheirTypeDeclares)
{
    // The member t gets a default that is easy to recognise. If the pins were built without the
    // type's own values, T#5ms would be lost.
    project->type(QStringLiteral("TYPE SFCStepStructType : STRUCT x : BOOL; _x : BOOL; t : TIME := T#5ms; _t : TIME; "
                                 "END_STRUCT END_TYPE"));
    ASSERT_TRUE(project->ok()) << project->errors().join('\n').toStdString();
    Chart c(tank);
    chart(c, {c.step(QStringLiteral("Fill")), c.trans(QStringLiteral("Stop")), c.jump(QStringLiteral("S0"))});
    tank->CreateTempForCheck();
    const QMap<QString, CBaseDB*>& temps = tank->GetPOUTempVarMap();
    // S0 is the initial step and FILL an ordinary one; the default of t must reach both.
    for (const char* name : {"S0", "FILL"}) {
        SCOPED_TRACE(name);
        CBaseDB* step = temps.value(QString::fromLatin1(name));
        ASSERT_NE(step, nullptr);
        ASSERT_NE(step->GetPin(QStringLiteral("t")), nullptr);
        EXPECT_EQ(step->GetPin(QStringLiteral("t"))->GetInitValue(), QStringLiteral("T#5ms"));
        EXPECT_EQ(step->GetRefID(), vp::Area::Temp);
    }
    // The start value of _x separates the two: TRUE for the initial step, anything else for the
    // other, or both steps would be active at the start.
    EXPECT_EQ(temps.value(QStringLiteral("S0"))->GetPin(QStringLiteral("_x"))->GetInitValue(), QStringLiteral("TRUE"));
    EXPECT_NE(temps.value(QStringLiteral("FILL"))->GetPin(QStringLiteral("_x"))->GetInitValue(), QStringLiteral("TRUE"));
}

TEST_F(Checks, ChildErrorsFailTheCheckAndPassesRecordCrossReferences)
{
    // SFCPAUSE is declared but not used in the condition, so a record of it can come only from the
    // handling of the control flags.
    project->pou(QStringLiteral("PROGRAM Cross VAR Start : BOOL; Motor : BOOL; SFCPAUSE : BOOL; END_VAR"), QString(),
                 vp::PouLang::SFC);
    CSFCPOU* cross = sfctest::sfcPou(*project, QStringLiteral("Cross"));
    ASSERT_NE(cross, nullptr);
    // Builds the default chart, whose transition has ID 2; the next line depends on that.
    cross->InitializePOU();
    auto* t = qobject_cast<CSFCTransition*>(cross->GetElementMap().value(2));
    t->SetTransText(QStringLiteral("Start AND Motor"));
    ASSERT_TRUE(cross->CheckPOUErrors()) << errors(cross).join('\n').toStdString();
    // Reads the project's table again at every call, so it can be used before and after the
    // failing check. The key is the POU name in upper case, and a missing entry counts as no
    // records.
    auto recorded = [] {
        QStringList names;
        QMap<QString, QList<CCrossRecord*>*>& byPou = CAppGlobalFunc::GetStation()->GetCrossTable().ByPOU();
        if (QList<CCrossRecord*>* list = byPou.value(QStringLiteral("CROSS"), nullptr))
            for (CCrossRecord* r : *list)
                names << r->GetVarName();
        return names;
    };
    // The names in the condition come first, in the order they are read, then the control flag.
    // Each record is the POU name, a dot and the variable in upper case.
    const QStringList names = recorded();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Cross.START"), QStringLiteral("Cross.MOTOR"),
                                  QStringLiteral("Cross.SFCPAUSE")}));
    EXPECT_TRUE(names.contains(QStringLiteral("Cross.SFCPAUSE"))) << names.join(',').toStdString();

    // A child with an error.
    ASSERT_TRUE(cross->AddPOU(vp::PouType::Action, QStringLiteral("Cross.Bad"), vp::PouLang::ST));
    CPOU* bad = nullptr;
    // The child is looked up by its full name, including the parent, and comes back through the
    // second argument.
    ASSERT_TRUE(cross->GetActionPOU(QStringLiteral("Cross.Bad"), bad));
    // An assignment without a right side is a syntax error whatever x may be.
    qobject_cast<CSTPOU*>(bad)->setSTCode(QStringLiteral("x := ;"));
    // With the compiled flag set the check would return true at once and never look at the child.
    cross->SetPOUCompiled(false);
    EXPECT_FALSE(cross->CheckPOUErrors());
    // A failed check leaves no local records and also removes those that the earlier pass had put
    // into the project's table.
    EXPECT_TRUE(cross->GetLocalCrossRecords().isEmpty());
    EXPECT_TRUE(recorded().isEmpty()) << recorded().join(',').toStdString();
}

// In declare mode the scan of a condition offers every identifier that does
// not follow "." for declaration (the dialog answered through the UI seam);
// the ordinary scan then records the names with their member chains.
TEST_F(Checks, TheScanOfAConditionDeclaresAndRecordsItsNames)
{
    // Drive is the type chosen for Motor in the dialog below. Fresh starts without variables, so
    // every free identifier in its condition has to be offered.
    project->type(QStringLiteral("TYPE Drive : STRUCT Run : BOOL; Speed : INT; END_STRUCT END_TYPE"))
        .pou(QStringLiteral("PROGRAM Fresh VAR END_VAR"), QString(), vp::PouLang::SFC);
    ASSERT_TRUE(project->ok()) << project->errors().join(QLatin1Char('\n')).toStdString();
    CSFCPOU* fresh = sfctest::sfcPou(*project, QStringLiteral("Fresh"));
    ASSERT_NE(fresh, nullptr);
    fresh->InitializePOU();
    auto* t = qobject_cast<CSFCTransition*>(fresh->GetElementMap().value(2));
    ASSERT_NE(t, nullptr);
    t->SetTransText(QStringLiteral("Motor.Run AND Start"));

    QStringList offered;
    {
        vp::test::ScriptedUiHost ui;
        // Answers each dialog. The count of names taken so far tells which one is open: it is 1
        // while Motor is being declared and 2 for Start.
        auto accept = [&](QDialog* d) {
            auto* dlg = static_cast<CDlgAutoVarDeclare*>(d);
            offered << dlg->name();
            // Motor becomes a structure whose member the condition reads.
            if (offered.size() == 1)
                dlg->typeBox()->setCurrentText(QStringLiteral("Drive"));
            if (offered.size() == 1)
                EXPECT_FALSE(vp::test::saveScreenshot(d, QStringLiteral("sfc_scan_CDlgAutoVarDeclare")).isEmpty());
            dlg->okButton()->click();
            return int(QDialog::Accepted);
        };
        // One expectation is queued for each name, Motor and Start; a third dialog would be
        // unexpected.
        ui.expectDialog(QStringLiteral("CDlgAutoVarDeclare"), accept);
        ui.expectDialog(QStringLiteral("CDlgAutoVarDeclare"), accept);
        t->ScanTextVars(fresh, true);
        // Zero pending answers means that both dialogs did open.
        EXPECT_EQ(ui.pending(), 0);
    }
    // "Run" follows "." and is never offered.
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Motor"), QStringLiteral("Start")}));
    CGlobalVarContainer* own =
        CAppGlobalFunc::GetStation()->GetDBContainer().LookupPRGVarContainer(QStringLiteral("Fresh"));
    ASSERT_NE(own, nullptr);
    for (const char* name : {"Motor", "Start"}) {
        CBaseDB* var = nullptr;
        // The container is keyed by upper-case names, so the lookup has to convert them.
        EXPECT_TRUE(own->LookUp(QString::fromLatin1(name).toUpper(), var)) << name;
    }
    // Declared now: a second declare scan offers nothing (the host fails
    // the test on any prompt it did not expect).
    {
        vp::test::ScriptedUiHost ui;
        t->ScanTextVars(fresh, true);
    }

    // The second argument switches declare mode off, so this scan fills the cross reference table
    // and asks nothing.
    t->ScanTextVars(fresh, false);
    QStringList recorded;
    if (QList<CCrossRecord*>* list =
            CAppGlobalFunc::GetStation()->GetCrossTable().ByPOU().value(QStringLiteral("FRESH"), nullptr))
        for (const CCrossRecord* r : *list)
            recorded << r->GetVarName();
    // Motor.Run is recognised with its member chain and recorded under the
    // variable that holds the member; both are program variables.
    EXPECT_EQ(recorded, (QStringList{QStringLiteral("Fresh.MOTOR"), QStringLiteral("Fresh.START")}))
        << recorded.join(',').toStdString();
}

// A name a user may declare: an identifier that names no library POU, POU,
// global or program variable, group, task, data type or enumeration
// constant (POU, group and task names ignoring case).
TEST_F(Checks, ValidAndUndefinedNames)
{
    // Adds one name of each kind that the POUs at hand do not supply: a structure, an enumeration
    // with its constants, a global variable in a named group, and a task.
    project->type(QStringLiteral("TYPE Point : STRUCT x : INT; y : INT; END_STRUCT END_TYPE"))
        .type(QStringLiteral("TYPE Colour : (Red, Green := 5, Blue); END_TYPE"))
        .group(QStringLiteral("Plant"), QStringLiteral("VAR_GLOBAL Level : INT; END_VAR"))
        .task(QStringLiteral("Fast"), 0, 10000, {QStringLiteral("Main")});
    ASSERT_TRUE(project->ok()) << project->errors().join(QLatin1Char('\n')).toStdString();
    // Pump and pump_2 are free. The others fail by form, such as a leading digit or a blank, as a
    // reserved word, or because the name is taken. TANK, seq, plant and FAST differ in case from
    // what they collide with.
    struct Row {
        const char* text;
        bool free;
    } rows[] = {
        {"Pump", true},        {"pump_2", true},      {"", false},          {"2Pump", false},
        {"Pump Valve", false}, {"IF", false},         {"INT", false},       {"TANK", false},
        {"seq", false},        {"TON", false},        {"Level", false},     {"Start", false},
        {"plant", false},      {"FAST", false},       {"Point", false},     {"Colour", false},
        {"Green", false},      {"SFCActionControlBlock", false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(tank->IsValidAndUndefinedVar(r.text), r.free) << r.text;
    // A null pointer is answered with false and must not be read.
    EXPECT_FALSE(tank->IsValidAndUndefinedVar(nullptr));
    // Identifiers are ASCII: a name in Chinese characters is none.
    EXPECT_FALSE(tank->IsValidAndUndefinedVar(vp::local8::encode(QStringLiteral("泵")).constData()));
}

// The chart's control flags are recorded after the conditions: a program's
// as its program variables in the order SFCINIT, SFCPAUSE, SFCRESET, a
// block's as locals in the order SFCINIT, SFCRESET, SFCPAUSE, whatever the
// order of their declaration.
TEST_F(Checks, ControlFlagsAreRecordedInTheirOrder)
{
    // Neither POU declares its flags in the expected order, so a list that merely followed the
    // declarations would fail for both.
    project->pou(QStringLiteral("PROGRAM Order VAR SFCRESET : BOOL; SFCPAUSE : BOOL; SFCINIT : BOOL; END_VAR"),
                 QString(), vp::PouLang::SFC)
        .pou(QStringLiteral("FUNCTION_BLOCK OrderFb VAR SFCPAUSE : BOOL; SFCRESET : BOOL; SFCINIT : BOOL; END_VAR"),
             QString(), vp::PouLang::SFC);
    ASSERT_TRUE(project->ok()) << project->errors().join(QLatin1Char('\n')).toStdString();
    struct Row {
        const char* pou;
        QStringList names;
    } rows[] = {
        {"Order", {QStringLiteral("Order.SFCINIT"), QStringLiteral("Order.SFCPAUSE"), QStringLiteral("Order.SFCRESET")}},
        {"OrderFb", {QStringLiteral("SFCINIT"), QStringLiteral("SFCRESET"), QStringLiteral("SFCPAUSE")}},
    };
    for (const Row& r : rows) {
        CSFCPOU* p = sfctest::sfcPou(*project, QString::fromLatin1(r.pou));
        ASSERT_NE(p, nullptr) << r.pou;
        p->InitializePOU();
        // The constant TRUE names no variable, so the records hold the control flags and nothing
        // from the condition.
        qobject_cast<CSFCTransition*>(p->GetElementMap().value(2))->SetTransText(QStringLiteral("TRUE"));
        ASSERT_TRUE(p->CheckPOUErrors()) << r.pou << errors(p).join('\n').toStdString();
        // A pass hands the block's local records to the project as well.
        EXPECT_TRUE(p->GetLocalCrossRecords().isEmpty()) << r.pou;
        QStringList names;
        auto& byPou = CAppGlobalFunc::GetStation()->GetCrossTable().ByPOU();
        // The table has a program and a function block under the same kind of key, the upper-case
        // name: OrderFb is found as ORDERFB.
        if (QList<CCrossRecord*>* list = byPou.value(QString::fromLatin1(r.pou).toUpper(), nullptr))
            for (CCrossRecord* record : *list)
                names << record->GetVarName();
        // The lists are compared in order. A program's names carry the prefix "Order.", while a
        // block's locals stand bare.
        EXPECT_EQ(names, r.names) << r.pou << ": " << names.join(',').toStdString();
    }
}

TEST_F(Checks, AnInstancesInOutNamesNoActionConditionOrTime)
{
    // Outside the instance's call its in-out is a slot no call may have
    // filled: neither an action's variable, a condition nor a step time.
    project->pou(QStringLiteral("FUNCTION_BLOCK HoldsIO VAR_IN_OUT PT : BOOL; LIMIT : TIME; END_VAR "
                                "VAR_OUTPUT Q : BOOL; END_VAR"),
                 QString(), vp::PouLang::ST);
    // A global instance is visible from Tank, so its members can be named there without a call of
    // the block.
    project->group(QStringLiteral("GIO"), QStringLiteral("VAR_GLOBAL HIO : HoldsIO; END_VAR"));
    Chart c(tank);
    CSFCStep* s = c.step(QStringLiteral("Act"));
    // PT and Q are both BOOL members of one instance. They differ only in being in-out and output,
    // so the type cannot be the reason for refusing PT.
    const struct {
        const char* name;
        int index;  // 0: no error
    } actions[] = {{"HIO.PT", 2501}, {"HIO.Q", 0}};
    for (const auto& k : actions) {
        CSFCActionBlock* block = c.action(s, QStringLiteral("N"), QString::fromLatin1(k.name));
        block->CheckAction(s, tank);
        const QStringList all = errors(tank);
        if (k.index == 0) {
            EXPECT_TRUE(all.isEmpty()) << k.name << all.join('\n').toStdString();
        } else {
            ASSERT_EQ(all.size(), 1) << k.name << all.join('\n').toStdString();
            EXPECT_EQ(tank->GetErrorList().first()->GetErrorIndex(), k.index);
            // The message quotes the whole member path, here HIO.PT.
            EXPECT_TRUE(all.first().endsWith(QStringLiteral("无效数据'%1'").arg(k.name)))
                << all.first().toStdString();
        }
        qDeleteAll(tank->GetErrorList());
        tank->GetErrorList().clear();
    }
    drop(tank, s);

    // A condition goes through the statement check, which refuses it too.
    CSFCTransition* t = c.trans(QStringLiteral("HIO.PT"));
    // As for any condition, the value variable must be there before the check.
    tank->CreateTempVarForSFCTansition(t);
    EXPECT_FALSE(t->CheckErrors(tank));
    // The in-out gives the same message as an incomplete expression does, although PT is a BOOL.
    EXPECT_EQ(count(errors(tank), QStringLiteral("需要一个布尔表达式")), 1)
        << errors(tank).join('\n').toStdString();
    qDeleteAll(tank->GetErrorList());
    tank->GetErrorList().clear();
    drop(tank, t);

    CSFCStep* timed = c.step(QStringLiteral("Timed"));
    // LIMIT is declared as TIME, so its type would suit a step time; what rules it out is that it
    // is an in-out.
    timed->SetMaxTime(QStringLiteral("HIO.LIMIT"));
    // Temporaries and lookup come first, as in the other step checks, so that the step's name is
    // bound and the time is the one thing left to fail.
    tank->CreateTempForCheck();
    timed->LookupOnLineVar(tank);
    EXPECT_FALSE(timed->CheckErrors(tank));
    EXPECT_EQ(count(errors(tank), QStringLiteral("时间限制错误")), 1)
        << errors(tank).join('\n').toStdString();
    qDeleteAll(tank->GetErrorList());
    tank->GetErrorList().clear();
    drop(tank, timed);
}

}  // namespace
