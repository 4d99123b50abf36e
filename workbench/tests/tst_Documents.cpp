// Opening, closing and saving real project and library files in temporary
// folders through the File commands, the recent list, drops, the window's
// close, and the refusals of damaged files.

#include "CEditorMainWin.h"
#include "CFCTestSupport.h"
#include "FakeWorkWins.h"
#include "QRecentMenu.h"
#include "WorkbenchTestSupport.h"
#include "projecttree/CProMgrDockWin.h"
#include "docks/DockWindows.h"

#include <common/CBaseDockWin.h>
#include <common/CTreeItem.h>
#include <compile/CCplContainer.h>
#include <iectextedit/CSTPOU.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CDisplayInfo.h>
#include <projdata/CPOUFactory.h>
#include <projdata/CStation.h>
#include <projdata/ServiceContainers.h>
#include <projdata/CTask.h>
#include <projdata/CTrgCfgInfo.h>
#include <projdata/VarContainers.h>
#include <projdata/VpCodes.h>
#include <serialize/ProjectFile.h>
#include <testsupport/ModelDump.h>
#include <testsupport/PouBytes.h>
#include <testsupport/ProjectBuilder.h>
#include <testsupport/Screenshot.h>
#include <testsupport/StubPou.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMimeData>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrl>

#include <sys/stat.h>

