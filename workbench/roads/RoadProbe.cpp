/*
 * Records what the program shows, as raw material for writing other roads: menu texts, tree dumps,
 * context menus, dialog contents and compile output go into the road's notes. Apart from the
 * first, each road creates its own project and then reads rows by their path of texts. Dialogs are
 * handled in a fixed order: a handler is registered with onDialog, and then the menu entry that
 * opens the dialog is chosen.
 */
#include "RoadSteps.h"

#include <QAction>
#include <QDockWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

VP_ROAD(probe)
{
    QString menus;
    // A std::function, since the lambda has to call itself for submenus.
    std::function<void(QMenu*, int)> walk = [&](QMenu* m, int d) {
        for (QAction* a : m->actions()) {
            if (a->isSeparator())
                continue;
            // Indents by two spaces per level: a disabled entry directly under a menu bar title
            // has d = 1 and reads "  Text [grey]".
            menus += QString(d * 2, ' ') + a->text() + (a->isEnabled() ? "" : " [grey]") + "\n";
            if (a->menu())
                walk(a->menu(), d + 1);
        }
    };
    for (QAction* a : road.main()->menuBar()->actions()) {
        menus += a->text() + "\n";
        if (a->menu())
            walk(a->menu(), 1);
    }
    road.note(menus);
    road.note(road.dumpTree());
    road.shot("start");
}

VP_ROAD(probe_new)
{
    roads::newProject(road, QStringLiteral("Demo1"), {QStringLiteral("大型PLC系列"), QStringLiteral("NX776C")});
    road.note(road.dumpTree());
    road.note(roads::compile(road));
}

VP_ROAD(probe_hw)
{
    roads::newProject(road, QStringLiteral("Demo1"), {QStringLiteral("大型PLC系列"), QStringLiteral("NX776C")});
    for (const QStringList& path : QList<QStringList>{{"Demo1", "硬件配置"}, {"Demo1", "硬件配置", "NX776C_1"},
                                                       {"Demo1", "硬件配置", "NX776C_1", "COM1"},
                                                       {"Demo1", "硬件配置", "NX776C_1", "Ethernet"}}) {
        // The empty list names no entry to choose; only the menu's texts are wanted here.
        road.note(path.join("/") + ": " + road.rowMenu(road.requireRow(path), {}).join(", "));
    }
}

#include <QAbstractItemView>
#include <QDialog>
#include <QTabWidget>
#include <QTreeView>

// Notes what the row's 添加 dialog offers and leaves without confirming it. The handler holds path
// by value because it is stored before the dialog exists.
static void dumpAdd(vp::road::Road& road, const QStringList& path)
{
    road.onDialog([](QWidget* w) { return qobject_cast<QDialog*>(w) != nullptr; }, [&road, path](QWidget* d) {
        QString items;
        for (QAbstractItemView* v : d->findChildren<QAbstractItemView*>())
            items += vp::road::Road::dumpItems(v);
        road.note(path.join("/") + " 添加 → " + d->windowTitle() + ": " + vp::road::Road::widgetTexts(d) + "\n" + items);
        road.shot("add_" + path.last(), d);
        // A dialog without a 取消 button is closed directly, so that it does not stay open over the
        // next step.
        if (road.button(d, QStringLiteral("取消")))
            road.clickButton(d, QStringLiteral("取消"));
        else
            d->close();
    });
    road.rowMenu(road.requireRow(path), {QStringLiteral("添加")});
    vp::road::Road::settle();
}

VP_ROAD(probe_hw2)
{
    roads::newProject(road, QStringLiteral("Demo2"), {QStringLiteral("小型PLC系列"), QStringLiteral("BQ-656")});
    road.note(road.dumpTree());
    std::function<void(const QModelIndex&, QStringList)> walk = [&](const QModelIndex& parent, QStringList path) {
        for (int i = 0; i < road.projectTree()->model()->rowCount(parent); ++i) {
            const QModelIndex c = road.projectTree()->model()->index(i, 0, parent);
            QStringList p = path;
            p << c.data().toString();
            const QStringList texts = road.rowMenu(c, {});
            road.note(p.join("/") + ": " + texts.join(", "));
            if (texts.contains(QStringLiteral("添加")))
                dumpAdd(road, p);
            // Looks the row up again by its path: a QModelIndex is not meant to be kept across
            // model changes, and a menu and perhaps a dialog have run since c was taken.
            walk(road.treeRow(p), p);
        }
    };
    walk(road.requireRow({"Demo2", "硬件配置"}), {"Demo2", "硬件配置"});
}

// Picks item, a path of texts within the dialog's first item view, and confirms with 确定. A missing
// item aborts with a dump of what the view does hold.
static void addFromDialog(vp::road::Road& road, const QStringList& path, const QStringList& item)
{
    road.onDialog([](QWidget* w) { return qobject_cast<QDialog*>(w) != nullptr; }, [&road, path, item](QWidget* d) {
        QAbstractItemView* view = d->findChild<QAbstractItemView*>();
        road.require(view, "add dialog has a list");
        const QModelIndex row = road.itemRow(view, item);
        if (!row.isValid())
            road.abort("add dialog lacks " + item.join("/") + ": " + vp::road::Road::dumpItems(view));
        road.clickItem(view, row);
        road.clickButton(d, QStringLiteral("确定"));
    });
    road.rowMenu(road.requireRow(path), {QStringLiteral("添加")});
    road.requireDialogsDone("add " + item.join("/"));
}

VP_ROAD(probe_hw3)
{
    roads::newProject(road, QStringLiteral("Demo2"), {QStringLiteral("小型PLC系列"), QStringLiteral("BQ-656")});
    addFromDialog(road, {"Demo2", "硬件配置", "BQ-656", "EIO"}, {"协议", "EIOBus_Master"});
    road.note(road.dumpTree());
    // This row exists only once the EIOBus_Master added above is in the tree.
    dumpAdd(road, {"Demo2", "硬件配置", "BQ-656", "EIO", "EIOBus_Master"});
    dumpAdd(road, {"Demo2", "硬件配置", "BQ-656", "Ethernet_PLC"});
    road.requireDialogsDone("dumps");
}
