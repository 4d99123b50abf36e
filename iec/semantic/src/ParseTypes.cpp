// Type names, IEC type ids and the analyser's base type codes, and the type
// text that messages show for a semantic item.
#include <iec/CIECParse.h>

#include <iec/CIECPOU.h>

#include <iec/CIEC2STPOU.h>

#include "ParseMemo.h"
#include "ParseSupport.h"

#include <base/Local8.h>
#include <corefunc/CoreFunc.h>
#include <sharedinfo/CGlobalFunc.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CDataTypeInfo.h>

#include <QObject>

#include <cstring>

namespace {

// One row ties an analyser code to the name that messages show and to its IEC type id. The table
// is searched by code in one direction and by type in the other, so both have to be unique for a
// round trip to hold.
struct BaseType {
    unsigned int code;
    const char* name;  // shown and accepted name; null where the item's typeName stands
    emDataType type;
};

// STRING, MULTI and ENUM carry a null name because their code alone does not say which type is
// meant; GetTypeInString then shows the item's typeName. BT_BITMEMBER has no row, so the functions
// that can meet it test for it themselves.
const BaseType kBaseTypes[] = {
    {BT_BOOL, "BOOL", DT_BOOL},     {BT_BYTE, "BYTE", DT_BYTE},     {BT_WORD, "WORD", DT_WORD},
    {BT_DWORD, "DWORD", DT_DWORD},  {BT_SINT, "SINT", DT_SINT},     {BT_USINT, "USINT", DT_USINT},
    {BT_INT, "INT", DT_INT},        {BT_UINT, "UINT", DT_UINT},     {BT_DINT, "DINT", DT_DINT},
    {BT_UDINT, "UDINT", DT_UDINT},  {BT_LINT, "LINT", DT_LINT},     {BT_ULINT, "ULINT", DT_ULINT},
    {BT_LWORD, "LWORD", DT_LWORD},  {BT_REAL, "REAL", DT_REAL},     {BT_LREAL, "LREAL", DT_LREAL},
    {BT_STRING, nullptr, DT_STRING}, {BT_TOD, "TOD", DT_TOD},       {BT_DT, "DT", DT_DT},
    {BT_TIME, "TIME", DT_TIME},     {BT_DATE, "DATE", DT_DATE},     {BT_MULTI, nullptr, DT_FB},
    {BT_ENUM, nullptr, DT_ENUM},
};

// Names GetBaseType accepts, in the order it compares them.
const char* const kBaseNameOrder[] = {"BOOL", "BYTE", "WORD",  "DWORD", "SINT",  "USINT", "INT",
                                      "UINT", "DINT", "UDINT", "REAL",  "LREAL", "STRING", "TOD",
                                      "DT",   "TIME", "DATE",  "MULTI", "LINT",  "ULINT", "LWORD"};
// Runs parallel to kBaseNameOrder: index 12 is STRING and BT_STRING, index 17 is MULTI and
// BT_MULTI. A new name has to go in at the same position in both arrays.
const unsigned int kBaseCodeOrder[] = {BT_BOOL, BT_BYTE, BT_WORD,   BT_DWORD, BT_SINT,  BT_USINT, BT_INT,
                                       BT_UINT, BT_DINT, BT_UDINT,  BT_REAL,  BT_LREAL, BT_STRING, BT_TOD,
                                       BT_DT,   BT_TIME, BT_DATE,   BT_MULTI, BT_LINT,  BT_ULINT, BT_LWORD};
// Catches an entry added to one array only; two entries in a different order would still compile.
static_assert(sizeof(kBaseNameOrder) / sizeof(*kBaseNameOrder) ==
              sizeof(kBaseCodeOrder) / sizeof(*kBaseCodeOrder));

// The result points into the static table, so callers may keep it but must not free it. Null means
// the code has no row.
const BaseType* baseTypeOf(unsigned int code)
{
    for (const BaseType& b : kBaseTypes)
        if (b.code == code)
            return &b;
    return nullptr;
}

}  // namespace

emDataType CIECParse::GetIECType(const QString& typeName)
{
    // The model's one table of elementary type names.
    const int id = vp::TypeTable::idOfName(typeName);
    // A negative id is the table's answer for an unknown name. The cast relies on the table's ids
    // being numbered like emDataType.
    return id < 0 ? DT_NONE : emDataType(id);
}

// BT_MULTI comes back as DT_FB for structures too, since BaseTypeOfName gives structures and
// function blocks the same code. Use GetIECTypeByTypeName where the two must be told apart.
emDataType CIECParse::GetIECType(unsigned int baseType)
{
    const BaseType* b = baseTypeOf(baseType);
    return b ? b->type : DT_NONE;
}

emDataType CIECParse::GetOperandIECType(unsigned int baseType)
{
    return baseType == BT_BITMEMBER ? DT_BIT : GetIECType(baseType);
}

