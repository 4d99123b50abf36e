// mksample: completes the sample project mkvlk wrote (the ST program Main in
// the task Task1) with a program of every other language, so that the sample
// opens a window per language, compiles and runs:
//   SEQ     the SFC chart (InitStep; Start; Fill and Heat in parallel; Level
//           >= 5; Drain; NOT Start; back to InitStep) with its ST action
//           FillAct and LD action LampAct;
//   LampCtl an LD program: Lamp follows Run and not Stop;
//   Scaler  a CFC program: Scaled := Raw * 2.
// The three go into Task1 after Main, the project references the SFC
// library, the hardware configuration gets the project's controller with
// its default ports (as a new project of the model gets them in the
// project tree), and the file is written back in place.
//
//   mksample <Sample.vpk>
//
// Exit code 0 when written; 1 with the reason on stderr.
#include <samplebuild/RungText.h>
#include <samplebuild/SeqSample.h>

#include <core/HWHelpers.h>
#include <core/QHWContainer.h>
#include <cfc/CCFCPOU.h>
#include <cfc/CFCBox.h>
#include <cfc/CFCElements.h>
#include <cfc/CFCLine.h>
#include <cfc/CFCPin.h>
#include <iectextedit/CSTPOU.h>
#include <ladder/CLDPOU.h>
#include <libstore/CLibContainer.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CPOU.h>
#include <projdata/CPOUFactory.h>
#include <projdata/CStation.h>
#include <projdata/DeclText.h>
#include <projdata/Messages.h>
#include <projdata/CTask.h>
#include <projdata/CTrgCfgInfo.h>
#include <projdata/VarContainers.h>
#include <projdata/VpCodes.h>
#include <serialize/ProjectFile.h>
#include <sfc/CSFCPOU.h>

#include <QApplication>
#include <QFileInfo>
#include <QTextStream>

#include <memory>

namespace {

int fail(const QString& why)
{
    QTextStream(stderr) << "mksample: " << why << '\n';
    return 1;
}

// A new program of the language from its declaration, entered into the
// station with its variables; null with the reason.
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

template <class E>
E* placeCfc(CCFCPOU* pou, E* element, const QString& text, int x, int y)
{
    element->InitNew(pou);
    element->SetElementText(text);
    element->SetPosition(QPoint(x, y));
    if (!pou->AddElementToMap(element, -1)) {
        delete element;
        return nullptr;
    }
    if (!element->inherits("CCFCInput")) {
        pou->SetMaxOrder(pou->GetMaxOrder() + 1);
        element->SetExecuteOrder(pou->GetMaxOrder());
    }
    element->LayoutOffLine(pou);
    return element;
}

bool buildScale(CCFCPOU* pou, QString* why)
{
    auto* raw = placeCfc(pou, new CCFCInput, QStringLiteral("Raw"), 100, 40);
    auto* two = placeCfc(pou, new CCFCInput, QStringLiteral("2"), 100, 80);
    // The box before the output: the output is written after the product.
    auto* mul = new CCFCBox;
    mul->SetElementText(QStringLiteral("MUL"));
    mul->CreatePins(pou, false);
    mul->SetPosition(QPoint(180, 40));
    if (!pou->AddElementToMap(mul, -1)) {
        delete mul;
        mul = nullptr;
    } else {
        pou->SetMaxOrder(pou->GetMaxOrder() + 1);
        mul->SetExecuteOrder(pou->GetMaxOrder());
        mul->LayoutOffLine(pou);
    }
    auto* out = placeCfc(pou, new CCFCOutput, QStringLiteral("Scaled"), 340, 60);
    if (!raw || !two || !mul || !out) {
        *why = QStringLiteral("the CFC program's elements were refused");
        return false;
    }
    (new CCFCLine)->LinkPins(pou, raw->GetOutputPin(0), mul->GetInputPin(1));
    (new CCFCLine)->LinkPins(pou, two->GetOutputPin(0), mul->GetInputPin(2));
    (new CCFCLine)->LinkPins(pou, mul->GetOutputPin(1), out->GetInputPin(0));
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2)
        return fail(QStringLiteral("usage: mksample <Sample.vpk>"));
    const QString path = QFileInfo(args.at(1)).absoluteFilePath();

    CPOUFactory::Register(vp::PouLang::ST, []() -> CPOU* { return new CSTPOU; });
    CPOUFactory::Register(vp::PouLang::LD, []() -> CPOU* { return new CLDPOU; });
    CPOUFactory::Register(vp::PouLang::CFC, []() -> CPOU* { return new CCFCPOU; });
    CPOUFactory::Register(vp::PouLang::SFC, []() -> CPOU* { return new CSFCPOU; });

