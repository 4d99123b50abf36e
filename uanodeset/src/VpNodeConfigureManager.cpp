/*
 * Gathers copies of the accepted records in a map keyed by node id and builds the node set from
 * them on export. The add methods check id, name and parent, so a stored record has a parent that
 * is the root or a group stored earlier. The type of a variable is not checked until the export,
 * where one bad type stops the whole file.
 */
#include <vp2uanodeset/Vp2UaNodeSet.h>
#include <vp2uanodeset/VpNodeConfigureManager.h>
#include <vp2uanodeset/VpNodeset.h>

#include <uasdk/UaNodesetXmlExport.h>
#include <uasdk/UaPlatformLayer.h>

using namespace vp::uanodeset;

VpNodeConfigureManager::VpNodeConfigureManager() = default;

VpNodeConfigureManager::~VpNodeConfigureManager() = default;

bool VpNodeConfigureManager::addDataGroup(const VpDataGroupConfig& group)
{
    if (!group.isValid() || m_nodes.count(group.id()))
        return false;
    // The root object is not in m_nodes, so a top-level group has to skip the lookup.
    if (group.parentId() != kRootNodeId) {
        const VpNodeConfig* parent = find(group.parentId());
        if (!parent || parent->isVariable())
            return false;
    }
    m_nodes.emplace(group.id(), std::make_unique<VpDataGroupConfig>(group));
    return true;
}

bool VpNodeConfigureManager::addVariable(const VpVariableConfig& variable)
{
    if (!variable.isValid() || m_nodes.count(variable.id()))
        return false;
    // A parent given as 0 has become kRootNodeId, an id that isValid() refuses for records. The
    // lookup therefore finds nothing and a variable directly under the root is turned away.
    const VpNodeConfig* parent = find(variable.parentId());
    if (!parent || parent->isVariable())
        return false;
    m_nodes.emplace(variable.id(), std::make_unique<VpVariableConfig>(variable));
    return true;
}

void VpNodeConfigureManager::clear()
{
    m_nodes.clear();
}

const VpNodeConfig* VpNodeConfigureManager::find(std::uint32_t id) const
{
    auto it = m_nodes.find(id);
    // The map keeps ownership; the pointer is good until clear() or the end of the manager.
    return it == m_nodes.end() ? nullptr : it->second.get();
}

bool VpNodeConfigureManager::exportUaNodeSet(const std::string& dir, const std::string& file)
{
    if (dir.empty() || file.empty())
        return false;

    // The position in this list is the namespace index, so the order must match
    // kPlcTypeNamespaceIndex (1) and kPlcDataNamespaceIndex (2).
    VpNodeset nodeset;
    nodeset.setNamespaces({QString::fromLatin1(kStandardNamespaceUri), QString::fromLatin1(kPlcTypeNamespaceUri),
                           QString::fromLatin1(kPlcDataNamespaceUri)});
    UaModelTableEntry model{QString::fromLatin1(kPlcDataNamespaceUri), QString::fromLatin1(kPlcDataModelVersion),
                            QString::fromLatin1(kPlcDataModelPublicationDate), {}};
    model.requiredModels.push_back({QString::fromLatin1(kStandardNamespaceUri),
                                    QString::fromLatin1(kStandardModelVersion),
                                    QString::fromLatin1(kStandardModelPublicationDate), {}});
    model.requiredModels.push_back({QString::fromLatin1(kPlcTypeNamespaceUri), QString::fromLatin1(kPlcTypeModelVersion),
                                    QString::fromLatin1(kPlcTypeModelPublicationDate), {}});
    nodeset.addModel(model);
    UaBase::BaseNode* root = nodeset.newNode(UaNodeId(kRootNodeId, kPlcDataNamespaceIndex), UaNodeClass::Object);
    if (!root)
        return false;
    root->setTypeDefinitionId(UaNodeId(kPlcObjectTypeId, kPlcTypeNamespaceIndex));
    root->setBrowseName(UaQualifiedName(kRootName, kPlcDataNamespaceIndex));
    root->setDisplayName(UaString(kRootName), UaString());
    // An inverse Organizes reference hangs the root under the server's standard Objects folder,
    // which is not a node of this set.
    root->addReference(UaBase::Reference(UaNodeId(UaId::ObjectsFolder, 0), UaNodeId(UaId::Organizes, 0), false));

    // The whole set is built before the file is touched: a record that fails leaves no file.
    UaBase::Nodeset* base = &nodeset;
    // A child with a lower id comes before its parent here, which works because they are linked by
    // id alone.
    for (auto& entry : m_nodes) {
        if (!entry.second->generateUaNode(base))
            return false;
    }
    const QString path = QString::fromUtf8((dir + file).c_str());
    return UaBase::NodesetXmlExport::exportNs(nodeset, path, kPlcDataNamespaceIndex).isGood();
}

void VpNodeConfigureManager::initialize()
{
    UaPlatformLayer::init();
}

void VpNodeConfigureManager::finalize()
{
    UaPlatformLayer::cleanup();
}
