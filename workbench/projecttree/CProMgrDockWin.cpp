/*
 * Builds the project tree from the current station (tasks, POU folders, hardware, variable groups,
 * data types) and turns clicks on it into requests to open windows. InitTreeModel fills a new
 * model through BuildTree and AddTreeItem before the view gets it; ClearTree takes it away again.
 * The branch pointers such as m_fbItem point into that model and are valid only as long as it
 * lives. Windows are asked for by emitting sendNewWorkWin and then looked up by name in the main
 * window, so the receiver has to have done its work when the emit returns. The Edit menu states at
 * the end depend on which view signals the constructor connects.
 */
#include "CProMgrDockWin.h"

#include "CEditorMainWin.h"
#include "CProMgrTreeModel.h"
#include "CProMgrTreeView.h"
#include "CProTreeDelegate.h"
#include "FrameHelpers.h"
#include "ProTreeItems.h"
#include "dialogs/CVPGlobal.h"

#include <common/CTreeItem.h>
#include <core/CUnknown.h>
#include <libstore/CLibContainer.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CPOUTreeNode.h>
#include <projdata/CBreakPoint.h>
#include <projdata/CPOU.h>
#include <projdata/CStation.h>
#include <projdata/ServiceContainers.h>
#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/COptionsInfo.h>

#include <QAction>
#include <QFile>
#include <QPointer>

using vp::tree::DataRole;
using vp::tree::NodeTypeRole;

namespace {

namespace NT = vp::NodeType;


// A null item answers -1, so callers can compare the type without testing the pointer first.
int nodeTypeOf(const CTreeItem* item)
{
    return item ? item->data(0, NodeTypeRole).toInt() : -1;
}

QString textOf(const CTreeItem* item)
{
    return item ? item->data(0, Qt::DisplayRole).toString() : QString();
}

// The extension closes the window title that OpenPou puts together; an unlisted language adds
// nothing to it.
QString languageExtension(int language)
{
    switch (language) {
    case vp::PouLang::LD: return QStringLiteral(".ld");
    case vp::PouLang::CFC: return QStringLiteral(".cfc");
    case vp::PouLang::ST: return QStringLiteral(".st");
    case vp::PouLang::SFC: return QStringLiteral(".sfc");
    case vp::PouLang::IL: return QStringLiteral(".il");
    default: return QString();
    }
}

// Tests by class name through the meta-object, so the editor window classes need not be included
// here and classes derived from them match as well. The window must not be null.
bool isPouWindow(const CWorkWin* win)
{
    return win->inherits("CLdWorkWin") || win->inherits("CStWorkWin") || win->inherits("CCfcWorkWin") ||
           win->inherits("CSfcWorkWin");
}

}  // namespace

// Connecting a view signal here does more than route it: UpdateEditActionState asks IsOffered
// about the same signals, so a command left unconnected also stays disabled in the Edit menu.
CProMgrDockWin::CProMgrDockWin(const QString& title, QWidget* parent) : CBaseDockWin(title, parent)
{
    setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    setAcceptDrops(true);

    // Created without a parent, and setItemDelegate does not take ownership, so the destructor has
    // to delete it.
    m_delegate = new CProTreeDelegate;
    m_view = new CProMgrTreeView(this);
    m_view->setObjectName(QStringLiteral("proMgrTreeView"));
    m_view->setItemDelegate(m_delegate);
    setWidget(m_view);
    m_view->setStyleSheet(TreeStyleSheet());

    // Commands whose handler exists are connected (and so offered); the
    // others come with their handlers.
    connect(m_view, &CProMgrTreeView::openPou, this, &CProMgrDockWin::doOpenPou);
    connect(m_view, &CProMgrTreeView::doubleClickItem, this, &CProMgrDockWin::doDoubleClickItem);
    connect(m_view, &CProMgrTreeView::reName, this, &CProMgrDockWin::doReName);
    connect(m_view, &CProMgrTreeView::newTask, this, &CProMgrDockWin::doNewTask);
    connect(m_view, &CProMgrTreeView::editTask, this, &CProMgrDockWin::doEditTask);
    connect(m_view, &CProMgrTreeView::delTask, this, &CProMgrDockWin::doDelTask);
    connect(m_view, &CProMgrTreeView::delTaskPou, this, &CProMgrDockWin::doDelTaskPou);
    connect(m_view, &CProMgrTreeView::newFolder, this, &CProMgrDockWin::doNewFolder);
    connect(m_view, &CProMgrTreeView::delFolder, this, &CProMgrDockWin::doDelFolder);
    connect(m_view, &CProMgrTreeView::newPou, this, &CProMgrDockWin::doNewPou);
    connect(m_view, &CProMgrTreeView::delPou, this, &CProMgrDockWin::doDelPou);
    connect(m_view, &CProMgrTreeView::upPou, this, &CProMgrDockWin::doUpPou);
    connect(m_view, &CProMgrTreeView::downPou, this, &CProMgrDockWin::doDownPou);
    connect(m_view, &CProMgrTreeView::addGlobalVar, this, &CProMgrDockWin::doAddGlobalVar);
    connect(m_view, &CProMgrTreeView::delGlobalVar, this, &CProMgrDockWin::doDelGlobalVar);
    connect(m_view, &CProMgrTreeView::showProperty, this, &CProMgrDockWin::doShowPouProperty);
    connect(m_view, &CProMgrTreeView::pouAuthSetting, this, &CProMgrDockWin::doPouAuthSetting);
    connect(m_view, &CProMgrTreeView::pouCopy, this, &CProMgrDockWin::doPouCopy);
    connect(m_view, &CProMgrTreeView::pouPaste, this, &CProMgrDockWin::doPouPaste);
    connect(m_view, &CProMgrTreeView::addAction, this, &CProMgrDockWin::OnPOUAddAction);
    connect(m_view, &CProMgrTreeView::pasteAction, this, &CProMgrDockWin::OnPasteActionNode);
    connect(m_view, &CProMgrTreeView::addDataType, this, &CProMgrDockWin::doAddDataType);
    connect(m_view, &CProMgrTreeView::delDataType, this, &CProMgrDockWin::dodelDataType);
    connect(m_view, &CProMgrTreeView::DataTypeCopy, this, &CProMgrDockWin::doDataTypeCopy);
    connect(m_view, &CProMgrTreeView::DataTypePaste, this, &CProMgrDockWin::doDataTypePaste);
    connect(m_view, &CProMgrTreeView::openObject, this, &CProMgrDockWin::doOpenModule);
    connect(m_view, &CProMgrTreeView::addModule, this, &CProMgrDockWin::doAddModule);
    connect(m_view, &CProMgrTreeView::dropDevice, this, &CProMgrDockWin::doDropDevice);
    connect(m_view, &CProMgrTreeView::deleteModule, this, &CProMgrDockWin::doDeleteModule);
    connect(m_view, &CProMgrTreeView::closeDevView, this, &CProMgrDockWin::doCloseDevView);
    connect(m_view, &CProMgrTreeView::exportSelectedOPCUAPoint, this, &CProMgrDockWin::doExportSelectedOPCUAPoint);
    connect(m_view, &CProMgrTreeView::openProjectProperty, this, &CProMgrDockWin::doOpenProjectProperty);
}

