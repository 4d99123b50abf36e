#include <ladder/CLDScene.h>

#include <ladder/CLDPOU.h>
#include <ladder/CLabelEdit.h>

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
