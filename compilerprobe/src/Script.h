#pragma once
// Test-case scripts: the records the script reader builds and the reader
// itself (a generated scanner and LALR(1) parser with process-wide state;
// not re-entrant). The reader loads the project while it reads the LOAD
// section, because the later sections name variables of that project, and
// checks every value text against its variable's type as it goes.
//
// Every message goes to standard output as "<path> line <n>:" followed by
// the message; a fatal scanner error ends the program with exit code 2.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class CDisplayInfo;

namespace probe {

class CVar;

struct tagCompileResult {
    QString key;
    int count = 0;
};

struct tagVarValue {
    CVar* var = nullptr;  // owned by the records of the parse
    QByteArray value;     // the text as written between the quotes
};

using VarValueList = QList<tagVarValue*>;
using VarList = QList<CVar*>;

class CRuntimePattern : public QObject {
    Q_OBJECT
public:
    // Null: the section was left out or written empty.
    VarValueList* writeList = nullptr;
    VarValueList* forceList = nullptr;
    VarList* releaseList = nullptr;
    VarValueList* readList = nullptr;  // the values are the expected ones
    int cycles = 0;
};

class CTestCase {
public:
    quint8 compileOnly = 0;
    QString projectName;
    QList<CDisplayInfo*> expectedInfos;
    QList<CRuntimePattern*> patterns;
    // Null for an empty COMPILE section.
    QList<tagCompileResult*>* compileResults = nullptr;
};

// What the reader's actions ask of the loaded project.
class ScriptBinder {
public:
    virtual ~ScriptBinder() = default;
    // Loads the project file (relative to the script's folder).
    virtual bool loadProject(const QString& path) = 0;
    virtual bool hasPou(const QString& name) = 0;
    // A variable of the POU, or a global when pou is empty; null when none.
    virtual std::shared_ptr<CVar> findVar(const QString& pou, const QString& name) = 0;
    // The sub-variable named name ("member" or "[n]"); null when none.
    virtual std::shared_ptr<CVar> subVar(CVar& var, const QString& name) = 0;
    // The value text normalised for the type code; "" when it does not suit.
    virtual QByteArray lexValue(const QByteArray& text, int typeCode) = 0;
};

// Reads the script at path with binder; the test case, or null after any
// error (reported). The records live until the next call.
CTestCase* parseScriptFile(const char* path, ScriptBinder& binder);

// Token numbers of the scanner (as the parser's tables number them).
namespace token {
constexpr int ProName = 258, Add = 259, Field = 260, Dot = 261, Load = 262, Compile = 263, Runtime = 264,
              WriteVar = 265, ForceVar = 266, UnforceVar = 267, ReadVar = 268, CycleId = 269, CmpRst = 270,
              ConstStr = 271, ExpctInfo = 272, Id = 273, ConstVal = 274;
}

// For tests of the scanner: the tokens of a text, each with its text or
// value; characters the scanner copies go to standard output as usual.
struct ScannedToken {
    int token = 0;
    QByteArray text;
    int line = 0;
};
QList<ScannedToken> scanText(const QByteArray& text);

}  // namespace probe
