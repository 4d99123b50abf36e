// Cross references of operands, operator operands and call arguments over
// nodes as the reductions build them; and the duplicate test of CASE labels.
#include "SemanticTestSupport.h"

#include <projdata/CStation.h>

namespace {

// One record as a test compares it.
struct Cross {
    // 0 is a read, 1 a write, 2 a read and write through an in-out, and 4 the use of an
    // enumeration constant.
    int kind;
    QString name;
    QString type;
    // Filled for an enumeration constant, whose name and type are empty in turn.
    QString enumType;
    int row;
    // Tells which list the record came from, the cross table of the station or the POU's local
    // records. It does not tell whether the variable itself is global.
    bool global;
    bool operator==(const Cross& o) const
    {
        return kind == o.kind && name == o.name && type == o.type && enumType == o.enumType && row == o.row &&
               global == o.global;
    }
};

// GoogleTest finds this printer by argument-dependent lookup, so it has to stay in the namespace
// of Cross. A failed comparison then shows the fields in place of raw bytes.
void PrintTo(const Cross& c, std::ostream* os)
{
    *os << "{" << c.kind << ", \"" << c.name.toStdString() << "\", \"" << c.type.toStdString() << "\", \""
        << c.enumType.toStdString() << "\", row " << c.row << (c.global ? ", global" : ", local") << "}";
}

// Copies what the tests compare out of the record. The column is fetched because the call returns
// both, then dropped, so no test here depends on it.
Cross crossOf(CCrossRecord* r, bool global)
{
    short row = 0;
    short column = 0;
    r->GetPosition()->GetSTRowNOAndColumnNO(row, column);
    return {r->GetReferType(), r->GetVarName(), r->GetVarType(), r->GetEnumConstType(), row, global};
}

class CrossRefs : public semtest::AnalyserTest {
protected:
    // An analyser over another POU of the project.
    void useTheAnalyserOf(const QString& name)
    {
        // Torn down in the reverse order of construction: the access object is built on the parser
        // and the parser on the POU, so neither may outlive what it was built on.
        access.reset();
        parse.reset();
        pou = semtest::stPou(*project, name);
        ASSERT_NE(pou, nullptr);
        parse.reset(new CIECParse(pou));
        access.reset(new CIECParseTestAccess(*parse));
    }
    // A variable node of an identifier as the reductions fill it, with its item.
    CExpressionVariable* variableNode(const QString& name, tagSemanticItem& item, int line = 1)
    {
        semtest::Token t(vp::lex::Identifier, name, line);
        auto* record = new CElementTextInfo;  // the analyser keeps its records; this one the test does
        records.emplace_back(record);
        // Clears whatever an earlier call left, so one item can serve for several nodes in a row
        // when only the nodes matter.
        item = tagSemanticItem();
        item.line = line;
        EXPECT_TRUE(access->identifierType(t.token, item, record, false)) << name.toStdString();
        // The line is set again after the type lookup, so the row of a later record is the
        // requested one whatever the lookup did to the item.
        item.line = line;
        item.operandKind = OperandKind::Variable;
        // The caller takes over the node, either in a unique_ptr or by hanging it into an
        // expression or an argument list.
        auto* node = new CExpressionVariable;
        access->setExpressionVariable(node, record, item, t.token);
        return node;
    }
    // Local records come first, then those of the cross table, whatever the order in which they
    // were made. The table is keyed by the POU name in upper case, and a POU without an entry
    // gives a null list, which adds nothing.
    std::vector<Cross> recorded()
    {
        std::vector<Cross> out;
        for (CCrossRecord* r : pou->GetLocalCrossRecords())
            out.push_back(crossOf(r, false));
        if (QList<CCrossRecord*>* list = project->station()->GetCrossTable().ByPOU().value(pou->GetPOUName().toUpper()))
            for (CCrossRecord* r : *list)
                out.push_back(crossOf(r, true));
        return out;
    }
    std::vector<std::unique_ptr<CElementTextInfo>> records;
};

// A program's records go to the cross table, with the POU name as declared and the variable in
// upper case, as in Main.I. The target is recorded before the operands, and the constant 1 leaves
// no record.
TEST_F(CrossRefs, AssignmentInAProgram)
{
    // i := d + 1;  in PROGRAM Main
    tagSemanticItem target;
    tagSemanticItem left;
    std::unique_ptr<CExpression> x(variableNode(QStringLiteral("i"), target, 2));
    CExpressionBasic sum;
    sum.m_kind = ExprKind::Add;
    sum.m_pLeft = variableNode(QStringLiteral("d"), left, 2);
    sum.m_pRight = new CExpressionConst;
    tagSemanticItem one = semtest::literalItem(BT_BYTE, QStringLiteral("1"));
    one.line = 2;
    access->addToCrossTable(x.get(), target, vp::ReferWrite);
    access->addOperatorOperands(&sum, left, one);
    EXPECT_EQ(recorded(), (std::vector<Cross>{{1, "Main.I", "INT", "", 2, true}, {0, "Main.D", "DINT", "", 2, true}}));
}

TEST_F(CrossRefs, OperatorOperandsByClass)
{
    tagSemanticItem b;
    tagSemanticItem c;
    CExpressionBasic both;
    both.m_pLeft = variableNode(QStringLiteral("bl"), b);
    both.m_pRight = variableNode(QStringLiteral("b"), c);
    // The node is an ordinary variable; only the flag in its item keeps it from being recorded, so
    // the result lists BL but not B.
    c.isConst = true;  // a constant's operand records nothing
    access->addOperatorOperands(&both, b, c);

    CExpressionBasic withEnum;
    auto* red = new CExpressionEnumConst;
    withEnum.m_pLeft = red;
    auto* address = new CExpressionDirectAddress;
    withEnum.m_pRight = address;
    tagSemanticItem enumItem;
    enumItem.typeName = QStringLiteral("Color");
    // The two operands get different lines to show that each record takes its row from its own
    // item.
    enumItem.line = 3;
    tagSemanticItem addressItem;
    addressItem.text = QStringLiteral("%IX0.1");
    addressItem.line = 4;
    access->addOperatorOperands(&withEnum, enumItem, addressItem);
    EXPECT_EQ(recorded(), (std::vector<Cross>{{0, "Main.BL", "BOOL", "", 1, true},
                                              {4, "", "", "COLOR", 3, true},
                                              {0, "%IX0.1", "", "", 4, true}}));
}

// In a function the records stay local to the POU and the names carry no POU prefix: ARR and V,
// where a program would have Main.ARR.
TEST_F(CrossRefs, ArrayElementInAFunction)
{
    // arr[idx] := v;  in FUNCTION FunArr: a use of the array
    useTheAnalyserOf(QStringLiteral("FunArr"));
    tagSemanticItem arrayItem;
    tagSemanticItem value;
    CExpressionVariable element;
    element.m_access = 1;
    element.m_scope = 0;
    element.m_pBase = variableNode(QStringLiteral("arr"), arrayItem, 5);
    std::unique_ptr<CExpression> v(variableNode(QStringLiteral("v"), value, 5));
    tagSemanticItem target = arrayItem;
    // The item's text names the element, yet the record must name the array. The name therefore
    // comes from the base node and not from this text.
    target.text = QStringLiteral("arr[idx]");
    access->addToCrossTable(&element, target, vp::ReferWrite);
    access->addToCrossTable(v.get(), value, vp::ReferRead);
    EXPECT_EQ(recorded(), (std::vector<Cross>{{1, "ARR", "ARRAY", "", 5, false}, {0, "V", "INT", "", 5, false}}));
}

TEST_F(CrossRefs, CallArguments)
{
    // Fun3(i, r, i, 5) in Main: inputs read, the in-out read and written,
    // nothing for the literal; a program's names in upper case.
    tagSemanticItem item;
    CParameterList list;
    list.m_pItems->append(variableNode(QStringLiteral("i"), item));
    list.m_pItems->append(variableNode(QStringLiteral("r"), item));
    list.m_pItems->append(variableNode(QStringLiteral("i"), item));
    list.m_pItems->append(new CExpressionConst);
    access->addArguments(QStringLiteral("Fun3"), &list, 6);
    EXPECT_EQ(recorded(), (std::vector<Cross>{{0, "MAIN.I", "INT", "", 6, true},
                                              {0, "MAIN.R", "REAL", "", 6, true},
                                              {2, "MAIN.I", "INT", "", 6, true}}));
}

TEST_F(CrossRefs, ArgumentsByTheirPinsAndAddresses)
{
    // Added to the finished project for this test alone, to have a function with an output pin.
    project->pou(QStringLiteral("FUNCTION FunOut : INT VAR_INPUT a : INT; b : INT; END_VAR VAR_IN_OUT c : INT; END_VAR "
                                "VAR_OUTPUT d : INT; END_VAR"),
                 QString(), vp::PouLang::ST);
    ASSERT_TRUE(project->ok());
    // Inputs read, the in-out read and written, the output a record of the
    // new record's kind; a direct address read wherever it stands, under
    // the POU's name in upper case.
    tagSemanticItem item;
    CParameterList list;
    for (int k = 0; k < 3; ++k)
        list.m_pItems->append(variableNode(QStringLiteral("i"), item));
    auto* address = new CExpressionDirectAddress;
    semtest::Token text(vp::lex::DirectAddress, QStringLiteral("%MW2"));
    address->SetToken(&text.token);
    list.m_pItems->append(address);
    list.m_pItems->append(variableNode(QStringLiteral("i"), item));
    CParameterList standard;
    // ABS is a standard function and not a POU of the project. Its argument is still recorded, as
    // a read in row 5.
    standard.m_pItems->append(variableNode(QStringLiteral("i"), item));
    access->addArguments(QStringLiteral("FunOut"), &list, 4);
    access->addArguments(QStringLiteral("ABS"), &standard, 5);
    EXPECT_EQ(recorded(), (std::vector<Cross>{{0, "MAIN.I", "INT", "", 4, true},
                                              {0, "MAIN.I", "INT", "", 4, true},
                                              {2, "MAIN.I", "INT", "", 4, true},
                                              {0, "%MW2", "", "", 4, true},
                                              {int(CCrossRecord().GetReferType()), "MAIN.I", "INT", "", 4, true},
                                              {0, "MAIN.I", "INT", "", 5, true}}));
    QList<CCrossRecord*>* global = project->station()->GetCrossTable().ByPOU().value(QStringLiteral("MAIN"));
    ASSERT_NE(global, nullptr);
    // Fatal on purpose, since the lines below index the list.
    ASSERT_EQ(global->size(), 6);
    // Two records of one call differ in their position. The address has the POU name in upper
    // case, while the variable keeps the declared spelling there even though its record name is
    // MAIN.I.
    EXPECT_EQ(global->at(3)->GetPosition()->GetPOUName(), QStringLiteral("MAIN"));
    EXPECT_EQ(global->at(0)->GetPosition()->GetPOUName(), QStringLiteral("Main"));
}

TEST_F(CrossRefs, StringConstantsOnlyOutsideCallArguments)
{
    // A text of the string-constant group is no variable the user wrote when
    // it is passed to a call, but it is one anywhere else.
    project->group(QStringLiteral("GV_STRING_CONST"), QStringLiteral("VAR_GLOBAL sc1 : STRING(10); END_VAR"));
    ASSERT_TRUE(project->ok());
    tagSemanticItem item;
    CParameterList list;
    list.m_pItems->append(variableNode(QStringLiteral("sc1"), item, 3));
    // A global in the same call as sc1 that must be recorded: being global is thus not what leaves
    // sc1 out, only its group. Both appear without a POU prefix.
    list.m_pItems->append(variableNode(QStringLiteral("g"), item, 3));
    access->addArguments(QStringLiteral("FunS"), &list, 3);
    std::unique_ptr<CExpression> s(variableNode(QStringLiteral("sc1"), item, 4));
    access->addToCrossTable(s.get(), item, vp::ReferRead);
    const std::vector<Cross> got = recorded();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].name, QStringLiteral("G"));
    EXPECT_EQ(got[0].row, 3);
    EXPECT_EQ(got[1].name, QStringLiteral("SC1"));
    EXPECT_EQ(got[1].row, 4);
}

