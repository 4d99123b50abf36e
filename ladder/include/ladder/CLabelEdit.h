#pragma once
// The in-place text editor laid over a text of the LD diagram (an operand,
// a box type or instance name, a label, a comment, a KKS code). Return or a
// focus loss commits it through the scene; Tab does nothing; a "." after an
// operand opens the member list, typing a box type name the name
// completion list (Return, Up and Down then go to the list).

#include <QPointer>
#include <QTextEdit>

#include <sharedinfo/CAutoCompleteListCtrl.h>
class CInputAssistant;
class CLDScene;
class CLDView;

class CLabelEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit CLabelEdit(QWidget* parent = nullptr);
    ~CLabelEdit() override;
    // Selects the characters [start, start + length).
    void SelectTextRange(int start, int length);

    bool isUndoAvailable() const { return m_bUndo; }
    bool isRedoAvailable() const { return m_bRedo; }
    CAutoCompleteListCtrl* completionList() const { return m_pComplete; }
    CInputAssistant* memberAssistant() const { return m_pAssistant; }
    // The LD view the editor lies in (its parent or its parent's parent).
    CLDView* ldView() const;
    CLDScene* ldScene() const;

public slots:
    // A network comment or the POU comment being typed: the diagram lays the
    // edited text out live and the editor takes the comment's new size.
    void textAreaChanged();
    void setUndoAvailable(bool available) { m_bUndo = available; }
    void setRedoAvailable(bool available) { m_bRedo = available; }
    void OnTextChang();
    void OnDealCompleteListCtrlRep(QString BoxName);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool inputAllowed() const;
    void openMemberList(int pos);

    bool m_bFocusIn = true;
    bool m_bMouse = false;
    bool m_bUndo = false;
    bool m_bRedo = false;
    bool m_bKey = false;
    CInputAssistant* m_pAssistant = nullptr;
    QPointer<CAutoCompleteListCtrl> m_pComplete;
};
