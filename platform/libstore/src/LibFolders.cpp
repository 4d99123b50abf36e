/*
 * Builds the list of folders in which library files are searched. The order is the priority,
 * because the container takes the first folder that has the file.
 */
#include "LibFolders.h"

#include <projdata/CAppGlobalFunc.h>
#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/COptionsInfo.h>

#include <base/FileNoCase.h>
#include <base/Paths.h>

#include <QDir>

namespace vp::libstore {

QStringList libraryFolders()
{
    QStringList candidates;
    if (COptionsInfo* options = CGlobalFunc::GetOptionsInfo())
        candidates << options->GetDirLib();
    candidates << CAppGlobalFunc::GetLibRefPath() << vp::paths::libraryDir() << CAppGlobalFunc::GetProjectFileDir();
    QStringList folders;
    for (const QString& candidate : qAsConst(candidates)) {
        const QString dir = vp::normalizePath(candidate.trimmed());
        if (dir.isEmpty())
            continue;
        // Resolving the spelling first lets two spellings of one folder count as a repeat. Whether
        // the folder exists is not checked.
        const QString clean = QDir::cleanPath(vp::resolvePathNoCase(dir));
        if (!folders.contains(clean))
            folders << clean;
    }
    return folders;
}

}  // namespace vp::libstore
