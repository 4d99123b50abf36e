// The element kinds: texts, layouts on the grid, pins and their link
// points, lines with their pin indexes, arrow heads and colours, junction
// dots, and the checks of inputs, jumps and returns.
#include "CFCTestSupport.h"

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/Messages.h>
#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/COptionsInfo.h>
#include <testsupport/ChartImage.h>

#include <QGraphicsScene>
#include <QImage>

#include <gtest/gtest.h>

namespace {

class Element : public ::testing::Test {
protected:
    void SetUp() override
    {
        cfctest::useQuietOptions();
        project = cfctest::buildProject();
        ASSERT_TRUE(project->ok()) << project->errors().join('\n').toStdString();
        pou = cfctest::cfcPou(*project, QStringLiteral("Main"));
    }
    void TearDown() override { CGlobalFunc::SetOptionsInfo(nullptr); }

    // Draws just these items of the chart into a white image.
    QImage render(const QList<QGraphicsItem*>& items, const QSize& size = QSize(600, 400))
    {
        return vp::test::renderScene(
            [&items](QGraphicsScene* scene) {
                for (QGraphicsItem* item : items)
                    scene->addItem(item);
            },
            QRect(QPoint(0, 0), size));
    }

    QStringList errors()
    {
        QStringList out;
        for (CError* e : pou->GetErrorList())
            out << QStringLiteral("%1%2 %3").arg(e->IsWarning() ? "w" : "").arg(e->GetErrorIndex()).arg(e->GetErrorContent());
        qDeleteAll(pou->GetErrorList());
        pou->GetErrorList().clear();
        return out;
    }

    // The records of the POU's check (every element is checked) that are
    // positioned on `e`, as errors() gives them; the list is emptied.
    QStringList recordsOf(const CCFCElement* e)
    {
        pou->CheckPOUErrors();
        QList<CError*>& list = pou->GetErrorList();
        for (int i = list.size() - 1; i >= 0; --i)
            if (list.at(i)->GetElementPosition().GetCFCElementID() != e->GetID())
                delete list.takeAt(i);
        return errors();
    }

    std::unique_ptr<vp::test::ProjectBuilder> project;
    CCFCPOU* pou = nullptr;
};

}  // namespace

TEST_F(Element, TextsAndDefaults)
{
    const struct {
        CCFCElement* element;
        const char* typed;
        const char* stored;
    } cases[] = {
        {new CCFCBox, "  add ", "ADD"},
        {new CCFCBox, " fbio", "FbIo"},
        {new CCFCJump, "  lAbel1 ", "lAbel1"},
        {new CCFCLabel, " x ", "x"},
        {new CCFCInput, " true ", "TRUE"},
        {new CCFCInput, "MixedCase", "MixedCase"},
        {new CCFCOutput, " and ", "AND"},
        {new CCFCComment, "  two words ", "two words"},
    };
    for (const auto& c : cases) {
        c.element->SetElementText(QString::fromLatin1(c.typed));
        EXPECT_EQ(c.element->GetElementText(), QString::fromLatin1(c.stored)) << c.typed;
        delete c.element;
    }
    CCFCInput input;
    EXPECT_EQ(input.GetElementText(), QStringLiteral("???"));
    EXPECT_EQ(input.GetExecuteOrder(), -1);
    EXPECT_EQ(input.GetEditState(), 4);
    EXPECT_FALSE(input.IsSelected());
    EXPECT_EQ(CCFCComment().GetElementText(), QStringLiteral("comment"));
    EXPECT_EQ(CCFCReturn().GetElementText(), QStringLiteral("Return"));
    EXPECT_EQ(CCFCReturn().GetDisplayName(), QStringLiteral("返回元件#-1"));
    CCFCBox box;
    EXPECT_EQ(box.GetElementText(), QStringLiteral("AND"));
    EXPECT_EQ(box.GetInstanceName(), QStringLiteral("???"));
    EXPECT_EQ(box.GetDisplayName(), QStringLiteral("块元件'AND'#-1"));
}

