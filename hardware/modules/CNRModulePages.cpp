// The pages of a PC-based I/O module: device information, module
// parameters, channels (tree and parameter table), the online values of the
// channel variables, and the module's part of the project search.
#include "modules/CNRModule.h"

#include "core/FindHelpers.h"
#include "core/HWHelpers.h"
#include "core/NodeUi.h"
#include "core/PLCChannel.h"
#include "core/ParameterDelegates.h"
#include "core/QHWContainer.h"
#include "modules/ChannelTree.h"

#include <base/Local8.h>
#include <hwcatalog/CModCFG.h>
#include <hwcatalog/HWCatalogFunc.h>
#include <hwcatalog/CStringTableSys.h>
#include <hwcatalog/QHwDeviceInfos.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/VarContainers.h>
#include <projdata/CPhysicalPointDB.h>
#include <projdata/CStation.h>
#include <projdata/Messages.h>
#include <sharedinfo/COptionsInfo.h>

#include <common/UiHost.h>

#include <QDebug>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSet>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>
#include <QtEndian>


namespace {

// Page titles double as keys: addChannleVar and refreshChannleVar compare the active tab's text
// with kChannelPage. Taking a title from its constant everywhere keeps the tab and these
// comparisons in step.
const char* const kDeviceInfoPage = "设备信息";
const char* const kParamPage = "模块参数";
const char* const kChannelPage = "通道参数信息";
// The places of the channel and diagnosis pages among the view's pages.
constexpr int kChannelPageIndex = 2;
// Both indexes follow the order in which onOpenModule calls the page builders: device information
// 0, parameters 1, channels 2, diagnosis 3. Reordering those calls means changing the constants
// too, since find passes them along with its hits.
constexpr int kDiagnosisPageIndex = 3;

QString translated(const QString& text)
{
    return CStringTableSys::getInstance()->GetStringTableValue(text);
}

// QStandardItem is editable by default, so the flag is set explicitly; a parameter row asks for an
// editable cell only for its value.
QStandardItem* cell(const QString& text, bool editable = false)
{
    auto* item = new QStandardItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    item->setEditable(editable);
    return item;
}

bool matches(const QString& field, const QString& text, char exact, char caseSensitive)
{
    return HWFindMatches(field, text, exact, caseSensitive);
}

}  // namespace

// Needs the catalog record: without m_pModuleInfo the user gets a warning and no page is built, as
// the parameter rows take their names, defaults and limits from it.
bool CNRModule::onOpenModule(QTabWidget* tabs, QString pageName, int pageIndex)
{
    Q_UNUSED(pageIndex)
    if (pageName.isEmpty())
        pageName = getModuleName();
    if (!m_pModuleInfo) {
        HWMessageBox(vp::ui::Icon::Warning, QStringLiteral("警告"), QStringLiteral("操作失败！"));
        return false;
    }
    // The pointer itself is passed by address, so tabs may hold another value afterwards. It is
    // therefore tested again, and the page builders work on what createTab left in it.
    createTab(&tabs);
    if (!tabs)
        return false;
    createDeviceInfoTab(tabs);
    createModuleParamTab(tabs);
    createChannelTab(tabs);
    addDiagnoseView(tabs);
    setSubEdited(tabs, getIsEdit());
    tabs->show();
    return true;
}

void CNRModule::createDeviceInfoTab(QTabWidget* tabs)
{
    if (!tabs)
        return;
    QFormLayout* form = nullptr;
    QScrollArea* page = HWNewFormPage(form);
    if (QWidget* inner = page->widget())
        inner->setFocusPolicy(Qt::StrongFocus);
    m_pDeviceInfoForm = form;
    const QList<tagHWDevInfoItem*> rows = QHwDeviceInfos::getInstance()->getDeviceInfo(getModuleName());
    for (const tagHWDevInfoItem* row : rows) {
        // The catalog's own text has priority; only a blank value is looked up through the row's
        // RefKey for this module.
        QString text = row->Value.trimmed();
        if (text.isEmpty())
            text = GetModuleInfoText(this, row->RefKey);
        form->addRow(row->Caption.trimmed(), new QLabel(text));
    }
    // Offsets are kept in bits but shown as byte addresses: a bit offset of 64 appears as %IB8.
    // The value -1 stands for an area without a place and is shown as not configured.
    form->addRow(QStringLiteral("输入地址"),
                 new QLabel(m_iInputBitOffset == -1 ? QStringLiteral("未配置")
                                                    : QStringLiteral("%IB%1").arg(m_iInputBitOffset / 8)));
    form->addRow(QStringLiteral("输出地址"),
                 new QLabel(m_iOutputBitOffset == -1 ? QStringLiteral("未配置")
                                                     : QStringLiteral("%QB%1").arg(m_iOutputBitOffset / 8)));
    tabs->addTab(page, QString::fromUtf8(kDeviceInfoPage));
}

