#pragma once
// Chooses a user file to send to the controller and its transfer option.
// Run through the UI seam (vp::ui::host().exec); accepted (1) only with an
// existing, readable regular file. The browse button asks through the seam's
// file dialog.

#include <QDialog>
#include <QString>

class QCheckBox;
class QLineEdit;
class QPushButton;

class CTransFileDlg : public QDialog {
    Q_OBJECT
public:
    // Transfer option bits.
    static constexpr quint8 kOverwrite = 0x01;  // replace a file of the same name on the controller

    explicit CTransFileDlg(QWidget* parent = nullptr);

    // The chosen file (absolute), after acceptance.
    QString GetFilePath() const { return m_path; }
    quint8 GetTransOption() const;

    QLineEdit* pathEdit() const { return m_edit; }
    QCheckBox* overwriteBox() const { return m_overwrite; }
    QPushButton* browseButton() const { return m_browse; }
    QPushButton* okButton() const { return m_ok; }

private slots:
    void onBrowse();
    void onOk();

private:
    QString m_path;
    QLineEdit* m_edit = nullptr;
    QCheckBox* m_overwrite = nullptr;
    QPushButton* m_browse = nullptr;
    QPushButton* m_ok = nullptr;
};
