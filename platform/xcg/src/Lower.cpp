// From a checked tree to bytecode. Statements are lowered one by one in chain
// order; an expression is evaluated bottom-up into the registers r1..r254,
// allocated like a stack (a value always lands in the lowest free register),
// and no value lives in a register from one statement to the next. Address
// trees fold into one addressing mode where their shape allows: a global or
// a literal with a constant offset is an absolute access, a frame variable a
// frame access, a member of a function block's own instance an instance
// access, an element of a global array an indexed access checked against the
// array's extent; everything else is computed into a register, an array
// element of known extent with an explicit check of its index. Conditions
// become branches, not values.

#include "Lower.h"

#include <base/Local8.h>
#include <plcvm/isa/Encoding.h>
#include <plcvm/isa/Natives.h>
#include <plcvm/isa/Opcodes.h>

#include <algorithm>
#include <climits>
#include <map>
#include <unordered_map>

namespace vp::xcg::detail {

quint32 codeLimit(int target)
{
    switch (target) {
    case 2:
        return 64u * 1024;
    case 5:
        return 128u * 1024;
    default:
        return 512u * 1024;
    }
}

namespace {

namespace k = vp::xcg::kind;
namespace isa = plc::isa;
namespace op = plc::isa::op;
using Node = tagXcgTreeNode;

constexpr int kFirstRegister = 1;
constexpr int kLastRegister = 254;
// The fault an index outside its array raises, the one the machine's own
// indexed access raises (plc::vm::FaultArrayBounds).
constexpr quint32 kArrayBoundsFault = 257;

const tagXcgSymbol* symbolOf(const Node* n)
{
    return valuePointer<const tagXcgSymbol>(n);
}

bool isComparison(int kind)
{
    return kind >= k::Eq && kind <= k::Lt;
}

bool isConversion(int kind)
{
    return (kind >= k::ConvFrom1 && kind <= k::ConvFrom11) || kind == k::ConvFrom12 || kind == k::ConvFrom13;
}

int conversionSource(int kind)
{
    return kind == k::ConvFrom12 ? vt::Int64 : kind == k::ConvFrom13 ? vt::UInt64 : kind - 23;
}

// The value type a node's value has in a register (comparisons give BOOL).
int resultVt(const Node* n)
{
    return isComparison(n->kind) ? vt::Bool : n->valueType;
}

isa::Cond condOf(int kind)
{
    switch (kind) {
    case k::Eq: return isa::CcEQ;
    case k::Ne: return isa::CcNE;
    case k::Ge: return isa::CcGE;
    case k::Gt: return isa::CcGT;
    case k::Le: return isa::CcLE;
    default: return isa::CcLT;
    }
}

isa::Cond inverse(isa::Cond c)
{
    switch (c) {
    case isa::CcEQ: return isa::CcNE;
    case isa::CcNE: return isa::CcEQ;
    case isa::CcLT: return isa::CcGE;
    case isa::CcLE: return isa::CcGT;
    case isa::CcGT: return isa::CcLE;
    default: return isa::CcLT;
    }
}

isa::LoadKind loadKind(int v)
{
    switch (v) {
    case vt::Int8: return isa::LdI8;
    case vt::Int16: return isa::LdI16;
    case vt::Int32: return isa::LdI32;
    case vt::UInt8: return isa::LdU8;
    case vt::UInt16: return isa::LdU16;
    case vt::Bool:
    case vt::Bit: return isa::LdB1;
    case vt::Real64:
    case vt::Int64:
    case vt::UInt64: return isa::LdX64;
    default: return isa::LdU32;
    }
}

isa::StoreKind storeKind(int v)
{
    switch (v) {
    case vt::Int8:
    case vt::UInt8: return isa::StX8;
    case vt::Int16:
    case vt::UInt16: return isa::StX16;
    case vt::Bool:
    case vt::Bit: return isa::StB1;
    case vt::Real64:
    case vt::Int64:
    case vt::UInt64: return isa::StX64;
    default: return isa::StX32;
    }
}

int accessWidth(int v)
{
    const int w = valueWidth(v);
    return w ? w : 4;
}

// Bits of a shift or rotation of a value type.
int shiftWidth(int v)
{
    switch (v) {
    case vt::Int16:
    case vt::UInt16: return 16;
    case vt::Int32:
    case vt::UInt32:
    case vt::Address:
    case vt::Real32: return 32;
    case vt::Real64:
    case vt::Int64:
    case vt::UInt64: return 64;
    default: return 8;
    }
}

// The canonical 64-bit register content of a constant of a value type.
qint64 canonical(int v, quint64 bits)
{
    switch (v) {
    case vt::Int8: return qint8(bits & 0xFF);
    case vt::Int16: return qint16(bits & 0xFFFF);
    case vt::Int32: return qint32(bits & 0xFFFFFFFFu);
    case vt::UInt8: return qint64(bits & 0xFF);
    case vt::UInt16: return qint64(bits & 0xFFFF);
    case vt::UInt32:
    case vt::Address:
    case vt::Real32: return qint64(bits & 0xFFFFFFFFu);
    case vt::Bool:
    case vt::Bit: return (bits & 0xFF) ? 1 : 0;
    default: return qint64(bits);
    }
}

bool fitsI32(qint64 v)
{
    return v >= INT32_MIN && v <= INT32_MAX;
}

// The range of the canonical values of an integer value type.
void rangeOf(int v, qint64& lo, qint64& hi, bool& unsigned64)
{
    unsigned64 = false;
    switch (v) {
    case vt::Int8: lo = -128; hi = 127; return;
    case vt::Int16: lo = -32768; hi = 32767; return;
    case vt::Int32: lo = INT32_MIN; hi = INT32_MAX; return;
    case vt::UInt8: lo = 0; hi = 255; return;
    case vt::UInt16: lo = 0; hi = 65535; return;
    case vt::UInt32:
    case vt::Address: lo = 0; hi = 0xFFFFFFFFLL; return;
    case vt::Bool:
    case vt::Bit: lo = 0; hi = 1; return;
    case vt::UInt64: unsigned64 = true; lo = 0; hi = LLONG_MAX; return;
    default: lo = LLONG_MIN; hi = LLONG_MAX; return;
    }
}

int canonOp(int t)
{
    switch (t) {
    case vt::Int8: return op::SEXT8;
    case vt::Int16: return op::SEXT16;
    case vt::Int32: return op::SEXT32;
    case vt::UInt8: return op::ZEXT8;
    case vt::UInt16: return op::ZEXT16;
    case vt::UInt32:
    case vt::Address: return op::ZEXT32;
    default: return -1;
    }
}

// The value a constant operand has in the integer type v, as valueAs would
// load it: its own canonical value brought into v. The tree leaves a
// literal in its own type (an INT 3 beside a DINT) or wraps it in integer
// conversions; the immediate forms take it all the same. False for
// anything else, a real constant, or a target that is not a plain integer.
bool constIn(const Node* c, int v, qint64& out)
{
    if (!isIntLike(v) || v == vt::Bool || v == vt::Bit)
        return false;
    qint64 own;
    if (c->kind == k::Const && isIntLike(c->valueType))
        own = canonical(c->valueType, c->value);
    else if (!(isConversion(c->kind) && isIntLike(conversionSource(c->kind)) && constIn(c->child[0], c->valueType, own)))
        return false;
    out = canonical(v, quint64(own));
    return true;
}

// The constant right side of a comparison made in v: as constIn, or a
// constant of v itself (BOOL included).
bool compareConst(const Node* c, int v, qint64& out)
{
    if (constIn(c, v, out))
        return true;
    if (c->kind != k::Const || c->valueType != v || !isIntLike(v))
        return false;
    out = canonical(v, c->value);
    return true;
}

// True when every value of integer operand n converts exactly into a real
// type with `mantissa` bits (24: REAL, 53: LREAL).
bool exactInReal(const Node* n, int mantissa)
{
    const int t = resultVt(n);
    if (!isIntLike(t))
        return false;
    if (n->kind == k::Const) {
        const qint64 c = canonical(t, n->value);
        const qint64 limit = qint64(1) << mantissa;
        return !(t == vt::UInt64 && c < 0) && c <= limit && c >= -limit;
    }
    qint64 lo, hi;
    bool unsigned64;
    rangeOf(t, lo, hi, unsigned64);
    const qint64 limit = qint64(1) << mantissa;
    return !unsigned64 && lo >= -limit && hi <= limit;
}

// A comparison's operands and the type it is made in. The tree compares an
// integer with a literal it typed as LREAL or REAL through conversions of
// both sides into the real type; integers the real type holds exactly
// compare the same as 64-bit integers, without the conversions.
struct Comparison {
    const Node* lhs;
    const Node* rhs;
    int vt;
};

Comparison comparisonOf(const Node* c)
{
    Comparison o{c->child[0], c->child[1], c->valueType};
    if (o.vt != vt::Real64 && o.vt != vt::Real32)
        return o;
    const int mantissa = o.vt == vt::Real64 ? 53 : 24;
    const Node* source[2];
    for (int i = 0; i < 2; ++i) {
        const Node* n = c->child[i];
        if (!isConversion(n->kind) || !exactInReal(n->child[0], mantissa))
            return o;
        source[i] = n->child[0];
    }
    return Comparison{source[0], source[1], vt::Int64};
}

enum Class { I32, U32, X64, F32, F64 };

Class arithClass(int v)
{
    switch (v) {
    case vt::Int32: return I32;
    case vt::UInt32:
    case vt::Address: return U32;
    case vt::Real32: return F32;
    case vt::Real64: return F64;
    default: return X64;
    }
}

bool isSignedVt(int v)
{
    return v == vt::Int8 || v == vt::Int16 || v == vt::Int32 || v == vt::Int64;
}

// Where an address tree leads, folded into one addressing mode.
struct Addr {
    enum Mode { G, L, R, M, X } mode = R;
    // G and X: the operand word's fixup.
    quint16 fixKind = 0;
    quint32 ref = 0;
    qint32 addend = 0;
    // L, M: the offset (M may carry a bit tag); R: the displacement.
    qint32 disp = 0;
    // R: the base register; X: the index register.
    int reg = -1;
    // X: scale (0: bit indexing), bias, extent (0: unchecked).
    qint32 scale = 1;
    qint32 bias = 0;
    quint32 extent = 0;
};

class Lowerer {
public:
    Lowerer(const Node* root, const FrameLayout& frame, TreeFacts& facts, const XcgContext& context,
            LoweredCode& out)
        : m_root(root), m_frame(frame), m_facts(facts), m_ctx(context), m_out(out)
    {
    }

    int run(QString* error);

private:
    struct Slot {
        qint32 offset = 0;
        quint32 size = 0;
        quint8 vt = 0;
        bool param = false;
        bool block = false;
    };
    struct Patch {
        size_t insnWord;
        size_t operandWord;
        int label;
    };
    struct Info {
        int need = 1;
        bool call = false;
    };

