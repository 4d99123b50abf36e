#pragma once
// Checks of a new name against the open project. Each answers true when the
// name is a valid identifier and nothing of that kind uses it yet.

#include <QString>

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
};
