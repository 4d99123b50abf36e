// The SFC editor window: the chart view and its verbs under the common
// graphical editor window.
#include <sfc/CSFCEditorWin.h>

#include <sfc/CSFCPOU.h>
#include <sfc/CSFCScene.h>
#include <sfc/CSFCView.h>

#include <projdata/CEditorMainWinBase.h>

#include <QAction>

// Hosts the chart view of an SFC POU and passes the base window's calls on to it. Edit verbs go
// through the view to its scene, display and edited state go to the view, and the state of menus
// and tool buttons is decided by the POU. The constructor looks the view up after initUi and
// forwards the scene's variable jumps as the window's own signal. A POU of another class becomes
// null in the cast, and no view is created for it.
CSFCEditorWin::CSFCEditorWin(CPOU* pou, QWidget* parent)
    : CGraphicEditorWin(qobject_cast<CSFCPOU*>(pou), pou ? int(pou->GetPOUType()) : -1, parent)
{
    setObjectName(QStringLiteral("CSFCEditorWin"));
    initUi();
    if (CSFCView* view = getSFCView())
        connect(view->getScene(), &CSFCScene::sendVarJump, this, &CGraphicEditorWin::sendVarJump);
}

CSFCEditorWin::~CSFCEditorWin() = default;

CPOU* CSFCEditorWin::castPou(CPOU* pou) const
{
    return qobject_cast<CSFCPOU*>(pou);
}

QGraphicsView* CSFCEditorWin::createView()
{
    auto* chart = qobject_cast<CSFCPOU*>(getPou());
    return chart ? new CSFCView(chart, this) : nullptr;
}

CSFCView* CSFCEditorWin::getSFCView() const
{
    // The static cast relies on createView, which creates nothing but a CSFCView or returns null;
    // null passes through the cast unchanged.
    return static_cast<CSFCView*>(graphicView());
}

void CSFCEditorWin::sceneVerb(EditVerb verb)
{
    CSFCScene* scene = getSFCView()->getScene();
    switch (verb) {
    case EditVerb::Cut: scene->OnEditCut(); break;
    case EditVerb::Copy: scene->OnEditCopy(); break;
    case EditVerb::Paste: scene->OnEditPaste(); break;
    case EditVerb::Delete: scene->OnEditDel(); break;
    case EditVerb::Undo: scene->OnEditUndo(); break;
    case EditVerb::Redo: scene->OnEditRedo(); break;
    case EditVerb::Help: scene->OnHelpManager(); break;
    }
}

void CSFCEditorWin::viewSetEdited(bool edited)
{
    getSFCView()->setEdited(edited);
}

void CSFCEditorWin::viewSetOffLine(bool online)
{
    getSFCView()->SetOffLine(online);
}

void CSFCEditorWin::viewSetShow(bool show)
{
    getSFCView()->setShow(show);
}

void CSFCEditorWin::viewRefreshRtValue()
{
    getSFCView()->refreshSFCRtValue();
}

void CSFCEditorWin::StopEdit()
{
    if (auto* chart = qobject_cast<CSFCPOU*>(getPou()))
        chart->DoStopSFCEditState();
}

void CSFCEditorWin::updateViewActions(CEditorMainWinBase* main)
{
    auto* chart = qobject_cast<CSFCPOU*>(getPou());
    // The chart's rules disable what they do not name: of the menus, only
    // the Edit commands are theirs.
    const QMap<int, QAction*> menu = main->GetEditActionMap();
    for (auto it = menu.cbegin(); it != menu.cend(); ++it)
        chart->OnUpdateToorbarMenuEditState(it.key(), it.value());
    const QMap<int, QAction*> tools = main->GetToolBarActionMap(language());
    for (auto it = tools.cbegin(); it != tools.cend(); ++it)
        chart->OnUpdateToorbarMenuEditState(it.key(), it.value());
    // This action is fetched from the view by its key 26 and put through the same rule as the
    // entries of the two maps. It is skipped when there is no view or no such action.
    if (CSFCView* view = getSFCView())
        if (QAction* property = view->Action(26))
            chart->OnUpdateToorbarMenuEditState(26, property);
}

bool CSFCEditorWin::viewIsEdited() const
{
    // Without a view the window counts as not edited.
    return getSFCView() && getSFCView()->isEdited();
}
