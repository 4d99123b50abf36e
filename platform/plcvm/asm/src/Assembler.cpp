/*
 * Reads assembly text line by line and feeds an ImageBuilder as it goes: directives set up areas,
 * variables, literals, tasks and overrides, while instructions are encoded into the function that
 * is open at the time. A line loses its comment and its label first, then goes either to the
 * directive or to the instruction branch. The open function is the state both branches share:
 * .func sets it, .endf clears it, and labels and instructions need it. Symbols, labels and
 * function names are not resolved here but handed on as references beside the instruction words.
 * The first failing line ends the run, and what earlier lines added stays in the builder.
 */
#include "plcvm/asm/Assembler.h"

#include "plcvm/isa/Opcodes.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

namespace plc::pasm {

using namespace plc::isa;

namespace {

// The set includes the carriage return, so text with CRLF line ends parses like text with plain
// line feeds.
std::string trim(const std::string& s)
{
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos)
        return {};
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

std::string upper(std::string s)
{
    // The cast to unsigned char is needed because toupper is undefined for negative char values,
    // which bytes above 127 can be.
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A letter or underscore, then letters, digits or underscores. The empty string is no identifier,
// and the test for it has to come before s[0] is read.
bool isIdent(const std::string& s)
{
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_'))
        return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
            return false;
    return true;
}

// Reads a whole string as a number: an optional #, an optional sign, then decimal or 0x digits.
// "#-7" gives -7, and "010" is decimal 10, not octal. Returns false without a message, so callers
// can also use it to ask whether a token is a number at all.
bool parseInt(std::string s, int64_t& out)
{
    s = trim(s);
    if (!s.empty() && s[0] == '#')
        s = s.substr(1);
    bool neg = false;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        neg = s[0] == '-';
        s = trim(s.substr(1));
    }
    if (s.empty())
        return false;
    int base = 10;
    // The size test leaves a bare "0x" to the decimal path, where the x is left over and the text
    // is refused.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s = s.substr(2);
    }
    char* end = nullptr;
    // strtoull reports overflow through errno but never clears it, so a stale value would make a
    // good number fail.
    errno = 0;
    unsigned long long v = std::strtoull(s.c_str(), &end, base);
    // A nonzero *end means characters were left over, as in "12ab".
    if (errno || !end || *end)
        return false;
    // Values from 2^63 up wrap to negative, so 0xFFFFFFFFFFFFFFFF comes out as -1 with all 64 bits
    // kept for 64-bit immediates.
    out = neg ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
    return true;
}

// 10ms, 1s, 250us, or a bare number of microseconds.
bool parseTimeUs(const std::string& s, uint32_t& us)
{
    size_t i = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
        ++i;
    // At least one digit is needed. In "1.5s" the digits end at the dot, the unit becomes ".5s"
    // and the text is refused.
    if (i == 0)
        return false;
    uint64_t v = std::stoull(s.substr(0, i));
    std::string unit = s.substr(i);
    // 10ms becomes 10 * 1000 = 10000 and 1s becomes 1000000. Units are matched in lower case only.
    if (unit == "ms")
        v *= 1000;
    else if (unit == "s")
        v *= 1000000;
    else if (unit != "us" && !unit.empty())
        return false;
    us = static_cast<uint32_t>(v);
    return true;
}

// Splits at commas outside brackets and quotes.
std::vector<std::string> splitOperands(const std::string& s)
{
    std::vector<std::string> out;
    std::string cur;
    int depth = 0;
    bool quote = false;
    for (char c : s) {
        if (c == '"')
            quote = !quote;
        if (!quote && c == '[')
            ++depth;
        if (!quote && c == ']')
            --depth;
        // "r1, [a+4], 5" gives three operands. An empty operand between two commas is kept and
        // counts towards the operand number, while an empty one at the end is dropped.
        if (c == ',' && depth == 0 && !quote) {
            out.push_back(trim(cur));
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!trim(cur).empty())
        out.push_back(trim(cur));
    return out;
}

// Words and key=value pairs; quoted values keep their blanks.
std::vector<std::string> splitWords(const std::string& s)
{
    std::vector<std::string> out;
    std::string cur;
    bool quote = false;
    for (char c : s) {
        // The quotes stay in the word, because parseQuoted later needs to see them: init="a b"
        // remains one word with both quotes.
        if (c == '"')
            quote = !quote;
        if (!quote && (c == ' ' || c == '\t')) {
            if (!cur.empty())
                out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty())
        out.push_back(cur);
    return out;
}

// Takes the text between the first and last character, which must both be quotes, and appends a
// NUL. There are no escapes, so "ab" gives the three bytes 61 62 00, and "" gives a single zero.
bool parseQuoted(const std::string& s, Bytes& out)
{
    if (s.size() < 2 || s.front() != '"' || s.back() != '"')
        return false;
    out.assign(s.begin() + 1, s.end() - 1);
    out.push_back(0);
    return true;
}

// A memory operand taken apart by parseAddr, before the addressing mode of the instruction decides
// which parts may be present. An index of -1 means that no scaled register was given. The tag is a
// bit number from 0 to 7, kept apart from the constant until both are packed into one word.
struct AddrOperand {
    enum Base { None, Frame, This, Reg, Sym, Abs } base = None;
    int reg = -1;
    std::string sym;
    uint32_t tag = 0;
    int64_t constant = 0;
    int index = -1;
    int64_t scale = 0;
    bool hasExtent = false;
    int64_t extent = 0;
};

// Holds the state of one run over one text: the line counter, the open function and the last
// message. assemble makes a new one each time, since none of this is reset.
class Parser {
public:
    Parser(ImageBuilder& b) : b_(b) {}

    bool run(const std::string& text, std::string* error)
    {
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line)) {
            // Counted before the line is handled, blank and comment lines included, so numbers in
            // messages start at 1 and match the text.
            ++lineNo_;
            if (!doLine(line)) {
                if (error)
                    *error = "line " + std::to_string(lineNo_) + ": " + err_;
                return false;
            }
        }
        // A function still open at the end is an error, reported with the number of the last line
        // read.
        if (func_) {
            if (error)
                *error = "line " + std::to_string(lineNo_) + ": .func without .endf";
            return false;
        }
        return true;
    }

private:
    // Returns false so that callers can write "return fail(...)" or "call || fail(...)". A later
    // message replaces an earlier one, which lets a caller turn "not a number" into something
    // closer to its directive.
    bool fail(const std::string& m)
    {
        err_ = m;
        return false;
    }

    // Cuts at the first semicolon that is outside quotes and brackets. Inside brackets it
    // separates the extent, so in "[tab + r2*4 ; 16] ; note" only the last part goes.
    static std::string stripComment(const std::string& s)
    {
        int depth = 0;
        bool quote = false;
        for (size_t i = 0; i < s.size(); ++i) {
            char c = s[i];
            if (c == '"')
                quote = !quote;
            else if (!quote && c == '[')
                ++depth;
            else if (!quote && c == ']')
                --depth;
            else if (!quote && depth == 0 && c == ';')
                return s.substr(0, i);
        }
        return s;
    }

    bool doLine(const std::string& raw)
    {
        std::string s = trim(stripComment(raw));
        if (s.empty())
            return true;
        size_t colon = s.find(':');
        // A colon makes a label only when an identifier stands before it, so colons later in a
        // line, as in status=3:16, don't count.
        if (colon != std::string::npos && isIdent(trim(s.substr(0, colon))) && s[0] != '.') {
            if (!func_)
                return fail("label outside a function");
            if (!func_->label(trim(s.substr(0, colon))))
                return fail("label defined twice");
            // Code may follow a label on the same line, so the rest goes on through the checks
            // below.
            s = trim(s.substr(colon + 1));
            if (s.empty())
                return true;
        }
        if (s[0] == '.')
            return directive(s);
        if (!func_)
            return fail("instruction outside a function");
        return instruction(s);
    }

    // Splits words from index from on into pairs and, if words is given, plain words. Brackets
    // around the whole list are dropped: "[cyclic interval=10ms prio=1]" gives the word cyclic and
    // the pairs interval and prio. Without a words list plain words are ignored.
    std::map<std::string, std::string> keyValues(const std::vector<std::string>& w, size_t from,
                                                 std::vector<std::string>* words = nullptr)
    {
        std::map<std::string, std::string> kv;
        for (size_t i = from; i < w.size(); ++i) {
            std::string t = w[i];
            if (!t.empty() && t.front() == '[')
                t = t.substr(1);
            if (!t.empty() && t.back() == ']')
                t.pop_back();
            size_t eq = t.find('=');
            if (eq == std::string::npos) {
                if (words)
                    words->push_back(t);
            } else {
                // Only the first = splits, so the value may hold more of them. If a key is
                // repeated, the last value wins.
                kv[t.substr(0, eq)] = t.substr(eq + 1);
            }
        }
        return kv;
    }

    // parseInt with a message, for places where the text has to be a number.
    bool num(const std::string& s, int64_t& v)
    {
        if (!parseInt(s, v))
            return fail("not a number: " + s);
        return true;
    }

    // Handles one line that starts with a dot. The first word selects the branch, and v is the
    // scratch number the branches and their lambdas share.
    bool directive(const std::string& s)
    {
        std::vector<std::string> w = splitWords(s);
        const std::string d = w[0];
        int64_t v = 0;
        if (d == ".endf") {
            if (!func_)
                return fail(".endf without .func");
            func_ = nullptr;
            return true;
        }
        // Only .endf gets past this point while a function is open. func_ points to a function the
        // builder owns, and the builder keeps functions in a vector, so a second .func must not
        // add to it while the pointer is in use.
        if (func_)
            return fail("directive inside a function");
        if (d == ".areas") {
            static const char* const names[] = {"M", "I", "Q", "V", "G", "S"};
            auto kv = keyValues(w, 1);
            for (auto& [k, val] : kv) {
                // The index in names is the area number, so Q gives 2. A name not in the list
                // leaves -1 and is refused.
                int a = -1;
                for (int i = 0; i < 6; ++i)
                    if (k == names[i])
                        a = i;
                if (a < 0 || !num(val, v))
                    return fail("bad area " + k);
                b_.setAreaSize(a, static_cast<uint32_t>(v));
            }
            return true;
        }
        if (d == ".var") {
            if (w.size() < 3)
                return fail(".var needs a name and a type");
            // The type may span words (ARRAY[1..4] OF DINT).
            size_t k = 3;
            // Words up to the first one with an = belong to the type and are joined again with
            // single blanks. Everything from there on is read as pairs.
            while (k < w.size() && w[k].find('=') == std::string::npos) {
                w[2] += " " + w[k];
                ++k;
            }
            auto kv = keyValues(w, k);
            // A variable without area= goes to area 3, the V of .areas.
            int area = 3;
            // Stays empty without offset=, which makes the builder choose the next free place. An
            // explicit offset=0 is therefore different from none.
            std::optional<uint32_t> offset;
            if (kv.count("area") && num(kv["area"], v))
                area = static_cast<int>(v);
            else if (kv.count("area"))
                return false;
            if (kv.count("offset")) {
                if (!num(kv["offset"], v))
                    return false;
                offset = static_cast<uint32_t>(v);
            }
            Bytes init;
            // The value is encoded by the type, so this must come after the words of the type have
            // been joined.
            if (kv.count("init") && !initValue(w[2], kv["init"], init))
                return false;
            ImageBuilder::Keep keep = ImageBuilder::Keep::None;
            if (kv.count("keep")) {
                if (kv["keep"] == "retain")
                    keep = ImageBuilder::Keep::Retain;
                else if (kv["keep"] == "persistent")
                    keep = ImageBuilder::Keep::Persistent;
                else
                    return fail("keep= takes retain or persistent");
            }
            std::string e;
            if (!b_.addVar(w[1], w[2], area, offset, init, &e, keep))
                return fail(e);
            return true;
        }
        if (d == ".lit") {
            // Takes the text from the first quote to the end of the line, so a word after the
            // closing quote makes parseQuoted refuse the line.
            size_t q = s.find('"');
            Bytes bytes;
            if (w.size() < 3 || q == std::string::npos || !parseQuoted(trim(s.substr(q)), bytes))
                return fail(".lit needs a name and a quoted text");
            std::string e;
            // fail returns false, so the whole expression is false exactly when the builder
            // refuses, and its reason becomes the message of the line.
            return b_.addLiteral(w[1], bytes, &e) || fail(e);
        }
        if (d == ".extern") {
            if (w.size() != 2 || !isIdent(w[1]))
                return fail(".extern needs one name");
            b_.addExtern(w[1]);
            return true;
        }
        if (d == ".func") {
            if (w.size() < 2 || !isIdent(w[1]))
                return fail(".func needs a name");
            auto kv = keyValues(w, 2);
            FrameSpec f;
            f.nregs = 8;
            // A missing key counts as success and leaves the default in out; only a value that is
            // no number fails.
            auto get = [&](const char* k, uint32_t& out) {
                if (!kv.count(k))
                    return true;
                if (!num(kv[k], v))
                    return false;
                out = static_cast<uint32_t>(v);
                return true;
            };
            // Read into 32 bits first, so that the range check below sees the full value. Narrowed
            // at once, 256 would look like 0.
            uint32_t regs = 8, code = 0;
            if (!get("regs", regs) || !get("locals", f.locals) || !get("out", f.outgoing) ||
                !get("args", f.params) || !get("fb", f.instance) || !get("code", code))
                return false;
            if (regs > 255)
                return fail("regs above 255");
            f.nregs = static_cast<uint8_t>(regs);
            // A function with an instance gets 4 bytes of parameters unless args= says otherwise.
            if (f.instance && !kv.count("args"))
                f.params = 4;
            // Asked before adding, so a repeated name is an error on its own line.
            if (b_.function(w[1]))
                return fail("function " + w[1] + " defined twice");
            func_ = &b_.addFunction(w[1], f);
            // Advances for each function, even one that doesn't use the number. With main,
            // __codeinit and foo in this order, main gets 4 and foo gets 12.
            nextPou_ += 4;
            // An explicit code= comes first, then names starting with __ get the shared code of
            // generated functions, and the others take the counter.
            func_->pouCode = kv.count("code") ? static_cast<uint16_t>(code)
                                              : (w[1].rfind("__", 0) == 0 ? kGeneratedPou : nextPou_);
            return true;
        }
        if (d == ".task")
            return task(w);
        // For directives that take one number and store it in an optional of the builder. The
        // optional stays empty when the directive is absent, so a given 0 can be told from no
        // override.
        auto single = [&](std::optional<uint32_t>& target) {
            if (w.size() != 2 || !num(w[1], v))
                return fail(d + " needs one number");
            target = static_cast<uint32_t>(v);
            return true;
        };
        if (d == ".checksum")
            return single(b_.checksumOverride);
        if (d == ".magic")
            return single(b_.magicOverride);
        if (d == ".isa")
            return single(b_.isaOverride);
        if (d == ".slots")
            return single(b_.slotsOverride);
        if (d == ".bootversion")
            return single(b_.bootVersion);
        if (d == ".bootcrc")
            return single(b_.bootCrc);
        if (d == ".identity" || d == ".stamp") {
            if (w.size() != 2 || !num(w[1], v))
                return fail(d + " needs one number");
            if (d == ".identity")
                b_.setIdentity(static_cast<uint32_t>(v));
            else
                b_.setLayoutStamp(static_cast<uint32_t>(v));
            return true;
        }
        if (d == ".reloc") {
            auto kv = keyValues(w, 1);
            Relocation r;
            if (!kv.count("at") || !num(kv["at"], v))
                return fail(".reloc needs at=");
            r.offset = static_cast<uint32_t>(v);
            // kind= may be left out; r then keeps the default kind of Relocation.
            if (kv.count("kind")) {
                if (!num(kv["kind"], v))
                    return false;
                r.kind = static_cast<uint32_t>(v);
            }
            b_.extraRelocs.push_back(r);
            return true;
        }
        if (d == ".raw") {
            auto kv = keyValues(w, 1);
            int64_t off = 0, word = 0;
            if (!kv.count("offset") || !kv.count("word") || !num(kv["offset"], off) || !num(kv["word"], word))
                return fail(".raw needs offset= and word=");
            b_.rawWords.push_back({static_cast<uint32_t>(off), static_cast<uint32_t>(word)});
            return true;
        }
        return fail("unknown directive " + d);
    }

    // Turns the text of init= into bytes in the size of the type. Strings must be quoted and bring
    // their NUL; the other forms are tried in the order TRUE or FALSE, floating point, integer.
    bool initValue(const std::string& typeText, const std::string& val, Bytes& out)
    {
        auto t = parseVarType(typeText);
        if (!t)
            return fail("unknown type " + typeText);
        if (t->isString)
            return parseQuoted(val, out) || fail("STRING initial value must be quoted");
        std::string u = upper(val);
        if (u == "TRUE" || u == "FALSE") {
            // The first byte becomes 1 or 0 and any others are zero.
            out.assign(t->size, 0);
            out[0] = u == "TRUE";
            return true;
        }
        // The branches below store vt 10 as a 4-byte float and vt 11 as an 8-byte double, each in
        // the byte order of the host.
        if (t->vt == 10 || t->vt == 11) {
            char* end = nullptr;
            double d = std::strtod(val.c_str(), &end);
            if (!end || *end)
                return fail("not a number: " + val);
            out.resize(t->size);
            if (t->vt == 10) {
                float f = static_cast<float>(d);
                std::memcpy(out.data(), &f, 4);
            } else {
                std::memcpy(out.data(), &d, 8);
            }
            return true;
        }
        int64_t v = 0;
        if (t->isArray || !num(val, v))
            return fail("bad initial value " + val);
        out.resize(t->size);
        // Least significant byte first: 0x1234 in a 2-byte type gives 34 12. The limit of 8 keeps
        // the shift below 64 bits, and bytes past it stay zero from the resize.
        for (uint32_t i = 0; i < t->size && i < 8; ++i)
            out[i] = static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i));
        return true;
    }

    // Builds a whole task description and adds it to the builder only at the end, so a line that
    // fails adds no task.
    bool task(const std::vector<std::string>& w)
    {
        if (w.size() < 3)
            return fail(".task needs a name and entry=");
        std::vector<std::string> words;
        auto kv = keyValues(w, 2, &words);
        TaskSpec t;
        t.desc.name = w[1];
        if (!kv.count("entry"))
            return fail(".task needs entry=");
        t.entry = kv["entry"];
        // The flags are ORed together, so the order of the words doesn't matter. A misspelled word
        // is an error, while an unknown key=value pair is passed over.
        for (const std::string& k : words) {
            if (k == "cyclic")
                t.desc.flags |= TaskCyclic;
            else if (k == "event")
                t.desc.flags |= TaskEventEdge;
            else if (k == "freerun")
                t.desc.flags |= TaskFreeRunning;
            else if (k == "state")
                t.desc.flags |= TaskEventLevel;
            else
                return fail("unknown task word " + k);
        }
        int64_t v = 0;
        if (kv.count("interval") && !parseTimeUs(kv["interval"], t.desc.intervalUs))
            return fail("bad interval");
        if (kv.count("prio")) {
            if (!num(kv["prio"], v))
                return false;
            t.desc.priority = static_cast<uint32_t>(v);
        }
        // A watchdog time also sets the flag and a sensitivity of 1. sens= is read after this, so
        // it can replace the 1 wherever it stands in the line.
        if (kv.count("watchdog")) {
            if (!parseTimeUs(kv["watchdog"], t.desc.watchdogUs))
                return fail("bad watchdog time");
            t.desc.flags |= TaskWatchdog;
            t.desc.sensitivity = 1;
        }
        if (kv.count("sens")) {
            if (!num(kv["sens"], v))
                return false;
            t.desc.sensitivity = static_cast<uint32_t>(v);
        }
        if (kv.count("event")) {
            const std::string& e = kv["event"];
            // Splits addresses such as %MX3.5 or %QD2: the second character gives the area, the
            // third the size, and the rest is the number.
            if (e.size() > 3 && e[0] == '%') {
                static const std::map<char, int16_t> areas = {{'M', 0}, {'I', 1}, {'Q', 2}};
                auto a = areas.find(static_cast<char>(std::toupper(static_cast<unsigned char>(e[1]))));
                if (a == areas.end())
                    return fail("bad event address");
                t.desc.eventArea = a->second;
                char size = static_cast<char>(std::toupper(static_cast<unsigned char>(e[2])));
                if (size == 'X') {
                    size_t dot = e.find('.');
                    int64_t word = 0, bit = 0;
                    if (dot == std::string::npos || !num(e.substr(3, dot - 3), word) || !num(e.substr(dot + 1), bit) ||
                        bit > 15)
                        return fail("bad event bit address");
                    t.desc.eventKind = 0;
                    // Bit addresses count 16-bit words, hence the limit of 15 above. %MX3.5 gives
                    // 16 * 3 + 5 = 53.
                    t.desc.eventOffset = static_cast<uint32_t>(16 * word + bit);
                } else {
                    int64_t n = 0;
                    const int width = size == 'B' ? 1 : size == 'W' ? 2 : size == 'D' ? 4 : 0;
                    if (!width || !num(e.substr(3), n))
                        return fail("bad event address");
                    t.desc.eventKind = 1;
                    // The number counts elements of the given width, and the offset is in bytes:
                    // %QD2 gives 2 * 4 = 8.
                    t.desc.eventOffset = static_cast<uint32_t>(n * width);
                }
            } else {
                return fail("event must be a direct address");
            }
        }
        if (kv.count("status")) {
            const std::string& st = kv["status"];
            // status=3:16 means offset 16 in area 3. The size is not part of the text but set to a
            // fixed value here.
            size_t c = st.find(':');
            int64_t a = 0, o = 0;
            if (c == std::string::npos || !num(st.substr(0, c), a) || !num(st.substr(c + 1), o))
                return fail("status needs area:offset");
            t.desc.statusArea = static_cast<uint8_t>(a);
            t.desc.statusOffset = static_cast<uint16_t>(o);
            t.desc.statusSize = 24;
        }
        b_.addTask(t);
        return true;
    }

    // ---- instructions -------------------------------------------------------------

    bool reg(const std::string& s, uint8_t& r)
    {
        int64_t v = 0;
        // Accepts r0 to r255 in either case. The range check makes the cast to 8 bits lossless.
        if (s.size() < 2 || (s[0] != 'r' && s[0] != 'R') || !parseInt(s.substr(1), v) || v < 0 || v > 255)
            return fail("not a register: " + s);
        r = static_cast<uint8_t>(v);
        return true;
    }

    // A data symbol with an optional bit (sym.3) and constant.
    bool symbolRef(const std::string& s, Ref& ref)
    {
        std::string name = s;
        int64_t add = 0;
        size_t pm = name.find_first_of("+-", 1);
        if (pm != std::string::npos) {
            if (!num(name.substr(pm), add))
                return false;
            name = trim(name.substr(0, pm));
        }
        size_t dot = name.find('.');
        if (dot != std::string::npos) {
            int64_t bit = 0;
            if (!num(name.substr(dot + 1), bit) || bit < 0 || bit > 7)
                return fail("bad bit number in " + s);
            // The bit number goes into the top three bits of the 32-bit word, above the offset:
            // bit 3 is 0x60000000. parseAddr shifts it back down by 29.
            add |= bit << 29;
            name = name.substr(0, dot);
        }
        if (!isIdent(name))
            return fail("not a symbol: " + s);
        ref = Ref{Ref::Data, name, static_cast<int32_t>(add)};
        return true;
    }

    // Splits "[...]" into its parts without judging whether they suit the instruction. "[tab +
    // r2*4 - 8 ; 16]" gives symbol tab, index 2, scale 4, constant -8 and extent 16. Terms may
    // stand in any order, and numeric ones add up.
    bool parseAddr(const std::string& s, AddrOperand& a)
    {
        if (s.size() < 2 || s.front() != '[' || s.back() != ']')
            return fail("memory operand expected: " + s);
        std::string body = s.substr(1, s.size() - 2);
        size_t semi = body.find(';');
        if (semi != std::string::npos) {
            a.hasExtent = true;
            if (!num(body.substr(semi + 1), a.extent))
                return false;
            // The extent is cut off first, so that its text isn't taken for a term.
            body = body.substr(0, semi);
        }
        // Terms with their signs.
        std::vector<std::pair<int, std::string>> terms;
        int sign = 1;
        std::string cur;
        auto flush = [&]() {
            // Empty text is skipped, so a leading sign doesn't produce a term of its own.
            std::string t = trim(cur);
            if (!t.empty())
                terms.push_back({sign, t});
            cur.clear();
        };
        for (char c : body) {
            if (c == '+' || c == '-') {
                flush();
                sign = c == '-' ? -1 : 1;
            } else {
                cur += c;
            }
        }
        flush();
        // The order of the tests matters: fp, this and register names would also pass as symbols,
        // so symbols come last. A data symbol called fp or this can't be named in an operand.
        for (auto& [sg, t] : terms) {
            int64_t v = 0;
            size_t star = t.find('*');
            if (star != std::string::npos) {
                uint8_t r = 0;
                if (!reg(trim(t.substr(0, star)), r) || !num(t.substr(star + 1), v))
                    return false;
                a.index = r;
                a.scale = sg * v;
            } else if (t == "fp") {
                a.base = AddrOperand::Frame;
            } else if (t == "this") {
                a.base = AddrOperand::This;
            } else if ((t[0] == 'r' || t[0] == 'R') && parseInt(t.substr(1), v) && a.base == AddrOperand::None) {
                a.base = AddrOperand::Reg;
                a.reg = static_cast<int>(v);
            } else if (parseInt(t, v)) {
                // Constants carry their own sign and are summed, so "+ 8 - 2" adds 6.
                a.constant += sg * v;
            } else if (size_t dot = t.find('.'); dot != std::string::npos && parseInt(t.substr(0, dot), v)) {
                // A number with a dot is a byte offset with a bit: 12.3 adds 12 and sets the tag
                // to 3.
                int64_t bit = 0;
                if (!num(t.substr(dot + 1), bit) || bit < 0 || bit > 7)
                    return fail("bad bit number in " + t);
                a.constant += sg * v;
                a.tag = static_cast<uint32_t>(bit);
            } else {
                Ref r;
                if (!symbolRef(t, r))
                    return false;
                a.base = AddrOperand::Sym;
                a.sym = r.name;
                // Goes through uint32_t first because bits 4 to 7 make the addend negative, and
                // shifting that as a signed value would drag the sign along.
                a.tag = static_cast<uint32_t>(r.addend) >> 29;
            }
        }
        // Only numbers, or nothing at all, were given, so the constant is a plain data offset.
        if (a.base == AddrOperand::None)
            a.base = AddrOperand::Abs;
        return true;
    }

    // G-form address word: a symbol (DATA) or a bare data offset (DABS).
    Ref dataWord(const AddrOperand& a)
    {
        // Offset and bit number share one word: offset 4 with bit 3 becomes 0x60000004.
        if (a.base == AddrOperand::Sym)
            return Ref{Ref::Data, a.sym, static_cast<int32_t>(a.constant | (int64_t(a.tag) << 29))};
        return Ref{Ref::Dabs, "", static_cast<int32_t>(a.constant | (int64_t(a.tag) << 29))};
    }

    bool imm(const std::string& s, uint32_t& v)
    {
        int64_t x = 0;
        if (!num(s, x))
            return false;
        // Keeps the low 32 bits, so -1 and 0xFFFFFFFF give the same word.
        v = static_cast<uint32_t>(x);
        return true;
    }

    // A branch target. A number goes into the word as it is and leaves ref alone; a name becomes a
    // label reference and leaves the word alone. Whether the label exists is not checked here, so
    // it may be defined further down.
    bool target(const std::string& s, uint32_t& w, Ref& ref)
    {
        int64_t v = 0;
        if (parseInt(s, v)) {
            w = static_cast<uint32_t>(v);
            return true;
        }
        if (!isIdent(s))
            return fail("not a label: " + s);
        ref = Ref{Ref::Label, s, 0};
        return true;
    }

    // Encodes one instruction. The format from the opcode table decides how many operands there
    // are, what each one is and which word it fills. Nothing is emitted until all operands have
    // parsed.
    bool instruction(const std::string& s)
    {
        size_t sp = s.find_first_of(" \t");
        std::string mn = upper(s.substr(0, sp));
        std::vector<std::string> ops = sp == std::string::npos ? std::vector<std::string>{} : splitOperands(s.substr(sp));
        Insn in;
        // One reference for each operand word: refs[i] goes with in.w[i]. Entries not assigned
        // below stay default, and their words hold plain numbers.
        std::vector<Ref> refs(4);
        // LDA is a spelling of its own for LDIZ whose second operand is an address instead of a
        // number.
        bool lda = mn == "LDA";
        int code = lda ? op::LDIZ : opByName(mn);
        if (code < 0)
            return fail("unknown mnemonic " + mn);
        in.op = static_cast<uint8_t>(code);
        const OpInfo& info = opInfo(in.op);
        // Must come first in each condition, because the operands are indexed right after it.
        auto need = [&](size_t n) { return ops.size() == n || fail(mn + " takes " + std::to_string(n) + " operands"); };
        switch (info.fmt) {
        case Fmt::None:
            if (!need(0))
                return false;
            break;
        case Fmt::Imm:
            if (!need(1) || !imm(ops[0], in.w[0]))
                return false;
            break;
        case Fmt::A:
            if (!need(1) || !reg(ops[0], in.a))
                return false;
            break;
        case Fmt::AB:
            if (!need(2) || !reg(ops[0], in.a) || !reg(ops[1], in.b))
                return false;
            break;
        case Fmt::ABC:
            if (!need(3) || !reg(ops[0], in.a) || !reg(ops[1], in.b) || !reg(ops[2], in.c))
                return false;
            break;
        case Fmt::AImm:
            if (!need(2) || !reg(ops[0], in.a))
                return false;
            if (lda) {
                AddrOperand a;
                std::string o = ops[0].empty() ? ops[1] : ops[1];
                if (o.front() != '[')
                    o = "[" + o + "]";
                if (!parseAddr(o, a))
                    return false;
                // The word is filled through the reference, so in.w[0] stays untouched on this
                // path.
                refs[0] = dataWord(a);
            } else if (!imm(ops[1], in.w[0])) {
                return false;
            }
            break;
        case Fmt::AImm64: {
            int64_t v = 0;
            if (!need(2) || !reg(ops[0], in.a) || !num(ops[1], v))
                return false;
            // Low half first: 0x100000002 gives the words 2 and 1.
            in.w[0] = static_cast<uint32_t>(v);
            in.w[1] = static_cast<uint32_t>(static_cast<uint64_t>(v) >> 32);
            break;
        }
        case Fmt::AFrame:
        case Fmt::AOut:
        case Fmt::AInst:
        case Fmt::ICache:
        case Fmt::IncL: {
            // IncL has the address first and the number second; the other formats here have a
            // register first and the address second.
            size_t first = info.fmt == Fmt::IncL ? 0 : 1;
            if (info.fmt == Fmt::IncL) {
                if (!need(2) || !imm(ops[1], in.w[1]))
                    return false;
            } else if (!need(2) || !reg(ops[0], in.a)) {
                return false;
            }
            const std::string& o = ops[first];
            if (o.front() == '[') {
                AddrOperand a;
                if (!parseAddr(o, a))
                    return false;
                // Of a bracketed operand only the constant and the bit number are used, so [fp+8]
                // and a bare 8 give the same word.
                in.w[0] = static_cast<uint32_t>(a.constant | (int64_t(a.tag) << 29));
            } else if (!imm(o, in.w[0])) {
                return false;
            }
            break;
        }
        case Fmt::ABImm:
            if (!need(3) || !reg(ops[0], in.a) || !reg(ops[1], in.b) || !imm(ops[2], in.w[0]))
                return false;
            break;
        case Fmt::ABCR: {
            uint8_t r = 0;
            if (!need(4) || !reg(ops[0], in.a) || !reg(ops[1], in.b) || !reg(ops[2], in.c) || !reg(ops[3], r))
                return false;
            in.w[0] = r;
            break;
        }
        case Fmt::ABFm:
            if (!need(4) || !reg(ops[0], in.a) || !reg(ops[1], in.b) || !imm(ops[2], in.w[0]) || !imm(ops[3], in.w[1]))
                return false;
            break;
        case Fmt::Mem: {
            AddrOperand a;
            if (!need(2) || !reg(ops[0], in.a) || !parseAddr(ops[1], a))
                return false;
            // The mnemonic fixes the addressing mode, and each mode accepts only its own kind of
            // base. A mismatch is an error; no other mode is tried.
            switch (info.mode) {
            case ModeG:
                if (a.base != AddrOperand::Sym && a.base != AddrOperand::Abs)
                    return fail("G mode takes [symbol+offset]");
                refs[0] = dataWord(a);
                break;
            case ModeL:
                if (a.base != AddrOperand::Frame)
                    return fail("L mode takes [fp+offset]");
                in.w[0] = static_cast<uint32_t>(a.constant);
                break;
            case ModeR:
                if (a.base != AddrOperand::Reg)
                    return fail("R mode takes [rN+offset]");
                in.b = static_cast<uint8_t>(a.reg);
                in.w[0] = static_cast<uint32_t>(a.constant);
                break;
            case ModeM:
                if (a.base != AddrOperand::This)
                    return fail("M mode takes [this+offset]");
                in.w[0] = static_cast<uint32_t>(a.constant | (int64_t(a.tag) << 29));
                break;
            case ModeX: {
                if ((a.base != AddrOperand::Sym && a.base != AddrOperand::Abs) || a.index < 0)
                    return fail("X mode takes [symbol + rN*scale - bias ; extent]");
                in.b = static_cast<uint8_t>(a.index);
                // The symbol is referenced without the constant, which goes into a word of its own
                // with its sign turned. "[tab + r2*4 - 8 ; 16]" gives b = 2 and the words 4, 8 and
                // 16 after the reference to tab.
                AddrOperand base = a;
                base.constant = 0;
                refs[0] = dataWord(base);
                if (a.base == AddrOperand::Abs)
                    refs[0].addend = 0;
                in.w[1] = static_cast<uint32_t>(a.scale);
                in.w[2] = static_cast<uint32_t>(-a.constant);
                in.w[3] = static_cast<uint32_t>(a.extent);
                break;
            }
            }
            break;
        }
        case Fmt::IncG:
        case Fmt::GImmJmp: {
            AddrOperand a;
            // GImmJmp is IncG with a branch target as third operand, so both share the address and
            // the number.
            size_t n = info.fmt == Fmt::IncG ? 2 : 3;
            if (!need(n) || !parseAddr(ops[0], a) || !imm(ops[1], in.w[1]))
                return false;
            if (a.base != AddrOperand::Sym && a.base != AddrOperand::Abs)
                return fail("absolute address expected");
            refs[0] = dataWord(a);
            if (n == 3 && !target(ops[2], in.w[2], refs[2]))
                return false;
            break;
        }
        case Fmt::Jmp:
            if (!need(1) || !target(ops[0], in.w[0], refs[0]))
                return false;
            break;
        case Fmt::AJmp:
            if (!need(2) || !reg(ops[0], in.a) || !target(ops[1], in.w[0], refs[0]))
                return false;
            break;
        case Fmt::ABJmp:
            if (!need(3) || !reg(ops[0], in.a) || !reg(ops[1], in.b) || !target(ops[2], in.w[0], refs[0]))
                return false;
            break;
        case Fmt::AImmJmp:
            // The number takes word 0 here, so the target and its reference move to index 1.
            if (!need(3) || !reg(ops[0], in.a) || !imm(ops[1], in.w[0]) || !target(ops[2], in.w[1], refs[1]))
                return false;
            break;
        case Fmt::Enter: {
            int64_t n = 0;
            if (!need(4) || !num(ops[0], n) || !imm(ops[1], in.w[0]) || !imm(ops[2], in.w[1]) || !imm(ops[3], in.w[2]))
                return false;
            in.a = static_cast<uint8_t>(n);
            break;
        }
        case Fmt::Call:
        case Fmt::CallT:
            if (!need(2) || !reg(ops[0], in.a))
                return false;
            // A number is taken as the raw operand word, which allows calls without any symbol.
            if (int64_t cv = 0; parseInt(ops[1], cv)) {
                in.w[0] = static_cast<uint32_t>(cv);
            } else {
                if (!isIdent(ops[1]))
                    return fail("not a function name: " + ops[1]);
                // The same name leads to different references: Call asks for the function itself,
                // CallT for its slot.
                refs[0] = Ref{info.fmt == Fmt::Call ? Ref::Call : Ref::Slot, ops[1], 0};
            }
            break;
        case Fmt::Invalid:
            return fail("invalid opcode");
        }
        func_->emit(in, refs);
        return true;
    }

    ImageBuilder& b_;
    // Set between .func and .endf, null otherwise. The builder owns the function.
    FunctionAsm* func_ = nullptr;
    int lineNo_ = 0;
    // The last code handed out; it is raised by 4 before use, so 0 is never given to a function by
    // the counter.
    uint16_t nextPou_ = 0;
    std::string err_;
};

} // namespace

// error may be null, in which case only the return value tells of a failure. Calling this twice
// with the same builder adds the second text to the first, with line numbers starting again at 1.
bool assemble(const std::string& text, ImageBuilder& builder, std::string* error)
{
    Parser p(builder);
    return p.run(text, error);
}

bool assembleFile(const std::string& path, ImageBuilder& builder, std::string* error)
{
    // Binary mode hands the bytes on unchanged; carriage returns are trimmed line by line later.
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        if (error)
            *error = "cannot open " + path;
        return false;
    }
    // The whole file is read before parsing starts. An empty file gives an empty text, which
    // succeeds and adds nothing.
    std::stringstream ss;
    ss << f.rdbuf();
    return assemble(ss.str(), builder, error);
}

} // namespace plc::pasm
