/*
 * Hosts one ST editor window and forwards the work window's commands to it, after asking the
 * editor which of its parts has the focus. Copy, cut, paste and delete pass through routeEdit,
 * undo and redo through routeHistory; both drop the command when neither the text nor the
 * variables have the focus. The POU type decides which variable view counts: a program uses the
 * group view the editor returns, a function block or function the local view found among the
 * editor's children. Find and Replace requests travel the other way, from the editor up to the
 * main window's actions.
 */
#include "CStWorkWin.h"

#include "../CEditorMainWin.h"

#include <iectextedit/CSTEditorWin.h>
#include <iectextedit/CSTTextEdit.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CPOU.h>
#include <varmodel/CGlobalVarView.h>
#include <varmodel/CLocaldbView.h>

#include <QAction>
#include <QVBoxLayout>

namespace {

// These two are compared with the result of hasFocusInSTWin(). Any other result means that neither
// part has the focus, and the edit commands then do nothing.
constexpr int kFocusText = 2;
constexpr int kFocusVars = 1;

}  // namespace

// The title is composed here directly and not through setWinName(), so building the window does
// not touch the Window menu.
CStWorkWin::CStWorkWin(CPOU* pou, QWidget* parent, const QString& name, bool forward, bool noLayout)
    : CPouWorkWin(pou, parent, name)
{
    Q_UNUSED(forward)
    m_stEditor = new CSTEditorWin(pou, this);
    // The base class keeps its own pointer to the same editor, which getEditor() returns. The two
    // must be set and cleared together.
    m_editor = m_stEditor;
    // With noLayout the editor is neither laid out nor connected, so its jump, search and replace
    // signals reach nothing in this window.
    if (!noLayout) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_stEditor);
        // The ST editor names the POU first, the variable second.
        connect(m_stEditor, &CSTEditorWin::sendVarJump, this,
                [this](QString pouName, QString text) { doFindVarRefInfo(text, pouName); });
        connect(m_stEditor, &CSTEditorWin::sendSearch, this, &CStWorkWin::doSearch);
        connect(m_stEditor, &CSTEditorWin::sendReplace, this, &CStWorkWin::doReplace);
    }
    if (pou) {
        const int type = pou->GetPOUType();
        // A transition or action is titled by its show name, any other POU by the window name. A
        // function block "Pump" in ST gets "Pump", then the type text, then ".st".
        const QString base =
            (type == vp::PouType::Transition || type == vp::PouType::Action) ? pou->GetPOUShowName() : name;
        const QString suffix =
            pou->GetPOULanguage() == vp::PouLang::ST ? QStringLiteral(".st") : QStringLiteral(".il");
        setWindowTitle(base + CAppGlobalFunc::GetPOUTypeText(type) + suffix);
    }
}

CStWorkWin::~CStWorkWin()
{
    // The editor is a child widget, so Qt would delete it later in the QWidget destructor.
    // Deleting it here lets it go while the POU window's base part still exists; a deleted child
    // leaves its parent's list, so it is not deleted twice.
    delete m_stEditor;
    m_stEditor = nullptr;
    m_editor = nullptr;
}

QWidget* CStWorkWin::getVarView()
{
    // The local view itself (its tables sit in the editor's pane), so that
    // callers reach its operations; a program's group view as it is.
    if (CLocaldbView* locals = localView())
        return locals;
    return m_stEditor ? m_stEditor->getVarView() : nullptr;
}

CLocaldbView* CStWorkWin::localView() const
{
    // findChild searches the whole subtree, so the view is found however deep it sits in the pane.
    // The result is null where the editor holds no local view, and callers have to test it.
    return m_stEditor ? m_stEditor->findChild<CLocaldbView*>() : nullptr;
}

void CStWorkWin::setEdited(bool edited)
{
    // The base keeps the flag that isEdited() reads, the editor is told separately; leaving out
    // either call would let the two differ.
    CWorkWin::setEdited(edited);
    if (m_stEditor)
        m_stEditor->setEdited(edited);
}

void CStWorkWin::setShow(bool show)
{
    CWorkWin::setShow(show);
    if (m_stEditor)
        m_stEditor->setShow(show);
}

void CStWorkWin::doComment()
{
    if (m_stEditor)
        m_stEditor->doComment();
}

void CStWorkWin::doUncomment()
{
    if (m_stEditor)
        m_stEditor->doUncomment();
}

