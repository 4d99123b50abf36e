#pragma once
// Common and library variables share one name space across their groups.

#include <QString>

class CBaseDB;
class CGlobalVarContainer;
class CStation;

namespace vp::varmodel {

// True when a common or library group other than group has a variable of
// that name (other than except).
bool usedInOtherGlobalGroup(const CStation& station, const CGlobalVarContainer* group, const QString& name,
                            const CBaseDB* except = nullptr);

}  // namespace vp::varmodel
