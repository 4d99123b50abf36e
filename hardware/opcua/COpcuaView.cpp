/*
 * Shows a server's symbol rows in a table and writes the user's edits back to them. The
 * constructor builds one row for each key that has a record, and m_rowMap then leads from a
 * symbol's key to its table row. A choice in the access column runs from the delegate's combo box
 * through setModelData and its dataChanged signal to doDataChanged, which updates the record and
 * calls onProjectCompile. The records belong to the server's map. Code that deletes rows must
 * therefore keep the map, the key list, the table and m_rowMap in step.
 */
#include "opcua/COpcuaView.h"

#include "core/DiagnoseDelegates.h"

#include <projdata/CAppGlobalFunc.h>

#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

const QString kReadWrite = QStringLiteral("读写");
const QString kReadOnly = QStringLiteral("只读");
const QColor kGrey(234, 234, 234);
const QColor kWhite(255, 255, 255);
constexpr int kColumnRole = Qt::UserRole + 1;

}  // namespace

// --- delegate ------------------------------------------------------------------------

COpcuaDelegate::COpcuaDelegate(COpcuaView* view) : QStyledItemDelegate(view), m_view(view) {}

void COpcuaDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    const QRect r = option.rect;
    painter->save();
    painter->setPen(Qt::black);
    // QRect::right() and bottom() name the last pixel inside the cell, so the +1 puts those edges
    // on the neighbour's first pixel. A cell with left 0 and width 100 has right() 99 and draws at
    // x = 100, where the next cell draws its left edge, so the two share one line.
    painter->drawLine(r.topLeft(), QPoint(r.right() + 1, r.top()));
    painter->drawLine(QPoint(r.right() + 1, r.top()), QPoint(r.right() + 1, r.bottom() + 1));
    painter->drawLine(QPoint(r.right() + 1, r.bottom() + 1), QPoint(r.left(), r.bottom() + 1));
    painter->drawLine(QPoint(r.left(), r.bottom() + 1), r.topLeft());
    painter->restore();
}

QSize COpcuaDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // The product is cut to whole pixels: a factor of 1.5 gives 31, not 31.5.
    size.setHeight(int(21 * CAppGlobalFunc::getScreenDpi()));
    return size;
}

QWidget* COpcuaDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    // Returning null leaves the cell without an editor, which keeps the other columns read-only.
    if (index.column() != COpcuaView::AccessColumn || !m_view)
        return nullptr;
    const OpcuaSymbolRow* record = m_view->rowRecord(index.row());
    if (!record)
        return nullptr;
    auto* box = new QComboBox(parent);
    if (record->area == OpcuaSymbolRow::kReadOnlyArea)
        box->addItem(kReadOnly);
    else
        box->addItems({kReadWrite, kReadOnly});
    // activated also fires when the current entry is picked again, so that ends the edit too;
    // doDataChanged then finds equal texts and does nothing.
    connect(box, QOverload<int>::of(&QComboBox::activated), this, &COpcuaDelegate::varComboBoxEditored);
    box->installEventFilter(const_cast<COpcuaDelegate*>(this));
    return box;
}

void COpcuaDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* box = qobject_cast<QComboBox*>(editor);
    if (!box || index.column() != COpcuaView::AccessColumn)
        return;
    // An unknown text gives -1 and the box stays on its first entry. That happens for a "读写" cell
    // whose box offers "只读" alone.
    const int at = box->findText(index.data(Qt::EditRole).toString(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (at >= 0)
        box->setCurrentIndex(at);
}

void COpcuaDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    // Taken before the setData calls below replace the display text; doDataChanged compares the
    // two to tell a real change from a repeated choice.
    const QString before = index.data(Qt::DisplayRole).toString();
    auto* box = qobject_cast<QComboBox*>(editor);
    if (box && model && index.column() == COpcuaView::AccessColumn) {
        const QString text = box->currentText();
        // The text goes into the roles read elsewhere: doDataChanged reads DisplayRole,
        // setEditorData reads EditRole.
        model->setData(index, text, Qt::UserRole);
        model->setData(index, text, Qt::DisplayRole);
        model->setData(index, text, Qt::EditRole);
    }
    emit dataChanged(index, before);
}

void COpcuaDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                          const QModelIndex&) const
{
    if (editor)
        editor->setGeometry(option.rect);
}

void COpcuaDelegate::varComboBoxEditored(int)
{
    // sender() is the combo box only while its activated signal is being delivered, so this slot
    // must not be called directly.
    vp::hw::commitComboEditor(this, sender());
}

// --- view ------------------------------------------------------------------------------

COpcuaView::COpcuaView(QWidget* parent, COPCUA_Server* server) : CTreeView(nullptr), m_server(server)
{
    Q_UNUSED(parent)
    if (server) {
        // Both pointers lead into the server's own containers and do not follow its lifetime;
        // m_server, a QPointer, does. Test m_server before using them after construction.
        m_symbols = &server->symbolRows();
        m_keys = &server->symbolKeys();
    }
    m_delegate = new COpcuaDelegate(this);
    setItemDelegate(m_delegate);
    setItemsExpandable(true);
    setRootIsDecorated(false);
    auto* model = new CTreeModel(this);
    setModel(model);
    connect(m_delegate, QOverload<QModelIndex, QString>::of(&COpcuaDelegate::dataChanged), this,
            &COpcuaView::doDataChanged);
    connect(m_delegate, &QAbstractItemDelegate::closeEditor, this, &COpcuaView::onCloseEditSetFocus);
    setUniformRowHeights(true);
    const QStringList headers{QStringLiteral("序号"), QStringLiteral("变量名"), QStringLiteral("组名"),
                              QStringLiteral("OPCUA访问权限"), QStringLiteral("类型"), QStringLiteral("注释")};
    model->insertColumns(0, headers.size());
    for (int c = 0; c < headers.size(); ++c) {
        model->setHeaderData(c, Qt::Horizontal, headers.at(c), Qt::DisplayRole);
        model->setHeaderData(c, Qt::Horizontal, c, kColumnRole);
    }
    model->removeAll();
    if (m_keys && m_symbols) {
        for (const QString& key : *m_keys) {
            // The lookup works with upper-case names split at the first comma: "G1,Start" becomes
            // "G1,START" with the comma at 2, so the group is "G1" and the variable "START".
            const QString upper = key.toUpper();
            const int comma = upper.indexOf(QLatin1Char(','));
            // A key without its record has no row (the table needs one).
            if (const OpcuaSymbolRow* record = m_symbols->value(upper.left(comma)).value(upper.mid(comma + 1)))
                appendRow(record);
        }
    }
    setFocusPolicy(Qt::StrongFocus);
    // Registered last, when the rows are already in place.
    if (server)
        server->setSymbolView(this);
}

COpcuaView::~COpcuaView()
{
    // The view lets go of the delegate before it is deleted, so no pointer to a destroyed object
    // stays behind.
    setItemDelegate(nullptr);
    delete m_delegate;
    m_delegate = nullptr;
    // Another view may have registered with the server since, and its registration must survive.
    // m_server is null here if the server was destroyed first.
    if (m_server && m_server->symbolView() == this)
        m_server->setSymbolView(nullptr);
}

QString COpcuaView::numberText(int row)
{
    // Row 0 gives "0001" and row 41 "0042"; four is a minimum width, so row 9999 gives "10000".
    return QStringLiteral("%1").arg(row + 1, 4, 10, QLatin1Char('0'));
}

