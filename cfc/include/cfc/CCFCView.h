#pragma once
// The graphics view through which one CFC chart is edited: it creates the
// chart's scene, owns the context menus and their actions (the only place
// the editing shortcuts are defined), handles the keys, keeps online
// monitoring in step with scrolling and resizing, and switches the chart
// back to offline display.

#include <QGraphicsView>
#include <QMap>
#include <QRectF>

class CCFCEditorWin;
class CCFCPOU;
class CCFCScene;
class QAction;
class QMenu;

class CCFCView : public QGraphicsView {
    Q_OBJECT
public:
    CCFCView(CCFCPOU* pou, QWidget* parent = nullptr);
    ~CCFCView() override;

    bool IsFocusInView() const;
    QRectF visibleRect() const;
    void refreshCFCRtValue();
    void SetOffLine(bool keepItems);
    void setShow(bool show) { m_bShow = show; }
    bool isShow() const { return m_bShow; }
    void setEdited(bool edited);
    bool isEdited() const { return m_bEdited; }
    CCFCPOU* GetPOU() const { return m_pPOU; }
    void SetPOU(CCFCPOU* pou) { m_pPOU = pou; }
    CCFCScene* getScene() const { return m_pScene; }
    CCFCEditorWin* GetEditorWin() const { return m_pEditorWin; }
    bool OnReplace(const QString& find, const QString& replace, bool wholeWord, bool matchCase, quint8& result);
    void RefreshOfflineShortcut();
    void RefreshActionsEnable();
    // The context action under its id (17 and 28 are the submenus' actions).
    QAction* Action(int id) const { return m_actions.value(id, nullptr); }
    QMenu* BlankMenu() const { return m_pBlankMenu; }
    QMenu* ElementMenu() const { return m_pElementMenu; }
    QMenu* SelectionMenu() const { return m_pSelectMenu; }
    QMenu* PinMenu() const { return m_pPinMenu; }
    // The menu a context request chose, before it was shown (null: none).
    QMenu* LastContextMenu() const { return m_pLastMenu; }
    // Tests and batch runs skip the modal menu loop.
    static void SetContextMenuShown(bool shown) { s_showMenus = shown; }

public slots:
    void OnHScroll();
    void OnVScroll();

protected:
    void initView();
    void initItem2Scene();
    void initContextMenu();
    void CreateCFCRightChildMenu();
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;

private:
    void onScroll();
    void collectVisible();
    bool actionEnabled(int id) const;

    CCFCPOU* m_pPOU = nullptr;
    bool m_bShow = false;
    bool m_bEdited = true;
    CCFCScene* m_pScene = nullptr;
    CCFCEditorWin* m_pEditorWin = nullptr;
    QMenu* m_pBlankMenu = nullptr;
    QMenu* m_pElementMenu = nullptr;
    QMenu* m_pSelectMenu = nullptr;
    QMenu* m_pPinMenu = nullptr;
    QMap<int, QAction*> m_actions;
    bool m_bOnlineItems = false;
    QMenu* m_pLastMenu = nullptr;
    static bool s_showMenus;
};
