// Online/调试 and the breakpoint relays: the debug mode marks the text POUs,
// breakpoints reach the ST POU (and online the controller), a stop opens
// the stopped POU and fills the call stack, the steps send their commands.

#include "CEditorMainWin.h"
#include "OnlineFixture.h"
#include "actions/CommandActions.h"
#include "docks/DockWindows.h"

#include <base/Bytes.h>
#include <iectextedit/CSTPOU.h>
#include <online/COnlineContainer.h>
#include <online/LayoutAddress.h>
#include <online/Services.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CBreakPoint.h>
#include <projdata/CPOU.h>
#include <projdata/CPOUFactory.h>
#include <projdata/CStation.h>
#include <projdata/Layout.h>
#include <projdata/CTask.h>
#include <projdata/ServiceContainers.h>
#include <projdata/VpCodes.h>
#include <serialize/ProjectFile.h>
#include <testsupport/FakeLink.h>
#include <testsupport/ProjectBuilder.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <common/CBaseDockWin.h>

using wbtest::OnlineBench;

namespace {

const QList<QPair<QString, QString>> kMain = {
    {QStringLiteral("PROGRAM MAIN\nVAR n : DINT; END_VAR"), QStringLiteral("n := n + 1;\nn := n + 2;\nn := n + 3;\nn := n + 4;\n")}};

// An online container that reports a chosen state and notes the
// breakpoint commands.
class SpyOnline : public CBaseOnlineContainer {
public:
    // Returned as it stands by GetOnlineState, so a test can put the main window into a connection
    // state without a link.
    int state = 0;
    // A flat list: each command appends its code and then its argument, so two commands leave four
    // entries.
    QList<int> commands;
    int GetOnlineState() override { return state; }
    void BreakPointCommand(int code, int arg) override { commands << code << arg; }
};

// Gives the number under which the controller's records name a POU. The tests below demand at
// least 4 for a POU that exists, so a smaller result counts as not found.
quint16 codeOf(const QString& pou)
{
    return OnlineBench::station()->GetBaseCplContainer()->GetPOUIndex(pou);
}

}  // namespace

// Runs the same switch on and off for an ST and an LD program. The ST program has to end up
// changed, with 50000 and 50300 turned off; the LD program has to leave all three as they were.
TEST(DebugCommands, DebugModeMarksTextPousAndTurnsDownloadOff)
{
    struct Case {
        const char* name;
        quint8 language;
        bool marks;
    };
    for (const Case& c : {Case{"St", vp::PouLang::ST, true}, Case{"Ld", vp::PouLang::LD, false}}) {
        SCOPED_TRACE(c.name);
        OnlineBench b;
        // Opened without any POU, so the program added below is the one POU of the project whose
        // language can decide the outcome.
        b.openStProject(QString::fromUtf8(c.name), {});
        CStation* s = OnlineBench::station();
        CPOU* pou = CPOUFactory::Create(c.language);
        ASSERT_NE(pou, nullptr);
        pou->SetPOUName(QStringLiteral("P1"));
        pou->SetPOUType(vp::PouType::Program);
        s->POUs().Add(pou);
        // Clears the changed mark after the setup, so a mark found later comes from the debug
        // switch and not from creating or naming the POU.
        pou->SetPOUChanged(false);
        // The commands are put into a known state by hand: 50000 and 50300 start enabled, so
        // finding them disabled later proves that the switch did it, and 50500 starts unchecked,
        // so the first trigger turns the mode on.
        b.action(50000)->setEnabled(true);
        b.action(50300)->setEnabled(true);
        b.action(50500)->setEnabled(true);
        b.action(50500)->setChecked(false);
        b.trigger(50500);  // checks it
        EXPECT_TRUE(s->GetIsDebugMode());
        EXPECT_TRUE(b.action(50800)->isEnabled());
        // The mark and the two commands go together: c.marks is true for ST, so both commands must
        // be off; it is false for LD, so both must still be on.
        EXPECT_EQ(pou->IsPOUChanged(), c.marks);
        EXPECT_EQ(b.action(50000)->isEnabled(), !c.marks);
        EXPECT_EQ(b.action(50300)->isEnabled(), !c.marks);
        b.trigger(50500);  // unchecks it
        EXPECT_FALSE(s->GetIsDebugMode());
        EXPECT_FALSE(b.action(50800)->isEnabled());
        // Leaving debug mode also has to put the breakpoint dock away, whatever the language of
        // the POU.
        EXPECT_TRUE(b.win->GetBottomDock(CEditorMainWin::kBreakPointDockTitle)->isHidden());
    }
}

