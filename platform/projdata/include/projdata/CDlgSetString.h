#pragma once
// The string-length dialog: asks for the length n of STRING(n).

#include <QDialog>

class QSpinBox;

class CDlgSetString : public QDialog {
    Q_OBJECT
public:
    explicit CDlgSetString(int initialLength = 80, QWidget* parent = nullptr);

    int GetStringLength() const;
    void SetStringLength(int length);
    QSpinBox* lengthBox() const { return m_length; }

private:
    QSpinBox* m_length;
};
