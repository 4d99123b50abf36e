#include <projdata/CCheckIdentifierName.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CBaseType.h>
#include <projdata/CPOU.h>
#include <projdata/CStation.h>
#include <projdata/Messages.h>
#include <projdata/ServiceContainers.h>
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

bool CCheckIdentifierName::IsNamedLikeTypeOrCallable(const QString& name, const CPOU* self) const
{
    const QString n = name.trimmed();
    if (n.isEmpty())
        return false;
    const QByteArray bytes = vp::local8::encode(n);
    if (CoreFunc::IsIECKeyWords(bytes.constData(), -1) || CoreFunc::IsConvertFunKeyWord(n))
        return true;
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station)
        return false;
    const QString k = key(n);
    const bool own = self && key(self->GetPOUName()) == k;
    // A function block is its own type: that type is no clash for the
    // block's own name.
    for (const QMap<QString, CBaseType*>* types :
         {&station->ProjectTypeMap(), &station->LibTypeMap(), &station->FBTypeMap()}) {
        const auto found = types->constFind(k);
        if (found != types->cend() && !(own && (!found.value() || found.value()->GetKind() == vp::UserTypeKind::FunctionBlock)))
            return true;
    }
    if (!own) {
        CPOU* pou = station->POUs().Lookup(k);
        if (pou && (pou->GetPOUType() == vp::PouType::FunctionBlock || pou->GetPOUType() == vp::PouType::Function))
            return true;
    }
    if (CBaseLibContainer* libs = station->GetBaseLibContainer()) {
        QString file;
        CPOU* pou = nullptr;
        if (libs->GetPOUAndLibName(k, file, pou) && pou && pou != self &&
            (pou->GetPOUType() == vp::PouType::FunctionBlock || pou->GetPOUType() == vp::PouType::Function))
            return true;
    }
    return false;
}

CError* CCheckIdentifierName::NameInUseError(const QString& name, char moduleType, const QString& module, int row,
                                              int kind)
{
    auto* error = new CError;
    error->SetErrorIndex(kNameInUseIndex);
    error->SetErrorContent(QStringLiteral("变量名“%1”已被使用！").arg(name));
    error->SetErrorPosition(moduleType, module, name, qint16(qBound(1, row, 0x7FFF)), 0, qint8(kind), 0);
    return error;
}

CError* CCheckIdentifierName::PouNameInUseError(const CPOU& pou, char moduleType)
{
    auto* error = new CError;
    error->SetErrorIndex(kNameInUseIndex);
    error->SetErrorContent(QStringLiteral("POU名“%1”已被使用！").arg(pou.GetPOUName()));
    error->SetErrorPosition(moduleType, pou.GetPOUName(), QString(), -1, -1, -1, -1);
    return error;
}
