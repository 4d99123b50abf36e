#include <ladder/CLDView.h>

#include <ladder/CLDPOU.h>
#include <ladder/CLDScene.h>
#include <ladder/LDElement.h>

#include <QScrollBar>

QFont CLDView::m_Font = QFont(QStringLiteral("Arial"), 10);

CLDView::CLDView(CLDPOU* pou, QWidget* parent) : QGraphicsView(parent)
{
    m_pScene = new CLDScene(pou, this);
    setScene(m_pScene);
    setBackgroundBrush(Qt::white);
    // The scene's origin stays at the viewport's top left (shifted only by
    // the scroll bars): the in-place editors are placed by that mapping.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SetPOU(pou);
    initContextMenu();
    setAttribute(Qt::WA_MouseTracking);
    setMouseTracking(true);
    m_tipTimer.setSingleShot(true);
    connect(&m_tipTimer, &QTimer::timeout, this, &CLDView::doTimerEvent);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &CLDView::OnVScroll);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &CLDView::OnHScroll);
}

CLDView::~CLDView()
{
    m_tipTimer.stop();
    DeleteChildMenu();
    if (m_pPOU && m_pPOU->GetView() == this) {
        if (m_pPOU->GetPOUType() != 3 && m_pPOU->GetPOUType() != 4) {
            m_pPOU->SetFBOnlineFather(nullptr);
            m_pPOU->SetFBInstanceName(QString());
        }
        m_pPOU->ClearElementVar();
        releaseHeader();
        m_pPOU->SetView(nullptr);
    }
}

void CLDView::releaseHeader()
{
    // The header item this view registered goes with the view: a reopened
    // editor registers its own, and the store would otherwise keep one per
    // editor ever opened.
    QList<int> headers;
    for (CLDElement* e : m_pPOU->Elements())
        if (e->inherits("CLDPOUCommentItem") && e->scene() == m_pScene)
            headers << e->GetID();
    for (int id : headers)
        m_pPOU->DelElementClear(id);
}

void CLDView::SetPOU(CLDPOU* pou)
{
    if (m_pPOU == pou)
        return;
    if (m_pPOU && m_pPOU->GetView() == this) {
        releaseHeader();
        for (CLDElement* e : m_pPOU->Elements())
            if (e->scene() == m_pScene)
                m_pScene->removeItem(e);
        m_pPOU->SetView(nullptr);
    }
    m_pPOU = pou;
    if (!pou)
        return;
    // The diagram is measured in the workbench's view font at the zoom of
    // the options, whatever an earlier editor or POU left in the shared font.
    pou->SetLDOptionInfo();
    pou->SetView(this);
    // The header item: registered in the store, never attached, never saved.
    auto* header = new CLDPOUCommentItem;
    header->SetID(pou->GetNewID());
    header->SetOwner(pou);
    pou->SetElement(header);
    m_pScene->addItem(header);
    pou->AddEleItemToScene(pou->Root(), true);
    OnUpdateViewZoom();
    initialSync();
    pou->SetPagesize(pou->GetPaperType());
}

void CLDView::OnUpdateViewZoom()
{
    if (!m_pPOU)
        return;
    m_pPOU->SetLayoutUnit(CLDPOU::ComputeLayoutUnit());
    m_pPOU->SetZoomRelayout(true);
    m_pScene->Shape();
    m_pPOU->SetZoomRelayout(false);
    m_pScene->update();
}

void CLDView::BreakPageLimit()
{
    if (!m_pPOU || !m_pPOU->Root())
        return;
    // The scene's own rectangle: the view keeps following every later
    // layout of the scene.
    const QSize size = m_pScene->PageExtent();
    m_pScene->setSceneRect(0, 0, size.width(), size.height());
}

QPoint CLDView::ScrollPosition() const
{
    return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

bool CLDView::IsAbleToAddOutputElement()
{
    return m_pPOU && m_pPOU->IsAbleToAddOutputElement();
}

bool CLDView::IsAbleToBreakOr(QList<int>& list)
{
    return m_pPOU && m_pPOU->IsAbleToBreakOr(list);
}
