// POUs in the project tree: new POUs, deletion of POUs, SFC actions and
// folders, renaming (the name carried through the whole project), new
// folders, POU properties and POU passwords.

#include "CProMgrDockWin.h"

#include "CEditorMainWin.h"
#include "CProMgrTreeModel.h"
#include "CProMgrTreeView.h"
#include "ProTreeItems.h"
#include "dialogs/CBaseReName.h"
#include "dialogs/CDlgNewFolder.h"
#include "dialogs/CNewPouDlg.h"
#include "dialogs/DlgSetEncrypt.h"

#include <common/CTreeItem.h>
#include <common/UiHost.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CPOU.h>
#include <projdata/CPOUFactory.h>
#include <projdata/CStation.h>
#include <projdata/CTask.h>
#include <projdata/CTrgCfgInfo.h>
#include <projdata/DeclEdit.h>
#include <projdata/ServiceContainers.h>
#include <projdata/VarContainers.h>
#include <serialize/CDlgPassword.h>

#include <QDir>
#include <QSet>

namespace {

namespace NT = vp::NodeType;

// Reads the node type that the tree model keeps in a role of its own. An invalid index yields an
// empty variant and so 0, which lets callers pass a current index without checking it first.
int nodeTypeOf(const QModelIndex& index)
{
    return index.data(vp::tree::NodeTypeRole).toInt();
}

// The key of an item in the model's folder tree: a folder's path, the text
// of any other item.
QString treeKeyOf(const QModelIndex& index)
{
    // With no item selected the key is empty, and the callers leave it to FindPouTreeNode to find
    // nothing under it.
    if (!index.isValid())
        return QString();
    return nodeTypeOf(index) == NT::PouFolder ? index.data(vp::tree::DataRole).toString()
                                              : index.data(Qt::DisplayRole).toString();
}

// Flags one POU, by name, for compilation. The station must not be null; a station without a base
// compile container is passed over silently.
void markCompile(CStation* station, const QString& name)
{
    if (CBaseCplContainer* cpl = station->GetBaseCplContainer())
        cpl->SetPOUCompileFlag(name);
}

// The key under which the folder tree holds a node.
QString mapKeyOf(CStation* station, const CPOUTreeNode* node)
{
    const QMap<QString, CPOUTreeNode*>& map = station->PouTreeMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        if (it.value() == node)
            return it.key();
    return QString();
}

}  // namespace

// --- helpers ---------------------------------------------------------------------------------------

bool CProMgrDockWin::UnlockSfcPou(CPOU* sfc)
{
    if (!sfc)
        return false;
    // A protected POU's window opens only after its password: an open
    // window means it was given.
    CEditorMainWin* mainWin = nullptr;
    // Without a main window this test is skipped and the password decides.
    if (GetEditorMainWin(mainWin) && mainWin->HasWorkWin(sfc->GetPOUName()))
        return true;
    if (!sfc->hasRreadWritePasswd())
        return true;
    return CDlgPassword::Ask(sfc, nullptr) == QDialog::Accepted;
}

// Finds the POU behind a tree item from its edit text, with the type suffix cut off. Lookups use
// upper case names, so the case shown in the tree does not matter. The result is null for an item
// that names no POU, such as a folder, and the caller must check it.
CPOU* CProMgrDockWin::PouOfItem(const QModelIndex& index) const
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station || !index.isValid())
        return nullptr;
    const QString name = RemoveTypeSuffix(index.data(Qt::EditRole).toString());
    // An action is held by its SFC POU and not by the station, under the joined name. Item "Run"
    // below "Main" is looked up as "MAIN.RUN" in the child map of "MAIN".
    if (nodeTypeOf(index) == NT::SfcAction) {
        const QString sfcName = RemoveTypeSuffix(index.parent().data(Qt::EditRole).toString());
        CPOU* sfc = station->POUs().Lookup(sfcName.toUpper());
        return sfc ? sfc->GetChildPOUMap().Lookup((sfcName + QLatin1Char('.') + name).toUpper()) : nullptr;
    }
    return station->POUs().Lookup(name.toUpper());
}

// Remembers that a POU file exists on disk under a name the POU is about to give up. A name is
// listed once, and not at all when the project folder holds no such file, as with a POU that was
// never saved.
void CProMgrDockWin::NoteStalePouFile(const QString& name)
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station || station->StalePouFiles().contains(name))
        return;
    const QString file = CAppGlobalFunc::GetProjectFileDir() + QObject::tr("POU") + QDir::separator() + name +
                         QObject::tr(".pou");
    if (CAppGlobalFunc::FileIsExist(file))
        station->StalePouFiles().append(name);
}

