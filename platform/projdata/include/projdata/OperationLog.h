#pragma once
// The project's operation log: "<project folder>/<project name>.log" (the
// default path before the first save). UTF-8 lines
//     <ms since 1970> \t <code> \t <sub> \t <level> \t <text>
// and "#GROUP <ms>" at the start of each project open. Tabs and line breaks
// inside a text are written as blanks, so every entry stays one line.

#include <projdata/ServiceContainers.h>

#include <QList>
#include <QString>

namespace vp {

class OperationLog {
public:
    static bool append(const QString& path, const QString& text, int code, int sub, int level);
    static bool startGroup(const QString& path);
    // The groups of a log file; entries before the first group form a group
    // of their own. total = number of groups (empty ones included: the log
    // window's header counts groups, not entries). False when the file
    // cannot be read (groups empty).
    static bool readGroups(const QString& path, QList<tagLogGroup>& groups, int& total);
};

}  // namespace vp
