#include "Harness.h"

#include "plcvm/isa/ByteIo.h"

#include <cstring>

namespace plctest {

using namespace plc;

uint64_t f32bits(float f)
{
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

uint64_t f64bits(double d)
{
    uint64_t b;
    std::memcpy(&b, &d, 8);
    return b;
}

uint32_t Loaded::fn(const std::string& name) const
{
    return vm->memory().base(area) + out.functionOffsets.at(name);
}

uint32_t Loaded::data(const std::string& name) const
{
    return vm->memory().dataBase() + *builder.dataOffset(name);
}

uint8_t* Loaded::host(const std::string& name) const
{
    return vm->memory().dataHost() + *builder.dataOffset(name);
}

vm::CallResult Loaded::call(const std::string& name, std::initializer_list<uint32_t> args, int slot)
{
    return vm->call(vm->context(slot), fn(name), args);
}

namespace {

uint64_t memcpyNative(vm::NativeCall& c)
{
    uint32_t n = c.u32(2);
    if (n) {
        uint8_t* d = c.bytes(c.addr(0), n, vm::AccWrite);
        uint8_t* s = c.bytes(c.addr(1), n, vm::AccRead);
        if (d && s)
            std::memmove(d, s, n);
    }
    return c.addr(0);
}

uint64_t lenNative(vm::NativeCall& c) { return c.text(0) ? std::strlen(c.text(0)) : 0; }

} // namespace

std::unique_ptr<Loaded> load(const std::string& pasm, const LoadOptions& opt)
{
    auto l = std::make_unique<Loaded>();
    std::string err;
    if (!pasm::assemble(pasm, l->builder, &err) || !l->builder.build(l->out, &err)) {
        l->error = "assemble: " + err;
        return l;
    }
    l->vm = vm::Vm::create(vm::VmConfig::small(), &err);
    if (!l->vm) {
        l->error = "vm: " + err;
        return l;
    }
    if (opt.bindDefaultNatives) {
        l->vm->bindNative("MEMCPY", memcpyNative);
        l->vm->bindNative("LEN", lenNative);
    }
    vm::VmMemory& mem = l->vm->memory();
    const auto& img = l->out.image;
    if (img.size() > mem.size(l->area)) {
        l->error = "image too large";
        return l;
    }
    std::memcpy(mem.host(l->area), img.data(), img.size());
    const uint32_t size = static_cast<uint32_t>(img.size());
    auto rel = vm::relocateImage(mem, l->area, size, {});
    if (rel.code) {
        l->error = "relocate " + std::to_string(rel.code);
        return l;
    }
    if (opt.verify) {
        auto v = vm::verifyLoadedImage(mem, l->area, size);
        if (!v.ok) {
            l->error = "verify: " + v.logLine();
            return l;
        }
    }
    if (!vm::bindLoadedImage(*l->vm, l->area, size, &err)) {
        l->error = "bind: " + err;
        return l;
    }
    if (opt.codeInit) {
        auto r = l->vm->call(l->vm->context(vm::kServiceSlot), mem.base(l->area) + l->out.header.codeInit,
                             {mem.base(vm::RegSystem), mem.base(l->area)});
        if (!r.ok()) {
            l->error = "code-init " + std::to_string(r.code);
            return l;
        }
        auto res = vm::resolveExternals(*l->vm, l->area, size, rel.externalListOffset);
        if (res.code) {
            l->error = "resolve 65";
            for (auto& n : res.unresolved)
                l->error += " " + n;
            return l;
        }
        vm::applyResolvedPairs(*l->vm, l->area, res);
    }
    return l;
}

vm::CallResult runBinary(const std::string& body, uint64_t a, uint64_t b, std::string* error)
{
    std::string text = ".func f regs=8 args=16\n LDL.X64 r1, [fp+0]\n LDL.X64 r2, [fp+8]\n" + body + "\n.endf\n";
    auto l = load(text);
    if (!l->error.empty()) {
        if (error)
            *error = l->error;
        vm::CallResult r;
        r.status = vm::CallResult::Fault;
        r.code = 0xDEAD;
        return r;
    }
    return l->call("f", {lo(a), hi(a), lo(b), hi(b)});
}

} // namespace plctest
