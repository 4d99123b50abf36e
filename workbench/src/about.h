#pragma once
// The About dialog of the Help menu.

#include <QDialog>

class QLabel;
class QPushButton;

class about : public QDialog {
    Q_OBJECT
public:
    explicit about(QWidget* parent = nullptr);
    ~about() override;

    // The version text shown in the dialog.
    static QString VersionText();

public slots:
    void closedlg();

private:
    QLabel* img_lab = nullptr;
    QLabel* icon_lab = nullptr;
    QLabel* txt_lab = nullptr;
    QPushButton* OkButton = nullptr;
};
