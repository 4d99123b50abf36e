// The work-window factory over a project of real and stub POUs, the POU
// window titles, the edit routing of the ST, LD, CFC and SFC windows, closing, and
// the group windows' protection and menu rules.

#include "CEditorMainWin.h"
#include "LDTestSupport.h"
#include "WorkbenchTestSupport.h"
#include "ViewClicks.h"
#include "workwin/CCfcWorkWin.h"
#include "workwin/CDtWorkWin.h"
#include "workwin/CGVarWorkWin.h"
#include "workwin/CLdWorkWin.h"
#include "workwin/CSfcWorkWin.h"
#include "workwin/CStWorkWin.h"
#include "workwin/CWorkWin.h"
#include "docks/CFindInfoWin.h"

#include <libstore/CLibContainer.h>
#include <libstore/CLibTreeWidget.h>
#include <cfc/CCFCEditorWin.h>
#include <cfc/CCFCView.h>
#include <iectextedit/CSTEditorWin.h>
#include <iectextedit/CSTPOU.h>
#include <iectextedit/CSTTextEdit.h>
#include <ladder/CLDEditorWin.h>
#include <ladder/CLDScene.h>
#include <ladder/CLDView.h>
#include <ladder/LDElements.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CPOU.h>
#include <projdata/CStation.h>
#include <projdata/Messages.h>
#include <projdata/VpCodes.h>
#include <serialize/CDlgPassword.h>
#include <testsupport/FakeContainers.h>
#include <serialize/ProjectFile.h>
#include <testsupport/ProjectBuilder.h>
#include <testsupport/Screenshot.h>
#include <testsupport/StubPou.h>
#include <sfc/CSFCEditorWin.h>
#include <sfc/CSFCPOU.h>
#include <sfc/CSFCScene.h>
#include <sfc/CSFCView.h>
#include <sfc/SFCStep.h>
#include <testsupport/PouBytes.h>
#include <projdata/CPOUFactory.h>
#include <varmodel/CDTView.h>
#include <varmodel/CDtWidget.h>
#include <varmodel/CGlobalVarView.h>
#include <varmodel/CLocaldbView.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QDialog>
#include <QInputMethodEvent>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPointer>
#include <QSplitter>
#include <QTest>
#include <QTreeWidgetItemIterator>

namespace {

// The clipboard format by which the tests tell a copy of variable rows from a copy of text or of
// chart elements. It has to equal the string the variable tables use; with another string the
// checks that expect a table copy would fail.
const QString kVarFormat = QStringLiteral("GenerVarCopyData_v4.1");

// Tells whether the last edit command copied rows of a variable table. The callers clear the
// clipboard right before the command, so a true result belongs to that command and not to an
// earlier copy.
bool hasVars()
{
    // The pointer is tested before its formats are asked for, so a clipboard that hands out no
    // data object counts as holding no variables.
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data && data->hasFormat(kVarFormat);
}

// A project with a program, an IL function, an ST function block, an LD
// program, an LD block with an LD action, a CFC block, a chart program
// with an ST action, a group and the tasks' diagnosis group, over the main
// window.
struct Project : wbtest::Workbench {
    vp::test::ProjectBuilder b;
    // Declared after the builder and so destroyed before it. The destructor therefore has to take
    // this container off the station while both still exist.
    vp::test::FakeDpContainer dp;

    Project()
    {
        // The chart's own class, whatever a suite registered before.
        CPOUFactory::Register(vp::PouLang::SFC, []() -> CPOU* { return new CSFCPOU; });
        // The tests depend on these names. A child is addressed by its parent's name, a dot and
        // its own name, as in "Seq.Act1". "Motor" and "Ladder" are function blocks and get
        // instance names in the title test, "Twice" is a function with an output table, and
        // "Secret" asks for a password when it is opened.
        b.type(QStringLiteral("TYPE Point : STRUCT x : INT; y : INT; END_STRUCT END_TYPE"))
            .type(QStringLiteral("TYPE Color : (Red, Green := 5, Blue); END_TYPE"))
            .group(QStringLiteral("G1"), QStringLiteral("VAR_GLOBAL Lamp : BOOL; Speed : INT; END_VAR"))
            .pou(QStringLiteral("PROGRAM Main VAR n : INT; m : INT; END_VAR"), QStringLiteral("n := n + 1;"))
            .pou(QStringLiteral("FUNCTION Calc : INT VAR_INPUT a : INT; END_VAR"), QStringLiteral("LD a"),
                 vp::PouLang::IL)
            .pou(QStringLiteral("FUNCTION Twice : INT VAR_INPUT a : INT; END_VAR VAR_OUTPUT o : INT; END_VAR"),
                 QStringLiteral("Twice := a * 2;"))
            .pou(QStringLiteral("FUNCTION_BLOCK Motor VAR_INPUT run : BOOL; END_VAR"), QStringLiteral("run := run;"))
            .pou(QStringLiteral("FUNCTION_BLOCK Ladder VAR_INPUT x : BOOL; END_VAR"), QString(), vp::PouLang::LD)
            .child(QStringLiteral("Ladder"), QStringLiteral("Step"), vp::PouType::Action, vp::PouLang::LD,
                   QString())
            .pou(QStringLiteral("PROGRAM Rung VAR a : BOOL; y : BOOL; END_VAR"), QString(), vp::PouLang::LD)
            .pou(QStringLiteral("FUNCTION_BLOCK Chart VAR_INPUT x : BOOL; END_VAR"), QString(), vp::PouLang::CFC)
            .pou(QStringLiteral("PROGRAM Seq VAR go : BOOL; END_VAR"), QString(), vp::PouLang::SFC)
            .child(QStringLiteral("Seq"), QStringLiteral("Act1"), vp::PouType::Action, vp::PouLang::ST,
                   QStringLiteral("n := 1;"))
            .pou(QStringLiteral("PROGRAM Secret"), QStringLiteral(";"))
            .protect(QStringLiteral("Secret"), QStringLiteral("pw"))
            .task(QStringLiteral("T1"), 0, 10000, {QStringLiteral("Main")});
        // The builder gives bodies to its stub POUs only.
        if (auto* main = dynamic_cast<CSTPOU*>(b.pouNamed(QStringLiteral("Main"))))
            main->setSTCode(QStringLiteral("n := n + 1;"));
        // The two networks mirror each other: "a" drives "y" in the first and "y" drives "a" in
        // the second. Both variables thus stand on a contact and on a coil, which the table test
        // needs when it looks for "a" once as a contact and once as a coil.
        if (auto* rung = qobject_cast<CLDPOU*>(b.pouNamed(QStringLiteral("Rung"))))
            ldtest::buildSyncedBody(rung, {QStringLiteral("a => y"), QStringLiteral("y => a")});
        // The station receives the address of a member of this fixture, so the destructor must
        // reset it before the members go.
        b.station()->SetBaseDpContainer(&dp);
        dp.addNode(0, QStringLiteral("NX771C"));
        // The fixed size gives the diagram views room, because several tests click at points
        // mapped from the centre of an element.
        win->resize(1280, 800);
        // A widget takes the keyboard focus only in the active window. Without this call the
        // setFocus calls in the tests would not show up in hasFocus, and the routing of the edit
        // commands depends on the focus.
        QApplication::setActiveWindow(win.get());
    }
    ~Project()
    {
        // The work windows go first, while the POUs they show still exist. The main window belongs
        // to the base class and is destroyed after the builder, so windows left open here would
        // outlive the station's data.
        win->CloseAllWorkWins();
        b.station()->SetBaseDpContainer(nullptr);
        // A test that gave the station the containers of an opened document.
        delete b.station()->GetBaseCplContainer();
        // Cleared after the delete, so that the station does not keep a dangling pointer while the
        // builder is torn down. If no container was set, the delete gets a null pointer and does
        // nothing.
        b.station()->SetBaseCplContainer(nullptr);
    }
};

}  // namespace

