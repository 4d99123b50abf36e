#include "IpScan.h"

#include "ControllerStates.h"
#include "IpScanProtocol.h"
#include "Prompts.h"
#include "ScanEnvironment.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStandardItemModel>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cerrno>
#include <cstdio>
#include <cstring>

using namespace vptools;

namespace {

const char* const kPlaceholderRow =
    "- - - - - - - - - - - - - - - - - -  请选择网络接口 - - - - - - - - - - - - - - - - - - ";
const char* const kUnknown = "Unknown";
constexpr int kAdapterIndexRole = Qt::UserRole + 1;
constexpr int kAdapterTextWidth = 535;
constexpr int kCountdownStart = 30;
const char* const kErrorProgressStyle =
    "QProgressBar{background:white;} QProgressBar::chunk{background:crimson}";

QString led() { return QStringLiteral("闪烁指示灯"); }

QPushButton* pageButton(const QString& text, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumSize(80, 25);
    return b;
}

QLineEdit* field(QGridLayout* grid, int row, const QString& caption, const char* label, const char* name,
                 QWidget* parent)
{
    auto* l = new QLabel(caption, parent);
    l->setObjectName(QString::fromLatin1(label));
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMinimumHeight(25);
    // Wide enough for a whole MAC address, whatever the captions beside it take.
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00:00:00:00")) + 24);
    grid->addWidget(l, row, 0);
    grid->addWidget(edit, row, 1);
    return edit;
}

QTreeWidgetItem* portItem(const QByteArray& entry)
{
    auto* item = new QTreeWidgetItem;
    item->setText(0, ipUIntToText(portEntry(entry).ip));
    item->setData(0, Qt::UserRole, entry);
    return item;
}

QTreeWidgetItem* deviceItem(const QByteArray (&entries)[2], const QString& name)
{
    auto* item = new QTreeWidgetItem;
    item->setText(0, name);
    item->addChild(portItem(entries[0]));
    item->addChild(portItem(entries[1]));
    return item;
}

bool isPlaceholder(const QTreeWidgetItem* item)
{
    return item->text(0) == QLatin1String(kUnknown) && !item->data(0, Qt::UserRole).toByteArray().isEmpty();
}

void info(const QString& text)
{
    message(QStringLiteral("提示"), text, QMessageBox::Information);
}

void warn(const QString& text)
{
    message(QStringLiteral("警告"), text, QMessageBox::Warning);
}

} // namespace

IpScan::IpScan(QWidget* parent) : QWidget(parent)
{
    buildForm();
    qRegisterMetaType<QHostAddress>("QHostAddress");
    InitPage();
    ConnectSignals();
    StartSocketThread();
    m_knownDevices.clear();
}

