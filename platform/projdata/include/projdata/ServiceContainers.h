#pragma once
// The abstract service containers the station is plugged with. They are
// implemented by the library store, the compiler, the online layer and the
// hardware configuration; the defaults do nothing and answer false / 0.

#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

class QDataStream;
class CBaseDB;
class CPOU;
class CLibRecord;
class CUnknown;
class CModbusOrder;
class CPhysicalPointDB;
class QHWMemManager;
struct tagOffsetMemoryInfo;

// Offsets of the members of a structure type, as laid out for the compiler.
struct CStructInfo {
    quint8 kind = 0;
    QMap<QString, int> offsets;  // upper-cased member -> byte offset
    int GetMemOffset(const QString& member) const { return offsets.value(member.trimmed().toUpper(), -1); }
};

// One group of the operation log (one project open): entries with their
// time (ms since 1970) and text.
struct tagLogGroup {
    int count = 0;
    QList<QPair<qint64, QString>> entries;
};

class CBaseLibContainer : public QObject {
    Q_OBJECT
public:
    explicit CBaseLibContainer(QObject* parent = nullptr);
    ~CBaseLibContainer() override;

    // The library POU of that name and the library file it comes from.
    virtual bool GetPOUAndLibName(const QString& name, QString& libFile, CPOU*& pou);
    bool GetPOUAndLibName(const QString& name, QString& libFile)
    {
        CPOU* pou = nullptr;
        return GetPOUAndLibName(name, libFile, pou);
    }
    bool LookupLibraryByPOUName(const QString& name, QString& libFile) { return GetPOUAndLibName(name, libFile); }
    virtual bool IsLibPOU(const QString& upperName);
    // Loaded libraries by upper-cased file name.
    virtual QMap<QString, CLibRecord*>& LoadedLibraries();
    virtual QStringList LibraryNames();
    // The names of the POUs of the loaded libraries, as declared (the input
    // aids offer them); empty by default.
    virtual QStringList LibraryPOUNames();

private:
    QMap<QString, CLibRecord*> m_none;
};

class CBaseCplContainer : public QObject {
    Q_OBJECT
public:
    explicit CBaseCplContainer(QObject* parent = nullptr);
    ~CBaseCplContainer() override;

    virtual void SetPOUCompileFlag(const QString& name);
    // The POU code 4 * index + 4, 0 when unknown.
    virtual quint16 GetPOUIndex(const QString& name);
    virtual QString GetPOUNameByIndex(quint16 code);
    virtual const CStructInfo* LookupStructInfo(const QString& typeName);
};

class CBaseOnlineContainer : public QObject {
    Q_OBJECT
public:
    explicit CBaseOnlineContainer(QObject* parent = nullptr);
    ~CBaseOnlineContainer() override;

    virtual int GetOnlineState();
    virtual bool IsSimulationOnline();
    // A request, download or step is running.
    virtual bool IsOnlineBusy();
    // An online change is running.
    virtual bool IsOnlineChangeBusy();
    virtual void BreakPointCommand(int code, int arg);
    virtual void OnProjectClose();
    // The groups of the open project's operation log (see vp::OperationLog).
    virtual bool GetLogGroups(QList<tagLogGroup>& groups, int& total);

    // Writing and forcing single variables online (the write dialog of the
    // editors). A value prepared replaces an earlier one of the variable;
    // WriteVars writes the prepared values once, ForceVars sends the force
    // list, ReleaseVars drops variables from it. The defaults refuse.
    virtual bool PrepareWriteValue(CBaseDB* var, const QString& value);
    virtual bool PrepareForceValue(CBaseDB* var, const QString& value);
    virtual bool WriteVars(bool all, bool keep);
    virtual bool ForceVars(bool all);
    virtual bool ReleaseVars(const QList<CBaseDB*>& vars);
    // Values preset for the Online menu's Write and Force (the write
    // dialog's 预置): WriteVars(true, ...) writes them, ForceVars(true)
    // forces those of forcible variables; each is used up when sent. A
    // preset replaces an earlier one of the variable; an empty value takes
    // it back. False, with the reason reported, for a value the variable
    // cannot take. The defaults refuse.
    virtual bool PresetValue(CBaseDB* var, const QString& value);
    // The value preset for the variable, "" when none.
    virtual QString PresetValueOf(const CBaseDB* var) const;
    // The names of the variables forced now (as the force list names them).
    virtual QStringList ForcedVarNames() const;
};

class CBaseDPContainer : public QObject {
    Q_OBJECT
public:
    explicit CBaseDPContainer(QObject* parent = nullptr);
    ~CBaseDPContainer() override;

    quint8 m_pointsChanged = 0;
    uint m_errorCount = 0;
    uint m_warningCount = 0;

