// The edit operations: deleting pins and lines, extensible inputs, EN/ENO,
// set/reset, the pin dialog, box types, alignment and what the edit menu
// and the CFC tool bar may offer.
#include "EditTestSupport.h"

#include <iec/CSetPinShowDlg.h>
#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/COptionsInfo.h>
#include <testsupport/Screenshot.h>
#include <testsupport/ScriptedUiHost.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>

namespace {

using Ops = cfctest::EditTest;
using namespace cfctest;

QString inputNames(const CCFCBox* box)
{
    QStringList names;
    for (const CCFCInputPin* p : box->InputPins())
        names << p->GetPinName();
    return names.join(QLatin1Char(' '));
}

}  // namespace

TEST_F(Ops, ExtensibleInputsAreNamedAfterEveryChange)
{
    CCFCBox* add = addBox(pou, QStringLiteral("ADD"), 200, 80);
    ASSERT_EQ(inputNames(add), QStringLiteral("EN IN0 IN1"));
    select({add});
    pou->OnAddInputPin();
    EXPECT_EQ(inputNames(add), QStringLiteral("EN IN0 IN1 IN2"));
    CCFCInputPin* added = add->InputPins().last();
    pou->Undo();
    EXPECT_EQ(inputNames(add), QStringLiteral("EN IN0 IN1"));
    pou->Redo();
    EXPECT_EQ(add->InputPins().last(), added);  // the same pin object again

    // MUX: K, then IN0 ...; the open IN0 removed, the former IN1 is IN0.
    CCFCBox* mux = addBox(pou, QStringLiteral("MUX"), 200, 300);
    select({mux});
    pou->OnAddInputPin();
    ASSERT_EQ(inputNames(mux), QStringLiteral("EN K IN0 IN1 IN2"));
    CCFCInput* n = addInput(pou, QStringLiteral("N"), 100, 380);
    CCFCLine* line = link(pou, n->GetOutputPin(0), mux->GetInputPin(3));
    selectPin(mux->GetInputPin(2));
    pou->Delete();
    EXPECT_EQ(inputNames(mux), QStringLiteral("EN K IN0 IN1"));
    EXPECT_EQ(mux->GetInputPin(2)->GetLine(), line);
    EXPECT_EQ(line->GetInputPinIndex(), 2);
    pou->Undo();
    EXPECT_EQ(inputNames(mux), QStringLiteral("EN K IN0 IN1 IN2"));
    EXPECT_EQ(mux->GetInputPin(3)->GetLine(), line);
    EXPECT_EQ(line->GetInputPinIndex(), 3);

    // One input alone is "IN"; with a second they are IN0 and IN1.
    pou->ClearRedoUndoList();
    for (int i : {3, 2}) {
        CCFCInputPin* pin = add->GetInputPin(i);
        add->RemoveInputPin(pin);
        delete pin;
    }
    NameBoxInputPins(add);
    EXPECT_EQ(inputNames(add), QStringLiteral("EN IN"));
    select({add});
    pou->OnAddInputPin();
    EXPECT_EQ(inputNames(add), QStringLiteral("EN IN0 IN1"));
}

TEST_F(Ops, DeletingPinsAndTheirLines)
{
    CGlobalFunc::GetOptionsInfo()->SetCFCChencENO(true);
    CCFCInput* n = addInput(pou, QStringLiteral("N"), 100, 100);
    CCFCBox* add = addBox(pou, QStringLiteral("ADD"), 200, 80);
    QList<CCFCOutput*> outs;
    for (int i = 0; i < 3; ++i) {
        outs << addOutput(pou, QStringLiteral("M"), 400, 100 + 60 * i);
        link(pou, add->GetOutputPin(1), outs.last()->GetInputPin(0));
    }
    link(pou, n->GetOutputPin(0), add->GetInputPin(1));
    select({add});
    pou->OnAddInputPin();
    pou->ClearRedoUndoList();
    const QByteArray before = bytes();

    // An output pin with three lines: one command takes all three.
    selectPin(add->GetOutputPin(1));
    pou->Delete();
    ASSERT_EQ(classes(*pou->GetUndoCmdList()), QStringList{"CDeleteLineCmd"});
    for (CCFCOutput* o : outs)
        EXPECT_FALSE(o->GetInputPin(0)->HasLine());
    // EN is never removed; a linked input loses its line, not the pin; the
    // open input is removed.
    selectPin(add->GetInputPin(0));
    pou->Delete();
    EXPECT_EQ(pou->GetUndoCmdList()->size(), 1);
    selectPin(add->GetInputPin(1));
    pou->Delete();
    EXPECT_EQ(classes(*pou->GetUndoCmdList()), (QStringList{"CDeleteLineCmd", "CDeleteLineCmd"}));
    EXPECT_FALSE(add->GetInputPin(1)->HasLine());
    EXPECT_EQ(inputNames(add), QStringLiteral("EN IN0 IN1 IN2"));
    selectPin(add->GetInputPin(3));
    pou->Delete();
    EXPECT_EQ(inputNames(add), QStringLiteral("EN IN0 IN1"));
    EXPECT_EQ(pou->GetUndoCmdList()->size(), 3);
    pou->Undo();
    pou->Undo();
    pou->Undo();
    EXPECT_EQ(bytes(), before);
}