TEST_F(Element, LayoutsOnTheGrid)
{
    const int t = 20;
    // A new input: "???" is narrower than 2t - 4, so the body is 2t wide.
    CCFCInput* input = cfctest::addInput(pou, QString(), 200, 100);
    EXPECT_EQ(input->GetBodyRect().left(), 200 - 3 * t + 1);
    EXPECT_EQ(input->GetBodyRect().right(), 200 - t + 1);
    EXPECT_EQ(input->GetOutputPin(0)->GetPinRect(), QRectF(200 - t, 101, t, t - 1));
    input->LayoutOnLine(pou);
    EXPECT_EQ(input->GetBodyRect().left(), 200 - 3 * t);
    EXPECT_EQ(input->GetBodyRect().right(), 200 - t);

    // Set and reset outputs are one cell wider, the marker cell in front of the text.
    CCFCOutput* plain = cfctest::addOutput(pou, QStringLiteral("B"), 300, 100);
    CCFCOutput* set = cfctest::addOutput(pou, QStringLiteral("B"), 300, 200);
    set->SetOutputMode(1);
    set->LayoutOffLine(pou);
    EXPECT_EQ(set->GetBodyRect().width(), plain->GetBodyRect().width() + t);
    EXPECT_EQ(set->GetTextRect().left(), plain->GetTextRect().left() + t);
    EXPECT_EQ(plain->GetInputPin(0)->GetPinRect(), QRectF(300, 101, t, t - 1));
    EXPECT_EQ(int(plain->GetBodyRect().width()) % t, 0);

    // Label and comment with a short text: 3t - 1 wide, bounding 3t.
    for (CCFCElement* e : QList<CCFCElement*>{cfctest::addLabel(pou, QStringLiteral("L"), 100, 300),
                                              cfctest::addComment(pou, QStringLiteral("c"), 200, 300)}) {
        EXPECT_EQ(e->GetBodyRect().width(), 3 * t - 1) << e->metaObject()->className();
        EXPECT_EQ(e->GetBoundingRect().width(), 3 * t);
    }
    // A return's width does not depend on its text.
    CCFCReturn* ret = cfctest::addReturn(pou, 100, 400);
    const qreal width = ret->GetBodyRect().width();
    ret->SetElementText(QStringLiteral("a rather long text for a return element"));
    ret->LayoutOffLine(pou);
    EXPECT_EQ(ret->GetBodyRect().width(), width);
    EXPECT_EQ(ret->GetBodyRect().left(), 100 + 30);
    // A jump's body ends one pixel before the grid.
    CCFCJump* jump = cfctest::addJump(pou, QStringLiteral("SOMEWHERE_FAR"), 100, 500);
    EXPECT_EQ(int(jump->GetBodyRect().right() + 1 - 100) % t, 0);
    EXPECT_EQ(jump->GetInputPin(0)->GetPinRect(), QRectF(100, 501, t, t - 1));
}

TEST_F(Element, PinsLinesAndTheirIndexes)
{
    CCFCInputPin in;
    CCFCOutputPin out;
    in.SetPinRect(40, 20, 20, 20);
    out.SetPinRect(40, 20, 20, 20);
    EXPECT_EQ(in.GetLinkPoint(), QPoint(40, 30));
    EXPECT_EQ(out.GetLinkPoint(), QPoint(60, 30));
    EXPECT_FALSE(in.HasLine());
    EXPECT_TRUE(in.IsVisible());
    EXPECT_FALSE(in.IsNegate());

    CCFCInput* a = cfctest::addInput(pou, QStringLiteral("A"), 100, 100);
    CCFCOutput* b = cfctest::addOutput(pou, QStringLiteral("B"), 300, 100);
    CCFCBox* fb = cfctest::addBox(pou, QStringLiteral("FbIo"), 200, 300, QStringLiteral("F1"));
    CCFCBox* add = cfctest::addBox(pou, QStringLiteral("ADD"), 400, 300);
    const struct {
        const char* what;
        CCFCLine* line;
        int outIndex, inIndex;
    } cases[] = {
        {"input to output", cfctest::link(pou, a->GetOutputPin(0), b->GetInputPin(0)), 0, 0},
        {"to the third input of a box", cfctest::link(pou, a->GetOutputPin(0), fb->GetInputPin(2)), 0, 2},
        {"from the second output of a box", cfctest::link(pou, fb->GetOutputPin(1), add->GetInputPin(1)), 1, 1},
        {"pins in the other order", cfctest::link(pou, add->GetInputPin(2), fb->GetOutputPin(2)), 2, 2},
    };
    for (const auto& c : cases) {
        ASSERT_NE(c.line, nullptr) << c.what;
        EXPECT_EQ(c.line->GetOutputPinIndex(), c.outIndex) << c.what;
        EXPECT_EQ(c.line->GetInputPinIndex(), c.inIndex) << c.what;
        EXPECT_EQ(pou->GetInputPinByIDAndIndex(c.line->GetInputElementID(), c.line->GetInputPinIndex())->GetLine(), c.line)
            << c.what;
        EXPECT_TRUE(pou->GetOutputPinByIDAndIndex(c.line->GetOutputElementID(), c.line->GetOutputPinIndex())
                        ->GetLines()
                        .contains(c.line))
            << c.what;
        // The input pin names its source by the line's output end.
        CCFCInputPin* target = pou->GetInputPinByIDAndIndex(c.line->GetInputElementID(), c.line->GetInputPinIndex());
        EXPECT_EQ(target->GetSourceElementID(), c.line->GetOutputElementID()) << c.what;
        EXPECT_EQ(target->GetSourcePinIndex(), c.outIndex) << c.what;
    }
    EXPECT_EQ(add->GetInputPin(0)->GetSourceElementID(), -1);
    EXPECT_EQ(add->GetInputPin(0)->GetSourcePinIndex(), -1);

    // While an element is dragged its lines are straight; dropped, they
    // are routed again.
    const QPoint grip = b->GetBodyRect().center().toPoint();
    const QPoint drop = grip + QPoint(0, 2 * pou->GetGridWidth());
    pou->OnLButtonDown(grip);
    pou->OnMouseMove(drop);
    ASSERT_TRUE(pou->GetElementMoveState());
    EXPECT_TRUE(b->GetInputPin(0)->GetLine()->IsStraight());
    EXPECT_EQ(b->GetInputPin(0)->GetLine()->Polyline().size(), 2);
    pou->OnLButtonUp(drop);
    EXPECT_FALSE(pou->GetElementMoveState());
    EXPECT_EQ(b->GetPosition(), QPoint(300, 100 + 2 * pou->GetGridWidth()));
    EXPECT_FALSE(b->GetInputPin(0)->GetLine()->IsStraight());

    // Deleting an output pin's lines leaves every former target without line.
    a->GetOutputPin(0)->DeleteLines(pou);
    EXPECT_FALSE(b->GetInputPin(0)->HasLine());
    EXPECT_FALSE(fb->GetInputPin(2)->HasLine());
}

