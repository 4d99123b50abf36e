#pragma once
// The OPC UA server of a controller: a protocol node on an Ethernet port
// with its activation switch and parameters (10101-10109), its security data
// (certificates, policies, users, application name) and its symbol table,
// the global variables it publishes. Its compile writes the node set of the
// published variables (vp2uanodeset), runs the converter nsetconv into the
// address-space binary and builds the download record: the parameter block
// and the typed, checksummed blocks (address space, certificates, security
// settings, user password file).

#include "core/CProcotol.h"
#include "opcua/OpcuaSymbolRow.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>

class CBaseDB;
class CStation;
class COPCUASecurity;
class COPCUASecurityData;
class COpcuaView;
class QTabWidget;
class QTemporaryDir;
struct VpGroupConfig;
struct _tagCCModule;
struct tagOpcuaServerParam;

// One download block while the record is built: its type and its own copy
// of the payload.
struct OpcuaBlock {
    qint32 type = 0;
    QByteArray payload;
};

class COPCUA_Server : public CProcotol {
    Q_OBJECT
public:
    // Module and protocol type code of the record.
    static constexpr quint16 kModuleType = 26;
    static constexpr quint32 kDefaultSymbolSizeLimit = 20000;

    using SymbolMap = QMap<QString, QMap<QString, OpcuaSymbolRow*>>;

    Q_INVOKABLE explicit COPCUA_Server(QObject* parent = nullptr);
    ~COPCUA_Server() override;

    // --- the node -----------------------------------------------------------------
    // CProcotol's record (with an empty kept buffer: the record carries the
    // server's private key), the support and activation flags, the symbol
    // table, the security data (read from version 57 on), the children.
    int load(QDataStream& s) override;
    int save(QDataStream& s) override;
    int compile(char cplType) override;
    // The server has no child nodes: true, nothing added.
    bool addSubObject(QString& name, CUnknown*& parent) override;
    // "OPCUA_Server.ini".
    void setModuleFileName() override;
    // The smallest of 1 to 126 no child module uses: "1".
    QString getIPAddress() override;
    int CreateDownLoadData(char cplType, bool isNormalDn) override;
    // The symbol table's names, groups and comments, then the base search.
    void find(const QString& text, char wholeWord, char caseSensitive, bool all) override;
    // The system supports OPC UA and the server is switched on.
    bool isOPCUASupported() const override;
    // Whether the operating system supports OPC UA
    // (CAppGlobalFunc::IsSupportOPCUA). Every rule of the server asks here, so
    // that a test can stand for a system without support; null puts the
    // project model's answer back.
    static bool osSupportsOpcUa();
    using OsSupportProbe = bool (*)();
    static void setOsSupportProbe(OsSupportProbe probe);
    QStringList getCertificateList() const override { return getUsedCertList(); }
    void exportSelectedOPCUAPoints() override { exportSelectedPointsXml(); }

    // --- property tab (OpcuaPages.cpp) ----------------------------------------------
    // "打开"; with editing allowed "移除" and "导出点表" (the latter only for
    // a supported, active server of a compiled project).
    void createContextMenu(QMenu* menu) override;
    // The security-page rule only.
    void setEdited(bool edited) override;
    // For the parameter page: the activation rule (editing allowed), then
    // the symbol-view and security-page rules; other pages: nothing.
    void UpdateParmEnabledSpecific(QWidget* page) override;
    // "激活OPCUA服务器", the application name, the catalog's parameters, the
    // IEC task; without OPC UA support a note and the page disabled.
    void createParamPage(QWidget* page);
    // The page "信息".
    void createDeviceInfoPage(QTabWidget* tabs);
    // The page "OPCUA_Server安全" in a scroll area.
    void createSecurityTab(QTabWidget* tabs);
    // The parameter page's widgets but the activation switch (and its label)
    // enabled exactly when OPC UA is supported and the server active; done
    // when the page is open and editing is allowed, or when forced.
    void applyActivationToPage(bool force);
    // The symbol view editable when OPC UA is supported, the server active
    // and editing allowed.
    void updateSymbolViewEnabled();
    // The security page enabled when OPC UA is supported, the server active
    // and the project not online.
    void updateSecurityPageEnabled();
    // The pages of the open tab (none: null; a closed tab leaves none).
    QWidget* paramPage() const { return m_paramPage; }
    COPCUASecurity* securityPage() const;

    // The server certificate's name, then the trusted clients' names.
    QStringList getUsedCertList() const;
    // The parameter's value: its entry in the parameter map, else the
    // catalog definition's default; a combo box stores the option's index
    // and answers the option's name (empty for an index outside the list);
    // a parameter the catalog does not define "".
    QString getParamValue(const QString& id) const;

    // --- download record ----------------------------------------------------------------
    // The record in a new buffer of length bytes (delete[]), or null when the
    // record writer wrote another length.
    virtual char* BuildDownloadBuffer(bool bigEndian, quint32 length, _tagCCModule* record, quint8 mode);
    // The header fields and portCode; 47.
    virtual uint FillBlockHeader(char cplType, bool bigEndian, _tagCCModule* record);
    // The parameter block's fields and its blocks (the seven writers in
    // order); the block's size 150 + the blocks'.
    virtual uint FillParamBlock(char cplType, bool bigEndian, tagOpcuaServerParam& param, QList<OpcuaBlock>& blocks,
                                quint8 mode);
    // Each appends its blocks and answers their size (12 + payload each).
    virtual uint FillAddressSpaceBlock(char cplType, bool bigEndian, QList<OpcuaBlock>& blocks, quint8 mode);
    virtual uint FillServerCertBlocks(char cplType, bool bigEndian, QList<OpcuaBlock>& blocks, quint8 mode);
    virtual uint FillTrustedCertBlocks(char cplType, bool bigEndian, QList<OpcuaBlock>& blocks, quint8 mode);
    virtual uint FillSecDataBlock5(char cplType, bool bigEndian, QList<OpcuaBlock>& blocks, quint8 mode);
    virtual uint FillSecDataBlock6(char cplType, bool bigEndian, QList<OpcuaBlock>& blocks, quint8 mode);
    virtual uint FillPasswordFile(char cplType, bool bigEndian, QList<OpcuaBlock>& blocks, quint8 mode);
    virtual uint FillSecDataBlock8(char cplType, bool bigEndian, QList<OpcuaBlock>& blocks, quint8 mode);
    // The user password file: one line per user, ascending by upper-cased
    // name: number, 0, name, "sha256", 1, salt, digest (tabs, CR LF).
    QByteArray passwordFile() const;

