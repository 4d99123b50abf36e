#pragma once
// The POWERLINK configuration adapter: the bridge between the hardware tree
// (one CPOWERLINK_Master per managing node, node 240, with its CNX780C
// couplers, the controlled nodes 1-239) and the configuration core
// (fieldbus/powerlink: node lists and object dictionaries). Every master
// owns one. It keeps the master's node list and installs it as the core's
// current list before it works on it, creates the MN and the CNs from their
// XDD files ("Target/HardWare/PCBasedIO/<MODEL>.XDD"), builds one
// description record per model (shared by the nodes of that model) with
// defaults from "PwParamInfo.ini", checks the couplers and the master before
// they compile, and gives the download step the managing node's concise
// configuration ("mnobd.cdc").
//
// A model may also be described in code (registerDescription with
// registerObjectDefault, process-wide): its record is then the registered
// one and the checks read the registered defaults; its nodes are bare nodes
// of the core. setConciseConfiguration stands in for the generation.

#include "fieldbus/powerlink_adapter/DeviceDescRecord.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <map>
#include <memory>

class CNX780C;
class CPOWERLINK_Master;

namespace pwl {
class PwlNodeList;
class PwlNode;
}

class CPowerLinkApapter {
public:
    static constexpr int kManagingNodeId = 240;
    // Input or output bytes a coupler with its modules may carry.
    static constexpr uint kMaxCNIOBytes = 1490;
    // Bits of process data one mappable object carries.
    static constexpr uint kChunkBits = 800;

    CPowerLinkApapter();
    virtual ~CPowerLinkApapter();
    CPowerLinkApapter(const CPowerLinkApapter&) = delete;
    CPowerLinkApapter& operator=(const CPowerLinkApapter&) = delete;

    // --- what the master and the couplers call ----------------------------------
    // Creates or finds the node (240 the managing node, 1-239 a controlled
    // node) of that model (upper-cased description base name) and answers
    // the model's record, owned by the adapter; null when the model has no
    // description, the id is out of range, the node cannot be created, or
    // (MN) the cycle has no "PwParamInfo.ini" default.
    DeviceDescRecord* addNodeByName(const QString& name, int nodeId);
    // The coupler's description under a new node id: false for an id
    // outside 1-239, no coupler, or a node that cannot be created there.
    bool importCNDescription(int nodeId, const QString& model, CNX780C* coupler);
    void removeCN(CNX780C* coupler);
    // The coupler's parameters against the descriptions' defaults, then its
    // I/O sizes with the modules below it (3669, 3670, 3679, 3683, 3686).
    bool checkCNIOLimits(CNX780C* coupler);
    // The managing node can run its cycle; reports 3675 with what is
    // missing (the standard dictionary, the network, its MN, object 1006).
    bool checkMasterReady(CPOWERLINK_Master* master);
    bool checkMasterCycle(CPOWERLINK_Master* master) { return checkMasterReady(master); }
    // The managing node's concise configuration as a new[] buffer the
    // caller owns. False (null, 0) when the network, a coupler or its CN is
    // missing, a coupler has too few mappable objects, or the generation
    // fails (49 included); lastErrorCode/lastErrorText then say why.
    virtual bool generateCDC(CPOWERLINK_Master* master, char*& buffer, uint& length);

    virtual DeviceDescRecord* loadNodeFromXdd(const ParamKeyPath& key, int nodeId);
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

    // --- the download steps generateCDC runs --------------------------------------
    bool prepareCNs(CPOWERLINK_Master* master);
    bool mapTPDO(CNX780C* coupler);
    bool mapRPDO(CNX780C* coupler);
    void setCommunicationMode(CNX780C* coupler);
    bool applyCouplerParams(CNX780C* coupler);
    bool prepareMN(CPOWERLINK_Master* master);
    char* readCDCPayload(uint& length);
    // The mapping of `bits` of process data onto node `nodeId`'s mappable
    // objects (transmit: the first 1Axx object, receive: 1600): ceil(bits /
    // 800) chunks of 800 bits each. False (nothing written) when the node
    // offers fewer mappable objects than chunks.
    bool mapChunks(int nodeId, uint bits, bool transmit);
    static uint chunkCount(uint bits) { return (bits + kChunkBits - 1) / kChunkBits; }

    // --- the network ----------------------------------------------------------------
    int currentNodeId() const { return m_currentNodeId; }
    bool hasNode(int nodeId) const;
    // The default value of a node's object and sub-index (hexadecimal ids,
    // any case); false when the network, the node, the object or the
    // sub-index does not exist.
    bool objectDefault(int nodeId, const QString& object, const QString& subIndex, QString& value) const;
    bool hasObject(int nodeId, const QString& object) const;
    const QMap<ParamKeyPath, DeviceDescRecord*>& records() const { return m_records; }
    // The master's node list (null before the managing node exists),
    // installed as the core's current list.
    pwl::PwlNodeList* network() const;
    int lastErrorCode() const { return m_lastErrorCode; }
    QString lastErrorText() const { return m_lastErrorText; }

    // The default value "PwParamInfo.ini" gives the model's object (empty
    // when the file, the group or the index is missing).
    static QString paramInfoValue(const QString& model, const QString& index);

    // --- descriptions in code (process-wide) ----------------------------------------
    static void registerDescription(const DeviceDescRecord& record);
    static void registerObjectDefault(const QString& model, const QString& object, const QString& subIndex,
                                      const QString& value);
    static void setConciseConfiguration(const QByteArray& bytes);
    static void clearRegistrations();

    // "0A" for 10: the sub-index of a node in the managing node's tables.
    static QString nodeIdHex(int nodeId);

private:
    bool createMnNode(const QString& model, const QString& path);
    bool createCnNode(const QString& model, const QString& path, int nodeId);
    // The core's creation of the CN (bare for a registered model); false
    // with the core's code, 17 for an id the network already holds.
    bool createNewCnNode(const QString& model, const QString& path, int nodeId);
    pwl::PwlNodeList* findCollection(uint key) const;
    DeviceDescRecord* buildRecord(const ParamKeyPath& key, const QString& model);
    static QString couplerValueOf(CNX780C* coupler, const QString& name);
    bool checkNotMnDefault(CNX780C* coupler, const QString& object, const QString& name, int errorIndex);
    void fail(int code, const QString& text);
    const pwl::PwlNode* nodeById(int nodeId) const;

    QMap<ParamKeyPath, DeviceDescRecord*> m_records;  // owned
    int m_currentNodeId = kManagingNodeId;
    quint32 m_sampleChannelLayout[2][3] = {{0, 0, 0}, {0, 0, 0}};
    std::map<uint, std::unique_ptr<pwl::PwlNodeList>> m_collectionsById;
    std::map<QString, std::unique_ptr<pwl::PwlNodeList>> m_collectionsByName;
    int m_lastErrorCode = 0;
    QString m_lastErrorText;
};
