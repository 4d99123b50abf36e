/*
 * Builds the device library panel and turns one of its devices into drag data and back.
 * InitWidget() puts the library model into the tree, with the result list and the search bar below
 * it. SlotLookup() fills the list with copies of the found texts, and a double click looks the
 * text up again to reach the real tree item. A drag starts in CCustomTree, which asks its parent
 * panel for the data. Only the device's text travels, so the receiving end checks the bytes and
 * then searches the library again.
 */
#include "core/HWLibTree.h"

#include "core/AddDeviceDialog.h"
#include "core/GsdImport.h"
#include "core/NodeUi.h"

#include <hwcatalog/CHWLibTreeFileParser.h>
#include <projdata/CAppGlobalFunc.h>

#include <QCursor>
#include <QDrag>
#include <QFile>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {
const char* const kResultStyle =
    "QListView::item:hover\n{\n    background: rgb(69, 187, 217);\n}\n\nQListView::item:selected:active\n{\n    "
    "background: rgb(63, 147, 168);\n}\n\nQListView::item:selected:!active\n{    \n    background: rgb(169,169,169);\n}";
}

// Null tells the caller that there is nothing to drag. The limit counts UTF-16 units: 256 of them
// pass, 257 do not, and the decoder holds to the same limit.
QMimeData* HWEncodeDeviceDrag(const QString& device)
{
    if (device.isEmpty() || device.size() > kHWDeviceNameMax)
        return nullptr;
    auto* data = new QMimeData;
    data->setData(QLatin1String(kHWDeviceMimeType), device.toUtf8());
    return data;
}

// Each failed test answers with an empty text, which the encoder never writes, so callers need
// only isEmpty(). The byte limit is 4 * 256 = 1024 and is tested before decoding, so a huge
// payload is not converted first.
QString HWDecodeDeviceDrag(const QMimeData* data)
{
    if (!data || !data->hasFormat(QLatin1String(kHWDeviceMimeType)))
        return QString();
    const QByteArray bytes = data->data(QLatin1String(kHWDeviceMimeType));
    // A UTF-8 character takes at most four bytes.
    if (bytes.isEmpty() || bytes.size() > 4 * kHWDeviceNameMax)
        return QString();
    const QString device = QString::fromUtf8(bytes);
    // Malformed bytes would read as replacement characters: they do not
    // come back the same.
    if (device.size() > kHWDeviceNameMax || device.toUtf8() != bytes)
        return QString();
    for (const QChar c : device)
        if (!c.isPrint())
            return QString();
    return device;
}

QString HWLibraryDeviceOfDrag(const QMimeData* data)
{
    const QString device = HWDecodeDeviceDrag(data);
    if (device.isEmpty())
        return device;
    CHWLibTreeFileParser* library = CHWLibTreeFileParser::Instance();
    // A name that the current library does not know, or whose item cannot be added, gives an empty
    // text.
    const QStandardItem* item = library ? library->VagueFindItem(device) : nullptr;
    return item && HWIsAddableItem(item->index()) ? device : QString();
}

// Replaces the view's own drag, which would take the model's data and could remove rows after a
// move. Only a copy is offered here, whatever the model supports.
void CCustomTree::startDrag(Qt::DropActions supportedActions)
{
    Q_UNUSED(supportedActions)
    auto* panel = qobject_cast<CHWLibTreeWidget*>(parentWidget());
    QMimeData* data = panel ? panel->mimeData(currentIndex()) : nullptr;
    if (!data)
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

CHWLibTreeWidget::CHWLibTreeWidget(QWidget* parent) : QWidget(parent)
{
    InitWidget();
}

// The result model has no parent, so it has to be deleted by hand. A deleted child widget leaves
// its parent's list, so QWidget does not delete it a second time; the result list goes with its
// panel.
CHWLibTreeWidget::~CHWLibTreeWidget()
{
    CHWLibTreeFileParser::ReleaseInstance();
    delete m_pSearchEdit;
    delete m_pLibModel;
    delete m_pTree;
    delete m_pResultModel;
    delete m_pSearchBtn;
    delete m_pResultPanel;
}

void CHWLibTreeWidget::InitWidget()
{
    m_pTree = new CCustomTree(this);
    m_pTree->setStyleSheet(HWResourceStyleSheet(QStringLiteral(":/frame/frame/TreeWithLine.css")));
    m_pTree->setAttribute(Qt::WA_MouseTracking);
    m_pTree->setMouseTracking(true);
    connect(m_pTree, &QTreeView::entered, this, &CHWLibTreeWidget::onShowToolTip);
    connect(m_pTree, &QTreeView::viewportEntered, this, &CHWLibTreeWidget::onEnterView);
    m_pTree->setHeaderHidden(true);
    m_pTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Devices drag out onto the hardware tree; nothing drops in.
    m_pTree->setDragEnabled(true);
    m_pTree->setDragDropMode(QAbstractItemView::DragOnly);

    // The library may have been read before this project was chosen (an
    // add request or a search asks for it first): the panel shows the
    // current project's.
    const bool readBefore = CHWLibTreeFileParser::instance != nullptr;
    // readBefore has to be taken before this call, since Instance() may set the pointer that it
    // tests.
    CHWLibTreeFileParser* library = CHWLibTreeFileParser::Instance();
    if (readBefore)
        library->update();
    m_pLibModel = library->GetFileData();
    if (m_pLibModel)
        m_pTree->setModel(m_pLibModel);

    // BuildItemDisplayWidget() hands this model to the list view, so it has to exist first.
    m_pResultModel = new QStandardItemModel;
    m_pResultPanel = BuildItemDisplayWidget();
    QWidget* searchBar = BuildLookupWidget();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_pTree, 25);
    layout->addWidget(m_pResultPanel, 8);
    layout->addWidget(searchBar, 1);
    m_pTree->expandAll();
    m_pResultPanel->hide();
    if (m_pLibModel)
        connect(m_pLibModel, &QStandardItemModel::itemChanged, this, &CHWLibTreeWidget::expandAll);
}

