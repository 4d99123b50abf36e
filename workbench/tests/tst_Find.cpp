// Find in the project and in the current view over POUs of every language
// whose search and variable synchronisation are spied on, variable groups,
// data types and the hardware container's five finds.

#include "CEditorMainWin.h"
#include "FakeWorkWins.h"
#include "WorkbenchTestSupport.h"
#include "docks/DockWindows.h"

#include <cfc/CCFCPOU.h>
#include <common/CBaseDockWin.h>
#include <iectextedit/CSTPOU.h>
#include <ladder/CLDPOU.h>
#include <sfc/CSFCModifyTextEdit.h>
#include <sfc/CSFCPOU.h>
#include <sfc/CSFCView.h>
#include <sfc/SFCTransition.h>
#include <sfc/SFCStep.h>
#include <sfc/SFCActionBlock.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseType.h>
#include <projdata/CPOUFactory.h>
#include <projdata/CStation.h>
#include <projdata/Messages.h>
#include <testsupport/FakeContainers.h>
#include <testsupport/ProjectBuilder.h>
#include <testsupport/Screenshot.h>
#include <testsupport/StubPou.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QTreeWidget>

namespace {

// One journal for all spy POUs, kept apart from the work windows' wbtest::journal(). It outlives
// the fixtures, so whoever compares it must clear it first.
QStringList& spyJournal()
{
    static QStringList entries;
    return entries;
}

// Notes the call, then reports a hit for each matching line of the body and returns their number,
// which the search adds to its total. For StFun's "StFun := speed;\nspeed := 0;" and the text
// "speed" that is two rows and a result of 2. A line with several matches still counts once.
int spySearch(CPOU* pou, const QString& body, const QString& text, bool matchCase, bool wholeWord)
{
    spyJournal() << QStringLiteral("%1:search %2 %3 %4").arg(pou->GetPOUName(), text).arg(int(matchCase)).arg(int(wholeWord));
    int hits = 0;
    for (const QString& line : body.split(QLatin1Char('\n'))) {
        // DoInSearch takes whole word before match case, the reverse of this function's own
        // parameters and of the journal entry. Both are bool, so the compiler would not notice a
        // swap.
        if (!CAppGlobalFunc::DoInSearch(line, text, wholeWord, matchCase))
            continue;
        CFind find;
        find.SetDescription(pou->GetPOUName() + QStringLiteral(": ") + line);
        CAppGlobalFunc::OutputFindHit(&find);
        ++hits;
    }
    return hits;
}

}  // namespace

// The text languages' spy is the ST POU class itself, which keeps its text
// (the builder fills only stub bodies).
class CSTSpyPOU : public CSTPOU {
    Q_OBJECT
public:
    // Searches the code set through setSTCode, so a text must be put there before the search can
    // hit anything.
    int OnSearch(const QString& text, bool matchCase, bool wholeWord) override
    {
        return spySearch(this, getSTCode(), text, matchCase, wholeWord);
    }
    // Only notes the call and does not run the base class, so a search leaves the POU's variables
    // and code as the fixture set them.
    void UpdateForSyncWithVar() override { spyJournal() << GetPOUName() + QStringLiteral(":sync"); }
};

// The LD, CFC and SFC spies are the languages' POU classes themselves (the
// search tells those POUs apart by class); their search reads the spy body
// the fixture gives them.
#define WBTEST_BODY_SPY_POU(Class, Base)                                                                \
    class Class : public Base {                                                                         \
        Q_OBJECT                                                                                        \
    public:                                                                                             \
        QString spyBody;                                                                                \
        int OnSearch(const QString& text, bool matchCase, bool wholeWord) override                      \
        {                                                                                               \
            return spySearch(this, spyBody, text, matchCase, wholeWord);                                \
        }                                                                                               \
        void UpdateForSyncWithVar() override { spyJournal() << GetPOUName() + QStringLiteral(":sync"); } \
    };

