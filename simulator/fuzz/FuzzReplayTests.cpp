// The fuzz targets in every sanitizer build: the checked-in corpus (seeds
// and the inputs the fuzzer found) and a few thousand deterministic
// mutations of it go through the same entry points as the libFuzzer
// programs. A fault shows as a sanitizer report that ends the run.
#include "FuzzTargets.h"

#include <FuzzReplay.h>

#include <gtest/gtest.h>

#include <string>

namespace {

std::string corpus(const char* name)
{
    return std::string(VP_TEST_SOURCE_DIR) + "/corpus/" + name;
}

} // namespace

TEST(FuzzReplay, AddressDescriptors)
{
    vpfuzz::replay(corpus("descriptor"), FuzzAddressDescriptor, 20000, 0xD35C);
}

TEST(FuzzReplay, ServiceMessages)
{
    vpfuzz::replay(corpus("service"), FuzzServiceMessage, 10000, 0x5E41);
}
