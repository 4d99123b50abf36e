// Writes the seed corpus of the certificate readers' fuzz target into
// <folder>/certificate (seed_<n> files): a certificate and its key made
// here, as a DER file, a bundle and a pair:
//     tlshelper_fuzz_seeds platform/tlshelper/fuzz/corpus
#include "FuzzCertificate.h"

#include <FuzzSeeds.h>

int main(int argc, char** argv)
{
    return vpfuzz::writeSeedsMain(argc, argv, {{"certificate", tlsfuzz::certificateSeeds}});
}
