#pragma once
// The item delegate of the project tree. The model never offers an item
// for editing in place; should an edit reach the model anyway, the signal
// tells the old text together with the index.

#include <QStyledItemDelegate>

class CProTreeDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CProTreeDelegate(QObject* parent = nullptr);

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

signals:
    void dataChanged(const QModelIndex& index, const QString& oldText) const;
};
