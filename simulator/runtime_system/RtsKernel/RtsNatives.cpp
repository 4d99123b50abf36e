#include "RtsNatives.h"

#include "RtsBp.h"
#include "RtsLog.h"
#include "SysOs.h"

#include "plcvm/vm/Vm.h"

// The IEC functions and the system string set live in the run-time library.
#include "RtsLib.h"

namespace {

uint64_t msClock(plc::vm::NativeCall&)
{
    return SysTimeGetMs();
}

} // namespace

void RtsBindTable(plc::vm::Vm& vm, const RtsNativeBinding* pFirst, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        if (!vm.bindNative(pFirst[i].name, pFirst[i].fn))
            RtsLogMessage("native %s has no row\n", pFirst[i].name);
    }
}

uint32_t RtsMsClockNativeId()
{
    return plc::vm::Vm::nativeId(plc::isa::nativeRow("SysTimeGetMs"));
}

std::vector<std::string> RtsBindNatives(plc::vm::Vm& vm)
{
    vm.bindNative("SysTimeGetMs", msClock);
    CstBindCustomerNatives(vm);
    RtsBindSystemNatives(vm);
    RtlBindSystemStringNatives(vm);
    RtlBindIecNatives(vm);
    BpBindNatives(vm);
    return vm.unboundNatives();
}
