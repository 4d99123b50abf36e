#include "RtsNatives.h"

#include "RtsLog.h"
#include "SysOs.h"

#include "plcvm/vm/Vm.h"

// The run-time library of the IEC functions is a library of its own; when it
// is part of the build, its one registration entry binds the IEC rows.
#if __has_include("../RtsLib/RtsLib.h")
#include "../RtsLib/RtsLib.h"
#define RTS_HAVE_IEC_LIBRARY 1
#endif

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
#ifdef RTS_HAVE_IEC_LIBRARY
    RtlBindIecNatives(vm);
#endif
    return vm.unboundNatives();
}
