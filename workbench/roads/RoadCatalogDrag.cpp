// Devices dragged from the panel "设备库" onto the hardware tree with the
// mouse: where a node takes the device it is added as the add dialog adds
// it; elsewhere the cursor says no and nothing changes; where the add path
// refuses, its message says why.

#include "RoadSteps.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QDockWidget>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMouseEvent>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <functional>

namespace {

using vp::road::Road;

QTreeView* libraryTree(Road& road)
{
    QDockWidget* dock = road.dock(QStringLiteral("设备库"));
    road.require(dock != nullptr, QStringLiteral("the main window has the panel 设备库"));
    // The panel shares its place with the library panel: its tab brings it
    // to the front.
    if (dock->visibleRegion().isEmpty()) {
        for (QTabBar* bar : road.main()->findChildren<QTabBar*>()) {
            for (int tab = 0; tab < bar->count(); ++tab)
                if (bar->isVisible() && bar->tabText(tab) == QStringLiteral("设备库"))
                    road.click(bar, bar->tabRect(tab).center());
        }
        road.waitUntil([dock] { return !dock->visibleRegion().isEmpty(); },
                       QStringLiteral("the panel 设备库 is in front"));
    }
    auto* tree = dock->widget() ? dock->widget()->findChild<QTreeView*>() : nullptr;
    road.require(tree != nullptr, QStringLiteral("the panel 设备库 shows a tree"));
    return tree;
}

// The device's first row in the panel, shown.
QModelIndex libraryRow(Road& road, QTreeView* library, const QString& device)
{
    QAbstractItemModel* model = library->model();
    const QModelIndexList hits = model->match(model->index(0, 0), Qt::DisplayRole, device, 1,
                                              Qt::MatchExactly | Qt::MatchRecursive);
    if (hits.isEmpty())
        road.abort(QStringLiteral("the panel 设备库 lists no %1:\n%2").arg(device, Road::dumpItems(library)));
    library->scrollTo(hits.first());
    Road::settle();
    return hits.first();
}

void sendMouse(QWidget* widget, QEvent::Type type, const QPoint& pos, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QCursor::setPos(widget->mapToGlobal(pos));
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QSpontaneKeyEvent::setSpontaneous(&event);
    QApplication::sendEvent(widget, &event);
}

struct DragRun {
    bool started = false;         // the drag's own loop ran
    Qt::CursorShape cursor = Qt::ArrowCursor;  // over the target, before the release
    Qt::DropAction result = Qt::IgnoreAction;
};

// Presses on the device's row of the panel and moves the mouse off it, which
// starts the drag; Qt's drag manager then runs a loop of its own until the
// button comes up, so the rest of the hand's way (the moves to the tree row
// and the release over it) is played from inside that loop. The cursor the
// drag shows over the row is kept.
DragRun dragOnto(Road& road, const QString& device, QWidget* to, const QPoint& end, const QString& where)
{
    QTreeView* library = libraryTree(road);
    const QModelIndex item = libraryRow(road, library, device);
    QWidget* from = library->viewport();
    const QPoint start = library->visualRect(item).center();

    DragRun run;
    bool pressing = false;
    auto steer = [&] {
        if (!pressing)
            return;  // the drag never began: the moves below came back
        run.started = true;
        const QPoint begin = to->mapFromGlobal(from->mapToGlobal(start));
        const int steps = 8;
        for (int i = 1; i <= steps; ++i) {
            sendMouse(to, QEvent::MouseMove, begin + (end - begin) * i / steps, Qt::NoButton, Qt::LeftButton);
            Road::settle();
        }
        if (const QCursor* cursor = QGuiApplication::overrideCursor())
            run.cursor = cursor->shape();
        road.shot(QStringLiteral("drag_%1_over_%2").arg(device, where));
        sendMouse(to, QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton);
    };
    QTest::mouseMove(from, start);
    sendMouse(from, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    QTimer::singleShot(0, library, steer);
    pressing = true;
    const int step = QApplication::startDragDistance() + 2;
    for (int i = 1; i <= 4 && !run.started; ++i)
        sendMouse(from, QEvent::MouseMove, start + QPoint(step * i, 0), Qt::NoButton, Qt::LeftButton);
    pressing = false;
    if (!run.started)
        sendMouse(from, QEvent::MouseButtonRelease, start + QPoint(step * 4, 0), Qt::LeftButton, Qt::NoButton);
    Road::settle();
    return run;
}

DragRun dragOnto(Road& road, const QString& device, const QModelIndex& row)
{
    QTreeView* tree = road.projectTree();
    tree->scrollTo(row);
    Road::settle();
    return dragOnto(road, device, tree->viewport(), tree->visualRect(row).center(), row.data().toString());
}

int childRows(Road& road, const QStringList& row)
{
    const QModelIndex parent = road.requireRow(row);
    return parent.model()->rowCount(parent);
}

}  // namespace

// A new NX776C project, saved: NX796C dragged onto the controller is added
// below it, selected, and the project is changed; dragged onto the
// controller's Ethernet port (which takes protocols only) or onto the work
// area the cursor is the forbidden one and nothing is added; NX791C, of which the controller takes
// one, dragged a second time is refused with the add path's message; a
// Modbus slave goes onto the Modbus master of the controller's COM1.
VP_ROAD(catalog_drag)
{
    const QString nx = QStringLiteral("Dd");
    roads::newProject(road, nx, {QStringLiteral("大型PLC系列"), QStringLiteral("NX776C")});
    roads::saveProject(road);
    road.check(!road.main()->windowTitle().endsWith(QLatin1Char('*')),
               QStringLiteral("the saved project is unchanged: ") + road.main()->windowTitle());
    const QStringList cpu = {nx, QStringLiteral("硬件配置"), QStringLiteral("NX776C")};

    const int before = childRows(road, cpu);
    DragRun run = dragOnto(road, QStringLiteral("NX796C"), road.requireRow(cpu));
    road.require(run.started, QStringLiteral("a press and moves on NX796C in 设备库 start a drag"));
    road.check(run.cursor == Qt::DragCopyCursor,
               QStringLiteral("the cursor over NX776C offers the copy (shape %1)").arg(int(run.cursor)));
    road.waitUntil([&] { return childRows(road, cpu) == before + 1; },
                   QStringLiteral("NX796C dropped on NX776C is added below it"));
    const QModelIndex current = road.projectTree()->currentIndex();
    road.check(current.data().toString().startsWith(QStringLiteral("NX796C")) &&
                   current.parent().data().toString().startsWith(QStringLiteral("NX776C")),
               QStringLiteral("the new NX796C below NX776C is the current row, not ") + current.data().toString());
    road.check(road.treeRow(cpu + QStringList{QStringLiteral("NX796C")}).isValid(),
               QStringLiteral("the tree shows NX776C → NX796C:\n") + road.dumpTree());
    road.check(road.main()->windowTitle().endsWith(QLatin1Char('*')),
               QStringLiteral("the drop changed the project: ") + road.main()->windowTitle());
    road.shot(QStringLiteral("dropped_nx796c"));

    // A port takes protocols, never a device of the library.
    const QStringList ethernet = cpu + QStringList{QStringLiteral("Ethernet")};
    const QString treeBefore = road.dumpTree();
    run = dragOnto(road, QStringLiteral("NX796C"), road.requireRow(ethernet));
    road.require(run.started, QStringLiteral("the second drag of NX796C starts"));
    road.check(run.cursor == Qt::ForbiddenCursor,
               QStringLiteral("the cursor over Ethernet is the forbidden one (shape %1)").arg(int(run.cursor)));
    Road::settle();
    road.check(road.dumpTree() == treeBefore, QStringLiteral("a drop on Ethernet adds nothing:\n") + road.dumpTree());
    // Nor does the rest of the window take a device.
    QWidget* area = road.main()->centralWidget();
    road.require(area != nullptr, QStringLiteral("the main window has its work area"));
    run = dragOnto(road, QStringLiteral("NX796C"), area, area->rect().center(), QStringLiteral("work_area"));
    road.require(run.started, QStringLiteral("the drag of NX796C onto the work area starts"));
    road.check(run.cursor == Qt::ForbiddenCursor,
               QStringLiteral("the cursor over the work area is the forbidden one (shape %1)").arg(int(run.cursor)));
    Road::settle();
    road.check(road.dumpTree() == treeBefore, QStringLiteral("a drop on the work area adds nothing"));

    // The controller takes one NX791C: the second is refused by the add
    // path, which says so.
    run = dragOnto(road, QStringLiteral("NX791C"), road.requireRow(cpu));
    road.require(run.started, QStringLiteral("the drag of NX791C starts"));
    road.waitUntil([&] { return road.treeRow(cpu + QStringList{QStringLiteral("NX791C")}).isValid(); },
                   QStringLiteral("the first NX791C dropped on NX776C is added"));
    const int withOne = childRows(road, cpu);
    QString refusal;
    road.onDialog(Road::messageContaining(QStringLiteral("NX791C")), [&road, &refusal](QWidget* box) {
        refusal = Road::widgetTexts(box);
        road.shot(QStringLiteral("drop_refused"), box);
        road.clickButton(box, QStringLiteral("确定"));
    });
    run = dragOnto(road, QStringLiteral("NX791C"), road.requireRow(cpu));
    road.require(run.started, QStringLiteral("the second drag of NX791C starts"));
    road.waitUntil([&road] { return road.dialogsDone(); }, QStringLiteral("the second NX791C is refused with a message"));
    road.check(refusal.contains(QStringLiteral("已达到NX791C最大设备数量1个")),
               QStringLiteral("the refusal names the limit: ") + refusal);
    Road::settle();
    road.check(childRows(road, cpu) == withOne, QStringLiteral("the refused NX791C is not added:\n") + road.dumpTree());

    // A Modbus slave dragged onto the master on the controller's COM1 takes
    // the station address the add dialog proposes.
    const QStringList com1 = cpu + QStringList{QStringLiteral("COM1")};
    roads::addDevice(road, com1, {QStringLiteral("协议"), QStringLiteral("ModbusRTU_Master")});
    const QStringList modbus = com1 + QStringList{QStringLiteral("ModbusRTU_Master")};
    run = dragOnto(road, QStringLiteral("ModbusSlave_RTU"), road.requireRow(modbus));
    road.require(run.started, QStringLiteral("the drag of ModbusSlave_RTU starts"));
    road.check(run.cursor == Qt::DragCopyCursor,
               QStringLiteral("the cursor over ModbusRTU_Master offers the copy (shape %1)").arg(int(run.cursor)));
    road.waitUntil([&] { return childRows(road, modbus) == 1; },
                   QStringLiteral("ModbusSlave_RTU dropped on ModbusRTU_Master is added below it"));
    road.check(road.treeRow(modbus + QStringList{QStringLiteral("ModbusSlave_RTU")}).isValid(),
               QStringLiteral("the tree shows ModbusRTU_Master → ModbusSlave_RTU:\n") + road.dumpTree());
    road.shot(QStringLiteral("hardware_after_drops"));
}
