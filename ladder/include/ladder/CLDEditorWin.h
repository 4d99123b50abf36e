#pragma once
// The editor window of one LD POU: the variable table above the diagram in
// a vertical splitter (the diagram alone for LD actions and transitions,
// whose parent's table is kept aside for the online operations). The
// workbench's LD work window hosts it, forwards its edit commands (they
// reach the diagram only while it has the focus), switches the online
// values and asks it to refresh the edit menu and the LD tool bar.

#include <iec/CEditor.h>

#include <QWidget>

class CGlobalVarView;
class CLDPOU;
class CLDView;
class CLocaldbView;
class CPOU;
class QSplitter;

class CLDEditorWin : public QWidget, public CEditor {
    Q_OBJECT
public:
    CLDEditorWin(CPOU* pou, QWidget* parent = nullptr);
    ~CLDEditorWin() override;

    void initUi();
    void initVar();
    CLDView* getLdView() const { return m_pView; }
    QSplitter* splitter() const { return m_pSplitter; }
    virtual bool save() { return false; }
    virtual CPOU* getPou();
    virtual void setPou(CPOU* pou);
    void setEdited(bool edited);
    bool IsEdited() const { return m_bEdited; }
    // The variable table: the POU's, or for an action or transition its parent's.
    QWidget* getVarWin() const;

    void cut();
    void copy();
    void paste();
    void del();
    void undo();
    void redo();
    void F2Help();
    void libMgrDoubleClicked(const QString& name);

    void refreshRtValue();
    void showRTValueField(bool show);
    void OnUpdate();
    void setActived(bool active) override;
    void setInactiveView(bool active);
    void refreshMenuState();

signals:
    void sendVarJump(QString strSelectTxt, QString strPouName);

private:
    // The type that picks the variable table: the POU's, or its parent's.
    int tableType() const;
    bool diagramHasFocus() const;

    CLDView* m_pView = nullptr;
    CLDPOU* m_pPOU = nullptr;
    CGlobalVarView* m_pGlobalView = nullptr;
    CLocaldbView* m_pLocalView = nullptr;
    QSplitter* m_pSplitter = nullptr;
    bool m_bEdited = true;
    signed char m_nPOUType = -1;
};