// Walks one breakpoint through add, disable, enable and delete by way of the main window and reads
// the station's list after each step, then does the same for all breakpoints at once, first
// offline and then online.
TEST(DebugCommands, BreakpointRelaysReachTheStPou)
{
    OnlineBench b;
    b.openStProject(QStringLiteral("Bp"), kMain);
    CStation* s = OnlineBench::station();
    // Add looks the POU up as named; the others by the upper-cased name.
    EXPECT_TRUE(b.win->AddNewBreakPoint(QStringLiteral("MAIN"), 3));
    EXPECT_FALSE(b.win->AddNewBreakPoint(QStringLiteral("main"), 2));
    EXPECT_NE(s->UserBPs().Find(QStringLiteral("MAIN"), 3), nullptr);
    EXPECT_FALSE(b.win->AddNewBreakPoint(QStringLiteral("NOPE"), 3));
    EXPECT_TRUE(b.win->DisableBreakPointOfPou(QStringLiteral("main"), 3));
    EXPECT_EQ(s->UserBPs().Find(QStringLiteral("MAIN"), 3)->enabled, 0);
    EXPECT_TRUE(b.win->EnableBreakPointOfPou(QStringLiteral("main"), 3));
    EXPECT_EQ(s->UserBPs().Find(QStringLiteral("MAIN"), 3)->enabled, 1);
    EXPECT_TRUE(b.win->DelBreakPointOfPou(QStringLiteral("main"), 3));
    EXPECT_EQ(s->UserBPs().Find(QStringLiteral("MAIN"), 3), nullptr);
    EXPECT_TRUE(b.win->SwitchBreakPointOfPou(QStringLiteral("main"), 4));
    EXPECT_NE(s->UserBPs().Find(QStringLiteral("MAIN"), 4), nullptr);

    // Every breakpoint at once; online one command to the controller after
    // the local change.
    EXPECT_TRUE(b.win->AddNewBreakPoint(QStringLiteral("MAIN"), 1));
    // The station's own container is kept here and put back at the end. The spy lives on this
    // test's stack and is destroyed before the bench, so the station must not hold it any longer
    // by then. The checks in between are EXPECT, which go on after a failure, so the line that
    // puts it back is still reached.
    CBaseOnlineContainer* real = s->GetBaseOnlineContainer();
    SpyOnline spy;
    s->SetBaseOnlineContainer(&spy);
    // Cleared so that the 1 read below can be traced to DisableAllUserBreakPoints: a change to the
    // breakpoints counts as a change to the project.
    CAppGlobalFunc::SetModifiedProjectFlag(0);
    EXPECT_TRUE(b.win->DisableAllUserBreakPoints());
    EXPECT_TRUE(spy.commands.isEmpty());  // offline
    EXPECT_EQ(CAppGlobalFunc::GetModifiedProjectFlag(), 1);
    // This flag belongs to the whole application, not to the bench, and is set back to 0 below so
    // that later tests start offline.
    CAppGlobalFunc::SetOnlineProjectFlag(1);
    EXPECT_TRUE(b.win->EnableAllUserBreakPoints());
    EXPECT_TRUE(b.win->DelAllUserBreakPoints());
    EXPECT_TRUE(s->UserBPs().GetAllUserBreakPoint()->isEmpty());
    // Read in pairs: enabling all sent code 4 with argument 0, then deleting all sent code 2 with
    // argument 0. The earlier disabling is missing because it ran offline.
    EXPECT_EQ(spy.commands, (QList<int>{4, 0, 2, 0}));
    CAppGlobalFunc::SetOnlineProjectFlag(0);
    s->SetBaseOnlineContainer(real);
}