// The view is a child widget and is destroyed only after this body has run. It is therefore parted
// from the model and the delegate first; otherwise it would still hold pointers to deleted objects
// while it is torn down.
CProMgrDockWin::~CProMgrDockWin()
{
    m_view->setModel(nullptr);
    m_view->setItemDelegate(nullptr);
    delete m_model;
    delete m_delegate;
}

// A null item or a missing model gives the invalid index. AddTreeItem passes that index on as the
// parent, so it then stands for the top level.
QModelIndex CProMgrDockWin::IndexOf(CTreeItem* item) const
{
    return m_model && item ? m_model->indexForItem(item) : QModelIndex();
}

// Answers only for indexes of the current model. An index that belongs to another model gives null
// instead of being looked up in this tree.
CTreeItem* CProMgrDockWin::ItemOf(const QModelIndex& index) const
{
    if (!m_model || !index.isValid() || index.model() != m_model)
        return nullptr;
    return m_model->getItem(index);
}

// Without an options object, hidden POUs stay hidden.
bool CProMgrDockWin::ShowHiddenPous()
{
    const COptionsInfo* options = CGlobalFunc::GetOptionsInfo();
    return options && options->GetChoosenPouSH();
}

// The project item is the first top-level row; null means there is no tree or an empty one.
CTreeItem* CProMgrDockWin::GetRootItem() const
{
    if (!m_model || m_model->rowCount() == 0)
        return nullptr;
    return m_model->getItem(m_model->index(0, 0));
}

// The tooltip is a role of its own and would keep the old name if only the display text were set.
void CProMgrDockWin::RenameRootItem(const QString& name)
{
    if (!GetRootItem())
        return;
    const QModelIndex root = m_model->index(0, 0);
    m_model->setData(root, name, Qt::DisplayRole);
    m_model->setData(root, name, Qt::ToolTipRole);
}

// --- building --------------------------------------------------------------------------------

void CProMgrDockWin::ForgetTree()
{
    // These pointers refer to items of the model, which dies on a rebuild or a clear.
    // GetItemFolderPath and doUpdatePOUIcon use them, so they have to be reset whenever the model
    // is replaced or deleted.
    m_taskConfigItem = m_fbItem = m_funItem = m_programItem = m_hardwareItem = nullptr;
}

// The new model is filled completely before the view sees it, so the view gets no row-by-row
// updates. The old model is deleted only after setModel has moved the view off it. Returns false
// only when there is no view.
bool CProMgrDockWin::InitTreeModel(bool loadMode)
{
    if (!m_view)
        return false;
    CProMgrTreeModel* old = m_model;
    QItemSelectionModel* oldSelection = m_view->selectionModel();
    ForgetTree();
    // m_model has to be set before BuildTree, because AddTreeItem and IndexOf work on the member
    // and not on a parameter.
    m_model = new CProMgrTreeModel;
    // The column has to exist before the first item is made: AddTreeItem sizes each item by
    // columnCount().
    m_model->insertColumns(0, 1);
    BuildTree(m_model->rootItem(), loadMode);

    m_view->setModel(m_model);
    // setModel gives the view a new selection model and does not delete the previous one, so the
    // pointer taken before the switch is freed here.
    delete oldSelection;
    delete old;
    m_view->expandAll();
    const QModelIndex top = m_model->index(0, 0);
    if (top.isValid()) {
        m_view->scrollTo(top);
        m_view->expand(top);
    }
    m_station = CAppGlobalFunc::GetStation();
    return true;
}