// Q_OBJECT gives each spy a class name of its own, so qobject_cast can pick it out, while
// inherits("CLDPOU") and its like still hold for the code that tells languages apart.
WBTEST_BODY_SPY_POU(CLDSpyPOU, CLDPOU)
WBTEST_BODY_SPY_POU(CCFCSpyPOU, CCFCPOU)
WBTEST_BODY_SPY_POU(CSFCSpyPOU, CSFCPOU)

namespace {

// The spy classes serve every language while the fixture lives.
struct FindFixture : wbtest::Workbench {
    // Members are destroyed in reverse order and before the Workbench base, so the factory is
    // still there while the project and the main window's last work windows go.
    wbtest::FakeWorkWinFactory factory;
    // Held by pointer because the order matters: the project is made after the spy classes are
    // registered and dropped before the stub classes return.
    std::unique_ptr<vp::test::ProjectBuilder> builder;
    vp::test::FakeDpContainer hardware;

    FindFixture()
    {
        // Registration must come before the builder makes any POU. A POU created earlier would
        // have another class, and the casts to the spies below would fail.
        CPOUFactory::Register(vp::PouLang::LD, []() -> CPOU* { return new CLDSpyPOU; });
        CPOUFactory::Register(vp::PouLang::CFC, []() -> CPOU* { return new CCFCSpyPOU; });
        CPOUFactory::Register(vp::PouLang::SFC, []() -> CPOU* { return new CSFCSpyPOU; });
        CPOUFactory::Register(vp::PouLang::ST, []() -> CPOU* { return new CSTSpyPOU; });
        CPOUFactory::Register(vp::PouLang::IL, []() -> CPOU* { return new CSTSpyPOU; });
        builder = std::make_unique<vp::test::ProjectBuilder>();
        // Names and bodies are chosen so that "speed" hits some parts and misses others: ldSpeed,
        // inSpeed and lineSpeed match only without regard to case and whole word, while "box",
        // "coil" and "LD a" never match.
        builder->type(QStringLiteral("TYPE Drive : STRUCT speed : INT; torque : INT; END_STRUCT END_TYPE"))
            .type(QStringLiteral("TYPE Mode : (Fast, Slow); END_TYPE"))
            .group(QStringLiteral("G1"), QStringLiteral("VAR_GLOBAL lineSpeed : INT; END_VAR"))
            .pou(QStringLiteral("PROGRAM LdProg VAR ldSpeed : INT; END_VAR"), QStringLiteral("speed contact"),
                 vp::PouLang::LD)
            .pou(QStringLiteral("FUNCTION_BLOCK CfcFb VAR_INPUT inSpeed : INT; END_VAR"), QStringLiteral("box"),
                 vp::PouLang::CFC)
            .pou(QStringLiteral("FUNCTION StFun : INT VAR_INPUT a : INT; END_VAR"),
                 QStringLiteral("StFun := speed;\nspeed := 0;"), vp::PouLang::ST)
            .pou(QStringLiteral("PROGRAM SeqPrg VAR step : INT; END_VAR"), QStringLiteral("step speed"),
                 vp::PouLang::SFC)
            .child(QStringLiteral("SeqPrg"), QStringLiteral("ACT_ST"), vp::PouType::Action, vp::PouLang::ST,
                   QStringLiteral("x := speed;"))
            .child(QStringLiteral("SeqPrg"), QStringLiteral("ACT_LD"), vp::PouType::Action, vp::PouLang::LD,
                   QStringLiteral("coil"))
            .child(QStringLiteral("SeqPrg"), QStringLiteral("T1"), vp::PouType::Transition, vp::PouLang::IL,
                   QStringLiteral("LD speed"))
            .pou(QStringLiteral("PROGRAM IlPrg VAR a : INT; END_VAR"), QStringLiteral("LD a"), vp::PouLang::IL);
        CPOUContainer& pous = builder->station()->POUs();
        setText(pous.Lookup(QStringLiteral("StFun")), QStringLiteral("StFun := speed;\nspeed := 0;"));
        setText(pous.Lookup(QStringLiteral("IlPrg")), QStringLiteral("LD a"));
        // A constructor cannot use the ASSERT macros, so a wrong class is reported with
        // ADD_FAILURE and the set-up goes on.
        if (auto* sfc = qobject_cast<CSFCSpyPOU*>(pous.Lookup(QStringLiteral("SeqPrg"))))
            sfc->spyBody = QStringLiteral("step speed");
        else
            ADD_FAILURE() << "SeqPrg is not an SFC POU";
        if (CPOU* seq = pous.Lookup(QStringLiteral("SeqPrg"))) {
            // Children are stored under their full name, parent and child joined by a dot;
            // "ACT_ST" alone would find nothing and setText would fail.
            setText(seq->GetChildPOUMap().Lookup(QStringLiteral("SeqPrg.ACT_ST")), QStringLiteral("x := speed;"));
            setText(seq->GetChildPOUMap().Lookup(QStringLiteral("SeqPrg.T1")), QStringLiteral("LD speed"));
            setLdBody(seq->GetChildPOUMap().Lookup(QStringLiteral("SeqPrg.ACT_LD")), QStringLiteral("coil"));
        }
        setLdBody(pous.Lookup(QStringLiteral("LdProg")), QStringLiteral("speed contact"));
        if (auto* cfc = qobject_cast<CCFCSpyPOU*>(pous.Lookup(QStringLiteral("CfcFb"))))
            cfc->spyBody = QStringLiteral("box");
        else
            ADD_FAILURE() << "CfcFb is not a CFC POU";
        builder->station()->SetBaseDpContainer(&hardware);
        // Making the POUs may already have left entries, so the journal is emptied last and each
        // test starts from nothing.
        spyJournal().clear();
    }
    ~FindFixture()
    {
        // Windows close while the POUs they show still exist. The station then lets go of the
        // hardware container, which belongs to this fixture, before the project is deleted. The
        // stub classes come back last, so that later tests do not get spies.
        CloseWindows();
        builder->station()->SetBaseDpContainer(nullptr);
        builder.reset();
        vp::test::registerStubPouClasses(true);
    }
    void CloseWindows() { win->CloseAllWorkWins(); }
    // A null POU and one of another class both end at the assertion, since qobject_cast of null is
    // null. ASSERT needs a function without a result, and it leaves only this one.
    static void setText(CPOU* pou, const QString& text)
    {
        auto* st = qobject_cast<CSTPOU*>(pou);
        ASSERT_NE(st, nullptr);
        st->setSTCode(text);
    }
    // The search recognises an LD POU by its class, so the spy must also still pass as "CLDPOU";
    // otherwise it would be treated as another language.
    static void setLdBody(CPOU* pou, const QString& text)
    {
        auto* ld = qobject_cast<CLDSpyPOU*>(pou);
        ASSERT_NE(ld, nullptr);
        EXPECT_TRUE(ld->inherits("CLDPOU"));
        ld->spyBody = text;
    }
    // Returns all rows of the result window, including the heading and the closing count, so a
    // comparison covers the whole report and its order.
    QStringList findLines() const
    {
        QStringList lines;
        CFindInfoWin* results = win->GetFindInfoWin();
        for (int i = 0; i < results->RowCount(); ++i)
            lines << results->RowText(i);
        return lines;
    }
};

}  // namespace

