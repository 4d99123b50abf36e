/*
 * Shows the general settings of one CANopen device, slave or master, and writes each edit straight
 * into that device's properties. The constructor chosen decides the page; fields of the other page
 * stay null, so the shared methods test them. Simple edits are stored and announced with
 * ParameterChanged. A new slave ID takes a longer path: it is checked against the IDs in the
 * master's heartbeat map, stored, used to recompute the PDO COB-IDs, and then announced with
 * EmitAddressChanged.
 */
#include "fieldbus/canopen/GeneralPropertiesView.h"

#include "core/NodeUi.h"
#include "fieldbus/canopen/CanOpenDevices.h"
#include "fieldbus/canopen/CanOpenHelpers.h"
#include "fieldbus/canopen/CanOpenLogicDevices.h"

#include <base/Local8.h>

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The field is created without a parent; the layout it is added to gives it one, which then owns
// it.
QLineEdit* readOnlyEdit(const QString& text)
{
    auto* edit = new QLineEdit(text);
    edit->setReadOnly(true);
    return edit;
}

// A field followed by its unit label.
QWidget* withUnit(QWidget* field, const QString& unit)
{
    // Adding the field to the row makes it a child of `box`, so the caller only has to place the
    // returned widget in a layout.
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(field);
    row->addWidget(new QLabel(unit));
    row->addStretch();
    return box;
}

}  // namespace

GeneralPropertiesView::GeneralPropertiesView(CanOpenSlaveLogicDevice* device, QWidget* parent)
    : QDialog(parent), m_bMaster(false), m_slave(device)
{
    // A QDialog is a window of its own by default; this flag makes it an ordinary child widget
    // that can be embedded in its parent.
    setWindowFlags(Qt::Widget);
    if (device)
        OnInitSlavePara();
    setEditEnabled(true);
}

GeneralPropertiesView::GeneralPropertiesView(CanOpenMasterLogicDevice* device, QWidget* parent)
    : QDialog(parent), m_bMaster(true), m_master(device)
{
    setWindowFlags(Qt::Widget);
    if (device)
        OnInitMasterPara();
    setEditEnabled(true);
}

GeneralPropertiesView::~GeneralPropertiesView()
{
    // The child fields are destroyed by the base class destructors, after this class's part is
    // gone. A signal sent then, such as editingFinished on loss of focus, must no longer reach a
    // slot of this view.
    for (QWidget* field : {static_cast<QWidget*>(m_pNodeId.data()), static_cast<QWidget*>(m_pSdoTimeout.data()),
                           static_cast<QWidget*>(m_pProducerTime.data()), static_cast<QWidget*>(m_pBaudRate.data())})
        if (field)
            field->disconnect(this);
}

void GeneralPropertiesView::OnInitSlavePara()
{
    auto* page = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    page->addLayout(form);
    const CanOpenSlaveDeviceProperties& p = m_slave->properties;
    m_pNodeId = new QSpinBox;
    // The same bounds as in refreshCOBID. A stored text that is not a number reads as 0 and is
    // shown as 1; the record changes only when an edit is finished.
    m_pNodeId->setRange(1, 126);
    m_pNodeId->setValue(p.nodeId.toInt());
    form->addRow(QStringLiteral("从站ID："), m_pNodeId);
    m_pDeviceName = readOnlyEdit(p.deviceName);
    form->addRow(QStringLiteral("设备名称："), m_pDeviceName);
    // The name is encoded to local 8-bit bytes, which are then read as UTF-8; the device name
    // above is shown without this step.
    m_pVendorName = readOnlyEdit(QString::fromUtf8(vp::local8::encode(p.vendorName)));
    form->addRow(QStringLiteral("厂商名称："), m_pVendorName);
    m_pSdoTimeout = new QSpinBox;
    m_pSdoTimeout->setRange(100, 65535);
    // The time-out is kept in 16 signed bits, so it goes through quint16 to show values above
    // 32767 as positive numbers.
    m_pSdoTimeout->setValue(int(quint16(m_slave->sdoTimeout)));
    form->addRow(QStringLiteral("SDO超时时间:"), m_pSdoTimeout);
    auto* group = new QGroupBox(QStringLiteral("错误控制"));
    auto* groupForm = new QFormLayout(group);
    m_pProducerTime = new QSpinBox;
    m_pProducerTime->setRange(1, 65535);
    m_pProducerTime->setValue(p.heartbeatProducerTime);
    groupForm->addRow(QStringLiteral("心跳报文发送周期："), withUnit(m_pProducerTime, QStringLiteral("单位：毫秒")));
    page->addWidget(group);
    page->addStretch();
    // The values are in place before the signals are connected: building
    // the page reports no change.
    connect(m_pNodeId, &QSpinBox::editingFinished, this, &GeneralPropertiesView::OnEdtNodeId);
    // These two fields report every change of value, while the node ID waits for the end of the
    // edit: typing 12 passes through 1, which might be another slave's ID.
    connect(m_pSdoTimeout, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &GeneralPropertiesView::OnSDOTimeoutChange);
    connect(m_pProducerTime, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &GeneralPropertiesView::OnEdtProducerTime);
}