// Feeds one prepared call stack reply through the fake link and follows it from the online
// container to the window request, the call stack table and the arrow. After that it changes the
// stop by hand to cover no stop, stops with invalid codes, and a valid stop without debug mode.
TEST(DebugCommands, StopOpensThePouAndFillsTheCallStack)
{
    OnlineBench b;
    b.useFakeLink();
    b.openStProject(QStringLiteral("Halt"), kMain);
    CStation* s = OnlineBench::station();
    s->SetIsDebugMode(true);
    s->CommDefaults().address = 0x7F000001u;
    b.trigger(30000);
    const quint16 code = codeOf(QStringLiteral("MAIN"));
    ASSERT_GE(code, 4);
    // The two files stand next to the project under its own name, Halt, before 50000 and 50300
    // run. The test cannot go on unless these commands end in online state 4.
    const QString stem = CAppGlobalFunc::GetProjectFileDir() + QStringLiteral("Halt");
    wbtest::writeFile(stem + QStringLiteral(".vp"), vp::test::intactBootFile());
    wbtest::writeFile(stem + QStringLiteral(".iec"), "symbols");
    b.trigger(50000);
    b.trigger(50300);
    COnlineContainer* online = COnlineContainer::GetInstance();
    ASSERT_EQ(online->GetOnlineState(), 4);
    QStringList windows;
    // Each request for a window is noted as type and name, so "20 MAIN" is a window of type 20 for
    // MAIN. The list is compared as a whole below, so a second request would fail the test too.
    b.factory.hook = [&windows](int type, const QString& name) { windows << QStringLiteral("%1 %2").arg(type).arg(name); };
    // The controller's call stack: one frame, MAIN at line 3, where the
    // debugged task stands halted.
    vp::ByteWriter stackReply;
    stackReply.u16le(1).u16le(1);
    // The frame takes 16 bytes: code and line as two 16-bit values, then three 32-bit values. Read
    // as little-endian 32-bit words, it has the four fields of tagCallStackRec, with the code in
    // the low half of the first and the line in the high half.
    stackReply.u16le(code).u16le(3).u32le(0).u32le(0).u32le(0);
    // The number of the debugged task is asked of the station instead of being written as a
    // constant, so the stop is reported for the very task that is being debugged. Its code and
    // line repeat those of the frame.
    stackReply.u16le(vp::online::debugTaskNumber(s)).u8(1).u8(0).u16le(code).u16le(3).u32le(1);
    b.link->reply(vp::online::Service::CallStack, vp::test::FakeLink::ok(stackReply.data()));
    // The window, the table and the arrow are checked right after this call, without waiting, so
    // the whole reaction has to happen before it returns.
    ASSERT_TRUE(online->ReadCallStack());
    EXPECT_EQ(windows, QStringList{QStringLiteral("20 MAIN")});
    CCallStackWin* stack = b.win->GetCallStackWin();
    ASSERT_EQ(stack->Table()->rowCount(), 1);
    EXPECT_EQ(stack->Table()->item(0, 1)->text(), QStringLiteral("MAIN"));
    EXPECT_EQ(stack->Table()->item(0, 2)->text(), QStringLiteral("3"));
    EXPECT_EQ(b.win->GetBreakPointArrowPou(), QStringLiteral("MAIN"));

    // No stop any more: the stack goes.
    s->SetCurrentExeBP(nullptr);
    b.win->OnBreakPointRefresh();
    EXPECT_EQ(stack->Table()->rowCount(), 0);
    EXPECT_TRUE(s->CallStackList().isEmpty());
    EXPECT_EQ(b.win->GetBreakPointArrowPou(), QString());

    // Only a POU code names a POU: codes between two show nothing.
    windows.clear();
    // 1 and 3 lie below 4, the lowest code a POU can have; code + 1 and code + 3 lie above MAIN's
    // own code without being the code of another POU; 0xFFFF is the largest value the type can
    // hold.
    for (const quint16 invalid : {quint16(1), quint16(3), quint16(code + 1), quint16(code + 3), quint16(0xFFFF)}) {
        s->CallStackList() = {tagCallStackRec{quint32(code) | (3u << 16), 0, 0, 0}};
        s->SetCurrentExeBP(new CBreakPoint(invalid, 3));
        b.win->OnBreakPointRefresh();
        EXPECT_TRUE(windows.isEmpty()) << invalid;
        EXPECT_EQ(stack->Table()->rowCount(), 0) << invalid;
    }
    // Without debug mode nothing happens.
    s->SetIsDebugMode(false);
    // Code and line are valid here, so the debug mode alone can be what holds the window back.
    s->SetCurrentExeBP(new CBreakPoint(code, 3));
    b.win->OnBreakPointRefresh();
    EXPECT_TRUE(windows.isEmpty());
}

