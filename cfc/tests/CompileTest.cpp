// The statements of outputs, jumps, returns and labels as code trees, the
// compile of a chart through the code generator, the output's check records
// and the POU checks (label names, the text of a finding).
#include "CFCTestSupport.h"

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CDisplayInfo.h>
#include <projdata/CStation.h>
#include <iec/IECDataTypeInfo.h>
#include <cfc/CFCLine.h>
#include <projdata/CTrgCfgInfo.h>
#include <projdata/Messages.h>
#include <projdata/MonitorRecords.h>
#include <projdata/VarContainers.h>
#include <projdata/VpCodes.h>
#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/COptionsInfo.h>
#include <xcg/XcgApi.h>

#include <gtest/gtest.h>

#include <QDataStream>
#include <QRegularExpression>

namespace {

// A finding's text without the element's number (it follows the ids the
// elements of a case happened to get).
QString unnumbered(QString text)
{
    return text.replace(QRegularExpression(QStringLiteral("#\\d+")), QStringLiteral("#"));
}

// A project with a CFC program, function and function block, a fresh
// symbol generation and arena per case.
class Compile : public ::testing::Test {
protected:
    void SetUp() override
    {
        cfctest::useQuietOptions();
        vp::xcg::Arena::reset();
        vp::NewXcgSymbolGeneration();
        project.reset();
        project = std::make_unique<vp::test::ProjectBuilder>();
        project->pou(QStringLiteral("FUNCTION_BLOCK Fb VAR_INPUT X1 : BOOL; P : INT; END_VAR VAR_OUTPUT Q : BOOL; "
                                    "END_VAR"),
                     QString(), vp::PouLang::CFC);
        project->pou(QStringLiteral("PROGRAM Prg VAR A : BOOL; B : BOOL; Y : BOOL; N : INT; M : INT; R : REAL; D : DINT; "
                                    "S1 : STRING; F1 : Fb; SI : SINT; U1 : UINT; U2 : UINT; ARR : ARRAY[0..9] OF INT; US : USINT; S2 : STRING(20); P1 : POINTER TO INT; SA : ARRAY[0..3] OF STRING(10); BT : BIT; SB : ARRAY[0..3] OF STRING; SC : ARRAY[0..1, 0..2] OF STRING(5); AB : ARRAY[0..7] OF BIT; END_VAR VAR CONSTANT RK : BOOL := TRUE; END_VAR"),
                     QString(), vp::PouLang::CFC)
            .pou(QStringLiteral("FUNCTION Fn : INT VAR_INPUT P : INT; G : BOOL; END_VAR VAR_IN_OUT IO : INT; END_VAR"),
                 QString(),
                 vp::PouLang::CFC)
            .pou(QStringLiteral("FUNCTION Empty : INT VAR_INPUT P : INT; END_VAR"), QString(), vp::PouLang::CFC);
        ASSERT_TRUE(project->ok()) << project->errors().join('\n').toStdString();
        prg = cfctest::cfcPou(*project, QStringLiteral("Prg"));
        ASSERT_NE(prg, nullptr);
    }
    void TearDown() override
    {
        for (CPOU* p : project->station()->POUs().InOrder())
            p->ClearXcgSymbolMaps();
        vp::xcg::Arena::reset();
        CGlobalFunc::SetOptionsInfo(nullptr);
    }

    CCFCPOU* pou(const char* name) { return cfctest::cfcPou(*project, QString::fromLatin1(name)); }

    // input text -> output text (mode), returning the output.
    CCFCOutput* assign(CCFCPOU* p, const QString& from, const QString& to, int mode = 0, int y = 100)
    {
        CCFCInput* in = cfctest::addInput(p, from, 100, y);
        CCFCOutput* out = cfctest::addOutput(p, to, 300, y);
        out->SetOutputMode(mode);
        cfctest::link(p, in->GetOutputPin(0), out->GetInputPin(0));
        return out;
    }

    static QString records(CCFCPOU* p)
    {
        QStringList out;
        for (const CError* e : p->GetErrorList())
            out << QStringLiteral("%1%2 %3").arg(e->IsWarning() ? "w" : "").arg(e->GetErrorIndex()).arg(e->GetErrorContent());
        return out.join('\n');
    }
    static void clearErrors(CCFCPOU* p)
    {
        qDeleteAll(p->GetErrorList());
        p->GetErrorList().clear();
    }
    // The POU's check (every element of the chart is checked), its list
    // keeping only the records positioned on `e`.
    static void checkOnly(CCFCPOU* p, CCFCElement* e)
    {
        clearErrors(p);
        p->CheckPOUErrors();
        QList<CError*>& list = p->GetErrorList();
        for (int i = list.size() - 1; i >= 0; --i)
            if (list.at(i)->GetElementPosition().GetCFCElementID() != e->GetID())
                delete list.takeAt(i);
    }
    // The records of the POU's check positioned on one element, without
    // element numbers; the list is emptied.
    static QString checked(CCFCPOU* p, CCFCElement* e)
    {
        checkOnly(p, e);
        const QString found = unnumbered(records(p));
        clearErrors(p);
        return found;
    }
    // A POU the case added to the project.
    CCFCPOU* added(const char* name)
    {
        EXPECT_TRUE(project->ok()) << project->errors().join('\n').toStdString();
        return pou(name);
    }

    // The statements between PouBegin and PouEnd of a clean check and compile.
    static QString body(CCFCPOU* p)
    {
        EXPECT_TRUE(p->CheckPOUErrors()) << records(p).toStdString();
        EXPECT_TRUE(p->CompilePOU()) << records(p).toStdString() << XcgLastError().toStdString();
        QStringList lines = vp::xcg::LastEntrance().dump.split('\n');
        if (lines.size() < 2)
            return QStringLiteral("<no frame>");
        lines.removeFirst();
        lines.removeLast();
        return lines.join('\n');
    }

    std::unique_ptr<vp::test::ProjectBuilder> project;
    CCFCPOU* prg = nullptr;
};

}  // namespace

TEST_F(Compile, OutputStatements)
{
    const struct {
        const char* what;
        const char* from;
        const char* to;
        int mode;
        bool negated;
        const char* dump;
    } cases[] = {
        {"plain", "A", "Y", 0, false, "Assign/8(GlobalAddr/7 @PRG.Y SymbolValue/8 @PRG.A)"},
        {"set keeps the target while the input is FALSE", "A", "Y", 1, false,
         "Assign/8(GlobalAddr/7 @PRG.Y Select/8(SymbolValue/8 @PRG.A Const/8 1 MemRead/8(GlobalAddr/7 @PRG.Y)))"},
        {"reset", "A", "Y", 2, false,
         "Assign/8(GlobalAddr/7 @PRG.Y Select/8(SymbolValue/8 @PRG.A Const/8 0 MemRead/8(GlobalAddr/7 @PRG.Y)))"},
        {"negated pin", "A", "Y", 0, true, "Assign/8(GlobalAddr/7 @PRG.Y LogicNot/8(SymbolValue/8 @PRG.A))"},
        {"INT into REAL converted", "N", "R", 0, false,
         "Assign/10(GlobalAddr/7 @PRG.R ConvFrom2/10(SymbolValue/2 @PRG.N))"},
        {"an empty STRING constant", "''", "S1", 0, false,
         "Call/0(ArgCell/7(GlobalAddr/7 @PRG.S1 ArgCell/7(Data/7 \"\" ArgCell/3(Const/3 80 ArgCell/0))) GlobalAddr/7 @SYSSTRMEMCPY)"},
    };
    for (const auto& c : cases) {
        SetUp();
        CCFCOutput* out = assign(prg, QString::fromLatin1(c.from), QString::fromLatin1(c.to), c.mode);
        out->GetInputPin(0)->SetNegate(c.negated);
        EXPECT_EQ(body(prg).toStdString(), std::string(c.dump)) << c.what;
        TearDown();
    }
}

TEST_F(Compile, JumpsReturnsLabelsAndFunctionEnds)
{
    // Jump to a label written in another case and with a trailing blank:
    // the GOTO reaches the label's empty statement.
    CCFCInput* a = cfctest::addInput(prg, QStringLiteral("A"), 100, 100);
    CCFCJump* jump = cfctest::addJump(prg, QStringLiteral("loop1"), 300, 100);
    cfctest::link(prg, a->GetOutputPin(0), jump->GetInputPin(0));
    assign(prg, QStringLiteral("B"), QStringLiteral("Y"), 0, 200);
    CCFCLabel* label = cfctest::addLabel(prg, QStringLiteral("LOOP1 "), 100, 300);
    label->SetElementText(QStringLiteral("LOOP1 "));
    // An INT condition is converted to BOOL.
    CCFCInput* n = cfctest::addInput(prg, QStringLiteral("N"), 100, 400);
    CCFCJump* jumpN = cfctest::addJump(prg, QStringLiteral("Loop1"), 300, 400);
    cfctest::link(prg, n->GetOutputPin(0), jumpN->GetInputPin(0));
    prg->FindVar();
    tagXcgTreeNode* chain = prg->GeneratePOUXCGTree();
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(vp::xcg::DumpTree(chain).toStdString(),
              std::string("If/0(SymbolValue/8 @PRG.A)\n  Jump/0 L1\n"
                             "Assign/8(GlobalAddr/7 @PRG.Y SymbolValue/8 @PRG.B)\n"
                             "Empty/0 L1\n"
                             "If/0(ConvFrom2/8(SymbolValue/2 @PRG.N))\n  Jump/0 L1"));
    tagXcgTreeNode* labelNode = chain->next->next;
    EXPECT_EQ(chain->child[1]->partner, labelNode);
    EXPECT_EQ(labelNode->next->child[1]->partner, labelNode);
}

TEST_F(Compile, FunctionsEndWithTheirResult)
{
    // A function without elements still returns its result; one whose last
    // element is a conditional return gets the default return after it.
    CCFCPOU* empty = pou("Empty");
    const QString emptyBody = body(empty);
    EXPECT_TRUE(emptyBody.endsWith(QStringLiteral("Return/2(SymbolValue/2 @pName)"))) << emptyBody.toStdString();

    CCFCPOU* fn = pou("Fn");
    CCFCInput* g = cfctest::addInput(fn, QStringLiteral("G"), 100, 100);
    CCFCReturn* ret = cfctest::addReturn(fn, 300, 100);
    cfctest::link(fn, g->GetOutputPin(0), ret->GetInputPin(0));
    const QString fnBody = body(fn);
    // Without the function's result registered under its name the return
    // has nothing to carry and gives no statement.
    ASSERT_NE(ret->GenerateXcgNode(fn), nullptr);
    CBaseDB* result = fn->GetPOUTempVarMap().take(QStringLiteral("FN"));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(ret->GenerateXcgNode(fn), nullptr);
    fn->GetPOUTempVarMap().insert(QStringLiteral("FN"), result);
    EXPECT_TRUE(fnBody.endsWith(QStringLiteral("If/0(MemRead/8(ParamAddr/7 @pName))\n"
                                               "  Return/2(SymbolValue/2 @pName)\n"
                                               "Return/2(SymbolValue/2 @pName)")))
        << fnBody.toStdString();

    // A STRING function's result is copied into it bounded by its capacity
    // and returned as its address.
    project->pou(QStringLiteral("FUNCTION FnS : STRING(10) VAR_INPUT T : STRING(10); END_VAR"), QString(),
                 vp::PouLang::CFC);
    ASSERT_TRUE(project->ok()) << project->errors().join('\n').toStdString();
    CCFCPOU* fs = pou("FnS");
    assign(fs, QStringLiteral("T"), QStringLiteral("FnS"));
    EXPECT_EQ(body(fs).toStdString(),
              "LocalDecl/0 @pName\n"
              "Assign/1(LocalAddr/7 @pName Const/1 0)\n"
              "Assign/1(AddrAdd/7(LocalAddr/7 @pName Const/3 1) Const/1 0)\n"
              "Assign/1(AddrAdd/7(LocalAddr/7 @pName Const/3 2) Const/1 0)\n"
              "Assign/1(AddrAdd/7(LocalAddr/7 @pName Const/3 3) Const/1 0)\n"
              "Assign/1(AddrAdd/7(LocalAddr/7 @pName Const/3 4) Const/1 0)\n"
              "Assign/1(AddrAdd/7(LocalAddr/7 @pName Const/3 5) Const/1 0)\n"
              "Assign/1(AddrAdd/7(LocalAddr/7 @pName Const/3 6) Const/1 0)\n"
              "Assign/1(AddrAdd/7(LocalAddr/7 @pName Const/3 7) Const/1 0)\n"
              "Assign/1(AddrAdd/7(LocalAddr/7 @pName Const/3 8) Const/1 0)\n"
              "Assign/1(AddrAdd/7(LocalAddr/7 @pName Const/3 9) Const/1 0)\n"
              "Assign/1(AddrAdd/7(LocalAddr/7 @pName Const/3 10) Const/1 0)\n"
              "LocalDecl/0 @pName\n"
              "Call/0(ArgCell/7(LocalAddr/7 @pName ArgCell/7(SymbolValue/7 @pName ArgCell/3(Const/3 10 ArgCell/0))) GlobalAddr/7 @SYSSTRMEMCPY)\n"
              "Call/0(ArgCell/7(LocalAddr/7 @pName ArgCell/7(LocalAddr/7 @pName ArgCell/3(Const/3 10 ArgCell/0))) GlobalAddr/7 @SYSSTRMEMCPY)\n"
              "Call/0(ArgCell/7(SymbolValue/7 @pName ArgCell/7(LocalAddr/7 @pName ArgCell/3(Const/3 10 ArgCell/0))) GlobalAddr/7 @SYSSTRMEMCPY)\n"
              "Return/7(SymbolValue/7 @pName)");
}

TEST_F(Compile, TwoNegationsCancel)
{
    // A negated box output into a negated pin is read plainly; the same
    // holds for an input element's pin and the line's target pin.
    CCFCOutput* out = assign(prg, QStringLiteral("A"), QStringLiteral("Y"));
    out->GetInputPin(0)->SetNegate(true);
    CCFCElement* in = prg->GetCFCElementByID(out->GetInputPin(0)->GetLine()->GetOutputElementID());
    in->GetOutputPin(0)->SetNegate(true);
    EXPECT_EQ(body(prg).toStdString(), std::string("Assign/8(GlobalAddr/7 @PRG.Y SymbolValue/8 @PRG.A)"));
}

TEST_F(Compile, OutputChecks)
{
    const struct {
        const char* what;
        const char* from;  // null: no line
        const char* to;
        int mode;
        bool negated;
        QStringList expected;
    } cases[] = {
        {"unconnected: only the missing data", nullptr, "Y", 0, false, {"2502 类型错误：缺少数据"}},
        {"to a constant", "A", "TRUE", 0, false, {"2509 语义错误：只读数据'TRUE'不能被赋值"}},
        {"to a read-only variable", "A", "RK", 0, false, {"2509 语义错误：只读数据'RK'不能被赋值"}},
        {"set on INT, the type test still runs", "A", "N", 1, false,
         {"2502 类型错误：只有'BIT'和'BOOL'类型数据可以被置位/复位", "2502 类型错误：不能将'BOOL'类型转换为'INT'类型"}},
        {"DINT into REAL warns", "D", "R", 0, false, {"w2502 类型错误：类型'DINT'转换为类型'REAL'，精度可能丢失！"}},
        {"REAL into INT refused", "R", "N", 0, false, {"2502 类型错误：不能将'REAL'类型转换为'INT'类型"}},
        {"constant out of range", "70000", "N", 0, false, {"2502 类型错误：常量超出类型INT取值范围"}},
        {"negated INT", "M", "N", 0, true, {"2502 类型错误：只有'BIT'和'BOOL'类型数据可以被置反"}},
        {"STRING into BOOL", "S1", "Y", 0, false, {"2502 类型错误：不能将'STRING(80)'类型转换为'BOOL'类型"}},
        // The model marks no address read-only.
        {"to an address", "A", "%IX0.1", 0, false, {}},
        {"to a STRING constant", "S1", "'abc'", 0, false, {"2509 语义错误：只读数据''abc''不能被赋值"}},
        {"a negated BOOL", "A", "Y", 0, true, {}},
        {"sound", "A", "Y", 2, false, {}},
    };
    int y = 0;
    for (const auto& c : cases) {
        y += 60;
        CCFCOutput* out = nullptr;
        if (c.from) {
            out = assign(prg, QString::fromLatin1(c.from), QString::fromLatin1(c.to), c.mode, y);
        } else {
            out = cfctest::addOutput(prg, QString::fromLatin1(c.to), 300, y);
        }
        out->GetInputPin(0)->SetNegate(c.negated);
        checkOnly(prg, out);
        QStringList expected;
        for (const QString& e : c.expected)
            expected << e;
        EXPECT_EQ(records(prg).toStdString(), expected.join('\n').toStdString()) << c.what;
        clearErrors(prg);
    }
}

TEST_F(Compile, LabelNamesAndErrorTexts)
{
    // L1, l1 and "L1 ": the second and third are reported, each naming L1.
    CCFCLabel* first = cfctest::addLabel(prg, QStringLiteral("L1"), 100, 100);
    CCFCLabel* second = cfctest::addLabel(prg, QStringLiteral("l1"), 100, 200);
    CCFCLabel* third = cfctest::addLabel(prg, QStringLiteral("L1"), 100, 300);
    third->SetElementText(QStringLiteral("L1 "));
    CCFCLabel* blank = cfctest::addLabel(prg, QStringLiteral("x"), 100, 400);
    blank->SetElementText(QString());
    prg->FindVar();
    EXPECT_EQ(prg->GetCFCLabelList(), (QList<CCFCElement*>{first, second, third}));
    EXPECT_TRUE(prg->CheckLabelRedefined());
    ASSERT_EQ(prg->GetErrorList().size(), 2);
    const int ids[] = {second->GetID(), third->GetID()};
    for (int i = 0; i < 2; ++i) {
        const CError* e = prg->GetErrorList().at(i);
        EXPECT_EQ(e->GetErrorIndex(), 2514);
        EXPECT_EQ(e->GetErrorContent(), QStringLiteral("语义错误：标号'L1'重复定义"));
        EXPECT_EQ(e->GetElementPosition().GetCFCElementID(), ids[i]);
        EXPECT_EQ(e->GetElementPosition().GetModuleType(), 4);
    }
    clearErrors(prg);

    // A + blank + P + blank + T + C; without A and P just T + C.
    CCFCBox* box = cfctest::addBox(prg, QStringLiteral("ADD"), 300, 100);
    const struct {
        const char* aux;
        qint8 pinKind;
        int pinIndex;
        QString expected;
    } texts[] = {
        {"Aux", 1, 1, QStringLiteral("Aux ") + box->GetInputPin(1)->GetPinName() + QStringLiteral(" 类型错误：C")},
        {"", 2, 0, box->GetOutputPin(0)->GetPinName() + QStringLiteral(" 类型错误：C")},
        {"", 0, 0, QStringLiteral("类型错误：C")},
        {"Aux", 1, 99, QStringLiteral("Aux 类型错误：C")},
    };
    for (const auto& t : texts) {
        auto* e = new CError;
        e->SetErrorIndex(2502);
        e->SetErrorContent(QStringLiteral("C"));
        e->SetAuxiliaryInfo(QString::fromLatin1(t.aux));
        e->SetErrorPosition(4, prg->GetPOUName(), QString(), qint16(box->GetID()), 0, t.pinKind, t.pinIndex);
        prg->AddCFCError(e);
        EXPECT_EQ(e->GetErrorContent(), t.expected);
    }
    prg->AddCFCError(nullptr);
    EXPECT_EQ(prg->GetErrorList().size(), 4);
}

