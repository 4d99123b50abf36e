// Fused instruction pairs: every pair gives what its two instructions give
// one after the other. Each case runs twice, as written (the pair fused) and
// with a NOP between the two instructions (nothing fused), and both runs
// must give the expected result, fault and fault address.
#include "Harness.h"

#include "Fusion.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

using namespace plctest;
using plc::vm::CallResult;

namespace {

constexpr uint64_t M1 = ~uint64_t(0);
constexpr uint64_t INT32MIN = uint64_t(int64_t(INT32_MIN));

// "|" marks where the NOP goes in the unfused run. A fault must be reported
// at faultAt bytes from the function's start (in the fused run; the NOP
// moves it 4 bytes on). The function starts with ENTER and two loads: its
// body begins at byte 32.
struct Case {
    const char* name;
    const char* body;
    uint64_t a, b;
    uint64_t expect;
    uint32_t fault;
    uint32_t faultAt = 0;
    bool fuses = true; // the instructions around "|" are a fused pair
    uint32_t apartShift = 4; // how far the NOP moves the fault (0: the NOP comes after it)
};

std::string program(const std::string& body)
{
    return ".var g DINT area=0 offset=0\n.var h DINT area=0 offset=4\n"
           ".func f regs=8 args=16 out=8\n LDL.X64 r1, [fp+0]\n LDL.X64 r2, [fp+8]\n" +
           body + "\n.endf\n";
}

std::string variant(std::string body, bool fused)
{
    for (size_t at; (at = body.find('|')) != std::string::npos;)
        body.replace(at, 1, fused ? "" : "NOP\n");
    return body;
}

void runCase(const Case& c)
{
    for (bool fused : {true, false}) {
        auto l = load(program(variant(c.body, fused)));
        ASSERT_TRUE(l->error.empty()) << c.name << ": " << l->error;
        const uint32_t args[4] = {uint32_t(c.a), uint32_t(c.a >> 32), uint32_t(c.b), uint32_t(c.b >> 32)};
        CallResult r = l->call("f", {args[0], args[1], args[2], args[3]});
        const char* how = fused ? " (fused)" : " (apart)";
        // Inside f the interpreter's copy differs from the image exactly when
        // the pair is fused.
        const plc::vm::Vm::ActiveImage* img = l->vm->activeImage();
        ASSERT_NE(img, nullptr);
        const uint32_t from = l->out.functionOffsets.at("f");
        plc::isa::ImageHeader h;
        std::vector<plc::isa::DirEntry> dir;
        ASSERT_TRUE(plc::isa::readImageHeader(img->host, img->size, h) &&
                    plc::isa::readDirectory(img->host, img->size, h.relocTable, dir));
        uint32_t to = from;
        for (const plc::isa::DirEntry& e : dir)
            if (e.offset == from)
                to = from + e.size;
        const bool copyDiffers = std::memcmp(img->exec + from, img->host + from, to - from) != 0;
        EXPECT_EQ(copyDiffers, fused && c.fuses) << c.name << how;
        if (c.fault) {
            EXPECT_EQ(r.status, CallResult::Fault) << c.name << how;
            EXPECT_EQ(r.code, c.fault) << c.name << how;
            EXPECT_EQ(r.pc, l->fn("f") + c.faultAt + (fused ? 0 : c.apartShift)) << c.name << how;
        } else {
            ASSERT_EQ(r.status, CallResult::Ok) << c.name << how << " fault " << r.code;
            EXPECT_EQ(r.rv, c.expect) << c.name << how << std::hex << " got 0x" << r.rv << " want 0x" << c.expect;
        }
    }
}

} // namespace

