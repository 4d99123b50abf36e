#include "Fusion.h"

#include "plcvm/isa/Encoding.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>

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
    case LoadAddMaskCompare:
    case LoadDivConst:
    case ConstArgCall:
    case AndCompare:
    case ConstArg:
    case StoreReloadStoreX:
    case AndCompareStoreBit:
    case OpStore:
    case OpStoreReloadStoreX:
    case kConstOp:
    case Loop:
    case CallGroupOp:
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

// Marks a global, an immediate add or mask of it, a mask of that and a
// compare of the mask (and the bit store of the comparison) at `at`: the
// number of instructions taken, 0 when they are not that.
size_t fuseMaskTest(const Insn* in, size_t n, uint8_t* at)
{
    const uint8_t ldg32 = ldOp(ModeG, LdI32), ldgU32 = ldOp(ModeG, LdU32);
    if (n < 4 || (in[0].op != ldg32 && in[0].op != ldgU32) ||
        (in[1].op != op::ADDI_I32 && in[1].op != op::ADDI_U32 && in[1].op != op::ANDI) || in[1].b != in[0].a ||
        in[2].op != op::ANDI || in[2].b != in[1].a || in[3].op < op::CMPI_S64 || in[3].op >= op::CMPI_S64 + 6 ||
        in[3].b != in[2].a)
        return 0;
    const bool store = n >= 5 && in[4].op == stOp(ModeG, StB1) && in[4].a == in[3].a;
    uint8_t flags = uint8_t((in[0].op == ldgU32 ? kZeroExt : 0) |
                            (in[1].op == op::ADDI_U32 ? kAddU32 : in[1].op == op::ANDI ? kAnd : 0) |
                            (store ? kWithStore : 0));
    mark(at, LoadAddMaskCompare, flags, ccMask(in[3].op - op::CMPI_S64));
    return store ? 5 : 4;
}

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

// ---- Loop groups ---------------------------------------------------------------

// The body of a loop read as statements (see LoopGroup): every register
// holds a node of an expression graph; a store makes a statement of the
// tree its value register holds. One forward branch to a place further in
// the body (an IF without ELSE) makes a test: the statements between it and
// its target run only when its condition does not hold.
class LoopReader {
public:
    LoopReader(LoopGroup& g, uint32_t end) : m_g(g), m_end(end)
    {
        m_reg.fill(-1);
    }

    bool read(const std::vector<std::pair<uint32_t, Insn>>& body);

private:
    struct Node {
        bool leaf = true;
        LoopLeaf lf;
        uint8_t op = 0;
        int l = -1, r = -1;
        size_t def = 0;     // instruction index of its definition
        bool stale = false; // a store since then may have changed a leaf's memory
    };
    struct Range {
        uint32_t from, to; // [from, to) in VM addresses
    };
    // Each statement with its position (the instruction index of its store)
    // and the node each of its values was made from.
    struct Emitted {
        LoopStmt st;
        size_t at;
        int root;
        std::vector<std::pair<int, uint8_t>> slots; // node, value index
        int region = 0; // 0: always runs; else the test's region it belongs to
        int opens = 0;  // a test: the region it opens
    };
    // A register the body leaves with a node's value, from its definition
    // (inside a region: written each time its statement runs).
    struct Out {
        uint8_t reg;
        int node;
        size_t def;
        int region;
        size_t before = SIZE_MAX; // the holder comes before this instruction index
    };

    int leaf(const LoopLeaf& lf, size_t def)
    {
        Node n;
        n.lf = lf;
        n.def = def;
        m_nodes.push_back(n);
        return int(m_nodes.size() - 1);
    }
    int operand(uint8_t r, size_t def);
    bool store(int node, const LoopStmt& target, Range written, size_t at);
    Range rangeOf(const LoopLeaf& lf) const
    {
        if (lf.kind == LoopLeaf::Elem)
            return {untag(lf.addr), untag(lf.addr) + lf.extent};
        return {lf.addr, lf.addr + 4};
    }
    bool hasStaleLeaf(int n) const;
    void markStale(Range w);
    // Lays the tree of a node out as a statement; false when it does not fit.
    bool shape(int node, LoopStmt& st, std::vector<std::pair<int, uint8_t>>& slots) const;
    // Lays a tree out as one statement, or as two where it is too large for
    // one: a subtree of the root first (a statement without a store), then
    // the rest with that subtree's value as the value the statement before
    // computed. Appends them to `out`, the last one holding `proto`'s target.
    bool layOut(int node, const Emitted& proto, std::vector<Emitted>& out);
    void elementDefs(int n, std::vector<size_t>& defs) const;
    void closeRegion();
    bool finish();

