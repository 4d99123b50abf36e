// The device library panel (search, jump, focus) and the import of other
// makers' GSD files into the import folder, which the panel then lists
// under "第三方DP设备".
#include <testsupport/HwTestNodes.h>

#include <core/GsdImport.h>
#include <core/HWLibTree.h>
#include <core/QHWContainer.h>
#include <core/QHWDataContainer.h>
#include <core/QHWFrameContainer.h>

#include <base/Local8.h>
#include <base/Paths.h>
#include <hwcatalog/CGsd.h>
#include <hwcatalog/CHWLibTreeFileParser.h>
#include <hwcatalog/CStringTableSys.h>
#include <hwcatalog/QHWCatalogContainer.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>
#include <testsupport/InstallFixture.h>
#include <testsupport/ProjectBuilder.h>
#include <testsupport/Screenshot.h>
#include <testsupport/ScriptedUiHost.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QStandardItemModel>
#include <QRandomGenerator>
#include <QTreeView>

using namespace vp::test;

namespace {

// Runs the device library panel and the GSD import on a sample installation whose import folder
// starts empty. The cases write their files to a source folder and pass the paths to
// ImportOtherGSDFiles, which edits the list in place: an imported file stays, a refused or failed
// one is removed. ScriptedUiHost answers the message boxes, so an expected message has to be
// queued before the import that shows it. Library singletons and global settings are shared
// between cases; the fixture therefore sets them up and releases them around each one.
QByteArray mockGsd()
{
    QFile file(QStringLiteral(VP_TEST_SOURCE_DIR "/fixtures/profirust_mock.gsd"));
    // Empty if the sample cannot be opened. ImportRefusals asserts against that, as rows built
    // from nothing would be refused for the wrong reason.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void releaseLibrary()
{
    // Has to come before ReleaseInstance, which takes away the only way to this data.
    if (CHWLibTreeFileParser::instance)
        delete CHWLibTreeFileParser::instance->GetFileData();  // the panel's, in the program
    CHWLibTreeFileParser::ReleaseInstance();
    QHWCatalogContainer::ReleaseInstance();
    CStringTableSys::ReleaseInstance();
}

// Lists the direct children only; a null item gives an empty list through the loop condition.
QStringList childTexts(const QStandardItem* item)
{
    QStringList texts;
    for (int i = 0; item && i < item->rowCount(); ++i)
        texts << item->child(i)->text();
    return texts;
}

struct Library : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(install.addSampleCatalog());
        // The cases import into an empty folder; the sample catalog ships
        // one other maker's file there.
        const QString imports = install.filePath(QStringLiteral("Target/HardWare/VP_Import/Other_GSDfiles"));
        QDir(imports).removeRecursively();
        QDir().mkpath(imports);
        CAppGlobalFunc::SetHWFileDir(QString());
        CAppGlobalFunc::SetAppVersion(4);
        CAppGlobalFunc::SetCpuMode(QStringLiteral("大型PLC系列"));
        // Dropped after the settings are made, so that no library loaded under other settings is
        // used by the case.
        releaseLibrary();
        registerTestNodes();
        // The import runs through this container, and the station is told about it so that both
        // see the same hardware.
        hw = new QHWContainer(b.station());
        b.station()->SetBaseDpContainer(hw);
        QDir().mkpath(source.path());
    }
    void TearDown() override
    {
        // Detached before the delete, so the station is not left with a pointer to a destroyed
        // container.
        b.station()->SetBaseDpContainer(nullptr);
        delete hw;
        releaseLibrary();
        CAppGlobalFunc::SetCpuMode(QString());
    }
    // A file to import, in a folder of its own.
    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = source.filePath(name);
        QFile f(path);
        // EXPECT, because ASSERT cannot be used in a function that returns a value. The file is
        // closed when f leaves the scope, so its bytes are on disk before the import reads it.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }
    // Names of files only, sorted, so a folder standing in the import folder does not show up and
    // whole lists can be compared.
    QStringList imported() const
    {
        return QDir(HWImportGsdFolder()).entryList(QDir::Files, QDir::Name);
    }

    InstallFixture install;
    ProjectBuilder b;
    // Owned by the fixture: created in SetUp and deleted in TearDown.
    QHWContainer* hw = nullptr;
    QTemporaryDir source;
    ScriptedUiHost ui;
};

}  // namespace

