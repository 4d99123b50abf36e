#include "plcvm/isa/ImageWriter.h"

#include "plcvm/isa/ByteIo.h"

#include <algorithm>
#include <functional>
#include <set>

namespace plc::isa {

namespace {

uint32_t align(uint32_t v, uint32_t a) { return (v + a - 1) / a * a; }

const char* const kGenerated[] = {"__codeinit", "__identity", "__areabase", "__datainit", "__warmprepare",
                                  "__warmcomplete"};
// Slots 1..5 of the runtime entries, in slot order.
const char* const kFixedSlots[] = {"__identity", "__areabase", "__datainit", "__warmprepare", "__warmcomplete"};
constexpr uint32_t kFirstFreeSlot = 6;

std::string taskFunction(const ImageTask& t) { return "__task_" + t.desc.name; }

} // namespace

// ---- FunctionCode ---------------------------------------------------------------

FunctionCode::FunctionCode(std::string name, FrameSpec frame) : name_(std::move(name)), frame_(frame)
{
    emit(op::ENTER, frame.nregs, 0, 0, {frame.locals, frame.outgoing, frame.params});
    if (frame.instance) {
        emit(ldOp(ModeL, LdU32), 0, 0, 0, {0});
        emit(op::ICACHE, 0, 0, 0, {frame.instance});
    }
}

FunctionCode::FunctionCode(std::string name, std::vector<uint32_t> words)
    : name_(std::move(name)), words_(std::move(words))
{
    Insn enter;
    if (!words_.empty() && decode(reinterpret_cast<const uint8_t*>(words_.data()), 4 * words_.size(), 0, enter) ==
                               DecodeStatus::Ok &&
        enter.op == op::ENTER) {
        frame_.nregs = enter.a;
        frame_.locals = enter.w[0];
        frame_.outgoing = enter.w[1];
        frame_.params = enter.w[2];
    }
}

void FunctionCode::emit(const Insn& in, std::vector<CodeRef> refs)
{
    size_t at = words_.size();
    encode(in, words_);
    for (size_t i = 0; i < refs.size() && i < 4; ++i)
        if (refs[i].kind != CodeRef::None)
            fixes_.push_back({at + 1 + i, at, refs[i]});
}

void FunctionCode::emit(uint8_t op, uint8_t a, uint8_t b, uint8_t c, std::vector<uint32_t> w,
                        std::vector<CodeRef> refs)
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

bool FunctionCode::label(const std::string& name) { return labels_.emplace(name, words_.size()).second; }

// ---- ImageWriter -----------------------------------------------------------------

struct ImageWriter::Layout {
    uint32_t T = 0, L = 0, count = 0;
    uint32_t ft = 0, st = 0, tet = 0, abt = 0, stamp = 0, pool = 0, dataEnd = 0;
    std::vector<FunctionCode> functions; // image order
    std::map<std::string, uint32_t> funcOffset;
    uint32_t sizeBlob = 0, poolBlob = 0;
    // Initial bytes of the data-init runs: one blob per (data offset, bytes).
    std::map<std::pair<uint32_t, Bytes>, uint32_t> blob;
    std::vector<const InitRun*> blobOrder;
    uint32_t blobEnd = 0;
};

void ImageWriter::standardAreas(const uint32_t size[6], uint32_t start[8])
{
    start[0] = 16;
    for (int a = 0; a < 6; ++a)
        start[a + 1] = align(start[a] + size[a], 16);
    start[7] = 2 * start[6];
}

void ImageWriter::setAreaStarts(const uint32_t start[8])
{
    std::copy(start, start + 8, start_);
}

bool ImageWriter::addLiteral(const std::string& name, const Bytes& bytes)
{
    if (litIndex_.count(name))
        return false;
    litIndex_[name] = lits_.size();
    lits_.push_back({name, bytes, poolSize_});
    poolSize_ = align(poolSize_ + static_cast<uint32_t>(bytes.size()), 4);
    return true;
}

void ImageWriter::addExtern(const std::string& name)
{
    if (std::find(externs_.begin(), externs_.end(), name) == externs_.end())
        externs_.push_back(name);
}

FunctionCode& ImageWriter::addFunction(const std::string& name, const FrameSpec& frame)
{
    return addFunction(FunctionCode(name, frame));
}

FunctionCode& ImageWriter::addFunction(FunctionCode code)
{
    funcIndex_.emplace(code.name(), funcs_.size());
    funcs_.push_back(std::move(code));
    return funcs_.back();
}

FunctionCode* ImageWriter::function(const std::string& name)
{
    auto it = funcIndex_.find(name);
    return it == funcIndex_.end() ? nullptr : &funcs_[it->second];
}

void ImageWriter::addTask(const ImageTask& t) { tasks_.push_back(t); }

bool ImageWriter::assignSlots(std::string* error)
{
    slots_.clear();
    std::set<uint32_t> taken;
    for (uint32_t i = 0; i < 5; ++i) {
        slots_[kFixedSlots[i]] = i + 1;
        taken.insert(i + 1);
    }
    std::vector<std::string> names;
    for (const ImageTask& t : tasks_)
        names.push_back(taskFunction(t));
    for (const FunctionCode& f : funcs_)
        if (f.name().rfind("__", 0) != 0)
            names.push_back(f.name());
    for (const std::string& e : externs_)
        names.push_back(e);
    // Slots of the previous link first, where the name still exists.
    for (const std::string& n : names) {
        if (slots_.count(n))
            continue;
        auto k = keepSlots.find(n);
        if (k != keepSlots.end() && k->second >= kFirstFreeSlot && !taken.count(k->second)) {
            slots_[n] = k->second;
            taken.insert(k->second);
        }
    }
    uint32_t next = kFirstFreeSlot;
    for (const std::string& n : names) {
        if (slots_.count(n))
            continue;
        while (taken.count(next))
            ++next;
        slots_[n] = next;
        taken.insert(next);
    }
    const uint32_t highest = *taken.rbegin();
    if (highest > 0xFFFE) {
        if (error)
            *error = "more than 65534 function-table slots";
        return false;
    }
    return true;
}

bool ImageWriter::generate(Layout& lay, std::string* error)
{
    lay.functions.clear();
    auto user = [&](const std::string& name) -> const FunctionCode* {
        auto it = funcIndex_.find(name);
        return it == funcIndex_.end() ? nullptr : &funcs_[it->second];
    };
    auto link = [](const char* name, int32_t add = 0) { return CodeRef{CodeRef::Link, name, add}; };
    auto dabs = [](uint32_t offset) { return CodeRef{CodeRef::Dabs, "", int32_t(offset)}; };
    const uint8_t LDA = op::LDIZ;
    const uint32_t nTasks = static_cast<uint32_t>(tasks_.size());
    auto add = [&](const std::string& name, FuncKind kind, const std::function<void(FunctionCode&)>& gen,
                   const FrameSpec& frame) {
        if (const FunctionCode* u = user(name)) {
            lay.functions.push_back(*u);
        } else {
            FunctionCode f(name, frame);
            gen(f);
            lay.functions.push_back(std::move(f));
        }
        lay.functions.back().kind = kind;
    };
    auto off = [&](const std::string& name) {
        auto it = lay.funcOffset.find(name);
        return it == lay.funcOffset.end() ? 0u : it->second;
    };
    // A run of bytes: zeros by BLKSET, values copied from their blob.
    auto emitRun = [&](FunctionCode& f, const InitRun& r) {
        if (r.bytes.empty()) {
            if (!r.zeroLength)
                return;
            f.emit(LDA, 2, 0, 0, {0}, {dabs(r.dataOffset)});
            f.emit(op::LDI, 3, 0, 0, {0});
            f.emit(op::LDIZ, 4, 0, 0, {r.zeroLength});
            f.emit(op::BLKSET, 2, 3, 4);
            return;
        }
        f.emit(LDA, 2, 0, 0, {0}, {dabs(r.dataOffset)});
        f.emit(op::LDIMG, 3, 0, 0, {lay.blob[{r.dataOffset, r.bytes}]});
        f.emit(op::LDIZ, 4, 0, 0, {static_cast<uint32_t>(r.bytes.size())});
        f.emit(op::BLKCPY, 2, 3, 4);
    };
    auto emitPlan = [&](FunctionCode& f, const InitPlan& p) {
        for (const InitRun& r : p.zeros)
            emitRun(f, r);
        for (const InitCall& c : p.calls) {
            f.emit(LDA, 2, 0, 0, {0}, {dabs(c.dataOffset)});
            f.emit(op::STA_X32, 2, 0, 0, {0});
            f.emit(op::LDI, 3, 0, 0, {0});
            f.emit(op::STA_X32, 3, 0, 0, {4});
            f.emit(op::CALLT, 4, 0, 0, {0}, {CodeRef{CodeRef::Slot, c.entry, 0}});
        }
        for (const InitRun& r : p.values)
            emitRun(f, r);
    };

    // code-init(entryBlock, imageBase)
    add("__codeinit", FuncKind::CodeInit, [&](FunctionCode& f) {
        f.emit(ldOp(ModeL, LdU32), 1, 0, 0, {4});
        for (auto& [name, slot] : slots_) {
            if (std::find(externs_.begin(), externs_.end(), name) != externs_.end())
                continue;
            f.emit(op::ADDI_U32, 2, 1, 0, {off(name)});
            f.emit(stOp(ModeG, StX32), 2, 0, 0, {0}, {link("FT", int32_t(4 * slot))});
        }
        f.emit(LDA, 2, 0, 0, {0}, {link("ST")});
        f.emit(op::ADDI_U32, 3, 1, 0, {lay.sizeBlob});
        f.emit(op::LDI, 4, 0, 0, {4 * lay.count});
        f.emit(op::BLKCPY, 2, 3, 4);
        if (poolSize_) {
            f.emit(LDA, 2, 0, 0, {0}, {link("POOL")});
            f.emit(op::ADDI_U32, 3, 1, 0, {lay.poolBlob});
            f.emit(op::LDI, 4, 0, 0, {poolSize_});
            f.emit(op::BLKCPY, 2, 3, 4);
        }
        for (uint32_t i = 0; i < nTasks; ++i) {
            f.emit(op::LDI, 2, 0, 0, {slots_[taskFunction(tasks_[i])]});
            f.emit(stOp(ModeG, StX16), 2, 0, 0, {0}, {link("TET", int32_t(2 * i))});
        }
        for (int a = 0; a < 8; ++a) {
            f.emit(LDA, 2, 0, 0, {0}, {dabs(start_[a])});
            f.emit(stOp(ModeG, StX32), 2, 0, 0, {0}, {link("ABT", 4 * a)});
        }
        // An image that replaces one of another layout (online change)
        // initialises the variables that layout did not have, once.
        f.emit(op::JCCG_I32 + CcEQ, 0, 0, 0, {0, stamp_, 0}, {link("STAMP"), CodeRef{}, CodeRef{CodeRef::Label, "done"}});
        for (const InitRun& r : newVariables)
            emitRun(f, r);
        f.emit(op::LDIZ, 2, 0, 0, {stamp_});
        f.emit(stOp(ModeG, StX32), 2, 0, 0, {0}, {link("STAMP")});
        f.label("done");
        f.emit(ldOp(ModeL, LdU32), 2, 0, 0, {0});
        f.emit(LDA, 3, 0, 0, {0}, {link("TET")});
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
    add("__identity", FuncKind::Identity, [&](FunctionCode& f) {
        f.emit(op::LDIZ, 1, 0, 0, {identity_});
        f.emit(op::RET, 1);
    }, FrameSpec{2, 0, 0, 0, 0});
    add("__areabase", FuncKind::AreaBase, [&](FunctionCode& f) {
        f.emit(ldOp(ModeL, LdU16), 1, 0, 0, {0});
        f.emit(op::JCCI_S64 + CcGE, 1, 0, 0, {8, 0}, {CodeRef{}, CodeRef{CodeRef::Label, "none"}});
        f.emit(ldOp(ModeX, LdU32), 2, 1, 0, {0, 4, 0, 32}, {link("ABT")});
        f.emit(op::RET, 2);
        f.label("none");
        f.emit(op::RET0);
    }, FrameSpec{3, 0, 0, 4, 0});
    const bool initCalls = !cold.calls.empty() || !warm.calls.empty();
    add("__datainit", FuncKind::DataInit, [&](FunctionCode& f) {
        f.emit(ldOp(ModeL, LdU8), 1, 0, 0, {0});
        f.emit(op::JNZ, 1, 0, 0, {0}, {CodeRef{CodeRef::Label, "warm"}});
        emitPlan(f, cold);
        f.emit(op::JMP, 0, 0, 0, {0}, {CodeRef{CodeRef::Label, "fb"}});
        f.label("warm");
        emitPlan(f, warm);
        f.label("fb");
        f.emit(op::RET0);
    }, FrameSpec{5, 0, initCalls ? 8u : 0u, 4, 0});
    add("__warmprepare", FuncKind::WarmPrepare, [&](FunctionCode& f) { f.emit(op::RET0); }, FrameSpec{1, 0, 0, 0, 0});
    add("__warmcomplete", FuncKind::WarmComplete, [&](FunctionCode& f) { f.emit(op::RET0); },
        FrameSpec{1, 0, 0, 4, 0});
    for (const ImageTask& t : tasks_) {
        const FrameSpec frame = callStack_ ? FrameSpec{3, 0, 20, 0, 0} : FrameSpec{1, 0, 0, 0, 0};
        add(taskFunction(t), FuncKind::TaskEntry, [&](FunctionCode& f) {
            // OperationCallStack(code, -1, frame of the callee, 0, push 0 / pop 1).
            auto record = [&](uint16_t code, bool pop) {
                f.emit(op::LDI, 1, 0, 0, {code});
                f.emit(op::STA_X32, 1, 0, 0, {0});
                f.emit(op::LDI, 1, 0, 0, {0xFFFFFFFFu});
                f.emit(op::STA_X32, 1, 0, 0, {4});
                if (pop)
                    f.emit(op::LDI, 1, 0, 0, {0});
                else
                    f.emit(op::LEA_S, 1, 0, 0, {0});
                f.emit(op::STA_X32, 1, 0, 0, {8});
                f.emit(op::LDI, 1, 0, 0, {0});
                f.emit(op::STA_X32, 1, 0, 0, {12});
                f.emit(op::LDI, 1, 0, 0, {pop ? 1u : 0u});
                f.emit(op::STA_X32, 1, 0, 0, {16});
                f.emit(op::CALLT, 2, 0, 0, {0}, {CodeRef{CodeRef::Slot, "OperationCallStack", 0}});
            };
            for (size_t i = 0; i < t.programs.size(); ++i) {
                const uint16_t code = i < t.programCodes.size() ? t.programCodes[i] : 0;
                if (callStack_)
                    record(code, false);
                f.emit(op::CALL, 0, 0, 0, {0}, {CodeRef{CodeRef::Call, t.programs[i], 0}});
                if (callStack_)
                    record(code, true);
            }
            f.emit(op::RET0);
        }, frame);
    }
    std::set<std::string> generated(std::begin(kGenerated), std::end(kGenerated));
    for (const ImageTask& t : tasks_)
        generated.insert(taskFunction(t));
    for (const FunctionCode& f : funcs_) {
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

bool ImageWriter::build(Output& out, std::string* error)
{
    auto fail = [&](const std::string& m) {
        if (error)
            *error = m;
        return false;
    };
    out = Output{};
    Layout lay;
    lay.T = start_[6];
    lay.L = start_[7];
    if (callStack_ && !tasks_.empty())
        addExtern("OperationCallStack");
    for (const InitPlan* p : {&cold, &warm})
        for (const InitCall& c : p->calls)
            addExtern(c.entry);
    if (!assignSlots(error))
        return false;
    uint32_t highest = 0;
    for (auto& [name, slot] : slots_)
        highest = std::max(highest, slot);
    lay.count = slotsOverride ? *slotsOverride : std::max(align(highest + 1, 64), align(minFunctionCount, 64));

    lay.ft = lay.L;
    lay.st = lay.ft + 4 * lay.count;
    lay.tet = lay.st + 4 * lay.count;
    lay.abt = align(lay.tet + 2 * static_cast<uint32_t>(tasks_.size()), 4);
    lay.stamp = lay.abt + 32;
    lay.pool = lay.stamp + 4;
    lay.dataEnd = align(lay.pool + poolSize_, 16);
    const std::map<std::string, uint32_t> linkWords = {{"FT", lay.ft},   {"ST", lay.st},       {"TET", lay.tet},
                                                       {"ABT", lay.abt}, {"STAMP", lay.stamp}, {"POOL", lay.pool}};
    auto data = [&](const std::string& name) -> std::optional<uint32_t> {
        auto l = litIndex_.find(name);
        if (l != litIndex_.end())
            return lay.pool + lits_[l->second].poolOffset;
        return resolver_ ? resolver_(name) : std::nullopt;
    };

    // Blobs of the initial values, each (offset, bytes) once, first use first.
    for (const std::vector<InitRun>* runs : {&cold.values, &warm.values, &newVariables})
        for (const InitRun& r : *runs)
            if (!r.bytes.empty() && lay.blob.emplace(std::make_pair(r.dataOffset, r.bytes), 0).second)
                lay.blobOrder.push_back(&r);

    // Two passes: sizes do not depend on the offsets the code carries.
    std::map<std::string, uint32_t> sizes;
    for (int pass = 0; pass < 2; ++pass) {
        if (!generate(lay, error))
            return false;
        uint32_t pos = kDirectoryOffset + directorySize(static_cast<uint32_t>(lay.functions.size()));
        for (const FunctionCode& f : lay.functions) {
            lay.funcOffset[f.name()] = pos;
            sizes[f.name()] = static_cast<uint32_t>(f.sizeBytes());
            pos += static_cast<uint32_t>(f.sizeBytes());
        }
        lay.sizeBlob = pos;
        pos += 4 * lay.count;
        lay.poolBlob = pos;
        pos += poolSize_;
        for (const InitRun* r : lay.blobOrder) {
            lay.blob[{r->dataOffset, r->bytes}] = pos;
            pos = align(pos + static_cast<uint32_t>(r->bytes.size()), 4);
        }
        lay.blobEnd = pos;
    }

    // Code and fixups.
    ByteWriter w;
    w.zeros(kImageHeaderSize);
    std::vector<DirEntry> dir;
    for (const FunctionCode& f : lay.functions) {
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
    for (const FunctionCode& f : lay.functions) {
        std::vector<uint32_t> words = f.words();
        const uint32_t base = lay.funcOffset[f.name()];
        for (const FunctionCode::Fix& fx : f.fixes()) {
            uint32_t v = 0;
            const uint32_t insnOff = base + 4 * static_cast<uint32_t>(fx.insnWord);
            const uint32_t at = base + 4 * static_cast<uint32_t>(fx.word);
            switch (fx.ref.kind) {
            case CodeRef::Data:
            case CodeRef::Fmark: {
                const auto d = data(fx.ref.name);
                if (!d)
                    return fail("unknown data symbol " + fx.ref.name + " in " + f.name());
                v = *d + static_cast<uint32_t>(fx.ref.addend) + (fx.ref.kind == CodeRef::Fmark ? lay.T : 0);
                relocs.push_back({1, at});
                break;
            }
            case CodeRef::Link: {
                auto it = linkWords.find(fx.ref.name);
                if (it == linkWords.end())
                    return fail("no link-area word " + fx.ref.name);
                v = it->second + static_cast<uint32_t>(fx.ref.addend);
                relocs.push_back({1, at});
                break;
            }
            case CodeRef::Dabs:
                v = static_cast<uint32_t>(fx.ref.addend);
                relocs.push_back({1, at});
                break;
            case CodeRef::Label: {
                auto it = f.labels().find(fx.ref.name);
                if (it == f.labels().end())
                    return fail("unknown label " + fx.ref.name + " in " + f.name());
                v = static_cast<uint32_t>(4 * (int64_t(it->second) - int64_t(fx.insnWord)));
                break;
            }
            case CodeRef::Call: {
                auto it = lay.funcOffset.find(fx.ref.name);
                if (it == lay.funcOffset.end())
                    return fail("unknown function " + fx.ref.name + " in " + f.name());
                v = it->second - insnOff;
                break;
            }
            case CodeRef::Slot: {
                auto it = slots_.find(fx.ref.name);
                if (it == slots_.end())
                    return fail("no slot for " + fx.ref.name + " in " + f.name());
                v = it->second;
                break;
            }
            case CodeRef::None:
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
    for (const InitRun* r : lay.blobOrder) {
        w.bytes(r->bytes);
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
    if (!persistent_.empty()) {
        ByteWriter p;
        for (const PersistentEntry& e : persistent_) {
            p.bytes(Bytes(e.name.begin(), e.name.end()));
            p.u8(0);
            p.alignTo(4);
            p.u16(0);
            p.u16(e.area);
            p.u32(e.offset);
            p.u32(e.size);
        }
        persistentAt = static_cast<uint32_t>(w.size());
        Bytes body = p.take();
        w.u32(static_cast<uint32_t>(12 + body.size()));
        w.u32(static_cast<uint32_t>(persistent_.size()));
        w.bytes(body);
        w.u32(identity_);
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

    // Companion sections.
    std::vector<TaskDesc> descs;
    std::vector<TaskIo> io;
    for (uint32_t i = 0; i < tasks_.size(); ++i) {
        TaskDesc d = tasks_[i].desc;
        d.entryIndex = i;
        d.number = i;
        descs.push_back(d);
        io.push_back(tasks_[i].io);
    }
    out.taskList = writeTaskList(descs);
    out.ioDescription = writeIoDescription(io);
    ProgramInfo info = info_;
    info.identity = identity_;
    out.programInfo = writeProgramInfo(info);
    std::vector<uint32_t> params;
    for (int a = 0; a < 7; ++a)
        params.push_back(start_[a + 1] - start_[a]);
    params.push_back(4096);
    out.parameterTable = writeParameterTable(params);

    BootFile bf;
    bf.version = bootVersion.value_or(4);
    bf.image = image;
    bf.taskConfig.push_back(kTaskConfigService);
    bf.taskConfig.insert(bf.taskConfig.end(), out.taskList.begin(), out.taskList.end());
    bf.ioConfig = ioConfig_;
    bf.ioDescription = out.ioDescription;
    bf.programInfo = out.programInfo;
    bf.parameterTable = out.parameterTable;
    uint32_t crc = bootCrc.value_or(0);
    out.bootFile = writeBootFile(bf, bootCrc ? &crc : nullptr);

    out.image = std::move(image);
    out.header = h;
    out.directory = dir;
    out.functionOffsets = lay.funcOffset;
    out.functionSizes = sizes;
    out.slotOf = slots_;
    for (const Literal& l : lits_)
        out.literalOffsets[l.name] = lay.pool + l.poolOffset;
    out.functionCount = lay.count;
    out.T = lay.T;
    out.L = lay.L;
    std::copy(start_, start_ + 8, out.areaStart);
    return true;
}

} // namespace plc::isa
