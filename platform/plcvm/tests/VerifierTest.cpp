// One rejection per verifier rule, and the accepted shapes next to them.
#include "plcvm/asm/ImageBuilder.h"
#include "plcvm/isa/Verifier.h"

#include <gtest/gtest.h>

using namespace plc::isa;
using plc::pasm::FrameSpec;
using plc::pasm::FunctionAsm;

namespace {

constexpr uint32_t kD = 0x08000000;
constexpr uint32_t kDataSize = 0x1000;

// Lays out functions after a directory like an image does and verifies them.
VerifyResult verify(const std::vector<FunctionAsm>& funcs, uint32_t functionCount = 8)
{
    std::vector<DirEntry> dir;
    uint32_t pos = kDirectoryOffset + directorySize(static_cast<uint32_t>(funcs.size()));
    for (const FunctionAsm& f : funcs) {
        dir.push_back({pos, static_cast<uint32_t>(f.sizeBytes()), 0xFFFF, 0, kNoSlot});
        pos += static_cast<uint32_t>(f.sizeBytes());
    }
    ByteWriter w;
    w.zeros(kImageHeaderSize);
    writeDirectory(w, dir);
    for (const FunctionAsm& f : funcs)
        for (uint32_t word : f.words())
            w.u32(word);
    Bytes image = w.take();
    return verifyFunctions(image.data(), image.size(), dir, {kD, kDataSize, functionCount});
}

FunctionAsm fn(FrameSpec f = {4, 8, 8, 8, 0}) { return FunctionAsm("f", f); }

struct Rule {
    const char* name;
    std::function<void(std::vector<FunctionAsm>&)> build;
    const char* message; // nullptr: accepted
};

} // namespace