// A stop in a function block: its window opens with the instance the
// controller's call stack names; leaving the stop takes the instance off.
TEST(DebugCommands, AStopInAFunctionBlockShowsItsInstance)
{
    OnlineBench b;
    // The block is declared before the program that holds an instance of it.
    const QString file = b.path(QStringLiteral("FbHalt/FbHalt.vpk"));
    {
        vp::test::ProjectBuilder project;
        project.project(QStringLiteral("FbHalt"), vp::ProjectType::Project);
        const QList<QPair<QString, QString>> pous = {
            {QStringLiteral("FUNCTION_BLOCK CNT\nVAR c : DINT; END_VAR"), QStringLiteral("c := c + 1;\nc := c + 2;\n")},
            {QStringLiteral("PROGRAM MAIN\nVAR c1 : CNT; END_VAR"), QStringLiteral("c1();\n")}};
        for (const auto& pou : pous) {
            project.pou(pou.first, pou.second, vp::PouLang::ST);
            // Cuts the name out of the declaration: the first line is "FUNCTION_BLOCK CNT" and its
            // second word is "CNT". The cast yields null for a POU that is not an ST POU, which is
            // then skipped.
            if (auto* st = dynamic_cast<CSTPOU*>(project.pouNamed(pou.first.section(QLatin1Char('\n'), 0, 0)
                                                                      .section(QLatin1Char(' '), 1, 1))))
                st->setSTCode(pou.second);
        }
        // The task lists MAIN alone; CNT runs because MAIN calls its instance c1.
        project.task(QStringLiteral("Task1"), 0, 10000, {QStringLiteral("MAIN")});
        ASSERT_TRUE(project.ok()) << project.errors().join(QLatin1Char('\n')).toStdString();
        // A file can be created only in a folder that exists, so the folder FbHalt is made first.
        QDir().mkpath(QFileInfo(file).absolutePath());
        ASSERT_TRUE(vp::ProjectFile::write(file, *project.station(), false).ok());
    }
    ASSERT_TRUE(b.win->OpenProjectFile(file));
    CStation* s = OnlineBench::station();
    s->SetIsDebugMode(true);
    b.trigger(30000);
    const quint16 block = codeOf(QStringLiteral("CNT"));
    const quint16 program = codeOf(QStringLiteral("MAIN"));
    ASSERT_GE(block, 4);
    ASSERT_GE(program, 4);
    // The instance's address as the controller reports it.
    quint32 address = 0;
    // The layout keeps the qualified name in upper case, so the c1 of the source is searched as
    // MAIN.C1. The address is the start of the data area plus the offset of the instance. If
    // nothing matches, it stays 0 and the check below ends the test.
    for (const vp::Layout::Placement& p : vp::Layout::current().placements())
        if (p.qualifiedName == QStringLiteral("MAIN.C1"))
            address = vp::Layout::kDataBase + p.dataOffset;
    ASSERT_NE(address, 0u);
    CPOU* cnt = s->POUs().Lookup(QStringLiteral("CNT"));
    ASSERT_NE(cnt, nullptr);

    QStringList windows;
    b.factory.hook = [&windows](int type, const QString& name) { windows << QStringLiteral("%1 %2").arg(type).arg(name); };
    s->CallStackList() = {tagCallStackRec{quint32(block) | (2u << 16), 0, 0, address},
                          tagCallStackRec{quint32(program) | (1u << 16), 0, 0, 0}};
    s->SetCurrentExeBP(new CBreakPoint(block, 2));
    b.win->OnBreakPointRefresh();
    EXPECT_EQ(windows, QStringList{QStringLiteral("20 CNT")});
    // The frame gave just an address, so the name MAIN.C1 had to be found from it. It is kept on
    // the POU object itself, which all instances of CNT share; that is why the end of the stop has
    // to remove it again.
    EXPECT_EQ(cnt->GetFBInstanceName(), QStringLiteral("MAIN.C1"));
    EXPECT_EQ(b.win->GetBreakPointArrowPou(), QStringLiteral("CNT"));

    s->SetCurrentExeBP(nullptr);
    b.win->OnBreakPointRefresh();
    EXPECT_EQ(cnt->GetFBInstanceName(), QString());
    EXPECT_EQ(b.win->GetBreakPointArrowPou(), QString());
}

