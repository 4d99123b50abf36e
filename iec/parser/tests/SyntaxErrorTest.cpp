// ST texts through yyparse: accepted texts, every syntax error with its
// index, text and line, recovery that goes on after an error, the end of
// the body, rejected characters, the full-width space, negative CASE labels
// and the statement-or-label decision after a case's statements.
#include "ParserTestSupport.h"

#include "StAutomaton.h"

namespace {

using partest::Record;

class Syntax : public partest::ParserTest {};

struct Row {
    const char* text;  // UTF-8
    std::vector<Record> records;
};

const QString kNeedStatement = QStringLiteral("ST POU至少需要一条语句");

TEST_F(Syntax, AcceptedTexts)
{
    for (const char* text : partest::acceptedTexts()) {
        EXPECT_TRUE(parseText(QString::fromUtf8(text))) << text;
        EXPECT_EQ(records(), std::vector<Record>{}) << text;
        EXPECT_TRUE(access->caseValueSets().isEmpty()) << text;
        EXPECT_EQ(access->loopDepth(), 0) << text;
    }
}

TEST_F(Syntax, ErrorsWithTheirIndexTextAndLine)
{
    const Row rows[] = {
        {"", {{2612, kNeedStatement, 1}}},
        {"(* c *)", {{2612, kNeedStatement, 1}}},
        // Nothing after the body's end is read.
        {"i := 1; )", {{2614, "在')'前需要 ';'", 1}}},
        {"i := 1; ) i := ;", {{2614, "在')'前需要 ';'", 1}}},
        {"i := 1", {{2614, "在''前需要 ';'", 1}}},
        {"RETURN", {{2614, "在''前需要 ';'", 1}}},
        // Recovery skips to the statement's end and goes on.
        {"i := ; i := 2;", {{2613, "在';'前需要 '表达式'", 1}}},
        {"i := ;\ni := (2;\ni := 3 3;",
         {{2613, "在';'前需要 '表达式'", 1}, {2623, "在 ';' 前需要 ')' 或者 'OR'", 2}, {2614, "在'3'前需要 ';'", 3}}},
        {"IF bl THEN END_IF", {{2624, "在 'END_IF' 前需要 'ELSE' 或者 'ELSIF' 或者 '语句'", 1}}},
        {"fb1(IN = 1);", {{2615, "在 '=' 前需要 ':'", 1}}},
        // The first argument of a call in an expression is a value: 'a' is
        // looked up as one.
        {"fb1(IN := TRUE); i := FunD(a := 1);",
         {{2501, "标识符 'a' 未定义", 1}, {2627, "在 ':=' 前需要 ')' 或者 ','", 1}}},
        {"CASE i OF 1, -1: i := 1; END_CASE", {{2638, "在 '-' 前需要 '整型'", 1}}},
        {"CASE i OF - i: ; END_CASE", {{2626, "在 'i' 前需要 '常量'  'ELSE' 或者 'END_CASE'", 1}}},
        {"CASE i OF 1..-i: ; END_CASE", {{2637, "在 'i' 前需要 '常量'", 1}}},
        {"i := NOT NOT bl;", {{2613, "在'NOT'前需要 '表达式'", 1}}},
        {"i := - -i;", {{2613, "在'-'前需要 '表达式'", 1}}},
        {"i := NOT -i;", {{2613, "在'-'前需要 '表达式'", 1}}},
        {"IF bl THEN i := 1;\nUNTIL bl END_REPEAT; END_IF",
         {{2629, "在 'UNTIL' 前需要 '语句' 或者 'END_IF' 或者 'ELSIF' 或者 'ELSE'", 2}}},
        {"IF bl THEN i := 1; END_WHILE END_IF",
         {{2629, "在 'END_WHILE' 前需要 '语句' 或者 'END_IF' 或者 'ELSIF' 或者 'ELSE'", 1}}},
        {"REPEAT 5; UNTIL bl END_REPEAT", {{2613, "在'5'前需要 '表达式'", 1}}},
        {"REPEAT i := 1; 5; UNTIL bl END_REPEAT", {{2620, "在 '5' 前需要 '语句' 或者 'UNTIL'", 1}}},
        {"WHILE bl DO END_WHILE", {{2612, "ST POU至少需要一条语句 'END_WHILE'", 1}}},
        {"IF bl THEN ; ELSIF bl THEN END_IF", {{2612, kNeedStatement, 1}}},
        {"CASE i OF 1: END_CASE", {{2612, "ST POU至少需要一条语句 'END_CASE'", 1}}},
        {"FOR i = 1 TO 2 DO ; END_FOR", {{2615, "在'='前需要 ':='", 1}}},
        {"FOR i := 1 DO ; END_FOR", {{2632, "在 'DO' 前需要 'OR' 或者 'TO'", 1}}},
        {"WHILE bl ; END_WHILE", {{2619, "在 ';' 前需要 'OR' 或者 'DO'", 1}}},
        {"CASE i 1: ; END_CASE", {{2618, "在 '1' 前需要 'OR' 或者 'OF'", 1}}},
        {"a10[1 := 2;", {{2628, "在 ':=' 前需要 ' ] ' 或者 ','", 1}}},
        {"pt. := 1;", {{2622, "在 ':=' 前需要 '标识符'", 1}}},
        {"fb1(;", {{2621, "在 ';' 前需要 '参数' 或者 ' )'", 1}}},
        {"i := 5\n;\ni = 3;", {{2615, "在'='前需要 ':='", 3}}},
        // A constant where a statement must start.
        {"5;", {{2614, "在'5'前需要 ';'", 1}}},
        {"IF bl THEN 5; END_IF", {{2624, "在 '5' 前需要 'ELSE' 或者 'ELSIF' 或者 '语句'", 1}}},
        {"IF bl THEN i := 1; 5; END_IF", {{2629, "在 '5' 前需要 '语句' 或者 'END_IF' 或者 'ELSIF' 或者 'ELSE'", 1}}},
        // A call statement without its parentheses is a variable without ':='.
        {"fb1;", {{2615, "在';'前需要 ':='", 1}}},
    };
    for (const Row& row : rows) {
        EXPECT_FALSE(parseText(QString::fromUtf8(row.text))) << row.text;
        EXPECT_EQ(records(), row.records) << row.text;
    }
}

TEST_F(Syntax, RejectedCharactersAreTheErrorsOfTheStatesThatMeetThem)
{
    const Row rows[] = {
        {"i := i @ d;", {{2614, "在'@'前需要 ';'", 1}}},
        {"i := @;", {{2613, "在'@'前需要 '表达式'", 1}}},
        {"@ i := 1;", {{2614, "在'@'前需要 ';'", 1}}},
        {"i := 1;\ni := i $ 2;", {{2614, "在'$'前需要 ';'", 2}}},
        {"i := i 啊 d;", {{2614, "在'啊'前需要 ';'", 1}}},
        {"i := 'open;\ni := 2;", {{2613, "在''open;'前需要 '表达式'", 1}}},
    };
    for (const Row& row : rows) {
        EXPECT_FALSE(parseText(QString::fromUtf8(row.text))) << row.text;
        EXPECT_EQ(records(), row.records) << row.text;
    }
}

TEST_F(Syntax, FullWidthSpaceSeparatesTokens)
{
    EXPECT_TRUE(parseText(QStringLiteral("i\u3000:=\u3000i\u3000+\u30001;\u3000")));
    EXPECT_EQ(records(), std::vector<Record>{});
}

TEST_F(Syntax, PlainChainRulesOnlyRenameTheSymbolOnTop)
{
    // A step takes these rules the short way, without their methods: each
    // method must do no more than that, over one symbol.
    namespace st = vp::iec::st;
    parse.reset(new CIECParse(pou));
    access.reset(new CIECParseTestAccess(*parse));
    int plain = 0;
    for (int rule = 1; rule < st::kRuleCount; ++rule) {
        if (!CIECParseTestAccess::plainChainRule(rule))
            continue;
        ++plain;
        EXPECT_EQ(st::kRules[rule].length, 1) << rule;
        tagSemanticItem operand;
        operand.typeCode = BT_DINT;
        operand.text = QStringLiteral("d");
        operand.line = 3;
        access->symbols() = QVector<int>{1000, 538};
        access->states() = QVector<int>{0, 48};
        access->items().resize(2);
        access->items().last() = operand;
        access->reduce(rule);
        EXPECT_EQ(access->states(), QVector<int>{0}) << rule;
        EXPECT_EQ(access->symbols(), (QVector<int>{1000, st::kRules[rule].lhs})) << rule;
        ASSERT_EQ(access->items().size(), 2) << rule;
        EXPECT_EQ(access->items().last(), operand) << rule;
    }
    EXPECT_EQ(plain, 16);
}

TEST_F(Syntax, AfterACasesStatementsAnEnumerationValueStartsTheNextLabel)
{
    // A variable there continues the statements, so its ':' is an error.
    EXPECT_FALSE(parseText(QStringLiteral("CASE i OF 1: b := 1; i: b := 2; END_CASE")));
    EXPECT_EQ(records(), (std::vector<Record>{{2615, "在':'前需要 ':='", 1}}));
    EXPECT_TRUE(parseText(QStringLiteral("CASE i OF 1: b := 1; Red: b := 2; END_CASE")));
}

TEST_F(Syntax, OperandsThatFailTheirCheckAreReportedByTheCheck)
{
    const Row rows[] = {
        {"i := T#1q;", {{2501, "类型不匹配：常量超出类型'T'取值范围", 1}}},
        // The body's end meets the refused address again.
        {"%IX0.99 := TRUE;", {{2501, "无效数据'%IX0.99'", 1}, {2614, "在'%IX0.99'前需要 ';'", 1}}},
        {"WHILE bl DO i := 1; nosuch := 2; END_WHILE", {{2501, "标识符 'nosuch' 未定义", 1}}},
    };
    for (const Row& row : rows) {
        EXPECT_FALSE(parseText(QString::fromUtf8(row.text))) << row.text;
        EXPECT_EQ(records(), row.records) << row.text;
    }
}

// Steps through a text and notes the loop depth when each marker (a literal
// from 100 on) is the look-ahead.
class LoopDepth : public partest::ParserTest {
protected:
    std::map<QString, int> depthsAt(const QString& text)
    {
        pou->ClearAllError();
        parse.reset(new CIECParse(pou));
        access.reset(new CIECParseTestAccess(*parse));
        QByteArray bytes = vp::local8::encode(text);
        access->beginParse(bytes.data());
        std::map<QString, int> seen;
        while (access->parseStep()) {
            const QString current = vp::local8::decode(access->curToken().text);
            if (current.startsWith(QLatin1String("10")) && !seen.count(current))
                seen[current] = access->loopDepth();
        }
        access->endParse();
        return seen;
    }
};

TEST_F(LoopDepth, OneInsideLoopBodiesNoneAfter)
{
    const auto depths = depthsAt(QStringLiteral(
        "i := 100; WHILE bl DO i := 101; REPEAT i := 102; UNTIL bl END_REPEAT; i := 103; END_WHILE; i := 104;"
        "FOR i := 1 TO 2 DO i := 105; END_FOR i := 106; REPEAT i := 107; UNTIL bl END_REPEAT i := 108;"));
    const std::map<QString, int> expected = {{"100", 0}, {"101", 1}, {"102", 2}, {"103", 1}, {"104", 0},
                                             {"105", 1}, {"106", 0}, {"107", 1}, {"108", 0}};
    EXPECT_EQ(depths, expected);
    EXPECT_EQ(records(), std::vector<Record>{});
}

TEST_F(LoopDepth, LoopsAbandonedByRecoveryCloseTheirBodies)
{
    // An error before the body, at its first token or inside it: afterwards
    // no loop is open, so a later EXIT would be judged outside any loop.
    const auto depths = depthsAt(QStringLiteral(
        "WHILE bl DO END_WHILE; i := 100; FOR i := 1 TO DO i := 1; END_FOR; i := 101;"
        "REPEAT i := ; UNTIL bl END_REPEAT; i := 102;"
        "WHILE bl DO i := 1; WHILE bl DO i := (; END_WHILE; i := 103; END_WHILE; i := 104;"));
    const std::map<QString, int> expected = {{"100", 0}, {"101", 0}, {"102", 0}, {"103", 1}, {"104", 0}};
    EXPECT_EQ(depths, expected);
    EXPECT_EQ(access->loopDepth(), 0);
    EXPECT_EQ(records().size(), 4u);
}

TEST_F(Syntax, NegativeCaseLabels)
{
    // A '-' and the constant right after it are one label of any integer,
    // bit-string or real form; a label that fits no form is reported once.
    for (const char* text : {"CASE i OF -16#10: ; END_CASE", "CASE i OF -INT#5: ; END_CASE",
                             "CASE i OF -5..-1: ; -7: ; END_CASE"}) {
        EXPECT_TRUE(parseText(QString::fromUtf8(text))) << text;
        EXPECT_EQ(records(), std::vector<Record>{}) << text;
    }
    // A real is read too; whether a CASE takes it is for the label's own check.
    parseText(QStringLiteral("CASE i OF -1.5: ; END_CASE"));
    for (const Record& r : records())
        EXPECT_NE(r.index, 2501) << r.message.toStdString();
    EXPECT_FALSE(parseText(QStringLiteral("CASE i OF -99999999999: ; END_CASE")));
    EXPECT_EQ(records(), (std::vector<Record>{{2501, "常量超出数据类型所能表示范围", 1}}));
    EXPECT_FALSE(parseText(QStringLiteral("CASE i OF 1: ; -'a': ; END_CASE")));
    EXPECT_EQ(records(), (std::vector<Record>{{2501, "无效数据'-'a''", 1}}));
}

TEST_F(Syntax, CaseLabelSetsCloseWithTheirCase)
{
    // Nested CASE statements each have their own set; recovery that
    // abandons a CASE drops its set too.
    EXPECT_TRUE(parseText(QStringLiteral("CASE i OF 1: CASE i OF 1: ; END_CASE; 2: ; END_CASE")));
    EXPECT_TRUE(access->caseValueSets().isEmpty());
    EXPECT_FALSE(parseText(QStringLiteral("CASE i OF 1: CASE i OF 1: i := ; END_CASE; 2: ; END_CASE")));
    EXPECT_TRUE(access->caseValueSets().isEmpty());
}

TEST_F(Syntax, ASecondParseStartsAfresh)
{
    EXPECT_FALSE(parseText(QStringLiteral("WHILE bl DO CASE i OF 1: i := (; END_CASE")));
    pou->ClearAllError();
    QByteArray again = "i := 1;";
    EXPECT_TRUE(parse->yyparse(again.data()));
    EXPECT_EQ(records(), std::vector<Record>{});
    EXPECT_EQ(access->loopDepth(), 0);
    EXPECT_EQ(access->recovery().size(), 1);
}

TEST_F(Syntax, SignsAreRecordedForTheReductions)
{
    // The driver marks the sign an operand starts with, and an infix minus;
    // the sign's reduction takes the mark away again.
    const std::pair<const char*, int> cases[] = {{"i := -i;", '-'}, {"i := +i;", '+'}, {"i := i - 1;", '-'}};
    for (const auto& c : cases) {
        pou->ClearAllError();
        parse.reset(new CIECParse(pou));
        access.reset(new CIECParseTestAccess(*parse));
        QByteArray bytes(c.first);
        access->beginParse(bytes.data());
        int marked = -1;
        while (access->parseStep())
            if (access->pendingSign() != -1)
                marked = access->pendingSign();
        access->endParse();
        EXPECT_EQ(marked, c.second) << c.first;
    }
    EXPECT_EQ(access->pendingSign(), '-');  // an infix minus stays marked
    parseText(QStringLiteral("i := -i;"));
    EXPECT_EQ(access->pendingSign(), -1);
}

}  // namespace
