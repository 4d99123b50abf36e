// The LD editor: the window on programs, function blocks, functions and
// actions; presses, keys and the in-place editor driven by real input
// events; the context menus, the edit menu and the LD tool bar; the type
// the automatic declaration proposes; zoom, tooltips and the watch list;
// online values in the diagram. A protected or read-only POU, and any POU
// while online operation is busy, changes through no command at all.

#include "EditorTestSupport.h"
#include "LDBoxTestSupport.h"
#include "LDViewTestSupport.h"

#include <ladder/CLDEditorWin.h>
#include <ladder/CLDScene.h>
#include <ladder/CLDView.h>
#include <ladder/CLabelEdit.h>
#include <ladder/LDElemMimeData.h>
#include <ladder/LDHelpers.h>
#include <varmodel/CDlgVarDetail.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CEditorMainWinBase.h>
#include <projdata/CStation.h>
#include <projdata/ServiceContainers.h>
#include <projdata/MonitorRecords.h>
#include <projdata/CTrgCfgInfo.h>
#include <projdata/Messages.h>
#include <sharedinfo/CAutoCompleteListCtrl.h>
#include <sharedinfo/CDlgAutoVarDeclare.h>
#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/CHelpManager.h>
#include <sharedinfo/CInputAssistant.h>
#include <sharedinfo/COptionsInfo.h>
#include <testsupport/ScriptedUiHost.h>
#include <testsupport/Screenshot.h>
#include <varmodel/CGlobalVarView.h>
#include <varmodel/CLocaldbView.h>

#include <gtest/gtest.h>

#include <stdexcept>

#include <QAction>
#include <QDialog>
#include <QGraphicsSceneDragDropEvent>
#include <QImage>
#include <QMimeData>
#include <QClipboard>
#include <QLineEdit>
#include <QApplication>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QContextMenuEvent>
#include <QWheelEvent>

namespace {

struct Editor : ::testing::Test {
    ldtest::PinnedScreenScale scale;
    std::unique_ptr<ldtest::BoxProject> project;
    CLDPOU* pou = nullptr;
    ldtest::TestMainWin mainWin;
    std::unique_ptr<CLDEditorWin> win;
    vp::test::ScriptedUiHost ui;

    void SetUp() override
    {
        project = std::make_unique<ldtest::BoxProject>();
        ASSERT_TRUE(project->ok()) << project->errors().toStdString();
        pou = project->main();
        ASSERT_NE(pou, nullptr);
        CAppGlobalFunc::SetOnLineIdleFlag(1);
        CAppGlobalFunc::SetOnlineProjectFlag(0);
        auto* options = new COptionsInfo;
        options->InitOptionsValue();
        CGlobalFunc::SetOptionsInfo(options);
        CGlobalFunc::SetZoomRatio(1.0f);
    }
    void TearDown() override
    {
        win.reset();
        CAppGlobalFunc::SetOnLineIdleFlag(1);
        CAppGlobalFunc::SetOnlineProjectFlag(0);
        CGlobalFunc::SetOptionsInfo(nullptr);
        CLDPOU::ApplyLDOptions();
        project.reset();
    }
    // The program of the screenshots: a parallel branch, a TON box, set and
    // reset coils, a jump and its label, network and POU comments.
    void program()
    {
        QString error;
        ASSERT_TRUE(ldtest::buildSyncedBody(pou,
                                            {QStringLiteral("A (B | Y) => Y"),
                                             QStringLiteral("A <TON:TON1 ~EN IN PT=T#100ms | ~ENO Q ET=T1> => B"),
                                             QStringLiteral("B => S:Y, R:A"), QStringLiteral("A => JMP:L1"),
                                             QStringLiteral("L1: B => Y")},
                                            &error))
            << error.toStdString();
        pou->SetComment(QStringLiteral("主程序：启动与定时"));
        auto* first = qobject_cast<CLDNetwork*>(pou->GetElement(pou->Root()->GetChildID(0)));
        ASSERT_NE(first, nullptr);
        first->SetComment(QStringLiteral("自保持"));
    }
    void open(CPOU* p)
    {
        win = std::make_unique<CLDEditorWin>(p, nullptr);
        win->resize(1000, 720);
        win->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(win.get()));
    }
    // An LD action of the block, with the initial body.
    static void makeAction(CLDPOU& action, CLDPOU* block)
    {
        action.SetPOUName(block->GetPOUName() + QStringLiteral(".Act"));
        action.SetPOUType(4);
        action.SetFatherPOU(block);
        action.InitLDElement();
    }
    CLDView* view() const { return win->getLdView(); }
    // The element alone selected and clicked on a part (and a pin).
    static void select(CLDPOU* p, CLDElement* e, quint8 part, quint8 pin = 255)
    {
        p->ClearChosenData(false);
        p->SetCurrentElement(e);
        p->SetChosenPart(part);
        p->SetChosenPin(pin);
        p->Selection() = {e->GetID()};
    }
    void select(CLDElement* e, quint8 part, quint8 pin = 255) const { select(pou, e, part, pin); }
    CLDScene* scene() const { return view()->getScene(); }
    CLDElement* find(int kind, const QString& text, int nth = 0) const { return ldtest::findElement(pou, kind, text, nth); }
    QPoint at(const QPointF& scenePoint) const { return view()->mapFromScene(scenePoint); }
    void press(const QPointF& scenePoint, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, mods, at(scenePoint));
        QApplication::processEvents();
    }
    // A right click as the user gives it: the press selects, the context
    // menu opens and is closed at once, and then the entry with that key
    // is chosen when the menu offered it enabled (-1: none). True when it
    // was chosen.
    bool rightClick(const QPointF& scenePoint, int key = -1)
    {
        const QPoint local = at(scenePoint);
        QTest::mouseClick(view()->viewport(), Qt::RightButton, Qt::NoModifier, local);
        bool shown = false;
        QTimer::singleShot(0, [&shown] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                shown = true;
                popup->close();
            }
        });
        QContextMenuEvent menu(QContextMenuEvent::Mouse, local, view()->viewport()->mapToGlobal(local));
        QApplication::sendEvent(view()->viewport(), &menu);
        QApplication::processEvents();
        QAction* action = key >= 0 ? view()->childAction(key) : nullptr;
        if (!shown || !action || !action->isEnabled())
            return false;
        action->trigger();
        QApplication::processEvents();
        return true;
    }
    // A text pressed, typed over and committed by Return; the type the
    // declaration then proposes ("-" when none was offered).
    QString declaredTypeAfterTyping(const QPointF& scenePoint, const QString& text)
    {
        press(scenePoint);
        if (!editor())
            return QStringLiteral("no editor");
        QString proposed = QStringLiteral("-");
        ui.expectDialog(QStringLiteral("CDlgAutoVarDeclare"), [&proposed](QDialog* d) {
            if (auto* dlg = qobject_cast<CDlgAutoVarDeclare*>(d))
                proposed = dlg->type();
            return int(QDialog::Rejected);
        });
        editor()->selectAll();
        QTest::keyClicks(editor(), text);
        QTest::keyClick(editor(), Qt::Key_Return);
        QApplication::processEvents();
        if (ui.pending() != 0)
            ui.reset();
        return proposed;
    }
    CLabelEdit* editor() const
    {
        CLabelEdit* edit = scene()->GetLabelEdit();
        return edit && edit->isVisible() ? edit : nullptr;
    }
    QStringList enabledEntries(int menu) const
    {
        QStringList texts;
        QMenu* m = view()->contextMenuOf(menu);
        for (QAction* a : m->actions()) {
            if (a->isSeparator())
                continue;
            if (a->menu()) {
                texts << a->text();
                continue;
            }
            if (a->isEnabled())
                texts << a->text();
        }
        return texts;
    }
    QByteArray bytes() const { return ldtest::saveBytes(pou); }
};

// --- the window ---------------------------------------------------------------------

TEST_F(Editor, WindowPlacesTheTableAboveTheDiagramOrTheDiagramAlone)
{
    program();
    open(pou);
    EXPECT_EQ(win->splitter()->count(), 2);
    EXPECT_NE(qobject_cast<CGlobalVarView*>(win->splitter()->widget(0)), nullptr);
    EXPECT_EQ(win->splitter()->widget(1), view());
    EXPECT_EQ(win->getVarWin(), win->splitter()->widget(0));
    EXPECT_FALSE(vp::test::saveScreenshot(win.get(), QStringLiteral("ld_editor_offline")).isEmpty());

    struct Case {
        const char* pou;
        int tableCount;
        bool local;
    };
    for (const Case& c : {Case{"FbIO", 2, true}, Case{"F", 2, true}}) {
        CPOU* other = project->builder().pouNamed(QLatin1String(c.pou));
        if (!qobject_cast<CLDPOU*>(other))
            continue;  // written in another language in the box project
        open(other);
        EXPECT_EQ(win->splitter()->count(), c.tableCount) << c.pou;
        EXPECT_NE(qobject_cast<CLocaldbView*>(win->getVarWin()), nullptr) << c.pou;
    }
}

// The diagram is drawn in the workbench's view font at the zoom of the
// options whatever font an earlier editor left behind (a project loaded
// from file creates no POU that would set it).
TEST_F(Editor, OpeningTheEditorTakesTheViewFontAndZoomOfTheOptions)
{
    const tagFont saved = CAppGlobalFunc::GetViewFont();
    struct Case {
        const char* face;
        int size;
        float zoom;
        int points;
    };
    for (const Case& c : {Case{"DejaVu Serif", 12, 2.0f, 24}, Case{"DejaVu Sans", 14, 0.5f, 7}}) {
        CLDView::m_Font = QFont(QStringLiteral("DejaVu Sans Mono"), 30);
        tagFont font;
        font.face = QLatin1String(c.face);
        font.size = c.size;
        CAppGlobalFunc::SetViewFont(font);
        CGlobalFunc::SetZoomRatio(c.zoom);
        open(pou);
        EXPECT_EQ(CLDView::m_Font.family(), QLatin1String(c.face));
        EXPECT_EQ(CLDView::m_Font.pointSize(), c.points) << c.face;
        EXPECT_EQ(pou->LDLayoutUnit(), CLDPOU::ComputeLayoutUnit()) << c.face;
        win.reset();
    }
    CAppGlobalFunc::SetViewFont(saved);
}

TEST_F(Editor, ReopeningTheEditorLeavesTheStoreAndTheSavedBytesAsTheyWere)
{
    program();
    open(pou);
    win.reset();
    // The first opening lays the body out and derives its display texts;
    // opening again changes nothing.
    const QByteArray saved = bytes();
    const int elements = pou->Elements().size();
    for (int i = 0; i < 3; ++i) {
        open(pou);
        win.reset();
    }
    EXPECT_EQ(pou->Elements().size(), elements);
    EXPECT_EQ(bytes(), saved);
    EXPECT_EQ(pou->GetView(), nullptr);
}

// The display texts are not saved: a body read from the project stream
// shows its declarations' comments once an editor opens on it.
TEST_F(Editor, OpeningTheEditorDerivesTheDisplayTextsOfALoadedBody)
{
    QString error;
    ASSERT_TRUE(ldtest::buildBody(pou, {QStringLiteral("A => Y")}, &error)) << error.toStdString();
    CBaseDB* a = nullptr;
    CElementTextInfo info;
    pou->RecognizeData(QStringLiteral("A"), &info, a);
    ASSERT_NE(a, nullptr);
    a->SetComment(QStringLiteral("启动按钮"));
    auto* contact = qobject_cast<CLDContact*>(find(5, QStringLiteral("A")));
    ASSERT_NE(contact, nullptr);
    ASSERT_TRUE(contact->GetCommentText().isEmpty());
    open(pou);
    EXPECT_EQ(contact->GetCommentText(), QStringLiteral("启动按钮"));
    a->SetComment(QString());
}

TEST_F(Editor, AnActionOfAFunctionBlockShowsTheDiagramAloneWithTheBlocksTable)
{
    project->builder().pou(QStringLiteral("FUNCTION_BLOCK Blk VAR_INPUT I : BOOL; END_VAR VAR_OUTPUT O : BOOL; END_VAR"),
                           QString(), vp::PouLang::LD);
    ASSERT_TRUE(project->builder().ok());
    auto* block = qobject_cast<CLDPOU*>(project->builder().pouNamed(QStringLiteral("Blk")));
    ASSERT_NE(block, nullptr);
    CLDPOU action;
    makeAction(action, block);
    open(&action);
    EXPECT_EQ(win->splitter()->count(), 1);
    EXPECT_EQ(win->splitter()->widget(0), view());
    auto* table = qobject_cast<CLocaldbView*>(win->getVarWin());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->pou(), block);
    win.reset();
}

// --- presses and the in-place editor ----------------------------------------------

// A press on a box's frame selects the box, and the view shows it
// selected: the frame's inside in the highlight colour, the type name in
// the keyword colour over it.
TEST_F(Editor, APressedBoxIsDrawnSelected)
{
    program();
    open(pou);
    CLDBox* ton = nullptr;
    for (CLDElement* e : pou->Elements())
        if (auto* b = qobject_cast<CLDBox*>(e); b && !b->IsDetached())
            ton = b;
    ASSERT_NE(ton, nullptr);
    const QRectF frame = ton->GetFrameRect();
    auto inside = [&](const QColor& colour, const QRectF& r) {
        const QImage shot = view()->viewport()->grab().toImage();
        const QRect area(at(r.topLeft() + QPointF(2, 2)), at(r.bottomRight() - QPointF(2, 2)));
        int n = 0, all = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x, ++all)
                n += (shot.pixel(x, y) & 0xFFFFFF) == (colour.rgb() & 0xFFFFFF);
        return all ? double(n) / all : 0.0;
    };
    EXPECT_LT(inside(GetLDColor(5), frame), 0.05);
    // Between the pin names, below the type name.
    press(QPointF(frame.center().x(), frame.bottom() - 3));
    EXPECT_EQ(pou->CurrentElement(), ton);
    EXPECT_EQ(pou->ChosenPart(), 1);
    EXPECT_GT(inside(GetLDColor(5), frame), 0.5);
    EXPECT_GT(inside(GetLDColor(8), ton->GetTypeNameRect()), 0.0);
    EXPECT_FALSE(vp::test::saveScreenshot(win.get(), QStringLiteral("ld_editor_box_selected")).isEmpty());
}

TEST_F(Editor, APressSelectsAndOpensTheEditorOnTexts)
{
    program();
    open(pou);
    auto* contact = qobject_cast<CLDContact*>(find(5, QStringLiteral("A")));
    ASSERT_NE(contact, nullptr);

    // The symbol selects the contact, no editor.
    press(contact->GetSymbolRect().center());
    EXPECT_EQ(pou->Selection(), QList<int>{contact->GetID()});
    EXPECT_EQ(pou->ChosenPart(), 1);
    EXPECT_EQ(editor(), nullptr);
    EXPECT_FALSE(vp::test::saveScreenshot(win.get(), QStringLiteral("ld_editor_selection")).isEmpty());

    // The operand text opens the editor with the text selected.
    press(contact->GetTextRect().center());
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->toPlainText(), QStringLiteral("A"));
    EXPECT_EQ(editor()->textCursor().selectedText(), QStringLiteral("A"));
    EXPECT_TRUE(scene()->m_bTextPress);

    // Tab neither types nor moves the focus.
    QTest::keyClick(editor(), Qt::Key_Tab);
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->toPlainText(), QStringLiteral("A"));
    EXPECT_TRUE(editor()->hasFocus());

    // Return commits: the editor closes.
    QTest::keyClick(editor(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(editor(), nullptr);
    EXPECT_EQ(contact->GetText(), QStringLiteral("A"));

    // Shift extends the selection from the clicked element, no editor.
    press(contact->GetSymbolRect().center());
    auto* second = qobject_cast<CLDContact*>(find(5, QStringLiteral("B")));
    ASSERT_NE(second, nullptr);
    press(second->GetTextRect().center(), Qt::ShiftModifier);
    EXPECT_EQ(editor(), nullptr);
    EXPECT_GE(pou->Selection().size(), 1);
}

TEST_F(Editor, APressOnACommentSelectsOnlyAndANetworkCommentOpens)
{
    program();
    CLDPOU::m_bNetWorkComment = true;
    open(pou);
    auto* network = qobject_cast<CLDNetwork*>(pou->GetElement(pou->Root()->GetChildID(0)));
    ASSERT_NE(network, nullptr);
    ASSERT_FALSE(network->GetCommentRect().isEmpty());
    press(network->GetCommentRect().center());
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->toPlainText(), QStringLiteral("自保持"));
    // Typing lines makes the comment and its editor grow, and the network
    // below moves down with it.
    auto* second = pou->GetElement(pou->Root()->GetChildID(1));
    const qreal secondTop = second->GetRect().top();
    const int editorHeight = editor()->height();
    editor()->moveCursor(QTextCursor::End);
    editor()->insertPlainText(QStringLiteral("\n第二行"));
    EXPECT_GT(second->GetRect().top(), secondTop);
    EXPECT_GT(editor()->height(), editorHeight);
    // A click elsewhere commits with the line break kept.
    press(QPointF(2, 2));
    EXPECT_EQ(network->GetComment(), QStringLiteral("自保持\n第二行"));
}

TEST_F(Editor, RightDoubleClickDoesNothingAndOnlinePinPressesOpenNothing)
{
    program();
    open(pou);
    auto* contact = qobject_cast<CLDContact*>(find(5, QStringLiteral("A")));
    ASSERT_NE(contact, nullptr);
    QTest::mouseDClick(view()->viewport(), Qt::RightButton, Qt::NoModifier, at(contact->GetSymbolRect().center()));
    EXPECT_TRUE(pou->Selection().isEmpty());

    auto* ton = qobject_cast<CLDBox*>(find(3, QStringLiteral("TON")));
    ASSERT_NE(ton, nullptr);
    CAppGlobalFunc::SetOnlineProjectFlag(1);
    CLDInPin* pt = ton->GetInPin(2);
    ASSERT_NE(pt, nullptr);
    press(pt->m_rcOperand.center());
    EXPECT_EQ(editor(), nullptr);
    EXPECT_EQ(pou->ChosenPart(), 2);
    CAppGlobalFunc::SetOnlineProjectFlag(0);
}

