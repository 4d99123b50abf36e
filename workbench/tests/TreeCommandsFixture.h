#pragma once
// The main window with the project tree of the fixture project
// (ProjectTreeFixture.h) for the tests of the tree's commands: fake work
// windows, the fake hardware and compile containers, the SFC action's tree
// node, and helpers to find items, answer the dialogs and check what a save
// and a reopen give back.

#include "FakeWorkWins.h"
#include "ProjectTreeFixture.h"
#include "WorkbenchTestSupport.h"

#include <testsupport/FakeContainers.h>
#include <testsupport/ProjectBuilder.h>

#include <QModelIndex>
#include <QString>
#include <QStringList>

#include <functional>

class CPOU;
class CStation;
class CProMgrDockWin;
class CProMgrTreeView;
class QDialog;
class QWidget;

namespace vp::test {
class CStubPOU;
}

namespace tctest {

struct Bench : wbtest::Workbench {
    wbtest::FakeWorkWinFactory factory;
    vp::test::FakeDpContainer dp;
    vp::test::FakeCplContainer cpl;
    vp::test::ProjectBuilder b;
    pttest::OptionsScope options{false};
    CProMgrDockWin* dock = nullptr;
    CProMgrTreeView* view = nullptr;

    // The fixture; extra runs after it and before the tree is built.
    explicit Bench(const std::function<void(vp::test::ProjectBuilder&)>& extra = {});
    ~Bench();

    // Builds the tree anew from the model.
    void rebuild();
    // The item of a path: "T1/MAIN" a task's entry, "SEQ/Act1" the action
    // below the SFC POU's own item, else a POU or folder below the blocks,
    // else the first item of that text.
    QModelIndex at(const QString& path) const;
    // Makes the item current; false when there is none.
    bool select(const QString& path);
    CPOU* pou(const QString& name) const;
    vp::test::CStubPOU* stub(const QString& name) const;
    QString tree() const;
    QString model() const;
    // The texts of the rows below an item.
    QStringList rows(const QString& path) const;
    // Saves the project into the work folder, reads it back into a fresh
    // station and builds a tree of it: the first difference of the model
    // dump and of the tree dump (empty when equal).
    // Another station than the fixture's (the current one) may be given.
    QString roundTrip(QString* treeDifference, CStation* station = nullptr) const;
    // Both differences of roundTrip in one text; empty when the project
    // reads back as it is and its tree looks the same.
    QString savedDifference(CStation* station = nullptr) const;
    // The lines of the project's operation log (the project folder is the
    // work folder).
    QStringList logLines() const;
};

// The dialog's child of that object name (a test failure when missing).
template <typename W>
W* child(QWidget* parent, const char* name);

// Saves the dialog's picture for review.
void shoot(QWidget* widget, const char* name);

}  // namespace tctest

#include <QWidget>
#include <gtest/gtest.h>

template <typename W>
W* tctest::child(QWidget* parent, const char* name)
{
    W* w = parent ? parent->findChild<W*>(QLatin1String(name)) : nullptr;
    EXPECT_NE(w, nullptr) << name;
    return w;
}
