#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>

#include "SanitizerDefaults.inc"
#include "TestFonts.inc"

int main(int argc, char** argv)
{
    // Widgets are created for real, on the offscreen platform, with a fixed
    // scale so that geometry and screenshots do not depend on the machine.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Tests compare the code generator's canonical dump of each compiled
    // tree; a production compile leaves it out.
    setenv("VP_XCG_DUMP", "1", 0);
    setenv("VP_SCREEN_SCALE", "1", 0);
    pinTestFonts();
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