TEST_F(Compile, NamesOfTypesAndOperatorsAreRefusedWhereDeclared)
{
    // The program's group holds a variable named like the block Fb's type
    // and one like the operator MUX; both are refused at their rows.
    project->pou(QStringLiteral("PROGRAM Named VAR ok : BOOL; fb : INT; Mux : BOOL; END_VAR"), QString(),
                 vp::PouLang::CFC);
    ASSERT_TRUE(project->ok()) << project->errors().join('\n').toStdString();
    CCFCPOU* named = pou("Named");
    ASSERT_NE(named, nullptr);
    assign(named, QStringLiteral("ok"), QStringLiteral("Mux"));
    EXPECT_FALSE(named->CheckPOUErrors());
    EXPECT_EQ(records(named).toStdString(), "2501 变量名“fb”已被使用！\n2501 变量名“Mux”已被使用！");
    ASSERT_EQ(named->GetErrorList().size(), 2);
    const CElementPosition& at = named->GetErrorList().at(1)->GetElementPosition();
    EXPECT_EQ(at.GetModuleType(), vp::ModuleType::GroupVar);
    EXPECT_EQ(at.GetModuleName(), QStringLiteral("Named"));
    EXPECT_EQ(at.GetValue1(), 3);
}

TEST_F(Compile, CompileResults)
{
    // An error in the list stops the compile; a compiled POU that is not
    // stale answers true without announcing a compile.
    cfctest::addOutput(prg, QStringLiteral("Y"), 300, 100);
    EXPECT_FALSE(prg->CheckPOUErrors()) << records(prg).toStdString();
    EXPECT_FALSE(prg->CompilePOU());
    EXPECT_FALSE(prg->IsPOUCompiled());

    SetUp();
    assign(prg, QStringLiteral("A"), QStringLiteral("Y"));
    EXPECT_TRUE(prg->CheckPOUErrors());
    EXPECT_TRUE(prg->CompilePOU());
    EXPECT_TRUE(prg->IsPOUCompiled());
    // The object file is written for both platforms (what the project compile does after it).
    prg->SetX86ObjChanged(false);
    prg->SetPPCObjChanged(false);
    const QString last = vp::xcg::LastEntrance().dump;
    vp::xcg::Arena::reset();
    EXPECT_TRUE(prg->CompilePOU());
    EXPECT_EQ(vp::xcg::LastEntrance().dump, last);
}

TEST_F(Compile, AnExecutedElementWithoutCodeFailsTheCompile)
{
    // An output whose target cannot be addressed (a member of a BOOL)
    // passes no code: the compile fails with 3300 at that element instead
    // of leaving the POU compiled without the assignment.
    CCFCOutput* out = assign(prg, QStringLiteral("A"), QStringLiteral("Y"));
    ASSERT_TRUE(prg->CheckPOUErrors());
    out->SetElementText(QStringLiteral("NoSuchVar"));
    EXPECT_FALSE(prg->CompilePOU());
    EXPECT_FALSE(prg->IsPOUCompiled());
    ASSERT_FALSE(prg->GetErrorList().isEmpty());
    const CError* e = prg->GetErrorList().last();
    EXPECT_EQ(e->GetErrorIndex(), 3300);
    EXPECT_EQ(e->GetErrorContent(), QStringLiteral("软件内部错误，请联系厂商！"));
    EXPECT_EQ(e->GetElementPosition().GetCFCElementID(), out->GetID());
}

// The boxes that call a POU name it in the POU's invoke array, in
// execution order, for the compile to find library POUs by; operators and
// boxes of an unknown type are left out. Every check starts the list anew.
TEST_F(Compile, CallingBoxesFillTheInvokeArrayInExecutionOrder)
{
    CCFCBox* add = cfctest::addBox(prg, QStringLiteral("ADD"), 300, 100);
    CCFCBox* fn = cfctest::addBox(prg, QStringLiteral("Fn"), 300, 200);
    CCFCBox* fb = cfctest::addBox(prg, QStringLiteral("Fb"), 300, 300, QStringLiteral("F1"));
    CCFCBox* unknown = cfctest::addBox(prg, QStringLiteral("Nothing"), 300, 400);
    const struct {
        int add, fn, fb, unknown;
        QStringList invoked;
    } cases[] = {
        {2, 0, 1, 3, {QStringLiteral("Fn"), QStringLiteral("Fb")}},
        {0, 2, 1, 3, {QStringLiteral("Fb"), QStringLiteral("Fn")}},
        {0, -1, 1, 2, {QStringLiteral("Fn"), QStringLiteral("Fb")}},
    };
    for (const auto& c : cases) {
        add->SetExecuteOrder(c.add);
        fn->SetExecuteOrder(c.fn);
        fb->SetExecuteOrder(c.fb);
        unknown->SetExecuteOrder(c.unknown);
        prg->SetPOUChanged(true);
        prg->CheckPOUErrors();
        EXPECT_EQ(prg->GetInvokeArray(), c.invoked) << prg->GetInvokeArray().join(' ').toStdString();
    }
}

TEST_F(Compile, BoxFramingAndCalls)
{
    // EN and ENO hidden: the call alone; ENO shown with EN open: TRUE into
    // the EN/ENO variable, then the call; EN linked: EN (negated when the
    // pin is) into the variable and the call under it. An instance whose
    // inputs are all open is called with its address only; linked inputs
    // are assigned first.
    const QString call = QStringLiteral("Call/0(ArgCell/7(GlobalAddr/7 @PRG.F1 ArgCell/0) GlobalAddr/7 @Fb)");
    const QString enEno = QStringLiteral("GlobalAddr/7 @PRG.VP_PRG_EN_1");
    const struct {
        const char* what;
        bool enoShown;
        bool enLinked;
        bool inputLinked;
        QString dump;
    } cases[] = {
        {"hidden", false, false, false, call},
        {"ENO shown, EN open", true, false, false, "Assign/8(" + enEno + " Const/8 1)\n" + call},
        {"EN linked", true, true, false,
         "Assign/8(" + enEno + " SymbolValue/8 @PRG.A)\nIf/0(SymbolValue/8 @PRG.VP_PRG_EN_1)\n  " + call},
        {"an input linked", false, false, true,
         "Assign/2(AddrAdd/7(GlobalAddr/7 @PRG.F1 Const/3 2) SymbolValue/2 @PRG.N)\n" + call},
        {"EN linked negated", true, true, false,
         "Assign/8(" + enEno + " LogicNot/8(SymbolValue/8 @PRG.A))\nIf/0(SymbolValue/8 @PRG.VP_PRG_EN_1)\n  " + call},
    };
    for (const auto& c : cases) {
        SetUp();
        CCFCBox* box = cfctest::addBox(prg, QStringLiteral("Fb"), 300, 100, QStringLiteral("F1"));
        ASSERT_EQ(box->GetID(), 1);
        box->GetInputPin(0)->SetVisible(c.enoShown);
        box->GetOutputPin(0)->SetVisible(c.enoShown);
        if (c.enLinked) {
            CCFCInput* a = cfctest::addInput(prg, QStringLiteral("A"), 100, 100);
            cfctest::link(prg, a->GetOutputPin(0), box->GetInputPin(0));
            box->GetInputPin(0)->SetNegate(QByteArray(c.what).endsWith("negated"));
        }
        if (c.inputLinked) {
            CCFCInput* n = cfctest::addInput(prg, QStringLiteral("N"), 100, 200);
            cfctest::link(prg, n->GetOutputPin(0), box->GetInputPinByName(QStringLiteral("P")));
        }
        EXPECT_EQ(body(prg).toStdString(), c.dump.toStdString()) << c.what;
        TearDown();
    }
}

namespace {

// An operator box at (x, y) fed by input elements (null: the pin stays open).
CCFCBox* operatorBox(CCFCPOU* p, const QString& op, const QStringList& inputs, int y)
{
    CCFCBox* box = cfctest::addBox(p, op, 400, y);
    for (int i = 0; i < inputs.size(); ++i) {
        if (inputs[i].isEmpty())
            continue;
        CCFCInput* in = cfctest::addInput(p, inputs[i], 100, y + 40 * i);
        cfctest::link(p, in->GetOutputPin(0), box->GetInputPin(i + 1));
    }
    return box;
}

// Gives an operator box `pins` input pins (EN included), as the add- and
// delete-input commands would, and lays it out.
void setInputPinCount(CCFCPOU* p, CCFCBox* box, int pins)
{
    while (box->GetInputPinCount() > pins) {
        CCFCInputPin* last = box->GetInputPin(box->GetInputPinCount() - 1);
        box->RemoveInputPin(last);
        delete last;
    }
    while (box->GetInputPinCount() < pins) {
        auto* pin = new CCFCInputPin;
        pin->SetPinName(QStringLiteral("IN%1").arg(box->GetInputPinCount() - 1));
        pin->SetPinIndex(box->GetInputPinCount());
        pin->SetElementID(box->GetID());
        box->InsertInputPin(pin);
    }
    box->LayoutOffLine(p);
}

}  // namespace

TEST_F(Compile, OperatorResultTypes)
{
    const struct {
        const char* op;
        QStringList inputs;
        const char* type;
    } cases[] = {
        {"ADD", {"A", "B"}, "BYTE"},
        {"ADD", {"N", "A"}, "INT"},
        {"ADD", {"SI", ""}, "SINT"},
        {"MOD", {"U1", "U2"}, "UINT"},
        {"MOD", {"R", "R"}, "DINT"},
        {"INT_TO_STRING", {"N"}, "STRING"},
        {"TRUNC", {"R"}, "DINT"},
        {"REAL_TO_INT", {"R"}, "INT"},
        {"SEL", {"A", "N", "M"}, "INT"},
        {"SEL", {"A", "A", "B"}, "BOOL"},
        {"MAX", {"A", "B"}, "BYTE"},
        {"GT", {"N", "M"}, "BOOL"},
        {"AND", {"A", "B"}, "BOOL"},
        {"MOVE", {"R"}, "REAL"},
        {"ABS", {"N"}, "UINT"},
        {"SQRT", {"R"}, "LREAL"},
    };
    int y = 0;
    QList<CCFCBox*> boxes;
    for (const auto& c : cases)
        boxes << operatorBox(prg, QString::fromLatin1(c.op), c.inputs, y += 200);
    prg->FindVar();
    prg->CreateCFCTempInfo();
    for (int i = 0; i < boxes.size(); ++i) {
        CBaseDB* var = boxes[i]->GetBoxVar();
        ASSERT_NE(var, nullptr) << cases[i].op;
        EXPECT_EQ(var->GetType().toStdString(), cases[i].type) << cases[i].op << " " << i;
        EXPECT_EQ(var->GetName(), CCFCBox::ResultTempName(QStringLiteral("Prg"), boxes[i]->GetID()));
    }
    EXPECT_EQ(qobject_cast<CStringDB*>(boxes[5]->GetBoxVar())->GetCapacity(), 81);
    EXPECT_EQ(CCFCBox::EnEnoTempName(QStringLiteral("Main.Act1"), 12), QStringLiteral("VP_MAIN_ACT1_EN_12"));
    EXPECT_EQ(CCFCBox::ResultTempName(QStringLiteral("Main.Act1"), 12), QStringLiteral("VP_MAIN_ACT1_12"));
}

// The chart's own conversion test goes by the name alone; arrays match by
// the type they show, letter case aside.
TEST_F(Compile, ConversionNamesAndArrayShapes)
{
    const struct {
        const char* name;
        bool conversion;
    } names[] = {
        {"REAL_TO_INT", true}, {" real_to_int ", true}, {"INT_TO_INT", false}, {"INT_TO_FOO", false},
        {"FOO_TO_INT", false}, {"TRUNC", false},        {"REALTOINT", false},  {"", false},
    };
    for (const auto& c : names)
        EXPECT_EQ(CCFCPOU::IsTypeConversionOperator(QString::fromLatin1(c.name)), c.conversion) << c.name;

    CArrayDB upper(QStringLiteral("A"), QStringLiteral("ARRAY[0..9] OF INT"));
    CArrayDB lower(QStringLiteral("B"), QStringLiteral("array[0..9] of int"));
    CArrayDB shorter(QStringLiteral("C"), QStringLiteral("ARRAY[0..4] OF INT"));
    const struct {
        CArrayDB* a;
        CArrayDB* b;
        bool compatible;
    } arrays[] = {
        {&upper, &lower, true}, {&upper, &shorter, false}, {&upper, nullptr, false}, {nullptr, &upper, false}};
    for (const auto& c : arrays)
        EXPECT_EQ(CCFCPOU::AreTwoArrayVarCompatible(c.a, c.b), c.compatible)
            << (c.a ? c.a->GetName().toStdString() : "-") << " " << (c.b ? c.b->GetName().toStdString() : "-");
}

TEST_F(Compile, OperatorChainsSettleWhateverTheirIds)
{
    // C is made first, then B, then A; A feeds B feeds C. The types follow
    // the data: INT all along, DINT after a passed check on target 0.
    CCFCBox* c = operatorBox(prg, QStringLiteral("ADD"), {"", "N"}, 700);
    CCFCBox* b = operatorBox(prg, QStringLiteral("ADD"), {"", "M"}, 500);
    CCFCBox* a = operatorBox(prg, QStringLiteral("ADD"), {"N", "M"}, 100);
    cfctest::link(prg, a->GetOutputPin(1), b->GetInputPin(1));
    cfctest::link(prg, b->GetOutputPin(1), c->GetInputPin(1));
    CCFCOutput* out = cfctest::addOutput(prg, QStringLiteral("D"), 900, 100);
    cfctest::link(prg, c->GetOutputPin(1), out->GetInputPin(0));
    prg->FindVar();
    prg->CreateCFCTempInfo();
    for (CCFCBox* box : {a, b, c})
        EXPECT_EQ(box->GetBoxVar()->GetType(), QStringLiteral("INT"));
    ASSERT_EQ(CAppGlobalFunc::GetCompileTarget(), 0);
    ASSERT_TRUE(prg->CheckPOUErrors()) << records(prg).toStdString();
    for (CCFCBox* box : {a, b, c})
        EXPECT_EQ(box->GetBoxVar()->GetType(), QStringLiteral("DINT"));
}

TEST_F(Compile, AFunctionResultReachesTheOperatorsMadeBeforeIt)
{
    // The ADD is made first and its rule runs before the function has its
    // result; the function's result passes the change on, so the ADD ends
    // with the function's INT rather than the BYTE of two missing inputs.
    CCFCBox* add = operatorBox(prg, QStringLiteral("ADD"), {"", ""}, 100);
    CCFCBox* fn = cfctest::addBox(prg, QStringLiteral("Fn"), 100, 500);
    ASSERT_EQ(fn->GetBoxKind(), int(CCFCBox::Function));
    ASSERT_LT(add->GetID(), fn->GetID());
    cfctest::link(prg, fn->GetOutputPin(1), add->GetInputPin(1));
    prg->FindVar();
    prg->CreateCFCTempInfo();
    ASSERT_NE(add->GetBoxVar(), nullptr);
    EXPECT_EQ(add->GetBoxVar()->GetType(), QStringLiteral("INT"));
}

TEST_F(Compile, OperatorAndGuardTrees)
{
    // N := N + 1 through an ADD box (a counter); the output from the box's
    // data output under the EN/ENO variable when EN is linked, from ENO
    // unguarded.
    ASSERT_EQ(CAppGlobalFunc::GetCompileTarget(), 0);
    CCFCBox* add = operatorBox(prg, QStringLiteral("ADD"), {"N", "1"}, 100);
    CCFCOutput* out = cfctest::addOutput(prg, QStringLiteral("N"), 700, 100);
    cfctest::link(prg, add->GetOutputPin(1), out->GetInputPin(0));
    // On target 0 the sum is computed in DINT (the computing type of INT).
    EXPECT_EQ(body(prg).toStdString(),
              "Assign/3(GlobalAddr/7 @PRG.VP_PRG_1 Add/3(ConvFrom2/3(SymbolValue/2 @PRG.N) ConvFrom8/3(Const/8 1)))\n"
              "Assign/2(GlobalAddr/7 @PRG.N ConvFrom3/2(SymbolValue/3 @PRG.VP_PRG_1))");

    SetUp();
    CCFCBox* gt = operatorBox(prg, QStringLiteral("GT"), {"N", "M"}, 100);
    gt->GetInputPin(0)->SetVisible(true);
    gt->GetOutputPin(0)->SetVisible(true);
    CCFCInput* en = cfctest::addInput(prg, QStringLiteral("A"), 100, 300);
    cfctest::link(prg, en->GetOutputPin(0), gt->GetInputPin(0));
    CCFCOutput* data = cfctest::addOutput(prg, QStringLiteral("Y"), 700, 100);
    cfctest::link(prg, gt->GetOutputPin(1), data->GetInputPin(0));
    CCFCOutput* eno = cfctest::addOutput(prg, QStringLiteral("B"), 700, 300);
    cfctest::link(prg, gt->GetOutputPin(0), eno->GetInputPin(0));
    EXPECT_EQ(body(prg).toStdString(),
              "Assign/8(GlobalAddr/7 @PRG.VP_PRG_EN_1 SymbolValue/8 @PRG.A)\n"
              "If/0(SymbolValue/8 @PRG.VP_PRG_EN_1)\n"
              "  Assign/8(GlobalAddr/7 @PRG.VP_PRG_1 Gt/2(SymbolValue/2 @PRG.N SymbolValue/2 @PRG.M))\n"
              "If/0(SymbolValue/8 @PRG.VP_PRG_EN_1)\n"
              "  Assign/8(GlobalAddr/7 @PRG.Y SymbolValue/8 @PRG.VP_PRG_1)\n"
              "Assign/8(GlobalAddr/7 @PRG.B SymbolValue/8 @PRG.VP_PRG_EN_1)");
}

TEST_F(Compile, CodeGeneratorResultsBecomeMessages)
{
    // The code generator's refusals, by compile target, each positioned on
    // the POU (module type 4, no element).
    const struct {
        int result;
        quint8 target;
        int index;
        QString text;
    } cases[] = {
        {3301, 0, 3301, QStringLiteral("编译错误：POU编译生成机器码超过限制 512 k")},
        {3301, 2, 3301, QStringLiteral("编译错误：POU编译生成机器码超过限制 64 k")},
        {3301, 5, 3301, QStringLiteral("编译错误：POU编译生成机器码超过限制 128 k")},
        {3301, 3, 3301, QStringLiteral("编译错误：POU编译生成机器码超过限制  k")},
        {3302, 0, 3302, QStringLiteral("编译错误：栈溢出")},
        {3366, 0, 3300,
         QStringLiteral("编译错误：在编译'Prg'时，发生一个软件内部错误，请试着简化'Prg'中的复杂语句后再次编译；"
                        "如果该问题仍然存在，请联系厂商解决！")},
        {17, 0, 3300, QStringLiteral("编译错误：软件内部错误，请联系厂商！")},
    };
    for (const auto& c : cases) {
        SetUp();
        CTrgCfgInfo target;
        target.Target().compileTarget = c.target;
        CTrgCfgInfo* previous = CAppGlobalFunc::GetTrgCfgInfo();
        CAppGlobalFunc::SetTrgCfgInfo(&target);
        assign(prg, QStringLiteral("A"), QStringLiteral("Y"));
        ASSERT_TRUE(prg->CheckPOUErrors());
        const int answer = c.result;
        CCFCPOU::SetCodeGeneratorForTests([answer](tagXcgTreeNode*) { return answer; });
        EXPECT_FALSE(prg->CompilePOU());
        CCFCPOU::SetCodeGeneratorForTests({});
        CAppGlobalFunc::SetTrgCfgInfo(previous);
        ASSERT_EQ(prg->GetErrorList().size(), 1);
        const CError* e = prg->GetErrorList().first();
        EXPECT_EQ(e->GetErrorIndex(), c.index) << c.result;
        EXPECT_EQ(CError::GetErrorTypeStringByIndex(e->GetErrorIndex()) + e->GetErrorContent(), c.text) << c.result;
        EXPECT_EQ(e->GetElementPosition().GetModuleType(), 4);
        EXPECT_EQ(e->GetElementPosition().GetCFCElementID(), -1);
        EXPECT_FALSE(prg->IsPOUCompiled());
        TearDown();
    }
}

