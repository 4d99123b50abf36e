#pragma once
// What the input aids offer: the names a POU can use (its variables, its
// program's group, the globals, the programs), the members of a structured
// variable, the types and the names a box can call. One place, so the
// member list, the completion list and the input help offer the same.

#include <QList>
#include <QString>
#include <QStringList>

class CBaseDB;
class CPOU;

namespace vp::input {

struct Entry {
    QString name;
    QString type;     // the full type text; "PROGRAM", "FUNCTION_BLOCK" ... for POUs
    QString comment;
};

// The variables a POU sees, each once (the nearest declaration wins): its
// own and, for an action or transition, its parent's locals; the group of
// its program; the variables of the common and library groups. Sorted by
// name, ignoring case.
QList<Entry> scopeVariables(CPOU* pou);

// The variables of a program's own group ("MAIN." offers them); empty
// when no program has that name.
QList<Entry> programVariables(const QString& program);

// The programs of the project ("MAIN" qualifies "MAIN.x").
QList<Entry> programs();

// The members a "." after the variable reaches: structure members, and the
// inputs, outputs and in-outs of a function block instance, in declaration
// order. Nothing for other variables.
QList<Entry> members(CBaseDB* var);

// The variable (or member) a path names in the POU: "x", "pt.x",
// "fb1.OUT", "arr[2].y", "MAIN.x"; null when it names none.
CBaseDB* resolve(CPOU* pou, const QString& path);

// The names a box can call: the operators, the type conversions, the
// function blocks, functions and programs of the project and of the loaded
// libraries. Upper case for operators, as declared for POUs; sorted.
QStringList boxTypeNames();

// Type names for declarations: the elementary types, then the project's
// and the libraries' structures, enumerations and function blocks.
QStringList typeNames();

// The trailing name path of a text ("IF a > pt.x" gives "pt.x", "fb1." gives
// "fb1."): letters, digits, '_', '.', and bracketed subscripts.
QString trailingPath(const QString& text);

}  // namespace vp::input
