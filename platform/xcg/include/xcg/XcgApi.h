#pragma once
// Records of the intermediate code tree handed to the code generator, and the
// memory arena they live in.
//
// The records are native structs with named fields in the order the tree
// format lists them: pointers are real pointers, a node's value holds either
// constant bits (low bytes first) or a pointer stored as quintptr. Nothing may
// depend on sizeof or on field offsets of these records; allocate them with
// XcgApplyMemory(sizeof(record)).

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

struct tagXcgType;
struct tagXcgSymbol;

struct tagXcgTreeNode {
    quint8 kind;       // vp::xcg::kind
    qint8 valueType;   // vp::xcg::vt; 0 for statements
    tagXcgTreeNode* parent;     // node whose operand slot holds this one
    tagXcgTreeNode* child[3];   // operands
    quint64 value;              // constant bits, or a symbol / data block pointer
    tagXcgTreeNode* prev;       // statement chain
    tagXcgTreeNode* next;
    tagXcgTreeNode* partner;    // PouBegin<->PouEnd, BlockBegin<->BlockEnd, Jump->target
    quint32 reserved;           // zero at creation
    // On an AddrAdd or BitAddr whose second operand is an array index: the
    // array's extent in the index's unit (bytes, bits under BitAddr), so the
    // code generator checks the element against it wherever the array lives;
    // 0 when unknown (no check). Zero at creation.
    quint32 extent;
};

struct tagXcgSymbol {
    quint8 kind;         // 0 for symbols made by the compilers
    quint8 scope;        // vp::xcg::scope
    tagXcgType* type;
    qint32 frameOffset;  // set by the code generator; -1 until then
    qint32 word;         // second integer word (POU code for POU symbols)
    const char* name;    // GBK, NUL-terminated
    const void* owner;   // model object behind the symbol (variable, POU) for the linker
    quint16 ownerKind;   // vp::xcg::owner
};

struct tagXcgType {
    quint8 kind;       // vp::xcg::vt::Block for a memory block made by the compilers
    quint8 valueType;  // value type of the (element) type
    quint32 size;      // bytes
    const char* name;
};

struct tagXcgParameter {
    tagXcgSymbol* symbol;
    tagXcgParameter* next;
};

// Data of a STRING literal: GBK bytes plus the NUL, count including the NUL.
struct tagXcgDataBlock {
    const unsigned char* bytes;
    quint32 count;
    quint32 unit;  // always 4
};

// Object code of one POU for one target, owned by the POU.
class CObjMemFile {
public:
    void clear() { m_bytes.clear(); }
    void append(const QByteArray& bytes) { m_bytes.append(bytes); }
    void append(const void* data, int size);
    const QByteArray& bytes() const { return m_bytes; }
    int size() const { return m_bytes.size(); }
    bool isEmpty() const { return m_bytes.isEmpty(); }

private:
    QByteArray m_bytes;
};

// Zeroed memory for every record of a tree, 16-byte aligned. Callers never
// free it; it lives until the arena is reset at the start of the next project
// compile. Null when the arena cap would be passed (the caller fails the POU;
// nothing aborts).
void* XcgApplyMemory(unsigned bytes);

// What a project compile tells the code generator before its first POU.
struct XcgContext {
    bool debug = false;          // debug compile: call-stack bookkeeping and exit checks
    quint8 target = 0;           // compile target of the project
    quint32 layoutStamp = 0;     // stamp of the data layout the trees were built against
    quint32 forceOffset = 0;     // distance from a variable to its force mark
    // Byte size of an instance of a function block type (by name); 0 when unknown.
    std::function<quint32(const QString& fbTypeName)> instanceSize;
    // Whether a global or program variable ("NAME", "PRG.NAME") is placed at
    // a bit of a shared byte (located at a bit address): its BOOL value is
    // then that bit, not the byte. Unset: none is.
    std::function<bool(const QString& variable)> placedAtBit;
    // Whether a global or program variable is placed where a direct address
    // or another variable may reach its bytes (located with AT, or in the
    // system area): no value of it is kept in a register. Unset: none is.
    std::function<bool(const QString& variable)> sharesPlace;
};

// Replaces the context; it holds until the next call.
void XcgSetCompileContext(const XcgContext& context);

// Compiles one POU: validates the tree, lays out the frame and writes the
// POU's object into `file` (emptied first; left empty on failure). `kind` is
// not used: the POU type comes from the PouBegin node's symbol. Results: 0,
// 3300 malformed tree, 3302 frame above 64 KiB, 3366 nesting deeper than the
// limit. The tree is only read.
int XcgEntrance(tagXcgParameter* params, tagXcgTreeNode* pouBegin, CObjMemFile* file, quint8 kind);