TEST_F(Compile, FindingsSelectTheirElementOrPin)
{
    CCFCBox* box = cfctest::addBox(prg, QStringLiteral("ADD"), 300, 100);
    CElementPosition at;
    at.SetModuleType(4);
    at.SetCFCElementAndPin(qint16(box->GetID()), 2, 1);
    EXPECT_TRUE(prg->FindErrorElementPosition(&at));
    EXPECT_EQ(prg->GetCFCPOUMultiSelecte()->m_nKind, int(CCFCPOUMultiSelected::Pin));
    EXPECT_TRUE(box->GetOutputPin(1)->IsSelected());
    EXPECT_FALSE(box->IsSelected());
    at.SetCFCElementAndPin(qint16(box->GetID()), 0, 0);
    EXPECT_TRUE(prg->FindErrorElementPosition(&at));
    EXPECT_TRUE(box->IsSelected());
    EXPECT_EQ(prg->GetSingleSelectElement(), box);
    CElementPosition selected;
    CElementPosition* out = &selected;
    EXPECT_TRUE(prg->GetCurSelectElementPostion(out));
    EXPECT_EQ(selected.GetCFCElementID(), box->GetID());
    EXPECT_EQ(selected.GetModuleType(), 4);
    EXPECT_EQ(selected.GetPOUName(), QStringLiteral("Prg"));
    // An element that is gone selects nothing.
    at.SetCFCElementAndPin(999, 0, 0);
    EXPECT_FALSE(prg->FindErrorElementPosition(&at));
    EXPECT_EQ(prg->GetSingleSelectElement(), nullptr);
}

TEST_F(Compile, BoxesFollowRenamedTypes)
{
    // The function's boxes take the new name, their result pin too; other
    // boxes stay as they are.
    CCFCBox* fn = cfctest::addBox(prg, QStringLiteral("Fn"), 300, 100);
    CCFCBox* add = cfctest::addBox(prg, QStringLiteral("ADD"), 300, 300);
    ASSERT_EQ(fn->GetBoxKind(), int(CCFCBox::Function));
    prg->SetPOUChanged(false);
    prg->ChangeBoxName(QStringLiteral("fn"), QStringLiteral("Fn2"));
    EXPECT_EQ(fn->GetElementText(), QStringLiteral("FN2"));
    EXPECT_EQ(fn->GetBoxKind(), int(CCFCBox::Function));
    EXPECT_EQ(fn->GetOutputPin(1)->GetPinName(), QStringLiteral("Fn2"));
    EXPECT_EQ(add->GetElementText(), QStringLiteral("ADD"));
    EXPECT_TRUE(prg->IsPOUChanged());

    // An instance box recognises its instance again.
    CCFCBox* fb = cfctest::addBox(prg, QStringLiteral("Fb"), 300, 500, QStringLiteral("f1"));
    fb->SetBoxVar(nullptr);
    prg->RefreshFBBoxVar();
    ASSERT_NE(fb->GetBoxVar(), nullptr);
    EXPECT_EQ(fb->GetBoxVar()->GetName().compare(QStringLiteral("F1"), Qt::CaseInsensitive), 0);
    EXPECT_EQ(fb->GetBoxVar()->GetType(), QStringLiteral("Fb"));
    prg->UpdateForSyncWithVar();
    EXPECT_FALSE(prg->GetSycWithVarFlag());
}

namespace {

// "name type refer element" of every record the project holds for the POU.
QStringList crossRecords(vp::test::ProjectBuilder& project, const QString& pou)
{
    return project.crossRecords(pou, [](const CCrossRecord* r) {
        return QStringLiteral("%1 %2 %3 %4")
            .arg(r->GetVarName(), r->GetVarType())
            .arg(int(r->GetReferType()))
            .arg(r->m_position.GetCFCElementID());
    });
}

}  // namespace

TEST_F(Compile, CrossReferences)
{
    // A program's own variables carry its name; the index of an array
    // element is read too; an instance box is a call.
    CCFCOutput* y = assign(prg, QStringLiteral("A"), QStringLiteral("Y"));
    const int a = y->GetInputPin(0)->GetLine()->GetOutputElementID();
    CCFCOutput* m = assign(prg, QStringLiteral("ARR[N]"), QStringLiteral("M"), 0, 200);
    const int arr = m->GetInputPin(0)->GetLine()->GetOutputElementID();
    CCFCBox* fb = cfctest::addBox(prg, QStringLiteral("Fb"), 300, 400, QStringLiteral("F1"));
    // A box that calls no block records nothing (its constants neither).
    operatorBox(prg, QStringLiteral("ADD"), {"1", "2"}, 600);
    ASSERT_TRUE(prg->CheckPOUErrors()) << records(prg).toStdString();
    EXPECT_EQ(crossRecords(*project, QStringLiteral("Prg")),
              (QStringList{QStringLiteral("Prg.A BOOL 0 %1").arg(a), QStringLiteral("Prg.ARR ARRAY 0 %1").arg(arr),
                           QStringLiteral("Prg.F1 FB 3 %1").arg(fb->GetID()),
                           QStringLiteral("Prg.M INT 1 %1").arg(m->GetID()), QStringLiteral("Prg.N INT 0 %1").arg(arr),
                           QStringLiteral("Prg.Y BOOL 1 %1").arg(y->GetID())}));

    // A function's input is its own (local) variable.
    CCFCPOU* fn = pou("Fn");
    CCFCOutput* result = assign(fn, QStringLiteral("P"), QStringLiteral("Fn"));
    ASSERT_TRUE(fn->CheckPOUErrors()) << records(fn).toStdString();
    const int p = result->GetInputPin(0)->GetLine()->GetOutputElementID();
    EXPECT_TRUE(crossRecords(*project, QStringLiteral("Fn")).contains(QStringLiteral("P INT 0 %1").arg(p)))
        << crossRecords(*project, QStringLiteral("Fn")).join('|').toStdString();

    // A failed check records nothing.
    CCFCPOU* empty = pou("Empty");
    cfctest::addInput(empty, QStringLiteral("P"), 100, 100);
    cfctest::addOutput(empty, QStringLiteral("Empty"), 300, 300);
    EXPECT_FALSE(empty->CheckPOUErrors());
    EXPECT_TRUE(crossRecords(*project, QStringLiteral("Empty")).isEmpty());
}

TEST_F(Compile, WarningsPassTheCheckAndACompiledPouIsNotCheckedAgain)
{
    // A lone input only warns: the check passes with the warning in the list
    // and records the chart's cross references.
    CCFCOutput* y = assign(prg, QStringLiteral("A"), QStringLiteral("Y"));
    cfctest::addInput(prg, QStringLiteral("B"), 100, 400);
    ASSERT_TRUE(prg->CheckPOUErrors()) << records(prg).toStdString();
    ASSERT_EQ(prg->GetErrorList().size(), 1);
    EXPECT_TRUE(prg->GetErrorList().first()->IsWarning());
    EXPECT_EQ(prg->GetErrorList().first()->GetErrorIndex(), 2700);
    EXPECT_TRUE(
        crossRecords(*project, QStringLiteral("Prg")).contains(QStringLiteral("Prg.Y BOOL 1 %1").arg(y->GetID())));

    // Compiled: the check clears the list and passes without running.
    ASSERT_TRUE(prg->CompilePOU());
    ASSERT_TRUE(prg->IsPOUCompiled());
    auto* stale = new CError;
    stale->SetErrorIndex(2514);
    prg->GetErrorList().append(stale);
    EXPECT_TRUE(prg->CheckPOUErrors());
    EXPECT_TRUE(prg->GetErrorList().isEmpty());
}

TEST_F(Compile, BoxChecks)
{
    // Each case a chart of its own, checked by the POU's check; the
    // messages positioned on the box.
    struct Case {
        const char* what;
        std::function<CCFCBox*(int y)> make;
        QStringList expected;  // index, position side/pin, text
        bool marksArrays = false;  // the POU is marked as using array elements
    };
    auto linked = [this](CCFCBox* box, int pin, const char* from, int y) {
        CCFCInput* in = cfctest::addInput(prg, QString::fromLatin1(from), 100, y);
        cfctest::link(prg, in->GetOutputPin(0), box->GetInputPin(pin));
    };
    auto used = [this](CCFCBox* box, int y) {
        cfctest::link(prg, box->GetOutputPin(1), cfctest::addOutput(prg, QStringLiteral("N"), 700, y)->GetInputPin(0));
    };
    // ADD of N and M with EN shown and fed by `en`.
    auto enFedBy = [&](const char* en) {
        return [&, en](int y) {
            CCFCBox* box = cfctest::addBox(prg, QStringLiteral("ADD"), 300, y);
            box->GetInputPin(0)->SetVisible(true);
            linked(box, 0, en, y);
            linked(box, 1, "N", y + 40);
            linked(box, 2, "M", y + 80);
            used(box, y);
            return box;
        };
    };
    // `op` of a and b with its first input, or its result, negated.
    auto negated = [&](const char* op, const char* a, const char* b, bool result) {
        return [&, op, a, b, result](int y) {
            CCFCBox* box = cfctest::addBox(prg, QString::fromLatin1(op), 300, y);
            linked(box, 1, a, y);
            linked(box, 2, b, y + 40);
            CCFCPin* pin = result ? static_cast<CCFCPin*>(box->GetOutputPin(1)) : box->GetInputPin(1);
            pin->SetNegate(true);
            used(box, y);
            return box;
        };
    };
    const QList<Case> cases = {
        {"unknown type", [this](int y) { return cfctest::addBox(prg, QStringLiteral("FOO"), 300, y); },
         {"2506 0/0 块元件'FOO'#0 语义错误：块类型'FOO'不存在"}},
        {"operator of no group: the EN and output checks still run",
         [&](int y) {
             CCFCBox* box = cfctest::addBox(prg, QStringLiteral("FOO"), 300, y);
             box->SetBoxKind(CCFCBox::Operator);
             box->GetInputPin(0)->SetVisible(true);
             linked(box, 0, "N", y);
             return box;
         },
         {"2506 0/0 块元件'FOO'#0 语义错误：块类型'FOO'不存在",
          "2502 1/0 块元件'FOO'#0 EN 类型错误：不能将'INT'类型转换为'BOOL'类型"}},
        {"instance of another type only 2513",
         [this](int y) { return cfctest::addBox(prg, QStringLiteral("Fb"), 300, y, QStringLiteral("A")); },
         {"2513 0/0 块元件'Fb'#0 语义错误：未关联'Fb'类型功能块类型变量"}},
        {"instance text naming no variable: 2513 only, the POU marked",
         [this](int y) { return cfctest::addBox(prg, QStringLiteral("Fb"), 300, y, QStringLiteral("NOSUCH")); },
         {"2513 0/0 块元件'Fb'#0 语义错误：未关联'Fb'类型功能块类型变量"}, true},
        {"EN fed by BIT", enFedBy("BT"), {}},
        {"EN fed by a truth constant (ZO)", enFedBy("1"), {}},
        {"negated AND input fed by a WORD", negated("AND", "WORD#16#F0", "WORD#3", false),
         {"2502 1/1 块元件'AND'#0 IN0 类型错误：只有'BIT'和'BOOL'类型数据可以被置反"}},
        {"negated ADD result of type INT", negated("ADD", "N", "M", true),
         {"2502 2/1 块元件'ADD'#0 OUT 类型错误：只有'BIT'和'BOOL'类型数据可以被置反"}},
        {"EN fed by INT", enFedBy("N"),
         {"2502 1/0 块元件'ADD'#0 EN 类型错误：不能将'INT'类型转换为'BOOL'类型"}},
        {"open operands and first output",
         [this](int y) { return cfctest::addBox(prg, QStringLiteral("ADD"), 300, y); },
         {"2502 1/1 块元件'ADD'#0 IN0 类型错误：缺少数据", "2502 1/2 块元件'ADD'#0 IN1 类型错误：缺少数据",
          "w2700 2/1 块元件'ADD'#0 OUT 警告：没有输出"}},
        {"DIV by a constant 0",
         [&](int y) {
             CCFCBox* box = cfctest::addBox(prg, QStringLiteral("DIV"), 300, y);
             linked(box, 1, "N", y);
             linked(box, 2, "0", y + 40);
             used(box, y);
             return box;
         },
         {"2508 1/2 块元件'DIV'#0 IN1 语义错误：除数不能为0"}},
        {"MAX of a STRING",
         [&](int y) {
             CCFCBox* box = cfctest::addBox(prg, QStringLiteral("MAX"), 300, y);
             linked(box, 1, "S1", y);
             linked(box, 2, "N", y + 40);
             used(box, y);
             return box;
         },
         {"2510 1/1 块元件'MAX'#0 IN0 语义错误： 'STRING(80)'类型不能参与'MAX'操作"}},
        {"AND of an INT",
         [&](int y) {
             CCFCBox* box = cfctest::addBox(prg, QStringLiteral("AND"), 300, y);
             linked(box, 1, "N", y);
             linked(box, 2, "A", y + 40);
             used(box, y);
             return box;
         },
         // The result takes the widest input, INT, which a BOOL does not fit.
         {"2502 1/1 块元件'AND'#0 IN0 类型错误：只有'ANY_BIT'类型可以作为'AND'的输入",
          "2502 1/2 块元件'AND'#0 IN1 类型错误：不能将'BOOL'类型转换为'INT'类型"}},
        {"constant out of an instance input's range",
         [&](int y) {
             CCFCBox* box = cfctest::addBox(prg, QStringLiteral("Fb"), 300, y, QStringLiteral("F1"));
             linked(box, 2, "70000", y);
             return box;
         },
         {"2502 1/2 块元件'Fb'#0 P 类型错误：常量超出类型INT取值范围"}},
        {"a constant into a function's in-out",
         [&](int y) {
             CCFCBox* box = cfctest::addBox(prg, QStringLiteral("Fn"), 300, y);
             linked(box, 1, "N", y);
             linked(box, 2, "A", y + 40);
             linked(box, 3, "5", y + 80);
             used(box, y);
             return box;
         },
         {"2502 1/3 块元件'Fn'#0 IO 类型错误：函数'in_out'参数不能为只读数据"}},
        {"sound", [&](int y) {
             CCFCBox* box = cfctest::addBox(prg, QStringLiteral("Fb"), 300, y, QStringLiteral("F1"));
             return box;
         },
         {}},
    };
    for (const Case& c : cases) {
        SetUp();
        CCFCBox* box = c.make(300);
        box->SetExecuteOrder(0);
        prg->CheckPOUErrors();
        QStringList got;
        for (const CError* e : prg->GetErrorList())
            if (e->GetElementPosition().GetCFCElementID() == box->GetID())
                got << QStringLiteral("%1%2 %3/%4 %5")
                       .arg(e->IsWarning() ? "w" : "")
                       .arg(e->GetErrorIndex())
                       .arg(int(e->GetElementPosition().GetPinKind()))
                       .arg(e->GetElementPosition().GetPinIndex())
                           .arg(e->GetErrorContent());
        EXPECT_EQ(got.join('\n').toStdString(), c.expected.join('\n').toStdString()) << c.what;
        EXPECT_EQ(prg->GetPOUHasArr(), c.marksArrays) << c.what;
    }
}

TEST_F(Compile, ErrorsLeftByAPreCompileUpdateAreShownByTheCompile)
{
    // The check during a pre-compile update keeps its findings unshown and
    // passes; the compile that stops on them shows them, so it never fails
    // without a message.
    QStringList shown;
    const auto connection = QObject::connect(CDisplayInfoMgr::getInstance(), &CDisplayInfoMgr::send2CompileInfoWindow,
                                             [&shown](CDisplayInfo& info) {
                                                 if (const CError* e = info.getCError())
                                                     shown << e->GetErrorContent();
                                             });
    cfctest::addOutput(prg, QStringLiteral("Y"), 300, 100);
    prg->SetUpdateByPreCompile(true);
    EXPECT_TRUE(prg->CheckPOUErrors());
    EXPECT_TRUE(shown.isEmpty());
    prg->SetUpdateByPreCompile(false);
    EXPECT_FALSE(prg->CompilePOU());
    EXPECT_EQ(shown, QStringList{QStringLiteral("类型错误：缺少数据")});
    // Shown once: a second compile does not repeat them.
    EXPECT_FALSE(prg->CompilePOU());
    EXPECT_EQ(shown.size(), 1);
    QObject::disconnect(connection);
}

TEST_F(Compile, ConversionsTheTargetLacksAreRefused)
{
    const struct {
        const char* op;
        bool lreal;
        bool wide;
        const char* expected;
    } cases[] = {
        {"LREAL_TO_INT", false, true, "2507 块元件'LREAL_TO_INT'#0 语义错误：不支持指令'LREAL_TO_INT'"},
        {"LINT_TO_DINT", true, false, "2507 块元件'LINT_TO_DINT'#0 语义错误：不支持指令'LINT_TO_DINT'"},
        {"LREAL_TO_INT", true, true, ""},
        {"TRUNC", false, false, ""},
    };
    for (const auto& c : cases) {
        SetUp();
        CTrgCfgInfo target;
        target.m_supportLReal = c.lreal;
        target.m_support64Bit = c.wide;
        CTrgCfgInfo* previous = CAppGlobalFunc::GetTrgCfgInfo();
        CAppGlobalFunc::SetTrgCfgInfo(&target);
        CCFCBox* box = cfctest::addBox(prg, QString::fromLatin1(c.op), 300, 100);
        CCFCInput* in = cfctest::addInput(prg, QStringLiteral("R"), 100, 100);
        cfctest::link(prg, in->GetOutputPin(0), box->GetInputPin(1));
        cfctest::link(prg, box->GetOutputPin(1), cfctest::addOutput(prg, QStringLiteral("D"), 600, 100)->GetInputPin(0));
        box->SetExecuteOrder(0);
        checkOnly(prg, box);
        QStringList got;
        for (const CError* e : prg->GetErrorList())
            if (e->GetErrorIndex() == 2507)
                got << QStringLiteral("%1 %2").arg(e->GetErrorIndex()).arg(e->GetErrorContent());
        EXPECT_EQ(got.join('\n').toStdString(), c.expected) << c.op;
        CAppGlobalFunc::SetTrgCfgInfo(previous);
        TearDown();
    }
}

TEST_F(Compile, TemporariesStayConsistent)
{
    // A stale temporary of the same name is replaced, so box and map hold
    // the same variable.
    CCFCBox* shl = operatorBox(prg, QStringLiteral("SHL"), {"S1", "N"}, 100);
    CCFCBox* add = operatorBox(prg, QStringLiteral("ADD"), {"N", "M"}, 400);
    auto* stale = new CBaseDB(CCFCBox::EnEnoTempName(QStringLiteral("Prg"), shl->GetID()), QStringLiteral("INT"), 1);
    ASSERT_TRUE(prg->AddBoxVarToPOUTempVarMap(stale));
    prg->FindVar();
    prg->CreateCFCTempInfo();
    CBaseDB* stored = nullptr;
    ASSERT_TRUE(prg->LookupTempVarOfBox(CCFCBox::EnEnoTempName(QStringLiteral("Prg"), shl->GetID()), stored));
    EXPECT_EQ(stored, shl->GetEnEnoVar());
    EXPECT_EQ(stored->GetType(), QStringLiteral("BOOL"));

    // Settling skips a box without result (a shift of a STRING) and still
    // settles the boxes after it.
    EXPECT_EQ(shl->GetBoxVar(), nullptr);
    ASSERT_NE(add->GetBoxVar(), nullptr);
    ASSERT_EQ(CAppGlobalFunc::GetCompileTarget(), 0);
    prg->CreateTempInfoForDispatchingOffset();
    EXPECT_EQ(add->GetBoxVar()->GetType(), QStringLiteral("DINT"));
}

