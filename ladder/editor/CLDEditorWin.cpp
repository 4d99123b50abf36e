#include <ladder/CLDEditorWin.h>

#include <ladder/CLDPOU.h>
#include <ladder/CLDScene.h>
#include <ladder/CLDView.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CEditorMainWinBase.h>
#include <varmodel/CGlobalVarView.h>
#include <varmodel/CLocaldbView.h>

#include <QAction>
#include <QSplitter>
#include <QVBoxLayout>

CLDEditorWin::CLDEditorWin(CPOU* pou, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CLDEditorWin"));
    m_pPOU = qobject_cast<CLDPOU*>(pou);
    m_nPOUType = pou ? static_cast<signed char>(pou->GetPOUType()) : -1;
    initVar();
    initUi();
}

CLDEditorWin::~CLDEditorWin()
{
    delete m_pView;
    m_pView = nullptr;
}

void CLDEditorWin::initVar()
{
    m_pView = nullptr;
    m_pGlobalView = nullptr;
    m_pLocalView = nullptr;
    m_bEdited = true;
}

int CLDEditorWin::tableType() const
{
    if (!m_pPOU)
        return -1;
    if (m_nPOUType == 0 || m_nPOUType == 1 || m_nPOUType == 2)
        return m_nPOUType;
    if (m_nPOUType == 3 || m_nPOUType == 4) {
        CPOU* father = m_pPOU->GetFatherPOU();
        return father ? father->GetPOUType() : -1;
    }
    return -1;
}

void CLDEditorWin::initUi()
{
    m_pSplitter = new QSplitter(Qt::Vertical, this);
    CPOU* owner = m_pPOU;
    if (m_pPOU && (m_nPOUType == 3 || m_nPOUType == 4))
        owner = m_pPOU->GetFatherPOU();
    const int table = tableType();
    if (owner && table == 0)
        m_pGlobalView = new CGlobalVarView(owner, this, false);
    else if (owner && (table == 1 || table == 2))
        m_pLocalView = new CLocaldbView(owner, this, false);
    m_pView = new CLDView(m_pPOU, this);
    if (m_nPOUType >= 0 && m_nPOUType <= 2) {
        if (m_pGlobalView)
            m_pSplitter->addWidget(m_pGlobalView);
        else if (m_pLocalView)
            m_pSplitter->addWidget(m_pLocalView->paneWidget());
    } else {
        // The diagram alone; the parent's table stays hidden for the online work.
        if (m_pGlobalView)
            m_pGlobalView->hide();
        if (m_pLocalView && m_pLocalView->paneWidget())
            m_pLocalView->paneWidget()->hide();
    }
    m_pSplitter->addWidget(m_pView);
    m_pSplitter->setStretchFactor(m_pSplitter->count() - 1, 3);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pSplitter);
    setLayout(layout);
    connect(m_pView->getScene(), &CLDScene::sendVarJump, this, &CLDEditorWin::sendVarJump);
}

CPOU* CLDEditorWin::getPou()
{
    return m_pPOU;
}

void CLDEditorWin::setPou(CPOU* pou)
{
    m_pPOU = qobject_cast<CLDPOU*>(pou);
}

QWidget* CLDEditorWin::getVarWin() const
{
    const int table = tableType();
    if (table == 0)
        return m_pGlobalView;
    if (table == 1 || table == 2)
        return m_pLocalView;
    return nullptr;
}

void CLDEditorWin::setEdited(bool edited)
{
    m_bEdited = edited;
    if (m_pGlobalView)
        m_pGlobalView->setEdited(edited);
    else if (m_pLocalView)
        m_pLocalView->setEdited(edited);
    if (m_pView)
        m_pView->setEdited(edited);
}

bool CLDEditorWin::diagramHasFocus() const
{
    return m_pView && m_bEdited && m_pView->IsFocusInView();
}

void CLDEditorWin::cut()
{
    if (diagramHasFocus())
        m_pView->getScene()->OnCut();
}

void CLDEditorWin::copy()
{
    if (diagramHasFocus())
        m_pView->getScene()->OnCopy();
}

void CLDEditorWin::paste()
{
    if (diagramHasFocus())
        m_pView->getScene()->OnPaste();
}

