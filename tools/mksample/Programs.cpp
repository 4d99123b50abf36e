/*
 * Adds programs to an existing project file and writes the result back to the same path.
 * completeProjectMain serves as a tool's whole main: it checks the arguments, registers the POU
 * classes and calls completeProject, which keeps one station current while the work runs. Within
 * that, completeIn loads the project and libraries, hands over to the caller's add function, then
 * fills Task1, checks the POUs and saves. An add function can build its POUs with addProgram and
 * place elements on CFC ones with placeCfc. Failure comes back as false or null, with the reason
 * in why where there is such a parameter.
 */
#include <samplebuild/Programs.h>

#include <cfc/CCFCPOU.h>
#include <cfc/CFCElement.h>
#include <iectextedit/CSTPOU.h>
#include <ladder/CLDPOU.h>
#include <libstore/CLibContainer.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CPOU.h>
#include <projdata/CPOUFactory.h>
#include <projdata/CStation.h>
#include <projdata/CTask.h>
#include <projdata/DeclText.h>
#include <projdata/Messages.h>
#include <projdata/VarContainers.h>
#include <projdata/VpCodes.h>
#include <serialize/ProjectFile.h>
#include <sfc/CSFCPOU.h>

#include <QApplication>
#include <QFileInfo>
#include <QTextStream>
#include <QMap>

#include <memory>

namespace samplebuild {

namespace {

// Works on a station and container that completeProject has set up and will take down, so every
// early return here can simply leave. The file is written only as the last step; a failure before
// it leaves the project on disk as it was.
bool completeIn(CStation* station, CLibContainer& libraries, const QString& path, const QStringList& libraryFiles,
                const QStringList& task1, const std::function<bool(CStation*, QString*)>& add, QString* why)
{
    const vp::ProjectFile::Result read = vp::ProjectFile::read(path, *station);
    if (!read.ok()) {
        *why = QStringLiteral("%1: %2 %3").arg(path, read.message, read.detail);
        return false;
    }
    libraries.InitContainer(0, {}, 0);
    QMap<QString, QString> loaded, failed;
    if (!libraries.AddLib(libraryFiles, loaded, failed, true, true)) {
        *why = QStringLiteral("libraries not loaded: %1").arg(QStringList(failed.values()).join(QStringLiteral("; ")));
        return false;
    }
    // The libraries are already in the container when add runs, and the task is looked up only
    // afterwards, so add sees the project before Task1 is extended.
    if (!add(station, why))
        return false;
    CTask* task = station->Tasks().GetCurrentTask(QStringLiteral("Task1"));
    if (!task) {
        *why = QStringLiteral("the project has no task Task1");
        return false;
    }
    for (const QString& name : task1)
        task->addPou(name);
    // Covers the POUs read from the file as well as the new ones. The first that fails ends the
    // run, and only its errors are reported, with warnings left out.
    for (CPOU* pou : station->POUs().InOrder()) {
        pou->SetPOUChanged(true);
        if (!pou->CheckPOUErrors()) {
            QStringList errors;
            for (CError* e : pou->GetErrorList())
                if (e && !e->IsWarning())
                    errors << e->GetErrorContent();
            *why = QStringLiteral("%1 does not check: %2").arg(pou->GetPOUName(), errors.join(QStringLiteral("; ")));
            return false;
        }
    }
    const vp::ProjectFile::Result written = vp::ProjectFile::write(path, *station, false);
    if (!written.ok()) {
        *why = QStringLiteral("%1: %2 %3").arg(path, written.message, written.detail);
        return false;
    }
    return true;
}

}  // namespace

// Has to run before addProgram, which gets its objects from this factory. completeProjectMain
// takes care of it; completeProject does not, so a direct caller registers first.
void registerPouClasses()
{
    CPOUFactory::Register(vp::PouLang::ST, []() -> CPOU* { return new CSTPOU; });
    CPOUFactory::Register(vp::PouLang::LD, []() -> CPOU* { return new CLDPOU; });
    CPOUFactory::Register(vp::PouLang::CFC, []() -> CPOU* { return new CCFCPOU; });
    CPOUFactory::Register(vp::PouLang::SFC, []() -> CPOU* { return new CSFCPOU; });
}

bool completeProject(const QString& path, const QStringList& libraries, const QStringList& task1,
                     const std::function<bool(CStation*, QString*)>& add, QString* why)
{
    auto* station = new CStation;
    CAppGlobalFunc::SetStation(station);
    CAppGlobalFunc::SetProjectDefPath(QFileInfo(path).absolutePath() + QLatin1Char('/'));
    CLibContainer container;
    station->SetBaseLibContainer(&container);
    const bool done = completeIn(station, container, path, libraries, task1, add, why);
    // The teardown runs on success and failure alike. The container is a local, so the station
    // lets go of it before it is destroyed, and the global station pointer is cleared before the
    // station is deleted.
    container.ClosePrj();
    station->SetBaseLibContainer(nullptr);
    CAppGlobalFunc::SetStation(nullptr);
    delete station;
    return done;
}

int completeProjectMain(int argc, char** argv, const QString& tool, const QStringList& libraries,
                        const QStringList& task1, const std::function<bool(CStation*, QString*)>& add)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    QString why;
    // The program name counts as an argument, so a size of 2 means exactly one path. In the next
    // condition the comma operator runs the registration first and then tests only the result of
    // completeProject.
    if (args.size() != 2)
        why = QStringLiteral("usage: %1 <project.vpk>").arg(tool);
    else if (registerPouClasses(), completeProject(QFileInfo(args.at(1)).absoluteFilePath(), libraries, task1, add, &why))
        return 0;
    QTextStream(stderr) << tool << ": " << why << '\n';
    return 1;
}

