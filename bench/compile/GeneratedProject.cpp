/*
 * Writes the source text of a project of any larger size from index numbers alone, so the same
 * count always gives the same project. generateProject makes functions, function blocks, programs,
 * globals and tasks as plain text, and buildInto then hands them to a real project. Calls run
 * downwards from programs to blocks to functions, and the modulo in each index keeps the called
 * name among those generated. changedBody supplies the small edit for the compile after a change.
 */
#include "GeneratedProject.h"

#include "StProject.h"

namespace compilebench {

namespace {

QString functionName(int n)
{
    return QStringLiteral("FUN_%1").arg(n);
}
QString blockName(int n)
{
    return QStringLiteral("FB_%1").arg(n);
}
QString programName(int n)
{
    return QStringLiteral("PRG_%1").arg(n);
}

// FUN_n calls FUN_(n/2), so each chain of calls shrinks to FUN_0, which calls nothing. FUN_399
// goes through 199, 99, 49, 24, 12, 6, 3 and 1 to 0. Without the special case, FUN_0 would call
// itself.
GeneratedPou function(int n)
{
    GeneratedPou p;
    p.name = functionName(n);
    p.declaration = QStringLiteral("FUNCTION %1 : DINT\n"
                                   "VAR_INPUT\n    A : DINT;\n    B : DINT;\nEND_VAR\n"
                                   "VAR\n    T : DINT;\n    K : DINT;\nEND_VAR\n")
                        .arg(p.name);
    const QString result =
        n == 0 ? QStringLiteral("T") : QStringLiteral("%1(T, A) + T").arg(functionName(n / 2));
    // Each arg call fills the lowest marker left, at every place it stands, so the calls must
    // follow the numbering. For n = 10 they give factor 4, limit 1010, steps 13 and 15, and loop
    // factor 1.
    p.body = QStringLiteral("T := A * %1 + B;\n"
                            "IF T > %2 THEN\n"
                            "    T := T - %3;\n"
                            "ELSIF T < -%2 THEN\n"
                            "    T := T + %4;\n"
                            "ELSE\n"
                            "    T := T / 2;\n"
                            "END_IF;\n"
                            "FOR K := 1 TO 4 DO\n"
                            "    T := T + K * %5;\n"
                            "END_FOR;\n"
                            "CASE A MOD 4 OF\n"
                            "    0: T := T + 1;\n"
                            "    1: T := T - 1;\n"
                            "    2: T := T * 2;\n"
                            "ELSE\n"
                            "    T := T + B;\n"
                            "END_CASE;\n"
                            "%6 := %7;\n")
                 .arg(n % 7 + 1)
                 .arg(1000 + n)
                 .arg(n + 3)
                 .arg(n + 5)
                 .arg(n % 5 + 1)
                 .arg(p.name, result);
    return p;
}

GeneratedPou block(int n, int functions)
{
    GeneratedPou p;
    p.name = blockName(n);
    // Blocks from 10 on hold an instance of one of FB_0 to FB_9, which hold none themselves.
    // FB_237 contains FB_7, so nesting stops at two levels and no block contains itself.
    const bool hasSub = n >= 10;
    const QString sub = hasSub ? QStringLiteral("    INNER : %1;\n").arg(blockName(n % 10)) : QString();
    p.declaration = QStringLiteral("FUNCTION_BLOCK %1\n"
                                   "VAR_INPUT\n    IN : DINT;\n    EN : BOOL;\nEND_VAR\n"
                                   "VAR_OUTPUT\n    OUT : DINT;\n    DONE : BOOL;\nEND_VAR\n"
                                   "VAR\n    COUNT : DINT;\n    ACC : REAL;\n    TM : TON;\n%2END_VAR\n")
                        .arg(p.name, sub);
    // The WHILE loop ends because OUT is divided by 3 on each pass. In FB_0 with its limit of
    // 10000, a value of 100000 goes to 33333, 11111 and 3703. The text "%3.0" becomes a REAL
    // literal such as 100.0.
    QString body = QStringLiteral("TM(IN := EN, PT := T#%1ms);\n"
                                  "IF EN THEN\n"
                                  "    COUNT := COUNT + 1;\n"
                                  "    ACC := ACC * 0.5 + DINT_TO_REAL(IN);\n"
                                  "ELSE\n"
                                  "    COUNT := 0;\n"
                                  "END_IF;\n"
                                  "OUT := %2(IN, COUNT);\n"
                                  "IF ACC > %3.0 THEN\n"
                                  "    ACC := 0.0;\n"
                                  "END_IF;\n"
                                  "WHILE OUT > %4 DO\n"
                                  "    OUT := OUT / 3;\n"
                                  "END_WHILE;\n")
                       .arg(n % 50 + 10)
                       .arg(functionName(n % functions))
                       .arg(100 + n)
                       .arg(10000 + n);
    // Added after the main part, since the inner block takes the finished OUT as its input and its
    // own result is then added to it.
    if (hasSub)
        body += QStringLiteral("INNER(IN := OUT, EN := NOT EN);\n"
                               "OUT := OUT + INNER.OUT;\n");
    body += QStringLiteral("DONE := TM.Q;\n");
    p.body = body;
    return p;
}

GeneratedPou program(int n, int blocks, int functions)
{
    GeneratedPou p;
    p.name = programName(n);
    p.declaration = QStringLiteral("PROGRAM %1\n"
                                   "VAR\n    I1 : %2;\n    X : DINT;\n    R : REAL;\n    K : INT;\nEND_VAR\n")
                        .arg(p.name, blockName(n % blocks));
    // X grows by one per run, so EN alternates and both branches of the block's IF are taken. The
    // indexes into G stay within 0 to 99. PRG_150 uses FB_150, G[50], G[51] and, with 400
    // functions, FUN_250, as 1050 modulo 400 is 250.
    p.body = QStringLiteral("X := X + 1;\n"
                            "I1(IN := X, EN := (X MOD 2) = 0);\n"
                            "G[%1] := I1.OUT + %2(X, %3);\n"
                            "FOR K := 0 TO 9 DO\n"
                            "    GR[K] := GR[K] + INT_TO_REAL(K) * 0.5;\n"
                            "END_FOR;\n"
                            "IF I1.DONE THEN\n"
                            "    GCOUNT := GCOUNT + 1;\n"
                            "    R := R + 1.0;\n"
                            "END_IF;\n"
                            "CASE X MOD 3 OF\n"
                            "    0: G[%4] := G[%4] + 1;\n"
                            "    1: G[%4] := G[%4] - 1;\n"
                            "END_CASE;\n")
                 .arg(n % 100)
                 .arg(functionName((n * 7) % functions))
                 .arg(n)
                 .arg((n + 1) % 100);
    return p;
}

}  // namespace

GeneratedProject generateProject(int pous)
{
    GeneratedProject g;
    // Programs take what the rounding leaves, so the sum is exact: 15 POUs give 6, 4 and 5. At
    // least four are needed for one block, because the number of blocks is a divisor in program.
    const int functions = pous * 4 / 10;
    const int blocks = pous * 3 / 10;
    const int programs = pous - functions - blocks;
    g.globals = QStringLiteral("VAR_GLOBAL\n    G : ARRAY[0..99] OF DINT;\n    GR : ARRAY[0..99] OF REAL;\n"
                               "    GCOUNT : DINT;\nEND_VAR\n");
    for (int n = 0; n < functions; ++n)
        g.pous << function(n);
    for (int n = 0; n < blocks; ++n)
        g.pous << block(n, functions);
    // Programs are appended last, and the users of the list rely on its last entry being one.
    for (int n = 0; n < programs; ++n)
        g.pous << program(n, blocks, functions);
    const int cycles[] = {10000, 20000, 50000, 100000, 200000};
    for (int t = 0; t < 5; ++t)
        g.tasks << GeneratedProject::Task{QStringLiteral("TASK%1").arg(t + 1), cycles[t], {}};
    // Spreads the programs over the five tasks in consecutive groups. With 300 programs, 0 to 59
    // go to TASK1 and 240 to 299 to TASK5, and the index stays below 5 because n is less than
    // programs.
    for (int n = 0; n < programs; ++n)
        g.tasks[n * 5 / programs].programs << programName(n);
    return g;
}

// The library goes in before the blocks that declare a TON, the globals before the programs that
// use them, and the tasks after the programs they name. On the first failure it returns false and
// leaves what was already added in the project.
bool buildInto(vp::test::StProject& project, const GeneratedProject& generated)
{
    if (!project.addLibrary(QStringLiteral("Standard.vlk")))
        return false;
    project.addGlobals(generated.globals);
    for (const GeneratedPou& p : generated.pous)
        if (!project.addPou(p.declaration, p.body))
            return false;
    for (const GeneratedProject::Task& t : generated.tasks)
        project.addTask(t.name, t.cycleUs, t.programs);
    return true;
}

// Starts from the generated body each time, so repeated changes do not pile up. An odd n adds 2
// and an even n adds 1. The POU must declare X, which among the generated ones the programs do.
QString changedBody(const GeneratedPou& pou, int n)
{
    return pou.body + QStringLiteral("X := X + %1;\n").arg(n % 2 + 1);
}

}  // namespace compilebench
