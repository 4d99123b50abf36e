// The Modbus slave devices: identity, catalog description, project stream,
// compile checks, the pages "设备参数", "指令" and "信息", and the move of a
// command's block to a typed offset.
#include "modules/ModbusSlave.h"

#include "core/CIPInputWidget.h"
#include "core/CProcotol.h"
#include "core/HWHelpers.h"
#include "core/ModbusOrder.h"
#include "core/NodeUi.h"
#include "core/QHWContainer.h"
#include "core/QHWDataContainer.h"
#include "core/QHWFrameContainer.h"
#include "modules/ChannelTree.h"
#include "ports/ModbusCommandTable.h"
#include "ports/SerialPorts.h"

#include <hwcatalog/CPortCfg.h>
#include <hwcatalog/QHWCatalogContainer.h>
#include <hwcatalog/QModbusInfo.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CPhysicalPointDB.h>
#include <projdata/CStation.h>
#include <projdata/Messages.h>
#include <projdata/VarContainers.h>

#include <QDataStream>
#include <QDebug>
#include <QFormLayout>
#include <QHeaderView>
#include <QIODevice>
#include <QSpinBox>
#include <QTabWidget>

namespace {

// Each model name serves twice: as the argument of init() and as the stem of the .ini file name.
const QString kTcpModel = QStringLiteral("ModbusSlave_TCP");
const QString kRtuModel = QStringLiteral("ModbusSlave_RTU");

// Bytes an item and a command take in the stream at least: counts above
// what is left refuse the stream.
constexpr qint64 kMinItemBytes = 13;
// With 80 bytes left a count of 2 passes and 3 is refused, before a single command is created.
constexpr qint64 kMinOrderBytes = 40;

// A stream without a device counts as empty, so a stored count above zero is refused.
qint64 bytesLeft(QDataStream& s)
{
    QIODevice* dev = s.device();
    return dev ? dev->bytesAvailable() : 0;
}

// Null for a device that does not sit directly under a protocol; callers then leave the address
// alone.
CProcotol* parentProtocol(const QObject* node)
{
    return node ? qobject_cast<CProcotol*>(node->parent()) : nullptr;
}

// Flags a variable by its upper-case name and by its address, so that code using either form is
// reached. To catch users of an old address it has to run before the address changes.
void markUsers(const QString& name, const QString& address)
{
    if (CStation* station = CAppGlobalFunc::GetStation()) {
        station->GetCrossTable().SetPOUFlag(name.toUpper());
        station->GetCrossTable().SetPOUFlag(address);
    }
}

}  // namespace

// --- identity -----------------------------------------------------------------------

CModbusSlave_TCP::CModbusSlave_TCP(QObject* parent) : CModule(parent)
{
    init(kTcpModel);
    setModuleFileNameText(kTcpModel + QStringLiteral(".ini"));
    setModuleCategory(Device);
}

// Gives back what the device's commands hold in the current container. Without a container just
// the command objects are freed.
CModbusSlave_TCP::~CModbusSlave_TCP()
{
    releaseItems();
    // The commands' blocks go back and their channel variables leave the
    // project (their users compile again).
    QHWContainer* hw = GetCurHWContainer();
    for (CModbusOrder* order : qAsConst(m_orders)) {
        if (!order)
            continue;
        if (hw) {
            // Needs the order's data, so it comes before the delete below.
            hw->RecycleModbusOrderOffset(order);
            PhysicalPointMap* points = hw->GetPhyVars();
            for (CModbusChannel* channel : qAsConst(order->channels)) {
                const QString key = channel->name.toUpper();
                if (CPhysicalPointDB* point = points->value(key, nullptr)) {
                    // Marked while name and address can still be read. The map entry then goes
                    // before the point is deleted, so the map does not keep a dangling pointer.
                    markUsers(channel->name, channel->address);
                    points->remove(key);
                    delete point;
                }
            }
        }
        delete order;
    }
    m_orders.clear();
    m_findChannelColumns.clear();
    m_findVarColumns.clear();
    m_markedRows.clear();
}

// Leaves a null pointer and a zero count, so it can be called again at once, as initFromCatalog
// and the destructor may do.
void CModbusSlave_TCP::releaseItems()
{
    delete[] m_pItems;
    m_pItems = nullptr;
    m_usItemCount = 0;
}

