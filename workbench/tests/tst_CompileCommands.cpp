// Project/编译 and 全编译 over small ST projects: the syntax window's rows
// with their messages, the summary, the compile flag and the menus after
// the compile; the confirmation of the full compile; no compile online.

#include "CEditorMainWin.h"
#include "OnlineFixture.h"
#include "docks/DockWindows.h"
#include "projecttree/CProMgrDockWin.h"

#include <common/CBaseDockWin.h>
#include <common/CTreeItem.h>
#include <compile/CCplContainer.h>
#include <core/QHWContainer.h>
#include <core/QHWDataContainer.h>
#include <core/QHWFrameContainer.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>
#include <projdata/Messages.h>
#include <projdata/ServiceContainers.h>
#include <sharedinfo/CDlgSeconDaryConfirm.h>
#include <iectextedit/CSTPOU.h>
#include <serialize/ProjectFile.h>
#include <testsupport/HwTestNodes.h>
#include <testsupport/ProjectBuilder.h>
#include <testsupport/Screenshot.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QDateTime>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

using wbtest::OnlineBench;

namespace {

// A plain copy of what the tests compare of one error row, detached from the window, so it stays
// usable after a later compile refills the rows.
struct Row {
    QString text;
    QString pou;
    int line = 0;
    bool warning = false;
};

// Rows for which ErrorOfRow gives no error are skipped, so the list can be shorter than RowCount()
// and an index in it need not be the window's row number.
QList<Row> syntaxRows(CEditorMainWin* win)
{
    QList<Row> rows;
    CSyntaxCheckWin* syntax = win->GetSyntaxCheckWin();
    for (int i = 0; i < syntax->RowCount(); ++i) {
        CError e;
        if (!syntax->ErrorOfRow(i, e))
            continue;
        Row r;
        r.text = e.GetErrorContent();
        r.pou = e.GetElementPosition().GetPOUName();
        // The position is returned through short references, so it goes through locals before it
        // is widened to the int of Row. The column is read only because the call delivers both.
        short line = 0;
        short column = 0;
        e.GetElementPosition().GetSTRowNOAndColumnNO(line, column);
        r.line = line;
        r.warning = e.IsWarning();
        rows << r;
    }
    return rows;
}

// An online container that reports a chosen state.
class StateOnline : public CBaseOnlineContainer {
public:
    int state = 0;
    int GetOnlineState() override { return state; }
};

}  // namespace

