// The views a user reads beside the editors: what the sample's windows show
// after a declaration made from a diagram, after a compile and while the
// simulation runs, and what stays of it after leaving.

#include "RoadSteps.h"

#include <cfc/CFCElements.h>
#include <ladder/CLDPOU.h>
#include <ladder/CLDView.h>
#include <ladder/LDElements.h>
#include <ladder/LDHelpers.h>
#include <sfc/SFCTransition.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTextEdit>
#include <QTreeView>

namespace {

using vp::road::Road;

QStringList tableNames(QTreeView* table)
{
    QStringList names;
    QAbstractItemModel* model = table ? table->model() : nullptr;
    for (int row = 0; model && row < model->rowCount(); ++row)
        names << model->index(row, 0).data().toString();
    return names;
}

void answerDeclaration(Road& road, const QString& name, const QString& type)
{
    road.onDialog([](QWidget* w) { return w->inherits("CDlgAutoVarDeclare"); }, [&road, name, type](QWidget* dialog) {
        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("type"));
        road.require(types && types->lineEdit(), QStringLiteral("the declaration dialog has its type field"));
        road.click(types->lineEdit(), types->lineEdit()->rect().center());
        road.key(Qt::Key_A, Qt::ControlModifier);
        road.type(type);
        road.shot(QStringLiteral("declare_") + name, dialog);
        road.clickButton(dialog, QStringLiteral("确定"));
    });
}

// Opens the in-place editor over a text of the chart (a click selects the
// element, a double click on the text opens it), types the new text over the
// old one and commits it with Enter.
void retype(Road& road, QGraphicsView* chart, const QRectF& element, const QRectF& text, const QString& typed)
{
    road.click(chart->viewport(), chart->mapFromScene(element.center()));
    road.doubleClick(chart->viewport(), chart->mapFromScene(text.center()));
    roads::typeInPlace(road, chart, typed, QStringLiteral("the text opens for editing in place"));
}

// The texts of the status bar's fields.
QStringList statusTexts(Road& road)
{
    QStringList texts;
    for (QLabel* label : road.main()->statusBar()->findChildren<QLabel*>())
        texts << label->text();
    return texts;
}

// The pixels of the chart's viewport in the colour of the energy flow:
// the power flow and the TRUE values an LD diagram shows online.
int energyPixels(QGraphicsView* chart)
{
    const QImage image = chart->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb energy = GetLDColor(12).rgb();
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            count += (line[x] & 0xffffff) == (energy & 0xffffff);
    }
    return count;
}

}  // namespace

