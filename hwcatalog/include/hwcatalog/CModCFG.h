#pragma once
// Module description files (".AHC" in "Target/HardWare/PCBasedIO"): PC-based
// and expansion I/O modules, their CPUs and gateways. A file has one section
// per module ("Module", "Module.Root", "Module.Ext_GATEWAY", any name that
// begins with "Module"), a "Global" section with address settings, and the
// "Parameter." and "Channel." sections the modules refer to. CModCFG reads
// them on demand and keeps one record per module name for its lifetime.

#include <hwcatalog/ParamRecords.h>

#include <QMap>
#include <QString>
#include <QStringList>

struct tagCFG_MOD_GENERAL_INFO {
    char Name[260];        // upper-cased
    quint32 DescripLen;
    char* Descrip;         // DescripLen + 1 bytes, or null
    qint32 Id;
    char SymbolicNames[33];
    quint8 IdEditable;
    quint8 AdrEditable;
    quint8 Class;          // 1 CPU_Class, 2 ModuleClass, 3 ExtendClass, 4 RtexMasterClass, 5 RtexSlaveClass, 0 other
    quint8 CreateBitChannels;
    qint32 InputSize;
    qint32 OutputSize;
    qint32 DiagnosisSize;
    quint16 ParamCount;
    tagCFG_PARAM* Params;        // ParamCount entries, or null
    quint16 ChannelCount;
    tagMOD_CHAN_PARAM* Channels;  // ChannelCount entries, or null
};

// One "SubModul" line of a CPU: the kind of place and the class it takes.
struct tagCPU_SUBMOD_INFO {
    quint8 Type;   // "var" 0, "fix" 1, "slot" 2
    quint8 Class;  // "CPU_Class" 1, "ModuleClass" 2, "ExtendClass" 3, else 0
};

struct tagMOD_CPU_PARAM {
    quint16 SubModCount;
    tagCPU_SUBMOD_INFO* SubMods;  // SubModCount entries, or null
};

// Part of a CPU (Class 1).
struct tagCFG_CPU_INFO {
    tagMOD_CPU_PARAM CpuParam;
    qint32 BackBoard_Load_Power5V;
    qint32 BackBoard_Load_Power24V;
    qint32 BackBoard_Load_Power5V_NRX0375;
    qint32 BackBoard_Load_Power24V_NRX0375;
    quint8 PlatForm_Type;
};

// Part of a module (Class 2 or 3).
struct tagCFG_MODULE_INFO {
    qint32 Size;
    qint32 Consumption_Power5V;
    qint32 Consumption_Power24V;
    QStringList* Source_Protocol;   // gateway only, or null
    QStringList* Purpose_Protocol;  // gateway only, or null
};

// A module record: the general part and the part of its class (zero for
// the other classes).
struct tagCFG_MOD_INFO : tagCFG_MOD_GENERAL_INFO {
    tagCFG_CPU_INFO Cpu;
    tagCFG_MODULE_INFO Module;
};

// The "Global" section of a file.
struct tagCFG_GLOBAL_INFO {
    quint8 AddressMode;  // 1 when "AddressMode" is "Id"
    qint32 StartInput;
    qint32 StartOutput;
    qint32 StartDiagnosis;
};

// An entry of the basic index: a module's class and the file's header.
struct tagMOD_BASIC_INFO {
    char Name[33];
    quint8 Class;
    char Vendor_Name[33];
    char Model_Name[33];
    char Revision[33];
};

class CModCFG {
public:
    CModCFG();
    virtual ~CModCFG();
    CModCFG(const CModCFG&) = delete;
    CModCFG& operator=(const CModCFG&) = delete;

    // --- module description files -------------------------------------------------
    // Full path of a file in the module folder (found ignoring case).
    QString GetHWAhcFileDir(const QString& fileName) const;
    // Reads the module from its own file (name + ".AHC"): 0 already known,
    // 1 read now, 2 not found or not readable.
    char SearchModInfo(const QString& name);
    // Whether a module section of the file names the module (its "Name"
    // contains the name, ignoring case); the section and the name found.
    bool IsModExistInCFGFILE(const QString& name, QString& section, const QString& file, QString& moduleName);
    // Reads one module section: 0 already known, 1 read and stored, 2 failed.
    char ReadModInfo(const QString& file, const QString& section);
    // Reads every module and global section of a file: 1 read, 2 a section
    // failed (the loop stops there), 3 no file.
    char GetAllModulesInfo(const QString& file);
    // "Global" and "Module.Root" of folder + "TRVHardCfg.AHC": 1, 2, 3 as above.
    char GetGlobalAndRootInfo(const QString& folder);
    char ReadGlobalInfo(const QString& file, const QString& section);
    bool FillCpuModSepcialParam(tagMOD_CPU_PARAM& cpu, const QString& section, const QString& file);
    QStringList FillSectionList(const QString& file) const;
    QStringList SearchFiles(const QString& folder) const;
    void SearchDirectory(const QString& folder) const;
    // The basic index: 0 already known, 1 read, 2 failed (no file included).
    char SearchModlBasicInfo(const QString& name);
    // 0 file not opened, 1 read, 2 a module section without "Name".
    char ReadModBasicInfo(const QString& file);
    bool UpdateModCfgMap() const;
    void RemoveModCfgMap();
    char DeleteGeneralParam(tagCFG_MOD_INFO* record);
    char DeleteCPUSepecParam(tagCPU_SUBMOD_INFO* table);

    // --- parameter and channel definitions (of the file loaded last) ---------------
    QStringList FillKeyList(const QString& file, const QString& section) const;
    bool FillModOrParamCount(unsigned short& count, const QString& section, const QString& file) const;
    bool FillModChannelCount(unsigned short& count, const QString& section, const QString& file) const;
    bool FillModParamValue(tagCFG_MOD_GENERAL_INFO& module, const QString& section, const QString& file);
    bool FillModOrCHParamValue(tagCFG_PARAM& param, const QString& line, const QString& file);
    bool FillModOrCHParamSectionValue(tagCFG_PARAM_SECTION& section, const QString& x, const QString& file);
    bool FillParams_SymbolAndValue(tagPARAM_TYPE_SIMBOLIC& symbolic, const QString& section, const QString& file);
    bool FillModChannelValue(tagCFG_MOD_GENERAL_INFO& module, const QString& section, const QString& file);
    bool FillModChannelSectionValue(tagMOD_CHAN_PARAM& channel, const QString& x, const QString& file);
    char DeleteMODorCHParamInfo(tagCFG_PARAM& param);
    static void DeleteMODorCHParamInfoEx(tagCFG_PARAM& param);

    // Module records by upper-cased name (owned); the catalog container
    // looks them up directly.
    QMap<QString, tagCFG_MOD_INFO*> m_ModCfgMap;
    QMap<QString, tagMOD_BASIC_INFO*> m_ModBasicMap;
    tagCFG_GLOBAL_INFO* m_pGlobalInfo = nullptr;

private:
    static void FreeChannels(tagMOD_CHAN_PARAM* channels, int count);
    static void FreeParams(tagCFG_PARAM* params, int count);
};
