// The pages of a CANopen slave: "通用属性", "PDO参数", "从站I/O映射" (the
// channels of the enabled PDOs: renames, comments, online values) and the
// diagnosis page; the slave's part of the project-wide find.
#include "modules/CanOpenSlave.h"

#include "core/Channels.h"
#include "core/FindHelpers.h"
#include "core/HWHelpers.h"
#include "core/NodeUi.h"
#include "core/QHWContainer.h"
#include "fieldbus/canopen/CanOpenDevices.h"
#include "fieldbus/canopen/CanOpenLogicDevices.h"
#include "fieldbus/canopen/GeneralPropertiesView.h"
#include "fieldbus/canopen/PdoParameterView.h"
#include "modules/ChannelTree.h"

#include <projdata/CPhysicalPointDB.h>
#include <sharedinfo/COptionsInfo.h>

#include <QDebug>
#include <QHeaderView>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTabWidget>

namespace {

const char* const kMappingPage = "从站I/O映射";
// The places of the I/O-mapping and diagnosis pages among the pages.
constexpr int kMappingPageIndex = 2;
constexpr int kDiagnosisPageIndex = 3;
constexpr int kNameColumn = 2;
constexpr int kOnlineColumn = 5;
constexpr int kCommentColumn = 6;

QStandardItem* cell(const QString& text, bool editable = false)
{
    auto* item = new QStandardItem(text);
    item->setEditable(editable);
    return item;
}

}  // namespace

QStandardItemModel* CCanOpenSlave::channelModel() const
{
    return m_pChannelView ? qobject_cast<QStandardItemModel*>(m_pChannelView->model()) : nullptr;
}

bool CCanOpenSlave::onOpenModule(QTabWidget* pTab, QString strName, int subTabIndex)
{
    Q_UNUSED(subTabIndex)
    if (strName.isEmpty())
        strName = getModuleName();
    createTab(&pTab);
    if (!pTab)
        return false;
    CanOpenDeviceRegistry* registry = CanOpenDeviceRegistry::instance();
    if (!registry || !qobject_cast<CanOpenSlaveDevice*>(registry->findDevice(getModuleName())) || !m_pLogicDevice)
        return false;

    auto* general = new GeneralPropertiesView(m_pLogicDevice, pTab);
    m_pGeneralView = general;
    connect(general, &GeneralPropertiesView::EmitAddressChanged, this, &CCanOpenSlave::UpdateAddress);
    connect(general, &GeneralPropertiesView::ParameterChanged, this, &CUnknown::onProjectCompile);
    pTab->addTab(general, QStringLiteral("通用属性"));

    auto* pdo = new PdoParameterView(m_pLogicDevice, pTab);
    m_pPdoView = pdo;
    connect(pdo, &PdoParameterView::TransmissionTypeChanged, this, &CUnknown::onProjectCompile);
    connect(general, &GeneralPropertiesView::EmitAddressChanged, pdo, &PdoParameterView::OnCellPressed);
    pTab->addTab(pdo, QStringLiteral("PDO参数"));

    auto* view = new CAutoExpandTreeView(pTab, this);
    auto* model = new QStandardItemModel(view);
    view->setModel(model);
    m_pChannelView = view;
    if (fillChannelModel(model)) {
        applyChannelViewSettings();
        connect(model, &QStandardItemModel::itemChanged, this, &CCanOpenSlave::SlotChannelWidgetItemChanged);
    }
    pTab->addTab(view, QString::fromUtf8(kMappingPage));

    addDiagnoseView(pTab);
    setSubEdited(pTab, getIsEdit());
    return true;
}

