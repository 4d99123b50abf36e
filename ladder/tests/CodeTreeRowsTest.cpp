// Code trees of a function's rungs (its result written by a coil and
// returned, also by a return element), of negated coils, and the statement
// chain an LD action of an SFC program hands to its chart, printed as the
// code generator's dump text.

#include "LDTestSupport.h"

#include <projdata/CStation.h>
#include <projdata/Messages.h>
#include <xcg/XcgApi.h>

#include <gtest/gtest.h>

namespace {

// A fresh project and symbol generation for each case; the arena is freed
// when it ends.
struct Compiled {
    std::unique_ptr<vp::test::ProjectBuilder> project = ldtest::buildProject();
    Compiled()
    {
        vp::xcg::Arena::reset();
        vp::NewXcgSymbolGeneration();
    }
    ~Compiled()
    {
        for (CPOU* p : project->station()->POUs().InOrder())
            p->ClearXcgSymbolMaps();
        vp::xcg::Arena::reset();
    }
    static QString records(CLDPOU* pou)
    {
        QStringList out;
        for (const CError* e : pou->GetErrorList())
            out << e->GetErrorContent();
        return out.join('\n');
    }
    // The statements between PouBegin and PouEnd of a clean compile.
    static QString body(CLDPOU* pou)
    {
        EXPECT_TRUE(pou->CheckPOUErrors()) << records(pou).toStdString();
        EXPECT_TRUE(pou->CompilePOU()) << records(pou).toStdString() << XcgLastError().toStdString();
        QStringList lines = vp::xcg::LastEntrance().dump.split('\n');
        if (lines.size() < 2)
            return QStringLiteral("<no frame>");
        lines.removeFirst();
        lines.removeLast();
        return lines.join('\n');
    }
};

}  // namespace

TEST(CodeTreeRows, FunctionsReturnTheirValueAndNegatedCoilsNegateThePower)
{
    // In a function every local symbol prints as @pName: the result is the
    // local (LocalAddr), the input X1 the parameter read through its address.
    // The function's frame declares its result and clears it first.
    const QString frame = QStringLiteral("LocalDecl/0 @pName\nAssign/8(LocalAddr/7 @pName Const/8 0)\n");
    const QString returnsValue = QStringLiteral("Return/8(SymbolValue/8 @pName)");
    const QString x1 = QStringLiteral("MemRead/8(ParamAddr/7 @pName)");
    struct Row {
        const char* pou;
        QStringList body;
        QString dump;
    };
    const QList<Row> rows = {
        // The coil on the function's name writes the result; the end returns it.
        {"Fn", {"X1 => Fn"}, frame + "Assign/8(LocalAddr/7 @pName " + x1 + ")\n" + returnsValue},
        // A return element in a function returns the value, not a bare Return.
        {"Fn", {"X1 => RET"}, frame + "If/0(" + x1 + ")\n  " + returnsValue + "\n" + returnsValue},
        {"Fn", {"X1 => /RET", "X1 => Fn"},
         frame + "If/0(LogicNot/8(" + x1 + "))\n  " + returnsValue + "\nAssign/8(LocalAddr/7 @pName " + x1 + ")\n" +
             returnsValue},
        // Negated coils act on the negated power.
        {"Main", {"A => /Y"}, "Assign/8(GlobalAddr/7 @MAIN.Y LogicNot/8(SymbolValue/8 @MAIN.A))"},
        {"Main", {"/A => /Y"}, "Assign/8(GlobalAddr/7 @MAIN.Y LogicNot/8(LogicNot/8(SymbolValue/8 @MAIN.A)))"},
        {"Main", {"A => /S:Y"}, "If/0(LogicNot/8(SymbolValue/8 @MAIN.A))\n  Assign/8(GlobalAddr/7 @MAIN.Y Const/8 1)"},
        {"Main", {"A B => /R:Y"},
         "If/0(LogicNot/8(LogicAnd/8(SymbolValue/8 @MAIN.A SymbolValue/8 @MAIN.B)))\n"
         "  Assign/8(GlobalAddr/7 @MAIN.Y Const/8 0)"},
        {"Main", {"A => Y, /Z"},
         "Assign/8(GlobalAddr/7 @MAIN.Y SymbolValue/8 @MAIN.A)\n"
         "Assign/8(GlobalAddr/7 @MAIN.Z LogicNot/8(SymbolValue/8 @MAIN.A))"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.body.join(QStringLiteral(" / ")).toStdString());
        Compiled c;
        CLDPOU* pou = ldtest::ldPou(*c.project, QLatin1String(row.pou));
        ASSERT_NE(pou, nullptr);
        QString error;
        ASSERT_TRUE(ldtest::buildBody(pou, row.body, &error)) << error.toStdString();
        EXPECT_EQ(Compiled::body(pou).toStdString(), row.dump.toStdString());
    }
}