quint16 CIECParse::GetBaseType(emDataType type)
{
    // The MULTI row is skipped, so DT_FB yields 0, as do DT_STRUCT, DT_ARRAY and DT_POINTER, which
    // have no row.
    for (const BaseType& b : kBaseTypes)
        if (b.type == type && b.code != BT_MULTI)
            return quint16(b.code);
    return 0;
}

quint16 CIECParse::GetBaseType(const QString& typeName)
{
    if (!m_memo)
        return BaseTypeOfName(typeName);
    if (const quint16* kept = m_memo->baseType(typeName))
        return *kept;
    // A result of 0 is stored like any other. BaseTypeOfName calls back into GetBaseType for
    // element and target types, so these get entries of their own.
    const quint16 code = BaseTypeOfName(typeName);
    m_memo->addBaseType(typeName, code);
    return code;
}

// Reduces a type text to one code, losing array, pointer and length details. STRING and MULTI are
// left out of the first pass, so that they go through the string test and the station lookup
// before the last loop compares them.
quint16 CIECParse::BaseTypeOfName(const QString& typeName)
{
    // The elementary names first: they are what most declarations say, and
    // no array, string, pointer or user type can have one of them.
    for (size_t i = 0; i < sizeof(kBaseNameOrder) / sizeof(*kBaseNameOrder); ++i)
        if (kBaseCodeOrder[i] != BT_STRING && kBaseCodeOrder[i] != BT_MULTI &&
            vp::iec::semantic::equalsIgnoringCase(typeName, QLatin1String(kBaseNameOrder[i])))
            return quint16(kBaseCodeOrder[i]);
    // The last loop compares exactly, so the text has to be in upper case by then.
    QString name = typeName.toUpper();
    if (CArrayDB::IsArrayType(name)) {
        // An array has the code of its element; arrays of arrays recurse.
        const CArrayDB array(QString(), name, nullptr);
        // For an array of INT the result is BT_INT; that it is an array has to be recorded
        // elsewhere, as tagSemanticItem does with dimCount.
        return GetBaseType(array.GetMemberType());
    }
    if (CStringDB::IsStringType(name, true)) {
        // The replacement does not depend on the declared text, so strings of different lengths
        // end up with the same code.
        name = CStringDB(QString(), 0, QString()).GetType();
    } else {
        QString target;
        // A pointer takes the code of its target, so POINTER TO INT gives BT_INT, the same as a
        // plain INT.
        if (GetPointerType(name, target))
            return GetBaseType(target);
        // User types are looked up only when there is a station; without one, an enumeration or
        // structure name drops to the last loop.
        if (CAppGlobalFunc::GetStation()) {
            switch (CAppGlobalFunc::GetTypeClass(name)) {
            case vp::TypeClass::Enum: return BT_ENUM;
            case vp::TypeClass::Struct:
            case vp::TypeClass::FunctionBlock: return BT_MULTI;
            default: break;
            }
        }
    }
    for (size_t i = 0; i < sizeof(kBaseNameOrder) / sizeof(*kBaseNameOrder); ++i)
        if (name == QLatin1String(kBaseNameOrder[i]))
            return quint16(kBaseCodeOrder[i]);
    return 0;
}

// Keeps the outer kind of a type where GetBaseType looks through it: an array of INT is DT_ARRAY
// here but BT_INT there.
emDataType CIECParse::GetIECTypeByTypeName(const QString& typeName)
{
    switch (CAppGlobalFunc::GetTypeClass(typeName)) {
    case vp::TypeClass::Elementary: return GetIECType(typeName);
    case vp::TypeClass::Array: return DT_ARRAY;
    case vp::TypeClass::Enum: return DT_ENUM;
    case vp::TypeClass::Struct: return DT_STRUCT;
    case vp::TypeClass::FunctionBlock: return DT_FB;
    case vp::TypeClass::Pointer: return DT_POINTER;
    case vp::TypeClass::String: return DT_STRING;
    // A text the classifier does not know may still spell out an array, string or pointer type, so
    // its form is tested before giving up. The pointer's target is needed only as an output
    // argument.
    case vp::TypeClass::Unknown: {
        if (CArrayDB::IsArrayType(typeName))
            return DT_ARRAY;
        if (CStringDB::IsStringType(typeName, true))
            return DT_STRING;
        QString target;
        if (GetPointerType(typeName, target))
            return DT_POINTER;
        return DT_NONE;
    }
    default: return DT_NONE;
    }
}

emDataType CIECParse::GetIECTypeByName(const QString& operatorName)
{
    QString source;
    QString target;
    // Only the target side counts: for INT_TO_REAL the answer is the type of REAL.
    CIECPOU::GetTypeConversionOperatorType(operatorName, source, target);
    return GetIECType(target);
}