TEST_F(Library, SearchListsLeavesOnlyAndKeepsARepeatedSearch)
{
    CHWLibTreeWidget panel;
    ASSERT_TRUE(panel.libraryModel());
    EXPECT_TRUE(panel.resultPanel()->isHidden());
    panel.searchEdit()->setText(QStringLiteral("控制器"));
    panel.SlotLookup();
    // Asks isHidden and not isVisible: the panel itself is never shown here, so isVisible would be
    // false for its children in any state.
    EXPECT_FALSE(panel.resultPanel()->isHidden());
    QStringList hits;
    for (int i = 0; i < panel.resultModel()->rowCount(); ++i)
        hits << panel.resultModel()->item(i)->text();
    // The folders "NX系列大型控制器" and "控制器" match but are no devices.
    EXPECT_TRUE(hits.contains(QStringLiteral("NX776C(标准型控制器)")));
    EXPECT_FALSE(hits.contains(QStringLiteral("控制器")));
    EXPECT_FALSE(hits.contains(QStringLiteral("NX系列大型控制器")));
    for (int i = 0; i < panel.resultModel()->rowCount(); ++i)
        EXPECT_FALSE(panel.resultModel()->item(i)->isEditable());
    // The same text again: the list stays (the same items).
    QStandardItem* first = panel.resultModel()->item(0);
    // The new text is that of a hit already listed. Comparing pointers shows that the item was
    // kept and not replaced by one with equal text.
    panel.searchEdit()->setText(first->text());
    panel.SlotLookup();
    EXPECT_EQ(panel.resultModel()->item(0), first);
    // A text without hits: the empty panel.
    panel.searchEdit()->setText(QStringLiteral("nothing like it"));
    panel.SlotLookup();
    EXPECT_EQ(panel.resultModel()->rowCount(), 0);
    // A search without hits leaves the result panel open; closing it takes the slot below.
    EXPECT_FALSE(panel.resultPanel()->isHidden());
    panel.SlotLookupWidgetClose();
    EXPECT_TRUE(panel.resultPanel()->isHidden());
}

TEST_F(Library, ADoubleClickedResultIsSelectedInTheCollapsedTree)
{
    CHWLibTreeWidget panel;
    panel.resize(300, 600);
    panel.show();
    // Starts with every branch closed, so the jump itself has to open the way to the device.
    panel.tree()->collapseAll();
    // Lower case on purpose: the search finds "NX965C" all the same.
    panel.searchEdit()->setText(QStringLiteral("nx965c"));
    panel.SlotLookup();
    // With exactly one hit, row 0 below is certain to be the device.
    ASSERT_EQ(panel.resultModel()->rowCount(), 1);
    panel.SlotLookupItemClicked(panel.resultModel()->index(0, 0));
    const QModelIndex current = panel.tree()->currentIndex();
    ASSERT_TRUE(current.isValid());
    EXPECT_EQ(current.data().toString(), QStringLiteral("NX965C"));
    // Climbs from the device to the top level; the parent of a top-level index is invalid and ends
    // the loop.
    for (QModelIndex up = current.parent(); up.isValid(); up = up.parent())
        EXPECT_TRUE(panel.tree()->isExpanded(up));
    saveScreenshot(&panel, QStringLiteral("hw_library_dock_search"));
    // Focus: the tree on a library item.
    EXPECT_FALSE(panel.getHWLibTreeViewIsfocus());
    panel.activateWindow();
    panel.tree()->setFocus();
    // Whether a window gets the focus is up to the window system, so the positive answer is
    // checked only if the tree really has it.
    if (panel.tree()->hasFocus())
        EXPECT_TRUE(panel.getHWLibTreeViewIsfocus());
    // A result that is no longer in the library: nothing happens.
    QStandardItemModel stale;
    // The row comes from a model of its own and names nothing in the library; the earlier
    // selection must survive the click.
    stale.appendRow(new QStandardItem(QStringLiteral("GONE")));
    panel.SlotLookupItemClicked(stale.index(0, 0));
    EXPECT_EQ(panel.tree()->currentIndex(), current);
}

TEST_F(Library, WithoutALibraryTheFocusQueryIsFalse)
{
    CAppGlobalFunc::SetAppVersion(3);  // no library for this version: an empty model
    // Released after the version change, so the panel cannot fall back on the library loaded for
    // version 4.
    releaseLibrary();
    CHWLibTreeWidget panel;
    EXPECT_FALSE(panel.getHWLibTreeViewIsfocus());
    CAppGlobalFunc::SetAppVersion(4);
}

