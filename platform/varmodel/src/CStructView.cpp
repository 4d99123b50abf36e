/*
 * Edits the members of one structure type in the variable table of the base view. It supplies the
 * base with the member list, answers whether a name is taken, and vets edited or pasted records
 * before the base builds declarations from them. New content reaches the type through RebuildFrom
 * or InsertElement, both ending in PasteRecordEx. The type is fetched afresh by structType()
 * wherever it is needed, and the methods that use it cope with a null answer.
 */
#include <varmodel/CDTView.h>

#include "DataTypeUse.h"

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseType.h>
#include <projdata/CStation.h>
#include <projdata/DeclEdit.h>
#include <projdata/NameKey.h>
#include <projdata/TypeText.h>

using namespace vp::varcol;

CStructView::CStructView(const QString& typeName, QWidget* parent) : CDTView(typeName, parent)
{
    setObjectName(QStringLiteral("CStructView"));
    for (int c : {Name, Type, Init, Comment})
        setColumnHidden(c, false);
    // Must run here, not in a base constructor: load() calls Vars(), and a virtual call made
    // during base construction would not reach the override below.
    load();
}

CStructType* CStructView::structType() const
{
    return qobject_cast<CStructType*>(dataType());
}

bool CStructView::IsShownColumn(int column) const
{
    return column == Name || column == Type || column == Init || column == Comment;
}

QList<CBaseDB*> CStructView::Vars() const
{
    const CStructType* s = structType();
    return s ? s->GetMembers() : QList<CBaseDB*>();
}

bool CStructView::NameInUse(const QString& name, const CBaseDB* except) const
{
    CBaseDB* member = nullptr;
    const CStructType* s = structType();
    // A member being renamed passes itself as except, so its own name does not count as taken.
    return s && s->LookupMember(name, member) && member != except;
}

QString CStructView::NameWord() const
{
    return QStringLiteral("成员名");
}

QString CStructView::NewRowPrefix() const
{
    return QStringLiteral("Member");
}

bool CStructView::CheckNotRecursive(const QString& typeText)
{
    const CStructType* s = structType();
    if (!s || !vp::decledit::makesRecursion(s->GetName(), typeText))
        return true;
    Refuse(TypeErrorText(vp::MakeVarError::Recursive, typeText));
    return false;
}

bool CStructView::CheckEdit(int row, int column, vp::VarRecord& record)
{
    Q_UNUSED(row)
    m_retypedName.clear();
    // Runs before the old member is replaced, so returning false leaves the structure unchanged.
    if (column == Type) {
        if (!CheckNotRecursive(record.typeText))
            return false;
        // Kept only once the recursion test has passed; any other edit leaves the name cleared.
        m_retypedName = record.name;
        m_retypedType = record.typeText;
    } else if (column == Init && !record.initValue.isEmpty() &&
               CAppGlobalFunc::GetTypeClass(record.typeText) == vp::TypeClass::Enum &&
               !CAppGlobalFunc::CheckEnumInitValue(record.typeText, record.initValue)) {
        // An empty initial value passes without this test.
        Refuse(QStringLiteral("初始值%1不是枚举类型%2的值！").arg(record.initValue, record.typeText));
        return false;
    }
    return true;
}

bool CStructView::PrepareRecords(QList<vp::VarRecord>& records, int pos)
{
    Q_UNUSED(pos)
    for (vp::VarRecord& r : records) {
        // One recursive record turns down the whole paste, before an undo step is stored.
        if (!CheckNotRecursive(r.typeText))
            return false;
        // What only variables have.
        r.address.clear();
        r.kks.clear();
        r.retain = vp::Retain::None;
        r.access = false;
        r.kind = VarKindOfList();
    }
    return true;
}

void CStructView::RebuildFrom(const QList<vp::VarRecord>& records)
{
    CStructType* s = structType();
    if (!s)
        return;
    s->ClearMembers();
    QList<QObject*> members;
    for (const vp::VarRecord& r : records)
        members << vp::makeDeclaration(r);
    // The records come in their final order, so they go in together after the old members are
    // cleared.
    s->PasteRecordEx(members, -1);
}

bool CStructView::InsertElement(CBaseDB* var, int pos)
{
    CStructType* s = structType();
    CBaseDB* existing = nullptr;
    if (!s || s->LookupMember(var->GetName(), existing))
        return false;
    QList<QObject*> members{var};
    return s->PasteRecordEx(members, pos);
}

bool CStructView::IsElementUsed(const QString& name) const
{
    // The answer is the same for all members: once the type is declared somewhere, each of them
    // counts as used.
    Q_UNUSED(name)
    // Code reaches a member through a variable of the structure.
    return IsTypeDeclared();
}
