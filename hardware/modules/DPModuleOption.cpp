/*
 * Lets the user assemble a modular DP slave from its GSD modules and turns the chosen sub-modules
 * into numbered, addressed I/O channels. The add and delete slots edit m_subModules and the tree
 * of added modules in step, then rebuildChannels allocates the I/O memory, applies the offsets and
 * makes the channels in list order. Points of old channels must leave the container's map while
 * m_channels still holds their names, so removeChannelPoints runs before clearChannels. The
 * moduleListModified signal brings the totals on the page up to date. Derived classes change how
 * channels are counted, laid out and named after GSD files, mostly through virtual hooks called
 * along that path.
 */
#include "modules/DPModuleOption.h"

#include "core/Channels.h"
#include "core/HWHelpers.h"
#include "core/NodeUi.h"
#include "core/QHWContainer.h"
#include "core/QHWDataContainer.h"
#include "core/QHWFrameContainer.h"
#include "modules/DPSubModule.h"
#include "modules/DPUserParamDelegate.h"

#include <base/Local8.h>
#include <hwcatalog/CGsd.h>
#include <hwcatalog/QHWCatalogContainer.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CDiagnoseCfg.h>
#include <projdata/CPhysicalPointDB.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

void information(const QString& text)
{
    HWMessageBox(vp::ui::Icon::Info, QStringLiteral("提示"), text);
}

}  // namespace

// --- CMoudelOption ----------------------------------------------------------------------------

CMoudelOption::CMoudelOption(QObject* parent) : CDPModule(parent)
{
    m_pModuleCount = nullptr;
    // The module listens to its own signal, so code that changes the list only has to emit it and
    // need not know about the fields on the page.
    connect(this, &CMoudelOption::moduleListModified, this, &CMoudelOption::onModelModilied);
}

// A modular station states its own limit; for other stations the number of modules in the GSD file
// serves as the limit. Without GSD data the limit is 0.
quint8 CMoudelOption::maxSubModules() const
{
    if (!m_pGsdData)
        return 0;
    return m_pGsdData->Modular_Station ? m_pGsdData->Max_Module : quint8(m_pGsdData->ModuleNum);
}

// Adds up the whole list again instead of adjusting the old totals, so it may be called at any
// time and any number of times. The fields are QPointers: they are null before the page is built
// and become null again when its widgets are destroyed, and the call then does nothing.
void CMoudelOption::onModelModilied()
{
    if (!m_pModuleCount || !m_pInputLength || !m_pOutputLength)
        return;
    quint16 inputs = 0, outputs = 0;
    for (const QDPModule* sub : qAsConst(m_subModules)) {
        inputs = quint16(inputs + sub->m_usInputLength);
        outputs = quint16(outputs + sub->m_usOutputLength);
    }
    m_pInputLength->setText(QString::number(inputs));
    m_pOutputLength->setText(QString::number(outputs));
    m_pModuleCount->setText(QString::number(m_subModules.size()));
}

