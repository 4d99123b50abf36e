// A small VM with the run-time library bound, and calls of its natives the
// way program code makes them: the argument block in VM memory, every
// pointer a VM address that the thunk translates.
#pragma once

#include "RtsLib.h"

#include "plcvm/vm/Vm.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace rtltest {

inline uint64_t bits(float f)
{
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}
inline uint64_t bits(double d)
{
    uint64_t b;
    std::memcpy(&b, &d, 8);
    return b;
}
inline float asF32(uint64_t v)
{
    uint32_t b = static_cast<uint32_t>(v);
    float f;
    std::memcpy(&f, &b, 4);
    return f;
}
inline double asF64(uint64_t v)
{
    double d;
    std::memcpy(&d, &v, 8);
    return d;
}

class TestVm {
public:
    TestVm()
    {
        std::string err;
        vm_ = plc::vm::Vm::create(plc::vm::VmConfig::small(), &err);
        if (!vm_)
            throw std::runtime_error(err);
        RtlBindIecNatives(*vm_);
        RtlBindSystemStringNatives(*vm_);
        next_ = vm_->memory().dataBase() + 0x100;
    }

    plc::vm::Vm& vm() { return *vm_; }
    plc::vm::VmContext& ctx(int slot = 0) { return vm_->context(slot); }

    // Bytes of data memory of their own (zeroed); returns the VM address.
    uint32_t alloc(uint32_t size)
    {
        const uint32_t a = next_;
        next_ += (size + 15) & ~15u;
        std::memset(host(a, size), 0, size);
        return a;
    }
    uint32_t text(const std::string& s)
    {
        const uint32_t a = alloc(uint32_t(s.size() + 1));
        std::memcpy(host(a, uint32_t(s.size() + 1)), s.c_str(), s.size() + 1);
        return a;
    }
    uint8_t* host(uint32_t vmAddr, uint32_t len = 1)
    {
        return vm_->memory().translate(vmAddr, len, plc::vm::AccReadWrite);
    }
    const char* str(uint32_t vmAddr)
    {
        uint32_t avail = 0;
        return reinterpret_cast<const char*>(vm_->memory().span(vmAddr, plc::vm::AccRead, avail));
    }

    // Calls the native row `name` with one value per argument slot of its
    // signature (8-byte kinds take the whole value).
    plc::vm::CallResult call(const std::string& name, std::initializer_list<uint64_t> args, int slot = 0)
    {
        const int row = plc::isa::nativeRow(name);
        EXPECT_GE(row, 0) << name;
        const auto& sig = plc::isa::nativeSignatures()[row];
        EXPECT_EQ(sig.args.size(), args.size()) << name;
        const uint32_t block = alloc(64);
        uint32_t off = 0;
        size_t i = 0;
        for (uint64_t v : args) {
            const uint32_t n = i < sig.args.size() ? plc::isa::argSlotSize(sig.args[i].kind) : 4;
            std::memcpy(host(block + off, n), &v, n);
            off += n;
            ++i;
        }
        return vm_->invokeNative(ctx(slot), uint32_t(row), block);
    }
    uint64_t rv(const std::string& name, std::initializer_list<uint64_t> args, int slot = 0)
    {
        const plc::vm::CallResult r = call(name, args, slot);
        EXPECT_TRUE(r.ok()) << name << " fault " << r.code;
        return r.rv;
    }
    // A native whose result is a text address.
    std::string textOf(const std::string& name, std::initializer_list<uint64_t> args, int slot = 0)
    {
        const uint64_t a = rv(name, args, slot);
        if (!a)
            return "<null>";
        const char* s = str(uint32_t(a));
        return s ? s : "<bad address>";
    }

private:
    std::unique_ptr<plc::vm::Vm> vm_;
    uint32_t next_ = 0;
};

} // namespace rtltest
