// Open, save and save-as as the workbench commands call them: what the
// document becomes after a good open, every refused file shown through the
// UI seam with the open model untouched, and saves that fail keeping the
// old file, the model and the document's flags.

#include "FullProject.h"

#include <serialize/CVPSerialize.h>
#include <serialize/ProjectFile.h>

#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/COptionsInfo.h>

#include <testsupport/FakeContainers.h>
#include <testsupport/ModelDump.h>
#include <testsupport/ScriptedUiHost.h>

#include <base/Bytes.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QLockFile>
#include <QTemporaryDir>

using vp::ProjectFile;
using vp::test::ModelDump;
using vp::test::ProjectBuilder;
using vp::test::ScriptedUiHost;

namespace {

// What an open or a save must not change when it fails.
struct DocumentState {
    QString dump;
    vp::DocumentInfo info;
    QString path, dir, name;
    // Five neighbours of one type: the initializer in of() fills them by position, so a changed
    // order here compiles without complaint and compares the wrong flags.
    quint8 type, newFlag, isNew, modified, readOnly;

    // Joins the model of the given station with the application-wide document values. Everything
    // is held by value, so a snapshot stays as it was while the document changes.
    static DocumentState of(const CStation& station)
    {
        return {ModelDump::dump(station),
                CAppGlobalFunc::GetDocumentInfo(),
                CAppGlobalFunc::GetProjectFilePath(),
                CAppGlobalFunc::GetProjectFileDir(),
                CAppGlobalFunc::GetProjectName(),
                CAppGlobalFunc::GetProjectType(),
                CAppGlobalFunc::GetNewProjectFlag(),
                CAppGlobalFunc::GetIsNewProject(),
                CAppGlobalFunc::GetModifiedProjectFlag(),
                CAppGlobalFunc::GetVPReadOnly()};
    }
    // Uses EXPECT throughout, so one failing comparison does not hide the others.
    void expectEqual(const DocumentState& o) const
    {
        // firstDifference gives an empty text for equal dumps. Comparing that with "" prints the
        // first differing place instead of two whole dumps.
        EXPECT_EQ(ModelDump::firstDifference(dump, o.dump).toStdString(), "");
        EXPECT_TRUE(info == o.info);
        EXPECT_EQ(path, o.path);
        EXPECT_EQ(dir, o.dir);
        EXPECT_EQ(name, o.name);
        EXPECT_EQ(type, o.type);
        EXPECT_EQ(newFlag, o.newFlag);
        EXPECT_EQ(isNew, o.isNew);
        EXPECT_EQ(modified, o.modified);
        EXPECT_EQ(readOnly, o.readOnly);
    }
};

class OpenSave : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test writes outside a
        // valid temporary folder.
        ASSERT_TRUE(m_dir.isValid());
        // A new options object for each test, because opens store the last folder in it and the
        // tests check that value.
        CGlobalFunc::SetOptionsInfo(new COptionsInfo);
    }
    void TearDown() override
    {
        CGlobalFunc::SetOptionsInfo(nullptr);
        // The document flags are process-wide and would otherwise carry over into the next test.
        CAppGlobalFunc::ResetDocumentFlags();
    }
    QString path(const QString& relative) const { return m_dir.filePath(relative); }

    // The full project as a never-written document placed at file.
    void placeNewDocument(const QString& file)
    {
        // Prepares the folder and the application-wide values only; no project file is written.
        // The project type is left as it is. For "lib/Motion.vlk" the name becomes "Motion", since
        // completeBaseName drops just the last suffix.
        const QFileInfo info(file);
        QDir().mkpath(info.absolutePath());
        CAppGlobalFunc::SetProjectFilePath(info.absoluteFilePath());
        CAppGlobalFunc::SetProjectFileDir(info.absolutePath());
        CAppGlobalFunc::SetProjectName(info.completeBaseName());
        // Both flags start at 1, so a test can see a successful save clear them and a failed one
        // leave them.
        CAppGlobalFunc::SetNewProjectFlag(1);
        CAppGlobalFunc::SetIsNewProject(1);
    }

    QTemporaryDir m_dir;
};

}  // namespace

