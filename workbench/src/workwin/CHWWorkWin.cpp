/*
 * Shows the pages of one hardware node in a tab widget and leaves their content to the node.
 * SetHWObject() must supply the node before load() can open any page; until then the node calls do
 * nothing or report failure. Find results and errors are located in steps: the name must match the
 * node, the packed element id must match its object id and give a valid page, and then the cell on
 * that page is selected.
 */
#include "CHWWorkWin.h"

#include "../FrameHelpers.h"

#include <common/CTreeView.h>
#include <core/CUnknown.h>
#include <projdata/Messages.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

constexpr QAbstractItemView::EditTriggers kEditTriggers =
    QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed;

// Low 16 bits: the node id; high 16 bits: the page index (both signed).
void splitElementId(qint32 id, int& node, int& page)
{
    // For example 0x0002000A gives node 10 and page 2, while 0xFFFF0005 gives node 5 and page -1.
    // Going through quint32 keeps the shift free of sign extension; the qint16 cast then restores
    // the sign.
    node = qint16(quint32(id) & 0xFFFF);
    page = qint16(quint32(id) >> 16);
}

}  // namespace

CHWWorkWin::CHWWorkWin(QWidget* parent, const QString& name) : CWorkWin(parent, name)
{
    m_tabs = new QTabWidget(this);
    m_tabs->setAttribute(Qt::WA_StyledBackground, true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tabs);
    m_tabs->setStyleSheet(ResourceStyleSheet(QStringLiteral(":/frame/frame/GridWithLine.css")));
}

CHWWorkWin::~CHWWorkWin()
{
    delete m_tabs;
    m_tabs = nullptr;
}

void CHWWorkWin::SetHWObject(CUnknown* node)
{
    // The destructor deletes the tabs but not this node. Earlier connections are not removed here,
    // so setting a node again adds another one.
    m_node = node;
    if (m_node && m_tabs)
        connect(m_tabs, &QTabWidget::currentChanged, m_node, &CUnknown::onTabSheetChange);
}

bool CHWWorkWin::ShowObjectPages(int pageIndex)
{
    if (!m_node)
        return false;
    return m_node->onOpenModule(m_tabs, QString(), pageIndex);
}

bool CHWWorkWin::load()
{
    // Passes -1, a value outside the range of tab indexes, instead of a particular page.
    return ShowObjectPages(-1);
}

void CHWWorkWin::setEdited(bool edited)
{
    CWorkWin::setEdited(edited);
    m_edited = edited ? 1 : 0;
    // The walk covers the pages created so far; pages opened later are not touched until
    // setEdited() runs again.
    SetWidgetsEditable(this, edited);
    if (m_node)
        m_node->setEdited(edited);
}

void CHWWorkWin::SetWidgetsEditable(QWidget* widget, bool editable)
{
    if (!widget)
        return;
    // The nodes' rule, and the table views' edit triggers as well.
    CUnknown::setWidgetEdited(widget, editable);
    if (auto* table = qobject_cast<QTableView*>(widget))
        table->setEditTriggers(editable ? kEditTriggers : QAbstractItemView::NoEditTriggers);
    // children() also holds layouts and other plain objects, so the type is checked before the
    // static_cast. The recursion reaches nested widgets at any depth.
    for (QObject* child : widget->children())
        if (child->isWidgetType())
            SetWidgetsEditable(static_cast<QWidget*>(child), editable);
}

void CHWWorkWin::setShow(bool show)
{
    CWorkWin::setShow(show);
    m_show = show ? 1 : 0;
}

void CHWWorkWin::refreshRTValue()
{
    // A hidden window skips the refresh; collectVarsForOnline() refreshes without this test.
    if (m_show && m_node)
        m_node->RefreshOnlineValue();
}

void CHWWorkWin::showRTValueField(bool show)
{
    if (m_node)
        m_node->showOrHidePVField(show);
}

void CHWWorkWin::collectVarsForOnline()
{
    if (!m_node)
        return;
    m_node->RefreshOnlineValue();
    m_node->collectVarsForOnline();
    qDebug().noquote() << QStringLiteral("++++++++++") + m_node->DisplayName() +
                              QStringLiteral("::collectVarsForOnline()++++++++++");
}

void CHWWorkWin::removeVarsFromOnlie()
{
    if (!m_node)
        return;
    m_node->removeVarsFromOnlie();
    qDebug().noquote() << QStringLiteral("----------") + m_node->DisplayName() +
                              QStringLiteral("::removeVarsFromOnlie()----------");
}

bool CHWWorkWin::UpdateParmEnabled()
{
    if (!m_node || !m_tabs)
        return false;
    // Covers the hidden pages too, and returns true even if there are none.
    for (int page = 0; page < m_tabs->count(); ++page)
        m_node->UpdateParmEnabledSpecific(m_tabs->widget(page));
    return true;
}

void CHWWorkWin::find(const QString& text, char wholeWord, char caseSensitive, bool all)
{
    if (m_node)
        m_node->find(text, wholeWord, caseSensitive, all);
}

QString CHWWorkWin::GetSelectString()
{
    return m_node ? m_node->getCurrentSelectText() : QString();
}

