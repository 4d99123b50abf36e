/*
 * Checks bytecode by reading it, without running any of it, and reports the first rule that is
 * broken. verifyImage tests the header's tables and the directory, then hands the functions to
 * verifyFunctions, which makes one FunctionCheck per directory entry and stops at the first that
 * fails. Each check decodes its function once from front to back and tests registers, frame
 * offsets, data addresses and call targets on the way. Branch targets are collected and tested
 * after the last instruction. All checks of a run write into one shared VerifyResult, which is
 * what the caller gets back.
 */
#include "plcvm/isa/Verifier.h"

#include "plcvm/isa/Encoding.h"

#include <algorithm>
#include <cstdio>
#include <set>

namespace plc::isa {

// The text is cut to fit the 512-byte buffer, as snprintf never writes past the given size and
// still ends the string with a null.
std::string VerifyResult::logLine() const
{
    char buf[512];
    std::snprintf(buf, sizeof buf, "**** VM verify: function %u offset 0x%x: %s ****", function, offset,
                  message.c_str());
    return buf;
}

namespace {

// State for checking one function. The limits, the set of function starts and the result are
// references to objects that the caller must keep alive while run works.
struct FunctionCheck {
    const uint8_t* image;
    size_t size;
    const VerifyLimits& lim;
    const std::set<uint32_t>& starts;
    VerifyResult& res;
    uint32_t index;

    // Records the failure and returns false, so that a test can end run with "return fail(...)".
    // The offset is relative to the image, not to the function.
    bool fail(uint32_t at, std::string msg)
    {
        res.ok = false;
        res.function = index;
        res.offset = at;
        res.message = std::move(msg);
        return false;
    }

    // Tests the bytes from the untagged address up to address + width against the data memory. The
    // sums are 64-bit, so an address near 2^32 can't wrap back into range. With width 0 the
    // address just past the end still passes.
    bool dataRange(uint32_t addr, uint64_t width) const
    {
        uint64_t a = untag(addr);
        return a >= lim.dataBase && a + width <= uint64_t(lim.dataBase) + lim.dataSize;
    }

