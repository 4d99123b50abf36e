/*
 * A tree view that adds hover tips, an edit lock, keyboard shortcuts and helpers for reading and
 * changing cells by position. Tips are driven by the signal connections kept in m_tipConnections;
 * the one to the selection model must be renewed when that model changes, which setSelectionModel
 * does if tips are wanted. setEdited puts the edit triggers aside while editing is locked, and
 * keyPressEvent checks the same state before F2 opens an editor.
 */
#include <common/CTreeView.h>

#include <common/CTreeModel.h>

#include <QHeaderView>
#include <QKeyEvent>

#include <algorithm>

CTreeView::CTreeView(QWidget* parent)
    : QTreeView(parent), m_editTriggers(editTriggers())
{
    // Without mouse tracking the entered signal would come only while a button is held down.
    setMouseTracking(true);
    connectTips();
}

CTreeView::~CTreeView() = default;

void CTreeView::setModel(QAbstractItemModel* model)
{
    QTreeView::setModel(model);
    m_pModel = qobject_cast<CTreeModel*>(model);
}

// QAbstractItemView::setModel comes through here with its new selection model.
void CTreeView::setSelectionModel(QItemSelectionModel* selectionModel)
{
    QTreeView::setSelectionModel(selectionModel);
    if (m_tipsWanted)
        connectTips();
}

int CTreeView::getLevel(const QModelIndex& index) const
{
    if (!index.isValid())
        return -1;
    int level = 0;
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        ++level;
    return level;
}

int CTreeView::getColumn(int kind) const
{
    const QAbstractItemModel* m = model();
    if (!m)
        return -1;
    for (int column = 0; column < m->columnCount(); ++column) {
        const QVariant stored = m->headerData(column, Qt::Horizontal, Qt::UserRole + 1);
        // An unset header value would convert to 0 and pass for kind 0, hence the isValid test.
        // The first matching column wins.
        if (stored.isValid() && stored.toInt() == kind)
            return column;
    }
    return -1;
}

bool CTreeView::modifyDataValue(const QModelIndex& index, const QString& text)
{
    if (!index.isValid() || index.model() != model())
        return false;
    return model()->setData(index, text, Qt::DisplayRole);
}

bool CTreeView::modifyDataValue(int row, int column, const QString& text)
{
    // The index is made without a parent, so this overload reaches top-level rows only.
    return model() && modifyDataValue(model()->index(row, column), text);
}

bool CTreeView::getSelectedRows(QList<int>& rows) const
{
    rows.clear();
    if (!selectionModel())
        return false;
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    // There is one index per selected cell, so cells (2,0), (2,1) and (0,0) first give 2, 2, 0 and
    // end as 0, 2.
    for (const QModelIndex& index : selected)
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return !rows.isEmpty();
}

bool CTreeView::moveRows(const QModelIndex& srcParent, int srcRow, int srcRow2,
                         const QModelIndex& dstParent, int dstRow)
{
    if (!model() || srcRow2 < srcRow)
        return false;
    // srcRow2 is the last row included: 2 to 4 moves 3 rows.
    return model()->moveRows(srcParent, srcRow, srcRow2 - srcRow + 1, dstParent, dstRow);
}

bool CTreeView::LocateCell(int row, int column)
{
    if (!model())
        return false;
    const QModelIndex cell = model()->index(row, column);
    if (!cell.isValid())
        return false;
    setFocus(Qt::OtherFocusReason);
    setCurrentIndex(cell);
    scrollTo(cell);
    return true;
}

void CTreeView::SetTipConnectState(bool connected)
{
    m_tipsWanted = connected;
    if (connected)
        connectTips();
    else
        disconnectTips();
}

bool CTreeView::tipConnectState() const
{
    return m_tipsWanted;
}

void CTreeView::connectTips()
{
    // Old connections go first; otherwise a second call would run showTipFor twice per signal and
    // leave a former selection model connected.
    disconnectTips();
    m_tipConnections.append(connect(this, &QAbstractItemView::entered, this,
                                    [this](const QModelIndex& index) { showTipFor(index); }));
    if (selectionModel())
        m_tipConnections.append(connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
                                        [this](const QModelIndex& index) { showTipFor(index); }));
}

void CTreeView::disconnectTips()
{
    for (const QMetaObject::Connection& c : qAsConst(m_tipConnections))
        disconnect(c);
    m_tipConnections.clear();
}

void CTreeView::showTipFor(const QModelIndex& index)
{
    if (!index.isValid()) {
        viewport()->setToolTip(QString());
        return;
    }
    const QVariant tip = index.data(Qt::ToolTipRole);
    // A cell without a tip of its own shows its display text instead.
    viewport()->setToolTip(tip.isValid() ? tip.toString() : index.data(Qt::DisplayRole).toString());
}

void CTreeView::setEdited(bool edited)
{
    // Triggers are saved only on the step from editable to locked. Saving them again on a repeated
    // setEdited(false) would store NoEditTriggers, and unlocking could no longer bring editing
    // back.
    if (m_edited && !edited) {
        m_editTriggers = editTriggers();
        setEditTriggers(QAbstractItemView::NoEditTriggers);
    } else if (!m_edited && edited) {
        setEditTriggers(m_editTriggers);
    }
    m_edited = edited;
}

bool CTreeView::isEdited() const
{
    return m_edited;
}

void CTreeView::OnDelPin() {}
void CTreeView::OnCopyVar() {}
void CTreeView::OnPasteVar() {}
void CTreeView::OnCutVar() {}
void CTreeView::OnHelpManager() {}
void CTreeView::OnUndo() {}
void CTreeView::OnRedo() {}

void CTreeView::keyPressEvent(QKeyEvent* event)
{
    // Keypad keys carry an extra modifier; dropping it lets Delete on the keypad work like the
    // main one.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    if (mods == Qt::NoModifier && key == Qt::Key_Delete) {
        OnDelPin();
    } else if (mods == Qt::NoModifier && key == Qt::Key_F2) {
        const QModelIndex current = currentIndex();
        if (m_edited && current.isValid() && (current.flags() & Qt::ItemIsEditable))
            edit(current);
    } else if (mods == Qt::ControlModifier && key == Qt::Key_C) {
        OnCopyVar();
    } else if (mods == Qt::ControlModifier && key == Qt::Key_X) {
        OnCutVar();
    } else if (mods == Qt::ControlModifier && key == Qt::Key_V) {
        OnPasteVar();
    } else if (mods == Qt::ControlModifier && key == Qt::Key_Z) {
        OnUndo();
    } else if (mods == Qt::ControlModifier && key == Qt::Key_Y) {
        OnRedo();
    } else {
        QTreeView::keyPressEvent(event);
        return;
    }
    // Shortcuts matched above end here even if their handler does nothing, so the base class does
    // not, for instance, copy the current cell on Ctrl+C.
    event->accept();
}
