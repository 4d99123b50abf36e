/*
 * Sets up the benchmark program and its two callees as CSTPOU objects, ready to be checked and
 * compiled repeatedly. The constructor registers the class, builds the project, fills in the
 * bodies and lends the station a compile container; if it stops early, error() tells why. Call
 * reset() between compiles to start each from the same state.
 */
#include "StEditorBench.h"

#include "StBenchPou.h"

#include <iectextedit/CSTPOU.h>

#include <base/Local8.h>
#include <projdata/CPOUFactory.h>
#include <projdata/CStation.h>
#include <projdata/Messages.h>
#include <testsupport/FakeContainers.h>
#include <testsupport/ProjectBuilder.h>
#include <xcg/XcgApi.h>

namespace iecbench {

EditorBenchProject::EditorBenchProject(int lines) : m_cpl(std::make_unique<vp::test::FakeCplContainer>())
{
    // Must precede buildBenchProject(true), which registers no ST class itself.
    CPOUFactory::Register(vp::PouLang::ST, []() -> CPOU* { return new CSTPOU; });
    m_project = buildBenchProject(true);
    if (!m_project->ok())
        return;
    auto pou = [this](const char* name) {
        return qobject_cast<CSTPOU*>(m_project->pouNamed(QLatin1String(name)));
    };
    m_bench = pou("Bench");
    m_scale = pou("Scale");
    m_counter = pou("BCounter");
    if (!m_bench || !m_scale || !m_counter)
        return;
    // Integer division drops a partial block: 1000 lines give 40 blocks, 1010 also give 40.
    m_bench->setSTCode(vp::local8::decode(benchText(lines / kBlockLines)));
    m_scale->setSTCode(scaleText());
    m_counter->setSTCode(counterText());
    m_cpl->pouNames = QStringList{QStringLiteral("Bench"), QStringLiteral("Scale"), QStringLiteral("BCounter")};
    m_project->station()->SetBaseCplContainer(m_cpl.get());
    reset();
}

EditorBenchProject::~EditorBenchProject()
{
    // The station holds a raw pointer to m_cpl, and m_cpl is destroyed before m_project because it
    // is declared after it. Detaching first keeps the station from seeing a freed container.
    if (m_project && m_project->station())
        m_project->station()->SetBaseCplContainer(nullptr);
    reset();
}

QString EditorBenchProject::error() const
{
    if (!m_project->ok())
        return m_project->errors().join(QLatin1Char('\n'));
    if (!m_bench || !m_scale || !m_counter)
        return QStringLiteral("the ST POU class is not registered");
    return QString();
}

bool EditorBenchProject::checkAndCompile(CSTPOU* pou, QString* why)
{
    // A failed check skips the compile. An empty error list then makes XcgLastError() the reason.
    const bool ok = pou->CheckPOUErrors() && pou->CompilePOU();
    if (!ok && why) {
        const QList<CError*>& errors = pou->GetErrorList();
        *why = errors.isEmpty() ? XcgLastError()
                                : QStringLiteral("%1 %2").arg(errors.first()->GetErrorIndex()).arg(errors.first()->GetErrorContent());
    }
    return ok;
}

void EditorBenchProject::reset()
{
    // Covers every POU of the station, not just the three kept here.
    if (m_project && m_project->station())
        for (CPOU* p : m_project->station()->POUs().InOrder())
            p->ClearXcgSymbolMaps();
    vp::xcg::Arena::reset();
    CIECPOU::ClearTreeMemoryFailure();
    vp::NewXcgSymbolGeneration();
}

}  // namespace iecbench
