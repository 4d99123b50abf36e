// The CFC editor window on a main-window double offscreen: the splitter,
// the sheet and zoom, the context menus and keys, the menu-state refresh,
// and the mouse gestures sent as real events to the viewport.

#include "EditTestSupport.h"

#include <cfc/CCFCEditorWin.h>
#include <cfc/CCFCScene.h>
#include <cfc/CCFCView.h>

#include <common/UiHost.h>
#include <projdata/CEditorMainWinBase.h>
#include <projdata/CStation.h>
#include <projdata/Messages.h>
#include <projdata/VarContainers.h>
#include <sharedinfo/CGlobalFunc.h>
#include <cfc/CFCLine.h>
#include <iec/ElementTextInfo.h>
#include <testsupport/Screenshot.h>
#include <testsupport/ScriptedUiHost.h>
#include <base/Paths.h>
#include <varmodel/CDlgVarDetail.h>
#include <varmodel/CGlobalVarView.h>
#include <varmodel/CLocaldbView.h>
#include <cfc/CModifyTextEdit.h>
#include <sharedinfo/COptionsInfo.h>
#include <sharedinfo/CHelpManager.h>
#include <sharedinfo/CAutoCompleteListCtrl.h>
#include <QLineEdit>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QPushButton>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QApplication>
#include <QClipboard>
#include <QDataStream>
#include <QDropEvent>
#include <QMimeData>
#include <QDialog>
#include <QGuiApplication>
#include <QGraphicsLineItem>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QSplitter>
#include <QInputMethodEvent>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QTreeWidget>

#include <climits>
#include <cmath>
#include <limits>

using namespace cfctest;

namespace {

// The workbench's main window as the editor reads it: the edit menu ids,
// the input assistant 20900, the entries 27 and 32826 and the CFC tool bar.
class MainWinDouble : public CEditorMainWinBase {
public:
    MainWinDouble()
    {
        for (int id : {27, 20100, 20200, 20300, 20400, 20500, 20600, 20700, 20800, 20900, 32826})
            menu.insert(id, new QAction(QString::number(id), this));
        for (int id = 90100; id <= 91100; id += 100)
            tools.insert(id, new QAction(QString::number(id), this));
    }
    QMap<int, QAction*> GetActionMap() const override { return menu; }
    QMap<int, QAction*> GetEditActionMap() const override { return menu; }
    QMap<int, QAction*> GetToolBarActionMap(int language) const override
    {
        return language == 1 ? tools : QMap<int, QAction*>();
    }
    QObject* GetProMgrDock() const override { return nullptr; }
    QMdiArea* GetWorkArea() const override { return nullptr; }
    bool IsEditAllowed() const override { return true; }

    QMap<int, QAction*> menu;
    QMap<int, QAction*> tools;
};

class EditorWindowTest : public EditTest {
protected:
    void SetUp() override
    {
        EditTest::SetUp();
        CCFCView::SetContextMenuShown(false);
        ui.alwaysMessage(QString(), vp::ui::Ok);
        main = std::make_unique<MainWinDouble>();
        CAppGlobalFunc::SetMainFrmHwnd(main.get());
    }
    void TearDown() override
    {
        win.reset();
        CAppGlobalFunc::SetMainFrmHwnd(nullptr);
        main.reset();
        CCFCView::SetContextMenuShown(true);
        EditTest::TearDown();
    }
    CCFCEditorWin* open(CPOU* p = nullptr)
    {
        win = std::make_unique<CCFCEditorWin>(p ? p : pou);
        win->resize(900, 700);
        win->show();
        win->setInactiveView(true);
        view()->setFocus();
        QApplication::processEvents();
        return win.get();
    }
    CCFCView* view() const { return win->getCFCView(); }
    QWidget* viewport() const { return view()->viewport(); }
    QPoint at(QPoint scene) const { return view()->mapFromScene(scene); }
    void mouse(QEvent::Type type, QPoint scene, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        // The application keeps the modifiers of the last key event: a
        // Ctrl key sent before would turn clicks into Ctrl clicks.
        // (the application takes them from key presses; no key acts on O).
        QKeyEvent up(QEvent::KeyPress, Qt::Key_O, Qt::NoModifier);
        QApplication::sendEvent(view(), &up);
        const QPoint local = at(scene);
        QMouseEvent event(type, local, viewport()->mapToGlobal(local), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(viewport(), &event);
    }
    void press(QPoint p, Qt::MouseButton b = Qt::LeftButton) { mouse(QEvent::MouseButtonPress, p, b, b); }
    void moveTo(QPoint p, Qt::MouseButtons held = Qt::LeftButton) { mouse(QEvent::MouseMove, p, Qt::NoButton, held); }
    void release(QPoint p, Qt::MouseButton b = Qt::LeftButton) { mouse(QEvent::MouseButtonRelease, p, b, Qt::NoButton); }
    void doubleClick(QPoint p)
    {
        press(p);
        release(p);
        mouse(QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton);
        release(p);
    }
    // Opens the in-place editor on the element's text, empty, and types the
    // characters as key presses (so that the typing aids run).
    CModifyTextEdit* typeInto(CCFCElement* e, const char* typed)
    {
        select({e});
        doubleClick(e->GetTextRect().center().toPoint());
        CModifyTextEdit* edit = pou->GetEditCtrl();
        if (!edit)
            return nullptr;
        edit->clear();
        for (const char* c = typed; *c; ++c) {
            QKeyEvent press(QEvent::KeyPress, QChar::fromLatin1(*c).toUpper().unicode(), Qt::NoModifier,
                            QString(QChar::fromLatin1(*c)));
            QApplication::sendEvent(edit, &press);
        }
        return edit;
    }
    // Types the text over the selection and presses Enter; the commit runs
    // through the queued signal.
    void typeAndEnter(const QString& text)
    {
        CModifyTextEdit* edit = pou->GetEditCtrl();
        ASSERT_NE(edit, nullptr);
        edit->insertPlainText(text);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(edit, &enter);
        QApplication::processEvents();
    }
    void click(QPoint p)
    {
        press(p);
        release(p);
    }
    void key(int k, Qt::KeyboardModifiers mods = Qt::ControlModifier)
    {
        QKeyEvent event(QEvent::KeyPress, k, mods);
        QApplication::sendEvent(view(), &event);
    }
    void pointCursorAt(QPoint scene) { vp::ui::setCursorPos(viewport()->mapToGlobal(at(scene))); }
    QMenu* contextMenu()
    {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5));
        QApplication::sendEvent(viewport(), &event);
        return view()->LastContextMenu();
    }
    void shot(const QString& name) { vp::test::saveScreenshot(win.get(), name); }
    // Searches the chart (case matched, not whole words) and jumps to the
    // first hit as the find results window does, through the meta object
    // (it falls back to the error positioning, which shows no hit,
    // otherwise). The number of hits; 0 jumps nowhere.
    int jumpToFindHit(const QString& text)
    {
        const int hits = pou->OnSearch(text, true, false);
        if (hits == 0)
            return 0;
        const auto hit = pou->FindResults().first();
        CElementPosition position;
        position.SetCFCElementAndPin(short(hit.id), 0, 0);
        position.SetPartCode(hit.kind);
        position.SetTextOffset(hit.index);
        position.SetTextLength(hit.length);
        EXPECT_TRUE(QMetaObject::invokeMethod(pou, "FixElementPositionWhenCFCFind", Qt::DirectConnection,
                                              Q_ARG(CElementPosition*, &position)));
        return hits;
    }
    // A POU name dragged from the library (or the project tree, the other
    // format) and dropped on the chart at the scene point.
    void dropName(const QByteArray& name, QPoint where)
    {
        pointCursorAt(where);
        auto* data = new QMimeData;
        data->setData(QStringLiteral("application/x-FBOrFUNName"), QByteArray("OTHER"));
        data->setData(QStringLiteral("prgmgrdragdrop/fb_fun_pou_name"), name);
        // A drop reaches the widget that accepted the drag's entry.
        QDragEnterEvent enter(at(where), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(at(where), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport(), &drop);
        delete data;
    }

    vp::test::ScriptedUiHost ui;
    std::unique_ptr<MainWinDouble> main;
    std::unique_ptr<CCFCEditorWin> win;
};

TEST_F(EditorWindowTest, SplitterHoldsThePaneAboveTheChartByPouType)
{
    struct Case {
        const char* pou;
        bool global;
    } cases[] = {{"Main", true}, {"FbIo", false}, {"FnAdd", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pou);
        CPOU* p = project->pouNamed(QString::fromLatin1(c.pou));
        ASSERT_NE(p, nullptr);
        open(p);
        QSplitter* s = win->splitter();
        ASSERT_EQ(s->count(), 2);
        EXPECT_EQ(s->orientation(), Qt::Vertical);
        EXPECT_EQ(s->widget(1), view());
        if (c.global) {
            EXPECT_TRUE(qobject_cast<CGlobalVarView*>(win->getVarWin()));
            EXPECT_EQ(s->widget(0), win->getVarWin());
        } else {
            auto* local = qobject_cast<CLocaldbView*>(win->getVarWin());
            ASSERT_TRUE(local);
            EXPECT_EQ(s->widget(0), local->paneWidget());
        }
        EXPECT_FALSE(win->save());
        shot(QStringLiteral("cfc_editor_window_%1").arg(QString::fromLatin1(c.pou)));
        win.reset();
    }
}

TEST_F(EditorWindowTest, SheetOfA4FitsWholeGridSteps)
{
    pou->SetPagesize(QStringLiteral("a4"));
    EXPECT_EQ(pou->GetViewWidth(), 1122);
    EXPECT_EQ(pou->GetViewHeight(), 793);
    open();
    ASSERT_EQ(pou->GetGridWidth(), 20);
    EXPECT_EQ(pou->GetViewWidth(), 57 * 20);
    EXPECT_EQ(pou->GetViewHeight(), 40 * 20);
    EXPECT_EQ(view()->getScene()->sceneRect(), QRectF(0, 0, 1140, 800));
}

TEST_F(EditorWindowTest, ASmallerSheetReportsElementsLeftOutsideOnce)
{
    // One element far out on the A0 sheet, one near the origin.
    addOutput(pou, QStringLiteral("A"), 100, 40);
    CCFCOutput* far = addOutput(pou, QStringLiteral("B"), 2000, 1200);
    open();
    const QString text = QStringLiteral("因为更换了小纸张，有元件不在当前pou可视区内。");
    auto told = [this, &text]() { return ui.messageTexts().count(text); };
    ASSERT_EQ(told(), 0);

    // A paper change that leaves it outside tells once; so does applying
    // the sheet again; moving it back inside silences both.
    pou->SetPagesize(QStringLiteral("A4"));
    EXPECT_EQ(told(), 1);
    EXPECT_EQ(far->GetPosition(), QPoint(2000, 1200));
    shot(QStringLiteral("cfc_editor_smaller_paper"));
    pou->ResetCFCViewSize();
    EXPECT_EQ(told(), 2);
    EXPECT_EQ(view()->sceneRect(), QRectF(0, 0, pou->GetViewWidth(), pou->GetViewHeight()));
    for (const auto& r : ui.records())
        if (r.text == text)
            EXPECT_EQ(r.title, QStringLiteral("提示"));
    far->SetPosition(QPoint(200, 200));
    far->LayoutOffLine(pou);
    pou->ResetCFCViewSize();
    pou->SetPagesize(QStringLiteral("B5"));
    EXPECT_EQ(told(), 2);
}

TEST_F(EditorWindowTest, ZoomMovesElementsAndStoredCommandsToTheNewGrid)
{
    CCFCOutput* a = addOutput(pou, QStringLiteral("A"), 100, 40);
    CCFCOutput* b = addOutput(pou, QStringLiteral("B"), 300, 200);
    open();
    b->SetPosition(QPoint(110, 240));  // off the grid: integer division
    auto* move = new CMoveElementCmd(100, 40, 200, 80);
    move->AddElement(a);
    pou->PushCommand(move);
    pou->CFCViewZoom(1.5f);
    EXPECT_EQ(pou->GetGridWidth(), 30);
    EXPECT_EQ(a->GetPosition(), QPoint(150, 60));
    EXPECT_EQ(b->GetPosition(), QPoint(150, 360));
    EXPECT_EQ(move->StartPoint(), QPoint(150, 60));
    EXPECT_EQ(move->EndPoint(), QPoint(300, 120));
    shot(QStringLiteral("cfc_editor_zoom_150"));

    // Refused ratios leave zoom, grid and positions as they are.
    const float refused[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity(), 0.0f, 0.05f, 0.0999f, -1.0f, 10.01f, 1e30f};
    for (float r : refused) {
        SCOPED_TRACE(r);
        pou->CFCViewZoom(r);
        EXPECT_FLOAT_EQ(pou->GetCFCViewCurrentRatio(), 1.5f);
        EXPECT_EQ(pou->GetGridWidth(), 30);
        EXPECT_EQ(a->GetPosition(), QPoint(150, 60));
    }
    pou->CFCViewZoom(1.50005f);  // the same ratio within 0.0001
    EXPECT_EQ(a->GetPosition(), QPoint(150, 60));
    pou->CFCViewZoom(1.0f);
    EXPECT_EQ(a->GetPosition(), QPoint(100, 40));

    // The zoom reset: ratio 1 and the positions back by the grid of the
    // ratio it had; the view takes the sheet.
    pou->CFCViewZoom(1.5f);
    pou->ResetCFCElementShape();
    EXPECT_FLOAT_EQ(pou->GetCFCViewCurrentRatio(), 1.0f);
    EXPECT_EQ(pou->GetGridWidth(), 20);
    EXPECT_EQ(a->GetPosition(), QPoint(100, 40));
    EXPECT_EQ(view()->sceneRect(), QRectF(0, 0, pou->GetViewWidth(), pou->GetViewHeight()));
}

TEST_F(EditorWindowTest, ContextMenusFollowTheSelectionKind)
{
    CCFCOutput* out = addOutput(pou, QStringLiteral("A"), 200, 100);
    CCFCBox* box = addBox(pou, QStringLiteral("ADD"), 400, 100);
    open();
    EXPECT_EQ(contextMenu(), view()->BlankMenu());
    select({out});
    EXPECT_EQ(contextMenu(), view()->ElementMenu());
    EXPECT_TRUE(view()->Action(18)->isEnabled());   // set/reset on an output
    EXPECT_FALSE(view()->Action(19)->isEnabled());  // EN/ENO only on boxes
    select({box});
    contextMenu();
    EXPECT_FALSE(view()->Action(18)->isEnabled());
    EXPECT_FALSE(view()->Action(26)->isEnabled());  // an operator has nothing to view
    select({out, box});
    EXPECT_EQ(contextMenu(), view()->SelectionMenu());
    pou->RemoveAllSelect();
    selectPin(box->GetInputPin(1));
    EXPECT_EQ(contextMenu(), view()->PinMenu());

    // A read-only chart: the blank menu offers 0-10 disabled, 16 enabled.
    pou->RemoveAllSelect();
    pou->SetPOUReadOnlyOrRW(1);
    EXPECT_EQ(contextMenu(), view()->BlankMenu());
    for (int id : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10})
        EXPECT_FALSE(view()->Action(id)->isEnabled()) << id;
    EXPECT_TRUE(view()->Action(16)->isEnabled());
    vp::test::saveScreenshot(view()->BlankMenu(), QStringLiteral("cfc_editor_blank_menu_readonly"));
    pou->SetPOUReadOnlyOrRW(0);

    // The keys follow the enabled states the last menu set: after the
    // read-only menu Ctrl+I does nothing until a menu enables it again.
    key(Qt::Key_I);
    EXPECT_EQ(pou->GetInsertModel(), 0);
    contextMenu();
    // A right click in insert mode ends it and shows no menu.
    key(Qt::Key_O);  // no row: nothing
    key(Qt::Key_I);
    ASSERT_EQ(pou->GetInsertModel(), 1);
    EXPECT_EQ(contextMenu(), nullptr);
    EXPECT_EQ(pou->GetInsertModel(), 0);
}

