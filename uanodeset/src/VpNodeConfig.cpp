/*
 * Checks the stored groups and variables and turns them into nodes of the PLC data namespace. Both
 * kinds go through createPlcNode() for the parts they share; a variable then adds its access
 * level, data type, initial value and a JSON description of its place in the controller. Parent 0
 * is replaced by the root id on construction, so the later steps see one spelling of "top level".
 */
#include <vp2uanodeset/Vp2UaNodeSet.h>
#include <vp2uanodeset/VpNodeConfig.h>
#include <vp2uanodeset/VpPlcParameter.h>

#include <uasdk/UaNodeset.h>

#include <string>

using vp::uanodeset::kPlcDataNamespaceIndex;
using vp::uanodeset::kRootNodeId;

namespace {

UaNodeId plcNodeId(std::uint32_t id)
{
    return UaNodeId(id, kPlcDataNamespaceIndex);
}

// A node of the PLC data namespace with what groups and variables have alike: the id in
// decimal as browse name, the name as display name, its type definition and its place as a
// component of the parent. Null when the node set is missing or the node cannot be created.
UaBase::BaseNode* createPlcNode(void* nodeset, UaNodeClass nodeClass, std::uint32_t id, const std::string& name,
                                quint32 typeDefinition, std::uint32_t parentId)
{
    // A cast from void* adjusts nothing, so the caller must have converted its pointer to
    // UaBase::Nodeset* before passing it.
    auto* set = static_cast<UaBase::Nodeset*>(nodeset);
    if (!set)
        return nullptr;
    UaBase::BaseNode* node = set->newNode(plcNodeId(id), nodeClass);
    if (!node)
        return nullptr;
    node->setBrowseName(UaQualifiedName(UaString(std::to_string(id).c_str()), kPlcDataNamespaceIndex));
    const UaString text = UaString::fromLocal8Bit(name.c_str());
    node->setDisplayName(UaUniString(text.toUtf8()), UaString());
    node->setTypeDefinitionId(UaNodeId(typeDefinition, 0));
    // The final false makes the reference inverse: the child names its parent by id, and the
    // parent's node is not looked up here.
    node->addReference(UaBase::Reference(plcNodeId(parentId), UaNodeId(UaId::HasComponent, 0), false));
    return node;
}

// OPC UA data type and initial value of each PLC data type, indexed by its code.
struct PlcTypeNode
{
    quint32 dataTypeId;
    void (*setInitial)(UaVariant&);
};

// generateUaNode() indexes this table with the type code, so the rows must stay in the order of
// PlcDataType.
const PlcTypeNode kPlcTypeNodes[] = {
    {UaId::SByte, [](UaVariant& v) { v.setSByte(0); }},       // SByte
    {UaId::Int16, [](UaVariant& v) { v.setInt16(0); }},       // Int16
    {UaId::Int32, [](UaVariant& v) { v.setInt32(0); }},       // Int32
    {UaId::Byte, [](UaVariant& v) { v.setByte(0); }},         // Byte
    {UaId::UInt16, [](UaVariant& v) { v.setUInt16(0); }},     // UInt16
    {UaId::UInt32, [](UaVariant& v) { v.setUInt32(0); }},     // UInt32
    {UaId::Boolean, [](UaVariant& v) { v.setBool(false); }},  // Boolean
    {UaId::Boolean, [](UaVariant& v) { v.setBool(false); }},  // MarkedBoolean
    {UaId::Float, [](UaVariant& v) { v.setFloat(0.0f); }},    // Float
    {UaId::Double, [](UaVariant& v) { v.setDouble(0.0); }},   // Double
    {UaId::Int64, [](UaVariant& v) { v.setInt64(0); }},       // Int64
    {UaId::UInt64, [](UaVariant& v) { v.setUInt64(0); }},     // UInt64
};
// Catches a missing or surplus row, but not two rows that changed places.
static_assert(sizeof(kPlcTypeNodes) / sizeof(kPlcTypeNodes[0]) == VpVariableConfig::UInt64 + 1);

std::uint32_t rootIfZero(unsigned parentId)
{
    return parentId == 0 ? kRootNodeId : parentId;
}

} // namespace

VpNodeConfig::VpNodeConfig(unsigned id, const std::string& name, unsigned parentId)
    : m_id(id), m_name(name), m_parentId(parentId)
{
}

VpNodeConfig::~VpNodeConfig() = default;

bool VpNodeConfig::isValid() const
{
    // The root object itself has kRootNodeId, so a record with that id would collide with it.
    return m_id != 0 && m_id != kRootNodeId && !m_name.empty();
}

VpDataGroupConfig::VpDataGroupConfig(unsigned id, const std::string& name, unsigned parentId)
    : VpNodeConfig(id, name, rootIfZero(parentId))
{
}

bool VpDataGroupConfig::generateUaNode(void* nodeset)
{
    return createPlcNode(nodeset, UaNodeClass::Object, m_id, m_name, UaId::BaseObjectType, m_parentId) != nullptr;
}

VpVariableConfig::VpVariableConfig(unsigned id, const std::string& name, unsigned parentId, bool writable,
                                   PlcArea area, PlcDataType type, unsigned addr)
    : VpNodeConfig(id, name, rootIfZero(parentId)), m_writable(writable), m_area(area), m_type(type), m_addr(addr)
{
}

bool VpVariableConfig::generateUaNode(void* nodeset)
{
    // The downcast holds because the same call asks for a node of class Variable.
    auto* node = static_cast<UaBase::VariableNode*>(
        createPlcNode(nodeset, UaNodeClass::Variable, m_id, m_name, UaId::BaseDataVariableType, m_parentId));
    if (!node)
        return false;
    // In OPC UA, value rank -1 means a scalar.
    node->setValueRank(-1);
    node->setAccessLevel(m_writable ? UaAccessLevel::CurrentRead | UaAccessLevel::CurrentWrite
                                    : UaAccessLevel::CurrentRead);
    // Must come before the lookup: type 12 would read past the last row, which is 11. The node is
    // already in the set at this point, so the caller has to give up the whole set on false.
    if (m_type > VpVariableConfig::UInt64)
        return false;
    const PlcTypeNode& typeNode = kPlcTypeNodes[m_type];
    UaVariant initial;
    typeNode.setInitial(initial);
    node->setDataTypeId(UaNodeId(typeNode.dataTypeId, 0));
    node->setValue(initial);
    // The type fits in a byte after the check above. The area is cut to its low byte: 0x1234
    // becomes 0x34.
    const VpPlcParameter parameter(static_cast<std::uint8_t>(m_type), static_cast<std::uint8_t>(m_area & 0xFF),
                                   m_addr);
    node->setDescription(UaString(parameter.toStyledString().c_str()), UaString());
    return true;
}