// returnType is written only when the POU is a function; otherwise the caller's string keeps its
// old value, whether the answer is kept or freshly found.
quint8 CIECParse::GetPOUType(const QString& pouName, QString& returnType)
{
    using Kind = vp::iec::semantic::ParseMemo::PouKind;
    if (m_memo) {
        if (const Kind* kept = m_memo->pouKind(pouName)) {
            if (kept->type == vp::PouType::Function)
                returnType = kept->returnType;
            return kept->type;
        }
    }
    Kind kind;
    CPOUInfo info;
    if (!FindPOUInfo(pouName, info)) {
        kind.type = vp::PouType::None;
    } else {
        switch (quint8(info.pouType)) {
        case vp::PouType::Program: kind.type = vp::PouType::Program; break;
        case vp::PouType::FunctionBlock: kind.type = vp::PouType::FunctionBlock; break;
        case vp::PouType::Function:
            kind.type = vp::PouType::Function;
            kind.returnType = info.returnType.toUpper();
            // Cuts the length off, so STRING(20) becomes STRING. The upper-casing before it lets
            // the test find a lower-case spelling too.
            if (kind.returnType.contains(QLatin1String("STRING(")))
                kind.returnType = kind.returnType.left(kind.returnType.indexOf(QLatin1Char('(')));
            returnType = kind.returnType;
            break;
        default: kind.type = vp::PouType::None; break;
        }
    }
    // Names that are no POU are stored as well, with the kind None.
    if (m_memo)
        m_memo->addPouKind(pouName, kind);
    return kind.type;
}

CPOU* CIECParse::FindPOU(const QString& name)
{
    return m_memo ? m_memo->pou(name).pou : CGlobalFunc::GetPOU(name);
}

// With a memo, a failed lookup leaves info untouched.
bool CIECParse::FindPOUInfo(const QString& name, CPOUInfo& info)
{
    if (!m_memo)
        return CIECPOU::GetPOUInfo(name, info);
    const auto& lookup = m_memo->pou(name);
    if (!lookup.pou)
        return false;
    CIECPOU::FillPOUInfo(lookup.pou, lookup.fromLibrary, info);
    return true;
}

bool CIECParse::IsConversionName(const QString& name)
{
    return m_memo ? m_memo->conversion(name) : CoreFunc::IsConvertFunKeyWord(name);
}

bool CIECParse::GetPointerType(const QString& typeText, QString& targetType)
{
    // The tokenizer reads the local 8-bit code page, which keeps any
    // non-Latin name of a target type intact.
    QByteArray bytes = vp::local8::encode(typeText);
    tagLexicalTokenList* tokens = nullptr;
    m_lexer.GetTokenListForVarOrGraph(bytes.data(), tokens);
    CPointerDB pointer{QString(), QString()};
    // The tokens are freed whether or not the check succeeds, so the target type has to come from
    // what pointer holds itself. targetType changes only on success.
    const bool ok = pointer.TypeCheck(tokens);
    m_lexer.FreeTokenListMem(tokens);
    if (ok)
        targetType = pointer.GetPointerType();
    return ok;
}

QString CIECParse::GetTypeInString(const tagSemanticItem& item)
{
    // For arrays and elements the base code says too little, so the full text is shown. An element
    // gets no pointer prefix here, even when isPointer is set.
    if (item.dimCount != 0 || item.isElement) {
        if (item.isPointer && !item.isElement)
            return QStringLiteral("POINTER TO %1").arg(item.fullTypeText);
        return item.fullTypeText;
    }
    const QString prefix = item.isPointer ? QObject::tr("POINTER TO ") : QString();
    QString type;
    // BT_INT gives INT, while a string or an enumeration shows the typeName stored in the item.
    if (const BaseType* b = baseTypeOf(item.typeCode))
        type = b->name ? QLatin1String(b->name) : item.typeName;
    else if (item.typeCode == BT_BITMEMBER)
        type = QStringLiteral("BIT");  // messages never quote an empty type
    return prefix + type;
}

// BOOL and single bit members count as bit types alongside BYTE to LWORD; the integer types do
// not.
bool CIECParse::IsAnyBitType(unsigned int code)
{
    switch (code) {
    case BT_BITMEMBER:
    case BT_BOOL:
    case BT_BYTE:
    case BT_WORD:
    case BT_DWORD:
    case BT_LWORD: return true;
    default: return false;
    }
}

bool CIECParse::IsTimeType(unsigned int code)
{
    // Depends on the numbering of the codes: BT_TOD must stay the lowest and BT_DATE the highest
    // time code, and a code placed between them would count as a time type.
    return code >= BT_TOD && code <= BT_DATE;
}

bool CIECParse::IsSameTimeType(unsigned int a, unsigned int b)
{
    // Testing a alone is enough because b must equal it. TIME with DATE fails, and so does INT
    // with INT.
    return IsTimeType(a) && a == b;
}
