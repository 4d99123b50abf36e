#pragma once
// The graphics view of one SFC chart. It creates and owns the chart's
// scene, holds the 26 context actions (the one place the chart's
// shortcuts live) and the six context menus made of them, decides which
// actions are enabled for the selection (the same state the keys test),
// scrolls on the wheel (Shift: across), routes tool tips to the chart,
// keeps the online monitoring on the visible elements and tells the
// workbench whether it has the keyboard focus.

#include <QGraphicsView>
#include <QMap>
#include <QRectF>

class CSFCPOU;
class CSFCScene;
class QAction;
class QMenu;

class CSFCView : public QGraphicsView {
    Q_OBJECT
public:
    CSFCView(CSFCPOU* pou, QWidget* parent = nullptr);
    ~CSFCView() override;

    CSFCScene* getScene() const { return m_pScene; }
    CSFCPOU* GetPOU() const { return m_pPOU; }
    void SetPOU(CSFCPOU* pou) { m_pPOU = pou; }
    // The POU is going away first: view and scene forget it.
    void DetachPOU();
    QMap<int, QAction*>& getSFCChildMenu() { return m_actions; }
    QAction* Action(int key) const { return m_actions.value(key, nullptr); }

    bool isEdited() const { return m_bEdited; }
    void setEdited(bool edited);
    void setShow(bool show) { m_bShow = show; }
    bool isShow() const { return m_bShow; }
    bool IsFocusInView() const;
    // The scene part the viewport shows.
    QRectF visibleRect() const;
    void AdjustRectPosForScrollBar(QRectF& rect);
    void refreshSFCRtValue();
    void SetOffLine(bool unused);
    void RefreshOfflineShortcut();

    // The enable rules.
    void RefreshActionsEnable();
    void OnUpdateReUnDo();
    void OnUpdateMenuOfSelNull();
    void OnUpdateMenuOfAction();
    void OnUpdateMenuOfStep();
    void OnUpdateMemuOfTranstion();
    void OnUpdateMenuOfJump();
    void OnUpdateMenuOfSelMul();
    void OnUpdateInsertStepOfSelMul();
    void OnUpdateInsertAlterOrParaOfSelMul();
    void OnUpdateInsertJumpOfSelMul();
    void OnUpdatePasteAfterOfSelMul();
    void OnUpdatePasteRightOfSelMul();
    void OnUpdateClearofSelMul();
    void OnUpdateAddParaLabelofSelMul();

    QMenu* BlankMenu() const { return m_pBlankMenu; }
    QMenu* ActionMenu() const { return m_pActionMenu; }
    QMenu* StepMenu() const { return m_pStepMenu; }
    QMenu* TransMenu() const { return m_pTransMenu; }
    QMenu* JumpMenu() const { return m_pJumpMenu; }
    QMenu* MultiMenu() const { return m_pMultiMenu; }
    // The menu the last context request chose (null: none).
    QMenu* LastContextMenu() const { return m_pLastMenu; }
    // Tests and batch runs skip the modal menu loop.
    static void SetContextMenuShown(bool shown) { s_showMenus = shown; }

public slots:
    void OnVScroll();
    void OnHScroll();

protected:
    void initView();
    void initItem2Scene();
    void initContextMenu();
    void CreateSFCRightChildMenu();
    bool event(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    bool editable() const;
    void off(std::initializer_list<int> keys);
    bool enabled(int key) const;
    void collectVisible();
    void invalidateAll();

    CSFCPOU* m_pPOU = nullptr;
    CSFCScene* m_pScene = nullptr;
    bool m_bEdited = true;
    bool m_bShow = false;
    QMenu* m_pBlankMenu = nullptr;
    QMenu* m_pActionMenu = nullptr;
    QMenu* m_pStepMenu = nullptr;
    QMenu* m_pTransMenu = nullptr;
    QMenu* m_pJumpMenu = nullptr;
    QMenu* m_pMultiMenu = nullptr;
    QMap<int, QAction*> m_actions;
    QMenu* m_pLastMenu = nullptr;
    static bool s_showMenus;
};
