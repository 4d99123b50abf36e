// The vocabulary of the standard operators compiled inline: the family of
// a name, the pins of an operator box and the type an operation works in
// on each compile target.
#include <iec/CIECPOU.h>
#include <iec/COperatorManager.h>

#include <iec/IECDataTypeInfo.h>

#include "IecSupport.h"

#include <corefunc/CoreFunc.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseType.h>
#include <projdata/CStation.h>
#include <sharedinfo/CCFGInfo.h>
#include <sharedinfo/CGlobalFunc.h>

#include <initializer_list>

namespace {

// Only the asked name is trimmed and upper-cased; the list entries are compared as written, so
// they must be in upper case. For example " add " matches "ADD", while an entry written "add"
// could not match anything.
bool oneOf(const QString& name, std::initializer_list<const char*> names)
{
    const QString upper = name.trimmed().toUpper();
    for (const char* n : names)
        if (upper == QLatin1String(n))
            return true;
    return false;
}

bool lrealSupported()
{
    return CCFGInfo::GetSupportLReal();
}

bool is64(int t)
{
    return t == DT_LINT || t == DT_ULINT || t == DT_LWORD;
}

bool is32(int t)
{
    return t == DT_DINT || t == DT_DWORD || t == DT_UDINT;
}

}  // namespace

bool CIECPOU::IsArithmeticOperators(const QString& name)
{
    return oneOf(name, {"ADD", "SUB", "DIV", "MUL", "MOD"});
}

bool CIECPOU::IsLogicOperators(const QString& name)
{
    return oneOf(name, {"AND", "OR", "XOR", "NOT"});
}

bool CIECPOU::IsBitShiftOperators(const QString& name)
{
    return oneOf(name, {"SHL", "SHR", "ROR", "ROL"});
}

bool CIECPOU::IsComparisionOperators(const QString& name)
{
    return oneOf(name, {"GT", "LT", "LE", "GE", "EQ", "NE"});
}

bool CIECPOU::IsSelectionOperators(const QString& name)
{
    return oneOf(name, {"SEL", "MAX", "MIN", "LIMIT", "MUX"});
}

bool CIECPOU::IsBasicMathOperators(const QString& name)
{
    return oneOf(name, {"ABS", "SQRT", "LN", "LOG", "EXP", "SIN", "COS", "TAN", "ASIN", "ACOS", "ATAN", "EXPT"});
}

bool CIECPOU::IsTypeConversionOperator(const QString& name)
{
    const QByteArray bytes = vp::iec::local8(name);
    return CoreFunc::IsConvertFunKeyWord(bytes.constData(), name.size());
}

// Asks the project's user types first and answers with the kind of the type found. Function block
// POUs are looked up only when blockPous is set, and that step also runs without a station. -1
// means that the name is no type of the kinds asked for.
int CIECPOU::GetUserTypeKind(const QString& name, bool blockPous)
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (CBaseType* type = station ? station->UserTypes().LookupUserType(name) : nullptr)
        return type->GetKind();
    if (!blockPous)
        return -1;
    bool fromLibrary = false;
    const CPOU* pou = CGlobalFunc::GetPOU(name.trimmed(), fromLibrary);
    return pou && pou->GetPOUType() == vp::PouType::FunctionBlock ? DT_FB : -1;
}

// Types that are already 32 or 64 bits wide, the reals and whatever is no integer come back
// unchanged. Only the narrower integers depend on the compile target: DT_INT becomes DT_DINT on
// target 0 but stays DT_INT on target 2.
int CIECPOU::GetIECDataTypePromoted(int type)
{
    if (is32(type) || is64(type) || type == DT_REAL || type == DT_LREAL || !CIECDataTypeInfo::IsAnyInt(type))
        return type;
    switch (CAppGlobalFunc::GetCompileTarget()) {
    case 0:
    case 1: return DT_DINT;
    // This target works in 16 bits. The three 16-bit types keep their own type, signed or not, and
    // any narrower integer is widened to DT_INT.
    case 2: return type == DT_INT || type == DT_WORD || type == DT_UINT ? type : int(DT_INT);
    case 4:
    case 5: return lrealSupported() ? int(DT_DINT) : -1;
    default: return lrealSupported() ? type : -1;
    }
}

// The result of a negation has to be able to hold a negative value, so the unsigned and bit-string
// types change to the signed type of their width: DT_UDINT and DT_DWORD give DT_DINT, DT_LWORD
// gives DT_LINT. Unlike GetIECDataTypePromoted, a type that is neither real nor integer gives -1.
int CIECPOU::GetNEGIECDataTypePromoted(int type)
{
    if (type == DT_LREAL || type == DT_REAL)
        return type;
    if (is32(type))
        return DT_DINT;
    if (is64(type))
        return DT_LINT;
    if (!CIECDataTypeInfo::IsAnyInt(type))
        return -1;
    switch (CAppGlobalFunc::GetCompileTarget()) {
    case 0:
    case 1: return DT_DINT;
    case 2: return DT_INT;
    case 4:
    case 5: return lrealSupported() ? int(DT_DINT) : -1;
    default: return -1;
    }
}