// One table drives the factory: a code and a name go in, and the window's type, class and name are
// read back. Codes 17, 20 and 27 lead to type 20, where the class follows the POU's language: code
// 17 with "main" gives the ST window and with "rung" the LD window.
TEST(WorkWinFactory, CodesGiveTheirWindowsAndOthersNothing)
{
    Project p;
    ASSERT_TRUE(p.b.ok()) << p.b.errors().join(QLatin1Char('\n')).toStdString();
    struct Case {
        int code;
        const char* name;
        // The type getWinType must report. It can differ from the code passed in: 23 comes back as
        // 22, and 17 and 27 come back as 20. The value 0 marks a row for which the factory must
        // return null.
        int type;  // 0: no window
        const char* cls;
    };
    // Names such as "main" and "ladder.step" differ in letter case from the POUs of the project
    // and must still be found. The rows without a window cover a code that opens nothing for an
    // existing POU, an unknown POU, an unknown parent, and a known parent without that child.
    // "Calc" is written in IL and shares the ST window's class.
    const Case cases[] = {
        {2, "Point", 2, "CDtWorkWin"},
        {5, "G1", 5, "CGVarWorkWin"},
        {17, "main", 20, "CStWorkWin"},
        {20, "Calc", 20, "CStWorkWin"},
        {22, "NX771C", 22, "CHWWorkWin"},
        {23, "Port", 22, "CHWWorkWin"},
        {26, "库管理器", 26, "CLibWorkWin"},
        {27, "seq.act1", 20, "CStWorkWin"},
        {17, "rung", 20, "CLdWorkWin"},
        {20, "Ladder", 20, "CLdWorkWin"},
        {27, "ladder.step", 20, "CLdWorkWin"},
        {28, "操作日志", 28, "COpLogWorkWin"},
        {29, "查看交叉引用表", 29, "CCrossReferenceWorkWin"},
        {21, "Main", 0, ""},
        {25, "Main", 0, ""},
        {30, "Main", 0, ""},
        {20, "Nope", 0, ""},
        {27, "Nope.Act1", 0, ""},
        {27, "Seq.Act2", 0, ""},
        {20, "Chart", 20, "CCfcWorkWin"},
        {27, "Ladder.Nope", 0, ""},
        {20, "Seq", 20, "CSfcWorkWin"},
    };
    for (const Case& c : cases) {
        // The windows are made without a parent, so the unique_ptr is their owner and deletes them
        // before the next row.
        std::unique_ptr<CWorkWin> w(CreateWorkWin(c.code, nullptr, QString::fromUtf8(c.name), true));
        if (!c.type) {
            EXPECT_EQ(w, nullptr) << c.code << c.name;
            continue;
        }
        ASSERT_NE(w, nullptr) << c.code << c.name;
        EXPECT_EQ(w->getWinType(), c.type) << c.name;
        // The class is compared by its name through Qt's meta-object system, so the table can also
        // name window classes whose headers are not included here.
        EXPECT_TRUE(w->inherits(c.cls)) << c.name;
        // The lookup ignores letter case but does not correct the name: a window asked for as
        // "seq.act1" keeps that spelling, although the POU is called "Seq.Act1".
        EXPECT_EQ(w->GetWorkWinName(), QString::fromUtf8(c.name)) << "the name stays as passed";
    }
}

// Puts a maker in place of the LD window and takes it out again. The replacement returns a plain
// CPouWorkWin, so the class of the window tells which of the two ways the factory took.
TEST(WorkWinFactory, TheGraphicalEditorsPlugInThroughTheirSeam)
{
    Project p;
    QStringList made;
    // The maker holds a reference to the local list "made". It must be gone before the list is,
    // which is why it is replaced by an empty one right after its single use.
    SetPouWorkWinMaker(vp::PouLang::LD, [&made](CPOU* pou, QWidget* parent, const QString& name, bool) {
        made << pou->GetPOUName();
        return new CPouWorkWin(pou, parent, name);
    });
    std::unique_ptr<CWorkWin> w(CreateWorkWin(20, nullptr, QStringLiteral("ladder"), true));
    // An empty maker removes the replacement. This comes before the first assertion, because a
    // failed ASSERT leaves the test at once and the maker would then stay registered for later
    // tests with a reference to a dead list.
    SetPouWorkWinMaker(vp::PouLang::LD, {});
    ASSERT_NE(w, nullptr);
    // The window was asked for as "ladder", yet the maker sees "Ladder": the factory finds the POU
    // first and hands the object to the maker, not just the name.
    EXPECT_EQ(made, QStringList{QStringLiteral("Ladder")});
    EXPECT_EQ(w->getWinType(), 20);
    EXPECT_FALSE(w->inherits("CLdWorkWin"));
    // Without the maker the linked-in LD window answers again.
    std::unique_ptr<CWorkWin> own(CreateWorkWin(20, nullptr, QStringLiteral("Ladder"), true));
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own->inherits("CLdWorkWin"));
}

TEST(WorkWinFactory, ARefusedPasswordOpensAndRegistersNothing)
{
    Project p;
    // The answer is set up before the open call, because the password dialog comes up inside
    // doNewWorkWin and the checks that follow run straight after it.
    p.ui.expectDialog(QStringLiteral("CDlgPassword"), [](QDialog*) { return int(QDialog::Rejected); });
    p.win->doNewWorkWin(QStringLiteral("Secret"), 20, vp::PouLang::ST);
    EXPECT_TRUE(p.win->RegisteredWorkWinNames().isEmpty());
    EXPECT_TRUE(p.win->GetWorkArea()->subWindowList().isEmpty());
    // Nothing pending means that the dialog did appear and was answered. Without this check the
    // test would also pass if the window failed to open for some other reason.
    EXPECT_EQ(p.ui.pending(), 0);
}

