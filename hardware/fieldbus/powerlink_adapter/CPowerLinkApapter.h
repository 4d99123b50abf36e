#pragma once
// The POWERLINK configuration adapter: the bridge between the hardware tree
// (one CPOWERLINK_Master per managing node, node 240, with its CNX780C
// couplers, the controlled nodes 1-239) and the network's descriptions.
// Every master owns one. It hands the master and the couplers the
// description record of their model (one record per model key, shared by
// the nodes of that model), keeps which nodes the network holds, checks the
// couplers and the master before they compile and gives the download step
// the managing node's concise configuration ("mnobd.cdc").
//
// The descriptions come from what is registered with the adapter class
// (registerDescription, registerObjectDefault, setConciseConfiguration): a
// model's record, the default values of its objects and the configuration
// bytes, process-wide as the description files are. Reading the XDD files
// themselves fills the same registrations.

#include "fieldbus/powerlink_adapter/DeviceDescRecord.h"

#include <QByteArray>
#include <QMap>
#include <QString>

class CNX780C;
class CPOWERLINK_Master;

class CPowerLinkApapter {
public:
    static constexpr int kManagingNodeId = 240;
    // Input or output bytes a coupler with its modules may carry.
    static constexpr uint kMaxCNIOBytes = 1490;

    CPowerLinkApapter();
    virtual ~CPowerLinkApapter();
    CPowerLinkApapter(const CPowerLinkApapter&) = delete;
    CPowerLinkApapter& operator=(const CPowerLinkApapter&) = delete;

    // --- what the master and the couplers call ----------------------------------
    // Registers or finds the node (240 the managing node, 1-239 a
    // controlled node) of that model (upper-cased description base name)
    // and answers the model's record, owned by the adapter and valid while
    // it lives; null when the model has no description, the id is out of
    // range, or a controlled node comes before the managing node.
    DeviceDescRecord* addNodeByName(const QString& name, int nodeId);
    // The coupler's description under a new node id: false for an id
    // outside 1-239 or no coupler; else the node moves there.
    bool importCNDescription(int nodeId, const QString& model, CNX780C* coupler);
    // The coupler's node leaves the network (nothing to release yet).
    void removeCN(CNX780C* coupler);
    // The coupler's parameters against the descriptions' defaults, then its
    // I/O sizes with the modules below it (3669, 3670, 3679, 3683, 3686).
    bool checkCNIOLimits(CNX780C* coupler);
    // The managing node can run its cycle: its record exists and, when the
    // record has parameters, the network's managing node has object 1006.
    bool checkMasterReady(CPOWERLINK_Master* master);
    bool checkMasterCycle(CPOWERLINK_Master* master) { return checkMasterReady(master); }
    // The managing node's concise configuration as a new[] buffer the
    // caller owns; false (null, 0) when none is set.
    virtual bool generateCDC(CPOWERLINK_Master* master, char*& buffer, uint& length);

    virtual DeviceDescRecord* loadNodeFromXdd(const ParamKeyPath& key, int nodeId);
    // A one-entry key whose name and index are the upper-cased name; false
    // for an empty name.
    virtual bool makeNodeKey(const QString& name, ParamKeyPath& key);
    virtual void registerNodeName(const QString& name);
    virtual int minCNNodeId() { return 1; }
    virtual int maxCNNodeId() { return 239; }

    // --- the checks checkCNIOLimits runs ------------------------------------------
    bool checkCouplerParams(CNX780C* coupler);
    bool checkModeNotDefault(CNX780C* coupler);
    bool checkResponseNotDefault(CNX780C* coupler);
    bool checkParamsNotDefault(CNX780C* coupler);
    bool checkCouplerIOSize(CNX780C* coupler);

    // --- the network ----------------------------------------------------------------
    // The node id the last created or found controlled node has (240 when none).
    int currentNodeId() const { return m_currentNodeId; }
    bool hasNode(int nodeId) const { return m_nodes.contains(nodeId); }
    // The default value of a node's object and sub-index (hexadecimal ids,
    // any case); false when the network, the node, the object or the
    // sub-index does not exist.
    bool objectDefault(int nodeId, const QString& object, const QString& subIndex, QString& value) const;
    bool hasObject(int nodeId, const QString& object) const;
    const QMap<ParamKeyPath, DeviceDescRecord*>& records() const { return m_records; }

    // --- the registered descriptions (process-wide) ---------------------------------
    // The model's record under its key (the model upper-cased as name and
    // index); a record registered again replaces the earlier one for the
    // adapters made afterwards.
    static void registerDescription(const DeviceDescRecord& record);
    // A default value of an object of the model's description.
    static void registerObjectDefault(const QString& model, const QString& object, const QString& subIndex,
                                      const QString& value);
    static void setConciseConfiguration(const QByteArray& bytes);
    static void clearRegistrations();

    // "0A" for 10: the sub-index of a node in the managing node's tables.
    static QString nodeIdHex(int nodeId);

private:
    bool createMnNode(const QString& model);
    bool createCnNode(const QString& model, int nodeId);
    // The coupler's value of the record's parameter of that name (empty
    // when the record has none).
    static QString couplerValueOf(CNX780C* coupler, const QString& name);
    bool checkNotMnDefault(CNX780C* coupler, const QString& object, const QString& name, int errorIndex);

    QMap<ParamKeyPath, DeviceDescRecord*> m_records;  // owned
    int m_currentNodeId = kManagingNodeId;
    // The network: node id -> model; empty until the managing node exists.
    QMap<int, QString> m_nodes;
    QString m_mnModel;
};
