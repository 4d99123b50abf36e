#pragma once
// The one authority on IEC elementary data types of this library: names,
// families, promotion priorities, byte sizes, code-generator value types and
// assignment compatibility. Every operation is static.
//
// Type ids are the model's ids (vp::TypeId, CBaseDB::GetTypeID); -1 is "no
// type" and every operation treats it so.

#include <QObject>
#include <QString>
#include <QVector>

// IEC type ids, shared with the project model.
enum emDataType : int {
    DT_BOOL = 0,
    DT_INT = 1,
    DT_BYTE = 2,
    DT_WORD = 3,
    DT_DINT = 4,
    DT_DWORD = 5,
    DT_REAL = 6,
    DT_TIME = 7,
    DT_STRING = 8,
    DT_ARRAY = 9,
    DT_ENUM = 10,
    DT_STRUCT = 11,
    DT_BIT = 12,
    DT_POINTER = 13,
    DT_SINT = 14,
    DT_USINT = 15,
    DT_UINT = 16,
    DT_UDINT = 17,
    DT_DATE = 18,
    DT_TOD = 19,
    DT_DT = 20,
    DT_LREAL = 22,
    DT_REF = 23,
    DT_FB = 24,
    DT_ZO = 25,  // the integer literals 0 and 1
    DT_LINT = 27,
    DT_ULINT = 28,
    DT_LWORD = 29,
    DT_NONE = 37,  // no type (initial type of expressions)
    DT_INVALID = -1,
};

// May a value of one type be stored in a variable of another.
enum emTypeMatch : int {
    TM_NotAssignable = 0,
    TM_Assignable = 1,
    TM_PrecisionLoss = 2,  // assignable; the callers warn
};

class CIECDataTypeInfo : public QObject {
    Q_OBJECT
public:
    CIECDataTypeInfo() = default;

    // The type's name ("" for ids without one; the enumeration id gives
    // "INT", BIT gives "BOOL").
    static QString GetIECType(int typeId);
    // The id of a type name, letter case ignored; -1 for any other text
    // ("STRING(10)" and "ENUM" included).
    static int GetIECType(const QString& typeName);

    static bool IsAnyInt(int typeId);
    static bool IsAnyReal(int typeId);  // any number: integers, bit strings and reals
    static bool IsAnyBool(int typeId);
    static bool CanBeSetNot(int typeId);
    static bool IsAnyBitString(int typeId);
    static bool IsAnyTime(int typeId);
    static bool IsSimpleType(int typeId);
    static bool IsBitShiftType(int typeId);
    static bool IsPositiveInt(int typeId);
    static bool IsAny32BitInt(int typeId);

    // The same on the id of a type name; IsAnyInt also takes "ENUM".
    static bool IsAnyInt(const QString& typeName);
    static bool IsAnyReal(const QString& typeName);
    static bool IsAnyBool(const QString& typeName);
    static bool CanBeSetNot(const QString& typeName);
    static bool IsAnyBitString(const QString& typeName);
    static bool IsAnyTime(const QString& typeName);
    static bool IsSimpleType(const QString& typeName);
    static bool IsBitShiftType(const QString& typeName);
    static bool IsAny32BitInt(const QString& typeName);

    // Promotion priority: the higher wins; -1 for ids without one, 0 for
    // no type.
    static int GetDataTypePriority(int typeId);
    static int GetDataTypePriority(const QString& typeName);

    // How WidestOperand settles a tie: the earlier operand keeps its place
    // (Earlier); or so, except that operands without a priority (-1) take
    // the place from one another, the later winning, while no operand with
    // a priority has been met (LaterUntyped).
    enum class OperandTie { Earlier, LaterUntyped };
    // The operand of an operator whose type wins by promotion priority: its
    // index in typeIds, or -1 when none wins (no operand, or under Earlier
    // none with a priority). priority, when given, gets the winner's (-1
    // without a winner).
    static int WidestOperand(const QVector<int>& typeIds, OperandTie tie, int* priority = nullptr);

    // The code generator's value type of an IEC type (vp::xcg::vt); -1 none.
    static int GetXcgTypeByIECType(int typeId);
    // The byte size; false (size untouched) for ids without a fixed size.
    static bool GetMemorySizeOfIECType(unsigned int& size, int typeId);

    static emTypeMatch CanFormerBeAssignedToLatter(int sourceId, int targetId);
    static emTypeMatch CanFormerBeAssignedToLatter(const QString& sourceName, const QString& targetName);

    // The value type in which an operation on two operands of these value
    // types is computed; -1 for statements, addresses and blocks.
    static int GetMaxPriorityXcgTypeBetweenTwoXcgTypes(int a, int b);
    // May an input pin of the named arithmetic box ("ADD", "SUB", "MUL",
    // "DIV", "MOD", "MOVE") have that type.
    static bool CheckArithmeticInpinType(int typeId, const QString& operatorName);
    // IEC type of ABS on an argument of that type; -1 when none.
    static int GetABSTempVarType(int typeId);
    // IEC type of a temporary that widens a value of that type; -1 when none.
    static int GetTempVarTypeForDispatchingOffset(int typeId);
    static int GetTempVarTypeForDispatchingOffset(const QString& typeName);
    // May a value of that type select the input of a selection operator.
    static bool CanBeSelectOperatorIndex(const QString& typeName);
};