// The order of the AddTreeItem calls is the order of the branches on screen. A project gets seven:
// tasks, programs, function blocks, functions, hardware, global variables and data types. A
// library gets four, without tasks, programs and hardware, and the pointers of those three stay
// null from ForgetTree. Code that uses them has to allow for that.
void CProMgrDockWin::BuildTree(CTreeItem* root, bool loadMode)
{
    // Without a station the tree ends here, with the project item alone.
    CTreeItem* project = AddTreeItem(root, NT::ProjectRoot, CAppGlobalFunc::GetProjectName(), QVariant());
    CStation* station = CAppGlobalFunc::GetStation();
    if (!project || !station)
        return;
    const bool isProject = CAppGlobalFunc::GetProjectType() == vp::ProjectType::Project;
    const QString programs = QString::fromUtf8(vp::BlockRoot::Programs);
    const QString fbs = QString::fromUtf8(vp::BlockRoot::FunctionBlocks);
    const QString funs = QString::fromUtf8(vp::BlockRoot::Functions);
    if (isProject) {
        m_taskConfigItem = AddTreeItem(project, NT::TaskConfig, QStringLiteral("任务配置"), QVariant());
        m_programItem = AddTreeItem(project, NT::PouBlockRoot, programs, QVariant());
    }
    m_fbItem = AddTreeItem(project, NT::PouBlockRoot, fbs, QVariant());
    m_funItem = AddTreeItem(project, NT::PouBlockRoot, funs, QVariant());
    if (isProject)
        m_hardwareItem = AddTreeItem(project, NT::HardwareRoot, QStringLiteral("硬件配置"), QVariant());
    CTreeItem* groups = AddTreeItem(project, NT::GlobalVarRoot, QStringLiteral("全局变量"), QVariant());
    CTreeItem* types = AddTreeItem(project, NT::DataTypeRoot, QStringLiteral("数据类型"), QVariant());

    // The block roots are found by their names like every tree node.
    const QList<QPair<QString, CPOUTreeNode*>> blocks = {{programs, station->GetProgramRootNode()},
                                                          {fbs, station->GetFBRootNode()},
                                                          {funs, station->GetFunRootNode()}};
    // The map is keyed by the upper-case name while the key list keeps the spelling. Both are
    // extended only for a key not yet in the map, so building the tree again for the same station
    // adds no second entry.
    for (const auto& block : blocks) {
        const QString key = block.first.toUpper();
        if (block.second && !station->PouTreeMap().contains(key)) {
            station->PouTreeKeys().append(block.first);
            station->PouTreeMap().insert(key, block.second);
        }
    }

    if (isProject) {
        FillTaskBranch(m_taskConfigItem);
        FillPouBranch(m_programItem, station->GetProgramRootNode());
    }
    FillPouBranch(m_fbItem, station->GetFBRootNode());
    FillPouBranch(m_funItem, station->GetFunRootNode());
    // The hardware before the groups: a new project's root device may bring
    // groups of its own.
    if (isProject)
        AddHardwareItems(m_hardwareItem, loadMode);
    AddGlobalVarGroupItems(groups);
    AddDataTypeItems(types);
}

// Undoes InitTreeModel. The selection model is fetched before setModel(nullptr), because
// afterwards selectionModel() no longer returns the one that belonged to this model. Returns false
// when there was no tree.
bool CProMgrDockWin::ClearTree()
{
    if (!m_model)
        return false;
    m_model->removeAll();
    QItemSelectionModel* selection = m_view ? m_view->selectionModel() : nullptr;
    if (m_view)
        m_view->setModel(nullptr);
    delete selection;
    delete m_model;
    m_model = nullptr;
    ForgetTree();
    return true;
}

// Adds the actions of one SFC POU below its item. Children of another type, such as transitions,
// are passed over, and so are names that the POU cannot resolve. The POU branch asks for show
// names and the task branch for plain names, so one action can read differently in the two places.
void CProMgrDockWin::AddActionItems(CTreeItem* parent, CPOU* sfc, bool byShowName)
{
    for (const QString& childName : sfc->GetChildPOUMap().NameList()) {
        CPOU* child = nullptr;
        // The lookup takes the name in upper case, whatever spelling the list holds.
        if (!sfc->GetActionPOU(childName.toUpper(), child) || !child || child->GetPOUType() != vp::PouType::Action)
            continue;
        // Actions the system makes for itself ("VP_...") stay out of sight.
        const QString own = childName.mid(childName.indexOf(QLatin1Char('.')) + 1).trimmed();
        // The test looks at the part after the first dot: "Main.VP_Init" gives "VP_Init" and is
        // skipped. A name without a dot is tested whole, since indexOf gives -1 and mid then
        // starts at 0.
        if (own.startsWith(QLatin1String("VP_"), Qt::CaseInsensitive))
            continue;
        // An action read without a show name is shown by its name.
        const QString showName = child->GetPOUShowName();
        const QString shown = byShowName && !showName.trimmed().isEmpty() ? showName : child->GetPOUName();
        // Only the part after the last dot is shown: "Main.Start" becomes "Start" followed by the
        // action suffix. doDoubleClickItem puts the parent's name in front again.
        const QString text = shown.mid(shown.lastIndexOf(QLatin1Char('.')) + 1) +
                             vp::tree::PouTypeSuffix(vp::PouType::Action);
        AddTreeItem(parent, NT::SfcAction, text, int(child->GetPOULanguage()));
    }
}

// Filling this branch can also change the project: names of programs that no longer exist are
// removed from the tasks themselves.
void CProMgrDockWin::FillTaskBranch(CTreeItem* taskConfigItem)
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station || !taskConfigItem)
        return;
    const bool showHidden = ShowHiddenPous();
    for (CTask* task : station->Tasks().GetTaskList()) {
        // The item carries the CTask pointer itself, so the item's data is valid only as long as
        // the task exists.
        CTreeItem* taskItem = AddTreeItem(taskConfigItem, NT::Task, task->GetName(), QVariant::fromValue(task));
        // A reference to the task's own list, so removeAt below edits the task and not a copy.
        QStringList& programs = task->GetPouList();
        // The index moves on only past an entry that was found. With A, X, B and X gone, removing
        // index 1 moves B to index 1, and B is looked at next.
        for (int i = 0; i < programs.size();) {
            CPOU* pou = nullptr;
            if (!station->POUs().Lookup(programs.at(i).toUpper(), pou) || !pou) {
                // The task names a program that is gone: the entry goes.
                programs.removeAt(i);
                continue;
            }
            // Stepped before the hidden test, so a hidden program is passed over but stays in the
            // task's list, and the loop still advances.
            ++i;
            if (pou->GetHiddenMark() == 1 && !showHidden)
                continue;
            CTreeItem* item = AddTreeItem(taskItem, NT::TaskProgram,
                                          pou->GetPOUName() + vp::tree::PouTypeSuffix(pou->GetPOUType()),
                                          int(pou->GetPOULanguage()));
            // Only SFC programs are given action items.
            if (pou->GetPOULanguage() == vp::PouLang::SFC)
                AddActionItems(item, pou, false);
        }
    }
}

