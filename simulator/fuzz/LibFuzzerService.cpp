// libFuzzer entry of the service target (built with clang only).
#include "FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzServiceMessage(data, size);
}