    LoopGroup& m_g;
    uint32_t m_end; // image offset of the loop step after the body
    std::vector<Node> m_nodes;
    std::array<int, 256> m_reg;
    std::array<size_t, 256> m_regDef{};
    std::vector<Emitted> m_stmts;
    std::vector<Out> m_outs;
    int m_region = 0, m_regions = 0;
    uint32_t m_join = 0;
    size_t m_testAt = 0;
    std::array<int, 256> m_snapReg{};
    std::array<size_t, 256> m_snapDef{};
};

int LoopReader::operand(uint8_t r, size_t def)
{
    if (r == m_g.index) {
        LoopLeaf lf;
        lf.kind = LoopLeaf::Index;
        return leaf(lf, def);
    }
    const int n = m_reg[r];
    if (n < 0)
        return -1; // a value from before the body, the previous iteration or either side of a test
    if (hasStaleLeaf(n)) {
        // The value the statement before stored, kept in a host register.
        if (!m_stmts.empty() && m_stmts.back().root == n) {
            LoopLeaf lf;
            lf.kind = LoopLeaf::Prev;
            const int p = leaf(lf, def);
            m_nodes[size_t(p)].l = n; // which statement's value
            return p;
        }
        return -1;
    }
    return n;
}

bool LoopReader::hasStaleLeaf(int n) const
{
    const Node& x = m_nodes[size_t(n)];
    if (x.leaf)
        return x.stale;
    return hasStaleLeaf(x.l) || hasStaleLeaf(x.r);
}

void LoopReader::markStale(Range w)
{
    for (Node& n : m_nodes) {
        if (!n.leaf || (n.lf.kind != LoopLeaf::Global && n.lf.kind != LoopLeaf::Cached && n.lf.kind != LoopLeaf::Elem))
            continue;
        const Range r = rangeOf(n.lf);
        if (r.from < w.to && w.from < r.to)
            n.stale = true;
    }
}

bool LoopReader::shape(int node, LoopStmt& st, std::vector<std::pair<int, uint8_t>>& slots) const
{
    // The tree's leaves in tree order and its operations.
    std::vector<int> leaves;
    std::function<int(int)> count = [&](int n) -> int {
        const Node& x = m_nodes[size_t(n)];
        if (x.leaf) {
            leaves.push_back(n);
            return 0;
        }
        return 1 + count(x.l) + count(x.r);
    };
    const int ops = count(node);
    if (ops > 3 || leaves.size() > 4)
        return false;
    // Loads that can fault run in tree order: it has to be their order.
    size_t lastFaulting = 0;
    bool any = false;
    for (int l : leaves) {
        const Node& x = m_nodes[size_t(l)];
        if (x.lf.kind != LoopLeaf::Elem)
            continue;
        if (any && x.def < lastFaulting)
            return false;
        lastFaulting = x.def;
        any = true;
    }
    for (size_t i = 0; i < leaves.size(); ++i) {
        st.leaves[i] = m_nodes[size_t(leaves[i])].lf;
        slots.emplace_back(leaves[i], uint8_t(i));
    }
    auto leafAt = [&](int n) { return n >= 0 && m_nodes[size_t(n)].leaf; };
    auto opAt = [&](int n, int t) {
        const Node& x = m_nodes[size_t(n)];
        st.ops[t] = x.op;
        if (x.op == DivI32 || x.op == ModI32) // the divisor is a constant leaf (read)
            st.magic[t] = divMagic(int32_t(m_nodes[size_t(x.r)].lf.k));
        slots.emplace_back(n, uint8_t(4 + t));
    };
    const Node& root = m_nodes[size_t(node)];
    if (ops == 0) {
        st.shape = ShLeaf;
        return true;
    }
    const int L = root.l, R = root.r;
    if (ops == 1) {
        st.shape = ShOp;
        opAt(node, 0);
        return true;
    }
    if (ops == 2) {
        if (!leafAt(L)) { // (a o b) o c
            st.shape = ShL2;
            opAt(L, 0);
        } else { // a o (b o c)
            st.shape = ShR2;
            opAt(R, 0);
        }
        opAt(node, 1);
        return true;
    }
    const Node& l = m_nodes[size_t(L)];
    const Node& r = m_nodes[size_t(R)];
    if (!l.leaf && !r.leaf) { // (a o b) o (c o d)
        st.shape = ShB3;
        opAt(L, 0);
        opAt(R, 1);
    } else if (!l.leaf) {
        if (!leafAt(l.l)) { // ((a o b) o c) o d
            st.shape = ShL3;
            opAt(l.l, 0);
        } else { // (a o (b o c)) o d
            st.shape = ShLR3;
            opAt(l.r, 0);
        }
        opAt(L, 1);
    } else {
        if (!leafAt(r.l)) { // a o ((b o c) o d)
            st.shape = ShRL3;
            opAt(r.l, 0);
        } else { // a o (b o (c o d))
            st.shape = ShR3;
            opAt(r.r, 0);
        }
        opAt(R, 1);
    }
    opAt(node, 2);
    return true;
}

