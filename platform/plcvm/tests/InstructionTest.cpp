// Instruction semantics, one table per group: r1 and r2 hold the operands,
// the function returns its result register.
#include "Harness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

using namespace plctest;
using plc::vm::CallResult;

namespace {

struct Case {
    const char* name;
    const char* body;
    uint64_t a, b;
    uint64_t expect;
    uint32_t fault; // 0: expect a normal return
};

constexpr uint64_t M1 = ~uint64_t(0);
constexpr uint64_t INT32MIN = uint64_t(int64_t(INT32_MIN));
constexpr uint64_t INT64MIN = uint64_t(std::numeric_limits<int64_t>::min());

void runTable(const Case* cases, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        const Case& c = cases[i];
        std::string err;
        CallResult r = runBinary(c.body, c.a, c.b, &err);
        ASSERT_TRUE(err.empty()) << c.name << ": " << err;
        if (c.fault) {
            EXPECT_EQ(r.status, CallResult::Fault) << c.name;
            EXPECT_EQ(r.code, c.fault) << c.name;
        } else {
            ASSERT_EQ(r.status, CallResult::Ok) << c.name << " fault " << r.code;
            EXPECT_EQ(r.rv, c.expect) << c.name << std::hex << " got 0x" << r.rv << " want 0x" << c.expect;
        }
    }
}

#define RUN(table) runTable(table, sizeof(table) / sizeof(table[0]))

} // namespace

TEST(Instructions, IntegerArithmetic)
{
    static const Case t[] = {
        {"ADD.I32 wraps to the sign", "ADD.I32 r3, r1, r2\nRET r3", 0x7FFFFFFF, 1, INT32MIN, 0},
        {"ADD.U32 wraps to zero-extended", "ADD.U32 r3, r1, r2\nRET r3", 0xFFFFFFFF, 2, 1, 0},
        {"ADD.X64", "ADD.X64 r3, r1, r2\nRET r3", M1, 2, 1, 0},
        {"SUB.I32 negative", "SUB.I32 r3, r1, r2\nRET r3", 1, 3, uint64_t(-2), 0},
        {"SUB.U32 zero-extends", "SUB.U32 r3, r1, r2\nRET r3", 1, 3, 0xFFFFFFFE, 0},
        {"MUL.I32 wraps", "MUL.I32 r3, r1, r2\nRET r3", 0x10000, 0x10000, 0, 0},
        {"MUL.I32 sign", "MUL.I32 r3, r1, r2\nRET r3", uint64_t(-3), 7, uint64_t(-21), 0},
        {"MUL.X64", "MUL.X64 r3, r1, r2\nRET r3", 1ull << 40, 3, 3ull << 40, 0},
        {"DIV.I32 truncates", "DIV.I32 r3, r1, r2\nRET r3", uint64_t(-7), 2, uint64_t(-3), 0},
        {"DIV.I32 INT_MIN / -1 wraps", "DIV.I32 r3, r1, r2\nRET r3", INT32MIN, M1, INT32MIN, 0},
        {"DIV.I32 by 0 faults", "DIV.I32 r3, r1, r2\nRET r3", 5, 0, 0, 258},
        {"DIV.U32", "DIV.U32 r3, r1, r2\nRET r3", 0xFFFFFFFE, 2, 0x7FFFFFFF, 0},
        {"DIV.U32 by 0 faults", "DIV.U32 r3, r1, r2\nRET r3", 5, 0, 0, 258},
        {"DIV.I64 MIN / -1 wraps", "DIV.I64 r3, r1, r2\nRET r3", INT64MIN, M1, INT64MIN, 0},
        {"DIV.U64 by 0 faults", "DIV.U64 r3, r1, r2\nRET r3", 5, 0, 0, 258},
        {"MOD.I32 sign of the dividend", "MOD.I32 r3, r1, r2\nRET r3", uint64_t(-7), 3, uint64_t(-1), 0},
        {"MOD.I32 by 0 is 0", "MOD.I32 r3, r1, r2\nRET r3", 7, 0, 0, 0},
        {"MOD.I32 INT_MIN % -1", "MOD.I32 r3, r1, r2\nRET r3", INT32MIN, M1, 0, 0},
        {"MOD.U32 by 0 is 0", "MOD.U32 r3, r1, r2\nRET r3", 7, 0, 0, 0},
        {"MOD.I64 MIN % -1", "MOD.I64 r3, r1, r2\nRET r3", INT64MIN, M1, 0, 0},
        {"MOD.U64", "MOD.U64 r3, r1, r2\nRET r3", 17, 5, 2, 0},
        {"NEG.I32 of INT_MIN", "NEG.I32 r3, r1\nRET r3", INT32MIN, 0, INT32MIN, 0},
        {"NEG.X64", "NEG.X64 r3, r1\nRET r3", 5, 0, uint64_t(-5), 0},
        {"ADDI.I32 negative immediate", "ADDI.I32 r3, r1, -3\nRET r3", 1, 0, uint64_t(-2), 0},
        {"ADDI.U32 wraps", "ADDI.U32 r3, r1, -1\nRET r3", 0, 0, 0xFFFFFFFF, 0},
        {"ADDI.X64", "ADDI.X64 r3, r1, -1\nRET r3", 0, 0, M1, 0},
        {"MULI.I32", "MULI.I32 r3, r1, -4\nRET r3", 3, 0, uint64_t(-12), 0},
        {"MULI.X64", "MULI.X64 r3, r1, 1000\nRET r3", 1ull << 33, 0, 1000ull << 33, 0},
    };
    RUN(t);
}

