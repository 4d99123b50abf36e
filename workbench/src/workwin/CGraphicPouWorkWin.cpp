/*
 * Routes a graphical POU window's commands between the language editor and its variable pane. A
 * derived window hands its editor to setEditor(), after which the editor is reachable here and
 * through the base class's m_editor. Edit and history commands first check that editor, POU and
 * variable pane exist, then go to the editor if its view has the focus, else to the focused
 * variable table. Most remaining calls pass straight to the editor and do nothing before one is
 * set.
 */
#include "CGraphicPouWorkWin.h"

#include <iec/CGraphicEditorWin.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CPOU.h>
#include <varmodel/CGlobalVarView.h>
#include <varmodel/CLocaldbView.h>
#include <varmodel/CVarBaseView.h>

#include <QCloseEvent>
#include <QGraphicsView>
#include <QTabWidget>
#include <QVBoxLayout>

// No editor exists yet after this constructor; the derived constructor has to call setEditor().
CGraphicPouWorkWin::CGraphicPouWorkWin(CPOU* pou, QWidget* parent, const QString& name)
    : CPouWorkWin(pou, parent, name)
{
}

CGraphicPouWorkWin::~CGraphicPouWorkWin()
{
    // m_editor in the base points to the same object, so it is cleared as well before the base
    // destructor runs; otherwise it would dangle.
    delete m_graphicEditor;
    m_graphicEditor = nullptr;
    m_editor = nullptr;
}

void CGraphicPouWorkWin::setEditor(CGraphicEditorWin* editor, const QString& titleSuffix)
{
    m_graphicEditor = editor;
    m_editor = editor;
    // Meant to run once per window: a QWidget accepts a single layout, and an editor set earlier
    // is not deleted here.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(editor);
    connect(editor, &CGraphicEditorWin::sendVarJump, this, &CPouWorkWin::doFindVarRefInfo);
    if (m_pou) {
        // With window name "Main", type text "T" and suffix "S" the title becomes "MainTS". An
        // action or transition puts its show name in place of "Main".
        const int type = m_pou->GetPOUType();
        const QString base = (type == vp::PouType::Transition || type == vp::PouType::Action)
                                 ? m_pou->GetPOUShowName()
                                 : GetWorkWinName();
        setWindowTitle(base + CAppGlobalFunc::GetPOUTypeText(type) + titleSuffix);
    }
}

QGraphicsScene* CGraphicPouWorkWin::editorScene(int language) const
{
    CGraphicEditorWin* editor = m_graphicEditor;
    // A tool bar for one language gets null from an editor of another language or one not in edit
    // state, so its buttons cannot act on the wrong scene.
    if (!editor || editor->language() != language || !editor->IsEdited())
        return nullptr;
    // The editor keeps the POU only when it is of its language's class.
    CPOU* pou = editor->getPou();
    if (!pou || pou->GetPOULanguage() != language)
        return nullptr;
    return editor->editorScene();
}

QGraphicsView* CGraphicPouWorkWin::view() const
{
    return m_graphicEditor ? m_graphicEditor->graphicView() : nullptr;
}

bool CGraphicPouWorkWin::focusInView() const
{
    return m_graphicEditor && m_graphicEditor->IsFocusInView();
}

QWidget* CGraphicPouWorkWin::getVarView()
{
    return m_graphicEditor ? m_graphicEditor->getVarWin() : nullptr;
}

void CGraphicPouWorkWin::setEdited(bool edited)
{
    CWorkWin::setEdited(edited);
    if (m_graphicEditor)
        m_graphicEditor->setEdited(edited);
}

bool CGraphicPouWorkWin::save()
{
    // Without an editor there is nothing to save, which counts as success.
    return m_graphicEditor ? m_graphicEditor->save() : true;
}

CVarBaseView* CGraphicPouWorkWin::focusedTable() const
{
    // Both pointers are used unchecked; routeEdit() has tested them before calling.
    QWidget* vars = m_graphicEditor->getVarWin();
    const int type = m_pou->GetPOUType();
    if (type == vp::PouType::Program) {
        // The view shares the window with the group view, so the group
        // view must hold the focus itself.
        auto* group = qobject_cast<CGlobalVarView*>(vars);
        return group && group->getIsFocusGVarWidget() ? group : nullptr;
    }
    // FocusedLocalTable() gets null when the pane is not a local view, as qobject_cast fails
    // quietly.
    return FocusedLocalTable(qobject_cast<CLocaldbView*>(vars), type, judgesTablesByOwnFocus());
}

// Each command passes a pair of member functions, one for the tables and one for the editor, so
// the focus rule lives in one place. With the focus in neither, the command is dropped.
void CGraphicPouWorkWin::routeEdit(void (CVarBaseView::*tableOp)(), void (CGraphicEditorWin::*editorOp)())
{
    if (!m_graphicEditor || !m_pou || !m_graphicEditor->getVarWin())
        return;
    if (focusInView())
        (m_graphicEditor->*editorOp)();
    else if (CVarBaseView* table = focusedTable())
        (table->*tableOp)();
}