TEST(Fusion, PairsGiveWhatTheirInstructionsGive)
{
    static const Case t[] = {
        // store, then reload of the same variable
        {"reload I32 sign-extends", "STG.X32 r1, [g]\n|LDG.I32 r3, [g]\nRET r3", 0xFFFFFFFF, 0, M1, 0},
        {"reload U32 zero-extends", "STG.X32 r1, [g]\n|LDG.U32 r3, [g]\nRET r3", M1, 0, 0xFFFFFFFF, 0},
        {"reload of another variable", "STG.X32 r2, [h]\nSTG.X32 r1, [g]\n|LDG.I32 r3, [h]\nRET r3", 1, 9, 9, 0, 0,
         false},
        // store, then a branch on the stored word
        {"store and branch taken", "STG.X32 r1, [g]\n|JCCG.LT.I32 [g], 5, yes\nRET0\nyes: LDG.I32 r3, [g]\nRET r3", 3,
         0, 3, 0},
        {"store and branch not taken", "STG.X32 r1, [g]\n|JCCG.LT.I32 [g], 5, yes\nLDI r3, 77\nRET r3\nyes: RET0",
         7, 0, 77, 0},
        {"store and branch on the low 32 bits", "STG.X32 r1, [g]\n|JCCG.LT.I32 [g], 0, yes\nRET0\nyes: LDI r3, 1\nRET r3",
         0x180000000ull, 0, 1, 0},
        // add, then a branch on the sum (a loop)
        {"add and branch loops", "LDI r3, 0\nloop: ADDI.I32 r3, r3, 1\n|JCCI.LT.S64 r3, 10, loop\nRET r3", 0, 0, 10,
         0},
        {"add wraps before the compare", "ADDI.I32 r3, r1, 1\n|JCCI.LT.S64 r3, 0, yes\nRET0\nyes: RET r3", 0x7FFFFFFF,
         0, INT32MIN, 0},
        // a constant into an operation, as its C or B operand or both
        {"constant as C", "LDI r3, 3\n|SUB.I32 r4, r1, r3\nRET r4", 10, 0, 7, 0},
        {"constant as B", "LDI r3, 3\n|SUB.I32 r4, r3, r1\nRET r4", 10, 0, uint64_t(-7), 0},
        {"constant as both", "LDI r3, -5\n|MUL.I32 r4, r3, r3\nRET r4", 0, 0, 25, 0},
        {"constant stays in its register", "LDI r3, 7\n|ADD.I32 r4, r1, r3\nADD.I32 r5, r4, r3\nRET r5", 1, 0, 15, 0},
        {"LDIZ constant into a REAL product", "LDIZ r3, 0x40000000\n|MUL.F32 r4, r1, r3\nRET r4", f32bits(1.5f), 0,
         f32bits(3.0f), 0},
        {"REAL sum, difference, quotient", "LDIZ r3, 0x40000000\n|ADD.F32 r4, r1, r3\n LDIZ r5, 0x3F800000\n"
                                           "|SUB.F32 r4, r4, r5\nLDIZ r5, 0x40000000\n|DIV.F32 r4, r4, r5\nRET r4",
         f32bits(5.0f), 0, f32bits(3.0f), 0},
        {"division by constant zero faults at the division", "LDI r3, 0\n|DIV.I32 r4, r1, r3\nRET r4", 5, 0, 0, 258, 40, false},
        {"INT_MIN / -1 wraps", "LDI r3, -1\n|DIV.I32 r4, r1, r3\nRET r4", INT32MIN, 0, INT32MIN, 0, 0, false},
        {"modulo by -1 is 0", "LDI r3, -1\n|MOD.I32 r4, r1, r3\nRET r4", INT32MIN, 0, 0, 0, 0, false},
        {"modulo by constant zero is 0", "LDI r3, 0\n|MOD.I32 r4, r1, r3\nRET r4", 5, 0, 0, 0, 0, false},
        // a global into an operation
        {"global as B", "STG.X32 r2, [g]\nMOV r5, r1\nLDG.I32 r3, [g]\n|ADD.I32 r4, r3, r1\nRET r4", 5, 0xFFFFFFFF,
         4, 0},
        {"global U32 as C", "STG.X32 r2, [g]\nMOV r5, r1\nLDG.U32 r3, [g]\n|MUL.I32 r4, r1, r3\nRET r4", 3, 7, 21, 0},
        {"global divisor zero faults at the division",
         "STG.X32 r2, [g]\nMOV r5, r1\nLDG.I32 r3, [g]\n|DIV.I32 r4, r1, r3\nRET r4", 3, 0, 0, 258, 52},
        {"global REAL factor", "STG.X32 r2, [g]\nMOV r5, r1\nLDG.U32 r3, [g]\n|MUL.F32 r4, r1, r3\nRET r4",
         f32bits(2.5f), f32bits(4.0f), f32bits(10.0f), 0},
        // a global with an immediate operation
        {"global plus immediate", "STG.X32 r2, [g]\nMOV r5, r1\nLDG.I32 r3, [g]\n|ADDI.I32 r4, r3, 5\nRET r4", 0,
         0xFFFFFFFE, 3, 0},
        {"global U32 plus immediate wraps", "STG.X32 r2, [g]\nMOV r5, r1\nLDG.U32 r3, [g]\n|ADDI.U32 r4, r3, 1\nRET r4",
         0, 0xFFFFFFFF, 0, 0},
        {"global masked, the global stays loaded",
         "STG.X32 r2, [g]\nMOV r5, r1\nLDG.U32 r3, [g]\n|ANDI r4, r3, 6\nADD.X64 r4, r4, r3\nRET r4", 0, 0x17, 0x17 + 6,
         0},
        // a mask and a compare of the masked value
        {"masked compare true", "ANDI r3, r1, 4\n|CMPI.NE.S64 r4, r3, 0\nRET r4", 0x2C, 0, 1, 0},
        {"masked compare false", "ANDI r3, r1, 4\n|CMPI.NE.S64 r4, r3, 0\nRET r4", 0x2B, 0, 0, 0},
        {"masked value stays", "ANDI r3, r1, 12\n|CMPI.GT.S64 r4, r3, 5\nADD.X64 r4, r4, r3\nRET r4", 0x2C, 0, 13, 0},
        // a constant stored as an outgoing argument
        {"constant argument", "LDI r3, -2\n|STA.X32 r3, 4\nLEA.S r5, 4\nLDR.I32 r6, [r5+0]\nADD.X64 r6, r6, r3\nRET r6", 0,
         0, uint64_t(-4), 0},
        {"zero-extended constant argument", "LDIZ r3, 0xFFFFFFFF\n|STA.X32 r3, 0\nLEA.S r5, 0\nLDR.U32 r6, [r5+0]\nRET r6",
         0, 0, 0xFFFFFFFF, 0},
        {"constant argument and a call through the table",
         "LDI r3, 41\n|STA.X32 r3, 0\n|CALLT r4, g1\nADD.X64 r4, r4, r3\nRET r4\n.endf\n"
         ".func g1 regs=2 args=4\nLDL.I32 r1, [fp+0]\nADDI.I32 r1, r1, 1\nRET r1",
         0, 0, 83, 0},
        // division and modulo by a constant
        {"DIV by 7", "LDI r3, 7\n|DIV.I32 r4, r1, r3\nRET r4", uint64_t(-100), 0, uint64_t(-14), 0},
        {"MOD by 13 keeps the dividend's sign", "LDI r3, 13\n|MOD.I32 r4, r1, r3\nRET r4", uint64_t(-100), 0,
         uint64_t(-9), 0},
        {"the divisor stays in its register", "LDI r3, 10\n|DIV.I32 r4, r1, r3\nMUL.I32 r5, r4, r3\nRET r5", 123, 0,
         120, 0},
        {"DIV.I32 of INT_MIN by 4095", "LDI r3, 4095\n|DIV.I32 r4, r1, r3\nRET r4", INT32MIN, 0,
         uint64_t(int64_t(INT32_MIN / 4095)), 0},
        {"global divided by a constant", "STG.X32 r2, [g]\nMOV r5, r1\nLDG.I32 r3, [g]\n|LDI r4, 7\n"
                                         "|DIV.I32 r6, r3, r4\nADD.X64 r6, r6, r4\nADD.X64 r6, r6, r3\nRET r6",
         0, uint64_t(-100), uint64_t(-14 + 7 - 100), 0},
        {"global modulo a constant", "STG.X32 r2, [g]\nMOV r5, r1\nLDG.U32 r3, [g]\n|LDI r4, 13\n"
                                     "|MOD.I32 r3, r3, r4\nRET r3",
         0, uint64_t(-100), uint64_t(-9), 0},
        {"branch to the constant of a global division",
         "STG.X32 r2, [g]\nMOV r3, r1\nJMP mid\nLDG.I32 r3, [g]\n|mid: LDI r4, 10\n|DIV.I32 r6, r3, r4\nRET r6",
         55, 999, 5, 0},
        {"global divided by its own register is no group",
         "STG.X32 r2, [g]\nMOV r5, r1\nLDG.I32 r3, [g]\n|LDI r4, 7\n|DIV.I32 r6, r4, r3\nRET r6", 0, 2, 3, 0, 0, false},
        {"divisor above the fused range", "LDI r3, 4096\n|DIV.I32 r4, r1, r3\nRET r4", INT32MIN, 0,
         uint64_t(int64_t(INT32_MIN / 4096)), 0, 0, false},
        {"dividend is the constant", "LDI r3, 7\n|DIV.I32 r4, r3, r3\nRET r4", 0, 0, 1, 0, 0, false},
        // an operation and the store of its result
        {"sum stored", "ADD.F32 r3, r1, r2\n|STG.X32 r3, [g]\nMOV r5, r1\nLDG.U32 r4, [g]\nRET r4", f32bits(1.5f), f32bits(2.0f),
         f32bits(3.5f), 0},
        {"difference stored wraps", "SUB.I32 r3, r1, r2\n|STG.X32 r3, [g]\nMOV r5, r1\nLDG.I32 r4, [g]\nADD.X64 r4, r4, r3\nRET r4",
         INT32MIN, 1, uint64_t(2 * int64_t(INT32_MAX)), 0},
        {"division by zero before the store faults at the division",
         "STG.X32 r1, [g]\nDIV.I32 r3, r1, r2\n|STG.X32 r3, [g]\nRET r3", 5, 0, 0, 258, 40, true, 0},
        // three instructions
        {"global, constant and operation", "STG.X32 r2, [g]\nMOV r5, r1\nLDG.U32 r3, [g]\n|LDIZ r4, 0x40000000\n"
                                           "|MUL.F32 r6, r3, r4\nADD.F32 r6, r6, r4\nADD.F32 r6, r6, r3\nRET r6",
         0, f32bits(3.0f), f32bits(11.0f), 0},
        {"constant first, global second", "STG.X32 r2, [g]\nMOV r5, r1\nLDG.I32 r3, [g]\n|LDI r4, 10\n|SUB.I32 r6, r4, r3\nRET r6",
         0, 4, 6, 0},
        {"store, reload and indexed store",
         "LDI r5, 1\nSTG.X32 r1, [g]\n|LDG.I32 r3, [g]\n|STX.X32 r3, [g + r5*4 - 0 ; 8]\nLDG.I32 r4, [h]\n"
         "ADD.X64 r4, r4, r3\nRET r4",
         7, 0, 14, 0},
        {"indexed store past the extent faults there",
         "LDI r5, 2\nSTG.X32 r1, [g]\n|LDG.I32 r3, [g]\nSTX.X32 r3, [g + r5*4 - 0 ; 8]\nRET r3", 7, 0, 0, 257, 56},
        {"operation, store, reload and indexed store",
         "LDI r5, 1\nADD.I32 r3, r1, r2\n|STG.X32 r3, [g]\n|LDG.U32 r4, [g]\n|STX.X32 r4, [g + r5*4 - 0 ; 8]\n"
         "LDG.I32 r6, [h]\nADD.X64 r6, r6, r4\nRET r6",
         0xFFFFFFFF, 0, 0xFFFFFFFE, 0},
        {"operation, store, reload and indexed store past the extent",
         "LDI r5, 5\nADD.I32 r3, r1, r2\n|STG.X32 r3, [g]\n|LDG.I32 r4, [g]\n|STX.X32 r4, [g + r5*4 - 0 ; 8]\nRET r4",
         1, 2, 0, 257, 60, true, 12},
        {"mask, compare and bit store", "ANDI r3, r1, 4\n|CMPI.NE.S64 r4, r3, 0\nSTG.B1 r4, [g.3]\nLDG.U8 r5, [g]\n"
                                        "ADD.X64 r5, r5, r4\nADD.X64 r5, r5, r3\nRET r5",
         4, 0, 8 + 1 + 4, 0},
        // a bit test of a global: the global plus an immediate (or masked),
        // masked, compared, and the comparison stored as a bit
        {"bit test of a global plus immediate, stored",
         "STG.X32 r2, [g]\nMOV r5, r1\nLDG.U32 r3, [g]\n|ADDI.U32 r3, r3, 1\n|ANDI r3, r3, 4\n|CMPI.NE.S64 r4, r3, 0\n"
         "|STG.B1 r4, [h.2]\nLDG.U8 r6, [h]\nADD.X64 r6, r6, r4\nADD.X64 r6, r6, r3\nRET r6",
         0, 3, 4 + 1 + 4, 0},
        // a call row: the stored bit test, then a constant argument and the
        // call, the second group reached by a direct jump from the first
        {"bit test stored, then a constant argument and a call",
         "STG.X32 r2, [g]\nMOV r5, r1\nLDG.U32 r3, [g]\n|ADDI.U32 r3, r3, 1\n|ANDI r3, r3, 4\n|CMPI.NE.S64 r4, r3, 0\n"
         "|STG.B1 r4, [h.2]\n|LDI r3, 41\n|STA.X32 r3, 0\n|CALLT r4, g1\nLDG.U8 r6, [h]\nADD.X64 r4, r4, r6\nRET r4\n"
         ".endf\n.func g1 regs=2 args=4\nLDL.I32 r1, [fp+0]\nADDI.I32 r1, r1, 1\nRET r1",
         0, 3, 42 + 4, 0},
        // ... where the bit is no member of the instance, and the call has an
        // output: the call's group starts at the instance's constant, which
        // the bit test's handler enters (the callee reads through it)
        {"bit test stored elsewhere, then a call with an output",
         "STG.X32 r2, [h]\nMOV r5, r1\nLDG.U32 r3, [h]\n|ADDI.U32 r3, r3, 1\n|ANDI r3, r3, 4\n|CMPI.NE.S64 r4, r3, 0\n"
         "|STG.B1 r4, [g.2]\n|LDA r3, h\n|STA.X32 r3, 0\n|CALLT r4, g1\n|LDG.U32 r6, [h]\n|STG.X32 r6, [g]\n"
         "MOV r7, r6\nLDG.U32 r6, [g]\nADD.X64 r4, r4, r6\nRET r4\n.endf\n"
         ".func g1 regs=2 args=4\nLDL.U32 r1, [fp+0]\nLDR.U32 r1, [r1+0]\nRET r1",
         0, 3, 3 + 3, 0},
        {"bit test not stored, false", "STG.X32 r2, [g]\nMOV r5, r1\nLDG.I32 r3, [g]\n|ADDI.I32 r3, r3, 1\n|ANDI r3, r3, 4\n"
                                       "|CMPI.NE.S64 r4, r3, 0\nADD.X64 r4, r4, r3\nRET r4",
         0, 2, 0, 0},
        {"bit test of a masked global", "STG.X32 r2, [g]\nMOV r5, r1\nLDG.I32 r3, [g]\n|ANDI r3, r3, 12\n|ANDI r6, r3, 8\n"
                                        "|CMPI.EQ.S64 r4, r6, 8\n|STG.B1 r4, [h]\nLDG.U8 r7, [h]\nADD.X64 r7, r7, r3\nRET r7",
         0, 0xFF, 1 + 12, 0},
        {"bit test wraps like its add", "STG.X32 r2, [g]\nMOV r5, r1\nLDG.I32 r3, [g]\n|ADDI.I32 r3, r3, 1\n|ANDI r3, r3, -1\n"
                                        "|CMPI.LT.S64 r4, r3, 0\nRET r4",
         0, 0x7FFFFFFF, 1, 0},
        // a branch to the second instruction of a pair runs it alone
        {"branch into a pair", "LDI r3, 4\nJMP mid\nLDI r3, 7\n|mid: DIV.I32 r4, r1, r3\nRET r4", 100, 0, 25, 0},
        {"branch into a store and reload", "STG.X32 r1, [g]\nJMP mid\nSTG.X32 r2, [g]\n|mid: LDG.I32 r3, [g]\nRET r3",
         11, 22, 11, 0},
    };
    for (const Case& c : t)
        runCase(c);
}

