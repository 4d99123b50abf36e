#pragma once

#include <QList>
#include <QPointer>
#include <QTreeView>

#include <common/CTreeModel.h>

// The tree and table view of the workbench's lists (watch list, variable
// tables, symbol tables). Subclasses override the edit slots; the key
// handling turns the usual shortcuts into those slots:
//   Delete -> OnDelPin, Ctrl+C -> OnCopyVar, Ctrl+X -> OnCutVar,
//   Ctrl+V -> OnPasteVar, Ctrl+Z -> OnUndo, Ctrl+Y -> OnRedo,
//   F2 -> edits the current cell while the view is editable and the cell
//   allows it; every other key goes to QTreeView.
class CTreeView : public QTreeView {
    Q_OBJECT
public:
    explicit CTreeView(QWidget* parent = nullptr);
    ~CTreeView() override;

    void setModel(QAbstractItemModel* model) override;
    void setSelectionModel(QItemSelectionModel* selectionModel) override;

    // Depth of an index: 0 for a top-level row, -1 for an invalid index.
    int getLevel(const QModelIndex& index) const;
    // The column whose horizontal header carries `kind` under Qt::UserRole+1
    // (the column kind the views store there); -1 when none does.
    int getColumn(int kind) const;

    // Sets the display (and edit) text of a cell; false for a cell that does
    // not exist. The (row, column) form addresses a top-level row.
    bool modifyDataValue(const QModelIndex& index, const QString& text);
    bool modifyDataValue(int row, int column, const QString& text);

    // Rows with a selected cell, ascending and without repeats; false (and
    // an empty list) when nothing is selected.
    bool getSelectedRows(QList<int>& rows) const;

    // Moves the rows srcRow..srcRow2 (inclusive) of srcParent to dstRow of
    // dstParent, counted before the move. False when the model refuses.
    bool moveRows(const QModelIndex& srcParent, int srcRow, int srcRow2,
                  const QModelIndex& dstParent, int dstRow);

    // Makes the cell (top-level row, column) current, selected and visible
    // and gives the view the focus; false when the cell does not exist.
    bool LocateCell(int row, int column);

    // While on (the default) the view shows the text of the cell under the
    // mouse, or of the current cell, as its tool tip. Bulk row removals
    // switch it off around the removal.
    void SetTipConnectState(bool connected);
    bool tipConnectState() const;

    // Whether the user may edit cells (on at the start); off also switches
    // the edit triggers off, on brings back those it switched off.
    virtual void setEdited(bool edited);
    bool isEdited() const;

public slots:
    virtual void OnDelPin();
    virtual void OnCopyVar();
    virtual void OnPasteVar();
    virtual void OnCutVar();
    virtual void OnHelpManager();
    virtual void OnUndo();
    virtual void OnRedo();

protected:
    void keyPressEvent(QKeyEvent* event) override;

    QPointer<CTreeModel> m_pModel;   // the model when it is a CTreeModel

private:
    void showTipFor(const QModelIndex& index);
    void connectTips();
    void disconnectTips();

    bool m_edited = true;
    bool m_tipsWanted = true;
    QAbstractItemView::EditTriggers m_editTriggers;
    QList<QMetaObject::Connection> m_tipConnections;
};
