// The command dialogs of the Modbus command table: "设备属性" (a new
// command), "指令参数" (an existing one) and the trigger variable choice.
#include "ports/ModbusCommandDialogs.h"

#include "core/CUnknown.h"
#include "core/HWHelpers.h"
#include "core/ModbusOrder.h"
#include "core/NodeUi.h"
#include "core/QHWContainer.h"

#include <base/Local8.h>
#include <common/UiHost.h>
#include <hwcatalog/CStringTableSys.h>
#include <hwcatalog/HWCatalogFunc.h>
#include <hwcatalog/QModbusInfo.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CPhysicalPointDB.h>
#include <projdata/CStation.h>
#include <projdata/VarContainers.h>

#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstring>

// String-table keys of the parameters the dialog can edit, not their names. findOrderParam looks
// up a key's text and searches the command for a parameter of that name; applyParam compares the
// key itself to choose the control.
const char* const CDeviceAttributeWidget::kCycleKey = "@40124@";
const char* const CDeviceAttributeWidget::kErrorKey = "@40126@";
const char* const CDeviceAttributeWidget::kReadOffsetKey = "@40138@";
const char* const CDeviceAttributeWidget::kReadLengthKey = "@40139@";
const char* const CDeviceAttributeWidget::kWriteOffsetKey = "@40140@";
const char* const CDeviceAttributeWidget::kWriteLengthKey = "@40141@";
const char* const CDeviceAttributeWidget::kTrigModeKey = "@50030@";

namespace {

void information(const QString& text)
{
    HWMessageBox(vp::ui::Icon::Info, QStringLiteral("提示"), text);
}

QString fieldText(const char* field, int width)
{
    return vp::local8::fromField(field, width);
}

bool isBoolVar(const CBaseDB* var)
{
    return var && var->GetType() == QLatin1String("BOOL");
}


}  // namespace

bool SameOrderDialogValues(const ModbusOrderParam& a, const ModbusOrderParam& b)
{
    // Compares the eight values that getOrderParam fills. strncmp stops at the terminator, so
    // leftover bytes behind it do not make two fields differ, and sizeof bounds the comparison for
    // a field filled to its end.
    return a.readOffset == b.readOffset && a.readLength == b.readLength && a.writeOffset == b.writeOffset &&
           a.writeLength == b.writeLength && a.cycleTime == b.cycleTime &&
           std::strncmp(a.errorHandling, b.errorHandling, sizeof a.errorHandling) == 0 &&
           std::strncmp(a.trigType, b.trigType, sizeof a.trigType) == 0 &&
           std::strncmp(a.trigVar, b.trigVar, sizeof a.trigVar) == 0;
}

// --- "设备属性" --------------------------------------------------------------------------------