// Checks the record built from the current stop, first without one and then with known values, and
// after that the four step commands, offline and online.
TEST(DebugCommands, StepsSendTheirCommandsOnceAndTheRecordWithoutAStop)
{
    // Taken before the bench and its project exist, so there is no stop to read and the record has
    // to come back with its defaults.
    const tagDebugBPRecord none = COnlineAction::CurrentBreakPointRecord();
    EXPECT_EQ(none.pouIndex, 0);
    EXPECT_EQ(none.line, 0);
    EXPECT_EQ(none.pouName, QStringLiteral("N/A"));
    EXPECT_TRUE(none.enabled);
    EXPECT_EQ(none.exeCount, 0);
    EXPECT_EQ(none.reserved, 0);

    OnlineBench b;
    b.useFakeLink();
    b.openStProject(QStringLiteral("Steps"), kMain);
    CStation* s = OnlineBench::station();
    // Code 8 is chosen here and not asked of the project. The record has to hand on the code,
    // line, name and count just as they were set on the stop.
    auto* stop = new CBreakPoint(8, 2);
    stop->SetPouName(QStringLiteral("MAIN"));
    stop->SetExeCount(5);
    s->SetCurrentExeBP(stop);
    const tagDebugBPRecord at = COnlineAction::CurrentBreakPointRecord();
    EXPECT_EQ(at.pouIndex, 8);
    EXPECT_EQ(at.line, 2);
    EXPECT_EQ(at.pouName, QStringLiteral("MAIN"));
    EXPECT_EQ(at.exeCount, 5);

    // Offline the steps send nothing.
    for (const int id : {50600, 51000, 50900, 51100})
        b.trigger(id);
    EXPECT_TRUE(b.link->requests.isEmpty());

    s->CommDefaults().address = 0x7F000001u;
    b.trigger(30000);
    const QString stem = CAppGlobalFunc::GetProjectFileDir() + QStringLiteral("Steps");
    wbtest::writeFile(stem + QStringLiteral(".vp"), vp::test::intactBootFile());
    wbtest::writeFile(stem + QStringLiteral(".iec"), "symbols");
    b.trigger(50000);
    b.trigger(50300);
    ASSERT_EQ(COnlineContainer::GetInstance()->GetOnlineState(), 4);
    const QList<QPair<int, quint16>> steps = {{50600, vp::online::Service::StepOver},
                                              {51000, vp::online::Service::StepIn},
                                              {50900, vp::online::Service::StepOut},
                                              {51100, vp::online::Service::Continue}};
    for (const auto& step : steps) {
        // Emptied before each step, so the count below covers this one command and a request left
        // over from the step before cannot pass for it.
        b.link->clearRecords();
        b.trigger(step.first);
        EXPECT_EQ(b.link->services().count(step.second), 1) << step.first;
    }
}

// The spy plays the online states 1 and 3, in which the window has to be refused, and then state
// 0, in which the same call must succeed.
TEST(DebugCommands, ShowPouDetailRefusesWhileConnecting)
{
    OnlineBench b;
    b.openStProject(QStringLiteral("Show"), kMain);
    CStation* s = OnlineBench::station();
    CBaseOnlineContainer* real = s->GetBaseOnlineContainer();
    SpyOnline spy;
    // As in the relay test, the spy must be taken off the station before it goes out of scope, and
    // the EXPECT checks let the test reach the last line.
    s->SetBaseOnlineContainer(&spy);
    for (const int state : {1, 3}) {
        spy.state = state;
        EXPECT_FALSE(b.win->ShowPouDetail(QStringLiteral("main"))) << state;
    }
    spy.state = 0;
    QStringList windows;
    b.factory.hook = [&windows](int type, const QString& name) { windows << QStringLiteral("%1 %2").arg(type).arg(name); };
    EXPECT_TRUE(b.win->ShowPouDetail(QStringLiteral("main")));
    // The name was given in lower case, but the window is asked for under the POU's upper-case
    // name. Other windows may be requested as well, so the list is searched and not compared.
    EXPECT_TRUE(windows.contains(QStringLiteral("20 MAIN"))) << windows.join(QLatin1Char('|')).toStdString();
    s->SetBaseOnlineContainer(real);
}