TEST(Verifier, RulesOneRejectionEach)
{
    const uint8_t ldg = ldOp(ModeG, LdI32), ldl = ldOp(ModeL, LdI32), ldm = ldOp(ModeM, LdI32);
    const uint8_t ldx = ldOp(ModeX, LdI32), ldgb = ldOp(ModeG, LdB1);
    const std::vector<Rule> rules = {
        {"well-formed function", [&](auto& v) { auto f = fn(); f.emit(op::RET0); v.push_back(f); }, nullptr},
        {"no ENTER first", [&](auto& v) {
             FunctionAsm f = fn();
             const_cast<std::vector<uint32_t>&>(f.words())[0] = word0(op::NOP);
             f.emit(op::RET0);
             v.push_back(f);
         }, "function does not start with ENTER"},
        {"invalid opcode", [&](auto& v) { auto f = fn(); f.emit(0x0E); f.emit(op::RET0); v.push_back(f); },
         "invalid opcode 0x0e"},
        {"operand words outside the function", [&](auto& v) {
             auto f = fn();
             f.emit(op::RET0);
             FunctionAsm g = f;
             const_cast<std::vector<uint32_t>&>(g.words()).back() = word0(op::LDI, 1);
             v.push_back(g);
         }, "operand words outside the function"},
        {"second ENTER", [&](auto& v) { auto f = fn(); f.emit(op::ENTER, 1, 0, 0, {0, 0, 0}); f.emit(op::RET0); v.push_back(f); },
         "ENTER inside a function"},
        {"register beyond nregs", [&](auto& v) { auto f = fn(); f.emit(op::MOV, 4, 0); f.emit(op::RET0); v.push_back(f); },
         "register number not below the register count"},
        {"SEL register word beyond nregs", [&](auto& v) { auto f = fn(); f.emit(op::SEL, 1, 2, 3, {9}); f.emit(op::RET0); v.push_back(f); },
         "register number not below the register count"},
        {"branch into an operand word", [&](auto& v) {
             auto f = fn(); f.emit(op::LDI, 1, 0, 0, {5}); f.emit(op::JMP, 0, 0, 0, {uint32_t(-4)}); f.emit(op::RET0); v.push_back(f);
         }, "branch target is not an instruction start of the function"},
        {"branch out of the function", [&](auto& v) {
             auto f = fn(); f.emit(op::JZ, 1, 0, 0, {0x100}); f.emit(op::RET0); v.push_back(f);
         }, "branch target is not an instruction start of the function"},
        {"branch to the ENTER", [&](auto& v) {
             auto f = fn(); f.emit(op::JMP, 0, 0, 0, {uint32_t(-16)}); f.emit(op::RET0); v.push_back(f);
         }, "branch target is not an instruction start of the function"},
        {"CALL target not a function start", [&](auto& v) {
             auto f = fn(); f.emit(op::CALL, 0, 0, 0, {8}); f.emit(op::RET0); f.emit(op::RET0); v.push_back(f);
         }, "CALL target is not a function start"},
        {"CALL to the next function", [&](auto& v) {
             auto f = fn(); f.emit(op::CALL, 0, 0, 0, {12}); f.emit(op::RET0); v.push_back(f);
             auto g = fn(); g.emit(op::RET0); v.push_back(g);
         }, nullptr},
        {"CALLT slot not below the count", [&](auto& v) {
             auto f = fn(); f.emit(op::CALLT, 0, 0, 0, {8}); f.emit(op::RET0); v.push_back(f);
         }, "CALLT slot not below the function count"},
        {"G address below D", [&](auto& v) {
             auto f = fn(); f.emit(ldg, 1, 0, 0, {kD - 4}); f.emit(op::RET0); v.push_back(f);
         }, "absolute address outside the data memory"},
        {"G access reaching past the data memory", [&](auto& v) {
             auto f = fn(); f.emit(ldg, 1, 0, 0, {kD + kDataSize - 2}); f.emit(op::RET0); v.push_back(f);
         }, "absolute address outside the data memory"},
        {"tagged G address in a byte access", [&](auto& v) {
             auto f = fn(); f.emit(ldg, 1, 0, 0, {(kD + 4) | (3u << 29)}); f.emit(op::RET0); v.push_back(f);
         }, "tagged address in a byte access"},
        {"tagged G address in a bit access", [&](auto& v) {
             auto f = fn(); f.emit(ldgb, 1, 0, 0, {(kD + 4) | (3u << 29)}); f.emit(op::RET0); v.push_back(f);
         }, nullptr},
        {"JCCG address outside", [&](auto& v) {
             auto f = fn(); f.emit(op::JCCG_I32, 0, 0, 0, {kD + kDataSize, 0, 16}); f.emit(op::RET0); v.push_back(f);
         }, "absolute address outside the data memory"},
        {"INCG address outside", [&](auto& v) {
             auto f = fn(); f.emit(op::INCG_I32, 0, 0, 0, {0x100, 1}); f.emit(op::RET0); v.push_back(f);
         }, "absolute address outside the data memory"},
        {"L offset in the saved words", [&](auto& v) {
             auto f = fn(); f.emit(ldl, 1, 0, 0, {uint32_t(-8)}); f.emit(op::RET0); v.push_back(f);
         }, "frame offset outside locals and parameters"},
        {"L offset below the locals", [&](auto& v) {
             auto f = fn(); f.emit(ldl, 1, 0, 0, {uint32_t(-20)}); f.emit(op::RET0); v.push_back(f);
         }, "frame offset outside locals and parameters"},
        {"L offset past the parameters", [&](auto& v) {
             auto f = fn(); f.emit(ldl, 1, 0, 0, {6}); f.emit(op::RET0); v.push_back(f);
         }, "frame offset outside locals and parameters"},
        {"INCL outside the frame", [&](auto& v) {
             auto f = fn(); f.emit(op::INCL_I32, 0, 0, 0, {8, 1}); f.emit(op::RET0); v.push_back(f);
         }, "frame offset outside locals and parameters"},
        {"L offsets inside", [&](auto& v) {
             auto f = fn(); f.emit(ldl, 1, 0, 0, {uint32_t(-16)}); f.emit(ldl, 1, 0, 0, {4}); f.emit(op::RET0); v.push_back(f);
         }, nullptr},
        {"STA beyond the outgoing area", [&](auto& v) {
             auto f = fn(); f.emit(op::STA_X64, 1, 0, 0, {4}); f.emit(op::RET0); v.push_back(f);
         }, "outgoing argument beyond the outgoing area"},
        {"M mode without ICACHE", [&](auto& v) {
             auto f = fn(); f.emit(ldm, 1, 0, 0, {0}); f.emit(op::RET0); v.push_back(f);
         }, "instance access before ICACHE"},
        {"M offset beyond the instance", [&](auto& v) {
             auto f = fn({4, 0, 0, 4, 8}); f.emit(ldm, 1, 0, 0, {6}); f.emit(op::RET0); v.push_back(f);
         }, "instance offset beyond the cached instance"},
        {"M offset inside the instance", [&](auto& v) {
             auto f = fn({4, 0, 0, 4, 8}); f.emit(ldm, 1, 0, 0, {4}); f.emit(op::RET0); v.push_back(f);
         }, nullptr},
        {"second ICACHE", [&](auto& v) {
             auto f = fn({4, 0, 0, 4, 8}); f.emit(op::ICACHE, 0, 0, 0, {4}); f.emit(op::RET0); v.push_back(f);
         }, "second ICACHE in a function"},
        {"branch before ICACHE", [&](auto& v) {
             auto f = fn(); f.emit(op::JMP, 0, 0, 0, {8}); f.emit(op::ICACHE, 0, 0, 0, {4}); f.emit(ldm, 1, 0, 0, {0}); f.emit(op::RET0); v.push_back(f);
         }, "branch before ICACHE"},
        {"X base outside the data", [&](auto& v) {
             auto f = fn(); f.emit(ldx, 1, 2, 0, {0x100, 4, 0, 0}); f.emit(op::RET0); v.push_back(f);
         }, "indexed variable outside the data memory"},
        {"X extent outside the data", [&](auto& v) {
             auto f = fn(); f.emit(ldx, 1, 2, 0, {kD + 16, 4, 0, kDataSize}); f.emit(op::RET0); v.push_back(f);
         }, "indexed variable extent outside the data memory"},
        {"X bit indexing in a byte access", [&](auto& v) {
             auto f = fn(); f.emit(ldx, 1, 2, 0, {kD + 16, 0, 0, 8}); f.emit(op::RET0); v.push_back(f);
         }, "bit indexing in a byte access"},
        {"frame sizes not multiples of 4", [&](auto& v) { auto f = fn({4, 6, 0, 0, 0}); f.emit(op::RET0); v.push_back(f); },
         "frame sizes not multiples of 4"},
    };
    for (const Rule& r : rules) {
        std::vector<FunctionAsm> funcs;
        r.build(funcs);
        VerifyResult res = verify(funcs);
        if (!r.message) {
            EXPECT_TRUE(res.ok) << r.name << ": " << res.message;
        } else {
            EXPECT_FALSE(res.ok) << r.name;
            EXPECT_EQ(res.message, r.message) << r.name;
        }
    }
}

TEST(Verifier, LogLineNamesFunctionAndOffset)
{
    auto f = fn();
    f.emit(op::MOV, 9, 0);
    VerifyResult r = verify({f});
    ASSERT_FALSE(r.ok);
    EXPECT_EQ(r.logLine(), "**** VM verify: function 0 offset 0x58: register number not below the register count ****");
}
