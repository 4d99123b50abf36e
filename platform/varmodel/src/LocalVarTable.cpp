/*
 * Serves the variable table from one declaration section of a POU's local container. Reads,
 * inserts, removals and name checks go from m_pou to GetLocalVarContainer(), and a missing POU or
 * container gives an empty or negative answer. The lock is settled by the outermost owner of the
 * POU.
 */
#include "LocalVarTable.h"

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseType.h>
#include <projdata/CPOU.h>
#include <projdata/CStation.h>
#include <projdata/DeclEdit.h>
#include <projdata/VarContainers.h>

namespace {

QString key(const QString& name)
{
    return name.trimmed().toUpper();
}

// Kinds without a case of their own share m_internals. The list returned still belongs to the
// container.
const QList<CBaseDB*>* listOf(const CLocalVarContainer* c, int kind)
{
    switch (kind) {
    case vp::VarKind::Input:
        return &c->m_inputs;
    case vp::VarKind::Output:
        return &c->m_outputs;
    case vp::VarKind::InOut:
        return &c->m_inOuts;
    default:
        return &c->m_internals;
    }
}

}  // namespace

CLocalVarTable::CLocalVarTable(CPOU* pou, int varKind, QWidget* parent)
    : CVarBaseView(parent), m_pou(pou), m_kind(varKind)
{
}

CPOU* CLocalVarTable::pou() const
{
    return m_pou;
}

QList<CBaseDB*> CLocalVarTable::Vars() const
{
    const CLocalVarContainer* c = m_pou ? m_pou->GetLocalVarContainer() : nullptr;
    return c ? *listOf(c, m_kind) : QList<CBaseDB*>();
}

bool CLocalVarTable::InsertVarAt(CBaseDB* var, int pos)
{
    CLocalVarContainer* c = m_pou ? m_pou->GetLocalVarContainer() : nullptr;
    return c && c->InsertVar(var, m_kind, pos);
}

CBaseDB* CLocalVarTable::TakeVar(const QString& name)
{
    CLocalVarContainer* c = m_pou ? m_pou->GetLocalVarContainer() : nullptr;
    return c ? c->RemoveVar(name, false) : nullptr;
}

// Searches the container as a whole, not just this section, so an output's name counts as used for
// an input too. Passing the variable itself as except lets it keep its name.
bool CLocalVarTable::NameInUse(const QString& name, const CBaseDB* except) const
{
    const CLocalVarContainer* c = m_pou ? m_pou->GetLocalVarContainer() : nullptr;
    CBaseDB* var = nullptr;
    return c && c->Lookup(name, var) && var != except;
}

bool CLocalVarTable::AllowsAddress() const
{
    // Located variables belong to programs and global groups.
    return m_pou && m_pou->GetPOUType() == vp::PouType::Program;
}

bool CLocalVarTable::IsLockedByModel() const
{
    if (!m_pou)
        return true;
    // Child POUs are locked together with their outermost father.
    CPOU* owner = m_pou;
    while (owner->GetFatherPOU())
        owner = owner->GetFatherPOU();
    // A library POU (not one of the open document) is shown, never changed.
    CStation* station = CAppGlobalFunc::GetStation();
    CPOU* inDocument = nullptr;
    // The pointers are compared because a library POU may share its name with a project POU and
    // must still count as locked.
    if (!station || !station->POUs().Lookup(key(owner->GetPOUName()), inDocument) || inDocument != owner)
        return true;
    return owner->GetPOUReadOnlyOrRW() == 1 || !CAppGlobalFunc::IsPOUEditAuthority(owner);
}

void CLocalVarTable::AnnounceChange(const QStringList& names)
{
    Q_UNUSED(names)
    vp::decledit::announceLocalChange(m_pou);
}
