#include <ladder/CLDScene.h>

#include <ladder/CLDPOU.h>
#include <ladder/CLabelEdit.h>
#include <ladder/LDElements.h>

CLDScene::CLDScene(CLDPOU* pou, QObject* parent) : QGraphicsScene(parent), m_pPOU(pou)
{
    setSceneRect(0, 0, 1000, 300);
    setItemIndexMethod(QGraphicsScene::NoIndex);
}

CLDScene::~CLDScene()
{
    // The elements belong to the POU, not to the scene.
    for (QGraphicsItem* item : items())
        removeItem(item);
}

void CLDScene::SetLabelEdit(CLabelEdit* edit)
{
    m_pLabelEdit = edit;
    if (!edit || !m_pPOU)
        return;
    // A comment is laid out from what was typed only while its own editor
    // is open: what an earlier editor left unstored is forgotten here.
    m_pPOU->EndCommentEdit();
    if (auto* network = qobject_cast<CLDNetwork*>(m_pPOU->CurrentElement()))
        network->SetEditComment(network->GetComment());
}

void CLDScene::Enter(int x, int y, bool noDeclare)
{
    Enter(QPoint(x, y), noDeclare);
}

void CLDScene::Shape()
{
    if (!m_pPOU)
        return;
    m_pPOU->CalcElementSize();
    m_pPOU->CalcElementPosition(5, 5);
    const QSize size = PageExtent();
    setSceneRect(0, 0, size.width(), size.height());
}

QSize CLDScene::PageExtent()
{
    if (!m_pPOU)
        return sceneRect().size().toSize();
    m_pPOU->GetPageSize();
    QSize size = m_pPOU->GetViewSize() + QSize(5, 5);
    if (const CLDElement* root = m_pPOU->Root()) {
        const QRectF r = root->GetRect();
        // The room below the last network is that of the POU comment above
        // the first one.
        if (int(r.bottom()) > size.height())
            size.setHeight(int(r.bottom()) + int(m_pPOU->GetCommentRect().height() + 5.0));
        if (int(r.right()) > size.width())
            size.setWidth(int(r.right()) + 5);
    }
    m_pPOU->SetLDViewSize(size);
    return size;
}
