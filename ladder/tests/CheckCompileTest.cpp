// Checks with their positioned records, and the code trees of rungs as
// the code generator's dump text.

#include "LDBoxTestSupport.h"

#include <ladder/LDHelpers.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>
#include <projdata/CBaseDB.h>
#include <projdata/CTrgCfgInfo.h>
#include <iec/ElementTextInfo.h>
#include <projdata/Messages.h>
#include <testsupport/FakeContainers.h>
#include <xcg/XcgApi.h>

#include <gtest/gtest.h>

#include <iterator>

namespace {

struct Rungs : ::testing::Test {
    std::unique_ptr<vp::test::ProjectBuilder> project = ldtest::buildProject();
    CLDPOU* pou = nullptr;
    void SetUp() override
    {
        ASSERT_TRUE(project->ok()) << project->errors().join('\n').toStdString();
        vp::xcg::Arena::reset();
        vp::NewXcgSymbolGeneration();
        pou = ldtest::ldPou(*project, QStringLiteral("Main"));
        ASSERT_NE(pou, nullptr);
    }
    void TearDown() override
    {
        for (CPOU* p : project->station()->POUs().InOrder())
            p->ClearXcgSymbolMaps();
        vp::xcg::Arena::reset();
    }
    // A fresh project for the next row of a table (symbols and tree memory anew).
    void renew()
    {
        project.reset();
        vp::xcg::Arena::reset();
        project = ldtest::buildProject();
        vp::NewXcgSymbolGeneration();
        pou = ldtest::ldPou(*project, QStringLiteral("Main"));
    }
    void body(const QStringList& lines)
    {
        QString error;
        ASSERT_TRUE(ldtest::buildBody(pou, lines, &error)) << error.toStdString();
    }
    QStringList records() { return ldtest::recordTexts(pou); }
    // The statements between PouBegin and PouEnd of a clean compile.
    QString compiled()
    {
        QString problems;
        const QString dump = ldtest::compileDump(pou, &problems);
        EXPECT_TRUE(problems.isEmpty()) << problems.toStdString();
        return dump;
    }
};

TEST_F(Rungs, ChecksReportPositionedRecords)
{
    struct Row {
        QStringList body;
        QString record;
    };
    const QList<Row> rows = {
        {{"N => Y"}, "2502 0001节 类型错误：只有'BIT'和'BOOL'类型数据可以作为输入"},
        {{"??? => Y"}, "2501 0001节 标识符错误："},
        {{"A => Y", "B => JMP:nowhere", "C => JMP:nowhere2"}, "2504 0003节 语义错误：跳转位置不存在"},
    };
    for (const Row& row : rows) {
        project.reset();
        project = ldtest::buildProject();
        pou = ldtest::ldPou(*project, QStringLiteral("Main"));
        body(row.body);
        EXPECT_FALSE(pou->CheckPOUErrors()) << row.body.join(" / ").toStdString();
        const QStringList got = records();
        bool found = false;
        for (const QString& r : got)
            found = found || r.startsWith(row.record);
        EXPECT_TRUE(found) << row.record.toStdString() << "\n" << got.join('\n').toStdString();
    }
}

// A new jump shows "???": it passes its own check, and the POU's check
// reports that no network carries that label until one does.
TEST_F(Rungs, ANewJumpNamesNoNetworkUntilOneCarriesItsLabel)
{
    body({"A => Y", "B => Z"});
    CLDElement* z = ldtest::findElement(pou, LDOutput, QStringLiteral("Z"));
    ASSERT_NE(z, nullptr);
    pou->ClearChosenData(false);
    pou->Selection() = {z->GetID()};
    pou->SetCurrentElement(z);
    pou->SetChosenPart(1);
    ASSERT_TRUE(pou->AddLDJump());
    ASSERT_NE(ldtest::findElement(pou, LDJump, QStringLiteral("???")), nullptr);
    EXPECT_FALSE(pou->CheckPOUErrors());
    EXPECT_EQ(records(), (QStringList{QStringLiteral("2504 0002节 ") + CError::GetErrorTypeStringByIndex(2504) +
                                      QStringLiteral("跳转位置不存在")}));
    auto* first = qobject_cast<CLDNetwork*>(pou->GetElement(pou->Root()->GetChildID(0)));
    ASSERT_NE(first, nullptr);
    first->SetLabel(QStringLiteral("???"));
    EXPECT_TRUE(pou->CheckPOUErrors()) << records().join('\n').toStdString();
}

TEST_F(Rungs, CoilsOnReadOnlyDataAndImmediateCoilsWithoutChannel)
{
    project->pou(QStringLiteral("PROGRAM Consts VAR A : BOOL; Y : BOOL; END_VAR VAR CONSTANT RK : BOOL := TRUE; END_VAR"),
                 QString(), vp::PouLang::LD);
    ASSERT_TRUE(project->ok()) << project->errors().join('\n').toStdString();
    pou = ldtest::ldPou(*project, QStringLiteral("Consts"));
    ASSERT_NE(pou, nullptr);
    body({"A => RK"});
    EXPECT_FALSE(pou->CheckPOUErrors());
    EXPECT_EQ(records(), (QStringList{QStringLiteral("2509 0001节 ") + CError::GetErrorTypeStringByIndex(2509) +
                                      QStringLiteral("只读数据'RK'不能被赋值")}));

    // An immediate coil needs an output channel of the CPU: none without a
    // hardware container, none outside its table.
    struct Row {
        QString rung;
        bool withHardware;
        bool clean;
    };
    const QList<Row> rows = {
        {QStringLiteral("A => I:%QX0.3"), false, false},
        {QStringLiteral("A => I:%QX0.3"), true, true},
        {QStringLiteral("A => I:%QX0.4"), true, false},
        {QStringLiteral("A => I:Y"), true, false},
        {QStringLiteral("A => %QX0.4"), false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rung.toStdString());
        pou = ldtest::renewProject(project);
        vp::test::FakeDpContainer hardware;
        hardware.qChannels.insert(QStringLiteral("%qx0.3"), 3);
        project->station()->SetBaseDpContainer(row.withHardware ? &hardware : nullptr);
        body({row.rung});
        EXPECT_EQ(pou->CheckPOUErrors(), row.clean);
        if (row.clean) {
            EXPECT_TRUE(records().isEmpty()) << records().join('\n').toStdString();
        } else {
            EXPECT_EQ(records(), (QStringList{QStringLiteral("2502 不存在此通道")}));
        }
        if (row.clean && row.withHardware) {
            CLDOutput* coil = nullptr;
            for (CLDElement* e : pou->Elements())
                if (!coil)
                    coil = qobject_cast<CLDOutput*>(e);
            ASSERT_NE(coil, nullptr);
            EXPECT_EQ(coil->GetChannel(), 3);
        }
        project->station()->SetBaseDpContainer(nullptr);
    }
}

TEST_F(Rungs, NamesOfBlocksFunctionsAndOperatorsAreRefusedWhereDeclared)
{
    // An input named like the function Fn, an output like the operator
    // SHL, a POU named like the conversion BOOL_TO_INT: each at its place.
    project->pou(QStringLiteral("FUNCTION_BLOCK BOOL_TO_INT VAR_INPUT fn : BOOL; END_VAR VAR_OUTPUT Q : BOOL; "
                                "shl : BOOL; END_VAR"),
                 QString(), vp::PouLang::LD);
    ASSERT_TRUE(project->ok()) << project->errors().join('\n').toStdString();
    pou = ldtest::ldPou(*project, QStringLiteral("BOOL_TO_INT"));
    ASSERT_NE(pou, nullptr);
    body({"fn => Q"});
    EXPECT_FALSE(pou->CheckPOUErrors());
    EXPECT_EQ(records(), (QStringList{QStringLiteral("2501 POU名“BOOL_TO_INT”已被使用！"),
                                      QStringLiteral("2501 变量名“fn”已被使用！"),
                                      QStringLiteral("2501 变量名“shl”已被使用！")}));
    const QList<CError*>& errors = pou->GetErrorList();
    ASSERT_EQ(errors.size(), 3);
    EXPECT_EQ(int(errors.at(0)->GetElementPosition().GetModuleType()), int(vp::ModuleType::LDElement));
    EXPECT_EQ(errors.at(2)->GetElementPosition().GetModuleType(), vp::ModuleType::LocalVar);
    EXPECT_EQ(errors.at(2)->GetElementPosition().GetSubName(), QStringLiteral("shl"));
    EXPECT_EQ(errors.at(2)->GetElementPosition().GetValue1(), 2);  // second row of the outputs
}

TEST_F(Rungs, DuplicateLabelsAndCaseOfJumps)
{
    body({"START: A => Y", "Start: B => Z", "C => JMP:start"});
    EXPECT_FALSE(pou->CheckPOUErrors());
    const QStringList got = records();
    ASSERT_EQ(got.size(), 1) << got.join('\n').toStdString();
    EXPECT_EQ(got.first(), QStringLiteral("2514 0002节 语义错误：标号'Start'重复定义"));
}

// The temporary an assignment element carries its operand in: an
// enumeration value as INT, a BIT or ZO operand (the literal 1) as BOOL, any other
// elementary operand as its own type.
TEST_F(Rungs, AnAssignmentElementsTemporaryTakesTheTypeOfItsOperand)
{
    project->type(QStringLiteral("TYPE Col : (R, G); END_TYPE"))
        .pou(QStringLiteral("PROGRAM Tmp VAR C : Col; BT : BIT; X : INT; B : BOOL; W : WORD; END_VAR"),
             QString(), vp::PouLang::LD);
    ASSERT_TRUE(project->ok()) << project->errors().join('\n').toStdString();
    pou = ldtest::ldPou(*project, QStringLiteral("Tmp"));
    ASSERT_NE(pou, nullptr);
    struct Row {
        const char* operand;
        const char* target;
        const char* type;
    };
    const Row rows[] = {{"C", "X", "INT"}, {"BT", "B", "BOOL"}, {"1", "B", "BOOL"}, {"W", "W", "WORD"}};
    QStringList lines;
    for (const Row& r : rows)
        lines << QStringLiteral("B => MOV(%1 -> %2)").arg(QLatin1String(r.operand), QLatin1String(r.target));
    body(lines);
    EXPECT_TRUE(pou->CheckPOUErrors()) << records().join('\n').toStdString();
    for (int i = 0; i < int(std::size(rows)); ++i) {
        SCOPED_TRACE(rows[i].operand);
        CLDBracket* assign = nullptr;
        for (CLDElement* e : pou->Elements())
            if (auto* b = qobject_cast<CLDBracket*>(e); b && !b->IsDetached() && b->GetNetworkID() ==
                                                                                      pou->Root()->GetChildID(i))
                assign = b;
        ASSERT_NE(assign, nullptr);
        CBaseDB* var = nullptr;
        ASSERT_TRUE(pou->LookupTempVarOfBox(MakeTempVarName(pou->GetPOUName(), assign->GetID()), var));
        EXPECT_EQ(var->GetType(), QLatin1String(rows[i].type));
    }
}

TEST_F(Rungs, RungsCompileToTheirTrees)
{
    struct Row {
        QStringList body;
        const char* dump;
    };
    const QList<Row> rows = {
        {{"A B => Y"}, "Assign/8(GlobalAddr/7 @MAIN.Y LogicAnd/8(SymbolValue/8 @MAIN.A SymbolValue/8 @MAIN.B))"},
        {{"(A | B) => Y"}, "Assign/8(GlobalAddr/7 @MAIN.Y LogicOr/8(SymbolValue/8 @MAIN.A SymbolValue/8 @MAIN.B))"},
        {{"/A => Y"}, "Assign/8(GlobalAddr/7 @MAIN.Y LogicNot/8(SymbolValue/8 @MAIN.A))"},
        {{"A => S:Y"}, "If/0(SymbolValue/8 @MAIN.A)\n  Assign/8(GlobalAddr/7 @MAIN.Y Const/8 1)"},
        {{"A => R:Y"}, "If/0(SymbolValue/8 @MAIN.A)\n  Assign/8(GlobalAddr/7 @MAIN.Y Const/8 0)"},
        // Each output has its statement on its own copy of the power.
        {{"A => Y, Z"},
         "Assign/8(GlobalAddr/7 @MAIN.Y SymbolValue/8 @MAIN.A)\nAssign/8(GlobalAddr/7 @MAIN.Z SymbolValue/8 @MAIN.A)"},
        {{"A => JMP:end", "B => Y", "END: C => Z"},
         "If/0(SymbolValue/8 @MAIN.A)\n  Jump/0 L1\nAssign/8(GlobalAddr/7 @MAIN.Y SymbolValue/8 @MAIN.B)\n"
         "Empty/0 L1\nAssign/8(GlobalAddr/7 @MAIN.Z SymbolValue/8 @MAIN.C)"},
        {{"A => RET"}, "If/0(SymbolValue/8 @MAIN.A)\n  Return/0"},
    };
    for (const Row& row : rows) {
        renew();
        body(row.body);
        EXPECT_EQ(compiled(), QString::fromUtf8(row.dump)) << row.body.join(" / ").toStdString();
    }
}

TEST_F(Rungs, ABranchPointStoresThePowerOnce)
{
    body({"A => [B => Y ; C => Z]"});
    const QString dump = compiled();
    EXPECT_TRUE(dump.startsWith(QStringLiteral("Assign/8(GlobalAddr/7 @MAIN.VP_MAIN_"))) << dump.toStdString();
    EXPECT_EQ(dump.count(QStringLiteral("@MAIN.A")), 1) << dump.toStdString();
}

TEST_F(Rungs, AnUnchangedSecondCompileBuildsNothing)
{
    body({"A => Y"});
    compiled();
    // The project compile marks a cleanly compiled POU unchanged for the target.
    pou->SetX86ObjChanged(false);
    pou->SetPPCObjChanged(false);
    const int sequence = vp::xcg::LastEntrance().sequence;
    EXPECT_TRUE(pou->CompilePOU());
    EXPECT_EQ(vp::xcg::LastEntrance().sequence, sequence);
    EXPECT_EQ(pou->GeneratePOUXCGTree(), nullptr);
}


// On a target that forces, a coil on a forceable variable assigns only
// while its force mark is clear; a variable that cannot be forced is
// assigned plainly.
TEST_F(Rungs, ACoilOnAForceableVariableAssignsOnlyWhileItIsNotForced)
{
    CTrgCfgInfo target;
    target.m_supportForce = 1;
    CTrgCfgInfo* previous = CAppGlobalFunc::GetTrgCfgInfo();
    CAppGlobalFunc::SetTrgCfgInfo(&target);
    CBaseDB* y = nullptr;
    CElementTextInfo info;
    pou->RecognizeData(QStringLiteral("Y"), &info, y);
    ASSERT_NE(y, nullptr);
    y->SetNeedForce(true);
    body({"A => Y", "A => Z"});
    const QStringList lines = compiled().split('\n');
    CAppGlobalFunc::SetTrgCfgInfo(previous);
    y->SetNeedForce(false);
    ASSERT_EQ(lines.size(), 3) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("If/0(LogicNot/"))) << lines[0].toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("  Assign/8(GlobalAddr/7 @MAIN.Y SymbolValue/8 @MAIN.A)"));
    EXPECT_EQ(lines[2], QStringLiteral("Assign/8(GlobalAddr/7 @MAIN.Z SymbolValue/8 @MAIN.A)"));
}

