// The one writer of program images: the data-area map and link area, the
// function table and its slots, the generated runtime functions (code-init,
// identity, area base, data initialisation, warm restart, task entries),
// symbolic operands resolved into fixed code, relocations, the external and
// persistent lists, header, checksum, and the companion sections of a boot
// file. The assembler's ImageBuilder and the project linker both build
// their images here; only where the code and the variables come from differs.
#pragma once

#include "plcvm/isa/BootFile.h"
#include "plcvm/isa/Encoding.h"
#include "plcvm/isa/Image.h"
#include "plcvm/isa/TaskList.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Qt defines `emit` as an empty macro; the writer's member of that name must
// survive a file that includes Qt's headers first.
#pragma push_macro("emit")
#undef emit

namespace plc::isa {

// A symbolic operand word, resolved when the image is laid out.
struct CodeRef {
    enum Kind : uint8_t {
        None,
        Data,   // data offset of a named variable or literal + addend; relocated
        Fmark,  // force mark of a named variable: T + its data offset + addend; relocated
        Dabs,   // the addend is already a data offset; relocated
        Label,  // byte offset from the instruction to a label of the function
        Call,   // byte offset from the instruction to a function
        Slot,   // function-table slot of an external or a function
        Link,   // a word of the link area (FT, ST, TET, ABT, STAMP, POOL) + addend; relocated
    };
    Kind kind = None;
    std::string name;
    int32_t addend = 0;
};

struct FrameSpec {
    uint8_t nregs = 8;
    uint32_t locals = 0;   // Lsz
    uint32_t outgoing = 0;
    uint32_t params = 0;
    uint32_t instance = 0; // FB instance size: instance cache set up after ENTER
};

// The code of one function: an ENTER (and the instance cache) followed by
// instructions whose operand words may be symbolic.
class FunctionCode {
public:
    FunctionCode(std::string name, FrameSpec frame);
    // Code that already starts with its ENTER (a compiled POU).
    FunctionCode(std::string name, std::vector<uint32_t> words);
    const std::string& name() const { return name_; }
    const FrameSpec& frame() const { return frame_; }
    uint16_t pouCode = kGeneratedPou;
    FuncKind kind = FuncKind::Pou;

    // refs[i] describes operand word W(i+1); a None entry keeps in.w[i].
    void emit(const Insn& in, std::vector<CodeRef> refs = {});
    void emit(uint8_t op, uint8_t a = 0, uint8_t b = 0, uint8_t c = 0, std::vector<uint32_t> w = {},
              std::vector<CodeRef> refs = {});
    // False when the label exists already.
    bool label(const std::string& name);
    // A symbolic operand at a word of code added as words.
    void fix(size_t word, size_t insnWord, const CodeRef& ref) { fixes_.push_back({word, insnWord, ref}); }
    size_t sizeBytes() const { return 4 * words_.size(); }

    struct Fix {
        size_t word;     // index of the operand word
        size_t insnWord; // index of the instruction's first word
        CodeRef ref;
    };
    const std::vector<uint32_t>& words() const { return words_; }
    const std::vector<Fix>& fixes() const { return fixes_; }
    const std::map<std::string, size_t>& labels() const { return labels_; }

private:
    std::string name_;
    FrameSpec frame_;
    std::vector<uint32_t> words_;
    std::vector<Fix> fixes_;
    std::map<std::string, size_t> labels_;
};

// Bytes of the data area set by data initialisation: `bytes` at dataOffset,
// or zeroLength zero bytes when bytes is empty.
struct InitRun {
    uint32_t dataOffset = 0;
    Bytes bytes;
    uint32_t zeroLength = 0;
};

// An instance of a block the runtime implements whose init entry data
// initialisation calls with (instance, 0).
struct InitCall {
    uint32_t dataOffset = 0;
    std::string entry;
};

// One mode of data initialisation, run in this order: zero runs, the init
// entries, then the declared values (so a declared PT of a timer survives its
// init entry).
struct InitPlan {
    std::vector<InitRun> zeros;
    std::vector<InitCall> calls;
    std::vector<InitRun> values;
};

struct ImageTask {
    TaskDesc desc;                      // entryIndex and number are set by the writer
    std::vector<std::string> programs;  // functions the task entry calls, in order
    std::vector<uint16_t> programCodes; // their POU codes (call-stack records of debug images)
    TaskIo io;
};

struct PersistentEntry {
    std::string name;
    uint16_t area = 3;
    uint32_t offset = 0; // in the area
    uint32_t size = 0;
};

class ImageWriter {
public:
    // Data offsets of the areas 0..7; [6] = T, [7] = L = 2T.
    void setAreaStarts(const uint32_t start[8]);
    // The standard map: a 16-byte null guard, areas 0..5 of these sizes on
    // 16-byte boundaries, T after them, L = 2T.
    static void standardAreas(const uint32_t size[6], uint32_t start[8]);
    const uint32_t* areaStarts() const { return start_; }