// Builds one table row for a stored parameter by searching the sections of all catalog entries for
// the item's ParamId; the first match wins. It returns false and leaves row untouched when no
// section matches, so callers must append only on true. The module page and the channel table both
// use it.
bool CNRModule::parameterRow(const tagCFG_PARAM* params, quint16 paramCount, int itemIndex, const _tagCCParam& item,
                             QList<QStandardItem*>& row) const
{
    for (quint16 e = 0; params && e < paramCount; ++e) {
        const tagCFG_PARAM& entry = params[e];
        for (quint32 d = 0; entry.Sections && d < entry.SectionCount; ++d) {
            const tagCFG_PARAM_SECTION& desc = entry.Sections[d];
            if (quint32(desc.Id) != item.ParamId)
                continue;
            // ItemNo counts from 1 and chooses only the entry that lends its name: ItemNo 3 shows
            // params[2].Name. Outside 1 to paramCount the name comes from the entry in which the
            // section was found. Value, default and limits come from that found entry in either
            // case.
            const int at = item.ItemNo >= 1 && item.ItemNo <= paramCount ? item.ItemNo - 1 : e;
            const QString name = vp::local8::fromField(params[at].Name, sizeof params[at].Name);
            QString value, def, max, min;
            // The value as the catalog reads it (GetSymbolicString), so that
            // the page, its editors and every other reader agree on a value.
            qint64 number = 0;
            const bool hasNumber = GetParamItemNumber(item, number);
            const QString shown = GetSymbolicString(entry, int(d), item);
            // 255 stays for a section class other than 0, 1 or 2; such a row still appears, with
            // its name but with empty value, default and limit cells.
            int kind = 255;
            switch (desc.Class) {
            case 0:
                kind = 0;
                // An item that yields no number leaves the value cell empty, while default and
                // limits are still shown.
                if (hasNumber)
                    value = shown;
                def = QString::number(desc.Simple.Default);
                max = QString::number(desc.Simple.Max);
                min = QString::number(desc.Simple.Min);
                break;
            case 1:
                kind = 1;
                if (hasNumber && !shown.isEmpty())
                    value = translated(shown);
                // The symbolic default counts from 1, so a default of 2 shows Symbols[1]. Zero, or
                // a number above SymbolCount, would index outside the array and leaves the default
                // cell empty instead.
                if (desc.Symbolic.Default >= 1 && quint32(desc.Symbolic.Default) <= desc.Symbolic.SymbolCount &&
                    desc.Symbolic.Symbols)
                    def = translated(
                        vp::local8::fromField(desc.Symbolic.Symbols[desc.Symbolic.Default - 1].Text, 33));
                break;
            case 2:
                kind = 2;
                value = shown;
                if (desc.String.Text)
                    def = translated(vp::local8::decode(desc.String.Text, desc.String.Length));
                break;
            default:
                break;
            }
            QStandardItem* valueCell = cell(value, true);
            // A symbolic row displays translated text, which is not the stored value, so the raw
            // number travels with the cell in role 256. Other kinds get no such role.
            if (kind == 1 && hasNumber)
                valueCell->setData(qint32(number), 256);
            // Roles 257 to 260 tie the cell to its source: catalog entry, section within it, kind,
            // and index of the item in the caller's list. onChannleSelected replaces 257 and 260
            // for the channel table.
            valueCell->setData(int(e), 257);
            valueCell->setData(int(d), 258);
            valueCell->setData(kind, 259);
            valueCell->setData(itemIndex, 260);
            // The order must match the header labels set in createModuleParamTab and
            // createChannelTab. The value has to stay in column 1, where the delegates are
            // installed and where onModelParaChange looks.
            row = {cell(name), valueCell, cell(def), cell(max), cell(min)};
            return true;
        }
    }
    return false;
}

