// The CFC editor window: the chart view and its verbs under the common
// graphical editor window.
#include <cfc/CCFCEditorWin.h>

#include <cfc/CCFCPOU.h>
#include <cfc/CCFCScene.h>
#include <cfc/CCFCView.h>

#include <projdata/CEditorMainWinBase.h>

#include <QAction>

// Connects the common graphical editor window to a CFC chart. Edit verbs go to the scene, state
// flags and value refreshes to the view, and stopping an edit and enabling actions to the POU. A
// POU of another class becomes null in the casts, and createView then makes no view. The
// constructor asks for the view only after initUi, and passes on the scene's sendVarJump signal if
// there is one.
CCFCEditorWin::CCFCEditorWin(CPOU* pou, QWidget* parent)
    : CGraphicEditorWin(qobject_cast<CCFCPOU*>(pou), pou ? int(pou->GetPOUType()) : -1, parent)
{
    setObjectName(QStringLiteral("CCFCEditorWin"));
    initUi();
    if (CCFCView* view = getCFCView())
        connect(view->getScene(), &CCFCScene::sendVarJump, this, &CGraphicEditorWin::sendVarJump);
}

CCFCEditorWin::~CCFCEditorWin() = default;

CPOU* CCFCEditorWin::castPou(CPOU* pou) const
{
    return qobject_cast<CCFCPOU*>(pou);
}

QGraphicsView* CCFCEditorWin::createView()
{
    // A chart needs its POU: without one there is no usable view.
    auto* chart = qobject_cast<CCFCPOU*>(getPou());
    return chart ? new CCFCView(chart, this) : nullptr;
}

// The unchecked cast relies on createView being the source of the view; a null view stays null.
CCFCView* CCFCEditorWin::getCFCView() const
{
    return static_cast<CCFCView*>(graphicView());
}

void CCFCEditorWin::sceneVerb(EditVerb verb)
{
    CCFCScene* scene = getCFCView()->getScene();
    switch (verb) {
    case EditVerb::Cut: scene->OnEditCut(); break;
    case EditVerb::Copy: scene->OnEditCopy(); break;
    case EditVerb::Paste: scene->OnEditPaste(); break;
    case EditVerb::Delete: scene->OnEditDel(); break;
    case EditVerb::Undo: scene->OnEditUndo(); break;
    case EditVerb::Redo: scene->OnEditRedo(); break;
    case EditVerb::Help: scene->OnF2(); break;
    }
}

void CCFCEditorWin::viewSetEdited(bool edited)
{
    getCFCView()->setEdited(edited);
}

// The flag is handed on as it is, without inversion, although the names of parameter and method
// differ.
void CCFCEditorWin::viewSetOffLine(bool online)
{
    getCFCView()->SetOffLine(online);
}

void CCFCEditorWin::viewSetShow(bool show)
{
    getCFCView()->setShow(show);
}

void CCFCEditorWin::viewRefreshRtValue()
{
    getCFCView()->refreshCFCRtValue();
}

void CCFCEditorWin::StopEdit()
{
    if (auto* chart = qobject_cast<CCFCPOU*>(getPou()))
        chart->DoStopCFCEditState();
}

void CCFCEditorWin::updateViewActions(CEditorMainWinBase* main)
{
    auto* chart = qobject_cast<CCFCPOU*>(getPou());
    // The chart's rules disable what they do not name: of the menus, only
    // the Edit commands are theirs.
    const QMap<int, QAction*> menu = main->GetEditActionMap();
    for (auto it = menu.cbegin(); it != menu.cend(); ++it)
        chart->OnUpdateCFCMenuEdit(it.key(), it.value());
    // The toolbar actions of this editor's language go through the same rules as the menu, keyed
    // by the command number of the map.
    const QMap<int, QAction*> tools = main->GetToolBarActionMap(language());
    for (auto it = tools.cbegin(); it != tools.cend(); ++it)
        chart->OnUpdateCFCMenuEdit(it.key(), it.value());
}

bool CCFCEditorWin::viewIsEdited() const
{
    // Without a view there is nothing edited, so the answer is false.
    return getCFCView() && getCFCView()->isEdited();
}
