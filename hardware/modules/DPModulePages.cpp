// The DP slave's pages: the base page with the watchdog field, "通道" (the
// channel table by sub-module, with online values), "输入/输出选择" (the
// data lengths and the sub-modules) and "用户参数"; its context menu, the
// sub-module property dialog, tool tips and the project-wide find.
#include "modules/DPModule.h"

#include "core/Channels.h"
#include "core/HWHelpers.h"
#include "core/NodeUi.h"
#include "core/QHWContainer.h"
#include "modules/ChannelTree.h"
#include "modules/DPSubModule.h"
#include "modules/DPSubModuleDialog.h"

#include <base/Local8.h>
#include <common/UiHost.h>
#include <hwcatalog/CGsd.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CPhysicalPointDB.h>
#include <projdata/CStation.h>
#include <projdata/Messages.h>
#include <projdata/VarContainers.h>

#include <QDebug>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QToolTip>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

const char* const kChannelPage = "通道";

bool matches(const QString& field, const QString& text, char wholeWord, char caseSensitive)
{
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    return wholeWord ? field.compare(text, cs) == 0 : field.contains(text, cs);
}

CGlobalVarContainer* diagGroup(const CUnknown* node)
{
    CStation* station = CAppGlobalFunc::GetStation();
    const QString name = node->getDiagVarGroupName().toUpper();
    return station && !name.isEmpty() ? station->GroupMap().value(name, nullptr) : nullptr;
}

}  // namespace

bool CDPModule::onOpenModule(QTabWidget* tabs, QString pageName, int pageIndex)
{
    if (pageName.isEmpty())
        pageName = getModuleName();
    if (!m_pGsdData) {
        HWMessageBox(vp::ui::Icon::Warning, QStringLiteral("警告"), QStringLiteral("操作失败！"));
        return false;
    }
    createTab(&tabs);
    if (!tabs || !CModule::onOpenModule(tabs, pageName, pageIndex))
        return false;
    if (auto* first = qobject_cast<QScrollArea*>(tabs->widget(0)))
        if (QWidget* body = first->widget())
            if (auto* form = qobject_cast<QFormLayout*>(body->layout())) {
                auto* edit = new QLineEdit(QString::number(m_iWatchDog));
                edit->setMaximumWidth(150);
                edit->setToolTip(QStringLiteral("10~650000之间10的整倍数"));
                edit->setMaxLength(6);
                connect(edit, &QLineEdit::editingFinished, this, &CDPModule::OnWatchDogEditFinished);
                form->addRow(QStringLiteral("看门狗时间(ms)"), edit);
                m_pWatchDogEdit = edit;
            }
    createInOutTab(tabs);
    createChannelTable(tabs);
    if (m_pChannelView)
        tabs->insertTab(1, m_pChannelView, QString::fromUtf8(kChannelPage));
    createUserParamTab(tabs);
    if (m_pUserParamArea)
        tabs->addTab(m_pUserParamArea, QStringLiteral("用户参数"));
    setSubEdited(tabs, getIsEdit());
    for (int i = 0; i < tabs->count(); ++i)
        UpdateParmEnabledSpecific(tabs->widget(i));
    return true;
}

