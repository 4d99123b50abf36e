#pragma once
// The modeless find dialog: a text, whole-word and case options and the
// scope (current page or whole project). OK hands them to the main window's
// find, which fills "查找结果"; the dialog then brings that dock to the
// front and closes.

#include <QDialog>
#include <QString>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CDlgFind : public QDialog {
    Q_OBJECT
public:
    explicit CDlgFind(QWidget* parent = nullptr);
    ~CDlgFind() override;

    // Back to a new find: options off, scope the current page, field empty.
    void InitDialog();
    void SetFindString(const QString& text);

    QString FindText() const { return m_strFind; }
    bool WholeWord() const { return m_bWholeWord; }
    bool CaseSensitive() const { return m_bCase; }
    bool AllProject() const { return m_bAllProject; }
    QLineEdit* FindEdit() const { return m_edit; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }
    QRadioButton* CurrentButton() const { return m_current; }
    QRadioButton* AllButton() const { return m_all; }
    QCheckBox* WordBox() const { return m_word; }
    QCheckBox* CaseBox() const { return m_case; }

signals:
    void dialogDestoyed(int dlgIndex);

public slots:
    void OnOK();
    void OnCurrentView();
    void OnAllProject();
    void onWordChecked();
    void onCaseChecked();
    void OnFindTextChanged(const QString& text);

private:
    QString m_strFind;
    bool m_bWholeWord = false;
    bool m_bCase = false;
    bool m_bAllProject = false;
    QLineEdit* m_edit = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QRadioButton* m_current = nullptr;
    QRadioButton* m_all = nullptr;
    QCheckBox* m_word = nullptr;
    QCheckBox* m_case = nullptr;
};
