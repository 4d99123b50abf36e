#include "CBaseReName.h"

#include "CEditorMainWin.h"
#include "CVPGlobal.h"
#include "projecttree/CProMgrDockWin.h"
#include "projecttree/CProMgrTreeView.h"
#include "projecttree/ProTreeItems.h"

#include <corefunc/CoreFunc.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CPOUTreeNode.h>
#include <projdata/CBaseType.h>
#include <projdata/CCheckIdentifierName.h>
#include <projdata/CPOU.h>
#include <projdata/CStation.h>
#include <projdata/DeclEdit.h>
#include <projdata/ServiceContainers.h>
#include <projdata/VarContainers.h>

#include <QAbstractItemModel>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString kLibSuffix = QStringLiteral("[LIB]");

bool differsFrom(const QString& text, const QLineEdit* old)
{
    return text.compare(old->text(), Qt::CaseInsensitive) != 0;
}

// A group or type name: no "&", no blank.
bool plainName(const QString& text)
{
    return !text.contains(QLatin1Char('&')) && !text.contains(QLatin1Char(' '));
}

}  // namespace

// --- base -------------------------------------------------------------------------------------

CBaseReName::CBaseReName(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CBaseReName"));
    setWindowTitle(QStringLiteral("重命名"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* oldLabel = new QLabel(QStringLiteral("原名称"), this);
    auto* newLabel = new QLabel(QStringLiteral("新名称"), this);
    LEOld = new QLineEdit(this);
    LEOld->setObjectName(QStringLiteral("LEOld"));
    LEOld->setReadOnly(true);
    LENew = new QLineEdit(this);
    LENew->setObjectName(QStringLiteral("LENew"));
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttonBox->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    auto* layout = new QGridLayout(this);
    layout->addWidget(oldLabel, 0, 0);
    layout->addWidget(LEOld, 0, 1);
    layout->addWidget(newLabel, 1, 0);
    layout->addWidget(LENew, 1, 1);
    layout->addWidget(buttonBox, 2, 0, 1, 2);

    // The rename runs before the dialog ends.
    connect(buttonBox, &QDialogButtonBox::accepted, this, &CBaseReName::on_buttonBox_accepted);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(LENew, &QLineEdit::textChanged, this, &CBaseReName::on_LENew_textChanged);
    OkButton()->setEnabled(false);
    LENew->setFocus();

    CProMgrDockWin* dock = nullptr;
    if (GetProMgrDockWin(dock) && dock->GetTreeView()) {
        m_model = dock->GetTreeView()->model();
        const QModelIndex current = dock->GetTreeView()->currentIndex();
        if (m_model && current.isValid())
            m_index = current;
    }
    InitDialog();
    setFixedSize(286, 105);
}

CBaseReName::~CBaseReName() = default;

QPushButton* CBaseReName::OkButton() const
{
    return buttonBox->button(QDialogButtonBox::Ok);
}

QString CBaseReName::GetNewName() const
{
    return LENew->text();
}

void CBaseReName::InitDialog()
{
    if (m_index.isValid())
        LEOld->setText(m_index.data(Qt::EditRole).toString());
}

void CBaseReName::ProposeOldName()
{
    LENew->setText(LEOld->text());
    LENew->setFocus();
    LENew->selectAll();
}

void CBaseReName::on_LENew_textChanged(const QString& text)
{
    OkButton()->setEnabled(CheckNewName(text));
}

void CBaseReName::SetItemTexts(const QString& text)
{
    vp::tree::SetItemTexts(m_model, m_index, text);
}

// --- POU and action ------------------------------------------------------------------------------

CDlgRenamePOU::CDlgRenamePOU(QWidget* parent) : CBaseReName(parent)
{
    setObjectName(QStringLiteral("CDlgRenamePOU"));
    InitDialog();
    ProposeOldName();
}

void CDlgRenamePOU::InitDialog()
{
    const QModelIndex current = Current();
    if (!current.isValid())
        return;
    if (current.data(vp::ItemRole::NodeType).toInt() == vp::NodeType::SfcAction) {
        const QString parentName = RemoveTypeSuffix(current.parent().data(Qt::DisplayRole).toString());
        if (CStation* station = CAppGlobalFunc::GetStation())
            m_parentPou = station->POUs().Lookup(parentName.toUpper());
        LENew->setMaxLength(30);
    } else {
        m_parentPou = nullptr;
        LENew->setMaxLength(32);
    }
    LEOld->setText(RemoveTypeSuffix(current.data(Qt::EditRole).toString()));
}

bool CDlgRenamePOU::CheckNewName(const QString& text)
{
    const QString upper = text.toUpper();
    const QString oldUpper = LEOld->text().toUpper();
    bool valid = CoreFunc::IsValidSymbol(text.toLatin1().constData()) && CVPGlobal().IsNameUnused(text) &&
                 !CAppGlobalFunc::IsWindowsReservedWord(upper);
    CStation* station = CAppGlobalFunc::GetStation();
    if (m_parentPou) {
        const QString parentName = m_parentPou->GetPOUName();
        if (m_parentPou->GetChildPOUMap().Lookup((parentName + QLatin1Char('.') + text).toUpper()))
            return false;
        if (!valid || text.size() > 30)
            return false;
        if (station)
            for (const CPOUTreeNode* node : station->PouTreeMap())
                if (node && node->GetNodeName().compare(parentName + QLatin1Char('.') + text, Qt::CaseInsensitive) == 0)
                    return false;
    } else if (station) {
        for (CPOU* pou : station->POUs().Map()) {
            if (pou->GetPOULanguage() == vp::PouLang::SFC) {
                for (const QString& child : pou->GetChildPOUMap().Map().keys()) {
                    const int dot = child.indexOf(QLatin1Char('.'));
                    if (dot >= 0 && child.mid(dot + 1).compare(upper, Qt::CaseInsensitive) == 0)
                        return false;
                }
                if (pou->IsPOUCompiled() && pou->GetPOUTempVarMap().value(upper))
                    return false;
            }
            CBaseDB* var = nullptr;
            const CLocalVarContainer* locals = pou->GetLocalVarContainer();
            if (locals && locals->Lookup(text, var))
                valid = false;
        }
    }
    if (station)
        for (const CPOUTreeNode* node : station->PouTreeMap())
            if (node && node->GetNodeName().compare(text, Qt::CaseInsensitive) == 0)
                return false;
    if (CAppGlobalFunc::IsRecipeOrRecipeFUNName(text))
        return false;
    const bool sameName = text.compare(LEOld->text(), Qt::CaseInsensitive) == 0;
    if (m_parentPou) {
        if (sameName || text.size() > 30 || CAppGlobalFunc::IsTtoTRecursion(upper, oldUpper))
            return false;
    } else if (!valid || sameName || text.size() > 32 || CAppGlobalFunc::IsTtoTRecursion(upper, oldUpper)) {
        return false;
    }
    if (!station)
        return true;
    if (station->ProjectTypeMap().contains(upper) || station->LibTypeMap().contains(upper))
        return false;
    if (CBaseDPContainer* dp = station->GetBaseDpContainer())
        if (!dp->PLCDeviceUserNameCheck(upper) || !dp->EtherCATDeviceNameCheck(upper) || dp->IsUsedForDescName(upper))
            return false;
    return true;
}

// --- data type -------------------------------------------------------------------------------------

CDlgRenameDataType::CDlgRenameDataType(QWidget* parent) : CBaseReName(parent)
{
    setObjectName(QStringLiteral("CDlgRenameDataType"));
    LENew->setMaxLength(32);
    InitDialog();
    ProposeOldName();
}

void CDlgRenameDataType::InitDialog()
{
    QString old = LEOld->text();
    if (old.endsWith(kLibSuffix, Qt::CaseInsensitive)) {
        old.chop(kLibSuffix.size());
        LEOld->setText(old);
        m_isLib = true;
    }
}

bool CDlgRenameDataType::CheckNewName(const QString& text)
{
    return !text.isEmpty() && differsFrom(text, LEOld) && plainName(text) &&
           CCheckIdentifierName().CheckForUTType(text.toUpper()) && !CAppGlobalFunc::IsTtoTRecursion(text, LEOld->text());
}

void CDlgRenameDataType::on_buttonBox_accepted()
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!Current().isValid() || !TreeModel() || !station)
        return;
    const QString oldName = LEOld->text();
    const QString newName = LENew->text();
    CEditorMainWin* mainWin = nullptr;
    if (GetEditorMainWin(mainWin))
        mainWin->RenameWorkWin(oldName, newName);
    QMap<QString, CBaseType*>& types = m_isLib ? station->LibTypeMap() : station->ProjectTypeMap();
    CBaseType* type = types.value(oldName.toUpper(), nullptr);
    if (type) {
        type->SetName(newName);
        types.remove(oldName.toUpper());
        types.insert(newName.toUpper(), type);
    }
    // The project's declarations of the type name it by its new name; the
    // type change below makes them of the renamed type.
    if (type && !m_isLib)
        vp::decledit::renameTypeInProject(*station, oldName, newName);
    // The version map and the type change are keyed by the bare name; the
    // suffix only marks the item.
    const quint32 stamp = CAppGlobalFunc::GetCurTimeID();
    if (type)
        type->SetVersion(stamp);
    station->TypeVersionMap().insert(newName.toUpper(), stamp);
    SetItemTexts(m_isLib ? newName + kLibSuffix : newName);
    CAppGlobalFunc::UpdateTypeChange({oldName.toUpper(), newName.toUpper()});
    CAppGlobalFunc::SetModifiedProjectFlag(1);
    CAppGlobalFunc::SetCompileProjectFlag(0);
}

