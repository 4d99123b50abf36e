// The system string table: "@key@" placeholders replaced by the texts of
// config/String_Table_SYS_zh.ini (GBK).

#include "CatalogRoot.h"

#include <hwcatalog/CStringTableSys.h>

#include <base/Local8.h>

#include <gtest/gtest.h>

TEST(StringTable, MarkedKeysReadFromTheGbkTable)
{
    CatalogRoot root;
    root.copyFixture(QStringLiteral("String_Table_SYS_zh.ini"), QStringLiteral("config/String_Table_SYS_zh.ini"));
    const CStringTableSys* table = CStringTableSys::getInstance();
    ASSERT_EQ(table, CStringTableSys::getInstance());
    struct Row {
        const char* text;
        const char* shown;  // UTF-8
    };
    const Row rows[] = {
        {"@K@", "中文文本"},
        {"@Mixed@", "混合Case"},
        {"@nokey@", "nokey"},           // a key the table lacks: the key itself
        {"@", ""},                      // one '@' is both marks: the empty key
        {"@@", ""},
        {"@K", "@K"},                   // marked at one end only: unchanged
        {"K@", "K@"},
        {"K", "K"},
        {"", ""},
        {"@Group/Inner@", "组内文本"},  // a key of a group carries the group's name
        {"@Inner@", "Inner"},
        {"@k@", "k"},                   // keys compare exactly
        {"@MIXED@", "MIXED"},
        {"@List@", ""},                 // a text with a comma is a list to the settings reader: no text
        {"@Quoted@", "带,逗号"},
        {" @K@", " @K@"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(table->GetStringTableValue(QString::fromUtf8(r.text)), QString::fromUtf8(r.shown)) << r.text;
}

TEST(StringTable, ReadOnceUntilReleased)
{
    CatalogRoot root;
    // Without a table every marked text shows its key.
    EXPECT_EQ(CStringTableSys::getInstance()->GetStringTableValue(QStringLiteral("@K@")), QStringLiteral("K"));
    root.write(QStringLiteral("config/String_Table_SYS_zh.ini"),
               vp::local8::encode(QString::fromUtf8("[General]\r\nK=新\r\n")));
    EXPECT_EQ(CStringTableSys::getInstance()->GetStringTableValue(QStringLiteral("@K@")), QStringLiteral("K"));
    CStringTableSys::ReleaseInstance();
    EXPECT_EQ(CStringTableSys::m_pInstance, nullptr);
    EXPECT_EQ(CStringTableSys::getInstance()->GetStringTableValue(QStringLiteral("@K@")), QString::fromUtf8("新"));
}
