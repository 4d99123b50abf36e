// Zoom, the sheet fitted to whole grid steps, the visible re-layout and the
// first showing of a chart in its view.
#include <cfc/CCFCPOU.h>

#include <cfc/CCFCScene.h>
#include <cfc/CCFCView.h>
#include <cfc/CFCBox.h>
#include <cfc/CFCCommands.h>
#include <cfc/CFCElements.h>
#include <cfc/CFCPin.h>

#include <common/UiHost.h>
#include <projdata/CAppGlobalFunc.h>
#include <sharedinfo/CGlobalFunc.h>

#include <QGraphicsScene>

#include <cmath>

namespace {

// The grid step the stored positions were laid out with.
int referenceGrid(float ratio)
{
    int x = 0, y = 0;
    double s = 0, r = 1;
    if (CGlobalFunc::GetNewVersionFlag()) {
        CGlobalFunc::GetOldSysDPIInfo(x, y);
        s = CGlobalFunc::GetSysZoomScale(x);
        r = CGlobalFunc::GetDpiRational();
    } else {
        CGlobalFunc::GetSysDPIInfo(x, y);
        s = CGlobalFunc::GetSysZoomScale(x);
    }
    return qMax(1, int(CGlobalFunc::Round(20.0 * s * r * ratio)));
}

}  // namespace

void CCFCPOU::CFCViewZoom()
{
    CFCViewZoom(CGlobalFunc::GetZoomRatio());
}

void CCFCPOU::CFCViewZoom(float ratio)
{
    if (!m_pView)
        return;
    DoStopCFCEditState();
    // Positions are divided by the old grid step: a ratio so small that the
    // step becomes 0, or one that is no number at all, would wreck the chart.
    if (!std::isfinite(ratio) || ratio < kMinZoom || ratio > kMaxZoom)
        return;
    if (std::fabs(m_fCurrentRatio - ratio) < 0.0001f)
        return;
    const int g1 = qMax(1, m_nGridWidth);
    m_fCurrentRatio = ratio;
    SetTextFont(ratio);
    SetGridWidth();
    const int g = m_nGridWidth;
    for (CCFCElement* e : qAsConst(m_elements)) {
        const QPoint p = e->GetPosition();
        e->SetPosition(QPoint(p.x() / g1 * g, p.y() / g1 * g));
    }
    for (CRedoUndoCmd* cmd : qAsConst(m_redoList)) {
        if (cmd->inherits("CModifyBoxTypeCmd") || cmd->inherits("CDeleteElementCmd") ||
            cmd->inherits("CMoveElementCmd") || cmd->inherits("CAlignElementCmd"))
            cmd->FollowGrid(g1, g);
    }
    for (CRedoUndoCmd* cmd : qAsConst(m_undoList)) {
        if (cmd->inherits("CPasteCmd") || cmd->inherits("CMoveElementCmd") || cmd->inherits("CAlignElementCmd"))
            cmd->FollowGrid(g1, g);
    }
    if (IsOnLine()) {
        SetOnLineShape();
    } else {
        if (m_pPrepared)
            m_pPrepared->LayoutOffLine(this);
        SetOffLineShape();
    }
    ResetAllElementLineShape();
    m_nViewWidth = m_nViewWidth / g1 * g;
    m_nViewHeight = m_nViewHeight / g1 * g;
    InvalidateScene();
}

void CCFCPOU::SetOffLineShape()
{
    for (CCFCElement* e : qAsConst(m_elements))
        e->LayoutOffLine(this);
}

void CCFCPOU::ApplySheetRect()
{
    if (m_pView)
        m_pView->setSceneRect(0, 0, m_nViewWidth, m_nViewHeight);
    if (m_pScene)
        m_pScene->setSceneRect(0, 0, m_nViewWidth, m_nViewHeight);
}

void CCFCPOU::WarnElementsOffSheet() const
{
    // Elements stay where they are; the user is told once that some of
    // them can no longer be seen.
    const QRectF sheet(0, 0, m_nViewWidth, m_nViewHeight);
    for (CCFCElement* e : qAsConst(m_drawList)) {
        if (!e->GetBoundingRect().intersects(sheet)) {
            vp::ui::information(nullptr, QStringLiteral("提示"),
                                QStringLiteral("因为更换了小纸张，有元件不在当前pou可视区内。"));
            return;
        }
    }
}

