// The I/O map of a Modbus slave device ("从站I/O映射": the command table's
// channel model with online values), the per-command diagnosis (one block
// per command, whose byte address the command's entry carries) and the
// search over channels and diagnosis variables.
#include "modules/ModbusSlave.h"

#include "core/HWHelpers.h"
#include "core/NodeUi.h"
#include "core/ModbusOrder.h"
#include "core/QHWContainer.h"
#include "modules/ChannelTree.h"
#include "ports/ModbusCommandTable.h"

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CDiagnoseCfg.h>
#include <projdata/CPhysicalPointDB.h>
#include <projdata/CStation.h>
#include <projdata/DiagnoseRecords.h>
#include <projdata/Messages.h>
#include <projdata/VarContainers.h>
#include <projdata/VpCodes.h>
#include <sharedinfo/COptionsInfo.h>

#include <QDebug>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>

#include <algorithm>
#include <cstring>

namespace {

const QString kIOMapPage = QStringLiteral("从站I/O映射");
constexpr int kNameColumn = 2;
constexpr int kAddressColumn = 4;
constexpr int kValueColumn = 5;
constexpr int kCommentColumn = 6;

bool matches(const QString& field, const QString& text, char exact, char caseSensitive)
{
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    return exact == 1 ? field.compare(text, cs) == 0 : field.contains(text, cs);
}

CGlobalVarContainer* groupOf(const QString& name)
{
    CStation* station = CAppGlobalFunc::GetStation();
    return station && !name.isEmpty() ? station->GroupMap().value(name.toUpper(), nullptr) : nullptr;
}


}  // namespace

// --- the I/O map -------------------------------------------------------------------------

void CModbusSlave_TCP::createIOMapView(QTabWidget* tabs)
{
    auto* view = new CAutoExpandTreeView(tabs, this);
    view->setSelectionBehavior(QAbstractItemView::SelectItems);
    if (QStandardItemModel* model = channelModel()) {
        model->setHorizontalHeaderLabels({QStringLiteral("通道编号"), QStringLiteral("MODBUS地址"),
                                          QStringLiteral("通道名称"), QStringLiteral("通道类型"),
                                          QStringLiteral("通道地址"), QStringLiteral("在线值"),
                                          QStringLiteral("通道说明")});
        view->setModel(model);
    }
    view->setColumnHidden(kValueColumn, GetMainWinEditFlag() != 0);
    view->expandAll();
    QHeaderView* header = view->header();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionResizeMode(kNameColumn, QHeaderView::ResizeToContents);
    header->setStretchLastSection(true);
    header->setDefaultAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    m_pIOMapView = view;
}

void CModbusSlave_TCP::showOrHidePVField(bool show)
{
    CUnknown::showOrHidePVField(show);
    if (!m_pIOMapView)
        return;
    m_pIOMapView->setColumnHidden(kValueColumn, !show);
    auto* model = qobject_cast<QStandardItemModel*>(m_pIOMapView->model());
    if (show || !model || model->rowCount() == 0)
        return;
    for (int t = 0; t < model->rowCount(); ++t) {
        QStandardItem* group = model->item(t);
        for (int r = 0; group && r < group->rowCount(); ++r) {
            QStandardItem* name = group->child(r, kNameColumn);
            if (!name || name->text().isEmpty() || !m_markedRows.value(name->text().toUpper(), 0))
                continue;
            name->setForeground(QColor(0, 0, 0));
            if (QStandardItem* value = group->child(r, kValueColumn))
                value->setForeground(QColor(0, 0, 0));
            m_markedRows.insert(name->text().toUpper(), 0);
        }
    }
}

void CModbusSlave_TCP::modifyDataValue(QModelIndex index, QString name)
{
    QStandardItemModel* model = channelModel();
    if (!index.isValid() || !model)
        return;
    model->setData(index, name, Qt::EditRole);
    model->setData(index, name, Qt::DisplayRole);
}

