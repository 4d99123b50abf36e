// The DP slave's user parameters (the table of named parameters its GSD
// file describes, their compile check and the NX067C range rule), the
// redundant pair of two slaves at neighbouring addresses, the address and
// the watchdog fields.
#include "modules/DPModule.h"

#include "core/CProcotol.h"
#include "core/HWHelpers.h"
#include "core/NodeUi.h"
#include "core/QHWDataContainer.h"
#include "core/QHWFrameContainer.h"
#include "modules/DPUserParamDelegate.h"

#include <base/Local8.h>
#include <hwcatalog/CGsd.h>
#include <hwcatalog/HWCatalogFunc.h>

#include <QDebug>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <cstring>

namespace {

const QList<int> kVoltageRanges = {3, 0, 4, 8, 22};
const QList<int> kCurrentRanges = {68, 66};

bool isNX067C(const QString& model)
{
    return model.compare(QLatin1String("NX067C"), Qt::CaseInsensitive) == 0;
}

QString gsdText(const char* field, int width)
{
    return vp::local8::fromField(field, width);
}

void warn(const QString& text)
{
    HWMessageBox(vp::ui::Icon::Warning, QStringLiteral("警告"), text);
}

}  // namespace

// --- the GSD tables -------------------------------------------------------------------

const tagExtUserPrmData_* CDPModule::userParamDefinition(int index, int* definitionIndex) const
{
    if (definitionIndex)
        *definitionIndex = -1;
    if (!m_pGsdData || index < 0 || index >= int(m_pGsdData->ExtUserPrmDataRefNum) ||
        !m_pGsdData->ExtUserPrmDataRefs || !m_pGsdData->ExtUserPrmDatas)
        return nullptr;
    const quint32 number = m_pGsdData->ExtUserPrmDataRefs[index].RefNumber;
    for (int d = 0; d < m_pGsdData->ExtUserPrmDataNum; ++d)
        if (quint32(m_pGsdData->ExtUserPrmDatas[d].Number) == number) {
            if (definitionIndex)
                *definitionIndex = d;
            return &m_pGsdData->ExtUserPrmDatas[d];
        }
    return nullptr;
}

const tagPrmTextTable* CDPModule::prmTextTable(int refNumber) const
{
    if (!m_pGsdData || !m_pGsdData->PrmTexts)
        return nullptr;
    for (int t = 0; t < m_pGsdData->PrmTextNum; ++t)
        if (m_pGsdData->PrmTexts[t].Number == refNumber)
            return &m_pGsdData->PrmTexts[t];
    return nullptr;
}

bool CDPModule::isUserParamInBounds(int index) const
{
    const tagExtUserPrmData_* def = userParamDefinition(index);
    if (!def || !m_pUserPrmData)
        return false;
    const quint64 offset = m_pGsdData->ExtUserPrmDataRefs[index].Offset;
    const int width = qMax(1, GetParamValueWidth(QString::fromLatin1(def->TypeLine)));
    return offset + quint64(width) <= quint64(m_uiUserPrmLen);
}

namespace {
const tagPrmText_* entryOf(const tagPrmTextTable* table, int value)
{
    if (!table || !table->Texts)
        return nullptr;
    for (int e = 0; e < table->TextNum; ++e)
        if (int(table->Texts[e].Value) == value)
            return &table->Texts[e];
    return nullptr;
}
}  // namespace

void CDPModule::fillUserParamModel(QStandardItemModel* model)
{
    if (!model)
        return;
    model->clear();
    if (!m_pGsdData)
        return;
    QList<QList<QStandardItem*>> rows;
    for (int i = 0; i < m_pGsdData->ExtUserPrmDataRefNum; ++i) {
        int defIndex = -1;
        const tagExtUserPrmData_* def = userParamDefinition(i, &defIndex);
        auto* name = new QStandardItem(def ? gsdText(def->Name, int(sizeof def->Name)) : QString());
        name->setEditable(false);
        auto* value = new QStandardItem;
        auto* spec = new QStandardItem(def ? gsdText(def->TypeLine, int(sizeof def->TypeLine)) : QString());
        spec->setEditable(false);
        if (!def) {
            // A reference without a description: shown, never edited.
            value->setEditable(false);
        } else if (!isUserParamInBounds(i)) {
            // Its bytes lie (partly) outside the parameter bytes: nothing
            // to read or write; the compile reports it.
            value->setEditable(false);
            value->setData(def->PrmTextRef == -1 ? 1 : 2, 256);
            value->setData(defIndex, 257);
        } else {
            const int current = AnalyUserData(QString::fromLatin1(def->TypeLine),
                                              m_pUserPrmData + m_pGsdData->ExtUserPrmDataRefs[i].Offset);
            if (def->PrmTextRef == -1) {
                value->setText(QString::number(current));
                value->setData(1, 256);
            } else {
                const tagPrmText_* entry = entryOf(prmTextTable(def->PrmTextRef), current);
                if (!entry) {
                    // A value without its text: the table stays empty.
                    delete name;
                    delete value;
                    delete spec;
                    for (const QList<QStandardItem*>& row : qAsConst(rows))
                        qDeleteAll(row);
                    return;
                }
                value->setText(gsdText(entry->Text, int(sizeof entry->Text)));
                value->setData(2, 256);
                value->setData(def->PrmTextRef, 258);
            }
            value->setData(defIndex, 257);
        }
        rows.append({name, value, spec});
    }
    for (const QList<QStandardItem*>& row : qAsConst(rows))
        model->appendRow(row);
    model->setHorizontalHeaderLabels({QStringLiteral("参数名称"), QStringLiteral("参数值"), QStringLiteral("参数说明")});
    onUserParamTableFilled();
}