// A branch point that is the rung's first child has the constant power: its
// rows read no temporary and none is assigned.
TEST_F(Rungs, ABranchPointWithoutInputSideStoresNoPower)
{
    body({"=> [B => Y ; C => Z]"});
    const QString dump = compiled();
    EXPECT_FALSE(dump.contains(QStringLiteral("VP_MAIN_"))) << dump.toStdString();
    EXPECT_EQ(dump.count(QStringLiteral("Assign/8")), 2) << dump.toStdString();
}

// A code-generator refusal becomes the POU's record: the code-size limit of
// the target in kilobytes (nothing for a target without one), the frame,
// the complex statement naming the POU twice, any other result.
TEST_F(Rungs, CodeGeneratorResultsBecomeRecords)
{
    struct Row {
        int result;
        quint8 target;
        int index;
        QString content;
    };
    const QString tooComplex = QStringLiteral(
        "在编译'Main'时，发生一个软件内部错误，请试着简化'Main'中的复杂语句后再次编译；如果该问题仍然存在，请联系厂商解决！");
    const QList<Row> rows = {
        {3301, 0, 3301, QStringLiteral("POU编译生成机器码超过限制 512 k")},
        {3301, 2, 3301, QStringLiteral("POU编译生成机器码超过限制 64 k")},
        {3301, 5, 3301, QStringLiteral("POU编译生成机器码超过限制 128 k")},
        {3301, 3, 3301, QStringLiteral("POU编译生成机器码超过限制  k")},
        {3302, 0, 3302, QStringLiteral("栈溢出")},
        {3366, 0, 3300, tooComplex},
        {17, 0, 3300, QStringLiteral("软件内部错误，请联系厂商！")},
    };
    CTrgCfgInfo* previous = CAppGlobalFunc::GetTrgCfgInfo();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.result * 10 + row.target);
        CTrgCfgInfo target;
        target.Target().compileTarget = row.target;
        CAppGlobalFunc::SetTrgCfgInfo(&target);
        pou->ClearAllError();
        pou->AddXcgEntranceError(row.result);
        ASSERT_EQ(pou->GetErrorList().size(), 1);
        EXPECT_EQ(pou->GetErrorList().first()->GetErrorIndex(), row.index);
        EXPECT_EQ(pou->GetErrorList().first()->GetErrorContent(), row.content);
        EXPECT_FALSE(pou->GetErrorList().first()->IsWarning());
        CAppGlobalFunc::SetTrgCfgInfo(previous);
    }
    pou->ClearAllError();
}


