#pragma once
// The task dialog: name, type (cyclic, state-triggered, event-triggered,
// full speed), priority, redundancy, run cycle, trigger variable and
// watchdog of one task. It only collects and checks the values; the project
// tree writes them into the task. Times are milliseconds in the widgets and
// microseconds on the accessors.

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class CTaskDlg : public QDialog {
    Q_OBJECT
public:
    explicit CTaskDlg(QWidget* parent = nullptr);
    ~CTaskDlg() override;

    QString GetTaskName() const;
    void SetTaskName(const QString& name);
    int GetTaskType() const;
    // Selects the type's entry (the first when none has it) and arranges the
    // widgets for it.
    void SetTaskType(int type);
    qint32 GetCycle() const;
    void SetCycle(qint32 us);
    int GetPriority() const;
    void SetPriority(int priority);
    QString GetEventVarName() const;
    // Also remembered: a switch back to a triggered type brings it back.
    void SetEventVarName(const QString& name);
    qint32 GetWatchDogTime() const;
    void SetWatchDogTime(qint32 us);
    int GetWatchDogSensitivity() const;
    void SetWatchDogSensitivity(int times);
    bool IsWatchDogEnable() const;
    void SetWatchDogEnable(bool enable);
    bool IsRedundancy() const;
    void SetRedundancy(bool redundancy);
    bool GetTaskFlag() const { return true; }

    QPushButton* OkButton() const { return m_ok; }

public slots:
    void doOk();
    void doTaskNameChanged(const QString& name);
    virtual void doChangedRunType(int index);
    void dochangeWatchDogEditState();

protected:
    // Ranges and defaults of the spin boxes (the target's minimum cycle).
    void SetRanges();
    void ArrangeForType(int type);

    QString m_startName;
    QString m_eventVarName;

    QLineEdit* m_name = nullptr;
    QComboBox* m_type = nullptr;
    QSpinBox* m_priority = nullptr;
    QLabel* m_redundancyLabel = nullptr;
    QCheckBox* m_redundancy = nullptr;
    QLabel* m_cycleLabel = nullptr;
    QSpinBox* m_cycle = nullptr;
    QLabel* m_cycleUnit = nullptr;
    QLabel* m_eventLabel = nullptr;
    QLineEdit* m_event = nullptr;
    QGroupBox* m_watchGroup = nullptr;
    QCheckBox* m_watchEnable = nullptr;
    QSpinBox* m_watchTime = nullptr;
    QSpinBox* m_sensitivity = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;

private:
    // The check of a trigger variable (state or event task); the message
    // when it fails.
    bool CheckEventVariable(const QString& text, QString& message) const;
    void Refuse(const QString& text);
};

// A new task: priority 31, OK only once a free valid name is typed.
class CNewTaskDlg : public CTaskDlg {
    Q_OBJECT
public:
    explicit CNewTaskDlg(QWidget* parent = nullptr);
};

// An existing task, named by the caller.
class CEditTaskDlg : public CTaskDlg {
    Q_OBJECT
public:
    explicit CEditTaskDlg(const QString& taskName, QWidget* parent = nullptr);

public slots:
    void doChangedRunType(int index) override;
};