// --- new POU ---------------------------------------------------------------------------------------

bool CProMgrDockWin::RefusePouAtLimit(CStation* station)
{
    const CTrgCfgInfo* target = CAppGlobalFunc::GetTrgCfgInfo();
    if (!station || !target || station->POUs().Count() < target->m_maxPOUs)
        return false;
    vp::ui::information(nullptr, QStringLiteral("提示"), QStringLiteral("POU数目超过上限!"));
    return true;
}

// Creates a POU below the current tree item: ask for its data, build the object, add it to the
// station, then to the folder tree, then to the view. Each return before the station accepts the
// POU leaves the project without it.
void CProMgrDockWin::doNewPou()
{
    CStation* station = CAppGlobalFunc::GetStation();
    m_station = station;
    if (!m_view || !m_model || !station)
        return;
    if (RefusePouAtLimit(station))
        return;
    const QModelIndex current = m_view->currentIndex();
    const QString key = treeKeyOf(current);
    CNewPouDlg dialog(nullptr, this);
    CPOUTreeNode* node = station->FindPouTreeNode(key);
    if (!node)
        return;
    // The root above the current item preselects the type in the dialog: the function block and
    // function roots give their own type, and a root of another name gives a program.
    const QString top = node->GetRoot()->GetNodeName();
    int pouType = vp::PouType::Program;
    if (top == QString::fromUtf8(vp::BlockRoot::FunctionBlocks))
        pouType = vp::PouType::FunctionBlock;
    else if (top == QString::fromUtf8(vp::BlockRoot::Functions))
        pouType = vp::PouType::Function;
    dialog.SetPouType(pouType);
    dialog.ShowPouType();
    if (vp::ui::host().exec(&dialog) != QDialog::Accepted)
        return;

    const QString name = dialog.GetPouName();
    const int language = dialog.GetPouLanguage();
    // The father is looked up afresh after the dialog instead of reusing the node from before it,
    // because events are handled while the dialog is open. If the key finds nothing, the item's
    // data role is tried.
    CPOUTreeNode* father = station->FindPouTreeNode(key);
    if (!father)
        father = station->FindPouTreeNode(current.data(vp::tree::DataRole).toString());
    CPOU* pou = CPOUFactory::Create(quint8(language));
    // Either half may be missing here. Deleting a null pointer does nothing, so one branch covers
    // an unknown language and a lost father node.
    if (!pou || !father) {
        delete pou;
        return;
    }
    if (language == vp::PouLang::LD)
        pou->SetPagesize(QStringLiteral("A0"));
    pou->SetPOUName(name);
    pou->SetPOUType(quint8(dialog.GetPouType()));
    pou->SetPOULanguage(quint8(language));
    pou->SetReturnTypeString(dialog.GetReturnType());
    pou->SetPOUDesc(dialog.GetPouDesc());
    pou->SetPOUByName(dialog.GetPouByName());
    if (language == vp::PouLang::SFC)
        pou->InitializePOU();
    pou->SetRWOpenCount(1);
    if (language == vp::PouLang::CFC)
        pou->CFCViewZoom();
    // The local variable container needs its way back to the POU before the POU becomes reachable
    // through the station.
    pou->GetLocalVarContainer()->SetOwnerPOU(pou);

    const QString pouName = pou->GetPOUName();
    // Until Add succeeds this method owns the POU and must delete it; afterwards the station holds
    // it. Everything that needs the POU to be found by name therefore comes after this line.
    if (!station->POUs().Add(pou)) {
        delete pou;
        return;
    }
    pou->SetPOUChanged(true);
    station->AddPouTreeNode(pouName, father);
    if (language == vp::PouLang::LD)
        pou->SetLDOptionInfo();
    // The second argument tells what happened to the type: 0 on creation here, 1 on a change or
    // rename, 2 on deletion.
    SyncPouTypeInfo(pou, 0, QString(), QString());
    CPOU::UpdatePouBox(pouName, QString(), QString(), 1);
    // A program has a global variable group under its own name. DeletePou removes that group and
    // RenamePouWith renames it, so the two names stay equal.
    if (pou->GetPOUType() == vp::PouType::Program)
        CAppGlobalFunc::NewGlobalVarGroup(pouName, false);
    CAppGlobalFunc::SetModifiedProjectFlag(1);
    CAppGlobalFunc::SetCompileProjectFlag(0);
    // The row goes below the view's current item, so the current item must still be the one the
    // father node was found from.
    m_view->AppendToCurrentItem(NT::Pou, GetPouTitle(pou), language);
    emit sendNewWorkWin(name, NT::Pou, language);
    emit sendPublicModified();
    ShowDockForTypeCode(NT::Pou);
}

