// Writes the seed corpora of the hardware configuration's fuzz targets into
// <folder>/hardware_section and <folder>/eds_file (seed_<n> files):
//     hardware_fuzz_seeds hardware/fuzz/corpus
#include "FuzzHardware.h"

#include <FuzzSeeds.h>

int main(int argc, char** argv)
{
    return vpfuzz::writeSeedsMain(argc, argv, {{"hardware_section", hwfuzz::sectionSeeds},
                                               {"eds_file", hwfuzz::edsSeeds}});
}