// Writes a record into an existing row. appendRow asks for the number as well, while refreshRow
// leaves it alone because the row's position has not changed.
void COpcuaView::fillRow(int row, const OpcuaSymbolRow* record, bool withNumber)
{
    if (withNumber)
        modifyDataValue(row, NumberColumn, numberText(row));
    modifyDataValue(row, NameColumn, record->varName);
    modifyDataValue(row, GroupColumn, record->groupName);
    // Any non-zero writable counts as "读写"; doDataChanged stores just 0 or 1.
    modifyDataValue(row, AccessColumn, record->writable != 0 ? kReadWrite : kReadOnly);
    modifyDataValue(row, TypeColumn, record->typeName);
    modifyDataValue(row, CommentColumn, record->comment);
    for (int column : {NameColumn, GroupColumn, TypeColumn, CommentColumn})
        m_pModel->setData(m_pModel->index(row, column), record->varName, Qt::UserRole);
}

void COpcuaView::appendRow(const OpcuaSymbolRow* record)
{
    if (!record || !m_pModel)
        return;
    const int row = m_pModel->rowCount();
    m_pModel->insertRows(row, 1);
    fillRow(row, record, true);
    // AccessColumn is left out because its background depends on the edit flag and is painted by
    // setEdited.
    for (int column : {NumberColumn, NameColumn, GroupColumn, TypeColumn, CommentColumn})
        m_pModel->setData(m_pModel->index(row, column), kGrey, Qt::BackgroundRole);
    m_rowMap.insert(MakeOpcuaSymbolKey(*record), row);
}

void COpcuaView::refreshRow(const OpcuaSymbolRow* record)
{
    if (!record || !m_pModel)
        return;
    // The row is found through the record's present group and name. A record renamed since its row
    // was mapped is not found under the new key, and nothing is redrawn.
    const auto it = m_rowMap.constFind(MakeOpcuaSymbolKey(*record));
    if (it != m_rowMap.cend())
        fillRow(it.value(), record, false);
}

// Finds the record through the row's name and group texts, so those two cells must keep matching
// the server's map apart from case. The pointer stays the server's and is invalid once the record
// is deleted, as OnDelPin does.
OpcuaSymbolRow* COpcuaView::rowRecord(int row) const
{
    if (!m_server || !m_symbols || !m_pModel || row < 0 || row >= m_pModel->rowCount())
        return nullptr;
    const QString var = m_pModel->index(row, NameColumn).data().toString().toUpper();
    const QString group = m_pModel->index(row, GroupColumn).data().toString().toUpper();
    // value() on a missing group yields an empty inner map, so an unknown group or variable ends
    // in null without adding an entry.
    return m_symbols->value(group).value(var, nullptr);
}

void COpcuaView::rebuildRowMap()
{
    m_rowMap.clear();
    for (int row = 0; m_pModel && row < m_pModel->rowCount(); ++row)
        m_rowMap.insert(MakeOpcuaSymbolKey(m_pModel->index(row, GroupColumn).data().toString(),
                                           m_pModel->index(row, NameColumn).data().toString()),
                        row);
}

void COpcuaView::renumberFrom(int row)
{
    for (int r = qMax(0, row); m_pModel && r < m_pModel->rowCount(); ++r)
        modifyDataValue(r, NumberColumn, numberText(r));
}

// Needs a non-empty list without duplicates: rows.last() requires an entry, and a repeated number
// would remove the row that moved up.
void COpcuaView::removeTableRows(QList<int> rows)
{
    // Highest first, so that a removal does not shift the rows still to go. For rows 2 and 5 of
    // eight, 5 goes first and 2 still names the right row.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    SetTipConnectState(false);
    for (int row : rows)
        m_pModel->removeRows(row, 1);
    SetTipConnectState(true);
    // Rows below a removed one have moved up, so their stored numbers are stale. After the
    // descending sort last() is the smallest removed row; in the example numbering restarts at row
    // 2, which reads "0003" again.
    rebuildRowMap();
    renumberFrom(rows.last());
}

