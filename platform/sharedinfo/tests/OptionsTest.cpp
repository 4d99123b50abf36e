// The options object: defaults from the one table, the two resets, the
// static accessors over the process-wide object, and reading and writing
// the options file's sections.

#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/COptionsInfo.h>

#include <base/IniFile.h>

#include <gtest/gtest.h>

#include <QSet>

using namespace vp::options;

namespace {

// Leaves no process-wide options object behind.
class OptionsTest : public ::testing::Test {
protected:
    // Cleared before as well as after, so a test does not start with an object that something
    // outside this fixture installed.
    void SetUp() override { CGlobalFunc::SetOptionsInfo(nullptr); }
    void TearDown() override { CGlobalFunc::SetOptionsInfo(nullptr); }
};

// A value of the option's kind that differs from its default.
QVariant otherValue(const Definition& d)
{
    switch (d.kind) {
    case Kind::Bool: return !d.value.toBool();
    // The minimum, or the value after it when the default is the minimum itself: with a minimum of
    // 1, a default of 10 gives 1 and a default of 1 gives 2.
    case Kind::UInt: return d.value.toUInt() == d.minValue ? d.minValue + 1 : d.minValue;
    // Differs only for a default other than zero, such as 1.0 giving 2.5.
    case Kind::Real: return d.value.toDouble() * 2.5;
    // Non-ASCII letters and the characters that structure an INI line; the key makes the text the
    // option's own, so two swapped options show.
    case Kind::Text: return QStringLiteral("/项目/%1 ; = # [x]").arg(QLatin1String(d.key));
    // The low byte of the id becomes the blue part, so neighbouring colour options get different
    // values: id 5 gives #123405.
    case Kind::Color: return QColor(0x12, 0x34, d.id & 0xFF);
    }
    return QVariant();
}

}  // namespace

TEST_F(OptionsTest, TableStandsInIdOrderWithUniqueKeys)
{
    // Together with the id check in the loop this means that each id from 0 to Count - 1 has
    // exactly one entry, at its own index.
    ASSERT_EQ(table().size(), int(Count));
    QSet<QString> keys;
    for (int i = 0; i < table().size(); ++i) {
        const Definition& d = table().at(i);
        EXPECT_EQ(int(d.id), i) << d.key;
        // Lower case because reading the file ignores case: two keys differing only in case would
        // be the same entry there.
        const QString key = QStringLiteral("%1/%2").arg(QLatin1String(d.section), QLatin1String(d.key)).toLower();
        EXPECT_FALSE(keys.contains(key)) << d.key;
        keys.insert(key);
        COptionsInfo probe;
        EXPECT_TRUE(probe.setValue(d.id, d.value)) << "default out of its own range: " << d.key;
    }
}

TEST_F(OptionsTest, NewObjectHoldsTheDefaults)
{
    COptionsInfo o;
    for (const Definition& d : table())
        EXPECT_EQ(o.value(d.id), d.value) << d.key;
    // The accessors read the same values.
    EXPECT_EQ(o.GetAutoSaveTime(), 10u);
    // The numbers are spelled out instead of taken from the table, so a changed default fails here
    // although the loop above still passes.
    EXPECT_EQ(o.GetOptionsWatchcycle(), 500u);
    EXPECT_EQ(o.GetOnLineValueSys(), 2);
    EXPECT_FLOAT_EQ(o.GetZoomRatio(), 1.0f);
    EXPECT_TRUE(o.GetLastOpenDir().isEmpty());
    EXPECT_TRUE(o.getAutoPushUserProjectEnable());
    EXPECT_TRUE(o.IsAutoSaveAfterDownload());
}

TEST_F(OptionsTest, InitOptionsValueResetsEverythingAndInitOnlineCfgOnlyTheOnlinePart)
{
    // Every option is moved off its default first; a reset that forgot one would otherwise go
    // unnoticed.
    COptionsInfo o;
    for (const Definition& d : table())
        ASSERT_TRUE(o.setValue(d.id, otherValue(d))) << d.key;

    // The partial reset works on a copy, so the original still has all its changed values for the
    // full reset below.
    COptionsInfo online = o;
    online.initOnlineCfg();
    for (const Definition& d : table()) {
        if (d.online)
            EXPECT_EQ(online.value(d.id), d.value) << d.key;
        else
            EXPECT_EQ(online.value(d.id), otherValue(d)) << d.key;
    }

    o.InitOptionsValue();
    for (const Definition& d : table())
        EXPECT_EQ(o.value(d.id), d.value) << d.key;
}

