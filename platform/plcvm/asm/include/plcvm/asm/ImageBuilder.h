// Builds complete program images, boot files and their companion files
// without the compiler: data layout of the areas, function table, generated
// runtime functions, relocations, external list, header and checksum.
#pragma once

#include "plcvm/isa/BootFile.h"
#include "plcvm/isa/Encoding.h"
#include "plcvm/isa/Image.h"
#include "plcvm/isa/ImageWriter.h"
#include "plcvm/isa/SymbolFile.h"
#include "plcvm/isa/TaskList.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace plc::pasm {

using isa::Bytes;

// The function code, symbolic operands and frames are the image writer's.
using Ref = isa::CodeRef;
using FrameSpec = isa::FrameSpec;
using FunctionAsm = isa::FunctionCode;

struct VarType {
    std::string text;     // as written, upper case
    uint32_t size = 0;
    uint32_t align = 1;
    uint32_t iecType = 0; // IEC type id (symbol file class)
    uint8_t vt = 0;
    bool bit = false;
    bool isString = false;
    bool isArray = false;
    int32_t lower = 0, upper = 0;
    std::string element;  // array element type text
};
// Parses an elementary type, STRING(n) or ARRAY[l..h] OF elementary.
std::optional<VarType> parseVarType(const std::string& text);

struct TaskSpec {
    isa::TaskDesc desc;
    std::string entry; // program function the task calls
};

class ImageBuilder {
public:
    ImageBuilder();

    // Area sizes of M, I, Q, V, G, S (areas 0..5).
    void setAreaSize(int area, uint32_t size);
    // RETAIN and PERSISTENT variables form the sub-block at the start of area
    // 3 that warm data initialisation leaves alone; persistent ones are also
    // listed in the image's persistent list.
    enum class Keep : uint8_t { None, Retain, Persistent };
    // Places a variable: with an offset at that byte of its area, else at the
    // next free place. Init bytes (at most the type's size) become the
    // variable's initial value. Kept variables live in area 3 and come before
    // every other variable of that area.
    bool addVar(const std::string& name, const std::string& type, int area, std::optional<uint32_t> offset,
                const Bytes& init, std::string* error, Keep keep = Keep::None);
    bool addLiteral(const std::string& name, const Bytes& textWithNul, std::string* error);
    void addExtern(const std::string& name);
    // A POU function, or one replacing a generated function of the same name
    // (__codeinit, __identity, __areabase, __datainit, __warmprepare,
    // __warmcomplete, __task_<name>).
    FunctionAsm& addFunction(const std::string& name, const FrameSpec& frame);
    FunctionAsm* function(const std::string& name);
    void addTask(const TaskSpec& t);

    void setIdentity(uint32_t v) { identity_ = v; }
    void setLayoutStamp(uint32_t v) { stamp_ = v; }
    void setProgramInfo(const isa::ProgramInfo& p) { info_ = p; }

    // Deliberately faulty images for loader tests.
    std::optional<uint32_t> checksumOverride, magicOverride, isaOverride, slotsOverride;
    std::optional<uint32_t> bootVersion, bootCrc;
    struct RawWord {
        uint32_t offset, word;
    };
    std::vector<RawWord> rawWords;
    std::vector<isa::Relocation> extraRelocs;

    struct Output {
        Bytes image, taskList, ioDescription, programInfo, parameterTable, bootFile, symbolFile;
        isa::ImageHeader header;
        std::vector<isa::DirEntry> directory;
        uint32_t T = 0, L = 0;
        uint32_t areaStart[8] = {};
        std::map<std::string, uint32_t> functionOffsets; // image offset by function name
    };
    bool build(Output& out, std::string* error);

    // Layout queries (valid after build): data offset of a variable or literal.
    std::optional<uint32_t> dataOffset(const std::string& name) const;
    std::optional<uint32_t> slotOf(const std::string& name) const;

private:
    struct Var {
        std::string name;
        VarType type;
        int area;
        uint32_t offset; // byte offset inside the area
        Bytes init;
        bool hasInit;
        Keep keep;
    };

    uint32_t areaSize_[6] = {0x100, 0x40, 0x40, 0x400, 0x10000, 0x80};
    uint32_t areaUsed_[6] = {};
    std::vector<Var> vars_;
    std::vector<std::pair<std::string, Bytes>> lits_;
    std::vector<std::string> externs_;
    std::vector<FunctionAsm> funcs_; // user functions in order
    std::vector<TaskSpec> tasks_;
    uint32_t retainSize_ = 0; // sub-block of kept variables at the start of area 3
    uint32_t identity_ = 1;
    uint32_t stamp_ = 0;
    isa::ProgramInfo info_;
    std::map<std::string, uint32_t> dataOffsets_;
    std::map<std::string, uint32_t> slots_;
};

} // namespace plc::pasm
