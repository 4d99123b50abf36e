// Box rows the other tables leave open: how time conversions scale their
// value, what a comparison of texts calls, the records of a negated in-out
// input and of the operator families, a box's online power, a hit on its
// type name, and the types pointers give the temporaries.

#include "LDBoxTestSupport.h"
#include "LDViewTestSupport.h"

#include <iec/ElementTextInfo.h>
#include <iec/IECDataTypeInfo.h>
#include <ladder/LDHelpers.h>

#include <ladder/CLDScene.h>
#include <ladder/CLDView.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CStation.h>
#include <testsupport/Screenshot.h>
#include <xcg/XcgApi.h>

#include <gtest/gtest.h>
#include <projdata/Messages.h>

namespace {

struct BoxRows : ::testing::Test {
    std::unique_ptr<vp::test::ProjectBuilder> project;
    CLDPOU* pou = nullptr;
    void SetUp() override { renew(); }
    void TearDown() override { reset(); }
    void reset()
    {
        if (project)
            for (CPOU* p : project->station()->POUs().InOrder())
                p->ClearXcgSymbolMaps();
        project.reset();
        vp::xcg::Arena::reset();
    }
    void renew()
    {
        reset();
        project = std::make_unique<vp::test::ProjectBuilder>();
        project->pou(QStringLiteral("FUNCTION FIo : INT VAR_INPUT A : INT; END_VAR VAR_IN_OUT X : INT; END_VAR"),
                     QString(), vp::PouLang::LD)
            .pou(QStringLiteral("FUNCTION_BLOCK Node VAR_OUTPUT Q : BOOL; END_VAR VAR NEXT : POINTER TO Node; "
                                "P : POINTER TO Node; END_VAR"),
                 QString(), vp::PouLang::LD)
            .pou(QStringLiteral("FUNCTION FBo : INT VAR_INPUT A : INT; END_VAR VAR_IN_OUT XB : BOOL; END_VAR"),
                 QString(), vp::PouLang::LD)
            .pou(QStringLiteral("FUNCTION_BLOCK BIo VAR_INPUT A : INT; END_VAR VAR_OUTPUT Q : BOOL; END_VAR "
                                "VAR_IN_OUT X : BOOL; END_VAR"),
                 QString(), vp::PouLang::LD)
            .pou(QStringLiteral("PROGRAM Main VAR Y : BOOL; Z : BOOL; T1 : TIME; TD1 : TOD; DT1 : DT; D1 : DATE; "
                                "S1 : STRING; S2 : STRING; I1 : INT; I2 : INT; I3 : INT; B1 : BOOL; DI1 : DINT; "
                                "P1 : POINTER TO INT; P2 : POINTER TO INT; P3 : POINTER TO INT; L1 : LINT; R1 : REAL; "
                                "BT : BIT; BI1 : BIo; END_VAR"),
                 QString(), vp::PouLang::LD);
        ASSERT_TRUE(project->ok()) << project->errors().join('\n').toStdString();
        vp::NewXcgSymbolGeneration();
        pou = ldtest::ldPou(*project, QStringLiteral("Main"));
        ASSERT_NE(pou, nullptr);
    }
    QString compiled(const QString& rung)
    {
        QString error;
        EXPECT_TRUE(ldtest::buildBody(pou, {rung}, &error)) << error.toStdString();
        QString problems;
        const QString dump = ldtest::compileDump(pou, &problems);
        EXPECT_TRUE(problems.isEmpty()) << rung.toStdString() << ": " << problems.toStdString();
        return dump;
    }
};

}  // namespace

