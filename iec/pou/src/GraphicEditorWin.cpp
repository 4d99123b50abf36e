// The editor window base of the graphical languages: pane, splitter, the
// edit verbs, the online switches and the menu refresh.
#include <iec/CGraphicEditorWin.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CEditorMainWinBase.h>
#include <projdata/CPOU.h>
#include <projdata/VpCodes.h>
#include <varmodel/CGlobalVarView.h>
#include <varmodel/CLocaldbView.h>

#include <QAction>
#include <QGraphicsView>
#include <QSplitter>
#include <QVBoxLayout>

// Stores just the POU and its type; no widget exists until initUi has run, so the methods here
// test their view and pane pointers before use.
CGraphicEditorWin::CGraphicEditorWin(CPOU* pou, int pouType, QWidget* parent)
    : QWidget(parent), m_pPOU(pou), m_nPOUType(pouType)
{
}

CGraphicEditorWin::~CGraphicEditorWin()
{
    // The view takes its scene along; pane and splitter go with the children.
    delete m_pView;
    m_pView = nullptr;
}

CPOU* CGraphicEditorWin::getPou()
{
    return m_pPOU;
}

// Swaps the pointer alone: m_nPOUType and the pane that initUi built for the former POU stay as
// they were.
void CGraphicEditorWin::setPou(CPOU* pou)
{
    m_pPOU = castPou(pou);
}

QGraphicsScene* CGraphicEditorWin::editorScene() const
{
    return m_pView ? m_pView->scene() : nullptr;
}

// Clears the pointers without deleting what they point to, so it belongs before the widgets are
// built, which is where initUi calls it.
void CGraphicEditorWin::initVar()
{
    m_pView = nullptr;
    m_pGlobalView = nullptr;
    m_pLocalView = nullptr;
    m_bEdited = true;
}

bool CGraphicEditorWin::isChildPou() const
{
    return m_nPOUType == vp::PouType::Action || m_nPOUType == vp::PouType::Transition;
}

// An action or transition has no variables of its own to show, so its father's type decides. An
// action under a program yields Global, one under a function block Local, and one without a father
// gets type -1 and ends at None.
CGraphicEditorWin::Pane CGraphicEditorWin::paneKind() const
{
    if (!m_pPOU)
        return Pane::None;
    int type = m_nPOUType;
    if (isChildPou()) {
        CPOU* father = m_pPOU->GetFatherPOU();
        type = father ? father->GetPOUType() : -1;
    }
    if (type == vp::PouType::Program)
        return Pane::Global;
    if (type == vp::PouType::FunctionBlock || type == vp::PouType::Function)
        return Pane::Local;
    return Pane::None;
}

void CGraphicEditorWin::initUi()
{
    initVar();
    const bool child = isChildPou();
    // The pane works on the POU that owns the variables, which for an action or transition is the
    // father. Without an owner the switch below falls to None and no pane is made.
    CPOU* owner = child && m_pPOU ? m_pPOU->GetFatherPOU() : m_pPOU;
    QWidget* pane = nullptr;
    switch (owner ? paneKind() : Pane::None) {
    case Pane::Global:
        m_pGlobalView = new CGlobalVarView(owner, this, false);
        pane = m_pGlobalView;
        break;
    case Pane::Local:
        // The local view lends its tables' pane to the splitter; the view
        // itself stays an invisible holder (shown, it would lie over the
        // window's corner and take its clicks).
        m_pLocalView = new CLocaldbView(owner, this, false);
        m_pLocalView->hide();
        pane = m_pLocalView->paneWidget();
        break;
    case Pane::None: break;
    }
    m_pView = createView();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pSplitter = new QSplitter(Qt::Vertical, this);
    // An action's or transition's pane is its father's: it stays out of the
    // splitter, for the online work and for the work window's commands.
    if (pane && !child)
        m_pSplitter->addWidget(pane);
    else if (pane)
        pane->hide();
    // createView may return null; the window then holds the splitter with at most the pane in it.
    if (m_pView) {
        m_pSplitter->addWidget(m_pView);
        // The view was added last, so its index is count - 1: 1 when a pane sits above it, 0 when
        // an action's pane was kept out. The factor goes to the view alone.
        if (viewStretch() > 0)
            m_pSplitter->setStretchFactor(m_pSplitter->count() - 1, viewStretch());
    }
    layout->addWidget(m_pSplitter);
}

// For the local kind this is the hidden holder, not the table pane that sits in the splitter.
// Actions and transitions get the view made for their father's variables.
QWidget* CGraphicEditorWin::getVarWin() const
{
    switch (paneKind()) {
    case Pane::Global: return m_pGlobalView;
    case Pane::Local: return m_pLocalView;
    case Pane::None: break;
    }
    return nullptr;
}

bool CGraphicEditorWin::IsFocusInView() const
{
    // focusWidget() names the child that last took the focus within the view, even while the focus
    // is elsewhere; hasFocus() tells whether it holds it right now.
    QWidget* focus = m_pView ? m_pView->focusWidget() : nullptr;
    return focus && focus->hasFocus();
}

void CGraphicEditorWin::setEdited(bool edited)
{
    m_bEdited = edited;
    // initUi creates one kind of pane at most, so the two branches never compete.
    if (m_pGlobalView)
        m_pGlobalView->setEdited(edited);
    else if (m_pLocalView)
        m_pLocalView->setEdited(edited);
    if (m_pView)
        viewSetEdited(edited);
}