// The logic texts the code pass leaves (they are saved with the elements): a
// series node wraps what its children gave behind its in-logic, a parallel
// node joins its branches with "||"; a box in series makes its own text the
// running text, unwrapped.
TEST_F(Rungs, SeriesAndParallelNodesLeaveTheirLogicTexts)
{
    struct Row {
        const char* rung;
        int kind;
        QString tail;  // behind the node's in-logic; empty: not wrapped
    };
    const QList<Row> rows = {
        {"A B => Y", LDAnd, QStringLiteral("&& (A&&B)")},
        {"/A B => Y", LDAnd, QStringLiteral("&& (!A&&B)")},
        {"(A | B) => Y", LDOr, QStringLiteral("&&(A||B) ")},
        {"(A | B C) => Y", LDOr, QStringLiteral("&&(A||(B&&C)) ")},
        {"A <ADD IN0=N IN1=N | OUT=N> B => Y", LDAnd, QString()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rung);
        renew();
        body({row.rung});
        compiled();
        CLDElement* node = nullptr;
        for (CLDElement* e : pou->Elements())
            if (!e->IsDetached() && e->GetKind() == row.kind && e->GetParentID() > 0 &&
                pou->GetElement(e->GetParentID())->GetKind() == LDAssign)
                node = e;
        ASSERT_NE(node, nullptr);
        ASSERT_FALSE(node->GetInLogic().isEmpty());
        if (row.tail.isEmpty())
            EXPECT_FALSE(node->GetOutLogic().startsWith(node->GetInLogic() + QStringLiteral("&& ("))) << node->GetOutLogic().toStdString();
        else
            EXPECT_EQ(node->GetOutLogic(), node->GetInLogic() + row.tail);
    }
}

}  // namespace