void CNRModule::createModuleParamTab(QTabWidget* tabs)
{
    if (!tabs || !m_pModuleInfo)
        return;
    auto* view = new QTableView;
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Without mouse tracking the view reports entered and viewportEntered only while a button is
    // held, and the tooltips connected below would not follow the pointer.
    view->setMouseTracking(true);
    auto* model = new QStandardItemModel(view);
    for (int i = 0; i < m_listParamItems.size(); ++i) {
        const _tagCCParam* item = m_listParamItems.at(i);
        QList<QStandardItem*> row;
        // Null items and items without a catalog section get no row, so a row number can differ
        // from the list index. If item 1 of three is skipped, row 1 shows item 2; role 260 then
        // holds 2.
        if (item && parameterRow(m_pModuleInfo->Params, m_pModuleInfo->ParamCount, i, *item, row))
            model->appendRow(row);
    }
    model->setHorizontalHeaderLabels({QStringLiteral("参数名称"), QStringLiteral("参数值"), QStringLiteral("默认值"),
                                      QStringLiteral("最大值"), QStringLiteral("最小值")});
    view->setModel(model);
    // Connected once the rows are in place, so that only later changes of a cell reach
    // onModelParaChange and ask for a compile.
    connect(model, &QStandardItemModel::itemChanged, this, &CNRModule::onModelParaChange);
    // The delegate gets the address of the module's own list, not a copy, and sits on column 1
    // alone, the one column parameterRow makes editable.
    view->setItemDelegateForColumn(1, new CModelParametersDelegate(view, m_pModuleInfo, &m_listParamItems));
    view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    connect(view, &QTableView::entered, this, &CUnknown::onShowToolTip);
    connect(view, &QTableView::viewportEntered, this, &CNRModule::onEnterView);
    m_pModuleParamView = view;
    tabs->addTab(view, QString::fromUtf8(kParamPage));
}

// Builds two stacked parts: a tree with one top-level item and a six-column row per channel, and
// below it an empty parameter table that onChannleSelected fills. Other methods address the tree's
// columns by number (1 name, 4 online value, 5 comment), so a moved column must be changed there
// as well.
void CNRModule::createChannelTab(QTabWidget* tabs)
{
    if (!tabs)
        return;
    auto* splitter = new QSplitter(Qt::Vertical);
    auto* basic = new QGroupBox(QStringLiteral("通道基本参数"), splitter);
    auto* detail = new QGroupBox(QStringLiteral("通道详细参数"), splitter);
    tabs->addTab(splitter, QString::fromUtf8(kChannelPage));

    auto* tree = new CAutoExpandTreeView(basic, this);
    (new QVBoxLayout(basic))->addWidget(tree);
    auto* model = new QStandardItemModel(tree);
    auto* top = new QStandardItem(DisplayName());
    top->setEditable(false);
    int number = 1;
    for (const CPLCChannel* channel : qAsConst(m_mapChannels)) {
        // The visible number is a running count, while role 257 keeps the real channelNo for
        // lookups in m_mapChannels. Channels numbered 1 and 5 are shown as 1 and 2, and the second
        // row carries 5 in the role.
        auto* no = new QStandardItem(QString::number(number++));
        no->setData(int(channel->channelNo), 257);
        no->setEditable(false);
        auto* name = new QStandardItem(channel->name);
        auto* type = new QStandardItem(channel->typeName);
        type->setEditable(false);
        auto* address = new QStandardItem(channel->address);
        address->setEditable(false);
        auto* online = new QStandardItem(QString());
        online->setEditable(false);
        // Name and comment are the two cells left editable; onChannelDataChange handles exactly
        // these columns, 1 and 5.
        auto* comment = new QStandardItem(channel->comment);
        top->appendRow({no, name, type, address, online, comment});
    }
    model->appendRow(top);
    model->setHorizontalHeaderLabels({QStringLiteral("通道号"), QStringLiteral("通道名称"), QStringLiteral("通道类型"),
                                      QStringLiteral("通道地址"), QStringLiteral("在线值"), QStringLiteral("通道说明")});
    tree->setModel(model);
    tree->header()->setDefaultAlignment(Qt::AlignCenter);
    tree->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed);
    // Online values are hidden while the main window's edit flag is set; showOrHidePVField
    // switches the column later.
    tree->setColumnHidden(4, GetMainWinEditFlag() != 0);
    connect(tree, &QTreeView::clicked, this, &CNRModule::onChannleSelected);
    connect(model, &QStandardItemModel::itemChanged, this, &CNRModule::onChannelDataChange);
    tree->expandAll();
    m_pChannelTree = tree;
    m_pChannelModel = model;

    auto* table = new QTableView(detail);
    (new QVBoxLayout(detail))->addWidget(table);
    auto* params = new QStandardItemModel(table);
    params->setHorizontalHeaderLabels({QStringLiteral("参数名"), QStringLiteral("参数值"), QStringLiteral("默认值"),
                                       QStringLiteral("最大值"), QStringLiteral("最小值")});
    table->setModel(params);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_pChannelParamView = table;
}

