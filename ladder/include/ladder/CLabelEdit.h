#pragma once
// The in-place text editor that the elements open over a found text.

#include <QTextEdit>

class CLabelEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit CLabelEdit(QWidget* parent = nullptr);
    // Selects the characters [start, start + length).
    void SelectTextRange(int start, int length);
};