void GeneralPropertiesView::OnInitMasterPara()
{
    auto* page = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    page->addLayout(form);
    page->addStretch();
    const CanOpenMasterDeviceProperties& p = m_master->properties;
    m_pMasterId = readOnlyEdit(p.nodeId);
    m_pMasterId->setEnabled(false);
    form->addRow(QStringLiteral("主站ID："), m_pMasterId);
    m_pBaudRate = new QComboBox;
    // For a stored "800" findText gives -1 and qMax turns it into 0, so "1000" is shown while the
    // record keeps "800" until the user picks another item.
    m_pBaudRate->addItems({QStringLiteral("1000"), QStringLiteral("500"), QStringLiteral("250"),
                           QStringLiteral("125"), QStringLiteral("100"), QStringLiteral("50")});
    // A stored rate the list does not offer leaves the first item shown.
    m_pBaudRate->setCurrentIndex(qMax(0, m_pBaudRate->findText(p.baudRate)));
    form->addRow(QStringLiteral("波特率："), withUnit(m_pBaudRate, QStringLiteral("单位：kbit/s")));
    m_pSyncCobId = readOnlyEdit(p.syncCobId);
    form->addRow(QStringLiteral("同步报文ID："), m_pSyncCobId);
    m_pCyclePeriod = readOnlyEdit(p.communicationCyclePeriod);
    form->addRow(QStringLiteral("通信周期："), withUnit(m_pCyclePeriod, QStringLiteral("单位：IEC任务周期")));
    m_pWindowLength = readOnlyEdit(p.synchronousWindowLength);
    form->addRow(QStringLiteral("同步窗口长度："), m_pWindowLength);
    // Connected after the current item is set, so filling the page does not write the rate back.
    connect(m_pBaudRate, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &GeneralPropertiesView::OnCmbBaudRateChanged);
}

void GeneralPropertiesView::setEditEnabled(bool enabled)
{
    if (m_bMaster) {
        if (m_pBaudRate)
            m_pBaudRate->setEnabled(enabled);
        return;
    }
    // The fields are null when the view was built without a device.
    if (m_pNodeId)
        m_pNodeId->setEnabled(enabled);
    if (m_pProducerTime)
        m_pProducerTime->setEnabled(enabled);
    // Both texts describe the device and are not settings, so they stay read-only whatever
    // `enabled` says.
    for (QLineEdit* edit : {m_pDeviceName.data(), m_pVendorName.data()})
        if (edit)
            edit->setReadOnly(true);
}

// The slots test these pointers before they write, so a page still open after this call no longer
// changes a device.
void GeneralPropertiesView::clearDeviceRef(bool master)
{
    // The slave's logic device goes with its record: the SDO time-out lives
    // in it, and the node deletes it right after.
    if (master)
        m_master = nullptr;
    else
        m_slave = nullptr;
}

void GeneralPropertiesView::OnEdtProducerTime(int val)
{
    if (!m_slave)
        return;
    m_slave->properties.heartbeatProducerTime = val;
    emit ParameterChanged(true);
}

void GeneralPropertiesView::OnSDOTimeoutChange(int val)
{
    if (!m_slave)
        return;
    // The reverse of the conversion in OnInitSlavePara: 40000 is stored as -25536 and read back as
    // 40000.
    m_slave->sdoTimeout = qint16(quint16(val));
    emit ParameterChanged(true);
}