void CGraphicPouWorkWin::copy()
{
    routeEdit(&CVarBaseView::OnCopyVar, &CGraphicEditorWin::copy);
}

void CGraphicPouWorkWin::cut()
{
    routeEdit(&CVarBaseView::OnCutVar, &CGraphicEditorWin::cut);
}

void CGraphicPouWorkWin::paste()
{
    routeEdit(&CVarBaseView::OnPasteVar, &CGraphicEditorWin::paste);
}

void CGraphicPouWorkWin::del()
{
    routeEdit(&CVarBaseView::OnDelPin, &CGraphicEditorWin::del);
}

// Returns true only if an undo or redo was passed on. Programs use the group view; function blocks
// and functions use the local view; any other POU type returns false. Like focusedTable(), it
// relies on its caller for the null checks.
bool CGraphicPouWorkWin::paneHistory(bool undo) const
{
    QWidget* vars = m_graphicEditor->getVarWin();
    const int type = m_pou->GetPOUType();
    if (type == vp::PouType::Program) {
        auto* group = qobject_cast<CGlobalVarView*>(vars);
        if (!group || !group->getIsFocusGVarWidget())
            return false;
        undo ? group->undo() : group->redo();
        return true;
    }
    if (type != vp::PouType::FunctionBlock && type != vp::PouType::Function)
        return false;
    auto* locals = qobject_cast<CLocaldbView*>(vars);
    if (!locals)
        return false;
    QWidget* page = locals->tabWidget() ? locals->tabWidget()->currentWidget() : nullptr;
    // With own-focus judging, the current tab page itself (or its focus proxy) must have the
    // focus: hasFocus() is false for the page when some other child holds it. Otherwise the local
    // view's own query decides.
    if (!(judgesTablesByOwnFocus() ? page && page->hasFocus() : locals->getCurvarViewIsFocus()))
        return false;
    undo ? locals->undo() : locals->redo();
    return true;
}

void CGraphicPouWorkWin::routeHistory(bool undo)
{
    if (!m_graphicEditor || !m_pou || !m_graphicEditor->getVarWin())
        return;
    // The view's focus takes precedence, so one command never changes both the diagram and the
    // variable pane. The pane's result is not needed.
    if (focusInView())
        undo ? m_graphicEditor->undo() : m_graphicEditor->redo();
    else
        paneHistory(undo);
}

void CGraphicPouWorkWin::undo()
{
    routeHistory(true);
}

void CGraphicPouWorkWin::redo()
{
    routeHistory(false);
}

void CGraphicPouWorkWin::F2Help()
{
    // Needs the variable pane to exist and the view to be edited, but not the view to have the
    // focus.
    if (m_graphicEditor && m_graphicEditor->getVarWin() && m_graphicEditor->viewIsEdited())
        m_graphicEditor->F2Help();
}

void CGraphicPouWorkWin::refreshRTValue()
{
    if (m_graphicEditor)
        m_graphicEditor->refreshRtValue();
}

void CGraphicPouWorkWin::showRTValueField(bool show)
{
    if (m_graphicEditor)
        m_graphicEditor->showRTValueField(show);
}

void CGraphicPouWorkWin::refreshMenuState()
{
    if (m_graphicEditor)
        m_graphicEditor->refreshMenuState();
}

void CGraphicPouWorkWin::OnUpdate()
{
    if (m_graphicEditor)
        m_graphicEditor->OnUpdate();
}

void CGraphicPouWorkWin::OnStopEdit()
{
    if (m_graphicEditor)
        m_graphicEditor->StopEdit();
}

void CGraphicPouWorkWin::setActived(bool isActived)
{
    CWorkWin::setActived(isActived);
    if (m_graphicEditor)
        m_graphicEditor->setInactiveView(isActived);
}

void CGraphicPouWorkWin::setFocusInEditor()
{
    if (QGraphicsView* v = view())
        v->setFocus(Qt::OtherFocusReason);
}

bool CGraphicPouWorkWin::hasFocusInEditor() const
{
    return m_graphicEditor && m_graphicEditor->getVarWin() && focusInView();
}

QString CGraphicPouWorkWin::GetSelectString()
{
    if (!m_graphicEditor || !m_pou)
        return QString();
    QWidget* vars = m_graphicEditor->getVarWin();
    if (!vars)
        return QString();
    // With the focus in the diagram the POU supplies the text; otherwise it is read from the
    // variable pane according to the POU type.
    if (focusInView()) {
        CPOU* pou = m_graphicEditor->getPou();
        return pou ? pou->GetSelectStringWhenFindReplace() : QString();
    }
    return VarViewSelectText(vars, m_pou->GetPOUType());
}

void CGraphicPouWorkWin::closeEvent(QCloseEvent* event)
{
    // Has to precede the base handler, which carries on with the close. It is skipped if
    // isClosing() is already true, and a false result from save() does not stop the close.
    if (m_graphicEditor && !isClosing())
        m_graphicEditor->save();
    CPouWorkWin::closeEvent(event);
}
