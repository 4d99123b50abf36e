/*
 * Shows one global variable group in a table view and forwards the window's commands to that view.
 * The constructor finds the group by the name derived from the window name; protected groups are
 * loaded there, the others when load() or OnUpdate() runs. Clipboard, delete and history commands
 * require the table to have the focus, while state changes, online values and selection text do
 * not.
 */
#include "CGVarWorkWin.h"

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>
#include <projdata/VarContainers.h>
#include <varmodel/CGlobalVarView.h>

#include <QAction>
#include <QVBoxLayout>

namespace {

const QString kTaskDiagGroup = QStringLiteral("TaskDiagGroup");

}  // namespace

QString CGVarWorkWin::GroupNameOf(const QString& windowName)
{
    // For example "abc[x]" gives "ABC" and "abc" gives "ABC"; a name starting with the bracket
    // gives an empty string.
    const int bracket = windowName.indexOf(QLatin1Char('['));
    return (bracket >= 0 ? windowName.left(bracket) : windowName).toUpper();
}

bool CGVarWorkWin::IsTaskDiagGroup(const QString& name)
{
    return name.compare(kTaskDiagGroup, Qt::CaseInsensitive) == 0;
}

CGVarWorkWin::CGVarWorkWin(QWidget* parent, const QString& name, bool forward) : CWorkWin(parent, name)
{
    // The group stays null when there is no station or its map has no such key, and the view is
    // then built with null. The lookup is by exact key, so it relies on the upper-casing done by
    // GroupNameOf().
    CGlobalVarContainer* group = nullptr;
    if (CStation* station = CAppGlobalFunc::GetStation())
        group = station->GetDBContainer().GroupMap().value(GroupNameOf(name), nullptr);
    m_view = new CGlobalVarView(nullptr, group, this, true);
    if (IsTaskDiagGroup(name) || name.contains(QLatin1Char('['))) {
        m_view->setProtected(true);
        m_view->load();
    }
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->addWidget(m_view);
    // With forward false, deletions and renames made in the table are not relayed through this
    // window's signals.
    if (forward) {
        connect(m_view, &CGlobalVarView::sendDelVarToLogic, this, &CWorkWin::sendDelVarFromDefToLogic);
        connect(m_view, &CGlobalVarView::sendReNameVarToLogic, this, &CWorkWin::sendRenameVarToLogic);
    }
    // Column 2 is hidden only in a library project; the project type is read once, here, so a
    // later change would not show or hide it.
    if (CAppGlobalFunc::GetProjectType() == vp::ProjectType::Library)
        m_view->hideColumn(2);
}

CGVarWorkWin::~CGVarWorkWin()
{
    // The view goes before the layout that manages it; destroying a widget also removes its item
    // from the layout, so neither delete leaves the other a stale entry.
    delete m_view;
    m_view = nullptr;
    delete m_layout;
    m_layout = nullptr;
}

bool CGVarWorkWin::focused() const
{
    return m_view && m_view->getIsFocusGVarWidget();
}

void CGVarWorkWin::setEdited(bool edited)
{
    CWorkWin::setEdited(edited);
    if (m_view)
        m_view->setEdited(edited);
}

void CGVarWorkWin::setShow(bool show)
{
    CWorkWin::setShow(show);
    if (m_view)
        m_view->setShow(show);
}

void CGVarWorkWin::setProjected(bool protect)
{
    CWorkWin::setProjected(protect);
    if (!m_view)
        return;
    // The task diagnosis group stays protected whatever is asked.
    if (IsTaskDiagGroup(GetWorkWinName()))
        m_view->setProtected(true);
    else
        m_view->setVarProtected(protect);
}

void CGVarWorkWin::varSynchron()
{
    if (m_view)
        m_view->varSynchron();
}

void CGVarWorkWin::copy()
{
    if (focused())
        m_view->OnCopyVar();
}

void CGVarWorkWin::cut()
{
    if (focused())
        m_view->OnCutVar();
}

void CGVarWorkWin::paste()
{
    if (focused())
        m_view->OnPasteVar();
}

void CGVarWorkWin::del()
{
    if (focused())
        m_view->OnDelPin();
}

void CGVarWorkWin::undo()
{
    if (focused())
        m_view->undo();
}

void CGVarWorkWin::redo()
{
    if (focused())
        m_view->redo();
}

bool CGVarWorkWin::load()
{
    if (m_view)
        m_view->load();
    return true;
}

void CGVarWorkWin::OnUpdate()
{
    if (m_view)
        m_view->load();
}

void CGVarWorkWin::refreshRTValue()
{
    if (m_view)
        m_view->refreshRtValue();
}

void CGVarWorkWin::showRTValueField(bool show)
{
    if (m_view)
        m_view->showRTValueField(show);
}

void CGVarWorkWin::getUndoRedoFlag(bool& undo, bool& redo)
{
    // Unlike undo() and redo(), this asks the view even when it lacks the focus; without a view
    // the flags keep the caller's values.
    if (m_view)
        m_view->getUndoRedoFlag(undo, redo);
}

void CGVarWorkWin::setActived(bool isActived)
{
    CWorkWin::setActived(isActived);
    if (m_view)
        m_view->setActived(isActived);
}

QString CGVarWorkWin::GetSelectString()
{
    return m_view ? m_view->getSelectText() : QString();
}

void CGVarWorkWin::refreshMenuState()
{
    // Another window part may own the focus and the shared actions, so they are left as they are.
    if (!focused())
        return;
    const QMap<int, QAction*> actions = ActionMap();
    const bool taskGroup = m_view->getGvTaskgroup();
    for (auto it = actions.cbegin(); it != actions.cend(); ++it) {
        if (!it.value())
            continue;
        // For a task group Find alone is enabled, without asking the view; otherwise the view
        // decides action by action.
        if (taskGroup)
            it.value()->setEnabled(it.key() == vp::EditAction::Find);
        else
            m_view->updateEditMenuByActionId(it.key(), it.value());
    }
}
