#pragma once
// The folder of imported GSD files of other makers and the file lookup the
// library panel and the import share.

#include <QString>

// <installation>/Target/HardWare/VP_Import/Other_GSDfiles
QString HWImportGsdFolder();
// The full name (path) of the import folder's first file, in directory
// order (hidden files included, no links, no folders), whose name before
// its last "." is `name` in any case; a null text when none or no folder.
QString HWImportedGsdFile(const QString& name);
