#pragma once
// Draws the rows of an item model as a ruled table on a painter that paints
// on a printer, page after page; columns are weighted, and columns that are
// not printed take no room.

#include <QColor>
#include <QFont>
#include <QPen>
#include <QString>
#include <QStringList>
#include <QVector>

class QAbstractItemModel;
class QPainter;
class QPrinter;

class TablePrinter {
public:
    TablePrinter(QPainter* painter, QPrinter* printer);

    // stretch: one weight per model column; printed: 0 = not printed;
    // headers: empty or one per column. False leaves the reason in
    // LastError().
    bool PrintTable(const QAbstractItemModel* model, const QVector<int>& columnStretch,
                    const QVector<int>& printedColumns, const QStringList& headers = QStringList());
    QString LastError() const { return m_error; }

private:
    void DrawVerticalRules(const QVector<double>& widths, const QVector<int>& printed, double tableWidth, double top,
                           double bottom);

    QPainter* m_painter;
    QPrinter* m_printer;
    QPen m_pen;
    QFont m_headerFont;
    QFont m_contentFont;
    QColor m_headerColor;
    QColor m_contentColor;
    QString m_error = QStringLiteral("No error");
    int m_cellTop = 5, m_cellBottom = 5, m_cellLeft = 10, m_cellRight = 5;
    int m_pageTop = 0, m_pageBottom = 0, m_pageLeft = 0, m_pageRight = 0;
    int m_maxRowHeight = 1000;
};