// What the sample's windows show beside their editors: the table of a CFC
// and of an SFC program after a declaration made from the chart, the
// cross-reference's POU column and an action's window title, an LD
// action's values online, and the status bar's access field after leaving
// the simulation.
VP_ROAD(online_views)
{
    const QString project = road.rowTexts().value(0);

    // CFC: the output Scaled retyped as Scaled2, declared by the dialog.
    roads::openPou(road, QStringLiteral("Scaler"));
    QGraphicsView* cfc = road.activeChart();
    road.require(cfc != nullptr, QStringLiteral("Scaler shows its chart"));
    CCFCOutput* output = roads::itemsOf<CCFCOutput>(cfc).value(0);
    road.require(output != nullptr, QStringLiteral("Scaler has an output element"));
    QTreeView* table = roads::variableTable(road.activeWorkWindow());
    road.require(table != nullptr, QStringLiteral("Scaler's window has its table"));
    answerDeclaration(road, QStringLiteral("Scaled2"), QStringLiteral("INT"));
    retype(road, cfc, output->sceneBoundingRect(), output->GetTextRect(), QStringLiteral("Scaled2"));
    road.waitUntil([&road] { return road.dialogsDone(); }, QStringLiteral("the declaration of Scaled2 is asked"));
    road.check(road.waitFor([&] { return tableNames(table).contains(QStringLiteral("Scaled2")); }),
               QStringLiteral("Scaler's table lists Scaled2 at once (lists %1)").arg(tableNames(table).join(',')));
    road.shot(QStringLiteral("scaler_declared"));

    // SFC: the transition Start retyped as Start AND Go, Go declared.
    roads::openPou(road, QStringLiteral("SEQ"));
    QGraphicsView* sfc = road.activeChart();
    CSFCTransition* start = nullptr;
    for (CSFCElement* e : roads::sfcElements(sfc))
        if (auto* t = qobject_cast<CSFCTransition*>(e); t && t->GetTransText() == QLatin1String("Start"))
            start = t;
    road.require(start != nullptr, QStringLiteral("SEQ has the transition Start"));
    table = roads::variableTable(road.activeWorkWindow());
    road.require(table != nullptr, QStringLiteral("SEQ's window has its table"));
    answerDeclaration(road, QStringLiteral("Go"), QStringLiteral("BOOL"));
    retype(road, sfc, start->sceneBoundingRect(), start->GetTextRect(), QStringLiteral("Start AND Go"));
    road.waitUntil([&road] { return road.dialogsDone(); }, QStringLiteral("the declaration of Go is asked"));
    road.check(road.waitFor([&] { return tableNames(table).contains(QStringLiteral("Go")); }),
               QStringLiteral("SEQ's table lists Go at once (lists %1)").arg(tableNames(table).join(',')));
    road.shot(QStringLiteral("seq_declared"));

    // The cross-reference after a compile: every POU by its name, type
    // and kind of file.
    const QString compiled = roads::compile(road);
    road.require(compiled.startsWith(QStringLiteral("  0 错误")) || compiled.contains(QStringLiteral("- 0错误")),
                 QStringLiteral("the sample compiles:\n%1").arg(compiled));
    road.menu({QStringLiteral("工程"), QStringLiteral("查看交叉引用表")});
    QWidget* cross = nullptr;
    road.waitUntil(
        [&] {
            cross = road.activeWorkWindow();
            return cross && cross->inherits("CCrossReferenceWorkWin");
        },
        QStringLiteral("the cross-reference window opens"));
    auto* exact = cross->findChild<QCheckBox*>(QStringLiteral("m_checkBox"));
    road.require(exact != nullptr, QStringLiteral("the window has its exact-search box"));
    // Exact search off: the empty name finds every place.
    if (exact->isChecked())
        road.click(exact, QPoint(5, exact->height() / 2));
    road.clickButton(cross, QStringLiteral("查找"));
    auto* results = cross->findChild<QTableView*>(QStringLiteral("m_ResultTableView"));
    road.require(results != nullptr, QStringLiteral("the window has its result table"));
    road.waitUntil([&] { return results->model()->rowCount() > 0; }, QStringLiteral("the search lists places"));
    QStringList pous;
    for (int r = 0; r < results->model()->rowCount(); ++r) {
        const QString pou = results->model()->index(r, 4).data().toString();
        if (!pous.contains(pou))
            pous << pou;
    }
    road.shot(QStringLiteral("crossref"));
    for (const char* expected : {"Main(PRG).st", "SEQ(PRG).sfc", "SEQ.FillAct(ACTION).st", "SEQ.LampAct(ACTION).ld"})
        road.check(pous.contains(QLatin1String(expected)),
                   QStringLiteral("the POU column reads %1 (reads %2)").arg(QLatin1String(expected), pous.join(", ")));

    // LampAct opened from the tree, online: its title names it, its
    // diagram shows the values and the power flow.
    roads::startSimulation(road);
    road.doubleClickRow(road.requireRow(
        {project, QStringLiteral("程序块"), QStringLiteral("SEQ(PRG)"), QStringLiteral("LampAct(ACTION)")}));
    CLDView* ld = nullptr;
    road.waitUntil(
        [&] {
            ld = qobject_cast<CLDView*>(road.activeChart());
            return ld && ld->GetPOU() && ld->GetPOU()->GetPOUName() == QLatin1String("SEQ.LampAct");
        },
        QStringLiteral("LampAct opens in the LD editor"));
    road.check(road.activeWorkTitle() == QLatin1String("SEQ.LampAct(ACTION).ld"),
               QStringLiteral("LampAct's window is titled SEQ.LampAct(ACTION).ld (titled %1)").arg(road.activeWorkTitle()));
    // On is TRUE in the sample: the contact conducts.
    int pixels = 0;
    const bool flows = road.waitFor([&] { return (pixels = energyPixels(ld)) > 0; });
    road.check(flows, QStringLiteral("LampAct's diagram shows its values and power flow online (%1 pixels)").arg(pixels));
    road.shot(QStringLiteral("lampact_online"));
    road.check(statusTexts(road).contains(QStringLiteral("读写")),
               QStringLiteral("online the status bar grants 读写 (%1)").arg(statusTexts(road).join('|')));

    roads::leaveSimulation(road);
    road.waitUntil([&] { return statusTexts(road).contains(QStringLiteral("离线")); },
                   QStringLiteral("the status bar shows 离线"));
    road.check(!statusTexts(road).contains(QStringLiteral("读写")),
               QStringLiteral("offline the status bar shows 离线 and no access (%1)").arg(statusTexts(road).join('|')));
    road.shot(QStringLiteral("offline"));
}
