/*
 * Fills a check table with variable groups of the current station and passes the ticked names to
 * VarXmlExport. The constructor reads the groups once through the static CollectGroups, so an open
 * dialog does not follow later changes in the project. The tick state in column 1 is the selection
 * itself: the radio buttons write it for all rows, a click on a tick re-evaluates the export
 * button from it, and the export reads it back row by row.
 */
#include "ExportVarDlg.h"

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>
#include <projdata/VarContainers.h>
#include <varmodel/VarXml.h>

#include <QCursor>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

ExportVarDlg::ExportVarDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ExportVarDlg"));
    setWindowTitle(QStringLiteral("导出变量"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    tableWidget = new QTableWidget(this);
    tableWidget->setObjectName(QStringLiteral("tableWidget"));
    CkBoxSelectAll = new QRadioButton(QStringLiteral("全选"), this);
    CkBoxSelectAll->setObjectName(QStringLiteral("CkBoxSelectAll"));
    CkBoxSelectNone = new QRadioButton(QStringLiteral("全不选"), this);
    CkBoxSelectNone->setObjectName(QStringLiteral("CkBoxSelectNone"));
    btnExport = new QPushButton(QStringLiteral("导出"), this);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    btnExport->setEnabled(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tableWidget);
    auto* row = new QHBoxLayout;
    row->addWidget(CkBoxSelectAll);
    row->addWidget(CkBoxSelectNone);
    row->addStretch();
    row->addWidget(btnExport);
    layout->addLayout(row);

    // Created without a parent, and a view does not own its delegate, so the destructor has to
    // delete it.
    m_delegate = new VarExportDelegate;
    tableWidget->setItemDelegate(m_delegate);
    vp::dialogs::SetupCheckTable(tableWidget, {QStringLiteral("序号"), QStringLiteral("选项"),
                                               QStringLiteral("变量组名"), QStringLiteral("类型")});
    for (const auto& group : CollectGroups())
        vp::dialogs::AppendCheckRow(tableWidget, {group.first, group.second});
    connect(btnExport, &QPushButton::clicked, this, &ExportVarDlg::onExportBtnClicked);
    connect(CkBoxSelectAll, &QRadioButton::toggled, this, &ExportVarDlg::onCkBoxSelectToggled);
    connect(CkBoxSelectNone, &QRadioButton::toggled, this, &ExportVarDlg::onCkBoxSelectToggled);
    connect(tableWidget, &QTableWidget::itemClicked, this, &ExportVarDlg::onItemClicked);
    connect(tableWidget, &QTableWidget::entered, this, &ExportVarDlg::onShowToolTip);
    connect(tableWidget, &QTableWidget::viewportEntered, this, &ExportVarDlg::onEnterView);
    setFixedSize(740, 430);
}

ExportVarDlg::~ExportVarDlg()
{
    // The table is a child widget that the base class destroys after this body, so the delegate is
    // detached before it is deleted.
    tableWidget->setItemDelegate(nullptr);
    delete m_delegate;
}

// Walks the map in key order. Without a station the list is empty.
QList<QPair<QString, QString>> ExportVarDlg::CollectGroups()
{
    QList<QPair<QString, QString>> rows;
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station)
        return rows;
    const QMap<QString, CGlobalVarContainer*>& groups = station->GroupMap();
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        const QString& k = it.key();
        if (CAppGlobalFunc::IsTzAxisGroup(k) || CAppGlobalFunc::IsTzTableGroup(k) ||
            CAppGlobalFunc::IsTzScopeGroup(k) || CAppGlobalFunc::IsTzRtexDiagGroup(k) ||
            CAppGlobalFunc::IsTzEcatDiagGroup(k) || CAppGlobalFunc::IsTzNRIODiagGroup(k) ||
            CAppGlobalFunc::IsTzPWMParaGroup(k))
            continue;
        // Both names are compared whole and without regard to case: "TaskDiagGroup" is skipped,
        // "TASKDIAGGROUP1" would not be.
        if (k.compare(QLatin1String("GV_STRING_CONST"), Qt::CaseInsensitive) == 0 ||
            k.compare(QLatin1String("TASKDIAGGROUP"), Qt::CaseInsensitive) == 0)
            continue;
        // The key serves the tests and the lookup, the group's own name is what gets shown and
        // exported. A program group also needs a POU under the upper-cased key, so key "Main" is
        // looked up as "MAIN"; a group that fits neither branch is dropped.
        const CGlobalVarContainer* group = it.value();
        if (group->GetGroupFlag() == vp::GroupFlag::Common)
            rows.append({group->GetGroupName(), QStringLiteral("COMMON")});
        else if (group->GetGroupFlag() == vp::GroupFlag::Program && station->POUs().Lookup(k.toUpper()))
            rows.append({group->GetGroupName(), QStringLiteral("PRG")});
    }
    return rows;
}

void ExportVarDlg::onCkBoxSelectToggled(bool checked)
{
    // Moving from one radio button to the other emits toggled twice; only the button going on may
    // act.
    if (!checked)
        return;
    const bool all = sender() == CkBoxSelectAll;
    vp::dialogs::SetAllTicks(tableWidget, all);
    // With no rows there is nothing to export, so even "全选" leaves the button disabled.
    btnExport->setEnabled(all && tableWidget->rowCount() > 0);
}

void ExportVarDlg::onItemClicked(QTableWidgetItem* item)
{
    if (!item || item->column() != 1)
        return;
    vp::dialogs::FollowTicks(tableWidget, CkBoxSelectAll, CkBoxSelectNone);
    btnExport->setEnabled(vp::dialogs::TickedRows(tableWidget) > 0);
}

void ExportVarDlg::onShowToolTip(const QModelIndex& index)
{
    CAppGlobalFunc::TreeViewShowTip(index);
}

void ExportVarDlg::onEnterView()
{
    // viewportEntered carries no index, so it is worked out from the cursor. indexAt expects
    // viewport coordinates and gives an invalid index over empty space.
    CAppGlobalFunc::TreeViewShowTip(tableWidget->indexAt(tableWidget->viewport()->mapFromGlobal(QCursor::pos())));
}

void ExportVarDlg::onExportBtnClicked()
{
    CAppGlobalFunc::OutputClearAll(0, true);
    QStringList names;
    // Column 1 holds the tick and column 2 the group name; the names keep the row order.
    for (int row = 0; row < tableWidget->rowCount(); ++row)
        if (tableWidget->item(row, 1)->checkState() == Qt::Checked)
            names << tableWidget->item(row, 2)->text();
    VarXmlExport exporter(this);
    if (exporter.saveVarToXmlFile(names))
        accept();
}
