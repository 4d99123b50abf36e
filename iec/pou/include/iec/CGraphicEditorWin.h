#pragma once
// The editor window of a graphical POU (LD, CFC, SFC): the POU's variable
// pane above the language's graphics view in a vertical splitter. The pane
// is the program's group view or the block's or function's local view; an
// action or transition shows its father's pane by the father's type, kept
// out of the splitter (the work window hands it out through getVarWin).
// The window forwards the workbench's edit verbs to the scene while the
// view has the keyboard focus and the window is edited, switches the online
// values of pane and view, refreshes the workbench's edit and tool-bar
// actions, and relays the scene's request for a variable's references.
//
// A language derives its window from this one and supplies only what is
// its own: the POU class (castPou), the view (createView), the scene's
// verbs (sceneVerb), the view's online switches, the actions it sets while
// its view has the focus (updateViewActions) and its language code. Its
// constructor passes the POU cast to its class, then calls initUi and
// connects its scene's sendVarJump to the window's.

#include <iec/CEditor.h>

#include <QMap>
#include <QString>
#include <QWidget>

class CEditorMainWinBase;
class CGlobalVarView;
class CLocaldbView;
class CPOU;
class QAction;
class QGraphicsScene;
class QGraphicsView;
class QSplitter;

class CGraphicEditorWin : public QWidget, public CEditor {
    Q_OBJECT
public:
    ~CGraphicEditorWin() override;

    // The POU language the window edits: 0 LD, 1 CFC, 3 SFC.
    virtual int language() const = 0;
    // A graphical POU is saved with the project, never by its window.
    virtual bool save() { return false; }
    virtual CPOU* getPou();
    // Takes the argument when it is a POU of the language, else null; the
    // view and the pane stay as they are.
    virtual void setPou(CPOU* pou);

    // The language's view (null when it could not be made) and its scene.
    QGraphicsView* graphicView() const { return m_pView; }
    QGraphicsScene* editorScene() const;
    QSplitter* splitter() const { return m_pSplitter; }
    // The variable pane: the POU's, or for an action or transition its
    // father's; null for other POU types.
    QWidget* getVarWin() const;
    // Whether the view's focus widget holds the keyboard focus.
    bool IsFocusInView() const;
    // The view's own edited flag (false without a view).
    virtual bool viewIsEdited() const = 0;

    void setEdited(bool edited);
    bool IsEdited() const { return m_bEdited; }
    // The work window's activation: the panes follow it, and an inactive
    // window of a running project drops its online registrations.
    void setInactiveView(bool active);
    bool IsViewActived() const { return m_bViewActive; }

    // The edit verbs reach the scene only while the view has the focus and
    // the window is edited; input help whatever has the focus.
    void cut();
    void copy();
    void paste();
    void del();
    void undo();
    void redo();
    void F2Help();
    // The work window asks its editor to end an edit in progress.
    virtual void StopEdit() {}

    // Online: the periodic refresh, the value switch and the reload of the
    // pane after the declarations changed elsewhere.
    void refreshRtValue();
    void showRTValueField(bool show);
    void OnUpdate();
    // The workbench's actions while this window is current: with the focus
    // in the view by the language's rules, else the pane's rules for the
    // edit actions and the language's tool bar off.
    void refreshMenuState();

signals:
    void sendVarJump(QString strSelectTxt, QString strPouName);

protected:
    enum class EditVerb { Cut, Copy, Paste, Delete, Undo, Redo, Help };

    // pou: the POU cast to the language's class (null when it is none);
    // pouType: the type of the POU given, -1 without one.
    CGraphicEditorWin(CPOU* pou, int pouType, QWidget* parent);

    // Clears view, panes and the edited flag, then builds pane, view and
    // splitter. Called by the language's constructor.
    void initVar();
    void initUi();

    // --- what a language supplies ---
    virtual CPOU* castPou(CPOU* pou) const = 0;
    // The view of the POU with this window as parent; null when there is
    // no usable view.
    virtual QGraphicsView* createView() = 0;
    virtual void sceneVerb(EditVerb verb) = 0;
    // The view's own switches: edited (also the scene's), online display.
    virtual void viewSetEdited(bool edited) = 0;
    virtual void viewSetOffLine(bool online) = 0;
    virtual void viewSetShow(bool show) = 0;
    virtual void viewRefreshRtValue() = 0;
    // The main window's actions while the view has the focus.
    virtual void updateViewActions(CEditorMainWinBase* main) = 0;
    // The actions the pane sets while its table has the focus (the main
    // window's Edit commands).
    virtual QMap<int, QAction*> paneActions(CEditorMainWinBase* main) const;
    // Without the focus in the view: the language's tool bar goes off.
    virtual void disableViewActions(CEditorMainWinBase* main);
    // Whether the pane refreshes its values only while the window is the
    // active one (true), or on every refresh (false).
    virtual bool paneRefreshNeedsActive() const { return true; }
    // The stretch factor of the view in the splitter; 0 leaves the
    // splitter's defaults.
    virtual int viewStretch() const { return 0; }

    // The window's active flag as the language reads it.
    void setViewActive(bool active) { m_bViewActive = active; }
    int pouType() const { return m_nPOUType; }

private:
    enum class Pane { None, Global, Local };
    // The pane the POU type asks for: an action's or transition's by its
    // father's type.
    Pane paneKind() const;
    bool isChildPou() const;
    // A verb to the scene when the window is edited and has a view, and
    // (all but input help) the view has the focus.
    void forwardVerb(EditVerb verb);

    QGraphicsView* m_pView = nullptr;
    CPOU* m_pPOU = nullptr;
    CGlobalVarView* m_pGlobalView = nullptr;
    CLocaldbView* m_pLocalView = nullptr;
    bool m_bEdited = true;
    int m_nPOUType = -1;
    bool m_bViewActive = false;
    QSplitter* m_pSplitter = nullptr;
};
