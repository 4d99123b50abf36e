// Writes the seed corpora of the CFC fuzz targets into <folder>/cfc_body and
// <folder>/cfc_clipboard (seed_<n> files):
//     cfc_fuzz_seeds cfc/fuzz/corpus
#include "FuzzChart.h"

#include <FuzzSeeds.h>

int main(int argc, char** argv)
{
    return vpfuzz::writeSeedsMain(argc, argv,
                                  {{"cfc_body", cfcfuzz::bodySeeds}, {"cfc_clipboard", cfcfuzz::clipboardSeeds}});
}
