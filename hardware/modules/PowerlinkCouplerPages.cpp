// The POWERLINK coupler's pages: the module base's page, "设备参数" (one field
// per top-level parameter: a spin box between the limits, or a combo box of
// the choices), the channel page "通道" (one group per module, built as the
// fourth tab and kept hidden), the diagnosis page; the online values of the
// channel page and the search of channels and diagnosis variables.
#include "modules/PowerlinkCoupler.h"

#include "core/Channels.h"
#include "core/HWHelpers.h"
#include "core/NodeUi.h"
#include "core/QHWContainer.h"
#include "fieldbus/powerlink_adapter/DeviceDescRecord.h"
#include "modules/BusHeads.h"
#include "modules/ChannelTree.h"
#include "modules/PWModule.h"

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CPhysicalPointDB.h>
#include <projdata/Messages.h>

#include <QComboBox>
#include <QDebug>
#include <QFormLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>

namespace {

// Compared with the active tab's text by the online value functions, so the tab title in
// onOpenModule has to come from this same constant.
const char* const kChannelPage = "通道";

// A whole-word search compares the entire field, not a word inside it: "ai1" finds "AI1" when case
// is ignored, but never "AI1 spare". Both flags are chars, and any nonzero value counts as set.
bool matches(const QString& field, const QString& text, char wholeWord, char caseSensitive)
{
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    return wholeWord ? field.compare(text, cs) == 0 : field.contains(text, cs);
}

}  // namespace

bool CNX780C::onOpenModule(QTabWidget* tabs, QString pageName, int pageIndex)
{
    if (pageName.isEmpty())
        pageName = getModuleName();
    if (!m_pNodeRecord) {
        HWMessageBox(vp::ui::Icon::Warning, QStringLiteral("警告"), QStringLiteral("操作失败！"));
        return false;
    }
    // Receives the address of the pointer, so tabs may be different afterwards; that is why it is
    // tested only after this call.
    createTab(&tabs);
    if (!tabs || !CModule::onOpenModule(tabs, pageName, pageIndex))
        return false;

    // "设备参数": the top-level parameters.
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    form->setVerticalSpacing(10);
    form->setHorizontalSpacing(10);
    form->setLabelAlignment(Qt::AlignLeft);
    const PwlArray<DeviceParamDef>& defs = m_pNodeRecord->params;
    for (quint32 i = 0; i < defs.size(); ++i) {
        const DeviceParamDef& def = defs.at(i);
        if (def.parentGroup != -1)
            continue;
        QWidget* field = nullptr;
        if (def.kind == DeviceParamDef::Numeric) {
            // A numeric parameter without a stored value gets no field at all, so the page never
            // shows a number that m_paramValues does not hold.
            if (!m_paramValues.contains(def.key))
                continue;
            auto* spin = new QSpinBox;
            // The limits go in before the value. A QSpinBox starts with the range 0 to 99, so a
            // stored 500 under limits 0 to 1000 would be cut to 99 if it were set first.
            spin->setMinimum(def.lowLimit.toInt());
            spin->setMaximum(def.highLimit.toInt());
            spin->setValue(m_paramValues.value(def.key).toInt());
            // Connected only after setValue, so that filling in the stored value does not reach
            // the slot and mark the project for compiling. The combo box below follows the same
            // order.
            connect(spin, &QSpinBox::textChanged, this, &CNX780C::SlotParamItemChanged);
            field = spin;
        } else if (def.kind == DeviceParamDef::Enumerated) {
            auto* combo = new QComboBox;
            const QString stored = m_paramValues.value(def.key);
            const ParamValueTable& table = def.table;
            // Entry c of the box is choice c of the table, with the choice's id as item data.
            // Without a table the loop ends at once and the box stays empty.
            for (quint32 c = 0; def.hasTable && c < table.count(); ++c) {
                combo->addItem(table.nameAt(int(c)), table.choices()[c].id);
                // The stored value is the id as decimal text, the form SlotParamItemChanged
                // writes. When no id equals it, the box stays on its first entry and the stored
                // value is left alone.
                if (QString::number(table.choices()[c].id) == stored)
                    combo->setCurrentIndex(int(c));
            }
            connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                    &CNX780C::onParamComboChanged);
            field = combo;
        } else {
            continue;
        }
        if (!def.description.isEmpty())
            field->setToolTip(def.description);
        field->setMaximumWidth(150);
        // The index into the whole parameter list, not the form row, since skipped parameters take
        // no row. With a nested parameter at index 1, the fields for 0 and 2 are neighbours but
        // carry 0 and 2. SlotParamItemChanged finds the parameter through it.
        field->setProperty("PARAMINDEX", int(i));
        form->addRow(def.name, field);
    }
    m_pParamPage = page;
    tabs->addTab(page, QStringLiteral("设备参数"));

    // "通道": the modules' channels; the page stays hidden.
    m_pChannelView = new CAutoExpandTreeView(nullptr, this);
    m_pChannelModel = new QStandardItemModel(m_pChannelView);
    // Filled before the view gets the model and before itemChanged is connected, so the view reads
    // finished rows and the fill is not taken for an edit.
    fillChannelRows();
    m_pChannelView->setModel(m_pChannelModel);
    // Column 4 holds the online value, which has no use while editing; showOrHidePVField switches
    // the same column later.
    m_pChannelView->setColumnHidden(4, getIsEdit());
    m_pChannelView->header()->setDefaultAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    m_pChannelView->expandAll();
    connect(m_pChannelModel.data(), &QStandardItemModel::itemChanged, this, &CNX780C::SlotChannelWidgetItemChanged);
    tabs->insertTab(channelPageIndex(), m_pChannelView, QString::fromUtf8(kChannelPage));
    // Asked for again because insertTab appends when the wanted index is out of range, so the real
    // position can differ from channelPageIndex().
    const int channelTab = tabs->indexOf(m_pChannelView);
    tabs->setTabEnabled(channelTab, false);
    tabs->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab:disabled {width: 0;color: transparent;}"));
    // The style sheet alone leaves an empty tab stub under some styles.
    tabs->setTabVisible(channelTab, false);

    setSubEdited(tabs, getIsEdit());
    return true;
}

