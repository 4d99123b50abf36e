/*
 * Builds the address page of an Ethernet port and ties its check box, entries and route table to
 * the port object. setPort comes first, then loadFromPort, which shows the port's first address
 * record and connects the remaining edit signals. After that a finished entry arrives in
 * OnLineEditFinished, which picks the field of the record by the sender's object name. The route
 * table mirrors the record's route list row by row, so the insert, remove and double-click slots
 * change both at the same index. Accepted changes end in markCompile.
 */
#include "ports/IpRoutePage.h"

#include "core/CIPInputWidget.h"
#include "core/HWHelpers.h"
#include "core/NodeUi.h"
#include "ports/EthernetPorts.h"
#include "ports/RouteDialog.h"

#include <common/UiHost.h>
#include <ctlproto/Protocol.h>
#include <projdata/CAppGlobalFunc.h>

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// One port's group: a form of address, mask and gateway beside its route
// table.
QGroupBox* portGroup(QWidget* page, const QString& title, const QString& routeGroupName, int port,
                     CIPInputWidget*& ip, CIPInputWidget*& mask, CIPInputWidget*& gate, QGroupBox*& routeGroup,
                     QTableWidget*& table)
{
    // The widgets made here are handed back through the reference parameters, so the caller's
    // pointers are set when this returns; Qt's parent chain up to the page owns them.
    auto* group = new QGroupBox(title, page);
    group->setObjectName(port == 1 ? QStringLiteral("groupBox") : QStringLiteral("groupBox_2"));
    group->setEnabled(false);
    auto* row = new QHBoxLayout(group);
    auto* fields = new QWidget(group);
    auto* form = new QFormLayout(fields);
    form->setVerticalSpacing(10);
    QFont font(QStringLiteral("SimSun-ExtB"), 10);
    auto entry = [&](const QString& label, const QString& name) {
        auto* l = new QLabel(label, fields);
        l->setFont(font);
        l->setAlignment(Qt::AlignCenter);
        auto* e = new CIPInputWidget(fields);
        e->setObjectName(name);
        e->setEnabled(false);
        e->setFocusPolicy(Qt::NoFocus);
        form->addRow(l, e);
        return e;
    };
    ip = entry(QStringLiteral("IP地址:"), QStringLiteral("IpAddr%1").arg(port));
    mask = entry(QStringLiteral("掩  码:"), QStringLiteral("Mask%1").arg(port));
    gate = entry(QStringLiteral("默认网关:"), QStringLiteral("Gate%1").arg(port));
    row->addWidget(fields);
    routeGroup = new QGroupBox(QStringLiteral("路由信息"), group);
    routeGroup->setObjectName(routeGroupName);
    auto* routeLayout = new QVBoxLayout(routeGroup);
    table = new QTableWidget(0, 3, routeGroup);
    table->setObjectName(QStringLiteral("tableWidget%1").arg(port));
    table->setHorizontalHeaderLabels({QStringLiteral("地址"), QStringLiteral("掩码"), QStringLiteral("网关")});
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setTextElideMode(Qt::ElideMiddle);
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    table->setEnabled(false);
    routeLayout->addWidget(table);
    row->addWidget(routeGroup);
    return group;
}

void setRow(QTableWidget* table, int row, const QString& address, const QString& mask, const QString& gateway)
{
    // The table takes ownership of the items and deletes those they replace, so a cell item
    // pointer taken before this call is dead afterwards. The row must already exist.
    table->setItem(row, 0, new QTableWidgetItem(address));
    table->setItem(row, 1, new QTableWidgetItem(mask));
    table->setItem(row, 2, new QTableWidgetItem(gateway));
}

}  // namespace

