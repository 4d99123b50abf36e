// The compile benchmark's program: 500 steps, 50 actions, compiled anew
// twice, and the compiled chart runs: Go set, each cycle takes the token
// one transition on, and the first step's action has counted its runs.
#include "SfcCompileProgram.h"

#include <gtest/gtest.h>

TEST(SfcCompileBenchSmoke, TheProgramCompilesAgainAndRuns)
{
    sfcbench::CompileProgram program = sfcbench::buildCompileProgram();
    ASSERT_NE(program.project, nullptr);
    sfcrun::SfcProject& p = *program.project;
    EXPECT_EQ(program.steps, sfcbench::kCompileSteps);
    EXPECT_EQ(program.actions, sfcbench::kCompileActions);
    EXPECT_GE(program.branchBlocks, 140);
    ASSERT_TRUE(sfcbench::compileAll(p)) << p.errors.join('\n').toStdString();
    ASSERT_TRUE(sfcbench::compileAll(p)) << p.errors.join('\n').toStdString();
    ASSERT_TRUE(p.load()) << p.errors.join('\n').toStdString();
    ASSERT_TRUE(p.cycle());
    EXPECT_EQ(p.value(QStringLiteral("SEQ.S1.x")), 1);
    EXPECT_EQ(p.value(QStringLiteral("SEQ.V0")), 1);
    p.set(QStringLiteral("SEQ.Go"), 1);
    p.set(QStringLiteral("SEQ.X"), 10000);
    ASSERT_TRUE(p.cycle());
    EXPECT_EQ(p.value(QStringLiteral("SEQ.S1.x")), 0);
    EXPECT_EQ(p.value(QStringLiteral("SEQ.S2.x")), 1);
    EXPECT_EQ(p.value(QStringLiteral("SEQ.V1")), 1);
    ASSERT_TRUE(p.cycle());
    // S2 is followed by an alternative: its left branch's step.
    EXPECT_EQ(p.value(QStringLiteral("SEQ.S2.x")), 0);
    EXPECT_EQ(p.value(QStringLiteral("SEQ.S3.x")), 1);
    EXPECT_EQ(p.value(QStringLiteral("SEQ.S4.x")), 0);
}
