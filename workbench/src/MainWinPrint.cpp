// Drawing of a project-tree branch for printing.

#include "CEditorMainWin.h"

#include "projecttree/CProMgrDockWin.h"

#include <common/CTreeItem.h>

#include <QPainter>
#include <QPixmap>

void CEditorMainWin::DrawTreeItem(QPainter* painter, double x, double& y, CTreeItem* item)
{
    if (!painter || !item)
        return;
    const bool hardware = m_proMgrDock && item == m_proMgrDock->GetHardwareItem();
    QPixmap image(hardware ? QStringLiteral(":/pt/protree/device.png") : QStringLiteral(":/pt/protree/prgname.png"));
    image = image.scaled(image.width() / 3, image.height() / 3, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const double w = image.width();
    const double h = image.height();
    painter->drawPixmap(QPointF(x, y), image);
    painter->drawText(QPoint(int(x + w + 2), int(y + h)), item->data(0, Qt::DisplayRole).toString());
    if (item->childCount() == 0)
        return;
    const double hx = x + w / 3;
    double lineTop = y + h;
    for (int i = 0; i < item->childCount(); ++i) {
        const double bottom = y + 2 * h + 3;
        painter->drawLine(QPoint(int(hx), int(lineTop)), QPoint(int(hx), int(bottom)));
        painter->drawLine(QPoint(int(hx), int(bottom)), QPoint(int(hx + 8), int(bottom)));
        lineTop = bottom;
        y = y + 1.5 * h + 3;
        DrawTreeItem(painter, hx + 8, y, item->child(i));
    }
}
