// Undo and redo of LD edits (element snapshots, steps, the cap, the POU
// comment), compared by the POU's saved bytes at every point of the
// history; the selection: clicks, ranges, selection types and the commands
// a selection allows.

#include "LDTestSupport.h"
#include "LDViewTestSupport.h"

#include <ladder/CLDScene.h>
#include <ladder/CLDView.h>
#include <ladder/LDElemMimeData.h>
#include <ladder/LDHelpers.h>

#include <projdata/CAppGlobalFunc.h>
#include <testsupport/ScriptedUiHost.h>
#include <testsupport/Screenshot.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QGraphicsSceneDragDropEvent>
#include <QTest>

namespace {

using ldtest::bytesDiff;

// Each test builds a rung body from text, drives the POU through its own calls or through a real
// view, and compares the outcome with byte snapshots or expected IDs and types. The fixture owns
// the project and creates the view on first use, so tests that work on the POU alone never open a
// window. Elements are mostly held by ID, because an undo puts a different object under the same
// ID. The history tests share the global step cap, which is restored after each test. The
// selection tests add layout and mouse helpers on top.
struct Fixture : ::testing::Test {
    QByteArray savedScale = qgetenv("VP_SCREEN_SCALE");
    int savedCap = CAppGlobalFunc::GetMaxRedoUndoNum();
    std::unique_ptr<vp::test::ProjectBuilder> project;
    CLDPOU* pou = nullptr;

