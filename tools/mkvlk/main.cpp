// mkvlk: builds a library (.vlk) or a project (.vpk) from IEC 61131-3 source
// texts (TYPE, VAR_GLOBAL, PROGRAM, FUNCTION_BLOCK, FUNCTION):
//
//   mkvlk [--lib <library.vlk>]... <src.st>... -o <out.vlk>
//   mkvlk --project [--debug] [--task NAME:MS:PRG[,PRG...]]... <src.st>... -o <out.vpk>
//
// Global variables go into the group "GV_Group", POUs become ST POUs, and a
// project is made for the default controller of the shipped hardware
// catalog (NX776C, software V3.1.6B1, whose target files ship) and references "Standard.vlk"; a library
// references the libraries
// given with --lib. Referenced libraries are loaded for the check from the
// output's folder or the installation's Library folder. Every POU is checked.
// A declaration whose comment holds "@forcible" is marked forcible.
// A problem of the text's structure (units, declarations, POU framing,
// tasks) is printed as "file:line: message", the exit code is 1 and nothing
// is written. A project keeps a POU body that does not check as written
// (its problems are printed as "file:line: warning: message"): the
// workbench opens it and its compile reports them, which is what a project
// made to show a compile error needs. A library is referenced and compiled
// into projects as shipped, so in a library every problem is an error.

#include "SourceUnits.h"

#include <iectextedit/CSTPOU.h>
#include <libstore/CLibContainer.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CBaseType.h>
#include <projdata/CCheckIdentifierName.h>
#include <projdata/CStation.h>
#include <projdata/DeclText.h>
#include <projdata/Messages.h>
#include <projdata/VarContainers.h>
#include <serialize/ProjectFile.h>
#include <xcg/XcgApi.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

constexpr const char* kGroup = "GV_Group";
constexpr const char* kStandardLibrary = "Standard.vlk";
// A declaration whose comment holds this word is marked forcible: the
// compile guards every assignment to it with its force mark.
constexpr const char* kForcible = "@forcible";

// Marks the variables of a declaration whose comment holds the attribute.
template <typename Vars>
void markForcible(const Vars& vars)
{
    for (CBaseDB* v : vars)
        if (v && v->GetComment().contains(QLatin1String(kForcible), Qt::CaseInsensitive))
            v->SetNeedForce(true);
}

struct Origin {
    QString file;
    int bodyLine = 1;
    int line = 1;         // the unit's first line
    QString declaration;  // its header and VAR blocks
};

// The source line that declares name in a unit's declaration text ("name :"
// or "name,"); 0 when it has none.
int declarationLine(const Origin& origin, const QString& name)
{
    const QRegularExpression declared(QStringLiteral("\\b%1\\s*[:,]").arg(QRegularExpression::escape(name)),
                                      QRegularExpression::CaseInsensitiveOption);
    const QStringList lines = origin.declaration.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i)
        if (declared.match(lines.at(i)).hasMatch())
            return origin.line + i;
    return 0;
}

struct Options {
    bool project = false;
    bool debug = false;
    QStringList tasks;  // NAME:MS:PRG[,PRG...]
    QStringList libraries;
    QStringList sources;
    QString output;
};

void say(const QString& text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

int usage()
{
    say(QStringLiteral("usage: mkvlk [--lib <library.vlk>]... <src.st>... -o <out.vlk>\n"
                       "       mkvlk --project [--debug] [--task NAME:MS:PRG[,PRG...]]... <src.st>... -o <out.vpk>"));
    return 2;
}

bool parseArguments(const QStringList& args, Options& o)
{
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("--project")) {
            o.project = true;
        } else if (a == QLatin1String("--debug")) {
            o.debug = true;
        } else if (a == QLatin1String("--task") && i + 1 < args.size()) {
            o.tasks << args.at(++i);
        } else if (a == QLatin1String("--lib") && i + 1 < args.size()) {
            o.libraries << args.at(++i);
        } else if (a == QLatin1String("-o") && i + 1 < args.size()) {
            o.output = args.at(++i);
        } else if (a.startsWith(QLatin1Char('-'))) {
            return false;
        } else {
            o.sources << a;
        }
    }
    return !o.sources.isEmpty() && !o.output.isEmpty() && (o.project || (!o.debug && o.tasks.isEmpty()));
}

