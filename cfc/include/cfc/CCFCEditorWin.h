#pragma once
// The widget the workbench puts into a work window to edit one CFC POU: the
// variable pane above the chart view in a vertical splitter. It forwards the
// workbench's edit verbs to the chart while the chart has the focus, drives
// the online refresh of pane and chart and updates the enabled state of the
// workbench's edit and CFC tool bar actions. What all graphical editor
// windows share is CGraphicEditorWin; this class adds the chart view, its
// scene's verbs and the chart's menu rules.

#include <iec/CGraphicEditorWin.h>

class CCFCView;
class CPOU;

class CCFCEditorWin : public CGraphicEditorWin {
    Q_OBJECT
public:
    CCFCEditorWin(CPOU* pou, QWidget* parent = nullptr);
    ~CCFCEditorWin() override;

    int language() const override { return 1; }
    CCFCView* getCFCView() const;
    // Commits an open text edit of the chart.
    void StopEdit() override;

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
};