// Builds the page and adds it to the tabs; without GSD data or a module list no tab appears. The
// left tree holds the GSD modules grouped by I/O kind, the right one the sub-modules already
// chosen.
void CMoudelOption::createInOutTab(QTabWidget* tabs)
{
    if (!tabs || !m_pGsdData)
        return;
    const tagDP_MODULE_CFG* list = gsdModuleList();
    if (!list)
        return;
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    auto* body = new QWidget;
    auto* rows = new QVBoxLayout(body);
    auto* top = new QHBoxLayout;
    top->addStretch();
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("当前值")), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("最大值")), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("输入数据长度（字节）")), 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("输出数据长度（字节）")), 2, 0);
    grid->addWidget(new QLabel(QStringLiteral("模块数目")), 3, 0);
    m_pInputLength = DPReadOnlyField(QString());
    m_pOutputLength = DPReadOnlyField(QString());
    m_pModuleCount = DPReadOnlyField(QString());
    grid->addWidget(m_pInputLength, 1, 1);
    grid->addWidget(m_pOutputLength, 2, 1);
    grid->addWidget(m_pModuleCount, 3, 1);
    // The limits are written once when the page is built; only the current values in column 1 are
    // refreshed later.
    grid->addWidget(DPReadOnlyField(QString::number(m_pGsdData->Max_Input_Len)), 1, 2);
    grid->addWidget(DPReadOnlyField(QString::number(m_pGsdData->Max_Output_Len)), 2, 2);
    grid->addWidget(DPReadOnlyField(QString::number(maxSubModules())), 3, 2);
    top->addLayout(grid);
    rows->addLayout(top);
    // Must come after all three fields have been created, because it returns without writing
    // anything while one of them is null.
    onModelModilied();

    auto* bottom = new QHBoxLayout;
    m_pOptionalTree = new QTreeView;
    m_pAddedTree = new QTreeView;
    auto* buttons = new QVBoxLayout;
    auto* right = new QPushButton(QStringLiteral(">>"));
    auto* left = new QPushButton(QStringLiteral("<<"));
    right->setObjectName(QStringLiteral("AddSubModuleButton"));
    left->setObjectName(QStringLiteral("DelSubModuleButton"));
    connect(right, &QPushButton::clicked, this, &CMoudelOption::onAddSubModule);
    connect(left, &QPushButton::clicked, this, &CMoudelOption::onDelSubModule);
    buttons->addStretch();
    buttons->addWidget(right);
    buttons->addWidget(left);
    buttons->addStretch();
    bottom->addWidget(m_pOptionalTree);
    bottom->addLayout(buttons);
    bottom->addWidget(m_pAddedTree);
    rows->addLayout(bottom);
    for (QTreeView* tree : {m_pOptionalTree.data(), m_pAddedTree.data()}) {
        tree->setStyleSheet(DPTreeStyle());
        // With in-place editing off, a double click on an added module is left to the property
        // slot connected below.
        tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
        tree->header()->setDefaultAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    }
    // Qt sends entered and viewportEntered only while mouse tracking is on, so the tip slots
    // connected below depend on this line.
    m_pAddedTree->setMouseTracking(true);
    // The customContextMenuRequested signal is sent only under this policy.
    m_pAddedTree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_pAddedTree.data(), &QTreeView::doubleClicked, this,
            QOverload<const QModelIndex&>::of(&CDPModule::onOpenSubModuleProperty));
    connect(m_pAddedTree.data(), &QWidget::customContextMenuRequested, this, &CDPModule::onRightClicked);
    connect(m_pAddedTree.data(), &QTreeView::entered, this, &CDPModule::onShowUseTip);
    connect(m_pAddedTree.data(), &QTreeView::viewportEntered, this, &CDPModule::onEnterUseView);

    // The model is a child of its tree and is destroyed with it; setModel alone does not pass
    // ownership.
    auto* optional = new QStandardItemModel(m_pOptionalTree);
    optional->setHorizontalHeaderLabels({QStringLiteral("可选模块")});
    // Headings by group number, made when the first module of a group turns up. A kind with no
    // modules therefore gets no heading, and the headings stand in the order in which their kinds
    // first occur.
    QMap<int, QStandardItem*> groups;
    // The loop reads both arrays with one index, so it stops at the shorter: 12 GSD modules and 10
    // configuration records give 10 rows. If either array is missing the tree has no modules.
    const int count = m_pGsdData->Modules && list->CfgInfos ? qMin<int>(m_pGsdData->ModuleNum, list->ModuleNum) : 0;
    for (int m = 0; m < count; ++m) {
        const int kind = list->CfgInfos[m].IoKind;
        // Kinds outside 1 to 3 all fall into group 0, which also keeps the index into names within
        // its four entries.
        const int group = kind >= 1 && kind <= 3 ? kind : 0;
        // A reference into the map: operator[] inserts a null pointer for a new group, and the
        // assignment below stores the heading in the map itself.
        QStandardItem*& groupItem = groups[group];
        if (!groupItem) {
            static const char* const names[] = {"空模块", "输入模块", "输出模块", "输入/输出模块"};
            groupItem = new QStandardItem(QString::fromUtf8(names[group]));
            groupItem->setEditable(false);
            optional->appendRow(groupItem);
        }
        const tagMODULE& gsdModule = m_pGsdData->Modules[m];
        auto* item = new QStandardItem(vp::local8::fromField(gsdModule.Name, int(sizeof gsdModule.Name)));
        item->setEditable(false);
        // The index into the GSD arrays travels with the item, since the row does not give it: if
        // module 0 is an input and module 1 an output, both are row 0 under their own headings.
        // onAddSubModule reads this value back.
        item->setData(m, Qt::UserRole);
        groupItem->appendRow(item);
    }
    m_pOptionalTree->setModel(optional);
    auto* added = new QStandardItemModel(m_pAddedTree);
    added->setHorizontalHeaderLabels({QStringLiteral("已添加模块")});
    // The add slot takes the first top-level item of this model as the parent of the sub-modules,
    // and the delete slot reads a sub-module's id from Qt::UserRole, so the filled rows have to
    // keep to that shape.
    fillAddedModules(added, QStringLiteral(" 双击编辑  "));
    m_pAddedTree->setModel(added);
    m_pOptionalTree->expandAll();
    m_pAddedTree->expandAll();
    scroll->setWidget(body);
    tabs->addTab(scroll, QStringLiteral("输入/输出选择"));
}

// Tests the lengths first and the module count last, so a module that breaks both limits is
// reported for its length. The I/O kind decides which length matters: 1 checks inputs, 2 outputs,
// 3 both, and other kinds only the count. Null info or missing GSD data refuses without a message.
bool CMoudelOption::canAddSubModule(const tagModuleCfgInfo* info)
{
    if (!info || !m_pGsdData)
        return false;
    quint32 inputs = 0, outputs = 0;
    for (const QDPModule* sub : qAsConst(m_subModules)) {
        inputs += sub->m_usInputLength;
        outputs += sub->m_usOutputLength;
    }
    // Reaching the limit exactly is allowed. With a maximum of 244 and 240 bytes in use, 4 more
    // bytes fit, while 8 more make 248 and are refused.
    const bool inputTooLong = inputs + info->InLen > m_pGsdData->Max_Input_Len;
    const bool outputTooLong = outputs + info->OutLen > m_pGsdData->Max_Output_Len;
    if (info->IoKind == 1 && inputTooLong) {
        information(QStringLiteral("模块的输入数据长度超过了规定的最大值，本次操作失效！"));
        return false;
    }
    if (info->IoKind == 2 && outputTooLong) {
        information(QStringLiteral("模块的输出数据长度超过了规定的最大值，本次操作失效！"));
        return false;
    }
    if (info->IoKind == 3 && (inputTooLong || outputTooLong)) {
        information(QStringLiteral("模块的输入/输出数据长度超过了规定的最大值，本次操作失效！"));
        return false;
    }
    const int maximum = maxSubModules();
    // Counts the list as it would be after the addition: with a maximum of 8, the eighth module
    // passes (8 < 8 is false) and the ninth is refused (8 < 9).
    if (maximum < m_subModules.size() + 1) {
        information(QStringLiteral("模块数目已达到最大值%1个，添加失败！").arg(maximum));
        return false;
    }
    return true;
}

