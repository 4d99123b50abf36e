// The undoable commands: every change undone gives the chart's saved bytes
// from before it, redone those from after it, with the same objects back.
#include "EditTestSupport.h"

#include <cfc/CCFCView.h>

#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/COptionsInfo.h>
#include <testsupport/ScriptedUiHost.h>

#include <gtest/gtest.h>

namespace {

using Edit = cfctest::EditTest;
using namespace cfctest;

struct Chart {
    std::unique_ptr<CCFCView> view;  // for the texts typed in place
    CCFCInput* in = nullptr;
    CCFCInput* in2 = nullptr;
    CCFCBox* add = nullptr;
    CCFCBox* ton = nullptr;
    CCFCOutput* out = nullptr;
    CCFCOutput* out2 = nullptr;
    CCFCJump* jump = nullptr;
    CCFCLabel* label = nullptr;
    CCFCComment* comment = nullptr;
};

// Inputs N and 5 into ADD, ADD into M and into a jump, A into TON, an
// output B fed by A too, a label and a comment.
Chart buildChart(CCFCPOU* pou)
{
    Chart c;
    c.in = addInput(pou, QStringLiteral("N"), 100, 100);
    c.in2 = addInput(pou, QStringLiteral("5"), 100, 160);
    c.add = addBox(pou, QStringLiteral("ADD"), 200, 80);
    c.out = addOutput(pou, QStringLiteral("M"), 400, 100);
    c.jump = addJump(pou, QStringLiteral("L1"), 400, 180);
    CCFCInput* a = addInput(pou, QStringLiteral("A"), 100, 300);
    c.ton = addBox(pou, QStringLiteral("TON"), 200, 280, QStringLiteral("T1"));
    c.out2 = addOutput(pou, QStringLiteral("B"), 400, 380);
    c.label = addLabel(pou, QStringLiteral("L1"), 60, 460);
    c.comment = addComment(pou, QStringLiteral("note"), 300, 460);
    link(pou, c.in->GetOutputPin(0), c.add->GetInputPin(1));
    link(pou, c.in2->GetOutputPin(0), c.add->GetInputPin(2));
    link(pou, c.add->GetOutputPin(1), c.out->GetInputPin(0));
    link(pou, c.add->GetOutputPin(1), c.jump->GetInputPin(0));
    link(pou, a->GetOutputPin(0), c.ton->GetInputPin(1));
    link(pou, a->GetOutputPin(0), c.out2->GetInputPin(0));
    return c;
}

// Puts the chart in a view, as the editor shows it, so that texts can be
// typed in place.
void showInView(CCFCPOU* pou, Chart& c)
{
    c.view = std::make_unique<CCFCView>(pou);
    c.view->resize(900, 700);
}

}  // namespace

