// Writes the seed corpora of the SFC fuzz targets into <folder>/sfc_body and
// <folder>/sfc_clipboard (seed_<n> files):
//     sfc_fuzz_seeds sfc/fuzz/corpus
#include "FuzzSequence.h"

#include <FuzzSeeds.h>

int main(int argc, char** argv)
{
    return vpfuzz::writeSeedsMain(argc, argv,
                                  {{"sfc_body", sfcfuzz::bodySeeds}, {"sfc_clipboard", sfcfuzz::clipboardSeeds}});
}
