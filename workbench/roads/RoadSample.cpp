// The sample as a user first meets it: each of its four POUs opens from the
// tree with its whole chart inside the view at its normal size; edits by
// mouse and keys survive save, close and reopen.

#include "RoadSteps.h"

#include <cfc/CFCBox.h>
#include <cfc/CFCElement.h>
#include <cfc/CFCLine.h>
#include <cfc/CFCPin.h>
#include <ladder/CLDPOU.h>
#include <ladder/LDElements.h>
#include <sfc/SFCStep.h>

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QMainWindow>
#include <QScrollBar>
#include <QTextEdit>

#include <algorithm>

namespace {

using vp::road::Road;

QsciScintilla* stEditor(QWidget* window)
{
    return window ? window->findChild<QsciScintilla*>() : nullptr;
}

// The LD header's comment field wraps at a fixed width of layout units,
// whatever the view's width, so it may reach past the view's right edge
// while the networks and the title fit. What the user must see is the
// networks, the title and the start of the comment field.
QRect ldContentOnScreen(QGraphicsView* chart, QRect* commentField)
{
    QRectF scene;
    bool header = false;
    for (QGraphicsItem* item : chart->scene()->items()) {
        if (!item->isVisible() || item->parentItem())
            continue;
        if (auto* comment = dynamic_cast<CLDPOUCommentItem*>(item)) {
            if (CLDPOU* owner = comment->GetOwner()) {
                header = true;
                scene = scene.united(comment->mapRectToScene(owner->GetTitleRect()));
                if (commentField)
                    *commentField = chart->mapFromScene(comment->mapRectToScene(owner->GetCommentRect())).boundingRect();
            }
            continue;
        }
        scene = scene.united(item->sceneBoundingRect());
    }
    return header ? chart->mapFromScene(scene).boundingRect() : QRect();
}

// The chart is drawn inside the viewport, neither cut nor shrunk to a dot:
// its items' rectangle lies inside the view and is at least a text line high
// and wide, and the chart's area holds ink.
enum class Fit { Whole, Drawn };

void expectChartInView(Road& road, const QString& pou, Fit fit = Fit::Whole)
{
    QGraphicsView* chart = road.activeChart();
    road.require(chart != nullptr, QStringLiteral("%1 shows a chart").arg(pou));
    Road::settle();
    QRect commentField;
    const QRect ldContent = ldContentOnScreen(chart, &commentField);
    const QRect drawn = ldContent.isNull() ? Road::chartOnScreen(chart) : ldContent;
    if (!ldContent.isNull() && fit == Fit::Whole)
        road.check(chart->viewport()->rect().contains(commentField.topLeft()),
                   QStringLiteral("%1: the POU comment field starts in the view (%2,%3)")
                       .arg(pou)
                       .arg(commentField.x())
                       .arg(commentField.y()));
    const QRect view = chart->viewport()->rect();
    const int line = chart->fontMetrics().height();
    if (fit == Fit::Whole)
        road.check(view.contains(drawn), QStringLiteral("%1: the whole chart (%2,%3 %4x%5) lies inside the view (%6x%7)")
                                         .arg(pou)
                                         .arg(drawn.x())
                                         .arg(drawn.y())
                                         .arg(drawn.width())
                                         .arg(drawn.height())
                                         .arg(view.width())
                                         .arg(view.height()));
    road.check(drawn.height() >= line && drawn.width() >= 2 * line && drawn.height() < 20 * view.height(),
               QStringLiteral("%1: the chart has its normal size (%2x%3, a text line %4)")
                   .arg(pou)
                   .arg(drawn.width())
                   .arg(drawn.height())
                   .arg(line));
    road.check(Road::inkPixels(chart->viewport(), drawn.intersected(view)) > 50,
               QStringLiteral("%1: the chart is drawn (ink in its area)").arg(pou));
    road.shot(pou);
}

CSFCStep* stepNamed(QGraphicsView* chart, const QString& name)
{
    for (CSFCElement* e : roads::sfcElements(chart))
        if (auto* step = qobject_cast<CSFCStep*>(e))
            if (name.isEmpty() || step->GetStepName() == name)
                return step;
    return nullptr;
}

// The chart's steps with their rectangles, as text to compare.
QString sfcSteps(QGraphicsView* chart)
{
    QStringList steps;
    for (CSFCElement* e : roads::sfcElements(chart))
        if (auto* step = qobject_cast<CSFCStep*>(e)) {
            const QRectF r = step->sceneBoundingRect();
            steps << QStringLiteral("%1@%2,%3").arg(step->GetStepName()).arg(r.x()).arg(r.y());
        }
    return steps.join(QLatin1Char(' '));
}

QList<CLDContact*> ldContacts(QGraphicsView* chart)
{
    QList<CLDContact*> contacts = roads::itemsOf<CLDContact>(chart);
    std::sort(contacts.begin(), contacts.end(), [](const CLDContact* a, const CLDContact* b) {
        return a->GetRect().x() < b->GetRect().x();
    });
    return contacts;
}

// The rung's contacts with their places, as text to compare.
QString ldContactsText(QGraphicsView* chart)
{
    QStringList out;
    for (const CLDContact* contact : ldContacts(chart))
        out << QStringLiteral("%1@%2,%3").arg(contact->GetText()).arg(contact->GetRect().x()).arg(contact->GetRect().y());
    return out.join(QLatin1Char(' '));
}

// The CFC chart's elements with their places and the number of lines, as
// text to compare.
QString cfcChart(QGraphicsView* chart)
{
    QStringList out;
    QList<CCFCElement*> elements = roads::itemsOf<CCFCElement>(chart);
    std::sort(elements.begin(), elements.end(), [](const CCFCElement* a, const CCFCElement* b) { return a->GetID() < b->GetID(); });
    for (const CCFCElement* e : elements)
        out << QStringLiteral("%1#%2@%3,%4")
                   .arg(QString::fromLatin1(e->metaObject()->className()))
                   .arg(e->GetID())
                   .arg(e->sceneBoundingRect().x())
                   .arg(e->sceneBoundingRect().y());
    out << QStringLiteral("lines %1").arg(roads::itemsOf<CCFCLine>(chart).size());
    return out.join(QLatin1Char(' '));
}

// A new box placed below the chart by Ctrl+B and a click, and a line to it.
void addCfcBox(Road& road, QGraphicsView* chart)
{
    const QList<CCFCBox*> boxesBefore = roads::itemsOf<CCFCBox>(chart);
    const QRect drawn = Road::chartOnScreen(chart);
    const QPoint spot(drawn.left() + drawn.width() / 2, qMin(drawn.bottom() + 60, chart->viewport()->height() - 40));
    road.click(chart->viewport(), spot);
    road.key(Qt::Key_B, Qt::ControlModifier);
    road.click(chart->viewport(), spot);
    CCFCBox* box = nullptr;
    road.check(road.waitFor([&] {
        for (CCFCBox* b : roads::itemsOf<CCFCBox>(chart))
            if (!boxesBefore.contains(b))
                box = b;
        return box != nullptr;
    }),
               QStringLiteral("Ctrl+B and a click place a new box in the CFC chart"));
    road.key(Qt::Key_Escape);
    if (!box)
        return;
    // A line from the new box's first input to the output of an input
    // element, drawn by a drag from pin to pin.
    CCFCInputPin* target = nullptr;
    road.waitFor([&] {
        for (CCFCInputPin* pin : box->InputPins())
            if (!target && pin->IsVisible() && pin->GetPinRect().isValid())
                target = pin;
        return target != nullptr;
    });
    CCFCOutputPin* source = nullptr;
    for (CCFCElement* e : roads::itemsOf<CCFCElement>(chart))
        if (e->inherits("CCFCInput") && e->GetOutputPin(0) && e->GetOutputPin(0)->GetPinRect().isValid() && !source)
            source = e->GetOutputPin(0);
    road.require(target && source, QStringLiteral("the new box has an input and the chart an output to join"));
    const int linesBefore = roads::itemsOf<CCFCLine>(chart).size();
    roads::drag(road, chart->viewport(), chart->mapFromScene(target->GetPinRect().center()),
                chart->mapFromScene(source->GetPinRect().center()));
    road.check(road.waitFor([&] { return roads::itemsOf<CCFCLine>(chart).size() > linesBefore; }),
               QStringLiteral("a drag from the new box's input to an output draws a line (%1)").arg(cfcChart(chart)));
    road.shot(QStringLiteral("Scaler_edited"));
}

}  // namespace