void LoopReader::elementDefs(int n, std::vector<size_t>& defs) const
{
    const Node& x = m_nodes[size_t(n)];
    if (!x.leaf) {
        elementDefs(x.l, defs);
        elementDefs(x.r, defs);
    } else if (x.lf.kind == LoopLeaf::Elem) {
        defs.push_back(x.def);
    }
}

bool LoopReader::layOut(int node, const Emitted& proto, std::vector<Emitted>& out)
{
    Emitted e = proto;
    e.root = node;
    if (shape(node, e.st, e.slots)) {
        out.push_back(std::move(e));
        return true;
    }
    const Node root = m_nodes[size_t(node)];
    if (root.leaf)
        return false;
    for (const int part : {root.r, root.l}) {
        if (m_nodes[size_t(part)].leaf)
            continue;
        // The subtree's element loads come first then: they have to be the
        // earlier ones in the body too.
        std::vector<size_t> inPart, inRest;
        elementDefs(part, inPart);
        elementDefs(part == root.r ? root.l : root.r, inRest);
        if (!inPart.empty() && !inRest.empty() &&
            *std::max_element(inPart.begin(), inPart.end()) > *std::min_element(inRest.begin(), inRest.end()))
            continue;
        Emitted first;
        first.at = proto.at;
        first.region = proto.region;
        first.root = part;
        if (!shape(part, first.st, first.slots))
            continue;
        LoopLeaf lf;
        lf.kind = LoopLeaf::Prev;
        const int p = leaf(lf, root.def);
        m_nodes[size_t(p)].l = part;
        Node rest = root;
        (part == root.r ? rest.r : rest.l) = p;
        m_nodes.push_back(rest);
        const int restNode = int(m_nodes.size() - 1);
        Emitted second = proto;
        second.root = node;
        if (!shape(restNode, second.st, second.slots)) {
            m_nodes.pop_back();
            m_nodes.pop_back();
            continue;
        }
        for (auto& slot : second.slots)
            if (slot.first == restNode)
                slot.first = node; // the root's value is this statement's
        out.push_back(std::move(first));
        out.push_back(std::move(second));
        return true;
    }
    return false;
}

bool LoopReader::store(int node, const LoopStmt& target, Range written, size_t at)
{
    if (node < 0)
        return false;
    Emitted e;
    e.st = target;
    e.at = at;
    e.region = m_region;
    if (!layOut(node, e, m_stmts))
        return false;
    markStale(written);
    return true;
}

// The end of a test's region: a register the region defined has one of two
// values after it, so nothing in the body may read it any more; the body
// leaves it with the value of its last definition that ran.
void LoopReader::closeRegion()
{
    for (int r = 0; r < 256; ++r) {
        if (m_reg[size_t(r)] == m_snapReg[size_t(r)])
            continue;
        if (m_snapReg[size_t(r)] >= 0) // its value from before the test, written before the test
            m_outs.push_back({uint8_t(r), m_snapReg[size_t(r)], m_snapDef[size_t(r)], 0, m_testAt});
        if (m_reg[size_t(r)] >= 0)
            m_outs.push_back({uint8_t(r), m_reg[size_t(r)], m_regDef[size_t(r)], m_region});
        m_reg[size_t(r)] = -1;
    }
    m_region = 0;
}