void CDPModule::createInOutTab(QTabWidget* tabs)
{
    if (!tabs)
        return;
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("InOutScrollArea"));
    scroll->setWidgetResizable(true);
    auto* body = new QWidget;
    auto* rows = new QVBoxLayout(body);
    auto* top = new QHBoxLayout;
    top->addStretch();
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("当前值")), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("最大值")), 0, 2);
    quint32 inputs = 0, outputs = 0;
    for (const QDPModule* sub : qAsConst(m_subModules)) {
        inputs += sub->m_usInputLength;
        outputs += sub->m_usOutputLength;
    }
    const QStringList captions = {QStringLiteral("输入数据长度（字节）"), QStringLiteral("输出数据长度（字节）"),
                                  QStringLiteral("模块数目")};
    const QList<quint32> current = {inputs, outputs, quint32(m_subModules.size())};
    const QList<quint32> maximum = {m_pGsdData ? m_pGsdData->Max_Input_Len : 0u,
                                    m_pGsdData ? m_pGsdData->Max_Output_Len : 0u,
                                    m_pGsdData ? m_pGsdData->ModuleNum : 0u};
    for (int r = 0; r < 3; ++r) {
        grid->addWidget(new QLabel(captions.at(r)), r + 1, 0);
        grid->addWidget(DPReadOnlyField(QString::number(current.at(r))), r + 1, 1);
        grid->addWidget(DPReadOnlyField(QString::number(maximum.at(r))), r + 1, 2);
    }
    top->addLayout(grid);
    rows->addLayout(top);

    auto* bottom = new QHBoxLayout;
    m_pOptionalTree = new QTreeView;
    m_pAddedTree = new QTreeView;
    auto* buttons = new QVBoxLayout;
    auto* right = new QPushButton(QStringLiteral(">>"));
    auto* left = new QPushButton(QStringLiteral("<<"));
    right->setEnabled(false);
    left->setEnabled(false);
    connect(this, &CDPModule::btnToRigthSetEnabled, right, &QPushButton::setEnabled);
    connect(this, &CDPModule::btnToLeftSetEnabled, left, &QPushButton::setEnabled);
    buttons->addStretch();
    buttons->addWidget(right);
    buttons->addWidget(left);
    buttons->addStretch();
    bottom->addWidget(m_pOptionalTree);
    bottom->addLayout(buttons);
    bottom->addWidget(m_pAddedTree);
    rows->addLayout(bottom);
    for (QTreeView* tree : {m_pOptionalTree.data(), m_pAddedTree.data()}) {
        tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
        tree->header()->setDefaultAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        tree->setStyleSheet(DPTreeStyle());
    }
    m_pAddedTree->setMouseTracking(true);
    m_pAddedTree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_pAddedTree.data(), &QTreeView::doubleClicked, this,
            QOverload<const QModelIndex&>::of(&CDPModule::onOpenSubModuleProperty));
    connect(m_pAddedTree.data(), &QWidget::customContextMenuRequested, this, &CDPModule::onRightClicked);
    connect(m_pAddedTree.data(), &QTreeView::entered, this, &CDPModule::onShowUseTip);
    connect(m_pAddedTree.data(), &QTreeView::viewportEntered, this, &CDPModule::onEnterUseView);

    auto* optional = new QStandardItemModel(m_pOptionalTree);
    optional->setHorizontalHeaderLabels({QStringLiteral("可选模块")});
    const tagDP_MODULE_CFG* list = gsdModuleList();
    if (!list) {
        qDebug() << "Not find slave module.";
    } else if (!list->CfgInfos) {
        qDebug() << "NULL == pSlaveGSDInfo_t";
    } else if (m_pGsdData && m_pGsdData->Modules) {
        QMap<int, QStandardItem*> groups;
        const int count = qMin<int>(m_pGsdData->ModuleNum, list->ModuleNum);
        for (int m = 0; m < count; ++m) {
            const int kind = list->CfgInfos[m].IoKind;
            const int group = kind >= 1 && kind <= 3 ? kind : 0;
            QStandardItem*& groupItem = groups[group];
            if (!groupItem) {
                static const char* const names[] = {"空模块", "输入模块", "输出模块", "输入/输出模块"};
                groupItem = new QStandardItem(QString::fromUtf8(names[group]));
                groupItem->setEditable(false);
                groupItem->setData(m, 256);
                optional->appendRow(groupItem);
            }
            const tagMODULE& gsdModule = m_pGsdData->Modules[m];
            auto* item = new QStandardItem(vp::local8::fromField(gsdModule.Name, int(sizeof gsdModule.Name)));
            item->setEditable(false);
            item->setData(m, 256);
            groupItem->appendRow(item);
        }
    }
    m_pOptionalTree->setModel(optional);
    auto* added = new QStandardItemModel(m_pAddedTree);
    added->setHorizontalHeaderLabels({QStringLiteral("已添加模块")});
    // Without the catalog's modules of the GSD file both trees stay empty.
    if (list && list->CfgInfos)
        fillAddedModules(added, QStringLiteral(" 双击编辑 "));
    m_pAddedTree->setModel(added);
    m_pOptionalTree->expandAll();
    m_pAddedTree->expandAll();
    scroll->setWidget(body);
    tabs->addTab(scroll, QStringLiteral("输入/输出选择"));
}

