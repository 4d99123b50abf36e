#include "SfcCompileProgram.h"

#include "SfcChartShape.h"

namespace sfcbench {

CompileProgram buildCompileProgram(int steps, int actions)
{
    CompileProgram program;
    QString declaration = QStringLiteral("PROGRAM SEQ VAR Go : BOOL; X : INT;");
    for (int a = 0; a < actions; ++a)
        declaration += QStringLiteral(" V%1 : INT;").arg(a);
    declaration += QStringLiteral(" END_VAR");
    auto project = std::make_unique<sfcrun::SfcProject>(declaration.toUtf8().constData());
    CSFCPOU* pou = project->pou();
    if (!pou || !project->errors.isEmpty())
        return program;
    for (int a = 0; a < actions; ++a)
        project->stAction(QStringLiteral("Act%1").arg(a), QStringLiteral("V%1 := V%1 + 1;\nX := X + V%1 MOD 7;").arg(a));
    program.actions = actions;

    sfctest::Chart c(pou);
    auto rows = [&](CSFCStep* s, int n) {
        c.action(s, QStringLiteral("N"), QStringLiteral("Act%1").arg((n - 1) % actions));
    };
    int t = 0;
    auto trans = [&]() {
        ++t;
        return c.trans(QStringLiteral("Go AND (X > %1 OR V%2 >= %3)").arg(t).arg(t % actions).arg(t % 11));
    };

    const ChartShape shape = chartShape(c, steps, rows, trans);
    c.root(shape.parts);
    program.branchBlocks = shape.branchBlocks;
    program.steps = pou->GetStepCount();
    program.transitions = pou->GetTransCount();
    // The first compile enters the task; later ones compile everything again.
    if (!project->compile())
        return program;
    program.project = std::move(project);
    return program;
}

bool compileAll(sfcrun::SfcProject& project)
{
    project.errors.clear();
    return project.cpl.CPLProjectCompile(project.builder().station(), 0, true);
}

}  // namespace sfcbench
