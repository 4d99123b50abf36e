#pragma once
// The tables of a user data type: CStructView edits the members of a
// structure (名称, 类型, 初始值, 注释), CEnumView the values of an
// enumeration (名称, 值, 注释). Both are variable tables (CVarBaseView): the
// same checks, snapshot undo and "GenerVarCopyData_v4.1" row clipboard, find
// and replace, locate and Edit-menu answers.
//
// The type is looked up by name in the open station at each use (project
// types first, then library types; a "[LIB]" suffix names a library type),
// so a type removed or replaced elsewhere is never reached through a stale
// pointer. Library types and a missing type are shown, never edited.
//
// An accepted edit stamps the type with a new version (also in the station's
// type-version map) and calls UpdateTypeChange, so variables of the type and
// of the types and function blocks built on it are made again; then the
// compile flag is cleared and the modified flag set.
//
// Deleting, renaming or retyping a member or value that is in use (the type
// is declared somewhere in the project; for an enumeration value also an
// initial value or a cross reference naming it) is announced by a signal so
// that the code referring to it can be dealt with.

#include <varmodel/CVarBaseView.h>

#include <QMap>
#include <QString>

class CBaseType;
class CEnumType;
class CStructType;

namespace vp::dtrefer {
// The operations sendHandelIlledalReferToDtWin reports.
enum Oper { Deleted = 0, TypeChanged = 1 };
}  // namespace vp::dtrefer

class CDTView : public CVarBaseView {
    Q_OBJECT
public:
    ~CDTView() override;

    // The type's name as the window shows it.
    QString typeName() const { return m_typeName; }
    // The type in the open station, null when there is none of that name.
    CBaseType* dataType() const;
    // A type of a loaded library (read-only).
    bool isLibraryType() const;
    // The type a window name names in the open station (see above).
    static CBaseType* LookupType(const QString& name);
    // 11 structure, 10 enumeration.
    virtual int typeKind() const = 0;

    // Whether the table or its open cell editor has the keyboard focus.
    bool getIsFocusDTWidget() const;
    bool getIsFocusViewWidget() const { return getIsFocusDTWidget(); }

    // A data type has no online values.
    void setShow(bool show) override;
    // Only the columns the table shows.
    bool IsEditColumn(int column) const override;

public slots:
    void OnDelPin() override;

signals:
    // (type, member type or enumeration, member or value, vp::dtrefer::Oper, type kind)
    void sendHandelIlledalReferToDtWin(QString parentType, QString elementType, QString elementName, int oper,
                                       int kind);
    // (type, member type or enumeration, old name, new name)
    void sendReplaceReferToDtWin(QString parentType, QString elementType, QString oldName, QString newName);

protected:
    CDTView(const QString& typeName, QWidget* parent);

    bool InsertVarAt(CBaseDB* var, int pos) override;
    CBaseDB* TakeVar(const QString& name) override;
    int VarKindOfList() const override { return vp::VarKind::Internal; }
    bool AllowsAddress() const override { return false; }
    void AnnounceChange(const QStringList& names) override;
    void NotifyDeleted(const QStringList& names) override;
    void NotifyRenamed(const QString& oldName, const QString& newName, int row) override;
    bool IsLockedByModel() const override;
    bool IsSearchColumn(int column) const override;

    // The type's list as records, and the list made again from records.
    virtual void RebuildFrom(const QList<vp::VarRecord>& records) = 0;
    // Adds one element at pos; false when the type cannot take it (nothing taken).
    virtual bool InsertElement(CBaseDB* var, int pos) = 0;
    // The element type the signals name.
    virtual QString ElementType(const vp::VarRecord& record) const = 0;
    // Whether something in the project refers to the element.
    virtual bool IsElementUsed(const QString& name) const = 0;
    // The columns the table shows and edits.
    virtual bool IsShownColumn(int column) const = 0;

    // Whether the type is declared by a variable or member of the project.
    bool IsTypeDeclared() const;

private:
    QString m_typeName;
    // Declarations of the rows a delete is about to remove.
    QMap<QString, vp::VarRecord> m_deleting;

protected:
    // A member whose type an accepted edit is changing: announced with the
    // change (name and new type).
    QString m_retypedName;
    QString m_retypedType;
};

class CStructView : public CDTView {
    Q_OBJECT
public:
    CStructView(const QString& typeName, QWidget* parent = nullptr);
    CStructType* structType() const;
    int typeKind() const override { return vp::UserTypeKind::Struct; }

protected:
    QList<CBaseDB*> Vars() const override;
    bool NameInUse(const QString& name, const CBaseDB* except) const override;
    QString NameWord() const override;
    QString NewRowPrefix() const override;
    bool CheckEdit(int row, int column, vp::VarRecord& record) override;
    bool PrepareRecords(QList<vp::VarRecord>& records, int pos) override;
    void RebuildFrom(const QList<vp::VarRecord>& records) override;
    bool InsertElement(CBaseDB* var, int pos) override;
    QString ElementType(const vp::VarRecord& record) const override { return record.typeText; }
    bool IsElementUsed(const QString& name) const override;
    bool IsShownColumn(int column) const override;

private:
    // False (with the warning) when a member of that type would make the
    // structure contain itself.
    bool CheckNotRecursive(const QString& typeText);
};

class CEnumView : public CDTView {
    Q_OBJECT
public:
    // Values of an enumeration are INT.
    static constexpr int kMinValue = -32768;
    static constexpr int kMaxValue = 32767;

    CEnumView(const QString& typeName, QWidget* parent = nullptr);
    CEnumType* enumType() const;
    int typeKind() const override { return vp::UserTypeKind::Enum; }
    void load() override;

protected:
    QList<CBaseDB*> Vars() const override;
    // A value name is unique in the project: no value of this or another
    // enumeration (of the project or a library) has it.
    bool NameInUse(const QString& name, const CBaseDB* except) const override;
    QString NameWord() const override;
    QString NewRowPrefix() const override;
    bool CheckEdit(int row, int column, vp::VarRecord& record) override;
    bool PrepareRecords(QList<vp::VarRecord>& records, int pos) override;
    void RebuildFrom(const QList<vp::VarRecord>& records) override;
    bool InsertElement(CBaseDB* var, int pos) override;
    QString ElementType(const vp::VarRecord& record) const override;
    bool IsElementUsed(const QString& name) const override;
    bool IsShownColumn(int column) const override;
    // Code naming a changed value is compiled again.
    void AnnounceChange(const QStringList& names) override;

private:
    // Each value's number as the tool tip of its 值 cell.
    void RefreshValueTips();
    // The values the list of explicit value texts gives, checked: false with
    // the warning when one is no integer, out of range or given twice.
    bool CheckValues(const QList<vp::VarRecord>& records);
};
