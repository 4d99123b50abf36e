// The dock's services to the model that the tree commands and the POU import
// share: the type registry of function blocks and functions, the global
// variable groups, and the folders of imported POUs.

#include "CProMgrDockWin.h"

#include "CEditorMainWin.h"
#include "CProMgrTreeModel.h"
#include "CProMgrTreeView.h"
#include "ProTreeItems.h"
#include "dialogs/CDlgAddGroup.h"
#include "dialogs/CVPGlobal.h"

#include <common/CTreeItem.h>
#include <common/UiHost.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseType.h>
#include <projdata/CPOU.h>
#include <projdata/CStation.h>
#include <projdata/VarContainers.h>

namespace {

namespace NT = vp::NodeType;

}  // namespace

// --- type registry -----------------------------------------------------------------------------

void CProMgrDockWin::SyncPouTypeInfo(CPOU* pou, char operation, const QString& oldName, const QString& newName)
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!pou || !station)
        return;
    // The operation is 0 for a new POU, 1 for a renamed one and 2 for a removed one. The two names
    // matter only for a rename. POU types other than function block and function leave the
    // registry untouched.
    switch (pou->GetPOUType()) {
    case vp::PouType::FunctionBlock:
        if (operation == 0)
            AddFbType(pou);
        else if (operation == 1)
            RenameFbType(newName, oldName);
        else if (operation == 2)
            RemoveFbType(pou->GetPOUName());
        break;
    case vp::PouType::Function:
        // Callers are compiled against the function's version: every change
        // gives a new one, also two changes within one second.
        pou->SetPOUTypeVersion(CAppGlobalFunc::GetCurTimeID());
        // The version is read back from the POU, so the map and the POU hold the same value. This
        // happens for a function whatever the operation is.
        station->FunVersionMap().insert(pou->GetPOUName().toUpper(), pou->GetPOUTypeVersion());
        break;
    default: break;
    }
}

void CProMgrDockWin::AddFbType(CPOU* pou)
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!pou || !station)
        return;
    // The new type is held by both the list and the map through the same pointer, so each removal
    // has to clear both before the object is deleted.
    auto* type = new CFunctionBlockType;
    type->SetName(pou->GetPOUName());
    type->SetKind(vp::UserTypeKind::FunctionBlock);
    type->SetVersion(CAppGlobalFunc::GetCurTimeID());
    type->SetPOU(pou);
    const QString key = pou->GetPOUName().toUpper();
    // One entry per function-block name: a stale type of the name goes (the
    // registry owns its types).
    QList<CBaseType*> stale;
    QList<CBaseType*>& list = station->FBTypeList();
    // The walk runs backwards so that removeAt does not shift entries still to be visited. A
    // pointer listed twice is collected once, which prevents a double delete.
    for (int i = list.size() - 1; i >= 0; --i) {
        if (list.at(i)->GetName().toUpper() == key) {
            if (!stale.contains(list.at(i)))
                stale.append(list.at(i));
            list.removeAt(i);
        }
    }
    list.append(type);
    station->FBTypeMap().insert(key, type);
    station->TypeVersionMap().insert(key, type->GetVersion());
    // Deleting waits until the new type has replaced the old one under its key, since before that
    // the map could still point to it. A type still held by the list or under another key is kept.
    for (CBaseType* old : qAsConst(stale))
        if (!list.contains(old) && !station->FBTypeMap().values().contains(old))
            delete old;
    CAppGlobalFunc::UpdateTypeChange({key});
}