TEST(CompileCommands, MessagesSummaryAndMenusPerProject)
{
    // The expected outcome of one project. `errorPou` and `errorLine` are looked at only when
    // `errors` is above 0.
    struct Case {
        const char* name;
        QList<QPair<QString, QString>> pous;
        int errors;
        int warnings;
        const char* errorPou;  // the POU of the first error row, when errors
        int errorLine;
    };
    // Error lines count within the body, not from the declaration: in Broken the faulty `b := ;`
    // is the third body line of P2, so 3 is expected although two declaration lines precede the
    // body. In Narrowing, assigning a DINT to a REAL gives a warning but no error.
    const QList<Case> cases = {
        {"Clean",
         {{QStringLiteral("PROGRAM P1\nVAR a : INT; END_VAR"), QStringLiteral("a := a + 1;\n")}},
         0, 0, "", 0},
        {"Broken",
         {{QStringLiteral("PROGRAM P1\nVAR a : INT; END_VAR"), QStringLiteral("a := a + 1;\n")},
          {QStringLiteral("PROGRAM P2\nVAR b : INT; END_VAR"), QStringLiteral("b := 1;\nb := 2;\nb := ;\n")}},
         1, 0, "P2", 3},
        {"Narrowing",
         {{QStringLiteral("PROGRAM P1\nVAR r : REAL; d : DINT; END_VAR"), QStringLiteral("r := d;\n")}},
         0, 1, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new bench for each case, so rows, flags and menu states of the previous project cannot
        // satisfy the checks of the next.
        OnlineBench b;
        b.openStProject(QString::fromUtf8(c.name), c.pous);
        ASSERT_NE(OnlineBench::station(), nullptr);
        OnlineBench::station()->SetIsDebugMode(false);
        b.trigger(30000);
        const QList<Row> rows = syntaxRows(b.win.get());
        // Has to stop the test when it fails, since rows.last() below needs at least one row.
        ASSERT_FALSE(rows.isEmpty());
        QStringList shown;
        for (const Row& r : rows)
            shown << r.pou + QLatin1Char(':') + QString::number(r.line) + QLatin1Char(' ') + r.text;
        SCOPED_TRACE(shown.join(QLatin1Char('|')).toStdString());
        EXPECT_EQ(rows.last().text,
                  QStringLiteral("编译完成：%1 - %2错误，%3警告").arg(QString::fromUtf8(c.name)).arg(c.errors).arg(c.warnings));
        int errors = 0;
        int warnings = 0;
        // Stops before the last row, the summary. That row is itself flagged as a warning, so
        // counting it would give Clean 1 warning instead of 0.
        for (int i = 0; i + 1 < rows.size(); ++i)
            (rows[i].warning ? warnings : errors) += 1;
        EXPECT_EQ(errors, c.errors);
        EXPECT_EQ(warnings, c.warnings);
        if (c.errors > 0) {
            // The summary's warning flag also keeps it from being found here, so the search ends
            // at a real error or at end().
            const auto first = std::find_if(rows.begin(), rows.end(), [](const Row& r) { return !r.warning; });
            ASSERT_NE(first, rows.end());
            EXPECT_EQ(first->pou, QString::fromUtf8(c.errorPou));
            EXPECT_EQ(first->line, c.errorLine);
            // The line number is expected twice, in the position and at the start of the message
            // text.
            EXPECT_TRUE(first->text.startsWith(QStringLiteral("行号3"))) << first->text.toStdString();
        }
        // Warnings do not count against a project: Narrowing has one and still gets the compile
        // flag and the two commands.
        const bool clean = c.errors == 0;
        EXPECT_EQ(CAppGlobalFunc::GetCompileProjectFlag(), clean ? 1 : 0);
        EXPECT_EQ(b.action(50000)->isEnabled(), clean);
        EXPECT_EQ(b.action(50100)->isEnabled(), clean);
        EXPECT_FALSE(b.action(50800)->isEnabled());  // debug mode off
        EXPECT_FALSE(b.action(52900)->isEnabled());
        EXPECT_TRUE(b.win->GetBottomDock(CEditorMainWin::kSyntaxDockTitle)->isVisible());
        if (!clean)
            vp::test::saveScreenshot(b.win->GetBottomDock(CEditorMainWin::kSyntaxDockTitle),
                                     QStringLiteral("workbench_SyntaxCheckAfterFailedCompile"));
    }
}

TEST(CompileCommands, HardwareOfTheProjectIsInTheTreeAndTheBootImage)
{
    vp::test::registerTestNodes();
    OnlineBench b;
    b.openStProject(QStringLiteral("Hw"), {{QStringLiteral("PROGRAM P1\nVAR a : INT; END_VAR"), QStringLiteral("a := a + 1;\n")}},
                    [](CStation* st) {
                        auto* hw = new QHWContainer(st);
                        st->SetBaseDpContainer(hw);
                        auto* cpu = new vp::test::CTstCpu;
                        // The only ID the test sets itself, because the root device is looked up
                        // by it after the project is open.
                        cpu->SetObjectID(1);
                        // Each node takes the one above it as its parent, which makes a single
                        // chain of CPU, port, bus and module. The tree checks below walk down the
                        // same chain.
                        auto* port = new vp::test::CTstPort(cpu);
                        auto* bus = new vp::test::CTstBus(port);
                        auto* io = new vp::test::CTstIo(bus);
                        // Every node needs both steps: the frame container it belongs to, and an
                        // entry in the data container under its own ID, by which getObjectByID
                        // finds it.
                        for (CUnknown* n : QList<CUnknown*>{cpu, port, bus, io}) {
                            n->setFrameContainer(hw->frameContainer());
                            hw->dataContainer()->addAModule(n->ObjectID(), n);
                        }
                    });
    CStation* st = OnlineBench::station();
    ASSERT_NE(st, nullptr);
    // Taken from the station of the open project; the pointers made in the callback are not used
    // again.
    auto* hw = qobject_cast<QHWContainer*>(st->GetBaseDpContainer());
    ASSERT_NE(hw, nullptr);
    CUnknown* root = hw->getObjectByID(1);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(hw->dataContainer()->modules().size(), 4);
    // The nodes hang under the hardware item, the root device first.
    CTreeItem* item = b.win->GetProMgrDockWin()->GetHardwareItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->data(0).toString(), QStringLiteral("硬件配置"));
    // Each level is asserted before the next is entered, since child(0) of an item without
    // children could not be followed further.
    ASSERT_EQ(item->childCount(), 1);
    CTreeItem* device = item->child(0);
    EXPECT_EQ(device->data(0).toString(), root->DisplayName());
    ASSERT_EQ(device->childCount(), 1);  // the port
    ASSERT_EQ(device->child(0)->childCount(), 1);  // the bus
    EXPECT_EQ(device->child(0)->child(0)->childCount(), 1);  // the module
    b.win->GetProMgrDockWin()->resize(320, b.win->GetProMgrDockWin()->height());
    vp::test::saveScreenshot(b.win->GetProMgrDockWin(), QStringLiteral("workbench_ProjectTreeWithHardware"));

    st->SetIsDebugMode(false);
    b.trigger(30000);
    const QList<Row> rows = syntaxRows(b.win.get());
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows.last().text, QStringLiteral("编译完成：Hw - 0错误，0警告"));
    auto* cpl = dynamic_cast<CCplContainer*>(st->GetBaseCplContainer());
    ASSERT_NE(cpl, nullptr);
    QByteArray image, tasks, io, info, ioConfig;
    // The sections are those of the last compile, so this must come after the command has run.
    ASSERT_TRUE(cpl->LastMemorySections(image, tasks, io, info, ioConfig));
    // The length of 10 is given because the text holds a zero byte: without it the array would end
    // after the 8 letters of CommConf.
    EXPECT_EQ(ioConfig.left(10), QByteArray("CommConf\0I", 10));
    // 18 bytes plus the root device's own data: a root with 40 bytes of configuration would give
    // 58.
    EXPECT_EQ(uint(ioConfig.size()), 18 + root->GetConfigDataLen());
}

