#pragma once
// The runner: parses one test-case script, compiles its project for the
// chosen target, compares the compile messages, goes online, runs the
// runtime patterns, goes offline and prints the verdict. All output goes to
// standard output (GBK).

#include "Adapters.h"
#include "Script.h"

#include <QObject>
#include <QString>

namespace probe {

// Targets of the command line.
namespace Target {
constexpr int X86 = 0;
constexpr int Ppc = 1;
constexpr int Save = 3;
}
// "x86" 0, "ppc" 1, "save" 3, matched without regard to case; anything else 0.
int targetOf(const QString& word);

// printf to standard output; texts of the model go in GBK.
void say(const char* format, ...) __attribute__((format(printf, 1, 2)));
QByteArray gbk(const QString& text);

class CTestHarness : public QObject {
    Q_OBJECT
public:
    static CTestHarness* getInstance();
    // Ends the harness with what it holds (tests run several in a process).
    static void destroyInstance();

    bool loadProject(const QString& path);
    bool compileProject();
    bool compareCompileInfo();
    bool goOnline();
    bool goOffline();
    bool runPattern(CRuntimePattern* pattern);
    bool releaseProject();
    bool runTestCase(CTestCase* testCase, int target);

    bool writeVars(VarValueList* list);
    bool forceVars(VarValueList* list);
    bool releaseVars(VarList* list);
    bool stepCycles(int n);
    bool readVars(VarValueList* list);
    bool compareValues(VarValueList* list);

    // The comparison of one expected value with one read copy, with its
    // message on a difference.
    static bool compareValue(const QByteArray& expected, const CVar& read);

    void setTarget(int target) { m_target = target; }
    void setTestCase(CTestCase* testCase) { m_testCase = testCase; }
    QList<CVar*>& readCopies(int target) { return target == Target::Ppc ? m_readCopies1 : m_readCopies0; }

private:
    CTestHarness();
    ~CTestHarness() override;
    void freeReadCopies();
    // The online road's reasons of its last failure, one indented line each.
    void sayReasons();

    CBaseOnlineSynchro* m_online = nullptr;
    CSFFile* m_simulationFile = nullptr;
    CSFFile* m_downloadFile = nullptr;
    QList<CVar*> m_readCopies0;
    QList<CVar*> m_readCopies1;
    CTestCase* m_testCase = nullptr;
    int m_target = Target::X86;
    QString m_projectPath;
};

// The script's lookups over the loaded project.
class ProjectBinder : public ScriptBinder {
public:
    bool loadProject(const QString& path) override;
    bool hasPou(const QString& name) override;
    std::shared_ptr<CVar> findVar(const QString& pou, const QString& name) override;
    std::shared_ptr<CVar> subVar(CVar& var, const QString& name) override;
    QByteArray lexValue(const QByteArray& text, int typeCode) override;
};

class CFrameWork : public QObject {
    Q_OBJECT
public:
    static CFrameWork* getInstance();
    bool runScript(const QString& file, int target);
    CTestCase* testCase() const { return m_testCase; }

private:
    CFrameWork() = default;
    CTestCase* m_testCase = nullptr;
    ProjectBinder m_binder;
};

// The program: arguments as given to main; the exit code.
int runMain(const QStringList& arguments);

}  // namespace probe
