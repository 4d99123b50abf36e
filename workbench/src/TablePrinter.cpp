/*
 * Lays out an item model as a ruled table and prints it row by row, starting new pages as needed.
 * PrintTable checks its input, shares the width among the printed columns, then measures, breaks
 * the page and draws for each row. The painter's origin moves down with each row, so row drawing
 * starts at 0 while separate counters track the place on the page. Vertical rules are drawn once
 * per page, when its last row is known.
 */
#include "TablePrinter.h"

#include <QAbstractItemModel>
#include <QImage>
#include <QPainter>
#include <QPrinter>

// Pen, font and colours are taken from the painter now; changes made to it later do not reach the
// table. Null pointers are accepted here and refused by PrintTable.
TablePrinter::TablePrinter(QPainter* painter, QPrinter* printer) : m_painter(painter), m_printer(printer)
{
    if (m_painter) {
        m_pen = m_painter->pen();
        m_headerFont = m_painter->font();
        m_contentFont = m_painter->font();
        m_headerColor = m_painter->pen().color();
        m_contentColor = m_painter->pen().color();
    }
}

void TablePrinter::DrawVerticalRules(const QVector<double>& widths, const QVector<int>& printed, double tableWidth,
                                     double top, double bottom)
{
    // Coordinates are relative to the moved origin, so callers pass a negative top and 0 as the
    // bottom. Each printed column gives its left edge; the table's right edge follows after the
    // loop.
    double x = 0;
    for (int c = 0; c < widths.size(); ++c) {
        if (!printed.at(c))
            continue;
        m_painter->drawLine(QPointF(x, top), QPointF(x, bottom));
        x += widths.at(c);
    }
    m_painter->drawLine(QPointF(tableWidth, top), QPointF(tableWidth, bottom));
}

