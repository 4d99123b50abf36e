#pragma once
// The in-place text editor laid over a text of the LD diagram (an operand,
// a box type or instance name, a label, a comment, a KKS code). Return or a
// focus loss commits it through the scene; Tab does nothing; a "." after an
// operand opens the member list, typing a box type name the name
// completion list (Return, Up and Down then go to the list).

#include <QListWidget>
#include <QPointer>
#include <QStringList>
#include <QTextEdit>

#include <sharedinfo/CAutoCompleteListCtrl.h>
class CInputAssistant;
class CLDScene;
class CLDView;

// Selects the characters from start to end of the editor's text.
void SelectTextRange(QTextEdit* edit, int start, int end);

// The editor's own list of choices (icons on a 60 x 60 grid): a double click
// hands the chosen row to the editor (EditSelected), a key goes back to the
// editor; either closes the list, and so does a focus loss. The LD editor
// itself puts nothing into it.
class CAssistList : public QListWidget {
    Q_OBJECT
public:
    explicit CAssistList(QWidget* parent = nullptr);

signals:
    void EditSelected(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};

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
    CAssistList* assistList() { return &m_assistList; }
    // The prefix parts SelCommand writes before a chosen item.
    QStringList& pathList() { return m_pathList; }
    CInputAssistant* memberAssistant() const { return m_pAssistant; }
    // The LD view the editor lies in (its parent or its parent's parent).
    CLDView* ldView() const;
    CLDScene* ldScene() const;

public slots:
    // A network comment or the POU comment being typed: the diagram lays the
    // edited text out live and the editor takes the comment's new size.
    void textAreaChanged();
    // The assist list's row index chosen: the path parts but the last, each
    // followed by ".", then the item's text become the text.
    void SelCommand(int index);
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
    void closeEvent(QCloseEvent* event) override;

private:
    bool inputAllowed() const;
    void openMemberList(int pos);

    bool m_bFocusIn = true;
    CAssistList m_assistList;
    QStringList m_pathList;
    bool m_bMouse = false;
    bool m_bUndo = false;
    bool m_bRedo = false;
    bool m_bKey = false;
    CInputAssistant* m_pAssistant = nullptr;
    QPointer<CAutoCompleteListCtrl> m_pComplete;
};
