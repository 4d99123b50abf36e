#pragma once
// The installation's diagnosis configuration: per node type (a model name,
// "<module>_<protocol>" for a protocol on a given module, "CANopenSlave")
// the record a new node expands into its diagnosis group. Read once from
// <install root>/Target/HardWare/DiagnoseCfg.xml:
//
//   <DiagnoseCfg>
//     <Module key="NX765" name="NX765Diag" version="1.0" area="5" size="4"
//             base="0" end="1000" partner="1">
//       <Var name="NX765_%1_Fault_Local" type="BOOL" comment="本机 ..."
//            init="FALSE" bits="1" strlen="0"/>
//     </Module>
//   </DiagnoseCfg>
//
// Keys are compared without case. A file that is missing or unreadable
// gives an empty configuration (every lookup null); a bad entry is skipped
// with a debug line, the others stay usable.

#include <projdata/DiagnoseRecords.h>

#include <QMap>
#include <QString>

class CDiagnoseCfg {
public:
    static CDiagnoseCfg* getInstance();
    // Forgets the configuration; the next getInstance reads the file again.
    // Records handed out before are gone with it.
    static void ReleaseInstance();

    // The record of a key, null when there is none. Lives as long as the
    // configuration object.
    const DIAGNOSEMODULE* getDiagnoseCfg(const QString& key) const;
    // The record of another maker's DP slave: the "OtherDP" entry with the
    // slave's name and its size set to the slave's diagnosis length (bytes,
    // at least 1); null without that entry or for a length of 0.
    const DIAGNOSEMODULE* getOtherDPDiagnoseCfg(const QString& name, int maxDiagLen);

    // Reads a configuration text; false (and nothing kept) when it is not a
    // well-formed document with the "DiagnoseCfg" root. `error` says why.
    bool loadFromXml(const QByteArray& xml, QString* error = nullptr);
    int count() const { return m_records.size(); }
    // The file the configuration comes from.
    static QString configFile();

    ~CDiagnoseCfg();

private:
    CDiagnoseCfg() = default;
    void clear();
    QMap<QString, DIAGNOSEMODULE*> m_records;  // upper-cased key
    QMap<QString, DIAGNOSEMODULE*> m_otherDP;  // "<NAME>#<len>"
};
