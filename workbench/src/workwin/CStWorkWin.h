#pragma once
// The work window of an ST or IL POU: the ST editor window over its whole
// area. Edit commands go to the text or to the variable view by focus.

#include "CWorkWin.h"

class CSTEditorWin;
class CLocaldbView;
class CVarBaseView;

class CStWorkWin : public CPouWorkWin {
    Q_OBJECT
public:
    CStWorkWin(CPOU* pou, QWidget* parent, const QString& name, bool forward = true, bool noLayout = false);
    ~CStWorkWin() override;

    CSTEditorWin* editor() const { return m_stEditor; }

    QWidget* getVarView() override;
    void setEdited(bool edited) override;
    void setShow(bool show) override;
    void doComment() override;
    void doUncomment() override;
    bool save() override;
    bool load() override;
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
    void setFocusInVarView() override;
    bool hasFocusInEditor() const override;
    bool hasFocusInVarView() const override;

    virtual int doEditorEnableBP(int line);
    virtual int doEditorDisableBP(int line);
    // Sets up the breakpoint markers of the editor; the main window calls it
    // once the window is registered.
    virtual void InitBP();
    bool Replace(const QString& find, const QString& replace, bool wholeWord, bool matchCase, quint8& mode);
    QString GetSelectString() override;

public slots:
    void OnUpdate() override;
    void setActived(bool isActived) override;
    void doSearch();
    void doReplace();

private:
    // The focused variable table by the routing rule (table 1 only for a
    // function block), or null.
    CVarBaseView* focusedTable() const;
    CLocaldbView* localView() const;
    void routeEdit(void (CVarBaseView::*tableOp)(), void (CSTEditorWin::*editorOp)());
    // Undo (or redo) of the text or of the variable view, by focus.
    void routeHistory(bool undo);
    void triggerAction(int id);

    CSTEditorWin* m_stEditor = nullptr;
};
