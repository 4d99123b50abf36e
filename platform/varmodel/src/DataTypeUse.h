#pragma once
// Where the project uses a user data type: what decides whether deleting or
// renaming one of its members or values leaves references behind.

#include <QString>

class CStation;

namespace vp::varmodel {

// True when a variable of any group or POU (actions and transitions
// included) or a member of another structure is declared of the type, as
// itself, as array element or as pointer target.
bool isTypeDeclared(CStation& station, const QString& typeName);

// True when a declared initial value names the value ("VALUE" or
// "TYPE#VALUE", also inside a structure or array initialisation), or a cross
// reference of the last check lists it.
bool isEnumValueReferred(CStation& station, const QString& typeName, const QString& value);

}  // namespace vp::varmodel
