#pragma once
// Declared variables. One class per kind; the class name is part of the
// interface (callers test inherits("CArrayDB"), className() == "CStructDB").
// Members of structured variables (array elements, structure and FB members,
// string letters) are built from the type when the variable is made and are
// never stored; a container saves only the declaration (vp::VarRecord).

#include <projdata/TypeText.h>
#include <projdata/VpCodes.h>

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVector>

class QDataStream;
class CBaseType;
struct tagLexicalTokenList;

namespace vp {
struct VarFactory;
}

namespace vp {

// The stored part of a declaration.
struct VarRecord {
    QString name;
    QString typeText;  // the full type text (CBaseDB::GetDisplayType)
    QString comment;
    QString kks;
    QString address;
    QString initValue;
    int kind = VarKind::Internal;
    bool access = false;  // read-only (CONSTANT)
    quint8 retain = Retain::None;
    bool hmi = false;
    bool publish = false;  // published to the OPC UA server
    bool needForce = false;
    bool show = true;
    quint16 area = Area::Memory;  // the memory area when no address gives it (system variables)
    // A BOOL that carries the bit-addressed BOOL id (TypeId::Bit), as the
    // hardware gives its diagnosis variables; plain BOOLs read back as Bool.
    bool bitBool = false;

    void save(QDataStream& s) const;
    bool load(QDataStream& s);
    bool operator==(const VarRecord& o) const;
};

}  // namespace vp

class CBaseDB : public QObject {
    Q_OBJECT
public:
    explicit CBaseDB(QObject* parent = nullptr);
    CBaseDB(const QString& name, const QString& type, qint8 typeId, QObject* parent = nullptr);
    ~CBaseDB() override;

    QString GetName() const { return m_name; }
    void SetName(const QString& name) { m_name = name; }
    // The type name: the declared name for elementary, enumeration,
    // structure and FB variables; "STRING", "ARRAY", "POINTER" for those
    // kinds (their full text is GetDisplayType).
    QString GetType() const { return m_type; }
    void SetType(const QString& type) { m_type = type; }
    qint8 GetTypeID() const { return m_typeId; }
    void SetTypeID(qint8 id) { m_typeId = id; }
    bool GetAccess() const { return m_access; }
    void SetAccess(bool readOnly) { m_access = readOnly; }
    QString GetComment() const { return m_comment; }
    void SetComment(const QString& comment) { m_comment = comment; }
    QString GetRefName() const { return m_kks; }
    void SetRefName(const QString& kks) { m_kks = kks; }
    QString GetAddress() const { return m_address; }
    void SetAddress(const QString& address);
    QString GetInitValue() const { return m_initValue; }
    void SetInitValue(const QString& value) { m_initValue = value; }
    // The type's default: FALSE, 0, 0.0, T#0ms, '' ...; structured
    // variables pass it on to their members.
    virtual void SetDefaultInitValue();
    bool GetNeedForce() const { return m_needForce; }
    void SetNeedForce(bool force) { m_needForce = force; }
    // A force holds only where the compiled program guards the variable's
    // assignments with its force mark: variables marked forcible, and the
    // elements of an array marked so. Any other force would be taken by the
    // controller and overwritten by the next assignment.
    bool IsForcible() const;
    quint8 GetRetain() const { return m_retain; }
    void SetRetain(quint8 retain) { m_retain = retain; }
    bool GetHMI() const { return m_hmi; }
    void SetHMI(bool hmi) { m_hmi = hmi; }
    bool GetPublish() const { return m_publish; }
    void SetPublish(bool publish) { m_publish = publish; }
    quint16 GetRefID() const { return m_refId; }
    void SetRefID(quint16 area) { m_refId = area; }
    int GetOffset() const { return m_offset; }
    void SetOffset(int offset) { m_offset = offset; }
    int GetSize() const { return m_size; }
    void SetSize(int size) { m_size = size; }
    // The declaration section (vp::VarKind).
    int GetTypeIndex() const { return m_kind; }
    void SetTypeIndex(int kind) { m_kind = kind; }

    // The full type text ("ARRAY[1..3] OF INT", "STRING(10)", "INT(0..9)").
    virtual QString GetDisplayType() const;
    // The full type text when it differs from the type name (subranges).
    void SetDeclaredType(const QString& text) { m_declared = text; }

    // A member by name (structure and FB members, array elements "[i,j]").
    virtual bool Lookup(const QString& member, CBaseDB*& result);
    CBaseDB* GetPin(const QString& name);
    // True when this variable is of that user type.
    virtual bool IsInstanceOf(CBaseType* type) const;
    // A deep copy of the same class, members rebuilt.
    virtual CBaseDB* Copy(QObject* parent = nullptr) const;
    // The variable that holds this one as a member, or null.
    CBaseDB* GetParentDB() const;
    // A member that is or holds a function-block instance.
    virtual bool IfHasFBMember() const { return false; }