    // The hardware section of the project stream: non-zero on success.
    virtual int load(QDataStream& s);
    virtual int save(QDataStream& s);
    virtual void SaveVersionAddCompile(QDataStream& s);
    virtual bool LoadVersionAddCompile(QDataStream& s);
    virtual void UpdateHWInfoForVersion();
    // What a compile of the hardware depends on, for the compile's stamp:
    // by default the whole hardware section. A container leaves out the
    // state a download records (UpdateHWInfoForVersion), which changes what
    // the project saves but not the program the target runs.
    virtual void SaveCompileInput(QDataStream& s);
    virtual void HWUpdateOnPrjOpen();
    virtual void GetHWOptionsInfo();
    virtual void CreateNX784Channel();
    // Sets up the memory lists and claims the places of the nodes: 0 done,
    // 1 no controller, 2 no target configuration.
    virtual int HWInitializeMemoryList();
    virtual void InitializeHWCompile();
    virtual void InitMemory();
    virtual int HWCompile(char type, uint& errors, uint& warnings);
    // Data handed to the download; the caller owns the buffer (null when none).
    virtual char* HWGetDownloadData(uint& length);
    // The hardware node of an id (HWConfigData's CUnknown), null for none.
    virtual CUnknown* getObjectByID(uint id);
    // Adds a node of the model below the parent (an empty model: the parent
    // chooses); the new id, 0 when nothing was added.
    virtual uint addObject(QString& modelOrClass, uint parent);
    // Deletes the node and its subtree.
    virtual bool removeObject(uint id);
    // Exports the selected points of an OPC UA server node; any other node
    // is ignored.
    virtual void OnExportSelectedOPCUAPoint(CUnknown* node);
    virtual void onRename(uint id, const QString& name);
    virtual QString GetObjectName(uint id);
    virtual void ImportOtherGSDFiles(QStringList& files);
    // CANopen device descriptions; the default imports nothing (the list
    // comes back empty).
    virtual void ImportEdsFiles(QStringList& files);
    virtual void ComparePhysicalDBForVersionAddCompile();
    // The five find functions the project search calls, in this order.
    virtual void HWFindStr(const QString& text, char matchCase, char wholeWord, bool all);
    virtual void HWEtherCATFindStr(const QString& text, char matchCase, char wholeWord, const QString& scope);
    virtual void HWModbusTCPFindStr(const QString& text, char matchCase, char wholeWord, bool all);
    virtual void HWNR0950FindStr(const QString& text, char matchCase, char wholeWord, bool all);
    virtual void HWModbusRTUFindStr(const QString& text, char matchCase, char wholeWord, bool all);
    // Device names: true = the name is free.
    virtual bool PLCDeviceUserNameCheck(const QString& upperName);
    virtual bool EtherCATDeviceNameCheck(const QString& upperName);
    virtual bool IsUsedForDescName(const QString& upperName);
    virtual bool IsCPUExistedQChannel(const QString& address, quint16& bit);
    // Channel labels: upper-cased label -> variable name.
    virtual QMap<QString, QString>& GetChannelLabelMap();

    // --- process-image areas (1 input, 2 output, 5 diagnosis) ----------------
    // Places a request in the live memory lists: the byte offset, -1 none.
    virtual int AllocOffset(uint key, int set, tagOffsetMemoryInfo* request, quint8 area);
    // Gives a placed block back to the live lists / the placement kept for
    // a device key.
    virtual int RecycleOffset(int set, tagOffsetMemoryInfo& block, quint8 area);
    virtual int RecycleOffset(uint key, int set, quint8 area);
    // The same on a scratch manager (a dialog's trial).
    virtual int TryRecycleOffset(int set, tagOffsetMemoryInfo& block, quint8 area, QHWMemManager& manager);
    // Places a Modbus instruction's input and output data (throws its text
    // when there is no place); the bytes it needs in an area.
    virtual char AssignModbusOrderOffset(CModbusOrder* order, bool retryAnywhere, quint8 unused);
    virtual uint GetModbusOrderSize(CModbusOrder* order, quint8 area);

    // --- physical points and OPC UA servers --------------------------------------
    // The name of the SOE device whose channel the point is; empty for none.
    virtual QString GetSOEDevNameByVar(CPhysicalPointDB* point);
    // OPC UA server display name -> whether it is supported.
    virtual QMap<QString, bool> GetOPCUAList();
    // The certificate names of every OPC UA server (its own, then trusted).
    virtual QStringList GetUsedCertList();
    // The station's points by upper-cased variable name (null without).
    virtual QMap<QString, CPhysicalPointDB*>* GetPhyVars();

private:
    QMap<QString, QString> m_labels;
};