void CDPModule::fillAddedModules(QStandardItemModel* model, const QString& tip)
{
    auto* root = new QStandardItem(QStringLiteral("已添加模块"));
    root->setEditable(false);
    model->appendRow(root);
    for (const QDPModule* sub : qAsConst(m_subModules)) {
        auto* item = new QStandardItem(sub->name());
        item->setEditable(false);
        item->setData(sub->m_iId, Qt::UserRole);
        item->setData(tip, Qt::UserRole + 1);
        root->appendRow(item);
    }
}

// --- the channel table --------------------------------------------------------------------

namespace {

void fillChannelRows(QStandardItemModel* model, const QList<QDPModule*>& subs, const QMap<quint16, QDPChannel*>& map,
                     bool colours)
{
    model->clear();
    model->setHorizontalHeaderLabels({QStringLiteral("通道号"), QStringLiteral("通道名称"), QStringLiteral("通道类型"),
                                      QStringLiteral("通道地址"), QStringLiteral("在线值"), QStringLiteral("通道说明")});
    for (const QDPModule* sub : subs) {
        if (!sub)
            continue;
        auto* top = new QStandardItem(sub->name());
        top->setEditable(false);
        top->setData(sub->m_iId, Qt::UserRole);
        model->appendRow(top);
        int added = 0;
        for (int n = sub->m_usStartChannel; added < sub->m_usChannelCount && map.contains(quint16(n)); ++n, ++added) {
            const QDPChannel* channel = map.value(quint16(n));
            auto* number = new QStandardItem(QString::number(channel->channelNo));
            number->setEditable(false);
            auto* name = new QStandardItem(channel->name);
            auto* type = new QStandardItem(HWGetIECTypeName(channel->typeId));
            type->setEditable(false);
            auto* address = new QStandardItem(channel->address);
            address->setEditable(false);
            auto* value = new QStandardItem(channel->value);
            value->setEditable(false);
            auto* comment = new QStandardItem(channel->comment);
            if (colours) {
                name->setBackground(QColor(180, 205, 255));
                value->setBackground(QColor(255, 205, 205));
            }
            top->appendRow({number, name, type, address, value, comment});
        }
    }
}

}  // namespace

void CDPModule::createChannelTable(QTabWidget* tabs)
{
    Q_UNUSED(tabs)
    m_pChannelView = new CAutoExpandTreeView(nullptr, this);
    m_pChannelModel = new QStandardItemModel(m_pChannelView);
    fillChannelRows(m_pChannelModel, m_subModules, m_channelMap, true);
    m_pChannelView->setModel(m_pChannelModel);
    m_pChannelView->expandAll();
    m_pChannelView->setColumnHidden(4, GetMainWinEditFlag() != 0);
    QHeaderView* header = m_pChannelView->header();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header->setStretchLastSection(true);
    header->setDefaultAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    connect(m_pChannelModel.data(), &QStandardItemModel::itemChanged, this, &CDPModule::SlotChannelWidgetItemChanged);
}

void CDPModule::refreshChannelTable()
{
    if (!m_pChannelModel)
        return;
    {
        const QSignalBlocker block(m_pChannelModel.data());
        fillChannelRows(m_pChannelModel, m_subModules, m_channelMap, false);
    }
    if (m_pChannelView) {
        m_pChannelView->expandAll();
        m_pChannelView->setColumnHidden(4, GetMainWinEditFlag() != 0);
        m_pChannelView->resizeColumnToContents(0);
        m_pChannelView->resizeColumnToContents(1);
    }
    if (m_pAddedTree)
        m_pAddedTree->expandAll();
}

