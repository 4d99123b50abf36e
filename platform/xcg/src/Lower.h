#pragma once
// The bytecode back end: a checked tree becomes the code of the POU's one
// function, with the fixups that name its symbols and literals, the debug
// positions and the register count.

#include "Internal.h"

#include <plcvm/isa/Pvmo.h>

#include <vector>

namespace vp::xcg::detail {

struct LoweredCode {
    std::vector<quint8> code;
    std::vector<plc::isa::PvmoFixup> fixups;  // CALL and SLOT: addend = argument bytes of the call site
    std::vector<plc::isa::PvmoDebug> debug;   // sorted by code offset
    quint16 nregs = 0;
    quint32 outgoingBytes = 0;
    bool instanceCache = false;
    bool exitChecks = false;
};

// The most code one POU may have on a compile target, in bytes.
quint32 codeLimit(int target);

// Lowers a tree that checkTree accepted. Symbols the back end inserts (the
// debug calls) are appended to facts.symbols. 0, 3300 (a shape the back end
// cannot place: a frame symbol without a slot, a malformed adapter call),
// 3301 (code above the target's limit) or 3366 (more registers than a frame
// has); `error` says why.
int lowerPou(const tagXcgTreeNode* pouBegin, const FrameLayout& frame, TreeFacts& facts, const XcgContext& context,
             LoweredCode& out, QString* error);

}  // namespace vp::xcg::detail