int CDPModule::onUserParamTableFilled()
{
    return m_pUserParamModel ? m_pUserParamModel->rowCount() : 0;
}

bool CDPModule::isUserParamValueAllowed(int refNumber, int value)
{
    Q_UNUSED(refNumber)
    Q_UNUSED(value)
    return true;
}

void CDPModule::onUserParamValueChanged(QAbstractItemModel* model, const QModelIndex& index)
{
    Q_UNUSED(model)
    Q_UNUSED(index)
}

bool CDPModule::checkUserParamValue(int byteOffset, int value)
{
    if (!isNX067C(getModuleName()) || byteOffset < 3 || byteOffset > 10)
        return true;
    if (!m_pUserPrmData || m_uiUserPrmLen == 0)
        return true;
    const quint8 b0 = m_pUserPrmData[0];
    if ((b0 & 1) && !(b0 & 2))
        return kVoltageRanges.contains(value);
    if ((b0 & 1) && (b0 & 2))
        return kCurrentRanges.contains(value);
    return true;
}

bool CDPModule::checkUserParams()
{
    if (!m_pGsdData)
        return false;
    bool error = false;
    for (int i = 0; i < m_pGsdData->ExtUserPrmDataRefNum; ++i) {
        const tagExtUserPrmData_* def = userParamDefinition(i);
        if (!def)
            continue;
        const QString name = gsdText(def->Name, int(sizeof def->Name));
        const QString memoryError = QStringLiteral("设备%1用户参数%2内存数据错误！ ").arg(DisplayName(), name);
        if (!isUserParamInBounds(i)) {
            OutputHWCompileError(3703, 0, memoryError, this, 4, i);
            error = true;
            continue;
        }
        const tagExtUserPrmDataRef& ref = m_pGsdData->ExtUserPrmDataRefs[i];
        const QString type = QString::fromLatin1(def->TypeLine);
        const int value = AnalyUserData(type, m_pUserPrmData + ref.Offset);
        QString text = QString::number(value);
        if (def->PrmTextRef != -1) {
            const tagPrmText_* entry = entryOf(prmTextTable(def->PrmTextRef), value);
            if (!entry) {
                OutputHWCompileError(3703, 0, memoryError, this, 4, i);
                return true;
            }
            text = gsdText(entry->Text, int(sizeof entry->Text));
        }
        const bool valid = checkUserParamValue(int(ref.Offset), value) && IsValidValue(type, value) &&
                           isUserParamValueAllowed(int(ref.RefNumber), value);
        if (!valid) {
            OutputHWCompileError(3703, 0,
                                 QStringLiteral("设备%1用户参数%2当前值%3不在合法值范围！ ").arg(DisplayName(), name, text),
                                 this, 4, i);
            error = true;
        }
    }
    return error;
}

void CDPModule::normalizeRangeParams(int mode)
{
    if (!isNX067C(getModuleName()) || !m_pUserPrmData || m_uiUserPrmLen < 11)
        return;
    const QList<int>& allowed = mode == 1 ? kCurrentRanges : kVoltageRanges;
    for (int b = 3; b <= 10; ++b)
        if (!allowed.contains(m_pUserPrmData[b]))
            m_pUserPrmData[b] = quint8(allowed.first());
}

// --- the user-parameter page -----------------------------------------------------------

void CDPModule::setUserParamEditTriggers()
{
    if (!m_pUserParamView)
        return;
    const bool backup = HWGetRedundancyInfo(getModuleName()) == 1 && isRedundant() &&
                        (getModuleAddress().trimmed().toUInt() & 1u);
    m_pUserParamView->setEditTriggers(backup ? QAbstractItemView::NoEditTriggers
                                             : QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed);
}

