#pragma once
// Where the online container learns the identity of the compiled program:
// from the boot file the compile left next to the project, so a project
// compiled and downloaded in an earlier session is still recognised when
// it goes online. The workbench installs the source with
// COnlineContainer::SetImageIdentitySource.

#include <online/COnlineContainer.h>

#include <QtGlobal>

class CStation;

namespace vp::online {

// The identity in the program information of <name>.vp beside the open
// project, when the compile container of the station says its outputs on
// disk belong to the current model (for either target). False without a
// station, a compile container, a project file, current outputs, or a boot
// file that reads: then the program on a target never counts as the
// compiled one, so no value is shown at a place of another layout.
bool diskImageIdentity(CStation* station, quint32& identity);

// The source over the open document's station (CAppGlobalFunc::GetStation).
ImageIdentitySource compiledImageIdentitySource();

}  // namespace vp::online
