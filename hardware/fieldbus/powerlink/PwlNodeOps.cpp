#include "fieldbus/powerlink/PwlNodeOps.h"

#include "fieldbus/powerlink/PwlReader.h"

#include <base/FileNoCase.h>
#include <base/Paths.h>

#include <QFile>

#include <libxml/xmlreader.h>

#include <cstring>

namespace pwl {

namespace {

struct DictionaryState {
    bool loaded = false;
    bool readable = false;
    bool pathSet = false;
    std::string path;
};

DictionaryState& dictState()
{
    static DictionaryState s;
    return s;
}

template <class F>
ocfmRetCode guarded(F f)
{
    try {
        return f();
    } catch (const ocfmException& e) {
        return e.ret();
    }
}

PwlNode& requireNode(int nodeId, int nodeType)
{
    PwlNode* n = PwlNodeList::current()->findNode(nodeType, nodeId);
    if (!n)
        throw ocfmException(14);
    return *n;
}

Text attributeText(const BaseIndex& rec, int attribute, bool* valid)
{
    *valid = true;
    switch (attribute) {
    case 0: return rec.name;
    case 1: return rec.getObjectTypeName();
    case 2: return rec.dataType.name;
    case 3: return rec.accessType;
    case 4: return rec.defaultValue;
    case 5: return rec.actualValue;
    case 6: return rec.getPdoMappingName();
    case 7: return rec.lowLimit;
    case 8: return rec.highLimit;
    case 9: return std::string(rec.cdcFlag ? "1" : "0");
    default: *valid = false; return std::nullopt;
    }
}

bool hasValue(const Text& t) { return t && !t->empty(); }

}  // namespace

PwlNode* nodeOf(int nodeId, int nodeType) { return PwlNodeList::current()->findNode(nodeType, nodeId); }

Index* objectOf(PwlNode* node, const std::string& indexId)
{
    return node && node->objects ? node->objects->findIndex(indexId) : nullptr;
}

SubIndex* subObjectOf(PwlNode* node, const std::string& indexId, const std::string& subIndexId)
{
    Index* o = objectOf(node, indexId);
    return o ? o->findSubIndex(subIndexId) : nullptr;
}

// --- standard dictionary -----------------------------------------------------------------

void setStandardDictionaryPath(const std::string& path)
{
    dictState().path = path;
    dictState().pathSet = !path.empty();
}

std::string standardDictionaryPath()
{
    if (dictState().pathSet)
        return dictState().path;
    const QString path = vp::resolvePathNoCase(vp::paths::programDir() + QStringLiteral("/od.xml"));
    return QFile::encodeName(path).toStdString();
}

bool loadStandardDictionary(const std::string& path)
{
    ObjectDictionary* dict = ObjectDictionary::instance();
    xmlTextReaderPtr r = openReader(path);
    if (!r)
        return false;
    int rc = 0;
    try {
        while ((rc = xmlTextReaderRead(r)) == 1)
            dict->processNode(r);
    } catch (const ocfmException&) {
        rc = -1;
    }
    xmlFreeTextReader(r);
    return rc == 0 && dict->node().objects->getCount() > 0;
}

void releaseStandardDictionary()
{
    if (!dictState().loaded)
        return;
    ObjectDictionary::release();
    dictState().loaded = false;
    dictState().readable = false;
}

bool standardDictionaryLoaded() { return dictState().loaded; }

bool ensureStandardDictionary()
{
    if (!dictState().loaded) {
        ObjectDictionary::release();
        dictState().readable = loadStandardDictionary(standardDictionaryPath());
        dictState().loaded = true;
    }
    return dictState().readable;
}
bool standardDictionaryReadable() { return dictState().loaded && dictState().readable; }

// --- nodes -----------------------------------------------------------------------------------

ocfmRetCode createNode(int nodeId, int nodeType, const char* name)
{
    PwlNodeList* list = PwlNodeList::current();
    if (nodeType == 1 && list->findNode(1, nodeId))
        return {17, format("The node %d exists already", nodeId)};
    if (nodeType == 0)
        ensureStandardDictionary();
    if (!name)
        return {44, {}};
    PwlNode node;
    node.nodeId = nodeId;
    node.nodeType = nodeType;
    node.name = name;
    node.createObjectList();
    node.createTypeList();
    node.createAppModel();
    node.createFeatureSet();
    list->appendNode(node);
    return {};
}

ocfmRetCode createNodeFromXdd(int nodeId, int nodeType, const char* name, const char* xddPath)
{
    if (!name)
        return {44, {}};
    ocfmRetCode ret = createNode(nodeId, nodeType, name);
    if (!ret.ok())
        return ret;
    if (!xddPath)
        return {44, {}};
    ret = importXddFile(xddPath, nodeId, nodeType);
    if (!ret.ok()) {
        deleteNode(nodeId, nodeType);
        return ret;
    }
    if (nodeType == 0)
        if (Index* o = objectOf(nodeOf(nodeId, 0), "1C14"))
            if (o->actualValue)
                o->actualValue = std::string("50000000");
    return {};
}

ocfmRetCode deleteNode(int nodeId, int nodeType)
{
    PwlNodeList* list = PwlNodeList::current();
    int position = 0;
    bool exists = false;
    ocfmRetCode found = checkNodeExists(nodeId, nodeType, &position, &exists);
    if (!found.ok())
        return found;
    ocfmRetCode result;
    if (nodeType == 1) {
        const std::string nn = nodeHex(nodeId);
        if (hasSubIndex(240, 0, "1F9B", nn))
            setSubIndexAttribute(240, 0, "1F9B", nn, 5, "");
        result = setSubIndexAttribute(240, 0, "1F92", nn, 5, "");
        if (PwlNode* mn = nodeOf(240, 0); mn && mn->objects) {
            for (int i = 0; i < mn->objects->getCount(); ++i) {
                Index* comm = mn->objects->getIndex(i);
                const std::string id = comm->idText();
                if (!(startsWith(id, "14") || startsWith(id, "18")) || id.size() < 4)
                    continue;
                SubIndex* target = comm->findSubIndex("01");
                if (!target || !hasValue(target->actualValue) || parseValue(target->actualValue) != nodeId)
                    continue;
                const std::string mapId = (startsWith(id, "14") ? "16" : "1A") + id.substr(2, 2);
                if (Index* map = mn->objects->findIndex(mapId)) {
                    map->removeAllSubIndexes();
                    result = addSubIndex(240, 0, mapId, "00");
                    target->actualValue = std::string("00");
                }
            }
        }
    }
    list->removeNode(position);
    return nodeType == 0 ? ocfmRetCode() : result;
}

ocfmRetCode clearNodeObjects(int nodeId, int nodeType)
{
    PwlNode* node = nodeOf(nodeId, nodeType);
    if (!node)
        return {3, {}};
    if (!node->objects || !node->typeList || !node->appModel || !node->features)
        return {51, {}};
    node->objects->removeAll();
    node->typeList->clear();
    node->features->clear();
    node->appModel->clearStructTypes();
    node->appModel->clearParameters();
    node->hasPdoObjects = false;
    return {};
}

// --- objects -----------------------------------------------------------------------------------

void updateNumberOfEntries(Index* index, int)
{
    if (!index) {
        qCInfo(lcPowerlink) << "INVALID_PARAMETER";
        throw ocfmException(54);
    }
    SubIndex* zero = index->findSubIndex("00");
    if (!zero)
        return;
    const std::string text = "0x" + hexLower(unsigned(index->getSubIndexCount() - 1));
    zero->actualValue = text;
    if (isAtLeast2000h(index->idText()))
        zero->defaultValue = text;
}

ocfmRetCode addSubIndex(int nodeId, int nodeType, const std::string& indexId, const std::string& subIndexId)
{
    return guarded([&]() -> ocfmRetCode {
        if (indexId.empty() || subIndexId.empty())
            return {54, {}};
        int subPos = 0, idxPos = 0;
        ocfmRetCode look = checkSubIndexExists(nodeId, nodeType, indexId, subIndexId, &subPos, &idxPos);
        if (look.ok())
            return {19, format("The sub-index %s/%s exists already", indexId.c_str(), subIndexId.c_str())};
        if (look.code != 16 && look.code != 13)
            return look;
        PwlNode* node = nodeOf(nodeId, nodeType);
        if (!node || !node->objects)
            return {12, {}};
        if (idxPos < 0 || idxPos >= node->objects->getCount())
            return {15, {}};
        Index* object = node->objects->getIndex(idxPos);
        ObjectDictionary* dict = ObjectDictionary::instance();
        if (!dict)
            return {44, {}};
        SubIndex sub;
        if (const SubIndex* proto = dict->findSubIndex(indexId, subIndexId)) {
            sub.nodeId = nodeId;
            sub.id = subIndexId;
            sub.name = proto->name;
            sub.objectType = proto->objectType;
            sub.lowLimit = proto->lowLimit.value_or("");
            sub.highLimit = proto->highLimit.value_or("");
            sub.accessType = proto->accessType.value_or("");
            sub.defaultValue = proto->defaultValue.value_or("");
            sub.actualValue = proto->actualValue.value_or("");
            sub.dataType = proto->dataType;
            sub.pdoMapping = proto->pdoMapping;
            sub.cdcFlag = 0;
        } else if (nodeType == 1) {
            if (!isAtLeast2000h(indexId))
                return {8, format("The sub-index %s/%s is not valid for the node", indexId.c_str(),
                                  subIndexId.c_str())};
            sub.nodeId = nodeId;
            sub.id = subIndexId;
            if (object->objectType == 8 && subIndexId != "00")
                sub.dataType = object->dataType;
            sub.pdoMapping = -1;
            sub.objectType = 7;
            sub.cdcFlag = 1;
        } else {
            sub.nodeId = nodeId;
            sub.id = subIndexId;
            sub.cdcFlag = 0;
            if (subIndexId == "00") {
                sub.name = "NumberOfEntries";
                sub.accessType = std::string("rw");
                sub.setDataTypeByCode("UNSIGNED8");
            }
        }
        object->appendSubIndex(sub);
        if (subIndexId != "00")
            updateNumberOfEntries(object, nodeType);
        return {};
    });
}

ocfmRetCode deleteSubIndex(int nodeId, int nodeType, const std::string& indexId, const std::string& subIndexId)
{
    return guarded([&]() -> ocfmRetCode {
        if (indexId.empty() || subIndexId.empty())
            return {44, {}};
        int subPos = 0, idxPos = 0;
        if (!checkSubIndexExists(nodeId, nodeType, indexId, subIndexId, &subPos, &idxPos).ok())
            return {16, {}};
        Index* object = nodeOf(nodeId, nodeType)->objects->getIndex(idxPos);
        object->removeSubIndex(subPos);
        updateNumberOfEntries(object, nodeType);
        return {};
    });
}

ocfmRetCode setIndexAttributes(int nodeId, int nodeType, const std::string& indexId, const char* value,
                               const char* name, unsigned cdcFlag)
{
    return guarded([&]() -> ocfmRetCode {
        if (indexId.empty() || !value || !name)
            return {44, {}};
        int pos = 0;
        if (!checkIndexExists(nodeId, nodeType, indexId, &pos).ok())
            return {15, {}};
        Index* object = nodeOf(nodeId, nodeType)->objects->getIndex(pos);
        object->setName(name);
        object->cdcFlag = cdcFlag;
        object->checkLimits(value);
        object->actualValue = std::string(value);
        return {};
    });
}

ocfmRetCode setSubIndexAttribute(int nodeId, int nodeType, const std::string& indexId, const std::string& subIndexId,
                                 int attribute, const char* value)
{
    return guarded([&]() -> ocfmRetCode {
        if (indexId.empty() || subIndexId.empty())
            return {44, {}};
        int subPos = 0, idxPos = 0;
        ocfmRetCode look = checkSubIndexExists(nodeId, nodeType, indexId, subIndexId, &subPos, &idxPos);
        if (!look.ok())
            return look;
        SubIndex* sub = nodeOf(nodeId, nodeType)->objects->getIndex(idxPos)->getSubIndex(subPos);
        if (attribute == 5)
            sub->actualValue = std::string(value ? value : "");
        return {};
    });
}

ocfmRetCode setSubIndexAttributes(int nodeId, int nodeType, const std::string& indexId, const std::string& subIndexId,
                                  const std::string& value, const char* name, unsigned cdcFlag)
{
    return guarded([&]() -> ocfmRetCode {
        if (indexId.empty() || subIndexId.empty() || !name)
            return {44, {}};
        int subPos = 0, idxPos = 0;
        if (!checkSubIndexExists(nodeId, nodeType, indexId, subIndexId, &subPos, &idxPos).ok())
            return {8, {}};
        if (nodeId == 240 && nodeType == 0 && equalsNoCase(indexId, "1F92") && subIndexId != "00" &&
            !isPResTimeoutValid(subIndexId, value))
            return {47, format("The PRes time-out %s of node 0x%s is below the node's latency", value.c_str(),
                               subIndexId.c_str())};
        SubIndex* sub = nodeOf(nodeId, nodeType)->objects->getIndex(idxPos)->getSubIndex(subPos);
        sub->checkLimits(value);
        sub->setName(name);
        sub->cdcFlag = cdcFlag;
        sub->actualValue = value;
        return {};
    });
}

ocfmRetCode getSubIndexAttribute(int nodeId, int nodeType, const std::string& indexId, const std::string& subIndexId,
                                 int attribute, std::string* out)
{
    SubIndex* sub = subObjectOf(nodeOf(nodeId, nodeType), indexId, subIndexId);
    if (!sub || !out)
        return {8, {}};
    bool valid = false;
    const Text t = attributeText(*sub, attribute, &valid);
    if (!valid)
        return {8, {}};
    *out = t.value_or("");
    return {};
}

ocfmRetCode getSubIndexAttribute(int nodeId, int nodeType, const std::string& indexId, const std::string& subIndexId,
                                 int attribute, char* out, size_t outSize)
{
    std::string text;
    ocfmRetCode ret = getSubIndexAttribute(nodeId, nodeType, indexId, subIndexId, attribute, &text);
    if (ret.ok() && out && outSize) {
        const size_t n = std::min(text.size(), outSize - 1);
        std::memcpy(out, text.data(), n);
        out[n] = '\0';
    }
    return ret;
}

Index* getMnIndex(const std::string& indexId) { return objectOf(nodeOf(240, 0), indexId); }

SubIndex* getMnSubIndex(const std::string& indexId, const std::string& subIndexId)
{
    PwlNodeList* list = PwlNodeList::current();
    for (int i = 0; i < list->getCount(); ++i)
        if (list->getNode(i)->nodeType == 0)
            return subObjectOf(list->getNode(i), indexId, subIndexId);
    return nullptr;
}

// --- PRes time-outs and cross traffic --------------------------------------------------------------

ocfmRetCode checkMultiplexPrescaler()
{
    if (PwlNodeList::current()->countCnNodes() == 0)
        return {29, "The network has no controlled node"};
    return {};
}

void copyMultiplexAssignment(PwlNode* cn)
{
    if (!cn)
        throw ocfmException(14);
    if (!cn->objects)
        throw ocfmException(11);
    Index* own = cn->objects->findIndex("1F9B");
    if (!own)
        return;
    own->cdcFlag = 1;
    Index* mnList = getMnIndex("1F9B");
    if (!mnList)
        return;
    for (auto& s : own->subIndexes) {
        if (const SubIndex* m = mnList->findSubIndex(s->idText())) {
            s->actualValue = m->actualValue.value_or("");
            s->cdcFlag = 1;
        }
    }
}

bool isPResTimeoutValid(const std::string& nn, const std::string& value)
{
    if (!getMnSubIndex("1F92", nn))
        return false;
    const SubIndex* latency = subObjectOf(nodeOf(int(hexTextToNumber(nn)), 1), "1F98", "03");
    if (!latency || value.empty() || !hasValue(latency->defaultValue))
        return false;
    return parseValue(value) >= parseValue(latency->defaultValue);
}

void setPResTimeoutFromLatency(int nodeId, int nodeType)
{
    if (nodeType != 1)
        return;
    PwlNode* cn = nodeOf(nodeId, 1);
    const SubIndex* latency = subObjectOf(cn, "1F98", "03");
    if (!latency)
        return;
    long long timeout = 25000;
    if (hasValue(latency->actualValue))
        timeout = parseValue(latency->actualValue);
    else if (hasValue(latency->defaultValue))
        timeout = static_cast<long long>(parseValue(latency->defaultValue)) + 25000;
    cn->setPollResponseTimeout(std::to_string(timeout));
}

void clearCdcFlags(Index* object)
{
    if (!object)
        return;
    object->cdcFlag = 0;
    for (auto& s : object->subIndexes)
        s->cdcFlag = 0;
}

bool supportsCrossTraffic(PwlNode* node)
{
    if (!node)
        throw ocfmException(14);
    const SubIndex* mux = subObjectOf(node, "1F98", "07");
    if (objectOf(node, "1F9B") && mux && hasValue(mux->actualValue) && !isZeroValue(mux->actualValue))
        return true;
    return objectOf(node, "1016") || objectOf(node, "1F8D");
}

bool copyMnEntryToNode(PwlNode* node, const std::string& indexId, const std::string& nn)
{
    if (!node)
        throw ocfmException(14);
    if (!node->objects)
        throw ocfmException(12);
    if (indexId.empty() || nn.empty())
        throw ocfmException(44);
    Index* own = objectOf(node, indexId);
    SubIndex* ownSub = own ? own->findSubIndex(nn) : nullptr;
    const SubIndex* mnSub = subObjectOf(nodeOf(240, 0), indexId, nn);
    if (!ownSub || !mnSub || !mnSub->actualValue)
        return false;
    if (!equalsNoCase(indexId, "1F81"))
        ownSub->actualValue = mnSub->actualValue;
    ownSub->cdcFlag = 1;
    own->cdcFlag = 1;
    return true;
}

void checkCrossTraffic(PwlNode* cn)
{
    if (!cn)
        throw ocfmException(14);
    int rx = 0, tx = 0;
    auto pdos = cn->collectPdoObjects(rx, tx);
    if (pdos->getCount() == 0)
        return;
    clearCdcFlags(objectOf(cn, "1F81"));
    clearCdcFlags(objectOf(cn, "1F8D"));
    int stations = 0;
    for (int i = 0; i < pdos->getCount(); ++i) {
        Index* map = pdos->getIndex(i);
        const std::string id = map->idText();
        if (!startsWith(id, "16") || id.size() < 4)
            continue;
        const SubIndex* count = map->findSubIndex("00");
        if (!count || !hasValue(count->actualValue) || isZeroValue(count->actualValue))
            continue;
        Index* comm = pdos->findIndex("14" + id.substr(2, 2));
        const SubIndex* target = comm ? comm->findSubIndex("01") : nullptr;
        if (!target || !hasValue(target->actualValue) || isZeroValue(target->actualValue))
            continue;
        if (++stations > 3)
            throw ocfmException(48, format("The CN node id: %d has been configured with more than the permissible "
                                           "number of cross traffic stations. The maximum permitted is %d",
                                           cn->nodeId, 3));
        const std::string nn = padLeft(hexLower(unsigned(parseValue(target->actualValue)) & 0xFF), '0', 2);
        if (supportsCrossTraffic(cn) && copyMnEntryToNode(cn, "1F81", nn))
            copyMnEntryToNode(cn, "1F8D", nn);
    }
}

// --- derived objects -------------------------------------------------------------------------------

void applyPdoDefaults(int nodeId, int nodeType)
{
    PwlNode* node = nodeOf(nodeId, nodeType);
    if (!node || !node->objects)
        return;
    for (int i = 0; i < node->objects->getCount(); ++i) {
        Index* o = node->objects->getIndex(i);
        if (!isPdoIndex(o->idText()))
            continue;
        for (auto& s : o->subIndexes)
            if (!s->actualValue && s->defaultValue)
                s->actualValue = s->defaultValue;
    }
}

void applyMnDefaults(int nodeId, int nodeType)
{
    if (nodeType != 0)
        return;
    PwlNode* node = nodeOf(nodeId, 0);
    auto take = [](BaseIndex* r) {
        if (r && !r->actualValue && r->defaultValue)
            r->actualValue = r->defaultValue;
    };
    take(objectOf(node, "1006"));
    take(subObjectOf(node, "1F8A", "02"));
    take(subObjectOf(node, "1F98", "07"));
    take(subObjectOf(node, "1F98", "08"));
}

void presetCnLossThresholds(int nodeId, int nodeType)
{
    if (nodeType != 1)
        return;
    PwlNode* node = nodeOf(nodeId, 1);
    for (const char* id : {"1C0B", "1C0C", "1C0D"}) {
        Index* o = objectOf(node, id);
        SubIndex* s = o ? o->findSubIndex("03") : nullptr;
        if (!s || hasValue(s->actualValue))
            continue;
        s->actualValue = std::string("0x50");
        s->cdcFlag = 1;
        o->cdcFlag = 1;
    }
}

void setOrAddSubIndexValue(const std::string& indexId, const std::string& nn, const std::string& value,
                           PwlObjectList* objects, int nodeId, int nodeType, bool useDefault)
{
    if (indexId.empty() || nn.empty() || !objects)
        throw ocfmException(54);
    Index* o = objects->findIndex(indexId);
    if (!o)
        throw ocfmException(54);
    SubIndex* s = o->findSubIndex(nn);
    if (!s) {
        if (!addSubIndex(nodeId, nodeType, indexId, nn).ok())
            return;
        s = o->findSubIndex(nn);
        if (!s)
            return;
    }
    s->actualValue = useDefault ? s->defaultValue.value_or("") : value;
    s->cdcFlag = 1;
}

void fillMnPerCnList(const std::string& indexId, PwlObjectList* mnObjects, int mnNodeId, const std::string& value,
                     bool useDefault)
{
    deleteSubIndex(mnNodeId, 0, indexId, "00");
    PwlNodeList* list = PwlNodeList::current();
    for (int i = 0; i < list->getCount(); ++i) {
        PwlNode* cn = list->getNode(i);
        if (cn->nodeType != 1)
            continue;
        const std::string nn = nodeHex(cn->nodeId);
        if (indexId != "1F84") {
            setOrAddSubIndexValue(indexId, nn, value, mnObjects, mnNodeId, 0, useDefault);
        } else if (Index* type = objectOf(cn, "1000")) {
            setOrAddSubIndexValue(indexId, nn, type->actualValue.value_or(""), mnObjects, mnNodeId, 0,
                                  !type->actualValue);
        }
    }
}

void setMnFixedObjects(PwlNode* mn)
{
    if (!mn || !mn->objects) {
        qCInfo(lcPowerlink) << "INVALID_PARAMETER";
        throw ocfmException(54);
    }
    PwlObjectList* objects = mn->objects.get();
    const int id = mn->nodeId;
    if (objects->findIndex("1300")) {
        ocfmRetCode r = setIndexAttributes(id, 0, "1300", "5000", "SDO_SequLayerTimeout_U32", 1);
        if (!r.ok())
            throw ocfmException(r.code, r.text);
    }
    if (Index* o = objects->findIndex("1C02")) {
        o->cdcFlag = 1;
        setOrAddSubIndexValue("1C02", "00", "3", objects, id, 0, false);
        for (const char* s : {"01", "02", "03"})
            setOrAddSubIndexValue("1C02", s, "40", objects, id, 0, false);
    }
    if (Index* o = objects->findIndex("1C09")) {
        o->cdcFlag = 1;
        fillMnPerCnList("1C09", objects, id, "40", false);
    }
    if (Index* o = objects->findIndex("1F26")) {
        o->cdcFlag = 1;
        fillMnPerCnList("1F26", objects, id, std::to_string(daysSince1984()), false);
    }
    if (Index* o = objects->findIndex("1F27")) {
        o->cdcFlag = 1;
        fillMnPerCnList("1F27", objects, id, std::to_string(msOfDay()), false);
    }
    if (Index* o = objects->findIndex("1F84")) {
        o->cdcFlag = 1;
        fillMnPerCnList("1F84", objects, id, "", true);
    }
}

std::string nodeAssignmentValue(const PwlNode* node)
{
    if (!node) {
        qCInfo(lcPowerlink) << "INVALID_PARAMETER";
        throw ocfmException(54);
    }
    return node->stationType == 2 ? "80004007" : "80000007";
}

void resetAbsentNodeEntries(PwlNode* mn, const std::string& indexId, bool keepMnEntry)
{
    Index* o = objectOf(mn, indexId);
    if (!o)
        return;
    o->cdcFlag = 1;
    PwlNodeList* list = PwlNodeList::current();
    for (int i = o->getSubIndexCount() - 1; i >= 0; --i) {
        SubIndex* s = o->getSubIndex(i);
        if (s->idText() == "00")
            continue;
        const int e = int(hexTextToNumber(s->idText()));
        const bool exists = list->findNode(e == 240 ? 0 : 1, e) != nullptr;
        if (!exists || (e == 240 && !keepMnEntry))
            s->actualValue = s->defaultValue.value_or("");
    }
}

void copyCycleTimeToCn(PwlObjectList* cnObjects, const Text& mnValue)
{
    if (!cnObjects)
        throw ocfmException(12);
    if (Index* o = cnObjects->findIndex("1006"))
        if (mnValue)
            o->actualValue = upper(*mnValue);
}

void copyLossOfFrameToCn(PwlObjectList* cnObjects, const Text& mnValue)
{
    if (!cnObjects)
        throw ocfmException(12);
    if (Index* o = cnObjects->findIndex("1C14"))
        if (mnValue) {
            o->actualValue = upper(*mnValue);
            o->cdcFlag = 1;
        }
}

namespace {
void copy1F98(PwlObjectList* cnObjects, const Text& mnValue, const char* sub)
{
    if (!cnObjects)
        throw ocfmException(12);
    if (Index* o = cnObjects->findIndex("1F98"))
        if (SubIndex* s = o->findSubIndex(sub))
            if (mnValue)
                s->actualValue = mnValue;
}
}  // namespace

void copyMultiplexedCycleCountToCn(PwlObjectList* cnObjects, const Text& mnValue) { copy1F98(cnObjects, mnValue, "07"); }
void copyAsyncMtuToCn(PwlObjectList* cnObjects, const Text& mnValue) { copy1F98(cnObjects, mnValue, "08"); }

void copyMnDateTimeToCn(Index* mnObject, int cnNodeId, int which)
{
    if (!mnObject) {
        qCInfo(lcPowerlink) << "INVALID_PARAMETER";
        throw ocfmException(54);
    }
    PwlNode* cn = nodeOf(cnNodeId, 1);
    if (!cn || !objectOf(cn, "1020"))
        return;
    const SubIndex* entry = mnObject->findSubIndex(nodeHex(cnNodeId));
    if (!entry || !entry->actualValue)
        return;
    setOrAddSubIndexValue("1020", which == 0 ? "01" : "02", *entry->actualValue, cn->objects.get(), cnNodeId, 1,
                          false);
}

}  // namespace pwl
