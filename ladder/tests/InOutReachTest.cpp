// A function block's in-out reached through its instance: the caller's
// variable only inside the instance's call, which binds it. A text typed into
// an LD element that names it outside that call is refused at the element;
// the block's box, which binds the in-out, compiles and runs.

#include "LDTestSupport.h"
#include "InOutBlock.h"

#include <projdata/CStation.h>
#include <projdata/Messages.h>

#include <gtest/gtest.h>

namespace {

// The ST blocks INNER and HOLDER, their globals and the LD program MAIN
// (I1 : INNER, AI : ARRAY OF INNER, H1 : HOLDER) with the rungs, compiled with a task running MAIN.
struct InOutProject {
    vp::test::StProject st;
    CLDPOU* main = nullptr;
    QString why;

    bool build(const QStringList& rungs)
    {
        if (!vp::test::inout::addInner(st)) {
            why = st.errors.join('\n');
            return false;
        }
        st.builder.pou(QStringLiteral("PROGRAM MAIN VAR I1 : INNER; AI : ARRAY[0..1] OF INNER; H1 : HOLDER; END_VAR"), QString(),
                       vp::PouLang::LD);
        main = ldtest::ldPou(st.builder, QStringLiteral("MAIN"));
        if (!main || !ldtest::buildBody(main, rungs, &why))
            return false;
        st.addTask(QStringLiteral("T1"), 10000, {QStringLiteral("MAIN")});
        return true;
    }
};

TEST(LdInOutReach, ATextReachingAnInstancesInOutIsRefusedAtTheElement)
{
    struct Row {
        const char* what;
        QStringList rungs;
        int kind;             // of the refused element
        const char* text;     // the element's text, or of the box for a pin
        const char* refused;  // what the message names; null: the rung compiles
    };
    const Row rows[] = {
        {"a contact", {"I1.PT => Y"}, LDContact, "I1.PT", "I1.PT"},
        {"a coil", {"GO => I1.PT"}, LDOutput, "I1.PT", "I1.PT"},
        {"a set coil", {"GO => S:I1.PT"}, LDOutput, "I1.PT", "I1.PT"},
        {"a box input operand", {"<ADD IN0=N IN1=I1.CNT | OUT=K> => Y"}, LDBox, "ADD", "I1.CNT"},
        {"a box output operand", {"<ADD IN0=N IN1=1 | OUT=I1.CNT> => Y"}, LDBox, "ADD", "I1.CNT"},
        {"an assignment element's source", {"GO => MOV(I1.CNT -> K)"}, LDBracket, "", "I1.CNT"},
        {"an assignment element's target", {"GO => MOV(K -> I1.CNT)"}, LDBracket, "", "I1.CNT"},
        {"an instance in an array", {"AI[1].PT => Y"}, LDContact, "AI[1].PT", "AI[1].PT"},
        {"the instance of a box", {"GO <INNER:H1.IB ~EN RUN | ~ENO Q> => Y"}, LDBox, "INNER", "H1.IB"},
        {"an output of the instance is no in-out", {"I1.Q => Y", "GO => MOV(I1.Q -> V)"}, LDContact, "I1.Q",
         nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        InOutProject project;
        ASSERT_TRUE(project.build(row.rungs)) << project.why.toStdString();
        const bool compiled = project.st.compile();
        if (!row.refused) {
            EXPECT_TRUE(compiled) << project.st.errors.join('\n').toStdString();
            continue;
        }
        EXPECT_FALSE(compiled);
        const int at = vp::test::inout::refusalOf(project.st, row.refused);
        ASSERT_GE(at, 0) << project.st.errors.join('\n').toStdString();
        EXPECT_EQ(project.st.errorIndexes.at(at), 2501);
        const CElementPosition& where = project.st.errorPositions.at(at);
        CLDElement* element = nullptr;
        if (row.kind == LDBracket) {
            for (CLDElement* e : project.main->Elements())
                if (!e->IsDetached() && e->GetKind() == LDBracket)
                    element = e;
        } else {
            element = ldtest::findElement(project.main, row.kind, QString::fromLatin1(row.text));
        }
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(where.GetValue1(), element->GetID());
        EXPECT_EQ(where.GetPOUName(), QStringLiteral("MAIN"));
    }
}

TEST(LdInOutReach, TheBlocksBoxBindsItsInOutsAndRuns)
{
    InOutProject project;
    ASSERT_TRUE(project.build({QStringLiteral("GO <INNER:I1 ~EN RUN PT=V CNT=N | ~ENO Q PT=V CNT=N> => Y")}))
        << project.why.toStdString();
    ASSERT_TRUE(project.st.compile()) << project.st.errors.join('\n').toStdString();
    vp::test::inout::expectBoundCycles(project.st);
}

}  // namespace