TEST_F(Ops, AtMostSixtyFourInputs)
{
    vp::test::ScriptedUiHost ui;
    CCFCBox* add = addBox(pou, QStringLiteral("ADD"), 200, 80);
    select({add});
    while (add->GetInputPinCount() < 64)
        pou->OnAddInputPin();
    pou->ClearRedoUndoList();
    pou->OnAddInputPin();
    ASSERT_EQ(add->GetInputPinCount(), 65);
    EXPECT_EQ(add->GetInputPin(64)->GetPinIndex(), 64);
    EXPECT_EQ(add->GetInputPin(64)->GetPinName(), QStringLiteral("IN63"));
    const QByteArray full = bytes();
    const int pushed = pou->GetUndoCmdList()->size();
    select({add});
    ui.expectMessage(QStringLiteral("块元件'ADD'的输入引脚个数已达上限64个。"), vp::ui::Ok);
    pou->OnAddInputPin();
    EXPECT_EQ(ui.pending(), 0);
    ASSERT_EQ(ui.records().size(), 1);
    EXPECT_EQ(ui.records().first().title, QStringLiteral("提示"));
    EXPECT_EQ(add->GetInputPinCount(), 65);
    EXPECT_EQ(pou->GetUndoCmdList()->size(), pushed);
    EXPECT_EQ(bytes(), full);
}

TEST_F(Ops, ShowingAndHidingENAndENO)
{
    CGlobalFunc::GetOptionsInfo()->SetCFCChencENO(true);
    CAppGlobalFunc::SetMaxRedoUndoNum(1);
    CCFCInput* a = addInput(pou, QStringLiteral("A"), 100, 100);
    CCFCBox* box = addBox(pou, QStringLiteral("ADD"), 200, 80);
    CCFCBox* b1 = addBox(pou, QStringLiteral("AND"), 400, 80);
    CCFCBox* b2 = addBox(pou, QStringLiteral("AND"), 400, 240);
    CCFCLine* en = link(pou, a->GetOutputPin(0), box->GetInputPin(0));
    CCFCLine* eno1 = link(pou, box->GetOutputPin(0), b1->GetInputPin(1));
    CCFCLine* eno2 = link(pou, box->GetOutputPin(0), b2->GetInputPin(1));
    const QByteArray before = bytes();
    select({box});
    pou->OnSetEno();
    EXPECT_FALSE(box->GetInputPin(0)->IsVisible() || box->GetOutputPin(0)->IsVisible() || box->IsShowENO());
    EXPECT_FALSE(b1->GetInputPin(1)->HasLine() || b2->GetInputPin(1)->HasLine());
    EXPECT_TRUE(a->GetOutputPin(0)->GetLines().isEmpty());
    const QByteArray hidden = bytes();
    pou->Undo();
    EXPECT_EQ(box->GetInputPin(0)->GetLine(), en);
    EXPECT_EQ(box->GetOutputPin(0)->GetLines(), (QList<CCFCLine*>{eno1, eno2}));
    EXPECT_EQ(bytes(), before);
    pou->Redo();
    EXPECT_EQ(bytes(), hidden);
    // Pushed out while performed: the command frees the three lines.
    select({a});
    pou->Delete();
    EXPECT_EQ(pou->GetUndoCmdList()->size(), 1);
    pou->Undo();

    // Showing again: no lines to carry.
    select({box});
    pou->OnSetEno();
    EXPECT_TRUE(box->GetInputPin(0)->IsVisible() && box->IsShowENO());
    const QByteArray shown = bytes();
    pou->Undo();
    EXPECT_FALSE(box->IsShowENO());
    pou->Redo();
    EXPECT_EQ(bytes(), shown);

    // A line from ENO back to the box's own EN is held once: undone it is
    // attached once, and the command frees it once.
    CCFCLine* loop = link(pou, box->GetOutputPin(0), box->GetInputPin(0));
    pou->ClearRedoUndoList();
    const QByteArray looped = bytes();
    select({box});
    pou->OnSetEno();
    EXPECT_FALSE(box->GetInputPin(0)->HasLine());
    pou->Undo();
    EXPECT_EQ(box->GetInputPin(0)->GetLine(), loop);
    EXPECT_EQ(box->GetOutputPin(0)->GetLines(), QList<CCFCLine*>{loop});
    EXPECT_EQ(bytes(), looped);
    pou->Redo();
    pou->ClearRedoUndoList();  // deletes the performed command and the line, once
}