TEST(Find, ProjectSearchSynchronisesSearchesEveryPartAndReports)
{
    FindFixture f;
    ASSERT_TRUE(f.builder->ok()) << f.builder->errors().join(QLatin1Char('\n')).toStdString();
    // Order of arguments: text, whole word, match case.
    f.win->FindInProject(QStringLiteral("speed"), false, false);

    // Graphical and IL POUs are brought in step with their variables first
    // (ST ones are not); then each POU, an SFC POU with its children.
    EXPECT_EQ(spyJournal(), QStringList({
                                QStringLiteral("LdProg:sync"),
                                QStringLiteral("CfcFb:sync"),
                                QStringLiteral("SeqPrg:sync"),
                                QStringLiteral("IlPrg:sync"),
                                QStringLiteral("LdProg:search speed 0 0"),
                                QStringLiteral("CfcFb:search speed 0 0"),
                                QStringLiteral("StFun:search speed 0 0"),
                                QStringLiteral("SeqPrg:search speed 0 0"),
                                QStringLiteral("SeqPrg.ACT_LD:search speed 0 0"),
                                QStringLiteral("SeqPrg.ACT_ST:search speed 0 0"),
                                QStringLiteral("SeqPrg.T1:search speed 0 0"),
                                QStringLiteral("IlPrg:search speed 0 0"),
                            }));
    // Each of the five finds runs once, in this order. With both flags 0 their order cannot be
    // seen here; the LINESPEED searches below tell them apart.
    EXPECT_EQ(f.hardware.finds, QStringList({
                                    QStringLiteral("HWFindStr speed 0 0 one"),
                                    QStringLiteral("HWEtherCATFindStr speed 0 0 []"),
                                    QStringLiteral("HWModbusTCPFindStr speed 0 0 one"),
                                    QStringLiteral("HWNR0950FindStr speed 0 0 one"),
                                    QStringLiteral("HWModbusRTUFindStr speed 0 0 one"),
                                }));
    // The nine hits: two in LdProg (body and variable), one in CfcFb, two in StFun, three in
    // SeqPrg and its children, one in G1. SeqPrg.ACT_LD and IlPrg are searched without a hit. The
    // member Drive.speed gives no row here, though the search of the current view finds it.
    const QStringList expected = {
        QStringLiteral("查找\"speed\"..."),
        QStringLiteral("LdProg: speed contact"),
        QStringLiteral("LdProg.ldSpeed"),
        QStringLiteral("CfcFb.inSpeed"),
        QStringLiteral("StFun: StFun := speed;"),
        QStringLiteral("StFun: speed := 0;"),
        QStringLiteral("SeqPrg: step speed"),
        QStringLiteral("SeqPrg.ACT_ST: x := speed;"),
        QStringLiteral("SeqPrg.T1: LD speed"),
        QStringLiteral("G1.lineSpeed"),
        QStringLiteral("查找到 9 项."),
    };
    EXPECT_EQ(f.findLines(), expected);
    // The counter on the station is back at zero once the report is written; otherwise the next
    // search would start from 9.
    EXPECT_EQ(f.builder->station()->FindHitCount(), 0);
    // The dock is brought to the front and events are processed first, or the picture could show
    // another tab or an unpainted one.
    f.win->GetBottomDock(CEditorMainWin::kFindDockTitle)->raise();
    QApplication::processEvents();
    vp::test::saveScreenshot(f.win.get(), QStringLiteral("workbench_FindResults"));

    // A second search starts with a cleared output and counter.
    f.hardware.finds.clear();
    f.win->FindInProject(QStringLiteral("speed"), false, false);
    EXPECT_EQ(f.findLines(), expected);
    f.win->FindInProject(QStringLiteral("nothing"), true, true);
    EXPECT_EQ(f.findLines(), QStringList({QStringLiteral("查找\"nothing\"..."), QStringLiteral("查找到0项.")}));
    EXPECT_EQ(f.hardware.finds.last(), QStringLiteral("HWModbusRTUFindStr nothing 1 1 one"));

    // The dialog's flags are whole word, then match case: the hardware takes
    // them in that order, the POUs and variables match case first.
    spyJournal().clear();
    // Whole word without match case: "LINESPEED" must reach the POUs as "0 1" and the hardware as
    // "1 0". It finds lineSpeed, because case is ignored and the whole name matches.
    f.hardware.finds.clear();
    f.win->FindInProject(QStringLiteral("LINESPEED"), true, false);
    EXPECT_TRUE(spyJournal().contains(QStringLiteral("LdProg:search LINESPEED 0 1"))) << spyJournal().join(' ').toStdString();
    EXPECT_EQ(f.hardware.finds.first(), QStringLiteral("HWFindStr LINESPEED 1 0 one"));
    EXPECT_TRUE(f.findLines().contains(QStringLiteral("G1.lineSpeed"))) << f.findLines().join(' ').toStdString();
    // The other way round, match case alone rejects LINESPEED against lineSpeed; after that, whole
    // word alone rejects the cut-off "lineSpee".
    f.win->FindInProject(QStringLiteral("LINESPEED"), false, true);
    EXPECT_FALSE(f.findLines().contains(QStringLiteral("G1.lineSpeed")));
    f.win->FindInProject(QStringLiteral("lineSpee"), true, false);
    EXPECT_FALSE(f.findLines().contains(QStringLiteral("G1.lineSpeed")));
}

