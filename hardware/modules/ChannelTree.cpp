// The channel tree view of the module pages.
#include "modules/ChannelTree.h"

#include "core/CUnknown.h"
#include "core/HWHelpers.h"
#include "core/NodeUi.h"
#include "core/QHWContainer.h"

#include <common/OpcuaType.h>
#include <common/UiHost.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CPhysicalPointDB.h>
#include <sharedinfo/CDlgWriteVar.h>
#include <sharedinfo/COptionsInfo.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDebug>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QStandardItemModel>

namespace {

// The key is upper-cased before the lookup, so "di_1" and "DI_1" reach the same entry; this relies
// on the map being keyed by upper-case names. No container, no map and no entry all give null.
CPhysicalPointDB* pointNamed(QHWContainer* hw, const QString& name)
{
    if (!hw || !hw->GetPhyVars())
        return nullptr;
    return hw->GetPhyVars()->value(name.toUpper(), nullptr);
}

}  // namespace

CAutoExpandTreeView::CAutoExpandTreeView(QWidget* parent, QObject* owner) : QTreeView(parent), m_owner(owner)
{
    // The slot is looked up by its signature first, so a watch view without it is left unconnected
    // rather than failing in the string-based connect. OnAddToWatchList then still emits, but
    // nobody receives it.
    if (QObject* watch = CAppGlobalFunc::GetWatchView())
        if (watch->metaObject()->indexOfSlot("AddVarList(QStringList*)") >= 0)
            connect(this, SIGNAL(sendVarListToWatchView(QStringList*)), watch, SLOT(AddVarList(QStringList*)));
    connect(this, &QAbstractItemView::entered, this, &CAutoExpandTreeView::onShowToolTip);
    connect(this, &QAbstractItemView::viewportEntered, this, &CAutoExpandTreeView::onEnterView);
    header()->setDefaultAlignment(Qt::AlignCenter);
    header()->setStretchLastSection(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Single cells are selectable, so one row can appear several times in the selection. The
    // methods that walk it therefore have to drop repeats themselves.
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setFont(font());
    // Qt emits entered and viewportEntered for plain pointer movement only with mouse tracking on;
    // without this line the tips would not follow the pointer.
    setMouseTracking(true);
}

CAutoExpandTreeView::~CAutoExpandTreeView() = default;

int CAutoExpandTreeView::nameColumn() const
{
    // m_owner is a QPointer, so an owner that was null or has been destroyed falls through to
    // column 1. The description column follows from this one: 6 when the name is in 2, 5 when it
    // is in 1.
    return m_owner && (m_owner->inherits("CModbusSlave_TCP") || m_owner->inherits("CCanOpenSlave")) ? 2 : 1;
}

QStringList CAutoExpandTreeView::selectedVarNames() const
{
    QStringList names;
    if (!selectionModel() || !model())
        return names;
    for (const QModelIndex& index : selectionModel()->selectedIndexes()) {
        if (!index.isValid() || !index.parent().isValid())
            continue;
        // The name is read from the name column of the row, whichever cell was selected. Selecting
        // columns 1, 4 and 5 of one channel therefore gives its name once.
        const QString name = model()->index(index.row(), nameColumn(), index.parent()).data().toString();
        if (!names.contains(name))
            names << name;
    }
    return names;
}

void CAutoExpandTreeView::OnAddToWatchList()
{
    QStringList names = selectedVarNames();
    // The signal carries the address of a local list, so a receiver has to finish with it during
    // the emit. A queued connection would read it after its lifetime has ended.
    if (!names.isEmpty())
        emit sendVarListToWatchView(&names);
}

void CAutoExpandTreeView::onCopyVarName()
{
    const QStringList names = selectedVarNames();
    if (!names.isEmpty())
        QApplication::clipboard()->setText(names.first());
}

// Works per selected cell and has a side effect: each point found takes over the name and
// description shown in its row before its type is tested. A point of an unsuitable type is thus
// updated too, but not sent.
void CAutoExpandTreeView::OnSendToOPCUAList()
{
    QHWContainer* hw = GetCurHWContainer();
    if (!hw || !selectionModel() || !model())
        return;
    QList<QString> entries;
    for (const QModelIndex& index : selectionModel()->selectedIndexes()) {
        if (!index.isValid() || !index.parent().isValid())
            continue;
        const QString name = model()->index(index.row(), nameColumn(), index.parent()).data().toString();
        const QString description =
            model()->index(index.row(), descriptionColumn(), index.parent()).data().toString();
        // The lookup ignores the case of the cell text, so the point found may spell its name
        // differently from the row.
        CPhysicalPointDB* point = pointNamed(hw, name);
        if (!point)
            continue;
        // The point follows the row.
        if (point->GetName() != name)
            point->SetName(name);
        if (point->GetComment() != description)
            point->SetComment(description);
        // An entry is the object name of the point's module, a comma and the variable name, such
        // as "Module,DI_1". Two selected cells of one row build the same entry, and the contains
        // test keeps just one.
        const QString entry = hw->GetObjectName(uint(point->m_iModuleID)) + QLatin1Char(',') + name;
        if (isOpcuaType(point) && !entries.contains(entry))
            entries << entry;
    }
    if (!entries.isEmpty())
        CAppGlobalFunc::SendVarToOpcua(entries);
}

// Gives null without a selected channel, or when one channel is selected and there is no current
// container. For one name the OPC UA type is tested here; for several, the submenu only needs a
// list to exist, and OnSendToOPCUAList leaves out unsuitable points.
QMenu* CAutoExpandTreeView::createChannelMenu()
{
    const QStringList names = selectedVarNames();
    if (names.isEmpty())
        return nullptr;
    const QMap<QString, bool> lists = CAppGlobalFunc::GetOPCUANameList();
    bool publishable = false;
    if (names.size() == 1) {
        QHWContainer* hw = GetCurHWContainer();
        if (!hw)
            return nullptr;
        CPhysicalPointDB* point = pointNamed(hw, names.first());
        publishable = !lists.isEmpty() && point && isOpcuaType(point);
    } else {
        publishable = !lists.isEmpty();
    }
    auto* menu = new QMenu(this);
    // onCopyVarName takes just the first name, so the action is enabled only when exactly one is
    // selected.
    menu->addAction(QStringLiteral("复制变量名"), this, &CAutoExpandTreeView::onCopyVarName)
        ->setEnabled(names.size() == 1);
    menu->addSeparator();
    menu->addAction(QStringLiteral("添加监视"), this, &CAutoExpandTreeView::OnAddToWatchList);
    menu->addSeparator();
    QMenu* sub = menu->addMenu(QStringLiteral("添加到OPCUA"));
    for (auto it = lists.cbegin(); it != lists.cend(); ++it)
        sub->addAction(it.key(), this, &CAutoExpandTreeView::OnSendToOPCUAList)->setEnabled(it.value());
    sub->menuAction()->setEnabled(publishable && CAppGlobalFunc::GetOnlineProjectFlag() == 0);
    return menu;
}

void CAutoExpandTreeView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createChannelMenu();
    if (!menu)
        return;
    // exec runs until the menu closes, so the chosen slot has been called by the time the menu is
    // deleted.
    menu->exec(event->globalPos());
    delete menu;
}