void CIpConfigForm::setupUi(QWidget* page)
{
    if (page->objectName().isEmpty())
        page->setObjectName(QStringLiteral("CIpConfig"));
    page->setWindowTitle(QStringLiteral("Form"));
    page->resize(806, 670);
    auto* layout = new QVBoxLayout(page);
    layout->setObjectName(QStringLiteral("verticalLayout_2"));
    EnableCheckBox = new QCheckBox(QStringLiteral("IP地址数据固定为下面的值，不能通过其它方式更改"), page);
    EnableCheckBox->setObjectName(QStringLiteral("EnableCheckBox"));
    EnableCheckBox->setCheckable(true);
    layout->addWidget(EnableCheckBox);
    groupBox = portGroup(page, QStringLiteral(" Ethernet1"), QStringLiteral("groupBox_3"), 1, IpAddr1, Mask1, Gate1,
                         groupBox_3, tableWidget1);
    layout->addWidget(groupBox);
    groupBox_2 = portGroup(page, QStringLiteral(" Ethernet2"), QStringLiteral("groupBox_5"), 2, IpAddr2, Mask2,
                           Gate2, groupBox_5, tableWidget2);
    layout->addWidget(groupBox_2);
}

CIpConfigSignal::CIpConfigSignal(QTabWidget* parent) : QWidget(parent), m_form(new CIpConfigForm)
{
    m_form->setupUi(this);
    m_form->tableWidget1->setContextMenuPolicy(Qt::CustomContextMenu);
    m_form->tableWidget1->horizontalHeader()->setHighlightSections(false);
    m_form->groupBox_2->hide();  // the page edits the controller's one port
    // Set before a slot can run, since the insert and remove slots use it without a null check.
    m_currentTable = m_form->tableWidget1;

    m_routeMenu = new QMenu(m_form->tableWidget1);
    // The order matters: the context menu handler takes the last action as "删除" to enable or
    // disable it.
    connect(m_routeMenu->addAction(QStringLiteral("新建")), &QAction::triggered, this,
            &CIpConfigSignal::slotActionInsert);
    connect(m_routeMenu->addAction(QStringLiteral("删除")), &QAction::triggered, this,
            &CIpConfigSignal::slotActionRemove);
    connect(m_form->tableWidget1, &QWidget::customContextMenuRequested, this,
            &CIpConfigSignal::on_tableWidget1_customContextMenuRequested);
    connect(m_form->tableWidget1, &QTableWidget::itemDoubleClicked, this,
            &CIpConfigSignal::on_tableWidget1_itemDoubleClicked);

    connect(m_form->IpAddr1, &QLineEdit::editingFinished, this, &CIpConfigSignal::OnLineEditFinished);
    // OnLineEditFinished compares the sender's name with these three, so a renamed entry would no
    // longer be stored.
    m_form->IpAddr1->setObjectName(QStringLiteral("IpAddr1"));
    m_form->Mask1->setObjectName(QStringLiteral("Mask1"));
    m_form->Gate1->setObjectName(QStringLiteral("Gate1"));
    m_form->Mask1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_form->Gate1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

CIpConfigSignal::~CIpConfigSignal()
{
    // Deletes just the struct of pointers; the widgets it points to are children of the page and
    // go with it.
    delete m_form;
}

void CIpConfigSignal::setPort(CEthernet_PLC* port)
{
    // Held in a QPointer, which turns null when the port is destroyed; that is why the slots that
    // touch the port test it first.
    m_port = port;
}

// Call it after setPort and once per page: another call would connect the signals again, and a
// slot runs once for each connection.
void CIpConfigSignal::loadFromPort()
{
    if (!m_port)
        return;
    // State 2 is the value onEnableCheckBox_clicked stores for a checked box; other values leave
    // the box as it was set up. As the box is not connected yet, checking it here neither writes
    // the state nor marks the project.
    if (m_port->m_ipConfigState == 2) {
        m_form->EnableCheckBox->setChecked(true);
        m_form->groupBox->setEnabled(true);
        m_form->groupBox_2->setEnabled(true);
    }
    const EthernetPortAddress& record = m_port->m_portAddr[0];
    m_form->IpAddr1->setIPAddress(IPv4ToString(record.ipAddress));
    m_form->Mask1->setIPAddress(IPv4ToString(record.subnetMask));
    m_form->Gate1->setIPAddress(IPv4ToString(record.gateway));
    for (CIPInputWidget* e : {m_form->IpAddr1, m_form->Mask1, m_form->Gate1})
        e->setOctetsModified(true);
    fillRouteTable(m_form->tableWidget1, record.routes);

    connect(m_form->Mask1, &QLineEdit::editingFinished, this, &CIpConfigSignal::OnLineEditFinished);
    connect(m_form->Gate1, &QLineEdit::editingFinished, this, &CIpConfigSignal::OnLineEditFinished);
    for (CIPInputWidget* e : {m_form->IpAddr1, m_form->Mask1, m_form->Gate1})
        connect(e, &CIPInputWidget::editsFocusOut, this, &CIpConfigSignal::OnLineEditFinished);
    connect(m_form->EnableCheckBox, &QCheckBox::stateChanged, this, &CIpConfigSignal::onEnableCheckBox_clicked);
}

void CIpConfigSignal::fillRouteTable(QTableWidget* table, const QList<StaticRoute*>& routes)
{
    // Empties the table first, so a refill does not add to old rows. Rows follow the list order,
    // which gives the invariant the route slots rely on: row n shows routes[n].
    table->clearContents();
    table->setRowCount(0);
    for (const StaticRoute* route : routes) {
        const int row = table->rowCount();
        table->insertRow(row);
        setRow(table, row, IPv4ToString(route->destination), IPv4ToString(route->mask), IPv4ToString(route->gateway));
    }
}

void CIpConfigSignal::markCompile()
{
    if (m_port)
        m_port->onProjectCompile(true);
}

void CIpConfigSignal::onEnableCheckBox_clicked(int checked)
{
    if (!m_port)
        return;
    // stateChanged delivers a Qt::CheckState: checked is 2 and unchecked 0, so the stored state is
    // 2 or 0. The address record is left as it is when the box is cleared.
    m_port->m_ipConfigState = checked == Qt::Checked ? 2 : 0;
    m_form->groupBox->setEnabled(checked != 0);
    markCompile();
}

void CIpConfigSignal::storeIpField(CIPInputWidget* field, quint32& target)
{
    static const QRegularExpression dotted(QRegularExpression::anchoredPattern(QStringLiteral(
        "\\b(?:(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\.){3}(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\b")));
    const QString text = field->getIPAddress();
    if (dotted.match(text).hasMatch()) {
        target = IPv4StringToUInt(text);
        return;
    }
    // target is untouched here, so it still holds the last stored address to show again.
    field->setIPAddress(IPv4ToString(target));
    field->setOctetsModified(false);
}

void CIpConfigSignal::OnLineEditFinished()
{
    if (!m_port || !m_form->EnableCheckBox->isChecked())
        return;
    const QString name = sender() ? sender()->objectName() : QString();
    EthernetPortAddress& record = m_port->m_portAddr[0];
    if (name.compare(QLatin1String("IpAddr1"), Qt::CaseInsensitive) == 0) {
        storeIpField(m_form->IpAddr1, record.ipAddress);
    } else if (name.compare(QLatin1String("Mask1"), Qt::CaseInsensitive) == 0) {
        // Mask and gateway pass a validation of their own before storeIpField checks the dotted
        // form; the address has just the second check.
        if (ValidateMaskEdit(m_form->Mask1, record.subnetMask))
            storeIpField(m_form->Mask1, record.subnetMask);
    } else if (name.compare(QLatin1String("Gate1"), Qt::CaseInsensitive) == 0) {
        if (ValidateIpEdit(m_form->Gate1, record.gateway))
            storeIpField(m_form->Gate1, record.gateway);
    }
    markCompile();
}

void CIpConfigSignal::on_tableWidget1_customContextMenuRequested(QPoint pos)
{
    // The menu opens at the cursor, so the table position is not needed. With the online flag set
    // there is no menu, and so no way from it to insert or remove.
    Q_UNUSED(pos)
    if (CAppGlobalFunc::GetOnlineProjectFlag())
        return;
    m_currentTable = m_form->tableWidget1;
    m_routeMenu->actions().last()->setEnabled(!m_currentTable->selectedItems().isEmpty());
    m_routeMenu->exec(vp::ui::cursorPos());
}

void CIpConfigSignal::slotActionInsert()
{
    if (!m_port)
        return;
    const bool first = m_currentTable->objectName().compare(QLatin1String("tableWidget1"), Qt::CaseInsensitive) == 0;
    QList<StaticRoute*>& routes = m_port->m_portAddr[0].routes;
    if (first && routes.size() >= ctlproto::kMaxStaticRoutes) {
        HWMessageBox(vp::ui::Icon::Warning, QStringLiteral("错误"),
                     QStringLiteral("最多只能添加%1条路由信息!").arg(ctlproto::kMaxStaticRoutes));
        return;
    }
    auto* dialog = new AddRoute(this);
    if (vp::ui::host().exec(dialog) == QDialog::Accepted) {
        // Appending to the table here and to the list below keeps row and list index equal: with
        // three routes, the new one is row 3 and routes[3].
        const int row = m_currentTable->rowCount();
        m_currentTable->insertRow(row);
        setRow(m_currentTable, row, dialog->getIpAddr(), dialog->getMask(), dialog->getGateway());
        // The list holds raw pointers and owns the routes; slotActionRemove deletes them.
        auto* route = new StaticRoute{IPv4StringToUInt(dialog->getIpAddr()), IPv4StringToUInt(dialog->getMask()),
                                      IPv4StringToUInt(dialog->getGateway())};
        if (first)
            routes.append(route);
        else
            delete route;
        delete dialog;
        markCompile();
        return;
    }
    delete dialog;
}

void CIpConfigSignal::slotActionRemove()
{
    if (!m_port)
        return;
    // Ranges may cover the same row more than once, so a row is collected once; a second removal
    // would hit whichever route had moved into its place.
    QList<int> rows;
    for (const QTableWidgetSelectionRange& range : m_currentTable->selectedRanges())
        for (int row = range.topRow(); row <= range.bottomRow(); ++row)
            if (!rows.contains(row))
                rows << row;
    // Highest row first, so the indexes still to come stay valid. With rows 1 and 3 selected,
    // removing 1 first would move row 3 to 2 and the wrong route would go.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    const bool first = m_currentTable->objectName().compare(QLatin1String("tableWidget1"), Qt::CaseInsensitive) == 0;
    QList<StaticRoute*>& routes = m_port->m_portAddr[0].routes;
    for (int row : rows) {
        // takeAt gives up the list's pointer and delete frees the route; the bound keeps a row
        // without a route from reading past the list.
        if (first && row < routes.size())
            delete routes.takeAt(row);
        m_currentTable->removeRow(row);
    }
    markCompile();
}

void CIpConfigSignal::on_tableWidget1_itemDoubleClicked(QTableWidgetItem* item)
{
    if (!item || !m_port || CAppGlobalFunc::GetOnlineProjectFlag())
        return;
    // Read before setRow replaces the cells, as that deletes item.
    const int row = item->row();
    m_currentTable = m_form->tableWidget1;
    QList<StaticRoute*>& routes = m_port->m_portAddr[0].routes;
    if (row < 0 || row >= routes.size())
        return;
    // The route is edited in place, so its pointer and position in the list stay the same. A
    // cancelled dialog changes neither table nor route.
    StaticRoute* route = routes.at(row);
    auto* dialog = new AddRoute(this);
    dialog->setIpAddr(IPv4ToString(route->destination));
    dialog->setMask(IPv4ToString(route->mask));
    dialog->setGateway(IPv4ToString(route->gateway));
    if (vp::ui::host().exec(dialog) == QDialog::Accepted) {
        setRow(m_currentTable, row, dialog->getIpAddr(), dialog->getMask(), dialog->getGateway());
        route->destination = IPv4StringToUInt(dialog->getIpAddr());
        route->mask = IPv4StringToUInt(dialog->getMask());
        route->gateway = IPv4StringToUInt(dialog->getGateway());
        delete dialog;
        markCompile();
        return;
    }
    delete dialog;
}
