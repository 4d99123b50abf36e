#pragma once
// The scene of an LD view: it holds the elements' items and the state the
// elements read while they are dragged and edited. The editing commands
// come with the editor.

#include <QGraphicsScene>
#include <QPointer>

class CLDPOU;
#include <ladder/CLabelEdit.h>
class CPOU;
class CBaseDB;

class CLDScene : public QGraphicsScene {
    Q_OBJECT
public:
    explicit CLDScene(CLDPOU* pou, QObject* parent = nullptr);
    ~CLDScene() override;

    CLDPOU* GetPOU() const { return m_pPOU; }
    int GetCurrentElementID() const { return m_nCurrentID; }
    void SetCurrentElementID(int id) { m_nCurrentID = id; }
    bool IsTypeNameHit() const { return m_bTypeNameHit; }
    void SetTypeNameHit(bool hit) { m_bTypeNameHit = hit; }
    // The in-place editor and the online value editor (null when none is open).
    CLabelEdit* GetLabelEdit() const { return m_pLabelEdit; }
    void SetLabelEdit(CLabelEdit* edit);
    CLabelEdit* GetValueEdit() const { return m_pValueEdit; }
    bool isEdited() const { return m_bEdited; }
    void setEdited(bool edited) { m_bEdited = edited; }
    bool IsMoveOk() const { return m_bMoveOk; }
    void SetMoveOkState(bool ok) { m_bMoveOk = ok; }
    // Commits an open in-place edit (the editor's text entry does the rest).
    void Enter(int x, int y, bool commit);
    // Lays the body out at (5, 5) and fits the scene rectangle to the page.
    void Shape();

private:
    CLDPOU* m_pPOU = nullptr;
    int m_nCurrentID = -1;
    bool m_bTypeNameHit = false;
    bool m_bEdited = false;
    bool m_bMoveOk = false;
    QPointer<CLabelEdit> m_pLabelEdit;
    QPointer<CLabelEdit> m_pValueEdit;
};