CDeviceAttributeWidget::CDeviceAttributeWidget(tagMODBUS_DEVICE_PARAM* param, bool underCoupler, QWidget* parent)
    : QDialog(parent), m_pParam(param)
{
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("设备属性"));
    // Kept as a member because COrderParamWidget puts its title row into it. The dialog is split
    // into four panels, so that class can hide the count and list panels and reuse the rest.
    m_pLayout = new QVBoxLayout(this);
    m_pLayout->setContentsMargins(0, 0, 0, 0);
    m_pLayout->setSpacing(0);

    // The counts.
    m_pCountPanel = new QWidget(this);
    auto* countRow = new QHBoxLayout(m_pCountPanel);
    countRow->addStretch();
    countRow->addWidget(new QLabel(QStringLiteral("指令数目："), m_pCountPanel));
    auto* current = new QGroupBox(QStringLiteral("当前值"), m_pCountPanel);
    m_pCurCount = new QLineEdit(current);
    m_pCurCount->setEnabled(false);
    (new QHBoxLayout(current))->addWidget(m_pCurCount);
    countRow->addWidget(current);
    auto* maximum = new QGroupBox(QStringLiteral("最大值"), m_pCountPanel);
    m_pMaxCount = new QLineEdit(maximum);
    m_pMaxCount->setEnabled(false);
    (new QHBoxLayout(maximum))->addWidget(m_pMaxCount);
    countRow->addWidget(maximum);

    // The catalog's commands.
    m_pListPanel = new QWidget(this);
    auto* listBox = new QGroupBox(QStringLiteral("可选指令"), m_pListPanel);
    (new QVBoxLayout(m_pListPanel))->addWidget(listBox);
    m_pOrderTree = new QTreeView(listBox);
    m_pOrderTree->setAlternatingRowColors(true);
    m_pOrderTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pOrderTree->setHeaderHidden(true);
    m_pOrderTree->setStyleSheet(QStringLiteral("QTreeView::item{border: 0px;}"));
    (new QVBoxLayout(listBox))->addWidget(m_pOrderTree);
    connect(m_pOrderTree, &QTreeView::pressed, this, &CDeviceAttributeWidget::SlotSelectInstructions);

    // The attributes.
    m_pAttributePanel = new QWidget(this);
    m_pAttributeBox = new QGroupBox(QStringLiteral("指令属性"), m_pAttributePanel);
    (new QVBoxLayout(m_pAttributePanel))->addWidget(m_pAttributeBox);
    auto* attributes = new QVBoxLayout(m_pAttributeBox);
    attributes->setSpacing(6);
    auto* bytesRow = new QHBoxLayout;
    bytesRow->addWidget(new QLabel(QStringLiteral("参数字节数："), m_pAttributeBox));
    m_pParamBytes = new QLabel(m_pAttributeBox);
    bytesRow->addWidget(m_pParamBytes);
    bytesRow->addStretch();
    attributes->addLayout(bytesRow);
    auto* trigRow = new QHBoxLayout;
    trigRow->addWidget(new QLabel(QStringLiteral("触发方式："), m_pAttributeBox));
    m_pTrigType = new QComboBox(m_pAttributeBox);
    m_pTrigType->setEnabled(false);
    trigRow->addWidget(m_pTrigType);
    trigRow->addStretch();
    m_pCycleLabel = new QLabel(QStringLiteral("周期时间："), m_pAttributeBox);
    trigRow->addWidget(m_pCycleLabel);
    m_pCycleTime = new QSpinBox(m_pAttributeBox);
    m_pCycleTime->setRange(0, 65535);
    m_pCycleTime->setValue(100);
    trigRow->addWidget(m_pCycleTime);
    m_pTrigVar = new QLineEdit(m_pAttributeBox);
    m_pTrigVar->setReadOnly(false);
    m_pTrigVar->hide();
    trigRow->addWidget(m_pTrigVar);
    m_pSelectBtn = new QPushButton(QStringLiteral("选择"), m_pAttributeBox);
    m_pSelectBtn->hide();
    // A click leaves the focus where it is, so pressing the button does not by itself end the edit
    // in m_pTrigVar and start SlotTrigVarEditCheck.
    m_pSelectBtn->setFocusPolicy(Qt::NoFocus);
    m_pSelectBtn->setFixedSize(m_pSelectBtn->sizeHint());
    trigRow->addWidget(m_pSelectBtn);
    attributes->addLayout(trigRow);
    auto* readBox = new QGroupBox(QStringLiteral("读寄存器："), m_pAttributeBox);
    auto* readLayout = new QVBoxLayout(readBox);
    auto* readRow = new QHBoxLayout;
    readRow->addWidget(new QLabel(QStringLiteral("偏移："), readBox));
    m_pReadOffset = new QSpinBox(readBox);
    readRow->addWidget(m_pReadOffset);
    readRow->addStretch();
    readRow->addWidget(new QLabel(QStringLiteral("长度："), readBox));
    m_pReadLength = new QSpinBox(readBox);
    readRow->addWidget(m_pReadLength);
    readLayout->addLayout(readRow);
    auto* errorRow = new QHBoxLayout;
    errorRow->addWidget(new QLabel(QStringLiteral("错误处理："), readBox));
    m_pErrorHandling = new QComboBox(readBox);
    errorRow->addWidget(m_pErrorHandling);
    errorRow->addStretch();
    readLayout->addLayout(errorRow);
    attributes->addWidget(readBox);
    auto* writeBox = new QGroupBox(QStringLiteral("写寄存器："), m_pAttributeBox);
    auto* writeRow = new QHBoxLayout(writeBox);
    writeRow->addWidget(new QLabel(QStringLiteral("偏移："), writeBox));
    m_pWriteOffset = new QSpinBox(writeBox);
    writeRow->addWidget(m_pWriteOffset);
    writeRow->addStretch();
    writeRow->addWidget(new QLabel(QStringLiteral("长度："), writeBox));
    m_pWriteLength = new QSpinBox(writeBox);
    writeRow->addWidget(m_pWriteLength);
    attributes->addWidget(writeBox);
    connect(m_pTrigType, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CDeviceAttributeWidget::onTrigTypeChange);
    connect(m_pTrigVar, &QLineEdit::editingFinished, this, &CDeviceAttributeWidget::SlotTrigVarEditCheck);
    connect(m_pSelectBtn, &QPushButton::clicked, this, &CDeviceAttributeWidget::SlotSelectTriggerVar);
    resetAttributes();

    // The buttons.
    m_pButtonPanel = new QWidget(this);
    auto* buttons = new QHBoxLayout(m_pButtonPanel);
    buttons->addStretch();
    m_pOkBtn = new QPushButton(QStringLiteral("确定"), m_pButtonPanel);
    m_pCancelBtn = new QPushButton(QStringLiteral("取消"), m_pButtonPanel);
    buttons->addWidget(m_pOkBtn);
    buttons->addWidget(m_pCancelBtn);
    connect(m_pOkBtn, &QPushButton::clicked, this, &CDeviceAttributeWidget::SlotOk);
    connect(m_pCancelBtn, &QPushButton::clicked, this, &CDeviceAttributeWidget::SlotCancel);

    m_pLayout->addWidget(m_pCountPanel);
    m_pLayout->addWidget(m_pListPanel);
    m_pLayout->addWidget(m_pAttributePanel);
    m_pLayout->addWidget(m_pButtonPanel);

    fillOrderList(underCoupler);
    resize(600, 560);
    setObjectName(QStringLiteral("QGroupBox"));
    setStyleSheet(QStringLiteral("QGroupBox#QGroupBox{border:1px solid rgb(160,160,160);}"));
}