TEST_F(Compile, ResultsMadeOutsideTheCheck)
{
    CBaseDB* stored = nullptr;
    auto inMap = [&](CCFCBox* box) {
        stored = nullptr;
        return prg->LookupTempVarOfBox(CCFCBox::ResultTempName(QStringLiteral("Prg"), box->GetID()), stored) &&
               stored == box->GetBoxVar();
    };

    // A first result per box kind: ADR a POINTER TO BOOL, another operator
    // a BOOL, both at 0; a function its return type; an instance nothing.
    CCFCBox* adr = operatorBox(prg, QStringLiteral("adr"), {"N"}, 100);
    CCFCBox* add = operatorBox(prg, QStringLiteral("ADD"), {"N", "M"}, 300);
    CCFCBox* fn = cfctest::addBox(prg, QStringLiteral("Fn"), 400, 500);
    CCFCBox* fb = cfctest::addBox(prg, QStringLiteral("Fb"), 400, 700, QStringLiteral("F1"));
    prg->FindVar();
    for (CCFCBox* box : {adr, add, fn, fb})
        prg->CreateInitVarForBox(box);
    auto* pointer = qobject_cast<CPointerDB*>(adr->GetBoxVar());
    ASSERT_NE(pointer, nullptr);
    EXPECT_EQ(pointer->GetType(), QStringLiteral("POINTER"));
    EXPECT_EQ(pointer->GetTypeID(), 13);
    EXPECT_EQ(pointer->GetPointerType(), QStringLiteral("BOOL"));
    EXPECT_EQ(pointer->GetInitValue(), QStringLiteral("0"));
    EXPECT_EQ(pointer->GetRefID(), 4);
    EXPECT_TRUE(inMap(adr));
    ASSERT_NE(add->GetBoxVar(), nullptr);
    EXPECT_EQ(add->GetBoxVar()->GetType(), QStringLiteral("BOOL"));
    EXPECT_EQ(add->GetBoxVar()->GetTypeID(), 0);
    EXPECT_EQ(add->GetBoxVar()->GetInitValue(), QStringLiteral("0"));
    EXPECT_TRUE(inMap(add));
    ASSERT_NE(fn->GetBoxVar(), nullptr);
    EXPECT_EQ(fn->GetBoxVar()->GetType(), QStringLiteral("INT"));
    EXPECT_TRUE(inMap(fn));
    EXPECT_EQ(fb->GetBoxVar()->GetName(), QStringLiteral("F1"));  // the instance, untouched

    // ADR outside the check: with a result, a new POINTER to what input 1
    // shows, under the same name; without one, only the changed flag.
    prg->CreateTempVarForAddrOperator(adr);
    pointer = qobject_cast<CPointerDB*>(adr->GetBoxVar());
    ASSERT_NE(pointer, nullptr);
    EXPECT_EQ(pointer->GetPointerType(), QStringLiteral("INT"));
    EXPECT_EQ(pointer->GetInitValue(), QStringLiteral("0"));
    EXPECT_TRUE(inMap(adr));
    CCFCBox* bare = operatorBox(prg, QStringLiteral("ADR"), {"M"}, 900);
    bare->SetTempVarChangedFlag(false);
    prg->CreateTempVarForAddrOperator(bare);
    EXPECT_EQ(bare->GetBoxVar(), nullptr);
    EXPECT_TRUE(bare->GetTempVarChangedFlag());

    // VAL takes what the pointer points to.
    CCFCBox* val = operatorBox(prg, QStringLiteral("VAL"), {"P1"}, 1100);
    prg->FindVar();
    prg->CreateTempVarForValOperator(val);
    ASSERT_NE(val->GetBoxVar(), nullptr);
    EXPECT_EQ(val->GetBoxVar()->GetType(), QStringLiteral("INT"));
    EXPECT_TRUE(inMap(val));
}

TEST_F(Compile, AFailedCheckTurnsZoResultsAndPointersToThemIntoBytes)
{
    // MOVE of a truth constant has a ZO result; ADR of it (refused: a box
    // result that is no instance) a POINTER TO ZO. The failed check leaves
    // BYTE and POINTER TO BYTE, and the POU changed.
    CCFCBox* move = operatorBox(prg, QStringLiteral("MOVE"), {"1"}, 100);
    CCFCBox* adr = operatorBox(prg, QStringLiteral("ADR"), {}, 400);
    cfctest::link(prg, move->GetOutputPin(1), adr->GetInputPin(1));
    CCFCOutput* out = cfctest::addOutput(prg, QStringLiteral("P1"), 900, 100);
    cfctest::link(prg, adr->GetOutputPin(1), out->GetInputPin(0));
    prg->FindVar();
    prg->CreateCFCTempInfo();
    ASSERT_NE(move->GetBoxVar(), nullptr);
    ASSERT_EQ(move->GetBoxVar()->GetTypeID(), 25);
    auto* pointer = qobject_cast<CPointerDB*>(adr->GetBoxVar());
    ASSERT_NE(pointer, nullptr);
    ASSERT_EQ(pointer->GetPointerType(), QStringLiteral("ZO"));

    prg->SetPOUChanged(false);
    EXPECT_FALSE(prg->CheckPOUErrors());
    move = qobject_cast<CCFCBox*>(prg->GetCFCElementByID(move->GetID()));
    adr = qobject_cast<CCFCBox*>(prg->GetCFCElementByID(adr->GetID()));
    ASSERT_TRUE(move && adr && move->GetBoxVar());
    EXPECT_EQ(move->GetBoxVar()->GetType(), QStringLiteral("BYTE"));
    pointer = qobject_cast<CPointerDB*>(adr->GetBoxVar());
    ASSERT_NE(pointer, nullptr);
    EXPECT_EQ(pointer->GetPointerType(), QStringLiteral("BYTE"));
    EXPECT_EQ(pointer->GetInitValue(), QStringLiteral("0"));
    EXPECT_TRUE(prg->IsPOUChanged());
}

TEST_F(Compile, ConstantsThroughMoveChains)
{
    // 300 through two MOVE boxes into a USINT: out of range; 200 fits.
    const struct {
        const char* constant;
        bool fits;
    } cases[] = {{"300", false}, {"200", true}};
    int y = 0;
    for (const auto& c : cases) {
        y += 300;
        CCFCBox* first = operatorBox(prg, QStringLiteral("MOVE"), {QString::fromLatin1(c.constant)}, y);
        CCFCBox* second = cfctest::addBox(prg, QStringLiteral("MOVE"), 600, y);
        cfctest::link(prg, first->GetOutputPin(1), second->GetInputPin(1));
        CCFCOutput* out = cfctest::addOutput(prg, QStringLiteral("US"), 900, y);
        cfctest::link(prg, second->GetOutputPin(1), out->GetInputPin(0));
        prg->FindVar();
        prg->CreateCFCTempInfo();
        QString constant;
        EXPECT_EQ(second->IsMoveSourceConstInRange(prg, CIECDataTypeInfo::GetIECType(QStringLiteral("USINT")), constant),
                  c.fits)
            << c.constant;
        EXPECT_EQ(constant.toStdString(), c.constant);
        checkOnly(prg, out);
        EXPECT_EQ(records(prg).contains(QStringLiteral("常量超出类型USINT取值范围")), !c.fits) << records(prg).toStdString();
        clearErrors(prg);
    }
}

TEST_F(Compile, MuxCascade)
{
    // K <= 0 takes IN0, K >= the last index the last input, K = k input k;
    // the INT selector compares with the index converted to INT.
    CCFCBox* mux = operatorBox(prg, QStringLiteral("MUX"), {"N", "M", "N"}, 100);
    CCFCOutput* out = cfctest::addOutput(prg, QStringLiteral("M"), 700, 100);
    cfctest::link(prg, mux->GetOutputPin(1), out->GetInputPin(0));
    const std::string in0 = "Assign/3(GlobalAddr/7 @PRG.VP_PRG_1 ConvFrom2/3(SymbolValue/2 @PRG.M))";
    const std::string in1 = "Assign/3(GlobalAddr/7 @PRG.VP_PRG_1 ConvFrom2/3(SymbolValue/2 @PRG.N))";
    const std::string index = "ConvFrom3/2(Const/3 ";
    EXPECT_EQ(body(prg).toStdString(),
              "IfElse/0(Le/2(SymbolValue/2 @PRG.N " + index + "0)))\n  " + in0 + "\nelse\n  IfElse/0(Ge/2(SymbolValue/2 @PRG.N " +
                  index + "1)))\n    " + in1 + "\nAssign/2(GlobalAddr/7 @PRG.M ConvFrom3/2(SymbolValue/3 @PRG.VP_PRG_1))");
}

TEST_F(Compile, MuxOfOneAndOfThreeInputs)
{
    // One data input (as a record may hold it): a single test K <= 0 without
    // an else part; three: K <= 0, K = 1, K >= 2.
    const struct {
        int inputs;
        const char* conditions;
    } cases[] = {{1, "Le 0"}, {3, "Le 0|Eq 1|Ge 2"}};
    for (const auto& c : cases) {
        SetUp();
        CCFCBox* mux = cfctest::addBox(prg, QStringLiteral("MUX"), 400, 100);
        setInputPinCount(prg, mux, c.inputs + 2);
        for (int i = 1; i < mux->GetInputPinCount(); ++i) {
            CCFCInput* in = cfctest::addInput(prg, QStringLiteral("N"), 100, 60 * i);
            cfctest::link(prg, in->GetOutputPin(0), mux->GetInputPin(i));
        }
        CCFCOutput* out = cfctest::addOutput(prg, QStringLiteral("M"), 700, 100);
        cfctest::link(prg, mux->GetOutputPin(1), out->GetInputPin(0));
        const QString code = body(prg);
        QStringList found;
        const QRegularExpression test(QStringLiteral("IfElse/0\\((Le|Eq|Ge)/2\\(SymbolValue/2 @PRG.N ConvFrom3/2\\(Const/3 (\\d+)"));
        for (auto it = test.globalMatch(code); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            found << m.captured(1) + QLatin1Char(' ') + m.captured(2);
        }
        EXPECT_EQ(found.join('|').toStdString(), c.conditions) << code.toStdString();
        EXPECT_EQ(code.count(QStringLiteral("else")), c.inputs - 1) << code.toStdString();
    }
}

TEST_F(Compile, ForcedTargetsAreLeftAlone)
{
    // On a target that forces, an output to a forceable variable assigns
    // only while its force mark is clear.
    CTrgCfgInfo target;
    target.m_supportForce = 1;
    CTrgCfgInfo* previous = CAppGlobalFunc::GetTrgCfgInfo();
    CAppGlobalFunc::SetTrgCfgInfo(&target);
    CCFCOutput* out = assign(prg, QStringLiteral("A"), QStringLiteral("Y"));
    ASSERT_NE(out->GetVar(), nullptr);
    out->GetVar()->SetNeedForce(true);
    const QString dump = body(prg);
    CAppGlobalFunc::SetTrgCfgInfo(previous);
    const QStringList lines = dump.split('\n');
    ASSERT_EQ(lines.size(), 2) << dump.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("If/0(LogicNot/"))) << dump.toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("  Assign/8(GlobalAddr/7 @PRG.Y SymbolValue/8 @PRG.A)"));
}

TEST_F(Compile, StringPointerAndBlockOperatorTrees)
{
    // Operators whose result is a STRING, a pointer or a block, and the
    // STRING comparisons, each with an output element writing the result:
    // a conversion to STRING is the routine's call writing the temporary,
    // which the output copies bounded by its own capacity (an element of a
    // STRING array by the element's, whatever its subscripts); STRING values
    // compare by the routine's sign; a pointer moves by bytes.
    ASSERT_EQ(CAppGlobalFunc::GetCompileTarget(), 0);
    const struct {
        const char* op;
        QStringList inputs;
        const char* output;
        const char* body;
    } cases[] = {
        {"INT_TO_STRING", {"N"}, "S1",
             "Call/7(ArgCell/6(ConvFrom2/6(SymbolValue/2 @PRG.N) ArgCell/5(Const/5 1 ArgCell/7(GlobalAddr/7 @PRG.VP_PRG_1 ArgCell/0))) GlobalAddr/7 @SIMPLE_TO_STRING)\n"
             "Call/0(ArgCell/7(GlobalAddr/7 @PRG.S1 ArgCell/7(GlobalAddr/7 @PRG.VP_PRG_1 ArgCell/3(Const/3 80 ArgCell/0))) GlobalAddr/7 @SYSSTRMEMCPY)"},
        {"LREAL_TO_STRING", {"R"}, "S2",
             "Call/7(ArgCell/11(ConvFrom10/11(SymbolValue/10 @PRG.R) ArgCell/5(Const/5 22 ArgCell/7(GlobalAddr/7 @PRG.VP_PRG_1 ArgCell/0))) GlobalAddr/7 @REAL_TO_STRING)\n"
             "Call/0(ArgCell/7(GlobalAddr/7 @PRG.S2 ArgCell/7(GlobalAddr/7 @PRG.VP_PRG_1 ArgCell/3(Const/3 20 ArgCell/0))) GlobalAddr/7 @SYSSTRMEMCPY)"},
        {"STRING_TO_INT", {"S1"}, "N",
             "Assign/2(GlobalAddr/7 @PRG.VP_PRG_1 ConvFrom6/2(Call/6(ArgCell/7(GlobalAddr/7 @PRG.S1 ArgCell/5(Const/5 1 ArgCell/0)) GlobalAddr/7 @STRING_TO_SIMPLE)))\n"
             "Assign/2(GlobalAddr/7 @PRG.N SymbolValue/2 @PRG.VP_PRG_1)"},
        {"EQ", {"S1", "S2"}, "A",
             "Assign/8(GlobalAddr/7 @PRG.VP_PRG_1 Eq/2(Call/2(ArgCell/7(GlobalAddr/7 @PRG.S1 ArgCell/7(GlobalAddr/7 @PRG.S2 ArgCell/0)) GlobalAddr/7 @SYSSTRCMP) Const/2 0))\n"
             "Assign/8(GlobalAddr/7 @PRG.A SymbolValue/8 @PRG.VP_PRG_1)"},
        {"LT", {"S1", "'abc'"}, "A",
             "Assign/8(GlobalAddr/7 @PRG.VP_PRG_1 Lt/2(Call/2(ArgCell/7(GlobalAddr/7 @PRG.S1 ArgCell/7(Data/7 \"abc\" ArgCell/0)) GlobalAddr/7 @SYSSTRCMP) Const/2 0))\n"
             "Assign/8(GlobalAddr/7 @PRG.A SymbolValue/8 @PRG.VP_PRG_1)"},
        {"ADR", {"N"}, "P1",
             "Assign/7(GlobalAddr/7 @PRG.VP_PRG_1 GlobalAddr/7 @PRG.N)\n"
             "Assign/7(GlobalAddr/7 @PRG.P1 SymbolValue/7 @PRG.VP_PRG_1)"},
        {"VAL", {"P1"}, "M",
             "Assign/2(GlobalAddr/7 @PRG.VP_PRG_1 MemRead/2(SymbolValue/7 @PRG.P1))\n"
             "Assign/2(GlobalAddr/7 @PRG.M SymbolValue/2 @PRG.VP_PRG_1)"},
        {"ADD", {"P1", "D"}, "P1",
             "Assign/7(GlobalAddr/7 @PRG.VP_PRG_1 AddrAdd/7(SymbolValue/7 @PRG.P1 SymbolValue/3 @PRG.D))\n"
             "Assign/7(GlobalAddr/7 @PRG.P1 SymbolValue/7 @PRG.VP_PRG_1)"},
        {"SUB", {"P1", "2"}, "P1",
             "Assign/7(GlobalAddr/7 @PRG.VP_PRG_1 AddrSub/7(SymbolValue/7 @PRG.P1 Const/4 2))\n"
             "Assign/7(GlobalAddr/7 @PRG.P1 SymbolValue/7 @PRG.VP_PRG_1)"},
        {"INT_TO_STRING", {"N"}, "SA[2]",
             "Call/7(ArgCell/6(ConvFrom2/6(SymbolValue/2 @PRG.N) ArgCell/5(Const/5 1 ArgCell/7(GlobalAddr/7 @PRG.VP_PRG_1 ArgCell/0))) GlobalAddr/7 @SIMPLE_TO_STRING)\n"
             "Call/0(ArgCell/7(AddrAdd/7(GlobalAddr/7 @PRG.SA Mul/3(Add/3(Const/3 0 Mul/3(Const/3 1 Sub/3(ConvFrom4/3(Const/4 2) Const/3 0))) Const/3 11)) ArgCell/7(GlobalAddr/7 @PRG.VP_PRG_1 ArgCell/3(Const/3 10 ArgCell/0))) GlobalAddr/7 @SYSSTRMEMCPY)"},
        {"INT_TO_STRING", {"N"}, "SA[M]",
             "Call/7(ArgCell/6(ConvFrom2/6(SymbolValue/2 @PRG.N) ArgCell/5(Const/5 1 ArgCell/7(GlobalAddr/7 @PRG.VP_PRG_1 ArgCell/0))) GlobalAddr/7 @SIMPLE_TO_STRING)\n"
             "Call/0(ArgCell/7(AddrAdd/7(GlobalAddr/7 @PRG.SA Mul/3(Add/3(Const/3 0 Mul/3(Const/3 1 Sub/3(ConvFrom2/3(SymbolValue/2 @PRG.M) Const/3 0))) Const/3 11)) ArgCell/7(GlobalAddr/7 @PRG.VP_PRG_1 ArgCell/3(Const/3 10 ArgCell/0))) GlobalAddr/7 @SYSSTRMEMCPY)"},
        {"INT_TO_STRING", {"N"}, "SB[1]",
             "Call/7(ArgCell/6(ConvFrom2/6(SymbolValue/2 @PRG.N) ArgCell/5(Const/5 1 ArgCell/7(GlobalAddr/7 @PRG.VP_PRG_1 ArgCell/0))) GlobalAddr/7 @SIMPLE_TO_STRING)\n"
             "Call/0(ArgCell/7(AddrAdd/7(GlobalAddr/7 @PRG.SB Mul/3(Add/3(Const/3 0 Mul/3(Const/3 1 Sub/3(ConvFrom8/3(Const/8 1) Const/3 0))) Const/3 81)) ArgCell/7(GlobalAddr/7 @PRG.VP_PRG_1 ArgCell/3(Const/3 80 ArgCell/0))) GlobalAddr/7 @SYSSTRMEMCPY)"},
        {"INT_TO_STRING", {"N"}, "SC[1,2]",
             "Call/7(ArgCell/6(ConvFrom2/6(SymbolValue/2 @PRG.N) ArgCell/5(Const/5 1 ArgCell/7(GlobalAddr/7 @PRG.VP_PRG_1 ArgCell/0))) GlobalAddr/7 @SIMPLE_TO_STRING)\n"
             "Call/0(ArgCell/7(AddrAdd/7(GlobalAddr/7 @PRG.SC Mul/3(Add/3(Add/3(Const/3 0 Mul/3(Const/3 3 Sub/3(ConvFrom8/3(Const/8 1) Const/3 0))) Mul/3(Const/3 1 Sub/3(ConvFrom4/3(Const/4 2) Const/3 0))) Const/3 6)) ArgCell/7(GlobalAddr/7 @PRG.VP_PRG_1 ArgCell/3(Const/3 5 ArgCell/0))) GlobalAddr/7 @SYSSTRMEMCPY)"},
        {"MOVE", {"S1"}, "SA[1]",
             "Call/0(ArgCell/7(GlobalAddr/7 @PRG.VP_PRG_1 ArgCell/7(GlobalAddr/7 @PRG.S1 ArgCell/3(Const/3 80 ArgCell/0))) GlobalAddr/7 @SYSSTRMEMCPY)\n"
             "Call/0(ArgCell/7(AddrAdd/7(GlobalAddr/7 @PRG.SA Mul/3(Add/3(Const/3 0 Mul/3(Const/3 1 Sub/3(ConvFrom8/3(Const/8 1) Const/3 0))) Const/3 11)) ArgCell/7(GlobalAddr/7 @PRG.VP_PRG_1 ArgCell/3(Const/3 10 ArgCell/0))) GlobalAddr/7 @SYSSTRMEMCPY)"},
        {"MOVE", {"SA[M]"}, "S1",
             "Call/0(ArgCell/7(GlobalAddr/7 @PRG.VP_PRG_1 ArgCell/7(AddrAdd/7(GlobalAddr/7 @PRG.SA Mul/3(Add/3(Const/3 0 Mul/3(Const/3 1 Sub/3(ConvFrom2/3(SymbolValue/2 @PRG.M) Const/3 0))) Const/3 11)) ArgCell/3(Const/3 10 ArgCell/0))) GlobalAddr/7 @SYSSTRMEMCPY)\n"
             "Call/0(ArgCell/7(GlobalAddr/7 @PRG.S1 ArgCell/7(GlobalAddr/7 @PRG.VP_PRG_1 ArgCell/3(Const/3 80 ArgCell/0))) GlobalAddr/7 @SYSSTRMEMCPY)"},
        {"MOVE", {"ARR[M]"}, "N",
             "Assign/2(GlobalAddr/7 @PRG.VP_PRG_1 MemRead/2(AddrAdd/7(GlobalAddr/7 @PRG.ARR Mul/3(Add/3(Const/3 0 Mul/3(Const/3 1 Sub/3(ConvFrom2/3(SymbolValue/2 @PRG.M) Const/3 0))) Const/3 2))))\n"
             "Assign/2(GlobalAddr/7 @PRG.N SymbolValue/2 @PRG.VP_PRG_1)"},
        {"MOVE", {"S1"}, "S2",
             "Call/0(ArgCell/7(GlobalAddr/7 @PRG.VP_PRG_1 ArgCell/7(GlobalAddr/7 @PRG.S1 ArgCell/3(Const/3 80 ArgCell/0))) GlobalAddr/7 @SYSSTRMEMCPY)\n"
             "Call/0(ArgCell/7(GlobalAddr/7 @PRG.S2 ArgCell/7(GlobalAddr/7 @PRG.VP_PRG_1 ArgCell/3(Const/3 20 ArgCell/0))) GlobalAddr/7 @SYSSTRMEMCPY)"},
        // An empty STRING constant moves through a temporary of one character.
        {"MOVE", {"''"}, "S1",
             "Call/0(ArgCell/7(GlobalAddr/7 @PRG.VP_PRG_1 ArgCell/7(Data/7 \"\" ArgCell/3(Const/3 1 ArgCell/0))) GlobalAddr/7 @SYSSTRMEMCPY)\n"
             "Call/0(ArgCell/7(GlobalAddr/7 @PRG.S1 ArgCell/7(GlobalAddr/7 @PRG.VP_PRG_1 ArgCell/3(Const/3 80 ArgCell/0))) GlobalAddr/7 @SYSSTRMEMCPY)"},
    };
    for (const auto& c : cases) {
        SetUp();
        CCFCBox* box = operatorBox(prg, QString::fromLatin1(c.op), c.inputs, 100);
        CCFCOutput* out = cfctest::addOutput(prg, QString::fromLatin1(c.output), 700, 100);
        cfctest::link(prg, box->GetOutputPin(1), out->GetInputPin(0));
        EXPECT_EQ(body(prg).toStdString(), c.body) << c.op;
    }
}