void CDPModule::SlotChannelWidgetItemChanged(QStandardItem* item)
{
    QHWContainer* hw = GetCurHWContainer();
    if (!hw || !item || !item->parent())
        return;
    const QStandardItem* first = item->parent()->child(item->row(), 0);
    QDPChannel* channel = first ? m_channelMap.value(quint16(first->text().toUShort()), nullptr) : nullptr;
    if (!channel)
        return;
    const QSignalBlocker block(item->model());
    if (item->column() == 1) {
        const QString text = item->text();
        if (text == channel->name)
            return;
        const QString old = channel->name;
        if (text.compare(old, Qt::CaseInsensitive) != 0) {
            QString message;
            if (!hw->checkVarName(text, message)) {
                item->setText(old);
                return;
            }
            channel->name = text;
            hw->UpdatePhysicalVars(old, text);
            onProjectCompile(true);
            CAppGlobalFunc::GlobalVarGroupChanged(QStringList{DisplayName()});
            return;
        }
        channel->name = text;
        hw->UpdatePhysicalVars(old, text);
        onProjectChange(true);
    } else if (item->column() == 5) {
        QString text = item->text().left(256);
        item->setText(text);
        channel->comment = text;
        hw->UpdatePhysicalComment(channel->name, text);
        onProjectChange(true);
        CAppGlobalFunc::GlobalVarGroupChanged(QStringList{DisplayName()});
    }
}

void CDPModule::showOrHidePVField(bool show)
{
    CUnknown::showOrHidePVField(show);
    if (!m_pChannelView)
        return;
    m_pChannelView->setColumnHidden(4, !show);
    if (!show)
        HWResetChannelRowColours(m_pChannelModel);
}

QString CDPModule::getCurrentSelectText()
{
    QString text = HWSelectedCellText(m_pChannelView);
    if (text.isEmpty())
        text = HWSelectedCellText(diagnoseView());
    return text;
}

// --- online values ---------------------------------------------------------------------------

void CDPModule::addChannleVar()
{
    if (getActiveTabSheet() != QString::fromUtf8(kChannelPage))
        return;
    QHWContainer* hw = GetCurHWContainer();
    if (!hw) {
        qDebug() << "NULL == pHWContainer";
        return;
    }
    QList<CBaseDB*> vars;
    for (const QDPChannel* channel : qAsConst(m_channels))
        if (!channel->name.isEmpty())
            if (CPhysicalPointDB* point = hw->GetPhyVars()->value(channel->name.toUpper(), nullptr))
                vars.append(point);
    registerChannelVars(vars, m_pChannelView);
}

void CDPModule::refreshChannleVar()
{
    QHWContainer* hw = GetCurHWContainer();
    if (!hw) {
        qDebug() << "NULL == pHWContainer";
        return;
    }
    if (!m_pChannelView || !m_pChannelModel || getActiveTabSheet() != QString::fromUtf8(kChannelPage))
        return;
    HWShowChannelRowValues(m_pChannelModel, hw);
}

// --- menu, tabs, sub-module dialog and tips -----------------------------------------------------

void CDPModule::createContextMenu(QMenu* menu)
{
    if (!menu || !GetProMgrDockWin())
        return;
    HWAddMenuEntry(menu, QStringLiteral("打开"), SIGNAL(openObject()));
    if (!getIsEdit())
        return;
    HWAddMenuEntry(menu, QStringLiteral("移除"), SIGNAL(deleteModule()));
    if (HWGetRedundancyInfo(getModuleName()) == 1) {
        QAction* pair = menu->addAction(QStringLiteral("冗余"));
        pair->setCheckable(false);
        pair->setEnabled(false);
    }
}

void CDPModule::UpdateParmEnabledSpecific(QWidget* page)
{
    if (!page || !getIsEdit() || page->objectName() != QLatin1String("InOutScrollArea"))
        return;
    emit btnToRigthSetEnabled(false);
    emit btnToLeftSetEnabled(false);
}

