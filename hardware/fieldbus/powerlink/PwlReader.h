#pragma once
// The readers of the two XML files that fill the object dictionaries: the
// standard dictionary "od.xml" (the template of the objects the core may
// add to a node, with id ranges) and a node's XDD description.
//
// Both go through libxml2's text reader, node by node, without network
// access and without entity substitution: an entity the file declares is
// never expanded into the data and no external file is ever read.

#include "fieldbus/powerlink/PwlModel.h"

#include <memory>
#include <string>
#include <vector>

typedef struct _xmlTextReader* xmlTextReaderPtr;

namespace pwl {

struct PwlOdRange {
    std::string indexId, low, high;
    int kind = 0;  // 0 object ids, 1 sub-object ids within indexId
};

class ObjectDictionary {
public:
    static ObjectDictionary* instance();
    static void release();

    void processNode(xmlTextReaderPtr reader);
    void addRange(const std::string& rangeText, int kind, const std::string& indexId);
    Index* findIndex(const std::string& id);
    SubIndex* findSubIndex(const std::string& indexId, const std::string& subIndexId);
    PwlNode& node() { return m_node; }
    int rangeCount() const { return int(m_ranges.size()); }

private:
    ObjectDictionary();
    PwlNode m_node;
    std::vector<PwlOdRange> m_ranges;
    int m_lastObject = -1;
};

ocfmRetCode importXddFile(const std::string& path, int nodeId, int nodeType);
ocfmRetCode parseXddFile(const std::string& path, int nodeId, int nodeType);
bool hasTypeCode(const std::string& code, int nodeId);
// Marks the objects of the concise configuration of a node (CN or MN lists).
void markConciseObjects(PwlNode& node, int nodeType);

// Opens a file with the reader options the core uses; null when it cannot.
xmlTextReaderPtr openReader(const std::string& path);

}  // namespace pwl
