/*
 * Shows a structured variable as a tree of names, types and online values. LookupDetail is the way
 * in: it turns down plain variables, refreshes and raises a dialog already open under the same
 * name, and otherwise makes one that is deleted on close. A dialog enters a shared static list
 * when constructed and leaves it when destroyed, which is how later lookups find it. A refresh
 * builds the whole tree anew.
 */
#include <varmodel/CDlgVarDetail.h>

#include <projdata/CBaseDB.h>
#include <projdata/VpCodes.h>

#include <QHeaderView>
#include <QPointer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The entries are guarded pointers that turn null with their dialog, so readers test each one
// before use.
QList<QPointer<CDlgVarDetail>>& openDialogs()
{
    static QList<QPointer<CDlgVarDetail>> dialogs;
    return dialogs;
}

// Members shown per level and nesting shown at most: a detail view of a
// huge array must not build millions of rows.
constexpr int kMaxRows = 1000;
constexpr int kMaxDepth = 16;

QList<CBaseDB*> membersOf(CBaseDB* var)
{
    QList<CBaseDB*> members;
    if (auto* array = qobject_cast<CArrayDB*>(var)) {
        // Capped before the loop, so that elements past the limit are not even asked for.
        const int n = qMin(array->GetMemberCount(), kMaxRows);
        for (int i = 0; i < n; ++i)
            if (CBaseDB* child = array->GetChild(i))
                members << child;
    } else if (auto* fb = qobject_cast<CFunctionBlockDB*>(var)) {
        members << fb->GetInputs() << fb->GetOutputs() << fb->GetInOuts() << fb->GetInternals();
    } else if (auto* st = qobject_cast<CStructDB*>(var)) {
        members << st->GetMembers();
    }
    // Caps blocks and structures as well. A block's members come as inputs, outputs, in-outs and
    // internals, so the internals are the first to be cut.
    return members.mid(0, kMaxRows);
}

bool structured(const CBaseDB* var)
{
    const int id = var ? var->GetTypeID() : -1;
    return id == vp::TypeId::Array || id == vp::TypeId::Struct || id == vp::TypeId::FBInstance;
}

}  // namespace

CDlgVarDetail::CDlgVarDetail(CBaseDB* var, const QString& pouName, const QString& text, QWidget* parent)
    : QDialog(parent), m_var(var), m_name(pouName + QLatin1Char('.') + text)
{
    setObjectName(QStringLiteral("CDlgVarDetail"));
    setWindowTitle(m_name);
    m_tree = new QTreeWidget(this);
    m_tree->setColumnCount(3);
    m_tree->setHeaderLabels({QStringLiteral("名称"), QStringLiteral("类型"), QStringLiteral("在线值")});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tree);
    refreshRtValue();
    m_tree->expandToDepth(0);
    m_tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    resize(420, 320);
    openDialogs().append(this);
}

CDlgVarDetail::~CDlgVarDetail()
{
    // The guarded pointers still match this here; they turn null only later, in the base class
    // destructors.
    openDialogs().removeAll(this);
}

void CDlgVarDetail::fill(QTreeWidgetItem* parent, CBaseDB* var, int depth)
{
    for (CBaseDB* member : membersOf(var)) {
        auto* item = new QTreeWidgetItem(parent, {member->GetName(), member->GetDisplayType(), member->GetOnlineValue()});
        // The top item's members have depth 1 and the descent stops at depth 16, so the tree has
        // at most 16 levels below the top item. Each level multiplies the rows, hence a limit on
        // depth besides the one on rows.
        if (structured(member) && depth < kMaxDepth)
            fill(item, member, depth + 1);
    }
}

void CDlgVarDetail::refreshRtValue()
{
    // Cleared before the test, so that a variable that is gone leaves an empty tree and not old
    // values.
    m_tree->clear();
    if (!m_var)
        return;
    auto* top = new QTreeWidgetItem(m_tree, {m_var->GetName(), m_var->GetDisplayType(), m_var->GetOnlineValue()});
    fill(top, m_var, 1);
}

CDlgVarDetail* CDlgVarDetail::LookupDetail(CBaseDB* var, QWidget* mainWin, const QString& pouName, const QString& text)
{
    if (!structured(var))
        return nullptr;
    // Built the same way as in the constructor, "Main" and "a" giving "Main.a"; the two must stay
    // alike or an open dialog is not found again.
    const QString name = pouName + QLatin1Char('.') + text;
    for (const QPointer<CDlgVarDetail>& d : openDialogs())
        if (d && d->GetWndName() == name) {
            d->refreshRtValue();
            d->raise();
            return d;
        }
    auto* dialog = new CDlgVarDetail(var, pouName, text, mainWin);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    return dialog;
}

QList<CDlgVarDetail*> CDlgVarDetail::OpenDialogs()
{
    QList<CDlgVarDetail*> result;
    for (const QPointer<CDlgVarDetail>& d : openDialogs())
        if (d)
            result << d.data();
    return result;
}
