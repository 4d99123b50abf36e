// The page, the font and the scene of the chart.
#include <sfc/CSFCPOU.h>

#include <sfc/CSFCModifyTextEdit.h>
#include <sfc/SFCElement.h>
#include <sfc/SFCLogic.h>

#include <common/SceneSize.h>
#include <iec/CPOUDetail.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CTrgCfgInfo.h>
#include <sharedinfo/CGlobalFunc.h>

#include <QFontMetrics>
#include <QGraphicsScene>

#include <cstdlib>

void CSFCPOU::SetPagesize(const QString& paper)
{
    if (paper.isEmpty())
        return;
    m_strPaper = paper;
    SetXMLPaperSize(paper);
    AdjustSFCViewToPage(paper);
}

void CSFCPOU::AdjustSFCViewToPage(const QString& paper)
{
    int widthMm = 0, heightMm = 0;
    if (!getPaperMillimetres(paper, widthMm, heightMm))
        return;
    SetViewSizeAccordToPaperSize(widthMm, heightMm);
    ResetSFCViewSize();
    m_pPOUDetail->Initial(QPoint(m_nPageWidth, m_nPageHeight), m_fScale);
}

void CSFCPOU::SetViewSizeAccordToPaperSize(int widthMm, int heightMm)
{
    // The page is laid out at the screen's resolution (as the LD page and
    // the CFC sheet are): the printer's would grow it with the printer.
    int x = 0, y = 0;
    CGlobalFunc::GetSysDPIInfo(x, y);
    m_nPageWidth = int(widthMm / 25.4 * int(x * m_fScale));
    m_nPageHeight = int(heightMm / 25.4 * int(y * m_fScale));
}

bool CSFCPOU::UpdatePOU()
{
    m_pFlow->Layout(this);
    if (!m_pScene)
        return true;
    const QRectF chart = m_pFlow->GetRect();
    const int width = m_nPageWidth > chart.width() ? m_nPageWidth : int(chart.width());
    const int height = m_nPageHeight > chart.height() ? m_nPageHeight : int(chart.height());
    m_pScene->setSceneRect(0, 0, width, height);
    m_pScene->invalidate(QRectF(), QGraphicsScene::AllLayers);
    return true;
}

void CSFCPOU::ResetSFCViewSize()
{
    if (!m_pScene)
        return;
    UpdatePOU();
    // The chart moved: the selection follows its parts.
    if (m_bSelected && m_pFirstSelected && m_pLastSelected)
        RefreshSelect();
}

void CSFCPOU::OnInitialUpdate()
{
    // A chart opened while it is shown online monitors what its view shows.
    if (IsShownOnline()) {
        SetMonitorVarChange(1);
        CollectOnlineVars();
        SetMonitorVarChange(2);
    }
    tagFont& view = CAppGlobalFunc::GetViewFont();
    view.size = int(std::abs(view.size) * m_fScale);
    m_font = QFont(view.face);
    if (view.size > 0)
        m_font.setPointSize(view.size);
    // The chart's rows and cells are sized in fixed units (an action row is
    // 20 units high), not by the font: a font whose line is higher than an
    // action row's cell (the row less its margins) would be cut at the
    // rows' bottom, so it is made smaller until a line stands in the cell.
    const int row = int(20 * m_fScale) - 2;
    while (m_font.pointSize() > 4 && QFontMetrics(m_font).height() > row)
        m_font.setPointSize(m_font.pointSize() - 1);
    int height = int(QFontMetrics(m_font).height() * m_fScale);
    if (height % 2 != 0)
        --height;
    m_nFontHeight = height;
    SetPagesize(m_strPaper);
    if (m_pScene)
        m_pScene->invalidate(QRectF(), QGraphicsScene::AllLayers);
}

void CSFCPOU::InitPOUDetail()
{
    m_pPOUDetail->Initial(QPoint(m_nPageWidth, m_nPageHeight), m_fScale);
}

void CSFCPOU::DealWithPOUDetailModify(const QString&)
{
    // The field takes what the in-place editor holds when that differs.
    if (m_bPOUDetailEditing && m_pEditCtrl) {
        const QString text = m_pEditCtrl->toPlainText();
        tag_POUDetailRectNode* field = m_pPOUDetail->GetCurrentNode();
        if (field && field->text.compare(text, Qt::CaseInsensitive) != 0) {
            field->text = text;
            SetPOUChanged(true);
        }
    }
    m_pPOUDetail->SetCurrentNode(nullptr);
    m_bPOUDetailEditing = false;
}

void CSFCPOU::AddSFCFlowToScene()
{
    if (!m_pScene || !m_pFlow)
        return;
    m_pFlow->Layout(this);
    m_pFlow->SetPOU(this);
    if (m_pFlow->scene() != m_pScene)
        m_pScene->addItem(m_pFlow);
}

void CSFCPOU::AddSFCEleItemToScene()
{
    if (!m_pScene)
        return;
    for (CSFCElement* element : qAsConst(m_elementMap)) {
        element->SetPOU(this);
        if (element->scene() != m_pScene)
            m_pScene->addItem(element);
    }
}

void CSFCPOU::RemoveSFCElementFromScene()
{
    for (CSFCElement* element : qAsConst(m_elementMap))
        if (QGraphicsScene* scene = element->scene())
            scene->removeItem(element);
}