    // --- compile --------------------------------------------------------------------
    // The temporary folder, the node set, the converter; true when the
    // converter finished (the binary's path in binPath).
    bool CreateOpcuaBinFile(QString& binPath);
    // The published rows as group and variable records, written as a
    // NodeSet2 file folder + file (folder ends with '/'). False only when an
    // existing file cannot be removed.
    bool CollectOpcUaGroups(const QString& folder, const QString& file, bool progress);
    // The variable's record in the group's record (both made when missing);
    // false for a missing variable or row, or a type OPC UA does not carry.
    bool FillVarConfig(const QString& group, CBaseDB* var, OpcuaSymbolRow* row);
    // IEC type id -> the generator's data type; 12 for a type it does not carry.
    static quint32 MapIECTypeToPlcDataType(quint8 typeId);
    // The total bytes of the rows; true when within the limit.
    bool checkSymbolSize(quint32& total) const;

    // How long the compile waits for the converter: to start, first, then in
    // steps (at most steps of stepMs). Tests shorten them.
    struct ConverterTimings {
        int startMs = 30000;
        int firstWaitMs = 100;
        int stepMs = 300;
        int steps = 100;
    };
    static void setConverterTimings(const ConverterTimings& timings);
    static ConverterTimings converterTimings();

    // --- symbol table (OpcuaSymbols.cpp) ---------------------------------------------------
    void exportSelectedPointsXml();

    // --- state the pages, the view and the tests read -------------------------------------
    SymbolMap& symbolRows() { return m_symbolRows; }
    const SymbolMap& symbolRows() const { return m_symbolRows; }
    QStringList& symbolKeys() { return m_symbolKeys; }
    const QStringList& symbolKeys() const { return m_symbolKeys; }
    // Adds a row the node then owns (the key appended); false, the row not
    // taken, when the key is there already.
    bool addSymbolRow(OpcuaSymbolRow* row);
    // The symbol table view of the open window (none: null).
    COpcuaView* symbolView() const;
    void setSymbolView(COpcuaView* view);
    COPCUASecurityData* securityData() const { return m_securityData; }
    bool serverActive() const { return m_serverActive; }
    void setServerActive(bool active) { m_serverActive = active; }
    bool savedOsSupport() const { return m_savedOsSupport; }
    quint32 symbolSizeLimit() const { return m_symbolSizeLimit; }
    quint8 portCode() const { return m_portCode; }
    // The address-space binary the next record takes in (the compile sets it).
    QString binFilePath() const { return m_binFilePath; }
    void setBinFilePath(const QString& path) { m_binFilePath = path; }
    const QMap<QString, VpGroupConfig*>& groupConfigs() const { return m_groupConfigs; }
    quint32 nextGroupId() const { return m_nextGroupId; }
    quint32 nextVarId() const { return m_nextVarId; }
    QTimer& compileTimer() { return m_compileTimer; }
    // The temporary folder of the running compile (empty between compiles).
    QString temporaryFolder() const;

public slots:
    // "设备参数", "OPCUA_Server符号配置", "OPCUA_Server安全", "信息" and the
    // diagnose page; the page of that index becomes current.
    bool onOpenModule(QTabWidget* tabs, QString pageName = QString(), int pageIndex = -1) override;
    // An editor of the parameter page changed (its "ObjectID" names the
    // parameter).
    void onOpcUaParaChange(int nValue = 0);
    // The application name edit finished: checked, asked, taken.
    void onOpcAppNameChanged();
    // Variables sent to OPC UA ("GROUP,VARIABLE" entries): new rows.
    void doAddUaSymbol(QList<QString> entries);
    // Changed variable groups: rows refreshed or removed.
    void updateUaSymbolNotify(QList<QString> groups);
    // The project model asks for a full compile when a published variable
    // of the group changes.
    void SetOpcUaAllCompile(QString group, CBaseDB* var);
    void OnSetPrjFullCpl();

private:
    void connectStation(CStation* station);
    void clearSymbols();
    void clearGroupConfigs();
    void dropTemporaryFolder();
    void progress();
    QString limitText() const;

    SymbolMap m_symbolRows;
    QStringList m_symbolKeys;
    QPointer<COpcuaView> m_symbolView;
    bool m_savedOsSupport = false;
    QMap<QString, VpGroupConfig*> m_groupConfigs;
    quint32 m_nextGroupId = 0;
    quint32 m_nextVarId = 10000;
    quint8 m_portCode = 0;
    quint32 m_symbolSizeLimit = kDefaultSymbolSizeLimit;
    QPointer<QWidget> m_paramPage;
    QPointer<COPCUASecurity> m_securityPage;
    QString m_binFilePath;
    bool m_serverActive = true;
    COPCUASecurityData* m_securityData = nullptr;
    QTimer m_compileTimer;
    QPointer<CStation> m_station;
    std::unique_ptr<QTemporaryDir> m_tempDir;
};