// Resets the device to its catalog description: bit areas unassigned, the item array rebuilt. If
// the catalog does not know the model name, it returns early and leaves the old items and offsets
// in place.
void CModbusSlave_TCP::initFromCatalog()
{
    QHWCatalogContainer* catalog = QHWCatalogContainer::getInstance();
    // A catalog read afresh holds no Modbus descriptions until they are
    // filled; a device is never left without its description for that.
    if (catalog->m_ModbusInfo.m_ModbusMap.isEmpty())
        catalog->m_ModbusInfo.FillModbusInfoToMap();
    m_pModbusParam = catalog->GetModbusData(getModuleName());
    if (!m_pModbusParam)
        return;
    // Offset -1 with size 0 means no area; checkIQAddressOffset skips an area of size 0.
    m_iInputBitOffset = -1;
    m_iInputBitSize = 0;
    m_iOutputBitOffset = -1;
    m_iOutputBitSize = 0;
    releaseItems();
    const qint32 count = m_pModbusParam->Slave.ParamCount;
    if (count > 0) {
        m_usItemCount = quint16(count);
        m_pItems = new _tagCCParam[size_t(m_usItemCount)];
        FillParamItemTypes(m_pItems, m_pModbusParam->Slave.Params, m_usItemCount);
    }
    // Takes the protocol's current address just when none is stored, so an address already in the
    // map survives a repeated call.
    if (CProcotol* protocol = parentProtocol(this))
        if (!m_mapModuleParmeter.contains(QStringLiteral("10081")))
            m_mapModuleParmeter.insert(QStringLiteral("10081"), protocol->getCurDeviceAddress());
}

// Reserves no I/O memory for the device itself; the blocks belong to the commands, which keep
// their own offsets.
bool CModbusSlave_TCP::AllocInOutMem()
{
    initFromCatalog();
    return true;
}

// --- project stream ---------------------------------------------------------------------

int CModbusSlave_TCP::save(QDataStream& s)
{
    // load() reads the same sequence: base data, item count as qint16, items, the four bit-area
    // fields, command count as qint32, commands. A change here needs the same change there.
    CModule::save(s);
    s << qint16(m_usItemCount);
    for (quint16 i = 0; i < m_usItemCount; ++i)
        vp::hw::writeParamItem(s, m_pItems[i]);
    s << m_iInputBitOffset << m_iInputBitSize << m_iOutputBitOffset << m_iOutputBitSize;
    s << qint32(m_orders.size());
    for (CModbusOrder* order : qAsConst(m_orders))
        order->save(s);
    return 0;
}

// The return value is 0 on each path, so it does not tell a refused stream from a good one.
int CModbusSlave_TCP::load(QDataStream& s)
{
    CModule::load(s);
    if (s.status() != QDataStream::Ok)
        return 0;
    // Has to come before the items are read, because it builds the array they go into. It also
    // resets the bit areas, which the stream fills in further down.
    initFromCatalog();
    qint16 stored = 0;
    s >> stored;
    // The division bounds the count by what the stream can hold: with 60 bytes left, 4 items pass
    // (4 * 13 = 52) and 5 do not.
    if (s.status() != QDataStream::Ok || stored < 0 || stored > bytesLeft(s) / kMinItemBytes) {
        refuse(s);
        return 0;
    }
    // Items beyond the catalog's are read and dropped: the stream stays
    // aligned and the items stay those of the description.
    for (qint16 i = 0; i < stored; ++i) {
        _tagCCParam scratch;
        // With 5 catalog items and 7 stored ones, items 0 to 4 land in the array, and 5 and 6 go
        // into scratch.
        _tagCCParam& item = i < qint16(m_usItemCount) ? m_pItems[i] : scratch;
        if (!vp::hw::readParamItem(s, item)) {
            refuse(s);
            return 0;
        }
    }
    // Fewer stored items than catalog items shrink the count: 3 stored of 5 leaves 3 in use, and
    // the next save writes 3. The array keeps its full size.
    m_usItemCount = quint16(qMin<int>(stored, m_usItemCount));
    qint32 count = 0;
    s >> m_iInputBitOffset >> m_iInputBitSize >> m_iOutputBitOffset >> m_iOutputBitSize >> count;
    if (s.status() != QDataStream::Ok || count < 0 || count > bytesLeft(s) / kMinOrderBytes) {
        refuse(s);
        return 0;
    }
    for (qint32 i = 0; i < count; ++i) {
        auto* order = new CModbusOrder(this);
        // Appended before it is loaded, so a command whose load fails still belongs to the list
        // and is freed by the destructor.
        m_orders.append(order);
        order->load(s);
        if (s.status() != QDataStream::Ok) {
            refuse(s);
            return 0;
        }
    }
    return 0;
}