// The workbench's edit commands while a text is edited in place reach the
// editor, never the chart's history; select-all waits for online-idle; the
// element that follows the mouse goes when the chart loses the focus; a tool
// bar insert prepares the element at the cursor wherever it is.
TEST_F(EditorWindowTest, TheSceneVerbsAroundAnOpenEditAndTheInsertMode)
{
    CCFCInput* in = addInput(pou, QStringLiteral("A"), 100, 100);
    CCFCOutput* out = addOutput(pou, QStringLiteral("B"), 400, 100);
    open();
    QApplication::setActiveWindow(win.get());
    const auto edit = [&] {
        pou->RemoveAllSelect();
        doubleClick(in->GetTextRect().center().toPoint());
        return pou->GetEditCtrl();
    };
    // One command on the undo list: undo while editing leaves it there.
    ASSERT_NE(edit(), nullptr);
    pou->GetEditCtrl()->selectAll();
    typeAndEnter(QStringLiteral("N"));
    ASSERT_EQ(in->GetElementText(), QStringLiteral("N"));
    ASSERT_EQ(pou->GetUndoCmdList()->size(), 1);
    ASSERT_NE(edit(), nullptr);
    ASSERT_TRUE(view()->IsFocusInView());
    win->undo();
    EXPECT_EQ(pou->GetUndoCmdList()->size(), 1);
    EXPECT_EQ(in->GetElementText(), QStringLiteral("N"));
    EXPECT_EQ(pou->GetEditCtrl()->toPlainText(), QStringLiteral("N"));
    pou->DoStopCFCEditState();
    // One command on the redo list: redo while editing leaves it there.
    view()->setFocus();
    key(Qt::Key_Z);
    ASSERT_EQ(in->GetElementText(), QStringLiteral("A"));
    ASSERT_EQ(pou->GetRedoCmdList()->size(), 1);
    ASSERT_NE(edit(), nullptr);
    win->redo();
    EXPECT_EQ(pou->GetRedoCmdList()->size(), 1);
    EXPECT_EQ(in->GetElementText(), QStringLiteral("A"));

    // Paste while editing: copied elements never go into the text, a plain
    // text does.
    struct Clip {
        const char* what;
        const char* format;
        const char* after;
    };
    for (const Clip& c : {Clip{"elements", "CFC_Clipboard_V4", "A"}, Clip{"text", "text/plain", "AXY"}}) {
        SCOPED_TRACE(c.what);
        auto* data = new QMimeData;
        data->setData(QString::fromLatin1(c.format), QByteArray("XY"));
        QApplication::clipboard()->setMimeData(data);
        CModifyTextEdit* editor = pou->GetEditCtrl();
        ASSERT_NE(editor, nullptr);
        editor->setPlainText(QStringLiteral("A"));
        editor->moveCursor(QTextCursor::End);
        win->paste();
        EXPECT_EQ(editor->toPlainText(), QString::fromLatin1(c.after));
    }
    pou->GetEditCtrl()->setPlainText(QStringLiteral("A"));
    pou->DoStopCFCEditState();
    QApplication::processEvents();
    ASSERT_EQ(pou->GetEditCtrl(), nullptr);

    // Select-all only while online-idle.
    view()->setFocus();
    pou->RemoveAllSelect();
    CAppGlobalFunc::SetOnLineIdleFlag(0);
    key(Qt::Key_A);
    EXPECT_EQ(pou->GetSelectState(), 0);
    CAppGlobalFunc::SetOnLineIdleFlag(1);
    key(Qt::Key_A);
    EXPECT_EQ(pou->GetSelectState(), 2);
    pou->RemoveAllSelect();

    // Losing the focus in insert mode drops the element that follows the
    // mouse; the next click inserts nothing.
    const QPoint free(300, 400);
    pointCursorAt(free);
    key(Qt::Key_I);
    ASSERT_EQ(pou->GetInsertModel(), 1);
    ASSERT_NE(pou->GetCFCElementPrepareToInsert(), nullptr);
    auto* elsewhere = new QLineEdit(win.get());
    elsewhere->show();
    elsewhere->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(pou->GetInsertModel(), 0);
    EXPECT_EQ(pou->GetCFCElementPrepareToInsert(), nullptr);
    const int elements = pou->Elements().size();
    view()->setFocus();
    click(free);
    EXPECT_EQ(pou->Elements().size(), elements);
    delete elsewhere;

    // A tool bar insert with the cursor outside the view prepares the
    // element there, out of sight.
    vp::ui::setCursorPos(viewport()->mapToGlobal(QPoint(-50, -50)));
    view()->getScene()->OnInsertInput();
    CCFCElement* prepared = pou->GetCFCElementPrepareToInsert();
    ASSERT_NE(prepared, nullptr);
    EXPECT_FALSE(view()->visibleRect().contains(prepared->GetPosition()));
    pou->CancelInsertMode();
    EXPECT_EQ(out->GetElementText(), QStringLiteral("B"));
}

// What the context menu offers for what a click selected: paste only with
// copied elements on the clipboard, variable properties only for a variable
// of the chart's own, a pin's delete only where a pin can go or a line
// hangs, negate always.
TEST_F(EditorWindowTest, TheMenuEntriesFollowWhatTheClickSelected)
{
    project->group(QStringLiteral("LIBG"), QStringLiteral("VAR_GLOBAL LV : INT; END_VAR"), vp::GroupFlag::Library);
    ASSERT_TRUE(project->ok()) << project->errors().join('\n').toStdString();
    CCFCBox* add = addBox(pou, QStringLiteral("ADD"), 400, 100);
    CCFCBox* fn = addBox(pou, QStringLiteral("FnAdd"), 400, 300);
    CCFCBox* ton = addBox(pou, QStringLiteral("TON"), 400, 500, QStringLiteral("T1"));
    CCFCBox* grown = addBox(pou, QStringLiteral("ADD"), 400, 700);
    CCFCInput* own = addInput(pou, QStringLiteral("Main"), 100, 100);
    CCFCInput* constant = addInput(pou, QStringLiteral("5"), 100, 200);
    CCFCInput* library = addInput(pou, QStringLiteral("LV"), 100, 300);
    CCFCInput* local = addInput(pou, QStringLiteral("N"), 100, 400);
    CCFCInput* feed = addInput(pou, QStringLiteral("T#1S"), 100, 560);
    CCFCJump* jump = addJump(pou, QStringLiteral("L1"), 800, 100);
    CCFCLabel* label = addLabel(pou, QStringLiteral("L1"), 800, 200);
    CCFCReturn* ret = addReturn(pou, 800, 300);
    CCFCComment* note = addComment(pou, QStringLiteral("note"), 800, 400);
    link(pou, feed->GetOutputPin(0), ton->GetInputPinByName(QStringLiteral("PT")));
    open();
    // Everything in view: a click selects only what the user sees.
    win->resize(1300, 1400);
    QApplication::processEvents();
    ASSERT_TRUE(view()->visibleRect().contains(grown->GetBoundingRect())) << view()->visibleRect().height();
    // A third input, through the key of "多输入".
    click(grown->GetBodyRect().center().toPoint());
    ASSERT_EQ(pou->GetSingleSelectElement(), grown);
    key(Qt::Key_D);
    ASSERT_EQ(grown->GetInputPinCount(), 4);  // EN and three inputs

    auto* copied = new QMimeData;
    copied->setData(QStringLiteral("CFC_Clipboard_V4"), QByteArray("x"));
    auto* text = new QMimeData;
    text->setText(QStringLiteral("N"));
    struct Row {
        const char* what;
        CCFCElement* element;  // clicked on its body
        CCFCPin* pin;          // or clicked on the pin
        QMimeData* clipboard;  // put on the clipboard first, or none
        int id;
        bool enabled;
    };
    const QList<Row> rows = {
        {"paste, plain text", nullptr, nullptr, text, 9, false},
        {"paste, copied elements", nullptr, nullptr, copied, 9, true},
        {"properties, a local input", local, nullptr, nullptr, 27, true},
        {"properties, an instance", ton, nullptr, nullptr, 27, true},
        {"properties, an operator", add, nullptr, nullptr, 27, false},
        {"properties, a function", fn, nullptr, nullptr, 27, false},
        {"properties, the POU's name", own, nullptr, nullptr, 27, false},
        {"properties, a constant", constant, nullptr, nullptr, 27, false},
        {"properties, a library variable", library, nullptr, nullptr, 27, false},
        {"properties, a jump", jump, nullptr, nullptr, 27, false},
        {"properties, a label", label, nullptr, nullptr, 27, false},
        {"properties, a return", ret, nullptr, nullptr, 27, false},
        {"properties, a comment", note, nullptr, nullptr, 27, false},
        {"delete, a free input of a block", nullptr, ton->GetInputPinByName(QStringLiteral("IN")), nullptr, 14, false},
        {"delete, a linked input", nullptr, ton->GetInputPinByName(QStringLiteral("PT")), nullptr, 14, true},
        {"delete, a free input of a grown operator", nullptr, grown->GetInputPin(3), nullptr, 14, true},
        {"delete, a free output", nullptr, ton->GetOutputPin(1), nullptr, 14, false},
        {"negate, a free input", nullptr, ton->GetInputPinByName(QStringLiteral("IN")), nullptr, 32, true},
        {"negate, a free output", nullptr, ton->GetOutputPin(1), nullptr, 32, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        if (r.clipboard)
            QApplication::clipboard()->setMimeData(r.clipboard);
        pou->RemoveAllSelect();
        if (r.element)
            click(r.element->GetBodyRect().center().toPoint());
        else if (r.pin)
            click(r.pin->GetPinRect().center().toPoint());
        else
            click(QPoint(650, 900));
        const int state = r.element ? 1 : r.pin ? 3 : 0;
        ASSERT_EQ(pou->GetSelectState(), state);
        if (r.element)
            ASSERT_EQ(pou->GetSingleSelectElement(), r.element);
        QMenu* menu = contextMenu();
        ASSERT_EQ(menu, state == 1 ? view()->ElementMenu() : state == 3 ? view()->PinMenu() : view()->BlankMenu());
        EXPECT_EQ(view()->Action(r.id)->isEnabled(), r.enabled);
    }
    vp::test::saveScreenshot(view()->PinMenu(), QStringLiteral("cfc_editor_pin_menu"));
}

TEST_F(EditorWindowTest, KeysActOnlyWhileOnlineIdleAndEscapeEndsTheInsertMode)
{
    open();
    CAppGlobalFunc::SetOnLineIdleFlag(0);
    key(Qt::Key_I);
    EXPECT_EQ(pou->GetInsertModel(), 0);
    CAppGlobalFunc::SetOnLineIdleFlag(1);
    pou->SetPOUReadOnlyOrRW(1);
    key(Qt::Key_B);
    EXPECT_EQ(pou->GetInsertModel(), 0);
    pou->SetPOUReadOnlyOrRW(0);
    key(Qt::Key_B);
    EXPECT_EQ(pou->GetInsertModel(), 3);
    key(Qt::Key_Escape, Qt::NoModifier);
    EXPECT_EQ(pou->GetInsertModel(), 0);
    EXPECT_EQ(pou->GetCFCElementPrepareToInsert(), nullptr);
    key(Qt::Key_K);
    EXPECT_EQ(pou->GetInsertModel(), 7);
}

TEST_F(EditorWindowTest, MenuStateRefreshCoversTheToolBar)
{
    open();
    view()->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(view()->IsFocusInView());
    for (QAction* a : main->tools)
        a->setEnabled(false);
    win->refreshMenuState();
    for (int id : {90100, 90200, 90300, 90400, 90500, 90600, 90700})
        EXPECT_TRUE(main->tools.value(id)->isEnabled()) << id;
    EXPECT_FALSE(main->tools.value(91000)->isEnabled());  // no output selected
    CAppGlobalFunc::SetOnLineIdleFlag(0);
    win->refreshMenuState();
    for (QAction* a : main->tools)
        EXPECT_FALSE(a->isEnabled()) << main->tools.key(a);
    CAppGlobalFunc::SetOnLineIdleFlag(1);

    // The pane has the focus: every tool bar action is off.
    win->getVarWin()->setFocus();
    QApplication::processEvents();
    if (!view()->IsFocusInView()) {
        for (QAction* a : main->tools)
            a->setEnabled(true);
        win->refreshMenuState();
        for (QAction* a : main->tools)
            EXPECT_FALSE(a->isEnabled()) << main->tools.key(a);
    }
}

TEST_F(EditorWindowTest, CtrlIAndAClickInsertAnInputThreeGridStepsRight)
{
    open();
    const QPoint p(205, 107);  // grid point (200, 100)
    pointCursorAt(p);
    key(Qt::Key_I);
    ASSERT_NE(pou->GetCFCElementPrepareToInsert(), nullptr);
    moveTo(p, Qt::NoButton);
    shot(QStringLiteral("cfc_editor_insert_preview"));
    click(p);
    ASSERT_EQ(pou->Elements().size(), 1);
    CCFCElement* e = pou->Elements().first();
    EXPECT_TRUE(e->inherits("CCFCInput"));
    EXPECT_EQ(e->GetPosition(), QPoint(200 + 3 * 20, 100));
    EXPECT_EQ(pou->GetInsertModel(), 0);
    EXPECT_EQ(pou->GetCFCElementPrepareToInsert(), nullptr);
    EXPECT_EQ(pou->GetUndoCmdList()->size(), 1);
    shot(QStringLiteral("cfc_editor_inserted_input"));
    key(Qt::Key_Z);
    EXPECT_TRUE(pou->Elements().isEmpty());

    // Where the preview is forbidden (on an element) nothing is inserted and
    // the insert mode ends.
    CCFCOutput* out = addOutput(pou, QStringLiteral("A"), 400, 200);
    const int commands = pou->GetUndoCmdList()->size();
    const QPoint onIt = out->GetBodyRect().center().toPoint();
    pointCursorAt(onIt);
    key(Qt::Key_U);
    moveTo(onIt, Qt::NoButton);
    click(onIt);
    EXPECT_EQ(pou->Elements().size(), 1);
    EXPECT_EQ(pou->GetInsertModel(), 0);
    EXPECT_EQ(pou->GetUndoCmdList()->size(), commands);
    EXPECT_EQ(out->GetPosition(), QPoint(400, 200));
}

TEST_F(EditorWindowTest, DragMovesTheSelectionAsOneCommand)
{
    CCFCOutput* out = addOutput(pou, QStringLiteral("A"), 200, 100);
    open();
    const QPoint grab = out->GetBodyRect().center().toPoint();
    // A press and release without movement makes no command.
    click(grab);
    EXPECT_TRUE(out->IsSelected());
    EXPECT_TRUE(pou->GetUndoCmdList()->isEmpty());
    press(grab);
    moveTo(grab + QPoint(20, 0));
    moveTo(grab + QPoint(60, 40));
    release(grab + QPoint(60, 40));
    EXPECT_EQ(out->GetPosition(), QPoint(260, 140));
    ASSERT_EQ(pou->GetUndoCmdList()->size(), 1);
    EXPECT_TRUE(pou->GetUndoCmdList()->last()->inherits("CMoveElementCmd"));
    pou->Undo();
    EXPECT_EQ(out->GetPosition(), QPoint(200, 100));

    // Away and back onto the start grid point (not the press point itself,
    // which a move does not report): once the mouse has moved the drag is
    // one move command all the same (of no offset).
    const QPoint back = grab + QPoint(grab.x() % pou->GetGridWidth() < 10 ? 1 : -1, 0);
    press(grab);
    moveTo(grab + QPoint(40, 0));
    moveTo(back);
    release(back);
    EXPECT_EQ(out->GetPosition(), QPoint(200, 100));
    ASSERT_EQ(pou->GetUndoCmdList()->size(), 1);
    EXPECT_TRUE(pou->GetUndoCmdList()->last()->inherits("CMoveElementCmd"));

    // A dragged grid point outside the sheet shows the forbidden cursor; back
    // inside, the arrow.
    press(grab);
    moveTo(QPoint(-30, grab.y()));
    EXPECT_EQ(viewport()->cursor().shape(), Qt::ForbiddenCursor);
    moveTo(grab + QPoint(20, 0));
    EXPECT_EQ(viewport()->cursor().shape(), Qt::ArrowCursor);
    release(grab + QPoint(20, 0));
}

TEST_F(EditorWindowTest, RubberBandSelectsTheElementsInside)
{
    CCFCOutput* a = addOutput(pou, QStringLiteral("A"), 200, 100);
    CCFCOutput* b = addOutput(pou, QStringLiteral("B"), 200, 200);
    CCFCOutput* c = addOutput(pou, QStringLiteral("N"), 600, 400);
    open();
    press(QPoint(150, 60));
    ASSERT_NE(pou->GetRubberBand(), nullptr);
    moveTo(QPoint(500, 300));
    shot(QStringLiteral("cfc_editor_rubber_band"));
    release(QPoint(500, 300));
    EXPECT_EQ(pou->GetRubberBand(), nullptr);
    EXPECT_TRUE(a->IsSelected());
    EXPECT_TRUE(b->IsSelected());
    EXPECT_FALSE(c->IsSelected());
}

TEST_F(EditorWindowTest, LinesAreDrawnPinToPinAndReplaceAnOccupiedInput)
{
    CCFCInput* x = addInput(pou, QStringLiteral("A"), 100, 100);
    CCFCInput* y = addInput(pou, QStringLiteral("B"), 100, 300);
    CCFCOutput* out = addOutput(pou, QStringLiteral("N"), 500, 200);
    open();
    auto drag = [this](CCFCPin* from, CCFCPin* to) {
        press(from->GetLinkPoint());
        moveTo(to->GetLinkPoint());
        release(to->GetLinkPoint());
    };
    drag(x->GetOutputPin(0), out->GetInputPin(0));
    ASSERT_TRUE(out->GetInputPin(0)->HasLine());
    EXPECT_EQ(pou->GetUndoCmdList()->size(), 1);
    EXPECT_EQ(pou->GetRubberLine(), nullptr);
    shot(QStringLiteral("cfc_editor_line_drawn"));
    drag(y->GetOutputPin(0), out->GetInputPin(0));
    ASSERT_EQ(pou->GetUndoCmdList()->size(), 3);  // delete-line below the link
    EXPECT_TRUE(pou->GetUndoCmdList()->at(1)->inherits("CDeleteLineCmd"));
    EXPECT_TRUE(y->GetOutputPin(0)->HasLine());
    EXPECT_FALSE(x->GetOutputPin(0)->HasLine());

    // A right press while drawing ends the line and takes its rubber line away.
    press(x->GetOutputPin(0)->GetLinkPoint());
    moveTo(QPoint(300, 120));
    ASSERT_NE(pou->GetRubberLine(), nullptr);
    QGraphicsScene* scene = view()->getScene();
    const int items = scene->items().size();
    press(QPoint(300, 120), Qt::RightButton);
    EXPECT_EQ(pou->GetRubberLine(), nullptr);
    EXPECT_EQ(pou->GetInsertModel(), 0);
    EXPECT_EQ(scene->items().size(), items - 1);
    release(QPoint(300, 120));
    EXPECT_EQ(pou->GetUndoCmdList()->size(), 3);
}

TEST_F(EditorWindowTest, DoubleClickEditsTheTextAndEnterCommitsOneCommand)
{
    CCFCInput* in = addInput(pou, QStringLiteral("A"), 100, 100);
    CCFCInput* hex = addInput(pou, QStringLiteral("16#FF"), 100, 200);
    CCFCInput* address = addInput(pou, QStringLiteral("%IX0.0"), 100, 400);
    CCFCReturn* ret = addReturn(pou, 400, 300);
    open();
    doubleClick(in->GetTextRect().center().toPoint());
    CModifyTextEdit* edit = pou->GetEditCtrl();
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(pou->GetEditState());
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("A"));
    EXPECT_TRUE(edit->HasSelectedText());
    shot(QStringLiteral("cfc_editor_text_edit_open"));
    typeAndEnter(QStringLiteral("B"));
    EXPECT_EQ(pou->GetEditCtrl(), nullptr);
    EXPECT_FALSE(pou->GetEditState());
    EXPECT_EQ(in->GetElementText(), QStringLiteral("B"));
    ASSERT_EQ(pou->GetUndoCmdList()->size(), 1);
    EXPECT_TRUE(pou->GetUndoCmdList()->last()->inherits("CModifyTextCmd"));
    EXPECT_EQ(CCFCPOU::GetCFCElementEditState(in), 4);
    EXPECT_EQ(CCFCPOU::GetCFCElementEditState(nullptr), 4);
    key(Qt::Key_Z);
    EXPECT_EQ(in->GetElementText(), QStringLiteral("A"));

    // Texts that count as unchanged make no command; the declaration step
    // still runs for them (it asks for the POU's variable view first).
    const int commands = pou->GetUndoCmdList()->size();
    const CStation::VarViewFactory views = CStation::GetVarViewFactory();
    int viewsAskedFor = 0;
    CStation::SetVarViewFactory([&](const QString& name, QWidget* parent) -> QWidget* {
        ++viewsAskedFor;
        return views ? views(name, parent) : nullptr;
    });
    struct Case {
        CCFCElement* element;
        const char* typed;
    } same[] = {{hex, "16#ff"}, {address, "%ix0.0"}, {in, "A\n"}, {in, "  A  "}};
    for (const Case& c : same) {
        SCOPED_TRACE(c.typed);
        viewsAskedFor = 0;
        doubleClick(c.element->GetTextRect().center().toPoint());
        ASSERT_NE(pou->GetEditCtrl(), nullptr);
        pou->GetEditCtrl()->setPlainText(QString::fromUtf8(c.typed));
        typeAndEnter(QString());
        EXPECT_EQ(pou->GetUndoCmdList()->size(), commands);
        EXPECT_EQ(viewsAskedFor, 1);
    }
    CStation::SetVarViewFactory(views);
    EXPECT_EQ(hex->GetElementText(), QStringLiteral("16#FF"));
    EXPECT_EQ(address->GetElementText(), QStringLiteral("%IX0.0"));

    // Nothing open: ending the edit does nothing.
    EXPECT_FALSE(pou->DoStopCFCEditState());
    EXPECT_FALSE(pou->GetEditState());
    EXPECT_EQ(pou->GetUndoCmdList()->size(), commands);

    // Inner line breaks become blanks.
    doubleClick(in->GetTextRect().center().toPoint());
    pou->GetEditCtrl()->setPlainText(QStringLiteral("N\r\nM\nB"));
    typeAndEnter(QString());
    EXPECT_EQ(in->GetElementText(), QStringLiteral("N M B"));

    // A double click on a return's text opens nothing.
    doubleClick(ret->GetTextRect().center().toPoint());
    EXPECT_EQ(pou->GetEditCtrl(), nullptr);
    EXPECT_FALSE(pou->GetEditState());
}