    bool fail(const QString& message, int code = result::MalformedTree)
    {
        if (m_code == 0) {
            m_code = code;
            m_error = message;
        }
        return false;
    }

    // ---- emission
    size_t emit(quint8 opc, int a = 0, int b = 0, int c = 0, std::initializer_list<quint32> w = {});
    size_t here() const { return m_words.size(); }
    void fixup(size_t word, quint16 kind, quint32 ref, qint32 addend);
    int newLabel()
    {
        m_labels.push_back(-1);
        return int(m_labels.size()) - 1;
    }
    void bind(int label) { m_labels[size_t(label)] = qint64(m_words.size()); }
    void jump(int label) { patch(emit(op::JMP, 0, 0, 0, {0}), 1, label); }
    void patch(size_t insn, size_t operand, int label) { m_patches.push_back({insn, insn + operand, label}); }

    // ---- registers
    int alloc();
    void freeTo(int top) { m_top = top; }

    // ---- symbols
    quint32 symbolIndex(quint8 kind, quint8 v, const std::string& name);
    quint32 literalIndex(const tagXcgDataBlock* block);
    const Slot* slotOf(const tagXcgSymbol* s) const;

    // ---- statements
    bool chain(const Node* first);
    bool statement(const Node* n);
    bool assign(const Node* n);
    bool loop(const Node* n);
    // The loop variable a call-free While loop keeps in a register: a DINT
    // global or program variable compared in the loop's condition, read
    // and written inside the loop only by its name (null when the loop
    // does not qualify).
    const tagXcgSymbol* loopVariable(const Node* n) const;
    bool keepsOut(const Node* n, const tagXcgSymbol* s, const Node* target) const;
    bool pinned(const Node* n) const
    {
        return m_pin && n->kind == k::SymbolValue && n->valueType == vt::Int32 && symbolOf(n) == m_pin;
    }
    bool ret(const Node* n);
    bool pouEnd();
    void exitCheck();
    bool stringResultCopy(int dst, const tagXcgSymbol* resultSymbol);

    // ---- values
    int value(const Node* n);
    int valueAs(const Node* n, int expect);
    int constant(const Node* n);
    int symbolValue(const Node* n);
    int unary(const Node* n);
    int binary(const Node* n);
    int compare(const Node* n);
    int select(const Node* n);
    int call(const Node* n, bool asValue);
    int addressValue(const Node* n);
    void convertInt(int r, int s, int t);
    void convert(int r, int s, int t);
    void canonicalise(int r, int v);
    void loadConst(int r, qint64 v);
    bool branch(const Node* c, bool sense, int label);

    // ---- addresses
    bool fold(const Node* n, Addr& a);
    bool foldIndexed(const Node* base, const Node* index, bool bits, quint32 extent, Addr& a);
    bool checkedIndex(const Node* base, const Node* index, bool bits, quint32 extent, Addr& a);
    void boundsCheck(int offset, quint32 extent);
    bool computed(const Node* base, const Node* operand, quint8 opc, Addr& a);
    int materialize(const Addr& a, int dst);
    void memory(bool load, int kind, int width, bool bit, int reg, const Addr& a, bool bitValue = false);
    void access(bool load, int kind, int reg, const Addr& a);
    void bitInByte(bool load, int reg, const Addr& a);
    bool isInstance(const Node* n) const;
    bool placedAtBit(const Addr& a) const;
    bool staticAddress(const Node* n) const;
    bool symbolAddress(const tagXcgSymbol* s, Addr& a);
    void collectTargets(const Node* first);
    bool cheap(const Node* n, int budget) const;
    Info info(const Node* n);

    const Node* m_root;
    const FrameLayout& m_frame;
    TreeFacts& m_facts;
    const XcgContext& m_ctx;
    LoweredCode& m_out;