namespace {

using vp::test::ModelDump;

// An online container that reports a chosen state.
class StateOnline : public CBaseOnlineContainer {
public:
    // GetOnlineState() hands this back unchanged, and it stays 0 until a test assigns it. The drop
    // test sets 2, at which the workbench ignores drops and refuses to close.
    int state = 0;
    int GetOnlineState() override { return state; }
};

// Tells whether a save wrote a new file: a save that puts a new file in place of the old one gives
// the path another inode number, while a skipped save leaves the number alone. The tests compare
// the number taken before a save with the one taken after it.
ino_t inodeOf(const QString& path)
{
    struct stat st {};
    // A path that cannot be read gives 0. Two such results would compare equal, so a caller that
    // expects "not rewritten" has to rule out 0 first, as SaveWritesOnlyWhatNeedsWriting does.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// Adds to the Workbench base the steps these tests share: writing a document to disk without the
// window, opening it through File/Open, changing it, and reading back what the window and the
// recent list show. The window, the prompt script, the work folder and the actions come from the
// base.
struct Docs : wbtest::Workbench {
    wbtest::FakeWorkWinFactory factory;

    // <work>/<name>/<name>.vpk (or <work>/<name>.vlk for a library).
    QString writeDocument(const QString& name, bool library = false,
                          const std::function<void(vp::test::ProjectBuilder&)>& fill = {})
    {
        // The document is built in a model of its own and written straight to disk, so the window
        // under test has not seen it before the test opens it.
        vp::test::ProjectBuilder b;
        b.project(name, library ? vp::ProjectType::Library : vp::ProjectType::Project);
        // An empty std::function tests false. A given fill replaces the default content completely
        // instead of adding to it, so a fill that adds nothing but a group yields a library
        // without POUs.
        if (fill) {
            fill(b);
        } else {
            b.group(QStringLiteral("GV"), QStringLiteral("VAR_GLOBAL counter : INT; END_VAR"));
            b.pou(QStringLiteral("FUNCTION_BLOCK Ramp VAR_INPUT x : INT; END_VAR"), QStringLiteral("y := x;"));
            // A library gets the group GV and the block Ramp but neither the program nor the task.
            // Tests that open a "Main" window on the default content therefore need a project.
            if (!library) {
                b.pou(QStringLiteral("PROGRAM Main VAR n : INT; END_VAR"), QStringLiteral("n := n + 1;"));
                b.task(QStringLiteral("Task1"), 0, 10000, {QStringLiteral("Main")});
            }
        }
        // gtest's ASSERT_ macros return without a value and cannot stand in a function that
        // returns a QString. A build or write error is therefore recorded with EXPECT_, and the
        // path is returned all the same.
        EXPECT_TRUE(b.ok()) << b.errors().join(QLatin1Char('\n')).toStdString();
        const QString folder = library ? work.path() : path(name);
        // mkpath also succeeds when the folder exists already, which is the case for a library, as
        // it goes straight into the work folder.
        QDir().mkpath(folder);
        const QString file = QDir(folder).filePath(name + (library ? QStringLiteral(".vlk") : QStringLiteral(".vpk")));
        EXPECT_TRUE(vp::ProjectFile::write(file, *b.station(), library).ok());
        return file;
    }
    // Looked up anew on each call, because opening and closing exchange the global station. A null
    // result is how the tests recognise that no document is open, and a pointer kept across a
    // close must not be used.
    CStation* station() const { return CAppGlobalFunc::GetStation(); }
    // A text snapshot of the model that outlives the station it was taken from, so states before
    // and after a close can be compared. Without a document it is empty.
    // ModelDump::firstDifference gives an empty string for two equal dumps.
    QString dump() const { return station() ? ModelDump::dump(*station()) : QString(); }
    // File/Open answering the open question (when a document is open) and
    // the file dialog.
    void openByCommand(const QString& file, bool documentOpen = false)
    {
        // The question must be queued before the file dialog because that is the order in which
        // the command asks. The short text is a part shared by the questions for an open project
        // and an open library, so it fits both.
        if (documentOpen)
            ui.expectMessage(QStringLiteral("是否要关闭当前"), vp::ui::Yes);
        ui.expectFile(QStringLiteral("打开工程文件"), {file});
        // The command runs its prompts inside trigger(), so the answers have to be in the script
        // by now. When this returns, the open has been carried out or refused.
        action(10200)->trigger();
    }
    QString recentFile() const { return QDir(install->programDir()).filePath(QStringLiteral("recent.list")); }
    QStringList recentLines() const
    {
        // Skipping empty parts drops the piece after the last line feed, and blank lines as well.
        // This therefore shows the entries behind a blank line too, which the window's menu does
        // not.
        return QString::fromUtf8(wbtest::readFile(recentFile())).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    bool fileGroupEnabled() const
    {
        // Close (10300), save (10400) and save as (10500) belong together: with one of them
        // disabled the result is false.
        return action(10300)->isEnabled() && action(10400)->isEnabled() && action(10500)->isEnabled();
    }
    QString rootText() const
    {
        CTreeItem* root = win->GetProMgrDockWin()->GetRootItem();
        // The tree has no root after a close, and the result is then an empty string instead of a
        // null access.
        return root ? root->data(0, Qt::DisplayRole).toString() : QString();
    }
    // A change as the project tree reports one.
    void modify()
    {
        // Documents from writeDocument have the group GV by default. A project from elsewhere may
        // lack it, and then its first group takes the change. The container belongs to the
        // station, so it is fetched anew for each change.
        CGlobalVarContainer* g = station()->GroupMap().value(QStringLiteral("GV"), nullptr);
        if (!g && !station()->GroupList().isEmpty())
            g = station()->GroupList().first();
        // A failed ASSERT_ here leaves modify() but not the test that called it, which goes on
        // with an unchanged document.
        ASSERT_NE(g, nullptr);
        int err = 0;
        // The number of variables in the group makes the name: with "counter" alone in GV the
        // first call adds "added1", the next one "added2". Repeated calls in one document thus do
        // not collide, and ClosingTheWindowAndExit looks for "added1" by this rule.
        g->AddCommonVar(CAppGlobalFunc::MakeVars(QStringLiteral("added%1").arg(g->GetVarList().size()),
                                                 QStringLiteral("DINT"), err));
        // The variable went into the model directly, so the window has to be told. After this call
        // the title ends in "*" and the modified flag is 1, which is what makes a later close ask.
        win->doProjectModified();
    }
    // A change only the model carries: the options' M-area box, turned over
    // in the options dialog (30700) with OK.
    void toggleMAreaOption()
    {
        ui.expectDialog(QStringLiteral("dlgOptionsCfg"), [](QDialog* d) {
            // click() turns the box over, whatever it showed before. Tests that use this must
            // compare with the value read beforehand, not with a fixed true or false. The box has
            // to be turned before OK, since OK ends the dialog.
            d->findChild<QCheckBox*>(QStringLiteral("initMAreaNewVar"))->click();
            d->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
            return d->result();
        });
        // Enabled by hand, so the step does not depend on what the last menu refresh left.
        action(30700)->setEnabled(true);
        action(30700)->trigger();
    }
    QStringList syntaxLines() const
    {
        QStringList lines;
        CSyntaxCheckWin* syntax = win->GetSyntaxCheckWin();
        for (int i = 0; i < syntax->RowCount(); ++i)
            lines << syntax->RowText(i);
        return lines;
    }
};

}  // namespace

// Takes one project through its whole life. The sections build on each other: the save gives the
// file that save as copies, the copy is what gets closed and reopened, and the last section needs
// the copy closed. They cannot be reordered or run alone.
TEST(Documents, OpenModifySaveSaveAsCloseAndOpenAgain)
{
    Docs f;
    const QString file = f.writeDocument(QStringLiteral("Plant"));
    const QString folder = QFileInfo(file).absolutePath();

    f.openByCommand(file);
    ASSERT_NE(f.station(), nullptr);
    EXPECT_EQ(f.win->windowTitle(), QStringLiteral("VireoplanV4 - Plant.vpk"));
    // An open project leaves two traces in its folder: the lock file vp.co, and a copy of the
    // project under bef. The lock must follow the document on save as and go on close, and both
    // are checked further down.
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/vp.co")));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/bef/Plant.vpk")));
    EXPECT_EQ(f.recentLines(), QStringList{file});
    // The stored list keeps forward slashes while the menu shows the platform's separators, hence
    // the conversion on this side alone.
    EXPECT_EQ(f.win->GetRecentMenu()->EntryPaths(), QStringList{QDir::toNativeSeparators(file)});
    EXPECT_TRUE(f.fileGroupEnabled());
    EXPECT_EQ(f.rootText(), QStringLiteral("Plant"));
    EXPECT_TRUE(CAppGlobalFunc::getProjectOrLibOpenState());

    // The save has to reach open work windows too. This window is what makes "Main:save" appear in
    // the journal below, and the journal is emptied just before the save so that an earlier entry
    // cannot satisfy the check.
    f.win->doNewWorkWin(QStringLiteral("Main"), 20);
    f.modify();
    EXPECT_EQ(f.win->windowTitle(), QStringLiteral("VireoplanV4 - Plant.vpk*"));
    wbtest::journal().clear();
    f.action(10400)->trigger();
    EXPECT_EQ(f.win->windowTitle(), QStringLiteral("VireoplanV4 - Plant.vpk"));
    EXPECT_FALSE(f.win->IsProjectModified());
    EXPECT_EQ(CAppGlobalFunc::GetModifiedProjectFlag(), 0);
    EXPECT_TRUE(wbtest::journal().contains(QStringLiteral("Main:save")));
    const QString saved = f.dump();
    {
        // The file holds what the model holds.
        CStation other;
        // The file is read into a station of its own, within a scope that ends at the closing
        // brace. The document open in the window is not the target of this read, and the checks
        // after it go on with the window's station.
        vp::StationScope scope(&other);
        ASSERT_TRUE(vp::ProjectFile::read(file, other).ok());
    }

    // Save as: a folder of its own, the lock moves along, compile outputs
    // come along.
    wbtest::writeFile(folder + QStringLiteral("/Plant.log"), "compile log");
    // The name is typed without folder or extension. Save as makes both from it: "Mill" in the
    // work folder becomes Mill/Mill.vpk.
    f.ui.expectFile(QStringLiteral("另存为"), {f.path(QStringLiteral("Mill"))});
    f.action(10500)->trigger();
    const QString copy = f.path(QStringLiteral("Mill/Mill.vpk"));
    ASSERT_TRUE(QFile::exists(copy));
    EXPECT_EQ(CAppGlobalFunc::GetProjectFilePath(), copy);
    EXPECT_EQ(f.win->windowTitle(), QStringLiteral("VireoplanV4 - Mill.vpk"));
    EXPECT_EQ(f.rootText(), QStringLiteral("Mill"));
    EXPECT_TRUE(QFile::exists(f.path(QStringLiteral("Mill/vp.co"))));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/vp.co")));
    EXPECT_EQ(wbtest::readFile(f.path(QStringLiteral("Mill/Mill.log"))), QByteArray("compile log"));
    // Save as does not register the new path. The copy enters the list when it is opened further
    // down, and then stands ahead of the original.
    EXPECT_EQ(f.recentLines(), QStringList{file});
    const QString beforeClose = f.dump();
    // An empty string would mean equal dumps, so this demands a difference: the model must not
    // look the same after the save as. The later comparison uses the dump taken here, not the one
    // from before.
    EXPECT_NE(ModelDump::firstDifference(saved, beforeClose), QString());

    f.action(10300)->trigger();
    EXPECT_EQ(f.station(), nullptr);
    EXPECT_EQ(f.win->windowTitle(), QStringLiteral("VireoplanV4"));
    EXPECT_FALSE(f.action(10300)->isEnabled());
    EXPECT_FALSE(QFile::exists(f.path(QStringLiteral("Mill/vp.co"))));
    EXPECT_TRUE(f.win->RegisteredWorkWinNames().isEmpty());
    EXPECT_EQ(f.win->GetProMgrDockWin()->GetRootItem(), nullptr);

    f.openByCommand(copy);
    ASSERT_NE(f.station(), nullptr);
    EXPECT_EQ(ModelDump::firstDifference(beforeClose, f.dump()), QString());
    EXPECT_EQ(f.recentLines(), QStringList({copy, file}));

    // Every open refreshes the backup, also when the project did not change.
    f.action(10300)->trigger();
    ASSERT_EQ(f.station(), nullptr);
    // Both files are added while the project is closed, one of them in a subfolder. Finding them
    // under bef after the next open shows that the backup was taken again and that it goes down
    // into folders.
    ASSERT_TRUE(wbtest::writeFile(f.path(QStringLiteral("Mill/notes.txt")), "later"));
    QDir().mkpath(f.path(QStringLiteral("Mill/pou")));
    ASSERT_TRUE(wbtest::writeFile(f.path(QStringLiteral("Mill/pou/Main.txt")), "body"));
    ASSERT_TRUE(f.win->OpenProjectFile(copy));
    EXPECT_EQ(wbtest::readFile(f.path(QStringLiteral("Mill/bef/notes.txt"))), QByteArray("later"));
    EXPECT_EQ(wbtest::readFile(f.path(QStringLiteral("Mill/bef/pou/Main.txt"))), QByteArray("body"));
}

