#pragma once
// The work window of a graphical POU (LD, CFC, SFC): the language's editor
// window over the whole area. Edit commands go to the editor while its view
// has the focus, else to the variable table that holds it; an action's or
// transition's table (its father's) takes none. The window forwards its
// edited state, activation, online refresh and menu refresh to the editor,
// ends an edit in progress through it, and hands the editor's scene to the
// language tool bars.
//
// A language's window derives from this one: its constructor makes its
// editor window (a CGraphicEditorWin) with the POU and this window as
// parent and passes it to setEditor with the title's suffix; it overrides
// what differs in its language (see docs/workbench.md).

#include "CWorkWin.h"

class CGraphicEditorWin;
class CVarBaseView;
class QGraphicsScene;
class QGraphicsView;

class CGraphicPouWorkWin : public CPouWorkWin {
    Q_OBJECT
public:
    ~CGraphicPouWorkWin() override;

    CGraphicEditorWin* graphicEditor() const { return m_graphicEditor; }
    // The scene the language tool bar's buttons act on: the editor's, while
    // the editor is of the bar's language, edited and showing a POU of that
    // language; null otherwise.
    QGraphicsScene* editorScene(int language) const;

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
    // The editor and its variable pane exist and the view has the focus.
    bool hasFocusInEditor() const override;
    QString GetSelectString() override;

public slots:
    void OnUpdate() override;
    void OnStopEdit() override;
    void setActived(bool isActived) override;

protected:
    CGraphicPouWorkWin(CPOU* pou, QWidget* parent, const QString& name);

    // Takes the editor window: the whole area with zero margins, its
    // variable jumps to doFindVarRefInfo, the title base name + type text +
    // suffix (an action or transition by its show name).
    void setEditor(CGraphicEditorWin* editor, const QString& titleSuffix);

    // Whether the editor's view holds the keyboard focus.
    bool focusInView() const;
    QGraphicsView* view() const;

    // How the window tells which local table or page has the focus: by the
    // local view's own focus query (false), or by each table's and the
    // current page's own focus (true).
    virtual bool judgesTablesByOwnFocus() const { return false; }

    // The editor's unsaved state is handed to the POU first.
    void closeEvent(QCloseEvent* event) override;

private:
    // The variable table with the focus by the routing rule, or null.
    CVarBaseView* focusedTable() const;
    // Undo or redo in the variable pane when it has the focus.
    bool paneHistory(bool undo) const;
    void routeEdit(void (CVarBaseView::*tableOp)(), void (CGraphicEditorWin::*editorOp)());
    void routeHistory(bool undo);

    CGraphicEditorWin* m_graphicEditor = nullptr;
};