// Compiled again without an edit while the controller's output on disk is
// current: only the summary line, no errors or warnings, and the compiler
// writes nothing.
TEST(CompileCommands, ASecondCompileWithoutAnEditOnlySaysItIsDone)
{
    OnlineBench b;
    b.openStProject(QStringLiteral("Twice"),
                    {{QStringLiteral("PROGRAM P1\nVAR r : REAL; d : DINT; END_VAR"), QStringLiteral("r := d;\n")}},
                    // As File/New leaves it: the document names its CPU.
                    [](CStation*) { CAppGlobalFunc::SetCPUType(vp::CpuType::Cpu0101); });
    // Asserted before the first compile, so that a CPU type lost while opening shows up here and
    // not as an unexpected second build below.
    ASSERT_EQ(CAppGlobalFunc::GetCPUType(), vp::CpuType::Cpu0101);
    b.trigger(30000);
    ASSERT_EQ(CAppGlobalFunc::GetCompileProjectFlag(), 1);
    // The narrowing warning and the summary.
    ASSERT_EQ(syntaxRows(b.win.get()).size(), 2);
    const QString boot = QFileInfo(CAppGlobalFunc::GetProjectFilePath()).absolutePath() + QStringLiteral("/Twice.vp");
    const QDateTime written = QFileInfo(boot).lastModified();
    // Two invalid times compare equal, so without this check the comparison after the second
    // compile would also pass if no file had ever been written.
    ASSERT_TRUE(written.isValid());

    b.trigger(30000);
    const QList<Row> rows = syntaxRows(b.win.get());
    // The warning of the first compile is not repeated, and the summary counts 0 warnings although
    // the source still holds the narrowing assignment.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().text, QStringLiteral("编译完成：Twice - 0错误，0警告"));
    EXPECT_TRUE(rows.first().warning);
    EXPECT_EQ(QFileInfo(boot).lastModified(), written);
    EXPECT_EQ(CAppGlobalFunc::GetCompileProjectFlag(), 1);
    EXPECT_TRUE(b.action(50000)->isEnabled());
}