TEST(Instructions, LogicShiftsAndCanonicalForms)
{
    static const Case t[] = {
        {"AND", "AND r3, r1, r2\nRET r3", 0xF0F0, 0x0FF0, 0x00F0, 0},
        {"OR", "OR r3, r1, r2\nRET r3", 0xF000, 0x000F, 0xF00F, 0},
        {"XOR", "XOR r3, r1, r2\nRET r3", 0xFF, 0x0F, 0xF0, 0},
        {"XORI 1 is logic not", "XORI r3, r1, 1\nRET r3", 1, 0, 0, 0},
        {"ANDI sign-extends", "ANDI r3, r1, -2\nRET r3", M1, 0, M1 - 1, 0},
        {"ORI", "ORI r3, r1, 0x10\nRET r3", 1, 0, 0x11, 0},
        {"NOT", "NOT r3, r1\nRET r3", 0, 0, M1, 0},
        {"SHL.W8 of 0x81 by 1", "SHL.W8 r3, r1, r2\nRET r3", 0x81, 1, 0x02, 0},
        {"SHL.W8 by 8 gives 0", "SHL.W8 r3, r1, r2\nRET r3", 0x81, 8, 0, 0},
        {"SHL.W16 by a negative count gives 0", "SHL.W16 r3, r1, r2\nRET r3", 1, M1, 0, 0},
        {"SHL.W32", "SHL.W32 r3, r1, r2\nRET r3", 0x80000001, 1, 2, 0},
        {"SHL.W64 by 63", "SHL.W64 r3, r1, r2\nRET r3", 1, 63, 1ull << 63, 0},
        {"SHL.W64 by 64 gives 0", "SHL.W64 r3, r1, r2\nRET r3", 1, 64, 0, 0},
        {"SHR.W8 uses the low 8 bits", "SHR.W8 r3, r1, r2\nRET r3", 0xFF80, 7, 1, 0},
        {"SHR.W32 is logical", "SHR.W32 r3, r1, r2\nRET r3", INT32MIN, 31, 1, 0},
        {"ROL.W8", "ROL.W8 r3, r1, r2\nRET r3", 0x81, 1, 0x03, 0},
        {"ROL.W8 negative rotates right", "ROL.W8 r3, r1, r2\nRET r3", 0x81, M1, 0xC0, 0},
        {"ROL.W16 by 17", "ROL.W16 r3, r1, r2\nRET r3", 0x8001, 17, 0x0003, 0},
        {"ROR.W32", "ROR.W32 r3, r1, r2\nRET r3", 1, 1, 0x80000000, 0},
        {"ROR.W64", "ROR.W64 r3, r1, r2\nRET r3", 1, 4, 1ull << 60, 0},
        {"SEXT8", "SEXT8 r3, r1\nRET r3", 0x80, 0, uint64_t(-128), 0},
        {"SEXT16", "SEXT16 r3, r1\nRET r3", 0x18000, 0, uint64_t(-32768), 0},
        {"SEXT32", "SEXT32 r3, r1\nRET r3", 0x180000000ull, 0, INT32MIN, 0},
        {"ZEXT8", "ZEXT8 r3, r1\nRET r3", M1, 0, 0xFF, 0},
        {"ZEXT16", "ZEXT16 r3, r1\nRET r3", M1, 0, 0xFFFF, 0},
        {"ZEXT32", "ZEXT32 r3, r1\nRET r3", M1, 0, 0xFFFFFFFF, 0},
        {"NZ", "NZ r3, r1\nRET r3", 1ull << 40, 0, 1, 0},
        {"NZ of 0", "NZ r3, r1\nRET r3", 0, 0, 0, 0},
        {"MOV", "MOV r3, r2\nRET r3", 0, 77, 77, 0},
        {"LDI sign-extends", "LDI r3, -1\nRET r3", 0, 0, M1, 0},
        {"LDIZ zero-extends", "LDIZ r3, 0xFFFFFFFF\nRET r3", 0, 0, 0xFFFFFFFF, 0},
        {"LDI64", "LDI64 r3, 0x123456789\nRET r3", 0, 0, 0x123456789ull, 0},
        {"SEL true", "LDI r4, 9\nSEL r3, r1, r2, r4\nRET r3", 1, 5, 5, 0},
        {"SEL false", "LDI r4, 9\nSEL r3, r1, r2, r4\nRET r3", 0, 5, 9, 0},
    };
    RUN(t);
}