bool CHWWorkWin::HasFocus() const
{
    if (!m_tabs)
        return false;
    if (m_tabs->hasFocus())
        return true;
    QWidget* page = m_tabs->currentWidget();
    if (!page)
        return false;
    // focusWidget() is the child that last received the focus within the page and may not have it
    // now, hence the second hasFocus().
    return page->hasFocus() || (page->focusWidget() && page->focusWidget()->hasFocus());
}

void CHWWorkWin::refreshMenuState()
{
    if (!HasFocus())
        return;
    const QMap<int, QAction*> actions = ActionMap();
    for (auto it = actions.cbegin(); it != actions.cend(); ++it)
        if (it.value())
            it.value()->setEnabled(it.key() == vp::EditAction::Find);
}

void CHWWorkWin::LocateFindResult(CFind* find)
{
    if (!m_node || !find || !m_tabs)
        return;
    // Find results are matched by module name, whereas LocateError() compares the display name.
    if (find->GetAncillaryInfo().compare(m_node->GetStrModuleName(), Qt::CaseInsensitive) != 0)
        return;
    const CElementPosition& position = find->GetElementPosition();
    if (!ShowPageOf(position))
        return;
    QWidget* page = m_tabs->currentWidget();
    if (!page)
        return;
    short row = 0;
    short column = 0;
    position.GetSTRowNOAndColumnNO(row, column);
    if (m_node->inherits("COPCUA_Server")) {
        // The position's row counts from 1 here and the tree's from 0, so row 3 becomes tree row
        // 2; the column is passed unchanged.
        if (auto* tree = qobject_cast<CTreeView*>(page))
            tree->LocateCell(row - 1, column);
        return;
    }
    if (auto* tree = qobject_cast<QTreeView*>(page)) {
        if (auto* model = qobject_cast<QStandardItemModel*>(tree->model())) {
            // In a tree the row is not an index but the text of column 0, searched at all depths:
            // row 12 selects the first item reading "12".
            const QList<QStandardItem*> found =
                model->findItems(QString::number(row), Qt::MatchExactly | Qt::MatchRecursive, 0);
            if (!found.isEmpty()) {
                QStandardItem* item = found.first();
                // A top-level item has no parent item, and the invalid index then stands for the
                // model's root.
                const QModelIndex parent = item->parent() ? item->parent()->index() : QModelIndex();
                // Clearing the current index first makes the later call a real change, even when
                // the target cell was already current.
                tree->setCurrentIndex(QModelIndex());
                tree->setFocus(Qt::OtherFocusReason);
                tree->setCurrentIndex(model->index(item->row(), column, parent));
            }
        }
        return;
    }
    // Only the first table view among the page's own children counts.
    for (QObject* child : page->children()) {
        auto* table = qobject_cast<QTableView*>(child);
        if (!table)
            continue;
        auto* model = qobject_cast<QStandardItemModel*>(table->model());
        // item() returns null for a position out of range or never filled, so the focus stays put
        // then. Row and column are used as zero-based indexes.
        if (model && model->item(row, column)) {
            table->setFocus(Qt::OtherFocusReason);
            table->setCurrentIndex(model->index(row, column));
        }
        // Stops at the first table even if the cell was not found in it.
        break;
    }
}

void CHWWorkWin::LocateError(CError* error)
{
    if (!m_node || !error || !m_tabs)
        return;
    if (error->GetAuxilizryInfoStr().compare(m_node->DisplayName(), Qt::CaseInsensitive) != 0)
        return;
    const CElementPosition& position = error->GetElementPosition();
    if (!ShowPageOf(position))
        return;
    short row = 0;
    short column = 0;
    position.GetSTRowNOAndColumnNO(row, column);
    SelectErrorRow(m_tabs->currentWidget(), row);
}

bool CHWWorkWin::ShowPageOf(const CElementPosition& position)
{
    int nodeId = 0;
    int pageIndex = 0;
    splitElementId(position.GetHWElementID(), nodeId, pageIndex);
    // Both ids are narrowed to signed 16 bits so that large ones still match: an object id of
    // 40000 becomes -25536 on either side. The callers have already checked m_node and m_tabs.
    if (nodeId != int(qint16(m_node->ObjectID())))
        return false;
    // A negative or too large page index is refused before the current tab changes.
    if (pageIndex < 0 || pageIndex >= m_tabs->count())
        return false;
    m_tabs->setCurrentIndex(pageIndex);
    return true;
}

QTableView* CHWWorkWin::FindTableView(QWidget* widget)
{
    if (!widget)
        return nullptr;
    // Searches depth first, each child before its own descendants, and returns the first table
    // met. The widget passed in is not tested itself.
    for (QObject* child : widget->children()) {
        if (!child->isWidgetType())
            continue;
        if (auto* table = qobject_cast<QTableView*>(child))
            return table;
        if (QTableView* inner = FindTableView(static_cast<QWidget*>(child)))
            return inner;
    }
    return nullptr;
}

void CHWWorkWin::SelectErrorRow(QWidget* page, int row)
{
    QTableView* table = FindTableView(page);
    if (!table)
        return;
    auto* model = qobject_cast<QStandardItemModel*>(table->model());
    // Errors select column 1 whatever column the position holds; a null page or a missing item
    // leaves focus and selection alone.
    if (model && model->item(row, 1)) {
        table->setFocus(Qt::OtherFocusReason);
        table->setCurrentIndex(model->index(row, 1));
    }
}
