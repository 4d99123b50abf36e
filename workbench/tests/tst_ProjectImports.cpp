// The variable import (30200) and the device description import (30810,
// 30820) over the fixture project in the main window.

#include "CEditorMainWin.h"
#include "TreeCommandsFixture.h"

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>
#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/COptionsInfo.h>
#include <common/CBaseDockWin.h>
#include <core/HWLibTree.h>
#include <fieldbus/canopen/CanOpenDevices.h>
#include <hwcatalog/CHWLibTreeFileParser.h>
#include <testsupport/HwTestNodes.h>
#include <testsupport/InstallFixture.h>
#include <testsupport/Screenshot.h>
#include <testsupport/StubPou.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QStandardItemModel>

#include <gtest/gtest.h>

using tctest::Bench;

namespace {

// Fires the command registered under this id. The slot runs inside the call, so the messages and
// files a command will ask for must be queued on t.ui beforehand. ASSERT_NE leaves only this
// helper when the id is missing; the calling test goes on to its own checks.
void trigger(Bench& t, int id)
{
    QAction* a = t.win->GetActionMap().value(id, nullptr);
    ASSERT_NE(a, nullptr) << id;
    // QAction::trigger() does nothing on a disabled action, so the command is enabled first
    // whatever state the window gave it.
    a->setEnabled(true);
    a->trigger();
}

// The sample catalog of the large series, its library read anew.
void useSampleCatalog(Bench& t)
{
    // A failure here returns only from this helper, which is why the callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(t.install->addSampleCatalog());
    CAppGlobalFunc::SetAppVersion(4);
    // The mode is global, not part of the Bench, so both tests that call this helper empty it
    // again at their end.
    CAppGlobalFunc::SetCpuMode(QStringLiteral("大型PLC系列"));
    // The parsed data is deleted only while no device library tree exists in the window. It has to
    // happen before the instance is released, because the data is reached through the instance.
    if (CHWLibTreeFileParser::instance && !t.win->GetDeviceLibTree())
        delete CHWLibTreeFileParser::instance->GetFileData();
    CHWLibTreeFileParser::ReleaseInstance();
}

}  // namespace

TEST(VariableImport, TheModeQuestionAndCancel)
{
    struct Case {
        quint8 importMode;
        quint8 sameMode;
        const char* text;
    };
    // The second number shows in the text only for the incremental mode: 1,1 asks about
    // overwriting variables of the same name, 1,0 about leaving them out, while 0,1 speaks of
    // clearing alone.
    const Case cases[] = {
        {0, 1, "当前变量导入模式为清空导入，请确认!"},
        {1, 1, "当前变量导入模式为增量导入，同名变量覆盖，请确认!"},
        {1, 0, "当前变量导入模式为增量导入，同名变量不导入，请确认!"},
    };
    Bench t;
    // Model and folder are noted before the first round and compared after the last, so a change
    // made by any of the three cancelled imports would show.
    const QString before = t.model();
    const QString folder = CAppGlobalFunc::GetVarXmlPath();
    for (const Case& c : cases) {
        CGlobalFunc::GetOptionsInfo()->SetVarImportMode(c.importMode);
        CGlobalFunc::GetOptionsInfo()->SetSameVarImportMode(c.sameMode);
        t.ui.expectMessage(QString::fromUtf8(c.text), vp::ui::Cancel);
        trigger(t, 30200);
        // An expected message is pending until it has been shown, so zero proves that the question
        // with this text really came up.
        EXPECT_EQ(t.ui.pending(), 0) << c.text;
    }
    EXPECT_EQ(t.model(), before);
    EXPECT_EQ(CAppGlobalFunc::GetVarXmlPath(), folder);
}

