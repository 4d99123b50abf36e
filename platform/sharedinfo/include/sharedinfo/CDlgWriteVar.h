#pragma once
// Writes or forces one elementary variable online (the double click on a
// value in an editor or the watch list). It shows the variable's name,
// type and online value and takes a new value (TRUE/FALSE for BOOL):
//   "写入" writes the value once,
//   "强制" forces it (only when the target supports forcing and the
//          variable, or the array holding it, is marked forcible: the
//          compiled program keeps a force only there),
//   "释放" ends the force of this variable,
//   "预置" presets the value for the Online menu's Write and Force, which
//          send every preset value at once (shown as "预置值"),
// each through the station's online container, and then closes (accepted).
// Refused, with a message and the dialog left open: a project that is not
// online, a read-only login ("权限不足！"), a read-only (CONSTANT) variable,
// a value the type cannot take, a failed request. A structured variable, or
// a name that names none, cannot be written: the dialog only says so.
// Runs through the UI seam (vp::ui::host().exec).

#include <QDialog>
#include <QPointer>
#include <QString>

#include <projdata/CBaseDB.h>
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

class CDlgWriteVar : public QDialog {
    Q_OBJECT
public:
    explicit CDlgWriteVar(QWidget* parent = nullptr);
    explicit CDlgWriteVar(CBaseDB* var, QWidget* parent = nullptr);
    // The editors' form; the flag is not used.
    CDlgWriteVar(CBaseDB* var, bool fromDiagram, QWidget* parent);

    // The variable by its full name ("MAIN.X", "GV.S.A", "MAIN.FB1.Q").
    void setFullVarName(const QString& fullName);
    CBaseDB* variable() const { return m_var.data(); }
    QString fullName() const { return m_fullName; }

    // The value as entered (TRUE/FALSE for BOOL).
    QString value() const;
    void setValue(const QString& value);

    // The three operations, as the buttons run them; true when the online
    // container took the request.
    bool Write();
    bool Force();
    bool Release();
    bool Preset();

    QPushButton* writeButton() const { return m_write; }
    QPushButton* forceButton() const { return m_force; }
    QPushButton* releaseButton() const { return m_release; }
    QPushButton* presetButton() const { return m_preset; }
    QPushButton* closeButton() const { return m_close; }
    QLabel* onlineValueLabel() const { return m_online; }
    QLabel* presetValueLabel() const { return m_presetValue; }

public slots:
    // The online value shown again.
    void refreshValue();

private:
    void build();
    void bind(CBaseDB* var, const QString& fullName);
    // Why the variable cannot be written now; empty when it can.
    QString refusal(bool force) const;
    bool run(int operation);
    // Writes (force: forces) the entered value.
    bool send(bool force);

    QPointer<CBaseDB> m_var;
    QString m_fullName;
    bool m_bool = false;
    QLabel* m_name = nullptr;
    QLabel* m_type = nullptr;
    QLabel* m_online = nullptr;
    QLabel* m_presetValue = nullptr;
    QLabel* m_note = nullptr;
    QStackedWidget* m_input = nullptr;
    QComboBox* m_boolValue = nullptr;
    QLineEdit* m_textValue = nullptr;
    QPushButton* m_write = nullptr;
    QPushButton* m_force = nullptr;
    QPushButton* m_release = nullptr;
    QPushButton* m_preset = nullptr;
    QPushButton* m_close = nullptr;
};
