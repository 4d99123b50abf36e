// The page "诊断信息" of a node: its diagnosis variables with their
// addresses and online values, the context menu (copy a name, add to the
// watch list, publish by OPC UA) and the online registration of the group.
#include "core/CUnknown.h"

#include "core/DiagnoseDelegates.h"
#include "core/HWHelpers.h"
#include "core/QHWContainer.h"

#include <common/OpcuaType.h>
#include <common/UiHost.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CStation.h>
#include <projdata/DiagnoseRecords.h>
#include <projdata/VarContainers.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDebug>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QSet>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Serves both as the tab's title and as the text compared with getActiveTabSheet(), so
// registration and refresh stop working if the two ever differ.
const QString kDiagnosePage = QStringLiteral("诊断信息");

// Finds the station's variable group by name. The lookup uses the upper-case name, so letter case
// in the node's group name does not matter. Null comes back without a station, for an empty name
// and for an unknown group; callers test for it.
CGlobalVarContainer* diagGroupOf(const QString& name)
{
    CStation* station = CAppGlobalFunc::GetStation();
    return station && !name.isEmpty() ? station->GroupMap().value(name.toUpper(), nullptr) : nullptr;
}

// The selection holds cells, not rows, so one row can occur several times. The set folds these and
// the sort restores table order, which a QSet does not keep: cells (2,0), (2,1) and (0,0) give
// rows 0 and 2.
QList<int> selectedRows(const QTableView* view)
{
    QSet<int> rows;
    if (view && view->selectionModel())
        for (const QModelIndex& i : view->selectionModel()->selectedIndexes())
            rows.insert(i.row());
    QList<int> out = rows.values();
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

// --- delegates ------------------------------------------------------------------

bool vp::hw::editorsAllowed()
{
    return CAppGlobalFunc::GetOnlineProjectFlag() == 0;
}

void vp::hw::commitComboEditor(QAbstractItemDelegate* delegate, QObject* sender)
{
    // The cast gives null for a null sender as well as for any other kind of object, so one test
    // covers both.
    auto* combo = qobject_cast<QComboBox*>(sender);
    if (!delegate || !combo)
        return;
    // Commit comes before close, because the view lets go of the editor on closeEditor and the
    // chosen entry has to be in the model by then.
    emit delegate->commitData(combo);
    emit delegate->closeEditor(combo, QAbstractItemDelegate::NoHint);
}

CDiagVarItemDelegate::CDiagVarItemDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QWidget* CDiagVarItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                            const QModelIndex& index) const
{
    // A null editor tells the view not to start editing at all, so a double click does nothing
    // here.
    if (!vp::hw::editorsAllowed() || index.column() != 0)
        return nullptr;
    auto* edit = new QLineEdit(parent);
    // Read-only still lets the user mark and copy text. The base delegate fills the edit from the
    // cell, and getCurrentSelectText() reads the marked part back from it.
    edit->setReadOnly(true);
    return edit;
}

CReadOnlyDelegate::CReadOnlyDelegate(QObject* parent, int column) : QStyledItemDelegate(parent), m_column(column) {}

QWidget* CReadOnlyDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    // The column is fixed at construction, so a view needing this on two columns takes two
    // delegates.
    if (!vp::hw::editorsAllowed() || index.column() != m_column)
        return nullptr;
    auto* edit = new QLineEdit(parent);
    edit->setReadOnly(true);
    return edit;
}

// --- the page -------------------------------------------------------------------

