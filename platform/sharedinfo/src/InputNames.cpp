#include "InputNames.h"

#include <corefunc/Keywords.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CBaseType.h>
#include <projdata/CPOU.h>
#include <projdata/CStation.h>
#include <projdata/ServiceContainers.h>
#include <projdata/VarContainers.h>

#include <QSet>

#include <algorithm>

namespace vp::input {

namespace {

void sortByName(QList<Entry>& entries)
{
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
}

void sortNames(QStringList& names)
{
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
}

// Adds each variable whose name is not taken yet.
void addVars(QList<Entry>& out, QSet<QString>& seen, const QList<CBaseDB*>& vars)
{
    for (const CBaseDB* var : vars) {
        if (!var || !var->GetShow())
            continue;
        const QString k = var->GetName().toUpper();
        if (k.isEmpty() || seen.contains(k))
            continue;
        seen.insert(k);
        out.append({var->GetName(), var->GetDisplayType(), var->GetComment()});
    }
}

CPOU* outermost(CPOU* pou)
{
    while (pou && pou->GetFatherPOU())
        pou = pou->GetFatherPOU();
    return pou;
}

QString pouKind(quint8 type)
{
    switch (type) {
    case vp::PouType::Program: return QStringLiteral("PROGRAM");
    case vp::PouType::FunctionBlock: return QStringLiteral("FUNCTION_BLOCK");
    case vp::PouType::Function: return QStringLiteral("FUNCTION");
    default: return QString();
    }
}

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.');
}

}  // namespace

QList<Entry> scopeVariables(CPOU* pou)
{
    QList<Entry> out;
    QSet<QString> seen;
    for (CPOU* p = pou; p; p = p->GetFatherPOU())
        if (const CLocalVarContainer* locals = p->GetLocalVarContainer())
            addVars(out, seen, locals->AllVars());
    CStation* station = CAppGlobalFunc::GetStation();
    if (station) {
        CDBContainer& db = station->GetDBContainer();
        const CPOU* program = outermost(pou);
        if (program && program->GetPOUType() == vp::PouType::Program)
            if (const CGlobalVarContainer* own = db.LookupPRGVarContainer(program->GetPOUName()))
                addVars(out, seen, own->GetVarList());
        for (const CGlobalVarContainer* group : db.GroupList())
            if (group && (group->GetGroupFlag() == vp::GroupFlag::Common ||
                          group->GetGroupFlag() == vp::GroupFlag::Library))
                addVars(out, seen, group->GetVarList());
    }
    sortByName(out);
    return out;
}

QList<Entry> programVariables(const QString& program)
{
    QList<Entry> out;
    QSet<QString> seen;
    CStation* station = CAppGlobalFunc::GetStation();
    CPOU* p = station ? station->POUs().Lookup(program) : nullptr;
    if (!p || p->GetPOUType() != vp::PouType::Program)
        return out;
    if (const CGlobalVarContainer* own = station->GetDBContainer().LookupPRGVarContainer(p->GetPOUName()))
        addVars(out, seen, own->GetVarList());
    return out;
}

QList<Entry> programs()
{
    QList<Entry> out;
    if (CStation* station = CAppGlobalFunc::GetStation())
        for (const CPOU* p : station->POUs().InOrder())
            if (p && p->GetPOUType() == vp::PouType::Program)
                out.append({p->GetPOUName(), pouKind(p->GetPOUType()), p->GetPOUDesc()});
    sortByName(out);
    return out;
}

QList<Entry> members(CBaseDB* var)
{
    QList<CBaseDB*> list;
    if (auto* fb = qobject_cast<CFunctionBlockDB*>(var))
        list << fb->GetInputs() << fb->GetOutputs() << fb->GetInOuts();
    else if (auto* st = qobject_cast<CStructDB*>(var))
        list << st->GetMembers();
    QList<Entry> out;
    for (const CBaseDB* m : qAsConst(list))
        if (m)
            out.append({m->GetName(), m->GetDisplayType(), m->GetComment()});
    return out;
}