// --- deleting ---------------------------------------------------------------------------------------

void CProMgrDockWin::doDelPou()
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!m_view || !m_model || !station)
        return;
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid())
        return;
    const int type = nodeTypeOf(current);
    // An action is part of its SFC POU, so the password asked for is that of the parent item's
    // POU, and it is asked before the delete question.
    if (type == NT::SfcAction) {
        const QString sfcName = RemoveTypeSuffix(current.parent().data(Qt::EditRole).toString());
        CPOU* sfc = station->POUs().Lookup(sfcName.toUpper());
        if (!sfc || !UnlockSfcPou(sfc))
            return;
    }
    if (!vp::tree::ConfirmDelete(vp::tree::DeleteQuestion()))
        return;
    // The name must be read before the removal, since the row it comes from goes with it.
    const QString name = RemoveTypeSuffix(current.data(Qt::EditRole).toString());
    RemoveCurrentItemOfType(type);
    CAppGlobalFunc::SetModifiedProjectFlag(1);
    CAppGlobalFunc::SetCompileProjectFlag(0);
    emit sendProjectModified();
    CAppGlobalFunc::GlobalVarGroupChanged(QStringList{name});
}

void CProMgrDockWin::doDelFolder()
{
    if (!vp::tree::ConfirmDelete(vp::tree::DeleteQuestion()))
        return;
    RemoveCurrentItemOfType(NT::PouFolder);
}

// Removes a POU from the project data; the POU's own tree row is left to the caller. The text may
// carry the type suffix. Both the folder node and the POU must exist, otherwise nothing is touched
// and the result is false.
bool CProMgrDockWin::DeletePou(const QString& text)
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station)
        return false;
    const QString name = RemoveTypeSuffix(text);
    CPOUTreeNode* node = station->FindPouTreeNode(name);
    CPOU* pou = station->POUs().Lookup(name.toUpper());
    if (!node || !pou)
        return false;
    // The action names are copied first, because they are still needed for the signals after the
    // nodes are gone.
    const QStringList children = pou->GetChildPOUMap().NameList();
    // The node goes with the nodes of an SFC POU's actions below it.
    station->PouFolders().RemoveNode(mapKeyOf(station, node));
    // The signals for the actions and for the POU itself go out while the POU is still in the
    // station, so receivers can still look it up.
    for (const QString& child : children)
        if (pou->GetChildPOUMap().Lookup(child))
            emit sendDelPou(child);
    emit sendDelPou(name);
    const quint8 version = CAppGlobalFunc::GetAppVersion();
    // Tasks are cleaned up just for a project of these two application versions. The task lists
    // are addressed by the plain name, the task rows by the text with its suffix.
    if (CAppGlobalFunc::GetProjectType() == vp::ProjectType::Project &&
        (version == vp::AppVersion::Motion || version == vp::AppVersion::DeviceLibrary)) {
        RemovePouFromTasks(name);
        m_view->RemoveProgramFromTaskItems(text);
    }
    if (pou->GetPOUType() == vp::PouType::Program)
        DeleteGlobalVarGroup(name);
    markCompile(station, name);
    // This must precede RemovePOU, as it still reads the POU. After the removal the code works
    // with the name alone, and the pointer must not be used again.
    SyncPouTypeInfo(pou, 2, QString(), QString());
    station->POUs().RemovePOU(name, true);
    CAppGlobalFunc::SetModifiedProjectFlag(1);
    CAppGlobalFunc::SetCompileProjectFlag(0);
    // Breakpoints of a POU that is gone would name nothing (or a later POU
    // of the name), in every mode.
    CAppGlobalFunc::RemovePouBreakPoint(name);
    return true;
}

// Deletes the data behind one tree row. The modified signal is sent whether or not a POU was
// found.
bool CProMgrDockWin::DeletePouItem(const QModelIndex& index)
{
    const bool removed = DeletePou(index.data(Qt::EditRole).toString());
    emit sendProjectModified();
    return removed;
}

