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
#include <ladder/CLDPOU.h>
#include <projdata/CPOU.h>
#include <projdata/VpCodes.h>


namespace {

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
    if (!samplebuild::placeCfc(pou, a, 100, 40) || !samplebuild::placeCfc(pou, box, 180, 40) ||
        !samplebuild::placeCfc(pou, b, 340, 40)) {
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
    const auto add = [](CStation* station, QString* why) {
        auto* ld = qobject_cast<CLDPOU*>(samplebuild::addProgram(
            station, QStringLiteral("PROGRAM LdProg VAR Go : BOOL := TRUE; Y : BOOL; LdFb : MyFb; END_VAR"),
            vp::PouLang::LD, why));
        if (!ld || !rungtext::buildSyncedBody(ld, {QStringLiteral("Go <MyFb:LdFb ~EN go | ~ENO q> => Y")}, why)) {
            *why = QStringLiteral("LdProg: %1").arg(*why);
            return false;
        }
        auto* cfc = qobject_cast<CCFCPOU*>(samplebuild::addProgram(
            station, QStringLiteral("PROGRAM CfcProg VAR A : BOOL := TRUE; B : BOOL; CfcFb : MyFb; END_VAR"),
            vp::PouLang::CFC, why));
        if (!cfc || !buildCfc(cfc, why)) {
            *why = QStringLiteral("CfcProg: %1").arg(*why);
            return false;
        }
        return true;
    };
    return samplebuild::completeProjectMain(argc, argv, QStringLiteral("road_rename_fixture"),
                                            {QStringLiteral("Standard.vlk")},
                                            {QStringLiteral("LdProg"), QStringLiteral("CfcProg")}, add);
}
