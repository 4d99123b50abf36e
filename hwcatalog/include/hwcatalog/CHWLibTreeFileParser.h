#pragma once
// The device library: the devices the hardware configuration offers for
// adding, as one tree model read from the library-tree file of the current
// controller series ("NRLibTree.xml" 小型PLC系列, "NVLibTree.xml" 中型PLC系列,
// "NXLibTree.xml" 大型PLC系列 by CAppGlobalFunc::GetCpuMode; without one of
// these captions the series that lists the project's controller; only for
// application version 4), with the
// imported devices of other makers under the groups "第三方DP设备" (GSD files
// of "VP_Import/Other_GSDfiles" that pass checkDpFileIsValid) and
// "第三方CANopen设备" (every file of "VP_Import/CANOpenSlave").
//
// Library-tree file: the document element's first child element is the one
// top-level item; an item element's children Name (a string-table text),
// Comment (likewise), Redundancy (a number, stored in 8 bits), PicName,
// Owner (the class that receives the device) and Node (a child item, by the
// same rules) change the item in document order; other children are
// ignored.
//
// Items: one column, not editable; Qt::UserRole + 1 an SDevLibItemData,
// Qt::UserRole + 2 the Owner text when there is one. The model belongs to
// the view that shows it: ReleaseInstance never deletes it.

#include <QList>
#include <QMetaType>
#include <QString>

class QDomElement;
class QStandardItem;
class QStandardItemModel;

struct SDevLibItemData {
    quint8 cReserved = 0;
    qint8 cRedundancy = 0;   // -1 on a catalog item without Redundancy; 0 on imported devices
    qint32 nReserved1 = 0;
    qint32 nReserved2 = 0;
    qint32 nReserved3 = 0;
    QString strName;         // imported devices: the file name without extension
    QString strFilePath;     // imported devices: the file; empty on catalog items
    QString strPicName;
    QString strReserved;
    QString strComment;      // catalog items: the Comment text; imported devices: their folder
};
Q_DECLARE_METATYPE(SDevLibItemData)

class CHWLibTreeFileParser {
public:
    static constexpr int kItemDataRole = 257;  // Qt::UserRole + 1
    static constexpr int kOwnerRole = 258;     // Qt::UserRole + 2

    // The singleton; the first call makes a model and reads the tree.
    static CHWLibTreeFileParser* Instance();
    // Deletes the singleton, not its model.
    static void ReleaseInstance();

    // Reads the tree again into the same model.
    void update();
    QStandardItemModel* GetFileData() const { return m_pFileData; }
    // Appends clones of the source's children (with their children) under
    // the target.
    void CreateSubNode(QStandardItem* target, QStandardItem* source);
    // Every item whose text contains the name (any case), depth first.
    QList<QStandardItem*> AccurateFindItem(const QString& name) const;
    // The first item whose text is the name exactly, or null.
    QStandardItem* VagueFindItem(const QString& name) const;
    // Whether an imported GSD file of that (upper-cased base) name would
    // clash with a catalog item: an item whose text, upper-cased and cut
    // before its '(', is the name; an entry of "第三方DP设备" is no clash.
    bool HWVagueFindItem(const QString& name) const;
    // Whether an imported GSD file is listed: a GSD name without brackets
    // or commas, at most 32 bytes, no clash, a slave description, not
    // "RJ676", readable, not of the PA family (Slave_Family 12).
    bool checkDpFileIsValid(const QString& path) const;
    // The Redundancy of the model's item (its text before '(' in any case):
    // 1 supports redundant pairs, -1 none given; 0 when there is no item.
    int GetRedundancyInfo(const QString& model) const;
    QString GetPicName(const QString& model) const;
    static char CheckIsGSDFile(const QString& fileName);
    // The caption of the series whose library-tree file lists the controller
    // (an item marked IsMainControl named so before its '(', any case);
    // empty when none does. An opened project sets its series by it.
    static QString SeriesOfController(const QString& controller);

    static CHWLibTreeFileParser* instance;

private:
    CHWLibTreeFileParser();
    ~CHWLibTreeFileParser() = default;
    CHWLibTreeFileParser(const CHWLibTreeFileParser&) = delete;
    CHWLibTreeFileParser& operator=(const CHWLibTreeFileParser&) = delete;

    void Parser();
    void ParseNode(const QDomElement& element, QStandardItem* item);
    QStandardItem* CreateItem();
    void AddImportedDpDevices(QStandardItem* group);
    void AddImportedCanOpenDevices(QStandardItem* group);
    static QString HardwareFolder();

    QStandardItemModel* m_pFileData = nullptr;
};
