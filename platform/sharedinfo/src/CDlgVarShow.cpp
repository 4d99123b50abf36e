/*
 * Shows the properties of one variable and, for structured ones, a tree of its members with their
 * online values. Fill resolves the name, writes the form rows and builds the tree, recording which
 * variable each tree row shows. While the dialog lives, the online container's refresh signal
 * drives refreshValue, which updates just the online texts in place. The order of the form labels
 * is shared between the constructor, Fill and refreshValue, with the online value last.
 */
#include <sharedinfo/CDlgVarShow.h>

#include "InputNames.h"

#include <common/UiHost.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CPOU.h>
#include <projdata/CStation.h>
#include <projdata/ServiceContainers.h>
#include <projdata/VarContainers.h>

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// A members tree of a huge array must stay small: rows per level and
// levels shown.
constexpr int kRowsPerLevel = 256;
// Counted below the shown variable: its direct members are the first level, and members of the
// eighth level are not opened further.
constexpr int kLevels = 8;

// The outermost variable that holds a member (the declared one).
const CBaseDB* declared(const CBaseDB* var)
{
    while (var->GetParentDB())
        var = var->GetParentDB();
    return var;
}

QString scopeText(const CBaseDB* member)
{
    // A member has no scope of its own, so the question is answered for the variable that contains
    // it.
    const CBaseDB* var = declared(member);
    // Group variables: a program's own group holds its VAR.
    if (CStation* station = CAppGlobalFunc::GetStation())
        for (const CGlobalVarContainer* group : station->GetDBContainer().GroupList())
            if (group && group->GetVarList().contains(const_cast<CBaseDB*>(var)))
                return group->GetGroupFlag() == vp::GroupFlag::Program
                           ? QStringLiteral("VAR")
                           : QStringLiteral("VAR_GLOBAL (%1)").arg(group->GetGroupName());
    // Reached when no group holds the variable; its own kind then names the scope, with VAR for
    // the kinds not listed.
    switch (var->GetTypeIndex()) {
    case vp::VarKind::Input: return QStringLiteral("VAR_INPUT");
    case vp::VarKind::Output: return QStringLiteral("VAR_OUTPUT");
    case vp::VarKind::InOut: return QStringLiteral("VAR_IN_OUT");
    case vp::VarKind::Temp: return QStringLiteral("VAR_TEMP");
    case vp::VarKind::Global: return QStringLiteral("VAR_GLOBAL");
    default: return QStringLiteral("VAR");
    }
}

// Children of a structured variable for the tree: every member of a
// structure or block (internals too, they hold the state one looks for),
// the first elements of an array.
QList<CBaseDB*> childrenOf(CBaseDB* var)
{
    QList<CBaseDB*> out;
    if (auto* fb = qobject_cast<CFunctionBlockDB*>(var)) {
        out << fb->GetInputs() << fb->GetOutputs() << fb->GetInOuts() << fb->GetInternals();
    } else if (auto* st = qobject_cast<CStructDB*>(var)) {
        out << st->GetMembers();
    } else if (auto* array = qobject_cast<CArrayDB*>(var)) {
        // The loop ends once enough elements are collected, so an array of 100000 elements is not
        // walked to its end: it shows 256 rows.
        for (int i = 0; i < array->GetMemberCount() && out.size() < kRowsPerLevel; ++i)
            if (CBaseDB* element = array->GetChild(i))
                out << element;
    }
    // Structures and blocks are gathered whole above, so the row limit is applied to them here.
    return out.mid(0, kRowsPerLevel);
}

// Rows and the variables they show; a variable the model replaced meanwhile
// (a type change makes variables again) is no longer read.
using RowList = QList<QPair<QTreeWidgetItem*, QPointer<CBaseDB>>>;

void addChildren(QTreeWidgetItem* parent, CBaseDB* var, int level, RowList& rows)
{
    // This ends the recursion; the first call comes with level 0 for the members of the shown
    // variable.
    if (level >= kLevels)
        return;
    for (CBaseDB* child : childrenOf(var)) {
        auto* item = new QTreeWidgetItem(parent, {child->GetName(), child->GetDisplayType(), child->GetOnlineValue()});
        rows.append({item, QPointer<CBaseDB>(child)});
        addChildren(item, child, level + 1, rows);
    }
}

}  // namespace

