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
    m_pPOU->GetPageSize();
    QSize size = m_pPOU->GetViewSize();
    if (const CLDElement* root = m_pPOU->Root())
        size = size.expandedTo(QSize(int(root->GetRect().right()), int(root->GetRect().bottom())));
    m_pPOU->SetLDViewSize(size);
    setSceneRect(0, 0, size.width() + 5, size.height() + 5);
}