    // Online state, kept while a project is online; never saved.
    QString GetOnlineValue() const { return m_onlineValue; }
    void SetOnlineValue(const QString& value) { m_onlineValue = value; }
    bool IsDebugVar() const { return m_debugVar; }
    void SetDebugVar(bool debug) { m_debugVar = debug; }
    QString GetDebugValue() const { return m_debugValue; }
    void SetDebugValue(const QString& value) { m_debugValue = value; }
    int GetOnlineRefNum() const { return m_onlineRefs; }
    void SetOnlineRefNum(int count) { m_onlineRefs = count; }
    virtual bool HasMemberForced() const;
    bool GetManu() const { return m_manual; }
    void SetManu(bool manual) { m_manual = manual; }
    bool GetShow() const { return m_show; }
    void SetShow(bool show) { m_show = show; }

    vp::VarRecord ToRecord() const;
    // Copies the stored fields of a record (not the type).
    void ApplyRecord(const vp::VarRecord& record);

protected:
    // Copies the fields of the base part into another object.
    void CopyBaseTo(CBaseDB* other) const;

private:
    QString m_name;
    QString m_type;
    QString m_declared;
    qint8 m_typeId = vp::TypeId::NoType;
    bool m_access = false;
    QString m_comment;
    QString m_kks;
    QString m_address;
    QString m_initValue;
    bool m_needForce = false;
    quint8 m_retain = vp::Retain::None;
    bool m_hmi = false;
    bool m_publish = false;
    quint16 m_refId = vp::Area::Memory;
    int m_offset = -1;
    int m_size = 0;
    int m_kind = vp::VarKind::Internal;
    QString m_onlineValue;
    bool m_debugVar = false;
    QString m_debugValue;
    int m_onlineRefs = 0;
    bool m_manual = false;
    bool m_show = true;
};

class CArrayDB : public CBaseDB {
    Q_OBJECT
public:
    // An array of typeText ("ARRAY[1..10] OF INT"); an invalid text gives
    // an array without dimensions.
    CArrayDB(const QString& name, const QString& typeText, QObject* parent = nullptr);

    static bool IsArrayType(const QString& text);

    int GetDimension() const { return m_spec.bounds.size(); }
    // Element count of dimension k (from 1); 0 when there is none.
    int GetDimNum(int k) const;
    int GetDimensionStartPos(int i) const;  // -1 when the dimension does not exist
    int GetDimensionEndPos(int i) const;
    // Elements skipped by one step of the subscript of dimension i (last fastest).
    int GetPinOffsetOfDimension(int i) const;
    // The element number of "[i,j]" or "name[i,j]", -1 when outside.
    int GetPinIndex(const QString& elementName) const;
    // Lower and upper bound of each dimension in turn.
    QVector<int> GetBounds() const;

    QString GetMemberType() const;
    qint8 GetMemberTypeID() const;
    int GetMemberCount() const;
    // Element i (0 = the first, which also serves as the prototype); built
    // when first asked for. Null outside.
    CBaseDB* GetChild(int i);
    // The element at a full index vector (one subscript per dimension).
    bool GetMember(const QVector<int>& index, CBaseDB*& result);
    // True when value lies outside the bounds of dimension dim (from 1).
    bool IsSubscriptOverflow(int dim, int value) const;
    QString GetArrayShowType() const;
    QString GetDisplayType() const override;
    // The innermost element that is not an array.
    void GetLeafNodeTypeAndID(QString& type, qint8& typeId) const;
    bool IfHasFBMember() const override;
    bool Lookup(const QString& member, CBaseDB*& result) override;
    void SetDefaultInitValue() override;
    CBaseDB* Copy(QObject* parent = nullptr) const override;
    bool HasMemberForced() const override;

    const vp::TypeSpec& Spec() const { return m_spec; }
    // Elements built so far (for tests and the dump).
    int BuiltElementCount() const { return m_elements.size(); }

private:
    QString ElementName(int linear) const;

    vp::TypeSpec m_spec;
    QString m_specText;  // m_spec.text()
    QHash<int, CBaseDB*> m_elements;  // children
    qint8 m_memberTypeId = vp::TypeId::NoType;
};

class CStringDB : public CBaseDB {
    Q_OBJECT
public:
    // A STRING of length characters (the capacity is length + 1 bytes);
    // length 0 means the default of 80. text is the initial value.
    CStringDB(const QString& name, int length, const QString& text, QObject* parent = nullptr);

    // "STRING" or, when allowLength, "STRING(n)" / "STRING[n]" too.
    static bool IsStringType(const QString& text, bool allowLength = true);
    // Same test; hasLength tells whether a length was written.
    static bool IsStringTypeEx(const QString& text, bool& hasLength);

    int GetCapacity() const { return m_length + 1; }
    int GetLength() const { return m_length; }
    CBaseDB* GetLetter(int i);
    QString GetLetterType() const { return QStringLiteral("SINT"); }
    qint8 GetLetterTypeID() const { return vp::TypeId::SInt; }
    QString GetStringShowType() const;
    QString GetDisplayType() const override;
    void SetHasLength(bool written) { m_hasLength = written; }
    void SetDefaultInitValue() override;
    CBaseDB* Copy(QObject* parent = nullptr) const override;

private:
    int m_length;
    bool m_hasLength = true;
    QHash<int, CBaseDB*> m_letters;
};