// Takes the POU's name and type from the header in the declaration text; a declaration without a
// header is refused. The why pointer must not be null.
CPOU* addProgram(CStation* station, const QString& declaration, quint8 language, QString* why)
{
    vp::DeclResult parsed;
    if (vp::DeclText::parse(declaration, parsed, why) != vp::DeclStatus::Ok || !parsed.hasHeader) {
        if (why->isEmpty())
            *why = QStringLiteral("no POU header in %1").arg(declaration);
        return nullptr;
    }
    std::unique_ptr<CPOU> pou(CPOUFactory::Create(language));
    if (!pou) {
        *why = QStringLiteral("no POU class of language %1").arg(language);
        return nullptr;
    }
    pou->SetPOULanguage(language);
    pou->SetPOUName(parsed.pouName);
    pou->SetPOUShowName(parsed.pouName);
    pou->SetPOUType(parsed.pouType);
    pou->SetPOUTypeVersion(CAppGlobalFunc::GetCurTimeID());
    if (language == vp::PouLang::LD || language == vp::PouLang::CFC)
        pou->SetPagesize(QStringLiteral("A0"));
    // The unique_ptr deletes the POU if the station refuses the name. Once Add succeeds the
    // pointer is released, and this plain one is used from there on.
    CPOU* entered = pou.get();
    if (!station->POUs().Add(entered)) {
        *why = QStringLiteral("the project has a POU %1 already").arg(parsed.pouName);
        return nullptr;
    }
    pou.release();
    CGlobalVarContainer* group = CAppGlobalFunc::NewGlobalVarGroup(parsed.pouName, false);
    if (vp::DeclText::apply(parsed, *entered->GetLocalVarContainer(), group, why) != vp::DeclStatus::Ok)
        return nullptr;
    station->AddPouTreeNode(entered->GetPOUName(), station->GetProgramRootNode());
    return entered;
}

// Takes charge of the element: on failure it is already deleted and the caller must not touch it
// again.
bool placeCfc(CCFCPOU* pou, CCFCElement* element, int x, int y)
{
    element->SetPosition(QPoint(x, y));
    if (!pou->AddElementToMap(element, -1)) {
        delete element;
        return false;
    }
    // Inputs get no execution order. Other elements are numbered in the order they are placed:
    // with a maximum of 3, the next one raises it to 4 and takes 4.
    if (!element->inherits("CCFCInput")) {
        pou->SetMaxOrder(pou->GetMaxOrder() + 1);
        element->SetExecuteOrder(pou->GetMaxOrder());
    }
    element->LayoutOffLine(pou);
    return true;
}

}  // namespace samplebuild