TEST(Find, CurrentViewSearchesTheWindowByItsClass)
{
    FindFixture f;
    // A null window is the search with nothing open: heading and a count of zero. The SeqPrg case
    // lists only the POU's own hit, so a current view search does not go into the children as the
    // project search does.
    const struct {
        const char* window;
        int type;
        QStringList journal;
        QStringList hits;
    } cases[] = {
        {nullptr, 0, {}, {}},
        {"LdProg", 20, {QStringLiteral("LdProg:search speed 0 0")},
         {QStringLiteral("LdProg: speed contact"), QStringLiteral("LdProg.ldSpeed")}},
        {"CfcFb", 20, {QStringLiteral("CfcFb:search speed 0 0")}, {QStringLiteral("CfcFb.inSpeed")}},
        {"SeqPrg", 20, {QStringLiteral("SeqPrg:search speed 0 0")}, {QStringLiteral("SeqPrg: step speed")}},
        {"G1", 5, {}, {QStringLiteral("G1.lineSpeed")}},
        {"Drive", 2, {}, {QStringLiteral("Drive.speed")}},
        {"Mode", 2, {}, {}},
        {"Rack", 22, {QStringLiteral("Rack:find speed 0 0 1")}, {}},
        // A library's group and data type: the window name carries "[LIB]".
        {"G1[LIB]", 5, {}, {QStringLiteral("G1.lineSpeed")}},
        {"LibDrive[LIB]", 2, {}, {QStringLiteral("Drive.speed")}},
    };
    // The library's copy of a structure, as a library document lists it.
    CStation* station = f.builder->station();
    // Type names are upper case as keys of these maps, whatever the declaration says.
    CBaseType* drive = station->ProjectTypeMap().value(QStringLiteral("DRIVE"), nullptr);
    ASSERT_NE(drive, nullptr);
    // Both maps now point to the same type, so the hit in window "LibDrive[LIB]" reads
    // "Drive.speed": the row takes the type's own name, not the key or the window title.
    station->LibTypeMap().insert(QStringLiteral("LIBDRIVE"), drive);
    // Takes the extra entry out again on leaving the test. It is declared after f and so destroyed
    // before it, while the station still exists.
    struct Unlist {
        CStation* s;
        ~Unlist() { s->LibTypeMap().remove(QStringLiteral("LIBDRIVE")); }
    } unlist{station};
    for (const auto& c : cases) {
        // Leaves the window opened next as the only one, so that it is the current view, and lets
        // the first case run with none at all.
        f.CloseWindows();
        wbtest::journal().clear();
        if (c.window)
            f.win->doNewWorkWin(QString::fromUtf8(c.window), c.type);
        // Opening a chart syncs it with its variables; the find alone counts.
        spyJournal().clear();
        f.win->FindInCurrentView(QStringLiteral("speed"), false, false);
        QStringList journal = spyJournal();
        // The hardware window is a fake that writes to the windows' journal. Only its find entries
        // are taken over, because opening the window may be recorded there too.
        for (const QString& entry : wbtest::journal())
            if (entry.contains(QStringLiteral(":find")))
                journal << entry;
        EXPECT_EQ(journal, c.journal) << (c.window ? c.window : "none");
        // The two closing lines differ in spacing as well as number: "查找到0项." without blanks for
        // no hit, "查找到 %1 项." with blanks otherwise.
        const QStringList report = {c.hits.isEmpty() ? QStringLiteral("查找到0项.")
                                                     : QStringLiteral("查找到 %1 项.").arg(c.hits.size())};
        EXPECT_EQ(f.findLines(), QStringList{QStringLiteral("查找\"speed\"...")} + c.hits + report)
            << (c.window ? c.window : "none");
    }
}