CBaseDB* resolve(CPOU* pou, const QString& path)
{
    const QString text = path.trimmed();
    if (text.isEmpty())
        return nullptr;
    int cut = 0;
    while (cut < text.size() && text.at(cut) != QLatin1Char('.') && text.at(cut) != QLatin1Char('['))
        ++cut;
    const QString head = text.left(cut);
    const QString rest = text.mid(cut);
    CBaseDB* start = nullptr;
    for (CPOU* p = pou; p && !start; p = p->GetFatherPOU())
        p->LookupLocalVar(head, start);
    if (!start && pou)
        pou->LookupGlobalVar(head, start);
    CStation* station = CAppGlobalFunc::GetStation();
    if (!start && station)
        station->GetDBContainer().LookUp(head, start);
    if (start) {
        CBaseDB* found = nullptr;
        return rest.isEmpty() ? start : (vp::lookupMemberPath(start, rest, found) ? found : nullptr);
    }
    // "PRG.x...": a variable of a program's group.
    if (!station || !rest.startsWith(QLatin1Char('.')))
        return nullptr;
    QString tail = rest.mid(1);
    int next = 0;
    while (next < tail.size() && tail.at(next) != QLatin1Char('.') && tail.at(next) != QLatin1Char('['))
        ++next;
    if (!station->GetDBContainer().LookUpInPRG(head, tail.left(next), start) || !start)
        return nullptr;
    CBaseDB* found = nullptr;
    return next >= tail.size() ? start : (vp::lookupMemberPath(start, tail.mid(next), found) ? found : nullptr);
}

QStringList boxTypeNames()
{
    QStringList names;
    QSet<QString> seen;
    const auto add = [&](const QString& name) {
        const QString k = name.trimmed().toUpper();
        if (!k.isEmpty() && !seen.contains(k)) {
            seen.insert(k);
            names << name.trimmed();
        }
    };
    const vp::keywords::Table ops = vp::keywords::operatorKeywords();
    for (int i = 0; i < ops.count; ++i)
        add(QLatin1String(ops.words[i]));
    add(QStringLiteral("TRUNC"));
    const vp::keywords::Table conv = vp::keywords::conversionTypeNames();
    for (int i = 0; i < conv.count; ++i)
        for (int j = 0; j < conv.count; ++j)
            if (i != j)
                add(QLatin1String(conv.words[i]) + QStringLiteral("_TO_") + QLatin1String(conv.words[j]));
    if (CStation* station = CAppGlobalFunc::GetStation()) {
        for (const CPOU* p : station->POUs().InOrder())
            if (p && p->GetPOUType() <= vp::PouType::Function)
                add(p->GetPOUName());
        if (CBaseLibContainer* libs = station->GetBaseLibContainer())
            for (const QString& name : libs->LibraryPOUNames())
                add(name);
    }
    sortNames(names);
    return names;
}

QStringList typeNames()
{
    QStringList elementary;
    const vp::keywords::Table types = vp::keywords::typeKeywords();
    for (int i = 0; i < types.count; ++i) {
        const QString t = QLatin1String(types.words[i]);
        // Forms that need more text than a name.
        if (t != QLatin1String("ARRAY") && t != QLatin1String("POINTER") && t != QLatin1String("REF"))
            elementary << t;
    }
    QStringList user;
    QSet<QString> seen;
    if (CStation* station = CAppGlobalFunc::GetStation()) {
        const auto add = [&](const QString& name) {
            const QString k = name.trimmed().toUpper();
            if (!k.isEmpty() && !seen.contains(k)) {
                seen.insert(k);
                user << name.trimmed();
            }
        };
        for (const CBaseType* t : station->ProjectTypeList())
            if (t)
                add(t->GetName());
        for (const CBaseType* t : station->LibTypeList())
            if (t)
                add(t->GetName());
        for (const CPOU* p : station->POUs().InOrder())
            if (p && p->GetPOUType() == vp::PouType::FunctionBlock)
                add(p->GetPOUName());
        if (CBaseLibContainer* libs = station->GetBaseLibContainer()) {
            for (const QString& name : libs->LibraryPOUNames()) {
                QString file;
                CPOU* p = nullptr;
                if (libs->GetPOUAndLibName(name, file, p) && p && p->GetPOUType() == vp::PouType::FunctionBlock)
                    add(p->GetPOUName());
            }
        }
    }
    sortNames(user);
    return elementary + user;
}

QString trailingPath(const QString& text)
{
    int i = text.size();
    int depth = 0;
    while (i > 0) {
        const QChar c = text.at(i - 1);
        if (c == QLatin1Char(']')) {
            ++depth;
        } else if (c == QLatin1Char('[')) {
            if (depth == 0)
                break;
            --depth;
        } else if (depth == 0 && !isNameChar(c)) {
            break;
        }
        --i;
    }
    return depth == 0 ? text.mid(i) : QString();
}

}  // namespace vp::input
