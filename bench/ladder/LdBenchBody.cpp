/*
 * Builds LD bodies of many near-identical networks from rung text. The project inside BenchBody
 * owns the POU that pou points to, so the BenchBody must outlive any use of it.
 */
#include "LdBenchBody.h"

#include "LDBoxTestSupport.h"

namespace ldbench {

QStringList benchRungs(int networks, Boxes boxes)
{
    // The boxed rung uses the variables of the box tests' program (TON1, T1).
    const QString rung = boxes == Boxes::None
                             ? QStringLiteral("A B C (D | E) => Y, S:Z, JMP:END")
                             : QStringLiteral("A <TON:TON1 ~EN IN PT=<ADD IN0=T1 IN1=T#10ms | OUT=> | ~ENO Q ET=> "
                                              "B A (B | A) => Y, S:Y, JMP:END");
    QStringList rungs;
    rungs.reserve(networks);
    // Every rung jumps to END, so the label is put on the first one only and stays unique.
    for (int i = 0; i < networks; ++i)
        rungs << (i == 0 ? QStringLiteral("END: ") + rung : rung);
    return rungs;
}

// Defined here because the header only forward-declares BoxProject, and unique_ptr needs the
// complete type to delete it.
BenchBody::BenchBody() = default;
BenchBody::BenchBody(BenchBody&&) noexcept = default;
BenchBody::~BenchBody() = default;

BenchBody buildBenchBody(int networks, Boxes boxes)
{
    BenchBody body;
    CLDPOU* pou = nullptr;
    if (boxes == Boxes::None) {
        body.project = ldtest::buildProject();
        pou = ldtest::ldPou(*body.project, QStringLiteral("Main"));
    } else {
        // A TON box needs the standard library's block.
        body.boxProject = std::make_unique<ldtest::BoxProject>();
        pou = body.boxProject->ok() ? body.boxProject->main() : nullptr;
    }
    // On failure pou stays null, though the project is still returned.
    if (pou && ldtest::buildBody(pou, benchRungs(networks, boxes)))
        body.pou = pou;
    return body;
}

}  // namespace ldbench
