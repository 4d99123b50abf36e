#pragma once
// Variable files: global variables of chosen groups as XML (UTF-8).
//
//   <VarList version="1">
//     <Group name="G1" flag="1">
//       <Var name="a" type="INT" init="1" addr="%MW0" comment="" kks="" retain="0" readonly="0"/>
//     </Group>
//     <Pou name="Main"> ... Var ... </Pou>      (a program's own group)
//   </VarList>
//
// retain: 0 none, 1 RETAIN, 2 PERSISTENT; readonly: 0 or 1.
//
// The import follows the options (COptionsInfo): import mode 0 empties each
// group the file names before importing into it, 1 adds; in add mode a
// variable of an existing name is overwritten (same-name mode 1) or left
// as it is (0). A file that is not read to its end as a variable file
// imports nothing. Unknown groups become new common groups; a program's
// group is imported only when the program exists. Variables whose name,
// type or address is not valid, or whose name a variable of another global
// group has, are reported in the output window and skipped.

#include <QString>
#include <QStringList>

class QWidget;

class VarXmlImport {
public:
    enum Result { Ok = 0, FileError = 1, FormatError = 2, NoProject = 3 };

    VarXmlImport();
    ~VarXmlImport();

    // Imports the variables of a file into the open project; Result.
    int ReadContent(const QString& path);
    // Forgets the names of the last import.
    void ClearImportInfo();

    // Groups the import created and programs whose variables it changed.
    QStringList addedGroups;
    QStringList changedPous;

    int importedCount() const { return m_imported; }
    int skippedCount() const { return m_skipped; }

private:
    int m_imported = 0;
    int m_skipped = 0;
};

class VarXmlExport {
public:
    explicit VarXmlExport(QWidget* parent = nullptr);

    // Asks for the file (through the UI seam; the folder is remembered as
    // CAppGlobalFunc::SetVarXmlPath) and writes the groups; true when written.
    bool saveVarToXmlFile(const QStringList& groups);
    // Writes the groups to path (replacing it only when complete); false and
    // the reason when it cannot.
    static bool writeFile(const QString& path, const QStringList& groups, QString* error = nullptr);

private:
    QWidget* m_parent;
};