bool LoopReader::read(const std::vector<std::pair<uint32_t, Insn>>& body)
{
    const uint8_t ldg32 = ldOp(ModeG, LdI32), ldgU32 = ldOp(ModeG, LdU32);
    const uint8_t ldx32 = ldOp(ModeX, LdI32), ldxU32 = ldOp(ModeX, LdU32);
    // An element at rI with a checked extent, counted in bytes.
    auto element = [&](const Insn& in) {
        return in.b == m_g.index && in.w[3] != 0 && in.w[1] != 0 && tagOf(in.w[0]) == 0;
    };
    auto startsHere = [&](uint32_t target) {
        if (target == m_end)
            return true;
        for (const auto& [at, in] : body) {
            (void)in;
            if (at == target)
                return true;
        }
        return false;
    };
    for (size_t k = 0; k < body.size(); ++k) {
        const Insn& in = body[k].second;
        const uint32_t at = body[k].first;
        if (m_region && at == m_join)
            closeRegion();
        int value = -1;
        bool defines = true;
        if (in.op == op::LDI || in.op == op::LDIZ) {
            LoopLeaf lf;
            lf.k = in.op == op::LDI ? uint64_t(int64_t(int32_t(in.w[0]))) : uint64_t(in.w[0]);
            lf.zext = in.op == op::LDIZ;
            value = leaf(lf, k);
        } else if ((in.op == ldg32 || in.op == ldgU32) && tagOf(in.w[0]) == 0) {
            LoopLeaf lf;
            lf.kind = m_g.cached && in.w[0] == m_g.cacheAddr ? LoopLeaf::Cached : LoopLeaf::Global;
            lf.addr = in.w[0];
            lf.zext = in.op == ldgU32;
            value = leaf(lf, k);
        } else if ((in.op == ldx32 || in.op == ldxU32) && element(in)) {
            LoopLeaf lf;
            lf.kind = LoopLeaf::Elem;
            lf.addr = in.w[0];
            lf.zext = in.op == ldxU32;
            lf.at = at;
            lf.scale = int32_t(in.w[1]);
            lf.bias = int32_t(in.w[2]);
            lf.extent = in.w[3];
            value = leaf(lf, k);
        } else if (in.op == op::MOV) {
            value = operand(in.b, k);
            if (value < 0)
                return false;
        } else if (in.op == op::ADDI_I32 || in.op == op::MULI_I32) {
            const int b = operand(in.b, k);
            if (b < 0)
                return false;
            LoopLeaf lf;
            lf.k = uint64_t(int64_t(int32_t(in.w[0])));
            Node n;
            n.leaf = false;
            n.op = in.op == op::ADDI_I32 ? AddI32 : MulI32;
            n.l = b;
            n.r = leaf(lf, k);
            n.def = k;
            m_nodes.push_back(n);
            value = int(m_nodes.size() - 1);
        } else if (binOpOf(in.op) >= 0) {
            const int b = operand(in.b, k);
            const int c = operand(in.c, k);
            if (b < 0 || c < 0)
                return false;
            if (in.op == op::DIV_I32 || in.op == op::MOD_I32) {
                // Only by a constant the division cannot fault on.
                const Node& d = m_nodes[size_t(c)];
                const int64_t dv = int64_t(d.lf.k);
                if (!d.leaf || d.lf.kind != LoopLeaf::Const || dv < 2 || dv > kMaxDivConst)
                    return false;
            }
            Node n;
            n.leaf = false;
            n.op = uint8_t(binOpOf(in.op));
            n.l = b;
            n.r = c;
            n.def = k;
            m_nodes.push_back(n);
            value = int(m_nodes.size() - 1);
        } else if (in.op == stOp(ModeG, StX32) && tagOf(in.w[0]) == 0) {
            LoopStmt t;
            t.target = m_g.cached && in.w[0] == m_g.cacheAddr ? LoopStmt::Cached : LoopStmt::Global;
            t.addr = in.w[0];
            if (!store(operand(in.a, k), t, {in.w[0], in.w[0] + 4}, k))
                return false;
            defines = false;
        } else if (in.op == stOp(ModeX, StX32) && element(in)) {
            LoopStmt t;
            t.target = LoopStmt::Elem;
            t.addr = in.w[0];
            t.at = at;
            t.scale = int32_t(in.w[1]);
            t.bias = int32_t(in.w[2]);
            t.extent = in.w[3];
            if (!store(operand(in.a, k), t, {in.w[0], in.w[0] + in.w[3]}, k))
                return false;
            defines = false;
        } else if ((in.op >= op::JCCI_S64 && in.op < op::JCCI_S64 + 6) ||
                   (in.op >= op::JCCG_I32 && in.op < op::JCCG_I32 + 6 && tagOf(in.w[0]) == 0)) {
            // A forward branch to a later instruction of the body or to the
            // loop step; one at a time (no test inside a test's region).
            const bool global = in.op >= op::JCCG_I32;
            const uint32_t target = at + (global ? in.w[2] : in.w[1]);
            if (m_region || target <= at || target > m_end || !startsHere(target) || m_regions >= 255)
                return false;
            int node;
            if (global) {
                LoopLeaf lf;
                lf.kind = m_g.cached && in.w[0] == m_g.cacheAddr ? LoopLeaf::Cached : LoopLeaf::Global;
                lf.addr = in.w[0];
                node = leaf(lf, k);
            } else {
                node = operand(in.a, k);
            }
            if (node < 0)
                return false;
            Emitted e;
            e.at = k;
            e.st.test = true;
            e.st.testMask = ccMask(in.op - (global ? op::JCCG_I32 : op::JCCI_S64));
            e.st.testImm = int32_t(global ? in.w[1] : in.w[0]);
            e.opens = ++m_regions;
            // The compared value, as one statement (a split would put a
            // statement between the test and its region's start: no).
            e.root = node;
            if (!shape(node, e.st, e.slots))
                return false;
            m_stmts.push_back(std::move(e));
            m_region = m_regions;
            m_join = target;
            m_testAt = k;
            m_snapReg = m_reg;
            m_snapDef = m_regDef;
            defines = false;
        } else {
            return false;
        }
        if (defines) {
            if (in.a == m_g.index)
                return false;
            m_reg[in.a] = value;
            m_regDef[in.a] = k;
        }
    }
    if (m_region)
        closeRegion(); // its target is the loop step
    return finish();
}

