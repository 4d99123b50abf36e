#pragma once
// What the chart's drawing operations share: the black pen of lines and
// frames, truncation to integer coordinates, and the painter's pen and brush
// kept across a drawing.

#include <QBrush>
#include <QColor>
#include <QPainter>
#include <QPen>

namespace sfc {

// Doubles become integer point coordinates by truncation toward zero.
inline int truncToInt(double v)
{
    return int(v);
}

// A solid, opaque black pen of width 1.
inline QPen blackPen()
{
    return QPen(QColor(0, 0, 0, 255), 1, Qt::SolidLine);
}

// Saves the painter's pen and brush and gives them back when it goes.
class PenAndBrush {
public:
    explicit PenAndBrush(QPainter* painter) : m_painter(painter), m_pen(painter->pen()), m_brush(painter->brush()) {}
    ~PenAndBrush()
    {
        m_painter->setPen(m_pen);
        m_painter->setBrush(m_brush);
    }
    PenAndBrush(const PenAndBrush&) = delete;
    PenAndBrush& operator=(const PenAndBrush&) = delete;

private:
    QPainter* m_painter;
    QPen m_pen;
    QBrush m_brush;
};

}  // namespace sfc
