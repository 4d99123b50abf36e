#pragma once
// A project for the watch-list suites: types, ST POUs (declaration, body)
// and a task running the first program, written and opened in the bench.

#include "OnlineFixture.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace wbtest {

// groups: (name, "VAR_GLOBAL ... END_VAR") of common global variable groups.
QString openProjectWithTypes(OnlineBench& bench, const QString& name, const QStringList& types,
                             const QList<QPair<QString, QString>>& pous,
                             const QList<QPair<QString, QString>>& groups = {});

}  // namespace wbtest
