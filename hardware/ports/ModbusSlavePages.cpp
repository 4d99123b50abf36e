// The pages of the Modbus slave protocols: "设备参数" from the catalog,
// "访问空间限制" over the four tables, "信息", and the RTU slave's diagnosis
// page.
#include "ports/ModbusSlaveProtocols.h"

#include "core/CIPInputWidget.h"
#include "core/NodeUi.h"
#include "ports/AccessSpaceEditors.h"
#include "ports/SerialPorts.h"

#include <hwcatalog/CPortCfg.h>

#include <QButtonGroup>
#include <QComboBox>
#include <QDebug>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTreeView>

namespace {

const char kObjectId[] = "ObjectID";
const char kOptionValue[] = "VALUE";

enum Row { MappingRow = 0, StartRow = 1, CountRow = 2 };
constexpr int kUnitRows = 8;

bool isType(const _StParamItem* item, const char* type)
{
    return item->strType.compare(QLatin1String(type), Qt::CaseInsensitive) == 0;
}

// The value of the option at the default's position (empty when it names
// none): what a control of options shows while nothing is stored.
QString defaultOptionValue(const _StParamItem* item)
{
    const int index = item->strDefaultValue.toInt();
    return index >= 0 && index < item->lstOption.size() ? item->lstOption.at(index).second : QString();
}

QStandardItem* labelCell(const QString& text, const QString& tip = QString())
{
    auto* cell = new QStandardItem(text);
    cell->setEditable(false);
    if (!tip.isEmpty())
        cell->setToolTip(tip);
    return cell;
}

QStandardItem* valueCell()
{
    auto* cell = new QStandardItem;
    cell->setEditable(true);
    cell->setTextAlignment(Qt::AlignCenter);
    return cell;
}

QString numberText(qint32 value)
{
    return value == -1 ? QString() : QString::number(value);
}

}  // namespace

// --- opening ------------------------------------------------------------------------

bool CModbusTCP_Slave::onOpenModule(QTabWidget* pTab, QString strName, int subTabIndex)
{
    Q_UNUSED(strName)
    Q_UNUSED(subTabIndex)
    createTab(&pTab);
    if (!pTab)
        return false;
    createDeviceParamTab(pTab);
    createAccessSpaceTab(pTab);
    addInfoTab(pTab);
    if (inherits("CModbusRTU_Slave"))
        addDiagnoseView(pTab);
    setSubEdited(pTab, getIsEdit());
    pTab->show();
    return true;
}

bool CModbusRTU_Slave::onOpenModule(QTabWidget* pTab, QString strName, int subTabIndex)
{
    return CModbusTCP_Slave::onOpenModule(pTab, strName, subTabIndex);
}

void CModbusTCP_Slave::addInfoTab(QTabWidget* tabs)
{
    HWAddNodeInfoTab(tabs, QStringLiteral("ModbusTCP_Slave"), QStringLiteral("Modbus TCP从协议"),
                     QStringLiteral("通过以太网作为Modbus从站工作的设备"));
}

void CModbusRTU_Slave::addInfoTab(QTabWidget* tabs)
{
    HWAddNodeInfoTab(tabs, QStringLiteral("ModbusRTU_Slave"), QStringLiteral("Modbus RTU从协议"),
                     QStringLiteral("作为Modbus RTU从站工作的设备"));
}

// --- "设备参数" ------------------------------------------------------------------------

void CModbusTCP_Slave::createDeviceParamTab(QTabWidget* tabs)
{
    buildDeviceParamTab(tabs, true);
}

void CModbusRTU_Slave::createDeviceParamTab(QTabWidget* tabs)
{
    buildDeviceParamTab(tabs, false);
}

