// The workbench configuration pass-through, the target file and the paths
// of an installation (a fixture copy in a temporary folder).

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CTrgCfgInfo.h>

#include <testsupport/InstallFixture.h>

#include <base/IniFile.h>
#include <base/Local8.h>
#include <base/Paths.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using vp::test::InstallFixture;

namespace {

// Checks what the static functions of CAppGlobalFunc and a CTrgCfgInfo report after reading an
// installation fixture, and how paths and the recent list are written and read back. The helper
// loads the fixture's ini file and passes it to each section reader, and the tests that need a
// configuration call it first. What is set lives in static state and outlasts a test, so each test
// sets the version, controller or switch it depends on. The path tests work on real files in
// temporary folders.
void readConfiguration(const InstallFixture& install)
{
    vp::IniFile ini;
    // ASSERT_TRUE needs a function returning void. On failure it leaves only this helper, and the
    // calling test goes on to its own expectations.
    ASSERT_TRUE(ini.load(install.programDir() + QStringLiteral("/VP_PLC_CombineLib.ini")));
    CAppGlobalFunc::DelCombineMap();
    CAppGlobalFunc::FillSFCConfigInfo(ini);
    CAppGlobalFunc::FillTaskConfigInfo(ini);
    CAppGlobalFunc::FillPrivateLibInfo(ini);
    CAppGlobalFunc::FillSysLibInfo(ini);
    CAppGlobalFunc::FillStringTOResourceID();
}

}  // namespace

TEST(Configuration, ReadersTakeTheirSections)
{
    InstallFixture install;
    ASSERT_TRUE(install.isValid());
    readConfiguration(install);
    EXPECT_EQ(CAppGlobalFunc::GetSFCConfigInfo()->maxSteps, 512u);
    EXPECT_EQ(CAppGlobalFunc::GetSFCConfigInfo()->maxActionsPerStep, 16u);
    EXPECT_EQ(CAppGlobalFunc::GetDefaultTaskCycle(), 20000);
    EXPECT_EQ(CAppGlobalFunc::GetPrivateLibraries(), QStringList{QStringLiteral("Private.vlk")});
    // value() gives an empty string for a missing key, so this comparison also proves that the
    // entry was read.
    EXPECT_EQ(CAppGlobalFunc::GetdbStringTable().value(61902), QStringLiteral("WQZ控制器操作"));

    // Given in lower case on purpose: the target folder below must come out with V3.1.6B1 in
    // capitals.
    CAppGlobalFunc::SetSoftWareVersionDescribe(QStringLiteral("v3.1.6b1"));
    EXPECT_EQ(CAppGlobalFunc::GetLibRefPath(), install.root() + QStringLiteral("/Library"));
    EXPECT_EQ(CAppGlobalFunc::GetTargetDir(), install.root() + QStringLiteral("/Target/Config/V3.1.6B1"));
    // A version the configuration does not know falls back to the standard folders.
    CAppGlobalFunc::SetSoftWareVersionDescribe(QStringLiteral("V9"));
    EXPECT_EQ(CAppGlobalFunc::GetLibRefPath(), vp::paths::libraryDir());
    EXPECT_EQ(CAppGlobalFunc::GetHardWareRefPath(), vp::paths::hardwareDir());
}

TEST(Configuration, SwitchesAndTheirDefaults)
{
    // Zero is not accepted as a number of array elements and gives the default of 1000, while 64
    // is taken as it is.
    CAppGlobalFunc::SetArrayShowNum(0);
    EXPECT_EQ(CAppGlobalFunc::GetArrayShowNum(), 1000);
    CAppGlobalFunc::SetArrayShowNum(64);
    EXPECT_EQ(CAppGlobalFunc::GetArrayShowNum(), 64);
    // Here only the negative value gives the default, 20. Zero is a valid setting and must be
    // kept, unlike for the array number above.
    CAppGlobalFunc::SetMaxRedoUndoNum(-1);
    EXPECT_EQ(CAppGlobalFunc::GetMaxRedoUndoNum(), 20);
    CAppGlobalFunc::SetMaxRedoUndoNum(0);
    EXPECT_EQ(CAppGlobalFunc::GetMaxRedoUndoNum(), 0);
    CAppGlobalFunc::SetQTWSupportVarForce(true);
    EXPECT_TRUE(CAppGlobalFunc::GetQTWSupportVarForce());
}

