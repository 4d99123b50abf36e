#pragma once
// The ST text widget: a QScintilla editor with a line-number margin, a
// breakpoint margin (a click toggles), the current-execution arrow, error
// marks, the colours of the ST tokenizer and online values at line ends.
// Lines are counted from 1 in every member.

#include <Qsci/qsciscintilla.h>

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

class CSTLexer;
class QContextMenuEvent;
class QMenu;
class QWidget;

class CSTTextEdit : public QsciScintilla {
    Q_OBJECT
public:
    enum Margin { LineNumberMargin = 0, BreakpointMargin = 1 };
    enum Marker { BreakpointOn = 0, BreakpointOff = 1, ExecutionArrow = 2, ErrorLine = 3 };
    static constexpr int kErrorIndicator = 8;

    explicit CSTTextEdit(QWidget* parent = nullptr);
    ~CSTTextEdit() override;

    CSTLexer* stLexer() const { return m_lexer; }

    // Breakpoint marks: each line, enabled or not.
    void setBreakpointMarks(const QList<QPair<int, bool>>& lines);
    QList<QPair<int, bool>> breakpointMarks() const;
    // Lines with errors: marked in the margin and underlined.
    void setErrorLines(const QList<int>& lines);
    QList<int> errorLines() const;
    // The current execution line (0: none).
    void setExecutionLine(int line);
    int executionLine() const { return m_executionLine; }

    // "//" at the start of every selected line (or the cursor's line), or
    // taken away again; one undo step.
    void commentLines(bool comment);

    // Online values shown at the right end of their lines.
    void setLineValues(const QMap<int, QString>& values);
    const QMap<int, QString>& lineValues() const { return m_lineValues; }

    // Colours the whole text now (normally done as it is shown).
    void colouriseAll();

    // The editor's own context menu (undo, redo, cut, copy, paste, delete,
    // select all) with the texts of the workbench's Edit menu; the caller
    // owns it.
    QMenu* contextMenu();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

signals:
    // A click into the breakpoint margin.
    void breakpointClicked(int line);

private:
    QList<int> linesWithMarker(int marker) const;

    CSTLexer* m_lexer = nullptr;
    QWidget* m_valueOverlay = nullptr;
    int m_executionLine = 0;
    QMap<int, QString> m_lineValues;
};
