#pragma once
// The editor window of one LD POU: the variable table above the diagram in
// a vertical splitter (the diagram alone for LD actions and transitions,
// whose parent's table is kept aside for the online operations). The
// workbench's LD work window hosts it, forwards its edit commands (they
// reach the diagram only while it has the focus), switches the online
// values and asks it to refresh the edit menu and the LD tool bar. What all
// graphical editor windows share is CGraphicEditorWin; this class adds the
// LD view, its scene's commands and the LD menu rules.

#include <iec/CGraphicEditorWin.h>

class CLDPOU;
class CLDView;
class CPOU;

class CLDEditorWin : public CGraphicEditorWin {
    Q_OBJECT
public:
    CLDEditorWin(CPOU* pou, QWidget* parent = nullptr);
    ~CLDEditorWin() override;

    int language() const override { return 0; }
    CLDView* getLdView() const;
    void libMgrDoubleClicked(const QString& name);

    // One active flag for both calls: the work window's activation and the
    // editor interface's; becoming active lays the diagram out for the
    // current zoom.
    void setActived(bool active) override;
    bool getActived() override { return IsViewActived(); }

    bool viewIsEdited() const override;

protected:
    CPOU* castPou(CPOU* pou) const override;
    QGraphicsView* createView() override;
    void sceneVerb(EditVerb verb) override;
    void viewSetEdited(bool edited) override;
    void viewSetOffLine(bool online) override;
    void viewSetShow(bool show) override;
    void viewRefreshRtValue() override;
    void updateViewActions(CEditorMainWinBase* main) override;
    // The table sets the edit menu's actions only; the zoom goes off with
    // the tool bar.
    QMap<int, QAction*> paneActions(CEditorMainWinBase* main) const override;
    void disableViewActions(CEditorMainWinBase* main) override;
    // The table shows fresh values whether or not the window is active.
    bool paneRefreshNeedsActive() const override { return false; }
    int viewStretch() const override { return 3; }
};
