#pragma once
// Parsing ST texts with the program Main of the analyser suites' project and
// reading back what the parse recorded.

#include "../../semantic/tests/SemanticTestSupport.h"

#include <map>
#include <memory>
#include <vector>

namespace partest {

using semtest::Record;
using semtest::recordsOf;

// Texts over the program Main without any error, syntactic or semantic.
inline const std::vector<const char*>& acceptedTexts()
{
    static const std::vector<const char*> texts = {
        "i := 1;",
        ";",
        "i := 1; ;; b := 2;",
        "IF bl THEN i := 1; ELSIF i > 2 THEN ; ELSE i := 2; END_IF;",
        "IF bl THEN ; END_IF",
        "CASE i OF -1: ; 1..3, 5: ; ELSE ; END_CASE",
        "CASE i OF 7: i := 2; Red: b := 2; Green, Blue: ; END_CASE",
        "CASE i OF -5..-1, 7: ; 10..12: ; END_CASE",
        "CASE i OF 1: CASE i OF 2: ; END_CASE; 3..4: ; END_CASE",
        "WHILE bl DO EXIT; END_WHILE REPEAT i := i + 1; UNTIL i > 5 END_REPEAT",
        "FOR i := 1 TO 10 BY 2 DO a10[i] := -i; END_FOR;",
        "fb1(IN := bl); fb2(); FunD(1); i := MAX(i, 2);",
        "r := -(-(+r)) * ABS(-2) / (1 - -3); i := i MOD 4;",
        "bl := NOT bl AND (i <= 2 OR i <> 3 XOR i >= 4) & i = 5;",
        "pt.x := arr2[1, 2] + pt.y; %QX0.1 := %IX0.0;",
        "s := 'text $'quoted$''; RETURN;",
        "d := DINT#-5 + 16#FF; r := REAL#1.5E3;",
        "fb1(IN := bl, Q => bl); i := a10[ABS(i)] * pt.y / MAX(i, 2) MOD 3;",
        "i := -(-(5)) + -(2 + 3); p := p + 1; bl := ab[1] AND NOT bl;",
        // EXIT is a statement without its ';'; an address starts a statement
        // wherever one may start.
        "WHILE bl DO EXIT END_WHILE",
        "IF bl THEN %QX0.1 := TRUE; ELSE %QX0.2 := TRUE; END_IF REPEAT %QX0.1 := bl; UNTIL bl END_REPEAT",
    };
    return texts;
}

// Parses texts given in UTF-8 (converted to the local 8-bit code page) on
// the program Main; every parse starts with an empty error list.
class ParserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        project = semtest::buildProject();
        ASSERT_TRUE(project->ok()) << project->errors().join(QLatin1Char('\n')).toStdString();
        pou = semtest::stPou(*project, QStringLiteral("Main"));
        ASSERT_NE(pou, nullptr);
    }
    void TearDown() override
    {
        access.reset();
        parse.reset();
    }

    bool parseText(const QString& text) { return parseBytes(vp::local8::encode(text)); }
    bool parseBytes(QByteArray bytes)
    {
        access.reset();
        parse.reset();
        pou->ClearAllError();
        parse.reset(new CIECParse(pou));
        access.reset(new CIECParseTestAccess(*parse));
        return parse->yyparse(bytes.data());
    }
    std::vector<Record> records() const { return recordsOf(pou); }

    std::unique_ptr<vp::test::ProjectBuilder> project;
    semtest::CTestSTPOU* pou = nullptr;
    std::unique_ptr<CIECParse> parse;
    std::unique_ptr<CIECParseTestAccess> access;
};

}  // namespace partest
