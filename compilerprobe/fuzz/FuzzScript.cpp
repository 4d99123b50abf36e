#include "FuzzScript.h"

#include <Adapters.h>
#include <Script.h>

#include <FuzzQt.h>

#include <projdata/VpCodes.h>

#include <QDir>
#include <QFile>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A project with every variable and POU a script names, except those whose
// name begins with "NO" (so that the reader's refusals are reached too).
// The type follows the name's first letter: I..INT, R REAL, L LREAL, B
// BOOL, T TIME, S STRING, A ARRAY (elements 1..10 of INT), P a structure
// (members of the same rule); any other an INT. A project "missing.vpk"
// does not load.
class AnyBinder : public probe::ScriptBinder {
public:
    bool loadProject(const QString& path) override { return path.compare(QLatin1String("missing.vpk"), Qt::CaseInsensitive) != 0; }
    bool hasPou(const QString& name) override { return !refused(name); }
    std::shared_ptr<probe::CVar> findVar(const QString&, const QString& name) override { return make(name); }
    std::shared_ptr<probe::CVar> subVar(probe::CVar& var, const QString& name) override
    {
        if (name.startsWith(QLatin1Char('['))) {
            const int n = name.mid(1, name.size() - 2).toInt();
            if (var.getTypeName() != QLatin1String("ARRAY") || n < 1 || n > 10)
                return nullptr;
            return std::make_shared<probe::CVar>(name, probe::typeCodeOf(vp::TypeId::Int), QStringLiteral("INT"));
        }
        return var.getTypeName() == QLatin1String("POINT") ? make(name) : nullptr;
    }
    QByteArray lexValue(const QByteArray& text, int typeCode) override
    {
        return probe::CVarLexer::lexVarValue(text, typeCode);
    }

private:
    static bool refused(const QString& name) { return name.startsWith(QLatin1String("NO"), Qt::CaseInsensitive); }
    static std::shared_ptr<probe::CVar> make(const QString& name)
    {
        if (name.isEmpty() || refused(name))
            return nullptr;
        struct Kind {
            char letter;
            qint8 type;
            const char* typeName;
        };
        static const Kind kinds[] = {
            {'R', vp::TypeId::Real, "REAL"},     {'L', vp::TypeId::LReal, "LREAL"},
            {'B', vp::TypeId::Bool, "BOOL"},     {'T', vp::TypeId::Time, "TIME"},
            {'S', vp::TypeId::String, "STRING"}, {'A', vp::TypeId::Array, "ARRAY"},
            {'P', vp::TypeId::Struct, "POINT"},
        };
        const QChar first = name.at(0).toUpper();
        for (const Kind& k : kinds)
            if (first == QLatin1Char(k.letter))
                return std::make_shared<probe::CVar>(name, probe::typeCodeOf(k.type), QLatin1String(k.typeName));
        return std::make_shared<probe::CVar>(name, probe::typeCodeOf(vp::TypeId::Int), QStringLiteral("INT"));
    }
};

// Standard output goes nowhere while the reader runs: inputs by the
// million must not fill a log (the replay's own report stays).
class Quiet {
public:
    Quiet()
    {
        std::fflush(stdout);
        m_saved = dup(STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        if (m_saved >= 0 && null >= 0)
            dup2(null, STDOUT_FILENO);
        if (null >= 0)
            close(null);
    }
    ~Quiet()
    {
        std::fflush(stdout);
        if (m_saved >= 0) {
            dup2(m_saved, STDOUT_FILENO);
            close(m_saved);
        }
    }

private:
    int m_saved = -1;
};

}  // namespace

int FuzzProbeScript(const uint8_t* data, size_t size)
{
    vpfuzz::ensureApplication();
    static AnyBinder binder;
    const QByteArray path = QFile::encodeName(vpfuzz::inputFile(QStringLiteral("case.txt"), data, size));
    const QString here = QDir::currentPath();
    {
        Quiet quiet;
        probe::parseScriptFile(path.constData(), binder);
    }
    // The reader works in the script's folder and goes back; the check
    // that it did keeps a fault there from passing unseen.
    if (QDir::currentPath() != here)
        std::abort();
    return 0;
}

namespace probefuzz {

QList<QByteArray> seeds()
{
    QList<QByteArray> out;
    const QDir cases(QStringLiteral(PROBE_CASES_SOURCE_DIR));
    for (const QString& name : cases.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        QFile file(cases.filePath(name + QStringLiteral("/case.txt")));
        if (file.open(QIODevice::ReadOnly))
            out << file.readAll();
    }
    // What the shipped cases leave out: other spellings, every section,
    // expected informations, compile keys, a refused name and project.
    out << QByteArray("LOAD() { PRO_NAME = \"P.vpk\" EXPCT_INFO = \"a\" EXPCT_INFO += \"b\" }\n"
                      "COMPILE() { $E 2501 : 1 $W 07 : 2 $I 0 : 0 $D 1 : 3 }\n"
                      "RUNTIMEPATTERN() { WRITE_VAR() { ::I = \"-5\" ::P.A[3] = \"7\" } FORCE_VAR() { ::B = \"TRUE\" }\n"
                      "UNFORCE_VAR() { ::B ::P.S } CYCLE() = 3 EXPECTED_VAR() { MAIN::R = \"1.5e3\" ::L = \"-0.25\" "
                      "::T = \"T#1h2m3s\" ::S = \"a+b/c\" } }\n")
        << QByteArray("$LOAD { $PRO_NAME = \"missing.vpk\" }\n")
        << QByteArray("$LOAD { $PRO_NAME = \"P.vpk\" } $COMPILE { } $RUNTIMEPATTERN { $WRITE_VAR { NOPOU::X = \"1\" } "
                      "$CYCLE = 1 $READ_VAR { } }\n")
        << QByteArray("$LOAD { $PRO_NAME = \"P.vpk\" } $COMPILE { } $RUNTIMEPATTERN { $WRITE_VAR { ::A[11] = \"1\" "
                      "::I = \"x\" } $CYCLE = 1 $READ_VAR { } } // last line without end");
    return out;
}

}  // namespace probefuzz
