#include "core/AddDeviceDialog.h"

#include "core/CIPInputWidget.h"
#include "core/CProcotol.h"
#include "core/NodeUi.h"
#include "core/QHWDataContainer.h"

#include <hwcatalog/CHWLibTreeFileParser.h>

#include <projdata/CAppGlobalFunc.h>

#include <QCursor>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegExpValidator>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

const char* const kAddressEdit = "CDecorateModuleAddress_m_pAddressLe";
const char* const kRangeLabel = "CDecorateModuleAddrRange_m_pModuleAddrRange";
const char* const kIPEdit = "CDecorateModuleIPAddress_m_pAddressLe";

bool isGroupItem(const QString& text)
{
    return text == QStringLiteral("第三方CANopen设备") || text == QStringLiteral("第三方DP设备");
}

// The first item below parent the dialog would let the user add whose text
// is the device's.
QModelIndex offeredItem(const QAbstractItemModel* model, const QModelIndex& parent, const QString& device)
{
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        if (index.data().toString() == device && HWIsAddableItem(index))
            return index;
        const QModelIndex below = offeredItem(model, index, device);
        if (below.isValid())
            return below;
    }
    return QModelIndex();
}

HWAddChoice* g_activeChoice = nullptr;

// The number of a range bound ("范围:1" reads 1); 0 when it has none.
uint boundOf(QString text)
{
    text = text.trimmed();
    const int colon = text.lastIndexOf(QLatin1Char(':'));
    return text.mid(colon + 1).trimmed().toUInt();
}


}  // namespace

bool HWIsAddableItem(const QModelIndex& index)
{
    return index.isValid() && index.parent().isValid() && !index.model()->hasChildren(index) &&
           !isGroupItem(index.data().toString());
}

HWAddChoice::HWAddChoice(const QString& device, Mode mode)
    : m_device(device), m_mode(mode), m_previous(g_activeChoice)
{
    g_activeChoice = this;
}

HWAddChoice::~HWAddChoice()
{
    g_activeChoice = m_previous;
}

HWAddChoice* HWAddChoice::active()
{
    return g_activeChoice;
}

void HWAddChoice::noteDialog(bool offered)
{
    m_dialogReached = true;
    m_offered = m_offered || offered;
}

QGridLayout* CAddObjectDialog::s_pGridLayout = nullptr;