// Which value of which statement each register the body defines is left
// with; a value no statement computes gets a statement of its own at its
// definition (before any store could change what it read). A register a
// region defines is written by a statement of that region, every time it
// runs; any other by a statement that always runs, in the last iteration.
bool LoopReader::finish()
{
    for (int r = 0; r < 256; ++r)
        if (m_reg[size_t(r)] >= 0)
            m_outs.push_back({uint8_t(r), m_reg[size_t(r)], m_regDef[size_t(r)], 0});
    // In the order of their definitions, so that a later one writes last.
    std::stable_sort(m_outs.begin(), m_outs.end(), [](const Out& a, const Out& b) { return a.def < b.def; });
    for (const Out& o : m_outs) {
        const int n = o.node;
        Emitted* holder = nullptr;
        uint8_t value = 0;
        for (Emitted& e : m_stmts) {
            if (e.at < o.def || e.region != o.region || e.at >= o.before)
                continue;
            for (const auto& [node, v] : e.slots)
                if (node == n && !holder) {
                    holder = &e;
                    value = v;
                }
            if (holder)
                break;
        }
        if (!holder) {
            Emitted e;
            e.at = o.def;
            e.region = o.region;
            e.root = n;
            if (!shape(n, e.st, e.slots))
                return false;
            // At its definition, where what it read was as it read it.
            auto pos = std::find_if(m_stmts.begin(), m_stmts.end(), [&](const Emitted& x) { return x.at > e.at; });
            holder = &*m_stmts.insert(pos, std::move(e));
            for (const auto& [node, v] : holder->slots)
                if (node == n)
                    value = v;
        }
        LoopStmt& st = holder->st;
        if (st.outCount == sizeof st.outReg)
            return false;
        st.outValue[st.outCount] = value;
        st.outReg[st.outCount] = o.reg;
        ++st.outCount;
    }
    // A value taken from the statement before: that statement has to come
    // right before it, also with the statements of their own in between,
    // and in the same region (a test in between would leave it unset).
    for (size_t i = 0; i < m_stmts.size(); ++i)
        for (const auto& [node, v] : m_stmts[i].slots) {
            (void)v;
            const Node& x = m_nodes[size_t(node)];
            if (x.leaf && x.lf.kind == LoopLeaf::Prev &&
                (i == 0 || m_stmts[i - 1].root != x.l || m_stmts[i - 1].st.test ||
                 m_stmts[i - 1].region != m_stmts[i].region))
                return false;
        }
    for (size_t i = 0; i < m_stmts.size(); ++i) {
        Emitted& e = m_stmts[i];
        e.st.always = e.region != 0;
        if (e.opens) {
            size_t n = 0;
            while (i + 1 + n < m_stmts.size() && m_stmts[i + 1 + n].region == e.opens)
                ++n;
            if (n > 255)
                return false;
            e.st.skip = uint8_t(n);
        }
    }
    for (Emitted& e : m_stmts)
        m_g.stmts.push_back(e.st);
    return !m_g.stmts.empty();
}

// The global the body stores and also loads (32 bits at one address, no
// other store overlapping it): kept in a host register by the group.
void chooseCache(const std::vector<std::pair<uint32_t, Insn>>& body, LoopGroup& g)
{
    const uint8_t ldg32 = ldOp(ModeG, LdI32), ldgU32 = ldOp(ModeG, LdU32), stg32 = stOp(ModeG, StX32);
    for (const auto& [at, st] : body) {
        (void)at;
        if (st.op != stg32 || tagOf(st.w[0]))
            continue;
        const uint32_t a = st.w[0];
        bool loaded = false, clash = false;
        for (const auto& [at2, in] : body) {
            (void)at2;
            if ((in.op == ldg32 || in.op == ldgU32) && in.w[0] == a)
                loaded = true;
            const OpInfo& info = opInfo(in.op);
            if (!info.isStore)
                continue;
            uint32_t from = untag(in.w[0]), to = from + info.width;
            if (info.mode == ModeX)
                to = from + in.w[3];
            if (info.mode == ModeX || (info.mode == ModeG && from != a))
                clash = clash || (from < a + 4 && a < to);
        }
        if (loaded && !clash) {
            g.cached = true;
            g.cacheAddr = a;
            return;
        }
    }
}