IpScan::~IpScan()
{
    m_countdownTimer->stop();
    m_searchTimer->stop();
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

void IpScan::buildForm()
{
    setObjectName(QStringLiteral("IpScan"));
    setWindowTitle(QStringLiteral("Form"));
    resize(943, 473);
    auto* outer = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    outer->addLayout(top);

    auto* cpuGroup = new QGroupBox(this);
    cpuGroup->setObjectName(QStringLiteral("groupBox_cpu"));
    auto* cpuLayout = new QVBoxLayout(cpuGroup);
    auto* adapterGroup = new QGroupBox(QStringLiteral("通信接口"), cpuGroup);
    adapterGroup->setObjectName(QStringLiteral("groupBox_3"));
    auto* adapterLayout = new QVBoxLayout(adapterGroup);
    m_adapters = new QComboBox(adapterGroup);
    m_adapters->setObjectName(QStringLiteral("comboBox_network_adapter"));
    m_adapters->setMinimumHeight(25);
    adapterLayout->addWidget(m_adapters);
    cpuLayout->addWidget(adapterGroup);
    m_tree = new QTreeWidget(cpuGroup);
    m_tree->setObjectName(QStringLiteral("treeWidget_cpu_found"));
    m_tree->setColumnCount(1);
    m_tree->setHeaderLabel(QStringLiteral("找到的 CPU"));
    cpuLayout->addWidget(m_tree, 11);
    auto* deviceButtons = new QHBoxLayout;
    m_findBtn = pageButton(QStringLiteral("查找 CPU"), "btn_find_cpu", cpuGroup);
    m_addBtn = pageButton(QStringLiteral("添加 CPU"), "btn_add_cpu", cpuGroup);
    m_editCpuBtn = pageButton(QStringLiteral("编辑 CPU"), "btn_edit_cpu", cpuGroup);
    m_deleteBtn = pageButton(QStringLiteral("删除 CPU"), "btn_delete_cpu", cpuGroup);
    for (QPushButton* b : {m_findBtn, m_addBtn, m_editCpuBtn, m_deleteBtn})
        deviceButtons->addWidget(b);
    cpuLayout->addLayout(deviceButtons, 1);
    top->addWidget(cpuGroup, 4);

    m_stationGroup = new QGroupBox(this);
    m_stationGroup->setObjectName(QStringLiteral("groupBox_station"));
    auto* stationLayout = new QVBoxLayout(m_stationGroup);
    auto* hints = new QVBoxLayout;
    auto* hint1 = new QLabel(QStringLiteral("按下“编辑”按钮，以更改所选 CPU/CP 卡的站名称"), m_stationGroup);
    hint1->setObjectName(QStringLiteral("label_7"));
    auto* hint2 = new QLabel(QStringLiteral("按下“闪烁指示灯”按钮，以使所选 CPU/CP 卡的 LED 灯持续闪烁"), m_stationGroup);
    hint2->setObjectName(QStringLiteral("label_8"));
    hint1->setWordWrap(true);
    hint2->setWordWrap(true);
    hints->addWidget(hint1);
    hints->addWidget(hint2);
    stationLayout->addLayout(hints, 2);
    auto* fields = new QGridLayout;
    m_mac = field(fields, 0, QStringLiteral("MAC 地址"), "label_3", "lineEdit_mac_address", m_stationGroup);
    m_ip = field(fields, 1, QStringLiteral("IP 地址"), "label_4", "lineEdit_ip_address", m_stationGroup);
    m_mask = field(fields, 2, QStringLiteral("子网掩码"), "label_5", "lineEdit_net_mask", m_stationGroup);
    m_stationName = field(fields, 3, QStringLiteral("站名称（合法字符 a-z、A-Z、0-9、- 和 .）"), "label_6",
                          "lineEdit_station_name", m_stationGroup);
    fields->setColumnStretch(1, 1);
    fields->itemAtPosition(3, 0)->widget()->setProperty("wordWrap", true);
    stationLayout->addLayout(fields, 10);
    auto* stationButtons = new QHBoxLayout;
    m_ledBtn = pageButton(led(), "btn_station_led", m_stationGroup);
    m_editBtn = pageButton(QStringLiteral("编辑"), "btn_station_edit", m_stationGroup);
    m_cancelBtn = pageButton(QStringLiteral("取消"), "btn_station_edit_cancel", m_stationGroup);
    stationButtons->addWidget(m_ledBtn);
    stationButtons->addStretch(1);
    stationButtons->addWidget(m_editBtn);
    stationButtons->addStretch(1);
    stationButtons->addWidget(m_cancelBtn);
    stationLayout->addLayout(stationButtons, 1);
    top->addWidget(m_stationGroup, 3);

    auto* stateGroup = new QGroupBox(QStringLiteral("IP 扫描状态"), this);
    stateGroup->setObjectName(QStringLiteral("groupBox"));
    auto* stateLayout = new QVBoxLayout(stateGroup);
    m_progress = new QProgressBar(stateGroup);
    m_progress->setObjectName(QStringLiteral("progressBar_scan_state"));
    m_progress->setTextVisible(false);
    stateLayout->addWidget(m_progress);
    outer->addWidget(stateGroup);

    m_countdownTimer = new QTimer(this);
    m_searchTimer = new QTimer(this);
    m_searchTimer->setSingleShot(true);
}

void IpScan::InitPage()
{
    FillAdapterList();
    for (QPushButton* b : {m_findBtn, m_addBtn, m_editCpuBtn, m_deleteBtn, m_ledBtn, m_editBtn, m_cancelBtn})
        b->setEnabled(false);
    for (QLineEdit* e : {m_mac, m_ip, m_mask, m_stationName}) {
        e->setReadOnly(true);
        e->setEnabled(false);
    }
    m_defaultProgressStyle = m_progress->styleSheet();
    m_scanState = 0;
    resetProgress();
    m_stationName->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[a-zA-Z0-9\\-\\.]{20}")), m_stationName));
}

void IpScan::resetProgress()
{
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setStyleSheet(m_defaultProgressStyle);
}

void IpScan::FillAdapterList()
{
    m_adapters->clear();
    m_adapterModel = new QStandardItemModel(m_adapters);
    m_adapterModel->appendRow(new QStandardItem(QString::fromUtf8(kPlaceholderRow)));
    const QFontMetrics metrics(m_adapters->font());
    for (const ScanAdapter& adapter : scanAdapters()) {
        auto* row = new QStandardItem(metrics.elidedText(adapter.description, Qt::ElideRight, kAdapterTextWidth));
        QString tip = adapter.description;
        elideToolTipText(tip);
        row->setToolTip(tip);
        row->setData(adapter.index, kAdapterIndexRole);
        m_adapterModel->appendRow(row);
    }
    m_adapters->setModel(m_adapterModel);
}

void IpScan::ConnectSignals()
{
    connect(m_adapters, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &IpScan::OnAdapterChanged);
    connect(m_findBtn, &QPushButton::clicked, this, &IpScan::SendFindRequest);
    connect(m_tree, &QTreeWidget::itemClicked, this, &IpScan::OnItemClicked);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &IpScan::OnCurrentItemChanged);
    connect(m_ledBtn, &QPushButton::clicked, this, &IpScan::SendLedCommand);
    connect(m_editBtn, &QPushButton::clicked, this, &IpScan::SendStationName);
    connect(m_cancelBtn, &QPushButton::clicked, this, &IpScan::OnCancelEdit);
    connect(m_countdownTimer, &QTimer::timeout, this, &IpScan::OnCountdownTick);
    connect(m_searchTimer, &QTimer::timeout, this, &IpScan::OnScanTimeout);

    m_worker = new IpScanUdpSocket;
    connect(this, &IpScan::bind_local_addr_event, m_worker, &IpScanUdpSocket::BindLocal,
            Qt::BlockingQueuedConnection);
    connect(this, &IpScan::send_data_event, m_worker, &IpScanUdpSocket::SendDatagram, Qt::QueuedConnection);
    connect(this, &IpScan::close_socket_event, m_worker, &IpScanUdpSocket::CloseSocket, Qt::QueuedConnection);
    connect(m_worker, &IpScanUdpSocket::data_ready_event, this, &IpScan::OnDatagram, Qt::QueuedConnection);
    connect(m_worker, &IpScanUdpSocket::socket_error_event, this, &IpScan::OnSocketError, Qt::QueuedConnection);
}

