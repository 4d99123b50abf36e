#include "CLdWorkWin.h"

#include <ladder/CLDEditorWin.h>
#include <ladder/CLDView.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CPOU.h>
#include <varmodel/CGlobalVarView.h>
#include <varmodel/CLocaldbView.h>

#include <QVBoxLayout>

CLdWorkWin::CLdWorkWin(CPOU* pou, QWidget* parent, const QString& name, bool forward)
    : CPouWorkWin(pou, parent, name)
{
    Q_UNUSED(forward)
    m_ldEditor = new CLDEditorWin(pou, this);
    m_editor = m_ldEditor;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_ldEditor);
    connect(m_ldEditor, &CLDEditorWin::sendVarJump, this, &CPouWorkWin::doFindVarRefInfo);
    if (pou) {
        const int type = pou->GetPOUType();
        const QString base =
            (type == vp::PouType::Transition || type == vp::PouType::Action) ? pou->GetPOUShowName() : name;
        setWindowTitle(base + CAppGlobalFunc::GetPOUTypeText(type) + QStringLiteral(".ld"));
    }
}

CLdWorkWin::~CLdWorkWin()
{
    delete m_ldEditor;
    m_ldEditor = nullptr;
    m_editor = nullptr;
}

CLDView* CLdWorkWin::view() const
{
    return m_ldEditor ? m_ldEditor->getLdView() : nullptr;
}

bool CLdWorkWin::focusInView() const
{
    CLDView* v = view();
    return v && v->IsFocusInView();
}

QWidget* CLdWorkWin::getVarView()
{
    return m_ldEditor ? m_ldEditor->getVarWin() : nullptr;
}

void CLdWorkWin::setEdited(bool edited)
{
    CWorkWin::setEdited(edited);
    if (m_ldEditor)
        m_ldEditor->setEdited(edited);
}

bool CLdWorkWin::save()
{
    return m_ldEditor ? m_ldEditor->save() : true;
}

CVarBaseView* CLdWorkWin::focusedTable() const
{
    if (!m_pou || !m_ldEditor)
        return nullptr;
    return FocusedVarTable(m_ldEditor->getVarWin(), m_pou->GetPOUType(), false);
}

void CLdWorkWin::routeEdit(void (CVarBaseView::*tableOp)(), void (CLDEditorWin::*editorOp)())
{
    if (!m_ldEditor || !m_ldEditor->getVarWin())
        return;
    if (focusInView())
        (m_ldEditor->*editorOp)();
    else if (CVarBaseView* table = focusedTable())
        (table->*tableOp)();
}

void CLdWorkWin::copy()
{
    routeEdit(&CVarBaseView::OnCopyVar, &CLDEditorWin::copy);
}

void CLdWorkWin::cut()
{
    routeEdit(&CVarBaseView::OnCutVar, &CLDEditorWin::cut);
}

void CLdWorkWin::paste()
{
    routeEdit(&CVarBaseView::OnPasteVar, &CLDEditorWin::paste);
}

void CLdWorkWin::del()
{
    routeEdit(&CVarBaseView::OnDelPin, &CLDEditorWin::del);
}

void CLdWorkWin::routeHistory(bool undo)
{
    if (!m_ldEditor || !m_pou)
        return;
    QWidget* vars = m_ldEditor->getVarWin();
    if (!vars)
        return;
    if (focusInView())
        undo ? m_ldEditor->undo() : m_ldEditor->redo();
    else
        VarViewHistory(vars, m_pou->GetPOUType(), undo, false);
}

void CLdWorkWin::undo()
{
    routeHistory(true);
}

void CLdWorkWin::redo()
{
    routeHistory(false);
}

void CLdWorkWin::F2Help()
{
    CLDView* v = view();
    if (v && m_ldEditor->getVarWin() && v->isEdited())
        m_ldEditor->F2Help();
}

void CLdWorkWin::refreshRTValue()
{
    if (m_ldEditor)
        m_ldEditor->refreshRtValue();
}

void CLdWorkWin::showRTValueField(bool show)
{
    if (m_ldEditor)
        m_ldEditor->showRTValueField(show);
}

void CLdWorkWin::refreshMenuState()
{
    if (m_ldEditor)
        m_ldEditor->refreshMenuState();
}

void CLdWorkWin::OnUpdate()
{
    if (m_ldEditor)
        m_ldEditor->OnUpdate();
}

void CLdWorkWin::setActived(bool isActived)
{
    CWorkWin::setActived(isActived);
    if (m_ldEditor)
        m_ldEditor->setInactiveView(isActived);
}

void CLdWorkWin::setFocusInEditor()
{
    if (CLDView* v = view())
        v->setFocus(Qt::OtherFocusReason);
}

bool CLdWorkWin::hasFocusInEditor() const
{
    return focusInView();
}

QString CLdWorkWin::GetSelectString()
{
    if (!m_ldEditor || !m_pou)
        return QString();
    QWidget* vars = m_ldEditor->getVarWin();
    if (!vars)
        return QString();
    if (focusInView()) {
        CPOU* pou = m_ldEditor->getPou();
        return pou ? pou->GetSelectStringWhenFindReplace() : QString();
    }
    return VarViewSelectText(vars, m_pou->GetPOUType());
}

void CLdWorkWin::OnLibItemDoubleClicked(const QString& text)
{
    if (!m_ldEditor)
        return;
    const int bracket = text.indexOf(QLatin1Char('('));
    m_ldEditor->libMgrDoubleClicked(bracket > 0 ? text.left(bracket) : text);
}
