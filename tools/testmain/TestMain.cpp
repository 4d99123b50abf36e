#include <gtest/gtest.h>

#include <cstdlib>

#include "SanitizerDefaults.inc"
#include "TestFonts.inc"

int main(int argc, char** argv)
{
    // Any Qt code a non-GUI test touches must never try to reach a display.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Tests compare the code generator's canonical dump of each compiled
    // tree; a production compile leaves it out.
    setenv("VP_XCG_DUMP", "1", 0);
    pinTestFonts();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
