/*
 * Keeps nodes in a map ordered by namespace and id, and answers browse, read and write requests on
 * them. A browse gathers the references held by the node and those pointing at it, filters them,
 * and hands the result to deliver(), which returns a first part and parks the rest under a
 * continuation point. browseNext() takes that parked rest out and passes it through deliver()
 * again until nothing is left. The parked browses and the point counter change even in const
 * calls, so a mutex guards them.
 */
#include <uasdk/UaNodeset.h>

#include <QtEndian>

namespace UaBase {

namespace {

const char kStandardNamespaceUri[] = "http://opcfoundation.org/UA/";

// Most continuation points one node set keeps for unfinished browses.
constexpr std::size_t kMaxPendingBrowses = 16;

// Supertype of each standard reference type below References.
quint32 referenceSupertype(quint32 type)
{
    // The result 0 covers both References, which has no supertype, and ids that are not in the
    // table. Each chain of supertypes ends at References, which is what lets the loop in
    // isReferenceSubtype() stop.
    switch (type) {
    case UaId::NonHierarchicalReferences:
    case UaId::HierarchicalReferences:
        return UaId::References;
    case UaId::HasChild:
    case UaId::Organizes:
    case UaId::HasEventSource:
        return UaId::HierarchicalReferences;
    case UaId::HasModellingRule:
    case UaId::HasEncoding:
    case UaId::HasDescription:
    case UaId::HasTypeDefinition:
    case UaId::GeneratesEvent:
        return UaId::NonHierarchicalReferences;
    case UaId::Aggregates:
    case UaId::HasSubtype:
        return UaId::HasChild;
    case UaId::HasProperty:
    case UaId::HasComponent:
        return UaId::Aggregates;
    case UaId::HasNotifier:
        return UaId::HasEventSource;
    case UaId::HasOrderedComponent:
        return UaId::HasComponent;
    default:
        return 0;
    }
}

// References needs its own test because its supertype is 0, the same answer an unknown id gets.
bool isKnownReferenceType(const UaNodeId& type)
{
    return type.namespaceIndex() == 0
           && (type.identifierNumeric() == UaId::References || referenceSupertype(type.identifierNumeric()) != 0);
}

} // namespace

// Types outside namespace 0 match only themselves, as the hierarchy table covers standard ids
// alone.
bool isReferenceSubtype(const UaNodeId& type, const UaNodeId& base)
{
    if (type == base)
        return true;
    if (type.namespaceIndex() != 0 || base.namespaceIndex() != 0)
        return false;
    // Climbs one supertype at a time. For HasOrderedComponent (49) and base HasChild (34) the
    // steps are 47, 44, 34, which gives true; for base Organizes (35) they go on to 33 and 31,
    // then 0 ends the loop with false.
    for (quint32 t = referenceSupertype(type.identifierNumeric()); t != 0; t = referenceSupertype(t)) {
        if (t == base.identifierNumeric())
            return true;
    }
    return false;
}

Nodeset::Nodeset() : m_namespaces{QString::fromLatin1(kStandardNamespaceUri)} {}

Nodeset::~Nodeset() = default;

void Nodeset::setNamespaces(const QStringList& namespaceUris)
{
    // Replaces the whole table, the standard URI included, so the caller supplies index 0 as well.
    // newNode() checks ids against the table as it is at that moment.
    m_namespaces = namespaceUris;
}

BaseNode* Nodeset::newNode(const UaNodeId& nodeId, UaNodeClass nodeClass)
{
    // A new node set has a table of size 1, so ids in namespace 1 are refused until
    // setNamespaces() has supplied a second entry.
    if (nodeId.isNull() || nodeId.namespaceIndex() >= m_namespaces.size() || m_nodes.count(nodeId))
        return nullptr;
    std::unique_ptr<BaseNode> node;
    if (nodeClass == UaNodeClass::Object)
        node = std::make_unique<ObjectNode>(nodeId);
    else if (nodeClass == UaNodeClass::Variable)
        node = std::make_unique<VariableNode>(nodeId);
    else
        return nullptr;
    // The raw pointer is taken before the move empties the unique_ptr. The map keeps ownership, so
    // the caller must not delete the node, and later insertions do not move it.
    BaseNode* created = node.get();
    m_nodes.emplace(nodeId, std::move(node));
    return created;
}

BaseNode* Nodeset::getNode(const UaNodeId& nodeId)
{
    auto it = m_nodes.find(nodeId);
    return it == m_nodes.end() ? nullptr : it->second.get();
}

const BaseNode* Nodeset::getNode(const UaNodeId& nodeId) const
{
    auto it = m_nodes.find(nodeId);
    return it == m_nodes.end() ? nullptr : it->second.get();
}

std::vector<const BaseNode*> Nodeset::nodes(quint16 namespaceIndex) const
{
    // Numeric id 0 is the lowest key a namespace can have, so lower_bound lands on its first node,
    // or on a later namespace when it has none, and the loop then ends at once.
    std::vector<const BaseNode*> result;
    // The map is ordered by namespace first, then by id.
    for (auto it = m_nodes.lower_bound(UaNodeId(0, namespaceIndex));
         it != m_nodes.end() && it->first.namespaceIndex() == namespaceIndex; ++it)
        result.push_back(it->second.get());
    return result;
}

UaStatus Nodeset::browse(const UaNodeId& nodeId, UaBrowseDirection browseDirection, const UaNodeId& referenceTypeId,
                         quint8 includeSubtypes, quint32 nodeClassMask, quint32 resultMask, quint32 maxReferences,
                         UaByteString& continuationPoint, UaReferenceDescriptions& referenceDescriptions) const
{
    // Both outputs are cleared before any check, so a failed browse leaves neither old references
    // nor an old continuation point with the caller.
    referenceDescriptions.clear();
    continuationPoint.clear();
    // An enum class variable can hold a number outside its enumerators after a cast, hence the
    // explicit test of the three values.
    if (browseDirection != UaBrowseDirection::Forward && browseDirection != UaBrowseDirection::Inverse
        && browseDirection != UaBrowseDirection::Both)
        return UaStatusCode::BadBrowseDirectionInvalid;
    if (!referenceTypeId.isNull() && !isKnownReferenceType(referenceTypeId))
        return UaStatusCode::BadReferenceTypeIdInvalid;
    const BaseNode* node = getNode(nodeId);
    if (!node)
        return UaStatusCode::BadNodeIdUnknown;

    // What the node holds, then what other nodes hold to it, seen from its side.
    std::vector<std::pair<Reference, bool>> seen;   // reference as seen from the node; held by it
    for (const Reference& ref : node->allReferences())
        seen.emplace_back(ref, true);
    // No reverse index exists, so each browse scans the references of the whole set. The map order
    // makes the result order repeatable: the node's own references first, then those of the others
    // by ascending id.
    for (const auto& entry : m_nodes) {
        if (entry.first == nodeId)
            continue;
        for (const Reference& ref : entry.second->allReferences()) {
            if (ref.targetNodeId() != nodeId)
                continue;
            // Seen from the target, the holder becomes the target and the direction flips. If A
            // holds a forward Organizes to B and B holds the inverse one to A, browsing A mirrors
            // B's entry into exactly A's own, and the comparison below keeps it once.
            Reference mirrored(entry.first, ref.referenceTypeId(), !ref.isForward());
            bool known = false;
            for (const auto& s : seen)
                known = known || s.first == mirrored;
            if (!known)
                seen.emplace_back(mirrored, false);
        }
    }

    UaReferenceDescriptions found;
    for (const auto& s : seen) {
        const Reference& ref = s.first;
        if (browseDirection == UaBrowseDirection::Forward && !ref.isForward())
            continue;
        if (browseDirection == UaBrowseDirection::Inverse && ref.isForward())
            continue;
        if (!referenceTypeId.isNull()
            && !(includeSubtypes ? isReferenceSubtype(ref.referenceTypeId(), referenceTypeId)
                                 : ref.referenceTypeId() == referenceTypeId))
            continue;
        // The target may lie outside this set, for example a standard type. Its class is then
        // Unspecified, which is 0, so any non-zero class mask drops it; with mask 0 it is still
        // reported, but without names, class or type definition.
        const BaseNode* target = getNode(ref.targetNodeId());
        const UaNodeClass targetClass = target ? target->nodeClass() : UaNodeClass::Unspecified;
        if (nodeClassMask != 0 && (nodeClassMask & static_cast<quint32>(targetClass)) == 0)
            continue;

        // The target id is filled whatever the mask says. Fields whose bit is not set keep their
        // defaults, so isForward then reads true for an inverse reference too.
        UaReferenceDescription d;
        d.nodeId = ref.targetNodeId();
        if (resultMask & UaBrowseResultMask::ReferenceTypeId)
            d.referenceTypeId = ref.referenceTypeId();
        if (resultMask & UaBrowseResultMask::IsForward)
            d.isForward = ref.isForward();
        if (target) {
            if (resultMask & UaBrowseResultMask::NodeClass)
                d.nodeClass = targetClass;
            if (resultMask & UaBrowseResultMask::BrowseName)
                d.browseName = target->browseName();
            if (resultMask & UaBrowseResultMask::DisplayName)
                d.displayName = target->displayName();
            if (resultMask & UaBrowseResultMask::TypeDefinition)
                d.typeDefinition = target->typeDefinitionId();
        }
        found.push_back(d);
    }
    return deliver(std::move(found), maxReferences, continuationPoint, referenceDescriptions);
}

UaStatus Nodeset::browseNext(bool releaseContinuationPoint, UaByteString& continuationPoint,
                             UaReferenceDescriptions& referenceDescriptions) const
{
    referenceDescriptions.clear();
    PendingBrowse pending;
    {
        // The entry is taken out under the lock, so a continuation point works once, even when two
        // threads present the same one. The block must end before deliver() is called, because
        // that locks the same non-recursive mutex.
        std::lock_guard<std::mutex> lock(m_pendingMutex);
        auto it = m_pending.find(continuationPoint);
        if (it == m_pending.end())
            return UaStatusCode::BadContinuationPointInvalid;
        pending = std::move(it->second);
        m_pending.erase(it);
    }
    // The key has been used for the lookup by now, so it can be cleared; deliver() sets a new one
    // if references remain.
    continuationPoint.clear();
    if (releaseContinuationPoint)
        return UaStatusCode::Good;
    return deliver(std::move(pending.rest), pending.maxReferences, continuationPoint, referenceDescriptions);
}

UaStatus Nodeset::deliver(UaReferenceDescriptions found, quint32 maxReferences, UaByteString& continuationPoint,
                          UaReferenceDescriptions& referenceDescriptions) const
{
    continuationPoint.clear();
    // A limit of 0 means no limit. With 5 references and a limit of 2, the first call returns 2
    // and parks 3, the next returns 2 and parks 1, and the last returns 1 with an empty
    // continuation point.
    if (maxReferences == 0 || found.size() <= maxReferences) {
        referenceDescriptions = std::move(found);
        return UaStatusCode::Good;
    }
    PendingBrowse pending;
    pending.maxReferences = maxReferences;
    // The tail is copied before resize() cuts it off. It is a snapshot, so later changes to the
    // nodes do not alter what browseNext() returns.
    pending.rest.assign(found.begin() + maxReferences, found.end());
    found.resize(maxReferences);

    std::lock_guard<std::mutex> lock(m_pendingMutex);
    // Checked before any output is filled: at the limit the caller gets no partial result, only
    // the status. Finishing or releasing a browse frees a slot.
    if (m_pending.size() >= kMaxPendingBrowses)
        return UaStatusCode::BadNoContinuationPoints;
    QByteArray point(4, '\0');
    // The point is the counter as four big-endian bytes, starting with 00 00 00 01. The counter is
    // shared, so it is advanced while the lock is held.
    qToBigEndian(m_nextContinuation++, point.data());
    m_pending.emplace(point, std::move(pending));
    continuationPoint = point;
    referenceDescriptions = std::move(found);
    return UaStatusCode::Good;
}

UaStatus Nodeset::read(const UaNodeId& nodeId, UaAttributeId attributeId, UaVariant& value) const
{
    value.clear();
    const BaseNode* node = getNode(nodeId);
    if (!node)
        return UaStatusCode::BadNodeIdUnknown;
    // Null for an object node. The attributes that only variables have then break out of the
    // switch and end in BadAttributeIdInvalid.
    const auto* variable = dynamic_cast<const VariableNode*>(node);
    switch (attributeId) {
    case UaAttributeId::NodeId:
        value.setNodeId(node->nodeId());
        return UaStatusCode::Good;
    case UaAttributeId::NodeClass:
        value.setInt32(static_cast<qint32>(node->nodeClass()));
        return UaStatusCode::Good;
    case UaAttributeId::BrowseName:
        value.setQualifiedName(node->browseName());
        return UaStatusCode::Good;
    case UaAttributeId::DisplayName:
        value.setLocalizedText(node->displayName());
        return UaStatusCode::Good;
    case UaAttributeId::Description:
        value.setLocalizedText(node->description());
        return UaStatusCode::Good;
    // Zero means that no attribute bit is writable, which agrees with write() accepting the Value
    // attribute alone.
    case UaAttributeId::WriteMask:
    case UaAttributeId::UserWriteMask:
        value.setUInt32(0);
        return UaStatusCode::Good;
    case UaAttributeId::EventNotifier:
        // The reverse of the cases below: this attribute belongs to objects, so a variable is
        // refused.
        if (variable)
            break;
        value.setByte(0);
        return UaStatusCode::Good;
    case UaAttributeId::Value:
        if (!variable)
            break;
        // A variable whose value was never set gives a null variant with a Good status.
        value = variable->value();
        return UaStatusCode::Good;
    case UaAttributeId::DataType:
        if (!variable)
            break;
        value.setNodeId(variable->dataTypeId());
        return UaStatusCode::Good;
    case UaAttributeId::ValueRank:
        if (!variable)
            break;
        value.setInt32(variable->valueRank());
        return UaStatusCode::Good;
    case UaAttributeId::AccessLevel:
        if (!variable)
            break;
        value.setByte(variable->accessLevel());
        return UaStatusCode::Good;
    case UaAttributeId::UserAccessLevel:
        if (!variable)
            break;
        value.setByte(variable->userAccessLevel());
        return UaStatusCode::Good;
    }
    return UaStatusCode::BadAttributeIdInvalid;
}

UaStatus Nodeset::write(const UaNodeId& nodeId, UaAttributeId attributeId, const UaVariant& value)
{
    BaseNode* node = getNode(nodeId);
    if (!node)
        return UaStatusCode::BadNodeIdUnknown;
    auto* variable = dynamic_cast<VariableNode*>(node);
    if (attributeId != UaAttributeId::Value || !variable)
        return UaStatusCode::BadNotWritable;
    if (!(variable->accessLevel() & UaAccessLevel::CurrentWrite))
        return UaStatusCode::BadNotWritable;
    // The standard's data types up to String carry the number of their built-in type.
    const UaNodeId& dataType = variable->dataTypeId();
    const bool builtIn = dataType.namespaceIndex() == 0 && dataType.identifierNumeric() >= UaId::Boolean
                         && dataType.identifierNumeric() <= UaId::String;
    // No conversion takes place: a variable of type Double (11) refuses an Int32 value (6), and
    // also a null one (0). BaseDataType (24), the default data type, lies outside the checked
    // range and takes a value of any type.
    if (builtIn && static_cast<quint32>(value.type()) != dataType.identifierNumeric())
        return UaStatusCode::BadTypeMismatch;
    variable->setValue(value);
    return UaStatusCode::Good;
}

} // namespace UaBase