#include "tst_Find.moc"

// A project with the SFC program "Chart" (Start : BOOL) in its initial
// chart: "InitStep" (1), "Trans1" (2), a jump to "InitStep" (3), and an
// action row "L T#1s" Start on the step; the real SFC class serves SFC
// while the bench lives.
struct ChartBench {
    // Declared first and so destroyed last; the hardware container likewise outlives the builder
    // whose station points to it.
    wbtest::Workbench bench;
    vp::test::FakeDpContainer hardware;
    std::unique_ptr<vp::test::ProjectBuilder> builder = std::make_unique<vp::test::ProjectBuilder>();
    // These four pointers stay null if the set-up stops early, so each test asserts the ones it
    // needs before using them. They point into the chart and are not deleted here.
    CSFCPOU* chart = nullptr;
    CSFCStep* step = nullptr;
    CSFCTransition* transition = nullptr;
    CSFCActionBlock* row = nullptr;

    ChartBench()
    {
        // The builder object exists already, but the POU is made by the pou call below, so
        // registering the real class here is early enough.
        CPOUFactory::Register(vp::PouLang::SFC, []() -> CPOU* { return new CSFCPOU; });
        builder->pou(QStringLiteral("PROGRAM Chart VAR Start : BOOL; END_VAR"), QString(), vp::PouLang::SFC);
        EXPECT_TRUE(builder->ok()) << builder->errors().join(QLatin1Char('\n')).toStdString();
        builder->station()->SetBaseDpContainer(&hardware);
        chart = qobject_cast<CSFCPOU*>(builder->station()->POUs().Lookup(QStringLiteral("Chart")));
        if (!chart)
            return;
        // Creates the initial chart. The element map is read by id afterwards, 1 for the step and
        // 2 for the transition.
        chart->InitializePOU();
        step = qobject_cast<CSFCStep*>(chart->GetElementMap().value(1));
        transition = qobject_cast<CSFCTransition*>(chart->GetElementMap().value(2));
        if (!step)
            return;
        row = new CSFCActionBlock(QRectF(), QStringLiteral("L T#1s"), 0);
        // Splits "L T#1s" into its qualifier and its time. The searches below show the time alone,
        // as "限定符: T#1s", without the L.
        row->ParseQualifierText();
        row->SetActionName(QStringLiteral("Start"));
        row->SetParentStep(step);
        // The row is tied to its step from both sides, by its parent and by the step's list. The
        // count is taken from the list and so must follow the append.
        step->GetActionBlockList()->append(row);
        step->SetActionCount(step->GetActionBlockList()->size());
    }
    ~ChartBench()
    {
        // The in-place editor is a child of the chart's view, so it is taken down first, while
        // that view still exists; the windows, the hardware link and the project follow in that
        // order.
        if (chart)
            chart->DestroyEditWindow();
        bench.win->CloseAllWorkWins();
        builder->station()->SetBaseDpContainer(nullptr);
        builder.reset();
        vp::test::registerStubPouClasses(true);
    }
};