TEST_F(EditorWindowTest, AnUndeclaredNameOffersTheDeclarationOnce)
{
    const bool wasOn = COptionsInfo::IsVarAutoDec();
    COptionsInfo::SetVarAutoDec(true);
    CCFCOutput* out = addOutput(pou, QStringLiteral("A"), 300, 100);
    open();
    int offered = 0;
    ui.expectDialog(QStringLiteral("CDlgAutoVarDeclare"), [&](QDialog* d) {
        ++offered;
        vp::test::saveScreenshot(d, QStringLiteral("cfc_editor_auto_declare"));
        return int(QDialog::Rejected);
    });
    doubleClick(out->GetTextRect().center().toPoint());
    typeAndEnter(QStringLiteral("FRESH_NAME"));
    QApplication::processEvents();
    EXPECT_EQ(offered, 1);
    EXPECT_EQ(out->GetElementText(), QStringLiteral("FRESH_NAME"));
    COptionsInfo::SetVarAutoDec(wasOn);
}

TEST_F(EditorWindowTest, HostileTextsAreStoredSavedAndDrawnUnharmed)
{
    const QString texts[] = {
        QString(10000, QLatin1Char('x')),
        QStringLiteral("%1 %2 %n"),
        QStringLiteral("\"quoted\" 'single'"),
        QStringLiteral("中文变量名称"),
        QString::fromUtf8("\xF0\x9F\x98\x80 emoji"),
    };
    CCFCComment* note = addComment(pou, QStringLiteral("x"), 100, 100);
    open();
    for (const QString& text : texts) {
        SCOPED_TRACE(text.left(20).toStdString());
        doubleClick(note->GetTextRect().center().toPoint());
        ASSERT_NE(pou->GetEditCtrl(), nullptr);
        pou->GetEditCtrl()->setPlainText(text);
        typeAndEnter(QString());
        EXPECT_EQ(note->GetElementText(), text);
        const QByteArray saved = bytes();
        ASSERT_TRUE(loadBytes(pou, saved));
        EXPECT_EQ(bytes(), saved);
        ASSERT_EQ(pou->Elements().size(), 1);
        note = qobject_cast<CCFCComment*>(pou->Elements().first());
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->GetElementText(), text);
        view()->getScene()->update();
        QApplication::processEvents();
        win->grab();
    }
    shot(QStringLiteral("cfc_editor_hostile_text"));
}

QByteArray clipboardBytes()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data ? data->data(QStringLiteral("CFC_Clipboard_V4")) : QByteArray();
}

void putOnClipboard(const QByteArray& bytes)
{
    auto* data = new QMimeData;
    data->setData(QStringLiteral("CFC_Clipboard_V4"), bytes);
    QApplication::clipboard()->setMimeData(data);
}

TEST_F(EditorWindowTest, CopiedElementsPasteOneGridStepFurtherEachTime)
{
    CCFCOutput* out = addOutput(pou, QStringLiteral("A"), 200, 100);
    open();
    out->SetAlias(QStringLiteral("KKS1"));
    out->SetComment(QStringLiteral("备注"));
    select({out});
    key(Qt::Key_C);
    const QByteArray copied = clipboardBytes();
    ASSERT_FALSE(copied.isEmpty());
    QDataStream s(copied);
    qint32 g = 0, n = 0, code = -1;
    s >> g >> n >> code;
    EXPECT_EQ(g, 20);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(code, 1);  // an output
    QByteArray record;
    {
        QDataStream w(&record, QIODevice::WriteOnly);
        out->Save(w);
        w << QStringLiteral("KKS1") << QStringLiteral("备注");
    }
    EXPECT_EQ(copied.mid(8), record);

    pou->RemoveAllSelect();
    key(Qt::Key_V);
    ASSERT_EQ(pou->Elements().size(), 2);
    CCFCElement* first = pou->Elements().last();
    key(Qt::Key_V);
    ASSERT_EQ(pou->Elements().size(), 3);
    CCFCElement* second = pou->Elements().last();
    EXPECT_EQ(second->GetPosition() - first->GetPosition(), QPoint(20, 20));
    shot(QStringLiteral("cfc_editor_pasted_twice"));
    key(Qt::Key_Z);
    EXPECT_EQ(pou->Elements().size(), 2);
}

TEST_F(EditorWindowTest, HostileClipboardDataPastesNothing)
{
    CCFCOutput* out = addOutput(pou, QStringLiteral("A"), 200, 100);
    CCFCBox* box = addBox(pou, QStringLiteral("ADD"), 400, 100);
    open();
    select({out, box});
    key(Qt::Key_C);
    const QByteArray good = clipboardBytes();
    ASSERT_GT(good.size(), 16);
    auto header = [](qint32 g, qint32 n) {
        QByteArray b;
        QDataStream w(&b, QIODevice::WriteOnly);
        w << g << n;
        return b;
    };
    QByteArray twice = good;  // the box record's id made the output's
    {
        QDataStream r(good);
        qint32 g, n, code;
        r >> g >> n >> code;
        CCFCOutput probe;
        probe.Load(r);
        QString alias, comment;
        r >> alias >> comment;
        const int boxAt = int(r.device()->pos());
        QByteArray id;
        QDataStream w(&id, QIODevice::WriteOnly);
        w << qint16(out->GetID());
        twice.replace(boxAt + 4, 2, id);
    }
    struct Case {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"grid width only", header(20, 1).left(4)},
        {"grid width 0", header(0, 1) + good.mid(8)},
        {"grid width -20", header(-20, 1) + good.mid(8)},
        {"no elements", header(20, 0)},
        {"negative count", header(20, -1) + good.mid(8)},
        {"count 2001", header(20, 2001) + good.mid(8)},
        {"count beyond the bytes", header(20, 3) + good.mid(8)},
        {"huge count", header(20, 0x7fffffff)},
        {"kind 7", header(20, 1) + QByteArray::fromHex("00000007") + good.mid(12)},
        {"kind -1", header(20, 1) + QByteArray::fromHex("ffffffff") + good.mid(12)},
        {"cut record", good.left(good.size() - 9)},
        {"id twice", twice},
        {"garbage", QByteArray(64, '\xff')},
    };
    const QByteArray before = bytes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        putOnClipboard(c.bytes);
        pou->OnEditPaste();
        EXPECT_EQ(bytes(), before);
        EXPECT_TRUE(pou->GetUndoCmdList()->isEmpty());
        EXPECT_FALSE(pou->LastPasteRefusal().isEmpty());
    }
    // The good copy still pastes.
    putOnClipboard(good);
    pou->OnEditPaste();
    EXPECT_EQ(pou->Elements().size(), 4);
    EXPECT_TRUE(pou->LastPasteRefusal().isEmpty());
}

TEST_F(EditorWindowTest, APasteBeyondTheElementLimitIsRefused)
{
    CCFCOutput* out = addOutput(pou, QStringLiteral("A"), 200, 100);
    CCFCOutput* other = addOutput(pou, QStringLiteral("B"), 200, 200);
    open();
    select({out, other});
    key(Qt::Key_C);
    const QByteArray two = clipboardBytes();
    while (pou->Elements().size() < 1999) {
        auto* c = new CCFCComment;
        c->InitNew(pou);
        c->SetPosition(QPoint(0, 0));
        ASSERT_TRUE(pou->AddElementToMap(c, -1));
    }
    ui.expectMessage(QStringLiteral("元件数目已达上限！"), vp::ui::Ok);
    putOnClipboard(two);
    pou->RemoveAllSelect();
    pou->OnEditPaste();
    EXPECT_EQ(pou->Elements().size(), 1999);
    EXPECT_EQ(pou->GetInsertModel(), 0);

    // The 2,001st element inserted by the mouse is refused and freed; the
    // chart keeps its stacking numbers.
    auto* last = new CCFCComment;
    last->InitNew(pou);
    ASSERT_TRUE(pou->AddElementToMap(last, -1));
    auto stacking = [this] {
        QList<int> indexes;
        for (CCFCElement* e : pou->DrawList())
            indexes << e->GetListIndex();
        return indexes;
    };
    const QList<int> before = stacking();
    ui.expectMessage(QStringLiteral("元件数目已达上限！"), vp::ui::Ok);
    pointCursorAt(QPoint(600, 400));
    key(Qt::Key_U);
    moveTo(QPoint(600, 400), Qt::NoButton);
    click(QPoint(600, 400));
    EXPECT_EQ(pou->Elements().size(), 2000);
    EXPECT_EQ(stacking(), before);
    EXPECT_TRUE(pou->GetUndoCmdList()->isEmpty());
}

TEST_F(EditorWindowTest, ThePasteRoomTestTakesTheWholeGroup)
{
    pou->SetPagesize(QStringLiteral("A4"));
    // The lowest element is narrow, the group's right edge is another's.
    CCFCOutput* wide = addOutput(pou, QStringLiteral("A"), 1000, 100);
    CCFCOutput* low = addOutput(pou, QStringLiteral("B"), 100, 300);
    open();
    select({wide, low});
    key(Qt::Key_C);
    view()->horizontalScrollBar()->setValue(view()->horizontalScrollBar()->maximum());
    QApplication::processEvents();
    ASSERT_GT(view()->horizontalScrollBar()->value(), 0);
    const QByteArray before = bytes();
    ui.expectMessage(QStringLiteral("元件粘贴到视图之外！请重新调整位置。"), vp::ui::Ok);
    pou->RemoveAllSelect();
    pou->OnEditPaste();
    EXPECT_EQ(ui.pending(), 0);
    EXPECT_EQ(bytes(), before);
}

