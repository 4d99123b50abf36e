#pragma once
// The folders a library file is searched in, in order.

#include <QStringList>

namespace vp::libstore {

// The options' library folder, the software version's library folder, the
// installation's Library folder and the open project's folder (empty and
// repeated entries dropped).
QStringList libraryFolders();

}  // namespace vp::libstore
