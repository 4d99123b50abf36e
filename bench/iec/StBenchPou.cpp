/*
 * Supplies the project and source text for a parser benchmark. buildBenchProject declares the
 * variables, types and callees, and benchText repeats the kBlock template to make the program
 * body, so the names used in kBlock must match those declarations. topLevelStatements gives the
 * statement count to expect from that same text.
 */
#include "StBenchPou.h"

#include "../../iec/semantic/tests/SemanticTestSupport.h"

#include <QStringList>

namespace iecbench {

namespace {

// One block of the body; %1 is the block's number, so that the texts
// differ from block to block.
const char* const kBlock[] = {
    "total := total + a[k] * 3 - b / 7 MOD 13; (* block %1 *)",
    "IF total > 1000000 AND NOT done THEN",
    "    total := 0; count := count + 1;",
    "ELSIF total < -5000 OR ratio >= 2.5 THEN",
    "    ratio := ratio * REAL#0.5 + REAL#1.0;",
    "ELSE",
    "    done := total <> %1;",
    "END_IF;",
    "CASE mode OF",
    "    0: mode := 1;",
    "    1, 2: mode := mode + 1; pt.x := pt.y - 1;",
    "    3..9: mode := 0;",
    "ELSE",
    "    mode := 0;",
    "END_CASE;",
    "FOR k := 1 TO 10 BY 1 DO",
    "    a[k] := a[k] + k * 2; m[k, 2] := m[k, 1] + 1;",
    "END_FOR;",
    "cnt(IN := done, PV := %1 MOD 100);",
    "flag := cnt.Q AND (cnt.CV >= 10);",
    "b := ABS(b - 100) + MAX(b, 5) + Scale(b, 3);",
    "pt.y := SEL(flag, pt.x, pt.y) + MIN(pt.x, 100);",
    "WHILE count > 100 DO count := count - 100; END_WHILE;",
    "level := level MOD 7 + ROL(mode, 1); pt.x := pt.x + 1;",
    "x := INT_TO_REAL(b) / REAL#3.0 + r;",
};
// Callers divide a line count by kBlockLines to get a block count, so a line added to kBlock must
// be counted there too.
static_assert(sizeof(kBlock) / sizeof(*kBlock) == kBlockLines);
// Each block has 12 statements outside any nesting, and the 4 empty ones make 16. Statements
// inside branches and loops are not counted, so an edit to kBlock may change this number too.
constexpr int kBlockStatements = 16;  // IF, CASE, FOR and WHILE are followed by an empty statement

}  // namespace

std::unique_ptr<vp::test::ProjectBuilder> buildBenchProject(bool registeredClass)
{
    // Comes before the builder is given any ST POU. With registeredClass the caller's own
    // registration is left in place.
    if (!registeredClass)
        semtest::registerTestPouClass();
    auto b = std::make_unique<vp::test::ProjectBuilder>();
    b->type(QStringLiteral("TYPE BPoint : STRUCT x : INT; y : INT; END_STRUCT END_TYPE"))
        .pou(QStringLiteral("FUNCTION_BLOCK BCounter VAR_INPUT IN : BOOL; PV : INT; END_VAR "
                            "VAR_OUTPUT Q : BOOL; CV : INT; END_VAR"),
             QString(), vp::PouLang::ST)
        .pou(QStringLiteral("FUNCTION Scale : INT VAR_INPUT x : INT; k : INT; END_VAR"), QString(), vp::PouLang::ST)
        .pou(QStringLiteral("PROGRAM Bench VAR total : DINT; a : ARRAY[1..10] OF DINT; b : INT; k : INT; "
                            "count : INT; mode : INT; ratio : REAL; r : REAL; x : REAL; done : BOOL; "
                            "flag : BOOL; m : ARRAY[1..10, 1..2] OF INT; pt : BPoint; cnt : BCounter; "
                            "level : INT; END_VAR"),
             QString(), vp::PouLang::ST);
    return b;
}

CIEC2STPOU* benchPou(vp::test::ProjectBuilder& project)
{
    // Null when the POU found is not a CIEC2STPOU.
    return dynamic_cast<CIEC2STPOU*>(project.pouNamed(QStringLiteral("Bench")));
}

QByteArray benchText(int blocks)
{
    // Lines without %1 pass through replace unchanged. In block 205 the counter call reads PV :=
    // 205 MOD 100, which is 5.
    QStringList out;
    for (int block = 0; block < blocks; ++block)
        for (const char* line : kBlock)
            out << QString::fromLatin1(line).replace(QLatin1String("%1"), QString::number(block));
    return vp::local8::encode(out.join(QLatin1Char('\n')));
}

QString scaleText()
{
    return QStringLiteral("Scale := x * k;");
}

QString counterText()
{
    // CV grows on each call with IN true, without waiting for a rising edge.
    return QStringLiteral("IF IN THEN CV := CV + 1; END_IF;\nQ := CV >= PV;");
}

int topLevelStatements(int blocks)
{
    return blocks * kBlockStatements;
}

}  // namespace iecbench