// A conversion into a date or time of day divides the milliseconds by 1000,
// one out of them multiplies the seconds by 1000; time of day and duration
// share their unit and are not scaled.
TEST_F(BoxRows, TimeConversionsScaleBetweenSecondsAndMilliseconds)
{
    struct Row {
        const char* rung;
        const char* scale;  // "" when the value passes unscaled
    };
    const Row rows[] = {
        {"<TOD_TO_DT IN=TD1 | OUT=DT1> => Y", "Div/6(SymbolValue/6 @MAIN.TD1 Const/6 1000)"},
        {"<TIME_TO_DATE IN=T1 | OUT=D1> => Y", "Div/6(SymbolValue/6 @MAIN.T1 Const/6 1000)"},
        {"<DT_TO_TIME IN=DT1 | OUT=T1> => Y", "Mul/6(SymbolValue/6 @MAIN.DT1 Const/6 1000)"},
        {"<DATE_TO_TOD IN=D1 | OUT=TD1> => Y", "Mul/6(SymbolValue/6 @MAIN.D1 Const/6 1000)"},
        {"<TIME_TO_TOD IN=T1 | OUT=TD1> => Y", ""},
        {"<TOD_TO_TIME IN=TD1 | OUT=T1> => Y", ""},
    };
    for (const Row& r : rows) {
        renew();
        const QString dump = compiled(QLatin1String(r.rung));
        if (*r.scale)
            EXPECT_TRUE(dump.contains(QLatin1String(r.scale))) << r.rung << "\n" << dump.toStdString();
        else
            EXPECT_FALSE(dump.contains(QLatin1String("Const/6 1000"))) << r.rung << "\n" << dump.toStdString();
    }
}

// Texts are compared through the string comparison of the run time, whose
// answer is set against 0; numbers directly.
TEST_F(BoxRows, ComparisonsOfTextsCallTheStringComparison)
{
    const QString texts = compiled(QStringLiteral("<EQ IN0=S1 IN1=S2 | OUT=Z> => Y"));
    EXPECT_TRUE(texts.contains(QLatin1String("@sysStrCmp"), Qt::CaseInsensitive)) << texts.toStdString();
    renew();
    const QString numbers = compiled(QStringLiteral("<EQ IN0=I1 IN1=I2 | OUT=Z> => Y"));
    EXPECT_FALSE(numbers.contains(QLatin1String("@sysStrCmp"), Qt::CaseInsensitive)) << numbers.toStdString();
}

// A function's in-out input is passed by reference, so it cannot be
// negated. The negation of a non-Boolean operand is refused first, and that
// ends the pin's check: one record each, never both.
TEST_F(BoxRows, ANegatedInOutInputOfAFunctionIsRefused)
{
    const QString inOut = QStringLiteral("2502 函数的'in_out'输入数据不能被取反");
    const QString notBool = QStringLiteral("2502 0001节 类型错误：只有'BIT'和'BOOL'类型数据可以被置反");
    struct Row {
        const char* rung;
        QString record;
    };
    const Row rows[] = {
        {"<FBo A=I1 !XB=B1 | FBo=I3> => Y", inOut},
        {"<FIo A=I1 !X=I2 | FIo=I3> => Y", notBool},
    };
    for (const Row& r : rows) {
        renew();
        QString error;
        ASSERT_TRUE(ldtest::buildSyncedBody(pou, {QLatin1String(r.rung)}, &error)) << error.toStdString();
        EXPECT_FALSE(pou->CheckPOUErrors()) << r.rung;
        EXPECT_EQ(ldtest::recordTexts(pou), QStringList{r.record}) << r.rung;
    }
    // Not negated, both pass.
    renew();
    QString error;
    ASSERT_TRUE(ldtest::buildSyncedBody(pou, {QStringLiteral("<FBo A=I1 XB=B1 | FBo=I3> => Y")}, &error));
    EXPECT_TRUE(pou->CheckPOUErrors()) << ldtest::recordTexts(pou).join('\n').toStdString();
}

