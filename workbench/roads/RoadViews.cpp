// The views a user reads beside the editors: what the sample's windows show
// after a declaration made from a diagram, after a compile and while the
// simulation runs, and what stays of it after leaving.

#include "RoadSteps.h"

#include <cfc/CFCElements.h>
#include <iectextedit/CSTTextEdit.h>
#include <ladder/CLDPOU.h>
#include <ladder/CLDView.h>
#include <ladder/LDElements.h>
#include <sfc/SFCTransition.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTextEdit>
#include <QTreeView>

namespace {

using vp::road::Road;

QTreeView* variableTable(QWidget* window)
{
    if (!window)
        return nullptr;
    for (QTreeView* view : window->findChildren<QTreeView*>())
        if (view->inherits("CVarBaseView") && view->isVisible())
            return view;
    return nullptr;
}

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
    QTextEdit* editor = nullptr;
    road.waitUntil(
        [chart, &editor] {
            editor = qobject_cast<QTextEdit*>(QApplication::focusWidget());
            return editor && chart->isAncestorOf(editor) && editor->isVisible();
        },
        QStringLiteral("the text opens for editing in place"));
    road.key(Qt::Key_A, Qt::ControlModifier);
    road.type(typed);
    road.key(Qt::Key_Return);
}

template <typename T>
QList<T*> itemsOf(QGraphicsView* chart)
{
    QList<T*> found;
    if (chart && chart->scene())
        for (QGraphicsItem* item : chart->scene()->items(Qt::AscendingOrder))
            if (auto* t = dynamic_cast<T*>(item))
                found << t;
    return found;
}

QString accessText(Road& road)
{
    QStringList texts;
    for (QLabel* label : road.main()->statusBar()->findChildren<QLabel*>())
        texts << label->text();
    return texts.join(QLatin1Char('|'));
}

}  // namespace

VP_ROAD(online_views)
{
    const QString project = road.rowTexts().value(0);

    // CFC: the output Scaled retyped as Scaled2, declared by the dialog.
    roads::openPou(road, QStringLiteral("Scaler"));
    QGraphicsView* cfc = road.activeChart();
    road.require(cfc != nullptr, QStringLiteral("Scaler shows its chart"));
    CCFCOutput* output = itemsOf<CCFCOutput>(cfc).value(0);
    road.require(output != nullptr, QStringLiteral("Scaler has an output element"));
    answerDeclaration(road, QStringLiteral("Scaled2"), QStringLiteral("INT"));
    retype(road, cfc, output->sceneBoundingRect(), output->GetTextRect(), QStringLiteral("Scaled2"));
    road.waitUntil([&road] { return road.dialogsDone(); }, QStringLiteral("the declaration of Scaled2 is asked"));
    QTreeView* table = variableTable(road.activeWorkWindow());
    road.check(road.waitFor([&] { return tableNames(table).contains(QStringLiteral("Scaled2")); }, 20000),
               QStringLiteral("Scaler's table lists Scaled2 at once (%1)").arg(tableNames(table).join(',')));

    // SFC
    roads::openPou(road, QStringLiteral("SEQ"));
    QGraphicsView* sfc = road.activeChart();
    CSFCTransition* start = nullptr;
    for (CSFCElement* e : roads::sfcElements(sfc))
        if (auto* t = qobject_cast<CSFCTransition*>(e); t && t->GetTransText() == QLatin1String("Start"))
            start = t;
    road.require(start != nullptr, QStringLiteral("SEQ has the transition Start"));
    answerDeclaration(road, QStringLiteral("Go"), QStringLiteral("BOOL"));
    retype(road, sfc, start->sceneBoundingRect(), start->GetTextRect(), QStringLiteral("Start AND Go"));
    road.waitUntil([&road] { return road.dialogsDone(); }, QStringLiteral("the declaration of Go is asked"));
    table = variableTable(road.activeWorkWindow());
    road.check(road.waitFor([&] { return tableNames(table).contains(QStringLiteral("Go")); }, 20000),
               QStringLiteral("SEQ's table lists Go at once (%1)").arg(tableNames(table).join(',')));

    // ST
    QWidget* main = roads::openPou(road, QStringLiteral("Main"));
    CSTTextEdit* text = main ? main->findChild<CSTTextEdit*>() : nullptr;
    road.require(text != nullptr, QStringLiteral("Main opens in the ST editor"));
    road.click(text->viewport(), text->viewport()->rect().center());
    road.key(Qt::Key_End, Qt::ControlModifier);
    const QString typed = QStringLiteral("\nCounter := ;");
    road.type(typed);
    roads::compile(road);
    road.check(road.waitFor([&] { return !text->errorLines().isEmpty(); }, 20000), QStringLiteral("marked"));
    for (int i = 0; i < typed.size(); ++i)
        road.key(Qt::Key_Backspace);
    const QString clean = roads::compile(road);
    road.note(clean);
    road.waitRefresh(2);
    road.check(text->errorLines().isEmpty(), QStringLiteral("clean compile clears marks"));

    // cross ref
    road.menu({QStringLiteral("工程"), QStringLiteral("查看交叉引用表")});
    QWidget* cross = nullptr;
    road.waitUntil([&] { cross = road.activeWorkWindow(); return cross && cross->inherits("CCrossReferenceWorkWin"); },
                   QStringLiteral("cross ref opens"));
    auto* exact = cross->findChild<QCheckBox*>(QStringLiteral("m_checkBox"));
    if (exact && exact->isChecked())
        road.click(exact, QPoint(5, exact->height() / 2));
    road.clickButton(cross, QStringLiteral("查找"));
    auto* results = cross->findChild<QTableView*>(QStringLiteral("m_ResultTableView"));
    road.waitFor([&] { return results && results->model()->rowCount() > 0; }, 20000);
    QStringList pous;
    for (int r = 0; results && r < results->model()->rowCount(); ++r) {
        const QString p = results->model()->index(r, 4).data().toString();
        if (!pous.contains(p))
            pous << p;
    }
    road.note(QStringLiteral("POU column: ") + pous.join(QStringLiteral(", ")));
    road.shot(QStringLiteral("crossref"));

    roads::startSimulation(road);
    road.doubleClickRow(road.requireRow({project, QStringLiteral("程序块"), QStringLiteral("SEQ(PRG)"),
                                         QStringLiteral("LampAct(ACTION)")}));
    CLDView* ld = nullptr;
    road.waitUntil([&] {
        ld = qobject_cast<CLDView*>(road.activeChart());
        return ld && ld->GetPOU() && ld->GetPOU()->GetPOUName().contains(QStringLiteral("LampAct"), Qt::CaseInsensitive);
    }, QStringLiteral("LampAct opens"));
    road.note(QStringLiteral("title: ") + road.activeWorkTitle());
    const bool shown = road.waitFor([&] {
        for (CLDElement* e : ld->GetPOU()->Elements())
            if (auto* c = qobject_cast<CLDContact*>(e); c && !c->IsDetached() && c->OnlineValue(ld->GetPOU()) == QLatin1String("TRUE"))
                return true;
        return false;
    }, 30000);
    road.check(shown, QStringLiteral("LampAct's contact On shows TRUE"));
    road.note(QStringLiteral("changed %1 forbidden %2 father %3").arg(ld->GetPOU()->IsPOUChanged()).arg(ld->GetPOU()->IsPOUForbidden()).arg(ld->GetPOU()->GetFatherPOU() ? ld->GetPOU()->GetFatherPOU()->GetPOUName() : QString("-")));
    road.shot(QStringLiteral("lampact"));
    road.note(QStringLiteral("status online: ") + accessText(road));
    roads::leaveSimulation(road);
    road.waitRefresh(2);
    road.note(QStringLiteral("status offline: ") + accessText(road));
}