void CNRModule::onChannleSelected(QModelIndex current)
{
    if (!m_pChannelParamView || !current.isValid())
        return;
    // A click may land on any column, but only column 0 carries the channel number. The top-level
    // item has no such role, so it reads as 0 and is turned away below.
    const QModelIndex first = current.sibling(current.row(), 0);
    const quint16 number = quint16(first.data(257).toInt());
    CPLCChannel* channel = m_mapChannels.value(number, nullptr);
    // Channels is indexed with number - 1, so the number must lie within 1 to ChannelCount even
    // when the map knows the channel.
    if (!channel || !m_pModuleInfo || number == 0 || number > m_pModuleInfo->ChannelCount)
        return;
    auto* model = qobject_cast<QStandardItemModel*>(m_pChannelParamView->model());
    if (!model)
        return;
    const QSignalBlocker block(model);
    model->removeRows(0, model->rowCount());
    const tagMOD_CHAN_PARAM& desc = m_pModuleInfo->Channels[number - 1];
    for (int i = 0; i < channel->itemCount; ++i) {
        QList<QStandardItem*> row;
        if (channel->items && parameterRow(desc.Params, desc.ParamCount, i, channel->items[i], row)) {
            // Two roles change meaning after parameterRow: 257 becomes the index of the item
            // within the channel and 260 the zero-based channel index. For the third item of
            // channel 4 they hold 2 and 3.
            row.at(1)->setData(i, 257);
            row.at(1)->setData(int(number) - 1, 260);
            model->appendRow(row);
        }
    }
    // One table serves all channels in turn, so each selection installs a delegate bound to the
    // channel now shown; an earlier one would still refer to the previous channel.
    m_pChannelParamView->setItemDelegateForColumn(
        1, new CChannleParametersDelegate(m_pChannelParamView, m_pModuleInfo, channel));
    // Dropping the connection first keeps it single. Otherwise each selection would add one more,
    // and a single edit would call onModelParaChange several times.
    disconnect(model, &QStandardItemModel::itemChanged, this, &CNRModule::onModelParaChange);
    connect(model, &QStandardItemModel::itemChanged, this, &CNRModule::onModelParaChange);
}

// Serves the module table and the channel table alike; changes outside the value column are
// ignored.
void CNRModule::onModelParaChange(QStandardItem* item)
{
    // The delegates have written the value into the item already; the cell
    // shows it, the download changes.
    if (!item || item->column() != 1)
        return;
    onProjectCompile(true);
}

// Takes an edit of the channel tree into the channel and its physical variable. The top-level item
// has no parent and is ignored, as is a row whose number finds no channel.
void CNRModule::onChannelDataChange(QStandardItem* item)
{
    QHWContainer* hw = GetCurHWContainer();
    if (!item || !hw || !item->parent())
        return;
    QStandardItem* first = item->parent()->child(item->row(), 0);
    const quint16 number = first ? quint16(first->data(257).toInt()) : 0;
    CPLCChannel* channel = m_mapChannels.value(number, nullptr);
    if (!channel)
        return;
    // Putting the old name back with setText would emit itemChanged and enter this slot again, so
    // the model stays silent until the slot returns.
    const QSignalBlocker block(item->model());
    if (item->column() == 1) {
        const QString text = item->text();
        if (text == channel->name)
            return;
        // Physical variables are looked up by upper-case name, so changing "Ai1" to "AI1" keeps
        // the same key. Such a change skips the name check and marks the project as changed only;
        // a really different name is checked and asks for a compile.
        if (text.compare(channel->name, Qt::CaseInsensitive) != 0) {
            QString message;
            if (!hw->checkVarName(text, message)) {
                // On a refused name the cell returns to the channel's current name, and neither
                // the channel nor the variables are touched.
                item->setText(channel->name);
                return;
            }
            // The old name is copied before the channel is overwritten, because UpdatePhysicalVars
            // needs both names to find and rename the variable.
            const QString old = channel->name;
            channel->name = text;
            hw->UpdatePhysicalVars(old, text);
            onProjectCompile(true);
            return;
        }
        const QString old = channel->name;
        channel->name = text;
        hw->UpdatePhysicalVars(old, text);
        onProjectChange(true);
    } else if (item->column() == 5) {
        // A comment is taken without a check and does not ask for a compile.
        channel->comment = item->text();
        hw->UpdatePhysicalComment(channel->name, channel->comment);
        onProjectChange(true);
    }
}