// The project search over a real SFC chart: the POU's own walk lists its
// hits in step names, transition texts, jump targets and action times.
TEST(Find, ProjectSearchListsTheHitsOfAnSfcChart)
{
    ChartBench c;
    ASSERT_TRUE(c.chart && c.step && c.transition);
    wbtest::Workbench& bench = c.bench;
    // This text holds both "InitStep" and "T#1s", so the transition turns up in both searches
    // below.
    c.transition->SetTransText(QStringLiteral("Start AND InitStep.t > T#1s"));

    bench.win->FindInProject(QStringLiteral("init"), false, false);
    QStringList lines;
    CFindInfoWin* results = bench.win->GetFindInfoWin();
    for (int i = 0; i < results->RowCount(); ++i)
        lines << results->RowText(i);
    // Ignoring case, "init" is in the step's name, in the transition's text and in the jump's
    // target. The rows follow the element ids 1, 2, 3.
    EXPECT_EQ(lines, (QStringList{
                         QStringLiteral("查找\"init\"..."),
                         QStringLiteral("步:#1 InitStep"),
                         QStringLiteral("转换:#2 Start AND InitStep.t > T#1s"),
                         QStringLiteral("跳转:#3 InitStep"),
                         QStringLiteral("查找到 3 项."),
                     }))
        << lines.join(QLatin1Char('\n')).toStdString();

    // Now the step's name does not match but the time in its action row does. That row comes
    // before the transition, since it belongs to step 1.
    bench.win->FindInProject(QStringLiteral("T#1s"), false, true);
    lines.clear();
    for (int i = 0; i < results->RowCount(); ++i)
        lines << results->RowText(i);
    EXPECT_EQ(lines, (QStringList{
                         QStringLiteral("查找\"T#1s\"..."),
                         QStringLiteral("限定符: T#1s"),
                         QStringLiteral("转换:#2 Start AND InitStep.t > T#1s"),
                         QStringLiteral("查找到 2 项."),
                     }))
        << lines.join(QLatin1Char('\n')).toStdString();
}

