#pragma once
// The work window of an SFC POU: the SFC editor window over its whole area
// (the graphical work window's routing and forwarding). Copy goes to the
// chart only when the editor holds its POU; closing the window also closes
// the windows of the chart's actions and transitions, unless the workbench
// closes every window anyway.

#include "CGraphicPouWorkWin.h"

class CSFCEditorWin;

class CSfcWorkWin : public CGraphicPouWorkWin {
    Q_OBJECT
public:
    CSfcWorkWin(CPOU* pou, QWidget* parent, const QString& name, bool forward = true, bool unused = false);
    ~CSfcWorkWin() override;

    CSFCEditorWin* editor() const;
    void copy() override;

protected:
    void closeEvent(QCloseEvent* event) override;
};
