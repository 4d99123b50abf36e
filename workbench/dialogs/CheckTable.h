#pragma once
// What the export dialogs share: a table of rows with a tick box each
// (row numbers "0001", ...), the radio buttons "全选" and "全不选" that
// follow and set the ticks, and a delegate that paints cells without the
// focus frame.

#include <QStyledItemDelegate>
#include <QStringList>

class QRadioButton;
class QTableWidget;

// Paints every cell as the standard delegate does, without the focus frame.
class CommonDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

namespace vp::dialogs {

// "0001" for row 0: the number with leading zeros to four digits.
QString RowNumberText(int row);
// Headers, the look of the export tables (not editable, alternating
// colours, whole rows, no vertical header, mouse tracking) and the widths of
// the first two columns; the others stretch.
void SetupCheckTable(QTableWidget* table, const QStringList& headers);
// A row: its number, an unticked box, then the texts; every cell centred.
// A text wider than 113 pixels in the table's font carries it as tool tip
// (column 2).
void AppendCheckRow(QTableWidget* table, const QStringList& texts);
// Every row's tick (column 1) set or cleared.
void SetAllTicks(QTableWidget* table, bool ticked);
int TickedRows(const QTableWidget* table);
// After a click on a tick: all ticked checks "全选", none "全不选", some
// neither (the rows selected before stay selected).
void FollowTicks(QTableWidget* table, QRadioButton* all, QRadioButton* none);

}  // namespace vp::dialogs
