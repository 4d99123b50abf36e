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
