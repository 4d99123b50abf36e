#pragma once
// The lock page: one button locks an unlocked controller and unlocks a
// locked one with a code of 6 to 16 digits. The library's lock export opens
// and closes its own link.

#include <QWidget>

class ControlLock : public QWidget
{
    Q_OBJECT
public:
    explicit ControlLock(QWidget* parent = nullptr);

public slots:
    void on_CtrlLock_clicked();
};