void GeneralPropertiesView::OnCmbBaudRateChanged(int idx)
{
    Q_UNUSED(idx)
    if (!m_master || !m_pBaudRate)
        return;
    // The shown text is stored, not the item's position, so the stored rate does not depend on the
    // order of the list.
    m_master->properties.baudRate = m_pBaudRate->currentText();
    emit ParameterChanged(true);
}

// Climbs from the slave's logic device to its node and on to the master node, then takes the logic
// device directly below that. The result points into the master's device and is not the caller's
// to delete; it is null when the slave does not hang under a master, and the ID is then not
// checked for duplicates.
QMap<QString, int>* GeneralPropertiesView::masterHeartbeats() const
{
    QObject* node = m_slave ? m_slave->parent() : nullptr;
    QObject* master = node ? node->parent() : nullptr;
    if (!node || !node->inherits("CCanOpenSlave") || !master || !master->inherits("CCANopenMaster"))
        return nullptr;
    auto* device = master->findChild<CanOpenMasterLogicDevice*>(QString(), Qt::FindDirectChildrenOnly);
    return device ? &device->heartbeatConsumers : nullptr;
}

void GeneralPropertiesView::OnEdtNodeId()
{
    if (!m_slave || !m_pNodeId)
        return;
    const QString id = m_pNodeId->text();
    QString& stored = m_slave->properties.nodeId;
    // editingFinished also comes when the field merely loses focus. Leaving here avoids needless
    // work and keeps the slave's own ID from being taken for a duplicate.
    if (id == stored)
        return;
    if (QMap<QString, int>* heartbeats = masterHeartbeats()) {
        if (heartbeats->contains(id)) {
            // The blocker lasts until the return, so neither restoring the value nor the focus
            // moving to the message box starts this slot again.
            const QSignalBlocker block(m_pNodeId);
            m_pNodeId->setValue(stored.toInt());
            HWMessageBox(vp::ui::Icon::Info, QStringLiteral("提示"),
                         QStringLiteral("从站ID'%1'已经被使用，已恢复设置！").arg(id));
            return;
        }
    }
    // `stored` refers into the device's record, so this is the actual change. The signal comes
    // last, when the ID and the COB-IDs already agree.
    stored = id;
    refreshCOBID(uchar(id.toInt()));
    emit EmitAddressChanged();
}

// Recomputes each PDO's COB-ID from the default in the EDS, replacing the one held before. PDOs
// without a matching communication object keep theirs, as do all when the EDS device is not found.
void GeneralPropertiesView::refreshCOBID(uchar ucNodeID)
{
    if (ucNodeID < 1 || ucNodeID > 126) {
        HWMessageBox(vp::ui::Icon::Critical, QStringLiteral("提示"), QStringLiteral("无效的从站地址."));
        return;
    }
    if (!m_slave)
        return;
    const CanOpenSlaveDevice* device = m_slave->edsDevice();
    if (!device)
        return;
    for (PdoMappingInstance& pdo : m_slave->pdoMappings) {
        bool ok = false;
        const uint mapping = pdo.name.toUInt(&ok, 16);
        // Keeps the unsigned subtraction below from wrapping round.
        if (!ok || mapping < 0x200)
            continue;
        // A PDO's communication object lies 200h below its mapping object: 1600h gives 1400h,
        // 1A00h gives 1800h.
        const QString communication = QString::number(mapping - 0x200, 16);
        for (const Argument& object : device->eds.objects) {
            if (object.name.compare(communication, Qt::CaseInsensitive) != 0)
                continue;
            for (const Argument& sub : object.subObjects) {
                // Sub-index 1 of a communication object holds the COB-ID.
                if (sub.subIndex != QLatin1String("1"))
                    continue;
                // With node ID 5, "$NODEID+0x180" splits in two, the part with "0x" gives 180h,
                // and the result is "0x185"; the parts may stand in either order. A default
                // without "+" is taken as written, whatever the node ID.
                const QStringList parts = sub.defaultValue.split(QLatin1Char('+'));
                QString cobId = sub.defaultValue;
                if (parts.size() == 2) {
                    quint64 base = 0;
                    for (const QString& part : parts)
                        if (part.contains(QLatin1String("0x"), Qt::CaseInsensitive))
                            base = part.trimmed().toUInt(nullptr, 16);
                    cobId = QStringLiteral("0x%1").arg(base + ucNodeID, 0, 16);
                }
                pdo.valid = TakeCobIdValidBit(cobId);
                pdo.communication.cobId = cobId;
            }
        }
    }
}
