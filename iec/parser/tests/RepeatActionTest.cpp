// A parse keeps what it has recognised (names, literals, member paths, the
// constant checks, the names of cross references) for the rest of its text.
// So every later use of a text must be judged as its first use: the same
// records on its own line, the same tree and the same cross references.
#include "ActionTestSupport.h"

#include <projdata/CStation.h>

#include <QRegularExpression>

namespace {

using acttest::Record;

// One statement per entry; each is judged on its own, whatever stands
// before it (errors included).
const char* const kStatements[] = {
    "x := i + 1;",
    "r := d;",
    "d := r;",
    "w := -i;",
    "b := 2;",
    "i := 40000;",
    "si := -128;",
    "bt := -1;",
    "ro := 1;",
    "i := PRG1;",
    "f := 1;",
    "i := undefinedName;",
    "x := pt.x + pt.y;",
    "x := pt.nope;",
    "pt.flag := b;",
    "i := a[11];",
    "i := a[3] + a2[1, 2];",
    "e := Green;",
    "e := r;",
    "s1 := 'abc';",
    "x := SINT#300;",
    "fb1(IN := b, PT := t);",
    "q := fb1.OUT;",
    "i := f(3);",
    "i := ABS(x) + MAX(i, 5);",
    "CASE i OF 1: x := 2; 1: x := 3; END_CASE;",
    "x := i / 0;",
    "FOR i := 1 TO 10 DO a[i] := i; END_FOR;",
    "w := %IW2;",
    "b := %IX0.0 AND NOT bl;",
    "lr := LREAL#1.5 * r + 2.5;",
    "t := T#1s;",
};

class Repeats : public acttest::ActionTest {
protected:
    // name or enumeration type, how it is used, line
    using CrossUse = std::tuple<QString, int, int>;
    std::vector<CrossUse> crossUses()
    {
        std::vector<CrossUse> out;
        auto add = [&out](const CCrossRecord* r) {
            short row = 0;
            short column = 0;
            const_cast<CCrossRecord*>(r)->GetPosition()->GetSTRowNOAndColumnNO(row, column);
            out.emplace_back(r->GetVarName().isEmpty() ? r->GetEnumConstType() : r->GetVarName(),
                             int(r->GetReferType()), int(row));
        };
        for (const CCrossRecord* r : pou->GetLocalCrossRecords())
            add(r);
        if (QList<CCrossRecord*>* list =
                project->station()->GetCrossTable().ByPOU().value(pou->GetPOUName().toUpper()))
            for (const CCrossRecord* r : *list)
                add(r);
        return out;
    }
    void clearCrossUses()
    {
        pou->ReleaseCrossRecordList();
        project->station()->GetCrossTable().RemovePOURecords(pou->GetPOUName());
    }
};

TEST_F(Repeats, EveryUseIsJudgedAsItsFirstUse)
{
    // Each statement alone, on line 1.
    std::vector<std::vector<Record>> alone;
    for (const char* statement : kStatements)
        alone.push_back(recordsOf(statement));

    // All of them, twice, one per line: the second time every text was
    // recognised before.
    QStringList lines;
    for (int pass = 0; pass < 2; ++pass)
        for (const char* statement : kStatements)
            lines << QString::fromUtf8(statement);
    parseText(lines.join(QLatin1Char('\n')));
    std::vector<Record> expected;
    const int count = int(std::size(kStatements));
    for (int pass = 0; pass < 2; ++pass) {
        for (int k = 0; k < count; ++k) {
            for (Record r : alone[size_t(k)]) {
                r.line = pass * count + k + 1;
                expected.push_back(r);
            }
        }
    }
    EXPECT_EQ(records(), expected);
}

TEST_F(Repeats, TheSecondHalfOfATextBuildsWhatTheFirstBuilds)
{
    QStringList accepted;
    for (const char* statement : kStatements) {
        if (recordsOf(statement).empty())
            accepted << QString::fromUtf8(statement);
    }
    ASSERT_GT(accepted.size(), 15);
    const QString half = accepted.join(QLatin1Char('\n'));
    clearCrossUses();
    ASSERT_TRUE(parseText(half + QLatin1Char('\n') + half));
    ASSERT_EQ(pou->elements.size(), 1);
    const auto* list = qobject_cast<const CStatementList*>(pou->elements.first());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->m_items.size() % 2, 0);
    // Trees: alike but for their lines.
    static const QRegularExpression lineMark(QStringLiteral(" @\\d+"));
    const int n = list->m_items.size() / 2;
    for (int k = 0; k < n; ++k) {
        QStringList first;
        QStringList second;
        acttest::printTree(list->m_items.at(k), 0, first);
        acttest::printTree(list->m_items.at(n + k), 0, second);
        EXPECT_EQ(first.join('\n').remove(lineMark), second.join('\n').remove(lineMark)) << k;
    }
    // Cross references: each use of the first half again, on its line.
    const std::vector<CrossUse> uses = crossUses();
    std::vector<CrossUse> firstHalf;
    std::vector<CrossUse> secondHalf;
    const int lineCount = accepted.size();
    for (const CrossUse& u : uses) {
        if (std::get<2>(u) <= lineCount)
            firstHalf.push_back(u);
        else
            secondHalf.emplace_back(std::get<0>(u), std::get<1>(u), std::get<2>(u) - lineCount);
    }
    EXPECT_FALSE(firstHalf.empty());
    EXPECT_EQ(firstHalf, secondHalf);
}