QTableView* CDPModule::newUserParamTable(QWidget* parent)
{
    auto* view = new QTableView(parent);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setMouseTracking(true);
    connect(view, &QTableView::entered, this, &CDPModule::onShowToolTip);
    connect(view, &QTableView::viewportEntered, this, &CDPModule::onEnterView);
    m_pUserParamModel = new QStandardItemModel(view);
    m_pUserParamView = view;
    fillUserParamModel(m_pUserParamModel);
    view->setModel(m_pUserParamModel);
    view->setItemDelegateForColumn(1, new CUserParametersDelegate(view, this));
    view->verticalHeader()->hide();
    connect(m_pUserParamModel.data(), &QStandardItemModel::itemChanged, this,
            &CDPModule::SlotUserParametersWidgetItemChanged);
    return view;
}

void CDPModule::createUserParamTab(QTabWidget* tabs)
{
    Q_UNUSED(tabs)
    if (!m_pGsdData)
        return;
    m_pUserParamArea = new QScrollArea;
    m_pUserParamWidget = new QWidget;
    auto* layout = new QVBoxLayout(m_pUserParamWidget);
    auto* countRow = new QHBoxLayout;
    countRow->addWidget(new QLabel(QStringLiteral("用户参数字节数:")));
    auto* count = new QLabel(QString::number(m_pGsdData->User_Prm_Data_Len));
    count->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    countRow->addWidget(count, 1);
    layout->addLayout(countRow, 1);
    QTableView* view = newUserParamTable(m_pUserParamWidget);
    layout->addWidget(view, 100);
    setUserParamEditTriggers();
    view->resize(view->sizeHint());
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_pUserParamArea->setWidgetResizable(true);
    m_pUserParamArea->setWidget(m_pUserParamWidget);
}

void CDPModule::SlotUserParametersWidgetItemChanged(QStandardItem* item)
{
    if (item && item->column() == 1)
        onProjectCompile(true);
}