// Each row creates a window, reads its title, calls setWinName with the same name and reads the
// title again. The second title is the one that can carry the instance name of a function block.
TEST(PouWorkWin, TitlesFollowLanguageTypeAndInstance)
{
    Project p;
    CPOU* motor = p.b.pouNamed(QStringLiteral("Motor"));
    motor->SetFBInstanceName(QStringLiteral("M1"));
    CPOU* ladder = p.b.pouNamed(QStringLiteral("Ladder"));
    ladder->SetFBInstanceName(QStringLiteral("L1"));
    struct Case {
        const char* name;
        const char* created;
        const char* renamed;  // after setWinName(name)
        // The online idle flag set for the row. With 0 a function block's new title includes its
        // instance name, and with 1 it does not.
        int idle;
    };
    // "Motor" has the instance name "M1". Its title starts as "Motor(FB).st" in both rows;
    // setWinName turns it into "Motor(M1)(FB).st" with the flag at 0 and leaves it as it was with
    // the flag at 1. "Calc" shows another difference between the two titles: the ending ".il" is
    // there on creation and gone after setWinName.
    const Case cases[] = {
        {"Main", "Main(PRG).st", "Main(PRG).st", 1},
        {"Calc", "Calc(FUN).il", "Calc(FUN)", 1},
        {"Motor", "Motor(FB).st", "Motor(M1)(FB).st", 0},
        {"Motor", "Motor(FB).st", "Motor(FB).st", 1},
        {"Seq.Act1", "Seq.Act1(ACTION).st", "Seq.Act1(ACTION).st", 1},
        {"Rung", "Rung(PRG).ld", "Rung(PRG).ld", 1},
        {"Ladder", "Ladder(FB).ld", "Ladder(L1)(FB).ld", 0},
        {"Ladder", "Ladder(FB).ld", "Ladder(FB).ld", 1},
        {"Ladder.Step", "Ladder.Step(ACTION).ld", "Ladder.Step(ACTION).ld", 1},
        {"Chart", "Chart(FB).cfc", "Chart(FB).cfc", 1},
        {"Seq", "Seq(PRG).sfc", "Seq(PRG).sfc", 1},
    };
    for (const Case& c : cases) {
        // Set before the window is created, so that the creation title is read under the same flag
        // as the later one.
        CAppGlobalFunc::SetOnLineIdleFlag(quint8(c.idle));
        std::unique_ptr<CWorkWin> w(CreateWorkWin(20, nullptr, QString::fromUtf8(c.name), true));
        ASSERT_NE(w, nullptr) << c.name;
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.created)) << c.name;
        w->setWinName(QString::fromUtf8(c.name));
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.renamed)) << c.name << c.idle;
    }
    // The flag is global and outlasts this project, so it ends at 1 here and the value 0 of some
    // rows does not carry over into later tests.
    CAppGlobalFunc::SetOnLineIdleFlag(1);
    motor->SetFBInstanceName(QString());
    ladder->SetFBInstanceName(QString());
    // A chart shown as a transition or action: the window name, no type.
    {
        // The POU is declared before its window, so the window, which refers to it, is destroyed
        // first.
        CSFCPOU action;
        action.SetPOUType(vp::PouType::Action);
        action.SetPOUName(QStringLiteral("Seq.Sub"));
        CSfcWorkWin w(&action, nullptr, QStringLiteral("Seq.Sub"), true, false);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Seq.Sub.sfc"));
    }
}

