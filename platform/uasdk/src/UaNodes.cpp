/*
 * Implements the state common to nodes, mainly their localized texts and the references they hold.
 * The type definition lives in its own field rather than in the reference list, and
 * allReferences() joins the two into the view that browsing works on.
 */
#include <uasdk/UaNodes.h>

#include <algorithm>

namespace UaBase {

Reference::Reference(const UaNodeId& targetNodeId, const UaNodeId& referenceTypeId, bool isForward)
    : m_target(targetNodeId), m_referenceType(referenceTypeId), m_isForward(isForward)
{
}

BaseNode::BaseNode(const UaNodeId& nodeId) : m_nodeId(nodeId) {}

BaseNode::~BaseNode() = default;

void BaseNode::setDisplayName(const UaUniString& text, const UaString& locale)
{
    m_displayName = UaLocalizedText{locale.toQString(), text.toQString()};
}

void BaseNode::setDescription(const UaUniString& text, const UaString& locale)
{
    m_description = UaLocalizedText{locale.toQString(), text.toQString()};
}

void BaseNode::addReference(const Reference& reference)
{
    // Equality covers target, type and direction, so a forward and an inverse reference to the
    // same target both stay.
    if (std::find(m_references.begin(), m_references.end(), reference) == m_references.end())
        m_references.push_back(reference);
}

std::vector<Reference> BaseNode::allReferences() const
{
    std::vector<Reference> all;
    all.reserve(m_references.size() + 1);
    if (!m_typeDefinition.isNull())
        all.emplace_back(m_typeDefinition, UaNodeId(UaId::HasTypeDefinition, 0), true);
    all.insert(all.end(), m_references.begin(), m_references.end());
    return all;
}

ObjectNode::ObjectNode(const UaNodeId& nodeId) : BaseNode(nodeId) {}

VariableNode::VariableNode(const UaNodeId& nodeId) : BaseNode(nodeId) {}

void VariableNode::setUserAccessLevel(quint8 accessLevel)
{
    m_userAccessLevel = accessLevel;
    m_hasUserAccessLevel = true;
}

quint8 VariableNode::userAccessLevel() const
{
    // Until a user level is set, a later setAccessLevel() shows through here. The flag is separate
    // because 0 is itself a level that can be set.
    return m_hasUserAccessLevel ? m_userAccessLevel : m_accessLevel;
}

} // namespace UaBase