// Despite the method's name, true means the view becomes active. The flag is stored even without a
// POU, since refreshRtValue reads it later.
void CGraphicEditorWin::setInactiveView(bool active)
{
    m_bViewActive = active;
    if (!m_pPOU)
        return;
    if (m_pGlobalView)
        m_pGlobalView->setActived(active);
    if (m_pLocalView)
        m_pLocalView->setActived(active);
    // Runs when the view is left while the idle flag is not set. The reset of the POU's online
    // references stands between the two change marks, 1 before and 2 after, so the three calls
    // belong together in this order.
    if (!active && !CAppGlobalFunc::GetOnLineIdleFlag()) {
        CAppGlobalFunc::SetMonitorVarChange(1);
        m_pPOU->ResetOnlineRefVar();
        CAppGlobalFunc::SetMonitorVarChange(2);
    }
}

// Every edit slot ends here. With m_bEdited false nothing gets through, copy and input help
// included.
void CGraphicEditorWin::forwardVerb(EditVerb verb)
{
    // Input help needs no focus; the others reach the scene only with the
    // focus in the view.
    if (m_pView && m_bEdited && (verb == EditVerb::Help || IsFocusInView()))
        sceneVerb(verb);
}

void CGraphicEditorWin::cut() { forwardVerb(EditVerb::Cut); }
void CGraphicEditorWin::copy() { forwardVerb(EditVerb::Copy); }
void CGraphicEditorWin::paste() { forwardVerb(EditVerb::Paste); }
void CGraphicEditorWin::del() { forwardVerb(EditVerb::Delete); }
void CGraphicEditorWin::undo() { forwardVerb(EditVerb::Undo); }
void CGraphicEditorWin::redo() { forwardVerb(EditVerb::Redo); }
void CGraphicEditorWin::F2Help() { forwardVerb(EditVerb::Help); }

void CGraphicEditorWin::refreshRtValue()
{
    // Where the subclass does not ask for an active view, the pane is refreshed even in the
    // background; the graphic part further down needs the active flag in either case.
    if (paneRefreshNeedsActive() && !m_bViewActive)
        return;
    switch (paneKind()) {
    case Pane::Global:
        if (m_pGlobalView)
            m_pGlobalView->refreshRtValue();
        break;
    case Pane::Local:
        if (m_pLocalView)
            m_pLocalView->refreshRTValue();
        break;
    case Pane::None: break;
    }
    if (m_bViewActive && m_pView && m_pView->scene())
        viewRefreshRtValue();
}

void CGraphicEditorWin::showRTValueField(bool show)
{
    // With Pane::None nothing is switched, not even the graphic view.
    switch (paneKind()) {
    case Pane::Global:
        if (m_pGlobalView) {
            m_pGlobalView->setShow(show);
            m_pGlobalView->showRTValueField(show);
            m_pGlobalView->refreshRtValue();
        }
        if (m_pView) {
            // Switching off drops an in-place edit without committing it.
            if (!show)
                viewSetOffLine(false);
            viewSetShow(show);
            viewRefreshRtValue();
        }
        break;
    case Pane::Local:
        if (m_pLocalView) {
            m_pLocalView->showRTValueField(show);
            m_pLocalView->refreshRTValue();
            m_pLocalView->setShow(show);
        }
        if (m_pView) {
            // A function's chart never shows online values.
            const bool values = show && m_nPOUType != vp::PouType::Function;
            // The test above looks at the window's own type, so an action in a function block
            // follows show as given. Unlike the global case there is no viewRefreshRtValue here;
            // values are drawn with the next refreshRtValue.
            viewSetOffLine(values);
            viewSetShow(values);
        }
        break;
    case Pane::None: break;
    }
}

// Goes by the window's own type, not by paneKind, so the window of an action or transition does
// not reload its father's pane.
void CGraphicEditorWin::OnUpdate()
{
    if (m_nPOUType == vp::PouType::Program && m_pGlobalView)
        m_pGlobalView->load();
    else if ((m_nPOUType == vp::PouType::FunctionBlock || m_nPOUType == vp::PouType::Function) && m_pLocalView)
        m_pLocalView->load();
}

QMap<int, QAction*> CGraphicEditorWin::paneActions(CEditorMainWinBase* main) const
{
    // The variable pane's rules disable every id they do not name: only the
    // Edit commands are theirs to set.
    return main->GetEditActionMap();
}

void CGraphicEditorWin::disableViewActions(CEditorMainWinBase* main)
{
    const QMap<int, QAction*> tools = main->GetToolBarActionMap(language());
    for (QAction* action : tools)
        if (action)
            action->setEnabled(false);
}

// With the focus in the view, the subclass alone decides through updateViewActions. Otherwise the
// focused pane sets the commands from paneActions, and the language's tools are switched off.
void CGraphicEditorWin::refreshMenuState()
{
    CEditorMainWinBase* main = CAppGlobalFunc::GetMainWin();
    if (!main || !m_pPOU || !m_pView)
        return;
    if (IsFocusInView()) {
        updateViewActions(main);
        return;
    }
    const QMap<int, QAction*> actions = paneActions(main);
    if (m_nPOUType == vp::PouType::Program && m_pGlobalView && m_pGlobalView->getIsFocusGVarWidget()) {
        for (auto it = actions.cbegin(); it != actions.cend(); ++it)
            m_pGlobalView->updateEditMenuByActionId(it.key(), it.value());
    } else if ((m_nPOUType == vp::PouType::FunctionBlock || m_nPOUType == vp::PouType::Function) && m_pLocalView &&
               m_pLocalView->getCurvarViewIsFocus()) {
        for (auto it = actions.cbegin(); it != actions.cend(); ++it)
            m_pLocalView->updateEditMenuByActionId(it.key(), it.value());
    }
    // Reached with or without focus in the pane. Coming last, it also overrides whatever the pane
    // set for an action that is among the language's tools.
    disableViewActions(main);
}
