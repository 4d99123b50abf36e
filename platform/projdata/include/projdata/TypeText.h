#pragma once
// The type texts of declarations: elementary names, STRING(n), ARRAY[l..h,
// ...] OF T, POINTER TO T, subranges INT(l..h) and names of user types.

#include <QPair>
#include <QString>
#include <QVector>

#include <memory>

namespace vp {

// Results of MakeVars and of type-text parsing.
namespace MakeVarError {
constexpr int Ok = 0;
constexpr int Syntax = 1;         // not a type text
constexpr int UnknownType = 2;    // a name that is no type of the project or its libraries
constexpr int BadBounds = 3;      // lower bound above upper bound, or too many elements
constexpr int BadLength = 4;      // STRING length outside 1..kMaxStringLength
constexpr int Recursive = 5;      // a type that contains itself
constexpr int NotStorable = 6;    // REF, ZO: no variable may have it
constexpr int BadName = 7;        // an empty variable name
}  // namespace MakeVarError

constexpr int kDefaultStringLength = 80;
constexpr int kMaxStringLength = 65534;
constexpr qint64 kMaxArrayElements = qint64(1) << 24;
constexpr int kMaxTypeNesting = 32;

struct TypeSpec {
    enum Form { Invalid, Elementary, String, Array, Pointer, Named, Subrange };

    Form form = Invalid;
    int elementaryId = -1;                 // Elementary, Subrange (base)
    int stringLength = kDefaultStringLength;
    bool stringHasLength = false;
    QVector<QPair<int, int>> bounds;       // Array: lower, upper per dimension
    std::shared_ptr<TypeSpec> inner;       // Array element, Pointer target
    QString name;                          // Named: the type name as written; Elementary: upper case
    qint64 lower = 0;                      // Subrange
    qint64 upper = 0;

    // The canonical text: "ARRAY[1..10,0..2] OF REAL", "POINTER TO INT",
    // "STRING(10)", "STRING", "INT(0..100)", elementary names upper-cased.
    QString text() const;
    // The innermost named type (for arrays and pointers), or empty.
    QString rootName() const;
    qint64 elementCount() const;
};

// Parses a type text. Returns MakeVarError::Ok and fills spec, or the error.
int parseTypeText(const QString& text, TypeSpec& spec);

}  // namespace vp
