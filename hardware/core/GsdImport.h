#pragma once
// The folders of imported device descriptions of other makers and the
// file lookup and name rule the library panel and the imports share.

#include <QString>

// <installation>/Target/HardWare/VP_Import/Other_GSDfiles
QString HWImportGsdFolder();
// The full name (path) of the import folder's first file, in directory
// order (hidden files included, no links, no folders), whose name before
// its last "." is `name` in any case; a null text when none or no folder.
QString HWImportedGsdFile(const QString& name);
// The same lookup in any folder.
QString HWImportedFile(const QString& folder, const QString& name);
// The characters of a base name that the device library cannot show (its
// items are "name(comment)"): the full-width brackets and comma in the
// order they occur, then the ASCII ones; empty when none.
QString HWImportNameBadCharacters(const QString& base);
