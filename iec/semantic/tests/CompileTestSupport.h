/*
 * Turns a piece of ST text into an intermediate code tree and lets a test compare its dump with an
 * expected text. A fixture builds one project with types, globals and POUs, selects the POU Main,
 * and from then on every text is parsed in the scope of the selected POU. The path runs from
 * parse() through build() to body(), which also feeds the tree to the code generator. Each parse
 * throws away the syntax tree of the one before, so results must be used before the next text.
 */
#pragma once
// ST texts compiled on the POUs of a project into intermediate code trees,
// read back as the code generator's dump text, and handed to the code
// generator, which must accept every tree.

#include "SemanticTestSupport.h"

#include <iec/CIEC2STPOU.h>

#include <projdata/CStation.h>
#include <xcg/XcgApi.h>

#include <QStringList>

#include <functional>

namespace comptest {

using semtest::CTestSTPOU;
using semtest::Record;

// Does not check the declarations itself; the caller has to ask ok() before using the project. The
// test texts refer to these names, so renaming one breaks them. Function blocks are nested on
// purpose: h in Main is a Holder, its fbo an Outer, and the inner of that a Tmr, which gives
// member access three levels deep.
inline std::unique_ptr<vp::test::ProjectBuilder> buildCompileProject()
{
    semtest::registerTestPouClass();
    auto b = std::make_unique<vp::test::ProjectBuilder>();
    b->type(QStringLiteral("TYPE Point : STRUCT x : INT; y : INT; flag : BIT; tag : STRING(12); END_STRUCT END_TYPE"))
        .type(QStringLiteral("TYPE Color : (Red, Green, Blue); END_TYPE"))
        .group(QStringLiteral("G1"), QStringLiteral("VAR_GLOBAL g : INT; gb : BOOL; gpt : Point; END_VAR"))
        .pou(QStringLiteral("FUNCTION_BLOCK Tmr VAR_INPUT IN : BOOL; PT : TIME; END_VAR "
                            "VAR_OUTPUT OUT : BOOL; ET : TIME; END_VAR VAR cnt : INT; b1 : BIT; pos : Point; "
                            "arr : ARRAY[0..3] OF INT; END_VAR"),
             QString(), vp::PouLang::ST)
        .pou(QStringLiteral("FUNCTION_BLOCK Outer VAR inner : Tmr; END_VAR"), QString(), vp::PouLang::ST)
        .pou(QStringLiteral("FUNCTION_BLOCK Holder VAR fbo : Outer; END_VAR"), QString(), vp::PouLang::ST)
        .pou(QStringLiteral("FUNCTION f : INT VAR_INPUT v : INT; END_VAR"), QString(), vp::PouLang::ST)
        .pou(QStringLiteral("FUNCTION finit : STRING(20) VAR arr : ARRAY[0..2] OF INT := 1, 2, 3; END_VAR"), QString(),
             vp::PouLang::ST)
        .pou(QStringLiteral("FUNCTION fs : STRING(20) VAR_INPUT v : INT; END_VAR"), QString(), vp::PouLang::ST)
        .pou(QStringLiteral("FUNCTION fbare : STRING VAR_INPUT v : INT; END_VAR"), QString(), vp::PouLang::ST)
        .pou(QStringLiteral("FUNCTION fcolor : Color VAR_INPUT v : INT; END_VAR"), QString(), vp::PouLang::ST)
        .pou(QStringLiteral("FUNCTION fptr : POINTER TO INT VAR_INPUT v : INT; END_VAR"), QString(), vp::PouLang::ST)
        .pou(QStringLiteral("FUNCTION fo : INT VAR_INPUT a : INT; END_VAR VAR_IN_OUT io : INT; END_VAR "
                            "VAR_OUTPUT o : INT; END_VAR VAR t : INT; s : STRING(4); END_VAR"),
             QString(), vp::PouLang::ST)
        .pou(QStringLiteral("FUNCTION_BLOCK PtrFb VAR_INPUT pin : POINTER TO INT; END_VAR"), QString(), vp::PouLang::ST)
        .pou(QStringLiteral("PROGRAM Prog2 VAR q : INT; END_VAR"), QString(), vp::PouLang::ST)
        .pou(QStringLiteral("FUNCTION fio : INT VAR_INPUT n : INT; END_VAR VAR_IN_OUT arr : ARRAY[0..3] OF Point; END_VAR"),
             QString(), vp::PouLang::ST)
        .pou(QStringLiteral("PROGRAM Main VAR i : INT; j : INT; x : INT; y : INT; d : DINT; ud : UDINT; ui : UINT; "
                            "bt : BYTE; w : WORD; r : REAL; lr : LREAL; b : BOOL; t : TIME; dt1 : DATE; s : STRING(20); "
                            "s2 : STRING(20); p : POINTER TO INT; a : ARRAY[0..10] OF INT; a2 : ARRAY[1..3, 1..4] OF INT; "
                            "bits : ARRAY[0..7] OF BIT; pt : Point; pt2 : Point; c : Color; fb1 : Tmr; "
                            "arr3 : ARRAY[0..2] OF INT; h : Holder; tod1 : TOD; dtv : DT; li : LINT; p2 : POINTER TO INT; pfb : PtrFb; END_VAR"),
             QString(), vp::PouLang::ST);
    return b;
}

class StCompile : public ::testing::Test {
protected:
    // Arena and failure flag are global to the process, so they are cleared before anything is
    // built and a test does not start with what an earlier one left. A fatal failure here, also
    // one inside use(), keeps the test body from running.
    void SetUp() override
    {
        vp::xcg::Arena::reset();
        CIECPOU::ClearTreeMemoryFailure();
        project = buildCompileProject();
        ASSERT_TRUE(project->ok()) << project->errors().join(QLatin1Char('\n')).toStdString();
        vp::NewXcgSymbolGeneration();
        CAppGlobalFunc::GetStation()->SetIsDebugMode(false);
        use("Main");
    }
    // Runs even when SetUp stopped early, hence the check for a station. The debug mode is
    // switched off again because a test may have turned it on.
    void TearDown() override
    {
        if (CStation* station = CAppGlobalFunc::GetStation()) {
            station->SetIsDebugMode(false);
            for (CPOU* p : station->POUs().InOrder())
                p->ClearXcgSymbolMaps();
        }
        vp::xcg::Arena::reset();
        CIECPOU::ClearTreeMemoryFailure();
    }
    // May be called again in a test to change the POU. The assertion leaves only this method, so
    // the caller goes on with a null pou when the name is unknown.
    void use(const char* name)
    {
        pou = semtest::stPou(*project, QString::fromLatin1(name));
        ASSERT_NE(pou, nullptr) << name;
    }
    bool parse(const QString& text)
    {
        pou->ClearAllError();
        // The elements of the previous parse are deleted here and the list emptied at once, so no
        // dangling pointer stays in it.
        for (CSyntaxElement* e : pou->elements)
            delete e;
        pou->elements.clear();
        QByteArray bytes = vp::local8::encode(text);
        CIECParse parser(pou);
        return parser.yyparse(bytes.data());
    }
    // The POU's whole tree for a text (parsed without error), from PouBegin
    // to PouEnd; null when it was not built.
    tagXcgTreeNode* build(const char* text)
    {
        // Checks with EXPECT because a fatal assertion cannot be used in a function that returns a
        // value; after a failed parse the method therefore still goes on to the tree.
        EXPECT_TRUE(parse(QString::fromUtf8(text))) << text;
        EXPECT_EQ(semtest::recordsOf(pou), std::vector<Record>{}) << text;
        // A text yields exactly one root element. With none or several, the tree builder is given
        // null.
        CSyntaxElement* body = pou->elements.size() == 1 ? pou->elements.first() : nullptr;
        return pou->BuildSTPouTree(body, params);
    }
    // The dump of the statements between PouBegin and PouEnd; the code
    // generator accepts the tree.
    QString body(const char* text)
    {
        tagXcgTreeNode* begin = build(text);
        if (!begin)
            return QStringLiteral("(no tree)");
        // Dumped before the generator runs, so the text shows the tree as it was built, and the
        // failure message below can quote it.
        const QString dump = vp::xcg::DumpTree(begin);
        const int result = pou->InvokeXcgEntrance(params, begin);
        EXPECT_EQ(result, 0) << text << "\n" << dump.toStdString() << "\n" << XcgLastError().toStdString();
        QStringList lines = dump.split(QLatin1Char('\n'));
        // Drops the PouBegin and PouEnd lines: of a dump of four lines the middle two remain. A
        // dump of a single line is returned whole.
        if (lines.size() >= 2) {
            lines.removeFirst();
            lines.removeLast();
        }
        return lines.join(QLatin1Char('\n'));
    }
    // The right side of "<target> := <text>;" parsed on the POU, for the builders.
    CExpression* operand(const QString& text, const QString& target = QStringLiteral("x"))
    {
        EXPECT_TRUE(parse(target + QStringLiteral(" := ") + text + QLatin1Char(';'))) << text.toStdString();
        auto* list = pou->elements.size() == 1 ? qobject_cast<CStatementList*>(pou->elements.first()) : nullptr;
        auto* assignment = list && !list->m_items.isEmpty() ? qobject_cast<CStatementASGN*>(list->m_items.first()) : nullptr;
        return assignment ? assignment->m_pRight : nullptr;
    }
    static QString dump(const tagXcgTreeNode* n) { return n ? vp::xcg::DumpTree(n) : QStringLiteral("(null)"); }
    // The number of rows is deduced from the array, and a failing row does not keep the later ones
    // from running.
    template <size_t N>
    void expectBodies(const std::pair<const char*, const char*> (&rows)[N])
    {
        for (const auto& row : rows)
            EXPECT_EQ(body(row.first), QString::fromUtf8(row.second)) << row.first;
    }

    std::unique_ptr<vp::test::ProjectBuilder> project;
    CTestSTPOU* pou = nullptr;
    // Stays null unless a test sets it; build() and body() pass it on as it is.
    tagXcgParameter* params = nullptr;
};

}  // namespace comptest
