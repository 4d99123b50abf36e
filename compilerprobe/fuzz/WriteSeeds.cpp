// Writes the seed corpus of the script fuzz target into
// <folder>/probe_script (seed_<n> files): the scripts of the shipped cases
// and a few of other spellings.
//     probe_fuzz_seeds compilerprobe/fuzz/corpus
#include "FuzzScript.h"

#include <FuzzSeeds.h>

int main(int argc, char** argv)
{
    return vpfuzz::writeSeedsMain(argc, argv, {{"probe_script", probefuzz::seeds}});
}
