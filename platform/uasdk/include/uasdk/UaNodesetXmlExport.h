#pragma once

#include <uasdk/UaNodeset.h>
#include <uasdk/UaStatus.h>

#include <QString>

class QIODevice;

namespace UaBase {

// Writes the nodes of one namespace of a node set as a NodeSet2 XML document (UTF-8):
// the namespace table from index 1 on, aliases for the standard data and reference types
// used, then one UAObject or UAVariable per node in ascending id order.
class NodesetXmlExport
{
public:
    // Writes the file through a temporary file that replaces the target only when complete,
    // so a failed export leaves an existing file as it was. Bad status when the namespace
    // index is not in the table, the path is empty or the file cannot be written.
    static UaStatus exportNs(const Nodeset& nodeset, const QString& path, int namespaceIndex);
    static UaStatus exportNs(const Nodeset& nodeset, QIODevice& device, int namespaceIndex);
};

} // namespace UaBase