class CPointerDB : public CBaseDB {
    Q_OBJECT
public:
    CPointerDB(const QString& name, const QString& targetType, QObject* parent = nullptr);

    QString GetPointerType() const { return m_target; }
    void SetPointerType(const QString& target);
    // Checks the tokens of a pointer type text ("POINTER TO <type>", as the
    // lexer splits it): true when they read so and the target is a type the
    // model can lay out; the target then becomes this pointer's type (its
    // canonical text) and its id the element type. The list is not freed.
    bool TypeCheck(const tagLexicalTokenList* tokens);
    QString GetPointerShowType() const;
    // The type id of the pointed-to type.
    qint8 GetEleType() const { return m_targetId; }
    void SetEleType(qint8 id) { m_targetId = id; }
    QString GetDisplayType() const override;
    void SetDefaultInitValue() override;
    CBaseDB* Copy(QObject* parent = nullptr) const override;

private:
    QString m_target;
    qint8 m_targetId = vp::TypeId::NoType;
};

class CStructDB : public CBaseDB {
    Q_OBJECT
public:
    explicit CStructDB(QObject* parent = nullptr);

    // Builds the members from the structure type of that name (the type
    // name becomes the variable's type). False when the type is unknown or
    // a member cannot be made.
    bool FillMemByType(const QString& typeName);
    const QList<CBaseDB*>& GetMembers() const { return m_members; }
    int GetMemberCount() const { return m_members.size(); }
    CBaseDB* GetMember(int i) const { return m_members.value(i); }
    bool Lookup(const QString& member, CBaseDB*& result) override;
    bool IfHasFBMember() const override;
    bool IsInstanceOf(CBaseType* type) const override;
    void SetDefaultInitValue() override;
    CBaseDB* Copy(QObject* parent = nullptr) const override;
    bool HasMemberForced() const override;

private:
    friend struct vp::VarFactory;
    void ClearMembers();
    void Adopt(const QList<CBaseDB*>& members);
    QList<CBaseDB*> m_members;
};

class CFunctionBlockDB : public CBaseDB {
    Q_OBJECT
public:
    explicit CFunctionBlockDB(QObject* parent = nullptr);

    // Builds the members from the function block of that name (a project
    // POU of type FB, or one of a library).
    bool FillMemByType(const QString& fbName);
    const QList<CBaseDB*>& GetInputs() const { return m_inputs; }
    const QList<CBaseDB*>& GetOutputs() const { return m_outputs; }
    const QList<CBaseDB*>& GetInOuts() const { return m_inOuts; }
    const QList<CBaseDB*>& GetInternals() const { return m_internals; }
    const QList<CBaseDB*>& GetTemps() const { return m_temps; }
    // 0 input, 1 output, 2 in-out, 3 any other member; -1 when unknown.
    int GetPinClass(const QString& name) const;
    CBaseDB* GetMemberofInput(int i) const { return m_inputs.value(i); }
    CBaseDB* GetMemberofOutput(int i) const { return m_outputs.value(i); }
    CBaseDB* GetMemberofInOut(int i) const { return m_inOuts.value(i); }
    bool Lookup(const QString& member, CBaseDB*& result) override;
    bool IfHasFBMember() const override { return true; }
    bool IsInstanceOf(CBaseType* type) const override;
    void SetDefaultInitValue() override;
    CBaseDB* Copy(QObject* parent = nullptr) const override;
    bool HasMemberForced() const override;

private:
    friend struct vp::VarFactory;
    void ClearMembers();
    void Adopt(const QList<CBaseDB*>& members);
    QList<CBaseDB*> m_inputs, m_outputs, m_inOuts, m_internals, m_temps;
};

namespace vp {

// Makes the variable of a declaration, its class chosen by the type:
// elementary and enumeration types give a CBaseDB, STRING a CStringDB,
// ARRAY a CArrayDB, POINTER TO a CPointerDB, structures a CStructDB, function
// blocks a CFunctionBlockDB. Types are looked up in the current station and
// its libraries. Null and err (MakeVarError) on failure; with keepUnknown a
// type that does not exist (yet) gives a CBaseDB of type id TypeId::Gone
// that keeps the declared text, so nothing of the declaration is lost.
CBaseDB* makeVariable(const VarRecord& record, int& err, bool keepUnknown = false);

// The area code of a direct address ("%IX0.1" -> Area::I); Area::Memory for
// an empty text, Area::None for a text that is no address.
quint16 areaOfAddress(const QString& address);

// Follows a member path from a variable: ".member", "[1,2]" in any order
// (".a[3].b"). The variable itself for an empty path.
bool lookupMemberPath(CBaseDB* start, const QString& path, CBaseDB*& result);

// The default initial value of an elementary type id ("FALSE", "0", ...).
QString defaultInitValue(int typeId);

}  // namespace vp

namespace vp {
// A declaration object for a record that is kept whatever its type: the
// variable makeVariable gives, or a CBaseDB of type id TypeId::Gone that
// holds the text (unknown or recursive types, texts that do not parse).
CBaseDB* makeDeclaration(const VarRecord& record);
}  // namespace vp