void IpScan::StartSocketThread()
{
    m_thread = new QThread;
    m_worker->moveToThread(m_thread);
    connect(m_thread, &QThread::started, m_worker, &IpScanUdpSocket::OnThreadStarted);
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread->start(QThread::InheritPriority);
}

QList<QHostAddress> IpScan::LocalAddresses() const
{
    const QVariant index = m_adapters->currentData(kAdapterIndexRole);
    if (!index.isValid())
        return {};
    for (const ScanAdapter& adapter : scanAdapters()) {
        if (adapter.index == index.toUInt())
            return adapter.addresses;
    }
    return {};
}

bool IpScan::IsAdapterConnected(unsigned index) const
{
    for (const ScanAdapter& adapter : scanAdapters()) {
        if (adapter.index == index)
            return adapter.operational;
    }
    std::printf("ErrorCode = %d\n", ENODEV);
    std::fflush(stdout);
    return false;
}

bool IpScan::bindFirst(const QList<QHostAddress>& addresses)
{
    return !addresses.isEmpty() && emit bind_local_addr_event(addresses.first(), scanEnvironment().localPort);
}

void IpScan::sendCommand(const QByteArray& frame)
{
    m_lastAnsweringMac = QByteArray(kMacSize, '\0');
    emit send_data_event(frame, scanEnvironment().destination, scanEnvironment().destinationPort);
}

