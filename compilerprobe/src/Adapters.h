#pragma once
// The runner's view of the model, the compiler and the online layer: small
// adapters under the names the runner's harness calls, over the project
// model, the project file container, the compile container and the online
// container with the real link.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class CBaseDB;
class CCplContainer;
class CLibContainer;
class COptionsInfo;
class CPOU;
class CStation;
class QObject;

namespace vp::online {
class PrivateSimulator;
struct TaskState;
}

namespace probe {

// The runner's type codes: the two floating types have 8 and 9, every other
// type a code that is neither.
namespace TypeCode {
constexpr int Real = 8;
constexpr int LReal = 9;
}
int typeCodeOf(qint8 modelTypeId);
qint8 modelTypeOf(int typeCode);

// A variable of the loaded project; a copy is independent and holds the
// text of its last read.
class CVar {
public:
    explicit CVar(CBaseDB* db);
    // A variable without a project (for tests of the script reader).
    CVar(const QString& name, int typeCode, const QString& typeName);

    QString getName() const { return m_name; }
    int getTypeID() const { return m_typeCode; }
    QString getTypeName() const { return m_typeName; }
    // The variable now: a compile's own variable is made anew by every
    // compile, so one named before the compile is found again by its path.
    CBaseDB* db() const { return m_find ? m_find() : m_db; }
    void setFinder(std::function<CBaseDB*()> find) { m_find = std::move(find); }
    // The member or element named ("b", "[2]"); null when there is none.
    std::shared_ptr<CVar> findSubVar(const QString& name) const;
    // The value for the next write or force; false when it does not suit.
    bool setWriteValue(const QByteArray& text);
    bool setForceValue(const QByteArray& text);
    QByteArray writeValue() const { return m_writeValue; }
    QByteArray forceValue() const { return m_forceValue; }
    QByteArray getRTValue() const { return m_readValue; }
    void setRTValue(const QByteArray& text) { m_readValue = text; }

private:
    CBaseDB* m_db = nullptr;
    std::function<CBaseDB*()> m_find;
    QString m_name;
    int m_typeCode = -1;
    QString m_typeName;
    QByteArray m_writeValue, m_forceValue, m_readValue;
};

// Value texts in the normalised form of the online layer's literal parsers:
// TRUE/FALSE, integers in decimal within their range, REAL and LREAL,
// typed TIME/DATE/TOD/DT literals, STRING as written; "" when the text does
// not suit the type.
class CVarLexer {
public:
    static QByteArray lexVarValue(const QByteArray& text, int typeCode);
};

class CPOUFinder {
public:
    explicit CPOUFinder(const QString& name) : m_name(name) {}
    CPOU* getPOUObject() const;

private:
    QString m_name;
};

class CVarFinder {
public:
    // pou null: the globals of the groups that are no program's.
    CVarFinder(CPOU* pou, const QString& name) : m_pou(pou), m_name(name) {}
    CBaseDB* GetVar() const;

private:
    CPOU* m_pou;
    QString m_name;
};

// Registers the POU class of every language whose library is linked.
namespace POUClasses {
void regPOUCreate();
}

// The loaded document: its station and the containers plugged into it.
class CDeviceMgr {
public:
    static CDeviceMgr* getInstance();
    static void destroyInstance();
    CStation* getCurDevice() const { return m_station; }
    void setStartUpDevice(CStation* station);
    // Makes a fresh station current (replacing any earlier one).
    CStation* newDevice();
    CCplContainer* compiler() const { return m_cpl.get(); }
    CLibContainer* libraries() const { return m_libs.get(); }
    // The compile stamp and the value copied from the connection record.
    quint32 compileStamp = 0;
    quint32 compileCopy = 0;

private:
    CDeviceMgr() = default;
    ~CDeviceMgr();
    CStation* m_station = nullptr;
    std::unique_ptr<CCplContainer> m_cpl;
    std::unique_ptr<CLibContainer> m_libs;
    COptionsInfo* m_options = nullptr;
};

// Kind of the loaded document: 2 = compile only (a library).
class CResourceTree {
public:
    static CResourceTree* getInstance();
    static void destroyInstance();
    int kind() const;
};

class CResourceInterface {
public:
    CResourceInterface() = default;
};

// The compile messages of the last compile, by message key: "E<n>" errors
// and "W<n>" warnings of number n; "I<n>" informations and "D<n>" all
// errors and warnings, whatever their number. The headings (the compile's
// start line, each POU's check and compile lines) and the summary of a
// compile are not messages.
class CDisplayInfoMgr {
public:
    static CDisplayInfoMgr* getInstance();
    static void freeInstance();
    int compileInfoCount(const QString& key) const;
    int compileInfoSize() const { return m_rows.size(); }
    // Collecting from the compile window starts anew.
    void startCollecting();
    void stopCollecting();

