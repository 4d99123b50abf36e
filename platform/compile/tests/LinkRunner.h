#pragma once
// Runs a linked boot file on a virtual machine with the run-time library
// bound (rows the library does not implement answer 0; Get_TIME answers the
// task time of the call, in ms): code-init, cold
// data initialisation, then calls of the image's functions by name from the
// link map. The virtual machine's headers come before any QObject header:
// their function code has members named like Qt's keywords.

#include "Harness.h"

#include <plcvm/isa/BootFile.h>
#include <plcvm/vm/Vm.h>

#include "../src/ProjectLink.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace linktest {

plc::isa::Bytes bytesOf(const QByteArray& b);

struct Runner {
    std::unique_ptr<plc::vm::Vm> vm;
    vp::compile::LinkMap map;
    plc::vm::VmContext* task = nullptr;
    std::string error;

    bool load(const QByteArray& bootFile, const QString& mapText);
    // From now on the debug natives record their calls into debugCalls:
    // "IsActiveBreakPoint(code,line)", "OperationCallStack(code,-1,...)".
    void recordDebugCalls();
    std::vector<std::string> debugCalls;
    // Calls a function of the image with the task time now (ms).
    bool call(const QString& function, std::vector<uint32_t> args = {}, uint32_t now = 0);
    template <typename T>
    T at(quint32 dataOffset) const
    {
        T v;
        std::memcpy(&v, vm->memory().dataHost() + dataOffset, sizeof v);
        return v;
    }
    template <typename T>
    void put(quint32 dataOffset, T v)
    {
        std::memcpy(vm->memory().dataHost() + dataOffset, &v, sizeof v);
    }
    const char* text(quint32 dataOffset) const
    {
        return reinterpret_cast<const char*>(vm->memory().dataHost() + dataOffset);
    }
    ~Runner();
};

}  // namespace linktest