TEST(Instructions, ConversionsAndFloatingPoint)
{
    const uint64_t nanF = f32bits(std::numeric_limits<float>::quiet_NaN());
    const Case t[] = {
        {"F32I of 2.5", "F32I r3, r1\nRET r3", f32bits(2.5f), 0, 3, 0},
        {"F32I of -2.5", "F32I r3, r1\nRET r3", f32bits(-2.5f), 0, uint64_t(-3), 0},
        {"F32I of 0.49999997", "F32I r3, r1\nRET r3", f32bits(0.49999997f), 0, 1, 0},
        {"F32I of NaN", "F32I r3, r1\nRET r3", nanF, 0, 0, 0},
        {"F32I saturates", "F32I r3, r1\nRET r3", f32bits(1e30f), 0, uint64_t(INT64_MAX), 0},
        {"F32I saturates low", "F32I r3, r1\nRET r3", f32bits(-1e30f), 0, INT64MIN, 0},
        {"F64I of -0.5", "F64I r3, r1\nRET r3", f64bits(-0.5), 0, M1, 0},
        {"F64I of 1e300 saturates", "F64I r3, r1\nRET r3", f64bits(1e300), 0, uint64_t(INT64_MAX), 0},
        {"F32U of -3 is 0", "F32U r3, r1\nRET r3", f32bits(-3.0f), 0, 0, 0},
        {"F64U of 1e20 saturates", "F64U r3, r1\nRET r3", f64bits(1e20), 0, M1, 0},
        {"F64U of 2.5", "F64U r3, r1\nRET r3", f64bits(2.5), 0, 3, 0},
        {"I2F32", "I2F32 r3, r1\nRET r3", uint64_t(-2), 0, f32bits(-2.0f), 0},
        {"I2F64", "I2F64 r3, r1\nRET r3", uint64_t(-2), 0, f64bits(-2.0), 0},
        {"U2F64 of 2^63", "U2F64 r3, r1\nRET r3", 1ull << 63, 0, f64bits(9223372036854775808.0), 0},
        {"F32F64", "F32F64 r3, r1\nRET r3", f32bits(0.1f), 0, f64bits(double(0.1f)), 0},
        {"F64F32", "F64F32 r3, r1\nRET r3", f64bits(0.1), 0, f32bits(0.1f), 0},
        {"ADD.F32 single precision", "ADD.F32 r3, r1, r2\nRET r3", f32bits(16777216.0f), f32bits(1.0f),
         f32bits(16777216.0f), 0},
        {"DIV.F32 by 0 is infinity", "DIV.F32 r3, r1, r2\nRET r3", f32bits(1.0f), f32bits(0.0f),
         f32bits(std::numeric_limits<float>::infinity()), 0},
        {"MUL.F64", "MUL.F64 r3, r1, r2\nRET r3", f64bits(1.5), f64bits(-2.0), f64bits(-3.0), 0},
        {"SUB.F64", "SUB.F64 r3, r1, r2\nRET r3", f64bits(1.5), f64bits(0.5), f64bits(1.0), 0},
        {"NEG.F32", "NEG.F32 r3, r1\nRET r3", f32bits(1.0f), 0, f32bits(-1.0f), 0},
        {"NEG.F64", "NEG.F64 r3, r1\nRET r3", f64bits(1.0), 0, f64bits(-1.0), 0},
        {"DIV.F64", "DIV.F64 r3, r1, r2\nRET r3", f64bits(1.0), f64bits(4.0), f64bits(0.25), 0},
    };
    RUN(t);
}

