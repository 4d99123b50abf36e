// The CFC editor window: variable pane over the chart in a splitter.
#include <cfc/CCFCEditorWin.h>

#include <cfc/CCFCPOU.h>
#include <cfc/CCFCScene.h>
#include <cfc/CCFCView.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CEditorMainWinBase.h>
#include <projdata/CPOU.h>
#include <varmodel/CGlobalVarView.h>
#include <varmodel/CLocaldbView.h>

#include <QAction>
#include <QSplitter>
#include <QVBoxLayout>

CCFCEditorWin::CCFCEditorWin(CPOU* pou, QWidget* parent)
    : QWidget(parent)
    , m_pPOU(qobject_cast<CCFCPOU*>(pou))
    , m_nPOUType(pou ? quint8(pou->GetPOUType()) : 0)
{
    setObjectName(QStringLiteral("CCFCEditorWin"));
    initVar();
    initUi();
}

CCFCEditorWin::~CCFCEditorWin()
{
    delete m_pView;
    m_pView = nullptr;
}

void CCFCEditorWin::initVar()
{
    m_pView = nullptr;
    m_pGlobalView = nullptr;
    m_pLocalView = nullptr;
    m_bEdited = true;
}

int CCFCEditorWin::paneKind() const
{
    int type = m_nPOUType;
    if ((type == 3 || type == 4) && m_pPOU) {
        CPOU* father = m_pPOU->GetFatherPOU();
        type = father ? father->GetPOUType() : -1;
    }
    if (type == 0)
        return 0;
    if (type == 1 || type == 2)
        return 1;
    return -1;
}

void CCFCEditorWin::initUi()
{
    QWidget* pane = nullptr;
    CPOU* paneOwner = m_pPOU;
    const bool child = m_nPOUType == 3 || m_nPOUType == 4;
    if (child && m_pPOU)
        paneOwner = m_pPOU->GetFatherPOU();
    if (m_pPOU && m_nPOUType <= 4) {
        if (paneKind() == 0) {
            m_pGlobalView = new CGlobalVarView(paneOwner, this, false);
            pane = m_pGlobalView;
        } else if (paneKind() == 1) {
            m_pLocalView = new CLocaldbView(paneOwner, this, false);
            pane = m_pLocalView->paneWidget();
        }
    }
    // A chart needs its POU: without one there is no usable view.
    if (m_pPOU)
        m_pView = new CCFCView(m_pPOU, this);
    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    m_pSplitter = new QSplitter(Qt::Vertical, this);
    // An action's or transition's pane is the father's; the workbench
    // places it through getVarWin.
    if (pane && !child)
        m_pSplitter->addWidget(pane);
    else if (pane)
        pane->hide();
    if (m_pView)
        m_pSplitter->addWidget(m_pView);
    layout->addWidget(m_pSplitter);
    setLayout(layout);
    if (m_pView && m_pView->getScene())
        connect(m_pView->getScene(), &CCFCScene::sendVarJump, this, &CCFCEditorWin::sendVarJump);
}

bool CCFCEditorWin::save()
{
    return false;
}

CPOU* CCFCEditorWin::getPou()
{
    return m_pPOU;
}

void CCFCEditorWin::setPou(CPOU* pou)
{
    m_pPOU = qobject_cast<CCFCPOU*>(pou);
}

bool CCFCEditorWin::chartHasFocus() const
{
    if (!m_pView || !m_bEdited)
        return false;
    QWidget* focus = m_pView->focusWidget();
    return focus && focus->hasFocus();
}

void CCFCEditorWin::cut()
{
    if (chartHasFocus())
        m_pView->getScene()->OnEditCut();
}

void CCFCEditorWin::copy()
{
    if (chartHasFocus())
        m_pView->getScene()->OnEditCopy();
}

void CCFCEditorWin::paste()
{
    if (chartHasFocus())
        m_pView->getScene()->OnEditPaste();
}

void CCFCEditorWin::del()
{
    if (chartHasFocus())
        m_pView->getScene()->OnEditDel();
}

void CCFCEditorWin::undo()
{
    if (chartHasFocus())
        m_pView->getScene()->OnEditUndo();
}

void CCFCEditorWin::redo()
{
    if (chartHasFocus())
        m_pView->getScene()->OnEditRedo();
}