bool IpScan::IsPortItem(const QTreeWidgetItem* item)
{
    if (!item || item->childCount() != 0 || !item->parent())
        return false;
    QHostAddress address;
    return address.setAddress(item->text(0)) && address.protocol() == QAbstractSocket::IPv4Protocol;
}

void IpScan::clearFields()
{
    for (QLineEdit* e : {m_mac, m_ip, m_mask, m_stationName})
        e->clear();
}

// --- adapter, search -------------------------------------------------------

void IpScan::OnAdapterChanged(int index)
{
    m_tree->clear();
    clearFields();
    m_ledBtn->setEnabled(false);
    m_editBtn->setEnabled(false);
    m_cancelBtn->setEnabled(false);
    m_scanState = 0;
    resetProgress();
    m_findBtn->setEnabled(index != 0);
}

void IpScan::SendFindRequest()
{
    if (m_scanState != 0) {
        StopScan();
        return;
    }
    m_searchTimer->start(scanEnvironment().searchMs);
    m_stationGroup->setEnabled(false);
    m_adapters->setEnabled(false);
    m_tree->setEnabled(false);
    m_findBtn->setText(QStringLiteral("停止"));
    m_tree->clear();
    clearFields();
    m_scanState = 1;
    m_progress->setRange(0, 0);
    m_progress->setStyleSheet(m_defaultProgressStyle);

    const QList<QHostAddress> addresses = LocalAddresses();
    if (addresses.isEmpty())
        return;
    if (!IsAdapterConnected(m_adapters->currentData(kAdapterIndexRole).toUInt())) {
        StopScan();
        message(QStringLiteral("查找CPU"), QStringLiteral("通讯失败！"), QMessageBox::Warning);
        return;
    }
    if (bindFirst(addresses)) {
        emit send_data_event(findRequestBytes(), scanEnvironment().destination, scanEnvironment().destinationPort);
        m_knownDevices.clear();
    }
}

void IpScan::unlockAfterSearch()
{
    m_searchTimer->stop();
    m_stationGroup->setEnabled(true);
    m_adapters->setEnabled(true);
    m_tree->setEnabled(true);
    m_ledBtn->setEnabled(false);
    m_editBtn->setEnabled(false);
    m_findBtn->setText(QStringLiteral("查找 CPU"));
}

void IpScan::StopScan()
{
    unlockAfterSearch();
    m_cancelBtn->setEnabled(false);
    m_editBtn->setText(QStringLiteral("编辑"));
    m_scanState = 0;
    resetProgress();
    emit close_socket_event();
}

void IpScan::OnScanTimeout()
{
    StopScan();
    info(QStringLiteral("扫描完成！"));
}

// --- answers ---------------------------------------------------------------

void IpScan::OnDatagram(const QByteArray& data, const QHostAddress& addr, ushort)
{
    const ScanDatagram d = checkDatagram(data, addr, m_worker->boundAddress());
    if (d.kind == ScanDatagram::FindAnswer) {
        const QByteArray mac1 = d.entries[0].left(kMacSize);
        const QByteArray mac2 = d.entries[1].left(kMacSize);
        for (const QList<QByteArray>& known : m_knownDevices) {
            const QByteArray k1 = known.value(0).left(kMacSize);
            const QByteArray k2 = known.value(1).left(kMacSize);
            if ((k1 == mac1 && k2 == mac2) || (k1 == mac2 && k2 == mac1))
                return;
        }
        if (m_knownDevices.size() >= kMaxDevices)
            return;
        m_knownDevices.append({d.entries[0], d.entries[1]});
        AddDeviceItem(d.entries, d.parentMac, d.stationName);
    } else if (d.kind == ScanDatagram::CommandAnswer) {
        if (d.mac == m_lastAnsweringMac)
            return;
        m_lastAnsweringMac = d.mac;
        onCommandAnswer(d.command, d.result);
    }
}

