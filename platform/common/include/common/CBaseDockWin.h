#pragma once

#include <QDockWidget>

class QLabel;
class QToolButton;

// A dock window whose title bar carries the title and a hide button. The
// button does not hide the dock itself: it emits emitTabHide(true), and the
// main window hides the dock and puts a button for it on a side bar.
// Dragging and double-clicking the title bar float and dock as usual.
class CBaseDockWin : public QDockWidget {
    Q_OBJECT
public:
    explicit CBaseDockWin(const QString& title, QWidget* parent = nullptr);
    ~CBaseDockWin() override;

    QToolButton* hideButton() const;

signals:
    void emitTabHide(bool hide);

private:
    QLabel* m_titleLabel;
    QToolButton* m_hideButton;
};