// Walks the station's folder nodes recursively and mirrors them below parentItem. A node whose POU
// cannot be found is skipped but left in the station, unlike the task entries above. A folder is
// shown even when its POUs are all hidden.
void CProMgrDockWin::FillPouBranch(CTreeItem* parentItem, CPOUTreeNode* node)
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station || !parentItem || !node)
        return;
    const bool showHidden = ShowHiddenPous();
    for (CPOUTreeNode* son : node->GetSonList()) {
        if (son->GetType() == vp::TreeNodeType::Pou) {
            CPOU* pou = nullptr;
            if (!station->POUs().Lookup(son->GetNodeName().toUpper(), pou) || !pou)
                continue;
            if (pou->GetHiddenMark() == 1 && !showHidden)
                continue;
            CTreeItem* item = AddTreeItem(parentItem, NT::Pou, GetPouTitle(pou), int(pou->GetPOULanguage()));
            if (pou->GetPOULanguage() == vp::PouLang::SFC)
                AddActionItems(item, pou, true);
        } else if (son->GetType() == vp::TreeNodeType::Folder) {
            // A folder's data is its node path, whereas a POU's data is its language; readers of
            // DataRole have to look at the node type first.
            CTreeItem* folder = AddTreeItem(parentItem, NT::PouFolder, son->GetNodeName(), son->GetNodePath());
            FillPouBranch(folder, son);
        }
    }
}

// --- items -----------------------------------------------------------------------------------

CTreeItem* CProMgrDockWin::AddTreeItem(CTreeItem* parent, int nodeType, const QString& text, const QVariant& data)
{
    // A null parent is refused, so a failed parent makes the calls for its children fail quietly
    // too.
    if (!parent || !m_model)
        return nullptr;
    auto* item = new CTreeItem(m_model->columnCount());
    // The parent's text goes into the choice of roles, so the same POU can be given a different
    // look in another branch.
    for (const auto& role : vp::tree::NewItemRoles(nodeType, text, data, textOf(parent)))
        item->setData(0, role.first, role.second);
    // Inserted as a row: an item added to a shown tree keeps the view's
    // expansion and selection.
    if (!m_model->insertItem(-1, item, IndexOf(parent))) {
        // The model has not taken the item, so it is still owned here and has to be freed.
        delete item;
        return nullptr;
    }
    return item;
}

CTreeItem* CProMgrDockWin::AddFolderItem(CTreeItem* parent, const QString& name, const QString& path)
{
    return AddTreeItem(parent, NT::PouFolder, name, path);
}

// Null does not always mean an error: a hidden program gets no item while hidden POUs are not
// shown. A program must already be registered in the station when this is called, because its
// hidden mark is read from there.
CTreeItem* CProMgrDockWin::AddPouItem(CTreeItem* parent, const QString& name, int pouType, int language,
                                      bool /*forbidden*/, bool /*called*/)
{
    if (pouType == vp::PouType::Program) {
        CStation* station = CAppGlobalFunc::GetStation();
        CPOU* pou = nullptr;
        if (!station || station->POUs().Count() == 0 || !station->POUs().Lookup(name.toUpper(), pou) || !pou)
            return nullptr;
        if (pou->GetHiddenMark() == 1 && !ShowHiddenPous())
            return nullptr;
    }
    // Only an action may come without a parent; it then goes below the view's current item. For
    // other types a null parent ends in AddTreeItem, which returns null.
    if (!parent && pouType == vp::PouType::Action)
        return AddActionItem(name, pouType, language);
    // Relies on LD and IL being the ends of the language range; a language outside it gets no
    // item.
    if (language < vp::PouLang::LD || language > vp::PouLang::IL)
        return nullptr;
    CTreeItem* item = AddTreeItem(parent, NT::Pou, name + vp::tree::PouTypeSuffix(pouType), language);
    if (item && m_view)
        m_view->expandAll();
    return item;
}

// Where the action lands depends on the view's current item, so the SFC POU has to be current
// before the call. If nothing was appended, ItemOf turns the invalid index into null.
CTreeItem* CProMgrDockWin::AddActionItem(const QString& name, int pouType, int language)
{
    if (!m_view || language < vp::PouLang::LD || language > vp::PouLang::IL)
        return nullptr;
    const QModelIndex added =
        m_view->AppendToCurrentItem(NT::SfcAction, name + vp::tree::PouTypeSuffix(pouType), language, -1);
    return ItemOf(added);
}

// Refreshes what lies below the item and not the item itself; to renew the look of one POU, pass
// its parent. Null refreshes the four branches that can hold POU nodes, skipping those that a
// library does not have.
void CProMgrDockWin::doUpdatePOUIcon(CTreeItem* item)
{
    if (!m_model)
        return;
    if (item) {
        RefreshPouItemIcons(item);
    } else {
        for (CTreeItem* root : {m_taskConfigItem, m_fbItem, m_funItem, m_programItem})
            if (root)
                RefreshPouItemIcons(root);
    }
    // The pair of layout signals makes attached views lay out their rows afresh after the roles
    // have changed.
    emit m_model->layoutAboutToBeChanged();
    emit m_model->layoutChanged();
}

void CProMgrDockWin::RefreshTreeItems(CTreeItem* item)
{
    doUpdatePOUIcon(item);
}

// Goes through the whole subtree, since POUs can lie below folders and actions below POUs. Only
// POU nodes get a new look; it is worked out from the node's type, its text and its parent's text.
void CProMgrDockWin::RefreshPouItemIcons(CTreeItem* item)
{
    if (!item || !m_model)
        return;
    for (int row = 0; row < item->childCount(); ++row) {
        CTreeItem* child = item->child(row);
        const int type = nodeTypeOf(child);
        if (vp::tree::IsPouNode(type)) {
            const vp::tree::ItemLook look = vp::tree::LookOnRefresh(type, textOf(child), textOf(item));
            const QModelIndex index = IndexOf(child);
            for (const auto& role : vp::tree::LookRoles(type, look))
                m_model->setData(index, role.second, role.first);
        }
        RefreshPouItemIcons(child);
    }
}