// Copies whose records lie beyond the sheet's limit, or land beyond it when
// scaled from a much finer grid, paste nothing.
TEST_F(EditorWindowTest, FarClipboardElementsPasteNothing)
{
    CCFCOutput* out = addOutput(pou, QStringLiteral("A"), 200, 100);
    open();
    constexpr int kLimit = 1 << 20;
    // One output record as the copy writes it, with its position replaced.
    auto copyAt = [&](qint32 grid, const QPoint& position, const QRectF& body) {
        QByteArray record;
        {
            QDataStream w(&record, QIODevice::WriteOnly);
            out->Save(w);
            w << QString() << QString();
        }
        QByteArray positioned;
        {
            QDataStream w(&positioned, QIODevice::WriteOnly);
            w << position << body;
        }
        // code 4, id 2, order 4: the position and body follow at offset 10.
        record.replace(10, positioned.size(), positioned);
        QByteArray bytes;
        QDataStream w(&bytes, QIODevice::WriteOnly);
        w << grid << qint32(1);
        return bytes + record;
    };
    const QRectF body(200, 100, 40, 20);
    const struct {
        const char* what;
        QByteArray bytes;
        const char* message;
    } rows[] = {
        {"position past the limit", copyAt(20, QPoint(kLimit + 1, 100), body), nullptr},
        {"position at INT_MIN", copyAt(20, QPoint(INT_MIN, INT_MIN), body), nullptr},
        {"body not a number", copyAt(20, QPoint(200, 100), QRectF(qQNaN(), 0, 1, 1)), nullptr},
        {"scaled from grid 1 beyond the limit", copyAt(1, QPoint(kLimit, 100), body),
         "元件粘贴到视图之外！请重新调整位置。"},
    };
    const QByteArray before = bytes();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.message)
            ui.expectMessage(QString::fromUtf8(row.message), vp::ui::Ok);
        putOnClipboard(row.bytes);
        pou->RemoveAllSelect();
        pou->OnEditPaste();
        EXPECT_EQ(ui.pending(), 0);
        EXPECT_EQ(bytes(), before);
        EXPECT_TRUE(pou->GetUndoCmdList()->isEmpty());
        EXPECT_FALSE(pou->LastPasteRefusal().isEmpty());
    }
    // The same record at its own place pastes.
    putOnClipboard(copyAt(20, QPoint(200, 100), body));
    pou->RemoveAllSelect();
    pou->OnEditPaste();
    EXPECT_TRUE(pou->LastPasteRefusal().isEmpty()) << pou->LastPasteRefusal().toStdString();
    EXPECT_EQ(pou->Elements().size(), 2);
}

// A copy holds every line of its elements' output pins, those that leave
// the copy too: a pasted box keeps only the lines within the copy, the
// others are freed (the sanitizer's leak check at the end of the suite
// sees one that is not). A line from a pin the copy does not hold is not
// pasted either: every pasted line hangs on one output pin and one input
// pin.
TEST_F(EditorWindowTest, PastedLinesRunBetweenPinsOfTheCopyOnly)
{
    CCFCInput* a = addInput(pou, QStringLiteral("N"), 100, 100);
    CCFCBox* add = addBox(pou, QStringLiteral("ADD"), 300, 100);
    CCFCOutput* out = addOutput(pou, QStringLiteral("M"), 600, 100);
    link(pou, a->GetOutputPin(0), add->GetInputPin(0));
    link(pou, add->GetOutputPin(0), out->GetInputPin(0));
    open();
    auto pasted = [&](const QList<CCFCElement*>& before) {
        QList<CCFCElement*> made;
        for (CCFCElement* e : pou->Elements())
            if (!before.contains(e))
                made << e;
        return made;
    };
    auto consistent = [&](const QList<CCFCElement*>& elements) {
        for (CCFCElement* e : elements) {
            QList<CCFCLine*> lines;
            e->CollectLines(lines);
            for (CCFCLine* line : lines) {
                CCFCInputPin* in = pou->GetInputPinByIDAndIndex(line->GetInputElementID(), line->GetInputPinIndex());
                CCFCOutputPin* from =
                    pou->GetOutputPinByIDAndIndex(line->GetOutputElementID(), line->GetOutputPinIndex());
                if (!in || in->GetLine() != line || !from || !from->GetLines().contains(line))
                    return false;
            }
        }
        return true;
    };

    // The box alone: its lines to the input and the output stay behind.
    select({add});
    key(Qt::Key_C);
    QList<CCFCElement*> before = pou->Elements().values();
    pou->RemoveAllSelect();
    pou->OnEditPaste();
    QList<CCFCElement*> made = pasted(before);
    ASSERT_EQ(made.size(), 1) << pou->LastPasteRefusal().toStdString();
    auto* copy = qobject_cast<CCFCBox*>(made.first());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->GetOutputPin(0)->GetLines().isEmpty());
    EXPECT_EQ(copy->GetInputPin(0)->GetLine(), nullptr);

    // The input and the box, the line between them naming an output pin
    // index the input does not have.
    select({a, add});
    key(Qt::Key_C);
    QByteArray bytes = clipboardBytes();
    {
        QDataStream r(bytes);
        qint32 g = 0, n = 0, code = -1;
        r >> g >> n >> code;
        ASSERT_EQ(code, 0) << "the input comes first";
        CCFCInput probe;
        ASSERT_TRUE(probe.Load(r));
        ASSERT_EQ(probe.GetOutputPin(0)->GetLines().size(), 1);
        // The line's output pin index follows its straight flag and two
        // points: pin 5.
        QByteArray line;
        {
            QDataStream w(&line, QIODevice::WriteOnly);
            probe.GetOutputPin(0)->GetLines().first()->Save(w);
        }
        const int at = bytes.indexOf(line);
        ASSERT_GT(at, 0);
        QByteArray index;
        QDataStream w(&index, QIODevice::WriteOnly);
        w << qint32(5);
        bytes.replace(at + 1 + 8 + 8, 4, index);
    }
    putOnClipboard(bytes);
    before = pou->Elements().values();
    pou->RemoveAllSelect();
    pou->OnEditPaste();
    made = pasted(before);
    ASSERT_EQ(made.size(), 2) << pou->LastPasteRefusal().toStdString();
    EXPECT_TRUE(consistent(made));
    EXPECT_TRUE(consistent(pou->Elements().values()));
    key(Qt::Key_Z);
    key(Qt::Key_Y);
    EXPECT_TRUE(consistent(pou->Elements().values()));
}

TEST_F(EditorWindowTest, ALibraryDropDeclaresTheInstanceOnceAndUndoesAsOne)
{
    const bool wasOn = COptionsInfo::IsVarAutoDec();
    COptionsInfo::SetVarAutoDec(true);
    open();
    int declared = 0;
    ui.alwaysDialog(QStringLiteral("CDlgAutoVarDeclare"), [&](QDialog* d) {
        ++declared;
        vp::test::saveScreenshot(d, QStringLiteral("cfc_editor_drop_declare"));
        return int(QDialog::Accepted);
    });
    ASSERT_NO_FATAL_FAILURE(dropName("TON", QPoint(300, 200)));
    ASSERT_EQ(pou->Elements().size(), 1);
    auto* box = qobject_cast<CCFCBox*>(pou->Elements().first());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetElementText(), QStringLiteral("TON"));
    EXPECT_EQ(box->GetPosition(), QPoint(300, 200));
    EXPECT_FALSE(box->GetInstanceName().isEmpty());
    EXPECT_NE(box->GetInstanceName(), QStringLiteral("???"));
    EXPECT_EQ(declared, 1);
    EXPECT_EQ(pou->GetUndoCmdList()->size(), 1);
    shot(QStringLiteral("cfc_editor_library_drop"));
    key(Qt::Key_Z);
    EXPECT_TRUE(pou->Elements().isEmpty());
    COptionsInfo::SetVarAutoDec(wasOn);
}

TEST_F(EditorWindowTest, ALibraryDropSnapsOntoATouchingFreePin)
{
    open();
    ui.alwaysDialog(QStringLiteral("CDlgAutoVarDeclare"), [](QDialog*) { return int(QDialog::Rejected); });
    // Where the dropped block's IN pin lies.
    const QPoint where(300, 200);
    ASSERT_NO_FATAL_FAILURE(dropName("TON", where));
    ASSERT_EQ(pou->Elements().size(), 1);
    const QRectF in = qobject_cast<CCFCBox*>(pou->Elements().first())->GetInputPinByName(QStringLiteral("IN"))->GetPinRect();
    key(Qt::Key_Z);
    ASSERT_TRUE(pou->Elements().isEmpty());

    // A free output pin that ends where IN begins takes the line.
    CCFCInput* a = addInput(pou, QStringLiteral("A"), int(in.x()), int(in.y()) - 1);
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->GetOutputPin(0)->GetLinkPoint(), in.topLeft().toPoint() + QPoint(0, int(in.height() / 2)));
    const int history = pou->GetUndoCmdList()->size();
    ASSERT_NO_FATAL_FAILURE(dropName("TON", where));
    ASSERT_EQ(pou->Elements().size(), 2);
    CCFCBox* box = qobject_cast<CCFCBox*>(pou->Elements().last());
    ASSERT_NE(box, nullptr);
    CCFCInputPin* pin = box->GetInputPinByName(QStringLiteral("IN"));
    ASSERT_TRUE(pin->HasLine());
    EXPECT_EQ(pin->GetLine()->GetOutputElementID(), a->GetID());
    EXPECT_EQ(a->GetOutputPin(0)->GetLines().size(), 1);
    EXPECT_FALSE(box->GetInputPinByName(QStringLiteral("PT"))->HasLine());
    shot(QStringLiteral("cfc_editor_library_drop_snapped"));

    // One undo takes box and link.
    key(Qt::Key_Z);
    EXPECT_EQ(pou->GetUndoCmdList()->size(), history);
    EXPECT_EQ(pou->Elements().size(), 1);
    EXPECT_TRUE(a->GetOutputPin(0)->GetLines().isEmpty());
}

// Only an element the view shows offers a pin to snap onto: scrolled out of
// view, the touching output offers nothing; back in view, its pin.
TEST_F(EditorWindowTest, OnlyElementsInViewOfferAPinToSnapOnto)
{
    CCFCOutput* b = addOutput(pou, QStringLiteral("B"), 400, 300);
    ASSERT_NE(b, nullptr);
    const QRectF in = b->GetInputPin(0)->GetPinRect();
    CCFCInput* a = addInput(pou, QStringLiteral("A"), int(in.x()), int(in.y()) - 1);
    ASSERT_NE(a, nullptr);
    open();
    CCFCPin* out = a->GetOutputPin(0);
    ASSERT_EQ(pou->FindNearByPin(out), b->GetInputPin(0));
    view()->horizontalScrollBar()->setValue(view()->horizontalScrollBar()->maximum());
    view()->verticalScrollBar()->setValue(view()->verticalScrollBar()->maximum());
    ASSERT_FALSE(view()->visibleRect().intersects(b->GetBoundingRect()));
    EXPECT_EQ(pou->FindNearByPin(out), nullptr);
    view()->horizontalScrollBar()->setValue(0);
    view()->verticalScrollBar()->setValue(0);
    ASSERT_TRUE(view()->visibleRect().intersects(b->GetBoundingRect()));
    EXPECT_EQ(pou->FindNearByPin(out), b->GetInputPin(0));
}

TEST_F(EditorWindowTest, APasteFromGrid20OntoGrid30ScalesThePositions)
{
    // (100, 60) apart on the grid of 20.
    CCFCOutput* a = addOutput(pou, QStringLiteral("A"), 100, 60);
    CCFCOutput* b = addOutput(pou, QStringLiteral("B"), 200, 120);
    open();
    select({a, b});
    key(Qt::Key_C);
    pou->CFCViewZoom(1.5f);
    ASSERT_EQ(pou->GetGridWidth(), 30);
    pou->RemoveAllSelect();
    key(Qt::Key_V);
    ASSERT_EQ(pou->Elements().size(), 4) << pou->LastPasteRefusal().toStdString();
    CCFCElement* pastedA = nullptr;
    CCFCElement* pastedB = nullptr;
    for (CCFCElement* e : pou->Elements()) {
        if (e == a || e == b)
            continue;
        (e->GetElementText() == QStringLiteral("A") ? pastedA : pastedB) = e;
    }
    ASSERT_NE(pastedA, nullptr);
    ASSERT_NE(pastedB, nullptr);
    EXPECT_EQ(pastedB->GetPosition() - pastedA->GetPosition(), QPoint(150, 90));
    for (CCFCElement* e : {pastedA, pastedB}) {
        EXPECT_EQ(e->GetPosition().x() % 30, 0);
        EXPECT_EQ(e->GetPosition().y() % 30, 0);
    }
    shot(QStringLiteral("cfc_editor_paste_rescaled"));
}

TEST_F(EditorWindowTest, AKksCodeTypedAsAliasNamesItsVariable)
{
    project->pou(QStringLiteral("PROGRAM Other VAR V : INT; END_VAR"), QString(), vp::PouLang::CFC);
    ASSERT_TRUE(project->ok()) << project->errors().join('\n').toStdString();
    CStation* station = CAppGlobalFunc::GetStation();
    ASSERT_NE(station, nullptr);
    CGlobalVarContainer* other = station->GetDBContainer().LookupPRGVarContainer(QStringLiteral("Other"));
    CGlobalVarContainer* own = station->GetDBContainer().LookupPRGVarContainer(QStringLiteral("Main"));
    ASSERT_NE(other, nullptr);
    ASSERT_NE(own, nullptr);
    other->FindVarByName(QStringLiteral("V"))->SetRefName(QStringLiteral("10LAB20CP001"));
    own->FindVarByName(QStringLiteral("M"))->SetRefName(QStringLiteral("10LAB20CP002"));
    CGlobalFunc::GetOptionsInfo()->SetIECShowByName(true);
    CCFCInput* in = addInput(pou, QStringLiteral("N"), 200, 100);
    open();
    const struct {
        const char* alias;
        const char* text;
    } cases[] = {{"10LAB20CP001", "Other.V"}, {"10LAB20CP002", "M"}, {"10LAB99XX999", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alias);
        select({in});
        doubleClick(in->GetAliasRect().center().toPoint());
        CModifyTextEdit* edit = pou->GetEditCtrl();
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        typeAndEnter(QString::fromLatin1(c.alias));
        EXPECT_EQ(in->GetAlias(), QString::fromLatin1(c.alias));
        EXPECT_EQ(in->GetElementText().toUpper(), QString::fromLatin1(c.text).toUpper());
        if (c.text[0] == 'O')
            shot(QStringLiteral("cfc_editor_alias_other_pou"));
    }
}

