#pragma once
// Breakpoints: the breakpoint where execution stopped, the source breakpoint
// container filled by the compiler, and the user breakpoints of text POUs.

#include <QList>
#include <QMap>
#include <QString>

class QDataStream;

class CBreakPoint {
public:
    CBreakPoint(quint16 pouIndex = 0, quint16 line = 0, int type = 0);

    quint16 GetPouIndex() const { return m_pouIndex; }
    void SetPouIndex(quint16 index) { m_pouIndex = index; }
    quint16 GetLineNum() const { return m_line; }
    void SetLineNum(quint16 line) { m_line = line; }
    QString GetPouName() const { return m_pouName; }
    void SetPouName(const QString& name) { m_pouName = name; }
    bool GetBPEnable() const { return m_enabled; }
    void SetBPEnable(bool enabled) { m_enabled = enabled; }
    int GetBPType() const { return m_type; }
    void SetBPType(int type) { m_type = type; }
    quint16 GetExeCount() const { return m_exeCount; }
    void SetExeCount(quint16 count) { m_exeCount = count; }
    QString GetCallFrontInstanceName() const { return m_instanceName; }
    void SetCallFrontInstanceName(const QString& name) { m_instanceName = name; }
    QString GetCallFrontRefName() const { return m_refName; }
    void SetCallFrontRefName(const QString& name) { m_refName = name; }

private:
    quint16 m_pouIndex;
    quint16 m_line;
    int m_type;
    QString m_pouName;
    bool m_enabled = true;
    quint16 m_exeCount = 0;
    QString m_instanceName;
    QString m_refName;
};

// Breakpoint positions the compiler found, by POU name and line.
class CSourceBPContainer {
public:
    CSourceBPContainer() = default;
    ~CSourceBPContainer();
    CSourceBPContainer(const CSourceBPContainer&) = delete;
    CSourceBPContainer& operator=(const CSourceBPContainer&) = delete;

    // Takes ownership and returns true when the position was free; false
    // (caller keeps bp) when the POU already has a breakpoint on that line.
    bool AddBPToSourceContainer(const QString& pouName, quint16 line, CBreakPoint* bp);
    CBreakPoint* Lookup(const QString& pouName, quint16 line) const;
    void RemovePOU(const QString& pouName);
    void Clear();
    int Count() const { return m_points.size(); }
    void swap(CSourceBPContainer& other);

private:
    QMap<QPair<QString, quint16>, CBreakPoint*> m_points;
};

// One user breakpoint: line, POU ("POU" or "POU.ACTION"), enabled.
struct _CBreakPointStruct {
    quint16 line = 0;
    QString pou;
    quint8 enabled = 1;
};

// The record that a debug command carries.
struct tagDebugBPRecord {
    quint16 pouIndex = 0;
    quint16 line = 0;
    QString pouName;
    bool enabled = true;
    quint16 exeCount = 0;
    quint8 reserved = 0;
};

class CUserBPContainer {
public:
    CUserBPContainer() = default;
    ~CUserBPContainer();
    CUserBPContainer(const CUserBPContainer&) = delete;
    CUserBPContainer& operator=(const CUserBPContainer&) = delete;

    QList<_CBreakPointStruct*>* GetAllUserBreakPoint() { return &m_points; }
    // Adds (or re-enables) a breakpoint; false when one exists there already.
    bool AddUserBreakPoint(const QString& pou, quint16 line, bool enabled = true);
    bool RemoveUserBreakPoint(const QString& pou, quint16 line);
    _CBreakPointStruct* Find(const QString& pou, quint16 line) const;
    // Removes every breakpoint (0) or those of one POU prefix (the POU name
    // passed to UpdateUserBPContainer); the argument is the mode.
    void ClearUserBPContainer(int mode);
    // Drops the breakpoints whose POU (the part before ".") no longer exists
    // in the station, and renames those of a renamed POU when oldName and
    // newName are given.
    void UpdateUserBPContainer(const QString& oldName = QString(), const QString& newName = QString());
    // Removes the breakpoints of a POU and of its actions.
    void RemovePOU(const QString& pouName);

    void save(QDataStream& s) const;
    bool load(QDataStream& s);
    void swap(CUserBPContainer& other);

private:
    QList<_CBreakPointStruct*> m_points;
};