// Puts the pointer into m_subModules, from which onDelSubModule later removes and deletes it. The
// list order matters, because rebuildChannels hands out start channels in that order.
void CMoudelOption::insertSubModule(const QModelIndex& row, QDPModule* sub)
{
    if (!sub)
        return;
    // An index without a parent is the top-level item, not a sub-module, so it gives no position
    // to insert at.
    if (!row.isValid() || !row.parent().isValid()) {
        m_subModules.append(sub);
        return;
    }
    const QString text = row.data().toString();
    if (!hasNoFixedSubModules() && DPIsFixedSubModule(text)) {
        m_subModules.append(sub);
        return;
    }
    const int at = row.row();
    // The tree row serves as a list position only if the list entry there has the same name as the
    // row. If row 2 matches, the new sub-module becomes entry 2 and the old one moves to 3; on a
    // mismatch it goes to the end.
    if (at >= 0 && at < m_subModules.size() && m_subModules.at(at)->name() == text)
        m_subModules.insert(at, sub);
    else
        m_subModules.append(sub);
}

// Finds the points through the names in m_channels, so it has to run before that list is emptied.
// Running it again afterwards is harmless, as there are no names left to look up.
void CMoudelOption::removeChannelPoints()
{
    QHWContainer* hw = GetCurHWContainer();
    if (!hw)
        return;
    for (const QDPChannel* channel : qAsConst(m_channels)) {
        const QString key = channel->name.toUpper();
        CPhysicalPointDB* point = hw->GetPhyVars()->value(key, nullptr);
        // The map is shared through the hardware container, so a point under the same name is left
        // alone unless it carries this module's object id.
        if (point && point->m_iModuleID == qint32(ObjectID())) {
            // The entry leaves the map before the point is deleted, so the map does not keep a
            // dangling pointer.
            hw->GetPhyVars()->remove(key);
            delete point;
        }
    }
}

// Builds the sub-module completely, asks tryInsertSubModule whether it can be placed, and only
// then drops the old channels and changes the list and the tree. The checks before that point
// return with the list and the channels untouched.
void CMoudelOption::onAddSubModule()
{
    if (!m_pOptionalTree || !m_pAddedTree || !m_pGsdData)
        return;
    const QModelIndex current = m_pOptionalTree->currentIndex();
    // Headings have no parent and are not modules, so a selected heading adds nothing.
    if (!current.isValid() || !current.parent().isValid())
        return;
    if (!hasNoFixedSubModules() && DPIsFixedSubModule(current.data().toString()))
        return;
    const int m = current.data(Qt::UserRole).toInt();
    auto* added = qobject_cast<QStandardItemModel*>(m_pAddedTree->model());
    QStandardItem* root = added ? added->item(0) : nullptr;
    const tagDP_MODULE_CFG* list = gsdModuleList();
    // Index m is used on both the configuration records and the GSD modules, so it has to lie
    // within both counts.
    if (!root || !list || !list->CfgInfos || !m_pGsdData->Modules || m < 0 || m >= int(list->ModuleNum) ||
        m >= int(m_pGsdData->ModuleNum))
        return;
    const tagModuleCfgInfo& info = list->CfgInfos[m];
    if (!canAddSubModule(&info))
        return;
    const tagMODULE& gsdModule = m_pGsdData->Modules[m];
    auto* sub = new QDPModule;
    sub->setName(vp::local8::fromField(gsdModule.Name, int(sizeof gsdModule.Name)));
    sub->setConfigData(gsdModule.CfgData, gsdModule.CfgLen);
    // A missing data pointer forces the length to 0, so the length does not announce bytes that
    // are not there. The parameter data below is handled the same way.
    sub->setConfigLength(gsdModule.CfgData ? gsdModule.CfgLen : 0);
    // Clamped rather than cast, because a cast would wrap: a length of 70000 becomes 65535 here
    // instead of 4464.
    const quint16 prmLen = quint16(qMin<quint32>(gsdModule.PrmLen, 0xFFFF));
    sub->setUserParamData(gsdModule.PrmData, prmLen);
    sub->setUserParamLength(gsdModule.PrmData ? prmLen : 0);
    sub->m_cKind = qint8(info.IoKind);
    sub->m_usInputLength = info.InLen;
    sub->m_usOutputLength = info.OutLen;
    sub->m_usChannelCount = info.UnitNum;
    sub->m_iInputDataType = info.InUnit;
    sub->m_iOutputDataType = info.OutUnit;
    // The configuration entries are shared with the module list, not built anew. Channel creation
    // reads them at every rebuild, so they must stay valid as long as the sub-module is in use.
    sub->m_pCfgItems = info.Items;
    sub->m_byAdded = 1;
    // The hook may replace the data types and the channel count, so it must follow the assignments
    // above; run earlier, its values would be overwritten.
    adjustNewSubModule(sub);
    // One more than the highest id in use, so ids are unique within the list even with gaps: 1, 2
    // and 5 give 6. They are not unique over time: once 5 is deleted, the next id is 3.
    int id = 0;
    for (const QDPModule* other : qAsConst(m_subModules))
        id = qMax(id, other->m_iId);
    sub->m_iId = id + 1;
    // Takes the first GSD module whose name matches in any case, so among modules of the same name
    // the index is that of the first one.
    for (int g = 0; g < m_pGsdData->ModuleNum; ++g)
        if (vp::local8::fromField(m_pGsdData->Modules[g].Name, int(sizeof m_pGsdData->Modules[g].Name))
                .compare(sub->name(), Qt::CaseInsensitive) == 0) {
            sub->m_iModuleIndex = g;
            break;
        }
    const QModelIndex row = m_pAddedTree->currentIndex();
    // A result of -1 means the sub-module cannot be placed. This slot has not yet put it into the
    // list or the tree, so it still has to free the object itself.
    if (tryInsertSubModule(row, sub) == -1) {
        delete sub;
        return;
    }
    releaseIOMemory();
    // The names in m_channels are needed here, hence before clearChannels.
    removeChannelPoints();
    CAppGlobalFunc::GlobalVarGroupChanged(QStringList{DisplayName()});
    clearChannels();
    insertSubModule(row, sub);
    auto* item = new QStandardItem(sub->name());
    item->setEditable(false);
    item->setData(sub->m_iId, Qt::UserRole);
    // Repeats the first two tests of insertSubModule on the same row, so that tree and list put
    // the sub-module in the same place. Later insertions compare tree rows with list positions and
    // depend on this; change both places together.
    const bool appended = !row.isValid() || !row.parent().isValid() ||
                          (!hasNoFixedSubModules() && DPIsFixedSubModule(row.data().toString()));
    if (appended)
        root->appendRow(item);
    else
        root->insertRow(row.row(), item);
    // Runs after the insertion, because offsets and start channels follow from the finished list.
    rebuildChannels();
    emit moduleListModified();
    onProjectCompile(true);
}

