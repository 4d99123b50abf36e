#pragma once
// The work window of a CFC POU, action or transition: the CFC editor window
// over its whole area. Edit commands go to the chart while it has the
// focus, else to the variable table or page that holds it.

#include "CWorkWin.h"

class CCFCEditorWin;
class CCFCView;
class CVarBaseView;

class CCfcWorkWin : public CPouWorkWin {
    Q_OBJECT
public:
    CCfcWorkWin(CPOU* pou, QWidget* parent, const QString& name, bool forward = true, bool unused = false);
    ~CCfcWorkWin() override;

    CCFCEditorWin* editor() const { return m_cfcEditor; }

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

public slots:
    void OnUpdate() override;
    void OnStopEdit() override;
    void setActived(bool isActived) override;

protected:
    // A chart is handed to its POU before the window goes.
    void closeEvent(QCloseEvent* event) override;

private:
    CCFCView* view() const;
    bool focusInView() const;
    void routeEdit(void (CVarBaseView::*tableOp)(), void (CCFCEditorWin::*editorOp)());
    void routeHistory(bool undo);

    CCFCEditorWin* m_cfcEditor = nullptr;
};
