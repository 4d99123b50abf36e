#include "core/HWLibTree.h"

#include "core/GsdImport.h"
#include "core/NodeUi.h"

#include <hwcatalog/CHWLibTreeFileParser.h>
#include <projdata/CAppGlobalFunc.h>

#include <QCursor>
#include <QFile>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {
const char* const kResultStyle =
    "QListView::item:hover\n{\n    background: rgb(69, 187, 217);\n}\n\nQListView::item:selected:active\n{\n    "
    "background: rgb(63, 147, 168);\n}\n\nQListView::item:selected:!active\n{    \n    background: rgb(169,169,169);\n}";
}

CHWLibTreeWidget::CHWLibTreeWidget(QWidget* parent) : QWidget(parent)
{
    InitWidget();
}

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

    // The library may have been read before this project was chosen (an
    // add request or a search asks for it first): the panel shows the
    // current project's.
    const bool readBefore = CHWLibTreeFileParser::instance != nullptr;
    CHWLibTreeFileParser* library = CHWLibTreeFileParser::Instance();
    if (readBefore)
        library->update();
    m_pLibModel = library->GetFileData();
    if (m_pLibModel)
        m_pTree->setModel(m_pLibModel);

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
        auto* hit = new QStandardItem(item->text());
        hit->setEditable(false);
        m_pResultModel->appendRow(hit);
    }
    m_pResultPanel->show();
}

void CHWLibTreeWidget::SlotLookupItemClicked(const QModelIndex& index)
{
    QStandardItem* found = CHWLibTreeFileParser::Instance()->VagueFindItem(index.data().toString());
    if (!found || found->model() != m_pLibModel)
        return;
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
    Q_UNUSED(item)
    m_pTree->expandAll();
}

void CHWLibTreeWidget::onShowToolTip(const QModelIndex& index)
{
    CAppGlobalFunc::TreeViewShowTip(index);
}

void CHWLibTreeWidget::onEnterView()
{
    CAppGlobalFunc::TreeViewShowTip(m_pTree->indexAt(m_pTree->viewport()->mapFromGlobal(QCursor::pos())));
}