TEST_F(EditorWindowTest, WholeWordSearchCoversTextAndAlias)
{
    CCFCInput* n = addInput(pou, QStringLiteral("N"), 100, 100);
    addInput(pou, QStringLiteral("P1"), 100, 200);
    CCFCInput* m = addInput(pou, QStringLiteral("M"), 100, 300);
    open();
    n->SetAlias(QStringLiteral("P1"));
    m->SetAlias(QStringLiteral("P1_2"));
    const struct {
        const char* text;
        bool aliasShown;
        bool wholeWord;
        bool matchCase;
        int hits;
    } cases[] = {{"P1", true, true, true, 2},  {"P1", true, false, true, 3}, {"p1", true, true, false, 2},
                 {"p1", true, true, true, 0},  {"P1", false, true, true, 1}, {"P1_2", true, true, true, 1},
                 {"1_", true, true, true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.aliasShown ? " alias" : "") + (c.wholeWord ? " whole" : ""));
        CGlobalFunc::GetOptionsInfo()->SetIECShowByName(c.aliasShown);
        EXPECT_EQ(pou->OnSearch(QString::fromLatin1(c.text), c.matchCase, c.wholeWord), c.hits);
    }
    CGlobalFunc::GetOptionsInfo()->SetIECShowByName(true);
    pou->OnSearch(QStringLiteral("P1"), true, true);
    ASSERT_EQ(pou->FindResults().size(), 2);
    QList<QPair<int, int>> found;  // (element id, kind: 1 text, 2 alias)
    for (const auto& hit : pou->FindResults())
        found << qMakePair(hit.id, hit.kind);
    EXPECT_TRUE(found.contains(qMakePair(n->GetID(), 2)));
    EXPECT_FALSE(found.contains(qMakePair(m->GetID(), 2)));
}

TEST_F(EditorWindowTest, SearchAllAndWholeWordCountHitsPerText)
{
    addInput(pou, QStringLiteral("A_A"), 100, 100);
    addLabel(pou, QStringLiteral("A"), 100, 200);
    addReturn(pou, 400, 300);
    open();
    struct Case {
        const char* text;
        bool wholeWord;
        bool matchCase;
        int hits;
    } cases[] = {{"A", false, true, 3}, {"a", false, true, 0}, {"a", false, false, 3}, {"A", true, true, 1},
                 {"A_A", true, false, 1}, {"_", false, false, 1}, {"RETURN", false, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(pou->OnSearch(QString::fromLatin1(c.text), c.matchCase, c.wholeWord), c.hits);
    }
    pou->OnSearch(QStringLiteral("A"), true, false);
    ASSERT_EQ(pou->FindResults().size(), 3);
    EXPECT_EQ(pou->FindResults().at(0).index, 0);
    EXPECT_EQ(pou->FindResults().at(1).index, 2);
}

TEST_F(EditorWindowTest, FindNextShowsTheHitAndReplaceIsUndoable)
{
    addReturn(pou, 100, 50);
    CCFCInput* in = addInput(pou, QStringLiteral("A_A"), 100, 100);
    CCFCOutput* out = addOutput(pou, QStringLiteral("B"), 400, 100);
    open();
    quint8 mode = 0;
    ASSERT_TRUE(pou->OnReplace(QStringLiteral("A"), QString(), false, true, mode));
    ASSERT_NE(pou->GetEditCtrl(), nullptr);
    EXPECT_EQ(pou->GetEditedElement(), in);
    EXPECT_EQ(pou->GetSelectStringWhenFindReplace(), QStringLiteral("A"));
    shot(QStringLiteral("cfc_editor_find_next"));
    EXPECT_TRUE(pou->IsFindPositioned());
    // The shown hit is committed first (no declaration offered for what find
    // next opened); the replacement's own commit offers to declare "N_A".
    ui.expectDialog(QStringLiteral("CDlgAutoVarDeclare"), [](QDialog*) { return int(QDialog::Rejected); });
    mode = 1;
    ASSERT_TRUE(pou->OnReplace(QStringLiteral("A"), QStringLiteral("N"), false, true, mode));
    EXPECT_EQ(ui.pending(), 0);
    EXPECT_EQ(in->GetElementText(), QStringLiteral("N_A"));
    EXPECT_EQ(pou->GetUndoCmdList()->size(), 1);
    pou->DoStopCFCEditState();
    pou->Undo();
    EXPECT_EQ(in->GetElementText(), QStringLiteral("A_A"));
    mode = 0;
    pou->InitFindIndex();
    EXPECT_FALSE(pou->OnReplace(QStringLiteral("NOTHING"), QString(), false, true, mode));
    EXPECT_TRUE(pou->IsFindNotFound());
    EXPECT_EQ(out->GetElementText(), QStringLiteral("B"));
}

TEST_F(EditorWindowTest, ReplaceAllCountsAndStopsOnAnUnchangedReplacement)
{
    CCFCComment* note = addComment(pou, QStringLiteral("a b c"), 100, 100);
    CCFCInput* in = addInput(pou, QStringLiteral("A_A"), 100, 300);
    open();
    CStation* station = CAppGlobalFunc::GetStation();
    ASSERT_NE(station, nullptr);
    station->FindHitCount() = 0;
    quint8 mode = 2;
    ASSERT_TRUE(pou->OnReplace(QStringLiteral("A"), QStringLiteral("M"), false, true, mode));
    EXPECT_EQ(in->GetElementText(), QStringLiteral("M_M"));
    EXPECT_EQ(station->FindHitCount(), 2);
    // " " by " " changes nothing: the run ends instead of finding the same
    // blank for ever.
    const int commands = pou->GetUndoCmdList()->size();
    ASSERT_TRUE(pou->OnReplace(QStringLiteral(" "), QStringLiteral(" "), false, true, mode));
    EXPECT_EQ(note->GetElementText(), QStringLiteral("a b c"));
    EXPECT_LE(pou->ReplacedCount(), 1);
    EXPECT_EQ(pou->GetUndoCmdList()->size(), commands);
}

// Replace all goes on from the find position (the hit find next showed is
// the first replaced) to the end, also past a replacement that changes the
// letter case only.
TEST_F(EditorWindowTest, ReplaceAllGoesOnFromTheShownHitToTheEnd)
{
    struct Case {
        const char* what;
        QStringList texts;
        const char* find;
        const char* replace;
        bool matchCase;
        int findsBefore;  // find next clicks before replace all
        bool project;     // the replace all over the project
        bool view;        // the chart is shown
        QStringList after;
        int count;
        int commands;  // the replacements that changed their text
    };
    const QString n = QStringLiteral("N");
    const QString m = QStringLiteral("M");
    const Case cases[] = {
        {"case only", {QStringLiteral("Motor1"), QStringLiteral("motor2")}, "motor", "Motor", false, 0, false, true,
         {QStringLiteral("Motor1"), QStringLiteral("Motor2")}, 2, 1},
        {"from the shown hit", {n, n, n}, "N", "M", true, 2, false, true, {n, m, m}, 2, 2},
        {"from the top", {n, n, n}, "N", "M", true, 0, false, true, {m, m, m}, 3, 3},
        // Over the project every hit goes, whatever a search left behind.
        {"project, after find next", {n, n, n}, "N", "M", true, 2, true, true, {m, m, m}, 3, 3},
        {"project, no window", {n, n}, "N", "M", true, 0, true, false, {m, m}, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        win.reset();
        fresh();
        int y = 100;
        for (const QString& text : c.texts) {
            addInput(pou, text, 100, y);
            y += 100;
        }
        if (c.view)
            open();
        CStation* station = CAppGlobalFunc::GetStation();
        ASSERT_NE(station, nullptr);
        station->FindHitCount() = 0;
        const QString find = QString::fromLatin1(c.find);
        const QString replace = QString::fromLatin1(c.replace);
        quint8 mode = 0;
        for (int i = 0; i < c.findsBefore; ++i)
            ASSERT_TRUE(pou->OnReplace(find, replace, false, c.matchCase, mode));
        mode = 2;
        if (c.project)
            ASSERT_TRUE(pou->OnReplaceAllProject(find, replace, false, c.matchCase, mode, true));
        else
            ASSERT_TRUE(pou->OnReplace(find, replace, false, c.matchCase, mode));
        QStringList after;
        for (const CCFCElement* e : pou->Elements())
            after << e->GetElementText();
        EXPECT_EQ(after.join(QLatin1Char(',')), c.after.join(QLatin1Char(',')));
        EXPECT_EQ(station->FindHitCount(), c.count);
        EXPECT_EQ(pou->GetUndoCmdList()->size(), c.commands);
        EXPECT_EQ(pou->GetEditCtrl(), nullptr);
    }
}

// A single blank as replacement: the next search starts where the
// replacement stands, so a hit that begins with the blank itself is found.
TEST_F(EditorWindowTest, ReplacingWithABlankSearchesOnFromTheReplacedPlace)
{
    CCFCInput* in = addInput(pou, QStringLiteral("X AA"), 100, 100);
    open();
    ui.alwaysDialog(QStringLiteral("CDlgAutoVarDeclare"), [](QDialog*) { return int(QDialog::Rejected); });
    const QString find = QStringLiteral(" A");
    const QString blank = QStringLiteral(" ");
    quint8 mode = 0;
    ASSERT_TRUE(pou->OnReplace(find, blank, false, true, mode));
    EXPECT_EQ(pou->GetTextIndexOfFindIndex(), 1);
    mode = 1;
    ASSERT_TRUE(pou->OnReplace(find, blank, false, true, mode));
    EXPECT_EQ(in->GetElementText(), QStringLiteral("X A"));
    EXPECT_EQ(pou->GetEditedElement(), in);
    EXPECT_EQ(pou->GetTextIndexOfFindIndex(), 1);
    EXPECT_EQ(pou->GetSelectStringWhenFindReplace(), find);
}

TEST_F(EditorWindowTest, F2AnswersArePushedUnderTheUndoCap)
{
    CAppGlobalFunc::SetMaxRedoUndoNum(2);
    CCFCInput* in = addInput(pou, QStringLiteral("A"), 100, 100);
    open();
    main->menu.value(20900)->setEnabled(true);
    const QString answers[] = {QStringLiteral("B"), QStringLiteral("N"), QStringLiteral("M")};
    bool shotTaken = false;
    for (const QString& answer : answers) {
        ui.expectDialog(QStringLiteral("CHelpManager"), [&](QDialog* d) {
            auto* help = static_cast<CHelpManager*>(d);
            if (!shotTaken)
                shotTaken = !vp::test::saveScreenshot(d, QStringLiteral("cfc_editor_input_help")).isEmpty();
            help->nameEdit()->setText(answer);
            help->okButton()->click();
            return int(QDialog::Accepted);
        });
        select({in});
        key(Qt::Key_F2, Qt::NoModifier);
        EXPECT_EQ(in->GetElementText(), answer);
    }
    EXPECT_EQ(ui.pending(), 0);
    EXPECT_EQ(pou->GetUndoCmdList()->size(), 2);
    // F2 asks the workbench's input assistant action first.
    main->menu.value(20900)->setEnabled(false);
    select({in});
    key(Qt::Key_F2, Qt::NoModifier);
    EXPECT_EQ(in->GetElementText(), QStringLiteral("M"));
}

// F2 on an open edit asks the help with the text as it stood before the
// commit; an answer that differs from a box's type only in letter case makes
// no command; Shift+F2 asks for the program's variable view before its
// properties dialog, once.
TEST_F(EditorWindowTest, F2AndShiftF2AroundTheOpenEdit)
{
    CCFCInput* in = addInput(pou, QStringLiteral("A"), 100, 100);
    CCFCBox* add = addBox(pou, QStringLiteral("ADD"), 300, 100);
    open();
    main->menu.value(20900)->setEnabled(true);
    QString asked;
    ui.expectDialog(QStringLiteral("CHelpManager"), [&](QDialog* d) {
        asked = static_cast<CHelpManager*>(d)->nameEdit()->text();
        return int(QDialog::Rejected);
    });
    doubleClick(in->GetTextRect().center().toPoint());
    ASSERT_NE(pou->GetEditCtrl(), nullptr);
    pou->GetEditCtrl()->setPlainText(QStringLiteral("B"));
    // The edit open and no element selected (a selected one is committed
    // and then asked for as it reads).
    pou->RemoveAllSelect();
    ASSERT_EQ(pou->GetSingleSelectElement(), nullptr);
    QTest::keyClick(pou->GetEditCtrl(), Qt::Key_F2);
    QApplication::processEvents();
    EXPECT_EQ(ui.pending(), 0);
    EXPECT_EQ(asked, QStringLiteral("A"));
    EXPECT_EQ(in->GetElementText(), QStringLiteral("B"));
    EXPECT_EQ(pou->GetUndoCmdList()->size(), 1);

    ui.expectDialog(QStringLiteral("CHelpManager"), [&](QDialog* d) {
        auto* help = static_cast<CHelpManager*>(d);
        help->nameEdit()->setText(QStringLiteral("add"));
        help->okButton()->click();
        return int(QDialog::Accepted);
    });
    select({add});
    key(Qt::Key_F2, Qt::NoModifier);
    EXPECT_EQ(ui.pending(), 0);
    EXPECT_EQ(add->GetElementText(), QStringLiteral("ADD"));
    EXPECT_EQ(pou->GetUndoCmdList()->size(), 1);

    const CStation::VarViewFactory views = CStation::GetVarViewFactory();
    QStringList viewsAskedFor;
    CStation::SetVarViewFactory([&](const QString& name, QWidget* parent) -> QWidget* {
        viewsAskedFor << name;
        return views ? views(name, parent) : nullptr;
    });
    ui.expectDialog(QStringLiteral("CDlgVarShow"), [](QDialog*) { return int(QDialog::Rejected); });
    select({in});
    key(Qt::Key_F2, Qt::ShiftModifier);
    CStation::SetVarViewFactory(views);
    EXPECT_EQ(ui.pending(), 0);
    EXPECT_EQ(viewsAskedFor, QStringList{pou->GetPOUName()});
}

// A chart deleted while a view still shows it (the project model owns the
// chart and may go first): the view and its scene forget it, so closing
// the view afterwards touches nothing that is gone.
TEST_F(EditorWindowTest, AViewOutlivesItsDeletedChart)
{
    auto* chart = new CCFCPOU;
    addInput(chart, QStringLiteral("A"), 100, 100);
    auto* shown = new CCFCView(chart, nullptr);
    shown->resize(400, 300);
    shown->show();
    QApplication::processEvents();
    vp::test::saveScreenshot(shown, QStringLiteral("cfc_view_before_its_chart_goes"));
    CCFCScene* scene = shown->getScene();
    ASSERT_EQ(chart->GetView(), shown);
    delete chart;
    EXPECT_EQ(shown->GetPOU(), nullptr);
    EXPECT_EQ(scene->GetPOU(), nullptr);
    delete shown;
}

// F2 while the type name of the selected box is open: the commit replaces
// the box, and the help and its answer go to the box that now stands in the
// chart, not to the one the type change took out (that one belongs to the
// first command).
TEST_F(EditorWindowTest, F2AfterATypeCommitActsOnTheNewBox)
{
    CCFCBox* add = addBox(pou, QStringLiteral("ADD"), 300, 100);
    const int id = add->GetID();
    open();
    main->menu.value(20900)->setEnabled(true);
    QString asked;
    ui.expectDialog(QStringLiteral("CHelpManager"), [&](QDialog* d) {
        auto* help = static_cast<CHelpManager*>(d);
        asked = help->nameEdit()->text();
        help->nameEdit()->setText(QStringLiteral("SUB"));
        help->okButton()->click();
        return int(QDialog::Accepted);
    });
    doubleClick(add->GetTextRect().center().toPoint());
    ASSERT_NE(pou->GetEditCtrl(), nullptr);
    ASSERT_EQ(pou->GetSingleSelectElement(), add);
    pou->GetEditCtrl()->setPlainText(QStringLiteral("MUL"));
    QTest::keyClick(pou->GetEditCtrl(), Qt::Key_F2);
    QApplication::processEvents();
    EXPECT_EQ(ui.pending(), 0);
    EXPECT_EQ(asked, QStringLiteral("MUL"));
    ASSERT_EQ(pou->Elements().size(), 1);
    auto* now = qobject_cast<CCFCBox*>(pou->GetCFCElementByID(id));
    ASSERT_NE(now, nullptr);
    EXPECT_NE(now, add);
    EXPECT_EQ(now->GetElementText(), QStringLiteral("SUB"));
    EXPECT_EQ(pou->GetUndoCmdList()->size(), 2);
    int boxesShown = 0;
    for (QGraphicsItem* item : view()->scene()->items())
        boxesShown += dynamic_cast<CCFCBox*>(item) ? 1 : 0;
    EXPECT_EQ(boxesShown, 1);
    shot(QStringLiteral("cfc_editor_f2_after_type_commit"));
    pou->Undo();
    pou->Undo();
    ASSERT_EQ(pou->Elements().size(), 1);
    EXPECT_EQ(pou->GetCFCElementByID(id), add);
    EXPECT_EQ(add->GetElementText(), QStringLiteral("ADD"));
}

// Shift+F2 while the type name of the selected block is open: the commit
// turns the block into an operator box, which has no variable to show (the
// block the commit took out would still show its instance).
TEST_F(EditorWindowTest, ShiftF2AfterATypeCommitAsksAboutTheNewBox)
{
    CCFCBox* ton = addBox(pou, QStringLiteral("TON"), 300, 100, QStringLiteral("T1"));
    ASSERT_NE(ton, nullptr);
    const int id = ton->GetID();
    open();
    doubleClick(ton->GetTextRect().center().toPoint());
    ASSERT_NE(pou->GetEditCtrl(), nullptr);
    ASSERT_EQ(pou->GetSingleSelectElement(), ton);
    ASSERT_EQ(ton->GetEditState(), 0);
    pou->GetEditCtrl()->setPlainText(QStringLiteral("ADD"));
    // No dialog is expected: one would fail the test. The editor leaves the
    // key to the view.
    QKeyEvent shiftF2(QEvent::KeyPress, Qt::Key_F2, Qt::ShiftModifier);
    QApplication::sendEvent(pou->GetEditCtrl(), &shiftF2);
    QApplication::processEvents();
    auto* now = qobject_cast<CCFCBox*>(pou->GetCFCElementByID(id));
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->GetElementText(), QStringLiteral("ADD"));
    EXPECT_EQ(pou->GetUndoCmdList()->size(), 1);
}

// The workbench's F2 reaches the chart without the focus while the window
// is marked edited, and not at all while it is not.
TEST_F(EditorWindowTest, F2HelpNeedsTheEditedMarkNotTheFocus)
{
    CCFCInput* in = addInput(pou, QStringLiteral("A"), 100, 100);
    open();
    select({in});
    ASSERT_NE(win->getVarWin(), nullptr);
    win->getVarWin()->setFocus();
    QApplication::processEvents();
    int asked = 0;
    ui.expectDialog(QStringLiteral("CHelpManager"), [&](QDialog*) {
        ++asked;
        return int(QDialog::Rejected);
    });
    win->F2Help();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(ui.pending(), 0);
    // Not edited: no help (a dialog now would fail the test).
    win->setEdited(false);
    select({in});
    win->F2Help();
    EXPECT_EQ(asked, 1);
    win->setEdited(true);
    EXPECT_TRUE(pou->GetUndoCmdList()->isEmpty());
}

// A function block opened through an instance registers what it shows: the
// instance's member that the text names, also through the member path of a
// local instance, not the declaration's own variable.
TEST_F(EditorWindowTest, AMonitoredBlockRegistersItsInstancesMembers)
{
    CCFCPOU* outer = cfcPou(*project, QStringLiteral("Outer"));
    ASSERT_NE(outer, nullptr);
    CCFCInput* path = addInput(outer, QStringLiteral("T1.Q"), 100, 100);
    CFunctionBlockDB instance;
    CBaseDB* q = instanceMember(instance, QStringLiteral("Outer"), {QStringLiteral("T1"), QStringLiteral("Q")});
    ASSERT_NE(q, nullptr);
    open(outer);
    shot(QStringLiteral("cfc_editor_monitored_block"));
    path->RecognizeElementText(outer);
    CBaseDB* declared = path->GetOnLineVar(outer);
    ASSERT_NE(declared, nullptr);
    ASSERT_NE(declared, q);
    outer->SetFBOnlineFather(&instance);
    outer->CollectVisiblePODVars();
    const QList<CBaseDB*> seen = outer->CollectedVars();
    EXPECT_TRUE(seen.contains(q));
    EXPECT_FALSE(seen.contains(declared));
    outer->ClearInvisibleOnlineVar();
    outer->SetFBOnlineFather(nullptr);
    win.reset();
}

// In a block monitored through an instance, the detail of a local block
// shows the monitored instance's members, not those of the declaration. The
// block is bound as the user binds it: "查看" on an instance box of a program
// a task runs; the detail opens with a double click on the box off its texts.
TEST_F(EditorWindowTest, TheDetailOfABlockInAMonitoredInstanceIsTheInstances)
{
    project->pou(QStringLiteral("PROGRAM Plant VAR O1 : Outer; END_VAR"), QString(), vp::PouLang::CFC)
        .task(QStringLiteral("T1"), vp::TaskType::Cyclic, 10000, {QStringLiteral("Plant")});
    ASSERT_TRUE(project->ok()) << project->errors().join('\n').toStdString();
    project->station()->MarkCalledPOUs();
    project->station()->SetIsDebugMode(false);
    CCFCPOU* plant = cfcPou(*project, QStringLiteral("Plant"));
    CCFCPOU* outer = cfcPou(*project, QStringLiteral("Outer"));
    ASSERT_TRUE(plant && outer);
    CCFCBox* o1 = addBox(plant, QStringLiteral("Outer"), 300, 100, QStringLiteral("O1"));
    CCFCBox* ton = addBox(outer, QStringLiteral("TON"), 300, 100, QStringLiteral("T1"));
    ASSERT_TRUE(o1 && ton);
    pou = plant;
    open(plant);
    click(o1->GetBodyRect().center().toPoint());
    ASSERT_EQ(plant->GetSingleSelectElement(), o1);
    contextMenu();
    view()->Action(26)->trigger();
    CBaseDB* instance = outer->GetFBOnlineFather();
    ASSERT_NE(instance, nullptr);
    ASSERT_EQ(instance, o1->GetBoxVar());
    CBaseDB* q = nullptr;
    CBaseDB* t1 = nullptr;
    ASSERT_TRUE(instance->Lookup(QStringLiteral("T1"), t1) && t1 && t1->Lookup(QStringLiteral("Q"), q) && q);

    win.reset();
    pou = outer;
    open(outer);
    ton->RecognizeInstanceText(outer);
    ASSERT_NE(ton->GetBoxVar(), nullptr);
    CBaseDB* declared = nullptr;
    ASSERT_TRUE(ton->GetBoxVar()->Lookup(QStringLiteral("Q"), declared) && declared && declared != q);
    q->SetOnlineValue(QStringLiteral("TRUE"));
    declared->SetOnlineValue(QStringLiteral("FALSE"));
    for (CDlgVarDetail* d : CDlgVarDetail::OpenDialogs())
        delete d;
    const QRectF body = ton->GetBodyRect();
    const QPoint off(int(body.center().x()), int(body.bottom()) - 3);
    ASSERT_FALSE(ton->GetTextRect().contains(off));
    ASSERT_FALSE(ton->GetInstanceNameRect().contains(off));
    doubleClick(off);
    const QList<CDlgVarDetail*> shown = CDlgVarDetail::OpenDialogs();
    ASSERT_EQ(shown.size(), 1);
    vp::test::saveScreenshot(shown.first(), QStringLiteral("cfc_editor_monitored_block_detail"));
    const QList<QTreeWidgetItem*> rows = shown.first()->tree()->findItems(
        QStringLiteral("Q"), Qt::MatchFixedString | Qt::MatchRecursive, 0);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first()->text(2), QStringLiteral("TRUE"));
    delete shown.first();
    q->SetOnlineValue(QString());
    outer->SetFBOnlineFather(nullptr);
    win.reset();
}

