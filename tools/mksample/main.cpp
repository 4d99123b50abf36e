// Writes the sample project: mksample <path of Sample.vpk>. The project is
// a project of the deployed controller (XC-200, software version V4.0) with
// one ST program "Main" run by the cyclic task "Task1" every 10 ms.

#include <iectextedit/CSTPOU.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>
#include <projdata/DeclText.h>
#include <projdata/VarContainers.h>
#include <serialize/ProjectFile.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace {

const char* const kDeclaration = R"(PROGRAM Main
VAR
    Enable : BOOL := TRUE;
    Counter : INT;
    Limit : INT := 100;
    Laps : DINT;
END_VAR)";

const char* const kBody = R"((* 计数到上限后复位，并记下圈数 *)
IF Enable THEN
    Counter := Counter + 1;
    IF Counter >= Limit THEN
        Counter := 0;
        Laps := Laps + 1;
    END_IF;
END_IF;
)";

int fail(const QString& why)
{
    std::fprintf(stderr, "mksample: %s\n", why.toLocal8Bit().constData());
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return fail(QStringLiteral("usage: mksample <Sample.vpk>"));
    const QString path = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();

    auto* station = new CStation;
    CAppGlobalFunc::SetStation(station);
    vp::DocumentInfo info;
    info.projectName = QFileInfo(path).completeBaseName();
    info.projectType = vp::ProjectType::Project;
    info.appVersion = 4;
    info.platform = 257;
    info.cpuType = 257;
    info.mainControlName = QStringLiteral("XC-200");
    info.softwareVersion = QStringLiteral("V4.0");
    CAppGlobalFunc::SetDocumentInfo(info);
    station->SetCommDefaultsForPlatform(info.appVersion);

    vp::DeclResult declaration;
    QString error;
    if (vp::DeclText::parse(QString::fromUtf8(kDeclaration), declaration, &error) != vp::DeclStatus::Ok)
        return fail(error);
    auto* text = new CSTPOU;
    text->SetPOULanguage(vp::PouLang::ST);
    text->SetPOUName(declaration.pouName);
    text->SetPOUShowName(declaration.pouName);
    text->SetPOUType(declaration.pouType);
    text->SetPOUDesc(QStringLiteral("示例程序"));
    text->setSTCode(QString::fromUtf8(kBody));
    text->SetPOUTypeVersion(CAppGlobalFunc::GetCurTimeID());
    station->POUs().Add(text);
    CGlobalVarContainer* group = CAppGlobalFunc::NewGlobalVarGroup(declaration.pouName, false);
    if (vp::DeclText::apply(declaration, *text->GetLocalVarContainer(), group, &error) != vp::DeclStatus::Ok)
        return fail(error);
    station->AddPouTreeNode(text->GetPOUName(), station->GetProgramRootNode());

    CTask* task = station->Tasks().CreateMCTask(QStringLiteral("Task1"));
    if (!task)
        return fail(QStringLiteral("no task"));
    task->SetType(0);
    task->SetCycle(10000);
    task->addPou(text->GetPOUName());
    task->allocDiagMem();
    task->createDiagVars();

    QDir().mkpath(QFileInfo(path).absolutePath());
    const vp::ProjectFile::Result written = vp::ProjectFile::write(path, *station, false);
    CAppGlobalFunc::SetStation(nullptr);
    delete station;
    if (!written.ok())
        return fail(written.message + QLatin1Char(' ') + written.detail);
    return 0;
}
