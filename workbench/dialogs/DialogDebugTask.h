#pragma once
// "设置调试任务": which task of the station is the debug task. OK makes the
// combo box's task the debug task (and notes a change); the dialog reports
// nothing.

#include <QDialog>
#include <QString>

class QComboBox;
class QLineEdit;
class QPushButton;

class DialogDebugTask : public QDialog {
    Q_OBJECT
public:
    explicit DialogDebugTask(QWidget* parent = nullptr);

    // The task chosen last (the station's debug task at first).
    QString m_strDebugTask;

public slots:
    void OnOK();
    void OnCancel();

private:
    QLineEdit* lineEdit = nullptr;
    QComboBox* comboBox = nullptr;
    QPushButton* pushButton = nullptr;
    QPushButton* pushButton_2 = nullptr;
};
