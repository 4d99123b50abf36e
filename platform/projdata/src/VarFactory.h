#pragma once
// Building variables from type texts (inside the model only).

#include <projdata/CBaseDB.h>

class CBaseType;
class CPOU;

namespace vp {

struct VarFactory {
    enum class Named { Unknown, Enum, Struct, FunctionBlock };

    // What a type name names in the current station and its libraries.
    static Named resolve(const QString& name, CBaseType** type = nullptr, CPOU** fbPou = nullptr);
    // The type id of a parsed type; TypeId::Gone for an unknown name,
    // TypeId::NoType for null.
    static qint8 typeIdOfSpec(const TypeSpec* spec);
    static bool structHasFBMember(const QString& typeName);
    // The members of a structure type / function block as new variables
    // (no parent). False and err when the type is unknown or recursive.
    static bool buildStructMembers(const QString& typeName, QList<CBaseDB*>& out, int& err, bool keepUnknown);
    static bool buildFBMembers(const QString& fbName, QList<CBaseDB*>& out, int& err, bool keepUnknown);
    static void adopt(CStructDB* var, const QList<CBaseDB*>& members);
    static void adopt(CFunctionBlockDB* var, const QList<CBaseDB*>& members);
};

}  // namespace vp