// Removes one action from an SFC POU. The action name is the full one, "Main.Run", since both the
// child map and the folder tree know it that way. If the folder node or the SFC POU is missing,
// nothing is changed.
bool CProMgrDockWin::DeleteSfcChildPou(const QString& pouName, const QString& actionName)
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station)
        return false;
    // A persistent index follows its row when other rows come or go, so the item's parent can
    // still be found after the task items are refreshed.
    const QPersistentModelIndex start = m_view ? m_view->currentIndex() : QModelIndex();
    CPOUTreeNode* node = station->FindPouTreeNode(actionName);
    CPOU* sfc = station->POUs().Lookup(pouName.toUpper());
    if (!node || !sfc)
        return false;
    if (sfc->GetChildPOUMap().Lookup(actionName.toUpper()))
        sfc->GetChildPOUMap().RemovePOU(actionName.toUpper(), true);
    station->PouFolders().RemoveNode(mapKeyOf(station, node));
    emit sendDelPou(actionName);
    if (sfc->GetPOUType() == vp::PouType::Program && m_view) {
        m_view->RefreshProgramItemsInTasks(pouName);
        // The action is going away, so the selection moves up to the parent of the item that was
        // current at the start.
        m_view->setCurrentIndex(start.parent());
    }
    markCompile(station, actionName);
    // The chart lost one of its actions: the rows that name it are emptied
    // (the action's own name, without the POU's in front).
    const QString prefix = pouName + QLatin1Char('.');
    // With POU "Main", the full name "Main.Run" loses the five characters "Main." and leaves
    // "Run". The prefix is compared without regard to case; a name that lacks it is used whole.
    const QString ownName =
        actionName.startsWith(prefix, Qt::CaseInsensitive) ? actionName.mid(prefix.size()) : actionName;
    sfc->UpdatePOUAcionBlock(ownName, true, QString());
    sfc->SetPOUChanged(true);
    CAppGlobalFunc::SetModifiedProjectFlag(1);
    CAppGlobalFunc::SetCompileProjectFlag(0);
    CAppGlobalFunc::RemovePouBreakPoint(actionName);
    return true;
}

// Joins the parent's and the item's texts, both without suffix, into the full action name that
// DeleteSfcChildPou expects.
bool CProMgrDockWin::DeleteActionItem(const QModelIndex& index)
{
    const QString pouName = RemoveTypeSuffix(index.parent().data(Qt::DisplayRole).toString());
    const QString action = pouName + QLatin1Char('.') + RemoveTypeSuffix(index.data(Qt::DisplayRole).toString());
    const bool removed = DeleteSfcChildPou(pouName, action);
    emit sendProjectModified();
    return removed;
}

// Removes the node of a folder, found by the path in the item's data role. The type check keeps a
// path that leads to another kind of node from removing that node.
bool CProMgrDockWin::DeleteFolderNode(const QModelIndex& index)
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station)
        return false;
    CPOUTreeNode* node = station->FindPouTreeNode(index.data(vp::tree::DataRole).toString());
    if (!node || node->GetType() != vp::TreeNodeType::Folder)
        return false;
    return station->PouFolders().RemoveNode(mapKeyOf(station, node));
}

// Deletes a folder with all that CollectFolderContents finds in it. The POUs must go first:
// DeletePou gives up when a POU has no folder node, and removing a folder node takes the nodes
// below it along. With the order reversed, the POUs would stay in the station without a place in
// the tree.
bool CProMgrDockWin::DeleteFolderItem(const QModelIndex& index)
{
    if (!index.isValid())
        return false;
    QModelIndexList folders;
    QModelIndexList pous;
    CollectFolderContents(index, folders, pous);
    // Plain indexes would go stale as soon as a deletion removes rows. The persistent copies
    // follow their rows and turn invalid when a row is gone, which both loops test before use.
    QList<QPersistentModelIndex> keptFolders(folders.cbegin(), folders.cend());
    QList<QPersistentModelIndex> keptPous(pous.cbegin(), pous.cend());
    for (const QPersistentModelIndex& pou : qAsConst(keptPous))
        if (pou.isValid())
            DeletePouItem(pou);
    bool removed = false;
    for (const QPersistentModelIndex& folder : qAsConst(keptFolders))
        removed = folder.isValid() && DeleteFolderNode(folder);
    emit sendProjectModified();
    return removed;
}

void CProMgrDockWin::RemoveProgramItem(const QString& name)
{
    // DeletePou is given the text as a program's row shows it, suffix included, because the task
    // rows are matched by that text. The tree row is then removed here, as DeletePou leaves it
    // standing.
    DeletePou(name + vp::tree::PouTypeSuffix(vp::PouType::Program));
    const QModelIndex item = FindPouItemIndex(name);
    if (item.isValid() && m_model)
        m_model->removeRow(item.row(), item.parent());
}

// --- renaming ---------------------------------------------------------------------------------------

