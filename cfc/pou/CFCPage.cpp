// The sheet: paper sizes and the sheet cut to whole grid steps.
#include <cfc/CCFCPOU.h>

#include <cfc/CCFCView.h>
#include <iec/CPOUDetail.h>
#include <sharedinfo/CGlobalFunc.h>

#include <projdata/CAppGlobalFunc.h>

#include <QGraphicsScene>

// The name is stored and passed to SetXMLPaperSize even if AdjustCFCViewToPage does not know it;
// the view size then stays as it was.
void CCFCPOU::SetPagesize(const QString& paper)
{
    m_strPaper = paper;
    SetXMLPaperSize(paper);
    AdjustCFCViewToPage(paper);
}

// Height comes first. Millimetres turn into pixels at 25.4 mm per inch, cut to whole numbers: B5
// at 96 dpi gives 687 high and 971 wide.
void CCFCPOU::SetViewSizeAccordToPaperSize(int heightMm, int widthMm)
{
    const double dpi = CAppGlobalFunc::GetOSDpi();
    m_nViewHeight = int(dpi * heightMm / 25.4);
    m_nViewWidth = int(dpi * widthMm / 25.4);
}

void CCFCPOU::AdjustCFCViewToPage(const QString& paper)
{
    const double dpi = CAppGlobalFunc::GetOSDpi();
    auto inches = [this, dpi](double heightIn, double widthIn) {
        m_nViewHeight = int(dpi * heightIn);
        m_nViewWidth = int(dpi * widthIn);
    };
    if (paper.compare(QLatin1String("Ax"), Qt::CaseInsensitive) == 0)
        inches(66.22047244094489, 93.62204724409449);
    else if (paper.compare(QLatin1String("A0"), Qt::CaseInsensitive) == 0)
        inches(33.110236220472444, 46.811023622047244);
    else if (paper.compare(QLatin1String("A4"), Qt::CaseInsensitive) == 0)
        inches(8.267716535433072, 11.692913385826772);
    else if (paper.compare(QLatin1String("B5"), Qt::CaseInsensitive) == 0)
        SetViewSizeAccordToPaperSize(182, 257);
    else if (paper.compare(QLatin1String("A3"), Qt::CaseInsensitive) == 0)
        SetViewSizeAccordToPaperSize(297, 420);
    else
        return;
    // The view finishes the fit when it first shows the POU.
    m_bPageFitPending = true;
    // With a view the fit is completed now, and InitPOUDetail comes after the reset because it
    // reads the view's size. Without a view the flag stays set.
    if (m_pView) {
        ResetView_ChangePaper();
        InitPOUDetail();
        m_bPageFitPending = false;
    }
    if (m_pScene)
        m_pScene->invalidate();
}

QSize CCFCPOU::GetViewSizeOnlyWithGrid() const
{
    // The lower bound of 1 keeps the modulo from dividing by zero. A width of 1122 on a grid of 10
    // becomes 1120.
    const int g = qMax(1, m_nGridWidth);
    return QSize(m_nViewWidth - m_nViewWidth % g, m_nViewHeight - m_nViewHeight % g);
}

void CCFCPOU::InitPOUDetail()
{
    if (m_pView && m_pPOUDetail)
        m_pPOUDetail->Initial(QPoint(m_pView->width(), m_pView->height()), CGlobalFunc::GetZoomRatio());
}
