#pragma once
// Containers of declared variables: a POU's local variables, a global
// variable group, and the project's data container that owns every group.
// Maps are keyed by the upper-cased, trimmed name; lists keep the order and
// spelling of the declarations. Containers own their variables.

#include <projdata/VpCodes.h>

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class QDataStream;
class CBaseDB;
class CPOU;

class CLocalVarContainer {
public:
    explicit CLocalVarContainer(CPOU* owner = nullptr);
    ~CLocalVarContainer();
    CLocalVarContainer(const CLocalVarContainer&) = delete;
    CLocalVarContainer& operator=(const CLocalVarContainer&) = delete;

    CPOU* GetOwnerPOU() const { return m_owner; }
    void SetOwnerPOU(CPOU* owner) { m_owner = owner; }

    bool Lookup(const QString& name, CBaseDB*& var) const;
    // Takes ownership of var into the list of kind (vp::VarKind Input,
    // Output, InOut, Internal); false (nothing taken) when the name is used
    // or the kind is no local kind.
    bool AddVar(CBaseDB* var, int kind);
    // The same at position pos of the kind's list (clamped to the list).
    bool InsertVar(CBaseDB* var, int kind, int pos);
    // Removes by name; deletes when destroy, else hands the variable back.
    CBaseDB* RemoveVar(const QString& name, bool destroy);
    void Clear();
    int Count() const;
    // Every variable: inputs, outputs, in-outs, internals.
    QList<CBaseDB*> AllVars() const;

    // Reports every variable whose name, type, initial value, address or
    // comment holds text to the find window; the number of hits.
    int OnSearch(const QString& text, bool matchCase, bool wholeWord) const;
    // Makes again the variables whose type is one of the (upper-cased) type
    // names; all variables for an empty list.
    // Replace all over the declarations without a table open: find becomes
    // replace in each name, type, initial value, address and comment, every
    // field checked as the variable tables check an edit (a valid name no
    // other declaration of the name space has, a type MakeVars can make, an
    // allowed, valid address); a field that fails keeps its text. Replaced
    // fields are counted in the station's hit counter; true when one was.
    // Only mode 2 replaces (the interactive modes need a table); inProject
    // and owner name the walk that asks.
    bool OnReplace(const QString& find, const QString& replace, bool wholeWord, bool matchCase, quint8& mode,
                   bool inProject, const QString& owner);
    void UpdateLocalVar(const QStringList& typeNames);
    // A type took another name: the declarations that name it follow
    // (vp::decledit::renameTypeIn) and are made again in their places. The
    // number of declarations changed.
    int RenameType(const QString& oldName, const QString& newName);

    void save(QDataStream& s) const;
    bool load(QDataStream& s);

    QList<CBaseDB*> m_inputs;
    QList<CBaseDB*> m_outputs;
    QList<CBaseDB*> m_inOuts;
    QList<CBaseDB*> m_internals;
    QMap<QString, CBaseDB*> m_inputMap;
    QMap<QString, CBaseDB*> m_outputMap;
    QMap<QString, CBaseDB*> m_inOutMap;
    QMap<QString, CBaseDB*> m_internalMap;

private:
    QList<CBaseDB*>* ListOf(int kind);
    QMap<QString, CBaseDB*>* MapOf(int kind);

    CPOU* m_owner;
};

// One global variable group.
class CGlobalVarContainer {
public:
    CGlobalVarContainer() = default;
    CGlobalVarContainer(const QString& name, quint8 flag);
    ~CGlobalVarContainer();
    CGlobalVarContainer(const CGlobalVarContainer&) = delete;
    CGlobalVarContainer& operator=(const CGlobalVarContainer&) = delete;

    QString GetGroupName() const { return m_name; }
    void SetGroupName(const QString& name) { m_name = name; }
    quint8 GetGroupFlag() const { return m_flag; }
    void SetGroupFlag(quint8 flag) { m_flag = flag; }
    QString GetComment() const { return m_comment; }
    void SetComment(const QString& comment) { m_comment = comment; }

