#pragma once
// Parsing ST texts with the program Main of the analyser suites' project and
// reading back what the parse recorded.

#include "../../semantic/tests/SemanticTestSupport.h"

#include <QRegularExpression>

#include <map>

#include <ostream>
#include <string>
#include <vector>

namespace partest {

// One error record as a test compares it.
struct Record {
    int index;
    QString message;  // without the "行号<line>" prefix
    int line;
    bool warning = false;
    bool operator==(const Record& o) const
    {
        return index == o.index && message == o.message && line == o.line && warning == o.warning;
    }
};

inline void PrintTo(const Record& r, std::ostream* os)
{
    *os << "{" << r.index << ", \"" << r.message.toStdString() << "\", line " << r.line << (r.warning ? ", warning" : "")
        << "}";
}

inline std::vector<Record> recordsOf(CPOU* pou)
{
    static const QRegularExpression prefix(QStringLiteral("^行号(\\d+)"));
    std::vector<Record> out;
    for (const CError* e : pou->GetErrorList()) {
        QString text = e->GetErrorContent();
        const QRegularExpressionMatch m = prefix.match(text);
        const int line = m.hasMatch() ? m.captured(1).toInt() : -1;
        text.remove(0, m.capturedLength());
        out.push_back({e->GetErrorIndex(), text, line, e->IsWarning()});
    }
    return out;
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