void CLDEditorWin::del()
{
    if (diagramHasFocus())
        m_pView->getScene()->OnDeleteLDElement(false);
}

void CLDEditorWin::undo()
{
    if (diagramHasFocus())
        m_pView->getScene()->OnUnDo();
}

void CLDEditorWin::redo()
{
    if (diagramHasFocus())
        m_pView->getScene()->OnReDo();
}

void CLDEditorWin::F2Help()
{
    if (m_pView && m_bEdited)
        m_pView->getScene()->OnF2Help();
}

void CLDEditorWin::libMgrDoubleClicked(const QString& name)
{
    if (m_pView)
        m_pView->libMgrDoubleClicked(name);
}

void CLDEditorWin::refreshRtValue()
{
    const int table = tableType();
    if (table == 0 && m_pGlobalView)
        m_pGlobalView->refreshRtValue();
    else if ((table == 1 || table == 2) && m_pLocalView)
        m_pLocalView->refreshRTValue();
    if (m_active && m_pView && m_pView->getScene())
        m_pView->refreshLDRtValue();
}

void CLDEditorWin::showRTValueField(bool show)
{
    if (!m_pView)
        return;
    const int table = tableType();
    if (table == 0) {
        if (m_pGlobalView) {
            m_pGlobalView->setShow(show);
            m_pGlobalView->showRTValueField(show);
            m_pGlobalView->refreshRtValue();
        }
        if (!show)
            m_pView->SetOffLine(false);
        m_pView->setShow(show);
        m_pView->refreshLDRtValue();
    } else if (table == 1 || table == 2) {
        if (m_pLocalView) {
            m_pLocalView->showRTValueField(show);
            m_pLocalView->refreshRTValue();
            m_pLocalView->setShow(show);
        }
        // A function's diagram never shows online values.
        const bool diagram = show && m_nPOUType != 2;
        m_pView->SetOffLine(diagram);
        m_pView->setShow(diagram);
    }
}

void CLDEditorWin::OnUpdate()
{
    if (m_nPOUType == 0 && m_pGlobalView)
        m_pGlobalView->load();
    else if ((m_nPOUType == 1 || m_nPOUType == 2) && m_pLocalView)
        m_pLocalView->load();
}

void CLDEditorWin::setActived(bool active)
{
    m_active = active;
    if (active && m_pView)
        m_pView->OnUpdateViewZoom();
}

void CLDEditorWin::setInactiveView(bool active)
{
    m_active = active;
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

void CLDEditorWin::refreshMenuState()
{
    CEditorMainWinBase* main = CAppGlobalFunc::GetMainWin();
    if (!main || !m_pPOU || !m_pView)
        return;
    const QMap<int, QAction*> edit = main->GetEditActionMap();
    const QMap<int, QAction*> tool = main->GetToolBarActionMap(0);
    QAction* zoom = main->GetActionMap().value(21000, nullptr);
    if (m_pView->IsFocusInView()) {
        for (auto it = edit.cbegin(); it != edit.cend(); ++it)
            m_pView->OnUpdateMenuEdit(it.key(), it.value());
        m_pView->OnUpdateMenuEdit(31, m_pView->childAction(31));
        if (zoom)
            zoom->setEnabled(true);
        for (auto it = tool.cbegin(); it != tool.cend(); ++it) {
            if (it.key() == 81200)
                m_pView->OnUpdateToorbarAdvance(it.key(), it.value());
            else
                m_pView->OnUpdateToorbarInsert(it.key(), it.value());
        }
        return;
    }
    if (m_nPOUType == 0 && m_pGlobalView && m_pGlobalView->getIsFocusGVarWidget()) {
        for (auto it = edit.cbegin(); it != edit.cend(); ++it)
            m_pGlobalView->updateEditMenuByActionId(it.key(), it.value());
    } else if ((m_nPOUType == 1 || m_nPOUType == 2) && m_pLocalView && m_pLocalView->getCurvarViewIsFocus()) {
        for (auto it = edit.cbegin(); it != edit.cend(); ++it)
            m_pLocalView->updateEditMenuByActionId(it.key(), it.value());
    }
    for (auto it = tool.cbegin(); it != tool.cend(); ++it)
        if (it.value())
            it.value()->setEnabled(false);
    if (zoom)
        zoom->setEnabled(false);
}