// A click inside the editor, then a focus loss: after a left click (pressed
// and released) the focus loss commits; a right click marks the focus change
// as the editor's own, so it stays open and commits nothing.
TEST_F(Editor, AFocusLossAfterAClickInTheEditorCommitsUnlessTheClickWasRight)
{
    program();
    open(pou);
    for (Qt::MouseButton button : {Qt::RightButton, Qt::LeftButton}) {
        SCOPED_TRACE(int(button));
        auto* contact = qobject_cast<CLDContact*>(find(5, QStringLiteral("A")));
        ASSERT_NE(contact, nullptr);
        press(contact->GetTextRect().center());
        CLabelEdit* edit = editor();
        ASSERT_NE(edit, nullptr);
        edit->setPlainText(QStringLiteral("B"));
        QTest::mouseClick(edit->viewport(), button, Qt::NoModifier, QPoint(2, 2));
        ASSERT_EQ(editor(), edit);
        QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
        QApplication::sendEvent(edit, &out);
        QApplication::processEvents();
        const bool commits = button == Qt::LeftButton;
        EXPECT_EQ(editor() == nullptr, commits);
        EXPECT_EQ(pou->GetElement(contact->GetID())->GetText(), commits ? QStringLiteral("B") : QStringLiteral("A"));
        scene()->Enter(QPoint(), true);
        if (CLDElement* e = pou->GetElement(contact->GetID()))
            e->SetText(QStringLiteral("A"));
    }
}

// The editor's assist list: Shift+F2 in the editor closes it; a double click
// on a row writes the path parts but the last, each with ".", and the row.
TEST_F(Editor, TheAssistListClosesOnShiftF2AndWritesTheChosenRow)
{
    program();
    open(pou);
    auto* contact = qobject_cast<CLDContact*>(find(5, QStringLiteral("A")));
    press(contact->GetTextRect().center());
    CLabelEdit* edit = editor();
    ASSERT_NE(edit, nullptr);
    CAssistList* list = edit->assistList();
    list->addItem(QStringLiteral("X1"));
    list->show();
    ASSERT_TRUE(list->isVisible());
    // The key goes on to the view, whose Shift+F2 shows the variable.
    ui.expectDialog(QStringLiteral("CDlgVarShow"), [](QDialog*) { return int(QDialog::Rejected); });
    QTest::keyClick(edit, Qt::Key_F2, Qt::ShiftModifier);
    EXPECT_FALSE(list->isVisible());
    ui.reset();

    edit->pathList() = QStringList{QStringLiteral("Main"), QStringLiteral("st"), QStringLiteral("x")};
    list->show();
    list->setCurrentRow(0);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                       list->visualItemRect(list->item(0)).center());
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("Main.st.X1"));
    EXPECT_FALSE(list->isVisible());
    scene()->Enter(QPoint(), true);
}

TEST_F(Editor, TypingABoxNameOpensTheCompletionListAndReturnGoesToIt)
{
    program();
    open(pou);
    auto* ton = qobject_cast<CLDBox*>(find(3, QStringLiteral("TON")));
    ASSERT_NE(ton, nullptr);
    press(ton->GetTypeNameRect().center());
    CLabelEdit* edit = editor();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("TON"));
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, QStringLiteral("TO"));
    CAutoCompleteListCtrl* list = edit->completionList();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->item(i)->text();
    EXPECT_TRUE(names.contains(QStringLiteral("TON"))) << names.join(' ').toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("TOF"))) << names.join(' ').toStdString();
    for (const QString& n : names)
        EXPECT_TRUE(n.startsWith(QStringLiteral("TO"), Qt::CaseInsensitive)) << n.toStdString();
    EXPECT_FALSE(vp::test::saveScreenshot(win.get(), QStringLiteral("ld_editor_completion")).isEmpty());
    // Return goes to the list, which hands the name to the scene: the
    // editor closes without a further Return.
    QTest::keyClick(edit, Qt::Key_Down);
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(editor(), nullptr);
}

// --- drawing with keys and the in-place editor -------------------------------------