// --- addresses, menu ---------------------------------------------------------------------------

bool CModbusSlave_TCP::isSameAddress(const QString& address)
{
    // Compares text with outer blanks removed, not numbers: "1" and "01" count as different.
    return m_mapModuleParmeter.value(QStringLiteral("10081")).trimmed() == address.trimmed();
}

// For TCP an address that is not empty is enough; the RTU device replaces this with the rule of
// CModule.
bool CModbusSlave_TCP::isAddressInProtocolRange()
{
    return !getModuleAddress().isEmpty();
}

// Opening is offered whenever the project window exists, removing just while the main window's
// edit flag is set.
void CModbusSlave_TCP::createContextMenu(QMenu* menu)
{
    if (!menu || !GetProMgrDockWin())
        return;
    HWAddMenuEntry(menu, QStringLiteral("打开"), SIGNAL(openObject()));
    if (GetMainWinEditFlag())
        HWAddMenuEntry(menu, QStringLiteral("移除"), SIGNAL(deleteModule()));
}

// --- compile checks -------------------------------------------------------------------------------

bool CModbusSlave_TCP::checkIQAddressOffset()
{
    // With no container there are no sizes to compare with, and the check passes.
    QHWContainer* hw = GetCurHWContainer();
    if (!hw)
        return true;
    // Compares the start byte with the area size: bit offset 80 is byte 10 and fails in an area of
    // 10 bytes. An unassigned offset of -1 becomes a huge unsigned number and fails too if the
    // size is not 0.
    const bool input = m_iInputBitSize != 0 && uint(m_iInputBitOffset) / 8 >= hw->GetISize();
    const bool output = m_iOutputBitSize != 0 && uint(m_iOutputBitOffset) / 8 >= hw->GetQSize();
    if (!input && !output)
        return true;
    OutputHWCompileError(3679, 0, objectName() + QStringLiteral(" 无法分配偏移，空间不足"), this, -1, -1);
    return false;
}

// Goes on after an empty or repeated name, so that one run reports them all; the result returned
// at the end is that of checkTriggerVars.
bool CModbusSlave_TCP::checkChannelNames()
{
    QHWDataContainer* data = m_pFrameContainer ? m_pFrameContainer->getDataContainer() : nullptr;
    for (CModbusOrder* order : qAsConst(m_orders)) {
        for (CModbusChannel* channel : qAsConst(order->channels)) {
            if (channel->name.isEmpty()) {
                OutputHWCompileError(
                    3677, 0, objectName() + QStringLiteral(" 通道号为%1的通道名称为空").arg(channel->channelNo), this, 2,
                    -1);
                continue;
            }
            if (!data)
                return false;
            // The map belongs to the data container, not to this device, so names entered by
            // others count as well. The upper-case key makes "Temp" and "TEMP" the same name, and
            // the first entry keeps its place.
            QMap<QString, CUnknown*>& names = data->compileNames();
            const QString key = channel->name.toUpper();
            if (!names.contains(key))
                names.insert(key, this);
            else
                OutputHWCompileError(3678, 0,
                                     objectName() +
                                         QStringLiteral(" 通道号为%1的通道名称重复定义").arg(channel->channelNo),
                                     this, 2, -1);
        }
    }
    return checkTriggerVars();
}

namespace {

// A variable that was not found (null) counts as not BOOL, so callers can pass a lookup's result
// straight in.
bool isBoolVar(const CBaseDB* var)
{
    return var && var->GetType() == QLatin1String("BOOL");
}

}  // namespace

