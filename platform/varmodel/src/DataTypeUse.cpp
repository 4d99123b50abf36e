/*
 * Finds out whether a project still uses a data type or one of its enumeration values. Both
 * questions walk the declarations through anyDeclaration, which hands each one to a test and stops
 * at the first that answers true. The type question compares the declared types, the value
 * question searches the initial values and then the cross table.
 */
#include "DataTypeUse.h"

#include <projdata/CBaseDB.h>
#include <projdata/CBaseType.h>
#include <projdata/CPOU.h>
#include <projdata/CStation.h>
#include <projdata/Messages.h>
#include <projdata/NameKey.h>
#include <projdata/TypeText.h>
#include <projdata/VarContainers.h>

#include <QRegularExpression>

#include <functional>

namespace vp::varmodel {

namespace {

// Every declaration of the project: variables of groups and POUs, and the
// members of structures; stops when fn answers true.
bool anyDeclaration(CStation& station, const std::function<bool(const CBaseDB*)>& fn)
{
    for (const CGlobalVarContainer* g : station.GroupList())
        for (const CBaseDB* v : g->GetVarList())
            if (fn(v))
                return true;
    for (CPOU* pou : station.POUs().InOrder()) {
        QList<CPOU*> pous{pou};
        // The children of a POU have local variables of their own, so they are searched along with
        // it.
        pous += pou->GetChildPOUMap().InOrder();
        for (CPOU* p : qAsConst(pous))
            if (const CLocalVarContainer* locals = p->GetLocalVarContainer())
                for (const CBaseDB* v : locals->AllVars())
                    if (fn(v))
                        return true;
    }
    // Library structures count too: their members can be declared of the type.
    for (const QList<CBaseType*>* types : {&station.ProjectTypeList(), &station.LibTypeList()})
        for (const CBaseType* t : *types)
            if (const auto* s = qobject_cast<const CStructType*>(t))
                for (const CBaseDB* m : s->GetMembers())
                    if (fn(m))
                        return true;
    return false;
}

}  // namespace

bool isTypeDeclared(CStation& station, const QString& typeName)
{
    const QString wanted = vp::nameKey(typeName);
    // A blank name would otherwise be compared with whatever root name a declaration yields.
    if (wanted.isEmpty())
        return false;
    return anyDeclaration(station, [&](const CBaseDB* v) {
        vp::TypeSpec spec;
        // A declaration whose type text cannot be parsed is passed over and does not count as a
        // use.
        return vp::parseTypeText(v->GetDisplayType(), spec) == vp::MakeVarError::Ok &&
               vp::nameKey(spec.rootName()) == wanted;
    });
}

bool isEnumValueReferred(CStation& station, const QString& typeName, const QString& value)
{
    const QString name = value.trimmed();
    if (name.isEmpty())
        return false;
    // The value as a word of its own, alone or after "TYPE#" of this type.
    const QRegularExpression word(QStringLiteral("(?<![\\w#])(%1#)?%2(?!\\w)")
                                      .arg(QRegularExpression::escape(typeName.trimmed()),
                                           QRegularExpression::escape(name)),
                                  QRegularExpression::CaseInsensitiveOption);
    // For type COLOR and value RED, "RED" and "COLOR#RED" match, also within "(c := RED)", while
    // "INFRARED", "REDDISH" and "OTHER#RED" do not.
    if (anyDeclaration(station, [&](const CBaseDB* v) { return word.match(v->GetInitValue()).hasMatch(); }))
        return true;
    return station.GetCrossTable().ByVariable().contains(vp::nameKey(name));
}

}  // namespace vp::varmodel