CDeviceAttributeWidget::~CDeviceAttributeWidget() = default;

void CDeviceAttributeWidget::resetAttributes()
{
    // QSpinBox::clear empties the shown text but keeps the value, so the state to read is
    // isEnabled: the offset and length getters return -1 for a disabled box. SlotOk reads the text
    // of the cycle time for the same reason.
    for (QSpinBox* box : {m_pReadOffset, m_pReadLength, m_pWriteLength, m_pWriteOffset, m_pCycleTime}) {
        box->clear();
        box->setEnabled(false);
    }
    m_pErrorHandling->clear();
    m_pErrorHandling->setEnabled(false);
    m_pTrigType->setEnabled(false);
    m_pTrigVar->setEnabled(false);
    m_pSelectBtn->setEnabled(false);
}

void CDeviceAttributeWidget::fillOrderList(bool underCoupler)
{
    if (!m_pParam)
        return;
    // An empty name means no command is selected; getOrderInfo then returns null.
    m_strCurOrder.clear();
    m_pMaxCount->setText(
        QString::number(underCoupler ? m_pParam->Slave.MaxOrderNumNX791C : m_pParam->Slave.MaxOrderNum));
    m_pCurCount->setEnabled(false);
    m_pMaxCount->setEnabled(false);
    m_pOrderModel = new QStandardItemModel(this);
    m_pOrderTree->setModel(m_pOrderModel);
    m_orderItems.clear();
    for (int i = 0; i < m_pParam->Slave.OrderCount && m_pParam->Slave.Orders; ++i) {
        const QString name = fieldText(m_pParam->Slave.Orders[i].Name, int(sizeof m_pParam->Slave.Orders[i].Name));
        auto* item = new QStandardItem(name);
        m_pOrderModel->appendRow(item);
        m_orderItems.insert(name, item);
    }
}

void CDeviceAttributeWidget::setOrderCount(const QString& count)
{
    m_pCurCount->setText(count);
}

QModelIndex CDeviceAttributeWidget::orderIndex(const QString& name) const
{
    QStandardItem* item = m_orderItems.value(name, nullptr);
    return item ? item->index() : QModelIndex();
}

const tagMODBUS_ORDER_PARAM* CDeviceAttributeWidget::getOrderInfo() const
{
    // Looks the selected command up by name on each call instead of keeping a pointer. The result
    // points into m_pParam, so the catalog structure must outlive the dialog; with equal names the
    // first one wins.
    if (!m_pParam || m_strCurOrder.isEmpty())
        return nullptr;
    for (int i = 0; i < m_pParam->Slave.OrderCount && m_pParam->Slave.Orders; ++i) {
        const tagMODBUS_ORDER_PARAM& order = m_pParam->Slave.Orders[i];
        if (fieldText(order.Name, int(sizeof order.Name)) == m_strCurOrder)
            return &order;
    }
    return nullptr;
}

const tagCFG_PARAM* CDeviceAttributeWidget::findOrderParam(const QString& key) const
{
    const tagMODBUS_ORDER_PARAM* order = getOrderInfo();
    if (!order || key.isEmpty() || !order->Params)
        return nullptr;
    // The key becomes its string-table text first, because the catalog parameters carry names and
    // not keys. A table text that differs from the catalog name makes the parameter count as
    // absent, and its control stays disabled.
    const QString text = CStringTableSys::getInstance()->GetStringTableValue(key);
    for (int i = 0; i < order->ParamCount; ++i)
        if (fieldText(order->Params[i].Name, int(sizeof order->Params[i].Name)) == text)
            return &order->Params[i];
    return nullptr;
}

int CDeviceAttributeWidget::getParamByteCount() const
{
    const tagMODBUS_ORDER_PARAM* order = getOrderInfo();
    // -1 tells no command from a command without parameters, which gives 0.
    if (!order)
        return -1;
    int bytes = 0;
    // Sums every section of every parameter, although applyParam uses the first section alone. Two
    // parameters, one with sections of 2 and 4 bytes and one with a section of 2, give 8.
    for (int i = 0; i < order->ParamCount && order->Params; ++i)
        for (quint32 s = 0; s < order->Params[i].SectionCount && order->Params[i].Sections; ++s)
            bytes += HWGetSizeOfType(fieldText(order->Params[i].Sections[s].Type,
                                               int(sizeof order->Params[i].Sections[s].Type)));
    return bytes;
}

