// The LD document's own bookkeeping that the editing tests reach only in
// passing: the page of each paper type against the diagram it must hold,
// and what a removal takes out of the body with an element.

#include "LDTestSupport.h"

#include <iec/CPOUDetail.h>
#include <ladder/CLDScene.h>
#include <ladder/CLDView.h>
#include <ladder/LDElemMimeData.h>
#include <projdata/CAppGlobalFunc.h>
#include <sharedinfo/CGlobalFunc.h>
#include <testsupport/ScriptedUiHost.h>

#include <gtest/gtest.h>

#include <QDataStream>
#include <QGraphicsSceneDragDropEvent>

namespace {

struct PouModel : ::testing::Test {
    QByteArray savedScale = qgetenv("VP_SCREEN_SCALE");
    std::unique_ptr<vp::test::ProjectBuilder> project;
    CLDPOU* pou = nullptr;

    void SetUp() override
    {
        qputenv("VP_SCREEN_SCALE", "1");
        CGlobalFunc::SetSysDPIInfo(600, 600);
        pou = ldtest::renewProject(project);
        ASSERT_TRUE(project->ok()) << project->errors().join('\n').toStdString();
        ASSERT_NE(pou, nullptr);
    }
    void TearDown() override
    {
        project.reset();
        CGlobalFunc::SetSysDPIInfo(96, 96);
        if (savedScale.isNull())
            qunsetenv("VP_SCREEN_SCALE");
        else
            qputenv("VP_SCREEN_SCALE", savedScale);
    }
};

// Pages at 600 dots per inch: millimetres / 25.4 x 600, truncated.
int dots(double mm)
{
    return int(mm / 25.4 * 600);
}

TEST_F(PouModel, ThePageOfEachPaperTypeHoldsTheDiagram)
{
    struct Row {
        const char* name;
        const char* paper;
        QSizeF diagram;  // where the root's rectangle ends
        QSize paperSize;
        QSize viewSize;
    };
    const QSize a4(dots(210), dots(297));
    const QList<Row> rows = {
        {"A4 holds a small diagram", "A4", {100, 100}, a4, a4},
        {"a wider diagram widens the view, not the paper", "A4", {5000, 100}, a4, {5000, a4.height()}},
        {"a taller one makes it taller", "A4", {100, 9000}, a4, {a4.width(), 9000}},
        {"Ax is twice the sides of A0", "Ax", {100, 100}, {dots(1682), dots(2378)}, {dots(1682), dots(2378)}},
        {"B5", "b5", {100, 100}, {dots(182), dots(257)}, {dots(182), dots(257)}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        pou->Root()->SetRect(QRectF(QPointF(0, 0), row.diagram));
        pou->SetPagesize(QLatin1String(row.paper));
        EXPECT_EQ(pou->GetPaperType(), QLatin1String(row.paper));
        EXPECT_EQ(pou->GetPaperSize(), row.paperSize);
        EXPECT_EQ(pou->GetViewSize(), row.viewSize);
    }
    // The next page pass gives Ax its full extent: eight times the A0 sides.
    pou->SetPagesize(QStringLiteral("Ax"));
    pou->GetPageSize();
    EXPECT_EQ(pou->GetViewSize(), QSize(dots(6728), dots(9512)));

    // A paper type of no known size is kept as the name, the page stays and
    // the title block is laid out again for the paper as it was.
    pou->Root()->SetRect(QRectF(0, 0, 100, 100));
    pou->SetPagesize(QStringLiteral("A4"));
    const QRectF titleBlock = pou->GetPOUDetail()->GetPOUDetailWholeRegion();
    pou->SetPagesize(QStringLiteral("Letter"));
    EXPECT_EQ(pou->GetPaperType(), QStringLiteral("Letter"));
    EXPECT_EQ(pou->GetPaperSize(), a4);
    EXPECT_EQ(pou->GetViewSize(), a4);
    EXPECT_EQ(pou->GetPOUDetail()->GetPOUDetailWholeRegion(), titleBlock);
}

// A removed box takes what its pins link out of the body with it at once,
// before any relation pass: a box in one of its pins, through its
// assignment element, is detached as well.
TEST_F(PouModel, ARemovedBoxTakesWhatItsPinsLink)
{
    ASSERT_TRUE(ldtest::buildBody(pou, {QStringLiteral("A <ADD IN0=B IN1=<SUB IN0=C IN1=Q | OUT=> | OUT=N> => Y")}));
    pou->CalcRelation();
    auto* outer = qobject_cast<CLDBox*>(ldtest::findElement(pou, LDBox, QStringLiteral("ADD")));
    auto* inner = ldtest::findElement(pou, LDBox, QStringLiteral("SUB"));
    ASSERT_TRUE(outer && inner);
    CLDElement* bracket = pou->GetElement(inner->GetParentID());
    ASSERT_NE(bracket, nullptr);
    ASSERT_EQ(bracket->GetKind(), LDBracket);
    for (bool withChildren : {false, true}) {
        SCOPED_TRACE(withChildren);
        pou->CalcRelation();
        ASSERT_FALSE(bracket->IsDetached());
        pou->RemoveElement(outer, withChildren);
        EXPECT_TRUE(outer->IsDetached());
        EXPECT_TRUE(bracket->IsDetached());
        EXPECT_TRUE(inner->IsDetached()) << "the assignment element's box goes with it";
    }
}

// A contact dragged within its own series and dropped before or after
// another: the drop pastes a copy there and removes the original, so the
// contact moves to the side it was dropped on, at the end as well.
TEST_F(PouModel, AContactDraggedWithinItsSeries)
{
    // moved contact, dropped on the target's left (0) or right (1) -> the rung afterwards
    auto row = [&](const char* moved, int side, const char* target, const char* expected) {
        SCOPED_TRACE(std::string(moved) + (side ? " right of " : " left of ") + target);
        pou = ldtest::renewProject(project);
        ASSERT_TRUE(ldtest::buildBody(pou, {QStringLiteral("A B C => Y")}));
        CLDView view(pou);
        view.resize(900, 400);
        CLDElement* dragged = ldtest::findElement(pou, LDContact, QLatin1String(moved));
        CLDElement* at = ldtest::findElement(pou, LDContact, QLatin1String(target));
        ASSERT_TRUE(dragged && at);
        LDElemMimeData data(pou, {dragged->GetID()});
        QGraphicsSceneDragDropEvent drop(QEvent::GraphicsSceneDrop);
        const QRectF r = at->GetRect();
        drop.setScenePos(QPointF(side ? r.right() - 1 : r.left() + 1, r.center().y()));
        drop.setMimeData(&data);
        drop.setPossibleActions(Qt::MoveAction);
        drop.setProposedAction(Qt::MoveAction);
        drop.setAccepted(false);
        view.getScene()->dropEvent(&drop);
        EXPECT_TRUE(drop.isAccepted());
        EXPECT_EQ(ldtest::compact(pou).first(), QLatin1String(expected));
        EXPECT_EQ(ldtest::normalFormError(pou), QString());
    };
    row("C", 0, "A", "C A B => Y");
    row("C", 1, "A", "A C B => Y");
    row("A", 1, "C", "B C A => Y");
}

// A box pasted into an assignment element's input pin stands in it through
// an assignment element of its own; the pin's operand goes to the box's
// first input, and the pin shows "???" under it.
TEST_F(PouModel, ABoxPastedIntoAnAssignmentElementsInput)
{
    ASSERT_TRUE(ldtest::buildBody(pou, {QStringLiteral("A => MOV(I1 -> I2)")}));
    CLDPOU* source = ldtest::ldPou(*project, QStringLiteral("Fn"));
    source->InitLDElement();
    ASSERT_TRUE(ldtest::buildBody(source, {QStringLiteral("<SUB IN0=P IN1=Q | OUT=N> => Y")}));
    source->CalcRelation();
    CLDElement* sub = ldtest::findElement(source, LDBox, QStringLiteral("SUB"));
    ASSERT_NE(sub, nullptr);
    source->ClearChosenData(false);
    source->Selection() = {sub->GetID()};
    source->SetCurrentElement(sub);
    source->SetChosenPart(1);
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        ASSERT_TRUE(source->CopyElement(out));
    }
    QDataStream in(bytes);
    ASSERT_TRUE(pou->ReadClipBoard(in));
    CLDElement* mov = nullptr;
    for (CLDElement* e : pou->Elements())
        if (e->GetKind() == LDBracket && !e->IsDetached())
            mov = e;
    ASSERT_NE(mov, nullptr);
    pou->ClearChosenData(false);
    pou->Selection() = {mov->GetID()};
    pou->SetCurrentElement(mov);
    pou->SetChosenPart(2);
    const int undo = pou->UndoList().size();
    ASSERT_TRUE(pou->AddTotal(0));
    EXPECT_EQ(ldtest::compact(pou).first().toStdString(), "A => MOV(<SUB ~EN= IN0=I1 IN1=Q | ~ENO= OUT=N> -> I2)");
    EXPECT_EQ(ldtest::normalFormError(pou), QString());
    EXPECT_GT(pou->UndoList().size(), undo);
    ASSERT_TRUE(pou->Undo());
    EXPECT_EQ(ldtest::compact(pou).first(), QStringLiteral("A => MOV(I1 -> I2)"));
}

// The last of 999 networks filled: the empty network that should follow
// cannot be added; the warning says so and the insertion stays, selected.
TEST_F(PouModel, TheTailNetworkPastTheNetworkLimit)
{
    QStringList lines;
    for (int i = 0; i < 998; ++i)
        lines << QStringLiteral("A => Y");
    ASSERT_TRUE(ldtest::buildBody(pou, lines));
    pou->CalcRelation();
    pou->ClearChosenData(false);
    ASSERT_TRUE(pou->AddAfterNetWork());
    ASSERT_EQ(pou->Root()->ChildCount(), 999);
    pou->ClearChosenData(false);
    CLDElement* last = pou->GetElement(pou->Root()->GetChildID(998));
    pou->Selection() = {last->GetID()};
    pou->SetCurrentElement(last);
    pou->SetChosenPart(1);
    vp::test::ScriptedUiHost ui;
    ui.expectMessage(QString::fromUtf8("网络节点不能超过999个!"), vp::ui::Ok);
    EXPECT_TRUE(pou->AddLDContact());
    EXPECT_EQ(ui.messageTexts(), QStringList{QString::fromUtf8("网络节点不能超过999个!")});
    EXPECT_EQ(pou->Root()->ChildCount(), 999);
    EXPECT_EQ(ldtest::compact(pou).last(), QStringLiteral("??? =>"));
    ASSERT_NE(pou->CurrentElement(), nullptr);
    EXPECT_EQ(pou->CurrentElement()->GetKind(), LDContact);
}

}  // namespace
