#include "Fusion.h"

#include "plcvm/isa/Encoding.h"

#include <algorithm>
#include <cstring>

namespace plc::vm::fused {

using namespace plc::isa;

namespace {

int binOpOf(uint8_t opcode)
{
    switch (opcode) {
    case op::ADD_I32: return AddI32;
    case op::SUB_I32: return SubI32;
    case op::MUL_I32: return MulI32;
    case op::DIV_I32: return DivI32;
    case op::MOD_I32: return ModI32;
    case op::ADD_F32: return AddF32;
    case op::SUB_F32: return SubF32;
    case op::MUL_F32: return MulF32;
    case op::DIV_F32: return DivF32;
    default: return -1;
    }
}

bool isInternal(uint8_t opcode)
{
    switch (opcode) {
    case StoreReload:
    case StoreBranch:
    case AddBranch:
    case DivConst:
    case ModConst:
    case LoadAdd:
    case LoadDivConst:
    case ConstArgCall:
    case AndCompare:
    case ConstArg:
    case StoreReloadStoreX:
    case AndCompareStoreBit:
    case OpStore:
    case OpStoreReloadStoreX:
    case kConstOp:
        return true;
    default: break;
    }
    for (int k = 0; k < BinOpCount; ++k)
        if (opcode == kLoadOp[k] ||
            (kLoadConstOp[k] && opcode == kLoadConstOp[k]))
            return true;
    return false;
}

// The first word of a fused pair in the copy: the internal opcode, the first
// instruction's A field and the wiring in B and C.
void mark(uint8_t* at, uint8_t opcode, uint8_t b, uint8_t c)
{
    at[0] = opcode;
    at[2] = b;
    at[3] = c;
}

// Marks an operation, the store of its result, its reload and an indexed
// store at `at`.
bool fuseQuad(const Insn& first, const Insn& second, const Insn& third, const Insn& fourth, uint8_t* at)
{
    const int opk = binOpOf(first.op);
    const uint8_t ldg32 = ldOp(ModeG, LdI32), ldgU32 = ldOp(ModeG, LdU32);
    if (opk < 0 || second.op != stOp(ModeG, StX32) || second.a != first.a ||
        (third.op != ldg32 && third.op != ldgU32) || third.w[0] != second.w[0] || fourth.op != stOp(ModeX, StX32))
        return false;
    at[0] = OpStoreReloadStoreX;
    at[4 + 2] = uint8_t(opk);               // the STG's B field
    at[4 + 3] = third.op == ldgU32 ? 1 : 0; // the STG's C field
    return true;
}

bool fusePair(const Insn& first, const Insn& second, uint8_t* at);

// The wiring of an operation on two loaded registers: intoB resp. intoC
// when its B resp. C operand is `from`; false when an operand is neither
// `from` nor `other`.
bool wire(const Insn& op, uint8_t from, uint8_t other, uint8_t intoB, uint8_t intoC, uint8_t& flags)
{
    if (op.b == from)
        flags |= intoB;
    else if (op.b != other)
        return false;
    if (op.c == from)
        flags |= intoC;
    else if (op.c != other)
        return false;
    return true;
}

// Marks a global load, a constant and an operation on both at `at`, or a
// store, reload and indexed store, or a mask, compare and bit store.
bool fuseTriple(const Insn& first, const Insn& second, const Insn& third, uint8_t* at)
{
    const uint8_t ldg32 = ldOp(ModeG, LdI32), ldgU32 = ldOp(ModeG, LdU32);
    if (first.op == stOp(ModeG, StX32) && (second.op == ldg32 || second.op == ldgU32) &&
        second.w[0] == first.w[0] && third.op == stOp(ModeX, StX32)) {
        mark(at, StoreReloadStoreX, second.op == ldgU32 ? 1 : 0, 0);
        return true;
    }
    if ((first.op == ldg32 || first.op == ldgU32) && second.op == op::LDI && second.a != first.a &&
        (third.op == op::DIV_I32 || third.op == op::MOD_I32) && third.b == first.a && third.c == second.a) {
        uint8_t* const pair = at + first.length();
        if (!fusePair(second, third, pair) || (pair[0] != DivConst && pair[0] != ModConst))
            return false;
        mark(at, LoadDivConst, first.op == ldgU32 ? kZeroExt : 0, 0);
        return true;
    }
    if ((first.op == op::LDI || first.op == op::LDIZ) && second.op == op::STA_X32 && second.a == first.a &&
        third.op == op::CALLT) {
        mark(at, ConstArgCall, first.op == op::LDIZ ? kZeroExt : 0, 0);
        return true;
    }
    if (first.op == op::ANDI && second.op >= op::CMPI_S64 && second.op < op::CMPI_S64 + 6 && second.b == first.a &&
        third.op == stOp(ModeG, StB1) && third.a == second.a) {
        mark(at, AndCompareStoreBit, first.b, ccMask(second.op - op::CMPI_S64));
        return true;
    }
    if ((first.op != ldg32 && first.op != ldgU32) || (second.op != op::LDI && second.op != op::LDIZ) ||
        first.a == second.a)
        return false;
    const int k = binOpOf(third.op);
    if (k < 0 || !kLoadConstOp[k])
        return false;
    uint8_t flags = 0;
    if (!wire(third, first.a, second.a, kLoadIntoB, kLoadIntoC, flags))
        return false;
    if (first.op == ldgU32)
        flags |= kLoadZeroExt;
    if (second.op == op::LDIZ)
        flags |= kConstZeroExt;
    mark(at, kLoadConstOp[k], flags, 0);
    return true;
}

// Marks the pair (first, second) at `at` when it is one of the fused forms.
bool fusePair(const Insn& first, const Insn& second, uint8_t* at)
{
    const uint8_t ldg32 = ldOp(ModeG, LdI32), ldgU32 = ldOp(ModeG, LdU32), stg32 = stOp(ModeG, StX32);
    if (first.op == stg32) {
        if ((second.op == ldg32 || second.op == ldgU32) && second.w[0] == first.w[0]) {
            mark(at, StoreReload, second.op == ldgU32 ? 1 : 0, 0);
            return true;
        }
        if (second.op >= op::JCCG_I32 && second.op < op::JCCG_I32 + 6 && second.w[0] == first.w[0]) {
            mark(at, StoreBranch, 0, ccMask(second.op - op::JCCG_I32));
            return true;
        }
        return false;
    }
    if (first.op == op::ADDI_I32 && second.op >= op::JCCI_S64 && second.op < op::JCCI_S64 + 6 &&
        second.a == first.a) {
        mark(at, AddBranch, first.b, ccMask(second.op - op::JCCI_S64));
        return true;
    }
    const int opk = binOpOf(first.op);
    if (opk >= 0 && second.op == stOp(ModeG, StX32) && second.a == first.a) {
        at[0] = OpStore;
        at[4 + 2] = uint8_t(opk); // the STG's B field
        return true;
    }
    if (first.op == op::ANDI && second.op >= op::CMPI_S64 && second.op < op::CMPI_S64 + 6 && second.b == first.a) {
        mark(at, AndCompare, first.b, ccMask(second.op - op::CMPI_S64));
        return true;
    }
    const bool isConst = first.op == op::LDI || first.op == op::LDIZ;
    const bool isLoad = first.op == ldg32 || first.op == ldgU32;
    const uint8_t zext = (first.op == op::LDIZ || first.op == ldgU32) ? kZeroExt : 0;
    if (isConst && second.op == op::STA_X32 && second.a == first.a) {
        mark(at, ConstArg, zext, 0);
        return true;
    }
    if (isLoad && second.b == first.a &&
        (second.op == op::ADDI_I32 || second.op == op::ADDI_U32 || second.op == op::ANDI)) {
        mark(at, LoadAdd,
             uint8_t(zext | (second.op == op::ADDI_U32 ? kAddU32 : second.op == op::ANDI ? kAnd : 0)), 0);
        return true;
    }
    const int32_t d = int32_t(first.w[0]);
    if (isConst && (second.op == op::DIV_I32 || second.op == op::MOD_I32) && second.c == first.a &&
        second.b != first.a && d >= 2 && d <= kMaxDivConst) {
        const DivMagic g = divMagic(d);
        mark(at, second.op == op::DIV_I32 ? DivConst : ModConst, uint8_t(d & 0xFF),
             uint8_t((d >> 8) | (g.shift << 4)));
        std::memcpy(at + 4, &g.m, 4);
        return true;
    }
    if (!isConst && !isLoad)
        return false;
    const int k = binOpOf(second.op);
    if (k < 0 || (isConst && !kConstFused[k]))
        return false;
    uint8_t flags = 0;
    if (second.b == first.a)
        flags |= kIntoB;
    if (second.c == first.a)
        flags |= kIntoC;
    if (!flags)
        return false;
    flags |= zext;
    mark(at, isConst ? kConstOp : kLoadOp[k], flags, isConst ? uint8_t(k) : 0);
    return true;
}

} // namespace

// Hacker's Delight, signed division by a constant (magic numbers).
DivMagic divMagic(int32_t d)
{
    const uint32_t two31 = 0x80000000u;
    const uint32_t ad = uint32_t(d);
    const uint32_t t = two31;
    const uint32_t anc = t - 1 - t % ad;
    int p = 31;
    uint32_t q1 = two31 / anc, r1 = two31 - q1 * anc;
    uint32_t q2 = two31 / ad, r2 = two31 - q2 * ad;
    uint32_t delta;
    do {
        ++p;
        q1 *= 2;
        r1 *= 2;
        if (r1 >= anc) {
            ++q1;
            r1 -= anc;
        }
        q2 *= 2;
        r2 *= 2;
        if (r2 >= ad) {
            ++q2;
            r2 -= ad;
        }
        delta = ad - r2;
    } while (q1 < delta || (q1 == delta && r1 == 0));
    DivMagic g;
    g.m = int32_t(q2 + 1);
    g.shift = p - 32;
    return g;
}

void fuseCode(const uint8_t* code, uint32_t size, const std::vector<DirEntry>& directory, std::vector<uint8_t>& exec)
{
    exec.assign(code, code + size);
    // A function runs from its start over its size, and never into the next.
    std::vector<std::pair<uint32_t, uint32_t>> funcs;
    for (const DirEntry& e : directory)
        if (e.offset < size)
            funcs.emplace_back(e.offset, uint32_t(std::min<uint64_t>(uint64_t(e.offset) + e.size, size)));
    std::sort(funcs.begin(), funcs.end());
    for (size_t f = 0; f < funcs.size(); ++f) {
        uint32_t end = funcs[f].second;
        if (f + 1 < funcs.size())
            end = std::min(end, funcs[f + 1].first);
        size_t off = funcs[f].first;
        while (off < end) {
            Insn first;
            if (decode(code, end, off, first) != DecodeStatus::Ok) {
                // Invalid here stays invalid in the copy (0xFF is no internal opcode).
                if (isInternal(code[off]))
                    exec[off] = 0xFF;
                break;
            }
            const size_t next = off + first.length();
            Insn second, third;
            if (next < end && decode(code, end, next, second) == DecodeStatus::Ok) {
                const size_t after = next + second.length();
                if (after < end && decode(code, end, after, third) == DecodeStatus::Ok) {
                    const size_t last = after + third.length();
                    Insn fourth;
                    if (last < end && decode(code, end, last, fourth) == DecodeStatus::Ok &&
                        fuseQuad(first, second, third, fourth, exec.data() + off)) {
                        off = last + fourth.length();
                        continue;
                    }
                    if (fuseTriple(first, second, third, exec.data() + off)) {
                        off = last;
                        continue;
                    }
                }
            }
            if (next < end && decode(code, end, next, second) == DecodeStatus::Ok &&
                fusePair(first, second, exec.data() + off)) {
                off = next + second.length();
                continue;
            }
            off = next;
        }
    }
}

} // namespace plc::vm::fused