// Stops at the first command with an invalid trigger, so one run reports at most one. Without a
// station or a container it fails without a message.
bool CModbusSlave_TCP::checkTriggerVars()
{
    CStation* station = CAppGlobalFunc::GetStation();
    QHWContainer* hw = GetCurHWContainer();
    if (!station || !hw)
        return false;
    for (CModbusOrder* order : qAsConst(m_orders)) {
        const QString text = order->triggerVar;
        // A trigger is optional; an empty one is not looked up.
        if (text.isEmpty())
            continue;
        // One part is a bare variable name, two are group and variable. "A.B.C" has three, fits
        // neither branch and stays invalid.
        const QStringList parts = text.split(QLatin1Char('.'));
        bool valid = false;
        if (parts.size() == 1) {
            const QString name = parts.first().toUpper();
            // Physical points are asked first; the groups with flag 1 or 2 are searched just when
            // no BOOL point was found.
            valid = isBoolVar(hw->GetPhyVars()->value(name, nullptr));
            for (CGlobalVarContainer* group : station->GroupList()) {
                if (valid)
                    break;
                if (group && (group->GetGroupFlag() == 1 || group->GetGroupFlag() == 2))
                    valid = isBoolVar(group->FindVarByName(name));
            }
        } else if (parts.size() == 2) {
            for (CGlobalVarContainer* group : station->GroupList()) {
                if (valid)
                    break;
                // A name with a group part is looked for in groups with flag 0, whose name must
                // match without regard to case.
                if (group && group->GetGroupFlag() == 0 &&
                    group->GetGroupName().compare(parts.first(), Qt::CaseInsensitive) == 0)
                    valid = isBoolVar(group->FindVarByName(parts.at(1).toUpper()));
            }
        }
        if (!valid) {
            OutputHWCompileError(3698, 0,
                                 objectName() + QStringLiteral(" ") +
                                     QStringLiteral("指令：%1的触发值：%2无效").arg(order->getName(), text),
                                 this, 1, -1);
            return false;
        }
    }
    return true;
}

// --- the move of a command's block --------------------------------------------------------

bool CModbusSlave_TCP::reassignOrderOffset(char area, int offset, CModbusOrder* order)
{
    // Area 1 is the inputs and area 2 the outputs; another value changes nothing.
    if ((area != 1 && area != 2) || !order)
        return false;
    QHWContainer* hw = GetCurHWContainer();
    if (!hw)
        return false;
    // A reference, so that the assignment after the allocation reaches the order's own field.
    qint32& current = area == 1 ? order->inputOffset : order->outputOffset;
    const quint32 size = quint32(quint16(area == 1 ? order->inputBytes : order->outputBytes));
    // The move is tried on a local manager first. The command's own block is freed there before
    // the new place is tested, so a move may overlap the old place: 10 bytes from 100 to 104 do
    // not collide with themselves.
    QHWMemManager scratch;
    hw->GetQHWMemManager(scratch);
    tagOffsetMemoryInfo old;
    old.ulSize = size;
    old.ulOffset = quint32(current);
    QHWContainer::TryFreeMem(&scratch, old, quint8(area));
    tagOffsetMemoryInfo wanted;
    wanted.ulSize = size;
    wanted.ulOffset = quint32(offset);
    if (QHWContainer::TryAllocMem(&scratch, &wanted, quint8(area)) < 0)
        return false;
    // A command without a place yet (negative offset) or without bytes has nothing to give back.
    if (current >= 0 && size != 0)
        hw->RecycleOffset(0, old, quint8(area));
    tagOffsetMemoryInfo place;
    place.ulSize = size;
    place.ulOffset = quint32(offset);
    const int at = hw->AllocOffset(0, 0, &place, quint8(area));
    if (at == -1)
        return false;
    current = at;
    // Runs before the two calls that renew the channels' offsets and addresses, while
    // channel->address still holds the old address whose users have to compile again.
    for (CModbusChannel* channel : qAsConst(order->channels))
        markUsers(channel->name, channel->address);
    if (!hw->AssignrChannelOffset(order))
        return false;
    hw->ResetChannelVarAndAddress(order);
    // The open command table does not watch the order, so it is told to show the new addresses.
    CSlaveConfigWidget::refreshOrderChannelVars(order);
    onProjectCompile(true);
    return true;
}

// --- pages ----------------------------------------------------------------------------------

