#include "ToolStyle.h"

#include <QPainter>
#include <QPixmap>

namespace vptools {

QString dialogStyleSheet()
{
    return QStringLiteral(
        "QGroupBox, QListWidget, QTableWidget, IpAddrEdit { border: 1px solid lightgray; }"
        "QGroupBox { margin-top: 1.5ex; }"
        "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 10px;"
        " margin-left: 2px; }");
}

// A controller front with a wrench, painted at start: the tool ships no
// image files.
QIcon toolIcon()
{
    QIcon icon;
    for (const int size : {16, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal u = size / 16.0;
        p.setPen(QPen(QColor(40, 70, 110), u));
        p.setBrush(QColor(70, 120, 180));
        p.drawRoundedRect(QRectF(1.5 * u, 2.5 * u, 13 * u, 11 * u), 1.5 * u, 1.5 * u);
        p.setBrush(QColor(120, 220, 120));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(3.5 * u, 4.5 * u, 2 * u, 2 * u));
        p.setBrush(QColor(240, 200, 60));
        p.drawEllipse(QRectF(6.5 * u, 4.5 * u, 2 * u, 2 * u));
        p.setPen(QPen(Qt::white, 1.6 * u, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4 * u, 11.5 * u), QPointF(12 * u, 7.5 * u));
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace vptools
