#include <base/IniFile.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vp;

namespace {

const char kSample[] =
    "; catalog of modules\n"
    "Version = 3\n"
    "\n"
    "[Module_A]\n"
    "Name = CPU 1214  \n"
    "; the ports follow\n"
    "Port=@Variant(\\0\\0)\n"
    "List=a, b, \"c\"\n"
    "Port=second\n"
    "\n"
    "[module_b]\n"
    "name=IO\n"
    "# trailing comment\n";

IniFile sample()
{
    IniFile ini;
    ini.setData(QByteArray(kSample));
    return ini;
}

}  // namespace

TEST(IniFile, LookupsIgnoreCaseAndKeepSpelling)
{
    const IniFile ini = sample();
    EXPECT_EQ(ini.sections(), (QStringList{"Module_A", "module_b"}));
    EXPECT_EQ(ini.keys("MODULE_A"), (QStringList{"Name", "Port", "List"}));
    struct Case {
        const char* path;
        const char* expected;
    };
    const Case cases[] = {
        {"Module_A/Name", "CPU 1214"},
        {"MODULE_a/NAME", "CPU 1214"},
        {"module_B/Name", "IO"},
        {"version", "3"},                       // before the first section
        {"Module_A/Port", "@Variant(\\0\\0)"},  // raw, not parsed
        {"Module_A/List", "a, b, \"c\""},       // not split, quotes kept
        {"Module_A/Missing", "<def>"},
        {"Nowhere/Name", "<def>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ini.value(c.path, "<def>"), QString::fromUtf8(c.expected)) << c.path;
    EXPECT_TRUE(ini.hasSection("MODULE_B"));
    EXPECT_FALSE(ini.hasSection("Module_C"));
    EXPECT_TRUE(ini.contains("module_a/list"));
}

TEST(IniFile, MultiKeys)
{
    IniFile ini = sample();
    EXPECT_EQ(ini.values("Module_A/PORT"), (QStringList{"@Variant(\\0\\0)", "second"}));
    EXPECT_EQ(ini.value("Module_A/port"), "@Variant(\\0\\0)");

    ini.addValueIn("module_a", "port", "third");
    EXPECT_EQ(ini.valuesIn("Module_A", "Port"), (QStringList{"@Variant(\\0\\0)", "second", "third"}));

    ini.setValuesIn("Module_A", "Port", {"only"});
    EXPECT_EQ(ini.valuesIn("Module_A", "Port"), QStringList{"only"});
    EXPECT_EQ(ini.keys("Module_A"), (QStringList{"Name", "Port", "List"}));
}

TEST(IniFile, ValueExactComparesTheKeyExactly)
{
    const IniFile ini = sample();
    EXPECT_EQ(ini.valueExact("MODULE_A", "Name"), "CPU 1214");
    EXPECT_EQ(ini.valueExact("MODULE_A", "NAME", "<none>"), "<none>");
}

TEST(IniFile, RewriteKeepsOrderCommentsAndUntouchedLines)
{
    IniFile ini = sample();
    EXPECT_EQ(ini.toData(), QByteArray(kSample));  // untouched: byte for byte

    ini.setValue("MODULE_A/name", "CPU 1500");
    ini.setValue("module_b/Slots", "8");
    ini.setValue("New/Key", "v");
    const QByteArray expected =
        "; catalog of modules\n"
        "Version = 3\n"
        "\n"
        "[Module_A]\n"
        "Name = CPU 1500  \n"
        "; the ports follow\n"
        "Port=@Variant(\\0\\0)\n"
        "List=a, b, \"c\"\n"
        "Port=second\n"
        "\n"
        "[module_b]\n"
        "name=IO\n"
        "Slots=8\n"
        "# trailing comment\n"
        "\n"
        "[New]\n"
        "Key=v\n";
    EXPECT_EQ(ini.toData(), expected);
}

TEST(IniFile, RemoveKeysAndSections)
{
    IniFile ini = sample();
    EXPECT_TRUE(ini.removeKey("module_a", "PORT"));
    EXPECT_FALSE(ini.removeKey("module_a", "PORT"));
    EXPECT_TRUE(ini.removeSection("MODULE_B"));
    EXPECT_EQ(ini.sections(), QStringList{"Module_A"});
    EXPECT_FALSE(ini.toData().contains("Port="));
    EXPECT_TRUE(ini.toData().contains("; the ports follow"));
}

TEST(IniFile, RepeatedSectionsActAsOne)
{
    IniFile ini;
    ini.setData("[A]\nx=1\n[B]\ny=2\n[a]\nz=3\n");
    EXPECT_EQ(ini.sections(), (QStringList{"A", "B"}));
    EXPECT_EQ(ini.keys("a"), (QStringList{"x", "z"}));
    ini.setValue("A/w", "4");  // goes into the last block of the section
    EXPECT_EQ(ini.toData(), QByteArray("[A]\nx=1\n[B]\ny=2\n[a]\nz=3\nw=4\n"));
}

TEST(IniFile, CodecsPerFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        TextEncoding encoding;
        QByteArray bytes;  // "[设备]\n名称=电机\n" in that encoding
    };
    const Case cases[] = {
        {TextEncoding::Gbk, QByteArray::fromHex("5bc9e8b1b85d0ac3fbb3c63db5e7bbfa0a")},
        {TextEncoding::Utf8, QString::fromUtf8("[设备]\n名称=电机\n").toUtf8()},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath("codec.ini");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();

        IniFile ini;
        ASSERT_TRUE(ini.load(path, c.encoding));
        EXPECT_EQ(ini.value(QString::fromUtf8("设备/名称")), QString::fromUtf8("电机"));
        ini.setValue(QString::fromUtf8("设备/名称"), QString::fromUtf8("阀门"));
        ASSERT_TRUE(ini.save());

        IniFile again;
        ASSERT_TRUE(again.load(path, c.encoding));
        EXPECT_EQ(again.value(QString::fromUtf8("设备/名称")), QString::fromUtf8("阀门"));
        QFile back(path);
        ASSERT_TRUE(back.open(QIODevice::ReadOnly));
        const QByteArray expected = encodeText(QString::fromUtf8("[设备]\n名称=阀门\n"), c.encoding);
        EXPECT_EQ(back.readAll().toHex(), expected.toHex());
    }
}

TEST(IniFile, Latin1ValuesAndCrLfAndBomAreKept)
{
    IniFile latin(TextEncoding::Latin1);
    latin.setData("[Dev]\r\nText=Gr\xfc\xdf" "e\r\n");
    EXPECT_EQ(latin.value("dev/text"), QString::fromUtf8("Grüße"));
    latin.setValue("Dev/Other", "x");
    EXPECT_EQ(latin.toData(), QByteArray("[Dev]\r\nText=Gr\xfc\xdf" "e\r\nOther=x\r\n"));

    IniFile bom;
    bom.setData("\xEF\xBB\xBF[S]\nk=v");  // no final newline either
    EXPECT_EQ(bom.value("S/k"), "v");
    EXPECT_EQ(bom.toData(), QByteArray("\xEF\xBB\xBF[S]\nk=v"));
}

TEST(IniFile, MissingFileLoadsEmptyAndSaveCreatesIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("new.ini");
    IniFile ini;
    EXPECT_FALSE(ini.load(path));
    EXPECT_TRUE(ini.sections().isEmpty());
    ini.setValue("Recent/File1", "a.vpk");
    ASSERT_TRUE(ini.save());
    IniFile again;
    ASSERT_TRUE(again.load(path));
    EXPECT_EQ(again.value("recent/file1"), "a.vpk");
}
