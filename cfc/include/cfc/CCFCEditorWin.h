#pragma once
// The widget the workbench puts into a work window to edit one CFC POU: the
// variable pane above the chart view in a vertical splitter. It forwards the
// workbench's edit verbs to the chart while the chart has the focus, drives
// the online refresh of pane and chart and updates the enabled state of the
// workbench's edit and CFC tool bar actions.

#include <iec/CEditor.h>

#include <QWidget>

class CCFCPOU;
class CCFCView;
class CGlobalVarView;
class CLocaldbView;
class CPOU;
class QSplitter;

class CCFCEditorWin : public QWidget, public CEditor {
    Q_OBJECT
public:
    CCFCEditorWin(CPOU* pou, QWidget* parent = nullptr);
    ~CCFCEditorWin() override;

    virtual bool save();
    virtual CPOU* getPou();
    virtual void setPou(CPOU* pou);

    void cut();
    void copy();
    void paste();
    void del();
    void undo();
    void redo();
    void F2Help();
    void setEdited(bool edited);
    bool IsEdited() const { return m_bEdited; }
    void setInactiveView(bool active);
    bool IsViewActived() const { return m_bViewActive; }
    QWidget* getVarWin() const;
    CCFCView* getCFCView() const { return m_pView; }
    QSplitter* splitter() const { return m_pSplitter; }
    void OnUpdate();
    void refreshRtValue();
    void showRTValueField(bool show);
    void refreshMenuState();

signals:
    void sendVarJump(QString strSelectTxt, QString strPouName);

protected:
    void initUi();
    void initVar();

private:
    bool chartHasFocus() const;
    int paneKind() const;  // 0 global pane, 1 local pane, -1 none

    CCFCView* m_pView = nullptr;
    CCFCPOU* m_pPOU = nullptr;
    CGlobalVarView* m_pGlobalView = nullptr;
    CLocaldbView* m_pLocalView = nullptr;
    bool m_bEdited = true;
    quint8 m_nPOUType = 0;
    bool m_bViewActive = false;
    QSplitter* m_pSplitter = nullptr;
};