void CAutoExpandTreeView::showEvent(QShowEvent* event)
{
    // Runs at every show, so groups collapsed before the view was hidden are open again
    // afterwards.
    expandAll();
    QTreeView::showEvent(event);
}

void CAutoExpandTreeView::mousePressEvent(QMouseEvent* event)
{
    // A press arms the write dialog again after onWriteVarDlgAccepted has disarmed it. An ordinary
    // double click starts with a press, so it passes; a double-click event without a new press
    // after the dialog closed is ignored.
    m_writeAllowed = true;
    QTreeView::mousePressEvent(event);
}

void CAutoExpandTreeView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!m_writeAllowed) {
        event->ignore();
        return;
    }
    const QModelIndex index = indexAt(event->pos());
    // An index outside the rows has a null model, so the cast also filters clicks on empty space,
    // besides models that are not a QStandardItemModel.
    auto* items = qobject_cast<const QStandardItemModel*>(index.model());
    if (!items) {
        event->ignore();
        return;
    }
    if (!CAppGlobalFunc::GetOnLineIdleFlag() && CAppGlobalFunc::getOnlineAccess() == 1) {
        HWMessageBox(vp::ui::Icon::Info, QStringLiteral("提示"), QStringLiteral("当前连接为只读权限，无法进行此操作！"));
        return;
    }
    if (!index.parent().isValid())
        return;  // a group row: no dialog, no expanding or collapsing
    // While editing is allowed this block is skipped, and the double click goes straight to the
    // base class.
    if (items->horizontalHeaderItem(index.column()) && m_owner && !CUnknown::getIsEdit()) {
        QHWContainer* hw = GetCurHWContainer();
        if (!hw)
            return;
        // The name column is found here by its heading, not through nameColumn(); the first
        // heading that matches ends the search. If none does, column stays -1 and the name is
        // empty.
        int column = -1;
        for (int c = 0; c < items->columnCount() && column < 0; ++c)
            if (QStandardItem* head = items->horizontalHeaderItem(c))
                if (head->text().compare(QStringLiteral("通道名称"), Qt::CaseInsensitive) == 0)
                    column = c;
        const QString name = column < 0 ? QString() : items->index(index.row(), column, index.parent()).data().toString();
        if (CPhysicalPointDB* point = pointNamed(hw, name)) {
            auto* dialog = new CDlgWriteVar(point, nullptr);
            // Accepting and rejecting lead to the same slot, because either way of closing must
            // block a further dialog until the next press.
            connect(dialog, &QDialog::accepted, this, &CAutoExpandTreeView::onWriteVarDlgAccepted);
            connect(dialog, &QDialog::rejected, this, &CAutoExpandTreeView::onWriteVarDlgAccepted);
            vp::ui::host().exec(dialog);
            delete dialog;
        } else {
            qDebug() << "*******Not find Variant.";
            for (auto it = hw->GetPhyVars()->cbegin(); it != hw->GetPhyVars()->cend(); ++it)
                qDebug() << "Var name = " << (it.value() ? it.value()->GetName() : QStringLiteral("Var is NULL"));
        }
    }
    QTreeView::mouseDoubleClickEvent(event);
}