QWidget* CHWLibTreeWidget::BuildItemDisplayWidget()
{
    auto* panel = new QWidget(this);
    auto* close = new QPushButton(QStringLiteral("关闭"), panel);
    close->setFixedSize(40, 25);
    m_pResultList = new QListView(panel);
    m_pResultList->setModel(m_pResultModel);
    m_pResultList->setStyleSheet(QLatin1String(kResultStyle));
    m_pResultList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(close, &QPushButton::clicked, this, &CHWLibTreeWidget::SlotLookupWidgetClose);
    connect(m_pResultList, &QListView::doubleClicked, this, &CHWLibTreeWidget::SlotLookupItemClicked);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    row->addWidget(close);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(row);
    layout->addWidget(m_pResultList);
    return panel;
}

QWidget* CHWLibTreeWidget::BuildLookupWidget()
{
    auto* bar = new QWidget(this);
    m_pSearchEdit = new QLineEdit(bar);
    m_pSearchBtn = new QPushButton(QStringLiteral("查找"), bar);
    m_pSearchBtn->setFixedWidth(40);
    connect(m_pSearchBtn, &QPushButton::clicked, this, &CHWLibTreeWidget::SlotLookup);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_pSearchEdit);
    row->addWidget(m_pSearchBtn);
    return bar;
}

QMimeData* CHWLibTreeWidget::mimeData(const QModelIndex& index) const
{
    // An invalid index has a null model, so the comparison rejects it as well as an index of the
    // result list.
    if (!m_pLibModel || index.model() != m_pLibModel || !HWIsAddableItem(index))
        return nullptr;
    return HWEncodeDeviceDrag(index.data().toString());
}

bool CHWLibTreeWidget::getHWLibTreeViewIsfocus()
{
    if (!m_pTree || !m_pLibModel || !m_pTree->hasFocus())
        return false;
    const QModelIndex index = m_pTree->currentIndex();
    return index.isValid() && index.model() == m_pLibModel && m_pLibModel->itemFromIndex(index);
}

QString CHWLibTreeWidget::getSameFileName(const QString& name, const QString& second)
{
    Q_UNUSED(second)
    return HWImportedGsdFile(name);
}

void CHWLibTreeWidget::SlotLookup()
{
    const QString text = m_pSearchEdit->text();
    // The same search again keeps the list as it is.
    if (!m_pResultModel->findItems(text, Qt::MatchExactly).isEmpty())
        return;
    m_pResultModel->clear();
    for (QStandardItem* item : CHWLibTreeFileParser::Instance()->AccurateFindItem(text)) {
        if (!item || item->hasChildren())
            continue;
        // An item can belong to one model only, so the list gets a new item with the same text.
        auto* hit = new QStandardItem(item->text());
        hit->setEditable(false);
        m_pResultModel->appendRow(hit);
    }
    m_pResultPanel->show();
}

void CHWLibTreeWidget::SlotLookupItemClicked(const QModelIndex& index)
{
    // The list holds texts only, so the item is found again by its text. One outside the shown
    // model is ignored, because its index would mean nothing to the tree.
    QStandardItem* found = CHWLibTreeFileParser::Instance()->VagueFindItem(index.data().toString());
    if (!found || found->model() != m_pLibModel)
        return;
    // Clearing the current index first makes the later call a change even when the device was
    // already current, so the tree scrolls to it again.
    m_pTree->setCurrentIndex(QModelIndex());
    for (QStandardItem* item = found; item; item = item->parent())
        m_pTree->expand(item->index());
    m_pTree->setCurrentIndex(found->index());
}

void CHWLibTreeWidget::SlotLookupWidgetClose()
{
    m_pResultPanel->hide();
}

void CHWLibTreeWidget::expandAll(QStandardItem* item)
{
    // Whichever item changed, the whole tree opens again, branches that the user folded included.
    Q_UNUSED(item)
    m_pTree->expandAll();
}

void CHWLibTreeWidget::onShowToolTip(const QModelIndex& index)
{
    CAppGlobalFunc::TreeViewShowTip(index);
}

void CHWLibTreeWidget::onEnterView()
{
    // viewportEntered carries no index, so the position comes from the cursor; over blank space
    // indexAt() gives an invalid index.
    CAppGlobalFunc::TreeViewShowTip(m_pTree->indexAt(m_pTree->viewport()->mapFromGlobal(QCursor::pos())));
}
