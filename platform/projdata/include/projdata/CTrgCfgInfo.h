#pragma once
// The target configuration of the controller model of the open document,
// read from its target file: an INI file per controller model in the target
// folder of the software version (VP_PLC_CombineLib.ini, key
// VP_PLC_CFGTRGPath<n>), found under the installation root.
//
//   [Target]   Name, CpuType, Platform, Description, TargetVersion,
//              HardWareVersion, CompileTarget, CompileMode, Debug, WordSwap
//   [Limits]   MaxPOUs, MaxTasks, MinTaskCycle (us), MaxChildPOUs, MaxByteOffset,
//              SupportLReal, Support64Bit, SupportString, SupportDirectForce, SupportForce
//   [Areas]    Code, M, I, Q, S, N, R (bytes)
//   [Libraries] Default (comma list of .vlk files), Catalog (name|file|category, repeated)
//   [Fonts]    Font (face,size,weight, repeated)
//   [BoxEN]    box type = 1 hide EN, 2 hide ENO, 3 both
//   [Entries]  named entries, key = value
//   [ExternalBlocks] Block (repeated)

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

struct tagFont {
    int size = 15;
    int weight = 400;
    QString face = QStringLiteral("Arial");
};

struct tagLibCatalog {
    QString name;
    QString file;
    QString category;
};

struct tagLibCatalogs {
    QList<tagLibCatalog> entries;
};

struct tagSFC_Config {
    quint32 maxSteps = 1024;
    quint32 maxTransitions = 1024;
    quint32 maxActionsPerStep = 32;
};

// The [Target] record of a controller model.
struct tagCtrlTarget {
    bool valid = false;
    QString name;
    quint16 cpuType = 0;
    quint16 platform = 0;
    QString description;
    int targetVersion = 0;
    int hardwareVersion = 0;
    quint8 compileTarget = 0;
    quint8 compileMode = 0;
    quint8 debug = 1;  // 0: the controller has no debug mode
    quint16 wordSwap = 0;
};

class CTrgCfgInfo {
public:
    CTrgCfgInfo();

    // Reads the target file of the current controller model
    // (CAppGlobalFunc::GetMainControlName) of the current software version.
    // False (defaults kept) when it cannot be read.
    bool ReadTrgFile();
    // The same file again (fonts, library catalogue, box table).
    bool ReadCfgFile();
    bool ReadFile(const QString& path);
    QString GetTrgFilePath() const { return m_path; }
    // Back to the defaults (every limit at its default, no libraries).
    void Reset();

    // Reads the [Target] record of a target file.
    static tagCtrlTarget ReadTargetRecord(const QString& path);

    tagCtrlTarget& Target() { return m_target; }
    const tagCtrlTarget& Target() const { return m_target; }

    quint16 m_maxPOUs;
    quint16 m_maxTasks;
    quint16 m_minTaskCycle;  // microseconds
    quint16 m_maxChildPOUs;
    bool m_supportLReal;
    bool m_support64Bit;
    bool m_supportString;
    bool m_supportDirectForce;
    quint16 m_supportForce;  // forcing only when 1
    quint32 m_codeArea;
    quint32 m_areaM, m_areaI, m_areaQ, m_areaS, m_areaN, m_areaR;
    quint32 m_maxByteOffset;
    QStringList m_defaultLibraries;
    QMap<QString, QString> m_entries;
    tagLibCatalogs m_libCatalogs;
    QList<tagFont> m_fonts;
    qint32 m_selected = -1;
    QStringList m_externalBlocks;
    QMap<QString, int> m_boxEN;  // upper-cased box type -> 1, 2, 3

    tagLibCatalogs* GetLibCatalogs() { return &m_libCatalogs; }
    QList<tagFont>& GetFontList() { return m_fonts; }
    // 1 hide EN, 2 hide ENO, 3 both, 0 show both.
    int GetBoxENFlag(const QString& boxType) const { return m_boxEN.value(boxType.trimmed().toUpper(), 0); }

private:
    tagCtrlTarget m_target;
    QString m_path;
};