void IpScan::onCommandAnswer(std::uint8_t command, std::uint8_t result)
{
    if (command == kScanSetStationName) {
        m_countdownTimer->stop();
        for (QWidget* w : std::initializer_list<QWidget*>{m_adapters, m_tree, m_editBtn, m_findBtn, m_cancelBtn,
                                                          m_stationGroup})
            w->setEnabled(true);
        m_stationName->setReadOnly(false);
        m_editBtn->setText(QStringLiteral("下发"));
        if (result != 0) {
            info(QStringLiteral("设置站名失败！"));
        } else {
            RenameCurrentDevice();
            info(QStringLiteral("设置站名成功！"));
        }
        return;
    }
    m_answered = 1;
    if (result != 0) {
        info(QStringLiteral("操作失败！"));
    } else if (m_ledAction == kLedStart) {
        m_ledBtn->setText(QStringLiteral("熄灭(%1)").arg(kCountdownStart));
        m_stationGroup->setEnabled(true);
        m_ledBtn->setEnabled(true);
        Prompt p;
        p.icon = QMessageBox::Information;
        p.title = QStringLiteral("提示");
        p.text = QStringLiteral("LED指示灯开始闪烁！");
        p.opened = [this](QMessageBox* box) { m_openLedMessage = box; };
        prompt(p);
    } else if (m_ledAction == kLedStop) {
        info(QStringLiteral("LED指示灯已熄灭！"));
    }
}

void IpScan::AddDeviceItem(const QByteArray (&entries)[2], const QByteArray& parentMac, const QString& name)
{
    const QByteArray mac1 = entries[0].left(kMacSize);
    const QByteArray mac2 = entries[1].left(kMacSize);
    if (parentMac == mac1 || parentMac == mac2) {
        // A CPU: the placeholders of its cards that answered first join it.
        QTreeWidgetItem* owner = nullptr;
        for (int i = 0; i < m_tree->topLevelItemCount();) {
            QTreeWidgetItem* top = m_tree->topLevelItem(i);
            const QByteArray waiting = top->data(0, Qt::UserRole).toByteArray();
            if (!isPlaceholder(top) || (waiting != mac1 && waiting != mac2)) {
                ++i;
                continue;
            }
            if (!owner) {
                owner = top;
                owner->setText(0, name);
                owner->setData(0, Qt::UserRole, QVariant());
                owner->insertChild(0, portItem(entries[0]));
                owner->insertChild(1, portItem(entries[1]));
                ++i;
            } else {
                QTreeWidgetItem* card = top->takeChild(0);
                if (card) {
                    owner->addChild(card);
                    card->setExpanded(true);
                }
                delete m_tree->takeTopLevelItem(i);
            }
        }
        if (!owner) {
            QTreeWidgetItem* device = deviceItem(entries, name);
            m_tree->addTopLevelItem(device);
            device->setExpanded(true);
        }
        return;
    }
    // A card: under the CPU that owns a port with its parent MAC.
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = m_tree->topLevelItem(i);
        if (isPlaceholder(top))
            continue;
        for (int c = 0; c < top->childCount(); ++c) {
            QTreeWidgetItem* child = top->child(c);
            if (IsPortItem(child) && child->data(0, Qt::UserRole).toByteArray().left(kMacSize) == parentMac) {
                QTreeWidgetItem* device = deviceItem(entries, name);
                top->addChild(device);
                device->setExpanded(true);
                return;
            }
        }
    }
    auto* placeholder = new QTreeWidgetItem;
    placeholder->setText(0, QString::fromLatin1(kUnknown));
    placeholder->setData(0, Qt::UserRole, parentMac);
    QTreeWidgetItem* device = deviceItem(entries, name);
    placeholder->addChild(device);
    m_tree->addTopLevelItem(placeholder);
    placeholder->setExpanded(true);
    device->setExpanded(true);
}