bool CModbusSlave_TCP::refreshIOMapValue(QModelIndex currIndex)
{
    QHWContainer* hw = GetCurHWContainer();
    QStandardItemModel* model = channelModel();
    if (!hw || !m_pCommandTable || getActiveTabSheet().compare(kIOMapPage, Qt::CaseInsensitive) != 0 || !model ||
        model->rowCount() == 0 || !currIndex.isValid())
        return false;
    const QModelIndex nameIndex = currIndex.sibling(currIndex.row(), kNameColumn);
    const QModelIndex valueIndex = currIndex.sibling(currIndex.row(), kValueColumn);
    const QString name = nameIndex.data().toString().toUpper();
    CPhysicalPointDB* point = hw->GetPhyVars()->value(name, nullptr);
    if (!point)
        return false;
    QStandardItem* nameCell = model->itemFromIndex(nameIndex);
    QStandardItem* valueCell = model->itemFromIndex(valueIndex);
    bool forced = false;
    QColor colour(0, 0, 0);
    if (point->HasMemberForced()) {
        colour = COptionsInfo::GetClrManualVar();
        forced = true;
    }
    quint8 mark = forced ? 1 : 0;
    QString text = point->GetOnlineValue();
    if (point->IsDebugVar()) {
        text += QStringLiteral("<%1>").arg(point->GetDebugValue());
        colour = QColor(0, 192, 192);
        mark = 1;
    }
    if (nameCell)
        nameCell->setForeground(colour);
    if (valueCell)
        valueCell->setForeground(colour);
    m_markedRows.insert(name, mark);
    modifyDataValue(valueIndex, text);
    return forced;
}

void CModbusSlave_TCP::refreshChannleVar()
{
    if (getActiveTabSheet() != kIOMapPage || !channelModel() || !m_pIOMapView)
        return;
    CAutoExpandTreeView* view = m_pIOMapView;
    const QModelIndex top = view->indexAt(QPoint(1, 1));
    if (!top.isValid())
        return;
    const QModelIndex bottom = view->indexAt(QPoint(1, view->viewport()->height() - 2));
    QModelIndexList rows;
    for (QModelIndex at = top; at.isValid(); at = view->indexBelow(at)) {
        rows << at;
        if (bottom.isValid() && at == bottom)
            break;
    }
    for (const QModelIndex& at : qAsConst(rows))
        refreshIOMapValue(at);
}

void CModbusSlave_TCP::addChannleVar()
{
    if (getActiveTabSheet() != kIOMapPage)
        return;
    QHWContainer* hw = GetCurHWContainer();
    if (!hw) {
        qDebug() << "NULL == pHWContainer";
        return;
    }
    QList<CBaseDB*> vars;
    if (QStandardItemModel* model = channelModel()) {
        for (int t = 0; t < model->rowCount(); ++t) {
            QStandardItem* group = model->item(t);
            for (int r = 0; group && r < group->rowCount(); ++r) {
                const QStandardItem* name = group->child(r, kNameColumn);
                if (!name || name->text().isEmpty())
                    continue;
                if (CPhysicalPointDB* point = hw->GetPhyVars()->value(name->text().toUpper(), nullptr))
                    vars << point;
            }
        }
    }
    registerChannelVars(vars, m_pIOMapView);
}

QString CModbusSlave_TCP::getCurrentSelectText()
{
    if (m_pIOMapView) {
        const QModelIndex current = m_pIOMapView->currentIndex();
        if (auto* edit = current.isValid() ? qobject_cast<QLineEdit*>(m_pIOMapView->indexWidget(current)) : nullptr)
            return edit->selectedText();
    }
    if (QTableView* diag = diagnoseView()) {
        const QModelIndex current = diag->currentIndex();
        if (auto* edit = current.isValid() ? qobject_cast<QLineEdit*>(diag->indexWidget(current)) : nullptr)
            return edit->selectedText();
    }
    return QString();
}

// --- diagnosis --------------------------------------------------------------------------------

