#pragma once
// IEC tasks and the project's task container.

#include <projdata/VpCodes.h>

#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QStringList>

class QDataStream;

class CTask {
public:
    CTask() = default;
    CTask(const CTask&) = delete;
    CTask& operator=(const CTask&) = delete;

    QString GetName() const { return m_name; }
    void SetName(const QString& name) { m_name = name; }
    // 0 cyclic, 1 state, 2 event, 3 free-running.
    qint32 GetType() const { return m_type; }
    void SetType(qint32 type) { m_type = type; }
    quint8 GetFlag() const { return m_flag; }
    void SetFlag(quint8 flag) { m_flag = flag; }
    // Cycle time in microseconds.
    qint32 GetCycle() const { return m_cycle; }
    void SetCycle(qint32 us) { m_cycle = us; }
    QString GetInnerEvent() const { return m_innerEvent; }
    void SetInnerEvent(const QString& variable) { m_innerEvent = variable; }
    quint16 GetID() const { return m_id; }
    void SetID(quint16 id) { m_id = id; }
    quint8 GetPriority() const { return m_priority; }
    void SetPriority(quint8 priority) { m_priority = priority; }
    // Watchdog time in microseconds.
    qint32 GetWatchDogTime() const { return m_watchdogTime; }
    void SetWatchDogTime(qint32 us) { m_watchdogTime = us; }
    bool IsWatchDogEnable() const { return m_watchdogEnabled; }
    void SetWatchDogEnable(bool enabled) { m_watchdogEnabled = enabled; }
    bool IsRedundancy() const { return m_redundancy; }
    void SetRedundancy(bool redundancy) { m_redundancy = redundancy; }
    qint32 GetWatchDogSensitivity() const { return m_sensitivity; }
    void SetWatchDogSensitivity(qint32 times) { m_sensitivity = times; }
    // Names of the programs the task runs, in order.
    QStringList& GetPouList() { return m_programs; }
    const QStringList& GetPouList() const { return m_programs; }
    // Names of the task's diagnosis variables in the group "TaskDiagGroup".
    QStringList& GetDiagVarList() { return m_diagVars; }
    const QStringList& GetDiagVarList() const { return m_diagVars; }

    // Inserts a program at pos (-1 or beyond the end: at the end).
    void addPou(const QString& name, int pos = -1);
    // Takes the program at pos out of the list; false when pos is outside.
    bool takeAtPou(int pos, QString& name);
    // Moves the program at from to to (QList::move semantics); true when the
    // list changed as asked.
    bool movePou(int from, int to);

    // Diagnosis: each task has a status record of 24 bytes in area 5 that the
    // runtime writes after every measured cycle; its fields are the variables
    // "<task>_<item>" of the group "TaskDiagGroup", in record order:
    // Status INT (0 running, 1 stopped, 2 halted, 6 watchdog, 7 exception),
    // Reaction INT (error reaction of the last exception), Count UDINT
    // (executed cycles), Cycle, MinCycle, MaxCycle UDINT (last, shortest,
    // longest cycle time in ms), SumCycle UDINT (sum of cycle times in ms).
    void allocDiagMem();
    void createDiagVars();
    void modDiagVarsDesc();
    // 1 when the task has diagnosis variables; offset, size and area of its record.
    int getDiagInfor(int& offset, int& size, int& area) const;
    // Byte offset in the status record of the field the diagnosis variable
    // name stands for (any letter case); -1 for any other name.
    int diagVarOffset(const QString& name) const;
    // Offsets of the record's Status and Count fields.
    static constexpr int kDiagStatusOffset = 0;
    static constexpr int kDiagCountOffset = 4;
    // Whether the diagnosis variables are the record's (names and types; a
    // task without them is fine). When they differ (projects saved with an
    // earlier list) and remake is set they are made again; reading a
    // project does that for every task, the hardware compile only asks.
    bool checkDiagnoseVersion(bool remake = true);

    // Copies every field of other (program and diagnosis lists included).
    void taskCopy(const CTask* other);
    // True when other differs in any field.
    bool taskCompare(const CTask* other) const;

    void save(QDataStream& s) const;
    bool load(QDataStream& s);

private:
    QString m_name;
    qint32 m_type = vp::TaskType::Cyclic;
    quint8 m_flag = 1;
    qint32 m_cycle = 10000;
    QString m_innerEvent;
    quint16 m_id = 0;
    quint8 m_priority = 31;
    qint32 m_watchdogTime = 500000;
    bool m_watchdogEnabled = false;
    bool m_redundancy = false;
    qint32 m_sensitivity = 1;
    QStringList m_programs;
    QStringList m_diagVars;
    int m_diagOffset = -1;
};

class CTaskContainer {
public:
    CTaskContainer() = default;
    ~CTaskContainer();
    CTaskContainer(const CTaskContainer&) = delete;
    CTaskContainer& operator=(const CTaskContainer&) = delete;

    QList<CTask*>& GetTaskList() { return m_tasks; }
    const QList<CTask*>& GetTaskList() const { return m_tasks; }
    QMap<quint16, QString>& GetIDMap() { return m_ids; }
    // The task of that name (ignoring case and surrounding blanks), or null.
    CTask* GetCurrentTask(const QString& name) const;
    // The lowest id from 1 up that no task uses; 0 when all 65535 are used.
    quint16 GetAnIdleID() const;
    QList<QString> getTaskNameList() const;
    bool DeleteTaskByName(const QString& name);
    // A new cyclic task with a free id, appended; null when the name is used.
    CTask* CreateMCTask(const QString& name);
    // Takes ownership; false (nothing taken) for a used name or id.
    bool AddTask(CTask* task);
    void Clear();

    void save(QDataStream& s) const;
    bool load(QDataStream& s);
    void swap(CTaskContainer& other);

private:
    QList<CTask*> m_tasks;
    QMap<quint16, QString> m_ids;
};

// A task travels in item data (the project tree's task items).
Q_DECLARE_METATYPE(CTask*)