// A library compiles, but a compile gives it neither Download nor the
// cross reference.
TEST(CompileCommands, ALibraryCompileEnablesNoDownloadOrCrossReference)
{
    OnlineBench b;
    const QString file = b.path(QStringLiteral("Blocks.vlk"));
    {
        // The builder and its station live only in this block. The window afterwards works from
        // the file alone.
        vp::test::ProjectBuilder pb;
        pb.project(QStringLiteral("Blocks"), vp::ProjectType::Library);
        const QString body = QStringLiteral("y := x + 1;\n");
        pb.pou(QStringLiteral("FUNCTION_BLOCK Count\nVAR_INPUT x : INT; END_VAR\nVAR_OUTPUT y : INT; END_VAR"), body,
               vp::PouLang::ST);
        auto* st = dynamic_cast<CSTPOU*>(pb.pouNamed(QStringLiteral("Count")));
        ASSERT_NE(st, nullptr);
        st->setSTCode(body);
        ASSERT_TRUE(vp::ProjectFile::write(file, *pb.station(), true).ok());
    }
    ASSERT_TRUE(b.win->OpenProjectFile(file));
    ASSERT_EQ(CAppGlobalFunc::GetProjectType(), vp::ProjectType::Library);
    // Both commands are off before the compile as well, so the same checks at the end show that
    // the compile did not switch them on.
    EXPECT_FALSE(b.action(50000)->isEnabled());
    EXPECT_FALSE(b.action(31100)->isEnabled());
    b.trigger(30000);
    const QList<Row> rows = syntaxRows(b.win.get());
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows.last().text, QStringLiteral("编译完成：Blocks - 0错误，0警告"));
    // The compile has to succeed here; otherwise the disabled commands below could just be the
    // result of a failed one.
    ASSERT_EQ(CAppGlobalFunc::GetCompileProjectFlag(), 1);
    EXPECT_FALSE(b.action(50000)->isEnabled());
    EXPECT_FALSE(b.action(31100)->isEnabled());
}

TEST(CompileCommands, DebugModeEnablesTheBreakpointWindowAfterACleanCompile)
{
    OnlineBench b;
    b.openStProject(QStringLiteral("Dbg"),
                    {{QStringLiteral("PROGRAM P1\nVAR a : INT; END_VAR"), QStringLiteral("a := a + 1;\n")}});
    OnlineBench::station()->SetIsDebugMode(true);
    b.win->GetBottomDock(CEditorMainWin::kBreakPointDockTitle)->show();
    // Disabled beforehand, so that the enabled state checked below can only come from the compile.
    b.win->GetBPDebugWin()->SetDebugEnable(false);
    b.trigger(30000);
    // The counterpart of the first test, where the same command stays off after a clean compile
    // because debug mode is off. 52900 is off in both.
    EXPECT_TRUE(b.action(50800)->isEnabled());
    EXPECT_TRUE(b.win->GetBPDebugWin()->isEnabled());
    EXPECT_FALSE(b.action(52900)->isEnabled());
}

TEST(CompileCommands, AllCompileAsksFirstAndCancelChangesNothing)
{
    OnlineBench b;
    b.openStProject(QStringLiteral("All"),
                    {{QStringLiteral("PROGRAM P1\nVAR a : INT; END_VAR"), QStringLiteral("a := a + 1;\n")}});
    // The states are recorded, not assumed, because the cancelled command is judged by whether
    // they are the same afterwards.
    const bool download = b.action(50000)->isEnabled();
    const bool online = b.action(50300)->isEnabled();
    // Queued before the trigger, since the dialog opens and is answered while the command is still
    // running.
    b.ui.expectDialog(QStringLiteral("CDlgSeconDaryConfirm"), [](QDialog* d) {
        auto* confirm = qobject_cast<CDlgSeconDaryConfirm*>(d);
        EXPECT_EQ(confirm->windowTitle(), QStringLiteral("全编译确认"));
        EXPECT_EQ(confirm->tipText(), QStringLiteral("工程将进行全编译，全编译将引起初始化下装，请慎重！"));
        vp::test::saveScreenshot(confirm, QStringLiteral("workbench_AllCompileConfirm"));
        // Clicks the real button and returns the dialog's own result, so the button's connection
        // is tested too, not only a made-up answer.
        confirm->cancelButton()->click();
        return confirm->result();
    });
    b.trigger(30100);
    EXPECT_EQ(b.win->GetSyntaxCheckWin()->RowCount(), 0);
    EXPECT_EQ(CAppGlobalFunc::GetCompileProjectFlag(), 0);
    EXPECT_EQ(b.action(50000)->isEnabled(), download);
    EXPECT_EQ(b.action(50300)->isEnabled(), online);

    // Switched on by hand, so that finding it off after the accepted full compile shows that the
    // compile turned it off.
    b.action(50300)->setEnabled(true);
    b.ui.expectDialog(QStringLiteral("CDlgSeconDaryConfirm"), [](QDialog* d) {
        qobject_cast<CDlgSeconDaryConfirm*>(d)->okButton()->click();
        return d->result();
    });
    b.trigger(30100);
    EXPECT_EQ(CAppGlobalFunc::GetCompileProjectFlag(), 1);
    EXPECT_TRUE(b.action(50000)->isEnabled());
    EXPECT_FALSE(b.action(50300)->isEnabled());
    ASSERT_GT(b.win->GetSyntaxCheckWin()->RowCount(), 0);
}