CPOUTreeNode* rootOf(CStation* station, quint8 pouType)
{
    switch (pouType) {
    case vp::PouType::FunctionBlock: return station->GetFBRootNode();
    case vp::PouType::Function: return station->GetFunRootNode();
    default: return station->GetProgramRootNode();
    }
}

class Builder {
public:
    explicit Builder(CStation* station) : m_station(station) {}

    int errors = 0;

    void error(const QString& file, int line, const QString& text)
    {
        say(QStringLiteral("%1:%2: %3").arg(file).arg(line).arg(text));
        ++errors;
    }

    void warning(const QString& file, int line, const QString& text)
    {
        say(QStringLiteral("%1:%2: warning: %3").arg(file).arg(line).arg(text));
    }

    void addSource(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            error(path, 1, QStringLiteral("cannot read: %1").arg(file.errorString()));
            return;
        }
        const QString text = QString::fromUtf8(file.readAll());
        QList<mkvlk::SourceUnit> units;
        QList<mkvlk::SourceProblem> problems;
        mkvlk::splitUnits(text, units, problems);
        for (const mkvlk::SourceProblem& p : qAsConst(problems))
            error(path, p.line, p.text);
        for (const mkvlk::SourceUnit& u : qAsConst(units))
            addUnit(path, u);
    }

    void addTask(const QString& spec)
    {
        const QStringList parts = spec.split(QLatin1Char(':'));
        bool ok = false;
        const int ms = parts.size() == 3 ? parts.at(1).toInt(&ok) : 0;
        if (!ok || ms <= 0 || parts.at(0).trimmed().isEmpty() || parts.at(2).trimmed().isEmpty()) {
            error(QStringLiteral("--task"), 1, QStringLiteral("“%1” is no NAME:MS:PRG[,PRG...]").arg(spec));
            return;
        }
        CTask* task = m_station->Tasks().CreateMCTask(parts.at(0).trimmed());
        if (!task) {
            error(QStringLiteral("--task"), 1, QStringLiteral("task %1 given twice").arg(parts.at(0)));
            return;
        }
        task->SetType(vp::TaskType::Cyclic);
        task->SetCycle(ms * 1000);
        for (const QString& p : parts.at(2).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            if (!m_station->POUs().Lookup(p.trimmed()))
                error(QStringLiteral("--task"), 1, QStringLiteral("no program %1").arg(p));
            task->addPou(p.trimmed());
        }
        task->allocDiagMem();
        task->createDiagVars();
    }

    // Checks every POU; problems with the line of their source. With
    // keepBodies a problem at a line of an ST body is only a warning.
    void check(bool keepBodies)
    {
        for (CPOU* pou : m_station->POUs().InOrder()) {
            auto* st = qobject_cast<CSTPOU*>(pou);
            if (!st)
                continue;
            // A block the runtime implements keeps an empty body: it is never compiled.
            if (st->getSTCode().trimmed().isEmpty() && vp::xcg::ResolveSystemCall(pou->GetPOUName(), 0).nativeRow >= 0)
                continue;
            const bool ok = st->CheckPOUErrors();
            const Origin origin = m_origins.value(pou->GetPOUName().toUpper());
            int reported = 0, kept = 0;
            for (CError* e : pou->GetErrorList()) {
                if (!e || e->IsWarning())
                    continue;
                short row = 0, column = 0;
                const CElementPosition& at = e->GetElementPosition();
                at.GetSTRowNOAndColumnNO(row, column);
                const bool inBody = at.GetModuleType() == vp::ModuleType::STText && row >= 1;
                // A refused declaration is reported at its line, a POU's
                // own name at its header, the body's problems at theirs.
                const bool declared =
                    at.GetModuleType() == vp::ModuleType::LocalVar || at.GetModuleType() == vp::ModuleType::GroupVar;
                const int line = inBody     ? origin.bodyLine + row - 1
                                 : declared ? std::max(declarationLine(origin, at.GetSubName()), origin.line)
                                            : origin.line;
                if (keepBodies && inBody) {
                    warning(origin.file, line, e->GetErrorContent());
                    ++kept;
                    continue;
                }
                error(origin.file, line, e->GetErrorContent());
                ++reported;
            }
            if (!ok && reported == 0 && kept == 0)
                error(origin.file, origin.bodyLine, QStringLiteral("POU %1 does not check").arg(pou->GetPOUName()));
        }
        // The globals, as the compile checks them.
        const CCheckIdentifierName names;
        for (const CBaseDB* var : m_group ? m_group->GetVarList() : QList<CBaseDB*>()) {
            if (!names.IsNamedLikeTypeOrCallable(var->GetName()))
                continue;
            Origin where;
            int line = 1;
            for (const Origin& unit : qAsConst(m_globals))
                if (const int at = declarationLine(unit, var->GetName())) {
                    where = unit;
                    line = at;
                    break;
                }
            std::unique_ptr<CError> refused(CCheckIdentifierName::NameInUseError(
                var->GetName(), vp::ModuleType::GlobalVar, m_group->GetGroupName(), 1, 0));
            error(where.file, line, refused->GetErrorContent());
        }
    }