TEST_F(Compile, ABlockMoveFedByABoxCopiesFromTheBoxsTemporary)
{
    // MOVE of a STRING fed by another MOVE: the source is the first box's
    // result, a temporary that no text names, copied from its address: a
    // program's global, a function's local, a block's instance member.
    project->pou(QStringLiteral("FUNCTION FS : INT VAR_INPUT A : STRING; END_VAR VAR T : STRING; END_VAR"), QString(),
                 vp::PouLang::CFC)
        .pou(QStringLiteral("FUNCTION_BLOCK FBS VAR_INPUT A : STRING; END_VAR VAR T : STRING; END_VAR"), QString(),
             vp::PouLang::CFC)
        .pou(QStringLiteral("PROGRAM PS VAR A : STRING; T : STRING; END_VAR"), QString(), vp::PouLang::CFC);
    ASSERT_TRUE(project->ok()) << project->errors().join('\n').toStdString();
    const struct {
        const char* pou;
        const char* copy;  // the second MOVE's copy; %1, %2 the boxes' ids
    } cases[] = {
        {"PS", "Call/0(ArgCell/7(GlobalAddr/7 @PS.VP_PS_%2 ArgCell/7(GlobalAddr/7 @PS.VP_PS_%1 ArgCell/3(Const/3 80 "
               "ArgCell/0))) GlobalAddr/7 @SYSSTRMEMCPY)"},
        {"FS", "Call/0(ArgCell/7(LocalAddr/7 @pName ArgCell/7(LocalAddr/7 @pName ArgCell/3(Const/3 80 ArgCell/0))) "
               "GlobalAddr/7 @SYSSTRMEMCPY)"},
        {"FBS", "Call/0(ArgCell/7(AddrAdd/7(SymbolValue/7 @pName Const/3 244) ArgCell/7(AddrAdd/7(SymbolValue/7 @pName "
                "Const/3 163) ArgCell/3(Const/3 80 ArgCell/0))) GlobalAddr/7 @SYSSTRMEMCPY)"},
    };
    for (const auto& c : cases) {
        CCFCPOU* p = pou(c.pou);
        ASSERT_NE(p, nullptr) << c.pou;
        CCFCBox* first = operatorBox(p, QStringLiteral("MOVE"), {"A"}, 100);
        CCFCBox* second = cfctest::addBox(p, QStringLiteral("MOVE"), 700, 100);
        cfctest::link(p, first->GetOutputPin(1), second->GetInputPin(1));
        CCFCOutput* t = cfctest::addOutput(p, QStringLiteral("T"), 1000, 100);
        cfctest::link(p, second->GetOutputPin(1), t->GetInputPin(0));
        if (p->GetPOUType() == vp::PouType::Function)
            cfctest::link(p, cfctest::addInput(p, QStringLiteral("1"), 100, 400)->GetOutputPin(0),
                          cfctest::addOutput(p, QStringLiteral("FS"), 1000, 400)->GetInputPin(0));
        QString copy = QString::fromLatin1(c.copy);
        copy.replace(QLatin1String("%1"), QString::number(first->GetID()))
            .replace(QLatin1String("%2"), QString::number(second->GetID()));
        const QString dump = body(p);
        EXPECT_TRUE(dump.split('\n').contains(copy)) << c.pou << "\n" << dump.toStdString();
    }
}

TEST_F(Compile, OperatorResultsOfUserTypes)
{
    // MOVE, SEL, VAL and shifts of structures, enumerations, arrays and
    // function block instances get a temporary of that type, ABS of an
    // enumeration a UINT as of an INT; an instance of the
    // block that holds the box cannot be declared there: 2521, no temporary.
    project.reset();
    project = std::make_unique<vp::test::ProjectBuilder>();
    project->type(QStringLiteral("TYPE Pt : STRUCT X : INT; Y : INT; END_STRUCT END_TYPE"))
        .type(QStringLiteral("TYPE Color : (RED, GREEN); END_TYPE"))
        .pou(QStringLiteral("FUNCTION_BLOCK Fb VAR_INPUT X1 : BOOL; END_VAR VAR SELF : POINTER TO Fb; END_VAR"),
             QString(), vp::PouLang::CFC)
        .group(QStringLiteral("G"), QStringLiteral("VAR_GLOBAL GF : Fb; END_VAR"))
        .pou(QStringLiteral("PROGRAM Prg VAR P : Pt; C1 : Color; C2 : Color; G : BOOL; F1 : Fb; "
                            "ARR : ARRAY[0..9] OF INT; PP : POINTER TO Pt; END_VAR"),
             QString(), vp::PouLang::CFC);
    ASSERT_TRUE(project->ok()) << project->errors().join('\n').toStdString();
    CCFCPOU* p = pou("Prg");
    CCFCPOU* fb = pou("Fb");
    ASSERT_TRUE(p && fb);
    const struct {
        CCFCPOU* in;
        const char* op;
        QStringList inputs;
        int typeId;  // -1: no temporary
        const char* type;
        const char* records;
    } cases[] = {
        {p, "MOVE", {"P"}, 11, "PT", ""},
        {p, "SEL", {"G", "C1", "C2"}, 10, "Color", ""},
        {p, "MOVE", {"F1"}, 24, "FB", ""},
        {p, "MOVE", {"ARR"}, 9, "ARRAY", ""},
        {p, "VAL", {"PP"}, 11, "PT", ""},
        {p, "SHL", {"C1", "1"}, 10, "Color", ""},
        {p, "ABS", {"C1"}, 16, "UINT", ""},
        {fb, "VAL", {"SELF"}, -1, "", "2521 块元件'VAL'# 语义错误：声明'Fb'类型中间变量时发生死锁"},
        // A MOVE with its input linked but without a result has nothing to
        // move the value to.
        {fb, "MOVE", {"GF"}, -1, "",
         "2521 块元件'MOVE'# 语义错误：声明'Fb'类型中间变量时发生死锁\n"
         "2502 块元件'MOVE'# IN 类型错误：输入数据无效"},
    };
    int y = 0;
    for (const auto& c : cases) {
        CCFCBox* box = operatorBox(c.in, QString::fromLatin1(c.op), c.inputs, y += 200);
        c.in->FindVar();
        c.in->CreateCFCTempInfo();
        box->CheckOperatorInputs(c.in);
        CBaseDB* var = box->GetBoxVar();
        if (c.typeId < 0) {
            EXPECT_EQ(var, nullptr) << c.op;
        } else {
            ASSERT_NE(var, nullptr) << c.op << " " << c.inputs.join(',').toStdString();
            EXPECT_EQ(var->GetTypeID(), c.typeId) << c.op;
            EXPECT_EQ(var->GetType().toStdString(), c.type) << c.op;
            EXPECT_EQ(var->GetName(), CCFCBox::ResultTempName(c.in->GetPOUName(), box->GetID()));
        }
        QStringList own;  // the messages at this box
        for (const CError* e : c.in->GetErrorList())
            if (e->GetElementPosition().GetCFCElementID() == box->GetID())
                own << QStringLiteral("%1 %2").arg(e->GetErrorIndex()).arg(unnumbered(e->GetErrorContent()));
        EXPECT_EQ(own.join('\n').toStdString(), c.records) << c.op;
        clearErrors(c.in);
    }
}

TEST_F(Compile, AddressDereferenceSizeAndMathInputChecks)
{
    // ADR takes a variable: not a constant, a POINTER, or a box result
    // other than an instance; VAL takes a POINTER; SIZEOF anything typed;
    // the math routines numbers that go into the basic-math type; a
    // conversion its source type; SEL a truth value and MUX an integer as
    // selector; a shift an integer count; DIV no zero divisor (a REAL
    // zero by its value); an open operand is missing data.
    // "+" feeds the operator from an ADD box's result instead of an input.
    const struct {
        const char* op;
        QStringList inputs;
        const char* records;
    } cases[] = {
        {"ADR", {"N"}, ""},
        {"ADR", {"5"}, "2502 块元件'ADR'#0 IN 类型错误：常量不能取地址"},
        {"ADR", {"BT"}, "2502 块元件'ADR'#0 IN 类型错误：'BIT'不能作为'ADR'操作的输入"},
        {"ADR", {"P1"}, "2502 块元件'ADR'#0 IN 类型错误：'POINTER'不能作为'ADR'操作的输入"},
        {"ADR", {"AB"}, "2502 块元件'ADR'#0 IN 类型错误：'BIT'不能作为'ADR'操作的输入"},
        {"ADR", {"+"}, "2502 块元件'ADR'#0 IN 类型错误：ADR操作的输入如果是块元件，则只能是功能块。"},
        {"VAL", {"P1"}, ""},
        {"VAL", {"N"}, "2502 块元件'VAL'#0 IN 类型错误：只有'POINTER'类型变量才能取值"},
        {"VAL", {""}, "2502 块元件'VAL'#0 IN 类型错误：缺少数据"},
        {"SIZEOF", {"ARR"}, ""},
        {"SIZEOF", {"SA[M]"}, ""},
        {"INT_TO_REAL", {"D"}, "2502 块元件'INT_TO_REAL'#0 IN 类型错误：不能将'DINT'类型转换为'INT'类型"},
        {"REAL_TO_INT", {"D"}, "w2502 块元件'REAL_TO_INT'#0 IN 类型错误：类型'DINT'转换为类型'REAL'，精度可能丢失！"},
        {"SEL", {"N", "M", "N"}, "2502 块元件'SEL'#0 G 类型错误：不能将'INT'类型转换为'BOOL'类型"},
        {"MUX", {"R", "N", "M"}, "2502 块元件'MUX'#0 K 类型错误：不能将'REAL'类型转换为'整数'类型"},
        {"MUX", {"A", "N", "M"}, "2502 块元件'MUX'#0 K 类型错误：不能将'BOOL'类型转换为'整数'类型"},
        {"SHL", {"N", "R"}, "2502 块元件'SHL'#0 N 类型错误： 'REAL'类型不能参与'SHL'操作"},
        {"GT", {"N", "D"}, ""},
        {"DIV", {"R", "0.0"}, "2508 块元件'DIV'#0 IN1 语义错误：除数不能为0"},
        {"DIV", {"R", "REAL#0.0"}, "2508 块元件'DIV'#0 IN1 语义错误：除数不能为0"},
        {"DIV", {"R", "REAL#1.0E-37"}, ""},
        // Written without a type the constant is an LREAL, which has room for it.
        {"DIV", {"R", "1.0E-39"}, ""},
        {"DIV", {"0", "N"}, ""},
        {"ADD", {"N", "", "M"}, "2502 块元件'ADD'#0 IN1 类型错误：缺少数据"},
        {"SIZEOF", {""}, "2502 块元件'SIZEOF'#0 IN 类型错误：输入数据无效"},
        {"SQRT", {"N"}, ""},
        {"EXPT", {"R", "D"}, ""},
        {"SQRT", {"S1"},
         "2502 块元件'SQRT'#0 IN 类型错误： 'STRING(80)'类型不能参与'SQRT'操作\n"
         "2502 块元件'SQRT'#0 IN 类型错误：不能将'STRING(80)'类型转换为'LREAL'类型"},
    };
    for (const auto& c : cases) {
        SetUp();
        const bool fromBox = c.inputs.value(0) == QLatin1String("+");
        CCFCBox* box = operatorBox(prg, QString::fromLatin1(c.op), fromBox ? QStringList() : c.inputs, 100);
        if (fromBox) {
            CCFCBox* add = operatorBox(prg, QStringLiteral("ADD"), {"N", "M"}, 400);
            cfctest::link(prg, add->GetOutputPin(1), box->GetInputPin(1));
        }
        CCFCOutput* out = cfctest::addOutput(prg, QStringLiteral("Y"), 900, 100);
        cfctest::link(prg, box->GetOutputPin(1), out->GetInputPin(0));
        prg->FindVar();
        prg->CreateCFCTempInfo();
        box->CheckOperatorInputs(prg);
        EXPECT_EQ(records(prg).toStdString(), c.records) << c.op << " " << c.inputs.join(',').toStdString();
    }
}

TEST_F(Compile, OperatorNamesInAnyLetterCaseAsAStreamMayCarryThem)
{
    // The editor writes operator names in capitals; a stream may hold them
    // otherwise. "Adr" compiles to the address assignment, "adr" and "Val"
    // are checked as ADR and VAL.
    auto retyped = [this](const char* op, const char* as, const QStringList& inputs, const char* output) {
        SetUp();
        CCFCBox* box = operatorBox(prg, QString::fromLatin1(op), inputs, 100);
        cfctest::link(prg, box->GetOutputPin(1),
                      cfctest::addOutput(prg, QString::fromLatin1(output), 700, 100)->GetInputPin(0));
        const int id = box->GetID();
        auto utf16 = [](const char* text) {
            QByteArray bytes;
            QDataStream stream(&bytes, QIODevice::WriteOnly);
            stream << QString::fromLatin1(text);
            return bytes;
        };
        QByteArray bytes = cfctest::saveBytes(prg);
        EXPECT_EQ(bytes.count(utf16(op)), 1) << op;
        bytes.replace(utf16(op), utf16(as));
        EXPECT_TRUE(cfctest::loadBytes(prg, bytes)) << as;
        box = qobject_cast<CCFCBox*>(prg->GetCFCElementByID(id));
        EXPECT_TRUE(box && box->GetElementText() == QLatin1String(as)) << as;
        return box;
    };
    CCFCBox* adr = retyped("ADR", "Adr", {"N"}, "P1");
    ASSERT_NE(adr, nullptr);
    EXPECT_TRUE(body(prg).split('\n').contains(
        QStringLiteral("Assign/7(GlobalAddr/7 @PRG.VP_PRG_%1 GlobalAddr/7 @PRG.N)").arg(adr->GetID())))
        << body(prg).toStdString();
    const struct {
        const char* op;
        const char* as;
        const char* input;
        const char* output;
        const char* message;
    } checks[] = {
        {"ADR", "adr", "5", "P1", "块元件'adr'# IN 类型错误：常量不能取地址"},
        {"VAL", "Val", "N", "M", "块元件'Val'# IN 类型错误：只有'POINTER'类型变量才能取值"},
    };
    for (const auto& c : checks) {
        ASSERT_NE(retyped(c.op, c.as, {QString::fromLatin1(c.input)}, c.output), nullptr) << c.as;
        EXPECT_FALSE(prg->CheckPOUErrors()) << c.as;
        EXPECT_TRUE(unnumbered(records(prg)).split('\n').contains(QStringLiteral("2502 ") + QString::fromUtf8(c.message)))
            << c.as << "\n" << records(prg).toStdString();
    }
}

TEST_F(Compile, GroupChecksKeepToTheirOwnBoxes)
{
    // Every group check does nothing without a POU; those of one operator
    // (conversion, MOVE, SIZEOF, ADR, VAL) do nothing on a box of another.
    using Check = void (CCFCBox::*)(CCFCPOU*);
    const struct {
        const char* name;
        Check check;
        bool ownOperatorOnly;
    } checks[] = {
        {"conversion", &CCFCBox::CheckConversionInput, true}, {"MOVE", &CCFCBox::CheckMoveInput, true},
        {"SIZEOF", &CCFCBox::CheckSizeofInput, true},         {"ADR", &CCFCBox::CheckAdrInput, true},
        {"VAL", &CCFCBox::CheckValInput, true},               {"arithmetic", &CCFCBox::CheckArithmeticInputs, false},
        {"logic", &CCFCBox::CheckLogicInputs, false},         {"shift", &CCFCBox::CheckBitShiftInputs, false},
        {"comparison", &CCFCBox::CheckComparisonInputs, false},
        {"selection", &CCFCBox::CheckSelectionInputs, false}, {"basic math", &CCFCBox::CheckBasicMathInputs, false},
    };
    // ADD with its operands open and no result: any check that ran would
    // find something to report.
    CCFCBox* add = cfctest::addBox(prg, QStringLiteral("ADD"), 300, 100);
    CCFCBox* mul = cfctest::addBox(prg, QStringLiteral("MUL"), 300, 300);
    ASSERT_EQ(add->GetBoxVar(), nullptr);
    for (const auto& c : checks) {
        (add->*c.check)(nullptr);
        if (c.ownOperatorOnly)
            (mul->*c.check)(prg);
        EXPECT_EQ(records(prg).toStdString(), "") << c.name;
        clearErrors(prg);
    }
}