// A double click on a hit of a real chart shows it in the chart's in-place
// editor with the match selected: a step name, an action time and a label;
// a hit whose element is gone and an action name open nothing.
TEST(Find, ResultRowsOpenTheChartEditorOnTheHit)
{
    ChartBench c;
    ASSERT_TRUE(c.chart && c.row);
    wbtest::Workbench& bench = c.bench;
    CSFCPOU* chart = c.chart;
    CSFCActionBlock* row = c.row;
    chart->OnInitialUpdate();
    CFindInfoWin* results = bench.win->GetFindInfoWin();
    // Finds the row by its exact text and calls the double-click slot directly. A missing row is
    // reported as a failure, and the test goes on to its next check.
    const auto open = [&](const QString& text, const QString& what) {
        for (int i = 0; i < results->RowCount(); ++i)
            if (results->RowText(i) == text) {
                results->doDoubleClickedRow(results->Model()->index(i, 0));
                return;
            }
        ADD_FAILURE() << "no row " << text.toStdString() << " for " << what.toStdString();
    };
    // Without an open editor this is an empty string, so a missing editor shows up as a failed
    // comparison instead of a crash.
    const auto selection = [&]() {
        QTextEdit* editor = chart->GetEditCtrl();
        return editor ? editor->textCursor().selectedText() : QString();
    };

    // "Step" is only the second half of "InitStep", so the selection checked below proves that the
    // editor marks the match and not the whole name.
    bench.win->FindInProject(QStringLiteral("Step"), false, false);
    open(QStringLiteral("步:#1 InitStep"), QStringLiteral("step"));
    // The row opened the chart's own work window; the editor lies in its view.
    ASSERT_NE(bench.win->GetCurWorkWin(), nullptr);
    EXPECT_TRUE(bench.win->GetCurWorkWin()->inherits("CSfcWorkWin"));
    ASSERT_NE(chart->GetView(), nullptr);
    ASSERT_NE(chart->GetEditCtrl(), nullptr);
    EXPECT_EQ(chart->GetEditCtrl()->parentWidget(), chart->GetView());
    EXPECT_TRUE(chart->GetEditCtrl()->isVisibleTo(chart->GetView()));
    EXPECT_EQ(chart->GetEditType(), 1);
    EXPECT_EQ(selection(), QStringLiteral("Step"));
    EXPECT_EQ(chart->GetSelectStringWhenFindReplace(), QStringLiteral("Step"));

    bench.win->FindInProject(QStringLiteral("1s"), false, true);
    open(QStringLiteral("限定符: T#1s"), QStringLiteral("time"));
    // The kind of edit is 4 for an action's time, where the step's name gave 1. The action block
    // is checked too, since the same time text could stand in several rows.
    EXPECT_EQ(chart->GetEditType(), 4);
    EXPECT_EQ(chart->GetEditActionBlock(), row);
    EXPECT_EQ(selection(), QStringLiteral("1s"));

    // A hit in an action name shows nothing in the chart.
    CFind name;
    // A hit of this kind is built by hand: it lies in the chart's element 1 with the action name
    // "Start" as its text, five characters long.
    name.SetFindPosition(vp::ModuleType::SFCElement, QStringLiteral("Chart"), QStringLiteral("Start"), 1, 1, 0, 0);
    name.GetElementPosition().SetTextLength(5);
    // Empties the result window, so that the hand-made hit is its only row and can be opened as
    // row 0.
    CAppGlobalFunc::OutputClearAll(2);
    CAppGlobalFunc::OutputFindHit(&name);
    ASSERT_EQ(results->RowCount(), 1);
    results->doDoubleClickedRow(results->Model()->index(0, 0));
    // The editor on the action time was still open before this double click, so the check also
    // shows that it has been closed.
    EXPECT_FALSE(chart->GetEditState());

    // The jump's hit after the jump left the chart's index.
    bench.win->FindInProject(QStringLiteral("InitStep"), true, true);
    // The jump is removed after the search, so its row is still listed but its id 3 leads to no
    // element. The double click must cope with such an outdated row.
    ASSERT_TRUE(chart->RemoveElement(3));
    open(QStringLiteral("跳转:#3 InitStep"), QStringLiteral("jump"));
    EXPECT_FALSE(chart->GetEditState());
}