// Lays out a function's frame and writes every symbol's frameOffset:
// parameters from 0 upwards, locals from -8 downwards. 0, 3302 when the locals
// exceed 64 KiB, 3300 for a record without symbol or type (nothing written
// then).
int XcgSetParamLocalVarOffset(tagXcgParameter* params, tagXcgParameter* locals);

// Why the last XcgEntrance or XcgSetParamLocalVarOffset failed, with the path
// of the offending node; empty after a success.
QString XcgLastError();

namespace vp::xcg {

// Results of the entry points.
namespace result {
constexpr int Ok = 0;
constexpr int MalformedTree = 3300;
constexpr int CodeTooLarge = 3301;
constexpr int FrameTooLarge = 3302;
constexpr int TooComplex = 3366;
}  // namespace result

constexpr int kMaxNesting = 1000;           // operand levels below a top-level statement
constexpr quint32 kMaxFrameBytes = 64 * 1024;

class Arena {
public:
    static constexpr quint64 kCapBytes = quint64(256) << 20;

    // Frees everything handed out; every tree pointer is dangling afterwards.
    static void reset();
    // Bytes handed out since the last reset (each request rounded up to 16).
    static quint64 bytesInUse();
};

// Value types of tree nodes and symbols.
namespace vt {
constexpr qint8 None = 0;      // statements
constexpr qint8 Int8 = 1;      // SINT
constexpr qint8 Int16 = 2;     // INT, enumerations
constexpr qint8 Int32 = 3;     // DINT
constexpr qint8 UInt8 = 4;     // BYTE, USINT
constexpr qint8 UInt16 = 5;    // WORD, UINT
constexpr qint8 UInt32 = 6;    // DWORD, TIME, UDINT, DATE, TOD, DT
constexpr qint8 Address = 7;   // POINTER, addresses
constexpr qint8 Bool = 8;      // BOOL, ZO
constexpr qint8 Bit = 9;       // BIT
constexpr qint8 Real32 = 10;   // REAL
constexpr qint8 Real64 = 11;   // LREAL
constexpr qint8 Int64 = 12;    // LINT
constexpr qint8 UInt64 = 13;   // ULINT, LWORD
constexpr qint8 Block = 14;    // STRING, arrays, structures, FB instances (by address)
constexpr qint8 Invalid = -1;  // no value type
}  // namespace vt

// Node kinds. 6, 9, 11, 37 and 47 are never built.
namespace kind {
constexpr quint8 PouBegin = 0;
constexpr quint8 LocalDecl = 1;
constexpr quint8 BlockBegin = 2;
constexpr quint8 BlockEnd = 3;
constexpr quint8 If = 4;
constexpr quint8 IfElse = 5;
constexpr quint8 While = 7;
constexpr quint8 Repeat = 8;
constexpr quint8 Exit = 10;
constexpr quint8 Return = 12;
constexpr quint8 Call = 13;
constexpr quint8 Jump = 14;
constexpr quint8 Empty = 15;
constexpr quint8 Assign = 16;
constexpr quint8 ParamAddr = 17;
constexpr quint8 GlobalAddr = 18;
constexpr quint8 LocalAddr = 19;
constexpr quint8 Const = 20;
constexpr quint8 SymbolValue = 21;
constexpr quint8 LogicNot = 22;
constexpr quint8 BitNot = 23;
constexpr quint8 ConvFrom1 = 24;   // ConvFromN = 23 + the operand's value type N (1..11)
constexpr quint8 ConvFrom11 = 34;
constexpr quint8 MemRead = 35;
constexpr quint8 Negate = 36;
constexpr quint8 ArgCell = 38;
constexpr quint8 LogicAnd = 39;
constexpr quint8 LogicOr = 40;
constexpr quint8 LogicXor = 41;
constexpr quint8 Add = 42;
constexpr quint8 Sub = 43;
constexpr quint8 AddrAdd = 44;
constexpr quint8 AddrSub = 45;
constexpr quint8 BitAddr = 46;
constexpr quint8 Mul = 48;
constexpr quint8 Div = 49;
constexpr quint8 Mod = 50;
constexpr quint8 BitAnd = 51;
constexpr quint8 BitOr = 52;
constexpr quint8 BitXor = 53;
constexpr quint8 Shl = 54;
constexpr quint8 Shr = 55;
constexpr quint8 Rol = 56;
constexpr quint8 Ror = 57;
constexpr quint8 Eq = 58;
constexpr quint8 Ne = 59;
constexpr quint8 Ge = 60;
constexpr quint8 Gt = 61;
constexpr quint8 Le = 62;
constexpr quint8 Lt = 63;
constexpr quint8 Select = 64;
constexpr quint8 Data = 65;
constexpr quint8 ConvFrom12 = 66;  // from LINT
constexpr quint8 ConvFrom13 = 67;  // from ULINT
constexpr quint8 PouEnd = 68;
constexpr quint8 Last = PouEnd;

// The conversion kind for an operand of value type v; -1 when there is none.
constexpr int convFrom(int v)
{
    return (v >= 1 && v <= 11) ? 23 + v : v == 12 ? ConvFrom12 : v == 13 ? ConvFrom13 : -1;
}
// False for the kind numbers that no tree may contain.
constexpr bool isBuilt(int k)
{
    return k >= 0 && k <= Last && k != 6 && k != 9 && k != 11 && k != 37 && k != 47;
}
}  // namespace kind

// Symbol scopes of symbols made by the compilers.
namespace scope {
constexpr quint8 Parameter = 1;
constexpr quint8 Local = 2;
}  // namespace scope

// What the owner of a symbol handed out by the project model is.
namespace owner {
constexpr quint16 None = 0;
constexpr quint16 GlobalVariable = 1;
constexpr quint16 ProgramVariable = 2;  // "PRG.NAME"
constexpr quint16 ForceMark = 3;
constexpr quint16 Pou = 4;
constexpr quint16 RuntimeFunction = 5;
}  // namespace owner

// Value words holding pointers.
inline void setValuePointer(tagXcgTreeNode* node, const void* p)
{
    node->value = static_cast<quint64>(reinterpret_cast<quintptr>(p));
}
template <typename T>
T* valuePointer(const tagXcgTreeNode* node)
{
    return reinterpret_cast<T*>(static_cast<quintptr>(node->value));
}

// ---- Run-time functions that trees call by name ----

// How a call of a run-time function is emitted.
enum class InlineOp { None, StringCopy, BlockCopy };

struct SystemCallTarget {
    InlineOp inlineOp = InlineOp::None;
    QString external;   // name the image references; empty for inline operations
    int nativeRow = -1; // row of `external` in the native signature table, -1 when it has none
};

// The symbol (owner kind RuntimeFunction, type = the value type the trees give
// the call) of a run-time function, by the name a tree uses, letter case
// ignored; null for other names. The records are static: they outlive every
// arena reset.
const tagXcgSymbol* SystemSymbol(const QString& name);
// Every name SystemSymbol knows, in the spelling of its symbol.
QStringList SystemSymbolNames();
// What a call of `treeName` typed `callVt` becomes: the alias table first
// (REAL-typed math calls take the single-precision entries), any other name
// stays as it is.
SystemCallTarget ResolveSystemCall(const QString& treeName, int callVt);

// ---- Inspection ----

// Node name of a kind ("Assign", "ConvFrom3"); "Kind<n>" for numbers that name none.
QString NodeName(int kind);

// Canonical text of a statement chain: one statement per line, nested chains
// indented by two blanks, `Name/vt[ value](operand operand ...)`.
QString DumpTree(const tagXcgTreeNode* first);

// What the last XcgEntrance saw and produced. Values only: nothing in it
// points into the arena.
struct EntranceRecord {
    int sequence = 0;       // number of entrance calls in this process; 0 = none yet
    int result = -1;
    QString pouName;
    int pouType = -1;
    quint16 pouCode = 0;
    QString dump;           // DumpTree of the tree as it was handed in; empty unless RecordsDump()
    QString error;          // XcgLastError() of the call
    QStringList notes;      // implicit operand conversions
    quint32 paramBytes = 0;
    quint32 localsSize = 0;
    quint32 outgoingBytes = 0;
    QStringList externals;  // external names the object lists
};
const EntranceRecord& LastEntrance();

// Called at the end of every XcgEntrance with the record and the live tree
// (valid only during the call). An empty function removes the hook.
using EntranceHook =
    std::function<void(const EntranceRecord& record, const tagXcgParameter* params, const tagXcgTreeNode* pouBegin)>;
void SetEntranceHook(EntranceHook hook);

// Whether XcgEntrance writes the canonical dump of each tree into its
// record. Off for a production compile (the dump costs more than the check);
// on when the environment variable VP_XCG_DUMP is set to anything but "0" at
// start-up (the test mains set it), or after SetRecordDump(true).
void SetRecordDump(bool on);
bool RecordsDump();

// The context of XcgSetCompileContext.
const XcgContext& CompileContext();

}  // namespace vp::xcg