CAddObjectDialog::CAddObjectDialog(QObject* owner) : QDialog(nullptr), m_pOwner(owner)
{
    const double scale = CAppGlobalFunc::getScreenDpi() > 0 ? CAppGlobalFunc::getScreenDpi() : 1.0;
    setFixedSize(int(450 * scale), int(600 * scale));
    setWindowTitle(QStringLiteral("添加"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    setWindowIcon(QIcon(QStringLiteral(":/frame/frame/KX_Vireoplan.ico")));
}

CAddObjectDialog::~CAddObjectDialog() = default;

void CAddObjectDialog::BuildUi()
{
    m_pTree = new QTreeView(this);
    m_pTree->setStyleSheet(HWResourceStyleSheet(QStringLiteral(":/frame/frame/TreeWithLine.css")));
    m_pTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pTree->setHeaderHidden(true);
    m_pTree->expandAll();
    m_pTree->setAttribute(Qt::WA_MouseTracking);
    m_pTree->setMouseTracking(true);

    m_pOkBtn = new QPushButton(QStringLiteral("确定"), this);
    m_pOkBtn->setEnabled(false);
    m_pCancelBtn = new QPushButton(QStringLiteral("取消"), this);

    m_pLayout = new QVBoxLayout(this);
    m_pLayout->setContentsMargins(0, 0, 0, 9);
    s_pGridLayout = new QGridLayout;
    s_pGridLayout->setContentsMargins(9, 9, 9, 9);

    connect(m_pTree, &QTreeView::entered, this, &CAddObjectDialog::onShowToolTip);
    connect(m_pTree, &QTreeView::viewportEntered, this, &CAddObjectDialog::onEnterView);
    connect(m_pOkBtn, &QPushButton::clicked, this, &CAddObjectDialog::SlotOkBtn);
    connect(m_pCancelBtn, &QPushButton::clicked, this, &CAddObjectDialog::SlotCancelBtn);
    connect(m_pTree, &QTreeView::pressed, this, &CAddObjectDialog::SlotAddressEditFinished);
    connect(m_pTree, &QTreeView::doubleClicked, this, &CAddObjectDialog::SlotOkBtn);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_pOkBtn);
    buttons->addStretch();
    buttons->addWidget(m_pCancelBtn);
    buttons->addStretch();
    m_pLayout->addWidget(m_pTree, 10);
    m_pLayout->addLayout(s_pGridLayout, 2);
    m_pLayout->addLayout(buttons, 1);
}

void CAddObjectDialog::setTreeModel(QStandardItemModel* model)
{
    if (!m_pTree)
        return;
    m_pTree->setModel(model);
    m_pTree->expandAll();
    if (m_pTree->selectionModel())
        connect(m_pTree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &CAddObjectDialog::SlotAddressEditFinished);
}

QModelIndex CAddObjectDialog::getCurrentIndex() const
{
    return m_pTree ? m_pTree->currentIndex() : QModelIndex();
}

void CAddObjectDialog::releaseGridLayout()
{
    delete s_pGridLayout;
    s_pGridLayout = nullptr;
}

bool CAddObjectDialog::inputAcceptable() const
{
    const auto* address = findChild<QLineEdit*>(QLatin1String(kAddressEdit));
    const auto* ip = findChild<CIPInputWidget*>(QLatin1String(kIPEdit));
    if (address == ip)
        address = nullptr;
    const quint64 value = address ? address->text().trimmed().toULongLong() : 0;
    uint low = 0, high = 0;
    if (const auto* range = findChild<QLabel*>(QLatin1String(kRangeLabel))) {
        const QString text = range->text();
        const int tilde = text.indexOf(QLatin1Char('~'));
        if (tilde >= 0) {
            low = boundOf(text.left(tilde));
            high = boundOf(text.mid(tilde + 1));
        }
    }
    const bool addressOk = low <= value && value <= high;
    const bool ipOk = !ip || !ip->hasEmptyOctet();
    return addressOk && ipOk;
}

void CAddObjectDialog::onShowToolTip(const QModelIndex& index)
{
    CAppGlobalFunc::TreeViewShowTip(index);
}

void CAddObjectDialog::onEnterView()
{
    if (m_pTree)
        CAppGlobalFunc::TreeViewShowTip(m_pTree->indexAt(m_pTree->viewport()->mapFromGlobal(QCursor::pos())));
}

void CAddObjectDialog::SlotAddressEditFinished()
{
    if (!m_pOkBtn || !m_pTree)
        return;
    m_pOkBtn->setEnabled(HWIsAddableItem(m_pTree->currentIndex()) && inputAcceptable());
}

void CAddObjectDialog::SlotOkBtn()
{
    if (!m_pTree)
        return;
    if (!HWIsAddableItem(m_pTree->currentIndex()))
        return;
    auto* protocol = qobject_cast<CProcotol*>(m_pOwner.data());
    auto* ip = findChild<CIPInputWidget*>(QLatin1String(kIPEdit));
    auto* address = findChild<QLineEdit*>(QLatin1String(kAddressEdit));
    if (address == ip)
        address = nullptr;
    if (address && protocol) {
        // Leading zeros go: "007" is the address 7.
        address->setText(QString::number(address->text().trimmed().toULongLong()));
        if (!inputAcceptable())
            return;
        if (!protocol->isDeviceAddressFree(address->text())) {
            HWMessageBox(vp::ui::Icon::Warning, QStringLiteral("警告"), QStringLiteral("该地址已经被占用，请重新设置!"));
            return;
        }
        protocol->setCurDeviceAddress(address->text());
    }
    if (ip && protocol) {
        if (!inputAcceptable())
            return;
        const QString text = ip->getIPAddress();
        if (!protocol->isDeviceAddressFree(text)) {
            HWMessageBox(vp::ui::Icon::Warning, QStringLiteral("警告"), QStringLiteral("该地址已经被占用，请重新设置!"));
            return;
        }
        protocol->setCurDeviceAddress(text);
    }
    accept();
}

void CAddObjectDialog::SlotCancelBtn()
{
    reject();
}

void CAddObjectDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_connectedEdits)
        return;
    m_connectedEdits = true;
    auto* ip = findChild<CIPInputWidget*>(QLatin1String(kIPEdit));
    if (auto* address = findChild<QLineEdit*>(QLatin1String(kAddressEdit)); address && address != ip)
        connect(address, &QLineEdit::textChanged, this, &CAddObjectDialog::SlotAddressEditFinished);
    if (ip)
        connect(ip, &QLineEdit::textChanged, this, &CAddObjectDialog::SlotAddressEditFinished);
}