// Scrolling while a text is edited keeps the editor on its element;
// scrolling otherwise starts the cascade of pastes again.
TEST_F(EditorWindowTest, ScrollingMovesAnOpenEditorOrResetsThePasteCascade)
{
    CCFCInput* in = addInput(pou, QStringLiteral("A"), 100, 100);
    open();
    QScrollBar* bar = view()->verticalScrollBar();
    ASSERT_GE(bar->maximum(), 80);
    pou->SetPasteIndex(3);
    bar->setValue(40);
    QApplication::processEvents();
    EXPECT_EQ(pou->GetPasteIndex(), 0);
    bar->setValue(0);
    QApplication::processEvents();
    doubleClick(in->GetTextRect().center().toPoint());
    CModifyTextEdit* edit = pou->GetEditCtrl();
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(edit->isVisible());
    const QPoint before = edit->pos();
    pou->SetPasteIndex(2);
    bar->setValue(40);
    QApplication::processEvents();
    EXPECT_EQ(edit->pos(), before - QPoint(0, 40));
    EXPECT_EQ(pou->GetPasteIndex(), 2);
}

// The sheet grows for an element that reaches its width exactly (the test is
// greater than or equal) and not for one that stops a pixel short.
TEST_F(EditorWindowTest, AnElementAtTheSheetsEdgeEnlargesTheSheet)
{
    CCFCOutput* out = addOutput(pou, QStringLiteral("A"), 100, 100);
    open();
    CCFCScene* scene = view()->getScene();
    scene->ResetCFCSceneSize();
    const int W = pou->GetViewWidth();
    const int g = pou->GetGridWidth();
    const struct {
        int shortBy;
        bool grows;
    } cases[] = {{0, true}, {1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shortBy);
        const QRectF b0 = out->GetBoundingRect();
        const int dx = W - c.shortBy - int(b0.x() + b0.width());
        out->SetPosition(out->GetPosition() + QPoint(dx, 0));
        out->LayoutOffLine(pou);
        const QRectF b = out->GetBoundingRect();
        ASSERT_EQ(int(b.x() + b.width()), W - c.shortBy);
        scene->ResetCFCSceneSize();
        EXPECT_EQ(pou->GetViewWidth(), c.grows ? int(out->GetPosition().x() + b.width() + g) : W);
        EXPECT_EQ(scene->sceneRect(), QRectF(0, 0, pou->GetViewWidth(), pou->GetViewHeight()));
    }
}

// Delete from the Edit menu while a text is edited works in the editor: the
// character after the cursor, or the selection; nothing at the text's end.
TEST_F(EditorWindowTest, DeleteWhileEditingWorksInTheText)
{
    CCFCInput* in = addInput(pou, QStringLiteral("ABC"), 100, 100);
    open();
    // The commit that ends each edit offers to declare ABC: declined.
    ui.alwaysDialog(QStringLiteral("CDlgAutoVarDeclare"), [](QDialog*) { return int(QDialog::Rejected); });
    const struct {
        int start;
        int end;
        const char* left;
    } cases[] = {{1, 1, "AC"}, {3, 3, "ABC"}, {0, 2, "C"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left);
        doubleClick(in->GetTextRect().center().toPoint());
        CModifyTextEdit* edit = pou->GetEditCtrl();
        ASSERT_NE(edit, nullptr);
        edit->setPlainText(QStringLiteral("ABC"));
        ASSERT_TRUE(edit->hasFocus());
        QTextCursor cursor = edit->textCursor();
        cursor.setPosition(c.start);
        cursor.setPosition(c.end, QTextCursor::KeepAnchor);
        edit->setTextCursor(cursor);
        // The workbench's Delete command.
        win->del();
        EXPECT_EQ(edit->toPlainText(), QString::fromLatin1(c.left));
        EXPECT_EQ(pou->Elements().size(), 1);
        edit->setPlainText(QStringLiteral("ABC"));
        pou->DoStopCFCEditState();
    }
}

// Copy with only a pin selected leaves the clipboard alone but starts the
// cascade of pastes again.
TEST_F(EditorWindowTest, CopyingAPinKeepsTheClipboardAndResetsTheCascade)
{
    CCFCInput* in = addInput(pou, QStringLiteral("A"), 100, 100);
    open();
    QApplication::clipboard()->setText(QStringLiteral("plain"));
    selectPin(in->GetOutputPin(0));
    ASSERT_EQ(pou->GetSelectState(), 3);
    pou->SetPasteIndex(2);
    pou->OnEditCopy();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("plain"));
    EXPECT_TRUE(clipboardBytes().isEmpty());
    EXPECT_EQ(pou->GetPasteIndex(), 0);
}

// The tool-tip text at a point: the element of the lowest id whose text
// (a block's instance name) lies under it; nothing elsewhere.
TEST_F(EditorWindowTest, TheTipTextIsTheLowestIdsText)
{
    CCFCInput* a = addInput(pou, QStringLiteral("A"), 100, 100);
    CCFCInput* b = addInput(pou, QStringLiteral("B"), 100, 100);
    CCFCBox* ton = addBox(pou, QStringLiteral("TON"), 400, 300, QStringLiteral("T1"));
    ASSERT_NE(ton, nullptr);
    ASSERT_LT(a->GetID(), b->GetID());
    const QPointF onBoth = a->GetTextRect().center();
    ASSERT_TRUE(b->GetTextRect().contains(onBoth));
    const QPointF onInstance = ton->GetInstanceNameRect().center();
    const struct {
        QPointF at;
        const char* tip;
    } cases[] = {{onBoth, "A"}, {onInstance, "T1"}, {QPointF(5, 900), ""}};
    for (const auto& c : cases)
        EXPECT_EQ(pou->GetElementTextToGetTipContent(c.at.x(), c.at.y()), QString::fromLatin1(c.tip)) << c.tip;
}

// A find result shown while the type name of its box is open and changed:
// ending that edit rebuilds the box, and the hit opens on the box that now
// stands in the chart (the one taken out belongs to the type command).
TEST_F(EditorWindowTest, AFindResultAfterATypeCommitOpensOnTheNewBox)
{
    CCFCBox* add = addBox(pou, QStringLiteral("ADD"), 300, 100);
    const int id = add->GetID();
    open();
    doubleClick(add->GetTextRect().center().toPoint());
    ASSERT_NE(pou->GetEditCtrl(), nullptr);
    pou->GetEditCtrl()->setPlainText(QStringLiteral("MUL"));
    CElementPosition position;
    position.SetCFCElementAndPin(short(id), 0, 0);
    position.SetPartCode(0);
    position.SetTextOffset(0);
    position.SetTextLength(3);
    pou->FixElementPositionWhenCFCFind(&position);
    CCFCElement* now = pou->GetCFCElementByID(id);
    ASSERT_NE(now, nullptr);
    EXPECT_NE(now, add);
    EXPECT_EQ(pou->GetEditedElement(), now);
    ASSERT_NE(pou->GetEditCtrl(), nullptr);
    EXPECT_EQ(pou->GetEditCtrl()->toPlainText(), QStringLiteral("MUL"));
    pou->DoStopCFCEditState();
    EXPECT_EQ(pou->Elements().size(), 1);
    EXPECT_EQ(pou->GetUndoCmdList()->size(), 1);
    int boxesShown = 0;
    for (QGraphicsItem* item : view()->scene()->items())
        boxesShown += dynamic_cast<CCFCBox*>(item) ? 1 : 0;
    EXPECT_EQ(boxesShown, 1);
}