bool CModbusSlave_TCP::onOpenModule(QTabWidget* pTab, QString strName, int subTabIndex)
{
    Q_UNUSED(strName)
    Q_UNUSED(subTabIndex)
    createTab(&pTab);
    // createTab receives the address of the pointer and may change it, so the test for null comes
    // after it.
    if (!pTab)
        return false;
    // The parameter page adds its own tab at once. The other pages are built first and added
    // below, which fixes the tab order.
    createParamPage(pTab);
    createCommandTable(pTab);
    createIOMapView(pTab);
    createDeviceInfoPage(pTab);
    if (m_pCommandTable)
        pTab->addTab(m_pCommandTable, QStringLiteral("指令"));
    if (m_pIOMapView)
        pTab->addTab(m_pIOMapView, QStringLiteral("从站I/O映射"));
    if (m_pDeviceInfoPage)
        pTab->addTab(m_pDeviceInfoPage, QStringLiteral("信息"));
    addDiagnoseView(pTab);
    pTab->show();
    // Comes last so that the edit state is applied with the pages already in the tab widget.
    setSubEdited(pTab, getIsEdit());
    return true;
}

// Builds the page from the port configuration's item list; a model without such a configuration
// gets no page. Item types other than the two handled here get no input field.
void CModbusSlave_TCP::createParamPage(QTabWidget* tabs)
{
    const _StPortCfg* cfg = CPortCfg::getInstance()->getPortCfg(getModuleName());
    if (!tabs || !cfg)
        return;
    auto* page = new QWidget(tabs);
    auto* form = new QFormLayout(page);
    form->setSizeConstraint(QLayout::SetMinimumSize);
    form->setVerticalSpacing(10);
    form->setHorizontalSpacing(10);
    form->setLabelAlignment(Qt::AlignLeft);
    for (const _StParamItem* item : cfg->lstItem) {
        const QString stored = m_mapModuleParmeter.value(item->strId);
        const QString objectName = QStringLiteral("%1_%2").arg(item->strName, item->strId);
        if (item->strType.compare(QLatin1String("QSpinBox"), Qt::CaseInsensitive) == 0) {
            auto* box = new QSpinBox(page);
            box->setRange(item->nMinValue, item->nMaxValue);
            box->setValue(item->strDefaultValue.toInt());
            box->setObjectName(objectName);
            // The key under which onDeviceParaChange stores the value in m_mapModuleParmeter.
            box->setProperty("ObjectID", item->strId);
            form->addRow(item->strName, box);
            box->setMaximumWidth(150);
            // An item without a stored value takes its default into the map as well, so opening
            // the page is enough to fill in missing parameters.
            if (!stored.isEmpty())
                box->setValue(stored.toInt());
            else
                m_mapModuleParmeter.insert(item->strId, item->strDefaultValue);
            // Connected after the value is set, so building the page does not mark the project for
            // compiling.
            connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this, &CModbusSlave_TCP::onDeviceParaChange);
        } else if (item->strType.compare(QLatin1String("QIPAddress"), Qt::CaseInsensitive) == 0) {
            auto* edit = new CIPInputWidget(page);
            edit->setObjectName(objectName);
            edit->setProperty("ObjectID", item->strId);
            if (!stored.isEmpty()) {
                edit->setIPAddress(stored);
            } else {
                edit->setIPAddress(item->strDefaultValue);
                m_mapModuleParmeter.insert(item->strId, item->strDefaultValue);
            }
            form->addRow(item->strName, edit);
            edit->setMaximumWidth(150);
            // As with the spin box, the connect follows the first setIPAddress, and filling in the
            // address is not taken for an edit.
            connect(edit, &QLineEdit::textChanged, this, &CModbusSlave_TCP::onDeviceParaChange);
        }
    }
    m_pParamPage = page;
    tabs->addTab(page, QStringLiteral("设备参数"));
}

// One slot for both kinds of field; sender() tells which one changed, so a direct call does
// nothing.
void CModbusSlave_TCP::onDeviceParaChange()
{
    QObject* from = sender();
    if (!from)
        return;
    const QString key = from->property("ObjectID").toString();
    if (auto* ip = qobject_cast<CIPInputWidget*>(from)) {
        const QString address = ip->getIPAddress();
        m_mapModuleParmeter.insert(key, address);
        qDebug() << "IP = " << address;
        // The address lives in two places: isSameAddress reads the map entry "10081",
        // isAddressInProtocolRange asks getModuleAddress. Both have to change together.
        if (key == QLatin1String("10081"))
            setModuleAddress(address);
    } else if (auto* box = qobject_cast<QSpinBox*>(from)) {
        m_mapModuleParmeter.insert(key, QString::number(box->value()));
        if (key == QLatin1String("10081"))
            setModuleAddress(box->text());
    } else {
        // An unknown sender has stored nothing, so the project is not marked either.
        return;
    }
    onProjectCompile(true);
}

