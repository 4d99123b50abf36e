#pragma once
// Read-only item delegates of the hardware tables: the cell's text can be
// selected and copied, never changed. No editor while the project is
// online.

#include <QStyledItemDelegate>

class QAbstractItemDelegate;

// Column 0 of the diagnose table.
class CDiagVarItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CDiagVarItemDelegate(QObject* parent = nullptr);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
};

// The same for the column given at construction.
class CReadOnlyDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CReadOnlyDelegate(QObject* parent = nullptr, int column = 0);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;

private:
    int m_column;
};

namespace vp::hw {
// Whether an item editor may open now (false while the project is online).
bool editorsAllowed();
// The shared body of the delegates' combo slots: a sending combo box's data
// is committed and its editor closed; any other sender does nothing.
void commitComboEditor(QAbstractItemDelegate* delegate, QObject* sender);
}  // namespace vp::hw