TEST_F(Edit, EveryCommandUndoesAndRedoesToTheSameBytes)
{
    const struct {
        const char* name;
        std::function<void(Edit*, CCFCPOU*, Chart&)> act;
        std::function<void(CCFCPOU*, Chart&)> prep = nullptr;
    } cases[] = {
        {"delete A and B, C feeding A",
         [](Edit* t, CCFCPOU* pou, Chart& c) {
             t->select({c.add, c.out});
             pou->Delete();
         }},
        {"move",
         [](Edit* t, CCFCPOU* pou, Chart& c) {
             // Dragged as the scene hands the mouse on: press on a selected
             // element, move, release.
             t->select({c.ton, c.out2});
             const QPoint from = c.ton->GetBodyRect().center().toPoint();
             pou->OnLButtonDown(from);
             pou->OnMouseMove(from + QPoint(40, 60));
             pou->OnLButtonUp(from + QPoint(40, 60));
             ASSERT_TRUE(pou->GetUndoCmdList()->value(0) && pou->GetUndoCmdList()->value(0)->inherits("CMoveElementCmd"));
         }},
        {"align left",
         [](Edit* t, CCFCPOU* pou, Chart& c) {
             t->select({c.ton, c.out2});
             pou->AlignElement(0);
         }},
        {"align right",
         [](Edit* t, CCFCPOU* pou, Chart& c) {
             t->select({c.out, c.ton});
             pou->AlignElement(1);
         }},
        {"stack",
         [](Edit* t, CCFCPOU* pou, Chart& c) {
             t->select({c.add, c.ton});
             pou->AlignElement(2);
         }},
        {"link",
         [](Edit*, CCFCPOU* pou, Chart& c) {
             // Drawn pin to pin with the mouse.
             const QPoint from = c.add->GetOutputPin(1)->GetPinRect().center().toPoint();
             const QPoint to = c.ton->GetInputPin(2)->GetPinRect().center().toPoint();
             pou->RemoveAllSelect();
             pou->OnLButtonDown(from);
             pou->OnMouseMove(to);
             pou->OnLButtonUp(to);
             ASSERT_TRUE(c.ton->GetInputPin(2)->HasLine());
         }},
        {"delete line of an output pin",
         [](Edit* t, CCFCPOU* pou, Chart& c) {
             t->selectPin(c.add->GetOutputPin(1));
             pou->Delete();
         }},
        {"delete line of an input pin",
         [](Edit* t, CCFCPOU* pou, Chart& c) {
             t->selectPin(c.add->GetInputPin(1));
             pou->Delete();
         }},
        {"text",
         [](Edit* t, CCFCPOU*, Chart& c) {
             ASSERT_TRUE(t->typeOver(c.in2->GetTextRect(), QStringLiteral("16#ff")));
             EXPECT_EQ(c.in2->GetElementText(), QStringLiteral("16#FF"));
         },
         showInView},
        {"box type ADD with four inputs to MUL",
         [](Edit* t, CCFCPOU* pou, Chart& c) {
             t->select({c.add});
             pou->OnAddInputPin();
             pou->OnAddInputPin();
             link(pou, c.in2->GetOutputPin(0), c.add->GetInputPin(4));
             pou->ClearRedoUndoList();
             CCFCBox* old = c.add;
             ASSERT_TRUE(t->typeOver(c.add->GetTextRect(), QStringLiteral("MUL")));
             auto* box = qobject_cast<CCFCBox*>(pou->GetCFCElementByID(old->GetID()));
             ASSERT_NE(box, nullptr);
             EXPECT_NE(box, old);
             EXPECT_EQ(box->GetElementText(), QStringLiteral("MUL"));
             EXPECT_EQ(box->GetInputPinCount(), 5);
             EXPECT_TRUE(box->GetInputPin(1)->HasLine() && box->GetInputPin(4)->HasLine());
             EXPECT_EQ(box->GetOutputPin(1)->GetLines().size(), 2);
         },
         showInView},
        {"box type FB to FB",
         [](Edit* t, CCFCPOU* pou, Chart& c) {
             ASSERT_TRUE(t->typeOver(c.ton->GetTextRect(), QStringLiteral("FbIo")));
             auto* box = qobject_cast<CCFCBox*>(pou->GetCFCElementByID(c.ton->GetID()));
             EXPECT_EQ(box->GetInstanceName(), QStringLiteral("T1"));
             EXPECT_EQ(box->GetAlias(), QStringLiteral("KKS-T1"));
             EXPECT_EQ(box->GetComment(), QStringLiteral("timer"));
         },
         [](CCFCPOU* pou, Chart& c) {
             showInView(pou, c);
             c.ton->SetAlias(QStringLiteral("KKS-T1"));
             c.ton->SetComment(QStringLiteral("timer"));
         }},
        {"negate",
         [](Edit* t, CCFCPOU* pou, Chart& c) {
             t->selectPin(c.add->GetInputPin(1));
             pou->OnSetPinNot();
         }},
        {"add input",
         [](Edit* t, CCFCPOU* pou, Chart& c) {
             t->select({c.add});
             pou->OnAddInputPin();
         }},
        {"set/reset",
         [](Edit* t, CCFCPOU* pou, Chart& c) {
             t->select({c.out});
             pou->OnSetOutput();
         }},
        {"head order",
         [](Edit* t, CCFCPOU* pou, Chart& c) {
             t->select({c.out2});
             pou->OnHeadOrder();
         }},
        {"tail order",
         [](Edit* t, CCFCPOU* pou, Chart& c) {
             t->select({c.add});
             pou->OnTailOrder();
         }},
        {"one forward",
         [](Edit* t, CCFCPOU* pou, Chart& c) {
             t->select({c.jump});
             pou->OnForwardOrder();
         }},
        {"one backward",
         [](Edit* t, CCFCPOU* pou, Chart& c) {
             t->select({c.add});
             pou->OnBackwardOrder();
         }},
        {"data-flow sort", [](Edit*, CCFCPOU* pou, Chart&) { pou->OnDataflowOrder(); },
         [](CCFCPOU*, Chart& c) {
             c.out->SetExecuteOrder(0);
             c.add->SetExecuteOrder(1);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        Chart chart = buildChart(pou);
        if (c.prep)
            c.prep(pou, chart);
        const QByteArray before = bytes();
        const QString dumpBefore = dump();
        const QList<CCFCElement*> elementsBefore = pou->Elements().values();
        const QList<const QObject*> wiringBefore = wiring();
        c.act(this, pou, chart);
        const QByteArray b0 = pou->GetUndoCmdList()->isEmpty() ? QByteArray() : before;
        ASSERT_FALSE(pou->GetUndoCmdList()->isEmpty());
        const QByteArray after = bytes();
        const QString dumpAfter = dump();
        const QList<CCFCElement*> elementsAfter = pou->Elements().values();
        const QList<const QObject*> wiringAfter = wiring();
        ASSERT_NE(after, before);
        // Two rounds: a redone command is undone again just as well.
        for (int round = 0; round < 2; ++round) {
            const int steps = pou->GetUndoCmdList()->size();
            for (int i = 0; i < steps; ++i)
                pou->Undo();
            if (QString::fromLatin1(c.name).startsWith(QLatin1String("box type ADD"))) {
                // The added inputs and their line were set up before the
                // history was cleared.
                EXPECT_TRUE(pou->GetUndoCmdList()->isEmpty());
            } else {
                EXPECT_EQ(bytes(), before) << round << "\n" << dump().toStdString() << "\nwas\n" << dumpBefore.toStdString();
                EXPECT_EQ(pou->Elements().values(), elementsBefore);
                EXPECT_TRUE(wiring() == wiringBefore) << round;
            }
            const int redos = pou->GetRedoCmdList()->size();
            for (int i = 0; i < redos; ++i)
                pou->Redo();
            const QByteArray redone = bytes();
            EXPECT_EQ(redone, after) << round << firstDifference(redone, after) << "\n" << dump().toStdString() << "\nwas\n" << dumpAfter.toStdString();
            EXPECT_EQ(pou->Elements().values(), elementsAfter);
            EXPECT_TRUE(wiring() == wiringAfter) << round;
        }
        (void)b0;
    }
}

TEST_F(Edit, DeletingCutsBoundaryLinesAndClosesTheOrders)
{
    // Outputs with orders 0 to 5; box A (order 1) is fed by C and feeds B
    // (order 3); deleting A and B leaves the others 0, 1, 2, 3.
    QList<CCFCElement*> all;
    CCFCInput* c = addInput(pou, QStringLiteral("N"), 100, 40);
    CCFCOutput* o0 = addOutput(pou, QStringLiteral("M"), 400, 40);
    CCFCBox* a = addBox(pou, QStringLiteral("ADD"), 200, 100);
    CCFCOutput* o2 = addOutput(pou, QStringLiteral("M"), 400, 200);
    CCFCOutput* b = addOutput(pou, QStringLiteral("M"), 400, 100);
    CCFCOutput* o4 = addOutput(pou, QStringLiteral("M"), 400, 280);
    CCFCOutput* o5 = addOutput(pou, QStringLiteral("M"), 400, 340);
    link(pou, c->GetOutputPin(0), o0->GetInputPin(0));
    CCFCLine* ca = link(pou, c->GetOutputPin(0), a->GetInputPin(1));
    link(pou, c->GetOutputPin(0), o2->GetInputPin(0));
    CCFCLine* ab = link(pou, a->GetOutputPin(1), b->GetInputPin(0));
    ASSERT_EQ(orders({o0, a, o2, b, o4, o5}), (QList<int>{0, 1, 2, 3, 4, 5}));
    const QByteArray before = bytes();
    select({a, b});
    pou->Delete();
    EXPECT_FALSE(c->GetOutputPin(0)->GetLines().contains(ca));
    EXPECT_EQ(c->GetOutputPin(0)->GetLines().size(), 2);
    EXPECT_EQ(b->GetInputPin(0)->GetLine(), ab);
    EXPECT_TRUE(a->GetOutputPin(1)->GetLines().contains(ab));
    EXPECT_EQ(orders({o0, o2, o4, o5}), (QList<int>{0, 1, 2, 3}));
    EXPECT_EQ(pou->GetMaxOrder(), 3);
    pou->Undo();
    EXPECT_EQ(a->GetInputPin(1)->GetLine(), ca);
    EXPECT_EQ(c->GetOutputPin(0)->GetLines().at(1), ca);  // its place on the pin too
    EXPECT_EQ(orders({o0, a, o2, b, o4, o5}), (QList<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(bytes(), before);
    // Pushed out by a new change, the deleted pair is freed with its command.
    pou->Redo();
    select({o5});
    pou->Delete();
    EXPECT_TRUE(pou->GetRedoCmdList()->isEmpty());
}

TEST_F(Edit, DeletionsUndoneInTurnGiveBackEachTheirShift)
{
    QList<CCFCElement*> outs;
    for (int i = 0; i < 6; ++i)
        outs << addOutput(pou, QStringLiteral("M"), 400, 40 + 60 * i);
    select({outs[0]});
    pou->Delete();  // the last one moves up by 1
    select({outs[1], outs[2]});
    pou->Delete();  // and then by 2
    EXPECT_EQ(orders({outs[3], outs[4], outs[5]}), (QList<int>{0, 1, 2}));
    pou->Undo();
    pou->Undo();
    EXPECT_EQ(orders(outs), (QList<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(pou->GetMaxOrder(), 5);
}

TEST_F(Edit, PasteCommandNumbersAfterTheChartAndStepsByTheGrid)
{
    addOutput(pou, QStringLiteral("M"), 400, 40);
    addOutput(pou, QStringLiteral("M"), 400, 100);  // max order 1
    const int g = pou->GetGridWidth();
    auto clipboard = [this] {
        // What the clipboard gives: a box (order 7) feeding an output
        // (order 2), with the ids and lines of the chart they came from.
        auto* box = new CCFCBox;
        box->SetElementText(QStringLiteral("ADD"));
        box->CreatePins(pou, true);
        box->SetID(700);
        box->StampIDInPins();
        box->SetExecuteOrder(7);
        box->SetPosition(QPoint(100, 200));
        auto* out = new CCFCOutput;
        out->InitNew(pou);
        out->SetID(701);
        out->StampIDInPins();
        out->SetElementText(QStringLiteral("N"));
        out->SetExecuteOrder(2);
        out->SetPosition(QPoint(300, 220));
        auto* line = new CCFCLine;
        line->SetOutputElementID(700);
        line->SetOutputPinIndex(1);
        line->SetInputElementID(701);
        line->SetInputPinIndex(0);
        box->GetOutputPin(1)->AddLine(line);
        out->GetInputPin(0)->SetLine(line);
        return QList<CCFCElement*>{box, out};
    };
    const QByteArray before = bytes();
    QList<QByteArray> afters;
    QList<qint16> cursors;
    QStringList dumps;
    const QString dumpBefore = dump();
    for (int k = 0; k < 3; ++k) {
        const QList<CCFCElement*> copied = clipboard();
        auto* cmd = new CPasteCmd;
        cmd->ResetCmd();
        cmd->Init(0, 0, true, k, copied, pou);
        ASSERT_TRUE(pou->ExecuteCommand(cmd));
        const QList<CCFCElement*> placed = cmd->PlacedElements();
        ASSERT_EQ(placed.size(), 2);
        // Sorted by order: the former 2 first.
        EXPECT_EQ(placed[0]->GetExecuteOrder(), 2 + 2 * k);
        EXPECT_EQ(placed[1]->GetExecuteOrder(), 3 + 2 * k);
        EXPECT_EQ(placed[1]->GetPosition(), QPoint(100 + k * g, 200 + k * g));
        EXPECT_EQ(placed[0]->GetInputPin(0)->GetLine()->GetOutputElementID(), placed[1]->GetID());
        EXPECT_EQ(pou->GetMaxOrder(), 3 + 2 * k);
        afters << bytes();
        cursors << pou->GetLastID();
        dumps << dump();
    }
    // The id cursor moves on with every id drawn; undo gives no ids back,
    // so it is put where it stood when the bytes compared with were taken.
    for (int k = 2; k >= 0; --k) {
        pou->Undo();
        pou->SetLastID(k == 0 ? 2 : cursors[k - 1]);
        const QByteArray now = bytes();
        EXPECT_EQ(now, k == 0 ? before : afters[k - 1]) << k << firstDifference(now, k == 0 ? before : afters[k - 1]);
    }
    for (int k = 0; k < 3; ++k) {
        pou->Redo();
        pou->SetLastID(cursors[k]);
        EXPECT_EQ(bytes(), afters[k]) << k << "\n" << dump().toStdString() << "\nwas\n" << dumps[k].toStdString();
    }
    // A copy that would start outside the view goes to the plain offset and
    // the paste count starts again.
    {
        pou->SetPasteIndex(500);
        auto* cmd = new CPasteCmd;
        cmd->ResetCmd();
        cmd->Init(0, 0, true, 500, clipboard(), pou);
        ASSERT_TRUE(pou->ExecuteCommand(cmd));
        EXPECT_EQ(cmd->PlacedElements()[1]->GetPosition(), QPoint(100, 200));
        EXPECT_EQ(pou->GetPasteIndex(), 0);
        pou->Undo();
        pou->FlushRedoCmdList();
    }
}

TEST_F(Edit, TextAndAliasChanges)
{
    // Alias and comment live in the element, not in the saved chart (they
    // come from the variable), so the texts themselves are compared. Each
    // text is typed as the user types it: a double click on its field opens
    // the editor over it (the chart in a view, the alias rows shown), a
    // press beside commits it.
    vp::test::ScriptedUiHost ui;  // no dialog and no message is expected
    CGlobalFunc::GetOptionsInfo()->SetIECShowByName(true);
    CCFCInput* in = addInput(pou, QStringLiteral("N"), 100, 100);
    CCFCOutput* out = addOutput(pou, QStringLiteral("M"), 300, 100);
    link(pou, in->GetOutputPin(0), out->GetInputPin(0));
    CCFCView view(pou);
    view.resize(900, 700);
    const struct {
        const char* name;
        bool alias;
        CCFCElement* element;
        const char* text;
        const char* expected;
    } cases[] = {
        {"alias to a KKS code", true, in, "10LAB20CP001", "10LAB20CP001"},
        {"alias back", true, in, "", ""},
        {"hexadecimal constant", false, in, "16#ff", "16#FF"},
        {"typed hexadecimal constant", false, in, "dint#16#ff", "dint#16#FF"},
        {"decimal constant as typed", false, in, "12", "12"},
    };
    auto textOf = [](const CCFCElement* e, bool alias) { return alias ? e->GetAlias() : e->GetElementText(); };
    const QPoint beside(600, 500);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString old = textOf(c.element, c.alias);
        const QString companions = c.element->GetElementText() + '|' + c.element->GetAlias() + '|' + c.element->GetComment();
        const QRectF field = c.alias ? c.element->GetAliasRect() : c.element->GetTextRect();
        pou->OnLButtonDblClk(field.center().toPoint());
        CModifyTextEdit* edit = pou->GetEditCtrl();
        ASSERT_NE(edit, nullptr);
        ASSERT_EQ(pou->GetEditedElement(), c.element);
        ASSERT_EQ(pou->GetAliasEditState(), c.alias);
        edit->setPlainText(QString::fromUtf8(c.text));
        const int commands = pou->GetUndoCmdList()->size();
        pou->OnLButtonDown(beside);
        pou->OnLButtonUp(beside);
        ASSERT_EQ(pou->GetEditCtrl(), nullptr);
        ASSERT_EQ(pou->GetUndoCmdList()->size(), commands + 1);
        EXPECT_EQ(textOf(c.element, c.alias), QString::fromUtf8(c.expected));
        pou->Undo();
        EXPECT_EQ(textOf(c.element, c.alias), old);
        EXPECT_EQ(c.element->GetElementText() + '|' + c.element->GetAlias() + '|' + c.element->GetComment(), companions);
        pou->Redo();
        EXPECT_EQ(textOf(c.element, c.alias), QString::fromUtf8(c.expected));
    }
    EXPECT_EQ(ui.records().size(), 0);
}

TEST_F(Edit, ReroutingKeepsTheOrderOfFanOutLines)
{
    // Lines of one output pin not in the order of their targets' ids: saving
    // (which routes every line again) and undo keep them as they are.
    CCFCInput* in = addInput(pou, QStringLiteral("N"), 100, 100);
    CCFCOutput* o1 = addOutput(pou, QStringLiteral("M"), 300, 60);
    CCFCOutput* o2 = addOutput(pou, QStringLiteral("M"), 300, 160);
    CCFCLine* to2 = link(pou, in->GetOutputPin(0), o2->GetInputPin(0));
    CCFCLine* to1 = link(pou, in->GetOutputPin(0), o1->GetInputPin(0));
    const QByteArray first = bytes();
    EXPECT_EQ(bytes(), first);
    EXPECT_EQ(in->GetOutputPin(0)->GetLines(), (QList<CCFCLine*>{to2, to1}));
    pou->ResetAllElementLineShape();
    EXPECT_EQ(in->GetOutputPin(0)->GetLines(), (QList<CCFCLine*>{to2, to1}));
    EXPECT_EQ(bytes(), first);
}
