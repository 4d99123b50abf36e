#pragma once
// File names that the system opens by an upper-cased or user-typed spelling
// are found ignoring case, as on the file systems the data was made on. The
// path handed to the file system is always the spelling found on disk.

#include <QString>

namespace vp {

// The entry of `dir` whose name equals `name` ignoring case, as dir + "/" +
// the name found; an exact match wins, otherwise the first match in name
// order. When nothing matches: dir + "/" + name as given.
QString findPathNoCase(const QString& dir, const QString& name);

// Resolves every component of `path` (normalised first) the same way, from
// the first one on; components after the first one that does not exist are
// kept as given. Absolute and relative paths keep their form.
QString resolvePathNoCase(const QString& path);

// '\' becomes '/' and repeated separators collapse to one.
QString normalizePath(const QString& path);

// The last component, split at either separator ("" for a trailing one).
QString baseName(const QString& path);

}  // namespace vp
