// The SFC editor window offscreen: panes, menu-state refresh, the mouse and
// the in-place editor, the pick list, the view's keys, wheel and drops, and
// the order in which view and POU may go. Real input events go to the
// viewport; queued work is processed before the checks.

#include "SFCTestSupport.h"

#include <sfc/CListBoxEdit.h>
#include <sfc/CSFCEditorWin.h>
#include <sfc/CSFCModifyTextEdit.h>
#include <sfc/CSFCScene.h>
#include <sfc/CSFCView.h>
#include <sfc/SFCCommands.h>
#include <sfc/SFCMultiSelected.h>

#include <ladder/CLDPOU.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CEditorMainWinBase.h>
#include <projdata/CPOUTreeNode.h>
#include <projdata/CStation.h>
#include <sharedinfo/CHelpManager.h>
#include <sharedinfo/CInputAssistant.h>
#include <testsupport/Screenshot.h>
#include <testsupport/ScriptedUiHost.h>
#include <varmodel/CGlobalVarView.h>
#include <varmodel/CLocaldbView.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QMenu>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>
#include <QToolTip>

#include <functional>
#include <iterator>
#include <memory>

using namespace sfctest;

namespace {

// The workbench's main window as the editor reads it: the edit menu ids
// and the SFC tool bar.
class MainWinDouble : public CEditorMainWinBase {
public:
    // Every action is a child of the window, so it is freed with it and both maps hold plain
    // pointers. The maps are filled once and never change afterwards, which lets tests keep using
    // value(id) on them for as long as the double exists.
    MainWinDouble()
    {
        // The edit menu ids the tests ask about. Undo is 20100, redo 20200, copy 20400 and paste
        // 20500, as the expectations further down show. Looking up an id that is not in this list
        // gives a null action, so a new check needs its id added here first.
        for (int id : {20100, 20200, 20300, 20400, 20500, 20600, 20700, 20800, 20900})
            menu.insert(id, new QAction(QString::number(id), this));
        // The upper bound is included: 100100, 100200 and so on to 100800, which makes eight tool
        // bar actions.
        for (int id = 100100; id <= 100800; id += 100)
            tools.insert(id, new QAction(QString::number(id), this));
    }
    // Both getters return the same map, so an action that the editor enables through either one is
    // seen by menuEnabled().
    QMap<int, QAction*> GetActionMap() const override { return menu; }
    QMap<int, QAction*> GetEditActionMap() const override { return menu; }
    QMap<int, QAction*> GetToolBarActionMap(int language) const override
    {
        // Only language 3 gets the tool bar, the number that CSFCEditorWin::language() reports for
        // a chart. Any other number gets an empty map, so an editor asking with a wrong language
        // would leave the tools untouched and the tool bar checks would fail.
        return language == 3 ? tools : QMap<int, QAction*>();
    }
    QObject* GetProMgrDock() const override { return nullptr; }
    QMdiArea* GetWorkArea() const override { return nullptr; }
    bool IsEditAllowed() const override { return true; }

    QMap<int, QAction*> menu;
    QMap<int, QAction*> tools;
};

// A menu's picture at the size its items ask for (the offscreen screen
// would cut a long menu).
void saveMenu(QMenu* menu, const QString& name)
{
    // Style and font must be applied before the items are measured, otherwise the geometry below
    // would be that of an unpolished menu.
    menu->ensurePolished();
    int bottom = 0;
    // Finds the lower edge of the lowest item. An empty menu leaves bottom at 0, and the size hint
    // then decides the height alone.
    for (QAction* a : menu->actions())
        bottom = qMax(bottom, menu->actionGeometry(a).bottom());
    // The taller of the two measures wins. With a size hint of 200 and a last item ending at 300
    // the menu becomes 306 high, the 6 being a margin below the last item. The width is left to
    // the size hint.
    menu->resize(menu->sizeHint().width(), qMax(menu->sizeHint().height(), bottom + 6));
    vp::test::saveScreenshot(menu, name);
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    // Only ever goes up, so a test installs a fresh counter, or notes the old value, for what it
    // wants to measure.
    int count = 0;

protected:
    // Watches without interfering: the base implementation returns false, so the event still
    // reaches the widget and the paint takes place as usual.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return QObject::eventFilter(watched, event);
    }
};

// Each test drives one window over one chart. The statics of CAppGlobalFunc and CSFCView are
// shared by the whole process, so SetUp and TearDown bracket them, and a test that switches the
// idle flag or the read-only state puts it back itself before it goes on. The helpers aim by scene
// coordinates taken from the elements, never by fixed pixels, so they keep working when the layout
// changes.
class EditorWindowTest : public SfcTest {
protected:
    // The base fixture comes first because it provides the project and the chart. The process-wide
    // values are saved before they are overwritten, so TearDown can hand them back to whichever
    // test runs next.
    void SetUp() override
    {
        SfcTest::SetUp();
        // With showing switched off, a context menu event still picks and prepares its menu, which
        // tests read through LastContextMenu(), but no pop-up waits for a user.
        CSFCView::SetContextMenuShown(false);
        m_savedIdle = CAppGlobalFunc::GetOnLineIdleFlag();
        m_savedMax = CAppGlobalFunc::GetMaxRedoUndoNum();
        // A limit of 100 commands is far above what any test here makes, so no command drops off
        // the undo list while its size is being compared.
        CAppGlobalFunc::SetMaxRedoUndoNum(100);
        // 1 is the idle state, in which the chart may be edited. Tests set 0 to stand for being
        // online.
        CAppGlobalFunc::SetOnLineIdleFlag(1);
        // The scripted host answers dialogs in place of a user and records them. It must exist
        // before the first window is opened, since a verb may ask for a dialog at any time.
        ui = std::make_unique<vp::test::ScriptedUiHost>();
        main = std::make_unique<MainWinDouble>();
        CAppGlobalFunc::SetMainFrmHwnd(main.get());
    }
    // Undoes SetUp in reverse. The window goes while the main window double and the scripted host
    // still exist, because its closing may reach both. The global pointer is cleared before the
    // double is deleted, so it never points at a dead object.
    void TearDown() override
    {
        win.reset();
        CAppGlobalFunc::SetMainFrmHwnd(nullptr);
        main.reset();
        ui.reset();
        CAppGlobalFunc::SetOnLineIdleFlag(m_savedIdle);
        CAppGlobalFunc::SetMaxRedoUndoNum(m_savedMax);
        CSFCView::SetContextMenuShown(true);
        SfcTest::TearDown();
    }
    // Opens the fixture's chart, or the given one, and brings the window to the state a user would
    // have: shown, active and with the focus in the chart. The returned pointer belongs to the
    // fixture and ends with the next open() or with TearDown.
    CSFCEditorWin* open(CPOU* p = nullptr)
    {
        // The new window is built completely before the assignment destroys the previous one, so
        // for a moment two windows exist, on the same chart if open() is called twice for it.
        win = std::make_unique<CSFCEditorWin>(p ? p : pou);
        // A fixed size keeps the screenshots comparable and leaves empty space around points such
        // as (900, 900), which the tests use as a place without elements.
        win->resize(900, 700);
        win->show();
        QApplication::setActiveWindow(win.get());
        win->setInactiveView(true);
        // The window has no view when the POU is of another language, so the focus is only moved
        // where there is one.
        if (view())
            view()->setFocus();
        // Show, layout and focus changes arrive as events. Without running them here, the first
        // mapFromScene() could use a geometry that changes right afterwards.
        QApplication::processEvents();
        return win.get();
    }
    CSFCView* view() const { return win->getSFCView(); }
    QWidget* viewport() const { return view()->viewport(); }
    // Maps with the present scroll position, so the result holds for one event only. A point kept
    // across a scroll would land elsewhere.
    QPoint at(QPointF scene) const { return view()->mapFromScene(scene); }
    // A fresh chart numbers its elements 1, 2 and 3: initial step, transition, jump. The lookup
    // runs on every call, so it follows the chart through undo and gives null when the id is
    // missing or belongs to another type. The default ids hold for the fixture's chart, not for
    // charts put together with the Chart helper.
    CSFCStep* initStep() const { return qobject_cast<CSFCStep*>(pou->GetElementMap().value(1)); }
    CSFCTransition* trans() const { return qobject_cast<CSFCTransition*>(pou->GetElementMap().value(2)); }
    CSFCJump* jump() const { return qobject_cast<CSFCJump*>(pou->GetElementMap().value(3)); }
    // Sends a press and a release to the viewport, since that is the widget which gets mouse input
    // in a scroll area. Queued work runs before the return, so the caller can check the selection
    // at once.
    void click(QPointF scene, Qt::KeyboardModifiers mods = Qt::NoModifier, Qt::MouseButton b = Qt::LeftButton)
    {
        QTest::mouseClick(viewport(), b, mods, at(scene));
        QApplication::processEvents();
    }
    // A single click comes first, as with a real mouse, so the place is already selected when the
    // double click arrives. Events are only processed after both, which keeps them one gesture.
    void doubleClick(QPointF scene)
    {
        QTest::mouseClick(viewport(), Qt::LeftButton, Qt::NoModifier, at(scene));
        QTest::mouseDClick(viewport(), Qt::LeftButton, Qt::NoModifier, at(scene));
        QApplication::processEvents();
    }
    // Ctrl+K on a step: the new action row, or null when none came.
    CSFCActionBlock* associateAction(CSFCStep* step)
    {
        // The click selects the step, and Ctrl+K acts on the selection. The row count is taken
        // after the click, so only what the key does is measured.
        click(step->GetRect().center());
        const int before = step->GetActionBlockList()->size();
        QTest::keyClick(view(), Qt::Key_K, Qt::ControlModifier);
        QApplication::processEvents();
        // The list is read again after the key and the result depends on exactly one new row: with
        // 0 rows before, a size of 1 gives that row, while 0 or 2 gives null.
        QList<CSFCActionBlock*>* rows = step->GetActionBlockList();
        return rows->size() == before + 1 ? rows->last() : nullptr;
    }
    // The step after the initial step (Ctrl+E on the initial step).
    CSFCStep* addStep()
    {
        // Selecting the initial step first makes the result independent of what was selected
        // before. Each call inserts directly after the initial step and puts one command on the
        // undo list.
        click(initStep()->GetRect().center());
        QTest::keyClick(view(), Qt::Key_E, Qt::ControlModifier);
        QApplication::processEvents();
        // Returns the first other step in the order of the element map, which is by ascending id.
        // After a second call that is the step added earlier, not the newest one, so tests use the
        // return value only after their first call.
        for (CSFCElement* e : pou->GetElementMap())
            if (auto* s = qobject_cast<CSFCStep*>(e))
                if (s != initStep())
                    return s;
        return nullptr;
    }
    // The id must be one that MainWinDouble knows, because the action is used without a null
    // check. The state read is that of the last refresh, so refreshMenuState() has to run before
    // it.
    bool menuEnabled(int id) const { return main->menu.value(id)->isEnabled(); }

    std::unique_ptr<vp::test::ScriptedUiHost> ui;
    std::unique_ptr<MainWinDouble> main;
    // Declared after the host and the main window, so it is destroyed before them even if a test
    // ends without the explicit reset in TearDown.
    std::unique_ptr<CSFCEditorWin> win;
    quint8 m_savedIdle = 1;
    int m_savedMax = 0;
};

}  // namespace

// Opens a program, a function block, a POU of another language and no POU at all, and compares
// what the window builds for each. The first two get a variable pane above the view; the other two
// must come up empty and leave the shared menus alone.
TEST_F(EditorWindowTest, ProgramAndBlockHaveTheirPaneAboveTheChart)
{
    open();
    ASSERT_NE(view(), nullptr);
    EXPECT_EQ(win->language(), 3);
    // Index 0 is the variable pane and index 1 the chart, so the order of the two checks what is
    // on top in a vertical splitter.
    ASSERT_EQ(win->splitter()->count(), 2);
    EXPECT_EQ(win->splitter()->orientation(), Qt::Vertical);
    EXPECT_EQ(win->splitter()->widget(1), view());
    EXPECT_NE(qobject_cast<CGlobalVarView*>(win->getVarWin()), nullptr);
    EXPECT_EQ(win->getSFCView()->getScene()->items().size(), 1) << "the root flow is the scene's one item";
    vp::test::saveScreenshot(win.get(), QStringLiteral("sfc_editor_program"));

    CSFCPOU* block = sfcPou(*project, QStringLiteral("Seq"));
    // The block needs its starting chart before a window is opened on it, as the project only
    // supplies the POU.
    block->InitializePOU();
    open(block);
    ASSERT_EQ(win->splitter()->count(), 2);
    EXPECT_NE(win->getVarWin(), nullptr);
    // The function block has a pane too, but not the one of a program. Together with the not-null
    // check this separates another kind of pane from no pane.
    EXPECT_EQ(qobject_cast<CGlobalVarView*>(win->getVarWin()), nullptr);
    vp::test::saveScreenshot(win.get(), QStringLiteral("sfc_editor_function_block"));

    // A POU of another language: no POU, no view, nothing refreshed.
    CLDPOU other;
    // The ladder POU is a local declared before the window that is given it, so the window is
    // destroyed first.
    other.SetPOUName(QStringLiteral("Rung"));
    CSFCEditorWin plain(&other);
    EXPECT_EQ(plain.getPou(), nullptr);
    EXPECT_EQ(plain.getSFCView(), nullptr);
    // Everything is enabled beforehand. A refresh that wrongly ran for this window would have to
    // switch something off, and that is the only way it could be noticed here.
    for (QAction* a : main->tools)
        a->setEnabled(true);
    main->menu.value(20100)->setEnabled(true);
    plain.refreshMenuState();
    for (QAction* a : main->tools)
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
    EXPECT_TRUE(menuEnabled(20100));
    CSFCEditorWin none(nullptr);
    EXPECT_EQ(none.getPou(), nullptr);
    // No expectation follows because the check is that the call returns with neither a POU nor a
    // view behind it.
    none.refreshMenuState();
}

// Moves the focus from the chart to the variable pane and refreshes after each move. The refresh
// has to be called explicitly, since the actions keep their last state until then.
TEST_F(EditorWindowTest, MenuStateFollowsTheFocus)
{
    open();
    click(initStep()->GetRect().center());
    ASSERT_TRUE(pou->GetSelectedFlag());
    view()->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(view()->IsFocusInView());
    win->refreshMenuState();
    EXPECT_TRUE(main->tools.value(100200)->isEnabled()) << "step after on the initial step";
    EXPECT_FALSE(main->tools.value(100100)->isEnabled()) << "no step before the initial step";
    EXPECT_FALSE(menuEnabled(20100)) << "nothing to undo yet";
    EXPECT_FALSE(menuEnabled(20400)) << "the initial step is not copied";

    // Adding a step leaves one command to undo, which is what turns 20100 on at the next refresh.
    // It was off just before with the same focus, so the difference comes from the command alone.
    addStep();
    view()->setFocus();
    QApplication::processEvents();
    win->refreshMenuState();
    EXPECT_TRUE(menuEnabled(20100)) << "undo goes with the view's focus";

    // The pane has the focus: the SFC tool bar goes off.
    auto* pane = qobject_cast<CGlobalVarView*>(win->getVarWin());
    ASSERT_NE(pane, nullptr);
    // The pane lies in the same window but outside the view, so the refresh must look at where the
    // focus is and not merely at which window is active.
    pane->setFocus();
    QApplication::processEvents();
    win->refreshMenuState();
    for (QAction* a : main->tools)
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
}