// A standard block's call row (the stored bit test of a global, the
// instance's address, the call: two groups joined by a direct jump): the
// same registers, memory, result and faults (at the CALLT) as its
// instructions run apart, for a native block, a block whose instance is
// null, an empty function-table slot and a POU called through the table.
TEST(Fusion, CallRowsGiveWhatTheirInstructionsGive)
{
    struct RowCase {
        const char* name;
        const char* inst; // the constant of the instance argument
        const char* slot; // the CALLT's target
        uint32_t fault;
    };
    const RowCase cases[] = {
        {"a native block", "LDA r3, blk", "CTU", 0},
        {"a native block whose instance is null", "LDIZ r3, 0", "CTU", 81},
        {"an empty slot", "LDA r3, blk", "63", 80},
        {"a POU through the table", "LDI r3, 41", "g1", 0},
    };
    // The row's instructions (the bit test of g + 1 AND 4, stored at h.2),
    // then the registers, the stored bit and the instance folded into the
    // result.
    auto text = [](const RowCase& c, bool fused) {
        const std::string row = std::string("LDG.U32 r3, [g]\n|ADDI.U32 r3, r3, 1\n|ANDI r3, r3, 4\n|CMPI.NE.S64 r4, r3, 0\n"
                                            "|STG.B1 r4, [h.2]\n|") + c.inst + "\n|STA.X32 r3, 0\n|CALLT r5, " + c.slot + "\n";
        return variant(".extern CTU\n.var g DINT\n.var h DINT\n.var blk ARRAY[0..15] OF BYTE\n"
                       ".func f regs=8 args=4 out=8\n LDL.U32 r1, [fp+0]\n STG.X32 r1, [g]\n MOV r7, r1\n" + row +
                           " LDG.U8 r6, [h]\n ADD.X64 r5, r5, r6\n ADD.X64 r5, r5, r4\n ADD.X64 r5, r5, r3\n"
                           " LDG.U32 r6, [blk]\n ADD.X64 r5, r5, r6\n RET r5\n.endf\n"
                           ".func g1 regs=2 args=4\nLDL.I32 r1, [fp+0]\nADDI.I32 r1, r1, 1\nRET r1\n.endf\n",
                       fused);
    };
    // CTU's stand-in: counts its calls in the instance's first word and
    // returns nothing; a null instance is an access violation, as the
    // runtime's blocks have it.
    plc::vm::NativeFn count = [](plc::vm::NativeCall& call) -> uint64_t {
        if (!call.ptr(0)) {
            call.fault(81);
            return 0;
        }
        uint32_t n;
        std::memcpy(&n, call.ptr(0), 4);
        ++n;
        std::memcpy(call.ptr(0), &n, 4);
        return 0;
    };
    for (const RowCase& c : cases)
        for (uint32_t g : {2u, 3u, 0xFFFFFFFFu}) {
            SCOPED_TRACE(std::string(c.name) + " g=" + std::to_string(g));
            CallResult r[2];
            std::vector<uint8_t> mem[2];
            bool marked = false;
            for (int fused = 0; fused < 2; ++fused) {
                plctest::LoadOptions opt;
                opt.natives = {{"CTU", count}};
                auto l = load(text(c, fused != 0), opt);
                ASSERT_TRUE(l->error.empty()) << l->error;
                const uint32_t row = l->fn("f") - l->vm->activeImageBase() + 16 + 8 + 8 + 4;
                if (fused)
                    marked = l->vm->activeImage()->exec[row] == plc::vm::fused::LoadAddMaskCompare &&
                             (l->vm->activeImage()->exec[row + 2] & plc::vm::fused::kThenCall);
                r[fused] = l->call("f", {g});
                if (r[fused].status == CallResult::Fault)
                    r[fused].pc -= l->fn("f") + (fused ? 0 : 28); // the seven NOPs before the CALLT
                for (const char* v : {"g", "h", "blk"})
                    mem[fused].insert(mem[fused].end(), l->host(v), l->host(v) + (v[0] == 'b' ? 16 : 4));
            }
            EXPECT_TRUE(marked);
            EXPECT_EQ(r[1].status, r[0].status);
            EXPECT_EQ(r[1].code, r[0].code);
            EXPECT_EQ(r[1].pc, r[0].pc);
            EXPECT_EQ(r[1].rv, r[0].rv);
            EXPECT_EQ(mem[1], mem[0]);
            if (c.fault) {
                EXPECT_EQ(r[1].status, CallResult::Fault);
                EXPECT_EQ(r[1].code, c.fault);
                EXPECT_EQ(r[1].pc, 16u + 16 + 4 + 56) << "at the CALLT";
            }
        }
}

// A block's call row as one group: its inputs (a bit test of a global, a
// constant, a global), the instance's address, the call and its outputs
// read back, then a second row whose input reads the first one's output.
// The same registers, memory, result and faults (at the CALLT) as its
// instructions run apart, for a block bound with its body and without it, a
// null instance and one at the end of the data area (rows that are no
// groups: their inputs are no members of such an instance), an empty
// function-table slot, a POU called through the table, a table entry that
// the program's data changes between two runs, and an abort at the call's
// poll point.
namespace {

// CTU's stand-in, as a native and as a body: counts its calls and input 4
// in the instance's first word, sets byte 8 from input 5 and negates the
// INT at 6; a null instance is an access violation, as the runtime's blocks
// have it.
int g_bodyCalls = 0;
void standIn(uint8_t* p)
{
    uint32_t n;
    std::memcpy(&n, p, 4);
    n += 1 + p[4];
    std::memcpy(p, &n, 4);
    p[8] = p[5] ^ 1;
    int16_t w;
    std::memcpy(&w, p + 6, 2);
    w = int16_t(-w);
    std::memcpy(p + 6, &w, 2);
}
uint64_t standInNative(plc::vm::NativeCall& call)
{
    if (!call.ptr(0)) {
        call.fault(81);
        return 0;
    }
    standIn(call.ptr(0));
    return 0;
}
void standInBody(uint8_t* p, plc::vm::VmContext&)
{
    ++g_bodyCalls;
    standIn(p);
}

} // namespace