TEST_F(OpenSave, SaveAsThenOpenGivesTheSameDocument)
{
    ScriptedUiHost ui;
    QString expected;
    {
        // The builder lives in its own block: when it ends, no current station is left, which the
        // open further down needs in order to make one itself.
        ProjectBuilder b;
        ASSERT_EQ(buildFullProject(b), QString());
        placeNewDocument(path(QStringLiteral("plants/水处理/水处理.vpk")));
        ASSERT_EQ(CVPSerialize().SaveasVpk(), 1);
        EXPECT_EQ(CAppGlobalFunc::GetNewProjectFlag(), 0);
        EXPECT_EQ(CAppGlobalFunc::GetIsNewProject(), 0);
        // Hidden files are listed as well, so a temporary or lock file left beside the project
        // would fail this.
        EXPECT_EQ(QDir(path(QStringLiteral("plants/水处理"))).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("水处理.vpk")});
        // Has to be taken inside the block, while the builder's station still exists.
        expected = ModelDump::dump(*b.station());
    }
    ASSERT_EQ(CAppGlobalFunc::GetStation(), nullptr);
    CAppGlobalFunc::ResetDocumentFlags();
    // Both flags are raised on purpose. After a plain reset they would already be 0, and the
    // checks after the open would prove nothing.
    CAppGlobalFunc::SetModifiedProjectFlag(1);
    CAppGlobalFunc::SetCompileProjectFlag(1);

    // No station: the open makes one and keeps it.
    CVPSerialize serializer;
    ASSERT_EQ(serializer.OpenProject(path(QStringLiteral("plants/水处理/水处理.vpk"))), 1) << serializer.LastMessage().toStdString();
    // The station made by the open has no other owner in this test, so the pointer takes it over
    // and frees it even if a later assertion returns early.
    std::unique_ptr<CStation> station(CAppGlobalFunc::GetStation());
    ASSERT_NE(station, nullptr);
    EXPECT_EQ(ModelDump::firstDifference(ModelDump::dump(*station), expected).toStdString(), "");
    EXPECT_EQ(CAppGlobalFunc::GetProjectFilePath(), path(QStringLiteral("plants/水处理/水处理.vpk")));
    // An open stores the folder with a trailing slash, unlike placeNewDocument, which stores it
    // without one.
    EXPECT_EQ(CAppGlobalFunc::GetProjectFileDir(), path(QStringLiteral("plants/水处理/")));
    EXPECT_EQ(CAppGlobalFunc::GetProjectName(), QStringLiteral("水处理"));
    EXPECT_EQ(CAppGlobalFunc::GetProjectType(), vp::ProjectType::Project);
    EXPECT_EQ(CAppGlobalFunc::GetModifiedProjectFlag(), 0);
    EXPECT_EQ(CAppGlobalFunc::GetCompileProjectFlag(), 0);
    EXPECT_EQ(CAppGlobalFunc::GetNewProjectFlag(), 0);
    EXPECT_EQ(CAppGlobalFunc::GetVPReadOnly(), 0);
    EXPECT_TRUE(station->IsProjectFolderLocked());
    // The remembered folder is the one above the project's own folder: for plants/水处理/水处理.vpk it
    // is plants.
    EXPECT_EQ(CGlobalFunc::GetOptionsInfo()->GetLastOpenDir(), path(QStringLiteral("plants")));
    EXPECT_TRUE(ui.records().isEmpty());
    // Clears the current station before the unique_ptr deletes it, so the application is not left
    // with a dangling pointer.
    CAppGlobalFunc::SetStation(nullptr);
}

