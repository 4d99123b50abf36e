// Linking compiled POU objects into an image: every fixup of an object
// becomes a symbolic operand of the image writer, its external names the
// image's externals. Each call site is checked before anything is written:
// a POU call must pass exactly the callee's parameter bytes, a runtime call
// at least the bytes its signature reads, and every external name must be
// one the runtime's tables hold (an unknown name would only fail at load
// time with 65).
#pragma once

#include "plcvm/isa/ImageWriter.h"
#include "plcvm/isa/Pvmo.h"

#include <map>
#include <string>
#include <vector>

namespace plc::isa {

// The loader accepts 200 resolved pairs; beyond 199 distinct external names
// a link is refused.
constexpr size_t kMaxExternalNames = 199;

struct LinkProblem {
    bool error = true; // false: a warning
    std::string text;
};

class ObjectLinker {
public:
    // Takes an object (kept by reference: it must outlive link()). A second
    // object of the same name (letter case ignored) is refused.
    bool add(const PvmoObject& object);
    // The object of a POU name, letter case ignored; null when none.
    const PvmoObject* find(const std::string& name) const;

    // Checks every object, then adds their functions and external names to
    // the writer. False when an error was found (nothing is added then).
    bool link(ImageWriter& writer, std::vector<LinkProblem>& problems) const;

    // The names literal pool entries get (one per distinct content).
    static std::string literalName(size_t index) { return "#lit" + std::to_string(index); }

private:
    std::vector<const PvmoObject*> objects_;
    std::map<std::string, size_t> byName_; // upper-cased name
};

} // namespace plc::isa
