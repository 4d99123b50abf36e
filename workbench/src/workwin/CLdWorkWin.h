#pragma once
// The work window of an LD POU, action or transition: the LD editor window
// over its whole area (the graphical work window's routing and forwarding).
// LD adds the library item double click, and its editor's focus counts
// without a variable pane.

#include "CGraphicPouWorkWin.h"

class CLDEditorWin;

class CLdWorkWin : public CGraphicPouWorkWin {
    Q_OBJECT
public:
    CLdWorkWin(CPOU* pou, QWidget* parent, const QString& name, bool forward = true);
    ~CLdWorkWin() override;

    CLDEditorWin* editor() const;

    // The diagram has the focus (whether or not there is a variable pane).
    bool hasFocusInEditor() const override;

    // A library item was double-clicked: its block goes into the diagram.
    // The item text may carry the parameter list after the name.
    void OnLibItemDoubleClicked(const QString& text);
};