TEST_F(OptionsTest, SettersRefuseValuesOutsideTheOptionsRange)
{
    COptionsInfo o;
    o.SetAutoSaveTime(0);  // a zero interval would save without pause
    EXPECT_EQ(o.GetAutoSaveTime(), 10u);
    // One check after the three calls is enough: a refused call leaves the value alone, so the
    // last one wrongly accepted would still be there.
    o.SetZoomRatio(0.0f);
    o.SetZoomRatio(-1.0f);
    o.SetZoomRatio(std::numeric_limits<float>::infinity());
    EXPECT_FLOAT_EQ(o.GetZoomRatio(), 1.0f);
    o.SetZoomRatio(1.5f);
    EXPECT_FLOAT_EQ(o.GetZoomRatio(), 1.5f);
    // A default-constructed QColor is invalid. setValue reports a refusal by its result; for the
    // named setters above only the unchanged value shows it.
    EXPECT_FALSE(o.setValue(ClrKeyWord, QColor()));
    EXPECT_FALSE(o.setValue(CommLogType, 256u));
    // Values the callers keep as set even outside the named ones.
    o.SetOnLineValueSys(7);
    EXPECT_EQ(o.GetOnLineValueSys(), 7);
    o.SetOptionsWatchcycle(333);
    EXPECT_EQ(o.GetOptionsWatchcycle(), 333u);
}

TEST_F(OptionsTest, StaticAccessorsActOnTheProcessWideObject)
{
    // Without an object: the defaults; the static setter has nowhere to go.
    EXPECT_EQ(COptionsInfo::GetClrKeyWord(), definition(ClrKeyWord).value.value<QColor>());
    EXPECT_EQ(COptionsInfo::GetVarImportMode(), definition(VarImportMode).value.toUInt());
    COptionsInfo::SetVarAutoDec(false);
    EXPECT_EQ(COptionsInfo::IsVarAutoDec(), definition(VarAutoDec).value.toBool());
    EXPECT_FLOAT_EQ(CGlobalFunc::GetZoomRatio(), 1.0f);

    auto* o = new COptionsInfo;
    CGlobalFunc::SetOptionsInfo(o);
    EXPECT_EQ(CGlobalFunc::GetOptionsInfo(), o);
    // Cleared first, so that the flag found set below can only come from SetColour.
    o->SetColorChanged(false);
    o->SetColour(ClrKeyWord, QColor(Qt::darkCyan));
    EXPECT_TRUE(o->GetColorChanged());
    EXPECT_EQ(COptionsInfo::GetClrKeyWord(), QColor(Qt::darkCyan));
    o->SetVarImportMode(0);
    o->SetSameVarImportMode(0);
    EXPECT_EQ(COptionsInfo::GetVarImportMode(), 0);
    EXPECT_EQ(COptionsInfo::GetSameVarImportMode(), 0);
    COptionsInfo::SetVarAutoDec(!definition(VarAutoDec).value.toBool());
    EXPECT_EQ(COptionsInfo::IsVarAutoDec(), !definition(VarAutoDec).value.toBool());
    CGlobalFunc::SetZoomRatio(2.0f);
    EXPECT_FLOAT_EQ(o->GetZoomRatio(), 2.0f);
    EXPECT_FLOAT_EQ(CGlobalFunc::GetZoomRatio(), 2.0f);

    // Setting the same object again keeps it; another one replaces it.
    CGlobalFunc::SetOptionsInfo(o);
    EXPECT_EQ(CGlobalFunc::GetOptionsInfo(), o);
    // The new object holds the defaults, so the dark cyan set on the old one must no longer be
    // seen through the static accessor.
    CGlobalFunc::SetOptionsInfo(new COptionsInfo);
    EXPECT_EQ(COptionsInfo::GetClrKeyWord(), definition(ClrKeyWord).value.value<QColor>());
}

