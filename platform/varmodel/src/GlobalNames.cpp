/*
 * Tells whether a name is already taken in a common or library group other than the given one.
 */
#include "GlobalNames.h"

#include <projdata/CStation.h>
#include <projdata/VarContainers.h>

namespace vp::varmodel {

bool usedInOtherGlobalGroup(const CStation& station, const CGlobalVarContainer* group, const QString& name,
                            const CBaseDB* except)
{
    for (const CGlobalVarContainer* other : station.GetDBContainer().GroupList()) {
        if (other == group ||
            (other->GetGroupFlag() != vp::GroupFlag::Common && other->GetGroupFlag() != vp::GroupFlag::Library))
            continue;
        CBaseDB* var = nullptr;
        // Finding except itself does not end the search, so the same name in a later group is
        // still noticed.
        if (other->LookUp(name, var) && var != except)
            return true;
    }
    return false;
}

}  // namespace vp::varmodel
