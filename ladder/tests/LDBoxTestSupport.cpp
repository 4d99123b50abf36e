/*
 * Gives the tests of boxes a project to compile in and the compiled statements as text. BoxProject
 * loads Standard.vlk, then fills the station with a type set, globals and POUs; ok() tells whether
 * that worked and main() hands out the LD program. That POU can go to compileDump, which checks
 * and compiles it and cuts the statements out of the dump the code generator keeps of its last
 * run. recordTexts supplies the error text for both steps.
 */
#include "LDBoxTestSupport.h"

#include <libstore/CLibContainer.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>
#include <projdata/Messages.h>
#include <xcg/XcgApi.h>

namespace ldtest {

QStringList recordTexts(const CLDPOU* pou)
{
    QStringList out;
    // The cast lets a const POU be asked for its list; the records are only read.
    for (const CError* e : const_cast<CLDPOU*>(pou)->GetErrorList())
        out << QStringLiteral("%1 %2").arg(e->GetErrorIndex()).arg(e->GetErrorContent());
    return out;
}

QString compileDump(CLDPOU* pou, QString* problems)
{
    // A failed check does not stop the compile, so problems can receive both texts. It is appended
    // to, not cleared, and may be null.
    if (!pou->CheckPOUErrors() && problems)
        *problems += QStringLiteral("check: ") + recordTexts(pou).join(QLatin1Char('\n'));
    if (!pou->CompilePOU() && problems)
        *problems += QStringLiteral("compile: ") + recordTexts(pou).join(QLatin1Char('\n')) + XcgLastError();
    QStringList lines = vp::xcg::LastEntrance().dump.split(QLatin1Char('\n'));
    // Drops the two framing lines. A shorter dump is returned as it stands, so an empty one gives
    // an empty string.
    if (lines.size() >= 2) {
        lines.removeFirst();
        lines.removeLast();
    }
    return lines.join(QLatin1Char('\n'));
}

BoxProject::BoxProject() : m_builder(std::make_unique<vp::test::ProjectBuilder>()), m_libs(std::make_unique<CLibContainer>())
{
    CStation* station = m_builder->station();
    station->SetBaseLibContainer(m_libs.get());
    m_libs->InitContainer(0, {}, 0);
    // Main declares TON and TOF, so the library comes before the POUs. Without it m_ok stays false
    // and no POU is added.
    if (!m_libs->AddLib({QStringLiteral("Standard.vlk")})) {
        m_errors = QStringLiteral("Standard.vlk not loaded");
        return;
    }
    m_builder->type(QStringLiteral("TYPE Color : (Red, Green, Blue); END_TYPE"))
        .type(QStringLiteral("TYPE MyS : STRUCT x : INT; y : INT; END_STRUCT END_TYPE"))
        .group(QStringLiteral("G1"), QStringLiteral("VAR_GLOBAL gA : BOOL; gN : INT; END_VAR"))
        .pou(QStringLiteral("FUNCTION FS : MyS VAR_INPUT A : INT; END_VAR"), QString(), vp::PouLang::LD)
        .pou(QStringLiteral("FUNCTION FStr : STRING VAR_INPUT A : INT; END_VAR"), QString(), vp::PouLang::LD)
        .pou(QStringLiteral("FUNCTION_BLOCK FbIO VAR_INPUT IN1 : BOOL; IN2 : INT; END_VAR VAR_OUTPUT Q : BOOL; "
                            "END_VAR VAR_IN_OUT X : INT; END_VAR"),
             QString(), vp::PouLang::LD)
        .pou(QStringLiteral("FUNCTION F : INT VAR_INPUT A : INT; B : INT; END_VAR"), QString(), vp::PouLang::LD)
        .pou(QStringLiteral("FUNCTION_BLOCK NoOut VAR_INPUT I : BOOL; END_VAR"), QString(), vp::PouLang::LD)
        .pou(QStringLiteral("PROGRAM SubPrg VAR_INPUT P1 : INT; END_VAR VAR_OUTPUT P2 : INT; END_VAR"), QString(),
             vp::PouLang::LD)
        .pou(QStringLiteral("PROGRAM Main VAR A : BOOL; B : BOOL; Y : BOOL; I1 : INT; I2 : INT; I3 : INT; "
                            "D1 : DINT; R1 : REAL; T1 : TIME; S1 : STRING; TON1 : TON; TOF1 : TOF; FB1 : FbIO; "
                            "K1 : INT; MS1 : MyS; MS2 : MyS; PS : POINTER TO MyS; PA : POINTER TO ARRAY[0..3] OF INT; AR : ARRAY[0..3] OF INT; L1 : LINT; LR1 : LREAL; P1 : POINTER TO INT; C1 : Color; B1 : BYTE; DW1 : DWORD; DW2 : DWORD; W1 : WORD; W2 : WORD; END_VAR "
                            "VAR CONSTANT RO : INT := 1; TONRO : TON; END_VAR"),
             QString(), vp::PouLang::LD);
    m_ok = m_builder->ok();
    m_errors = m_builder->errors().join(QLatin1Char('\n'));
}

BoxProject::~BoxProject()
{
    // Left to themselves, the members would go in reverse order, the library container before the
    // station pointing to it. So it is closed and detached, and the builder goes first.
    CStation* station = m_builder->station();
    m_libs->ClosePrj();
    station->SetBaseLibContainer(nullptr);
    m_builder.reset();
}

CLDPOU* BoxProject::main() const
{
    return ldPou(*m_builder, QStringLiteral("Main"));
}

}  // namespace ldtest