void COpcuaView::removeRowsByKeys(const QStringList& keys)
{
    if (keys.isEmpty() || !m_pModel)
        return;
    QList<int> rows;
    for (const QString& key : keys) {
        const auto it = m_rowMap.constFind(key);
        // Two keys may lead to the same row, which must be listed once.
        if (it != m_rowMap.cend() && !rows.contains(it.value()))
            rows << it.value();
    }
    if (!rows.isEmpty())
        removeTableRows(rows);
}

void COpcuaView::OnDelPin()
{
    if (!m_editable || !m_pModel)
        return;
    QList<int> rows;
    if (!getSelectedRows(rows) || rows.isEmpty())
        return;
    // Records and keys go first, because the names come from table cells that removeTableRows
    // takes away. Without a server the loop changes nothing, but the table rows are still removed.
    for (int row : rows) {
        const QString var = m_pModel->index(row, NameColumn).data().toString().toUpper();
        const QString group = m_pModel->index(row, GroupColumn).data().toString().toUpper();
        if (!m_server || !m_symbols || !m_keys)
            continue;
        m_keys->removeAll(group + QLatin1Char(',') + var);
        const auto g = m_symbols->find(group);
        if (g != m_symbols->end()) {
            const auto v = g->find(var);
            if (v != g->end()) {
                // The map holds plain pointers, so the record is freed before its entry is erased.
                // The group's entry stays even when its last variable goes.
                delete v.value();
                g->erase(v);
            }
        }
    }
    removeTableRows(rows);
    if (m_server)
        m_server->onProjectCompile(true);
}

void COpcuaView::doDataChanged(const QModelIndex& index, const QString& oldText)
{
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text == oldText)
        return;
    // The lookup uses the name and group cells, which an access edit leaves alone, so the record
    // is still found after the cell has changed.
    if (OpcuaSymbolRow* record = rowRecord(index.row()))
        record->writable = text == kReadOnly ? 0 : 1;
    if (m_server)
        m_server->onProjectCompile(true);
}

void COpcuaView::onCloseEditSetFocus()
{
    setFocus(Qt::OtherFocusReason);
}

void COpcuaView::setEdited(bool edited)
{
    m_editable = edited;
    CTreeView::setEdited(edited);
    for (int row = 0; m_pModel && row < m_pModel->rowCount(); ++row)
        m_pModel->setData(m_pModel->index(row, AccessColumn), edited ? kWhite : kGrey, Qt::BackgroundRole);
    // Enabling depends on the server alone; a view that is not editable can still be enabled for
    // selecting and scrolling.
    setEnabled(m_server && m_server->isOPCUASupported());
}

QMenu* COpcuaView::createContextMenu()
{
    if (!m_editable || !CAppGlobalFunc::GetStation() || !CAppGlobalFunc::getProjectOrLibOpenState())
        return nullptr;
    auto* menu = new QMenu(this);
    QAction* remove = menu->addAction(QStringLiteral("删除"), this, &COpcuaView::OnDelPin);
    QList<int> rows;
    remove->setEnabled(getSelectedRows(rows));
    return menu;
}

void COpcuaView::mousePressEvent(QMouseEvent* event)
{
    // A press outside the rows is passed on and does not reach the base class.
    if (!indexAt(event->pos()).isValid()) {
        event->ignore();
        return;
    }
    CTreeView::mousePressEvent(event);
}

void COpcuaView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->pos());
    // Double clicks reach the base class just for an access cell of an editable view.
    if (!m_editable || !index.isValid() || index.column() != AccessColumn) {
        event->ignore();
        return;
    }
    CTreeView::mouseDoubleClickEvent(event);
}

void COpcuaView::keyPressEvent(QKeyEvent* event)
{
    CTreeView::keyPressEvent(event);
}

void COpcuaView::resizeEvent(QResizeEvent* event)
{
    CTreeView::resizeEvent(event);
}

void COpcuaView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createContextMenu();
    if (!menu)
        return;
    menu->exec(event->globalPos());
    // exec() returns after the menu has closed and a chosen action has run. The menu is a child of
    // the view, so without this delete one would pile up per right click.
    delete menu;
}