// A syntax-check row of a chart element opens the chart's work window and
// selects the element there; a row of the label errors (-1) selects nothing.
TEST(Find, CheckRowsSelectTheElementInTheChartWindow)
{
    ChartBench c;
    ASSERT_TRUE(c.chart && c.transition);
    wbtest::Workbench& bench = c.bench;
    CSyntaxCheckWin* check = bench.win->GetSyntaxCheckWin();
    ASSERT_NE(check, nullptr);
    // Sends a message as a syntax check would, with the element's id in its position. The id is
    // narrowed to a signed 16-bit number, in which -1 is kept.
    const auto send = [&](int id, const QString& text) {
        CError e;
        e.SetErrorIndex(4001);
        e.SetErrorContent(text);
        e.SetErrorPosition(vp::ModuleType::SFCElement, QStringLiteral("Chart"), QString(), qint16(id), 0, 0, 0);
        CAppGlobalFunc::OutputInformation(&e);
    };
    // Looks for a row that contains the text, since a row may show more than the message. Events
    // are processed so that the chart window can open; the result is false if no row matches.
    const auto doubleClick = [&](const QString& text) {
        for (int i = 0; i < check->RowCount(); ++i)
            if (check->RowText(i).contains(text)) {
                check->doDoubleClickRow(i);
                QApplication::processEvents();
                return true;
            }
        return false;
    };
    // The order of the two double clicks matters: the label row is opened while nothing is
    // selected yet. After the transition row, the flag would be set already and would prove
    // nothing about -1.
    send(-1, QStringLiteral("LabelRow"));
    send(c.transition->GetID(), QStringLiteral("TransitionRow"));
    ASSERT_TRUE(doubleClick(QStringLiteral("LabelRow")));
    EXPECT_FALSE(c.chart->GetSelectedFlag()) << "-1 selects nothing";
    ASSERT_TRUE(doubleClick(QStringLiteral("TransitionRow")));
    ASSERT_NE(bench.win->GetCurWorkWin(), nullptr);
    EXPECT_TRUE(bench.win->GetCurWorkWin()->inherits("CSfcWorkWin"));
    ASSERT_NE(c.chart->GetView(), nullptr) << "the row opened the chart in its view";
    EXPECT_TRUE(c.chart->GetSelectedFlag());
    // First and last selected are the same element, so the transition is the only one selected.
    EXPECT_EQ(c.chart->GetFirstSelected(), c.transition);
    EXPECT_EQ(c.chart->GetLastSelected(), c.transition);
    vp::test::saveScreenshot(bench.win->GetCurWorkWin(), QStringLiteral("sfc_CheckRowSelectsTransition"));
}
