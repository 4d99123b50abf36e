/*
 * Binds the generic graphic editor window to ladder diagrams: the base class drives it through
 * virtual hooks, and these pass edit verbs to the scene, display state to the view and the
 * enabling of menu and toolbar actions to the POU. The window keeps no state of its own here; view
 * and POU are fetched through the base and cast on each call.
 */
#include <ladder/CLDEditorWin.h>

#include <ladder/CLDPOU.h>
#include <ladder/CLDScene.h>
#include <ladder/CLDView.h>

#include <projdata/CEditorMainWinBase.h>

#include <QAction>

// A POU of another kind casts to null but still hands its own type to the base; only a null pou
// gives -1.
CLDEditorWin::CLDEditorWin(CPOU* pou, QWidget* parent)
    : CGraphicEditorWin(qobject_cast<CLDPOU*>(pou), pou ? int(pou->GetPOUType()) : -1, parent)
{
    setObjectName(QStringLiteral("CLDEditorWin"));
    // Must precede the connects, which dereference the view and its scene. Called from this
    // constructor's body, virtual calls already reach this class's overrides, such as
    // createView().
    initUi();
    connect(getLdView()->getScene(), &CLDScene::sendVarJump, this, &CGraphicEditorWin::sendVarJump);
    // The declaration service writes the model only: the table reads it again.
    connect(getLdView()->getScene(), &CLDScene::sendVarDeclared, this, &CGraphicEditorWin::OnUpdate);
}

CLDEditorWin::~CLDEditorWin() = default;

CPOU* CLDEditorWin::castPou(CPOU* pou) const
{
    return qobject_cast<CLDPOU*>(pou);
}

QGraphicsView* CLDEditorWin::createView()
{
    // The view exists even without an LD POU: it then shows nothing.
    return new CLDView(qobject_cast<CLDPOU*>(getPou()), this);
}

CLDView* CLDEditorWin::getLdView() const
{
    // Unchecked cast: it holds only while graphicView() is the object createView() made. A null
    // view stays null.
    return static_cast<CLDView*>(graphicView());
}

void CLDEditorWin::sceneVerb(EditVerb verb)
{
    CLDScene* scene = getLdView()->getScene();
    switch (verb) {
    case EditVerb::Cut: scene->OnCut(); break;
    case EditVerb::Copy: scene->OnCopy(); break;
    case EditVerb::Paste: scene->OnPaste(); break;
    case EditVerb::Delete: scene->OnDeleteLDElement(false); break;
    case EditVerb::Undo: scene->OnUnDo(); break;
    case EditVerb::Redo: scene->OnReDo(); break;
    case EditVerb::Help: scene->OnF2Help(); break;
    }
}

void CLDEditorWin::viewSetEdited(bool edited)
{
    getLdView()->setEdited(edited);
}

void CLDEditorWin::viewSetOffLine(bool online)
{
    getLdView()->SetOffLine(online);
}

void CLDEditorWin::viewSetShow(bool show)
{
    getLdView()->setShow(show);
}

void CLDEditorWin::viewRefreshRtValue()
{
    getLdView()->refreshLDRtValue();
}

void CLDEditorWin::libMgrDoubleClicked(const QString& name)
{
    if (CLDView* view = getLdView())
        view->libMgrDoubleClicked(name);
}

void CLDEditorWin::setActived(bool active)
{
    CEditor::setActived(active);
    setViewActive(active);
    if (active && getLdView())
        getLdView()->OnUpdateViewZoom();
}

void CLDEditorWin::updateViewActions(CEditorMainWinBase* main)
{
    CLDView* view = getLdView();
    auto* pou = qobject_cast<CLDPOU*>(getPou());
    // Without an LD POU every action, zoom included, keeps the state it had.
    if (!pou)
        return;
    const QMap<int, QAction*> edit = main->GetEditActionMap();
    for (auto it = edit.cbegin(); it != edit.cend(); ++it)
        pou->OnUpdateLDMenuEditState(it.key(), it.value());
    // Action 31 is taken from the view's own actions, so the loop over the main window's map does
    // not stand in for it.
    pou->OnUpdateLDMenuEditState(31, view->childAction(31));
    if (QAction* zoom = main->GetActionMap().value(21000, nullptr))
        zoom->setEnabled(true);
    const QMap<int, QAction*> tools = main->GetToolBarActionMap(language());
    for (auto it = tools.cbegin(); it != tools.cend(); ++it)
        pou->OnUpdateLDToorbarState(it.key(), it.value());
}

QMap<int, QAction*> CLDEditorWin::paneActions(CEditorMainWinBase* main) const
{
    return main->GetEditActionMap();
}

void CLDEditorWin::disableViewActions(CEditorMainWinBase* main)
{
    CGraphicEditorWin::disableViewActions(main);
    // Counterpart of the enabling in updateViewActions(); zoom comes from the general action map,
    // not the edit map that paneActions() returns.
    if (QAction* zoom = main->GetActionMap().value(21000, nullptr))
        zoom->setEnabled(false);
}

bool CLDEditorWin::viewIsEdited() const
{
    return getLdView() && getLdView()->isEdited();
}
