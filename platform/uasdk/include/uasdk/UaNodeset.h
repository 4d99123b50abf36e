#pragma once

#include <uasdk/UaNodeId.h>
#include <uasdk/UaNodes.h>
#include <uasdk/UaStatus.h>
#include <uasdk/UaString.h>
#include <uasdk/UaTypes.h>
#include <uasdk/UaVariant.h>

#include <QByteArray>
#include <QStringList>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

using UaByteString = QByteArray;

// One reference found by a browse; which fields are filled follows the request's result mask.
struct UaReferenceDescription
{
    UaNodeId referenceTypeId;
    bool isForward = true;
    UaNodeId nodeId;
    UaQualifiedName browseName;
    UaLocalizedText displayName;
    UaNodeClass nodeClass = UaNodeClass::Unspecified;
    UaNodeId typeDefinition;
};
using UaReferenceDescriptions = std::vector<UaReferenceDescription>;

// One entry of a node set's model table (the NodeSet2 <Models> element): a model the set defines, with
// the models it requires. A server that loads several node sets orders them by these entries.
struct UaModelTableEntry
{
    QString modelUri;
    QString version;                                  // "" = not written
    QString publicationDate;                          // xs:dateTime text ("2024-01-01T00:00:00Z"); "" = not written
    std::vector<UaModelTableEntry> requiredModels;    // their own required models are not written
};

namespace UaBase {

// A set of nodes with its namespace table. It owns its nodes.
class Nodeset
{
public:
    Nodeset();
    virtual ~Nodeset();
    Nodeset(const Nodeset&) = delete;
    Nodeset& operator=(const Nodeset&) = delete;

    // The namespace table, index 0 first. A new node set holds only the standard namespace.
    void setNamespaces(const QStringList& namespaceUris);
    const QStringList& namespaces() const { return m_namespaces; }

    // The model table, in the order added; empty for a new node set (the export then writes no <Models>).
    void addModel(const UaModelTableEntry& model) { m_models.push_back(model); }
    const std::vector<UaModelTableEntry>& models() const { return m_models; }

    // A new Object or Variable node, or null when the id is null or taken, its namespace index is
    // not in the table, or the class is another one.
    BaseNode* newNode(const UaNodeId& nodeId, UaNodeClass nodeClass);
    BaseNode* getNode(const UaNodeId& nodeId);
    const BaseNode* getNode(const UaNodeId& nodeId) const;
    // The nodes of one namespace in ascending id order.
    std::vector<const BaseNode*> nodes(quint16 namespaceIndex) const;
    int nodeCount() const { return static_cast<int>(m_nodes.size()); }

    // The references of a node: those it holds and, seen from the other side, those that other
    // nodes of the set hold to it. A null reference type takes every type; includeSubtypes
    // (non-zero) also takes the subtypes of the given type. A node class mask of 0 takes every
    // class. With maxReferences > 0 at most that many come back, and the continuation point is
    // set for the rest (browseNext); otherwise it is cleared.
    virtual UaStatus browse(const UaNodeId& nodeId, UaBrowseDirection browseDirection,
                            const UaNodeId& referenceTypeId, quint8 includeSubtypes,
                            quint32 nodeClassMask, quint32 resultMask, quint32 maxReferences,
                            UaByteString& continuationPoint,
                            UaReferenceDescriptions& referenceDescriptions) const;
    // The next part of a browse; releaseContinuationPoint drops the rest instead. The
    // continuation point is replaced by the next one, or cleared at the end.
    virtual UaStatus browseNext(bool releaseContinuationPoint, UaByteString& continuationPoint,
                                UaReferenceDescriptions& referenceDescriptions) const;
    virtual UaStatus read(const UaNodeId& nodeId, UaAttributeId attributeId, UaVariant& value) const;
    // Writes a variable's value, which must have the built-in type of its data type; the
    // variable's access level must allow writing. Other attributes are not writable.
    virtual UaStatus write(const UaNodeId& nodeId, UaAttributeId attributeId, const UaVariant& value);

private:
    struct PendingBrowse
    {
        UaReferenceDescriptions rest;
        quint32 maxReferences = 0;
    };

    UaStatus deliver(UaReferenceDescriptions found, quint32 maxReferences, UaByteString& continuationPoint,
                     UaReferenceDescriptions& referenceDescriptions) const;

    QStringList m_namespaces;
    std::vector<UaModelTableEntry> m_models;
    std::map<UaNodeId, std::unique_ptr<BaseNode>> m_nodes;

    // Continuation points of unfinished browses.
    mutable std::mutex m_pendingMutex;
    mutable std::map<QByteArray, PendingBrowse> m_pending;
    mutable quint32 m_nextContinuation = 1;
};

// Reference-type hierarchy of the standard types: is `type` the same as `base` or one of its subtypes?
bool isReferenceSubtype(const UaNodeId& type, const UaNodeId& base);

} // namespace UaBase