bool CStWorkWin::save()
{
    // Without an editor there is nothing to move into the model, which counts as success.
    return m_stEditor ? m_stEditor->save() : true;
}

bool CStWorkWin::load()
{
    if (m_stEditor)
        m_stEditor->load();
    return true;
}

// For a program the group view itself is the table and is returned without a focus test. Call this
// only after hasFocusInSTWin() has answered kFocusVars, as routeEdit and refreshMenuState do.
CVarBaseView* CStWorkWin::focusedTable() const
{
    if (!m_pou)
        return nullptr;
    const int type = m_pou->GetPOUType();
    if (type == vp::PouType::Program)
        return m_stEditor ? qobject_cast<CGlobalVarView*>(m_stEditor->getVarView()) : nullptr;
    return FocusedLocalTable(localView(), type);
}

// Takes one operation for each part as member pointers, and runs at most one of them. The text
// operation needs the editor to hold a POU; the table operation needs a table from focusedTable(),
// which is null without m_pou.
void CStWorkWin::routeEdit(void (CVarBaseView::*tableOp)(), void (CSTEditorWin::*editorOp)())
{
    if (!m_stEditor)
        return;
    const int focus = m_stEditor->hasFocusInSTWin();
    if (focus == kFocusText) {
        if (m_stEditor->getPou())
            (m_stEditor->*editorOp)();
    } else if (focus == kFocusVars) {
        if (CVarBaseView* table = focusedTable())
            (table->*tableOp)();
    }
}

void CStWorkWin::copy()
{
    routeEdit(&CVarBaseView::OnCopyVar, &CSTEditorWin::copy);
}

void CStWorkWin::cut()
{
    routeEdit(&CVarBaseView::OnCutVar, &CSTEditorWin::cut);
}

void CStWorkWin::paste()
{
    routeEdit(&CVarBaseView::OnPasteVar, &CSTEditorWin::paste);
}

void CStWorkWin::del()
{
    routeEdit(&CVarBaseView::OnDelPin, &CSTEditorWin::del);
}

// Undo and redo are called on the whole local view and not on its focused table, so this cannot go
// through routeEdit.
void CStWorkWin::routeHistory(bool undo)
{
    if (!m_stEditor || !m_pou)
        return;
    const int focus = m_stEditor->hasFocusInSTWin();
    if (focus == kFocusText) {
        if (m_stEditor->getPou())
            undo ? m_stEditor->undo() : m_stEditor->redo();
    } else if (focus == kFocusVars) {
        if (m_pou->GetPOUType() == vp::PouType::Program) {
            if (auto* view = qobject_cast<CGlobalVarView*>(m_stEditor->getVarView()))
                undo ? view->undo() : view->redo();
        } else if (CLocaldbView* view = localView()) {
            undo ? view->undo() : view->redo();
        }
    }
}

void CStWorkWin::undo()
{
    routeHistory(true);
}

void CStWorkWin::redo()
{
    routeHistory(false);
}

void CStWorkWin::F2Help()
{
    if (m_stEditor && m_stEditor->hasFocusInSTWin() == kFocusText && m_stEditor->getPou())
        m_stEditor->F2Help();
}

void CStWorkWin::refreshRTValue()
{
    if (!m_stEditor)
        return;
    m_stEditor->refreshRTValue();
    // The table beside the text shows the same values as the text.
    if (auto* program = qobject_cast<CGlobalVarView*>(m_stEditor->getVarView()))
        program->refreshRtValue();
    else if (CLocaldbView* locals = localView())
        locals->refreshRTValue();
}

void CStWorkWin::showRTValueField(bool show)
{
    if (!m_stEditor)
        return;
    m_stEditor->showRTValueField(show);
    // Offline the table's value column goes with the values in the text.
    if (auto* program = qobject_cast<CGlobalVarView*>(m_stEditor->getVarView()))
        program->showRTValueField(show);
    else if (CLocaldbView* locals = localView())
        locals->showRTValueField(show);
}

