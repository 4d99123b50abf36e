#pragma once
// A second confirmation before an operation with lasting effect (a full
// compile forces an initialising download). The caller sets the title and
// the tip, calls OnInitDialog and runs the dialog through the UI seam
// (vp::ui::host().exec); a non-zero result means confirmed. "取消" is the
// default button, so Return alone does not confirm.

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

class CDlgSeconDaryConfirm : public QDialog {
    Q_OBJECT
public:
    explicit CDlgSeconDaryConfirm(QWidget* parent = nullptr);

    void SetDlgTitle(const QString& title);
    void SetTipInfo(const QString& tip);
    // Puts title and tip into the form.
    void OnInitDialog();

    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    QString tipText() const;

private:
    QString m_title;
    QString m_tip;
    QLabel* m_tipLabel = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};
