#include <projdata/CCheckIdentifierName.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CPOU.h>
#include <projdata/CStation.h>
#include <projdata/VarContainers.h>
#include <projdata/NameKey.h>

#include <base/Local8.h>
#include <corefunc/CoreFunc.h>

namespace {

QString key(const QString& name)
{
    return vp::nameKey(name);
}

bool usedByPouOrType(const CStation* station, const QString& k)
{
    auto* s = const_cast<CStation*>(station);
    return s->POUs().Map().contains(k) || s->ProjectTypeMap().contains(k) || s->LibTypeMap().contains(k) ||
           s->FBTypeMap().contains(k);
}

}  // namespace

bool CCheckIdentifierName::IsIdentifier(const QString& name)
{
    const QString n = name.trimmed();
    return !n.isEmpty() && CoreFunc::IsValidSymbol(vp::local8::encode(n).constData());
}

bool CCheckIdentifierName::CheckForGlobalGroup(const QString& name) const
{
    if (!IsIdentifier(name))
        return false;
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station)
        return true;
    const QString k = key(name);
    return !station->GroupMap().contains(k) && !usedByPouOrType(station, k) &&
           !station->Tasks().GetCurrentTask(name);
}

bool CCheckIdentifierName::CheckForUTType(const QString& name) const
{
    if (!IsIdentifier(name))
        return false;
    CStation* station = CAppGlobalFunc::GetStation();
    return !station || (!usedByPouOrType(station, key(name)) && !station->GroupMap().contains(key(name)));
}

bool CCheckIdentifierName::CheckForGlobalVar(const QString& name) const
{
    if (!CheckForVar(name))
        return false;
    CStation* station = CAppGlobalFunc::GetStation();
    CBaseDB* var = nullptr;
    return !station || !station->GetDBContainer().LookUp(name, var);
}

bool CCheckIdentifierName::CheckForVar(const QString& name) const
{
    if (!IsIdentifier(name))
        return false;
    CStation* station = CAppGlobalFunc::GetStation();
    return !station || !usedByPouOrType(station, key(name));
}

bool CCheckIdentifierName::CheckForLocalVar(const QString& name, CPOU* pou) const
{
    if (!CheckForVar(name))
        return false;
    CBaseDB* var = nullptr;
    return !pou || !pou->LookupLocalVar(name, var);
}
