#pragma once
// The item model of a variable table: a flat CTreeModel whose edits from
// the view go through the table's checks (CVarBaseView::ApplyCellEdit)
// before anything changes; the table itself writes its cells directly.

#include <common/CTreeModel.h>

class CVarBaseView;

class VarTableModel : public CTreeModel {
    Q_OBJECT
public:
    explicit VarTableModel(CVarBaseView* view);

    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Writes a cell without the checks (the table filling its rows).
    bool setCell(int row, int column, const QVariant& value, int role = Qt::EditRole);

private:
    CVarBaseView* m_view;
};