#include <QTableWidget>
VP_ROAD(probe_marks)
{
    QWidget* main = roads::openPou(road, QStringLiteral("Main"));
    CSTTextEdit* text = main ? main->findChild<CSTTextEdit*>() : nullptr;
    road.require(text != nullptr, QStringLiteral("Main opens in the ST editor"));
    auto lines = [&] { QStringList l; for (int i : text->errorLines()) l << QString::number(i); return l.join(','); };
    road.click(text->viewport(), text->viewport()->rect().center());
    road.key(Qt::Key_End, Qt::ControlModifier);
    road.type(QStringLiteral("\nCounter := ;"));
    roads::compile(road);
    road.note(QStringLiteral("after error compile: ") + lines());
    QTableWidget* table = nullptr;
    for (QTableWidget* t : road.main()->findChildren<QTableWidget*>())
        if (t->inherits("CSyntaxTableWidget"))
            table = t;
    int row = -1;
    for (int r = 0; r < table->rowCount() && row < 0; ++r) {
        const QString line = table->item(r, 0) ? table->item(r, 0)->text() : QString();
        if (!line.contains(QStringLiteral("检查")) && !line.contains(QStringLiteral("编译")) && !line.isEmpty())
            row = r;
    }
    road.require(row >= 0, "row");
    text->setCursorPosition(0, 0);
    table->scrollToItem(table->item(row, 0));
    const QPoint at = table->visualItemRect(table->item(row, 0)).center();
    road.click(table->viewport(), at);
    road.doubleClick(table->viewport(), at);
    road.waitRefresh(2);
    int l = 0, c0 = 0;
    text->getCursorPosition(&l, &c0);
    road.note(QStringLiteral("after jump: %1 cursor %2,%3 focus %4").arg(lines()).arg(l).arg(c0).arg(QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "-"));
    road.click(text->viewport(), QPoint(text->viewport()->width() - 5, 5));
    text->setCursorPosition(l, 0);
    road.key(Qt::Key_End);
    for (int i = 0; i < 13; ++i)
        road.key(Qt::Key_Backspace);
    road.note(QStringLiteral("text end: ") + text->text().right(40));
    QString c = roads::compile(road);
    road.note(QStringLiteral("after clean compile: ") + lines() + " " + c.section('\n', 0, 0));
    road.shot("marks");
}
