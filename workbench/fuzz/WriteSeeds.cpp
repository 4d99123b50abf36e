// Writes the seed corpora of the workbench's fuzz targets into
// <folder>/project_file and <folder>/pou_exchange (seed_<n> files):
//     workbench_fuzz_seeds workbench/fuzz/corpus
#include "FuzzWorkbench.h"

#include <FuzzSeeds.h>

int main(int argc, char** argv)
{
    return vpfuzz::writeSeedsMain(argc, argv, {{"project_file", wbfuzz::projectSeeds},
                                               {"pou_exchange", wbfuzz::exchangeSeeds}});
}
