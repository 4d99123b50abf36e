#pragma once

#include <uasdk/UaNodeId.h>
#include <uasdk/UaString.h>
#include <uasdk/UaTypes.h>
#include <uasdk/UaVariant.h>

#include <vector>

namespace UaBase {

// A reference from the node that holds it to a target node.
class Reference
{
public:
    Reference() = default;
    Reference(const UaNodeId& targetNodeId, const UaNodeId& referenceTypeId, bool isForward = true);

    const UaNodeId& targetNodeId() const { return m_target; }
    const UaNodeId& referenceTypeId() const { return m_referenceType; }
    bool isForward() const { return m_isForward; }

    bool operator==(const Reference& other) const
    {
        return m_target == other.m_target && m_referenceType == other.m_referenceType
               && m_isForward == other.m_isForward;
    }

private:
    UaNodeId m_target;
    UaNodeId m_referenceType;
    bool m_isForward = true;
};

// Attributes and references every node has. Nodes are created and owned by a Nodeset.
class BaseNode
{
public:
    virtual ~BaseNode();
    BaseNode(const BaseNode&) = delete;
    BaseNode& operator=(const BaseNode&) = delete;

    virtual UaNodeClass nodeClass() const = 0;
    const UaNodeId& nodeId() const { return m_nodeId; }

    void setBrowseName(const UaQualifiedName& name) { m_browseName = name; }
    const UaQualifiedName& browseName() const { return m_browseName; }

    void setDisplayName(const UaUniString& text, const UaString& locale = UaString());
    const UaLocalizedText& displayName() const { return m_displayName; }

    void setDescription(const UaUniString& text, const UaString& locale = UaString());
    const UaLocalizedText& description() const { return m_description; }

    // The HasTypeDefinition reference; the null id means none.
    void setTypeDefinitionId(const UaNodeId& typeDefinitionId) { m_typeDefinition = typeDefinitionId; }
    const UaNodeId& typeDefinitionId() const { return m_typeDefinition; }

    // Adds a reference other than HasTypeDefinition; the same reference twice is kept once.
    void addReference(const Reference& reference);
    const std::vector<Reference>& references() const { return m_references; }
    // The HasTypeDefinition reference (when set) followed by the added references.
    std::vector<Reference> allReferences() const;

protected:
    explicit BaseNode(const UaNodeId& nodeId);

private:
    UaNodeId m_nodeId;
    UaQualifiedName m_browseName;
    UaLocalizedText m_displayName;
    UaLocalizedText m_description;
    UaNodeId m_typeDefinition;
    std::vector<Reference> m_references;
};

class ObjectNode : public BaseNode
{
public:
    explicit ObjectNode(const UaNodeId& nodeId);
    UaNodeClass nodeClass() const override { return UaNodeClass::Object; }
};

class VariableNode : public BaseNode
{
public:
    explicit VariableNode(const UaNodeId& nodeId);
    UaNodeClass nodeClass() const override { return UaNodeClass::Variable; }

    void setDataTypeId(const UaNodeId& dataTypeId) { m_dataType = dataTypeId; }
    const UaNodeId& dataTypeId() const { return m_dataType; }

    // -1 scalar, 0 one or more dimensions, n > 0 exactly n dimensions.
    void setValueRank(qint32 valueRank) { m_valueRank = valueRank; }
    qint32 valueRank() const { return m_valueRank; }

    // UaAccessLevel bits. The user access level follows the access level until it is set itself.
    void setAccessLevel(quint8 accessLevel) { m_accessLevel = accessLevel; }
    quint8 accessLevel() const { return m_accessLevel; }
    void setUserAccessLevel(quint8 accessLevel);
    quint8 userAccessLevel() const;

    void setValue(const UaVariant& value) { m_value = value; }
    const UaVariant& value() const { return m_value; }

private:
    UaNodeId m_dataType{UaId::BaseDataType, 0};
    qint32 m_valueRank = -1;
    quint8 m_accessLevel = UaAccessLevel::CurrentRead;
    quint8 m_userAccessLevel = 0;
    bool m_hasUserAccessLevel = false;
    UaVariant m_value;
};

} // namespace UaBase