void CUnknown::addDiagnoseView(QTabWidget* tabs)
{
    // A node without a diagnosis record gets no page; the other methods therefore test
    // m_pDiagTableView before using it.
    if (!tabs || !m_pDiagnose)
        return;
    auto* page = new QWidget(tabs);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pDiagTableView = new QTableView(page);
    QTableView* view = m_pDiagTableView;
    // The view owns the model. The column order is a contract with the rest of this class: 0 is
    // the name used for every lookup, 3 the online value and 4 the initial value.
    auto* model = new QStandardItemModel(0, 7, view);
    model->setHorizontalHeaderLabels({QStringLiteral("变量名"), QStringLiteral("直接地址"), QStringLiteral("变量类型"),
                                      QStringLiteral("在线值"), QStringLiteral("初始值"), QStringLiteral("掉电保护"),
                                      QStringLiteral("变量说明")});
    view->setEditTriggers(QAbstractItemView::DoubleClicked);
    // Without mouse tracking the view reports entered cells only while a button is pressed, and
    // the tooltips connected below would not follow the pointer.
    view->setMouseTracking(true);
    // Needs m_pDiagTableView to be set already, since the menu is parented to the view and the
    // method returns early without one.
    initDiagnoseViewRightMenu();
    for (const DIAGNOSEVARIABLE* v : m_pDiagnose->m_listVars)
        model->appendRow(diagnoseViewRow(v));
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    view->horizontalHeader()->setStretchLastSection(true);
    view->setModel(model);
    // Has to follow setModel(), because the width is measured from the model's texts.
    view->resizeColumnToContents(0);
    // The view does not take ownership of a delegate, so the parent given here is what frees it.
    view->setItemDelegateForColumn(0, new CDiagVarItemDelegate(view));
    layout->addWidget(view);
    // In edit mode there are no online values to show. The header has its sections only once the
    // model is set, so hiding the column earlier would have no effect.
    view->setColumnHidden(3, GetMainWinEditFlag() != 0);
    tabs->addTab(page, kDiagnosePage);
    connect(view, &QAbstractItemView::entered, this, &CUnknown::onShowToolTip);
    connect(view, &QAbstractItemView::viewportEntered, this, &CUnknown::onEnterView);
    // The window closing gives back what the page registered.
    connect(view, &QObject::destroyed, this, [this] { releaseOnline(m_onlineDiagVars); });
}

// Builds one table row in the order of the header labels. The variable must not be null; the items
// belong to the model once the row is appended.
QList<QStandardItem*> CUnknown::diagnoseViewRow(const DIAGNOSEVARIABLE* v)
{
    QList<QStandardItem*> row;
    row << new QStandardItem(v->m_strName) << new QStandardItem(v->m_strAddress) << new QStandardItem(v->m_strTypeName)
        << new QStandardItem(v->m_strOnlineValue) << new QStandardItem(v->m_strInitValue)
        << new QStandardItem(QStringLiteral("FALSE")) << new QStandardItem(v->m_strComment);
    // Starts at 1 so that the name cell stays editable; otherwise the view would never ask the
    // column 0 delegate for its read-only editor.
    for (int c = 1; c < row.size(); ++c)
        row[c]->setEditable(false);
    row[6]->setToolTip(v->m_strComment);
    return row;
}

void CUnknown::initDiagnoseViewRightMenu()
{
    QTableView* view = m_pDiagTableView;
    if (!view)
        return;
    m_pDiagMenu = new QMenu(view);
    m_pCopyNameAction = m_pDiagMenu->addAction(QStringLiteral("复制变量名"), this, &CUnknown::onCopyVarName);
    m_pDiagMenu->addSeparator();
    m_pDiagMenu->addAction(QStringLiteral("添加监视"), this, &CUnknown::OnAddToWatchList);
    m_pDiagMenu->addSeparator();
    m_pOpcuaAction = new QAction(QStringLiteral("添加到OPCUA"), m_pDiagMenu);
    m_pOpcuaAction->setMenu(new QMenu(view));
    m_pDiagMenu->addAction(m_pOpcuaAction);
    // With this policy the view emits customContextMenuRequested instead of handling the event
    // itself, which is what leads to onRightMenuClicked().
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this, &CUnknown::onRightMenuClicked);
}

void CUnknown::onRightMenuClicked(QPoint point)
{
    if (!m_pDiagMenu || !m_pDiagTableView)
        return;
    const QMap<QString, bool> servers = CAppGlobalFunc::GetOPCUANameList();
    // The submenu is rebuilt at each opening, so it follows the current server list. The map's
    // flag decides whether a server's entry can be chosen.
    if (QMenu* sub = m_pOpcuaAction ? m_pOpcuaAction->menu() : nullptr) {
        const QList<QAction*> old = sub->actions();
        for (int i = old.size() - 1; i >= 0; --i) {
            sub->removeAction(old[i]);
            delete old[i];
        }
        for (auto it = servers.cbegin(); it != servers.cend(); ++it)
            sub->addAction(it.key(), this, &CUnknown::OnSendToOPCUAList)->setEnabled(it.value());
    }
    // The point is in viewport coordinates, as indexAt() expects. A click outside the cells opens
    // no menu.
    const QModelIndex at = m_pDiagTableView->indexAt(point);
    if (!at.isValid())
        return;
    const QList<int> rows = selectedRows(m_pDiagTableView);
    if (m_pCopyNameAction)
        m_pCopyNameAction->setEnabled(rows.size() == 1);
    bool publish = false;
    if (CAppGlobalFunc::GetOnlineProjectFlag() == 0 && !servers.isEmpty()) {
        // Several rows enable the entry without a type test, because OnSendToOPCUAList() leaves
        // out unsuitable variables itself. A single row is tested here, so the entry is greyed
        // when nothing could be sent.
        if (rows.size() > 1) {
            publish = true;
        } else if (rows.size() == 1) {
            const QString name = m_pDiagTableView->model()->index(rows.first(), 0).data().toString();
            CGlobalVarContainer* group = diagGroupOf(m_strDiagVarGroupName);
            CBaseDB* var = nullptr;
            publish = group && group->LookUp(name.toUpper(), var) && var && isOpcuaType(var);
        }
    }
    if (m_pOpcuaAction)
        m_pOpcuaAction->setEnabled(publish);
    m_pDiagMenu->exec(vp::ui::cursorPos());
}

