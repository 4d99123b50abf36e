/*
 * Answers questions about a data type from its numeric id: which families it belongs to, how it
 * ranks against others, which xcg value type it becomes and whether it may be assigned to another
 * type. The overloads taking a name turn it into an id first and then ask the id version, with a
 * few answers given before the lookup, such as for ENUM and for equal names. The knowledge sits in
 * separate lists and switches, so a new type id has to be entered in each one that should know it.
 * Where an id or rank is returned, -1 means that there is no answer.
 */
#include <iec/IECDataTypeInfo.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CDataTypeInfo.h>
#include <xcg/XcgApi.h>

#include <initializer_list>

namespace {

bool oneOf(int id, std::initializer_list<int> ids)
{
    for (int i : ids)
        if (i == id)
            return true;
    return false;
}

// Shared by IsAnyInt and by the 64-bit targets of the assignment check, so an id added here
// changes both. ENUM and ZO count as integers; BOOL, BIT and the time types do not.
constexpr std::initializer_list<int> kAnyInt = {DT_INT,   DT_BYTE,  DT_WORD, DT_DINT, DT_DWORD,
                                                DT_ENUM,  DT_SINT,  DT_USINT, DT_UINT, DT_UDINT,
                                                DT_ZO,    DT_LINT,  DT_ULINT, DT_LWORD};

}  // namespace

QString CIECDataTypeInfo::GetIECType(int typeId)
{
    // One table of names and sizes for the whole system.
    return CDataTypeInfo::GetIECType(typeId);
}

int CIECDataTypeInfo::GetIECType(const QString& typeName)
{
    return vp::TypeTable::idOfName(typeName);
}

bool CIECDataTypeInfo::IsAnyInt(int typeId)
{
    return oneOf(typeId, kAnyInt);
}

// Means any number, not just floating point: DT_INT gives true as well. Code that needs REAL or
// LREAL alone has to compare the ids itself.
bool CIECDataTypeInfo::IsAnyReal(int typeId)
{
    return IsAnyInt(typeId) || typeId == DT_REAL || typeId == DT_LREAL;
}

bool CIECDataTypeInfo::IsAnyBool(int typeId)
{
    // DT_ZO stands here and in kAnyInt, so it passes both as a Bool and as an integer.
    return oneOf(typeId, {DT_BOOL, DT_BIT, DT_ZO});
}

bool CIECDataTypeInfo::CanBeSetNot(int typeId)
{
    return IsAnyBool(typeId);
}

bool CIECDataTypeInfo::IsAnyBitString(int typeId)
{
    return oneOf(typeId, {DT_BOOL, DT_BYTE, DT_WORD, DT_DWORD, DT_BIT, DT_ZO, DT_LWORD});
}

bool CIECDataTypeInfo::IsAnyTime(int typeId)
{
    return oneOf(typeId, {DT_TIME, DT_DATE, DT_TOD, DT_DT});
}

bool CIECDataTypeInfo::IsSimpleType(int typeId)
{
    // STRING, ARRAY, STRUCT and FB, the types that map to vt::Block, are left out and give false.
    return oneOf(typeId, {DT_BOOL, DT_INT, DT_BYTE, DT_WORD, DT_DINT, DT_DWORD, DT_REAL, DT_TIME,
                          DT_ENUM, DT_BIT, DT_POINTER, DT_SINT, DT_USINT, DT_UINT, DT_UDINT, DT_DATE,
                          DT_TOD, DT_DT, DT_LREAL, DT_ZO, DT_LINT, DT_ULINT, DT_LWORD});
}

bool CIECDataTypeInfo::IsBitShiftType(int typeId)
{
    // The bit strings without BOOL and BIT, which have no further bits to shift into.
    return oneOf(typeId, {DT_BYTE, DT_WORD, DT_DWORD, DT_ZO, DT_LWORD});
}

bool CIECDataTypeInfo::IsPositiveInt(int typeId)
{
    return oneOf(typeId, {DT_BYTE, DT_WORD, DT_DWORD, DT_USINT, DT_UINT, DT_UDINT, DT_ULINT, DT_LWORD});
}

bool CIECDataTypeInfo::IsAny32BitInt(int typeId)
{
    return typeId == DT_DINT || typeId == DT_DWORD;
}

bool CIECDataTypeInfo::IsAnyInt(const QString& typeName)
{
    // The name ENUM is answered here, in any letter case, without asking the type table.
    if (typeName.compare(QLatin1String("ENUM"), Qt::CaseInsensitive) == 0)
        return true;
    return IsAnyInt(GetIECType(typeName));
}

bool CIECDataTypeInfo::IsAnyReal(const QString& typeName)
{
    return IsAnyReal(GetIECType(typeName));
}