    const QList<CBaseDB*>& GetVarList() const { return m_vars; }
    const QMap<QString, CBaseDB*>& GetVarMap() const { return m_map; }
    bool LookUp(const QString& name, CBaseDB*& var) const;
    CBaseDB* FindVarByName(const QString& name) const;
    // "VAR" or "VAR.member[...].member", and "GROUP.VAR..." for a program's
    // group; the variable or member found.
    bool LookupVarByFullName(const QString& fullName, CBaseDB*& var) const;
    // Takes ownership; with replace an existing variable of the name is
    // deleted and replaced, else false and nothing is taken.
    bool AddCommonVar(CBaseDB* var, bool replace = false);
    // Takes ownership at position pos (clamped); false (nothing taken) when
    // the name is used.
    bool InsertVar(CBaseDB* var, int pos);
    CBaseDB* RemoveVar(const QString& name, bool destroy);
    // True when text names a variable of this group.
    bool JudgeLocalVar(const QString& text) const;
    // As CLocalVarContainer::OnReplace; a library group is never changed.
    // Replace all over the declarations without a table open: find becomes
    // replace in each name, type, initial value, address and comment, every
    // field checked as the variable tables check an edit (a valid name no
    // other declaration of the name space has, a type MakeVars can make, an
    // allowed, valid address); a field that fails keeps its text. Replaced
    // fields are counted in the station's hit counter; true when one was.
    // Only mode 2 replaces (the interactive modes need a table); inProject
    // and owner name the walk that asks.
    bool OnReplace(const QString& find, const QString& replace, bool wholeWord, bool matchCase, quint8& mode,
                   bool inProject, const QString& owner);
    void UpdateGlobalVar(const QStringList& typeNames);
    // As CLocalVarContainer::RenameType.
    int RenameType(const QString& oldName, const QString& newName);
    // Releases the variables of a deleted group.
    void DoClearAfterDel();
    int OnSearch(const QString& text, bool matchCase, bool wholeWord) const;
    // The full name of a variable for cross references.
    QString FullName(const CBaseDB* var) const;

    void save(QDataStream& s) const;
    bool load(QDataStream& s);

private:
    QString m_name;
    quint8 m_flag = vp::GroupFlag::Common;
    QString m_comment;
    QList<CBaseDB*> m_vars;
    QMap<QString, CBaseDB*> m_map;
};

// The project's global data: every group of every flag, in list order, with
// the map by upper-cased group name. Owns the groups.
class CDBContainer {
public:
    CDBContainer() = default;
    ~CDBContainer();
    CDBContainer(const CDBContainer&) = delete;
    CDBContainer& operator=(const CDBContainer&) = delete;

    QList<CGlobalVarContainer*>& GroupList() { return m_groups; }
    const QList<CGlobalVarContainer*>& GroupList() const { return m_groups; }
    QMap<QString, CGlobalVarContainer*>& GroupMap() { return m_groupMap; }
    const QMap<QString, CGlobalVarContainer*>& GroupMap() const { return m_groupMap; }
    // Takes ownership; false (nothing taken) when the name is used.
    bool AddGroup(CGlobalVarContainer* group);
    CGlobalVarContainer* RemoveGroup(const QString& name, bool destroy);
    void Clear();

    // A variable of a common or library group.
    bool LookUp(const QString& name, CBaseDB*& var) const;
    bool LookupGVar(const QString& name, CBaseDB*& var) const { return LookUp(name, var); }
    // A variable of the named group.
    bool Lookup(const QString& name, const QString& group, CBaseDB*& var) const;
    // Scope 0: common and library groups; 1: also "PRG.VAR" program variables.
    bool LookupForIEC(const QString& name, CBaseDB*& var, int scope) const;
    // A variable of a program's own group.
    bool LookUpInPRG(const QString& program, const QString& name, CBaseDB*& var) const;
    // A variable of any program's own group.
    bool LookUpInPRG(const QString& name, CBaseDB*& var) const;
    bool IsPrgVar(const QString& program, const QString& name) const;
    // The first variable of that name in any group, in group order.
    bool LookupVarByName(const QString& name, CBaseDB*& var, CGlobalVarContainer** group = nullptr) const;
    CGlobalVarContainer* LookupPRGVarContainer(const QString& program) const;
    // Direct addresses: upper-cased address -> full variable name.
    bool LookUpVarFormAddrMap(const QString& address, QString& name) const;
    void AddVarToAddrMap(const QString& address, const QString& name);
    // Rebuilds the address map from every group and POU.
    void UpdateAddrMap();
    QMap<QString, QString>& AddrMap() { return m_addrMap; }
    // Renames a group and its map key; false when the new name is used.
    bool RenameGlobalVarGroup(const QString& oldName, const QString& newName);
    // This system has no recipe memory: nothing to reserve.
    void UsedRecipeMemory() {}

    void swap(CDBContainer& other);

private:
    QList<CGlobalVarContainer*> m_groups;
    QMap<QString, CGlobalVarContainer*> m_groupMap;
    QMap<QString, QString> m_addrMap;
};