TEST(Fusion, CallGroupsGiveWhatTheirInstructionsGive)
{
    enum Run { Once, Retarget, Abort };
    struct RowCase {
        const char* name;
        const char* inst; // the constant of the instance argument ("END": 4 bytes before the data area's end)
        const char* slot; // the CALLT's target
        bool body;        // CTU bound with its body
        Run run;
        uint32_t fault;   // of the (first) run, at the first row's CALLT
        bool bodyRuns;    // a call reaches the body
        bool group;       // the first row is a call group (its inputs are the instance's members)
    };
    const RowCase cases[] = {
        {"a block with its body", "LDA r3, blk", "CTU", true, Once, 0, true, true},
        {"a block without its body", "LDA r3, blk", "CTU", false, Once, 0, false, true},
        {"a null instance", "LDIZ r3, 0", "CTU", true, Once, 81, false, false},
        {"an instance at the end of the data area", "END", "CTU", true, Once, 81, false, false},
        {"an empty slot", "LDA r3, blk", "63", true, Once, 80, false, true},
        {"a POU through the table", "LDA r3, blk", "g1", true, Once, 0, true, true},
        {"the table entry becomes the POU's", "LDA r3, blk", "CTU", true, Retarget, 0, true, true},
        {"an abort at the call", "LDA r3, blk", "CTU", true, Abort, 0, false, true},
    };
    const plc::vm::VmConfig cfg = plc::vm::VmConfig::small();
    const std::string end = "LDIZ r3, " + std::to_string(cfg.dataBase + cfg.dataSize - 4);
    // The rows' instructions; "|" puts a NOP between two instructions in
    // the run apart. Every register the rows write and the outgoing argument
    // the last call left are folded into the result; some are written twice
    // in a group (the global input's by the instance's constant, the first
    // output's by the third).
    auto text = [&](const RowCase& c, bool fused) {
        const std::string inst = std::string(c.inst) == "END" ? end : c.inst;
        const std::string rows =
            "LDG.U32 r8, [g]\n|ADDI.U32 r9, r8, 1\n|ANDI r10, r9, 4\n|CMPI.NE.S64 r4, r10, 0\n|STG.B1 r4, [blk+4]\n"
            "|LDI r5, -3\n|STG.X16 r5, [blk+6]\n|LDG.I16 r3, [w]\n|STG.X8 r3, [blk+5]\n|" +
            inst + "\n|STA.X32 r3, 0\n|CALLT r2, " + c.slot + "\n"
            "|LDG.U32 r5, [blk]\n|STG.X32 r5, [h]\n|LDG.U8 r7, [blk+8]\n|STG.B1 r7, [q.3]\n|LDG.I16 r5, [blk+6]\n"
            "|STG.X16 r5, [w2]\n|MOV r1, r5\n"
            "|LDG.U8 r6, [blk+8]\n|STG.B1 r6, [blk2+4]\n|LDA r1, blk2\n|STA.X32 r1, 0\n|CALLT r1, CTU\n"
            "|LDG.U32 r4, [blk2]\n|STG.X32 r4, [h2]\n LEA.S r11, 0\n LDR.U32 r11, [r11+0]\n";
        return variant(".extern CTU\n.var g DINT\n.var h DINT\n.var h2 DINT\n.var w INT\n.var w2 INT\n.var q BYTE\n"
                       ".var blk ARRAY[0..15] OF BYTE\n.var blk2 ARRAY[0..15] OF BYTE\n"
                       ".func f regs=12 args=8 out=8\n LDL.U32 r1, [fp+0]\n STG.X32 r1, [g]\n"
                       " LDL.U32 r1, [fp+4]\n STG.X16 r1, [w]\n MOV r7, r1\n" + rows +
                           " ADD.X64 r1, r1, r2\n ADD.X64 r1, r1, r3\n ADD.X64 r1, r1, r4\n ADD.X64 r1, r1, r5\n"
                           " ADD.X64 r1, r1, r6\n ADD.X64 r1, r1, r7\n ADD.X64 r1, r1, r8\n ADD.X64 r1, r1, r9\n"
                           " ADD.X64 r1, r1, r10\n ADD.X64 r1, r1, r11\n RET r1\n.endf\n"
                           ".func g1 regs=2 args=4\nLDL.I32 r1, [fp+0]\nADDI.I32 r1, r1, 1\nRET r1\n.endf\n",
                       fused);
    };
    // The first row's CALLT: its offset in f, and the NOPs before it apart.
    const uint32_t callAt = 16 + 8 + 8 + 8 + 8 + 4 + 40 + 16 + 16 + 8 + 8;
    const uint32_t nopsBefore = 11;
    for (const RowCase& c : cases)
        for (uint32_t g : {2u, 3u, 0xFFFFFFFFu}) {
            SCOPED_TRACE(std::string(c.name) + " g=" + std::to_string(g));
            std::vector<CallResult> r[2];
            std::vector<uint8_t> mem[2];
            int bodyCalls[2] = {};
            bool marked = false;
            for (int fused = 0; fused < 2; ++fused) {
                plctest::LoadOptions opt;
                if (c.body)
                    opt.bind = [](plc::vm::Vm& vm) { ASSERT_TRUE(vm.bindBlock("CTU", standInNative, standInBody)); };
                else
                    opt.natives = {{"CTU", standInNative}};
                auto l = load(text(c, fused != 0), opt);
                ASSERT_TRUE(l->error.empty()) << l->error;
                const uint32_t row = l->fn("f") - l->vm->activeImageBase() + 16 + 8 + 8 + 8 + 8 + 4;
                if (fused)
                    marked = l->vm->activeImage()->exec[row] == plc::vm::fused::CallGroupOp;
                g_bodyCalls = 0;
                const uint32_t w = uint32_t(int32_t(-7 - int32_t(g)));
                if (c.run == Abort)
                    l->vm->context(0).requestAbort();
                r[fused].push_back(l->call("f", {g, w}));
                bodyCalls[fused] = g_bodyCalls;
                if (c.run == Retarget) {
                    // The table is program data: the call goes where its entry says now.
                    uint8_t* const ft = l->vm->activeImage()->ftHost;
                    std::memcpy(ft + 4 * *l->builder.slotOf("CTU"), ft + 4 * *l->builder.slotOf("g1"), 4);
                    r[fused].push_back(l->call("f", {g, w}));
                    std::memset(ft + 4 * *l->builder.slotOf("CTU"), 0, 4);
                    r[fused].push_back(l->call("f", {g, w}));
                }
                for (CallResult& x : r[fused])
                    if (x.status == CallResult::Fault)
                        x.pc -= l->fn("f") + (fused ? 0 : 4 * nopsBefore);
                for (const char* v : {"g", "h", "h2", "w", "w2", "q", "blk", "blk2"})
                    mem[fused].insert(mem[fused].end(), l->host(v), l->host(v) + (v[0] == 'b' ? 16 : 4));
            }
            EXPECT_EQ(marked, c.group);
            EXPECT_EQ(bodyCalls[1], bodyCalls[0]);
            EXPECT_EQ(bodyCalls[1] > 0, c.bodyRuns);
            ASSERT_EQ(r[1].size(), r[0].size());
            for (size_t i = 0; i < r[0].size(); ++i) {
                EXPECT_EQ(r[1][i].status, r[0][i].status) << "run " << i;
                EXPECT_EQ(r[1][i].code, r[0][i].code) << "run " << i;
                EXPECT_EQ(r[1][i].pc, r[0][i].pc) << "run " << i;
                EXPECT_EQ(r[1][i].rv, r[0][i].rv) << "run " << i;
            }
            EXPECT_EQ(mem[1], mem[0]);
            EXPECT_EQ(r[1][0].status, c.run == Abort ? CallResult::Aborted : c.fault ? CallResult::Fault : CallResult::Ok);
            if (c.fault) {
                EXPECT_EQ(r[1][0].code, c.fault);
                EXPECT_EQ(r[1][0].pc, callAt) << "at the CALLT";
            }
            if (c.run == Retarget) {
                EXPECT_EQ(r[1][1].status, CallResult::Ok);
                EXPECT_EQ(r[1][2].code, 80u);
                EXPECT_EQ(r[1][2].pc, callAt);
            }
        }
}

// A call group waits at its call's poll point with its inputs stored and the
// call not made, and goes on from there when resumed.
TEST(Fusion, CallGroupWaitsAtItsCallsPollPoint)
{
    plctest::LoadOptions opt;
    opt.bind = [](plc::vm::Vm& vm) { ASSERT_TRUE(vm.bindBlock("CTU", standInNative, standInBody)); };
    auto l = load(".extern CTU\n.var h DINT\n.var blk ARRAY[0..15] OF BYTE\n.func f regs=4 out=8\n"
                  " LDI r1, 7\n STG.X8 r1, [blk+5]\n LDA r1, blk\n STA.X32 r1, 0\n CALLT r1, CTU\n"
                  " LDG.U32 r1, [blk]\n STG.X32 r1, [h]\n RET0\n.endf\n",
                  opt);
    ASSERT_TRUE(l->error.empty()) << l->error;
    ASSERT_EQ(l->vm->activeImage()->exec[l->fn("f") - l->vm->activeImageBase() + 16], plc::vm::fused::CallGroupOp);
    auto word = [&](const char* v) {
        uint32_t n;
        std::memcpy(&n, l->host(v), 4);
        return n;
    };
    plc::vm::VmContext& ctx = l->vm->context(0);
    g_bodyCalls = 0;
    ctx.requestSuspend();
    CallResult r;
    std::thread runner([&] { r = l->call("f"); });
    ASSERT_TRUE(ctx.waitSuspended(30000));
    EXPECT_EQ(l->host("blk")[5], 7) << "the input is stored before the poll point";
    EXPECT_EQ(word("blk"), 0u) << "the call is not made";
    EXPECT_EQ(g_bodyCalls, 0);
    EXPECT_EQ(word("h"), 0u);
    ctx.resume();
    runner.join();
    ASSERT_EQ(r.status, CallResult::Ok) << r.code;
    EXPECT_EQ(g_bodyCalls, 1);
    EXPECT_EQ(word("blk"), 1u);
    EXPECT_EQ(l->host("blk")[8], 6);
    EXPECT_EQ(word("h"), 1u) << "the output after the call";
}

