// The options file in the program folder: defaults when missing, a round
// trip of changed values, unknown keys left alone, damaged files refused
// with the options untouched.

#include "FullProject.h"

#include <serialize/CVPSerialize.h>

#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/COptionsInfo.h>

#include <base/Paths.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace vp::options;

namespace {

// Points the program folder at a temporary one, so the tests never touch a real options file
// there. The folder and the options object are process-wide, which is why both are set before a
// test and cleared after it.
class OptionsFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        vp::paths::setProgramDir(m_dir.path());
        // Tests start without an options object, so each one decides whether reading has to make
        // one or fill one.
        CGlobalFunc::SetOptionsInfo(nullptr);
    }
    void TearDown() override
    {
        CGlobalFunc::SetOptionsInfo(nullptr);
        vp::paths::setProgramDir(QString());
    }
    QString file() const { return m_dir.filePath(QStringLiteral("options.ini")); }

    // Every option as the file would write it.
    static QStringList values(const COptionsInfo& o)
    {
        QStringList v;
        for (const Definition& d : table())
            v << QStringLiteral("%1=%2").arg(QLatin1String(d.key), COptionsInfo::toText(d.id, o.value(d.id)));
        return v;
    }

    QTemporaryDir m_dir;
};

}  // namespace

TEST_F(OptionsFile, MissingFileGivesTheDefaults)
{
    // Ties file() to the path the serializer uses; the other tests rely on the two being equal.
    EXPECT_EQ(CVPSerialize::OptionsFilePath(), file());
    // There is neither a file nor an options object at this point, so reading has to create the
    // object and must not throw.
    CVPSerialize().ReadOptions();
    COptionsInfo* o = CGlobalFunc::GetOptionsInfo();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(values(*o), values(COptionsInfo()));
}

TEST_F(OptionsFile, ChangedValuesSurviveSaveAndRead)
{
    auto* o = new COptionsInfo;
    CGlobalFunc::SetOptionsInfo(o);
    o->SetOptionsWatchcycle(1000);
    o->SetOptionsCommLogType(2);
    o->SetAutoSaveAfterDownloadFlag(false);
    COptionsInfo::SetVarAutoDec(false);
    o->SetOnLineValueSys(3);
    o->SetVarImportMode(0);
    o->SetSameVarImportMode(0);
    o->SetLastOpenDir(QStringLiteral("/home/用户/工程 A"));
    // The leading space, the line break and the characters ; = # [ ] all have a meaning or get
    // lost in plain INI text, so they come back only if the writer escapes them.
    o->SetDirLib(QStringLiteral(" lead;=#[x] \n"));
    o->SetColour(ClrHighLight, QColor(1, 2, 3));
    o->SetAutoSaveTime(25);
    o->SetZoomRatio(1.7f);  // session only
    // Taken before the save and includes the zoom of 1.7, which is why the comparison below treats
    // that one option separately.
    const QStringList saved = values(*o);
    ASSERT_TRUE(CVPSerialize().SaveOptions());
    EXPECT_FALSE(readAll(file()).contains("ZoomRatio"));
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("options.ini")});

    // Start-up: a fresh object with its defaults, then the file.
    CGlobalFunc::SetOptionsInfo(new COptionsInfo);
    CVPSerialize().ReadOptions();
    COptionsInfo* read = CGlobalFunc::GetOptionsInfo();
    // Looks entries up by d.id in a list built in table order, so an option's id has to equal its
    // position in table().
    for (const Definition& d : table()) {
        if (d.id == ZoomRatio)
            EXPECT_FLOAT_EQ(read->GetZoomRatio(), 1.0f);
        else
            EXPECT_EQ(values(*read).at(d.id), saved.at(d.id));
    }
}

TEST_F(OptionsFile, UnknownKeysAreIgnoredAndKept)
{
    ASSERT_TRUE(writeAll(file(), QByteArrayLiteral("; written by a newer workbench\n"
                                                   "[Online]\n"
                                                   "WatchCycle=250\n"
                                                   "FutureOption=on\n"
                                                   "[Future]\n"
                                                   "Key=value\n")));
    CVPSerialize().ReadOptions();
    EXPECT_EQ(CGlobalFunc::GetOptionsInfo()->GetOptionsWatchcycle(), 250u);
    // Changes one known key, so the checks can tell an updated line from lines that were merely
    // left in place.
    CGlobalFunc::GetOptionsInfo()->SetOptionsWatchcycle(1000);
    ASSERT_TRUE(CVPSerialize().SaveOptions());
    const QByteArray after = readAll(file());
    // The leading comment survives, so saving updates the text already in the file and does not
    // write it from scratch.
    EXPECT_TRUE(after.startsWith("; written by a newer workbench\n"));
    EXPECT_TRUE(after.contains("FutureOption=on"));
    EXPECT_TRUE(after.contains("[Future]\nKey=value"));
    EXPECT_TRUE(after.contains("WatchCycle=1000"));
}