TEST_F(Library, ImportedFileNamesAreFoundInAnyCase)
{
    QDir().mkpath(HWImportGsdFolder());
    // Mixed case in both the name and the extension, so a plain comparison of either would miss
    // the file.
    QFile f(HWImportGsdFolder() + QStringLiteral("/Frob.GsD"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    CHWLibTreeWidget panel;
    EXPECT_EQ(QFileInfo(panel.getSameFileName(QStringLiteral("FROB"), QString())).fileName(), QStringLiteral("Frob.GsD"));
    // The whole base name has to match; "FRO" is only the beginning of "Frob".
    EXPECT_TRUE(panel.getSameFileName(QStringLiteral("FRO"), QString()).isNull());
    EXPECT_TRUE(QHWContainer::CheckisExitSameFile(QStringLiteral("frob")));
    // Here the file is found by the second argument, while the panel's function of the same name
    // finds it by the first.
    EXPECT_EQ(QHWContainer::getSameFileName(QStringLiteral("x"), QStringLiteral("frob")), f.fileName());
    // With the folder itself gone, the query answers false and does not fail.
    QDir(HWImportGsdFolder()).removeRecursively();
    EXPECT_FALSE(QHWContainer::CheckisExitSameFile(QStringLiteral("frob")));
}

TEST_F(Library, ImportRefusals)
{
    const QByteArray gsd = mockGsd();
    ASSERT_FALSE(gsd.isEmpty());
    QByteArray pa = gsd;
    // QByteArray::replace changes nothing if the text is not found. Should the sample's wording
    // change, this row would hold an ordinary slave and miss its message; the same goes for the
    // master below.
    pa.replace("Slave_Family=0@Machine Vision;0 = General", "Slave_Family = 12 ;process automation");
    QByteArray master = gsd;
    master.replace("Station_Type=0", "Station_Type=1");
    // The message names the unsupported characters but not in the order of the file name:
    // "a（b)(c，" is answered with "（，)(". The "NX965C" row is refused for its name alone, as its
    // bytes are the valid sample.
    struct Row {
        QString name;
        QByteArray bytes;
        QString message;
    } rows[] = {
        {QStringLiteral("dev.GSX"), gsd, QStringLiteral("请导入合法的GSD文件！")},
        {QStringLiteral("a（b)(c，.gsd"), gsd, QStringLiteral("导入失败：文件名a（b)(c，包含以下不支持的字符：（，)(！")},
        {QStringLiteral("（x）.gsd"), gsd, QStringLiteral("导入失败：文件名（x）包含以下不支持的字符：（）！")},
        {QStringLiteral("pa.gsd"), pa, QStringLiteral("不支持PA设备文件pa.gsd的导入！")},
        {QStringLiteral("master.gsd"), master, QStringLiteral("不支持主卡设备文件master.gsd的导入！")},
        {QStringLiteral("NX965C.gsd"), gsd, QStringLiteral("导入NX965C.gsd失败：NX965C为设备库使用的系统节点名！")},
        {QStringLiteral("empty.gsd"), QByteArray("; nothing\n"), QStringLiteral("导入empty.gsd的GSD文件失败！")},
    };
    for (const Row& row : rows) {
        QStringList list{file(row.name, row.bytes)};
        ui.expectMessage(row.message, vp::ui::Ok);
        hw->ImportOtherGSDFiles(list);
        // The list and the queue together show the refusal: the entry is gone and the queued
        // message was used up.
        EXPECT_TRUE(list.isEmpty()) << row.name.toStdString();
        EXPECT_EQ(ui.pending(), 0) << row.name.toStdString();
    }
    EXPECT_TRUE(imported().isEmpty());
    // A file that cannot be read goes, the next one is imported.
    QStringList list{source.filePath(QStringLiteral("missing.gsd")), file(QStringLiteral("frob.gsd"), gsd)};
    ui.expectMessage(QStringLiteral("导入missing.gsd的GSD文件失败！"), vp::ui::Ok);
    hw->ImportOtherGSDFiles(list);
    // Removing the unreadable first entry must not make the import skip the one that moves up into
    // its place.
    EXPECT_EQ(list, QStringList{source.filePath(QStringLiteral("frob.gsd"))});
    EXPECT_EQ(imported(), QStringList{QStringLiteral("frob.gsd")});
    // A configured device of that model: its own message.
    auto* cpu = new CTstCpu;
    cpu->SetObjectID(1);
    // The model is matched to the base name without regard to case: "BUSY" against "busy.gsd".
    cpu->setModuleName(QStringLiteral("BUSY"));
    hw->dataContainer()->addAModule(1, cpu);
    QStringList busy{file(QStringLiteral("busy.gsd"), gsd)};
    ui.expectMessage(QStringLiteral("当前已组态"), vp::ui::Ok);
    hw->ImportOtherGSDFiles(busy);
    EXPECT_TRUE(busy.isEmpty());
}

TEST_F(Library, LongNamesAreCutTo32Bytes)
{
    const QString base = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABCD");  // 40 bytes
    QStringList list{file(base + QStringLiteral(".gsd"), mockGsd())};
    // 26 letters and the digits 0 to 5 make 32 bytes; the extension is not counted.
    ui.expectMessage(QStringLiteral("保存后的文件名为:ABCDEFGHIJKLMNOPQRSTUVWXYZ012345.gsd"), vp::ui::Ok);
    hw->ImportOtherGSDFiles(list);
    // This message is a notice and not a refusal, so the entry stays in the list.
    EXPECT_EQ(list.size(), 1);
    EXPECT_EQ(imported(), QStringList{QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345.gsd")});
    // Chinese characters count two bytes each and are never split.
    const QString wide = QStringLiteral("设备") + QString(29, QLatin1Char('x'));  // 33 bytes
    QStringList second{file(wide + QStringLiteral(".gsd"), mockGsd())};
    // Two characters of two bytes plus 29 letters are 33 bytes, so one letter goes: 4 + 28 = 32.
    const QString cut = QStringLiteral("设备") + QString(28, QLatin1Char('x'));
    ui.expectMessage(QStringLiteral("保存后的文件名为:") + cut + QStringLiteral(".gsd"), vp::ui::Ok);
    hw->ImportOtherGSDFiles(second);
    EXPECT_EQ(vp::local8::byteLength(cut), 32);
    EXPECT_TRUE(imported().contains(cut + QStringLiteral(".gsd")));
}

TEST_F(Library, ReplacingAnImportedFile)
{
    const QByteArray gsd = mockGsd();
    QStringList first{file(QStringLiteral("one.gsd"), gsd)};
    hw->ImportOtherGSDFiles(first);
    ASSERT_EQ(imported(), QStringList{QStringLiteral("one.gsd")});
    // Looked up by the file name in capitals. The pointer is kept across the replacement and read
    // again at the end.
    tagDP_DEVICE_PARAM* before = QHWCatalogContainer::getInstance()->GetGSDData(QStringLiteral("ONE.GSD"));
    ASSERT_TRUE(before);

    // "否" on the first of three: none is imported, the list is empty.
    QTemporaryDir other;
    // Writes to a second folder, because "one.gsd" and "ONE.gsd" would be the same file in one
    // folder where the file system ignores case.
    auto copyTo = [&](const QString& name, const QByteArray& bytes) {
        QFile f(other.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    QByteArray changed = gsd;
    // A different model name lets the old and the new record be told apart below.
    changed.replace("Model_Name=\"FROBNICATOR\"", "Model_Name=\"FROB2\"");
    QStringList three{copyTo(QStringLiteral("ONE.gsd"), changed), file(QStringLiteral("two.gsd"), gsd),
                      file(QStringLiteral("three.gsd"), gsd)};
    ui.expectMessage(QStringLiteral("GSD文件ONE.gsd已经存在！是否进行替换？"), vp::ui::No);
    hw->ImportOtherGSDFiles(three);
    // The other two files are valid and new, yet they go as well: "否" ends the whole import and
    // not just this file.
    EXPECT_TRUE(three.isEmpty());
    EXPECT_EQ(imported(), QStringList{QStringLiteral("one.gsd")});

    // "是": the old file goes, the new one is read; the old record stays
    // readable (retired, not freed).
    QStringList again{copyTo(QStringLiteral("ONE.gsd"), changed)};
    ui.expectMessage(QStringLiteral("是否进行替换"), vp::ui::Yes);
    hw->ImportOtherGSDFiles(again);
    EXPECT_EQ(again.size(), 1);
    // The new spelling takes the place of the old one; the two do not stand side by side.
    EXPECT_EQ(imported(), QStringList{QStringLiteral("ONE.gsd")});
    tagDP_DEVICE_PARAM* after = QHWCatalogContainer::getInstance()->GetGSDData(QStringLiteral("ONE.GSD"));
    ASSERT_TRUE(after);
    EXPECT_STREQ(after->Model_Name, "FROB2");
    EXPECT_STREQ(before->Model_Name, "FROBNICATOR");
}

// A file that cannot be copied into the import folder was not imported: it
// leaves the list without a message, and the next file is imported.
TEST_F(Library, AFailedCopyLeavesTheList)
{
    const QByteArray gsd = mockGsd();
    // A folder of the file's name stands where the copy would go.
    ASSERT_TRUE(QDir().mkpath(QDir(HWImportGsdFolder()).filePath(QStringLiteral("blocked.gsd"))));
    QStringList list{file(QStringLiteral("blocked.gsd"), gsd), file(QStringLiteral("free.gsd"), gsd)};
    hw->ImportOtherGSDFiles(list);
    EXPECT_EQ(ui.pending(), 0);
    // The valid "blocked.gsd" is missing from the list only because its copy failed.
    EXPECT_EQ(list, QStringList{source.filePath(QStringLiteral("free.gsd"))});
    // The blocking folder is still there, but imported() lists files only.
    EXPECT_EQ(imported(), QStringList{QStringLiteral("free.gsd")});
}

TEST_F(Library, AnImportedSlaveIsListedInThePanel)
{
    // Built before the import, so the new device has to reach a library model that is already
    // loaded.
    CHWLibTreeWidget panel;
    QStringList list{file(QStringLiteral("frob.gsd"), mockGsd())};
    hw->ImportOtherGSDFiles(list);
    ASSERT_EQ(list.size(), 1);
    const QList<QStandardItem*> groups = panel.libraryModel()->findItems(QStringLiteral("第三方DP设备"),
                                                                         Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(groups.size(), 1);
    // The entry is the file's base name in capitals, not the Model_Name "FROBNICATOR" from its
    // content.
    EXPECT_EQ(childTexts(groups.first()), QStringList{QStringLiteral("FROB")});
    // Goes by the name alone; no file "x.gsd" exists here.
    EXPECT_TRUE(QHWContainer::CheckIsGSDFile(QStringLiteral("x.gsd")));
    EXPECT_FALSE(QHWContainer::CheckIsGSDFile(QStringLiteral("x.GSX")));
}

TEST_F(Library, DamagedFilesNeverCrashTheImportAndAreAnswered)
{
    // Seeded damage of the sample file and random names: every file is
    // either copied (and kept in the list) or answered with a message.
    const QByteArray gsd = mockGsd();
    // A fixed seed repeats the same damage and names on every run, so the round printed on failure
    // can be reproduced.
    QRandomGenerator rng(57);
    // A standing answer, since it is not known beforehand which messages the random files bring
    // up.
    ui.alwaysMessage(QString(), vp::ui::No);
    const QString alphabet = QStringLiteral("abcXYZ019_-（），(),.设备 ");
    for (int round = 0; round < 40; ++round) {
        QByteArray bytes = gsd;
        const int cuts = int(rng.bounded(1, 20));
        for (int k = 0; k < cuts; ++k) {
            const int at = int(rng.bounded(bytes.size()));
            // Overwrites one byte, cuts off the rest, or inserts 1 to 39 copies of one byte, as
            // the upper bound is exclusive.
            switch (rng.bounded(3)) {
            case 0: bytes[at] = char(rng.bounded(256)); break;
            case 1: bytes.truncate(at); break;
            default: bytes.insert(at, QByteArray(int(rng.bounded(1, 40)), char(rng.bounded(256)))); break;
            }
            // A cut at position 0 leaves nothing, and the next round would ask for a random
            // position in an empty array.
            if (bytes.isEmpty())
                break;
        }
        QString base;
        // Up to 44 characters, some of them two bytes wide, so names over the 32-byte limit occur
        // as well.
        const int length = int(rng.bounded(1, 45));
        for (int k = 0; k < length; ++k)
            base += alphabet.at(int(rng.bounded(alphabet.size())));
        // About one file in four gets an extension the import does not accept.
        const QString extension = rng.bounded(4) == 0 ? QStringLiteral("txt") : QStringLiteral("gsd");
        // The round number at the front keeps the names of different rounds apart. A base of
        // blanks only becomes "x".
        QStringList list{file(QStringLiteral("f%1_%2.%3").arg(round).arg(base.trimmed().isEmpty() ? QStringLiteral("x") : base.trimmed(), extension), bytes)};
        const int before = ui.records().size();
        hw->ImportOtherGSDFiles(list);
        const bool answered = ui.records().size() > before;
        // Both may be true at once: a shortened name is imported and also brings a message. What
        // must not happen is a file that vanishes without one.
        EXPECT_TRUE(list.size() == 1 || answered) << round;
        EXPECT_LE(list.size(), 1);
    }
    // Every file in the folder is one of the copies.
    for (const QString& name : imported())
        EXPECT_TRUE(CGsd::CheckIsGSDFile(name)) << name.toStdString();
}