    // Where named variables live (data offsets); literals of addLiteral win.
    void setDataResolver(std::function<std::optional<uint32_t>(const std::string&)> resolver)
    {
        resolver_ = std::move(resolver);
    }
    // A literal of the pool; false when the name is taken.
    bool addLiteral(const std::string& name, const Bytes& bytes);
    void addExtern(const std::string& name);
    const std::vector<std::string>& externs() const { return externs_; }
    // A POU function, or one replacing a generated function of the same name
    // (__codeinit, __identity, __areabase, __datainit, __warmprepare,
    // __warmcomplete, __task_<name>).
    FunctionCode& addFunction(const std::string& name, const FrameSpec& frame);
    FunctionCode& addFunction(FunctionCode code);
    FunctionCode* function(const std::string& name);
    void addTask(const ImageTask& t);
    size_t taskCount() const { return tasks_.size(); }

    void setIdentity(uint32_t v) { identity_ = v; }
    void setLayoutStamp(uint32_t v) { stamp_ = v; }
    void setRetainSize(uint32_t v) { retainSize_ = v; }
    void setProgramInfo(const ProgramInfo& p) { info_ = p; }
    void setIoConfig(const Bytes& b) { ioConfig_ = b; }
    void setPersistent(std::vector<PersistentEntry> list) { persistent_ = std::move(list); }
    // Task entries record each program call on the call stack (debug images).
    void setCallStackRecords(bool on) { callStack_ = on; }

    InitPlan cold, warm;
    // Runs code-init applies once when the image replaces one of another
    // layout stamp (variables new since then).
    std::vector<InitRun> newVariables;
    // Slots a previous link gave (names of functions and externals); kept
    // where the name still exists. The function count does not shrink below
    // minFunctionCount.
    std::map<std::string, uint32_t> keepSlots;
    uint32_t minFunctionCount = 0;

    // Deliberately faulty images for loader tests.
    std::optional<uint32_t> checksumOverride, magicOverride, isaOverride, slotsOverride;
    std::optional<uint32_t> bootVersion, bootCrc;
    struct RawWord {
        uint32_t offset, word;
    };
    std::vector<RawWord> rawWords;
    std::vector<Relocation> extraRelocs;

    struct Output {
        Bytes image, taskList, ioDescription, programInfo, parameterTable, bootFile;
        ImageHeader header;
        std::vector<DirEntry> directory;
        uint32_t T = 0, L = 0;
        uint32_t areaStart[8] = {};
        std::map<std::string, uint32_t> functionOffsets; // image offset by function name
        std::map<std::string, uint32_t> functionSizes;
        std::map<std::string, uint32_t> slotOf;          // functions and externals ("slots" is a Qt keyword)
        std::map<std::string, uint32_t> literalOffsets;  // data offset by literal name
        uint32_t functionCount = 0;
    };
    bool build(Output& out, std::string* error);

private:
    struct Layout;
    struct Literal {
        std::string name;
        Bytes bytes;
        uint32_t poolOffset;
    };
    bool assignSlots(std::string* error);
    bool generate(Layout& lay, std::string* error);

    uint32_t start_[8] = {};
    std::function<std::optional<uint32_t>(const std::string&)> resolver_;
    std::vector<Literal> lits_;
    std::map<std::string, size_t> litIndex_;
    uint32_t poolSize_ = 0;
    std::vector<std::string> externs_;
    std::vector<FunctionCode> funcs_;
    std::map<std::string, size_t> funcIndex_;
    std::vector<ImageTask> tasks_;
    uint32_t identity_ = 1;
    uint32_t stamp_ = 0;
    uint32_t retainSize_ = 0;
    bool callStack_ = false;
    ProgramInfo info_;
    Bytes ioConfig_;
    std::vector<PersistentEntry> persistent_;
    std::map<std::string, uint32_t> slots_;
};

} // namespace plc::isa

#pragma pop_macro("emit")