void CDPModule::setEdited(bool edited)
{
    if (!getModuleViewVisible() || !m_pUserParamView)
        return;
    if (!edited) {
        m_pUserParamView->setEditTriggers(QAbstractItemView::NoEditTriggers);
        return;
    }
    const bool backup = getRedundancyRole() == 1 && HWGetRedundancyInfo(getModuleName()) == 1;
    m_pUserParamView->setEditTriggers(backup ? QAbstractItemView::NoEditTriggers
                                             : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
}

// --- the redundant pair -------------------------------------------------------------------

void CDPModule::setRedundancyFlag(bool on)
{
    if (m_pUserPrmData && m_uiUserPrmLen > 0)
        m_pUserPrmData[0] = on ? quint8(m_pUserPrmData[0] | 1) : quint8(m_pUserPrmData[0] & ~1);
    const QString status = on ? QStringLiteral("是") : QStringLiteral("否");
    const bool primary = (getModuleAddress().trimmed().toUInt() & 1u) == 0;
    if (getModuleViewVisible() && !(on && primary)) {
        qDebug() << "bRedundancy = " << on;
        if (m_pAddressEdit)
            m_pAddressEdit->setReadOnly(on);
        if (m_pUserParamView)
            m_pUserParamView->setEditTriggers(on ? QAbstractItemView::NoEditTriggers
                                                 : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    }
    emit updateRedunStatus(status);
}

void CDPModule::syncRedundantPartnerParams(CDPModule* partner)
{
    if (!partner || !m_pUserPrmData || !partner->m_pUserPrmData || m_uiUserPrmLen == 0 ||
        m_uiUserPrmLen != partner->m_uiUserPrmLen)
        return;
    std::memcpy(partner->m_pUserPrmData, m_pUserPrmData, m_uiUserPrmLen);
    for (CDPModule* module : {this, partner})
        if (module->getModuleViewVisible() && module->m_pUserParamModel)
            module->fillUserParamModel(module->m_pUserParamModel);
}

bool CDPModule::findRedundancyPartner(CUnknown* parentNode, bool on, CDPModule*& partner)
{
    partner = nullptr;
    const uint address = getModuleAddress().trimmed().toUInt();
    if (address & 1u) {
        if (on)
            warn(QStringLiteral("设备地址应为偶数"));
        return false;
    }
    if (parentNode) {
        for (CUnknown* child : parentNode->ChildObjects()) {
            if (child == this || qstrcmp(child->metaObject()->className(), metaObject()->className()) != 0)
                continue;
            bool ok = false;
            const uint other = child->getModuleAddress().trimmed().toUInt(&ok);
            if (ok && other == address + 1) {
                partner = qobject_cast<CDPModule*>(child);
                return true;
            }
        }
    }
    if (!on)
        return true;
    warn(QStringLiteral("未组态冗余设备!"));
    return false;
}

void CDPModule::switchRedundancy(bool on, int range)
{
    auto* parentNode = qobject_cast<CUnknown*>(parent());
    if (!parentNode)
        return;
    CDPModule* partner = nullptr;
    if (!findRedundancyPartner(parentNode, on, partner) || !partner)
        return;
    if (on && range >= 0) {
        for (CDPModule* module : {this, partner})
            if (module->m_pUserPrmData && module->m_uiUserPrmLen > 0)
                module->m_pUserPrmData[0] = range == 1 ? quint8(module->m_pUserPrmData[0] | 2)
                                                       : quint8(module->m_pUserPrmData[0] & ~2);
        normalizeRangeParams(range);
    }
    setRedundancyFlag(on);
    partner->setRedundancyFlag(on);
    if (on) {
        m_iRedundantPartner = qint32(partner->ObjectID());
        partner->m_iRedundantPartner = qint32(ObjectID());
        syncRedundantPartnerParams(partner);
    } else {
        m_iRedundantPartner = -1;
        partner->m_iRedundantPartner = -1;
    }
    onProjectCompile(true);
}

void CDPModule::onRedundancyConfig(bool bFlag)
{
    switchRedundancy(bFlag, -1);
}

void CDPModule::onRedundancyVoltage(bool bFlag)
{
    switchRedundancy(bFlag, 0);
}

void CDPModule::onRedundancyCurrent(bool bFlag)
{
    switchRedundancy(bFlag, 1);
}

// --- the address and watchdog fields -------------------------------------------------------

void CDPModule::OnTextEditFinished()
{
    QLineEdit* edit = m_pAddressEdit;
    if (!edit || !edit->isModified())
        return;
    const QString typed = edit->text().trimmed();
    const QString current = getModuleAddress();
    bool typedOk = false, currentOk = false;
    const qlonglong number = typed.toLongLong(&typedOk);
    const qlonglong currentNumber = current.trimmed().toLongLong(&currentOk);
    if (typed == current || (typedOk && currentOk && number == currentNumber)) {
        edit->setText(current);
        edit->clearFocus();
        edit->setModified(false);
        return;
    }
    auto refuse = [&](const QString& text) {
        edit->setText(current);
        edit->setModified(false);
        warn(text);
    };
    const bool pair = HWGetRedundancyInfo(getModuleName()) == 1 && isRedundant();
    if (pair && currentOk && (currentNumber & 1)) {
        refuse(QStringLiteral("无法直接修改冗余设备地址！"));
        return;
    }
    if (pair && typedOk && (number & 1)) {
        refuse(QStringLiteral("主设备的地址应该为偶数！"));
        return;
    }
    auto* protocol = qobject_cast<CProcotol*>(parent());
    if (!protocol)
        return;
    uint low = 0, high = 0;
    protocol->getDeviceAddrRange(low, high);
    if (!typedOk || number < qlonglong(low) || number > qlonglong(high)) {
        refuse(QStringLiteral("设备地址无效，请重新设置!"));
        return;
    }
    for (CUnknown* child : protocol->ChildObjects()) {
        bool ok = false;
        const qlonglong other = child->getModuleAddress().trimmed().toLongLong(&ok);
        if (!ok)
            continue;
        if (other == number) {
            refuse(QStringLiteral("该设备地址已经被使用，请重新设置!"));
            return;
        }
        if (pair && other == number + 1) {
            refuse(QStringLiteral("冗余设备的地址被使用，请重新设置!"));
            return;
        }
    }
    edit->setText(QString::number(number));
    setModuleAddress(QString::number(number));
    if (pair) {
        QHWDataContainer* data = m_pFrameContainer ? m_pFrameContainer->getDataContainer() : nullptr;
        if (CUnknown* partner = data && m_iRedundantPartner >= 0 ? data->findAModule(uint(m_iRedundantPartner)) : nullptr) {
            partner->setModuleAddress(QString::number(number + 1));
            // Its open window shows the address it now has.
            auto* backup = qobject_cast<CDPModule*>(partner);
            if (backup && backup->m_pAddressEdit)
                backup->m_pAddressEdit->setText(QString::number(number + 1));
        }
    }
    onProjectCompile(true);
    edit->clearFocus();
    edit->setModified(false);
}

void CDPModule::OnWatchDogEditFinished()
{
    QLineEdit* edit = m_pWatchDogEdit;
    if (!edit || !edit->isModified())
        return;
    const QString text = edit->text().trimmed();
    auto refuse = [&](const QString& message) {
        warn(message);
        edit->setText(QString::number(m_iWatchDog));
        edit->setModified(false);
    };
    if (text.isEmpty()) {
        refuse(QStringLiteral("看门狗时间不能为空"));
        return;
    }
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok, 10);
    if (!ok || value < 10 || value > 650000 || value % 10 != 0) {
        refuse(QStringLiteral("看门狗时间的有效范围为(10~650000)之间的10的整倍数"));
        return;
    }
    if (value != m_iWatchDog) {
        setWatchDog(int(value));
        onProjectCompile(true);
    }
    edit->clearFocus();
    edit->setModified(false);
}