void CCFCEditorWin::F2Help()
{
    if (m_pView && m_bEdited)
        m_pView->getScene()->OnF2();
}

void CCFCEditorWin::setEdited(bool edited)
{
    m_bEdited = edited;
    if (m_pGlobalView)
        m_pGlobalView->setEdited(edited);
    else if (m_pLocalView)
        m_pLocalView->setEdited(edited);
    if (m_pView)
        m_pView->setEdited(edited);
}

void CCFCEditorWin::setInactiveView(bool active)
{
    m_bViewActive = active;
    if (!m_pPOU)
        return;
    if (m_pGlobalView)
        m_pGlobalView->setActived(active);
    if (m_pLocalView)
        m_pLocalView->setActived(active);
    if (!active && !CAppGlobalFunc::GetOnLineIdleFlag()) {
        CAppGlobalFunc::SetMonitorVarChange(1);
        m_pPOU->ResetOnlineRefVar();
        CAppGlobalFunc::SetMonitorVarChange(2);
    }
}

QWidget* CCFCEditorWin::getVarWin() const
{
    switch (paneKind()) {
    case 0: return m_pGlobalView;
    case 1: return m_pLocalView;
    default: return nullptr;
    }
}

void CCFCEditorWin::OnUpdate()
{
    if (m_nPOUType == 0 && m_pGlobalView)
        m_pGlobalView->load();
    else if ((m_nPOUType == 1 || m_nPOUType == 2) && m_pLocalView)
        m_pLocalView->load();
}

void CCFCEditorWin::refreshRtValue()
{
    if (!m_bViewActive)
        return;
    if (paneKind() == 0 && m_pGlobalView)
        m_pGlobalView->refreshRtValue();
    else if (paneKind() == 1 && m_pLocalView)
        m_pLocalView->refreshRTValue();
    if (m_pView && m_pView->getScene())
        m_pView->refreshCFCRtValue();
}

void CCFCEditorWin::showRTValueField(bool show)
{
    if (paneKind() == 0) {
        if (m_pGlobalView) {
            m_pGlobalView->setShow(show);
            m_pGlobalView->showRTValueField(show);
            m_pGlobalView->refreshRtValue();
        }
        if (m_pView) {
            if (!show)
                m_pView->SetOffLine(false);
            m_pView->setShow(show);
            m_pView->refreshCFCRtValue();
        }
        return;
    }
    if (paneKind() != 1)
        return;
    if (m_pLocalView) {
        m_pLocalView->showRTValueField(show);
        m_pLocalView->refreshRTValue();
        m_pLocalView->setShow(show);
    }
    if (!m_pView)
        return;
    if (m_nPOUType == 2) {
        // A function's chart never shows online values.
        m_pView->SetOffLine(false);
        m_pView->setShow(false);
    } else {
        m_pView->SetOffLine(show);
        m_pView->setShow(show);
    }
}

void CCFCEditorWin::refreshMenuState()
{
    CEditorMainWinBase* main = nullptr;
    if (!CAppGlobalFunc::GetMainWin(main) || !main || !m_pPOU)
        return;
    const QMap<int, QAction*> menu = main->GetActionMap();
    const QMap<int, QAction*> tools = main->GetToolBarActionMap(1);
    if (m_pView && m_pView->IsFocusInView()) {
        for (auto it = menu.cbegin(); it != menu.cend(); ++it)
            m_pPOU->OnUpdateCFCMenuEdit(it.key(), it.value());
        for (auto it = tools.cbegin(); it != tools.cend(); ++it)
            m_pPOU->OnUpdateCFCMenuEdit(it.key(), it.value());
        return;
    }
    if (m_nPOUType == 0 && m_pGlobalView && m_pGlobalView->getIsFocusGVarWidget()) {
        for (auto it = menu.cbegin(); it != menu.cend(); ++it)
            m_pGlobalView->updateEditMenuByActionId(it.key(), it.value());
    } else if ((m_nPOUType == 1 || m_nPOUType == 2) && m_pLocalView && m_pLocalView->getCurvarViewIsFocus()) {
        for (auto it = menu.cbegin(); it != menu.cend(); ++it)
            m_pLocalView->updateEditMenuByActionId(it.key(), it.value());
    }
    for (QAction* action : tools)
        if (action)
            action->setEnabled(false);
}