bool CCanOpenSlave::fillChannelModel(QStandardItemModel* model)
{
    if (!model || !m_pLogicDevice)
        return false;
    for (const PdoMappingInstance& pdo : qAsConst(m_pLogicDevice->pdoMappings)) {
        if (!pdo.valid)
            continue;
        auto* top = cell(pdo.indexText);
        model->appendRow(top);
        for (const PdoMappingObjectRef& sub : pdo.subObjects) {
            const PdoMappingInstance* entry = AsPdoMappingInstance(sub);
            if (!entry) {
                HWMessageBox(vp::ui::Icon::Critical, QStringLiteral("Error"), QStringLiteral("NULL == pdoMappingObject"));
                return false;
            }
            const CModbusChannel* channel = this->channel(quint16(entry->channelNumber));
            if (!channel || entry->channelNumber <= 0)
                continue;
            top->appendRow({cell(QString::number(channel->channelNo)), cell(channel->registerText),
                            cell(channel->name, true), cell(HWGetIECTypeName(channel->typeId)),
                            cell(channel->address), cell(QString()), cell(channel->comment, true)});
        }
    }
    model->setHorizontalHeaderLabels({QStringLiteral("通道编号"), QStringLiteral("MODBUS地址"),
                                      QStringLiteral("通道名称"), QStringLiteral("通道类型"),
                                      QStringLiteral("通道地址"), QStringLiteral("在线值"),
                                      QStringLiteral("通道说明")});
    return true;
}

void CCanOpenSlave::applyChannelViewSettings()
{
    CAutoExpandTreeView* view = m_pChannelView;
    if (!view)
        return;
    view->setAlternatingRowColors(true);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setColumnHidden(1, true);
    view->setColumnHidden(kOnlineColumn, GetMainWinEditFlag() != 0);
    view->expandAll();
    QHeaderView* header = view->header();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionResizeMode(kNameColumn, QHeaderView::ResizeToContents);
    header->setStretchLastSection(true);
    header->setDefaultAlignment(Qt::AlignCenter);
}

void CCanOpenSlave::SlotChannelWidgetItemChanged(QStandardItem* item)
{
    QHWContainer* hw = GetCurHWContainer();
    if (!hw || !item || !item->parent())
        return;
    QStandardItem* first = item->parent()->child(item->row(), 0);
    CModbusChannel* channel = first ? this->channel(quint16(first->text().toUShort())) : nullptr;
    if (!channel)
        return;
    const QSignalBlocker block(item->model());
    if (item->column() == kNameColumn) {
        const QString old = channel->name;
        const QString now = item->text();
        if (old.compare(now, Qt::CaseInsensitive) != 0) {
            QString reason;
            if (!hw->checkVarName(now, reason)) {
                item->setText(old);
                return;
            }
            channel->name = now;
            hw->UpdatePhysicalVars(old, now);
            onProjectCompile(true);
            return;
        }
        channel->name = now;
        if (old != now) {
            hw->UpdatePhysicalVars(old, now);
            onProjectChange(true);
        }
    } else if (item->column() == kCommentColumn) {
        channel->comment = item->text();
        // The point is what the watch list and OPC UA show.
        hw->UpdatePhysicalComment(channel->name, channel->comment);
        onProjectChange(true);
    }
}

void CCanOpenSlave::setEdited(bool edited)
{
    if (!getModuleViewVisible() || !m_pGeneralView || !m_pPdoView)
        return;
    m_pGeneralView->setEditEnabled(edited);
    m_pPdoView->setEditEnabled(edited);
}

void CCanOpenSlave::showOrHidePVField(bool show)
{
    CUnknown::showOrHidePVField(show);
    if (!m_pChannelView)
        return;
    m_pChannelView->setColumnHidden(kOnlineColumn, !show);
    QStandardItemModel* model = channelModel();
    if (show || !model)
        return;
    const QSignalBlocker block(model);
    for (int p = 0; p < model->rowCount(); ++p) {
        QStandardItem* top = model->item(p);
        for (int r = 0; top && r < top->rowCount(); ++r) {
            QStandardItem* name = top->child(r, kNameColumn);
            if (!name || name->text().isEmpty())
                continue;
            name->setForeground(QColor(0, 0, 0, 255));
            if (QStandardItem* value = top->child(r, kOnlineColumn))
                value->setForeground(QColor(0, 0, 0, 255));
        }
    }
}

