// The editor window of a CFC program running in the real SoftPlcHost on
// 127.0.0.1: values stand beside the inputs and outputs in view, only what
// the view shows is monitored, and switching the display off drops every
// registration.
#include "StOnlineFixture.h"

#include "CFCTestSupport.h"

#include <cfc/CCFCEditorWin.h>
#include <cfc/CCFCView.h>

#include <cfc/CCFCScene.h>
#include <cfc/CFCBox.h>
#include <cfc/CFCLine.h>
#include <sharedinfo/CDlgWriteVar.h>
#include <sharedinfo/COptionsInfo.h>
#include <testsupport/Screenshot.h>
#include <testsupport/ScriptedUiHost.h>

#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include <QApplication>
#include <QKeyEvent>
#include <QAction>
#include <common/UiHost.h>
#include <cfc/CModifyTextEdit.h>
#include <cfc/CFCCommands.h>
#include <QScrollBar>
#include <QContextMenuEvent>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CTask.h>

namespace {

// Joins the simulator fixture with chart building. A test declares its POUs with chart, draws into
// them, calls runMain to compile and start, and only then opens a window with showOnline. Values
// appear after readAndRefresh, and the tests end with GoOffline.
class CfcEditorOnline : public sttest::StOnline {
protected:
    CCFCPOU* chart(const char* declaration)
    {
        builder.pou(sttest::text(declaration), QString(), vp::PouLang::CFC);
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and this
        // function has one to return. Callers assert on the pointer instead.
        EXPECT_TRUE(builder.ok()) << builder.errors().join('\n').toStdString();
        // Answers the last POU in order, which is the one just added. Another kind of POU would
        // give null.
        return qobject_cast<CCFCPOU*>(st()->POUs().InOrder().last());
    }
    // MAIN in a cyclic task, compiled, downloaded to the simulator and run
    // for that many cycles.
    void runMain(int cycles)
    {
        // Has to follow the drawing, since the compile takes the charts as they stand at this
        // moment.
        builder.task(QStringLiteral("T1"), vp::TaskType::Cyclic, 10000, {QStringLiteral("MAIN")});
        ASSERT_TRUE(builder.ok()) << builder.errors().join('\n').toStdString();
        ASSERT_TRUE(compile()) << errors.join('\n').toStdString();
        // A fatal failure inside a helper returns from that helper alone; the wrapper makes this
        // function stop as well.
        ASSERT_NO_FATAL_FAILURE(simulateMemoryDownload());
        ASSERT_EQ(stepCycles(quint16(cycles)), cycles) << sim.process.log();
    }
    // The window shown, active, with the values on.
    static void showOnline(CCFCEditorWin* win, int width, int height)
    {
        // The size decides which elements are in view, and so which variables a test may expect to
        // be monitored.
        win->resize(width, height);
        win->show();
        win->setInactiveView(true);
        win->showRTValueField(true);
        // Lets the pending show and layout events run, so that the visible area is settled before
        // a test asks what is monitored.
        QApplication::processEvents();
    }
    // One read of the monitored variables, then the chart's refresh.
    void readAndRefresh(CCFCEditorWin* win)
    {
        // The read fetches values for variables that are already registered, and the refresh
        // brings them into the chart. A test therefore calls refreshRtValue once beforehand to
        // have the visible variables collected.
        ASSERT_TRUE(c->RefreshOnlineValues());
        win->refreshRtValue();
        QApplication::processEvents();
    }
};

// Elements down to y 380 start in view and those at y 2400 do not. The test follows the
// registrations of A and FAR_AWAY while the view scrolls from one group to the other and the
// display is then switched off.
TEST_F(CfcEditorOnline, ValuesStandBesideTheElementsInViewOnly)
{
    // Beside MAIN's own variables, which its table shows as well, what only
    // the chart shows: globals and the instance's output behind a block.
    builder.type(QStringLiteral("TYPE PointT : STRUCT A : INT; B : INT; END_STRUCT END_TYPE"));
    builder.group(QStringLiteral("GV_Group"), QStringLiteral("VAR_GLOBAL G_NEAR : BOOL; G_FAR : INT; P : PointT;"
                                                           " ARR : ARRAY[0..3] OF INT; END_VAR"));
    CCFCPOU* main = chart("PROGRAM MAIN VAR A : BOOL; B : BOOL; N : INT; FAR_AWAY : INT; T1 : TON; END_VAR");
    ASSERT_NE(main, nullptr);
    // The constant drives A to TRUE in each cycle, while nothing writes B, which therefore stays
    // FALSE.
    cfctest::link(main, cfctest::addInput(main, QStringLiteral("TRUE"), 100, 100)->GetOutputPin(0),
                  cfctest::addOutput(main, QStringLiteral("A"), 400, 100)->GetInputPin(0));
    CCFCInput* a = cfctest::addInput(main, QStringLiteral("A"), 100, 200);
    CCFCInput* b = cfctest::addInput(main, QStringLiteral("B"), 100, 260);
    CCFCInput* gNear = cfctest::addInput(main, QStringLiteral("G_NEAR"), 100, 320);
    CCFCBox* ton = cfctest::addBox(main, QStringLiteral("TON"), 300, 320, QStringLiteral("T1"));
    cfctest::link(main, gNear->GetOutputPin(0), ton->GetInputPin(1));
    // With a preset of T#0ms there is no delay to wait out, so the single cycle stepped after
    // G_NEAR turns TRUE is enough for T1.Q.
    cfctest::link(main, cfctest::addInput(main, QStringLiteral("T#0ms"), 100, 380)->GetOutputPin(0),
                  ton->GetInputPin(2));
    CCFCInput* member = cfctest::addInput(main, QStringLiteral("P.B"), 300, 200);
    CCFCInput* element = cfctest::addInput(main, QStringLiteral("ARR[2]"), 300, 260);
    CCFCInput* far = cfctest::addInput(main, QStringLiteral("FAR_AWAY"), 100, 2400);
    CCFCInput* gFar = cfctest::addInput(main, QStringLiteral("G_FAR"), 300, 2400);
    ASSERT_NO_FATAL_FAILURE(runMain(2));
    // The four values are prepared first and sent by one WriteVars. The cycle stepped afterwards
    // lets the chart work with them, which T1.Q needs.
    ASSERT_TRUE(c->PrepareWriteValue(var(QStringLiteral("G_NEAR")), QStringLiteral("TRUE")));
    ASSERT_TRUE(c->PrepareWriteValue(var(QStringLiteral("G_FAR")), QStringLiteral("7")));
    ASSERT_TRUE(c->PrepareWriteValue(var(QStringLiteral("P.B")), QStringLiteral("5")));
    ASSERT_TRUE(c->PrepareWriteValue(var(QStringLiteral("ARR[2]")), QStringLiteral("9")));
    ASSERT_TRUE(c->WriteVars(true, false)) << sim.process.log();
    ASSERT_EQ(stepCycles(1), 1) << sim.process.log();

    CCFCEditorWin win(main);
    showOnline(&win, 700, 500);
    ASSERT_TRUE(main->IsOnLine());
    // The refresh comes before CollectedVars is read, so the list reflects the window at its
    // present size.
    win.refreshRtValue();
    const QList<CBaseDB*> seen = main->CollectedVars();
    CBaseDB* varA = var(QStringLiteral("MAIN.A"));
    CBaseDB* varFar = var(QStringLiteral("MAIN.FAR_AWAY"));
    EXPECT_TRUE(seen.contains(varA));
    EXPECT_FALSE(seen.contains(varFar));
    // The variable table beside the chart monitors its own rows as well.
    const int aInView = varA->GetOnlineRefNum();
    ASSERT_GT(aInView, 0);
    ASSERT_NO_FATAL_FAILURE(readAndRefresh(&win));
    // The blank makes "TRUE " five characters long, the same as "FALSE".
    EXPECT_EQ(a->GetShowText(), QStringLiteral("A=TRUE "));
    EXPECT_EQ(b->GetShowText(), QStringLiteral("B=FALSE"));
    EXPECT_EQ(gNear->GetShowText(), QStringLiteral("G_NEAR=TRUE ")) << "a global outside the table";
    // No element carries this name as its text, so the value is asked of the variable itself.
    EXPECT_EQ(var(QStringLiteral("MAIN.T1.Q"))->GetOnlineValue(), QStringLiteral("TRUE")) << "the block's output";
    EXPECT_EQ(member->GetShowText(), QStringLiteral("P.B=5")) << "a structure's member";
    EXPECT_EQ(element->GetShowText(), QStringLiteral("ARR[2]=9")) << "an array's element";
    vp::test::saveScreenshot(&win, QStringLiteral("cfc_editor_online"));

    // Scrolling the far input into view monitors it and drops what left.
    CCFCView* view = win.getCFCView();
    // No refresh is called before the checks: the scrolling and its events must change the
    // collection by themselves. The 500 pixel window cannot hold y 200 and y 2400 together, so A
    // leaves when FAR_AWAY enters.
    view->ensureVisible(far->GetBoundingRect(), 0, 0);
    QApplication::processEvents();
    EXPECT_TRUE(main->CollectedVars().contains(varFar));
    EXPECT_FALSE(main->CollectedVars().contains(varA));
    ASSERT_NO_FATAL_FAILURE(readAndRefresh(&win));
    EXPECT_EQ(far->GetShowText(), QStringLiteral("FAR_AWAY=0"));
    EXPECT_EQ(gFar->GetShowText(), QStringLiteral("G_FAR=7")) << "a global outside the table, scrolled into view";

    EXPECT_GT(varFar->GetOnlineRefNum(), 0);
    // The chart gave up its registrations of A; the table keeps its own.
    EXPECT_LT(varA->GetOnlineRefNum(), aInView);
    // Were the chart and the table to hold one registration each, the count would fall from 2 to
    // 1. Zero would mean that the chart had also removed what belongs to the table.
    EXPECT_GT(varA->GetOnlineRefNum(), 0);

    // Offline and the display switched off: every registration of the
    // chart is dropped.
    c->GoOffline();
    win.showRTValueField(false);
    // Zero and not merely fewer: nothing may still hold FAR_AWAY.
    EXPECT_EQ(varFar->GetOnlineRefNum(), 0);
}

// A function keeps no data between calls, so X and its result have no lasting variable to read.
// MAIN calls FnTwice with 3, so the function whose chart is shown does take part in the running
// program.
TEST_F(CfcEditorOnline, AFunctionsChartRegistersNoInputsOrOutputs)
{
    CCFCPOU* fn = chart("FUNCTION FnTwice : INT VAR_INPUT X : INT; END_VAR");
    ASSERT_NE(fn, nullptr);
    CCFCBox* add = cfctest::addBox(fn, QStringLiteral("ADD"), 300, 100);
    cfctest::link(fn, cfctest::addInput(fn, QStringLiteral("X"), 100, 100)->GetOutputPin(0), add->GetInputPin(1));
    cfctest::link(fn, cfctest::addInput(fn, QStringLiteral("X"), 100, 160)->GetOutputPin(0), add->GetInputPin(2));
    // The result of a function is assigned through an output that bears the function's own name.
    cfctest::link(fn, add->GetOutputPin(1), cfctest::addOutput(fn, QStringLiteral("FnTwice"), 600, 100)->GetInputPin(0));
    CCFCPOU* main = chart("PROGRAM MAIN VAR R : INT; END_VAR");
    ASSERT_NE(main, nullptr);
    CCFCBox* call = cfctest::addBox(main, QStringLiteral("FnTwice"), 300, 100);
    cfctest::link(main, cfctest::addInput(main, QStringLiteral("3"), 100, 100)->GetOutputPin(0), call->GetInputPin(1));
    cfctest::link(main, call->GetOutputPin(1), cfctest::addOutput(main, QStringLiteral("R"), 600, 100)->GetInputPin(0));
    ASSERT_NO_FATAL_FAILURE(runMain(1));

    // The window shows the function, not MAIN, so the collection checked below is that of `fn`.
    CCFCEditorWin win(fn);
    showOnline(&win, 700, 500);
    win.getCFCView()->refreshCFCRtValue();
    EXPECT_TRUE(fn->CollectedVars().isEmpty());
    vp::test::saveScreenshot(&win, QStringLiteral("cfc_editor_online_function"));
    c->GoOffline();
}

// The chart as the viewport shows it.
QImage shown(CCFCView* view)
{
    // Grabbing also makes the viewport paint. Some callers drop the image and want just that
    // effect.
    return view->viewport()->grab().toImage();
}

// Whether some pixel of the scene rectangle has the colour.
bool hasColour(const QImage& image, CCFCView* view, const QRectF& scene, const QColor& colour)
{
    // Corners are mapped from the scene to the viewport, which matches image pixels at a device
    // pixel ratio of 1. Clipping keeps the scan inside the image, so a rectangle out of view
    // answers false; a negative check means something only for an element in view.
    const QRect r = QRect(view->mapFromScene(scene.topLeft()), view->mapFromScene(scene.bottomRight()))
                        .normalized()
                        .intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (image.pixelColor(x, y) == colour)
                return true;
    return false;
}

// The rectangle around a line's first segment, one pixel to each side.
QRectF firstSegment(const CCFCLine* line)
{
    const QVector<QPoint>& p = line->Polyline();
    // A horizontal segment has no height of its own. From (200,100) to (260,100) the rectangle
    // becomes x 199 to 261 and y 99 to 101, wide enough to hold the drawn line.
    return p.size() < 2 ? QRectF() : QRectF(p[0], p[1]).normalized().adjusted(-1, -1, 1, 1);
}

// The chart computes Q as A OR B, which is TRUE OR FALSE, and R as N + 5. R is 5 while N is 0 and
// 12 once N is forced to 7.
TEST_F(CfcEditorOnline, BoxPinsLinesAndForcedVariablesShowTheirState)
{
    CCFCPOU* main =
        chart("PROGRAM MAIN VAR A : BOOL; B : BOOL; Q : BOOL; N : INT; R : INT; ARR : ARRAY[1..3] OF INT; END_VAR");
    ASSERT_NE(main, nullptr);
    cfctest::link(main, cfctest::addInput(main, QStringLiteral("TRUE"), 200, 100)->GetOutputPin(0),
                  cfctest::addOutput(main, QStringLiteral("A"), 500, 100)->GetInputPin(0));
    CCFCInput* a = cfctest::addInput(main, QStringLiteral("A"), 200, 200);
    CCFCInput* b = cfctest::addInput(main, QStringLiteral("B"), 200, 260);
    CCFCBox* either = cfctest::addBox(main, QStringLiteral("OR"), 400, 200);
    CCFCLine* fromA = cfctest::link(main, a->GetOutputPin(0), either->GetInputPin(1));
    // This line stays FALSE although the box's result is TRUE, so the colour checks can tell lines
    // at one box apart.
    CCFCLine* fromB = cfctest::link(main, b->GetOutputPin(0), either->GetInputPin(2));
    CCFCOutput* q = cfctest::addOutput(main, QStringLiteral("Q"), 700, 200);
    CCFCLine* toQ = cfctest::link(main, either->GetOutputPin(1), q->GetInputPin(0));
    CCFCInput* n = cfctest::addInput(main, QStringLiteral("N"), 200, 360);
    CCFCBox* add = cfctest::addBox(main, QStringLiteral("ADD"), 400, 360);
    cfctest::link(main, n->GetOutputPin(0), add->GetInputPin(1));
    cfctest::link(main, cfctest::addInput(main, QStringLiteral("5"), 200, 420)->GetOutputPin(0), add->GetInputPin(2));
    cfctest::link(main, add->GetOutputPin(1), cfctest::addOutput(main, QStringLiteral("R"), 700, 360)->GetInputPin(0));
    // Far below the view: nothing monitors it, so it has no value.
    CCFCInput* element = cfctest::addInput(main, QStringLiteral("ARR[N]"), 200, 2400);
    ASSERT_NO_FATAL_FAILURE(runMain(2));

    CCFCEditorWin win(main);
    showOnline(&win, 1000, 760);
    CCFCView* view = win.getCFCView();
    win.refreshRtValue();

    // The operators' results are monitored with the inputs in view, and
    // each result has its value item in the scene.
    CBaseDB* sum = add->GetBoxVar();
    // For an operator box, GetBoxVar gives the variable that holds its result; for a function
    // block it is the instance, as the binding test below relies on.
    ASSERT_NE(sum, nullptr);
    ASSERT_NE(either->GetBoxVar(), nullptr);
    EXPECT_TRUE(main->CollectedVars().contains(sum));
    EXPECT_TRUE(main->CollectedVars().contains(either->GetBoxVar()));
    // The value item is looked up by the name of the output pin it belongs to.
    CCFCOnLineTempVar* sumItem = add->OnLineTempVarItem(QStringLiteral("OUT"));
    ASSERT_NE(sumItem, nullptr);
    EXPECT_EQ(sumItem->scene(), view->scene());
    ASSERT_NO_FATAL_FAILURE(readAndRefresh(&win));
    shown(view);  // the boxes paint and place their items
    EXPECT_EQ(sumItem->GetText(), QStringLiteral("5"));
    EXPECT_EQ(either->OnLineTempVarItem(QStringLiteral("OUT"))->GetText(), QStringLiteral("TRUE"));
    const QRectF pin = add->GetOutputPin(1)->GetPinRect();
    // The item sits 2 right of the pin's left edge and a quarter of its height down: a pin at
    // (460,380) with height 20 puts it at (462,385).
    EXPECT_EQ(sumItem->rect().topLeft(), QPointF(pin.x() + 2, pin.y() + pin.height() / 4));

    // The texts: a blank after TRUE only, "???" where no value is known.
    const struct {
        CCFCElement* element;
        QString text;
    } texts[] = {{a, QStringLiteral("A=TRUE ")},
                 {b, QStringLiteral("B=FALSE")},
                 {q, QStringLiteral("Q=TRUE ")},
                 {n, QStringLiteral("N=0")},
                 {element, QStringLiteral("ARR[N]=???")}};
    for (const auto& row : texts)
        EXPECT_EQ(row.element->GetShowText(), row.text);

    // TRUE lights the input's body and the BOOL lines in the energy colour;
    // FALSE leaves them black.
    const QColor energy = main->GetCFCColor(12);
    // One image serves the checks up to the forcing, so they describe the same moment.
    QImage image = shown(view);
    // The body is shrunk by 2 on each side so that its outline cannot decide the result.
    EXPECT_TRUE(hasColour(image, view, a->GetBodyRect().adjusted(2, 2, -2, -2), energy));
    EXPECT_FALSE(hasColour(image, view, b->GetBodyRect().adjusted(2, 2, -2, -2), energy));
    EXPECT_TRUE(hasColour(image, view, firstSegment(fromA), energy));
    EXPECT_FALSE(hasColour(image, view, firstSegment(fromB), energy));
    EXPECT_TRUE(hasColour(image, view, firstSegment(toQ), energy));
    // The input's TRUE body carries white text; the output's body stays
    // white, so its text keeps the name colour to be read.
    EXPECT_TRUE(hasColour(image, view, a->GetTextRect(), main->GetCFCColor(13)));
    EXPECT_TRUE(hasColour(image, view, q->GetTextRect().adjusted(2, 2, -2, -2), COptionsInfo::GetClrVarNameFont()));
    // The pins are asked directly as well, so a wrong state can be told from a wrong drawing.
    EXPECT_TRUE(either->GetOutputPin(1)->IsOnlineTrue());
    EXPECT_TRUE(q->GetInputPin(0)->IsOnlineTrue());
    EXPECT_FALSE(either->GetInputPin(2)->IsOnlineTrue());

    // A forced variable is drawn in the forced colour, and the box's result
    // follows the forced value.
    const QColor forced = main->GetCFCColor(10);
    // Checked before forcing as well; otherwise the colour found later could have been there from
    // the start.
    EXPECT_FALSE(hasColour(image, view, n->GetTextRect(), forced));
    ASSERT_TRUE(c->PrepareForceValue(var(QStringLiteral("MAIN.N")), QStringLiteral("7")));
    ASSERT_TRUE(c->ForceVars(true));
    // The cycle lets ADD compute with the forced N before the values are read.
    ASSERT_EQ(stepCycles(1), 1) << sim.process.log();
    ASSERT_NO_FATAL_FAILURE(readAndRefresh(&win));
    // The boxes place their value items while painting, so the first grab brings the items up to
    // date and the second one is the image to examine.
    shown(view);
    image = shown(view);
    EXPECT_EQ(n->GetShowText(), QStringLiteral("N=7"));
    EXPECT_EQ(sumItem->GetText(), QStringLiteral("12"));
    EXPECT_TRUE(hasColour(image, view, n->GetTextRect(), forced));
    EXPECT_FALSE(hasColour(image, view, b->GetTextRect(), forced));
    vp::test::saveScreenshot(&win, QStringLiteral("cfc_editor_online_boxes"));
    // Lifts the forcing while still online, before the connection is given up.
    ASSERT_TRUE(c->ReleaseAllVars(true));

    // Off: the value items leave the scene and are freed.
    c->GoOffline();
    win.showRTValueField(false);
    // The item is asked for again through its box, since `sumItem` points to a freed object by
    // now.
    EXPECT_EQ(add->OnLineTempVarItem(QStringLiteral("OUT")), nullptr);
}

// "查看" from the element menu on the box, selected by a click.
void viewBox(CCFCView* view, CCFCBox* box)
{
    // The events go to the viewport at the box's centre, so the box must be in view; otherwise the
    // click and the menu request miss it.
    QWidget* vp = view->viewport();
    const QPoint local = view->mapFromScene(box->GetBodyRect().center().toPoint());
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // Qt reports the buttons still down after the event, so a release of the left button
        // carries none.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, local, vp->mapToGlobal(local), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(vp, &event);
    }
    // With showing switched off, the request can be handled and its menu inspected without a popup
    // waiting for the user.
    CCFCView::SetContextMenuShown(false);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, local);
    QApplication::sendEvent(vp, &menu);
    // The switch is static and so shared by all views. It is set back before the assertions,
    // because a failed one leaves the function at once.
    CCFCView::SetContextMenuShown(true);
    ASSERT_EQ(view->LastContextMenu(), view->ElementMenu());
    // A disabled QAction ignores trigger(), so without this check the command could silently do
    // nothing.
    ASSERT_TRUE(view->Action(26)->isEnabled());
    view->Action(26)->trigger();
}

