#pragma once
// The graphics scene of one CFC chart: a thin dispatcher that turns mouse,
// focus and drop events into the POU's gestures and offers the POU's verbs
// as slots for the view's menus and keys and the workbench's tool bar. It
// owns no drawing state; the POU owns its elements and lines.

#include <QGraphicsScene>
#include <QPoint>
#include <QString>
#include <QTimer>

class CCFCPOU;

class CCFCScene : public QGraphicsScene {
    Q_OBJECT
public:
    CCFCScene(CCFCPOU* pou, QObject* parent = nullptr);
    ~CCFCScene() override;

    void setEdited(bool edited) { m_bEdited = edited; }
    bool isEdited() const { return m_bEdited; }
    bool IsMouseButtonDown() const { return m_bMouseDown; }
    void SetMouseButtonDown(bool down) { m_bMouseDown = down; }
    CCFCPOU* GetPOU() const { return m_pPOU; }
    // Cleared by the chart when it goes before its view.
    void SetPOU(CCFCPOU* pou) { m_pPOU = pou; }
    bool IsAutoMoveRunning() const { return m_timer.isActive(); }

    // A library or project-tree drop by name.
    void OnInsertDragPou(const QString& name);
    // The sheet from the paper, grown to hold every element.
    void ResetCFCSceneSize();
    // The cursor in scene coordinates, truncated toward zero.
    QPoint CursorScenePoint() const;

signals:
    void sendVarJump(QString strSelectTxt, QString strPouName);

public slots:
    void OnInsertInput();
    void OnInsertOutput();
    void OnInsertBox();
    void OnInsertLabel();
    void OnInsertJump();
    void OnInsertReturn();
    void OnInsertComment();
    void OnAddInputPin();
    void OnSetPinNot();
    void OnSetOutput();
    void OnSetEno();
    void OnEditUndo();
    void OnEditRedo();
    void OnEditDel();
    void OnShowOrHideExecutionOrder();
    void OnHeadOrder();
    void OnTailOrder();
    void OnForwardOrder();
    void OnBackwardOrder();
    void OnDataflowOrder();
    void OnEditCut();
    void OnEditCopy();
    void OnEditPaste();
    void OnShowGrid();
    void OnSetEnoDefault();
    void OnSetHitCheck();
    void OnSetPinAttrib();
    void OnF1();
    void OnF2();
    void OnSHIFTF2();
    void OnBoxView();
    void OnVarJump();
    void OnAlignLeft();
    void OnAlignRight();
    void OnAlignTop();
    void VarProperty();
    void OnSelectAll();
    int OnSelItemOnInputAssist(QString strMember);
    int OnCharOfInputAssist(QString strChar);
    void OnBoxNameAutoComplete(QString strContent);
    void OnStopCFCEditState();
    void OnViewSetFocus();
    void doTimerEvent();

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void dragEnterEvent(QGraphicsSceneDragDropEvent* event) override;
    void dragMoveEvent(QGraphicsSceneDragDropEvent* event) override;
    void dropEvent(QGraphicsSceneDragDropEvent* event) override;

private:
    void invalidateAll();
    void prepareAtCursor();

    CCFCPOU* m_pPOU = nullptr;
    bool m_bMouseDown = false;
    bool m_bEdited = false;
    QTimer m_timer;
};