TEST_F(Element, APinForgetsAFreedVariable)
{
    // Online drawing leaves a box's temporaries on its pins; a compile may
    // free them before the next paint.
    CCFCOutputPin pin;
    auto* temporary = new CBaseDB;
    pin.SetVar(temporary);
    EXPECT_EQ(pin.GetVar(), temporary);
    delete temporary;
    EXPECT_EQ(pin.GetVar(), nullptr);
}

TEST_F(Element, DrawingPinsLinesAndArrowHeads)
{
    CCFCInput* a = cfctest::addInput(pou, QStringLiteral("A"), 100, 100);
    CCFCOutput* b = cfctest::addOutput(pou, QStringLiteral("B"), 300, 100);
    const QColor pink(255, 128, 255);
    // An open input pin is pink, a linked one black.
    const QRectF pin = b->GetInputPin(0)->GetPinRect();
    const QPoint stroke(int(pin.left()) + 5, int(pin.top() + pin.height() / 2));
    EXPECT_EQ(render({b}).pixelColor(stroke), pink);
    EXPECT_EQ(render({a}).pixelColor(a->GetOutputPin(0)->GetLinkPoint() - QPoint(5, 0)), pink);
    CCFCLine* line = cfctest::link(pou, a->GetOutputPin(0), b->GetInputPin(0));
    EXPECT_EQ(render({b}).pixelColor(stroke), QColor(0, 0, 0));

    // The arrow head at grid width 20 spans x + 16 .. x + 20 and y - 4 .. y + 4.
    const QPoint e = line->GetInputPoint();
    const QImage image = render({line});
    EXPECT_EQ(image.pixelColor(e + QPoint(18, 0)), QColor(0, 0, 0));
    EXPECT_EQ(image.pixelColor(e + QPoint(16, -4)), QColor(0, 0, 0));
    EXPECT_EQ(image.pixelColor(e + QPoint(14, 0)), QColor(255, 255, 255));
    EXPECT_EQ(image.pixelColor(e + QPoint(18, -5)), QColor(255, 255, 255));

    // A straight line is red; a selected line lies at z 100 until deselected.
    line->SetStraight(true);
    line->Polyline() = {line->GetOutputPoint(), line->GetInputPoint()};
    const QPoint middle = (line->GetOutputPoint() + line->GetInputPoint()) / 2;
    EXPECT_EQ(render({line}).pixelColor(middle), QColor(255, 0, 0));
    line->setZValue(3);
    line->SetSelected(true);
    render({line});
    EXPECT_EQ(line->zValue(), 100);
    line->SetSelected(false);
    render({line});
    EXPECT_EQ(line->zValue(), 3);
}

