#pragma once
// The ST function block the graphical languages' tests call to show that a
// block's in-outs are the caller's variables inside the call: INNER (input
// RUN, output Q, in-outs PT : BOOL and CNT : INT) toggles PT and counts CNT
// while RUN is set; HOLDER has an INNER as its in-out IB. The globals GO
// (TRUE), V, Y, N and K go with them.

#include "StProject.h"

#include <gtest/gtest.h>

namespace vp::test::inout {

inline const char* const kInner =
    "FUNCTION_BLOCK INNER VAR_INPUT RUN : BOOL; END_VAR VAR_OUTPUT Q : BOOL; END_VAR "
    "VAR_IN_OUT PT : BOOL; CNT : INT; END_VAR";
inline const char* const kInnerBody = "Q := RUN; IF RUN THEN PT := NOT PT; CNT := CNT + 1; END_IF;";
// A block handed an instance of INNER as its in-out.
inline const char* const kHolder = "FUNCTION_BLOCK HOLDER VAR_IN_OUT IB : INNER; END_VAR VAR X : INT; END_VAR";
inline const char* const kHolderBody = "X := X + 1;";
inline const char* const kGlobals = "VAR_GLOBAL GO : BOOL := TRUE; V : BOOL; Y : BOOL; N : INT; K : INT; END_VAR";

// The globals, INNER and HOLDER in the project; false (the reason in
// errors) when a block does not take.
inline bool addInner(StProject& project)
{
    project.addGlobals(QString::fromLatin1(kGlobals));
    return project.addPou(QString::fromLatin1(kInner), QString::fromLatin1(kInnerBody)) &&
           project.addPou(QString::fromLatin1(kHolder), QString::fromLatin1(kHolderBody));
}

// The last error the compile reported that ends with "无效数据'<refused>'";
// -1 when none does.
inline int refusalOf(const StProject& project, const char* refused)
{
    const QString message = QStringLiteral("无效数据'%1'").arg(QString::fromLatin1(refused));
    int found = -1;
    for (int i = 0; i < project.errors.size(); ++i)
        if (project.errors.at(i).endsWith(message))
            found = i;
    return found;
}

// Three cycles of the task T1 of a program whose box of INNER binds PT to V
// and CNT to N and whose Q goes to Y: V toggles, N counts, Y stays set.
inline void expectBoundCycles(StProject& project)
{
    linktest::Runner run;
    ASSERT_TRUE(run.load(project.cpl.LastBootFile(), project.cpl.LastLinkMap())) << run.error;
    for (const int now : {0, 10, 20}) {
        ASSERT_TRUE(run.call(QStringLiteral("__task_T1"), {}, now)) << run.error;
        const int cycle = now / 10 + 1;
        EXPECT_EQ(project.value(run, QStringLiteral("V")), cycle % 2) << "at " << now << " ms";
        EXPECT_EQ(project.value(run, QStringLiteral("N")), cycle) << "at " << now << " ms";
        EXPECT_EQ(project.value(run, QStringLiteral("Y")), 1) << "at " << now << " ms";
    }
}

}  // namespace vp::test::inout
