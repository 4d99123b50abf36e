// The libFuzzer program of one fuzz target (vp_add_fuzz_target, VP_FUZZ),
// with the sanitizer defaults of the test mains (leaks inside system
// libraries are not ours).
#include <cstddef>
#include <cstdint>

#include "../testmain/SanitizerDefaults.inc"

int VP_FUZZ_ENTRY(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return VP_FUZZ_ENTRY(data, size);
}