TEST(Fusion, DivisionByConstantMatchesTheDivideForEveryDivisor)
{
    std::vector<int32_t> n = {INT32_MIN, INT32_MIN + 1, -2147483647 / 3, -65536, -4096, -4095, -1000, -14, -13, -7,
                              -2, -1, 0, 1, 2, 6, 7, 12, 13, 14, 999, 1000, 4094, 4095, 4096, 65535, 123456789,
                              INT32_MAX - 1, INT32_MAX};
    uint32_t x = 0x12345678;
    for (int i = 0; i < 200; ++i) {
        x = x * 1664525u + 1013904223u;
        n.push_back(int32_t(x));
    }
    for (int32_t d = 2; d <= plc::vm::fused::kMaxDivConst; ++d) {
        const plc::vm::fused::DivMagic g = plc::vm::fused::divMagic(d);
        for (int32_t v : n)
            ASSERT_EQ(plc::vm::fused::divByMagic(v, g), v / d) << v << " / " << d;
    }
}

TEST(Fusion, ConditionMasksCompareAsTheConditions)
{
    const int64_t v[] = {std::numeric_limits<int64_t>::min(), INT32_MIN, -1, 0, 1, INT32_MAX,
                         std::numeric_limits<int64_t>::max()};
    for (int cc = 0; cc < 6; ++cc) {
        for (int64_t a : v) {
            for (int64_t b : v) {
                const bool want = cc == 0 ? a == b : cc == 1 ? a != b : cc == 2 ? a < b : cc == 3 ? a <= b
                                                                       : cc == 4 ? a > b : a >= b;
                EXPECT_EQ(plc::vm::fused::maskCompare(plc::vm::fused::ccMask(cc), a, b), want)
                    << "cc " << cc << ": " << a << ", " << b;
            }
        }
    }
}

// ---- Loop groups ---------------------------------------------------------------

namespace {

struct LoopCase {
    const char* name;
    std::string text;        // "|" marks where the NOP goes in the run apart
    std::vector<std::pair<const char*, uint32_t>> vars; // compared after the run: name, bytes
    std::function<void(plctest::Loaded&)> setup;
    bool grouped;            // the fused run runs the loop as one group
    uint32_t fault = 0;
    uint32_t faultAt = 0;    // bytes from the function's start, in the fused run
    uint64_t expect = 0;     // the return value (checked when no fault)
};

// The loop variable r1 counts from its start to its limit; the function
// returns what the case wants to see. The loop's first instruction is at
// byte 32 (ENTER 16, LDI 8, JMP 8).
const char* const kLoopHead = ".func f regs=8\n LDI r1, 0\n JMP test\n";

struct Snapshot {
    CallResult r;
    std::vector<std::vector<uint8_t>> bytes;
    bool grouped = false;
};

Snapshot runLoopCase(const LoopCase& c, bool fused, std::function<void(plctest::Loaded&)> during = {})
{
    Snapshot s;
    auto l = load(variant(c.text, fused));
    EXPECT_TRUE(l->error.empty()) << c.name << ": " << l->error;
    if (!l->error.empty())
        return s;
    if (c.setup)
        c.setup(*l);
    const uint32_t top = l->fn("f") - l->vm->activeImageBase() + 32;
    s.grouped = l->vm->activeImage()->exec[top] == plc::vm::fused::Loop;
    if (during)
        during(*l);
    else
        s.r = l->call("f");
    for (const auto& [name, size] : c.vars)
        s.bytes.emplace_back(l->host(name), l->host(name) + size);
    if (s.r.status == CallResult::Fault)
        s.r.pc -= l->fn("f");
    return s;
}

void fillReal(plctest::Loaded& l, const char* name, int n, float first, float step)
{
    for (int i = 0; i < n; ++i) {
        const float v = first + step * float(i);
        std::memcpy(l.host(name) + 4 * i, &v, 4);
    }
}

void fillDint(plctest::Loaded& l, const char* name, int n, int32_t first, int32_t step)
{
    for (int i = 0; i < n; ++i) {
        const int32_t v = first + step * i;
        std::memcpy(l.host(name) + 4 * i, &v, 4);
    }
}

} // namespace

