// road_rename_fixture: completes the project mkvlk wrote from
// fixtures/Rename.st for the rename road with the two graphic callers of
// the block MyFb, into the task Task1 after StProg:
//   LdProg  an LD program: Y := LdFb(go := Go).q, LdFb : MyFb;
//   CfcProg a CFC program: the box MyFb of the instance CfcFb between the
//           input A and the output B.
//
//   road_rename_fixture <Rename.vpk>
//
// Exit code 0 when written back in place; 1 with the reason on stderr.
#include <samplebuild/Programs.h>
#include <samplebuild/RungText.h>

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
#include <projdata/CTask.h>
#include <projdata/Messages.h>
#include <projdata/VpCodes.h>
#include <serialize/ProjectFile.h>

#include <QApplication>
#include <QFileInfo>
#include <QTextStream>

namespace {

int fail(const QString& why)
{
    QTextStream(stderr) << "road_rename_fixture: " << why << '\n';
    return 1;
}

// Enters an element placed at x, y; executable elements take the next
// place in the execution order.
bool place(CCFCPOU* pou, CCFCElement* element, int x, int y)
{
    element->SetPosition(QPoint(x, y));
    if (!pou->AddElementToMap(element, -1)) {
        delete element;
        return false;
    }
    if (!element->inherits("CCFCInput")) {
        pou->SetMaxOrder(pou->GetMaxOrder() + 1);
        element->SetExecuteOrder(pou->GetMaxOrder());
    }
    element->LayoutOffLine(pou);
    return true;
}

bool buildCfc(CCFCPOU* pou, QString* why)
{
    auto* a = new CCFCInput;
    a->InitNew(pou);
    a->SetElementText(QStringLiteral("A"));
    auto* box = new CCFCBox;
    box->SetElementText(QStringLiteral("MyFb"));
    box->CreatePins(pou, false);
    box->SetInstanceName(QStringLiteral("CfcFb"));
    auto* b = new CCFCOutput;
    b->InitNew(pou);
    b->SetElementText(QStringLiteral("B"));
    if (!place(pou, a, 100, 40) || !place(pou, box, 180, 40) || !place(pou, b, 340, 40)) {
        *why = QStringLiteral("the CFC program's elements were refused");
        return false;
    }
    CCFCInputPin* go = box->GetInputPinByName(QStringLiteral("go"));
    CCFCOutputPin* q = nullptr;
    for (CCFCOutputPin* pin : box->OutputPins())
        if (pin->GetPinName().compare(QLatin1String("q"), Qt::CaseInsensitive) == 0)
            q = pin;
    if (!go || !q) {
        *why = QStringLiteral("the box MyFb has no pins go and q");
        return false;
    }
    (new CCFCLine)->LinkPins(pou, a->GetOutputPin(0), go);
    (new CCFCLine)->LinkPins(pou, q, b->GetInputPin(0));
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2)
        return fail(QStringLiteral("usage: road_rename_fixture <Rename.vpk>"));
    const QString path = QFileInfo(args.at(1)).absoluteFilePath();

    CPOUFactory::Register(vp::PouLang::ST, []() -> CPOU* { return new CSTPOU; });
    CPOUFactory::Register(vp::PouLang::LD, []() -> CPOU* { return new CLDPOU; });
    CPOUFactory::Register(vp::PouLang::CFC, []() -> CPOU* { return new CCFCPOU; });

    auto* station = new CStation;
    CAppGlobalFunc::SetStation(station);
    CAppGlobalFunc::SetProjectDefPath(QFileInfo(path).absolutePath() + QLatin1Char('/'));
    CLibContainer libraries;
    station->SetBaseLibContainer(&libraries);
    const auto finish = [&](int code) {
        libraries.ClosePrj();
        station->SetBaseLibContainer(nullptr);
        CAppGlobalFunc::SetStation(nullptr);
        delete station;
        return code;
    };
    const vp::ProjectFile::Result read = vp::ProjectFile::read(path, *station);
    if (!read.ok())
        return finish(fail(QStringLiteral("%1: %2 %3").arg(path, read.message, read.detail)));
    libraries.InitContainer(0, {}, 0);
    QMap<QString, QString> loaded, failed;
    if (!libraries.AddLib({QStringLiteral("Standard.vlk")}, loaded, failed, true, true))
        return finish(fail(QStringLiteral("libraries not loaded: %1").arg(QStringList(failed.values()).join("; "))));

    QString why;
    auto* ld = qobject_cast<CLDPOU*>(samplebuild::addProgram(
        station, QStringLiteral("PROGRAM LdProg VAR Go : BOOL := TRUE; Y : BOOL; LdFb : MyFb; END_VAR"),
        vp::PouLang::LD, &why));
    if (!ld || !rungtext::buildSyncedBody(ld, {QStringLiteral("Go <MyFb:LdFb ~EN go | ~ENO q> => Y")}, &why))
        return finish(fail(QStringLiteral("LdProg: %1").arg(why)));
    auto* cfc = qobject_cast<CCFCPOU*>(samplebuild::addProgram(
        station, QStringLiteral("PROGRAM CfcProg VAR A : BOOL := TRUE; B : BOOL; CfcFb : MyFb; END_VAR"),
        vp::PouLang::CFC, &why));
    if (!cfc || !buildCfc(cfc, &why))
        return finish(fail(QStringLiteral("CfcProg: %1").arg(why)));

    CTask* task = station->Tasks().GetCurrentTask(QStringLiteral("Task1"));
    if (!task)
        return finish(fail(QStringLiteral("the project has no task Task1")));
    for (const char* name : {"LdProg", "CfcProg"})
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
    const vp::ProjectFile::Result written = vp::ProjectFile::write(path, *station, false);
    if (!written.ok())
        return finish(fail(QStringLiteral("%1: %2 %3").arg(path, written.message, written.detail)));
    return finish(0);
}
