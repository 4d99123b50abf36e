#pragma once
// The work window of a CFC POU, action or transition: the CFC editor window
// over its whole area (the graphical work window's routing and forwarding).
// CFC tells the focused local table and page by their own focus.

#include "CGraphicPouWorkWin.h"

class CCFCEditorWin;

class CCfcWorkWin : public CGraphicPouWorkWin {
    Q_OBJECT
public:
    CCfcWorkWin(CPOU* pou, QWidget* parent, const QString& name, bool forward = true, bool unused = false);
    ~CCfcWorkWin() override;

    CCFCEditorWin* editor() const;

protected:
    bool judgesTablesByOwnFocus() const override { return true; }
};