// What a line's input end takes; an element with id 0 is looked at like
// any other (ids wrap to 0).
TEST_F(Element, TheBoolTestOfALine)
{
    CCFCInput* n = cfctest::addInput(pou, QStringLiteral("N"), 100, 100);
    CCFCInput* a = cfctest::addInput(pou, QStringLiteral("A"), 100, 200);
    auto* fn = new CCFCBox;
    fn->SetElementText(QStringLiteral("FnAdd"));
    fn->CreatePins(pou, true);
    fn->SetID(0);
    fn->RenumberPins();
    fn->SetPosition(QPoint(300, 100));
    ASSERT_TRUE(pou->AddElementToMap(fn, -1));
    fn->LayoutOffLine(pou);
    CCFCBox* fb = cfctest::addBox(pou, QStringLiteral("FbIo"), 300, 300, QStringLiteral("F1"));
    CCFCJump* jump = cfctest::addJump(pou, QStringLiteral("L"), 300, 500);
    CCFCLabel* label = cfctest::addLabel(pou, QStringLiteral("L"), 300, 600);
    Q_UNUSED(label);
    CCFCOutput* b = cfctest::addOutput(pou, QStringLiteral("B"), 300, 700);
    CCFCOutput* m = cfctest::addOutput(pou, QStringLiteral("M"), 300, 800);
    // Operators: a conversion by its source type, EQ and NE by the value at
    // their other input, a logic operator by its result (made by the chart's
    // check: an AND added since has none).
    CCFCBox* fromBool = cfctest::addBox(pou, QStringLiteral("BOOL_TO_INT"), 600, 100);
    CCFCBox* fromInt = cfctest::addBox(pou, QStringLiteral("INT_TO_REAL"), 600, 200);
    CCFCBox* eqBool = cfctest::addBox(pou, QStringLiteral("EQ"), 600, 300);
    cfctest::link(pou, a->GetOutputPin(0), eqBool->GetInputPin(2));
    CCFCBox* neInt = cfctest::addBox(pou, QStringLiteral("NE"), 600, 400);
    cfctest::link(pou, n->GetOutputPin(0), neInt->GetInputPin(1));
    CCFCBox* gt = cfctest::addBox(pou, QStringLiteral("GT"), 600, 500);
    cfctest::link(pou, a->GetOutputPin(0), gt->GetInputPin(2));
    CCFCBox* andBool = cfctest::addBox(pou, QStringLiteral("AND"), 600, 600);
    struct Row {
        const char* what;
        CCFCLine* line;
        bool isBool;
    };
    QList<Row> cases = {
        {"a conversion from BOOL", cfctest::link(pou, a->GetOutputPin(0), fromBool->GetInputPin(1)), true},
        {"a conversion from INT", cfctest::link(pou, a->GetOutputPin(0), fromInt->GetInputPin(1)), false},
        {"EQ beside a BOOL", cfctest::link(pou, a->GetOutputPin(0), eqBool->GetInputPin(1)), true},
        {"NE beside an INT", cfctest::link(pou, a->GetOutputPin(0), neInt->GetInputPin(2)), false},
        {"GT beside a BOOL", cfctest::link(pou, a->GetOutputPin(0), gt->GetInputPin(1)), false},
        {"AND with a BOOL result", cfctest::link(pou, a->GetOutputPin(0), andBool->GetInputPin(1)), true},
        {"an INT parameter of a function with id 0", cfctest::link(pou, n->GetOutputPin(0), fn->GetInputPin(1)), false},
        {"a jump condition", cfctest::link(pou, a->GetOutputPin(0), jump->GetInputPin(0)), true},
        {"a BOOL output", cfctest::link(pou, a->GetOutputPin(0), b->GetInputPin(0)), true},
        {"an INT output", cfctest::link(pou, n->GetOutputPin(0), m->GetInputPin(0)), false},
        {"a BOOL input of an instance", cfctest::link(pou, a->GetOutputPin(0), fb->GetInputPin(1)), true},
        {"an INT in-out of an instance", cfctest::link(pou, n->GetOutputPin(0), fb->GetInputPin(2)), false},
    };
    pou->CheckPOUErrors();
    ASSERT_NE(andBool->GetBoxVar(), nullptr);
    ASSERT_EQ(andBool->GetBoxVar()->GetTypeID(), 0);
    CCFCBox* andWord = cfctest::addBox(pou, QStringLiteral("AND"), 600, 700);
    cases.append({"AND without a result", cfctest::link(pou, a->GetOutputPin(0), andWord->GetInputPin(1)), false});
    for (const Row& c : cases) {
        ASSERT_NE(c.line, nullptr) << c.what;
        EXPECT_EQ(c.line->IsBoolTarget(pou), c.isBool) << c.what;
    }
}

