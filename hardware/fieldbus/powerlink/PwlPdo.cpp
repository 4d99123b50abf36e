#include "fieldbus/powerlink/PwlPdo.h"

#include "fieldbus/powerlink/PwlNodeOps.h"
#include "fieldbus/powerlink/PwlReader.h"

#include <algorithm>

namespace pwl {

namespace {

bool hasValue(const Text& t) { return t && !t->empty(); }

std::string pdoWord(int pdoType) { return pdoType == 1 ? "TPDO " : "RPDO "; }

}  // namespace

std::string payloadText(int payload, bool lowerCase)
{
    const unsigned v = unsigned(std::max(payload, 36));
    return "0x" + (lowerCase ? hexLower(v) : hexUpper(v));
}

int complexTypeSize(const PwlStructType& structType)
{
    int total = 0;
    for (const PwlStructMember& m : structType.members)
        total += int(decimalPrefix(m.sizeText) / 8);
    return total;
}

int mappedParameterBytes(const std::string& uniqueIdRef, const PwlNode& node, const Index&, const Index& mapped)
{
    if (!node.appModel || node.appModel->getParameterCount() == 0)
        return 0;
    const PwlAppParam* p = node.appModel->findParameter(uniqueIdRef);
    if (!p)
        throw ocfmException(27, format("Parameter with UniqueIdRef=%s not found\n In %s(%d) which is mapped via the "
                                       "module %s(0x%s)",
                                       uniqueIdRef.c_str(), node.name.c_str(), node.nodeId, mapped.name.c_str(),
                                       mapped.idText().c_str()));
    if (!p->access)
        throw ocfmException(57, format("AccessType not found for the parameter with uniqueIdRef: %s\n In %s(%d) "
                                       "which is mapped via the module %s(%s)",
                                       uniqueIdRef.c_str(), node.name.c_str(), node.nodeId, mapped.name.c_str(),
                                       mapped.idText().c_str()));
    if (!p->structRef.empty()) {
        const PwlStructType* t = node.appModel->findStructType(p->structRef);
        if (!t)
            throw ocfmException(28, format("In node id: %d object %s with unique id: %s, reference to "
                                           "dataTypeUniqueIDRef: %s not found",
                                           node.nodeId, mapped.name.c_str(), uniqueIdRef.c_str(),
                                           p->structRef.c_str()));
        return complexTypeSize(*t);
    }
    if (!p->iecTypeName.empty()) {
        const IecTypeInfo info = iecTypeFromName(p->iecTypeName, p->bitSize);
        qCInfo(lcPowerlink, "%s %d %d", p->iecTypeName.c_str(), p->bitSize, info.iecType);
        return info.iecType > 0 && p->bitSize >= 8 ? p->bitSize / 8 : 0;
    }
    return 0;
}

ocfmRetCode processPdoNodes()
{
    try {
        PwlNodeList* list = PwlNodeList::current();
        if (list->countCnNodes() == 0)
            throw ocfmException(29, "The network has no controlled node");
        int chainedOffset = 0;
        for (int n = 0; n < list->getCount(); ++n) {
            PwlNode* node = list->getNode(n);
            if (node->nodeType != 1 || !node->hasPdoObjects)
                continue;
            int rx = 0, tx = 0;
            auto pdos = node->collectPdoObjects(rx, tx);
            if (tx > 1)
                throw ocfmException(52, format("CN Node-Id: %d cannot have more than one TPDO Channel", node->nodeId));
            node->preqPayload = 0;
            node->presPayload = 0;
            for (int i = 0; i < pdos->getCount(); ++i) {
                Index* m = pdos->getIndex(i);
                const std::string mid = m->idText();
                if (!isMappingIndex(mid) || m->getSubIndexCount() == 0)
                    continue;
                int offset = 0;
                const SubIndex* zero = m->findSubIndex("00");
                if (!zero)
                    throw ocfmException(26, format("NumberOfEntries(0x00) subindex not found.\n In %s(0x%s), %s(%d)",
                                                   m->name.c_str(), mid.c_str(), node->name.c_str(), node->nodeId));
                if (!hasValue(zero->actualValue) || isZeroValue(zero->actualValue))
                    continue;
                const int count = parseValue(zero->actualValue);
                if (count >= m->getSubIndexCount())
                    throw ocfmException(20, format("Number of subindexes configured exceeds the available subindexes. "
                                                   "\n In %s(0x%s), %s(%d)",
                                                   m->name.c_str(), mid.c_str(), node->name.c_str(), node->nodeId));
                if (!checkPdoCommParams(m->pdoKind, true, *m, *pdos, *node))
                    continue;
                for (int t = 1; t <= count; ++t) {
                    const std::string eid = padLeft(hexUpper(unsigned(t)), '0', 2);
                    SubIndex* e = m->findSubIndex(eid);
                    if (!e)
                        throw ocfmException(8, format("SubIndex with id 0x%s is missing.\n In  %s(%d), %s(0x%s).\n "
                                                      "SubIndex should be continuous start from 00 to FE.",
                                                      eid.c_str(), node->name.c_str(), node->nodeId, m->name.c_str(),
                                                      mid.c_str()));
                    if (!hasValue(e->actualValue))
                        throw ocfmException(20, format("In node '%s' id:%d, Empty actual value configured for the PDO "
                                                       "object %s / %s",
                                                       node->name.c_str(), node->nodeId, mid.c_str(),
                                                       e->idText().c_str()));
                    const std::string v = *e->actualValue;
                    if (v.size() != 18)
                        throw ocfmException(20, format("Invalid actual value in the subindex(0x%s) for the %s(0x%s), "
                                                       "%s(%d)",
                                                       e->idText().c_str(), m->name.c_str(), mid.c_str(),
                                                       node->name.c_str(), node->nodeId));
                    const int length = int(hexTextToNumber(v.substr(2, 4)));
                    const std::string mappedIndex = v.substr(14, 4);
                    const std::string mappedSub = v.substr(12, 2);
                    Index* d = node->objects->findIndex(mappedIndex);
                    if (!d)
                        throw ocfmException(25, format("In node id: %d, Index: %s which is mapped as a PDO module "
                                                       "does not exist",
                                                       node->nodeId, mappedIndex.c_str()));
                    BaseIndex* target = d;
                    SubIndex* targetSub = nullptr;
                    if (!(d->getSubIndexCount() == 0 && mappedSub == "00")) {
                        targetSub = d->findSubIndex(mappedSub);
                        if (!targetSub)
                            throw ocfmException(26, format("In node id: %d, Index: %s with SubIndex: %s which is "
                                                           "mapped as a PDO module does not exist",
                                                           node->nodeId, d->idText().c_str(), mappedSub.c_str()));
                        target = targetSub;
                    }
                    const std::string tail = pdoWord(m->pdoKind) + mid + "/" + e->idText();
                    const bool mappable = targetSub ? isMappableSubObject(m->pdoKind, *d, *targetSub)
                                                    : isMappableObject(m->pdoKind, *d);
                    const std::string mapText = target->getPdoMappingName().value_or("");
                    if (!mappable && !target->uniqueIdRef) {
                        const std::string msg =
                            targetSub ? format("In %s(%d), %s(0x%s)/%s(0x%s) with PDOmapping=%s cannot be mapped to a ",
                                               node->name.c_str(), node->nodeId, d->name.c_str(), d->idText().c_str(),
                                               targetSub->name.c_str(), targetSub->idText().c_str(), mapText.c_str())
                                      : format("In %s(%d), %s(0x%s) with PDOmapping=%s cannot be mapped to a ",
                                               node->name.c_str(), node->nodeId, d->name.c_str(), d->idText().c_str(),
                                               mapText.c_str());
                        throw ocfmException(56, msg + tail);
                    }
                    if (!target->uniqueIdRef) {
                        if (target->accessType) {
                            if (!isAccessAllowedForPdo(m->pdoKind, target->getPdoMappingName(), target->accessType)) {
                                const std::string a = *target->accessType;
                                const std::string msg =
                                    targetSub
                                        ? format("In %s(%d), %s(0x%s) / %s(0x%s) with AccessType='%s' cannot be mapped "
                                                 "to a ",
                                                 node->name.c_str(), node->nodeId, d->name.c_str(),
                                                 d->idText().c_str(), targetSub->name.c_str(),
                                                 targetSub->idText().c_str(), a.c_str())
                                        : format("In %s(%d), %s(0x%s) with AccessType='%s' cannot be mapped to a ",
                                                 node->name.c_str(), node->nodeId, d->name.c_str(),
                                                 d->idText().c_str(), a.c_str());
                                throw ocfmException(57, msg + tail);
                            }
                        } else {
                            qCInfo(lcPowerlink, "AccessType empty for index: %s%s%s", d->idText().c_str(),
                                   targetSub ? " subindex:" : "", targetSub ? targetSub->idText().c_str() : "");
                        }
                    } else {
                        const int bits = 8 * mappedParameterBytes(*target->uniqueIdRef, *node, *m, *d);
                        if (bits != length)
                            throw ocfmException(55, format("In %s(%d), Index:0x%s / 0x%s has invalid length mapped\n "
                                                           "Mapped length: %d Expected: %d",
                                                           node->name.c_str(), node->nodeId, mid.c_str(),
                                                           e->idText().c_str(), length, bits));
                    }
                    if (offset + length > kMaxPayloadBits)
                        throw ocfmException(31, format("Maximum payload limit exceeded for the Channel %s in CN %d. ",
                                                       mid.c_str(), node->nodeId));
                    if (startsWith(mid, "16") && node->stationType == 2) {
                        std::string rewritten = v;
                        rewritten.replace(6, 4, padLeft(hexLower(unsigned(chainedOffset)), '0', 4).substr(0, 4));
                        chainedOffset += length;
                        if (chainedOffset > kMaxPayloadBits)
                            throw ocfmException(31, "The total payload for the chained stations exceeds the maximum "
                                                    "PRes payload limit(1490 bytes) ");
                        if (SubIndex* own = subObjectOf(node, mid, e->idText()))
                            own->actualValue = rewritten;
                        e->actualValue = rewritten;
                    }
                    if (isTransmitMappingIndex(mid)) {
                        if (int(hexTextToNumber(v.substr(6, 4))) != offset)
                            throw ocfmException(58, format("Incorrect offset configured for the PDO\nIn the node "
                                                           "%s(%d), Index: %s(0x%s) subIndex: %s(0x%s)",
                                                           node->name.c_str(), node->nodeId, m->name.c_str(),
                                                           mid.c_str(), e->name.c_str(), e->idText().c_str()));
                    }
                    offset += length;
                }
            }
        }
    } catch (const ocfmException& e) {
        return e.ret();
    }
    return {};
}

// --- payloads ---------------------------------------------------------------------------------------

void resetMnPdoObjects(int mnNodeId, int nodeType)
{
    PwlNode* node = nodeOf(mnNodeId, nodeType);
    if (!node || !node->objects)
        return;
    for (int i = 0; i < node->objects->getCount(); ++i) {
        Index* o = node->objects->getIndex(i);
        const std::string id = o->idText();
        if (!isPdoIndex(id))
            continue;
        const bool mapping = isMappingIndex(id);
        for (auto& s : o->subIndexes) {
            if (s->idText() == "00") {
                if (mapping)
                    s->actualValue = std::string("0x0");
            } else {
                s->actualValue = std::string(mapping ? "0x0000000000000000" : "0x0");
            }
        }
    }
}

namespace {

bool isChainedMnReceiver(PwlNode* cn)
{
    if (cn->nodeType != 1 || cn->stationType != 2 || !cn->objects)
        return false;
    for (int i = 0; i < cn->objects->getCount(); ++i) {
        Index* m = cn->objects->getIndex(i);
        const std::string id = m->idText();
        if (!startsWith(id, "16") || id.size() < 4)
            continue;
        const SubIndex* zero = m->findSubIndex("00");
        if (!zero || !zero->actualValue)
            continue;
        const SubIndex* target = subObjectOf(cn, "14" + id.substr(2, 2), "01");
        if (target && hasValue(target->actualValue) && parseValue(target->actualValue) == 240)
            return true;
    }
    return false;
}

void setLimit(PwlNode* node, int payload, const char* own, const char* mnList)
{
    if (!node)
        throw ocfmException(14);
    if (!node->objects)
        throw ocfmException(12);
    Index* o = objectOf(node, "1F98");
    SubIndex* s = o ? o->findSubIndex(own) : nullptr;
    if (!s)
        return;
    const std::string text = payloadText(payload);
    s->actualValue = text;
    s->cdcFlag = 1;
    o->cdcFlag = 1;
    if (node->nodeType != 1)
        return;
    Index* list = getMnIndex(mnList);
    SubIndex* entry = list ? list->findSubIndex(nodeHex(node->nodeId)) : nullptr;
    if (!entry)
        return;
    entry->actualValue = text;
    entry->cdcFlag = 1;
    list->cdcFlag = 1;
    if (SubIndex* zero = list->findSubIndex("00"))
        zero->actualValue = std::string("0xFE");
}

}  // namespace

bool hasChainedMnReceiver()
{
    PwlNodeList* list = PwlNodeList::current();
    for (int i = 0; i < list->getCount(); ++i)
        if (isChainedMnReceiver(list->getNode(i)))
            return true;
    return false;
}

void setPReqPayloadLimit(PwlNode* node) { setLimit(node, node ? node->preqPayload : 0, "04", "1F8B"); }
void setPResPayloadLimit(PwlNode* node) { setLimit(node, node ? node->presPayload : 0, "05", "1F8D"); }

void setChainedPResPayload(PwlNode* cn)
{
    if (!cn)
        throw ocfmException(14);
    Index* o = objectOf(cn, "1F8D");
    SubIndex* s = o ? o->findSubIndex("F0") : nullptr;
    if (!s)
        return;
    if (cn->stationType == 2) {
        const PwlNode mn = PwlNodeList::current()->findMnNode();
        s->actualValue = payloadText(mn.presPayload, true);
        s->cdcFlag = 1;
        o->cdcFlag = 1;
    } else {
        s->actualValue = std::string();
        s->cdcFlag = 0;
    }
}

void setMnPResChainingAssignment()
{
    SubIndex* f0 = subObjectOf(nodeOf(240, 0), "1F81", "F0");
    if (!f0)
        return;
    const SubIndex* count = subObjectOf(nodeOf(240, 0), "1A00", "00");
    const SubIndex* target = subObjectOf(nodeOf(240, 0), "1800", "01");
    const bool c = count && hasValue(count->actualValue) && parseValue(count->actualValue) > 0 && target &&
                   hasValue(target->actualValue) && parseValue(target->actualValue) == 0;
    if (hasChainedMnReceiver() || c) {
        f0->actualValue = std::string("0x80001001");
        f0->cdcFlag = 1;
    }
}

void calculatePayloads()
{
    PwlNodeList* list = PwlNodeList::current();
    if (list->countCnNodes() == 0)
        return;
    PwlNode* mn = nullptr;
    int chainedEnd = 0;
    for (int n = 0; n < list->getCount(); ++n) {
        PwlNode* node = list->getNode(n);
        if (node->nodeType == 0) {
            mn = node;
            continue;
        }
        if (node->nodeType != 1 || !node->hasPdoObjects)
            continue;
        int rx = 0, tx = 0;
        auto pdos = node->collectPdoObjects(rx, tx);
        node->preqPayload = 0;
        node->presPayload = 0;
        for (int i = 0; i < pdos->getCount(); ++i) {
            const Index* m = pdos->getIndex(i);
            const std::string id = m->idText();
            if (!isMappingIndex(id) || m->getSubIndexCount() == 0)
                continue;
            const SubIndex* zero = m->findSubIndex("00");
            if (!zero || !hasValue(zero->actualValue) || isZeroValue(zero->actualValue))
                continue;
            const int count = parseValue(zero->actualValue);
            if (count >= m->getSubIndexCount())
                throw ocfmException(25, format("Mapping objects not found in index: %s in node: %d", id.c_str(),
                                               node->nodeId));
            int source = 0;
            if (startsWith(id, "16")) {
                const Index* comm = pdos->findIndex("14" + id.substr(2, 2));
                const SubIndex* s = comm ? comm->findSubIndex("01") : nullptr;
                source = s ? parseValue(s->actualValue) : -1;
            }
            for (int j = 1; j <= count; ++j) {
                const SubIndex* e = m->findSubIndex(padLeft(hexUpper(unsigned(j)), '0', 2));
                if (!e || !hasValue(e->actualValue) || isZeroValue(e->actualValue))
                    continue;
                const std::string& v = *e->actualValue;
                if (v.size() < 10)
                    continue;
                const int end = int(hexTextToNumber(v.substr(6, 4)) + hexTextToNumber(v.substr(2, 4)));
                if (startsWith(id, "16")) {
                    if (source == 0 || source == 240) {
                        if (node->stationType == 2)
                            chainedEnd = end;
                        if (source == 0)
                            node->preqPayload = end / 8;
                    }
                } else {
                    node->presPayload = end / 8;
                }
            }
        }
        setPReqPayloadLimit(node);
        setPResPayloadLimit(node);
    }
    if (mn && hasChainedMnReceiver()) {
        mn->presPayload = chainedEnd / 8;
        setPResPayloadLimit(mn);
    }
}

ocfmRetCode prepareMnForGeneration()
{
    try {
        PwlNode* mn = nodeOf(240, 0);
        if (!mn)
            throw ocfmException(32, "The managing node is missing");
        ocfmRetCode r = processPdoNodes();
        if (!r.ok())
            return r;
        resetMnPdoObjects(240, 0);
        if (mn->objects)
            mn->objects->removeProcessImageObjects();
        setMnFixedObjects(mn);
        const int channels = hasChainedMnReceiver() ? 1 : 0;
        setMnPResChainingAssignment();
        markConciseObjects(*mn, 0);
        if (mn->features && mn->features->maxPdoChannels < channels)
            return {49, "The managing node offers fewer transmit PDO channels than the configuration needs"};
    } catch (const ocfmException& e) {
        return e.ret();
    }
    return {};
}

}  // namespace pwl