TEST(Instructions, ComparisonsAndBranches)
{
    const uint64_t nanF = f32bits(std::numeric_limits<float>::quiet_NaN());
    const uint64_t nanD = f64bits(std::numeric_limits<double>::quiet_NaN());
    const Case t[] = {
        {"CMP.LT.S64 signed", "CMP.LT.S64 r3, r1, r2\nRET r3", M1, 0, 1, 0},
        {"CMP.LT.U64 unsigned", "CMP.LT.U64 r3, r1, r2\nRET r3", M1, 0, 0, 0},
        {"CMP.GE.S64", "CMP.GE.S64 r3, r1, r2\nRET r3", 5, 5, 1, 0},
        {"CMP.NE.U64", "CMP.NE.U64 r3, r1, r2\nRET r3", 5, 5, 0, 0},
        {"CMP.EQ.F32 NaN", "CMP.EQ.F32 r3, r1, r2\nRET r3", nanF, nanF, 0, 0},
        {"CMP.NE.F32 NaN", "CMP.NE.F32 r3, r1, r2\nRET r3", nanF, nanF, 1, 0},
        {"CMP.LE.F64 NaN", "CMP.LE.F64 r3, r1, r2\nRET r3", nanD, f64bits(1.0), 0, 0},
        {"CMP.GT.F64", "CMP.GT.F64 r3, r1, r2\nRET r3", f64bits(2.0), f64bits(1.0), 1, 0},
        {"CMP.LT.F32 -0 vs 0", "CMP.LT.F32 r3, r1, r2\nRET r3", f32bits(-0.0f), f32bits(0.0f), 0, 0},
        {"CMPI.LE.S64", "CMPI.LE.S64 r3, r1, -1\nRET r3", uint64_t(-2), 0, 1, 0},
        {"JCC taken", "JCC.GT.S64 r1, r2, yes\nLDI r3, 0\nRET r3\nyes: LDI r3, 1\nRET r3", 3, 2, 1, 0},
        {"JCC not taken", "JCC.GT.S64 r1, r2, yes\nLDI r3, 0\nRET r3\nyes: LDI r3, 1\nRET r3", 2, 3, 0, 0},
        {"JCCI signed immediate", "JCCI.LT.S64 r1, -5, yes\nLDI r3, 0\nRET r3\nyes: LDI r3, 1\nRET r3",
         uint64_t(-6), 0, 1, 0},
        {"JZ", "JZ r1, yes\nLDI r3, 0\nRET r3\nyes: LDI r3, 1\nRET r3", 0, 0, 1, 0},
        {"JNZ", "JNZ r1, yes\nLDI r3, 0\nRET r3\nyes: LDI r3, 1\nRET r3", 0, 0, 0, 0},
        {"backward loop sums 1..10",
         "LDI r3, 0\nLDI r4, 1\ntop: ADD.X64 r3, r3, r4\nADDI.X64 r4, r4, 1\nJCCI.LE.S64 r4, 10, top\nRET r3", 0, 0,
         55, 0},
        {"TRAP n faults n", "TRAP 1234\nRET0", 0, 0, 0, 1234},
    };
    RUN(t);
}