// A copied group keeps only its inner lines; the pin at the far end of a
// deleted line forgets it (no pointer to a deleted line stays behind).
TEST_F(Element, DeletingTheLinesThatLeaveAGroup)
{
    CCFCInput* a = cfctest::addInput(pou, QStringLiteral("A"), 100, 100);
    CCFCJump* jump = cfctest::addJump(pou, QStringLiteral("L"), 300, 100);
    CCFCOutput* b = cfctest::addOutput(pou, QStringLiteral("B"), 300, 200);
    CCFCBox* add = cfctest::addBox(pou, QStringLiteral("ADD"), 300, 300);
    cfctest::link(pou, a->GetOutputPin(0), jump->GetInputPin(0));
    cfctest::link(pou, a->GetOutputPin(0), b->GetInputPin(0));
    cfctest::link(pou, a->GetOutputPin(0), add->GetInputPin(1));

    const QList<CCFCElement*> onlyJump{jump};
    jump->DeleteLinesLeavingList(pou, &onlyJump);
    EXPECT_FALSE(jump->GetInputPin(0)->HasLine());
    EXPECT_EQ(a->GetOutputPin(0)->GetLines().size(), 2);
    const QList<CCFCElement*> group{a, add};
    a->DeleteLinesLeavingList(pou, &group);
    EXPECT_FALSE(b->GetInputPin(0)->HasLine());
    EXPECT_TRUE(add->GetInputPin(1)->HasLine());
    const QList<CCFCElement*> alone{add};
    add->DeleteLinesLeavingList(pou, &alone);
    EXPECT_FALSE(a->GetOutputPin(0)->HasLine());

    // Re-routing an output pin whose target is gone keeps the line on the pin.
    CCFCLine* line = cfctest::link(pou, a->GetOutputPin(0), b->GetInputPin(0));
    pou->RemoveElementFromMap(b);
    pou->ReSetOutputPinLineShape(a->GetOutputPin(0));
    EXPECT_TRUE(a->GetOutputPin(0)->GetLines().contains(line));
    b->GetInputPin(0)->SetLine(nullptr);
    delete b;
}