void CDPModule::onTabSheetChange(int iIndex)
{
    CUnknown::onTabSheetChange(iIndex);
    auto* tabs = qobject_cast<QTabWidget*>(sender());
    const QString title = tabs ? tabs->tabText(iIndex) : getActiveTabSheet();
    if (title != QStringLiteral("设备信息"))
        return;
    emit updateInputAddr(GetModuleInfoText(this, QStringLiteral("SYS_InputAddr")).trimmed());
    emit updateOutputAddr(GetModuleInfoText(this, QStringLiteral("SYS_OutputAddr")).trimmed());
}

void CDPModule::openSubModuleDialog(const QModelIndex& index)
{
    if (!getIsEdit() || !m_pAddedTree || !index.isValid() || !index.parent().isValid())
        return;
    QDPModule* sub = subModuleById(index.data(256).toInt());
    if (!sub)
        return;
    auto* dialog = new DialogSubModelPropery(m_pAddedTree);
    dialog->setWindowFlags(dialog->windowFlags() & ~Qt::WindowContextHelpButtonHint);
    CAppGlobalFunc::setDialogParent(dialog);
    dialog->setSubModule(this, sub);
    const int result = vp::ui::host().exec(dialog);
    delete dialog;
    if (result == QDialog::Accepted)
        onProjectCompile(true);
}

void CDPModule::onOpenSubModuleProperty(const QModelIndex& index)
{
    openSubModuleDialog(index);
}

void CDPModule::onOpenSubModuleProperty(bool checked)
{
    Q_UNUSED(checked)
    if (m_pAddedTree)
        openSubModuleDialog(m_pAddedTree->currentIndex());
}

void CDPModule::onOpenSubModuleProperty()
{
    onOpenSubModuleProperty(false);
}

