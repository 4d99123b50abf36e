#pragma once
// The widget the workbench puts into the work window of an SFC POU: the
// variable pane above the chart view in a vertical splitter (the graphical
// editor window's frame). This class adds the chart view, its scene's
// verbs and the chart's menu rules.

#include <iec/CGraphicEditorWin.h>

class CSFCView;
class CPOU;

class CSFCEditorWin : public CGraphicEditorWin {
    Q_OBJECT
public:
    CSFCEditorWin(CPOU* pou, QWidget* parent = nullptr);
    ~CSFCEditorWin() override;

    int language() const override { return 3; }
    CSFCView* getSFCView() const;
    // Ends every edit state of the chart (the pick list's row applied).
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