// The wider operand sets the width, but the left operand alone decides between signed and
// unsigned. With a DT_DINT on the left and a DT_LINT on the right the 64-bit test applies, and the
// left side then picks DT_LINT or DT_LWORD. -1 means that an operand is no integer or the target
// has no type for it.
int CIECPOU::GetMODIECDataTypePromoted(int left, int right)
{
    if (!CIECDataTypeInfo::IsAnyInt(left) || !CIECDataTypeInfo::IsAnyInt(right))
        return -1;
    const bool unsignedLeft = CIECDataTypeInfo::IsPositiveInt(left);
    if (is64(left) || is64(right))
        return unsignedLeft ? DT_LWORD : DT_LINT;
    if (is32(left) || is32(right))
        return unsignedLeft ? DT_UDINT : DT_DINT;
    switch (CAppGlobalFunc::GetCompileTarget()) {
    case 0:
    case 1:
    case 4:
    case 5: return unsignedLeft ? DT_UDINT : DT_DINT;
    case 2: return unsignedLeft ? DT_UINT : DT_INT;
    default: return -1;
    }
}

// The widest real type of the target. Targets 4 and 5 have one only while the LREAL option is on;
// otherwise callers get -1 and must be ready for it.
int CIECPOU::GetTopRealType()
{
    switch (CAppGlobalFunc::GetCompileTarget()) {
    case 0:
    case 1: return DT_LREAL;
    case 2: return DT_REAL;
    case 4:
    case 5: return lrealSupported() ? int(DT_LREAL) : -1;
    default: return -1;
    }
}

// Moves an unsigned comparison into a type that also holds negative values. Target 2 takes UInt16
// to Int32, the others take UInt32 to the top real type; any other widest type is compared as it
// is.
int CIECPOU::GetCompareXcgType(int widest)
{
    const bool target2 = CAppGlobalFunc::GetCompileTarget() == vp::CompileTarget::PPCNoLReal;
    if (widest == vp::xcg::vt::UInt32 && !target2)
        return vp::iec::valueTypeOf(GetTopRealType());
    if (widest == vp::xcg::vt::UInt16 && target2)
        return vp::xcg::vt::Int32;
    return widest;
}

int CIECPOU::GetBasicMathReturnType()
{
    return GetTopRealType();
}

// ---------------------------------------------------------------------------

bool COperatorManager::IsTypeConversionOperator(const QString& name)
{
    return CIECPOU::IsTypeConversionOperator(name);
}

bool COperatorManager::CanOperatorAddInput(const QString& name)
{
    return !name.isEmpty() && oneOf(name, {"AND", "ADD", "MUL", "OR", "MUX"});
}

// The counts are reset first, so an unknown name leaves both at 0 and returns false. The name
// lists are optional and are appended to, not cleared, so a caller that reuses a list has to empty
// it. For example "MUX" gives three inputs, K, IN0 and IN1, and one output, OUT.
bool COperatorManager::GetOperatorInOutPinInfo(const QString& name, int& inputs, int& outputs, QStringList* inputNames,
                                               QStringList* outputNames)
{
    inputs = 0;
    outputs = 0;
    const QString upper = name.trimmed().toUpper();
    struct Entry {
        std::initializer_list<const char*> names;
        std::initializer_list<const char*> pins;
    };
    // The lists only refer to their strings. The table is static, so the entry that pins points to
    // stays valid after the search loop.
    static const Entry catalogue[] = {
        {{"ADD", "MUL", "SUB", "DIV", "MOD"}, {"IN0", "IN1"}},
        {{"MOVE", "SIZEOF"}, {"IN"}},
        {{"AND", "OR", "XOR"}, {"IN0", "IN1"}},
        {{"NOT"}, {"IN"}},
        {{"SHL", "SHR", "ROL", "ROR"}, {"IN", "N"}},
        {{"SEL"}, {"G", "IN0", "IN1"}},
        {{"MAX", "MIN"}, {"IN0", "IN1"}},
        {{"LIMIT"}, {"MIN", "IN", "MAX"}},
        {{"MUX"}, {"K", "IN0", "IN1"}},
        {{"GT", "LT", "LE", "GE", "EQ", "NE"}, {"IN0", "IN1"}},
        {{"ABS", "SQRT", "LN", "LOG", "EXP", "SIN", "COS", "TAN", "ASIN", "ACOS", "ATAN"}, {"IN"}},
        {{"EXPT"}, {"IN0", "IN1"}},
    };
    const std::initializer_list<const char*>* pins = nullptr;
    for (const Entry& entry : catalogue) {
        if (oneOf(upper, entry.names)) {
            pins = &entry.pins;
            break;
        }
    }
    static const std::initializer_list<const char*> single = {"IN"};
    // Reached only when the catalogue has no entry. Conversions are recognised by a test instead
    // of being listed, and share the single IN pin with ADR and VAL.
    if (!pins && (IsTypeConversionOperator(upper) || oneOf(upper, {"ADR", "VAL"})))
        pins = &single;
    if (!pins)
        return false;
    inputs = int(pins->size());
    outputs = 1;
    if (inputNames)
        for (const char* pin : *pins)
            inputNames->append(QLatin1String(pin));
    if (outputNames)
        outputNames->append(QStringLiteral("OUT"));
    return true;
}