void CProMgrDockWin::doReName()
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!m_view || !m_model)
        return;
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid())
        return;
    bool accepted = false;
    switch (nodeTypeOf(current)) {
    case NT::Pou: {
        const QString oldName = RemoveTypeSuffix(current.data(Qt::DisplayRole).toString());
        CDlgRenamePOU dialog(m_view);
        accepted = vp::ui::host().exec(&dialog) == QDialog::Accepted;
        if (accepted) {
            RenamePou(oldName, dialog.GetNewName());
            CAppGlobalFunc::GlobalVarGroupChanged(QStringList{oldName, dialog.GetNewName()});
        }
        break;
    }
    case NT::SfcAction: {
        const QString sfcName = RemoveTypeSuffix(current.parent().data(Qt::DisplayRole).toString());
        CPOU* sfc = station ? station->POUs().Lookup(sfcName.toUpper()) : nullptr;
        if (!sfc || !UnlockSfcPou(sfc))
            return;
        const QString oldAction = RemoveTypeSuffix(current.data(Qt::DisplayRole).toString());
        CDlgRenamePOU dialog(m_view);
        accepted = vp::ui::host().exec(&dialog) == QDialog::Accepted;
        if (accepted) {
            RenameSfcAction(oldAction, dialog.GetNewName(), sfcName);
            // The chart's rows name the action by its own name, so they are given the bare old and
            // new names. The flag false means rename; DeleteSfcChildPou passes true to empty the
            // rows.
            sfc->UpdatePOUAcionBlock(oldAction, false, dialog.GetNewName());
        }
        break;
    }
    case NT::GlobalVarGroup: {
        CDlgRenameGlobalVar dialog(m_view);
        accepted = vp::ui::host().exec(&dialog) == QDialog::Accepted;
        break;
    }
    case NT::DataType: {
        CDlgRenameDataType dialog(m_view);
        accepted = vp::ui::host().exec(&dialog) == QDialog::Accepted;
        break;
    }
    case NT::PouFolder: {
        QStringList texts;
        CollectItemPath(current, texts);
        QString path;
        // The collected texts are walked from last to first. A list of "Sub", "Motors", "Programs"
        // becomes a path that starts with a separator and runs Programs, Motors, Sub.
        for (auto it = texts.crbegin(); it != texts.crend(); ++it)
            path += CPOUTreeNode::PathSeparator() + *it;
        CDlgRenameFolderNode dialog(m_view);
        dialog.m_strNodePath = path;
        accepted = vp::ui::host().exec(&dialog) == QDialog::Accepted;
        break;
    }
    default: return;
    }
    if (accepted)
        emit sendProjectModified();
}

// The rename as the user commands it. Returns 0 on success, 1 when no POU has the old name, 2
// without a main window and 3 without a station.
int CProMgrDockWin::RenamePou(const QString& oldName, const QString& newName)
{
    return RenamePouWith(oldName, newName, false);
}

// The rename as an import needs it, which differs in the tree item used, in the declarations of a
// block and in how task lists are matched. The result code is dropped.
void CProMgrDockWin::ApplyPouRename(const QString& oldName, const QString& newName)
{
    RenamePouWith(oldName, newName, true);
}

// Puts a new title on the task rows of a program. The positions map goes from the upper case task
// name to indexes in that task's POU list. The list may already hold the new name, but the rows
// must still show the old one, since they are recognised by it.
void CProMgrDockWin::RetitleTaskEntries(const QMap<QString, QList<int>>& positions, const QString& oldName,
                                        const QString& title)
{
    CStation* station = CAppGlobalFunc::GetStation();
    const QModelIndex config = m_view ? m_view->FindTopItemByType(NT::TaskConfig) : QModelIndex();
    if (!station || !m_model || !config.isValid() || positions.isEmpty())
        return;
    for (int t = 0; t < m_model->rowCount(config); ++t) {
        const QModelIndex taskItem = m_model->index(t, 0, config);
        const QString taskKey = taskItem.data(Qt::DisplayRole).toString().toUpper();
        const auto noted = positions.constFind(taskKey);
        CTask* task = station->Tasks().GetCurrentTask(taskKey);
        if (noted == positions.cend() || !task)
            continue;
        // List positions become rows: hidden programs have no row.
        const QList<int> rows = VisibleTaskEntries(task);
        for (const int position : *noted) {
            // The index of a position within the visible ones is its row. If positions 0 and 2 of
            // three are visible, position 2 is row 1, and position 1 gives -1 and is skipped.
            const int row = rows.indexOf(position);
            if (row < 0 || row >= m_model->rowCount(taskItem))
                continue;
            const QModelIndex entry = m_model->index(row, 0, taskItem);
            const QString text = RemoveTypeSuffix(entry.data(Qt::DisplayRole).toString());
            if (text.compare(oldName, Qt::CaseInsensitive) == 0) {
                m_model->setData(entry, title, Qt::DisplayRole);
                m_model->setData(entry, title, Qt::EditRole);
            }
        }
    }
}