QString CCanOpenSlave::getCurrentSelectText()
{
    if (!m_pChannelView)
        return QString();
    auto* edit = qobject_cast<QLineEdit*>(m_pChannelView->indexWidget(m_pChannelView->currentIndex()));
    if (!edit)
        edit = m_pChannelView->findChild<QLineEdit*>();
    return edit ? edit->selectedText() : QString();
}

// --- online values --------------------------------------------------------------------

void CCanOpenSlave::addChannleVar()
{
    if (getActiveTabSheet().compare(QString::fromUtf8(kMappingPage), Qt::CaseInsensitive) != 0)
        return;
    QHWContainer* hw = GetCurHWContainer();
    if (!hw) {
        qDebug() << "NULL == pHWContainer";
        return;
    }
    QStandardItemModel* model = channelModel();
    if (!model)
        return;
    QList<CBaseDB*> vars;
    for (int p = 0; p < model->rowCount(); ++p) {
        QStandardItem* top = model->item(p);
        for (int r = 0; top && r < top->rowCount(); ++r) {
            QStandardItem* name = top->child(r, kNameColumn);
            if (name && !name->text().isEmpty())
                if (CPhysicalPointDB* point = hw->GetPhyVars()->value(name->text().toUpper(), nullptr))
                    vars.append(point);
        }
    }
    registerChannelVars(vars, m_pChannelView);
}

void CCanOpenSlave::refreshChannleVar()
{
    QHWContainer* hw = GetCurHWContainer();
    QStandardItemModel* model = channelModel();
    if (!hw || !model || getActiveTabSheet().compare(QString::fromUtf8(kMappingPage), Qt::CaseInsensitive) != 0)
        return;
    const QSignalBlocker block(model);
    for (int p = 0; p < model->rowCount(); ++p) {
        QStandardItem* top = model->item(p);
        for (int r = 0; top && r < top->rowCount(); ++r) {
            QStandardItem* name = top->child(r, kNameColumn);
            QStandardItem* value = top->child(r, kOnlineColumn);
            if (!name || !value || name->text().isEmpty())
                continue;
            CPhysicalPointDB* point = hw->GetPhyVars()->value(name->text().toUpper(), nullptr);
            if (!point)
                continue;
            QColor colour(0, 0, 0);
            if (point->GetManu())
                colour = COptionsInfo::GetClrManualVar();
            else if (point->IsDebugVar())
                colour = QColor(0, 192, 192);
            name->setForeground(colour);
            value->setForeground(colour);
            value->setText(point->IsDebugVar()
                               ? QStringLiteral("%1<%2>").arg(point->GetOnlineValue(), point->GetDebugValue())
                               : point->GetOnlineValue());
        }
    }
}

// --- find ---------------------------------------------------------------------------

void CCanOpenSlave::collectChannelMatches(const QString& text)
{
    HWCollectChannelHits(m_channels, text, m_channelHits);
}

void CCanOpenSlave::find(const QString& text, char wholeWord, char caseSensitive, bool all)
{
    int counter = 0;
    collectChannelMatches(text);
    for (const CModbusChannel* channel : qAsConst(m_channels)) {
        if (!(HWFindMatches(channel->name, text, wholeWord, caseSensitive) ||
              HWFindMatches(channel->address, text, wholeWord, caseSensitive) ||
              HWFindMatches(channel->comment, text, wholeWord, caseSensitive)))
            continue;
        const int number = channel->channelNo;
        const QString description =
            QStringLiteral("%1 第%2通道 %3").arg(DisplayName()).arg(number).arg(channel->name);
        for (auto it = m_channelHits.constFind(number); it != m_channelHits.cend() && it.key() == number; ++it)
            HWReportFindHit(this, text, description, channel->name, number, it.value(), kMappingPageIndex,
                            kMappingPageIndex, counter++);
    }
    // Without the diagnosis group the search ends here.
    if (HWFindDiagnosisVars(this, text, wholeWord, caseSensitive, kDiagnosisPageIndex, kDiagnosisPageIndex,
                            m_diagHits, counter))
        CUnknown::find(text, wholeWord, caseSensitive, all);
}