// --- global variable group ---------------------------------------------------------------------

CDlgRenameGlobalVar::CDlgRenameGlobalVar(QWidget* parent) : CBaseReName(parent)
{
    setObjectName(QStringLiteral("CDlgRenameGlobalVar"));
    LENew->setMaxLength(32);
    ProposeOldName();
}

bool CDlgRenameGlobalVar::CheckNewName(const QString& text)
{
    return !text.isEmpty() && differsFrom(text, LEOld) && plainName(text) &&
           CCheckIdentifierName().CheckForGlobalGroup(text.toUpper()) &&
           !CAppGlobalFunc::IsTtoTRecursion(text, LEOld->text());
}

void CDlgRenameGlobalVar::on_buttonBox_accepted()
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!Current().isValid() || !TreeModel() || !station)
        return;
    const QString oldName = LEOld->text();
    const QString newName = LENew->text();
    SetItemTexts(newName);
    CEditorMainWin* mainWin = nullptr;
    if (GetEditorMainWin(mainWin))
        mainWin->RenameWorkWin(oldName, newName);
    station->GetDBContainer().RenameGlobalVarGroup(oldName, newName);
    CAppGlobalFunc::GlobalVarGroupChanged(QStringList{oldName, newName});
    CAppGlobalFunc::SetModifiedProjectFlag(1);
}

