/*
 * Holds SettingsReader and the escape functions against QSettings, by giving both the same INI
 * files in a temporary folder. One test compares how raw values are read, one compares what is
 * written, and the last fixes the rules for groups, keys and arrays with literal expectations. In
 * the first two the expected results come from QSettings at run time, so a new sample needs only a
 * new table entry.
 */
#include <base/SettingsReader.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vp;

namespace {

// Returns the path of the new file. The QFile goes out of scope on return, which flushes and
// closes it, so the caller can open the path at once.
QString writeFile(const QTemporaryDir& dir, const QByteArray& bytes, const char* name = "s.ini")
{
    const QString path = dir.filePath(QLatin1String(name));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

}  // namespace

// Every raw value reads as Qt's settings class reads it: the class itself is
// the reference, so that the readers built on this one answer as the files'
// authors expected.
TEST(SettingsReader, ValuesReadAsTheSettingsClassReadsThem)
{
    // The samples cover padding, number forms, lists, quotes, comments, escapes and values with a
    // leading @. An unquoted comma makes QSettings return a list, and toString() of a list with
    // two entries is empty; so a,b reads as empty text, while the quoted form reads as a,b.
    const char* const raws[] = {
        "plain",  "  padded  ",   "12",          " -5 ",           "+7",          "0x10",        "12abc",
        "3.7",    "",             "a,b",         "a,",             ",",           "\"a,b\"",     "\"  q  \"",
        "\"x\" y", "abc ; note",  "\"a;b\" ; c", "a\\tb",          "a\\\\b",      "a\\qb",       "\\x4e2d\\x6587",
        "\\101B", "\\x41x",       "\"\\x41x\"",  "@K@",            "@@K",         "@ByteArray(xy)", "@Invalid()",
        "@Rect(1 2 3 4)", "@Foo(1)", "Type=fix,Class=ExtendClass", "\"Type=fix,Class=ExtendClass\"",
        "99999999999", "-2147483648", "2147483648", " 1 2 ", "a\\\"b", "\\",
    };
    QTemporaryDir dir;
    int n = 0;
    for (const char* raw : raws) {
        // A file of its own each: the settings class caches what it read of a
        // path for as long as the file's time stamp looks the same.
        const QByteArray name = "s" + QByteArray::number(n++) + ".ini";
        const QString path = writeFile(dir, QByteArray("[S]\nk=") + raw + "\n", name.constData());
        QSettings qs(path, QSettings::IniFormat);
        SettingsReader ours;
        ASSERT_TRUE(ours.load(path));
        EXPECT_EQ(ours.text(QStringLiteral("S/k")), qs.value(QStringLiteral("S/k")).toString()) << raw;
        // The default stands in for a missing key, not for a value that is no number: 12abc is
        // present, so toInt() gives 0 and not -1.
        EXPECT_EQ(ours.number(QStringLiteral("S/k"), -1), qs.value(QStringLiteral("S/k"), -1).toInt()) << raw;
        EXPECT_EQ(ours.number(QStringLiteral("S/missing"), -1), -1);
        EXPECT_EQ(ours.text(QStringLiteral("S/missing"), QStringLiteral("d")), QStringLiteral("d"));
    }
}

TEST(SettingsReader, EscapedTextReadsBackAndMatchesTheSettingsClass)
{
    // The \x01 sample is joined from two literals because C++ would read \x011 as one escape. The
    // digit after it matters in the file as well: left as it is behind a hexadecimal escape, it
    // would be read as part of that escape.
    const QString texts[] = {
        QStringLiteral("plain"), QString::fromUtf8("中文 a,b"), QStringLiteral(" lead"), QStringLiteral("@at"),
        QStringLiteral("tab\there\\\"q"), QStringLiteral("x\x01") + QStringLiteral("1"), QStringLiteral("a;b=c"),
        QString(), QString::fromUtf8("第三方DP设备"),
    };
    QTemporaryDir dir;
    int n = 0;
    for (const QString& text : texts) {
        // First the round trip in memory, without a file.
        EXPECT_EQ(settings::toText(settings::escape(text)), text) << qPrintable(text);
        const QString path = dir.filePath(QStringLiteral("w%1.ini").arg(n++));
        {
            // QSettings writes its changes at the latest when it is destroyed, so the inner scope
            // must end before the file is loaded below.
            QSettings qs(path, QSettings::IniFormat);
            qs.setValue(QStringLiteral("A/k"), text);
        }
        SettingsReader ours;
        ASSERT_TRUE(ours.load(path));
        // Compares the undecoded text, so escape() has to produce the very spelling QSettings
        // writes, not just one that reads back the same.
        EXPECT_EQ(ours.raw(QStringLiteral("A/k")), settings::escape(text)) << qPrintable(text);
    }
}

TEST(SettingsReader, GroupsKeysAndArrays)
{
    QTemporaryDir dir;
    // Alpha comes twice in different case and must merge under its first spelling. Keys above the
    // first header and those under [General] are both reached without a group prefix, so General
    // is not listed as a group.
    const QString path = writeFile(dir,
                                   "top=1\n"
                                   "[zeta]\nk=1\n"
                                   "[Alpha]\nk=2\nk=3\n"
                                   "[Module.Root]\nName=R\n"
                                   "[Module]\nName=M\n"
                                   "[ALPHA]\nj=4\n"
                                   "[General]\ng=5\n"
                                   "[Empty]\n"
                                   "[ControlInfo]\nsize=1\n1\\control=NX\n1\\Commun\\size=1\n1\\Commun\\1\\Name=M\n");
    SettingsReader r;
    ASSERT_TRUE(r.load(path));
    // Sorted ignoring case, each group once, a group without keys absent.
    EXPECT_EQ(r.childGroups(), (QStringList{"Alpha", "ControlInfo", "Module", "Module.Root", "zeta"}));
    EXPECT_EQ(r.text(QStringLiteral("alpha/K")), QStringLiteral("3"));  // the last of a key given twice
    EXPECT_EQ(r.text(QStringLiteral("Alpha/j")), QStringLiteral("4"));
    EXPECT_EQ(r.text(QStringLiteral("g")), QStringLiteral("5"));
    EXPECT_EQ(r.text(QStringLiteral("top")), QStringLiteral("1"));
    // Backslashes in the file's keys become slashes. The order ignores case, which puts Commun
    // before control; keysIn() goes down all levels, childKeysIn() gives just the direct keys.
    EXPECT_EQ(r.keysIn(QStringLiteral("controlinfo")),
              (QStringList{"1/Commun/1/Name", "1/Commun/size", "1/control", "size"}));
    EXPECT_EQ(r.childKeysIn(QStringLiteral("ControlInfo")), QStringList{"size"});
    EXPECT_EQ(r.arraySize(QStringLiteral("ControlInfo")), 1);
    // An array inside an array is addressed through the element number, counted from 1.
    EXPECT_EQ(r.arraySize(QStringLiteral("ControlInfo/1/Commun")), 1);
    EXPECT_EQ(r.text(QStringLiteral("ControlInfo/1/Commun/1/Name")), QStringLiteral("M"));
    EXPECT_EQ(r.arraySize(QStringLiteral("Nothing")), 0);

    // A failed load leaves a reader that can still be asked and answers as empty.
    SettingsReader missing;
    EXPECT_FALSE(missing.load(dir.filePath(QStringLiteral("none.ini"))));
    EXPECT_TRUE(missing.isEmpty());
    EXPECT_TRUE(missing.childGroups().isEmpty());
}