TEST(VariableImport, NewGroupsBecomeItemsAndNonStPousAreSynchronised)
{
    Bench t([](vp::test::ProjectBuilder& b) {
        // Brings in a program that is not ST, next to the fixture's MAIN, so the import touches
        // one POU of each sort.
        b.pou(QStringLiteral("PROGRAM LDP VAR z : INT; END_VAR"), QString(), vp::PouLang::LD);
    });
    CGlobalFunc::GetOptionsInfo()->SetVarImportMode(1);
    CGlobalFunc::GetOptionsInfo()->SetSameVarImportMode(1);
    const QString file = t.path(QStringLiteral("vars/in.xml"));
    // QFile::open does not create missing folders, so "vars" must exist before the file is
    // written.
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Two groups the project lacks and one new variable each for two existing programs: NEWA and
    // NEWB must become tree items, m2 and l2 must reach MAIN and LDP.
    f.write("<VarList><Group name=\"NEWA\"><Var name=\"na\" type=\"INT\"/></Group>"
            "<Group name=\"NEWB\"><Var name=\"nb\" type=\"BOOL\"/></Group>"
            "<Pou name=\"MAIN\"><Var name=\"m2\" type=\"INT\"/></Pou>"
            "<Pou name=\"LDP\"><Var name=\"l2\" type=\"INT\"/></Pou></VarList>");
    // Closing flushes the buffered text; the import opens the file by its path and would otherwise
    // find it incomplete.
    f.close();
    // Forgets the calls recorded so far, so that the check below sees only what the import causes.
    t.stub(QStringLiteral("LDP"))->ClearCalls();
    const QStringList groupsBefore = t.rows(QStringLiteral("全局变量"));
    // Only a fragment of the question that the first test spells out in full for modes 1 and 1.
    t.ui.expectMessage(QStringLiteral("同名变量覆盖"), vp::ui::Ok);
    t.ui.expectFile(QStringLiteral("导入变量"), {file});
    wbtest::journal().clear();
    trigger(t, 30200);
    EXPECT_EQ(t.ui.pending(), 0);
    // The whole list is compared, so the new groups must stand behind the old ones in the order of
    // the file, and no old group may move or vanish.
    const QStringList expectedGroups = groupsBefore + QStringList{QStringLiteral("NEWA"), QStringLiteral("NEWB")};
    EXPECT_EQ(t.rows(QStringLiteral("全局变量")), expectedGroups);
    // The remembered folder is in native notation and ends with a separator: for vars/in.xml it is
    // the path of "vars" plus one separator.
    EXPECT_EQ(CAppGlobalFunc::GetVarXmlPath(),
              QDir::toNativeSeparators(QFileInfo(file).absolutePath()) + QDir::separator());
    // The LD program follows its changed declarations; the ST program reads
    // its text anew by itself.
    EXPECT_TRUE(t.stub(QStringLiteral("LDP"))->Calls().join(QLatin1Char(',')).contains(QLatin1String("UpdateForSyncWithVar")));
    EXPECT_FALSE(t.stub(QStringLiteral("MAIN"))->Calls().join(QLatin1Char(',')).contains(QLatin1String("UpdateForSyncWithVar")));
    EXPECT_TRUE(t.savedDifference().isEmpty()) << t.savedDifference().toStdString();
}