// --- the selected port -----------------------------------------------------

void IpScan::OnItemClicked(QTreeWidgetItem* item)
{
    for (QLineEdit* e : {m_mac, m_ip, m_mask, m_stationName})
        e->setEnabled(false);
    if (IsPortItem(item)) {
        const QByteArray entry = item->data(0, Qt::UserRole).toByteArray();
        const QString station = item->parent()->text(0);
        if (entry.isEmpty() || station.isEmpty())
            return;
        const IpScanPortEntry port = portEntry(entry);
        m_mac->setText(macText(entry.left(kMacSize)));
        m_ip->setText(ipUIntToText(port.ip));
        m_mask->setText(ipUIntToText(port.mask));
        m_stationName->setText(station);
        m_savedStationName = station;
        m_ledBtn->setEnabled(true);
        m_editBtn->setEnabled(true);
        m_cancelBtn->setEnabled(false);
        m_editBtn->setText(QStringLiteral("编辑"));
        m_stationName->setReadOnly(true);
        m_adapters->setEnabled(true);
        m_findBtn->setEnabled(true);
        return;
    }
    clearFields();
    m_ledBtn->setEnabled(false);
    m_editBtn->setEnabled(false);
    m_editBtn->setText(QStringLiteral("编辑"));
    m_cancelBtn->setEnabled(false);
    m_adapters->setEnabled(true);
    m_findBtn->setEnabled(true);
    m_stationName->setReadOnly(true);
}

void IpScan::OnCurrentItemChanged(QTreeWidgetItem* current)
{
    if (current)
        OnItemClicked(current);
}

void IpScan::SendLedCommand()
{
    m_pendingCommand = kScanLed;
    if (m_ledBtn->text() == led()) {
        m_countdown = kCountdownStart;
        m_countdownTimer->start(scanEnvironment().countdownTickMs);
        for (QWidget* w : std::initializer_list<QWidget*>{m_adapters, m_tree, m_editBtn, m_findBtn, m_ledBtn,
                                                          m_stationGroup})
            w->setEnabled(false);
        m_answered = 0;
        m_ledAction = kLedStart;
    } else if (m_ledBtn->text().startsWith(QStringLiteral("熄灭"))) {
        m_countdownTimer->stop();
        for (QWidget* w : std::initializer_list<QWidget*>{m_adapters, m_tree, m_editBtn, m_findBtn})
            w->setEnabled(true);
        m_ledBtn->setText(led());
        m_ledAction = kLedStop;
    }
    const QTreeWidgetItem* item = m_tree->currentItem();
    const QByteArray entry = item ? item->data(0, Qt::UserRole).toByteArray() : QByteArray();
    if (!item || !item->parent() || entry.size() != static_cast<int>(sizeof(IpScanPortEntry)))
        return;
    const QByteArray name = stationNameField(item->parent()->text(0));
    const QByteArray mac = entry.left(kMacSize);
    if (bindFirst(LocalAddresses()))
        sendCommand(IpScanFrame::InitLedCommand(reinterpret_cast<const std::uint8_t*>(mac.constData()), m_ledAction,
                                                name.constData()));
}

