// The bottom docks under load:
// - the watch list of 10,000 names (every tenth an FB instance of 20
//   members) rebuilt with the names resolved, and one value refresh of a
//   full viewport while online;
// - 5,000 messages into the syntax-check window, shown;
// - 10,000 find hits into the find-results window, shown.
//
//   docks_bench [--benchmark_repetitions=N] [--benchmark_min_time=S]

#include "QtBenchMain.h"
#include "CEditorMainWin.h"
#include "docks/CFindInfoWin.h"
#include "docks/CSyntaxCheckWin.h"
#include "docks/CWatchView.h"

#include <common/CTreeModel.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CDisplayInfo.h>
#include <projdata/CStation.h>
#include <projdata/Messages.h>
#include <projdata/VpCodes.h>
#include <testsupport/ProjectBuilder.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDockWidget>
#include <QMainWindow>

#include <cstdio>
#include <memory>

namespace {

constexpr int kNames = 10000;
constexpr int kMembers = 20;
constexpr int kMessages = 5000;

// MAIN with 9,000 DINT variables and 1,000 instances of an FB of 20
// members; the watch group names them all, an instance every tenth name.
void buildProject(vp::test::ProjectBuilder& b, QStringList& names)
{
    b.project(QStringLiteral("Watch"));
    QString members;
    for (int m = 0; m < kMembers; ++m)
        members += QStringLiteral("M%1 : DINT; ").arg(m);
    b.pou(QStringLiteral("FUNCTION_BLOCK BIGFB\nVAR %1END_VAR").arg(members), QString());
    QString vars;
    for (int i = 0; i < kNames; ++i) {
        const bool instance = i % 10 == 0;
        vars += instance ? QStringLiteral("F%1 : BIGFB; ").arg(i) : QStringLiteral("V%1 : DINT; ").arg(i);
        names << (instance ? QStringLiteral("MAIN.F%1") : QStringLiteral("MAIN.V%1")).arg(i);
    }
    b.pou(QStringLiteral("PROGRAM MAIN\nVAR %1END_VAR").arg(vars), QString());
    if (!b.ok()) {
        std::fprintf(stderr, "docks_bench: %s\n", qPrintable(b.errors().join(QLatin1Char('\n'))));
        std::exit(1);
    }
}

struct WatchSetUp {
    vp::test::ProjectBuilder builder;
    QMainWindow host;
    CWatchView* view = nullptr;

    WatchSetUp()
    {
        QStringList names;
        buildProject(builder, names);
        CStation* s = builder.station();
        s->WatchGroupNames() = QStringList{QStringLiteral("Group1")};
        s->WatchGroupMap().insert(QStringLiteral("GROUP1"), new QStringList(names));
        view = new CWatchView(&host);
        host.setCentralWidget(view);
        host.resize(1200, 800);
        host.show();
        QApplication::processEvents();
        view->LoadWatchGroup();
    }
};

void BM_WatchRebuildWithLookup(benchmark::State& state)
{
    WatchSetUp w;
    CAppGlobalFunc::SetOnlineProjectFlag(0);
    for (auto _ : state) {
        w.view->ReloadVars(true);
        benchmark::DoNotOptimize(w.view->NameMap().size());
    }
    if (w.view->Model()->rowCount() != kNames || w.view->NameMap().size() != kNames + kNames / 10 * kMembers)
        state.SkipWithError("not every name resolved");
    state.counters["rows"] = w.view->Model()->rowCount();
}

void BM_WatchRefreshViewport(benchmark::State& state)
{
    WatchSetUp w;
    CAppGlobalFunc::SetOnlineProjectFlag(1);
    w.view->ReloadVars(true);
    QList<CBaseDB*> shown;
    for (int r = 0; r < 60; ++r)
        if (CBaseDB* var = w.view->NameMap().value(
                w.view->Model()->index(r, CWatchView::NameColumn).data().toString().toUpper()))
            shown << var;
    int tick = 0;
    for (auto _ : state) {
        // New values every time, as the online layer delivers them.
        const QString value = QString::number(++tick);
        for (CBaseDB* var : shown)
            var->SetOnlineValue(value);
        w.view->RefreshOnlineValue();
    }
    w.view->ReleaseOnlineVars();
    CAppGlobalFunc::SetOnlineProjectFlag(0);
}

void BM_SyntaxCheckMessages(benchmark::State& state)
{
    // In its dock, as the main window holds it.
    QMainWindow host;
    auto* dock = new QDockWidget(QStringLiteral("语法检查"), &host);
    auto* window = new CSyntaxCheckWin(dock);
    dock->setWidget(window);
    host.addDockWidget(Qt::BottomDockWidgetArea, dock);
    host.resize(1200, 400);
    host.show();
    QApplication::processEvents();
    QList<CDisplayInfo> messages;
    for (int i = 0; i < kMessages; ++i) {
        CDisplayInfo info;
        info.setDisplayMode(vp::DisplayMode::Append);
        info.setDisplayMsg(QStringLiteral("语法错误：行号%1在';'前需要 '表达式'").arg(i));
        CError e;
        e.SetErrorIndex(1000 + i % 7);
        e.SetWarning(i % 3 == 0);
        e.SetSTPosition(QStringLiteral("P%1").arg(i % 50), true, i % 100 + 1);
        info.setErrorType(vp::DisplayKind::Error);
        info.setCError(e);
        messages << info;
    }
    for (auto _ : state) {
        window->ClearInfo();
        for (CDisplayInfo& info : messages)
            CDisplayInfoMgr::getInstance()->route(vp::OutputWindow::SyntaxCheck, info);
    }
    if (window->RowCount() != kMessages)
        state.SkipWithError("messages lost");
}

// The find results append only while a main window exists.
void BM_FindHits(benchmark::State& state)
{
    constexpr int kHits = 10000;
    CEditorMainWin win;
    CAppGlobalFunc::SetMainFrmHwnd(&win);
    win.resize(1200, 800);
    win.show();
    QApplication::processEvents();
    CFindInfoWin* window = win.GetFindInfoWin();
    QList<CFind> hits;
    for (int i = 0; i < kHits; ++i) {
        CFind f;
        f.SetDescription(QStringLiteral("P%1 行%2: N := N + 1;").arg(i % 50).arg(i % 100 + 1));
        f.SetFindPosition(vp::ModuleType::STText, QStringLiteral("P%1").arg(i % 50), QString(), 0, 0, 0, 0);
        f.SetFindContent(QStringLiteral("N"));
        hits << f;
    }
    for (auto _ : state) {
        CAppGlobalFunc::OutputClearAll(vp::OutputWindow::Find);
        for (CFind& f : hits)
            CAppGlobalFunc::OutputInformation(&f);
    }
    if (window->RowCount() != kHits)
        state.SkipWithError("hits lost");
    CAppGlobalFunc::SetMainFrmHwnd(nullptr);
}

}  // namespace

BENCHMARK(BM_WatchRebuildWithLookup)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WatchRefreshViewport)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_SyntaxCheckMessages)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_FindHits)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int main(int argc, char** argv)
{
    return vp::bench::runQtBenchmarks(argc, argv);
}
