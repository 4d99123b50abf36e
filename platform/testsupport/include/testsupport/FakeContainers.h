#pragma once
// Stand-ins for the hardware and compile containers in model tests.

#include <projdata/ServiceContainers.h>

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QStringList>

class CUnknown;

namespace vp::test {

// Hardware container whose whole state is a byte blob.
class FakeDpContainer : public CBaseDPContainer {
    Q_OBJECT
public:
    QByteArray blob;
    bool refuseLoad = false;
    int loads = 0;
    int saves = 0;

    // The hardware finds asked for, in order: "<function> <text> <case>
    // <whole word> <all or scope>".
    QStringList finds;
    // Display names of hardware nodes: taken for device names (any case).
    QStringList nodeNames;

    int load(QDataStream& s) override;
    int save(QDataStream& s) override;
    void HWFindStr(const QString& text, char matchCase, char wholeWord, bool all) override;
    void HWEtherCATFindStr(const QString& text, char matchCase, char wholeWord, const QString& scope) override;
    void HWModbusTCPFindStr(const QString& text, char matchCase, char wholeWord, bool all) override;
    void HWNR0950FindStr(const QString& text, char matchCase, char wholeWord, bool all) override;
    void HWModbusRTUFindStr(const QString& text, char matchCase, char wholeWord, bool all) override;
    bool PLCDeviceUserNameCheck(const QString& upperName) override;
    // The CPU's output channels: address (any case, blanks around ignored)
    // to its bit number. An address the table lacks has no channel.
    QMap<QString, quint16> qChannels;
    bool IsCPUExistedQChannel(const QString& address, quint16& bit) override;
    bool IsUsedForDescName(const QString& upperName) override;
    // Device description files: every file handed over is noted; the list
    // keeps them when acceptGsd, else it comes back empty.
    bool acceptGsd = true;
    QStringList importedGsd;
    void ImportOtherGSDFiles(QStringList& files) override;
    // The same for CANopen descriptions (acceptGsd decides as well).
    QStringList importedEds;
    void ImportEdsFiles(QStringList& files) override;

    // A small hardware tree of CUnknown nodes. The catalogue gives each
    // model its node type, whether it has a tree item and its default
    // children; a model it does not know is a visible module without
    // children. Ids count from 1 in creation order.
    struct Model {
        int type = 22;
        bool visible = true;
        QStringList children;
    };
    QMap<QString, Model> catalogue;
    // What addObject("", 0) makes: the root device of a new project.
    QString rootModel = QStringLiteral("NX771C");
    // What addObject("", parent) takes, one per call; empty: nothing chosen.
    QStringList chosenModules;
    // Models addObject refuses (gives 0).
    QStringList refusedModels;
    // Display names handed to OnExportSelectedOPCUAPoint, in order.
    QStringList exported;

    // A node of the model below the parent (0: a root), display name =
    // the model name unless given; no default children.
    CUnknown* addNode(uint parentId, const QString& model, const QString& displayName = QString());
    CUnknown* getObjectByID(uint id) override;
    uint addObject(QString& model, uint parent) override;
    bool removeObject(uint id) override;
    QString GetObjectName(uint id) override;
    void OnExportSelectedOPCUAPoint(CUnknown* node) override;

private:
    QObject m_nodes;
    uint m_nextId = 1;
};

// Compile container that numbers the POUs of its name list.
class FakeCplContainer : public CBaseCplContainer {
    Q_OBJECT
public:
    QStringList pouNames;      // index 0 first
    QStringList compileFlags;  // names passed to SetPOUCompileFlag

    void SetPOUCompileFlag(const QString& name) override;
    quint16 GetPOUIndex(const QString& name) override;
    QString GetPOUNameByIndex(quint16 code) override;
};

}  // namespace vp::test
