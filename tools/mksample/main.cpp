// mksample: completes the sample project mkvlk wrote (the ST program Main in
// the task Task1) with a program of every other language, so that the sample
// opens a window per language, compiles and runs:
//   SEQ     the SFC chart (InitStep; Start; Fill and Heat in parallel; Level
//           >= 5; Drain; NOT Start; back to InitStep) with its ST action
//           FillAct and LD action LampAct;
//   LampCtl an LD program: Lamp follows Run and not Stop;
//   Scaler  a CFC program: Scaled := Raw * 2.
// The three go into Task1 after Main, the project references the SFC
// library, and the file is written back in place.
//
//   mksample <Sample.vpk>
//
// Exit code 0 when written; 1 with the reason on stderr.
#include <samplebuild/Programs.h>
#include <samplebuild/RungText.h>
#include <samplebuild/SeqSample.h>

#include <cfc/CCFCPOU.h>
#include <cfc/CFCBox.h>
#include <cfc/CFCElements.h>
#include <cfc/CFCLine.h>
#include <cfc/CFCPin.h>
#include <ladder/CLDPOU.h>
#include <projdata/CPOU.h>
#include <projdata/VpCodes.h>
#include <sfc/CSFCPOU.h>


namespace {

template <class E>
E* placeCfc(CCFCPOU* pou, E* element, const QString& text, int x, int y)
{
    element->InitNew(pou);
    element->SetElementText(text);
    return samplebuild::placeCfc(pou, element, x, y) ? element : nullptr;
}

bool buildScale(CCFCPOU* pou, QString* why)
{
    auto* raw = placeCfc(pou, new CCFCInput, QStringLiteral("Raw"), 100, 40);
    auto* two = placeCfc(pou, new CCFCInput, QStringLiteral("2"), 100, 80);
    // The box before the output: the output is written after the product.
    auto* mul = new CCFCBox;
    mul->SetElementText(QStringLiteral("MUL"));
    mul->CreatePins(pou, false);
    if (!samplebuild::placeCfc(pou, mul, 180, 40))
        mul = nullptr;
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
    const auto add = [](CStation* station, QString* why) {
        auto* seq = qobject_cast<CSFCPOU*>(samplebuild::addProgram(
            station, QString::fromUtf8(samplebuild::kSeqDeclaration), vp::PouLang::SFC, why));
        if (!seq || !samplebuild::buildSeqSample(seq, why)) {
            *why = QStringLiteral("SEQ: %1").arg(*why);
            return false;
        }
        auto* lamp = qobject_cast<CLDPOU*>(samplebuild::addProgram(
            station, QStringLiteral("PROGRAM LampCtl VAR Run : BOOL := TRUE; Stop : BOOL; Lamp : BOOL; END_VAR"),
            vp::PouLang::LD, why));
        if (!lamp || !rungtext::buildSyncedBody(lamp, {QStringLiteral("Run /Stop => Lamp")}, why)) {
            *why = QStringLiteral("LampCtl: %1").arg(*why);
            return false;
        }
        auto* scale = qobject_cast<CCFCPOU*>(samplebuild::addProgram(
            station, QStringLiteral("PROGRAM Scaler VAR Raw : INT := 21; Scaled : INT; END_VAR"), vp::PouLang::CFC,
            why));
        if (!scale || !buildScale(scale, why)) {
            *why = QStringLiteral("Scaler: %1").arg(*why);
            return false;
        }
        return true;
    };
    return samplebuild::completeProjectMain(
        argc, argv, QStringLiteral("mksample"), {QStringLiteral("Standard.vlk"), CSFCPOU::SFCLibraryFileName()},
        {QStringLiteral("SEQ"), QStringLiteral("LampCtl"), QStringLiteral("Scaler")}, add);
}
