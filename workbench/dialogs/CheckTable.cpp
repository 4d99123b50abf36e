#include "CheckTable.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QRadioButton>
#include <QTableWidget>

void CommonDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem plain(option);
    plain.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, plain, index);
}

namespace vp::dialogs {

QString RowNumberText(int row)
{
    const QString number = QString::number(row + 1);
    return QStringLiteral("0000").left(qMax(0, 4 - number.size())) + number;
}

void SetupCheckTable(QTableWidget* table, const QStringList& headers)
{
    table->setColumnCount(headers.size());
    table->setHorizontalHeaderLabels(headers);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setAlternatingRowColors(true);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->horizontalHeader()->setSortIndicatorShown(false);
    table->verticalHeader()->setVisible(false);
    table->setMouseTracking(true);
    for (int column = 2; column < headers.size(); ++column)
        table->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Stretch);
    table->setColumnWidth(0, 55);
    table->setColumnWidth(1, 60);
}

void AppendCheckRow(QTableWidget* table, const QStringList& texts)
{
    const int row = table->rowCount();
    table->insertRow(row);
    auto centred = [](QTableWidgetItem* item) {
        item->setTextAlignment(Qt::AlignCenter);
        return item;
    };
    table->setItem(row, 0, centred(new QTableWidgetItem(RowNumberText(row))));
    auto* tick = centred(new QTableWidgetItem);
    tick->setCheckState(Qt::Unchecked);
    table->setItem(row, 1, tick);
    for (int i = 0; i < texts.size(); ++i) {
        auto* item = centred(new QTableWidgetItem(texts.at(i)));
        if (i == 0 && QFontMetrics(table->font()).horizontalAdvance(texts.at(i)) > 113)
            item->setToolTip(texts.at(i));
        table->setItem(row, 2 + i, item);
    }
}

void SetAllTicks(QTableWidget* table, bool ticked)
{
    for (int row = 0; row < table->rowCount(); ++row)
        if (QTableWidgetItem* tick = table->item(row, 1))
            tick->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

int TickedRows(const QTableWidget* table)
{
    int ticked = 0;
    for (int row = 0; row < table->rowCount(); ++row)
        if (const QTableWidgetItem* tick = table->item(row, 1))
            ticked += tick->checkState() == Qt::Checked ? 1 : 0;
    return ticked;
}

void FollowTicks(QTableWidget* table, QRadioButton* all, QRadioButton* none)
{
    const int ticked = TickedRows(table);
    if (ticked > 0 && ticked == table->rowCount()) {
        all->setChecked(true);
    } else if (ticked == 0) {
        none->setChecked(true);
    } else {
        // Neither: an exclusive pair is cleared by making both uncheckable.
        const QItemSelection selected = table->selectionModel()->selection();
        all->setCheckable(false);
        none->setCheckable(false);
        all->setCheckable(true);
        none->setCheckable(true);
        table->setFocus();
        table->selectionModel()->select(selected, QItemSelectionModel::ClearAndSelect);
    }
}

}  // namespace vp::dialogs