// Rebuilds the tree from m_modules: row r at the top is module r, and child row k is its channel
// k. channelOfRow relies on this order to get from a cell back to its channel.
void CNX780C::fillChannelRows()
{
    if (!m_pChannelModel)
        return;
    const QSignalBlocker block(m_pChannelModel.data());
    m_pChannelModel->clear();
    m_pChannelModel->setHorizontalHeaderLabels({QStringLiteral("通道号"), QStringLiteral("通道名称"),
                                                QStringLiteral("通道类型"), QStringLiteral("通道地址"),
                                                QStringLiteral("在线值"), QStringLiteral("通道说明")});
    for (QPWModule* module : qAsConst(m_modules)) {
        auto* top = new QStandardItem(module->name);
        top->setEditable(false);
        m_pChannelModel->appendRow(top);
        for (QPWChannel* channel : qAsConst(module->channels)) {
            // Overwrites the channel object itself, not just the cell, so an earlier comment is
            // gone after each fill.
            channel->comment = QStringLiteral("系统变量");
            QList<QStandardItem*> row = {new QStandardItem(QString::number(channel->channelNo)),
                                         new QStandardItem(channel->name),
                                         new QStandardItem(HWGetIECTypeName(channel->typeId)),
                                         new QStandardItem(channel->address), new QStandardItem(QString()),
                                         new QStandardItem(channel->comment)};
            for (QStandardItem* cell : row)
                cell->setEditable(false);
            top->appendRow(row);
        }
    }
}

// --- edits -------------------------------------------------------------------------------