    struct Row {
        QChar kind;  // 'E', 'W', 'I'
        int index = 0;
        QString text;
    };
    const QList<Row>& rows() const { return m_rows; }

private:
    CDisplayInfoMgr() = default;
    ~CDisplayInfoMgr();
    QList<Row> m_rows;
    QObject* m_receiver = nullptr;
};

// A file the compile produced (<name>.vp) and its download identifier.
class CSFFile {
public:
    CSFFile(const QString& path, quint32 identity) : m_path(path), m_identity(identity) {}
    QString path() const { return m_path; }
    quint32 GetDownloadID() const { return m_identity; }

private:
    QString m_path;
    quint32 m_identity;
};

class CEXInterface {
public:
    // Reads the project file, with the libraries it refers to.
    bool load(const QString& path);
    bool save(const QString& path);
    // The compile for the simulator, and for the controller platform given.
    bool CompileForSimulate();
    bool CompileEntrance(int platform);
    // The file the last successful compile produced (null before).
    static CSFFile* producedFile();
};

// The online container with the real link, and the runner's own simulator.
class CBaseOnlineSynchro {
public:
    static CBaseOnlineSynchro* getInstance();
    static void destroyInstance();
    void SetLinkContainer(CStation* station);
    void SetTimeOut(int ms);
    // Starts a simulator of its own (a private folder, a free port),
    // connects, downloads the file and goes online.
    bool StartSimulate(CSFFile* file, bool keep);
    // Leaves, logs out and ends the simulator.
    bool StopSimulate();
    // At the controller's address (VP_PROBE_CONTROLLER=host:port overrides it).
    bool ClearController();
    bool Download(CSFFile* file, quint32 identity);
    bool Online(quint32 value, quint32 identity);
    bool QuitOnline();
    // One round of the cycle-step service; true when a cycle ran.
    bool Step();
    // Whether every task ran the cycle of the last Step to its end: false,
    // with the reasons, when a task's status record says that its code
    // faulted or its watchdog expired, when a task that runs in every round
    // (cyclic, free-running) completed no cycle in it, or when the runner's
    // own simulator logged an exception of program code since the last look.
    bool TasksRanClean();
    bool WriteVarList(const QList<CVar*>& vars);
    bool ForceVarList(const QList<CVar*>& vars);
    bool ReleaseVarList(const QList<CVar*>& vars);
    // One read: each variable's read text (decimal numbers).
    bool ExpectedVarList(const QList<CVar*>& vars);
    // The simulator's console output (for failures).
    QByteArray simulatorLog() const;
    // Why the last of the operations above failed, one reason a line (what
    // the online layer reported, what the simulator said); empty after one
    // that succeeded.
    const QStringList& reasons() const { return m_reasons; }

private:
    CBaseOnlineSynchro();
    ~CBaseOnlineSynchro();
    bool useControllerAddress();
    bool start(CSFFile* file);
    // Runs an operation with the reasons collected anew.
    bool collecting(const std::function<bool()>& operation);
    CStation* m_station = nullptr;
    std::unique_ptr<vp::online::PrivateSimulator> m_sim;
    QStringList m_reasons;
    // How much of the simulator's output has been looked at for exceptions.
    int m_logSeen = 0;
    // The task records before the last Step (read with its first one).
    QList<vp::online::TaskState> m_taskStates;
    bool m_haveTaskStates = false;
};

// The exceptions of program code a simulator's console output reports, in
// order and each once: its "exception <code> in POU <n> at +0x<offset>"
// lines and the exception's text with its task ("Access violation, task T1").
QStringList simulatorExceptions(const QByteArray& log);

}  // namespace probe