private:
    // The source line of a line of a unit's declaration (0: the unit's first).
    static int lineOf(const mkvlk::SourceUnit& u, int declarationLine)
    {
        return declarationLine > 0 ? u.line + declarationLine - 1 : u.line;
    }

    void addUnit(const QString& path, const mkvlk::SourceUnit& u)
    {
        QString why;
        switch (u.kind) {
        case mkvlk::SourceUnit::Type: {
            int status = 0, line = 0;
            CBaseType* type = vp::DeclText::parseType(u.declaration, status, &why, &line);
            if (!type) {
                error(path, lineOf(u, line), why);
                return;
            }
            type->SetVersion(CAppGlobalFunc::GetCurTimeID());
            const QString name = type->GetName().toUpper();
            if (!m_station->UserTypes().Add(type)) {
                error(path, u.line, QStringLiteral("type %1 declared twice").arg(type->GetName()));
                delete type;
                return;
            }
            m_station->TypeVersionMap().insert(name, type->GetVersion());
            return;
        }
        case mkvlk::SourceUnit::Globals: {
            if (!m_group)
                m_group = CAppGlobalFunc::NewGlobalVarGroup(QString::fromLatin1(kGroup), true);
            vp::DeclResult parsed;
            if (!m_group || vp::DeclText::parse(u.declaration, parsed, &why) != vp::DeclStatus::Ok ||
                vp::DeclText::applyGlobal(parsed, *m_group, &why) != vp::DeclStatus::Ok)
                error(path, lineOf(u, parsed.errorLine), why);
            else
                markForcible(m_group->GetVarList());
            m_globals.append(Origin{path, u.line, u.line, u.declaration});
            return;
        }
        case mkvlk::SourceUnit::Pou: break;
        }
        vp::DeclResult parsed;
        if (vp::DeclText::parse(u.declaration, parsed, &why) != vp::DeclStatus::Ok || !parsed.hasHeader) {
            error(path, lineOf(u, parsed.errorLine), why.isEmpty() ? QStringLiteral("no POU header") : why);
            return;
        }
        auto* pou = new CSTPOU;
        pou->SetPOULanguage(vp::PouLang::ST);
        pou->SetPOUName(parsed.pouName);
        pou->SetPOUShowName(parsed.pouName);
        pou->SetPOUType(parsed.pouType);
        pou->SetReturnTypeString(parsed.returnType);
        pou->SetPOUDesc(parsed.comment);
        pou->setSTCode(u.body);
        pou->SetPOUTypeVersion(CAppGlobalFunc::GetCurTimeID());
        if (!m_station->POUs().Add(pou)) {
            error(path, u.line, QStringLiteral("POU %1 declared twice").arg(parsed.pouName));
            delete pou;
            return;
        }
        m_origins.insert(parsed.pouName.toUpper(), Origin{path, u.bodyLine, u.line, u.declaration});
        CGlobalVarContainer* group = nullptr;
        if (parsed.pouType == vp::PouType::Program)
            group = CAppGlobalFunc::NewGlobalVarGroup(parsed.pouName, false);
        if (vp::DeclText::apply(parsed, *pou->GetLocalVarContainer(), group, &why) != vp::DeclStatus::Ok) {
            error(path, u.line, why);
        } else {
            markForcible(pou->GetLocalVarContainer()->AllVars());
            if (group)
                markForcible(group->GetVarList());
        }
        m_station->AddPouTreeNode(pou->GetPOUName(), rootOf(m_station, parsed.pouType));
    }

    CStation* m_station;
    CGlobalVarContainer* m_group = nullptr;
    QMap<QString, Origin> m_origins;
    QList<Origin> m_globals;  // the VAR_GLOBAL units
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Options options;
    if (!parseArguments(app.arguments(), options))
        return usage();
    const QString output = QFileInfo(options.output).absoluteFilePath();

    auto* station = new CStation;
    CAppGlobalFunc::SetStation(station);
    vp::DocumentInfo info = CAppGlobalFunc::GetDocumentInfo();
    info.projectName = QFileInfo(output).completeBaseName();
    info.projectType = options.project ? vp::ProjectType::Project : vp::ProjectType::Library;
    if (options.project) {
        // Projects are made for the default controller of the shipped catalog.
        info.appVersion = 4;
        info.platform = 257;
        info.cpuType = 257;
        info.mainControlName = QStringLiteral("NX776C");
        info.softwareVersion = QStringLiteral("V3.1.6B1");
    }
    CAppGlobalFunc::SetDocumentInfo(info);
    station->SetCommDefaultsForPlatform(info.appVersion);
    station->SetIsDebugMode(options.debug);
    if (options.project)
        options.libraries.prepend(QString::fromLatin1(kStandardLibrary));
    // Libraries next to the output are found as the project folder's.
    CAppGlobalFunc::SetProjectDefPath(QFileInfo(output).absolutePath() + QLatin1Char('/'));
    CLibContainer libraries;
    station->SetBaseLibContainer(&libraries);
    libraries.InitContainer(info.projectType == vp::ProjectType::Project ? 0 : 1, {}, 0);
    int libraryErrors = 0;
    if (!options.libraries.isEmpty()) {
        QMap<QString, QString> loaded, failed;
        libraries.AddLib(options.libraries, loaded, failed, true, true);
        for (auto it = failed.cbegin(); it != failed.cend(); ++it) {
            say(QStringLiteral("%1:1: library %1 not loaded: %2").arg(it.key(), it.value()));
            ++libraryErrors;
        }
    }

    Builder builder(station);
    for (const QString& source : qAsConst(options.sources))
        builder.addSource(source);
    for (const QString& task : qAsConst(options.tasks))
        builder.addTask(task);
    if (builder.errors == 0 && libraryErrors == 0)
        builder.check(options.project);

    int result = builder.errors || libraryErrors ? 1 : 0;
    if (result == 0) {
        QDir().mkpath(QFileInfo(output).absolutePath());
        const vp::ProjectFile::Result written = vp::ProjectFile::write(output, *station, !options.project);
        if (!written.ok()) {
            say(QStringLiteral("%1: %2 %3").arg(output, written.message, written.detail));
            result = 1;
        }
    }
    libraries.ClosePrj();
    station->SetBaseLibContainer(nullptr);
    CAppGlobalFunc::SetStation(nullptr);
    delete station;
    return result;
}
