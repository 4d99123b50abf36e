// The statement layer of the GSD reader: statements out of a text with its
// comments and continued lines, key and value, the keyword classification,
// and the conversion of values into numbers and byte lists.

#include "CatalogRoot.h"

#include <hwcatalog/CGsd.h>

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// Every statement of a text, in order, with the answer of each call.
QStringList statementsOf(const QString& text)
{
    CGsd gsd(nullptr);
    gsd.SetStatementText(text);
    QStringList out;
    QString statement;
    for (int guard = 0; guard < 100; ++guard) {
        const char more = gsd.GetOneStatement(statement);
        out << QStringLiteral("%1|%2").arg(int(more)).arg(statement);
        if (!more)
            break;
    }
    return out;
}

}  // namespace

TEST(GsdStatements, StatementsOutOfText)
{
    struct Case {
        const char* what;
        const char* text;
        QStringList expected;
    };
    const Case cases[] = {
        {"trailing comment", "Vendor_Name = \"abc\" ; maker\n", {QStringLiteral("0|Vendor_Name = \"abc\"")}},
        {"comment and blank lines skipped", "; head\n\n  Station_Type = 0  \n; tail\n",
         {QStringLiteral("1|Station_Type = 0"), QStringLiteral("0|")}},
        // A ';' between quotes is text; one outside still ends the line.
        {"quoted semicolon", "Model_Name = \"a;b c\" ; remark\n", {QStringLiteral("0|Model_Name = \"a;b c\"")}},
        {"continued list", "User_Prm_Data = 0x01,0x02,\\\n0x03\n",
         {QStringLiteral("0|User_Prm_Data = 0x01,0x02,0x03")}},
        // A continuation ends where a line with its own key begins.
        {"continuation ended by a statement", "Info_Text = \"x\" \\\nStation_Type = 0\n",
         {QStringLiteral("1|Info_Text = \"x\""), QStringLiteral("0|Station_Type = 0")}},
        {"trailing backslash at the end", "Max_Module = 4\nUser_Prm_Data = 1,2 \\\n; c1\n; c2\n",
         {QStringLiteral("1|Max_Module = 4"), QStringLiteral("0|User_Prm_Data = 1,2 \\")}},
        {"ends with a comment line", "A = 1\nB = 2\n; the end\n", {QStringLiteral("1|A = 1"), QStringLiteral("1|B = 2"), QStringLiteral("0|")}},
        {"no text", "", {QStringLiteral("0|")}},
        {"byte-order mark", "\xEF\xBB\xBFVendor_Name=\"v\"", {QStringLiteral("0|Vendor_Name=\"v\"")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(statementsOf(QString::fromUtf8(c.text)), c.expected) << c.what;
}

TEST(GsdStatements, FileEndingInCommentStillGivesItsLastStatement)
{
    // The statement that comes with the end answer is the last real one.
    CGsd gsd(nullptr);
    gsd.SetStatementText(QStringLiteral("A = 1\nB = 2\n; comment\n"));
    QString s;
    EXPECT_EQ(gsd.GetOneStatement(s), 1);
    EXPECT_EQ(gsd.GetOneStatement(s), 1);
    EXPECT_EQ(s, QStringLiteral("B = 2"));
    EXPECT_EQ(gsd.GetOneStatement(s), 0);
    EXPECT_NE(s, QStringLiteral("; comment"));
    CGsd none(nullptr);
    EXPECT_EQ(none.GetOneStatement(s), 0);  // no stream
    EXPECT_TRUE(s.isEmpty());
}

TEST(GsdStatements, KeyValueAndKeywords)
{
    CGsd gsd(nullptr);
    QString key;
    QString value;
    ASSERT_EQ(gsd.GetKeyWord(QStringLiteral("Vendor_Name = \"abc\""), key, value), 1);
    EXPECT_EQ(key, QStringLiteral("Vendor_Name"));
    EXPECT_EQ(gsd.CmpKeyWord(key, value), 1);
    EXPECT_EQ(value, QStringLiteral("abc"));
    EXPECT_EQ(gsd.GetKeyWord(QStringLiteral("#Profibus_DP"), key, value), 1);
    EXPECT_EQ(key, QStringLiteral("#Profibus_DP"));
    EXPECT_EQ(gsd.GetKeyWord(QStringLiteral("EndModule"), key, value), 0);
    EXPECT_EQ(gsd.GetKeyWord(QString(), key, value), 0);

    // A quoted text of 40 characters is cut to 32.
    value = QLatin1Char('"') + QString(40, QLatin1Char('m')) + QLatin1Char('"');
    EXPECT_EQ(gsd.CmpKeyWord(QStringLiteral("model_name"), value), 2);
    EXPECT_EQ(value, QString(32, QLatin1Char('m')));
    // The quoted semicolon is kept whole.
    value = QStringLiteral("\"a;bc\"");
    EXPECT_EQ(gsd.CmpKeyWord(QStringLiteral("Model_Name"), value), 2);
    EXPECT_EQ(value, QStringLiteral("a;bc"));
    // An empty text and an unknown key give -1.
    value = QStringLiteral("\"\"");
    EXPECT_EQ(gsd.CmpKeyWord(QStringLiteral("Model_Name"), value), -1);
    value = QStringLiteral("1");
    EXPECT_EQ(gsd.CmpKeyWord(QStringLiteral("No_Such_Key"), value), -1);
    EXPECT_EQ(CGsd::KeywordName(0), QStringLiteral("#Profibus_DP"));
    EXPECT_EQ(CGsd::KeywordName(CGsd::kKeywordCount), QString());
    EXPECT_EQ(CGsd::KeywordName(CGsd::kModule), QStringLiteral("Module"));
    EXPECT_EQ(CGsd::KeywordName(CGsd::kExtUserPrmDataRef), QStringLiteral("Ext_User_Prm_Data_Ref"));

    // Index splitting.
    QString name;
    int index = 7;
    EXPECT_EQ(gsd.GetSubKeyWord(QStringLiteral("Ext_User_Prm_Data_Const(0x10)"), name, &index), 1);
    EXPECT_EQ(name, QStringLiteral("Ext_User_Prm_Data_Const"));
    EXPECT_EQ(index, 16);
    index = 7;
    EXPECT_EQ(gsd.GetSubKeyWord(QStringLiteral("Bit(x10)"), name, &index), 1);
    EXPECT_EQ(index, 7);  // does not scan: unchanged
    EXPECT_EQ(gsd.GetSubKeyWord(QStringLiteral("Plain"), name, &index), 0);
    EXPECT_TRUE(name.isEmpty());

    // Classification of the block passes.
    EXPECT_EQ(gsd.GetSpecKey(QStringLiteral("Ext_User_Prm_Data_Ref(4) = 2"), key, value), 100);
    EXPECT_EQ(key, QStringLiteral("4"));
    EXPECT_EQ(value, QStringLiteral("2"));
    EXPECT_EQ(gsd.GetSpecKey(QStringLiteral("Ext_User_Prm_Data_Const(0)=1,2"), key, value), 101);
    EXPECT_EQ(key, QStringLiteral("0"));
    EXPECT_EQ(gsd.GetSpecKey(QStringLiteral("EndModule"), key, value), 0);
    EXPECT_EQ(gsd.GetSpecKey(QStringLiteral("Info_Text = \"x\""), key, value), -1);
    EXPECT_EQ(gsd.GetSpecKey(QStringLiteral("Module = \"M\" 0x10"), key, value), 91);
    EXPECT_EQ(gsd.GetSpecKey(QStringLiteral("PrmText = 1"), key, value), 103);
    EXPECT_EQ(gsd.GetSpecKey(QStringLiteral("ExtUserPrmData = 1 \"P\""), key, value), 102);
    EXPECT_EQ(gsd.GetSpecKey(QStringLiteral("Ext_Module_Prm_Data_Len = 3"), key, value), 0);
    EXPECT_EQ(gsd.GetSpecKey(QString(), key, value), -1);
}

TEST(GsdStatements, NumberConversions)
{
    CGsd gsd(nullptr);
    struct Case {
        const char* text;
        unsigned short u16;
        unsigned int u32;  // from a start of 99
    };
    const Case cases[] = {
        {"0x1A", 26, 26}, {"26", 26, 26}, {"1A", 1, 1}, {"-1", 65535, 0xFFFFFFFFu},
        {"abc", 0, 99}, {"", 0, 99}, {" 0X1a ", 26, 26}, {"0x", 0, 0}, {"70000", 70000 & 0xFFFF, 70000},
    };
    for (const Case& c : cases) {
        unsigned short v16 = 5;
        gsd.SetParamValue(QString::fromLatin1(c.text), v16);
        EXPECT_EQ(v16, c.u16) << c.text;
        unsigned int v32 = 99;
        gsd.SetParamValue(QString::fromLatin1(c.text), v32);
        EXPECT_EQ(v32, c.u32) << c.text;
    }
    bool flag = false;
    gsd.SetParamValue(QStringLiteral("1"), flag);
    EXPECT_TRUE(flag);
    gsd.SetParamValue(QStringLiteral("no"), flag);
    EXPECT_FALSE(flag);
    char field[33];
    gsd.SetParamValue(QString(40, QLatin1Char('z')), field);
    EXPECT_EQ(QString::fromLatin1(field), QString(32, QLatin1Char('z')));
}

TEST(GsdStatements, ByteLists)
{
    CGsd gsd(nullptr);
    unsigned char bytes[4] = {9, 9, 9, 9};
    // A trailing comma: the list runs out with an empty rest.
    EXPECT_EQ(gsd.GetOctString(QStringLiteral("1,2,"), 4, bytes), 0);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[1], 2);
    unsigned char more[4] = {9, 9, 9, 9};
    EXPECT_EQ(gsd.GetOctString(QStringLiteral("0x10,0x20"), 4, more), 1);
    EXPECT_EQ(more[0], 0x10);
    EXPECT_EQ(more[1], 0x20);
    EXPECT_EQ(more[2], 9);
    EXPECT_EQ(more[3], 9);

    struct Case {
        const char* list;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"1 2", QByteArray("\x01\x02", 2)},
        {"1  2", QByteArray("\x01\x02\x00", 3)},  // the double blank counts one more item, left 0
        {"0x13,0x23", QByteArray("\x13\x23", 2)},
        {"0x13, 0x23", QByteArray("\x13\x23", 2)},
        {"5", QByteArray("\x05", 1)},
    };
    for (const Case& c : cases) {
        unsigned short count = 0;
        unsigned char* buffer = nullptr;
        gsd.GetOctStringEx(QString::fromLatin1(c.list), count, buffer);
        ASSERT_TRUE(buffer) << c.list;
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(buffer), count).toHex(), c.bytes.toHex()) << c.list;
        delete[] buffer;
    }
    // More items than a count can hold: no buffer.
    unsigned short count = 0;
    unsigned char* buffer = nullptr;
    gsd.GetOctStringEx(QString(70000, QLatin1Char(',')), count, buffer);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(count, 0);
}

