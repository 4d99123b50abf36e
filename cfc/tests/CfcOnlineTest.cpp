// A CFC program compiled by the project compile, downloaded to the real
// SoftPlcHost on 127.0.0.1 through the online layer and stepped cycle by
// cycle: what its variables read back is what the chart computes.
// The online fixture first: the simulator headers it includes use names
// that Qt's keyword macros would replace.
#include "StOnlineFixture.h"

#include "CFCTestSupport.h"

namespace {

class CfcOnline : public sttest::StOnline {
protected:
    CCFCPOU* chart(const char* declaration)
    {
        builder.pou(sttest::text(declaration), QString(), vp::PouLang::CFC);
        EXPECT_TRUE(builder.ok()) << builder.errors().join('\n').toStdString();
        return qobject_cast<CCFCPOU*>(st()->POUs().InOrder().last());
    }
    void task(const QStringList& programs) { builder.task(QStringLiteral("T1"), vp::TaskType::Cyclic, 10000, programs); }
};

CCFCInput* input(CCFCPOU* p, const char* text, int x, int y)
{
    return cfctest::addInput(p, QString::fromLatin1(text), x, y);
}

CCFCOutput* output(CCFCPOU* p, const char* text, int x, int y, int mode = 0)
{
    CCFCOutput* out = cfctest::addOutput(p, QString::fromLatin1(text), x, y);
    out->SetOutputMode(mode);
    return out;
}

}  // namespace

// A counter made of an ADD whose output feeds its own input variable, a
// set output and a comparison: ten stepped cycles count ten, the set
// output stays set after its input falls.
TEST_F(CfcOnline, CounterAndSetOutputRunInTheSimulator)
{
    CCFCPOU* main = chart("PROGRAM MAIN VAR C : INT; A : BOOL; S : BOOL; BIG : BOOL; END_VAR");
    ASSERT_NE(main, nullptr);
    CCFCBox* add = cfctest::addBox(main, QStringLiteral("ADD"), 300, 100);
    cfctest::link(main, input(main, "C", 100, 100)->GetOutputPin(0), add->GetInputPin(1));
    cfctest::link(main, input(main, "1", 100, 160)->GetOutputPin(0), add->GetInputPin(2));
    cfctest::link(main, add->GetOutputPin(1), output(main, "C", 600, 100)->GetInputPin(0));
    cfctest::link(main, input(main, "A", 100, 300)->GetOutputPin(0), output(main, "S", 600, 300, 1)->GetInputPin(0));
    CCFCBox* gt = cfctest::addBox(main, QStringLiteral("GT"), 300, 400);
    cfctest::link(main, input(main, "C", 100, 400)->GetOutputPin(0), gt->GetInputPin(1));
    cfctest::link(main, input(main, "5", 100, 460)->GetOutputPin(0), gt->GetInputPin(2));
    cfctest::link(main, gt->GetOutputPin(1), output(main, "BIG", 600, 400)->GetInputPin(0));
    task({QStringLiteral("MAIN")});
    ASSERT_TRUE(builder.ok()) << builder.errors().join('\n').toStdString();
    ASSERT_TRUE(compile()) << errors.join('\n').toStdString();

    watch({QStringLiteral("MAIN.C"), QStringLiteral("MAIN.A"), QStringLiteral("MAIN.S"), QStringLiteral("MAIN.BIG")});
    ASSERT_NO_FATAL_FAILURE(simulateMemoryDownload());
    ASSERT_EQ(stepCycles(10), 10) << sim.process.log();
    EXPECT_EQ(number(QStringLiteral("MAIN.C")), 10);
    EXPECT_EQ(value(QStringLiteral("MAIN.BIG")), QStringLiteral("TRUE"));
    EXPECT_EQ(value(QStringLiteral("MAIN.S")), QStringLiteral("FALSE"));
    c->GoOffline();
}

