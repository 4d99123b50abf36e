/*
 * Runs arbitrary bytes through the check and compilation of one ST program, and builds the
 * starting inputs for that. Both entry points and the XML seed export work on the same Main POU
 * from bench(), which is set up once per process. Whatever a run leaves in Main or in its
 * container is still there for the next one, so each run first replaces or clears the state it
 * depends on. One list of texts feeds both seed sets: encoded directly for the check, and exported
 * through Main for the import.
 */
#include "FuzzSt.h"

#include <FuzzPou.h>
#include <FuzzQt.h>

#include <iectextedit/CSTPOU.h>

#include <base/BoundedRead.h>
#include <base/Local8.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>
#include <testsupport/FakeContainers.h>
#include <testsupport/ProjectBuilder.h>
#include <testsupport/StubPou.h>

#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace {

// Texts that reach the statements, expressions, calls, types and literals
// the check knows; the seeds of the check and, exported, of the import.
const char* const kTexts[] = {
    "x := x + 1;\ny := f(x);\ns := fs(x);",
    "fb1(IN := TRUE);\nIF fb1.OUT THEN\n  x := 0;\nELSIF y > 10 THEN\n  y := y - 1;\nELSE\n  y := 2 * (x + 3) MOD 7;\nEND_IF",
    "CASE x OF\n  1, 2: y := 1;\n  3..10: y := 2;\nELSE\n  y := -1;\nEND_CASE",
    "FOR x := 1 TO 10 BY 2 DO\n  y := y + x;\n  IF y > 100 THEN EXIT; END_IF\nEND_FOR\nWHILE y > 0 DO y := y - 3; END_WHILE\n"
    "REPEAT y := y + 1; UNTIL y >= 5 END_REPEAT",
    "pt.x := 16#7FFF;\npt.y := INT#-32768;\ns := CONCAT(s, 'abc$N');\nx := REAL_TO_INT(3.5E2);\n"
    "y := SHL(x, 2) AND 16#0F;",
    "(* 注释 *)\ns := '中文';\nx := LEN(s);\nRETURN;",
    "x := ;\ny := (1 + ;\nIF THEN END_IF",
    "x := MAX(x, y, 3) + MIN(1, 2) - ABS(-5) * LIMIT(0, x, 10);\ny := SEL(x > 0, 1, 2) + MUX(1, 10, 20, 30);",
    "s := LEFT(s, 3);\ns := MID(s, 2, 1);\nx := FIND(s, 'b');\ns := REPLACE(s, 'x', 1, 1);\ns := INSERT(s, 'y', 2);",
    "fb1(IN := x > 5, OUT => pt.x > 0);\nIF NOT fb1.OUT OR (x = 0 XOR y <> 0) THEN\n  x := -x;\nEND_IF",
    "WHILE TRUE DO\n  x := x + 1;\n  IF x > 10 THEN\n    EXIT;\n  END_IF;\nEND_WHILE;\ny := x / 0;",
    "x := 2#1010 + 8#17 + 16#FF + 1_000;\ny := TRUNC(1.0E-3) + ROL(x, 1) + ROR(x, 15);",
};

// The station is given the address of cpl, and main belongs to the project, so a Bench has to stay
// where it was built and live as long as the project is used.
struct Bench {
    std::unique_ptr<vp::test::ProjectBuilder> project;
    vp::test::FakeCplContainer cpl;
    CSTPOU* main = nullptr;
};

