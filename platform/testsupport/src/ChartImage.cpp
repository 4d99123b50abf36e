/*
 * Draws a scene filled by the caller into an image of the area's size, and counts the pixels of
 * one colour in an image.
 */
#include <testsupport/ChartImage.h>

#include <QColor>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QPainter>

namespace vp::test {

QImage renderScene(const std::function<void(QGraphicsScene*)>& fill, const QRect& area,
                   const std::function<void()>& release)
{
    QGraphicsScene scene(area);
    scene.setBackgroundBrush(Qt::white);
    fill(&scene);
    QImage image(area.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        // Smoothed edges would blend colours, and countColour() finds exact matches only.
        painter.setRenderHint(QPainter::Antialiasing, false);
        scene.render(&painter, QRectF(QPointF(0, 0), QSizeF(area.size())), QRectF(area));
    }
    if (release)
        release();
    // Top-level items still in the scene are taken out because the scene deletes what it holds
    // when it goes; children leave with their parent.
    for (QGraphicsItem* item : scene.items())
        if (!item->parentItem())
            scene.removeItem(item);
    return image;
}

int countColour(const QImage& image, const QColor& colour)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    // The alpha byte is masked off on both sides.
    const QRgb wanted = colour.rgb() & 0xffffffu;
    int n = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            if ((row[x] & 0xffffffu) == wanted)
                ++n;
    }
    return n;
}

} // namespace vp::test