void CModbusSlave_TCP::CreateDiagnoseInfor(QString key)
{
    Q_UNUSED(key)
    setDiagnose(nullptr);
    const DIAGNOSEMODULE* cfg = getStDiagnose(getModuleName());
    if (!cfg || cfg->m_strName.isEmpty() || cfg->m_byArea == 255)
        return;
    const QString group = QStringLiteral("VP_D_%1_%2").arg(cfg->m_strName).arg(ObjectID()).toUpper();
    m_strDiagVarGroupName = group;
    buildDiagnose(group);
}

void CModbusSlave_TCP::buildDiagnose(const QString& groupName)
{
    const DIAGNOSEMODULE* cfg = getStDiagnose(getModuleName());
    if (!cfg)
        return;
    setDiagnose(nullptr);
    CGlobalVarContainer* group = newDiagnoseGroup(groupName);
    if (cfg->m_byArea > 6) {
        qDebug() << "invalid Area Code in Diagnose config file.";
        return;
    }
    const int n = m_orders.size();
    auto* copy = new DIAGNOSEMODULE;
    copy->m_strVersion = cfg->m_strVersion;
    copy->m_strName = cfg->m_strName;
    copy->m_byArea = cfg->m_byArea;
    copy->m_iBaseOffset = cfg->m_iBaseOffset;
    copy->m_iEndOffset = cfg->m_iEndOffset;
    copy->m_iSize = n * cfg->m_iSize;
    setDiagnose(copy);
    if (n == 0)
        return;
    const int placed = AllocDiagMem(copy);
    if (placed < 0) {
        const char failure[] = "call AllocDiagMem() assigned Diagnoset memroy failue.";
        qDebug() << failure;
        throw QString::fromLatin1(failure);
    }
    m_uiDiagBitSize = uint(copy->m_iSize) * 8;
    const quint64 b0 = quint64(placed) * 8;
    const quint64 blockBits = quint64(qMax(copy->m_iSize, 0)) * 8;
    const quint64 endBits = quint64(qMax(cfg->m_iEndOffset, 0)) * 8;
    const QString id = QString::number(ObjectID());
    quint64 a = b0;
    for (int i = 0; i < n; ++i) {
        CModbusOrder* order = m_orders.at(i);
        for (const DIAGNOSEVARIABLE* src : cfg->m_listVars) {
            const quint64 bits = quint64(qMax(src->m_iBitSize, 0));
            // Items only inside the node's block and below the end of the
            // range.
            if (a - b0 + bits > blockBits) {
                qDebug() << "count all size > diagnose config(" << cfg->m_iSize << ")";
                break;
            }
            if (a + bits > endBits) {
                qDebug() << "diagnose offset  > maxofffset (" << cfg->m_iEndOffset << ")";
                break;
            }
            if (order)
                for (int k = 0; k < order->itemCount; ++k) {
                    _tagCCParam& item = order->items[k];
                    if (item.ParamId != 80002)
                        continue;
                    // The item's own bytes take the byte offset, as many as
                    // it holds.
                    const quint32 value = quint32(a / 8);
                    if (item.Value)
                        std::memcpy(item.Value, &value, qMin<size_t>(item.ValueLength, sizeof value));
                    qDebug() << "OrderStatus(DaignoseAddress) size   = " << item.ValueLength << "iStartTemp  = " << a;
                }
            auto* item = new DIAGNOSEVARIABLE(*src);
            item->m_strName = QString(src->m_strName).replace(QLatin1String("%1"), id) + QStringLiteral("_%1").arg(i + 1);
            item->m_strComment = QString(src->m_strComment).replace(QLatin1String("%1"), QString::number(i + 1));
            placeDiagnoseItem(group, *item, cfg->m_byArea, a);
            copy->m_listVars.append(item);
            a += bits;
        }
    }
}

void CModbusSlave_TCP::resetDiagnoseView()
{
    QTableView* view = diagnoseView();
    auto* model = view ? qobject_cast<QStandardItemModel*>(view->model()) : nullptr;
    if (!model)
        return;
    model->removeRows(0, model->rowCount());
    FreeDialogMem();
    try {
        buildDiagnose(m_strDiagVarGroupName);
    } catch (const QString&) {
        qDebug() << "CModbusSlave_TCP::resetDiagnoseView() " << QStringLiteral("诊断信息地址分配失败");
    }
    if (const DIAGNOSEMODULE* d = getDiagnose())
        for (const DIAGNOSEVARIABLE* v : d->m_listVars)
            model->appendRow(diagnoseViewRow(v));
    view->resizeColumnToContents(0);
    CAppGlobalFunc::GlobalVarGroupChanged(DisplayName(), m_strDiagVarGroupName);
}