TEST(Instructions, MemoryModesAndBlocks)
{
    const std::string decl = ".var d DINT\n.var w INT\n.var arr ARRAY[1..4] OF DINT\n.var s STRING(8)\n"
                             ".lit txt \"hello\"\n";
    auto l = load(decl + R"(
.func g regs=8 args=8
    LDL.U32 r1, [fp+0]        ; index
    LDL.U32 r2, [fp+4]        ; value
    STX.X32 r2, [arr + r1*4 - 4 ; 16]
    LDX.I32 r3, [arr + r1*4 - 4 ; 16]
    RET r3
.endf
.func unchecked regs=8 args=4
    LDL.I32 r1, [fp+0]
    LDX.I32 r3, [arr + r1*4 - 4]
    RET r3
.endf
.func viaReg regs=8
    LDA r1, w
    LDI r2, -2
    STR.X16 r2, [r1+0]
    LDR.I16 r3, [r1+0]
    LDR.U16 r4, [r1+0]
    ADD.X64 r3, r3, r4        ; -2 + 65534
    STG.X32 r3, [d]
    LDG.U8 r5, [d+1]
    RET r5
.endf
.func nullRead regs=4
    LDI r1, 0
    LDR.U8 r2, [r1+0]
    RET r2
.endf
.func codeWrite regs=4 args=4
    LDL.U32 r1, [fp+0]
    STR.X32 r1, [r1+0]
    RET0
.endf
.func wild regs=4
    LDIZ r1, 0x00500000
    LDR.U32 r2, [r1+0]
    RET r2
.endf
.func strcopy regs=8
    LDA r1, s
    LDA r2, txt
    LDI r3, 3
    SCPY r1, r2, r3
    LDA r1, s
    LDA r4, txt
    LDI r3, 0
    ADDI.U32 r4, r4, 1
    LDI r5, 0x41
    LDI r6, 2
    BLKSET r4, r5, r6           ; the literal becomes "hAAlo"
    LDA r4, txt
    LDI r6, 6
    LDA r7, arr
    BLKCPY r7, r4, r6
    LDG.U8 r2, [arr+2]
    LDG.U8 r3, [s+3]
    SHL.W64 r3, r3, r6          ; 0 << 6
    ADD.X64 r2, r2, r3
    RET r2
.endf
.func blkFault regs=4
    LDA r1, arr
    LDI r2, 0
    LDIZ r3, 0x10000000
    BLKSET r1, r2, r3
    RET0
.endf
)");
    ASSERT_TRUE(l->error.empty()) << l->error;
    auto r = l->call("g", {2, 77});
    ASSERT_TRUE(r.ok()) << r.code;
    EXPECT_EQ(r.rv, 77u);
    EXPECT_EQ(plc::isa::getU32(l->host("arr") + 4), 77u);
    r = l->call("g", {5, 1});
    EXPECT_EQ(r.status, CallResult::Fault);
    EXPECT_EQ(r.code, 257u) << "index above the extent";
    r = l->call("g", {0, 1});
    EXPECT_EQ(r.code, 257u) << "index below the extent";
    r = l->call("unchecked", {1});
    EXPECT_TRUE(r.ok()) << "without an extent only the region is checked";
    r = l->call("unchecked", {uint32_t(-0x100000)});
    EXPECT_EQ(r.code, 81u);

    r = l->call("viaReg");
    ASSERT_TRUE(r.ok()) << r.code;
    EXPECT_EQ(r.rv, uint64_t((65532 >> 8) & 0xFF));
    EXPECT_EQ(l->call("nullRead").code, 81u);
    EXPECT_EQ(l->call("wild").code, 81u);
    EXPECT_EQ(l->call("codeWrite", {l->fn("g")}).code, 81u) << "code areas are read-only for programs";

    r = l->call("strcopy");
    ASSERT_TRUE(r.ok()) << r.code;
    EXPECT_STREQ(reinterpret_cast<const char*>(l->host("s")), "hel") << "SCPY copies at most n and adds a NUL";
    EXPECT_EQ(r.rv, uint64_t('A'));
    EXPECT_EQ(l->call("blkFault").code, 81u);
}