TEST(TargetConfiguration, ReadsTheControllerFile)
{
    InstallFixture install;
    readConfiguration(install);
    CAppGlobalFunc::SetSoftWareVersionDescribe(QStringLiteral("V3.1.6B1"));
    // The version and the controller name must be set before ReadTrgFile(), which gets no
    // arguments and whose result depends on the controller name. The name is stored in capitals.
    CAppGlobalFunc::SetMainControlName(QStringLiteral("xc-200"));
    EXPECT_EQ(CAppGlobalFunc::GetMainControlName(), QStringLiteral("XC-200"));

    CTrgCfgInfo info;
    // Registers a pointer to a local object, which is why the test sets it back to null before
    // info goes out of scope.
    CAppGlobalFunc::SetTrgCfgInfo(&info);
    ASSERT_TRUE(info.ReadTrgFile());
    EXPECT_EQ(info.Target().name, QStringLiteral("XC-200"));
    EXPECT_EQ(info.Target().cpuType, 0x0101);
    EXPECT_EQ(info.m_maxPOUs, 64);
    EXPECT_EQ(info.m_maxTasks, 4);
    EXPECT_EQ(info.m_minTaskCycle, 2500);
    EXPECT_EQ(info.m_areaI, 1024u);
    EXPECT_EQ(info.m_defaultLibraries, QStringList{QStringLiteral("Standard.vlk")});
    // The size is asserted before an element is read, so a short list ends the test instead of
    // indexing past its end.
    ASSERT_EQ(info.GetLibCatalogs()->entries.size(), 1);
    EXPECT_EQ(info.GetLibCatalogs()->entries[0].category, QStringLiteral("System"));
    ASSERT_EQ(info.GetFontList().size(), 2);
    EXPECT_EQ(info.GetFontList()[1].face, QStringLiteral("arial"));
    EXPECT_EQ(info.GetFontList()[1].weight, 700);
    // The block name is matched in any case, and a result of 0 is what ADD gets.
    EXPECT_EQ(info.GetBoxENFlag(QStringLiteral("ton")), 1);
    EXPECT_EQ(info.GetBoxENFlag(QStringLiteral("MOVE")), 3);
    EXPECT_EQ(info.GetBoxENFlag(QStringLiteral("ADD")), 0);
    // Neither the folder nor the case of the file name counts for a system library.
    EXPECT_TRUE(CAppGlobalFunc::IsSysLibFile(QStringLiteral("C:\\libs\\standard.VLK")));
    EXPECT_FALSE(CAppGlobalFunc::IsSysLibFile(QStringLiteral("Mine.vlk")));
    EXPECT_EQ(CAppGlobalFunc::GetTargetVersionFromTrgFile(), 3);
    EXPECT_EQ(CAppGlobalFunc::GetHardWareVersionFromTrgFile(), 2);

    // Asks for XC-100 while XC-200 is the current controller, so the answer must come from the
    // arguments and not from the current selection.
    const tagCtrlTarget small = CAppGlobalFunc::GetCtrlTargetCfg(QStringLiteral("XC-100"), QStringLiteral("V3.1.6B1"));
    EXPECT_TRUE(small.valid);
    EXPECT_EQ(small.platform, 4098);
    EXPECT_EQ(small.debug, 0);
    EXPECT_EQ(CAppGlobalFunc::GetCPUNameThroughID(0x0201, QStringLiteral("V3.1.6B1")), QStringLiteral("XC-100"));
    // An id that no controller has gives an empty name.
    EXPECT_EQ(CAppGlobalFunc::GetCPUNameThroughID(0x0999, QStringLiteral("V3.1.6B1")), QString());

    // An unknown controller keeps the defaults.
    CAppGlobalFunc::SetMainControlName(QStringLiteral("NONE"));
    // The object still holds the values of the successful read. The failed one must not leave
    // them: the POU limit goes from 64 back to 1024 and the library list becomes empty.
    EXPECT_FALSE(info.ReadTrgFile());
    EXPECT_EQ(info.m_maxPOUs, 1024);
    EXPECT_TRUE(info.m_defaultLibraries.isEmpty());
    CAppGlobalFunc::SetTrgCfgInfo(nullptr);
}

