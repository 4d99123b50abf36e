#pragma once
// One published variable of an OPC UA server (a row of its symbol table):
// the variable's group, name, type, comment, address and the access right
// the server grants, with the row key and the bytes the row counts against
// the server's limit.

#include <QString>
#include <QtGlobal>

class CBaseDB;

struct OpcuaSymbolRow {
    // Variables of this reference id (the system area) are read-only for
    // OPC UA clients.
    static constexpr quint32 kReadOnlyArea = 5;

    QString groupName;   // the group as given when the row was made
    QString varName;
    QString typeName;
    quint8 typeId = 0;
    QString comment;
    quint8 writable = 0;  // 1: clients may write the variable
    quint32 area = 0;     // the variable's reference id
    QString address;

    OpcuaSymbolRow() = default;
    // The variable's fields under the group name; writable unless the
    // variable lies in the read-only area. A null variable gives a row of
    // the group name alone.
    OpcuaSymbolRow(CBaseDB* var, const QString& group);

    // Every field but the group name from the variable again; writable as a
    // new row would be. Nothing for a null variable.
    void setFromDB(CBaseDB* var);
    // 0 unchanged; 2 only the comment differs; 1 the variable is missing or
    // its name (any case), type text, type id, reference id or address
    // differs.
    int matchesDB(CBaseDB* var) const;
};

// "<GROUP>,<VARIABLE>", both upper-cased.
QString MakeOpcuaSymbolKey(const OpcuaSymbolRow& row);
QString MakeOpcuaSymbolKey(const QString& group, const QString& var);

// The bytes a published variable of that IEC type id takes in the server: 1
// for BOOL, BYTE, SINT, USINT; 2 for INT, WORD, UINT; 4 for DINT, DWORD,
// REAL, UDINT, TIME, DATE, TOD, DT; 8 for LREAL, LINT, ULINT, LWORD; 0 for
// every other id (types the server does not publish).
quint32 symbolByteSize(quint8 typeId);
