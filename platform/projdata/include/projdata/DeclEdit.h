#pragma once
// The checks a declaration edit passes, in one place for the variable tables
// (a typed cell, a replace in the table) and for the model's own replace over
// a whole project (no table open): a name is a valid identifier nobody else
// in its name space has, a type is one MakeVars can make, an address is
// valid where addresses are allowed. A failed check leaves the declaration
// as it was.

#include <projdata/CBaseDB.h>

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class CGlobalVarContainer;
class CStation;

namespace vp::decledit {

// The declaration fields find and replace look at, numbered as the columns
// of the variable tables.
enum Field { Name = 0, Type = 1, Init = 2, Address = 3, Comment = 4, FieldCount = 5 };

enum class Result {
    Same,               // nothing to change
    Changed,            // record holds the edit
    BadName,            // no valid identifier
    NameTaken,          // the name space has it already
    BadType,            // MakeVars refused the type (typeError says why)
    AddressNotAllowed,  // the declaration may carry no address
    BadAddress,         // addressError says why
};

struct Outcome {
    Result result = Result::Same;
    int typeError = 0;     // vp::MakeVarError for BadType
    QString addressError;  // for BadAddress
    bool retyped = false;  // the type changed (the initial value went with it)
};

// Whether a text is a valid variable name.
bool isValidName(const QString& name);

// The text of a field of a declaration.
QString fieldText(const VarRecord& record, int field);

// Applies text to a field of record when the checks pass. Texts are trimmed
// except a comment's; a type change clears the initial value, which belonged
// to the old type; an address is stored upper-cased. nameTaken answers
// whether a name is used by another declaration of the name space.
Outcome applyField(int field, const QString& text, VarRecord& record, bool allowsAddress,
                   const std::function<bool(const QString&)>& nameTaken);

// Find and replace in a field's text (whole word, case), as the tables and
// the project-wide replace do it.
bool matches(const QString& cell, const QString& find, bool wholeWord, bool matchCase);
QString replaced(const QString& cell, const QString& find, const QString& replace, bool wholeWord, bool matchCase);

// True when a member of that type would make the structure contain itself.
bool makesRecursion(const QString& structName, const QString& typeText);

// A type took another name: when the declaration names the old one (itself,
// as the element of an array or as the target of a pointer) its type text
// names the new one instead; the rest of the declaration stays as it was.
// False when the declaration does not name the old type.
bool renameTypeIn(VarRecord& record, const QString& oldName, const QString& newName);

// Common and library groups share one name space: whether another of them
// (not group) declares name (other than except).
bool usedInOtherGlobalGroup(const CStation& station, const CGlobalVarContainer* group, const QString& name,
                            const CBaseDB* except = nullptr);

// Whether an enumeration of the project or a library other than own has a
// value of that name.
bool enumValueInOtherType(CStation& station, const QObject* own, const QString& name);

}  // namespace vp::decledit

class CBaseType;
class CLocalVarContainer;
class CPOU;

namespace vp::decledit {

// Replaces in the given fields of a declaration, each field checked with
// applyField (and extra, a further check of the changed record); a field
// that fails keeps its text. The number of fields replaced.
int replaceInRecord(VarRecord& record, const QList<int>& fields, const QString& find, const QString& replace,
                    bool wholeWord, bool matchCase, bool allowsAddress,
                    const std::function<bool(const QString&)>& nameTaken,
                    const std::function<bool(int field, const VarRecord&)>& extra = {});

// A function block or a user type took another name: the declarations that
// name it follow (see renameTypeIn) in the members of the project's
// structures, the variables of every POU and its children and of every group
// but a library's (those are the library's own), each made again in its
// place. The POUs whose declarations (their own or their program group's)
// changed are marked changed. Returns the upper-cased names of the
// structures, POUs and groups that changed.
QStringList renameTypeInProject(CStation& station, const QString& oldName, const QString& newName);

// What follows a change of declarations, for a table and for the model alike.
// A POU's local variables changed: the POU is changed, and a function block's
// or function's interface gets a new version that instances and callers follow.
void announceLocalChange(CPOU* pou);
// Variables (names) of a group changed; program: the group's program, if any.
void announceGroupChange(const CGlobalVarContainer* group, const QString& groupName, CPOU* program,
                         const QStringList& names);
// The members or values of a user type changed: a new version, and what is
// built on the type is made again.
void announceTypeChange(CBaseType* type);
// The project changed: not compiled, modified.
void markProjectChanged();

}  // namespace vp::decledit