TEST_F(OpenSave, LibraryRoundTripAndTheKindFollowsTheDocument)
{
    ScriptedUiHost ui;
    ProjectBuilder b;
    b.project(QStringLiteral("Motion"), vp::ProjectType::Library)
        .type(QStringLiteral("TYPE AxisRef : STRUCT id : INT; END_STRUCT END_TYPE"))
        .pou(QStringLiteral("FUNCTION_BLOCK MC_Power VAR_INPUT Axis : AxisRef; Enable : BOOL; END_VAR"), QString());
    ASSERT_TRUE(b.ok()) << b.errors().join('\n').toStdString();
    placeNewDocument(path(QStringLiteral("lib/Motion.vlk")));
    ASSERT_EQ(CVPSerialize().SaveasVlk(), 1);
    // SavePrj on a library still writes a library: the file's kind and its
    // content agree whichever command was used.
    ASSERT_EQ(CVPSerialize().SavePrj(), 1);
    // The first four bytes tell the file's kind, so this holds after SavePrj and not just after
    // SaveasVlk.
    EXPECT_TRUE(readAll(path(QStringLiteral("lib/Motion.vlk"))).startsWith("VLKF"));
    // Dumped before the second builder puts its own station in place as the current one.
    const QString expected = ModelDump::dump(*b.station());

    ProjectBuilder other;  // a current station with another model
    other.pou(QStringLiteral("PROGRAM Elsewhere"), QString());
    // The open fills the station that is already current, so the next check reads the model from
    // other. Folder, name and suffix all differ in case from lib/Motion.vlk, and the project name
    // checked below is the spelling on disk, "Motion", not the requested "motion".
    ASSERT_EQ(CVPSerialize().OpenSpecPathVpk(path(QStringLiteral("LIB/motion.VLK"))), 1);  // letter case found
    EXPECT_EQ(ModelDump::firstDifference(ModelDump::dump(*other.station()), expected).toStdString(), "");
    EXPECT_EQ(CAppGlobalFunc::GetProjectType(), vp::ProjectType::Library);
    EXPECT_EQ(CAppGlobalFunc::GetProjectName(), QStringLiteral("Motion"));
    EXPECT_FALSE(other.station()->IsProjectFolderLocked());  // libraries are not locked
    EXPECT_TRUE(ui.records().isEmpty());
}