void CProMgrDockWin::RenameFbType(const QString& newName, const QString& oldName)
{
    CStation* station = CAppGlobalFunc::GetStation();
    // Keys are upper case, so Pump and PUMP share one entry and there is nothing to move.
    if (!station || newName.compare(oldName, Qt::CaseInsensitive) == 0)
        return;
    const QString oldKey = oldName.toUpper();
    CBaseType* type = station->FBTypeMap().value(oldKey, nullptr);
    if (type) {
        // The object itself stays the same, and so does its place in the list; only its name, its
        // version and its map key change. Pointers to the type therefore remain valid through a
        // rename.
        type->SetName(newName);
        type->SetVersion(CAppGlobalFunc::GetCurTimeID());
        station->FBTypeMap().remove(oldKey);
        station->FBTypeMap().insert(newName.toUpper(), type);
        station->TypeVersionMap().insert(newName.toUpper(), type->GetVersion());
    }
    // Both names are reported, because users of the old name are affected as well as those of the
    // new one. This happens even when no type was registered under the old name.
    CAppGlobalFunc::UpdateTypeChange({oldKey, type ? newName.toUpper() : newName});
}

void CProMgrDockWin::RemoveFbType(const QString& name)
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station)
        return;
    const QString key = name.toUpper();
    // take removes the map entry and returns null for an unknown name. The list is cleared before
    // the delete so that it keeps no pointer to a freed type. The change is announced in either
    // case.
    if (CBaseType* type = station->FBTypeMap().take(key)) {
        station->FBTypeList().removeAll(type);
        delete type;
    }
    CAppGlobalFunc::UpdateTypeChange({key});
}

// --- global variable groups --------------------------------------------------------------------

void CProMgrDockWin::AddGlobalVarGroupItems(CTreeItem* root)
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station || !root)
        return;
    for (const CGlobalVarContainer* group : station->GroupList()) {
        switch (group->GetGroupFlag()) {
        // Program variables and hardware diagnosis groups get no item here.
        case vp::GroupFlag::Program:
        case vp::GroupFlag::HwDiag: break;
        case vp::GroupFlag::Library:
            // A library's groups are shown in a library project only, and
            // only when they hold something.
            if (CAppGlobalFunc::GetProjectType() != vp::ProjectType::Project && !group->GetVarList().isEmpty())
                AddTreeItem(root, NT::GlobalVarGroup, group->GetGroupName() + QStringLiteral("[LIB]"), QVariant());
            break;
        default: AddTreeItem(root, NT::GlobalVarGroup, group->GetGroupName(), QVariant()); break;
        }
    }
}

void CProMgrDockWin::DeleteGlobalVarGroup(const QString& name)
{
    // A refused deletion leaves both project flags as they were. The tree is not touched here;
    // doDelGlobalVar removes the item itself.
    if (!CAppGlobalFunc::DeleteGlobalGroup(name.trimmed()))
        return;
    CAppGlobalFunc::SetModifiedProjectFlag(1);
    CAppGlobalFunc::SetCompileProjectFlag(0);
}

void CProMgrDockWin::doAddGlobalVar()
{
    if (!m_view || !m_model)
        return;
    CDlgAddGroup dialog(nullptr);
    if (vp::ui::host().exec(&dialog) != QDialog::Accepted)
        return;
    const QString name = dialog.m_strGroupName.trimmed();
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station)
        return;
    auto* group = new CGlobalVarContainer(name, vp::GroupFlag::Common);
    // The container owns the group only once it accepts it; a refused group is deleted here, and
    // neither a window nor an item is made for it.
    if (!station->GetDBContainer().AddGroup(group)) {
        delete group;
        return;
    }
    emit sendNewWorkWin(name, NT::GlobalVarGroup, vp::PouLang::ST);
    m_view->AppendToCurrentItem(NT::GlobalVarGroup, name, QVariant());
    CAppGlobalFunc::SetModifiedProjectFlag(1);
    emit sendProjectModified();
    ShowDockForTypeCode(NT::GlobalVarGroup);
}