// Does the work of both renames. The POU object gets its new name first, then the folder tree, the
// station's map, the declarations, the boxes, the task lists, the breakpoints and the view follow,
// and last the actions of an SFC POU. The early returns all come before the first change.
int CProMgrDockWin::RenamePouWith(const QString& oldName, const QString& newName, bool byImport)
{
    CEditorMainWin* mainWin = nullptr;
    if (!GetEditorMainWin(mainWin))
        return 2;
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station)
        return 3;
    // Nothing changes, not even a window, for a name that is no POU.
    CPOU* pou = station->POUs().Lookup(oldName.toUpper());
    if (!pou)
        return 1;
    // The command's item is the current one; the import names the POU. A
    // current item of another POU never takes this POU's title.
    QPersistentModelIndex item = m_view->currentIndex();
    // The current item is kept only for a command on a POU row whose text is the old name,
    // compared without regard to case. Otherwise the row is searched by the old name, which must
    // happen before the row is retitled.
    if (byImport || item.data(vp::tree::NodeTypeRole).toInt() != NT::Pou ||
        RemoveTypeSuffix(item.data(Qt::DisplayRole).toString()).compare(oldName, Qt::CaseInsensitive) != 0)
        item = FindPouItemIndex(oldName);
    mainWin->RenameWorkWin(oldName, newName);
    NoteStalePouFile(oldName);
    pou->SetPOUName(newName);
    if (pou->GetPOULanguage() == vp::PouLang::LD)
        pou->ReshapeAfterRename();
    // ModNodeName takes the new name first and the old one second, the reverse of Rename on the
    // next line.
    station->PouFolders().ModNodeName(newName, oldName, QString());
    station->POUs().Rename(oldName, newName);
    // A block is a type: the variables declared of it name it by its new
    // name before its boxes are laid out with their instances. An import
    // moves an overwritten block aside under a backup name so that the
    // imported one takes its name, and its calls with it: the declarations
    // stay with the name.
    if (pou->GetPOUType() == vp::PouType::FunctionBlock && !byImport)
        vp::decledit::renameTypeInProject(*station, oldName, newName);
    CPOU::UpdatePouBox(oldName, newName, QString(), 0);
    markCompile(station, oldName);
    SyncPouTypeInfo(pou, 1, oldName, newName);
    // The title is built after the POU has its new name, and serves both the task rows and the
    // POU's own row.
    const QString title = GetPouTitle(pou);

    const bool program = pou->GetPOUType() == vp::PouType::Program;
    if (CAppGlobalFunc::GetProjectType() == vp::ProjectType::Project && program) {
        QMap<QString, QList<int>> positions;
        for (CTask* task : station->Tasks().GetTaskList()) {
            QStringList& list = task->GetPouList();
            QList<int> changed;
            for (int i = 0; i < list.size(); ++i) {
                // A command changes every entry that matches without regard to case; an import
                // changes the first exact match in each task. For the list "Main", "main" and old
                // name "Main", a command notes positions 0 and 1, an import just 0.
                const bool same = byImport ? list.at(i) == oldName : list.at(i).compare(oldName, Qt::CaseInsensitive) == 0;
                if (!same)
                    continue;
                list[i] = newName;
                changed.append(i);
                if (byImport)
                    break;
            }
            if (!changed.isEmpty())
                positions.insert(task->GetName().toUpper(), changed);
        }
        // The lists already hold the new name, while the rows still show the old one. This is why
        // both the positions and the old name are handed over.
        RetitleTaskEntries(positions, oldName, title);
    }
    pou->SetPOUChanged(true);
    if (program)
        station->GetDBContainer().RenameGlobalVarGroup(oldName, newName);
    CAppGlobalFunc::SetModifiedProjectFlag(1);
    CAppGlobalFunc::SetCompileProjectFlag(0);
    CAppGlobalFunc::ReFreshPouBreakPoint(oldName, newName);
    vp::tree::SetItemTexts(m_model, item, title);

    // Actions carry the POU's name in front of their own, so each must follow in the child map,
    // its window and the folder tree.
    if (pou->GetPOULanguage() == vp::PouLang::SFC) {
        CPOUContainer& children = pou->GetChildPOUMap();
        // The loop works on a copy of the names because Rename changes the container on each pass.
        const QStringList entries = children.NameList();
        for (const QString& entry : entries) {
            // The part from the last dot on is kept. Renaming "A" to "B" turns the entry "A.Axis"
            // into "B" plus ".Axis".
            const QString childName = newName + entry.mid(entry.lastIndexOf(QLatin1Char('.')));
            CPOU* child = children.Lookup(entry.toUpper());
            if (!child)
                continue;
            child->SetPOUName(childName);
            // Only the POU's part before the first "." is the POU's name:
            // "A.Axis" becomes "B.Axis", the action's own name stays.
            const QString show = child->GetPOUShowName();
            const int dot = show.indexOf(QLatin1Char('.'));
            if (dot >= 0 && show.left(dot) == oldName)
                child->SetPOUShowName(newName + show.mid(dot));
            children.Rename(entry, childName);
            mainWin->RenameWorkWin(entry, childName);
            CPOU* action = nullptr;
            // The lookup uses the new name and so depends on the rename in the child map above.
            // Children that are no actions, or whose own name begins with "VP_" in any case, get
            // no rename in the folder tree.
            if (pou->GetActionPOU(childName.toUpper(), action) && action &&
                action->GetPOUType() == vp::PouType::Action) {
                const QString own = childName.mid(childName.indexOf(QLatin1Char('.')) + 1).trimmed();
                if (!own.startsWith(QLatin1String("VP_"), Qt::CaseInsensitive))
                    station->PouFolders().ModNodeName(childName, entry, QString());
            }
        }
        pou->UpdateChildPOUShowName();
    }
    return 0;
}