// Online: a variable shows "name=value" (a blank after TRUE), a direct
// address its station record, a variable without a value "=???".
TEST_F(Element, OnlineShowTexts)
{
    CCFCInput* address = cfctest::addInput(pou, QStringLiteral("%mw10"), 200, 100);
    CBaseDB* cell = address->GetOnLineVar(pou);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(address->GetOnLineVar(pou), cell);
    EXPECT_EQ(cell->GetSize(), 2);
    EXPECT_EQ(cell->GetOffset(), 20);  // word 10 starts at byte 20
    // Drawn offline, an address is stored upper-cased.
    render({address});
    EXPECT_EQ(address->GetElementText(), QStringLiteral("%MW10"));
    cell->SetOnlineValue(QStringLiteral("7"));
    address->LayoutOnLine(pou);
    EXPECT_EQ(address->GetShowText(), QStringLiteral("%MW10=7"));

    CCFCInput* a = cfctest::addInput(pou, QStringLiteral("A"), 200, 200);
    CCFCOutput* n = cfctest::addOutput(pou, QStringLiteral("N"), 300, 200);
    ASSERT_NE(a->GetOnLineVar(pou), nullptr);
    a->GetOnLineVar(pou)->SetOnlineValue(QStringLiteral("TRUE"));
    a->LayoutOnLine(pou);
    EXPECT_EQ(a->GetShowText(), QStringLiteral("A=TRUE "));
    EXPECT_TRUE(a->IsOnLineValueTrue(pou, nullptr));
    a->GetOnLineVar(pou)->SetOnlineValue(QStringLiteral("FALSE"));
    EXPECT_FALSE(a->IsOnLineValueTrue(pou, nullptr));
    a->GetOnLineVar(pou)->SetOnlineValue(QStringLiteral("TRUE"));
    EXPECT_TRUE(cfctest::addInput(pou, QStringLiteral("TRUE"), 200, 400)->IsOnLineValueTrue(pou, nullptr));
    EXPECT_FALSE(cfctest::addInput(pou, QStringLiteral("FALSE"), 200, 500)->IsOnLineValueTrue(pou, nullptr));
    ASSERT_NE(n->GetOnLineVar(pou), nullptr);
    n->GetOnLineVar(pou)->SetOnlineValue(QStringLiteral("12"));
    n->LayoutOnLine(pou);
    EXPECT_EQ(n->GetShowText(), QStringLiteral("N=12"));
    EXPECT_FALSE(n->IsDebugShown());
    // A debug variable's debug value stands beside the value: the text cell
    // is measured on both.
    const qreal plainWidth = n->GetTextRect().width();
    n->GetOnLineVar(pou)->SetDebugVar(true);
    n->GetOnLineVar(pou)->SetDebugValue(QStringLiteral("345"));
    n->LayoutOnLine(pou);
    EXPECT_TRUE(n->IsDebugShown());
    EXPECT_EQ(n->GetDebugText(), QStringLiteral(" < 345 >"));
    EXPECT_GT(n->GetTextRect().width(), plainWidth);
    render({n});
    n->GetOnLineVar(pou)->SetDebugVar(false);
    n->LayoutOnLine(pou);
    EXPECT_FALSE(n->IsDebugShown());
    // Inside a monitored instance the value is the instance's member.
    CCFCPOU* outer = cfctest::cfcPou(*project, QStringLiteral("Outer"));
    CCFCInput* q = cfctest::addInput(outer, QStringLiteral("T1.Q"), 200, 100);
    ASSERT_NE(q->GetOnLineVar(outer), nullptr);
    q->GetOnLineVar(outer)->SetOnlineValue(QStringLiteral("FALSE"));
    CBaseDB* instance = cfctest::bindThroughView(*project, QStringLiteral("Outer"));
    ASSERT_NE(instance, nullptr);
    CBaseDB* t1 = nullptr;
    CBaseDB* member = nullptr;
    ASSERT_TRUE(instance->Lookup(QStringLiteral("T1"), t1) && t1 && t1->Lookup(QStringLiteral("Q"), member));
    ASSERT_NE(member, nullptr);
    member->SetOnlineValue(QStringLiteral("TRUE"));
    CAppGlobalFunc::SetOnLineIdleFlag(0);  // online: texts are not recognised again
    q->LayoutOnLine(outer);
    CAppGlobalFunc::SetOnLineIdleFlag(1);
    EXPECT_EQ(q->GetShowText(), QStringLiteral("T1.Q=TRUE "));
    EXPECT_EQ(q->GetVar(), member);

    CCFCInput* constant = cfctest::addInput(pou, QStringLiteral("16#ff"), 200, 300);
    render({constant});
    EXPECT_EQ(constant->GetElementText(), QStringLiteral("16#FF"));
    constant->LayoutOnLine(pou);
    EXPECT_EQ(constant->GetOnLineVar(pou), nullptr);
    EXPECT_EQ(constant->GetShowText(), constant->GetElementText());
}

TEST_F(Element, JunctionDots)
{
    CCFCOutputPin pin;
    auto addLine = [&pin](QVector<QPoint> points) {
        auto* line = new CCFCLine;
        line->Polyline() = points;
        pin.AddLine(line);
    };
    // One line: no dot.
    addLine({{0, 0}, {50, 0}, {50, -50}, {100, -50}});
    EXPECT_TRUE(pin.JunctionPoints().isEmpty());
    // Three lines that split at one point: one dot there.
    addLine({{0, 0}, {50, 0}, {50, 50}, {100, 50}});
    addLine({{0, 0}, {50, 0}, {50, 0}, {100, 0}});
    EXPECT_EQ(pin.JunctionPoints(), QList<QPoint>{QPoint(50, 0)});
}