// Tries both ways of recording, a single operand and a call's arguments. Since recorded() reads
// both lists, the empty result covers local and global records.
TEST_F(CrossRefs, NothingInAnSFCPou)
{
    useTheAnalyserOf(QStringLiteral("SEQ"));
    tagSemanticItem item;
    std::unique_ptr<CExpression> n(variableNode(QStringLiteral("n"), item));
    access->addToCrossTable(n.get(), item, vp::ReferWrite);
    CParameterList list;
    list.m_pItems->append(variableNode(QStringLiteral("n"), item));
    access->addArguments(QStringLiteral("FunD"), &list, 1);
    EXPECT_EQ(recorded(), std::vector<Cross>{});
}

TEST_F(CrossRefs, CaseLabelsRepeat)
{
    // One label of a CASE and the answer expected for it, given the labels before it in the same
    // list. Order matters: in 3, 1..5 it is the range that repeats, in 1..5, 3 the single value.
    struct Label {
        qint32 lower;
        qint32 upper;  // a single value when lower == upper and !range
        bool range;
        bool repeats;
    };
    struct Case {
        const char* what;
        std::vector<Label> labels;
    };
    const Case cases[] = {
        {"1, 2, 1", {{1, 1, false, false}, {2, 2, false, false}, {1, 1, false, true}}},
        {"1..5, 3", {{1, 5, true, false}, {3, 3, false, true}}},
        {"3, 1..5", {{3, 3, false, false}, {1, 5, true, true}}},
        {"1..5, 5..9", {{1, 5, true, false}, {5, 9, true, true}}},
        {"1..5, 6..9", {{1, 5, true, false}, {6, 9, true, false}}},
        {"-5..5, 0", {{-5, 5, true, false}, {0, 0, false, true}}},
        {"-3, -5..-1", {{-3, -3, false, false}, {-5, -1, true, true}}},
        {"-3, 1..5", {{-3, -3, false, false}, {1, 5, true, false}}},
    };
    for (const Case& c : cases) {
        // Each list of labels gets a set of its own, as the analyser compares with the last set in
        // its list. Values of one row would otherwise count as repeats in the next.
        access->caseValueSets().append(new tagCaseValueSet);
        for (const Label& l : c.labels) {
            // -3 becomes 2 to the 64th minus 3 as an unsigned number. The rows with negative
            // bounds check that such a value is still found inside -5..-1 and not inside 1..5.
            const quint64 value = quint64(qint64(l.lower));  // negative values sign-extended
            EXPECT_EQ(access->sameCaseValue(tagSubRange{l.lower, l.upper}, value, l.range), l.repeats) << c.what;
        }
        // Taking the set out also closes the CASE. The end of the test relies on this, since it
        // needs an empty list.
        delete access->caseValueSets().takeLast();
    }
    // Nested CASE statements keep their labels apart.
    access->caseValueSets().append(new tagCaseValueSet);
    EXPECT_FALSE(access->sameCaseValue({}, 7, false));
    // The inner set starts empty, so 7 is new again. Once it is removed, the outer set still knows
    // its own 7 and reports a repeat. The empty subrange passed along plays no part, because range
    // is false.
    access->caseValueSets().append(new tagCaseValueSet);
    EXPECT_FALSE(access->sameCaseValue({}, 7, false));
    delete access->caseValueSets().takeLast();
    EXPECT_TRUE(access->sameCaseValue({}, 7, false));
    delete access->caseValueSets().takeLast();
    // Without an open CASE nothing repeats and nothing is kept.
    EXPECT_FALSE(access->sameCaseValue({}, 7, false));
    // The same value a second time: had the call before kept it, this one would report a repeat.
    EXPECT_FALSE(access->sameCaseValue({}, 7, false));
}

}  // namespace