TEST_F(Ops, SetAndResetCycle)
{
    CCFCOutput* out = addOutput(pou, QStringLiteral("M"), 400, 100);
    select({out});
    QList<int> modes;
    for (int i = 0; i < 3; ++i) {
        pou->OnSetOutput();
        modes << out->GetOutputMode();
    }
    EXPECT_EQ(modes, (QList<int>{1, 2, 0}));
    pou->Undo();
    EXPECT_EQ(out->GetOutputMode(), 2);
    pou->Redo();
    EXPECT_EQ(out->GetOutputMode(), 0);
    // A mode outside the three makes no command.
    out->SetOutputMode(7);
    const int pushed = pou->GetUndoCmdList()->size();
    select({out});
    pou->OnSetOutput();
    EXPECT_EQ(pou->GetUndoCmdList()->size(), pushed);
    EXPECT_EQ(out->GetOutputMode(), 7);
}

TEST_F(Ops, ThePinDialogHidesAFunctionBlockPin)
{
    vp::test::ScriptedUiHost ui;
    CCFCInput* a = addInput(pou, QStringLiteral("A"), 100, 100);
    CCFCBox* ton = addBox(pou, QStringLiteral("TON"), 200, 80, QStringLiteral("T1"));
    CCFCOutput* b = addOutput(pou, QStringLiteral("B"), 400, 300);
    CCFCLine* toTon = link(pou, a->GetOutputPin(0), ton->GetInputPin(1));
    CCFCLine* toB = link(pou, a->GetOutputPin(0), b->GetInputPin(0));
    const QByteArray before = bytes();
    QString shot;
    ui.expectDialog(QStringLiteral("CSetPinShowDlg"), [&shot](QDialog* d) {
        auto* dlg = static_cast<CSetPinShowDlg*>(d);
        // IN is linked: its box is locked; PT can be hidden.
        auto* pt = qobject_cast<QCheckBox*>(dlg->m_listInputPin->itemWidget(dlg->m_listInputPin->item(2)));
        EXPECT_EQ(pt->text(), QStringLiteral("PT"));
        pt->setChecked(false);
        shot = vp::test::saveScreenshot(dlg, QStringLiteral("cfc_pin_dialog"));
        dlg->IDOK->click();
        return QDialog::Accepted;
    });
    select({ton});
    pou->OnSetPinAttrib();
    EXPECT_EQ(ui.pending(), 0);
    EXPECT_FALSE(shot.isEmpty());
    EXPECT_FALSE(ton->GetInputPin(2)->IsVisible());
    EXPECT_EQ(a->GetOutputPin(0)->GetLines(), (QList<CCFCLine*>{toTon, toB}));
    const QByteArray after = bytes();
    pou->Undo();
    EXPECT_TRUE(ton->GetInputPin(2)->IsVisible());
    EXPECT_EQ(bytes(), before);
    pou->Redo();
    EXPECT_EQ(bytes(), after);

    // A linked pin hidden by the command (its lines leave; the others of the
    // output pin stay, in their order).
    pou->ClearRedoUndoList();
    const QByteArray shown = bytes();
    auto* cmd = new CSetFBPinHideCmd;
    cmd->ClearLists();
    cmd->SetPins({ton->GetInputPin(1)});
    ASSERT_TRUE(pou->ExecuteCommand(cmd));
    EXPECT_EQ(a->GetOutputPin(0)->GetLines(), QList<CCFCLine*>{toB});
    EXPECT_FALSE(ton->GetInputPin(1)->HasLine());
    pou->Undo();
    EXPECT_EQ(a->GetOutputPin(0)->GetLines(), (QList<CCFCLine*>{toTon, toB}));
    EXPECT_EQ(ton->GetInputPin(1)->GetLine(), toTon);
    EXPECT_EQ(bytes(), shown);
    // A line between two pins of one function block whose visibility both
    // change is held once: undo attaches it once, the command frees it once.
    CCFCBox* fb = addBox(pou, QStringLiteral("FbIo"), 200, 500, QStringLiteral("F1"));
    CCFCLine* own = link(pou, fb->GetOutputPin(1), fb->GetInputPin(1));
    pou->ClearRedoUndoList();
    const QByteArray withLoop = bytes();
    auto* both = new CSetFBPinHideCmd;
    both->ClearLists();
    both->SetPins({fb->GetInputPin(1), fb->GetOutputPin(1)});
    EXPECT_EQ(both->Lines(), QList<CCFCLine*>{own});
    ASSERT_TRUE(pou->ExecuteCommand(both));
    EXPECT_FALSE(fb->GetInputPin(1)->HasLine() || fb->GetOutputPin(1)->HasLine());
    pou->Undo();
    EXPECT_EQ(fb->GetOutputPin(1)->GetLines(), QList<CCFCLine*>{own});
    EXPECT_EQ(bytes(), withLoop);
    pou->Redo();
    pou->ClearRedoUndoList();  // frees the line once
    // A click on the box's type text opens no dialog (the host would fail).
    const QRectF text = ton->GetTextRect();
    pou->SetPinVisibleAttrib(text.center().toPoint(), ton->GetBoundingRect());
}

