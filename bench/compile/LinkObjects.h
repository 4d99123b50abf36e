#pragma once
// Objects of many POUs for the link benchmark: POU i is a function block
// body-like program that updates two of 16 globals, compares, and calls the
// function of POU i + 1 (every fourth POU is such a function), so the link
// resolves data, literals, calls with argument checks and runtime names.

#include <plcvm/isa/ImageWriter.h>
#include <plcvm/isa/Pvmo.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace linkbench {

struct ObjectSet {
    std::vector<std::unique_ptr<plc::isa::PvmoObject>> objects;
    uint32_t areaStart[8] = {};
    std::vector<std::string> globals;  // names of the globals (data offsets from resolve())
    std::string error;
    std::optional<uint32_t> resolve(const std::string& name) const;
};

// Compiles `count` POUs (false with the reason in error).
bool makeObjects(int count, ObjectSet& out);

// Links the set into an image with one task running every program; false
// with the reason.
bool linkObjects(const ObjectSet& set, plc::isa::ImageWriter::Output& out, std::string* error);

}  // namespace linkbench
