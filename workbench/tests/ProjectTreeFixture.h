#pragma once
// The project the tree suites build and show: a task with two programs
// (one of them SFC with an action, a system "VP_" action and a
// transition) and an entry naming no POU, a function block two folders
// deep, a second one nobody calls, a hidden program, a protected function,
// a group, a structure and an enumeration, and a hardware node name.

#include <testsupport/FakeContainers.h>
#include <testsupport/ProjectBuilder.h>

#include <QAbstractItemModel>
#include <QLineEdit>
#include <QString>

#include <memory>

class COptionsInfo;

namespace pttest {

// The project above in the builder's station; the hardware container (a
// fake that knows the node "CPU1") is plugged in. Called: MAIN, SEQ, its
// action, FB1.
void buildFixture(vp::test::ProjectBuilder& b, vp::test::FakeDpContainer& dp);

// One line per item: indent (two blanks a level), text, [node type], the
// icon's file name without ".png", the text colour (black or gray).
QString dumpTree(const QAbstractItemModel* model, const QModelIndex& parent = QModelIndex(), int depth = 0);

// The show-hidden-POUs option set as given while it lives (the process's
// options, made when there are none); the previous state comes back.
class OptionsScope {
public:
    explicit OptionsScope(bool showHidden);
    ~OptionsScope();
    OptionsScope(const OptionsScope&) = delete;
    OptionsScope& operator=(const OptionsScope&) = delete;

private:
    bool m_made = false;
    bool m_previous = false;
};

// Types a text into a field as key presses (any characters), after
// clearing it.
void typeInto(QLineEdit* field, const QString& text);

}  // namespace pttest
