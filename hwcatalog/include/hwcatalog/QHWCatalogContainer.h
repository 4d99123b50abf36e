#pragma once
// The catalog's entry point for module data: one object (a process-wide
// singleton; the hardware configuration's frame container holds one more of
// its own) that owns the readers of the description files and answers by
// name: module descriptions (tagCFG_MOD_INFO), channel layouts of the DP
// models (tagModInfo, from "Target/HardWare/ModuleChannel.ini"), Modbus
// devices (tagMODBUS_DEVICE_PARAM), GSD devices (tagDP_DEVICE_PARAM) with
// the decoded module configurations of each GSD file (m_GsdModuleMap), and
// the 5 V and 24 V power figures of a module.
//
// Everything handed out stays owned by the container or its readers and is
// freed when the container goes; GSD records and module configurations that
// a re-read replaces stay readable until then.
//
// ModuleChannel.ini (read through the settings class, at construction):
//   [Common1] Count=<groups>
//   [Mod<i>]  Name, GsdName, ChannelNum, ChildModNum, ChildMod<j> (1-based
//             module numbers of the GSD file), ChildModChNum<j>,
//             Ch<k>=<name>|<data type>|<1 input, 2 output>|<byte>|<bit>

#include <hwcatalog/CGsd.h>
#include <hwcatalog/QModbusInfo.h>

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

class CModCFG;
struct tagCFG_MOD_INFO;

// One channel of a DP model.
struct tagModChannel {
    char Name[33];
    qint32 DataType;   // hwcat::emDataType
    qint32 IOType;     // 1 in the module's input data, 2 in its output data
    qint32 ByteOffset;
    qint32 BitOffset;
};

// The channel layout of a DP model. Owns its arrays.
struct tagModInfo {
    char Name[33] = {};          // as written in the file
    quint16 ChildModNum = 0;
    quint16* ChildMod = nullptr;  // ChildModNum module numbers (1-based) of the GSD file
    quint16 ChannelNum = 0;
    tagModChannel* Channels = nullptr;  // ChannelNum entries, or null
    char GsdName[33] = {};
    quint16* ChildModChNum = nullptr;   // channels of each child module

    tagModInfo() = default;
    ~tagModInfo();
    tagModInfo(const tagModInfo&) = delete;
    tagModInfo& operator=(const tagModInfo&) = delete;
};

class QHWCatalogContainer : public QObject {
    Q_OBJECT
public:
    // The singleton; the first call (and the first after ReleaseInstance)
    // makes one, which reads ModuleChannel.ini at once. Never null.
    static QHWCatalogContainer* getInstance();
    static void ReleaseInstance();

    // Public for the hardware configuration's frame container, which keeps
    // one of its own.
    explicit QHWCatalogContainer(QObject* parent = nullptr);
    ~QHWCatalogContainer() override;

    // Module description records by name (any case): LookUpPLCInfo reads no
    // file, GetPLCInfo reads the module's description file when needed.
    tagCFG_MOD_INFO* LookUpPLCInfo(const QString& name) const;
    tagCFG_MOD_INFO* GetPLCInfo(const QString& name);
    // The channel layout of a DP model (name in any case), or null.
    tagModInfo* GetModChannelInfo(const QString& name) const;
    // Reads ModuleChannel.ini afresh: 0 done, 1 no file, 2 no memory.
    int ReadModChannelInfoToMap();
    // The channels of one group into the record: 0 done, 1 null record,
    // 2 no channels, 3 no memory, 4 a malformed channel (3 and 4 destroy the
    // record and null the pointer).
    int ReadChannelValue(const QString& filePath, const QString& group, tagModInfo*& info);
    // A Modbus device by its exact name (blanks around it ignored), or null;
    // only after FillModbusInfoToMap ran on m_ModbusInfo.
    tagMODBUS_DEVICE_PARAM* GetModbusData(const QString& name) const;
    // A GSD device by file name (any case), parsed on first request; null
    // when the file is missing or refused.
    tagDP_DEVICE_PARAM* GetGSDData(const QString& gsdName);
    // The parsed GSD file (upper-cased name with extension) whose base name
    // is the module name (any case); empty when none.
    QString GetGSDNameByModuleName(const QString& moduleName) const;
    // Whether a parsed GSD file has the keyword as a key of some line
    // ("DPV1_Slave", "Fail_Safe"); false for a file not parsed (again) since
    // ClearGSDMap.
    bool IsDefinedInGSDFileForModuleType(const QString& gsdName, const QString& moduleType);
    // The module's 5 V and 24 V figures: a CPU's backplane load, a module's
    // consumption; 0 for other classes and unknown modules.
    void FindPLCModPowConsum5V(const QString& name, unsigned& value);
    void FindPLCModPowConsum24V(const QString& name, unsigned& value);
    void DelModInfo();
    // Forgets the parsed GSD records (the next GetGSDData parses again); the
    // records stay readable.
    void ClearGSDMap();

    // Retires a module configuration array that a re-parse replaces: DP
    // modules may still point into it; it is freed with the container.
    void RetireModuleCfgInfos(tagModuleCfgInfo* infos);

    CGsd* m_pGsd = nullptr;
    QModbusInfo m_ModbusInfo;
    CModCFG* m_pModCfg = nullptr;
    QMap<QString, tagModInfo*> m_ModChannelMap;       // upper-cased name -> record (owned)
    QMap<QString, tagDP_MODULE_CFG*> m_GsdModuleMap;  // GSD key -> record (owned)

    static QHWCatalogContainer* m_pInstance;

private:
    QList<tagModuleCfgInfo*> m_retiredCfgInfos;
};
