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

std::string nativeCallText(vm::NativeCall& c)
{
    std::string text = c.sig.name + "(";
    for (size_t i = 0; i < c.sig.args.size(); ++i) {
        if (i)
            text += ",";
        const bool i16 = c.sig.args[i].kind == isa::ArgKind::I16;
        text += std::to_string(i16 ? int64_t(int16_t(c.u32(int(i)))) : int64_t(c.u32(int(i))));
    }
    return text + ")";
}

bool loadImage(vm::Vm& machine, vm::RegionId area, const isa::Bytes& img, const LoadOptions& opt, std::string* error)
{
    auto fail = [&](const std::string& m) {
        if (error)
            *error = m;
        return false;
    };
    vm::VmMemory& mem = machine.memory();
    if (img.size() > mem.size(area))
        return fail("image too large");
    std::memcpy(mem.host(area), img.data(), img.size());
    const uint32_t size = static_cast<uint32_t>(img.size());
    auto rel = vm::relocateImage(mem, area, size, {});
    if (rel.code)
        return fail("relocate " + std::to_string(rel.code));
    if (opt.verify) {
        auto v = vm::verifyLoadedImage(mem, area, size);
        if (!v.ok)
            return fail("verify: " + v.logLine());
    }
    std::string err;
    if (!vm::bindLoadedImage(machine, area, size, &err))
        return fail("bind: " + err);
    if (opt.codeInit) {
        isa::ImageHeader h;
        isa::readImageHeader(img.data(), img.size(), h);
        auto r = machine.call(machine.context(vm::kServiceSlot), mem.base(area) + h.codeInit,
                              {mem.base(vm::RegSystem), mem.base(area)});
        if (!r.ok())
            return fail("code-init " + std::to_string(r.code));
        auto res = vm::resolveExternals(machine, area, size, rel.externalListOffset);
        if (res.code) {
            std::string names = "resolve 65";
            for (auto& n : res.unresolved)
                names += " " + n;
            return fail(names);
        }
        vm::applyResolvedPairs(machine, area, res);
    }
    return true;
}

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
    for (const auto& [name, fn] : opt.natives)
        if (!l->vm->bindNative(name, fn)) {
            l->error = "no native " + name;
            return l;
        }
    if (opt.bind)
        opt.bind(*l->vm);
    if (!loadImage(*l->vm, l->area, l->out.image, opt, &err))
        l->error = err;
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