// Finds the counting loops of one function (its instructions in order) and
// marks the first instruction of each body that is not a later member of a
// fused group.
void findLoops(const std::vector<std::pair<uint32_t, Insn>>& insns, const std::vector<bool>& member, uint32_t start,
               std::vector<uint8_t>& exec, std::vector<LoopGroup>& loops)
{
    for (size_t j = 1; j < insns.size(); ++j) {
        const Insn& branch = insns[j].second;
        const Insn& step = insns[j - 1].second;
        if (branch.op < op::JCCI_S64 || branch.op >= op::JCCI_S64 + 6 || step.op != op::ADDI_I32 ||
            step.a != branch.a || step.b != branch.a)
            continue;
        const uint32_t top = insns[j].first + int32_t(branch.w[1]);
        if (top >= insns[j - 1].first || top < start || member[(top - start) / 4])
            continue;
        size_t t = j - 1;
        while (t > 0 && insns[t - 1].first >= top)
            --t;
        if (insns[t].first != top || j - 1 - t > kLoopBodyMax || loops.size() >= 0xFFFF)
            continue;
        const std::vector<std::pair<uint32_t, Insn>> body(insns.begin() + long(t), insns.begin() + long(j - 1));
        LoopGroup g;
        g.top = top;
        g.exit = insns[j].first + uint32_t(branch.length());
        g.index = branch.a;
        g.step = int32_t(step.w[0]);
        g.limit = int32_t(branch.w[0]);
        g.cc = uint8_t(branch.op - op::JCCI_S64);
        chooseCache(body, g);
        if (!LoopReader(g, insns[j - 1].first).read(body))
            continue;
        static std::atomic<uint64_t> groups{0};
        g.id = ++groups;
        const uint16_t number = uint16_t(loops.size());
        exec[top] = Loop;
        exec[top + 2] = uint8_t(number);
        exec[top + 3] = uint8_t(number >> 8);
        loops.push_back(std::move(g));
    }
}

// ---- Call groups -----------------------------------------------------------------

using Insns = std::vector<std::pair<uint32_t, Insn>>;
constexpr size_t kNoMove = SIZE_MAX;

// A G-mode load (its W1 and kind) as a call move's value.
void loadInto(CallMove& m, uint32_t w1, uint8_t kind)
{
    static const uint8_t values[] = {CallMove::I8,  CallMove::U8,  CallMove::I16, CallMove::U16,
                                     CallMove::I32, CallMove::U32, CallMove::X64};
    m.src = untag(w1);
    m.srcBit = uint8_t(tagOf(w1));
    m.value = kind == LdB1 ? uint8_t(m.srcBit ? CallMove::Bit : CallMove::Bool) : values[kind];
}

// A G-mode store (its W1 and kind) as a call move's store.
void storeInto(CallMove& m, uint32_t w1, uint8_t kind)
{
    static const uint8_t stores[] = {CallMove::St8, CallMove::St16, CallMove::St32, CallMove::St64};
    m.dst = untag(w1);
    m.dstBit = uint8_t(tagOf(w1));
    m.store = kind == StB1 ? uint8_t(m.dstBit ? CallMove::StBit : CallMove::StBool) : stores[kind];
}

// The move whose store is insns[j] (a constant, a global or a bit test of a
// global stored into a global), its instructions from `lo` on; the index of
// its first instruction, or kNoMove.
size_t readMove(const Insns& insns, size_t j, size_t lo, CallMove& m)
{
    const Insn& st = insns[j].second;
    const OpInfo& si = opInfo(st.op);
    if (!si.isStore || si.mode != ModeG || j < lo + 1)
        return kNoMove;
    m = CallMove{};
    storeInto(m, st.w[0], si.kind);
    m.reg = st.a;
    const Insn& v = insns[j - 1].second;
    if (v.a != st.a)
        return kNoMove;
    if (v.op == op::LDI || v.op == op::LDIZ) {
        m.value = CallMove::Const;
        m.setConstant(v.op == op::LDIZ ? uint64_t(v.w[0]) : uint64_t(int64_t(int32_t(v.w[0]))));
        return j - 1;
    }
    const OpInfo& li = opInfo(v.op);
    if (li.isLoad && li.mode == ModeG) {
        loadInto(m, v.w[0], li.kind);
        return j - 1;
    }
    // LDG.I32|U32, ADDI.I32|ADDI.U32|ANDI of it, ANDI of that, CMPI.cc of
    // the mask, the comparison stored as a bit.
    if (st.op != stOp(ModeG, StB1) || j < lo + 4)
        return kNoMove;
    const Insn& ld = insns[j - 4].second;
    const Insn& add = insns[j - 3].second;
    const Insn& msk = insns[j - 2].second;
    const uint8_t ldg32 = ldOp(ModeG, LdI32), ldgU32 = ldOp(ModeG, LdU32);
    if ((ld.op != ldg32 && ld.op != ldgU32) ||
        (add.op != op::ADDI_I32 && add.op != op::ADDI_U32 && add.op != op::ANDI) || add.b != ld.a ||
        msk.op != op::ANDI || msk.b != add.a || v.op < op::CMPI_S64 || v.op >= op::CMPI_S64 + 6 || v.b != msk.a)
        return kNoMove;
    m.value = CallMove::BitTest;
    m.flags = uint8_t((ld.op == ldgU32 ? kZeroExt : 0) |
                      (add.op == op::ADDI_U32 ? kAddU32 : add.op == op::ANDI ? kAnd : 0));
    m.src = ld.w[0];
    m.k = int32_t(add.w[0]);
    m.mask = int32_t(msk.w[0]);
    m.cmp = int32_t(v.w[0]);
    m.cc = ccMask(v.op - op::CMPI_S64);
    m.tmp[0] = ld.a;
    m.tmp[1] = add.a;
    m.tmp[2] = msk.a;
    return j - 4;
}