// Collects the variables of the channels on display and hands them over together with the tree. It
// acts only while the channel page is the active one.
void CNRModule::addChannleVar()
{
    if (getActiveTabSheet() != QString::fromUtf8(kChannelPage))
        return;
    QHWContainer* hw = GetCurHWContainer();
    if (!hw) {
        qDebug() << "NULL == pHWContainer";
        return;
    }
    // The names the channel tree shows, row by row under its top-level item.
    QList<CBaseDB*> vars;
    // A missing model ends the loop at once, so the registration below then receives an empty
    // list.
    for (int t = 0; m_pChannelModel && t < m_pChannelModel->rowCount(); ++t) {
        const QStandardItem* top = m_pChannelModel->item(t);
        for (int r = 0; top && r < top->rowCount(); ++r) {
            const QStandardItem* name = top->child(r, 1);
            if (!name || name->text().isEmpty())
                continue;
            // Keys of the variable map are upper-case, whatever case the tree shows. A name
            // without a variable is left out.
            if (CPhysicalPointDB* point = hw->GetPhyVars()->value(name->text().toUpper(), nullptr))
                vars.append(point);
        }
    }
    registerChannelVars(vars, m_pChannelTree);
}

void CNRModule::refreshChannleVar()
{
    if (getActiveTabSheet() != QString::fromUtf8(kChannelPage) || !m_pChannelModel)
        return;
    QHWContainer* hw = GetCurHWContainer();
    if (!hw) {
        qDebug() << "NULL == pHWContainer";
        return;
    }
    // createChannelTab puts all channel rows under a single top-level item, so row 0 is enough
    // here.
    QStandardItem* top = m_pChannelModel->item(0);
    for (int r = 0; top && r < top->rowCount(); ++r) {
        QStandardItem* name = top->child(r, 1);
        QStandardItem* value = top->child(r, 4);
        if (!name || !value || name->text().isEmpty())
            continue;
        CPhysicalPointDB* point = hw->GetPhyVars()->value(name->text().toUpper(), nullptr);
        if (!point)
            continue;
        // setText and setForeground would each emit itemChanged and run onChannelDataChange for a
        // cell no user has edited.
        const QSignalBlocker block(m_pChannelModel);
        const bool debug = point->IsDebugVar();
        // A debug variable shows both values: online 5 and debug 7 give "5<7>". Passing both to
        // one arg call keeps a percent sign in the first from being taken for a placeholder.
        value->setText(debug ? QStringLiteral("%1<%2>").arg(point->GetOnlineValue(), point->GetDebugValue())
                             : point->GetOnlineValue());
        // Black is written again on every refresh, so a variable that is no longer forced or
        // debugged loses its colour. Forcing outranks debugging when both apply.
        QColor colour = Qt::black;
        if (point->HasMemberForced())
            colour = COptionsInfo::GetClrManualVar();
        else if (debug)
            colour = QColor(0, 192, 192);
        name->setForeground(colour);
        value->setForeground(colour);
    }
}

void CNRModule::showOrHidePVField(bool show)
{
    CUnknown::showOrHidePVField(show);
    if (!m_pChannelTree)
        return;
    m_pChannelTree->setColumnHidden(4, !show);
    // Hiding also has to undo the colours from refreshChannleVar, because the name column stays
    // visible and would keep the last online state.
    if (show || !m_pChannelModel)
        return;
    const QSignalBlocker block(m_pChannelModel);
    QStandardItem* top = m_pChannelModel->item(0);
    for (int r = 0; top && r < top->rowCount(); ++r) {
        QStandardItem* name = top->child(r, 1);
        if (!name || name->text().isEmpty())
            continue;
        name->setForeground(Qt::black);
        if (QStandardItem* value = top->child(r, 4))
            value->setForeground(Qt::black);
    }
}