void CDecorater::BuildUi()
{
    if (m_pDialog)
        m_pDialog->BuildUi();
}

namespace {
// The dialog whose rows a decorator chain builds: the innermost one.
QWidget* hostOf(CAddObjectDialog* layer)
{
    return CAddObjectDialog::gridLayout() ? CAddObjectDialog::gridLayout()->parentWidget() : layer;
}
}  // namespace

void CDecorateModuleAddress::BuildUi()
{
    CDecorater::BuildUi();
    QGridLayout* grid = gridLayout();
    if (!grid)
        return;
    QWidget* host = hostOf(this);
    auto* edit = new QLineEdit(host);
    edit->setMaxLength(10);
    edit->setValidator(new QRegExpValidator(QRegExp(QStringLiteral("[0-9]+$")), edit));
    edit->setObjectName(QLatin1String(kAddressEdit));
    edit->setText(m_text);
    grid->addWidget(new QLabel(QStringLiteral("设备地址:"), host), 0, 0);
    grid->addWidget(edit, 0, 1, 1, 4);
}

void CDecorateModuleAddrRange::BuildUi()
{
    CDecorater::BuildUi();
    QGridLayout* grid = gridLayout();
    if (!grid)
        return;
    auto* label = new QLabel(QStringLiteral("范围:0~0"), hostOf(this));
    label->setObjectName(QLatin1String(kRangeLabel));
    if (!m_text.isEmpty())
        label->setText(m_text);
    grid->addWidget(label, 0, 5);
}

void CDecorateModuleIPAddress::BuildUi()
{
    CDecorater::BuildUi();
    QGridLayout* grid = gridLayout();
    if (!grid)
        return;
    QWidget* host = hostOf(this);
    auto* edit = new CIPInputWidget(host);
    edit->setObjectName(QLatin1String(kIPEdit));
    edit->setIPAddress(m_text);
    grid->addWidget(new QLabel(QStringLiteral("IP地址:"), host), 0, 0);
    grid->addWidget(edit, 0, 1, 1, 4);
    grid->addWidget(new QLabel(host), 0, 5);
}

void CDecorateModuleCount::BuildUi()
{
    CDecorater::BuildUi();
    QGridLayout* grid = gridLayout();
    if (!grid)
        return;
    QWidget* host = hostOf(this);
    grid->addWidget(new QLabel(QStringLiteral("添加个数:"), host), 1, 0);
    grid->addWidget(new QLineEdit(host), 1, 1, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("范围:1~123"), host), 1, 5);
}