// A call-free counting loop runs as one group: each case runs as written
// (grouped, or not where the body has what a group does not take) and with a
// NOP at the top of the body (never grouped), and both runs must leave the
// same memory and return the same value or fault at the same instruction.
TEST(Fusion, LoopGroupsGiveWhatTheirLoopsGive)
{
    const std::string realLoop = std::string(".var y REAL\n.var k REAL\n.var a ARRAY[0..9] OF REAL\n") + kLoopHead +
                                 "top: |LDG.U32 r2, [y]\n LDIZ r3, 0x3f7fbe77\n MUL.F32 r2, r2, r3\n"
                                 " LDX.U32 r3, [a + r1*4 - 0 ; 40]\n LDG.U32 r4, [k]\n MUL.F32 r3, r3, r4\n"
                                 " ADD.F32 r2, r2, r3\n STG.X32 r2, [y]\n LDG.U32 r2, [y]\n"
                                 " STX.X32 r2, [a + r1*4 - 0 ; 40]\n ADDI.I32 r1, r1, 1\n"
                                 "test: JCCI.LE.S64 r1, 9, top\n";
    auto realSetup = [](plctest::Loaded& l) {
        const float y = 0.5f, k = 0.25f;
        std::memcpy(l.host("y"), &y, 4);
        std::memcpy(l.host("k"), &k, 4);
        fillReal(l, "a", 10, 0.1f, 0.37f);
    };
    const std::string dintLoop = std::string(".var s DINT\n.var b ARRAY[0..7] OF DINT\n.var t DINT\n") + kLoopHead;
    auto dintSetup = [](plctest::Loaded& l) {
        const int32_t s = 1000;
        std::memcpy(l.host("s"), &s, 4);
        fillDint(l, "b", 8, -7, 123457);
    };
    // The same loop with NaN (quiet with a payload, signalling), both
    // infinities, denormals, -0 and the largest REAL among its values: the
    // group's joined products and sum give the bits of the instructions.
    auto specials = [](float y, float k) {
        return [y, k](plctest::Loaded& l) {
            const uint32_t bits[10] = {0x7fc01234u, 0xff800000u, 0x7f800000u, 0x00000001u, 0x80000000u,
                                       0x7f7fffffu, 0x000ae398u, 0x80800000u, 0x40400000u, 0x7f800001u};
            std::memcpy(l.host("a"), bits, sizeof bits);
            std::memcpy(l.host("y"), &y, 4);
            std::memcpy(l.host("k"), &k, 4);
        };
    };
    auto realBody = [](const char* op, const char* store, const char* cc) {
        return std::string(".var y REAL\n.var k REAL\n.var a ARRAY[0..9] OF REAL\n.var b ARRAY[0..8] OF REAL\n") +
               kLoopHead + "top: |LDG.U32 r2, [y]\n LDIZ r3, 0x3f7fbe77\n MUL.F32 r2, r2, r3\n"
               " LDX.U32 r3, [a + r1*4 - 0 ; 40]\n LDG.U32 r4, [k]\n MUL.F32 r3, r3, r4\n " + op +
               " r2, r2, r3\n STG.X32 r2, [y]\n LDG.U32 r2, [y]\n STX.X32 r2, [" + store + " + r1*4 - 0 ; " +
               (store[0] == 'a' ? "40" : "36") + "]\n ADDI.I32 r1, r1, 1\ntest: " + cc +
               " r1, 9, top\n ADD.X64 r2, r2, r3\n ADD.X64 r2, r2, r4\n RET r2\n.endf\n";
    };
    // a[i] * k op y * 0.999, stored as y and copied into a[i] (the
    // accumulator in the second product), or stored into a[i] (y not
    // stored, so read once)
    auto productsOf = [](const char* op, bool intoY) {
        return std::string(".var y REAL\n.var k REAL\n.var a ARRAY[0..9] OF REAL\n") + kLoopHead +
               "top: |LDX.U32 r2, [a + r1*4 - 0 ; 40]\n LDG.U32 r3, [k]\n MUL.F32 r2, r2, r3\n LDG.U32 r4, [y]\n"
               " LDIZ r5, 0x3f7fbe77\n MUL.F32 r4, r4, r5\n " + op + " r2, r2, r4\n" +
               (intoY ? " STG.X32 r2, [y]\n LDG.U32 r2, [y]\n" : "") +
               " STX.X32 r2, [a + r1*4 - 0 ; 40]\n ADDI.I32 r1, r1, 1\n"
               "test: JCCI.LE.S64 r1, 9, top\n ADD.X64 r2, r2, r4\n RET r2\n.endf\n";
    };
    const std::string divMod = std::string(".var s DINT\n.var b ARRAY[0..7] OF DINT\n.var t DINT\n") + kLoopHead +
                               "top: |LDG.I32 r2, [s]\n LDI r3, 7\n DIV.I32 r2, r2, r3\n LDI r3, 13\n MOD.I32 r2, r2, r3\n"
                               " LDX.I32 r4, [b + r1*4 - 0 ; 32]\n SUB.I32 r2, r2, r4\n STG.X32 r2, [s]\n"
                               " ADDI.I32 r1, r1, 1\ntest: JCCI.LE.S64 r1, 7, top\n ADD.X64 r2, r2, r3\n RET r2\n.endf\n";
    auto divModSetup = [](int32_t s) {
        return [s](plctest::Loaded& l) {
            std::memcpy(l.host("s"), &s, 4);
            fillDint(l, "b", 8, -400000, 123457);
        };
    };
    const LoopCase cases[] = {
        // y := y * 0.999 + a[i] * k; a[i] := y (the REAL loop of the benchmark)
        {"REAL recurrence over an array", (realLoop + " LDG.U32 r5, [y]\n ADD.X64 r5, r5, r2\n RET r5\n.endf\n"),
         {{"y", 4}, {"a", 40}}, realSetup, true},
        {"REAL recurrence over NaN, infinities and denormals",
         realBody("ADD.F32", "a", "JCCI.LE.S64"), {{"y", 4}, {"a", 40}}, specials(1e-40f, 0.5f), true},
        {"REAL difference of products over NaN, infinities and denormals",
         realBody("SUB.F32", "a", "JCCI.LE.S64"), {{"y", 4}, {"a", 40}}, specials(-0.0f, -3e38f), true},
        {"REAL recurrence with a NaN factor", realBody("ADD.F32", "a", "JCCI.LE.S64"), {{"y", 4}, {"a", 40}},
         specials(2.5f, std::numeric_limits<float>::quiet_NaN()), true},
        // y := a[i] * k -/+ y * 0.999; a[i] := y: the accumulator in the
        // second product
        {"REAL accumulator in the second product, difference", productsOf("SUB.F32", true), {{"y", 4}, {"a", 40}},
         specials(1e-40f, 0.5f), true},
        {"REAL accumulator in the second product, sum", productsOf("ADD.F32", true), {{"y", 4}, {"a", 40}},
         specials(-0.0f, 3e38f), true},
        // a[i] := a[i] * k +/- y * 0.999: products into an element (y is
        // not stored, so it is read once)
        {"REAL sum of products into an element", productsOf("ADD.F32", false), {{"y", 4}, {"a", 40}},
         specials(3e38f, -2.0f), true},
        {"REAL difference of products into an element", productsOf("SUB.F32", false), {{"y", 4}, {"a", 40}},
         specials(1e-40f, std::numeric_limits<float>::infinity()), true},
        // an NE limit: every element tested where it is reached, no fault
        {"REAL recurrence to an NE limit", realBody("SUB.F32", "a", "JCCI.NE.S64"), {{"y", 4}, {"a", 40}},
         specials(1e-40f, 0.5f), true},
        // the copy into b[9] (b has 9 elements) faults at its store, after
        // y of the last iteration was stored
        {"REAL recurrence whose copy faults at its store", realBody("ADD.F32", "b", "JCCI.LE.S64"),
         {{"y", 4}, {"a", 40}, {"b", 36}}, specials(1e-40f, 0.5f), true, 257, 32 + 72},
        // the temporaries the body leaves: r3 = a[9] * k, r4 = k
        {"registers left by the body", (realLoop + " ADD.X64 r3, r3, r4\n ADD.X64 r3, r3, r1\n RET r3\n.endf\n"),
         {{"y", 4}, {"a", 40}}, realSetup, true},
        // s := s + b[i] * 3 + i (wraps), the accumulator as DINT
        {"DINT sum with the index",
         (dintLoop + "top: |LDG.I32 r2, [s]\n LDX.I32 r3, [b + r1*4 - 0 ; 32]\n MULI.I32 r3, r3, 3\n ADD.I32 r2, r2, r3\n"
                     " ADD.I32 r2, r2, r1\n STG.X32 r2, [s]\n ADDI.I32 r1, r1, 1\ntest: JCCI.LT.S64 r1, 8, top\n"
                     " LDG.I32 r5, [s]\n RET r5\n.endf\n")
             ,
         {{"s", 4}, {"b", 32}}, dintSetup, true},
        // s := s + 1; t := t + b[i]: t is stored by the body, so it is read
        // at every iteration (only globals no store changes are read once)
        {"a stored global besides the accumulator",
         (dintLoop + "top: |LDG.I32 r2, [s]\n ADDI.I32 r2, r2, 1\n STG.X32 r2, [s]\n LDG.I32 r3, [t]\n"
                     " LDX.I32 r4, [b + r1*4 - 0 ; 32]\n ADD.I32 r3, r3, r4\n STG.X32 r3, [t]\n"
                     " ADDI.I32 r1, r1, 1\ntest: JCCI.LE.S64 r1, 7, top\n LDG.I32 r5, [t]\n ADD.X64 r5, r5, r2\n"
                     " RET r5\n.endf\n"),
         {{"s", 4}, {"b", 32}, {"t", 4}}, [](plctest::Loaded& l) {
             const int32_t s = 1000, t = 5;
             std::memcpy(l.host("s"), &s, 4);
             std::memcpy(l.host("t"), &t, 4);
             fillDint(l, "b", 8, -7, 123457);
         }, true},
        // s := s / 7 MOD 13 - b[i]: the quotient's modulo as one step, the
        // subtraction with the accumulator's store; from the smallest DINT
        // and from a negative value
        {"a quotient's modulo from the smallest DINT", divMod, {{"s", 4}, {"b", 32}}, divModSetup(INT32_MIN), true},
        {"a quotient's modulo from a negative value", divMod, {{"s", 4}, {"b", 32}}, divModSetup(-987654), true},
        // s := s - b[i] * 3 (a product subtracted, wrapping)
        {"DINT difference of a product",
         (dintLoop + "top: |LDG.I32 r2, [s]\n LDX.I32 r3, [b + r1*4 - 0 ; 32]\n MULI.I32 r3, r3, 3\n SUB.I32 r2, r2, r3\n"
                     " STG.X32 r2, [s]\n ADDI.I32 r1, r1, 1\ntest: JCCI.LT.S64 r1, 8, top\n ADD.X64 r2, r2, r3\n"
                     " RET r2\n.endf\n"),
         {{"s", 4}, {"b", 32}}, divModSetup(INT32_MIN + 5), true},
        // s := s * 7 - i; b[i] := s (the stored value goes on without a reload)
        {"the value the statement before stored",
         (dintLoop + "top: |LDG.I32 r2, [s]\n MULI.I32 r2, r2, 7\n SUB.I32 r2, r2, r1\n STG.X32 r2, [s]\n"
                     " STX.X32 r2, [b + r1*4 - 0 ; 32]\n ADDI.I32 r1, r1, 1\ntest: JCCI.LE.S64 r1, 7, top\n"
                     " RET r2\n.endf\n")
             ,
         {{"s", 4}, {"b", 32}}, dintSetup, true},
        // the stored (negative) DINT goes on in a register into a REAL
        // operation: the register keeps its sign extension
        {"the value stored before, as a register and in a REAL operation",
         dintLoop + "top: |LDG.I32 r2, [s]\n ADDI.I32 r2, r2, -5000\n STG.X32 r2, [s]\n MOV r5, r2\n"
                    " LDIZ r3, 0x3f800000\n ADD.F32 r4, r5, r3\n STX.X32 r4, [b + r1*4 - 0 ; 32]\n"
                    " ADDI.I32 r1, r1, 1\ntest: JCCI.LE.S64 r1, 7, top\n ADD.X64 r5, r5, r4\n RET r5\n.endf\n",
         {{"s", 4}, {"b", 32}}, dintSetup, true},
        // counting down: b[i] := b[i] * b[i] + t; t := i
        {"counting down, squares",
         (std::string(".var s DINT\n.var b ARRAY[0..7] OF DINT\n.var t DINT\n") +
          ".func f regs=8\n LDI r1, 7\n JMP test\ntop: |LDX.I32 r2, [b + r1*4 - 0 ; 32]\n MUL.I32 r2, r2, r2\n"
          " LDG.I32 r3, [t]\n ADD.I32 r2, r2, r3\n STX.X32 r2, [b + r1*4 - 0 ; 32]\n MOV r4, r1\n STG.X32 r4, [t]\n"
          " ADDI.I32 r1, r1, -1\ntest: JCCI.GE.S64 r1, 0, top\n LDG.I32 r5, [t]\n RET r5\n.endf\n")
             ,
         {{"s", 4}, {"b", 32}, {"t", 4}}, dintSetup, true},
        // the limit lies past the array: the load of b[8] faults after the
        // store of s in the same iteration
        {"an element past the extent faults at its load",
         (dintLoop + "top: |LDG.I32 r2, [s]\n ADDI.I32 r2, r2, 1\n STG.X32 r2, [s]\n"
                     " LDX.I32 r3, [b + r1*4 - 0 ; 32]\n ADDI.I32 r3, r3, 1\n STX.X32 r3, [b + r1*4 - 0 ; 32]\n"
                     " ADDI.I32 r1, r1, 1\ntest: JCCI.LE.S64 r1, 8, top\n RET r3\n.endf\n")
             ,
         {{"s", 4}, {"b", 32}}, dintSetup, true, 257, 32 + 24},
        // the store of b[8] faults after its operands were read and s stored
        {"a store past the extent faults at the store",
         (dintLoop + "top: |LDG.I32 r2, [s]\n ADD.I32 r2, r2, r1\n STG.X32 r2, [s]\n"
                     " STX.X32 r2, [b + r1*4 - 0 ; 32]\n ADDI.I32 r1, r1, 1\ntest: JCCI.LE.S64 r1, 8, top\n"
                     " RET r2\n.endf\n")
             ,
         {{"s", 4}, {"b", 32}}, dintSetup, true, 257, 32 + 20},
        // The loop's range is tested once where its bounds allow: here b[i]
        // lies inside for every i, b[i + 1] only up to i = 6, so the run
        // tests each element and the store of b[8] faults at its own
        // instruction in the last iteration, after b[7] was read and s stored
        {"a hoisted range that one element leaves in the last iteration",
         (dintLoop + "top: |LDX.I32 r2, [b + r1*4 - 0 ; 32]\n ADD.I32 r2, r2, r1\n STG.X32 r2, [s]\n"
                     " STX.X32 r2, [b + r1*4 + 4 ; 32]\n ADDI.I32 r1, r1, 1\ntest: JCCI.LE.S64 r1, 7, top\n"
                     " RET r2\n.endf\n"),
         {{"s", 4}, {"b", 32}}, dintSetup, true, 257, 32 + 32},
        // the same body with the limit one lower: every element inside, the
        // range tested once, the same memory as the loop run apart
        {"a hoisted range with every element inside",
         (dintLoop + "top: |LDX.I32 r2, [b + r1*4 - 0 ; 32]\n ADD.I32 r2, r2, r1\n STG.X32 r2, [s]\n"
                     " STX.X32 r2, [b + r1*4 + 4 ; 32]\n ADDI.I32 r1, r1, 1\ntest: JCCI.LT.S64 r1, 7, top\n"
                     " RET r2\n.endf\n"),
         {{"s", 4}, {"b", 32}}, dintSetup, true},
        // bounds that do not say the last index (a loop to an NE limit):
        // every element is tested where it is reached; i = 0, 3, 6, 9 and
        // b[9] faults at its load after three iterations' stores
        {"an NE limit: each element tested, the fault at its load",
         (dintLoop + "top: |LDG.I32 r2, [s]\n ADDI.I32 r2, r2, 7\n STG.X32 r2, [s]\n"
                     " LDX.I32 r3, [b + r1*4 - 0 ; 32]\n ADD.I32 r3, r3, r2\n STX.X32 r3, [b + r1*4 - 0 ; 32]\n"
                     " ADDI.I32 r1, r1, 3\ntest: JCCI.NE.S64 r1, 12, top\n RET r3\n.endf\n"),
         {{"s", 4}, {"b", 32}}, dintSetup, true, 257, 32 + 24},
        // the same with an NE limit the index meets: no fault
        {"an NE limit inside the extent",
         (dintLoop + "top: |LDG.I32 r2, [s]\n ADDI.I32 r2, r2, 7\n STG.X32 r2, [s]\n"
                     " LDX.I32 r3, [b + r1*4 - 0 ; 32]\n ADD.I32 r3, r3, r2\n STX.X32 r3, [b + r1*4 - 0 ; 32]\n"
                     " ADDI.I32 r1, r1, 2\ntest: JCCI.NE.S64 r1, 8, top\n RET r3\n.endf\n"),
         {{"s", 4}, {"b", 32}}, dintSetup, true},
        // counting down to an LT limit: the condition fails at once, the
        // body runs once, from i = 9, whose element lies outside: its load
        // faults (the bounds give no range, so it is tested there)
        {"a loop whose condition ends it after one iteration, outside",
         (std::string(".var s DINT\n.var b ARRAY[0..7] OF DINT\n.var t DINT\n") +
          ".func f regs=8\n LDI r1, 9\n JMP top\ntop: |LDG.I32 r2, [s]\n ADDI.I32 r2, r2, 1\n STG.X32 r2, [s]\n"
          " LDX.I32 r3, [b + r1*4 - 0 ; 32]\n STX.X32 r3, [b + r1*4 - 4 ; 32]\n ADDI.I32 r1, r1, -1\n"
          "test: JCCI.LT.S64 r1, 3, top\n RET r3\n.endf\n"),
         {{"s", 4}, {"b", 32}}, dintSetup, true, 257, 32 + 24},
        // b[i] is read, then written, then what was read is stored:
        // it has to be the value from before, so this is no group
        {"a load before a store that may change it",
         (dintLoop + "top: |LDX.I32 r2, [b + r1*4 - 0 ; 32]\n LDI r3, 99\n STX.X32 r3, [b + r1*4 - 0 ; 32]\n"
                     " STG.X32 r2, [s]\n ADDI.I32 r1, r1, 1\ntest: JCCI.LE.S64 r1, 4, top\n LDG.I32 r5, [s]\n RET r5\n"
                     ".endf\n")
             ,
         {{"s", 4}, {"b", 32}}, dintSetup, false},
        // a forward branch to the loop step (an IF without ELSE): a test
        // over the statements it jumps over
        {"a body with an IF to the loop step",
         (dintLoop + "top: |LDG.I32 r2, [s]\n JCCI.GT.S64 r2, 5000, skip\n ADDI.I32 r2, r2, 1000\n STG.X32 r2, [s]\n"
                     "skip: ADDI.I32 r1, r1, 1\ntest: JCCI.LT.S64 r1, 8, top\n LDG.I32 r5, [s]\n RET r5\n.endf\n")
             ,
         {{"s", 4}}, dintSetup, true},
        // acc := acc + i * 3 - acc / 7 MOD 13; IF acc > 985 THEN acc := 0:
        // a tree too large for one statement, divisions by constants, the
        // test of the stored global; the IF runs in the first iteration
        // only, so r4 is left by the statement before the test; r2 keeps
        // the global as the last iteration loaded it, before its stores
        {"the integer loop of the benchmark",
         (dintLoop + "top: |LDG.I32 r2, [s]\n MULI.I32 r4, r1, 3\n ADD.I32 r4, r2, r4\n LDI r5, 7\n"
                     " DIV.I32 r6, r2, r5\n LDI r5, 13\n MOD.I32 r6, r6, r5\n SUB.I32 r4, r4, r6\n"
                     " STG.X32 r4, [s]\n JCCG.LE.I32 [s], 985, next\n LDI r4, 0\n STG.X32 r4, [s]\n"
                     "next: ADDI.I32 r1, r1, 1\ntest: JCCI.LE.S64 r1, 7, top\n ADD.X64 r4, r4, r6\n"
                     " MULI.I32 r5, r5, 1000\n ADD.X64 r4, r4, r5\n MULI.I32 r2, r2, 100000\n ADD.X64 r4, r4, r2\n"
                     " RET r4\n.endf\n"),
         {{"s", 4}}, dintSetup, true},
        // registers an IF defines: r4 only there (left from the iterations
        // it ran), r6 before it and there (left by whichever ran last)
        {"registers left by an IF",
         (dintLoop + "top: |LDG.I32 r2, [s]\n ADDI.I32 r2, r2, 7\n STG.X32 r2, [s]\n MOV r6, r2\n"
                     " JCCI.GT.S64 r1, 2, next\n LDI r4, 99\n LDI r6, 5\n STG.X32 r6, [t]\n"
                     "next: ADDI.I32 r1, r1, 1\ntest: JCCI.LE.S64 r1, 7, top\n MULI.I32 r4, r4, 100000\n"
                     " ADD.X64 r4, r4, r6\n RET r4\n.endf\n"),
         {{"s", 4}, {"t", 4}}, dintSetup, true},
        // the same with the IF in the last iteration: r6 from the IF
        {"registers left by an IF that ran last",
         (dintLoop + "top: |LDG.I32 r2, [s]\n ADDI.I32 r2, r2, 7\n STG.X32 r2, [s]\n MOV r6, r2\n"
                     " JCCI.LT.S64 r1, 6, next\n LDI r4, 99\n LDI r6, 5\n STG.X32 r6, [t]\n"
                     "next: ADDI.I32 r1, r1, 1\ntest: JCCI.LE.S64 r1, 7, top\n MULI.I32 r4, r4, 100000\n"
                     " ADD.X64 r4, r4, r6\n RET r4\n.endf\n"),
         {{"s", 4}, {"t", 4}}, dintSetup, true},
        // an element store inside an IF that leaves its extent when the IF
        // runs (i >= 6: b[i + 2]): the fault at the store, after the
        // iterations before stored theirs
        {"a fault inside an IF",
         (dintLoop + "top: |LDX.I32 r2, [b + r1*4 - 0 ; 32]\n JCCI.LT.S64 r1, 6, next\n"
                     " STX.X32 r2, [b + r1*4 + 8 ; 32]\nnext: ADDI.I32 r1, r1, 1\ntest: JCCI.LE.S64 r1, 7, top\n"
                     " RET r2\n.endf\n"),
         {{"b", 32}}, dintSetup, true, 257, 32 + 32},
        // a register the IF changes, read after it: either value: no group
        {"a register an IF changes, read after it",
         (dintLoop + "top: |LDG.I32 r2, [s]\n JCCI.GT.S64 r1, 2, next\n ADDI.I32 r2, r2, 5\n"
                     "next: STG.X32 r2, [s]\n ADDI.I32 r1, r1, 1\ntest: JCCI.LE.S64 r1, 7, top\n"
                     " LDG.I32 r5, [s]\n RET r5\n.endf\n"),
         {{"s", 4}}, dintSetup, false},
        // a branch out of the loop: no group
        {"a branch out of the body",
         (dintLoop + "top: |LDG.I32 r2, [s]\n ADDI.I32 r2, r2, 1\n STG.X32 r2, [s]\n JCCI.GT.S64 r2, 1004, out\n"
                     " ADDI.I32 r1, r1, 1\ntest: JCCI.LE.S64 r1, 7, top\nout: LDG.I32 r5, [s]\n RET r5\n.endf\n"),
         {{"s", 4}}, dintSetup, false},
        // a division by a constant 0: no group, the same fault at the DIV
        {"a division by the constant 0",
         (dintLoop + "top: |LDG.I32 r2, [s]\n LDI r3, 0\n DIV.I32 r2, r2, r3\n STG.X32 r2, [s]\n"
                     " ADDI.I32 r1, r1, 1\ntest: JCCI.LE.S64 r1, 7, top\n RET r2\n.endf\n"),
         {{"s", 4}}, dintSetup, false, 258, 32 + 16},
        // a value from before the loop: no group
        {"a register from before the loop",
         (std::string(".var s DINT\n.var b ARRAY[0..7] OF DINT\n.var t DINT\n") +
          ".func f regs=8\n LDI r6, 11\n LDI r1, 0\n JMP test\ntop: |LDG.I32 r2, [s]\n ADD.I32 r2, r2, r6\n"
          " STG.X32 r2, [s]\n ADDI.I32 r1, r1, 1\ntest: JCCI.LT.S64 r1, 8, top\n LDG.I32 r5, [s]\n RET r5\n.endf\n")
             ,
         {{"s", 4}}, dintSetup, false},
    };
    for (const LoopCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Snapshot fused = runLoopCase(c, true);
        const Snapshot apart = runLoopCase(c, false);
        EXPECT_EQ(fused.grouped, c.grouped);
        EXPECT_FALSE(apart.grouped);
        EXPECT_EQ(fused.r.status, apart.r.status);
        EXPECT_EQ(fused.bytes, apart.bytes) << "memory after the loop";
        if (c.fault) {
            EXPECT_EQ(fused.r.status, CallResult::Fault);
            EXPECT_EQ(fused.r.code, c.fault);
            EXPECT_EQ(apart.r.code, c.fault);
            EXPECT_EQ(fused.r.pc, c.faultAt);
            EXPECT_EQ(apart.r.pc, c.faultAt + 4);
        } else {
            ASSERT_EQ(fused.r.status, CallResult::Ok) << fused.r.code;
            EXPECT_EQ(fused.r.rv, apart.r.rv);
        }
    }
}

