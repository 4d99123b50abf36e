// Writes the seed corpora of the LD fuzz targets into <folder>/ld_body,
// <folder>/ld_clipboard and <folder>/ld_xml (seed_<n> files):
//     ladder_fuzz_seeds ladder/fuzz/corpus
#include "FuzzLadder.h"

#include <FuzzSeeds.h>

int main(int argc, char** argv)
{
    return vpfuzz::writeSeedsMain(argc, argv, {{"ld_body", ldfuzz::bodySeeds},
                                               {"ld_clipboard", ldfuzz::clipboardSeeds},
                                               {"ld_xml", ldfuzz::xmlSeeds}});
}