TEST_F(OpenSave, RefusedFilesShowTheirMessageAndChangeNothing)
{
    ProjectBuilder saved;
    ASSERT_EQ(buildFullProject(saved), QString());
    placeNewDocument(path(QStringLiteral("good/good.vpk")));
    {
        // This host ends with the block, so each case below can script a host of its own.
        ScriptedUiHost ui;
        ASSERT_EQ(CVPSerialize().SaveasVpk(), 1);
    }
    const QByteArray good = readAll(path(QStringLiteral("good/good.vpk")));
    QByteArray newer = good;
    {
        vp::ByteWriter w(newer);
        // Overwrites the four-byte little-endian version at offset 8. All other bytes stay as
        // saved, so the expected answer is the version message and not the one for a damaged file.
        w.patchU32le(8, vp::SERILIZEVERSION + 1);
        newer = w.take();
    }
    QByteArray flipped = good;
    // Flips one bit in the middle, in a file of 1001 bytes the byte at index 500. The length stays
    // the same, so a length check alone cannot notice it.
    flipped[good.size() / 2] = char(flipped[good.size() / 2] ^ 0x10);

    // The open document: another project, modified, at its own place.
    ProjectBuilder open;
    open.pou(QStringLiteral("PROGRAM Current VAR x : INT; END_VAR"), QStringLiteral("x := 1;"));
    // Counts the loads it is asked for, which shows whether any part of a refused file got as far
    // as the hardware container.
    vp::test::FakeDpContainer dp;
    open.station()->SetBaseDpContainer(&dp);
    placeNewDocument(path(QStringLiteral("current/current.vpk")));
    CAppGlobalFunc::SetNewProjectFlag(0);
    CAppGlobalFunc::SetIsNewProject(0);
    // Set to 1 so that a refused open which wrongly cleared the flag would show in the comparison.
    CAppGlobalFunc::SetModifiedProjectFlag(1);
    // Taken after the whole setup, since anything changed later would count as a change made by
    // the open.
    const DocumentState before = DocumentState::of(*open.station());

    const QString corrupted = QStringLiteral("文件已损坏，无法打开！");
    // A null target means that bytes go into bad.vpk, an empty one stands for an empty path, and
    // any other is a path in the temporary folder; "good" is the folder made by the first save.
    // The 17 bytes of the truncated header still contain the version at offsets 8 to 11, so a
    // readable version is not enough to accept a file.
    const struct {
        const char* what;
        QByteArray bytes;  // written to bad.vpk unless target is given
        const char* target;
        QString message;
    } cases[] = {
        {"missing file", QByteArray(), "nowhere.vpk", QStringLiteral("文件不存在！")},
        {"no path", QByteArray(), "", QStringLiteral("文件不存在！")},
        {"a folder", QByteArray(), "good", QStringLiteral("文件不存在！")},
        {"empty file", QByteArray(), nullptr, corrupted},
        {"truncated", good.left(good.size() - 9), nullptr, corrupted},
        {"truncated header", good.left(17), nullptr, corrupted},
        {"flipped byte", flipped, nullptr, corrupted},
        {"not ours", QByteArray("PK\x03\x04 a zip archive, not a project"), nullptr, corrupted},
        {"newer version", newer, nullptr, QStringLiteral("文件版本高于当前软件版本，无法打开！")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString file;
        if (c.target) {
            // An empty target must not go through path(), which would turn it into the temporary
            // folder itself.
            file = QByteArray(c.target).isEmpty() ? QString() : path(QString::fromUtf8(c.target));
        } else {
            file = path(QStringLiteral("bad.vpk"));
            ASSERT_TRUE(writeAll(file, c.bytes));
        }
        ScriptedUiHost ui;
        // One message is scripted for each case, and pending() at 0 afterwards shows that it
        // really appeared.
        ui.expectMessage(c.message, vp::ui::Ok);
        CVPSerialize serializer;
        EXPECT_EQ(serializer.OpenProject(file), 0);
        EXPECT_EQ(serializer.LastMessage(), c.message);
        EXPECT_EQ(ui.pending(), 0);
        // Compares the pointers: a refused open may not swap the station, even for one with an
        // equal model.
        EXPECT_EQ(CAppGlobalFunc::GetStation(), open.station());
        DocumentState::of(*open.station()).expectEqual(before);
        EXPECT_TRUE(CGlobalFunc::GetOptionsInfo()->GetLastOpenDir().isEmpty());
    }
    EXPECT_EQ(dp.loads, 0) << "the hardware container took a section of a refused file";
    // dp is declared after open and so is destroyed first. Detaching it keeps the station from
    // holding a pointer to a dead container.
    open.station()->SetBaseDpContainer(nullptr);

    // Without a station a refused file leaves none behind.
    ASSERT_TRUE(writeAll(path(QStringLiteral("bad.vpk")), QByteArray("not a project")));
    // Only removes the station as the current one; the builder still has it, and it is put back at
    // the end of the test.
    CAppGlobalFunc::SetStation(nullptr);
    ScriptedUiHost ui;
    ui.expectMessage(corrupted, vp::ui::Ok);
    EXPECT_EQ(CVPSerialize().OpenSpecPathVpk(path(QStringLiteral("bad.vpk"))), 0);
    EXPECT_EQ(CAppGlobalFunc::GetStation(), nullptr);
    CAppGlobalFunc::SetStation(open.station());
}

TEST_F(OpenSave, FailedSavesKeepTheOldFileTheModelAndTheFlags)
{
    ProjectBuilder b;
    ASSERT_EQ(buildFullProject(b), QString());
    const QString file = path(QStringLiteral("plant/plant.vpk"));
    placeNewDocument(file);
    {
        ScriptedUiHost ui;
        ASSERT_EQ(CVPSerialize().SaveasVpk(), 1);
    }
    const QByteArray old = readAll(file);
    // Makes the model differ from the file on disk, so finding the old bytes later proves that
    // nothing of the new content replaced them.
    b.pou(QStringLiteral("PROGRAM Added VAR big : ARRAY[1..10] OF STRING(200); END_VAR"), QString(4000, QLatin1Char('x')));
    CAppGlobalFunc::SetModifiedProjectFlag(1);

    // A full disk while the file is written.
    {
        const DocumentState before = DocumentState::of(*b.station());
        ScriptedUiHost ui;
        ui.expectMessage(QStringLiteral("文件保存失败"), vp::ui::Ok);
        // Makes sure the limit really bites: the project already took more than 256 bytes before
        // the addition.
        ASSERT_GT(old.size(), 256);
        // Declared last in the block and therefore lifted first, before the file is read back.
        FileSizeLimit limit(256);
        ASSERT_TRUE(limit.ok());
        EXPECT_EQ(CVPSerialize().SavePrj(), 0);
        DocumentState::of(*b.station()).expectEqual(before);
    }
    EXPECT_EQ(readAll(file), old);
    // The failed write must also clean up after itself: no partial or temporary file may stay
    // beside the project.
    EXPECT_EQ(QDir(path(QStringLiteral("plant"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("plant.vpk")});

    // Save-as of a never-written document into a place that cannot hold it:
    // a folder that is a file, a file name that is a folder.
    ASSERT_TRUE(writeAll(path(QStringLiteral("blocker")), QByteArray("keep")));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("taken/taken.vpk"))));
    // The first target needs a folder where the file blocker stands, the second needs a file where
    // a folder stands, so neither can be created.
    for (const QString& target : {path(QStringLiteral("blocker/plant.vpk")), path(QStringLiteral("taken/taken.vpk"))}) {
        SCOPED_TRACE(target.toStdString());
        // Only the path and the two flags change. Folder and name keep the values for plant and
        // are part of the snapshot taken below.
        CAppGlobalFunc::SetProjectFilePath(target);
        CAppGlobalFunc::SetNewProjectFlag(1);
        CAppGlobalFunc::SetIsNewProject(1);
        const DocumentState before = DocumentState::of(*b.station());
        ScriptedUiHost ui;
        ui.expectMessage(QStringLiteral("文件保存失败"), vp::ui::Ok);
        EXPECT_EQ(CVPSerialize().SaveasVpk(), 0);
        DocumentState::of(*b.station()).expectEqual(before);
    }
    // The file in the way must survive as well; a save may not clear it aside to make its folder.
    EXPECT_EQ(readAll(path(QStringLiteral("blocker"))), QByteArray("keep"));

    // With room again the save goes through and reads back.
    CAppGlobalFunc::SetProjectFilePath(file);
    ScriptedUiHost ui;
    // The new-project flag is still 1 from the loop, so the next check shows that SavePrj clears
    // it just as SaveasVpk does.
    ASSERT_EQ(CVPSerialize().SavePrj(), 1);
    EXPECT_EQ(CAppGlobalFunc::GetNewProjectFlag(), 0);
    CStation reread;
    // Reads straight into a separate station without the open command, so the current document
    // stays out of the comparison.
    ASSERT_TRUE(ProjectFile::read(file, reread).ok());
    EXPECT_EQ(ModelDump::firstDifference(ModelDump::dump(reread), ModelDump::dump(*b.station())).toStdString(), "");
}

