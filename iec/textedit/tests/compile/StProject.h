#pragma once
// A project of ST POUs made in memory for compiling: the test support's
// project builder with a compile container and a library container, the
// given libraries loaded from the build's Library folder, global variables
// in the group "GV_Group", ST POUs and tasks. Collects the error texts the
// compile reports and their message numbers. Used by the compile tests and
// by the benchmarks that compile ST.

#include <compile/CCplContainer.h>
#include <libstore/CLibContainer.h>
#include <projdata/Messages.h>
#include <testsupport/ProjectBuilder.h>

#include "LinkRunner.h"

#include <QMetaObject>
#include <QStringList>

namespace vp::test {

// The division and array protections of the options while alive.
class ProtectionScope {
public:
    ProtectionScope(bool division, bool arrays);
    ~ProtectionScope();
    ProtectionScope(const ProtectionScope&) = delete;
    ProtectionScope& operator=(const ProtectionScope&) = delete;
};

// The value of a located variable ("N", "MAIN.V") in the machine's memory,
// in the width of its layout; -999999 when it has no place.
qint64 locatedValue(const linktest::Runner& run, CStation* station, const QString& name);

class StProject {
public:
    StProject();
    ~StProject();
    StProject(const StProject&) = delete;
    StProject& operator=(const StProject&) = delete;

    // Each false with the reason appended to errors.
    bool addLibrary(const QString& fileName);
    // "TYPE ... END_TYPE" text.
    void addTypes(const QString& typeText);
    void addGlobals(const QString& varText);
    bool addPou(const QString& declaration, const QString& body);
    // A cyclic task running the programs in this order.
    void addTask(const QString& name, int cycleUs, const QStringList& programs);
    // The project compile for the simulator (every POU anew when all is
    // set); true when it reported no error.
    bool compile(bool debug = false, bool all = true);

    CStation* station() const { return builder.station(); }
    qint64 value(const linktest::Runner& run, const QString& name) const
    {
        return locatedValue(run, station(), name);
    }

    vp::test::ProjectBuilder builder;
    CCplContainer cpl{builder.station()};
    CLibContainer libs;
    QStringList errors;
    QList<int> errorIndexes;  // of the errors, in turn
    QList<int> errorRows;     // their lines of an ST body (0: none)
    QList<CElementPosition> errorPositions;  // of the errors, in turn

private:
    QMetaObject::Connection m_connection;
};

}  // namespace vp::test
