#pragma once
// What the ST analyser knows of one grammar symbol: the type of an operand or
// of a partial expression, its array shape, its text and line, and its flags.
// Every symbol on the analyser's symbol stack has one item at the same height
// of the semantic stack; the call, CASE and subscript side stacks hold items
// too. A plain value record, copied whenever it is pushed, popped or passed.

#include <projdata/VpCodes.h>

#include <QString>

class CElementTextInfo;

// Base type codes, the values of tagSemanticItem::typeCode. 2001 and 2015 are
// not assigned; a BIT member of a structure carries its IEC type id 12.
enum emBaseType : unsigned int {
    BT_BOOL = vp::BaseTypeCode::Bool,
    BT_BYTE = vp::BaseTypeCode::Byte,
    BT_WORD = vp::BaseTypeCode::Word,
    BT_DWORD = vp::BaseTypeCode::DWord,
    BT_SINT = vp::BaseTypeCode::SInt,
    BT_USINT = vp::BaseTypeCode::USInt,
    BT_INT = vp::BaseTypeCode::Int,
    BT_UINT = vp::BaseTypeCode::UInt,
    BT_DINT = vp::BaseTypeCode::DInt,
    BT_UDINT = vp::BaseTypeCode::UDInt,
    BT_LINT = vp::BaseTypeCode::LInt,
    BT_ULINT = vp::BaseTypeCode::ULInt,
    BT_LWORD = vp::BaseTypeCode::LWord,
    BT_REAL = vp::BaseTypeCode::Real,
    BT_LREAL = vp::BaseTypeCode::LReal,
    BT_STRING = vp::BaseTypeCode::String,
    BT_TOD = vp::BaseTypeCode::Tod,
    BT_DT = vp::BaseTypeCode::Dt,
    BT_TIME = vp::BaseTypeCode::Time,
    BT_DATE = vp::BaseTypeCode::Date,
    BT_MULTI = vp::BaseTypeCode::Multi,       // structure or function-block instance
    BT_ENUM = vp::BaseTypeCode::Enum,
    BT_NOTFOUND = vp::BaseTypeCode::NotFound,  // the declared type of a variable does not exist
    BT_BITMEMBER = 12,                         // a BIT member of a structure (its IEC type id)
};

// Categories of operands that the reductions give an item (operandKind);
// smaller values belong to results of operators.
namespace OperandKind {
constexpr int None = -1;
constexpr int SignedLiteral = 9;
constexpr int Variable = 10;
constexpr int Literal = 11;
}  // namespace OperandKind

struct tagSemanticItem {
    tagSemanticItem() = default;
    tagSemanticItem(const tagSemanticItem&) = default;
    tagSemanticItem& operator=(const tagSemanticItem&) = default;
    // Items move between the stacks and the reductions' frame on every step.
    tagSemanticItem(tagSemanticItem&&) noexcept = default;
    tagSemanticItem& operator=(tagSemanticItem&&) noexcept = default;
    ~tagSemanticItem() = default;

    bool operator==(const tagSemanticItem& other) const;
    bool operator!=(const tagSemanticItem& other) const { return !(*this == other); }

    // Base type code (emBaseType); the bottom item of the semantic stack holds -1.
    unsigned int typeCode = 0;
    // STRING: the shown type in upper case ("STRING(80)"); enumerations: the
    // type name in upper case; structures and instances: the type name; a
    // pointer to such a type: the target's name.
    QString typeName;
    // Arrays: the shown array type; a pointer to an array: the target's text.
    QString fullTypeText;
    int dimCount = 0;   // 0 for a scalar
    int dim1Size = 0;   // elements of dimension 1 (arrays of one or two dimensions)
    int dim2Size = 0;   // elements of dimension 2 (arrays of two dimensions)
    int line = 0;       // where messages about the operand are reported
    QString text;       // the operand as written
    int operandKind = OperandKind::None;
    bool isDirectAddress = false;
    bool isEnumVar = false;     // a variable of an enumerated type (not an enumeration constant)
    bool isElement = false;     // an array subscripted down to one element
    bool isConst = false;       // a literal
    bool isWritable = true;
    bool isFBCall = false;      // the instance of a function-block call
    bool isProgramName = false;
    bool isFunctionName = false;
    bool isPointer = false;     // typeCode, typeName and fullTypeText then describe the target
    qint8 pinClass = -1;        // pin class of a function-block pin, -1 otherwise

    // Height of the POU's syntax element stack where the symbol's element
    // lies (the symbol has one element at most, a terminal none), so that a
    // reduction finds each symbol's element and a recovery removes those of
    // the symbols it abandons.
    int syntaxHeight = 0;

    // The recognition record of a literal, queued for its expression node
    // (CIECParse::GetElemTextInfoAndDel). Not owned; null for other operands.
    // The record travels with the item, so the order in which literals are
    // taken from the queue does not matter.
    CElementTextInfo* constInfo = nullptr;
    // The record of the lookup that typed an identifier when it was read
    // (owned by the analyser), so that its variable need not be looked up
    // again; null when it was not looked up then.
    CElementTextInfo* lookupInfo = nullptr;
};