// Texts that break off in the middle of an operand, a call, a subscript or a
// statement: the runs of chain reductions then end on states that take no
// goto, or drop their symbol, and recovery starts from there.
const char* const kBroken[] = {
    "x := (i + ;",
    "x := i +* 2;",
    "x := a[1 +];",
    "fb1(IN := );",
    "IF x THEN y := 1;",
    "END_IF;",
    ")",
    "x := ;",
    "x := f(i, ) + 1;",
    "CASE i OF 1: x := ; END_CASE;",
    "x := pt. ;",
    "WHILE i < DO i := i + 1; END_WHILE;",
    "x := i y := 2;",
    "x := NOT;",
    "FOR i := 1 TO DO END_FOR;",
};

TEST_F(Repeats, ChainRunsFromTheTablesActAsStepByStep)
{
    // Each text, and all of them in one, parsed with the runs of chain
    // reductions taken from the tables and step by step: the same result,
    // records and tree.
    QStringList all;
    std::vector<QString> texts;
    for (const char* t : kStatements)
        texts.push_back(QString::fromUtf8(t));
    for (const char* t : kBroken)
        texts.push_back(QString::fromUtf8(t));
    for (const QString& t : texts)
        all << t;
    texts.push_back(all.join(QLatin1Char('\n')));
    for (const QString& text : texts) {
        std::vector<Record> recorded[2];
        QString trees[2];
        std::vector<CrossUse> uses[2];
        bool results[2] = {false, false};
        for (int stepByStep = 0; stepByStep < 2; ++stepByStep) {
            access.reset();
            parse.reset();
            pou->ClearAllError();
            clearCrossUses();
            parse.reset(new CIECParse(pou));
            access.reset(new CIECParseTestAccess(*parse));
            access->chainsStepByStep() = stepByStep == 1;
            QByteArray bytes = vp::local8::encode(text);
            results[stepByStep] = parse->yyparse(bytes.data());
            recorded[stepByStep] = records();
            trees[stepByStep] = acttest::treeText(pou->elements);
            uses[stepByStep] = crossUses();
        }
        EXPECT_EQ(results[0], results[1]) << text.toStdString();
        EXPECT_EQ(recorded[0], recorded[1]) << text.toStdString();
        EXPECT_EQ(trees[0], trees[1]) << text.toStdString();
        EXPECT_EQ(uses[0], uses[1]) << text.toStdString();
    }
}

}  // namespace