bool TablePrinter::PrintTable(const QAbstractItemModel* model, const QVector<int>& columnStretch,
                              const QVector<int>& printedColumns, const QStringList& headers)
{
    // All checks come before the first drawing call, so a false result leaves the page untouched.
    if (!model || model->columnCount() != columnStretch.size()) {
        m_error = QStringLiteral("Different columns count in model and in columnStretch");
        return false;
    }
    if (!headers.isEmpty() && headers.size() != model->columnCount()) {
        m_error = QStringLiteral("Different columns count in model and in headers");
        return false;
    }
    if (!m_printer || !m_printer->isValid()) {
        m_error = QStringLiteral("printer.isValid() == false");
        return false;
    }
    if (!m_painter || !m_painter->isActive()) {
        m_error = QStringLiteral("painter.isActive() == false");
        return false;
    }
    const double tableWidth = m_painter->viewport().width() - m_pageLeft - m_pageRight;
    if (tableWidth <= 0) {
        m_error = QStringLiteral("wrong table width");
        return false;
    }
    const int columns = model->columnCount();
    // A printed-column list shorter than the model leaves the rest unprinted.
    QVector<int> printed(columns, 0);
    for (int c = 0; c < columns && c < printedColumns.size(); ++c)
        printed[c] = printedColumns.at(c);
    int sum = 0;
    for (int c = 0; c < columns; ++c) {
        // A negative weight is refused even in a column that is not printed.
        if (columnStretch.at(c) < 0) {
            m_error = QStringLiteral("wrong column stretch, columnt: %1 stretch: %2").arg(c).arg(columnStretch.at(c));
            return false;
        }
        if (printed.at(c))
            sum += columnStretch.at(c);
    }
    // Keeps the division below from dividing by zero when no printed column has weight.
    if (sum <= 0) {
        m_error = QStringLiteral("wrong stretch");
        return false;
    }
    QVector<double> widths(columns);
    // Weights 1, 2, 1 with the middle column unprinted and a width of 900 give a sum of 2 and 450
    // for each outer column, which together fill the table. The middle width is never used.
    for (int c = 0; c < columns; ++c)
        widths[c] = columnStretch.at(c) * tableWidth / sum;

    // Text is measured at the printer's resolution.
    QImage image(10, 10, QImage::Format_RGB32);
    // Qt images take dots per metre: 600 dpi becomes 600 * 100 / 2.54, cut to 23622.
    const int dotsPerMeter = int(m_printer->logicalDpiX() * 100 / 2.54);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(int(m_printer->logicalDpiY() * 100 / 2.54));
    QPainter measure(&image);

    m_painter->save();
    m_painter->setPen(m_pen);
    m_painter->setFont(m_contentFont);
    measure.setFont(m_contentFont);
    m_painter->translate(m_pageLeft, 0);
    // Two saves, matched by the two restores at the end, which also undo the transform reset at a
    // page break.
    m_painter->save();
    m_painter->setFont(m_headerFont);
    measure.setFont(m_headerFont);
    m_painter->drawLine(QPointF(0, 0), QPointF(tableWidth, 0));

    const int viewportHeight = m_painter->viewport().height();
    double y = 0;       // position on this page (the painter is moved down as rows are drawn)
    double pageTop = 0;
    double printed_height = 0;
    // Row -1 stands for the header, which is printed once and not repeated on later pages.
    const int first = headers.isEmpty() ? 0 : -1;
    for (int row = first; row < model->rowCount(); ++row) {
        if (row == 0) {
            m_painter->setFont(m_contentFont);
            measure.setFont(m_contentFont);
        }
        auto textOf = [&](int c) {
            return row < 0 ? headers.at(c) : model->data(model->index(row, c), Qt::DisplayRole).toString();
        };
        double height = 0;
        for (int c = 0; c < columns; ++c) {
            // A column of weight 0 would give a box of negative width, so it takes no part in the
            // row height.
            if (!printed.at(c) || columnStretch.at(c) == 0)
                continue;
            const QRectF box(0, 0, widths.at(c) - m_cellLeft - m_cellRight, m_maxRowHeight);
            const QRectF used = measure.boundingRect(box, Qt::AlignLeft | Qt::TextWordWrap, textOf(c));
            height = qMax(height, used.height());
        }
        height = qMin(height, double(m_maxRowHeight));
        // With a viewport of 1000 and no bottom margin, a row of height 40 at y=960 needs 960 + 40
        // + 5 + 5 = 1010 and moves on. The second condition keeps a row taller than the page from
        // leaving an empty page before it.
        if (y + height + m_cellTop + m_cellBottom > viewportHeight - m_pageBottom && y > pageTop) {
            // Must come before newPage, after which the finished page can no longer be drawn on.
            // With y=960 and pageTop=0 the rules run from -960 to 0.
            DrawVerticalRules(widths, printed, tableWidth, pageTop - y, 0);
            m_printer->newPage();
            // The painter keeps its transform across pages, so the shift gathered from earlier
            // rows has to be dropped.
            m_painter->resetTransform();
            m_painter->translate(m_pageLeft, m_pageTop);
            y = m_pageTop;
            pageTop = y;
            m_painter->drawLine(QPointF(0, 0), QPointF(tableWidth, 0));
        }
        m_painter->save();
        m_painter->setPen(row < 0 ? m_headerColor : m_contentColor);
        double x = 0;
        for (int c = 0; c < columns; ++c) {
            if (!printed.at(c))
                continue;
            m_painter->drawText(QRectF(x + m_cellLeft, m_cellTop, widths.at(c) - m_cellLeft - m_cellRight, height),
                                Qt::AlignLeft | Qt::TextWordWrap, textOf(c));
            x += widths.at(c);
        }
        // Brings back the table pen before the rule is drawn, so that lines do not take the text
        // colour.
        m_painter->restore();
        const double step = height + m_cellTop + m_cellBottom;
        m_painter->drawLine(QPointF(0, step), QPointF(tableWidth, step));
        m_painter->translate(0, step);
        y += step;
        printed_height += step;
    }
    DrawVerticalRules(widths, printed, tableWidth, pageTop - y, 0);
    measure.end();
    m_painter->restore();
    m_painter->restore();
    m_painter->translate(0, printed_height);
    return true;
}
