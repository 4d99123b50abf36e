// libFuzzer entry of the address-descriptor target (built with clang only).
#include "FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzAddressDescriptor(data, size);
}
