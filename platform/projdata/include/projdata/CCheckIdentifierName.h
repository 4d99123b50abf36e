#pragma once
// Checks of a new name against the open project. Each answers true when the
// name is a valid identifier and nothing of that kind uses it yet.

#include <QString>

class CError;
class CPOU;

class CCheckIdentifierName {
public:
    // A new global variable group: no group, POU, task or type of that name.
    bool CheckForGlobalGroup(const QString& name) const;
    // A new user type: no project or library type, POU or group of that name.
    bool CheckForUTType(const QString& name) const;
    // A new global variable: no variable of a common or library group, no
    // type or POU of that name.
    bool CheckForGlobalVar(const QString& name) const;
    // A name for any variable: no type or POU of that name.
    bool CheckForVar(const QString& name) const;
    // A new local variable of pou.
    bool CheckForLocalVar(const QString& name, CPOU* pou) const;

    static bool IsIdentifier(const QString& name);

    // A declared name (of a variable, an instance or a POU) that the language
    // already uses for something it calls or declares with: a keyword (an
    // elementary type, an operator or a standard function the compiler
    // translates itself), a conversion function, a user type, or a function
    // block or function of the project or of a loaded library. IEC names
    // ignore case. `self`, the POU whose own name is asked about, does not
    // count.
    bool IsNamedLikeTypeOrCallable(const QString& name, const CPOU* self = nullptr) const;

    // The check's record of such a declaration: index 2501 (an identifier
    // error) with the text the declaration dialog gives for a name in use,
    // "变量名“%1”已被使用！", at the declaration: module type and name of the
    // table that holds it (a POU's section, a program's group, a global
    // group), the variable as sub name, its row in the table (from 1) and
    // the section's variable kind. The caller owns it.
    static CError* NameInUseError(const QString& name, char moduleType, const QString& module, int row, int kind);
    // The same for a POU's own name: "POU名“%1”已被使用！" at the POU.
    static CError* PouNameInUseError(const CPOU& pou, char moduleType);
    static constexpr int kNameInUseIndex = 2501;
};
