#pragma once
// The frameless editor the chart lays over a text while it is edited in
// place (step name, transition text, jump target, action time, label, a
// title-block field). Return or Enter and a lost focus end the edit (the
// POU turns a changed text into one command); a "." opens the input
// assistant on the members of the name before it. Mouse work inside the
// editor never ends the edit.

#include <QTextEdit>

class CInputAssistant;
class CSFCPOU;

class CSFCModifyTextEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit CSFCModifyTextEdit(QWidget* parent = nullptr);
    ~CSFCModifyTextEdit() override;

    void SetPOU(CSFCPOU* pou) { m_pPOU = pou; }
    CSFCPOU* GetPOU() const { return m_pPOU; }
    // Frameless, no wrapping, centred, sized and placed by rect (the
    // parent's coordinates), the POU's font; the assistant's choices go to
    // the POU's scene.
    void InitEditor(CSFCPOU* pou, QRectF rect);
    // Anchor at start, cursor at end.
    void SelectText(int start, int end);
    bool IsEndedByEnter() const { return m_bEndedByEnter; }
    bool IsAssistantOpen() const { return m_bAssistantOpen; }
    CInputAssistant* Assistant() const { return m_pAssistant; }

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    CInputAssistant* m_pAssistant = nullptr;
    CSFCPOU* m_pPOU = nullptr;
    bool m_bAssistantOpen = false;
    bool m_bMousePressed = false;
    bool m_bEndedByEnter = false;
};