// F1 points the workbench's help at the page of the selected box type, or at
// none; with nothing selected it leaves the help alone.
TEST_F(EditorWindowTest, F1PointsTheHelpAtTheSelectedBlocksPage)
{
    QTemporaryDir root;
    const QString savedRoot = vp::paths::installRoot();
    vp::paths::setInstallRoot(root.path());
    ASSERT_TRUE(QDir().mkpath(CAppGlobalFunc::GetLibRefPath() + QStringLiteral("/Help")));
    QFile page(CAppGlobalFunc::GetLibRefPath() + QStringLiteral("/Help/ADD.htm"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();
    CCFCBox* add = addBox(pou, QStringLiteral("ADD"), 100, 100);
    CCFCInput* in = addInput(pou, QStringLiteral("A"), 300, 300);
    open();
    struct Case {
        CCFCElement* selected;
        const char* url;
    };
    const Case cases[] = {{add, "ADD"}, {in, ""}, {nullptr, "ADD"}};
    CAppGlobalFunc::SetHelpURL(QStringLiteral("ADD"), 1);
    for (const Case& c : cases) {
        if (c.selected)
            select({c.selected});
        else
            pou->RemoveAllSelect();
        key(Qt::Key_F1, Qt::NoModifier);
        EXPECT_EQ(CAppGlobalFunc::GetHelpURL(), QString::fromUtf8(c.url));
        CAppGlobalFunc::SetHelpURL(QStringLiteral("ADD"), 1);
    }
    vp::paths::setInstallRoot(savedRoot);
}

TEST_F(EditorWindowTest, AFindResultPositionsOnItsHit)
{
    addInput(pou, QStringLiteral("X_A"), 100, 100);
    open();
    ASSERT_EQ(jumpToFindHit(QStringLiteral("A")), 1);
    ASSERT_NE(pou->GetEditCtrl(), nullptr);
    EXPECT_EQ(pou->GetSelectStringWhenFindReplace(), QStringLiteral("A"));
}

TEST_F(EditorWindowTest, CopyReachesTheChartOnlyWhileItHasTheFocus)
{
    CCFCOutput* out = addOutput(pou, QStringLiteral("A"), 200, 100);
    open();
    select({out});
    QApplication::clipboard()->setText(QStringLiteral("plain"));
    win->getVarWin()->setFocus();
    QApplication::processEvents();
    if (!view()->IsFocusInView()) {
        win->copy();
        EXPECT_TRUE(clipboardBytes().isEmpty());
    }
    view()->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(view()->IsFocusInView());
    win->copy();
    EXPECT_FALSE(clipboardBytes().isEmpty());
}

TEST_F(EditorWindowTest, TheInstancePathFollowsTheMemberChainOrStaysEmpty)
{
    CCFCBox* box = addBox(pou, QStringLiteral("TON"), 300, 100, QStringLiteral("T1"));
    ASSERT_NE(box, nullptr);
    CElementTextInfo* info = box->GetTextInfo();
    struct Case {
        const char* what;
        std::vector<int> chain;  // access kinds from the box's own part outward
        const char* path;
    } cases[] = {
        {"declared here", {0}, "Main.T1"},
        {"member of a program variable", {2, 0}, "Main.T1"},
        {"member of a qualified member", {2, 2, 3}, "T1"},
        {"members only: never decided", {2, 2}, ""},
        {"member of an array element", {2, 1}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        info->InitElementTextInfo();
        CTextInfoVariable* outer = nullptr;
        for (auto it = c.chain.rbegin(); it != c.chain.rend(); ++it) {
            auto* link = new CTextInfoVariable;
            link->accessKind = *it;
            link->parent = outer;
            outer = link;
        }
        info->NewVariableInfo();
        info->ReleaseDetail();
        CTextInfoVariable* root = outer;
        // Hand the chain over: the record owns its detail.
        CTextInfoVariable* detail = info->NewVariableInfo();
        detail->accessKind = root->accessKind;
        detail->parent = root->parent;
        root->parent = nullptr;
        delete root;
        EXPECT_EQ(pou->InstancePathOf(box), QString::fromLatin1(c.path));
    }
}

// "查看" on a function-block box in an action of a program that a task runs:
// the opened block shows the instance under the father program's name when
// the father declares it, and under no name (the earlier one cleared) when
// the instance is a global the father does not declare.
TEST_F(EditorWindowTest, ViewFromAnActionNamesTheInstanceByTheFatherProgram)
{
    struct Case {
        const char* instance;
        const char* path;
    };
    for (const Case& c : {Case{"F1", "Main.F1"}, Case{"GF", ""}}) {
        SCOPED_TRACE(c.instance);
        win.reset();
        fresh();
        project->group(QStringLiteral("G1"), QStringLiteral("VAR_GLOBAL GF : FbIo; END_VAR"))
            .child(QStringLiteral("Main"), QStringLiteral("Act"), vp::PouType::Action, vp::PouLang::CFC, QString())
            .task(QStringLiteral("T1"), vp::TaskType::Cyclic, 10000, {QStringLiteral("Main")});
        ASSERT_TRUE(project->ok()) << project->errors().join('\n').toStdString();
        // As the compile marks them: the task's program and, not checked yet,
        // its action.
        project->station()->MarkCalledPOUs();
        // Breakpoints off: nothing halts in a block whose instance would win.
        project->station()->SetIsDebugMode(false);
        auto* act = qobject_cast<CCFCPOU*>(pou->GetChildPOUMap().InOrder().value(0));
        ASSERT_NE(act, nullptr);
        ASSERT_TRUE(act->IsPOUCalled());
        CCFCBox* box = addBox(act, QStringLiteral("FbIo"), 300, 100, QString::fromLatin1(c.instance));
        ASSERT_NE(box, nullptr);
        CPOU* fb = project->pouNamed(QStringLiteral("FbIo"));
        ASSERT_NE(fb, nullptr);
        fb->SetFBInstanceName(QStringLiteral("OLD"));
        pou = act;
        open(act);
        click(box->GetBodyRect().center().toPoint());
        ASSERT_EQ(act->GetSingleSelectElement(), box);
        contextMenu();
        ASSERT_TRUE(view()->Action(26)->isEnabled());
        view()->Action(26)->trigger();
        EXPECT_EQ(fb->GetFBInstanceName(), QString::fromLatin1(c.path));
        ASSERT_NE(box->GetBoxVar(), nullptr);
        EXPECT_EQ(fb->GetFBOnlineFather(), box->GetBoxVar());
        fb->SetFBOnlineFather(nullptr);
    }
}

TEST_F(EditorWindowTest, TypingABoxNameListsTheNamesItBeginsWith)
{
    CCFCBox* box = addBox(pou, QStringLiteral("SUB"), 300, 100);
    open();
    CModifyTextEdit* edit = typeInto(box, "ad");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("ad"));
    CAutoCompleteListCtrl* list = edit->CompletionList();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    // It hangs in the window, below the middle of the editor.
    EXPECT_EQ(list->parentWidget(), win.get());
    EXPECT_EQ(list->pos(), edit->mapTo(win.get(), QPoint(edit->width() / 2, edit->height() + 1)));
    ASSERT_GT(list->count(), 0);
    EXPECT_EQ(list->currentItem()->text().toUpper(), QStringLiteral("ADD"));
    shot(QStringLiteral("cfc_editor_box_completion"));
    // Return goes to the list: the name is taken and the edit stays open.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(edit, &enter);
    QApplication::processEvents();
    ASSERT_NE(pou->GetEditCtrl(), nullptr);
    EXPECT_EQ(edit->toPlainText().toUpper(), QStringLiteral("ADD"));
    QApplication::sendEvent(edit, &enter);
    QApplication::processEvents();
    EXPECT_EQ(pou->GetEditCtrl(), nullptr);
    ASSERT_EQ(pou->Elements().size(), 1);
    EXPECT_EQ(pou->Elements().first()->GetElementText(), QStringLiteral("ADD"));
}

TEST_F(EditorWindowTest, APointOpensTheMemberListOfTheInstance)
{
    CCFCInput* in = addInput(pou, QStringLiteral("A"), 100, 100);
    open();
    CModifyTextEdit* edit = typeInto(in, "T1.");
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(edit->Assistant(), nullptr);
    ASSERT_TRUE(edit->Assistant()->isListVisible());
    EXPECT_TRUE(edit->Assistant()->offeredNames().contains(QStringLiteral("Q"), Qt::CaseInsensitive));
    shot(QStringLiteral("cfc_editor_member_list"));
    pointCursorAt(QPoint(300, 300));  // the mouse rests over the chart
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(edit, &enter);
    QApplication::processEvents();
    ASSERT_EQ(pou->GetEditCtrl(), edit);
    EXPECT_TRUE(edit->toPlainText().startsWith(QStringLiteral("T1.")));
    EXPECT_GT(edit->toPlainText().size(), 3);
}

}  // namespace

TEST(ErrorScrollRule, BringsTheTargetToTheMiddleRaisedToZero)
{
    const QRectF visible(0, 0, 400, 300);
    const struct {
        QRectF shown;
        QPoint target;
        bool scrolls;
        QPoint values;
    } cases[] = {
        {QRectF(100, 50, 500, 20), QPoint(100, 50), true, QPoint(0, 0)},
        {QRectF(900, 700, 60, 40), QPoint(900, 700), true, QPoint(700, 550)},
        {QRectF(100, 50, 60, 40), QPoint(100, 50), false, QPoint(-1, -1)},  // wholly visible
        {QRectF(350, 250, 60, 40), QPoint(350, 250), true, QPoint(150, 100)},  // one edge outside
    };
    for (const auto& c : cases) {
        QPoint values(-1, -1);
        EXPECT_EQ(CCFCPOU::ErrorScrollValues(visible, c.shown, c.target, values), c.scrolls) << c.target.x();
        EXPECT_EQ(values, c.values) << c.target.x();
    }
}

TEST_F(EditorWindowTest, JumpingToAFindingScrollsItsElementToTheMiddle)
{
    CCFCInput* far = addInput(pou, QStringLiteral("A"), 1800, 1500);
    CCFCInput* near = addInput(pou, QStringLiteral("B"), 40, 40);
    open();
    view()->horizontalScrollBar()->setSliderPosition(0);
    view()->verticalScrollBar()->setSliderPosition(0);
    const QRectF visible = view()->visibleRect();
    CElementPosition position;
    position.SetCFCElementAndPin(short(far->GetID()), 0, 0);
    ASSERT_TRUE(pou->FindErrorElementPosition(&position));
    EXPECT_TRUE(far->IsSelected());
    EXPECT_EQ(view()->horizontalScrollBar()->value(), qMin(view()->horizontalScrollBar()->maximum(),
                                                           int(1800 - visible.width() / 2)));
    EXPECT_EQ(view()->verticalScrollBar()->value(), qMin(view()->verticalScrollBar()->maximum(),
                                                         int(1500 - visible.height() / 2)));
    EXPECT_TRUE(view()->visibleRect().intersects(far->GetBoundingRect()));
    vp::test::saveScreenshot(win.get(), QStringLiteral("cfc_error_jump_scrolled"));
    // An element already wholly visible is not scrolled to.
    view()->horizontalScrollBar()->setSliderPosition(0);
    view()->verticalScrollBar()->setSliderPosition(0);
    position.SetCFCElementAndPin(short(near->GetID()), 0, 0);
    ASSERT_TRUE(pou->FindErrorElementPosition(&position));
    EXPECT_EQ(view()->horizontalScrollBar()->value(), 0);
    EXPECT_EQ(view()->verticalScrollBar()->value(), 0);
}

namespace {

// Whether anything was painted inside the rectangle of the white image.
bool paintedIn(const QImage& image, const QRectF& area)
{
    const QRect r = area.toAlignedRect().intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                return true;
    return false;
}

}  // namespace

TEST_F(EditorWindowTest, ElementsOutsideTheViewAreDrawnByTheirPartnerAcrossTheLine)
{
    // An input and an output draw the element at the far end of their
    // lines only when the view does not reach it.
    CCFCInput* in = addInput(pou, QStringLiteral("A"), 40, 40);
    CCFCOutput* far = addOutput(pou, QStringLiteral("Y"), 1800, 1500);
    CCFCOutput* near = addOutput(pou, QStringLiteral("B"), 300, 40);
    link(pou, in->GetOutputPin(0), far->GetInputPin(0));
    link(pou, in->GetOutputPin(0), near->GetInputPin(0));
    open();
    view()->horizontalScrollBar()->setSliderPosition(0);
    view()->verticalScrollBar()->setSliderPosition(0);
    ASSERT_FALSE(view()->visibleRect().intersects(far->GetBoundingRect()));
    ASSERT_TRUE(view()->visibleRect().intersects(near->GetBoundingRect()));

    QImage image(2200, 1900, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        in->DrawOffViewNeighbours(&painter, pou);
    }
    EXPECT_TRUE(paintedIn(image, far->GetBoundingRect()));
    EXPECT_FALSE(paintedIn(image, near->GetBoundingRect()));
    EXPECT_FALSE(paintedIn(image, in->GetBoundingRect()));

    // Seen from the far output, the input is the one outside.
    view()->horizontalScrollBar()->setSliderPosition(view()->horizontalScrollBar()->maximum());
    view()->verticalScrollBar()->setSliderPosition(view()->verticalScrollBar()->maximum());
    ASSERT_FALSE(view()->visibleRect().intersects(in->GetBoundingRect()));
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        far->DrawOffViewNeighbours(&painter, pou);
        near->DrawOffViewNeighbours(&painter, pou);
    }
    EXPECT_TRUE(paintedIn(image, in->GetBoundingRect()));
}

TEST_F(EditorWindowTest, WholeWordFindNextGivesOneHitPerElement)
{
    // The text and the alias both are the search text: search all lists
    // both, find next shows the text only and then runs out.
    CCFCInput* in = addInput(pou, QStringLiteral("P1"), 100, 100);
    CGlobalFunc::GetOptionsInfo()->SetIECShowByName(true);
    open();
    in->SetAlias(QStringLiteral("P1"));
    EXPECT_EQ(pou->OnSearch(QStringLiteral("P1"), true, true), 2);
    pou->InitFindIndex();
    quint8 mode = 0;
    ASSERT_TRUE(pou->OnReplace(QStringLiteral("P1"), QString(), true, true, mode));
    EXPECT_EQ(pou->GetTextTypeOfFindIndex(), 1);
    EXPECT_FALSE(pou->OnReplace(QStringLiteral("P1"), QString(), true, true, mode));
    EXPECT_TRUE(pou->IsFindNotFound());
    EXPECT_FALSE(pou->IsFindPositioned());
    EXPECT_EQ(pou->FindIndex().id, -1);
}

TEST_F(EditorWindowTest, TheFindOperationsOfTheWorkbench)
{
    CCFCInput* in = addInput(pou, QStringLiteral("AX"), 100, 100);
    CCFCBox* add = addBox(pou, QStringLiteral("ADD"), 300, 100);
    CCFCBox* fb = addBox(pou, QStringLiteral("TON"), 300, 400, QStringLiteral("TAX"));
    CCFCInput* far = addInput(pou, QStringLiteral("B"), 1800, 1500);
    open();
    // The conditions of a search and of a replacement.
    EXPECT_EQ(pou->CheckFindCondition(QStringLiteral("A")), 0);
    EXPECT_EQ(pou->CheckFindCondition(QString()), -1);
    EXPECT_EQ(pou->CheckReplaceCondition(QStringLiteral("A"), QStringLiteral("B"), 1), 0);
    EXPECT_EQ(pou->CheckReplaceCondition(QString(), QStringLiteral("B"), 1), -1);
    CCFCPOU empty;
    EXPECT_EQ(empty.CheckFindCondition(QStringLiteral("A")), -1);
    // Whether there is anything to replace: element texts and instance
    // names; an operator box's type is not looked at. Asked through the
    // project model's POU, as the workbench would.
    quint8 mode = 2;
    CPOU* asModel = pou;
    const struct {
        const char* text;
        bool wholeWord;
        bool hit;
    } cases[] = {{"AX", false, true}, {"TA", false, true}, {"TAX", true, true}, {"DD", false, false},
                 {"TON", false, false}, {"A", true, false}};
    for (const auto& c : cases)
        EXPECT_EQ(asModel->OnPreReplace(QString::fromLatin1(c.text), QString(), c.wholeWord, true, mode, false, false),
                  c.hit)
            << c.text;
    // Replacing everything at once, without commands.
    CStation* station = CAppGlobalFunc::GetStation();
    ASSERT_NE(station, nullptr);
    station->FindHitCount() = 0;
    pou->SetPOUChanged(false);
    pou->CFCDoReplaceAll(QStringLiteral("X"), QStringLiteral("Y"), false, true);
    EXPECT_EQ(in->GetElementText(), QStringLiteral("AY"));
    EXPECT_EQ(fb->GetInstanceName(), QStringLiteral("TAY"));
    EXPECT_EQ(add->GetElementText(), QStringLiteral("ADD"));
    EXPECT_EQ(station->FindHitCount(), 2);
    EXPECT_TRUE(pou->IsPOUChanged());
    EXPECT_EQ(pou->GetUndoCmdList()->size(), 0);
    // The find position field by field.
    pou->SetFindIndex(in->GetID(), 0, 1, 1, 1);
    pou->SetTextIndexOfFindIndex(0);
    pou->SetTextIncreIndexOfFindIndex(0);
    EXPECT_EQ(pou->GetTextTypeOfFindIndex(), 1);
    EXPECT_EQ(pou->GetTextIndexOfFindIndex(), 0);
    EXPECT_EQ(pou->GetTextIncreIndexOfFindIndex(), 0);
    pou->InitFindIndex();
    EXPECT_EQ(pou->GetTextTypeOfFindIndex(), 0xFF);
    EXPECT_EQ(pou->GetTextIncreIndexOfFindIndex(), -1);
    // A position for find next scrolls to its element, selecting nothing.
    select({in});
    CElementPosition position;
    position.SetCFCElementAndPin(short(far->GetID()), 0, 0);
    pou->FixPositionForFindNext(&position);
    EXPECT_FALSE(in->IsSelected());
    EXPECT_TRUE(view()->visibleRect().intersects(far->GetBoundingRect()));
    // A result whose element is gone is described by nothing.
    CCFCPOU::tagFindInfo gone;
    gone.id = 999;
    gone.kind = 1;
    QString description = QStringLiteral("x"), content = QStringLiteral("y");
    pou->SetDescriptionOfCFCFindResult(gone, description, content);
    EXPECT_TRUE(description.isEmpty() && content.isEmpty());
    pou->ClearFindInfoList();
    pou->FillFindInfoToList(nullptr);
    pou->FillFindInfoToList(&gone);
    EXPECT_EQ(pou->FindResults().size(), 1);
}

