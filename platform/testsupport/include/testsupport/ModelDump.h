#pragma once
// The canonical text of a project model, for round-trip tests: the open
// document's identity, the station's fields, types, groups and variables
// (with the members built from their types), POUs with their variables,
// bodies (stub POUs; other classes by a hash of their saved record) and
// children, the folder tree, tasks, libraries, watch groups, breakpoints
// and version maps. Equal models give equal texts, line by line.

#include <QString>

class CStation;

namespace vp::test {

class ModelDump {
public:
    static QString dump(const CStation& station);
    // Empty when equal, else the first line that differs in each
    // ("line 12: <a> | <b>"), for test messages.
    static QString firstDifference(const QString& a, const QString& b);
};

}  // namespace vp::test