bool CIECDataTypeInfo::IsAnyBool(const QString& typeName)
{
    return IsAnyBool(GetIECType(typeName));
}

bool CIECDataTypeInfo::CanBeSetNot(const QString& typeName)
{
    return CanBeSetNot(GetIECType(typeName));
}

bool CIECDataTypeInfo::IsAnyBitString(const QString& typeName)
{
    return IsAnyBitString(GetIECType(typeName));
}

bool CIECDataTypeInfo::IsAnyTime(const QString& typeName)
{
    return IsAnyTime(GetIECType(typeName));
}

bool CIECDataTypeInfo::IsSimpleType(const QString& typeName)
{
    return IsSimpleType(GetIECType(typeName));
}

bool CIECDataTypeInfo::IsBitShiftType(const QString& typeName)
{
    return IsBitShiftType(GetIECType(typeName));
}

bool CIECDataTypeInfo::IsAny32BitInt(const QString& typeName)
{
    return IsAny32BitInt(GetIECType(typeName));
}

// A higher number wins when operands are compared. Types of equal rank, such as INT and ENUM at 7,
// do not displace each other. REAL at 18 stands above ULINT at 17, so a mix of the two goes to
// REAL despite its smaller size. DT_NONE ranks 0, still above the -1 of an unlisted id.
int CIECDataTypeInfo::GetDataTypePriority(int typeId)
{
    switch (typeId) {
    case DT_ZO: return 1;
    case DT_BOOL:
    case DT_BIT: return 2;
    case DT_SINT: return 4;
    case DT_BYTE: return 5;
    case DT_USINT: return 6;
    case DT_INT:
    case DT_ENUM: return 7;
    case DT_WORD: return 8;
    case DT_UINT: return 9;
    case DT_DINT: return 11;
    case DT_DWORD: return 12;
    case DT_UDINT:
    case DT_TIME:
    case DT_DATE:
    case DT_TOD:
    case DT_DT: return 13;
    case DT_POINTER: return 14;
    case DT_LINT: return 15;
    case DT_LWORD: return 16;
    case DT_ULINT: return 17;
    case DT_REAL: return 18;
    case DT_LREAL: return 19;
    case DT_NONE: return 0;
    default: return -1;
    }
}

int CIECDataTypeInfo::GetDataTypePriority(const QString& typeName)
{
    return GetDataTypePriority(GetIECType(typeName));
}

// Returns the index of the operand, not its type, and -1 if none qualifies. For INT, DINT, DINT
// the ranks are 7, 11, 11 and the result is 1, as an equal rank does not replace the earlier one.
int CIECDataTypeInfo::WidestOperand(const QVector<int>& typeIds, OperandTie tie, int* priority)
{
    int best = -1;
    int at = -1;
    for (int i = 0; i < typeIds.size(); ++i) {
        const int p = GetDataTypePriority(typeIds.at(i));
        // Unlisted types rank -1 and normally never win. With LaterUntyped the last of them is
        // taken as long as no ranked operand has come: two unlisted ones give index 1 with
        // priority -1, but an INT before or after them wins with 7.
        if (p > best || (tie == OperandTie::LaterUntyped && p == -1 && best == -1)) {
            best = p;
            at = i;
        }
    }
    if (priority)
        *priority = at < 0 ? -1 : best;
    return at;
}

// Several ids share one value type, for example TIME, DATE and UDINT all become UInt32, so the id
// cannot be recovered from the result. Ids not listed give vt::Invalid, not -1.
int CIECDataTypeInfo::GetXcgTypeByIECType(int typeId)
{
    namespace vt = vp::xcg::vt;
    switch (typeId) {
    case DT_SINT: return vt::Int8;
    case DT_INT:
    case DT_ENUM: return vt::Int16;
    case DT_DINT: return vt::Int32;
    case DT_BYTE:
    case DT_USINT: return vt::UInt8;
    case DT_WORD:
    case DT_UINT: return vt::UInt16;
    case DT_DWORD:
    case DT_TIME:
    case DT_UDINT:
    case DT_DATE:
    case DT_TOD:
    case DT_DT: return vt::UInt32;
    case DT_POINTER: return vt::Address;
    case DT_BOOL:
    case DT_ZO: return vt::Bool;
    case DT_BIT: return vt::Bit;
    case DT_REAL: return vt::Real32;
    case DT_LREAL: return vt::Real64;
    case DT_LINT: return vt::Int64;
    case DT_ULINT:
    case DT_LWORD: return vt::UInt64;
    case DT_STRING:
    case DT_ARRAY:
    case DT_STRUCT:
    case DT_FB: return vt::Block;
    default: return vt::Invalid;
    }
}

