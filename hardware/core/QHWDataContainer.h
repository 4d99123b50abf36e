#pragma once
// The module tree of one station: every node by its object id (the root,
// the controller with id 1, first), the operations that add, find and
// delete nodes, and the tree's part of the project stream. The map does not
// own the nodes: the root owns the tree as Qt parent of its children.

#include <QMap>
#include <QObject>
#include <QString>

class CUnknown;
class QDataStream;
class QStandardItem;
class QHWFrameContainer;

class QHWDataContainer : public QObject {
    Q_OBJECT
public:
    explicit QHWDataContainer(QObject* parent = nullptr);
    ~QHWDataContainer() override;

    void setFrameContainer(QHWFrameContainer* frame) { m_pFrameContainer = frame; }
    QHWFrameContainer* frameContainer() const { return m_pFrameContainer; }

    // Adds a node below the parent id (0: the project's controller as root).
    // The name is a class name ("C" + model) or empty (the parent chooses
    // the model); on success it holds the model and the new id is returned.
    // 0 on failure: the name emptied when no node was made, the model kept
    // when its placement failed (the half-built node is deleted).
    uint addAModule(QString& name, uint parentId);
    // Enters a node under its id. False (and the map unchanged) when another
    // node already holds the id.
    bool addAModule(uint id, CUnknown* node);
    void removeAModuleFromMap(uint id);
    CUnknown* findAModule(uint id) const { return m_mapModules.value(id, nullptr); }
    CUnknown* findAObject(uint id) const;
    static CUnknown* findChildObject(CUnknown* node, uint id);
    // Deletes a node with its subtree (nothing for an unknown id).
    void deleteAModule(uint id);
    // Deletes the root (and with it the tree) and empties the map.
    void removeAllModule();
    CUnknown* root() const;
    const QMap<uint, CUnknown*>& modules() const { return m_mapModules; }

    // The tree's part of the project stream: the root's class name, the
    // root's stream (with all its descendants), the id counter as qint64.
    // An empty tree is an empty class name. 0 when written or read; a read
    // that fails (-1) leaves the current tree as it was.
    int save(QDataStream& s);
    int load(QDataStream& s);
    // The tree's section of a project: the bytes of save, read whole.
    // 0 when read; -1 (the current tree kept) when refused, trailing bytes
    // included.
    QByteArray saveBytes();
    int loadBytes(const QByteArray& bytes);

    // Upper-cased channel names of the current compile with their module.
    QMap<QString, CUnknown*>& compileNames() { return m_mapCompileNames; }
    // A node's parameters changed: counted so that the image of an earlier
    // compile is not handed out any more.
    void markLogicChanged() { ++m_uiLogicChanges; }
    uint logicChanges() const { return m_uiLogicChanges; }

    // Modbus TCP slave devices outside dual-Ethernet couplers (RTU slaves
    // do not count).
    int getModbusTCPSlaveCount() const;
    // True, with an information box, when a node of that model is
    // configured (a GSD file of it may not be imported again).
    bool isExitLogicDataForImportGSD(const QString& model) const;
    // Reports (to the message window, not counted) every module whose
    // diagnosis configuration is of another version; after loading.
    void checkHWDiagNoseVersion() const;
    // Appends to target the device-library children of the library group
    // (and theirs), leaving out the first level's devices that the target's
    // allowed classes do not name.
    static void SetDeviceInfoForAdd(QStandardItem* target, const QString& libraryName);

    // --- compile and the download image -----------------------------------------
    // Reports diagnosis versions of another version (3702) and compiles the
    // controller: its result, -1 (3685) when the tree has none.
    int HWDataCompile(char cplType);
    // The "CommConf" image (an array the caller deletes with delete[]) and
    // its length. Null unless the last compile succeeded and nothing changed
    // since, and when the nodes' records do not fill exactly the length the
    // compile recorded.
    char* getAllDownloadData(uint& length);
    // The 18 header bytes: "CommConf", NUL, 'I', the total length
    // (little-endian) and the constant 100 (byte-swapped when the flag is
    // set); the cursor advances by 18.
    static void FillCCHeaderInfo(char*& cursor, bool bigEndian, uint totalLength);
    static constexpr int kCCHeaderLength = 18;

private:
    int loadTree(QDataStream& s, bool whole);
    // The backplane power budget of the one controller that has one: false
    // (with a message) when the expansion modules would need more.
    bool isPowerEIOOK(const QString& model) const;

    QHWFrameContainer* m_pFrameContainer = nullptr;
    QMap<uint, CUnknown*> m_mapModules;
    QMap<QString, CUnknown*> m_mapCompileNames;
    uint m_uiLogicChanges = 0;
    // The logic-change count at the last successful compile; the image is
    // handed out only while it holds.
    bool m_bCompiled = false;
    uint m_uiCompiledAt = 0;
};