    bool run(const DirEntry& e)
    {
        Insn in;
        uint32_t off = e.offset;
        // Decoding is bounded by the function's end rather than the image's, so operand words
        // can't be borrowed from the function that follows.
        const uint32_t end = e.offset + e.size;
        if (decode(image, end, off, in) != DecodeStatus::Ok || in.op != op::ENTER)
            return fail(off, "function does not start with ENTER");
        const uint32_t nregs = in.a;
        const uint32_t lsz = in.w[0], out = in.w[1], params = in.w[2];
        if (lsz % 4 || out % 4 || params % 4)
            return fail(off, "frame sizes not multiples of 4");
        // The 8 is the gap between the locals and frame offset 0, which frameOk below leaves out
        // of both of its ranges. The 64-bit sum keeps two large sizes from wrapping to a small
        // one.
        if (uint64_t(lsz) + out + 8 > 0x100000 || params > 0x10000)
            return fail(off, "frame too large");
        // An access must lie wholly in the locals, from -8 - lsz up to -8, or wholly in the
        // parameters, from 0 up to params. With lsz = 16, four bytes at -12 end at -8 and pass,
        // while four bytes at -8 end at -4 and fail.
        auto frameOk = [&](int32_t o, uint32_t width) {
            int64_t lo = o, hi = int64_t(o) + width;
            return (lo >= -8 - int64_t(lsz) && hi <= -8) || (lo >= 0 && hi <= int64_t(params));
        };
        auto reg = [&](uint8_t r) { return r < nregs; };

        // ENTER is decoded before the loop and never added here, so a branch back to the
        // function's first instruction is refused.
        std::set<uint32_t> insnStarts;
        std::vector<std::pair<uint32_t, uint32_t>> branches; // (instruction, target)
        bool icacheSeen = false;
        uint32_t icacheSize = 0;
        off += static_cast<uint32_t>(in.length());
        while (off < end) {
            insnStarts.insert(off);
            DecodeStatus st = decode(image, end, off, in);
            if (st == DecodeStatus::InvalidOpcode) {
                char m[64];
                std::snprintf(m, sizeof m, "invalid opcode 0x%02x", in.op);
                return fail(off, m);
            }
            if (st == DecodeStatus::Truncated)
                return fail(off, "operand words outside the function");
            const OpInfo& info = opInfo(in.op);
            // Operands hold signed distances from the start of the instruction, so a word of
            // 0xFFFFFFF8 means 8 bytes back. The lambda reads off by reference and has to be
            // called before off moves on to the next instruction.
            auto target = [&](uint32_t rel) { return static_cast<uint32_t>(off + static_cast<int32_t>(rel)); };
            bool regsOk = true;
            switch (info.fmt) {
            case Fmt::Invalid:
            case Fmt::None:
            case Fmt::Imm:
                break;
            case Fmt::A:
            case Fmt::AImm:
            case Fmt::AImm64:
            case Fmt::AFrame:
            case Fmt::Call:
            case Fmt::CallT:
            case Fmt::ICache:
                regsOk = reg(in.a);
                break;
            case Fmt::AOut:
                regsOk = reg(in.a);
                // With an outgoing area of 8 bytes and a width of 4, offset 4 passes (4 + 4 = 8)
                // and offset 5 fails.
                if (in.op != op::LEA_S && uint64_t(in.w[0]) + info.width > out)
                    return fail(off, "outgoing argument beyond the outgoing area");
                break;
            case Fmt::AInst:
                regsOk = reg(in.a);
                if (!icacheSeen)
                    return fail(off, "instance access before ICACHE");
                if (untag(in.w[0]) > icacheSize)
                    return fail(off, "instance offset beyond the cached instance");
                break;
            case Fmt::AB:
                regsOk = reg(in.a) && reg(in.b);
                break;
            case Fmt::ABC:
                regsOk = reg(in.a) && reg(in.b) && reg(in.c);
                break;
            case Fmt::ABImm:
            case Fmt::ABFm:
                regsOk = reg(in.a) && reg(in.b);
                break;
            case Fmt::ABCR:
                regsOk = reg(in.a) && reg(in.b) && reg(in.c) && reg(static_cast<uint8_t>(in.w[0] & 0xFF));
                break;
            case Fmt::Mem: {
                regsOk = reg(in.a) && ((info.mode != ModeR && info.mode != ModeX) || reg(in.b));
                uint32_t w1 = in.w[0];
                // Mode L is left out because its word is a signed frame offset, not an address
                // that could carry a tag.
                if (tagOf(w1) && !info.bit && info.mode != ModeR && info.mode != ModeL)
                    return fail(off, "tagged address in a byte access");
                switch (info.mode) {
                case ModeG:
                    if (!dataRange(w1, info.width))
                        return fail(off, "absolute address outside the data memory");
                    break;
                case ModeL:
                    if (!frameOk(static_cast<int32_t>(w1), info.width))
                        return fail(off, "frame offset outside locals and parameters");
                    break;
                // The address comes from a register at run time, so the register number tested
                // above is what can be checked here.
                case ModeR:
                    break;
                case ModeM:
                    if (!icacheSeen)
                        return fail(off, "instance access before ICACHE");
                    if (uint64_t(untag(w1)) + info.width > icacheSize)
                        return fail(off, "instance offset beyond the cached instance");
                    break;
                case ModeX: {
                    if (!dataRange(w1, 0))
                        return fail(off, "indexed variable outside the data memory");
                    uint32_t extent = in.w[3];
                    if (extent) {
                        // A zero in w[1] selects bit indexing, where the extent counts bits from
                        // the tag's bit number and is rounded up to bytes. Tag 3 with extent 10
                        // gives (3 + 10 + 7) / 8 = 2 bytes. Otherwise the extent is already in
                        // bytes.
                        uint64_t bytes = in.w[1] == 0 ? (uint64_t(tagOf(w1)) + extent + 7) / 8 : extent;
                        if (!dataRange(w1, bytes))
                            return fail(off, "indexed variable extent outside the data memory");
                    }
                    if (in.w[1] == 0 && !info.bit)
                        return fail(off, "bit indexing in a byte access");
                    break;
                }
                }
                break;
            }
            case Fmt::IncG:
                if (tagOf(in.w[0]) || !dataRange(in.w[0], 4))
                    return fail(off, "absolute address outside the data memory");
                break;
            case Fmt::IncL:
                if (!frameOk(static_cast<int32_t>(in.w[0]), 4))
                    return fail(off, "frame offset outside locals and parameters");
                break;
            case Fmt::Jmp:
                // The target may lie ahead and not be decoded yet, so it is stored with its
                // instruction's offset for the test after the loop.
                branches.push_back({off, target(in.w[0])});
                break;
            case Fmt::AJmp:
                regsOk = reg(in.a);
                branches.push_back({off, target(in.w[0])});
                break;
            case Fmt::ABJmp:
                regsOk = reg(in.a) && reg(in.b);
                branches.push_back({off, target(in.w[0])});
                break;
            case Fmt::AImmJmp:
                regsOk = reg(in.a);
                branches.push_back({off, target(in.w[1])});
                break;
            case Fmt::GImmJmp:
                if (tagOf(in.w[0]) || !dataRange(in.w[0], 4))
                    return fail(off, "absolute address outside the data memory");
                branches.push_back({off, target(in.w[2])});
                break;
            case Fmt::Enter:
                return fail(off, "ENTER inside a function");
            }
            // Tested after the switch, so an instruction with both a bad operand and a bad
            // register is reported for the operand.
            if (!regsOk)
                return fail(off, "register number not below the register count");
            if (in.op == op::ICACHE) {
                if (icacheSeen)
                    return fail(off, "second ICACHE in a function");
                // With no branch ahead of it, ICACHE can't be jumped over. That is why having seen
                // it earlier in the code is enough for the instance accesses that follow, and a
                // single size serves the whole function.
                if (!branches.empty())
                    return fail(off, "branch before ICACHE");
                icacheSeen = true;
                icacheSize = in.w[0];
            } else if (in.op == op::CALL) {
                // The set holds the start of every directory entry, so calls to functions that are
                // checked later pass too.
                if (!starts.count(target(in.w[0])))
                    return fail(off, "CALL target is not a function start");
            } else if (in.op == op::CALLT) {
                if (in.w[0] >= lim.functionCount)
                    return fail(off, "CALLT slot not below the function count");
            }
            off += static_cast<uint32_t>(in.length());
        }
        // A target inside an instruction's operand words, or outside this function, isn't in the
        // set and fails. The error names the branch, not the target.
        for (auto [at, t] : branches)
            if (!insnStarts.count(t))
                return fail(at, "branch target is not an instruction start of the function");
        return true;
    }
};

} // namespace

// Checks the entries in directory order. The function number in a failure is the index into dir.
VerifyResult verifyFunctions(const uint8_t* image, size_t size, const std::vector<DirEntry>& dir,
                             const VerifyLimits& limits)
{
    VerifyResult res;
    std::set<uint32_t> starts;
    for (const DirEntry& e : dir)
        starts.insert(e.offset);
    for (uint32_t i = 0; i < dir.size(); ++i) {
        const DirEntry& e = dir[i];
        // Run adds offset and size in 32 bits and decodes up to that end, so the bounds must hold
        // before it is called.
        if (uint64_t(e.offset) + e.size > size || e.offset % 4 || e.size % 4) {
            res.ok = false;
            res.function = i;
            res.offset = e.offset;
            res.message = "function outside the image";
            return res;
        }
        FunctionCheck fc{image, size, limits, starts, res, i};
        if (!fc.run(e))
            return res;
    }
    return res;
}

// Failures found here, before the functions are checked, set a message but no function or offset.
VerifyResult verifyImage(const uint8_t* image, size_t size, uint32_t dataBase)
{
    VerifyResult res;
    auto fail = [&](std::string msg) {
        res.ok = false;
        res.message = std::move(msg);
        return res;
    };
    ImageHeader h;
    if (!readImageHeader(image, size, h))
        return fail("image header truncated");
    std::vector<DirEntry> dir;
    std::string err;
    if (!readDirectory(image, size, h.relocTable, dir, &err))
        return fail(err);
    uint64_t dataEnd = h.dataNeeded;
    // Table positions are compared with the data size without adding dataBase, so they count from
    // the start of the data. The 64-bit product matters because the count isn't limited until the
    // next test: 0x40000000 * 4 would be 0 in 32 bits.
    if (uint64_t(h.functionTable) + 4ull * h.functionCount > dataEnd ||
        uint64_t(h.sizeTable) + 4ull * h.functionCount > dataEnd || h.functionTable % 4)
        return fail("function or size table outside the data memory");
    if (h.functionCount > 0x10000)
        return fail("function count too large");
    bool initFound = std::any_of(dir.begin(), dir.end(), [&](const DirEntry& e) { return e.offset == h.codeInit; });
    if (!initFound)
        return fail("code-init is not a function of the directory");
    // The data size is the amount the header asks for, so absolute addresses in the code are held
    // to that and not to what the machine has.
    VerifyLimits lim{dataBase, h.dataNeeded, h.functionCount};
    return verifyFunctions(image, size, dir, lim);
}

} // namespace plc::isa
