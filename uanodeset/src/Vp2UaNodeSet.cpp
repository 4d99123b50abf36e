/*
 * Turns the caller's group and variable records into checked copies held by a manager, then lets
 * that manager write them as one node set file. Groups are taken in list order, each followed by
 * its own variable list, because a record is accepted only when its parent is already there. A
 * refused record is dropped without failing the call, so past the null check the result is that of
 * the export alone.
 */
#include <vp2uanodeset/Vp2UaNodeSet.h>
#include <vp2uanodeset/VpNodeConfigureManager.h>

#include <cstring>

namespace {

// The name up to its NUL, and never past the end of the field.
std::string recordName(const char (&name)[vp::uanodeset::kNameSize])
{
    return std::string(name, strnlen(name, sizeof name));
}

} // namespace

bool Vp2UaNodeSet::GenerateOpcUaXml(const char* dir, const char* file, const std::list<VpGroupConfig*>* groups)
{
    if (!dir || !file)
        return false;

    VpNodeConfigureManager::initialize();
    bool written = false;
    {
        // The inner block destroys the manager and its nodes before finalize() runs.
        VpNodeConfigureManager manager;
        if (groups) {
            for (const VpGroupConfig* group : *groups) {
                if (!group)
                    continue;
                // A refused group takes its variable list with it, even variables whose groupId
                // names another group.
                if (!manager.addDataGroup(VpDataGroupConfig(group->id, recordName(group->name), group->parentId)))
                    continue;
                for (const VpVarConfig* var : group->variables) {
                    if (!var)
                        continue;
                    manager.addVariable(VpVariableConfig(
                        var->id, recordName(var->name), var->groupId, (var->writable & 0xFF) != 0,
                        static_cast<VpVariableConfig::PlcArea>(var->area),
                        static_cast<VpVariableConfig::PlcDataType>(var->type), var->addr));
                }
            }
        }
        written = manager.exportUaNodeSet(dir, file);
    }
    VpNodeConfigureManager::finalize();
    return written;
}
