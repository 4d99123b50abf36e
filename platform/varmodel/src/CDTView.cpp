/*
 * Backs the member table of one user data type with the open project. The table keeps only the
 * type's name and looks the type up again when it is needed, so a deleted or replaced type never
 * leaves a stale pointer here. Removal works on value records: TakeVar copies them all, drops one
 * and has the type rebuilt from the rest. Once a change is made, the refer signals go out only for
 * elements that IsElementUsed reports as used.
 */
#include <varmodel/CDTView.h>

#include "DataTypeUse.h"

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseType.h>
#include <projdata/CStation.h>
#include <projdata/DeclEdit.h>
#include <projdata/NameKey.h>

#include <QApplication>

namespace {

const QLatin1String kLibSuffix("[LIB]");

// Strips a trailing [LIB] in any letter case and tells through library whether it was there: "
// Motor [lib] " gives "Motor" and true.
QString withoutLibSuffix(const QString& name, bool* library = nullptr)
{
    QString n = name.trimmed();
    const bool lib = n.endsWith(kLibSuffix, Qt::CaseInsensitive);
    if (lib)
        n.chop(kLibSuffix.size());
    if (library)
        *library = lib;
    return n.trimmed();
}

}  // namespace

CDTView::CDTView(const QString& typeName, QWidget* parent) : CVarBaseView(parent), m_typeName(typeName.trimmed())
{
    // All columns start hidden; a subclass shows those its elements use, as CEnumView does with
    // three.
    for (int c = 0; c < vp::varcol::Count; ++c)
        setColumnHidden(c, true);
}

CDTView::~CDTView() = default;

CBaseType* CDTView::dataType() const
{
    return LookupType(m_typeName);
}

// A plain name prefers a project type and falls back to a library type of the same key. With [LIB]
// the project map is skipped, which reaches a library type even when a project type has its name.
// Null without a station, for an empty name or for an unknown one.
CBaseType* CDTView::LookupType(const QString& name)
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station)
        return nullptr;
    bool library = false;
    const QString key = vp::nameKey(withoutLibSuffix(name, &library));
    if (key.isEmpty())
        return nullptr;
    if (!library)
        if (CBaseType* t = station->ProjectTypeMap().value(key))
            return t;
    return station->LibTypeMap().value(key);
}

bool CDTView::isLibraryType() const
{
    CBaseType* t = dataType();
    CStation* station = CAppGlobalFunc::GetStation();
    // Goes by the object, not by the name: a project type with a library type's name is not taken
    // for it.
    return t && station && station->LibTypeList().contains(t);
}

bool CDTView::getIsFocusDTWidget() const
{
    if (hasFocus())
        return true;
    // A cell editor is a child widget that holds the focus itself, so focus anywhere below the
    // table counts too.
    const QWidget* focus = QApplication::focusWidget();
    return focus && isAncestorOf(focus);
}

void CDTView::setShow(bool show)
{
    Q_UNUSED(show)
}

bool CDTView::IsLockedByModel() const
{
    return !dataType() || isLibraryType();
}

bool CDTView::IsSearchColumn(int column) const
{
    return CVarBaseView::IsSearchColumn(column) && IsShownColumn(column);
}

bool CDTView::IsEditColumn(int column) const
{
    return IsShownColumn(column);
}

bool CDTView::InsertVarAt(CBaseDB* var, int pos)
{
    return var && dataType() && InsertElement(var, pos);
}

// The result is a new declaration made from the copied record, since rebuilding replaces the
// type's elements. An unknown name returns null and rebuilds nothing.
CBaseDB* CDTView::TakeVar(const QString& name)
{
    if (!dataType())
        return nullptr;
    QList<vp::VarRecord> records = Records();
    const QString wanted = vp::nameKey(name);
    for (int i = 0; i < records.size(); ++i) {
        if (vp::nameKey(records.at(i).name) != wanted)
            continue;
        const vp::VarRecord taken = records.takeAt(i);
        RebuildFrom(records);
        return vp::makeDeclaration(taken);
    }
    return nullptr;
}

void CDTView::AnnounceChange(const QStringList& names)
{
    Q_UNUSED(names)
    const QString retyped = m_retypedName;
    const QString newType = m_retypedType;
    // Cleared before the early return, so that a retype that could not be announced is not
    // reported with a later change.
    m_retypedName.clear();
    m_retypedType.clear();
    CBaseType* type = dataType();
    if (!type || !CAppGlobalFunc::GetStation())
        return;
    vp::decledit::announceTypeChange(type);
    if (!retyped.isEmpty() && IsElementUsed(retyped))
        emit sendHandelIlledalReferToDtWin(m_typeName, newType, retyped, vp::dtrefer::TypeChanged, typeKind());
}

bool CDTView::IsTypeDeclared() const
{
    CStation* station = CAppGlobalFunc::GetStation();
    const CBaseType* type = dataType();
    return station && type && vp::varmodel::isTypeDeclared(*station, type->GetName());
}

void CDTView::OnDelPin()
{
    // The declarations are gone by the time the deletion is announced.
    m_deleting.clear();
    // NotifyDeleted takes the element types from these copies, which last only until the base call
    // has returned.
    QList<int> rows;
    if (isEditable() && getSelectedRows(rows))
        for (int row : qAsConst(rows))
            if (const CBaseDB* var = varAt(row))
                m_deleting.insert(vp::nameKey(var->GetName()), var->ToRecord());
    CVarBaseView::OnDelPin();
    m_deleting.clear();
}

void CDTView::NotifyDeleted(const QStringList& names)
{
    for (const QString& name : names) {
        const vp::VarRecord record = m_deleting.value(vp::nameKey(name));
        if (IsElementUsed(name))
            emit sendHandelIlledalReferToDtWin(m_typeName, ElementType(record), name, vp::dtrefer::Deleted,
                                               typeKind());
    }
}

void CDTView::NotifyRenamed(const QString& oldName, const QString& newName, int row)
{
    // The row must already hold the new name: its record gives the element type, while the test
    // for use still goes by the old name.
    const CBaseDB* var = varAt(row);
    if (var && IsElementUsed(oldName))
        emit sendReplaceReferToDtWin(m_typeName, ElementType(var->ToRecord()), oldName, newName);
}
