#pragma once
// The work window of an LD POU, action or transition: the LD editor window
// over its whole area. Edit commands go to the diagram while it has the
// focus, else to the focused variable table of the POU.

#include "CWorkWin.h"

class CLDEditorWin;
class CLDView;
class CVarBaseView;

class CLdWorkWin : public CPouWorkWin {
    Q_OBJECT
public:
    CLdWorkWin(CPOU* pou, QWidget* parent, const QString& name, bool forward = true);
    ~CLdWorkWin() override;

    CLDEditorWin* editor() const { return m_ldEditor; }

    QWidget* getVarView() override;
    void setEdited(bool edited) override;
    bool save() override;
    void copy() override;
    void cut() override;
    void paste() override;
    void del() override;
    void undo() override;
    void redo() override;
    void F2Help() override;
    void refreshRTValue() override;
    void showRTValueField(bool show) override;
    void refreshMenuState() override;
    void setFocusInEditor() override;
    bool hasFocusInEditor() const override;
    QString GetSelectString() override;

    // A library item was double-clicked: its block goes into the diagram.
    // The item text may carry the parameter list after the name.
    void OnLibItemDoubleClicked(const QString& text);

public slots:
    void OnUpdate() override;
    void setActived(bool isActived) override;

private:
    CLDView* view() const;
    bool focusInView() const;
    // The variable table that has the focus by the routing rule, or null.
    CVarBaseView* focusedTable() const;
    void routeEdit(void (CVarBaseView::*tableOp)(), void (CLDEditorWin::*editorOp)());
    void routeHistory(bool undo);

    CLDEditorWin* m_ldEditor = nullptr;
};
