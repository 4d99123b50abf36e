#pragma once
// A project for the watch-list suites: types, ST POUs (declaration, body)
// and a task running the first program, written and opened in the bench.

#include "OnlineFixture.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class CPOU;

namespace wbtest {

// groups: (name, "VAR_GLOBAL ... END_VAR") of common global variable groups.
QString openProjectWithTypes(OnlineBench& bench, const QString& name, const QStringList& types,
                             const QList<QPair<QString, QString>>& pous,
                             const QList<QPair<QString, QString>>& groups = {});

// A POU of the language made by its class (stub classes where none is)
// and added to the open station.
CPOU* addPou(quint8 language, const QString& name, quint8 pouType);
// An action of an SFC POU ("SFC.NAME"), made by its language's class.
CPOU* addAction(CPOU* sfc, quint8 language, const QString& name);

}  // namespace wbtest
