#pragma once
// A PC-based or expansion-bus I/O module described by an ".AHC" file of the
// catalog folder "Target/HardWare/PCBasedIO/": its parameter items, its
// channels (with their channel variables), its input and output areas in
// the I/O memory, its project stream, its download record and its pages
// (device information, module parameters, channels, diagnosis). The model
// classes and the two PC-based controllers derive from it.

#include "core/CModule.h"

#include <QMap>
#include <QPointer>

class CPLCChannel;
#include <QFormLayout>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeView>

class QTabWidget;
struct tagCFG_MOD_INFO;
struct tagCFG_PARAM;
struct tagCFG_PARAM_SECTION;

class CNRModule : public CModule {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CNRModule(QObject* parent = nullptr);
    ~CNRModule() override;

    int load(QDataStream& s) override;
    int save(QDataStream& s) override;
    void createContextMenu(QMenu* menu) override;
    // Parameter items and channels from the description, then the areas and
    // the channel addresses and variables; false without a description.
    // Throws the QString "call AllocInOutMem() assigned InOut memroy
    // failue." when an area is full.
    bool AllocInOutMem() override;
    void setEdited(bool edited) override;
    // Model name + ".AHC".
    void setModuleFileName() override;
    uint GetInputBitOffset() override { return uint(m_iInputBitOffset); }
    uint GetInputBitSize() override { return uint(m_iInputBitSize); }
    uint GetOutputBitOffset() override { return uint(m_iOutputBitOffset); }
    uint GetOutputBitSize() override { return uint(m_iOutputBitSize); }
    // The module record (little-endian); -1 when it could not be written.
    int CreateDownLoadData(char cplType, bool isNormalDn) override;
    void showOrHidePVField(bool show) override;
    void find(const QString& text, char wholeWord, char caseSensitive, bool all) override;
    QString getCurrentSelectText() override;
    bool isCanDelete() const override;
    void addChannleVar() override;
    void refreshChannleVar() override;

    // The channel variables in the container's point map.
    virtual void CreateChannelVar();
    // The page "设备信息" (input and output address rows after the catalog's).
    virtual void createDeviceInfoTab(QTabWidget* tabs);
    void createModuleParamTab(QTabWidget* tabs);
    void createChannelTab(QTabWidget* tabs);
    // Reads the ".AHC" file and takes the area sizes of the description.
    virtual bool loadModuleSizes();
    void lookUpModuleInfo();

    tagCFG_MOD_INFO* moduleInfo() const { return m_pModuleInfo; }
    const QMap<quint16, CPLCChannel*>& channels() const { return m_mapChannels; }
    quint16 channelCount() const { return m_usChannelCount; }
    qint32 inputBitOffset() const { return m_iInputBitOffset; }
    qint32 outputBitOffset() const { return m_iOutputBitOffset; }
    qint32 inputBitSize() const { return m_iInputBitSize; }
    qint32 outputBitSize() const { return m_iOutputBitSize; }
    QTableView* moduleParamView() const { return m_pModuleParamView; }
    QTreeView* channelTreeView() const { return m_pChannelTree; }
    QTableView* channelParamView() const { return m_pChannelParamView; }
    QFormLayout* deviceInfoForm() const { return m_pDeviceInfoForm; }
    const QMultiMap<int, int>& channelHits() const { return m_channelHits; }
    const QMultiMap<int, int>& diagnosisHits() const { return m_diagHits; }
    // The 0-based row of the last variable of the node's diagnosis group
    // whose name, address or comment equals the text in any letter case; -1
    // when none does, 0 when the group is not there.
    int findVarRow(const QString& text) const;

public slots:
    bool onOpenModule(QTabWidget* tabs, QString pageName, int pageIndex) override;
    bool onOpenModule(QTabWidget* tabs, QString pageName) { return onOpenModule(tabs, pageName, -1); }
    void onModelParaChange(QStandardItem* item);
    void onChannelDataChange(QStandardItem* item);
    void onChannleSelected(QModelIndex current);
    // The tip of the module parameter table's cell under the cursor.
    void onEnterView();

protected:
    int allocIOOffsets();
    void releaseIOOffsets();
    bool assignChannelAddresses();
    void removeChannelVars();
    // The 47-byte header of the module's record (also the controllers').
    void fillModuleHeader(_tagCCModule& record, bool swapDiag);
    // The 17-byte data part into data (two zero words, the module address
    // byte, 8 zeros), set as the record's; its length.
    quint32 fillModuleDataPart(_tagCCModule& record, QByteArray& data);
    // The 'C' entries of the channels; their bytes.
    uint fillChannelEntries(_tagCCModule& record);
    void collectChannelMatches(const QString& text);
    void collectDiagVarMatches(const QString& text, QMultiMap<int, int>& hits);
    // Reports one search hit: the cell (row, column) on the page with index
    // `page`, the view code of the kind of hit.
    void reportFindHit(const QString& text, const QString& description, const QString& name, int row, int column,
                       int viewCode, int page, int counter);
    // Finds the diagnosis variables (step 2 of the search) with view code
    // viewCode; the hits into `hits`.
    void findDiagnosisVars(const QString& text, char wholeWord, char caseSensitive, int viewCode,
                           QMultiMap<int, int>& hits);
    // Fills one row of a parameter table for a kept item: name, value,
    // default, maximum, minimum; false when no descriptor has the item's id.
    bool parameterRow(const tagCFG_PARAM* params, quint16 paramCount, int itemIndex, const _tagCCParam& item,
                      QList<QStandardItem*>& row) const;
    // The controller data part of a PC-based controller model (none for an
    // I/O module); its length.
    virtual int fillControllerData(bool byteOrder, bool isNormalDn, char cplType, QByteArray& data);
    // The record of a PC-based controller in the catalog's byte order of
    // kind 20: the module header (the diagnosis fields swapped in the
    // big-endian order), the items, the model's controller data part, the
    // change and channel entries.
    int buildControllerRecord(char cplType, bool isNormalDn);
    void releaseParamItems();
    void releaseChannels();

    tagCFG_MOD_INFO* m_pModuleInfo = nullptr;
    quint16 m_usChannelCount = 0;
    QMap<quint16, CPLCChannel*> m_mapChannels;
    qint32 m_iInputBitOffset = -1;
    qint32 m_iOutputBitOffset = -1;
    qint32 m_iInputBitSize = 0;
    qint32 m_iOutputBitSize = 0;
    QPointer<QTableView> m_pModuleParamView;
    QPointer<QTreeView> m_pChannelTree;
    QPointer<QTableView> m_pChannelParamView;
    QPointer<QFormLayout> m_pDeviceInfoForm;
    QPointer<QStandardItemModel> m_pChannelModel;
    QMultiMap<int, int> m_channelHits;
    QMultiMap<int, int> m_diagHits;
};
