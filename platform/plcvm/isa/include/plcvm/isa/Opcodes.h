// The bytecode instruction set: opcode numbers, operand shapes, mnemonics.
#pragma once

#include <cstdint>
#include <string>

namespace plc::isa {

// Minor 1 added STR.BIT; a loader takes images of its major and any minor up
// to its own.
constexpr uint32_t kIsaVersion = 0x00010001; // major 1, minor 1

// Operand shapes. A, B, C are the byte fields of the first word; W1..W4 the
// operand words that follow it.
enum class Fmt : uint8_t {
    Invalid,
    None,    // NOP, POLL, RET0
    Imm,     // TRAP W1
    A,       // RET A
    AB,      // MOV, unary operations, CALLR
    ABC,     // binary operations, BITA, BLKCPY, BLKSET, SCPY
    AImm,    // LDI, LDIZ, LDIMG
    AImm64,  // LDI64 A, W1 low, W2 high
    AFrame,  // LEA.L A, frame offset
    AOut,    // LEA.S, STA.X32, STA.X64: A, outgoing-area offset
    AInst,   // LEA.M A, instance offset
    ABImm,   // immediate operations, CMPI
    ABCR,    // SEL A, B, C, W1 register
    ABFm,    // LDFM A, B, W1 offset, W2 T
    Mem,     // loads and stores, operands by addressing mode
    IncG,    // INCG W1 address, W2 imm
    IncL,    // INCL W1 frame offset, W2 imm
    Jmp,     // JMP W1 target
    AJmp,    // JZ, JNZ: A, W1 target
    ABJmp,   // JCC: A, B, W1 target
    AImmJmp, // JCCI: A, W1 imm, W2 target
    GImmJmp, // JCCG: W1 address, W2 imm, W3 target
    Enter,   // A nregs, W1 locals size, W2 outgoing bytes, W3 parameter bytes
    ICache,  // A, W1 size
    Call,    // A, W1 target
    CallT,   // A, W1 slot
};

enum Mode : uint8_t { ModeG = 0, ModeL = 1, ModeR = 2, ModeM = 3, ModeX = 4 };
enum LoadKind : uint8_t { LdI8, LdU8, LdI16, LdU16, LdI32, LdU32, LdX64, LdB1 };
enum StoreKind : uint8_t { StX8, StX16, StX32, StX64, StB1 };
enum Cond : uint8_t { CcEQ, CcNE, CcLT, CcLE, CcGT, CcGE };

namespace op {
enum : uint8_t {
    NOP = 0x00, TRAP = 0x01, POLL = 0x02, MOV = 0x03, LDI = 0x04, LDIZ = 0x05, LDI64 = 0x06,
    LEA_L = 0x07, LEA_S = 0x08, LEA_M = 0x09, LDIMG = 0x0A, BITA = 0x0B, SEL = 0x0C, LDFM = 0x0D,
    LD_BASE = 0x10,  // + 8 * mode + load kind
    ST_BASE = 0x38,  // + 5 * mode + store kind
    STA_X32 = 0x51, STA_X64 = 0x52, INCG_I32 = 0x53, INCL_I32 = 0x54,
    // Atomic store of one bit: rA's truth into bit tag(x) of the byte at
    // untag(x), x = rB + W1; an untagged x names bit 0 (never the whole byte).
    STR_BIT = 0x55,
    ADD_I32 = 0x60, ADD_U32, ADD_X64, ADD_F32, ADD_F64,
    SUB_I32 = 0x65, SUB_U32, SUB_X64, SUB_F32, SUB_F64,
    MUL_I32 = 0x6A, MUL_U32, MUL_X64, MUL_F32, MUL_F64,
    DIV_I32 = 0x6F, DIV_U32, DIV_I64, DIV_U64, DIV_F32, DIV_F64,
    MOD_I32 = 0x75, MOD_U32, MOD_I64, MOD_U64,
    NEG_I32 = 0x79, NEG_X64, NEG_F32, NEG_F64,
    ADDI_I32 = 0x7D, ADDI_U32, ADDI_X64,
    MULI_I32 = 0x80, MULI_X64,
    AND = 0x88, OR, XOR, ANDI, ORI, XORI, NOT,
    SHL_W8 = 0x90, SHL_W16, SHL_W32, SHL_W64,
    SHR_W8 = 0x94, SHR_W16, SHR_W32, SHR_W64,
    ROL_W8 = 0x98, ROL_W16, ROL_W32, ROL_W64,
    ROR_W8 = 0x9C, ROR_W16, ROR_W32, ROR_W64,
    SEXT8 = 0xA0, SEXT16, SEXT32, ZEXT8, ZEXT16, ZEXT32, NZ,
    I2F32 = 0xA8, I2F64, U2F32, U2F64,
    F32I = 0xAC, F64I, F32U, F64U,
    F32F64 = 0xB0, F64F32 = 0xB1,
    CMP_S64 = 0xB8,  // + cond
    CMP_U64 = 0xBE,
    CMP_F32 = 0xC4,
    CMP_F64 = 0xCA,
    CMPI_S64 = 0xD0,
    JMP = 0xD8, JZ = 0xD9, JNZ = 0xDA,
    JCC_S64 = 0xDB,
    JCCI_S64 = 0xE1,
    JCCG_I32 = 0xE7,
    ENTER = 0xF0, ICACHE = 0xF1, CALL = 0xF2, CALLT = 0xF3, CALLR = 0xF4, RET = 0xF5, RET0 = 0xF6,
    BLKCPY = 0xF8, BLKSET = 0xF9, SCPY = 0xFA,
};
} // namespace op

constexpr uint8_t ldOp(Mode m, LoadKind k) { return static_cast<uint8_t>(op::LD_BASE + 8 * m + k); }
constexpr uint8_t stOp(Mode m, StoreKind k) { return static_cast<uint8_t>(op::ST_BASE + 5 * m + k); }

struct OpInfo {
    const char* name = nullptr; // mnemonic; nullptr = invalid opcode
    Fmt fmt = Fmt::Invalid;
    uint8_t words = 0;  // operand words after W0
    // Memory operations only:
    bool isLoad = false;
    bool isStore = false;
    uint8_t mode = 0;   // Mode
    uint8_t kind = 0;   // LoadKind or StoreKind
    uint8_t width = 0;  // bytes accessed (B1: 1)
    bool bit = false;   // B1 access
};

const OpInfo& opInfo(uint8_t opcode);
inline bool opValid(uint8_t opcode) { return opInfo(opcode).name != nullptr; }
// Opcode of a mnemonic, or -1.
int opByName(const std::string& mnemonic);

// Number of operand words of a memory mode.
constexpr uint8_t modeWords(uint8_t mode) { return mode == ModeX ? 4 : 1; }
// A bit tag lives in bits 29-31 of an address.
constexpr uint32_t kTagMask = 0xE0000000u;
constexpr uint32_t untag(uint32_t a) { return a & ~kTagMask; }
constexpr uint32_t tagOf(uint32_t a) { return a >> 29; }
// BitAddr(a, n): a bit number above 7 moves on to later bytes.
constexpr uint32_t bitAddr(uint32_t a, uint32_t n)
{
    uint32_t p = tagOf(a) + n;
    return (untag(a) + p / 8) | ((p % 8) << 29);
}

} // namespace plc::isa