// A project whose lock another workbench holds opens read-only; it cannot be
// saved over, only saved elsewhere.
TEST_F(OpenSave, LockedProjectOpensReadOnly)
{
    ProjectBuilder b;
    ASSERT_EQ(buildFullProject(b), QString());
    const QString file = path(QStringLiteral("shared/shared.vpk"));
    placeNewDocument(file);
    ScriptedUiHost ui;
    ASSERT_EQ(CVPSerialize().SaveasVpk(), 1);
    const QByteArray old = readAll(file);

    // Stands in for the other workbench by holding the lock file in the project's folder.
    QLockFile other(path(QStringLiteral("shared/vp.co")));
    // Zero turns off the age rule, so this object does not treat an existing lock as stale because
    // it is old.
    other.setStaleLockTime(0);
    ASSERT_TRUE(other.tryLock(0));
    // The open still returns 1 without the lock; only the read-only flag and the unlocked station
    // tell the two outcomes apart.
    ASSERT_EQ(CVPSerialize().OpenSpecPathVpk(file), 1);
    EXPECT_EQ(CAppGlobalFunc::GetVPReadOnly(), 1);
    EXPECT_FALSE(b.station()->IsProjectFolderLocked());

    ui.expectMessage(QStringLiteral("文件为只读，无法保存！"), vp::ui::Ok);
    EXPECT_EQ(CVPSerialize().SavePrj(), 0);
    EXPECT_EQ(readAll(file), old);
    EXPECT_EQ(ui.pending(), 0);

    // Moves the document to a new place while the original is still locked. Saving there succeeds
    // and also ends the read-only state.
    placeNewDocument(path(QStringLiteral("copy/copy.vpk")));
    EXPECT_EQ(CVPSerialize().SaveasVpk(), 1);
    EXPECT_EQ(CAppGlobalFunc::GetVPReadOnly(), 0);
    other.unlock();
}