// Debugging over the transport the program installs, on the simulator of
// the build tree: a breakpoint at line 3 set before the simulation halts the
// task there; the halt refreshes the call stack and asks for MAIN's window;
// the steps move the stop; leaving ends the simulator.
TEST(DebugCommands, HaltAndStepsOnTheSimulator)
{
    OnlineBench b;
    b.installSimulator();
    b.openStProject(QStringLiteral("Dbg"), kMain);
    CStation* s = OnlineBench::station();
    // A new project is saved in debug mode: the menu refresh shows the
    // command on and checked.
    ASSERT_TRUE(wbtest::waitFor([&] { return b.action(50500)->isEnabled() && b.action(50500)->isChecked(); }, 20000));
    ASSERT_TRUE(s->GetIsDebugMode());
    ASSERT_TRUE(b.win->AddNewBreakPoint(QStringLiteral("MAIN"), 3));
    // Watched from before the start, so that the values of n can be read at each halt below.
    CBaseDB* n = b.watch(QStringLiteral("MAIN"), QStringLiteral("n"));
    QStringList windows;
    b.factory.hook = [&windows](int type, const QString& name) { windows << QStringLiteral("%1 %2").arg(type).arg(name); };

    // The same command starts the simulation here and ends it at the bottom of the test; the
    // online state goes from 2 back to 0.
    b.trigger(50400);
    COnlineContainer* online = COnlineContainer::GetInstance();
    ASSERT_EQ(online->GetOnlineState(), 2) << b.outputLines().join(QLatin1Char('|')).toStdString() << "\n"
                                           << OnlineBench::simulatorLog().toStdString();
    EXPECT_FALSE(online->IsProgramChanged());
    b.trigger(51200);
    // The task halts at the breakpoint; the online layer's watch cycle
    // finds it.
    const auto stoppedAt = [&](int line) {
        return wbtest::waitFor(
            [&] {
                const CBreakPoint* stop = s->GetCurrentExeBP();
                return stop && stop->GetLineNum() == line;
            },
            20000);
    };
    ASSERT_TRUE(stoppedAt(3)) << b.outputLines().join(QLatin1Char('|')).toStdString() << "\n"
                              << OnlineBench::simulatorLog().toStdString();
    EXPECT_EQ(s->GetCurrentExeBP()->GetPouIndex(), codeOf(QStringLiteral("MAIN")));
    EXPECT_EQ(s->GetCurrentExeBP()->GetPouName(), QStringLiteral("MAIN"));
    EXPECT_TRUE(windows.contains(QStringLiteral("20 MAIN"))) << windows.join(QLatin1Char('|')).toStdString();
    CCallStackWin* stack = b.win->GetCallStackWin();
    ASSERT_GE(stack->Table()->rowCount(), 1);
    EXPECT_EQ(stack->Table()->item(0, 1)->text(), QStringLiteral("MAIN"));
    EXPECT_EQ(stack->Table()->item(0, 2)->text(), QStringLiteral("3"));
    EXPECT_EQ(b.win->GetBreakPointArrowPou(), QStringLiteral("MAIN"));
    // Halted before line 3: lines 1 and 2 ran, 3 did not.
    const qint64 atHalt = OnlineBench::nextValue(n);
    EXPECT_EQ(atHalt % 10, 3) << atHalt;

    // Step over: the stop moves to the next line, line 3 ran.
    b.trigger(50600);
    ASSERT_TRUE(stoppedAt(4)) << b.outputLines().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(OnlineBench::nextValue(n), atHalt + 3);
    EXPECT_EQ(stack->Table()->item(0, 2)->text(), QStringLiteral("4"));
    // Run to the breakpoint: one more cycle, halted at line 3 again.
    b.trigger(51100);
    ASSERT_TRUE(stoppedAt(3)) << b.outputLines().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(OnlineBench::nextValue(n), atHalt + 10);

    // Every breakpoint deleted while halted, then on: nothing halts again.
    EXPECT_TRUE(b.win->DelAllUserBreakPoints());
    b.trigger(51100);
    const qint64 released = OnlineBench::nextValue(n);
    // 50 more means five further cycles. A breakpoint still active in the controller would stop n
    // within one cycle, and the wait would run out.
    EXPECT_TRUE(wbtest::waitFor([&] { return OnlineBench::valueOf(n) >= released + 50; }, 20000))
        << OnlineBench::simulatorLog().toStdString();
    EXPECT_EQ(s->GetCurrentExeBP(), nullptr);

    b.trigger(50400);
    EXPECT_EQ(online->GetOnlineState(), 0);
    // Leaving has to end the simulator process as well as the online state.
    EXPECT_EQ(online->SimProcess, nullptr);
}
