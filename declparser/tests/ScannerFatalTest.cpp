// Fatal scanner errors end the conversion with result 2 and their message on
// standard error, not the process; the next conversion works.

#include "DeclDump.h"
#include "DeclState.h"

#include <gtest/gtest.h>

using namespace declparser::detail;

namespace {

TEST(DeclScannerFatal, BufferAllocationFails)
{
    const struct
    {
        // Counts from 0: the first allocation belongs to the buffer stack, the second to the
        // buffer made for the text.
        long allocation;
        const char* message;
    } cases[] = {
        {0, "out of dynamic memory in yyensure_buffer_stack()\n"},
        {1, "out of dynamic memory in yy_scan_buffer()\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        tagyyVarGroup mine;
        std::list<tagyyVarGroup*> groups{&mine};
        g_faults.failAllocation = c.allocation;
        const Captured run = groupsOf("VAR a : INT; END_VAR", groups);
        // Must be switched off before expectCleanConversion, which has to run without an injected
        // fault.
        g_faults.failAllocation = -1;
        EXPECT_EQ(run.result, declparser::kResultFatal);
        EXPECT_EQ(run.stderrText, c.message);
        ASSERT_EQ(groups.size(), 1u);
        // Both failures come before any group is finished, so the caller's list keeps its old
        // element.
        EXPECT_EQ(groups.front(), &mine);
        expectCleanConversion();
    }
}

TEST(DeclScannerFatal, EveryPointOfTheInput)
{
    // A fatal error at each matched rule in turn, with groups finished and
    // values of every kind on the parser's stack at one point or another.
    const char* text =
        "FUNCTION f : ARRAY[1..2] OF STRING(8) (* c *)\n"
        "VAR_INPUT a, b (2) AT %IW4 : INT := 3(1); (* t *) END_VAR\n"
        "VAR RETAIN s : T := (x := 2((y := 'q'), (y := 'r')), z := 1, 2); p : POINTER TO INT(0..5); END_VAR";
    int failures = 0;
    // The loop has no upper limit. It ends when match lies beyond the last rule matched in the
    // text, so that the fault does not fire and the conversion succeeds.
    for (long match = 0;; ++match) {
        SCOPED_TRACE(match);
        std::list<tagyyVarGroup*> groups;
        yyPOUInfo* pou = nullptr;
        g_faults.failMatch = match;
        testing::internal::CaptureStderr();
        const int result = yyConverString2POU(text, groups, pou);
        const std::string messages = testing::internal::GetCapturedStderr();
        // A negative failMatch after the call means that the fault has fired. It must be read
        // before the next line sets it to -1, which would make every run look injected and the
        // loop endless.
        const bool injected = g_faults.failMatch < 0;
        g_faults.failMatch = -1;
        // Groups and header are freed on the failing runs too, since whatever was finished before
        // the fault may have been handed out.
        yyFreeGroupList(groups);
        yyFreePOUInfo(pou);
        if (!injected) {
            // The one run without a fault shows that the text itself is valid, so the failures
            // before it came from the injection.
            EXPECT_EQ(result, declparser::kResultOk);
            break;
        }
        ++failures;
        EXPECT_EQ(result, declparser::kResultFatal);
        EXPECT_EQ(messages, "fatal flex scanner internal error--no action found\n");
        expectCleanConversion();
    }
    // Guards against a test that proves nothing: if the fault did not fire at match 0, the loop
    // would end at once with failures at 0.
    EXPECT_GT(failures, 100);
}

TEST(DeclScannerFatal, TypeConversionGivesNoType)
{
    yyType* type = nullptr;
    g_faults.failMatch = 12;
    testing::internal::CaptureStderr();
    EXPECT_EQ(yyConverString2Type("TYPE t : STRUCT a : INT; b : BOOL; END_STRUCT END_TYPE", type),
              declparser::kResultFatal);
    // The message is not compared here, but the capture must be ended, because googletest allows
    // one capture of standard error at a time.
    testing::internal::GetCapturedStderr();
    g_faults.failMatch = -1;
    // The struct being built is not handed out, so there is nothing for the caller to free.
    EXPECT_EQ(type, nullptr);
    expectCleanConversion();
}

}  // namespace