void CAutoExpandTreeView::onWriteVarDlgAccepted()
{
    m_writeAllowed = false;
}

void CAutoExpandTreeView::onShowToolTip(QModelIndex index)
{
    CAppGlobalFunc::TreeViewShowTip(index);
}

void CAutoExpandTreeView::onEnterView()
{
    // viewportEntered brings no index, so the row is worked out from the global cursor position
    // mapped into the viewport.
    CAppGlobalFunc::TreeViewShowTip(indexAt(viewport()->mapFromGlobal(vp::ui::cursorPos())));
}

void HWShowChannelRowValues(QStandardItemModel* model, QHWContainer* hw)
{
    if (!model || !hw)
        return;
    // No slot on itemChanged or dataChanged runs for these writes. Attached views are not notified
    // either, and nothing here repaints them.
    const QSignalBlocker block(model);
    for (int t = 0; t < model->rowCount(); ++t) {
        QStandardItem* top = model->item(t);
        for (int r = 0; top && r < top->rowCount(); ++r) {
            QStandardItem* name = top->child(r, 1);
            QStandardItem* value = top->child(r, 4);
            if (!name || !value || name->text().isEmpty())
                continue;
            CPhysicalPointDB* point = hw->GetPhyVars()->value(name->text().toUpper(), nullptr);
            if (!point)
                continue;
            const bool debug = point->IsDebugVar();
            // With online value 1 and debug value 0 the cell reads "1<0>". The two-argument form
            // of arg replaces both places in one pass, so a percent sign inside a value is not
            // taken for a place marker.
            value->setText(debug ? QStringLiteral("%1<%2>").arg(point->GetOnlineValue(), point->GetDebugValue())
                                 : point->GetOnlineValue());
            QColor colour = Qt::black;
            // Manual is tested first, so a variable that is both manual and debug gets the manual
            // colour, though its text still shows both values.
            if (point->GetManu())
                colour = COptionsInfo::GetClrManualVar();
            else if (debug)
                colour = QColor(0, 192, 192);
            name->setForeground(colour);
            value->setForeground(colour);
        }
    }
}

void HWResetChannelRowColours(QStandardItemModel* model)
{
    if (!model)
        return;
    // Only colours change, the last values stay in the cells. No variable is looked up, so rows
    // whose variable has gone from the container are reset as well.
    const QSignalBlocker block(model);
    for (int t = 0; t < model->rowCount(); ++t) {
        QStandardItem* top = model->item(t);
        for (int r = 0; top && r < top->rowCount(); ++r) {
            QStandardItem* name = top->child(r, 1);
            if (!name || name->text().isEmpty())
                continue;
            name->setForeground(Qt::black);
            if (QStandardItem* value = top->child(r, 4))
                value->setForeground(Qt::black);
        }
    }
}

QString HWSelectedCellText(QAbstractItemView* view)
{
    if (!view)
        return QString();
    auto* edit = qobject_cast<QLineEdit*>(view->indexWidget(view->currentIndex()));
    // The fallback searches the viewport's descendants at any depth, so it also finds a line edit
    // nested in a composite editor. It takes the first one found, whichever cell that belongs to.
    if (!edit)
        edit = view->viewport()->findChild<QLineEdit*>();
    return edit ? edit->selectedText() : QString();
}
