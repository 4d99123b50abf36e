#pragma once

#include <QToolButton>

// A side-bar button that stands for a hidden dock. It is made without text;
// the main window sets the dock's title later. A click emits
// sendClick(text()) with the text the button has at that moment.
class CDockButton : public QToolButton {
    Q_OBJECT
public:
    explicit CDockButton(QWidget* parent = nullptr);
    ~CDockButton() override;

signals:
    void sendClick(QString text);
};