void CModbusSlave_TCP::createDeviceInfoPage(QTabWidget* tabs)
{
    if (!tabs)
        return;
    // The page is built in its tab widget and taken out again: the device
    // page shows it after the command table and the I/O map.
    HWAddNodeInfoTab(tabs, getModuleName(), infoType(), infoDescription());
    // Relies on HWAddNodeInfoTab having appended its page at the end. removeTab takes the page out
    // without deleting it, so onOpenModule can add it again at its place.
    const int at = tabs->count() - 1;
    m_pDeviceInfoPage = tabs->widget(at);
    tabs->removeTab(at);
}

void CModbusSlave_TCP::createCommandTable(QTabWidget* tabs)
{
    Q_UNUSED(tabs)
    auto* table = new CSlaveConfigWidget(m_pModbusParam, &m_orders, this, nullptr);
    // The table works directly on m_orders through the pointer passed above, so its edits need no
    // copying back, and the list has to outlive the table. The table has no parent until addTab
    // takes it.
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Two levels of notice: a changed value asks for a compile, while projectSave just marks the
    // project as changed.
    connect(table, &CSlaveConfigWidget::changeValue, this, [this] { onProjectCompile(true); });
    connect(table, &CSlaveConfigWidget::projectSave, this, [this] { onProjectChange(true); });
    connect(table, &CSlaveConfigWidget::AddorDeleteOrder, this, &CModbusSlave_TCP::onAddorDelOrder);
    m_pCommandTable = table;
}

void CModbusSlave_TCP::onAddorDelOrder()
{
    // The diagnosis page was built for the old set of commands and has to follow the new one.
    resetDiagnoseView();
}

// Null until a command table has been created, so callers have to test the result.
QStandardItemModel* CModbusSlave_TCP::channelModel() const
{
    return m_pCommandTable ? m_pCommandTable->getChannelModel() : nullptr;
}

// --- the RTU device --------------------------------------------------------------------------

CModbusSlave_RTU::CModbusSlave_RTU(QObject* parent) : CModbusSlave_TCP(parent)
{
    // The TCP constructor has already run with its own model name; init and the file name are set
    // again for RTU, while the category Device stays.
    init(kRtuModel);
    setModuleFileNameText(kRtuModel + QStringLiteral(".ini"));
}

// The base destructor releases the items, the commands and their channel variables.
CModbusSlave_RTU::~CModbusSlave_RTU() = default;

bool CModbusSlave_RTU::AllocInOutMem()
{
    initFromCatalog();
    // Unlike the TCP device, this overwrites an address already in the map: initFromCatalog fills
    // in a missing one, and this line makes the protocol's current address win in either case.
    if (CProcotol* protocol = parentProtocol(this))
        m_mapModuleParmeter.insert(QStringLiteral("10081"), protocol->getCurDeviceAddress());
    return true;
}

bool CModbusSlave_RTU::isAddressInProtocolRange()
{
    // Skips the TCP version, which accepts an address as soon as it is not empty.
    return CModule::isAddressInProtocolRange();
}

void CModbusSlave_RTU::createDeviceInfoPage(QTabWidget* tabs)
{
    CModbusSlave_TCP::createDeviceInfoPage(tabs);
}

bool CModbusSlave_RTU::onOpenModule(QTabWidget* pTab, QString strName, int subTabIndex)
{
    Q_UNUSED(strName)
    Q_UNUSED(subTabIndex)
    createTab(&pTab);
    if (!pTab)
        return false;
    // Built first but shown after the I/O map: the page is taken out of the tabs again and added
    // below.
    createDeviceInfoPage(pTab);
    createParamPage(pTab);
    createCommandTable(pTab);
    createIOMapView(pTab);
    pTab->addTab(m_pCommandTable, QStringLiteral("指令"));
    pTab->addTab(m_pIOMapView, QStringLiteral("从站I/O映射"));
    pTab->addTab(m_pDeviceInfoPage, QStringLiteral("信息"));
    addDiagnoseView(pTab);
    pTab->show();
    setSubEdited(pTab, getIsEdit());
    return true;
}
