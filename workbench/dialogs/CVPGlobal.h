#pragma once
// The rules every name a user types for a project object must pass: POUs,
// actions, data types, global variable groups, tasks, folders, projects.
// The rename and creation dialogs, the project tree and the POU import all
// ask here, so one rule holds everywhere. The checks read the open project
// and never change it; only the import check writes its refusal into the
// operation log. Make an instance on the stack where a check is needed.

#include <QByteArray>
#include <QString>

class CVPGlobal {
public:
    virtual ~CVPGlobal();

    // True when the text holds none of \ / : * ? " < > |.
    bool IsValidFileName(const QString& text) const;
    // True when the text holds any of them.
    bool HasIllegalChar(const QString& text) const;
    // False for the names of the fixed roots of the POU tree ("程序块",
    // "Function Block", ...), any letter case.
    bool IsNotReservedWord(const QString& text) const;
    // At most 32 characters (UTF-16 units) once the name went through the
    // 8-bit code page and back.
    bool IsNameLengthValid(const QString& name) const;
    // False when the libraries, the target's named entries, a global or
    // program variable, a group, a task, a data type or an enumeration
    // constant already use the name (any letter case).
    bool IsNameUnused(const QString& name) const;
    // False when the last component of a "\/"-separated path (or the plain
    // name) names a node of the POU tree, any letter case, or when the text
    // begins with "NewPOU".
    bool IsTreeNodeNameFree(const QString& path) const;
    // The folder dialog's name of the same rule.
    bool IsFolderNameUnused(const QString& path) const { return IsTreeNodeNameFree(path); }
    // A new identifier (POU, data type, task): a valid symbol, unused, no
    // tree node, no SFC action, compiler temporary or local variable of any
    // POU of that name.
    bool IsNewNameValid(const QString& name) const;
    // The name of a POU read from an import file (GBK bytes) and its POU type
    // (0 program, 1 function block, 2 function). A refusal is written to the
    // operation log (codes 103, 5, 2).
    bool CheckImportPouName(const QByteArray& name, qint8 pouType) const;
};

// The name of a new action of an SFC POU: not empty, no reserved device
// name, at most 30 characters, a valid symbol, unused, no other action of
// that POU and no tree node of that name.
bool IsValidActionName(const QString& fatherPou, const QString& actionName);

// Whether a node of the POU tree (folder or POU) bears the name, its own
// name taken without a display suffix, any letter case.
bool NamesTreeNode(const QString& name);
