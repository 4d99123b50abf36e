/*
 * Shows the loaded libraries as a two-level tree, with library files at the top and their POUs
 * below. The tree is rebuilt from the container whenever its list changes, so item pointers do not
 * outlive such a change. Items store keys and plain names instead of object pointers, and opening
 * looks the POU up again. Copying, dragging and double-clicking pass on the plain name.
 */
#include <libstore/CLibTreeWidget.h>

#include <libstore/CLibContainer.h>
#include <libstore/CLibRecord.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CPOU.h>
#include <projdata/VpCodes.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>

namespace {

constexpr int kDataRole = vp::ItemRole::Data;
constexpr int kNodeTypeRole = vp::ItemRole::NodeType;

bool isPouItem(const QTreeWidgetItem* item)
{
    return item && item->data(0, kNodeTypeRole).toInt() == vp::NodeType::Pou;
}

}  // namespace

CLibTreeWidget::CLibTreeWidget(QWidget* parent) : QTreeWidget(parent)
{
    // Lets signal arguments of type CPOU* be stored in a QVariant, as queued connections and
    // signal spies need.
    qRegisterMetaType<CPOU*>("CPOU*");
    setObjectName(QStringLiteral("CLibTreeWidget"));
    setColumnCount(1);
    header()->hide();
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(this, &QTreeWidget::itemDoubleClicked, this, &CLibTreeWidget::onItemDoubleClicked);
    initLibTree();
}

CLibTreeWidget::~CLibTreeWidget() = default;

void CLibTreeWidget::setContainer(CLibContainer* container)
{
    m_container = container;
    // Remembered apart from the pointer, so that setting null shows an empty tree and does not
    // fall back to the global container.
    m_explicit = true;
    initLibTree();
}

CLibContainer* CLibTreeWidget::container() const
{
    return activeContainer();
}

CLibContainer* CLibTreeWidget::activeContainer() const
{
    return m_explicit ? m_container.data() : CAppGlobalFunc::GetLibContainer();
}

void CLibTreeWidget::initLibTree()
{
    clear();
    CLibContainer* libs = activeContainer();
    // Connects only when the container has changed; otherwise each rebuild would add a connection
    // and the next signal would rebuild several times. With no container nothing is connected, so
    // a later one is noticed only at the next call.
    if (m_connected != libs) {
        if (m_connected)
            disconnect(m_connected, nullptr, this, nullptr);
        m_connected = libs;
        if (libs)
            connect(libs, &CLibContainer::libraryListChanged, this, &CLibTreeWidget::initLibTree);
    }
    if (!libs)
        return;
    for (const QString& libKey : libs->LibraryNames()) {
        const CLibRecord* library = libs->LoadedLibraries().value(libKey);
        if (!library)
            continue;
        auto* libItem = new QTreeWidgetItem(this);
        libItem->setText(0, library->FileName());
        libItem->setToolTip(0, library->FilePath());
        // The key finds the record again in pouOfItem, while the visible text is the file name
        // that IsSystemLibrary is asked about.
        libItem->setData(0, kDataRole, libKey);
        libItem->setData(0, kNodeTypeRole, vp::NodeType::Library);
        libItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        for (CPOU* pou : library->POUs()) {
            auto* item = new QTreeWidgetItem(libItem);
            // The text carries the kind, as in "FB_Motor(FB)"; the data role below keeps the plain
            // "FB_Motor" for lookups, copying and dragging.
            item->setText(0, pou->GetPOUName() + CAppGlobalFunc::GetPOUTypeText(pou->GetPOUType()));
            item->setToolTip(0, pou->GetPOUDesc().isEmpty() ? pou->GetPOUName() : pou->GetPOUDesc());
            item->setData(0, kDataRole, pou->GetPOUName());
            item->setData(0, kNodeTypeRole, vp::NodeType::Pou);
            Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            // Only function blocks and functions can be dragged; other POUs can just be selected.
            if (pou->GetPOUType() == vp::PouType::FunctionBlock || pou->GetPOUType() == vp::PouType::Function)
                flags |= Qt::ItemIsDragEnabled;
            item->setFlags(flags);
        }
    }
}

