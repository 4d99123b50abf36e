#include "CCfcWorkWin.h"

#include <cfc/CCFCEditorWin.h>
#include <cfc/CCFCPOU.h>
#include <cfc/CCFCView.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CPOU.h>
#include <varmodel/CVarBaseView.h>

#include <QCloseEvent>
#include <QVBoxLayout>

CCfcWorkWin::CCfcWorkWin(CPOU* pou, QWidget* parent, const QString& name, bool forward, bool unused)
    : CPouWorkWin(pou, parent, name)
{
    Q_UNUSED(forward)
    Q_UNUSED(unused)
    m_cfcEditor = new CCFCEditorWin(pou, this);
    m_editor = m_cfcEditor;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_cfcEditor);
    connect(m_cfcEditor, &CCFCEditorWin::sendVarJump, this, &CPouWorkWin::doFindVarRefInfo);
    if (pou) {
        const int type = pou->GetPOUType();
        const QString base =
            (type == vp::PouType::Transition || type == vp::PouType::Action) ? pou->GetPOUShowName() : name;
        setWindowTitle(base + CAppGlobalFunc::GetPOUTypeText(type) + QStringLiteral(".cfc"));
    }
}

CCfcWorkWin::~CCfcWorkWin()
{
    delete m_cfcEditor;
    m_cfcEditor = nullptr;
    m_editor = nullptr;
}

CCFCView* CCfcWorkWin::view() const
{
    return m_cfcEditor ? m_cfcEditor->getCFCView() : nullptr;
}

bool CCfcWorkWin::focusInView() const
{
    CCFCView* v = view();
    return v && m_cfcEditor->getVarWin() && v->IsFocusInView();
}

QWidget* CCfcWorkWin::getVarView()
{
    return m_cfcEditor ? m_cfcEditor->getVarWin() : nullptr;
}

void CCfcWorkWin::setEdited(bool edited)
{
    CWorkWin::setEdited(edited);
    if (m_cfcEditor)
        m_cfcEditor->setEdited(edited);
}

bool CCfcWorkWin::save()
{
    return m_cfcEditor ? m_cfcEditor->save() : true;
}

void CCfcWorkWin::routeEdit(void (CVarBaseView::*tableOp)(), void (CCFCEditorWin::*editorOp)())
{
    if (!m_cfcEditor || !m_pou || !m_cfcEditor->getVarWin())
        return;
    if (focusInView())
        (m_cfcEditor->*editorOp)();
    // The chart's window asks the tables themselves for the focus.
    else if (CVarBaseView* table = FocusedVarTable(m_cfcEditor->getVarWin(), m_pou->GetPOUType(), true))
        (table->*tableOp)();
}

void CCfcWorkWin::copy()
{
    routeEdit(&CVarBaseView::OnCopyVar, &CCFCEditorWin::copy);
}

void CCfcWorkWin::cut()
{
    routeEdit(&CVarBaseView::OnCutVar, &CCFCEditorWin::cut);
}

void CCfcWorkWin::paste()
{
    routeEdit(&CVarBaseView::OnPasteVar, &CCFCEditorWin::paste);
}

void CCfcWorkWin::del()
{
    routeEdit(&CVarBaseView::OnDelPin, &CCFCEditorWin::del);
}

void CCfcWorkWin::routeHistory(bool undo)
{
    if (!m_cfcEditor || !m_pou || !m_cfcEditor->getVarWin())
        return;
    if (focusInView())
        undo ? m_cfcEditor->undo() : m_cfcEditor->redo();
    else
        VarViewHistory(m_cfcEditor->getVarWin(), m_pou->GetPOUType(), undo, true);
}

void CCfcWorkWin::undo()
{
    routeHistory(true);
}

void CCfcWorkWin::redo()
{
    routeHistory(false);
}

void CCfcWorkWin::F2Help()
{
    CCFCView* v = view();
    if (v && m_cfcEditor->getVarWin() && v->isEdited())
        m_cfcEditor->F2Help();
}

void CCfcWorkWin::refreshRTValue()
{
    if (m_cfcEditor)
        m_cfcEditor->refreshRtValue();
}

void CCfcWorkWin::showRTValueField(bool show)
{
    if (m_cfcEditor)
        m_cfcEditor->showRTValueField(show);
}

void CCfcWorkWin::refreshMenuState()
{
    if (m_cfcEditor)
        m_cfcEditor->refreshMenuState();
}

void CCfcWorkWin::OnUpdate()
{
    if (m_cfcEditor)
        m_cfcEditor->OnUpdate();
}

void CCfcWorkWin::OnStopEdit()
{
    if (!m_cfcEditor)
        return;
    if (auto* chart = qobject_cast<CCFCPOU*>(m_cfcEditor->getPou()))
        chart->DoStopCFCEditState();
}

void CCfcWorkWin::setActived(bool isActived)
{
    CWorkWin::setActived(isActived);
    if (m_cfcEditor)
        m_cfcEditor->setInactiveView(isActived);
}

void CCfcWorkWin::setFocusInEditor()
{
    if (CCFCView* v = view())
        v->setFocus(Qt::OtherFocusReason);
}

bool CCfcWorkWin::hasFocusInEditor() const
{
    return focusInView();
}

QString CCfcWorkWin::GetSelectString()
{
    if (!m_cfcEditor || !m_pou)
        return QString();
    QWidget* vars = m_cfcEditor->getVarWin();
    if (!vars)
        return QString();
    if (focusInView()) {
        CPOU* pou = m_cfcEditor->getPou();
        return pou ? pou->GetSelectStringWhenFindReplace() : QString();
    }
    return VarViewSelectText(vars, m_pou->GetPOUType());
}

void CCfcWorkWin::closeEvent(QCloseEvent* event)
{
    if (m_cfcEditor && !isClosing())
        m_cfcEditor->save();
    CPouWorkWin::closeEvent(event);
}
