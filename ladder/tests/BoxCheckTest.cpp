// The checks of boxes and assignment elements: the records with their exact
// texts and positions, the result types and the intermediate variables.

#include "LDBoxTestSupport.h"

#include <ladder/LDHelpers.h>

#include <projdata/CAppGlobalFunc.h>
#include <iec/IECDataTypeInfo.h>
#include <projdata/CBaseDB.h>
#include <projdata/CTrgCfgInfo.h>
#include <projdata/Messages.h>

#include <gtest/gtest.h>

namespace {

QString typeText(int index)
{
    return CError::GetErrorTypeStringByIndex(index);
}

struct BoxCheck : ::testing::Test {
    std::unique_ptr<ldtest::BoxProject> project = std::make_unique<ldtest::BoxProject>();
    CLDPOU* pou = nullptr;
    CTrgCfgInfo cfg;

    void SetUp() override
    {
        ASSERT_TRUE(project->ok()) << project->errors().toStdString();
        pou = project->main();
        CAppGlobalFunc::SetTrgCfgInfo(&cfg);
    }
    void TearDown() override { CAppGlobalFunc::SetTrgCfgInfo(nullptr); }
    void fresh()
    {
        // A new body: the networks of the last case go.
        CLDElement* root = pou->Root();
        for (int id : QVector<int>(root->Children())) {
            root->RemoveChild(id);
            pou->DelElementClear(id);
        }
        pou->SetPOUCompiled(false);
    }
    // "index side:pin content" of every record, warnings marked "W".
    QStringList records() const
    {
        QStringList out;
        for (const CError* e : pou->GetErrorList()) {
            const CElementPosition& p = e->GetElementPosition();
            out << QStringLiteral("%1%2 %3:%4 %5")
                       .arg(e->IsWarning() ? "W" : "")
                       .arg(e->GetErrorIndex())
                       .arg(p.GetValue3())
                       .arg(p.GetPinIndex())
                       .arg(e->GetErrorContent());
        }
        return out;
    }
    CLDBox* box(const char* type) const
    {
        for (CLDElement* e : pou->Elements())
            if (auto* b = qobject_cast<CLDBox*>(e); b && !b->IsDetached() && b->GetText() == QLatin1String(type))
                return b;
        return nullptr;
    }
    CBaseDB* temporary(const CLDBox* b) const
    {
        CBaseDB* var = nullptr;
        pou->LookupTempVarOfBox(MakeTempVarName(pou->GetPOUName(), b->GetID()), var);
        return var;
    }
};

QString rec(int index, int side, int pin, const QString& detail, bool typeTextFirst = true, bool warning = false)
{
    return QStringLiteral("%1%2 %3:%4 0001节 %5%6")
        .arg(warning ? "W" : "")
        .arg(index)
        .arg(side)
        .arg(pin)
        .arg(typeTextFirst ? typeText(index) : QString())
        .arg(detail);
}

TEST_F(BoxCheck, RecordsOfOperatorsAndCalls)
{
    // Functions with outputs of their own: FO as the boxes call it, FO1 with
    // one output less (a box placed before FO gained its second output).
    project->builder()
        .pou(QStringLiteral("FUNCTION FO : INT VAR_INPUT A : INT; END_VAR VAR_OUTPUT O1 : INT; O2 : BOOL; END_VAR"),
             QString(), vp::PouLang::LD)
        .pou(QStringLiteral("FUNCTION FO1 : INT VAR_INPUT A : INT; END_VAR VAR_OUTPUT O1 : INT; END_VAR"), QString(),
             vp::PouLang::LD);
    ASSERT_TRUE(project->builder().ok()) << project->builder().errors().join('\n').toStdString();
    struct Row {
        const char* rung;
        QStringList expected;
        // Changes the built box before the check (pins the editor cannot make).
        void (*tweak)(CLDBox* box) = nullptr;
    };
    const QString u = QStringLiteral("");
    const QString mismatch = rec(2507, 0, 0, QString::fromUtf8("函数参数与定义不符"), false);
    const Row rows[] = {
        {"<ADD IN0=I1 IN1=R1 | OUT=R1> => Y", {}},
        {"<DIV IN0=I1 IN1=0 | OUT=I3> => Y", {rec(2508, 1, 2, QString::fromUtf8("除数不能为0"))}},
        {"<DIV IN0=I1 IN1=Red | OUT=I3> => Y", {rec(2508, 1, 2, QString::fromUtf8("除数不能为0"))}},
        {"<DIV IN0=I1 IN1=K1 | OUT=I3> => Y", {}},
        {"<AND IN0=A IN1=R1 | OUT=B> => Y", {rec(2502, 1, 2, QString::fromUtf8("只有'ANY_BIT'类型可以作为'AND'的输入"))}},
        {"<SEL G=I1 IN0=I2 IN1=I3 | OUT=I3> => Y",
         {rec(2502, 1, 1, QString::fromUtf8("不能将'INT'类型转换为'BOOL'类型"))}},
        {"<MUX K=R1 IN0=I2 IN1=I3 | OUT=I3> => Y",
         {rec(2502, 1, 1, QString::fromUtf8("不能将'REAL'类型转换为'整数'类型"))}},
        {"<MUL IN0=T1 IN1=D1 | OUT=T1> => Y", {}},
        {"<MUL IN0=D1 IN1=T1 | OUT=T1> => Y", {rec(2502, 1, 2, QString::fromUtf8("'TIME'类型参与'MUL'运算方式有误"))}},
        {"<SQRT IN=L1 | OUT=LR1> => Y",
         {rec(2502, 1, 1, QString::fromUtf8("类型'LINT'转换为类型'LREAL'，精度可能丢失！"), true, true)}},
        {"<ADR IN=5 | OUT=P1> => Y", {rec(2502, 1, 1, QString::fromUtf8("常量不能取地址"))}},
        {"<VAL IN=I1 | OUT=I2> => Y", {rec(2502, 1, 1, QString::fromUtf8("只有'POINTER'类型变量才能取值"))}},
        {"<FOO> => Y", {rec(2506, 0, 0, QString::fromUtf8("块类型'FOO'不存在"), false)}},
        {"<TON:TOF1 IN=A PT=T1 | Q=B ET=T1> => Y",
         {rec(2513, 0, -1, QString::fromUtf8("未关联'TON'类型功能块类型变量"))}},
        {"<TON:TONRO IN=A PT=T1 | Q=B ET=T1> => Y",
         {rec(2520, 0, -1, QString::fromUtf8("在程序区，不能调用只读功能块实例TONRO"), false)}},
        {"A => MOV(<ADD IN0=I1 IN1=I2 | ~ENO !OUT=> -> I3)",
         {rec(2502, 2, 1, QString::fromUtf8("只有'BIT'和'BOOL'类型数据可以被置反"))}},
        {"A => MOV(<GT IN0=I1 IN1=I2 | ~ENO !OUT=> -> B)", {}},
        {"<FS A=I1 | FS=MS1> => Y", {rec(2502, 0, -1, QString::fromUtf8("函数的返回值类型出现了异常"))}},
        {"<ADD IN0=I1 IN1=RO | OUT=RO> => Y", {rec(2509, 2, 1, QString::fromUtf8("只读数据'RO'不能被赋值"))}},
        // A program box's pins are its program's interface; its outputs are
        // the called program's variables, not the caller's.
        {"<SubPrg P1=I1 | P2=I2> => Y", {}},
        {"<SubPrg P1=I1 | P2=S1> => Y",
         {rec(2502, 2, 1, QString::fromUtf8("不能将'INT'类型转换为'STRING(80)'类型"))}},
        {"<VAL IN=PS | OUT=MS2> => Y", {}},
        // VAL of a pointer to an array: an array temporary of that declaration.
        {"<VAL IN=PA | OUT=AR> => Y", {}},
        {"<F A=I1 B=S1 | F=I3> => Y", {rec(2502, 1, 2, QString::fromUtf8("不能将'STRING(80)'类型转换为'INT'类型"))}},
        // A function's own outputs between ENO and its result: they pass,
        // may stay open like a block's, and are typed by their declarations.
        {"<FO A=I1 | O1=I2 O2=B FO=I3> => Y", {}},
        {"<FO A=I1 | O1=I2 FO=I3> => Y", {}},
        {"<FO A=I1 | O1=I2 O2=S1 FO=I3> => Y",
         {rec(2502, 2, 2, QString::fromUtf8("不能将'BOOL'类型转换为'STRING(80)'类型"))}},
        {"<FO A=I1 | O1=I2 O2=B FO=I3> => Y", {mismatch},
         [](CLDBox* b) { b->OutPins().at(2)->SetPinName(QStringLiteral("O3")); }},
        {"<FO A=I1 | O1=I2 O2=B FO=I3> => Y", {mismatch},
         [](CLDBox* b) {
             b->OutPins().at(1)->SetPinName(QStringLiteral("O2"));
             b->OutPins().at(2)->SetPinName(QStringLiteral("O1"));
         }},
        {"<FO A=I1 | O1=I2 O2=B FO=I3> => Y", {mismatch},
         [](CLDBox* b) { b->OutPins().last()->SetPinName(QStringLiteral("F")); }},
        {"<FO1 A=I1 | O1=I2 FO1=I3> => Y", {mismatch},
         [](CLDBox* b) {
             b->SetText(QStringLiteral("FO"));
             b->OutPins().last()->SetPinName(QStringLiteral("FO"));
         }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.rung);
        fresh();
        QString error;
        ASSERT_TRUE(ldtest::buildBody(pou, {QString::fromUtf8(r.rung)}, &error)) << error.toStdString();
        if (r.tweak) {
            const QString type = QString::fromUtf8(r.rung).section(' ', 0, 0).mid(1);
            auto* b = qobject_cast<CLDBox*>(ldtest::findElement(pou, LDBox, type));
            ASSERT_NE(b, nullptr);
            r.tweak(b);
        }
        const bool clean = pou->CheckPOUErrors();
        QStringList got = records();
        got.removeAll(QString());
        EXPECT_EQ(got, r.expected) << got.join('\n').toStdString();
        bool anyError = false;
        for (const QString& e : r.expected)
            anyError = anyError || !e.startsWith(QLatin1Char('W'));
        EXPECT_EQ(clean, !anyError);
    }
}

// What counts as a constant divisor of 0: subnormal reals are as good as 0.
TEST(ConstantZero, ByTypeAndValue)
{
    struct Row {
        int type;
        double value;
        bool zero;
    };
    const Row rows[] = {{DT_INT, 0, true},       {DT_INT, 1, false},      {DT_REAL, 1e-40, true},
                        {DT_REAL, -1e-39, true}, {DT_REAL, 1e-37, false}, {DT_LREAL, 1e-310, true},
                        {DT_LREAL, 1e-300, false}, {DT_DINT, 0, true},    {DT_LINT, 0, true},
                        {DT_TIME, 0, false}};
    for (const Row& r : rows) {
        CElementTextInfo info;
        CTextInfoConst* c = info.NewConstInfo();
        c->type = quint8(r.type);
        if (r.type == DT_REAL)
            c->value.f32 = float(r.value);
        else if (r.type == DT_LREAL)
            c->value.f64 = r.value;
        else
            c->value.i64 = qint64(r.value);
        EXPECT_EQ(CLDBox::IsConstantZero(&info), r.zero) << r.type << " " << r.value;
    }
    CElementTextInfo red;
    red.NewEnumConstInfo()->value = 0;
    EXPECT_TRUE(CLDBox::IsConstantZero(&red));
    EXPECT_FALSE(CLDBox::IsConstantZero(nullptr));
}

TEST_F(BoxCheck, ResultTypesAndIntermediateVariables)
{
    struct Row {
        const char* rung;
        const char* box;
        int target;
        const char* type;
    };
    const Row rows[] = {
        {"<ADD IN0=I1 IN1=R1 | OUT=R1> => Y", "ADD", 0, "REAL"},
        {"<ADD IN0=I1 IN1=I2 | OUT=I3> => Y", "ADD", 0, "DINT"},
        {"<ADD IN0=I1 IN1=I2 | OUT=I3> => Y", "ADD", 2, "INT"},
        {"<INT_TO_STRING IN=I1 | OUT=S1> => Y", "INT_TO_STRING", 0, "STRING"},
        {"<GT IN0=I1 IN1=I2 | OUT=B> => Y", "GT", 0, "BOOL"},
        {"<F A=I1 B=I2 | F=I3> => Y", "F", 0, "INT"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.rung);
        fresh();
        cfg.Target().compileTarget = quint8(r.target);
        ASSERT_TRUE(ldtest::buildBody(pou, {QString::fromUtf8(r.rung)}));
        EXPECT_TRUE(pou->CheckPOUErrors()) << records().join('\n').toStdString();
        const CLDBox* b = box(r.box);
        ASSERT_NE(b, nullptr);
        CBaseDB* var = temporary(b);
        ASSERT_NE(var, nullptr);
        EXPECT_EQ(var->GetType(), QString::fromUtf8(r.type));
        EXPECT_EQ(var->GetName(), QStringLiteral("VP_MAIN_%1").arg(b->GetID()));
        if (QLatin1String(r.type) == QLatin1String("STRING"))
            EXPECT_EQ(var->GetDisplayType(), QStringLiteral("STRING(80)"));
        CBaseDB* en = nullptr;
        EXPECT_TRUE(pou->LookupTempVarOfBox(QStringLiteral("VP_MAIN_%1_EN").arg(b->GetID()), en));
    }
    cfg.Target().compileTarget = 0;
}

TEST_F(BoxCheck, PinsAgainstTheDeclaration)
{
    // Pins in another order than the declaration: refused before anything else.
    ASSERT_TRUE(ldtest::buildBody(pou, {QStringLiteral("<FbIO:FB1 IN1=A IN2=I1 X=I2 | Q=B X=I2> => Y")}));
    CLDBox* fb = box("FbIO");
    fb->GetInPin(1)->SetPinName(QStringLiteral("IN2"));
    fb->GetInPin(2)->SetPinName(QStringLiteral("IN1"));
    EXPECT_FALSE(pou->CheckPOUErrors());
    EXPECT_EQ(records(), (QStringList{rec(2507, 0, 0, QString::fromUtf8("函数参数与定义不符"), false)}));

    // A conversion the target cannot run.
    fresh();
    cfg.m_supportLReal = false;
    ASSERT_TRUE(ldtest::buildBody(pou, {QStringLiteral("<LREAL_TO_INT IN=LR1 | OUT=I1> => Y")}));
    EXPECT_FALSE(pou->CheckPOUErrors());
    EXPECT_EQ(records(), (QStringList{rec(2507, 0, 0, QString::fromUtf8("不支持指令'LREAL_TO_INT'"), false)}));
    cfg.m_supportLReal = true;

    // Every pin hidden (a file can hold it; no editing leaves a side without
    // a shown pin): no pin checks itself, the operator's operands are read
    // unrecognised, and the type pass says the block does not exist.
    fresh();
    ASSERT_TRUE(ldtest::buildBody(pou, {QStringLiteral("<ADD ~EN ~IN0=I1 ~IN1=I2 | ~ENO ~OUT=I3> => Y")}));
    EXPECT_FALSE(pou->CheckPOUErrors());
    EXPECT_EQ(records(), (QStringList{rec(2502, 1, 1, QString::fromUtf8("输入数据无效")),
                                      rec(2502, 1, 2, QString::fromUtf8("输入数据无效")),
                                      rec(2506, 0, -1, QString::fromUtf8("块类型'ADD'不存在"), false)}));
    // Every output hidden (as a file may hold it): each shown input lacks its
    // data, and the check ends there, before the type pass.
    fresh();
    ASSERT_TRUE(ldtest::buildBody(pou, {QStringLiteral("<ADD IN0=I1 IN1=I2 | OUT=I3> => Y")}));
    CLDBox* add = box("ADD");
    for (CLDOutPin* pin : add->OutPins())
        pin->m_bShown = false;
    EXPECT_FALSE(pou->CheckPOUErrors());
    EXPECT_EQ(records(), (QStringList{rec(2502, 1, 0, QString::fromUtf8("缺少数据")),
                                      rec(2502, 1, 1, QString::fromUtf8("缺少数据")),
                                      rec(2502, 1, 2, QString::fromUtf8("缺少数据"))}));
}

TEST_F(BoxCheck, NestedBoxesFeedTheOuterPin)
{
    ASSERT_TRUE(ldtest::buildBody(pou, {QStringLiteral("<ADD IN0=I1 IN1=<MUL IN0=I2 IN1=3 | OUT=> | OUT=I3> => Y")}));
    EXPECT_TRUE(pou->CheckPOUErrors()) << records().join('\n').toStdString();
    const CLDBox* add = box("ADD");
    const CLDBox* mul = box("MUL");
    // The outer pin describes the nested box's result variable.
    EXPECT_EQ(add->GetInPin(2)->m_textInfo.GetTextType(), TextType::Variable);
    CBaseDB* inner = temporary(mul);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(add->GetInPin(2)->m_textInfo.GetVariableInfo()->db, inner);
    // The nested box's operand error is its own; the outer box adds none.
    fresh();
    ASSERT_TRUE(ldtest::buildBody(pou, {QStringLiteral("<ADD IN0=I1 IN1=<AND IN0=A IN1=R1 | OUT=> | OUT=I3> => Y")}));
    EXPECT_FALSE(pou->CheckPOUErrors());
    EXPECT_EQ(records(), (QStringList{rec(2502, 1, 2, QString::fromUtf8("只有'ANY_BIT'类型可以作为'AND'的输入"))}));
}

}  // namespace