void CModbusTCP_Slave::buildDeviceParamTab(QTabWidget* tabs, bool withIPAddress)
{
    const _StPortCfg* cfg = CPortCfg::getInstance()->getPortCfg(getModuleName());
    if (!cfg || !tabs)
        return;
    QFormLayout* form = nullptr;
    QScrollArea* page = HWNewFormPage(form);
    QMap<QString, QString>& params = m_mapModuleParmeter;
    for (const _StParamItem* item : cfg->lstItem) {
        const QString& id = item->strId;
        const QString name = QStringLiteral("%1_%2").arg(item->strName, id);
        QString stored = params.value(id);
        if (isType(item, "QSpinBox")) {
            auto* box = new QSpinBox;
            box->setRange(item->nMinValue, item->nMaxValue);
            box->setMaximumWidth(150);
            box->setProperty(kObjectId, id);
            box->setObjectName(name);
            if (stored.isEmpty()) {
                stored = item->strDefaultValue;
                params.insert(id, stored);
            }
            box->setValue(stored.toInt());
            connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this, &CModbusTCP_Slave::onDeviceParaChange);
            form->addRow(item->strName, box);
        } else if (isType(item, "QRadioButton")) {
            if (stored.isEmpty()) {
                stored = defaultOptionValue(item);
                params.insert(id, stored);
            }
            auto* row = new QWidget;
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            auto* group = new QButtonGroup(row);
            group->setExclusive(true);
            for (int i = 0; i < item->lstOption.size(); ++i) {
                const QPair<QString, QString>& option = item->lstOption.at(i);
                auto* button = new QRadioButton(option.first);
                button->setProperty(kObjectId, id);
                button->setProperty(kOptionValue, option.second);
                button->setObjectName(QStringLiteral("%1_%2_%3").arg(item->strName, id).arg(i + 1));
                button->setChecked(option.second == stored);
                group->addButton(button);
                line->addWidget(button);
                connect(button, &QRadioButton::clicked, this, &CModbusTCP_Slave::onDeviceParaChange);
            }
            line->addStretch();
            form->addRow(item->strName, row);
        } else if (isType(item, "QComboBox")) {
            auto* box = new QComboBox;
            for (const QPair<QString, QString>& option : item->lstOption)
                box->addItem(option.first, option.second);
            box->setMaximumWidth(150);
            box->setProperty(kObjectId, id);
            box->setObjectName(name);
            if (stored.isEmpty()) {
                stored = defaultOptionValue(item);
                params.insert(id, stored);
            }
            box->setCurrentIndex(box->findData(stored));
            connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                    &CModbusTCP_Slave::onDeviceParaChange);
            form->addRow(item->strName, box);
        } else if (withIPAddress && isType(item, "QIPAddress")) {
            auto* edit = new CIPInputWidget;
            edit->setMaximumWidth(150);
            edit->setProperty(kObjectId, id);
            edit->setObjectName(name);
            if (stored.isEmpty()) {
                stored = item->strDefaultValue;
                params.insert(id, stored);
            }
            edit->setIPAddress(stored);
            connect(edit, &CIPInputWidget::textChanged, this, &CModbusTCP_Slave::onDeviceParaChange);
            form->addRow(item->strName, edit);
        } else if (!withIPAddress) {
            qDebug() << "Parameter type = " << item->strType;
        }
    }
    form->setLabelAlignment(Qt::AlignLeft);
    updateTaskCombo(form);
    tabs->addTab(page, QStringLiteral("设备参数"));
}

bool CModbusTCP_Slave::storeControlValue(QObject* sender, bool withIPAddress)
{
    if (!sender)
        return false;
    const QString id = sender->property(kObjectId).toString();
    if (id.isEmpty())
        return false;
    QString value;
    if (auto* ip = qobject_cast<CIPInputWidget*>(sender)) {
        if (!withIPAddress)
            return false;
        value = ip->getIPAddress();
    } else if (auto* spin = qobject_cast<QSpinBox*>(sender)) {
        value = QString::number(spin->value());
    } else if (auto* combo = qobject_cast<QComboBox*>(sender)) {
        if (combo->currentIndex() < 0)
            return false;
        value = combo->currentData().toString();
    } else if (auto* radio = qobject_cast<QRadioButton*>(sender)) {
        if (!radio->isChecked())
            return false;
        value = radio->property(kOptionValue).toString();
    } else {
        return false;
    }
    m_mapModuleParmeter.insert(id, value);
    return true;
}

void CModbusTCP_Slave::onDeviceParaChange()
{
    if (storeControlValue(sender(), true))
        onProjectCompile(true);
}

void CModbusRTU_Slave::onDeviceParaChange()
{
    if (storeControlValue(sender(), false))
        onProjectCompile(true);
    else if (sender())
        qDebug() << "Parameter ID = " << sender()->property(kObjectId).toString();
}

// --- "访问空间限制" ------------------------------------------------------------------------

QStandardItemModel* CModbusTCP_Slave::accessSpaceModel() const
{
    return m_pAccessSpaceView ? qobject_cast<QStandardItemModel*>(m_pAccessSpaceView->model()) : nullptr;
}

