/*
 * Runs the generated scanner and parser over one script and gives their actions the helpers that
 * find variables and check value texts. Everything works on one process-wide State.
 * parseScriptFile resets it, sets the binder and starts the parser, whose result counts only if no
 * report has cleared the good flag. Variables got from the binder are kept in the state's records,
 * so raw pointers to them last until the next parse clears those. scanText uses the same state but
 * drives the scanner alone.
 */
#include "Script.h"

#include "Adapters.h"
#include "ScriptGrammar.h"
#include "ScriptState.h"

#include <base/Local8.h>

#include <QDir>
#include <QFileInfo>

#include <cstdarg>

int probe_yylex();

namespace probe::script {

State& state()
{
    static State s;
    return s;
}

void keep(std::shared_ptr<void> record)
{
    state().records.push_back(std::move(record));
}

// Adds no newline of its own, so the caller's format has to bring it. Clearing good makes
// parseScriptFile return null even if the parser then runs to its end.
void report(const char* format, ...)
{
    State& s = state();
    std::fprintf(stdout, "%s line %d:", s.path.constData(), s.line);
    va_list args;
    va_start(args, format);
    std::vfprintf(stdout, format, args);
    va_end(args);
    std::fflush(stdout);
    s.good = false;
}

namespace {

CVar* kept(std::shared_ptr<CVar> var)
{
    CVar* raw = var.get();
    if (raw)
        keep(std::move(var));
    return raw;
}

}  // namespace

CVar* variable(const QByteArray& pou, const QByteArray& name)
{
    return kept(state().binder->findVar(QString::fromLocal8Bit(pou), QString::fromLocal8Bit(name)));
}

CVar* member(CVar& var, const QByteArray& name)
{
    return kept(state().binder->subVar(var, QString::fromLocal8Bit(name)));
}

CVar* element(CVar& var, int index)
{
    CVar* found = kept(state().binder->subVar(var, QStringLiteral("[%1]").arg(index)));
    if (!found)
        report("var %s[%d] not found\n", vp::local8::encode(var.getName()).constData(), index);
    return found;
}

bool valueSuits(CVar& var, const QByteArray& text)
{
    // An empty result means the text does not suit the type; the normalised form itself is dropped
    // here.
    if (!state().binder->lexValue(text, var.getTypeID()).isEmpty())
        return true;
    report("var value error:expected var type is %s,but not %s\n", vp::local8::encode(var.getTypeName()).constData(),
           text.constData());
    return false;
}

}  // namespace probe::script

namespace probe {

CTestCase* parseScriptFile(const char* path, ScriptBinder& binder)
{
    script::State& s = script::state();
    s.good = true;
    s.projectName.clear();
    s.currentInfos = nullptr;
    s.result = nullptr;
    // Frees the previous parse's records even if the new file then cannot be opened, so pointers
    // from an earlier call end here.
    s.records.clear();
    s.path = path ? QByteArray(path) : QByteArray();
    s.line = 1;
    s.binder = &binder;
    if (!path) {
        std::fputs("Warning : No script file!\n", stdout);
        return nullptr;
    }
    FILE* in = std::fopen(path, "r");
    if (!in) {
        std::fprintf(stdout, "file %s open failed\n", path);
        return nullptr;
    }
    // Project paths in the script are taken from the script's own folder.
    const QString before = QDir::currentPath();
    // Must come after the fopen, because a relative script path is resolved against the old
    // folder.
    QDir::setCurrent(QFileInfo(QString::fromLocal8Bit(path)).absolutePath());
    script::resetScanner(in);
    const int parsed = script::runParser();
    script::endScanner();
    std::fclose(in);
    QDir::setCurrent(before);
    std::fflush(stdout);
    return parsed == 0 && s.good ? s.result : nullptr;
}

QList<ScannedToken> scanText(const QByteArray& text)
{
    script::State& s = script::state();
    s.line = 1;
    s.good = true;
    QList<ScannedToken> tokens;
    script::scanFromBytes(text);
    for (int t = probe_yylex(); t != 0; t = probe_yylex()) {
        ScannedToken k;
        k.token = t;
        k.line = s.line;
        if (t == token::ConstVal) {
            k.text = QByteArray::number(probe_yylval.ival);
        } else if (t == token::CmpRst || t == token::ConstStr || t == token::ExpctInfo || t == token::Id) {
            k.text = probe_yylval.sval;
            // The scanner hands over heap memory with these tokens, so the text is copied first
            // and then freed.
            std::free(probe_yylval.sval);
        } else if (t < 256) {
            k.text = QByteArray(1, char(t));
        }
        tokens << k;
    }
    script::endScanner();
    std::fflush(stdout);
    return tokens;
}

}  // namespace probe