TEST_F(OptionsTest, FileSectionsRoundTripEveryPersistentOption)
{
    COptionsInfo written;
    for (const Definition& d : table())
        ASSERT_TRUE(written.setValue(d.id, otherValue(d))) << d.key;
    // Texts that would not survive an INI line as they stand.
    written.SetLastOpenDir(QStringLiteral("  /tmp/带空格 \"引号\"\nzweite Zeile\t\\ "));
    // Quotes that belong to the text must come back with it and not be taken for the file's own
    // quoting.
    written.SetDirLib(QStringLiteral("\"quoted\""));
    // The literal is split because a hex escape takes every hex digit that follows: "\x01b" would
    // be the single character 0x1b.
    written.SetLastDPOtherOpenDir(QStringLiteral("a\x01" "b"));

    vp::IniFile ini;
    written.writeTo(ini);
    // Going through the bytes makes encoding and line splitting part of the round trip.
    vp::IniFile reread;
    reread.setData(ini.toData());

    COptionsInfo read;
    QStringList rejected;
    read.readFrom(reread, &rejected);
    EXPECT_TRUE(rejected.isEmpty()) << rejected.join(QLatin1Char(',')).toStdString();
    for (const Definition& d : table()) {
        // The writer held a changed value for session options too, so a default here shows that it
        // did not travel through the file.
        if (d.persistent)
            EXPECT_EQ(read.value(d.id), written.value(d.id)) << d.key;
        else
            EXPECT_EQ(read.value(d.id), d.value) << "session option read from the file: " << d.key;
    }
}

TEST_F(OptionsTest, ReadingSkipsUnknownKeysAndKeepsValuesThatDoNotRead)
{
    // Two outcomes are mixed here: a known key with an unusable value is reported, while
    // NoSuchOption, ZoomRatio and the section Elsewhere are passed over without a report.
    vp::IniFile ini;
    ini.setData(QByteArrayLiteral("[online]\n"
                                  "watchcycle = 1000\n"
                                  "NoSuchOption=42\n"
                                  "CommLogType=lots\n"
                                  "DebugReadBack=maybe\n"
                                  "[Workbench]\n"
                                  "AutoSaveTime=0\n"
                                  "ZoomRatio=3\n"
                                  "[Colors]\n"
                                  "KeyWord=red\n"
                                  "Constant=#00ff00\n"
                                  "[Elsewhere]\n"
                                  "LastOpenDir=/nowhere\n"));
    COptionsInfo o;
    o.SetOptionsCommLogType(2);
    QStringList rejected;
    o.readFrom(ini, &rejected);
    EXPECT_EQ(o.GetOptionsWatchcycle(), 1000u);  // sections and keys ignore case
    EXPECT_EQ(o.GetOptionsCommLogType(), 2);     // kept
    EXPECT_FALSE(o.IsDebugReadBack());
    EXPECT_EQ(o.GetAutoSaveTime(), 10u);
    EXPECT_FLOAT_EQ(o.GetZoomRatio(), 1.0f);     // not an option of the file
    // The name "red" is refused although QColor knows it; the #rrggbb form on the next line of the
    // file is read.
    EXPECT_EQ(o.value(ClrKeyWord), definition(ClrKeyWord).value);
    EXPECT_EQ(o.value(ClrConst).value<QColor>(), QColor(0, 255, 0));
    EXPECT_TRUE(o.GetLastOpenDir().isEmpty());
    // Sorted so that the comparison does not depend on the order in which keys are read.
    rejected.sort();
    // Names are reported in the table's spelling, "Online" for the file's [online]. The extra
    // parentheses keep the macro from splitting the list at its commas.
    EXPECT_EQ(rejected, (QStringList{"Colors/KeyWord", "Online/CommLogType", "Online/DebugReadBack",
                                     "Workbench/AutoSaveTime"}));
}

TEST_F(OptionsTest, QuotedTextsThatAreNotWellFormedAreRefused)
{
    struct Case {
        const char* text;
        bool ok;
        const char* value;
    };
    // Only a leading quote makes a text quoted; the first case therefore keeps its inner quotes.
    // Inside, \x needs two hex digits (\x41 is A), and in the last case the escaped quote leaves
    // the text without an end.
    const Case cases[] = {
        {"plain \"inner\" quotes", true, "plain \"inner\" quotes"},
        {"\"a\\nb\"", true, "a\nb"},
        {"\"\\x41\\x7f\"", true, "A\x7f"},
        {"\"unterminated", false, ""},
        {"\"bad \\q escape\"", false, ""},
        {"\"inner \" quote\"", false, ""},
        {"\"short \\x4\"", false, ""},
        {"\"trailing \\\"", false, ""},
    };
    for (const Case& c : cases) {
        QVariant v;
        EXPECT_EQ(COptionsInfo::fromText(LastOpenDir, QString::fromUtf8(c.text), v), c.ok) << c.text;
        // The value is compared only after success; what a refused text leaves in it is not
        // tested.
        if (c.ok) {
            EXPECT_EQ(v.toString(), QString::fromUtf8(c.value)) << c.text;
        }
    }
}