void CModbusTCP_Slave::createAccessSpaceTab(QTabWidget* tabs)
{
    if (!tabs)
        return;
    auto* view = new QTreeView(tabs);
    auto* model = new QStandardItemModel(view);
    model->setHorizontalHeaderLabels({QStringLiteral("分配单元"), AccessSpaceTableName(0), AccessSpaceTableName(1),
                                      AccessSpaceTableName(2), AccessSpaceTableName(3)});
    for (int c = 0; c < model->columnCount(); ++c)
        model->setHeaderData(c, Qt::Horizontal, int(Qt::AlignCenter), Qt::TextAlignmentRole);
    view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed);
    const QPair<QString, QString> rows[] = {
        {QStringLiteral("映射地址"), QStringLiteral("分配给本单元使用的映射空间起始地址.")},
        {QStringLiteral("Modbus起始地址"), QStringLiteral("指定Modbus请求指令的起始地址")},
        {QStringLiteral("分配点数"),
         QStringLiteral("分配给本单元使用的映射空间的点数（线圈、离散量单位为位，输入寄存器、保持寄存器单位为字）.")},
    };
    for (int unit = 0; unit < kUnitRows; ++unit) {
        QList<QStandardItem*> top{labelCell(AccessSpaceUnitName(unit))};
        for (int c = 1; c <= kAccessSpaceTableCount; ++c)
            top << labelCell(QString());
        for (const auto& row : rows) {
            QList<QStandardItem*> cells{labelCell(row.first, row.second)};
            for (int c = 1; c <= kAccessSpaceTableCount; ++c)
                cells << valueCell();
            top.first()->appendRow(cells);
        }
        model->appendRow(top);
    }
    view->setModel(model);
    for (int c = 1; c <= kAccessSpaceTableCount; ++c)
        view->setItemDelegateForColumn(c, new CAccessSpaceLimitDelegate(view, c));
    view->expandAll();
    view->header()->setSectionResizeMode(QHeaderView::Stretch);
    view->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    view->header()->setSectionsMovable(false);
    m_pAccessSpaceView = view;
    tabs->addTab(view, QStringLiteral("访问空间限制"));
    fillAccessSpaceView(view, m_accessSpaces);
}

void CModbusTCP_Slave::fillAccessSpaceView(QTreeView* view, AccessSpaceTables& tables)
{
    auto* model = view ? qobject_cast<QStandardItemModel*>(view->model()) : nullptr;
    if (!model)
        return;
    for (int t = 0; t < kAccessSpaceTableCount; ++t) {
        const tagAccessSpaceArea& table = tables[size_t(t)];
        const int column = t + 1;
        for (const tagAccessSpaceLimit& unit : table.units) {
            QStandardItem* top = unit.iUnit >= 0 && unit.iUnit < model->rowCount() ? model->item(unit.iUnit) : nullptr;
            if (!top)
                continue;
            if (QStandardItem* cell = top->child(MappingRow, column))
                cell->setText(AccessSpaceMappingText(unit, table.byFunctionCode));
            if (QStandardItem* cell = top->child(StartRow, column))
                cell->setText(numberText(unit.iModbusStart));
            if (QStandardItem* cell = top->child(CountRow, column))
                cell->setText(numberText(unit.iPointCount));
        }
    }
    connect(model, &QStandardItemModel::itemChanged, this, &CModbusTCP_Slave::onAccessSpaceLimitItemChange,
            Qt::UniqueConnection);
}

void CModbusTCP_Slave::onAccessSpaceLimitItemChange(QStandardItem* item)
{
    if (!item)
        return;
    const int column = item->column();
    if (column < 1 || column > kAccessSpaceTableCount)
        return;
    QStandardItem* top = item->parent();
    if (!top)
        return;
    if (item->row() < MappingRow || item->row() > CountRow) {
        qDebug() << "select row invalid.";
        return;
    }
    tagAccessSpaceArea& table = m_accessSpaces[size_t(column - 1)];
    const qint32 index = top->row();
    auto textOf = [&](int row) {
        if (row == item->row())
            return item->text();
        QStandardItem* cell = top->child(row, column);
        return cell ? cell->data(Qt::EditRole).toString() : QString();
    };
    const QString mapping = textOf(MappingRow);
    const QString start = textOf(StartRow);
    const QString count = textOf(CountRow);
    const bool empty = mapping.isEmpty() && start.isEmpty() && count.isEmpty();
    auto found = table.units.find(index);
    if (found != table.units.end()) {
        if (empty) {
            table.units.erase(found);
            table.byUnitCount = quint8(table.byUnitCount - 1);
        } else {
            tagAccessSpaceLimit& unit = found.value();
            parseMappingAddress(mapping, unit);
            bool ok = false;
            const int s = start.toInt(&ok);
            unit.iModbusStart = ok ? s : -1;
            const int n = count.toInt(&ok);
            unit.iPointCount = ok ? n : -1;
        }
    } else if (!empty) {
        tagAccessSpaceLimit unit;
        unit.iUnit = index;
        parseMappingAddress(mapping, unit);
        unit.iModbusStart = start.toInt();
        unit.iPointCount = count.toInt();
        table.units.insert(index, unit);
        table.byUnitCount = quint8(table.byUnitCount + 1);
    }
    onProjectCompile(true);
}