void CDeviceAttributeWidget::SlotSelectInstructions(QModelIndex index)
{
    // Clears what the previous command left, because the loop below touches just the controls
    // whose parameter the new command has; the others must stay disabled for their getters to
    // report -1.
    resetAttributes();
    m_strCurOrder = index.data().toString();
    m_pParamBytes->setText(QString::number(getParamByteCount()));
    // The trigger mode comes last, as it decides over the cycle time box that the first key
    // filled; in the other order the cycle time would be enabled again for a trigger variable.
    for (const char* key : {kCycleKey, kErrorKey, kReadOffsetKey, kReadLengthKey, kWriteOffsetKey, kWriteLengthKey,
                            kTrigModeKey})
        if (const tagCFG_PARAM* param = findOrderParam(QLatin1String(key)))
            applyParam(key, param);
}

void CDeviceAttributeWidget::applyParam(const char* key, const tagCFG_PARAM* param)
{
    // Just the first section is applied; a parameter without one leaves its control as
    // resetAttributes left it.
    const tagCFG_PARAM_SECTION* value = param && param->SectionCount > 0 ? param->Sections : nullptr;
    if (!value)
        return;
    const QString k = QLatin1String(key);
    QSpinBox* box = k == QLatin1String(kCycleKey)         ? m_pCycleTime
                    : k == QLatin1String(kReadOffsetKey)  ? m_pReadOffset
                    : k == QLatin1String(kReadLengthKey)  ? m_pReadLength
                    : k == QLatin1String(kWriteOffsetKey) ? m_pWriteOffset
                    : k == QLatin1String(kWriteLengthKey) ? m_pWriteLength
                                                          : nullptr;
    // Class 0 carries a number with its limits, class 1 a list of symbols; a parameter of another
    // class is ignored.
    if (value->Class == 0) {
        if (!box)
            return;
        // Range before value: QSpinBox clamps a value to the range in force, so with the initial
        // range 0 to 99 a default of 200 would become 99.
        box->setRange(value->Simple.Min, value->Simple.Max);
        box->setValue(value->Simple.Default);
        box->setEnabled(true);
        return;
    }
    if (value->Class != 1)
        return;
    const tagPARAM_TYPE_SIMBOLIC& symbolic = value->Symbolic;
    if (k == QLatin1String(kTrigModeKey)) {
        // Filling the list changes the current index along the way, which would run
        // onTrigTypeChange on half-built content. The signals stay blocked to the end of this
        // branch, so onTrigTypeChange is called by hand there.
        const QSignalBlocker quiet(m_pTrigType);
        m_pTrigType->clear();
        // Here the default is compared with the symbol's value, not its position. With values 0,
        // 1, 2 and default 1 the second entry is selected; with no match -1 stays and the list
        // shows no choice.
        int selected = -1;
        for (quint32 i = 0; i < symbolic.SymbolCount && symbolic.Symbols; ++i) {
            const tagPARAM_SYMBOL_ITEM& s = symbolic.Symbols[i];
            m_pTrigType->addItem(fieldText(s.Text, int(sizeof s.Text)), s.Value);
            if (selected < 0 && s.Value == symbolic.Default)
                selected = int(i);
        }
        m_pTrigType->setCurrentIndex(selected);
        m_pTrigType->setEnabled(true);
        // A trigger type above index 0 uses a variable, the first one a cycle time; the position
        // in the catalog's list carries this meaning, so the list must keep its order. -1, for no
        // match, takes the cycle time branch.
        if (m_pTrigType->currentIndex() > 0) {
            m_pCycleTime->clear();
            m_pCycleTime->setEnabled(false);
            m_pTrigVar->clear();
            m_pTrigVar->setEnabled(true);
        } else {
            m_pCycleTime->setValue(100);
            m_pCycleTime->setEnabled(true);
            m_pTrigVar->clear();
            m_pTrigVar->setEnabled(false);
        }
        onTrigTypeChange(m_pTrigType->currentIndex());
        return;
    }
    if (k == QLatin1String(kErrorKey)) {
        // 5, 6, 15 and 16 are the Modbus write functions. They return no register data to treat,
        // so the error handling, which belongs to the read group, does not apply;
        // getErrorHandlingValue then gives 255.
        const quint16 code = getOrderInfo() ? getOrderInfo()->FuncNO : 0;
        if (code == 5 || code == 6 || code == 15 || code == 16)
            return;  // stays cleared and disabled
        m_pErrorHandling->clear();
        QString wanted;
        for (quint32 i = 0; i < symbolic.SymbolCount && symbolic.Symbols; ++i) {
            const tagPARAM_SYMBOL_ITEM& s = symbolic.Symbols[i];
            const QString text = fieldText(s.Text, int(sizeof s.Text));
            m_pErrorHandling->addItem(text, s.Value);
            // The default names an entry by its number, counted from 1.
            if (qint32(i) + 1 == symbolic.Default)
                wanted = text;
        }
        m_pErrorHandling->setCurrentIndex(m_pErrorHandling->findText(wanted));
        m_pErrorHandling->setEnabled(true);
    }
}