TEST_F(EditorWindowTest, AStepNameTypedAndEnterIsOneTrimmedCommand)
{
    // The step gets an action child first, so that the rename has something to carry along.
    // Without the child neither the shown name nor the title signal could be observed.
    CSFCStep* step = initStep();
    // The step's own action, shown under the step's name.
    step->SetStepAction(true);
    ASSERT_TRUE(pou->AddPOU(vp::PouType::Action, step->GetStepActionPOUName(pou), vp::PouLang::ST));
    CPOU* action = nullptr;
    ASSERT_TRUE(pou->GetActionPOU(step->GetStepActionPOUName(pou), action));
    // Computes the child's shown name from the step's present name. The assertion after it fixes
    // the starting point, Main.InitStep, so the later Main.s1 can only come from the rename.
    pou->UpdateChildPOUShowName();
    ASSERT_EQ(action->GetPOUShowName(), QStringLiteral("Main.InitStep"));
    open();
    // The spy is attached before the edit begins, so its count covers everything from the opening
    // of the editor to the commit.
    QSignalSpy titled(pou, &CSFCPOU::sendUpdateWorkWinTitle);
    const QPointF name = step->GetNameRect().center();
    doubleClick(name);
    CSFCModifyTextEdit* edit = pou->GetEditCtrl();
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(pou->GetEditState());
    EXPECT_EQ(pou->GetEditType(), int(CSFCPOU::StepName));
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("InitStep"));
    vp::test::saveScreenshot(win.get(), QStringLiteral("sfc_editor_step_name_edit"));
    // Taken while the editor is open: opening it must not itself count as the one command expected
    // below.
    const int before = pou->GetUndoCmdList()->size();
    edit->selectAll();
    // Typed over the full selection, so the old name disappears. The blanks on both sides are
    // there to be removed: four characters are typed and the two of s1 are stored.
    QTest::keyClicks(edit, QStringLiteral(" s1 "));
    EXPECT_TRUE(pou->GetTextChange());
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(pou->GetEditState());
    EXPECT_EQ(step->GetStepName(), QStringLiteral("s1")) << "stored trimmed";
    ASSERT_EQ(pou->GetUndoCmdList()->size(), before + 1) << "one text command";
    EXPECT_NE(qobject_cast<CSFCModifyTextCmd*>(pou->GetUndoCmdList()->last()), nullptr);
    EXPECT_TRUE(view()->hasFocus()) << "Enter gives the focus back to the view";
    // The step's child takes the new name and its window the new title.
    EXPECT_EQ(action->GetPOUShowName(), QStringLiteral("Main.s1"));
    // Exactly one signal, carrying the child's POU name first and the new window title second. The
    // title is built from the shown name, the POU type and the language.
    ASSERT_EQ(titled.count(), 1);
    EXPECT_EQ(titled.first().at(0).toString(), action->GetPOUName());
    EXPECT_EQ(titled.first().at(1).toString(), QStringLiteral("Main.s1(ACTION)ST"));
    // The same text again makes no command.
    doubleClick(name);
    // The editor opens with s1 and Return is pressed straight away. The undo list must stay at
    // before + 1, so a commit compares the text with the stored one before it makes a command.
    ASSERT_TRUE(pou->GetEditState());
    QTest::keyClick(pou->GetEditCtrl(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(pou->GetUndoCmdList()->size(), before + 1);
}

TEST_F(EditorWindowTest, HostileTextsAreStoredAndDrawnUnharmed)
{
    // These texts contain names nobody declared, and committing them can bring up the declaration
    // dialog. Rejecting it each time lets the commit finish without adding variables.
    ui->alwaysDialog(QStringLiteral("CDlgAutoVarDeclare"), [](QDialog*) { return int(QDialog::Rejected); });
    open();
    // The texts are picked for what could go wrong with them: great length, placeholders that
    // QString::arg would replace, both quote characters, characters outside Latin-1, and one
    // outside the 16-bit range that QString keeps as two code units.
    const QStringList texts = {QString(10000, QLatin1Char('x')), QStringLiteral("%1%2"), QStringLiteral("a\"b'c"),
                               QStringLiteral("步骤一"), QStringLiteral("s\U0001F600")};
    for (const QString& text : texts) {
        doubleClick(trans()->GetTextRect().center());
        CSFCModifyTextEdit* edit = pou->GetEditCtrl();
        ASSERT_NE(edit, nullptr);
        ASSERT_TRUE(pou->GetEditState());
        // The text is put in as a whole rather than typed, so the test raises the changed flag
        // itself on the next line before the edit is ended.
        edit->setPlainText(text);
        pou->SetTextChange(true);
        click(QPointF(900, 900));  // empty space ends the edit
        EXPECT_FALSE(pou->GetEditState());
        EXPECT_EQ(trans()->GetTransText(), text) << "stored as typed";
        // Rendering into an image runs the paint code with the present text even though nothing is
        // on a screen. The picture's content is not compared; what counts is that painting comes
        // back.
        QImage image(view()->viewport()->size(), QImage::Format_ARGB32);
        view()->viewport()->render(&image);
        EXPECT_FALSE(image.isNull());
        // Saved and reloaded unharmed.
        const QByteArray bytes = saveBytes(pou);
        // A fresh chart is filled from the saved bytes on each round, so nothing of the previous
        // text can remain in it. The transition is found under id 2 again, which shows that ids
        // survive the file.
        auto copy = std::make_unique<CSFCPOU>();
        ASSERT_TRUE(loadBytes(copy.get(), bytes));
        EXPECT_EQ(qobject_cast<CSFCTransition*>(copy->GetElementMap().value(2))->GetTransText(), text);
        // Run for its own sake: the error check parses the stored text and has to return for each
        // of these texts. Its result is not looked at.
        pou->CheckPOUErrors();
    }
}

// Follows one pick list from the click that opens it to the command it leaves. The keys go to the
// list itself, except Delete, which is sent to the view to show that the chart ignores it
// meanwhile.
TEST_F(EditorWindowTest, QualifierListOpensCyclesAndAppliesOneStep)
{
    open();
    CSFCStep* step = initStep();
    CSFCActionBlock* row = associateAction(step);
    ASSERT_NE(row, nullptr);
    click(row->GetQualifierRect().center());
    CListBoxEdit* list = pou->GetListBox();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(pou->GetListBoxState());
    ASSERT_TRUE(list->IsQualifierList());
    QStringList rows;
    // Reads the rows in their shown order. They are sorted by text, which is what puts S, SD and
    // SL next to each other for the letter search below.
    for (int i = 0; i < list->count(); ++i)
        rows << list->item(i)->text();
    EXPECT_EQ(rows.join(QLatin1Char(',')), QStringLiteral("D,DS,L,N,P,P0,P1,R,S,SD,SL"));
    EXPECT_EQ(list->currentItem()->text(), QStringLiteral("N")) << "the row's qualifier is current";
    vp::test::saveScreenshot(win.get(), QStringLiteral("sfc_editor_qualifier_list"));
    // Delete does not act while the list is open.
    const int blocks = step->GetActionBlockList()->size();
    QTest::keyClick(view(), Qt::Key_Delete);
    EXPECT_EQ(step->GetActionBlockList()->size(), blocks);
    // S, SD, SL, S.
    for (const char* expected : {"S", "SD", "SL", "S"}) {
        QTest::keyClick(list, Qt::Key_S);
        EXPECT_EQ(list->currentItem()->text(), QString::fromLatin1(expected));
    }
    QTest::keyClick(list, Qt::Key_X);
    EXPECT_EQ(list->currentItem()->text(), QStringLiteral("S")) << "a letter that starts no row";
    // L: qualifier, time and text in one undo step.
    const int undo = pou->GetUndoCmdList()->size();
    // Looks the row up by its text, so the test does not depend on L being the third row. The
    // choice is made with setCurrentRow and takes effect only with Return.
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == QLatin1String("L"))
            list->setCurrentRow(i);
    QTest::keyClick(list, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(row->GetQualifier(), QStringLiteral("L"));
    // The time was not entered by anybody: choosing a qualifier that needs one supplies T#1s. The
    // shown text joins the two with a blank, so L and T#1s become L T#1s.
    EXPECT_EQ(row->GetTime(), QStringLiteral("T#1s"));
    EXPECT_EQ(row->GetQualifierText(), QStringLiteral("L T#1s"));
    // Qualifier and time change together, so one undo must take both back. Two commands here would
    // leave a state in between that no user action made.
    EXPECT_EQ(pou->GetUndoCmdList()->size(), undo + 1);
    EXPECT_FALSE(pou->GetListBoxState());
    // The time cell of an L row edits in place.
    click(row->GetBlockRect().center());
    // The row is selected as a block by the click before, and the double click then lands on its
    // time cell. The same gesture on a row whose qualifier has no time opens nothing, as another
    // test shows.
    doubleClick(row->GetTimeRect().center());
    ASSERT_TRUE(pou->GetEditState());
    EXPECT_EQ(pou->GetEditType(), int(CSFCPOU::ActionTime));
    EXPECT_EQ(pou->GetEditCtrl()->toPlainText(), QStringLiteral("T#1s"));
    vp::test::saveScreenshot(win.get(), QStringLiteral("sfc_editor_action_time_edit"));
}

// The workbench ends every edit state of the chart before it goes online or
// opens find and replace: an in-place edit is committed, a pick list applies
// its current row, and a list without one closes all the same (its rows
// would otherwise stay open for a choice while nothing may change).
TEST_F(EditorWindowTest, StoppingTheEditEndsEveryEditState)
{
    open();
    CSFCStep* step = initStep();
    CSFCActionBlock* row = associateAction(step);
    ASSERT_NE(row, nullptr);
    // The last part of the test needs a row without an action name, so this is checked while
    // nothing has touched the row yet.
    ASSERT_TRUE(row->GetActionName().isEmpty());

    // The in-place edit becomes its text command.
    doubleClick(step->GetNameRect().center());
    ASSERT_TRUE(pou->GetEditState());
    pou->GetEditCtrl()->setPlainText(QStringLiteral("Begin"));
    // The size is noted anew before each StopEdit(), so every part counts only its own command and
    // does not depend on the parts before it.
    int undo = pou->GetUndoCmdList()->size();
    win->StopEdit();
    EXPECT_FALSE(pou->GetEditState());
    EXPECT_EQ(step->GetStepName(), QStringLiteral("Begin"));
    EXPECT_EQ(pou->GetUndoCmdList()->size(), undo + 1);

    // The qualifier list applies its current row and closes.
    click(row->GetQualifierRect().center());
    CListBoxEdit* list = pou->GetListBox();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(pou->GetListBoxState());
    // An exact match is needed because SD and SL also begin with S. The size check proves that one
    // row is meant.
    const QList<QListWidgetItem*> s = list->findItems(QStringLiteral("S"), Qt::MatchExactly);
    ASSERT_EQ(s.size(), 1);
    // Moves the current row from N to S without closing the list. StopEdit() must then treat that
    // row as chosen, just as Return would.
    list->setCurrentItem(s.first());
    undo = pou->GetUndoCmdList()->size();
    win->StopEdit();
    EXPECT_EQ(row->GetQualifier(), QStringLiteral("S"));
    EXPECT_EQ(pou->GetUndoCmdList()->size(), undo + 1);
    EXPECT_FALSE(pou->GetListBoxState());
    // The widget is checked beside the flag: a list that only dropped its state but stayed on
    // screen could still take a click.
    EXPECT_FALSE(list->isVisible());

    // The action-name list of a row without a name has no current row: it
    // closes and changes nothing.
    click(row->GetActionNameRect().center());
    list = pou->GetListBox();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(pou->GetListBoxState());
    ASSERT_FALSE(list->IsQualifierList());
    // A negative current row means there is nothing to apply. This is the case where StopEdit()
    // has to close the list without going through a choice.
    ASSERT_LT(list->currentRow(), 0);
    undo = pou->GetUndoCmdList()->size();
    win->StopEdit();
    EXPECT_FALSE(pou->GetListBoxState());
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(pou->GetUndoCmdList()->size(), undo);
    EXPECT_TRUE(row->GetActionName().isEmpty());
}

// Covers the stored member position twice: how typing a period sets it, and how an insertion then
// uses it instead of the caret.
TEST_F(EditorWindowTest, APeriodAsksTheAssistantAtItsPosition)
{
    open();
    doubleClick(trans()->GetTextRect().center());
    CSFCModifyTextEdit* edit = pou->GetEditCtrl();
    ASSERT_NE(edit, nullptr);
    edit->clear();
    // After a and the period the text is two characters long and the stored position is 2, the
    // place directly behind the period.
    QTest::keyClick(edit, Qt::Key_A);
    QTest::keyClick(edit, Qt::Key_Period, Qt::NoModifier);
    EXPECT_EQ(pou->GetMemberListPos(), 2);
    EXPECT_TRUE(pou->GetTextChange());
    // The member goes in at the stored position, not at the cursor.
    edit->setPlainText(QStringLiteral("fb1.xy"));
    // fb1. takes up positions 0 to 3, so 4 is the gap before xy. Inserting Q there turns fb1.xy
    // into fb1.Qxy, while setPlainText had left the caret at the start of the text.
    pou->SetMemberListPos(4);
    win->getSFCView()->getScene()->OnSelItemOnInputAssist(QStringLiteral("Q"));
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("fb1.Qxy"));
    // A character passed on by the assistant is added behind the text here: z follows y and does
    // not land beside the inserted Q.
    win->getSFCView()->getScene()->OnCharOfInputAssist(QStringLiteral("z"));
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("fb1.Qxyz"));
}

