// The command table of a Modbus slave device: rows, menu, the add, edit
// and delete roads, offset cells, channels and the channel model.
#include "ports/ModbusCommandTable.h"

#include "core/HWHelpers.h"
#include "core/ModbusOrder.h"
#include "core/NodeUi.h"
#include "core/QHWContainer.h"
#include "modules/ModbusSlave.h"
#include "ports/ModbusCommandDialogs.h"

#include <base/Local8.h>
#include <common/UiHost.h>
#include <hwcatalog/HWCatalogFunc.h>
#include <hwcatalog/QModbusInfo.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CPhysicalPointDB.h>
#include <projdata/CStation.h>
#include <projdata/Messages.h>

#include <QAction>
#include <QApplication>
#include <QDesktopWidget>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QStandardItemModel>
#include <QtEndian>

#include <cstring>

namespace {

// Shown in an offset cell that has no place in the data area. OnEditOffsetFinished also compares
// the typed text with it, so the text a cell shows and the text that comparison expects must stay
// the same.
const QString kNotConfigured = QStringLiteral("未配置");

// Cells are read-only unless asked otherwise, so a new column can't be typed into by accident. The
// table's offset cells get their edit flag later, from setOffsetCells.
QStandardItem* cell(const QString& text, bool editable = false)
{
    auto* item = new QStandardItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    item->setEditable(editable);
    return item;
}

// A parameter item's value by id: false when the command has no such item
// or it holds no value.
bool itemValue(const CModbusOrder* order, quint32 id, quint32& value)
{
    // A null order is treated like a command without the item, so callers need no check of their
    // own.
    const _tagCCParam* item = order ? order->itemById(id) : nullptr;
    if (!item || !item->Value || item->ValueLength == 0)
        return false;
    // Reads the number in the width the item has: 1 byte, 2 bytes for a length of 2 or 3, and 4
    // bytes from length 4 on. The bytes are in host order, the same order storeValue writes.
    if (item->ValueLength == 1)
        value = item->Value[0];
    else if (item->ValueLength < 4)
        value = qFromUnaligned<quint16>(item->Value);
    else
        value = qFromUnaligned<quint32>(item->Value);
    return true;
}

// Stores a number in the item's own width (1, 2 or 4 bytes).
void storeValue(_tagCCParam& item, qint64 value)
{
    if (!item.Value || item.ValueLength == 0)
        return;
    const quint32 v = quint32(value);
    // Copies at most four bytes and at most the item's width. On a little-endian host the low
    // bytes come first, so 300 (0x012C) stored in a two-byte item gives 2C 01 and reads back as
    // 300, while a one-byte item would keep just 0x2C, that is 44.
    std::memcpy(item.Value, &v, qMin<size_t>(item.ValueLength, sizeof v));
}

// Tells whether the command has a place in the area: 1 is the input area, any other value the
// output area. An offset of -1 means nothing is assigned. The access kind must also fit: kind 1
// reads, kind 2 writes, kind 3 does both, so a kind 1 command has no configured output even if
// outputOffset holds a number.
bool configured(const CModbusOrder* order, int area)
{
    const qint32 offset = area == 1 ? order->inputOffset : order->outputOffset;
    const int kind = order->accessKind;
    return offset != -1 && (area == 1 ? (kind == 1 || kind == 3) : (kind == 2 || kind == 3));
}

// Flags the entries of a channel's variable in the station's cross table, once under the name and
// once under the address. The name is passed in upper case, the address as it stands. Call it
// while the channel still exists, since both texts come from it. Without a station nothing
// happens.
void markUsers(const QString& name, const QString& address)
{
    if (CStation* station = CAppGlobalFunc::GetStation()) {
        station->GetCrossTable().SetPOUFlag(name.toUpper());
        station->GetCrossTable().SetPOUFlag(address);
    }
}


}  // namespace

// --- building ------------------------------------------------------------------------------

CSlaveConfigWidget::CSlaveConfigWidget(tagMODBUS_DEVICE_PARAM* param, QList<CModbusOrder*>* orders,
                                       CModbusSlave_TCP* device, QWidget* parent)
    : QTableView(parent), m_pParam(param), m_pOrders(orders), m_pDevice(device)
{
    // Must exist before initTable, which connects to its itemChanged signal. It gets no parent, so
    // the destructor has to delete it.
    m_pChannelModel = new QStandardItemModel;
    initTable();
    // Needs the table model that initTable creates.
    fillTable();
    // Without mouse tracking the view would report entered and viewportEntered just while a button
    // is held, and the tips would not follow the pointer.
    setMouseTracking(true);
}

CSlaveConfigWidget::~CSlaveConfigWidget()
{
    // A view that still shows it (the I/O map) lets go of it by itself.
    delete m_pChannelModel;
}

