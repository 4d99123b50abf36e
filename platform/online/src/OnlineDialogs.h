#pragma once
// The online container's own small dialogs: communication settings,
// controller control and the list of forced variables. They run through the
// UI seam (vp::ui::host().exec).

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

// Address, port, time-out and access of the controller connection.
class CDlgCommSetting : public QDialog {
    Q_OBJECT
public:
    explicit CDlgCommSetting(QWidget* parent = nullptr);

    // editAddress false: no document, only time-out and access apply.
    void setValues(const QString& address, quint16 port, int timeoutMs, int loginMode, bool editAddress);
    quint32 address() const { return m_address; }
    quint16 port() const;
    int timeoutMs() const;
    int loginMode() const;

    void accept() override;

private:
    QLineEdit* m_addressEdit;
    QSpinBox* m_port;
    QSpinBox* m_timeout;
    QComboBox* m_access;
    QLabel* m_error;
    quint32 m_address = 0;
};

// Buttons that start, stop and reset the program of the controller.
class CDlgControl : public QDialog {
    Q_OBJECT
public:
    explicit CDlgControl(QWidget* parent = nullptr);

signals:
    void runRequested();
    void stopRequested();
    void warmResetRequested();
    void coldResetRequested();
    void hotResetRequested();
};

// The forced variables with their values.
class CDlgForceVarList : public QDialog {
    Q_OBJECT
public:
    explicit CDlgForceVarList(const QList<QPair<QString, QString>>& rows, QWidget* parent = nullptr);
};

// Parses "a.b.c.d" into a 32-bit address, most significant byte first.
bool parseIPv4(const QString& text, quint32& address);