void CDPModule::onRightClicked(const QPoint& point)
{
    if (!m_pAddedTree)
        return;
    const QModelIndex index = m_pAddedTree->indexAt(point);
    if (!index.isValid() || !index.parent().isValid())
        return;
    m_pAddedTree->setCurrentIndex(index);
    auto* menu = new QMenu(m_pAddedTree);
    menu->setObjectName(QStringLiteral("SubModuleMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    connect(menu->addAction(QStringLiteral("属性")), &QAction::triggered, this,
            QOverload<bool>::of(&CDPModule::onOpenSubModuleProperty));
    menu->popup(vp::ui::cursorPos());
}

void CDPModule::onShowUseTip(const QModelIndex& index)
{
    QString tip = index.isValid() ? index.data(257).toString().trimmed() : QString();
    if (tip.isEmpty()) {
        QToolTip::hideText();
        return;
    }
    CAppGlobalFunc::ElidedToolTipText(tip);
    QToolTip::showText(vp::ui::cursorPos(), tip);
}

void CDPModule::onEnterUseView()
{
    if (!m_pAddedTree)
        return;
    onShowUseTip(m_pAddedTree->indexAt(m_pAddedTree->viewport()->mapFromGlobal(vp::ui::cursorPos())));
}

void CDPModule::onShowToolTip(const QModelIndex& index)
{
    CAppGlobalFunc::TreeViewShowTip(index);
}

void CDPModule::onEnterView()
{
    if (!m_pUserParamView)
        return;
    CAppGlobalFunc::TreeViewShowTip(
        m_pUserParamView->indexAt(m_pUserParamView->viewport()->mapFromGlobal(vp::ui::cursorPos())));
}

// --- find ----------------------------------------------------------------------------------

void CDPModule::collectChannelMatches(const QString& text)
{
    m_channelMatches.clear();
    for (const QDPChannel* channel : qAsConst(m_channels)) {
        const int number = channel->channelNo;
        if (channel->comment.contains(text, Qt::CaseInsensitive))
            m_channelMatches.insert(number, 5);
        if (channel->address.contains(text, Qt::CaseInsensitive))
            m_channelMatches.insert(number, 3);
        if (channel->name.contains(text, Qt::CaseInsensitive))
            m_channelMatches.insert(number, 1);
    }
}

int DPDiagVarRow(const CUnknown* node, const QString& text)
{
    CGlobalVarContainer* group = node ? diagGroup(node) : nullptr;
    if (!group)
        return 0;
    int found = -1;
    const QList<CBaseDB*>& list = group->GetVarList();
    for (int row = 0; row < list.size(); ++row) {
        const CBaseDB* var = list.at(row);
        if (var && (var->GetName().compare(text, Qt::CaseInsensitive) == 0 ||
                    var->GetAddress().compare(text, Qt::CaseInsensitive) == 0 ||
                    var->GetComment().compare(text, Qt::CaseInsensitive) == 0))
            found = row;
    }
    return found;
}

void DPDiagFindMatches(const CUnknown* node, const QString& text, QMap<int, int>& matches)
{
    matches.clear();
    CGlobalVarContainer* group = node ? diagGroup(node) : nullptr;
    if (!group)
        return;
    const QList<CBaseDB*>& list = group->GetVarList();
    for (int row = 0; row < list.size(); ++row) {
        const CBaseDB* var = list.at(row);
        if (!var)
            continue;
        if (var->GetComment().contains(text, Qt::CaseInsensitive))
            matches.insert(row, 6);
        if (var->GetAddress().contains(text, Qt::CaseInsensitive))
            matches.insert(row, 1);
        if (var->GetName().contains(text, Qt::CaseInsensitive))
            matches.insert(row, 0);
    }
}

void CDPModule::collectFindMatches(const QString& text)
{
    DPDiagFindMatches(this, text, m_diagMatches);
}

int CDPModule::findVarRow(const QString& text)
{
    return DPDiagVarRow(this, text);
}

void CDPModule::find(const QString& text, char wholeWord, char caseSensitive, bool all)
{
    if (!text.isEmpty()) {
        const quint16 id = quint16(ObjectID() & 0xFFFF);
        collectChannelMatches(text);
        int counter = 0;
        for (const QDPChannel* channel : qAsConst(m_channels)) {
            if (!matches(channel->name, text, wholeWord, caseSensitive) &&
                !matches(channel->address, text, wholeWord, caseSensitive) &&
                !matches(channel->comment, text, wholeWord, caseSensitive))
                continue;
            CFind result;
            result.SetTextFindInfo(6, counter++, 0);
            result.SetFindContent(text);
            result.SetDescription(
                QStringLiteral("%1 第%2通道 %3").arg(DisplayName()).arg(channel->channelNo).arg(channel->name));
            // Row (the channel number, column 0 of the table) and column
            // of the hit's cell, as the hardware window selects it.
            result.SetFindPosition(6, DisplayName(), channel->name, qint16(channel->channelNo),
                                   qint16(m_channelMatches.value(channel->channelNo)), 4, id);
            result.GetElementPosition().SetHWElementID(qint32((quint32(1) << 16) | id));
            result.GetElementPosition().SetViewCode(1);
            result.SetAncillaryInfo(getModuleName());
            CAppGlobalFunc::OutputFindHit(&result);
        }
        if (CGlobalVarContainer* group = diagGroup(this)) {
            collectFindMatches(text);
            for (const CBaseDB* var : group->GetVarList()) {
                if (!var || !(matches(var->GetName(), text, wholeWord, caseSensitive) ||
                              matches(var->GetAddress(), text, wholeWord, caseSensitive) ||
                              matches(var->GetComment(), text, wholeWord, caseSensitive)))
                    continue;
                const int row = findVarRow(var->GetName());
                CFind result;
                result.SetTextFindInfo(6, counter++, 0);
                result.SetFindContent(text);
                result.SetDescription(QStringLiteral("%1 %2").arg(DisplayName(), var->GetName()));
                result.SetFindPosition(6, DisplayName(), var->GetName(), qint16(row), qint16(m_diagMatches.value(row)), 4,
                                       id);
                result.GetElementPosition().SetHWElementID(qint32((quint32(2) << 16) | id));
                result.GetElementPosition().SetViewCode(2);
                result.SetAncillaryInfo(getModuleName());
                CAppGlobalFunc::OutputFindHit(&result);
            }
        }
    }
    CUnknown::find(text, wholeWord, caseSensitive, all);
}