bool CIECDataTypeInfo::GetMemorySizeOfIECType(unsigned int& size, int typeId)
{
    int bytes = 0;
    // On failure size keeps its former value, so the caller has to look at the result first.
    if (!CDataTypeInfo::GetMemorySizeOfIECType(bytes, typeId))
        return false;
    size = unsigned(bytes);
    return true;
}

emTypeMatch CIECDataTypeInfo::CanFormerBeAssignedToLatter(int sourceId, int targetId)
{
    if (sourceId == -1 || targetId == -1)
        return TM_NotAssignable;
    // Equal ids are settled here, which is why most lists below need not name their own target. It
    // also makes types without a case of their own, such as TIME, assignable to themselves and to
    // nothing else.
    if (sourceId == targetId)
        return TM_Assignable;
    // The ok list is searched before the loss list. A target given without a loss list can only
    // answer assignable or not assignable.
    auto verdict = [&](std::initializer_list<int> ok, std::initializer_list<int> loss = {}) {
        if (oneOf(sourceId, ok))
            return TM_Assignable;
        if (oneOf(sourceId, loss))
            return TM_PrecisionLoss;
        return TM_NotAssignable;
    };
    switch (targetId) {
    case DT_BOOL: return verdict({DT_BIT, DT_ZO});
    case DT_BIT: return verdict({DT_BOOL, DT_ZO});
    case DT_BYTE: return verdict({DT_SINT, DT_USINT, DT_ZO});
    case DT_SINT: return verdict({DT_BYTE, DT_USINT, DT_ZO});
    case DT_USINT: return verdict({DT_BYTE, DT_SINT, DT_ZO});
    // Only the width counts, not the sign: WORD to INT is assignable, DINT to INT is not.
    case DT_INT:
    case DT_WORD:
    case DT_UINT:
    case DT_ENUM: return verdict({DT_INT, DT_BYTE, DT_WORD, DT_ENUM, DT_SINT, DT_USINT, DT_UINT, DT_ZO});
    case DT_DINT:
    case DT_DWORD:
    case DT_UDINT:
        return verdict({DT_INT, DT_BYTE, DT_WORD, DT_DINT, DT_DWORD, DT_ENUM, DT_SINT, DT_USINT, DT_UINT,
                        DT_UDINT, DT_ZO});
    case DT_LINT:
    case DT_ULINT:
    case DT_LWORD: return verdict(kAnyInt);
    // A REAL has a 24-bit mantissa, so 16-bit integers fit exactly while a DINT of 16777217
    // becomes 16777216; hence the loss list.
    case DT_REAL:
        return verdict({DT_INT, DT_BYTE, DT_WORD, DT_ENUM, DT_SINT, DT_USINT, DT_UINT, DT_ZO},
                       {DT_DINT, DT_DWORD, DT_UDINT, DT_LREAL, DT_LINT, DT_ULINT, DT_LWORD});
    // The 53 bits of an LREAL hold every 32-bit integer, so only the 64-bit types lose precision
    // here.
    case DT_LREAL:
        return verdict({DT_INT, DT_BYTE, DT_WORD, DT_DINT, DT_DWORD, DT_REAL, DT_ENUM, DT_SINT, DT_USINT,
                        DT_UINT, DT_UDINT, DT_ZO},
                       {DT_LINT, DT_ULINT, DT_LWORD});
    default: return TM_NotAssignable;
    }
}

emTypeMatch CIECDataTypeInfo::CanFormerBeAssignedToLatter(const QString& sourceName, const QString& targetName)
{
    if (sourceName.isEmpty() || targetName.isEmpty())
        return TM_NotAssignable;
    // Equal names are accepted before the lookup, so a type name unknown to the table can still be
    // assigned to itself. The bare word ARRAY is refused, as it tells nothing of bounds or element
    // type.
    if (sourceName == targetName)
        return sourceName.compare(QLatin1String("ARRAY"), Qt::CaseInsensitive) == 0 ? TM_NotAssignable
                                                                                    : TM_Assignable;
    const int source = GetIECType(sourceName);
    const int target = GetIECType(targetName);
    if (source == -1 || target == -1)
        return TM_NotAssignable;
    return CanFormerBeAssignedToLatter(source, target);
}