void CDeviceAttributeWidget::onTrigTypeChange(int iIndex)
{
    // The label and the place beside it serve both modes: "触发变量" with the variable field and
    // button, or "周期时间" with the spin box. The unused control is hidden, and its content is kept
    // for switching back.
    if (iIndex > 0) {
        m_pCycleLabel->setText(QStringLiteral("触发变量："));
        m_pCycleTime->hide();
        m_pTrigVar->show();
        m_pTrigVar->setEnabled(true);
        m_pSelectBtn->show();
        m_pSelectBtn->setEnabled(true);
    } else {
        m_pCycleLabel->setText(QStringLiteral("周期时间："));
        m_pTrigVar->hide();
        m_pTrigVar->setEnabled(false);
        m_pSelectBtn->hide();
        m_pSelectBtn->setEnabled(false);
        m_pCycleTime->show();
        m_pCycleTime->setEnabled(true);
    }
}

void CDeviceAttributeWidget::SlotTrigVarEditCheck()
{
    CStation* station = CAppGlobalFunc::GetStation();
    // isModified is true after typing and reset by setText, so names set by code or chosen in the
    // list are not checked here.
    if (!m_pTrigVar->isModified() || !station)
        return;
    // Cleared before the message box below can open: the box takes the focus, which may emit
    // editingFinished again, and that call must return at once.
    m_pTrigVar->setModified(false);
    const QString text = m_pTrigVar->text();
    bool accepted = false;
    // Channel variables come first; the lookup uses the text in upper case, so the case typed
    // makes no difference.
    if (QHWContainer* hw = GetCurHWContainer()) {
        const CPhysicalPointDB* point = hw->GetPhyVars()->value(text.toUpper(), nullptr);
        if (isBoolVar(point))
            accepted = text.contains(point->GetName(), Qt::CaseInsensitive);
        if (isBoolVar(point) && !accepted)
            return;
    }
    // accepted is overwritten from group to group, so the loop must stop at the first hit. Groups
    // with flag 1 or 2 are searched by the bare name, those with flag 0 by the name behind the
    // group name.
    for (CGlobalVarContainer* group : station->GroupList()) {
        if (accepted || !group)
            break;
        const quint8 flag = group->GetGroupFlag();
        if (flag == 1 || flag == 2) {
            accepted = isBoolVar(group->FindVarByName(text.toUpper()));
        } else if (flag == 0 && text.contains(group->GetGroupName(), Qt::CaseInsensitive)) {
            // Skips the group name and one separator: for group MAIN and text MAIN.start, mid(5)
            // gives start, which is looked up as START.
            const QString name = text.mid(group->GetGroupName().size() + 1).toUpper();
            accepted = isBoolVar(group->FindVarByName(name));
        }
    }
    if (!accepted) {
        m_pTrigVar->setText(m_strLastTrigVar);
        information(QStringLiteral("触发变量无效，请重新输入或选择！"));
        m_pTrigVar->setFocus();
        return;
    }
    m_pTrigVar->setText(text);
    m_strLastTrigVar = text;
    setWindowModified(true);
}

void CDeviceAttributeWidget::SlotSelectTriggerVar()
{
    auto* choice = new CSelectTriggerVarDialog(this);
    if (vp::ui::host().exec(choice) == QDialog::Accepted) {
        const QString chosen = choice->getSelectedVar();
        // Choosing the same name again does not count as a change. setText leaves the field
        // unmodified, so the chosen name bypasses SlotTrigVarEditCheck.
        if (chosen != m_pTrigVar->text()) {
            m_pTrigVar->setText(chosen);
            setWindowModified(true);
        }
    }
    delete choice;
}