void CProMgrDockWin::doDelGlobalVar()
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station || !m_view || !m_model)
        return;
    // The index is persistent because the confirmation and the deletion run before the row is
    // removed, and the tree may change meanwhile. It is tested again before removeRows for the
    // same reason.
    const QPersistentModelIndex current = m_view->currentIndex();
    if (!current.isValid())
        return;
    // The name is copied now, since the signals sent after the row is gone still need it.
    const QString name = current.data(Qt::DisplayRole).toString();
    // This group cannot be deleted by the command; the request ends without a message.
    if (name.compare(QLatin1String("TaskDiagGroup"), Qt::CaseInsensitive) == 0)
        return;
    if (!vp::tree::ConfirmDelete(QStringLiteral("确定删除全局变量组%1?").arg(name)))
        return;
    CAppGlobalFunc::DeleteGlobalGroup(name);
    if (current.isValid())
        m_model->removeRows(current.row(), 1, current.parent());
    emit sendDelGlobalWin(QStringList{name});
    CAppGlobalFunc::GlobalVarGroupChanged(QStringList{name});
    // The deletion is a change of the project like any other: it is saved.
    CAppGlobalFunc::SetModifiedProjectFlag(1);
    CAppGlobalFunc::SetCompileProjectFlag(0);
    emit sendProjectModified();
}

// --- folders of imported POUs -------------------------------------------------------------------

CPOUTreeNode* CProMgrDockWin::EnterFolderNode(CPOUTreeNode* father, const QString& name, const QString& path)
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station || !father)
        return nullptr;
    auto* node = new CPOUTreeNode;
    node->SetNodeName(name);
    node->SetType(vp::TreeNodeType::Folder);
    node->SetNodePath(path);
    // The path is entered in three places: the key list and the folder list keep its spelling, the
    // map uses upper case for lookups. An existing entry is not checked for, so the caller must
    // have found the path free.
    station->PouTreeKeys().append(path);
    station->PouTreeMap().insert(path.toUpper(), node);
    station->FolderPathList().append(path);
    father->AddSon(node);
    return node;
}