// An output: a global (a member of the instance) loaded and stored, at
// insns[j] and insns[j + 1].
bool readOutput(const Insns& insns, size_t j, size_t end, CallMove& m)
{
    if (j + 1 >= end)
        return false;
    const Insn& ld = insns[j].second;
    const Insn& st = insns[j + 1].second;
    const OpInfo& li = opInfo(ld.op);
    const OpInfo& si = opInfo(st.op);
    if (!li.isLoad || li.mode != ModeG || !si.isStore || si.mode != ModeG || st.a != ld.a)
        return false;
    m = CallMove{};
    loadInto(m, ld.w[0], li.kind);
    storeInto(m, st.w[0], si.kind);
    m.reg = ld.a;
    return true;
}

// Whether a move's global lies among the members of the instance at `inst`:
// an input is stored there, an output read from there.
bool inMembers(uint32_t addr, uint32_t inst) { return inst != 0 && addr - inst < kCallMemberSpan; }

// Whether the call at insns[c] is followed by an output of the instance.
bool readsMember(const Insns& insns, size_t c, uint32_t inst)
{
    CallMove m;
    return readOutput(insns, c + 1, insns.size(), m) && inMembers(m.src, inst);
}

// Leaves out the register writes of moves[from, to) that a later write of
// the same sequence overwrites; `later` holds the registers written after it.
void dropDeadWrites(std::vector<CallMove>& moves, size_t from, size_t to, std::array<bool, 256> later)
{
    for (size_t i = to; i-- > from;) {
        CallMove& m = moves[i];
        m.live = 0;
        if (!later[m.reg])
            m.live |= CallMove::kValueLive;
        later[m.reg] = true;
        if (m.value == CallMove::BitTest) {
            // Written in the order tmp[0], tmp[1], tmp[2], then the value.
            for (int t = 2; t >= 0; --t) {
                if (!later[m.tmp[t]])
                    m.live |= CallMove::kTmpLive;
                later[m.tmp[t]] = true;
            }
        }
    }
}

