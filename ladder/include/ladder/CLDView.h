#pragma once
// The view of an LD POU: it owns the scene, binds the POU and keeps the LD
// font that every element measures and draws its texts with.

#include <QFont>
#include <QGraphicsView>
#include <QMap>
#include <QPoint>
#include <QTimer>

class QAction;
class QMenu;
#include <QList>

class CLDPOU;
class CLDScene;
class CElementPosition;

class CLDView : public QGraphicsView {
    Q_OBJECT
public:
    explicit CLDView(CLDPOU* pou, QWidget* parent = nullptr);
    ~CLDView() override;

    // The LD font of every view and of every measurement (process-wide).
    static QFont m_Font;

    CLDScene* getScene() const { return m_pScene; }
    CLDPOU* GetPOU() const { return m_pPOU; }
    void SetPOU(CLDPOU* pou);
    bool isEdited() const { return m_bEdited; }
    // Also the scene's flag: whether the POU may be edited in this view.
    void setEdited(bool edited);
    // Recomputes the POU's layout unit and lays the body out again.
    void OnUpdateViewZoom();
    // Widens the scene rectangle to the body when it reaches past the page.
    void BreakPageLimit();
    // Whether an output element may follow the POU's selection (it ends a
    // rung), and whether the listed selection sits in at most one parallel
    // level so that breaking it up can give it an output.
    bool IsAbleToAddOutputElement();
    bool IsAbleToBreakOr(QList<int>& list);
    // The scroll position that maps scene to viewport coordinates.
    QPoint ScrollPosition() const;

    // --- the editor (ladder/editor) ---
    // The visible part of the scene.
    QRectF visibleRect() const;
    bool IsFocusInView() const;
    void setShow(bool show) { m_bShow = show; }
    bool isShow() const { return m_bShow; }
    // The 40 context actions by key (key 19: the submenu "高级").
    QMap<int, void*>& getLdChildMenu() { return m_childMenu; }
    QAction* childAction(int key) const;
    QMenu* contextMenuOf(int index) const { return index >= 0 && index < 9 ? m_menus[index] : nullptr; }
    void initContextMenu();
    void CreateLDRightChildMenu(const QMap<int, void*>& map);
    void DeleteChildMenu();
    void RefreshActionsEnable();
    // Prepares the menu for the clicked element (index 0-8: contact,
    // network, box, coil, jump/return, input pin, output pin, several
    // elements, empty area); -1 when no menu applies. contextMenuEvent runs it.
    int PrepareContextMenu();
    // The menu and tool-bar state: the command list of the selection, the
    // disabled indexes, one action's state.
    void CreateLDMenuMap();
    void ShowMenu(QList<unsigned int>& list);
    void DoShowMenu(QList<unsigned int>& list, char mode);
    void OnUpdateMenuEdit(int id, QAction* action);
    void OnUpdateToorbarInsert(int id, QAction* action);
    void OnUpdateToorbarAdvance(int id, QAction* action);
    // Online: registers the visible variables and repaints; going offline
    // drops an open in-place edit and every registration.
    void refreshLDRtValue();
    void SetOffLine(bool online);
    // A library or project item double-clicked: a box of that name at the selection.
    void libMgrDoubleClicked(const QString& name);
    // The library box inserted at the current element: direction -1 as a
    // double click places it, else 0 before, 1 after, 3 below.
    bool InsertLibraryBox(const QString& name, int direction);
    // A wrapping comment being edited changed its height.
    void OnChangeLine();
    void GetMaxRect(QRectF& rect) const;
    // Scrolls the element (or its pin or text) of a check or find result
    // into view, centred, unless it is wholly visible, and marks it.
    void CsrollandFindElementPosition(CElementPosition* position);
    // The variable text under a scene point (tooltips).
    QString GetClickStringForTip(const QPoint& scenePoint) const;
    void ShowContentForTip();
    bool IsZoomRelayout() const { return m_bZoomRelayout; }

public slots:
    void OnHScroll();
    void OnVScroll();
    void doTimerEvent();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;

private:
    void releaseHeader();
    // When the view takes a POU with a body: the display texts derived from
    // the declarations (they are not saved) and, online, the registration
    // of what is visible.
    void initialSync();

    CLDPOU* m_pPOU = nullptr;
    CLDScene* m_pScene = nullptr;
    bool m_bEdited = true;
    bool m_bShow = false;
    bool m_bZoomRelayout = false;
    QMenu* m_menus[9] = {};
    QMap<int, void*> m_childMenu;
    QMap<unsigned int, signed char> m_editIndex;
    QMap<unsigned int, signed char> m_insertIndex;
    QMap<unsigned int, signed char> m_advanceIndex;
    QPoint m_lastPointer;
    QTimer m_tipTimer;
    int m_nTipTimerId = -1;
};
