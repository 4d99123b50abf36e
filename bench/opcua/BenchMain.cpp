// Collecting the records of 5,000 published variables in 50 groups and
// writing their node set through the generator, what the OPC UA server's
// compile and its point export do before the converter
// (COPCUA_Server::CollectOpcUaGroups). One iteration is one run: the
// published-variable map, the records, the NodeSet2 file, the records freed.
#include "QtBenchMain.h"

#include <opcua/COPCUA_Server.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>
#include <testsupport/InstallFixture.h>
#include <testsupport/ProjectBuilder.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

namespace {

struct State {
    vp::test::InstallFixture install;  // the server's certificate folder
    vp::test::ProjectBuilder builder;
    QTemporaryDir out;
    std::unique_ptr<COPCUA_Server> server;
};

State* g_state = nullptr;

void BM_CollectOpcUaGroups5000Variables(benchmark::State& state)
{
    COPCUA_Server* server = g_state->server.get();
    const QString folder = g_state->out.path() + QLatin1Char('/');
    for (auto _ : state) {
        if (!server->CollectOpcUaGroups(folder, QStringLiteral("points.xml"), false)) {
            state.SkipWithError("the run failed");
            return;
        }
    }
    state.counters["variables"] = server->symbolKeys().size();
    state.counters["file_bytes"] = double(QFileInfo(folder + QStringLiteral("points.xml")).size());
}
BENCHMARK(BM_CollectOpcUaGroups5000Variables)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return vp::bench::runQtBenchmarks(argc, argv, [] {
        auto state = std::make_shared<State>();
        g_state = state.get();
        // 50 groups of 100 variables of the types the server publishes.
        const char* types[] = {"BOOL", "INT", "DINT", "REAL", "LREAL", "UINT", "TIME", "BYTE", "WORD", "LINT"};
        QList<QString> entries;
        for (int g = 0; g < 50; ++g) {
            QString text = QStringLiteral("VAR_GLOBAL ");
            for (int v = 0; v < 100; ++v)
                text += QStringLiteral("Var%1 : %2; ").arg(v).arg(QLatin1String(types[v % 10]));
            text += QStringLiteral("END_VAR");
            const QString group = QStringLiteral("Group%1").arg(g);
            state->builder.group(group, text);
            for (int v = 0; v < 100; ++v)
                entries << QStringLiteral("%1,Var%2").arg(group).arg(v);
        }
        state->server = std::make_unique<COPCUA_Server>();
        CAppGlobalFunc::SendVarToOpcua(entries);
        if (state->server->symbolKeys().size() != 5000)
            qFatal("%d rows instead of 5000", int(state->server->symbolKeys().size()));
        return std::static_pointer_cast<void>(state);
    });
}