// A thread keeps a loop's laid-out steps from one run to the next while the
// loop variable starts at the same value: runs from the same start, from a
// start whose first element lies outside (the fault at that load), and from
// the first start again give what the loop run apart gives each time.
TEST(Fusion, LoopGroupRunsAgainFromItsStart)
{
    const std::string text = std::string(".var s DINT\n.var t DINT\n.var b ARRAY[0..7] OF DINT\n") +
                             ".func f regs=8\n LDG.I32 r1, [t]\n JMP test\ntop: |LDG.I32 r2, [s]\n"
                             " LDX.I32 r3, [b + r1*4 - 0 ; 32]\n ADD.I32 r2, r2, r3\n STG.X32 r2, [s]\n"
                             " ADDI.I32 r1, r1, 1\ntest: JCCI.LE.S64 r1, 7, top\n RET r2\n.endf\n";
    auto fused = load(variant(text, true));
    auto apart = load(variant(text, false));
    ASSERT_TRUE(fused->error.empty() && apart->error.empty()) << fused->error << apart->error;
    ASSERT_EQ(fused->vm->activeImage()->exec[fused->fn("f") - fused->vm->activeImageBase() + 32],
              plc::vm::fused::Loop);
    for (auto* l : {fused.get(), apart.get()})
        fillDint(*l, "b", 8, 5, 1000);
    const int32_t starts[] = {0, 0, 3, -1, 0, -1};
    for (int32_t t : starts) {
        SCOPED_TRACE(t);
        CallResult r[2];
        int k = 0;
        for (auto* l : {fused.get(), apart.get()}) {
            std::memcpy(l->host("t"), &t, 4);
            r[k] = l->call("f");
            if (r[k].status == CallResult::Fault)
                r[k].pc -= l->fn("f") + (k ? 4 : 0);
            ++k;
        }
        EXPECT_EQ(r[0].status, r[1].status);
        EXPECT_EQ(r[0].rv, r[1].rv);
        EXPECT_EQ(r[0].code, r[1].code);
        EXPECT_EQ(r[0].pc, r[1].pc);
        EXPECT_EQ(std::memcmp(fused->host("s"), apart->host("s"), 4), 0);
        if (t < 0) {
            EXPECT_EQ(r[0].code, 257u);
            EXPECT_EQ(r[0].pc, 16u + 8 + 8 + 8) << "at the element's load";
        }
    }
}