// Calls the edit verbs directly on the POU and checks two things after each: the editor's text and
// the changed flag. The flag is reset in between, so each verb has to raise it on its own or leave
// it alone.
TEST_F(EditorWindowTest, TextVerbsWorkOnTheEditorAndDeleteAlwaysEnds)
{
    open();
    doubleClick(initStep()->GetNameRect().center());
    CSFCModifyTextEdit* edit = pou->GetEditCtrl();
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    QApplication::processEvents();
    edit->setPlainText(QStringLiteral("abcd"));
    pou->SetTextChange(false);
    // The caret at the end: nothing goes, the flag stays.
    edit->moveCursor(QTextCursor::End);
    pou->OnlyEditDel();
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("abcd"));
    EXPECT_FALSE(pou->GetTextChange());
    // An empty selection at 1 is just a caret between a and b. Delete then takes the character
    // behind it, so abcd becomes acd.
    edit->SelectText(1, 1);
    pou->OnlyEditDel();
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("acd"));
    EXPECT_TRUE(pou->GetTextChange());
    // With a real selection delete removes exactly that: the first two characters of acd go and d
    // remains.
    edit->SelectText(0, 2);
    pou->OnlyEditDel();
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("d"));
    // A read-only editor (opened while not idle) keeps its text and the
    // verb returns.
    edit->setPlainText(QStringLiteral("xyz"));
    edit->setReadOnly(true);
    // The caret stands at the start with three characters behind it, so only the read-only state
    // can keep delete from taking one. A loop waiting for the text to shrink would never end here.
    edit->SelectText(0, 0);
    pou->OnlyEditDel();
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("xyz"));
    edit->setReadOnly(false);
    // Copy and undo never mark the text changed.
    pou->SetTextChange(false);
    edit->SelectText(0, 1);
    // The selected first character goes to the clipboard, and the cut and paste below work with
    // it.
    pou->OnlyEditCopy();
    pou->OnlyEditUndo();
    EXPECT_FALSE(pou->GetTextChange());
    // Cut removes text, so unlike copy it must raise the flag that the two calls before left down.
    pou->OnlyEditCut();
    EXPECT_TRUE(pou->GetTextChange());
    // Paste marks it even when the clipboard adds nothing new.
    pou->SetTextChange(false);
    pou->OnlyEditPaste();
    EXPECT_TRUE(pou->GetTextChange());
    pou->OnlyEditAllSelected();
    EXPECT_EQ(edit->textCursor().selectedText(), edit->toPlainText());
    // Without the keyboard focus on the editor no verb touches it.
    const QString text = edit->toPlainText();
    // Takes the focus away while the editor object lives on. The verbs are then called on an
    // editor that exists but does not have the keyboard.
    view()->setFocus();
    QApplication::processEvents();
    ASSERT_FALSE(edit->hasFocus());
    pou->SetTextChange(false);
    edit->SelectText(0, 1);
    pou->OnlyEditCut();
    pou->OnlyEditPaste();
    pou->OnlyEditDel();
    pou->OnlyEditAllSelected();
    EXPECT_EQ(edit->toPlainText(), text);
    // The selection was set to the first character only. If select-all had worked, its end would
    // have moved to the length of the text.
    EXPECT_EQ(edit->textCursor().selectionEnd(), 1);
    EXPECT_FALSE(pou->GetTextChange());
}