TEST(GsdStatements, KeyDefinedInFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("a.gsd"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(";Max_Input_Len = 3\nmax_module = 4\nDPV1_Slave=1\n");
    file.close();
    CGsd gsd(nullptr);
    EXPECT_TRUE(gsd.IsDefinedInGSDFile(path, QStringLiteral("Max_Module")));
    EXPECT_TRUE(gsd.IsDefinedInGSDFile(path, QStringLiteral("dpv1_slave")));
    EXPECT_FALSE(gsd.IsDefinedInGSDFile(path, QStringLiteral("Max_Input_Len")));  // a comment line
    EXPECT_FALSE(gsd.IsDefinedInGSDFile(path, QStringLiteral("Fail_Safe")));
    EXPECT_FALSE(gsd.IsDefinedInGSDFile(dir.filePath(QStringLiteral("none.gsd")), QStringLiteral("Max_Module")));
}

TEST(GsdStatements, GsdFileNames)
{
    const struct {
        const char* name;
        char expected;
    } cases[] = {{"a.gse", 1}, {"B.GSG", 1}, {"c.gsx", 0}, {"gsd", 1}, {"x.GsD", 1}, {"y.gsi", 1}, {"z.txt", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(CGsd::CheckIsGSDFile(QString::fromLatin1(c.name)), c.expected) << c.name;
    EXPECT_EQ(CGsd::GsdMapKey(QStringLiteral("abc.gsd")), QStringLiteral("ABC.GSD"));
    EXPECT_EQ(CGsd::GsdMapKey(QString(40, QLatin1Char('a')) + QStringLiteral(".gsd")),
              QString(32, QLatin1Char('A')) + QStringLiteral(".GSD"));
    EXPECT_EQ(CGsd::GetChannelType(7), 2);
    EXPECT_EQ(CGsd::GetChannelType(200), 255);
}