// --- finding ---------------------------------------------------------------------------------

QModelIndex CProMgrDockWin::FindItemByName(const QModelIndex& start, const QString& name) const
{
    if (!m_model)
        return QModelIndex();
    // The type suffix is cut from both sides and letter case is ignored, so the caller may pass a
    // bare name or the text as shown.
    const QString wanted = RemoveTypeSuffix(name);
    // The start item counts as a match itself. An invalid start is not compared, and its rows are
    // the top-level ones, so the whole tree is searched. The first hit in depth-first order wins.
    if (start.isValid() &&
        RemoveTypeSuffix(start.data(Qt::DisplayRole).toString()).compare(wanted, Qt::CaseInsensitive) == 0)
        return start;
    for (int row = 0; row < m_model->rowCount(start); ++row) {
        const QModelIndex found = FindItemByName(m_model->index(row, 0, start), name);
        if (found.isValid())
            return found;
    }
    return QModelIndex();
}

// Searches below the block roots only. The task branch comes earlier in a project's tree and
// repeats program names; a search of the whole tree could return the task entry instead of the
// POU.
QModelIndex CProMgrDockWin::FindPouItemIndex(const QString& name) const
{
    if (!m_model)
        return QModelIndex();
    QModelIndex project;
    for (int row = 0; row < m_model->rowCount(); ++row)
        if (m_model->index(row, 0).data(NodeTypeRole).toInt() == NT::ProjectRoot)
            project = m_model->index(row, 0);
    for (int row = 0; project.isValid() && row < m_model->rowCount(project); ++row) {
        const QModelIndex block = m_model->index(row, 0, project);
        if (block.data(NodeTypeRole).toInt() != NT::PouBlockRoot)
            continue;
        const QModelIndex found = FindItemByName(block, name);
        if (found.isValid())
            return found;
    }
    return QModelIndex();
}

// For a folder B inside A below the function block root, the result is a separator followed by
// root, A and B joined by separators. An item that is neither a folder nor a known block root
// gives just its own text without a leading separator, and null gives an empty string.
QString CProMgrDockWin::GetItemFolderPath(CTreeItem* item) const
{
    if (!item)
        return QString();
    // The programs root always contributes the fixed block name and not the item's text, both here
    // and in the walk below.
    if (item == m_programItem)
        return CPOUTreeNode::PathSeparator() + QString::fromUtf8(vp::BlockRoot::Programs);
    if (item == m_fbItem || item == m_funItem)
        return CPOUTreeNode::PathSeparator() + item->data(0, Qt::EditRole).toString();
    if (nodeTypeOf(item) != NT::PouFolder)
        return item->data(0, Qt::EditRole).toString();
    QStringList segments;
    // Climbs from the folder to its block root, which is included as the first segment. Prepending
    // turns the upward walk into top-down order.
    for (CTreeItem* i = item; i; i = i->parent()) {
        if (i == m_programItem) {
            segments.prepend(QString::fromUtf8(vp::BlockRoot::Programs));
            break;
        }
        segments.prepend(i->data(0, Qt::EditRole).toString());
        if (nodeTypeOf(i) == NT::PouBlockRoot)
            break;
    }
    return CPOUTreeNode::PathSeparator() + segments.join(CPOUTreeNode::PathSeparator());
}

// Mode 1 finds a folder by its path, so without a path there is nothing to search for.
CTreeItem* CProMgrDockWin::FindFolderItem(CTreeItem* start, const QString& name, int mode, const QString& path) const
{
    if (mode == 1 && path.isEmpty())
        return nullptr;
    return FolderSearch(start, name, mode, path);
}

// Tests an item before its children, and the first hit ends the search.
CTreeItem* CProMgrDockWin::FolderSearch(CTreeItem* item, const QString& name, int mode, const QString& path) const
{
    if (!item)
        return nullptr;
    const QString edit = item->data(0, Qt::EditRole).toString();
    // Only the item's text loses its type suffix here; name is compared as given, so callers
    // should pass it without one.
    const bool sameName = RemoveTypeSuffix(edit).compare(name, Qt::CaseInsensitive) == 0;
    const bool folder = nodeTypeOf(item) == NT::PouFolder;
    if (mode == 1) {
        // The folder at the path; an item of that name and path that is no
        // folder gives nothing (its children are not searched).
        if (sameName && GetItemFolderPath(item).compare(path, Qt::CaseInsensitive) == 0)
            return folder ? item : nullptr;
    } else if (mode == 0 && sameName && !folder) {
        return item;
    }
    if (edit.compare(name, Qt::CaseInsensitive) == 0 && item->childCount() == 0)
        return item;
    for (int row = 0; row < item->childCount(); ++row)
        if (CTreeItem* found = FolderSearch(item->child(row), name, mode, path))
            return found;
    return nullptr;
}

// Tries numbers upwards from first: if NewFolder1 and NewFolder2 are taken, a start at 1 gives
// NewFolder3. The counter is 64 bits wide, so a start near the int limit does not overflow.
QString CProMgrDockWin::MakeNewFolderName(int first) const
{
    const CVPGlobal rules;
    for (qint64 n = first;; ++n) {
        const QString name = QStringLiteral("NewFolder%1").arg(n);
        if (name.isEmpty() || name.size() > 32)
            return QString();
        if (rules.IsFolderNameUnused(name))
            return name;
    }
}

// Looks at direct children only. The caller has to pass the name already in upper case, since only
// the node's name is converted.
bool CProMgrDockWin::HasChildFolder(CPOUTreeNode* node, const QString& upperName)
{
    if (!node)
        return false;
    for (const CPOUTreeNode* son : node->GetSonList()) {
        if (son->GetType() != vp::TreeNodeType::Folder)
            continue;
        const QString n = son->GetNodeName();
        // Text from the first bracket on is ignored, so a folder "Pumps(2)" counts as "PUMPS".
        const int bracket = n.indexOf(QLatin1Char('('));
        if ((bracket >= 0 ? n.left(bracket) : n).toUpper() == upperName)
            return true;
    }
    return false;
}

