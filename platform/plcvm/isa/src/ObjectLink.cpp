#include "plcvm/isa/ObjectLink.h"

#include "plcvm/isa/ByteIo.h"
#include "plcvm/isa/Natives.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace plc::isa {

namespace {

std::string upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

bool ObjectLinker::add(const PvmoObject& object)
{
    if (!byName_.emplace(upper(object.name), objects_.size()).second)
        return false;
    objects_.push_back(&object);
    return true;
}

const PvmoObject* ObjectLinker::find(const std::string& name) const
{
    auto it = byName_.find(upper(name));
    return it == byName_.end() ? nullptr : objects_[it->second];
}

bool ObjectLinker::link(ImageWriter& writer, std::vector<LinkProblem>& problems) const
{
    bool ok = true;
    auto error = [&](const std::string& text) {
        problems.push_back({true, text});
        ok = false;
    };
    auto warning = [&](const std::string& text) { problems.push_back({false, text}); };

    std::map<Bytes, size_t> literals;         // content -> pool index
    std::vector<std::string> externals;       // distinct, first use first
    std::set<std::string> externalKeys;       // upper-cased
    std::vector<FunctionCode> functions;
    for (const PvmoObject* obj : objects_) {
        const std::string& pou = obj->name;
        if (obj->code.size() % 4 != 0 || obj->code.size() < 4) {
            error("POU " + pou + " has no code");
            continue;
        }
        std::vector<uint32_t> words(obj->code.size() / 4);
        for (size_t i = 0; i < words.size(); ++i)
            words[i] = getU32(obj->code.data() + 4 * i);
        if ((words[0] & 0xFF) != op::ENTER) {
            error("the code of POU " + pou + " does not start with ENTER");
            continue;
        }
        FunctionCode f(obj->name, std::move(words));
        f.pouCode = obj->pouCode;
        for (const PvmoFixup& fx : obj->fixups) {
            if (fx.offset % 4 != 0 || fx.offset + 4 > obj->code.size() || fx.offset < 4) {
                error("POU " + pou + ": a fixup outside its code");
                continue;
            }
            const size_t word = fx.offset / 4;
            // The instruction holding the operand: CALL and CALLT keep their
            // operand right after the first word.
            const size_t insn = word - 1;
            const bool symbolic = fx.kind != FixLit && fx.kind != FixDabs;
            if (symbolic && fx.reference >= obj->symbols.size()) {
                error("POU " + pou + ": a fixup names no symbol");
                continue;
            }
            const PvmoSymbol* sym = symbolic ? &obj->symbols[fx.reference] : nullptr;
            switch (fx.kind) {
            case FixData:
            case FixFmark:
                f.fix(word, insn, CodeRef{fx.kind == FixData ? CodeRef::Data : CodeRef::Fmark, sym->name, fx.addend});
                break;
            case FixLit: {
                if (fx.reference >= obj->literals.size()) {
                    error("POU " + pou + ": a fixup names no literal");
                    break;
                }
                auto lit = literals.emplace(obj->literals[fx.reference], literals.size()).first;
                f.fix(word, insn, CodeRef{CodeRef::Data, literalName(lit->second), fx.addend});
                break;
            }
            case FixDabs:
                f.fix(word, insn, CodeRef{CodeRef::Dabs, "", fx.addend});
                break;
            case FixCall: {
                const PvmoObject* callee = find(sym->name);
                if (!callee) {
                    error("POU " + pou + " calls " + sym->name + ", which has no code");
                    break;
                }
                // The addend of a call fixup holds the argument bytes the call site passes.
                if (uint32_t(fx.addend) != callee->frame.paramBytes) {
                    error("POU " + pou + " calls " + callee->name + " with " + std::to_string(fx.addend) +
                          " argument bytes, but " + callee->name + " takes " +
                          std::to_string(callee->frame.paramBytes));
                    break;
                }
                f.fix(word, insn, CodeRef{CodeRef::Call, callee->name, 0});
                break;
            }
            case FixSlot: {
                const int row = findNative(sym->name);
                if (row < 0) {
                    error("POU " + pou + " calls the external name " + sym->name + ", which no runtime table holds");
                    break;
                }
                const NativeSignature& sig = nativeSignatures()[size_t(row)];
                const uint32_t needed = argBytes(sig);
                if (uint32_t(fx.addend) < needed) {
                    error("POU " + pou + " calls " + sym->name + " with " + std::to_string(fx.addend) +
                          " argument bytes, but " + sym->name + " reads " + std::to_string(needed));
                    break;
                }
                if (uint32_t(fx.addend) > needed)
                    warning("POU " + pou + " passes " + sym->name + " " + std::to_string(fx.addend) +
                            " argument bytes; the runtime reads " + std::to_string(needed));
                if (externalKeys.insert(upper(sym->name)).second)
                    externals.push_back(sym->name);
                f.fix(word, insn, CodeRef{CodeRef::Slot, sym->name, 0});
                break;
            }
            default:
                error("POU " + pou + ": a fixup of unknown kind " + std::to_string(fx.kind));
                break;
            }
        }
        functions.push_back(std::move(f));
    }
    for (const std::string& e : externals)
        if (find(e))
            error("the external name " + e + " is also the name of a POU");
    if (externals.size() > kMaxExternalNames)
        error(std::to_string(externals.size()) + " distinct external names; the runtime resolves at most " +
              std::to_string(kMaxExternalNames));
    if (!ok)
        return false;

    std::vector<const Bytes*> pool(literals.size());
    for (const auto& [bytes, index] : literals)
        pool[index] = &bytes;
    for (size_t i = 0; i < pool.size(); ++i)
        writer.addLiteral(literalName(i), *pool[i]);
    for (const std::string& e : externals)
        writer.addExtern(e);
    for (FunctionCode& f : functions)
        writer.addFunction(std::move(f));
    return true;
}

} // namespace plc::isa
