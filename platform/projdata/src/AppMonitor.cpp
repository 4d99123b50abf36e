// Monitoring registrations of function locals and pointer variables, and the
// way from a data address back to the variable that lives there.

#include "AppState.h"

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>
#include <projdata/Layout.h>

using vp::detail::app;

namespace {

using Registrations = QList<QPair<QPointer<CBaseDB>, QPointer<CPOU>>>;

void add(Registrations& list, CBaseDB* var, CPOU* pou)
{
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& r) { return r.first.isNull(); }), list.end());
    if (!var || var->GetOnlineRefNum() <= 0)
        return;
    for (const auto& r : qAsConst(list))
        if (r.first == var)
            return;
    list.append({QPointer<CBaseDB>(var), QPointer<CPOU>(pou)});
}

void update(Registrations& list, CBaseDB* var)
{
    list.erase(std::remove_if(list.begin(), list.end(),
                              [var](const auto& r) {
                                  return r.first.isNull() || (var && r.first == var && var->GetOnlineRefNum() <= 0);
                              }),
               list.end());
}

QList<QPair<CBaseDB*, CPOU*>> live(const Registrations& list)
{
    QList<QPair<CBaseDB*, CPOU*>> out;
    for (const auto& r : list)
        if (r.first)
            out.append({r.first.data(), r.second.data()});
    return out;
}

// Searches an object of type `type` that starts at data byte `base` for an
// instance of FB type `fb` at `target`.
bool findInstance(const QString& type, qint64 base, qint64 target, const QString& fb, QString& path, int depth = 0)
{
    vp::Layout::TypeInfo info;
    if (depth > 32 || !vp::Layout::typeInfo(type, info) || target < base || target >= base + info.size)
        return false;
    if (info.typeId == vp::TypeId::FBInstance && base == target && info.canonical == fb)
        return true;
    if (info.typeId == vp::TypeId::Array && info.elementSize > 0) {
        const qint64 index = (target - base) / info.elementSize;
        // Element index back to subscripts (last one fastest).
        QStringList subs;
        qint64 rest = index;
        for (int d = info.bounds.size() - 1; d >= 0; --d) {
            const qint64 count = qint64(info.bounds.at(d).second) - info.bounds.at(d).first + 1;
            subs.prepend(QString::number(info.bounds.at(d).first + rest % count));
            rest /= count;
        }
        QString inner;
        if (!findInstance(info.elementType, base + index * info.elementSize, target, fb, inner, depth + 1))
            return false;
        path = QLatin1Char('[') + subs.join(QLatin1Char(',')) + QLatin1Char(']') + inner;
        return true;
    }
    if (info.typeId != vp::TypeId::Struct && info.typeId != vp::TypeId::FBInstance)
        return false;
    QList<vp::Layout::Member> members;
    if (!vp::Layout::members(info.canonical, members))
        return false;
    for (const vp::Layout::Member& m : qAsConst(members)) {
        if (m.bit >= 0 || m.kind == vp::VarKind::InOut)
            continue;
        QString inner;
        if (findInstance(m.typeText, base + m.offset, target, fb, inner, depth + 1)) {
            path = QLatin1Char('.') + m.name + inner;
            return true;
        }
    }
    return false;
}

}  // namespace

void CAppGlobalFunc::AddOnlineVars2FunLocalVarList(CBaseDB* var, CPOU* pou)
{
    add(app().funLocalList, var, pou);
}

void CAppGlobalFunc::UpdateOnlineVars2FunLocalVarList(CBaseDB* var)
{
    update(app().funLocalList, var);
}

QList<QPair<CBaseDB*, CPOU*>> CAppGlobalFunc::GetOnlineFunLocalVarList()
{
    return live(app().funLocalList);
}

void CAppGlobalFunc::AddOnlineVars2PointerMonitorVarList(CBaseDB* var, CPOU* pou)
{
    add(app().pointerList, var, pou);
}

void CAppGlobalFunc::UpdateOnlineVars2PointerMonitorVarList(CBaseDB* var)
{
    update(app().pointerList, var);
}

QList<QPair<CBaseDB*, CPOU*>> CAppGlobalFunc::GetOnlinePointerMonitorVarList()
{
    return live(app().pointerList);
}

bool CAppGlobalFunc::GetVarInfobyAddress(quint32 address, quint16& area, quint32& offset)
{
    if (address < vp::Layout::kDataBase)
        return false;
    return vp::Layout::current().areaOfDataOffset(address - vp::Layout::kDataBase, area, offset);
}

bool CAppGlobalFunc::LookupFBInstanceDB(const QString& pou, quint16 area, quint32 offset, QString& instance)
{
    const QString fb = pou.trimmed().toUpper();
    if (fb.isEmpty())
        return false;
    const vp::Layout& layout = vp::Layout::current();
    const qint64 target = qint64(layout.areaStart(area)) + offset;
    for (const vp::Layout::Placement& p : layout.placements()) {
        if (p.area != area || p.bit >= 0)
            continue;
        QString path;
        if (findInstance(p.typeText, p.dataOffset, target, fb, path)) {
            instance = p.qualifiedName + path;
            return true;
        }
    }
    return false;
}