TEST_F(Ops, ABoxTypeChangedInLetterCaseAloneMakesNoCommand)
{
    CCFCBox* add = addBox(pou, QStringLiteral("ADD"), 200, 80);
    pou->DealWithModifyBoxType(add, QStringLiteral("add"));
    EXPECT_TRUE(pou->GetUndoCmdList()->isEmpty());
    EXPECT_EQ(pou->GetCFCElementByID(add->GetID()), add);
}

TEST_F(Ops, AligningRightEdgesAndStacking)
{
    // Right edges 200, 140, 140 with bottoms on grid lines: the two others
    // move 60 pixels to the right.
    CCFCBox* a = addBox(pou, QStringLiteral("ADD"), 140, 60);
    CCFCBox* b = addBox(pou, QStringLiteral("ADD"), 80, 200);
    CCFCBox* c = addBox(pou, QStringLiteral("ADD"), 80, 340);
    const qreal right = a->GetBoundingRect().right();
    ASSERT_EQ(b->GetBoundingRect().right(), right - 60);
    const QByteArray before = bytes();
    select({a, b, c});
    pou->AlignElement(1);
    EXPECT_EQ(b->GetBoundingRect().right(), right);
    EXPECT_EQ(c->GetBoundingRect().right(), right);
    EXPECT_EQ(a->GetPosition(), QPoint(140, 60));
    pou->Undo();
    EXPECT_EQ(bytes(), before);
    // Stacking: each top at the grid line at or above the bottom + 1 of the
    // one before.
    select({a, b, c});
    pou->AlignElement(2);
    const int g = pou->GetGridWidth();
    EXPECT_EQ(int(b->GetBoundingRect().top()), g * ((int(a->GetBoundingRect().bottom()) + 1) / g));
    EXPECT_EQ(int(c->GetBoundingRect().top()), g * ((int(b->GetBoundingRect().bottom()) + 1) / g));
    const QByteArray stacked = bytes();
    pou->Undo();
    EXPECT_EQ(bytes(), before);
    pou->Redo();
    EXPECT_EQ(bytes(), stacked);
    // Nothing to move: no command.
    const int pushed = pou->GetUndoCmdList()->size();
    select({a, b, c});
    pou->AlignElement(2);
    EXPECT_EQ(pou->GetUndoCmdList()->size(), pushed);
}

