// Writes the seed corpora of the catalog's fuzz targets into
// <folder>/gsd_file, <folder>/catalog_ini and <folder>/catalog_xml
// (seed_<n> files), from the shipped catalog:
//     hwcatalog_fuzz_seeds hwcatalog/fuzz/corpus
#include "FuzzCatalog.h"

#include <FuzzSeeds.h>

int main(int argc, char** argv)
{
    return vpfuzz::writeSeedsMain(argc, argv, {{"gsd_file", catfuzz::gsdSeeds},
                                               {"catalog_ini", catfuzz::iniSeeds},
                                               {"catalog_xml", catfuzz::xmlSeeds}});
}
