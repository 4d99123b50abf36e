/*
 * Writes an edit back through the standard delegate, then reports the index together with the text
 * it had before.
 */
#include "CProTreeDelegate.h"

CProTreeDelegate::CProTreeDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void CProTreeDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    // Must be read before the base call, which overwrites it.
    const QString oldText = index.data(Qt::EditRole).toString();
    QStyledItemDelegate::setModelData(editor, model, index);
    emit dataChanged(index, oldText);
}
