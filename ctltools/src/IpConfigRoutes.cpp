// The route part of the network page: two route tables of at most 128 routes,
// the route dialog, reading and writing the tables.

#include "AddRoute.h"
#include "ControllerAccess.h"
#include "ControllerStates.h"
#include "IpConfig.h"
#include "Prompts.h"

#include <QAction>
#include <QCheckBox>
#include <QCursor>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QTableWidget>
#include <QToolTip>

#include <algorithm>
#include <memory>

using namespace vptools;

namespace {

const char* const kTitle = "控制器操作";

QString title() { return QString::fromUtf8(kTitle); }

enum Column { ColumnAddress = 0, ColumnMask = 1, ColumnGateway = 2 };

} // namespace

QTableWidgetItem* newCenteredItem(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

void clearTable(QTableWidget* table)
{
    while (table->rowCount() > 0)
        table->removeRow(0);
}

void IpConfig::setUpRouteTables()
{
    m_actionInsert = new QAction(QStringLiteral("添加"), this);
    m_actionRemove = new QAction(QStringLiteral("删除"), this);
    m_actionRemove->setEnabled(false);
    connect(m_actionInsert, SIGNAL(triggered()), this, SLOT(slotActionInsert()));
    connect(m_actionRemove, SIGNAL(triggered()), this, SLOT(slotActionRemove()));
    for (int port = 0; port < 2; ++port) {
        QTableWidget* t = m_table[port];
        t->setColumnCount(3);
        t->setHorizontalHeaderLabels({QStringLiteral("地址"), QStringLiteral("掩码"), QStringLiteral("网关")});
        t->setRowCount(0);
        t->setEnabled(false);
        t->setEditTriggers(QAbstractItemView::NoEditTriggers);
        t->setAlternatingRowColors(true);
        t->setSelectionBehavior(QAbstractItemView::SelectRows);
        t->horizontalHeader()->setDefaultSectionSize(130);
        t->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        t->verticalHeader()->setDefaultSectionSize(26);
        t->verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
        t->horizontalHeader()->setStyleSheet(
            QStringLiteral("QHeaderView::section { border: 1px solid #8faac9; border-left: none; }"));
        t->setMouseTracking(true);
        t->setContextMenuPolicy(Qt::CustomContextMenu);
        m_menu[port] = new QMenu(t);
        m_menu[port]->addAction(m_actionInsert);
        m_menu[port]->addAction(m_actionRemove);
        connect(t, &QTableWidget::entered, this, &IpConfig::showToolTip);
    }
    connect(m_table[0], &QTableWidget::itemSelectionChanged, this, &IpConfig::onItemSelectionChanged);
    connect(m_table[1], &QTableWidget::itemSelectionChanged, this, &IpConfig::onItemSelectionChanged2);
}

void IpConfig::on_RouCheckBox1_stateChanged(int state)
{
    m_table[0]->setEnabled(state == Qt::Checked);
}

void IpConfig::on_RouCheckBox2_stateChanged(int state)
{
    m_table[1]->setEnabled(state == Qt::Checked);
}

void IpConfig::on_RouCheckBox1_clicked(bool checked)
{
    if (ensureSlotRecord())
        m_records[m_slot]->routeFlag1 = checked;
}

void IpConfig::on_RouCheckBox2_clicked(bool checked)
{
    if (ensureSlotRecord())
        m_records[m_slot]->routeFlag2 = checked;
}

// The menu pops up without a nested event loop: its actions reach the slots
// below when the user picks one.
void IpConfig::on_tableWidget1_customContextMenuRequested(const QPoint&)
{
    m_routeTarget = m_table[0];
    m_menu[0]->popup(QCursor::pos());
}

void IpConfig::on_tableWidget2_customContextMenuRequested(const QPoint&)
{
    m_routeTarget = m_table[1];
    m_menu[1]->popup(QCursor::pos());
}

void IpConfig::slotActionInsert()
{
    if (!m_routeTarget)
        return;
    if (m_routeTarget->rowCount() >= kMaxRoutesPerPort) {
        message(title(), QStringLiteral("单网口最多添加128条路由信息！"));
        return;
    }
    auto dialog = std::make_unique<vptools::AddRoute>(nullptr);
    if (execDialog(dialog.get()) != 0) {
        const int row = m_routeTarget->rowCount();
        m_routeTarget->insertRow(row);
        m_routeTarget->setItem(row, ColumnAddress, newCenteredItem(dialog->address()));
        m_routeTarget->setItem(row, ColumnMask, newCenteredItem(dialog->mask()));
        m_routeTarget->setItem(row, ColumnGateway, newCenteredItem(dialog->gateway()));
    }
}

void IpConfig::slotActionRemove()
{
    if (!m_routeTarget)
        return;
    if (QTableWidgetItem* current = m_routeTarget->currentItem())
        m_routeTarget->removeRow(current->row());
}

void IpConfig::editRoute(QTableWidget* table, int row)
{
    auto cellText = [&](int column) {
        const QTableWidgetItem* item = table->item(row, column);
        return item ? item->text() : QString();
    };
    auto dialog = std::make_unique<vptools::AddRoute>(nullptr);
    dialog->setAddress(cellText(ColumnAddress));
    dialog->setMask(cellText(ColumnMask));
    dialog->setGateway(cellText(ColumnGateway));
    if (execDialog(dialog.get()) == 1) {
        table->setItem(row, ColumnAddress, newCenteredItem(dialog->address()));
        table->setItem(row, ColumnMask, newCenteredItem(dialog->mask()));
        table->setItem(row, ColumnGateway, newCenteredItem(dialog->gateway()));
    }
}

void IpConfig::on_tableWidget1_cellDoubleClicked(int row, int)
{
    editRoute(m_table[0], row);
}

void IpConfig::on_tableWidget2_cellDoubleClicked(int row, int)
{
    editRoute(m_table[1], row);
}

void IpConfig::onItemSelectionChanged()
{
    m_actionRemove->setEnabled(!m_table[0]->selectedItems().isEmpty());
}

void IpConfig::onItemSelectionChanged2()
{
    m_actionRemove->setEnabled(!m_table[1]->selectedItems().isEmpty());
}

void IpConfig::showToolTip(const QModelIndex& index)
{
    if (!index.isValid() || index.row() < 0 || index.column() < 0 || !index.model())
        return;
    QToolTip::showText(QCursor::pos(), index.data().toString());
}

void IpConfig::fillTable(QTableWidget* table, std::uint32_t count, const tagRouteEntry* routes)
{
    clearTable(table);
    const int rows = static_cast<int>(std::min<std::uint32_t>(count, kMaxRoutesPerPort));
    table->setRowCount(rows);
    for (int i = 0; i < rows; ++i) {
        const tagRouteEntry entry = routes[i];
        table->setItem(i, ColumnAddress, newCenteredItem(ipUIntToText(entry.uiDestination)));
        table->setItem(i, ColumnMask, newCenteredItem(ipUIntToText(entry.uiMask)));
        table->setItem(i, ColumnGateway, newCenteredItem(ipUIntToText(entry.uiGateway)));
    }
}

std::uint32_t IpConfig::readTable(QTableWidget* table, tagRouteEntry* routes) const
{
    auto cell = [&](int row, int column) {
        const QTableWidgetItem* item = table->item(row, column);
        return item ? ipTextToUInt(item->text()) : 0u;
    };
    const int rows = std::min(table->rowCount(), kMaxRoutesPerPort);
    for (int i = 0; i < rows; ++i) {
        tagRouteEntry entry{};
        entry.uiDestination = cell(i, ColumnAddress);
        entry.uiMask = cell(i, ColumnMask);
        entry.uiGateway = cell(i, ColumnGateway);
        routes[i] = entry;
    }
    return static_cast<std::uint32_t>(rows);
}

void IpConfig::on_ReadRouteBtn_clicked()
{
    setStatus(QString());
    VersionQuery version;
    if (!passSequence(version, title()))
        return;
    runService(kReadMode, {QStringLiteral("路由信息读取成功！"), QStringLiteral("路由信息读取失败！"), QString()},
               [&](unsigned handle, unsigned& code) {
                   auto info = std::make_unique<tagQueryRouteInfo>();
                   *info = tagQueryRouteInfo{};
                   const int done = QervQueryControllerRoute(handle, m_slot, info.get());
                   code = info->uiResult;
                   // A count beyond the table fails the read: a table cut to
                   // 128 routes would let the next write delete routes nobody
                   // saw.
                   if (done != QervErr_Done || code != 0 || info->uiEth1Count > kMaxRoutesPerPort
                       || info->uiEth2Count > kMaxRoutesPerPort)
                       return false;
                   clearTable(m_table[0]);
                   clearTable(m_table[1]);
                   if (info->uiEth1Count != 0)
                       fillTable(m_table[0], info->uiEth1Count, info->stEth1);
                   if (info->uiEth2Count != 0)
                       fillTable(m_table[1], info->uiEth2Count, info->stEth2);
                   storeReadRoutes(*info);
                   return true;
               });
}

void IpConfig::on_SetRouteBtn_clicked()
{
    setStatus(QString());
    VersionQuery version;
    if (!passSequence(version, title()))
        return;

    auto info = std::make_unique<tagSetRouteInfo>();
    *info = tagSetRouteInfo{};
    if (m_routeCheck[0]->isChecked()) {
        info->ucTables = static_cast<std::uint8_t>(info->ucTables + 1);
        info->uiEth1Count = readTable(m_table[0], info->stEth1);
    }
    if (m_routeCheck[1]->isChecked()) {
        info->ucTables = static_cast<std::uint8_t>(info->ucTables + 2);
        info->uiEth2Count = readTable(m_table[1], info->stEth2);
    }
    if (info->ucTables == 0) {
        message(title(), QStringLiteral("未选择需要设置的路由信息！"));
        return;
    }

    runService(kChangeMode,
               {QStringLiteral("路由信息设置成功！"), QStringLiteral("路由信息设置失败！"),
                QStringLiteral("控制器已有一路连接，无法进行路由信息设置，请稍候重试！")},
               [&](unsigned handle, unsigned& code) {
                   info->uiSlot = m_slot;
                   tagSetRouteResult reply{};
                   const int done = QervSetControllerRoute(handle, info.get(), &reply);
                   code = reply.uiResult;
                   if (done != QervErr_Done || code != 0)
                       return false;
                   storeSetRoutes(*info);
                   return true;
               });
}

void IpConfig::storeReadRoutes(const tagQueryRouteInfo& info)
{
    if (!ensureSlotRecord())
        return;
    SlotRecord& r = *m_records[m_slot];
    r.routeCount1 = std::min<std::uint32_t>(+info.uiEth1Count, kMaxRoutesPerPort);
    std::copy(info.stEth1, info.stEth1 + r.routeCount1, r.routes1);
    r.routeCount2 = std::min<std::uint32_t>(+info.uiEth2Count, kMaxRoutesPerPort);
    std::copy(info.stEth2, info.stEth2 + r.routeCount2, r.routes2);
}

void IpConfig::storeSetRoutes(const tagSetRouteInfo& info)
{
    if (!ensureSlotRecord())
        return;
    SlotRecord& r = *m_records[m_slot];
    if (info.ucTables & 1) {
        r.routeCount1 = std::min<std::uint32_t>(+info.uiEth1Count, kMaxRoutesPerPort);
        std::copy(info.stEth1, info.stEth1 + r.routeCount1, r.routes1);
    }
    if (info.ucTables & 2) {
        r.routeCount2 = std::min<std::uint32_t>(+info.uiEth2Count, kMaxRoutesPerPort);
        std::copy(info.stEth2, info.stEth2 + r.routeCount2, r.routes2);
    }
}
