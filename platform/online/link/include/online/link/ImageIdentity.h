#pragma once
// What the online container learns from the compile of the open document:
// the identity of the compiled program, from the outputs the compile left
// next to the project (so a project compiled and downloaded in an earlier
// session is still recognised when it goes online), and the memory image of
// the last link for memory downloads and online changes. The workbench
// installs both with COnlineContainer::SetImageIdentitySource and
// SetCompiledImageSource.

#include <online/COnlineContainer.h>

#include <QtGlobal>

class CStation;

namespace vp::online {

// The identity of the outputs on disk (CCplContainer::OutputIdentity), when
// the compile container of the station says they belong to the current
// model (for either target). False, identity left alone, without a station,
// a compile container, a project file, current outputs or a readable link
// map: then the program on a target never counts as the compiled one, so
// no value is shown at a place of another layout.
bool diskImageIdentity(CStation* station, quint32& identity);

// The identity source over the open document's station
// (CAppGlobalFunc::GetStation).
ImageIdentitySource compiledImageIdentitySource();

// The compiled-image source over the open document's compile container:
// the sections of its last link and what that link decided about an online
// change; false with "没有编译结果" when nothing was linked in this session.
CompiledImageSource lastLinkImageSource();

}  // namespace vp::online