void CDeviceAttributeWidget::SlotOk()
{
    // -1 while the list has no entries, as before a command is selected; both trigger checks are
    // then skipped.
    const int idx = m_pTrigType->findText(m_pTrigType->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (idx > 0 && m_pTrigVar->text().trimmed().isEmpty()) {
        information(QStringLiteral("触发变量无效，请重新选择！"));
        m_pTrigVar->setFocus();
        return;
    }
    if (idx == 0 && m_pCycleTime->text().trimmed().isEmpty()) {
        information(QStringLiteral("触发周期无效，请重新设置！"));
        m_pCycleTime->setFocus();
        return;
    }
    if (m_strCurOrder.isEmpty()) {
        HWMessageBox(vp::ui::Icon::Warning, QStringLiteral("警告"), QStringLiteral("请选择要添加的指令！"));
        return;
    }
    // The modified flag decides the result: without it OK returns Rejected like Cancel, so the
    // caller sees no difference between the two. The flag is set by the trigger variable slots and
    // by COrderParamWidget::onDataChange.
    if (isWindowModified())
        accept();
    else
        reject();
}

void CDeviceAttributeWidget::SlotCancel()
{
    reject();
    close();
}

int CDeviceAttributeWidget::getReadOffset() const
{
    // A disabled box means the command has no such parameter, reported as -1; the next three
    // getters follow the same rule.
    return m_pReadOffset->isEnabled() ? m_pReadOffset->value() : -1;
}

int CDeviceAttributeWidget::getReadLength() const
{
    return m_pReadLength->isEnabled() ? m_pReadLength->value() : -1;
}

int CDeviceAttributeWidget::getWriteOffset() const
{
    return m_pWriteOffset->isEnabled() ? m_pWriteOffset->value() : -1;
}

int CDeviceAttributeWidget::getWriteLength() const
{
    return m_pWriteLength->isEnabled() ? m_pWriteLength->value() : -1;
}

int CDeviceAttributeWidget::getCycleTime() const
{
    // Goes by the trigger type and not by isEnabled; a trigger variable, or no type at all, gives
    // -1.
    return m_pTrigType->currentIndex() == 0 ? m_pCycleTime->value() : -1;
}

qint8 CDeviceAttributeWidget::getTrigTypeIndex() const
{
    return qint8(m_pTrigType->currentIndex());
}

QString CDeviceAttributeWidget::getTrigTypeText() const
{
    return m_pTrigType->currentText();
}

QString CDeviceAttributeWidget::getTrigVarText() const
{
    return m_pTrigVar->text();
}

QString CDeviceAttributeWidget::getErrorHandlingText() const
{
    return m_pErrorHandling->isEnabled() ? m_pErrorHandling->currentText() : QString();
}

quint8 CDeviceAttributeWidget::getErrorHandlingValue() const
{
    // 255 stands for no error handling; otherwise the symbol's value stored with the entry is
    // returned, cut to eight bits.
    if (!m_pErrorHandling->isEnabled() || !findOrderParam(QLatin1String(kErrorKey)))
        return 255;
    return quint8(m_pErrorHandling->currentData().toInt());
}

// --- "指令参数" ---------------------------------------------------------------------------------

COrderParamWidget::COrderParamWidget(tagMODBUS_DEVICE_PARAM* param, CModbusOrder* order, QWidget* table)
    : CDeviceAttributeWidget(param, false, nullptr), m_pOrder(order)
{
    // The dialog has no parent widget, so Qt does not delete it along with another one. The base
    // constructor has already built the controls and listed the commands; the rest here turns them
    // into an editor for one command.
    Q_UNUSED(table)
    resize(500, 250);
    setWindowTitle(QStringLiteral("指令参数"));
    m_pCountPanel->hide();
    m_pListPanel->hide();
    m_pAttributeBox->setObjectName(QStringLiteral("m_pAttributeBox"));
    m_pAttributeBox->setStyleSheet(QStringLiteral("QGroupBox#m_pAttributeBox{border:none;}"));
    m_pAttributeBox->setTitle(QString());
    m_pTitle = new QLabel(this);
    auto* titleRow = new QHBoxLayout;
    titleRow->addStretch();
    titleRow->addWidget(m_pTitle);
    titleRow->addStretch();
    m_pLayout->insertLayout(0, titleRow);
    // Both inserts go to index 0, so the spacing ends up above the title.
    m_pLayout->insertSpacing(0, 20);
    const QString name = order ? order->getOrderName() : QString();
    m_pTitle->setText(name);
    const QModelIndex at = orderIndex(name);
    // Takes the same path as a click in the hidden list, which sets ranges and defaults. The
    // setters below then put the command's own values over them. A null order or a name not in the
    // catalog leaves the controls disabled.
    if (at.isValid())
        SlotSelectInstructions(at);
    m_bLengthChanged = false;
}

COrderParamWidget::~COrderParamWidget() = default;

void COrderParamWidget::setTrigType(const QString& text)
{
    // Call this before setTrigValue. A text the list does not have keeps the catalog's default
    // type.
    const int at = m_pTrigType->findText(text);
    if (at >= 0)
        m_pTrigType->setCurrentIndex(at);
}

void COrderParamWidget::setTrigValue(const QString& text)
{
    // The same text goes to the variable or the cycle time, depending on the type set before.
    // "250" becomes 250 for a cyclic command; a text that is no number becomes 0 and is clamped to
    // the range.
    if (m_pTrigType->currentIndex() > 0)
        m_pTrigVar->setText(text);
    else
        m_pCycleTime->setValue(text.toInt(nullptr, 10));
}

void COrderParamWidget::setErrorHandling(const QString& text)
{
    if (!m_pErrorHandling->isEnabled())
        return;
    const int at = m_pErrorHandling->findText(text);
    if (at >= 0)
        m_pErrorHandling->setCurrentIndex(at);
}

void COrderParamWidget::setReadOffset(const QString& text)
{
    if (m_pReadOffset->isEnabled())
        m_pReadOffset->setValue(text.toInt(nullptr, 10));
}

void COrderParamWidget::setReadLength(const QString& text)
{
    if (!m_pReadLength->isEnabled())
        return;
    m_pReadLength->setValue(text.toInt(nullptr, 10));
    // Keeps the stored length before clamping. If 200 is stored and the box allows 120, the box
    // shows 120 and onDataChange sees a changed length at the next edit.
    m_iStartReadLength = text.toInt(nullptr, 10);
}

void COrderParamWidget::setWriteOffset(const QString& text)
{
    if (m_pWriteOffset->isEnabled())
        m_pWriteOffset->setValue(text.toInt(nullptr, 10));
}

void COrderParamWidget::setWriteLength(const QString& text)
{
    if (!m_pWriteLength->isEnabled())
        return;
    m_pWriteLength->setValue(text.toInt(nullptr, 10));
    m_iStartWriteLength = text.toInt(nullptr, 10);
}

void COrderParamWidget::connectDataChange()
{
    // Call after the setters: connected earlier, loading the stored values would already mark the
    // window modified. m_pTrigVar is not connected here because its own slots set the flag.
    for (QSpinBox* box : {m_pReadOffset, m_pReadLength, m_pWriteOffset, m_pWriteLength, m_pCycleTime})
        connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this, &COrderParamWidget::onDataChange);
    for (QComboBox* box : {m_pErrorHandling, m_pTrigType})
        connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &COrderParamWidget::onDataChange);
}