void CNX780C::onParamComboChanged(int index)
{
    auto* combo = qobject_cast<QComboBox*>(sender());
    // A direct call keeps sender() pointing at the combo box, which the slot needs to find the
    // parameter. The text passed here is not stored for a combo box.
    SlotParamItemChanged(combo && index >= 0 ? combo->itemText(index) : QString());
}

void CNX780C::SlotParamItemChanged(QString strText)
{
    QObject* field = sender();
    if (!field || !m_pNodeRecord)
        return;
    const int index = field->property("PARAMINDEX").toInt();
    if (index < 0 || quint32(index) >= m_pNodeRecord->params.size())
        return;
    const ParamKeyPath& key = m_pNodeRecord->params.at(quint32(index)).key;
    // A combo box stores the id of the choice, not its label: an entry "Fast" with id 3 is kept as
    // "3". A spin box stores its text as it stands.
    if (auto* combo = qobject_cast<QComboBox*>(field))
        m_paramValues.insert(key, QString::number(combo->currentData().toInt()));
    else
        m_paramValues.insert(key, strText);
    onProjectCompile(true);
}

// Returns null for a null item, for a module's own row, which has no parent, and for a row past
// the module's channels.
QPWChannel* CNX780C::channelOfRow(const QStandardItem* item) const
{
    const QStandardItem* group = item ? item->parent() : nullptr;
    if (!group)
        return nullptr;
    const QPWModule* module = m_modules.value(group->row(), nullptr);
    // The row number is trusted only if the module there still bears the group's name; otherwise
    // the first module of that name is taken.
    if (!module || module->name != group->text()) {
        module = nullptr;
        for (const QPWModule* m : m_modules)
            if (m->name == group->text()) {
                module = m;
                break;
            }
    }
    return module ? module->channels.value(item->row(), nullptr) : nullptr;
}

void CNX780C::SlotChannelWidgetItemChanged(QStandardItem* item)
{
    QPWChannel* channel = channelOfRow(item);
    QHWContainer* hw = GetCurHWContainer();
    if (!channel || !hw)
        return;
    // Keeps the setText below, which puts a refused name back, from entering this slot again.
    const QSignalBlocker block(item->model());
    if (item->column() == 1) {
        const QString text = item->text();
        const QString old = channel->name;
        if (text == old)
            return;
        // A change of case only, "ai1" to "AI1", skips the name check and marks the project as
        // changed, not as needing a compile. Physical variables are looked up by upper-case name,
        // so the key stays the same.
        if (text.compare(old, Qt::CaseInsensitive) == 0) {
            channel->name = text;
            hw->UpdatePhysicalVars(old, text);
            onProjectChange(true);
            return;
        }
        QString message;
        // A refused name leaves the channel and its physical variable untouched; only the cell is
        // set back.
        if (!hw->checkVarName(text, message)) {
            item->setText(old);
            return;
        }
        channel->name = text;
        hw->UpdatePhysicalVars(old, text);
        onProjectCompile(true);
    } else if (item->column() == 5) {
        channel->comment = item->text();
        onProjectChange(true);
    }
}

// --- online values -----------------------------------------------------------------------

void CNX780C::addChannleVar()
{
    if (getActiveTabSheet() != QString::fromUtf8(kChannelPage))
        return;
    QHWContainer* hw = GetCurHWContainer();
    if (!hw) {
        qDebug() << "NULL == pHWContainer";
        return;
    }
    QList<CBaseDB*> vars;
    // Channels without a name, or whose upper-case name has no physical variable, are left out;
    // the rest are registered in channel order.
    for (const QPWChannel* channel : channels())
        if (!channel->name.isEmpty())
            if (CPhysicalPointDB* point = hw->GetPhyVars()->value(channel->name.toUpper(), nullptr))
                vars.append(point);
    registerChannelVars(vars, m_pChannelView);
}

