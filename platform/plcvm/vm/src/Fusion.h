// Fused instruction pairs of the interpreter's copy of an image's code.
//
// The interpreter runs a copy of the code area made when the image is bound.
// The copy has the same layout, word for word: branch targets, return
// addresses, fault addresses and instruction starts are those of the image.
// Where two neighbouring instructions form a frequent pair, the copy's first
// word of the pair carries an internal opcode (one the instruction set leaves
// invalid, so verified code never has it) and the first instruction's spare
// byte fields say how the pair is wired. The handler of such an opcode does
// both instructions with one dispatch and keeps the value passed between them
// in a host register. The second instruction stays as it is, so a branch to
// it runs it alone. Every check of the two instructions stays: a fault in the
// second one reports the second one's address.
#pragma once

#include "plcvm/isa/Image.h"

#include <cstdint>
#include <vector>

namespace plc::vm::fused {

// Binary operations that follow a constant (LDI, LDIZ) or a global load
// (LDG.I32, LDG.U32) into one of their operands.
enum BinOp : uint8_t { AddI32, SubI32, MulI32, DivI32, ModI32, AddF32, SubF32, MulF32, DivF32, BinOpCount };

enum : uint8_t {
    // STG.X32 rA, [g]; LDG.I32|U32 rB, [g]: B field 1 = the reload is U32.
    StoreReload = 0x59,
    // STG.X32 rA, [g]; JCCG.cc.I32 [g], imm, target: C field = ccMask(cc).
    StoreBranch = 0x56,
    // ADDI.I32 rA, rB, imm; JCCI.cc.S64 rA, imm, target: C field = ccMask(cc).
    AddBranch = 0x57,
    // LDI rX, d; DIV.I32 resp. MOD.I32 rA, rB, rX with 2 <= d <= 4095: the
    // division by a constant as a multiplication. B field: d & 0xFF; C
    // field: d >> 8 and the shift << 4; W1: the multiplier (the constant
    // itself is in the fields).
    DivConst = 0x0F,
    ModConst = 0xB3,
    // LDG.I32|U32 rX, [g]; ADDI.I32|ADDI.U32|ANDI rA, rX, imm: B field kZeroExt
    // for LDG.U32, plus kAddU32 for ADDI.U32 or kAnd for ANDI (the three
    // share the opcode).
    LoadAdd = 0xB4,
    // Three instructions: LDG.I32|U32 rX, [g] followed by a DivConst or
    // ModConst pair whose dividend is rX (x / 10, x MOD 60): the pair keeps
    // its own marking, so a branch to its LDI still runs it fused. B field
    // kZeroExt for LDG.U32.
    LoadDivConst = 0xB5,
    // Three instructions: ConstArg followed by CALLT (a block called with
    // its instance's address): B field as ConstArg's.
    ConstArgCall = 0xB6,
    // ANDI rX, rB, imm; CMPI.cc.S64 rA, rX, imm: C field = ccMask(cc).
    AndCompare = 0xB7,
    // Four or five instructions: LoadAdd's pair (LDG.I32|U32, then ADDI.I32|
    // ADDI.U32|ANDI of the loaded register), ANDI of that, CMPI.cc of the
    // mask, and with kWithStore an STG.B1 of the comparison (a bit test of a
    // global and a value, `(x + k AND m) <> 0`, as a block input): B field
    // LoadAdd's flags plus kWithStore, C field ccMask(cc).
    LoadAddMaskCompare = 0x5D,
    // LDI|LDIZ rX, imm; STA.X32 rX, offset (an argument): B field kZeroExt
    // for LDIZ.
    ConstArg = 0xD6,
    // Three instructions: StoreReload followed by STX.X32 of any register
    // (B field as StoreReload's).
    StoreReloadStoreX = 0xFD,
    // Three instructions: AndCompare followed by STG.B1 of the comparison's
    // register (C field = ccMask(cc)).
    AndCompareStoreBit = 0xFE,
    // A BinOp rA, rB, rC; STG.X32 rA, [g]: the operation's kind is in the
    // STG's B field (which STG does not read, so it still runs alone).
    OpStore = 0x5B,
    // OpStore followed by LDG.I32|U32 of the stored variable and STX.X32 (an
    // assignment whose variable the next statement stores into an array):
    // the STG's C field 1 = the reload is U32.
    OpStoreReloadStoreX = 0x5C,
};

// Multiplier and shift of a signed 32-bit division by d (2 <= d < 2^31):
// q = ((m * n) >> 32, plus n when m < 0) >> shift, plus 1 when negative.
struct DivMagic {
    int32_t m;
    int shift;
};
DivMagic divMagic(int32_t d);

inline int32_t divByMagic(int32_t n, DivMagic g)
{
    int64_t q = (int64_t(g.m) * n) >> 32;
    if (g.m < 0)
        q += n;
    q >>= g.shift;
    return int32_t(q + (uint64_t(q) >> 63));
}

// The fused compares carry their condition as a mask in a C field: bit
// (lt << 1 | eq) tells whether the condition holds, so the compare needs no
// branch on the condition.
constexpr uint8_t ccMask(int cc)
{
    // index 0: greater, 1: equal, 2: less
    constexpr uint8_t masks[6] = {0b010, 0b101, 0b100, 0b110, 0b001, 0b011}; // EQ NE LT LE GT GE
    return masks[cc];
}
inline bool maskCompare(uint32_t mask, int64_t a, int64_t b)
{
    return (mask >> ((uint32_t(a < b) << 1) | uint32_t(a == b))) & 1;
}

// Flags in the B field of a constant or load that feeds a binary operation.
constexpr uint8_t kIntoB = 1;    // the loaded register is the operation's B operand
constexpr uint8_t kIntoC = 2;    // ... its C operand
constexpr uint8_t kZeroExt = 4;  // LDIZ resp. LDG.U32 (else LDI resp. LDG.I32)

// ADDI.U32 resp. ANDI behind a global load (LoadAdd's B field).
constexpr uint8_t kAddU32 = 8, kAnd = 16;
// LoadAddMaskCompare ends with the STG.B1 of the comparison.
constexpr uint8_t kWithStore = 32;
// ... and a ConstArgCall group follows it (a standard block's call row: its
// input stored, its instance's address, the call): the handler goes on into
// that group with a direct jump instead of a dispatch.
constexpr uint8_t kThenCall = 64;
// The largest constant divisor that DivConst and ModConst carry.
constexpr int32_t kMaxDivConst = 4095;

// Flags in the B field of a global load, a constant and an operation on both
// (three instructions): where each goes and how each is extended.
constexpr uint8_t kLoadIntoB = 1, kLoadIntoC = 4;
constexpr uint8_t kLoadZeroExt = 16, kConstZeroExt = 32;

// Internal opcodes of "global load, constant, operation on both" by BinOp
// (0: not fused; a constant divisor is DivConst's).
constexpr uint8_t kLoadConstOp[BinOpCount] = {0xD7, 0xED, 0xEE, 0, 0, 0xEF, 0xF7, 0xFB, 0xFC};

// "Constant then operation": one internal opcode, the BinOp in the C field
// (the constant's C field, which LDI and LDIZ do not read). Whether a BinOp
// is fused so (DivConst and ModConst take the constant divisors).
constexpr uint8_t kConstOp = 0x58;
constexpr bool kConstFused[BinOpCount] = {true, true, true, false, false, true, true, true, true};
// Internal opcodes of "global load then operation", by BinOp.
constexpr uint8_t kLoadOp[BinOpCount] = {0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x8F, 0xA7, 0xB2};

// ---- Loop groups -------------------------------------------------------------
//
// A call-free counting loop as the code generator lays out a FOR loop whose
// variable it keeps in a register rI:
//
//     top:  <body: assignments, at most one forward branch, no call>
//           ADDI.I32 rI, rI, step
//           JCCI.cc.S64 rI, limit, top
//
// runs as one group: the loop's first instruction carries the internal
// opcode Loop and the group's number (B and C fields), and one dispatch runs
// every iteration until the loop ends (Interpreter::runLoop). The body is
// read as assignments (statements): each store (STG.X32 of a global, STX.X32
// of an element at rI with a checked extent) and the expression tree its
// value register holds, of at most three operations (ADD/SUB/MUL.I32,
// ADDI.I32, MULI.I32, DIV/MOD.I32 by a constant 2..kMaxDivConst,
// ADD/SUB/MUL/DIV.F32) over at most four leaves: constants, globals
// (LDG.I32/U32), elements at rI (LDX.I32/U32 with an extent), rI itself and
// the value the statement before computed (a larger tree becomes two
// statements). A forward branch to a later instruction of the body or to
// the loop step is a test over the statements it jumps over. A global that
// the body both stores and loads (the accumulator) is not read back from
// memory. Memory is written at every store as the instructions write it, so
// what other tasks, the online services and a fault see is exact; the
// registers the body leaves behind are written as well. A fault (an index
// outside its extent, 257) is reported at the load or store that faults,
// after the stores before it. The backward branch stays a poll point.
struct LoopLeaf {
    enum Kind : uint8_t { Const, Index, Global, Cached, Elem, Prev };
    uint8_t kind = Const;
    bool zext = false;  // the 32-bit value zero-extended (LDG.U32, LDX.U32), else sign-extended
    uint32_t addr = 0;  // Global, Cached, Elem: the VM address of the variable
    uint32_t at = 0;    // Elem: image offset of the load (where a bound fault is reported)
    int64_t scale = 0, bias = 0;
    uint32_t extent = 0;
    uint64_t k = 0;     // Const: the register value
};

// How a statement's value is computed from its leaves a, b, c, d (in tree
// order) into t0, t1, t2 (the operations in the order listed).
enum LoopShape : uint8_t {
    ShLeaf, // a
    ShOp,   // t0 = a o b
    ShL2,   // t0 = a o b; t1 = t0 o c
    ShR2,   // t0 = b o c; t1 = a o t0
    ShL3,   // t0 = a o b; t1 = t0 o c; t2 = t1 o d
    ShB3,   // t0 = a o b; t1 = c o d; t2 = t0 o t1
    ShLR3,  // t0 = b o c; t1 = a o t0; t2 = t1 o d
    ShRL3,  // t0 = b o c; t1 = t0 o d; t2 = a o t1
    ShR3,   // t0 = c o d; t1 = b o t0; t2 = a o t1
};

struct LoopStmt {
    enum Target : uint8_t { None, Global, Cached, Elem };
    uint8_t shape = ShLeaf;
    uint8_t ops[3] = {};   // BinOp of t0, t1, t2
    // DivI32 and ModI32 divide by a constant leaf (2..kMaxDivConst) as a
    // multiplication: its factor and shift, by operation.
    DivMagic magic[3] = {};
    // A test (a forward branch in the body, the IF of the statements that
    // follow it): when the branch's condition holds for the value, the run
    // goes on after the next `skip` statements, which are the ones the
    // branch jumps over.
    bool test = false;
    uint8_t testMask = 0; // ccMask of the branch's condition
    int32_t testImm = 0;
    uint8_t skip = 0;
    // A statement the test may skip writes the registers it leaves each time
    // it runs (it may not run in the iteration that ends the loop).
    bool always = false;
    LoopLeaf leaves[4];
    uint8_t target = None; // None: evaluated only for the registers it leaves
    uint32_t addr = 0;     // Global, Cached, Elem: the stored variable
    uint32_t at = 0;       // Elem: image offset of the store
    int64_t scale = 0, bias = 0;
    uint32_t extent = 0;
    // Registers the body leaves with a value of this statement: value 0..3
    // the leaves a..d, 4..6 the operations t0..t2.
    uint8_t outCount = 0;
    uint8_t outValue[8] = {};
    uint8_t outReg[8] = {};
};

struct LoopGroup {
    uint64_t id = 0;   // unique in the process (the runner keeps its steps by it)
    uint32_t top = 0;  // image offset of the body's first instruction
    uint32_t exit = 0; // image offset after the JCCI
    uint8_t index = 0; // rI
    int32_t step = 0, limit = 0;
    uint8_t cc = 0;    // the JCCI's condition
    bool cached = false;
    uint32_t cacheAddr = 0;
    std::vector<LoopStmt> stmts;
};

constexpr uint8_t Loop = 0x5A;

// The longest body a group takes, in instructions.
constexpr size_t kLoopBodyMax = 48;

// ---- Call groups -------------------------------------------------------------
//
// A block's call row as the code generator lays out a call of a block
// instance with a fixed address (a program's or a global instance):
//
//           <inputs: each a constant, a global or a bit test of a global,
//            stored into a member of the instance>
//           LDI|LDIZ rX, instance
//           STA.X32 rX, 0
//           CALLT rD, slot
//           <outputs: each a member of the instance loaded and stored>
//
// (at least one input or output: without them the constant argument and
// the call are a pair, ConstArgCall).
//
// runs as one group: its first instruction carries the internal opcode
// CallGroupOp and, in its first operand word, where the group's description
// starts in the code area's list of call groups. The handler does the inputs
// (every register and every store as the instructions do them), the argument
// and the call's poll point, then reads the function-table entry: a standard
// block bound with its body (Vm::bindBlock) whose instance lies in the data
// area is called directly and the outputs follow; anything else goes on at
// the CALLT as the instruction itself (the general native path, a POU, or the
// fault at the CALLT's address), and the outputs run as instructions after
// it. A group that ends where another one starts goes on into it directly
// (the code copy never changes, so that is known when it is made).
//
// The list holds each group as its head followed by its moves, 32 bytes
// each, in the order of the code, so that a run of rows reads it in order.
struct CallMove {
    // How the value is made: a constant, a global load (by its kind; a B1
    // load of a tagged address reads that bit, of an untagged one the byte
    // as a BOOL) or a bit test; how it is stored (a B1 store of a tagged
    // address sets that bit atomically, of an untagged one the byte to 0/1).
    enum Value : uint8_t { Const, I8, U8, I16, U16, I32, U32, X64, Bit, Bool, BitTest };
    enum Store : uint8_t { St8, St16, St32, St64, StBit, StBool };
    uint8_t value = Const;
    uint8_t store = St8;
    uint8_t srcBit = 0, dstBit = 0; // Bit, StBit: the bit number
    uint8_t reg = 0;     // the stored value's register (the constant's, the load's, the compare's)
    uint8_t tmp[3] = {}; // BitTest: the registers of the load, the add or mask and the mask, written first
    uint8_t flags = 0;   // BitTest: LoadAdd's flags (kZeroExt, kAddU32, kAnd)
    uint8_t cc = 0;      // BitTest: ccMask of the compare
    // Which register writes are made: a write that a later one of the same
    // group (before its call, or among its outputs) overwrites is not, since
    // only the registers' last values can be seen.
    uint8_t live = kValueLive | kTmpLive;
    uint8_t pad = 0;
    static constexpr uint8_t kValueLive = 1; // the value's register
    static constexpr uint8_t kTmpLive = 2;   // BitTest: its three other registers
    uint32_t dst = 0;    // the stored variable's VM address (without a bit tag)
    uint32_t src = 0;    // the global's VM address (without a bit tag)
    int32_t k = 0;       // BitTest: the add's or mask's immediate
    int32_t mask = 0;    // BitTest: the mask's immediate
    int32_t cmp = 0;     // BitTest: the compare's immediate
    // Const: the register value, in place of src and k.
    uint64_t constant() const { return uint64_t(src) | uint64_t(uint32_t(k)) << 32; }
    void setConstant(uint64_t v)
    {
        src = uint32_t(v);
        k = int32_t(uint32_t(v >> 32));
    }
};

struct CallHead {
    uint64_t inst = 0;       // the instance's address as its register holds it (LDI, LDIZ)
    // Its offset in the data area, set when the image is bound; all ones for
    // a null instance, so that the range check before a direct call fails.
    uint32_t instOffset = 0;
    uint32_t slot = 0;       // the CALLT's function-table slot
    uint32_t callAt = 0;     // image offset of the CALLT
    uint32_t exit = 0;       // image offset after the last output
    uint8_t inputs = 0, outputs = 0;
    uint8_t instReg = 0, dest = 0;
    // The head of the group that starts where this one ends, or kNoGroup.
    uint32_t next = kNoGroup;
    static constexpr uint32_t kNoGroup = ~0u;
};

union CallSlot {
    CallHead head;
    CallMove move;
    CallSlot() : head() {}
};
static_assert(sizeof(CallMove) == 32 && sizeof(CallHead) == 32 && sizeof(CallSlot) == 32,
              "a group's head and moves lie in 32-byte slots");

constexpr uint8_t CallGroupOp = 0x5E;
// The most inputs and outputs a call group takes.
constexpr size_t kCallMovesMax = 8;
// Inputs are stores to, outputs loads from the bytes [instance, instance +
// kCallMemberSpan): the members of a standard block (28 bytes at most) and
// of a customer block.
constexpr uint32_t kCallMemberSpan = 256;

// Copies `size` bytes of code into `exec` and marks the fused pairs inside
// the directory's functions, the loop groups and the call groups (their
// descriptions into `loops` and `calls`). An instruction
// start with an invalid opcode (only in an image that was not verified)
// keeps an invalid opcode in the copy and ends the marking of its function.
void fuseCode(const uint8_t* code, uint32_t size, const std::vector<isa::DirEntry>& directory,
              std::vector<uint8_t>& exec, std::vector<LoopGroup>& loops, std::vector<CallSlot>& calls);

} // namespace plc::vm::fused