// Renames one action of an SFC POU; both action names come without the POU's name. The result
// codes are those of RenamePou, with 1 also standing for an action that is not found. The chart's
// own rows are not touched here: doReName updates them afterwards.
int CProMgrDockWin::RenameSfcAction(const QString& oldAction, const QString& newAction, const QString& sfcName)
{
    const QPersistentModelIndex start = m_view ? m_view->currentIndex() : QModelIndex();
    CEditorMainWin* mainWin = nullptr;
    if (!GetEditorMainWin(mainWin))
        return 2;
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station)
        return 3;
    CPOU* sfc = station->POUs().Lookup(sfcName.toUpper());
    if (!sfc)
        return 1;
    const QString childName = sfcName + QLatin1Char('.') + oldAction;
    NoteStalePouFile(childName);
    CPOU* child = sfc->GetChildPOUMap().Lookup(childName.toUpper());
    if (!child)
        return 1;
    // The name stored in the action is used as the old key from here on, since the text from the
    // tree may differ in case. It must be read before SetPOUName overwrites it.
    const QString former = child->GetPOUName();
    const QString newChild = sfcName + QLatin1Char('.') + newAction;
    sfc->GetChildPOUMap().Rename(former, newChild);
    child->SetPOUName(newChild);
    child->SetPOUShowName(newChild);
    mainWin->RenameWorkWin(former, newChild);
    station->PouFolders().ModNodeName(newChild, former, QString());
    // The SFC POU is flagged for compilation and marked as changed, since the action is part of
    // it.
    markCompile(station, sfcName);
    sfc->SetPOUChanged(true);
    CAppGlobalFunc::SetModifiedProjectFlag(1);
    CAppGlobalFunc::SetCompileProjectFlag(0);
    CAppGlobalFunc::ReFreshPouBreakPoint(sfcName, sfcName);
    vp::tree::SetItemTexts(m_model, start, GetPouTitle(child));
    if (sfc->GetPOUType() == vp::PouType::Program && m_view) {
        m_view->RefreshProgramItemsInTasks(sfcName);
        // The selection is put back on the renamed action after the task items have been
        // refreshed.
        m_view->setCurrentIndex(start);
    }
    return 0;
}

// Refreshes the title of a program's rows below the tasks without renaming it. The name passed on
// as the old one is the current name, so RetitleTaskEntries finds the rows by it and writes the
// title built from the POU's present state. Each task contributes its first exact match.
void CProMgrDockWin::UpdateTaskPOU(QString strPouName)
{
    CStation* station = CAppGlobalFunc::GetStation();
    CPOU* pou = station ? station->POUs().Lookup(strPouName.toUpper()) : nullptr;
    if (!pou || CAppGlobalFunc::GetProjectType() != vp::ProjectType::Project ||
        pou->GetPOUType() != vp::PouType::Program)
        return;
    QMap<QString, QList<int>> positions;
    for (CTask* task : station->Tasks().GetTaskList()) {
        const int at = task->GetPouList().indexOf(strPouName);
        if (at >= 0)
            positions.insert(task->GetName().toUpper(), {at});
    }
    RetitleTaskEntries(positions, strPouName, GetPouTitle(pou));
}