TEST(Instructions, BitAddresses)
{
    auto l = load(R"(
.var flags BYTE
.var more BYTE
.var bits ARRAY[0..15] OF BIT
.func bitaddr regs=8
    LDA r1, flags
    LDI r2, 13
    BITA r3, r1, r2          ; byte + 1, bit 5
    LDI r4, 1
    STR.B1 r4, [r3+0]
    ADDI.U32 r5, r3, 0       ; AddrAdd keeps the bit
    LDR.B1 r6, [r5+0]
    RET r3
.endf
.func readMore regs=4
    LDG.U8 r1, [more]
    RET r1
.endf
.func byteOfTagged regs=4
    LDA r1, flags.3
    LDR.U8 r2, [r1+0]
    RET r2
.endf
.func gbits regs=4
    LDI r1, 1
    STG.B1 r1, [flags.7]
    STG.B1 r1, [flags.1]
    LDI r1, 0
    STG.B1 r1, [flags.1]
    LDG.B1 r2, [flags.7]
    LDG.U8 r3, [flags]
    SHL.W64 r2, r2, r3       ; 1 << 0x80 -> 0 when the byte is 0x80
    ADD.X64 r2, r2, r3
    RET r2
.endf
.func xbits regs=4 args=4
    LDL.U32 r1, [fp+0]
    LDI r2, 1
    STX.B1 r2, [bits + r1*0 - 0 ; 16]
    LDX.B1 r3, [bits + r1*0 - 0 ; 16]
    RET r3
.endf
.func xbitread regs=4 args=4
    LDL.U32 r1, [fp+0]
    LDX.B1 r3, [bits + r1*0 - 0 ; 16]
    RET r3
.endf
.func strbit regs=6 args=8
    LDL.U32 r1, [fp+0]       ; the address
    LDL.U32 r2, [fp+4]       ; the value
    STR.BIT r2, [r1+0]
    RET0
.endf
)");
    ASSERT_TRUE(l->error.empty()) << l->error;
    auto r = l->call("bitaddr");
    ASSERT_TRUE(r.ok()) << r.code;
    EXPECT_EQ(r.rv, uint64_t((l->data("flags") + 1) | (5u << 29)));
    EXPECT_EQ(l->call("readMore").rv, uint64_t(0x20));
    EXPECT_EQ(l->call("byteOfTagged").code, 81u) << "a byte access with a tagged address";
    r = l->call("gbits");
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.rv, 0x80u);
    r = l->call("xbits", {11});
    ASSERT_TRUE(r.ok()) << r.code;
    EXPECT_EQ(r.rv, 1u);
    EXPECT_EQ(l->host("bits")[1], 0x08) << "bit 11 is bit 3 of the second byte";
    EXPECT_EQ(l->call("xbits", {16}).code, 257u);
    EXPECT_EQ(plc::isa::bitAddr(0x100 | (7u << 29), 1), 0x101u);

    // Bit indexing names a bit also at a multiple of 8: bit 8 is bit 0 of the
    // second byte, not that byte as a whole.
    l->host("bits")[1] = 0x08;
    r = l->call("xbits", {8});
    ASSERT_TRUE(r.ok()) << r.code;
    EXPECT_EQ(l->host("bits")[1], 0x09) << "the store left bit 3 alone";
    l->host("bits")[1] = 0x08;
    EXPECT_EQ(l->call("xbitread", {8}).rv, 0u) << "bit 8 is clear though bit 11 is set";
    EXPECT_EQ(l->call("xbitread", {11}).rv, 1u);

    // STR.BIT changes exactly the bit the address names, bit 0 when it has
    // no tag, and leaves the rest of the byte as it is.
    struct BitCase {
        uint32_t tag;
        uint32_t value;
        uint8_t before, after;
    } bitCases[] = {
        {0, 1, 0xF0, 0xF1}, {0, 0, 0xFF, 0xFE}, {0, 5, 0x00, 0x01}, {5, 1, 0x01, 0x21},
        {5, 0, 0xFF, 0xDF}, {7, 1, 0x00, 0x80},
    };
    const uint32_t flagsAddr = l->data("flags");
    for (const BitCase& c : bitCases) {
        l->host("flags")[0] = c.before;
        r = l->call("strbit", {flagsAddr | (c.tag << 29), c.value});
        ASSERT_TRUE(r.ok()) << r.code;
        EXPECT_EQ(l->host("flags")[0], c.after) << "bit " << c.tag << " := " << c.value;
        EXPECT_EQ(l->host("more")[0], 0x20) << "the next byte stays";
    }
    // Addresses are checked as every register-based store's.
    EXPECT_EQ(l->call("strbit", {0, 1}).code, 81u) << "null";
    EXPECT_EQ(l->call("strbit", {16 | (3u << 29), 1}).code, 81u) << "null page with a tag";
    EXPECT_EQ(l->call("strbit", {l->fn("strbit"), 1}).code, 81u) << "code is read-only";
}