TEST_F(Compile, InOutParametersTakeExactlyTheirType)
{
    // An in-out parameter is passed by address: what feeds it must be a
    // variable of exactly its type (STRINGs of its capacity, arrays of its
    // shape), not negated; a box result of another type is refused too.
    project->pou(QStringLiteral("FUNCTION FnRef : INT VAR_INPUT X : INT; END_VAR VAR_IN_OUT T : STRING(10); "
                                "AR : ARRAY[0..9] OF INT; END_VAR"),
                 QString(), vp::PouLang::CFC)
        .pou(QStringLiteral("PROGRAM Host VAR S10 : STRING(10); S80 : STRING; A10 : ARRAY[0..9] OF INT; "
                            "A5 : ARRAY[0..4] OF INT; D : DINT; N : INT; R : INT; END_VAR"),
             QString(), vp::PouLang::CFC);
    ASSERT_TRUE(project->ok()) << project->errors().join('\n').toStdString();
    CCFCPOU* host = pou("Host");
    ASSERT_NE(host, nullptr);
    const struct {
        QStringList inputs;  // X, T, AR
        const char* records;
    } cases[] = {
        {{"N", "S10", "A10"}, ""},
        {{"N", "S80", "A10"}, "2502 块元件'FnRef'#2 T 类型错误：不能将'STRING(80)'类型转换为'STRING(10)'类型"},
        {{"N", "S10", "A5"}, "2502 块元件'FnRef'#4 AR 类型错误：不能将'ARRAY[0..4] OF INT'类型转换为'ARRAY[0..9] OF INT'类型"},
        {{"N", "'abc'", "A10"}, "2502 块元件'FnRef'#6 T 类型错误：函数'in_out'参数不能为只读数据"},
        {{"N", "S10", "!A10"},
         "2502 块元件'FnRef'#8 AR 类型错误：只有'BIT'和'BOOL'类型数据可以被置反\n"
         "2502 块元件'FnRef'#8 AR 类型错误：函数的'in_out'输入数据不能被取反\n"
         "2502 块元件'FnRef'#8 AR 类型错误：只有'BIT'和'BOOL'类型数据可以被置反"},
    };
    for (const auto& c : cases) {
        QStringList inputs = c.inputs;
        const bool negated = inputs.last().startsWith(QLatin1Char('!'));
        inputs.last().remove(QLatin1Char('!'));
        CCFCBox* box = operatorBox(host, QStringLiteral("FnRef"), inputs, 100);
        box->GetInputPin(3)->SetNegate(negated);
        CCFCOutput* out = cfctest::addOutput(host, QStringLiteral("R"), 900, 100);
        cfctest::link(host, box->GetOutputPin(1), out->GetInputPin(0));
        checkOnly(host, box);
        EXPECT_EQ(records(host).toStdString(), c.records) << c.inputs.join(',').toStdString();
        clearErrors(host);
    }
    // A box result feeding an in-out is a value nothing else can see
    // written back: refused as read-only, and checked by type as well.
    const struct {
        const char* op;
        const char* input;
        const char* records;
    } fed[] = {
        {"MOVE", "S10", "2502 块元件'FnRef'#10 T 类型错误：函数'in_out'参数不能为只读数据"},
        {"INT_TO_STRING", "N",
         "2502 块元件'FnRef'#13 T 类型错误：不能将'STRING(80)'类型转换为'STRING(10)'类型\n"
         "2502 块元件'FnRef'#13 T 类型错误：函数'in_out'参数不能为只读数据"},
    };
    for (const auto& c : fed) {
        CCFCBox* box = operatorBox(host, QStringLiteral("FnRef"), {"N", "", "A10"}, 300);
        CCFCBox* feeding = operatorBox(host, QString::fromLatin1(c.op), {QString::fromLatin1(c.input)}, 600);
        cfctest::link(host, feeding->GetOutputPin(1), box->GetInputPin(2));
        CCFCOutput* out = cfctest::addOutput(host, QStringLiteral("R"), 900, 300);
        cfctest::link(host, box->GetOutputPin(1), out->GetInputPin(0));
        checkOnly(host, box);
        EXPECT_EQ(records(host).toStdString(), c.records) << c.op;
        clearErrors(host);
    }
}

TEST_F(Compile, DirectAddressesOfInputsAndOutputs)
{
    // Inputs and outputs hand the addresses their texts reach to the
    // station; a variable bound to no address and a box hand nothing.
    CStation* station = project->station();
    station->ClearDirectAddressInfo();
    assign(prg, QStringLiteral("%MW5"), QStringLiteral("N"), 0, 100);
    assign(prg, QStringLiteral("M"), QStringLiteral("%QD4"), 0, 200);
    operatorBox(prg, QStringLiteral("ADD"), {"N", "M"}, 300);
    prg->CollectDirectVar();
    QStringList cells;
    for (const tagImmediateVar* c : station->DirectAddressInfos())
        cells << QStringLiteral("%1 %2 %3 %4").arg(c->name).arg(c->area).arg(c->size).arg(c->offset);
    EXPECT_EQ(cells.join('|').toStdString(), "Prg.%MW5 0 2 10|Prg.%QD4 2 4 16");
    station->ClearDirectAddressInfo();
}

TEST_F(Compile, AProgramThatGainedAnInput)
{
    // A program call passes no values, so a box may call only a program
    // without parameters: once the program gains an input the box is
    // refused, before and after its pins are brought up to date.
    project->pou(QStringLiteral("PROGRAM Worker VAR X : INT; END_VAR"), QString(), vp::PouLang::CFC);
    ASSERT_TRUE(project->ok()) << project->errors().join('\n').toStdString();
    CCFCBox* box = cfctest::addBox(prg, QStringLiteral("Worker"), 400, 100);
    auto pinNames = [&] {
        QStringList pins;
        for (const CCFCInputPin* p : box->InputPins())
            pins << p->GetPinName();
        pins << QStringLiteral("|");
        for (const CCFCOutputPin* p : box->OutputPins())
            pins << p->GetPinName();
        return pins.join(' ').toStdString();
    };
    const std::string refused = "2507 块元件'Worker'#0 语义错误：函数参数与定义不符";
    EXPECT_EQ(pinNames(), "EN | ENO");
    checkOnly(prg, box);
    EXPECT_EQ(records(prg).toStdString(), "");
    clearErrors(prg);

    auto* added = new CBaseDB;
    added->SetName(QStringLiteral("Y"));
    added->SetType(QStringLiteral("BOOL"));
    added->SetTypeID(0);
    ASSERT_TRUE(project->pouNamed(QStringLiteral("Worker"))->GetLocalVarContainer()->AddVar(added, vp::VarKind::Input));
    checkOnly(prg, box);
    EXPECT_EQ(records(prg).toStdString(), refused);
    clearErrors(prg);

    prg->UpdateBox(QStringLiteral("WORKER"), QString(), QString(), 0);
    EXPECT_EQ(pinNames(), "EN Y | ENO");
    checkOnly(prg, box);
    EXPECT_EQ(records(prg).toStdString(), refused);
}

TEST_F(Compile, BlockInOutTakesTheAddressOfAVariable)
{
    // A function block's in-out is passed by reference: the call stores the
    // address of the variable that feeds the pin in the instance's slot; a
    // constant has no address and is refused.
    project->pou(QStringLiteral("FUNCTION_BLOCK IoBlk VAR_IN_OUT Z : INT; END_VAR"), QString(), vp::PouLang::CFC)
        .pou(QStringLiteral("PROGRAM Host VAR B1 : IoBlk; N : INT; END_VAR"), QString(), vp::PouLang::CFC);
    ASSERT_TRUE(project->ok()) << project->errors().join('\n').toStdString();
    CCFCPOU* host = pou("Host");
    ASSERT_NE(host, nullptr);
    CCFCBox* box = cfctest::addBox(host, QStringLiteral("IoBlk"), 400, 100, QStringLiteral("B1"));
    CCFCInput* n = cfctest::addInput(host, QStringLiteral("N"), 100, 100);
    cfctest::link(host, n->GetOutputPin(0), box->GetInputPin(1));
    const QString dump = body(host);
    EXPECT_TRUE(dump.contains(QStringLiteral("Assign/7(AddrAdd/7(GlobalAddr/7 @HOST.B1 Const/3 0) GlobalAddr/7 @HOST.N)")))
        << dump.toStdString();

    CCFCBox* second = cfctest::addBox(host, QStringLiteral("IoBlk"), 400, 300, QStringLiteral("B1"));
    CCFCInput* five = cfctest::addInput(host, QStringLiteral("5"), 100, 300);
    cfctest::link(host, five->GetOutputPin(0), second->GetInputPin(1));
    host->SetPOUChanged(true);  // as inserting them through the editor marks the compiled chart
    checkOnly(host, second);
    const QString seen = records(host);
    EXPECT_TRUE(seen.startsWith(QStringLiteral("2502 块元件'IoBlk'#")) && !seen.contains(QLatin1Char('\n')) &&
                seen.endsWith(QStringLiteral(" Z 类型错误：函数'in_out'参数不能为只读数据")))
        << seen.toStdString();

    // The POU's check says so as well.
    project->pou(QStringLiteral("PROGRAM Host2 VAR B2 : IoBlk; END_VAR"), QString(), vp::PouLang::CFC);
    CCFCPOU* other = pou("Host2");
    ASSERT_NE(other, nullptr);
    CCFCBox* third = cfctest::addBox(other, QStringLiteral("IoBlk"), 400, 100, QStringLiteral("B2"));
    CCFCInput* seven = cfctest::addInput(other, QStringLiteral("7"), 100, 100);
    cfctest::link(other, seven->GetOutputPin(0), third->GetInputPin(1));
    EXPECT_FALSE(other->CheckPOUErrors());
    EXPECT_TRUE(records(other).contains(QStringLiteral("函数'in_out'参数不能为只读数据"))) << records(other).toStdString();
}

TEST_F(Compile, FunctionCallChecksFollowTheValuesType)
{
    // What feeds a function input is checked by its own type as the user
    // declared it: a structure, block or array of another layout is
    // refused, a negation needs a bit value on both sides, a negated
    // result needs a bit result, and a pointer is named once; every input
    // must be fed, a precision loss warns on an input, an in-out takes
    // exactly its type.
    project->type(QStringLiteral("TYPE Pt : STRUCT X : INT; Y : INT; END_STRUCT END_TYPE"))
        .type(QStringLiteral("TYPE Qt2 : STRUCT X : INT; Y : INT; END_STRUCT END_TYPE"))
        .pou(QStringLiteral("FUNCTION FnSt : INT VAR_INPUT S : Pt; END_VAR"), QString(), vp::PouLang::CFC)
        .pou(QStringLiteral("FUNCTION FnAr : INT VAR_INPUT AR : ARRAY[0..9] OF INT; END_VAR"), QString(),
             vp::PouLang::CFC)
        .pou(QStringLiteral("FUNCTION FnBa : INT VAR_INPUT AR : ARRAY[0..9] OF BIT; END_VAR"), QString(),
             vp::PouLang::CFC)
        .pou(QStringLiteral("FUNCTION FnIo : INT VAR_INPUT X : INT; END_VAR VAR_IN_OUT AR : ARRAY[0..9] OF INT; "
                            "END_VAR"),
             QString(), vp::PouLang::CFC)
        .pou(QStringLiteral("FUNCTION FnS : STRING VAR_INPUT X : INT; END_VAR"), QString(), vp::PouLang::CFC)
        .pou(QStringLiteral("FUNCTION FnR : INT VAR_INPUT A : INT; B : REAL; END_VAR VAR_IN_OUT IO : REAL; END_VAR"),
             QString(), vp::PouLang::CFC)
        .pou(QStringLiteral("PROGRAM Host VAR P : Pt; Q : Qt2; A10 : ARRAY[0..9] OF INT; A5 : ARRAY[0..4] OF INT; "
                            "B10 : ARRAY[0..9] OF BIT; N : INT; R : INT; P1 : POINTER TO INT; G : BOOL; "
                            "S : STRING; D : DINT; RR : REAL; END_VAR"),
             QString(), vp::PouLang::CFC);
    ASSERT_TRUE(project->ok()) << project->errors().join('\n').toStdString();
    CCFCPOU* host = pou("Host");
    ASSERT_NE(host, nullptr);
    const struct {
        const char* what;
        const char* fn;
        QStringList inputs;
        int negatedInput;  // 0: none
        bool negatedResult;
        const char* result;  // what output 1 feeds
        const char* records;  // "%1" stands for the box id
    } cases[] = {
        {"structure of another type", "FnSt", {"Q"}, 0, false, "R",
         "2502 块元件'FnSt'# S 类型错误：不能将'Qt2'类型转换为'Pt'类型"},
        {"structure of its type", "FnSt", {"P"}, 0, false, "R", ""},
        {"array of another shape", "FnAr", {"A5"}, 0, false, "R",
         "2502 块元件'FnAr'# AR 类型错误：不能将'ARRAY[0..4] OF INT'类型转换为'ARRAY[0..9] OF INT'类型"},
        {"array of its shape", "FnAr", {"A10"}, 0, false, "R", ""},
        {"array of bits", "FnBa", {"B10"}, 0, false, "R",
         "2502 块元件'FnBa'# AR 类型错误：函数'in'('in_out')参数不能为位类型数组"},
        {"negated INT pin fed by an INT: parameter and value", "FnAr", {"A10"}, 1, false, "R",
         "2502 块元件'FnAr'# AR 类型错误：只有'BIT'和'BOOL'类型数据可以被置反\n"
         "2502 块元件'FnAr'# AR 类型错误：只有'BIT'和'BOOL'类型数据可以被置反"},
        {"negated INT result", "FnSt", {"P"}, 0, true, "R",
         "2502 块元件'FnSt'# FnSt 类型错误：只有'BIT'和'BOOL'类型数据可以被置反"},
        {"pointer named once", "FnS", {"P1"}, 0, false, "S",
         "2502 块元件'FnS'# X 类型错误：不能将'POINTER TO INT'类型转换为'INT'类型"},
        {"an open input", "FnR", {"N", "", "RR"}, 0, false, "R", "2502 块元件'FnR'# B 类型错误：缺少数据"},
        {"DINT into a REAL input: a warning", "FnR", {"N", "D", "RR"}, 0, false, "R",
         "w2502 块元件'FnR'# B 类型错误：类型'DINT'转换为类型'REAL'，精度可能丢失！"},
        {"DINT into a REAL in-out: exactly its type", "FnR", {"N", "RR", "D"}, 0, false, "R",
         "2502 块元件'FnR'# IO 类型错误：不能将'DINT'类型转换为'REAL'类型"},
        {"a constant out of range", "FnR", {"70000", "RR", "RR"}, 0, false, "R",
         "2502 块元件'FnR'# A 类型错误：常量超出类型INT取值范围"},
    };
    int y = 0;
    for (const auto& c : cases) {
        CCFCBox* box = operatorBox(host, QString::fromLatin1(c.fn), c.inputs, y += 300);
        if (c.negatedInput)
            box->GetInputPin(c.negatedInput)->SetNegate(true);
        box->GetOutputPin(1)->SetNegate(c.negatedResult);
        CCFCOutput* out = cfctest::addOutput(host, QString::fromLatin1(c.result), 900, y);
        cfctest::link(host, box->GetOutputPin(1), out->GetInputPin(0));
        checkOnly(host, box);
        EXPECT_EQ(unnumbered(records(host)).toStdString(), QString::fromUtf8(c.records).toStdString())
            << c.what;
        clearErrors(host);
    }
}

TEST_F(Compile, BoxResultsAreNamedAsDeclared)
{
    // A box result reaching a check is named as the user would declare it:
    // an array from MOVE fits an in-out of its shape (only the read-only
    // finding remains), a pointer is named with one prefix.
    project->pou(QStringLiteral("FUNCTION FnIo : INT VAR_INPUT X : INT; END_VAR VAR_IN_OUT AR : ARRAY[0..9] OF INT; "
                                "END_VAR"),
                 QString(), vp::PouLang::CFC)
        .pou(QStringLiteral("PROGRAM Host VAR A10 : ARRAY[0..9] OF INT; N : INT; R : INT; P1 : POINTER TO INT; "
                            "S : STRING; END_VAR"),
             QString(), vp::PouLang::CFC);
    ASSERT_TRUE(project->ok()) << project->errors().join('\n').toStdString();
    CCFCPOU* host = pou("Host");
    ASSERT_NE(host, nullptr);
    CCFCBox* call = operatorBox(host, QStringLiteral("FnIo"), {"N", ""}, 100);
    CCFCBox* move = operatorBox(host, QStringLiteral("MOVE"), {"A10"}, 400);
    cfctest::link(host, move->GetOutputPin(1), call->GetInputPin(2));
    CCFCOutput* out = cfctest::addOutput(host, QStringLiteral("R"), 900, 100);
    cfctest::link(host, call->GetOutputPin(1), out->GetInputPin(0));
    checkOnly(host, call);
    EXPECT_EQ(unnumbered(records(host)).toStdString(),
              QStringLiteral("2502 块元件'FnIo'# AR 类型错误：函数'in_out'参数不能为只读数据")
                                    .toStdString());
    int id = -1;
    QString text;
    host->GetInputTypeByInputPin(call->GetInputPin(2), id, text);
    EXPECT_EQ(text.toStdString(), "ARRAY[0..9] OF INT");
    clearErrors(host);

    // EN and a multiplication fed by a pointer variable and by a MOVE of it.
    const struct {
        const char* what;
        bool throughMove;
        int pin;  // 0: EN, 1: the first operand
        const char* records;
    } cases[] = {
        {"EN from the variable", false, 0, "2502 块元件'MUL'# EN 类型错误：不能将'POINTER TO INT'类型转换为'BOOL'类型"},
        {"EN from a MOVE", true, 0, "2502 块元件'MUL'# EN 类型错误：不能将'POINTER TO INT'类型转换为'BOOL'类型"},
    };
    int y = 600;
    for (const auto& c : cases) {
        CCFCBox* mul = operatorBox(host, QStringLiteral("MUL"), {"N", "N"}, y += 300);
        mul->GetInputPin(0)->SetVisible(true);
        if (c.throughMove) {
            CCFCBox* m = operatorBox(host, QStringLiteral("MOVE"), {"P1"}, y + 150);
            cfctest::link(host, m->GetOutputPin(1), mul->GetInputPin(c.pin));
        } else {
            CCFCInput* in = cfctest::addInput(host, QStringLiteral("P1"), 100, y + 150);
            cfctest::link(host, in->GetOutputPin(0), mul->GetInputPin(c.pin));
        }
        CCFCOutput* r = cfctest::addOutput(host, QStringLiteral("R"), 900, y);
        cfctest::link(host, mul->GetOutputPin(1), r->GetInputPin(0));
        checkOnly(host, mul);
        EXPECT_EQ(unnumbered(records(host)).toStdString(),
                  QString::fromUtf8(c.records).toStdString())
            << c.what;
        clearErrors(host);
    }
}

TEST_F(Compile, MoveChainsCarryTheirConstantsRange)
{
    // 300 through two MOVE boxes does not fit a USINT, through an ADD it is
    // no constant, and a typed constant is tested by its value.
    const struct {
        const char* what;
        const char* first;  // what feeds the first MOVE (ADD: an ADD box)
        bool fits;
    } cases[] = {
        {"300 into USINT", "300", false},
        {"200 into USINT", "200", true},
        {"through an ADD", "ADD", true},
    };
    int y = 0;
    for (const auto& c : cases) {
        CCFCBox* first = nullptr;
        if (QString::fromLatin1(c.first) == QLatin1String("ADD")) {
            CCFCBox* add = operatorBox(prg, QStringLiteral("ADD"), {"300", "1"}, y += 300);
            first = operatorBox(prg, QStringLiteral("MOVE"), {""}, y + 100);
            cfctest::link(prg, add->GetOutputPin(1), first->GetInputPin(1));
        } else {
            first = operatorBox(prg, QStringLiteral("MOVE"), {QString::fromLatin1(c.first)}, y += 300);
        }
        CCFCBox* second = operatorBox(prg, QStringLiteral("MOVE"), {""}, y + 200);
        cfctest::link(prg, first->GetOutputPin(1), second->GetInputPin(1));
        QString constant;
        EXPECT_EQ(second->IsMoveSourceConstInRange(prg, DT_USINT, constant), c.fits) << c.what;
        EXPECT_EQ(second->GetLinkedSourcePin(second->GetInputPin(1), prg), first->GetOutputPin(1)) << c.what;
    }
    CCFCBox* add = operatorBox(prg, QStringLiteral("ADD"), {"300", "1"}, 2000);
    QString constant;
    EXPECT_TRUE(add->IsMoveSourceConstInRange(prg, DT_USINT, constant)) << "not a MOVE";
    EXPECT_EQ(add->GetLinkedSourcePin(add->GetInputPin(2), prg), add->GetLinkedSourceElement(add->GetInputPin(2), prg)->GetOutputPin(0));
    EXPECT_EQ(add->GetLinkedSourcePin(nullptr, prg), nullptr);
}