CTreeItem* CProMgrDockWin::CreateImportFolders(const QString& path, const QString& pouName, const QString& rootName,
                                               CTreeItem* rootItem, const QString& typeTag, bool& conflict)
{
    // This flag tells the two null results apart. Null with false means the POU goes directly
    // below the root; null with true means the import of this POU has failed.
    conflict = false;
    CStation* station = CAppGlobalFunc::GetStation();
    if (path.isEmpty() || !station || !rootItem)
        return nullptr;
    auto log = [](const QString& text, int level) { CAppGlobalFunc::WriteOperationLog(text, 103, 5, level); };
    auto invalid = [&]() -> CTreeItem* {
        log(QStringLiteral("POU '%1'的路径不合法，直接导入到“%2”节点下！").arg(pouName, rootName), 0);
        return nullptr;
    };
    auto fail = [&]() -> CTreeItem* {
        log(QStringLiteral("POU导入路径冲突，POU导入失败"), 1);
        conflict = true;
        return nullptr;
    };
    if (path == CPOUTreeNode::PathSeparator())
        return invalid();
    QStringList segments;
    // The whole path is put in upper case first, so a folder created from "Motors" is named
    // "MOTORS".
    SplitFolderPath(path.toUpper(), segments);
    if (segments.isEmpty())
        return path == typeTag ? nullptr : invalid();
    // Exchange files write the path from the block's own root on
    // ("\/程序块\/Motors"): that first name is where the POU goes anyway.
    if (segments.first().compare(rootName, Qt::CaseInsensitive) == 0) {
        segments.removeFirst();
        if (segments.isEmpty())
            return nullptr;
    }
    const CVPGlobal rules;
    // All segments are checked before the first folder is made, so an illegal name at the end of
    // the path leaves no half-built chain behind.
    for (const QString& segment : qAsConst(segments))
        if (segment.isEmpty() || rules.HasIllegalChar(segment) || segment.compare(rootName, Qt::CaseInsensitive) == 0)
            return invalid();
    // The POU lies one level below its last folder: a path that would put it
    // deeper than a project may nest is no place for it.
    if (segments.size() >= CPouFoderContainer::kMaxDepth)
        return invalid();

    const QString rootText = rootItem == m_programItem ? QString::fromUtf8(vp::BlockRoot::Programs)
                                                       : rootItem->data(0, Qt::EditRole).toString();
    // This grows by one segment in each round and is the full path of the folder being handled,
    // used for lookups and as the path of new nodes.
    QString running = CPOUTreeNode::PathSeparator() + rootText;
    CTreeItem* currentItem = nullptr;
    CPOUTreeNode* currentNode = nullptr;
    int depth = 0;
    const QString upperPou = pouName.toUpper();
    for (int i = 0; i < segments.size(); ++i) {
        const bool last = i == segments.size() - 1;
        QString segment = segments.at(i).trimmed();
        if (segment.size() > 32) {
            log(QStringLiteral("文件夹%1的名字长度超过32个字节，进行截断处理！").arg(segment), 0);
            // The name is cut before it joins the running path, so the node's name and the end of
            // its path agree.
            segment = segment.left(32);
        }
        running += CPOUTreeNode::PathSeparator() + segment;
        auto rename = [&]() {
            segment = MakeNewFolderName(1);
            const QString sep = CPOUTreeNode::PathSeparator();
            // The last part of the path is replaced together with the name: "\/程序块\/MOTORS" keeps
            // "\/程序块\/" and gets the generated name behind it.
            running = running.left(running.lastIndexOf(sep) + sep.size()) + segment;
        };
        bool create = rules.IsFolderNameUnused(running) && !segment.isEmpty() && segment.size() <= 32;
        if (!create) {
            CPOUTreeNode* node = station->FindPouTreeNode(running);
            if (node && node->GetType() == vp::TreeNodeType::Folder) {
                CPOUTreeNode* son = nullptr;
                // On the first level an existing folder is reused if its father is a top node, one
                // without a father of its own. Deeper levels look for the name among the sons of
                // the folder reached before.
                if (depth == 0 && node->GetFather() && !node->GetFather()->GetFather()) {
                    son = node;
                } else if (currentNode && !currentNode->GetSonList().isEmpty()) {
                    for (CPOUTreeNode* s : currentNode->GetSonList())
                        if (s->GetNodeName().toUpper() == segment.toUpper()) {
                            son = s;
                            break;
                        }
                    if (!son) {
                        currentItem = FindFolderItem(rootItem, currentNode->GetNodeName(), 1, currentNode->GetNodePath());
                        rename();
                        create = true;
                    }
                } else {
                    rename();
                    create = true;
                }
                if (son) {
                    // The search starts at the item of the previous level, so tree item and node
                    // descend together, one level per segment.
                    currentItem = FindFolderItem(currentItem ? currentItem : rootItem, son->GetNodeName(), 1, running);
                    currentNode = son;
                    ++depth;
                    if (!last)
                        continue;
                    // The last folder exists already, so it must not yet hold a child with the
                    // POU's name; otherwise the import ends as a conflict.
                    return HasChildFolder(son, upperPou) ? fail() : currentItem;
                }
            } else {
                rename();
                create = true;
            }
        }
        if (create) {
            CTreeItem* parentItem = currentItem ? currentItem : rootItem;
            // The father of a new folder is the node at the path without its last part: for
            // "\/程序块\/MOTORS\/LEFT" it is "\/程序块\/MOTORS". Directly below the root the root's text
            // is the key.
            CPOUTreeNode* father = parentItem == rootItem
                                       ? station->FindPouTreeNode(rootText)
                                       : station->FindPouTreeNode(running.left(running.lastIndexOf(CPOUTreeNode::PathSeparator())));
            if (!father || HasChildFolder(father, segment.toUpper()))
                return fail();
            // The new node and item become the current ones, so the next segment is placed below
            // this folder.
            currentNode = EnterFolderNode(father, segment, running);
            currentItem = AddFolderItem(parentItem, segment, running);
            ++depth;
        }
    }
    // This point is reached only when the last segment was made as a new folder, since a reused
    // last folder returns from inside the loop.
    CAppGlobalFunc::SetModifiedProjectFlag(1);
    return currentItem;
}
