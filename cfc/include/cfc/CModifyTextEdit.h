#pragma once
// The one-line editor the chart places over a text while the user edits it
// in place: an element text, an instance name, an alias or a comment row.
// Enter or a lost focus asks the scene to commit (queued, so the commit runs
// after the event); the commit itself is the POU's.

#include <QPoint>
#include <QPointer>
#include <QTextEdit>

class CCFCElement;
class CCFCPOU;
class QTimer;
#include <sharedinfo/CAutoCompleteListCtrl.h>
#include <sharedinfo/CInputAssistant.h>

class CModifyTextEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit CModifyTextEdit(QWidget* parent = nullptr);
    ~CModifyTextEdit() override;

    void InitEdit(CCFCPOU* pou, double x, double y, double width, double height);
    void SetBoxNameEdit(bool on) { m_bBoxName = on; }
    bool IsBoxNameEdit() const { return m_bBoxName; }
    void SelectRange(int start, int end);
    bool HasSelectedText() const;
    void ReleaseHelpers();
    void SetScenePos(const QPoint& p) { m_scenePos = p; }
    QPoint GetScenePos() const { return m_scenePos; }
    // The box-name completion list (null until a box name was typed).
    CAutoCompleteListCtrl* CompletionList() const { return m_pList; }
    void HideCompletion();
    // The member list opened after "." (null before the first one).
    CInputAssistant* Assistant() const { return m_pAssistant; }

signals:
    void SendCFCEditState();
    void SendSetFocus();

public slots:
    void OnModifyListFocusOut();
    void OnTextChang();
    void OnDealCompleteListCtrlRep(QString BoxName);
    // Online, every 200 ms: the edited input's or output's displayed value
    // text in the editor, placed over the text again.
    void OnUpdateTextContent();

protected:
    bool event(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    bool editable() const;

    QPoint m_scenePos;
    CCFCPOU* m_pPOU = nullptr;
    bool m_bBoxName = false;
    CCFCElement* m_pElement = nullptr;
    bool m_bReleased = false;
    bool m_bKeyTyped = false;
    QPointer<CAutoCompleteListCtrl> m_pList;
    QPointer<CInputAssistant> m_pAssistant;
    bool m_bIgnoreFocusOut = false;
    QTimer* m_pTimer = nullptr;  // online only
    void openAssistant(int position, const QString& before);
};
