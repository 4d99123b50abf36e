#include "RoadSteps.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QTreeView>

namespace {
using vp::road::Road;

QString counters(Road& road)
{
    for (QLabel* label : road.main()->findChildren<QLabel*>())
        if (label->text().contains(QStringLiteral("错误")) && label->text().contains(QStringLiteral("警告")))
            return label->text();
    return QString();
}

QString where()
{
    QWidget* f = QApplication::focusWidget();
    QWidget* a = QApplication::activeWindow();
    return QStringLiteral("focus=%1 active=%2 modal=%3")
        .arg(f ? QString::fromLatin1(f->metaObject()->className()) : QStringLiteral("-"),
             a ? QString::fromLatin1(a->metaObject()->className()) + QLatin1Char(':') + a->windowTitle() : QStringLiteral("-"),
             QApplication::activeModalWidget() ? QStringLiteral("yes") : QStringLiteral("no"));
}
}  // namespace

VP_ROAD(values_probe)
{
    road.note(QStringLiteral("start: ") + where() + QStringLiteral(" counters=") + counters(road));
    road.clickRow(road.requireRow({QStringLiteral("Sample"), QStringLiteral("程序块")}));
    road.note(QStringLiteral("tree clicked: ") + where());
    const QModelIndex row = road.requireRow({QStringLiteral("Sample"), QStringLiteral("程序块"), QStringLiteral("Main")});
    road.note(QStringLiteral("menu: ") + road.rowMenu(row, {}).join(QStringLiteral(", ")));
    road.onDialog([](QWidget* w) { return qobject_cast<QDialog*>(w) != nullptr; }, [&road](QWidget* dialog) {
        road.note(QStringLiteral("dialog: ") + Road::widgetTexts(dialog));
        road.note(QStringLiteral("in dialog: ") + where());
        road.key(Qt::Key_Escape);
    });
    road.rowMenu(row, {QStringLiteral("属性")});
    road.requireDialogsDone(QStringLiteral("props"));
    road.note(QStringLiteral("after dialog: ") + where());
    road.key(Qt::Key_F11);
    Road::settle();
    road.waitRefresh(2);
    road.note(QStringLiteral("after F11: ") + where() + QStringLiteral(" counters=") + counters(road));
    road.key(Qt::Key_F11);
    road.waitRefresh(2);
    road.note(QStringLiteral("after F11 again: ") + where() + QStringLiteral(" counters=") + counters(road));
    road.shot(QStringLiteral("probe"));
}