    void SetUp() override
    {
        // The scale is pinned before any view or layout exists, so pixel positions and screenshots
        // do not depend on the machine.
        qputenv("VP_SCREEN_SCALE", "1");
        CAppGlobalFunc::SetOnLineIdleFlag(1);
        pou = ldtest::renewProject(project);
        ASSERT_TRUE(project->ok()) << project->errors().join('\n').toStdString();
        ASSERT_NE(pou, nullptr);
    }
    void TearDown() override
    {
        // The view was built on the POU, so it has to go before the project is released.
        m_view.reset();
        CAppGlobalFunc::SetMaxRedoUndoNum(savedCap);
        project.reset();
        // A null array means the variable was not set at all, while an empty one means it was set
        // to nothing. Only the null case may unset it again.
        if (savedScale.isNull())
            qunsetenv("VP_SCREEN_SCALE");
        else
            qputenv("VP_SCREEN_SCALE", savedScale);
    }
    void body(const QStringList& lines)
    {
        QString error;
        ASSERT_TRUE(ldtest::buildSyncedBody(pou, lines, &error)) << error.toStdString();
    }
    CLDElement* find(int kind, const QString& text, int nth = 0) const { return ldtest::findElement(pou, kind, text, nth); }
    int id(int kind, const QString& text) const
    {
        const CLDElement* e = find(kind, text);
        return e ? e->GetID() : -1;
    }
    // Networks are the children of the root, counted from 0, so networkID(1) is the second rung
    // given to body().
    int networkID(int index) const { return pou->Root()->GetChildID(index); }
    // The POU shown in the editor's view.
    CLDView& shown()
    {
        // One view serves the whole test, so an edit made through it and a later undo act on the
        // same scene.
        if (!m_view) {
            m_view = std::make_unique<CLDView>(pou);
            m_view->resize(900, 500);
            m_view->show();
            // EXPECT rather than ASSERT, because a fatal assertion returns without a value and
            // this function returns a reference.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
        }
        return *m_view;
    }
    // An operand typed over in the view's in-place editor and committed by
    // Return, as the user renames it (declaring nothing it is asked to).
    void renameOperand(int id, const QString& text)
    {
        ui.alwaysDialog(QStringLiteral("CDlgAutoVarDeclare"), [](QDialog*) { return int(QDialog::Rejected); });
        CLDView& view = shown();
        // The element is looked up by ID on each call, since an undo or redo between two renames
        // may have put another object in the store.
        CLDElement* e = pou->GetElement(id);
        ASSERT_NE(e, nullptr);
        ASSERT_TRUE(ldtest::typeOver(view, e->GetTextRect().center(), text));
        ASSERT_EQ(pou->GetElement(id)->GetText(), text);
    }
    vp::test::ScriptedUiHost ui;

private:
    std::unique_ptr<CLDView> m_view;
};

using History = Fixture;

// The element alone selected, clicked on its body.
void selectOnly(CLDPOU* pou, int id)
{
    // The clear has to come first: it drops the whole choice, so anything set before it would be
    // lost and the next command would find no element to act on.
    pou->ClearChosenData(false);
    pou->SetCurrentElement(pou->GetElement(id));
    pou->SetChosenPart(1);
    pou->Selection() = {id};
}

TEST_F(History, EveryUndoAndRedoGivesTheSavedBytesOfThatPoint)
{
    // Four edits follow under a cap of three steps, so the oldest must fall out of the history.
    CAppGlobalFunc::SetMaxRedoUndoNum(3);
    body({"A B => Y", "C => Z"});
    const int a = id(LDContact, "A");
    const int b = id(LDContact, "B");
    const int y = id(LDOutput, "Y");
    // A and B share one series node. Its ID is kept to check later that the new contact became its
    // third child.
    const int series = pou->GetElement(a)->GetParentID();
    CLDView& view = shown();
    // The list is indexed by the number of edits done: at[0] is the untouched body, at[1] follows
    // the rename to D, and at[4] follows the network comment.
    QList<QByteArray> at{ldtest::saveBytes(pou)};
    // 1 an operand, 2 a coil's fields, 3 a child list grows, 4 a network
    // comment: each by the command that makes it.
    renameOperand(a, "D");
    at << ldtest::saveBytes(pou);
    selectOnly(pou, y);
    view.getScene()->OnSetReset();
    // Checks that the command really changed the coil. Without a change at[1] and at[2] would be
    // equal and the undo between them would prove nothing.
    ASSERT_EQ(static_cast<CLDOutput*>(pou->GetElement(y))->GetCoilKind(), 1);
    at << ldtest::saveBytes(pou);
    selectOnly(pou, b);
    ASSERT_TRUE(pou->AddLDContact());
    ASSERT_EQ(pou->GetElement(series)->ChildCount(), 3);
    at << ldtest::saveBytes(pou);
    {
        QString old, kks, comment;
        bool operand = false;
        // Part 6 addresses the comment, the same value a click on the POU comment reports.
        uchar part = 6;
        ASSERT_TRUE(pou->WriteText(old, QStringLiteral("changed"), networkID(1), part, 0xFF, operand, kks, comment));
    }
    ASSERT_EQ(static_cast<CLDNetwork*>(pou->GetElement(networkID(1)))->GetComment(), QStringLiteral("changed"));
    at << ldtest::saveBytes(pou);
    // Makes sure the comment is part of the saved bytes, so the first undo has a visible effect to
    // compare.
    ASSERT_NE(at[3], at[4]);

    // Cap 3: the first edit is gone for good.
    EXPECT_EQ(pou->UndoList().size(), 3);
    // The POU stands at point 4, so three undos give points 3, 2 and 1. Point 0 is out of reach,
    // as its step was dropped by the cap.
    for (int point = 3; point >= 1; --point) {
        ASSERT_TRUE(pou->Undo());
        EXPECT_EQ(bytesDiff(ldtest::saveBytes(pou), at[point]), std::string()) << "undo to " << point;
    }
    // A refused undo must leave the POU as it is, still at point 1 with the operand D.
    EXPECT_FALSE(pou->Undo());
    EXPECT_EQ(bytesDiff(ldtest::saveBytes(pou), at[1]), std::string());
    EXPECT_EQ(pou->GetElement(a)->GetText(), "D");

    // Interleaved: each call lands on its own point of the history.
    const QList<QPair<bool, int>> moves{{true, 2}, {true, 3}, {false, 2}, {true, 3}, {true, 4},
                                        {false, 3}, {false, 2}, {false, 1}, {true, 2}};
    // The walk starts at point 1 and touches both ends, 1 and 4. It stops at point 2 with the
    // steps to 3 and 4 still in the redo list, which the new edit below relies on.
    for (const auto& [redo, point] : moves) {
        ASSERT_TRUE(redo ? pou->Redo() : pou->Undo());
        EXPECT_EQ(bytesDiff(ldtest::saveBytes(pou), at[point]), std::string()) << (redo ? "redo to " : "undo to ") << point;
    }

    // A new edit empties the redo list; its own undo comes back to where it began.
    ASSERT_FALSE(pou->RedoList().isEmpty());
    // The edit is made at point 2, so its undo must give at[2] again, and the old points 3 and 4
    // can no longer be reached.
    renameOperand(b, "F");
    EXPECT_TRUE(pou->RedoList().isEmpty());
    EXPECT_FALSE(pou->Redo());
    const QByteArray afterNew = ldtest::saveBytes(pou);
    ASSERT_TRUE(pou->Undo());
    EXPECT_EQ(bytesDiff(ldtest::saveBytes(pou), at[2]), std::string());
    ASSERT_TRUE(pou->Redo());
    EXPECT_EQ(bytesDiff(ldtest::saveBytes(pou), afterNew), std::string());
}

TEST_F(History, UndoneNetworkRemovalComesBackWithItsIDs)
{
    body({"A (B | C) => Y", "D => Z", "E => L"});
    const QByteArray before = ldtest::saveBytes(pou);
    const int removed = networkID(1);
    QList<int> below;
    // The IDs are gathered while the network is still attached. They serve to look up the same
    // elements after the deletion and again after the undo.
    for (CLDElement* e : pou->Elements())
        if (e->GetNetworkID() == removed)
            below << e->GetID();
    ASSERT_GE(below.size(), 3);

    // The deletion detaches the network; nothing is freed.
    selectOnly(pou, removed);
    ASSERT_TRUE(pou->DeleteElement(false));
    const QByteArray after = ldtest::saveBytes(pou);
    ASSERT_NE(after, before);
    // Detached elements stay in the store and are still found by ID, which is what lets the undo
    // bring the network back with its old IDs.
    for (int e : below)
        EXPECT_TRUE(pou->GetElement(e)->IsDetached());

    ASSERT_TRUE(pou->Undo());
    EXPECT_EQ(bytesDiff(ldtest::saveBytes(pou), before), std::string());
    // The network must return to its old place among the root's children, not only to the store.
    EXPECT_EQ(networkID(1), removed);
    for (int e : below) {
        ASSERT_NE(pou->GetElement(e), nullptr);
        EXPECT_FALSE(pou->GetElement(e)->IsDetached());
        EXPECT_EQ(pou->GetElement(e)->GetNetworkID(), removed);
    }
    ASSERT_TRUE(pou->Redo());
    EXPECT_EQ(bytesDiff(ldtest::saveBytes(pou), after), std::string());
}

TEST_F(History, PouCommentSnapshotTouchesNoElement)
{
    body({"A => Y"});
    const QString old = pou->GetComment();
    // The old comment is recorded before the new one is set, because the undo can only give back
    // what was stored beforehand.
    ASSERT_TRUE(pou->AddCommentHistory(old));
    pou->SetComment("新的注释");
    // The copied map holds IDs with their object pointers. Equality after the undo therefore shows
    // that no element was replaced by a clone, as happens when an element edit is undone.
    const QMap<int, CLDElement*> store = pou->Elements();
    ASSERT_TRUE(pou->Undo());
    EXPECT_EQ(pou->GetComment(), old);
    EXPECT_EQ(pou->Elements(), store);
    ASSERT_TRUE(pou->Redo());
    EXPECT_EQ(pou->GetComment(), QString::fromUtf8("新的注释"));
    EXPECT_EQ(pou->Elements(), store);
}

TEST_F(History, AMoveIsOneStepAndTheOldestStepGoesWhole)
{
    // The cap counts steps, not list entries. A move stores several snapshots that belong to one
    // step, so the undo list may hold more than three entries here.
    CAppGlobalFunc::SetMaxRedoUndoNum(3);
    body({"A B => Y", "C => Z"});
    CLDView& view = shown();
    CLDScene* scene = view.getScene();
    const int a = id(LDContact, "A"), b = id(LDContact, "B");
    view.resize(500, 300);
    scene->Shape();
    QList<QByteArray> at{ldtest::saveBytes(pou)};
    renameOperand(a, "A1");
    at << ldtest::saveBytes(pou);
    // The move: B dropped right of C; the removal of the original is
    // snapshotted with the insertion's step.
    const int beforeMove = pou->UndoList().size();
    CLDElement* c = find(LDContact, "C");
    ASSERT_NE(c, nullptr);
    LDElemMimeData data(pou, {b});
    QGraphicsSceneDragDropEvent drop(QEvent::GraphicsSceneDrop);
    // One unit inside C's right edge, so the drop lands on C but on its right side, and B is
    // inserted after it.
    drop.setScenePos(QPointF(c->GetRect().right() - 1, c->GetRect().center().y()));
    drop.setMimeData(&data);
    drop.setPossibleActions(Qt::MoveAction);
    drop.setProposedAction(Qt::MoveAction);
    // Qt creates events as accepted. Clearing the flag makes the later isAccepted() check show
    // that the scene took the drop.
    drop.setAccepted(false);
    scene->dropEvent(&drop);
    ASSERT_TRUE(drop.isAccepted());
    ASSERT_EQ(ldtest::compact(pou), (QStringList{"A1 => Y", "C B => Z", ""}));
    // The difference in list size is the number of snapshots only because nothing was dropped
    // meanwhile: the rename and the move make two steps, below the cap of three.
    const int moveSnapshots = pou->UndoList().size() - beforeMove;
    ASSERT_GT(moveSnapshots, 1);
    at << ldtest::saveBytes(pou);
    renameOperand(a, "A2");
    at << ldtest::saveBytes(pou);
    // Three steps now fill the cap: the rename to A1, the move and the rename to A2. The two
    // renames take one entry each.
    ASSERT_EQ(pou->UndoList().size(), moveSnapshots + 2);
    scene->Shape();
    EXPECT_FALSE(vp::test::saveScreenshot(&view, QStringLiteral("ld_history_edited")).isEmpty());

    // Points are 1 after A1, 2 after the move and 3 after A2. One call must cross the whole move
    // between 2 and 1 in both directions, never stopping with B in both rungs or in neither.
    ASSERT_TRUE(pou->Undo());
    EXPECT_EQ(bytesDiff(ldtest::saveBytes(pou), at[2]), std::string());
    ASSERT_TRUE(pou->Undo());
    EXPECT_EQ(bytesDiff(ldtest::saveBytes(pou), at[1]), std::string());
    ASSERT_TRUE(pou->Redo());
    EXPECT_EQ(bytesDiff(ldtest::saveBytes(pou), at[2]), std::string());
    ASSERT_TRUE(pou->Undo());
    EXPECT_EQ(bytesDiff(ldtest::saveBytes(pou), at[1]), std::string());
    ASSERT_TRUE(pou->Redo());
    ASSERT_TRUE(pou->Redo());
    EXPECT_EQ(bytesDiff(ldtest::saveBytes(pou), at[3]), std::string());

    // Two more steps: the first drops A1, the second the whole move.
    renameOperand(a, "A3");
    // One entry leaves with A1 and one arrives with A3, so the size stays the same.
    EXPECT_EQ(pou->UndoList().size(), moveSnapshots + 2);
    renameOperand(a, "A4");
    // The whole group leaves at once. If the move took 2 snapshots, the list goes from 4 entries
    // to 4 - 2 + 1 = 3, holding the renames to A2, A3 and A4. A group cut in half would leave a
    // grouped entry behind.
    EXPECT_EQ(pou->UndoList().size(), 3);
    for (const CLDElement* s : pou->UndoList())
        EXPECT_FALSE(s->IsHistoryGrouped());
}

TEST_F(History, RestoredClonesAreReachedByIDOnly)
{
    body({"A => Y"});
    const int a = id(LDContact, "A");
    pou->SetCurrentElement(pou->GetElement(a));
    pou->Selection() << a;
    // The pointer is put into the map by hand, so the undo has an entry it must redirect to the
    // restored clone. An entry left on the old object would dangle once the redo list is freed.
    pou->DirectAddressElements().insert(a, pou->GetElement(a));
    renameOperand(a, "%IX0.0");
    // Kept for its address only. It is compared after the undo and not dereferenced, because a
    // later edit frees the object.
    CLDElement* edited = pou->GetElement(a);
    ASSERT_TRUE(pou->Undo());
    // The edited object waits in the redo list; the store and every
    // pointer kept by the POU name the restored clone.
    EXPECT_NE(pou->GetElement(a), edited);
    EXPECT_EQ(pou->GetElement(a)->GetText(), "A");
    // The current element and the selection are dropped by the undo instead of being moved to the
    // clone, while the address map is redirected.
    EXPECT_EQ(pou->CurrentElement(), nullptr);
    EXPECT_TRUE(pou->Selection().isEmpty());
    EXPECT_EQ(pou->DirectAddressElements().value(a), pou->GetElement(a));
    // Freed with the redo list by a new edit: nothing may reach it then.
    renameOperand(a, "B");
    pou->RemoveDirectVar();
    pou->ClearElementVar();
    EXPECT_TRUE(pou->DirectAddressElements().isEmpty());
}

TEST_F(History, SwitchedOffOrEmpty)
{
    body({"A => Y"});
    const QByteArray before = ldtest::saveBytes(pou);
    pou->SetCurrentElement(find(LDContact, "A"));
    EXPECT_FALSE(pou->Undo());
    EXPECT_FALSE(pou->Redo());
    // An empty history changes nothing, not even the selection.
    EXPECT_NE(pou->CurrentElement(), nullptr);
    // A cap of 0 switches the history off: both ways of recording a snapshot report false and the
    // undo list stays empty.
    CAppGlobalFunc::SetMaxRedoUndoNum(0);
    EXPECT_FALSE(pou->UpDateHistory(id(LDContact, "A")));
    EXPECT_FALSE(pou->AddCommentHistory(pou->GetComment()));
    EXPECT_TRUE(pou->UndoList().isEmpty());
    EXPECT_EQ(bytesDiff(ldtest::saveBytes(pou), before), std::string());
}

TEST_F(History, CleanFreesTheListsAndTheDetachedElements)
{
    body({"A => Y", "B => Z"});
    const int removed = networkID(1);
    selectOnly(pou, removed);
    ASSERT_TRUE(pou->DeleteElement(false));
    const QByteArray bytes = ldtest::saveBytes(pou);
    // With the undo list gone nothing could reattach the deleted network, so its elements are
    // freed as well and their IDs no longer resolve.
    EXPECT_TRUE(pou->CleanUnReList());
    EXPECT_TRUE(pou->UndoList().isEmpty());
    EXPECT_EQ(pou->GetElement(removed), nullptr);
    EXPECT_EQ(id(LDContact, "B"), -1);
    // Freeing them must not show in the saved bytes, since detached elements were already left out
    // when the bytes were taken.
    EXPECT_EQ(bytesDiff(ldtest::saveBytes(pou), bytes), std::string());
}

// --- selection ---

struct Select : Fixture {
    // Gives the elements their rectangles without a view. The order matters: the unit comes first,
    // then the sizes, then the positions starting at (5, 5). Tests that hit or band elements by
    // position call it first.
    void layout()
    {
        pou->SetLayoutUnit(CLDPOU::ComputeLayoutUnit());
        pou->CalcElementSize();
        pou->CalcElementPosition(5, 5);
    }
    static QPoint centre(const CLDElement* e) { return e->GetRect().center().toPoint(); }
    // A left press on the element's middle in a view of the POU.
    static void press(CLDView& view, const CLDElement* e, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // The element's rectangle is in scene coordinates while the click goes to the viewport,
        // hence the mapping. The view must have been laid out before.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, mods, view.mapFromScene(e->GetRect().center()));
        QApplication::processEvents();
    }
};

TEST_F(Select, RangesAndTheirTypes)
{
    body({"A (B | C | D) => Y"});
    const int b = id(LDContact, "B"), c = id(LDContact, "C"), d = id(LDContact, "D");
    const int parallel = pou->GetElement(b)->GetParentID();
    struct Row {
        int from, to;
        LDSelectType type;
        QList<int> selection;
    };
    // From B to D covers all three branches, so the parallel node itself is chosen with type 5. B
    // to C is only a part, so both contacts stay listed with type 1. D to C runs backwards and
    // still comes out in branch order.
    for (const Row& row : QList<Row>{{b, d, 5, {parallel}}, {b, c, 1, {b, c}}, {d, c, 1, {c, d}}}) {
        pou->ClearChosenData(false);
        CLDElement* end = pou->GetElement(row.to);
        CLDElement* anchor = pou->GetElement(row.from);
        CLDElement* parent = nullptr;
        ASSERT_TRUE(pou->GetSelectList(end, anchor, parent));
        EXPECT_EQ(parent->GetID(), parallel);
        // The list is a copy and is compared after ChoiceType has been handed it, so the row
        // states what both calls leave behind.
        QList<int> list = pou->Selection();
        EXPECT_EQ(pou->ChoiceType(list), row.type);
        EXPECT_EQ(list, row.selection);
    }
}

TEST_F(Select, ShiftClickAcrossNetworksSelectsWholeNetworks)
{
    body({"A => Y", "B C => Z", "D => L", "E => Y", "A => Z", "B => L"});
    CLDView view(pou);
    view.resize(1000, 900);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.getScene()->Shape();
    // The first B is in network 1, counted from 0, and the second Z (nth 1) is in network 4, so
    // the range must cover networks 1 to 4 with everything between.
    CLDElement* from = find(LDContact, "B");
    CLDElement* to = find(LDOutput, "Z", 1);
    ASSERT_TRUE(from && to);
    // A target scrolled out of the viewport could not be clicked, and the test would then fail for
    // the wrong reason.
    ASSERT_TRUE(view.viewport()->rect().contains(view.mapFromScene(to->GetRect().center())));
    press(view, from);
    ASSERT_EQ(pou->CurrentElement(), from);
    press(view, to, Qt::ShiftModifier);
    QList<int> list = pou->Selection();
    EXPECT_EQ(list, (QList<int>{networkID(1), networkID(2), networkID(3), networkID(4)}));
    EXPECT_FALSE(vp::test::saveScreenshot(&view, QStringLiteral("ld_select_networks_range")).isEmpty());
    // Several networks give type 21, where a single one gives 20.
    EXPECT_EQ(pou->ChoiceType(list), 21);
    // The clicked contact and coil are replaced by their networks as the two ends of the range.
    EXPECT_EQ(pou->CurrentElement()->GetID(), networkID(1));
    EXPECT_EQ(pou->RangeEndElement()->GetID(), networkID(4));
    // Several elements chosen: no command applies to "the" element.
    EXPECT_FALSE(pou->IsModifyAble(17));

    // Within one network, two elements under the assign node form no range.
    press(view, find(LDContact, "D"));
    ASSERT_EQ(pou->CurrentElement(), find(LDContact, "D"));
    press(view, find(LDOutput, "L"), Qt::ShiftModifier);
    EXPECT_TRUE(pou->Selection().isEmpty());
    // D and L are the contact and the coil of one rung. With no range formed, both negating (17)
    // and deleting (30) are refused.
    EXPECT_FALSE(pou->IsModifyAble(17));
    EXPECT_FALSE(pou->IsModifyAble(30));
}

TEST_F(Select, TypesOfSingleElementsByClickedPart)
{
    body({"A <ADD IN0=N IN1=N | OUT=N> => Y", "B => MOV(N -> N, N)", "(C | D) => S:Y"});
    auto* box = qobject_cast<CLDBox*>(find(LDBox, "ADD"));
    ASSERT_NE(box, nullptr);
    CLDElement* bracket = nullptr;
    // The body holds one assignment element, found by its kind because it has no text to search
    // for.
    for (CLDElement* e : pou->Elements())
        if (e->GetKind() == LDBracket && !e->IsDetached())
            bracket = e;
    ASSERT_NE(bracket, nullptr);
    // This box has no parent, so a click on its pin gives type 9 instead of the 18 of a box placed
    // in a rung.
    CLDBox* loose = pou->MakeNewBox("SUB", nullptr, QString());
    struct Row {
        const char* what;
        CLDElement* element;
        quint8 part;
        LDSelectType type;
    };
    // For a contact the type follows from its parent: 4 in a series, 3 in a parallel, 7 directly
    // under the assign node. For a box or an assignment element the clicked part decides as well.
    const QList<Row> rows{
        {"box in series", box, 1, 4},
        {"box input pin", box, 2, 18},
        {"box output pin", box, 3, 19},
        {"box without parent, pin", loose, 2, 9},
        {"contact in series", find(LDContact, "A"), 1, 4},
        {"contact in parallel", find(LDContact, "C"), 1, 3},
        {"contact under the assign node", find(LDContact, "B"), 1, 7},
        {"coil", find(LDOutput, "Y"), 1, 11},
        {"parallel node", pou->GetElement(find(LDContact, "C")->GetParentID()), 1, 5},
        {"assign node", pou->GetElement(find(LDContact, "B")->GetParentID()), 1, 10},
        {"network", pou->GetElement(networkID(0)), 1, 20},
        {"assignment element body", bracket, 1, 0},
        {"assignment element input", bracket, 2, 17},
        {"assignment element further output", bracket, 3, 16},
        {"assignment element own output, more outputs", bracket, 4, 15},
    };
    for (const Row& row : rows) {
        ASSERT_NE(row.element, nullptr) << row.what;
        // ChoiceType takes only the list, so the clicked part has to be set on the POU beforehand.
        pou->SetChosenPart(row.part);
        QList<int> list{row.element->GetID()};
        EXPECT_EQ(pou->ChoiceType(list), row.type) << row.what;
    }
    QList<int> none;
    // An empty list gives 0 even though the part of the last row is still set.
    EXPECT_EQ(pou->ChoiceType(none), 0);
}

TEST_F(Select, CommandsTheClickedElementAllows)
{
    body({"A => Y, S:Z, JMP:L1", "B <ADD IN0=N IN1=N | OUT=N> => L"});
    auto* add = qobject_cast<CLDBox*>(find(LDBox, "ADD"));
    ASSERT_NE(add, nullptr);
    CLDBox* addFive = pou->MakeNewBox("ADD", nullptr, QString());
    addFive->AppendInPin("IN2");
    addFive->AppendInPin("IN3");
    // A plain ADD has three inputs, with EN at index 0, and the two appended ones make five. Only
    // the extended box lets an input be deleted.
    ASSERT_EQ(addFive->InPins().size(), 5);
    CLDBox* mux = pou->MakeNewBox("MUX", nullptr, QString());
    ASSERT_EQ(mux->InPins().size(), 4);
    CLDElement* linked = pou->CreateElement(LDBracket);
    struct Row {
        const char* what;
        CLDElement* element;
        quint8 part;
        quint8 pin;
        int command;
        bool allowed;
    };
    // Rows for an element's body pass 0xFF as the pin, meaning none. Rows for a pin part give its
    // index, where input 0 of the ADD is EN and takes no added inputs.
    const QList<Row> rows{
        {"negate plain coil", find(LDOutput, "Y"), 1, 0xFF, 17, true},
        {"negate set coil", find(LDOutput, "Z"), 1, 0xFF, 80900, false},
        {"negate set coil's pin part", find(LDOutput, "Z"), 3, 0, 17, true},
        {"negate contact", find(LDContact, "A"), 1, 0xFF, 17, true},
        {"negate jump", find(LDJump, "L1"), 1, 0xFF, 17, true},
        {"negate box body", add, 1, 0xFF, 17, false},
        {"negate box pin", add, 2, 1, 17, true},
        {"set/reset coil", find(LDOutput, "Y"), 1, 0xFF, 81200, true},
        {"set/reset contact", find(LDContact, "A"), 1, 0xFF, 18, false},
        {"more inputs ADD", add, 1, 0xFF, 20, true},
        {"more inputs on EN", add, 2, 0, 20, false},
        {"EN switch", add, 1, 0xFF, 21, true},
        {"EN switch on a pin", add, 2, 1, 21, false},
        {"more outputs contact", find(LDContact, "A"), 3, 0, 23, false},
        {"delete contact", find(LDContact, "A"), 1, 0xFF, 20600, false},
        {"delete ADD extra input", addFive, 2, 2, 30, true},
        {"delete plain ADD pin without link", add, 2, 2, 30, false},
        {"delete MUX pin without link", mux, 2, 2, 30, false},
        {"delete MUX pin with link", mux, 2, 3, 30, true},
        {"unknown command", add, 1, 0xFF, 99, false},
    };
    // Only pin 3 of the MUX gets a link, so pins 2 and 3 differ in nothing but that: deletion is
    // refused for the first and allowed for the second. The rows hold pointers, so they see the
    // link although it is set after the table is built.
    mux->GetInPin(3)->SetLinkElementID(linked->GetID());
    for (const Row& row : rows) {
        ASSERT_NE(row.element, nullptr) << row.what;
        // Wipes the choice of the previous row, so no pin or part carries over into the next one.
        pou->ClearChosenData(false);
        pou->SetCurrentElement(row.element);
        pou->SetChosenPart(row.part);
        pou->SetChosenPin(row.pin);
        EXPECT_EQ(pou->IsModifyAble(row.command), row.allowed) << row.what;
    }
    pou->ClearChosenData(false);
    // With nothing chosen, even a command most elements allow is refused.
    EXPECT_FALSE(pou->IsModifyAble(17));
}

TEST_F(Select, ModifyTheChosenAndTheCommentClick)
{
    body({"A B => Y", "C => Z"});
    layout();
    const int a = id(LDContact, "A"), b = id(LDContact, "B");
    // The first ID becomes the current element and the last one the range end, with the body (part
    // 1) as the chosen part.
    pou->ModifyTheChosen({a, b});
    EXPECT_EQ(pou->Selection(), (QList<int>{a, b}));
    EXPECT_EQ(pou->CurrentElement()->GetID(), a);
    EXPECT_EQ(pou->RangeEndElement()->GetID(), b);
    EXPECT_EQ(pou->ChosenPart(), 1);
    pou->ModifyTheChosen({networkID(1)});
    EXPECT_EQ(pou->SelectionNetwork(), networkID(1));
    // A single ID has no second end, so the range end is null rather than the same element again.
    EXPECT_EQ(pou->RangeEndElement(), nullptr);
    pou->ModifyTheChosen({});
    EXPECT_TRUE(pou->Selection().isEmpty());
    // An empty list clears the choice, and -1 stands for no network.
    EXPECT_EQ(pou->SelectionNetwork(), -1);

    char part = 0;
    int hit = 0;
    char pin = 0;
    ASSERT_TRUE(pou->MouseClick(pou->GetCommentRect().center().toPoint(), part, hit, pin));
    EXPECT_EQ(part, 6);
    // The comment belongs to the POU and not to an element, so the hit ID is -1 although the click
    // counts as a hit.
    EXPECT_EQ(hit, -1);
    // The layout starts at (5, 5), so this point lies outside it.
    EXPECT_FALSE(pou->MouseClick(QPoint(-50, -50), part, hit, pin));
    EXPECT_FALSE(pou->LMouseClick(QPoint(-50, -50), false, part, hit, pin));
}

}  // namespace