    std::vector<quint32> m_words;
    std::vector<qint64> m_labels;
    std::vector<Patch> m_patches;
    std::unordered_map<const Node*, int> m_targets;  // Empty nodes that a Jump names
    std::vector<int> m_loopEnds;
    std::unordered_map<const tagXcgSymbol*, Slot> m_slots;
    std::map<std::pair<int, std::string>, quint32> m_symbolIndex;
    std::map<std::string, quint32> m_literalIndex;
    NodeMap<Info> m_info;  // register needs of the expressions met so far
    int m_top = kFirstRegister;
    int m_base = kFirstRegister;             // first register a statement may use
    qint64 m_copyLimit = -1;                 // see call()
    const tagXcgSymbol* m_pin = nullptr;     // the loop variable kept in m_pinReg
    int m_pinReg = 0;
    Addr m_pinAddr;                          // its place in memory
    int m_maxReg = 0;
    quint32 m_outgoing = 0;
    quint32 m_instanceSize = 0;
    const tagXcgSymbol* m_hidden = nullptr;   // the hidden STRING-result parameter
    const tagXcgSymbol* m_result = nullptr;   // the STRING result variable
    int m_code = 0;
    QString m_error;
};

// ---- emission ------------------------------------------------------------------

size_t Lowerer::emit(quint8 opc, int a, int b, int c, std::initializer_list<quint32> w)
{
    isa::Insn in;
    in.op = opc;
    in.a = quint8(a);
    in.b = quint8(b);
    in.c = quint8(c);
    size_t i = 0;
    for (quint32 x : w)
        if (i < 4)
            in.w[i++] = x;
    const size_t at = m_words.size();
    isa::encode(in, m_words);
    return at;
}

void Lowerer::fixup(size_t word, quint16 kind, quint32 ref, qint32 addend)
{
    m_out.fixups.push_back(isa::PvmoFixup{quint32(4 * word), kind, ref, addend});
}

int Lowerer::alloc()
{
    if (m_top > kLastRegister) {
        fail(QStringLiteral("an expression needs more than %1 registers").arg(kLastRegister - kFirstRegister + 1),
             result::TooComplex);
        return kLastRegister;  // keeps the emission going until the failure is seen
    }
    const int r = m_top++;
    m_maxReg = std::max(m_maxReg, r);
    return r;
}

quint32 Lowerer::symbolIndex(quint8 kind, quint8 v, const std::string& name)
{
    const auto key = std::make_pair(int(kind), name);
    auto it = m_symbolIndex.find(key);
    if (it != m_symbolIndex.end())
        return it->second;
    const quint32 index = quint32(m_facts.symbols.size());
    m_facts.symbols.push_back(ObjectSymbol{kind, v, name});
    m_symbolIndex.emplace(key, index);
    return index;
}

quint32 Lowerer::literalIndex(const tagXcgDataBlock* block)
{
    const std::string bytes(reinterpret_cast<const char*>(block->bytes), block->count);
    auto it = m_literalIndex.find(bytes);
    if (it != m_literalIndex.end())
        return it->second;
    const quint32 index = quint32(m_facts.literals.size());
    m_facts.literals.push_back(bytes);
    m_literalIndex.emplace(bytes, index);
    return index;
}

const Lowerer::Slot* Lowerer::slotOf(const tagXcgSymbol* s) const
{
    auto it = m_slots.find(s);
    return it == m_slots.end() ? nullptr : &it->second;
}

// ---- the POU ----------------------------------------------------------------------

int Lowerer::run(QString* error)
{
    for (size_t i = 0; i < m_facts.symbols.size(); ++i)
        m_symbolIndex.emplace(std::make_pair(int(m_facts.symbols[i].kind), m_facts.symbols[i].name), quint32(i));
    for (size_t i = 0; i < m_facts.literals.size(); ++i)
        m_literalIndex.emplace(m_facts.literals[i], quint32(i));
    for (const FrameSlot& p : m_frame.params)
        m_slots.emplace(p.symbol, Slot{p.offset, p.size, p.vt, true, false});
    for (const FrameSlot& l : m_frame.locals)
        m_slots.emplace(l.symbol, Slot{l.offset, l.size, l.vt, false, l.vt == quint8(vt::Block)});

    const tagXcgSymbol* pou = m_facts.pou;
    const QString pouName = symbolText(pou);
    // A function with a STRING result returns it through its last parameter,
    // named like the function; its result variable is the block local of that name.
    if (m_facts.pouType == 2 && !m_frame.params.empty()) {
        const tagXcgSymbol* last = m_frame.params.back().symbol;
        if (symbolText(last).compare(pouName, Qt::CaseInsensitive) == 0 && m_frame.params.back().vt == vt::Address) {
            m_hidden = last;
            for (const FrameSlot& l : m_frame.locals)
                if (l.vt == quint8(vt::Block) && symbolText(l.symbol).compare(pouName, Qt::CaseInsensitive) == 0)
                    m_result = l.symbol;
        }
    }
    // Jump targets get their labels before the code that reaches them.
    collectTargets(m_root);

    // ENTER; its register count and outgoing bytes are filled in at the end.
    const size_t enter = emit(op::ENTER, 0, 0, 0, {m_frame.localsSize, 0, m_frame.paramBytes});
    // A function block's body and the actions sharing its parameters reach
    // their instance through the cache.
    const bool fbBody = m_facts.pouType == 1 ||
                        ((m_facts.pouType == 3 || m_facts.pouType == 4) && !m_frame.params.empty() &&
                         m_frame.params.front().vt == vt::Address && pouName.contains(QLatin1Char('.')));
    if (fbBody && m_ctx.instanceSize && !m_frame.params.empty()) {
        const QString fbType = m_facts.pouType == 1 ? pouName : pouName.section(QLatin1Char('.'), 0, 0);
        m_instanceSize = m_ctx.instanceSize(fbType);
        if (m_instanceSize) {
            emit(isa::ldOp(isa::ModeL, isa::LdU32), 0, 0, 0, {0});
            emit(op::ICACHE, 0, 0, 0, {m_instanceSize});
            m_out.instanceCache = true;
        }
    }
    m_maxReg = 0;

    bool ok = chain(m_root->next);
    if (m_code)
        ok = false;
    if (ok) {
        for (const Patch& p : m_patches) {
            const qint64 target = m_labels[size_t(p.label)];
            m_words[p.operandWord] = quint32(4 * (target - qint64(p.insnWord)));
        }
        m_out.nregs = quint16(m_maxReg + 1);
        m_out.outgoingBytes = std::max(m_facts.outgoingBytes, m_outgoing);
        m_words[enter] = isa::word0(op::ENTER, quint8(m_out.nregs));
        m_words[enter + 2] = m_out.outgoingBytes;
        const quint64 bytes = quint64(m_words.size()) * 4;
        if (bytes > codeLimit(m_ctx.target))
            fail(QStringLiteral("code of %1 bytes above the limit of %2 KiB")
                     .arg(bytes)
                     .arg(codeLimit(m_ctx.target) / 1024),
                 result::CodeTooLarge);
    }
    if (m_code) {
        *error = m_error;
        return m_code;
    }
    m_out.code.resize(m_words.size() * 4);
    for (size_t i = 0; i < m_words.size(); ++i)
        isa::putU32(m_out.code.data() + 4 * i, m_words[i]);
    std::sort(m_out.debug.begin(), m_out.debug.end(),
              [](const isa::PvmoDebug& a, const isa::PvmoDebug& b) { return a.codeOffset < b.codeOffset; });
    return result::Ok;
}

// ---- statements ---------------------------------------------------------------

bool Lowerer::chain(const Node* first)
{
    for (const Node* n = first; n; n = n->next) {
        if (!statement(n))
            return false;
        if (m_code)
            return false;
    }
    return true;
}

bool Lowerer::statement(const Node* n)
{
    m_top = m_base;
    // The register needs are asked within one statement's expressions: a
    // small table stays in the cache (a condition met again after a loop
    // body is simply measured again).
    m_info.clear();
    switch (n->kind) {
    case k::LocalDecl:
    case k::BlockBegin:
    case k::BlockEnd:
        return true;
    case k::PouEnd:
        return pouEnd();
    case k::Empty: {
        auto it = m_targets.find(n);
        if (it != m_targets.end())
            bind(it->second);
        return true;
    }
    case k::Jump: {
        auto it = m_targets.find(n->partner);
        if (it == m_targets.end())
            return fail(QStringLiteral("a Jump whose target is not in the POU's chain"));
        jump(it->second);
        return true;
    }
    case k::If: {
        const int end = newLabel();
        if (!branch(n->child[0], false, end))
            return false;
        if (n->child[1] && !chain(n->child[1]))
            return false;
        bind(end);
        return true;
    }
    case k::IfElse: {
        const int otherwise = newLabel();
        const int end = newLabel();
        if (!branch(n->child[0], false, otherwise))
            return false;
        if (n->child[1] && !chain(n->child[1]))
            return false;
        if (n->child[2])
            jump(end);
        bind(otherwise);
        if (n->child[2] && !chain(n->child[2]))
            return false;
        bind(end);
        return true;
    }
    case k::While:
        return loop(n);
    case k::Repeat: {
        const int top = newLabel();
        const int end = newLabel();
        bind(top);
        m_loopEnds.push_back(end);
        const bool body = !n->child[0] || chain(n->child[0]);
        m_loopEnds.pop_back();
        if (!body)
            return false;
        m_top = m_base;
        if (!branch(n->child[1], true, top))
            return false;
        bind(end);
        return true;
    }
    case k::Exit:
        if (m_loopEnds.empty())
            return fail(QStringLiteral("Exit outside a loop"));
        jump(m_loopEnds.back());
        return true;
    case k::Return:
        return ret(n);
    case k::Call:
        return call(n, false) >= 0 || !m_code;
    case k::Assign:
        return assign(n);
    default:
        return fail(QStringLiteral("%1 where a statement is needed").arg(NodeName(n->kind)));
    }
}

bool Lowerer::loop(const Node* n)
{
    // A call-free loop keeps its loop variable in a register: loaded before
    // the loop, written back where the loop ends (its test falling through
    // and every EXIT).
    const tagXcgSymbol* pin = m_pin ? nullptr : loopVariable(n);
    Addr place;
    if (pin && !symbolAddress(pin, place))
        pin = nullptr;
    int reg = 0;
    if (pin) {
        m_top = m_base;
        reg = alloc();
        memory(true, isa::LdI32, 4, false, reg, place);
        m_base = reg + 1;
        m_pin = pin;
        m_pinReg = reg;
        m_pinAddr = place;
    }
    const int top = newLabel();
    const int test = newLabel();
    const int end = newLabel();
    jump(test);
    bind(top);
    m_loopEnds.push_back(end);
    const bool body = !n->child[1] || chain(n->child[1]);
    m_loopEnds.pop_back();
    if (!body)
        return false;
    bind(test);
    m_top = m_base;
    if (!branch(n->child[0], true, top))
        return false;
    bind(end);
    if (pin) {
        m_pin = nullptr;
        m_base = reg;
        m_top = m_base;
        memory(false, isa::StX32, 4, false, reg, place);
    }
    return true;
}

// True when nothing in n (and the chains below it) reads or writes s other
// than by its name (a SymbolValue, or the whole variable as target of an
// assignment), calls, loops, returns or jumps; target is the assignment
// target allowed to be s's address.
bool Lowerer::keepsOut(const Node* n, const tagXcgSymbol* s, const Node* target) const
{
    for (; n; n = n->next) {
        switch (n->kind) {
        case k::Call:
        case k::While:
        case k::Repeat:
        case k::Return:
        case k::Jump:
        case k::PouEnd:
            return false;
        case k::Empty:
            if (m_targets.count(n))
                return false;
            break;
        case k::SymbolValue:
            if (symbolOf(n) == s && n->valueType != vt::Int32)
                return false;
            break;
        case k::GlobalAddr:
            if (symbolOf(n) == s && n != target)
                return false;
            break;
        default:
            break;
        }
        for (int i = 0; i < 3; ++i) {
            const Node* allowed = i == 0 && n->kind == k::Assign && n->valueType == vt::Int32 ? n->child[0] : nullptr;
            if (n->child[i] && !keepsOut(n->child[i], s, allowed))
                return false;
        }
    }
    return true;
}

const tagXcgSymbol* Lowerer::loopVariable(const Node* n) const
{
    const Node* c = n->child[0];
    if (!c || !isComparison(c->kind))
        return nullptr;
    const Comparison o = comparisonOf(c);
    if (o.lhs->kind != k::SymbolValue || o.lhs->valueType != vt::Int32)
        return nullptr;
    const tagXcgSymbol* s = symbolOf(o.lhs);
    if (!s || !s->type || (s->ownerKind != owner::GlobalVariable && s->ownerKind != owner::ProgramVariable))
        return nullptr;
    // A store through a direct address or another located name would miss
    // the register.
    if (m_ctx.sharesPlace) {
        const std::string name = symbolBytes(s);
        if (m_ctx.sharesPlace(vp::local8::decode(QByteArray(name.data(), int(name.size())))))
            return nullptr;
    }
    if (!keepsOut(c, s, nullptr) || (n->child[1] && !keepsOut(n->child[1], s, nullptr)))
        return nullptr;
    return s;
}

bool Lowerer::assign(const Node* n)
{
    const int v = n->valueType;
    // The loop variable kept in a register is assigned there.
    if (m_pin && n->child[0]->kind == k::GlobalAddr && symbolOf(n->child[0]) == m_pin) {
        const Node* sum = n->child[1];
        qint64 c = 0;
        if ((sum->kind == k::Add || sum->kind == k::Sub) && sum->valueType == vt::Int32 && pinned(sum->child[0]) &&
            constIn(sum->child[1], vt::Int32, c) && fitsI32(sum->kind == k::Sub ? -c : c)) {
            emit(op::ADDI_I32, m_pinReg, m_pinReg, 0, {quint32(qint32(sum->kind == k::Sub ? -c : c))});
            return true;
        }
        const int top = m_top;
        const int r = valueAs(sum, vt::Int32);
        if (r < 0)
            return false;
        emit(op::MOV, m_pinReg, r);
        freeTo(top);
        return true;
    }
    // x := x + c on a DINT (or DWORD) word: one instruction.
    if ((v == vt::Int32 || v == vt::UInt32) && (n->child[1]->kind == k::Add || n->child[1]->kind == k::Sub) &&
        n->child[1]->valueType == v && staticAddress(n->child[0])) {
        const Node* sum = n->child[1];
        const Node* other = nullptr;
        qint64 c = 0;
        if (constIn(sum->child[1], v, c))
            other = sum->child[0];
        else if (sum->kind == k::Add && constIn(sum->child[0], v, c))
            other = sum->child[1];
        Addr target, source;
        bool same = false;
        if (other && other->valueType == v) {
            if (other->kind == k::SymbolValue)
                same = symbolAddress(symbolOf(other), source);
            else if (other->kind == k::MemRead && staticAddress(other->child[0]))
                same = fold(other->child[0], source);
            same = same && fold(n->child[0], target);
            if (m_code)
                return false;
            same = same && ((target.mode == Addr::G && source.mode == Addr::G && target.fixKind == source.fixKind &&
                             target.ref == source.ref && target.addend == source.addend &&
                             target.fixKind != isa::FixFmark) ||
                            (target.mode == Addr::L && source.mode == Addr::L && target.disp == source.disp));
        }
        const qint64 cv = sum->kind == k::Sub ? -c : c;
        if (same && fitsI32(cv)) {
            if (target.mode == Addr::G) {
                const size_t at = emit(op::INCG_I32, 0, 0, 0, {0, quint32(qint32(cv))});
                fixup(at + 1, target.fixKind, target.ref, target.addend);
            } else {
                emit(op::INCL_I32, 0, 0, 0, {quint32(target.disp), quint32(qint32(cv))});
            }
            return true;
        }
    }
    const int top = m_top;
    Addr a;
    if (!fold(n->child[0], a))
        return false;
    const int r = valueAs(n->child[1], v);
    if (r < 0)
        return false;
    memory(false, storeKind(v), accessWidth(v), v == vt::Bool || v == vt::Bit, r, a,
           v == vt::Bit || (v == vt::Bool && placedAtBit(a)));
    freeTo(top);
    return true;
}

void Lowerer::exitCheck()
{
    if (!m_ctx.debug)
        return;
    const tagXcgSymbol* check = SystemSymbol(QStringLiteral("IsActiveBreakPoint"));
    const tagXcgSymbol* monitor = SystemSymbol(QStringLiteral("DebugMonitor"));
    const quint32 checkSym = symbolIndex(isa::SymExternal, check->type->valueType, "IsActiveBreakPoint");
    const quint32 monitorSym = symbolIndex(isa::SymExternal, monitor->type->valueType, "DebugMonitor");
    m_out.debug.push_back(isa::PvmoDebug{quint32(4 * here()), -1, 2});
    m_out.exitChecks = true;
    const int r = alloc();
    const int skip = newLabel();
    emit(op::LDI, r, 0, 0, {quint32(quint16(m_facts.pouCode))});
    emit(op::STA_X32, r, 0, 0, {0});
    emit(op::LDI, r, 0, 0, {0xFFFFFFFFu});
    emit(op::STA_X32, r, 0, 0, {4});
    size_t at = emit(op::CALLT, r, 0, 0, {0});
    fixup(at + 1, isa::FixSlot, checkSym, 8);
    patch(emit(op::JZ, r, 0, 0, {0}), 1, skip);
    emit(op::LDI, r, 0, 0, {0});
    emit(op::STA_X32, r, 0, 0, {0});
    emit(op::STA_X32, r, 0, 0, {4});
    at = emit(op::CALLT, r, 0, 0, {0});
    fixup(at + 1, isa::FixSlot, monitorSym, 8);
    bind(skip);
    m_outgoing = std::max<quint32>(m_outgoing, 8);
    freeTo(r);
}

// Copies a STRING result into the caller's buffer (the hidden parameter),
// bounded by the result's capacity, and leaves the buffer's address in dst.
bool Lowerer::stringResultCopy(int dst, const tagXcgSymbol* resultSymbol)
{
    const Slot* hidden = slotOf(m_hidden);
    if (!hidden)
        return fail(QStringLiteral("a STRING result without the hidden result parameter"));
    emit(isa::ldOp(isa::ModeL, isa::LdU32), dst, 0, 0, {quint32(hidden->offset)});
    Addr source;
    const Slot* local = slotOf(resultSymbol);
    const int src = alloc();
    quint32 capacity = 0;
    if (local && !local->param) {
        emit(op::LEA_L, src, 0, 0, {quint32(local->offset)});
        capacity = local->size;
    } else if (local) {
        emit(isa::ldOp(isa::ModeL, isa::LdU32), src, 0, 0, {quint32(local->offset)});
        capacity = resultSymbol->type ? resultSymbol->type->size : 0;
    } else if (resultSymbol->ownerKind == owner::GlobalVariable || resultSymbol->ownerKind == owner::ProgramVariable) {
        const size_t at = emit(op::LDIZ, src, 0, 0, {0});
        fixup(at + 1, isa::FixData, symbolIndex(isa::SymData, quint8(vt::Block), symbolBytes(resultSymbol)), 0);
        capacity = resultSymbol->type ? resultSymbol->type->size : 0;
    } else {
        return fail(QStringLiteral("the STRING result %1 has no place").arg(symbolText(resultSymbol)));
    }
    if (capacity == 0)
        return fail(QStringLiteral("the STRING result %1 has no size").arg(symbolText(resultSymbol)));
    const int count = alloc();
    loadConst(count, qint64(capacity) - 1);
    emit(op::SCPY, dst, src, count);
    freeTo(dst + 1);
    return true;
}

bool Lowerer::ret(const Node* n)
{
    const Node* c = n->child[0];
    if (m_facts.pouType != 2 || !c) {
        exitCheck();
        emit(op::RET0);
        return true;
    }
    const int r = alloc();
    if (n->valueType == vt::Block) {
        // RETURN of a STRING variable: the caller reads its buffer, so the
        // result is copied there first.
        if (!stringResultCopy(r, symbolOf(c)))
            return false;
    } else if (m_hidden && m_result && c->kind == k::LocalAddr && symbolOf(c) == m_result) {
        if (!stringResultCopy(r, m_result))
            return false;
    } else {
        freeTo(r);
        if (valueAs(c, n->valueType) != r)
            return false;
    }
    exitCheck();
    emit(op::RET, r);
    return true;
}

bool Lowerer::pouEnd()
{
    if (m_hidden && m_result) {
        // A STRING function that ends without RETURN still fills the caller's buffer.
        const int r = alloc();
        if (!stringResultCopy(r, m_result))
            return false;
        exitCheck();
        emit(op::RET, r);
        return true;
    }
    exitCheck();
    emit(op::RET0);
    return true;
}

// ---- values -------------------------------------------------------------------

Lowerer::Info Lowerer::info(const Node* n)
{
    if (const Info* known = m_info.find(n))
        return *known;
    Info i;
    if (n->kind == k::Call || n->kind == k::Select || n->kind == k::Div || n->kind == k::Mod) {
        i.call = n->kind == k::Call;
        i.need = 4;
        for (const Node* c : n->child)
            if (c) {
                const Info ci = info(c);
                i.call = i.call || ci.call;
                i.need = std::max(i.need, ci.need + 1);
            }
    } else {
        const Node* a = n->child[0];
        const Node* b = n->child[1];
        if (a && b) {
            const Info ia = info(a);
            const Info ib = info(b);
            i.need = ia.need == ib.need ? ia.need + 1 : std::max(ia.need, ib.need);
            i.call = ia.call || ib.call;
        } else if (a) {
            i = info(a);
        }
        if (n->child[2]) {
            const Info ic = info(n->child[2]);
            i.call = i.call || ic.call;
            i.need = std::max(i.need, ic.need + 1);
        }
    }
    m_info.insert(n, i);
    return i;
}

int Lowerer::valueAs(const Node* n, int expect)
{
    const int r = value(n);
    if (r < 0)
        return r;
    const int got = resultVt(n);
    if (got != expect && isIntLike(got) && isIntLike(expect))
        convertInt(r, got, expect);
    return r;
}

void Lowerer::loadConst(int r, qint64 v)
{
    if (fitsI32(v))
        emit(op::LDI, r, 0, 0, {quint32(qint32(v))});
    else if (v >= 0 && v <= 0xFFFFFFFFLL)
        emit(op::LDIZ, r, 0, 0, {quint32(v)});
    else
        emit(op::LDI64, r, 0, 0, {quint32(quint64(v)), quint32(quint64(v) >> 32)});
}

void Lowerer::canonicalise(int r, int v)
{
    if (v == vt::Bool || v == vt::Bit) {
        emit(op::NZ, r, r);
        return;
    }
    const int c = canonOp(v);
    if (c >= 0)
        emit(quint8(c), r, r);
}

void Lowerer::convertInt(int r, int s, int t)
{
    if (s == t)
        return;
    if (t == vt::Bool || t == vt::Bit) {
        if (s != vt::Bool && s != vt::Bit)
            emit(op::NZ, r, r);
        return;
    }
    if (t == vt::Int64 || t == vt::UInt64)
        return;
    qint64 slo, shi, tlo, thi;
    bool su, tu;
    rangeOf(s, slo, shi, su);
    rangeOf(t, tlo, thi, tu);
    if (!su && slo >= tlo && shi <= thi)
        return;
    const int c = canonOp(t);
    if (c >= 0)
        emit(quint8(c), r, r);
}

void Lowerer::convert(int r, int s, int t)
{
    if (s == t)
        return;
    const bool toInt = t >= vt::Int8 && t <= vt::Address;
    const bool toBool = t == vt::Bool || t == vt::Bit;
    if (s == vt::Real32 || s == vt::Real64) {
        const bool single = s == vt::Real32;
        if (toBool) {
            const int z = alloc();
            emit(op::LDI, z, 0, 0, {0});
            emit(quint8((single ? op::CMP_F32 : op::CMP_F64) + isa::CcNE), r, r, z);
            freeTo(z);
        } else if (t == vt::Real32) {
            emit(op::F64F32, r, r);
        } else if (t == vt::Real64) {
            emit(op::F32F64, r, r);
        } else if (t == vt::UInt64) {
            emit(single ? op::F32U : op::F64U, r, r);
        } else {
            emit(single ? op::F32I : op::F64I, r, r);
            if (toInt)
                canonicalise(r, t);
        }
        return;
    }
    if (t == vt::Real32) {
        emit(s == vt::UInt64 ? op::U2F32 : op::I2F32, r, r);
        return;
    }
    if (t == vt::Real64) {
        emit(s == vt::UInt64 ? op::U2F64 : op::I2F64, r, r);
        return;
    }
    if (s == vt::UInt64 && toInt) {
        canonicalise(r, t);
        return;
    }
    convertInt(r, s, t);
}

int Lowerer::value(const Node* n)
{
    if (m_code)
        return -1;
    switch (n->kind) {
    case k::Const:
        return constant(n);
    case k::SymbolValue:
        return symbolValue(n);
    case k::ParamAddr:
    case k::LocalAddr:
    case k::GlobalAddr:
    case k::Data:
    case k::BitAddr:
        return addressValue(n);
    case k::AddrAdd:
    case k::AddrSub:
        if (n->valueType == vt::Address)
            return addressValue(n);
        return binary(n);
    case k::MemRead: {
        const int top = m_top;
        Addr a;
        const int v = n->valueType;
        const Node* at = n->child[0];
        // A force mark reached through a run-time address: the mark is read
        // only when the address lies in the data area (an instance on a
        // frame or the heap has none and reads as not forced).
        if ((v == vt::Bool || v == vt::Bit) && m_ctx.forceOffset && at->kind == k::AddrAdd &&
            at->child[1]->kind == k::Const && canonical(vt::UInt32, at->child[1]->value) >= m_ctx.forceOffset) {
            Addr inner;
            if (!fold(at->child[0], inner))
                return -1;
            if (inner.mode != Addr::G) {
                const int base = materialize(inner, top);
                const quint32 off = quint32(canonical(vt::UInt32, at->child[1]->value)) - m_ctx.forceOffset;
                if (v == vt::Bit) {
                    // The marks of BITs share a byte like the BITs: the
                    // mark byte is read when it exists (LDFM on the plain
                    // byte address), then the BIT's own bit of it.
                    const int plain = alloc();
                    const int mark = alloc();
                    const int shift = alloc();
                    const int done = newLabel();
                    emit(op::ANDI, plain, base, 0, {isa::untag(0xFFFFFFFFu)});
                    emit(op::LDFM, mark, plain, 0, {off, m_ctx.forceOffset});
                    patch(emit(op::JZ, mark, 0, 0, {0}), 1, done);
                    loadConst(shift, 29);
                    emit(op::SHR_W32, shift, base, shift);
                    emit(isa::ldOp(isa::ModeR, isa::LdU8), mark, plain, 0, {off + m_ctx.forceOffset});
                    emit(op::SHR_W8, mark, mark, shift);
                    emit(op::ANDI, mark, mark, 0, {1});
                    bind(done);
                    emit(op::MOV, top, mark);
                    freeTo(top + 1);
                    return top;
                }
                emit(op::LDFM, top, base, 0, {off, m_ctx.forceOffset});
                freeTo(top + 1);
                return top;
            }
            freeTo(top);
        }
        if (!fold(at, a))
            return -1;
        const int r = m_top > top ? top : alloc();
        memory(true, loadKind(v), accessWidth(v), v == vt::Bool || v == vt::Bit, r, a,
               v == vt::Bit || (v == vt::Bool && placedAtBit(a)));
        freeTo(top + 1);
        return r;
    }
    case k::LogicNot:
    case k::BitNot:
    case k::Negate:
        return unary(n);
    case k::Select:
        return select(n);
    case k::Call:
        return call(n, true);
    default:
        break;
    }
    if (isComparison(n->kind))
        return compare(n);
    if (isConversion(n->kind)) {
        const int r = value(n->child[0]);
        if (r < 0)
            return r;
        const int s = conversionSource(n->kind);
        const int got = resultVt(n->child[0]);
        if (got != s && isIntLike(got) && isIntLike(s))
            convertInt(r, got, s);
        convert(r, s, n->valueType);
        return r;
    }
    return binary(n);
}

int Lowerer::constant(const Node* n)
{
    const int r = alloc();
    const int v = n->valueType;
    if (v == vt::Address) {
        const quint32 a = quint32(n->value);
        if (a == 0) {
            emit(op::LDI, r, 0, 0, {0});  // the null pointer
        } else {
            const size_t at = emit(op::LDIZ, r, 0, 0, {0});
            fixup(at + 1, isa::FixDabs, 0, qint32(a));
        }
        return r;
    }
    if (v == vt::Real32) {
        emit(op::LDIZ, r, 0, 0, {quint32(n->value)});
        return r;
    }
    if (v == vt::Real64 || v == vt::UInt64 || v == vt::Int64) {
        const quint64 bits = n->value;
        if (v != vt::Real64 && fitsI32(qint64(bits)))
            emit(op::LDI, r, 0, 0, {quint32(bits)});
        else
            emit(op::LDI64, r, 0, 0, {quint32(bits), quint32(bits >> 32)});
        return r;
    }
    loadConst(r, canonical(v, n->value));
    return r;
}

int Lowerer::symbolValue(const Node* n)
{
    const tagXcgSymbol* s = symbolOf(n);
    const int v = n->valueType;
    const int r = alloc();
    if (pinned(n)) {
        emit(op::MOV, r, m_pinReg);
        return r;
    }
    if (s->ownerKind == owner::GlobalVariable || s->ownerKind == owner::ProgramVariable ||
        s->ownerKind == owner::ForceMark) {
        const bool mark = s->ownerKind == owner::ForceMark;
        const quint32 sym = symbolIndex(mark ? isa::SymForceMark : isa::SymData,
                                        isBlockType(s->type) ? quint8(vt::Block) : s->type->valueType,
                                        symbolBytes(s));
        if (v == vt::Address && isBlockType(s->type)) {
            const size_t at = emit(op::LDIZ, r, 0, 0, {0});
            fixup(at + 1, mark ? isa::FixFmark : isa::FixData, sym, 0);
            return r;
        }
        Addr place;
        place.mode = Addr::G;
        place.fixKind = mark ? isa::FixFmark : isa::FixData;
        place.ref = sym;
        if (v == vt::Bit || (v == vt::Bool && placedAtBit(place))) {
            memory(true, loadKind(v), 1, true, r, place, true);
            freeTo(r + 1);
            return r;
        }
        const size_t at = emit(isa::ldOp(isa::ModeG, loadKind(v)), r, 0, 0, {0});
        fixup(at + 1, mark ? isa::FixFmark : isa::FixData, sym, 0);
        return r;
    }
    const Slot* slot = slotOf(s);
    if (!slot) {
        fail(QStringLiteral("the symbol %1 has no place in the frame").arg(symbolText(s)));
        return -1;
    }
    if (v == vt::Address && slot->block)
        emit(op::LEA_L, r, 0, 0, {quint32(slot->offset)});
    else
        emit(isa::ldOp(isa::ModeL, loadKind(v)), r, 0, 0, {quint32(slot->offset)});
    return r;
}

int Lowerer::unary(const Node* n)
{
    const int v = n->valueType;
    const int r = valueAs(n->child[0], v);
    if (r < 0)
        return r;
    switch (n->kind) {
    case k::LogicNot:
        emit(op::XORI, r, r, 0, {1});
        break;
    case k::BitNot:
        if (v == vt::Bool || v == vt::Bit) {
            emit(op::XORI, r, r, 0, {1});
        } else {
            emit(op::NOT, r, r);
            if (v == vt::UInt8 || v == vt::UInt16 || v == vt::UInt32 || v == vt::Address)
                canonicalise(r, v);
        }
        break;
    default:  // Negate
        switch (arithClass(v)) {
        case I32: emit(op::NEG_I32, r, r); break;
        case F32: emit(op::NEG_F32, r, r); break;
        case F64: emit(op::NEG_F64, r, r); break;
        default:
            emit(op::NEG_X64, r, r);
            if (v != vt::Int64 && v != vt::UInt64)
                canonicalise(r, v);
            break;
        }
        break;
    }
    return r;
}

int Lowerer::binary(const Node* n)
{
    const int v = n->valueType;
    const int kind = n->kind;
    const Node* left = n->child[0];
    const Node* right = n->child[1];
    const bool shift = kind == k::Shl || kind == k::Shr || kind == k::Rol || kind == k::Ror;
    const bool bitwise = kind == k::BitAnd || kind == k::BitOr || kind == k::BitXor || kind == k::LogicAnd ||
                         kind == k::LogicOr || kind == k::LogicXor;
    const bool addressOp = kind == k::AddrAdd || kind == k::AddrSub;
    const Class cls = arithClass(v);
    // Operands of the node's own value type, offsets and counts as they are.
    const int expect = shift || addressOp ? -1 : v;
    auto operand = [&](const Node* c) { return expect < 0 ? value(c) : valueAs(c, expect); };

    // Immediate forms.
    qint64 c = right->kind == k::Const ? canonical(right->valueType == v ? v : right->valueType, right->value) : 0;
    // A literal of another integer type counts with its value in v.
    const bool sameType =
        !shift && ((right->kind == k::Const && right->valueType == v) || (!addressOp && constIn(right, v, c)));
    if ((right->kind == k::Const || sameType) && !shift) {
        const bool wide = v == vt::Int32 || v == vt::UInt32 || v == vt::Address || v == vt::Int64 || v == vt::UInt64;
        const bool addLike = kind == k::Add || kind == k::Sub || kind == k::AddrAdd || kind == k::AddrSub;
        const qint64 imm = (kind == k::Sub || kind == k::AddrSub) ? -c : c;
        // The loop variable in its register is read where it is.
        const bool fromPin = v == vt::Int32 && pinned(left);
        if (bitwise && isIntLike(v) && fitsI32(c) && sameType) {
            const int r = fromPin ? alloc() : operand(left);
            if (r < 0)
                return r;
            const quint8 opc = (kind == k::BitAnd || kind == k::LogicAnd) ? op::ANDI
                               : (kind == k::BitOr || kind == k::LogicOr) ? op::ORI
                                                                           : op::XORI;
            emit(opc, r, fromPin ? m_pinReg : r, 0, {quint32(qint32(c))});
            return r;
        }
        if (wide && (addLike || kind == k::Mul) && fitsI32(imm) && (sameType || addressOp)) {
            const int r = fromPin && !addressOp ? alloc() : operand(left);
            if (r < 0)
                return r;
            const int src = fromPin && !addressOp ? m_pinReg : r;
            if (kind == k::Mul) {
                emit(cls == X64 ? op::MULI_X64 : op::MULI_I32, r, src, 0, {quint32(qint32(imm))});
                if (cls == U32)
                    emit(op::ZEXT32, r, r);
            } else {
                emit(cls == I32 ? op::ADDI_I32 : cls == U32 ? op::ADDI_U32 : op::ADDI_X64, r, src, 0,
                     {quint32(qint32(imm))});
            }
            return r;
        }
    }

    // Without calls either operand may go first: the one that needs more
    // registers does, so the other fits in what is left.
    const int top = m_top;
    int a, b, dst;
    const Info il = info(left);
    const Info ir = info(right);
    if (!il.call && !ir.call && ir.need > il.need) {
        b = shift ? value(right) : operand(right);
        a = operand(left);
        dst = top;
    } else {
        a = operand(left);
        b = shift ? value(right) : operand(right);
        dst = top;
    }
    if (a < 0 || b < 0)
        return -1;
    auto three = [&](quint8 opc) { emit(opc, dst, a, b); };
    const int clsIndex = int(cls);
    switch (kind) {
    case k::Add:
        three(quint8(op::ADD_I32 + clsIndex));
        break;
    case k::Sub:
        three(quint8(op::SUB_I32 + clsIndex));
        break;
    case k::AddrAdd:
        three(cls == X64 ? op::ADD_X64 : op::ADD_U32);
        break;
    case k::AddrSub:
        three(cls == X64 ? op::SUB_X64 : op::SUB_U32);
        break;
    case k::Mul:
        three(quint8(op::MUL_I32 + clsIndex));
        break;
    case k::Div:
    case k::Mod: {
        const bool div = kind == k::Div;
        quint8 opc;
        switch (v) {
        case vt::Int32: opc = div ? op::DIV_I32 : op::MOD_I32; break;
        case vt::UInt32:
        case vt::Address: opc = div ? op::DIV_U32 : op::MOD_U32; break;
        case vt::Int8:
        case vt::Int16:
        case vt::Int64: opc = div ? op::DIV_I64 : op::MOD_I64; break;
        case vt::Real32: opc = op::DIV_F32; break;
        case vt::Real64: opc = op::DIV_F64; break;
        default: opc = div ? op::DIV_U64 : op::MOD_U64; break;
        }
        three(opc);
        break;
    }
    case k::BitAnd:
    case k::LogicAnd:
        three(op::AND);
        break;
    case k::BitOr:
    case k::LogicOr:
        three(op::OR);
        break;
    case k::BitXor:
    case k::LogicXor:
        three(op::XOR);
        break;
    case k::Shl:
    case k::Shr:
    case k::Rol:
    case k::Ror: {
        const int w = shiftWidth(v);
        const int wi = w == 8 ? 0 : w == 16 ? 1 : w == 32 ? 2 : 3;
        const quint8 base = kind == k::Shl ? op::SHL_W8 : kind == k::Shr ? op::SHR_W8 : kind == k::Rol ? op::ROL_W8
                                                                                                        : op::ROR_W8;
        three(quint8(base + wi));
        if (isSignedVt(v) && v != vt::Int64)
            canonicalise(dst, v);
        freeTo(dst + 1);
        return dst;
    }
    default:
        fail(QStringLiteral("%1 where a value is needed").arg(NodeName(kind)));
        return -1;
    }
    // Narrow types computed in 64 bits are brought back into their form.
    if ((cls == X64 && v != vt::Int64 && v != vt::UInt64 &&
         (kind == k::Add || kind == k::Sub || kind == k::Mul || kind == k::Div || kind == k::Mod)) )
        canonicalise(dst, v);
    freeTo(dst + 1);
    return dst;
}

int Lowerer::compare(const Node* n)
{
    const Comparison o = comparisonOf(n);
    const int v = o.vt;
    const isa::Cond cc = condOf(n->kind);
    const int top = m_top;
    qint64 c;
    if (isIntLike(v) && v != vt::UInt64 && compareConst(o.rhs, v, c) && fitsI32(c)) {
        const int r = valueAs(o.lhs, v);
        if (r < 0)
            return r;
        emit(quint8(op::CMPI_S64 + cc), r, r, 0, {quint32(qint32(c))});
        return r;
    }
    const int a = valueAs(o.lhs, v);
    const int b = valueAs(o.rhs, v);
    if (a < 0 || b < 0)
        return -1;
    quint8 base = op::CMP_S64;
    if (v == vt::UInt64)
        base = op::CMP_U64;
    else if (v == vt::Real32)
        base = op::CMP_F32;
    else if (v == vt::Real64)
        base = op::CMP_F64;
    emit(quint8(base + cc), top, a, b);
    freeTo(top + 1);
    return top;
}

bool Lowerer::cheap(const Node* n, int budget) const
{
    if (budget <= 0)
        return false;
    switch (n->kind) {
    case k::Const:
    case k::SymbolValue:
    case k::ParamAddr:
    case k::LocalAddr:
    case k::GlobalAddr:
    case k::Data:
        return true;
    case k::MemRead: {
        const Node* a = n->child[0];
        return a->kind == k::GlobalAddr || a->kind == k::LocalAddr || a->kind == k::ParamAddr;
    }
    case k::Add:
    case k::Sub:
    case k::Mul:
    case k::BitAnd:
    case k::BitOr:
    case k::BitXor:
    case k::LogicAnd:
    case k::LogicOr:
    case k::LogicXor:
    case k::LogicNot:
    case k::BitNot:
    case k::Negate:
        for (const Node* c : n->child)
            if (c && !cheap(c, budget - 1))
                return false;
        return true;
    default:
        if (isConversion(n->kind) || isComparison(n->kind))
            return cheap(n->child[0], budget - 1) && (!n->child[1] || cheap(n->child[1], budget - 1));
        return false;
    }
}

int Lowerer::select(const Node* n)
{
    const int v = n->valueType;
    const int top = m_top;
    if (cheap(n->child[1], 6) && cheap(n->child[2], 6)) {
        const int c = value(n->child[0]);
        const int a = valueAs(n->child[1], v);
        const int b = valueAs(n->child[2], v);
        if (c < 0 || a < 0 || b < 0)
            return -1;
        emit(op::SEL, top, c, a, {quint32(b)});
        freeTo(top + 1);
        return top;
    }
    // Only the chosen branch runs: the guarded division of the other must not.
    const int otherwise = newLabel();
    const int end = newLabel();
    if (!branch(n->child[0], false, otherwise))
        return -1;
    freeTo(top);
    if (valueAs(n->child[1], v) != top)
        return -1;
    jump(end);
    bind(otherwise);
    freeTo(top);
    if (valueAs(n->child[2], v) != top)
        return -1;
    bind(end);
    freeTo(top + 1);
    return top;
}

bool Lowerer::branch(const Node* c, bool sense, int label)
{
    const int top = m_top;
    if (c->kind == k::LogicNot)
        return branch(c->child[0], !sense, label);
    if (c->kind == k::Const) {
        if ((canonical(c->valueType, c->value) != 0) == sense)
            jump(label);
        return true;
    }
    if (isComparison(c->kind)) {
        const Comparison o = comparisonOf(c);
        const int v = o.vt;
        isa::Cond cc = condOf(c->kind);
        if (isIntLike(v) && v != vt::UInt64) {
            if (!sense)
                cc = inverse(cc);
            const Node* rhs = o.rhs;
            const Node* lhs = o.lhs;
            qint64 value;
            if (compareConst(rhs, v, value) && fitsI32(value)) {
                const qint32 imm = qint32(value);
                if ((v == vt::Int32 || v == vt::Int64) && pinned(lhs)) {
                    patch(emit(quint8(op::JCCI_S64 + cc), m_pinReg, 0, 0, {quint32(imm), 0}), 2, label);
                    return true;
                }
                // A DINT variable against a constant: no register at all.
                if ((v == vt::Int32 || v == vt::Int64) && lhs->kind == k::SymbolValue &&
                    lhs->valueType == vt::Int32) {
                    const tagXcgSymbol* s = symbolOf(lhs);
                    if (s->ownerKind == owner::GlobalVariable || s->ownerKind == owner::ProgramVariable) {
                        const size_t at = emit(quint8(op::JCCG_I32 + cc), 0, 0, 0, {0, quint32(imm), 0});
                        fixup(at + 1, isa::FixData,
                              symbolIndex(isa::SymData, s->type->valueType, symbolBytes(s)), 0);
                        patch(at, 3, label);
                        return true;
                    }
                }
                const int r = valueAs(lhs, v);
                if (r < 0)
                    return false;
                patch(emit(quint8(op::JCCI_S64 + cc), r, 0, 0, {quint32(imm), 0}), 2, label);
                freeTo(top);
                return true;
            }
            const int a = valueAs(lhs, v);
            const int b = valueAs(rhs, v);
            if (a < 0 || b < 0)
                return false;
            patch(emit(quint8(op::JCC_S64 + cc), a, b, 0, {0}), 1, label);
            freeTo(top);
            return true;
        }
    }
    // Anything else: its value, then a jump on zero or not.
    const int r = value(c);
    if (r < 0)
        return false;
    patch(emit(sense ? op::JNZ : op::JZ, r, 0, 0, {0}), 1, label);
    freeTo(top);
    return true;
}

// ---- calls ---------------------------------------------------------------------

int Lowerer::call(const Node* n, bool asValue)
{
    // Set by a bounded text copy whose source this call is; calls among
    // the arguments copy as usual.
    const qint64 copyLimit = m_copyLimit;
    m_copyLimit = -1;
    const tagXcgSymbol* target = symbolOf(n->child[1]);
    std::vector<const Node*> cells;
    for (const Node* cell = n->child[0]; cell && cell->valueType != 0; cell = cell->child[1])
        cells.push_back(cell);
    const int top = m_top;
    const int rv = top;

    if (target->ownerKind == owner::Pou) {
        std::vector<int> regs;
        for (const Node* cell : cells) {
            const int r = valueAs(cell->child[0], cell->valueType);
            if (r < 0)
                return -1;
            regs.push_back(r);
        }
        if (regs.empty())
            alloc();
        quint32 bytes = 0;
        std::vector<std::pair<int, quint32>> stores;
        for (size_t i = 0; i < cells.size(); ++i) {
            stores.emplace_back(regs[i], bytes);
            bytes += valueWidth(cells[i]->valueType) == 8 ? 8 : 4;
        }
        const int calleeType = target->frameOffset;
        const quint16 calleeCode = quint16(target->word);
        // OperationCallStack(callee code, -1, the callee's frame, instance, push 0 / pop 1).
        auto record = [&](bool pop) {
            const tagXcgSymbol* ocs = SystemSymbol(QStringLiteral("OperationCallStack"));
            const quint32 sym = symbolIndex(isa::SymExternal, ocs->type->valueType, "OperationCallStack");
            const int t = alloc();
            emit(op::LDI, t, 0, 0, {calleeCode});
            emit(op::STA_X32, t, 0, 0, {0});
            emit(op::LDI, t, 0, 0, {0xFFFFFFFFu});
            emit(op::STA_X32, t, 0, 0, {4});
            if (pop)
                emit(op::LDI, t, 0, 0, {0});
            else
                emit(op::LEA_S, t, 0, 0, {0});
            emit(op::STA_X32, t, 0, 0, {8});
            if (!pop && (calleeType == 1 || calleeType == 4) && !regs.empty())
                emit(op::STA_X32, regs.front(), 0, 0, {12});
            else {
                emit(op::LDI, t, 0, 0, {0});
                emit(op::STA_X32, t, 0, 0, {12});
            }
            emit(op::LDI, t, 0, 0, {pop ? 1u : 0u});
            emit(op::STA_X32, t, 0, 0, {16});
            const size_t at = emit(op::CALLT, t, 0, 0, {0});
            fixup(at + 1, isa::FixSlot, sym, 20);
            freeTo(t);
            m_outgoing = std::max<quint32>(m_outgoing, 20);
        };
        if (m_ctx.debug)
            record(false);
        for (size_t i = 0; i < stores.size(); ++i) {
            const bool wide = valueWidth(cells[i]->valueType) == 8;
            emit(wide ? op::STA_X64 : op::STA_X32, stores[i].first, 0, 0, {stores[i].second});
        }
        m_outgoing = std::max(m_outgoing, bytes);
        const quint32 sym = symbolIndex(isa::SymPou, isBlockType(target->type) ? quint8(vt::Block)
                                                          : target->type ? target->type->valueType : 0,
                                        symbolBytes(target));
        const size_t at = emit(op::CALL, rv, 0, 0, {0});
        fixup(at + 1, isa::FixCall, sym, qint32(bytes));
        m_out.debug.push_back(isa::PvmoDebug{quint32(4 * here()), 0, 3});
        if (m_ctx.debug)
            record(true);
        freeTo(rv + 1);
        return rv;
    }

    // A run-time function: an instruction of its own, or a call by name.
    const SystemCallTarget t = ResolveSystemCall(symbolText(target), n->valueType);
    if (t.inlineOp != InlineOp::None) {
        if (cells.size() < 3) {
            fail(QStringLiteral("%1 with %2 arguments instead of 3").arg(symbolText(target)).arg(cells.size()));
            return -1;
        }
        const int dst = valueAs(cells[0]->child[0], vt::Address);
        // A text native's result copied at most n bytes into dst: when its
        // hidden result buffer holds at least n characters, the copy into
        // the buffer changes nothing dst receives and is left out.
        const Node* count = cells[2]->child[0];
        if (t.inlineOp == InlineOp::StringCopy && cells[1]->child[0]->kind == k::Call && count->kind == k::Const &&
            isIntLike(count->valueType))
            m_copyLimit = canonical(count->valueType, count->value);
        const int src = valueAs(cells[1]->child[0], vt::Address);
        m_copyLimit = -1;
        const int cnt = value(cells[2]->child[0]);
        if (dst < 0 || src < 0 || cnt < 0)
            return -1;
        emit(t.inlineOp == InlineOp::StringCopy ? op::SCPY : op::BLKCPY, dst, src, cnt);
        freeTo(dst + 1);
        return dst;
    }

    const isa::NativeSignature* sig =
        t.nativeRow >= 0 ? &isa::nativeSignatures()[size_t(t.nativeRow)] : nullptr;
    // A text-returning function called like a user function, with the
    // caller's result buffer last: the runtime gets its own arguments and
    // its text is copied into the buffer.
    const tagXcgSymbol* hidden = nullptr;
    if (sig && sig->result == isa::ResultKind::Addr && cells.size() == sig->args.size() + 1) {
        const Node* last = cells.back()->child[0];
        const tagXcgSymbol* s = last->kind == k::LocalAddr ? symbolOf(last) : nullptr;
        const Slot* slot = s ? slotOf(s) : nullptr;
        if (!slot || !slot->block || slot->size == 0) {
            fail(QStringLiteral("the result buffer of %1 is not a memory block of the frame").arg(t.external));
            return -1;
        }
        hidden = s;
    }
    std::vector<int> regs;
    for (const Node* cell : cells) {
        const int r = value(cell->child[0]);
        if (r < 0)
            return -1;
        regs.push_back(r);
    }
    if (regs.empty())
        alloc();
    const size_t passed = hidden ? cells.size() - 1 : cells.size();
    quint32 bytes = 0;
    for (size_t i = 0; i < passed; ++i) {
        const int cellVt = resultVt(cells[i]->child[0]);
        quint32 size = valueWidth(cells[i]->valueType) == 8 ? 8 : 4;
        if (sig && i < sig->args.size()) {
            const isa::ArgKind kind = sig->args[i].kind;
            size = isa::argSlotSize(kind);
            if (kind == isa::ArgKind::F64 && cellVt == vt::Real32)
                emit(op::F32F64, regs[i], regs[i]);
            else if (kind == isa::ArgKind::F32 && cellVt == vt::Real64)
                emit(op::F64F32, regs[i], regs[i]);
        }
        emit(size == 8 ? op::STA_X64 : op::STA_X32, regs[i], 0, 0, {bytes});
        bytes += size;
    }
    m_outgoing = std::max(m_outgoing, bytes);
    const std::string external = vp::local8::encode(t.external).toStdString();
    const quint32 sym = symbolIndex(isa::SymExternal, target->type ? target->type->valueType : 0, external);
    const size_t at = emit(op::CALLT, rv, 0, 0, {0});
    fixup(at + 1, isa::FixSlot, sym, qint32(bytes));
    // A breakpoint check of a statement: its line is the second argument.
    if (t.external.compare(QLatin1String("IsActiveBreakPoint"), Qt::CaseInsensitive) == 0 && cells.size() >= 2 &&
        cells[1]->child[0]->kind == k::Const) {
        const qint64 line = canonical(cells[1]->child[0]->valueType, cells[1]->child[0]->value);
        if (line >= 0)
            m_out.debug.push_back(isa::PvmoDebug{quint32(4 * at), qint16(line), 1});
    }
    if (hidden) {
        const Slot* slot = slotOf(hidden);
        if (copyLimit < 0 || copyLimit > qint64(slot->size) - 1) {
            const int buffer = regs.back();
            const int count = alloc();
            loadConst(count, qint64(slot->size) - 1);
            emit(op::SCPY, buffer, rv, count);
            emit(op::MOV, rv, buffer);
        }
    } else if (sig && asValue) {
        const int v = n->valueType;
        if (sig->result == isa::ResultKind::F64 && v == vt::Real32)
            emit(op::F64F32, rv, rv);
        else if (sig->result == isa::ResultKind::F32 && v == vt::Real64)
            emit(op::F32F64, rv, rv);
        else if (sig->result != isa::ResultKind::F32 && sig->result != isa::ResultKind::F64 && isIntLike(v) &&
                 v != vt::Int64 && v != vt::UInt64)
            canonicalise(rv, v);
    }
    freeTo(rv + 1);
    return rv;
}

// ---- addresses -----------------------------------------------------------------

bool Lowerer::isInstance(const Node* n) const
{
    if (!m_instanceSize || n->kind != k::SymbolValue || n->valueType != vt::Address || m_frame.params.empty())
        return false;
    return symbolOf(n) == m_frame.params.front().symbol;
}

// base (an address tree) combined with a value into a register: base +
// offset, base - offset, or the bit address of a bit number.
bool Lowerer::computed(const Node* base, const Node* operand, quint8 opc, Addr& a)
{
    const int entry = m_top;
    Addr b;
    if (!fold(base, b))
        return false;
    const int r = materialize(b, entry);
    const int x = value(operand);
    if (x < 0)
        return false;
    emit(opc, r, r, x);
    freeTo(r + 1);
    a = Addr{};
    a.mode = Addr::R;
    a.reg = r;
    return true;
}

bool Lowerer::fold(const Node* n, Addr& a)
{
    if (m_code)
        return false;
    const int entry = m_top;
    switch (n->kind) {
    case k::GlobalAddr: {
        const tagXcgSymbol* s = symbolOf(n);
        if (s->ownerKind == owner::GlobalVariable || s->ownerKind == owner::ProgramVariable ||
            s->ownerKind == owner::ForceMark) {
            const bool mark = s->ownerKind == owner::ForceMark;
            a = Addr{};
            a.mode = Addr::G;
            a.fixKind = mark ? isa::FixFmark : isa::FixData;
            a.ref = symbolIndex(mark ? isa::SymForceMark : isa::SymData,
                                isBlockType(s->type) ? quint8(vt::Block) : s->type->valueType, symbolBytes(s));
            return true;
        }
        const Slot* slot = slotOf(s);
        if (!slot)
            return fail(QStringLiteral("the symbol %1 has no place").arg(symbolText(s)));
        a = Addr{};
        a.mode = Addr::L;
        a.disp = slot->offset;
        return true;
    }
    case k::ParamAddr:
    case k::LocalAddr: {
        const Slot* slot = slotOf(symbolOf(n));
        if (!slot)
            return fail(QStringLiteral("the symbol %1 has no place in the frame").arg(symbolText(symbolOf(n))));
        a = Addr{};
        a.mode = Addr::L;
        a.disp = slot->offset;
        return true;
    }
    case k::Const:
        if (n->valueType == vt::Address && quint32(n->value) != 0) {
            a = Addr{};
            a.mode = Addr::G;
            a.fixKind = isa::FixDabs;
            a.addend = qint32(quint32(n->value));
            return true;
        }
        break;
    case k::Data: {
        const auto* block = valuePointer<const tagXcgDataBlock>(n);
        a = Addr{};
        a.mode = Addr::G;
        a.fixKind = isa::FixLit;
        a.ref = literalIndex(block);
        return true;
    }
    case k::SymbolValue:
        if (isInstance(n)) {
            a = Addr{};
            a.mode = Addr::M;
            a.disp = 0;
            return true;
        }
        break;
    case k::AddrAdd:
    case k::AddrSub: {
        const bool sub = n->kind == k::AddrSub;
        const Node* x = n->child[0];
        const Node* y = n->child[1];
        if (!sub && x->kind == k::Const && x->valueType != vt::Address && y->kind != k::Const)
            std::swap(x, y);
        if (y->kind == k::Const && y->valueType != vt::Address) {
            if (!fold(x, a))
                return false;
            const qint64 c = canonical(y->valueType, y->value) * (sub ? -1 : 1);
            if (a.mode == Addr::X && (a.scale == 0 || (a.extent && (c < 0 || c >= qint64(a.extent))))) {
                // A byte offset behind a bit index, or a place outside the
                // array (a force mark): the element is checked first, the
                // constant moves the checked address.
                const int r = materialize(a, entry);
                a = Addr{};
                a.mode = Addr::R;
                a.reg = r;
            }
            switch (a.mode) {
            case Addr::G: a.addend = qint32(quint32(a.addend) + quint32(c)); break;
            case Addr::L:
            case Addr::M:
            case Addr::R: a.disp = qint32(quint32(a.disp) + quint32(c)); break;
            case Addr::X: a.bias = qint32(quint32(a.bias) - quint32(c)); break;
            }
            return true;
        }
        if (!sub && foldIndexed(x, y, false, n->extent, a))
            return true;
        if (m_code)
            return false;
        if (!sub && n->extent)
            return checkedIndex(x, y, false, n->extent, a);
        return computed(x, y, sub ? op::SUB_U32 : op::ADD_U32, a);
    }
    case k::BitAddr: {
        const Node* x = n->child[0];
        const Node* y = n->child[1];
        if (y->kind == k::Const) {
            if (!fold(x, a))
                return false;
            const quint32 bit = quint32(canonical(y->valueType, y->value));
            if (a.mode == Addr::G) {
                a.addend = qint32(isa::bitAddr(quint32(a.addend), bit));
                return true;
            }
            if (a.mode == Addr::M) {
                a.disp = qint32(isa::bitAddr(quint32(a.disp), bit));
                return true;
            }
            const int r = materialize(a, entry);
            const int b = alloc();
            loadConst(b, qint64(bit));
            emit(op::BITA, r, r, b);
            freeTo(r + 1);
            a = Addr{};
            a.mode = Addr::R;
            a.reg = r;
            return true;
        }
        if (foldIndexed(x, y, true, n->extent, a))
            return true;
        if (m_code)
            return false;
        if (n->extent)
            return checkedIndex(x, y, true, n->extent, a);
        return computed(x, y, op::BITA, a);
    }
    default:
        break;
    }
    // Anything else is an address value: a pointer read from memory, an
    // in-out parameter, a call's result.
    const int r = value(n);
    if (r < 0)
        return false;
    freeTo(entry + 1);
    a = Addr{};
    a.mode = Addr::R;
    a.reg = r;
    return true;
}

// base + index * scale - bias over a global: one indexed access, checked
// against the extent the tree gives, else against the array's own size when
// the base is a whole array variable.
bool Lowerer::foldIndexed(const Node* base, const Node* index, bool bits, quint32 extent, Addr& a)
{
    // The base must fold without code: a global, a literal or a direct address.
    if (!staticAddress(base))
        return false;
    Addr b;
    if (!fold(base, b))
        return false;
    if (b.mode != Addr::G || b.fixKind == isa::FixFmark)
        return false;
    qint64 scale = 1;
    const Node* e = index;
    while (!bits && e->kind == k::Mul && isIntLike(e->valueType)) {
        const Node* c = e->child[1]->kind == k::Const ? e->child[1] : e->child[0]->kind == k::Const ? e->child[0]
                                                                                                  : nullptr;
        if (!c)
            break;
        const Node* other = c == e->child[1] ? e->child[0] : e->child[1];
        scale *= canonical(c->valueType, c->value);
        if (!fitsI32(scale) || scale == 0)
            return false;
        e = other;
    }
    qint64 bias = 0;
    if (e->kind == k::Sub && e->child[1]->kind == k::Const && isIntLike(e->valueType)) {
        bias = canonical(e->child[1]->valueType, e->child[1]->value) * scale;
        if (!fitsI32(bias))
            return false;
        e = e->child[0];
    }
    // The loop variable in its register indexes as it is.
    const int r = pinned(e) ? m_pinReg : value(e);
    if (r < 0)
        return false;
    a = b;
    a.mode = Addr::X;
    a.reg = r;
    a.scale = bits ? 0 : qint32(scale);
    a.bias = qint32(bias);
    a.extent = extent;
    if (!extent && base->kind == k::GlobalAddr) {
        const tagXcgSymbol* s = symbolOf(base);
        if (s->type && isBlockType(s->type) && s->type->name &&
            QByteArray(s->type->name).trimmed().toUpper().startsWith("ARRAY"))
            a.extent = bits ? s->type->size * 8 : s->type->size;
    }
    return true;
}

// base + index of an array that lives where no indexed access reaches (a
// frame, an instance, behind a pointer): the element's offset is computed
// in 64 bits and must lie inside the extent, else the task faults 257
// before anything is read or written.
bool Lowerer::checkedIndex(const Node* base, const Node* index, bool bits, quint32 extent, Addr& a)
{
    const int entry = m_top;
    Addr b;
    if (!fold(base, b))
        return false;
    const int r = materialize(b, entry);
    // Constant factors and a constant lower bound are applied in 64 bits,
    // so a large index cannot wrap back into the array.
    qint64 scale = 1;
    qint64 bias = 0;
    const Node* e = index;
    for (;;) {
        if (e->kind == k::Mul && isIntLike(e->valueType)) {
            const Node* c = e->child[1]->kind == k::Const ? e->child[1]
                            : e->child[0]->kind == k::Const ? e->child[0]
                                                            : nullptr;
            const qint64 f = c ? canonical(c->valueType, c->value) * scale : 0;
            if (!c || f == 0 || !fitsI32(f))
                break;
            scale = f;
            e = c == e->child[1] ? e->child[0] : e->child[1];
            continue;
        }
        if (e->kind == k::Sub && e->child[1]->kind == k::Const && isIntLike(e->valueType)) {
            const qint64 add = canonical(e->child[1]->valueType, e->child[1]->value) * scale;
            if (!fitsI32(bias + add))
                break;
            bias += add;
            e = e->child[0];
            continue;
        }
        break;
    }
    const int x = value(e);
    if (x < 0)
        return false;
    if (scale != 1)
        emit(op::MULI_X64, x, x, 0, {quint32(qint32(scale))});
    if (bias)
        emit(op::ADDI_X64, x, x, 0, {quint32(qint32(-bias))});
    boundsCheck(x, extent);
    emit(bits ? op::BITA : op::ADD_U32, r, r, x);
    freeTo(r + 1);
    a = Addr{};
    a.mode = Addr::R;
    a.reg = r;
    return true;
}

// Faults 257 unless 0 <= offset < extent (the offset a 64-bit value in a
// register, in the extent's unit).
void Lowerer::boundsCheck(int offset, quint32 extent)
{
    if (!extent || extent > quint32(INT32_MAX))
        return;
    const int fault = newLabel();
    const int inside = newLabel();
    patch(emit(quint8(op::JCCI_S64 + isa::CcLT), offset, 0, 0, {0, 0}), 2, fault);
    patch(emit(quint8(op::JCCI_S64 + isa::CcLT), offset, 0, 0, {extent, 0}), 2, inside);
    bind(fault);
    emit(op::TRAP, 0, 0, 0, {kArrayBoundsFault});
    bind(inside);
}

int Lowerer::materialize(const Addr& a, int dst)
{
    if (m_top <= dst)
        freeTo(dst), alloc();
    switch (a.mode) {
    case Addr::G: {
        const size_t at = emit(op::LDIZ, dst, 0, 0, {0});
        fixup(at + 1, a.fixKind, a.ref, a.addend);
        break;
    }
    case Addr::L:
        emit(op::LEA_L, dst, 0, 0, {quint32(a.disp)});
        break;
    case Addr::M:
        emit(op::LEA_M, dst, 0, 0, {quint32(a.disp)});
        break;
    case Addr::R:
        if (a.reg != dst)
            emit(op::MOV, dst, a.reg);
        if (a.disp)
            emit(op::ADDI_U32, dst, dst, 0, {quint32(a.disp)});
        break;
    case Addr::X: {
        const int base = alloc();
        const size_t at = emit(op::LDIZ, base, 0, 0, {0});
        fixup(at + 1, a.fixKind, a.ref, a.addend);
        if (a.reg != dst)
            emit(op::MOV, dst, a.reg);
        // The address leaves the indexed access: its extent is checked here.
        if (a.scale == 0) {
            if (a.bias)
                emit(op::ADDI_X64, dst, dst, 0, {quint32(-a.bias)});
            boundsCheck(dst, a.extent);
            emit(op::BITA, dst, base, dst);
        } else {
            if (a.scale != 1)
                emit(op::MULI_X64, dst, dst, 0, {quint32(a.scale)});
            if (a.bias)
                emit(op::ADDI_X64, dst, dst, 0, {quint32(-a.bias)});
            boundsCheck(dst, a.extent);
            emit(op::ADD_U32, dst, base, dst);
        }
        break;
    }
    }
    freeTo(dst + 1);
    return dst;
}

void Lowerer::memory(bool load, int kind, int width, bool bit, int reg, const Addr& given, bool bitValue)
{
    // An access through an address that is not known to miss the loop
    // variable sees it in memory (and a store there is seen by it).
    if (m_pin && (given.mode == Addr::R || (given.mode == Addr::X && given.extent == 0))) {
        const tagXcgSymbol* pin = m_pin;
        m_pin = nullptr;
        memory(false, isa::StX32, 4, false, m_pinReg, m_pinAddr);
        memory(load, kind, width, bit, reg, given, bitValue);
        if (!load)
            memory(true, isa::LdI32, 4, false, m_pinReg, m_pinAddr);
        m_pin = pin;
        return;
    }
    Addr a = given;
    // An instance access beyond the instance goes through the address.
    if (a.mode == Addr::M && quint64(isa::untag(quint32(a.disp))) + quint64(bit ? 1 : width) > m_instanceSize) {
        const int top = m_top;
        const int r = materialize(a, top);
        a = Addr{};
        a.mode = Addr::R;
        a.reg = r;
    }
    // A BIT at bit 0 of its byte has no bit tag, and a one-bit access
    // without a tag reads the byte as a BOOL and stores the whole byte,
    // which would read and overwrite the BITs beside it. BIT values whose
    // address may be untagged (bit 0 of a shared byte, computed addresses,
    // a variable whose place the link gives: located at any bit, or a BIT
    // of its own) are accessed as their bit of the byte. A frame slot has
    // its byte to itself and keeps the one-bit access.
    if (bitValue) {
        const bool tagged = (a.mode == Addr::G && isa::tagOf(quint32(a.addend)) != 0) ||
                            (a.mode == Addr::M && isa::tagOf(quint32(a.disp)) != 0);
        if (!tagged && a.mode != Addr::L) {
            if (a.mode == Addr::G && (a.fixKind == isa::FixData || a.fixKind == isa::FixFmark)) {
                // The tag comes with the place.
                const int r = materialize(a, m_top);
                a = Addr{};
                a.mode = Addr::R;
                a.reg = r;
            }
            bitInByte(load, reg, a);
            return;
        }
    }
    access(load, kind, reg, a);
}

// The bit of a BIT value in its byte: a load through a byte access, at a
// computed place through the tag the address carries. A store is the one
// atomic STR.BIT on the byte (bit 0 when the address has no tag), so that a
// task storing a neighbouring BIT at the same moment loses nothing.
void Lowerer::bitInByte(bool load, int reg, const Addr& given)
{
    const int top = m_top;
    Addr a = given;
    if (!load) {
        int base = a.reg;
        quint32 disp = quint32(a.disp);
        if (a.mode != Addr::R) {
            base = materialize(a, top);
            disp = 0;
        }
        emit(op::STR_BIT, reg, base, 0, {disp});
        freeTo(top);
        return;
    }
    int shift = -1;
    if (a.mode == Addr::R || a.mode == Addr::X) {
        const int address = materialize(a, top);
        shift = alloc();
        loadConst(shift, 29);
        emit(op::SHR_W32, shift, address, shift);
        emit(op::ANDI, address, address, 0, {quint32(isa::untag(0xFFFFFFFFu))});
        a = Addr{};
        a.mode = Addr::R;
        a.reg = address;
    }
    access(true, isa::LdU8, reg, a);
    if (shift >= 0)
        emit(op::SHR_W8, reg, reg, shift);
    emit(op::ANDI, reg, reg, 0, {1});
    freeTo(top);
}

void Lowerer::access(bool load, int kind, int reg, const Addr& a)
{
    const quint8 mode = a.mode == Addr::G ? isa::ModeG : a.mode == Addr::L ? isa::ModeL : a.mode == Addr::R ? isa::ModeR
                        : a.mode == Addr::M                                 ? isa::ModeM
                                                                            : isa::ModeX;
    const quint8 opc = load ? isa::ldOp(isa::Mode(mode), isa::LoadKind(kind))
                            : isa::stOp(isa::Mode(mode), isa::StoreKind(kind));
    switch (a.mode) {
    case Addr::G: {
        const size_t at = emit(opc, reg, 0, 0, {0});
        fixup(at + 1, a.fixKind, a.ref, a.addend);
        break;
    }
    case Addr::L:
    case Addr::M:
        emit(opc, reg, 0, 0, {quint32(a.disp)});
        break;
    case Addr::R:
        emit(opc, reg, a.reg, 0, {quint32(a.disp)});
        break;
    case Addr::X: {
        const size_t at = emit(opc, reg, a.reg, 0, {0, quint32(a.scale), quint32(a.bias), a.extent});
        fixup(at + 1, a.fixKind, a.ref, a.addend);
        break;
    }
    }
}

// A whole global or program variable (or its force mark) that the layout
// put at a bit of a shared byte.
bool Lowerer::placedAtBit(const Addr& a) const
{
    if (a.mode != Addr::G || (a.fixKind != isa::FixData && a.fixKind != isa::FixFmark) || a.addend != 0 ||
        !m_ctx.placedAtBit || a.ref >= m_facts.symbols.size())
        return false;
    const std::string& name = m_facts.symbols[a.ref].name;
    return m_ctx.placedAtBit(vp::local8::decode(QByteArray(name.data(), int(name.size()))));
}

bool Lowerer::staticAddress(const Node* n) const
{
    switch (n->kind) {
    case k::GlobalAddr:
    case k::LocalAddr:
    case k::ParamAddr:
    case k::Data:
        return true;
    case k::Const:
        return n->valueType == vt::Address && quint32(n->value) != 0;
    case k::AddrAdd:
    case k::AddrSub:
        return n->child[1]->kind == k::Const && n->child[1]->valueType != vt::Address && staticAddress(n->child[0]);
    default:
        return false;
    }
}

// Where a symbol's value lives, without code.
bool Lowerer::symbolAddress(const tagXcgSymbol* s, Addr& a)
{
    a = Addr{};
    if (s->ownerKind == owner::GlobalVariable || s->ownerKind == owner::ProgramVariable) {
        a.mode = Addr::G;
        a.fixKind = isa::FixData;
        a.ref = symbolIndex(isa::SymData, isBlockType(s->type) ? quint8(vt::Block) : s->type->valueType,
                            symbolBytes(s));
        return true;
    }
    const Slot* slot = slotOf(s);
    if (!slot || slot->block)
        return false;
    a.mode = Addr::L;
    a.disp = slot->offset;
    return true;
}

void Lowerer::collectTargets(const Node* first)
{
    for (const Node* n = first; n; n = n->next) {
        if (n->kind == k::Jump && n->partner && !m_targets.count(n->partner))
            m_targets.emplace(n->partner, newLabel());
        switch (n->kind) {
        case k::If:
        case k::While:
            collectTargets(n->child[1]);
            break;
        case k::IfElse:
            collectTargets(n->child[1]);
            collectTargets(n->child[2]);
            break;
        case k::Repeat:
            collectTargets(n->child[0]);
            break;
        default:
            break;
        }
    }
}

int Lowerer::addressValue(const Node* n)
{
    const int top = m_top;
    Addr a;
    if (!fold(n, a))
        return -1;
    return materialize(a, top);
}

}  // namespace

int lowerPou(const tagXcgTreeNode* pouBegin, const FrameLayout& frame, TreeFacts& facts, const XcgContext& context,
             LoweredCode& out, QString* error)
{
    out = LoweredCode{};
    Lowerer lowerer(pouBegin, frame, facts, context, out);
    return lowerer.run(error);
}

}  // namespace vp::xcg::detail