TEST(DeviceImport, AcceptedAndRefusedFilesAndTheLastFolder)
{
    struct Case {
        int id;
        bool accept;
        const char* message;
    };
    // The order matters. The refused dev1 stores nothing, so the EDS dialog still opens in the
    // import folder; its acceptance stores dev2, where the third dialog opens before dev3 is
    // stored. The completion text says "GSD文件" for the .eds file as well.
    const Case cases[] = {
        {30820, false, "未导入GSD文件！"},
        {30810, true, "GSD文件abc.eds导入完成！"},
        {30820, true, "GSD文件abc.gsd导入完成！"},
    };
    Bench t;
    COptionsInfo* options = CGlobalFunc::GetOptionsInfo();
    // The option is reached through a global object and may hold a folder already; the start
    // folder checked below depends on its being empty.
    options->SetLastDPOtherOpenDir(QString());
    // Cancelled: nothing shown, nothing stored.
    t.ui.expectFile(QStringLiteral("导入设备描述文件"), {});
    trigger(t, 30820);
    EXPECT_EQ(t.ui.pending(), 0);
    EXPECT_TRUE(options->GetLastDPOtherOpenDir().isEmpty());
    const QString importFolder = t.install->root() + QStringLiteral("/Target/HardWare/VP_Import/Other_GSDfiles");
    EXPECT_TRUE(QDir(importFolder).exists());

    // The shipped menu names each command by the kind of file it imports,
    // and each file dialog offers that kind.
    EXPECT_TRUE(t.win->GetActionMap().value(30810)->text().contains(QLatin1String("EDS")));
    EXPECT_TRUE(t.win->GetActionMap().value(30820)->text().contains(QLatin1String("GSD")));
    int n = 0;
    for (const Case& c : cases) {
        // Each case has its own folder, dev1 to dev3, so a folder left over from another case
        // cannot pass for the right one.
        const QString dir = t.path(QStringLiteral("dev%1").arg(++n));
        const QString file = dir + (c.id == 30810 ? QStringLiteral("/abc.eds") : QStringLiteral("/abc.gsd"));
        // No file is written at the chosen path; the fake container's answer decides whether the
        // import succeeds.
        t.dp.acceptGsd = c.accept;
        const QString lastBefore = options->GetLastDPOtherOpenDir();
        t.ui.expectFile(QStringLiteral("导入设备描述文件"), {file});
        t.ui.expectMessage(QString::fromUtf8(c.message), vp::ui::Ok);
        trigger(t, c.id);
        EXPECT_EQ(t.ui.pending(), 0) << c.id;
        EXPECT_EQ(options->GetLastDPOtherOpenDir(), c.accept ? dir : lastBefore) << c.id;
        QString filter, start;
        // The loop has no break, so a later file dialog overwrites an earlier one and the values
        // left are those of the dialog just shown.
        for (const auto& r : t.ui.records())
            if (r.kind == vp::test::ScriptedUiHost::Kind::File) {
                filter = r.request.filter;
                start = r.request.dir;
            }
        // The dialog opens where the last accepted file was, else in the
        // import folder.
        EXPECT_EQ(QDir(start), QDir(lastBefore.isEmpty() ? importFolder : lastBefore)) << c.id;
        EXPECT_EQ(filter, c.id == 30810 ? QStringLiteral("*.eds")
                                        : QStringLiteral("gsd files(*.gsd; *.gss; *.gse; *.gsi; *.gsf; *.gsg)"))
            << c.id;
    }
    // Each chosen file went to the hardware container's import of its kind,
    // the refused one too.
    EXPECT_EQ(t.dp.importedGsd.size(), 2);
    EXPECT_EQ(t.dp.importedEds, QStringList{t.path(QStringLiteral("dev2/abc.eds"))});
}

TEST(DeviceImport, AnImportedSlaveIsListedInTheDeviceLibraryDock)
{
    Bench t;
    // Must come before the dock is created, since the library tree is filled from the catalog
    // installed here.
    ASSERT_NO_FATAL_FAILURE(useSampleCatalog(t));
    // Declared after the Bench and therefore destroyed before it, while the station it was given
    // still exists.
    vp::test::HwTestTree hardware(t.b.station());
    t.win->CreateDeviceLibDock();
    ASSERT_NE(t.win->GetDeviceLibDock(), nullptr);
    EXPECT_EQ(t.win->GetDeviceLibDock()->windowTitle(), QStringLiteral("设备库"));
    CHWLibTreeWidget* library = t.win->GetDeviceLibTree();
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(t.win->GetDeviceLibDock()->widget(), library);

    const QString dir = t.path(QStringLiteral("vendor"));
    QDir().mkpath(dir);
    // The copy gets another name, and that name is what the completion message and the library
    // entry are checked against: frob.gsd is listed as FROB.
    ASSERT_TRUE(QFile::copy(QStringLiteral(VP_TEST_SOURCE_DIR "/fixtures/hardware/profirust_mock.gsd"),
                            dir + QStringLiteral("/frob.gsd")));
    t.ui.expectFile(QStringLiteral("导入设备描述文件"), {dir + QStringLiteral("/frob.gsd")});
    t.ui.expectMessage(QStringLiteral("GSD文件frob.gsd导入完成！"), vp::ui::Ok);
    trigger(t, 30820);
    EXPECT_EQ(t.ui.pending(), 0);
    // findItems looks only at the top level by default; the recursive flag is needed to reach a
    // group nested deeper.
    const QList<QStandardItem*> groups =
        library->libraryModel()->findItems(QStringLiteral("第三方DP设备"), Qt::MatchExactly | Qt::MatchRecursive);
    // Fatal on purpose: the lines below call first(), which must not be used on an empty list.
    ASSERT_EQ(groups.size(), 1);
    // The sample catalog ships one other maker's slave (BFDP32.GSD); the imported one comes beside it.
    ASSERT_EQ(groups.first()->rowCount(), 2);
    QStringList names;
    for (int row = 0; row < groups.first()->rowCount(); ++row)
        names << groups.first()->child(row)->text();
    EXPECT_TRUE(names.contains(QStringLiteral("FROB"))) << names.join(QLatin1Char(',')).toStdString();
    library->resize(300, 500);
    vp::test::saveScreenshot(library, QStringLiteral("workbench_device_library_after_import"));

    // A new project or an opened one gets a new library tree.
    t.win->CreateDeviceLibDock();
    EXPECT_NE(t.win->GetDeviceLibTree(), nullptr);
    CAppGlobalFunc::SetCpuMode(QString());
}