namespace {

TEST_F(Select, RubberBandSelectsContactsInsideOneNetwork)
{
    // B and C are branches of one parallel node, while A and D stand at the two ends of the series
    // around it.
    body({"A (B | C) D => Y", "E => Z"});
    layout();
    CLDElement* a = find(LDContact, "A");
    CLDElement* b = find(LDContact, "B");
    CLDElement* c = find(LDContact, "C");
    CLDElement* d = find(LDContact, "D");
    ASSERT_TRUE(a && b && c && d);
    struct Row {
        const char* what;
        QList<CLDElement*> inside;
        CLDElement* first;
        CLDElement* last;
    };
    for (const Row& row : {Row{"two branches of the parallel node", {b, c}, b, c},
                           Row{"both ends of the series", {a, d}, a, d}}) {
        SCOPED_TRACE(row.what);
        QRectF band;
        // Each rectangle is grown by one unit on every side, so the contacts lie strictly inside
        // the band. For A and D the band also spans B and C, yet the ends reported must be A and
        // D.
        for (const CLDElement* e : row.inside)
            band |= e->GetRect().adjusted(-1, -1, 1, 1);
        pou->SetBandRect(band);
        // Both results start as null for each row, so a value left from the previous row cannot
        // pass the check.
        CLDElement* first = nullptr;
        CLDElement* last = nullptr;
        ASSERT_TRUE(pou->FindCircleEle(row.inside.first()->GetRect(), first, last));
        EXPECT_EQ(first, row.first);
        EXPECT_EQ(last, row.last);
    }
    // This band ends at (-15, -15), before the layout begins, so nothing is found even though the
    // rectangle passed in is A's.
    pou->SetBandRect(QRectF(-20, -20, 5, 5));
    CLDElement* first = nullptr;
    CLDElement* last = nullptr;
    EXPECT_FALSE(pou->FindCircleEle(a->GetRect(), first, last));
}

}  // namespace