TEST_F(Element, ChecksOfInputsJumpsAndReturns)
{
    // An input on an INT, negated and without line: 2502 and the warning 2700.
    CCFCInput* n = cfctest::addInput(pou, QStringLiteral("N"), 100, 100);
    n->GetOutputPin(0)->SetNegate(true);
    // Each text is completed as it is added: the element's display name (an
    // input has none), the type text of the index, the content.
    EXPECT_EQ(recordsOf(n), (QStringList{QStringLiteral("2502 类型错误：只有'BIT'和'BOOL'类型数据可以被置反"),
                                     QStringLiteral("w2700 警告：没有输出")}));
    // Negation by the type of the text (an address is not tested); a text
    // that is not recognised reports what the recognition found.
    const struct {
        const char* text;
        QStringList expected;  // besides the warning for the missing line
    } inputs[] = {
        {"A", {}},
        {"TRUE", {}},
        {"5", {QStringLiteral("2502 类型错误：只有'BIT'和'BOOL'类型数据可以被置反")}},
        {"%IW2", {}},
        {"Nowhere", {QStringLiteral("2501 标识符错误：标识符'Nowhere'未定义")}},
    };
    int row = 800;
    for (const auto& c : inputs) {
        CCFCInput* in = cfctest::addInput(pou, QString::fromLatin1(c.text), 100, row += 40);
        in->GetOutputPin(0)->SetNegate(true);
        QStringList expected = c.expected;
        expected << QStringLiteral("w2700 警告：没有输出");
        EXPECT_EQ(recordsOf(in), expected) << c.text;
    }

    cfctest::addLabel(pou, QStringLiteral("Target"), 100, 500);
    const struct {
        const char* what;
        const char* jumpText;
        const char* source;  // null: no line
        bool negated;
        QStringList expected;
    } cases[] = {
        {"label in another case", "TARGET", "A", false, {}},
        {"no label of that name", "Nowhere", "A", false, {QStringLiteral("2504 跳转元件#2 语义错误：跳转位置不存在")}},
        {"empty label, the condition is still checked", "", "N", false,
         {QStringLiteral("2504 跳转元件#3 语义错误：跳转位置为空"),
          QStringLiteral("2502 跳转元件#3 类型错误：只有'BIT'和'BOOL'类型数据可以作为输入")}},
        {"no condition", "Target", nullptr, false, {QStringLiteral("2502 跳转元件#4 类型错误：缺少数据")}},
        {"INT condition negated", "Target", "N", true,
         {QStringLiteral("2502 跳转元件#5 类型错误：只有'BIT'和'BOOL'类型数据可以被置反")}},
    };
    int y = 100;
    for (const auto& c : cases) {
        y += 40;
        CCFCJump* jump = cfctest::addJump(pou, QString::fromUtf8(c.jumpText), 300, y);
        jump->SetElementText(QString::fromUtf8(c.jumpText));
        if (c.source) {
            CCFCInput* source = cfctest::addInput(pou, QString::fromLatin1(c.source), 200, y);
            cfctest::link(pou, source->GetOutputPin(0), jump->GetInputPin(0));
        }
        jump->GetInputPin(0)->SetNegate(c.negated);
        EXPECT_EQ(recordsOf(jump), c.expected) << c.what;
    }
    CCFCReturn* ret = cfctest::addReturn(pou, 300, 600);
    EXPECT_EQ(recordsOf(ret), QStringList{QStringLiteral("2502 返回元件#6 类型错误：缺少数据")});
    // Fed by a box: the type of the variable behind its output; a box
    // without one (a MOVE fed by nothing) gives no type.
    CCFCBox* move = cfctest::addBox(pou, QStringLiteral("MOVE"), 100, 900);
    cfctest::link(pou, move->GetOutputPin(1), ret->GetInputPin(0));
    EXPECT_EQ(recordsOf(ret), QStringList{QStringLiteral("2502 返回元件#6 类型错误：输入数据无效")});
    EXPECT_EQ(move->GetBoxVar(), nullptr);
    cfctest::link(pou, cfctest::addInput(pou, QStringLiteral("A"), 20, 920)->GetOutputPin(0), move->GetInputPin(1));
    EXPECT_EQ(recordsOf(ret), QStringList());
    ASSERT_NE(move->GetBoxVar(), nullptr);
    EXPECT_EQ(move->GetBoxVar()->GetTypeID(), 0);
    CCFCLabel* empty = cfctest::addLabel(pou, QStringLiteral("x"), 100, 700);
    empty->SetElementText(QString());
    EXPECT_EQ(recordsOf(empty), QStringList{QStringLiteral("2501 标识符错误：标号为空")});
}

TEST_F(Element, OrderBadgesAreAtLeastSquare)
{
    // The badge is as wide as its number but never narrower than high.
    pou->SetShowOrder(true);
    CCFCLabel* label = cfctest::addLabel(pou, QStringLiteral("L"), 100, 100);
    for (int order : {3, 123456}) {
        label->SetExecuteOrder(order);
        QImage image(600, 300, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        label->DrawExecuteOrder(&painter, pou);
        painter.end();
        QRect drawn;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) != QColor(Qt::white))
                    drawn |= QRect(x, y, 1, 1);
        ASSERT_FALSE(drawn.isEmpty()) << order;
        EXPECT_EQ(drawn.left(), int(label->GetBodyRect().left() + label->GetBodyRect().width())) << order;
        if (order < 10)
            EXPECT_EQ(drawn.width(), drawn.height()) << order;
        else
            EXPECT_GT(drawn.width(), drawn.height()) << order;
    }
}