void CCFCPOU::ResetCFCViewSize()
{
    ApplySheetRect();
    WarnElementsOffSheet();
}

void CCFCPOU::ResetView_ChangePaper()
{
    const int g0 = referenceGrid(m_fCurrentRatio);
    const int nx = m_nViewWidth / g0 + (m_nViewWidth % g0 ? 1 : 0);
    const int ny = m_nViewHeight / g0 + (m_nViewHeight % g0 ? 1 : 0);
    SetTextFont();
    SetGridWidth();
    m_nViewWidth = m_nGridWidth * nx;
    m_nViewHeight = m_nGridWidth * ny;
    if (m_pScene)
        m_pScene->setSceneRect(0, 0, m_nViewWidth, m_nViewHeight);
    WarnElementsOffSheet();
}

void CCFCPOU::ResetView(bool& converted)
{
    // The load already brought the stored positions onto the current grid
    // (once); here the chart is laid out again when it lies on the grid.
    SetGridWidth();
    const int g = qMax(1, m_nGridWidth);
    bool onGrid = true;
    for (CCFCElement* e : qAsConst(m_elements)) {
        const QPoint p = e->GetPosition();
        if (p.x() % g || p.y() % g) {
            onGrid = false;
            break;
        }
    }
    if (onGrid && !m_elements.isEmpty()) {
        ResetCFCElementShapeforCopy();
        converted = true;
    }
}

void CCFCPOU::ResetFront()
{
    if (!m_pView)
        return;
    const QRectF v = m_pView->visibleRect();
    QList<CCFCElement*> seen;
    for (CCFCElement* e : qAsConst(m_elements))
        if (e->GetBoundingRect().intersects(v)) {
            e->LayoutOffLine(this);
            seen << e;
        }
    for (CCFCElement* e : qAsConst(seen)) {
        if (auto* in = qobject_cast<CCFCInput*>(e)) {
            if (CCFCOutputPin* pin = in->GetOutputPin(0))
                if (pin->HasLine())
                    ReSetOutputPinLineShape(pin);
        } else if (auto* box = qobject_cast<CCFCBox*>(e)) {
            box->ResetPinLineShapes(this);
        } else if (CCFCInputPin* pin = e->GetInputPin(0)) {
            ReSetInputPinLineShape(pin);
        }
    }
}

void CCFCPOU::ResetCFCElementShape()
{
    const int q = qMax(1, int(m_fCurrentRatio * 20));
    m_fCurrentRatio = 1.0f;
    const int nx = m_nViewWidth / 20;
    const int ny = m_nViewHeight / 20;
    SetTextFont();
    SetGridWidth();
    const int g = m_nGridWidth;
    for (CCFCElement* e : qAsConst(m_elements)) {
        const QPoint p = e->GetPosition();
        e->SetPosition(QPoint(p.x() / q * g, p.y() / q * g));
    }
    SetOffLineShape();
    ResetAllElementLineShape();
    m_nViewWidth = m_nViewWidth % 20 + nx * g;
    m_nViewHeight = m_nViewHeight % 20 + ny * g;
    // The sheet grows or shrinks with the grid: nothing leaves it.
    ApplySheetRect();
    // The title block is laid out again for the view as it is now.
    InitPOUDetail();
}

void CCFCPOU::OnInitialUpdate()
{
    FindVar();
    AdjustCFCViewToPage(m_strPaper);
    if (m_bPageFitPending && m_pView) {
        ResetCFCViewSize();
        InitPOUDetail();
        m_bPageFitPending = false;
    }
    if (m_drawList.isEmpty())
        FillDrawElementList();
    bool converted = false;
    ResetView(converted);
    if (!converted)
        ResetFront();
    if (IsOnLine() && CanBeOnLine() && m_pView) {
        SetMonitorVarChange(1);
        CollectVisiblePODVars();
        SetMonitorVarChange(2);
    }
    if (!CAppGlobalFunc::GetOnLineIdleFlag() && !CanBeOnLine())
        SetOffLineShape();
    UpdateForSyncWithVar();
    if (CCFCScene* scene = GetEditorScene())
        scene->ResetCFCSceneSize();
}