// A grouped loop stays a poll point: abort ends it at its backward branch,
// a suspension holds it there with its memory as far as it got, and it goes
// on to the same end after the resumption.
TEST(Fusion, LoopGroupStopsAndWaitsAtItsBackwardBranch)
{
    const std::string text = std::string(".var s DINT\n.var n DINT\n") + kLoopHead +
                             "top: LDG.I32 r2, [s]\n ADDI.I32 r2, r2, 3\n STG.X32 r2, [s]\n ADDI.I32 r1, r1, 1\n"
                             "test: JCCI.LT.S64 r1, 2000000000, top\n RET r1\n.endf\n";
    for (bool abort : {true, false}) {
        SCOPED_TRACE(abort ? "abort" : "suspend");
        auto l = load(text);
        ASSERT_TRUE(l->error.empty()) << l->error;
        const uint32_t top = l->fn("f") - l->vm->activeImageBase() + 32;
        ASSERT_EQ(l->vm->activeImage()->exec[top], plc::vm::fused::Loop);
        plc::vm::VmContext& ctx = l->vm->context(0);
        CallResult r;
        std::thread runner([&] { r = l->call("f"); });
        auto s = [&] {
            int32_t v;
            std::memcpy(&v, l->host("s"), 4);
            return v;
        };
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (s() < 3000 && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        if (s() < 3000) {
            ctx.requestAbort();
            runner.join();
            FAIL() << "the loop did not run: status " << int(r.status) << " code " << r.code;
        }
        if (abort) {
            ctx.requestAbort();
            runner.join();
            EXPECT_EQ(r.status, CallResult::Aborted);
            EXPECT_EQ(s() % 3, 0);
            ctx.clearAbort();
        } else {
            ctx.requestSuspend();
            ASSERT_TRUE(ctx.waitSuspended(3000));
            const int32_t held = s();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            EXPECT_EQ(s(), held) << "nothing runs while suspended";
            EXPECT_EQ(held % 3, 0) << "every iteration's store is in memory";
            ctx.requestAbort();
            ctx.resume();
            runner.join();
            EXPECT_EQ(r.status, CallResult::Aborted);
            ctx.clearAbort();
        }
    }
}
