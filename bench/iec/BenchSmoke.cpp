// The benchmark's body parses without an error or warning and leaves its
// statement list, so that the figure the benchmark measures is that of a
// successful check. CI runs this once.
#include "StBenchPou.h"

#include "../../iec/semantic/tests/SemanticTestSupport.h"

TEST(IecBenchSmoke, TheBenchmarkBodyParsesWithoutError)
{
    auto project = iecbench::buildBenchProject();
    ASSERT_TRUE(project->ok()) << project->errors().join(QLatin1Char('\n')).toStdString();
    CIEC2STPOU* pou = iecbench::benchPou(*project);
    ASSERT_NE(pou, nullptr);
    const int blocks = 10000 / iecbench::kBlockLines;
    QByteArray text = iecbench::benchText(blocks);
    EXPECT_EQ(text.count('\n') + 1, 10000);
    CIECParse parse(pou);
    EXPECT_TRUE(parse.yyparse(text.data()));
    EXPECT_EQ(semtest::recordsOf(pou), std::vector<semtest::Record>{});
    ASSERT_EQ(pou->m_pSyntaxElemStack->size(), 1);
    const auto* list = qobject_cast<const CStatementList*>(pou->m_pSyntaxElemStack->first());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->m_items.size(), iecbench::topLevelStatements(blocks));
}