void doubleClickAt(CCFCView* view, QPoint scene)
{
    QWidget* vp = view->viewport();
    const QPoint local = view->mapFromScene(scene);
    // Qt delivers a double click as press, release, double click, release; the second press is
    // replaced by the double click event.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                              QEvent::MouseButtonRelease}) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, local, vp->mapToGlobal(local), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(vp, &event);
    }
}

// Covers three steps in one running program: writing N through the dialog, refusing it while the
// program is read-only, and binding the charts of FbCnt and TON to the instances MAIN holds.
TEST_F(CfcEditorOnline, ADoubleClickWritesTheSimulatorAndViewBindsTheInstance)
{
    CCFCPOU* fb = chart("FUNCTION_BLOCK FbCnt VAR_INPUT STEP : INT; END_VAR VAR_OUTPUT CNT : INT; END_VAR");
    ASSERT_NE(fb, nullptr);
    CCFCBox* sum = cfctest::addBox(fb, QStringLiteral("ADD"), 300, 100);
    cfctest::link(fb, cfctest::addInput(fb, QStringLiteral("CNT"), 100, 100)->GetOutputPin(0), sum->GetInputPin(1));
    cfctest::link(fb, cfctest::addInput(fb, QStringLiteral("STEP"), 100, 160)->GetOutputPin(0), sum->GetInputPin(2));
    // CNT is read and written by the same chart, so the block adds STEP to it in each cycle.
    cfctest::link(fb, sum->GetOutputPin(1), cfctest::addOutput(fb, QStringLiteral("CNT"), 600, 100)->GetInputPin(0));
    CCFCPOU* main = chart("PROGRAM MAIN VAR N : INT; R : INT; F1 : FbCnt; T2 : TON; END_VAR");
    ASSERT_NE(main, nullptr);
    CCFCInput* n = cfctest::addInput(main, QStringLiteral("N"), 100, 100);
    CCFCBox* call = cfctest::addBox(main, QStringLiteral("FbCnt"), 300, 100, QStringLiteral("F1"));
    // An instance of a block of the standard library.
    CCFCBox* timer = cfctest::addBox(main, QStringLiteral("TON"), 300, 300, QStringLiteral("T2"));
    ASSERT_NE(timer, nullptr);
    cfctest::link(main, n->GetOutputPin(0), call->GetInputPin(1));
    CCFCOutput* r = cfctest::addOutput(main, QStringLiteral("R"), 600, 100);
    cfctest::link(main, call->GetOutputPin(1), r->GetInputPin(0));
    ASSERT_NO_FATAL_FAILURE(runMain(1));

    // Declared before the window, so it is still there to answer dialogs while the window is
    // destroyed.
    vp::test::ScriptedUiHost ui;
    CCFCEditorWin win(main);
    showOnline(&win, 900, 500);
    win.refreshRtValue();
    ASSERT_FALSE(CAppGlobalFunc::GetOnLineIdleFlag()) << "online";
    // The script runs when the dialog opens and plays the user: it enters 7, presses the write
    // button and closes. The static cast relies on the class name given here.
    ui.expectDialog(QStringLiteral("CDlgWriteVar"), [](QDialog* d) {
        auto* dialog = static_cast<CDlgWriteVar*>(d);
        vp::test::saveScreenshot(d, QStringLiteral("cfc_editor_online_write"));
        dialog->setValue(QStringLiteral("7"));
        dialog->writeButton()->click();
        return int(QDialog::Accepted);
    });
    doubleClickAt(win.getCFCView(), n->GetTextRect().center().toPoint());
    // Nothing pending means that the scripted dialog did open; a double click that missed the text
    // would leave it waiting.
    EXPECT_EQ(ui.pending(), 0);
    // The value is watched in the simulator instead of read from the window. MAIN has no output
    // element for N, so the written 7 is not overwritten by a cycle.
    watch({QStringLiteral("MAIN.N")});
    EXPECT_EQ(number(QStringLiteral("MAIN.N")), 7);

    // A read-only program refuses to debug its outputs.
    main->SetPOUReadOnlyOrRW(1);
    ui.expectMessage(QStringLiteral("POU:MAIN只读,禁止调试变量"), vp::ui::Ok);
    doubleClickAt(win.getCFCView(), r->GetTextRect().center().toPoint());
    EXPECT_EQ(ui.pending(), 0);
    // Writable again, so the read-only state has no part in the binding steps.
    main->SetPOUReadOnlyOrRW(0);

    // "查看" from the element menu binds the opened block to the instance the
    // box shows while a task runs the program; a program no task runs (as
    // the compile marks them) clears the binding.
    CTask* task = st()->Tasks().GetTaskList().value(0);
    ASSERT_NE(task, nullptr);
    // A copy, because the next line empties the task's own list through the reference GetPouList
    // gives; the copy restores it later.
    const QStringList programs = task->GetPouList();
    task->GetPouList().clear();
    // IsPOUCalled answers from marks and not from the task's list, so the marking is repeated
    // after each change of the list.
    st()->MarkCalledPOUs();
    ASSERT_FALSE(main->IsPOUCalled());
    // A name is planted first, so that finding it empty afterwards shows it was cleared and not
    // merely never set.
    fb->SetFBInstanceName(QStringLiteral("OLD"));
    viewBox(win.getCFCView(), call);
    EXPECT_EQ(fb->GetFBInstanceName(), QString());
    EXPECT_EQ(fb->GetFBOnlineFather(), nullptr);
    task->GetPouList() = programs;
    st()->MarkCalledPOUs();
    ASSERT_TRUE(main->IsPOUCalled());
    viewBox(win.getCFCView(), call);
    // The name is the program's name, a dot and the instance name of the box.
    EXPECT_EQ(fb->GetFBInstanceName(), QStringLiteral("MAIN.F1"));
    EXPECT_EQ(fb->GetFBOnlineFather(), call->GetBoxVar());
    // A block of a library binds the same way.
    CPOU* library = nullptr;
    ASSERT_EQ(CAppGlobalFunc::IsUserFBTypeInLibrary(QStringLiteral("TON"), library), 1);
    ASSERT_NE(library, nullptr);
    viewBox(win.getCFCView(), timer);
    EXPECT_EQ(library->GetFBInstanceName(), QStringLiteral("MAIN.T2"));
    ASSERT_NE(timer->GetBoxVar(), nullptr);
    EXPECT_EQ(library->GetFBOnlineFather(), timer->GetBoxVar());
    // The library block is looked up through CAppGlobalFunc and does not belong to this test's
    // project, so its link to MAIN's instance is removed by hand and does not outlast the test.
    library->SetFBOnlineFather(nullptr);
    library->SetFBInstanceName(QString());
    c->GoOffline();
}