void IpScan::SendStationName()
{
    if (m_editBtn->text() == QStringLiteral("下发")) {
        if (m_stationName->text().isEmpty()) {
            m_stationName->setText(m_savedStationName);
            warn(QStringLiteral("站名不能为空！"));
            return;
        }
        m_pendingCommand = kScanSetStationName;
        m_countdown = kCountdownStart;
        m_editBtn->setText(QStringLiteral("下发(%1)").arg(kCountdownStart));
        m_countdownTimer->start(scanEnvironment().countdownTickMs);
        for (QWidget* w : std::initializer_list<QWidget*>{m_adapters, m_tree, m_editBtn, m_findBtn, m_ledBtn,
                                                          m_cancelBtn, m_stationGroup})
            w->setEnabled(false);
        m_stationName->setReadOnly(true);
        const QByteArray name = stationNameField(m_stationName->text());
        const QTreeWidgetItem* item = m_tree->currentItem();
        const QByteArray entryBytes = item ? item->data(0, Qt::UserRole).toByteArray() : QByteArray();
        if (entryBytes.size() != static_cast<int>(sizeof(IpScanPortEntry)) || !bindFirst(LocalAddresses()))
            return;
        // The entry goes back exactly as the device sent it.
        IpScanPortEntry entry;
        std::memcpy(&entry, entryBytes.constData(), sizeof entry);
        sendCommand(IpScanFrame::InitStationNameCommand(entry, name.constData()));
    } else if (m_editBtn->text() == QStringLiteral("编辑")) {
        m_editBtn->setText(QStringLiteral("下发"));
        m_cancelBtn->setEnabled(true);
        m_ledBtn->setEnabled(false);
        m_stationName->setReadOnly(false);
        m_stationName->setEnabled(true);
        m_adapters->setEnabled(false);
        m_findBtn->setEnabled(false);
    }
}

void IpScan::OnCancelEdit()
{
    if (m_editBtn->text() != QStringLiteral("下发"))
        return;
    m_editBtn->setText(QStringLiteral("编辑"));
    m_cancelBtn->setEnabled(false);
    m_ledBtn->setEnabled(true);
    m_stationName->setReadOnly(true);
    m_stationName->setEnabled(false);
    m_stationName->setText(m_savedStationName);
    m_adapters->setEnabled(true);
    m_findBtn->setEnabled(true);
}

void IpScan::RenameCurrentDevice()
{
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item || !item->parent())
        return;
    item->parent()->setText(0, m_stationName->text());
    m_savedStationName = m_stationName->text();
}

void IpScan::OnCountdownTick()
{
    --m_countdown;
    if (m_pendingCommand == kScanSetStationName) {
        m_editBtn->setText(QStringLiteral("下发(%1)").arg(m_countdown));
        if (m_countdown > 0)
            return;
        m_countdownTimer->stop();
        for (QWidget* w : std::initializer_list<QWidget*>{m_adapters, m_tree, m_editBtn, m_findBtn, m_cancelBtn,
                                                          m_stationGroup})
            w->setEnabled(true);
        m_editBtn->setText(QStringLiteral("下发"));
        m_stationName->setReadOnly(false);
        warn(QStringLiteral("通信失败，请检查网络连接！"));
    } else if (m_pendingCommand == kScanLed) {
        m_ledBtn->setText((m_answered ? QStringLiteral("熄灭(%1)") : QStringLiteral("闪烁(%1)")).arg(m_countdown));
        if (m_countdown > 0)
            return;
        m_countdownTimer->stop();
        for (QWidget* w : std::initializer_list<QWidget*>{m_adapters, m_tree, m_editBtn, m_findBtn, m_ledBtn,
                                                          m_stationGroup})
            w->setEnabled(true);
        m_ledBtn->setText(led());
        if (m_answered) {
            if (m_openLedMessage)
                m_openLedMessage->done(QMessageBox::Ok);
            info(QStringLiteral("LED指示灯已熄灭！"));
        } else {
            warn(QStringLiteral("通信失败，请检查网络连接！"));
        }
    }
}

void IpScan::OnSocketError(int error)
{
    QString text;
    if (error == QAbstractSocket::AddressInUseError) {
        unlockAfterSearch();
        text = QStringLiteral("地址已经被使用！");
    } else {
        text = QStringLiteral("出现错误！");
    }
    m_scanState = 2;
    m_progress->setRange(0, 100);
    m_progress->setValue(100);
    m_progress->setStyleSheet(QString::fromLatin1(kErrorProgressStyle));
    warn(text);
    m_scanState = 0;
    resetProgress();
}
