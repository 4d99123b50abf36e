#pragma once
// The new-POU dialog, also the properties of an existing POU. New: the
// caller presets the POU type from where the POU goes (ShowPouType), the
// user types a name (checked against the whole project as typed) and picks
// the language, for a function also the return type; in a library the
// alias and comment panel is offered. Languages without a registered POU
// class are disabled. Properties: constructed with the POU, name and
// language fixed. The dialog creates nothing; the caller reads
// name, type, language, return type, alias and comment after OK.

#include <QDialog>
#include <QSize>
#include <QString>

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class CPOU;

class CNewPouDlg : public QDialog {
    Q_OBJECT
public:
    // Without a parent the dialog belongs to the main window.
    explicit CNewPouDlg(CPOU* pou = nullptr, QWidget* parent = nullptr);
    ~CNewPouDlg() override;

    // 0 program, 1 function block, 2 function, 4 action.
    void SetPouType(int type) { m_pouType = type; }
    int GetPouType() const { return m_pouType; }
    // 0 LD, 1 CFC, 2 ST, 3 SFC.
    int GetPouLanguage() const { return m_pouLanguage; }
    // Checks the language's button (1 CFC, 2 ST, 3 SFC, anything else LD).
    void SetLanguage(int language);
    // Shows the preset POU type in the type buttons: the action button only
    // for 4; a function enables the return type and disables SFC.
    void ShowPouType();

    QString GetPouName() const { return m_name; }
    QString GetPouByName() const { return m_alias; }
    QString GetPouDesc() const { return m_desc; }
    QString GetReturnType() const;
    // True when alias or comment differ (any case) from the POU's, or when
    // there is no POU.
    bool IsAliasOrDescChanged() const;

public slots:
    void doTextChanged(const QString& text);
    void doAcceptByLineEdit();
    void doAccept();
    void doLanguageTypeChanged();
    void doReturnTyped();
    void doCategory();
    void doShowLibSetting();
    void onAliasLineChanged(const QString& text);

private:
    void BuildForm();
    bool IsNameAccepted(const QString& name) const;

    CPOU* m_pou = nullptr;
    int m_pouType = 0;
    int m_pouLanguage = 0;
    QString m_name;
    QString m_alias;
    QString m_desc;
    // No language has a POU class: nothing can be made.
    bool m_noLanguage = false;
    QSize m_compactSize;
    QSize m_fullSize;

    QLineEdit* m_nameEdit = nullptr;
    QGroupBox* m_typeGroup = nullptr;
    QRadioButton* m_prgButton = nullptr;
    QRadioButton* m_fbButton = nullptr;
    QRadioButton* m_funButton = nullptr;
    QRadioButton* m_actionButton = nullptr;
    QPushButton* m_returnTypeButton = nullptr;
    QLineEdit* m_returnTypeEdit = nullptr;
    QGroupBox* m_languageGroup = nullptr;
    QRadioButton* m_ldButton = nullptr;
    QRadioButton* m_stButton = nullptr;
    QRadioButton* m_cfcButton = nullptr;
    QRadioButton* m_sfcButton = nullptr;
    QPushButton* m_libSetButton = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QFrame* m_libPanel = nullptr;
    QLineEdit* m_aliasEdit = nullptr;
    QLineEdit* m_commentEdit = nullptr;
};
