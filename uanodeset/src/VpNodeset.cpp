/*
 * Answers browse calls on the generated set: a node id in namespace 0 gives Good with the output
 * arguments untouched, and other ids go to the base class unchanged.
 */
#include <vp2uanodeset/VpNodeset.h>

VpNodeset::VpNodeset() = default;

VpNodeset::~VpNodeset() = default;

UaStatus VpNodeset::browse(const UaNodeId& nodeId, UaBrowseDirection browseDirection,
                           const UaNodeId& referenceTypeId, quint8 includeSubtypes, quint32 nodeClassMask,
                           quint32 resultMask, quint32 maxReferences, UaByteString& continuationPoint,
                           UaReferenceDescriptions& referenceDescriptions) const
{
    // The root's parent, the Objects folder, is such a node.
    if (nodeId.namespaceIndex() == 0)
        return UaStatusCode::Good;
    return UaBase::Nodeset::browse(nodeId, browseDirection, referenceTypeId, includeSubtypes, nodeClassMask,
                                   resultMask, maxReferences, continuationPoint, referenceDescriptions);
}
