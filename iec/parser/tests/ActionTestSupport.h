/*
 * Runs ST texts through the parser and turns what a parse leaves on the POU into values that a
 * test can compare. The fixture builds the project for each test and selects one POU; a parse then
 * leaves its records and its syntax tree on that POU, and the helpers read both back from there.
 * Parser, records and tree belong to the latest parse, so results have to be taken before the next
 * text is parsed.
 */
#pragma once
// The semantic actions' suites: a project that declares every type form the
// checks tell apart, texts parsed on its program "Sem" (or another POU), and
// a printer of the syntax tree, one line per node, so that shapes compare as
// text.

#include "ParserTestSupport.h"

#include <iec/IECDataTypeInfo.h>

#include <QStringList>

namespace acttest {

using semtest::Record;

inline std::unique_ptr<vp::test::ProjectBuilder> buildActionProject()
{
    // Sem uses Color and Point, which are not declared here, so the base project has to supply
    // them.
    auto b = semtest::buildProject();
    b->pou(QStringLiteral("FUNCTION_BLOCK Tmr VAR_INPUT IN : BOOL; PT : TIME; END_VAR "
                          "VAR_OUTPUT OUT : BOOL; ET : TIME; END_VAR"),
           QString(), vp::PouLang::ST)
        .pou(QStringLiteral("FUNCTION f : INT VAR_INPUT v : INT; END_VAR"), QString(), vp::PouLang::ST)
        .pou(QStringLiteral("PROGRAM Sem VAR i : INT; j : INT; x : INT; y : INT; si : SINT; ui : UINT; d : DINT; "
                            "li : LINT; ul : ULINT; lw : LWORD; bt : BYTE; w : WORD; dw : DWORD; r : REAL; "
                            "lr : LREAL; b : BOOL; bl : BOOL; q : BOOL; t : TIME; t1 : TIME; s1 : STRING(10); "
                            "p : POINTER TO INT; p1 : POINTER TO INT; p2 : POINTER TO INT; pb : POINTER TO BOOL; "
                            "a : ARRAY[0..10] OF INT; a2 : ARRAY[1..3, 1..4] OF INT; ba : ARRAY[1..4] OF BOOL; "
                            "e : Color; pt : Point; fb1 : Tmr; ro : INT; rofb : Tmr; END_VAR"),
             QString(), vp::PouLang::ST)
        .pou(QStringLiteral("PROGRAM S VAR VP_S_T1 : BOOL; n : INT; END_VAR"), QString(), vp::PouLang::SFC)
        .pou(QStringLiteral("PROGRAM Inst VAR Tmr : Tmr; q : BOOL; bits : ARRAY[0..7] OF BIT; END_VAR"), QString(),
             vp::PouLang::ST)
        .child(QStringLiteral("S"), QStringLiteral("T1"), vp::PouType::Transition, vp::PouLang::ST, QString());
    // Read-only: a variable and an instance.
    if (CPOU* sem = b->pouNamed(QStringLiteral("Sem"))) {
        // The names are looked up in the finished POU, in the local scope first and then in the
        // global one. A name that is not found is skipped without a report, so renaming ro or rofb
        // in the declaration above must be repeated here, or the variable stays writable.
        for (const char* name : {"ro", "rofb"}) {
            CBaseDB* v = nullptr;
            if ((sem->LookupLocalVar(QLatin1String(name), v) || sem->LookupGlobalVar(QLatin1String(name), v)) && v)
                v->SetAccess(true);
        }
    }
    return b;
}

// One node: class, kind (expressions), IEC type (expressions), the token's
// text and the line when the node has one.
inline QString nodeLine(const CSyntaxElement* e)
{
    // The name is written out because className() gives the nearest base's name for a class
    // without a meta-object of its own. The dynamic_cast does not depend on a meta-object either.
    QString line = dynamic_cast<const CParameterList*>(e) ? QStringLiteral("CParameterList")
                                                          : QString::fromLatin1(e->metaObject()->className());
    if (const auto* x = qobject_cast<const CExpression*>(e)) {
        // Code 37 skips the name lookup and prints as the number 37; a code whose name comes back
        // empty prints as its number too. The type column is therefore never blank.
        const QString type = x->m_iecType == 37 ? QString() : CIECDataTypeInfo::GetIECType(x->m_iecType);
        line += QStringLiteral(" %1 %2").arg(x->m_kind).arg(type.isEmpty() ? QString::number(x->m_iecType) : type);
        if (x->m_isPointer)
            line += QStringLiteral(" ->") + CIECDataTypeInfo::GetIECType(x->m_targetIecType);
        if (x->m_token.text && *x->m_token.text)
            line += QLatin1Char(' ') + vp::local8::decode(x->m_token.text);
        if (const auto* v = qobject_cast<const CExpressionVariable*>(e))
            line += QStringLiteral(" access %1").arg(v->m_access);
        if (const auto* c = qobject_cast<const CExpressionCALL*>(e))
            line += QStringLiteral(" call %1 %2").arg(c->m_callKind).arg(c->m_name);
    }
    if (const auto* statement = qobject_cast<const CStatement*>(e))
        line += QStringLiteral(" %1").arg(statement->m_stmtKind);
    if (const auto* call = qobject_cast<const CStatementCALL*>(e))
        line += QStringLiteral(" call %1 %2").arg(call->m_callKind).arg(call->m_name);
    if (const auto* parameter = qobject_cast<const CStatementParamASGN*>(e))
        line += QStringLiteral(" pass %1").arg(parameter->m_direction);
    if (e->m_line >= 0)
        line += QStringLiteral(" @%1").arg(e->m_line);
    return line;
}

// The order of the children is part of every expected shape: it follows the order of the add calls
// below, so swapping two of them changes the printed trees.
inline QList<const CSyntaxElement*> childrenOf(const CSyntaxElement* e)
{
    QList<const CSyntaxElement*> c;
    // A null child is dropped without a placeholder. A FOR list without a step prints two children
    // instead of three, and the text does not show which slot was empty.
    auto add = [&c](const CSyntaxElement* child) {
        if (child)
            c << child;
    };
    auto addAll = [&add](const auto& list) {
        for (const auto* child : list)
            add(child);
    };
    // The first branch that matches wins, so a class derived from another one listed here must be
    // tested before its base. A node that matches no branch has no children and prints as a leaf.
    if (const auto* x = qobject_cast<const CStatementList*>(e)) addAll(x->m_items);
    else if (const auto* x = qobject_cast<const CStatementASGN*>(e)) { add(x->m_pLeft); add(x->m_pRight); }
    else if (const auto* x = qobject_cast<const CStatementCALL*>(e)) { add(x->m_pInstance); add(x->m_pParams); add(x->m_pCall); }
    else if (const auto* x = dynamic_cast<const CParameterList*>(e)) addAll(*x->m_pItems);
    else if (const auto* x = qobject_cast<const CStatementParamASGN*>(e)) { add(x->m_pFormal); add(x->m_pActual); }
    else if (const auto* x = qobject_cast<const CStatementIF*>(e)) { add(x->m_pFirstItem); add(x->m_pElsePart); }
    else if (const auto* x = qobject_cast<const CIForElseIFItem*>(e)) { add(x->m_pCondition); add(x->m_pStatements); }
    else if (const auto* x = qobject_cast<const CElseIForElseItem*>(e)) { add(x->m_pElsifItems); add(x->m_pElseStatements); }
    else if (const auto* x = qobject_cast<const CIForElseIFItemList*>(e)) addAll(x->m_items);
    else if (const auto* x = qobject_cast<const CStatementCASE*>(e)) { add(x->m_pSelector); add(x->m_pCaseList); add(x->m_pElseStatements); }
    else if (const auto* x = qobject_cast<const CCaseList*>(e)) addAll(x->m_items);
    else if (const auto* x = qobject_cast<const CCaseElement*>(e)) { add(x->m_pLabels); add(x->m_pStatements); }
    else if (const auto* x = qobject_cast<const CCaseElementList*>(e)) addAll(x->m_items);
    else if (const auto* x = qobject_cast<const CStatementFOR*>(e)) { add(x->m_pControlVar); add(x->m_pForList); add(x->m_pBody); }
    else if (const auto* x = qobject_cast<const CFORList*>(e)) { add(x->m_pStart); add(x->m_pEnd); add(x->m_pStep); }
    else if (const auto* x = qobject_cast<const CStatementWHILE*>(e)) { add(x->m_pCondition); add(x->m_pBody); }
    else if (const auto* x = qobject_cast<const CStatementREPEAT*>(e)) { add(x->m_pBody); add(x->m_pCondition); }
    else if (const auto* x = qobject_cast<const CExpressionBasic*>(e)) { add(x->m_pLeft); add(x->m_pRight); }
    else if (const auto* x = qobject_cast<const CExpressionVariable*>(e)) { add(x->m_pBase); add(x->m_pSubscripts); }
    else if (const auto* x = qobject_cast<const CArraySubscriptList*>(e)) addAll(x->m_subscripts);
    else if (const auto* x = qobject_cast<const CExpressionCALL*>(e)) { add(x->m_pInstance); add(x->m_pParams); }
    return c;
}

inline void printTree(const CSyntaxElement* e, int depth, QStringList& out)
{
    // The parent's line goes out before those of its children. An assignment at depth 0 starts at
    // the margin, its two sides get two blanks, and a subscript list below one of them gets four.
    out << QString(depth * 2, QLatin1Char(' ')) + nodeLine(e);
    for (const CSyntaxElement* child : childrenOf(e))
        printTree(child, depth + 1, out);
}

// The tree a parse left, one line per node, two blanks of indent per level.
inline QString treeText(const QVector<CSyntaxElement*>& stack)
{
    // Each element of the stack starts again at depth 0, so a stack left with two nodes shows two
    // lines without indent.
    QStringList out;
    for (const CSyntaxElement* e : stack)
        printTree(e, 0, out);
    return out.join(QLatin1Char('\n'));
}

// The first statement of the parsed list and what lies below it.
inline QString firstStatementTree(const QVector<CSyntaxElement*>& stack)
{
    // A finished parse is expected to leave exactly one node, the statement list. Any other stack,
    // or an empty list, gives the fixed text below, which makes a shape comparison fail with a
    // readable message.
    const auto* list = stack.size() == 1 ? qobject_cast<const CStatementList*>(stack.first()) : nullptr;
    if (!list || list->m_items.isEmpty())
        return QStringLiteral("(no statement list)");
    QStringList out;
    printTree(list->m_items.first(), 0, out);
    return out.join(QLatin1Char('\n'));
}

// Expected records are compared as a whole vector, so their order and number count; an empty
// vector demands a parse without even a warning.
struct Row {
    const char* text;  // UTF-8
    std::vector<Record> records;
};

struct Shape {
    const char* text;
    const char* tree;
};

// Texts parsed on a POU of the action project.
class ActionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        project = buildActionProject();
        ASSERT_TRUE(project->ok()) << project->errors().join(QLatin1Char('\n')).toStdString();
        use(QStringLiteral("Sem"));
    }
    void TearDown() override
    {
        // The access object was built on the parser, so it goes first. Both go before the project,
        // which holds the POU the parser was given.
        access.reset();
        parse.reset();
    }
    void use(const QString& name)
    {
        // Cleared first, so that a failed lookup leaves null here and not the POU of an earlier
        // call.
        pou = nullptr;
        CPOU* found = project->pouNamed(name);
        // For "S.T1" the father is found under "S", but its child map is searched with the whole
        // dotted name.
        if (!found && name.contains(QLatin1Char('.'))) {
            if (CPOU* father = project->pouNamed(name.section(QLatin1Char('.'), 0, 0)))
                father->GetChildPOUMap().Lookup(name, found);
        }
        // The cast gives null both for a name that was not found and for a POU of another class,
        // so one assertion covers the two cases. It ends this method only; the caller goes on.
        pou = dynamic_cast<semtest::CTestSTPOU*>(found);
        ASSERT_NE(pou, nullptr) << name.toStdString();
    }
    // Parses a text given in UTF-8; every parse starts with no records.
    bool parseText(const QString& text)
    {
        // The old pair is dropped in the same order as in TearDown, and before the POU's records
        // are cleared for the new parse.
        access.reset();
        parse.reset();
        pou->ClearAllError();
        parse.reset(new CIECParse(pou));
        access.reset(new CIECParseTestAccess(*parse));
        // yyparse takes a writable buffer, so the encoded text is kept in a local that lives until
        // the call returns.
        QByteArray bytes = vp::local8::encode(text);
        return parse->yyparse(bytes.data());
    }
    std::vector<Record> records() const { return semtest::recordsOf(pou); }
    // The records of a text, and that the result is false exactly when one
    // of them is an error.
    std::vector<Record> recordsOf(const char* text)
    {
        const bool ok = parseText(QString::fromUtf8(text));
        std::vector<Record> r = records();
        bool error = false;
        for (const Record& x : r)
            error = error || !x.warning;
        // Warnings alone must leave the result true: one warning gives error == false and so
        // expects ok, while a warning and an error together expect false.
        EXPECT_EQ(ok, !error) << text;
        return r;
    }
    // The tree of the first statement of a text that parses without error.
    QString shapeOf(const char* text)
    {
        EXPECT_TRUE(parseText(QString::fromUtf8(text))) << text;
        // Stricter than the result of the parse: a warning fails here too. The expectations do not
        // stop the method, so the tree is still returned and compared.
        EXPECT_EQ(records(), std::vector<Record>{}) << text;
        return firstStatementTree(pou->elements);
    }
    template <size_t N>
    void expectRecords(const Row (&rows)[N])
    {
        for (const Row& row : rows)
            EXPECT_EQ(recordsOf(row.text), row.records) << row.text;
    }
    template <size_t N>
    void expectShapes(const Shape (&shapes)[N])
    {
        for (const Shape& s : shapes)
            EXPECT_EQ(shapeOf(s.text), QString::fromUtf8(s.tree)) << s.text;
    }

    // Members are destroyed in reverse order, so the project, declared first, outlives the parser
    // and the access object even if TearDown has not released them.
    std::unique_ptr<vp::test::ProjectBuilder> project;
    // Points into the project and is not owned here.
    semtest::CTestSTPOU* pou = nullptr;
    std::unique_ptr<CIECParse> parse;
    std::unique_ptr<CIECParseTestAccess> access;
};


// "类型错误：" stands in front of every 2502 text.
inline QString typeError(const char* text)
{
    return QStringLiteral("类型错误：") + QString::fromUtf8(text);
}

}  // namespace acttest