// An in-out is passed by reference: the power a rung gives the first shown
// input is a value, so an in-out there is refused at that pin (for a
// function as for a block, a BOOL in-out too) before any code is built.
TEST_F(BoxRows, AnInOutCannotCarryThePower)
{
    const QString record = QStringLiteral("2502 0001节 类型错误：函数'in_out'参数不能为只读数据");
    const char* rungs[] = {
        "<FIo ~EN ~A X | FIo=I3> => Y",
        "<FBo ~EN ~A XB | FBo=I3> => Y",
        "<BIo:BI1 ~EN ~A X | ~ENO Q> => Y",
    };
    for (const char* rung : rungs) {
        renew();
        QString error;
        ASSERT_TRUE(ldtest::buildSyncedBody(pou, {QLatin1String(rung)}, &error)) << error.toStdString();
        EXPECT_FALSE(pou->CheckPOUErrors()) << rung;
        EXPECT_EQ(ldtest::recordTexts(pou).join('\n').toStdString(), record.toStdString()) << rung;
        if (pou->GetErrorList().isEmpty())
            continue;
        qint8 side = 0;
        qint32 pin = -1;
        pou->GetErrorList().first()->GetElementPosition().GetBoxPinInfo(side, pin);
        EXPECT_EQ(side, 1) << rung;
        EXPECT_EQ(pin, 2) << rung;
        EXPECT_FALSE(pou->CompilePOU()) << rung;
        EXPECT_EQ(ldtest::recordTexts(pou).join('\n').toStdString(), record.toStdString())
            << rung << ": the check's record alone";
    }
}