// Finds the common value type for two operands; the order of the tests is the ranking. UInt32 with
// Int32 gives UInt32, Int64 with UInt64 gives UInt64, and Real32 with Int64 gives Real32.
int CIECDataTypeInfo::GetMaxPriorityXcgTypeBetweenTwoXcgTypes(int a, int b)
{
    namespace vt = vp::xcg::vt;
    auto noValue = [](int v) { return v == vt::None || v == vt::Address || v == vt::Block; };
    // Addresses, blocks and nodes without a value have no common type, not even with themselves,
    // so this comes before the test for equality.
    if (noValue(a) || noValue(b))
        return -1;
    if (a == b)
        return a;
    if (a == vt::Real64 || b == vt::Real64)
        return vt::Real64;
    if (a == vt::Real32 || b == vt::Real32)
        return vt::Real32;
    if ((a == vt::Bit && b == vt::Bool) || (a == vt::Bool && b == vt::Bit))
        return vt::Bool;
    if (a == vt::UInt64 || b == vt::UInt64)
        return vt::UInt64;
    if (a == vt::Int64 || b == vt::Int64)
        return vt::Int64;
    if (a == vt::UInt32 || b == vt::UInt32)
        return vt::UInt32;
    if (a == vt::Int32 || b == vt::Int32)
        return vt::Int32;
    // Only unequal pairs of small types get here; Int8 with Int8 has already returned Int8. Int8
    // with UInt8 becomes Int32, but Int16 on the PPCNoLReal target, where UInt16 results if either
    // side has it.
    if (CAppGlobalFunc::GetCompileTarget() != vp::CompileTarget::PPCNoLReal)
        return vt::Int32;
    return (a == vt::UInt16 || b == vt::UInt16) ? vt::UInt16 : vt::Int16;
}

// The operator name may come in any letter case, and unknown names give false. TIME may be added
// and subtracted but not multiplied or divided, and MOD takes integers only.
bool CIECDataTypeInfo::CheckArithmeticInpinType(int typeId, const QString& operatorName)
{
    const QString op = operatorName.toUpper();
    if (op == QLatin1String("ADD") || op == QLatin1String("SUB"))
        return IsAnyReal(typeId) || typeId == DT_TIME;
    if (op == QLatin1String("MUL") || op == QLatin1String("DIV"))
        return IsAnyReal(typeId);
    if (op == QLatin1String("MOD"))
        return IsAnyInt(typeId);
    if (op == QLatin1String("MOVE"))
        return IsAnyInt(typeId) || IsAnyReal(typeId) || IsAnyTime(typeId) || IsAnyBool(typeId);
    return false;
}

// Picks the unsigned type of the same width, since the magnitude of the lowest value does not fit
// the signed one: 32768 for an INT of -32768 needs UINT. REAL and LREAL keep their type.
int CIECDataTypeInfo::GetABSTempVarType(int typeId)
{
    switch (typeId) {
    case DT_INT:
    case DT_WORD:
    case DT_ENUM:
    case DT_UINT: return DT_UINT;
    case DT_BYTE:
    case DT_SINT:
    case DT_USINT:
    case DT_ZO: return DT_USINT;
    case DT_DINT:
    case DT_DWORD:
    case DT_UDINT: return DT_UDINT;
    case DT_REAL: return DT_REAL;
    case DT_LREAL: return DT_LREAL;
    case DT_LINT:
    case DT_ULINT:
    case DT_LWORD: return DT_ULINT;
    default: return -1;
    }
}

// Integers below 32 bits move one width up, BYTE to UINT and INT to UDINT, while 32-bit and 64-bit
// ones keep their width and become unsigned. ENUM, ZO and types not listed give -1.
int CIECDataTypeInfo::GetTempVarTypeForDispatchingOffset(int typeId)
{
    switch (typeId) {
    case DT_BOOL:
    case DT_BIT: return DT_BOOL;
    case DT_BYTE:
    case DT_SINT:
    case DT_USINT: return DT_UINT;
    case DT_INT:
    case DT_WORD:
    case DT_DINT:
    case DT_DWORD:
    case DT_UINT:
    case DT_UDINT: return DT_UDINT;
    case DT_REAL:
    case DT_TIME:
    case DT_DATE:
    case DT_TOD:
    case DT_DT:
    case DT_LREAL: return typeId;
    case DT_LINT:
    case DT_ULINT:
    case DT_LWORD: return DT_ULINT;
    default: return -1;
    }
}

int CIECDataTypeInfo::GetTempVarTypeForDispatchingOffset(const QString& typeName)
{
    if (typeName.isEmpty())
        return -1;
    return GetTempVarTypeForDispatchingOffset(GetIECType(typeName));
}

bool CIECDataTypeInfo::CanBeSelectOperatorIndex(const QString& typeName)
{
    if (typeName.isEmpty())
        return false;
    // The integers of kAnyInt without ENUM and ZO.
    return oneOf(GetIECType(typeName), {DT_INT, DT_BYTE, DT_WORD, DT_DINT, DT_DWORD, DT_SINT, DT_USINT, DT_UINT,
                                        DT_UDINT, DT_LINT, DT_ULINT, DT_LWORD});
}