// The edit commands are called on the window itself, and the clipboard shows which part of it
// answered: rows in the variable format come from the table, plain text from the editor.
TEST(PouWorkWin, EditCommandsGoToTheFocusedPart)
{
    Project p;
    p.win->doNewWorkWin(QStringLiteral("Main"), 20, vp::PouLang::ST);
    auto* st = qobject_cast<CStWorkWin*>(p.win->FindRegisteredWorkWin(QStringLiteral("Main")));
    ASSERT_NE(st, nullptr);
    vp::test::saveScreenshot(p.win.get(), QStringLiteral("workbench_workwin_st_main"));

    // The program's table with the focus but no current row: copy still
    // reaches the table, which copies the selected rows.
    auto* group = qobject_cast<CGlobalVarView*>(st->getVarView());
    ASSERT_NE(group, nullptr);
    group->setFocus(Qt::OtherFocusReason);
    group->setCurrentIndex(QModelIndex());
    // Selecting through the selection model leaves the current index invalid. That state is wanted
    // here: a copy that relied on the current row would find none, although a row is selected.
    group->selectionModel()->select(group->model()->index(0, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ASSERT_TRUE(group->hasFocus());
    QApplication::clipboard()->clear();
    st->copy();
    EXPECT_TRUE(hasVars());

    // The text with the focus: copy copies the selected text.
    st->setFocusInEditor();
    ASSERT_TRUE(st->hasFocusInEditor());
    st->editor()->getSTWin()->selectAll();
    QApplication::clipboard()->clear();
    st->copy();
    // The text is the body the fixture gave to "Main", so the whole of it was selected and copied.
    // GetSelectString must then return the same text.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("n := n + 1;"));
    EXPECT_EQ(st->GetSelectString(), QStringLiteral("n := n + 1;"));
    // The editor's find and replace requests without such commands in the
    // menu: nothing happens.
    if (!p.action(vp::EditAction::Find) && !p.action(vp::EditAction::Replace)) {
        st->doSearch();
        st->doReplace();
    }

    // A function's output table counts for function blocks only.
    p.win->doNewWorkWin(QStringLiteral("Twice"), 20, vp::PouLang::ST);
    auto* fun = qobject_cast<CStWorkWin*>(p.win->FindRegisteredWorkWin(QStringLiteral("Twice")));
    ASSERT_NE(fun, nullptr);
    CLocaldbView* locals = fun->editor()->findChild<CLocaldbView*>();
    ASSERT_NE(locals, nullptr);
    struct Case {
        int table;
        bool copies;
    };
    // "Twice" is a function. With its output table, number 1, focused and a row selected, copy
    // must leave the clipboard without variables; with the input table, number 0, the same steps
    // must copy the row.
    for (const Case c : {Case{1, false}, Case{0, true}}) {
        // The page comes to the front first, because a table on a hidden tab page cannot take the
        // focus.
        locals->tabWidget()->setCurrentIndex(c.table);
        CVarBaseView* table = locals->table(c.table);
        table->setFocus(Qt::OtherFocusReason);
        table->selectionModel()->select(table->model()->index(0, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // Makes sure that the table really has the focus. Otherwise the missing copy of the output
        // table could come from the lost focus and not from the rule being tested.
        ASSERT_TRUE(locals->getCurvarViewIsFocus(c.table)) << c.table;
        QApplication::clipboard()->clear();
        fun->copy();
        EXPECT_EQ(hasVars(), c.copies) << c.table;
    }
    // The main window finds a variable through the window's local view.
    EXPECT_EQ(fun->getVarView(), locals);
    // The loop above ended on table 0, so finding page 1 in front afterwards proves that LocateVar
    // switched to the output table, and the current cell proves that it went to the row of "o".
    p.win->LocateVar(QStringLiteral("Twice"), QStringLiteral("o"), 1);
    EXPECT_EQ(locals->tabWidget()->currentIndex(), 1);
    EXPECT_EQ(locals->table(1)->currentIndex().data().toString(), QStringLiteral("o"));
}

// An edit is made in the diagram and a row is selected in the table, so both parts have something
// to act on. The same commands then run once with the focus in each part, and the clipboard and
// the saved bytes of the POU show which part took them.
TEST(LdWorkWin, EditCommandsAndTheMenuFollowTheFocusedPart)
{
    Project p;
    p.win->doNewWorkWin(QStringLiteral("Rung"), 20, vp::PouLang::LD);
    auto* ld = qobject_cast<CLdWorkWin*>(p.win->FindRegisteredWorkWin(QStringLiteral("Rung")));
    ASSERT_NE(ld, nullptr);
    EXPECT_EQ(ld->windowTitle(), QStringLiteral("Rung(PRG).ld"));
    auto* pou = qobject_cast<CLDPOU*>(ld->getPou());
    ASSERT_NE(pou, nullptr);
    CLDView* view = ld->editor()->getLdView();
    auto* group = qobject_cast<CGlobalVarView*>(ld->getVarView());
    ASSERT_NE(group, nullptr);
    QApplication::processEvents();
    vp::test::saveScreenshot(p.win.get(), QStringLiteral("workbench_workwin_ld_main"));

    // An edit in the diagram: a coil turned into a set coil.
    view->getScene()->Shape();
    auto* coil = qobject_cast<CLDOutput*>(ldtest::findElement(pou, 6, QStringLiteral("y")));
    ASSERT_NE(coil, nullptr);
    // The click selects the coil, which the set/reset command then acts on. The position is mapped
    // from the scene to the viewport, so it stays right when the view is scrolled or zoomed.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                      view->mapFromScene(coil->GetSymbolRect().center()));
    QApplication::processEvents();
    view->getScene()->OnSetReset();
    // The saved bytes after the edit are the reference for the loop below: an undo that reaches
    // the diagram must change them, and the redo must bring back exactly these bytes.
    const QByteArray edited = ldtest::saveBytes(pou);
    group->selectionModel()->select(group->model()->index(0, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);

    // Each command by the part holding the focus: the table copies its rows
    // and keeps the diagram as it is; the diagram undoes its edit.
    struct Case {
        bool diagram;
        bool tableCopies;
        bool diagramUndone;
        bool toolsAndZoom;
    };
    // The table comes first, while the diagram's edit is still there to undo: undo and redo must
    // leave the bytes alone. In the second case undo changes the bytes and redo restores them, so
    // both cases end in the same state.
    for (const Case c : {Case{false, true, false, false}, Case{true, false, true, true}}) {
        if (c.diagram)
            ld->setFocusInEditor();
        else
            group->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        ASSERT_EQ(ld->hasFocusInEditor(), c.diagram);
        EXPECT_FALSE(ld->hasFocusInVarView()) << "the graphical windows never claim the table";
        QApplication::clipboard()->clear();
        ld->copy();
        EXPECT_EQ(hasVars(), c.tableCopies) << c.diagram;
        ld->undo();
        EXPECT_EQ(ldtest::saveBytes(pou) != edited, c.diagramUndone) << c.diagram;
        ld->redo();
        EXPECT_EQ(ldtest::saveBytes(pou), edited) << c.diagram;

        // The menu refresh: the LD tool bar and the zoom follow the diagram.
        const QMap<int, QAction*> tools = p.win->GetToolBarActionMap(vp::PouLang::LD);
        QAction* zoom = p.action(21000);
        ASSERT_FALSE(tools.isEmpty());
        ASSERT_NE(zoom, nullptr);
        for (QAction* a : tools)
            a->setEnabled(true);
        // The zoom action is set to the opposite of the expected state, so refreshMenuState has to
        // change it. An action it did not touch would fail the next check.
        zoom->setEnabled(!c.toolsAndZoom);
        ld->refreshMenuState();
        EXPECT_EQ(zoom->isEnabled(), c.toolsAndZoom) << c.diagram;
        if (!c.toolsAndZoom)
            for (QAction* a : tools)
                EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    }
    EXPECT_EQ(ld->GetSelectString(), pou->GetSelectStringWhenFindReplace());

    // A library item's text: the name before its parameter list becomes a
    // box at the selection; a text that starts with "(" goes whole, so no
    // box of the function comes of it. The library tree's double click
    // reaches the window through the main window.
    struct LibCase {
        const char* text;
        bool inserted;
        bool byLibraryTree;
    };
    // The main window passes a double click in the library tree on to the current work window, so
    // this window has to be the current one for the second case.
    ASSERT_EQ(p.win->GetCurWorkWin(), ld);
    // The text that must insert nothing comes first. After "Twice(a : INT)" the diagram holds a
    // box of that name, and a later check that no such box exists could no longer succeed.
    for (const LibCase c : {LibCase{"(Twice)", false, false}, LibCase{"Twice(a : INT)", true, true}}) {
        ld->setFocusInEditor();
        // The coil is selected anew for each text, because the box is inserted at the selection
        // and the insertion before may have moved it.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                          view->mapFromScene(coil->GetSymbolRect().center()));
        QApplication::processEvents();
        ASSERT_NE(pou->CurrentElement(), nullptr);
        if (c.byLibraryTree)
            emit p.win->GetLibTreeWidget()->mouseDoubleItemText(QString::fromUtf8(c.text));
        else
            ld->OnLibItemDoubleClicked(QString::fromUtf8(c.text));
        EXPECT_EQ(ldtest::compact(pou).join(QLatin1Char('\n')).contains(QStringLiteral("<TWICE"), Qt::CaseInsensitive),
                  c.inserted)
            << c.text << ldtest::compact(pou).join(QLatin1Char('\n')).toStdString();
    }
    // A function of a library the project uses, double-clicked in the
    // library tree with the mouse.
    {
        // The library is built and written inside this block, so its builder and station are gone
        // when it is opened below and what is used there comes from the file.
        vp::test::ProjectBuilder lib;
        lib.project(QStringLiteral("MathLib"), vp::ProjectType::Library);
        lib.pou(QStringLiteral("FUNCTION Half : INT VAR_INPUT a : INT; END_VAR"), QStringLiteral("Half := a / 2;"));
        const QString file = p.install->filePath(QStringLiteral("Library/MathLib.vlk"));
        // The library folder may not exist yet in the test's installation, and writing a file does
        // not create its folder. mkpath also succeeds if the folder is already there.
        QDir().mkpath(QFileInfo(file).absolutePath());
        ASSERT_TRUE(vp::ProjectFile::write(file, *lib.station(), true).ok());
    }
    // The library container an opened document has, with the library added.
    p.win->InitialContainer();
    ASSERT_NE(CAppGlobalFunc::GetLibContainer(), nullptr);
    // The library is added by its bare file name, although it was written under the Library folder
    // of the test's installation.
    ASSERT_TRUE(CAppGlobalFunc::GetLibContainer()->AddLib({QStringLiteral("MathLib.vlk")}));
    p.win->RefreshLibraryDock();
    CLibTreeWidget* libTree = p.win->GetLibTreeWidget();
    QTreeWidgetItem* half = nullptr;
    // The iterator visits the items at all depths, so the search does not depend on where the tree
    // groups the function. It stops at the first item whose stored data is "Half".
    for (QTreeWidgetItemIterator it(libTree); *it && !half; ++it)
        if ((*it)->data(0, vp::ItemRole::Data).toString() == QLatin1String("Half"))
            half = *it;
    ASSERT_NE(half, nullptr);
    ld->setFocusInEditor();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                      view->mapFromScene(coil->GetSymbolRect().center()));
    QApplication::processEvents();
    ASSERT_NE(pou->CurrentElement(), nullptr);
    // An item below a collapsed parent has no rectangle on the screen, so the tree is opened
    // before the mouse is aimed at the item.
    libTree->expandAll();
    wbtest::doubleClickItem(libTree, half);
    EXPECT_TRUE(ldtest::compact(pou).join(QLatin1Char('\n')).contains(QStringLiteral("<HALF"), Qt::CaseInsensitive))
        << ldtest::compact(pou).join(QLatin1Char('\n')).toStdString();

    // A block's table: the output table counts (a function block), and an
    // action shows the diagram alone with its block's table kept aside.
    p.win->doNewWorkWin(QStringLiteral("Ladder"), 20, vp::PouLang::LD);
    auto* block = qobject_cast<CLdWorkWin*>(p.win->FindRegisteredWorkWin(QStringLiteral("Ladder")));
    ASSERT_NE(block, nullptr);
    auto* locals = qobject_cast<CLocaldbView*>(block->getVarView());
    ASSERT_NE(locals, nullptr);
    p.win->doNewWorkWin(QStringLiteral("Ladder.Step"), 27, vp::PouLang::LD);
    auto* action = qobject_cast<CLdWorkWin*>(p.win->FindRegisteredWorkWin(QStringLiteral("Ladder.Step")));
    ASSERT_NE(action, nullptr);
    auto* actionLocals = qobject_cast<CLocaldbView*>(action->getVarView());
    ASSERT_NE(actionLocals, nullptr);
    // A count of 1 means that the diagram stands alone in the splitter. The window still returns a
    // table from getVarView, so callers cannot take a non-null table as a sign that it is visible.
    EXPECT_EQ(action->editor()->splitter()->count(), 1);
    vp::test::saveScreenshot(p.win.get(), QStringLiteral("workbench_workwin_ld_action"));
    struct TableCase {
        CLdWorkWin* win;
        CLocaldbView* view;
        bool copies;
    };
    // The same steps run on both windows. The block's input table copies its row; the action's
    // table is not in the window's splitter, so copy must leave the clipboard without variables
    // even though a row is selected in it.
    for (const TableCase c : {TableCase{block, locals, true}, TableCase{action, actionLocals, false}}) {
        // The action was opened last and is the active window. The window under test has to be
        // activated first, or its table would not get the focus.
        p.win->GetWorkArea()->setActiveSubWindow(p.win->FindSubWindowByName(c.win->GetWorkWinName()));
        c.view->tabWidget()->setCurrentIndex(0);
        CVarBaseView* table = c.view->table(0);
        table->setFocus(Qt::OtherFocusReason);
        table->selectionModel()->select(table->model()->index(0, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QApplication::clipboard()->clear();
        c.win->copy();
        EXPECT_EQ(hasVars(), c.copies) << c.win->GetWorkWinName().toStdString();
    }
}

// A declaration typed into the table of an LD window: the diagram shows the
// variable's new comment, KKS code or address at once, in a program's
// table as in a block's.
TEST(LdWorkWin, TheDiagramFollowsADeclarationTypedIntoItsTable)
{
    Project p;
    auto* ladder = qobject_cast<CLDPOU*>(p.b.pouNamed(QStringLiteral("Ladder")));
    ASSERT_NE(ladder, nullptr);
    // The builder leaves the body of "Ladder" empty. This network puts a contact on "x", the
    // element the last row looks for.
    ASSERT_TRUE(ldtest::buildSyncedBody(ladder, {QStringLiteral("x => x")}));
    struct Row {
        const char* window;
        int table;  // the block's table of that number; -1 the program's
        const char* var;
        int column;
        const char* typed;
        int kind;  // the element on the variable
    };
    // The rows run in one project and build on each other. The second types "start" over the
    // comment the first one left in the same cell, and checks the coil on "a" instead of the
    // contact, so both elements of one variable are covered.
    const Row rows[] = {
        {"Rung", -1, "a", vp::varcol::Comment, "启动", LDContact},
        {"Rung", -1, "a", vp::varcol::Comment, "start", LDOutput},
        {"Rung", -1, "y", vp::varcol::KKS, "K-Y", LDOutput},
        {"Rung", -1, "a", vp::varcol::Address, "%MX0.0", LDContact},
        {"Ladder", 0, "x", vp::varcol::Comment, "enable", LDContact},
    };
    // Picks the text the element shows for the edited column. A column that is neither the comment
    // nor the KKS code is taken as the address, so a row for another column needs its own branch
    // here.
    auto shown = [](const CLDOperandElement* e, int column) {
        return column == vp::varcol::Comment ? e->GetCommentText()
               : column == vp::varcol::KKS   ? e->GetKKSText()
                                             : e->GetAddressText();
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        const QString name = QLatin1String(row.window);
        p.win->doNewWorkWin(name, 20, vp::PouLang::LD);
        auto* ld = qobject_cast<CLdWorkWin*>(p.win->FindRegisteredWorkWin(name));
        ASSERT_NE(ld, nullptr);
        ASSERT_EQ(p.win->GetCurWorkWin(), ld);
        auto* pou = qobject_cast<CLDPOU*>(ld->getPou());
        ASSERT_NE(pou, nullptr);
        CVarBaseView* table = nullptr;
        // A program keeps its variables in a single table, while a block has a tabbed view with
        // several. The number -1 tells the two apart; if the view has the other type the table
        // stays null and the check below stops the test.
        if (row.table < 0) {
            table = qobject_cast<CGlobalVarView*>(ld->getVarView());
        } else if (auto* locals = qobject_cast<CLocaldbView*>(ld->getVarView())) {
            locals->tabWidget()->setCurrentIndex(row.table);
            table = locals->table(row.table);
        }
        ASSERT_NE(table, nullptr);
        const int at = table->rowOfVar(QLatin1String(row.var));
        ASSERT_GE(at, 0);
        const QModelIndex cell = table->model()->index(at, row.column);
        // visualRect gives a useful click position only for a cell inside the viewport, so the
        // table is scrolled before the click.
        table->scrollTo(cell);
        table->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        // The cell clicked, then F2 opens its editor.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, table->visualRect(cell).center());
        ASSERT_EQ(table->currentIndex(), cell);
        QTest::keyClick(table, Qt::Key_F2);
        QLineEdit* editor = nullptr;
        // The editor may open a little after the key press, so events are processed until a line
        // edit holds the focus. The condition also stores that line edit for the steps below and
        // gives up after ten seconds.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (editor = qobject_cast<QLineEdit*>(QApplication::focusWidget())) != nullptr; }, 10000))
            << "no editor opened on the cell";
        // Selects the old content so that the new text replaces it. In the second row the cell
        // already holds the comment of the first.
        editor->selectAll();
        const QString typed = QString::fromUtf8(row.typed);
        // Simulated key presses suit Latin text. toLatin1 cannot keep the characters of "启动", so
        // the comparison fails and the input method branch is taken; "start" comes through
        // unchanged and is typed key by key.
        if (typed.toLatin1() == row.typed) {
            QTest::keyClicks(editor, typed);
        } else {
            // Chinese comes through the input method.
            QInputMethodEvent composed;
            composed.setCommitString(typed);
            QApplication::sendEvent(editor, &composed);
        }
        // Return closes the editor and commits the text to the table, and the diagram must follow
        // from that alone: nothing else is called before its element is read.
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        ASSERT_EQ(table->cellText(at, row.column), typed) << "the table took the text";
        // The element is looked up after the edit, by its kind and variable, so the check does not
        // depend on a pointer taken before the diagram reacted.
        auto* e = qobject_cast<CLDOperandElement*>(ldtest::findElement(pou, row.kind, QLatin1String(row.var)));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(shown(e, row.column), typed);
    }
    EXPECT_FALSE(vp::test::saveScreenshot(p.win.get(), QStringLiteral("workbench_workwin_ld_follows_table")).isEmpty());
}

TEST(CfcWorkWin, UndoOnATablePageGoesToTheTableAndInTheChartToTheChart)
{
    Project p;
    p.win->doNewWorkWin(QStringLiteral("Chart"), 20, vp::PouLang::CFC);
    auto* cfc = qobject_cast<CCfcWorkWin*>(p.win->FindRegisteredWorkWin(QStringLiteral("Chart")));
    ASSERT_NE(cfc, nullptr);
    EXPECT_EQ(cfc->windowTitle(), QStringLiteral("Chart(FB).cfc"));
    auto* locals = qobject_cast<CLocaldbView*>(cfc->getVarView());
    ASSERT_NE(locals, nullptr);
    QApplication::processEvents();
    vp::test::saveScreenshot(p.win.get(), QStringLiteral("workbench_workwin_cfc_chart"));

    // The input "x" deleted from its page: the window's undo on the page
    // brings it back; with the chart focused the table's history stays.
    CVarBaseView* inputs = locals->table(CLocaldbView::Inputs);
    locals->tabWidget()->setCurrentIndex(CLocaldbView::Inputs);
    const int rows = inputs->model()->rowCount();
    ASSERT_GE(rows, 1);
    struct Case {
        bool chart;
        int rowsAfterUndo;
    };
    // With n rows at the start, the deletion leaves n - 1. In the first case undo with the chart
    // focused keeps n - 1, and a second undo from the page brings back n. In the second case the
    // first undo already gives n.
    for (const Case c : {Case{true, rows - 1}, Case{false, rows}}) {
        inputs->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        ASSERT_FALSE(cfc->hasFocusInEditor());
        // The current cell and the selection are set again for each case, because the deletion and
        // undo of the case before may have changed them.
        inputs->setCurrentIndex(inputs->model()->index(0, 0));
        inputs->selectionModel()->select(inputs->model()->index(0, 0),
                                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QApplication::clipboard()->clear();
        cfc->copy();
        EXPECT_TRUE(hasVars()) << c.chart;
        cfc->del();
        ASSERT_EQ(inputs->model()->rowCount(), rows - 1) << c.chart;
        if (c.chart) {
            cfc->setFocusInEditor();
            QApplication::processEvents();
            ASSERT_TRUE(cfc->hasFocusInEditor());
        }
        cfc->undo();
        EXPECT_EQ(inputs->model()->rowCount(), c.rowsAfterUndo) << c.chart;
        if (c.chart) {
            // Back on the page: the deletion is still the table's to undo.
            inputs->setFocus(Qt::OtherFocusReason);
            QApplication::processEvents();
            cfc->undo();
            // Fatal on purpose: the next case counts from the full number of rows, so it makes
            // sense only if the deleted row is back.
            ASSERT_EQ(inputs->model()->rowCount(), rows);
        }
    }
}

// Each window is opened and closed twice, once through its subwindow and once by name through the
// main window. Both ways must drop the registration and delete the subwindow, the work window and
// the editor.
TEST(PouWorkWin, ClosingByTabOrByTheMainWindowForgetsAndDeletes)
{
    Project p;
    struct Case {
        const char* name;
        int language;
    };
    for (const Case c : {Case{"Main", vp::PouLang::ST}, Case{"Rung", vp::PouLang::LD}, Case{"Chart", vp::PouLang::CFC}}) {
        const QString name = QLatin1String(c.name);
        // The second pass opens the same name again after the first has closed it, so it also
        // shows that a closed window can be reopened.
        for (const bool byTab : {true, false}) {
            p.win->doNewWorkWin(name, 20, c.language);
            // A QPointer turns null when its object is destroyed, so the deletion can be checked
            // without touching freed memory.
            QPointer<QMdiSubWindow> sub = p.win->FindSubWindowByName(name);
            QPointer<CWorkWin> w = p.win->FindRegisteredWorkWin(name);
            ASSERT_TRUE(sub && w) << c.name;
            // The editor is cast at run time to QObject and then to QWidget, since a QPointer
            // needs a type derived from QObject.
            QPointer<QWidget> editor = qobject_cast<QWidget*>(dynamic_cast<QObject*>(w->getEditor()));
            ASSERT_TRUE(editor) << c.name;
            if (byTab)
                sub->close();
            else
                p.win->CloseWorkWinByName(name);
            QApplication::processEvents();
            // processEvents does not carry out deletions requested with deleteLater, so these are
            // sent explicitly. Without this call the pointers checked below could still be set.
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_FALSE(p.win->RegisteredWorkWinNames().contains(name)) << c.name << byTab;
            EXPECT_TRUE(sub.isNull()) << c.name << byTab;
            EXPECT_TRUE(w.isNull()) << c.name << byTab;
            EXPECT_TRUE(editor.isNull()) << c.name << byTab;
        }
    }
}

TEST(GVarWorkWin, TaskAndLibraryGroupsAreProtected)
{
    Project p;
    struct Case {
        const char* name;
        const char* group;
        bool protectedView;
    };
    // A name with a bracket, such as "G1[x]", stands for the group "G1" but opens protected, while
    // plain "G1" does not. The task group is recognised in any letter case, and GroupNameOf
    // returns it in capitals.
    for (const Case c : {Case{"taskdiaggroup", "TASKDIAGGROUP", true}, Case{"G1[x]", "G1", true},
                         Case{"G1", "G1", false}}) {
        CGVarWorkWin w(nullptr, QString::fromUtf8(c.name));
        EXPECT_EQ(CGVarWorkWin::GroupNameOf(QString::fromUtf8(c.name)), QString::fromUtf8(c.group));
        EXPECT_EQ(w.getGVarView()->isProtected(), c.protectedView) << c.name;
        // The task diagnosis group cannot be unprotected.
        w.setProjected(false);
        // After setProjected(false) the view of "G1[x]" loses its protection and "G1" stays
        // unprotected. The task group alone keeps it, so the expected value is simply whether the
        // name is that group's.
        EXPECT_EQ(w.getGVarView()->isProtected(), CGVarWorkWin::IsTaskDiagGroup(QString::fromUtf8(c.name))) << c.name;
    }
    // A library's own group in a library document: shown, not edited.
    CAppGlobalFunc::SetProjectType(vp::ProjectType::Library);
    p.win->doNewWorkWin(QStringLiteral("Base.vlk"), 5);
    CWorkWin* lib = p.win->FindRegisteredWorkWin(QStringLiteral("Base.vlk"));
    ASSERT_NE(lib, nullptr);
    EXPECT_FALSE(lib->isEdited());
    EXPECT_TRUE(lib->isProjected());
    EXPECT_EQ(lib->getGVarView()->contextMenuPolicy(), Qt::NoContextMenu);
    // The project type is a global setting, so it is put back; otherwise later tests would run as
    // if a library document were open.
    CAppGlobalFunc::SetProjectType(vp::ProjectType::Project);
}

TEST(GVarWorkWin, MenuRulesOfTheFocusedGroup)
{
    Project p;
    for (const char* name : {"TaskDiagGroup", "G1"}) {
        p.win->doNewWorkWin(QString::fromUtf8(name), 5);
        CWorkWin* w = p.win->FindRegisteredWorkWin(QString::fromUtf8(name));
        ASSERT_NE(w, nullptr);
        vp::test::saveScreenshot(p.win.get(), QStringLiteral("workbench_workwin_group_%1").arg(QLatin1String(name)));
        // The menu rules under test are those of a focused table, so the focus is set and checked
        // before the refresh.
        w->getGVarView()->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(w->getGVarView()->hasFocus());
        // Everything is switched on beforehand. An action found disabled afterwards was therefore
        // switched off by refreshMenuState, and one outside the Edit menu shows that it was left
        // alone.
        for (QAction* a : p.win->GetActionMap())
            a->setEnabled(true);
        w->refreshMenuState();
        const bool task = QLatin1String(name) == QLatin1String("TaskDiagGroup");
        // The task group: every Edit command off but find; the other group
        // by its table's rule: nothing selected, nothing to delete, nothing
        // to undo (the rule of the table decides the rest). The commands
        // outside the Edit menu (New, Save, Compile, Exit) stay as they were.
        const QMap<int, QAction*> actions = p.win->GetActionMap();
        const QMap<int, QAction*> edit = p.win->GetEditActionMap();
        // Walks through the whole action map and judges each action by its key. For the task
        // group, Find must stay on and the other Edit commands must be off. For "G1" just Delete
        // and Undo are checked, and the remaining Edit commands are not judged here.
        for (auto it = actions.cbegin(); it != actions.cend(); ++it) {
            if (!edit.contains(it.key()))
                EXPECT_TRUE(it.value()->isEnabled()) << it.key();
            else if (task)
                EXPECT_EQ(it.value()->isEnabled(), it.key() == vp::EditAction::Find) << it.key();
            else if (it.key() == vp::EditAction::Delete || it.key() == vp::EditAction::Undo)
                EXPECT_FALSE(it.value()->isEnabled()) << it.key();
        }
    }
}

// The same window class serves both kinds of data type: "Point" must get a structure view and
// "Color" an enumeration view. The steps after that are the same for both, so a rule that held for
// one kind of view only would fail here.
TEST(DtWorkWin, StructuresAndEnumerationsWithTheirMenuRules)
{
    Project p;
    struct Case {
        const char* name;
        const char* firstCell;
        const char* cls;
    };
    for (const Case c : {Case{"Point", "x", "CStructView"}, Case{"Color", "Red", "CEnumView"}}) {
        p.win->doNewWorkWin(QString::fromUtf8(c.name), 2);
        auto* w = qobject_cast<CDtWorkWin*>(p.win->FindRegisteredWorkWin(QString::fromUtf8(c.name)));
        ASSERT_NE(w, nullptr) << c.name;
        CDtWidget* widget = w->getDtWidget();
        ASSERT_NE(widget, nullptr);
        ASSERT_NE(widget->m_pDTView, nullptr) << c.name;
        EXPECT_TRUE(widget->m_pDTView->inherits(c.cls)) << c.name;
        vp::test::saveScreenshot(p.win.get(), QStringLiteral("workbench_workwin_datatype_%1").arg(QLatin1String(c.name)));

        // The find dialogs start with the table's current cell.
        CDTView* view = widget->m_pDTView;
        view->setFocus(Qt::OtherFocusReason);
        view->setCurrentIndex(view->model()->index(0, 0));
        EXPECT_EQ(w->GetSelectString(), QString::fromUtf8(c.firstCell)) << c.name;

        // Locked (online): every Edit command off but find.
        for (const bool locked : {true, false}) {
            w->setProjected(locked);
            // The view is read from the widget again after the lock has changed, so the focus goes
            // to the view the widget holds at that moment.
            view = widget->m_pDTView;
            view->setFocus(Qt::OtherFocusReason);
            // The window's rules ask the widget whether its table has the focus, so this is
            // checked before the menu is refreshed.
            ASSERT_TRUE(widget->getDtViewIsfocus()) << c.name;
            for (QAction* a : p.win->GetActionMap())
                a->setEnabled(true);
            w->refreshMenuState();
            const QMap<int, QAction*> actions = p.win->GetActionMap();
            const QMap<int, QAction*> edit = p.win->GetEditActionMap();
            for (auto it = actions.cbegin(); it != actions.cend(); ++it) {
                if (!edit.contains(it.key()))
                    EXPECT_TRUE(it.value()->isEnabled()) << c.name << it.key();
                else if (locked)
                    EXPECT_EQ(it.value()->isEnabled(), it.key() == vp::EditAction::Find) << c.name << it.key();
                else if (it.key() == vp::EditAction::Undo)
                    EXPECT_FALSE(it.value()->isEnabled()) << c.name;
            }
        }
        // Copy reaches the focused table.
        view->selectionModel()->select(view->model()->index(0, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QApplication::clipboard()->clear();
        w->copy();
        EXPECT_NE(QApplication::clipboard()->mimeData(), nullptr) << c.name;
        // Both flags start as true, so the two false results must have been written by the window.
        // They also state that the focused table has nothing to undo or redo.
        bool undo = true;
        bool redo = true;
        w->getUndoRedoFlag(undo, redo);
        EXPECT_FALSE(undo);
        EXPECT_FALSE(redo);
    }
    // Without the table's focus the window leaves the caller's flags.
    p.win->setFocus();
    // The focus has moved to the main window, so no table of this window holds it. getUndoRedoFlag
    // then returns without writing, and both flags keep the value true they start with.
    CWorkWin* point = p.win->FindRegisteredWorkWin(QStringLiteral("Point"));
    bool undo = true;
    bool redo = true;
    point->getUndoRedoFlag(undo, redo);
    EXPECT_TRUE(undo && redo);
}

// The chart's window: each edit command by the part that holds the focus
// (the chart copies and undoes its own edits, the program's table copies
// its rows), the SFC tool bar by the chart's rules or off, and a window
// whose POU is no chart takes no chart command.
TEST(SfcWorkWin, EditCommandsAndTheMenuFollowTheFocusedPart)
{
    Project p;
    auto* chart = qobject_cast<CSFCPOU*>(p.b.pouNamed(QStringLiteral("Seq")));
    ASSERT_NE(chart, nullptr);
    // Gives the chart its initial content. The first click below goes to the element with the key
    // 1 in the chart's map, so this must run before the window is used.
    chart->InitializePOU();
    p.win->doNewWorkWin(QStringLiteral("Seq"), 20, vp::PouLang::SFC);
    auto* sfc = qobject_cast<CSfcWorkWin*>(p.win->FindRegisteredWorkWin(QStringLiteral("Seq")));
    ASSERT_NE(sfc, nullptr);
    ASSERT_EQ(sfc->editor()->getPou(), chart);
    CSFCView* view = sfc->editor()->getSFCView();
    ASSERT_NE(view, nullptr);
    auto* group = qobject_cast<CGlobalVarView*>(sfc->getVarView());
    ASSERT_NE(group, nullptr);
    QApplication::processEvents();
    // Clicks the centre of an element as a user would. The events are processed at once, so the
    // selection is up to date when the next command runs.
    auto click = [view](CSFCElement* e) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                          view->mapFromScene(e->GetRect().center()));
        QApplication::processEvents();
    };
    // An edit in the chart: a step after the initial step, then selected.
    click(chart->GetElementMap().value(1));
    view->getScene()->OnInsertNextStep();
    CSFCElement* step = nullptr;
    // The new step has no fixed key here, so it is found by its class. The initial step is left
    // out by its class name, which leaves the step that was just inserted.
    for (CSFCElement* e : chart->GetElementMap())
        if (qobject_cast<CSFCStep*>(e) && !e->inherits("CSFCInitStep"))
            step = e;
    ASSERT_NE(step, nullptr);
    click(step);
    // The state with the inserted step. Undo must lead away from these bytes when the chart has
    // the focus, and redo must lead back to them in both cases.
    const QByteArray edited = vp::test::saveBytes(chart);
    vp::test::saveScreenshot(p.win.get(), QStringLiteral("workbench_workwin_sfc_main"));
    group->selectionModel()->select(group->model()->index(0, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    struct Case {
        bool chart;
        bool tableCopies;
    };
    for (const Case c : {Case{false, true}, Case{true, false}}) {
        SCOPED_TRACE(c.chart ? "chart" : "table");
        if (c.chart)
            sfc->setFocusInEditor();
        else
            group->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        ASSERT_EQ(sfc->hasFocusInEditor(), c.chart);
        EXPECT_FALSE(sfc->hasFocusInVarView()) << "the graphical windows never claim the table";
        QApplication::clipboard()->clear();
        sfc->copy();
        EXPECT_EQ(hasVars(), c.tableCopies);
        const QMimeData* data = QApplication::clipboard()->mimeData();
        // The chart copies in its own clipboard format. Together with the check above, this shows
        // that one command fills the clipboard from one part and not from both.
        EXPECT_EQ(data && data->hasFormat(CSFCPOU::GetSFCClipBoard()), c.chart);
        sfc->undo();
        EXPECT_EQ(vp::test::saveBytes(chart) != edited, c.chart);
        sfc->redo();
        EXPECT_EQ(vp::test::saveBytes(chart), edited);

        // The menu refresh: the SFC tool bar follows the chart, or goes off.
        if (c.chart) {
            // The undo and redo above may have changed the selection, so the step is selected
            // again before the tool bar is refreshed by the chart's rules.
            click(step);
            sfc->setFocusInEditor();
            QApplication::processEvents();
        }
        const QMap<int, QAction*> tools = p.win->GetToolBarActionMap(vp::PouLang::SFC);
        ASSERT_EQ(tools.size(), 8);
        for (QAction* a : tools)
            a->setEnabled(true);
        sfc->refreshMenuState();
        // All tools were switched on before the refresh. With the table focused they must all go
        // off, this one included; with the chart focused and a step selected, this one must stay
        // on.
        EXPECT_EQ(tools.value(100200)->isEnabled(), c.chart);
        if (!c.chart) {
            for (QAction* a : tools)
                EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
        }
    }
    EXPECT_EQ(sfc->GetSelectString(), chart->GetSelectStringWhenFindReplace());

    // A window on a POU that is no chart: no view, and copy takes nothing.
    CLDPOU foreign;
    // An LD POU handed to the chart window. It is declared before the window, so it outlives it.
    foreign.SetPOUName(QStringLiteral("Foreign"));
    CSfcWorkWin other(&foreign, nullptr, QStringLiteral("Foreign"));
    EXPECT_EQ(other.editor()->getPou(), nullptr);
    EXPECT_EQ(other.editor()->getSFCView(), nullptr);
    // A known text is placed on the clipboard. If it is still there after copy and undo, the
    // window neither wrote to the clipboard nor cleared it.
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    other.copy();
    other.undo();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("kept"));
}

// A find hit in a protected chart: with the password refused nothing opens,
// neither the window nor an in-place editor of its own on the hit's text;
// with the password the editor stands in the chart's view.
TEST(SfcWorkWin, AFindHitInAProtectedChartOpensItsEditorOnlyInTheOpenedWindow)
{
    Project p;
    auto* chart = qobject_cast<CSFCPOU*>(p.b.pouNamed(QStringLiteral("Seq")));
    ASSERT_NE(chart, nullptr);
    // The chart needs its initial content, since the find hit points to the element with number 1
    // and its text "Init". The password is set afterwards, and the check below confirms that the
    // chart now asks for it.
    chart->InitializePOU();
    p.b.protect(QStringLiteral("Seq"), QStringLiteral("pw"));
    ASSERT_TRUE(chart->hasRreadWritePasswd());
    CFindInfoWin* results = p.win->GetFindInfoWin();
    ASSERT_NE(results, nullptr);
    // Plays a user's double click on a find result. An ASSERT inside a lambda leaves just the
    // lambda, so after a failure here the test goes on with the checks that follow the call.
    const auto jump = [&] {
        // The lambda runs twice. Clearing the results first makes sure that there is one row and
        // that row 0 is the hit just added.
        CAppGlobalFunc::OutputClearAll(2);
        CFind hit;
        hit.SetDescription(QStringLiteral("Seq: Init"));
        hit.SetFindPosition(vp::ModuleType::SFCElement, QStringLiteral("Seq"), QString(), 1, 0, 0, 0);
        hit.SetFindContent(QStringLiteral("Init"));
        // The last number is the length of the found text: "Init" has four characters.
        hit.SetTextFindInfo(0, 0, 4);
        CAppGlobalFunc::OutputInformation(&hit);
        ASSERT_EQ(results->RowCount(), 1);
        results->doDoubleClickedRow(results->Model()->index(0, 0));
        QApplication::processEvents();
    };
    // Counts the visible in-place editors that stand as windows of their own. An editor placed
    // inside the chart's view is not a top-level widget and is not counted, so 0 is right both
    // when nothing opened and when the editor is where it belongs.
    const auto standingEditors = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("CSFCModifyTextEdit") && w->isVisible())
                ++n;
        return n;
    };

    p.ui.expectDialog(QStringLiteral("CDlgPassword"), [](QDialog*) { return int(QDialog::Rejected); });
    jump();
    EXPECT_EQ(p.ui.pending(), 0);
    EXPECT_TRUE(p.win->RegisteredWorkWinNames().isEmpty());
    EXPECT_EQ(standingEditors(), 0);
    // The refusal must also leave the chart itself outside its edit state, not just keep the
    // window closed.
    EXPECT_FALSE(chart->GetEditState());

    // The second answer goes through the dialog itself: the password is entered and OK is clicked,
    // so the dialog's own check decides the result. If the dialog is of another class the handler
    // rejects it, and the test fails at the missing window.
    p.ui.expectDialog(QStringLiteral("CDlgPassword"), [](QDialog* d) {
        auto* dialog = qobject_cast<CDlgPassword*>(d);
        if (!dialog)
            return int(QDialog::Rejected);
        dialog->passwordEdit()->setText(QStringLiteral("pw"));
        dialog->okButton()->click();
        return int(dialog->result());
    });
    jump();
    auto* sfc = qobject_cast<CSfcWorkWin*>(p.win->FindRegisteredWorkWin(QStringLiteral("Seq")));
    ASSERT_NE(sfc, nullptr);
    // The chart is now in its edit state, while no editor stands as a separate window. Together
    // these say that the in-place editor opened inside the view.
    EXPECT_TRUE(chart->GetEditState());
    EXPECT_EQ(standingEditors(), 0);
    vp::test::saveScreenshot(p.win.get(), QStringLiteral("workbench_workwin_sfc_find_hit"));
}
