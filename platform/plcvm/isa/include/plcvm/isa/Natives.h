// Native signature table: one row per runtime function that program code can
// call, with the name table it belongs to, its position there, its argument
// kinds and its result kind. The row index is the native id's low half
// (native id = 0xF000_0000 + row). Row 0 is the runtime's do-nothing function.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plc::isa {

enum class NativeTable : uint8_t { Internal, Customer, Iec, System };

// How an argument slot reaches the implementation.
enum class ArgKind : uint8_t {
    U8, I16, U16, I32, U32, F32, // 4-byte slot, value in the low bits
    F64, I64, U64,               // 8-byte slot
    Addr,                        // VM address passed unchanged
    Text,                        // host text; must end with NUL inside its region
    Buf,                         // host pointer to `size` writable bytes
    Inst,                        // host pointer to a `size`-byte instance, read/write
    Fidx,                        // function-table index
};

enum class ResultKind : uint8_t { Void, U8, I16, U16, I32, U32, F32, F64, I64, U64, Addr };

constexpr int kMaxNativeArgs = 8;

struct NativeArgSpec {
    ArgKind kind = ArgKind::U32;
    uint32_t size = 0; // Buf and Inst: bytes
};

struct NativeSignature {
    std::string name;
    NativeTable table = NativeTable::Internal;
    uint16_t position = 0; // position in its name table
    ResultKind result = ResultKind::Void;
    std::vector<NativeArgSpec> args;
};

constexpr uint32_t kNativeNothing = 0xF0000000u; // row 0: returns 0

const std::vector<NativeSignature>& nativeSignatures();
// Looks a name up as the loader does: customer, IEC, then system table,
// letter case ignored; internal rows are not found. Returns the row or -1.
int findNative(const std::string& name);
// Row of an exact name in any table (internal rows included), or -1.
int nativeRow(const std::string& name);
// Rows of one table ordered by position.
std::vector<int> nameTableRows(NativeTable table);
// Bytes of the argument block a call passes (4-byte slots, 8 for 64-bit kinds).
uint32_t argBytes(const NativeSignature& s);
uint32_t argSlotSize(ArgKind k);

} // namespace plc::isa