// The user's road, by events only: a counter drawn with the keys and the
// mouse, its texts typed in place, sorted by data flow, saved and read back
// byte for byte, compiled, run in the simulator and its value read on screen.
class Road {
public:
    // The view is borrowed. A Road must not be used once its window is gone, and the test below
    // makes its last call before win.reset().
    explicit Road(CCFCView* view) : m_view(view) {}
    void mouse(QEvent::Type type, QPoint scene, Qt::MouseButtons held)
    {
        QKeyEvent plain(QEvent::KeyPress, Qt::Key_O, Qt::NoModifier);  // no stale Ctrl
        QApplication::sendEvent(m_view, &plain);
        QWidget* vp = m_view->viewport();
        // The position is mapped anew for each event, so callers can keep using scene coordinates
        // if the view scrolls in between.
        const QPoint local = m_view->mapFromScene(scene);
        QMouseEvent event(type, local, vp->mapToGlobal(local), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(vp, &event);
    }
    void click(QPoint p)
    {
        mouse(QEvent::MouseButtonPress, p, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, p, Qt::NoButton);
    }
    void drag(QPoint from, QPoint to)
    {
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
        mouse(QEvent::MouseMove, to, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }
    void insert(int key, QPoint p)
    {
        // A key event carries no position, so the cursor is set before the shortcut is sent. The
        // move and the click that follow put the new element down at `p`.
        vp::ui::setCursorPos(m_view->viewport()->mapToGlobal(m_view->mapFromScene(p)));
        QKeyEvent k(QEvent::KeyPress, key, Qt::ControlModifier);
        QApplication::sendEvent(m_view, &k);
        mouse(QEvent::MouseMove, p, Qt::NoButton);
        click(p);
    }
    void type(CCFCPOU* pou, QPoint p, const QString& text)
    {
        // A single click comes first, and the double click that opens the text editor follows as
        // its own press and release sequence.
        click(p);
        mouse(QEvent::MouseButtonPress, p, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, p, Qt::NoButton);
        mouse(QEvent::MouseButtonDblClick, p, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, p, Qt::NoButton);
        CModifyTextEdit* edit = pou->GetEditCtrl();
        // Null when the double click opened no editor. The assertion leaves this function alone,
        // and the calling test goes on.
        ASSERT_NE(edit, nullptr);
        // Selecting first makes the typed text replace the old one instead of being added to it.
        edit->selectAll();
        edit->insertPlainText(text);
        // Return ends the editing and commits the text; `edit` is not touched after the events
        // have run.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(edit, &enter);
        QApplication::processEvents();
    }

private:
    CCFCView* m_view;
};

// Answers the last element of the type, or null when there is none. It does not check that there
// is just one, so it suits a chart that holds a single element of that type.
template <class T>
T* only(CCFCPOU* pou)
{
    T* found = nullptr;
    for (CCFCElement* e : pou->Elements())
        if (auto* t = qobject_cast<T*>(e))
            found = t;
    return found;
}

// The chart computes N := N + 1. It passes through drawing, saving, loading, compiling and
// running, so the value on screen at the end depends on each of these steps.
TEST_F(CfcEditorOnline, TheUsersCounterIsDrawnSavedCompiledAndRunByEvents)
{
    CCFCPOU* main = chart("PROGRAM MAIN VAR N : INT; END_VAR");
    ASSERT_NE(main, nullptr);
    builder.task(QStringLiteral("T1"), vp::TaskType::Cyclic, 10000, {QStringLiteral("MAIN")});
    ASSERT_TRUE(builder.ok());
    vp::test::ScriptedUiHost ui;
    // Rejected however often it appears, so typing a text cannot leave the test waiting in this
    // dialog.
    ui.alwaysDialog(QStringLiteral("CDlgAutoVarDeclare"), [](QDialog*) { return int(QDialog::Rejected); });
    // Held by pointer because the window is closed for the reload and a new one is opened on the
    // same POU.
    auto win = std::make_unique<CCFCEditorWin>(main);
    win->resize(1000, 600);
    win->show();
    win->setInactiveView(true);
    CCFCView* view = win->getCFCView();
    view->setFocus();
    Road road(view);

    road.insert(Qt::Key_I, QPoint(100, 100));  // an input at (160, 100)
    CCFCInput* n = only<CCFCInput>(main);
    ASSERT_NE(n, nullptr);
    road.type(main, n->GetTextRect().center().toPoint(), QStringLiteral("N"));
    road.insert(Qt::Key_I, QPoint(100, 200));
    CCFCInput* one = nullptr;
    // With two inputs on the chart, `only` could answer either, so the new one is found as the
    // input that is not `n`.
    for (CCFCElement* e : main->Elements())
        if (e != n && e->inherits("CCFCInput"))
            one = qobject_cast<CCFCInput*>(e);
    ASSERT_NE(one, nullptr);
    road.type(main, one->GetTextRect().center().toPoint(), QStringLiteral("1"));
    road.insert(Qt::Key_B, QPoint(400, 80));
    ASSERT_NE(only<CCFCBox>(main), nullptr);
    road.type(main, only<CCFCBox>(main)->GetTextRect().center().toPoint(), QStringLiteral("ADD"));
    // Fetched after the type has been typed, so the pointer is right even if a new type gives a
    // new box.
    CCFCBox* add = only<CCFCBox>(main);
    ASSERT_NE(add, nullptr);
    ASSERT_EQ(add->GetElementText(), QStringLiteral("ADD"));
    road.insert(Qt::Key_U, QPoint(700, 100));
    CCFCOutput* out = only<CCFCOutput>(main);
    ASSERT_NE(out, nullptr);
    road.type(main, out->GetTextRect().center().toPoint(), QStringLiteral("N"));

    road.click(QPoint(900, 500));  // the press after a commit only ends it
    // Dragging from the link point of an output pin to that of an input pin draws a line; the
    // HasLine checks below show whether each one took hold.
    road.drag(n->GetOutputPin(0)->GetLinkPoint(), add->GetInputPin(1)->GetLinkPoint());
    road.drag(one->GetOutputPin(0)->GetLinkPoint(), add->GetInputPin(2)->GetLinkPoint());
    road.drag(add->GetOutputPin(1)->GetLinkPoint(), out->GetInputPin(0)->GetLinkPoint());
    ASSERT_TRUE(add->GetInputPin(1)->HasLine());
    ASSERT_TRUE(add->GetInputPin(2)->HasLine());
    ASSERT_TRUE(out->GetInputPin(0)->HasLine());

    // Sorted by data flow through the blank menu's action.
    main->RemoveAllSelect();
    view->Action(10)->trigger();
    // The output takes its value from ADD, so ADD has to run before it.
    EXPECT_LT(add->GetExecuteOrder(), out->GetExecuteOrder());

    main->RemoveAllSelect();
    const QByteArray saved = cfctest::saveBytes(main);
    // The window goes before the chart is loaded anew beneath it. From here on the element
    // pointers taken above are not used again.
    win.reset();
    ASSERT_TRUE(cfctest::loadBytes(main, saved));
    // Saving the loaded chart must give the same bytes, so nothing is lost or reordered on the
    // way.
    EXPECT_EQ(cfctest::saveBytes(main), saved);

    // The compile takes the reloaded chart, so a correct run also speaks for the saved form.
    ASSERT_TRUE(compile()) << errors.join('\n').toStdString();
    ASSERT_NO_FATAL_FAILURE(simulateMemoryDownload());
    // N starts at 0 and grows by one in each cycle, so three cycles leave it at 3.
    ASSERT_EQ(stepCycles(3), 3) << sim.process.log();
    win = std::make_unique<CCFCEditorWin>(main);
    win->resize(1000, 600);
    win->show();
    win->setInactiveView(true);
    win->showRTValueField(true);
    // The new window collects its visible variables first, so that the read on the next line
    // includes N.
    win->refreshRtValue();
    ASSERT_NO_FATAL_FAILURE(readAndRefresh(win.get()));
    // Loading has rebuilt the elements, so the input is searched by its text; the other input
    // reads "1".
    CCFCInput* shown = nullptr;
    for (CCFCElement* e : main->Elements())
        if (e->inherits("CCFCInput") && e->GetElementText() == QStringLiteral("N"))
            shown = qobject_cast<CCFCInput*>(e);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetShowText(), QStringLiteral("N=3"));
    vp::test::saveScreenshot(win.get(), QStringLiteral("cfc_editor_road_online"));
    c->GoOffline();
}

}  // namespace
