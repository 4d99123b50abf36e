#pragma once

#include <uasdk/UaNodeset.h>

// The generated node set. Nodes of the standard namespace are not part of it (the server
// has them), so browsing one of them finds nothing and is no error.
class VpNodeset : public UaBase::Nodeset
{
public:
    VpNodeset();
    ~VpNodeset() override;

    UaStatus browse(const UaNodeId& nodeId, UaBrowseDirection browseDirection, const UaNodeId& referenceTypeId,
                    quint8 includeSubtypes, quint32 nodeClassMask, quint32 resultMask, quint32 maxReferences,
                    UaByteString& continuationPoint,
                    UaReferenceDescriptions& referenceDescriptions) const override;
};