// The EDS command puts a CANopen slave's description where the CANopen
// registry and the device library read it: the registry knows the device
// afterwards and the library lists it under "第三方CANopen设备". A file the
// import cannot use is refused with the reason and the command's own
// outcome; a file of the name already there is replaced only when asked.
TEST(DeviceImport, AnEdsFileBecomesACanOpenSlaveOfTheCatalog)
{
    Bench t;
    ASSERT_NO_FATAL_FAILURE(useSampleCatalog(t));
    // The registry is shared by the whole process; devices known from elsewhere could turn an
    // import into a duplicate. It is reset once more at the end.
    CanOpenDeviceRegistry::instance()->reset();
    vp::test::HwTestTree hardware(t.b.station());
    t.win->CreateDeviceLibDock();
    CHWLibTreeWidget* library = t.win->GetDeviceLibTree();
    ASSERT_NE(library, nullptr);
    const QString eds = QStringLiteral(VP_SOURCE_DIR "/hardware/fieldbus/canopen/tests/fixtures/VP_ExampleIO.eds");
    const QString dir = t.path(QStringLiteral("vendor"));
    QDir().mkpath(dir);
    // Puts a file into the vendor folder and returns its path. Without text it copies the shipped
    // example; the test is isNull, not isEmpty, so an empty but non-null text would be written as
    // an empty file.
    auto place = [&](const QString& name, const QByteArray& text = QByteArray()) {
        const QString to = dir + QLatin1Char('/') + name;
        // QFile::copy fails when the target exists, so an earlier file of this name goes first.
        QFile::remove(to);
        if (text.isNull())
            EXPECT_TRUE(QFile::copy(eds, to));
        else {
            QFile f(to);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(text);
        }
        return to;
    };
    const QString folder = t.install->filePath(QStringLiteral("Target/HardWare/VP_Import/CANOpenSlave"));
    struct Refused {
        const char* name;
        const char* text;  // null: the shipped example
        const char* reason;
    };
    // The first file is refused for its content, which gives no ProductName. The other three hold
    // the valid example and fail by name alone: for a.b.eds the part before the last dot still
    // contains a dot, io(1) has both brackets reported, and io.gsd has the wrong ending.
    const Refused refused[] = {
        {"noname.eds", "[DeviceInfo]\nVendorName=x\n", "导入noname.eds的EDS文件失败！"},
        {"a.b.eds", nullptr, "导入失败：文件名a.b包含以下不支持的字符：.！"},
        {"io(1).eds", nullptr, "导入失败：文件名io(1)包含以下不支持的字符：()！"},
        {"io.gsd", nullptr, "请导入合法的EDS文件！"},
    };
    for (const Refused& r : refused) {
        // A null text becomes a null QByteArray, the sign for place() to copy the example.
        const QString file = place(QString::fromLatin1(r.name), r.text ? QByteArray(r.text) : QByteArray());
        t.ui.expectFile(QStringLiteral("导入设备描述文件"), {file});
        t.ui.expectMessage(QString::fromUtf8(r.reason), vp::ui::Ok);
        // One trigger brings two boxes here: the reason, then the outcome that every refused
        // import ends with.
        t.ui.expectMessage(QStringLiteral("未导入GSD文件！"), vp::ui::Ok);
        trigger(t, 30810);
        EXPECT_EQ(t.ui.pending(), 0) << r.name;
    }
    // Checked once after the loop: not one of the four refused files may have been left in the
    // catalog folder.
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());

    const QString file = place(QStringLiteral("VP_ExampleIO.eds"));
    t.ui.expectFile(QStringLiteral("导入设备描述文件"), {file});
    t.ui.expectMessage(QStringLiteral("GSD文件VP_ExampleIO.eds导入完成！"), vp::ui::Ok);
    trigger(t, 30810);
    EXPECT_EQ(t.ui.pending(), 0);
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/VP_ExampleIO.eds")));
    // The registry is asked by the file's base name, VP_ExampleIO, whereas the device's own name
    // is the ProductName with spaces. The library, too, lists the base name.
    auto* device = qobject_cast<CanOpenSlaveDevice*>(CanOpenDeviceRegistry::instance()->findDevice(QStringLiteral("VP_ExampleIO")));
    // qobject_cast gives null both for an unknown device and for one of another class.
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->name, QStringLiteral("VP Example IO"));
    const QList<QStandardItem*> groups =
        library->libraryModel()->findItems(QStringLiteral("第三方CANopen设备"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(groups.size(), 1);
    ASSERT_EQ(groups.first()->rowCount(), 1);
    EXPECT_EQ(groups.first()->child(0)->text(), QStringLiteral("VP_ExampleIO"));
    library->resize(300, 500);
    vp::test::saveScreenshot(library, QStringLiteral("workbench_device_library_after_eds_import"));

    // Of the same name again: "否" keeps the imported file, "是" reads the
    // new one in its place.
    t.ui.expectFile(QStringLiteral("导入设备描述文件"), {file});
    t.ui.expectMessage(QStringLiteral("EDS文件VP_ExampleIO.eds已经存在！是否进行替换？"), vp::ui::No);
    t.ui.expectMessage(QStringLiteral("未导入GSD文件！"), vp::ui::Ok);
    trigger(t, 30810);
    EXPECT_EQ(t.ui.pending(), 0);
    QFile source(eds);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QByteArray renamed = source.readAll();
    // Only the product name changes, so finding "VP Example IO 2" in the registry proves that the
    // new content was read.
    renamed.replace("ProductName=VP Example IO", "ProductName=VP Example IO 2");
    // Overwrites the same path that "file" holds, so the dialog can offer it unchanged.
    place(QStringLiteral("VP_ExampleIO.eds"), renamed);
    t.ui.expectFile(QStringLiteral("导入设备描述文件"), {file});
    t.ui.expectMessage(QStringLiteral("EDS文件VP_ExampleIO.eds已经存在！是否进行替换？"), vp::ui::Yes);
    t.ui.expectMessage(QStringLiteral("GSD文件VP_ExampleIO.eds导入完成！"), vp::ui::Ok);
    trigger(t, 30810);
    EXPECT_EQ(t.ui.pending(), 0);
    // Looked up afresh, because the pointer from the first import belongs to a description that
    // has since been replaced.
    device = qobject_cast<CanOpenSlaveDevice*>(CanOpenDeviceRegistry::instance()->findDevice(QStringLiteral("VP_ExampleIO")));
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->name, QStringLiteral("VP Example IO 2"));

    // Another file of a product name the registry holds is refused.
    const QString twin = place(QStringLiteral("Twin.eds"), renamed);
    t.ui.expectFile(QStringLiteral("导入设备描述文件"), {twin});
    t.ui.expectMessage(QStringLiteral("导入Twin.eds失败：设备VP Example IO 2已经存在！"), vp::ui::Ok);
    t.ui.expectMessage(QStringLiteral("未导入GSD文件！"), vp::ui::Ok);
    trigger(t, 30810);
    EXPECT_EQ(t.ui.pending(), 0);
    // Twin.eds must not have been copied before it was refused, and the replaced file must exist
    // only once.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("VP_ExampleIO.eds")});
    CanOpenDeviceRegistry::instance()->reset();
    CAppGlobalFunc::SetCpuMode(QString());
}