// A set output stays set after its input falls; a conditional jump skips
// the assignments before its label; an instance of a function block that
// is itself a chart keeps its count between cycles; TON's Q turns TRUE once
// PT has passed.
TEST_F(CfcOnline, SetOutputJumpInstanceAndTimer)
{
    CCFCPOU* fb = chart("FUNCTION_BLOCK FbCnt VAR_INPUT STEP : INT; END_VAR VAR_OUTPUT CNT : INT; END_VAR");
    ASSERT_NE(fb, nullptr);
    CCFCBox* sum = cfctest::addBox(fb, QStringLiteral("ADD"), 300, 100);
    cfctest::link(fb, input(fb, "CNT", 100, 100)->GetOutputPin(0), sum->GetInputPin(1));
    cfctest::link(fb, input(fb, "STEP", 100, 160)->GetOutputPin(0), sum->GetInputPin(2));
    cfctest::link(fb, sum->GetOutputPin(1), output(fb, "CNT", 600, 100)->GetInputPin(0));

    CCFCPOU* main = chart("PROGRAM MAIN VAR A : BOOL; S : BOOL; X : INT; FC : INT; F1 : FbCnt; T1 : TON; "
                          "Q1 : BOOL; END_VAR");
    ASSERT_NE(main, nullptr);
    cfctest::link(main, input(main, "A", 100, 100)->GetOutputPin(0), output(main, "S", 600, 100, 1)->GetInputPin(0));
    CCFCJump* jump = cfctest::addJump(main, QStringLiteral("skip"), 600, 200);
    cfctest::link(main, input(main, "TRUE", 100, 200)->GetOutputPin(0), jump->GetInputPin(0));
    cfctest::link(main, input(main, "7", 100, 260)->GetOutputPin(0), output(main, "X", 600, 260)->GetInputPin(0));
    cfctest::addLabel(main, QStringLiteral("SKIP "), 100, 320)->SetElementText(QStringLiteral("SKIP "));
    CCFCBox* counter = cfctest::addBox(main, QStringLiteral("FbCnt"), 300, 400, QStringLiteral("F1"));
    cfctest::link(main, input(main, "2", 100, 400)->GetOutputPin(0), counter->GetInputPinByName(QStringLiteral("STEP")));
    cfctest::link(main, counter->GetOutputPinByName(QStringLiteral("CNT")), output(main, "FC", 600, 400)->GetInputPin(0));
    CCFCBox* timer = cfctest::addBox(main, QStringLiteral("TON"), 300, 600, QStringLiteral("T1"));
    cfctest::link(main, input(main, "TRUE", 100, 600)->GetOutputPin(0), timer->GetInputPinByName(QStringLiteral("IN")));
    cfctest::link(main, input(main, "T#30ms", 100, 660)->GetOutputPin(0), timer->GetInputPinByName(QStringLiteral("PT")));
    cfctest::link(main, timer->GetOutputPinByName(QStringLiteral("Q")), output(main, "Q1", 600, 600)->GetInputPin(0));
    task({QStringLiteral("MAIN")});
    ASSERT_TRUE(builder.ok()) << builder.errors().join('\n').toStdString();
    // Both charts saved and read back as the project file holds them: the
    // program runs from the reloaded charts.
    for (CCFCPOU* p : {fb, main}) {
        const QByteArray saved = cfctest::saveBytes(p);
        ASSERT_TRUE(cfctest::loadBytes(p, saved)) << p->LastLoadError().toStdString();
        EXPECT_EQ(cfctest::saveBytes(p), saved);
    }
    ASSERT_TRUE(compile()) << errors.join('\n').toStdString();

    watch({QStringLiteral("MAIN.A"), QStringLiteral("MAIN.S"), QStringLiteral("MAIN.X"), QStringLiteral("MAIN.FC"),
           QStringLiteral("MAIN.Q1")});
    ASSERT_NO_FATAL_FAILURE(simulateMemoryDownload());
    ASSERT_EQ(stepCycles(1), 1) << sim.process.log();
    EXPECT_EQ(value(QStringLiteral("MAIN.S")), QStringLiteral("FALSE"));
    for (const char* a : {"TRUE", "FALSE"}) {
        ASSERT_TRUE(c->PrepareWriteValue(var(QStringLiteral("MAIN.A")), QString::fromLatin1(a)));
        ASSERT_TRUE(c->WriteVars(true, false)) << sim.process.log();
        ASSERT_EQ(stepCycles(1), 1);
        EXPECT_EQ(value(QStringLiteral("MAIN.S")), QStringLiteral("TRUE")) << "A = " << a;
    }
    ASSERT_EQ(stepCycles(7), 7);
    EXPECT_EQ(number(QStringLiteral("MAIN.X")), 0) << "the jump skips the assignment";
    EXPECT_EQ(number(QStringLiteral("MAIN.FC")), 20) << "ten cycles of the instance, two each";
    ASSERT_TRUE(c->RunController());
    EXPECT_TRUE(linktest::waitFor([&] { return value(QStringLiteral("MAIN.Q1")) == QStringLiteral("TRUE"); }))
        << sim.process.log();
    c->GoOffline();
}