    auto* station = new CStation;
    CAppGlobalFunc::SetStation(station);
    CAppGlobalFunc::SetProjectDefPath(QFileInfo(path).absolutePath() + QLatin1Char('/'));
    CLibContainer libraries;
    station->SetBaseLibContainer(&libraries);
    CTrgCfgInfo target;
    std::unique_ptr<QHWContainer> hardware;
    const auto finish = [&](int code) {
        libraries.ClosePrj();
        station->SetBaseLibContainer(nullptr);
        station->SetBaseDpContainer(nullptr);
        hardware.reset();
        CAppGlobalFunc::SetTrgCfgInfo(nullptr);
        CAppGlobalFunc::SetStation(nullptr);
        delete station;
        return code;
    };
    const vp::ProjectFile::Result read = vp::ProjectFile::read(path, *station);
    if (!read.ok())
        return finish(fail(QStringLiteral("%1: %2 %3").arg(path, read.message, read.detail)));
    libraries.InitContainer(0, {}, 0);
    QMap<QString, QString> loaded, failed;
    if (!libraries.AddLib({QStringLiteral("Standard.vlk"), CSFCPOU::SFCLibraryFileName()}, loaded, failed, true, true))
        return finish(fail(QStringLiteral("libraries not loaded: %1").arg(QStringList(failed.values()).join("; "))));

    QString why;
    auto* seq = qobject_cast<CSFCPOU*>(addProgram(station, QString::fromUtf8(samplebuild::kSeqDeclaration),
                                                   vp::PouLang::SFC, &why));
    if (!seq || !samplebuild::buildSeqSample(seq, &why))
        return finish(fail(QStringLiteral("SEQ: %1").arg(why)));
    auto* lamp = qobject_cast<CLDPOU*>(addProgram(
        station, QStringLiteral("PROGRAM LampCtl VAR Run : BOOL := TRUE; Stop : BOOL; Lamp : BOOL; END_VAR"),
        vp::PouLang::LD, &why));
    if (!lamp || !rungtext::buildSyncedBody(lamp, {QStringLiteral("Run /Stop => Lamp")}, &why))
        return finish(fail(QStringLiteral("LampCtl: %1").arg(why)));
    auto* scale = qobject_cast<CCFCPOU*>(addProgram(
        station, QStringLiteral("PROGRAM Scaler VAR Raw : INT := 21; Scaled : INT; END_VAR"), vp::PouLang::CFC, &why));
    if (!scale || !buildScale(scale, &why))
        return finish(fail(QStringLiteral("Scaler: %1").arg(why)));

    CTask* task = station->Tasks().GetCurrentTask(QStringLiteral("Task1"));
    if (!task)
        return finish(fail(QStringLiteral("the project has no task Task1")));
    for (const char* name : {"SEQ", "LampCtl", "Scaler"})
        task->addPou(QString::fromLatin1(name));

    for (CPOU* pou : station->POUs().InOrder()) {
        pou->SetPOUChanged(true);
        if (!pou->CheckPOUErrors()) {
            QStringList errors;
            for (CError* e : pou->GetErrorList())
                if (e && !e->IsWarning())
                    errors << e->GetErrorContent();
            return finish(fail(QStringLiteral("%1 does not check: %2").arg(pou->GetPOUName(), errors.join("; "))));
        }
    }
    // The controller of the project's model and its default ports; the
    // tree shows them when the sample opens. Its target file gives the
    // areas; without one (the workbench reads none either) the target's
    // defaults stand.
    CAppGlobalFunc::SetTrgCfgInfo(&target);
    target.ReadTrgFile();
    hardware = std::make_unique<QHWContainer>();
    station->SetBaseDpContainer(hardware.get());
    hardware->HWInitializeMemoryList();
    QString model;
    CUnknown* controller = hardware->getObjectByID(hardware->addObject(model, 0));
    if (!controller)
        return finish(fail(QStringLiteral("the controller %1 could not be placed").arg(CAppGlobalFunc::GetMainControlName())));
    HWAddDefaultChildren(hardware.get(), controller);

    const vp::ProjectFile::Result written = vp::ProjectFile::write(path, *station, false);
    if (!written.ok())
        return finish(fail(QStringLiteral("%1: %2 %3").arg(path, written.message, written.detail)));
    return finish(0);
}