// Gives the names top to bottom, one per row however many of its cells are selected. The list is
// empty without a selection.
QStringList CUnknown::GetSelNameList()
{
    QStringList names;
    if (!m_pDiagTableView || !m_pDiagTableView->model())
        return names;
    for (int row : selectedRows(m_pDiagTableView))
        names << m_pDiagTableView->model()->index(row, 0).data().toString();
    return names;
}

void CUnknown::onCopyVarName()
{
    if (!m_pDiagTableView || !m_pDiagTableView->model())
        return;
    // Takes the row of the current cell and reads column 0 there, so the name is copied whichever
    // column was clicked.
    const QModelIndex current = m_pDiagTableView->currentIndex();
    if (!current.isValid())
        return;
    QApplication::clipboard()->setText(m_pDiagTableView->model()->index(current.row(), 0).data().toString());
}

void CUnknown::OnAddToWatchList()
{
    QStringList names = GetSelNameList();
    // The receiver gets a pointer to a local list. It is valid only while the signal is being
    // delivered, so a slot must copy the names and must not be connected as queued.
    emit sendVarListToWatchView(&names);
}

void CUnknown::OnSendToOPCUAList()
{
    const QStringList names = GetSelNameList();
    CGlobalVarContainer* group = diagGroupOf(m_strDiagVarGroupName);
    if (!group)
        return;
    QList<QString> entries;
    for (const QString& name : names) {
        CBaseDB* var = nullptr;
        if (!group->LookUp(name.toUpper(), var) || !var)
            continue;
        // The lookup ignores letter case, so the variable may be spelled differently from the
        // table; it takes over the table's spelling.
        if (var->GetName() != name)
            var->SetName(name);
        if (isOpcuaType(var))
            entries << m_strDiagVarGroupName.toUpper() + QLatin1Char(',') + var->GetName().toUpper();
    }
    if (!entries.isEmpty())
        CAppGlobalFunc::SendVarToOpcua(entries);
}

void CUnknown::onShowToolTip(const QModelIndex& index)
{
    CAppGlobalFunc::TreeViewShowTip(index);
}

void CUnknown::onEnterView()
{
    // This signal carries no index, so the cell is worked out from the global cursor position;
    // over empty space the index passed on is invalid.
    if (m_pDiagTableView)
        CAppGlobalFunc::TreeViewShowTip(
            m_pDiagTableView->indexAt(m_pDiagTableView->viewport()->mapFromGlobal(vp::ui::cursorPos())));
}

QString CUnknown::getCurrentSelectText()
{
    if (!m_pDiagTableView)
        return QString();
    const QModelIndex current = m_pDiagTableView->currentIndex();
    if (!current.isValid())
        return QString();
    auto* edit = qobject_cast<QLineEdit*>(m_pDiagTableView->indexWidget(current));
    // Item editors are children of the viewport, so an open one is still found when the current
    // index yields no line edit.
    if (!edit)
        edit = m_pDiagTableView->viewport()->findChild<QLineEdit*>();
    return edit ? edit->selectedText() : QString();
}

void CUnknown::showOrHidePVField(bool show)
{
    qDebug() << "CUnknown::showOrHidePVField";
    if (!m_pDiagTableView || !m_pDiagnose)
        return;
    // Online value and initial value take turns: true shows column 3 and hides column 4, false
    // does the reverse.
    m_pDiagTableView->setColumnHidden(3, !show);
    m_pDiagTableView->setColumnHidden(4, show);
}

// --- online registration ------------------------------------------------------------

void CUnknown::registerOnline(const QList<CBaseDB*>& vars, QList<QPointer<CBaseDB>>& record)
{
    // Nulls and repeats are dropped so that each variable is counted once per call: a, null, b, a
    // registers a and b. The record then holds the same set for the matching release.
    QList<CBaseDB*> fresh;
    for (CBaseDB* var : vars)
        if (var && !fresh.contains(var))
            fresh << var;
    QHWContainer::UpdateDBRefNum(fresh, {});
    for (CBaseDB* var : fresh)
        record.append(var);
}