void COrderParamWidget::onDataChange(int iData)
{
    // The length flag is worked out anew on each change by comparison with the loaded lengths: 10
    // to 12 sets it, back to 10 clears it. The window stays modified either way.
    Q_UNUSED(iData)
    if (m_pReadLength->isEnabled() && m_pReadLength->value() != m_iStartReadLength)
        m_bLengthChanged = true;
    else if (m_pWriteLength->isEnabled() && m_pWriteLength->value() != m_iStartWriteLength)
        m_bLengthChanged = true;
    else
        m_bLengthChanged = false;
    setWindowModified(true);
}

void COrderParamWidget::getOrderParam(ModbusOrderParam& param) const
{
    param = ModbusOrderParam();
    // The getters give -1 for an absent parameter, which wraps to 4294967295 in the fields cast to
    // quint32; a reader of param has to take that number as not used.
    param.readOffset = quint32(getReadOffset());
    param.readLength = getReadLength();
    param.writeOffset = quint32(getWriteOffset());
    param.writeLength = quint32(getWriteLength());
    // Read from the text: a cleared box gives 0, while getCycleTime would give -1 for a trigger
    // variable.
    param.cycleTime = m_pCycleTime->text().toUInt(nullptr, 10);
    vp::local8::toField(param.errorHandling, int(sizeof param.errorHandling), getErrorHandlingText());
    vp::local8::toField(param.trigType, int(sizeof param.trigType), getTrigTypeText());
    vp::local8::toField(param.trigVar, int(sizeof param.trigVar), getTrigVarText());
}

// --- the trigger variable -------------------------------------------------------------------------