// Online a box passes on what its power-flow output's variable reads (the
// enable output's temporary here), its negation applied, whatever power
// reaches it (here the power the contact Z in front of it passes).
TEST_F(BoxRows, ABoxPassesWhatItsFlowOutputReads)
{
    struct Row {
        const char* output;  // the flow output pin
        const char* value;   // the online value of its variable
        bool powerIn;
        bool powerOut;
    };
    const Row rows[] = {
        {"ENO", "TRUE", false, true},  {"ENO", "FALSE", true, false}, {"!ENO", "FALSE", false, true},
        {"!ENO", "TRUE", true, false}, {"!ENO", "false", true, true},  {"ENO", "", true, false},
    };
    for (const Row& r : rows) {
        renew();
        QString error;
        const QString rung = QStringLiteral("Z <GT IN0=I1 IN1=I2 | %1 OUT=B1> => Y").arg(QLatin1String(r.output));
        SCOPED_TRACE(rung.toStdString() + " " + r.value + (r.powerIn ? " powered" : ""));
        ASSERT_TRUE(ldtest::buildSyncedBody(pou, {rung}, &error)) << error.toStdString();
        ASSERT_TRUE(pou->CheckPOUErrors()) << ldtest::recordTexts(pou).join('\n').toStdString();
        auto* box = qobject_cast<CLDBox*>(ldtest::findElement(pou, LDBox, QStringLiteral("GT")));
        ASSERT_NE(box, nullptr);
        quint8 in = 255, out = 255;
        box->GetFlowPinIndices(in, out);
        ASSERT_EQ(out, 0);
        CBaseDB* var = box->GetOutPin(out)->LookupVarDB(box, pou);
        ASSERT_NE(var, nullptr);
        var->SetOnlineValue(QLatin1String(r.value));
        CBaseDB* z = nullptr;
        if (!pou->LookupLocalVar(QStringLiteral("Z"), z))
            pou->LookupGlobalVar(QStringLiteral("Z"), z);
        ASSERT_NE(z, nullptr);
        z->SetOnlineValue(r.powerIn ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
        {
            ldtest::OnlineView online(pou);
            online.refresh();
            EXPECT_EQ(box->IsPowerIn(), r.powerIn);
            EXPECT_EQ(box->IsPowerOut(), r.powerOut);
            CLDElement* y = ldtest::findElement(pou, LDOutput, QStringLiteral("Y"));
            ASSERT_NE(y, nullptr);
            EXPECT_EQ(y->IsPowerIn(), r.powerOut) << "the coil after the box";
        }
    }
}

// A press on a box's frame chooses the box; on its type name while editing
// is allowed it also tells the scene, whose next edit opens the type name.
TEST_F(BoxRows, AHitOnTheTypeNameTellsTheScene)
{
    QString error;
    ASSERT_TRUE(ldtest::buildSyncedBody(pou, {QStringLiteral("<GT IN0=I1 IN1=I2 | OUT=B1> => Y")}, &error));
    CLDView view(pou);
    view.resize(900, 500);
    view.getScene()->Shape();
    auto* box = qobject_cast<CLDBox*>(ldtest::findElement(pou, LDBox, QStringLiteral("GT")));
    ASSERT_NE(box, nullptr);
    const QRectF name = box->GetTypeNameRect();
    const QRectF frame = box->GetFrameRect();
    ASSERT_FALSE(name.isEmpty());
    ASSERT_TRUE(frame.contains(name.center()));
    const QPointF belowName(frame.center().x(), name.bottom() + (frame.bottom() - name.bottom()) / 2);
    ASSERT_FALSE(name.contains(belowName));
    const quint8 idle = CAppGlobalFunc::GetOnLineIdleFlag();
    struct Row {
        QPointF at;
        quint8 idle;
        bool typeName;
    };
    const Row rows[] = {
        {name.center(), 1, true},
        {name.center(), 0, false},
        {belowName, 1, false},
    };
    for (const Row& r : rows) {
        CAppGlobalFunc::SetOnLineIdleFlag(r.idle);
        // What every press does first: the commit, which forgets the last hit.
        view.getScene()->Enter(QPoint(), true);
        char part = 0;
        int id = -1;
        char pin = 0;
        EXPECT_TRUE(box->HitTest(int(r.at.x()), int(r.at.y()), part, id, pin, pou));
        EXPECT_EQ(part, 1);
        EXPECT_EQ(id, box->GetID());
        EXPECT_EQ(quint8(pin), 255);
        EXPECT_EQ(view.getScene()->IsTypeNameHit(), r.typeName) << int(r.idle);
    }
    CAppGlobalFunc::SetOnLineIdleFlag(idle);
    EXPECT_FALSE(vp::test::saveScreenshot(&view, QStringLiteral("ld_box_type_name_hit")).isEmpty());
}

// Pointer arithmetic: a pointer plus or minus an integer is a pointer to the
// same type, the difference of two pointers a DINT; two pointers added are
// refused at the box.
TEST_F(BoxRows, PointerArithmeticTypesItsResult)
{
    struct Row {
        const char* rung;
        const char* box;
        bool passes;
        int operand;       // the pointer operand position; -1 none
        const char* type;  // of the box's intermediate variable
        const char* to;    // what a pointer result points to
    };
    const Row rows[] = {
        {"<ADD IN0=P1 IN1=I1 | OUT=P3> => Y", "ADD", true, 1, "POINTER", "INT"},
        {"<ADD IN0=I1 IN1=P1 | OUT=P3> => Y", "ADD", true, 2, "POINTER", "INT"},
        {"<SUB IN0=P1 IN1=DI1 | OUT=P3> => Y", "SUB", true, 1, "POINTER", "INT"},
        {"<SUB IN0=P1 IN1=P2 | OUT=DI1> => Y", "SUB", true, 2, "DINT", ""},
        {"<ADD IN0=P1 IN1=P2 | OUT=P3> => Y", "ADD", false, -1, "", ""},
        {"<MOVE IN=P1 | OUT=P3> => Y", "MOVE", true, -1, "POINTER", "INT"},
    };
    for (const Row& r : rows) {
        renew();
        QString error;
        ASSERT_TRUE(ldtest::buildSyncedBody(pou, {QLatin1String(r.rung)}, &error)) << error.toStdString();
        EXPECT_EQ(pou->CheckPOUErrors(), r.passes) << r.rung << ldtest::recordTexts(pou).join('\n').toStdString();
        auto* box = qobject_cast<CLDBox*>(ldtest::findElement(pou, LDBox, QLatin1String(r.box)));
        ASSERT_NE(box, nullptr);
        if (!r.passes) {
            const QStringList records = ldtest::recordTexts(pou);
            ASSERT_EQ(records.size(), 1) << r.rung << records.join('\n').toStdString();
            EXPECT_TRUE(records.first().startsWith(QStringLiteral("2502 0001节 "))) << records.first().toStdString();
            continue;
        }
        EXPECT_EQ(box->m_bPointerArith, r.operand != -1) << r.rung;
        EXPECT_EQ(box->m_nPointerOperand, r.operand) << r.rung;
        CBaseDB* temp = nullptr;
        ASSERT_TRUE(pou->LookupTempVarOfBox(MakeTempVarName(QStringLiteral("Main"), box->GetID()), temp) && temp)
            << r.rung;
        EXPECT_EQ(temp->GetType(), QLatin1String(r.type)) << r.rung;
        if (*r.to) {
            auto* pointer = qobject_cast<CPointerDB*>(temp);
            ASSERT_NE(pointer, nullptr) << r.rung;
            EXPECT_EQ(pointer->GetPointerType(), QLatin1String(r.to)) << r.rung;
        }
    }
}

// A block that moves a pointer to its own type (a list node): the
// temporary is a pointer like any other, which needs no layout of the block,
// so nothing refuses it.
TEST_F(BoxRows, ABlockMovesAPointerToItsOwnType)
{
    CLDPOU* node = ldtest::ldPou(*project, QStringLiteral("Node"));
    ASSERT_NE(node, nullptr);
    QString error;
    ASSERT_TRUE(ldtest::buildSyncedBody(node, {QStringLiteral("<MOVE IN=NEXT | OUT=P> => Q")}, &error))
        << error.toStdString();
    EXPECT_TRUE(node->CheckPOUErrors()) << ldtest::recordTexts(node).join('\n').toStdString();
    auto* box = qobject_cast<CLDBox*>(ldtest::findElement(node, LDBox, QStringLiteral("MOVE")));
    ASSERT_NE(box, nullptr);
    CBaseDB* temp = nullptr;
    ASSERT_TRUE(node->LookupTempVarOfBox(MakeTempVarName(QStringLiteral("Node"), box->GetID()), temp) && temp);
    auto* pointer = qobject_cast<CPointerDB*>(temp);
    ASSERT_NE(pointer, nullptr);
    EXPECT_EQ(pointer->GetPointerType().toUpper(), QStringLiteral("NODE"));
    QString problems;
    ldtest::compileDump(node, &problems);
    EXPECT_TRUE(problems.isEmpty()) << problems.toStdString();
}

// An assignment element passes a pointer on: its temporary points to what
// the operand points to, and the targets of that type take it.
TEST_F(BoxRows, AnAssignmentElementPassesAPointerOn)
{
    QString error;
    ASSERT_TRUE(ldtest::buildSyncedBody(pou, {QStringLiteral("B1 => MOV(P1 -> P3 P2)")}, &error)) << error.toStdString();
    EXPECT_TRUE(pou->CheckPOUErrors()) << ldtest::recordTexts(pou).join('\n').toStdString();
    CLDElement* bracket = nullptr;
    for (CLDElement* e : pou->Elements())
        if (e->GetKind() == LDBracket && !e->IsDetached())
            bracket = e;
    ASSERT_NE(bracket, nullptr);
    CBaseDB* temp = nullptr;
    ASSERT_TRUE(pou->LookupTempVarOfBox(MakeTempVarName(QStringLiteral("Main"), bracket->GetID()), temp) && temp);
    auto* pointer = qobject_cast<CPointerDB*>(temp);
    ASSERT_NE(pointer, nullptr);
    EXPECT_EQ(pointer->GetPointerType(), QStringLiteral("INT"));
    QString problems;
    ldtest::compileDump(pou, &problems);
    EXPECT_TRUE(problems.isEmpty()) << problems.toStdString();
}

// A pointer written into a target of another type is refused with the
// pointer's own type in the message.
TEST_F(BoxRows, APointerIntoAnotherTypeNamesThePointersType)
{
    const QString refused = QStringLiteral("2502 0001节 类型错误：不能将'POINTER TO INT'类型转换为'INT'类型");
    for (const char* rung : {"<MOVE IN=P1 | OUT=I3> => Y", "B1 => MOV(P1 -> I3)"}) {
        renew();
        QString error;
        ASSERT_TRUE(ldtest::buildSyncedBody(pou, {QLatin1String(rung)}, &error)) << error.toStdString();
        EXPECT_FALSE(pou->CheckPOUErrors()) << rung;
        EXPECT_EQ(ldtest::recordTexts(pou), QStringList{refused}) << rung;
    }
}

// The operator families' records, each at its pin: the type-use detail of
// an operand outside the family, the misuses of TIME and POINTER, the
// conversions' source type, precision warnings that let the box pass, and
// the operands ADR refuses.
TEST_F(BoxRows, OperatorFamiliesSayWhatIsWrongAtTheirPin)
{
    struct Row {
        const char* rung;
        bool passes;
        QStringList records;  // "index warning side pin detail"
    };
    const QString at = QStringLiteral("0001节 类型错误：");
    auto rec = [&](int side, int pin, const QString& detail, bool warning = false) {
        return QStringLiteral("2502 %1 %2 %3 %4%5").arg(int(warning)).arg(side).arg(pin).arg(at, detail);
    };
    const Row rows[] = {
        {"<MAX IN0=B1 IN1=B1 | OUT=B1> => Y", false,
         {rec(1, 1, QStringLiteral(" 'BOOL'类型不能参与'MAX'操作")), rec(1, 2, QStringLiteral(" 'BOOL'类型不能参与'MAX'操作"))}},
        {"<SEL G=B1 IN0=B1 IN1=B1 | OUT=B1> => Y", true, {}},
        {"<MOD IN0=R1 IN1=R1 | OUT=R1> => Y", false,
         {rec(1, 1, QStringLiteral(" 'REAL'类型不能参与'MOD'操作")), rec(1, 2, QStringLiteral(" 'REAL'类型不能参与'MOD'操作"))}},
        {"<MUL IN0=T1 IN1=T1 | OUT=T1> => Y", false, {rec(1, 2, QStringLiteral("'TIME'类型参与'MUL'运算方式有误"))}},
        {"<MUL IN0=T1 IN1=L1 | OUT=T1> => Y", false, {rec(1, 2, QStringLiteral("不能将'LINT'类型转换为'TIME'类型"))}},
        {"<SUB IN0=I1 IN1=P1 | OUT=P3> => Y", false, {rec(0, 0, QStringLiteral("'POINTER'类型参与'SUB'运算方式有误"))}},
        {"<SQRT IN=S1 | OUT=R1> => Y", false, {rec(1, 1, QStringLiteral(" 'STRING(80)'类型不能参与'SQRT'操作"))}},
        {"<REAL_TO_INT IN=L1 | OUT=I1> => Y", true,
         {rec(1, 1, QStringLiteral("类型'LINT'转换为类型'REAL'，精度可能丢失！"), true)}},
        {"<INT_TO_REAL IN=DI1 | OUT=R1> => Y", false, {rec(1, 1, QStringLiteral("不能将'DINT'类型转换为'INT'类型"))}},
        {"<INT_TO_REAL IN=T1 | OUT=R1> => Y", false, {rec(1, 1, QStringLiteral("不能将'TIME'类型转换为'INT'类型"))}},
        {"<ADR IN=P1 | OUT=P3> => Y", false, {rec(1, 1, QStringLiteral("'POINTER'不能作为'ADR'操作的输入"))}},
        {"<ADR IN=BT | OUT=P3> => Y", false, {rec(1, 1, QStringLiteral("'BIT'不能作为'ADR'操作的输入"))}},
    };
    for (const Row& r : rows) {
        renew();
        QString error;
        ASSERT_TRUE(ldtest::buildSyncedBody(pou, {QLatin1String(r.rung)}, &error)) << error.toStdString();
        EXPECT_EQ(pou->CheckPOUErrors(), r.passes) << r.rung;
        QStringList got;
        for (const CError* e : pou->GetErrorList())
            got << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(e->GetErrorIndex())
                       .arg(int(e->IsWarning()))
                       .arg(e->GetElementPosition().GetValue3())
                       .arg(e->GetElementPosition().GetValue4())
                       .arg(e->GetErrorContent());
        EXPECT_EQ(got, r.records) << r.rung << "\n" << got.join('\n').toStdString();
    }
}

// A 0 or 1 stands for BOOL where BOOL is meant: on a negated input it is
// checked and compiled as a BOOL constant; not negated it keeps its own
// type.
TEST_F(BoxRows, ANegatedOneOrZeroIsABoolConstant)
{
    struct Row {
        const char* rung;
        int type;  // of input 1's constant after the check
    };
    const Row rows[] = {
        {"<AND IN0=B1 !IN1=1 | OUT=Z> => Y", DT_BOOL},
        {"<AND IN0=B1 !IN1=0 | OUT=Z> => Y", DT_BOOL},
        {"<AND IN0=B1 IN1=1 | OUT=Z> => Y", DT_ZO},
    };
    for (const Row& r : rows) {
        renew();
        QString error;
        ASSERT_TRUE(ldtest::buildSyncedBody(pou, {QLatin1String(r.rung)}, &error)) << error.toStdString();
        EXPECT_TRUE(pou->CheckPOUErrors()) << r.rung << ldtest::recordTexts(pou).join('\n').toStdString();
        auto* box = qobject_cast<CLDBox*>(ldtest::findElement(pou, LDBox, QStringLiteral("AND")));
        ASSERT_NE(box, nullptr);
        const CTextInfoConst* c = box->GetInPin(2)->m_textInfo.GetConstInfo();
        ASSERT_NE(c, nullptr) << r.rung;
        EXPECT_EQ(int(c->type), r.type) << r.rung;
    }
}

// An assignment element stores its operand once in its temporary and
// hands each output a copy of that value: negated for every output when its
// input is negated, and again for an output negated itself.
TEST_F(BoxRows, AnAssignmentElementHandsEachOutputItsValue)
{
    struct Row {
        const char* rung;
        const char* dump;
    };
    const char* guard = "If/0(SymbolValue/8 @MAIN.Y)\n  Assign/8(GlobalAddr/7 @MAIN.VP_MAIN_5 SymbolValue/8 @MAIN.B1)\n";
    const Row rows[] = {
        {"Y => MOV(B1 -> Z)", "  Assign/8(GlobalAddr/7 @MAIN.Z SymbolValue/8 @MAIN.VP_MAIN_5)"},
        {"Y => MOV(!B1 -> Z)", "  Assign/8(GlobalAddr/7 @MAIN.Z LogicNot/8(SymbolValue/8 @MAIN.VP_MAIN_5))"},
        {"Y => MOV(B1 -> !Z)", "  Assign/8(GlobalAddr/7 @MAIN.Z LogicNot/8(SymbolValue/8 @MAIN.VP_MAIN_5))"},
        {"Y => MOV(!B1 -> !Z Y)",
         "  Assign/8(GlobalAddr/7 @MAIN.Z LogicNot/8(LogicNot/8(SymbolValue/8 @MAIN.VP_MAIN_5)))\n"
         "  Assign/8(GlobalAddr/7 @MAIN.Y LogicNot/8(SymbolValue/8 @MAIN.VP_MAIN_5))"},
    };
    for (const Row& r : rows) {
        renew();
        EXPECT_EQ(compiled(QLatin1String(r.rung)), QLatin1String(guard) + QLatin1String(r.dump)) << r.rung;
    }
    // Only a Boolean operand can be negated.
    renew();
    QString error;
    ASSERT_TRUE(ldtest::buildSyncedBody(pou, {QStringLiteral("B1 => MOV(!I1 -> I2)")}, &error));
    EXPECT_FALSE(pou->CheckPOUErrors());
    EXPECT_EQ(ldtest::recordTexts(pou),
              QStringList{QStringLiteral("2502 0001节 类型错误：只有'BIT'和'BOOL'类型数据可以被置反")});
}

// What an output may write: a constant is refused, a direct address of any
// area is taken (the address model marks no area read-only).
TEST_F(BoxRows, OutputsWriteVariablesAndAddressesNotConstants)
{
    struct Row {
        const char* rung;
        QStringList records;
    };
    const Row rows[] = {
        {"<ADD IN0=I1 IN1=I2 | OUT=5> => Y", {QStringLiteral("2502 0001节 语义错误：只读数据'5'不能被赋值")}},
        {"Y => MOV(B1 -> TRUE)", {QStringLiteral("2502 0001节 语义错误：只读数据'TRUE'不能被赋值")}},
        {"<ADD IN0=I1 IN1=I2 | OUT=%QW0> => Y", {}},
        {"<ADD IN0=I1 IN1=I2 | OUT=%IW0> => Y", {}},
        {"Y => MOV(B1 -> %IX0.0)", {}},
    };
    for (const Row& r : rows) {
        renew();
        QString error;
        ASSERT_TRUE(ldtest::buildSyncedBody(pou, {QLatin1String(r.rung)}, &error)) << error.toStdString();
        EXPECT_EQ(pou->CheckPOUErrors(), r.records.isEmpty()) << r.rung;
        EXPECT_EQ(ldtest::recordTexts(pou), r.records) << r.rung;
    }
}

// The check lists what the body calls for the compile order: functions and
// blocks, also a block whose instance is undeclared (one record; its pins are
// not typed, so an INT on its BOOL output says nothing); operators are built
// in and never listed.
TEST_F(BoxRows, TheCheckListsWhatTheBodyCalls)
{
    struct Row {
        const char* rung;
        QStringList invokes;
        QStringList records;
    };
    const Row rows[] = {
        {"<FIo A=I1 X=I2 | FIo=I3> => Y", {QStringLiteral("FIo")}, {}},
        // Every call is listed, a second call of the same function too.
        {"<FIo A=I1 X=I2 | FIo=I3> <FIo A=I2 X=I1 | FIo=I3> => Y", {QStringLiteral("FIo"), QStringLiteral("FIo")}, {}},
        {"<Node:NOPE | Q=I1> => Y",
         {QStringLiteral("Node")},
         {QStringLiteral("2513 0001节 语义错误：未关联'Node'类型功能块类型变量")}},
        {"<ADD IN0=I1 IN1=I2 | OUT=I3> => Y", {}, {}},
    };
    for (const Row& r : rows) {
        renew();
        QString error;
        ASSERT_TRUE(ldtest::buildSyncedBody(pou, {QLatin1String(r.rung)}, &error)) << error.toStdString();
        EXPECT_EQ(pou->CheckPOUErrors(), r.records.isEmpty()) << r.rung;
        EXPECT_EQ(ldtest::recordTexts(pou), r.records) << r.rung;
        EXPECT_EQ(pou->GetInvokeArray(), r.invokes) << r.rung;
    }
}