// --- folders ----------------------------------------------------------------------------------------

void CProMgrDockWin::doNewFolder()
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!m_view || !m_model || !station)
        return;
    const QModelIndex current = m_view->currentIndex();
    CPOUTreeNode* node = station->FindPouTreeNode(treeKeyOf(current));
    if (!node)
        return;
    // A folder there would lie as deep as a project may nest (a POU inside
    // it deeper): the project could not be opened again.
    if (node->GetDepth() + 1 >= CPouFoderContainer::kMaxDepth) {
        vp::ui::information(m_view, QStringLiteral("提示"),
                            QStringLiteral("文件夹已达%1层，不能再新建文件夹！").arg(CPouFoderContainer::kMaxDepth - 1));
        return;
    }
    // The names of all direct sons, POUs as well as folders, are collected in upper case and
    // without suffix for the dialog. The set must outlive the dialog, which receives a pointer to
    // it.
    QSet<QString> used;
    for (const CPOUTreeNode* son : node->GetSonList())
        used.insert(RemoveTypeSuffix(son->GetNodeName()).toUpper());
    CDlgNewFolder dialog(&used, m_view);
    dialog.SetParentPath(QString());
    if (vp::ui::host().exec(&dialog) != QDialog::Accepted)
        return;
    const QString name = dialog.GetFolderName();
    QStringList texts;
    CollectItemPath(current, texts);
    QString path;
    for (auto it = texts.crbegin(); it != texts.crend(); ++it)
        path += CPOUTreeNode::PathSeparator() + *it;
    // A father is first sought by the item's text, then by the path built from the tree, since
    // folders are held under their path and other items under their text.
    CPOUTreeNode* father = station->FindPouTreeNode(current.data(Qt::EditRole).toString());
    if (!father)
        father = station->FindPouTreeNode(path);
    const QString newPath = path + CPOUTreeNode::PathSeparator() + name;
    if (!EnterFolderNode(father, name, newPath))
        return;
    // The row is given the full path as well as the name, because treeKeyOf reads a folder's key
    // from the row's data role.
    m_view->AppendToCurrentItem(NT::PouFolder, name, newPath);
    CAppGlobalFunc::SetModifiedProjectFlag(1);
}

// --- properties and protection --------------------------------------------------------------------

void CProMgrDockWin::doShowPouProperty()
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!m_view || !m_model || !station)
        return;
    CPOU* pou = PouOfItem(m_view->currentIndex());
    if (!pou)
        return;
    CNewPouDlg dialog(pou, nullptr);
    dialog.setWindowTitle(QStringLiteral("程序单元属性"));
    if (vp::ui::host().exec(&dialog) != QDialog::Accepted)
        return;
    const quint8 type = pou->GetPOUType();
    // Type names are compared without regard to case, so going from "INT" to "int" is no change.
    const bool returnChanged = dialog.GetReturnType().compare(pou->GetReturnTypeString(), Qt::CaseInsensitive) != 0;
    bool change = false;
    bool texts = false;
    if (CAppGlobalFunc::GetProjectType() == vp::ProjectType::Project) {
        // In an ordinary project just the return type of a function can be changed here. In the
        // other project types the alias and description of functions and function blocks count as
        // well, and are stored further down.
        change = type == vp::PouType::Function && returnChanged;
    } else {
        texts = true;
        change = (type == vp::PouType::Function && (returnChanged || dialog.IsAliasOrDescChanged())) ||
                 (type == vp::PouType::FunctionBlock && dialog.IsAliasOrDescChanged());
    }
    if (!change)
        return;
    SyncPouTypeInfo(pou, 1, QString(), QString());
    markCompile(station, pou->GetPOUName().toUpper());
    pou->SetReturnTypeString(dialog.GetReturnType());
    if (texts) {
        pou->SetPOUByName(dialog.GetPouByName());
        pou->SetPOUDesc(dialog.GetPouDesc());
    }
    pou->SetPOUChanged(true);
    CAppGlobalFunc::SetModifiedProjectFlag(1);
    CAppGlobalFunc::SetCompileProjectFlag(0);
}

// The dialog is handed the POU itself, so its result is not needed here. The tree items are
// refreshed even after a cancel.
void CProMgrDockWin::doPouAuthSetting()
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!m_view || !m_model || !station)
        return;
    CPOU* pou = PouOfItem(m_view->currentIndex());
    if (!pou)
        return;
    DlgSetEncrypt dialog(pou, nullptr);
    vp::ui::host().exec(&dialog);
    RefreshTreeItems(nullptr);
}
