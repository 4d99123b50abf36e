#pragma once
// A generated project of ST POUs for the project compile benchmark:
// functions, function blocks and programs calling each other, about 25
// lines of ST each, run by five cyclic tasks. A function calls the function
// of half its number, a block calls a function and (from block 10 on) holds
// an instance of one of the first ten blocks, a program holds an instance of
// a block and calls a function: the call graph has no cycle, each POU
// depends on a few others, and the instances fit the data areas of a
// default target.

#include <QList>
#include <QString>
#include <QStringList>

namespace vp::test {
class StProject;
}

namespace compilebench {

struct GeneratedPou {
    QString name, declaration, body;
};

struct GeneratedProject {
    QString globals;
    QList<GeneratedPou> pous;  // callees before callers
    struct Task {
        QString name;
        int cycleUs = 0;
        QStringList programs;
    };
    QList<Task> tasks;
};

// `pous` POUs: 40 % functions, 30 % function blocks, 30 % programs, shared
// out over five tasks.
GeneratedProject generateProject(int pous);

// Loads the standard library and adds the globals, the POUs and the tasks;
// false with the reason in the project's errors.
bool buildInto(vp::test::StProject& project, const GeneratedProject& generated);

// The body of a POU with one statement changed (n picks the constant), as an
// edit in the ST editor leaves it.
QString changedBody(const GeneratedPou& pou, int n);

}  // namespace compilebench