CDlgVarShow::CDlgVarShow(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CDlgVarShow"));
    setWindowTitle(QStringLiteral("变量属性"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* form = new QFormLayout;
    // Fill supplies its values in exactly this order. A new row needs its value at the same
    // position there, and the online value must stay last because refreshValue writes to the last
    // row.
    for (const char* label : {"名称", "类型", "作用域", "地址", "初始值", "注释", "KKS", "在线值"}) {
        auto* value = new QLabel(this);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        const QString text = QString::fromUtf8(label);
        m_rows.append({text, value});
        form->addRow(text + QLatin1Char(':'), value);
    }
    m_members = new QTreeWidget(this);
    m_members->setObjectName(QStringLiteral("members"));
    m_members->setColumnCount(3);
    m_members->setHeaderLabels({QStringLiteral("成员"), QStringLiteral("类型"), QStringLiteral("在线值")});
    m_members->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("关闭"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_members, 1);
    layout->addWidget(buttons);
    resize(460, 420);

    CStation* station = CAppGlobalFunc::GetStation();
    // The string-based connect is checked at run time only, so the signal is looked up first; a
    // container without it leaves the values as Fill wrote them.
    if (CBaseOnlineContainer* online = station ? station->GetBaseOnlineContainer() : nullptr)
        if (online->metaObject()->indexOfSignal("SignalRefreshOnlineValue()") >= 0)
            connect(online, SIGNAL(SignalRefreshOnlineValue()), this, SLOT(refreshValue()));
}

// Looks a row up by its label without the colon that the form adds. An unknown label gives an
// empty string, the same as a row without a value.
QString CDlgVarShow::property(const QString& label) const
{
    for (const auto& row : m_rows)
        if (row.first == label)
            return row.second->text();
    return QString();
}

// Fills the dialog for the named variable as seen from the POU. If the name does not resolve, the
// form and tree are emptied and false is returned, so nothing of a previous variable stays
// visible.
bool CDlgVarShow::Fill(const QString& name, CPOU* pou)
{
    CBaseDB* var = vp::input::resolve(pou, name.trimmed());
    m_var = var;
    // The row list holds plain pointers to tree items, and clearing the tree deletes those items,
    // so the list is emptied first.
    m_items.clear();
    m_members->clear();
    if (!var) {
        for (auto& row : m_rows)
            row.second->clear();
        return false;
    }
    // One value per form row, in the label order of the constructor.
    const QStringList values{name.trimmed(), var->GetDisplayType(), scopeText(var), var->GetAddress(),
                             var->GetInitValue(), var->GetComment(), var->GetRefName(), var->GetOnlineValue()};
    for (int i = 0; i < m_rows.size(); ++i)
        m_rows[i].second->setText(values.value(i));
    // The variable itself is the root row, and its members hang below it.
    auto* top = new QTreeWidgetItem(m_members, {var->GetName(), var->GetDisplayType(), var->GetOnlineValue()});
    m_items.clear();
    m_items.append({top, QPointer<CBaseDB>(var)});
    addChildren(top, var, 0, m_items);
    // Depth 0 opens the root alone: direct members are visible, deeper ones stay folded.
    m_members->expandToDepth(0);
    // For a simple variable the tree would merely repeat the form, so it is hidden.
    m_members->setVisible(top->childCount() > 0);
    setWindowTitle(QStringLiteral("变量属性 - %1").arg(name.trimmed()));
    return true;
}

bool CDlgVarShow::ShowVarInfo(const QString& name, CPOU* pou, void* reserved)
{
    Q_UNUSED(reserved);
    if (!Fill(name, pou))
        return false;
    // The dialog runs only for a variable that was found. The result tells whether it was shown,
    // not how the user closed it.
    vp::ui::host().exec(this);
    return true;
}

void CDlgVarShow::refreshValue()
{
    if (!m_var)
        return;
    m_rows.last().second->setText(m_var->GetOnlineValue());
    // Column 2 is the online value. Rows whose variable has gone are passed over and keep their
    // last text.
    for (const auto& row : qAsConst(m_items))
        if (row.second)
            row.first->setText(2, row.second->GetOnlineValue());
}