TEST_F(Ops, WhatTheEditMenuAndToolBarOffer)
{
    CCFCInput* n = addInput(pou, QStringLiteral("N"), 100, 100);
    CCFCOutput* m = addOutput(pou, QStringLiteral("M"), 300, 100);
    CCFCBox* add = addBox(pou, QStringLiteral("ADD"), 200, 300);
    CCFCBox* ton = addBox(pou, QStringLiteral("TON"), 200, 500, QStringLiteral("T1"));
    CCFCLabel* label = addLabel(pou, QStringLiteral("L1"), 60, 700);
    QAction action;
    auto enabled = [&](int id) {
        action.setEnabled(false);
        pou->OnUpdateCFCMenuEdit(id, &action);
        const bool off = action.isEnabled();
        action.setEnabled(true);
        pou->OnUpdateCFCMenuEdit(id, &action);
        // A rule either decides (both answers agree) or leaves the action.
        return off == action.isEnabled() ? (off ? 1 : 0) : -1;
    };
    auto* data = new QMimeData;
    data->setData(QStringLiteral("CFC_Clipboard_V4"), QByteArray("x"));
    QApplication::clipboard()->setMimeData(data);
    const struct {
        const char* name;
        std::function<void()> setUp;
        int id;
        int expected;  // 1 enabled, 0 disabled, -1 left as it was
    } cases[] = {
        {"delete: output pin without line", [&] { selectPin(n->GetOutputPin(0)); }, 20600, 0},
        {"delete: output pin with line", [&] { link(pou, n->GetOutputPin(0), m->GetInputPin(0)); selectPin(n->GetOutputPin(0)); }, 20600, 1},
        {"delete: open input of an extensible box at its minimum", [&] { selectPin(add->GetInputPin(1)); }, 20600, 0},
        {"delete: an element", [&] { select({label}); }, 20600, 1},
        {"paste offline", [&] { pou->RemoveAllSelect(); }, 20500, 1},
        {"paste online", [&] { CAppGlobalFunc::SetOnLineIdleFlag(0); }, 20500, 0},
        {"insert input online", [&] { CAppGlobalFunc::SetOnLineIdleFlag(0); }, 90100, 0},
        {"insert comment read-only", [&] { pou->SetPOUReadOnlyOrRW(1); }, 90700, 0},
        {"insert box offline", [] {}, 90300, 1},
        {"undo with an empty list", [] {}, 20100, 0},
        {"copy of an element", [&] { select({m}); }, 20400, 1},
        {"copy of a pin", [&] { selectPin(m->GetInputPin(0)); }, 20400, 0},
        {"add input: ADD", [&] { select({add}); }, 90800, 1},
        {"add input: TON", [&] { select({ton}); }, 90800, 0},
        {"add input: two elements", [&] { select({add, ton}); }, 90800, -1},
        {"negate: a pin", [&] { selectPin(add->GetInputPin(1)); }, 90900, 1},
        {"set/reset: output", [&] { select({m}); }, 91000, 1},
        {"set/reset: input", [&] { select({n}); }, 91000, 0},
        {"EN/ENO: box", [&] { select({ton}); }, 91100, 1},
        {"input assistant: box", [&] { select({add}); }, 20900, 1},
        {"input assistant: label", [&] { select({label}); }, 32826, 0},
        {"global variable: label", [&] { select({label}); }, 27, 0},
        {"any other id", [] {}, 12345, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.setUp();
        EXPECT_EQ(enabled(c.id), c.expected);
        CAppGlobalFunc::SetOnLineIdleFlag(1);
        pou->SetPOUReadOnlyOrRW(0);
    }
    QApplication::clipboard()->clear();
}

TEST_F(Ops, ABoxRebuiltForItsChangedTypeEndsTheHistory)
{
    CCFCBox* fb = addBox(pou, QStringLiteral("FbIo"), 200, 80, QStringLiteral("F1"));
    selectPin(fb->GetInputPin(1));
    pou->OnSetPinNot();
    pou->OnSetPinNot();
    pou->Undo();
    ASSERT_EQ(pou->GetUndoCmdList()->size(), 1);
    // The commands name pins the rebuild replaces: both lists go.
    pou->UpdateBox(QStringLiteral("FbIo"), QString(), QString(), 0);
    EXPECT_TRUE(pou->GetUndoCmdList()->isEmpty());
    EXPECT_TRUE(pou->GetRedoCmdList()->isEmpty());
    pou->Undo();
    pou->Redo();
}

TEST_F(Ops, APinOfABoxTakenOutByARedoIsNoLongerSelected)
{
    // An ADD with an added input becomes a MUL, which is undone; the open
    // input of the ADD is clicked, the type change redone and Delete
    // pressed. The redo takes the ADD out of the chart with the pin: the
    // selection lets it go and Delete changes nothing; the MUL keeps its
    // pins and every command frees only what it holds.
    CCFCBox* add = addBox(pou, QStringLiteral("ADD"), 200, 80);
    select({add});
    pou->OnAddInputPin();
    ASSERT_EQ(add->GetInputPinCount(), 4);
    pou->DealWithModifyBoxType(add, QStringLiteral("MUL"));
    auto* mul = qobject_cast<CCFCBox*>(pou->GetCFCElementByID(add->GetID()));
    ASSERT_TRUE(mul && mul != add);
    pou->Undo();
    ASSERT_EQ(pou->GetCFCElementByID(add->GetID()), add);

    CCFCInputPin* open = add->GetInputPin(3);
    const QPoint at = open->GetPinRect().center().toPoint();
    pou->OnLButtonDown(at);
    pou->OnLButtonUp(at);
    ASSERT_EQ(pou->GetSelectState(), 3);
    ASSERT_EQ(pou->GetCFCPOUMultiSelecte()->m_pPin, open);

    pou->Redo();
    ASSERT_EQ(pou->GetCFCElementByID(add->GetID()), mul);
    EXPECT_EQ(pou->GetSelectState(), 0);
    const int commands = pou->GetUndoCmdList()->size();
    pou->Delete();
    EXPECT_EQ(pou->GetUndoCmdList()->size(), commands);
    EXPECT_EQ(mul->GetInputPinCount(), 4);
    EXPECT_FALSE(mul->InputPins().contains(open));

    // Back to the ADD and forward again, then the history freed.
    pou->Undo();
    EXPECT_EQ(pou->GetCFCElementByID(add->GetID()), add);
    EXPECT_TRUE(add->InputPins().contains(open));
    EXPECT_FALSE(mul->InputPins().contains(open));
    pou->Redo();
    pou->ClearRedoUndoList();
}

TEST_F(Ops, ALineThatCannotBeLinkedIsFreed)
{
    // A line is drawn from the open input of an ADD, and Delete removes
    // that input while the button is still down; released over a free
    // output the line has no pin to go to: nothing is linked and the line
    // is freed (the leak checker sees it otherwise).
    CCFCBox* add = addBox(pou, QStringLiteral("ADD"), 300, 80);
    CCFCInput* n = addInput(pou, QStringLiteral("N"), 100, 300);
    select({add});
    pou->OnAddInputPin();
    CCFCInputPin* open = add->GetInputPin(3);
    pou->RemoveAllSelect();
    pou->OnLButtonDown(open->GetPinRect().center().toPoint());
    ASSERT_EQ(pou->GetInsertModel(), 8);
    pou->Delete();
    ASSERT_EQ(classes(*pou->GetUndoCmdList()).last(), QStringLiteral("CDeleteInputPinCmd"));
    pou->OnLButtonUp(n->GetOutputPin(0)->GetPinRect().center().toPoint());
    EXPECT_EQ(pou->GetInsertModel(), 0);
    EXPECT_TRUE(n->GetOutputPin(0)->GetLines().isEmpty());
    EXPECT_EQ(classes(*pou->GetUndoCmdList()).last(), QStringLiteral("CDeleteInputPinCmd"));
}

TEST_F(Ops, ABoxTypeWithoutTheOutputOfAFeedbackLineDropsTheLine)
{
    // A TON whose ET feeds its own PT becomes an OR, which has no third
    // output: the feedback line goes with that output, undo gives it back,
    // and no copy of it is left behind (the leak checker sees one
    // otherwise).
    CCFCBox* ton = addBox(pou, QStringLiteral("TON"), 200, 80, QStringLiteral("T1"));
    drawLine(ton->GetOutputPinByName(QStringLiteral("ET")), ton->GetInputPinByName(QStringLiteral("PT")));
    CCFCLine* feedback = ton->GetInputPinByName(QStringLiteral("PT"))->GetLine();
    ASSERT_NE(feedback, nullptr);
    const QByteArray before = bytes();
    pou->DealWithModifyBoxType(ton, QStringLiteral("OR"));
    auto* orBox = qobject_cast<CCFCBox*>(pou->GetCFCElementByID(ton->GetID()));
    ASSERT_TRUE(orBox && orBox != ton);
    for (CCFCInputPin* pin : orBox->InputPins())
        EXPECT_EQ(pin->GetLine(), nullptr) << pin->GetPinName().toStdString();
    for (CCFCOutputPin* pin : orBox->OutputPins())
        EXPECT_TRUE(pin->GetLines().isEmpty()) << pin->GetPinName().toStdString();
    pou->Undo();
    EXPECT_EQ(ton->GetInputPinByName(QStringLiteral("PT"))->GetLine(), feedback);
    EXPECT_EQ(bytes(), before);
    pou->Redo();
    pou->ClearRedoUndoList();
}