// Removes the selected sub-module by its id, not by its row, so the right object goes even if tree
// and list differ in order. Headings and fixed sub-modules cannot be deleted.
void CMoudelOption::onDelSubModule()
{
    if (!m_pAddedTree)
        return;
    const QModelIndex current = m_pAddedTree->currentIndex();
    if (!current.isValid() || !current.parent().isValid())
        return;
    const QString text = current.data().toString();
    // Name and id are copied now, since the index is no longer valid once its row has been
    // removed.
    const int id = current.data(Qt::UserRole).toInt();
    if (!hasNoFixedSubModules() && DPIsFixedSubModule(text))
        return;
    if (m_pChannelModel && current.row() < m_pChannelModel->rowCount())
        m_pChannelModel->removeRow(current.row());
    QDPModule* sub = subModuleById(id);
    if (!sub)
        return;
    // Out of the list first, then deleted, so that the rebuild below does not walk over a freed
    // pointer.
    m_subModules.removeOne(sub);
    delete sub;
    releaseIOMemory();
    m_pAddedTree->model()->removeRow(current.row(), current.parent());
    if (!GetCurHWContainer())
        return;
    removeChannelPoints();
    clearChannels();
    CAppGlobalFunc::GlobalVarGroupChanged(QStringList{DisplayName()});
    rebuildChannels();
    onProjectCompile(true);
    emit moduleListModified();
}

// Makes the channels again as a whole, because one added or removed sub-module can shift the
// offsets and channel numbers of those after it. Memory comes first, then the offsets, then the
// channels, whose addresses are computed from those offsets.
void CMoudelOption::rebuildChannels()
{
    // The channels are made anew (the add and delete roads have removed
    // them already).
    removeChannelPoints();
    clearChannels();
    allocIOMemory();
    applySubModuleOffsets();
    // Channel numbers start at 1 and run on through the sub-modules: counts of 8, 16 and 4 give
    // the start channels 1, 9 and 25.
    quint16 next = 1;
    for (QDPModule* sub : qAsConst(m_subModules)) {
        // Set before the channels are made, as both ways of making them number from this value.
        sub->m_usStartChannel = next;
        createSubModuleChannels(sub);
        // Advances by the stored count, not by the number of channels just made, so the two have
        // to agree for the numbering to have neither gaps nor overlaps.
        next = quint16(next + sub->m_usChannelCount);
    }
    // The map points to the same objects as m_channels, so it is refilled completely once those
    // objects have been replaced.
    m_channelMap.clear();
    for (QDPChannel* channel : qAsConst(m_channels))
        m_channelMap.insert(quint16(channel->channelNo), channel);
    refreshChannelTable();
    qDebug().noquote() << "--------Begin--------";
    for (const QDPModule* sub : qAsConst(m_subModules)) {
        qDebug().noquote() << QStringLiteral("子模块名称：%1，").arg(sub->name());
        qDebug().noquote() << QStringLiteral("子模块输入起始偏移量：%1，").arg(sub->m_uiInputOffset);
        qDebug().noquote() << QStringLiteral("子模块输出起始偏移量：%1，").arg(sub->m_uiOutputOffset);
        qDebug().noquote() << QStringLiteral("通道个数：%1，").arg(sub->m_usChannelCount);
        qDebug().noquote() << QStringLiteral("起始通道号：%1，").arg(sub->m_usStartChannel);
        for (auto it = m_channelMap.constFind(sub->m_usStartChannel); it != m_channelMap.cend(); ++it) {
            const QDPChannel* channel = it.value();
            // The bit offset is split into whole bytes and the bit within the byte: 83 is printed
            // as 10 and 3.
            qDebug().noquote() << QStringLiteral("通道名称:%1,通道地址:%2,字偏移：%3,位偏移:%4")
                                      .arg(channel->name, channel->address)
                                      .arg(channel->bitOffset / 8)
                                      .arg(channel->bitOffset % 8);
        }
    }
    if (QHWContainer* hw = GetCurHWContainer())
        qDebug().noquote() << QStringLiteral("通道变量列表:%1").arg(hw->GetPhyVars()->keys().join(QLatin1Char(',')));
    qDebug().noquote() << "--------End--------";
}

