// Writes the seed corpora of the ST fuzz targets into <folder>/st_check and
// <folder>/st_xml (seed_<n> files):
//     st_fuzz_seeds iec/textedit/fuzz/corpus
#include "FuzzSt.h"

#include <FuzzSeeds.h>

int main(int argc, char** argv)
{
    return vpfuzz::writeSeedsMain(argc, argv, {{"st_check", stfuzz::checkSeeds}, {"st_xml", stfuzz::xmlSeeds}});
}
