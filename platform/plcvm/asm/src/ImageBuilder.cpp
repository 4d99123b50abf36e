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

// ---- ImageBuilder -----------------------------------------------------------------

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
    lits_.push_back({name, bytes});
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

bool ImageBuilder::build(Output& out, std::string* error)
{
    out = Output{};
    isa::ImageWriter w;
    uint32_t start[8];
    isa::ImageWriter::standardAreas(areaSize_, start);
    w.setAreaStarts(start);
    for (const Var& v : vars_)
        dataOffsets_[v.name] = start[v.area] + v.offset;
    w.setDataResolver([this](const std::string& name) -> std::optional<uint32_t> {
        auto it = dataOffsets_.find(name);
        if (it == dataOffsets_.end())
            return std::nullopt;
        return it->second;
    });
    for (const auto& [name, bytes] : lits_)
        w.addLiteral(name, bytes);
    for (const std::string& e : externs_)
        w.addExtern(e);
    for (const FunctionAsm& f : funcs_)
        w.addFunction(f);
    for (const TaskSpec& t : tasks_) {
        isa::ImageTask it;
        it.desc = t.desc;
        it.programs = {t.entry};
        w.addTask(it);
    }
    w.setIdentity(identity_);
    w.setLayoutStamp(stamp_);
    w.setRetainSize(retainSize_);
    w.setProgramInfo(info_);

    // Data initialisation: cold clears areas 0..5, warm keeps area 5 and the
    // kept variables at the start of area 3; then the initial values.
    w.cold.zeros.push_back({start[0], {}, start[6] - start[0]});
    if (retainSize_) {
        w.warm.zeros.push_back({start[0], {}, start[3] - start[0]});
        w.warm.zeros.push_back({start[3] + retainSize_, {}, start[5] - (start[3] + retainSize_)});
    } else {
        w.warm.zeros.push_back({start[0], {}, start[5] - start[0]});
    }
    std::vector<isa::PersistentEntry> persistent;
    for (const Var& v : vars_) {
        if (v.hasInit) {
            const isa::InitRun run{start[v.area] + v.offset, v.init, 0};
            w.cold.values.push_back(run);
            if (v.area != 5 && v.keep == Keep::None)
                w.warm.values.push_back(run);
        }
        if (v.keep == Keep::Persistent)
            persistent.push_back({v.name, static_cast<uint16_t>(v.area), v.offset, v.type.size});
    }
    w.setPersistent(persistent);

    w.checksumOverride = checksumOverride;
    w.magicOverride = magicOverride;
    w.isaOverride = isaOverride;
    w.slotsOverride = slotsOverride;
    w.bootVersion = bootVersion;
    w.bootCrc = bootCrc;
    for (const RawWord& r : rawWords)
        w.rawWords.push_back({r.offset, r.word});
    w.extraRelocs = extraRelocs;

    isa::ImageWriter::Output o;
    if (!w.build(o, error))
        return false;
    slots_ = o.slotOf;
    for (const auto& [name, offset] : o.literalOffsets)
        dataOffsets_[name] = offset;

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

    out.image = std::move(o.image);
    out.taskList = std::move(o.taskList);
    out.ioDescription = std::move(o.ioDescription);
    out.programInfo = std::move(o.programInfo);
    out.parameterTable = std::move(o.parameterTable);
    out.bootFile = std::move(o.bootFile);
    out.header = o.header;
    out.directory = o.directory;
    out.functionOffsets = o.functionOffsets;
    out.T = o.T;
    out.L = o.L;
    std::copy(std::begin(o.areaStart), std::end(o.areaStart), out.areaStart);
    return true;
}

} // namespace plc::pasm
