/*
 * Turns a boot file and its link map into a loaded virtual machine with one task context, then
 * resolves function names through the map for calls on that context. A successful load must come
 * before any call, which uses the machine, the map and the task without checking them.
 */
#include "LinkRunner.h"

#include "RtsLib.h"

#include <plcvm/isa/Natives.h>

namespace linktest {

namespace {

uint64_t idleNative(plc::vm::NativeCall&)
{
    return 0;
}

// The controller time of the task: the task time the call was given (ms).
uint64_t taskTimeNative(plc::vm::NativeCall& c)
{
    return c.ctx.tickCount.load();
}

uint64_t recordingNative(plc::vm::NativeCall& c)
{
    static_cast<Runner*>(c.user)->debugCalls.push_back(plctest::nativeCallText(c));
    return 0;
}

}  // namespace

void Runner::recordDebugCalls()
{
    // The bindings belong to the current machine and keep a pointer to this Runner, so load comes
    // first and the Runner must stay in place.
    for (const char* name : {"IsActiveBreakPoint", "DebugMonitor", "OperationCallStack"})
        vm->bindNative(name, recordingNative, this);
}

plc::isa::Bytes bytesOf(const QByteArray& b)
{
    return plc::isa::Bytes(b.begin(), b.end());
}

bool Runner::load(const QByteArray& bootFile, const QString& mapText)
{
    plc::isa::BootFile boot;
    if (!plc::isa::readBootFile(bytesOf(bootFile), boot, &error))
        return false;
    QString why;
    if (!vp::compile::readLinkMap(mapText.toUtf8(), map, &why)) {
        error = why.toStdString();
        return false;
    }
    vm = plc::vm::Vm::create(plc::vm::VmConfig{}, &error);
    if (!vm)
        return false;
    RtlBindIecNatives(*vm);
    RtlBindSystemStringNatives(*vm);
    // Runs after the library bindings, so only rows still unbound get the idle native.
    for (int row = 0; row < int(plc::isa::nativeSignatures().size()); ++row)
        if (!vm->isBound(row))
            vm->bindNative(row, idleNative);
    vm->bindNative("Get_TIME", taskTimeNative);
    plctest::LoadOptions options;
    options.codeInit = true;
    if (!plctest::loadImage(*vm, plc::vm::RegCodeA, boot.image, options, &error))
        return false;
    task = vm->acquireTaskContext();
    task->taskNumber = 0;
    return call(QStringLiteral("__datainit"), {0});
}

bool Runner::call(const QString& function, std::vector<uint32_t> args, uint32_t now)
{
    const auto it = map.functions.find(function);
    if (it == map.functions.end()) {
        error = "no function " + function.toStdString();
        return false;
    }
    // Set before the call because taskTimeNative reads this context field while the function runs.
    task->tickCount.store(now);
    // Map offsets count from the base of code area A: offset 0x100 runs at base + 0x100.
    const auto r = vm->call(*task, vm->memory().base(plc::vm::RegCodeA) + it->second.offset, args);
    if (!r.ok())
        error = function.toStdString() + " faults " + std::to_string(r.code);
    return r.ok();
}

Runner::~Runner()
{
    // Null when load failed early; otherwise released here, while vm still exists, since members
    // are destroyed after this body.
    if (task)
        vm->releaseTaskContext(task);
}

}  // namespace linktest