TEST_F(Editor, DrawingARungWithKeysAndTheEditor)
{
    open(pou);
    const QByteArray empty = bytes();
    auto* first = qobject_cast<CLDNetwork*>(pou->GetElement(pou->Root()->GetChildID(0)));
    ASSERT_NE(first, nullptr);
    // A press on network 1, F3: a contact "???" and an empty network behind.
    press(first->GetRect().topLeft() + QPointF(first->GetNumberRect().width() / 2, first->GetRect().height() / 2));
    ASSERT_FALSE(pou->Selection().isEmpty());
    mainWin.enableAll();
    QTest::keyClick(view(), Qt::Key_F3);
    auto* contact = qobject_cast<CLDContact*>(find(5, QStringLiteral("???")));
    ASSERT_NE(contact, nullptr);
    EXPECT_EQ(pou->Root()->ChildCount(), 2);
    const QByteArray oneContact = bytes();

    // Its text: "NEWA", Return: the operand, and the declaration offered as BOOL.
    press(contact->GetTextRect().center());
    ASSERT_NE(editor(), nullptr);
    QString proposed;
    ui.expectDialog(QStringLiteral("CDlgAutoVarDeclare"), [&proposed](QDialog* d) {
        proposed = d->property("proposedType").toString();
        if (auto* dlg = qobject_cast<CDlgAutoVarDeclare*>(d))
            proposed = dlg->type();
        return int(QDialog::Rejected);
    });
    QTest::keyClicks(editor(), QStringLiteral("NEWA"));
    QTest::keyClick(editor(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(editor(), nullptr);
    EXPECT_EQ(pou->GetElement(contact->GetID())->GetText(), QStringLiteral("NEWA"));
    EXPECT_EQ(proposed, QStringLiteral("BOOL"));
    EXPECT_EQ(ui.pending(), 0);

    // F6 after the contact: a coil; Ctrl+R a set coil.
    contact = qobject_cast<CLDContact*>(pou->GetElement(contact->GetID()));
    press(contact->GetSymbolRect().center());
    mainWin.enableAll();
    QTest::keyClick(view(), Qt::Key_F6);
    EXPECT_NE(find(6, QStringLiteral("???")), nullptr);
    const QByteArray withCoil = bytes();
    EXPECT_FALSE(vp::test::saveScreenshot(win.get(), QStringLiteral("ld_editor_drawn")).isEmpty());

    // Undo step by step gives every saved state back exactly, redo again.
    mainWin.enableAll();
    QTest::keyClick(view(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NE(bytes(), withCoil);
    mainWin.enableAll();
    QTest::keyClick(view(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(bytes(), withCoil);
    for (int i = 0; i < 10 && !pou->UndoList().isEmpty(); ++i) {
        mainWin.enableAll();
        QTest::keyClick(view(), Qt::Key_Z, Qt::ControlModifier);
    }
    EXPECT_EQ(bytes(), empty);
    while (!pou->RedoList().isEmpty()) {
        mainWin.enableAll();
        QTest::keyClick(view(), Qt::Key_Y, Qt::ControlModifier);
    }
    EXPECT_EQ(bytes(), withCoil);
    (void)oneContact;
}

TEST_F(Editor, ABoxNameTypedAndChosenInTheListReplacesTheBox)
{
    open(pou);
    auto* first = qobject_cast<CLDNetwork*>(pou->GetElement(pou->Root()->GetChildID(0)));
    press(first->GetRect().topLeft() + QPointF(first->GetNumberRect().width() / 2, first->GetRect().height() / 2));
    mainWin.enableAll();
    QTest::keyClick(view(), Qt::Key_F9, Qt::ControlModifier);
    auto* box = qobject_cast<CLDBox*>(find(3, QStringLiteral("AND")));
    ASSERT_NE(box, nullptr);
    const int boxID = box->GetID();
    press(box->GetTypeNameRect().center());
    ASSERT_NE(editor(), nullptr);
    QTest::keyClick(editor(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor(), QStringLiteral("TON"));
    ASSERT_NE(editor()->completionList(), nullptr);
    EXPECT_TRUE(editor()->completionList()->isVisible());
    ui.alwaysDialog(QStringLiteral("CDlgAutoVarDeclare"), [](QDialog*) { return int(QDialog::Rejected); });
    QTest::keyClick(editor(), Qt::Key_Return);
    QApplication::processEvents();
    auto* ton = qobject_cast<CLDBox*>(pou->GetElement(boxID));
    ASSERT_NE(ton, nullptr);
    EXPECT_EQ(ton->GetText(), QStringLiteral("TON"));
    EXPECT_EQ(ton->GetBoxType(), 1);
}

TEST_F(Editor, ANewBoxOpensItsTypeNameForTyping)
{
    open(pou);
    auto* first = qobject_cast<CLDNetwork*>(pou->GetElement(pou->Root()->GetChildID(0)));
    press(first->GetRect().topLeft() + QPointF(first->GetNumberRect().width() / 2, first->GetRect().height() / 2));
    mainWin.enableAll();
    QTest::keyClick(view(), Qt::Key_F9, Qt::ControlModifier);
    auto* box = qobject_cast<CLDBox*>(find(3, QStringLiteral("AND")));
    ASSERT_NE(box, nullptr);
    // The editor is open on the new box's type name, without another click.
    ASSERT_NE(editor(), nullptr);
    EXPECT_TRUE(editor()->isVisible());
    EXPECT_EQ(editor()->toPlainText(), QStringLiteral("AND"));
    EXPECT_EQ(scene()->m_nLastClickedID, box->GetID());
    EXPECT_FALSE(vp::test::saveScreenshot(win.get(), QStringLiteral("ld_editor_new_box_name")).isEmpty());
    const int boxID = box->GetID();
    QTest::keyClick(editor(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor(), QStringLiteral("OR"));
    QTest::keyClick(editor(), Qt::Key_Return);
    if (editor())
        QTest::keyClick(editor(), Qt::Key_Return);
    QApplication::processEvents();
    auto* named = qobject_cast<CLDBox*>(pou->GetElement(boxID));
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->GetText(), QStringLiteral("OR"));
}

// --- input aids ------------------------------------------------------------------

TEST_F(Editor, AMemberChosenAfterAPointIsWrittenBehindIt)
{
    QString error;
    ASSERT_TRUE(ldtest::buildSyncedBody(pou, {QStringLiteral("A => Y")}, &error)) << error.toStdString();
    open(pou);
    auto* contact = qobject_cast<CLDContact*>(find(5, QStringLiteral("A")));
    press(contact->GetTextRect().center());
    ASSERT_NE(editor(), nullptr);
    QTest::keyClicks(editor(), QStringLiteral("MS1"));
    QTest::keyClick(editor(), Qt::Key_Period);
    CInputAssistant* assistant = editor()->memberAssistant();
    ASSERT_NE(assistant, nullptr);
    ASSERT_TRUE(assistant->isListVisible());
    EXPECT_EQ(assistant->offeredNames(), QStringList({QStringLiteral("x"), QStringLiteral("y")}));
    EXPECT_FALSE(vp::test::saveScreenshot(win.get(), QStringLiteral("ld_editor_member_list")).isEmpty());
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    assistant->GetMemberList()->keyPressEvent(&down);
    QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    assistant->GetMemberList()->keyPressEvent(&ret);
    QApplication::processEvents();
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->toPlainText(), QStringLiteral("MS1.y"));
    EXPECT_EQ(editor()->textCursor().position(), 5);
}

TEST_F(Editor, InputHelpWritesTheChosenNameOnceAndNothingForAJump)
{
    program();
    open(pou);
    auto* contact = qobject_cast<CLDContact*>(find(5, QStringLiteral("A")));
    press(contact->GetSymbolRect().center());
    const int undoSteps = pou->UndoList().size();
    struct Case {
        const char* typed;
        const char* stored;
        int snapshots;
    };
    for (const Case& c : {Case{"a", "A", 0}, Case{"B", "B", 1}}) {
        ui.expectDialog(QStringLiteral("CHelpManager"), [&c](QDialog* d) {
            static_cast<CHelpManager*>(d)->nameEdit()->setText(QLatin1String(c.typed));
            return int(QDialog::Accepted);
        });
        scene()->OnF2Help();
        EXPECT_EQ(ui.pending(), 0);
        EXPECT_EQ(pou->GetElement(contact->GetID())->GetText(), QLatin1String(c.stored)) << c.typed;
        EXPECT_EQ(pou->UndoList().size(), undoSteps + c.snapshots) << c.typed;
        EXPECT_FALSE(scene()->m_bDeclareSuspended);
    }
    // A jump's body: no dialog at all.
    CLDElement* jump = nullptr;
    for (CLDElement* e : pou->Elements())
        if (e->GetKind() == 8 && !e->IsDetached())
            jump = e;
    ASSERT_NE(jump, nullptr);
    pou->ClearChosenData(false);
    pou->SetCurrentElement(jump);
    pou->SetChosenPart(1);
    pou->Selection() = {jump->GetID()};
    scene()->OnF2Help();
    EXPECT_TRUE(ui.records().size() == 2);
    EXPECT_FALSE(scene()->m_bDeclareSuspended);
    // Nor on its label: a jump names a network, not a variable.
    const QString label = jump->GetText();
    pou->SetChosenPart(5);
    scene()->OnF2Help();
    EXPECT_EQ(ui.records().size(), 2);
    EXPECT_EQ(pou->GetElement(jump->GetID())->GetText(), label);
    EXPECT_FALSE(scene()->m_bDeclareSuspended);
    // A box's body: the chosen type replaces the box under its ID.
    auto* ton = qobject_cast<CLDBox*>(find(3, QStringLiteral("TON")));
    ASSERT_NE(ton, nullptr);
    const int tonID = ton->GetID();
    select(ton, 1);
    ui.expectDialog(QStringLiteral("CHelpManager"), [](QDialog* d) {
        static_cast<CHelpManager*>(d)->nameEdit()->setText(QStringLiteral("TOF"));
        return int(QDialog::Accepted);
    });
    scene()->OnF2Help();
    EXPECT_EQ(ui.pending(), 0);
    auto* replaced = qobject_cast<CLDBox*>(pou->GetElement(tonID));
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(replaced->GetText(), QStringLiteral("TOF"));
    EXPECT_EQ(replaced->GetInstanceName(), QStringLiteral("TON1"));
    EXPECT_EQ(pou->CurrentElement(), replaced);
}

// "查看" on a block's box inside a function block shown for one instance:
// a local instance is shown under that instance's path with the member of
// its data, a global instance under its own name.
TEST_F(Editor, ViewOfAnInstanceInsideABlockNamesItsPathAndData)
{
    project->builder()
        .group(QStringLiteral("GI"), QStringLiteral("VAR_GLOBAL GINST : FbIO; END_VAR"))
        .pou(QStringLiteral("FUNCTION_BLOCK Outer VAR_INPUT A : BOOL; END_VAR VAR_OUTPUT Y : BOOL; END_VAR "
                            "VAR LINST : FbIO; I1 : INT; I2 : BOOL; END_VAR"),
             QString(), vp::PouLang::LD);
    project->builder()
        .pou(QStringLiteral("PROGRAM P9 VAR FB9 : Outer; A : BOOL; Y : BOOL; END_VAR"), QString(), vp::PouLang::LD)
        .task(QStringLiteral("T9"), 0, 10000, {QStringLiteral("P9")});
    ASSERT_TRUE(project->builder().ok()) << project->builder().errors().join(QLatin1Char(10)).toStdString();
    auto* outer = qobject_cast<CLDPOU*>(project->builder().pouNamed(QStringLiteral("Outer")));
    auto* program = qobject_cast<CLDPOU*>(project->builder().pouNamed(QStringLiteral("P9")));
    ASSERT_TRUE(outer && program);
    QString error;
    ASSERT_TRUE(ldtest::buildSyncedBody(outer,
                                        {QStringLiteral("A <FbIO:LINST ~EN IN1 IN2=I1 X=I2 | ~ENO Q X=> => Y"),
                                         QStringLiteral("A <FbIO:GINST ~EN IN1 IN2=I1 X=I2 | ~ENO Q X=> => Y")},
                                        &error))
        << error.toStdString();
    ASSERT_TRUE(ldtest::buildSyncedBody(program, {QStringLiteral("A <Outer:FB9 A | Y> => Y")}, &error))
        << error.toStdString();
    // Outer shown for the instance FB9 of P9, as "查看" on P9's box opens it
    // in a compiled project (which finds P9 called by its task): its data
    // is the instance's.
    CAppGlobalFunc::GetStation()->MarkCalledPOUs();
    pou = program;
    open(program);
    auto* outerBox = qobject_cast<CLDBox*>(find(3, QStringLiteral("Outer")));
    ASSERT_NE(outerBox, nullptr);
    select(outerBox, 1);
    scene()->OnShowFBBox();
    CBaseDB* data = outerBox->GetInstanceVar();
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(outer->GetFBOnlineFather(), data);
    ASSERT_EQ(outer->GetFBInstanceName(), QStringLiteral("P9.FB9"));
    CBaseDB* member = nullptr;
    ASSERT_TRUE(data->Lookup(QStringLiteral("LINST"), member) && member);
    pou = outer;
    open(outer);
    CPOU* fb = project->builder().pouNamed(QStringLiteral("FbIO"));
    ASSERT_NE(fb, nullptr);
    struct Case {
        const char* instance;
        const char* path;
        bool instanceData;
    };
    for (const Case& c : {Case{"LINST", "P9.FB9.LINST", true}, Case{"GINST", "GINST", false}}) {
        CLDBox* box = nullptr;
        for (CLDElement* e : outer->Elements())
            if (auto* b = qobject_cast<CLDBox*>(e); b && !b->IsDetached() && b->GetInstanceName() == QLatin1String(c.instance))
                box = b;
        ASSERT_NE(box, nullptr) << c.instance;
        fb->SetFBInstanceName(QString());
        fb->SetFBOnlineFather(nullptr);
        select(box, 1);
        scene()->OnShowFBBox();
        EXPECT_EQ(fb->GetFBInstanceName(), QLatin1String(c.path)) << c.instance;
        ASSERT_NE(box->GetInstanceVar(), nullptr) << c.instance;
        EXPECT_EQ(fb->GetFBOnlineFather(), c.instanceData ? member : box->GetInstanceVar()) << c.instance;
    }
    win.reset();
    outer->SetFBOnlineFather(nullptr);
    fb->SetFBOnlineFather(nullptr);
}

// "查看" in a called program: an instance the program declares is named
// under the program, also an element of an array of instances.
TEST_F(Editor, ViewOfAnInstanceInACalledProgramNamesItUnderTheProgram)
{
    project->builder()
        .pou(QStringLiteral("PROGRAM P5 VAR ARR5 : ARRAY[0..1] OF FbIO; FB5 : FbIO; A : BOOL; Y : BOOL; I1 : INT; "
                            "I2 : BOOL; END_VAR"),
             QString(), vp::PouLang::LD);
    ASSERT_TRUE(project->builder().ok()) << project->builder().errors().join(QLatin1Char(10)).toStdString();
    auto* program = qobject_cast<CLDPOU*>(project->builder().pouNamed(QStringLiteral("P5")));
    ASSERT_NE(program, nullptr);
    QString error;
    ASSERT_TRUE(ldtest::buildSyncedBody(program,
                                        {QStringLiteral("A <FbIO:FB5 ~EN IN1 IN2=I1 X=I2 | ~ENO Q X=> => Y"),
                                         QStringLiteral("A <FbIO:ARR5[1] ~EN IN1 IN2=I1 X=I2 | ~ENO Q X=> => Y")},
                                        &error))
        << error.toStdString();
    // Called by a task, as the compile finds it.
    project->builder().task(QStringLiteral("T5"), 0, 10000, {QStringLiteral("P5")});
    ASSERT_TRUE(project->builder().ok()) << project->builder().errors().join(QLatin1Char(10)).toStdString();
    CAppGlobalFunc::GetStation()->MarkCalledPOUs();
    ASSERT_TRUE(program->IsPOUCalled());
    pou = program;
    open(program);
    CPOU* fb = project->builder().pouNamed(QStringLiteral("FbIO"));
    ASSERT_NE(fb, nullptr);
    for (const char* instance : {"FB5", "ARR5[1]"}) {
        CLDBox* box = nullptr;
        for (CLDElement* e : program->Elements())
            if (auto* b = qobject_cast<CLDBox*>(e); b && !b->IsDetached() && b->GetInstanceName() == QLatin1String(instance))
                box = b;
        ASSERT_NE(box, nullptr) << instance;
        fb->SetFBInstanceName(QString());
        select(box, 1);
        scene()->OnShowFBBox();
        EXPECT_EQ(fb->GetFBInstanceName(), QStringLiteral("P5.") + QLatin1String(instance)) << instance;
        EXPECT_NE(fb->GetFBOnlineFather(), nullptr) << instance;
    }
    win.reset();
    fb->SetFBOnlineFather(nullptr);
    fb->SetFBInstanceName(QString());
}

TEST_F(Editor, ViewOfAnInstanceInAProgramNotCalledClearsTheBlocksInstance)
{
    QString error;
    ASSERT_TRUE(ldtest::buildSyncedBody(pou,
                                        {QStringLiteral("A <FbIO:FB1 ~EN IN1 IN2=I1 X=I2 | ~ENO Q X=> => Y"),
                                         QStringLiteral("A <TON:TON1 ~EN IN PT=T#1s | ~ENO Q ET=T1> => Y")},
                                        &error))
        << error.toStdString();
    open(pou);
    CPOU* fb = project->builder().pouNamed(QStringLiteral("FbIO"));
    ASSERT_NE(fb, nullptr);
    CPOU* library = nullptr;
    ASSERT_EQ(CAppGlobalFunc::IsUserFBTypeInLibrary(QStringLiteral("TON"), library), 1);
    ASSERT_NE(library, nullptr);
    ASSERT_FALSE(pou->IsPOUCalled());
    // A project block and a library block: the instance information is
    // cleared, also with breakpoints on (debug mode) while nothing halts
    // in the block.
    struct Case {
        CPOU* block;
        const char* type;
        bool debug;
    };
    for (const Case& c : {Case{fb, "FbIO", false}, Case{library, "TON", false}, Case{fb, "FbIO", true}}) {
        auto* box = qobject_cast<CLDBox*>(find(3, QLatin1String(c.type)));
        ASSERT_NE(box, nullptr) << c.type;
        c.block->SetFBInstanceName(QStringLiteral("OLD.FB"));
        CAppGlobalFunc::GetStation()->SetIsDebugMode(c.debug);
        select(box, 1);
        scene()->OnShowFBBox();
        CAppGlobalFunc::GetStation()->SetIsDebugMode(false);
        EXPECT_EQ(c.block->GetFBInstanceName(), QString()) << c.type << " debug " << c.debug;
        EXPECT_EQ(c.block->GetFBOnlineFather(), nullptr) << c.type;
    }
    library->SetFBInstanceName(QString());
    // A function's box opens the function and touches no instance information.
    QString more;
    ASSERT_TRUE(ldtest::buildSyncedBody(pou, {QStringLiteral("<F A=I1 B=I2 | F=I3> => Y")}, &more)) << more.toStdString();
    CPOU* function = project->builder().pouNamed(QStringLiteral("F"));
    ASSERT_NE(function, nullptr);
    function->SetFBInstanceName(QStringLiteral("KEPT"));
    auto* call = qobject_cast<CLDBox*>(find(3, QStringLiteral("F")));
    ASSERT_NE(call, nullptr);
    select(call, 1);
    scene()->OnShowFBBox();
    EXPECT_EQ(function->GetFBInstanceName(), QStringLiteral("KEPT"));
    function->SetFBInstanceName(QString());
}

TEST_F(Editor, ADoubleClickOnAnInstanceShowsItsMembers)
{
    program();
    open(pou);
    auto* ton = qobject_cast<CLDBox*>(find(3, QStringLiteral("TON")));
    ASSERT_NE(ton, nullptr);
    auto details = [] {
        QList<QWidget*> shown;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("CDlgVarDetail") && w->isVisible())
                shown << w;
        return shown;
    };
    ASSERT_TRUE(details().isEmpty());
    QTest::mouseDClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, at(ton->GetTypeNameRect().center()));
    QApplication::processEvents();
    const QList<QWidget*> shown = details();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(static_cast<CDlgVarDetail*>(shown.first())->GetWndName(), QStringLiteral("Main.TON1"));
    EXPECT_FALSE(vp::test::saveScreenshot(shown.first(), QStringLiteral("ld_editor_instance_detail")).isEmpty());
    shown.first()->close();
    QApplication::processEvents();
}

// The states in which nothing may change the POU: access state and online idle flag.
struct LockedState {
    const char* name;
    quint8 access;
    quint8 idle;
};
const LockedState kLockedStates[] = {{"read-only", 1, 1}, {"protected", 2, 1}, {"online busy", 0, 0}};

// --- drops ---------------------------------------------------------------------------

namespace {

// A drag event of the type at the scene point; whether the scene accepted
// it (a move: the position takes the drop; a drop: it changed the POU).
bool sendDrag(CLDScene* scene, QEvent::Type type, QMimeData* data, const QPointF& at)
{
    QGraphicsSceneDragDropEvent event(type);
    event.setScenePos(at);
    event.setMimeData(data);
    event.setPossibleActions(Qt::MoveAction | Qt::CopyAction);
    event.setProposedAction(Qt::MoveAction);
    event.setAccepted(false);
    if (type == QEvent::GraphicsSceneDrop)
        scene->dropEvent(&event);
    else
        scene->dragMoveEvent(&event);
    return event.isAccepted();
}

bool drop(CLDScene* scene, QMimeData* data, const QPointF& at)
{
    return sendDrag(scene, QEvent::GraphicsSceneDrop, data, at);
}

bool dragMove(CLDScene* scene, QMimeData* data, const QPointF& at)
{
    return sendDrag(scene, QEvent::GraphicsSceneDragMove, data, at);
}

// Where on the element the pointer is; on a coil, jump or return just
// inside the corner of its upper or lower drop mark (the element's right
// and left drop rectangle) by which the nearer mark is told.
enum class Spot { Left, Right, Centre, Blank, UpperMark, LowerMark };

QPointF spotOf(CLDElement* e, Spot spot)
{
    QRectF r = e->GetRect();
    if (auto* c = qobject_cast<CLDContact*>(e))
        r = c->GetSymbolRect();
    else if (auto* o = qobject_cast<CLDOutput*>(e))
        r = o->GetSymbolRect();
    switch (spot) {
    case Spot::Left: return QPointF(r.left() + 1, r.center().y());
    case Spot::Right: return QPointF(r.right() - 1, r.center().y());
    case Spot::Centre: break;
    case Spot::Blank: return QPointF(r.center().x(), r.bottom() - 4);  // inside the frame, below the rung
    case Spot::UpperMark: return e->GetRightDropRect().bottomRight() - QPointF(1, 1);
    case Spot::LowerMark: return e->GetLeftDropRect().bottomRight() - QPointF(1, 1);
    }
    return r.center();
}

}  // namespace

// What a drag shows over the element under the pointer, and where the drop
// then puts the dragged element or library block: the side shown, refused
// where the insertion rules refuse it, one undo step per drop.
TEST_F(Editor, ADragShowsWhereItsDropGoesAndTheDropGoesThere)
{
    struct Case {
        const char* name;
        const char* dragged;  // "kind:text" of an element, or "block:NAME"
        const char* under;    // "kind:text[#nth]" of the element under the pointer
        Spot spot;
        int state;  // drop state shown (4 refused)
        int side;
        QStringList body;  // after the drop (the saved body unchanged when refused)
        QStringList start = {QStringLiteral("A B => Y"), QStringLiteral("I1 => Z")};
    };
    const QStringList jumps{QStringLiteral("A B => Y"), QStringLiteral("I1 => JMP:L1"), QStringLiteral("L1: I2 => RET")};
    const Case cases[] = {
        {"contact to the right of a contact", "5:B", "5:I1", Spot::Right, 8, 1, {"A => Y", "I1 B => Z", ""}},
        {"contact to the left of a contact", "5:B", "5:I1", Spot::Left, 8, 0, {"A => Y", "B I1 => Z", ""}},
        // What is dropped on a coil, jump or return goes below it (a contact:
        // into the rung's condition); a coil, jump or return goes above it
        // on the upper of the two marks.
        {"contact onto a coil", "5:B", "6:Z", Spot::Centre, 5, 3, {"A => Y", "I1 B => Z", ""}},
        {"coil below a coil", "6:Y", "6:Z", Spot::LowerMark, 8, 3, {"A B =>", "I1 => [=> Z ; => Y]", ""}},
        {"coil above a coil", "6:Y", "6:Z", Spot::UpperMark, 8, 0, {"A B =>", "I1 => [=> Y ; => Z]", ""}},
        {"coil above a jump", "6:Y", "8:L1", Spot::UpperMark, 8, 0, {"A B =>", "I1 => [=> Y ; => JMP:L1]", "L1: I2 => RET"}, jumps},
        {"coil below a jump", "6:Y", "8:L1", Spot::LowerMark, 8, 3, {"A B =>", "I1 => [=> JMP:L1 ; => Y]", "L1: I2 => RET"}, jumps},
        {"jump above a return", "8:L1", "7:Return", Spot::UpperMark, 8, 0, {"A B => Y", "I1 =>", "L1: I2 => [=> JMP:L1 ; => RET]", ""}, jumps},
        {"contact onto a return", "5:B", "7:Return", Spot::Centre, 5, 3, {"A => Y", "I1 => JMP:L1", "L1: I2 B => RET", ""}, jumps},
        {"coil after a contact", "6:Y", "5:I1", Spot::Centre, 6, 1, {"A B =>", "I1 => [=> Z ; => Y]", ""}},
        {"coil into the middle of a series", "6:Z", "5:A", Spot::Centre, 4, 1, {}},
        {"contact onto itself", "5:B", "5:B", Spot::Right, 4, -1, {}},
        {"block to the left of a contact", "block:TON", "5:A", Spot::Left, 8, 0,
         {"<TON:TON2 EN=??? IN=??? PT=??? | ENO=??? Q=??? ET=???> A B => Y", "I1 => Z"}},
        {"block to the right of a contact", "block:TON", "5:I1", Spot::Right, 8, 1,
         {"A B => Y", "I1 <TON:TON2 EN=??? IN=??? PT=??? | ENO=??? Q=??? ET=???> => Z", ""}},
        {"block into a network", "block:TON", "10:", Spot::Blank, 1, 1,
         {"A B <TON:TON2 EN=??? IN=??? PT=??? | ENO=??? Q=??? ET=???> => Y", "I1 => Z"}},
        {"contact into another network", "5:B", "10:#1", Spot::Blank, 5, 0, {"A => Y", "I1 B => Z", ""}},
        {"block below a coil", "block:TON", "6:Z", Spot::Centre, 5, 3,
         {"A B => Y", "I1 => [=> Z ; <TON:TON2 EN=??? IN=??? PT=??? | ENO=??? Q=??? ET=???> =>]", ""}},
        {"block below a jump", "block:TON", "8:L1", Spot::Centre, 5, 3,
         {"A B => Y", "I1 => [=> JMP:L1 ; <TON:TON2 EN=??? IN=??? PT=??? | ENO=??? Q=??? ET=???> =>]", "L1: I2 => RET"},
         jumps},
    };
    ui.alwaysDialog(QStringLiteral("CDlgAutoVarDeclare"), [](QDialog*) { return int(QDialog::Rejected); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        win.reset();
        project.reset();
        project = std::make_unique<ldtest::BoxProject>();
        pou = project->main();
        QString error;
        ASSERT_TRUE(ldtest::buildSyncedBody(pou, c.start, &error)) << error.toStdString();
        open(pou);
        // The marks stand where the user sees them.
        view()->viewport()->repaint();
        const QByteArray before = bytes();
        const QStringList bodyBefore = ldtest::compact(pou);
        const QStringList dragged = QString::fromLatin1(c.dragged).split(QLatin1Char(':'));
        const QStringList under = QString::fromLatin1(c.under).split(QLatin1Char(':'));
        const QStringList textAndNth = under[1].split(QLatin1Char('#'));
        CLDElement* target = find(under[0].toInt(), textAndNth[0], textAndNth.value(1).toInt());
        ASSERT_NE(target, nullptr);
        std::unique_ptr<QMimeData> data;
        if (dragged[0] == QLatin1String("block")) {
            data = std::make_unique<QMimeData>();
            data->setData(QStringLiteral("application/x-FBOrFUNName"), dragged[1].toUtf8());
        } else {
            CLDElement* moved = find(dragged[0].toInt(), dragged[1]);
            ASSERT_NE(moved, nullptr);
            data = std::make_unique<LDElemMimeData>(pou, QList<int>{moved->GetID()});
        }
        const QPointF point = spotOf(target, c.spot);
        // Asking the rules may put copies in place of the rung's elements: IDs only from here.
        const int targetId = target->GetID();
        const bool takes = dragMove(scene(), data.get(), point);
        const CLDScene::DropMark mark = scene()->GetDropMark();
        // Asking the rules changed nothing.
        EXPECT_EQ(ldtest::bytesDiff(bytes(), before), "");
        EXPECT_EQ(mark.target, targetId);
        EXPECT_EQ(mark.state, c.state);
        if (c.state != 4)
            EXPECT_EQ(mark.side, c.side);
        EXPECT_EQ(takes, c.state != 4);
        const bool dropped = drop(scene(), data.get(), point);
        EXPECT_EQ(dropped, c.state != 4);
        EXPECT_EQ(scene()->GetDropMark().state, 0);
        if (!dropped) {
            EXPECT_EQ(ldtest::bytesDiff(bytes(), before), "");
            continue;
        }
        EXPECT_EQ(ldtest::compact(pou), c.body) << ldtest::compact(pou).join(QStringLiteral(" / ")).toStdString();
        // One undo takes the drop back to the saved bytes.
        scene()->OnUnDo();
        EXPECT_EQ(ldtest::bytesDiff(bytes(), before), "");
        EXPECT_EQ(ldtest::compact(pou), bodyBefore);
    }
}

TEST_F(Editor, ADragOverTheDiagramShowsItsDropMark)
{
    program();
    open(pou);
    auto* ton = qobject_cast<CLDBox*>(find(3, QStringLiteral("TON")));
    auto* a = qobject_cast<CLDContact*>(find(5, QStringLiteral("A")));
    ASSERT_TRUE(ton && a);
    // An edit taken back: a drag over the diagram leaves its redo in place.
    press(a->GetSymbolRect().center());
    scene()->OnNegate();
    const QByteArray negated = bytes();
    scene()->OnUnDo();
    ton = qobject_cast<CLDBox*>(find(3, QStringLiteral("TON")));
    a = qobject_cast<CLDContact*>(find(5, QStringLiteral("A")));
    ASSERT_TRUE(ton && a);
    const int redoSteps = pou->RedoList().size();
    ASSERT_GT(redoSteps, 0);
    LDElemMimeData data(pou, {ton->GetID()});
    const int aId = a->GetID();
    ASSERT_TRUE(dragMove(scene(), &data, spotOf(a, Spot::Right)));
    EXPECT_EQ(scene()->GetDropMark().target, aId);
    EXPECT_EQ(scene()->GetDropMark().side, 1);
    view()->viewport()->update();
    QApplication::processEvents();
    EXPECT_FALSE(vp::test::saveScreenshot(win.get(), QStringLiteral("ld_editor_drop_mark")).isEmpty());
    // Leaving the view takes the mark away.
    QGraphicsSceneDragDropEvent leave(QEvent::GraphicsSceneDragLeave);
    leave.setMimeData(&data);
    QApplication::sendEvent(scene(), &leave);
    EXPECT_EQ(scene()->GetDropMark().target, -1);
    EXPECT_EQ(pou->RedoList().size(), redoSteps);
    scene()->OnReDo();
    EXPECT_EQ(ldtest::bytesDiff(bytes(), negated), "");
    // Where nothing may be changed no position takes a drag and no mark shows.
    for (const LockedState& st : kLockedStates) {
        SCOPED_TRACE(st.name);
        pou->SetPOUReadOnlyOrRW(st.access);
        CAppGlobalFunc::SetOnLineIdleFlag(st.idle);
        a = qobject_cast<CLDContact*>(find(5, QStringLiteral("A")));
        EXPECT_FALSE(dragMove(scene(), &data, spotOf(a, Spot::Right)));
        EXPECT_EQ(scene()->GetDropMark().target, -1);
        pou->SetPOUReadOnlyOrRW(0);
        CAppGlobalFunc::SetOnLineIdleFlag(1);
    }
}

TEST_F(Editor, AContactDraggedOntoAnotherRungMovesInOneUndoStep)
{
    QString error;
    ASSERT_TRUE(ldtest::buildSyncedBody(pou, {QStringLiteral("A B => Y"), QStringLiteral("I1 => Y")}, &error))
        << error.toStdString();
    open(pou);
    const QByteArray before = bytes();
    const QString bodyBefore = ldtest::describe(pou);
    auto* b = qobject_cast<CLDContact*>(find(5, QStringLiteral("B")));
    auto* target = qobject_cast<CLDContact*>(find(5, QStringLiteral("I1")));
    ASSERT_TRUE(b && target);
    LDElemMimeData data(pou, {b->GetID()});
    ASSERT_TRUE(drop(scene(), &data, spotOf(target, Spot::Right)));
    const QString moved = ldtest::describe(pou);
    EXPECT_NE(moved, bodyBefore);
    EXPECT_EQ(moved.count(QLatin1Char('B')), bodyBefore.count(QLatin1Char('B')));
    EXPECT_TRUE(moved.contains(QStringLiteral("I1 B"))) << moved.toStdString();
    const QByteArray after = bytes();
    // One undo takes the whole move back, one redo does it again.
    scene()->OnUnDo();
    EXPECT_EQ(bytes(), before);
    scene()->OnReDo();
    EXPECT_EQ(bytes(), after);

    // Onto itself, or while the POU is read-only: nothing.
    b = qobject_cast<CLDContact*>(find(5, QStringLiteral("B")));
    LDElemMimeData self(pou, {b->GetID()});
    EXPECT_FALSE(drop(scene(), &self, b->GetSymbolRect().center()));
    pou->SetPOUReadOnlyOrRW(1);
    auto* a = qobject_cast<CLDContact*>(find(5, QStringLiteral("A")));
    EXPECT_FALSE(drop(scene(), &self, a->GetSymbolRect().center()));
    EXPECT_EQ(bytes(), after);
    pou->SetPOUReadOnlyOrRW(0);
}

// A box draws the drop marks the scene decides for it: beside it a contact
// or a block name (both marks, red on the side of the nearer mark corner),
// behind it a coil (the right mark); leaving takes them back.
TEST_F(Editor, ABoxUnderADragDrawsTheSceneMarkItself)
{
    QString error;
    ASSERT_TRUE(ldtest::buildSyncedBody(
        pou, {QStringLiteral("A => Y"), QStringLiteral("<ADD IN0=I1 IN1=I2 | OUT=I3> => B")}, &error))
        << error.toStdString();
    open(pou);
    view()->viewport()->repaint();
    const int addId = find(3, QStringLiteral("ADD"))->GetID();
    enum Mark { None, Blue, Red };
    auto markAt = [&](const QImage& image, const QRectF& r) {
        const QRgb c = image.pixel(at(r.center())) & 0xFFFFFF;
        return c == 0x0000FF ? Blue : c == 0xFF0000 ? Red : None;
    };
    struct Row {
        const char* what;
        const char* dragged;  // "kind:text" of an element, or "block:NAME"
        bool right;           // the pointer just inside the right mark's corner, else the left one's
        int state, side;
        Mark left, rightMark;
    };
    const Row rows[] = {
        {"a contact nearer the left mark", "5:A", false, 8, 0, Red, Blue},
        {"a contact nearer the right mark", "5:A", true, 8, 1, Blue, Red},
        {"a block name nearer the right mark", "block:TON", true, 8, 1, Blue, Red},
        {"a coil", "6:Y", false, 6, 1, None, Red},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        CLDElement* add = pou->GetElement(addId);
        ASSERT_NE(add, nullptr);
        const QPointF point = (r.right ? add->GetRightDropRect() : add->GetLeftDropRect()).bottomRight() - QPointF(1, 1);
        const QStringList dragged = QString::fromLatin1(r.dragged).split(QLatin1Char(':'));
        std::unique_ptr<QMimeData> data;
        if (dragged[0] == QLatin1String("block")) {
            data = std::make_unique<QMimeData>();
            data->setData(QStringLiteral("application/x-FBOrFUNName"), dragged[1].toUtf8());
        } else {
            data = std::make_unique<LDElemMimeData>(pou, QList<int>{find(dragged[0].toInt(), dragged[1])->GetID()});
        }
        ASSERT_TRUE(dragMove(scene(), data.get(), point));
        const CLDScene::DropMark mark = scene()->GetDropMark();
        ASSERT_EQ(mark.target, addId);
        EXPECT_EQ(mark.state, r.state);
        EXPECT_EQ(mark.side, r.side);
        add = pou->GetElement(addId);
        EXPECT_EQ(add->GetDropState(), r.state);
        EXPECT_EQ(add->GetDropSide(), r.side);
        view()->viewport()->repaint();
        const QImage image = view()->viewport()->grab().toImage();
        EXPECT_EQ(markAt(image, add->GetLeftDropRect()), r.left);
        EXPECT_EQ(markAt(image, add->GetRightDropRect()), r.rightMark);
        if (!r.right && r.state == 8)
            EXPECT_FALSE(vp::test::saveScreenshot(win.get(), QStringLiteral("ld_editor_box_drop_mark")).isEmpty());
        QGraphicsSceneDragDropEvent leave(QEvent::GraphicsSceneDragLeave);
        leave.setMimeData(data.get());
        QApplication::sendEvent(scene(), &leave);
        EXPECT_EQ(add->GetDropState(), 0);
        EXPECT_EQ(add->GetDropSide(), 255);
        view()->viewport()->repaint();
        const QImage left = view()->viewport()->grab().toImage();
        EXPECT_EQ(markAt(left, add->GetLeftDropRect()), None);
        EXPECT_EQ(markAt(left, add->GetRightDropRect()), None);
    }
}

// A jump draws the marks the scene decides for it: under a dragged coil
// both, red where the pointer's nearer mark corner is (a tie below), under
// a contact the single mark; leaving takes them back.
TEST_F(Editor, AJumpUnderADragDrawsItsOwnMarks)
{
    QString error;
    ASSERT_TRUE(ldtest::buildSyncedBody(pou, {QStringLiteral("A => Y"), QStringLiteral("B => JMP:L1"),
                                              QStringLiteral("L1: C => Z")},
                                        &error))
        << error.toStdString();
    open(pou);
    view()->viewport()->repaint();
    const int jumpId = find(LDJump, QStringLiteral("L1"))->GetID();
    enum Mark { None, Blue, Red };
    auto markAt = [&](const QImage& image, const QRectF& r) {
        const QRgb c = image.pixel(at(r.center())) & 0xFFFFFF;
        return c == 0x0000FF ? Blue : c == 0xFF0000 ? Red : None;
    };
    struct Row {
        const char* what;
        const char* dragged;  // the contact or coil dragged
        Spot spot;            // on the jump; Centre with a tie: the tie point
        bool tie;
        int state, side;      // the jump's own: side 0 the lower or single mark, 1 the upper
        Mark lower, upper, single;
    };
    const Row rows[] = {
        {"a coil nearer the upper mark", "Y", Spot::UpperMark, false, 8, 1, Blue, Red, None},
        {"a coil nearer the lower mark", "Y", Spot::LowerMark, false, 8, 0, Red, Blue, None},
        {"a coil as near the one as the other", "Y", Spot::Centre, true, 8, 0, Red, Blue, None},
        {"a contact", "A", Spot::Centre, false, 5, 0, None, None, Red},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        auto* jump = qobject_cast<CLDJump*>(pou->GetElement(jumpId));
        ASSERT_NE(jump, nullptr);
        QPointF point = spotOf(jump, r.spot);
        if (r.tie) {
            // Where the two corners are equally far (whole scene units).
            const QRectF lower = jump->GetLeftDropRect(), upper = jump->GetRightDropRect();
            bool found = false;
            for (int x = int(lower.right()) - 1; x > int(jump->GetRect().left()) && !found; --x)
                for (int y = int(upper.bottom()); y <= int(lower.bottom()) && !found; ++y)
                    if (PointDistance(x, y, int(upper.right()), int(upper.bottom())) ==
                        PointDistance(x, y, int(lower.right()), int(lower.bottom()))) {
                        point = QPointF(x, y);
                        found = true;
                    }
            ASSERT_TRUE(found);
        }
        LDElemMimeData data(pou, {find(r.dragged[0] == 'Y' ? LDOutput : LDContact, QString::fromLatin1(r.dragged))->GetID()});
        ASSERT_TRUE(dragMove(scene(), &data, point));
        ASSERT_EQ(scene()->GetDropMark().target, jumpId);
        jump = qobject_cast<CLDJump*>(pou->GetElement(jumpId));
        EXPECT_EQ(jump->GetDropState(), r.state);
        EXPECT_EQ(jump->GetDropSide(), r.side);
        view()->viewport()->repaint();
        const QImage image = view()->viewport()->grab().toImage();
        if (r.single == None) {
            EXPECT_EQ(markAt(image, jump->GetLeftDropRect()), r.lower);
            EXPECT_EQ(markAt(image, jump->GetRightDropRect()), r.upper);
        } else {
            EXPECT_EQ(markAt(image, jump->GetSingleDropRect()), r.single);
        }
        if (r.spot == Spot::UpperMark)
            EXPECT_FALSE(vp::test::saveScreenshot(win.get(), QStringLiteral("ld_editor_jump_drop_marks")).isEmpty());
        QGraphicsSceneDragDropEvent leave(QEvent::GraphicsSceneDragLeave);
        leave.setMimeData(&data);
        QApplication::sendEvent(scene(), &leave);
        EXPECT_EQ(jump->GetDropState(), 0);
        EXPECT_EQ(jump->GetDropSide(), 255);
    }
}

// Online (the project online, the POU compiled), the editor left open over
// a found operand stays over it when a new layout moves the rungs down (a
// longer POU comment here): box pins and the assignment element's operands
// alike, and a box's type name.
TEST_F(Editor, TheEditorOverAFoundOperandFollowsItThroughANewLayout)
{
    QString error;
    ASSERT_TRUE(ldtest::buildSyncedBody(pou,
                                        {QStringLiteral("A => MOV(I1 -> I2 I3)"),
                                         QStringLiteral("<ADD IN0=I1 IN1=I2 | OUT=I3> => B")},
                                        &error))
        << error.toStdString();
    open(pou);
    // Tall enough to show both rungs after they moved: only what is in sight is painted.
    win->resize(1000, 1200);
    QApplication::processEvents();
    const int addId = find(3, QStringLiteral("ADD"))->GetID();
    int movId = -1;
    for (CLDElement* e : pou->Elements())
        if (e->GetKind() == LDBracket && !e->IsDetached())
            movId = e->GetID();
    ASSERT_GE(movId, 0);
    CAppGlobalFunc::SetOnlineProjectFlag(1);
    pou->SetPOUChanged(false);
    struct Case {
        const char* name;
        bool box;
        int inPin, outPin;
        const char* text;
    };
    // Find-next from the start until its hit is the element's text or pin
    // named: it opens the editor there with the hit selected.
    auto findUntil = [&](const QString& pattern, int element, int inPin, int outPin) {
        CAppGlobalFunc::GetStation()->ReplaceRestart() = true;
        for (int i = 0; i < 20; ++i) {
            char mode = 0;
            if (!pou->OnGlobalReplace(pattern, QString(), false, true, mode, true))
                return false;
            const CLDPOU::EditRecord& r = pou->CurrentEdit();
            if (r.element == element && r.inPin == inPin && r.outPin == outPin)
                return true;
        }
        return false;
    };
    const Case cases[] = {
        {"ADD IN1", true, 2, -1, "I2"},
        {"ADD OUT", true, -1, 1, "I3"},
        {"MOV input", false, 0, -1, "I1"},
        {"MOV second output", false, -1, 1, "I3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto pinOf = [&]() -> CLDPin* {
            CLDElement* e = pou->GetElement(c.box ? addId : movId);
            if (auto* b = qobject_cast<CLDBox*>(e))
                return c.inPin >= 0 ? static_cast<CLDPin*>(b->GetInPin(c.inPin)) : b->GetOutPin(c.outPin);
            if (auto* m = qobject_cast<CLDBracket*>(e))
                return c.inPin >= 0 ? static_cast<CLDPin*>(m->GetInPin()) : m->GetOutPin(c.outPin);
            return nullptr;
        };
        // A box keeps its editor two units into the operand.
        auto editorRect = [&]() {
            const QRectF r = c.box ? pinOf()->m_rcOperand.translated(2, 2) : pinOf()->m_rcOperand;
            const QRectF v = CAppGlobalFunc::AdjustRectSize(r, view()->ScrollPosition(), true);
            return QRect(int(v.left()), int(v.top()), int(v.width()), int(v.height()));
        };
        ASSERT_NE(pinOf(), nullptr);
        ASSERT_TRUE(findUntil(QStringLiteral("I"), c.box ? addId : movId, c.inPin, c.outPin));
        CLabelEdit* edit = scene()->GetLabelEdit();
        ASSERT_NE(edit, nullptr);
        const QRectF before = pinOf()->m_rcOperand;
        pou->SetComment(pou->GetComment() + QStringLiteral("\n一行\n又一行"));
        scene()->Shape();
        view()->viewport()->repaint();
        QApplication::processEvents();
        ASSERT_EQ(scene()->GetLabelEdit(), edit);
        EXPECT_GT(pinOf()->m_rcOperand.top(), before.top());
        EXPECT_EQ(edit->geometry(), editorRect());
        EXPECT_EQ(edit->toPlainText(), QLatin1String(c.text));
        EXPECT_EQ(edit->textCursor().selectionStart(), 0);
        EXPECT_EQ(edit->textCursor().selectionEnd(), 1);
        EXPECT_EQ(int(edit->alignment()), 0x84);
        EXPECT_FALSE(
            vp::test::saveScreenshot(win.get(), QStringLiteral("ld_editor_follows_%1").arg(c.inPin >= 0 ? "in" : "out") +
                                                    (c.box ? "_box" : "_assign"))
                .isEmpty());
        pou->ClearCurrentEdit();
    }
    // A hit in the box's type name keeps its editor over the name.
    auto typeRect = [&]() {
        const QRectF r = qobject_cast<CLDBox*>(pou->GetElement(addId))->GetTypeNameRect();
        const QRectF v = CAppGlobalFunc::AdjustRectSize(r, view()->ScrollPosition(), true);
        return QRect(int(v.left()), int(v.top()), int(v.width()), int(v.height()));
    };
    ASSERT_TRUE(findUntil(QStringLiteral("DD"), addId, -1, -1));
    ASSERT_EQ(pou->CurrentEdit().part, 1);
    CLabelEdit* edit = scene()->GetLabelEdit();
    ASSERT_NE(edit, nullptr);
    pou->SetComment(pou->GetComment() + QStringLiteral("\n再一行"));
    scene()->Shape();
    view()->viewport()->repaint();
    QApplication::processEvents();
    ASSERT_EQ(scene()->GetLabelEdit(), edit);
    EXPECT_EQ(edit->geometry(), typeRect());
    EXPECT_EQ(edit->toPlainText(), QLatin1String("ADD"));
    EXPECT_EQ(edit->textCursor().selectionStart(), 1);
    EXPECT_EQ(edit->textCursor().selectionEnd(), 3);
    EXPECT_EQ(int(edit->alignment()), 0x84);
}

TEST_F(Editor, ALibraryBlockDroppedOnAContactInsertsItsBox)
{
    QString error;
    ASSERT_TRUE(ldtest::buildSyncedBody(pou, {QStringLiteral("A => Y")}, &error)) << error.toStdString();
    open(pou);
    auto* a = qobject_cast<CLDContact*>(find(5, QStringLiteral("A")));
    ui.alwaysDialog(QStringLiteral("CDlgAutoVarDeclare"), [](QDialog*) { return int(QDialog::Rejected); });
    QMimeData data;
    data.setData(QStringLiteral("application/x-FBOrFUNName"), QByteArray("TON"));
    // Refused where the POU may not be written.
    CAppGlobalFunc::SetOnLineIdleFlag(0);
    EXPECT_FALSE(drop(scene(), &data, a->GetSymbolRect().center()));
    EXPECT_EQ(find(3, QStringLiteral("TON")), nullptr);
    CAppGlobalFunc::SetOnLineIdleFlag(1);
    EXPECT_TRUE(drop(scene(), &data, a->GetSymbolRect().center()));
    EXPECT_NE(find(3, QStringLiteral("TON")), nullptr);
}

// --- the decided fault: nothing changes a protected or busy POU --------------------


TEST_F(Editor, ReadOnlyOrBusyPousChangeThroughNoCommandKeyOrMenu)
{
    program();
    open(pou);
    auto* coil = qobject_cast<CLDOutput*>(find(6, QStringLiteral("Y"), 0));
    ASSERT_NE(coil, nullptr);
    for (const LockedState& s : kLockedStates) {
        SCOPED_TRACE(s.name);
        press(coil->GetSymbolRect().center());
        pou->SetPOUReadOnlyOrRW(s.access);
        CAppGlobalFunc::SetOnLineIdleFlag(s.idle);
        const QByteArray before = bytes();
        for (auto slot : {&CLDScene::OnNegate, &CLDScene::OnSetReset, &CLDScene::OnSwitchEN, &CLDScene::OnAddInPin,
                          &CLDScene::OnRightPaste, &CLDScene::OnBelowPaste, &CLDScene::OnAddLDContact,
                          &CLDScene::OnAddLDCoil, &CLDScene::OnUnDo, &CLDScene::OnEditLabel})
            (scene()->*slot)();
        for (int key : {int(Qt::Key_G), int(Qt::Key_T), int(Qt::Key_E)})
            QTest::keyClick(view(), Qt::Key(key), Qt::ControlModifier);
        QTest::keyClick(view(), Qt::Key_F3);
        EXPECT_EQ(bytes(), before);
        // Every modifying entry is disabled, in every menu.
        const int menu = view()->PrepareContextMenu();
        ASSERT_EQ(menu, 3);
        EXPECT_EQ(enabledEntries(menu), QStringList({QStringLiteral("复制(&C)"), QStringLiteral("添加监视")}));
        for (int key : {0, 1, 2, 3, 17, 18, 20, 21, 26, 27, 30, 32, 33})
            EXPECT_FALSE(view()->childAction(key)->isEnabled()) << key;
        // The tool bar and the edit menu likewise.
        mainWin.enableAll();
        view()->setFocus();
        QApplication::processEvents();
        win->refreshMenuState();
        EXPECT_TRUE(mainWin.enabledTools().isEmpty()) << mainWin.enabledTools().join(' ').toStdString();
        EXPECT_TRUE(mainWin.m_edit.value(20700)->isEnabled());
        EXPECT_TRUE(mainWin.m_edit.value(20400)->isEnabled());
        for (int id : {20100, 20200, 20300, 20500, 20600, 20800, 20900})
            EXPECT_FALSE(mainWin.m_edit.value(id)->isEnabled()) << id;
        pou->SetPOUReadOnlyOrRW(0);
        CAppGlobalFunc::SetOnLineIdleFlag(1);
    }
    // Writable and idle: the same command changes the coil, and undo gives
    // the saved bytes back exactly.
    press(coil->GetSymbolRect().center());
    const QByteArray before = bytes();
    mainWin.enableAll();
    QTest::keyClick(view(), Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(coil->GetCoilKind(), 1);
    EXPECT_NE(bytes(), before);
    mainWin.enableAll();
    QTest::keyClick(view(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(bytes(), before);
    QTest::keyClick(view(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(qobject_cast<CLDOutput*>(pou->GetElement(coil->GetID()))->GetCoilKind(), 1);
}

// A comment typed but not stored (the commit came while online operation
// was busy) is not laid out again once another text is edited: the POU's
// and the network's comments keep the height of what they hold.
TEST_F(Editor, ACommentTypedButNotStoredLeavesNoTraceInTheLayout)
{
    QString error;
    ASSERT_TRUE(ldtest::buildSyncedBody(pou, {QStringLiteral("A => Y"), QStringLiteral("B => Y")}, &error))
        << error.toStdString();
    pou->SetComment(QStringLiteral("短"));
    auto* network = qobject_cast<CLDNetwork*>(pou->GetElement(pou->Root()->GetChildID(0)));
    ASSERT_NE(network, nullptr);
    network->SetComment(QStringLiteral("短"));
    open(pou);
    const qreal pouHeight = pou->GetCommentRect().height();
    const qreal networkHeight = network->GetCommentRect().height();
    struct Case {
        const char* what;
        CLDElement* element;
    };
    for (const Case& c : {Case{"POU", nullptr}, Case{"network", network}}) {
        pou->ClearChosenData(false);
        if (c.element)
            select(c.element, 1);
        scene()->OnEditComment();
        ASSERT_NE(editor(), nullptr) << c.what;
        editor()->moveCursor(QTextCursor::End);
        editor()->insertPlainText(QStringLiteral("\n第二行\n第三行\n第四行"));
        QApplication::processEvents();
        EXPECT_GT(c.element ? network->GetCommentRect().height() : pou->GetCommentRect().height(),
                  c.element ? networkHeight : pouHeight)
            << c.what;
        CAppGlobalFunc::SetOnLineIdleFlag(0);
        scene()->Enter(QPoint(), true);
        CAppGlobalFunc::SetOnLineIdleFlag(1);
        EXPECT_EQ(pou->GetComment(), QStringLiteral("短")) << c.what;
        EXPECT_EQ(network->GetComment(), QStringLiteral("短")) << c.what;
        // An editor on the network's label, then on a contact's operand.
        select(network, 1);
        scene()->OnEditLabel();
        ASSERT_NE(editor(), nullptr) << c.what;
        scene()->Shape();
        EXPECT_EQ(pou->GetCommentRect().height(), pouHeight) << c.what;
        EXPECT_EQ(network->GetCommentRect().height(), networkHeight) << c.what;
        scene()->Enter(QPoint(), true);
        network->SetLabel(QString());
        auto* contact = find(5, QStringLiteral("A"));
        ASSERT_NE(contact, nullptr);
        scene()->Shape();
        press(contact->GetTextRect().center());
        ASSERT_NE(editor(), nullptr) << c.what;
        scene()->Shape();
        EXPECT_EQ(pou->GetCommentRect().height(), pouHeight) << c.what;
        EXPECT_EQ(network->GetCommentRect().height(), networkHeight) << c.what;
        scene()->Enter(QPoint(), true);
    }
    // The editor a find opens over the network's label starts from the
    // stored comments as well.
    pou->ClearChosenData(false);
    scene()->OnEditComment();
    ASSERT_NE(editor(), nullptr);
    editor()->moveCursor(QTextCursor::End);
    editor()->insertPlainText(QStringLiteral("\n第二行\n第三行"));
    CAppGlobalFunc::SetOnLineIdleFlag(0);
    scene()->Enter(QPoint(), true);
    CAppGlobalFunc::SetOnLineIdleFlag(1);
    network->SetLabel(QStringLiteral("MARK"));
    CAppGlobalFunc::GetStation()->ReplaceRestart() = true;
    char mode = 0;
    ASSERT_TRUE(pou->OnGlobalReplace(QStringLiteral("MARK"), QString(), false, true, mode, true));
    ASSERT_NE(scene()->GetLabelEdit(), nullptr);
    EXPECT_EQ(scene()->GetLabelEdit()->toPlainText(), QStringLiteral("MARK"));
    scene()->Shape();
    EXPECT_EQ(pou->GetCommentRect().height(), pouHeight);
    EXPECT_EQ(network->GetCommentRect().height(), networkHeight);
}

TEST_F(Editor, ATextTypedBeforeThePouBecameReadOnlyIsNotWritten)
{
    program();
    open(pou);
    auto* contact = qobject_cast<CLDContact*>(find(5, QStringLiteral("A")));
    for (const LockedState& s : kLockedStates) {
        SCOPED_TRACE(s.name);
        press(contact->GetTextRect().center());
        ASSERT_NE(editor(), nullptr);
        QTest::keyClicks(editor(), QStringLiteral("ZZ"));
        const QByteArray before = bytes();
        pou->SetPOUReadOnlyOrRW(s.access);
        CAppGlobalFunc::SetOnLineIdleFlag(s.idle);
        scene()->Enter(QPoint(), false);
        EXPECT_EQ(editor(), nullptr);
        EXPECT_EQ(pou->GetElement(contact->GetID())->GetText(), QStringLiteral("A"));
        EXPECT_EQ(bytes(), before);
        pou->SetPOUReadOnlyOrRW(0);
        CAppGlobalFunc::SetOnLineIdleFlag(1);
    }
}

TEST_F(Editor, ElementCommandsTakeOneUndoStepEach)
{
    program();
    open(pou);
    struct Case {
        int kind;
        const char* text;
        int nth;
        void (CLDScene::*slot)();
    };
    for (const Case& c : {Case{6, "Y", 1, &CLDScene::OnSetReset}, Case{5, "A", 0, &CLDScene::OnNegate},
                          Case{6, "Y", 0, &CLDScene::OnNegate}}) {
        CLDElement* e = find(c.kind, QLatin1String(c.text), c.nth);
        ASSERT_NE(e, nullptr) << c.text;
        press(qobject_cast<CLDOperandElement*>(e)->GetSymbolRect().center());
        const QByteArray before = bytes();
        (scene()->*c.slot)();
        EXPECT_NE(bytes(), before) << c.text;
        scene()->OnUnDo();
        EXPECT_EQ(bytes(), before) << c.text;
    }
    // A set coil becomes reset, then plain, then set; a negated coil a plain set coil.
    auto* coil = qobject_cast<CLDOutput*>(find(6, QStringLiteral("Y"), 0));
    press(coil->GetSymbolRect().center());
    mainWin.enableAll();
    QTest::keyClick(view(), Qt::Key_G, Qt::ControlModifier);
    coil = qobject_cast<CLDOutput*>(pou->GetElement(coil->GetID()));
    ASSERT_TRUE(coil->IsNegated());
    QList<int> kinds;
    for (int i = 0; i < 4; ++i) {
        mainWin.enableAll();
        QTest::keyClick(view(), Qt::Key_T, Qt::ControlModifier);
        coil = qobject_cast<CLDOutput*>(pou->GetElement(coil->GetID()));
        kinds << coil->GetCoilKind();
        EXPECT_FALSE(coil->IsNegated());
    }
    EXPECT_EQ(kinds, (QList<int>{1, 2, 0, 1}));
}

TEST_F(Editor, MoreInputsNameThePinsAndStopAt64)
{
    QString error;
    ASSERT_TRUE(ldtest::buildSyncedBody(pou, {QStringLiteral("<ADD IN0=I1 IN1=I2 | OUT=I3> => Y"),
                                              QStringLiteral("<MUX K=K1 IN0=I1 IN1=I2 | OUT=I3> => B")},
                                        &error))
        << error.toStdString();
    open(pou);
    auto moreInputs = [this](int id) {
        auto* box = qobject_cast<CLDBox*>(pou->GetElement(id));
        press(QPointF(box->GetFrameRect().center().x(), box->GetFrameRect().bottom() - 3));
        EXPECT_EQ(pou->CurrentElement(), box);
        QTest::keyClick(view(), Qt::Key_D, Qt::ControlModifier);
        return qobject_cast<CLDBox*>(pou->GetElement(id));
    };
    for (const char* type : {"ADD", "MUX"}) {
        auto* box = qobject_cast<CLDBox*>(find(3, QLatin1String(type)));
        ASSERT_NE(box, nullptr);
        box = moreInputs(box->GetID());
        EXPECT_EQ(box->InPins().last()->GetPinName(), QStringLiteral("IN2")) << type;
    }
    auto* add = qobject_cast<CLDBox*>(find(3, QStringLiteral("ADD")));
    const int id = add->GetID();
    while (add->InPins().size() < 65) {
        const int before = add->InPins().size();
        add = moreInputs(id);
        ASSERT_EQ(add->InPins().size(), before + 1);
    }
    EXPECT_EQ(add->InPins().last()->GetPinName(), QStringLiteral("IN63"));
    ui.expectMessage(QStringLiteral("输入引脚个数已达上限64个"), vp::ui::Ok);
    const QByteArray before = bytes();
    moreInputs(id);
    EXPECT_EQ(bytes(), before);
    EXPECT_EQ(ui.pending(), 0);
}

// A press on a box that may take more inputs makes its key work again,
// whatever a context menu before disabled.
TEST_F(Editor, APressOnABoxGivesItsMoreInputsKeyBack)
{
    QString error;
    ASSERT_TRUE(ldtest::buildSyncedBody(pou, {QStringLiteral("<TON:TON1 IN=A PT=T1 | Q=B> => Y"),
                                              QStringLiteral("<ADD IN0=I1 IN1=I2 | OUT=I3> => A")},
                                        &error))
        << error.toStdString();
    open(pou);
    auto body = [](CLDElement* e) {
        const QRectF frame = static_cast<CLDBox*>(e)->GetFrameRect();
        return QPointF(frame.center().x(), frame.bottom() - 3);
    };
    auto* ton = find(3, QStringLiteral("TON"));
    auto* add = find(3, QStringLiteral("ADD"));
    ASSERT_TRUE(ton && add);
    rightClick(body(ton));
    EXPECT_FALSE(view()->childAction(20)->isEnabled());
    press(body(add));
    ASSERT_EQ(pou->CurrentElement(), add);
    QTest::keyClick(view(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(qobject_cast<CLDBox*>(pou->GetElement(add->GetID()))->InPins().size(), 4);
    // A press on the TON leaves the key as it was.
    rightClick(body(ton));
    press(body(ton));
    EXPECT_FALSE(view()->childAction(20)->isEnabled());
}

// The scene's commands, row by row: EN/ENO switched together, the paste
// direction by the clicked element, the in-place editor taking a paste, a
// copy that leaves the clipboard alone or empty, a reference jump from a box
// that is no block instance.
TEST_F(Editor, SceneCommandRows)
{
    QString error;
    ASSERT_TRUE(ldtest::buildSyncedBody(pou, {QStringLiteral("A => Y"),
                                              QStringLiteral("<ADD EN=A IN0=I1 IN1=I2 | ~ENO OUT=I3> => B")},
                                        &error))
        << error.toStdString();
    open(pou);
    // EN shown, ENO hidden: both hidden; again: both shown.
    auto* add = qobject_cast<CLDBox*>(find(3, QStringLiteral("ADD")));
    ASSERT_NE(add, nullptr);
    select(add, 1);
    scene()->OnSwitchEN();
    add = qobject_cast<CLDBox*>(pou->GetElement(add->GetID()));
    EXPECT_FALSE(add->GetInPin(0)->m_bShown);
    EXPECT_FALSE(add->GetOutPin(0)->m_bShown);
    scene()->OnSwitchEN();
    EXPECT_TRUE(add->GetInPin(0)->m_bShown && add->GetOutPin(0)->m_bShown);

    // The paste goes right of a coil, left of a contact: the body is the one
    // the insertion in that direction makes.
    CLDElement* a = find(5, QStringLiteral("A"));
    select(a, 1);
    scene()->OnCopy();
    const QByteArray saved = bytes();
    for (const auto& target : {std::make_pair(6, 1), std::make_pair(5, 0)}) {
        SCOPED_TRACE(target.first);
        select(find(target.first, target.first == 6 ? QStringLiteral("Y") : QStringLiteral("A")), 1);
        const int id = pou->CurrentElement()->GetID();
        scene()->OnPaste();
        const QStringList pasted = ldtest::compact(pou);
        scene()->OnUnDo();
        ASSERT_EQ(bytes(), saved);
        select(pou->GetElement(id), 1);
        QByteArray clip = QApplication::clipboard()->mimeData()->data(QStringLiteral("LD_Clipboard_V4"));
        QDataStream s(&clip, QIODevice::ReadOnly);
        ASSERT_TRUE(pou->ReadClipBoard(s));
        ASSERT_TRUE(pou->AddTotal(char(target.second)));
        EXPECT_EQ(ldtest::compact(pou), pasted);
        pou->Undo();
        ASSERT_EQ(bytes(), saved);
    }

    // The in-place editor open: the clipboard's text goes into it.
    press(qobject_cast<CLDContact*>(find(5, QStringLiteral("A")))->GetTextRect().center());
    ASSERT_NE(editor(), nullptr);
    editor()->selectAll();
    QApplication::clipboard()->setText(QStringLiteral("XY"));
    scene()->OnPaste();
    EXPECT_EQ(editor()->toPlainText(), QStringLiteral("XY"));
    EXPECT_EQ(bytes(), saved);
    scene()->Enter(QPoint(), true);
    pou->Undo();

    // Nothing selected: the clipboard keeps its text; an assign node alone
    // cannot be copied: the clipboard is emptied.
    QApplication::clipboard()->setText(QStringLiteral("keep"));
    pou->ClearChosenData(false);
    scene()->OnCopy();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("keep"));
    CLDElement* assign = pou->GetElement(pou->GetElement(pou->Root()->GetChildID(0))->GetChildID(0));
    select(assign, 1);
    scene()->OnCopy();
    const QMimeData* data = QApplication::clipboard()->mimeData();
    EXPECT_TRUE(!data || data->formats().isEmpty());

    // A reference jump from an operator box's body names nothing.
    QSignalSpy jumps(scene(), &CLDScene::sendVarJump);
    select(pou->GetElement(add->GetID()), 1);
    scene()->OnVarJump();
    ASSERT_EQ(jumps.size(), 1);
    EXPECT_EQ(jumps.first().at(0).toString(), QString());
    EXPECT_EQ(jumps.first().at(1).toString(), pou->GetPOUName());
}

// The context menus, row by row, by what is clicked, where and in which POU.
TEST_F(Editor, ContextMenuRows)
{
    QString error;
    ASSERT_TRUE(ldtest::buildSyncedBody(pou, {QStringLiteral("A %IX0.0 gA => Y"),
                                              QStringLiteral("A => MOV(<ADD IN0=I1 IN1=I2 | OUT=> -> I3)"),
                                              QStringLiteral("B => Y")},
                                        &error))
        << error.toStdString();
    open(pou);
    auto enabled = [this](int key) { return view()->childAction(key)->isEnabled(); };
    // A direct address: no property, but a watch entry; a global variable
    // both.
    select(find(5, QStringLiteral("%IX0.0")), 1);
    ASSERT_EQ(view()->PrepareContextMenu(), 0);
    EXPECT_FALSE(enabled(31));
    EXPECT_TRUE(enabled(39));
    select(find(5, QStringLiteral("gA")), 1);
    ASSERT_EQ(view()->PrepareContextMenu(), 0);
    EXPECT_TRUE(enabled(31));
    EXPECT_TRUE(enabled(39));

    // A box inside an assignment element: nothing to insert or paste at it,
    // the advanced submenu stays.
    CLDElement* nested = find(3, QStringLiteral("ADD"));
    ASSERT_NE(nested, nullptr);
    select(nested, 1);
    ASSERT_EQ(view()->PrepareContextMenu(), 2);
    for (int key : {2, 11, 3, 6, 12, 13, 14, 7, 8, 9, 27, 28, 29})
        EXPECT_FALSE(enabled(key)) << key;
    bool advanced = false;
    for (QAction* a : view()->contextMenuOf(2)->actions())
        advanced = advanced || (a->menu() && a->text() == QStringLiteral("高级"));
    EXPECT_TRUE(advanced);
    EXPECT_TRUE(enabled(20) || !pou->IsModifyAble(20));

    // Two networks: the network menu without insertions, comment or label.
    CLDElement* first = pou->GetElement(pou->Root()->GetChildID(0));
    CLDElement* second = pou->GetElement(pou->Root()->GetChildID(1));
    pou->ClearChosenData(false);
    pou->SetCurrentElement(first);
    pou->SetChosenPart(1);
    pou->Selection() = {first->GetID(), second->GetID()};
    ASSERT_EQ(view()->PrepareContextMenu(), 1);
    for (int key : {3, 11, 6, 12, 13, 14, 7, 8, 9, 32, 33})
        EXPECT_FALSE(enabled(key)) << key;
    EXPECT_TRUE(enabled(0) && enabled(1) && enabled(25));

    // Empty space in a POU without networks: a network can go before, none
    // after.
    pou->ClearChosenData(false);
    const QVector<int> networks = pou->Root()->Children();
    for (int id : networks)
        pou->Root()->RemoveChild(id);
    pou->CalcRelation();
    ASSERT_EQ(view()->PrepareContextMenu(), 8);
    EXPECT_TRUE(enabled(0));
    EXPECT_FALSE(enabled(1));
    EXPECT_TRUE(enabled(32));

    // In a function block nothing is watched; in its editor the contact menu
    // has no watch entry.
    win.reset();
    auto* block = qobject_cast<CLDPOU*>(project->builder().pouNamed(QStringLiteral("FbIO")));
    ASSERT_NE(block, nullptr);
    ASSERT_TRUE(ldtest::buildSyncedBody(block, {QStringLiteral("IN1 => Q")}, &error)) << error.toStdString();
    open(block);
    CLDElement* in1 = ldtest::findElement(block, 5, QStringLiteral("IN1"));
    ASSERT_NE(in1, nullptr);
    select(block, in1, 1);
    ASSERT_EQ(view()->PrepareContextMenu(), 0);
    EXPECT_FALSE(enabled(39));
}

// The edit menu and the tool bar, row by row: a network takes every
// insertion but the negation; a box input pin can go when the box has extra
// inputs; online only find and copy; the variable property follows the text.
TEST_F(Editor, MenuStateRows)
{
    QString error;
    ASSERT_TRUE(ldtest::buildSyncedBody(pou, {QStringLiteral("gA Main => Y"),
                                              QStringLiteral("<ADD IN0=I1 IN1=I2 IN2=I3 | OUT=I3> => B"),
                                              QStringLiteral("<ADD IN0=I1 IN1=I2 | OUT=I3> => A")},
                                        &error))
        << error.toStdString();
    open(pou);
    auto edit = [this](int id) {
        QAction* a = mainWin.m_edit.value(id);
        a->setEnabled(!a->isEnabled());
        view()->OnUpdateMenuEdit(id, a);
        return a->isEnabled();
    };
    auto tool = [this](int id) {
        QAction* a = mainWin.m_tool.value(id);
        a->setEnabled(!a->isEnabled());
        view()->OnUpdateToorbarInsert(id, a);
        return a->isEnabled();
    };
    select(pou->GetElement(pou->Root()->GetChildID(0)), 1);
    for (int id = 80000; id <= 81100; id += 100)
        EXPECT_EQ(tool(id), id != 80900) << id;

    auto* three = qobject_cast<CLDBox*>(find(3, QStringLiteral("ADD"), 0));
    auto* two = qobject_cast<CLDBox*>(find(3, QStringLiteral("ADD"), 1));
    ASSERT_TRUE(three && two);
    ASSERT_EQ(three->InPins().size(), 4);
    select(three, 2, 3);
    EXPECT_TRUE(edit(20600)) << "the third input of three";
    select(two, 2, 1);
    EXPECT_FALSE(edit(20600)) << "the first input of two";

    CLDElement* global = find(5, QStringLiteral("gA"));
    select(global, 1);
    QAction* property = view()->childAction(31);
    property->setEnabled(false);
    view()->OnUpdateMenuEdit(31, property);
    EXPECT_TRUE(property->isEnabled());
    select(find(5, QStringLiteral("Main")), 1);
    view()->OnUpdateMenuEdit(31, property);
    EXPECT_FALSE(property->isEnabled()) << "the POU's own name";

    CAppGlobalFunc::SetOnLineIdleFlag(0);
    select(global, 1);
    for (int id : {20100, 20200, 20300, 20400, 20500, 20600, 20700, 20800, 20900})
        EXPECT_EQ(edit(id), id == 20400 || id == 20700) << id;
    for (int id = 80000; id <= 81100; id += 100)
        EXPECT_FALSE(tool(id)) << id;
    CAppGlobalFunc::SetOnLineIdleFlag(1);
}

// The keys: F10 waits for the tool bar's parallel contact; Ctrl+E switches
// EN/ENO with no enabled test; online Ctrl+C copies and Ctrl+X cuts nothing.
TEST_F(Editor, KeyRows)
{
    QString error;
    ASSERT_TRUE(ldtest::buildSyncedBody(pou, {QStringLiteral("A => Y"),
                                              QStringLiteral("<ADD IN0=I1 IN1=I2 | OUT=I3> => B")},
                                        &error))
        << error.toStdString();
    open(pou);
    view()->setFocus();
    const QByteArray saved = bytes();
    select(find(5, QStringLiteral("A")), 1);
    mainWin.enableAll();
    mainWin.m_tool.value(80100)->setEnabled(false);
    QTest::keyClick(view(), Qt::Key_F10);
    EXPECT_EQ(bytes(), saved) << "F10 without its tool";
    mainWin.m_tool.value(80100)->setEnabled(true);
    QTest::keyClick(view(), Qt::Key_F10);
    EXPECT_NE(bytes(), saved) << "F10 with its tool";
    pou->Undo();
    ASSERT_EQ(bytes(), saved);

    for (QAction* a : mainWin.m_all)
        a->setEnabled(false);
    for (QAction* a : mainWin.m_tool)
        a->setEnabled(false);
    auto* add = qobject_cast<CLDBox*>(find(3, QStringLiteral("ADD")));
    ASSERT_NE(add, nullptr);
    const bool shown = add->GetInPin(0)->m_bShown;
    select(add, 1);
    QTest::keyClick(view(), Qt::Key_E, Qt::ControlModifier);
    add = qobject_cast<CLDBox*>(pou->GetElement(add->GetID()));
    EXPECT_NE(add->GetInPin(0)->m_bShown, shown);
    pou->Undo();
    ASSERT_EQ(bytes(), saved);

    mainWin.enableAll();
    CAppGlobalFunc::SetOnLineIdleFlag(0);
    QApplication::clipboard()->clear();
    select(find(5, QStringLiteral("A")), 1);
    QTest::keyClick(view(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(bytes(), saved);
    const QMimeData* data = QApplication::clipboard()->mimeData();
    EXPECT_FALSE(data && data->hasFormat(QStringLiteral("LD_Clipboard_V4")));
    QTest::keyClick(view(), Qt::Key_C, Qt::ControlModifier);
    data = QApplication::clipboard()->mimeData();
    EXPECT_TRUE(data && data->hasFormat(QStringLiteral("LD_Clipboard_V4")));
    CAppGlobalFunc::SetOnLineIdleFlag(1);
}

// In-place edits opened and committed, row by row: an operand is trimmed,
// comments keep their blanks and lines; a POU comment that only changes its
// letter case is stored without an undo step; the label editor starts on
// "???", the comment editor of an empty network on the default comment and
// on the empty area edits the POU comment; a commit without declaration asks
// nothing.
TEST_F(Editor, InPlaceEditRows)
{
    QString error;
    ASSERT_TRUE(ldtest::buildSyncedBody(pou, {QStringLiteral("A => Y"), QStringLiteral("B => Y")}, &error))
        << error.toStdString();
    open(pou);
    auto* contact = qobject_cast<CLDContact*>(find(5, QStringLiteral("A")));
    ASSERT_NE(contact, nullptr);
    press(contact->GetTextRect().center());
    ASSERT_NE(editor(), nullptr);
    editor()->setPlainText(QStringLiteral("  B  "));
    QTest::keyClick(editor(), Qt::Key_Return);
    EXPECT_EQ(pou->GetElement(contact->GetID())->GetText(), QStringLiteral("B"));

    // The label editor of a network without label.
    auto* second = qobject_cast<CLDNetwork*>(pou->GetElement(pou->Root()->GetChildID(1)));
    ASSERT_NE(second, nullptr);
    select(second, 1);
    scene()->OnEditLabel();
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->toPlainText(), QStringLiteral("???"));
    EXPECT_EQ(editor()->textCursor().selectedText(), QStringLiteral("???"));
    EXPECT_EQ(second->GetLabel(), QStringLiteral("???"));
    scene()->Enter(QPoint(), true);

    // The comment editor of a network without comment; blanks and lines kept.
    select(second, 1);
    scene()->OnEditComment();
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->toPlainText(), QString::fromUtf8(CLDPOU::kDefaultComment));
    const QString kept = QStringLiteral("  第一行 \n 第二行  ");
    editor()->setPlainText(kept);
    scene()->Enter(QPoint(), true);
    EXPECT_EQ(second->GetComment(), kept);

    // The empty area: the POU comment; a change of letter case only is
    // stored and marks the POU, but is no undo step.
    pou->SetComment(QStringLiteral("Motor Start"));
    pou->ClearChosenData(false);
    scene()->OnEditComment();
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->toPlainText(), QStringLiteral("Motor Start"));
    const int steps = pou->UndoList().size();
    pou->SetPOUChanged(false);
    editor()->setPlainText(QStringLiteral("MOTOR START"));
    scene()->Enter(QPoint(), true);
    EXPECT_EQ(pou->GetComment(), QStringLiteral("MOTOR START"));
    EXPECT_EQ(pou->UndoList().size(), steps);
    EXPECT_TRUE(pou->IsPOUChanged());

    // A commit without declaration: an undeclared operand asks nothing (the
    // scripted host fails on any dialog).
    contact = qobject_cast<CLDContact*>(find(5, QStringLiteral("B")));
    press(contact->GetTextRect().center());
    ASSERT_NE(editor(), nullptr);
    editor()->setPlainText(QStringLiteral("UNDECLARED9"));
    scene()->Enter(QPoint(), true);
    EXPECT_EQ(pou->GetElement(contact->GetID())->GetText(), QStringLiteral("UNDECLARED9"));
    EXPECT_TRUE(ui.records().isEmpty());
}

// --- menus and the tool bar ------------------------------------------------------

TEST_F(Editor, ContactMenusFollowTheStateAndTheVariable)
{
    program();
    open(pou);
    auto* contact = qobject_cast<CLDContact*>(find(5, QStringLiteral("A")));
    press(contact->GetSymbolRect().center());
    ASSERT_EQ(view()->PrepareContextMenu(), 0);
    EXPECT_TRUE(view()->childAction(31)->isEnabled());
    EXPECT_TRUE(view()->childAction(39)->isEnabled());
    EXPECT_TRUE(view()->childAction(17)->isEnabled());
    // Online: copy and watch only.
    CAppGlobalFunc::SetOnLineIdleFlag(0);
    ASSERT_EQ(view()->PrepareContextMenu(), 0);
    EXPECT_EQ(enabledEntries(0), QStringList({QStringLiteral("复制(&C)"), QStringLiteral("添加监视")}));
    CAppGlobalFunc::SetOnLineIdleFlag(1);
    // The text "???" typed over the operand: neither property nor watch.
    press(contact->GetTextRect().center());
    ASSERT_NE(editor(), nullptr);
    editor()->setPlainText(QStringLiteral("???"));
    scene()->Enter(QPoint(), true);
    contact = qobject_cast<CLDContact*>(pou->GetElement(contact->GetID()));
    ASSERT_NE(contact, nullptr);
    ASSERT_EQ(contact->GetText(), QStringLiteral("???"));
    press(contact->GetSymbolRect().center());
    ASSERT_EQ(view()->PrepareContextMenu(), 0);
    EXPECT_FALSE(view()->childAction(31)->isEnabled());
    EXPECT_FALSE(view()->childAction(39)->isEnabled());
}

TEST_F(Editor, BoxMenusOfferViewOnlyForCalledPous)
{
    QString error;
    ASSERT_TRUE(ldtest::buildSyncedBody(pou, {QStringLiteral("A <TON:TON1 ~EN IN PT=T#100ms | ~ENO Q ET=T1> => Y"),
                                              QStringLiteral("<ADD IN0=I1 IN1=I2 | OUT=I3> => B")},
                                        &error))
        << error.toStdString();
    open(pou);
    struct Case {
        const char* type;
        bool view;
    };
    for (const Case& c : {Case{"TON", true}, Case{"ADD", false}}) {
        auto* box = qobject_cast<CLDBox*>(find(3, QLatin1String(c.type)));
        ASSERT_NE(box, nullptr);
        pou->ClearChosenData(false);
        pou->SetCurrentElement(box);
        pou->SetChosenPart(1);
        pou->Selection() = {box->GetID()};
        ASSERT_EQ(view()->PrepareContextMenu(), 2) << c.type;
        EXPECT_EQ(view()->childAction(22)->isEnabled(), c.view) << c.type;
    }
}

TEST_F(Editor, ToolBarAndEditMenuFollowTheSelection)
{
    program();
    open(pou);
    view()->setFocus();
    // Nothing selected: no insert action, cut/copy/paste/delete disabled.
    pou->ClearChosenData(false);
    mainWin.enableAll();
    win->refreshMenuState();
    EXPECT_TRUE(mainWin.enabledTools().isEmpty()) << mainWin.enabledTools().join(' ').toStdString();
    for (int id : {20300, 20400, 20500, 20600})
        EXPECT_FALSE(mainWin.m_edit.value(id)->isEnabled()) << id;
    EXPECT_TRUE(mainWin.m_all.value(21000)->isEnabled());

    // A coil: set/reset on, the parallel contacts off.
    auto* coil = qobject_cast<CLDOutput*>(find(6, QStringLiteral("Y"), 1));
    press(coil->GetSymbolRect().center());
    view()->setFocus();
    mainWin.enableAll();
    win->refreshMenuState();
    const QStringList tools = mainWin.enabledTools();
    EXPECT_TRUE(tools.contains(QStringLiteral("81200")));
    EXPECT_FALSE(tools.contains(QStringLiteral("80100")));
    EXPECT_FALSE(tools.contains(QStringLiteral("80500")));
    for (const char* id : {"80200", "81100", "81000", "80300", "80000", "80400", "80600", "80700", "80800"})
        EXPECT_TRUE(tools.contains(QLatin1String(id))) << id;
    for (int id : {20300, 20400, 20600})
        EXPECT_TRUE(mainWin.m_edit.value(id)->isEnabled()) << id;

    // The editor open with "abc": cut, copy and delete off, replace on.
    auto* contact = qobject_cast<CLDContact*>(find(5, QStringLiteral("A")));
    press(contact->GetTextRect().center());
    ASSERT_NE(editor(), nullptr);
    editor()->setPlainText(QStringLiteral("abc"));
    editor()->moveCursor(QTextCursor::End);
    for (int id : {20300, 20400, 20600, 20800}) {
        QAction* a = mainWin.m_edit.value(id);
        view()->OnUpdateMenuEdit(id, a);
        EXPECT_EQ(a->isEnabled(), id == 20800) << id;
    }
    scene()->Enter(QPoint(), true);

    // The focus in the table: the LD tool bar and the zoom action off.
    auto* table = qobject_cast<CGlobalVarView*>(win->getVarWin());
    ASSERT_NE(table, nullptr);
    table->setFocus();
    QApplication::processEvents();
    mainWin.enableAll();
    win->refreshMenuState();
    EXPECT_TRUE(mainWin.enabledTools().isEmpty());
    EXPECT_FALSE(mainWin.m_all.value(21000)->isEnabled());
}

TEST_F(Editor, EditCommandsReachTheDiagramOnlyWithItsFocus)
{
    program();
    open(pou);
    auto* coil = qobject_cast<CLDOutput*>(find(6, QStringLiteral("Y"), 1));
    press(coil->GetSymbolRect().center());
    scene()->OnSetReset();
    const QByteArray edited = bytes();
    qobject_cast<QWidget*>(win->getVarWin())->setFocus();
    QApplication::processEvents();
    win->undo();
    EXPECT_EQ(bytes(), edited);
    view()->setFocus();
    QApplication::processEvents();
    win->undo();
    EXPECT_NE(bytes(), edited);
}

// A library that cannot answer: a new box says so and is made without an
// interface, an operator as an operator, another name as an unknown block.
TEST_F(Editor, ABoxWhoseLibraryCannotAnswerIsMadeWithoutInterface)
{
    struct UnreadableLibrary : CBaseLibContainer {
        bool GetPOUAndLibName(const QString&, QString&, CPOU*&) override
        {
            throw std::runtime_error("library unreadable");
        }
    };
    open(pou);
    auto* first = qobject_cast<CLDNetwork*>(pou->GetElement(pou->Root()->GetChildID(0)));
    press(first->GetRect().topLeft() + QPointF(first->GetNumberRect().width() / 2, first->GetRect().height() / 2));
    CStation* station = project->builder().station();
    CBaseLibContainer* libraries = station->GetBaseLibContainer();
    UnreadableLibrary unreadable;
    station->SetBaseLibContainer(&unreadable);
    struct Case {
        const char* typed;  // typed over the new box's type name; empty: the new box itself
        const char* text;
        int boxType;
        QStringList inputs;
    };
    const Case cases[] = {
        {"", "AND", 3, {"EN", "IN0", "IN1"}},
        {"xyz", "XYZ", 4, {"EN"}},
    };
    int boxID = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ui.reset();
        ui.expectMessage(QStringLiteral("information reading from library manager is wrong!"), vp::ui::Ok);
        if (!*c.typed) {
            mainWin.enableAll();
            QTest::keyClick(view(), Qt::Key_F9, Qt::ControlModifier);
            ASSERT_NE(editor(), nullptr);
            boxID = pou->CurrentElement() ? pou->CurrentElement()->GetID() : -1;
        } else {
            ASSERT_NE(editor(), nullptr);
            editor()->selectAll();
            QTest::keyClicks(editor(), QLatin1String(c.typed));
            QTest::keyClick(editor(), Qt::Key_Return);
            QApplication::processEvents();
        }
        EXPECT_EQ(ui.pending(), 0);
        ASSERT_EQ(ui.records().size(), 1);
        EXPECT_EQ(ui.records().first().title, QStringLiteral("提示"));
        EXPECT_EQ(ui.records().first().text,
                  QStringLiteral("'%1' information reading from library manager is wrong!").arg(QLatin1String(c.text)));
        auto* box = qobject_cast<CLDBox*>(pou->GetElement(boxID));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->GetText(), QLatin1String(c.text));
        EXPECT_EQ(box->GetBoxType(), c.boxType);
        QStringList inputs;
        for (CLDInPin* pin : box->InPins()) {
            inputs << pin->GetPinName();
            EXPECT_TRUE(pin->m_bShown) << pin->GetPinName().toStdString();
        }
        EXPECT_EQ(inputs, c.inputs);
        EXPECT_TRUE(box->GetOutPin(0) && box->GetOutPin(0)->m_bShown);
        if (!*c.typed) {
            press(box->GetTypeNameRect().center());
        }
    }
    station->SetBaseLibContainer(libraries);
}

// --- automatic declaration proposals ----------------------------------------------

TEST_F(Editor, TheDeclarationProposesTheTypeOfThePlace)
{
    struct Case {
        const char* box;
        int part;  // 2 input, 3 output, 1 element
        int pin;
        const char* type;
        bool lreal;
    };
    const Case cases[] = {
        {"ADD", 2, 2, "INT", true},      {"ADD", 2, 0, "BOOL", true},     {"SQRT", 3, 1, "LREAL", true},
        {"SQRT", 3, 1, "REAL", false},   {"ABS", 3, 1, "INT", true},      {"INT_TO_REAL", 3, 1, "REAL", true},
        {"INT_TO_REAL", 2, 1, "INT", true}, {"TRUNC", 3, 1, "DINT", true}, {"TRUNC", 2, 1, "REAL", true},
        {"SEL", 2, 1, "BOOL", true},     {"SEL", 2, 2, "INT", true},      {"GT", 3, 1, "BOOL", true},
        {"GT", 2, 1, "INT", true},       {"AND", 2, 1, "BOOL", true},     {"AND", 3, 1, "BOOL", true},
        {"MOVE", 3, 1, "INT", true},     {"SHL", 2, 1, "INT", true},
    };
    for (const Case& c : cases) {
        CTrgCfgInfo trg;
        trg.m_supportLReal = c.lreal;
        CTrgCfgInfo* previous = CAppGlobalFunc::GetTrgCfgInfo();
        CAppGlobalFunc::SetTrgCfgInfo(&trg);
        CLDBox* box = pou->MakeNewBox(QLatin1String(c.box), nullptr, QString());
        ASSERT_NE(box, nullptr) << c.box;
        tagAutoDeclearInfo info;
        info.part = char(c.part);
        info.pin = char(c.pin);
        bool instance = true;
        EXPECT_EQ(CLDScene::ProposedType(info, box, pou, instance), QLatin1String(c.type))
            << c.box << " part " << c.part << " pin " << c.pin;
        EXPECT_FALSE(instance);
        pou->DelElementClear(box->GetID());
        CAppGlobalFunc::SetTrgCfgInfo(previous);
    }
    // A function block instance name: its type, as an instance.
    CLDBox* ton = pou->MakeNewBox(QStringLiteral("TON"), nullptr, QStringLiteral("T9"));
    ASSERT_NE(ton, nullptr);
    tagAutoDeclearInfo info;
    info.part = 1;
    info.pin = -1;
    bool instance = false;
    EXPECT_EQ(CLDScene::ProposedType(info, ton, pou, instance), QStringLiteral("TON"));
    EXPECT_TRUE(instance);
    // A TON input pin: the declared type of the block's input.
    info.part = 3;
    info.pin = 2;
    EXPECT_EQ(CLDScene::ProposedType(info, ton, pou, instance), QStringLiteral("TIME"));
    pou->DelElementClear(ton->GetID());
    // A contact or coil: BOOL.
    info.part = 1;
    CLDElement* contact = pou->CreateElement(5);
    EXPECT_EQ(CLDScene::ProposedType(info, contact, pou, instance), QStringLiteral("BOOL"));
    pou->DelElementClear(contact->GetID());
}

// An assignment element put into a box pin from the pin's menu: what its
// input proposes is the pin's type; what its output proposes follows what
// feeds it, a nested box included. A function's result pin proposes its
// return type, a STRING as STRING(80).
TEST_F(Editor, TheDeclarationOnAnAssignmentElementInAPinFollowsThePinAndItsSource)
{
    struct Case {
        const char* rung;
        const char* box;
        int pin;       // the box input pin given an assignment element; -1 none
        bool output;   // typed on the assignment element's output (else its input)
        const char* type;
    };
    const Case cases[] = {
        {"<ADD IN0=<SUB IN0=I1 IN1=I2> IN1=I2 | OUT=I3> => Y", "ADD", 1, true, "INT"},
        {"<TON:TON1 IN=A PT=T1 | Q=B> => Y", "TON", 2, false, "TIME"},
        {"<F A=I1 B=I2 | F=I3> => Y", "F", 2, false, "INT"},
        {"<FStr A=I1 | FStr=S1> => Y", "FSTR", -1, true, "STRING(80)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rung);
        win.reset();
        pou->InitLDElement();
        QString error;
        ASSERT_TRUE(ldtest::buildSyncedBody(pou, {QLatin1String(c.rung)}, &error)) << error.toStdString();
        open(pou);
        CLDBox* box = nullptr;
        for (CLDElement* e : pou->Elements())
            if (auto* b = qobject_cast<CLDBox*>(e);
                b && !b->IsDetached() && b->GetText().compare(QLatin1String(c.box), Qt::CaseInsensitive) == 0)
                box = b;
        ASSERT_NE(box, nullptr);
        QPointF typedAt;
        if (c.pin < 0) {
            typedAt = box->GetOutPin(1)->m_rcOperand.center();
        } else {
            ASSERT_TRUE(rightClick(box->GetInPin(c.pin)->m_rcMark.center(), 15));
            box = qobject_cast<CLDBox*>(pou->GetElement(box->GetID()));
            auto* assign = qobject_cast<CLDBracket*>(pou->GetElement(box->GetInPin(c.pin)->GetLinkElementID()));
            ASSERT_NE(assign, nullptr);
            ASSERT_EQ(assign->GetMode(), 2);
            if (c.output) {
                ASSERT_NE(assign->GetOutPin(0), nullptr);
                typedAt = assign->GetOutPin(0)->m_rcOperand.center();
            } else {
                typedAt = assign->GetInPin()->m_rcOperand.center();
            }
        }
        EXPECT_EQ(declaredTypeAfterTyping(typedAt, QStringLiteral("NEWNAME")), QLatin1String(c.type));
    }
}

TEST_F(Editor, TheDeclarationGoesToTheDialogWithCommentAndKksAndNotDuringAReplaceAll)
{
    program();
    // The contact shows the comment and KKS code of its variable.
    CBaseDB* a = nullptr;
    ASSERT_TRUE(CAppGlobalFunc::GetStation()->GetDBContainer().LookUpInPRG(QStringLiteral("Main"), QStringLiteral("A"), a));
    a->SetComment(QStringLiteral("注释"));
    a->SetRefName(QStringLiteral("KKS01"));
    pou->UpdateForSyncWithVar();
    open(pou);
    auto* contact = qobject_cast<CLDContact*>(find(5, QStringLiteral("A")));
    ASSERT_NE(contact, nullptr);
    ASSERT_EQ(contact->GetCommentText(), QStringLiteral("注释"));
    const int id = contact->GetID();
    auto typeOver = [&](const QString& text) {
        ASSERT_TRUE(ldtest::typeOver(*view(), pou->GetElement(id)->GetTextRect().center(), text));
    };
    // Typed while a project-wide replace runs: it declares nothing.
    project->builder().station()->ReplaceAll() = true;
    ASSERT_NO_FATAL_FAILURE(typeOver(QStringLiteral("NEWVAR")));
    project->builder().station()->ReplaceAll() = false;
    EXPECT_TRUE(ui.records().isEmpty());
    EXPECT_EQ(pou->GetElement(id)->GetText(), QStringLiteral("NEWVAR"));
    // Otherwise the dialog offers the name with the comment and KKS code
    // the contact showed.
    ASSERT_NO_FATAL_FAILURE(typeOver(QStringLiteral("A")));
    QString shown, comment, kks;
    ui.expectDialog(QStringLiteral("CDlgAutoVarDeclare"), [&](QDialog* d) {
        shown = vp::test::saveScreenshot(d, QStringLiteral("ld_editor_declaration"));
        if (auto* dlg = qobject_cast<CDlgAutoVarDeclare*>(d)) {
            comment = dlg->comment();
            kks = dlg->kks();
        }
        return int(QDialog::Rejected);
    });
    ASSERT_NO_FATAL_FAILURE(typeOver(QStringLiteral("NEWVAR")));
    EXPECT_EQ(ui.pending(), 0);
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_EQ(comment, QStringLiteral("注释"));
    EXPECT_EQ(kks, QStringLiteral("KKS01"));
}

// Names typed on a new contact and coil and declared through the dialog
// stand in the window's variable table at once: the program's group table,
// the block's internal variables.
TEST_F(Editor, AVariableDeclaredFromTheDiagramShowsInTheTableAtOnce)
{
    project->builder().pou(QStringLiteral("FUNCTION_BLOCK Blk VAR_INPUT I : BOOL; END_VAR"), QString(),
                           vp::PouLang::LD);
    ASSERT_TRUE(project->builder().ok());
    struct Case {
        const char* pou;
        const char* contact;
        const char* coil;
    };
    for (const Case& c : {Case{"Main", "NEWIN", "NEWOUT"}, Case{"Blk", "BLKIN", "BLKOUT"}}) {
        auto* target = qobject_cast<CLDPOU*>(project->builder().pouNamed(QLatin1String(c.pou)));
        ASSERT_NE(target, nullptr) << c.pou;
        pou = target;
        open(target);
        auto rowOf = [this](const QString& name) {
            if (auto* group = qobject_cast<CGlobalVarView*>(win->getVarWin()))
                return group->rowOfVar(name);
            if (auto* locals = qobject_cast<CLocaldbView*>(win->getVarWin()))
                return locals->table(CLocaldbView::Internals)->rowOfVar(name);
            return -2;
        };
        ASSERT_EQ(rowOf(QLatin1String(c.contact)), -1) << c.pou;
        auto* network = qobject_cast<CLDNetwork*>(pou->GetElement(pou->Root()->GetChildID(0)));
        ASSERT_NE(network, nullptr);
        press(network->GetRect().topLeft() +
              QPointF(network->GetNumberRect().width() / 2, network->GetRect().height() / 2));
        mainWin.enableAll();
        QTest::keyClick(view(), Qt::Key_F3);
        auto* contact = qobject_cast<CLDContact*>(find(5, QStringLiteral("???")));
        ASSERT_NE(contact, nullptr) << c.pou;
        press(contact->GetSymbolRect().center());
        mainWin.enableAll();
        QTest::keyClick(view(), Qt::Key_F6);
        const int contactID = contact->GetID();
        CLDElement* coil = find(6, QStringLiteral("???"));
        ASSERT_NE(coil, nullptr) << c.pou;
        const int coilID = coil->GetID();
        for (const auto& typed : {std::make_pair(contactID, QLatin1String(c.contact)),
                                  std::make_pair(coilID, QLatin1String(c.coil))}) {
            press(pou->GetElement(typed.first)->GetTextRect().center());
            ASSERT_NE(editor(), nullptr) << c.pou;
            QString shown;
            ui.expectDialog(QStringLiteral("CDlgAutoVarDeclare"), [&shown](QDialog* d) {
                shown = d->windowTitle();
                return int(QDialog::Accepted);
            });
            QTest::keyClicks(editor(), QString(typed.second));
            QTest::keyClick(editor(), Qt::Key_Return);
            QApplication::processEvents();
            EXPECT_EQ(shown, QStringLiteral("自动声明变量")) << c.pou;
            EXPECT_EQ(ui.pending(), 0);
            EXPECT_GE(rowOf(QString(typed.second)), 0) << c.pou << " " << typed.second.data();
        }
        EXPECT_FALSE(
            vp::test::saveScreenshot(win.get(), QStringLiteral("ld_editor_declared_%1").arg(QLatin1String(c.pou)))
                .isEmpty());
        win.reset();
    }
}

// A new instance name typed on a TON box is offered as a TON instance; the
// name the dialog settles on becomes the box's and stands in the table.
TEST_F(Editor, AnInstanceDeclaredUnderAnotherNameRenamesTheBox)
{
    program();
    open(pou);
    auto* box = qobject_cast<CLDBox*>(find(3, QStringLiteral("TON")));
    ASSERT_NE(box, nullptr);
    const int id = box->GetID();
    press(box->GetTextRect().center());
    ASSERT_NE(editor(), nullptr);
    QString proposed;
    ui.expectDialog(QStringLiteral("CDlgAutoVarDeclare"), [&proposed](QDialog* d) {
        auto* dialog = qobject_cast<CDlgAutoVarDeclare*>(d);
        if (dialog)
            proposed = dialog->type();
        if (auto* name = d->findChild<QLineEdit*>(QStringLiteral("name")))
            name->setText(QStringLiteral("TIMER2"));
        return int(QDialog::Accepted);
    });
    editor()->selectAll();
    QTest::keyClicks(editor(), QStringLiteral("TIMER1"));
    QTest::keyClick(editor(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(ui.pending(), 0);
    EXPECT_EQ(proposed, QStringLiteral("TON"));
    auto* renamed = qobject_cast<CLDBox*>(pou->GetElement(id));
    ASSERT_NE(renamed, nullptr);
    EXPECT_EQ(renamed->GetInstanceName(), QStringLiteral("TIMER2"));
    auto* table = qobject_cast<CGlobalVarView*>(win->getVarWin());
    ASSERT_NE(table, nullptr);
    EXPECT_GE(table->rowOfVar(QStringLiteral("TIMER2")), 0);
    EXPECT_EQ(table->rowOfVar(QStringLiteral("TIMER1")), -1);
}

// A replace offers the declaration of what an operand names: a contact's
// operand whose hit no longer stands there (as it is), an assignment
// element's operand replaced (as it now reads) with the comment and KKS code
// it showed, each in its own role; a box pin never; nothing while the whole
// project is being replaced.
TEST_F(Editor, AReplaceOffersTheDeclarationOfTheOperand)
{
    QString error;
    ASSERT_TRUE(ldtest::buildSyncedBody(pou, {QStringLiteral("NEWC => Y"), QStringLiteral("A => MOV(I1 -> Q7)"),
                                              QStringLiteral("<ADD IN0=I1 IN1=I2 | OUT=Q7> => B")},
                                        &error))
        << error.toStdString();
    open(pou);
    auto* contact = qobject_cast<CLDContact*>(find(5, QStringLiteral("NEWC")));
    ASSERT_NE(contact, nullptr);
    contact->SetCommentText(QStringLiteral("接触注释"));
    contact->SetKKSText(QStringLiteral("KKS-C"));
    CLDBracket* bracket = nullptr;
    CLDBox* box = nullptr;
    for (CLDElement* e : pou->Elements()) {
        if (auto* b = qobject_cast<CLDBracket*>(e); b && !b->IsDetached())
            bracket = b;
        if (auto* b = qobject_cast<CLDBox*>(e); b && !b->IsDetached())
            box = b;
    }
    ASSERT_TRUE(bracket && box && bracket->GetOutPin(0));
    bracket->GetOutPin(0)->SetCommentText(QStringLiteral("输出注释"));
    bracket->GetOutPin(0)->SetKKSText(QStringLiteral("KKS-O"));
    struct Offer {
        QString name, comment, kks;
    };
    auto replace = [&](CLDElement* e, qint8 side, int pin, int position) {
        tagSearchAndReplace state;
        state.element = e->GetID();
        state.part = 5;
        state.pinSide = side;
        state.pinIndex = pin;
        state.position = position;
        state.pattern = QStringLiteral("7");
        state.replacement = QStringLiteral("8");
        QList<Offer> offers;
        ui.expectDialog(QStringLiteral("CDlgAutoVarDeclare"), [&offers](QDialog* d) {
            auto* dialog = qobject_cast<CDlgAutoVarDeclare*>(d);
            if (dialog)
                offers << Offer{dialog->name(), dialog->comment(), dialog->kks()};
            return int(QDialog::Rejected);
        });
        e->ReplaceMatch(&state, pou);
        ui.reset();
        return offers;
    };
    // The contact's stale hit ("7" is not in "NEWC"): the operand as it stands.
    QList<Offer> offers = replace(contact, 0, 0, 1);
    ASSERT_EQ(offers.size(), 1);
    EXPECT_EQ(offers.first().name, QStringLiteral("NEWC"));
    EXPECT_EQ(offers.first().comment, QStringLiteral("接触注释"));
    EXPECT_EQ(offers.first().kks, QStringLiteral("KKS-C"));
    // The assignment element's output replaced: the new name.
    offers = replace(bracket, 2, 0, 2);
    ASSERT_EQ(offers.size(), 1);
    EXPECT_EQ(offers.first().name, QStringLiteral("Q8"));
    EXPECT_EQ(offers.first().comment, QStringLiteral("输出注释"));
    EXPECT_EQ(offers.first().kks, QStringLiteral("KKS-O"));
    EXPECT_EQ(bracket->GetOutPin(0)->GetText(), QStringLiteral("Q8"));
    // A box's output pin: replaced, nothing offered.
    EXPECT_TRUE(replace(box, 2, 1, 2).isEmpty());
    EXPECT_EQ(box->GetOutPin(1)->GetText(), QStringLiteral("Q8"));
    // A project-wide replace: nothing offered.
    project->builder().station()->ReplaceAll() = true;
    EXPECT_TRUE(replace(contact, 0, 0, 1).isEmpty());
    project->builder().station()->ReplaceAll() = false;
}

// --- the view --------------------------------------------------------------------

TEST_F(Editor, CtrlWheelZoomsWithinItsLimitsAndShiftWheelScrollsSideways)
{
    program();
    open(pou);
    auto wheel = [this](int delta, Qt::KeyboardModifiers mods) {
        const QPoint p(50, 50);
        QWheelEvent event(p, view()->viewport()->mapToGlobal(p), QPoint(), QPoint(0, delta), Qt::NoButton, mods,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(view()->viewport(), &event);
    };
    struct Case {
        float from;
        int delta;
        float want;
    };
    for (const Case& c : {Case{2.95f, 120, 3.0f}, Case{3.0f, 120, 3.0f}, Case{0.25f, -120, 0.2f},
                          Case{0.2f, -120, 0.2f}, Case{1.0f, 120, 1.1f}}) {
        CGlobalFunc::SetZoomRatio(c.from);
        wheel(c.delta, Qt::ControlModifier);
        EXPECT_NEAR(CGlobalFunc::GetZoomRatio(), c.want, 1e-5) << c.from;
    }
    CGlobalFunc::SetZoomRatio(1.0f);
    pou->LDViewZoom();
    // Ctrl+Shift neither zooms nor scrolls sideways.
    wheel(120, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_NEAR(CGlobalFunc::GetZoomRatio(), 1.0f, 1e-5);

    view()->resize(300, 200);
    QApplication::processEvents();
    QScrollBar* bar = view()->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 200);
    bar->setValue(160);
    wheel(120, Qt::ShiftModifier);
    EXPECT_EQ(bar->value(), 80);
    bar->setValue(0);
    wheel(120, Qt::ShiftModifier);
    EXPECT_EQ(bar->value(), 0);
    wheel(-120, Qt::ShiftModifier);
    EXPECT_EQ(bar->value(), 80);
}

// A popup of the in-place editor left a focus request: the zoom gives the
// view the keyboard and takes the request back; without one the focus stays
// where it is.
TEST_F(Editor, AZoomAnswersTheFocusRequestOfTheEditorsPopup)
{
    program();
    open(pou);
    auto* table = qobject_cast<QWidget*>(win->getVarWin());
    ASSERT_NE(table, nullptr);
    for (bool request : {false, true}) {
        table->setFocus();
        QApplication::processEvents();
        ASSERT_FALSE(view()->hasFocus());
        scene()->m_bFocusRequest = request;
        pou->LDViewZoom(1.2f);
        QApplication::processEvents();
        EXPECT_EQ(view()->hasFocus(), request) << request;
        EXPECT_FALSE(scene()->m_bFocusRequest);
    }
    pou->LDViewZoom(1.0f);
}

TEST_F(Editor, TheTooltipNamesTheVariableAfterTheRestAndTheMoveHidesIt)
{
    program();
    open(pou);
    auto* contact = qobject_cast<CLDContact*>(find(5, QStringLiteral("A")));
    const QPoint local = at(contact->GetTextRect().center());
    QMouseEvent move(QEvent::MouseMove, local, view()->viewport()->mapToGlobal(local), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view()->viewport(), &move);
    // The view's own timer shows it once the pointer has rested.
    EXPECT_FALSE(QToolTip::isVisible());
    EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 20000));
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("A"))) << QToolTip::text().toStdString();
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("BOOL"))) << QToolTip::text().toStdString();
    const QPoint elsewhere = local + QPoint(0, 200);
    QMouseEvent away(QEvent::MouseMove, elsewhere, view()->viewport()->mapToGlobal(elsewhere), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view()->viewport(), &away);
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 20000));
}

// What a resting pointer names: a box that is no block instance names
// nothing on its body, its pins their operands; a block's instance name.
TEST_F(Editor, TheTooltipNamesThePinsOfABoxAndTheInstanceOfABlock)
{
    QString error;
    ASSERT_TRUE(ldtest::buildSyncedBody(pou, {QStringLiteral("<ADD IN0=I1 IN1=I2 | OUT=I3> => Y"),
                                              QStringLiteral("<TON:TON1 IN=A PT=T1 | Q=B> => Y")},
                                        &error))
        << error.toStdString();
    open(pou);
    auto* add = qobject_cast<CLDBox*>(find(3, QStringLiteral("ADD")));
    auto* ton = qobject_cast<CLDBox*>(find(3, QStringLiteral("TON")));
    ASSERT_TRUE(add && ton);
    struct Row {
        QPointF at;
        const char* named;
    };
    const Row rows[] = {
        {add->GetTypeNameRect().center(), ""},
        {add->GetTextRect().center(), ""},
        {QPointF(add->GetFrameRect().center().x(), add->GetFrameRect().bottom() - 3), ""},
        {add->GetInPin(1)->m_rcOperand.center(), "I1"},
        {add->GetOutPin(1)->m_rcOperand.center(), "I3"},
        {ton->GetTextRect().center(), "TON1"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(view()->GetClickStringForTip(row.at.toPoint()), QLatin1String(row.named)) << row.named;
}

// A block double-clicked in the library goes in at the clicked element,
// and nowhere while online operation is busy, in a read-only POU or with
// nothing clicked.
TEST_F(Editor, ALibraryDoubleClickInsertsOnlyAtAClickedElementOfAWritablePou)
{
    QString error;
    ASSERT_TRUE(ldtest::buildSyncedBody(pou, {QStringLiteral("A => Y")}, &error)) << error.toStdString();
    open(pou);
    ui.alwaysDialog(QStringLiteral("CDlgAutoVarDeclare"), [](QDialog*) { return int(QDialog::Rejected); });
    struct Row {
        const char* state;
        bool inserted;
    };
    const Row rows[] = {{"busy", false}, {"read-only", false}, {"nothing clicked", false}, {"writable", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.state);
        const QByteArray before = bytes();
        auto* a = qobject_cast<CLDContact*>(find(5, QStringLiteral("A")));
        ASSERT_NE(a, nullptr);
        press(row.state == QLatin1String("nothing clicked") ? QPointF(2, 2) : a->GetSymbolRect().center());
        if (row.state == QLatin1String("busy"))
            CAppGlobalFunc::SetOnLineIdleFlag(0);
        if (row.state == QLatin1String("read-only"))
            pou->SetPOUReadOnlyOrRW(1);
        win->libMgrDoubleClicked(QStringLiteral("TON"));
        CAppGlobalFunc::SetOnLineIdleFlag(1);
        pou->SetPOUReadOnlyOrRW(0);
        EXPECT_EQ(find(3, QStringLiteral("TON")) != nullptr, row.inserted);
        if (!row.inserted)
            EXPECT_EQ(bytes(), before);
    }
}

TEST_F(Editor, ThePageGrowsWithTheDiagram)
{
    QString error;
    ASSERT_TRUE(ldtest::buildSyncedBody(pou, {QStringLiteral("A => Y")}, &error)) << error.toStdString();
    open(pou);
    pou->SetPagesize(QStringLiteral("A4"));
    scene()->Shape();
    pou->GetPageSize();
    const QSize page = pou->GetViewSize();
    // A diagram that fits: the paper's page and 5.
    EXPECT_EQ(scene()->sceneRect().size(), QSizeF(page.width() + 5, page.height() + 5));
    QStringList rungs;
    while (pou->Root()->GetRect().bottom() <= page.height()) {
        rungs.clear();
        for (int i = 0; i < 50; ++i)
            rungs << QStringLiteral("A B => Y");
        ASSERT_TRUE(ldtest::buildSyncedBody(pou, rungs, &error)) << error.toStdString();
        scene()->Shape();
    }
    EXPECT_GT(pou->Root()->GetRect().bottom(), page.height());
    // Below the last network as much room as the POU comment takes above
    // the first one, and 5.
    ASSERT_GT(pou->GetCommentRect().height(), 5);
    EXPECT_EQ(int(scene()->sceneRect().height()),
              int(pou->Root()->GetRect().bottom()) + int(pou->GetCommentRect().height() + 5.0));
    EXPECT_EQ(scene()->sceneRect().width(), page.width() + 5);
    EXPECT_EQ(view()->verticalScrollBar()->maximum(),
              int(scene()->sceneRect().height()) - view()->viewport()->height());
}

// A view without a POU has nothing to fit: a resize leaves it as it was.
TEST_F(Editor, AViewWithoutAPouLeavesAResize)
{
    CLDView alone(nullptr);
    alone.resize(1200, 800);
    alone.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&alone));
    ASSERT_EQ(alone.verticalScrollBar()->maximum(), 0);
    EXPECT_FALSE(vp::test::saveScreenshot(&alone, QStringLiteral("ld_view_without_pou")).isEmpty());
    alone.resize(300, 100);
    QApplication::processEvents();
    EXPECT_EQ(alone.verticalScrollBar()->maximum(), 0);
}

TEST_F(Editor, ScopeQueriesOfTheWatchList)
{
    open(pou);
    struct Case {
        const char* text;
        bool local;
        bool programLocal;
        bool diagnose;
    };
    for (const Case& c : {Case{"A", true, false, false}, Case{"TON1", true, false, false},
                          Case{"NOPE", false, false, false}, Case{"", false, false, false},
                          Case{"Main.A", true, true, false}, Case{"Nobody.A", false, false, false}}) {
        const QString t = QLatin1String(c.text);
        EXPECT_EQ(scene()->VarInLocal(t), c.local) << c.text;
        EXPECT_EQ(scene()->VarInPRGLocal(t), c.programLocal) << c.text;
        EXPECT_EQ(scene()->VarInDiagnoseGroup(t), c.diagnose) << c.text;
    }
}

TEST_F(Editor, ChannelVariablesAreAskedOfTheHardware)
{
    open(pou);
    struct Labels : CBaseDPContainer {
        QMap<QString, QString> labels{{QStringLiteral("DPIO_7_1"), QStringLiteral("Dpio_7_1")}};
        QMap<QString, QString>& GetChannelLabelMap() override { return labels; }
    } hardware;
    CStation* station = CAppGlobalFunc::GetStation();
    ASSERT_NE(station, nullptr);
    CBaseDPContainer* before = station->GetBaseDpContainer();
    EXPECT_FALSE(scene()->VarInChannel(QStringLiteral("DPIO_7_1")));
    station->SetBaseDpContainer(&hardware);
    EXPECT_TRUE(scene()->VarInChannel(QStringLiteral("dpio_7_1")));
    EXPECT_TRUE(scene()->VarInChannel(QStringLiteral("DPIO_7_1")));
    EXPECT_FALSE(scene()->VarInChannel(QStringLiteral("A")));  // a variable, no channel
    station->SetBaseDpContainer(before);
}

TEST_F(Editor, LocatingScrollsOnlyWhatIsNotInView)
{
    QStringList rungs;
    for (int i = 0; i < 30; ++i)
        rungs << QStringLiteral("A B => Y");
    rungs << QStringLiteral("I1 => Y");
    QString error;
    ASSERT_TRUE(ldtest::buildSyncedBody(pou, rungs, &error)) << error.toStdString();
    open(pou);
    view()->resize(600, 300);
    QApplication::processEvents();
    auto locate = [this](CLDElement* e) {
        CElementPosition position;
        position.SetLDNetworkIDAndElementID(short(e->GetNetworkID()), short(e->GetID()));
        position.SetPartCode(1);
        pou->Selection() = {e->GetID()};
        pou->SetCurrentElement(e);
        view()->CsrollandFindElementPosition(&position);
    };
    // Wholly visible: no scrolling.
    CLDElement* first = find(5, QStringLiteral("A"));
    locate(first);
    EXPECT_EQ(view()->verticalScrollBar()->value(), 0);
    // Below the view: scrolled so that it stands in the middle.
    CLDElement* middle = find(5, QStringLiteral("A"), 15);
    ASSERT_NE(middle, nullptr);
    locate(middle);
    int v = view()->verticalScrollBar()->value();
    EXPECT_GT(v, 0);
    EXPECT_NEAR(middle->GetRect().center().y() - v, view()->viewport()->height() / 2.0, 2);
    // At the end of the page: shown, the scrolling kept to the page.
    CLDElement* last = find(5, QStringLiteral("I1"));
    locate(last);
    v = view()->verticalScrollBar()->value();
    EXPECT_TRUE(view()->visibleRect().contains(last->GetRect())) << v;
    EXPECT_LE(v, pou->GetViewSize().height());
}

TEST_F(Editor, TooltipTextsAndTheWatchList)
{
    program();
    open(pou);
    auto* contact = qobject_cast<CLDContact*>(find(5, QStringLiteral("A")));
    EXPECT_EQ(view()->GetClickStringForTip(contact->GetTextRect().center().toPoint()), QStringLiteral("A"));
    auto* ton = qobject_cast<CLDBox*>(find(3, QStringLiteral("TON")));
    EXPECT_EQ(view()->GetClickStringForTip(ton->GetInPin(2)->m_rcOperand.center().toPoint()),
              QStringLiteral("T#100ms"));
    EXPECT_EQ(view()->GetClickStringForTip(QPoint(-50, -50)), QString());

    QStringList emitted;
    QObject::connect(scene(), &CLDScene::sendVarListToWatchView, [&emitted](QStringList* list) { emitted = *list; });
    auto retype = [this](CLDContact* c, const QString& text) {
        press(c->GetTextRect().center());
        ASSERT_NE(editor(), nullptr);
        editor()->selectAll();
        QTest::keyClicks(editor(), text);
        QTest::keyClick(editor(), Qt::Key_Return);
        QApplication::processEvents();
        ASSERT_EQ(c->GetText(), text);
    };
    // "添加监视" from the contact's menu: a local under the program's name
    // (a text qualified by the program keeps its one prefix), a global by
    // its own.
    struct Row {
        const char* typed;
        const char* watched;
    };
    for (const Row& row : {Row{"A", "Main.A"}, Row{"Main.A", "Main.A"}, Row{"gA", "gA"}}) {
        retype(contact, QLatin1String(row.typed));
        emitted.clear();
        ASSERT_TRUE(rightClick(contact->GetSymbolRect().center(), 39)) << row.typed;
        EXPECT_EQ(emitted, QStringList{QLatin1String(row.watched)}) << row.typed;
    }
    retype(contact, QStringLiteral("A"));
    press(contact->GetSymbolRect().center());
    // Two elements: an empty list.
    pou->Selection() << find(5, QStringLiteral("B"))->GetID();
    scene()->OnAddToWatchList();
    EXPECT_TRUE(emitted.isEmpty());
}

// --- online ------------------------------------------------------------------------

TEST_F(Editor, OnlineTheDiagramShowsValuesAndGoingOfflineDropsTheEdit)
{
    program();
    open(pou);
    auto* contact = qobject_cast<CLDContact*>(find(5, QStringLiteral("A")));
    press(contact->GetTextRect().center());
    ASSERT_NE(editor(), nullptr);
    QTest::keyClicks(editor(), QStringLiteral("ZZ"));
    // Off the diagram without a commit: the typed text is dropped.
    win->showRTValueField(false);
    QApplication::processEvents();
    EXPECT_EQ(editor(), nullptr);
    EXPECT_EQ(contact->GetText(), QStringLiteral("A"));

    for (const char* name : {"A", "B", "Y"}) {
        CElementTextInfo info;
        CBaseDB* db = nullptr;
        pou->RecognizeData(QLatin1String(name), &info, db);
        ASSERT_NE(db, nullptr) << name;
        db->SetOnlineValue(QStringLiteral("TRUE"));
    }
    CAppGlobalFunc::SetOnlineProjectFlag(1);
    CAppGlobalFunc::SetOnLineIdleFlag(0);
    pou->SetPOUChanged(false);
    win->setActived(true);
    win->showRTValueField(true);
    // The periodic refresh alone registers what the diagram shows and
    // computes the power flow it draws: A and B closed, so every coil of the
    // first rung is powered.
    win->refreshRtValue();
    QApplication::processEvents();
    CLDElement* y = find(6, QStringLiteral("Y"));
    ASSERT_NE(y, nullptr);
    EXPECT_TRUE(y->IsPowerIn());
    EXPECT_TRUE(contact->IsPowerOut());
    const QImage shot = view()->viewport()->grab().toImage();
    int powered = 0;
    for (int yy = 0; yy < shot.height(); ++yy)
        for (int xx = 0; xx < shot.width(); ++xx)
            powered += (shot.pixel(xx, yy) & 0xFFFFFF) == (GetLDColor(12).rgb() & 0xFFFFFF);
    EXPECT_GT(powered, 0) << "power flow drawn";
    EXPECT_FALSE(vp::test::saveScreenshot(win.get(), QStringLiteral("ld_editor_online_values")).isEmpty());
    // A double click online on a contact with a read-only login refuses.
    CAppGlobalFunc::setOnlineAccess(1);
    ui.expectMessage(QStringLiteral("权限不足！"), vp::ui::Ok);
    QTest::mouseDClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, at(contact->GetSymbolRect().center()));
    EXPECT_EQ(ui.pending(), 0);
    CAppGlobalFunc::setOnlineAccess(0);
    win->showRTValueField(false);
    CAppGlobalFunc::SetOnlineProjectFlag(0);
    CAppGlobalFunc::SetOnLineIdleFlag(1);
}

}  // namespace

// A find-next hit and a check record's jump through the real scene and view:
// the hit comes to the middle of the view and the in-place editor opens on
// its text with the found characters selected.
TEST_F(Editor, AFoundOrJumpedToTextIsCentredAndSelectedInTheEditor)
{
    QStringList rungs;
    for (int i = 0; i < 30; ++i)
        rungs << QStringLiteral("A B => Y");
    rungs << QStringLiteral("Motor => Y");
    for (int i = 0; i < 10; ++i)
        rungs << QStringLiteral("A => Y");
    QString error;
    ASSERT_TRUE(ldtest::buildSyncedBody(pou, rungs, &error)) << error.toStdString();
    open(pou);
    view()->resize(600, 300);
    QApplication::processEvents();
    CLDElement* motor = find(5, QStringLiteral("Motor"));
    ASSERT_NE(motor, nullptr);
    ASSERT_FALSE(view()->visibleRect().contains(motor->GetRect()));

    CAppGlobalFunc::GetStation()->ReplaceRestart() = true;
    char mode = 0;
    ASSERT_TRUE(pou->OnGlobalReplace(QStringLiteral("oto"), QString(), false, false, mode, true));
    EXPECT_EQ(pou->CurrentElement(), motor);
    EXPECT_EQ(scene()->GetCurrentElementID(), motor->GetID());
    EXPECT_EQ(scene()->GetHighlightedPart(), pou->ChosenPart());
    const int v = view()->verticalScrollBar()->value();
    EXPECT_GT(v, 0);
    EXPECT_NEAR(motor->GetRect().center().y() - v, view()->viewport()->height() / 2.0, motor->GetRect().height());
    CLabelEdit* edit = scene()->GetLabelEdit();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("Motor"));
    EXPECT_EQ(edit->textCursor().selectedText(), QStringLiteral("oto"));
    EXPECT_EQ(edit->textCursor().selectionStart(), 1);
    EXPECT_FALSE(vp::test::saveScreenshot(view(), QStringLiteral("ld_find_hit_centred")).isEmpty());

    // Replacing that hit commits the unchanged editor first: one undo step,
    // the replacement in place.
    const int steps = pou->UndoList().size();
    mode = 1;
    pou->OnGlobalReplace(QStringLiteral("oto"), QStringLiteral("ixe"), false, false, mode, true);
    EXPECT_EQ(motor->GetText(), QStringLiteral("Mixer"));
    EXPECT_EQ(pou->UndoList().size(), steps + 1);

    // A check record naming a coil at the top: scrolled back to it.
    view()->verticalScrollBar()->setValue(view()->verticalScrollBar()->maximum());
    CLDElement* coil = find(6, QStringLiteral("Y"), 0);
    ASSERT_NE(coil, nullptr);
    coil->SetText(QStringLiteral("NOSUCH"));
    EXPECT_FALSE(pou->CheckPOUErrors());
    ASSERT_FALSE(pou->GetErrorList().isEmpty());
    CError* record = nullptr;
    for (CError* r : pou->GetErrorList()) {
        short n = 0, id = 0;
        r->GetElementPosition().GetLDNetworkIDAndElementID(n, id);
        if (id == coil->GetID())
            record = r;
    }
    ASSERT_NE(record, nullptr);
    ASSERT_TRUE(pou->FindErrorElementPosition(&record->GetElementPosition()));
    // In the middle as far as the page lets it (a coil ends at the page's edge).
    EXPECT_TRUE(view()->visibleRect().contains(coil->GetRect().center()));
    EXPECT_LT(view()->verticalScrollBar()->value(), v);
    // The record names the whole coil (no text range): selected, no editor.
    EXPECT_EQ(pou->CurrentElement(), coil);
    EXPECT_EQ(pou->ChosenPart(), 1);
    EXPECT_EQ(scene()->GetHighlightedPart(), 1);
}

// Online, the editor left open over a found contact operand, coil operand or
// jump label stays over that text, with its selection, when a new layout
// moves the element.
TEST_F(Editor, OnlineTheEditorOverAContactCoilOrJumpTextFollowsIt)
{
    QString error;
    ASSERT_TRUE(ldtest::buildSyncedBody(pou,
                                        {QStringLiteral("A => Y"), QStringLiteral("B => JMP:L1"),
                                         QStringLiteral("L1: B => Y")},
                                        &error))
        << error.toStdString();
    open(pou);
    win->resize(1000, 1200);
    QApplication::processEvents();
    struct Case {
        const char* name;
        int kind;
        const char* text;
    };
    // The first letter of each text found by find-next, which opens the
    // editor over it with the hit selected.
    const Case cases[] = {{"contact", 5, "A"}, {"coil", 6, "Y"}, {"jump", 8, "L1"}};
    CAppGlobalFunc::SetOnlineProjectFlag(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLDElement* e = find(c.kind, QLatin1String(c.text));
        ASSERT_NE(e, nullptr);
        const int id = e->GetID();
        CAppGlobalFunc::GetStation()->ReplaceRestart() = true;
        char mode = 0;
        ASSERT_TRUE(pou->OnGlobalReplace(QString(QLatin1Char(c.text[0])), QString(), false, true, mode, true));
        ASSERT_EQ(pou->CurrentEdit().element, id);
        CLabelEdit* edit = scene()->GetLabelEdit();
        ASSERT_NE(edit, nullptr);
        const QRectF before = e->GetTextRect();
        pou->SetComment(pou->GetComment() + QStringLiteral("\n一行\n又一行"));
        scene()->Shape();
        view()->viewport()->repaint();
        QApplication::processEvents();
        ASSERT_EQ(scene()->GetLabelEdit(), edit);
        const QRectF now = pou->GetElement(id)->GetTextRect();
        EXPECT_GT(now.top(), before.top());
        const QRectF v = CAppGlobalFunc::AdjustRectSize(now, view()->ScrollPosition(), true);
        EXPECT_EQ(edit->geometry(), QRect(int(v.left()), int(v.top()), int(v.width()), int(v.height())));
        EXPECT_EQ(edit->toPlainText(), QLatin1String(c.text));
        EXPECT_EQ(edit->textCursor().selectionStart(), 0);
        EXPECT_EQ(edit->textCursor().selectionEnd(), 1);
        EXPECT_EQ(int(edit->alignment()), 0x84);
        pou->ClearCurrentEdit();
    }
    EXPECT_FALSE(vp::test::saveScreenshot(win.get(), QStringLiteral("ld_online_editor_over_jump")).isEmpty());
}
