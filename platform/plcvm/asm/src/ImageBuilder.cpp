#include "plcvm/asm/ImageBuilder.h"

#include "plcvm/isa/ByteIo.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <set>

namespace plc::pasm {

using namespace plc::isa;

namespace {

uint32_t align(uint32_t v, uint32_t a) { return (v + a - 1) / a * a; }

std::string upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

struct Elementary {
    const char* name;
    uint32_t size, align, iec;
    uint8_t vt;
};

const Elementary kElementary[] = {
    {"BOOL", 1, 1, 0, 8},   {"BYTE", 1, 1, 2, 4},   {"SINT", 1, 1, 14, 1},  {"USINT", 1, 1, 15, 4},
    {"INT", 2, 2, 1, 2},    {"WORD", 2, 2, 3, 5},   {"UINT", 2, 2, 16, 5},  {"DINT", 4, 4, 4, 3},
    {"DWORD", 4, 4, 5, 6},  {"UDINT", 4, 4, 17, 6}, {"REAL", 4, 4, 6, 10},  {"TIME", 4, 4, 7, 6},
    {"DATE", 4, 4, 18, 6},  {"TOD", 4, 4, 19, 6},   {"DT", 4, 4, 20, 6},    {"POINTER", 4, 4, 13, 7},
    {"LREAL", 8, 4, 22, 11}, {"LINT", 8, 4, 27, 12}, {"ULINT", 8, 4, 28, 13}, {"LWORD", 8, 4, 29, 13},
    {"BIT", 1, 1, 12, 9},
};

const char* const kGenerated[] = {"__codeinit", "__identity", "__areabase", "__datainit", "__warmprepare",
                                  "__warmcomplete"};

} // namespace

std::optional<VarType> parseVarType(const std::string& textIn)
{
    std::string text = upper(textIn);
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    VarType t;
    t.text = text;
    for (const Elementary& e : kElementary) {
        if (text == e.name) {
            t.size = e.size;
            t.align = e.align;
            t.iecType = e.iec;
            t.vt = e.vt;
            t.bit = text == "BIT";
            return t;
        }
    }
    if (text.rfind("STRING", 0) == 0) {
        uint32_t n = 80;
        if (text.size() > 6) {
            if (text[6] != '(' || text.back() != ')')
                return std::nullopt;
            n = static_cast<uint32_t>(std::stoul(text.substr(7, text.size() - 8)));
        }
        t.size = n + 1;
        t.align = 1;
        t.iecType = 8;
        t.vt = 14;
        t.isString = true;
        return t;
    }
    if (text.rfind("ARRAY[", 0) == 0) {
        size_t dots = text.find("..");
        size_t close = text.find("]OF");
        if (dots == std::string::npos || close == std::string::npos)
            return std::nullopt;
        t.lower = std::stoi(text.substr(6, dots - 6));
        t.upper = std::stoi(text.substr(dots + 2, close - dots - 2));
        auto el = parseVarType(text.substr(close + 3));
        if (!el || el->isArray || t.upper < t.lower)
            return std::nullopt;
        uint32_t count = uint32_t(t.upper - t.lower + 1);
        t.isArray = true;
        t.element = el->text;
        t.size = el->bit ? (count + 7) / 8 : count * el->size;
        t.align = el->align;
        t.iecType = 9;
        t.vt = 14;
        return t;
    }
    return std::nullopt;
}

// ---- FunctionAsm ---------------------------------------------------------------

FunctionAsm::FunctionAsm(std::string name, FrameSpec frame) : name_(std::move(name)), frame_(frame)
{
    emit(op::ENTER, frame.nregs, 0, 0, {frame.locals, frame.outgoing, frame.params});
    if (frame.instance) {
        emit(ldOp(ModeL, LdU32), 0, 0, 0, {0});
        emit(op::ICACHE, 0, 0, 0, {frame.instance});
    }
}

void FunctionAsm::emit(const Insn& in, std::vector<Ref> refs)
{
    size_t at = words_.size();
    encode(in, words_);
    for (size_t i = 0; i < refs.size() && i < 4; ++i)
        if (refs[i].kind != Ref::None)
            fixes_.push_back({at + 1 + i, at, refs[i]});
}

void FunctionAsm::emit(uint8_t op, uint8_t a, uint8_t b, uint8_t c, std::vector<uint32_t> w, std::vector<Ref> refs)
{
    Insn in;
    in.op = op;
    in.a = a;
    in.b = b;
    in.c = c;
    for (size_t i = 0; i < w.size() && i < 4; ++i)
        in.w[i] = w[i];
    emit(in, std::move(refs));
}

bool FunctionAsm::label(const std::string& name) { return labels_.emplace(name, words_.size()).second; }

// ---- ImageBuilder -----------------------------------------------------------------

struct ImageBuilder::Layout {
    uint32_t start[8] = {};
    uint32_t T = 0, L = 0, count = 0;
    uint32_t ft = 0, st = 0, tet = 0, abt = 0, stamp = 0, pool = 0, dataEnd = 0;
    std::vector<FunctionAsm> functions; // image order
    std::map<std::string, uint32_t> funcOffset;
    uint32_t sizeBlob = 0, poolBlob = 0;
    std::map<std::string, uint32_t> initBlob;
    uint32_t blobEnd = 0;
};

ImageBuilder::ImageBuilder() = default;

void ImageBuilder::setAreaSize(int area, uint32_t size)
{
    if (area >= 0 && area < 6)
        areaSize_[area] = size;
}

bool ImageBuilder::addVar(const std::string& name, const std::string& type, int area, std::optional<uint32_t> offset,
                          const Bytes& init, std::string* error, Keep keep)
{
    auto fail = [&](const std::string& m) {
        if (error)
            *error = m;
        return false;
    };
    auto t = parseVarType(type);
    if (!t)
        return fail("unknown type " + type);
    if (area < 0 || area > 5)
        return fail("area must be 0..5");
    if (dataOffsets_.count(name) || name.rfind("__", 0) == 0)
        return fail("duplicate or reserved name " + name);
    if (keep != Keep::None && (area != 3 || areaUsed_[3] > retainSize_))
        return fail("kept variable " + name + " must come first in area 3");
    uint32_t off = offset ? *offset : align(areaUsed_[area], t->align);
    if (uint64_t(off) + t->size > areaSize_[area])
        return fail("variable " + name + " does not fit into its area");
    if (init.size() > t->size)
        return fail("initial value of " + name + " too long");
    areaUsed_[area] = std::max(areaUsed_[area], off + t->size);
    if (keep != Keep::None)
        retainSize_ = align(areaUsed_[3], 4);
    vars_.push_back({name, *t, area, off, init, !init.empty(), keep});
    dataOffsets_[name] = 0; // placeholder until the layout
    return true;
}

bool ImageBuilder::addLiteral(const std::string& name, const Bytes& bytes, std::string* error)
{
    if (dataOffsets_.count(name) || name.rfind("__", 0) == 0) {
        if (error)
            *error = "duplicate or reserved name " + name;
        return false;
    }
    lits_.push_back({name, bytes, poolSize_});
    poolSize_ = align(poolSize_ + static_cast<uint32_t>(bytes.size()), 4);
    dataOffsets_[name] = 0;
    return true;
}

void ImageBuilder::addExtern(const std::string& name)
{
    if (std::find(externs_.begin(), externs_.end(), name) == externs_.end())
        externs_.push_back(name);
}

FunctionAsm& ImageBuilder::addFunction(const std::string& name, const FrameSpec& frame)
{
    funcs_.emplace_back(name, frame);
    return funcs_.back();
}

FunctionAsm* ImageBuilder::function(const std::string& name)
{
    for (FunctionAsm& f : funcs_)
        if (f.name() == name)
            return &f;
    return nullptr;
}

void ImageBuilder::addTask(const TaskSpec& t) { tasks_.push_back(t); }

std::optional<uint32_t> ImageBuilder::dataOffset(const std::string& name) const
{
    auto it = dataOffsets_.find(name);
    if (it == dataOffsets_.end())
        return std::nullopt;
    return it->second;
}

std::optional<uint32_t> ImageBuilder::slotOf(const std::string& name) const
{
    auto it = slots_.find(name);
    if (it == slots_.end())
        return std::nullopt;
    return it->second;
}

bool ImageBuilder::generate(Layout& lay, std::string* error)
{
    lay.functions.clear();
    auto user = [&](const std::string& name) -> const FunctionAsm* {
        for (const FunctionAsm& f : funcs_)
            if (f.name() == name)
                return &f;
        return nullptr;
    };
    auto dataRef = [](const char* name, int32_t add = 0) { return Ref{Ref::Data, name, add}; };
    const uint8_t LDA = op::LDIZ;
    const uint32_t nTasks = static_cast<uint32_t>(tasks_.size());
    auto add = [&](const std::string& name, FuncKind kind, const std::function<void(FunctionAsm&)>& gen,
                   const FrameSpec& frame) {
        if (const FunctionAsm* u = user(name)) {
            lay.functions.push_back(*u);
        } else {
            FunctionAsm f(name, frame);
            gen(f);
            lay.functions.push_back(std::move(f));
        }
        lay.functions.back().kind = kind;
    };
    auto off = [&](const std::string& name) {
        auto it = lay.funcOffset.find(name);
        return it == lay.funcOffset.end() ? 0u : it->second;
    };

    // code-init(entryBlock, imageBase)
    add("__codeinit", FuncKind::CodeInit, [&](FunctionAsm& f) {
        f.emit(ldOp(ModeL, LdU32), 1, 0, 0, {4});
        for (auto& [name, slot] : slots_) {
            if (std::find(externs_.begin(), externs_.end(), name) != externs_.end())
                continue;
            f.emit(op::ADDI_U32, 2, 1, 0, {off(name)});
            f.emit(stOp(ModeG, StX32), 2, 0, 0, {0}, {dataRef("__FT", int32_t(4 * slot))});
        }
        f.emit(LDA, 2, 0, 0, {0}, {dataRef("__ST")});
        f.emit(op::ADDI_U32, 3, 1, 0, {lay.sizeBlob});
        f.emit(op::LDI, 4, 0, 0, {4 * lay.count});
        f.emit(op::BLKCPY, 2, 3, 4);
        if (poolSize_) {
            f.emit(LDA, 2, 0, 0, {0}, {dataRef("__POOL")});
            f.emit(op::ADDI_U32, 3, 1, 0, {lay.poolBlob});
            f.emit(op::LDI, 4, 0, 0, {poolSize_});
            f.emit(op::BLKCPY, 2, 3, 4);
        }
        for (uint32_t i = 0; i < nTasks; ++i) {
            f.emit(op::LDI, 2, 0, 0, {6 + i});
            f.emit(stOp(ModeG, StX16), 2, 0, 0, {0}, {dataRef("__TET", int32_t(2 * i))});
        }
        for (int a = 0; a < 8; ++a) {
            f.emit(LDA, 2, 0, 0, {0}, {Ref{Ref::Dabs, "", int32_t(lay.start[a])}});
            f.emit(stOp(ModeG, StX32), 2, 0, 0, {0}, {dataRef("__ABT", 4 * a)});
        }
        f.emit(op::JCCG_I32 + CcEQ, 0, 0, 0, {0, stamp_, 0}, {dataRef("__STAMP"), Ref{}, Ref{Ref::Label, "done"}});
        f.emit(op::LDIZ, 2, 0, 0, {stamp_});
        f.emit(stOp(ModeG, StX32), 2, 0, 0, {0}, {dataRef("__STAMP")});
        f.label("done");
        f.emit(ldOp(ModeL, LdU32), 2, 0, 0, {0});
        f.emit(LDA, 3, 0, 0, {0}, {dataRef("__TET")});
        f.emit(stOp(ModeR, StX32), 3, 2, 0, {0});
        f.emit(op::LDI, 3, 0, 0, {nTasks});
        f.emit(stOp(ModeR, StX16), 3, 2, 0, {4});
        const uint32_t entries[6] = {0xFFFF, 1, 2, 5, 4, 3};
        for (int i = 0; i < 6; ++i) {
            f.emit(op::LDI, 3, 0, 0, {entries[i]});
            f.emit(stOp(ModeR, StX16), 3, 2, 0, {uint32_t(28 + 2 * i)});
        }
        f.emit(op::RET0);
    }, FrameSpec{6, 0, 0, 8, 0});
    add("__identity", FuncKind::Identity, [&](FunctionAsm& f) {
        f.emit(op::LDIZ, 1, 0, 0, {identity_});
        f.emit(op::RET, 1);
    }, FrameSpec{2, 0, 0, 0, 0});
    add("__areabase", FuncKind::AreaBase, [&](FunctionAsm& f) {
        f.emit(ldOp(ModeL, LdU16), 1, 0, 0, {0});
        f.emit(op::JCCI_S64 + CcGE, 1, 0, 0, {8, 0}, {Ref{}, Ref{Ref::Label, "none"}});
        f.emit(ldOp(ModeX, LdU32), 2, 1, 0, {0, 4, 0, 32}, {dataRef("__ABT")});
        f.emit(op::RET, 2);
        f.label("none");
        f.emit(op::RET0);
    }, FrameSpec{3, 0, 0, 4, 0});
    add("__datainit", FuncKind::DataInit, [&](FunctionAsm& f) {
        auto zero = [&](uint32_t from, uint32_t to) {
            if (to <= from)
                return;
            f.emit(LDA, 2, 0, 0, {0}, {Ref{Ref::Dabs, "", int32_t(from)}});
            f.emit(op::LDI, 3, 0, 0, {0});
            f.emit(op::LDIZ, 4, 0, 0, {to - from});
            f.emit(op::BLKSET, 2, 3, 4);
        };
        auto inits = [&](bool warm) {
            for (const Var& v : vars_) {
                if (!v.hasInit || (warm && (v.area == 5 || v.keep != Keep::None)))
                    continue;
                f.emit(LDA, 2, 0, 0, {0}, {dataRef(v.name.c_str())});
                f.emit(op::LDIMG, 3, 0, 0, {lay.initBlob[v.name]});
                f.emit(op::LDIZ, 4, 0, 0, {static_cast<uint32_t>(v.init.size())});
                f.emit(op::BLKCPY, 2, 3, 4);
            }
        };
        f.emit(ldOp(ModeL, LdU8), 1, 0, 0, {0});
        f.emit(op::JNZ, 1, 0, 0, {0}, {Ref{Ref::Label, "warm"}});
        zero(lay.start[0], lay.start[6]);
        inits(false);
        f.emit(op::JMP, 0, 0, 0, {0}, {Ref{Ref::Label, "fb"}});
        f.label("warm");
        if (retainSize_) {
            zero(lay.start[0], lay.start[3]);
            zero(lay.start[3] + retainSize_, lay.start[5]);
        } else {
            zero(lay.start[0], lay.start[5]);
        }
        inits(true);
        f.label("fb");
        f.emit(op::RET0);
    }, FrameSpec{5, 0, 0, 4, 0});
    add("__warmprepare", FuncKind::WarmPrepare, [&](FunctionAsm& f) { f.emit(op::RET0); }, FrameSpec{1, 0, 0, 0, 0});
    add("__warmcomplete", FuncKind::WarmComplete, [&](FunctionAsm& f) { f.emit(op::RET0); },
        FrameSpec{1, 0, 0, 4, 0});
    for (const TaskSpec& t : tasks_) {
        add("__task_" + t.desc.name, FuncKind::TaskEntry, [&](FunctionAsm& f) {
            f.emit(op::CALL, 0, 0, 0, {0}, {Ref{Ref::Call, t.entry}});
            f.emit(op::RET0);
        }, FrameSpec{1, 0, 0, 0, 0});
    }
    std::set<std::string> generated(std::begin(kGenerated), std::end(kGenerated));
    for (const TaskSpec& t : tasks_)
        generated.insert("__task_" + t.desc.name);
    for (const FunctionAsm& f : funcs_) {
        if (generated.count(f.name()))
            continue;
        if (f.name().rfind("__", 0) == 0) {
            if (error)
                *error = "no generated function named " + f.name();
            return false;
        }
        lay.functions.push_back(f);
        lay.functions.back().kind = FuncKind::Pou;
    }
    return true;
}

bool ImageBuilder::build(Output& out, std::string* error)
{
    auto fail = [&](const std::string& m) {
        if (error)
            *error = m;
        return false;
    };
    out = Output{};
    Layout lay;
    // Data areas.
    lay.start[0] = 16;
    for (int a = 0; a < 6; ++a)
        lay.start[a + 1] = align(lay.start[a] + areaSize_[a], 16);
    lay.T = lay.start[6];
    lay.L = lay.start[7] = 2 * lay.T;
    for (const Var& v : vars_)
        dataOffsets_[v.name] = lay.start[v.area] + v.offset;

    // Slots: 1-5 the runtime entries, then task entries, POUs and externals.
    slots_.clear();
    const char* const fixed[] = {"__identity", "__areabase", "__datainit", "__warmprepare", "__warmcomplete"};
    for (uint32_t i = 0; i < 5; ++i)
        slots_[fixed[i]] = i + 1;
    uint32_t next = 6;
    for (const TaskSpec& t : tasks_)
        slots_["__task_" + t.desc.name] = next++;
    for (const FunctionAsm& f : funcs_)
        if (f.name().rfind("__", 0) != 0 && !slots_.count(f.name()))
            slots_[f.name()] = next++;
    for (const std::string& e : externs_)
        if (!slots_.count(e))
            slots_[e] = next++;
    lay.count = slotsOverride ? *slotsOverride : align(next, 64);

    lay.ft = lay.L;
    lay.st = lay.ft + 4 * lay.count;
    lay.tet = lay.st + 4 * lay.count;
    lay.abt = align(lay.tet + 2 * static_cast<uint32_t>(tasks_.size()), 4);
    lay.stamp = lay.abt + 32;
    lay.pool = lay.stamp + 4;
    for (const Literal& l : lits_)
        dataOffsets_[l.name] = lay.pool + l.poolOffset;
    lay.dataEnd = align(lay.pool + poolSize_, 16);
    std::map<std::string, uint32_t> special = {{"__FT", lay.ft},   {"__ST", lay.st},       {"__TET", lay.tet},
                                               {"__ABT", lay.abt}, {"__STAMP", lay.stamp}, {"__POOL", lay.pool}};

    // Two passes: sizes do not depend on the offsets the code carries.
    std::map<std::string, uint32_t> sizes;
    for (int pass = 0; pass < 2; ++pass) {
        if (!generate(lay, error))
            return false;
        uint32_t pos = kDirectoryOffset + directorySize(static_cast<uint32_t>(lay.functions.size()));
        for (const FunctionAsm& f : lay.functions) {
            lay.funcOffset[f.name()] = pos;
            sizes[f.name()] = static_cast<uint32_t>(f.sizeBytes());
            pos += static_cast<uint32_t>(f.sizeBytes());
        }
        lay.sizeBlob = pos;
        pos += 4 * lay.count;
        lay.poolBlob = pos;
        pos += poolSize_;
        for (const Var& v : vars_) {
            if (!v.hasInit)
                continue;
            lay.initBlob[v.name] = pos;
            pos = align(pos + static_cast<uint32_t>(v.init.size()), 4);
        }
        lay.blobEnd = pos;
    }

    // Code and fixups.
    ByteWriter w;
    w.zeros(kImageHeaderSize);
    std::vector<DirEntry> dir;
    for (const FunctionAsm& f : lay.functions) {
        DirEntry e;
        e.offset = lay.funcOffset[f.name()];
        e.size = static_cast<uint32_t>(f.sizeBytes());
        e.kind = static_cast<uint16_t>(f.kind);
        e.pouCode = f.pouCode;
        auto s = slots_.find(f.name());
        e.slot = s == slots_.end() ? kNoSlot : s->second;
        dir.push_back(e);
    }
    writeDirectory(w, dir);
    std::vector<Relocation> relocs;
    for (const FunctionAsm& f : lay.functions) {
        std::vector<uint32_t> words = f.words();
        const uint32_t base = lay.funcOffset[f.name()];
        for (const FunctionAsm::Fix& fx : f.fixes()) {
            uint32_t v = 0;
            const uint32_t insnOff = base + 4 * static_cast<uint32_t>(fx.insnWord);
            switch (fx.ref.kind) {
            case Ref::Data: {
                auto sp = special.find(fx.ref.name);
                auto d = dataOffsets_.find(fx.ref.name);
                if (sp != special.end())
                    v = sp->second;
                else if (d != dataOffsets_.end())
                    v = d->second;
                else
                    return fail("unknown data symbol " + fx.ref.name + " in " + f.name());
                v += static_cast<uint32_t>(fx.ref.addend);
                relocs.push_back({1, base + 4 * static_cast<uint32_t>(fx.word)});
                break;
            }
            case Ref::Dabs:
                v = static_cast<uint32_t>(fx.ref.addend);
                relocs.push_back({1, base + 4 * static_cast<uint32_t>(fx.word)});
                break;
            case Ref::Label: {
                auto it = f.labels().find(fx.ref.name);
                if (it == f.labels().end())
                    return fail("unknown label " + fx.ref.name + " in " + f.name());
                v = static_cast<uint32_t>(4 * (int64_t(it->second) - int64_t(fx.insnWord)));
                break;
            }
            case Ref::Call: {
                auto it = lay.funcOffset.find(fx.ref.name);
                if (it == lay.funcOffset.end())
                    return fail("unknown function " + fx.ref.name + " in " + f.name());
                v = it->second - insnOff;
                break;
            }
            case Ref::Slot: {
                auto it = slots_.find(fx.ref.name);
                if (it == slots_.end())
                    return fail("no slot for " + fx.ref.name + " in " + f.name());
                v = it->second;
                break;
            }
            case Ref::None:
                break;
            }
            words[fx.word] = v;
        }
        for (uint32_t word : words)
            w.u32(word);
    }
    // Blobs: size table, literal pool, initial values.
    std::vector<uint32_t> sizeTable(lay.count, 0);
    for (auto& [name, slot] : slots_)
        if (slot < lay.count && sizes.count(name))
            sizeTable[slot] = sizes[name];
    for (uint32_t s : sizeTable)
        w.u32(s);
    for (const Literal& l : lits_) {
        w.bytes(l.bytes);
        w.alignTo(4);
    }
    for (const Var& v : vars_) {
        if (!v.hasInit)
            continue;
        w.bytes(v.init);
        w.alignTo(4);
    }
    const uint32_t relocAt = static_cast<uint32_t>(w.size());
    for (const Relocation& r : extraRelocs)
        relocs.push_back(r);
    w.bytes(writeRelocationTable(relocs));
    std::vector<ExternalRef> ext;
    for (const std::string& e : externs_)
        ext.push_back({e, static_cast<uint16_t>(slots_[e])});
    w.bytes(writeExternalList(ext));
    w.alignTo(4);
    // Persistent list: the persist.dat block, its list identity the program's.
    uint32_t persistentAt = 0;
    {
        ByteWriter p;
        uint32_t count = 0;
        for (const Var& v : vars_) {
            if (v.keep != Keep::Persistent)
                continue;
            ++count;
            p.bytes(Bytes(v.name.begin(), v.name.end()));
            p.u8(0);
            p.alignTo(4);
            p.u16(0);
            p.u16(static_cast<uint16_t>(v.area));
            p.u32(v.offset);
            p.u32(v.type.size);
        }
        if (count) {
            persistentAt = static_cast<uint32_t>(w.size());
            Bytes body = p.take();
            w.u32(static_cast<uint32_t>(12 + body.size()));
            w.u32(count);
            w.bytes(body);
            w.u32(identity_);
        }
    }
    Bytes image = w.take();

    ImageHeader h;
    h.magic = magicOverride.value_or(kImageMagic);
    h.isa = isaOverride.value_or(kIsaVersion);
    h.codeInit = lay.funcOffset["__codeinit"];
    h.functionTable = lay.ft;
    h.sizeTable = lay.st;
    h.relocTable = relocAt;
    h.dataNeeded = lay.dataEnd;
    h.retainSize = retainSize_;
    h.functionCount = lay.count;
    h.hasPersistent = persistentAt ? 1 : 0;
    h.persistentOffset = persistentAt;
    writeImageHeader(image.data(), h);
    for (const RawWord& r : rawWords) {
        if (uint64_t(r.offset) + 4 > image.size())
            return fail(".raw offset outside the image");
        putU32(image.data() + r.offset, r.word);
    }
    readImageHeader(image.data(), image.size(), h);
    h.checksum = checksumOverride.value_or(imageChecksum(image.data(), image.size()));
    putU32(image.data() + 32, h.checksum);

    // Companion files.
    std::vector<TaskDesc> descs;
    std::vector<TaskIo> io;
    for (uint32_t i = 0; i < tasks_.size(); ++i) {
        TaskDesc d = tasks_[i].desc;
        d.entryIndex = i;
        d.number = i;
        descs.push_back(d);
        io.push_back({});
    }
    out.taskList = writeTaskList(descs);
    out.ioDescription = writeIoDescription(io);
    ProgramInfo info = info_;
    info.identity = identity_;
    out.programInfo = writeProgramInfo(info);
    std::vector<uint32_t> params;
    for (int a = 0; a < 7; ++a)
        params.push_back(lay.start[a + 1] - lay.start[a]);
    params.push_back(4096);
    out.parameterTable = writeParameterTable(params);

    BootFile bf;
    bf.version = bootVersion.value_or(4);
    bf.image = image;
    bf.taskConfig.push_back(kTaskConfigService);
    bf.taskConfig.insert(bf.taskConfig.end(), out.taskList.begin(), out.taskList.end());
    bf.ioDescription = out.ioDescription;
    bf.programInfo = out.programInfo;
    bf.parameterTable = out.parameterTable;
    uint32_t crc = bootCrc.value_or(0);
    out.bootFile = writeBootFile(bf, bootCrc ? &crc : nullptr);

    SymbolFile sdb;
    sdb.identity = identity_;
    std::map<std::string, uint32_t> typeIndex;
    auto typeOf = [&](const VarType& t) -> uint32_t {
        auto it = typeIndex.find(t.text);
        if (it != typeIndex.end())
            return it->second;
        SdbType st;
        st.name = t.text;
        st.typeClass = t.iecType;
        st.valueSize = t.bit ? 0 : t.size;
        if (t.isArray) {
            auto el = parseVarType(t.element);
            SdbType et;
            et.name = el->text;
            et.typeClass = el->iecType;
            et.valueSize = el->bit ? 0 : el->size;
            if (!typeIndex.count(el->text)) {
                typeIndex[el->text] = static_cast<uint32_t>(sdb.types.size());
                sdb.types.push_back(et);
            }
            st.elementType = typeIndex[el->text];
            st.bounds.push_back({t.lower, t.upper});
        }
        uint32_t idx = static_cast<uint32_t>(sdb.types.size());
        sdb.types.push_back(st);
        typeIndex[t.text] = idx;
        return idx;
    };
    for (const Var& v : vars_) {
        SdbVariable sv;
        sv.type = typeOf(v.type);
        sv.access = v.area == 4 ? "n" : "rw";
        sv.area = static_cast<uint16_t>(v.area);
        sv.offset = v.type.bit ? v.offset * 8 : v.offset;
        sv.name = v.name;
        sdb.variables.push_back(sv);
    }
    out.symbolFile = writeSymbolFile(sdb);

    out.image = std::move(image);
    out.header = h;
    out.directory = dir;
    out.functionOffsets = lay.funcOffset;
    out.T = lay.T;
    out.L = lay.L;
    std::copy(std::begin(lay.start), std::end(lay.start), out.areaStart);
    return true;
}

} // namespace plc::pasm
