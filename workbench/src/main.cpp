/*
 * Passes the command line to RunWorkbench and returns its result as exit code.
 */
#include "WorkbenchStartup.h"

int main(int argc, char** argv)
{
    return vp::frame::RunWorkbench(argc, argv);
}
