#pragma once
// The dialog of the automatic declaration (CGlobalFunc::AutoVarDeclare): a
// name that the user typed into an editor is not declared; the dialog
// proposes a declaration (name, type, section or global group, initial
// value, comment, KKS) and checks it before it closes with "确定": a valid
// identifier, free in the chosen scope, and a type the model can make.
// A refused check shows why through the UI seam and keeps the dialog open.

#include <QDialog>
#include <QString>
#include <QStringList>

class CPOU;
class QComboBox;
class QLineEdit;
class QPushButton;

class CDlgAutoVarDeclare : public QDialog {
    Q_OBJECT
public:
    // pou: where the name was typed (for an action or transition, its
    // parent declares). type: the proposed type ("" lets the dialog choose
    // BOOL); instance: the name stands for an instance of that type.
    CDlgAutoVarDeclare(const QString& name, const QString& type, CPOU* pou, bool instance,
                       QWidget* parent = nullptr);

    // The scope entries: sections of the declaring POU, then "VAR_GLOBAL"
    // of each global group ("VAR_GLOBAL (GV_Group)").
    struct Scope {
        QString text;
        int kind;          // vp::VarKind
        QString group;     // the global group for VAR_GLOBAL, else empty
    };
    const QList<Scope>& scopes() const { return m_scopes; }

    QString name() const;
    QString type() const;
    Scope scope() const;
    QString initValue() const;
    QString comment() const;
    QString kks() const;

    void setComment(const QString& comment);
    void setKks(const QString& kks);

    QLineEdit* nameEdit() const { return m_name; }
    QComboBox* typeBox() const { return m_type; }
    QComboBox* scopeBox() const { return m_scope; }
    QLineEdit* initEdit() const { return m_init; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

    // The POU whose tables take a local declaration.
    static CPOU* declaringPou(CPOU* pou);
    // Why the current entries cannot be declared; empty when they can.
    QString problem() const;

public slots:
    void accept() override;

private:
    CPOU* m_pou = nullptr;
    QList<Scope> m_scopes;
    QLineEdit* m_name = nullptr;
    QComboBox* m_type = nullptr;
    QComboBox* m_scope = nullptr;
    QLineEdit* m_init = nullptr;
    QLineEdit* m_comment = nullptr;
    QLineEdit* m_kks = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};