QString CMoudelOption::uniqueChannelName(int number) const
{
    const QString first = QStringLiteral("DPIO_%1_%2").arg(ObjectID()).arg(number);
    // Case is ignored because the variables are looked up under upper-case names: two names
    // differing only in case would meet at one key.
    auto taken = [this](const QString& name) {
        for (const QDPChannel* channel : m_channels)
            if (channel->name.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    QString name = first;
    // The suffix is always put on the first name, so they do not pile up: for object 12 and number
    // 3 the tries are DPIO_12_3, DPIO_12_3_1, DPIO_12_3_2. Only this module's channels are
    // searched.
    for (int counter = 1; taken(name); ++counter)
        name = QStringLiteral("%1_%2").arg(first).arg(counter);
    return name;
}

// Walks the configuration entries with one bit cursor for inputs and one for outputs, both
// starting at the sub-module's absolute offsets. Without entries or a hardware container no
// channel is made.
void CMoudelOption::createSubModuleChannels(QDPModule* sub)
{
    QHWContainer* hw = GetCurHWContainer();
    if (!sub || !sub->m_pCfgItems || !hw)
        return;
    qint64 inputBit = qint64(sub->m_uiInputOffset) * 8;
    qint64 outputBit = qint64(sub->m_uiOutputOffset) * 8;
    // Counts over all entries and both directions, so channel numbers continue from one entry to
    // the next.
    int made = 0;
    for (const tagModuleCfgItem* entry : *sub->m_pCfgItems) {
        if (!entry)
            continue;
        // The start of the entry is kept because the cursors move while channels are made, and the
        // end is worked out from the start and the declared length.
        const qint64 entryInput = inputBit;
        const qint64 entryOutput = outputBit;
        // Directions to create, 1 for input and 2 for output. A mixed entry with two output bytes
        // and two input bytes at start channel 1 gives outputs 1 and 2, then inputs 3 and 4.
        QList<int> passes;
        if (entry->Kind == 1)
            passes = {1};
        else if (entry->Kind == 2)
            passes = {2};
        else if (entry->Kind == 3)
            passes = {2, 1};
        for (int direction : passes) {
            const int unit = direction == 1 ? entry->InUnit : entry->OutUnit;
            const int length = direction == 1 ? entry->InLen : entry->OutLen;
            // Unit 2 gives a channel per byte and unit 3 one per two bytes, an odd last byte being
            // left out: 7 bytes make 3 channels. Other units make none, though the entry still
            // takes up its space.
            const int count = unit == 2 ? length : unit == 3 ? length / 2 : 0;
            const int type = QDPModule::NormalizeDPChannelType(unit);
            const int width = DPChannelBitWidth(type);
            // Bound by reference, so creating channels moves only the cursor of the direction at
            // hand.
            qint64& cursor = direction == 1 ? inputBit : outputBit;
            for (int k = 0; k < count; ++k) {
                auto* channel = new QDPChannel(this);
                channel->channelNo = qint16(sub->m_usStartChannel + made);
                channel->direction = quint8(direction);
                channel->typeId = type;
                channel->bitSize = quint8(width);
                channel->bitOffset = qint32(cursor);
                cursor += width;
                channel->setDefaultValue(type);
                channel->setIECAddress(direction, channel->bitOffset / 8, 0);
                // The name is chosen against m_channels, so the channel must be appended below
                // before the next one is named.
                channel->name = uniqueChannelName(channel->channelNo);
                channel->CreatePhysicalPoint(*hw->GetPhyVars());
                m_channels.append(channel);
                ++made;
            }
        }
        const quint32 inputEnd = quint32(entryInput / 8) + (entry->Kind == 1 || entry->Kind == 3 ? quint32(entry->InLen) : 0);
        const quint32 outputEnd =
            quint32(entryOutput / 8) + (entry->Kind == 2 || entry->Kind == 3 ? quint32(entry->OutLen) : 0);
        // Both cursors go to the next aligned boundary, whatever the number of channels made. An
        // input entry of 3 bytes at byte 8 ends at 11, so the next one starts at byte 12, bit 96.
        inputBit = qint64(DPAlign(inputEnd)) * 8;
        outputBit = qint64(DPAlign(outputEnd)) * 8;
    }
}

// --- the communication modules -------------------------------------------------------------------

CNX784::CNX784(QObject* parent) : CMoudelOption(parent) {}

// Reads " 16 BIT" as 16, "+8" as 8 and "12x" as 12, while "-8", "70000" and a text that starts
// with a letter give 0. A result of 0 therefore does not tell a real zero from a failed read.
int CNX784::leadingNumber(const QString& text)
{
    int i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    qint64 value = 0;
    bool digits = false;
    // isDigit also accepts digits of other scripts, for which subtracting '0' would give a wrong
    // value; the test against 128 ends the number there.
    while (i < text.size() && text.at(i).isDigit() && text.at(i).unicode() < 128) {
        value = value * 10 + (text.at(i).unicode() - '0');
        digits = true;
        // Tested after each digit, so the value cannot pass 655359 and a long row of digits cannot
        // overflow it.
        if (value > 65535)
            return 0;
        ++i;
    }
    if (!digits || negative)
        return 0;
    return int(value);
}

// Works on a trimmed, upper-case copy of the name, so the case-sensitive searches here and in
// getBitChannelCount find "Bit" as well. Other sub-modules keep the types and the count taken from
// the module list.
void CNX784::adjustNewSubModule(QDPModule* sub)
{
    if (!sub)
        return;
    const QString name = sub->name().trimmed().toUpper();
    if (!name.contains(QLatin1String("BIT")) || name.contains(QLatin1String("05H")))
        return;
    if (sub->m_cKind == 1 || sub->m_cKind == 3)
        sub->m_iInputDataType = 12;
    if (sub->m_cKind == 2 || sub->m_cKind == 3)
        sub->m_iOutputDataType = 12;
    // Replaces the count from the module list. Where getBitChannelCount is not overridden it is 0,
    // and createBitChannels then makes no channels.
    sub->m_usChannelCount = quint16(getBitChannelCount(name));
}

// Lays the channels out from the channel count and the data type alone and does not look at the
// configuration entries. Kind 1 uses the input type and offset, other kinds the output ones.
void CNX784::createBitChannels(QDPModule* sub)
{
    QHWContainer* hw = GetCurHWContainer();
    if (!sub || sub->m_usChannelCount == 0 || !hw)
        return;
    const int type = QDPModule::NormalizeDPChannelType(sub->m_cKind == 1 ? sub->m_iInputDataType : sub->m_iOutputDataType);
    const int width = DPChannelBitWidth(type);
    qint64 bit = qint64(sub->m_cKind == 1 ? sub->m_uiInputOffset : sub->m_uiOutputOffset) * 8;
    // The -1 never reaches an address: the sub-module starts on a whole byte, so the first one-bit
    // channel sets the index to 0.
    int bitIndex = -1;
    for (int n = sub->m_usStartChannel; n < sub->m_usStartChannel + sub->m_usChannelCount; ++n) {
        auto* channel = new QDPChannel(this);
        channel->channelNo = qint16(n);
        channel->name = makeChannelName(n);
        channel->direction = quint8(sub->m_cKind);
        channel->typeId = type;
        channel->bitSize = quint8(width);
        channel->bitOffset = qint32(bit);
        // Restarts at each byte boundary. Ten one-bit channels from byte 4 get bits 0 to 7 of byte
        // 4, then bits 0 and 1 of byte 5.
        if (width == 1)
            bitIndex = bit % 8 == 0 ? 0 : bitIndex + 1;
        bit += width;
        channel->setDefaultValue(type);
        channel->setIECAddress(channel->direction, channel->bitOffset / 8, width == 1 ? bitIndex : 0);
        channel->CreatePhysicalPoint(*hw->GetPhyVars());
        m_channels.append(channel);
    }
}

CNX783C::CNX783C(QObject* parent) : CNX784(parent)
{
    init(QStringLiteral("NX783C"));
    setModuleFileNameText(getModuleName() + QStringLiteral(".GSD"));
}

// The rows are found by their distance from the protocol row. With that row at 3, "Modbus Slave"
// enables the values in rows 6 and 7 and disables those in 5 and 8, while row 4 is not touched.
// Rows inserted in between would shift the effect to the wrong parameters.
void CNX783C::onUserParamValueChanged(QAbstractItemModel* model, const QModelIndex& index)
{
    auto* items = qobject_cast<QStandardItemModel*>(model);
    if (!items || !index.isValid())
        return;
    const int r = index.row();
    if (!items->index(r, 0).data().toString().contains(QLatin1String("Communication Protocol"), Qt::CaseInsensitive))
        return;
    const QString value = items->index(r, 1).data().toString();
    QList<bool> enabled;
    if (value == QLatin1String("Modbus Master"))
        enabled = {true, true, false, false};
    else if (value == QLatin1String("Modbus Slave"))
        enabled = {false, true, true, false};
    else if (value == QLatin1String("Free Port"))
        enabled = {false, false, false, true};
    else
        return;
    // item returns null for a row or cell that does not exist, so a shorter table is handled
    // without a row check.
    for (int k = 0; k < 4; ++k)
        if (QStandardItem* item = items->item(r + 2 + k, 1))
            item->setEnabled(enabled.at(k));
}

// Runs the change handler over the whole table once, so the enabled rows fit the stored protocol
// before the user edits anything. Rows other than the protocol row return at once.
int CNX783C::onUserParamTableFilled()
{
    if (!m_pUserParamModel)
        return 0;
    for (int r = 0; r < m_pUserParamModel->rowCount(); ++r)
        onUserParamValueChanged(m_pUserParamModel, m_pUserParamModel->index(r, 1));
    return m_pUserParamModel->rowCount();
}

CNX784_Free::CNX784_Free(QObject* parent) : CNX784(parent)
{
    init(QStringLiteral("NX784-FREE"));
    setModuleFileNameText(getModuleName() + QStringLiteral(".GSD"));
}

CNX784_Master::CNX784_Master(QObject* parent) : CNX784(parent)
{
    init(QStringLiteral("NX784-MASTER"));
    setModuleFileNameText(getModuleName() + QStringLiteral(".GSD"));
}

// Needs a word before the number: "DO 8 BIT" is cut to "DO 8" and gives 8, but "8 BIT" leaves no
// blank after trimming and gives 0.
int CNX784_Master::getBitChannelCount(const QString& name)
{
    const int bit = name.lastIndexOf(QLatin1String("BIT"));
    const QString before = (bit < 0 ? name : name.left(bit)).trimmed();
    const int blank = before.lastIndexOf(QLatin1Char(' '));
    return blank > 0 ? leadingNumber(before.mid(blank + 1).trimmed()) : 0;
}

CNX784_Slave::CNX784_Slave(QObject* parent) : CNX784(parent)
{
    init(QStringLiteral("NX784-SLAVE"));
    setModuleFileNameText(getModuleName() + QStringLiteral(".GSD"));
}

// Here the number has to come first: "16 BIT OUT" is cut to "16" and gives 16, while "DI 16 BIT"
// starts with letters and gives 0. This is the reverse of the word order CNX784_Master expects.
int CNX784_Slave::getBitChannelCount(const QString& name)
{
    const int bit = name.lastIndexOf(QLatin1String("BIT"));
    return leadingNumber((bit < 0 ? name : name.left(bit)).trimmed());
}

CNX709::CNX709(QObject* parent) : CMoudelOption(parent)
{
    init(QStringLiteral("NX709"));
    setModuleFileNameText(getModuleName() + QStringLiteral(".GSD"));
}

CBY_266::CBY_266(QObject* parent) : CNX709(parent)
{
    // The base constructor has already set the name and file of the NX709; these two calls put the
    // BY-266 in their place.
    init(QStringLiteral("BY-266"));
    setModuleFileNameText(getModuleName() + QStringLiteral(".GSD"));
}

// --- other makers' slaves ---------------------------------------------------------------------------

COtherDpModle::COtherDpModle(QObject* parent) : CMoudelOption(parent) {}

void COtherDpModle::setModuleFileName()
{
    QHWCatalogContainer* catalog = QHWCatalogContainer::getInstance();
    if (!catalog)
        return;
    const QString model = getModuleName();
    const QString known = catalog->GetGSDNameByModuleName(model);
    if (!known.isEmpty()) {
        setModuleFileNameText(known);
        return;
    }
    // Set before the folder is searched, so a missing folder or a search without a match still
    // leaves a usable name.
    setModuleFileNameText(model + QStringLiteral(".GSD"));
    if (!catalog->m_pGsd)
        return;
    const QDir folder(catalog->m_pGsd->GetOtherDeviceFileDir());
    if (!folder.exists())
        return;
    // Sorted by name, so the choice is the same each time when several files share a base name:
    // ABC.GSD is taken before ABC.GSE.
    const QFileInfoList files =
        folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& file : files) {
        const QString name = file.fileName();
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        // Splits at the last dot, so "A.B.gsd" has the base name "A.B". Files with no dot, or with
        // only a leading one, are passed over.
        if (dot > 0 && name.left(dot).compare(model, Qt::CaseInsensitive) == 0) {
            setModuleFileNameText(name.toUpper());
            return;
        }
    }
}

// A slave whose GSD file allows no diagnosis data gives null, so callers have to expect that.
const DIAGNOSEMODULE* COtherDpModle::getStDiagnose(const QString& name)
{
    if (!m_pGsdData || m_pGsdData->Max_Diag_Data_Len == 0)
        return nullptr;
    return CDiagnoseCfg::getInstance()->getOtherDPDiagnoseCfg(name, m_pGsdData->Max_Diag_Data_Len);
}

// Brings the first user parameter byte into line with the two option flags and leaves its other
// bits alone. A bit is written only if the GSD file defines its keyword: with both defined, DPV1
// on and fail-safe off, 0x05 becomes 0x85. The length test protects the access to byte 0.
void COtherDpModle::adjustPrmFromGSD()
{
    if (!m_pFrameContainer || !m_pFrameContainer->getDataContainer() || !m_pUserPrmData || m_uiUserPrmLen == 0)
        return;
    QHWCatalogContainer* catalog = QHWCatalogContainer::getInstance();
    const QString file = getModuleFileName();
    if (catalog->IsDefinedInGSDFileForModuleType(file, QStringLiteral("DPV1_Slave")))
        m_pUserPrmData[0] = m_bDPV1 ? quint8(m_pUserPrmData[0] | 0x80) : quint8(m_pUserPrmData[0] & ~0x80);
    if (catalog->IsDefinedInGSDFileForModuleType(file, QStringLiteral("Fail_Safe")))
        m_pUserPrmData[0] = m_bFailSafe ? quint8(m_pUserPrmData[0] | 0x40) : quint8(m_pUserPrmData[0] & ~0x40);
    m_byGroupIdent = 4;
}

// The ends include the padding and give the offsets, while the sums add up the plain data lengths.
// Two sub-modules with one 3-byte input entry each, starting from 0, get offsets 0 and 4, an end
// of 8 and a sum of 6. The arguments are added to, not reset.
void COtherDpModle::layoutSubModules(quint32& inputEnd, quint32& outputEnd, quint32& inputSum, quint32& outputSum)
{
    for (QDPModule* sub : qAsConst(m_subModules)) {
        if (!sub)
            continue;
        inputEnd = DPAlign(inputEnd);
        outputEnd = DPAlign(outputEnd);
        sub->m_uiInputOffset = inputEnd;
        sub->m_uiOutputOffset = outputEnd;
        inputSum += sub->m_usInputLength;
        outputSum += sub->m_usOutputLength;
        if (!sub->m_pCfgItems)
            continue;
        for (const tagModuleCfgItem* entry : *sub->m_pCfgItems) {
            if (!entry)
                continue;
            // A negative length counts as 0, since the cast to unsigned would turn it into a huge
            // one. The rounding has to match the cursor steps in createSubModuleChannels, or the
            // channels would run past the area laid out for their sub-module.
            if (entry->Kind == 1 || entry->Kind == 3)
                inputEnd += DPAlign(quint32(qMax(0, entry->InLen)));
            if (entry->Kind == 2 || entry->Kind == 3)
                outputEnd += DPAlign(quint32(qMax(0, entry->OutLen)));
        }
    }
    inputEnd = DPAlign(inputEnd);
    outputEnd = DPAlign(outputEnd);
}

// Leaves the finished page in m_pUserParamArea and does not add it to the tabs itself.
void COtherDpModle::createUserParamTab(QTabWidget* tabs)
{
    Q_UNUSED(tabs)
    if (!QHWCatalogContainer::getInstance() || !m_pGsdData)
        return;
    m_pUserParamArea = new QScrollArea;
    m_pUserParamWidget = new QWidget;
    auto* layout = new QVBoxLayout(m_pUserParamWidget);
    auto* options = new QHBoxLayout;
    auto* gridBox = new QWidget;
    auto* grid = new QGridLayout(gridBox);
    grid->setContentsMargins(10, 10, 0, 50);
    auto* sync = new QCheckBox(QStringLiteral("同步模式"));
    // The state is set before the signal is connected, so showing the stored value does not start
    // a project compile. The other options below keep the same order.
    sync->setChecked(isSyncRequested());
    connect(sync, &QCheckBox::stateChanged, this, &COtherDpModle::OnChkSynMode);
    auto* freeze = new QCheckBox(QStringLiteral("冻结模式"));
    freeze->setChecked(isFreezeRequested());
    connect(freeze, &QCheckBox::stateChanged, this, &COtherDpModle::OnChkFrozeSupp);
    auto* safeBox = new QWidget;
    auto* safeLayout = new QHBoxLayout(safeBox);
    safeLayout->setContentsMargins(0, 0, 0, 0);
    auto* failSafe = new QCheckBox(QStringLiteral("故障安全"));
    failSafe->setObjectName(QStringLiteral("FailSafeCheck"));
    failSafe->setChecked(m_bFailSafe);
    connect(failSafe, &QCheckBox::stateChanged, this, &COtherDpModle::OnChkFaildSafe);
    safeLayout->addWidget(failSafe);
    // The box and the check box are disabled separately. In Qt a child disabled on its own stays
    // so when its parent is enabled, so both have to be enabled before the option can be used; the
    // DP mode below works the same way.
    safeBox->setEnabled(false);
    failSafe->setEnabled(false);
    auto* modeBox = new QWidget;
    auto* modeLayout = new QHBoxLayout(modeBox);
    modeLayout->setContentsMargins(0, 9, 9, 9);
    modeLayout->addWidget(new QLabel(QStringLiteral("DP中断模式")));
    auto* mode = new QComboBox;
    mode->setObjectName(QStringLiteral("DpModeCombo"));
    mode->addItems({QStringLiteral("DPV0"), QStringLiteral("DPV1")});
    mode->setCurrentIndex(m_bDPV1 ? 1 : 0);
    connect(mode, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &COtherDpModle::onDpVModeChange);
    modeLayout->addWidget(mode);
    modeBox->setEnabled(false);
    mode->setEnabled(false);
    grid->addWidget(sync, 0, 0);
    grid->addWidget(freeze, 1, 0);
    grid->addWidget(safeBox, 0, 1);
    grid->addWidget(modeBox, 1, 1);
    options->addWidget(gridBox);
    options->addStretch();
    QTableView* view = newUserParamTable(m_pUserParamWidget);
    auto* countRow = new QHBoxLayout;
    countRow->addWidget(new QLabel(QStringLiteral("用户参数字节数:")));
    countRow->addWidget(new QLabel(QString::number(m_pGsdData->User_Prm_Data_Len)), 1);
    layout->addLayout(options);
    layout->addStretch();
    layout->addLayout(countRow);
    layout->addWidget(view, 100);
    // The table becomes read-only only if all three conditions hold; otherwise a double click or
    // typing opens the editor.
    const bool backup = HWGetRedundancyInfo(getModuleName()) == 1 && getRedundancyRole() == 1 && isRedundant();
    view->setEditTriggers(backup ? QAbstractItemView::NoEditTriggers
                                 : QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed);
    view->resize(view->sizeHint());
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_pUserParamArea->setWidgetResizable(true);
    m_pUserParamArea->setWidget(m_pUserParamWidget);
}

void COtherDpModle::OnChkSynMode(int state)
{
    setSyncRequest(state != 0);
    onProjectCompile(true);
}

void COtherDpModle::OnChkFrozeSupp(int state)
{
    setFreezeRequest(state != 0);
    onProjectCompile(true);
}

void COtherDpModle::OnChkFaildSafe(int state)
{
    // The flag is kept even when there are no parameter bytes yet; adjustPrmFromGSD can carry it
    // into the data later.
    m_bFailSafe = state != 0;
    if (!m_pUserPrmData || m_uiUserPrmLen == 0)
        return;
    m_pUserPrmData[0] = m_bFailSafe ? quint8(m_pUserPrmData[0] | 0x40) : quint8(m_pUserPrmData[0] & ~0x40);
    onProjectCompile(true);
}

void COtherDpModle::onDpVModeChange(int index)
{
    // Choosing the mode already in force changes nothing and avoids a needless compile.
    if (index == int(m_bDPV1))
        return;
    m_bDPV1 = index != 0;
    if (!m_pUserPrmData || m_uiUserPrmLen == 0)
        return;
    m_pUserPrmData[0] = m_bDPV1 ? quint8(m_pUserPrmData[0] | 0x80) : quint8(m_pUserPrmData[0] & ~0x80);
    onProjectCompile(true);
}

void COtherDpModle::SlotUserParametersWidgetItemChanged(QStandardItem* item)
{
    CDPModule::SlotUserParametersWidgetItemChanged(item);
}