TEST(Instructions, CallsFramesAndInstances)
{
    auto l = load(R"(
.var inst ARRAY[0..3] OF DINT
.func add3 regs=4 args=12
    LDL.I32 r1, [fp+0]
    LDL.I32 r2, [fp+4]
    ADD.I32 r1, r1, r2
    LDL.I32 r2, [fp+8]
    ADD.I32 r1, r1, r2
    RET r1
.endf
.func caller regs=4 out=12 locals=8
    LDI r1, 10
    STL.X32 r1, [fp-12]
    STA.X32 r1, 0
    LDI r1, 20
    STA.X32 r1, 4
    LDI r1, 30
    STA.X32 r1, 8
    CALL r2, add3
    LDL.I32 r3, [fp-12]       ; the callee did not touch the caller's frame
    ADD.I32 r2, r2, r3
    RET r2
.endf
.func fb regs=4 fb=16
    LDM.I32 r1, [this+4]
    ADDI.I32 r1, r1, 1
    STM.X32 r1, [this+4]
    LEA.M r2, [this+8]
    RET r1
.endf
.func callfb regs=4 out=4
    LDA r1, inst
    STA.X32 r1, 0
    CALL r0, fb
    CALL r0, fb
    RET r0
.endf
.func recurse regs=2 out=4 locals=64
    CALL r1, recurse
    RET0
.endf
.func viaTable regs=4 out=12
    LDI r1, 1
    STA.X32 r1, 0
    STA.X32 r1, 4
    STA.X32 r1, 8
    CALLT r2, add3
    RET r2
.endf
.func viaReg regs=4 args=4 out=12
    LDL.U32 r3, [fp+0]
    LDI r1, 2
    STA.X32 r1, 0
    STA.X32 r1, 4
    STA.X32 r1, 8
    CALLR r2, r3
    RET r2
.endf
.func image regs=2
    LDIMG r1, 0
    RET r1
.endf
.func ra regs=4
    LEA.L r1, -4
    LDR.U32 r2, [r1+0]
    RET r2
.endf
.func callra regs=2
    CALL r1, ra
    RET r1
.endf
.var counter DINT
.func incs regs=2 locals=4
    LDI r1, 2147483647
    STL.X32 r1, [fp-12]
    INCL.I32 [fp-12], 1
    LDL.I32 r1, [fp-12]
    INCG.I32 [counter], -3
    RET r1
.endf
)");
    ASSERT_TRUE(l->error.empty()) << l->error;
    auto r = l->call("caller");
    ASSERT_TRUE(r.ok()) << r.code;
    EXPECT_EQ(r.rv, 70u);
    r = l->call("callfb");
    ASSERT_TRUE(r.ok()) << r.code;
    EXPECT_EQ(plc::isa::getU32(l->host("inst") + 4), 2u);
    r = l->call("recurse");
    EXPECT_EQ(r.status, CallResult::Fault);
    EXPECT_EQ(r.code, 84u);
    EXPECT_EQ(l->call("viaTable").rv, 3u);
    EXPECT_EQ(l->call("viaReg", {l->fn("add3")}).rv, 6u);
    EXPECT_EQ(l->call("viaReg", {l->fn("add3") + 4}).code, 80u) << "not a function start";
    EXPECT_EQ(l->call("viaReg", {0x1234}).code, 80u);
    EXPECT_EQ(l->call("viaReg", {0xF000FFFF}).code, 80u) << "unbound native id";
    EXPECT_EQ(l->call("viaReg", {0xF0000000}).rv, 0u) << "the do-nothing native";
    EXPECT_EQ(l->call("image").rv, l->vm->memory().base(plc::vm::RegCodeA));
    EXPECT_EQ(l->vm->call(l->vm->context(3), 0x12345678).code, 80u);
    // The return address below the callee's frame is the instruction after the call.
    EXPECT_EQ(l->call("callra").rv, uint64_t(l->fn("callra") + 16 + 8));
    r = l->call("incs");
    EXPECT_EQ(r.rv, uint64_t(int64_t(INT32_MIN))) << "INCL wraps";
    EXPECT_EQ(plc::isa::getU32(l->host("counter")), uint32_t(-3));
}

TEST(Instructions, UnverifiedInvalidOpcodeFaults)
{
    auto probe = load(".func f regs=2\n NOP\n RET0\n.endf\n");
    ASSERT_TRUE(probe->error.empty());
    const uint32_t nopAt = probe->out.functionOffsets.at("f") + 16;
    plctest::LoadOptions opt;
    opt.verify = false;
    auto l = load(".func f regs=2\n NOP\n RET0\n.endf\n.raw offset=" + std::to_string(nopAt) + " word=0xFF\n", opt);
    ASSERT_TRUE(l->error.empty()) << l->error;
    auto r = l->call("f");
    EXPECT_EQ(r.code, 89u);
    EXPECT_EQ(r.pc, l->fn("f") + 16);
}
