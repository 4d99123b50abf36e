// One address descriptor against the harness program: parsed, read when it
// resolves, and checked for a write.
#include "FuzzKernel.h"
#include "FuzzTargets.h"

#include "RtsSrvVar.h"

#include <cstdlib>
#include <vector>

namespace {

// Larger values are never read at once by the services either (a reply
// holds at most a few tens of KiB).
constexpr uint32_t VALUE_MAX = 1u << 20;

} // namespace

int FuzzAddressDescriptor(const uint8_t* pbyData, size_t size)
{
    fuzzsim::kernelUp();
    size_t used = 0;
    VarTarget t;
    if (!VarParseDescriptor(pbyData, size, &used, &t, true))
        return 0;
    if (used == 0 || used > size)
        std::abort(); // a descriptor lies inside the bytes it was read from
    if (!t.bResolved)
        return 0;
    const uint32_t n = t.valueBytes();
    if (n <= VALUE_MAX) {
        std::vector<uint8_t> value(n ? n : 1);
        VarReadTarget(t, value.data());
    }
    VarTargetWritable(t);
    return 0;
}
