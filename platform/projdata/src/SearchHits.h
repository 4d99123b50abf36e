#pragma once
// The one way the model reports find hits in declarations: one line per
// matching cell in the find output, and one count per hit in the station's
// hit counter (the find command reads it for its report).

#include <QList>
#include <QString>

class CBaseDB;

namespace vp::detail {

// Searches name, type, initial value, address and comment of each
// declaration; returns the number of hits.
int reportHits(const QList<CBaseDB*>& vars, const QString& text, bool matchCase, bool wholeWord, char moduleType,
               const QString& moduleName);

}  // namespace vp::detail