TEST_F(Element, APinIsChosenByClickOnlyWhileTheChartCanBeEdited)
{
    // Inside the bounding rectangle a click is always taken; the pin is
    // chosen only while the chart can be edited, outside nothing is taken.
    const struct {
        const char* what;
        bool readOnly, idle, chosen;
    } cases[] = {
        {"editable", false, true, true},
        {"read-only", true, true, false},
        {"not idle", false, false, false},
    };
    for (const auto& c : cases) {
        CCFCInput* in = cfctest::addInput(pou, QStringLiteral("A"), 200, 100);
        CCFCOutput* out = cfctest::addOutput(pou, QStringLiteral("B"), 300, 100);
        CCFCJump* jump = cfctest::addJump(pou, QStringLiteral("L"), 300, 200);
        CCFCReturn* ret = cfctest::addReturn(pou, 300, 300);
        const QList<QPair<CCFCElement*, CCFCPin*>> pins = {{in, in->GetOutputPin(0)},
                                                          {out, out->GetInputPin(0)},
                                                          {jump, jump->GetInputPin(0)},
                                                          {ret, ret->GetInputPin(0)}};
        pou->SetPOUReadOnlyOrRW(c.readOnly ? 1 : 0);
        CAppGlobalFunc::SetOnLineIdleFlag(c.idle ? 1 : 0);
        for (const auto& p : pins) {
            const QPointF at = p.second->GetPinRect().center();
            EXPECT_TRUE(p.first->SelectByClick(at.x(), at.y(), pou)) << c.what;
            EXPECT_EQ(p.second->IsSelected(), c.chosen) << c.what << " " << p.first->metaObject()->className();
            EXPECT_FALSE(p.first->IsSelected()) << c.what;
            EXPECT_FALSE(p.first->SelectByClick(2000, 2000, pou)) << c.what;
        }
        pou->SetPOUReadOnlyOrRW(0);
        CAppGlobalFunc::SetOnLineIdleFlag(1);
        pou->RemoveAllSelect();
    }
}

TEST_F(Element, APinSnapsOntoANearPinOfTheOtherKind)
{
    // A dragged pin is taken by a visible pin of the other kind whose
    // connecting edge lies within half its width and whose top lies within
    // half its height (both distances truncated).
    CCFCBox* add = cfctest::addBox(pou, QStringLiteral("ADD"), 200, 100);
    CCFCInput* in = cfctest::addInput(pou, QStringLiteral("A"), 200, 300);
    CCFCOutput* out = cfctest::addOutput(pou, QStringLiteral("B"), 400, 300);
    CCFCJump* jump = cfctest::addJump(pou, QStringLiteral("L"), 400, 400);
    const struct {
        const char* what;
        CCFCElement* element;
        CCFCPin* own;   // the pin that may take the dragged one
        bool dragOutput;  // the dragged pin is an output pin
        qreal dx, dy;   // from the own pin's connecting edge and top
        bool taken;
    } cases[] = {
        {"box input, near", add, add->GetInputPin(1), true, 9, 9, true},
        {"box input, half the width away", add, add->GetInputPin(1), true, 10, 0, false},
        {"box input, half the height away", add, add->GetInputPin(1), true, 0, 10, false},
        {"box input, an input dragged", add, add->GetInputPin(1), false, 0, 0, false},
        {"box output, near", add, add->GetOutputPin(1), false, -9, -9, true},
        {"box: hidden EN takes nothing", add, add->GetInputPin(0), true, 0, 0, false},
        {"input element's output", in, in->GetOutputPin(0), false, 9.5, 0, true},
        {"input element, an output dragged", in, in->GetOutputPin(0), true, 0, 0, false},
        {"output element's input", out, out->GetInputPin(0), true, 0, -9, true},
        {"output element, an input dragged", out, out->GetInputPin(0), false, 0, 0, false},
        {"jump's input", jump, jump->GetInputPin(0), true, -9.9, 0, true},
    };
    for (const auto& c : cases) {
        const QRectF r = c.own->GetPinRect();
        CCFCOutputPin dragOut;
        CCFCInputPin dragIn;
        CCFCPin* dragged = c.dragOutput ? static_cast<CCFCPin*>(&dragOut) : &dragIn;
        const qreal width = 20;
        // The dragged pin's connecting edge: the right edge of an output pin,
        // the left edge of an input pin; the own pin's likewise.
        const qreal ownEdge = c.own->inherits("CCFCInputPin") ? r.left() : r.right();
        const qreal edge = ownEdge + c.dx;
        dragged->SetPinRect(QRectF(c.dragOutput ? edge - width : edge, r.top() + c.dy, width, r.height()));
        CCFCPin* found = c.element->FindSnapPin(dragged);
        EXPECT_EQ(found == c.own, c.taken) << c.what;
        if (!c.taken)
            EXPECT_NE(found, c.own) << c.what;
    }
    EXPECT_EQ(add->FindSnapPin(nullptr), nullptr);
}
