#pragma once

#include <vp2uanodeset/VpNodeConfig.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

// Collects the groups and variables of one node set and writes it.
class VpNodeConfigureManager
{
public:
    VpNodeConfigureManager();
    virtual ~VpNodeConfigureManager();
    VpNodeConfigureManager(const VpNodeConfigureManager&) = delete;
    VpNodeConfigureManager& operator=(const VpNodeConfigureManager&) = delete;

    // Keep a copy of the record. Refused (false): an invalid record, an id already taken by a
    // group or variable, a parent that is not yet here or is a variable; a group may also hang
    // under the root, a variable may not.
    bool addDataGroup(const VpDataGroupConfig& group);
    bool addVariable(const VpVariableConfig& variable);
    void clear();

    // Builds the node set under the root object "PLC" and writes it to dir + file (UTF-8).
    // False, with nothing written, when dir or file is empty or a node cannot be built; false
    // when the file cannot be written.
    bool exportUaNodeSet(const std::string& dir, const std::string& file);

    const VpNodeConfig* find(std::uint32_t id) const;
    std::size_t count() const { return m_nodes.size(); }

    static void initialize();
    static void finalize();

private:
    // Groups and variables share one id space; the export walks it in ascending order.
    std::map<std::uint32_t, std::unique_ptr<VpNodeConfig>> m_nodes;
};
