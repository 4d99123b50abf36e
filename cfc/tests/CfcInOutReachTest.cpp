// A function block's in-out reached through its instance: the caller's
// variable only inside the instance's call, which binds it. A text typed into
// a CFC element that names it outside that call is refused at the element;
// the block's box, which binds the in-out, compiles and runs.
#include "InOutBlock.h"

#include "CFCTestSupport.h"

#include <projdata/CStation.h>
#include <projdata/Messages.h>

#include <gtest/gtest.h>

namespace {

// INNER, HOLDER, their globals and the CFC program MAIN (I1 : INNER,
// H1 : HOLDER, AI : ARRAY OF INNER) with a task running it.
struct InOutProject {
    vp::test::StProject st;
    CCFCPOU* main = nullptr;

    bool build()
    {
        if (!vp::test::inout::addInner(st))
            return false;
        st.builder.pou(QStringLiteral("PROGRAM MAIN VAR I1 : INNER; H1 : HOLDER; AI : ARRAY[0..1] OF INNER; END_VAR"),
                       QString(), vp::PouLang::CFC);
        main = cfctest::cfcPou(st.builder, QStringLiteral("MAIN"));
        st.addTask(QStringLiteral("T1"), 10000, {QStringLiteral("MAIN")});
        return main != nullptr;
    }
    // An input element linked to an output element.
    QList<CCFCElement*> assign(const QString& from, const QString& to)
    {
        CCFCInput* in = cfctest::addInput(main, from, 100, 100);
        CCFCOutput* out = cfctest::addOutput(main, to, 300, 100);
        cfctest::link(main, in->GetOutputPin(0), out->GetInputPin(0));
        return {in, out};
    }
};

TEST(CfcInOutReach, ATextReachingAnInstancesInOutIsRefusedAtTheElement)
{
    struct Row {
        const char* what;
        const char* from;
        const char* to;
        int refusedAt;        // 0 the input element, 1 the output element, 2 a box of INNER
        const char* refused;  // what the message names; null: the chart compiles
    };
    const Row rows[] = {
        {"an input element", "I1.PT", "Y", 0, "I1.PT"},
        {"an output element", "GO", "I1.PT", 1, "I1.PT"},
        {"an instance in an array", "AI[1].CNT", "K", 0, "AI[1].CNT"},
        {"the instance of a box", "GO", "V", 2, "H1.IB"},
        {"an output of the instance is no in-out", "I1.Q", "V", 0, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        InOutProject project;
        ASSERT_TRUE(project.build()) << project.st.errors.join('\n').toStdString();
        QList<CCFCElement*> at = project.assign(QString::fromLatin1(row.from), QString::fromLatin1(row.to));
        if (row.refusedAt == 2) {
            CCFCBox* box = cfctest::addBox(project.main, QStringLiteral("INNER"), 200, 300, QStringLiteral("H1.IB"));
            ASSERT_NE(box, nullptr);
            at << box;
        }
        const bool compiled = project.st.compile();
        if (!row.refused) {
            EXPECT_TRUE(compiled) << project.st.errors.join('\n').toStdString();
            continue;
        }
        EXPECT_FALSE(compiled);
        const int found = vp::test::inout::refusalOf(project.st, row.refused);
        ASSERT_GE(found, 0) << project.st.errors.join('\n').toStdString();
        EXPECT_EQ(project.st.errorIndexes.at(found), 2501);
        const CElementPosition& where = project.st.errorPositions.at(found);
        EXPECT_EQ(where.GetValue1(), at.at(row.refusedAt)->GetID());
        EXPECT_EQ(where.GetPOUName(), QStringLiteral("MAIN"));
    }
}

TEST(CfcInOutReach, TheBlocksBoxBindsItsInOutsAndRuns)
{
    InOutProject project;
    ASSERT_TRUE(project.build()) << project.st.errors.join('\n').toStdString();
    CCFCPOU* main = project.main;
    CCFCInput* go = cfctest::addInput(main, QStringLiteral("GO"), 100, 100);
    CCFCInput* v = cfctest::addInput(main, QStringLiteral("V"), 100, 160);
    CCFCInput* n = cfctest::addInput(main, QStringLiteral("N"), 100, 220);
    CCFCBox* box = cfctest::addBox(main, QStringLiteral("INNER"), 240, 100, QStringLiteral("I1"));
    CCFCOutput* y = cfctest::addOutput(main, QStringLiteral("Y"), 420, 100);
    ASSERT_NE(box, nullptr);
    for (const char* pin : {"RUN", "PT", "CNT"})
        ASSERT_NE(box->GetInputPinByName(QString::fromLatin1(pin)), nullptr) << pin;
    cfctest::link(main, go->GetOutputPin(0), box->GetInputPinByName(QStringLiteral("RUN")));
    cfctest::link(main, v->GetOutputPin(0), box->GetInputPinByName(QStringLiteral("PT")));
    cfctest::link(main, n->GetOutputPin(0), box->GetInputPinByName(QStringLiteral("CNT")));
    cfctest::link(main, box->GetOutputPin(1), y->GetInputPin(0));
    ASSERT_TRUE(project.st.compile()) << project.st.errors.join('\n').toStdString();

    vp::test::inout::expectBoundCycles(project.st);
}

}  // namespace