void CNRModule::setEdited(bool edited)
{
    // The edit state is read from the main window's flag instead of the argument. Nothing happens
    // until the module's view is visible and all three item views exist.
    Q_UNUSED(edited)
    if (!getModuleViewVisible() || !m_pModuleParamView || !m_pChannelTree || !m_pChannelParamView)
        return;
    // Items keep their editable flag outside edit mode; having no triggers is what stops a double
    // click or key from opening an editor.
    const QAbstractItemView::EditTriggers triggers =
        GetMainWinEditFlag() != 0 ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                  : QAbstractItemView::NoEditTriggers;
    m_pModuleParamView->setEditTriggers(triggers);
    m_pChannelTree->setEditTriggers(triggers);
    m_pChannelParamView->setEditTriggers(triggers);
}

void CNRModule::onEnterView()
{
    // The cursor position is global, whereas indexAt expects viewport coordinates. Over an empty
    // part of the table it gives an invalid index, which is passed on.
    if (m_pModuleParamView)
        CAppGlobalFunc::TreeViewShowTip(
            m_pModuleParamView->indexAt(m_pModuleParamView->viewport()->mapFromGlobal(vp::ui::cursorPos())));
}

QString CNRModule::getCurrentSelectText()
{
    if (!m_pChannelTree)
        return QString();
    // The widget on the current cell is tried first, then the first line edit found below the
    // tree. With no line edit open the result is empty.
    auto* edit = qobject_cast<QLineEdit*>(m_pChannelTree->indexWidget(m_pChannelTree->currentIndex()));
    if (!edit)
        edit = m_pChannelTree->findChild<QLineEdit*>();
    return edit ? edit->selectedText() : QString();
}

void CNRModule::collectChannelMatches(const QString& text)
{
    HWCollectChannelHits(m_mapChannels, text, m_channelHits);
}

void CNRModule::collectDiagVarMatches(const QString& text, QMultiMap<int, int>& hits)
{
    HWCollectDiagVarHits(this, text, hits);
}

int CNRModule::findVarRow(const QString& text) const
{
    return HWFindDiagVarRow(this, text);
}

void CNRModule::reportFindHit(const QString& text, const QString& description, const QString& name, int row,
                              int column, int viewCode, int page, int counter)
{
    HWReportFindHit(this, text, description, name, row, column, viewCode, page, counter);
}

void CNRModule::findDiagnosisVars(const QString& text, char wholeWord, char caseSensitive, int viewCode,
                                  QMultiMap<int, int>& hits)
{
    // This count starts at 0 and is independent of the one find uses for its channel hits.
    int counter = 0;
    HWFindDiagnosisVars(
        this, text, wholeWord, caseSensitive, viewCode, kDiagnosisPageIndex, hits, counter,
        [this](const QString& t, QMultiMap<int, int>& h) { collectDiagVarMatches(t, h); },
        [this](const QString& name) { return findVarRow(name); });
}

void CNRModule::find(const QString& text, char wholeWord, char caseSensitive, bool all)
{
    if (!text.isEmpty()) {
        // Fills m_channelHits, which the loop below reads by channel number, so it has to run
        // first.
        collectChannelMatches(text);
        int counter = 0;
        for (const CPLCChannel* channel : qAsConst(m_mapChannels)) {
            // The whole-word and case flags take effect here, as collectChannelMatches receives
            // only the text. One matching field of the three is enough.
            if (!(matches(channel->name, text, wholeWord, caseSensitive) ||
                  matches(channel->address, text, wholeWord, caseSensitive) ||
                  matches(channel->comment, text, wholeWord, caseSensitive)))
                continue;
            const int row = channel->channelNo;
            const QString description =
                QStringLiteral("%1 第%2通道 %3").arg(DisplayName()).arg(channel->channelNo).arg(channel->name);
            // Entries with the same key lie next to each other, so the walk starts at the first
            // and stops when the key changes. A channel with columns 1 and 5 collected is reported
            // twice, with consecutive counters.
            for (auto it = m_channelHits.constFind(row); it != m_channelHits.cend() && it.key() == row; ++it)
                reportFindHit(text, description, channel->name, row, it.value(), 2, kChannelPageIndex, counter++);
        }
        findDiagnosisVars(text, wholeWord, caseSensitive, 1, m_diagHits);
    }
    // Runs for an empty text too; that case skips only the module's own search.
    CUnknown::find(text, wholeWord, caseSensitive, all);
}