// What the operators and a CFC function compute, read back from the
// simulator after one cycle.
TEST_F(CfcOnline, OperatorsAndAFunctionComputeInTheSimulator)
{
    CCFCPOU* twice = chart("FUNCTION Twice : INT VAR_INPUT P : INT; END_VAR");
    ASSERT_NE(twice, nullptr);
    CCFCBox* sum = cfctest::addBox(twice, QStringLiteral("ADD"), 300, 100);
    cfctest::link(twice, input(twice, "P", 100, 100)->GetOutputPin(0), sum->GetInputPin(1));
    cfctest::link(twice, input(twice, "P", 100, 160)->GetOutputPin(0), sum->GetInputPin(2));
    cfctest::link(twice, sum->GetOutputPin(1), output(twice, "Twice", 600, 100)->GetInputPin(0));

    CCFCPOU* main = chart("PROGRAM MAIN VAR N : INT := 21; Z : INT; R : REAL; QD : INT; QM : INT; QS : INT; "
                          "QX : INT; QN : INT; QL : INT; QF : INT; QZ : INT; QR : REAL; QT : DINT; NEG : INT := -3; "
                          "QU : INT; QV : INT; QW : INT; S1 : STRING; D : DINT; QA : WORD; QB : WORD; QC : WORD; "
                          "QG : UINT; R9 : LREAL := 9.0; QQ : LREAL; QTEXT : STRING(10); QE : BOOL; QLT : BOOL; "
                          "P : POINTER TO INT; QP : INT; DTV : DT := DT#1970-01-01-00:00:10; QTM : TIME; QI : INT; "
                          "QJ : INT; LONGTEXT : STRING := 'abcdefghijklmnop'; QCUT : STRING(10); END_VAR");
    ASSERT_NE(main, nullptr);
    struct Row {
        const char* op;
        std::vector<const char*> inputs;
        const char* target;
    };
    const std::vector<Row> rows = {
        {"DIV", {"N", "4"}, "QD"},          {"MOD", {"N", "4"}, "QM"},     {"SEL", {"TRUE", "5", "9"}, "QS"},
        {"MAX", {"N", "30"}, "QX"},         {"MIN", {"N", "30"}, "QN"},    {"LIMIT", {"10", "N", "20"}, "QL"},
        {"Twice", {"N"}, "QF"},             {"DIV", {"N", "Z"}, "QZ"},     {"INT_TO_REAL", {"N"}, "QR"},
        {"TRUNC", {"R"}, "QT"},
        {"MUX", {"NEG", "5", "6"}, "QU"},    {"MUX", {"N", "5", "6"}, "QV"}, {"LIMIT", {"30", "N", "20"}, "QW"},
        {"SIZEOF", {"'hello'"}, "QA"},          {"SIZEOF", {"S1"}, "QB"},       {"SIZEOF", {"D"}, "QC"},
        {"ABS", {"NEG"}, "QG"},               {"SQRT", {"R9"}, "QQ"},
        {"INT_TO_STRING", {"NEG"}, "QTEXT"},  {"EQ", {"S1", "''"}, "QE"},     {"LT", {"'abd'", "'abc'"}, "QLT"},
        {"ADR", {"N"}, "P"},                  {"VAL", {"P"}, "QP"},
        {"DT_TO_TIME", {"DTV"}, "QTM"},       {"STRING_TO_INT", {"'123'"}, "QI"},
        {"STRING_TO_INT", {"'-45'"}, "QJ"},   {"MOVE", {"LONGTEXT"}, "QCUT"},
    };
    int y = 0;
    for (const Row& row : rows) {
        y += 200;
        CCFCBox* box = cfctest::addBox(main, QString::fromLatin1(row.op), 300, y);
        for (size_t i = 0; i < row.inputs.size(); ++i)
            cfctest::link(main, input(main, row.inputs[i], 100, y + 40 * int(i))->GetOutputPin(0),
                          box->GetInputPin(int(i) + 1));
        cfctest::link(main, box->GetOutputPin(1), output(main, row.target, 600, y)->GetInputPin(0));
    }
    task({QStringLiteral("MAIN")});
    ASSERT_TRUE(builder.ok()) << builder.errors().join('\n').toStdString();
    options->SetIECDivProtect(true);
    ASSERT_TRUE(compile()) << errors.join('\n').toStdString();
    const QStringList names{"QD", "QM", "QS", "QX", "QN", "QL", "QF", "QZ", "QR", "QT",
                            "QU", "QV", "QW", "QA", "QB", "QC", "QG", "QQ", "QTEXT", "QE", "QLT", "QP",
                            "QTM", "QI", "QJ", "QCUT"};
    QStringList paths;
    for (const QString& n : names)
        paths << QStringLiteral("MAIN.") + n;
    watch(paths);
    ASSERT_NO_FATAL_FAILURE(simulateMemoryDownload());
    ASSERT_EQ(stepCycles(1), 1) << sim.process.log();
    // MUX below 0 and beyond its last input, LIMIT with MN above MX, SIZEOF
    // of a STRING constant of five characters, a STRING(80) and a DINT; a
    // number's text copied into a shorter STRING, STRINGs compared, a
    // variable read through the pointer ADR made of it; ten seconds after
    // 1970 as a duration of ten seconds, numbers read from texts, a text of
    // sixteen characters moved into a STRING(10).
    const QStringList expected{"5", "1", "9", "30", "21", "20", "42", "21", "21", "0", "5",
                               "6", "20", "5", "80", "4", "3", "3", "-3", "TRUE", "FALSE", "21",
                               "T#10000ms", "123", "-45", "abcdefghij"};
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(value(paths[i]).toStdString(), expected[i].toStdString()) << names[i].toStdString();
    c->GoOffline();
}