void CUnknown::releaseOnline(QList<QPointer<CBaseDB>>& record)
{
    QList<CBaseDB*> gone;
    // The record's QPointers turn null when a variable is destroyed, so deleted variables are
    // skipped rather than passed on.
    for (const QPointer<CBaseDB>& var : qAsConst(record))
        if (var)
            gone << var.data();
    // Emptying the record makes a second release do nothing, which matters because both the
    // explicit removal and the view's destruction end up here. It also allows a new registration.
    record.clear();
    // Told like a registration, so that the online layer stops reading the
    // variables no view shows any more.
    if (!gone.isEmpty())
        QHWContainer::UpdateDBRefNum({}, gone);
}

void CUnknown::collectVarsForOnline()
{
    if (GetMainWinEditFlag())
        return;
    addDiagnoseVar();
    addChannleVar();
}

void CUnknown::removeVarsFromOnlie()
{
    // Unlike the registration, this does not ask for the edit flag, so counts are given back even
    // if the mode has changed in between.
    rmvDiagnoseVar();
    rmvChannleVar();
}

void CUnknown::RefreshOnlineValue()
{
    if (GetMainWinEditFlag())
        return;
    refreshDialogVar();
    refreshChannleVar();
}

void CUnknown::addDiagnoseVar()
{
    if (GetMainWinEditFlag())
        return;
    if (!GetCurHWContainer()) {
        qDebug() << "NULL == pHWContainer";
        return;
    }
    // Registers just while the diagnosis page is in front, so hidden pages add no variables to the
    // online reading.
    if (m_strDiagVarGroupName.isEmpty() || getActiveTabSheet() != kDiagnosePage)
        return;
    CGlobalVarContainer* group = diagGroupOf(m_strDiagVarGroupName);
    // Registered once: a second call while registered would raise the
    // counts without a matching removal.
    if (!group || !m_onlineDiagVars.isEmpty())
        return;
    QList<CBaseDB*> vars;
    for (CBaseDB* var : group->GetVarList()) {
        if (!var) {
            qDebug() << "NULL == pVarTemp" << "CUnknown::addDiagnoseVar" << ":" << 1053;
            continue;
        }
        vars << var;
    }
    registerOnline(vars, m_onlineDiagVars);
    qDebug() << "**********Module Name:" << m_strDisplayName;
    // Counts the whole group, including null entries skipped above, so it can exceed the number
    // registered.
    qDebug() << "**********Diagnose Var Size = " << group->GetVarList().size();
}

void CUnknown::rmvDiagnoseVar()
{
    releaseOnline(m_onlineDiagVars);
}

void CUnknown::rmvChannleVar()
{
    releaseOnline(m_onlineChannelVars);
}

void CUnknown::registerChannelVars(const QList<CBaseDB*>& vars, QObject* page)
{
    const QString page_ = getActiveTabSheet();
    const bool channelPage = page_ == QStringLiteral("从站I/O映射") || page_ == QStringLiteral("通道") ||
                             page_ == QStringLiteral("通道参数信息");
    // The record doubles as the registered flag: while it holds entries, further calls add nothing
    // until rmvChannleVar() or the page's end empties it.
    if (GetMainWinEditFlag() || !channelPage || !m_onlineChannelVars.isEmpty())
        return;
    registerOnline(vars, m_onlineChannelVars);
    // Connects once per page; repeated registrations for the same page would otherwise pile up
    // connections.
    if (page && page != m_onlineChannelPage) {
        m_onlineChannelPage = page;
        connect(page, &QObject::destroyed, this, [this] { releaseOnline(m_onlineChannelVars); });
    }
}

void CUnknown::refreshDialogVar()
{
    if (!m_pDiagTableView || !m_pDiagnose || getActiveTabSheet() != kDiagnosePage)
        return;
    CGlobalVarContainer* group = diagGroupOf(m_strDiagVarGroupName);
    auto* model = qobject_cast<QStandardItemModel*>(m_pDiagTableView->model());
    if (!group || !model)
        return;
    for (int row = 0; row < model->rowCount(); ++row) {
        // Rows are matched by the name in column 0, not by position, so the group's order may
        // differ from the table's. A row whose variable is not found keeps its last value.
        const CBaseDB* var = group->FindVarByName(model->index(row, 0).data().toString());
        if (var)
            model->setData(model->index(row, 3), var->GetOnlineValue());
    }
}