bool CLibTreeWidget::getLibTreeViewIsfocus() const
{
    return hasFocus();
}

void CLibTreeWidget::UpdateLibMenuEdit(int id, QAction* action)
{
    if (!action)
        return;
    // The tree cannot be edited, so commands other than Copy and Find are switched off. Copy needs
    // a POU as the current item.
    switch (id) {
    case vp::EditAction::Copy:
        action->setEnabled(isPouItem(currentItem()));
        break;
    case vp::EditAction::Find:
        action->setEnabled(true);
        break;
    default:
        action->setEnabled(false);
        break;
    }
}

CPOU* CLibTreeWidget::pouOfItem(QTreeWidgetItem* item) const
{
    CLibContainer* libs = activeContainer();
    // The library comes from the parent item, so a POU name found in two libraries leads to the
    // right one.
    if (!libs || !isPouItem(item) || !item->parent())
        return nullptr;
    const CLibRecord* library = libs->LoadedLibraries().value(item->parent()->data(0, kDataRole).toString());
    return library ? library->LookupPOU(item->data(0, kDataRole).toString()) : nullptr;
}

QTreeWidgetItem* CLibTreeWidget::findPouItem(const QString& name) const
{
    // The first match in display order is returned, ignoring case and outer blanks.
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* libItem = topLevelItem(i);
        for (int j = 0; j < libItem->childCount(); ++j)
            if (libItem->child(j)->data(0, kDataRole).toString().compare(name.trimmed(), Qt::CaseInsensitive) == 0)
                return libItem->child(j);
    }
    return nullptr;
}

QStringList CLibTreeWidget::mimeTypes() const
{
    return {QString::fromLatin1(vp::MimeFormat::FBOrFUNName)};
}

QMimeData* CLibTreeWidget::mimeData(const QList<QTreeWidgetItem*> items) const
{
    // Null keeps Qt from starting a drag. Otherwise the caller takes ownership of the data object.
    if (items.size() != 1 || !isPouItem(items.first()) || !(items.first()->flags() & Qt::ItemIsDragEnabled))
        return nullptr;
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(vp::MimeFormat::FBOrFUNName),
                  items.first()->data(0, kDataRole).toString().toUtf8());
    return data;
}

void CLibTreeWidget::onItemDoubleClicked(QTreeWidgetItem* item, int)
{
    if (isPouItem(item))
        emit mouseDoubleItemText(item->data(0, kDataRole).toString());
}

void CLibTreeWidget::OnCopyName()
{
    if (isPouItem(currentItem()))
        QApplication::clipboard()->setText(currentItem()->data(0, kDataRole).toString());
}

void CLibTreeWidget::OnOpenPou()
{
    QTreeWidgetItem* item = currentItem();
    CPOU* pou = pouOfItem(item);
    CLibContainer* libs = activeContainer();
    // A POU that was found guarantees an item with a parent, so the parent can be used here. POUs
    // of system libraries are not opened.
    if (!pou || !libs || libs->IsSystemLibrary(item->parent()->text(0)))
        return;
    emit openLibWorkWin(pou->GetPOUName(), pou);
}

void CLibTreeWidget::keyPressEvent(QKeyEvent* event)
{
    // Return on a POU is consumed even if OnOpenPou declines; on a library item it goes to the
    // base class.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && isPouItem(currentItem())) {
        OnOpenPou();
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        OnCopyName();
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void CLibTreeWidget::contextMenuEvent(QContextMenuEvent* event)
{
    QTreeWidgetItem* item = itemAt(event->pos());
    if (!isPouItem(item))
        return;
    // Both menu actions work on the current item, so the clicked one has to become current first.
    setCurrentItem(item);
    QMenu menu(this);
    QAction* open = menu.addAction(QStringLiteral("打开"), this, &CLibTreeWidget::OnOpenPou);
    CLibContainer* libs = activeContainer();
    open->setEnabled(libs && !libs->IsSystemLibrary(item->parent()->text(0)));
    menu.addAction(QStringLiteral("复制名称"), this, &CLibTreeWidget::OnCopyName);
    menu.exec(event->globalPos());
}
