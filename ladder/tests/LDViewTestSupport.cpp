/*
 * Shows an LD POU in a real widget and drives it with synthetic mouse and key events. Going online
 * saves two process-wide flags before changing them, and going offline puts them back. The event
 * queue is run after each action, so a test sees its effects on return.
 */
#include "LDViewTestSupport.h"

#include <ladder/CLDPOU.h>
#include <ladder/CLDScene.h>
#include <ladder/CLDView.h>
#include <ladder/CLabelEdit.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>

#include <QApplication>
#include <QImage>
#include <QTest>

namespace ldtest {

OnlineView::OnlineView(CLDPOU* pou, QSize size, bool online) : m_pou(pou)
{
    // Opened online, the POU is never drawn offline.
    if (online)
        goOnline();
    m_view = std::make_unique<CLDView>(pou);
    m_view->resize(size);
    m_view->show();
    QTest::qWaitForWindowExposed(m_view.get());
}

OnlineView::~OnlineView()
{
    // Members are destroyed after this body, so the view still exists when offline() uses it.
    offline();
}

void OnlineView::goOnline()
{
    // A second pass would save the online values 1 and 0 as the state to restore.
    if (m_online)
        return;
    m_online = true;
    m_savedOnline = CAppGlobalFunc::GetOnlineProjectFlag();
    m_savedIdle = CAppGlobalFunc::GetOnLineIdleFlag();
    if (CStation* station = CAppGlobalFunc::GetStation()) {
        station->MarkCalledPOUs();
        for (CPOU* p : station->POUs().InOrder())
            p->SetPOUChanged(false);
    }
    // Covers this POU even when there is no station to list it.
    m_pou->SetPOUChanged(false);
    CAppGlobalFunc::SetOnlineProjectFlag(1);
    CAppGlobalFunc::SetOnLineIdleFlag(0);
}

void OnlineView::offline()
{
    if (!m_online)
        return;
    m_online = false;
    CAppGlobalFunc::SetOnlineProjectFlag(m_savedOnline);
    CAppGlobalFunc::SetOnLineIdleFlag(m_savedIdle);
    m_view->SetOffLine(false);
    QApplication::processEvents();
}

void OnlineView::refresh()
{
    m_view->refreshLDRtValue();
    QApplication::processEvents();
}

QImage OnlineView::grab() const
{
    return m_view->viewport()->grab().toImage();
}

void press(CLDView& view, const QPointF& scenePoint)
{
    // The click takes viewport coordinates, so the point must lie in the part currently scrolled
    // into view.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, view.mapFromScene(scenePoint));
    QApplication::processEvents();
}

bool typeOver(CLDView& view, const QPointF& scenePoint, const QString& text)
{
    press(view, scenePoint);
    // Asked for only after the press; an editor that exists but is hidden counts as not opened.
    CLabelEdit* edit = view.getScene()->GetLabelEdit();
    if (!edit || !edit->isVisible())
        return false;
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
    return true;
}

}  // namespace ldtest