void CSlaveConfigWidget::initTable()
{
    verticalHeader()->hide();
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The menu is built once and reused; mousePressEvent just switches its actions on and off
    // before showing it.
    createContextMenu();
    // The view is the model's parent and frees it, unlike the channel model, which other views may
    // show too.
    m_pTableModel = new QStandardItemModel(0, ColumnCount, this);
    m_pTableModel->setHorizontalHeaderLabels(
        {QStringLiteral("名称"), QStringLiteral("访问类型"), QStringLiteral("触发方式"), QStringLiteral("触发值"),
         QStringLiteral("错误处理"), QStringLiteral("读偏移"), QStringLiteral("读长度"), QStringLiteral("写偏移"),
         QStringLiteral("写长度"), QStringLiteral("输入起始字节偏移(%IB)"), QStringLiteral("输出起始字节偏移(%QB)")});
    setModel(m_pTableModel);
    QHeaderView* header = horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionResizeMode(InputOffsetColumn, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(OutputOffsetColumn, QHeaderView::ResizeToContents);
    header->setDefaultAlignment(Qt::AlignCenter);
    setStyleSheet(HWViewTableStyleSheet());
    connect(this, &QAbstractItemView::doubleClicked, this, &CSlaveConfigWidget::SlotDoubleClick);
    connect(this, &QAbstractItemView::pressed, this, &CSlaveConfigWidget::SlotPressItem);
    // itemChanged also fires when the code itself sets a cell's text. Code that writes cells
    // therefore raises m_bFilling first, and both itemChanged slots return at once while it is
    // set.
    connect(m_pTableModel, &QStandardItemModel::itemChanged, this, &CSlaveConfigWidget::OnEditOffsetFinished);
    connect(m_pChannelModel, &QStandardItemModel::itemChanged, this, &CSlaveConfigWidget::SlotChannelItemChanged);
    connect(this, &QAbstractItemView::entered, this, &CSlaveConfigWidget::onShowToolTip);
    connect(this, &QAbstractItemView::viewportEntered, this, &CSlaveConfigWidget::onEnterView);
    connect(this, &CSlaveConfigWidget::ChlOffsetChange, this, &CSlaveConfigWidget::OnUpdateChlOffest);
}

// The order and the texts of the actions both matter: mousePressEvent finds delete and edit by
// their positions 1 and 2, and SlotTriggerMenu tells the actions apart by text. Change them in all
// three places together.
void CSlaveConfigWidget::createContextMenu()
{
    m_pMenu = new QMenu(this);
    m_pMenu->addAction(new QAction(QStringLiteral("添加"), m_pMenu));
    m_pMenu->addAction(new QAction(QStringLiteral("删除"), m_pMenu));
    m_pMenu->addAction(new QAction(QStringLiteral("编辑"), m_pMenu));
    connect(m_pMenu, &QMenu::triggered, this, &CSlaveConfigWidget::SlotTriggerMenu);
}

// Adds the rows in list order, so that the row number of a command equals its index in m_pOrders.
// rowOf and deleteCurrentOrder depend on this match. The channel counter grows by the number of
// channels shown and ends at the next free number.
void CSlaveConfigWidget::fillTable()
{
    if (!m_pOrders)
        return;
    for (CModbusOrder* order : qAsConst(*m_pOrders)) {
        appendOrderRow(order);
        m_iNextChannelNo += fillChannelRows(order);
    }
}

// Writes the input and the output offset cell of one row. It doesn't raise m_bFilling itself, so
// the caller must, or each setText would be taken for a user's edit.
void CSlaveConfigWidget::setOffsetCells(int row, const CModbusOrder* order)
{
    for (int area = 1; area <= 2; ++area) {
        const int column = area == 1 ? InputOffsetColumn : OutputOffsetColumn;
        QStandardItem* item = m_pTableModel->item(row, column);
        if (!item)
            continue;
        const bool on = configured(order, area);
        item->setText(on ? QString::number(area == 1 ? order->inputOffset : order->outputOffset)
                         : kNotConfigured.trimmed());
        // A cell can be typed into just when the command has a place there; an area without one
        // can't be given an offset by hand.
        item->setEditable(on);
    }
}

void CSlaveConfigWidget::appendOrderRow(CModbusOrder* order)
{
    if (!order)
        return;
    // The old flag is kept and put back at the end instead of being cleared, so a caller that is
    // itself filling stays protected after the call.
    const bool filling = m_bFilling;
    m_bFilling = true;
    QList<QStandardItem*> row;
    for (int c = 0; c < ColumnCount; ++c)
        row << cell(QString());
    row[NameColumn]->setText(order->getCommandName());
    row[AccessColumn]->setText(order->getOrderName());
    quint32 v = 0;
    quint32 mode = 0;
    // Trigger mode 0 is the cyclic one: the trigger value cell then shows the cycle time from item
    // 80001. With any other mode it shows the trigger variable. A command without a mode item is
    // shown like a cyclic one.
    const bool hasMode = itemValue(order, 80015, mode);
    if (hasMode && order->triggerTexts.contains(int(mode)))
        row[TrigTypeColumn]->setText(order->triggerTexts.value(int(mode)));
    if (hasMode && mode != 0)
        row[TrigValueColumn]->setText(order->getTriggerVar());
    else if (itemValue(order, 80001, v))
        row[TrigValueColumn]->setText(QString::number(v));
    if (itemValue(order, 80003, v) && order->errorTexts.contains(int(v)))
        row[ErrorColumn]->setText(order->errorTexts.value(int(v)));
    const int kind = order->accessKind;
    // Commands of one direction share the same item ids, so the access kind decides the column.
    // Item 80004 holding 100 appears as read offset 100 for kind 1 and as write offset 100 for
    // kind 2.
    if (kind == 1 || kind == 2) {
        if (itemValue(order, 80004, v))
            row[kind == 1 ? ReadOffsetColumn : WriteOffsetColumn]->setText(QString::number(v));
        // The four ids are alternatives for the quantity. Should a command carry several of them,
        // the last one in this list is what the cell shows.
        for (quint32 id : {80005u, 80006u, 80008u, 80009u})
            if (itemValue(order, id, v))
                row[kind == 1 ? ReadLengthColumn : WriteLengthColumn]->setText(QString::number(v));
    }
    // Items 80010 to 80013 have a fixed direction each, so they need no look at the access kind.
    // This is how a command that both reads and writes fills all four columns.
    if (itemValue(order, 80010, v))
        row[WriteLengthColumn]->setText(QString::number(v));
    if (itemValue(order, 80011, v))
        row[ReadLengthColumn]->setText(QString::number(v));
    if (itemValue(order, 80012, v))
        row[ReadOffsetColumn]->setText(QString::number(v));
    if (itemValue(order, 80013, v))
        row[WriteOffsetColumn]->setText(QString::number(v));
    m_pTableModel->appendRow(row);
    // Comes after appendRow because setOffsetCells fetches its cells from the model by row number.
    setOffsetCells(m_pTableModel->rowCount() - 1, order);
    m_bFilling = filling;
}

// Finds or creates the top-level item that holds a command's channels, and returns it without
// children. The command's name is the key. If several groups carry the name the result is null, as
// it can't be told which one belongs to the command.
QStandardItem* CSlaveConfigWidget::prepareChannelGroup(CModbusOrder* order)
{
    const QList<QStandardItem*> found = m_pChannelModel->findItems(order->getCommandName(), Qt::MatchExactly, 0);
    if (found.isEmpty()) {
        auto* group = new QStandardItem(order->getCommandName());
        group->setEditable(false);
        m_pChannelModel->appendRow(group);
        return group;
    }
    if (found.size() > 1)
        return nullptr;
    QStandardItem* group = found.first();
    // Emptying the group lets fillChannelRows run again for the same command, as after a new
    // offset, without doubling its rows.
    group->removeRows(0, group->rowCount());
    return group;
}

// Rebuilds the channel rows of a command and returns how many there are. Callers that have just
// created the channels add the result to m_iNextChannelNo; a caller that merely refreshes the rows
// must not, since those channels are counted already. Zero is returned when the group can't be
// used.
int CSlaveConfigWidget::fillChannelRows(CModbusOrder* order)
{
    if (!order)
        return 0;
    QStandardItem* group = prepareChannelGroup(order);
    if (!group)
        return 0;
    for (const CModbusChannel* ch : qAsConst(order->channels)) {
        // The child's row is the channel's index in order->channels, and the column numbers are
        // fixed: 0 number, 1 register, 2 name, 3 type, 4 address, 6 comment.
        // SlotChannelItemChanged and the renumbering code rely on both. Columns 2 and 6 are the
        // editable ones.
        QList<QStandardItem*> row;
        row << cell(QString::number(ch->channelNo)) << cell(ch->registerText) << cell(ch->name, true)
            << cell(HWGetIECTypeName(ch->typeId)) << cell(ch->address) << cell(QString()) << cell(ch->comment, true);
        row[2]->setBackground(QColor(180, 205, 255));
        row[5]->setBackground(QColor(255, 205, 205));
        group->appendRow(row);
    }
    return order->channels.size();
}

int CSlaveConfigWidget::rowOf(const CModbusOrder* order) const
{
    // The cast is needed just because the list holds non-const pointers; the order is not changed.
    // A null order, a missing list or an unknown order gives -1.
    return order && m_pOrders ? m_pOrders->indexOf(const_cast<CModbusOrder*>(order)) : -1;
}

CModbusOrder* CSlaveConfigWidget::findOrderByName(const QString& name) const
{
    if (!m_pOrders)
        return nullptr;
    for (CModbusOrder* order : *m_pOrders)
        if (order && order->getCommandName() == name)
            return order;
    return nullptr;
}

// Goes by the name kept from the last press or deletion, not by a pointer, so a command deleted in
// the meantime gives null and not a dangling pointer.
CModbusOrder* CSlaveConfigWidget::findSelectedOrder() const
{
    return findOrderByName(m_strSelectedOrder);
}

// --- menu -----------------------------------------------------------------------------------

void CSlaveConfigWidget::mousePressEvent(QMouseEvent* event)
{
    // The right button is not passed to the base class, so it neither moves the current row nor
    // raises the pressed signal. The menu acts on the row that was current before the click.
    if (event->button() != Qt::RightButton) {
        QTableView::mousePressEvent(event);
        return;
    }
    if (!m_pDevice || !CUnknown::getIsEdit())
        return;
    // Deleting and editing need a current row as well as a command of the remembered name.
    // deleteCurrentOrder clears the current index, which disables both until a row is chosen
    // again.
    const bool onCommand = currentIndex().isValid() && findSelectedOrder();
    const QList<QAction*> actions = m_pMenu->actions();
    actions.at(1)->setEnabled(onCommand);
    actions.at(2)->setEnabled(onCommand);
    // popup returns at once; the choice arrives later in SlotTriggerMenu.
    m_pMenu->popup(event->globalPos());
}

void CSlaveConfigWidget::SlotPressItem(QModelIndex index)
{
    m_strSelectedOrder = m_pTableModel->index(index.row(), NameColumn).data().toString();
}

void CSlaveConfigWidget::SlotTriggerMenu(QAction* action)
{
    // Device and edit state are tested again, because the state may have changed while the menu
    // was open.
    if (!action || !m_pDevice || !CUnknown::getIsEdit())
        return;
    const QString text = action->text();
    if (text == QStringLiteral("添加")) {
        addOrder();
    } else if (text == QStringLiteral("删除")) {
        deleteCurrentOrder();
        // deleteCurrentOrder sends no signals of its own, so they are sent here. Adding and
        // editing send theirs inside, when they have succeeded.
        emit changeValue();
        emit AddorDeleteOrder();
    } else if (text == QStringLiteral("编辑")) {
        SlotAlterOrderData();
    }
}

// Climbs three parents from the device: port, module, coupler. A gap anywhere in the chain gives
// false. The class is tested by its name, so its header isn't needed here. The answer selects
// which maximum count of commands applies.
bool CSlaveConfigWidget::isUnderCoupler() const
{
    QObject* port = m_pDevice ? m_pDevice->parent() : nullptr;
    QObject* module = port ? port->parent() : nullptr;
    QObject* coupler = module ? module->parent() : nullptr;
    return coupler && coupler->inherits("CNX791C");
}

void CSlaveConfigWidget::addOrder()
{
    auto* dialog = new CDeviceAttributeWidget(m_pParam, isUnderCoupler(), this);
    CAppGlobalFunc::setDialogParent(dialog, this);
    if (QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        // Centres the dialog on the usable screen area. For an area of 1920 x 1040 at the origin
        // and a dialog of 400 x 300, the centres are (959, 519) and (199, 149), which puts the
        // dialog's corner at (760, 370).
        dialog->move(area.center() - dialog->rect().center());
    }
    dialog->setOrderCount(QString::number(m_pOrders ? m_pOrders->size() : 0));
    dialog->setWindowModified(true);
    if (vp::ui::host().exec(dialog) == QDialog::Accepted)
        addOrderFromDialog(dialog);
    dialog->close();
    delete dialog;
}

CModbusOrder* CSlaveConfigWidget::addOrderFromDialog(CDeviceAttributeWidget* dialog)
{
    if (!m_pParam || !m_pOrders || !dialog)
        return nullptr;
    // The limit is tested before anything is created, so a refusal leaves the list, the data areas
    // and the channel numbers as they were. With a limit of 16 the sixteenth command is still
    // accepted and the next one refused.
    const int limit = isUnderCoupler() ? m_pParam->Slave.MaxOrderNumNX791C : m_pParam->Slave.MaxOrderNum;
    if (m_pOrders->size() >= limit) {
        HWMessageBox(vp::ui::Icon::Warning, QStringLiteral("警告"),
                     QStringLiteral("指令数目已达到上限%1条，不允许添加指令！").arg(limit));
        return nullptr;
    }
    CModbusOrder* order = createOrderFromDialog(dialog);
    // When the data area is full, assignOrderOffsets has already taken the new command out of the
    // list and deleted it, so the pointer must not be used after a failure.
    if (!order || !assignOrderOffsets(order))
        return nullptr;
    // The row comes last because it shows the offsets that were just assigned. The channel rows
    // are already there by now.
    appendOrderRow(order);
    emit changeValue();
    emit AddorDeleteOrder();
    return order;
}

// --- building a command from the dialog --------------------------------------------------------------

void CSlaveConfigWidget::fillOptionMap(const tagCFG_PARAM* param, QMap<int, QString>& options)
{
    // Looks at the first section alone, and just when its class is 1, the one whose symbol list is
    // read here. In all other cases the map is left as it was. A value that occurs twice keeps the
    // later text.
    const tagCFG_PARAM_SECTION* value = param && param->SectionCount > 0 ? param->Sections : nullptr;
    if (!value || value->Class != 1)
        return;
    for (quint32 i = 0; i < value->Symbolic.SymbolCount && value->Symbolic.Symbols; ++i) {
        const tagPARAM_SYMBOL_ITEM& s = value->Symbolic.Symbols[i];
        options.insert(s.Value, vp::local8::fromField(s.Text, int(sizeof s.Text)));
    }
}

// Makes a command from the dialog without entering it in the list, so the caller owns the result.
// It gives null when no catalog command is chosen or the chosen one has no parameters.
CModbusOrder* CSlaveConfigWidget::buildOrderFromDialog(CDeviceAttributeWidget* dialog)
{
    const tagMODBUS_ORDER_PARAM* info = dialog ? dialog->getOrderInfo() : nullptr;
    if (!info)
        return nullptr;
    auto* order = new CModbusOrder(nullptr);
    order->functionCode = quint8(info->FuncNO);
    order->accessText = vp::local8::fromField(info->Name, int(sizeof info->Name));
    if (info->ParamCount <= 0 || !info->Params) {
        delete order;
        return nullptr;
    }
    fillOptionMap(dialog->findOrderParam(QLatin1String(CDeviceAttributeWidget::kErrorKey)), order->errorTexts);
    fillOptionMap(dialog->findOrderParam(QLatin1String(CDeviceAttributeWidget::kTrigModeKey)), order->triggerTexts);
    // The items must be laid out and typed before the dialog's values go in, because
    // applyDialogToOrder picks the value for each item by its ParamId.
    order->resizeItems(info->ParamCount);
    FillParamItemTypes(order->items.get(), info->Params, quint16(info->ParamCount));
    applyDialogToOrder(order, dialog, true);
    return order;
}

CModbusOrder* CSlaveConfigWidget::createOrderFromDialog(CDeviceAttributeWidget* dialog)
{
    if (!m_pOrders)
        return nullptr;
    CModbusOrder* order = buildOrderFromDialog(dialog);
    if (!order)
        return nullptr;
    order->owner = m_pDevice;
    // The number is the list size before the append, thus the command's own index: the fourth
    // command becomes Channel3. deleteCurrentOrder renames the later commands to keep name and
    // index in step.
    order->name = QStringLiteral("Channel%1").arg(m_pOrders->size());
    // From here on the list holds the command, and deleteOrder is the way to remove and free it.
    m_pOrders->append(order);
    return order;
}

// Carries the dialog's values into the items and derives access kind, types, byte counts and
// channel count from them. It assigns no offsets and creates no channels; that is left to
// assignOrderOffsets. With replaceChannels the old channels are removed, which must happen before
// new ones are made.
void CSlaveConfigWidget::applyDialogToOrder(CModbusOrder* order, CDeviceAttributeWidget* dialog,
                                            bool replaceChannels)
{
    if (!order || !dialog)
        return;
    int channels = 1;
    hwcat::emDataType type = hwcat::HW_BOOL;
    unsigned char kind = 1;
    GetModbusDataType_IQType(char(order->functionCode), type, kind);
    order->accessKind = kind;
    int readQuantity = 0, writeQuantity = 0;
    for (int i = 0; i < order->itemCount; ++i) {
        _tagCCParam& item = order->items[i];
        switch (item.ParamId) {
        case 80001:
            storeValue(item, dialog->getCycleTime());
            break;
        case 80003:
            // 255 is the dialog's sign for no usable choice; the item then keeps its value. The -1
            // tests below serve the same purpose for disabled spin boxes.
            if (dialog->getErrorHandlingValue() != 255)
                storeValue(item, dialog->getErrorHandlingValue());
            break;
        case 80004: {
            const int v = kind == 1 ? dialog->getReadOffset() : dialog->getWriteOffset();
            if (v != -1)
                storeValue(item, v);
            break;
        }
        case 80005: case 80006: case 80008: case 80009: {
            // Gives -1 for a command that reads and writes, so these shared items are left alone
            // there; items 80010 and 80011 carry its two quantities.
            const int v = kind == 1 ? dialog->getReadLength() : kind == 2 ? dialog->getWriteLength() : -1;
            if (v != -1) {
                storeValue(item, v);
                channels = v;
            }
            break;
        }
        case 80010: {
            const int v = dialog->getWriteLength();
            if (v != -1) {
                storeValue(item, v);
                writeQuantity = v;
                // The sum is formed anew in both quantity cases, so it doesn't matter which item
                // comes first. Reading 10 and writing 5 registers gives 15 channels, with 20 input
                // bytes and 10 output bytes.
                channels = readQuantity + writeQuantity;
                order->outputBytes = qint16(2 * v);
                order->writeType = qint32(type);
            }
            break;
        }
        case 80011: {
            const int v = dialog->getReadLength();
            if (v != -1) {
                storeValue(item, v);
                readQuantity = v;
                channels = readQuantity + writeQuantity;
                order->inputBytes = qint16(2 * v);
                order->readType = qint32(type);
            }
            break;
        }
        case 80012:
            if (dialog->getReadOffset() != -1)
                storeValue(item, dialog->getReadOffset());
            break;
        case 80013:
            if (dialog->getWriteOffset() != -1)
                storeValue(item, dialog->getWriteOffset());
            break;
        case 80015: {
            // No selection, index -1, becomes 255 in the unsigned type and is not stored. The
            // trigger variable is kept for an index above 0; for the cyclic mode or no selection
            // it is cleared, so no old name stays behind.
            const quint8 index = quint8(dialog->getTrigTypeIndex());
            if (index != 255)
                storeValue(item, index);
            order->triggerVar = qint8(index) > 0 ? dialog->getTrigVarText() : QString();
            break;
        }
        default:
            break;
        }
    }
    order->channelCount = qint16(channels);
    if (kind == 1 || kind == 2) {
        // Bits are packed and rounded up to whole bytes, words take two bytes each: 10 BOOL
        // channels need (10 + 7) / 8 = 2 bytes, 10 WORD channels 20. Commands of kind 3 got their
        // byte counts in the loop above.
        const int bytes = type == hwcat::HW_BOOL ? (channels + 7) / 8 : type == hwcat::HW_WORD ? 2 * channels : 0;
        if (kind == 1) {
            order->inputBytes = qint16(bytes);
            order->readType = qint32(type);
        } else {
            order->outputBytes = qint16(bytes);
            order->writeType = qint32(type);
        }
    }
    // A command without channels starts at the next free number. One that has channels keeps its
    // first number, even if they are replaced, so it stays in its place in the numbering.
    if (order->channels.isEmpty())
        order->firstChannelNo = qint16(m_iNextChannelNo);
    else if (replaceChannels)
        removeOrderChannels(order);
}

// Works out the byte counts the command would have with the dialog's values, without touching the
// command. tryReallocOrderOffsets needs them before the edit is accepted. The rounding must match
// applyDialogToOrder, or the trial would test other sizes than those assigned afterwards.
void CSlaveConfigWidget::dialogLengths(const CModbusOrder* order, CDeviceAttributeWidget* dialog, int& inputBytes,
                                       int& outputBytes) const
{
    // Starts from the present sizes, so a disabled box (-1) leaves its side unchanged. The cast
    // matters because the fields are signed: 40000 bytes are stored as -25536 and come back as
    // 40000.
    inputBytes = quint16(order->inputBytes);
    outputBytes = quint16(order->outputBytes);
    hwcat::emDataType type = hwcat::HW_BOOL;
    unsigned char kind = 1;
    GetModbusDataType_IQType(char(order->functionCode), type, kind);
    const auto bytesOf = [type](int count) {
        return type == hwcat::HW_BOOL ? (count + 7) / 8 : type == hwcat::HW_WORD ? 2 * count : 0;
    };
    if (kind == 1 && dialog->getReadLength() != -1)
        inputBytes = bytesOf(dialog->getReadLength());
    else if (kind == 2 && dialog->getWriteLength() != -1)
        outputBytes = bytesOf(dialog->getWriteLength());
    else if (kind == 3) {
        if (dialog->getReadLength() != -1)
            inputBytes = 2 * dialog->getReadLength();
        if (dialog->getWriteLength() != -1)
            outputBytes = 2 * dialog->getWriteLength();
    }
}

// --- channels, places, points ---------------------------------------------------------------------

void CSlaveConfigWidget::createOrderChannels(CModbusOrder* order)
{
    if (!order)
        return;
    // The number runs on through both calls of make, so read and write channels form one unbroken
    // range. With first number 4, 10 input bytes and 6 output bytes, the read channels are 4 to 8
    // and the write channels 9 to 11.
    int number = order->firstChannelNo;
    const auto make = [&](int count, quint8 direction, int type) {
        for (int k = 0; k < count; ++k) {
            auto* ch = new CModbusChannel(m_pDevice);
            ch->comment = order->getOrderName();
            ch->channelNo = qint16(number++);
            ch->MakeDefaultVarName();
            ch->direction = direction;
            ch->typeId = type;
            ch->setDefaultValue(type);
            ch->bitSize = quint8(HWChannelBitWidth(type));
            order->addChannel(ch);
        }
    };
    if (order->accessKind == 3) {
        // For kind 3 the two counts come from the byte sizes, two bytes to a channel, because
        // channelCount holds just their sum. A side whose type isn't 3 gets no channels.
        make(order->readType == 3 ? quint16(order->inputBytes) / 2 : 0, 1, order->readType);
        make(order->writeType == 3 ? quint16(order->outputBytes) / 2 : 0, 2, order->writeType);
    } else if (order->accessKind == 1) {
        make(order->channelCount, 1, order->readType);
    } else {
        make(order->channelCount, 2, order->writeType);
    }
}

// Has each channel create its point in the container's map. The result is 1 without a container
// and 0 otherwise, also for a null order.
int CSlaveConfigWidget::refreshOrderChannelVars(CModbusOrder* order)
{
    QHWContainer* hw = GetCurHWContainer();
    if (!hw)
        return 1;
    if (order)
        for (CModbusChannel* ch : qAsConst(order->channels))
            ch->CreatePhysicalPoint(*hw->GetPhyVars());
    return 0;
}

// Gives a command its place in the data areas and then builds all that depends on it: channels,
// addresses, variables and rows. The command must be in the list already and must have no
// channels, since new ones are added to whatever is there.
bool CSlaveConfigWidget::assignOrderOffsets(CModbusOrder* order)
{
    QHWContainer* hw = GetCurHWContainer();
    if (!order || !hw)
        return false;
    try {
        hw->AssignModbusOrderOffset(order, true, 0);
    } catch (const QString&) {
        // The container reports a full area by throwing a text. The command can't exist without a
        // place, so it is removed before the message appears.
        deleteOrder(order);
        HWMessageBox(vp::ui::Icon::Critical, QStringLiteral("错误"), QStringLiteral("数据区超范围，不可分配!"));
        return false;
    }
    // The steps build on each other: channels must exist before they can get offsets, and names
    // and addresses must be settled before the points are created from them and the rows show
    // them.
    createOrderChannels(order);
    hw->AssignrChannelOffset(order);
    hw->ResetChannelVarAndAddress(order);
    order->RebuildChannels();
    refreshOrderChannelVars(order);
    m_iNextChannelNo += fillChannelRows(order);
    if (m_pDevice)
        CAppGlobalFunc::GlobalVarGroupChanged(m_pDevice->DisplayName(), m_pDevice->getDiagVarGroupName());
    return true;
}

void CSlaveConfigWidget::numberChannelRegisters(CModbusOrder* order)
{
    if (order)
        order->assignChannelRegisterTexts();
}

// Removes and deletes the points of a command's channels, leaving the channels themselves. The map
// is keyed by upper-case names, and its entry goes before the point is freed, so the map never
// holds a dead pointer. A channel without a point is skipped.
void CSlaveConfigWidget::dropOrderPoints(CModbusOrder* order)
{
    QHWContainer* hw = GetCurHWContainer();
    if (!hw || !order)
        return;
    PhysicalPointMap* points = hw->GetPhyVars();
    for (CModbusChannel* ch : qAsConst(order->channels)) {
        const QString key = ch->name.toUpper();
        if (CPhysicalPointDB* point = points->value(key, nullptr)) {
            points->remove(key);
            delete point;
        }
    }
}

void CSlaveConfigWidget::removeOrderChannels(CModbusOrder* order)
{
    if (!order)
        return;
    // Comes first because the points are found through the names of the channels deleted below.
    dropOrderPoints(order);
    for (CModbusChannel* ch : qAsConst(order->channels)) {
        markUsers(ch->name, ch->address);
        delete ch;
        --m_iNextChannelNo;
    }
    // Both containers still hold the freed pointers and must be emptied together. The rows in the
    // channel model stay until fillChannelRows rebuilds the group.
    order->channels.clear();
    order->channelsByNo.clear();
}

// Takes the command out of the list and frees it, nothing more. Rows, points and data blocks are
// the caller's business and have to be dealt with while the command still exists.
void CSlaveConfigWidget::deleteOrder(CModbusOrder* order)
{
    if (!order || !m_pOrders)
        return;
    m_pOrders->removeAll(order);
    delete order;
}

void CSlaveConfigWidget::deleteCurrentOrder()
{
    if (!m_pOrders)
        return;
    // Takes the name from the current row, which may have been moved by the keyboard since the
    // last press.
    m_strSelectedOrder = m_pTableModel->index(currentIndex().row(), NameColumn).data().toString();
    CModbusOrder* order = findSelectedOrder();
    if (!order)
        return;
    // Index and channel count are noted now, as both are needed after the command is gone.
    const int j = m_pOrders->indexOf(order);
    const int removed = order->channels.size();
    for (CModbusChannel* ch : qAsConst(order->channels))
        markUsers(ch->name, ch->address);
    const QList<QStandardItem*> groups = m_pChannelModel->findItems(order->getCommandName(), Qt::MatchExactly, 0);
    if (groups.size() == 1) {
        m_iNextChannelNo -= removed;
        m_pChannelModel->removeRow(groups.first()->row());
    }
    m_pTableModel->removeRow(j);
    // Its channel variables leave the project and its blocks are free for
    // the next command at once.
    dropOrderPoints(order);
    // Must run before deleteOrder, since the blocks to give back are those of this command.
    if (QHWContainer* hw = GetCurHWContainer())
        hw->RecycleModbusOrderOffset(order);
    deleteOrder(order);
    const bool filling = m_bFilling;
    m_bFilling = true;
    // Closes the gap in names and channel numbers. With three commands of 8 channels each,
    // deleting Channel1 (numbers 8 to 15) turns Channel2 with 16 to 23 into Channel1 with 8 to 15.
    // Going upwards, each new name has just been given up, so no two groups share a name and the
    // search by the old name stays unique.
    for (int k = j; k < m_pOrders->size(); ++k) {
        CModbusOrder* next = m_pOrders->at(k);
        const QString oldName = next->getCommandName();
        const QString newName = QStringLiteral("Channel%1").arg(k);
        const QList<QStandardItem*> found = m_pChannelModel->findItems(oldName, Qt::MatchExactly, 0);
        QStandardItem* group = found.size() == 1 ? found.first() : nullptr;
        if (group)
            group->setText(newName);
        if (QStandardItem* name = m_pTableModel->item(k, NameColumn))
            name->setText(newName);
        next->name = newName;
        next->firstChannelNo = qint16(next->firstChannelNo - removed);
        // The map is keyed by channel number, so it has to be rebuilt when the numbers move.
        next->channelsByNo.clear();
        for (int c = 0; c < next->channels.size(); ++c) {
            CModbusChannel* ch = next->channels.at(c);
            ch->channelNo = qint16(ch->channelNo - removed);
            next->channelsByNo.insert(quint16(ch->channelNo), ch);
            if (QStandardItem* number = group ? group->child(c, 0) : nullptr)
                number->setText(QString::number(ch->channelNo));
        }
    }
    m_bFilling = filling;
    setCurrentIndex(QModelIndex());
}

// Tries out whether the changed command would still fit, and returns 0 if so, else -1. All is done
// on a scratch manager, so a refusal leaves the command with its present place.
int CSlaveConfigWidget::tryReallocOrderOffsets(CDeviceAttributeWidget* dialog, CModbusOrder* order)
{
    QHWContainer* hw = GetCurHWContainer();
    if (!hw || !order || !dialog)
        return -1;
    QHWMemManager scratch;
    hw->GetQHWMemManager(scratch);
    struct Block { qint32 offset; qint16 size; quint8 area; } blocks[] = {
        {order->inputOffset, order->inputBytes, 1}, {order->outputOffset, order->outputBytes, 2}};
    for (const Block& b : blocks) {
        // An area without a place or of size zero has nothing to give back.
        if (b.offset < 0 || b.size == 0)
            continue;
        tagOffsetMemoryInfo old;
        // The old blocks are released first, so the command may grow into its own space: going
        // from 10 to 12 words frees 20 bytes and then asks for 24.
        old.ulSize = quint32(quint16(b.size));
        old.ulOffset = quint32(b.offset);
        QHWContainer::TryRecycle(scratch, old, b.area);
    }
    int inputBytes = 0, outputBytes = 0;
    dialogLengths(order, dialog, inputBytes, outputBytes);
    for (const auto& [bytes, area] : {std::pair<int, quint8>{inputBytes, 1}, std::pair<int, quint8>{outputBytes, 2}}) {
        if (bytes == 0)
            continue;
        tagOffsetMemoryInfo wanted;
        wanted.ulSize = quint32(bytes);
        if (QHWContainer::TryAlloc(scratch, &wanted, area) < 0)
            return -1;
    }
    return 0;
}

// --- editing a command ----------------------------------------------------------------------

void CSlaveConfigWidget::setCell(int row, int column, const QString& text)
{
    // Sets a cell's text without starting the edit slot. A row or column that doesn't exist is
    // ignored, so callers may pass the -1 of a failed search.
    QStandardItem* item = m_pTableModel->item(row, column);
    if (!item)
        return;
    const bool filling = m_bFilling;
    m_bFilling = true;
    item->setText(text);
    m_bFilling = filling;
}

void CSlaveConfigWidget::fillDialogFromRow(COrderParamWidget* dialog)
{
    // Prefills from the texts of the current row, so the dialog opens with what the table shows.
    // The caller must do this before connectDataChange, or the filling itself would count as a
    // change.
    const int row = currentIndex().row();
    const auto text = [&](int column) { return m_pTableModel->index(row, column).data().toString(); };
    dialog->setTrigType(text(TrigTypeColumn));
    dialog->setTrigValue(text(TrigValueColumn));
    dialog->setErrorHandling(text(ErrorColumn));
    dialog->setReadOffset(text(ReadOffsetColumn));
    dialog->setReadLength(text(ReadLengthColumn));
    dialog->setWriteOffset(text(WriteOffsetColumn));
    dialog->setWriteLength(text(WriteLengthColumn));
}

void CSlaveConfigWidget::updateRowFromDialog(CModbusOrder* order, CDeviceAttributeWidget* dialog)
{
    const int row = rowOf(order);
    if (row < 0 || !dialog)
        return;
    // A command without trigger modes leaves the combo box empty; its cell then keeps its text.
    if (dialog->trigTypeBox()->count() > 0)
        setCell(row, TrigTypeColumn, dialog->getTrigTypeText());
    setCell(row, TrigValueColumn,
            dialog->getTrigTypeIndex() > 0 ? dialog->getTrigVarText() : QString::number(dialog->getCycleTime()));
    if (!dialog->getErrorHandlingText().isEmpty())
        setCell(row, ErrorColumn, dialog->getErrorHandlingText());
    // The two arrays run in parallel and must keep the same order. A value of -1 comes from a
    // disabled box and leaves the cell alone.
    const int numbers[] = {dialog->getReadOffset(), dialog->getReadLength(), dialog->getWriteOffset(),
                           dialog->getWriteLength()};
    const int columns[] = {ReadOffsetColumn, ReadLengthColumn, WriteOffsetColumn, WriteLengthColumn};
    for (int i = 0; i < 4; ++i)
        if (numbers[i] != -1)
            setCell(row, columns[i], QString::number(numbers[i]));
    const bool filling = m_bFilling;
    m_bFilling = true;
    setOffsetCells(row, order);
    m_bFilling = filling;
}

// Numbers the channels anew from the given row to the end, after an edit may have changed how many
// there are. If the command in row 0 starts at 0 and grows from 8 to 10 channels, the next one
// starts at 10 instead of 8.
void CSlaveConfigWidget::renumberFrom(int row)
{
    if (!m_pOrders || row < 0 || row >= m_pOrders->size())
        return;
    const bool filling = m_bFilling;
    m_bFilling = true;
    // The counter is set back to the row's first number and counted up again, so it ends at the
    // next free number whatever was added to it before.
    m_iNextChannelNo = m_pOrders->at(row)->firstChannelNo;
    for (int k = row; k < m_pOrders->size(); ++k) {
        CModbusOrder* order = m_pOrders->at(k);
        order->firstChannelNo = qint16(m_iNextChannelNo);
        order->channelsByNo.clear();
        const QList<QStandardItem*> found = m_pChannelModel->findItems(order->getCommandName(), Qt::MatchExactly, 0);
        QStandardItem* group = found.size() == 1 ? found.first() : nullptr;
        for (int c = 0; c < order->channels.size(); ++c) {
            CModbusChannel* ch = order->channels.at(c);
            ch->channelNo = qint16(m_iNextChannelNo++);
            order->channelsByNo.insert(quint16(ch->channelNo), ch);
            if (group) {
                if (QStandardItem* number = group->child(c, 0))
                    number->setText(QString::number(ch->channelNo));
                // The register text is copied as it is, so numberChannelRegisters must have run
                // before.
                if (QStandardItem* reg = group->child(c, 1))
                    reg->setText(ch->registerText);
            }
        }
    }
    m_bFilling = filling;
}

void CSlaveConfigWidget::SlotAlterOrderData()
{
    if (!m_pDevice || !CUnknown::getIsEdit())
        return;
    const int row = currentIndex().row();
    CModbusOrder* order = findOrderByName(m_pTableModel->index(row, NameColumn).data().toString());
    if (!order)
        return;
    auto* dialog = new COrderParamWidget(m_pParam, order, this);
    CAppGlobalFunc::setDialogParent(dialog, this);
    fillDialogFromRow(dialog);
    dialog->connectDataChange();
    // A snapshot of the prefilled dialog; comparing it with the values after OK shows whether the
    // project has changed.
    ModbusOrderParam before;
    dialog->getOrderParam(before);
    if (vp::ui::host().exec(dialog) == QDialog::Accepted) {
        ModbusOrderParam after;
        dialog->getOrderParam(after);
        const bool lengthChanged = dialog->isLengthChanged();
        bool go = true;
        if (lengthChanged) {
            // The trial comes before the real release, so a command that would not fit keeps its
            // place and its values. The release in turn comes before applyDialogToOrder, which
            // overwrites the byte counts of the old blocks.
            if (tryReallocOrderOffsets(dialog, order) != 0) {
                HWMessageBox(vp::ui::Icon::Critical, QStringLiteral("错误"), QStringLiteral("数据区超范围，不可分配!"));
                go = false;
            } else if (QHWContainer* hw = GetCurHWContainer()) {
                hw->RecycleModbusOrderOffset(order);
            }
        }
        if (go) {
            // With unchanged lengths the channels stay, and with them the names and comments the
            // user gave them.
            applyDialogToOrder(order, dialog, lengthChanged);
            updateRowFromDialog(order, dialog);
            bool kept = true;
            if (lengthChanged) {
                // On failure the command may have been deleted, so all that uses it below depends
                // on kept.
                kept = assignOrderOffsets(order);
                if (kept)
                    emit ChlOffsetChange(currentIndex(), order);
            }
            if (kept) {
                numberChannelRegisters(order);
                renumberFrom(rowOf(order));
                if (!SameOrderDialogValues(before, after))
                    emit changeValue();
            }
        }
    }
    dialog->close();
    delete dialog;
}

void CSlaveConfigWidget::SlotDoubleClick()
{
    const int column = currentIndex().column();
    // The offset cells are edited in place; a double click there must not open the dialog.
    if (column == InputOffsetColumn || column == OutputOffsetColumn)
        return;
    SlotAlterOrderData();
}

void CSlaveConfigWidget::OnUpdateChlOffest(QModelIndex index, CModbusOrder* pOrder)
{
    if (!pOrder)
        return;
    // Falls back to the command's own row when no cell is current. An area without a place is
    // skipped, so its cell keeps its text.
    const int row = index.isValid() ? index.row() : rowOf(pOrder);
    if (pOrder->inputOffset != -1 && configured(pOrder, 1))
        setCell(row, InputOffsetColumn, QString::number(pOrder->inputOffset));
    if (pOrder->outputOffset != -1 && configured(pOrder, 2))
        setCell(row, OutputOffsetColumn, QString::number(pOrder->outputOffset));
}

// --- the offset cells --------------------------------------------------------------------------

void CSlaveConfigWidget::OnEditOffsetFinished(QStandardItem* item)
{
    // m_bFilling shuts out the changes made by the code itself; without this test, every cell
    // written would be checked and assigned as if typed.
    if (m_bFilling || !item || !m_pDevice || !CUnknown::getIsEdit() || !GetCurHWContainer())
        return;
    const int column = item->column();
    if (column != InputOffsetColumn && column != OutputOffsetColumn)
        return;
    const char area = column == InputOffsetColumn ? 1 : 2;
    // The command of the edited cell's row (the current row when the user
    // types into it).
    CModbusOrder* order = findOrderByName(m_pTableModel->index(item->row(), NameColumn).data().toString());
    if (!order)
        return;
    const qint32 offset = area == 1 ? order->inputOffset : order->outputOffset;
    const qint16 length = area == 1 ? order->inputBytes : order->outputBytes;
    // The text the cell had before the edit, rebuilt from the command. It serves to detect an
    // unchanged entry and to put the cell back after a refusal.
    const QString expected = offset != -1 && length != 0 ? QStringLiteral("%1").arg(offset) : kNotConfigured;
    const QString entered = item->text().trimmed();
    const auto restore = [&] { setCell(item->row(), column, expected); };
    if (entered == expected) {
        // Written back even though it matches, because the entry may carry blanks that trimmed()
        // removed for the comparison.
        restore();
        return;
    }
    uint value = 0;
    QString message;
    if (!m_pDevice->checkStartOffsetInput(area, entered, &value, &message)) {
        restore();
        HWMessageBox(vp::ui::Icon::Warning, QStringLiteral("错误"), message);
        return;
    }
    bool isNumber = false;
    const qint64 number = expected.toLongLong(&isNumber);
    // Catches another spelling of the same number: if 8 is in place and 08 is accepted as 8, the
    // cell returns to 8 and nothing is reassigned.
    if (isNumber && qint64(value) == number) {
        restore();
        return;
    }
    if (m_pDevice->reassignOrderOffset(area, int(value), order)) {
        // The channel rows are rebuilt to show the channels after the move. Their number hasn't
        // changed, so the returned count isn't added to the channel counter.
        fillChannelRows(order);
        setCell(item->row(), column, QString::number(value));
        emit changeValue();
    } else {
        restore();
        HWMessageBox(vp::ui::Icon::Warning, QStringLiteral("错误"), QStringLiteral("偏移分配失败，可能已被占用或越界！"));
    }
}

// --- the channel cells ------------------------------------------------------------------------

void CSlaveConfigWidget::SlotChannelItemChanged(QStandardItem* item)
{
    QHWContainer* hw = GetCurHWContainer();
    // Items without a parent are the command groups; their texts are set by the code, not by the
    // user.
    if (m_bFilling || !item || !item->parent() || !hw)
        return;
    CModbusOrder* order = findOrderByName(item->parent()->text());
    // The item's row serves as the channel index, so a row outside the list is ignored.
    if (!order || item->row() < 0 || item->row() >= order->channels.size())
        return;
    CModbusChannel* ch = order->channels.at(item->row());
    const QString text = item->text();
    if (item->column() == 2) {
        const QString old = ch->name;
        // Points are found by upper-case names, so Ch_1 and CH_1 are the same variable. Such a
        // change skips the name check and is reported as projectSave, not changeValue.
        if (text.compare(old, Qt::CaseInsensitive) == 0) {
            ch->name = text;
            if (text != old) {
                hw->UpdatePhysicalVars(old, text);
                emit projectSave();
            }
            return;
        }
        QString message;
        if (!hw->checkVarName(text, message)) {
            const bool filling = m_bFilling;
            m_bFilling = true;
            // A refused name is replaced by the old one under the flag, so that this write doesn't
            // enter the slot again.
            item->setText(old);
            m_bFilling = filling;
            return;
        }
        ch->name = text;
        hw->UpdatePhysicalVars(old, text);
        emit changeValue();
    } else if (item->column() == 6) {
        if (text.compare(ch->comment, Qt::CaseInsensitive) == 0)
            return;
        // A separate copy is handed over, and what it holds afterwards goes to both the channel
        // and the cell, so the two agree.
        QString comment = text;
        hw->UpdatePhysicalComment(ch->name, comment);
        ch->comment = comment;
        const bool filling = m_bFilling;
        m_bFilling = true;
        item->setText(comment);
        m_bFilling = filling;
        emit projectSave();
    } else {
        return;
    }
    // Reached after a new name or a new comment, not after a refusal or a mere change of case.
    if (m_pDevice)
        CAppGlobalFunc::GlobalVarGroupChanged({m_pDevice->DisplayName()});
}

// --- tips -------------------------------------------------------------------------------------------

void CSlaveConfigWidget::onShowToolTip(QModelIndex index)
{
    CAppGlobalFunc::TreeViewShowTip(index);
}

// The signal for entering the viewport carries no index, so the item is looked up under the
// cursor. Over an empty part of the table the index is invalid.
void CSlaveConfigWidget::onEnterView()
{
    CAppGlobalFunc::TreeViewShowTip(indexAt(viewport()->mapFromGlobal(vp::ui::cursorPos())));
}