void CStWorkWin::refreshMenuState()
{
    if (!m_stEditor)
        return;
    // The editor goes first, because the loop below then overrides the Edit actions for the
    // focused part. With no part focused, what the editor has set stays.
    m_stEditor->refreshMenuState();
    // The focused part sets the Edit actions by its own rule.
    const int focus = m_stEditor->hasFocusInSTWin();
    if (focus != kFocusText && focus != kFocusVars)
        return;
    const QMap<int, QAction*> actions = ActionMap();
    // Looked up once for all actions. It stays null when the variables have the focus but no table
    // qualifies, and the loop then leaves the actions as they are.
    CVarBaseView* table = focus == kFocusVars ? focusedTable() : nullptr;
    for (auto it = actions.cbegin(); it != actions.cend(); ++it) {
        // Both ends of the range belong to it: Undo and InputAssist themselves are still updated.
        if (it.key() < vp::EditAction::Undo || it.key() > vp::EditAction::InputAssist)
            continue;
        if (focus == kFocusText)
            m_stEditor->updateEditMenuByActionId(it.key(), it.value());
        else if (table)
            table->updateEditMenuByActionId(it.key(), it.value());
    }
}

void CStWorkWin::OnUpdate()
{
    if (m_stEditor)
        m_stEditor->OnUpdate();
}

void CStWorkWin::setActived(bool isActived)
{
    CWorkWin::setActived(isActived);
    if (!m_stEditor)
        return;
    m_stEditor->setActived(isActived);
    if (!isActived) {
        m_stEditor->setInactiveView();
        // An FB instance shown in the title goes once the window is left.
        if (m_pou && m_pou->GetPOUType() == vp::PouType::FunctionBlock)
            setWinName(m_pou->GetPOUName());
    }
}

void CStWorkWin::setFocusInEditor()
{
    if (m_stEditor && m_stEditor->getSTWin())
        m_stEditor->setFocusInSTEditor();
}

void CStWorkWin::setFocusInVarView()
{
    // Asks the editor for its view and not this class's getVarView(), so the focus goes to the
    // widget in the pane rather than to the local view inside it.
    if (m_stEditor && m_stEditor->getSTWin())
        if (QWidget* view = m_stEditor->getVarView())
            view->setFocus(Qt::OtherFocusReason);
}

bool CStWorkWin::hasFocusInEditor() const
{
    return m_stEditor && m_stEditor->hasFocusInSTWin() == kFocusText;
}

// Asks the views themselves and not the editor's focus code, unlike hasFocusInEditor(). The group
// view is tried first, then the local view.
bool CStWorkWin::hasFocusInVarView() const
{
    if (!m_stEditor)
        return false;
    if (auto* view = qobject_cast<CGlobalVarView*>(m_stEditor->getVarView()))
        return view->getIsFocusGVarWidget();
    if (CLocaldbView* view = localView())
        return view->getCurvarViewIsFocus();
    return false;
}

int CStWorkWin::doEditorEnableBP(int line)
{
    return m_stEditor ? m_stEditor->doEditorEnableBP(line) : -1;
}

int CStWorkWin::doEditorDisableBP(int line)
{
    return m_stEditor ? m_stEditor->doEditorDisableBP(line) : -1;
}

void CStWorkWin::InitBP()
{
    if (m_stEditor)
        m_stEditor->InitBP();
}

// The editor receives mode by reference along with the rest; without an editor mode stays
// untouched and the result is false.
bool CStWorkWin::Replace(const QString& find, const QString& replace, bool wholeWord, bool matchCase, quint8& mode)
{
    return m_stEditor ? m_stEditor->replace(find, replace, wholeWord, matchCase, mode) : false;
}

QString CStWorkWin::GetSelectString()
{
    if (!m_stEditor)
        return QString();
    // The text selection is read from the POU, not from the editor. Any other focus falls through
    // to the variable view, so a focus code that routeEdit would ignore still gets an answer here.
    if (m_stEditor->hasFocusInSTWin() == kFocusText) {
        CPOU* pou = m_stEditor->getPou();
        return pou ? pou->GetSelectStringWhenFindReplace() : QString();
    }
    if (!m_pou)
        return QString();
    // Has to be this class's getVarView(): it returns the local view itself, which the cast in
    // VarViewSelectText needs for a function block or function.
    return VarViewSelectText(getVarView(), m_pou->GetPOUType());
}

void CStWorkWin::triggerAction(int id)
{
    CEditorMainWin* mainWin = nullptr;
    if (!GetEditorMainWin(mainWin))
        return;
    // Uses the main window's own action map instead of the Edit-only ActionMap(). An id missing
    // from it gives null, and nothing is triggered.
    const QMap<int, QAction*> actions = mainWin->GetActionMap();
    if (QAction* action = actions.value(id, nullptr))
        action->trigger();
}

void CStWorkWin::doSearch()
{
    triggerAction(vp::EditAction::Find);
}

void CStWorkWin::doReplace()
{
    triggerAction(vp::EditAction::Replace);
}
