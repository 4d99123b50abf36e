#include "LdBenchBody.h"

#include "LDTestSupport.h"

namespace ldbench {

QStringList benchRungs(int networks)
{
    QStringList rungs;
    rungs.reserve(networks);
    for (int i = 0; i < networks; ++i)
        rungs << (i == 0 ? QStringLiteral("END: A B C (D | E) => Y, S:Z, JMP:END")
                         : QStringLiteral("A B C (D | E) => Y, S:Z, JMP:END"));
    return rungs;
}

BenchBody buildBenchBody(int networks)
{
    BenchBody body;
    body.project = ldtest::buildProject();
    CLDPOU* pou = ldtest::ldPou(*body.project, QStringLiteral("Main"));
    if (pou && ldtest::buildBody(pou, benchRungs(networks)))
        body.pou = pou;
    return body;
}

}  // namespace ldbench