// Every shortcut is sent to the view, and the step count tells whether it acted. All counts are
// relative to the number at the start, so the expectations read as one more and two more.
TEST_F(EditorWindowTest, KeysFollowTheEnabledActions)
{
    open();
    click(initStep()->GetRect().center());
    const int steps = pou->GetStepCount();
    // Online only Ctrl+C acts.
    CAppGlobalFunc::SetOnLineIdleFlag(0);
    // The same key on the same selection is pressed once online and once idle. Only the flag
    // differs, so the missing step is due to it.
    QTest::keyClick(view(), Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(pou->GetStepCount(), steps);
    CAppGlobalFunc::SetOnLineIdleFlag(1);
    click(initStep()->GetRect().center());
    QTest::keyClick(view(), Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(pou->GetStepCount(), steps + 1);
    // Ctrl+T is off on the initial step.
    click(initStep()->GetRect().center());
    // Action 6 is the one behind Ctrl+T. The key is pressed all the same, because a shortcut
    // handled in the view could act even though its action is disabled.
    EXPECT_FALSE(view()->Action(6)->isEnabled());
    QTest::keyClick(view(), Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(pou->GetStepCount(), steps + 1);

    // Ctrl+V: right when possible, else after.
    CSFCStep* step = nullptr;
    // Finds the step that Ctrl+E has added. At this point there are only two steps, so whichever
    // is not the initial one is meant.
    for (CSFCElement* e : pou->GetElementMap())
        if (qobject_cast<CSFCStep*>(e) && e != initStep())
            step = qobject_cast<CSFCStep*>(e);
    ASSERT_NE(step, nullptr);
    click(step->GetRect().center());
    QTest::keyClick(view(), Qt::Key_C, Qt::ControlModifier);
    ASSERT_TRUE(QApplication::clipboard()->mimeData()->hasFormat(CSFCPOU::GetSFCClipBoard()));
    // Selecting the step again after the copy makes the view work out its paste actions with the
    // new clipboard content.
    click(step->GetRect().center());
    ASSERT_TRUE(view()->Action(14)->isEnabled());
    // Counts the blocks of the root flow only. Pasting to the right wraps the step and its copy in
    // one parallel block, which takes the place of the step, so the root keeps its length while
    // the chart has one step more.
    const int blocks = pou->GetSFCFlow()->GetBlockList()->size();
    QTest::keyClick(view(), Qt::Key_V, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(pou->GetSFCFlow()->GetBlockList()->size(), blocks) << "right of the step: a parallel block in place";
    EXPECT_EQ(pou->GetStepCount(), steps + 2);
    // Goes back to two steps so the second half starts from a known chart. The step object itself
    // is expected to survive the undo, since it is searched for by pointer below.
    QTest::keyClick(view(), Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(pou->GetStepCount(), steps + 1);

    // A transition-to-step run copied, the initial step selected: nothing
    // goes right of it, so Ctrl+V pastes after it.
    const QList<CSFCLogicBlock*>& root = *pou->GetSFCFlow()->GetBlockList();
    CSFCElement* runStart = nullptr;
    // Looks at neighbours in the root: a transition directly followed by the step. The bound i + 1
    // keeps the second lookup inside the list, and the loop stops at the first hit.
    for (int i = 0; i + 1 < root.size() && !runStart; ++i)
        if (qobject_cast<CSFCTransition*>(root.at(i)->GetElement()) && root.at(i + 1)->GetElement() == step)
            runStart = root.at(i)->GetElement();
    ASSERT_NE(runStart, nullptr);
    sfctest::selectParts(pou, {runStart, step});
    ASSERT_TRUE(pou->OnEditCopy());
    // 3 is the stored shape of a run that begins with a transition and ends with a step. The same
    // codes are used in the tables of the paste tests.
    ASSERT_EQ(pou->GetClipboardLogiclistType(), 3);
    click(initStep()->GetStepRect().center());
    EXPECT_FALSE(view()->Action(14)->isEnabled());
    ASSERT_TRUE(view()->Action(15)->isEnabled());
    // The transition and the step are added one behind the other, so the root grows by two blocks
    // and the chart by one step.
    const int before = root.size();
    QTest::keyClick(view(), Qt::Key_V, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(pou->GetSFCFlow()->GetBlockList()->size(), before + 2) << "after the initial step: two blocks more";
    EXPECT_EQ(pou->GetStepCount(), steps + 2);
}

// Selects one place after another and checks which menu the view picks for it, then which of its
// actions are on, first online and then idle.
TEST_F(EditorWindowTest, ContextMenusByTheSelection)
{
    open();
    struct Case {
        QPointF at;
        QMenu* (CSFCView::*menu)() const;
        const char* what;
    };
    const Case cases[] = {
        {QPointF(800, 800), &CSFCView::BlankMenu, "blank"},
        {initStep()->GetRect().center(), &CSFCView::StepMenu, "step"},
        {trans()->GetRect().center(), &CSFCView::TransMenu, "transition"},
        {jump()->GetRect().center(), &CSFCView::JumpMenu, "jump"},
    };
    for (const Case& c : cases) {
        // The menu goes by the selection, which the click makes. The context event that follows
        // carries a position too, but it does not select anything by itself.
        click(c.at);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at(c.at));
        QApplication::sendEvent(viewport(), &event);
        // The expected menu is fetched through the member pointer from the view that is open now,
        // so the table needs no menu pointers of its own.
        EXPECT_EQ(view()->LastContextMenu(), (view()->*c.menu)()) << c.what;
    }
    // Blank: time overview and options also online.
    CAppGlobalFunc::SetOnLineIdleFlag(0);
    click(QPointF(800, 800));
    QContextMenuEvent event(QContextMenuEvent::Mouse, at(QPointF(800, 800)));
    QApplication::sendEvent(viewport(), &event);
    EXPECT_TRUE(view()->Action(2)->isEnabled());
    EXPECT_TRUE(view()->Action(3)->isEnabled());
    EXPECT_FALSE(view()->Action(0)->isEnabled());
    // The initial step online: step properties only, copy off.
    click(initStep()->GetRect().center());
    // This event object is sent twice, here and again after the return to idle. Both times the
    // initial step has been clicked just before, so the position still fits.
    QContextMenuEvent onStep(QContextMenuEvent::Mouse, at(initStep()->GetRect().center()));
    QApplication::sendEvent(viewport(), &onStep);
    // All actions of the step menu except 19, the step properties. A changing action that stays on
    // while online would be named by its key in the failure.
    for (int key : {6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 20, 21, 5, 0, 1})
        EXPECT_FALSE(view()->Action(key)->isEnabled()) << key;
    EXPECT_TRUE(view()->Action(19)->isEnabled());
    CAppGlobalFunc::SetOnLineIdleFlag(1);
    // Offline on the initial step.
    click(initStep()->GetRect().center());
    QApplication::sendEvent(viewport(), &onStep);
    for (int key : {6, 8, 9, 11, 10, 5, 20, 21, 0, 1, 14, 12})
        EXPECT_FALSE(view()->Action(key)->isEnabled()) << key;
    // What remains for the initial step while idle: adding a step after it (7), one further action
    // (18) and its properties (19). A new action in the step menu belongs in this list or in the
    // one above it.
    for (int key : {7, 18, 19})
        EXPECT_TRUE(view()->Action(key)->isEnabled()) << key;
    saveMenu(view()->StepMenu(), QStringLiteral("sfc_editor_step_menu"));
}

// Sends wheel events by hand, because the exact angle and modifier matter, and reads the effect
// from the scroll bars.
TEST_F(EditorWindowTest, WheelScrollsAcrossWithShiftAndEndsAnEdit)
{
    // The largest page makes the scene wider and higher than the viewport. With a small page the
    // bars would have no range and every scroll would end at 0.
    pou->SetPagesize(QStringLiteral("A0"));
    open();
    QScrollBar* bar = view()->horizontalScrollBar();
    // The range must exceed the 120 that one wheel notch moves, otherwise the exact value checked
    // below would be cut off at the maximum.
    ASSERT_GT(bar->maximum(), 240);
    bar->setValue(0);
    doubleClick(initStep()->GetNameRect().center());
    ASSERT_TRUE(pou->GetEditState());
    // One notch towards the user is -120. With Shift held it moves the horizontal bar by the same
    // number in the other sense, from 0 to 120, and the opposite notch brings it back.
    QWheelEvent down(QPointF(50, 50), view()->viewport()->mapToGlobal(QPoint(50, 50)), QPoint(), QPoint(0, -120),
                     Qt::NoButton, Qt::ShiftModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view()->viewport(), &down);
    EXPECT_FALSE(pou->GetEditState()) << "the wheel ends the edit";
    EXPECT_EQ(bar->value(), 120);
    QWheelEvent up(QPointF(50, 50), view()->viewport()->mapToGlobal(QPoint(50, 50)), QPoint(), QPoint(0, 120),
                   Qt::NoButton, Qt::ShiftModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view()->viewport(), &up);
    EXPECT_EQ(bar->value(), 0);
    // The plain wheel scrolls down, not across.
    QScrollBar* vbar = view()->verticalScrollBar();
    ASSERT_GT(vbar->maximum(), 0);
    QWheelEvent plain(QPointF(50, 50), view()->viewport()->mapToGlobal(QPoint(50, 50)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view()->viewport(), &plain);
    EXPECT_GT(vbar->value(), 0);
    // The vertical scroll must leave the horizontal bar where the notch upwards put it.
    EXPECT_EQ(bar->value(), 0);
    // No modifier zooms.
    for (const Qt::KeyboardModifiers mods : {Qt::KeyboardModifiers(Qt::ControlModifier),
                                             Qt::KeyboardModifiers(Qt::AltModifier), Qt::KeyboardModifiers()}) {
        QWheelEvent zoom(QPointF(50, 50), view()->viewport()->mapToGlobal(QPoint(50, 50)), QPoint(), QPoint(0, 120),
                         Qt::NoButton, mods, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view()->viewport(), &zoom);
        // A zoom would put a scale into the view's transform. The identity therefore proves that
        // Ctrl, Alt and no modifier all left it alone.
        EXPECT_TRUE(view()->transform().isIdentity()) << int(mods);
    }
}

// A new condition ended by Enter offers its undeclared names for
// declaration; the same condition ended by the wheel offers none.
TEST_F(EditorWindowTest, TheWheelEndsAConditionEditWithoutDeclarations)
{
    // Counted by the handler and set to 0 at the start of each row, so a row is compared with its
    // own dialogs only.
    int offered = 0;
    ui->alwaysDialog(QStringLiteral("CDlgAutoVarDeclare"), [&offered](QDialog*) {
        ++offered;
        return int(QDialog::Rejected);
    });
    open();
    // Two undeclared names give two dialogs, one per name, as AND is an operator. The second row
    // uses names the first did not, so its 0 cannot come from names that were already asked about.
    const struct {
        const char* how;
        const char* text;
        int offered;
    } rows[] = {{"enter", "Foo AND Bar", 2}, {"wheel", "Baz AND Qux", 0}};
    for (const auto& row : rows) {
        offered = 0;
        doubleClick(trans()->GetTextRect().center());
        ASSERT_TRUE(pou->GetEditState()) << row.how;
        pou->GetEditCtrl()->setPlainText(QString::fromLatin1(row.text));
        pou->SetTextChange(true);
        // Wrapping the text in QByteArray compares the characters. Comparing the two pointers with
        // == would depend on where the compiler puts the literals.
        if (QByteArray(row.how) == "enter") {
            QTest::keyClick(pou->GetEditCtrl(), Qt::Key_Return);
        } else {
            QWheelEvent wheel(QPointF(50, 50), view()->viewport()->mapToGlobal(QPoint(50, 50)), QPoint(),
                              QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(view()->viewport(), &wheel);
        }
        QApplication::processEvents();
        EXPECT_FALSE(pou->GetEditState()) << row.how;
        // Checked for both endings: the wheel leaves out the declarations, not the commit itself.
        EXPECT_EQ(trans()->GetTransText(), QString::fromLatin1(row.text)) << row.how;
        EXPECT_EQ(offered, row.offered) << row.how;
    }
}

// Sends only the entering part of a drag, which is where the view decides by the data's format.
// The payload is the same three letters each time, so the format alone makes the difference.
TEST_F(EditorWindowTest, AFunctionBlockNameDragIsAcceptedPlainTextRefused)
{
    open();
    struct Case {
        const char* format;
        bool accepted;
    };
    for (const Case& c : {Case{"application/x-FBOrFUNName", true}, Case{"prgmgrdragdrop/fb_fun_pou_name", true},
                          Case{"text/plain", false}}) {
        // The data lives on the stack of one round and outlasts the event that points to it, which
        // is sent synchronously.
        QMimeData data;
        data.setData(QString::fromLatin1(c.format), QByteArray("TON"));
        QDragEnterEvent event(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view()->viewport(), &event);
        EXPECT_EQ(event.isAccepted(), c.accepted) << c.format;
    }
}

// View and chart point at each other, and either may be deleted first. The test takes both orders
// and checks that the survivor's pointers are null.
TEST_F(EditorWindowTest, ViewAndPouGoInEitherOrder)
{
    // The view first: the POU forgets it.
    open();
    doubleClick(initStep()->GetNameRect().center());
    ASSERT_NE(pou->GetEditCtrl(), nullptr);
    // Deletes the window while an in-place editor is open, so the chart has to let go of the view,
    // the scene and the editor at once.
    win.reset();
    EXPECT_EQ(pou->GetView(), nullptr);
    EXPECT_EQ(pou->GetEditCtrl(), nullptr);
    EXPECT_EQ(pou->GetSFCScene(), nullptr);
    // The POU first: the view forgets it and still goes cleanly.
    auto* owned = new CSFCPOU;
    owned->InitializePOU();
    auto editor = std::make_unique<CSFCEditorWin>(owned);
    editor->show();
    QApplication::processEvents();
    delete owned;
    // The view must drop its pointer during the deletion, not at its next use: events are
    // processed right after this with no chart behind the view.
    EXPECT_EQ(editor->getSFCView()->GetPOU(), nullptr);
    QApplication::processEvents();
    editor.reset();
}

namespace {

// A chart whose reset of the online references notes the monitor mark it
// ran under.
class ProbeSfcPou : public CSFCPOU {
public:
    // Notes the mark before handing over to the base class, so the list holds the value that was
    // set when the reset began, with one entry for each reset.
    void ResetOnlineRefVar() override
    {
        marks << CAppGlobalFunc::GetMonitorVarChange();
        CSFCPOU::ResetOnlineRefVar();
    }
    QList<int> marks;
};

}  // namespace

TEST_F(EditorWindowTest, DeactivatingWhileNotIdleResetsBetweenTheMarks)
{
    // The chart is local to the test while the window belongs to the fixture, which lives longer.
    // That is why the window is closed at the end of the test and not left to TearDown.
    ProbeSfcPou probe;
    probe.SetPOUName(QStringLiteral("Probe"));
    probe.InitializePOU();
    open(&probe);
    // The same call with the idle flag at 1 serves as the comparison: without an online state
    // there are no references to reset.
    win->setInactiveView(false);
    EXPECT_TRUE(probe.marks.isEmpty()) << "offline nothing is reset";
    CAppGlobalFunc::SetOnLineIdleFlag(0);
    win->setInactiveView(false);
    CAppGlobalFunc::SetOnLineIdleFlag(1);
    // One reset, run while the mark stood at 1. Afterwards the mark is 2, so the deactivation sets
    // 1, resets, then sets 2. A reset outside this pair would show up with another number or as a
    // second entry.
    EXPECT_EQ(probe.marks, QList<int>{1});
    EXPECT_EQ(CAppGlobalFunc::GetMonitorVarChange(), 2);
    win.reset();
}

// Uses the same call on a function and on a function block, so the result can only depend on the
// kind of POU.
TEST_F(EditorWindowTest, AFunctionNeverShowsOnlineValues)
{
    CSFCPOU* function = sfcPou(*project, QStringLiteral("SeqFun"));
    function->InitializePOU();
    open(function);
    // The request to show the values is made but has to be ignored by the view of a function.
    win->showRTValueField(true);
    EXPECT_FALSE(view()->isShow());
    CSFCPOU* block = sfcPou(*project, QStringLiteral("Seq"));
    block->InitializePOU();
    open(block);
    win->showRTValueField(true);
    EXPECT_TRUE(view()->isShow());
    // Switching off must work as well, otherwise the value seen before could be a state that
    // simply stuck.
    win->showRTValueField(false);
    EXPECT_FALSE(view()->isShow());
}

// Calls the window's undo three times with one command waiting. Only the last call has both
// conditions, an edited window and the focus in the view, and only that one may remove the step.
TEST_F(EditorWindowTest, EditVerbsNeedTheViewFocusAndAnEditedWindow)
{
    open();
    addStep();
    const int steps = pou->GetStepCount();
    ASSERT_FALSE(pou->GetUndoCmdList()->isEmpty());
    // The focus is put into the view here, so that the missing undo can only be due to the edited
    // state.
    win->setEdited(false);
    view()->setFocus();
    QApplication::processEvents();
    win->undo();
    EXPECT_EQ(pou->GetStepCount(), steps) << "not edited: nothing";
    win->setEdited(true);
    auto* pane = qobject_cast<CGlobalVarView*>(win->getVarWin());
    // Now the other way round: the window is edited, but the focus is in the pane.
    pane->setFocus();
    QApplication::processEvents();
    win->undo();
    EXPECT_EQ(pou->GetStepCount(), steps) << "the pane has the focus: not the chart's undo";
    view()->setFocus();
    QApplication::processEvents();
    win->undo();
    EXPECT_EQ(pou->GetStepCount(), steps - 1);
}

// Walks through the buttons and modifiers in one chart. The band, the rectangle around a
// multi-selection, is kept in a variable and compared afterwards to show that a press left the
// selection exactly as it was.
TEST_F(EditorWindowTest, PressesSelectByTheirButtonsAndModifiers)
{
    open();
    addStep();
    CSFCStep* first = initStep();
    CSFCElement* t = trans();
    // Ctrl-click with nothing selected selects that element alone.
    click(QPointF(900, 900));
    EXPECT_FALSE(pou->GetSelectedFlag());
    // Without an earlier selection there is nothing to extend from, so first and last selected are
    // the same element and the chart does not count it as a multi-selection.
    click(t->GetRect().center(), Qt::ControlModifier);
    EXPECT_TRUE(pou->GetSelectedFlag());
    EXPECT_EQ(pou->GetFirstSelected(), t);
    EXPECT_EQ(pou->GetLastSelected(), t);
    EXPECT_FALSE(pou->GetMultiSelectedFlag());
    // Shift-click on a second element extends from the first.
    click(first->GetRect().center());
    click(t->GetRect().center(), Qt::ShiftModifier);
    EXPECT_TRUE(pou->GetMultiSelectedFlag());
    EXPECT_EQ(pou->GetFirstSelected(), first);
    EXPECT_EQ(pou->GetLastSelected(), t);
    // A copy of the rectangle, taken while the initial step and the transition are selected. It is
    // the reference for all the presses that must not change anything.
    const QRectF band = pou->GetMultiSelectedRect();
    // The same click on the element already last selected changes nothing.
    click(t->GetRect().center(), Qt::ControlModifier);
    EXPECT_EQ(pou->GetMultiSelectedRect(), band);
    // A right press inside the band keeps the selection.
    QTest::mousePress(viewport(), Qt::RightButton, Qt::NoModifier, at(t->GetRect().center()));
    QTest::mouseRelease(viewport(), Qt::RightButton, Qt::NoModifier, at(t->GetRect().center()));
    EXPECT_TRUE(pou->GetMultiSelectedFlag());
    EXPECT_EQ(pou->GetMultiSelectedRect(), band);
    vp::test::saveScreenshot(win.get(), QStringLiteral("sfc_editor_multi_selection"));
    // Outside the band a right press selects like a plain press.
    CSFCElement* j = jump();
    // Makes sure the jump really lies outside the band; otherwise the next press would repeat the
    // case before it instead of testing the other one.
    ASSERT_FALSE(band.contains(j->GetRect().center()));
    QTest::mousePress(viewport(), Qt::RightButton, Qt::NoModifier, at(j->GetRect().center()));
    QTest::mouseRelease(viewport(), Qt::RightButton, Qt::NoModifier, at(j->GetRect().center()));
    EXPECT_FALSE(pou->GetMultiSelectedFlag());
    EXPECT_EQ(pou->GetFirstSelected(), j);
    EXPECT_EQ(pou->GetLastSelected(), j);
    click(first->GetRect().center());
    click(t->GetRect().center(), Qt::ShiftModifier);
    ASSERT_TRUE(pou->GetMultiSelectedFlag());
    // A middle press selects nothing new, and still repaints.
    QApplication::processEvents();
    // The events processed just before leave no paint pending, so what the counter sees comes from
    // the middle press.
    PaintCounter paints;
    viewport()->installEventFilter(&paints);
    QTest::mousePress(viewport(), Qt::MiddleButton, Qt::NoModifier, at(QPointF(900, 900)));
    QApplication::processEvents();
    // The counter is taken off before the release, so the release cannot add a paint of its own.
    // It also has to be removed before the local object ends.
    viewport()->removeEventFilter(&paints);
    QTest::mouseRelease(viewport(), Qt::MiddleButton, Qt::NoModifier, at(QPointF(900, 900)));
    EXPECT_TRUE(pou->GetMultiSelectedFlag());
    EXPECT_EQ(pou->GetMultiSelectedRect(), band);
    EXPECT_GT(paints.count, 0) << "the press repainted the chart";
    // A plain press on empty space clears even a multi-selection.
    click(QPointF(900, 900));
    EXPECT_FALSE(pou->GetSelectedFlag());
    EXPECT_FALSE(pou->GetMultiSelectedFlag());
}

// Double clicks on a series of places, each with the states in which nothing may open. The idle
// flag goes back to 1 after every online part, because the parts build on one another.
TEST_F(EditorWindowTest, DoubleClicksOpenWhatThePlaceOffers)
{
    ui->alwaysMessage(QString(), vp::ui::Ok);
    open();
    CSFCStep* step = initStep();
    click(step->GetRect().center());
    QTest::keyClick(view(), Qt::Key_K, Qt::ControlModifier);
    // The step had no rows before Ctrl+K, so the first row is the new one. Its default qualifier N
    // matters twice below: as a cell that would open a list and as a qualifier without a time.
    CSFCActionBlock* row = step->GetActionBlockList()->first();
    ASSERT_EQ(row->GetQualifier(), QStringLiteral("N"));
    // Online a press on the qualifier cell selects the row but opens no list.
    CAppGlobalFunc::SetOnLineIdleFlag(0);
    click(row->GetQualifierRect().center());
    EXPECT_TRUE(pou->GetSelectActionBlockFlag());
    EXPECT_FALSE(pou->GetListBoxState());
    CAppGlobalFunc::SetOnLineIdleFlag(1);
    // The time cell of an N row opens nothing.
    click(row->GetBlockRect().center());
    // Differs from the time edit of an L row only in the qualifier, so the view must ask the row
    // whether it has a time at all.
    doubleClick(row->GetTimeRect().center());
    EXPECT_FALSE(pou->GetEditState());
    // A step without actions, offline and writable: the add-action verb
    // with its dialog (cancelled here).
    ui->expectDialog(QStringLiteral("CDlgAddStepAction"), [](QDialog*) { return int(QDialog::Rejected); });
    const int undo = pou->GetUndoCmdList()->size();
    // Three units above the lower edge of the step, which keeps the point inside the body and away
    // from the name, where a double click would edit the name instead.
    doubleClick(QPointF(step->GetRect().center().x(), step->GetRect().bottom() - 3));
    // An expected dialog stays pending until it has been shown, so 0 proves that it came. The
    // cancelled dialog must leave no command behind either.
    EXPECT_EQ(ui->pending(), 0);
    EXPECT_EQ(pou->GetUndoCmdList()->size(), undo);
    // A jump's target edits in place; online nothing opens.
    doubleClick(jump()->GetTargetRect().center());
    EXPECT_TRUE(pou->GetEditState());
    EXPECT_EQ(pou->GetEditType(), int(CSFCPOU::JumpTarget));
    vp::test::saveScreenshot(win.get(), QStringLiteral("sfc_editor_jump_target_edit"));
    // A click on empty space ends the edit of the target, so the online part starts with no editor
    // open.
    click(QPointF(900, 900));
    CAppGlobalFunc::SetOnLineIdleFlag(0);
    doubleClick(jump()->GetTargetRect().center());
    EXPECT_FALSE(pou->GetEditState());
    CAppGlobalFunc::SetOnLineIdleFlag(1);
    // Nothing selected, no row: the title block takes no point, so empty
    // space opens nothing.
    const int records = int(ui->records().size());
    // Records how many dialogs and messages there were so far. Comparing with that number shows
    // that the double click brought up no further one.
    doubleClick(QPointF(900, 900));
    EXPECT_FALSE(pou->GetSelectedFlag());
    EXPECT_FALSE(pou->GetEditState());
    EXPECT_EQ(int(ui->records().size()), records);
}

// Draws a chart with keys and mouse only, then checks it in two ways: by saving, loading and
// saving again, and by undoing everything back to the chart it started from.
TEST_F(EditorWindowTest, AChartDrawnByEventsSavesAndReopensIdentical)
{
    ui->alwaysDialog(QStringLiteral("CDlgAutoVarDeclare"), [](QDialog*) { return int(QDialog::Rejected); });
    open();
    // The changed name is typed over the whole old one and committed with Return. The assertions
    // inside leave only the lambda when they fail, so the test goes on from there and later checks
    // report the wrong names.
    auto rename = [this](CSFCElement* e, const QRectF& area, const QString& text) {
        click(e->GetRect().center());
        doubleClick(area.center());
        CSFCModifyTextEdit* edit = pou->GetEditCtrl();
        ASSERT_NE(edit, nullptr);
        ASSERT_TRUE(pou->GetEditState());
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        QApplication::processEvents();
    };
    // Looks for the newest element of a class. The initial step is skipped because it is a step
    // too, and would be found when no other exists.
    auto newest = [this](const char* cls) {
        CSFCElement* found = nullptr;
        for (CSFCElement* e : pou->GetElementMap())
            if (e->inherits(cls) && !e->inherits("CSFCInitStep"))
                found = e;  // ascending ids: the last is the newest
        return found;
    };
    // InitStep, Start, Fill (with Heat in parallel), Done, back to InitStep.
    rename(trans(), trans()->GetTextRect(), QStringLiteral("Start"));
    click(initStep()->GetRect().center());
    // One Ctrl+E brings both a step and a transition, which is why the next lines look for one of
    // each.
    QTest::keyClick(view(), Qt::Key_E, Qt::ControlModifier);
    auto* fill = qobject_cast<CSFCStep*>(newest("CSFCStep"));
    ASSERT_NE(fill, nullptr);
    rename(fill, fill->GetNameRect(), QStringLiteral("Fill"));
    CSFCElement* done = newest("CSFCTransition");
    ASSERT_NE(done, nullptr);
    rename(done, qobject_cast<CSFCTransition*>(done)->GetTextRect(), QStringLiteral("Done"));
    click(fill->GetRect().center());
    // Puts a step in parallel with Fill. The newest step is now that one, and the check against
    // the earlier pointer makes sure that the search did not return Fill again.
    QTest::keyClick(view(), Qt::Key_L, Qt::ControlModifier);
    auto* heat = qobject_cast<CSFCStep*>(newest("CSFCStep"));
    ASSERT_NE(heat, nullptr);
    ASSERT_NE(heat, fill);
    rename(heat, heat->GetNameRect(), QStringLiteral("Heat"));
    // All names are read once more at the end, since a later insertion or rename must not have
    // touched the earlier elements.
    EXPECT_EQ(fill->GetStepName(), QStringLiteral("Fill"));
    EXPECT_EQ(heat->GetStepName(), QStringLiteral("Heat"));
    EXPECT_EQ(qobject_cast<CSFCTransition*>(done)->GetTransText(), QStringLiteral("Done"));
    EXPECT_EQ(trans()->GetTransText(), QStringLiteral("Start"));
    vp::test::saveScreenshot(win.get(), QStringLiteral("sfc_editor_drawn_by_events"));

    const QByteArray bytes = saveBytes(pou);
    auto copy = std::make_unique<CSFCPOU>();
    ASSERT_TRUE(loadBytes(copy.get(), bytes)) << copy->LastLoadError().toStdString();
    // Saving the loaded copy must give the same bytes. The tree descriptions are compared too,
    // because bytes alone would not show that the load built the same structure as the chart on
    // screen.
    EXPECT_EQ(saveBytes(copy.get()), bytes);
    EXPECT_EQ(describeTree(copy->GetSFCFlow()), describeTree(pou->GetSFCFlow()));
    // Everything back by Ctrl+Z.
    for (int left = 20; left > 0 && !pou->GetUndoCmdList()->isEmpty(); --left) {
        // A click on empty space before each Ctrl+Z keeps the key from depending on what the last
        // undo left selected. The loop's limit of 20 ends the test even if an undo removed nothing
        // from the list.
        click(QPointF(900, 900));
        QTest::keyClick(view(), Qt::Key_Z, Qt::ControlModifier);
    }
    EXPECT_TRUE(pou->GetUndoCmdList()->isEmpty());
    // One step and the text Trans1 are what a new chart starts with, so the undo steps have led
    // all the way back.
    EXPECT_EQ(pou->GetStepCount(), 1);
    EXPECT_EQ(trans()->GetTransText(), QStringLiteral("Trans1"));
}

// Gives the editor a selection and the clipboard a content, refreshes and reads the menu. While
// the editor has the focus, the menu depends on these two and not on the chart.
TEST_F(EditorWindowTest, WithTheEditorFocusedTheMenuFollowsItsText)
{
    open();
    doubleClick(initStep()->GetNameRect().center());
    CSFCModifyTextEdit* edit = pou->GetEditCtrl();
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(edit->hasFocus());
    EXPECT_TRUE(view()->IsFocusInView()) << "the editor is the view's child: edit verbs still reach the scene";
    struct Case {
        int start, end;
        const char* clipboard;
        bool cut, copy, paste;
    };
    // Start and end of the selection, the clipboard's text (null for none), then what must be on.
    // Equal start and end mean no selection, so cut and copy are off. The last row has a selection
    // but nothing to paste.
    const Case cases[] = {
        {0, 0, "text", false, false, true},
        {0, 3, "text", true, true, true},
        {1, 2, nullptr, true, true, false},
    };
    // The clipboard takes over the new QMimeData, which holds no format at all. That leaves paste
    // nothing to offer, as opposed to an empty text.
    for (const Case& c : cases) {
        if (c.clipboard)
            QApplication::clipboard()->setText(QString::fromLatin1(c.clipboard));
        else
            QApplication::clipboard()->setMimeData(new QMimeData);
        edit->SelectText(c.start, c.end);
        win->refreshMenuState();
        // 20300 and 20600 both remove the selected text, so they follow the same column of the
        // table.
        EXPECT_EQ(menuEnabled(20300), c.cut) << c.start << c.end;
        EXPECT_EQ(menuEnabled(20600), c.cut) << c.start << c.end;
        EXPECT_EQ(menuEnabled(20400), c.copy) << c.start << c.end;
        EXPECT_EQ(menuEnabled(20500), c.paste) << c.start << c.end;
        EXPECT_TRUE(menuEnabled(20700));
        EXPECT_FALSE(menuEnabled(20100)) << "undo goes with the view's focus";
        // The tools insert chart elements, which makes no sense while typing, so the whole tool
        // bar is off although the focus counts as being in the view.
        for (QAction* a : main->tools)
            EXPECT_FALSE(a->isEnabled());
    }
    // The focus back in the view ends the edit; the menu follows the chart.
    view()->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(pou->GetEditState());
    win->refreshMenuState();
    EXPECT_TRUE(main->tools.value(100200)->isEnabled());
}

// Commits different conditions and checks action 26 for each, once through the context menu and
// once through the menu refresh, because both set it. The shortcut then shows whether the state is
// respected.
TEST_F(EditorWindowTest, VariablePropertiesOnlyForADeclaredVariable)
{
    ui->alwaysDialog(QStringLiteral("CDlgAutoVarDeclare"), [](QDialog*) { return int(QDialog::Rejected); });
    ui->alwaysDialog(QStringLiteral("CDlgVarShow"), [](QDialog* d) {
        vp::test::saveScreenshot(d, QStringLiteral("sfc_editor_variable_properties"));
        return int(QDialog::Rejected);
    });
    open();
    struct Case {
        const char* text;
        bool property;
    };
    // A single declared name qualifies. A program's name, an undeclared name and an expression do
    // not, the last although both of its names may be declared.
    for (const Case& c : {Case{"Start", true}, Case{"Main", false}, Case{"Undeclared1", false},
                          Case{"Start AND Stop", false}}) {
        click(trans()->GetRect().center());
        doubleClick(trans()->GetTextRect().center());
        ASSERT_TRUE(pou->GetEditState()) << c.text;
        pou->GetEditCtrl()->selectAll();
        QTest::keyClicks(pou->GetEditCtrl(), QString::fromLatin1(c.text));
        QTest::keyClick(pou->GetEditCtrl(), Qt::Key_Return);
        QApplication::processEvents();
        // Confirms the commit first: the property action is worked out from the stored condition,
        // not from the editor.
        ASSERT_EQ(trans()->GetTransText(), QString::fromLatin1(c.text));
        click(trans()->GetRect().center());
        QContextMenuEvent event(QContextMenuEvent::Mouse, at(trans()->GetRect().center()));
        QApplication::sendEvent(viewport(), &event);
        EXPECT_EQ(view()->LastContextMenu(), view()->TransMenu());
        EXPECT_EQ(view()->Action(26)->isEnabled(), c.property) << c.text;
        win->refreshMenuState();
        EXPECT_EQ(view()->Action(26)->isEnabled(), c.property) << c.text << " (menu refresh)";
        // Shift+F2 shows the variable's information only where it is on.
        const int shown = int(ui->records().size());
        QTest::keyClick(view(), Qt::Key_F2, Qt::ShiftModifier);
        QApplication::processEvents();
        // Counts by class name, as the declaration dialog may be recorded in the same list and
        // must not be mistaken for the properties.
        int dialogs = 0;
        for (int i = shown; i < ui->records().size(); ++i)
            dialogs += ui->records().at(i).className == QLatin1String("CDlgVarShow") ? 1 : 0;
        EXPECT_EQ(dialogs, c.property ? 1 : 0) << c.text;
    }
}

// Tells a loss of focus caused by mouse work inside the editor from a real leaving. The first
// keeps the edit, the second ends it.
TEST_F(EditorWindowTest, MouseWorkInTheEditorKeepsTheEdit)
{
    open();
    doubleClick(initStep()->GetNameRect().center());
    CSFCModifyTextEdit* edit = pou->GetEditCtrl();
    ASSERT_NE(edit, nullptr);
    // A press held inside the editor absorbs one loss of focus.
    QTest::mousePress(edit->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    view()->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(pou->GetEditState());
    QTest::mouseRelease(edit->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    edit->setFocus();
    QApplication::processEvents();
    // After an ordinary click inside, a click into the chart ends the edit.
    QTest::mouseClick(edit->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    click(QPointF(900, 900));
    EXPECT_FALSE(pou->GetEditState());
    // Return ends an edit without a line break.
    doubleClick(initStep()->GetNameRect().center());
    edit = pou->GetEditCtrl();
    ASSERT_NE(edit, nullptr);
    // Key_Enter is the key on the number pad, as opposed to Key_Return. It must end the edit as
    // well, and the name stays free of a line break.
    QTest::keyClick(edit, Qt::Key_Enter);
    EXPECT_FALSE(pou->GetEditState());
    EXPECT_EQ(initStep()->GetStepName(), QStringLiteral("InitStep"));
}

// The signal's two arguments are joined with a bar, so one string list checks the number of
// signals, the variable and the POU together.
TEST_F(EditorWindowTest, LookForReferenceNamesTheSelectedTransitionsVariable)
{
    open();
    QStringList asked;
    QObject::connect(win.get(), &CSFCEditorWin::sendVarJump, [&asked](const QString& var, const QString& pouName) {
        asked << var + QLatin1Char('|') + pouName;
    });
    // The name as the cross reference keeps it (a program's variable under
    // the program's name, upper case); an expression, a constant
    // or nothing selected names no variable.
    struct Case {
        const char* text;
        const char* name;
    };
    // A plain name gets the program's name in front and is put into upper case, so start becomes
    // MAIN.START. A direct address stays as written, and where there is no single variable the
    // name is left out.
    for (const Case& c : {Case{"start", "MAIN.START"}, Case{"Count", "MAIN.COUNT"}, Case{"Start AND Stop", ""},
                          Case{"TRUE", ""}, Case{"%MX0.1", "%MX0.1"}}) {
        // Sets the condition directly, without an editor or a command, since only the lookup is
        // being tested.
        trans()->SetTransText(QString::fromLatin1(c.text));
        click(trans()->GetRect().center());
        ASSERT_TRUE(pou->GetSelectedFlag()) << c.text;
        asked.clear();
        view()->getScene()->OnMenuLookForReference();
        // One signal is expected in every case. Without a variable it is still sent, with nothing
        // before the bar.
        EXPECT_EQ(asked, QStringList{QString::fromLatin1(c.name) + QStringLiteral("|Main")}) << c.text;
    }
    click(initStep()->GetRect().center());
    asked.clear();
    view()->getScene()->OnMenuLookForReference();
    EXPECT_EQ(asked, QStringList{QStringLiteral("|Main")}) << "a step names nothing";
}

TEST_F(EditorWindowTest, PasteActionsFollowTheStoredShapeAndThePlace)
{
    // Init T1 S2 <T2 S3 T3 | T4 S4 T5> S6 T6 ->Init, both branches open.
    CSFCPOU* tank = sfctest::sfcPou(*project, QStringLiteral("Tank"));
    // Sets the POU up before its flow is filled with the helper's own elements.
    tank->OnInitialUpdate();
    sfctest::Chart c(tank);
    CSFCTransition *t1 = c.trans("T1"), *t3 = c.trans("T3"), *t5 = c.trans("T5"), *t6 = c.trans("T6");
    CSFCStep *s2 = c.step("S2"), *s6 = c.step("S6");
    CSFCJump* j = c.jump("Init");
    // The alternative block (kind 1) has two branches that both end with a transition. They are
    // open, meaning the flow goes on to S6 behind them, and this is what allows a jump to be
    // pasted at their ends.
    c.root({c.initStep("Init"), t1, s2,
            c.diverge(1, {c.seq({c.trans("T2"), c.step("S3"), t3}), c.seq({c.trans("T4"), c.step("S4"), t5})}),
            s6, t6, j});
    open(tank);
    auto select = [tank](const QList<CSFCElement*>& elements) { sfctest::selectParts(tank, elements); };
    // What was copied (its stored shape), where it goes, paste right (14)
    // and paste after (15) as the menus and Ctrl+V see them.
    struct Case {
        const char* what;
        QList<CSFCElement*> copied;
        int shape;
        CSFCElement* target;
        bool right, after;
    };
    // The shape codes used here are 0 step, 1 transition, 2 step to transition, 3 transition to
    // step, 5 jump and 7 transition to jump. Paste right needs a target of the kind the copied run
    // begins with. Paste after needs a run that keeps steps and transitions alternating. A jump
    // may follow the last transition of a branch, but not a transition in the middle of the root.
    const QList<Case> cases = {
        {"step on a step", {s2}, 0, s6, true, false},
        {"step on a transition", {s2}, 0, t1, false, false},
        {"transition on a step", {t1}, 1, s2, false, false},
        {"transition on a transition", {t1}, 1, t6, true, false},
        {"transition..step on a step", {t1, s2}, 3, s6, false, true},
        {"transition..step on a transition", {t1, s2}, 3, t1, false, false},
        {"step..transition on a transition", {s6, t6}, 2, t1, false, true},
        {"step..transition on a step", {s6, t6}, 2, s2, false, false},
        {"jump on a step", {j}, 5, s2, true, false},
        {"jump after a transition of the root", {j}, 5, t1, false, false},
        {"jump after a branch's last transition", {j}, 5, t5, false, true},
        {"jump after the other branch's end", {j}, 5, t3, false, true},
        {"transition..jump on a transition", {t6, j}, 7, t1, true, false},
        {"transition..jump after a step of the root", {t6, j}, 7, s2, false, false},
        {"jump on the root's jump", {j}, 5, j, false, false},
        {"step on the initial step", {s2}, 0, tank->GetElementMap().value(1), false, false},
    };
    // The order matters: selecting and copying fills the clipboard, and only the click on the
    // target afterwards makes the view judge the paste actions with it.
    for (const Case& k : cases) {
        select(k.copied);
        tank->OnEditCopy();
        ASSERT_EQ(tank->GetClipboardLogiclistType(), k.shape) << k.what;
        click(k.target->GetRect().center());
        // The click must have selected the target alone, otherwise the states below would belong
        // to another place.
        ASSERT_EQ(tank->GetMultiSelected()->GetSingleElement(), k.target) << k.what;
        EXPECT_EQ(view()->Action(14)->isEnabled(), k.right) << k.what;
        EXPECT_EQ(view()->Action(15)->isEnabled(), k.after) << k.what;
    }
    // Several parts: the multi-selection rule, as its menu is about to show.
    const QList<Case> several = {
        {"transition..step after transition..step", {t1, s2}, 3, nullptr, false, true},
        {"step after transition..step", {s2}, 0, nullptr, false, false},
        {"step..transition after transition..step", {s6, t6}, 2, nullptr, false, false},
    };
    for (const Case& k : several) {
        select(k.copied);
        tank->OnEditCopy();
        ASSERT_EQ(tank->GetClipboardLogiclistType(), k.shape) << k.what;
        select({t1, s2});
        ASSERT_TRUE(tank->GetMultiSelectedFlag());
        // For several parts the actions are set when the menu is about to show, so the event has
        // to be sent before they are read. S2 lies in the selection, which the event therefore
        // keeps.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at(s2->GetRect().center()));
        QApplication::sendEvent(viewport(), &event);
        ASSERT_EQ(view()->LastContextMenu(), view()->MultiMenu()) << k.what;
        EXPECT_EQ(view()->Action(14)->isEnabled(), k.right) << k.what;
        EXPECT_EQ(view()->Action(15)->isEnabled(), k.after) << k.what;
    }
    // Replaces the copied chart part by plain text. S2 allowed a paste with fitting parts above,
    // so both actions going off is due to the clipboard's format.
    QApplication::clipboard()->setText(QStringLiteral("not a chart"));
    click(s2->GetRect().center());
    EXPECT_FALSE(view()->Action(14)->isEnabled());
    EXPECT_FALSE(view()->Action(15)->isEnabled());
}

// The input assistant on the selected transition: a choice that differs only
// by case or surrounding blanks makes no command, another one makes one.
TEST_F(EditorWindowTest, TheInputAssistantChangesTheConditionOnlyByANewName)
{
    open();
    CSFCTransition* t = trans();
    click(t->GetRect().center());
    ASSERT_EQ(pou->GetFirstSelected(), t);
    struct Row {
        const char* chosen;
        const char* text;
        bool command;
    };
    // The rows build on one another. Start is stored by the first, so START and the padded start
    // are compared with it and count as the same name. Stop differs and becomes the second
    // command.
    const Row rows[] = {
        {"Start", "Start", true},
        {"START", "Start", false},
        {"  start  ", "Start", false},
        {"Stop", "Stop", true},
    };
    for (const Row& row : rows) {
        // The handler runs inside F2Help() in the same round, so its reference to the row is still
        // valid. It fills in the name and presses the dialog's own button, which makes the dialog
        // take the choice as from a user.
        ui->expectDialog(QStringLiteral("CHelpManager"), [&row](QDialog* d) {
            // The cast is unchecked and relies on the class name this handler is registered for.
            auto* help = static_cast<CHelpManager*>(d);
            help->nameEdit()->setText(QString::fromUtf8(row.chosen));
            help->okButton()->click();
            return int(QDialog::Accepted);
        });
        const int undo = pou->GetUndoCmdList()->size();
        win->F2Help();
        QApplication::processEvents();
        EXPECT_EQ(ui->pending(), 0) << row.chosen;
        EXPECT_EQ(t->GetTransText(), QString::fromUtf8(row.text)) << row.chosen;
        // With undo commands before, a new name gives undo + 1 and an equal one gives undo. The
        // stored spelling must also stay Start when START is chosen.
        EXPECT_EQ(pou->GetUndoCmdList()->size(), undo + (row.command ? 1 : 0)) << row.chosen;
    }
    // A window not being edited offers no assistant, the transition still
    // selected.
    ASSERT_EQ(pou->GetFirstSelected(), t);
    win->setEdited(false);
    win->F2Help();
    QApplication::processEvents();
    // Each of the four rows has recorded one dialog. The number staying at four shows that the
    // window which is not being edited opened no fifth.
    EXPECT_EQ(int(ui->records().size()), int(std::size(rows)));
    EXPECT_EQ(t->GetTransText(), QStringLiteral("Stop"));
    win->setEdited(true);
    // Nothing selected: no assistant at all.
    click(QPointF(900, 900));
    win->F2Help();
    EXPECT_EQ(int(ui->records().size()), int(std::size(rows)));
}

// A step's own action opens by a double click also where nothing may be
// edited (online, read-only); a step without one gets the add-action dialog
// only offline and writable.
TEST_F(EditorWindowTest, ADoubleClickOpensAStepsActionWhateverTheEditRight)
{
    open();
    CSFCStep* step = initStep();
    QSignalSpy opened(pou, &CSFCPOU::sendOpenSubView);
    // A point low in the step's body, off the name, so the double click means the step and not its
    // name.
    const QPointF body(step->GetRect().center().x(), step->GetRect().bottom() - 3);

    // Without an action: online and read-only nothing opens, no dialog.
    CAppGlobalFunc::SetOnLineIdleFlag(0);
    // The two states are tried one at a time, each with the other at its normal value, so either
    // must be enough by itself to keep the dialog away.
    doubleClick(body);
    CAppGlobalFunc::SetOnLineIdleFlag(1);
    pou->SetPOUReadOnlyOrRW(1);
    doubleClick(body);
    pou->SetPOUReadOnlyOrRW(0);
    EXPECT_EQ(opened.count(), 0);
    EXPECT_TRUE(ui->records().isEmpty());

    step->SetStepAction(true);
    // The flag on the step alone is not enough to open anything. The child POU must exist under
    // the name the step works out for its action, and it is fetched back to compare it with the
    // signal.
    ASSERT_TRUE(pou->AddPOU(4, step->GetStepActionPOUName(pou), vp::PouLang::ST));
    CPOU* action = nullptr;
    ASSERT_TRUE(pou->GetActionPOU(step->GetStepActionPOUName(pou), action));
    struct Row {
        const char* name;
        quint8 idle;
        quint8 readOnly;
    };
    for (const Row& row : {Row{"offline", 1, 0}, Row{"read-only", 1, 1}, Row{"not idle", 0, 0}}) {
        // Emptied for each row, so one signal means one per double click. The signal carries the
        // POU pointer, which must be the child itself.
        opened.clear();
        CAppGlobalFunc::SetOnLineIdleFlag(row.idle);
        pou->SetPOUReadOnlyOrRW(row.readOnly);
        doubleClick(body);
        ASSERT_EQ(opened.count(), 1) << row.name;
        EXPECT_EQ(opened.first().first().value<CPOU*>(), action) << row.name;
        EXPECT_FALSE(pou->GetEditState()) << row.name;
    }
    CAppGlobalFunc::SetOnLineIdleFlag(1);
    pou->SetPOUReadOnlyOrRW(0);
    // No dialog was recorded in the whole test: where an action exists it is opened, and the
    // question for a new one never comes.
    EXPECT_TRUE(ui->records().isEmpty());
}

// The in-place editor by the mouse: a right click inside absorbs one loss of
// focus; online the mouse does nothing inside it while keys still type;
// offline a double click selects a word; Enter hands the focus back to the
// view.
TEST_F(EditorWindowTest, TheEditorTakesTheMouseOnlyWhileIdle)
{
    open();
    doubleClick(initStep()->GetNameRect().center());
    CSFCModifyTextEdit* edit = pou->GetEditCtrl();
    ASSERT_NE(edit, nullptr);
    // Two words, so that a selected word can be told from a selected text further down.
    edit->setPlainText(QStringLiteral("alpha beta"));
    // A right click inside: the next loss of focus keeps the edit, the one
    // after ends it.
    QTest::mouseClick(edit->viewport(), Qt::RightButton, Qt::NoModifier, QPoint(3, 3));
    // The first loss of focus after the right click, the one a context menu would cause. The focus
    // is then given back and taken away again to show that the protection is used up.
    view()->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(pou->GetEditState());
    edit->setFocus();
    QApplication::processEvents();
    view()->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(pou->GetEditState());

    // Offline and idle a double click selects the word under it.
    doubleClick(initStep()->GetNameRect().center());
    edit = pou->GetEditCtrl();
    ASSERT_NE(edit, nullptr);
    edit->setPlainText(QStringLiteral("alpha beta"));
    // The cursor that find() returns stands at the end of the match, so this rectangle is the
    // caret's place behind beta. Two pixels to the right of it is still the last word's end for a
    // double click.
    const QRect last = edit->cursorRect(edit->document()->find(QStringLiteral("beta")));
    QTest::mouseDClick(edit->viewport(), Qt::LeftButton, Qt::NoModifier, last.center() + QPoint(2, 0));
    EXPECT_EQ(edit->textCursor().selectedText(), QStringLiteral("beta"));

    // Online: presses, moves and double clicks do nothing, keys still type.
    CAppGlobalFunc::SetOnLineIdleFlag(0);
    // Puts the caret at 0 with nothing selected. Every one of the following mouse events would
    // move it or select something if it were handled.
    edit->SelectText(0, 0);
    QTest::mouseDClick(edit->viewport(), Qt::LeftButton, Qt::NoModifier, last.center() + QPoint(2, 0));
    QTest::mousePress(edit->viewport(), Qt::LeftButton, Qt::NoModifier, last.center());
    QTest::mouseMove(edit->viewport(), QPoint(1, 1));
    QTest::mouseRelease(edit->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
    EXPECT_EQ(edit->textCursor().position(), 0);
    EXPECT_FALSE(edit->textCursor().hasSelection());
    pou->SetTextChange(false);
    QTest::keyClick(edit, Qt::Key_X);
    // The caret did not move, so x lands in front of the text. Typing goes on online; only the
    // mouse is refused.
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("xalpha beta"));
    EXPECT_TRUE(pou->GetTextChange());
    CAppGlobalFunc::SetOnLineIdleFlag(1);

    // Enter ends it and the view has the keyboard focus again.
    edit->setPlainText(QStringLiteral("Start"));
    // The idle flag is back at 1 before Return is pressed, so the commit takes place in the normal
    // state and stores the new name.
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(pou->GetEditState());
    EXPECT_EQ(initStep()->GetStepName(), QStringLiteral("Start"));
    EXPECT_TRUE(view()->hasFocus());
}

// The pick lists: the current value chosen again closes without a command;
// an action-name list of six short names is half the block wide plus 10; a
// list without rows keeps open on Return and closes on a loss of focus; an
// empty action name leaves no row current and a letter searches from the
// first row; a read-only chart opens none.
TEST_F(EditorWindowTest, ThePickListsByTheirRowsAndTheCurrentValue)
{
    open();
    CSFCStep* step = initStep();
    click(step->GetRect().center());
    QTest::keyClick(view(), Qt::Key_K, Qt::ControlModifier);
    QApplication::processEvents();
    ASSERT_EQ(step->GetActionBlockList()->size(), 1);
    CSFCActionBlock* row = step->GetActionBlockList()->first();

    // No non-internal child: an empty action-name list.
    click(row->GetActionNameRect().center());
    CListBoxEdit* list = pou->GetListBox();
    ASSERT_NE(list, nullptr);
    ASSERT_FALSE(list->IsQualifierList());
    EXPECT_EQ(list->count(), 0);
    // The baseline for most of the test. It already includes the command that Ctrl+K made, and the
    // two following closings must not add to it.
    const int undo = pou->GetUndoCmdList()->size();
    // There is no row that Return could choose, so the list stays open and only the loss of focus
    // closes it.
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_TRUE(pou->GetListBoxState()) << "nothing current: the list stays";
    view()->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(pou->GetListBoxState()) << "a loss of focus closes it";
    EXPECT_EQ(pou->GetUndoCmdList()->size(), undo);

    // The current qualifier chosen again: closed, no command.
    click(row->GetQualifierRect().center());
    list = pou->GetListBox();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->currentItem()->text(), row->GetQualifier());
    // A click on the row that is already current. It counts as a choice and closes the list, but
    // the value equals the stored one and so no command is made.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualItemRect(list->currentItem()).center());
    QApplication::processEvents();
    EXPECT_FALSE(pou->GetListBoxState());
    EXPECT_EQ(pou->GetUndoCmdList()->size(), undo);

    // Six short action names.
    for (const char* action : {"Ab", "Bc", "Cd", "De", "Ef", "Fg"})
        ASSERT_TRUE(pou->AddPOU(vp::PouType::Action, pou->GetPOUName() + QLatin1Char('.') + QLatin1String(action),
                                vp::PouLang::ST));
    // Opens a new window on the same chart. The row belongs to the chart and not to the window, so
    // the pointer remains good.
    open();
    row->SetActionName(QString());
    click(row->GetActionNameRect().center());
    list = pou->GetListBox();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 6);
    // Half the block plus 10, and one more from the way the width is counted. A block 120 wide
    // gives 60 + 10 + 1 = 71. The cast drops a fraction when the width is odd.
    EXPECT_EQ(list->width(), int(row->GetBlockRect().width() / 2 + 10 + 1));
    // An empty name: no row current; a letter searches from the first row.
    EXPECT_EQ(list->currentRow(), -1);
    // The rows are Ab, Bc, Cd, De, Ef and Fg. With no row current the search begins at the top and
    // the first C is Cd.
    QTest::keyClick(list, Qt::Key_C);
    EXPECT_EQ(list->currentItem()->text(), QStringLiteral("Cd"));
    // A current row that is not selected: the search goes round from it.
    list->setCurrentRow(4);
    list->clearSelection();
    ASSERT_TRUE(list->selectedItems().isEmpty());
    QTest::keyClick(list, Qt::Key_B);
    EXPECT_EQ(list->currentItem()->text(), QStringLiteral("Bc"));
    list->setCurrentRow(4);
    list->clearSelection();
    // Since Ef is current but not selected, it is examined first and found at once. With a
    // selected row the search starts behind it, as the repeated S in the qualifier list shows.
    QTest::keyClick(list, Qt::Key_E);
    EXPECT_EQ(list->currentItem()->text(), QStringLiteral("Ef")) << "the current row itself counts";
    list->setCurrentRow(2);
    vp::test::saveScreenshot(win.get(), QStringLiteral("sfc_editor_action_name_list"));
    QTest::keyClick(list, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(row->GetActionName(), QStringLiteral("Cd"));
    // Of all that happened to the lists only this choice made a command, so the count is one above
    // the baseline.
    EXPECT_EQ(pou->GetUndoCmdList()->size(), undo + 1);
    EXPECT_FALSE(pou->GetListBoxState());

    // A read-only chart: the press only selects the block.
    pou->SetPOUReadOnlyOrRW(1);
    // The click is handled up to the selection of the row and stops before the list. The name cell
    // is tried too, because it opens a different list.
    click(row->GetQualifierRect().center());
    EXPECT_TRUE(pou->GetSelectActionBlockFlag());
    EXPECT_FALSE(pou->GetListBoxState());
    click(row->GetActionNameRect().center());
    EXPECT_FALSE(pou->GetListBoxState());
    pou->SetPOUReadOnlyOrRW(0);
}

// A whole branch selected, as the several-parts menu is about to show: paste
// right (14) by the parent's kind, the copied shape and the nearest open
// block; paste after (15) never after a branch that ends closed.
TEST_F(EditorWindowTest, PasteOnAWholeBranchFollowsTheNearestOpenBlock)
{
    CSFCPOU* seq = sfctest::sfcPou(*project, QStringLiteral("Seq"));
    seq->OnInitialUpdate();
    const sfctest::ClosedBranches k = sfctest::buildClosedBranches(seq);
    open(seq);
    struct Case {
        const char* what;
        QList<CSFCElement*> copied;
        int shape;
        CSFCFlow* branch;
        bool right;
    };
    // Copied parts, their shape code, the branch to select and whether paste right must be on. The
    // names come from the chart that buildClosedBranches() puts together. The same copied
    // transition is refused beside one branch and accepted beside another, so the surroundings of
    // the branch decide and not the clipboard alone.
    const QList<Case> cases = {
        {"transition..jump beside a closed alternative branch", {k.t4, k.s4, k.t5, k.j5}, 7, k.a1, true},
        {"transition beside a closed alternative branch in a parallel one", {k.t1}, 1, k.a1, false},
        {"transition beside a closed alternative branch of an open one", {k.t1}, 1, k.c1, true},
        {"jump beside a closed parallel branch", {k.j14}, 5, k.q1, true},
        {"step beside a closed parallel branch in an alternative one", {k.s6}, 0, k.q1, false},
        {"transition..step beside a closed parallel branch", {k.t6, k.s6}, 3, k.q1, false},
    };
    for (const Case& c : cases) {
        sfctest::selectParts(seq, c.copied);
        ASSERT_TRUE(seq->OnEditCopy()) << c.what;
        ASSERT_EQ(seq->GetClipboardLogiclistType(), c.shape) << c.what;
        // Replaces the selection used for copying by the whole branch. The two checks after it
        // make sure that the view sees a complete flow and treats it as several parts.
        sfctest::selectFlow(seq, c.branch);
        ASSERT_TRUE(seq->GetMultiSelected()->IsWholeFlow()) << c.what;
        ASSERT_TRUE(seq->GetMultiSelectedFlag()) << c.what;
        // The centre of the branch's first element lies inside the selection, so the event keeps
        // the branch selected.
        const QPointF inside = c.branch->GetBlockList()->first()->GetElement()->GetRect().center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at(inside));
        QApplication::sendEvent(viewport(), &event);
        ASSERT_EQ(view()->LastContextMenu(), view()->MultiMenu()) << c.what;
        EXPECT_EQ(view()->Action(14)->isEnabled(), c.right) << c.what;
        EXPECT_FALSE(view()->Action(15)->isEnabled()) << c.what;
        // The menus and the edit menu agree.
        EXPECT_EQ(seq->PasteEnabled(14), c.right) << c.what;
    }
}

// A double click on a parallel block's label clears the selection and edits
// the label in place; Enter makes it one command.
TEST_F(EditorWindowTest, ALabelIsEditedInPlace)
{
    CSFCPOU* tank = sfctest::sfcPou(*project, QStringLiteral("Tank"));
    tank->OnInitialUpdate();
    sfctest::Chart c(tank);
    CSFCStep* s2 = c.step("S2");
    // Kind 2 is a parallel block. Each branch holds a single step, and the label is given at the
    // start so there is a text to edit and to return to.
    CSFCLogicBlock* par = c.diverge(2, {c.lone(s2), c.lone(c.step("S3"))}, QStringLiteral("L1"));
    c.root({c.initStep("Init"), c.trans("T1"), par, c.trans("T2"), c.jump("Init")});
    open(tank);
    // Selects a step inside the block first, so that the cleared selection checked below is an
    // effect of the double click on the label.
    click(s2->GetRect().center());
    ASSERT_TRUE(tank->GetSelectedFlag());
    doubleClick(par->GetLabelRect().center());
    EXPECT_FALSE(tank->GetSelectedFlag());
    EXPECT_EQ(tank->GetFirstSelected(), nullptr);
    ASSERT_TRUE(tank->GetEditState());
    EXPECT_EQ(tank->GetEditType(), int(CSFCPOU::Label));
    EXPECT_EQ(tank->GetEditLogicBlock(), par);
    CSFCModifyTextEdit* edit = tank->GetEditCtrl();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("L1"));
    // The editor opens with its whole text selected, so typing replaces the label.
    EXPECT_EQ(edit->textCursor().selectedText(), QStringLiteral("L1"));
    vp::test::saveScreenshot(win.get(), QStringLiteral("sfc_editor_label_edit"));
    const int undo = tank->GetUndoCmdList()->size();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("Merge"));
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(tank->GetEditState());
    EXPECT_EQ(par->GetLabel(), QStringLiteral("Merge"));
    EXPECT_EQ(tank->GetUndoCmdList()->size(), undo + 1);
    // One undo must bring the old label back, which shows that the single command holds the
    // complete change.
    tank->Undo();
    EXPECT_EQ(par->GetLabel(), QStringLiteral("L1"));
}

// Online or on a read-only chart the scene's chart-changing slots change
// nothing; step properties, time overview and options still open their
// dialogs (to look at), and copy still copies.
TEST_F(EditorWindowTest, WhereNothingMayChangeTheSceneOnlyShowsAndCopies)
{
    open();
    CSFCStep* step = addStep();
    ASSERT_NE(step, nullptr);
    click(step->GetRect().center());
    ASSERT_TRUE(pou->OnEditCopy());  // something to paste
    CSFCScene* scene = view()->getScene();
    using Slot = void (CSFCScene::*)();
    // The slots are called directly on the scene, past the disabled menu actions, so each one has
    // to check the state itself. A new slot that changes the chart belongs in this list.
    const QList<QPair<const char*, Slot>> changing = {
        {"step before", &CSFCScene::OnInsertPreviousStep},
        {"step after", &CSFCScene::OnInsertNextStep},
        {"alternative right", &CSFCScene::OnInsertRightAlterNative},
        {"alternative left", &CSFCScene::OnInsertLeftAlterNative},
        {"parallel right", &CSFCScene::OnInsertRightParallel},
        {"parallel left", &CSFCScene::OnInsertLeftParallel},
        {"transition-jump", &CSFCScene::OnInsertTransJump},
        {"entry action", &CSFCScene::OnInsertEntryAction},
        {"exit action", &CSFCScene::OnInsertExitAction},
        {"jump", &CSFCScene::OnInsertSFCJump},
        {"paste right", &CSFCScene::OnExtrasPasteRight},
        {"paste after", &CSFCScene::OnExtrasPasteAfter},
        {"label", &CSFCScene::OnExtrasAddLabel},
        {"add action", &CSFCScene::OnExtrasAddActionOrTrans},
        {"associate", &CSFCScene::OnExtrasAssociateAction},
        {"clear action", &CSFCScene::OnExtrasClearActionOrTrans},
        {"undo", &CSFCScene::OnEditUndo},
        {"redo", &CSFCScene::OnEditRedo},
        {"delete", &CSFCScene::OnEditDel},
        {"cut", &CSFCScene::OnEditCut},
        {"paste", &CSFCScene::OnEditPaste},
    };
    struct Mode {
        const char* name;
        quint8 idle;
        quint8 readOnly;
    };
    for (const Mode& mode : {Mode{"online", 0, 0}, Mode{"read-only", 1, 1}}) {
        SCOPED_TRACE(mode.name);
        // Clears what the previous mode recorded, so that the empty record list checked further
        // down speaks for this mode only.
        ui->reset();
        // The selection is made while editing is still allowed. The slots then have a step to act
        // on and something on the clipboard to paste, so an ignored call is not just a call
        // without a target.
        click(step->GetRect().center());
        ASSERT_TRUE(pou->GetSelectedFlag());
        CAppGlobalFunc::SetOnLineIdleFlag(mode.idle);
        pou->SetPOUReadOnlyOrRW(mode.readOnly);
        // Taken after the mode has been set, so the comparison only shows what the slots do and
        // not the change of mode.
        const QByteArray before = saveBytes(pou);
        const int undo = pou->GetUndoCmdList()->size();
        for (const auto& slot : changing) {
            (scene->*slot.second)();
            // A slot may put its work off to the event loop. Running the queue here assigns a late
            // change to the slot that caused it.
            QApplication::processEvents();
            EXPECT_EQ(saveBytes(pou), before) << slot.first;
            EXPECT_EQ(pou->GetUndoCmdList()->size(), undo) << slot.first;
        }
        EXPECT_TRUE(ui->records().isEmpty()) << "no dialog of a changing verb";
        // Copy still copies.
        QApplication::clipboard()->clear();
        scene->OnEditCopy();
        EXPECT_TRUE(QApplication::clipboard()->mimeData()->hasFormat(CSFCPOU::GetSFCClipBoard()));
        // The three dialogs open, each once.
        for (const char* dialog : {"CStepOptionDialog", "TimeOverview", "dlgoption"})
            ui->expectDialog(QString::fromLatin1(dialog), [](QDialog* d) {
                // The class name of the dialog becomes part of the file name, so the three
                // pictures are kept apart. The second mode writes the same names again.
                vp::test::saveScreenshot(d, QStringLiteral("sfc_editor_dialog_") +
                                                QString::fromLatin1(d->metaObject()->className()));
                return int(QDialog::Rejected);
            });
        scene->OnExtrasStepOption();
        scene->OnExtrasTimeOverview();
        scene->OnExtrasOption();
        // All three expected dialogs have been used up. The bytes are compared once more, since
        // looking at properties and options must not change the chart either.
        EXPECT_EQ(ui->pending(), 0);
        EXPECT_EQ(saveBytes(pou), before);
        CAppGlobalFunc::SetOnLineIdleFlag(1);
        pou->SetPOUReadOnlyOrRW(0);
    }
}

// In an edit the scene's undo, cut, copy, paste and delete work on the
// in-place editor's text and the chart keeps its commands; redo does nothing.
TEST_F(EditorWindowTest, InAnEditTheSceneVerbsWorkOnTheEditorsText)
{
    open();
    addStep();
    addStep();
    // Two steps added and one taken back leave one command on each list. With both lists filled,
    // an undo or redo that went to the chart would show in their sizes.
    pou->Undo();
    const int steps = pou->GetStepCount();
    ASSERT_EQ(pou->GetUndoCmdList()->size(), 1);
    ASSERT_EQ(pou->GetRedoCmdList()->size(), 1);
    click(initStep()->GetRect().center());
    doubleClick(initStep()->GetNameRect().center());
    CSFCModifyTextEdit* edit = pou->GetEditCtrl();
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(pou->GetEditState());
    ASSERT_TRUE(edit->hasFocus());
    CSFCScene* scene = view()->getScene();
    struct Row {
        const char* verb;
        void (CSFCScene::*slot)();
        int start, end;  // the selection before the verb
        const char* text;  // the editor's text after it
        const char* clipboard;  // the clipboard's text after it (null: not looked at)
    };
    // Each row starts with the text of the row before. Copy takes Init, cut takes Step and leaves
    // Init, paste at 4 makes InitStep again, delete at 0 takes the I, undo brings it back, and
    // redo leaves it there. Changing the order changes the expected texts.
    const Row rows[] = {
        {"copy", &CSFCScene::OnEditCopy, 0, 4, "InitStep", "Init"},
        {"cut", &CSFCScene::OnEditCut, 4, 8, "Init", "Step"},
        {"paste", &CSFCScene::OnEditPaste, 4, 4, "InitStep", nullptr},
        {"delete", &CSFCScene::OnEditDel, 0, 0, "nitStep", nullptr},
        {"undo", &CSFCScene::OnEditUndo, 0, 0, "InitStep", nullptr},
        {"redo", &CSFCScene::OnEditRedo, 0, 0, "InitStep", nullptr},
    };
    for (const Row& row : rows) {
        edit->SelectText(row.start, row.end);
        (scene->*row.slot)();
        EXPECT_EQ(edit->toPlainText(), QString::fromLatin1(row.text)) << row.verb;
        if (row.clipboard)
            EXPECT_EQ(QApplication::clipboard()->text(), QString::fromLatin1(row.clipboard)) << row.verb;
        // After every verb the edit is still open and the chart's steps and command lists are as
        // before, so the verb went to the editor alone.
        EXPECT_TRUE(pou->GetEditState()) << row.verb;
        EXPECT_EQ(pou->GetStepCount(), steps) << row.verb;
        EXPECT_EQ(pou->GetUndoCmdList()->size(), 1) << row.verb;
        EXPECT_EQ(pou->GetRedoCmdList()->size(), 1) << row.verb;
    }
    // The text has come back to the stored name by now, so the commit leaves the step as it was.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(initStep()->GetStepName(), QStringLiteral("InitStep"));
}

// A "." asks the input assistant with the text up to it, the stored member
// position just after it: an unknown name gets nothing and typing goes on in
// the editor; a structure's members are offered, and choosing one from the
// pop-up list puts it in at that position without ending the edit.
TEST_F(EditorWindowTest, APeriodOpensTheMembersAndAChoiceKeepsTheEdit)
{
    ui->alwaysDialog(QStringLiteral("CDlgAutoVarDeclare"), [](QDialog*) { return int(QDialog::Rejected); });
    // Declares a structure with two members and a global variable of that type, which gives the
    // assistant something to offer. The project must accept the source, or the offered names would
    // be missing for another reason.
    project->type(QStringLiteral("TYPE PointT : STRUCT x : INT; y : INT; END_STRUCT END_TYPE"))
        .group(QStringLiteral("G"), QStringLiteral("VAR_GLOBAL pt : PointT; END_VAR"));
    ASSERT_TRUE(project->ok()) << project->errors().join('\n').toStdString();
    open();
    struct Row {
        const char* name;
        int position;  // the member position after the "."
        QStringList offered;
        const char* stored;  // the condition after the edit
    };
    // A name without a declaration offers nothing and is simply typed on: a, period, b. The
    // structure's variable offers x and y in the order of their declaration.
    const Row rows[] = {
        {"a", 2, {}, "a.b"},
        {"pt", 3, {QStringLiteral("x"), QStringLiteral("y")}, "pt.x"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        click(trans()->GetRect().center());
        doubleClick(trans()->GetTextRect().center());
        CSFCModifyTextEdit* edit = pou->GetEditCtrl();
        ASSERT_NE(edit, nullptr);
        edit->clear();
        for (const QChar c : QString::fromLatin1(row.name)) {
            // The flag is taken down before each key, so every single character has to raise it
            // again. One check at the end would not notice a key that failed to.
            pou->SetTextChange(false);
            QTest::keyClick(edit, c.toLatin1());
            EXPECT_TRUE(pou->GetTextChange()) << c.toLatin1();
        }
        pou->SetTextChange(false);
        QTest::keyClick(edit, Qt::Key_Period);
        QApplication::processEvents();
        EXPECT_TRUE(pou->GetTextChange());
        // The position counts the characters up to and including the period: 2 for a. and 3 for
        // pt.
        EXPECT_EQ(pou->GetMemberListPos(), row.position);
        EXPECT_EQ(edit->Assistant()->offeredNames(), row.offered);
        EXPECT_EQ(edit->IsAssistantOpen(), !row.offered.isEmpty());
        if (row.offered.isEmpty()) {
            pou->SetTextChange(false);
            QTest::keyClick(edit, Qt::Key_B);
            EXPECT_TRUE(pou->GetTextChange());
        } else {
            CMemberListCtrl* list = edit->Assistant()->GetMemberList();
            ASSERT_NE(list, nullptr);
            ASSERT_TRUE(list->isVisible());
            vp::test::saveScreenshot(win.get(), QStringLiteral("sfc_editor_member_list"));
            // Row 0 is x. Return goes to the list, not to the editor, where the same key would end
            // the edit.
            list->setCurrentRow(0);
            QTest::keyClick(list, Qt::Key_Return);
            QApplication::processEvents();
            EXPECT_TRUE(pou->GetEditState()) << "the choice keeps the edit";
            // The pop-up had the keyboard for a moment. It must give it back, so that typing can
            // go on and the Return below reaches the editor.
            EXPECT_TRUE(edit->hasFocus());
        }
        EXPECT_EQ(edit->toPlainText(), QString::fromLatin1(row.stored));
        QTest::keyClick(edit, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_FALSE(pou->GetEditState());
        EXPECT_EQ(trans()->GetTransText(), QString::fromLatin1(row.stored));
    }
}

// A period typed inside a text asks for the members there, and the chosen
// member goes in right after that period, before the rest of the text.
TEST_F(EditorWindowTest, AMemberChosenInsideATextGoesInAfterItsPeriod)
{
    ui->alwaysDialog(QStringLiteral("CDlgAutoVarDeclare"), [](QDialog*) { return int(QDialog::Rejected); });
    project->type(QStringLiteral("TYPE PointT : STRUCT x : INT; y : INT; END_STRUCT END_TYPE"))
        .group(QStringLiteral("G"), QStringLiteral("VAR_GLOBAL pt : PointT; END_VAR"));
    ASSERT_TRUE(project->ok()) << project->errors().join('\n').toStdString();
    open();
    click(trans()->GetRect().center());
    doubleClick(trans()->GetTextRect().center());
    CSFCModifyTextEdit* edit = pou->GetEditCtrl();
    ASSERT_NE(edit, nullptr);
    edit->clear();
    // Types pt OR b, seven characters, which leaves the caret at 7. Five steps to the left bring
    // it to 2, directly behind pt.
    for (const char c : {'p', 't', ' ', 'O', 'R', ' ', 'b'})
        QTest::keyClick(edit, c);
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(edit, Qt::Key_Left);
    QTest::keyClick(edit, Qt::Key_Period);
    QApplication::processEvents();
    // The period makes the text pt. OR b and the stored position 3. The member y goes in there and
    // gives pt.y OR b, although the text continues behind it.
    EXPECT_EQ(pou->GetMemberListPos(), 3);
    CMemberListCtrl* list = edit->Assistant()->GetMemberList();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->isVisible());
    list->setCurrentRow(1);  // y
    QTest::keyClick(list, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(pou->GetEditState());
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("pt.y OR b"));
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(trans()->GetTransText(), QStringLiteral("pt.y OR b"));
}

// Each of the six menus holds its actions in its order (a dash: a
// separator), and online or read-only a menu offers only what shows.
TEST_F(EditorWindowTest, TheMenusAndWhatTheyOfferWhereNothingMayChange)
{
    open();
    // A reference to the view's own table, good for as long as this window is open. The keys are
    // the same numbers that Action() takes.
    const QMap<int, QAction*>& table = view()->getSFCChildMenu();
    // Turns a menu into a string of keys by looking each action up in the table backwards. An
    // action that is not in the table appears as -1 and so breaks the comparison. With enabledOnly
    // set, separators and disabled actions are left out.
    auto keys = [&table](QMenu* menu, bool enabledOnly) {
        QStringList out;
        for (QAction* a : menu->actions()) {
            if (a->isSeparator()) {
                if (!enabledOnly)
                    out << QStringLiteral("-");
                continue;
            }
            if (!enabledOnly || a->isEnabled())
                out << QString::number(table.key(a, -1));
        }
        return out.join(QLatin1Char(','));
    };
    EXPECT_EQ(keys(view()->BlankMenu(), false), QStringLiteral("0,1,-,2,3"));
    EXPECT_EQ(keys(view()->ActionMenu(), false), QStringLiteral("5"));
    EXPECT_EQ(keys(view()->StepMenu(), false),
              QStringLiteral("6,7,8,9,-,10,11,-,12,13,-,14,15,-,16,17,18,19,-,20,21,5,0,1"));
    EXPECT_EQ(keys(view()->TransMenu(), false),
              QStringLiteral("6,7,22,23,-,10,11,-,24,-,14,15,-,16,17,-,20,21,5,0,1,26"));
    EXPECT_EQ(keys(view()->JumpMenu(), false), QStringLiteral("6,14,-,20,21,5,0,1"));
    EXPECT_EQ(keys(view()->MultiMenu(), false),
              QStringLiteral("6,7,22,23,8,9,-,10,11,-,24,-,14,15,-,20,21,5,0,1"));
    // The full set of keys, with no 25 in it. The menus share these actions, so one action can
    // appear in several of them, and disabling it affects them all.
    EXPECT_EQ(table.keys(), (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                                        21, 22, 23, 24, 26}));
    EXPECT_EQ(table.value(4)->text(), QStringLiteral("变量区（显示\\隐藏）"));
    EXPECT_EQ(table.value(26)->shortcut(), QKeySequence(QStringLiteral("Shift+F2")));
    const QList<QPair<QMenu*, const char*>> shots = {
        {view()->BlankMenu(), "blank"},    {view()->ActionMenu(), "action"}, {view()->StepMenu(), "step_all"},
        {view()->TransMenu(), "transition"}, {view()->JumpMenu(), "jump"},   {view()->MultiMenu(), "several"},
    };
    for (const auto& shot : shots)
        saveMenu(shot.first, QStringLiteral("sfc_editor_menu_") + QString::fromLatin1(shot.second));

    // A step with an action row after the initial step.
    CSFCStep* step = addStep();
    ASSERT_NE(step, nullptr);
    // The step gets an action row, so that the cases can select a row as well as the step itself.
    click(step->GetRect().center());
    QTest::keyClick(view(), Qt::Key_K, Qt::ControlModifier);
    ASSERT_EQ(step->GetActionBlockList()->size(), 1);
    CSFCActionBlock* row = step->GetActionBlockList()->first();
    struct Case {
        const char* what;
        std::function<void()> select;
        QMenu* (CSFCView::*menu)() const;
        const char* offered;
    };
    // Each case makes its own selection by a function, since the row and the run need more than
    // one fixed point. The last column lists the keys that stay on: 2 and 3 for the blank place,
    // 19 for step properties and 20 for copy. The initial step has no 20, because it is not
    // copied.
    const QList<Case> cases = {
        {"blank", [this] { click(QPointF(900, 900)); }, &CSFCView::BlankMenu, "2,3"},
        {"action row", [this, row] { click(row->GetQualifierRect().center()); }, &CSFCView::ActionMenu, ""},
        {"initial step", [this] { click(initStep()->GetRect().center()); }, &CSFCView::StepMenu, "19"},
        {"step", [this, step] { click(step->GetStepRect().center()); }, &CSFCView::StepMenu, "19,20"},
        {"transition", [this] { click(trans()->GetRect().center()); }, &CSFCView::TransMenu, "20"},
        {"several",
         [this, step] {
             // A plain click followed by a Shift click spans the run from the transition to the
             // step, which brings up the menu for several parts.
             click(trans()->GetRect().center());
             click(step->GetStepRect().center(), Qt::ShiftModifier);
         },
         &CSFCView::MultiMenu, "20"},
    };
    struct Mode {
        const char* name;
        quint8 idle;
        quint8 readOnly;
    };
    for (const Mode& mode : {Mode{"online", 0, 0}, Mode{"read-only", 1, 1}}) {
        CAppGlobalFunc::SetOnLineIdleFlag(mode.idle);
        pou->SetPOUReadOnlyOrRW(mode.readOnly);
        for (const Case& c : cases) {
            c.select();
            // The same corner position serves all cases. It need not lie on the selected element,
            // because the menu is chosen by what is selected.
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5));
            QApplication::sendEvent(viewport(), &event);
            ASSERT_EQ(view()->LastContextMenu(), (view()->*c.menu)()) << mode.name << " " << c.what;
            // The undo/redo rule asks for the idle state alone: on a
            // read-only chart the blank menu keeps undo (which the scene
            // then refuses).
            const QString offered = mode.readOnly && c.menu == &CSFCView::BlankMenu
                                        ? QStringLiteral("0,") + QString::fromLatin1(c.offered)
                                        : QString::fromLatin1(c.offered);
            EXPECT_EQ(keys(view()->LastContextMenu(), true), offered) << mode.name << " " << c.what;
            // Pictures are taken for the online mode only; the read-only mode would write files of
            // the same name over them.
            if (mode.idle == 0)
                saveMenu(view()->LastContextMenu(), QStringLiteral("sfc_editor_online_menu_") + QString::fromLatin1(c.what));
        }
        CAppGlobalFunc::SetOnLineIdleFlag(1);
        pou->SetPOUReadOnlyOrRW(0);
    }
    // The jump (after the transitions, at the chart's end) online.
    CAppGlobalFunc::SetOnLineIdleFlag(0);
    CSFCJump* j = nullptr;
    // Walks the whole map and keeps the last jump found. The chart has a single jump at this
    // point, so it is the one at the end.
    for (CSFCElement* e : pou->GetElementMap())
        if (auto* found = qobject_cast<CSFCJump*>(e))
            j = found;
    ASSERT_NE(j, nullptr);
    click(j->GetRect().center());
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5));
    QApplication::sendEvent(viewport(), &event);
    ASSERT_EQ(view()->LastContextMenu(), view()->JumpMenu());
    // Copying is all that remains for a jump online, as it changes nothing in the chart.
    EXPECT_EQ(keys(view()->JumpMenu(), true), QStringLiteral("20"));
    CAppGlobalFunc::SetOnLineIdleFlag(1);
}

// A step or transition inside a run of its flow cannot be deleted or cut; the
// same element as a whole branch can, unless its branch block would lose its
// last open path.
TEST_F(EditorWindowTest, DeleteAndCutOfAnElementByItsPlace)
{
    CSFCPOU* tank = sfctest::sfcPou(*project, QStringLiteral("Tank"));
    tank->OnInitialUpdate();
    sfctest::Chart c(tank);
    CSFCStep* s2 = c.step("S2");
    CSFCTransition* tb = c.trans("Tb");
    CSFCStep* pa = c.step("Pa");
    CSFCTransition* ta = c.trans("Ta");
    CSFCTransition* tc = c.trans("Tc");
    // The chart offers one example of each situation. S2 and Tc have neighbours in their own flow.
    // Tb and Pa are alone in their branches. Ta is alone as well, but the branch beside it ends in
    // a jump, so without Ta no path would lead on to S8.
    c.root({c.initStep("Init"), c.trans("T1"), s2,
            c.diverge(1, {c.seq({c.trans("T2"), c.step("S3"), c.trans("T3")}), c.lone(tb)}), c.step("S4"),
            c.trans("T5"), c.diverge(2, {c.lone(pa), c.lone(c.step("Pb"))}), c.trans("T6"), c.step("S7"),
            c.diverge(1, {c.lone(ta), c.seq({tc, c.jump("Init")})}), c.step("S8"), c.trans("T8"), c.jump("Init")});
    open(tank);
    struct Case {
        const char* what;
        CSFCElement* element;
        bool whole;
        bool deletable;
    };
    // The third column says whether the element fills its whole branch, the fourth whether it may
    // go. They differ only for Ta, which is where the rule of the last open path applies.
    const Case cases[] = {
        {"a step in the root's run", s2, false, false},
        {"a transition in a branch's run", tc, false, false},
        {"a transition as a whole branch", tb, true, true},
        {"a step as a whole parallel branch", pa, true, true},
        {"the last open branch", ta, true, false},
    };
    for (const Case& k : cases) {
        click(k.element->GetRect().center());
        ASSERT_EQ(tank->GetMultiSelected()->GetSingleElement(), k.element) << k.what;
        ASSERT_EQ(tank->GetMultiSelected()->IsWholeFlow(), k.whole) << k.what;
        EXPECT_EQ(view()->Action(5)->isEnabled(), k.deletable) << k.what;
        EXPECT_EQ(view()->Action(21)->isEnabled(), k.deletable) << k.what;
        // The number of elements in the whole chart, which drops when a branch goes. It is taken
        // before the key so that each case has its own measure.
        const int blocks = tank->GetElementMap().size();
        QTest::keyClick(view(), Qt::Key_Delete);
        QApplication::processEvents();
        // The key must agree with the action: where delete is off, pressing it leaves the number
        // unchanged.
        EXPECT_EQ(tank->GetElementMap().size() < blocks, k.deletable) << k.what;
        // Puts a deleted branch back, so the next case finds the full chart. Where nothing was
        // deleted, no undo may run, as it would have no command of this case to take back.
        if (tank->GetElementMap().size() < blocks)
            tank->Undo();
    }
}

// Undo is on in an edit only once its text was changed (the view holding the
// keyboard while the edit goes on); redo is off in an edit.
TEST_F(EditorWindowTest, UndoInAnEditWaitsForAChangedText)
{
    open();
    addStep();
    addStep();
    // Leaves a command on either list, so the chart itself would allow both undo and redo. What
    // the menu shows below is then due to the edit.
    pou->Undo();
    ASSERT_FALSE(pou->GetUndoCmdList()->isEmpty());
    ASSERT_FALSE(pou->GetRedoCmdList()->isEmpty());
    click(initStep()->GetRect().center());
    doubleClick(initStep()->GetNameRect().center());
    CSFCModifyTextEdit* edit = pou->GetEditCtrl();
    ASSERT_NE(edit, nullptr);
    for (const bool typed : {false, true}) {
        SCOPED_TRACE(typed ? "typed" : "untouched");
        edit->setFocus();
        QApplication::processEvents();
        // Both rounds begin with the flag down and use the same editor. Only the second types a
        // character, which raises it.
        pou->SetTextChange(false);
        if (typed)
            QTest::keyClick(edit, Qt::Key_X);
        // A press held in the editor keeps the edit when the view takes the
        // keyboard.
        QTest::mousePress(edit->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
        view()->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(pou->GetEditState());
        // The state under test is an open edit with the keyboard in the view. Both halves are
        // asserted, since losing either would make the menu follow another rule.
        ASSERT_FALSE(edit->hasFocus());
        win->refreshMenuState();
        EXPECT_EQ(menuEnabled(20100), typed);
        EXPECT_FALSE(menuEnabled(20200));
        // Releasing ends the held press, so the second round can begin with a new one.
        QTest::mouseRelease(edit->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    }
}

// A chart tip comes from the point under the mouse in the viewport, its
// corner included.
TEST_F(EditorWindowTest, TheTipIsThatOfThePointInTheViewport)
{
    open();
    // Scrolled to the origin, so that the step's corner is in sight and the mapping does not
    // depend on where the view was opened.
    view()->horizontalScrollBar()->setValue(0);
    view()->verticalScrollBar()->setValue(0);
    const QRectF body = initStep()->GetStepRect();
    const QPoint corner = view()->mapFromScene(body.topLeft());
    // The corner must map to a whole pixel and back without rounding. Otherwise the point could
    // lie just outside the step and the tip would be missing for that reason.
    ASSERT_EQ(view()->mapToScene(corner), body.topLeft());
    // The frame is what makes the corner a sharp test. Taken as a point of the view instead of the
    // viewport, it would be shifted by the frame's width and leave the step.
    ASSERT_GT(view()->frameWidth(), 0) << "the viewport lies inside the view's frame";
    QToolTip::hideText();
    // The event gets the local point for the lookup and the global one for placing the tip. Any
    // older tip was hidden before, so the text read afterwards is new.
    QHelpEvent help(QEvent::ToolTip, corner, viewport()->mapToGlobal(corner));
    QApplication::sendEvent(viewport(), &help);
    EXPECT_TRUE(QToolTip::text().startsWith(QStringLiteral("InitStep:\r\n"))) << QToolTip::text().toStdString();
    QToolTip::hideText();
}

// The lookups of the selection's Part: the project tree's node of a POU, the
// width of a text in the chart font, and no help page.
TEST_F(EditorWindowTest, TreeNodeTextWidthAndHelp)
{
    CStation* station = CAppGlobalFunc::GetStation();
    ASSERT_NE(station, nullptr);
    // Adds the node only where the project has not made one, so the test works with either kind of
    // tree and makes no second node of the same name.
    if (!station->FindPouTreeNode(QStringLiteral("Main")))
        station->AddPouTreeNode(QStringLiteral("Main"), station->GetProgramRootNode());
    // The tree holds Main, while the lookups ask for main and MAIN. Both must give the same node,
    // so case does not count. A name without a node gives null.
    CPOUTreeNode* node = pou->GetSelectedNode(QStringLiteral("main"));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node, station->FindPouTreeNode(QStringLiteral("MAIN")));
    EXPECT_EQ(pou->GetSelectedNode(QStringLiteral("Nope")), nullptr);
    const QString text = QStringLiteral("Start AND 步骤");
    // The width is that of the bounding rectangle in the chart's own font plus 2. An empty text
    // therefore measures 2 and not 0.
    EXPECT_EQ(pou->GetStringWidth(text), QFontMetrics(pou->GetFont()).boundingRect(text).width() + 2);
    EXPECT_EQ(pou->GetStringWidth(QString()), 2);
    // A page is set first, so that the empty address found after OnHelp() is an effect of the call
    // and not the state from before.
    CAppGlobalFunc::SetHelpURL(QStringLiteral("sfc.htm"), 3);
    pou->OnHelp();
    EXPECT_TRUE(CAppGlobalFunc::GetHelpURL().isEmpty());
}