CAddObjectDialog* CreateAddObjectDialog(QObject* owner, int mode, QStandardItemModel* model)
{
    auto* dialog = new CAddObjectDialog(owner);
    CDecorateModuleAddress address;
    CDecorateModuleAddrRange range;
    CDecorateModuleIPAddress ip;
    CDecorateModuleCount count;
    if (auto* protocol = qobject_cast<CProcotol*>(owner)) {
        const QString suggested = protocol->getIPAddress();
        if (protocol->getProtocolType() == 10) {
            ip.setText(suggested);
        } else {
            address.setText(suggested);
            uint low = 0, high = 0;
            protocol->getDeviceAddrRange(low, high);
            range.setText(QStringLiteral("%1~%2").arg(low).arg(high));
        }
    }
    QList<CDecorater*> chain;
    switch (mode) {
    case 1: chain = {&count}; break;
    case 2: chain = {&count, &address}; break;
    case 3: chain = {&count, &address, &range}; break;
    case 4: chain = {&address}; break;
    case 5: chain = {&address, &range}; break;
    case 6: chain = {&ip}; break;
    default: break;
    }
    CAddObjectDialog* inner = dialog;
    for (CDecorater* layer : chain) {
        layer->setDecorated(inner);
        inner = layer;
    }
    inner->BuildUi();
    if (model)
        dialog->setTreeModel(model);
    return dialog;
}

namespace {

// The dialog's answer to a choice made before it: the device when the
// dialog offers it and its checks take it with the proposed address.
QString answerChoice(HWAddChoice& choice, CAddObjectDialog* dialog, QStandardItemModel* model)
{
    const QModelIndex item = model ? offeredItem(model, QModelIndex(), choice.device()) : QModelIndex();
    choice.noteDialog(item.isValid());
    if (!item.isValid() || choice.isProbe() || !dialog->treeView())
        return QString();
    dialog->treeView()->setCurrentIndex(item);
    const int before = choice.messages();
    dialog->SlotOkBtn();
    if (dialog->result() == QDialog::Accepted) {
        choice.noteAccepted();
        return item.data().toString();
    }
    // The checks refused the proposed address without a word: in the dialog
    // the user would see 确定 grey and correct it.
    if (choice.messages() == before)
        HWMessageBox(vp::ui::Icon::Warning, QStringLiteral("警告"),
                     QStringLiteral("没有可用的设备地址，不允许添加设备！"));
    return QString();
}

}  // namespace

QString HWRunAddObjectDialog(QObject* owner, int mode, QStandardItemModel* model)
{
    QString chosen;
    HWAddChoice* choice = HWAddChoice::active();
    if (choice && choice->isProbe()) {
        // Nothing is picked: only the offer counts.
        choice->noteDialog(model && offeredItem(model, QModelIndex(), choice->device()).isValid());
        delete model;
        return chosen;
    }
    CAddObjectDialog* dialog = CreateAddObjectDialog(owner, mode, model);
    if (choice) {
        chosen = answerChoice(*choice, dialog, model);
    } else if (vp::ui::host().exec(dialog) == QDialog::Accepted && model) {
        if (QStandardItem* item = model->itemFromIndex(dialog->getCurrentIndex()))
            chosen = item->text();
    }
    delete model;
    CAddObjectDialog::releaseGridLayout();
    delete dialog;
    return chosen;
}

bool HWNodeTakesDevice(CUnknown* node, const QString& device)
{
    if (!node || device.isEmpty())
        return false;
    HWAddChoice probe(device, HWAddChoice::Mode::Probe);
    QString name;
    CUnknown* target = node;
    node->addSubObject(name, target);
    if (probe.offered())
        return true;
    if (probe.messages() == 0 || !target)
        return false;
    CHWLibTreeFileParser* library = CHWLibTreeFileParser::Instance();
    const QStandardItem* item = library ? library->VagueFindItem(device) : nullptr;
    const QString owner = item ? item->data(CHWLibTreeFileParser::kOwnerRole).toString() : QString();
    return !owner.isEmpty() && target->inherits(owner.toLatin1().constData());
}

QStandardItem* HWDeviceGroupItem(const QObject* owner, const QString& group)
{
    auto* item = new QStandardItem(group);
    item->setData(QString::fromLatin1(owner->metaObject()->className()), CHWLibTreeFileParser::kItemDataRole);
    QHWDataContainer::SetDeviceInfoForAdd(item, group);
    return item;
}