TEST_F(EditorWindowTest, ADoubleClickOffTheTextsShowsTheInstancesDetail)
{
    // Offline, a double click on a block's body where no text is edited
    // shows the members of its instance; on the type text it edits.
    CCFCBox* box = addBox(pou, QStringLiteral("TON"), 300, 100, QStringLiteral("T1"));
    open();
    box->RecognizeInstanceText(pou);
    ASSERT_NE(box->GetBoxVar(), nullptr);
    const QRectF body = box->GetBodyRect();
    QPoint off(int(body.center().x()), int(body.bottom()) - 3);
    ASSERT_FALSE(box->GetTextRect().contains(off));
    ASSERT_FALSE(box->GetInstanceNameRect().contains(off));
    for (CDlgVarDetail* d : CDlgVarDetail::OpenDialogs())
        delete d;
    doubleClick(off);
    const QList<CDlgVarDetail*> shown = CDlgVarDetail::OpenDialogs();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(pou->GetEditCtrl(), nullptr);
    EXPECT_FALSE(pou->GetPOUDetailEditState());
    delete shown.first();
}

TEST_F(EditorWindowTest, TheInPlaceEditorSitsInsideTheFieldsFrame)
{
    // The editor opens over the field inside its drawn frame: the corners
    // move by the field, the rows shown and the comment direction; a box's
    // instance name is taken as it stands. The editor is one pixel right of
    // and below that rectangle, one wider and five higher. A double click
    // on the field opens it (a comment row is never opened in place).
    CGlobalFunc::GetOptionsInfo()->SetIECShowComment(false);
    CGlobalFunc::GetOptionsInfo()->SetIECShowByName(false);
    CCFCInput* in = addInput(pou, QStringLiteral("A"), 200, 100);
    CCFCOutput* out = addOutput(pou, QStringLiteral("B"), 400, 100);
    CCFCJump* jump = addJump(pou, QStringLiteral("L1"), 400, 300);
    CCFCBox* fb = addBox(pou, QStringLiteral("FbIo"), 200, 400, QStringLiteral("F1"));
    open();
    enum Field { Text, Alias, Instance };
    const struct {
        const char* what;
        CCFCElement* element;
        Field field;
        bool comment;  // the options' comment row
        bool byName;   // the options' alias row
        int dl, dt, dr, db;
    } cases[] = {
        {"input text, no rows", in, Text, false, false, 1, 1, -2, -1},
        {"output text, no rows", out, Text, false, false, 1, 1, -1, -1},
        {"jump text", jump, Text, false, false, 1, 1, -1, -1},
        {"jump text with the alias rows on", jump, Text, false, true, 1, 1, -1, -2},
        {"input alias", in, Alias, false, true, 1, 1, 0, -1},
        {"input text with its comment row below", in, Text, true, false, 1, 1, -1, 0},
        {"instance name", fb, Instance, false, false, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CGlobalFunc::GetOptionsInfo()->SetIECShowComment(c.comment);
        CGlobalFunc::GetOptionsInfo()->SetIECShowByName(c.byName);
        CGlobalFunc::GetOptionsInfo()->SetIECDIRMode(0);
        c.element->LayoutOffLine(pou);
        const QRectF field = c.field == Alias      ? c.element->GetAliasRect()
                             : c.field == Instance ? fb->GetInstanceNameRect()
                                                   : c.element->GetTextRect();
        select({c.element});
        doubleClick(field.center().toPoint());
        CModifyTextEdit* edit = pou->GetEditCtrl();
        ASSERT_NE(edit, nullptr);
        ASSERT_EQ(pou->GetEditedElement(), c.element);
        EXPECT_EQ(pou->GetAliasEditState(), c.field == Alias);
        EXPECT_FALSE(pou->GetCommentEditState());
        EXPECT_EQ(pou->GetFBNameEditState(), c.field == Instance);
        const QPoint tl = field.topLeft().toPoint() + QPoint(c.dl, c.dt);
        const QPoint br = field.bottomRight().toPoint() + QPoint(c.dr, c.db);
        const QRectF r = c.field == Instance ? field : QRectF(tl, br);
        const QPoint scroll(view()->horizontalScrollBar()->value(), view()->verticalScrollBar()->value());
        EXPECT_EQ(edit->pos(), QPoint(int(r.x() + 1), int(r.y() + 1)) - scroll);
        EXPECT_EQ(edit->size(), QSize(int(r.width() + 1), int(r.height() + 5)));
        // Enter commits the text as it stands: no command.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(edit, &enter);
        QTRY_COMPARE_WITH_TIMEOUT(pou->GetEditCtrl(), nullptr, 10000);
        EXPECT_EQ(c.element->GetEditState(), 4);
        EXPECT_TRUE(pou->GetUndoCmdList()->isEmpty());
    }
    // A find hit takes the rows from the options: a constant shows no alias
    // row of its own, but with the alias rows on the hit's editor leaves
    // room as if it did.
    CGlobalFunc::GetOptionsInfo()->SetIECShowComment(false);
    CGlobalFunc::GetOptionsInfo()->SetIECShowByName(true);
    CCFCInput* five = addInput(pou, QStringLiteral("5"), 200, 600);
    ASSERT_EQ(jumpToFindHit(QStringLiteral("5")), 1);
    ASSERT_EQ(pou->GetEditedElement(), five);
    CModifyTextEdit* edit = pou->GetEditCtrl();
    ASSERT_NE(edit, nullptr);
    const QRectF text = five->GetTextRect();
    const QRectF r(text.topLeft().toPoint() + QPoint(1, 1), text.bottomRight().toPoint() + QPoint(-1, -1));
    const QPoint scroll(view()->horizontalScrollBar()->value(), view()->verticalScrollBar()->value());
    EXPECT_EQ(edit->pos(), QPoint(int(r.x() + 1), int(r.y() + 1)) - scroll);
    EXPECT_EQ(edit->size(), QSize(int(r.width() + 1), int(r.height() + 5)));
    EXPECT_EQ(edit->textCursor().selectedText(), QStringLiteral("5"));
}

TEST_F(EditorWindowTest, ThePopupsThatKeepTheInPlaceEditOpen)
{
    // Focus lost to a popup keeps the edit open while the Edit menu of the
    // main window is open, or while no menu is open and the mouse is over
    // the chart; any other loss of focus commits it.
    CCFCInput* in = addInput(pou, QStringLiteral("A"), 100, 100);
    QMenu* edit = main->menuBar()->addMenu(QStringLiteral("编辑(&E)"));
    edit->addAction(QStringLiteral("20100"));
    QMenu* other = main->menuBar()->addMenu(QStringLiteral("视图(&V)"));
    other->addAction(QStringLiteral("x"));
    main->show();
    open();
    const struct {
        const char* what;
        Qt::FocusReason reason;
        QMenu* active;
        bool overChart;
        bool staysOpen;
    } cases[] = {
        {"the Edit menu", Qt::PopupFocusReason, edit, false, true},
        {"a context menu over the chart", Qt::PopupFocusReason, nullptr, true, true},
        {"a popup away from the chart", Qt::PopupFocusReason, nullptr, false, false},
        {"another menu", Qt::PopupFocusReason, other, true, false},
        {"another widget", Qt::OtherFocusReason, nullptr, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        select({in});
        doubleClick(in->GetTextRect().center().toPoint());
        CModifyTextEdit* editor = pou->GetEditCtrl();
        ASSERT_NE(editor, nullptr);
        if (c.overChart)
            pointCursorAt(QPoint(300, 300));
        else
            vp::ui::setCursorPos(viewport()->mapToGlobal(QPoint(-50, -50)));
        main->menuBar()->setActiveAction(c.active ? c.active->menuAction() : nullptr);
        QFocusEvent out(QEvent::FocusOut, c.reason);
        QApplication::sendEvent(editor, &out);
        main->menuBar()->setActiveAction(nullptr);
        if (c.active)
            c.active->hide();
        QApplication::processEvents();
        EXPECT_EQ(pou->GetEditCtrl() != nullptr, c.staysOpen);
        EXPECT_EQ(pou->GetEditState(), c.staysOpen);
        pou->DoStopCFCEditState();
        QApplication::processEvents();  // the view takes the focus back
    }
}

TEST_F(EditorWindowTest, TypingAidsAndTheEditorsOwnKeys)
{
    // A point typed through the input method opens the member list as the
    // key does, but not in an alias row; a double click in the editor
    // selects no word; the editor keeps no undo of its own; the helpers go
    // once.
    CCFCInput* in = addInput(pou, QStringLiteral("A"), 100, 100);
    open();
    CModifyTextEdit* edit = typeInto(in, "T1");
    ASSERT_NE(edit, nullptr);
    QInputMethodEvent point(QString(), {});
    point.setCommitString(QStringLiteral("."));
    QApplication::sendEvent(edit, &point);
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("T1."));
    ASSERT_NE(edit->Assistant(), nullptr);
    EXPECT_TRUE(edit->Assistant()->isListVisible());
    EXPECT_EQ(pou->GetInputAssistPos(), 3);
    edit->Assistant()->closeList();

    // No word is selected by a double click, and undo changes nothing.
    edit->setPlainText(QStringLiteral("ALPHA BETA"));
    QTextCursor end = edit->textCursor();
    end.movePosition(QTextCursor::End);
    edit->setTextCursor(end);
    const QPoint inside = edit->cursorRect(end).center() - QPoint(20, 0);
    const QPoint global = edit->viewport()->mapToGlobal(inside);
    QMouseEvent down(QEvent::MouseButtonPress, inside, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent up(QEvent::MouseButtonRelease, inside, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, inside, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit->viewport(), &down);
    QApplication::sendEvent(edit->viewport(), &up);
    QApplication::sendEvent(edit->viewport(), &dbl);
    QApplication::sendEvent(edit->viewport(), &up);
    EXPECT_FALSE(edit->HasSelectedText());
    win->undo();
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("ALPHA BETA"));
    pou->DoStopCFCEditState();

    // In an alias row a point is only a point.
    CGlobalFunc::GetOptionsInfo()->SetIECShowByName(true);
    in->LayoutOffLine(pou);
    select({in});
    doubleClick(in->GetAliasRect().center().toPoint());
    CModifyTextEdit* alias = pou->GetEditCtrl();
    ASSERT_NE(alias, nullptr);
    ASSERT_TRUE(pou->GetAliasEditState());
    alias->clear();
    QKeyEvent dot(QEvent::KeyPress, Qt::Key_Period, Qt::NoModifier, QStringLiteral("."));
    QApplication::sendEvent(alias, &dot);
    QApplication::sendEvent(alias, &point);
    EXPECT_EQ(alias->toPlainText(), QStringLiteral(".."));
    EXPECT_FALSE(alias->Assistant() && alias->Assistant()->isListVisible());

    QSignalSpy focus(alias, &CModifyTextEdit::SendSetFocus);
    alias->ReleaseHelpers();
    alias->ReleaseHelpers();
    EXPECT_EQ(focus.count(), 1);
    CGlobalFunc::GetOptionsInfo()->SetIECShowByName(false);
}

TEST_F(EditorWindowTest, AnOpenEditFollowsTheOnlineValueOfAProgramsInput)
{
    // While the program is online the editor over an input's text shows
    // the displayed value text, refreshed every 200 ms.
    CCFCInput* in = addInput(pou, QStringLiteral("A"), 100, 100);
    open();
    select({in});
    doubleClick(in->GetTextRect().center().toPoint());
    ASSERT_NE(pou->GetEditCtrl(), nullptr);
    pou->DoStopCFCEditState();
    QApplication::processEvents();  // the view takes the focus back

    // Online (the online layer keeps the workbench busy, so no edit opens
    // by a double click) the editor opens over a hit of the find results.
    pou->SetPOUChanged(false);
    CAppGlobalFunc::SetOnlineProjectFlag(true);
    CAppGlobalFunc::SetOnLineIdleFlag(0);
    ASSERT_TRUE(pou->IsOnLine());
    ASSERT_EQ(jumpToFindHit(QStringLiteral("A")), 1);
    CBaseDB* a = in->GetOnLineVar(pou);
    ASSERT_NE(a, nullptr);
    a->SetOnlineValue(QStringLiteral("TRUE"));
    QPointer<CModifyTextEdit> edit = pou->GetEditCtrl();
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return edit && edit->toPlainText() == QStringLiteral("A=TRUE "); }, 10000));
    // A click beside ends the edit; the value text is never written back.
    click(QPoint(500, 400));
    QApplication::processEvents();
    EXPECT_EQ(pou->GetEditCtrl(), nullptr);
    EXPECT_EQ(in->GetEditState(), 4);
    EXPECT_EQ(in->GetElementText(), QStringLiteral("A"));
    EXPECT_TRUE(pou->GetUndoCmdList()->isEmpty());
    CAppGlobalFunc::SetOnLineIdleFlag(1);
    CAppGlobalFunc::SetOnlineProjectFlag(false);
    a->SetOnlineValue(QString());
}

TEST_F(EditorWindowTest, TheElementLimitLetsTheMouseGo)
{
    // An element refused at the limit ends what the mouse was doing: the
    // viewport lets the mouse go and the scene forgets the pressed button.
    open();
    while (pou->Elements().size() < 2000) {
        auto* c = new CCFCComment;
        c->InitNew(pou);
        ASSERT_TRUE(pou->AddElementToMap(c, -1));
    }
    // The comment verb (Ctrl+K) and a press on a free place of the sheet;
    // the window system holds the mouse for the viewport while its button
    // is down (the events sent here pass it by).
    key(Qt::Key_K);
    ASSERT_EQ(pou->GetInsertModel(), 7);
    viewport()->grabMouse();
    ASSERT_EQ(QWidget::mouseGrabber(), viewport());
    ui.expectMessage(QStringLiteral("元件数目已达上限！"), vp::ui::Ok);
    press(QPoint(600, 400));
    EXPECT_EQ(ui.pending(), 0);
    EXPECT_EQ(pou->Elements().size(), 2000);
    EXPECT_NE(QWidget::mouseGrabber(), viewport());
    EXPECT_FALSE(view()->getScene()->IsMouseButtonDown());
    release(QPoint(600, 400));
    viewport()->releaseMouse();
    EXPECT_EQ(pou->GetInsertModel(), 0);
    EXPECT_TRUE(pou->GetUndoCmdList()->isEmpty());
}
