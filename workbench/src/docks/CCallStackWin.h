#pragma once
// "调用栈": at a halt, the chain of POU calls the station holds for the
// stop, with the line and the FB instance of each; a double click opens
// the ST code of a call at its line.

#include <QTableWidget>
#include <QWidget>

class QLabel;

namespace vp::dock {
// The line a halt of the POU (name as the compile container names it) shows
// at: its own, or for the POU's end (0xFFFF) the last line of its text; 0
// when there is no text line to show.
int ShownLine(const QString& pouName, int line);
}  // namespace vp::dock

class CCallStackTable : public QTableWidget {
    Q_OBJECT
public:
    explicit CCallStackTable(QWidget* parent = nullptr);
    // Opens the POU (or SFC action) of a call at the line; the executing
    // POU's row also marks the current execution line. False when nothing
    // was opened.
    bool GoToCallPosition(const QString& name, int line);
    static QString LastToolTip();

public slots:
    void doShowPouNameTip(int row, int col);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

class CCallStackWin : public QWidget {
    Q_OBJECT
public:
    explicit CCallStackWin(QWidget* mainWin = nullptr);

    void RefreshCallStack();
    // The former row count.
    int ClearCallStack();

    CCallStackTable* Table() const { return m_table; }
    QLabel* TaskLabel() const { return m_label; }

private:
    CCallStackTable* m_table = nullptr;
    QLabel* m_label = nullptr;
};