TEST(Paths, FolderAndRecentList)
{
    InstallFixture install;
    EXPECT_EQ(CAppGlobalFunc::getPlcPath(), install.root());
    EXPECT_EQ(CAppGlobalFunc::GetInstancePrjPath(), install.programDir() + QLatin1Char('/'));
    EXPECT_EQ(CAppGlobalFunc::GetHWFileDir(), install.root() + QLatin1Char('/'));
    // Backslashes become slashes and a closing slash is added, so callers can append a file name
    // directly.
    CAppGlobalFunc::SetProjectFileDir(QStringLiteral("C:\\work\\plant"));
    EXPECT_EQ(CAppGlobalFunc::GetProjectFileDir(), QStringLiteral("C:/work/plant/"));

    // Covers three cases in one list: a plain path, one whose backslashes are converted, and an
    // empty entry that must not reach the file. The empty file argument selects recent.list in the
    // program folder.
    QStringList recent = {QStringLiteral("/a/one.vpk"), QStringLiteral("C:\\b\\two.vlk"), QString()};
    ASSERT_TRUE(CAppGlobalFunc::DealRecentProList(QString(), recent, true));
    QFile file(install.programDir() + QStringLiteral("/recent.list"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("/a/one.vpk\nC:/b/two.vlk\n"));
    QStringList read;
    ASSERT_TRUE(CAppGlobalFunc::DealRecentProList(QString(), read, false));
    EXPECT_EQ(read, QStringList({QStringLiteral("/a/one.vpk"), QStringLiteral("C:/b/two.vlk")}));
}

// recent.list is written in the local code page (GBK); a list that is valid
// UTF-8 (as the workbench wrote it before) is read as UTF-8, anything else
// as GBK. A path GBK cannot hold keeps the whole list in UTF-8.
TEST(Paths, RecentListEncodings)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("recent.list"));
    const QString chinese = QStringLiteral("C:/工程/泵站.vpk");
    const QString emoji = QStringLiteral("/w/\U0001F600.vpk");
    // A row with written goes through the writer, otherwise bytes becomes the file. Empty
    // expectedBytes means that the file's content is not compared, and read is checked for every
    // row.
    const struct {
        const char* what;
        QStringList written;  // written through the list, or
        QByteArray bytes;     // these bytes as the file
        QByteArray expectedBytes;
        QStringList read;
    } rows[] = {
        {"GBK out", {chinese, QStringLiteral("/a/b.vpk")}, {}, vp::local8::encode(chinese) + "\n/a/b.vpk\n",
         {chinese, QStringLiteral("/a/b.vpk")}},
        {"an earlier UTF-8 list", {}, chinese.toUtf8() + "\n", {}, {chinese}},
        {"a GBK list", {}, vp::local8::encode(chinese) + "\r\n", {}, {chinese}},
        {"a path GBK cannot hold", {chinese, emoji}, {}, (chinese + "\n" + emoji + "\n").toUtf8(), {chinese, emoji}},
        {"the third line empty", {}, "/a.vpk\n/b.vpk\n\n/c.vpk\n", {}, {"/a.vpk", "/b.vpk"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Removes the file of the row before, so a writer that did nothing cannot pass on old
        // content.
        QFile::remove(file);
        if (!row.written.isEmpty()) {
            // The function takes the list by reference because it also fills it when reading, so
            // the const row needs a copy.
            QStringList list = row.written;
            ASSERT_TRUE(CAppGlobalFunc::DealRecentProList(file, list, true));
        } else {
            // out is local to this branch; its destructor flushes and closes the file before the
            // list is read below.
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(row.bytes);
        }
        if (!row.expectedBytes.isEmpty()) {
            QFile in(file);
            ASSERT_TRUE(in.open(QIODevice::ReadOnly));
            EXPECT_EQ(in.readAll(), row.expectedBytes);
        }
        QStringList read;
        ASSERT_TRUE(CAppGlobalFunc::DealRecentProList(file, read, false));
        // Reading ends at the first empty line: in the last row /c.vpk stands after it and is not
        // returned. The GBK row also shows that a carriage return is not kept in the path.
        EXPECT_EQ(read, row.read);
    }
}

TEST(Paths, FileNamesFoldersAndDiskSpace)
{
    QTemporaryDir dir;
    // Opening the temporary QFile for writing creates an empty file, which is closed again at the
    // end of the statement.
    QFile(dir.filePath(QStringLiteral("Plant"))).open(QIODevice::WriteOnly);
    // The last argument selects a comparison by case: PLANT matches the file Plant only when it is
    // false.
    EXPECT_TRUE(CAppGlobalFunc::isFileSameName(dir.path(), QStringLiteral("PLANT"), false));
    EXPECT_FALSE(CAppGlobalFunc::isFileSameName(dir.path(), QStringLiteral("PLANT"), true));
    // The folder does not exist yet, and the question must still get an answer for its disk.
    EXPECT_TRUE(CAppGlobalFunc::IsDiskSpaceSufficient(dir.filePath(QStringLiteral("not/yet/there")), 1));

    QDir(dir.path()).mkpath(QStringLiteral("src/sub"));
    QFile(dir.filePath(QStringLiteral("src/a.txt"))).open(QIODevice::WriteOnly);
    // The target lies inside the source, so a copy that went down into subfolders could meet its
    // own output. Only the files directly in src are copied: a.txt arrives and sub does not.
    ASSERT_TRUE(CAppGlobalFunc::CopyToFile(dir.filePath(QStringLiteral("src")) + QLatin1Char('/'),
                                           dir.filePath(QStringLiteral("src/bef")) + QLatin1Char('/')));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("src/bef/a.txt"))));
    EXPECT_FALSE(QDir(dir.filePath(QStringLiteral("src/bef/sub"))).exists());
}
