#pragma once
// Values of variables as the controller sends and takes them: little-endian
// bytes of the variable's type, STRING as GBK with a NUL. Texts follow the
// workbench's conventions: BOOL "TRUE"/"FALSE", integers in the chosen
// number base (2#..., decimal, 16#...), TIME as T#...ms.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class CBaseDB;

namespace vp::online {

// The bytes a value of the type takes on the wire; 0 for types without a
// fixed size (STRING: its capacity, arrays, structures, instances).
int wireSize(qint8 typeId);

// The text of a value read from the controller. numberBase: 1 binary,
// 2 decimal, 3 hexadecimal (integers only). Too few bytes give "".
QString decodeValue(qint8 typeId, const QByteArray& bytes, int numberBase);

// The bytes of a value typed by the user; size is the wire size of the
// variable (the capacity for STRING). False, with a reason, when the text
// is not a value of the type.
bool encodeValue(qint8 typeId, int size, const QString& text, QByteArray& out, QString* error = nullptr);

// The same for a variable: a variable of an enumeration shows the name of
// its value (the number when the enumeration has no value of it) and takes
// the name of one of its values ("Auto", "ModeE#Auto", any case) or the
// number of one; any other variable as its type id says.
QString decodeValue(const CBaseDB& var, const QByteArray& bytes, int numberBase);
bool encodeValue(const CBaseDB& var, int size, const QString& text, QByteArray& out, QString* error = nullptr);

}  // namespace vp::online
