// Cross references of parsed texts: the names the uses are recorded under
// (another program's variable, an SFC program's own variables in its
// actions and transitions), and what is left out (string constants passed
// to a call, an SFC program's temporaries read as operands).
#include "ActionTestSupport.h"

#include <projdata/CStation.h>

namespace {

// A text parsed in a POU and the uses it records ("name kind").
struct UsesRow {
    const char* pou;
    const char* text;
    QStringList uses;
};

class CrossRefActions : public acttest::ActionTest {
protected:
    void SetUp() override
    {
        acttest::ActionTest::SetUp();
        project->group(QStringLiteral("GV_STRING_CONST"), QStringLiteral("VAR_GLOBAL msg : STRING(10); END_VAR"))
            .pou(QStringLiteral("FUNCTION FunStr : INT VAR_INPUT s : STRING(10); END_VAR"), QString(), vp::PouLang::ST)
            .pou(QStringLiteral("FUNCTION FunIO : INT VAR_INPUT a : INT; END_VAR VAR_IN_OUT c : INT; END_VAR"),
                 QString(), vp::PouLang::ST)
            .pou(QStringLiteral("PROGRAM Seq2 VAR tmp : INT; own : INT; END_VAR"), QString(), vp::PouLang::SFC)
            .child(QStringLiteral("Seq2"), QStringLiteral("A1"), vp::PouType::Action, vp::PouLang::ST, QString());
        ASSERT_TRUE(project->ok()) << project->errors().join(QLatin1Char('\n')).toStdString();
        // The program's temporary, as the SFC chart keeps it.
        CPOU* seq = project->pouNamed(QStringLiteral("Seq2"));
        ASSERT_NE(seq, nullptr);
        seq->GetPOUTempVarMap().insert(QStringLiteral("TMP"), new CBaseDB(QStringLiteral("tmp"), QStringLiteral("INT"),
                                                                           vp::TypeId::Int));
    }
    // "name kind" of every record of the parse, the POU's own first.
    QStringList usesOf(const QString& pouName, const char* text)
    {
        use(pouName);
        pou->ReleaseCrossRecordList();
        project->station()->GetCrossTable().RemovePOURecords(pou->GetPOUName());
        EXPECT_TRUE(parseText(QString::fromUtf8(text))) << text;
        EXPECT_EQ(records(), std::vector<acttest::Record>{}) << text;
        QStringList out;
        auto add = [&out](const CCrossRecord* r) {
            out << QStringLiteral("%1 %2").arg(r->GetVarName()).arg(int(r->GetReferType()));
        };
        for (const CCrossRecord* r : pou->GetLocalCrossRecords())
            add(r);
        if (QList<CCrossRecord*>* list = project->station()->GetCrossTable().ByPOU().value(pou->GetPOUName().toUpper()))
            for (const CCrossRecord* r : *list)
                add(r);
        return out;
    }
    template <std::size_t N>
    void expectUses(const UsesRow (&rows)[N])
    {
        for (const UsesRow& row : rows)
            EXPECT_EQ(usesOf(QString::fromLatin1(row.pou), row.text), row.uses) << row.pou << ": " << row.text;
    }
};

TEST_F(CrossRefActions, NamesAndUsesLeftOut)
{
    const UsesRow rows[] = {
        // Another program's variable goes under that program, also where a
        // variable of its name is declared.
        {"Sem", "x := PRG1.x;", {"Sem.X 1", "PRG1.X 0"}},
        // In an action of an SFC program: the program's own variables under
        // the program, others as they are.
        {"Seq2.A1", "own := PRG1.x;", {"SEQ2.OWN 1", "PRG1.X 0"}},
        {"Seq2.A1", "g := own;", {"G 1", "SEQ2.OWN 0"}},
        // A string constant passed to a call is not recorded, used elsewhere it is.
        {"Sem", "i := FunStr(msg);", {"Sem.I 1"}},
        {"Sem", "s1 := msg;", {"Sem.S1 1", "MSG 0"}},
        // The program's temporary (local to the chart): not as an operand, as
        // an argument of any call it is.
        {"Seq2.A1", "own := tmp + 1;", {"SEQ2.OWN 1"}},
        {"Seq2.A1", "own := f(tmp);", {"TMP 0", "SEQ2.OWN 1"}},
        {"Seq2.A1", "own := FunStr(INT_TO_STRING(tmp)) + ABS(tmp);", {"TMP 0", "TMP 0", "SEQ2.OWN 1"}},
    };
    expectUses(rows);
}

TEST_F(CrossRefActions, EveryKindOfUseRecordedAlikeWhenRepeated)
{
    // Each text says the same twice: the second statement finds what the
    // parse kept of the first (names, POUs, pins, types) and must record
    // its uses alike, on its own line.
    const UsesRow rows[] = {
        // read, write
        {"Sem", "x := i + j;\nx := i + j;", {"Sem.I 0", "Sem.J 0", "Sem.X 1", "Sem.I 0", "Sem.J 0", "Sem.X 1"}},
        // a function's input read, its in-out read and written
        {"Sem", "i := FunIO(j, x);\ni := FunIO(j, x);", {"SEM.J 0", "SEM.X 2", "Sem.I 1", "SEM.J 0", "SEM.X 2",
                                                            "Sem.I 1"}},
        // a function-block call, its instance's members read and written
        {"Sem", "fb1(IN := b, PT := t);\nq := fb1.OUT;\nfb1.IN := bl;\nfb1(IN := b, PT := t);\nq := fb1.OUT;",
         {"Sem.B 0", "Sem.T 0", "Sem.FB1 3", "Sem.Q 1", "Sem.FB1 0", "Sem.FB1 1", "Sem.BL 0", "Sem.B 0", "Sem.T 0",
          "Sem.FB1 3", "Sem.Q 1", "Sem.FB1 0"}},
        // another program's variable, a direct address, an enumeration value
        {"Sem", "x := PRG1.x;\nw := %IW2;\ne := Green;\nx := PRG1.x;\nw := %IW2;\ne := Green;",
         {"Sem.X 1", "PRG1.X 0", "Sem.W 1", "%IW2 0", "Sem.E 1", " 4", "Sem.X 1", "PRG1.X 0", "Sem.W 1", "%IW2 0",
          "Sem.E 1", " 4"}},
    };
    expectUses(rows);
}

}  // namespace