// --- folder -----------------------------------------------------------------------------------------

CDlgRenameFolderNode::CDlgRenameFolderNode(QWidget* parent) : CBaseReName(parent)
{
    setObjectName(QStringLiteral("CDlgRenameFolderNode"));
    LENew->setMaxLength(32);
    ProposeOldName();
}

bool CDlgRenameFolderNode::CheckNewName(const QString& text)
{
    const CVPGlobal rules;
    if (text.isEmpty() || !differsFrom(text, LEOld) || text.contains(QLatin1Char(' ')))
        return false;
    if (!rules.IsNotReservedWord(text) || rules.HasIllegalChar(text) || text.size() > 32)
        return false;
    const int cut = m_strNodePath.lastIndexOf(CPOUTreeNode::PathSeparator());
    const QString path = (cut >= 0 ? m_strNodePath.left(cut) : QString()) + CPOUTreeNode::PathSeparator() + text;
    if (!rules.IsTreeNodeNameFree(path))
        return false;
    CStation* station = CAppGlobalFunc::GetStation();
    return !station || !station->POUs().Lookup(text.toUpper());
}

void CDlgRenameFolderNode::on_buttonBox_accepted()
{
    CStation* station = CAppGlobalFunc::GetStation();
    const QModelIndex current = Current();
    if (!current.isValid() || !TreeModel() || !station)
        return;
    const QString oldName = LEOld->text();
    const QString newName = LENew->text();
    if (station->PouFolders().ModNodeName(newName, oldName, m_strNodePath) != 0)
        return;
    const int cut = m_strNodePath.lastIndexOf(CPOUTreeNode::PathSeparator());
    const QString sep = CPOUTreeNode::PathSeparator();
    const QString newPath = (m_strNodePath.left(cut + sep.size()) + newName.toUpper()).toUpper();
    const QString oldPath = current.data(vp::ItemRole::Data).toString();
    QAbstractItemModel* model = TreeModel();
    SetItemTexts(newName);
    model->setData(current, newPath, vp::ItemRole::Data);
    // The folders below keep their place in the tree: their paths (by which
    // the tree finds their nodes) take the new prefix as the nodes' did.
    QList<QModelIndex> pending{current};
    while (!pending.isEmpty()) {
        const QModelIndex parent = pending.takeFirst();
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex child = model->index(row, 0, parent);
            if (child.data(vp::ItemRole::NodeType).toInt() != vp::NodeType::PouFolder)
                continue;
            const QString path = child.data(vp::ItemRole::Data).toString();
            if (!oldPath.isEmpty() && path.startsWith(oldPath, Qt::CaseInsensitive))
                model->setData(child, newPath + path.mid(oldPath.size()), vp::ItemRole::Data);
            pending.append(child);
        }
    }
    CAppGlobalFunc::SetModifiedProjectFlag(1);
}
