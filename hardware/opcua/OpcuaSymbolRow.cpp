/*
 * Keeps symbol table rows in step with the project's variables: a row copies a variable's
 * description, and a later comparison tells whether the copy still holds. New and refreshed rows
 * pass through the same copying step, so both get the same default access right. Group and
 * variable name together form the key that finds a row again.
 */
#include "opcua/OpcuaSymbolRow.h"

#include <projdata/CBaseDB.h>
#include <projdata/VpCodes.h>

OpcuaSymbolRow::OpcuaSymbolRow(CBaseDB* var, const QString& group) : groupName(group)
{
    setFromDB(var);
}

void OpcuaSymbolRow::setFromDB(CBaseDB* var)
{
    if (!var)
        return;
    varName = var->GetName();
    typeName = var->GetType();
    typeId = quint8(var->GetTypeID());
    comment = var->GetComment();
    area = var->GetRefID();
    address = var->GetAddress();
    // Overwrites a right the user has chosen, so a caller refreshing an existing row has to save
    // and restore it.
    writable = area == kReadOnlyArea ? 0 : 1;
}

int OpcuaSymbolRow::matchesDB(CBaseDB* var) const
{
    if (!var)
        return 1;
    if (var->GetName().toUpper() != varName.toUpper() || var->GetType() != typeName ||
        quint8(var->GetTypeID()) != typeId || quint32(var->GetRefID()) != area || var->GetAddress() != address)
        return 1;
    // Reached only when everything else agrees, so 2 never hides a change of type or address.
    return var->GetComment() != comment ? 2 : 0;
}

QString MakeOpcuaSymbolKey(const QString& group, const QString& var)
{
    return group.toUpper() + QLatin1Char(',') + var.toUpper();
}

QString MakeOpcuaSymbolKey(const OpcuaSymbolRow& row)
{
    return MakeOpcuaSymbolKey(row.groupName, row.varName);
}

quint32 symbolByteSize(quint8 typeId)
{
    using namespace vp::TypeId;
    switch (qint8(typeId)) {
    case Bool:
    case Byte:
    case Bit:
    case SInt:
    case USInt:
        return 1;
    case Int:
    case Word:
    case Enum:
    case UInt:
        return 2;
    case DInt:
    case DWord:
    case Real:
    case UDInt:
    case Time:
    case Date:
    case Tod:
    case Dt:
        return 4;
    case LReal:
    case LInt:
    case ULInt:
    case LWord:
        return 8;
    default:
        return 0;
    }
}