// Appends inner folders before the folder that holds them, so a caller that works through the list
// from the front meets the contents before the container. A folder A with POU P and an empty
// folder B gives folders B, A and pous P. The lists are not cleared first.
void CProMgrDockWin::CollectFolderContents(const QModelIndex& folder, QModelIndexList& folders,
                                           QModelIndexList& pous) const
{
    if (!folder.isValid())
        return;
    const int type = folder.data(NodeTypeRole).toInt();
    const QAbstractItemModel* m = folder.model();
    const int rows = m->rowCount(folder);
    if (rows == 0) {
        if (type == NT::PouFolder)
            folders.append(folder);
        else if (type == NT::Pou)
            pous.append(folder);
        return;
    }
    if (type != NT::PouFolder)
        return;
    for (int row = 0; row < rows; ++row) {
        const QModelIndex child = m->index(row, 0, folder);
        const int childType = child.data(NodeTypeRole).toInt();
        // A POU is taken without going below it, so the actions of an SFC POU are not listed.
        if (childType == NT::PouFolder)
            CollectFolderContents(child, folders, pous);
        else if (childType == NT::Pou)
            pous.append(child);
    }
    folders.append(folder);
}

// Appends from the item upwards, so the block root comes last, the reverse of GetItemFolderPath.
// An item outside the block roots gives its path up to the top-level item. The list is not cleared
// first.
void CProMgrDockWin::CollectItemPath(const QModelIndex& index, QStringList& path) const
{
    for (QModelIndex i = index; i.isValid(); i = i.parent()) {
        path.append(i.data(Qt::EditRole).toString());
        if (i.data(NodeTypeRole).toInt() == NT::PouBlockRoot)
            break;
    }
}

// Takes apart what GetItemFolderPath makes for a folder; the first segment is then the block
// root's name. A path without a leading separator gives no segments, while a lone separator gives
// one empty segment.
void CProMgrDockWin::SplitFolderPath(const QString& path, QStringList& segments)
{
    segments.clear();
    if (!path.startsWith(CPOUTreeNode::PathSeparator()))
        return;
    segments = path.mid(CPOUTreeNode::PathSeparator().size()).split(CPOUTreeNode::PathSeparator());
}

// --- opening ---------------------------------------------------------------------------------

void CProMgrDockWin::ShowDockForTypeCode(int nodeType)
{
    CEditorMainWin* mainWin = nullptr;
    if (GetEditorMainWin(mainWin))
        mainWin->ShowDockForType(nodeType);
}

// The meaning of data follows the node type: a language for POUs and actions, an object id for
// hardware. Branches that return early also leave the docks as they are, because
// ShowDockForTypeCode is called only at the end.
void CProMgrDockWin::doDoubleClickItem(QString text, int nodeType, QVariant data, QModelIndex index)
{
    switch (nodeType) {
    case NT::DataType: {
        QString name = text;
        // The marker is five characters long and belongs to the shown text only: "Motor[LIB]"
        // opens "Motor".
        if (name.endsWith(QLatin1String("[LIB]")))
            name.chop(5);
        emit sendNewWorkWin(name, NT::DataType, data.toInt());
        break;
    }
    case NT::GlobalVarGroup: emit sendNewWorkWin(text, NT::GlobalVarGroup, vp::PouLang::ST); break;
    case NT::TaskProgram:
    case NT::Pou: {
        const QString name = RemoveTypeSuffix(text);
        emit sendNewWorkWin(name, nodeType, data.toInt());
        CStation* station = CAppGlobalFunc::GetStation();
        if (CAppGlobalFunc::GetOnlineProjectFlag() && station && station->GetIsDebugMode()) {
            // Debugging: a POU whose window is open shows where the task
            // stopped when it stopped in this POU. Program entries open the
            // POU window too.
            CEditorMainWin* mainWin = nullptr;
            if (!GetEditorMainWin(mainWin) || !mainWin->FindWorkWin(name, NT::Pou))
                return;
            const CBreakPoint* bp = station->GetCurrentExeBP();
            if (bp && bp->GetPouName().compare(name, Qt::CaseInsensitive) == 0)
                emit sendShowCurExePos();
        }
        break;
    }
    case NT::HwModule:
    case NT::HwPort:
    case NT::HwProtocol: {
        // The item's data is the node's object id.
        CStation* station = CAppGlobalFunc::GetStation();
        CBaseDPContainer* dp = station ? station->GetBaseDpContainer() : nullptr;
        if (!m_model || !m_view || !dp)
            return;
        emit sendShowHWWin(dp->getObjectByID(data.toUInt()), -1);
        break;
    }
    case NT::SfcAction: {
        // The SFC POU's window first: the action's window lives inside it.
        const QString parentName = RemoveTypeSuffix(index.parent().data(Qt::DisplayRole).toString());
        // The language is fixed, since action items are added below SFC POUs; data holds the
        // action's own language and is used for the second request.
        emit sendNewWorkWin(parentName, NT::Pou, vp::PouLang::SFC);
        CEditorMainWin* mainWin = nullptr;
        // Checked right after the emit: if the POU's window did not open, the action's window
        // would have nowhere to go.
        if (!GetEditorMainWin(mainWin) || !mainWin->HasWorkWin(parentName))
            return;
        emit sendNewWorkWin(parentName + QLatin1Char('.') + RemoveTypeSuffix(text), NT::SfcAction, data.toInt());
        break;
    }
    // Other nodes have no window; those with children are just unfolded.
    default:
        if (m_model && m_view && index.isValid() && index.model()->rowCount(index) > 0)
            m_view->expand(index);
        break;
    }
    ShowDockForTypeCode(nodeType);
}