TEST_F(Compile, ReadOnlyInstancesAndStringOperatorsOfTheNrPlatform)
{
    project->pou(QStringLiteral("PROGRAM Host VAR CONSTANT F2 : Fb; END_VAR VAR N : INT; END_VAR"), QString(),
                 vp::PouLang::CFC);
    ASSERT_TRUE(project->ok()) << project->errors().join('\n').toStdString();
    CCFCPOU* host = pou("Host");
    CCFCBox* call = cfctest::addBox(host, QStringLiteral("Fb"), 300, 100, QStringLiteral("F2"));
    checkOnly(host, call);
    EXPECT_EQ(unnumbered(records(host)).toStdString(),
              QStringLiteral("2520 块元件'Fb'# 语义错误：在程序区，不能调用只读功能块实例F2").toStdString());
    clearErrors(host);

    const quint8 version = CAppGlobalFunc::GetAppVersion();
    for (quint8 platform : {quint8(1), quint8(0)}) {
        CAppGlobalFunc::SetAppVersion(platform);
        CCFCBox* conv = operatorBox(host, QStringLiteral("INT_TO_STRING"), {"N"}, 400 + platform * 200);
        checkOnly(host, conv);
        EXPECT_EQ(unnumbered(records(host)).toStdString(),
                  (platform == 1 ? QStringLiteral("2700 块元件'INT_TO_STRING'# OUT 警告：NR平台不支持带'STRING'类型的操作符块")
                                 : QStringLiteral("w2700 块元件'INT_TO_STRING'# OUT 警告：没有输出"))
                      .toStdString());
        clearErrors(host);
    }
    CAppGlobalFunc::SetAppVersion(version);
}

TEST_F(Compile, FunctionCallTrees)
{
    // A function box passes its inputs by value and its in-outs by address
    // and stores the result in its temporary; a STRING result is written
    // into a buffer whose address the call takes as its last argument,
    // then copied bounded by the target's capacity.
    const struct {
        const char* what;
        const char* fn;
        QStringList inputs;
        const char* target;
        const char* dump;
    } cases[] = {
        {"INT result", "Fn", {"N", "A", "M"}, "N", "Assign/2(GlobalAddr/7 @PRG.VP_PRG_1 Call/2(ArgCell/2(SymbolValue/2 @PRG.N ArgCell/8(SymbolValue/8 @PRG.A "
         "ArgCell/7(GlobalAddr/7 @PRG.M ArgCell/0))) GlobalAddr/7 @Fn))\n"
         "Assign/2(GlobalAddr/7 @PRG.N SymbolValue/2 @PRG.VP_PRG_1)"},
        {"STRING result", "FnStr", {"N"}, "S2", "LocalDecl/0 @pName\n"
         "Call/0(ArgCell/7(GlobalAddr/7 @PRG.VP_PRG_1 ArgCell/7(Call/7(ArgCell/2(SymbolValue/2 @PRG.N "
         "ArgCell/7(LocalAddr/7 @pName ArgCell/0)) GlobalAddr/7 @FnStr) ArgCell/3(Const/3 80 ArgCell/0))) "
         "GlobalAddr/7 @SYSSTRMEMCPY)\n"
         "Call/0(ArgCell/7(GlobalAddr/7 @PRG.S2 ArgCell/7(GlobalAddr/7 @PRG.VP_PRG_1 ArgCell/3(Const/3 20 "
         "ArgCell/0))) GlobalAddr/7 @SYSSTRMEMCPY)"},
    };
    for (const auto& c : cases) {
        SetUp();
        project->pou(QStringLiteral("FUNCTION FnStr : STRING VAR_INPUT X : INT; END_VAR"), QString(), vp::PouLang::CFC);
        ASSERT_TRUE(project->ok()) << project->errors().join('\n').toStdString();
        CCFCBox* box = operatorBox(prg, QString::fromLatin1(c.fn), c.inputs, 100);
        CCFCOutput* out = cfctest::addOutput(prg, QString::fromLatin1(c.target), 900, 100);
        cfctest::link(prg, box->GetOutputPin(1), out->GetInputPin(0));
        EXPECT_EQ(body(prg).toStdString(), std::string(c.dump)) << c.what;
        TearDown();
    }
}

TEST_F(Compile, ArithmeticEdgeCases)
{
    project->pou(QStringLiteral("PROGRAM Host VAR T : TIME; N : INT; R : REAL; P1 : POINTER TO INT; DA : DATE; "
                                "S : STRING; Y : INT; END_VAR"),
                 QString(), vp::PouLang::CFC);
    ASSERT_TRUE(project->ok()) << project->errors().join('\n').toStdString();
    CCFCPOU* host = pou("Host");
    ASSERT_NE(host, nullptr);
    const struct {
        const char* what;
        const char* op;
        QStringList inputs;
        const char* records;  // side/pin text; %1 the box id
    } cases[] = {
        {"TIME times INT", "MUL", {"T", "N"}, ""},
        {"INT times TIME", "MUL", {"N", "T"}, "1/1 块元件'MUL'# IN0 类型错误：不能将'INT'类型转换为'TIME'类型\n"
         "1/2 块元件'MUL'# IN1 类型错误：'TIME'类型参与'MUL'运算方式有误"},
        {"MOD of REALs", "MOD", {"R", "R"}, "1/1 块元件'MOD'# IN0 类型错误：不能将'REAL'类型转换为'DINT'类型\n"
         "1/2 块元件'MOD'# IN1 类型错误：不能将'REAL'类型转换为'DINT'类型"},
        {"two POINTERs added", "ADD", {"P1", "P1"}, "0/0 块元件'ADD'# 类型错误：'POINTER'类型参与'ADD'运算方式有误"},
        {"INT minus a POINTER", "SUB", {"N", "P1"}, "1/1 块元件'SUB'# IN0 类型错误：不能将'INT'类型转换为'POINTER'类型\n"
         "0/0 块元件'SUB'# 类型错误：'POINTER'类型参与'SUB'运算方式有误"},
        {"two POINTERs subtracted", "SUB", {"P1", "P1"}, ""},
        {"DATE result of ADD", "ADD", {"DA", "DA"}, "1/1 块元件'ADD'# IN0 类型错误： 'DATE'类型不能参与'ADD'操作\n"
         "1/2 块元件'ADD'# IN1 类型错误： 'DATE'类型不能参与'ADD'操作\n"
         "0/0 块元件'ADD'# 类型错误： 'DATE'类型不能参与'ADD'操作"},
        {"TIME result of DIV", "DIV", {"T", "T"}, "1/1 块元件'DIV'# IN0 类型错误： 'TIME'类型不能参与'DIV'操作\n"
         "1/2 块元件'DIV'# IN1 类型错误： 'TIME'类型不能参与'DIV'操作\n"
         "0/0 块元件'DIV'# 类型错误： 'TIME'类型不能参与'DIV'操作"},
        {"STRING into ADD with a result", "ADD", {"S", "N"}, "1/1 块元件'ADD'# IN0 类型错误：不能将'STRING(80)'类型转换为'INT'类型"},
        {"STRING into ADD without a result", "ADD", {"S", "S"}, "1/1 块元件'ADD'# IN0 类型错误： 'STRING(80)'类型不能参与'ADD'操作\n"
         "1/2 块元件'ADD'# IN1 类型错误： 'STRING(80)'类型不能参与'ADD'操作"},
    };
    int y = 0;
    for (const auto& c : cases) {
        CCFCBox* box = operatorBox(host, QString::fromLatin1(c.op), c.inputs, y += 300);
        checkOnly(host, box);
        QStringList got;
        for (const CError* e : host->GetErrorList())
            if (e->GetErrorIndex() != 2700)
                got << QStringLiteral("%1/%2 %3")
                           .arg(int(e->GetElementPosition().GetPinKind()))
                           .arg(e->GetElementPosition().GetPinIndex())
                           .arg(unnumbered(e->GetErrorContent()));
        clearErrors(host);
        EXPECT_EQ(got.join('\n').toStdString(), std::string(c.records)) << c.what;
    }
}

TEST_F(Compile, TypesAtPinsByName)
{
    // The named readers of a box's input types: the display form at an
    // index, the first input of a shift or basic-math box, a shift's
    // integer type and the widest source.
    CCFCBox* shl = operatorBox(prg, QStringLiteral("SHL"), {"N", "1"}, 100);
    CCFCBox* shlReal = operatorBox(prg, QStringLiteral("SHL"), {"R", "1"}, 300);
    CCFCBox* abs = operatorBox(prg, QStringLiteral("ABS"), {"S2"}, 500);
    CCFCBox* add = operatorBox(prg, QStringLiteral("ADD"), {"SI", "D", "N"}, 700);
    CCFCBox* sel = operatorBox(prg, QStringLiteral("SEL"), {"D", "N", "SI"}, 900);
    CCFCBox* open = operatorBox(prg, QStringLiteral("ADD"), {"N", ""}, 1100);
    prg->FindVar();
    EXPECT_EQ(prg->GetInputTypeByInputPinIndex(1, abs).toStdString(), "STRING(20)");
    EXPECT_EQ(prg->GetInputTypeByInputPinIndex(9, abs).toStdString(), "");
    EXPECT_EQ(prg->GetInputTypeOfBitShift(shl).toStdString(), "INT");
    EXPECT_EQ(prg->GetInputTypeOfBitShift(abs).toStdString(), "");
    EXPECT_EQ(prg->GetInputTypeOfBasicMath(abs).toStdString(), "STRING(20)");
    EXPECT_EQ(prg->GetInputTypeOfBasicMath(shl).toStdString(), "");
    EXPECT_EQ(prg->GetBitShiftOperatorType(shl).toStdString(), "INT");
    EXPECT_EQ(prg->GetBitShiftOperatorType(shlReal).toStdString(), "");
    EXPECT_EQ(prg->FindMaxPriorityPinType(add).toStdString(), "DINT");
    EXPECT_EQ(prg->FindMaxPriorityPinType(sel).toStdString(), "INT");
    EXPECT_EQ(prg->FindMaxPriorityPinType(open).toStdString(), "");
    EXPECT_EQ(prg->FindMaxPriorityPinType(shl).toStdString(), "INT");
}

TEST_F(Compile, AForcedTargetWithoutAReadableMarkIsNeverWritten)
{
    // A direct address forces on this target, but the layout places no
    // force mark for it: the output yields no statement (and the compile
    // fails) instead of writing over the force.
    CTrgCfgInfo target;
    target.m_supportForce = 1;
    target.m_supportDirectForce = true;
    CTrgCfgInfo* previous = CAppGlobalFunc::GetTrgCfgInfo();
    CAppGlobalFunc::SetTrgCfgInfo(&target);
    const QString address = QStringLiteral("%QW30000");
    const bool forceable = prg->CanBeForced(address);
    tagXcgTreeNode* mark = prg->GetForceMarkRightValueByVarText(address);
    CCFCOutput* out = assign(prg, QStringLiteral("N"), address);
    prg->FindVar();
    tagXcgTreeNode* statement = out->GenerateXcgNode(prg);
    CAppGlobalFunc::SetTrgCfgInfo(previous);
    ASSERT_TRUE(forceable);
    ASSERT_EQ(mark, nullptr);
    EXPECT_EQ(statement, nullptr);
}

TEST_F(Compile, ZoValuesAreNamedByWhatTakesThem)
{
    // A truth constant moved through MOVE is a ZO value: a function's
    // parameter names it "BYTE", a block instance's input and an output
    // "BOOL" (the constant itself is also out of TIME's range).
    project->pou(QStringLiteral("FUNCTION FnT : INT VAR_INPUT T : TIME; END_VAR"), QString(), vp::PouLang::CFC)
        .pou(QStringLiteral("FUNCTION_BLOCK FbT VAR_INPUT T : TIME; END_VAR"), QString(), vp::PouLang::CFC)
        .pou(QStringLiteral("PROGRAM Host VAR F : FbT; R : INT; TI : TIME; END_VAR"), QString(), vp::PouLang::CFC);
    ASSERT_TRUE(project->ok()) << project->errors().join('\n').toStdString();
    CCFCPOU* host = pou("Host");
    ASSERT_NE(host, nullptr);
    const struct {
        const char* what;
        const char* callee;  // empty: an output element TI
        const char* records;
    } cases[] = {
        {"function parameter", "FnT",
         "2502 块元件'FnT'# T 类型错误：常量超出类型TIME取值范围\n"
         "2502 块元件'FnT'# T 类型错误：不能将'BYTE'类型转换为'TIME'类型"},
        {"instance input", "FbT",
         "2502 块元件'FbT'# T 类型错误：常量超出类型TIME取值范围\n"
         "2502 块元件'FbT'# T 类型错误：不能将'BOOL'类型转换为'TIME'类型"},
        {"output element", "",
         "2502 类型错误：不能将'BOOL'类型转换为'TIME'类型\n"
         "2502 类型错误：常量超出类型TIME取值范围"},
    };
    int y = 0;
    for (const auto& c : cases) {
        CCFCBox* move = operatorBox(host, QStringLiteral("MOVE"), {"1"}, y += 300);
        const QString callee = QString::fromLatin1(c.callee);
        CCFCElement* checked = nullptr;
        if (callee.isEmpty()) {
            CCFCOutput* out = cfctest::addOutput(host, QStringLiteral("TI"), 900, y);
            cfctest::link(host, move->GetOutputPin(1), out->GetInputPin(0));
            checked = out;
        } else {
            CCFCBox* call = callee == QLatin1String("FbT")
                                ? cfctest::addBox(host, callee, 600, y, QStringLiteral("F"))
                                : operatorBox(host, callee, {""}, y + 100);
            cfctest::link(host, move->GetOutputPin(1), call->GetInputPin(1));
            if (callee == QLatin1String("FnT")) {
                CCFCOutput* r = cfctest::addOutput(host, QStringLiteral("R"), 1200, y);
                cfctest::link(host, call->GetOutputPin(1), r->GetInputPin(0));
            }
            checked = call;
        }
        host->FindVar();
        host->CreateCFCTempInfo();
        ASSERT_NE(move->GetBoxVar(), nullptr) << c.what;
        ASSERT_EQ(move->GetBoxVar()->GetTypeID(), 25) << c.what;
        checkOnly(host, checked);
        EXPECT_EQ(unnumbered(records(host)).toStdString(), std::string(c.records)) << c.what;
        clearErrors(host);
    }
}

TEST_F(Compile, SelectionAndProtectedDivisionStatements)
{
    // The statements the selection operators and a protected division
    // compile to (target 0).
    ASSERT_EQ(CAppGlobalFunc::GetCompileTarget(), 0);
    const std::string r = "GlobalAddr/7 @PRG.VP_PRG_1";
    const std::string n = "ConvFrom2/3(SymbolValue/2 @PRG.N)";
    const std::string m = "ConvFrom2/3(SymbolValue/2 @PRG.M)";
    const struct {
        const char* what;
        const char* op;
        QStringList inputs;
        const char* target;
        bool protect;
        std::string dump;
    } cases[] = {
        {"SEL: G TRUE stores IN1, G read as it is", "SEL", {"A", "N", "M"}, "K", false,
         "IfElse/0(SymbolValue/8 @PRG.A)\n  Assign/3(" + r + " " + m + ")\nelse\n  Assign/3(" + r + " " + n + ")"},
        {"MAX of DWORDs compares in LREAL, one assignment and two conditional ones", "MAX", {"W1", "W2", "W3"}, "W1",
         false,
         "Assign/6(" + r + " SymbolValue/6 @PRG.W1)\n"
         "If/0(Gt/11(ConvFrom6/11(SymbolValue/6 @PRG.W2) ConvFrom6/11(MemRead/6(" + r + "))))\n"
         "  Assign/6(" + r + " SymbolValue/6 @PRG.W2)\n"
         "If/0(Gt/11(ConvFrom6/11(SymbolValue/6 @PRG.W3) ConvFrom6/11(MemRead/6(" + r + "))))\n"
         "  Assign/6(" + r + " SymbolValue/6 @PRG.W3)"},
        {"MIN of two inputs compares with LT", "MIN", {"N", "M"}, "K", false,
         "Assign/3(" + r + " " + n + ")\n"
         "If/0(Lt/3(" + m + " MemRead/3(" + r + ")))\n"
         "  Assign/3(" + r + " " + m + ")"},
        {"LIMIT: IN < MN ? (MN < MX ? MN : MX) : (IN < MX ? IN : MX)", "LIMIT", {"N", "M", "K"}, "K", false,
         "IfElse/0(Lt/3(" + m + " " + n + "))\n"
         "  IfElse/0(Lt/3(" + n + " ConvFrom2/3(SymbolValue/2 @PRG.K)))\n    Assign/3(" + r + " " + n +
             ")\n  else\n    Assign/3(" + r + " ConvFrom2/3(SymbolValue/2 @PRG.K))\n"
         "else\n"
         "  IfElse/0(Lt/3(" + m + " ConvFrom2/3(SymbolValue/2 @PRG.K)))\n    Assign/3(" + r + " " + m +
             ")\n  else\n    Assign/3(" + r + " ConvFrom2/3(SymbolValue/2 @PRG.K))"},
        {"MUX of one data input: one if-then-else without else part", "MUX", {"K", "N"}, "M", false,
         "IfElse/0(Le/2(SymbolValue/2 @PRG.K ConvFrom3/2(Const/3 0)))\n  Assign/3(" + r + " " + n + ")"},
        {"protected DIV: the divisor as read tested, left plus the routine's value then", "DIV", {"N", "M"}, "K",
         true,
         "IfElse/0(Eq/2(SymbolValue/2 @PRG.M Const/2 0))\n"
         "  Assign/3(" + r + " Add/3(" + n + " ConvFrom4/3(Call/4(ArgCell/0 GlobalAddr/7 @Divide_By_0))))\n"
         "else\n  Assign/3(" + r + " Div/3(" + n + " " + m + "))"},
    };
    for (const auto& c : cases) {
        SetUp();
        project.reset();
        project = std::make_unique<vp::test::ProjectBuilder>();
        project->pou(QStringLiteral("PROGRAM Prg VAR A : BOOL; N : INT; M : INT; K : INT; W1 : DWORD; W2 : DWORD; "
                                    "W3 : DWORD; SA : ARRAY[0..3] OF STRING(10); END_VAR"),
                     QString(), vp::PouLang::CFC);
        ASSERT_TRUE(project->ok());
        prg = pou("Prg");
        CGlobalFunc::GetOptionsInfo()->SetIECDivProtect(c.protect);
        // The box gets one input pin per input given: a MUX left with one
        // data input, a MAX with a third one.
        CCFCBox* box = cfctest::addBox(prg, QString::fromLatin1(c.op), 400, 100);
        while (c.inputs.size() + 1 < box->GetInputPinCount()) {
            CCFCInputPin* spare = box->GetInputPin(box->GetInputPinCount() - 1);
            box->RemoveInputPin(spare);
            delete spare;
        }
        while (c.inputs.size() + 1 > box->GetInputPinCount()) {
            auto* pin = new CCFCInputPin;
            pin->SetPinIndex(box->GetInputPinCount());
            pin->SetElementID(box->GetID());
            box->InsertInputPin(pin);
        }
        for (int i = 0; i < c.inputs.size(); ++i) {
            CCFCInput* in = cfctest::addInput(prg, c.inputs[i], 100, 100 + 40 * i);
            cfctest::link(prg, in->GetOutputPin(0), box->GetInputPin(i + 1));
        }
        CCFCOutput* out = cfctest::addOutput(prg, QString::fromLatin1(c.target), 700, 100);
        cfctest::link(prg, box->GetOutputPin(1), out->GetInputPin(0));
        QStringList lines = body(prg).split('\n');
        lines.removeLast();  // the output's assignment
        EXPECT_EQ(lines.join('\n').toStdString(), c.dump) << c.what;
        CGlobalFunc::GetOptionsInfo()->SetIECDivProtect(false);
        TearDown();
    }
}

