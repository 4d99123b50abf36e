// Fused instruction pairs: every pair gives what its two instructions give
// one after the other. Each case runs twice, as written (the pair fused) and
// with a NOP between the two instructions (nothing fused), and both runs
// must give the expected result, fault and fault address.
#include "Harness.h"

#include "Fusion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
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
        // a branch to the second instruction of a pair runs it alone
        {"branch into a pair", "LDI r3, 4\nJMP mid\nLDI r3, 7\n|mid: DIV.I32 r4, r1, r3\nRET r4", 100, 0, 25, 0},
        {"branch into a store and reload", "STG.X32 r1, [g]\nJMP mid\nSTG.X32 r2, [g]\n|mid: LDG.I32 r3, [g]\nRET r3",
         11, 22, 11, 0},
    };
    for (const Case& c : t)
        runCase(c);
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