CSelectTriggerVarDialog::CSelectTriggerVarDialog(CDeviceAttributeWidget* parent) : QDialog(parent)
{
    auto* layout = new QVBoxLayout(this);
    m_pTree = new QTreeWidget(this);
    m_pTree->setHeaderHidden(true);
    m_pTree->header()->setStretchLastSection(true);
    layout->addWidget(m_pTree);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_pOkBtn = new QPushButton(QStringLiteral("确定(&O)"), this);
    m_pCancelBtn = new QPushButton(QStringLiteral("取消(&C)"), this);
    m_pOkBtn->setEnabled(false);
    buttons->addWidget(m_pOkBtn);
    buttons->addWidget(m_pCancelBtn);
    layout->addLayout(buttons);
    connect(m_pOkBtn, &QPushButton::clicked, this, &CSelectTriggerVarDialog::onOkClick);
    connect(m_pCancelBtn, &QPushButton::clicked, this, &CSelectTriggerVarDialog::onCancelClick);
    connect(m_pTree, &QTreeWidget::clicked, this, &CSelectTriggerVarDialog::onCellClick);
    connect(m_pTree, &QTreeWidget::entered, this, &CSelectTriggerVarDialog::onShowToolTip);
    connect(m_pTree, &QTreeWidget::viewportEntered, this, &CSelectTriggerVarDialog::onEnterView);

    auto* channels = new QTreeWidgetItem(m_pTree, {QStringLiteral("通道变量")});
    auto* globals = new QTreeWidgetItem(m_pTree, {QStringLiteral("全局变量")});
    auto* locals = new QTreeWidgetItem(m_pTree, {QStringLiteral("PRG局部变量")});
    // The code under Qt::UserRole marks an item as a variable and tells its kind; group and
    // heading items carry none. onCellClick and getSelectedVar depend on that.
    const auto addVar = [](QTreeWidgetItem* under, const QString& name, int code) {
        auto* item = new QTreeWidgetItem(under, {name});
        item->setData(0, Qt::UserRole, code);
        item->setToolTip(0, name);
    };
    if (QHWContainer* hw = GetCurHWContainer()) {
        // Collects the points by module first, so each module gets one group; QMap orders the
        // groups by module ID.
        QMap<qint32, QList<const CPhysicalPointDB*>> byNode;
        for (const CPhysicalPointDB* point : *hw->GetPhyVars())
            if (point && point->GetTypeID() == 12)
                byNode[point->m_iModuleID].append(point);
        for (auto it = byNode.cbegin(); it != byNode.cend(); ++it) {
            CUnknown* node = hw->getObjectByID(uint(it.key()));
            auto* group = new QTreeWidgetItem(channels, {node ? node->DisplayName() : QString()});
            for (const CPhysicalPointDB* point : it.value())
                addVar(group, point->GetName(), ChannelVar);
        }
    }
    if (CStation* station = CAppGlobalFunc::GetStation())
        for (CGlobalVarContainer* group : station->GroupList()) {
            if (!group)
                continue;
            // The flags match those SlotTrigVarEditCheck searches: 0 goes under the PRG heading, 1
            // and 2 under the global one.
            const quint8 flag = group->GetGroupFlag();
            if (flag != 0 && flag != 1 && flag != 2)
                continue;
            QTreeWidgetItem* item = nullptr;
            for (const CBaseDB* var : group->GetVarList()) {
                if (!var || (var->GetTypeID() != 0 && var->GetTypeID() != 12))
                    continue;
                // Created at the first suitable variable, so a group without one does not appear.
                if (!item)
                    item = new QTreeWidgetItem(flag == 0 ? locals : globals, QStringList{group->GetGroupName()});
                addVar(item, var->GetName(), flag == 0 ? ProgramVar : GlobalVar);
            }
        }
    // Covers moves by keyboard, which emit no clicked signal, so the OK button follows the current
    // item there too.
    connect(m_pTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& index) { onCellClick(index); });
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    m_pTree->setStyleSheet(HWResourceText(QStringLiteral(":/frame/frame/TreeWithLine.css")) +
                           QStringLiteral("QTreeView::item{border: 0px;}"));
    m_pTree->expandAll();
    m_pTree->resize(m_pTree->sizeHint());
    // Without mouse tracking the entered signal, which shows the tips, would come just while a
    // button is pressed.
    m_pTree->setMouseTracking(true);
}

CSelectTriggerVarDialog::~CSelectTriggerVarDialog() = default;

void CSelectTriggerVarDialog::onOkClick()
{
    accept();
}

void CSelectTriggerVarDialog::onCancelClick()
{
    reject();
}

void CSelectTriggerVarDialog::onCellClick(QModelIndex index)
{
    bool ok = false;
    // A heading or group has no code, so ok is false and the button is off. The comparison relies
    // on ProgramVar being the smallest of the variable codes.
    const int code = index.data(Qt::UserRole).toInt(&ok);
    m_pOkBtn->setEnabled(ok && code >= ProgramVar);
}

void CSelectTriggerVarDialog::onShowToolTip(QModelIndex index)
{
    CAppGlobalFunc::TreeViewShowTip(index);
}

void CSelectTriggerVarDialog::onEnterView()
{
    CAppGlobalFunc::TreeViewShowTip(m_pTree->indexAt(m_pTree->viewport()->mapFromGlobal(vp::ui::cursorPos())));
}

QString CSelectTriggerVarDialog::getSelectedVar() const
{
    const QTreeWidgetItem* item = m_pTree->currentItem();
    // An item with children is a group, not a variable; as with no current item, the result is
    // empty.
    if (!item || item->childCount() > 0)
        return QString();
    if (item->data(0, Qt::UserRole).toInt() != ProgramVar)
        return item->text(0);
    // A PRG variable is returned with its group, as in MAIN.start, the form SlotTrigVarEditCheck
    // takes apart; channel and global variables go by their bare name.
    return item->parent() ? item->parent()->text(0) + QLatin1Char('.') + item->text(0) : QString();
}
