#pragma once
// User types: structures, enumerations and the registry entries of function
// blocks; the project's container of user types.

#include <projdata/VpCodes.h>

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

class QDataStream;
class CBaseDB;
class CPOU;

namespace vp {
struct VarRecord;
}

class CBaseType : public QObject {
    Q_OBJECT
public:
    explicit CBaseType(QObject* parent = nullptr);
    ~CBaseType() override;

    QString GetName() const { return m_name; }
    void SetName(const QString& name) { m_name = name; }
    // 10 enumeration, 11 structure, 24 function block.
    quint8 GetKind() const { return m_kind; }
    void SetKind(quint8 kind) { m_kind = kind; }
    quint32 GetVersion() const { return m_version; }
    void SetVersion(quint32 version) { m_version = version; }
    quint8 GetFlag() const { return m_flag; }
    void SetFlag(quint8 flag) { m_flag = flag; }
    QString GetComment() const { return m_comment; }
    void SetComment(const QString& comment) { m_comment = comment; }

    // The type's record: name, version, flag, comment, then the kind's body.
    virtual void save(QDataStream& s) const;

protected:
    void SaveHeader(QDataStream& s) const;
    bool LoadHeader(QDataStream& s);

private:
    QString m_name;
    quint8 m_kind = 0;
    quint32 m_version = 0;
    quint8 m_flag = 0;
    QString m_comment;
};

// A structure: its members are declarations (CBaseDB objects owned by the type).
class CStructType : public CBaseType {
    Q_OBJECT
public:
    explicit CStructType(QObject* parent = nullptr);
    ~CStructType() override;

    const QList<CBaseDB*>& GetMembers() const { return m_members; }
    bool LookupMember(const QString& name, CBaseDB*& member) const;
    // Takes ownership; false (nothing taken) for a duplicate name.
    bool AddMember(CBaseDB* member);
    void ClearMembers();
    // Searches the members (as declarations); hits go to the find output and
    // the station's hit counter. Returns the number of hits.
    // Replace all over the members' names, types, initial values and
    // comments, checked as the structure's table checks an edit (also: no
    // member type that makes the structure contain itself); see
    // CLocalVarContainer::OnReplace.
    bool OnReplace(const QString& find, const QString& replace, bool wholeWord, bool matchCase, quint8& mode,
                   bool inProject, const QString& owner);
    int OnSearch(const QString& text, bool matchCase, bool wholeWord) const;
    // A type took another name: the members declared of it follow
    // (vp::decledit::renameTypeIn), each made again in its place. The
    // number of members changed.
    int RenameMemberType(const QString& oldName, const QString& newName);

    void save(QDataStream& s) const override;
    // Reads a record written by save: the type takes the name, version, flag
    // and comment; the members are handed over in records (new CBaseDB
    // objects the caller owns), ready for PasteRecordEx.
    bool load(QDataStream& s, QList<QObject*>& records);
    // Inserts member records at pos (-1 = at the end) and takes them over;
    // records of other classes and duplicate names are deleted. Returns true
    // when at least one was inserted.
    bool PasteRecordEx(QList<QObject*>& records, int pos);

private:
    // The member at index made again from the record, in its place.
    void RemakeMember(int index, const vp::VarRecord& record);

    QList<CBaseDB*> m_members;
};

// An enumeration: its values are CBaseDB records (name, explicit value text
// in the initial value, comment), owned by the type.
class CEnumType : public CBaseType {
    Q_OBJECT
public:
    explicit CEnumType(QObject* parent = nullptr);
    ~CEnumType() override;

    const QList<CBaseDB*>& GetValues() const { return m_values; }
    QString GetFirstValueName() const;
    // The integer value of a value name (explicit, else the previous plus one,
    // starting at 0).
    bool LookupValue(const QString& name, int& value) const;
    int ValueAt(int index) const;
    bool AddValue(const QString& name, const QString& explicitValue = QString(), const QString& comment = QString());
    void ClearValues();
    // Searches the values (name, explicit value, comment) like OnSearch of
    // a structure.
    // Replace all over the values' names and comments, a name checked as
    // the enumeration's table checks it (valid, no value of any enumeration
    // has it); see CLocalVarContainer::OnReplace. Explicit values are not
    // replaced here.
    bool OnReplace(const QString& find, const QString& replace, bool wholeWord, bool matchCase, quint8& mode,
                   bool inProject, const QString& owner);
    int OnSearch(const QString& text, bool matchCase, bool wholeWord) const;

    void save(QDataStream& s) const override;
    bool load(QDataStream& s, QList<QObject*>& records);
    // Inserts value records at pos (-1 = at the end); replace: a value of
    // the same name is replaced instead of the record being dropped.
    bool PasteRecord(QList<QObject*>& records, int pos, bool replace);

private:
    QList<CBaseDB*> m_values;
};

// The registry entry of a function block: the POU it stands for.
class CFunctionBlockType : public CBaseType {
    Q_OBJECT
public:
    explicit CFunctionBlockType(QObject* parent = nullptr);

    CPOU* GetPOU() const { return m_pou; }
    void SetPOU(CPOU* pou) { m_pou = pou; }

private:
    CPOU* m_pou = nullptr;
};

// The project's structures and enumerations: ordered list and a map by
// upper-cased name; owns them.
class CUserTypeContainer {
public:
    CUserTypeContainer() = default;
    ~CUserTypeContainer();
    CUserTypeContainer(const CUserTypeContainer&) = delete;
    CUserTypeContainer& operator=(const CUserTypeContainer&) = delete;

    bool LookupUserType(const QString& name, CBaseType*& type) const;
    CBaseType* LookupUserType(const QString& name) const;
    // The type names a declaration writes as one word: the elementary types,
    // STRING, POINTER and ARRAY, then the names of the enumerations.
    QStringList GetSimpleType() const;
    // The enumeration that has a value of that name, and its value.
    bool LookupEnumValue(const QString& valueName, int& value, QString* typeName = nullptr) const;
    // A member of a structure type.
    bool LookupStructValue(const QString& typeName, const QString& member, CBaseDB*& result) const;

    // Takes ownership; false (nothing taken) when the name is used.
    bool Add(CBaseType* type);
    // Removes by name; the type is deleted when destroy, else handed back.
    CBaseType* Remove(const QString& name, bool destroy);
    void Clear();

    QList<CBaseType*>& TypeList() { return m_list; }
    const QList<CBaseType*>& TypeList() const { return m_list; }
    QMap<QString, CBaseType*>& TypeMap() { return m_map; }
    const QMap<QString, CBaseType*>& TypeMap() const { return m_map; }
    // A second name-keyed map of names reserved by types (always empty here).
    QMap<QString, CBaseType*>& SecondTypeMap() { return m_second; }

    void swap(CUserTypeContainer& other);

private:
    QList<CBaseType*> m_list;
    QMap<QString, CBaseType*> m_map;
    QMap<QString, CBaseType*> m_second;
};