TEST_F(Compile, ComparisonsMeasureAgainstTheWidestValueFedIn)
{
    // Each operand is measured against the widest of the values fed in
    // (an enumeration counting as INT).
    project.reset();
    project = std::make_unique<vp::test::ProjectBuilder>();
    project->type(QStringLiteral("TYPE Color : (RED, GREEN); END_TYPE"))
        .pou(QStringLiteral("PROGRAM Prg VAR C : Color; B8 : BYTE; N : INT; S : STRING; Y : BOOL; P1 : POINTER TO INT; "
                            "END_VAR"),
             QString(),
             vp::PouLang::CFC);
    ASSERT_TRUE(project->ok()) << project->errors().join('\n').toStdString();
    CCFCPOU* p = pou("Prg");
    const struct {
        QStringList inputs;
        const char* records;
    } cases[] = {
        {{"C", "B8"}, ""},
        {{"N", "C"}, ""},
        {{"S", "N"}, "2502 块元件'GT'# IN0 类型错误：不能将'STRING(80)'类型转换为'INT'类型"},
        {{"S", "S"}, ""},
        // The pointer's text names no wider type: the INT is the widest.
        {{"P1", "N"}, "2502 块元件'GT'# IN0 类型错误：不能将'POINTER TO INT'类型转换为'INT'类型"},
    };
    int y = 0;
    for (const auto& c : cases) {
        CCFCBox* box = operatorBox(p, QStringLiteral("GT"), c.inputs, y += 200);
        CCFCOutput* out = cfctest::addOutput(p, QStringLiteral("Y"), 900, y);
        cfctest::link(p, box->GetOutputPin(1), out->GetInputPin(0));
        p->FindVar();
        p->CreateCFCTempInfo();
        box->CheckOperatorInputs(p);
        EXPECT_EQ(unnumbered(records(p)).toStdString(), c.records) << c.inputs.join(',').toStdString();
        clearErrors(p);
    }
}

TEST_F(Compile, InstanceRowsMoveTheBlocksOneGridStep)
{
    // INCFBRow moves every function block box one grid step down, DECFBRow
    // one up; each block switches off the option of its name row, or else
    // that of its comment row.
    CCFCBox* fb = cfctest::addBox(prg, QStringLiteral("Fb"), 300, 200, QStringLiteral("F1"));
    CCFCBox* add = cfctest::addBox(prg, QStringLiteral("ADD"), 300, 500);
    COptionsInfo* o = CGlobalFunc::GetOptionsInfo();
    o->SetIsFBShowByName(true);
    o->SetIsFBShowComm(true);
    const int g = prg->GetGridWidth();
    prg->INCFBRow();
    EXPECT_EQ(fb->GetPosition(), QPoint(300, 200 + g));
    EXPECT_EQ(add->GetPosition(), QPoint(300, 500));
    EXPECT_FALSE(o->IsFBShowByName());
    EXPECT_TRUE(o->IsFBShowComm());
    prg->DECFBRow();
    EXPECT_EQ(fb->GetPosition(), QPoint(300, 200));
    EXPECT_FALSE(o->IsFBShowComm());
}

TEST_F(Compile, SizeofStoresTheSizeOfWhatFeedsIt)
{
    // The size of a STRING is its declared length, also for an element of a
    // STRING array whatever its subscripts; the rest by their memory size.
    const struct {
        const char* input;
        const char* size;
    } cases[] = {
        {"S1", "80"},    {"S2", "20"},   {"'hello'", "5"}, {"SA[1]", "10"}, {"SA[M]", "10"},
        {"SB[N]", "80"}, {"SC[M,N]", "5"}, {"D", "4"},     {"ARR[M]", "2"}, {"ARR", "20"},
    };
    for (const auto& c : cases) {
        SetUp();
        CCFCBox* box = operatorBox(prg, QStringLiteral("SIZEOF"), {QString::fromLatin1(c.input)}, 100);
        CCFCOutput* out = cfctest::addOutput(prg, QStringLiteral("U1"), 700, 100);
        cfctest::link(prg, box->GetOutputPin(1), out->GetInputPin(0));
        EXPECT_TRUE(body(prg).contains(QStringLiteral("Const/3 %1)").arg(QLatin1String(c.size))))
            << c.input << "\n" << body(prg).toStdString();
    }
    // Fed by a box: the variable behind its output, a block's member or an
    // operator's result (an INT sum is computed in DINT).
    for (const char* source : {"Fb", "ADD"}) {
        SetUp();
        const bool block = QLatin1String(source) == QLatin1String("Fb");
        CCFCBox* from = block ? cfctest::addBox(prg, QStringLiteral("Fb"), 100, 400, QStringLiteral("F1"))
                              : operatorBox(prg, QStringLiteral("ADD"), {"N", "M"}, 400);
        CCFCBox* box = cfctest::addBox(prg, QStringLiteral("SIZEOF"), 400, 100);
        cfctest::link(prg, from->GetOutputPin(1), box->GetInputPin(1));
        CCFCOutput* out = cfctest::addOutput(prg, QStringLiteral("U1"), 700, 100);
        cfctest::link(prg, box->GetOutputPin(1), out->GetInputPin(0));
        if (!block) {
            CCFCOutput* sum = cfctest::addOutput(prg, QStringLiteral("D"), 700, 400);
            cfctest::link(prg, from->GetOutputPin(1), sum->GetInputPin(0));
        }
        EXPECT_TRUE(body(prg).contains(QStringLiteral("Const/3 %1)").arg(block ? 1 : 4))) << source << "\n"
                                                                                          << body(prg).toStdString();
    }
    // Nothing feeds it: the check says so and the box yields no statement.
    SetUp();
    CCFCBox* open = cfctest::addBox(prg, QStringLiteral("SIZEOF"), 400, 100);
    cfctest::link(prg, open->GetOutputPin(1), cfctest::addOutput(prg, QStringLiteral("U1"), 700, 100)->GetInputPin(0));
    EXPECT_FALSE(prg->CheckPOUErrors());
    EXPECT_TRUE(unnumbered(records(prg)).contains(QStringLiteral("块元件'SIZEOF'# IN 类型错误：输入数据无效")))
        << records(prg).toStdString();
    EXPECT_EQ(open->GenerateXcgNode(prg), nullptr);
}

TEST_F(Compile, InstanceInputsAgainstTheirMembers)
{
    // Each fed input against the instance member of its name: assignability
    // (a precision loss only warns), the source named as it is fed, negation
    // by the member's type and again by the value's.
    project->pou(QStringLiteral("FUNCTION_BLOCK FbR VAR_INPUT B : BOOL; I : INT; R : REAL; END_VAR"), QString(),
                 vp::PouLang::CFC)
        .pou(QStringLiteral("PROGRAM Host VAR FR : FbR; A : BOOL; N : INT; D : DINT; P1 : POINTER TO INT; END_VAR"),
             QString(), vp::PouLang::CFC);
    CCFCPOU* host = added("Host");
    ASSERT_NE(host, nullptr);
    const struct {
        const char* what;
        QStringList feeds;  // B, I, R; empty leaves the pin open
        int negated;        // pin index, 0 none
        const char* records;
    } cases[] = {
        {"a negated truth value", {"A", "", ""}, 1, ""},
        {"a negated INT", {"", "N", ""}, 2,
         "2502 块元件'FbR'# I 类型错误：只有'BIT'和'BOOL'类型数据可以被置反\n"
         "2502 块元件'FbR'# I 类型错误：只有'BIT'和'BOOL'类型数据可以被置反"},
        {"an open negated INT", {"", "", ""}, 2, "2502 块元件'FbR'# I 类型错误：只有'BIT'和'BOOL'类型数据可以被置反"},
        {"DINT into INT", {"", "D", ""}, 0, "2502 块元件'FbR'# I 类型错误：不能将'DINT'类型转换为'INT'类型"},
        {"INT into REAL", {"", "", "N"}, 0, ""},
        {"DINT into REAL", {"", "", "D"}, 0, "w2502 块元件'FbR'# R 类型错误：类型'DINT'转换为类型'REAL'，精度可能丢失！"},
        {"a pointer into INT", {"", "P1", ""}, 0,
         "2502 块元件'FbR'# I 类型错误：不能将'POINTER TO INT'类型转换为'INT'类型"},
        {"a constant out of range, then the next input", {"", "70000", "D"}, 0,
         "2502 块元件'FbR'# I 类型错误：常量超出类型INT取值范围\n"
         "w2502 块元件'FbR'# R 类型错误：类型'DINT'转换为类型'REAL'，精度可能丢失！"},
    };
    int y = 0;
    for (const auto& c : cases) {
        CCFCBox* box = cfctest::addBox(host, QStringLiteral("FbR"), 600, y += 300, QStringLiteral("FR"));
        for (int i = 0; i < c.feeds.size(); ++i) {
            if (c.feeds[i].isEmpty())
                continue;
            CCFCInput* in = cfctest::addInput(host, c.feeds[i], 100, y + 40 * i);
            cfctest::link(host, in->GetOutputPin(0), box->GetInputPin(i + 1));
        }
        if (c.negated)
            box->GetInputPin(c.negated)->SetNegate(true);
        EXPECT_EQ(checked(host, box).toStdString(), std::string(c.records)) << c.what;
    }
}

TEST_F(Compile, ConversionAndOperatorStatements)
{
    // The box's own statement: a conversion node by the source's value type
    // (none between types of one value type), times and dates scaled by
    // 1000, the STRING routines with the type id of the other side, TRUNC
    // on a REAL; NOT logical on a truth value and bitwise on a BYTE; EXPT
    // with two arguments in the basic-math type; a pointer moved by each
    // further integer in turn, by a BOOL as a BYTE; comparisons in the type
    // the target computes the wider operand in.
    const struct {
        const char* op;
        QStringList inputs;
        const char* output;
        const char* statement;
        quint8 target = 0;
    } cases[] = {
        {"INT_TO_REAL", {"N"}, "R", "Assign/10(GlobalAddr/7 @HOST.VP_HOST_1 ConvFrom2/10(SymbolValue/2 @HOST.N))"},
        {"DINT_TO_DWORD", {"D"}, "DW", "Assign/6(GlobalAddr/7 @HOST.VP_HOST_1 ConvFrom3/6(SymbolValue/3 @HOST.D))"},
        {"UDINT_TO_TIME", {"UD"}, "T", "Assign/6(GlobalAddr/7 @HOST.VP_HOST_1 SymbolValue/6 @HOST.UD)"},
        {"DT_TO_TIME", {"DT1"}, "T", "Assign/6(GlobalAddr/7 @HOST.VP_HOST_1 Mul/6(SymbolValue/6 @HOST.DT1 Const/6 1000))"},
        {"TOD_TO_DATE", {"TD"}, "DA", "Assign/6(GlobalAddr/7 @HOST.VP_HOST_1 Div/6(SymbolValue/6 @HOST.TD Const/6 1000))"},
        {"STRING_TO_INT", {"S"}, "N",
         "Assign/2(GlobalAddr/7 @HOST.VP_HOST_1 ConvFrom6/2(Call/6(ArgCell/7(GlobalAddr/7 @HOST.S ArgCell/5(Const/5 1 ArgCell/0)) GlobalAddr/7 @STRING_TO_SIMPLE)))"},
        {"STRING_TO_LREAL", {"S"}, "LR",
         "Assign/11(GlobalAddr/7 @HOST.VP_HOST_1 Call/11(ArgCell/7(GlobalAddr/7 @HOST.S ArgCell/5(Const/5 22 ArgCell/0)) GlobalAddr/7 @STRING_TO_REAL))"},
        {"LINT_TO_STRING", {"LI"}, "S",
         "Call/7(ArgCell/13(ConvFrom12/13(SymbolValue/12 @HOST.LI) ArgCell/5(Const/5 27 ArgCell/7(GlobalAddr/7 @HOST.VP_HOST_1 ArgCell/0))) GlobalAddr/7 @SIMPLE_TO_STRING_64)"},
        {"TRUNC", {"LR"}, "D",
         "Assign/3(GlobalAddr/7 @HOST.VP_HOST_1 Call/3(ArgCell/10(ConvFrom11/10(SymbolValue/11 @HOST.LR) ArgCell/0) GlobalAddr/7 @TRUNC))"},
        {"NOT", {"A"}, "A", "Assign/8(GlobalAddr/7 @HOST.VP_HOST_1 LogicNot/8(SymbolValue/8 @HOST.A))"},
        {"NOT", {"B8"}, "B8", "Assign/4(GlobalAddr/7 @HOST.VP_HOST_1 BitNot/4(SymbolValue/4 @HOST.B8))"},
        {"EXPT", {"R", "N"}, "LR",
         "Assign/11(GlobalAddr/7 @HOST.VP_HOST_1 Call/11(ArgCell/11(ConvFrom10/11(SymbolValue/10 @HOST.R) ArgCell/11(ConvFrom2/11(SymbolValue/2 @HOST.N) ArgCell/0)) GlobalAddr/7 @EXPT))"},
        {"ADD", {"P1", "D", "D"}, "P1",
         "Assign/7(GlobalAddr/7 @HOST.VP_HOST_1 AddrAdd/7(AddrAdd/7(SymbolValue/7 @HOST.P1 SymbolValue/3 @HOST.D) "
         "SymbolValue/3 @HOST.D))"},
        // The constant 1 is a ZO, a truth value that counts.
        {"SUB", {"P1", "1"}, "P1",
         "Assign/7(GlobalAddr/7 @HOST.VP_HOST_1 AddrSub/7(SymbolValue/7 @HOST.P1 ConvFrom8/4(Const/8 1)))"},
        {"ADD", {"N", "N", "N", "N"}, "N",
         "Assign/3(GlobalAddr/7 @HOST.VP_HOST_1 Add/3(Add/3(Add/3(ConvFrom2/3(SymbolValue/2 @HOST.N) "
         "ConvFrom2/3(SymbolValue/2 @HOST.N)) ConvFrom2/3(SymbolValue/2 @HOST.N)) ConvFrom2/3(SymbolValue/2 @HOST.N)))"},
        {"GT", {"DW", "DW"}, "A",
         "Assign/8(GlobalAddr/7 @HOST.VP_HOST_1 Gt/11(ConvFrom6/11(SymbolValue/6 @HOST.DW) "
         "ConvFrom6/11(SymbolValue/6 @HOST.DW)))"},
        {"GT", {"W", "W"}, "A",
         "Assign/8(GlobalAddr/7 @HOST.VP_HOST_1 Gt/3(ConvFrom5/3(SymbolValue/5 @HOST.W) ConvFrom5/3(SymbolValue/5 @HOST.W)))",
         2},
        {"GT", {"W", "DW"}, "A",
         "Assign/8(GlobalAddr/7 @HOST.VP_HOST_1 Gt/6(ConvFrom5/6(SymbolValue/5 @HOST.W) SymbolValue/6 @HOST.DW))", 2},
        {"SQRT", {"R"}, "LR",
         "Assign/11(GlobalAddr/7 @HOST.VP_HOST_1 Call/11(ArgCell/11(ConvFrom10/11(SymbolValue/10 @HOST.R) ArgCell/0) GlobalAddr/7 @SQRT))"},
    };
    for (const auto& c : cases) {
        SetUp();
        project->pou(QStringLiteral("PROGRAM Host VAR N : INT; D : DINT; DW : DWORD; UD : UDINT; T : TIME; "
                                    "TD : TOD; DA : DATE; DT1 : DT; S : STRING; LR : LREAL; LI : LINT; R : REAL; "
                                    "A : BOOL; B8 : BYTE; P1 : POINTER TO INT; W : WORD; END_VAR"),
                     QString(), vp::PouLang::CFC);
        CCFCPOU* host = added("Host");
        ASSERT_NE(host, nullptr);
        CTrgCfgInfo target;
        target.Target().compileTarget = c.target;
        CTrgCfgInfo* previous = CAppGlobalFunc::GetTrgCfgInfo();
        CAppGlobalFunc::SetTrgCfgInfo(&target);
        CCFCBox* box = cfctest::addBox(host, QString::fromLatin1(c.op), 400, 100);
        // An extensible operator gets the further inputs it is fed.
        if (box->GetInputPinCount() <= c.inputs.size())
            setInputPinCount(host, box, c.inputs.size() + 1);
        for (int i = 0; i < c.inputs.size(); ++i) {
            CCFCInput* in = cfctest::addInput(host, c.inputs[i], 100, 100 + 40 * i);
            cfctest::link(host, in->GetOutputPin(0), box->GetInputPin(i + 1));
        }
        CCFCOutput* out = cfctest::addOutput(host, QString::fromLatin1(c.output), 700, 100);
        cfctest::link(host, box->GetOutputPin(1), out->GetInputPin(0));
        const QString code = body(host);
        CAppGlobalFunc::SetTrgCfgInfo(previous);
        EXPECT_EQ(code.section('\n', 0, 0).toStdString(), std::string(c.statement)) << c.op << "\n"
                                                                                     << code.toStdString();
    }
}

TEST_F(Compile, ABlocksStringInputIsCopiedByItsCapacity)
{
    // A STRING input of an instance is a block: copied, bounded by the
    // member's capacity, never assigned as a value.
    project->pou(QStringLiteral("FUNCTION_BLOCK FbS VAR_INPUT T : STRING(10); END_VAR"), QString(), vp::PouLang::CFC)
        .pou(QStringLiteral("PROGRAM Host VAR FS : FbS; S : STRING; END_VAR"), QString(), vp::PouLang::CFC);
    CCFCPOU* host = added("Host");
    ASSERT_NE(host, nullptr);
    CCFCBox* box = cfctest::addBox(host, QStringLiteral("FbS"), 300, 100, QStringLiteral("FS"));
    CCFCInput* s = cfctest::addInput(host, QStringLiteral("S"), 100, 100);
    cfctest::link(host, s->GetOutputPin(0), box->GetInputPin(1));
    EXPECT_EQ(body(host).toStdString(),
              "Call/0(ArgCell/7(AddrAdd/7(GlobalAddr/7 @HOST.FS Const/3 0) ArgCell/7(GlobalAddr/7 @HOST.S "
              "ArgCell/3(Const/3 10 ArgCell/0))) GlobalAddr/7 @SYSSTRMEMCPY)\n"
              "Call/0(ArgCell/7(GlobalAddr/7 @HOST.FS ArgCell/0) GlobalAddr/7 @FbS)");
}

TEST_F(Compile, OutputsOfStructuresAndArrays)
{
    // A structure takes only its own type, whatever the type table says of
    // two structures; an array only one of its shape.
    project->type(QStringLiteral("TYPE Pt : STRUCT X : INT; Y : INT; END_STRUCT END_TYPE"))
        .type(QStringLiteral("TYPE Qt2 : STRUCT X : INT; Y : INT; END_STRUCT END_TYPE"))
        .pou(QStringLiteral("PROGRAM Host VAR P : Pt; P2 : Pt; Q : Qt2; A10 : ARRAY[0..9] OF INT; "
                            "B10 : ARRAY[0..9] OF INT; A5 : ARRAY[0..4] OF INT; END_VAR"),
             QString(), vp::PouLang::CFC);
    CCFCPOU* host = added("Host");
    ASSERT_NE(host, nullptr);
    const struct {
        const char* from;
        const char* to;
        const char* records;
    } cases[] = {
        {"P2", "P", ""},
        {"Q", "P", "2502 类型错误：不能将'Qt2'类型转换为'Pt'类型"},
        {"B10", "A10", ""},
        {"A5", "A10", "2502 类型错误：不能将'ARRAY[0..4] OF INT'类型转换为'ARRAY[0..9] OF INT'类型"},
    };
    int y = 0;
    for (const auto& c : cases) {
        CCFCOutput* out = assign(host, QString::fromLatin1(c.from), QString::fromLatin1(c.to), 0, y += 60);
        EXPECT_EQ(checked(host, out).toStdString(), std::string(c.records)) << c.from << " -> " << c.to;
    }
}
