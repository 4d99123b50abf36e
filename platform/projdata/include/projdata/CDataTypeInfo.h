#pragma once
// The one table of elementary IEC types: id, name and byte size. Everything
// in the model that needs a type's name or size asks here.

#include <projdata/VpCodes.h>

#include <QObject>
#include <QString>
#include <QStringList>

namespace vp {

struct TypeTable {
    struct Entry {
        qint8 id;
        const char* name;  // the name GetIECType gives for the id
        int size;          // bytes; -1 when the type has no fixed size
    };

    // The entry of an id, or null.
    static const Entry* byId(int id);
    // The id of an elementary type name ("BIT", "BOOL", "INT", ... "TOD",
    // "DT", "POINTER", "STRING", "REF", "ZO"), any letter case, surrounding
    // blanks ignored; -1 for any other text (a STRING with a length too).
    static int idOfName(const QString& name);
    // Long spellings accepted in declarations: TIME_OF_DAY, DATE_AND_TIME.
    static int idOfDeclaredName(const QString& name);
    // The names a declaration may use for an elementary variable.
    static QStringList elementaryNames();
    // True for the ids of elementary variables (not STRING, array, enum,
    // struct, pointer, reference, FB instance, ZO or no type).
    static bool isElementary(int id);
};

}  // namespace vp

// Type information of the model, answered from vp::TypeTable.
class CDataTypeInfo : public QObject {
    Q_OBJECT
public:
    // The size in bytes of an IEC type id; false (size untouched) for ids
    // without a fixed size.
    static bool GetMemorySizeOfIECType(int& size, int typeId);
    // The id of a type name, -1 when it is no elementary type name.
    static int GetIECType(const QString& name);
    // The name of an id ("" when it has none).
    static QString GetIECType(int typeId);
};