// The index handed on is the view's current one and not one found by name. It matters for an SFC
// action, whose parent name is read from it, so such an action has to be the current item.
void CProMgrDockWin::OpenItemByName(const QString& name, int nodeType, const QVariant& data)
{
    doDoubleClickItem(name, nodeType, data, m_view ? m_view->currentIndex() : QModelIndex());
}

// Works on the current item. Only POUs and actions open a window; for other types just the dock
// request at the end takes effect.
void CProMgrDockWin::doOpenPou()
{
    if (!m_view || !m_model)
        return;
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid())
        return;
    const QString name = RemoveTypeSuffix(current.data(Qt::EditRole).toString());
    const int type = current.data(NodeTypeRole).toInt();
    const int language = current.data(DataRole).toInt();
    if (type == NT::Pou) {
        emit sendNewWorkWin(name, NT::Pou, language);
    } else if (type == NT::SfcAction) {
        const QString parentName = RemoveTypeSuffix(current.parent().data(Qt::EditRole).toString());
        emit sendNewWorkWin(parentName, NT::Pou, language);
        CEditorMainWin* mainWin = nullptr;
        if (!GetEditorMainWin(mainWin) || !mainWin->HasWorkWin(parentName))
            return;
        emit sendNewWorkWin(parentName + QLatin1Char('.') + name, NT::SfcAction, language);
    }
    ShowDockForTypeCode(NT::Pou);
}

// Shows the POU's window under a title made of name, instance, type suffix and extension, such as
// "Motor(M1)" followed by the suffix and ".st". Returns false without a POU, without a main
// window, or when no window could be opened.
bool CProMgrDockWin::OpenPou(CPOU* pou)
{
    CEditorMainWin* mainWin = nullptr;
    if (!pou || !GetEditorMainWin(mainWin))
        return false;
    const QString name = pou->GetPOUName();
    const int pouType = pou->GetPOUType();
    const int language = pou->GetPOULanguage();
    const QString suffix = vp::tree::PouTypeSuffix(pouType);
    const QString extension = languageExtension(language);
    CStation* station = CAppGlobalFunc::GetStation();
    CBaseOnlineContainer* online = station ? station->GetBaseOnlineContainer() : nullptr;
    const int state = online ? online->GetOnlineState() : vp::OnlineState::Idle;
    // An instance is shown only while connected to the simulator or a controller, only for
    // function blocks, transitions and actions, and only when the POU names an instance.
    const bool instanceMode =
        (state == vp::OnlineState::OnlineSimulator || state == vp::OnlineState::OnlineController) &&
        (pouType == vp::PouType::FunctionBlock || pouType == vp::PouType::Transition ||
         pouType == vp::PouType::Action) &&
        !pou->GetFBInstanceName().isEmpty();
    // Transitions and actions are titled by their show name, but the window is still looked up by
    // the POU name.
    QString title = (pouType == vp::PouType::Transition || pouType == vp::PouType::Action) ? pou->GetPOUShowName()
                                                                                            : name;
    if (instanceMode) {
        // The window shows one instance: its windows of another instance go
        // first, without losing which instance is asked for.
        const QString instance = pou->GetFBInstanceName();
        CBaseDB* father = pou->GetFBOnlineFather();
        if (CWorkWin* open = mainWin->FindWorkWin(name, NT::Pou))
            open->hide();
        if (language == vp::PouLang::SFC)
            mainWin->ClosePouSubWindows(name, NT::Pou);
        // Both values were read before hide() and ClosePouSubWindows and are written back after
        // them, so whatever those calls do to the POU cannot change the instance that is shown.
        pou->SetFBOnlineFather(father);
        pou->SetFBInstanceName(instance);
        title += QLatin1Char('(') + instance + QLatin1Char(')');
    }
    title += suffix + extension;

    CWorkWin* win = mainWin->FindWorkWin(name, NT::Pou);
    if (!win) {
        // The request goes out as a signal and returns no window, hence the second lookup. If that
        // finds nothing either, opening has failed.
        OpenItemByName(name, NT::Pou, language);
        win = mainWin->FindWorkWin(name, NT::Pou);
    }
    if (!win)
        return false;
    win->setWindowTitle(title);
    win->show();
    mainWin->doShowWorkWin(win->GetWorkWinName(), NT::Pou);
    // Activation names the window again; the title asked for stands.
    win->setWindowTitle(title);
    CAppGlobalFunc::UpdateFrameTitle();
    return true;
}

// Goes through the open POU windows and closes those of non-system library POUs. The remaining
// ones that show an instance lose the instance part of their title.
void CProMgrDockWin::CloseOnlineLibPouWindows()
{
    CEditorMainWin* mainWin = nullptr;
    if (!GetEditorMainWin(mainWin))
        return;
    CStation* station = CAppGlobalFunc::GetStation();
    CBaseLibContainer* libs = station ? station->GetBaseLibContainer() : nullptr;
    // Closing a window changes the main window's list, and one close can take other windows with
    // it. The loop therefore runs over a copy, and the guarded pointers turn null for windows that
    // have been deleted.
    QList<QPointer<CWorkWin>> windows;
    for (CWorkWin* win : mainWin->GetWorkWinList())
        windows << win;
    for (const QPointer<CWorkWin>& win : qAsConst(windows)) {
        if (!win || !isPouWindow(win))
            continue;
        const QString title = win->windowTitle();
        const int first = title.indexOf(QLatin1Char('('));
        const int last = title.lastIndexOf(QLatin1Char('('));
        // The name is the text before the first bracket, or the whole title when there is none, in
        // upper case for the library lookup.
        const QString name = (first >= 0 ? title.left(first) : title).toUpper();
        QString libFile;
        // libFile is filled by the lookup, so it may be read only after the lookup has succeeded;
        // the order of the conditions matters.
        if (libs && libs->GetPOUAndLibName(name, libFile) && !CAppGlobalFunc::IsSysLibFile(libFile)) {
            mainWin->CloseWorkWinByName(win->GetWorkWinName());
            continue;
        }
        // Equal positions mean one bracket or none, so the title has no instance part to remove.
        if (first == last)
            continue;
        if (CAppGlobalFunc::IsUserFBTypeInLibrary(name)) {
            mainWin->CloseWorkWinByName(win->GetWorkWinName());
            continue;
        }
        // Cuts from the first bracket up to the last one: "A(x)(y)" becomes "A(y)".
        const QString plain = title.left(first) + title.mid(last);
        win->setWindowTitle(plain);
        CAppGlobalFunc::UpdateFrameTitle();
        CPOU* pou = win->getPou();
        const bool child =
            pou && (pou->GetPOUType() == vp::PouType::Action || pou->GetPOUType() == vp::PouType::Transition);
        // The window menu entry is found by its old name. For actions and transitions the title
        // starts with the show name, so the POU name has to be used instead.
        mainWin->UpdateWinMenuEntryText(child ? pou->GetPOUName() : title.left(first), plain);
    }
    CAppGlobalFunc::UpdateFrameTitle();
}