void CNX780C::refreshChannleVar()
{
    QHWContainer* hw = GetCurHWContainer();
    if (!hw) {
        qDebug() << "NULL == pHWContainer";
        return;
    }
    if (!m_pChannelModel || getActiveTabSheet() != QString::fromUtf8(kChannelPage))
        return;
    HWShowChannelRowValues(m_pChannelModel, hw);
}

void CNX780C::showOrHidePVField(bool show)
{
    CModule::showOrHidePVField(show);
    if (!m_pChannelView)
        return;
    m_pChannelView->setColumnHidden(4, !show);
    // Clears the row colours once the values are no longer shown.
    if (!show)
        HWResetChannelRowColours(m_pChannelModel);
}

QString CNX780C::getCurrentSelectText()
{
    // A selection in the channel tree wins; the diagnosis view is asked only when that gives no
    // text.
    QString text = HWSelectedCellText(m_pChannelView);
    if (text.isEmpty())
        text = HWSelectedCellText(diagnoseView());
    return text;
}

// --- search ------------------------------------------------------------------------------

void CNX780C::find(const QString& text, char wholeWord, char caseSensitive, bool all)
{
    // An empty text skips the channels only; the diagnosis and base class searches at the end
    // still run with it.
    if (!text.isEmpty()) {
        // The best field of each channel: the name over the address over
        // the comment, noted under the channel's number.
        m_channelFindColumns.clear();
        const QList<QPWChannel*> list = channels();
        for (const QPWChannel* channel : list) {
            const int number = channel->channelNo;
            // Each insert replaces the one before, so the order of the three tests sets the
            // priority: a text found in comment and name ends with column 1. These tests ignore
            // both search options, which the second loop applies.
            if (channel->comment.contains(text, Qt::CaseInsensitive))
                m_channelFindColumns.insert(number, 5);
            if (channel->address.contains(text, Qt::CaseInsensitive))
                m_channelFindColumns.insert(number, 3);
            if (channel->name.contains(text, Qt::CaseInsensitive))
                m_channelFindColumns.insert(number, 1);
        }
        const quint16 id = quint16(ObjectID() & 0xFFFF);
        int counter = 0;
        for (const QPWChannel* channel : list) {
            if (!matches(channel->name, text, wholeWord, caseSensitive) &&
                !matches(channel->address, text, wholeWord, caseSensitive) &&
                !matches(channel->comment, text, wholeWord, caseSensitive))
                continue;
            const auto column = m_channelFindColumns.constFind(channel->channelNo);
            // Whatever passes the stricter test above also passes the loose one in the first loop,
            // so this only guards the read of column.value().
            if (column == m_channelFindColumns.constEnd())
                continue;
            CFind result;
            // The counter moves on only for channels that are reported, so the hits are numbered
            // from 0 without gaps.
            result.SetTextFindInfo(6, counter++, 0);
            result.SetFindContent(text);
            result.SetDescription(
                QStringLiteral("%1 第%2通道 %3").arg(DisplayName()).arg(channel->channelNo).arg(channel->name));
            // The cell as the hardware work window selects it: the row by
            // the channel number, the noted column, on the channel tab.
            result.SetFindPosition(6, DisplayName(), channel->name, qint16(channel->channelNo), qint16(column.value()),
                                   4, id);
            // The page goes in the high 16 bits and the node id in the low 16: page 3 and id 0x12
            // give 0x00030012. The id was masked to 16 bits above, so it cannot spill into the
            // page.
            result.GetElementPosition().SetHWElementID(qint32((quint32(channelPageIndex()) << 16) | id));
            result.GetElementPosition().SetViewCode(3);
            result.SetAncillaryInfo(getModuleName());
            CAppGlobalFunc::OutputFindHit(&result);
        }
    }
    HWFindDiagnoseVarsOfHead(this, text, wholeWord, caseSensitive, m_varFindColumns);
    CUnknown::find(text, wholeWord, caseSensitive, all);
}
