#pragma once
// The graphics scene of one SFC chart: a thin dispatcher. Presses and
// double clicks become the POU's mouse operations; every editing verb of
// the editor (context menus, keys, the edit menu, the SFC tool bar) is a
// slot here that checks the online and read-only state where the verb
// changes the chart, calls the POU's verb and repaints. The root flow is
// the scene's only item and belongs to the POU.

#include <QGraphicsScene>
#include <QString>

class CSFCPOU;

class CSFCScene : public QGraphicsScene {
    Q_OBJECT
public:
    CSFCScene(CSFCPOU* pou, QObject* parent = nullptr);
    ~CSFCScene() override;

    void setEdited(bool edited) { m_bEdited = edited; }
    bool isEdited() const { return m_bEdited; }
    CSFCPOU* GetPOU() const { return m_pPOU; }
    // The POU went away before the view: its items leave the scene.
    void DetachPOU();

signals:
    void sendVarJump(QString strSelectTxt, QString strPouName);

public slots:
    void OnInsertPreviousStep();
    void OnInsertNextStep();
    void OnInsertRightAlterNative();
    void OnInsertLeftAlterNative();
    void OnInsertRightParallel();
    void OnInsertLeftParallel();
    void OnInsertTransJump();
    void OnInsertEntryAction();
    void OnInsertExitAction();
    void OnInsertSFCJump();
    void OnExtrasPasteRight();
    void OnExtrasPasteAfter();
    void OnExtrasAddLabel();
    void OnExtrasAddActionOrTrans();
    void OnExtrasStepOption();
    void OnExtrasTimeOverview();
    void OnExtrasOption();
    void OnExtrasAssociateAction();
    void OnExtrasClearActionOrTrans();
    void OnEditUndo();
    void OnEditRedo();
    void OnEditDel();
    void OnEditCut();
    void OnEditCopy();
    void OnEditPaste();
    void OnShowHideLocalView();
    void OnMenuLookForReference();
    void OnVarProperty();
    void OnHelpManager();
    int OnSelItemOnInputAssist(QString strMember);
    int OnCharOfInputAssist(QString strChar);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;

private:
    // The POU is set, the workbench idle and the POU writable.
    bool guard() const;
    void takeFocus();
    void repaint();
    // A chart verb behind focus and guard, repainted when it ran.
    void guarded(void (CSFCPOU::*verb)());

    CSFCPOU* m_pPOU = nullptr;
    bool m_bLeftPressed = false;
    bool m_bEdited = false;
};