Bench& bench()
{
    // Built on the first call and never deleted, so no project teardown runs at process exit. The
    // application and the stub POU classes have to be in place before the builder creates POUs.
    static Bench* b = [] {
        vpfuzz::ensureApplication();
        vp::test::registerStubPouClasses(false);
        auto* made = new Bench;
        made->project = std::make_unique<vp::test::ProjectBuilder>();
        made->project->type(QStringLiteral("TYPE Point : STRUCT x : INT; y : INT; END_STRUCT END_TYPE"))
            .pou(QStringLiteral("FUNCTION_BLOCK Counter VAR_INPUT IN : BOOL; END_VAR VAR_OUTPUT OUT : BOOL; END_VAR "
                                "VAR cnt : INT; END_VAR"),
                 QStringLiteral("IF IN THEN cnt := cnt + 1; END_IF\nOUT := cnt > 10;"), vp::PouLang::ST)
            .pou(QStringLiteral("FUNCTION f : INT VAR_INPUT v : INT; END_VAR"), QStringLiteral("f := v * 2;"),
                 vp::PouLang::ST)
            .pou(QStringLiteral("FUNCTION fs : STRING(20) VAR_INPUT v : INT; END_VAR"),
                 QStringLiteral("fs := INT_TO_STRING(v);"), vp::PouLang::ST)
            .pou(QStringLiteral("PROGRAM Main VAR x : INT; y : INT; s : STRING(20); fb1 : Counter; pt : Point; "
                                "END_VAR"),
                 QString(), vp::PouLang::ST);
        // Without a complete project the inputs would exercise nothing useful, so a failed setup
        // ends the process at once.
        if (!made->project->ok())
            std::abort();
        // The cast gives null both when Main is missing and when it is not an ST POU; the test
        // below covers both.
        made->main = qobject_cast<CSTPOU*>(made->project->pouNamed(QStringLiteral("Main")));
        if (!made->main)
            std::abort();
        made->project->station()->SetIsDebugMode(false);
        made->project->station()->SetBaseCplContainer(&made->cpl);
        // These names match the four POUs added above; a POU added to the project needs its name
        // here too for the two to agree.
        made->cpl.pouNames = QStringList{QStringLiteral("Main"), QStringLiteral("Counter"), QStringLiteral("f"),
                                         QStringLiteral("fs")};
        return made;
    }();
    return *b;
}

void checkAndCompile(CSTPOU* pou)
{
    // The container is shared by all runs, so flags recorded for an earlier input are dropped
    // before the next compilation.
    bench().cpl.compileFlags.clear();
    vpfuzz::checkAndCompile(pou);
}

} // namespace

int FuzzStCheck(const uint8_t* data, size_t size)
{
    CSTPOU* main = bench().main;
    main->setSTCode(vp::local8::decode(vpfuzz::bytesOf(data, size)));
    checkAndCompile(main);
    return 0;
}

int FuzzStXml(const uint8_t* data, size_t size)
{
    CSTPOU* main = bench().main;
    // An import that sets no text would otherwise leave the previous input in Main, and the result
    // would depend on the order of the inputs.
    main->setSTCode(QString());
    // Only an import that answers 0 goes on to the check.
    if (CSTPOU::ImportXMLPOUContent(main, vpfuzz::inputFile(QStringLiteral("st.xml"), data, size)) == 0)
        checkAndCompile(main);
    return 0;
}

namespace stfuzz {

QList<QByteArray> checkSeeds()
{
    QList<QByteArray> seeds;
    // The literals are UTF-8 but FuzzStCheck decodes the local 8-bit code, so they are converted
    // here. In GBK '中文' takes four bytes between the quotes instead of six.
    for (const char* text : kTexts)
        seeds << vp::local8::encode(QString::fromUtf8(text));
    return seeds;
}

QList<QByteArray> xmlSeeds()
{
    QList<QByteArray> seeds;
    QTemporaryDir dir;
    CSTPOU* main = bench().main;
    int n = 0;
    for (const char* text : kTexts) {
        main->setSTCode(QString::fromUtf8(text));
        // Each text gets its own path, seed1, seed2 and so on, so a failed export cannot pick up
        // the file of an earlier text.
        const QString path = dir.filePath(QStringLiteral("seed%1").arg(++n));
        QByteArray bytes;
        // The export must succeed before its file is read. A text that fails either step is
        // skipped, so the list can be shorter than kTexts.
        if (main->ExportXMLPOUContent(path, 0) &&
            vp::readFileBounded(CIECPOU::XMLExportFileName(path), vp::kMaxImportFileBytes, bytes) ==
                vp::BoundedReadStatus::Ok)
            seeds << bytes;
    }
    return seeds;
}

} // namespace stfuzz