// A function with an output of its own: the call hands it the address of a
// scratch variable for that output, so the function can write it.
TEST_F(CfcOnline, AFunctionWithAnOutputRunsAndReturns)
{
    CCFCPOU* split = chart("FUNCTION Split : INT VAR_INPUT P : INT; END_VAR VAR_OUTPUT O : INT; END_VAR");
    ASSERT_NE(split, nullptr);
    CCFCBox* mul = cfctest::addBox(split, QStringLiteral("MUL"), 300, 100);
    cfctest::link(split, input(split, "P", 100, 100)->GetOutputPin(0), mul->GetInputPin(1));
    cfctest::link(split, input(split, "3", 100, 160)->GetOutputPin(0), mul->GetInputPin(2));
    cfctest::link(split, mul->GetOutputPin(1), output(split, "O", 600, 100)->GetInputPin(0));
    CCFCBox* add = cfctest::addBox(split, QStringLiteral("ADD"), 300, 300);
    cfctest::link(split, input(split, "P", 100, 300)->GetOutputPin(0), add->GetInputPin(1));
    cfctest::link(split, input(split, "1", 100, 360)->GetOutputPin(0), add->GetInputPin(2));
    cfctest::link(split, add->GetOutputPin(1), output(split, "Split", 600, 300)->GetInputPin(0));

    CCFCPOU* main = chart("PROGRAM MAIN VAR N : INT := 21; QF : INT; AFTER : INT; END_VAR");
    ASSERT_NE(main, nullptr);
    CCFCBox* call = cfctest::addBox(main, QStringLiteral("Split"), 300, 100);
    cfctest::link(main, input(main, "N", 100, 100)->GetOutputPin(0), call->GetInputPin(1));
    cfctest::link(main, call->GetOutputPin(1), output(main, "QF", 600, 100)->GetInputPin(0));
    // Runs after the call: the cycle goes on.
    cfctest::link(main, input(main, "7", 100, 300)->GetOutputPin(0), output(main, "AFTER", 600, 300)->GetInputPin(0));
    task({QStringLiteral("MAIN")});
    ASSERT_TRUE(builder.ok()) << builder.errors().join('\n').toStdString();
    ASSERT_TRUE(compile()) << errors.join('\n').toStdString();
    watch({QStringLiteral("MAIN.QF"), QStringLiteral("MAIN.AFTER")});
    ASSERT_NO_FATAL_FAILURE(simulateMemoryDownload());
    ASSERT_EQ(stepCycles(2), 2) << sim.process.log();
    EXPECT_EQ(value(QStringLiteral("MAIN.QF")).toStdString(), "22");
    EXPECT_EQ(value(QStringLiteral("MAIN.AFTER")).toStdString(), "7");
    c->GoOffline();
}