TEST(CompileCommands, NothingIsCompiledWhileOnline)
{
    OnlineBench b;
    b.openStProject(QStringLiteral("On"),
                    {{QStringLiteral("PROGRAM P1\nVAR a : INT; END_VAR"), QStringLiteral("a := a + 1;\n")}});
    CStation* s = OnlineBench::station();
    // Kept so that it can be put back at the end; the fake is a local object and must not stay in
    // the station.
    CBaseOnlineContainer* real = s->GetBaseOnlineContainer();
    StateOnline fake;
    // State 4 makes both compile commands refuse.
    fake.state = 4;
    s->SetBaseOnlineContainer(&fake);
    b.trigger(30000);
    EXPECT_EQ(b.win->GetSyntaxCheckWin()->RowCount(), 0);
    EXPECT_EQ(CAppGlobalFunc::GetCompileProjectFlag(), 0);
    // The syntax window still comes forward.
    EXPECT_TRUE(b.win->GetBottomDock(CEditorMainWin::kSyntaxDockTitle)->isVisible());
    // The confirmation is accepted, so it is the online state that prevents the full compile and
    // not the answer in the dialog.
    b.ui.expectDialog(QStringLiteral("CDlgSeconDaryConfirm"), [](QDialog* d) { return int(QDialog::Accepted); });
    b.trigger(30100);
    EXPECT_EQ(b.win->GetSyntaxCheckWin()->RowCount(), 0);
    // `fake` is declared after the bench and so destroyed before it; the station would otherwise
    // be left with a dead pointer. The checks in between are EXPECTs, which do not return early
    // and skip this line.
    s->SetBaseOnlineContainer(real);
}

// Save as after a compile: the compiler holds the memory image, so of the
// outputs beside the project only the log goes with it.
TEST(CompileCommands, SaveAsAfterACompileCarriesOnlyTheLog)
{
    OnlineBench b;
    const QString file = b.openStProject(QStringLiteral("Plant"), {{QStringLiteral("PROGRAM P1\nVAR a : INT; END_VAR"),
                                                                     QStringLiteral("a := a + 1;\n")}});
    ASSERT_NE(OnlineBench::station(), nullptr);
    b.trigger(30000);
    auto* cpl = qobject_cast<CCplContainer*>(OnlineBench::station()->GetBaseCplContainer());
    ASSERT_NE(cpl, nullptr);
    ASSERT_EQ(CAppGlobalFunc::GetCompileProjectFlag(), 1);
    // The condition the rest depends on: the compiler must hold a memory image when the project is
    // saved under the new name.
    ASSERT_GT(cpl->CPLGetTmpMemFile(), 0);
    const QString old = QFileInfo(file).absolutePath() + QStringLiteral("/Plant");
    // Written after the compile, so these known bytes replace whatever it produced. Each file
    // names its own extension, as in "output .vp", which makes a copy recognisable.
    for (const char* ext : {".vp", ".iec", ".tmp", ".log"})
        ASSERT_TRUE(wbtest::writeFile(old + QLatin1String(ext), QByteArray("output ") + ext));
    b.ui.expectFile(QStringLiteral("另存为"), {b.path(QStringLiteral("Mill.vpk"))});
    b.trigger(10500);
    EXPECT_EQ(b.ui.pending(), 0);
    const QString folder = b.path(QStringLiteral("Mill")) + QLatin1Char('/');
    // Choosing Mill.vpk in the work folder puts the project in a folder of its own, Mill/Mill.vpk.
    ASSERT_EQ(CAppGlobalFunc::GetProjectFilePath(), folder + QStringLiteral("Mill.vpk"));
    EXPECT_EQ(wbtest::readFile(folder + QStringLiteral("Mill.log")), QByteArray("output .log"));
    // Compares contents, not existence: a file with this name may be there as long as it is not
    // the copy of the old output.
    for (const char* ext : {".vp", ".iec", ".tmp"})
        EXPECT_NE(wbtest::readFile(folder + QStringLiteral("Mill") + QLatin1String(ext)), QByteArray("output ") + ext)
            << ext;
}