// Marks the call rows of one function (see CallHead): the inputs read
// backwards from the instance's constant, then the outputs up to the next
// row's first input. Each group's head and moves go to the end of `calls`;
// the first instruction's operand word says where its head is.
void findCalls(const Insns& insns, const std::vector<bool>& member, uint32_t start, std::vector<uint8_t>& exec,
               std::vector<CallSlot>& calls)
{
    struct Row {
        size_t first, call;
        CallHead head;
        std::vector<CallMove> moves;
    };
    std::vector<Row> rows;
    for (size_t c = 2; c < insns.size(); ++c) {
        const Insn& call = insns[c].second;
        const Insn& arg = insns[c - 1].second;
        const Insn& k = insns[c - 2].second;
        if (call.op != op::CALLT || arg.op != op::STA_X32 || arg.w[0] != 0 ||
            (k.op != op::LDI && k.op != op::LDIZ) || k.a != arg.a)
            continue;
        Row r;
        r.call = c;
        r.first = c - 2;
        const size_t lo = rows.empty() ? 0 : rows.back().call + 1;
        std::vector<std::pair<size_t, CallMove>> in; // first instruction, move; the last input first
        const uint32_t inst = k.w[0];
        for (size_t j = c - 2; j > lo && in.size() < kCallMovesMax;) {
            CallMove m;
            const size_t from = readMove(insns, j - 1, lo, m);
            if (from == kNoMove || !inMembers(m.dst, inst))
                break;
            in.emplace_back(from, m);
            j = from;
        }
        // A group starts at no instruction that another group's handler
        // reads as its later member.
        while (!in.empty() && member[(insns[in.back().first].first - start) / 4])
            in.pop_back();
        if (in.empty() && member[(insns[c - 2].first - start) / 4])
            continue;
        if (in.empty() && !readsMember(insns, c, inst))
            continue; // nothing to group: the constant argument and its call are a pair
        if (!in.empty())
            r.first = in.back().first;
        for (auto it = in.rbegin(); it != in.rend(); ++it)
            r.moves.push_back(it->second);
        r.head.inputs = uint8_t(r.moves.size());
        r.head.instReg = k.a;
        r.head.inst = k.op == op::LDIZ ? uint64_t(k.w[0]) : uint64_t(int64_t(int32_t(k.w[0])));
        r.head.slot = call.w[0];
        r.head.dest = call.a;
        r.head.callAt = insns[c].first;
        rows.push_back(std::move(r));
    }
    std::vector<uint32_t> heads;
    for (size_t n = 0; n < rows.size(); ++n) {
        Row& r = rows[n];
        const size_t end = n + 1 < rows.size() ? rows[n + 1].first : insns.size();
        size_t j = r.call + 1;
        for (CallMove m; r.moves.size() - r.head.inputs < kCallMovesMax && readOutput(insns, j, end, m) &&
                         inMembers(m.src, uint32_t(r.head.inst));
             j += 2)
            r.moves.push_back(m);
        r.head.outputs = uint8_t(r.moves.size() - r.head.inputs);
        // The inputs come before the instance's register is written, the
        // outputs after the call's register.
        std::array<bool, 256> later{};
        later[r.head.instReg] = true;
        dropDeadWrites(r.moves, 0, r.head.inputs, later);
        dropDeadWrites(r.moves, r.head.inputs, r.moves.size(), std::array<bool, 256>{});
        r.head.exit = j < insns.size() ? insns[j].first : uint32_t(insns[j - 1].first + insns[j - 1].second.length());
        const uint32_t at = insns[r.first].first;
        const uint32_t index = uint32_t(calls.size());
        exec[at] = CallGroupOp;
        std::memcpy(&exec[at + 4], &index, 4);
        // The previous row goes on into this one when it ends here.
        if (n > 0 && rows[n - 1].head.exit == at)
            calls[heads.back()].head.next = index;
        heads.push_back(index);
        CallSlot head;
        head.head = r.head;
        calls.push_back(head);
        for (const CallMove& m : r.moves) {
            CallSlot slot;
            slot.move = m;
            calls.push_back(slot);
        }
    }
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

void fuseCode(const uint8_t* code, uint32_t size, const std::vector<DirEntry>& directory, std::vector<uint8_t>& exec,
              std::vector<LoopGroup>& loops, std::vector<CallSlot>& calls)
{
    exec.assign(code, code + size);
    loops.clear();
    calls.clear();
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
        const uint32_t start = funcs[f].first;
        // Instructions that a group's handler reads as its later members:
        // a loop group may not start at one of them.
        std::vector<bool> member((end - start + 3) / 4, false);
        auto covered = [&](size_t from, size_t to) {
            for (size_t at = from; at < to; at += 4)
                member[(at - start) / 4] = true;
        };
        std::vector<std::pair<uint32_t, Insn>> insns;
        bool whole = true;
        size_t off = start;
        while (off < end) {
            Insn first;
            if (decode(code, end, off, first) != DecodeStatus::Ok) {
                // Invalid here stays invalid in the copy (0xFF is no internal opcode).
                if (isInternal(code[off]))
                    exec[off] = 0xFF;
                whole = false;
                break;
            }
            const size_t next = off + first.length();
            // Up to five instructions from here.
            Insn ahead[5];
            size_t aheadCount = 1, aheadEnd = next;
            ahead[0] = first;
            while (aheadCount < 5 && aheadEnd < end && decode(code, end, aheadEnd, ahead[aheadCount]) == DecodeStatus::Ok)
                aheadEnd += ahead[aheadCount++].length();
            size_t groupEnd = next;
            if (const size_t taken = fuseMaskTest(ahead, aheadCount, exec.data() + off)) {
                groupEnd = off;
                for (size_t k = 0; k < taken; ++k)
                    groupEnd += ahead[k].length();
            } else if (aheadCount >= 2) {
                const Insn& second = ahead[1];
                const Insn& third = ahead[2];
                const size_t after = next + second.length();
                if (aheadCount >= 3) {
                    const size_t last = after + third.length();
                    if (aheadCount >= 4 && fuseQuad(first, second, third, ahead[3], exec.data() + off))
                        groupEnd = last + ahead[3].length();
                    else if (fuseTriple(first, second, third, exec.data() + off))
                        groupEnd = last;
                }
                if (groupEnd == next && fusePair(first, second, exec.data() + off))
                    groupEnd = after;
            }
            covered(next, groupEnd);
            // Every instruction of the function, in order, for the loops.
            for (size_t at = off; at < groupEnd;) {
                Insn in;
                decode(code, end, at, in);
                insns.emplace_back(uint32_t(at), in);
                at += in.length();
            }
            off = groupEnd;
        }
        // Call rows: a stored bit test right before a constant argument and
        // its call (whose handler the test's handler then enters, so the
        // constant is a later member of the test).
        for (size_t k = 0; k + 5 < insns.size(); ++k) {
            uint8_t* const first = exec.data() + insns[k].first;
            if (first[0] == LoadAddMaskCompare && (first[2] & kWithStore) &&
                exec[insns[k + 5].first] == ConstArgCall) {
                first[2] |= kThenCall;
                member[(insns[k + 5].first - start) / 4] = true;
            }
        }
        if (whole) {
            findLoops(insns, member, start, exec, loops);
            findCalls(insns, member, start, exec, calls);
        }
    }
}

} // namespace plc::vm::fused