TEST_F(OptionsFile, DamagedFileThrowsAndChangesNothing)
{
    // Three of the damaged files set WatchCycle to 250 before the bad part, so a reader that
    // applies values as it goes would be caught changing the 1000 set below. The NUL case passes
    // its length, 9 + 15 + 5 = 29, because the text would otherwise end at the first NUL. The last
    // case has 9 + 1048576 + 10 = 1048595 bytes, just over 1 MiB.
    const struct {
        const char* what;
        QByteArray bytes;  // empty: a folder stands in place of the file
    } cases[] = {
        {"a folder", QByteArray()},
        {"NUL bytes", QByteArray("[Online]\nWatchCycle=250\n\0\0\0\x01\x02", 29)},
        {"not UTF-8", QByteArray("[Online]\nWatchCycle=250\n\xff\xfe\xb0\n")},
        {"not INI lines", QByteArray("<?xml version=\"1.0\"?>\n<options/>\n")},
        {"truncated header", QByteArray("[Online\nWatchCycle=250\n")},
        {"too large", QByteArray("[Online]\n") + QByteArray((1 << 20) + 10, 'x')},
    };
    auto* o = new COptionsInfo;
    CGlobalFunc::SetOptionsInfo(o);
    o->SetOptionsWatchcycle(1000);
    const QStringList before = values(*o);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous round may have left a file or a folder under this name. Both removals are
        // tried, and the one that does not apply simply fails.
        QFile::remove(file());
        QDir(m_dir.path()).rmdir(QStringLiteral("options.ini"));
        if (c.bytes.isEmpty())
            ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("options.ini")));
        else
            ASSERT_TRUE(writeAll(file(), c.bytes));
        // A flag and a catch block are used because the exception's message is checked too: it has
        // to name the file.
        bool thrown = false;
        try {
            CVPSerialize().ReadOptions();
        } catch (const vp::SerializeError& e) {
            thrown = true;
            EXPECT_TRUE(e.message().contains(QStringLiteral("options.ini"))) << e.what();
        }
        EXPECT_TRUE(thrown);
        // The object must be the same one and not a fresh copy, as o is still used afterwards.
        EXPECT_EQ(CGlobalFunc::GetOptionsInfo(), o);
        EXPECT_EQ(values(*o), before);
    }
    QDir(m_dir.path()).rmdir(QStringLiteral("options.ini"));

    // Start-up catches it and goes on with the defaults; the next save
    // replaces the damaged file with a good one.
    ASSERT_TRUE(writeAll(file(), QByteArray("garbage\n")));
    try {
        CVPSerialize().ReadOptions();
        ADD_FAILURE() << "no exception";
    } catch (const vp::SerializeError&) {
        // Puts the same object back to its defaults; until here it still carries the watch cycle
        // of 1000.
        CGlobalFunc::GetOptionsInfo()->InitOptionsValue();
    }
    ASSERT_TRUE(CVPSerialize().SaveOptions());
    // Drops the object so that the values compared below come from a new one filled by the read.
    CGlobalFunc::SetOptionsInfo(nullptr);
    EXPECT_NO_THROW(CVPSerialize().ReadOptions());
    EXPECT_EQ(values(*CGlobalFunc::GetOptionsInfo()), values(COptionsInfo()));
}

TEST_F(OptionsFile, FailedSaveKeepsTheOldFile)
{
    CGlobalFunc::SetOptionsInfo(new COptionsInfo);
    ASSERT_TRUE(CVPSerialize().SaveOptions());
    const QByteArray old = readAll(file());
    CGlobalFunc::GetOptionsInfo()->SetOptionsWatchcycle(250);
    {
        // Sixteen bytes cannot even hold "[Online]", a line break and "WatchCycle=250", which take
        // 8 + 1 + 14 = 23. The block ends the limit before the next files are written.
        FileSizeLimit limit(16);
        ASSERT_TRUE(limit.ok());
        EXPECT_FALSE(CVPSerialize().SaveOptions());
    }
    EXPECT_EQ(readAll(file()), old);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("options.ini")});

    // A program folder that is a file: nothing can be written there, so the
    // options go to the user's configuration folder (a temporary one here).
    ASSERT_TRUE(writeAll(m_dir.filePath(QStringLiteral("bin")), QByteArray("x")));
    // The program folder is now a regular file, so a path below it cannot be created, whatever
    // rights the process has.
    vp::paths::setProgramDir(m_dir.filePath(QStringLiteral("bin")));
    const QString config = m_dir.filePath(QStringLiteral("config"));
    // The old value is kept to be put back. qgetenv gives a null array for an unset variable,
    // which the isNull check further down tells apart from one set to an empty text.
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    // Has to happen before the save, or the fallback would write into the real configuration
    // folder of whoever runs the test.
    qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
    // Falling back counts as success: the caller gets true although the program folder could not
    // take the file.
    EXPECT_TRUE(CVPSerialize().SaveOptions());
    const QString own = vp::paths::userFile(QStringLiteral("options.ini"));
    EXPECT_TRUE(own.startsWith(config)) << own.toStdString();
    EXPECT_TRUE(QFileInfo::exists(own));
    if (oldConfig.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", oldConfig);
    // Without an options object there is nothing to write.
    CGlobalFunc::SetOptionsInfo(nullptr);
    EXPECT_FALSE(CVPSerialize().SaveOptions());
}
