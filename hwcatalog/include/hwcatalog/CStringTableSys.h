#pragma once
// The system string table: display texts behind "@key@" placeholders.
//
// Catalog files write a text that the user sees as a key between two '@'
// signs; whoever shows such a text passes it through GetStringTableValue,
// which replaces it by the text of the table file
// "config/String_Table_SYS_zh.ini" (GBK). Keys of a group are written
// "Group/Key"; keys compare exactly.

#include <QMap>
#include <QString>

class CStringTableSys {
public:
    // The table, read on the first call (and after ReleaseInstance).
    static CStringTableSys* getInstance();
    static void ReleaseInstance();

    // "@key@" gives the table's text of key, or key itself when the table
    // lacks it; any other text comes back unchanged.
    QString GetStringTableValue(const QString& text) const;

    static CStringTableSys* m_pInstance;

private:
    CStringTableSys();
    ~CStringTableSys() = default;
    CStringTableSys(const CStringTableSys&) = delete;
    CStringTableSys& operator=(const CStringTableSys&) = delete;

    // The table file's path when it exists, else "".
    static QString GetStringTableFilePath();
    void ReadStringTabel(const QString& path);

    QMap<QString, QString> m_table;  // key as written -> text
};