VP_ROAD(sample_edit)
{
    const QString file = road.installDir() + QStringLiteral("/project/Sample/Sample.vpk");

    // ST: the whole text in view; a statement typed at its end.
    QWidget* main = roads::openPou(road, QStringLiteral("Main"));
    QsciScintilla* text = stEditor(main);
    road.require(text != nullptr, QStringLiteral("Main opens in the ST editor"));
    road.check(!text->text().trimmed().isEmpty() && text->verticalScrollBar()->value() == 0,
               QStringLiteral("Main shows its text from the first line"));
    road.shot(QStringLiteral("Main"));
    road.click(text->viewport(), text->viewport()->rect().center());
    road.key(Qt::Key_End, Qt::ControlModifier);
    road.type(QStringLiteral("\nCounter := Counter;"));
    const QString stAfter = text->text();
    road.check(stAfter.contains(QStringLiteral("Counter := Counter;")), QStringLiteral("the typed statement is in Main"));
    road.check(road.main()->windowTitle().endsWith(QLatin1Char('*')),
               QStringLiteral("the title marks the project changed after typing (%1)").arg(road.main()->windowTitle()));

    // SFC: the chart in view; a step renamed in place.
    roads::openPou(road, QStringLiteral("SEQ"));
    // SEQ's place in the view has a road of its own (sample_seq_fit).
    expectChartInView(road, QStringLiteral("SEQ"), Fit::Drawn);
    QGraphicsView* chart = road.activeChart();
    CSFCStep* step = stepNamed(chart, QString());
    road.require(step != nullptr, QStringLiteral("SEQ has a step"));
    const QString oldName = step->GetStepName();
    road.click(chart->viewport(), chart->mapFromScene(step->sceneBoundingRect().center()));
    road.doubleClick(chart->viewport(), chart->mapFromScene(step->GetNameRect().center()));
    QTextEdit* edit = nullptr;
    road.waitUntil(
        [chart, &edit] {
            edit = qobject_cast<QTextEdit*>(QApplication::focusWidget());
            return edit && chart->isAncestorOf(edit);
        },
        QStringLiteral("the step's name opens for editing in place"));
    road.key(Qt::Key_A, Qt::ControlModifier);
    road.type(oldName + QStringLiteral("X"));
    road.key(Qt::Key_Return);
    road.waitFor([step, oldName] { return step->GetStepName() != oldName; });
    road.check(step->GetStepName() == oldName + QStringLiteral("X"),
               QStringLiteral("the step is renamed to %1").arg(step->GetStepName()));
    const QString sfcAfter = sfcSteps(chart);

    // LD: the chart in view; the first contact's operand typed anew in
    // place (a press on its name, the name, Enter).
    roads::openPou(road, QStringLiteral("LampCtl"));
    expectChartInView(road, QStringLiteral("LampCtl"));
    QGraphicsView* ld = road.activeChart();
    const QList<CLDContact*> contacts = ldContacts(ld);
    road.require(!contacts.isEmpty(), QStringLiteral("LampCtl has a contact"));
    CLDContact* contact = contacts.first();
    const QString operand = contact->GetText() == QLatin1String("Lamp") ? QStringLiteral("Run") : QStringLiteral("Lamp");
    road.click(ld->viewport(), ld->mapFromScene(contact->GetTextRect().center()));
    roads::typeInPlace(road, ld, operand, QStringLiteral("the contact's operand opens for editing in place"));
    road.check(road.waitFor([ld, operand] {
        const QList<CLDContact*> now = ldContacts(ld);
        return !now.isEmpty() && now.first()->GetText() == operand;
    }),
               QStringLiteral("the contact reads %1 (%2)").arg(operand, ldContactsText(ld)));
    const QString ldAfter = ldContactsText(ld);
    road.shot(QStringLiteral("LampCtl_edited"));

    // CFC: the chart in view; a box with a line added.
    roads::openPou(road, QStringLiteral("Scaler"));
    expectChartInView(road, QStringLiteral("Scaler"));
    addCfcBox(road, road.activeChart());
    const QString cfcAfter = cfcChart(road.activeChart());

    roads::saveProject(road);
    roads::closeProject(road);
    roads::openProject(road, file);

    QWidget* again = roads::openPou(road, QStringLiteral("Main"));
    road.check(stEditor(again) && stEditor(again)->text() == stAfter, QStringLiteral("Main reads as it was saved"));
    roads::openPou(road, QStringLiteral("SEQ"));
    road.check(sfcSteps(road.activeChart()) == sfcAfter,
               QStringLiteral("SEQ's steps and positions are as saved: %1 / %2").arg(sfcSteps(road.activeChart()), sfcAfter));
    expectChartInView(road, QStringLiteral("SEQ_reopened"), Fit::Drawn);
    roads::openPou(road, QStringLiteral("LampCtl"));
    road.check(ldContactsText(road.activeChart()) == ldAfter,
               QStringLiteral("LampCtl's contacts and places are as saved: %1 / %2")
                   .arg(ldContactsText(road.activeChart()), ldAfter));
    expectChartInView(road, QStringLiteral("LampCtl_reopened"));
    roads::openPou(road, QStringLiteral("Scaler"));
    road.check(cfcChart(road.activeChart()) == cfcAfter,
               QStringLiteral("Scaler's elements, places and lines are as saved: %1 / %2")
                   .arg(cfcChart(road.activeChart()), cfcAfter));
    expectChartInView(road, QStringLiteral("Scaler_reopened"));
}

// The sample's SFC chart inside the SFC view of a maximized window.
VP_ROAD(sample_seq_fit)
{
    roads::openPou(road, QStringLiteral("SEQ"));
    expectChartInView(road, QStringLiteral("SEQ"));
}