// --- Edit menu ---------------------------------------------------------------------------------

bool CProMgrDockWin::HasCurrentItem() const
{
    // The focus test keeps Edit commands with the tree only while the user is working in it.
    return m_view && m_model && m_view->hasFocus() && ItemOf(m_view->currentIndex());
}

// Settles one action per call. Without a current item, or for an id not handled here, the action
// keeps the state it had.
void CProMgrDockWin::UpdateEditActionState(int id, QAction* action)
{
    if (!action || !m_view || !m_model)
        return;
    const QModelIndex current = m_view->currentIndex();
    if (!ItemOf(current))
        return;
    namespace EA = vp::EditAction;
    if (id == EA::Undo || id == EA::Redo || id == EA::Cut || id == EA::Replace || id == EA::InputAssist) {
        action->setEnabled(false);
        return;
    }
    // Decided before the online test, so Find stays available while connected; Copy, Paste and
    // Delete do not.
    if (id == EA::Find) {
        action->setEnabled(true);
        return;
    }
    if (id != EA::Copy && id != EA::Paste && id != EA::Delete)
        return;
    if (!CAppGlobalFunc::GetOnLineIdleFlag()) {
        action->setEnabled(false);
        return;
    }

    // Each state also needs the command's handler (an unhandled command is
    // not offered).
    const CProMgrTreeView* v = m_view;
    const int type = current.data(NodeTypeRole).toInt();
    const QString text = current.data(Qt::DisplayRole).toString();
    // The task branch repeats the actions of its SFC programs. Those entries can be neither copied
    // nor deleted there, only below the POU itself.
    const bool belowTask = current.parent().data(NodeTypeRole).toInt() == NT::TaskProgram;
    bool copy = false;
    bool paste = false;
    bool del = false;
    switch (type) {
    // These types leave all three flags false and so disable the action, whereas a type not listed
    // returns at default and leaves its state alone.
    case NT::ProjectRoot:
    case NT::GlobalVarRoot:
    case NT::HardwareRoot:
    case NT::TaskConfig: break;
    case NT::DataTypeRoot: paste = v->CanPasteDataType() && v->IsOffered(&CProMgrTreeView::DataTypePaste); break;
    case NT::DataType:
        // A library data type can be copied but not deleted.
        copy = v->IsOffered(&CProMgrTreeView::DataTypeCopy);
        del = !text.endsWith(QLatin1String("[LIB]"), Qt::CaseInsensitive) &&
              v->IsOffered(&CProMgrTreeView::delDataType);
        break;
    case NT::GlobalVarGroup:
        // The group name is compared without regard to case, but the ".vlk" ending has to match
        // exactly.
        del = text.compare(QLatin1String("TaskDiagGroup"), Qt::CaseInsensitive) != 0 &&
              !text.endsWith(QLatin1String(".vlk")) && v->IsOffered(&CProMgrTreeView::delGlobalVar);
        break;
    case NT::Task: del = v->IsOffered(&CProMgrTreeView::delTask); break;
    case NT::TaskProgram: del = v->IsOffered(&CProMgrTreeView::delTaskPou); break;
    case NT::PouBlockRoot: paste = v->CanPastePou(current) && v->IsOffered(&CProMgrTreeView::pouPaste); break;
    case NT::PouFolder:
        paste = v->CanPastePou(current) && v->IsOffered(&CProMgrTreeView::pouPaste);
        del = v->IsOffered(&CProMgrTreeView::delFolder);
        break;
    case NT::Pou:
        copy = v->IsOffered(&CProMgrTreeView::pouCopy);
        // On a POU, Paste means pasting an action into it; POUs themselves are pasted on folders
        // and block roots.
        paste = v->CanPasteAction(current) && v->IsOffered(&CProMgrTreeView::pasteAction);
        del = v->IsOffered(&CProMgrTreeView::delPou);
        break;
    case NT::HwModule:
    case NT::HwPort:
    case NT::HwProtocol: {
        // Hardware has no copy or paste here. Delete is decided by the node itself, so this case
        // sets the state and returns without using the flags.
        if (id != EA::Delete) {
            action->setEnabled(false);
            return;
        }
        CStation* station = CAppGlobalFunc::GetStation();
        CBaseDPContainer* dp = station ? station->GetBaseDpContainer() : nullptr;
        CUnknown* node = dp ? dp->getObjectByID(current.data(DataRole).toUInt()) : nullptr;
        // When the id leads to no node, the action keeps its earlier state.
        if (node)
            action->setEnabled(node->isCanDelete() && v->IsOffered(&CProMgrTreeView::deleteModule));
        return;
    }
    case NT::SfcAction:
        copy = !belowTask && v->IsOffered(&CProMgrTreeView::pouCopy);
        del = !belowTask && v->IsOffered(&CProMgrTreeView::delPou);
        break;
    default: return;
    }
    // Only Copy, Paste and Delete get this far, so the last choice stands for Delete.
    action->setEnabled(id == EA::Copy ? copy : id == EA::Paste ? paste : del);
}