TEST(CodeTreeRows, AnLdActionHandsItsStatementChainToTheChart)
{
    struct Row {
        QStringList body;  // empty: the action's new, empty body
        QString dump;      // empty: no chain
        QString records;
    };
    const QList<Row> rows = {
        // Its father's variables and the global ones; a jump to its label's
        // Empty; a return; nothing after the last statement (the end marker
        // is cut off).
        {{"S1 S2 => Q", "S1 => JMP:E", "S2 => gA", "E: /S1 => RET"},
         "Assign/8(GlobalAddr/7 @SEQ.Q LogicAnd/8(SymbolValue/8 @SEQ.S1 SymbolValue/8 @SEQ.S2))\n"
         "If/0(SymbolValue/8 @SEQ.S1)\n  Jump/0 L1\n"
         "Assign/8(GlobalAddr/7 @GA SymbolValue/8 @SEQ.S2)\n"
         "Empty/0 L1\n"
         "If/0(LogicNot/8(SymbolValue/8 @SEQ.S1))\n  Return/0",
         QString()},
        {{"(S1 | S2) => S:Q"},
         "If/0(LogicOr/8(SymbolValue/8 @SEQ.S1 SymbolValue/8 @SEQ.S2))\n  Assign/8(GlobalAddr/7 @SEQ.Q Const/8 1)",
         QString()},
        // Nothing generated: no chain.
        {{}, QString(), QString()},
        // A failed check: no chain.
        {{"N => Q"}, QString(), QStringLiteral("0001节 ") + CError::GetErrorTypeStringByIndex(2502) +
                                    QStringLiteral("只有'BIT'和'BOOL'类型数据可以作为输入")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.body.join(QStringLiteral(" / ")).toStdString());
        Compiled c;
        c.project->pou(QStringLiteral("PROGRAM Seq VAR S1 : BOOL; S2 : BOOL; Q : BOOL; N : INT; END_VAR"), QString(),
                       vp::PouLang::SFC)
            .child(QStringLiteral("Seq"), QStringLiteral("Act"), vp::PouType::Action, vp::PouLang::LD, QString());
        ASSERT_TRUE(c.project->ok()) << c.project->errors().join('\n').toStdString();
        vp::NewXcgSymbolGeneration();
        CPOU* chart = c.project->pouNamed(QStringLiteral("Seq"));
        ASSERT_NE(chart, nullptr);
        auto* action = qobject_cast<CLDPOU*>(chart->GetChildPOUMap().Lookup(QStringLiteral("SEQ.ACT")));
        ASSERT_NE(action, nullptr);
        QString error;
        if (!row.body.isEmpty())
            ASSERT_TRUE(ldtest::buildBody(action, row.body, &error)) << error.toStdString();

        const bool clean = row.records.isEmpty();
        EXPECT_EQ(action->CheckPOUErrors(), clean);
        EXPECT_EQ(Compiled::records(action).toStdString(), row.records.toStdString());
        const int sequence = vp::xcg::LastEntrance().sequence;
        tagXcgTreeNode* chain = action->GeneratePOUXCGTree();
        // The chart embeds the chain in its own tree: no code generator call.
        EXPECT_EQ(vp::xcg::LastEntrance().sequence, sequence);
        if (row.dump.isEmpty()) {
            EXPECT_EQ(chain, nullptr);
        } else {
            ASSERT_NE(chain, nullptr);
            EXPECT_EQ(chain->prev, nullptr);
            EXPECT_EQ(vp::xcg::DumpTree(chain).toStdString(), row.dump.toStdString());
        }
        EXPECT_EQ(action->IsPOUCompiled(), clean);
        if (clean) {
            // Compiled and unchanged for the target: nothing is built again.
            action->SetX86ObjChanged(false);
            action->SetPPCObjChanged(false);
            EXPECT_EQ(action->GeneratePOUXCGTree(), nullptr);
        }
    }
}
