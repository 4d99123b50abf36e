#include "RoadSteps.h"

#include <QAction>
#include <QDockWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

VP_ROAD(probe)
{
    QString menus;
    std::function<void(QMenu*, int)> walk = [&](QMenu* m, int d) {
        for (QAction* a : m->actions()) {
            if (a->isSeparator())
                continue;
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
