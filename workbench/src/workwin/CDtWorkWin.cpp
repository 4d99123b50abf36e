/*
 * Hosts one data type editor widget in a work window and passes the window's commands on to it.
 * Clipboard and history commands go through focusedView(), so they do nothing while the type's
 * table lacks the focus, whereas loading, renaming and edit or protection state reach the widget
 * whatever has the focus. The selection text and the menu state instead choose the structure or
 * enumeration view by the class name of the widget's current data type.
 */
#include "CDtWorkWin.h"

#include <varmodel/CDTView.h>
#include <varmodel/CDtWidget.h>

#include <QAction>
#include <QVBoxLayout>

CDtWorkWin::CDtWorkWin(QWidget* parent, const QString& name, bool forward) : CWorkWin(parent, name)
{
    m_widget = new CDtWidget(name, this);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->addWidget(m_widget);
    // With forward false the widget's two signals are not relayed, so a rename or an illegal
    // reference raises nothing on this window.
    if (forward) {
        connect(m_widget, &CDtWidget::sendHandelIlledalReferToDtWin, this, &CWorkWin::sendHandelIlledalReferToGUI);
        connect(m_widget, &CDtWidget::sendReplaceReferToDtWin, this, &CWorkWin::sendRenameDtToGUI);
    }
}

CDtWorkWin::~CDtWorkWin()
{
    // Deleting the widget also detaches it from its parent, so QWidget's later child cleanup does
    // not free it twice.
    delete m_widget;
    m_widget = nullptr;
}

void CDtWorkWin::setWinName(const QString& name)
{
    if (m_widget)
        m_widget->setWinName(name);
    CWorkWin::setWinName(name);
}

void CDtWorkWin::setEdited(bool edited)
{
    CWorkWin::setEdited(edited);
    if (m_widget)
        m_widget->setEdited(edited);
}

void CDtWorkWin::setProjected(bool protect)
{
    CWorkWin::setProjected(protect);
    if (m_widget)
        m_widget->setProjected(protect);
}

CDTView* CDtWorkWin::focusedView() const
{
    CDTView* view = m_widget ? m_widget->m_pDTView : nullptr;
    return view && view->getIsFocusDTWidget() ? view : nullptr;
}

void CDtWorkWin::copy()
{
    if (CDTView* view = focusedView())
        view->OnCopyVar();
}

void CDtWorkWin::cut()
{
    if (CDTView* view = focusedView())
        view->OnCutVar();
}

void CDtWorkWin::paste()
{
    if (CDTView* view = focusedView())
        view->OnPasteVar();
}

void CDtWorkWin::del()
{
    if (CDTView* view = focusedView())
        view->OnDelPin();
}

void CDtWorkWin::undo()
{
    if (CDTView* view = focusedView())
        view->undo();
}

void CDtWorkWin::redo()
{
    if (CDTView* view = focusedView())
        view->redo();
}

bool CDtWorkWin::load()
{
    // The result is true whatever the widget's load did, and also when there is no widget.
    if (m_widget)
        m_widget->load();
    return true;
}

void CDtWorkWin::OnUpdate()
{
    if (m_widget)
        m_widget->load();
}

void CDtWorkWin::getUndoRedoFlag(bool& undo, bool& redo)
{
    // Without a focused table both flags keep the values passed in, so the caller must initialise
    // them.
    if (CDTView* view = focusedView())
        view->getUndoRedoFlag(undo, redo);
}

QString CDtWorkWin::GetSelectString()
{
    if (!m_widget || !m_widget->m_pDataType)
        return QString();
    // className() names the object's most derived Q_OBJECT class, so the match is exact: a
    // subclass declaring its own Q_OBJECT would end at the empty string.
    const char* kind = m_widget->m_pDataType->metaObject()->className();
    if (qstrcmp(kind, "CStructType") == 0 && m_widget->structView())
        return static_cast<CDTView*>(m_widget->structView())->getSelectText();
    if (qstrcmp(kind, "CEnumType") == 0 && m_widget->enumView())
        return static_cast<CDTView*>(m_widget->enumView())->getSelectText();
    return QString();
}

void CDtWorkWin::refreshMenuState()
{
    if (!m_widget || !m_widget->getDtViewIsfocus())
        return;
    const QMap<int, QAction*> actions = ActionMap();
    // A locked type leaves Find as the one enabled action, and this is settled before the type's
    // class is looked at.
    if (m_widget->m_bLock) {
        for (auto it = actions.cbegin(); it != actions.cend(); ++it)
            if (it.value())
                it.value()->setEnabled(it.key() == vp::EditAction::Find);
        return;
    }
    if (!m_widget->m_pDataType)
        return;
    const char* kind = m_widget->m_pDataType->metaObject()->className();
    CDTView* view = nullptr;
    if (qstrcmp(kind, "CStructType") == 0 && m_widget->structView())
        view = static_cast<CDTView*>(m_widget->structView());
    else if (qstrcmp(kind, "CEnumType") == 0 && m_widget->enumView())
        view = static_cast<CDTView*>(m_widget->enumView());
    // The chosen view must hold the focus itself; otherwise the actions keep their present state.
    if (!view || !view->getIsFocusViewWidget())
        return;
    for (auto it = actions.cbegin(); it != actions.cend(); ++it)
        view->updateEditMenuByActionId(it.key(), it.value());
}