void CModbusSlave_TCP::addDiagnoseView(QTabWidget* tabs)
{
    CUnknown::addDiagnoseView(tabs);
    if (QTableView* view = diagnoseView())
        view->setStyleSheet(HWViewTableStyleSheet());
}

// --- search -------------------------------------------------------------------------------------

void CModbusSlave_TCP::find(const QString& text, char wholeWord, char caseSensitive, bool all)
{
    Q_UNUSED(all)
    if (text.isEmpty())
        return;
    const quint16 id = quint16(ObjectID() & 0xFFFF);
    // The cell a hit selects: the name when it holds the text, else the
    // address, else the description (compared without case).
    m_findChannelColumns.clear();
    for (const CModbusOrder* order : qAsConst(m_orders))
        for (const CModbusChannel* ch : order->channels)
            m_findChannelColumns.insert(ch->channelNo, ch->name.contains(text, Qt::CaseInsensitive)      ? kNameColumn
                                                       : ch->address.contains(text, Qt::CaseInsensitive) ? kAddressColumn
                                                       : ch->comment.contains(text, Qt::CaseInsensitive) ? kCommentColumn
                                                                                                         : -1);
    int counter = 0;
    const auto report = [&](const QString& description, const QString& label, int row, int column, int page) {
        CFind result;
        result.SetTextFindInfo(6, counter++, 0);
        result.SetFindContent(text);
        result.SetChannelLabel(label);
        result.SetDescription(description);
        result.SetFindPosition(vp::ModuleType::Hardware, DisplayName(), label, qint16(row), qint16(column), 4, id);
        result.GetElementPosition().SetHWElementID(qint32((quint32(quint16(page)) << 16) | id));
        result.GetElementPosition().SetViewCode(page);
        result.SetAncillaryInfo(getModuleName());
        CAppGlobalFunc::OutputFindHit(&result);
    };
    for (const CModbusOrder* order : qAsConst(m_orders)) {
        QList<const CModbusChannel*> channels;
        for (const CModbusChannel* ch : order->channels)
            channels << ch;
        std::sort(channels.begin(), channels.end(),
                  [](const CModbusChannel* x, const CModbusChannel* y) { return x->channelNo < y->channelNo; });
        for (const CModbusChannel* ch : qAsConst(channels)) {
            if (!matches(ch->name, text, wholeWord, caseSensitive) && !matches(ch->address, text, wholeWord, caseSensitive) &&
                !matches(ch->comment, text, wholeWord, caseSensitive))
                continue;
            report(QStringLiteral("%1 第%2通道 %3").arg(DisplayName()).arg(ch->channelNo).arg(ch->name), ch->name,
                   ch->channelNo, m_findChannelColumns.value(ch->channelNo, kNameColumn), 2);
        }
    }
    if (CGlobalVarContainer* group = groupOf(m_strDiagVarGroupName)) {
        const QList<CBaseDB*>& vars = group->GetVarList();
        m_findVarColumns.clear();
        for (int i = 0; i < vars.size(); ++i) {
            const CBaseDB* var = vars.at(i);
            if (!var || !(matches(var->GetName(), text, wholeWord, caseSensitive) ||
                          matches(var->GetAddress(), text, wholeWord, caseSensitive) ||
                          matches(var->GetComment(), text, wholeWord, caseSensitive)))
                continue;
            const int column = var->GetName().contains(text, Qt::CaseInsensitive)      ? 0
                               : var->GetAddress().contains(text, Qt::CaseInsensitive) ? 1
                                                                                       : 6;
            m_findVarColumns.insert(i, column);
            report(QStringLiteral("%1 %2").arg(DisplayName(), var->GetName()), var->GetName(), i, column, 4);
        }
    }
}