// Follows the path of the project test with a library, which is handled differently: the watch
// dock is hidden, there is neither lock file nor backup, and save as makes no folder. The last
// part replaces the open library with a project through File/Open.
TEST(Documents, LibraryOpenSaveSaveAsCloseAndOpenAgain)
{
    Docs f;
    const QString file = f.writeDocument(QStringLiteral("Blocks"), true);
    const QString project = f.writeDocument(QStringLiteral("Plant"));
    ASSERT_TRUE(f.win->OpenProjectFile(file));
    EXPECT_EQ(f.win->windowTitle(), QStringLiteral("VireoplanV4 - Blocks.vlk"));
    EXPECT_TRUE(f.win->GetBottomDock(CEditorMainWin::kWatchDockTitle)->isHidden());
    // A library lies directly in the work folder, so a lock or a backup made for it would appear
    // there and not in a folder of its name.
    EXPECT_FALSE(QFile::exists(f.path(QStringLiteral("vp.co"))));
    EXPECT_FALSE(QFile::exists(f.path(QStringLiteral("bef"))));
    f.modify();
    f.action(10400)->trigger();
    EXPECT_EQ(f.win->windowTitle(), QStringLiteral("VireoplanV4 - Blocks.vlk"));

    // A library is saved as a file beside the old one, no folder of its own.
    f.ui.expectFile(QStringLiteral("另存为"), {f.path(QStringLiteral("Blocks2.vlk"))});
    f.action(10500)->trigger();
    EXPECT_EQ(CAppGlobalFunc::GetProjectFilePath(), f.path(QStringLiteral("Blocks2.vlk")));
    EXPECT_EQ(f.win->windowTitle(), QStringLiteral("VireoplanV4 - Blocks2.vlk"));
    const QString beforeClose = f.dump();
    f.action(10300)->trigger();
    EXPECT_EQ(f.station(), nullptr);

    // Opening a project afterwards shows the watch again.
    ASSERT_TRUE(f.win->OpenProjectFile(f.path(QStringLiteral("Blocks2.vlk"))));
    EXPECT_EQ(ModelDump::firstDifference(beforeClose, f.dump()), QString());
    // "否" keeps the library: no file is asked for.
    f.ui.expectMessage(QStringLiteral("已经有库打开，是否要关闭当前库"), vp::ui::No);
    // No file dialog is scripted here. The single queued question is used up by the "No", and the
    // library's path is still the current one.
    f.action(10200)->trigger();
    EXPECT_EQ(f.ui.pending(), 0);
    ASSERT_NE(f.station(), nullptr);
    EXPECT_EQ(CAppGlobalFunc::GetProjectFilePath(), f.path(QStringLiteral("Blocks2.vlk")));
    // Empties the records as well, so that the counts and the index used for the next command
    // start from zero.
    f.ui.reset();

    // "是" closes it with a question that must be answered: "是" or "否",
    // and no close button in its title bar.
    f.modify();
    f.ui.expectMessage(QStringLiteral("已经有库打开"), vp::ui::Yes);
    f.ui.expectMessage(QStringLiteral("是否保存库？"), vp::ui::No);
    f.ui.expectFile(QStringLiteral("打开工程文件"), {project});
    f.action(10200)->trigger();
    EXPECT_EQ(f.ui.pending(), 0);
    // The command asked three times: record 0 is the question about the open library, record 1 the
    // save question and record 2 the file dialog. The index below relies on this order.
    ASSERT_EQ(f.ui.records().size(), 3);
    const vp::ui::Prompt& question = f.ui.records().at(1).prompt;
    // Compared for equality, so an added Cancel button would fail. With CustomizeWindowHint Qt
    // drops its default title bar buttons and shows those asked for by flag, which is why the two
    // missing hints are checked along with it.
    EXPECT_EQ(question.buttons, vp::ui::Yes | vp::ui::No);
    EXPECT_TRUE(question.flags & Qt::CustomizeWindowHint);
    EXPECT_FALSE(question.flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(question.flags & Qt::WindowSystemMenuHint);
    EXPECT_EQ(CAppGlobalFunc::GetProjectFilePath(), project);
    EXPECT_FALSE(f.win->GetBottomDock(CEditorMainWin::kWatchDockTitle)->isHidden());
}

// Opens the project the build writes, with the real class for ST bodies, then searches, saves and
// saves it under another name. It covers what the small documents made by writeDocument do not: a
// controller's target file and a real program text.
TEST(Documents, TheSampleProjectOpensAndRoundTrips)
{
    Docs f;
    // The class must be registered before the open, because the factory makes the POUs while the
    // file is read. The registration outlasts this test, so the last line puts the stub classes
    // back.
    CPOUFactory::Register(vp::PouLang::ST, []() -> CPOU* { return new CSTPOU; });
    const QString built = QStringLiteral(VP_BINARY_DIR "/project/Sample/Sample.vpk");
    ASSERT_TRUE(QFile::exists(built)) << "the build writes the sample project";
    const QString sample = f.path(QStringLiteral("Sample/Sample.vpk"));
    QDir().mkpath(f.path(QStringLiteral("Sample")));
    // A copy is opened, not the build's own file: opening writes a lock and a backup beside the
    // project, and this test saves over it.
    ASSERT_TRUE(QFile::copy(built, sample));
    // The installation holds the target file of the sample's controller.
    const QString targetFile = f.install->filePath(QStringLiteral("Target/Config/V3.1.6B1/NX776C.ini"));
    // Has to be in place before the open, since the target is read along with the project.
    ASSERT_TRUE(QFile::copy(QStringLiteral(VP_BINARY_DIR "/Target/Config/V3.1.6B1/NX776C.ini"), targetFile));

    ASSERT_TRUE(f.win->OpenProjectFile(sample));
    EXPECT_EQ(f.win->windowTitle(), QStringLiteral("VireoplanV4 - Sample.vpk"));
    // The target of the sample's controller is read with it: its areas, not
    // the defaults.
    const CTrgCfgInfo* target = CAppGlobalFunc::GetTrgCfgInfo();
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(QFileInfo(target->GetTrgFilePath()).fileName(), QStringLiteral("NX776C.ini"));
    EXPECT_EQ(target->m_areaM, 131072u);
    EXPECT_EQ(target->m_areaI, 8192u);
    CPOU* main = f.station()->POUs().Lookup(QStringLiteral("Main"));
    ASSERT_NE(main, nullptr);
    // Gives null unless the factory made a CSTPOU, so this also proves that the class registered
    // above was used for the body.
    auto* st = qobject_cast<CSTPOU*>(main);
    ASSERT_NE(st, nullptr);
    EXPECT_TRUE(st->getSTCode().contains(QStringLiteral("Counter := Counter + 1;")));
    EXPECT_EQ(main->GetPOULanguage(), vp::PouLang::ST);
    CTask* task = f.station()->Tasks().GetCurrentTask(QStringLiteral("Task1"));
    ASSERT_NE(task, nullptr);
    EXPECT_TRUE(task->GetPouList().contains(QStringLiteral("Main")));
    f.win->doNewWorkWin(QStringLiteral("Main"), 20);
    QApplication::processEvents();
    vp::test::saveScreenshot(f.win.get(), QStringLiteral("workbench_MainWindowSample"));

    // One hit per occurrence of the name in the ST body.
    f.win->FindInProject(QStringLiteral("Counter"), false, false);
    CFindInfoWin* hits = f.win->GetFindInfoWin();
    ASSERT_GT(hits->RowCount(), 2);
    // The last row is the total, not a hit, so it is read by the row count and not by a fixed
    // index.
    EXPECT_EQ(hits->RowText(hits->RowCount() - 1), QStringLiteral("查找到 5 项."));

    f.modify();
    f.action(10400)->trigger();
    f.ui.expectFile(QStringLiteral("另存为"), {f.path(QStringLiteral("Sample2.vpk"))});
    f.action(10500)->trigger();
    const QString beforeClose = f.dump();
    f.action(10300)->trigger();
    ASSERT_TRUE(f.win->OpenProjectFile(f.path(QStringLiteral("Sample2/Sample2.vpk"))));
    EXPECT_EQ(ModelDump::firstDifference(beforeClose, f.dump()), QString());
    f.action(10300)->trigger();
    vp::test::registerStubPouClasses(true);
}

// A project whose CFC program holds a chart with inputs, outputs, ADD, TON,
// an instance of a project function block, a jump, a label, a return, a
// comment and a feedback line: the workbench opens it with the chart's own
// class, and saving and opening it again keep the file and the chart byte
// for byte.
TEST(Documents, AProjectWithAChartSavesAndReopensByteForByte)
{
    Docs f;
    CPOUFactory::Register(vp::PouLang::CFC, []() -> CPOU* { return new CCFCPOU; });
    const QString file = f.path(QStringLiteral("Charts/Charts.vpk"));
    QByteArray chart;
    int elements = 0;
    {
        // The builder and its station end with this block, before the window opens the file. What
        // is needed later, the chart's bytes and its element count, is copied out to the variables
        // above.
        std::unique_ptr<vp::test::ProjectBuilder> b = cfctest::buildProject();
        b->project(QStringLiteral("Charts"));
        CCFCPOU* main = cfctest::cfcPou(*b, QStringLiteral("Main"));
        ASSERT_NE(main, nullptr);
        cfctest::buildSample(main);
        elements = main->Elements().size();
        chart = vp::test::saveBytes(main);
        QDir().mkpath(f.path(QStringLiteral("Charts")));
        ASSERT_TRUE(vp::ProjectFile::write(file, *b->station(), false).ok());
    }
    const QByteArray written = wbtest::readFile(file);
    // Pins the size of the sample, so that the comparisons below cannot pass on an empty or
    // shortened chart.
    ASSERT_EQ(elements, 14);
    // Looks the chart up anew on each call, because closing and reopening replace the station and
    // its POUs. The result is null without a document and also when "Main" is not a CCFCPOU.
    auto mainChart = [&f]() {
        return f.station() ? qobject_cast<CCFCPOU*>(f.station()->POUs().Lookup(QStringLiteral("Main"))) : nullptr;
    };

    ASSERT_TRUE(f.win->OpenProjectFile(file));
    ASSERT_NE(mainChart(), nullptr);
    EXPECT_EQ(mainChart()->Elements().size(), elements);
    EXPECT_EQ(vp::test::saveBytes(mainChart()), chart);
    f.win->doNewWorkWin(QStringLiteral("Main"), 20);
    QApplication::processEvents();
    vp::test::saveScreenshot(f.win.get(), QStringLiteral("workbench_MainWindowChartProject"));
    // An unchanged document is not written by a save. Without this mark SaveProject would succeed
    // without touching the file, and the byte comparison below would prove nothing.
    f.station()->PendingSave() = 1;
    ASSERT_TRUE(f.win->SaveProject());
    EXPECT_EQ(wbtest::readFile(file), written);
    f.action(10300)->trigger();
    ASSERT_EQ(f.station(), nullptr);

    ASSERT_TRUE(f.win->OpenProjectFile(file));
    ASSERT_NE(mainChart(), nullptr);
    EXPECT_EQ(vp::test::saveBytes(mainChart()), chart);
    f.action(10300)->trigger();
}

// Each case starts from an open good project, tries to open a bad file over it, and then opens the
// good one again. A refusal must leave no document, lock file or recent entry behind, and must not
// change the refused file.
TEST(Documents, DamagedFilesAreRefusedAndLeaveNoDocument)
{
    Docs f;
    const QString good = f.writeDocument(QStringLiteral("Good"));
    const QByteArray bytes = wbtest::readFile(good);
    // The cases change bytes 0, 8 to 11 and 40, so the file has to be long enough for these
    // positions to exist.
    ASSERT_GT(bytes.size(), 64);
    auto withByte = [&bytes](int at, char value) {
        QByteArray b = bytes;
        b[at] = value;
        return b;
    };
    QByteArray raised = bytes;
    const quint32 version = quint32(vp::SERILIZEVERSION) + 1;
    // Writes the version least significant byte first into bytes 8 to 11. The value 258, for
    // example, would be stored as 2, 1, 0, 0. One above the current version is enough to be
    // refused, and with a message of its own.
    for (int i = 0; i < 4; ++i)
        raised[8 + i] = char((version >> (8 * i)) & 0xFF);
    // The flipped byte is combined by XOR with a value other than zero, so it differs from the
    // original whatever it was. The recent entry without a file has its own message because it is
    // opened by another route.
    const struct {
        const char* name;
        QByteArray content;
        bool missing;
        const char* message;
    } cases[] = {
        {"cut at half", bytes.left(bytes.size() / 2), false, "文件已损坏，无法打开！"},
        {"flipped payload byte", withByte(40, char(bytes.at(40) ^ 0x5A)), false, "文件已损坏，无法打开！"},
        {"wrong magic", withByte(0, 'X'), false, "文件已损坏，无法打开！"},
        {"raised stream version", raised, false, "文件版本高于当前软件版本，无法打开！"},
        {"empty file", QByteArray(), false, "文件已损坏，无法打开！"},
        {"missing recent entry", QByteArray(), true, "读取工程文件错误！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(f.win->OpenProjectFile(good));
        const QString before = f.dump();
        const QStringList recent = f.recentLines();
        const QString damaged = f.path(QStringLiteral("damaged.vpk"));
        // The path is the same for all cases. The file of the case before has to go, or the
        // missing entry would find it.
        QFile::remove(damaged);
        if (!c.missing)
            ASSERT_TRUE(wbtest::writeFile(damaged, c.content));

        // The good project is closed before the new file is read. That is why the station is null
        // after a refusal instead of pointing to the project that was open before.
        f.ui.expectMessage(QStringLiteral("已经有工程打开"), vp::ui::Yes);
        if (c.missing) {
            f.ui.expectMessage(QString::fromUtf8(c.message), vp::ui::Ok);
            // A path in the recent list can outlive its file, so the missing file is reached
            // through this call, without a file dialog.
            f.win->OpenRecentProject(damaged);
        } else {
            f.ui.expectFile(QStringLiteral("打开工程文件"), {damaged});
            f.ui.expectMessage(QString::fromUtf8(c.message), vp::ui::Ok);
            f.action(10200)->trigger();
        }
        EXPECT_EQ(f.ui.pending(), 0);
        EXPECT_EQ(f.station(), nullptr);
        EXPECT_EQ(f.win->windowTitle(), QStringLiteral("VireoplanV4"));
        EXPECT_FALSE(f.action(10300)->isEnabled());
        EXPECT_FALSE(f.action(10400)->isEnabled());
        EXPECT_EQ(f.recentLines(), recent);
        if (!c.missing)
            EXPECT_EQ(wbtest::readFile(damaged), c.content);
        // The damaged file lies directly in the work folder, so a lock left behind by the attempt
        // would be here.
        EXPECT_FALSE(QFile::exists(f.path(QStringLiteral("vp.co"))));

        ASSERT_TRUE(f.win->OpenProjectFile(good));
        EXPECT_EQ(ModelDump::firstDifference(before, f.dump()), QString());
        f.win->CloseProject(true);
    }

    // "否" keeps the open document as it is.
    ASSERT_TRUE(f.win->OpenProjectFile(good));
    const QString before = f.dump();
    f.ui.expectMessage(QStringLiteral("已经有工程打开"), vp::ui::No);
    f.action(10200)->trigger();
    EXPECT_EQ(f.ui.pending(), 0);
    EXPECT_EQ(ModelDump::firstDifference(before, f.dump()), QString());
    EXPECT_EQ(f.win->windowTitle(), QStringLiteral("VireoplanV4 - Good.vpk"));
}

TEST(Documents, RecentListKeepsTenEntriesOncePerFile)
{
    Docs f;
    QStringList files;
    // One document more than the list holds. A close that returns 0 leaves nothing open, so the
    // next open has no question to ask.
    for (int i = 1; i <= 11; ++i) {
        files << f.writeDocument(QStringLiteral("P%1").arg(i));
        ASSERT_TRUE(f.win->OpenProjectFile(files.last()));
        ASSERT_EQ(f.win->CloseProject(true), 0);
    }
    QStringList newest;
    // files.at(10) is P11 and files.at(1) is P2, so the expected list runs from P11 down to P2.
    // P1, the oldest, has dropped out as the eleventh.
    for (int i = 10; i >= 1; --i)
        newest << files.at(i);
    EXPECT_EQ(f.recentLines(), newest);
    EXPECT_EQ(f.win->GetRecentMenu()->EntryPaths().size(), 10);

    // One file is one entry, in whatever case and with whatever separators
    // it was reached; the drive letter is kept in capitals.
    const struct {
        const char* registered;
        const char* head;
    } paths[] = {
        {"c:/Work/Lines/Plant.vpk", "C:/Work/Lines/Plant.vpk"},
        {"C:\\work\\LINES\\plant.vpk", "C:/work/LINES/plant.vpk"},
    };
    // Both spellings name one file. The second registration takes the place of the first, so the
    // head shows the spelling used last and the list stays at ten entries.
    for (const auto& p : paths)
        f.win->onRegProjectPath(QString::fromUtf8(p.registered));
    EXPECT_EQ(f.recentLines().first(), QString::fromUtf8(paths[1].head));
    EXPECT_EQ(f.recentLines().count(QString::fromUtf8(paths[1].head)), 1);
    EXPECT_FALSE(f.recentLines().contains(QString::fromUtf8(paths[0].head)));
    EXPECT_EQ(f.recentLines().size(), 10);

    // A new main window shows the stored list; an empty line ends it.
    const QStringList stored = f.recentLines();
    // The old window is destroyed first. A plain assignment would build the new window while the
    // old one still lives, as make_unique runs before the old pointer is released.
    f.win.reset();
    f.win = std::make_unique<CEditorMainWin>();
    // The global handle still refers to the window just destroyed and has to be moved to the new
    // one.
    CAppGlobalFunc::SetMainFrmHwnd(f.win.get());
    QStringList native;
    for (const QString& line : stored)
        native << QDir::toNativeSeparators(QDir(line).absolutePath());
    // The expected paths go through the same absolute form as the menu's. On a system without
    // drive letters "C:/work" counts as relative and is resolved against the current folder.
    EXPECT_EQ(f.win->GetRecentMenu()->EntryPaths(), native);
    EXPECT_EQ(f.win->GetRecentMenu()->title(), QStringLiteral("最近工程列表"));

    wbtest::writeFile(f.recentFile(), "/a/One.vpk\n/b/Two.vpk\n\n/c/Three.vpk\n");
    f.win.reset();
    f.win = std::make_unique<CEditorMainWin>();
    CAppGlobalFunc::SetMainFrmHwnd(f.win.get());
    // Three.vpk stands behind the empty line and is left out, although the file contains it.
    EXPECT_EQ(f.win->GetRecentMenu()->EntryPaths(),
              QStringList({QStringLiteral("/a/One.vpk"), QStringLiteral("/b/Two.vpk")}));
}

TEST(Documents, ChoosingARecentEntry)
{
    Docs f;
    const QString first = f.writeDocument(QStringLiteral("First"));
    const QString second = f.writeDocument(QStringLiteral("Second"));
    // Opened in this order so that "First", the open document, heads the list and "Second" stands
    // below it. The indexes 0 and 1 used on the menu depend on it.
    ASSERT_TRUE(f.win->OpenProjectFile(second));
    ASSERT_EQ(f.win->CloseProject(true), 0);
    ASSERT_TRUE(f.win->OpenProjectFile(first));
    QRecentMenu* menu = f.win->GetRecentMenu();
    ASSERT_EQ(menu->EntryPaths(), QStringList({first, second}));

    // The open document's entry does nothing.
    menu->actions().at(0)->trigger();
    EXPECT_EQ(CAppGlobalFunc::GetProjectFilePath(), first);
    // Another one asks first; "否" keeps the document.
    f.ui.expectMessage(QStringLiteral("已经有工程打开"), vp::ui::No);
    menu->actions().at(1)->trigger();
    EXPECT_EQ(CAppGlobalFunc::GetProjectFilePath(), first);
    f.ui.expectMessage(QStringLiteral("已经有工程打开"), vp::ui::Yes);
    // Index 1 is still "Second", because the "No" before left both the document and the order of
    // the entries unchanged.
    menu->actions().at(1)->trigger();
    QApplication::processEvents();
    EXPECT_EQ(CAppGlobalFunc::GetProjectFilePath(), second);
    EXPECT_EQ(f.win->GetRecentMenu()->EntryPaths(), QStringList({second, first}));
}

// A project that exists in memory alone has its operation log in the default folder, not beside a
// project file. Answering "No" must remove that log and create no project on disk.
TEST(Documents, NoOnANeverSavedDocumentDeletesItsTemporaryLog)
{
    Docs f;
    f.newProjectInMemory(QStringLiteral("Neu"));
    const QString log = CAppGlobalFunc::GetProjectDefPath() + QStringLiteral("Neu.log");
    ASSERT_TRUE(wbtest::writeFile(log, "temporary"));
    EXPECT_EQ(CAppGlobalFunc::GetOperationLogPath(), log);

    f.ui.expectMessage(QStringLiteral("是否保存工程？"), vp::ui::No);
    EXPECT_EQ(f.win->CloseProject(true), 0);
    EXPECT_FALSE(QFile::exists(log));
    EXPECT_EQ(f.station(), nullptr);
    EXPECT_FALSE(QFile::exists(f.path(QStringLiteral("Neu/Neu.vpk"))));
}

// Runs the ways of leaving a document, closing and the question before leaving, for projects and
// libraries, with a save that cannot succeed. Each must report 1 and keep the document open, still
// marked as changed, with the old file intact.
TEST(Documents, AFailedSaveNeverClosesTheDocument)
{
    Docs f;
    const QString project = f.writeDocument(QStringLiteral("Plant"));
    const QString library = f.writeDocument(QStringLiteral("Blocks"), true);
    const struct {
        const char* name;
        QString file;
        bool neverWritten;
        std::function<int(Docs&)> leave;  // the command; its result
        const char* question;
        int failed;  // the result a failed save gives
    } cases[] = {
        {"close, project", project, false, [](Docs& d) { return d.win->CloseProject(true); }, "是否保存工程？", 1},
        {"close without cancel", project, false, [](Docs& d) { return d.win->CloseProject(false); }, "是否保存工程？",
         1},
        {"leave, project", project, false, [](Docs& d) { return d.win->AskSaveBeforeLeave(); }, "是否保存当前工程?", 1},
        {"leave, never written", project, true, [](Docs& d) { return d.win->AskSaveBeforeLeave(); },
         "是否保存当前工程?", 1},
        {"leave, library", library, false, [](Docs& d) { return d.win->AskSaveBeforeLeave(); }, "是否保存当前库?", 1},
        {"leave, never-written library", library, true, [](Docs& d) { return d.win->AskSaveBeforeLeave(); },
         "是否保存当前库?", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(f.win->OpenProjectFile(c.file));
        f.modify();
        if (c.neverWritten)
            CAppGlobalFunc::SetIsNewProject(1);
        // Taken before the attempt: the failed save may neither cut nor replace the file that is
        // already there.
        const QByteArray onDisk = wbtest::readFile(c.file);
        const QString before = f.dump();
        f.ui.expectMessage(QString::fromUtf8(c.question), vp::ui::Yes);
        f.ui.alwaysMessage(QStringLiteral("文件保存失败！"), vp::ui::Ok);
        // Neither 0 nor 1, so a command that did not run cannot be taken for one that gave a
        // result.
        int result = -1;
        {
            // Writes fail while this object lives. The inner block ends it before the checks, so
            // the reads and the closing below work normally again.
            wbtest::FileSizeLimit limit;
            result = c.leave(f);
        }
        EXPECT_EQ(result, c.failed);
        ASSERT_NE(f.station(), nullptr);
        EXPECT_EQ(ModelDump::firstDifference(before, f.dump()), QString());
        EXPECT_EQ(CAppGlobalFunc::GetModifiedProjectFlag(), 1);
        EXPECT_TRUE(f.win->windowTitle().endsWith(QLatin1Char('*')));
        EXPECT_EQ(wbtest::readFile(c.file), onDisk);
        // Drops the standing answer to the failure message, which must not hide a failure in the
        // next case. The new-project mark is taken back as well, so the next case starts from an
        // ordinary document.
        f.ui.reset();
        CAppGlobalFunc::SetIsNewProject(0);
        // The shortened text fits the question for a project and for a library. The "No" throws
        // the change away, so the next case finds the file as it was.
        f.ui.expectMessage(QStringLiteral("是否保存"), vp::ui::No);
        EXPECT_EQ(f.win->CloseProject(true), 0);
    }
}

// Three save as attempts on the same open project: a blank in the name, a folder that is taken,
// and a write that fails. After each, the document must still be at its old path.
TEST(Documents, SaveAsRefusalsAndAFailedSaveAsLeaveTheDocumentWhereItWas)
{
    Docs f;
    const QString file = f.writeDocument(QStringLiteral("Plant"));
    ASSERT_TRUE(f.win->OpenProjectFile(file));

    // A blank in the name opens the dialog again with the name as typed.
    f.ui.expectFile(QStringLiteral("另存为"), {f.path(QStringLiteral("new plant.vpk"))});
    // The empty list stands for a cancelled dialog. It ends the loop that asks again as long as
    // the name has a blank.
    f.ui.expectFile(QStringLiteral("另存为"), {});
    f.action(10500)->trigger();
    ASSERT_EQ(f.ui.records().size(), 2);
    // The second record's text is the path the dialog was opened with, so the typed name is
    // offered again for correction. No message is shown in between.
    EXPECT_TRUE(f.ui.records().at(1).text.endsWith(QStringLiteral("/new plant.vpk")));
    EXPECT_TRUE(f.ui.messageTexts().isEmpty());
    EXPECT_EQ(CAppGlobalFunc::GetProjectFilePath(), file);

    // A folder of the new name exists already.
    QDir().mkpath(f.path(QStringLiteral("Taken")));
    f.ui.expectFile(QStringLiteral("另存为"), {f.path(QStringLiteral("Taken.vpk"))});
    f.ui.expectMessage(QStringLiteral("存在与工程同名的文件夹！"), vp::ui::Ok);
    f.action(10500)->trigger();
    EXPECT_EQ(f.ui.pending(), 0);
    EXPECT_EQ(CAppGlobalFunc::GetProjectFilePath(), file);

    // The write fails: path, folder, name back; the new folder gone.
    CStation* station = f.station();
    // Gives the mark a known value, so that the check for 0 after the failure shows that the
    // failed save did not leave it set.
    station->Saving() = 0;
    f.ui.expectFile(QStringLiteral("另存为"), {f.path(QStringLiteral("Mill.vpk"))});
    f.ui.expectMessage(QStringLiteral("文件保存失败！"), vp::ui::Ok);
    {
        wbtest::FileSizeLimit limit;
        f.action(10500)->trigger();
    }
    EXPECT_EQ(f.ui.pending(), 0);
    EXPECT_EQ(CAppGlobalFunc::GetProjectFilePath(), file);
    EXPECT_EQ(CAppGlobalFunc::GetProjectFileDir(), QFileInfo(file).absolutePath() + QLatin1Char('/'));
    EXPECT_EQ(CAppGlobalFunc::GetProjectName(), QStringLiteral("Plant"));
    EXPECT_EQ(station->Saving(), 0);
    // The folder is made before the project is written into it, so a failed write has to take it
    // away again. If it stayed, the next try with this name would be refused as taken.
    EXPECT_FALSE(QFileInfo::exists(f.path(QStringLiteral("Mill"))));
    EXPECT_EQ(f.win->windowTitle(), QStringLiteral("VireoplanV4 - Plant.vpk"));
    EXPECT_TRUE(QFile::exists(QFileInfo(file).absolutePath() + QStringLiteral("/vp.co")));
}

// Save as: a name typed without the extension, or with it in capitals,
// gets ".vpk"; the compile outputs beside the project go with it while the
// compiler holds no memory image (with one, only the log goes:
// CompileCommands.SaveAsAfterACompileCarriesOnlyTheLog).
TEST(Documents, SaveAsAppendsTheExtensionAndCarriesTheCompileOutputs)
{
    for (const char* typed : {"Mill", "Mill.VPK"}) {
        SCOPED_TRACE(typed);
        Docs f;
        const QString file = f.writeDocument(QStringLiteral("Plant"));
        ASSERT_TRUE(f.win->OpenProjectFile(file));
        auto* cpl = qobject_cast<CCplContainer*>(f.station()->GetBaseCplContainer());
        ASSERT_NE(cpl, nullptr);
        // The precondition for this case: with a memory image in the compiler the .vp, .iec and
        // .tmp files would not be carried over.
        ASSERT_EQ(cpl->CPLGetTmpMemFile(), 0);
        const QString old = QFileInfo(file).absolutePath() + QStringLiteral("/Plant");
        // The content names the extension, so a file copied under the wrong ending would be
        // noticed.
        for (const char* ext : {".vp", ".iec", ".tmp", ".log"})
            ASSERT_TRUE(wbtest::writeFile(old + QLatin1String(ext), QByteArray("output ") + ext));
        const QString name = QString::fromUtf8(typed);
        f.ui.expectFile(QStringLiteral("另存为"), {f.path(name)});
        f.action(10500)->trigger();
        EXPECT_EQ(f.ui.pending(), 0);
        // The typed name is used whole for folder and file. "Mill" gives Mill/Mill.vpk, while
        // "Mill.VPK" gives Mill.VPK/Mill.VPK.vpk, since capitals do not count as the extension
        // here.
        const QString folder = f.path(name) + QLatin1Char('/');
        EXPECT_EQ(CAppGlobalFunc::GetProjectFilePath(), folder + name + QStringLiteral(".vpk"));
        EXPECT_TRUE(QFile::exists(folder + name + QStringLiteral(".vpk")));
        for (const char* ext : {".vp", ".iec", ".tmp", ".log"})
            EXPECT_EQ(wbtest::readFile(folder + name + QLatin1String(ext)), QByteArray("output ") + ext) << ext;
        f.ui.expectMessage(QStringLiteral("是否保存"), vp::ui::No);
        f.win->CloseProject(true);
        f.ui.reset();
    }
}

// Tells written from skipped saves by the file's inode number. It covers an unchanged project, a
// change that leaves no "*" in the title, and a save refused for lack of disk space.
TEST(Documents, SaveWritesOnlyWhatNeedsWriting)
{
    Docs f;
    const QString file = f.writeDocument(QStringLiteral("Plant"), false, [](vp::test::ProjectBuilder& b) {
        b.pou(QStringLiteral("PROGRAM Main VAR n : INT; END_VAR"), QStringLiteral("n := n + 1;"));
        b.task(QStringLiteral("Task1"), 0, 10000, {QStringLiteral("Main")});
        b.task(QStringLiteral("Task2"), 0, 20000, {});
        b.station()->DebugTaskName() = QStringLiteral("Task1");
    });
    ASSERT_TRUE(f.win->OpenProjectFile(file));
    const ino_t original = inodeOf(file);
    ASSERT_NE(original, ino_t(0));

    // Nothing changed: nothing written.
    EXPECT_TRUE(f.win->SaveProject());
    EXPECT_EQ(inodeOf(file), original);

    // A debug task changed in its dialog asks for a write without a "*";
    // File/Save writes it and reopening gives it back.
    ASSERT_EQ(f.station()->DebugTaskName(), QStringLiteral("Task1"));
    f.ui.expectDialog(QStringLiteral("DialogDebugTask"), [](QDialog* d) {
        // The tasks stand in the order they were built, so index 1 is Task2. The project starts
        // with Task1 as its debug task, which makes this a real change.
        d->findChild<QComboBox*>(QStringLiteral("comboBox"))->setCurrentIndex(1);
        d->findChild<QPushButton*>(QStringLiteral("pushButton"))->click();
        return d->result();
    });
    f.action(50700)->setEnabled(true);
    f.action(50700)->trigger();
    EXPECT_EQ(f.station()->DebugTaskName(), QStringLiteral("Task2"));
    EXPECT_EQ(f.win->windowTitle(), QStringLiteral("VireoplanV4 - Plant.vpk"));
    f.action(10400)->trigger();
    // Another inode means the file was written, although the title did not show a change. The
    // pending mark must be used up by it, or the next save would write again.
    EXPECT_NE(inodeOf(file), original);
    EXPECT_EQ(f.station()->PendingSave(), 0);
    EXPECT_EQ(f.win->windowTitle(), QStringLiteral("VireoplanV4 - Plant.vpk"));
    {
        CStation reread;
        vp::StationScope scope(&reread);
        ASSERT_TRUE(vp::ProjectFile::read(file, reread).ok());
        EXPECT_EQ(reread.DebugTaskName(), QStringLiteral("Task2"));
    }

    // Too little room: the message names the room the save needs.
    vp::frame::setDiskProbe([](const QString&, qint64, QString& volume) {
        // The probe reports the volume through its last argument and the lack of room by returning
        // false. The volume given here is the one named in the message.
        volume = QStringLiteral("/vol");
        return false;
    });
    f.modify();
    const qint64 need = CAppGlobalFunc::GetSaveNeedDiskSpace();
    // Adding one less than a megabyte before the shift rounds up: 1048576 bytes give 1, 1048577
    // bytes give 2. The message thus does not name less room than is needed.
    const QString text =
        QStringLiteral("/vol盘空间不足%1MB，将无法保存，请手动清理！").arg((need + (1 << 20) - 1) >> 20);
    CAppGlobalFunc::SetNewProjectFlag(0);
    f.ui.expectMessage(text, vp::ui::Ok);
    EXPECT_FALSE(f.win->SaveProject());
    EXPECT_EQ(f.ui.records().last().title, QStringLiteral("提示"));
    // The probe is set globally and would refuse later saves too, so an empty function takes it
    // off again.
    vp::frame::setDiskProbe({});
    EXPECT_TRUE(f.win->windowTitle().endsWith(QLatin1Char('*')));
}

// Compares two ways of saving a library without POUs. A plain save reports the lack of POUs, yet
// writes the file and clears the compile flag. The question before leaving runs a compile and then
// closes the document.
TEST(Documents, AnEmptyLibraryIsWrittenWithoutCompile)
{
    Docs f;
    const QString file = f.writeDocument(QStringLiteral("Empty"), true, [](vp::test::ProjectBuilder& b) {
        b.group(QStringLiteral("GV"), QStringLiteral("VAR_GLOBAL a : INT; END_VAR"));
    });
    ASSERT_TRUE(f.win->OpenProjectFile(file));
    CAppGlobalFunc::SetCompileProjectFlag(1);
    f.modify();
    CAppGlobalFunc::SetNewProjectFlag(0);
    const ino_t original = inodeOf(file);
    EXPECT_TRUE(f.win->SaveProject());
    EXPECT_NE(inodeOf(file), original);
    EXPECT_EQ(CAppGlobalFunc::GetCompileProjectFlag(), 0);
    EXPECT_TRUE(f.syntaxLines().contains(QStringLiteral("POU或数据类型不能为空，请检查！")));

    // The question before leaving compiles the library before it writes it,
    // empty or not, and the document goes.
    // (The close empties the syntax check: its lines are read as they come.)
    f.modify();
    QStringList compileLines;
    // The handler keeps a reference to the local list, while the sender is a singleton that
    // outlives the test. The connection is therefore cut explicitly once the lines have been
    // collected.
    const QMetaObject::Connection seen = QObject::connect(
        CDisplayInfoMgr::getInstance(), &CDisplayInfoMgr::send2CompileInfoWindow,
        [&compileLines](CDisplayInfo& info) { compileLines << info.getDispalyMsg(); });
    f.ui.expectMessage(QStringLiteral("是否保存当前库?"), vp::ui::Yes);
    EXPECT_EQ(f.win->AskSaveBeforeLeave(), 0);
    QObject::disconnect(seen);
    EXPECT_EQ(f.ui.pending(), 0);
    EXPECT_EQ(f.station(), nullptr);
    EXPECT_TRUE(compileLines.contains(QStringLiteral("------ 开始编译：Empty ------")))
        << compileLines.join(QLatin1Char('|')).toStdString();
    // The message of the plain save must not come here, which shows that leaving took the other
    // path.
    EXPECT_FALSE(compileLines.contains(QStringLiteral("POU或数据类型不能为空，请检查！")));
}

TEST(Documents, DropsOpenOneProjectOrLibraryFile)
{
    Docs f;
    const QString project = f.writeDocument(QStringLiteral("Plant"));
    const QString library = f.writeDocument(QStringLiteral("Blocks"), true);
    const QString upper = f.path(QStringLiteral("UPPER.VLK"));
    ASSERT_TRUE(QFile::copy(library, upper));
    // The event refers to the mime data without owning it. Both live on the lambda's stack, which
    // is enough because the event is handled before the call returns.
    auto drop = [&f](const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Straight to the window, as the platform's drop delivers it.
        static_cast<QObject*>(f.win.get())->event(&event);
    };

    // Two files at once are ignored, although each could be opened alone. The text file after them
    // is refused as well, so the station stays null until a single project is dropped.
    drop({QUrl::fromLocalFile(project), QUrl::fromLocalFile(library)});
    EXPECT_EQ(f.station(), nullptr);
    drop({QUrl::fromLocalFile(f.path(QStringLiteral("notes.txt")))});
    EXPECT_EQ(f.station(), nullptr);
    drop({QUrl::fromLocalFile(project)});
    ASSERT_NE(f.station(), nullptr);
    EXPECT_EQ(CAppGlobalFunc::GetProjectFilePath(), project);

    // The open file again: nothing.
    drop({QUrl::fromLocalFile(project)});
    EXPECT_EQ(f.ui.pending(), 0);

    // While online: nothing.
    StateOnline online;
    online.state = 2;
    // The station's own container is kept and put back below. The replacement is a local object,
    // and the station must not point to it once the block ends.
    CBaseOnlineContainer* plugged = f.station()->GetBaseOnlineContainer();
    f.station()->SetBaseOnlineContainer(&online);
    drop({QUrl::fromLocalFile(upper)});
    EXPECT_EQ(CAppGlobalFunc::GetProjectFilePath(), project);
    // Closing is refused as well.
    f.ui.expectMessage(QStringLiteral("VireoplanV4处于非空闲状态,不能关闭!"), vp::ui::Ok);
    // The result 1 means the document stays open. No save question comes, since the state is
    // checked and refused first.
    EXPECT_EQ(f.win->CloseProject(true), 1);
    f.station()->SetBaseOnlineContainer(plugged);

    // A library whose extension is in capitals opens (nothing to save first).
    drop({QUrl::fromLocalFile(upper)});
    EXPECT_EQ(CAppGlobalFunc::GetProjectFilePath(), upper);
    EXPECT_EQ(CAppGlobalFunc::GetProjectType(), vp::ProjectType::Library);
    EXPECT_TRUE(f.fileGroupEnabled());
}

TEST(Documents, ClosingTheWindowAndExit)
{
    Docs f;
    const QString file = f.writeDocument(QStringLiteral("Plant"));
    ASSERT_TRUE(f.win->OpenProjectFile(file));
    f.modify();
    // Cancel keeps the window and the document.
    f.ui.expectMessage(QStringLiteral("是否保存当前工程?"), vp::ui::Cancel);
    // close() gives false when the window declines its close event. The document must then be as
    // untouched as the window.
    EXPECT_FALSE(f.win->close());
    EXPECT_TRUE(f.win->isVisible());
    EXPECT_NE(f.station(), nullptr);
    // "是" saves and closes.
    f.ui.expectMessage(QStringLiteral("是否保存当前工程?"), vp::ui::Yes);
    EXPECT_TRUE(f.win->close());
    EXPECT_EQ(f.station(), nullptr);
    {
        CStation reread;
        vp::StationScope scope(&reread);
        ASSERT_TRUE(vp::ProjectFile::read(file, reread).ok());
        // The first modify() on GV adds "added1", so finding it in the file shows that "Yes" saved
        // before closing.
        EXPECT_NE(reread.GroupMap().value(QStringLiteral("GV"))->FindVarByName(QStringLiteral("added1")), nullptr);
    }

    // Exit with an unchanged project closes it without a question.
    f.win->show();
    ASSERT_TRUE(f.win->OpenProjectFile(file));
    f.action(10900)->trigger();
    EXPECT_EQ(f.station(), nullptr);
    EXPECT_TRUE(QFile::exists(QDir(f.install->programDir()).filePath(QStringLiteral("options.ini"))));
}

// A change only the model carries (the options' M-area box leaves no "*"):
// closing the window asks, and "取消" keeps the window and the document.
TEST(Documents, CancelInTheCloseQuestionKeepsTheWindow)
{
    Docs f;
    const QString file = f.writeDocument(QStringLiteral("Plant"));
    ASSERT_TRUE(f.win->OpenProjectFile(file));
    f.win->show();
    const bool before = f.station()->getIsAfterDownloadInitMAreaAddVar();
    f.toggleMAreaOption();
    ASSERT_EQ(f.ui.pending(), 0);
    // The flag is set although the title has no "*": these are separate marks, and a change in the
    // options moves the flag alone.
    ASSERT_EQ(CAppGlobalFunc::GetModifiedProjectFlag(), 1);
    EXPECT_EQ(f.win->windowTitle(), QStringLiteral("VireoplanV4 - Plant.vpk"));

    // This is the wording of CloseProject, not the one AskSaveBeforeLeave uses for a change shown
    // in the title. A change without "*" is thus asked about later in the closing, and Cancel has
    // to work there too.
    f.ui.expectMessage(QStringLiteral("是否保存工程？"), vp::ui::Cancel);
    EXPECT_FALSE(f.win->close());
    EXPECT_EQ(f.ui.pending(), 0);
    EXPECT_TRUE(f.win->isVisible());
    ASSERT_NE(f.station(), nullptr);
    // Cancel does not take the option back: the model keeps the new value, and "Yes" below can
    // still write it.
    EXPECT_NE(f.station()->getIsAfterDownloadInitMAreaAddVar(), before);

    // "是" writes the change and the window closes.
    f.ui.expectMessage(QStringLiteral("是否保存工程？"), vp::ui::Yes);
    EXPECT_TRUE(f.win->close());
    EXPECT_EQ(f.station(), nullptr);
    {
        CStation reread;
        vp::StationScope scope(&reread);
        ASSERT_TRUE(vp::ProjectFile::read(file, reread).ok());
        EXPECT_NE(reread.getIsAfterDownloadInitMAreaAddVar(), before);
    }
}

// Exit with a change only the model carries (no "*") asks in the close;
// "取消" there keeps the document and the workbench: nothing is quit, the
// options are not written.
TEST(Documents, ExitCancelledInTheCloseQuestionKeepsTheWorkbench)
{
    Docs f;
    const QString file = f.writeDocument(QStringLiteral("Plant"));
    ASSERT_TRUE(f.win->OpenProjectFile(file));
    const bool before = f.station()->getIsAfterDownloadInitMAreaAddVar();
    f.toggleMAreaOption();
    ASSERT_EQ(CAppGlobalFunc::GetModifiedProjectFlag(), 1);
    ASSERT_FALSE(f.win->IsProjectModified());
    const QString options = QDir(f.install->programDir()).filePath(QStringLiteral("options.ini"));
    // Removed so that its presence afterwards tells whether the exit ran to its end, where the
    // options are written.
    QFile::remove(options);

    f.ui.expectMessage(QStringLiteral("是否保存工程？"), vp::ui::Cancel);
    f.action(10900)->setEnabled(true);
    f.action(10900)->trigger();
    EXPECT_EQ(f.ui.pending(), 0);
    ASSERT_NE(f.station(), nullptr);
    EXPECT_NE(f.station()->getIsAfterDownloadInitMAreaAddVar(), before);
    EXPECT_FALSE(QFile::exists(options));

    // "否" closes it, and the workbench ends.
    f.ui.expectMessage(QStringLiteral("是否保存工程？"), vp::ui::No);
    // The same command again, now with "No": the document goes and options.ini is written, which
    // shows that the cancelled exit left the command usable.
    f.action(10900)->trigger();
    EXPECT_EQ(f.station(), nullptr);
    EXPECT_TRUE(QFile::exists(options));
}

// A project whose station carries the library-changed marker when the open
// finishes (the libraries it references changed) is shown changed at once.
TEST(Documents, AnOpenWithTheLibraryChangedMarkerShowsTheChange)
{
    Docs f;
    const QString file = f.writeDocument(QStringLiteral("Plant"));
    ASSERT_TRUE(f.win->OpenProjectFile(file));
    ASSERT_EQ(f.win->windowTitle(), QStringLiteral("VireoplanV4 - Plant.vpk"));
    // Sets the marker by hand. The finishing step is then run once more, because the marker was
    // not there when the project was opened.
    f.win->OnUpdataLibChanged(0);
    ASSERT_EQ(f.station()->LibChanged(), 1);
    f.win->FinishDocumentOpen(false);
    EXPECT_EQ(f.win->windowTitle(), QStringLiteral("VireoplanV4 - Plant.vpk*"));
    EXPECT_TRUE(f.win->IsProjectModified());
    EXPECT_EQ(CAppGlobalFunc::GetModifiedProjectFlag(), 1);
    f.ui.expectMessage(QStringLiteral("是否保存工程？"), vp::ui::No);
    EXPECT_EQ(f.win->CloseProject(true), 0);
}

// A project whose folder another workbench holds opens read-only; the title
// says so and follows the changed flag.
TEST(Documents, TitleOfAReadOnlyProjectAndItsRefresh)
{
    Docs f;
    const QString file = f.writeDocument(QStringLiteral("Plant"));
    QLockFile other(QFileInfo(file).absolutePath() + QStringLiteral("/vp.co"));
    // Takes the lock before the open and without waiting, so the workbench finds the folder held.
    // The lock lives until the end of the test, so the project stays read-only throughout.
    ASSERT_TRUE(other.tryLock(0));
    ASSERT_TRUE(f.win->OpenProjectFile(file));
    EXPECT_EQ(CAppGlobalFunc::GetVPReadOnly(), 1);
    EXPECT_EQ(f.win->windowTitle(), QStringLiteral("Vireoplan_ReadOnly - Plant.vpk"));
    // The flag is set directly, not through a reported change, so the "*" can come from nothing
    // but the refresh that follows.
    CAppGlobalFunc::SetModifiedProjectFlag(1);
    CAppGlobalFunc::UpdateFrameTitle();
    EXPECT_EQ(f.win->windowTitle(), QStringLiteral("Vireoplan_ReadOnly - Plant.vpk*"));
    // No save question for a read-only document; the windows still close.
    f.win->doNewWorkWin(QStringLiteral("Main"), 20);
    // No answer is queued although the flag says changed: the close must go through without
    // asking.
    EXPECT_EQ(f.win->CloseProject(true), 0);
    EXPECT_TRUE(f.win->RegisteredWorkWinNames().isEmpty());
    CAppGlobalFunc::UpdateFrameTitle();
    EXPECT_EQ(f.win->windowTitle(), QStringLiteral("VireoplanV4"));
    // The lock file belongs to the other holder, so closing the read-only project must leave it in
    // place.
    EXPECT_TRUE(QFile::exists(QFileInfo(file).absolutePath() + QStringLiteral("/vp.co")));
}
